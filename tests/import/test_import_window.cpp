// The importers in the real main window: the new project an import writes into, Reset
// HelpIDs and the .HM import opened from their commands.

#include "ProjectFixture.h"
#include "WelcomeSources.h"
#include "common/qv_Progress.h"
#include "import/qv_HpjFile.h"
#include "import/qv_ImportList.h"
#include "import/qv_WinHelpProject.h"
#include "import/qv_WinHelpTopics.h"
#include "import/qv_ResetHelpIDs.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QLineEdit>

using namespace qv;

namespace {

// Runs the project-creating and import code inside a shown main window and judges the outcome from
// the project database, read back by SQL, together with the window's own properties, recent list
// and message boxes. Every test calls Shown() first, which gives the window a private template
// folder, and the tests that make a project then pass a Request() to CreateBasicProject. Answers
// for boxes and dialogs are queued before the call that raises them, because they are consumed
// while that call is still running. The round trip at the end also needs its order kept: the new
// project must be open before the topic files are read into it, and the help numbers are applied
// last.
class ImportWindowTest : public qv::test::ProjectTest {
protected:
    // Copies the master database into a folder of the test's own and points the settings there, so
    // a test can delete the template without touching the one shipped with the program.
    TfrmMain &Shown()
    {
        TfrmMain &f = CreateShown();
        templates = Dir() + QStringLiteral("/templates");
        QDir().mkpath(templates);
        // EXPECT and not ASSERT: a fatal GoogleTest assertion returns without a value, so it does
        // not compile in a method that returns a reference.
        EXPECT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                                templates + QStringLiteral("/MasterDatabase.mdb")));
        f.Settings.SetDirTemplates(templates);
        // A known first entry tells the outcomes apart: a successful import pushes it down to
        // index 1, a refused one leaves it at index 0.
        f.RecentProjectNames[0] = QStringLiteral("earlier");
        f.RecentProjectPaths[0] = Dir();
        return f;
    }
    // The request holds a pointer to the fixture's progress box, so it must not outlive the
    // fixture. Name also decides the file: folder "/t" with Name "Guide" gives "/t/Guide.mdb".
    TNewProjectRequest Request(const QString &folder)
    {
        TNewProjectRequest r;
        r.Folder = folder;
        r.Name = QStringLiteral("Guide");
        r.Title = QStringLiteral("My Guide");
        r.Progress = &progress;
        // Shown here so that a later isHidden() check proves the import closed the box; a box
        // never shown would pass that check as well.
        progress.show();
        return r;
    }
    QString templates;
    TfrmProgress progress;
};

// Neither "a" nor "b" exists beforehand, so this also covers the making of nested folders.
TEST_F(ImportWindowTest, NewProjectFromAnImportIsMadeFilledAndOpen)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/a/b");
    ASSERT_TRUE(CreateBasicProject(f, Request(folder)));
    const QString file = folder + QStringLiteral("/Guide.mdb");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    // SQLite gives 1 for a true "is not null", so the last part of "Guide|10000|1|1" says that
    // Created was filled in, without fixing its value.
    EXPECT_EQ(Sqlite(file, QStringLiteral("select Project||'|'||NextHelpID||'|'||NextPopupHelpID||'|'||(Created is not null) from Project")),
              QStringLiteral("Guide|10000|1|1"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("select PDFTitle||'|'||PDFCreator from Documentation")), QStringLiteral("My Guide|Quorvane"));
    // Pairs of property number and expected text. The project name turns up under 7 and 47 and the
    // title under 8; the loop names the number in its failure message, since the values alone,
    // such as "N", would not tell which one failed.
    const std::pair<int, const char *> expected[] = {
        {7, "Guide"}, {8, "My Guide"}, {0, "Yes"}, {1, "No"},  {2, "Yes"},         {3, "Yes"},   {4, "N"},
        {11, "N"},    {24, "N"},       {30, "Y"},  {34, "Y"},  {47, "Guide"},      {48, "Print"}, {49, "index.html"},
        {50, "N"},    {51, "Y"},       {52, "Y"},  {58, "Y"}};
    for (const auto &[n, v] : expected)
        EXPECT_EQ(f.GetProjectProperty(n), QLatin1String(v)) << "property " << n;
    EXPECT_EQ(f.fldProject, QStringLiteral("Guide"));
    EXPECT_EQ(f.fldHelpTitle, QStringLiteral("My Guide"));
    EXPECT_EQ(f.RecentProjectNames[0], QStringLiteral("Guide"));
    EXPECT_EQ(f.RecentProjectPaths[0], folder);
    EXPECT_EQ(f.RecentProjectNames[1], QStringLiteral("earlier")) << "the earlier project moved down";
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
    EXPECT_FALSE(progress.isHidden()) << "the wizard's progress box stays up";
}

TEST_F(ImportWindowTest, WinHelpSourceGivesCopyrightLanguageAndWindows)
{
    TfrmMain &f = Shown();
    // The lines differ on purpose: "main" gives its colours as r-prefixed numbers and ends in f3,
    // "side" gives red, green, blue triples and has no last field, and the line starting with a
    // semicolon must not become a window.
    const QString hpj = WriteFile(QStringLiteral("src/Guide.hpj"),
                                  "[OPTIONS]\r\nCOPYRIGHT=(c) 1998 Us\r\nLCID=0x0409 0x0 0x0 ;English (United States)\r\n"
                                  "[WINDOWS]\r\nmain=\"Help\",(653,102,360,600),60672,(r14876671),(r12632256),f3\r\n"
                                  "; a comment\r\nside=\"Side\",(1,2,3,4),0,(192,192,192),(255,255,255)\r\n");
    TNewProjectRequest r = Request(Dir() + QStringLiteral("/win"));
    r.Hpj = hpj;
    // The window lines travel in the request beside the file's path, so the caller has to extract
    // them; this covers the extraction and the writing of the rows together.
    r.WindowLines = ExtractWindows(THpjFile(hpj).Lines());
    ASSERT_TRUE(CreateBasicProject(f, r));
    EXPECT_EQ(f.GetProjectProperty(26), QStringLiteral("(c) 1998 Us"));
    // The text after the semicolon is what gets stored, not the numbers before it.
    EXPECT_EQ(f.GetProjectProperty(65), QStringLiteral("English (United States)"));
    const QString file = r.Folder + QStringLiteral("/Guide.mdb");
    // The first colour of a line lands in BackColorScroll and the second in BackColorNonscroll. A
    // triple is packed with red lowest: (192,192,192) is 192 + 192*256 + 192*65536 = 12632256. The
    // name "main" is stored as "Main", and f3 shows up as WAutoSizeHeight 1 against 0 for "side".
    EXPECT_EQ(Sqlite(file, QStringLiteral("select group_concat(Name||'|'||Title||'|'||Left||','||Top||','||Width||','||Height||'|'||"
                                          "BackColorScroll||'|'||BackColorNonscroll||'|'||WAutoSizeHeight, ';') from Windows")),
              QStringLiteral("Main|Help|653,102,360,600|14876671|12632256|1;side|Side|1,2,3,4|12632256|16777215|0"));
    // The main window's colours are also kept as project properties, the non-scrolling one under
    // 28 and the scrolling one under 29. 14876671 occurs only in the line of "main", so 29 cannot
    // have come from "side".
    EXPECT_EQ(f.GetProjectProperty(28), QStringLiteral("12632256"));
    EXPECT_EQ(f.GetProjectProperty(29), QStringLiteral("14876671"));
}

// Makes three projects in turn in the same window: one whose LCID carries no language name, one
// without any WinHelp source, and one whose source has no LCID at all.
TEST_F(ImportWindowTest, WinHelpSourceWithoutLcidKeepsTheTemplatesLanguage)
{
    TfrmMain &f = Shown();
    // No semicolon and name after the LCID, no "main" window, and an empty position field for
    // "side".
    const QString hpj = WriteFile(QStringLiteral("src/Plain.hpj"), "[OPTIONS]\r\nLCID=0x407\r\n[WINDOWS]\r\nside=\"S\",,0\r\n");
    TNewProjectRequest r = Request(Dir() + QStringLiteral("/whole"));
    r.Hpj = hpj;
    r.WindowLines = ExtractWindows(THpjFile(hpj).Lines());
    ASSERT_TRUE(CreateBasicProject(f, r));
    EXPECT_EQ(f.GetProjectProperty(65), QStringLiteral("0x407")) << "stored whole";
    // The source names only "side", yet a Main row must exist, and it falls back to the request's
    // title.
    EXPECT_EQ(Sqlite(r.Folder + QStringLiteral("/Guide.mdb"), QStringLiteral("select Title from Windows where Name='Main'")),
              QStringLiteral("My Guide")) << "the main window takes the project title";


    // This project sets the yardstick: property 65 is read from a project made without a source,
    // so the test need not know what the template holds.
    TNewProjectRequest plain = Request(Dir() + QStringLiteral("/plain"));
    ASSERT_TRUE(CreateBasicProject(f, plain));
    const QString template65 = f.GetProjectProperty(65);
    TNewProjectRequest none = Request(Dir() + QStringLiteral("/nolcid"));
    none.Hpj = WriteFile(QStringLiteral("src/None.hpj"), "[OPTIONS]\r\nTITLE=x\r\n");
    ASSERT_TRUE(CreateBasicProject(f, none));
    EXPECT_EQ(f.GetProjectProperty(65), template65) << "no LCID: the template's value";
}

// Three attempts at the same target: with no template anywhere, with a copy beside the program but
// no permission to use it, and with RestoreTemplate set.
TEST_F(ImportWindowTest, MissingTemplateComesBackOnlyWhenTheWizardSaysSo)
{
    TfrmMain &f = Shown();
    // The settings still name this folder, so the import looks for the file there and does not
    // find it.
    QFile::remove(templates + QStringLiteral("/MasterDatabase.mdb"));
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The MasterDatabase file was not found."), IDOK);
    TNewProjectRequest r = Request(Dir() + QStringLiteral("/t"));
    EXPECT_FALSE(CreateBasicProject(f, r));
    EXPECT_TRUE(progress.isHidden()) << "the progress box is closed before the message";
    EXPECT_FALSE(QFileInfo::exists(r.Folder + QStringLiteral("/Guide.mdb")));

    // The program's own copy beside it.
    QDir().mkpath(programDir + QStringLiteral("/Templates"));
    // ProgramFolder() is where the real template is taken from; programDir is the place the
    // restore looks in. Until this copy exists there is nothing to restore.
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                            programDir + QStringLiteral("/Templates/MasterDatabase.mdb")));
    answers->ExpectBox(QStringLiteral("The MasterDatabase file was not found."), IDOK);
    // The spare copy alone changes nothing: without the flag the same message appears and no
    // project is written.
    EXPECT_FALSE(CreateBasicProject(f, Request(r.Folder)));
    EXPECT_FALSE(QFileInfo::exists(r.Folder + QStringLiteral("/Guide.mdb")));
    r = Request(r.Folder);
    // With the flag the template is first put back into the settings' folder and the project is
    // then made from it, so both files are checked.
    r.RestoreTemplate = true;
    EXPECT_TRUE(CreateBasicProject(f, r));
    EXPECT_TRUE(QFileInfo::exists(templates + QStringLiteral("/MasterDatabase.mdb")));
    EXPECT_EQ(dm->CurrentProjectFile(), r.Folder + QStringLiteral("/Guide.mdb"));
}

// Covers two refusals, a folder that cannot be made and a target that is the open project; after
// both, the open file and the recent list must be unchanged.
TEST_F(ImportWindowTest, RefusedFoldersAndTheOpenProjectLeaveEveryFileAsItWas)
{
    TfrmMain &f = Shown();
    const QString open = dm->CurrentProjectFile();
    const QByteArray before = ReadFile(open);
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This project folder could not be created"), IDOK);
    // A plain file in the place of a parent folder makes creating "/sub" fail whatever rights the
    // user running the test has.
    const QString blocker = WriteFile(QStringLiteral("plainfile"), "x");
    EXPECT_FALSE(CreateBasicProject(f, Request(blocker + QStringLiteral("/sub"))));
    EXPECT_TRUE(progress.isHidden());

    // Folder and name are taken from the open file, so that folder plus Name plus ".mdb" is
    // exactly the project now open.
    TNewProjectRequest r = Request(QFileInfo(open).absolutePath());
    r.Name = QFileInfo(open).completeBaseName();
    answers->ExpectBox(QStringLiteral("is the Project that is open now and cannot be replaced"), IDOK);
    EXPECT_FALSE(CreateBasicProject(f, r));
    EXPECT_EQ(ReadFile(open), before);
    EXPECT_EQ(dm->CurrentProjectFile(), open);
    EXPECT_EQ(f.RecentProjectNames[0], QStringLiteral("earlier"));
}

// Runs the command from the main window with a step of 10, and checks both the numbers given and
// the project's next free number.
TEST_F(ImportWindowTest, ResetHelpIDsRunsFromItsCommandWithTheProjectsStep)
{
    TfrmMain &f = Shown();
    qv::test::ReplaceTopics({{1, 0}, {2, 1}, {3, 2}, {4, 0}});
    // Topic 4 gets type 'L' and a number outside the new range, so it shows whether a page of that
    // type is skipped.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET PageType = 'H' WHERE ID = 1"));
    dm->db.Execute(QStringLiteral("UPDATE Topics SET PageType = 'L', HelpID = 5 WHERE ID = 4"));
    // The updates went straight to the database, so the data set has to be read again before the
    // tree is built from it; otherwise the tree would be loaded from the old rows.
    dm->dsT.Requery();
    f.LoadVContentsTree();
    // A collapsed branch is numbered all the same.
    f.vtC->FullCollapse();
    // The step comes from the project's settings and not from the dialog, so it is written before
    // the command runs.
    WriteProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 10);
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmResetHelpIDs"), [](QDialog &d) {
        // The cast to a reference throws if some other dialog turns up, so the test cannot go on
        // with the wrong one.
        auto &r = dynamic_cast<TfrmResetHelpIDs &>(d);
        r.fldTID->setText(QStringLiteral("100"));
        r.fldPID->setText(QStringLiteral("1"));
        r.btnOKClick();
        return r.result();
    });
    f.mnuResetHelpIDsClick();
    // 100, 110 and 120 go to the first three topics, and topic 4 keeps its 5. The inner select
    // sorts the rows because group_concat has no order of its own.
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select group_concat(ID||'='||HelpID, ',') from (select * from Topics order by ID)")),
              QStringLiteral("1=100,2=110,3=120,4=5"));
    EXPECT_EQ(dm->GetNextHelpID(), 130) << "the last number given plus the step";
}

TEST_F(ImportWindowTest, HmFilesCommandOpensTheImport)
{
    TfrmMain &f = Shown();
    qv::test::ReplaceTopics({{1, 0}});
    // The number starts at 5, so the 100 expected below can only come from the map file.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ContextString = 'IDH_A', HelpID = 5"));
    // Hexadecimal on purpose: 0x64 must be stored as 100.
    const QString map = WriteFile(QStringLiteral("app.hm"), "#define IDH_A 0x64\n");
    QStringList opened;
    // Catches the opening of the result file, so no outside program starts. The hook refers to a
    // local list and is set outside the fixture, so it has to be cleared before the test ends.
    SetShellOpenHook([&](const QString &file) {
        opened << file;
        return true;
    });
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmImportList"), [&](QDialog &d) {
        auto &l = dynamic_cast<TfrmImportList &>(d);
        // The file is typed in and Next is clicked inside the answer, so the whole import runs
        // before trigger() returns.
        l.fldFile->setText(map);
        l.btnNextClick();
        return l.result();
    });
    // From the Import menu, as the author opens it.
    QAction *command = f.findChild<QAction *>(QStringLiteral("mnuHMFiles"));
    // Fatal, because the next line uses the pointer.
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral(".HM File"));
    command->trigger();
    SetShellOpenHook({});
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select HelpID from Topics")), QStringLiteral("100"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("Misc/HM File Import Results.txt")));
}

} // namespace

namespace {

// Performs by hand the steps of a WinHelp import on generated sources, without the wizard, and
// compares the pages with the database they were generated from.
TEST_F(ImportWindowTest, WelcomeSampleSourcesOfOurGeneratorReadBack)
{
    const QString hpjFile = qv::test::GenerateWelcomeSources(Dir() + QStringLiteral("/welcome"));
    ASSERT_TRUE(QFileInfo::exists(hpjFile)) << "the unattended WinHelp run wrote no project file";
    const QString sample = Dir() + QStringLiteral("/welcome/Welcome.mdb");
    TfrmMain &f = Shown();
    const THpjFile hpj(hpjFile);
    TNewProjectRequest r = Request(Dir() + QStringLiteral("/imported"));
    r.Name = QStringLiteral("Imported");
    r.Hpj = hpjFile;
    r.WindowLines = ExtractWindows(hpj.Lines());
    ASSERT_TRUE(CreateBasicProject(f, r));
    // The reader stores into the project open in dm, so it is made only after CreateBasicProject
    // has opened the new one. The same reader takes both files, so its state carries over from the
    // first to the second.
    TWinHelpTopicReader reader(*dm, hpjFile);
    reader.TopicSequence = 1;
    const QStringList files = ExtractRtfFileNames(hpj.Lines());
    ASSERT_EQ(files.size(), 2);
    for (const QString &file : files)
        ASSERT_TRUE(reader.ImportRtfFile(file)) << file.toStdString();
    // Applied after the topic files are read, when the topics that receive the [MAP] numbers are
    // already stored.
    ExtractHelpIDs(*dm, hpj, QString());
    const QString imported = dm->CurrentProjectFile();

    // Every page the generator wrote, with its title, context string, [MAP] number and keywords.
    const QString expected = Sqlite(sample, QStringLiteral(
        "select group_concat(r, char(10)) from (select t.Title||'|'||t.ContextString||'|'||t.HelpID||'|'||"
        "ifnull((select group_concat(Keyword, ';') from (select Keyword from KeysTopics k where k.ContextString = t.ContextString "
        "order by rowid)), '') as r from Topics t where PageType = 'T' order by ParentID, Sequence)"));
    // Builds rows of the same shape as the sample's, "title|context|number|keywords". The keywords
    // come from SearchKeys here and from the KeysTopics table there, and the order by ID is the
    // order of reading, which must match the sample's ParentID and Sequence.
    const QString got = Sqlite(imported, QStringLiteral(
        "select group_concat(Title||'|'||ContextString||'|'||HelpID||'|'||SearchKeys, char(10)) from (select * from Topics order by ID)"));
    // Eleven line feeds separate twelve rows. Checked apart from the comparison, since two empty
    // results would be equal too.
    EXPECT_EQ(expected.count(u'\n'), 11) << "the twelve topics of the sample";
    EXPECT_TRUE(expected.contains(QStringLiteral("Contents, popups and the index|contents_and_index|10004|contents;index")));
    EXPECT_EQ(got, expected);
    // Popups keep the numbers they were given while their file was read.
    EXPECT_EQ(Sqlite(imported, QStringLiteral("select group_concat(Title||'|'||ContextString||'|'||HelpID, ',') from (select * from Popups order by ID)")),
              QStringLiteral("What is a context string?|popup_context_string|2,What is a keyword?|popup_keyword|3"));
    // The pages' title paragraphs are their non-scrolling regions.
    EXPECT_EQ(Sqlite(imported, QStringLiteral("select count(*) from Topics where RtfNonscroll like '%Welcome to Quorvane%' and "
                                              "ContextString = 'welcome' and Rtf not like '%\\fs48\\b\\cf1 Welcome to Quorvane%'")),
              QStringLiteral("1"));
    // Null and empty are both counted, so every topic must have got some non-scrolling text.
    EXPECT_EQ(Sqlite(imported, QStringLiteral("select count(*) from Topics where RtfNonscroll is null or RtfNonscroll = ''")),
              QStringLiteral("0"));
    EXPECT_EQ(Sqlite(imported, QStringLiteral("select Title||'|'||Left||','||Top from Windows where Name = 'Main'")),
              QStringLiteral("Welcome to Quorvane|0,0"));
}

} // namespace
