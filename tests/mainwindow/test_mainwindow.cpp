/*
 * Starts the main window on a prepared settings file, marker files and command-line arguments,
 * then checks what startup made of them: control texts, language, window placement, exit code and
 * what closing leaves behind. Settings, markers and hooks have to be in place before Create,
 * because the behaviour under test happens while the window is built. The tests share process-wide
 * state such as the text lists, dm, BO_CLOSING, the terminate flag and the replaceable hooks.
 * Tests that install a hook of their own therefore put it back, and those that end the program or
 * close the window reset BO_CLOSING.
 */
#include "MainWindowFixture.h"
#include "common/qv_UITexts.h"
#include "mainwindow/qv_Main_TextTable.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QMessageBox>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// Takes a snapshot with one "name=caption|hint" entry per row of the text table, in table order,
// so that two snapshots can be compared index by index.
QStringList AllTexts(TfrmMain &f)
{
    QStringList out;
    for (const TTextRow &r : MainTextTable()) {
        const QString n = QLatin1String(r.control);
        out << n + QLatin1Char('=') + f.ControlCaption(n) + QLatin1Char('|') + f.ControlHintText(n);
    }
    // The width goes in as the last entry, so a second pass over the texts that resizes this field
    // shows up as a difference too.
    out << QString::number(f.fldTrLanguageEdit->width());
    return out;
}

} // namespace

// Missing names are gathered as separate failures instead of stopping at the first, so one run
// lists every row of the table that has no control.
TEST_F(MainWindowTest, EveryControlOfTheTextTableExistsUnderItsName)
{
    TfrmMain &f = Create();
    int missing = 0;
    for (const TTextRow &r : MainTextTable()) {
        if (!f.Control(QLatin1String(r.control))) {
            ADD_FAILURE() << "no control " << r.control;
            ++missing;
        }
        // Two ways of existing count: a descendant of the window with that object name, or a
        // QAction that Control returns. An action passes even when findChild does not find it
        // under the window.
        EXPECT_EQ(f.findChild<QObject *>(QLatin1String(r.control)) != nullptr || qobject_cast<QAction *>(f.Control(QLatin1String(r.control))),
                  true)
            << r.control;
    }
    EXPECT_EQ(missing, 0);
    // The structure the rest of the system reaches by name.
    for (const char *name : {"pcMain", "pcLeft", "vtC", "vtP", "vtI", "vtNav", "rvScroll", "rvNonscroll", "barMain",
                             "barStatus", "labStatus", "pnlFade", "splitContents", "splitScrollNonscroll", "gridTasks",
                             "timMultiUser", "Timer1", "timerResizeFix", "pnlDatePicker", "rxCalendar"})
        EXPECT_NE(f.Control(QLatin1String(name)), nullptr) << name;
}

TEST_F(MainWindowTest, EnglishTextsCountsAndComputedHints)
{
    TfrmMain &f = Create();
    EXPECT_EQ(f.Settings.Language, QStringLiteral("English"));
    // With English as the chosen language the separate English list stays empty. The Polish test
    // below expects it filled, since there it backs up the gaps of another table.
    EXPECT_TRUE(EnglishUIStrings->isEmpty());
    EXPECT_EQ(f.ControlCaption(QStringLiteral("mnuFile")), QStringLiteral("File"));
    EXPECT_EQ(f.ControlHintText(QStringLiteral("btnTaskPri1")), QStringLiteral("Set Task to Priority 1"));
    EXPECT_EQ(f.ControlHintText(QStringLiteral("btnTaskPri2")), QStringLiteral("Set Task to Priority 2"));
    // No project: the trees are empty.
    EXPECT_EQ(f.ControlCaption(QStringLiteral("tsC")), QStringLiteral("Contents (0)"));
    EXPECT_EQ(f.ControlCaption(QStringLiteral("tsP")), QStringLiteral("Popups (0)"));
    // Keys the English table lacks show their own defaults.
    EXPECT_EQ(f.ControlCaption(QStringLiteral("mnuSetProjectTitle")), QStringLiteral("Set Project Title"));
    EXPECT_EQ(f.ControlCaption(QStringLiteral("munPopNavSaveNavigationTreeas")),
              QStringLiteral("Save Navigation Tree as a CSV file"));
    // Copied texts and suffixes.
    EXPECT_EQ(f.ControlCaption(QStringLiteral("mnuPopAddTopicHeading")), f.ControlCaption(QStringLiteral("mnuAddTopicHeading")));
    EXPECT_EQ(f.ControlHintText(QStringLiteral("popTrOrigCopyNS")), f.ControlHintText(QStringLiteral("mnuEditCopy")));
    EXPECT_TRUE(f.ControlCaption(QStringLiteral("latSP_Status")).endsWith(u':'));
    EXPECT_TRUE(f.ControlCaption(QStringLiteral("mnuImport")).endsWith(QStringLiteral("...")));
    EXPECT_TRUE(f.ControlCaption(QStringLiteral("btnMakeHeadingEditable")).startsWith(u'&'));
    // Comparing the caption with its own upper-case form checks that it is in capitals without
    // fixing the wording here.
    EXPECT_EQ(f.ControlCaption(QStringLiteral("labTrOriginal")), f.ControlCaption(QStringLiteral("labTrOriginal")).toUpper());
    EXPECT_EQ(f.ControlCaption(QStringLiteral("btnRefresh")), QStringLiteral("Refresh from Original"));
    // Applying the texts twice gives what applying them once gave.
    const QStringList once = AllTexts(f);
    // A second pass must start from the table and not from the captions on screen. Otherwise an
    // added suffix would pile up, for example a caption ending in "..." would end in "......".
    f.LoadInternationalStrings();
    const QStringList twice = AllTexts(f);
    // This has to be an ASSERT, because the loop below indexes twice with the size of once.
    ASSERT_EQ(twice.size(), once.size());
    for (int i = 0; i < once.size(); ++i)
        EXPECT_EQ(twice[i].toStdString(), once[i].toStdString());
}

// The empty IDS_FILE entry proves that "File" comes from the English fallback. The IDS_BEGIN check
// proves that the Polish table was really loaded, since "File" alone would also appear if the
// window had simply stayed English.
TEST_F(MainWindowTest, PolishShowsEnglishWhereItsTableIsEmpty)
{
    SetIni("IDE", "Language", QStringLiteral("Polish"));
    TfrmMain &f = Create();
    EXPECT_EQ(f.Settings.Language, QStringLiteral("Polish"));
    EXPECT_FALSE(EnglishUIStrings->isEmpty());
    EXPECT_TRUE(LookupUIText(*UIStrings, QStringLiteral("IDS_FILE")).isEmpty());
    EXPECT_EQ(f.ControlCaption(QStringLiteral("mnuFile")), QStringLiteral("File"));
    EXPECT_EQ(LookupUIText(*UIStrings, QStringLiteral("IDS_BEGIN")), QStringLiteral("ZACZNIJ"));
}

// No language is stored for the first start, so the marker files decide: with both German.txt and
// Polish.txt present the result is Polish, and the dictionary follows as pl_PL. The markers are
// still there at the second start, which shows that a stored Language, here French, takes
// precedence over them.
TEST_F(MainWindowTest, LanguageChoiceAndDictionarySetting)
{
    Marker("German.txt");
    Marker("Polish.txt");
    {
        TfrmMain &f = Create();
        EXPECT_EQ(f.Settings.Language, QStringLiteral("Polish"));
        EXPECT_EQ(Ini("Spelling", "MainDictionary"), QStringLiteral("pl_PL"));
    }
    QFile::remove(iniFile);
    // Deleting the file and flushing the cache belong together, so that the second start does not
    // see the language and dictionary recorded by the first.
    FlushProfileCache();
    SetIni("IDE", "Language", QStringLiteral("French"));
    TfrmMain &f = Create();
    EXPECT_EQ(f.Settings.Language, QStringLiteral("French"));
    EXPECT_EQ(Ini("Spelling", "MainDictionary"), QStringLiteral("<none>"));
}

// A question of the German window has German buttons, not Qt's English ones.
TEST_F(MainWindowTest, MessageBoxesOfTheGermanWindowSayJaAndNein)
{
    SetIni("IDE", "Language", QStringLiteral("German"));
    TfrmMain &f = Create();
    ASSERT_EQ(f.Settings.Language, QStringLiteral("German"));
    const MessageBoxHook saved = CurrentMessageBoxHook();
    SetMessageBoxHook({}); // a real box, whose buttons can be read
    QStringList shown;
    // The timer is armed before the box opens because WideMessageBox blocks until it is answered.
    // The callback runs inside the box's own event loop, reads the buttons and clicks No. Without
    // that click the test would wait for ever.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                for (QAbstractButton *b : box->buttons())
                    shown << b->text();
                box->button(QMessageBox::No)->click();
            }
    });
    const int answer = WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_CONFIRM"), QString(),
                                      MB_YESNO | MB_ICONQUESTION);
    SetMessageBoxHook(saved);
    EXPECT_EQ(answer, IDNO);
    // The order of message box buttons depends on the platform's style, so the texts are sorted
    // before they are compared.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}));
}

// Tools offers the thesaurus in English only, and only when Roget.adt lies beside the program:
// thesaurus data installed elsewhere on the system does not bring it in.
TEST_F(MainWindowTest, ThesaurusItemFollowsTheLanguageAndRogetBesideTheProgram)
{
    // The first two rows differ in nothing but the file, the last three in nothing but the
    // language, so each condition is seen to hide the item by itself.
    const struct {
        const char *language;
        bool roget, shown;
    } cases[] = {{"English", false, false}, {"English", true, true}, {"German", true, false}, {"Japanese", true, false}};
    for (const auto &c : cases) {
        // The marker of an earlier round would otherwise still be there. The removal matters for
        // any row with roget false that is placed after one with true.
        QFile::remove(programDir + QStringLiteral("/Roget.adt"));
        if (c.roget)
            Marker("Roget.adt");
        QFile::remove(iniFile);
        FlushProfileCache();
        SetIni("IDE", "Language", QLatin1String(c.language));
        TfrmMain &f = Create();
        QAction *thesaurus = f.Action(QStringLiteral("mnuThesaurus"));
        ASSERT_TRUE(thesaurus);
        // The item stays in the Tools menu in every case; what changes is its visibility, so code
        // may rely on finding it there.
        EXPECT_TRUE(f.mnuTools->actions().contains(thesaurus));
        EXPECT_EQ(thesaurus->isVisible(), c.shown) << c.language << " Roget.adt " << c.roget;
    }
}

// Dump Properties Fields is a developers' command of the Diagnosis menu, which shows only when
// the program's own project file lies beside the program; Tools itself never holds it.
TEST_F(MainWindowTest, DumpPropertiesFieldsSitsInTheDiagnosisMenu)
{
    // The round without the marker has to come first, as nothing in the loop removes the file
    // again.
    for (const bool besides : {false, true}) {
        if (besides)
            Marker("QuorvaneV9.dpr");
        TfrmMain &f = CreateShown();
        QAction *diag = f.Action(QStringLiteral("mnuDiagnosis"));
        QAction *dump = f.Action(QStringLiteral("mnuDumpPropertiesFields"));
        ASSERT_TRUE(diag && diag->menu() && dump);
        EXPECT_EQ(dump->text(), QStringLiteral("Dump Properties Fields"));
        EXPECT_FALSE(f.mnuTools->actions().contains(dump));
        EXPECT_EQ(diag->menu()->actions().count(dump), 1);
        // An action's visibility is its own flag. The command therefore counts as visible in the
        // first round as well, although the Diagnosis entry that leads to it is hidden.
        EXPECT_TRUE(dump->isVisible());
        EXPECT_TRUE(f.mnuTools->actions().contains(diag));
        EXPECT_EQ(diag->isVisible(), besides);
        // The menu's own items are still there beside it.
        for (const char *n : {"Showcharactercodes1", "Showstyleinfo1"})
            EXPECT_EQ(diag->menu()->actions().count(f.Action(QLatin1String(n))), 1) << n;
    }
}

TEST_F(MainWindowTest, ALanguageWithoutATableIsLoggedAndEnglishStays)
{
    SetIni("IDE", "Language", QStringLiteral("Klingon"));
    // The capture has to exist before Create, since the language is loaded, and the failure
    // logged, during construction.
    qv::test::LogCapture log;
    TfrmMain &f = Create();
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadLanguage exception: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("* LoadLanguage Exception: ")));
    EXPECT_EQ(f.ControlCaption(QStringLiteral("mnuFile")), QStringLiteral("File"));
}

// Nothing is stored beforehand, so this shows the defaults: maximised, a nonscroll height of 55,
// and a placement already written by Create without the window being closed.
TEST_F(MainWindowTest, FirstRunIsMaximisedAndWritesThePlacement)
{
    TfrmMain &f = Create();
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Ini("Preferences", "MainTop"), QStringLiteral("0"));
    EXPECT_EQ(Ini("Preferences", "MainLeft"), QStringLiteral("0"));
    EXPECT_NE(Ini("Preferences", "MainHeight"), QStringLiteral("<none>"));
    EXPECT_NE(Ini("Preferences", "MainWidth"), QStringLiteral("<none>"));
    EXPECT_EQ(f.SavedNonscrollHeight, 55);
}

// Each stored value takes a different route: a Right of 800 is enough to keep the window from
// starting maximised, a splitter of -1 is refused in favour of 55, and the charset "abc", which is
// no number, becomes 1.
TEST_F(MainWindowTest, StoredSplitterAndCharsetFallbacks)
{
    SetIni("Preferences", "Right", QStringLiteral("800"));
    SetIni("Preferences", "HelpTextSplitter", QStringLiteral("-1"));
    SetIni("IDE", "ScreenCharset", QStringLiteral("abc"));
    TfrmMain &f = Create();
    EXPECT_FALSE(f.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(f.SavedNonscrollHeight, 55);
    EXPECT_EQ(f.ScreenFontCharset, 1);
}

// A 20 by 20 window at -80, -80 ends at -61 in both directions, so it lies wholly above and to the
// left of the origin. Adding -stayopen to the same two arguments gives another placement.
TEST_F(MainWindowTest, TwoArgumentsWithoutASwitchKeepTheWindowOutOfSight)
{
    TfrmMain &f = Create({QStringLiteral("a.mdb"), QStringLiteral("-compile=pdf")});
    EXPECT_EQ(f.geometry(), QRect(-80, -80, 20, 20));
    TfrmMain &g = Create({QStringLiteral("a.mdb"), QStringLiteral("-compile=pdf"), QStringLiteral("-stayopen")});
    EXPECT_NE(g.geometry(), QRect(-80, -80, 20, 20));
}

TEST_F(MainWindowTest, MissingDatabaseEngineShowsTheNoticeAndEnds)
{
    // An empty version string stands for a missing engine. The next test returns "0" instead,
    // which lets the start go on.
    SetADOVersionHook([] { return QString(); });
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmMDAC"), [](QDialog &) { return int(mrOk); });
    Create();
    SetADOVersionHook({});
    EXPECT_TRUE(BO_CLOSING);
    EXPECT_TRUE(TApplication::Instance()->Terminated());
    EXPECT_EQ(TApplication::Instance()->TerminateCode(), int(ExitCannotStart));
    // BO_CLOSING is global and was set by the refused start; left true, it would carry over into
    // the tests that follow.
    BO_CLOSING = false;
}

TEST_F(MainWindowTest, NoEngineAnsweredYesOnceIsRemembered)
{
    SetADOVersionHook([] { return QStringLiteral("0"); });
    Create();
    SetADOVersionHook({});
    // For version "0" the start leaves IgnoreADOVersion=1 in the settings and does not terminate
    // the application.
    EXPECT_EQ(Ini("Preferences", "IgnoreADOVersion"), QStringLiteral("1"));
    EXPECT_FALSE(TApplication::Instance()->Terminated());
}

// The handler is called directly, and the message text is what differs between the two calls: the
// access violation in ntdll.dll is logged and the program runs on, while "Privileged instruction"
// ends it with ExitFatalError after a box. The mild case goes first because the terminate flag
// would still be set after the other.
TEST_F(MainWindowTest, ErrorsOfTheMessageLoop)
{
    TfrmMain &f = Create();
    qv::test::LogCapture log;
    f.JvApplication1Exception(nullptr, Exception(QStringLiteral("Access violation at 0x77 in ntdll.dll")));
    EXPECT_TRUE(log.Contains(QStringLiteral("GLOBAL exception: Access violation")));
    EXPECT_FALSE(TApplication::Instance()->Terminated());

    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("My apologies, but a serious error has occurred and Quorvane needs to close."), IDOK);
    f.JvApplication1Exception(nullptr, Exception(QStringLiteral("Privileged instruction")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Forcing Shutting down within JvApplication1Exception")));
    EXPECT_TRUE(TApplication::Instance()->Terminated());
    EXPECT_EQ(TApplication::Instance()->TerminateCode(), int(ExitFatalError));
}

TEST_F(MainWindowTest, HintsShowTheirLongPartInTheStatusBar)
{
    TfrmMain &f = Create();
    TApplication::Instance()->SetHint(QStringLiteral("Opens a project"));
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Opens a project"));
    // A hint may have two parts divided by a bar, the short one first. Here "Open" is dropped and
    // the status bar shows what follows; a hint without a bar, as above, is shown whole.
    TApplication::Instance()->SetHint(QStringLiteral("Open|Opens another project"));
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Opens another project"));
}

TEST_F(MainWindowTest, TabClicksEnableTheEditingCommands)
{
    TfrmMain &f = Create();
    // This helper suits buttons only: for a menu action the cast to QWidget gives null, which
    // would then be dereferenced. Menu items are looked up through Action instead.
    auto enabled = [&](const char *n) { return qobject_cast<QWidget *>(f.Control(QLatin1String(n)))->isEnabled(); };
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    f.pcMainTabClick();
    EXPECT_FALSE(enabled("btnRvFind"));
    EXPECT_FALSE(f.Action(QStringLiteral("mnuEditCopy"))->isEnabled());
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    f.pcMainTabClick();
    EXPECT_TRUE(enabled("btnRvFind"));
    EXPECT_TRUE(enabled("btnRvPaste"));
    EXPECT_TRUE(f.Action(QStringLiteral("mnuEditReplace"))->isEnabled());
    // The string translations are the mixed case: the Find button works, while Replace and the
    // Edit menu's Find are off. The inner page has to be chosen before the handler runs, as it is
    // part of what the handler is to judge.
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.pcTranslations->setCurrentWidget(f.tsTrStrings);
    f.pcMainTabClick();
    EXPECT_TRUE(enabled("btnRvFind"));
    EXPECT_FALSE(enabled("btnReplace"));
    EXPECT_FALSE(f.Action(QStringLiteral("mnuEditFind"))->isEnabled());
}

TEST_F(MainWindowTest, KeyboardLayoutNames)
{
    TfrmMain &f = Create();
    SetInputLocaleSource([] { return QLocale(QLocale::French, QLocale::France); });
    // The name is the Windows language identifier in four hexadecimal digits: French is primary
    // language 0C, and France, sublanguage 1, adds 0400, which gives 040C.
    EXPECT_EQ(f.TovinsGetKeyboardLayoutName(), QStringLiteral("040C"));
    EXPECT_EQ(f.TovinsGetKeyboardLocalizedName(), QStringLiteral("French"));
    SetInputLocaleSource({});
}

// Walks one window through three attempts to leave, two cancelled and one answered No. The order
// is fixed, because the last attempt tears down dm and the text lists that the earlier checks
// need.
TEST_F(MainWindowTest, ExitCancelledKeepsTheWindowAndItsEdits)
{
    TfrmMain &f = CreateShown();
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title) VALUES (1, 0, 1, 'T', 'Seite')"));
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    f.GetNodeWithIDAndMakeCurrent(1);
    f.vtCFocusChanged();
    // Setting the flag by hand is enough to bring up the save question; no text has to be typed.
    f.BO_RV_MODIFIED = true;
    qv::test::AnswererScope answers;
    const auto answer = [](int result) { return [result](QDialog &) { return result; }; };
    answers->ExpectDialog(QStringLiteral("frmSave"), answer(mrCancel));
    f.btnExitClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    // The close button and Cancel: the same.
    answers->ExpectDialog(QStringLiteral("frmSave"), answer(mrCancel));
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(dm, nullptr);
    // Answered No, the window closes and frees what it built, the text lists last, and the
    // temporary file Save All wrote through is gone.
    QFile temp(f.WS_TEMPFILE);
    // The file is created here so that its absence after closing proves a deletion and not merely
    // that it was never written.
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.close();
    answers->ExpectDialog(QStringLiteral("frmSave"), answer(mrNo));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(dm, nullptr);
    EXPECT_EQ(UIStrings, nullptr);
    // The window object outlives its closing, so its members can still be read here, unlike dm and
    // UIStrings, which are null by now.
    EXPECT_FALSE(QFile::exists(f.WS_TEMPFILE));
    EXPECT_NE(Ini("Preferences", "MainWidth"), QStringLiteral("<none>"));
    // Closing freed the global text lists, so they are built again and filled with English, in
    // that order, before anything else in this process looks up a text.
    CreateUIStringLists();
    LoadUILanguage(QStringLiteral("English"));
    BO_CLOSING = false;
}

TEST_F(MainWindowTest, F1AndHelpSearchSayThatTheProgramsHelpIsNotInstalled)
{
    TfrmMain &f = CreateShown();
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The program's help is not installed: its help file ") + programDir +
                           QStringLiteral("/Quorvane.chm is not on this computer."),
                       IDOK, QStringLiteral("Help"));
    // False tells the caller that no help was opened.
    EXPECT_FALSE(f.ShowProgramHelp(0));
    // Checking after each route pins a message that did not appear to that route, instead of
    // letting a later one use up the expectation.
    answers->VerifyAllUsed();

    qv::test::LogCapture log;
    answers->ExpectBox(QStringLiteral("The program's help is not installed"), IDOK);
    QTest::keyClick(&f, Qt::Key_F1);
    // Exactly one line is wanted: none would mean that F1 did not reach the command, two that it
    // was handled twice.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("mnuHelpContentsClick")).size(), 1) << "Help > Contents ran";
    answers->VerifyAllUsed();

    // Help > Search opens the same help, so it gives the same message instead of nothing.
    answers->ExpectBox(QStringLiteral("The program's help is not installed"), IDOK, QStringLiteral("Help"));
    f.Action(QStringLiteral("mnuHelpSearch"))->trigger();
    answers->VerifyAllUsed();
}
