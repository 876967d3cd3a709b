// The main window's editor parts: the page editors' events, the hidden templates of the
// embedded objects, the find window, the ruler and the insert-table action, and the menu
// items the editor commands answer.

#include "mainwindow/qv_Main.h"

#include "mainwindow/tools/qv_Main_ToolsHosts.h"
#include "tools/qv_Find.h"
#include "tools/qv_FindHost.h"
#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/zelButtonPanel.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QMenu>

namespace qv {

namespace {
// OnClick of an editor: a press of the left button in its viewport.
class TEditorClickFilter : public QObject {
public:
    // The filter is a child of the given parent and is deleted with it, so the callback must stay
    // valid as long as that parent lives.
    TEditorClickFilter(QObject *parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_onClick();
        // The event is only observed; returning true would keep the mouse event from the editor,
        // and the caret and selection would suffer.
        return false;
    }

private:
    std::function<void()> m_onClick;
};

// The find window is made with the main window, before the UI language is read: it takes the
// language's texts when it is shown first in that language (before its own show handler).
class TFindTextsOnShow : public QObject {
public:
    // The window is both parent and target, so the filter cannot outlive it. The language comes
    // through a function so that its value at the time of showing counts, not that at start-up.
    TFindTextsOnShow(TfrmFind *find, std::function<QString()> language)
        : QObject(find), m_find(find), m_language(std::move(language))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_find && event->type() == QEvent::Show) {
            const QString now = m_language();
            // First shown in English, the texts load; shown again in English, they do not; after a
            // switch to German the next showing loads them once more. m_applied makes the first
            // showing load them whatever the language string is.
            if (!m_applied || now != m_shownIn) {
                m_applied = true;
                m_shownIn = now;
                m_find->LoadInternationalStrings();
            }
        }
        return false;
    }

private:
    TfrmFind *m_find;
    std::function<QString()> m_language;
    bool m_applied = false;
    QString m_shownIn;
};
} // namespace

// Runs once during the set-up of the main window. Parts must be created and registered before the
// code further down looks them up by name, so the order of the blocks matters.
void TfrmMain::BuildEditorParts()
{
    InstallEditorAdaptations();

    // The hidden templates.
    pnlHidden = new QWidget(this);
    pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
    // Hidden so that the panel takes no room in the window; it is registered so that it can be
    // found by name like a control from the form design.
    pnlHidden->hide();
    Register(pnlHidden, QStringLiteral("pnlHidden"));
    hsTemplate = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    hsTemplate->SetProperty(QStringLiteral("Cursor"), qlonglong(crJump));
    hsTemplate->SetProperty(QStringLiteral("HotSpotCursor"), qlonglong(crJump));
    auto tag = std::make_unique<TzelButtonPanel>();
    // The caption is set through the concrete type before ownership moves to the member;
    // afterwards the local pointer is empty. The expandable paragraph below is done the same way.
    tag->SetCaption(QStringLiteral("<TAG>"));
    tagTemplate = std::move(tag);
    auto exp = std::make_unique<TExpandablePara>();
    exp->SetCaption(QStringLiteral("ExpandableParaTemplate"));
    ExpandableParaTemplate = std::move(exp);
    btnBookmarkTemplate = RVControlRegistry::Instance().Create(QStringLiteral("TElGraphicButton"));
    btnBookmarkTemplate->SetProperty(QStringLiteral("Hint"), QStringLiteral("Hello"));
    btnBookmarkTemplate->SetProperty(QStringLiteral("Width"), qlonglong(25));
    btnBookmarkTemplate->SetProperty(QStringLiteral("Height"), qlonglong(25));
    imgConditionInclude = ConditionIncludePicture();
    imgConditionExclude = ConditionExcludePicture();

    // The page editors' events.
    for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
        // ed is captured by value, so each handler keeps its own editor; a reference would dangle
        // once the loop is over.
        ed->OnEnter = [this, ed] { RvScrollEnter(ed); };
        ed->OnChange = [this, ed] { rvScrollChange(ed); };
    }
    for (RichViewEdit *ed : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll})
        ed->OnControlResized = [this](RVEditorBase &e, int itemNo, RVControl *c) { rvScrollControlResized(e, itemNo, c); };
    // Entering a translation editor only records it. WorkingEditor and the spelling run over the
    // popups read it from there.
    for (RichViewEdit *ed : {rvTrScroll, rvTrNonscroll})
        ed->OnEnter = [this, ed] { ActiveTrEditor = ed; };
    // Mouse events of a scroll area arrive at its viewport, so a filter on the editor itself would
    // miss them.
    rvScroll->viewport()->installEventFilter(new TEditorClickFilter(rvScroll, [this] { rvScrollClick(); }));
    // Gives the commands an editor to work on before the user has entered one.
    ActiveEditor = rvScroll;
    ActiveTrEditor = rvTrScroll;
    BuildImageParts(); // embedded objects, images and OLE
    RVAControlPanel1.SetDefaultControl(rvScroll);

    // The ruler above the page editors, and the insert-table action.
    RVRuler1 = new RVRuler(pnlRvEdits);
    // Index 0 puts the ruler above the editors. With another kind of layout it stays a child of
    // the panel but is not placed.
    if (auto *box = qobject_cast<QBoxLayout *>(pnlRvEdits->layout()))
        box->insertWidget(0, RVRuler1);
    Register(RVRuler1, QStringLiteral("RVRuler1"));
    RVRuler1->SetEditor(rvScroll);
    rvActionInsertTable1 = std::make_unique<RVActionInsertTable>(&RVAControlPanel1);

    frmFind = new TfrmFind(this);
    // The find window needs its host before first use: ShowFindWindow returns without showing
    // anything while Host is null.
    frmFind->AdoptHost(MakeFindHost(*this));
    frmFind->installEventFilter(new TFindTextsOnShow(frmFind, [this] { return Settings.Language; }));
    Register(frmFind, QStringLiteral("frmFind"));

    // Menu items the text table does not hold.
    auto item = [this](QMenu *menu, const char *name, const QString &caption) {
        // An item that already exists under this name is reused, so its caption and place stay as
        // they are and no second entry appears in the menu.
        QAction *a = Action(QLatin1String(name));
        if (!a) {
            a = new QAction(caption, menu);
            Register(a, QLatin1String(name));
            menu->addAction(a);
        }
        return a;
    };
    // The divider goes in front of the convert command, or at the end of the menu if that action
    // is absent. Registering it lets mnuEditClick hide and show it by name.
    if (!Action(QStringLiteral("mnuEditPopupDivider"))) {
        QAction *divider = mnuEdit->insertSeparator(Action(QStringLiteral("mnuConverttoaTopic")));
        Register(divider, QStringLiteral("mnuEditPopupDivider"));
    }
    item(mnuFormat, "mnuFormatLine", QStringLiteral("Horizontal Line..."));
    if (!Control(QStringLiteral("popSpell"))) {
        auto *popSpell = new QMenu(this);
        Register(popSpell, QStringLiteral("popSpell"));
        item(popSpell, "AllPopups1", QStringLiteral("All Popups"));
    }
    // The Diagnosis menu may already hold the project tools' own diagnosis command.
    if (QAction *diag = Action(QStringLiteral("mnuDiagnosis"))) {
        // A submenu that is already there must be kept, as replacing it would lose the commands it
        // holds.
        if (!diag->menu())
            diag->setMenu(new QMenu(this));
        item(diag->menu(), "Showcharactercodes1", QStringLiteral("Show character codes"));
        item(diag->menu(), "Showstyleinfo1", QStringLiteral("Show style info"));
    }

    auto on = [this](const char *name, void (TfrmMain::*handler)()) {
        // A name without an action is skipped silently, so an item has to be registered before
        // this point to be connected at all.
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on("mnuPCut", &TfrmMain::mnuPCutClick);
    on("mnuPCopy", &TfrmMain::mnuPCopyClick);
    on("mnuPPaste", &TfrmMain::mnuPPasteClick);
    on("mnuPSelectAll", &TfrmMain::mnuPSelectAllClick);
    on("mnuEditFind", &TfrmMain::btnRvFindClick);
    on("mnuEditReplace", &TfrmMain::btnReplaceClick);
    on("mnuConvertToUnicode", &TfrmMain::mnuConvertToUnicodeClick);
    on("mnuFormatLine", &TfrmMain::mnuFormatLineClick);
    on("mnuClearProtectionSettings", &TfrmMain::mnuClearProtectionSettingsClick);
    on("mnuTableInsertTable", &TfrmMain::mnuTableInsertTableClick);
    on("AllPopups1", &TfrmMain::AllPopups1Click);
    on("Showcharactercodes1", &TfrmMain::Showcharactercodes1Click);
    on("Showstyleinfo1", &TfrmMain::Showstyleinfo1Click);
    on("mnuConditions", &TfrmMain::mnuConditionsClick);
    on("mnuInsertConditionBeginIf", &TfrmMain::mnuInsertConditionBeginIfClick);
    on("mnuInsertConditionEndIf", &TfrmMain::mnuInsertConditionEndIfClick);
    on("mnuExpandableParagraph", &TfrmMain::mnuExpandableParagraphClick);
    // These two are looked up as controls, not actions. Capturing name by value is enough, since
    // it points to a string literal that lasts for the whole run.
    for (const char *name : {"btnRvFind", "btnReplace"})
        if (auto *b = qobject_cast<QAbstractButton *>(Control(QLatin1String(name))))
            connect(b, &QAbstractButton::clicked, this,
                    [this, name] { QLatin1String(name) == QLatin1String("btnRvFind") ? btnRvFindClick() : btnReplaceClick(); });
    // The states of these menus depend on the tab and the caret, so they are worked out anew
    // whenever a menu is about to open.
    connect(mnuInsert, &QMenu::aboutToShow, this, [this] { mnuInsertClick(); });
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEditClick(); });
    connect(mnuFormat, &QMenu::aboutToShow, this, [this] { mnuFormatClick(); });
    // Called once now as well, so the Insert items are in a proper state before the menu is first
    // opened.
    mnuInsertClick();
    // The context menu, spelling, saving as, plain-text paste and the PDF object.
    BuildPageEditorMenus();
    // Links, anchors, following links, the link analyzer and window names.
    BuildLinkCommands();
}

// Gives the editor entered last on the current tab, and null on tabs without page editors, so
// callers must test the result.
RichViewEdit *TfrmMain::WorkingEditor() const
{
    if (pcMain->currentWidget() == tsContentsTopics)
        return ActiveEditor;
    if (pcMain->currentWidget() == tsTranslations)
        return ActiveTrEditor;
    return nullptr;
}

} // namespace qv
