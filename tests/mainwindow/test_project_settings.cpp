// The program settings dialog, and both project dialogs driven with mouse and keyboard.
#include "ProjectFixture.h"
#include "common/qv_ContextStrings.h"
#include "mainwindow/qv_DeleteProject.h"
#include "mainwindow/qv_Settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using qv::test::ProjectTest;

namespace {

// Saves a picture of a dialog when QV_SHOT_DIR names a folder (the Xvfb look).
void Shot(QWidget &w, const char *name)
{
    // An unset variable gives an empty string, and then no picture is saved; the events are still
    // processed.
    const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
    QCoreApplication::processEvents(); // the layout follows the texts set when shown
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

// Black is 0 as a colour but is stored as 1, both in the Windows row and in the project
// properties. The first dialog run stores values with OK, the second opens through another command
// and checks what is read back.
TEST_F(ProjectTest, SettingsStoreBlackAsOneAndReplaceAnEmptyStringsFormat)
{
    TfrmMain &f = CreateShown();
    // Property 56 gets a format that must be replaced, property 57 a usable one that must survive,
    // so the test sees both outcomes.
    f.SetProjectProperty(56, QStringLiteral("["));
    f.SetProjectProperty(57, QStringLiteral("<ID>=<TEXT>"));
    // The colours are read back from this row after OK, so it has to exist before the dialog runs.
    dm->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title) VALUES ('Main', 'Help')"));
    qv::test::AnswererScope answers;
    // The handler must be registered before the command is clicked, because it runs while that
    // command's dialog is open.
    answers->ExpectDialog(QStringLiteral("frmSettings"), [&](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        // The handler does not show the dialog, so the code that fills the controls is called
        // directly.
        s.FormShow();
        EXPECT_EQ(s.pc->currentWidget(), s.tsGeneral);
        EXPECT_EQ(s.fldImportStringsFormat->text(), QStringLiteral("[STRING_ID]=[STRING]"));
        EXPECT_EQ(f.GetProjectProperty(56), QStringLiteral("[STRING_ID]=[STRING]")) << "stored at once";
        EXPECT_EQ(s.fldExportStringsFormat->text(), QStringLiteral("<ID>=<TEXT>"));
        s.SetScrollColor(0);
        // 0x00FF00 is 255 * 256 = 65280, the decimal text expected in the database below.
        s.SetNonscrollColor(0x00FF00);
        s.fldRestorePoints->setValue(7);
        s.xbxAutoSave->setChecked(true);
        s.btnOKClick();
        return s.result();
    });
    f.mnuProjectSettingsClick();
    const QString file = dm->CurrentProjectFile();
    EXPECT_EQ(Sqlite(file, QStringLiteral("select BackColorScroll||'|'||BackColorNonscroll from Windows where Name='Main'")),
              QStringLiteral("1|65280"));
    EXPECT_EQ(f.GetProjectProperty(29), QStringLiteral("1"));
    EXPECT_EQ(f.GetProjectProperty(28), QStringLiteral("65280"));
    EXPECT_EQ(f.GetProjectProperty(150), QStringLiteral("7"));
    // The running window has to follow the stored count as well, not just the database.
    EXPECT_EQ(f.RestorePointsKept, 7);
    EXPECT_EQ(f.GetProjectProperty(149), QStringLiteral("Yes"));
    EXPECT_TRUE(f.SaveAllWithoutAsking);

    // The background-colours command opens on its tab.
    answers->ExpectDialog(QStringLiteral("frmSettings"), [](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        s.FormShow();
        EXPECT_EQ(s.pc->currentWidget(), s.tsBackgroundColors);
        // The stored 1 comes back as 1 and is not turned into 0 again.
        EXPECT_EQ(s.ScrollColor(), 1u);
        return int(mrCancel);
    });
    f.mnuPopSetProjectBackgroundColorsClick();
}

// An absent count and a count of 0 mean different things: absent works as five restore points, 0
// switches the commands off. The test goes from absent, through an OK that stores 5, to 0.
TEST_F(ProjectTest, AProjectThatNeverSetItsRestorePointsKeepsFiveEverywhere)
{
    // A project made from the template stores no count.
    TfrmMain &f = CreateShown();
    // The rest proves nothing about the default unless the property really is empty here.
    ASSERT_TRUE(f.GetProjectProperty(150).isEmpty());
    EXPECT_EQ(f.RestorePointsKept, 5);
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    for (QWidget *tab : {static_cast<QWidget *>(f.tsC), static_cast<QWidget *>(f.tsP)}) {
        f.pcLeft->setCurrentWidget(tab);
        // The menu's own handler is called before the action is read, for both left tabs, since
        // the enabled state is worked out when the menu opens.
        f.mnuEditClick();
        EXPECT_TRUE(f.Action(QStringLiteral("mnuRestoretoanearlierPoint"))->isEnabled());
        // The popup menu has its own copy of the command and its own handler, so it is checked
        // separately.
        f.popRVPopup();
        EXPECT_TRUE(f.Action(QStringLiteral("mnuPopRestoretoanearlierPoint"))->isEnabled());
    }
    // OK without a change stores the count the savers used.
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmSettings"), [](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        s.FormShow();
        EXPECT_EQ(s.fldRestorePoints->value(), 5);
        s.btnOKClick();
        return s.result();
    });
    f.mnuProjectSettingsClick();
    EXPECT_EQ(f.GetProjectProperty(150), QStringLiteral("5"));
    EXPECT_EQ(f.RestorePointsKept, 5);
    // None kept: the commands are off.
    f.SetProjectProperty(150, QStringLiteral("0"));
    // The property has changed since the menu was last opened, so the handler has to run again
    // before the action is read.
    f.mnuEditClick();
    EXPECT_FALSE(f.Action(QStringLiteral("mnuRestoretoanearlierPoint"))->isEnabled());
}

TEST_F(ProjectTest, SettingsLanguageAppliesAtOnceButCancelDoesNotStoreIt)
{
    TfrmMain &f = CreateShown();
    // Starts with the rule off and loaded, so that CSUpperCase being true at the end can come from
    // nothing but a fresh read after Cancel.
    f.SetProjectProperty(179, QStringLiteral("No"));
    f.LoadCSRules();
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmSettings"), [&](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        s.FormShow();
        EXPECT_EQ(s.fldGUILanguage->currentIndex(), 0);
        s.fldGUILanguage->setCurrentIndex(1);
        // The selection handler is called by hand with the same index; it is what switches the
        // texts while the dialog is still open.
        s.fldGUILanguageSelect(1);
        EXPECT_EQ(s.pc->tabText(s.pc->indexOf(s.tsGeneral)), LoadStrW(QStringLiteral("IDS_GENERAL")));
        // Guards the line above: if the text were still the English one, the tab would match it
        // without any switch having happened.
        EXPECT_NE(LoadStrW(QStringLiteral("IDS_GENERAL")), QStringLiteral("General"));
        // The author changes a context-string rule behind the dialog's back, then cancels.
        f.SetProjectProperty(179, QStringLiteral("Yes"));
        return int(mrCancel);
    });
    f.mnuProjectSettingsClick();
    // Cancel leaves the running program in the chosen language, while the ini file still has no
    // Language key.
    EXPECT_EQ(f.Settings.Language, QStringLiteral("German"));
    EXPECT_EQ(f.ControlCaption(QStringLiteral("mnuFile")), LoadStrW(QStringLiteral("IDS_FILE")));
    EXPECT_EQ(Ini("IDE", "Language"), QStringLiteral("<none>"));
    EXPECT_TRUE(CSUpperCase) << "the rules are read again after Cancel";
}

// OK copies the settings file to the new folder and then goes on writing, so a key's place shows
// when it was written. Keys from before the move are expected in the copy, later ones in the new
// file and not in the old.
TEST_F(ProjectTest, SettingsMoveTheSettingsFileAndLaterKeysLandInTheNewOne)
{
    TfrmMain &f = CreateShown();
    // Kept because Settings.IniFile names the new file once OK has run.
    const QString oldIni = f.Settings.IniFile;
    // Unlike the folder for temporary files, this one is not created by the test. Both names
    // contain a space and are entered without a closing slash, which the stored values must have.
    const QString moved = Dir() + QStringLiteral("/Neue Einstellungen");
    const QString temp = Dir() + QStringLiteral("/tmp files");
    QDir().mkpath(temp);
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmSettings"), [&](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        s.FormShow();
        s.fldProjects->setText(moved);
        s.fldGUILanguage->setCurrentIndex(0);
        s.fldDelayWriteFor->setValue(4);
        s.xbxSaveDiagnosticLogs->setChecked(false);
        s.fldTemporaryFilesFolder->setText(temp);
        s.btnOKClick();
        return s.result();
    });
    f.mnuProjectSettingsClick();
    const QString newIni = moved + QStringLiteral("/HelpSettings.ini");
    EXPECT_EQ(f.Settings.IniFile, newIni);
    EXPECT_EQ(ProjectsFolder, moved + QLatin1Char('/'));
    auto read = [](const QString &file, const char *section, const char *key) {
        return ReadIniString(file, QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    };
    // Copied with what was written before the move; the later keys only in the new file.
    EXPECT_EQ(read(newIni, "Preferences", "OpenLastProject"), QStringLiteral("True"));
    EXPECT_EQ(read(newIni, "Preferences", "DefaultProjectsAndSettingsFolder"), moved + QLatin1Char('/'));
    // The values come from the handler above: list index 0 gives English, the spin box 4, and the
    // cleared check box 0.
    for (auto [section, key, value] : {std::tuple{"IDE", "Language", "English"}, std::tuple{"UserSettings", "WaitForDelayedWriteOnNetwork", "4"},
                                       std::tuple{"Settings", "SaveDiagnosticLogs", "0"}}) {
        EXPECT_EQ(read(newIni, section, key), QLatin1String(value)) << key;
        EXPECT_EQ(read(oldIni, section, key), QStringLiteral("<none>")) << key;
    }
    EXPECT_EQ(read(newIni, "Settings", "CreateTemporaryFilesInThisFolder"), temp + QLatin1Char('/'));
    // The next start follows the old file's pointer to the moved one.
    TfrmMain &g = Create();
    EXPECT_EQ(g.Settings.IniFile, newIni);
}

// When the copy fails, neither the settings file nor the projects folder may change, in memory or
// in the ini file.
TEST_F(ProjectTest, SettingsKeepTheProjectsFolderWhenTheSettingsFileCannotBeCopied)
{
    TfrmMain &f = CreateShown();
    const QString oldIni = f.Settings.IniFile;
    const QString oldFolder = ProjectsFolder;
    const QString target = Dir() + QStringLiteral("/locked");
    QDir().mkpath(target + QStringLiteral("/HelpSettings.ini")); // a folder where the file should go
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmSettings"), [&](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        s.FormShow();
        s.fldProjects->setText(target);
        // The box comes up inside btnOKClick(), so its answer has to be registered before that
        // call, from within the dialog's own handler.
        answers->ExpectBox(QStringLiteral("The settings file could not be copied"), IDOK);
        s.btnOKClick();
        return s.result();
    });
    f.mnuProjectSettingsClick();
    EXPECT_EQ(f.Settings.IniFile, oldIni);
    EXPECT_EQ(ProjectsFolder, oldFolder);
    // The next start follows this entry to the settings file, so it must not name the folder where
    // the copy failed.
    EXPECT_NE(ReadIniString(oldIni, QStringLiteral("Preferences"), QStringLiteral("DefaultProjectsAndSettingsFolder"), {}),
              target + QLatin1Char('/'));
}

// The text key depends on the list item first and on the keyboard layout second. Item 1, for
// instance, gives IDS_LANG_0c07 for layout 0C07, IDS_LANG_0807 for 0810 and IDS_LANG_0407 for
// 040C. Layouts are passed with capital hex letters, while the keys have small ones.
TEST(SettingsLanguageList, ItemTextsFollowTheKeyboardLayout)
{
    const struct {
        int item;
        const char *layout, *key;
    } rows[] = {{0, "0409", "IDS_LANG_0409"}, {0, "0809", "IDS_LANG_0809"}, {0, "0C0C", "IDS_LANG_1009"},
                {1, "0C07", "IDS_LANG_0c07"}, {1, "0810", "IDS_LANG_0807"}, {1, "040C", "IDS_LANG_0407"},
                {2, "1009", "IDS_LANG_0c0c"}, {2, "040C", "IDS_LANG_040c"}, {3, "0807", "IDS_LANG_0810"},
                {4, "0409", "IDS_LANG_040e"}, {5, "0C04", "IDS_LANG_0c04"}, {6, "1004", "IDS_LANG_1004"},
                {6, "0409", "IDS_LANG_0804"}, {7, "0409", "IDS_LANG_0415"}, {8, "0409", "IDS_LANG_0411"}};
    for (const auto &r : rows)
        EXPECT_EQ(SettingsLanguageKey(r.item, QLatin1String(r.layout)), QLatin1String(r.key)) << r.item << " " << r.layout;
    // Matches the items 0 to 8 used in the table, so a new list entry needs a row there too.
    EXPECT_EQ(SettingsLanguageNames().size(), 9);
}

// ---- the dialogs with mouse and keyboard ---------------------------------------------------------

TEST_F(ProjectTest, NewProjectDialogWorksWithKeyboardAndMouse)
{
    // Title and folder follow the typed name until the author edits the folder; from then on a
    // longer name changes the title but not the folder.
    TfrmMain &f = CreateShown();
    const QString folder = Dir() + QStringLiteral("/typed");
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmNewProject"), [&](QDialog &d) {
        auto &n = static_cast<TfrmNewProject &>(d);
        n.show();
        // Widgets take keyboard focus in the active window, so the dialog is made active before
        // the fields are focused.
        QApplication::setActiveWindow(&n);
        n.fldProjectName->setFocus();
        QTest::keyClicks(n.fldProjectName, QStringLiteral("Typed"));
        EXPECT_EQ(n.fldTitle->text(), QStringLiteral("Typed"));
        EXPECT_EQ(n.fldProjectDir->text(), ProjectsFolder + QStringLiteral("Typed"));
        // The folder edited by the author (the test folder's name is not typeable ASCII).
        n.fldProjectDir->setFocus();
        n.fldProjectDir->selectAll();
        QTest::keyClick(n.fldProjectDir, Qt::Key_Delete);
        n.fldProjectDir->insert(folder);
        // The tag marks the folder as edited by hand, which is what the next key press in the name
        // field puts to the test.
        EXPECT_EQ(n.fldProjectDir->property("tag").toInt(), 1);
        // The name is now "Typeds" and the title follows it, so typing " Help" next gives "Typeds
        // Help", the title read from the database at the end.
        QTest::keyClicks(n.fldProjectName, QStringLiteral("s"));
        EXPECT_EQ(n.fldProjectDir->text(), folder);
        QTest::keyClicks(n.fldTitle, QStringLiteral(" Help"));
        Shot(n, "NewProject");
        // -1 is neither accepted nor rejected, so a click that fails to close the dialog cannot
        // pass for an answer. The connection has to be made before the click that emits
        // finished().
        int result = -1;
        QObject::connect(&n, &QDialog::finished, [&](int r) { result = r; });
        QTest::mouseClick(n.btnOK, Qt::LeftButton);
        return result;
    });
    f.mnuFileNewProjectClick();
    // The file takes the final name, "Typeds", but lies in the folder the author entered.
    EXPECT_EQ(Sqlite(folder + QStringLiteral("/Typeds.mdb"), QStringLiteral("select Title from Windows where Name='Main'")),
              QStringLiteral("Typeds Help"));
}

TEST_F(ProjectTest, SettingsDialogWorksWithKeyboardAndMouse)
{
    TfrmMain &f = CreateShown();
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmSettings"), [&](QDialog &d) {
        auto &s = static_cast<TfrmSettings &>(d);
        s.show();
        // The picture loop below runs over tabs 1 to 5 after the first one, so it has to change
        // along with this number.
        EXPECT_EQ(s.pc->count(), 6);
        Shot(s, "Settings-General");
        // Clicks near the left edge, on the box itself; the middle of a wide check box can lie
        // beyond its text, where a click does nothing.
        QTest::mouseClick(s.xbxAutoSortIndex, Qt::LeftButton, {}, QPoint(6, s.xbxAutoSortIndex->height() / 2));
        s.fldLastTopicID->setFocus();
        s.fldLastTopicID->selectAll();
        // The selected text is replaced by the typing, and the field refuses the "x", which leaves
        // 12345.
        QTest::keyClicks(s.fldLastTopicID, QStringLiteral("12345x"));
        EXPECT_EQ(s.fldLastTopicID->text(), QStringLiteral("12345"));
        for (int i = 1; i < 6; ++i) {
            s.pc->setCurrentIndex(i);
            Shot(s, QStringLiteral("Settings-%1").arg(i).toLatin1().constData());
        }
        s.pc->setCurrentWidget(s.tsBackgroundColors);
        // The colour dialog opens inside the click on the button below, so its answer is
        // registered first, while the settings dialog is still running.
        answers->ExpectDialog(QStringLiteral("ChooseColor"), [](QDialog &c) {
            static_cast<QColorDialog &>(c).setCurrentColor(QColor(0, 0, 0));
            return int(mrOk);
        });
        QTest::mouseClick(s.btnChangeScrollColor, Qt::LeftButton);
        // Inside the dialog black is still 0; it becomes 1 on storing, as property 29 shows after
        // OK.
        EXPECT_EQ(s.ScrollColor(), 0u);
        int result = -1;
        QObject::connect(&s, &QDialog::finished, [&](int r) { result = r; });
        QTest::mouseClick(s.btnOK, Qt::LeftButton);
        return result;
    });
    // Read before the dialog runs, so the test checks that the click reversed the setting,
    // whichever value the project began with.
    const bool sortedBefore = f.GetProjectProperty(40) == u"Yes";
    f.mnuProjectSettingsClick();
    EXPECT_EQ(f.GetProjectProperty(40) == u"Yes", !sortedBefore);
    EXPECT_EQ(f.GetProjectProperty(29), QStringLiteral("1"));
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select NextHelpID from Project")), QStringLiteral("12345"));
}

TEST_F(ProjectTest, DeleteProjectDialogLooksRight)
{
    TfrmMain &f = CreateShown();
    // Set in the running window before the command builds its dialog, so that the list has a
    // second name to show.
    f.RecentProjectNames[1] = QStringLiteral("Handbuch");
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmDeleteProject"), [](QDialog &d) {
        auto &p = static_cast<TfrmDeleteProject &>(d);
        p.show();
        Shot(p, "DeleteProject");
        QTest::mouseClick(p.btnCancel, Qt::LeftButton);
        return p.result();
    });
    f.mnuDeleteProjectClick();
    // Cancelling must leave the open project connected.
    EXPECT_TRUE(dm->db.Connected());
}

// A changed background image must load the current page again although its ID is the same, and an
// unchanged one must not. The log tells the two apart, since the loaded ID is equal in both cases.
TEST_F(ProjectTest, ANewBackgroundImageLoadsTheSamePageAgain)
{
    const QString file = MakeProject(QStringLiteral("Bild"));
    {
        // The block closes this connection before the program opens the same file.
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, ReferencedProject) "
                                 "VALUES (0, 1, 'T', 'Start', 'Start', 1, 0)"));
    }
    // Makes Create() open this project at start-up, so the window begins with a page loaded.
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Create();
    f.show();
    // Lets the events queued by showing the window run before the loaded ID is read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    const int loaded = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
    // Without a loaded page the log checks below would look for a line about no real topic.
    ASSERT_GT(loaded, 0);
    // Starts after the first load, whose own LoadTopic line would otherwise spoil the check for
    // the unchanged image.
    qv::test::LogCapture log;
    qv::test::AnswererScope answers;
    // Runs one round of the dialog: registers the answer, then clicks. The handler may hold the
    // image by reference because the dialog closes before the call returns.
    auto run = [&](const QString &image) {
        answers->ExpectDialog(QStringLiteral("frmSettings"), [&](QDialog &d) {
            auto &s = static_cast<TfrmSettings &>(d);
            s.FormShow();
            s.fldBackImage->setText(image);
            s.btnOKClick();
            return s.result();
        });
        f.mnuProjectSettingsClick();
    };
    run(f.GetProjectProperty(10)); // unchanged: the page stays as it is
    EXPECT_FALSE(log.Contains(QStringLiteral("LoadTopic - %1").arg(loaded)));
    // Has to come after the unchanged round, because the same capture serves both and would keep
    // this round's LoadTopic line.
    run(QStringLiteral("paper.png"));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadTopic - %1").arg(loaded)));
    EXPECT_FALSE(log.Contains(QStringLiteral("WILL NOT RELOAD")));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, loaded);
}
