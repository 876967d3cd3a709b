// The main window's compile and output commands, project utilities, task list and imports.

#include "MainWindowFixture.h"

#include "common/qv_ContextStrings.h"
#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "data/qv_dm2.h"
#include "editor/qv_EditorSwitches.h"
#include "mainwindow/qv_BackupName.h"
#include "mainwindow/qv_CommandForms.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_HorizontalLine.h"
#include "mainwindow/qv_OutputFiles.h"
#include "mainwindow/qv_SendLog.h"
#include "platform/richtext/RichViewEdit.h"
#include "pages/qv_PageNodeData.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

namespace qv::test {
namespace {

// Counts Save All instead of asking about unsaved edits, also where the command stops on a
// failed save.
class CountingMain : public TfrmMain {
public:
    // Both overrides below add to this one counter, so an expected total is the sum of Save All
    // runs and saves before closing. A test that reads it relies on the reset at the end of
    // Shown().
    int saves = 0;
    void btnSaveProjectClick() override { ++saves; }
    // Returning true tells the calling command that the save succeeded, so it carries on without a
    // question box.
    bool SavedBeforeClosing() override
    {
        ++saves;
        return true;
    }
};

// Each test calls Shown() for a live window on a project of its own, and RecordOpens() as well
// when a command may hand a file to the desktop. The window stays owned by frm; tests hold only
// the reference.
class ProjectCommandsTest : public MainWindowTest {
protected:
    // The project path goes into the settings before FormCreate() runs, because start-up is what
    // opens the database. The events processed after show() let queued start-up work finish before
    // the connection is checked and the counter is used.
    CountingMain &Shown()
    {
        SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
        // The old window is destroyed before the new one is constructed. A single reset with the
        // new pointer would have both alive for a moment.
        frm.reset();
        auto *f = new CountingMain;
        frm.reset(f);
        f->ProgramDir = programDir;
        f->FormCreate();
        f->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dm && dm->db.Connected());
        // Saves made while the window started are dropped, so a test counts only what its own
        // commands cause.
        f->saves = 0;
        return *f;
    }
    void TearDown() override
    {
        // The hook set by RecordOpens() captures this fixture, so it has to be cleared before the
        // fixture goes away. It is harmless when no hook was set.
        SetShellOpenHook({});
        MainWindowTest::TearDown();
    }
    // Opens the file as the desktop would, recording it instead.
    void RecordOpens()
    {
        // Returning true reports the file as opened, so the calling command takes its success path
        // while only the list grows.
        SetShellOpenHook([this](const QString &file) {
            opened << file;
            return true;
        });
    }
    // Creates missing parent folders and overwrites an existing file with one byte. The ASSERT
    // leaves only this helper when it fails: the test is marked as failed but goes on running.
    static void Touch(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QStringList opened;
};

// ---- compile ----

TEST_F(ProjectCommandsTest, CompileDoesNothingWhileSavingOrBeforeTheContentsTreeIsReady)
{
    CountingMain &f = Shown();
    AnswererScope answers; // any dialog would fail the test
    // Each flag is put back before the next one is changed, so every call below is held up by
    // exactly one condition.
    f.BO_SAVING = true;
    f.btnCompileClick();
    f.BO_SAVING = false;
    f.ContentsTreeReady = false;
    f.btnCompileClick();
    f.ContentsTreeReady = true;
    f.BO_FormLoaded = false;
    f.btnCompileClick();
    f.BO_FormLoaded = true;
    // The option commands and printing wait for the page save too.
    f.BO_SAVING = true;
    // The handlers are called through member pointers, one after another with the same flag set. A
    // command that ignored the flag would open a dialog nobody expects, or add to the save
    // counter.
    for (auto command : {&TfrmMain::mnuHtmlHelpCompilerOptionsClick, &TfrmMain::mnuProjectCompilerOptionsClick,
                         &TfrmMain::mnuWebsiteOptionsClick, &TfrmMain::mnuDocClick, &TfrmMain::mnuPDFOptionsClick,
                         &TfrmMain::mnuPocketPCOptionsClick, &TfrmMain::mnuFilePrintPagePreviewClick,
                         &TfrmMain::mnuAboutClick})
        (f.*command)();
    f.BO_SAVING = false;
    // One check covers all the calls above: none of them got as far as saving.
    EXPECT_EQ(f.saves, 0);
}

// The counter is never reset in this test, so the expected values build up: 1 after the WinHelp
// options, still 1 after the HTML Help options, and 2 after the WinHelp import, although that
// import is cancelled.
TEST_F(ProjectCommandsTest, OptionDialogsAndImportWizardsAreOpenedAsTheirCommandsSay)
{
    CountingMain &f = Shown();
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmHPJ"), [](QDialog &) { return int(mrOk); });
    f.mnuProjectCompilerOptionsClick();
    EXPECT_EQ(f.saves, 1); // WinHelp options save after OK
    answers->ExpectDialog(QStringLiteral("TfrmHHP"), [](QDialog &) { return int(mrOk); });
    f.mnuHtmlHelpCompilerOptionsClick();
    EXPECT_EQ(f.saves, 1); // HTML Help options do not
    // The flag is read from inside the dialog because it is raised only while the wizard is open.
    // It must be down again afterwards, also after Cancel.
    answers->ExpectDialog(QStringLiteral("TfrmImportWinHelp"), [&](QDialog &) {
        EXPECT_TRUE(f.BO_IMPORTING);
        return int(mrCancel);
    });
    f.mnuImportWinHelpClick();
    EXPECT_FALSE(f.BO_IMPORTING);
    EXPECT_EQ(f.saves, 2);

    // The HTML-files wizard starts in the folder it showed last.
    const QString folder = Dir() + QStringLiteral("/html in");
    QDir().mkpath(folder);
    SetIni("LastUsed", "LastVisitedHtmlFilesImportFolder", folder);
    // StartFolder carries the folder both ways: the command fills it from the settings before the
    // dialog opens, and reads it back afterwards to store it. The handler changes it to Dir(), so
    // the later check cannot pass on the old value.
    answers->ExpectDialog(QStringLiteral("TfrmImportHtmlFiles"), [&](QDialog &d) {
        EXPECT_TRUE(f.BO_IMPORTING);
        EXPECT_EQ(d.property("StartFolder").toString(), folder);
        d.setProperty("StartFolder", Dir());
        return int(mrOk);
    });
    f.mnuImportHtmlFilesClick();
    EXPECT_FALSE(f.BO_IMPORTING);
    EXPECT_EQ(Ini("LastUsed", "LastVisitedHtmlFilesImportFolder"), Dir());
    EXPECT_EQ(f.pcMain->currentWidget(), f.tsContentsTopics);
}

// Runs the compile command once for each remembered choice and cancels every time. The hidden
// Website button shows the fallback: the stored choice is Website, yet the dialog opens on the
// WinHelp page.
TEST_F(ProjectCommandsTest, TheDialogOpensOnTheLastChoiceAndCancelStillSavesTwice)
{
    struct Case {
        const char *choice;
        bool hideWebsite;
        // Member pointers let the table name a page and a button before any dialog exists. The
        // handler applies them to the live dialog with dlg.*c.tab.
        QWidget *TfrmCompile::*tab;
        QPushButton *TfrmCompile::*button;
    };
    const Case cases[] = {
        {"Website", true, &TfrmCompile::tsWinHelp, &TfrmCompile::btnWinHelp},
        {"Website", false, &TfrmCompile::tsWebsite, &TfrmCompile::btnWebsite},
        {"PDF", false, &TfrmCompile::tsPDF, &TfrmCompile::btnPDF},
        {"PocketPC", false, &TfrmCompile::tsPocketPC, &TfrmCompile::btnPocketPC},
    };
    CountingMain &f = Shown();
    // Property 192 holds text that is no number and 193 is empty, so neither gives a usable value.
    // The command is expected to fall back to 2 and 0, which is checked at the end of each pass.
    f.SetProjectProperty(192, QStringLiteral("abc"));
    f.SetProjectProperty(193, QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        SetIni("UserSettings", "LastCompileChoice", QLatin1String(c.choice));
        // The hook runs on the new dialog early enough for a hidden button to influence which page
        // is chosen. It holds a reference to this pass's case, so it is replaced on every pass and
        // cleared after the loop.
        f.OnCompileDialogCreated = [&](TfrmCompile &d) {
            if (c.hideWebsite)
                d.btnWebsite->hide();
        };
        f.saves = 0;
        // These globals start away from the expected 2 and 0, so the final values can only come
        // from the command and not from an earlier pass.
        PDF_PAGE_SIZE = 9;
        PDF_PAGE_ORIENTATION = 1;
        AnswererScope answers;
        // Set by the handler, so a command that returned without showing the dialog is noticed.
        bool seen = false;
        answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmCompile &>(d);
            seen = true;
            EXPECT_EQ(dlg.pcNav->currentWidget(), dlg.*c.tab);
            EXPECT_TRUE((dlg.*c.button)->isChecked());
            // One save has happened before the dialog shows; the second follows after Cancel,
            // which makes the total of 2 below.
            EXPECT_EQ(f.saves, 1);
            return int(mrCancel);
        });
        f.btnCompileClick();
        EXPECT_TRUE(seen);
        EXPECT_EQ(f.saves, 2);
        EXPECT_EQ(PDF_PAGE_SIZE, 2);
        EXPECT_EQ(PDF_PAGE_ORIENTATION, 0);
        // Cancel must not overwrite the stored choice, even when the dialog had to open on another
        // page: the first case still reads Website here although WinHelp was shown.
        EXPECT_EQ(Ini("UserSettings", "LastCompileChoice"), QLatin1String(c.choice));
    }
    // The last hook refers to a loop variable that no longer exists, so it must not be called
    // again.
    f.OnCompileDialogCreated = nullptr;
}

// The first run moves to the Doc page and presses OK, which stores Doc. The second run starts
// through Compile Again and must open on that stored page with the request flag set both in the
// window and in the dialog's host.
TEST_F(ProjectCommandsTest, OkStoresTheActivePageAndCompileAgainFlagsTheRun)
{
    CountingMain &f = Shown();
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmCompile &>(d);
        EXPECT_FALSE(f.BO_COMPILE_AGAIN);
        EXPECT_FALSE(dlg.Host().CompileAgainRequested);
        dlg.pcNav->setCurrentWidget(dlg.tsDoc);
        return int(mrOk);
    });
    f.btnCompileClick();
    EXPECT_EQ(Ini("UserSettings", "LastCompileChoice"), QStringLiteral("Doc"));

    answers->ExpectDialog(QStringLiteral("TfrmCompile"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmCompile &>(d);
        EXPECT_TRUE(f.BO_COMPILE_AGAIN);
        EXPECT_TRUE(dlg.Host().CompileAgainRequested); // the dialog's timer presses OK on it
        EXPECT_EQ(dlg.pcNav->currentWidget(), dlg.tsDoc);
        return int(mrCancel);
    });
    f.mnuCompileAgainClick();
    // The flag lasts for one run only and is dropped on Cancel too; otherwise the next ordinary
    // compile would count as a repeat.
    EXPECT_FALSE(f.BO_COMPILE_AGAIN);
}

// ---- outputs ----

TEST_F(ProjectCommandsTest, OnlyThePdfNamedByItsPropertyShowsTheDisplayMenuAndOpens)
{
    CountingMain &f = Shown();
    RecordOpens();
    // Every output kind gets a folder of its own, so a file made for one kind cannot be found as
    // another.
    f.Settings.DirPDF = Dir() + QStringLiteral("/pdf");
    f.Settings.DirHtmlHelp = Dir() + QStringLiteral("/chm");
    f.Settings.DirWinHelp = Dir() + QStringLiteral("/hlp");
    f.Settings.DirWeb = Dir() + QStringLiteral("/web");
    f.Settings.DirDoc = Dir() + QStringLiteral("/doc");
    // Properties 7 and 33 differ on purpose: the PDF must be looked up as Manual from property 33,
    // while the error log further down is Help.err from property 7.
    f.SetProjectProperty(7, QStringLiteral("Help"));
    f.SetProjectProperty(33, QStringLiteral("Manual"));
    f.SetProjectProperty(49, QStringLiteral("index.htm"));
    f.SetProjectProperty(18, QString());

    // Menu visibility is worked out when the Project menu is opened, from the files present at
    // that moment. That is why this handler is called again after each file is created.
    f.mnuProjectClick();
    EXPECT_FALSE(f.Action(QStringLiteral("mnuProjectDisplayHelpFile"))->isVisible());
    EXPECT_FALSE(f.Action(QStringLiteral("mnuViewErrorLog"))->isVisible());

    Touch(f.Settings.DirPDF + QStringLiteral("/Manual.pdf"));
    f.mnuProjectClick();
    EXPECT_TRUE(f.Action(QStringLiteral("mnuProjectDisplayHelpFile"))->isVisible());
    // Opening the display submenu decides item by item which outputs exist, so only the PDF entry
    // may be left visible.
    f.btnDisplayCompiledHelpFileClick();
    for (const char *name : {"mnuDisplayHLP", "mnuDisplayCHM", "mnuDisplayWebHelp", "mnuDisplayPrintableDoc",
                             "mnuDisplayRTF", "mnuDisplayPocketPCHelp", "mnuDisplaywxWidgetsHelp"})
        EXPECT_FALSE(f.Action(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(f.Action(QStringLiteral("mnuDisplayPDF"))->isVisible());
    f.mnuDisplayPDFClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith(QStringLiteral("/pdf/Manual.pdf")));

    // A missing compiled help file is told; nothing opens.
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Your compiled help file was not found. Please Compile it first. Thank you"), IDOK,
                       QStringLiteral("Information"));
    f.mnuDisplayCHMClick();
    answers->ExpectBox(QStringLiteral("Your RTF Document was not found."), IDOK);
    f.mnuDisplayRTFClick();
    // Still the one PDF from before: neither of the two missing files reached the desktop.
    EXPECT_EQ(opened.size(), 1);

    // An error log opens with the desktop's viewer.
    answers->ExpectBox(QStringLiteral("The error log was not found."), IDOK);
    f.mnuViewWinHelpErrorLogClick();
    Touch(f.Settings.DirHtmlHelp + QStringLiteral("/Help.err"));
    f.mnuProjectClick();
    EXPECT_TRUE(f.Action(QStringLiteral("mnuViewErrorLog"))->isVisible());
    // The error log submenu is refreshed in the same way, and only the log in the HTML Help folder
    // exists.
    f.btnViewErrorLogClick();
    EXPECT_TRUE(f.Action(QStringLiteral("mnuViewHtmlHelpErrorLog"))->isVisible());
    EXPECT_FALSE(f.Action(QStringLiteral("mnuViewWinHelpErrorLog"))->isVisible());
    f.mnuViewHtmlHelpErrorLogClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.last().endsWith(QStringLiteral("/chm/Help.err")));
}

// Checks the path rules without a window: OutputFilePath() needs only the settings and a function
// that looks up properties. An unacceptable web or Pocket PC name gives an empty path, while a bad
// PDF name falls back to property 7.
TEST_F(ProjectCommandsTest, OutputPathsStayInsideTheirFoldersAndKeepTheirExtensions)
{
    TIniSettings kx;
    // The web folder lies three levels down, so ../../x.desktop resolves to a place under a,
    // outside web but still inside the test's own folder.
    kx.DirWeb = Dir() + QStringLiteral("/a/b/web");
    kx.DirPDF = Dir() + QStringLiteral("/pdf");
    kx.CurrentProjectDataPath = Dir() + QStringLiteral("/");
    QHash<int, QString> props{{7, QStringLiteral("Help")}};
    // The map is captured by reference, so the value each case puts in is seen by the lookup. A
    // property that is not in the map reads as an empty string.
    auto prop = [&](int n) { return props.value(n); };
    struct Case {
        const char *name;
        TOutputFile output;
        int property;
        const char *value;
        // An empty string here means that the name must be refused. Qt treats a null and an empty
        // QString as equal, so either result passes.
        QString expected;
    };
    const Case cases[] = {
        {"a one-character Pocket PC name takes P7", TOutputFile::PocketPC, 18, "x", Dir() + QStringLiteral("/PocketPC/Help.htm")},
        {"a Pocket PC name of its own", TOutputFile::PocketPC, 18, "Start.htm", Dir() + QStringLiteral("/PocketPC/Start.htm")},
        {"a Pocket PC v2.0 file", TOutputFile::PocketPC, 18, "Start.htp", Dir() + QStringLiteral("/PocketPC/Start.htp")},
        {"a Pocket PC name that is no page", TOutputFile::PocketPC, 18, "Start.lnk", QString()},
        {"a home page leading outside", TOutputFile::Website, 49, "../../x.desktop", QString()},
        {"a home page inside but not a page", TOutputFile::Website, 49, "run.desktop", QString()},
        {"an absolute home page", TOutputFile::Website, 49, "/etc/passwd.htm", QString()},
        {"a sound home page", TOutputFile::Website, 49, "sub/index.html", kx.DirWeb + QStringLiteral("/sub/index.html")},
        {"a PDF name leading outside", TOutputFile::Pdf, 33, "../evil", kx.DirPDF + QStringLiteral("/Help.pdf")},
    };
    for (const Case &c : cases) {
        props[c.property] = QLatin1String(c.value);
        EXPECT_EQ(OutputFilePath(c.output, kx, prop), c.expected) << c.name;
        // Removing the value keeps it from leaking into the next case. Property 7 is never the one
        // under test, so the fallback name Help stays available throughout.
        props.remove(c.property);
    }
}

// Both output files exist here, so the boxes can only come from the missing viewers and not from
// missing files.
TEST_F(ProjectCommandsTest, ViewersThatAreNotConfiguredAreToldClearly)
{
    CountingMain &f = Shown();
    RecordOpens();
    f.Settings.DirWinHelp = Dir() + QStringLiteral("/hlp");
    f.SetProjectProperty(7, QStringLiteral("Help"));
    Touch(f.Settings.DirWinHelp + QStringLiteral("/Help.hlp"));
    Touch(f.Settings.CurrentProjectDataPath + QStringLiteral("wxWidgets/Help.htb"));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("No viewer for WinHelp files is configured."), IDOK);
    f.mnuDisplayHLPClick();
    answers->ExpectBox(QStringLiteral("The \"HelpView.exe\" file, which is used to display your wxWidgets file"), IDOK);
    f.mnuDisplaywxWidgetsHelpClick();
    // After the failed attempt the viewer setting holds this marker instead of a path.
    EXPECT_EQ(Ini("IDE", "wxWidgetsHelpViewer"), QStringLiteral("<none>"));
    EXPECT_TRUE(opened.isEmpty());
}

// Stands in for a viewer: writes each argument it gets on a line of its own, then renames
// the list into place, so that a reader never sees half of it.
QString ViewerStandIn(const QString &folder, const QString &list)
{
    const QString script = folder + QStringLiteral("/viewer.sh");
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // arg() replaces all three %1 marks with the list path and leaves the %s of printf alone. The
    // path stands between single quotes in the script, so it must not contain one itself.
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                .arg(list)
                .toUtf8());
    // Closing writes the buffered text out before the path is handed to anyone who will run it.
    f.close();
    // A newly created file has no execute permission, and without it the viewer command could not
    // be started.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

// The arguments the stand-in received, once it has written them.
QStringList ViewerArguments(const QString &list)
{
    QFile f(list);
    // The viewer runs as a separate process that nobody waits for, so its result is polled for
    // every 20 ms, for at most 60 seconds.
    QDeadlineTimer deadline(60000);
    while (!f.exists() && !deadline.hasExpired())
        QThread::msleep(20);
    // The marker text makes the caller's comparison fail with a readable reason instead of an
    // empty list.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<the viewer was not started>")};
    // Every argument ends with a line break, so splitting leaves one empty item at the end, which
    // is removed. For example, "--view", break, "a.hlp", break splits into three items, and two
    // remain.
    QStringList args = QString::fromUtf8(f.readAll()).split(u'\n');
    args.removeLast();
    return args;
}

TEST_F(ProjectCommandsTest, ViewersGetTheOutputFileAsOneArgument)
{
    CountingMain &f = Shown();
    // The default projects folder has blanks; authors put quotes in names too.
    const QString folder = Dir() + QStringLiteral("/Quorvane Projects v9/My \"Help\"/");
    f.Settings.CurrentProjectDataPath = folder;
    f.Settings.DirWinHelp = folder + QStringLiteral("WinHelp");
    f.SetProjectProperty(7, QStringLiteral("My Help"));
    const QString book = folder + QStringLiteral("wxWidgets/My Help.htb");
    const QString hlp = folder + QStringLiteral("WinHelp/My Help.hlp");
    Touch(book);
    Touch(hlp);
    {
        const QString list = Dir() + QStringLiteral("/wx-args.txt");
        // This setting is a bare program path without quotes or options, unlike the WinHelp viewer
        // setting below, which is a whole command line.
        SetIni("IDE", "wxWidgetsHelpViewer", ViewerStandIn(Dir(), list));
        f.mnuDisplaywxWidgetsHelpClick();
        EXPECT_EQ(ViewerArguments(list), QStringList({book}));
    }
    {
        // A configured WinHelp viewer command keeps its own options; the file comes after them.
        const QString list = Dir() + QStringLiteral("/hlp-args.txt");
        // The second call rewrites the same viewer.sh. The first run is done by then, since its
        // list has been read and the rename is the script's last step. The separate list name
        // keeps the earlier result from being taken for this one.
        SetIni("IDE", "WinHelpViewer", QLatin1Char('"') + ViewerStandIn(Dir(), list) + QStringLiteral("\" --view"));
        f.mnuDisplayHLPClick();
        EXPECT_EQ(ViewerArguments(list), QStringList({QStringLiteral("--view"), hlp}));
    }
}

// The file that the home page points at really exists at x/x.desktop, two levels above the web
// folder. So the refusal is due to its place, although the user is told that the help file was not
// found.
TEST_F(ProjectCommandsTest, AHomePageOutsideTheWebFolderOpensNothing)
{
    CountingMain &f = Shown();
    RecordOpens();
    f.Settings.DirWeb = Dir() + QStringLiteral("/x/y/web");
    Touch(Dir() + QStringLiteral("/x/x.desktop"));
    f.SetProjectProperty(49, QStringLiteral("../../x.desktop"));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Your compiled help file was not found."), IDOK);
    f.mnuDisplayWebHelpClick();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ProjectCommandsTest, SmallCommandsStartProgramsAndShowTheirBoxes)
{
    CountingMain &f = Shown();
    // A program that starts gives 259 whatever its own exit code turns out to be, and one that
    // cannot be started gives -1. The text is a command line, so the argument is split off from
    // the program name.
    EXPECT_EQ(f.WinExecAndNoWaiting(QStringLiteral("true --ignored"), 1), 259);
    EXPECT_EQ(f.WinExecAndNoWaiting(QStringLiteral("/no/such/program"), 1), -1);
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmAbout"), [](QDialog &d) {
        EXPECT_NE(d.findChild<QPushButton *>(), nullptr);
        return int(mrOk);
    });
    f.mnuAboutClick();
    answers->ExpectBox(QStringLiteral("The hh.dat file, which stores all the settings"), IDOK);
    f.mnuCleartheWindowsHtmlHelpRememberedSettingsClick();
    answers->ExpectDialog(QStringLiteral("TfrmTemplates"), [](QDialog &) { return int(mrCancel); });
    f.mnuTemplatesClick();
    answers->ExpectDialog(QStringLiteral("TfrmBackups"), [](QDialog &d) {
        EXPECT_FALSE(d.findChild<QLabel *>(QStringLiteral("labNotBuilt"))); // the real dialog
        return int(mrCancel);
    });
    f.mnuBackupRestoreProjectClick();
    // This is the total for the four commands above, from the About box to the backups dialog.
    EXPECT_EQ(f.saves, 1);
    // A form that cannot be made says so, from the UI table, under its command's name.
    RegisterCommandForm(QStringLiteral("TfrmImportHtmlFiles"), [](QWidget *) { return std::unique_ptr<QDialog>(); });
    auto standIn = CreateCommandForm(QStringLiteral("TfrmImportHtmlFiles"), &f);
    // Registers the wizard's form again in place of the factory that returns null.
    RegisterImportHtmlFilesForm(f);
    // The expected title is the menu text without its shortcut mark and trailing dots: a text such
    // as "&Open File..." would become "Open File".
    QString caption = f.Action(QStringLiteral("mnuImportHtmlFiles"))->text();
    caption.remove(u'&');
    while (caption.endsWith(u'.'))
        caption.chop(1);
    // Without this check an empty menu text would match an empty window title and prove nothing.
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_EQ(standIn->windowTitle(), caption.trimmed());
    const QLabel *text = standIn->findChild<QLabel *>(QStringLiteral("labNotBuilt"));
    EXPECT_TRUE(text && text->text() == LoadStrW(QStringLiteral("IDS_COMMAND_NOT_BUILT")));
}

// ---- utilities ----

TEST_F(ProjectCommandsTest, BackupNamesLoseEveryPathCharacter)
{
    const QString reason = QStringLiteral("Pre the resetting of Status Index on all Pages");
    // Slashes, backslashes and colons each turn into a dash, while dots are dropped. So 14:05
    // becomes 14-05, 17.12.2026 becomes 17122026, and a/../b becomes a--b. An empty reason leaves
    // no blank at the end.
    EXPECT_EQ(BackupArchiveName(QStringLiteral("P"), QStringLiteral("12/03/2024 14:05"), reason),
              QStringLiteral("Backup of [P] 12-03-2024 14-05 Pre the resetting of Status Index on all Pages"));
    EXPECT_EQ(BackupArchiveName(QStringLiteral("P"), QStringLiteral("17.12.2026 14:05"), QString()),
              QStringLiteral("Backup of [P] 17122026 14-05"));
    EXPECT_EQ(BackupArchiveName(QStringLiteral("a/../b"), QStringLiteral("1\\2"), QString()),
              QStringLiteral("Backup of [a--b] 1-2"));
}

// Makes the backup while a transaction is open, then unpacks the zip and opens the copy as a
// database to see what it really holds.
TEST_F(ProjectCommandsTest, BackupProjectNowZipsAConsistentCopyOfTheProjectFileOnly)
{
    CountingMain &f = Shown();
    f.fldProject = QStringLiteral("shown");
    // An open transaction's changes stay out of the copy.
    dm->db.BeginTrans();
    dm->db.Execute(QStringLiteral("INSERT INTO Tasks (ToDo) VALUES ('uncommitted')"));
    // This has to run between the insert and the rollback; after the rollback there would be no
    // uncommitted row that could slip into the copy.
    f.BackupProjectNow(QStringLiteral("Pre the resetting of Status Index on all Pages"));
    dm->db.RollbackTrans();
    const QDir backups(f.Settings.CurrentProjectDataPath + QStringLiteral("Backups"));
    const QStringList zips = backups.entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(zips.first().startsWith(QStringLiteral("Backup of [shown] ")));
    EXPECT_TRUE(zips.first().endsWith(QStringLiteral(" Pre the resetting of Status Index on all Pages.zip")));
    EXPECT_FALSE(zips.first().contains(QLatin1Char(':')));
    // The temporary working folder must be gone once the zip is finished.
    EXPECT_FALSE(backups.exists(QStringLiteral("~kx")));
    const auto entries = ZipListArchive(backups.filePath(zips.first()));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("shown.mdb"));
    const ZipExtractResult out = ZipExtractArchive(backups.filePath(zips.first()), Dir() + QStringLiteral("/restored"));
    ASSERT_EQ(out.extracted.size(), 1);
    Connection copy;
    copy.Open(Dir() + QStringLiteral("/restored/shown.mdb"));
    // An empty or broken copy would also lack the uncommitted row, so the check for a known table
    // gives the last check its meaning.
    EXPECT_TRUE(copy.TableExists(QStringLiteral("Topics")));
    DataSet rows(&copy);
    rows.SetCommandText(QStringLiteral("select * from Tasks where ToDo = 'uncommitted'"));
    rows.Open();
    EXPECT_TRUE(rows.IsEmpty());
}

// Sets up a row in Multi, two lock files and a user entry in the project settings, then tries a
// wrong phrase, a refusal and the right phrase in turn. The first attempt must leave everything as
// it was.
TEST_F(ProjectCommandsTest, ClearAllLocksNeedsTheExactPhraseAndClearsEveryLock)
{
    CountingMain &f = Shown();
    dm->db.Execute(QStringLiteral("INSERT INTO Multi (UserName) VALUES ('crashed')"));
    Touch(dm->TopicLockFile);
    Touch(dm->PopupLockFile);
    WriteProjectSettingString(QStringLiteral("Multi-Users"), QStringLiteral("User03"), QStringLiteral("crashed"));
    // Opens a new dataset on every call, so the count reflects the table as it is now and not an
    // earlier result.
    auto multiRows = [] {
        DataSet d(&dm->db);
        d.SetCommandText(QStringLiteral("select * from Multi"));
        d.Open();
        return d.RecordCount();
    };
    auto answerPhrase = [](const QString &phrase) {
        // The phrase is captured by value because the returned handler runs later, when the
        // argument is gone.
        return [phrase](QDialog &d) {
            auto &prompt = static_cast<TfrmGetResponse &>(d);
            EXPECT_EQ(prompt.lblTitle->text(), QStringLiteral("Password:"));
            prompt.editText->setText(phrase);
            return int(mrOk);
        };
    };
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("To continue you must enter a password."), IDYES);
    // Differs from the accepted phrase only in the small i, so the comparison has to respect case.
    answers->ExpectDialog(QStringLiteral("TfrmGetResponse"), answerPhrase(QStringLiteral("i do mean")));
    answers->ExpectBox(QStringLiteral("Wrong Password."), IDOK);
    f.mnuClearAllLocksClick();
    EXPECT_EQ(multiRows(), 1);
    EXPECT_TRUE(QFile::exists(dm->TopicLockFile));
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Multi-Users"), QStringLiteral("User03"), QString()),
              QStringLiteral("crashed"));

    // Answering No ends the command before the phrase is asked for, so no prompt is expected here.
    answers->ExpectBox(QStringLiteral("To continue you must enter a password."), IDNO);
    f.mnuClearAllLocksClick();

    answers->ExpectBox(QStringLiteral("To continue you must enter a password."), IDYES);
    answers->ExpectDialog(QStringLiteral("TfrmGetResponse"), answerPhrase(QStringLiteral("I do mean")));
    answers->ExpectBox(QStringLiteral("All locks have been cleared."), IDOK);
    f.mnuClearAllLocksClick();
    EXPECT_EQ(multiRows(), 0);
    EXPECT_FALSE(QFile::exists(dm->TopicLockFile));
    EXPECT_FALSE(QFile::exists(dm->PopupLockFile));
    // The default of "?" tells a blanked entry from a missing one: the entry stays in the
    // settings, with an empty value.
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Multi-Users"), QStringLiteral("User03"), QStringLiteral("?")), QString());
}

// Each row sets the six properties, loads the rules and converts one title. With 176 set to No,
// 177 puts dashes and 178 underscores between the words. With 179 on, 180 decides between small
// and capital letters. A prefix in 181 that the title already has is not added twice.
TEST_F(ProjectCommandsTest, ContextStringRulesComeFromTheProjectProperties)
{
    struct Case {
        const char *p176, *p177, *p178, *p179, *p180, *p181;
        const char *title, *expected;
    };
    const Case cases[] = {
        {"", "", "", "", "", "", "My page title", "MyPageTitle"},
        {"No", "Yes", "", "", "", "", "My page title", "My-Page-Title"},
        {"No", "", "Yes", "", "", "", "My page title", "My_Page_Title"},
        {"No", "", "", "", "", "", "My page title", "MyPageTitle"},
        {"", "", "", "Yes", "Yes", "", "My Page", "mypage"},
        {"", "", "", "Yes", "", "", "My Page", "MYPAGE"},
        {"", "", "", "", "", "HT_", "HT_Intro", "HT_Intro"},
    };
    CountingMain &f = Shown();
    for (const Case &c : cases) {
        f.SetProjectProperty(176, QLatin1String(c.p176));
        f.SetProjectProperty(177, QLatin1String(c.p177));
        f.SetProjectProperty(178, QLatin1String(c.p178));
        f.SetProjectProperty(179, QLatin1String(c.p179));
        f.SetProjectProperty(180, QLatin1String(c.p180));
        f.SetProjectProperty(181, QLatin1String(c.p181));
        // ParseContextString() takes only the title and works from rules loaded earlier, so
        // changed properties have no effect until this call.
        f.LoadCSRules();
        EXPECT_EQ(ParseContextString(QLatin1String(c.title)), QLatin1String(c.expected)) << c.title;
    }
    for (int n : {176, 177, 178, 179, 180, 181})
        f.SetProjectProperty(n, QString());
    // The loaded rules are used by a free function, outside this window, so they are reloaded from
    // the emptied properties to keep the last row from affecting later work.
    f.LoadCSRules();
}

// Uses one list above the limit and one exactly at it. With 40 items both an original and a new
// dump appear and the stored list is cut; with 33 items nothing changes, so only the original is
// written.
TEST_F(ProjectCommandsTest, DumpPropertiesCutsLongListsTo33Items)
{
    CountingMain &f = Shown();
    auto blob = [](int items) {
        QStringList list;
        for (int i = 0; i < items; ++i)
            list << QStringLiteral("v%1").arg(i);
        // Builds the stored form by hand: the byte order mark FF FE, then the items in UTF-16
        // joined by CR LF. The length is doubled because each UTF-16 unit takes two bytes.
        return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(list.join(QStringLiteral("\r\n")).utf16()),
                                                   list.join(QStringLiteral("\r\n")).size() * 2);
    };
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, Properties) VALUES (501, 'long', :B)"), {{QStringLiteral("B"), blob(40)}});
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, Properties) VALUES (502, 'short', :B)"), {{QStringLiteral("B"), blob(33)}});
    // The rows were inserted directly on the connection, so the open dataset has to read them
    // before the command goes through it.
    dm->dsT.Requery();
    f.mnuDumpPropertiesFieldsClick();
    const QString folder = f.Settings.CurrentProjectDataPath + QStringLiteral("Dump of Property Fields/");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("501 original.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("501 new.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("502 original.txt")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("502 new.txt")));
    ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 501));
    TPropertyStore store;
    store.LoadFromUtf16(dm->dsT.FieldByName(u"Properties").AsBytes());
    EXPECT_EQ(store.Count(), 33);
    // Positions count from zero, so 32 is the last of the 33 items kept. It shows that the cut
    // takes items off the end, not the start.
    EXPECT_EQ(store.Get(32), QStringLiteral("v32"));
}

// ---- tasks ----

TEST_F(ProjectCommandsTest, TasksAreAddedDoneReopenedAndPrioritised)
{
    CountingMain &f = Shown();
    DataSet &t = dm->dsTasks;
    ASSERT_TRUE(t.Active());
    ASSERT_TRUE(t.IsEmpty());
    f.pcMain->setCurrentWidget(f.tsTasks);
    AnswererScope answers;

    // Nothing to prioritise, and nothing while a page is being saved.
    f.btnTaskPri1Click(f.Control(QStringLiteral("btnTaskPri3")));
    f.BO_SAVING = true;
    f.btnAddTaskClick();
    f.BO_SAVING = false;
    EXPECT_TRUE(t.IsEmpty());
    // The grid cannot append rows: the dataset refuses inserts that the Add button did not start.
    EXPECT_ANY_THROW({
        t.Append();
        t.Post();
    });
    // A refused insert can leave the dataset in its editing state, which has to be cancelled
    // before the requery and the commands below.
    if (t.State() != DataSetState::Browse)
        t.Cancel();
    t.Requery();
    EXPECT_TRUE(t.IsEmpty());

    f.btnAddTaskClick();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(f.gridTasks->rowCount(), 1);
    EXPECT_EQ(t.FieldByName(u"Priority").AsInteger(), 2);
    EXPECT_EQ(t.FieldByName(u"Done").AsInteger(), 0);
    EXPECT_EQ(t.FieldByName(u"DateAdded").AsDateTime().date(), QDate::currentDate());

    // Done toggles when the current cell moves into column 1, so the test first stands in another
    // column to make the next call a real move.
    f.gridTasks->setCurrentCell(0, 2);
    f.gridTasks->setCurrentCell(0, 1); // entering Done
    // The grid moves on to column 2 by itself, so entering column 1 again counts as a new move and
    // can toggle the task back.
    EXPECT_EQ(f.gridTasks->currentColumn(), 2);
    EXPECT_EQ(t.FieldByName(u"Done").AsInteger(), 1);
    EXPECT_EQ(t.FieldByName(u"DateCompleted").AsDateTime().date(), QDate::currentDate());
    f.gridTasks->setCurrentCell(0, 1);
    EXPECT_EQ(t.FieldByName(u"Done").AsInteger(), 0);
    // Reopening a task clears its completion date as well; a leftover date would contradict Done
    // being 0.
    EXPECT_TRUE(t.FieldByName(u"DateCompleted").IsNull());

    f.btnTaskPri1Click(f.Control(QStringLiteral("btnTaskPri1")));
    EXPECT_EQ(t.FieldByName(u"Priority").AsInteger(), 1);
    EXPECT_EQ(f.gridTasks->item(0, 0)->text(), QStringLiteral("1"));

    // The date picker writes into the selected date column.
    f.gridTasks->setCurrentCell(0, 3);
    f.rxCalendarClick(QDate(2027, 1, 15));
    EXPECT_EQ(t.FieldByName(u"DateDue").AsDateTime().date(), QDate(2027, 1, 15));
    EXPECT_EQ(f.gridTasks->item(0, 3)->text(), QStringLiteral("2027-01-15"));

    // The dialog is matched by its full class name, including the namespace. Pressing OK confirms
    // the deletion.
    answers->ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
    f.btnDeleteTaskClick();
    // Reads the table again, so the check sees what is stored and not only what the dataset still
    // holds in memory.
    t.Requery();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(f.gridTasks->rowCount(), 0);
}

// ---- imports and referenced pages ----

TEST_F(ProjectCommandsTest, ImportedFilesGetUniqueContextStringsAndFollowTheLastEntry)
{
    CountingMain &f = Shown();
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    // This popup takes the name My_Page1 in advance, to show that context strings must be unique
    // across topics and popups together.
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (Title, ContextString) VALUES ('p', 'My_Page1')"));
    dm->dsT.Requery();
    dm->dsP.Requery();
    f.LoadVContentsTree();
    ASSERT_EQ(f.vtC->RootNodeCount(), 0);

    f.ImportHtmlFile(true, QStringLiteral("/in/My Page.htm"), QStringLiteral("First"));
    f.ImportHtmlFile(true, QStringLiteral("/in/My Page.htm"), QStringLiteral("Second"));
    f.ImportHtmlFile(true, QStringLiteral("/in/readme"), QStringLiteral("Third"));
    // The first file becomes My_Page. For the second, My_Page is taken by the first and My_Page1
    // by the popup, so it gets My_Page2. A name without an extension is used as it is.
    EXPECT_EQ(f.ImportList2, (QStringList{QStringLiteral("My Page.htm=My_Page"), QStringLiteral("My Page.htm=My_Page2"),
                                          QStringLiteral("readme=readme")}));
    DataSet rows(&dm->db);
    rows.SetCommandText(QStringLiteral("select * from Topics order by ID"));
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 3);
    // Imported pages are appended at the top level, so in order of ID their sequence must run 1,
    // 2, 3 under parent 0.
    int sequence = 1;
    for (rows.First(); !rows.Eof(); rows.Next(), ++sequence) {
        EXPECT_EQ(rows.FieldByName(u"Sequence").AsInteger(), sequence);
        EXPECT_EQ(rows.FieldByName(u"ParentID").AsInteger(), 0);
        EXPECT_EQ(rows.FieldByName(u"ImageIndex").AsInteger(), 9);
        EXPECT_EQ(rows.FieldByName(u"PageType").AsString(), QStringLiteral("T"));
        EXPECT_EQ(rows.FieldByName(u"BrowseID").AsInt64(), rows.FieldByName(u"HelpID").AsInt64());
    }
    ASSERT_EQ(f.vtC->RootNodeCount(), 3);
    auto *last = f.vtC->GetNodeData<TPageNodeData>(f.vtC->GetLastChild(nullptr));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ContextString, QStringLiteral("readme"));
    EXPECT_EQ(last->PageKind, 1);
    // Each import moves the focus to its new entry, so the next one is placed after it.
    EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetLastChild(nullptr));
    EXPECT_EQ(f.GetProjectProperty(23), QStringLiteral("Yes"));
}

// One page refers to a topic that exists in the source project and the other to ID 9999, which
// this test never adds there. The first takes over the source's title; the second keeps its own
// text and gets a different image.
TEST_F(ProjectCommandsTest, ReferencedPagesAreRefreshedAndOrphansKeepTheirText)
{
    const QString source = MakeProject(QStringLiteral("source"));
    {
        // The connection lives only in this block, so the source project is closed again before
        // the window opens it as a referenced project.
        Connection c;
        c.Open(source);
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, PageType) VALUES (7001, 'Fresh title', 'T')"));
    }
    CountingMain &f = Shown();
    // The register keeps folder and file name in separate columns, and the folder is stored with
    // its trailing slash.
    dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (3, :F, 'source.mdb')"),
                   {{QStringLiteral("F"), QFileInfo(source).absolutePath() + QLatin1Char('/')}});
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, ReferencedProject, ReferencedID) VALUES (8001, 'Old', 3, 7001)"));
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, ReferencedProject, ReferencedID) VALUES (8002, 'Keep me', 3, 9999)"));
    dm->dsRegister.Requery();
    // Switched off, the registered projects are opened but no page changes.
    SetIni("Preferences", "RefreshReferencedPagesWhenProjectOpens", QStringLiteral("0"));
    // Title 8001 must still be Old after this call; otherwise the later check could not show that
    // the second call did the refresh.
    f.InitialiseReferencedProjects();
    {
        DataSet old(&dm->db);
        old.SetCommandText(QStringLiteral("select * from Topics where ID = 8001"));
        old.Open();
        EXPECT_EQ(old.FieldByName(u"Title").AsString(), QStringLiteral("Old"));
    }
    SetIni("Preferences", "RefreshReferencedPagesWhenProjectOpens", QStringLiteral("1"));
    f.InitialiseReferencedProjects();
    DataSet rows(&dm->db);
    rows.SetCommandText(QStringLiteral("select * from Topics where ID >= 8001 order by ID"));
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), 2);
    EXPECT_EQ(rows.FieldByName(u"Title").AsString(), QStringLiteral("Fresh title"));
    EXPECT_EQ(rows.FieldByName(u"ImageIndex").AsInteger(), 55);
    rows.Next();
    EXPECT_EQ(rows.FieldByName(u"Title").AsString(), QStringLiteral("Keep me"));
    EXPECT_EQ(rows.FieldByName(u"ImageIndex").AsInteger(), 58);
    DataSet reg(&dm->db);
    reg.SetCommandText(QStringLiteral("select * from ProjectRegister where ID = 3"));
    reg.Open();
    // The page whose source is missing is counted too, so both references add up to 2.
    EXPECT_EQ(reg.FieldByName(u"UsedTopics").AsInteger(), 2);
    EXPECT_EQ(reg.FieldByName(u"UsedPopups").AsInteger(), 0);
}

// ---- horizontal line ----

TEST_F(ProjectCommandsTest, TheHorizontalLineListDrawsSixWidthsInTheChosenColour)
{
    TfrmHorizontalLine dlg;
    ASSERT_EQ(dlg.fldWidth->count(), 6);
    // A width outside the list clears the selection, and the width then reads 0. Width 4 selects
    // index 3, since the entries start at width 1.
    dlg.SetLineWidth(7);
    EXPECT_EQ(dlg.fldWidth->currentIndex(), -1);
    EXPECT_EQ(dlg.LineWidth(), 0);
    dlg.SetLineWidth(4);
    EXPECT_EQ(dlg.fldWidth->currentIndex(), 3);
    // Paints one entry into a small image and measures it along the column at x = 30. Pixels that
    // differ from the palette's base colour count as line, so the entry has to paint its own
    // background in that colour. Also returns the pixel at height 9, near the middle, where the
    // line runs.
    auto draw = [&](int index) {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        dlg.fldWidthDrawItem(p, index, false, QRect(0, 0, 60, 20));
        // Painting has to be finished before the pixels are read back.
        p.end();
        int thickness = 0;
        for (int y = 0; y < 20; ++y)
            thickness += image.pixelColor(30, y) != dlg.palette().color(QPalette::Base) ? 1 : 0;
        return std::make_pair(thickness, image.pixelColor(30, 9));
    };
    dlg.SetSelectedColor(0x0000FF); // red
    EXPECT_EQ(draw(0).first, 1);
    EXPECT_EQ(draw(5).first, 6);
    EXPECT_EQ(draw(2).second, QColor(Qt::red));
    dlg.SetSelectedColor(0x123456);
    EXPECT_EQ(dlg.SelectedColor(), 0x123456u);
    // The number holds blue, green and red from high to low, so 0x123456 gives red 0x56, green
    // 0x34 and blue 0x12.
    EXPECT_EQ(draw(2).second, QColor(0x56, 0x34, 0x12));
}

// ---- the windows themselves ----

// Shows each window for real and takes its picture; with QV_LOOK_DIR set the pictures are
// kept there (run under Xvfb to look at them).
TEST_F(ProjectCommandsTest, TheWindowsShowForReal)
{
    // Empty when the variable is not set; the windows are then still shown and checked, but no
    // picture is written.
    const QString keep = qEnvironmentVariable("QV_LOOK_DIR");
    auto shoot = [&](QWidget &w, const char *name) {
        w.show();
        // Handling one batch of events can queue more, such as layout and then painting, so
        // several rounds run before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QPixmap shot = w.grab();
        EXPECT_FALSE(shot.isNull()) << name;
        EXPECT_GT(shot.width(), 50) << name;
        if (!keep.isEmpty())
            shot.save(keep + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    CountingMain &f = Shown();
    f.resize(1200, 800);
    AnswererScope answers;

    // The task grid with its date picker open under a due date.
    f.pcMain->setCurrentWidget(f.tsTasks);
    f.btnAddTaskClick();
    f.btnAddTaskClick();
    f.btnTaskPri1Click(f.Control(QStringLiteral("btnTaskPri1")));
    f.gridTasks->item(0, 2)->setText(QStringLiteral("Write the installation chapter"));
    f.gridTasks->setCurrentCell(0, 3);
    // The signal is sent by hand in place of a mouse press. The cell is made current first because
    // the picker writes to the current column.
    emit f.gridTasks->cellPressed(0, 3);
    EXPECT_TRUE(f.pnlDatePicker->isVisible());
    shoot(f, "tasks-date-picker");
    f.btnCalOkClick();
    EXPECT_FALSE(f.pnlDatePicker->isVisible());
    // Closing the picker with OK stores a due date, although no day was picked here.
    EXPECT_FALSE(dm->dsTasks.FieldByName(u"DateDue").IsNull());

    // The print preview of the current page.
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    RVDocument page;
    page.AddNL(QStringLiteral("Printing a page"), 0, 0);
    page.AddNL(QStringLiteral("The scrolling region follows the heading."), 0, 0);
    // The page is put into the editor before the preview command, so the preview has text to show.
    f.rvScroll->LoadDocument(page);
    // The command waits inside this dialog, so the picture has to be taken in the handler while
    // the dialog is still open.
    answers->ExpectDialog(QStringLiteral("QPrintPreviewDialog"), [&](QDialog &d) {
        d.resize(900, 700);
        shoot(d, "print-preview");
        return int(mrCancel);
    });
    f.mnuFilePrintPagePreviewClick();

    TfrmSendLog send(f);
    shoot(send, "send-log");
    send.close();

    TfrmHorizontalLine line;
    line.SetSelectedColor(0x0000C0);
    line.SetLineWidth(3);
    shoot(line, "horizontal-line");
    line.fldWidth->showPopup();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The open list is a top-level window of its own and would not appear in a picture of the
    // dialog, so it is grabbed separately.
    if (QWidget *popup = line.fldWidth->view()->window()) {
        const QPixmap list = popup->grab();
        if (!keep.isEmpty())
            list.save(keep + QStringLiteral("/horizontal-line-list.png"));
    }
    line.fldWidth->hidePopup();
}

} // namespace
} // namespace qv::test
