// Translation mode of the main window on the German Welcome project: the language button
// and the Translations menu, docking of the translation pages, the message panel, the switch
// between the translated Contents and Popups, the tab handlers and the translated lists.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "common/qv_UITexts.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrDoc.h"
#include "translation/qv_MainTrGeneral.h"
#include "translation/qv_MainTrGeneralW.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_MainTrV.h"
#include "translation/qv_TrPages.h"
#include "translation/qv_TrStatus.h"
#include "tools/qv_WordCount.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Names of the menu items whose enabled state has to equal "a translation language is set". They
// are resolved at run time through f.Action, and the test asserts the result is not null, so
// renaming an item in the window stops the test there.
const char *const kLanguageItems[] = {"mnuTrCascadeChanges",  "mnuRevisions",      "mnuTrUnprotect",
                                      "mnuTrDisplay",         "mnuTrViewErrorLog", "mnuTrExport",
                                      "mnuTrImport",          "mnuTrReports",      "mnuTrCompactandRepair",
                                      "mnuTrDealwithDuplicatedText", "mnuTrSaveTranslationtoaNewProject"};
// Items the language field must leave alone. Unlike the list above, a name that resolves to no
// action is skipped, so these are compared only where the window has them.
const char *const kOtherItems[] = {"mnuTrLanguageManager", "mnuTranslate", "mnuTASendTranslationToCustomer", "mnuTAWordCount",
                                   "mnuTrWindowsRegionalandLanguageOptions"};

// Adds nothing to the fixture; it gives these tests a suite name of their own, so that a filter
// such as TrMode.* picks them out.
class TrMode : public TranslationTest {};

// Runs the field through empty, German and empty again, because a test that stopped at German
// would not notice items that are enabled once and never disabled afterwards.
TEST_F(TrMode, TheElevenLanguageItemsFollowTheLanguageField)
{
    TfrmMain &f = Create();
    f.show();
    // The snapshot is taken before the language field is first assigned, so the expected value is
    // whatever state the window started with rather than a fixed true or false.
    QHash<QString, bool> others;
    for (const char *n : kOtherItems)
        if (QAction *a = f.Action(QLatin1String(n)))
            others.insert(QLatin1String(n), a->isEnabled());
    for (const bool language : {false, true, false}) {
        f.fldTrLanguage = language ? QStringLiteral("German") : QString();
        EXPECT_EQ(f.fldTrLanguageEdit->text(), f.fldTrLanguage.Text()) << "the field and its control are one value";
        // The item states are read only after the menu's click handler has run for the new field
        // value. The assignment alone is not required to update them; the text control, checked
        // one line earlier, must follow at once.
        f.mnuTrClick();
        for (const char *n : kLanguageItems) {
            QAction *a = f.Action(QLatin1String(n));
            ASSERT_NE(a, nullptr) << n;
            EXPECT_EQ(a->isEnabled(), language) << n;
        }
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            EXPECT_EQ(f.Action(it.key())->isEnabled(), it.value()) << qPrintable(it.key());
    }
    // The control typed into is the field.
    f.fldTrLanguageEdit->setText(QStringLiteral("French"));
    // The loop above checked that the field reaches the control; this is the other direction, from
    // the control back to the field.
    EXPECT_EQ(f.fldTrLanguage.Text(), QStringLiteral("French"));
}

// The translation's Word Count is offered twice, under Reports beside the Link Analyzer and in
// the Translations menu beside Send Translation to Customer; both open its counts.
TEST_F(TrMode, BothWordCountItemsOpenTheTranslationsCounts)
{
    TfrmMain &f = GermanWelcome();
    QAction *inReports = f.Action(QStringLiteral("mnuTrWordCount"));
    QAction *inMenu = f.Action(QStringLiteral("mnuTAWordCount"));
    auto *reports = qobject_cast<QMenu *>(f.Control(QStringLiteral("mnuTrReports")));
    ASSERT_TRUE(inReports && inMenu && reports);
    // Counting instead of asking contains() also catches an action that was inserted into the menu
    // twice.
    EXPECT_EQ(reports->actions().count(inReports), 1);
    EXPECT_FALSE(reports->actions().contains(inMenu)) << "two identical items in one menu";
    EXPECT_TRUE(f.mnuTr->actions().contains(inMenu));
    EXPECT_FALSE(f.mnuTr->actions().contains(inReports));
    // trigger() opens no menu, so aboutToShow is emitted by hand, outer menu first and then the
    // submenu, as when a person opens them. Handlers that set the enabled state on these signals
    // have then run before it is read, and a disabled QAction would ignore trigger().
    for (QAction *a : {inReports, inMenu}) {
        emit f.mnuTr->aboutToShow();
        emit reports->aboutToShow();
        ASSERT_TRUE(a->isEnabled()) << qPrintable(a->objectName());
        bool shown = false;
        // The expectations about mode and title sit inside the callback, so they prove nothing if
        // no dialog opens. The flag captured by reference closes that gap: it turns true only here
        // and is checked after trigger() returns.
        answers.ExpectDialog(QStringLiteral("TfrmWordCount"), [&shown](QDialog &d) {
            auto &dlg = static_cast<TfrmWordCount &>(d);
            shown = true;
            EXPECT_TRUE(dlg.TranslationMode);
            EXPECT_EQ(dlg.grp->title(), QStringLiteral("German"));
            return int(mrOk);
        });
        a->trigger();
        EXPECT_TRUE(shown) << qPrintable(a->objectName());
        answers.VerifyAllUsed();
    }
}

// The translation's formatting bar shows the page editor's marks: each button with a twin on the
// page editor's bar (btnTrBold, btnBold) draws the same icon, the status buttons their own dots.
TEST_F(TrMode, TheTranslationFormattingBarShowsIconsNotNames)
{
    TfrmMain &f = Create();
    f.show();
    // QIcon has no equality operator, so two icons are compared by the pixels they draw at 20 by
    // 20.
    const auto image = [](const QAbstractButton *b) { return b->icon().pixmap(20, 20).toImage(); };
    QStringList twins;
    for (auto *b : f.barTrFormatting->findChildren<QToolButton *>()) {
        const QString name = b->objectName();
        if (!name.startsWith(u"btnTr"))
            continue; // the bar's own overflow arrow
        EXPECT_FALSE(b->icon().isNull()) << qPrintable(name);
        EXPECT_TRUE(b->text().isEmpty()) << qPrintable(name);
        // mid(5) cuts off "btnTr": btnTrBold leaves "Bold", and the name looked up is btnBold.
        // Where that yields no button the cast gives null, and only the checks for an icon and an
        // empty text apply.
        if (auto *twin = qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btn") + name.mid(5)))) {
            twins << name;
            EXPECT_EQ(image(b), image(twin)) << qPrintable(name);
        }
    }
    // The names arrive in the order of the bar's children, so they are sorted to keep the
    // comparison independent of how the bar is built.
    twins.sort();
    // The exact list also guards the loop: if the lookup stopped finding twins, the image
    // comparisons would all be skipped and the test would otherwise still pass.
    EXPECT_EQ(twins, QStringList({"btnTrAlignCenter", "btnTrAlignLeft", "btnTrAlignRight", "btnTrBold", "btnTrItalic",
                                  "btnTrTextBackColor", "btnTrTextColor", "btnTrUnderline"}));
    // Without a twin: the status dots keep their own colours, the send-to-customer button its envelope.
    const auto button = [&](const char *n) { return qobject_cast<QToolButton *>(f.Control(QLatin1String(n))); };
    EXPECT_NE(image(button("btnTrStatusRed")), image(button("btnTrStatusGreen")));
    ASSERT_TRUE(button("btnTrToCustomer"));
    EXPECT_FALSE(button("btnTrToCustomer")->icon().isNull());
    EXPECT_TRUE(button("btnTrToCustomer")->text().isEmpty());
}

// The status buttons open the translated page's title row; the formatting bar holds only the
// formatting controls, each group between separators, with nothing dangling at its end.
TEST_F(TrMode, StatusButtonsLeadTheTitleRowAndTheFormattingBarEndsOnAButton)
{
    TfrmMain &f = Create();
    f.show();
    // isVisible() is true only when every ancestor is visible too, so the window has to be shown
    // and this tab has to be the current one before the buttons are checked below.
    f.pcMain->setCurrentWidget(f.tsTranslations);
    QCoreApplication::processEvents();
    auto *top = static_cast<QBoxLayout *>(f.pnlTranslationsTop->layout());
    QStringList row;
    // Spacers and nested layouts have no widget and are left out, so positions in row count
    // widgets and not layout items.
    for (int i = 0; i < top->count(); ++i)
        if (QWidget *w = top->itemAt(i)->widget())
            row << w->objectName();
    // mid() returns what is there when the row is shorter than four, so a missing widget shows up
    // as a failed comparison and not as an index out of range.
    EXPECT_EQ(row.mid(0, 4), QStringList({"btnTrStatusRed", "btnTrStatusAmber", "btnTrStatusGreen", "pnlTrTitleRow"}));
    for (const char *n : {"btnTrStatusRed", "btnTrStatusAmber", "btnTrStatusGreen"}) {
        auto *b = qobject_cast<QWidget *>(f.Control(QLatin1String(n)));
        ASSERT_TRUE(b) << n;
        EXPECT_EQ(b->parentWidget(), f.pnlTranslationsTop) << n;
        EXPECT_EQ(row.count(QLatin1String(n)), 1) << n;
        EXPECT_TRUE(b->isVisible()) << n;
    }

    const QList<QAction *> actions = f.barTrFormatting->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_FALSE(actions.first()->isSeparator());
    EXPECT_FALSE(actions.last()->isSeparator());
    QStringList bar;
    // Builds a readable form of the bar, with "|" for a separator, while checking neighbours on
    // the way. Because the first and last actions are no separators and no two separators touch,
    // each group between them holds at least one control.
    for (int i = 0; i < actions.size(); ++i) {
        if (actions[i]->isSeparator()) {
            EXPECT_FALSE(i > 0 && actions[i - 1]->isSeparator()) << "two separators in a row at " << i;
            bar << QStringLiteral("|");
            continue;
        }
        // A control moved elsewhere would leave an empty place on the bar.
        QWidget *w = f.barTrFormatting->widgetForAction(actions[i]);
        ASSERT_TRUE(w) << i;
        EXPECT_EQ(w->parentWidget(), f.barTrFormatting) << qPrintable(w->objectName());
        EXPECT_TRUE(w->isVisible()) << qPrintable(w->objectName());
        bar << w->objectName();
    }
    EXPECT_FALSE(bar.contains(QStringLiteral("btnTrStatusRed"))) << qPrintable(bar.join(u' '));
    // The two colour buttons close the bar as one group, background first.
    EXPECT_TRUE(bar.join(u' ').endsWith(QStringLiteral("btnTrAlignRight | btnTrTextBackColor btnTrTextColor")))
        << qPrintable(bar.join(u' '));
}

// Covers two rules on the same window: which edit commands are enabled on which translation page,
// and that choosing an entry in the revision and status boxes leaves the topic, its title, its
// revision and the list as they were.
TEST_F(TrMode, FindReplaceCopyPasteOnlyOnHelpTextAndTheLanguageBarCombosDoNothing)
{
    TfrmMain &f = GermanWelcome();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    // Takes the name of a widget or of an action, so that buttons and menu items can share one
    // list of names. The widget is tried first; if the cast gives null, the name is taken to be an
    // action.
    const auto enabled = [&](const char *n) {
        if (auto *w = qobject_cast<QWidget *>(f.Control(QLatin1String(n))))
            return w->isEnabled();
        return f.Action(QLatin1String(n))->isEnabled();
    };
    // Two flags are needed because Find goes further than the others: on the Strings page it is
    // enabled while Replace, Copy and Paste are off.
    const struct {
        QWidget *tab;
        bool helpText, find;
    } cases[] = {{f.tsTrIndex, false, false}, {f.tsTrHelpText, true, true}, {f.tsTrStrings, false, true}, {f.tsTrStatus, false, false}};
    for (const auto &c : cases) {
        f.pcTranslations->setCurrentWidget(c.tab);
        EXPECT_EQ(enabled("btnRvFind"), c.find) << qPrintable(c.tab->objectName());
        for (const char *n : {"btnReplace", "btnRvCopy", "btnRvPaste", "mnuEditCopy", "mnuEditPaste"})
            EXPECT_EQ(enabled(n), c.helpText) << n << " on " << qPrintable(c.tab->objectName());
    }
    f.pcTranslations->setCurrentWidget(f.tsTrHelpText);
    // The state is copied before the boxes are touched; the expectations after the loop compare
    // against these copies.
    const int topic = f.I_TR_CURRENT_TOPIC_ID;
    const QString title = f.fldTrTitle, revision = f.fldRevisionT;
    // Two entries are the least that works here, since entries 0 and 1 are read next and index 1
    // is selected in the loop.
    ASSERT_GE(f.cmbRevision->count(), 2);
    EXPECT_EQ(f.cmbRevision->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(f.cmbRevision->itemText(1), QStringLiteral("1.0"));
    for (QComboBox *box : {f.cmbRevision, f.cmbTrStatusFilter}) {
        if (box->count() > 1)
            box->setCurrentIndex(1);
        // Qt sends activated only when a person picks an entry, not on setCurrentIndex, so the
        // signal is emitted by hand to run the handlers connected to it.
        emit box->activated(1);
    }
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, topic);
    EXPECT_EQ(f.fldTrTitle.Text(), title);
    EXPECT_EQ(f.fldRevisionT.Text(), revision);
    // The list still holds its 14 topics, so neither box has worked as a filter.
    EXPECT_EQ(f.vtTrT->TotalCount(), 14);
}

// Goes through the button's states in order: off without a manager, a manager that is cancelled,
// then one that chooses German. The later steps depend on the earlier ones, since the project
// renamed for the Cancel case has to get its name back before the translation can be loaded.
TEST_F(TrMode, TheLanguageButtonSavesFirstAndLoadsTheChosenLanguage)
{
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    AddGerman(f);
    // Without a Language Manager the button is off.
    f.SetLanguageManager({});
    EXPECT_FALSE(f.fldTrLanguageButton->isEnabled());

    bool answer = false, readyWhileShown = true;
    QString savedWhileShown;
    int shown = 0;
    // Records what holds at the moment the manager is shown. The project name is read from the
    // stored project and not from the window, so it proves that saving came first. The captured
    // variables are references, so switching answer to true later changes what this same callback
    // does.
    f.SetLanguageManager([&](const QString &) {
        ++shown;
        readyWhileShown = f.BO_TR_READY;
        savedWhileShown = Sqlite(project, QStringLiteral("select Project from Project"));
        // An accepting manager sets the language field itself before it returns true; Cancel
        // returns false and leaves the field empty.
        if (answer)
            f.fldTrLanguage = QStringLiteral("German");
        return answer;
    });
    EXPECT_TRUE(f.fldTrLanguageButton->isEnabled());
    // Save All runs before the manager shows: the renamed project is stored by then.
    const QString name = f.fldProject;
    f.fldProject = QStringLiteral("Renamed");
    // The flag is set together with the name, so the properties page counts as edited when the
    // button saves.
    f.Props.rvProperties.SetModified(true);
    f.fldTrLanguageButton->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(readyWhileShown);
    EXPECT_EQ(savedWhileShown, QStringLiteral("Renamed"));
    EXPECT_TRUE(f.BO_TR_READY) << "Cancel leaves the translation ready";
    EXPECT_TRUE(f.fldTrLanguage.isEmpty());
    EXPECT_EQ(f.vtTrT->TotalCount(), 0);

    // The translation's file goes by the project's name: the next Save All puts it back.
    f.fldProject = name;
    f.Props.rvProperties.SetModified(true);
    answer = true;
    // The second round chooses German while German is already loaded. It must load again and end
    // in the same state, with 14 entries and not 28. Each round has its own LogCapture, so a line
    // from the first cannot satisfy the second.
    for (int round = 0; round < 2; ++round) {
        LogCapture log;
        f.fldTrLanguageButton->trigger();
        EXPECT_TRUE(log.Contains(QStringLiteral("BEGIN LoadTranslationLanguage :German"))) << "round " << round;
        EXPECT_EQ(f.pcMain->currentWidget(), f.tsTranslations);
        EXPECT_TRUE(f.BO_TR_READY);
        ASSERT_EQ(f.vtTrT->TotalCount(), 14);
        // After a load the first entry is focused, and the current topic ID, the title field and
        // its edit control must all agree with that entry's record.
        PVirtualNode first = f.vtTrT->GetFirst();
        EXPECT_EQ(f.vtTrT->FocusedNode(), first);
        EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, Rec(f.vtTrT, first)->TableID);
        EXPECT_EQ(f.fldTrTitle.Text(), Rec(f.vtTrT, first)->Title);
        EXPECT_EQ(f.fldTrTitleEdit->text(), Rec(f.vtTrT, first)->Title);
    }
}

// A page standing in for one of the translation pages.
class TTestPage : public TTrPage {
public:
    // A plain member, not a heap object. Docking makes it a child of a window panel, and Qt
    // parents delete their children, so the test detaches it again at the end.
    QWidget root;
    RichViewEdit original, translation;
    QWidget *RootPanel() override { return &root; }
    // Knows two editor names and answers null for others, so whoever asks has to cope with a page
    // that lacks an editor.
    RichViewEdit *Editor(const QString &name) override
    {
        return name == u"rvTrWeb" ? &translation : name == u"rvTrWebOriginal" ? &original : nullptr;
    }
    // Counts calls, which lets the test tell one docking from a repeated one.
    int prepared = 0;
    void PrepareControls() override { ++prepared; }
};

// Checks the docking of translation pages from the outside: the log lines in their order, where
// the page ends up, how its editors are wired, and that a second call docks nothing again.
TEST_F(TrMode, LoadTrControlsLogsTheTableOnceAndDocksTheRegisteredPage)
{
    TTestPage page;
    // The window is built by hand because FormCreate does the docking: the page has to be
    // registered, and the extra child put into the panel, before it runs.
    frm = std::make_unique<TfrmMain>();
    frm->ProgramDir = programDir;
    TfrmMain &f = *frm;
    // Something already sitting in the docking panel. Docking the page has to hide it, or both
    // would show in the same place. The panel is its parent and deletes it.
    auto *other = new QWidget(f.pnlMainTrWebParent);
    f.TrPages().Register(QStringLiteral("TfrmMainTrWeb"), &page);
    LogCapture log;
    f.FormCreate();
    QStringList lines;
    // Keeps three kinds of log line and drops the rest, so other messages written while the window
    // is created do not disturb the comparison.
    for (const QString &l : log.Lines())
        if (l.contains(QLatin1String("LoadTrControls")) || l.contains(QLatin1String("Loading Tr ")) ||
            l.contains(QLatin1String("MASTER - loading Tr Controls")))
            lines << l;
    QStringList expected{QStringLiteral("MASTER - loading Tr Controls"), QStringLiteral("LoadTrControls")};
    // The expected lines follow the dock table, so both order and completeness are checked against
    // it. With the two opening lines and a total of 17, the table has to hold 15 rows.
    for (const TTrDockRow &row : TrDockTable())
        expected << row.LogLine;
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'|').toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(expected[i])) << lines[i].toStdString() << " / " << expected[i].toStdString();
    EXPECT_EQ(expected.size(), 17);
    EXPECT_EQ(expected.last(), QStringLiteral("Loading Tr Strings Controls"));

    EXPECT_EQ(page.root.parentWidget(), f.pnlMainTrWebParent);
    EXPECT_EQ(page.root.pos(), QPoint(0, 0));
    EXPECT_FALSE(page.root.isHidden());
    EXPECT_TRUE(other->isHidden());
    EXPECT_EQ(page.prepared, 1);
    for (RichViewEdit *ed : {&page.original, &page.translation}) {
        ASSERT_TRUE(ed->OnEnter);
        // The handler is called directly instead of moving the focus. Both the original's and the
        // translation's editor must become the active one when entered.
        ed->OnEnter();
        EXPECT_EQ(f.ActiveTrEditor, ed);
    }

    log.Clear();
    // A second call logs its own line but no page lines, and prepared stays at 1, so calling it
    // again is harmless for pages already in place.
    f.LoadTrControls();
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Loading Tr ")).size(), 0);
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadTrControls")));
    EXPECT_EQ(page.prepared, 1);
    f.TrPages().Unregister(QStringLiteral("TfrmMainTrWeb"));
    // The page is a local of this test while the window belongs to the fixture and lives longer.
    // Unregistering and detaching leave the window with neither a registered pointer to the page
    // nor a child it would try to delete.
    page.root.setParent(nullptr);
}

TEST_F(TrMode, TheMessagePanelIsCentredAndSaysCompletedForHalfASecondWithoutHoldingTheWindow)
{
    TfrmMain &f = Create();
    f.show();
    f.resize(1200, 700);
    QCoreApplication::processEvents();
    // A long and a one-letter text, so that a panel of fixed width cannot pass.
    for (const QString &text : {QStringLiteral("Loading Translation Language..."), QStringLiteral("x")}) {
        f.ShowMessagePanel(text);
        EXPECT_EQ(f.labMsgPanelCaption->text(), text);
        EXPECT_FALSE(f.pnlMessages->isHidden());
        // The caption's left offset is kept on both sides. With a caption 200 wide at x 15 the
        // panel is 230 wide, and over a tab control 1200 wide it starts at 600 - 115 = 485.
        const int width = f.labMsgPanelCaption->width() + 2 * f.labMsgPanelCaption->x();
        EXPECT_EQ(f.pnlMessages->width(), width);
        EXPECT_EQ(f.pnlMessages->x(), f.pcMain->width() / 2 - width / 2);
        EXPECT_EQ(f.pnlMessages->property("GradientColorStop").toInt(), 16750950);
        // "Completed" stands while the window goes on, and goes after half a second.
        QElapsedTimer shown;
        shown.start();
        // This call has to return with the panel still showing; the hiding comes later from the
        // event loop, which is why the test then waits with qWaitFor, which processes events, and
        // does not simply sleep.
        f.HideMessagePanel();
        EXPECT_EQ(f.labMsgPanelCaption->text(), LoadStrW(QStringLiteral("IDS_COMPLETED")));
        EXPECT_FALSE(f.pnlMessages->isHidden());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.pnlMessages->isHidden(); }, 5000));
        // The bound is a little under half a second to leave room for timer inaccuracy. The 5000
        // above is only a limit for giving up.
        EXPECT_GE(shown.elapsed(), 450);
    }
    // Shown again before the half second is over, it stays.
    f.ShowMessagePanel(QStringLiteral("first"));
    f.HideMessagePanel();
    f.ShowMessagePanel(QStringLiteral("second"));
    // Showing a message must stop the hide still pending from the one before, or the second
    // message would vanish when the first one's half second runs out.
    EXPECT_FALSE(f.m_messagePanelHide->isActive());
    EXPECT_FALSE(f.pnlMessages->isHidden());
    EXPECT_EQ(f.labMsgPanelCaption->text(), QStringLiteral("second"));
    f.HideMessagePanel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.pnlMessages->isHidden(); }, 5000));
    // The language load shows it while the Translations tab is active.
    AddGerman(f);
    f.pcMain->setCurrentWidget(f.tsTranslations);
    LogCapture log;
    f.fldTrLanguage = QStringLiteral("German");
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    EXPECT_EQ(f.labMsgPanelCaption->text(), LoadStrW(QStringLiteral("IDS_COMPLETED")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.pnlMessages->isHidden(); }, 5000));
    EXPECT_TRUE(f.Action(QStringLiteral("mnuPopTrUnloadthisLanguage"))->isVisible());
}

// Switches back and forth between the two lists and checks what each switch must restore: the page
// last shown in that list, the visibility of the upper region and the position of its splitter.
TEST_F(TrMode, ContentsAndPopupsRememberTheirPagesAndHideTheNonscrollingRegion)
{
    TfrmMain &f = GermanWelcome();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.resize(1200, 800);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Click(f.vtTrT, 4));
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 4);
    f.splitTrScrollNonscroll->setSizes({80, 300});
    QCoreApplication::processEvents();
    // QSplitter spreads the requested sizes over the room it has, so the position really taken is
    // read back instead of assuming 80.
    const int position = f.splitTrScrollNonscroll->sizes().value(0);

    LogCapture log;
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrPopups));
    EXPECT_TRUE(log.Contains(QStringLiteral("Changing from TrContents to TrPopup tab")));
    // The handle width has to go to 0 along with the hidden region, or a strip that can be dragged
    // would remain above the text. The translation and the original have a splitter each.
    for (QSplitter *s : {f.splitTrScrollNonscroll, f.splitTrScrollNonscrollOriginal}) {
        EXPECT_TRUE(s->widget(0)->isHidden());
        EXPECT_EQ(s->handleWidth(), 0);
    }
    ASSERT_EQ(f.vtTrP->TotalCount(), 2);
    // No popup has been shown yet, so the first one is chosen.
    EXPECT_EQ(f.I_TR_CURRENT_POPUP_ID, Rec(f.vtTrP, f.vtTrP->GetFirst())->TableID);
    EXPECT_EQ(f.fldTrTitle.Text(), Rec(f.vtTrP, f.vtTrP->GetFirst())->Title);
    // Moves on to the second popup, so that a later return to it cannot be confused with simply
    // showing the first.
    ASSERT_TRUE(Click(f.vtTrP, Rec(f.vtTrP, f.vtTrP->GetNext(f.vtTrP->GetFirst()))->TableID));
    const int popup = f.I_TR_CURRENT_POPUP_ID;

    log.Clear();
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrContents));
    EXPECT_TRUE(log.Contains(QStringLiteral("Changing from TrPopup to TrContents tab")));
    QCoreApplication::processEvents();
    for (QSplitter *s : {f.splitTrScrollNonscroll, f.splitTrScrollNonscrollOriginal}) {
        EXPECT_FALSE(s->widget(0)->isHidden());
        EXPECT_EQ(s->handleWidth(), 6);
    }
    // Two pixels of tolerance, because the splitter hands out its space anew when the region comes
    // back.
    EXPECT_NEAR(f.splitTrScrollNonscroll->sizes().value(0), position, 2);
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 4) << "the topic shown before, not the first";
    EXPECT_EQ(f.TableIDOf(f.vtTrT, f.vtTrT->FocusedNode()), 4);

    // And back to the popup that was shown.
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrPopups));
    EXPECT_EQ(f.I_TR_CURRENT_POPUP_ID, popup);

    // An empty popups list leaves both titles and the original editors empty.
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrContents));
    // The rows are deleted directly in the database, so the list must be reloaded to become empty,
    // and the remembered popup is set to -1 so that the switch finds none to return to.
    dm->dbTr.Execute(QStringLiteral("DELETE FROM TranslatedPopups"));
    f.LoadVTrPopupsTree();
    f.I_TR_CURRENT_POPUP_ID = -1;
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrPopups));
    EXPECT_TRUE(f.fldTrTitle.isEmpty());
    EXPECT_TRUE(f.fldTrTitleOriginal->text().isEmpty());
    EXPECT_EQ(f.rvTrOriginal->ItemCount(), 0);
    EXPECT_EQ(f.rvTrOriginalNonscroll->ItemCount(), 0);
    // Emptying the popups must not touch the topic count in the other tab's caption.
    EXPECT_EQ(f.pcTrContents->tabText(f.pcTrContents->indexOf(f.tsTrContents)), QStringLiteral("Contents (14)"));
}

// Mended: Cancel in the save question keeps the Contents tab and the edits.
TEST_F(TrMode, CancelInTheSaveQuestionKeepsTheTabAndTheEdits)
{
    TfrmMain &f = GermanWelcome();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    ASSERT_TRUE(Click(f.vtTrT, 4));
    f.rvTrScroll->LoadText(QStringLiteral("Noch nicht gespeichert"), 0, 0);
    f.rvTrScroll->SetModified(true);
    // The edit is made in code, so the editor's own flag and the window's BO_TR_RV_MODIFIED are
    // both set by hand to make the page count as changed.
    f.BO_TR_RV_MODIFIED = true;
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrCancel); });
    // False tells the caller that the switch did not take place. The tab, the text, the modified
    // flag and the topic must then all be as before, so the question can be put again on the next
    // attempt.
    EXPECT_FALSE(f.ChangeTrContentsTab(f.tsTrPopups));
    EXPECT_EQ(f.pcTrContents->currentWidget(), f.tsTrContents);
    EXPECT_TRUE(f.rvTrScroll->GetPlainText().contains(QStringLiteral("Noch nicht gespeichert")));
    EXPECT_TRUE(f.rvTrScroll->Modified());
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 4);
    // Answered Yes, the page is stored and the tab changes.
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    EXPECT_TRUE(f.ChangeTrContentsTab(f.tsTrPopups));
    EXPECT_EQ(f.pcTrContents->currentWidget(), f.tsTrPopups);
}

TEST_F(TrMode, TheListsShowStatusWordsSortByTheirColumnsAndMarkExcludedPages)
{
    TfrmMain &f = GermanWelcome();
    // Header and captions.
    const char *const captions[] = {"Status", "Translated Title", "Original Title", "Revision", "HelpID", "Context String"};
    const int widths[] = {24, 150, 150, 80, 78, 150};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(f.vtTrT->Header.ColumnText(c), QLatin1String(captions[c]));
        EXPECT_EQ(f.vtTrT->Header.ColumnWidth(c), widths[c]);
        // Only the status and translated title columns show at first; the other four exist with
        // their widths but are hidden.
        EXPECT_EQ(f.vtTrT->Header.ColumnVisible(c), c < 2);
        EXPECT_EQ(f.vtTrP->Header.ColumnWidth(c), widths[c]);
    }
    EXPECT_EQ(f.vtTrP->Header.ColumnText(1), QStringLiteral("Translated Popup Title"));

    // Gives known data: the remainder yields status 0 for topic 3, 1 for topic 4 and 2 for topic
    // 2, and a HelpID equal to the ID makes the sorted order predictable.
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET StatusIndex = ID % 3, HelpID = ID"));
    // Must follow the general update, which gives topic 5 the status 5 % 3 = 2 and would overwrite
    // the 12.
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET StatusIndex = 12 WHERE ID = 5"));
    // Two titles that differ only in case, for the sorting check. A comparison by character code
    // would put "Apple" before, and "apple" after, titles such as "Inhalt, Popups und Index".
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET TranslatedTitle = 'apple' WHERE ID = 6"));
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET TranslatedTitle = 'Apple' WHERE ID = 13"));
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET ExcludePDF = 1 WHERE ID = 7"));
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedPopups SET ExcludePDF = 1 WHERE ID = 2"));
    // The updates went straight to the database, so the lists have to be loaded again before they
    // can show them.
    f.LoadVTrContentsTree();
    f.LoadVTrPopupsTree();

    const struct {
        int id;
        const char *word;
        int image;
    } words[] = {{3, "Untranslated", 0}, {4, "Part-Translated", 1}, {2, "Translated", 2}, {5, "", 12}};
    // The picture index is the status number itself, also for 12, which has no word. There is no
    // state picture, hence -1, and the contents tree has to show the same picture as the list.
    for (const auto &w : words) {
        PVirtualNode n = Entry(f.vtTrT, w.id);
        EXPECT_EQ(f.vtTrT->Text(n, 0), QLatin1String(w.word)) << w.id;
        EXPECT_EQ(f.vtTrT->ImageIndex(n, ImageKind::Normal, 0), w.image) << w.id;
        EXPECT_EQ(f.vtTrT->ImageIndex(n, ImageKind::State, 0), -1);
        EXPECT_EQ(f.vtTrC->ImageIndex(Entry(f.vtTrC, w.id), ImageKind::Normal, 0), w.image);
    }

    // Returns the record IDs in the order the tree shows them, which is how the effect of a sort
    // is read below.
    const auto order = [&](VirtualTree *t) {
        QList<int> ids;
        for (PVirtualNode n = t->GetFirst(); n; n = t->GetNext(n))
            ids << Rec(t, n)->TableID;
        return ids;
    };
    // Calls the list's header handler directly with just the column filled in, as one click on
    // that header would.
    const auto click = [&](int column) {
        HeaderClickInfo info;
        info.Column = column;
        f.vtTrT->OnHeaderClick(f.vtTrT, info);
    };
    click(1);
    const QList<int> byTitle = order(f.vtTrT);
    // Only adjacency is checked. Ignoring case makes the two titles equal, so either may come
    // first.
    EXPECT_EQ(qAbs(byTitle.indexOf(6) - byTitle.indexOf(13)), 1) << "apple beside Apple";
    click(4);
    QList<int> byHelpID = order(f.vtTrT);
    // Tells number order from text order: as text, "10" would come before "9".
    EXPECT_LT(byHelpID.indexOf(9), byHelpID.indexOf(10));
    EXPECT_EQ(byHelpID.first(), 1);
    EXPECT_EQ(f.vtTrT->Header.ColumnColor(4), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_NE(f.vtTrT->Header.ColumnColor(1), QColor(0xF7, 0xF7, 0xF7));
    click(4);
    byHelpID = order(f.vtTrT);
    // HelpID equals the ID, so the highest of the 14 comes first. A reversed text order would
    // begin with 9 instead.
    EXPECT_EQ(byHelpID.first(), 14) << "a second click reverses";
    EXPECT_EQ(f.vtTrT->Header.ColumnColor(4), QColor(0xF7, 0xF7, 0xF7));

    // Excluded only from PDF: the light red cell in all three lists.
    const QColor excluded(0xFF, 0xCC, 0xCC);
    // The popups list is checked on ID 2 and the topic lists on ID 7, the records given ExcludePDF
    // above. Record 1 is the counter-check, so a handler that colours every row fails.
    for (VirtualTree *t : {f.vtTrC, f.vtTrT, f.vtTrP}) {
        const int id = t == f.vtTrP ? 2 : 7;
        QColor cell;
        t->OnBeforeCellPaint(t, Entry(t, id), 0, cell);
        EXPECT_EQ(cell, excluded) << qPrintable(t->objectName());
        QColor plain;
        t->OnBeforeCellPaint(t, Entry(t, 1), 0, plain);
        EXPECT_NE(plain, excluded);
    }
}

// Checks that the two view buttons carry the focused topic across from one view to the other, then
// prints the list and uses the tree's expand and collapse commands.
TEST_F(TrMode, TheViewButtonsFollowTheFocusedPageAndTheListPrintsTheNavigationList)
{
    TfrmMain &f = GermanWelcome();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.pcTrC->setCurrentWidget(f.tsTrHT);
    f.vtTrC->SetFocusedNode(nullptr);
    f.btnShowTrNavClick();
    EXPECT_EQ(f.pcTrC->currentWidget(), f.tsTrHT) << "nothing focused: nothing happens";
    ASSERT_TRUE(Click(f.vtTrC, 9));
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 9);
    f.btnShowTrNavClick();
    EXPECT_EQ(f.pcTrC->currentWidget(), f.tsTrNav);
    EXPECT_EQ(f.TableIDOf(f.vtTrT, f.vtTrT->FocusedNode()), 9);
    // A different topic for the way back, so that a focus left on 9 from the first switch would be
    // noticed.
    ASSERT_TRUE(Click(f.vtTrT, 11));
    f.btnShowTrCClick();
    EXPECT_EQ(f.pcTrC->currentWidget(), f.tsTrHT);
    EXPECT_EQ(f.TableIDOf(f.vtTrC, f.vtTrC->FocusedNode()), 11);

    // With the contents tree shown, the translation list printed is the navigation list.
    const QString pdf = Dir() + QStringLiteral("/list.pdf");
    // Turns the print job into a PDF file before accepting the dialog, so that the printed text
    // can be read back and compared.
    answers.ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog &d) {
        QPrinter *printer = static_cast<QPrintDialog &>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    f.Action(QStringLiteral("popTrTPrintTranslationList"))->trigger();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext is an external program that must be installed. waitForFinished returns false when
    // it cannot be started or takes more than 20 seconds, and the test then stops here.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The list as it shows, its cells cut to their column widths, without the header.
    EXPECT_TRUE(text.contains(QStringLiteral("Willkommen bei Quor"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Übersetzungen"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Translated Title"))) << text.toStdString();

    // Starts from a collapsed tree, so that the expand command has something to change.
    f.vtTrC->FullCollapse();
    f.Action(QStringLiteral("popTrContentsExpand"))->trigger();
    EXPECT_TRUE(f.vtTrC->Expanded(Entry(f.vtTrC, 1)));
    f.Action(QStringLiteral("popTrContentsCollapse"))->trigger();
    EXPECT_FALSE(f.vtTrC->Expanded(Entry(f.vtTrC, 1)));
}

// Opens the same project twice from the command line, with a topic that exists and with one that
// does not; the second is to end in a message box.
TEST_F(TrMode, TheCommandLineOpensATranslatedTopic)
{
    GermanWelcome();
    // The first window was needed only to prepare the project with its German translation. It is
    // closed before the next one opens the same project, and its reference must not be used
    // afterwards.
    frm.reset();
    TfrmMain &f = Create({project, QStringLiteral("-opentrtopic=5:German")});
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pcMain->currentWidget(), f.tsTranslations);
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 5);
    EXPECT_EQ(f.fldTrTitle.Text(), QStringLiteral("Inhalt, Popups und Index"));
    frm.reset();

    // The answer is set up before the window exists, because the box appears while the window is
    // being created or shown.
    answers.ExpectBox(QStringLiteral("Topic ID: 99 does not exist."), IDOK);
    TfrmMain &g = Create({project, QStringLiteral("-opentrtopic=99:German")});
    g.show();
    QCoreApplication::processEvents();
}

// The Translations tab on German Welcome as the author sees it, for real: clicking through the
// navigation list, typing into the text of an untranslated page (Amber pressed, its status cell
// "Part-Translated"), the Status tab, the popups and the contents tree, and the real save
// question on leaving the page. Pictures go to QV_SCREENSHOT and the same name with "-status",
// "-popups", "-tree" and "-save" before the extension, or into the test's folder.
TEST_F(TrMode, ScreenshotOfTheTranslationsTab)
{
    TfrmMain &f = GermanWelcome();
    f.resize(1280, 800);
    f.pcMain->setCurrentWidget(f.tsTranslations);
    const QString shot = qEnvironmentVariable("QV_SCREENSHOT", Dir() + QStringLiteral("/translations-tab.png"));
    // Puts the suffix before the last dot, so translations-tab.png with "-status" becomes
    // translations-tab-status.png.
    const auto named = [&](const char *suffix) {
        QString name = shot;
        name.insert(name.lastIndexOf(QLatin1Char('.')), QLatin1String(suffix));
        return name;
    };
    // Several passes, because handling one event can post others, such as a new layout followed by
    // a repaint, and the picture should show the final state.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // Wide enough for the status words.
    f.vtTrT->Header.SetColumnWidth(0, 110);
    for (int id : {2, 3, 4}) {
        ASSERT_TRUE(Click(f.vtTrT, id));
        settle();
    }
    ASSERT_EQ(f.I_TR_CURRENT_TOPIC_ID, 4);
    f.rvTrScroll->setFocus();
    f.rvTrScroll->SetCaret(0, 0);
    // Real key events go through the editor's input handling, so the page turns modified and its
    // status changes without the test setting a flag.
    QTest::keyClicks(f.rvTrScroll, QStringLiteral(" Neu"));
    settle();
    EXPECT_EQ(f.TrStatusButtonPressed(), 1);
    QString cell;
    // Asks the list's text handler directly, which gives the cell's full text whatever the column
    // width cuts off.
    f.vtTrTGetText(f.vtTrT, Entry(f.vtTrT, 4), 0, cell);
    EXPECT_EQ(cell, QStringLiteral("Part-Translated"));
    EXPECT_TRUE(f.grab().save(shot));

    f.pcTranslations->setCurrentWidget(f.tsTrStatus);
    f.UpdateTrStatusIcons();
    settle();
    EXPECT_TRUE(f.grab().save(named("-status")));
    f.pcTranslations->setCurrentWidget(f.tsTrHelpText);

    // Leaving the typed page: the real save question, answered No.
    bool asked = false;
    answers.ExpectDialog(QStringLiteral("frmSave"), [&](QDialog &d) {
        d.show();
        settle();
        // The dialog is shown and settled first so that there is something to draw. The flag takes
        // the result of save(), so it stands both for the question having come up and for the
        // picture having been written.
        asked = d.grab().save(named("-save"));
        return int(mrNo);
    });
    // Leaving the edited topic 4 is what raises the question. Answering No drops the typed text,
    // so the tab changes that follow have nothing left to ask about.
    ASSERT_TRUE(Click(f.vtTrT, 5));
    EXPECT_TRUE(asked);

    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrPopups));
    settle();
    EXPECT_TRUE(f.grab().save(named("-popups")));
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrContents));
    f.btnShowTrCClick();
    settle();
    EXPECT_EQ(f.pcTrC->currentWidget(), f.tsTrHT);
    EXPECT_TRUE(f.grab().save(named("-tree")));
}

// Checks the status rules as plain functions, without a window. The results are 0 for red, 1 for
// amber and 2 for green.
TEST(TrStatusRules, SectionHelpTextAndWholeTranslationIcons)
{
    // The rows give the counts of red, amber and green entries and the icon expected. One colour
    // alone gives that colour, a mixture such as 1, 0, 1 gives amber, and an empty section counts
    // as green.
    const struct {
        int r, a, g, icon;
    } sections[] = {{0, 0, 0, 2}, {3, 0, 0, 0}, {0, 0, 4, 2}, {1, 0, 1, 1}, {0, 2, 0, 1}, {2, 1, 0, 1}};
    for (const auto &s : sections)
        EXPECT_EQ(TrSectionIcon(s.r, s.a, s.g), s.icon) << s.r << s.a << s.g;
    // In these six cases a third argument of 0 leaves the first argument as the result. Otherwise
    // the first two are combined: equal values give that value, and 2 with 0 gives 1.
    EXPECT_EQ(TrHelpTextIcon(0, 2, 0), 0);
    EXPECT_EQ(TrHelpTextIcon(2, 0, 0), 2);
    EXPECT_EQ(TrHelpTextIcon(1, 0, 0), 1);
    EXPECT_EQ(TrHelpTextIcon(0, 0, 3), 0);
    EXPECT_EQ(TrHelpTextIcon(2, 2, 3), 2);
    EXPECT_EQ(TrHelpTextIcon(2, 0, 3), 1);

    // A structure left at its defaults counts as fully green, so the cases below have to set only
    // what differs.
    TTrWholeIcons all;
    EXPECT_EQ(TrWholeTranslationIcon(all), 2);
    TTrWholeIcons noWeb;
    noWeb.WebsiteOn = false;
    noWeb.Variables = 0; // 7 expected; the green Website still counts
    EXPECT_EQ(TrWholeTranslationIcon(noWeb), 2);
    TTrWholeIcons reds;
    reds.Topics = reds.Popups = reds.Index = reds.Variables = reds.Strings = reds.Website = reds.Documentation = reds.General =
        reds.HelpText = 0;
    EXPECT_EQ(TrWholeTranslationIcon(reds), 0);
    // One amber section among reds is enough to turn the whole amber.
    reds.Documentation = 1;
    EXPECT_EQ(TrWholeTranslationIcon(reds), 1);
    // Back to red first, so that Variables is the one section that differs. Switched off, it is
    // ignored and the whole stays red.
    reds.Documentation = 0;
    reds.Variables = 1;
    reds.VariablesOn = false; // a switched-off section does not count
    EXPECT_EQ(TrWholeTranslationIcon(reds), 0);
    // A copy that keeps Variables switched off, so the amber result comes from the single green
    // section among the reds.
    TTrWholeIcons oneGreen = reds;
    oneGreen.Topics = 2;
    EXPECT_EQ(TrWholeTranslationIcon(oneGreen), 1);
}

} // namespace

// A run without a person leaves the translation pages out of their places until a translation
// is loaded: the INI's language loads with its pages in place, as at a normal start.
TEST_F(TrMode, AnUnattendedRunThatLoadsALanguageHasItsTranslationPagesInPlace)
{
    // Called for the project and its German translation. The window is closed again so that the
    // run below opens them itself.
    GermanWelcome();
    frm.reset();
    const QString ini = Dir() + QStringLiteral("/run.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is opened without the Text flag, so the line ends are written exactly as spelled
    // here.
    f.write("[Compile Options]\r\nFormatToCompileTo=pocketpc\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=" +
            project.toUtf8() + "\r\n[Translations]\r\nLanguageToLoad=German\r\n");
    f.close();
    TfrmMain &run = Create({ini});
    // Creation alone must leave the pages undocked; loading the INI's language during FormShow is
    // what puts them in place.
    EXPECT_FALSE(run.BO_TR_CONTROLS_LOADED);
    run.FormShow();
    EXPECT_EQ(run.fldTrLanguage, QStringLiteral("German"));
    EXPECT_TRUE(run.BO_TR_CONTROLS_LOADED);
    // With CloseAfterCompile=Y the run has asked the application to end by the time FormShow
    // returns.
    EXPECT_TRUE(TApplication::Instance()->Terminated());
}

namespace {

// A page that counts the times it is given the program's strings.
struct TMadePage : TTrPage {
    QWidget root;
    int strings = 0;
    QWidget *RootPanel() override { return &root; }
    void LoadInternationalStrings() override { ++strings; }
};

} // namespace

// The window's translation pages are made when something first asks for one, once; the
// program's strings alone make none, since every page loads them as it is made.
TEST(TrPagesOnFirstUse, EachWayInMakesThePagesOnceAndTheStringsMakeNone)
{
    // Each row is one way into the registry, run on a fresh one, with the answer whether it must
    // make the pages. The "empty" row also requires that pages still to be made count as present.
    const struct {
        const char *name;
        std::function<void(TTrPageRegistry &)> use;
        bool makes;
    } cases[] = {
        {"strings", [](TTrPageRegistry &r) { r.LoadInternationalStrings(); }, false},
        {"empty", [](TTrPageRegistry &r) { EXPECT_FALSE(r.Empty()); }, false},
        {"find", [](TTrPageRegistry &r) { EXPECT_NE(r.Find(QStringLiteral("B")), nullptr); }, true},
        {"dock", [](TTrPageRegistry &r) { r.Dock({}); }, true},
        {"load", [](TTrPageRegistry &r) { r.LoadFields(QStringLiteral("A")); }, true},
        {"status", [](TTrPageRegistry &r) { r.UpdateStatuss(QStringLiteral("A")); }, true},
        {"save", [](TTrPageRegistry &r) { r.SaveChanges(); }, true},
        {"unsaved", [](TTrPageRegistry &r) { EXPECT_FALSE(r.HasUnsavedEdits()); }, true},
        {"clear", [](TTrPageRegistry &r) { r.ClearFields({QStringLiteral("A")}); }, true},
        {"rtl", [](TTrPageRegistry &r) { r.SetRTL({QStringLiteral("A")}); }, true},
        {"revisions", [](TTrPageRegistry &r) { r.AssignRevisionComboItems({}); }, true},
        {"loaded", [](TTrPageRegistry &r) { r.LanguageLoaded(); }, true},
        {"unregister", [](TTrPageRegistry &r) { r.Unregister(QStringLiteral("A")); }, true},
    };
    for (const auto &c : cases) {
        TTrPageRegistry pages;
        int made = 0;
        TTrPage *foundWhileMaking = nullptr;
        // The maker calls Find while it is still running. That must return page A, which was just
        // added, and must not start the maker again; a nested start would raise the count above 1.
        pages.MakeOnFirstUse([&](TTrPageRegistry &r) {
            ++made;
            r.Own(QStringLiteral("A"), std::make_unique<TMadePage>());
            foundWhileMaking = r.Find(QStringLiteral("A"));
            r.Own(QStringLiteral("B"), std::make_unique<TMadePage>());
        });
        // Used twice, so that a second use that makes the pages again is caught by the count.
        c.use(pages);
        c.use(pages);
        EXPECT_EQ(made, c.makes ? 1 : 0) << c.name;
        EXPECT_EQ(pages.Made(), c.makes) << c.name;
        if (c.makes) {
            EXPECT_NE(foundWhileMaking, nullptr) << c.name;
        }
    }

    // A page registered over one still to be made takes its place, as over a made one.
    TTrPageRegistry pages;
    TMadePage own;
    pages.MakeOnFirstUse([](TTrPageRegistry &r) { r.Own(QStringLiteral("A"), std::make_unique<TMadePage>()); });
    // Registers under a name the pending maker will also supply. The later Find must return this
    // page and not the one made for "A".
    pages.Register(QStringLiteral("A"), &own);
    EXPECT_EQ(pages.Find(QStringLiteral("A")), &own);
    // The strings reach the made pages only.
    pages.LoadInternationalStrings();
    EXPECT_EQ(own.strings, 1);
}

// A window makes its translation pages only when something first asks for one: a start for a
// person puts them in their places at once, an unattended start leaves them unmade until they
// are docked, and then they have the program's strings all the same.
TEST_F(TrMode, TheTranslationPagesAreMadeWhenFirstDockedWithTheProgramsStrings)
{
    // Prepares the project on disk; the windows examined are built in the loop, once as a start
    // for a person and once as an unattended run.
    GermanWelcome();
    frm.reset();
    const QString ini = Dir() + QStringLiteral("/nolanguage.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Compile Options]\r\nFormatToCompileTo=pocketpc\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=" +
               project.toUtf8() + "\r\n");
    file.close();
    for (const bool unattended : {false, true}) {
        // Built by hand so that the state before FormCreate can be looked at.
        frm = std::make_unique<TfrmMain>();
        frm->ProgramDir = programDir;
        TfrmMain &f = *frm;
        EXPECT_FALSE(f.TrPages().Made());
        // These are globals, not members of the window. In the second round the check also shows
        // that destroying the first window set them back to null.
        EXPECT_EQ(frmMainTrGeneralAuthor, nullptr);
        EXPECT_EQ(frmMainTrDoc, nullptr);
        EXPECT_EQ(f.frmMainTrIndex, nullptr);
        EXPECT_EQ(f.frmMainTrStrings, nullptr);
        // The arguments must be in place before FormCreate, since it decides there whether the
        // pages are made at once.
        if (unattended)
            f.Arguments = {ini};
        f.FormCreate();
        EXPECT_EQ(f.TrPages().Made(), !unattended);
        EXPECT_EQ(frmMainTrDoc == nullptr, unattended);
        if (unattended)
            f.LoadTrControls();
        EXPECT_TRUE(f.TrPages().Made());
        ASSERT_NE(frmMainTrGeneralAuthor, nullptr);
        ASSERT_NE(frmMainTrDoc, nullptr);
        // Compared for content first, because two empty texts from a failed string lookup would
        // also be equal.
        EXPECT_FALSE(frmMainTrGeneralAuthor->xbxTrR2L->text().isEmpty());
        EXPECT_EQ(frmMainTrGeneralAuthor->xbxTrR2L->text(), LoadStrW(QStringLiteral("IDS_RIGHT_TO_LEFT")));
        EXPECT_EQ(frmMainTrDoc->RootPanel()->parentWidget(), f.Control(QStringLiteral("pnlMainTrDocParent")));
        // This page's panel lies on another translation page and not on the window itself, so that
        // page has to be there before it.
        EXPECT_EQ(frmMainTrGeneralAuthor->RootPanel()->parentWidget(),
                  frmMainTrGeneral->HostPanel(QStringLiteral("pnlTrGeneralAuthorParent")));
        // The list pages are made, docked and given the window's commands with the others.
        ASSERT_TRUE(f.frmMainTrIndex && f.frmMainTrV && f.frmMainTrGeneralW && f.frmMainTrStrings);
        EXPECT_EQ(f.frmMainTrIndex->parentWidget(), f.Control(QStringLiteral("pnlMainTrIndexParent")));
        EXPECT_EQ(f.frmMainTrStrings->parentWidget(), f.Control(QStringLiteral("pnlMainTrStringsParent")));
        EXPECT_EQ(f.frmMainTrGeneralW->parentWidget(), frmMainTrGeneral->HostPanel(QStringLiteral("pnlTrGeneralWParent")));
        for (QAction *a : {f.frmMainTrIndex->mnuTrIExportToXML, f.frmMainTrIndex->mnuTrIImportFromXML,
                           f.frmMainTrStrings->mnuTrExportToXML, f.frmMainTrStrings->mnuTrImportFromXML})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(f.frmMainTrStrings->btnTranslateString->isEnabled());
        EXPECT_TRUE(f.frmMainTrStrings->btnCheckTranslation->isEnabled());
        // Looking up a control by name on the window has to reach into the docked page, and must
        // give the very same object.
        EXPECT_EQ(f.Control(QStringLiteral("rvNotes")), f.frmMainTrStrings->rvNotes);
        EXPECT_EQ(f.TrStringsList, f.frmMainTrStrings->vtTrS);
        // Destroyed inside the loop, so that the next round starts with the page pointers cleared.
        frm.reset();
    }
}

// The status pictures are read when first drawn, and draw as the picture files do; a file
// that is not there is the null icon, as it was when every picture was read at the start.
TEST_F(TrMode, TheStatusPicturesDrawAsTheirFiles)
{
    TfrmMain &f = Create();
    const QString folder = ProgramFolder() + QStringLiteral("/Images/Views/");
    // The icon lists are held by reference, so the window's own icons are drawn. Numbering starts
    // at 0: 13 pictures run from tr00.png to tr12.png, and 8 from trup00.png to trup07.png.
    const struct {
        const QList<QIcon> &icons;
        const char *pattern;
        int count;
    } sets[] = {{f.imgTr, "tr%1.png", 13}, {f.imgTrUp, "trup%1.png", 8}};
    for (const auto &set : sets) {
        ASSERT_EQ(set.icons.size(), set.count) << set.pattern;
        for (int n = 0; n < set.count; ++n) {
            // Pads the number to two digits with zeros, so 7 gives tr07.png.
            const QString file = folder + QString::fromLatin1(set.pattern).arg(n, 2, 10, QLatin1Char('0'));
            const QIcon read(file);
            // Makes sure the reference icon exists, since two empty pictures would compare as
            // equal.
            ASSERT_FALSE(read.isNull()) << file.toStdString();
            EXPECT_FALSE(set.icons[n].isNull()) << file.toStdString();
            for (const int size : {16, 24})
                EXPECT_EQ(set.icons[n].pixmap(size).toImage(), read.pixmap(size).toImage()) << file.toStdString() << " " << size;
        }
    }
    EXPECT_TRUE(DeferredFileIcon(folder + QStringLiteral("not-there.png")).isNull());
}
