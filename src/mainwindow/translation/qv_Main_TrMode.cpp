// Translation mode of the main window: the Translations tab's language button and menu, the
// docking of the translation pages, the message panel of a language load, the switch between
// the translated Contents and Popups lists, the tab handlers, the translation toolbar's link
// to the active translation editor, and what the page savers ask of the translation side.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "editor/qv_MasterStyles.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_MainTrV.h"
#include "translation/qv_TrPages.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {


// What page storage asks of the translation side, answered from the window's flags.
class TMainTranslationPages : public TTranslationPages {
public:
    explicit TMainTranslationPages(TfrmMain &f) : m(f) {}
    bool OriginalOpenForEditing() override
    {
        auto *locked = qobject_cast<QWidget *>(m.Control(QStringLiteral("imgLocked")));
        // isHidden looks at the picture's own state, so the answer is the same when another tab
        // covers it. A missing control gives false.
        return locked && !locked->isHidden();
    }
    // Two separate conditions: the first flag is down while fldTrLanguageButtonClick changes the
    // language, the second while the trees are being filled or emptied.
    bool TranslatedPageLoaded() override { return m.BO_TR_READY && m.BO_TR_TREES_READY; }
    // The conditional picks one of two flags, not a value: popup true clears the popup flag and
    // leaves the topic flag alone, and the other way round.
    void ClearSaveBeforeLeave(bool popup) override { (popup ? m.BO_TR_POPUP_LEAVE_OK : m.BO_TR_TOPIC_LEAVE_OK) = false; }
    bool VariablesPageShown() override
    {
        // Both levels count: the variables tab can be current in the inner tabs while the main
        // window shows something else.
        return m.pcMain->currentWidget() == m.tsTranslations && m.pcTranslations->currentWidget() == m.tsTrV;
    }
    void StoreFocusedVariable() override { m.StoreFocusedTrVariable(); }
    void SaveChanges() override
    {
        // Save All writes the focused project string although its list did not change.
        m.TrPages().Make();
        // Make has to come first: before it the strings page may not exist, and the flag would
        // have nowhere to go. SaveChanges then finds it set.
        if (m.frmMainTrStrings)
            m.frmMainTrStrings->ForceStringSave = true;
        m.TrPages().SaveChanges();
    }
    // With no language loaded the answer is false without asking the pages.
    bool HasUnsavedEdits() override { return !m.fldTrLanguage.isEmpty() && m.TrPages().HasUnsavedEdits(); }
    bool NavigationListShown() override { return m.pcTrC->currentWidget() == m.tsTrNav; }
    void RefreshFocusedPage() override
    {
        VirtualTree *list = NavigationListShown() ? m.vtTrT : m.vtTrC;
        if (list->FocusedNode()) {
            // Calls the focus handler by hand, because the focus itself does not move. The
            // remembered page is set to -1 first, so the focused page cannot be taken for the one
            // already open.
            m.I_TR_CURRENT_TOPIC_ID = -1;
            m.vtTrTFocusChanged(list, list->FocusedNode());
        }
    }
    bool DocumentUnreadable(const QString &field) override { return m.TrUnreadableDocuments.contains(field); }

private:
    TfrmMain &m;
};

// Offers every change of a tab that the author starts to a changing handler first, which
// may refuse it.
class TTabChangeGuard : public QObject {
public:
    // The tab widget becomes the parent, so the guard lives as long as the tabs it watches and the
    // caller need not keep the pointer.
    TTabChangeGuard(QTabWidget *tabs, std::function<void(QWidget *)> change)
        : QObject(tabs), m_tabs(tabs), m_change(std::move(change))
    {
        tabs->tabBar()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Turning the wheel over a tab bar changes the tab in Qt, which would go past the handler;
        // the event is swallowed.
        if (event->type() == QEvent::Wheel)
            return true;
        // The second press of a quick pair arrives as a double click and would change the tab like
        // a plain press, so both are caught.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        const int index = m_tabs->tabBar()->tabAt(me->position().toPoint());
        // Clicks beside the tabs, on the current tab or with another button change nothing, so the
        // tab bar handles them as usual.
        if (index < 0 || index == m_tabs->currentIndex() || me->button() != Qt::LeftButton)
            return false;
        // The handler makes the change itself if it agrees. Returning true keeps the press from
        // the tab bar, so after a refusal the old tab simply stays.
        m_change(m_tabs->widget(index));
        return true;
    }

private:
    QTabWidget *m_tabs;
    std::function<void(QWidget *)> m_change;
};

// The eleven Translations menu items that need a loaded language.
const char *const kLanguageItems[] = {"mnuTrCascadeChanges",  "mnuRevisions",      "mnuTrUnprotect",
                                      "mnuTrDisplay",         "mnuTrViewErrorLog", "mnuTrExport",
                                      "mnuTrImport",          "mnuTrReports",      "mnuTrCompactandRepair",
                                      "mnuTrDealwithDuplicatedText", "mnuTrSaveTranslationtoaNewProject"};

// Moves the named controls, in order, into a layout.
void Gather(TfrmMain &f, QBoxLayout *into, std::initializer_list<const char *> names)
{
    // Names without a control are passed over, so the row closes up around a missing one.
    for (const char *n : names)
        if (auto *w = qobject_cast<QWidget *>(f.Control(QLatin1String(n)))) {
            w->setParent(into->parentWidget());
            into->addWidget(w);
        }
}

} // namespace

TTrPageRegistry &TfrmMain::TrPages()
{
    if (!m_trPages)
        m_trPages = std::make_unique<TTrPageRegistry>();
    return *m_trPages;
}

void TfrmMain::SetLanguageManager(std::function<bool(const QString &)> manager)
{
    // Call this after ConnectTranslationMode, which leaves the button disabled. An empty function
    // is allowed and disables the button again.
    ShowLanguageManager = std::move(manager);
    fldTrLanguageButton->setEnabled(bool(ShowLanguageManager));
}

// Does the whole wiring in one call and must not run twice: a second run would double the
// connections, put a second guard on the tabs and add another "Do not send" box.
void TfrmMain::ConnectTranslationMode()
{
    SetTranslationPages(std::make_unique<TMainTranslationPages>(*this));
    TrPages();

    // The window's texts and their controls are one value.
    fldTrLanguage.Bind([this](const QString &v) {
        // The comparison ends the round trip: text set here raises textChanged, which goes back
        // into fldTrLanguage. It also spares the cursor, which setText would move to the end while
        // the author types.
        if (fldTrLanguageEdit->text() != v)
            fldTrLanguageEdit->setText(v);
    });
    connect(fldTrLanguageEdit, &QLineEdit::textChanged, this, [this](const QString &v) { fldTrLanguage.SetFromControl(v); });
    fldTrTitle.Bind([this](const QString &v) {
        if (fldTrTitleEdit->text() != v) {
            fldTrTitleEdit->setText(v);
            // A page's title is shown from its start, as a narrow field would otherwise show its end.
            fldTrTitleEdit->setCursorPosition(0);
        }
    });
    connect(fldTrTitleEdit, &QLineEdit::textChanged, this, [this](const QString &v) {
        // The value is stored before the change handler runs, so the handler finds the new title
        // in fldTrTitle.
        fldTrTitle.SetFromControl(v);
        fldTrTitleChange(v);
    });
    // Editable so that it can show a revision that is not in its list, with a read-only line so
    // that the author can only choose from the list.
    fldRevisionTEdit->setEditable(true);
    fldRevisionTEdit->lineEdit()->setReadOnly(true);
    fldRevisionT.Bind([this](const QString &v) {
        if (fldRevisionTEdit->currentText() != v)
            fldRevisionTEdit->setEditText(v);
    });
    connect(fldRevisionTEdit, &QComboBox::editTextChanged, this, [this](const QString &v) { fldRevisionT.SetFromControl(v); });
    // textActivated comes only from a choice by the author, so text set by the program updates
    // fldRevisionT through the connection above but does not run fldRevisionTSelect.
    connect(fldRevisionTEdit, &QComboBox::textActivated, this, [this](const QString &v) {
        fldRevisionT.SetFromControl(v);
        fldRevisionTSelect(v);
    });
    connect(fldTrTitleOriginal, &QLineEdit::textChanged, this, [this](const QString &v) { fldTrTitleOriginalChange(v); });

    // The language button opens the Language Manager, which is not part of the program yet.
    connect(fldTrLanguageButton, &QAction::triggered, this, [this] { fldTrLanguageButtonClick(); });
    fldTrLanguageButton->setEnabled(false);
    connect(fldTrLanguageEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popTrLanugage->popup(fldTrLanguageEdit->mapToGlobal(p)); });
    connect(mnuTr, &QMenu::aboutToShow, this, [this] { mnuTrClick(); });
    // Hidden until ShowUnloadLanguageCommand shows it; ClearTranslationSide hides it again.
    if (QAction *unload = Action(QStringLiteral("mnuPopTrUnloadthisLanguage")))
        unload->setVisible(false);

    // The guard sees mouse input only. Code that wants the save questions must go through
    // ChangeTrContentsTab, not set the current tab itself.
    new TTabChangeGuard(pcTrContents, [this](QWidget *page) { ChangeTrContentsTab(page); });
    connect(pcTranslations, &QTabWidget::currentChanged, this, [this](int) { pcTranslationsTabClick(); });
    // activated comes from the author's choice alone, so refilling the revisions in
    // LoadTranslationSide does not set off the filter. Both filter boxes share one handler.
    connect(cmbRevision, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbRevisionSelect(); });
    connect(cmbTrStatusFilter, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbRevisionSelect(); });

    // The labels the text table made go beside the fields they caption; the status buttons
    // open the row, ahead of the title.
    auto *top = static_cast<QBoxLayout *>(pnlTranslationsTop->layout());
    auto *titleRow = qobject_cast<QWidget *>(Control(QStringLiteral("pnlTrTitleRow")));
    for (const char *n : {"btnTrStatusRed", "btnTrStatusAmber", "btnTrStatusGreen"})
        if (auto *b = qobject_cast<QWidget *>(Control(QLatin1String(n)))) {
            top->removeWidget(b);
            // The place is looked up again for each button, after it was taken out, so they keep
            // their order. With the title row at 0, red goes to 0, amber to 1, green to 2, and the
            // title ends at 3.
            top->insertWidget(top->indexOf(titleRow), b);
        }
    if (auto *lab = qobject_cast<QWidget *>(Control(QStringLiteral("labRevisionT")))) {
        lab->setParent(pnlTranslationsTop);
        top->insertWidget(top->indexOf(fldRevisionTEdit), lab);
    }
    // Nothing is tested here: the row panel must exist and have a box layout before this method
    // runs.
    auto *origRow = static_cast<QBoxLayout *>(qobject_cast<QWidget *>(Control(QStringLiteral("pnlTrOriginalRow")))->layout());
    Gather(*this, origRow, {"labTrOriginal", "imgLocked", "imgUnlocked", "btnCopyOriginalToTr"});
    // The stretch takes the spare width, so the gathered controls stay together at the start of
    // the row.
    origRow->addStretch(1);
    // The text table gives the copy button only its hint: it carries its own caption, in full.
    if (auto *copy = qobject_cast<QToolButton *>(Control(QStringLiteral("btnCopyOriginalToTr")))) {
        copy->setAutoRaise(false);
        copy->setToolButtonStyle(Qt::ToolButtonTextOnly);
        copy->setText(QStringLiteral("Copy Original Text to the Translation"));
    }
    // The contents tab's two views each carry the button that shows the other.
    static_cast<QBoxLayout *>(tsTrHT->layout())->insertWidget(0, qobject_cast<QWidget *>(Control(QStringLiteral("btnShowTrNav"))));
    static_cast<QBoxLayout *>(tsTrNav->layout())->insertWidget(0, qobject_cast<QWidget *>(Control(QStringLiteral("btnShowTrC"))));
    if (auto *w = qobject_cast<QWidget *>(Control(QStringLiteral("pnlTrContentsButtons"))))
        w->hide();
    // The label that shows when a heading has no help text, behind the editors.
    if (auto *lab = qobject_cast<QLabel *>(Control(QStringLiteral("labNoTextToTranslateThisPage")))) {
        lab->setParent(pnlTrRvEdits);
        lab->setWordWrap(true);
        lab->setAlignment(Qt::AlignCenter);
        pnlTrRvEdits->layout()->addWidget(lab);
    }
    // The eight exclusion boxes in the order the page's fields fill them, one a row: in two
    // columns their captions (Italian) made the translated page's side, beside the original's,
    // wider than a screen of 1,024 pixels leaves the Help Text page.
    auto *grpEx = qobject_cast<QGroupBox *>(Control(QStringLiteral("grpTrExcludes")));
    auto *exLay = static_cast<QGridLayout *>(grpEx->layout());
    const struct {
        const char *name;
        const char *caption;
    } boxes[] = {{"xbxTrHtmlHelp", "HtmlHelp"},         {"xbxTrWinHelp", "WinHelp"},
                 {"xbxTrWebsiteHelp", "Website Help"},   {"xbxTrPrintableDoc", "Printable Document"},
                 {"xbxTrRtf", "RTF Document"},           {"xbxTrPDF", "PDF"},
                 {"xbxTrPocketPC", "PocketPC Help"},     {"xbxWxWidgets", "wxWidgets Help"}};
    int i = 0;
    for (const auto &b : boxes) {
        auto *box = qobject_cast<QCheckBox *>(Control(QLatin1String(b.name)));
        // A box that already exists is reused with its caption; a missing one is made and
        // registered, so that a lookup by name finds it either way.
        if (!box) {
            box = new QCheckBox(QLatin1String(b.caption), grpEx);
            Register(box, QLatin1String(b.name));
        }
        box->setParent(grpEx);
        // One row for each box in column 0, so the order of the table is the order on screen:
        // xbxTrHtmlHelp in row 0, xbxWxWidgets in row 7.
        exLay->addWidget(box, i, 0);
        ++i;
    }
    // Stands outside the group box, as the second item of the layout that holds the group.
    auto *noSend = new QCheckBox(QStringLiteral("Do not send this page to the Translator"), grpEx->parentWidget());
    Register(noSend, QStringLiteral("xbxTrDoNotSend"));
    static_cast<QBoxLayout *>(grpEx->parentWidget()->layout())->insertWidget(1, noSend);

    if (QAction *a = Action(QStringLiteral("popTrContentsExpand")))
        connect(a, &QAction::triggered, this, [this] { popTrContentsExpandClick(); });
    if (QAction *a = Action(QStringLiteral("popTrContentsCollapse")))
        connect(a, &QAction::triggered, this, [this] { popTrContentsCollapseClick(); });
    if (QAction *a = Action(QStringLiteral("popTrContentsPrint")))
        connect(a, &QAction::triggered, this, [this] { popTrContentsPrintClick(); });
    if (QAction *a = Action(QStringLiteral("popTrTPrintTranslationList")))
        connect(a, &QAction::triggered, this, [this] { popTrTPrintTranslationListClick(); });
    if (auto *b = qobject_cast<QAbstractButton *>(Control(QStringLiteral("btnShowTrNav"))))
        connect(b, &QAbstractButton::clicked, this, [this] { btnShowTrNavClick(); });
    if (auto *b = qobject_cast<QAbstractButton *>(Control(QStringLiteral("btnShowTrC"))))
        connect(b, &QAbstractButton::clicked, this, [this] { btnShowTrCClick(); });

    ConnectTranslatedLists();
    ConnectTranslatedPage();
    ConnectTrStatus();
}

void TfrmMain::ConnectTranslationEditors()
{
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll}) {
        // The editor is captured by value, so each handler keeps its own; a reference to the loop
        // variable would not outlive the loop.
        ed->OnEnter = [this, ed] { rvTrScrollEnter(ed); };
        ed->OnCurTextStyleChanged = [this] { rvTrScrollCurTextStyleChanged(); };
        ed->OnChange = [this] { rvTrScrollChange(); };
    }
    ConnectTrEditorKeys();
}

void TfrmMain::fldTrLanguageButtonClick()
{
    // No language change while a page is being saved, and none without a manager to ask.
    if (BO_SAVING_PAGE || !ShowLanguageManager)
        return;
    try {
        // Open edits are saved while the old language is still loaded, before anything can replace
        // the lists and pages.
        btnSaveProjectClick(fldTrLanguageButton);
        // Down for the whole change, so that TranslatedPageLoaded answers false while old and new
        // contents are mixed.
        BO_TR_READY = false;
        if (ShowLanguageManager(fldTrLanguage)) {
            pcMain->setCurrentWidget(tsTranslations);
            if (dm)
                dm->LoadTranslationLanguage(fldTrLanguage);
            // Lets waiting events run first, so the test below sees the focus the load has settled
            // on, and chooses the first page only if there is none.
            ProcessMessages();
            if (!vtTrT->FocusedNode())
                if (PVirtualNode first = vtTrT->GetFirst()) {
                    vtTrT->ClearSelection();
                    vtTrT->SetSelected(first, true);
                    vtTrT->SetFocusedNode(first);
                }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldTrLanguageButtonClick exception: ") + What(e));
    }
    // Stands after the try block, so the flag comes back up after a load, a cancelled choice and
    // an exception alike.
    BO_TR_READY = true;
    QApplication::restoreOverrideCursor();
}

void TfrmMain::mnuTrClick()
{
    try {
        const bool language = !fldTrLanguage.isEmpty();
        // Worked out each time the menu opens, so loading or unloading a language need not update
        // the items.
        for (const char *name : kLanguageItems)
            if (QAction *a = Action(QLatin1String(name)))
                a->setEnabled(language);
    } catch (const std::exception &e) {
        // Only which items are enabled; each checks its language itself.
        LogErrorLine(QStringLiteral("TfrmMain.mnuTrClick"), What(e));
    }
}

void TfrmMain::LoadTrControls()
{
    LogMessage(QStringLiteral("LoadTrControls"));
    if (BO_TR_CONTROLS_LOADED)
        return;
    // Raised before the docking starts, so a docking that fails is logged once and not tried
    // again, and a call from within it returns at once.
    BO_TR_CONTROLS_LOADED = true;
    try {
        TTrPageRegistry::DockHooks hooks;
        hooks.Log = [](const QString &line) { LogMessage(line); };
        // The registry knows host panels by name only; this turns a name into the window's
        // control, or null if there is none.
        hooks.MainHostPanel = [this](const QString &name) { return qobject_cast<QWidget *>(Control(name)); };
        hooks.WireEditor = [this](RichViewEdit *ed, bool) {
            ed->OnEnter = [this, ed] { rvTrScrollEnter(ed); };
            ed->OnRVDblClick = [this, ed](RVEditorBase &, int, const QString &, int) {
                // Set here as well as in OnEnter, so that the double-click handler and the toolbar
                // work on the editor that was clicked.
                ActiveTrEditor = ed;
                rvTrScrollRVDblClick(ed);
            };
            ed->OnCurTextStyleChanged = [this] { rvTrScrollCurTextStyleChanged(); };
        };
        hooks.ScreenFont = ScreenFontName.isEmpty() ? QStringLiteral("Tahoma") : ScreenFontName;
        TrPages().Dock(hooks);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadTrControls exception: ") + What(e));
    }
}

bool TfrmMain::TranslationsTabShown() { return pcMain && pcMain->currentWidget() == tsTranslations; }

void TfrmMain::ShowMessagePanel(const QString &text)
{
    labMsgPanelCaption->setText(text);
    labMsgPanelCaption->adjustSize();
    // The caption's offset is repeated on the far side as the margin. A caption 200 wide at x 12
    // gives a panel 224 wide; the height follows the same rule.
    const int width = labMsgPanelCaption->width() + 2 * labMsgPanelCaption->x();
    pnlMessages->resize(width, labMsgPanelCaption->height() + 2 * labMsgPanelCaption->y());
    // Centred over the main tabs: with 1,000 of width and a panel of 224 the left edge is at 388.
    // A height already above 0 is kept, otherwise the panel goes to 60.
    pnlMessages->move(pcMain->width() / 2 - width / 2, pnlMessages->y() > 0 ? pnlMessages->y() : 60);
    // The gradient ends in $FF9966 (a pale blue).
    pnlMessages->setProperty("GradientColorStop", 16750950);
    // The same end colour as in the property above, with its bytes turned round: the number holds
    // blue first, a style sheet writes red first.
    pnlMessages->setStyleSheet(
        QStringLiteral("#pnlMessages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #6699ff); }"));
    // A hide still waiting from the load before would otherwise take this new panel away within
    // half a second.
    if (m_messagePanelHide)
        m_messagePanelHide->stop();
    pnlMessages->show();
    pnlMessages->raise();
}

void TfrmMain::HideMessagePanel()
{
    // A panel that is not standing has nothing to say "Completed" on.
    if (pnlMessages->isHidden())
        return;
    labMsgPanelCaption->setText(LoadStrW(QStringLiteral("IDS_COMPLETED")));
    labMsgPanelCaption->adjustSize();
    // Painted at once, since a caller still busy loading may not get back to the event loop before
    // the panel goes.
    pnlMessages->repaint();
    // One timer serves all loads, so the hide is connected once. Starting it while it runs begins
    // the half second anew.
    if (!m_messagePanelHide) {
        m_messagePanelHide = new QTimer(this);
        m_messagePanelHide->setSingleShot(true);
        m_messagePanelHide->setInterval(500);
        connect(m_messagePanelHide, &QTimer::timeout, pnlMessages, &QWidget::hide);
    }
    m_messagePanelHide->start();
}

void TfrmMain::ShowUnloadLanguageCommand()
{
    if (QAction *a = Action(QStringLiteral("mnuPopTrUnloadthisLanguage")))
        a->setVisible(true);
}

// Fills the translation side for the language already loaded in the data module: first the tabs
// and options, then the trees and the first page, then the other pages' fields, and last the
// revision boxes, which need the pages made. ClearTranslationSide is its counterpart.
void TfrmMain::LoadTranslationSide()
{
    SiMain().EnterMethod(QStringLiteral("LoadTranslationSide"));
    try {
        pcTranslations->setEnabled(true);
        if (auto *bar = barTrFormatting)
            bar->setEnabled(true);
        pcTranslations->setCurrentWidget(tsTrHelpText);
        pcTrEdit->setCurrentIndex(0);
        // Goes through the changing handler, so leaving the popups tab still saves first. If the
        // contents tab already shows, nothing happens.
        ChangeTrContentsTab(tsTrContents);
        // The four enable options follow project properties 0 to 3.
        const char *const enable[] = {"xbxTrEnableV", "xbxTrEnableS", "xbxTrEnableW", "xbxTrEnableD"};
        // The place in the array is the property's number: property 2 sets xbxTrEnableW. Any value
        // but "Yes", an empty one too, clears the box.
        for (int n = 0; n < 4; ++n)
            if (auto *box = qobject_cast<QCheckBox *>(Control(QLatin1String(enable[n]))))
                box->setChecked(GetProjectProperty(n) == QLatin1String("Yes"));
        // Read before the pages load their fields, because a page can ask its host for the
        // direction while it does so.
        BO_TR_RIGHT_TO_LEFT = GetTrProjectProperty(20) == QLatin1String("Yes");
        TrPages().LoadFields(QStringLiteral("TfrmMainTrGeneralW"));
        TrPages().LoadFields(QStringLiteral("TfrmMainTrGeneral"));

        // While this is down, TranslatedPageLoaded answers false, so the focus changes made below
        // are not taken for a page ready to be saved.
        BO_TR_TREES_READY = false;
        LoadVTrContentsTree();
        pcTrC->setCurrentWidget(tsTrNav);
        I_TR_CURRENT_TOPIC_ID = -1;
        if (PVirtualNode first = vtTrT->GetFirst()) {
            vtTrT->ClearSelection();
            vtTrT->SetSelected(first, true);
            vtTrT->SetFocusedNode(first);
        }
        BO_TR_TREES_READY = true;
        BO_VTC_READY = true;
        // Loads the first page explicitly, now that the flags are up. A language without pages
        // gets empty editors, so nothing of the previous language stays in them.
        if (vtTrT->FocusedNode())
            vtTrTFocusChanged(vtTrT, vtTrT->FocusedNode());
        else
            ClearTranslationEditors();

        LoadVTrPopupsTree();
        // No popup is opened yet. With -1 here, the first visit to the popups tab takes the first
        // entry of the list.
        I_TR_CURRENT_POPUP_ID = -1;
        for (const char *form : {"TfrmMainTrIndex", "TfrmMainTrDoc", "TfrmMainTrWeb", "TfrmMainTrV", "TfrmMainTrStrings"})
            TrPages().LoadFields(QLatin1String(form));

        // The revisions: "All" and every revision of the language.
        QStringList revisions;
        // Without an open revisions table the list stays empty, and the filter box offers "All"
        // alone.
        if (dm && dm->dsTrR.Active())
            for (dm->dsTrR.First(); !dm->dsTrR.Eof(); dm->dsTrR.Next())
                revisions << dm->dsTrR.FieldByName(u"TrRevision").AsString();
        cmbRevision->clear();
        cmbRevision->addItem(LoadStrW(QStringLiteral("IDS_ALL")));
        cmbRevision->addItems(revisions);
        // Clearing the box also clears its text, and through the binding fldRevisionT as well, so
        // the open page's revision is kept aside and put back. This box has no "All", since it
        // names the revision of one page.
        const QString shown = fldRevisionT;
        fldRevisionTEdit->clear();
        fldRevisionTEdit->addItems(revisions);
        fldRevisionTEdit->setEditText(shown);
        if (frmMainTrIndex)
            frmMainTrIndex->FillRevisionBox(revisions);
        TrPages().AssignRevisionComboItems(revisions);
        // The right-to-left switch and the author's two boxes, once every page is filled.
        TrPages().LanguageLoaded();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadTranslationSide exception: ") + What(e));
        // After a failure the flag must not stay down, or page storage would go on treating every
        // translated page as not loaded.
        BO_TR_TREES_READY = true;
    }
    SiMain().LeaveMethod(QStringLiteral("LoadTranslationSide"));
}

void TfrmMain::ClearTranslationEditors()
{
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll, rvTrOriginalNonscroll, rvTrOriginal}) {
        ed->Clear();
        ed->Format();
        // Comes after Clear and Format, so that emptying the editor does not count as an edit;
        // BO_TR_RV_MODIFIED is reset last for the same reason.
        ed->SetModified(false);
    }
    // The names belong to the documents just removed; kept, they would make DocumentUnreadable
    // answer true for the next page.
    TrUnreadableDocuments.clear();
    BO_TR_RV_MODIFIED = false;
}

// Empties the lists, editors and fields without saving anything, and clears the modified marks
// too, so edits have to be saved before this is called.
void TfrmMain::ClearTranslationSide()
{
    // Emptying a list takes its focused entry away; with the flag down that moment does not pass
    // for a loaded page.
    BO_TR_TREES_READY = false;
    for (VirtualTree *t : {vtTrT, vtTrC, vtTrP})
        t->Clear();
    BO_TR_TREES_READY = true;
    I_TR_CURRENT_TOPIC_ID = I_TR_CURRENT_POPUP_ID = -1;
    ClearTranslationEditors();
    fldTrTitle.clear();
    fldTrTitleOriginal->clear();
    fldRevisionT.clear();
    cmbRevision->clear();
    TrPages().ClearFields({QStringLiteral("TfrmMainTrIndex"), QStringLiteral("TfrmMainTrV"), QStringLiteral("TfrmMainTrGeneral")});
    for (QWidget *tab : {tsTrContents, tsTrPopups})
        pcTrContents->setTabIcon(pcTrContents->indexOf(tab), QIcon());
    for (int n = 0; n < pcTranslations->count(); ++n)
        pcTranslations->setTabIcon(n, QIcon());
    // LoadTranslationSide enables the tabs again, so they cannot be used between two languages.
    pcTranslations->setEnabled(false);
    if (QAction *a = Action(QStringLiteral("mnuPopTrUnloadthisLanguage")))
        a->setVisible(false);
    // The emptied lists' tabs count nothing any more.
    RefreshPageCountCaptions();
}

bool TfrmMain::ChangeTrContentsTab(QWidget *page)
{
    // Staying on the same tab asks nothing and saves nothing. A null page counts as agreed too.
    if (!page || pcTrContents->currentWidget() == page)
        return true;
    bool allow = true;
    // When it agrees, the handler has usually switched the tab already, because the lists must
    // show before they load; the call below then changes nothing. The result tells whether the
    // change was allowed.
    pcTrContentsChanging(pcTrContents->indexOf(page), allow);
    if (allow)
        pcTrContents->setCurrentWidget(page);
    return allow;
}

void TfrmMain::pcTrContentsChanging(int, bool &allowChange)
{
    if (!BO_FormLoaded)
        return;
    try {
        // A Cancel in a save question keeps the tab and the page with its edits.
        BO_SAVE_CANCELLED = false;
        // The save returns no answer; a Cancel comes back through BO_SAVE_CANCELLED. That is why
        // the flag is lowered before the call and again after it was read, so an old Cancel cannot
        // stop a later change.
        btnSaveProjectClick(pcTrContents);
        if (BO_SAVE_CANCELLED) {
            BO_SAVE_CANCELLED = false;
            allowChange = false;
            return;
        }
        // The direction comes from the tab being left, not from the index passed in, so the
        // current tab must still be the old one here.
        const bool toPopups = pcTrContents->currentWidget() == tsTrContents;
        // Enters a list in one of three ways: back to the remembered page, blank fields if the
        // list is empty, or its first entry. The remembered id is taken by reference, so it is the
        // window's own field that is reset.
        const auto enterList = [&](VirtualTree *list, int &remembered, const std::function<void(PVirtualNode)> &load) {
            if (remembered > 0) {
                GetNodeWithIDAndMakeCurrent(list, remembered);
                // Reset before the load, so the handler does not take the page for one already
                // open. With 57 remembered, entry 57 gets the focus, the field becomes -1, and the
                // entry is then loaded.
                remembered = -1;
                load(list->FocusedNode());
            } else if (!list->GetFirst()) {
                // An empty list has no entry to load, so titles and original texts are blanked
                // here; the translated text was cleared before the list is entered.
                fldTrTitle.clear();
                fldTrTitleOriginal->clear();
                for (RichViewEdit *ed : {rvTrOriginalNonscroll, rvTrOriginal}) {
                    ed->Clear();
                    ed->Format();
                }
            } else {
                PVirtualNode first = list->GetFirst();
                list->ClearSelection();
                list->SetSelected(first, true);
                list->SetFocusedNode(first);
                list->ScrollIntoView(first);
                remembered = -1;
                load(list->FocusedNode());
                // The load can leave the list without a focused entry, so the first one is focused
                // once more.
                if (!list->FocusedNode()) {
                    list->SetSelected(first, true);
                    list->SetFocusedNode(first);
                }
            }
        };
        // The translation and the original are changed as a pair, so their texts stay level with
        // each other.
        QSplitter *splitters[] = {splitTrScrollNonscroll, splitTrScrollNonscrollOriginal};
        if (toPopups) {
            LogMessage(QStringLiteral("Changing from TrContents to TrPopup tab"));
            // The topic is stored while the editors still hold it; they are emptied just below. A
            // false result keeps the tab, with nothing cleared.
            if (!SaveTrTopicHelpText(false)) {
                allowChange = false;
                BO_TR_TOPIC_LEAVE_OK = true;
                return;
            }
            for (RichViewEdit *ed : {rvTrScroll, rvTrNonscroll}) {
                ed->Clear();
                ed->Format();
            }
            // Taken before the upper part is hidden; afterwards its size would be 0, and the way
            // back would have no position to restore.
            if (!splitTrScrollNonscroll->sizes().isEmpty())
                TrNonscrollSplitterPos = splitTrScrollNonscroll->sizes().value(0);
            // Popups have no non-scrolling region.
            for (QSplitter *s : splitters) {
                s->widget(0)->hide();
                s->setSizes({0, 1});
                // Without a handle the author cannot drag the hidden upper region open.
                s->setHandleWidth(0);
            }
            // The list is entered by its own tab: the page loads once it shows.
            pcTrContents->setCurrentWidget(tsTrPopups);
            enterList(vtTrP, I_TR_CURRENT_POPUP_ID, [this](PVirtualNode n) { vtTrPFocusChanged(vtTrP, n); });
        } else {
            LogMessage(QStringLiteral("Changing from TrPopup to TrContents tab"));
            if (!SaveTrPopupHelpText(false)) {
                allowChange = false;
                BO_TR_POPUP_LEAVE_OK = true;
                return;
            }
            rvTrScroll->Clear();
            rvTrScroll->Format();
            for (QSplitter *s : splitters) {
                s->widget(0)->show();
                s->setHandleWidth(6);
                const int total = std::max(1, s->height());
                // Neither size may fall below what the splitter can use. With a height of 500 and
                // a position of 120 the parts are 120 and 380; with a height of 100 the lower part
                // gets 1 and not -20.
                s->setSizes({TrNonscrollSplitterPos, std::max(1, total - TrNonscrollSplitterPos)});
            }
            pcTrContents->setCurrentWidget(tsTrContents);
            // Topics stand in two lists, so the one whose view is showing is entered; the handler
            // gets the same list.
            VirtualTree *list = VisibleTrTopicList();
            enterList(list, I_TR_CURRENT_TOPIC_ID, [this, list](PVirtualNode n) { vtTrTFocusChanged(list, n); });
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("pcTrContentsChanging exception: ") + What(e));
    }
}

void TfrmMain::pcTranslationsTabClick()
{
    try {
        QWidget *active = pcTranslations->currentWidget();
        if (active == tsTrStrings && pnlMainTrStringsParent)
            pnlMainTrStringsParent->updateGeometry();
        const bool helpText = active == tsTrHelpText;
        // These edit commands work on the help text editors, so they go off on every other tab;
        // names without a control are skipped.
        for (const char *n : {"btnRvFind", "btnReplace", "btnRvCopy", "btnRvPaste"})
            if (auto *b = qobject_cast<QWidget *>(Control(QLatin1String(n))))
                b->setEnabled(helpText);
        for (const char *n : {"mnuEditFind", "mnuEditReplace", "mnuEditCopy", "mnuEditPaste"})
            if (QAction *a = Action(QLatin1String(n)))
                a->setEnabled(helpText);
        // Entering the variables: a list without a focused entry gets its first one; an
        // unedited first variable is loaded afresh (away to the last and back), so that the
        // tab shows what the translation holds now.
        if (active == tsTrV && frmMainTrV)
            if (VirtualTree *list = frmMainTrV->vtTrV; PVirtualNode first = list->GetFirst()) {
                const auto focus = [list](PVirtualNode n) {
                    // The old selection goes first, so exactly one entry is selected, and the
                    // focus comes last because it is what loads the variable.
                    list->ClearSelection();
                    list->SetSelected(n, true);
                    list->SetFocusedNode(n);
                };
                if (!list->FocusedNode()) {
                    focus(first);
                } else if (list->FocusedNode() == first && !frmMainTrV->rvTrV->Modified()) {
                    focus(list->GetLast());
                    focus(first);
                }
            }
        // Has to follow the loop above, which has just switched the Find button off for this tab.
        if (pcMain->currentWidget() == tsTranslations && active == tsTrStrings)
            if (auto *b = qobject_cast<QWidget *>(Control(QStringLiteral("btnRvFind"))))
                b->setEnabled(true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("pcTranslationsTabClick exception: ") + What(e));
    }
}

void TfrmMain::rvTrScrollEnter(RichViewEdit *editor)
{
    try {
        // Set before the style call below, which reads its style from ActiveTrEditor.
        ActiveTrEditor = editor;
        RVAControlPanel1.SetDefaultControl(editor);
        rvTrScrollCurTextStyleChanged();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrScrollEnter exception: ") + What(e));
    }
}

void TfrmMain::rvTrScrollCurTextStyleChanged()
{
    if (BO_CLOSING || !ActiveTrEditor)
        return;
    // Tells the handlers of the style boxes that the program is changing them, so the values shown
    // are not applied to the text as if the author had chosen them.
    BO_UPDATING_STYLE_COMBOS = true;
    try {
        const int styleNo = ActiveTrEditor->CurTextStyleNo();
        const RVStyle &sheet = ActiveTrEditor->Style();
        if (sheet.TextStyles.IsValid(styleNo)) {
            const RVTextStyle &ts = sheet.TextStyles[styleNo];
            // Style 0 is shown by the default style's own name; any other goes through the name
            // map, which turns the stored name into the one displayed.
            const QString display = styleNo == 0 ? DefaultTextStyleName : StyleDisplayName(StyleNameMap, ts.StyleName);
            int chosen = -1;
            for (int i = 0; i < cmbTrS->count(); ++i)
                if (cmbTrS->itemText(i) == display) {
                    chosen = i;
                    break;
                }
            // A style missing from the box leaves -1, so the box shows no choice and not the style
            // of the previous text.
            cmbTrS->setCurrentIndex(chosen);
            if (cmbFontTr) {
                // Found without regard to case. A font that is not in the list gives -1, and
                // setEditText then still shows its name; the sizes below work the same way.
                cmbFontTr->setCurrentIndex(cmbFontTr->findText(ts.FontName, Qt::MatchFixedString));
                cmbFontTr->setEditText(ts.FontName);
            }
            if (cmbSizesTr) {
                const QString size = QString::number(ts.Size);
                cmbSizesTr->setCurrentIndex(cmbSizesTr->findText(size));
                cmbSizesTr->setEditText(size);
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrScrollCurTextStyleChanged exception: ") + What(e));
    }
    // Outside the try block, so an exception cannot leave the flag up and the boxes without
    // effect.
    BO_UPDATING_STYLE_COMBOS = false;
}

void TfrmMain::OpenTranslatedPageFromCommandLine(int id, bool popup, const QString &value)
{
    pcMain->setCurrentWidget(tsTranslations);
    bool found = false;
    if (popup) {
        // The tab change can be refused by a save question, so the popup is looked up only after
        // it was allowed. The id is tested first, and the entry made current only if the list has
        // it.
        if (ChangeTrContentsTab(tsTrPopups) && TrNodeWithID(vtTrP, id))
            found = GetNodeWithIDAndMakeCurrent(vtTrP, id);
    } else {
        ChangeTrContentsTab(tsTrContents);
        if (TrNodeWithID(VisibleTrTopicList(), id))
            found = GetNodeWithIDAndMakeCurrent(VisibleTrTopicList(), id);
    }
    // The value is used for the message alone; the search goes by id.
    if (!found)
        MessageBox(QStringLiteral("Topic ID: ") + value + QStringLiteral(" does not exist."), QStringLiteral("Quorvane"));
}

// Both lists hold the translated topics, so code that sets or reads the focus asks here which of
// them the author sees.
VirtualTree *TfrmMain::VisibleTrTopicList() const { return pcTrC->currentWidget() == tsTrNav ? vtTrT : vtTrC; }

PVirtualNode TfrmMain::TrNodeWithID(VirtualTree *tree, int id) { return GetNodeWithID(tree, id); }

} // namespace qv
