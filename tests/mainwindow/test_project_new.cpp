// New Project, the recent-project list, Save As, Rename and the hidden project fields.
#include "ProjectFixture.h"
#include "common/qv_GetResponse.h"
#include "data/qv_ProjectFolders.h"
#include "mainwindow/qv_DatabaseProblem.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTest>
#include <sqlite3.h>

using namespace qv;
using qv::test::ProjectTest;

namespace {

// Drives New Project, the recent list, Save As, Rename and the recovery dialog through the main
// window's handlers. Dialog answers and expected boxes are queued in order before the handler is
// called, with FillNewProject supplying most New Project answers. The tests then compare three
// places that must agree: the window's fields and properties, the file dm has open, and the
// database and folders on disk. Settings such as LastProject have to be written before Create().
// Folder strips the file name because a recent slot keeps name and folder apart.
QString Folder(const QString &file) { return QFileInfo(file).absolutePath(); }

} // namespace

TEST_F(ProjectTest, NewProjectCopiesTheTemplateAndSetsItsFirstRowsAndProperties)
{
    TfrmMain &f = CreateShown();
    // The keyboard layout the language properties come from.
    SetInputLocaleSource([] { return QLocale(QLocale::French, QLocale::France); });
    // Neither this folder nor its parent exists yet, and the names hold a space and a non-ASCII
    // letter, so the whole path has to be created and survive as typed.
    const QString folder = Dir() + QStringLiteral("/Nouveaux projets/Guide Ü");
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("Guide"), folder, QStringLiteral("Le Guide")));
    f.mnuFileNewProjectClick();
    // Puts the layout source back, so that the French layout does not carry over into later tests.
    SetInputLocaleSource({});

    const QString file = folder + QStringLiteral("/Guide.mdb");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    EXPECT_EQ(Sqlite(file, QStringLiteral("select Title from Windows where Name='Main'")), QStringLiteral("Le Guide"));
    // In SQL, joining NULL with || makes the whole result NULL. The date is therefore turned into
    // 1 or 0 first, and a NULL in any other column fails the comparison.
    EXPECT_EQ(Sqlite(file, QStringLiteral("select Project||'|'||NextHelpID||'|'||NextPopupHelpID||'|'||(Created is not null) from Project")),
              QStringLiteral("Guide|10000|1|1"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("select PDFTitle||'|'||PDFCreator from Documentation")), QStringLiteral("Le Guide|Quorvane"));
    EXPECT_TRUE(IsProjectFolder(folder + QStringLiteral("/Images")));

    // Property numbers with the text expected right after creation. Some repeat what was typed
    // into the dialog (7 the name, 8 the title), and 183 depends on this machine's template
    // folder.
    const std::pair<int, QString> expected[] = {
        {7, "Guide"}, {8, "Le Guide"}, {0, "Yes"}, {1, "No"}, {4, "N"}, {10, ""}, {11, "N"}, {30, "Y"}, {40, "Yes"},
        {47, "Guide"}, {48, "Print"}, {49, "index.html"}, {50, "N"}, {53, "Flyover"}, {58, "Y"},
        {204, "Long Arrow Pale Blue"}, {183, f.Settings.DirTemplates}};
    for (const auto &[n, v] : expected)
        EXPECT_EQ(f.GetProjectProperty(n), v) << "property " << n;
    // 0x040c is the Windows language identifier for French (France), the layout set above. The
    // name is looked up rather than written out, so the next check makes sure that both sides are
    // not simply empty.
    EXPECT_EQ(f.GetProjectProperty(65), GetLanguageName(QStringLiteral("0x040c")));
    EXPECT_FALSE(f.GetProjectProperty(65).isEmpty());
    EXPECT_EQ(f.GetProjectProperty(66), GetCharsetNameForLanguage(QStringLiteral("0x040c")));
    EXPECT_EQ(f.GetProjectProperty(54), f.Settings.DirTemplates + QStringLiteral("/Images/BrowseBlueLeft.png"));
    EXPECT_EQ(f.GetProjectProperty(55), f.Settings.DirTemplates + QStringLiteral("/Images/BrowseBlueRight.png"));
    EXPECT_EQ(f.fldProject, QStringLiteral("Guide"));
    EXPECT_EQ(f.fldHelpTitle, QStringLiteral("Le Guide"));
    // The new project heads the recent list, in memory and in the settings file.
    EXPECT_EQ(f.RecentProjectNames[0], QStringLiteral("Guide"));
    // The folder is stored without a trailing slash, and the name in slot 0 without its extension.
    EXPECT_EQ(f.RecentProjectPaths[0], folder);
    EXPECT_EQ(Ini("UserSettings", "Project0"), QStringLiteral("Guide"));
}

TEST_F(ProjectTest, NewProjectDialogFollowsTheNameUntilTheAuthorTypesTitleOrFolder)
{
    TfrmNewProject d;
    // Called directly because the dialog is used here without the main window, and before any
    // field is set, as its starting state comes from there.
    d.FormShow();
    d.fldProjectName->setText(QStringLiteral("Handbuch"));
    // The name is appended straight to ProjectsFolder, which therefore has to end with a
    // separator.
    EXPECT_EQ(d.fldProjectDir->text(), ProjectsFolder + QStringLiteral("Handbuch"));
    EXPECT_EQ(d.fldTitle->text(), QStringLiteral("Handbuch"));
    // A key typed into the title: the title stops following.
    d.show();
    // Real key events are needed, since setText does not count as typing. The "!" lands at the
    // end, giving "Handbuch!", and sets TitleEdited, after which a new name changes the folder but
    // not the title.
    QTest::keyClicks(d.fldTitle, QStringLiteral("!"));
    EXPECT_TRUE(d.TitleEdited);
    d.fldProjectName->setText(QStringLiteral("Manual"));
    EXPECT_EQ(d.fldTitle->text(), QStringLiteral("Handbuch!"));
    EXPECT_EQ(d.fldProjectDir->text(), ProjectsFolder + QStringLiteral("Manual"));
    // Once the folder was edited by hand it stays.
    d.fldProjectDir->setProperty("tag", 1);
    d.fldProjectDir->setText(QStringLiteral("/tmp/mine"));
    d.fldProjectName->setText(QStringLiteral("Other"));
    EXPECT_EQ(d.fldProjectDir->text(), QStringLiteral("/tmp/mine"));

    // Save As mode: the title is kept from the start, the caption is the menu item's.
    TfrmNewProject s;
    // The mode and caption must be set before FormShow, which builds the window title from them
    // and drops the menu's "&".
    s.SaveAsMode = true;
    s.SaveAsCaption = QStringLiteral("Save Project &As...");
    s.FormShow();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Save Project As..."));
    // No key is typed here. In Save As mode even a title set by the program stays when the name
    // changes.
    s.fldTitle->setText(QStringLiteral("Kept"));
    s.fldProjectName->setText(QStringLiteral("X"));
    EXPECT_EQ(s.fldTitle->text(), QStringLiteral("Kept"));

    // OK refuses what names no file: nothing, blanks, a separator.
    qv::test::AnswererScope answers;
    // "" and "   " are empty after trimming, so they get the request to type a name. "a/b" and
    // ".." have text but cannot name a file, so they get the "cannot contain" box.
    for (const char *name : {"", "   ", "a/b", ".."}) {
        // Reset in each round so that a result from an earlier name cannot hide behind this one.
        // It must still be 0 after OK, meaning the dialog was not accepted.
        d.setResult(0);
        d.fldProjectName->setText(QLatin1String(name));
        answers->ExpectBox(*name && QByteArray(name).trimmed().size() ? QStringLiteral("cannot contain")
                                                                      : QStringLiteral("Please type in a new Project Name"),
                           IDOK);
        d.btnOKClick();
        EXPECT_EQ(d.result(), 0) << name;
    }
}

TEST_F(ProjectTest, NewProjectOverAnExistingOneOnYesAndNeverOverTheOpenProject)
{
    TfrmMain &f = CreateShown();
    const QString folder = Dir() + QStringLiteral("/old");
    QDir().mkpath(folder);
    // The existing file is plain text, so a successful query afterwards proves that it was really
    // replaced by the template and not just opened.
    const QString file = WriteFile(QStringLiteral("old/Old.mdb"), "not a database yet");
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("Old"), folder, QStringLiteral("Old Title")));
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDYES);
    f.mnuFileNewProjectClick();
    EXPECT_EQ(Sqlite(file, QStringLiteral("select Project from Project")), QStringLiteral("Old"));
    EXPECT_EQ(dm->CurrentProjectFile(), file);

    // The open project itself is refused: its rows are not overwritten.
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("Old"), folder));
    // The overwrite question comes first even for the open project, and Yes does not help: the
    // second box refuses.
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDYES);
    answers->ExpectBox(QStringLiteral("is the Project that is open now"), IDOK);
    // A title changed behind the window's back. Had the template been copied over the open file
    // again, this row would be back at its first value.
    Sqlite(file, QStringLiteral("update Windows set Title='Changed' where Name='Main'"));
    f.mnuFileNewProjectClick();
    EXPECT_EQ(Sqlite(file, QStringLiteral("select Title from Windows where Name='Main'")), QStringLiteral("Changed"));
    EXPECT_TRUE(dm->db.Connected());
}

TEST_F(ProjectTest, NewProjectStopsBeforeCopyingWhenFolderOrTemplateIsMissing)
{
    TfrmMain &f = CreateShown();
    const QString open = dm->CurrentProjectFile();
    // A plain file stands where a parent folder is needed, so creating "blocker/sub" fails
    // whatever rights the test runs with.
    WriteFile(QStringLiteral("blocker"), "a file where a folder should be");
    const QString bad = Dir() + QStringLiteral("/blocker/sub");
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("X"), bad));
    answers->ExpectBox(QStringLiteral("This project folder could not be created"), IDOK);
    f.mnuFileNewProjectClick();
    EXPECT_FALSE(QFileInfo::exists(bad + QStringLiteral("/X.mdb")));
    EXPECT_EQ(dm->CurrentProjectFile(), open);

    // The template folder exists but is empty, so what is missing is the master database and not
    // the folder.
    f.Settings.DirTemplates = Dir() + QStringLiteral("/no templates");
    QDir().mkpath(f.Settings.DirTemplates);
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("Y"), Dir() + QStringLiteral("/y")));
    answers->ExpectBox(QStringLiteral("The MasterDatabase file was not found"), IDOK);
    f.mnuFileNewProjectClick();
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("/y/Y.mdb")));
    // Both failures come before the current project is closed for good, so the author still has it
    // open.
    EXPECT_EQ(dm->CurrentProjectFile(), open);
}

// ---- recent list --------------------------------------------------------------------------------

TEST_F(ProjectTest, RecentListMovesTheOpenedProjectToTheTopAndSkipsGoneAndRepeatedOnes)
{
    // The slots are filled by hand with A, B, C and D in 0 to 3. Slot 0 stands for the open
    // project, and the menu shows slots from 1 on.
    TfrmMain &f = CreateShown();
    const QString a = MakeProject(QStringLiteral("A")), b = MakeProject(QStringLiteral("B")),
                  c = MakeProject(QStringLiteral("C")), d = MakeProject(QStringLiteral("D"));
    const QString names[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    const QString files[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        f.RecentProjectNames[i] = names[i];
        f.RecentProjectPaths[i] = Folder(files[i]);
    }
    // Slot 3 opened: it goes to 0, the others move down one.
    f.InitializeMainFileMenu();
    qv::test::AnswererScope answers;
    // The handler is shared by the menu items and learns the slot from the action passed in. Item
    // 3 means slot 3, which is D, and the list becomes D, A, B, C.
    f.mnuFileRecent1Click(f.Action(QStringLiteral("mnuFileRecent3")));
    EXPECT_EQ(dm->CurrentProjectFile(), d);
    const QStringList expected = {"D", "A", "B", "C"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.RecentProjectNames[i], expected[i]) << i;
    // Item 1 shows slot 1, so the project just opened is not in the menu. With four projects,
    // items 1 to 3 are used and item 4 is hidden.
    EXPECT_EQ(f.Action(QStringLiteral("mnuFileRecent1"))->text(), QStringLiteral("A"));
    EXPECT_TRUE(f.Action(QStringLiteral("mnuFileRecent3"))->isVisible());
    EXPECT_FALSE(f.Action(QStringLiteral("mnuFileRecent4"))->isVisible());

    // A slot whose file is gone is not taken; of two projects of one name the first stays.
    QFile::remove(b);
    // Serves only as a folder with an existing file in it, so that slot 4 cannot be dropped merely
    // because its folder is missing.
    const QString otherA = MakeProject(QStringLiteral("elsewhere"));
    // Lower case on purpose: "a" must count as the same name as "A", even with another folder, and
    // the earlier slot wins.
    f.RecentProjectNames[4] = QStringLiteral("a");
    f.RecentProjectPaths[4] = Folder(otherA);
    // Starting from D, A, B, C, a: C goes to the top, D and A follow, B is dropped because its
    // file is gone, and "a" because its name repeats. The extension and trailing slash passed in
    // here are not stored.
    f.MoveProjectNameToTopOfMRU(QStringLiteral("C.mdb"), Folder(c) + QLatin1Char('/'));
    const QStringList after = {"C", "D", "A", "", ""};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.RecentProjectNames[i], after[i]) << i;
    EXPECT_EQ(f.RecentProjectPaths[0], Folder(c));
    EXPECT_EQ(f.RecentProjectPaths[2], Folder(a));

    // The 22 keys come back at the next start.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(Ini("UserSettings", QStringLiteral("Project%1").arg(i).toLatin1().constData()), f.RecentProjectNames[i]);
    // A second window starts from the settings file alone, so it shows what was saved and not what
    // the first window still holds.
    TfrmMain &g = Create();
    for (int i = 0; i <= 10; ++i) {
        // value() returns an empty string past the end of the list, so slots 5 to 10 are checked
        // as empty too.
        EXPECT_EQ(g.RecentProjectNames[i], after.value(i)) << i;
        // Three projects remain, so slots from 3 on must have no folder either. A leftover path
        // without a name would fail here.
        EXPECT_EQ(g.RecentProjectPaths[i], i < 3 ? Folder(QStringList{c, d, a}[i]) : QString()) << i;
    }
}

// Opening another project, from the recent list or with File > Open, shows every tab control
// on its first page. A tab left showing would go on with the project closed: the tasks grid
// and the XML view are filled only when their tab is chosen, and what is typed into them is
// written to the project open now.
TEST_F(ProjectTest, OpeningAnotherProjectShowsEveryTabControlOnItsFirstPage)
{
    // Written before the window is created, because the tasks tab is wanted from the start.
    SetIni("IDE", "ShowTasks", "1");
    const QString a = MakeProject(QStringLiteral("A")), b = MakeProject(QStringLiteral("B"));
    // Each project gets one task that names its owner, so the text in the grid tells which project
    // filled it.
    for (const auto &[file, task] : {std::pair{a, "A's task"}, std::pair{b, "B's task"}}) {
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("INSERT INTO Tasks (ToDo) VALUES (:T)"), {{QStringLiteral("T"), QString::fromUtf8(task)}});
        c.Close();
    }
    {
        // Only A has an index: B's index tab has no keyword to show.
        Connection c;
        c.Open(a);
        c.Execute(QStringLiteral("INSERT INTO Keys (Keyword) VALUES ('Alpha keyword')"));
        c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('Alpha keyword', 'alpha', 'Alpha page')"));
        c.Close();
    }
    SetIni("IDE", "LastProject", a);
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    // Looks through all cells for text ending in "task" instead of one fixed column, so the test
    // does not depend on the grid's layout or its blank rows.
    const auto tasksShown = [&f] {
        QStringList texts;
        for (int r = 0; r < f.gridTasks->rowCount(); ++r)
            for (int c = 0; c < f.gridTasks->columnCount(); ++c)
                if (const QTableWidgetItem *item = f.gridTasks->item(r, c); item && item->text().endsWith(u"task"))
                    texts << item->text();
        return texts;
    };
    qv::test::AnswererScope answers;
    // The steps depend on their order: the window starts with A, the recent list leads to B, and
    // File > Open leads back to A. Both ways of opening are thus tested with a real change of
    // project.
    const struct {
        const char *how;
        QString file, task;
        QStringList keywordUsedBy;
        std::function<void()> open;
    } openings[] = {
        {"the recent list", b, QStringLiteral("B's task"), {},
         [&] {
             // Filled when the step runs and not in advance, so the slot is right for the list as
             // it stands then. The menu has to be rebuilt before its item can be triggered.
             f.RecentProjectNames[1] = QStringLiteral("B");
             f.RecentProjectPaths[1] = Folder(b);
             f.InitializeMainFileMenu();
             f.Action(QStringLiteral("mnuFileRecent1"))->trigger();
         }},
        {"File > Open", a, QStringLiteral("A's task"), {QStringLiteral("Alpha page")},
         [&] {
             // Queued inside the step, just before the action that asks for it, so the first
             // opening does not find a file dialog waiting.
             answers->ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &d) {
                 static_cast<QFileDialog &>(d).selectFile(a);
                 return int(mrOk);
             });
             f.Action(QStringLiteral("mnuFileOpenProject"))->trigger();
         }},
    };
    for (const auto &o : openings) {
        SCOPED_TRACE(o.how);
        // Every control is moved off its first page before the other project is opened. Otherwise
        // the checks below would pass without anything having been switched.
        f.pcMain->setCurrentWidget(f.tsTasks);
        // Choosing the tab fills the grid, and one task must be there already, so a later change
        // in its text means that it was filled again.
        ASSERT_EQ(tasksShown().size(), 1);
        // Changing the left tab can be refused, so the test stops here if it was: tsC would then
        // still be showing and prove nothing.
        ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
        f.pcRtf->setCurrentWidget(f.tsXML);
        f.pcTranslations->setCurrentWidget(f.tsTrV);
        f.pcTrContents->setCurrentWidget(f.tsTrPopups);
        o.open();
        ASSERT_EQ(dm->CurrentProjectFile(), o.file);
        EXPECT_EQ(f.pcMain->currentWidget(), f.tsContentsTopics);
        EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
        EXPECT_FALSE(f.rvNonscroll->isHidden()) << "a topic's two regions";
        EXPECT_EQ(f.pcRtf->currentWidget(), f.tsRvEdit);
        EXPECT_EQ(f.pcTranslations->currentWidget(), f.tsTrHelpText);
        EXPECT_EQ(f.pcTrContents->currentWidget(), f.tsTrContents);
        // Leaving and choosing the tab again is what refills the grid. The single expected task
        // rules out rows left from the previous project.
        f.pcMain->setCurrentWidget(f.tsTasks);
        EXPECT_EQ(tasksShown(), QStringList{o.task});
        f.pcMain->setCurrentWidget(f.tsIndexMain);
        QStringList usedBy;
        // For B the list must be empty. "Alpha page" would be a leftover from A, whose keyword B
        // does not have.
        for (int r = 0; r < f.gridIndexTopicsUsed->rowCount(); ++r)
            usedBy << f.gridIndexTopicsUsed->item(r, 0)->text();
        EXPECT_EQ(usedBy, o.keywordUsedBy);
    }
}

TEST_F(ProjectTest, RecentMenuShowsNothingWhenSlotOneIsEmpty)
{
    TfrmMain &f = Create();
    f.RecentProjectNames[0] = QStringLiteral("Zero");
    // Slot 2 is filled but slot 1 is not. The menu goes by slot 1: when that is empty, the
    // separator and all ten items stay hidden, whatever comes after.
    f.RecentProjectNames[2] = QStringLiteral("Two");
    f.InitializeMainFileMenu();
    EXPECT_FALSE(f.Action(QStringLiteral("mnuFileRecentSeparator"))->isVisible());
    for (int k = 1; k <= 10; ++k)
        EXPECT_FALSE(f.Action(QStringLiteral("mnuFileRecent%1").arg(k))->isVisible()) << k;
    f.RecentProjectNames[1] = QStringLiteral("One & Co");
    f.InitializeMainFileMenu();
    EXPECT_TRUE(f.Action(QStringLiteral("mnuFileRecentSeparator"))->isVisible());
    // A single "&" in a Qt menu text marks a shortcut letter and is not shown, so the name's own
    // one has to be doubled.
    EXPECT_EQ(f.Action(QStringLiteral("mnuFileRecent1"))->text(), QStringLiteral("One && Co"));
    EXPECT_TRUE(f.Action(QStringLiteral("mnuFileRecent2"))->isVisible());
    EXPECT_FALSE(f.Action(QStringLiteral("mnuFileRecent3"))->isVisible());
}

// When a recent project cannot be opened, the program goes back to the project in slot 0. That
// slot therefore has to name the open project before anything else is tried.
TEST_F(ProjectTest, FailedOpenReopensSlotZeroAndLeavesTheList)
{
    TfrmMain &f = CreateShown();
    const QString open = dm->CurrentProjectFile();
    // Given with its extension here, which the reopening has to accept. The name comes back as
    // plain "shown" once another project is opened.
    f.RecentProjectNames[0] = QStringLiteral("shown.mdb");
    f.RecentProjectPaths[0] = Folder(open);
    f.RecentProjectNames[1] = QStringLiteral("Gone");
    f.RecentProjectPaths[1] = Dir() + QStringLiteral("/nowhere");
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This Project Could not be opened"), IDOK);
    f.mnuFileRecent1Click(f.Action(QStringLiteral("mnuFileRecent1")));
    EXPECT_EQ(dm->CurrentProjectFile(), open);
    EXPECT_TRUE(dm->db.Connected());
    EXPECT_EQ(f.RecentProjectNames[1], QStringLiteral("Gone"));
    // The settings file did not take "Gone" over, though the window still lists it: a failed
    // opening does not save the list.
    EXPECT_EQ(Ini("UserSettings", "Project1"), QStringLiteral("<none>"));

    // Open Project through the file dialog, the same way.
    const QString other = MakeProject(QStringLiteral("Other"));
    answers->ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(other);
        return int(mrOk);
    });
    f.btnOpenProjectClick();
    EXPECT_EQ(dm->CurrentProjectFile(), other);
    EXPECT_EQ(f.RecentProjectNames[0], QStringLiteral("Other"));
    // The former project moves to slot 1, and "Gone" drops out because its file does not exist.
    EXPECT_EQ(f.RecentProjectNames[1], QStringLiteral("shown"));
}

// ---- Save As, Rename, title ---------------------------------------------------------------------

namespace {
// Adds one translation as Save As expects to find it: a row in the project, a folder under
// Translations, a database named "[Guide] Deutsch.mdb" and an image. The project file must exist
// already, and the connection is closed so that the window can open the file afterwards.
void AddLanguage(const QString &project, const QString &name, const QString &language)
{
    Connection c;
    c.Open(project);
    c.Execute(QStringLiteral("INSERT INTO TranslatedProject (Project, TrLanguage) VALUES (:P, :L)"),
              {{QStringLiteral("P"), name}, {QStringLiteral("L"), language}});
    c.Close();
    const QString folder = QFileInfo(project).absolutePath() + QStringLiteral("/Translations/") + language;
    QDir().mkpath(folder + QStringLiteral("/Images"));
    // The project's name is part of this file name, so a copy of the project has to rename the
    // file and not only move it.
    QFile::copy(ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"),
                folder + QStringLiteral("/[") + name + QStringLiteral("] ") + language + QStringLiteral(".mdb"));
    QFile img(folder + QStringLiteral("/Images/flag.png"));
    img.open(QIODevice::WriteOnly);
    img.write("png");
}
} // namespace

TEST_F(ProjectTest, SaveAsCopiesDatabaseTranslationsImagesAndMiscUnderTheNewName)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("Guide")));
    const QString guide = Dir() + QStringLiteral("/Guide/Guide.mdb");
    AddLanguage(guide, QStringLiteral("Guide"), QStringLiteral("Français"));
    AddLanguage(guide, QStringLiteral("Guide"), QStringLiteral("Deutsch"));
    {
        // A language name that would lead out of the Translations folder is left out, and said.
        Connection c;
        c.Open(guide);
        // From the Translations folder this name would lead one level up, to "Escaped" beside it.
        // Such a row can be stored in a project, so Save As has to check names when it copies.
        c.Execute(QStringLiteral("INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('Guide', '../Escaped')"));
    }
    WriteFile(QStringLiteral("Guide/Images/pic.png"), "pic");
    WriteFile(QStringLiteral("Guide/Misc/note.txt"), "misc");
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    qv::test::AnswererScope answers;
    // Set in the window only, not in the database, so the title the dialog proposes must come from
    // here.
    f.fldHelpTitle = QStringLiteral("The Guide");

    const QString folder = Dir() + QStringLiteral("/Kopie");
    QString proposedName, proposedFolder, proposedTitle;
    // Notes what the dialog proposes before FillNewProject's answer overwrites the fields. That
    // call returns a function, which is then run on the same dialog.
    answers->ExpectDialog(QStringLiteral("frmNewProject"), [&](QDialog &d) {
        auto &n = static_cast<TfrmNewProject &>(d);
        proposedName = n.fldProjectName->text();
        proposedFolder = n.fldProjectDir->text();
        proposedTitle = n.fldTitle->text();
        return FillNewProject(QStringLiteral("Handbook"), folder)(d);
    });
    // One box at the end names what was left out, by its path in the project, while the rest is
    // copied.
    answers->ExpectBox(QStringLiteral("could not be copied into it: Translations/../Escaped"), IDOK);
    f.mnuSaveProjectAsClick();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Escaped")));
    // A free name is proposed by adding a number: "Guide" becomes "Guide1", and the folder follows
    // it.
    EXPECT_EQ(proposedName, QStringLiteral("Guide1"));
    EXPECT_EQ(proposedFolder, ProjectsFolder + QStringLiteral("Guide1"));
    EXPECT_EQ(proposedTitle, QStringLiteral("The Guide"));

    const QString copy = folder + QStringLiteral("/Handbook.mdb");
    EXPECT_EQ(dm->CurrentProjectFile(), copy);
    EXPECT_EQ(Sqlite(copy, QStringLiteral("select Project from Project")), QStringLiteral("Handbook"));
    // The inner select sorts the languages, so that the joined text has a predictable order. It
    // leaves out names beginning with "..", so this check is about the two real translations only.
    EXPECT_EQ(Sqlite(copy, QStringLiteral("select group_concat(Project||':'||TrLanguage, ',') from (select * from TranslatedProject where TrLanguage not like '..%' order by TrLanguage)")),
              QStringLiteral("Handbook:Deutsch,Handbook:Français"));
    for (const char *l : {"Français", "Deutsch"}) {
        const QString lf = folder + QStringLiteral("/Translations/") + QString::fromUtf8(l);
        // The name in brackets changes from [Guide] to [Handbook], while the language part stays.
        EXPECT_TRUE(QFileInfo::exists(lf + QStringLiteral("/[Handbook] ") + QString::fromUtf8(l) + QStringLiteral(".mdb"))) << l;
        EXPECT_TRUE(QFileInfo::exists(lf + QStringLiteral("/Images/flag.png"))) << l;
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Images/pic.png")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Misc/note.txt")));
    // The file name property follows the new name, while the title in property 8 keeps the text
    // the dialog proposed.
    EXPECT_EQ(f.GetProjectProperty(7), QStringLiteral("Handbook"));
    EXPECT_EQ(f.GetProjectProperty(8), QStringLiteral("The Guide"));
    EXPECT_EQ(f.RecentProjectNames[0], QStringLiteral("Handbook"));
    // The original is untouched.
    EXPECT_EQ(Sqlite(guide, QStringLiteral("select Project from Project")), QStringLiteral("Guide"));
}

// A translation database that cannot be copied is named in the closing box with why, and the
// new project opens all the same.
TEST_F(ProjectTest, SaveAsSaysWhyATranslationWasNotCopied)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("Guide")));
    AddLanguage(Dir() + QStringLiteral("/Guide/Guide.mdb"), QStringLiteral("Guide"), QStringLiteral("Italiano"));
    const QString folder = Dir() + QStringLiteral("/Kopie");
    // A folder already has the name the copied translation database needs. The copy fails for that
    // one file, with a reason that can be foretold exactly.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Translations/Italiano/[Handbook] Italiano.mdb")));
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("Handbook"), folder));
    // The box gives the full source path and then the reason, so the author can tell which
    // translation is missing and why.
    answers->ExpectBox(QStringLiteral("The new Project is open, but these files or folders could not be copied into it: ") + Dir() +
                           QStringLiteral("/Guide/Translations/Italiano/[Guide] Italiano.mdb: a folder of that name is in the way"),
                       IDOK);
    f.mnuSaveProjectAsClick();
    // A translation that could not be copied does not undo the Save As: the new project is the
    // open one.
    EXPECT_EQ(dm->CurrentProjectFile(), folder + QStringLiteral("/Handbook.mdb"));
}

// Another program keeps the project file locked past the wait. First the settings that
// Save As saves before copying cannot be stored: File > Save Project As stops there, in one
// box that says why, before the dialog and before anything is copied. Once they are stored,
// the lock stops the copy itself: the box names the new file and says why. Either way the
// author goes on in the open project.
TEST_F(ProjectTest, SaveAsStoppedByAnotherProgramsLockSaysWhy)
{
    TfrmMain &f = CreateShown();
    const QString open = dm->CurrentProjectFile();
    // 300 ms keeps the test short and shows up in the boxes as "waited 0.3 s". It applies to the
    // window's own connection, the one that runs into the lock.
    dm->db.SetBusyTimeout(300);
    sqlite3 *other = nullptr;
    // Opened with the plain SQLite library so that it acts as another program. BEGIN EXCLUSIVE
    // keeps the window's connection from writing until the matching ROLLBACK.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(open).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString folder = Dir() + QStringLiteral("/locked");
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Save Project As has stopped, and nothing has been copied. The project's settings could "
                                      "not be saved: the database is locked by another user (waited 0.3 s). They are kept in "
                                      "this window, and the next Save All tries again. Please put that right and save again "
                                      "(File > Save Project), then choose Save Project As again."),
                       IDOK);
    // No answer for the New Project dialog is queued, because the run has to stop before it. The
    // action is triggered as the menu would do it.
    f.Action(QStringLiteral("mnuSaveProjectAs"))->trigger();
    // Nothing is left waiting, so the box did appear and the run did not just end silently.
    EXPECT_EQ(answers->PendingCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(dm->CurrentProjectFile(), open);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is lifted for this one save. Without it the settings would still be pending, and
    // the second attempt would stop at the same first box instead of reaching the copy.
    f.btnSaveProjectClick();
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("New"), folder));
    // The second failure names the new file and adds the database's own reason after a blank line,
    // so the general advice and the actual cause both reach the author.
    answers->ExpectBox(QStringLiteral("The file [") + folder +
                           QStringLiteral("/New.mdb] could not be written. Please check that the folder can be written to and that the "
                                          "file is not in use. Nothing has been opened or renamed.\n\nThe database is locked by "
                                          "another user (waited 0.3 s)."),
                       IDOK);
    f.Action(QStringLiteral("mnuSaveProjectAs"))->trigger();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    EXPECT_EQ(dm->CurrentProjectFile(), open);
    EXPECT_TRUE(dm->db.Connected());
    // A copy that was stopped must not leave a partial New.mdb, which a later attempt would take
    // for an existing project.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/New.mdb")));
}

TEST_F(ProjectTest, SaveAsRefusesTheSameNameAndGoesBackToTheOriginalWhenTheCopyFails)
{
    TfrmMain &f = CreateShown();
    const QString open = dm->CurrentProjectFile();
    qv::test::AnswererScope answers;
    // The folder differs, but the name alone decides: the same name is refused even where no file
    // would be overwritten.
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("shown"), Dir() + QStringLiteral("/elsewhere")));
    answers->ExpectBox(QStringLiteral("Your New Project name is the same as the current project name."), IDOK);
    f.mnuSaveProjectAsClick();
    EXPECT_EQ(dm->CurrentProjectFile(), open);

    // The new file's name is taken by a folder: the copy fails.
    const QString folder = Dir() + QStringLiteral("/taken");
    // A folder named New.mdb counts as an existing project, so the overwrite question appears. Yes
    // cannot help, since a file cannot take a folder's place, and the copy fails.
    QDir().mkpath(folder + QStringLiteral("/New.mdb"));
    answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("New"), folder));
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDYES);
    answers->ExpectBox(QStringLiteral("could not be written"), IDOK);
    f.mnuSaveProjectAsClick();
    EXPECT_EQ(dm->CurrentProjectFile(), open);
    EXPECT_TRUE(dm->db.Connected());
    // The stored name is still the old one, so the new name was not written into the original
    // before the copy was known to have worked.
    EXPECT_EQ(Sqlite(open, QStringLiteral("select Project from Project")), QStringLiteral("shown"));
}

TEST_F(ProjectTest, RenameChangesTheStoredNamesOnlyAndTheFileFieldRefusesExtensions)
{
    TfrmMain &f = CreateShown();
    const QString open = dm->CurrentProjectFile();
    // Two translation rows, so that a rename reaching just the first one is noticed.
    dm->db.Execute(QStringLiteral("INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('shown', 'Deutsch'), ('shown', 'Polski')"));
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &d) {
        auto &r = static_cast<TfrmGetResponse &>(d);
        EXPECT_EQ(r.editText->text(), QStringLiteral("shown"));
        // The dialog is not on screen here, and isVisible() would be false for any button in it.
        // isVisibleTo tells whether the button itself was hidden.
        EXPECT_FALSE(r.btnHelp->isVisibleTo(&r));
        r.editText->setText(QStringLiteral("Umbenannt"));
        return int(mrOk);
    });
    answers->ExpectBox(QStringLiteral("Your internal Project name has been successfully changed."), IDOK);
    f.mnuRenameProjectClick();
    EXPECT_EQ(Sqlite(open, QStringLiteral("select Project from Project")), QStringLiteral("Umbenannt"));
    // With distinct, the result is a single name only if all translation rows were changed. A
    // missed row would add "shown" to it.
    EXPECT_EQ(Sqlite(open, QStringLiteral("select group_concat(distinct Project) from TranslatedProject")), QStringLiteral("Umbenannt"));
    EXPECT_TRUE(QFileInfo::exists(open));
    EXPECT_EQ(f.fldProject, QStringLiteral("Umbenannt"));

    // Typing into the file-name field: a name with a dot is refused at each key.
    f.SetProjectProperty(7, QStringLiteral("help"));
    answers->ExpectBox(QStringLiteral("Please do not add an extension of .hlp or .chm to the file name."), IDOK);
    // The handler is called with the field's whole text, as it would be after a key. A dot
    // anywhere brings the box, and the property keeps its last accepted value.
    f.fldFilenameChange(QStringLiteral("help.chm"));
    EXPECT_EQ(f.GetProjectProperty(7), QStringLiteral("help"));
    f.fldFilenameChange(QStringLiteral("manual"));
    EXPECT_EQ(f.GetProjectProperty(7), QStringLiteral("manual"));
    // Text set by the program does not reach the handler.
    f.fldFilenameEdit->setText(QStringLiteral("set.by.program"));
    EXPECT_EQ(f.GetProjectProperty(7), QStringLiteral("manual"));
    f.fldHelpTitleChange(QStringLiteral("Neuer Titel"));
    EXPECT_EQ(f.GetProjectProperty(8), QStringLiteral("Neuer Titel"));
}

TEST_F(ProjectTest, TheRecoveryDialogLeadsToNewProjectAndOpenProject)
{
    TfrmMain &f = Create();
    qv::test::AnswererScope answers;
    // The button is pressed inside the answer, which tells the recovery code where to go next. The
    // dialog expected after it shows that the choice was followed.
    answers->ExpectDialog(QStringLiteral("TfrmDatabaseProblem"), [](QDialog &d) {
        static_cast<TfrmDatabaseProblem &>(d).btnNewClick();
        return int(mrOk);
    });
    // Cancelled, because the test is about getting here. No project is created, and the second
    // round starts from the same state.
    answers->ExpectDialog(QStringLiteral("frmNewProject"), [](QDialog &) { return int(mrCancel); });
    f.RecoverFromDatabaseOpenProblem();
    answers->ExpectDialog(QStringLiteral("TfrmDatabaseProblem"), [](QDialog &d) {
        static_cast<TfrmDatabaseProblem &>(d).btnOpenClick();
        return int(mrOk);
    });
    // The Open button has to lead to the same file dialog as File > Open. Cancelling must end the
    // recovery without a further box, as none is queued.
    answers->ExpectDialog(QStringLiteral("GetOpenFileName"), [](QDialog &) { return int(mrCancel); });
    f.RecoverFromDatabaseOpenProblem();
}
