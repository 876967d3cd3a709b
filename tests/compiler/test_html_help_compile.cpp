// The HTML page compiler's driver on a small project: the project file it writes (against
// a golden file), its state and switches, its clean-up on every way out and its failures.
// The page loop, the popups and the contents/index/compile stage are seams filled with
// fixed lines here.
#include "CompileFixture.h"

#include "ScriptedAnswerer.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_generic.h"
#include "compiler/qv_HtmlHelpCompile.h"

#include <QLabel>
#include <QLocale>
#include <QWidget>

using namespace qv;
using namespace qv::test;

namespace {

// The tiny project: heading "Getting started" with "Installing" and "First steps", one
// popup, window Main with the navigation pane and the buttons Back, Print and Home.
const char *kTinyProject = R"(
    INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) VALUES
        (1, 0, 1, 'Getting started', 'Getting_started', 5, 'H', 0),
        (2, 1, 1, 'Installing', 'Installing', 10, 'T', 0),
        (3, 1, 2, 'First steps', 'First_steps', 20, 'T', 0);
    INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (1, 'A note', 'A_note', 1000);
    INSERT INTO Windows (Name, Title, Left, Top, Width, Height, HContentsWidth, HDefaultTab,
                         HShowButtonBarAndContents, HBBack, HBPrint, HBHome)
        VALUES ('Main', 'My Help', 10, 20, 600, 400, 200, 0, 1, 1, 1, 1);
)";

// Each test runs the real driver on the tiny project with its longer stages replaced by short
// lambdas. SetUp installs a full set of seams; a test that needs other behaviour overwrites single
// members through HtmlCompileSeams() before it calls Run(). The members at the end record what the
// default seams saw, and gtest builds a new object for each test, so they start fresh.
class DriverTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        // Default-constructed QLocale objects follow this setting, so text formatted through them
        // does not vary with the machine's regional settings. TearDown puts the system locale
        // back.
        QLocale::setDefault(QLocale::c());
        OpenProject(QString::fromUtf8(kTinyProject), "MyHelp");
        const QString folder = Dir() + "/compiler";
        QDir().mkpath(folder);
        // A shell script that only exits with 0 takes the place of the compiler. It must be
        // executable and lie in the folder stored in property 32; the test of failing checks
        // empties that property to make the run stop early.
        QFile f(folder + "/chmcmd");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        host.SetProjectProperty(32, folder);
        host.SetProjectProperty(7, "MyHelp");
        host.SetProjectProperty(8, "My Help");
        host.SetProjectProperty(53, "Html");
        host.SetProjectProperty(65, "English (United States)");
        host.fldProject = host.fldFilename = "MyHelp";
        host.fldHelpTitle = "My Help";
        host.ini.DirTemplates = ProgramFolder() + "/Templates";
        host.ini.IniFile = PathOf("HelpSettings.ini");
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("MyHelp.chm");
        dialog->xbxAddBrowseButtons->setChecked(true);
        dialog->xbxIncludeNonscroll->setChecked(true);
        dialog->xbxCompileTr->setChecked(false);

        THtmlCompileSeams seams;
        // A fixed clock keeps any date the driver takes from it the same on each run, which a
        // byte-for-byte golden comparison needs.
        seams.Now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); };
        // Pauses are added up instead of slept, so tests stay quick and can check the total in
        // milliseconds.
        seams.Wait = [this](int ms) { waited += ms; };
        // Does what later steps rely on from a page loop: it names an image and adds the list
        // lines of two pages. It also reads property 53 at this moment, which shows what the
        // driver had stored before the loop began.
        seams.PageLoop = [this](THtmlHelpRun &run) {
            loopRan = true;
            popupKindDuringLoop = host.GetProjectProperty(53);
            run.ImageReferences << "Images/Screen.png";
            // The name and number end up in the project file as a page, Installing.htm, and as a
            // map line of the form "#define Installing 10".
            run.AddPageListLines("Installing", 10);
            run.AddPageListLines("First_steps", 20);
            return loopResult;
        };
        seams.PopupPhases = [](THtmlHelpRun &run) {
            run.PopupFiles << "A_note.htm";
            run.HasPopups = true;
            return THtmlPhaseResult::Ok;
        };
        // Writes no contents or index; it only notes that the run got this far and whether the run
        // counted as merged. Tests use stageRan to prove that a failure stopped the run earlier.
        seams.ContentsAndIndex = [this](THtmlHelpRun &run) {
            stageRan = true;
            merged = run.Merged;
            return THtmlPhaseResult::Ok;
        };
        // The compiler run is tested with chmcmd itself (test_html_help_chm.cpp).
        seams.CompileAndShow = [](THtmlHelpRun &) { return THtmlPhaseResult::Ok; };
        SetHtmlCompileSeams(seams);
    }
    void TearDown() override
    {
        // The installed lambdas hold this fixture and, in some tests, references to local
        // variables that are already gone here. Clearing them keeps a later run from calling into
        // dead objects.
        SetHtmlCompileSeams({});
        QLocale::setDefault(QLocale::system());
        CompileTest::TearDown();
    }
    QString Out(const QString &name) const { return host.ini.DirHtmlHelp + "/" + name; }
    // A file that cannot be opened gives an empty array, just like an empty file, so a caller that
    // compares two files must first check that one of them has content.
    QByteArray Read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Splits at CRLF only, so a file with bare line feeds would come back as one long line. A
    // missing file gives a list with one empty string, which satisfies any "does not contain"
    // check; tests therefore assert that Run() succeeded first.
    QStringList HhpLines() const { return QString::fromLatin1(Read(Out("MyHelp.hhp"))).split("\r\n"); }
    // With web left at 0 the dialog's current page decides between HTML Help and wxWidgets; 1
    // updates the web folder instead and writes no project file.
    bool Run(int web = 0) { return CompileHtmlHelpDriver(*dialog, web); }

    int waited = 0;
    bool loopRan = false, stageRan = false, merged = false;
    QString popupKindDuringLoop;
    THtmlPhaseResult loopResult = THtmlPhaseResult::Ok;
};

} // namespace

TEST_F(DriverTest, TinyProjectGivesTheGoldenProjectFile)
{
    ASSERT_TRUE(Run());
    EXPECT_TRUE(loopRan && stageRan);
    const QByteArray golden = Read(qEnvironmentVariable("QV_SOURCE_DIR") + "/tests/compiler/MyHelp.hhp");
    // Without this check an unset QV_SOURCE_DIR or a missing golden file would show up only as a
    // confusing difference against empty text.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(Read(Out("MyHelp.hhp")).toStdString(), golden.toStdString());
    // The support files beside it and the browse images in the shared images.
    for (const char *name : {"QVUtilities.js", "QVNonscroll.js", "QVHtmlPopups.js"})
        EXPECT_TRUE(QFileInfo::exists(Out(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirSharedImages + "/BrowseBlueLeft.png"));
    EXPECT_TRUE(QFileInfo::exists(Out("Images/BrowseBlueRight.png")));
    EXPECT_TRUE(QFileInfo::exists(host.ini.CurrentProjectDataPath + "Reports/AutoLinkLog.txt"));
}

TEST_F(DriverTest, MergedProjectAndAuthorsBlobs)
{
    // This property makes the run a merged one, which shows in the "$global_" prefix on the window
    // name, both where it is defined and where it is the default.
    host.SetProjectProperty(4, "Y");
    dmod->db.Execute("UPDATE Project SET HhpFiles = :F, HhpMap = :M", {{"F", QByteArray("?")}, {"M", QByteArray("#define Extra 99\r\n")}});
    // The update went straight to the database, so the open dataset has to be read again before
    // the driver can see the new values.
    dmod->ds.Requery();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(merged);
    const QStringList l = HhpLines();
    EXPECT_TRUE(l.contains("Default Window=$global_Main"));
    EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const QString &s) { return s.startsWith("$global_Main=\"My Help\""); }));
    // The question mark stored in HhpFiles must not appear as the first entry. If the heading were
    // missing, indexOf would give -1 and the comparison would fall on the file's first line and
    // fail.
    EXPECT_EQ(l.at(l.indexOf("[FILES]") + 1), "QVUtilities.js");
    // The author's own map lines follow directly after the last page's line.
    EXPECT_EQ(l.at(l.indexOf("#define First_steps 20") + 1), "#define Extra 99");
}

TEST_F(DriverTest, IndexTabOffAndEveryTopicExcluded)
{
    WriteProjectSettingString("HtmlHelp", "IncludeIndexTab", "False");
    // Only the heading is left, and a heading has no page of its own, so there is nothing a
    // "Default topic" line could name.
    Exec("UPDATE Topics SET ExcludeHtmlHelp = 1 WHERE PageType = 'T';");
    ASSERT_TRUE(Run());
    const QStringList l = HhpLines();
    for (const QString &line : l) {
        EXPECT_FALSE(line.startsWith("Index file=")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("Default topic=")) << line.toStdString();
    }
    // The rectangle holds edges, not sizes: left 10 plus width 600 gives 610, and top 20 plus
    // height 400 gives 420. The 200 is the contents width. The button value is the sum of HTML
    // Help's flags for Back (0x4), Home (0x40) and Print (0x2000), giving 0x2044. The field after
    // MyHelp.hhc is the index file, empty because the tab is off.
    EXPECT_TRUE(l.contains(R"(Main="My Help","MyHelp.hhc","","","","","","","",0x20,200,0x2044,[10,20,610,420],0x0,0x0,,,0,,0)"));
}

TEST_F(DriverTest, EmptyPopupKindIsStoredAsHtmlBeforeTheProjectFile)
{
    host.SetProjectProperty(53, "");
    ASSERT_TRUE(Run());
    // The value seen inside the loop proves that the default is stored before the pages are made,
    // not just at the end of the run.
    EXPECT_EQ(popupKindDuringLoop, "Html");
    EXPECT_EQ(host.GetProjectProperty(53), "Html");
    EXPECT_TRUE(HhpLines().contains("QVHtmlPopups.js"));
}

TEST_F(DriverTest, NetworkPauseCount)
{
    struct Case {
        const char *name;
        int count;
    } const cases[] = {{"none", 0}, {"three seconds", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteIniInteger(host.ini.IniFile, "UserSettings", "WaitForDelayedWriteOnNetwork", c.count);
        // The fixture lives through both cases, so the sum must start again at zero for each.
        waited = 0;
        // The setting counts seconds and each run pauses twice, so 3 gives 3 * 1000 * 2 = 6000 ms
        // and 0 gives no wait at all.
        ASSERT_TRUE(Run());
        // The project file's pause and the AutoLink log's pause.
        EXPECT_EQ(waited, c.count * 1000 * 2);
    }
}

TEST_F(DriverTest, BrowseHintsFallBackToTheUiTexts)
{
    // Only the hint for the next topic is defined as a variable; the previous one is left out so
    // that it has to come from the built-in text.
    AddVariable("[$NEXT_TOPIC_HINT]", {"Weiter"}, true);
    QString next, previous;
    // Replaces the page loop alone and copies the hints from the run, so they must be filled in
    // before the loop starts.
    HtmlCompileSeams().PageLoop = [&](THtmlHelpRun &run) {
        next = run.NextHint;
        previous = run.PreviousHint;
        return THtmlPhaseResult::Ok;
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(next, "Weiter");
    EXPECT_EQ(previous, "Previous Topic");
}

TEST_F(DriverTest, DefaultPageLoopAddsEachCompiledPagesListLines)
{
    // An empty seam makes the driver use its own page loop, so the list lines now come from the
    // topics table and not from the fixture.
    HtmlCompileSeams().PageLoop = nullptr;
    // With this property set the run also writes the header MyHelp.hh.
    host.SetProjectProperty(76, "Y");
    Exec("UPDATE Topics SET ExcludeHtmlHelp = 1 WHERE ID = 3;");
    ASSERT_TRUE(Run());
    const QStringList l = HhpLines();
    EXPECT_TRUE(l.contains("Installing.htm"));
    EXPECT_FALSE(l.contains("First_steps.htm"));
    // Getting_started is a heading (PageType H), so it gets no list line although it is not
    // excluded.
    EXPECT_FALSE(l.contains("Getting_started.htm"));
    const QStringList hh = QString::fromLatin1(Read(Out("MyHelp.hh"))).split("\r\n");
    // Has to be an ASSERT, because reading hh[4] from a shorter list would be out of range.
    ASSERT_GE(hh.size(), 5);
    EXPECT_EQ(hh[4], "#define Installing 10");
}

TEST_F(DriverTest, UnattendedWxCompileExcludesForWxWidgets)
{
    const QString ini = PathOf("compile.ini");
    // Topics are named by their context string, so First_steps stands for the topic with ID 3.
    WriteFile("compile.ini", "[ExcludeTopics]\r\nFirst_steps=Y\r\n[wxWidgets Options]\r\nAddBrowseButtons=N\r\n");
    dialog->CommandLineIniFile = ini;
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    // Starts out checked so that the unchecked box at the end can only come from the N in the ini
    // file.
    dialog->xbxWxAddBrowseButtons->setChecked(true);
    dialog->CommandLineTarget = QStringLiteral("wxwidgets");
    AnswererScope answers; // no book viewer configured: an unattended run says nothing of it
    Run();
    // A new dataset reads the flags from the database itself. Only the wxWidgets flag may be set,
    // since the command line asked for that target; the HTML Help flag must stay as it was.
    DataSet d(&dmod->db);
    d.SetCommandText("select ExcludeWxWidgets, ExcludeHtmlHelp from Topics where ID = 3");
    d.Open();
    EXPECT_TRUE(d.Fields(0).AsBoolean());
    EXPECT_FALSE(d.Fields(1).AsBoolean());
    EXPECT_FALSE(dialog->xbxWxAddBrowseButtons->isChecked());
}

TEST_F(DriverTest, TranslationFiltersAreResetAndRestoredAfterSuccess)
{
    dialog->xbxCompileTr->setChecked(true);
    dialog->labLanguage->setText("German");
    host.ini.DirTrHtmlHelp = Dir() + "/tr/HTMLHelp";
    host.ini.DirTrSharedImages = Dir() + "/tr/Images";
    QDir().mkpath(host.ini.DirTrHtmlHelp);
    QDir().mkpath(host.ini.DirTrSharedImages);
    // The second value is the Status, here 2. The two seams below act as a small store: what the
    // driver sets is what it reads back next time.
    TTrFilters filters{0, 2};
    QList<TTrFilters> sets;
    HtmlCompileSeams().GetTrFilters = [&] { return filters; };
    HtmlCompileSeams().SetTrFilters = [&](const TTrFilters &f) {
        sets << f;
        filters = f;
    };
    TTrFilters duringLoop;
    HtmlCompileSeams().PageLoop = [&](THtmlHelpRun &) {
        duringLoop = filters;
        return THtmlPhaseResult::Ok;
    };
    ASSERT_TRUE(Run());
    EXPECT_EQ(duringLoop.Status, 0);
    // One call resets the filters before the loop and one restores them after success.
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(filters.Status, 2);
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirTrHtmlHelp + "/MyHelp.hhp"));

    // After a failure the filters stay reset.
    sets.clear();
    HtmlCompileSeams().ContentsAndIndex = [](THtmlHelpRun &) { return THtmlPhaseResult::Failed; };
    EXPECT_FALSE(Run());
    // The first run left Status at 2 again, so this single call is the reset, and no restoring
    // call follows it.
    EXPECT_EQ(sets.size(), 1);
    EXPECT_EQ(filters.Status, 0);
}

TEST_F(DriverTest, FailingChecksLeaveTheContentsWhereTheyWereAndWriteNothing)
{
    dmod->dsT.Requery();
    dmod->dsT.Locate("ID", 3);
    // With no compiler folder set and a PATH that leads nowhere, the driver cannot find a compiler
    // and must give up before the page loop.
    host.SetProjectProperty(32, "");
    host.SetProjectProperty(53, "Html");
    qputenv("PATH", "/nonexistent");
    AnswererScope answers;
    answers->ExpectBox("", IDOK);
    EXPECT_FALSE(Run());
    // The environment belongs to the whole test process, so a usable PATH is put back at once,
    // before the checks, for the tests that follow.
    qputenv("PATH", "/usr/local/bin:/usr/bin:/bin");
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(dmod->dsT.FieldByName(u"ID").AsInteger(), 3);
    // Controls left disabled would keep the contents view from following the dataset, so a failed
    // run has to enable them again.
    EXPECT_FALSE(dmod->dsT.ControlsDisabled());
    EXPECT_FALSE(QFileInfo::exists(Out("MyHelp.hhp")));
    EXPECT_FALSE(dialog->pnlProgress->isVisible());
}

TEST_F(DriverTest, EveryWayOutReturnsTheContentsToTheirRow)
{
    struct Case {
        const char *name;
        std::function<THtmlPhaseResult(THtmlHelpRun &)> loop;
        const char *box; // expected message, empty for none
    };
    const Case cases[] = {
        // The failure box carries the error and the support address, no placeholder.
        {"exception", [](THtmlHelpRun &) -> THtmlPhaseResult { throw std::runtime_error("disk on fire"); },
         "The error was: disk on fire. Please send this error to support@quorvane.com so that"},
        {"cancel", [](THtmlHelpRun &run) {
             // The loop itself reports Ok; the flag alone must make the driver return false, and
             // without showing a message.
             run.Dialog.CancelRequested = true;
             return THtmlPhaseResult::Ok;
         }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dmod->dsT.Requery();
        dmod->dsT.Locate("ID", 2);
        host.CurrentTopicID = -1;
        HtmlCompileSeams().PageLoop = [&](THtmlHelpRun &run) {
            // Moves the dataset from row 2 to row 3, so that finding it on row 2 afterwards proves
            // the driver put it back.
            dmod->dsT.Locate("ID", 3); // the loop walks the pages
            return c.loop(run);
        };
        // Disabled beforehand so that an enabled button after a cancel is the driver's doing.
        dialog->btnOK->setEnabled(false);
        AnswererScope answers;
        if (*c.box)
            answers->ExpectBox(c.box, IDOK);
        EXPECT_FALSE(Run());
        EXPECT_EQ(dmod->dsT.FieldByName(u"ID").AsInteger(), 2);
        EXPECT_FALSE(dmod->dsT.ControlsDisabled());
        EXPECT_FALSE(dialog->pnlProgress->isVisible());
        if (!*c.box) {
            EXPECT_TRUE(dialog->btnOK->isEnabled());
        }
    }
}

TEST_F(DriverTest, ProjectFileFailures)
{
    // A compiled-file name the code page cannot hold.
    {
        // U+4E2D is a Chinese character, which the code page for the project's English language
        // cannot hold.
        host.SetProjectProperty(7, QString::fromUtf8("Hilfe\u4E2D"));
        AnswererScope answers;
        // The box names the character and what decides the code page, not another system's settings.
        answers->ExpectBox(QString::fromUtf8("cannot hold these characters: \u4E2D. The project's character set "
                                             "(Project > Compiler Options) decides the code page"),
                           IDOK);
        EXPECT_FALSE(Run());
        EXPECT_FALSE(answers->Seen().back().text.contains(QStringLiteral("Control Panel")));
        EXPECT_FALSE(stageRan);
        EXPECT_FALSE(dmod->dsT.ControlsDisabled());
    }
    // A project file that cannot be written stops the run instead of compiling an old one.
    {
        host.SetProjectProperty(7, "MyHelp");
        // A folder with the project file's name makes opening that file for writing fail, whatever
        // rights the test runs with.
        QDir().mkpath(Out("MyHelp.hhp"));
        AnswererScope answers;
        answers->ExpectBox(Out("MyHelp.hhp"), IDOK);
        EXPECT_FALSE(Run());
        EXPECT_FALSE(stageRan);
    }
}

TEST_F(DriverTest, HeaderFileThatCannotBeSavedStopsTheRun)
{
    host.SetProjectProperty(76, "Y");
    // The same trick as for the project file: a folder blocks the header's name. That MyHelp.hhp
    // does not exist afterwards shows that the header is saved before the project file.
    QDir().mkpath(Out("MyHelp.hh"));
    AnswererScope answers;
    answers->ExpectBox("could not be saved. Please ensure", IDOK);
    EXPECT_FALSE(Run());
    EXPECT_FALSE(QFileInfo::exists(Out("MyHelp.hhp")));
}

TEST_F(DriverTest, WithoutASeamTheRunWritesTheContentsAndIndex)
{
    HtmlCompileSeams().ContentsAndIndex = nullptr;
    // Starts as Yes so that the No after the run shows that the driver changed it.
    host.SetProjectProperty(23, "Yes");
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Read(Out("MyHelp.hhc")).contains("<param name=\"Local\" value=\"Installing.htm\">"));
    EXPECT_TRUE(Read(Out("MyHelp.hhk")).endsWith("</UL></body></html>\r\n"));
    EXPECT_EQ(host.GetProjectProperty(23), "No");
}

TEST_F(DriverTest, WebModeUpdatesTheHomePageAndScripts)
{
    host.ini.DirWeb = Dir() + "/web";
    QDir().mkpath(host.ini.DirWeb);
    host.SetProjectProperty(49, "index.html");
    // The page carries two placeholders and a script variable. The run rewrites it in place: the
    // content page becomes Installing.htm, the first topic with a page, and the variable gets the
    // same name without its extension.
    WriteFile("web/index.html", "<frame src=\"[$CONTENT_PAGE]\"><frame src=\"[$TOC_PAGE]\"><script>var IndexPageToLoad = \"Top\";</script>");
    WriteProjectSettingString("Website", "SearchHighlightColor", "00FF00");
    dialog->xbxEnableSSL->setChecked(true);
    ASSERT_TRUE(Run(1));
    // Web mode skips the contents and index stage, and further down no project file may exist
    // either.
    EXPECT_FALSE(stageRan);
    EXPECT_EQ(Read(host.ini.DirWeb + "/index.html"),
              "<frame src=\"Installing.htm\"><frame src=\"QVBlank.html\"><script>var IndexPageToLoad = \"Installing\";</script>");
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirWeb + "/QVBlank.html"));
    EXPECT_TRUE(Read(host.ini.DirWeb + "/QVSearchHighlight2.js").contains("var HighlightColor=\"00FF00\";"));
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirWeb + "/Images/BrowseBlueLeft.png"));
    EXPECT_FALSE(QFileInfo::exists(Out("MyHelp.hhp")));
}

TEST_F(DriverTest, WxBookInUnicodeCollectsItsPagesScriptsAndPopups)
{
    const QString viewer = WriteFile("viewer", "#!/bin/sh\n");
    // Unlike the unattended test, this run has a viewer configured.
    WriteIniString(host.ini.IniFile, "IDE", "wxWidgetsHelpViewer", viewer);
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    dialog->xbxWxAddBrowseButtons->setChecked(true);
    dialog->xbxWxSaveContentsAsUnicode->setChecked(true);
    // The title holds a character beyond the code page. In the UTF-8 file it is written as a
    // numeric reference: hexadecimal 4E2D is decimal 20013, hence &#20013;.
    dmod->db.Execute("UPDATE Windows SET Title = :T", {{"T", QString::fromUtf8("Hilfe \u4E2D")}});
    dmod->dsW.Requery();
    QStringList zip;
    // Copies the list when the contents stage begins, after the pages and popups have been added.
    // The comparison below is exact, so it also fixes the order: support files, pages, popup
    // pages, then the images the pages refer to.
    HtmlCompileSeams().ContentsAndIndex = [&](THtmlHelpRun &run) {
        zip = run.ZipList;
        return THtmlPhaseResult::Ok;
    };
    ASSERT_TRUE(Run());
    const QByteArray bytes = Read(Out("MyHelp.hhp"));
    // The three bytes are the UTF-8 byte order mark, which must come before the first comment
    // line.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF;Created with"));
    EXPECT_TRUE(bytes.contains("Main=\"Hilfe &#20013;\""));
    // The scripts and the popup pages the book's pages name are packed with them.
    EXPECT_EQ(zip, QStringList({"Images\\BrowseBlueRight.png", "Images\\BrowseBlueLeft.png", "QVUtilities.js", "QVNonscroll.js",
                                "Images/BrowseBlueLeft.png", "Images/BrowseBlueRight.png", "QVHtmlPopups.js", "Installing.htm",
                                "First_steps.htm", "A_note.htm", "Images/Screen.png"}));
}

TEST_F(DriverTest, PopupKindsBringTheirSupportFiles)
{
    struct Case {
        const char *kind;
        QStringList files, absent;
        bool themed;
    };
    const Case cases[] = {
        {"Flyover", {"QVFlyoverPopups.js", "QVFlyoverPopupStyle.css"}, {"QVHtmlPopups.js"}, true},
        {"Text", {"CSMyHelp.txt", "CSMyHelp.js", "CSMyHelp.h"}, {"QVHtmlPopups.js", "QVFlyoverPopups.js"}, false},
        {"WinHelp", {}, {"QVHtmlPopups.js", "QVFlyoverPopups.js"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        host.SetProjectProperty(53, c.kind);
        // The output folder is emptied between kinds, so a script or style sheet left by the
        // previous case cannot make a check pass.
        QDir(host.ini.DirHtmlHelp).removeRecursively();
        QDir().mkpath(host.ini.DirHtmlHelp);
        QString themed;
        // Records the script handed over for theming; it stays empty when the driver does not ask
        // for a theme, as expected for Text and WinHelp.
        HtmlCompileSeams().ApplyFlyoverTheme = [&](THtmlHelpRun &, const QString &script) { themed = script; };
        ASSERT_TRUE(Run());
        const QStringList l = HhpLines();
        for (const QString &f : c.files)
            EXPECT_TRUE(l.contains(f)) << f.toStdString();
        for (const QString &f : c.absent)
            EXPECT_FALSE(l.contains(f)) << f.toStdString();
        EXPECT_EQ(!themed.isEmpty(), c.themed);
        if (c.themed) {
            EXPECT_TRUE(QFileInfo::exists(Out("QVFlyoverPopupStyle.css")));
        }
        // The marker for the popup files must be gone for each kind, even for WinHelp, which puts
        // no files in its place.
        EXPECT_FALSE(l.contains("[$POPUPS_GO_HERE]"));
    }
}

TEST_F(DriverTest, MasterProjectWritesTheRedirectPageInsideTheOutputFolder)
{
    WriteProjectSettingInteger("HtmlHelp Merge Preferences", "ThisIsTheMasterProject", 1);
    // Both settings are switched on for the redirect page, which then comes first in the file list
    // under its default name.
    WriteProjectSettingInteger("HtmlHelp Merge Preferences", "AddSupportForAccessingSlaveTopicsProgrammatically", 1);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(QFileInfo::exists(Out("DisplaySlaveTopic.xhtm")));
    EXPECT_EQ(HhpLines().at(HhpLines().indexOf("[FILES]") + 1), "DisplaySlaveTopic.xhtm");

    // Two steps up from the output folder is the project's data folder. The run still succeeds
    // with such a name, but it neither lists it nor writes a file there.
    WriteProjectSettingString("HtmlHelp Merge Preferences", "InternalFileName", "../../Outside.xhtm");
    ASSERT_TRUE(Run());
    EXPECT_FALSE(HhpLines().contains("../../Outside.xhtm"));
    EXPECT_FALSE(QFileInfo::exists(host.ini.CurrentProjectDataPath + "Outside.xhtm"));
}
