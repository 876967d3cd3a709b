// Link translation and the translation editor's commands: a double click on a link opens
// the link dialog and the new text replaces the link's text while the link keeps its
// target (Ctrl moves to a bookmark of the same page), the hint over links, the style box of
// the translation toolbar and the preparation of the translation editor's context menu.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_HotImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_GetTrResponse.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace qv {

namespace {


// Wires the translation editors for links and menus, then handles what they report. ConnectTrLinks
// installs the handlers. They share ActiveTrEditor, which the double-click and context-menu
// handlers set before the shared code reads it. A double click on a link ends in one of three
// ways: a caret move with Ctrl, the insert-link command while unprotected editing is on, or the
// translate dialog, whose result is written back as one undo step. Opening a menu goes through
// popTrRvPopup, which recomputes the image and link items from the item at the caret.
QString TrLinksIniFile() { return kxIni ? kxIni->IniFile : QString(); }

// The order of the tests matters: negative style numbers stand for tables, controls and other
// non-text items, and IsValid must pass before the sheet is indexed.
bool IsTrLinkStyle(const RichViewEdit &ed, int styleNo)
{
    return styleNo >= 0 && ed.Style().TextStyles.IsValid(styleNo) && ed.Style().TextStyles[styleNo].Jump;
}

// A name without a registered action is passed over, so callers can list items that a menu may
// lack.
void SetTrShown(TfrmMain &f, const char *name, bool shown)
{
    if (QAction *a = f.Action(QLatin1String(name)))
        a->setVisible(shown);
}

// Puts the caret in front of the first anchor object whose hint is the name (cells too).
bool CaretBeforeAnchor(RVEditorBase &scope, const QString &name)
{
    // Walks the items in document order and goes into a table's cells as it meets them, so with
    // duplicate names the first one wins. The recursion returns true at once, which leaves the
    // caret in the cell editor where the anchor was found.
    for (int i = 0; i < scope.ItemCount(); ++i) {
        const int style = scope.GetItemStyle(i);
        if (style == rvsTable) {
            // The document is held in a local because table is a bare pointer taken from its
            // items; the cell editors themselves come from the scope.
            const RVDocument doc = scope.GetDocument();
            const RVTable *table = doc.Items()[size_t(i)].Table.get();
            for (int r = 0; table && r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (table->Cell(r, c))
                        if (RVEditorBase *cell = scope.CellEditor(i, r, c); cell && CaretBeforeAnchor(*cell, name))
                            return true;
            continue;
        }
        if (style != rvsControl)
            continue;
        const RVControl *c = scope.GetItemControl(i);
        if (c && c->ClassName() == QLatin1String("TRzToolButton") && c->StringProp(QStringLiteral("Hint")) == name) {
            scope.SetCaret(i, 0);
            return true;
        }
    }
    return false;
}

} // namespace

void TfrmMain::ConnectTrLinks()
{
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll}) {
        // The handler works on ActiveTrEditor and not on its argument, so the clicked editor has
        // to be made active before the call.
        ed->OnRVDblClick = [this, ed](RVEditorBase &, int, const QString &, int) {
            ActiveTrEditor = ed;
            rvTrScrollRVDblClick(ed);
        };
        // The handler already installed is kept and called after the new one; assigning without it
        // would silently drop that behaviour. Each run of this method wraps the handler once more,
        // so it is meant to run once per window.
        auto previousMove = ed->OnRVMouseMove;
        ed->OnRVMouseMove = [this, previousMove](RVEditorBase *e, int itemNo) {
            rvTrScrollMouseMove(e, itemNo);
            if (previousMove)
                previousMove(e, itemNo);
        };
    }
    // The activated signal comes from the user's choice only, so setting the box from code to show
    // the caret's style does not restyle the text.
    connect(cmbTrS, qOverload<int>(&QComboBox::activated), this, [this](int index) { cmbTrSSelect(index); });
    if (popTrRv) {
        // The image part of the menu: a separator before the image items and the reset item.
        QAction *firstImageItem = Action(QStringLiteral("mnuPopTrDeleteImage"));
        // Created only when no action has the name yet. If the delete item is absent,
        // firstImageItem is null and Qt appends the separator at the end of the menu.
        if (!Action(QStringLiteral("mnuPopTrBarImage"))) {
            auto *bar = new QAction(popTrRv);
            bar->setSeparator(true);
            Register(bar, QStringLiteral("mnuPopTrBarImage"));
            popTrRv->insertAction(firstImageItem, bar);
        }
        if (!Action(QStringLiteral("mnuPopTrResetImagetoOriginalSize"))) {
            auto *reset = new QAction(
                LoadStrWDef(QStringLiteral("IDS_RESET_IMAGE_TO_ORIGINAL_SIZE"), QStringLiteral("Reset Image to Original Size")),
                popTrRv);
            Register(reset, QStringLiteral("mnuPopTrResetImagetoOriginalSize"));
            popTrRv->insertAction(Action(QStringLiteral("mnuPopTrReplaceImage")), reset);
            connect(reset, &QAction::triggered, this, [this] { mnuPopTrResetImagetoOriginalSizeClick(); });
        }
        // Hidden from the start; popTrRvPopup shows the ones that fit each time a menu opens.
        for (const char *name : {"mnuPopTrBarImage", "mnuPopTrDeleteImage", "mnuPopTrResetImagetoOriginalSize", "mnuPopTrReplaceImage"})
            SetTrShown(*this, name, false);
        connect(popTrRv, &QMenu::aboutToShow, this, [this] { popTrRvPopup(); });
        rvTrScroll->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(rvTrScroll, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            ActiveTrEditor = rvTrScroll;
            popTrRv->popup(rvTrScroll->mapToGlobal(pos));
        });
    }
    // The original views' and the link navigation menus prepare the translation menu's items.
    for (QMenu *menu : {popTrOrig, popTrOrigNS, popLinkNavBack, popLinkNavForward})
        if (menu)
            connect(menu, &QMenu::aboutToShow, this, [this] { popTrRvPopup(); });
}

// Every early return before the undo group leaves the page unchanged: no active editor, no link
// under the caret, a cancelled dialog or an empty answer.
void TfrmMain::rvTrScrollRVDblClick(RichViewEdit *)
{
    LogMessage(QStringLiteral("rvTrScrollRVDblClick"));
    try {
        RichViewEdit *ed = ActiveTrEditor;
        if (!ed || !dm)
            return;
        // The innermost editor is the table cell holding the caret, if there is one; item numbers
        // count within that scope, while the style sheet belongs to the whole editor.
        RVEditorBase &scope = ed->InnermostEditor();
        const int item = scope.GetCurrentItemNo();
        if (item < 0 || !IsTrLinkStyle(*ed, scope.GetItemStyle(item)))
            return;
        // CtrlKeyHeld, when set, replaces the real keyboard state.
        const bool ctrl = CtrlKeyHeld ? CtrlKeyHeld() : IsCtrlKeyDown();
        if (ctrl) {
            const QString tag = scope.GetItemTag(item);
            if (tag.isEmpty()) {
                LogMessage(QStringLiteral("This link is NIL"));
                return;
            }
            DataSet &links = dm->dsLinks;
            if (!links.Active())
                links.Open();
            // The link's tag is its LinkID as text. A tag that is no number converts to 0 and is
            // looked up as 0.
            if (!links.Locate(QStringLiteral("LinkID"), tag.toInt()))
                return;
            const QString target = links.FieldByName(u"LinkToCS").AsString();
            const QString bookmark = links.FieldByName(u"Bookmark").AsString();
            int topicId = -1;
            // The topic's row is read from dsFind only after LocateW succeeds; otherwise the log
            // line shows -1.
            if (LocateW(QStringLiteral("TranslatedTopics"), QStringLiteral("ContextString"), target) && dm->dsFind.Active() &&
                !dm->dsFind.Eof())
                topicId = dm->dsFind.FieldByName(u"ID").AsInteger();
            LogMessage(tag + QStringLiteral(" Ctrl+Dbl-click - following Tr link to Topic ID:") + QString::number(topicId));
            const QString here = dm->dsTrT.Active() && !dm->dsTrT.Eof() ? dm->dsTrT.FieldByName(u"ContextString").AsString()
                                                                        : QString();
            // The caret moves only if the link's target is the current topic's ContextString and
            // the link names a bookmark. The search starts from the whole editor, not from the
            // clicked cell.
            if (target == here && !bookmark.isEmpty())
                CaretBeforeAnchor(*ed, bookmark);
            return;
        }
        if (UnprotectedEditing()) {
            mnuInsertLinkClick();
            return;
        }

        LogMessage(QStringLiteral("Translate the link"));
        const QString current = SelectCurrentLink(*ed);
        // Fetched after the link has been selected, so that the selection bounds and the item
        // numbers used below belong to the same scope.
        RVEditorBase &sel = ed->InnermostEditor();
        int first = -1, firstOffs = 0, last = -1, lastOffs = 0;
        sel.GetSelectionBounds(first, firstOffs, last, lastOffs);
        LogMessage(QStringLiteral("SelectCurrentLink=") + current);
        if (sel.GetCurrentItemNo() >= 0)
            LogMessage(QStringLiteral("TR Link Text=") + sel.GetItemText(sel.GetCurrentItemNo()));
        TfrmGetTrResponse dlg(TrLinksIniFile(), this);
        dlg.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_TRANSLATE_LINK"), QStringLiteral("Translate Link")));
        dlg.labTitle->setText(LoadStrWDef(QStringLiteral("IDS_CURRENT_TEXT"), QStringLiteral("Current Text:")));
        dlg.btnHelp->hide();
        dlg.fldText->setText(current);
        dlg.labTr->setText(LoadStrWDef(QStringLiteral("IDS_TRANSLATED_TEXT"), QStringLiteral("Translated Text:")));
        dlg.fldTr->setText(current);
        if (ShowModal(dlg) != mrOk)
            return;
        const QString text = dlg.ResultText();
        LogMessage(QStringLiteral("New Text = ") + text);
        if (text.isEmpty())
            return;
        int link = -1;
        QList<int> emptied;
        // A link with mixed formatting spans several items. If items 4, 5 and 6 are one link, link
        // becomes 4 and emptied holds 5 and 6. Items without a link style are skipped, and later
        // link items whose tag is not a number keep their text.
        for (int i = first; i >= 0 && i <= last && i < sel.ItemCount(); ++i) {
            LogMessage(sel.GetItemText(i));
            if (!IsTrLinkStyle(*ed, sel.GetItemStyle(i)))
                continue;
            const QString itemTag = sel.GetItemTag(i);
            LogMessage(QStringLiteral(" - pc=") + itemTag);
            LogMessage(QString::number(i) + QStringLiteral(" = ") + sel.GetItemText(i));
            if (link < 0)
                link = i;
            else if (bool number = false; itemTag.toInt(&number), number)
                emptied << i;
        }
        if (link < 0)
            return;
        // One step: the first link item takes the text (its style and tag keep the target);
        // the others go from the back, so the numbers before them stay.
        ed->BeginUndoGroup();
        sel.SetItemTextEd(link, text);
        for (int n = int(emptied.size()) - 1; n >= 0; --n)
            sel.SetItemTextEd(emptied[n], QString());
        ed->EndUndoGroup();
        // Set only after the text has been written, so cancelling does not mark the page as
        // modified.
        BO_TR_RV_MODIFIED = true;
        sel.SetCaret(link, int(text.size()));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrScrollRVDblClick exception: ") + What(e));
    }
}

void TfrmMain::rvTrScrollMouseMove(RVEditorBase *editor, int itemNo)
{
    if (!BO_FormLoaded || !editor || itemNo < 0)
        return;
    try {
        // The editor under the mouse may be a table cell, so its owning editor supplies the style
        // sheet.
        if (IsTrLinkStyle(editor->Editor(), editor->GetItemStyle(itemNo)))
            labStatus->setText(LoadStrWDef(QStringLiteral("IDS_DBLCLICK_LINK_TO_TRANSLATE"),
                                           QStringLiteral("You can double-click a Link to translate it")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrScrollMouseMove exception: ") + What(e));
    }
}

void TfrmMain::cmbTrSSelect(int index)
{
    ApplyStyleBoxChoice(cmbTrS, index, ActiveTrEditor, QStringLiteral("cmbTrSSelect"));
}

// Several menus share this preparation, so it sets the items afresh at each opening and does not
// rely on what the last one left.
void TfrmMain::popTrRvPopup()
{
    try {
        for (const char *name : {"mnuPopTrImportFromXML", "mnuPopTrExportToXML", "N66"})
            SetTrShown(*this, name, true);
        // An empty or non-numeric property converts to 0 and disables the item.
        if (QAction *restore = Action(QStringLiteral("mnuTrPopRestoretoanearlierPoint")))
            restore->setEnabled(GetProjectProperty(150).trimmed().toInt() > 0);
        // Hidden before the first early return, so image items from an earlier opening do not
        // linger when no editor is active.
        for (const char *name : {"mnuPopTrBarImage", "mnuPopTrDeleteImage", "mnuPopTrResetImagetoOriginalSize", "mnuPopTrReplaceImage"})
            SetTrShown(*this, name, false);
        RichViewEdit *ed = ActiveTrEditor;
        if (!ed)
            return;
        RVEditorBase &scope = ed->InnermostEditor();
        const int item = scope.GetCurrentItemNo();
        // The style is tested first, and the cast then gives null for controls that are not hot
        // images, such as bookmarks.
        auto *image = item >= 0 && scope.GetItemStyle(item) == rvsControl ? dynamic_cast<TqvHotImage *>(scope.GetItemControl(item))
                                                                          : nullptr;
        if (image) {
            SetTrShown(*this, "mnuPopTrBarImage", true);
            SetTrShown(*this, "mnuPopTrReplaceImage", true);
            if (UnprotectedEditing()) {
                SetTrShown(*this, "mnuPopTrDeleteImage", true);
                SetTrShown(*this, "mnuPopTrResetImagetoOriginalSize", true);
            }
            const qlonglong actualW = image->IntProp(QStringLiteral("ActualWidth")), w = image->IntProp(QStringLiteral("Width"));
            const qlonglong actualH = image->IntProp(QStringLiteral("ActualHeight")), h = image->IntProp(QStringLiteral("Height"));
            LogMessage(QStringLiteral("ActualWidth=") + QString::number(actualW) + QStringLiteral(" Width=") + QString::number(w));
            // A difference in one dimension is enough: an image with ActualWidth 400 and Width 200
            // gets the reset item even while the page is protected.
            if (actualW != w || actualH != h)
                SetTrShown(*this, "mnuPopTrResetImagetoOriginalSize", true);
        } else if (QAction *unlink = Action(QStringLiteral("mnuPopTrDeleteLink"))) {
            // Reached only when the caret is not at an image; otherwise the item keeps its
            // previous state.
            unlink->setEnabled(IsTrLinkStyle(*ed, scope.GetCurrentTextStyle()));
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popTrRvPopup exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT popTrRvPopup: ") + What(e), 3);
    }
}

} // namespace qv
