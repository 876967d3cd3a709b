// Anchors in a topic's scrolling text: inserting one through the anchor dialog (which may
// also rename the topic's anchors), and editing one by clicking it.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_Bookmarks.h"
#include "dialogs/qv_EditAnchor.h"
#include "editor/qv_LinkModel.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QLineEdit>
#include <QTabWidget>

namespace qv {

namespace {

// Keeps an anchor's name and optional help number together in the Hint property of a control
// embedded in the text. Inserting gathers the names already in rvScroll, runs the dialog, places a
// new control at the caret and then applies the dialog's renames across the text. Editing changes
// the Hint of one control and passes the old and new text on to the link update. Both paths refuse
// a read-only page before the dialog opens, call rvScrollChange after a change, and log exceptions
// instead of letting them out.
QString AnchorsIniOf(const TIniSettings &s)
{
    return s.IniFile.isEmpty() ? ProjectsFolder + QStringLiteral("HelpSettings.ini") : s.IniFile;
}

// Applies the renames to the editor's document through the editor, so that the change is
// one step the author can take back, cells included.
void ApplyAnchorRenames(RichViewEdit &ed, const QStringList &oldTexts, const QStringList &newTexts)
{
    // This document serves only to find the anchors and their paths; the changes below go to the
    // editor's own controls.
    RVDocument doc = ed.GetDocument();
    QList<TItemRef> anchors;
    ForEachItem(doc, [&](RVDocument &d, int i, const QList<int> &path) {
        if (IsAnchorItem(d.GetItem(i)))
            anchors.append(TItemRef{&d, i, path});
    });
    for (const TItemRef &ref : anchors) {
        RVEditorBase *scope = &ed;
        // The path holds three numbers per table level, and each triple leads to one cell editor.
        // A path of 6 numbers runs the loop for i = 0 and i = 3 and ends two cells deep; an empty
        // path leaves the scope at the main editor.
        for (int i = 0; i + 2 < ref.Path.size(); i += 3)
            scope = scope->CellEditor(ref.Path[i], ref.Path[i + 1], ref.Path[i + 2]);
        RVControl *control = scope ? scope->GetItemControl(ref.ItemNo) : nullptr;
        if (!control)
            continue;
        // The two lists are matched by position, so the index of the old text picks the new one.
        // Each control is looked up once, by the Hint it has now, so two names can be swapped
        // without either being renamed twice.
        const qsizetype at = oldTexts.indexOf(control->StringProp(QStringLiteral("Hint")));
        if (at < 0 || at >= newTexts.size())
            continue;
        control->SetProperty(QStringLiteral("Hint"), newTexts.at(at));
        // The report goes to the editor that holds the control, because ItemNo counts items within
        // that cell, not within the whole page.
        scope->ControlChanged(ref.ItemNo);
    }
}
} // namespace

// The caller owns the returned control and has to insert it. Size and colour come from
// btnBookmarkTemplate; without a template the size is 25 by 25 and no colour is set.
std::unique_ptr<RVControl> TfrmMain::MakeAnchorObject(const QString &hint, const QString &caption) const
{
    std::unique_ptr<RVControl> anchor = RVControlRegistry::Instance().Create(QString(AnchorControlClass));
    if (!anchor)
        anchor = std::make_unique<RVControl>(QString(AnchorControlClass));
    anchor->SetProperty(QStringLiteral("Hint"), hint);
    anchor->SetProperty(QStringLiteral("Caption"), caption);
    const RVControl *t = btnBookmarkTemplate.get();
    anchor->SetProperty(QStringLiteral("Width"), t ? t->IntProp(QStringLiteral("Width")) : qlonglong(25));
    anchor->SetProperty(QStringLiteral("Height"), t ? t->IntProp(QStringLiteral("Height")) : qlonglong(25));
    if (t && t->HasProperty(QStringLiteral("Color")))
        anchor->SetProperty(QStringLiteral("Color"), t->Property(QStringLiteral("Color")));
    anchor->SetProperty(QStringLiteral("Flat"), false);
    anchor->SetProperty(QStringLiteral("Transparent"), false);
    anchor->SetProperty(QStringLiteral("ShowHint"), true);
    anchor->SetProperty(QStringLiteral("Cursor"), qlonglong(-2)); // the arrow
    anchor->SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
    return anchor;
}

void TfrmMain::mnuInsertBookmarkClick()
{
    if (pcMain->currentWidget() != tsContentsTopics || PageSaveInProgress)
        return;
    try {
        if (ActiveEditor == rvNonscroll) {
            // Anchors belong in the scrolling text.
            rvScroll->setFocus();
            ActiveEditor = rvScroll;
        }
        RichViewEdit *ed = ActiveEditor ? ActiveEditor : rvScroll;
        if (RefusesReadOnlyPage(ed))
            return;
        QStringList existing;
        CollectAnchorNames(rvScroll->GetDocument(), existing);
        TAnchorDialogEnv env{AnchorsIniOf(Settings), [] { return dm ? dm->GetNextHelpID() : qint64(0); }};
        TfrmBookmarks dlg(env, this);
        dlg.ExistingAnchors = existing;
        dlg.LoadVTree();
        const int result = ShowModal(dlg);
        // The dialog keeps its list sorted; the edited texts follow that order.
        const QStringList oldTexts = dlg.ExistingAnchors;
        if (result == mrOk) {
            const QString help = dlg.fldHelpID->text().trimmed();
            QString hint = dlg.fldBookmark->text();
            // The help number goes into the hint in brackets: "setup" with "12" becomes "setup
            // [12]". btnBookmarkTemplateDblClick takes such a hint apart again through
            // SplitAnchorHint.
            if (!help.isEmpty())
                hint += QStringLiteral(" [") + help + QLatin1Char(']');
            // The caption is read from the current row of dsT, so the row has to be brought in
            // line with the tree first.
            SyncTopicDatasetToTree();
            const QString caption =
                dm && dm->dsT.Active() && !dm->dsT.IsEmpty() ? dm->dsT.FieldByName(u"ContextString").AsString() : QString();
            if (ed->SelectionExists()) {
                // The anchor goes in at the caret; the selected text stays.
                const int caret = ed->GetLinearCaretPos();
                ed->SetLinearSelection(caret, 0);
            }
            ed->InsertControl(QString(AnchorItemName), MakeAnchorObject(hint, caption), rvvaBaseline);
            if (dlg.AnchorsEdited())
                ApplyAnchorRenames(*rvScroll, oldTexts, dlg.EditedAnchors());
            rvScrollChange(ed);
            return;
        }
        // Reached when the dialog was not confirmed: no anchor is inserted, but renames made in
        // its list are still offered and need a yes.
        if (dlg.AnchorsEdited() &&
            WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_UPDATE_ANCHORS"), QString(),
                           MB_YESNO | MB_ICONQUESTION) == IDYES) {
            ApplyAnchorRenames(*rvScroll, oldTexts, dlg.EditedAnchors());
            rvScrollChange(rvScroll);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertBookmarkClick exception: ") + What(e));
    }
}

void TfrmMain::btnBookmarkTemplateDblClick(RVEditorBase &editor, int itemNo, RVControl *anchor)
{
    try {
        if (!anchor || anchor->ClassName() != AnchorControlClass || RefusesReadOnlyPage(&editor.Editor()))
            return;
        const QString old = anchor->StringProp(QStringLiteral("Hint"));
        QString name, helpId;
        SplitAnchorHint(old, name, helpId);
        TAnchorDialogEnv env{AnchorsIniOf(Settings), [] { return dm ? dm->GetNextHelpID() : qint64(0); }};
        TfrmEditAnchor dlg(env, this);
        dlg.fldBookmark->setText(name);
        dlg.fldHelpID->setText(helpId);
        // Only mrCancel drops the edit; any other way of closing the dialog applies it.
        if (ShowModal(dlg) == mrCancel)
            return;
        const QString hint = AnchorHint(dlg.fldBookmark->text(), dlg.fldHelpID->text().trimmed());
        anchor->SetProperty(QStringLiteral("Hint"), hint);
        // The item number was taken before the dialog ran, so it is used only if it still lies in
        // range and still leads to this same control.
        if (itemNo >= 0 && itemNo < editor.ItemCount() && editor.GetItemControl(itemNo) == anchor)
            editor.ControlChanged(itemNo);
        editor.Editor().SetModified(true);
        rvScrollChange(&editor.Editor());
        // Links refer to the anchor by its hint text, so they are updated only when that text
        // really changed.
        if (hint != old)
            RenameAnchorInLinks(old, hint);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EditAnchorError2: ") + What(e));
    }
}

} // namespace qv
