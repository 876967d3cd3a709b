// Conditional text: the Conditions command and the Begin IF and END IF markers, paired by
// the one open condition I_CONDITION_ID, which survives page and project changes.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_Conditions.h"
#include "dialogs/qv_InsertCondition.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QTabWidget>

namespace qv {

namespace {

// Builds Begin IF and END IF markers from the current row of the conditions table and puts them
// into the editor that is in use. I_CONDITION_ID ties the two commands together: Begin IF sets it
// to the chosen row's ID, END IF reads it to find the same condition and sets it back to 0. The
// Insert menu shows one command or the other by that value, so one condition is open at a time.
// Both commands insert through InsertConditionMarker, which ties the value to the editor's undo
// history.
TConditionRow CurrentConditionRow(DataSet &ds)
{
    TConditionRow row;
    row.ID = ds.FieldByName(u"ID").AsInteger();
    row.Condition = ds.FieldByName(u"Condition").AsString();
    row.Use = ds.FieldByName(u"Use").AsBoolean();
    if (!ds.FieldByName(u"Color").IsNull())
        row.Color = ds.FieldByName(u"Color").AsInteger();
    if (!ds.FieldByName(u"FontColor").IsNull())
        row.FontColor = ds.FieldByName(u"FontColor").AsInteger();
    return row;
}

// The editor's colour as a colour number.
qlonglong EditorColor(const RichViewEdit *ed)
{
    if (!ed)
        return kClWhite;
    // The layout's colour wins over the style's, and white stands in when neither names a real
    // colour. A layout set to kColorDefault over a style set to kColorNone therefore gives
    // kClWhite.
    const int c = ed->Layout.Color != kColorDefault && ed->Layout.Color != kColorNone ? ed->Layout.Color : ed->Style().Color;
    return c == kColorDefault || c == kColorNone ? kClWhite : qlonglong(c);
}
} // namespace

// Where a marker goes: ActiveEditor on the contents page, ActiveTrEditor on the
// translations page while its help text is shown, otherwise nowhere.
static RichViewEdit *MarkerTarget(TfrmMain &f, RichViewEdit *&colorSource)
{
    // The colour source and the target can differ: on the translations page with another tab
    // showing, colorSource is still ActiveTrEditor while the result is null.
    colorSource = nullptr;
    if (f.pcMain->currentWidget() == f.tsContentsTopics) {
        colorSource = f.ActiveEditor;
        return f.ActiveEditor;
    }
    if (f.pcMain->currentWidget() == f.tsTranslations) {
        colorSource = f.ActiveTrEditor;
        return f.pcTranslations->currentWidget() == f.tsTrHelpText ? f.ActiveTrEditor : nullptr;
    }
    return nullptr;
}

void TfrmMain::mnuConditionsClick()
{
    if (PageSaveInProgress)
        return;
    try {
        btnSaveProjectClick();
        if (!dm)
            return;
        {
            // The inner block destroys the dialog before the tree is loaded again and the page is
            // reopened.
            TfrmConditions dialog(dm->dsConditions, this);
            ShowModal(dialog);
        }
        LoadVConditionsTree();
        // The open page again, so that its markers show the changed names, colours and states.
        if (pcMain->currentWidget() == tsContentsTopics && pcLeft->currentWidget() == tsC &&
            pcRtf->currentWidget() == tsRvEdit) {
            if (PVirtualNode node = vtC->FocusedNode()) {
                vtC->ClearSelection();
                vtC->SetSelected(node, true);
                // Both IDs are set to -1 so that neither still names the open topic when
                // vtCFocusChanged runs; otherwise the page could pass for one already loaded.
                I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
                CurrentTopicID = -1;
                vtCFocusChanged();
            }
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuConditionsClick exception: ") + What(e));
    }
}

// Takes ownership of the marker. openCondition is the value that holds after the insertion: the
// row's ID for Begin IF, 0 for END IF. It is set first, and stays set when target is null.
void TfrmMain::InsertConditionMarker(RichViewEdit *target, std::unique_ptr<TCondition> marker, int openCondition)
{
    const int before = I_CONDITION_ID;
    I_CONDITION_ID = openCondition;
    if (!target)
        return;
    const int steps = target->document()->availableUndoSteps();
    if (!target->InsertControl(QStringLiteral("Condition"), std::move(marker), rvvaBaseline))
        return;
    // Undo of the marker leaves the open condition as it was before it, redo as after.
    if (target->document()->availableUndoSteps() > steps)
        target->AddToLastUndoStep([this, before] { I_CONDITION_ID = before; }, [this, openCondition] { I_CONDITION_ID = openCondition; });
}

void TfrmMain::mnuInsertConditionBeginIfClick()
{
    if (PageSaveInProgress)
        return;
    try {
        if (!dm)
            return;
        {
            RichViewEdit *colorSource = nullptr;
            // The page is checked before the dialog, so that nobody chooses a condition for a page
            // that cannot take it. The target is worked out again after the dialog.
            if (RefusesReadOnlyPage(MarkerTarget(*this, colorSource)))
                return;
        }
        {
            TfrmInsertCondition dialog(dm->dsConditions, this);
            if (ShowModal(dialog) != mrOk)
                return;
        }
        // The dialog hands over its choice as the current row of dsConditions, so a closed table
        // or a position past the end means no choice. The exception is caught below and ends up in
        // the log.
        if (!dm || !dm->dsConditions.Active() || dm->dsConditions.Eof())
            throw Exception(QStringLiteral("No condition is chosen."));
        const TConditionRow row = CurrentConditionRow(dm->dsConditions);
        RichViewEdit *colorSource = nullptr;
        RichViewEdit *target = MarkerTarget(*this, colorSource);
        auto marker = MakeBeginIfMarker(row, LoadStrWDef(QStringLiteral("IDS_IF"), QStringLiteral("IF")),
                                        EditorColor(colorSource), imgConditionInclude, imgConditionExclude);
        InsertConditionMarker(target, std::move(marker), row.ID);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertConditionBeginIfClick exception: ") + What(e));
    }
}

void TfrmMain::mnuInsertConditionEndIfClick()
{
    try {
        {
            RichViewEdit *colorSource = nullptr;
            if (RefusesReadOnlyPage(MarkerTarget(*this, colorSource)))
                return;
        }
        const QString endIf = LoadStrWDef(QStringLiteral("IDS_ENDIF"), QStringLiteral("ENDIF"));
        TConditionRow row;
        // Locate also moves the table to the row found, which is the row CurrentConditionRow then
        // reads.
        if (dm && dm->dsConditions.Active() && dm->dsConditions.Locate(QStringLiteral("ID"), I_CONDITION_ID)) {
            row = CurrentConditionRow(dm->dsConditions);
        } else {
            SiMain().LogWarning(QStringLiteral("Could not locate I_CONDITION_ID: ") + QString::number(I_CONDITION_ID));
            // The condition is gone: the marker still closes the open one, never another row.
            row.ID = I_CONDITION_ID;
            // The number serves as the name, so condition 7 shows as "#7"; the remaining fields
            // keep the defaults of TConditionRow.
            row.Condition = QStringLiteral("#") + QString::number(I_CONDITION_ID);
        }
        RichViewEdit *colorSource = nullptr;
        RichViewEdit *target = MarkerTarget(*this, colorSource);
        auto marker = MakeEndIfMarker(row, endIf, EditorColor(colorSource));
        InsertConditionMarker(target, std::move(marker), 0);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertConditionEndIfClick exception: ") + What(e));
    }
}

void TfrmMain::mnuInsertClick()
{
    try {
        // The two visibility tests are opposites, so exactly one of the commands is offered and a
        // second condition cannot be begun from this menu while one is open.
        if (QAction *begin = Action(QStringLiteral("mnuInsertConditionBeginIf")))
            begin->setVisible(I_CONDITION_ID == 0);
        if (QAction *end = Action(QStringLiteral("mnuInsertConditionEndIf")))
            end->setVisible(I_CONDITION_ID != 0);
        if (QAction *merge = Action(QStringLiteral("mnuInsertMerge")))
            merge->setEnabled(pcMain->currentWidget() == tsContentsTopics && pcLeft->currentWidget() == tsC);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* mnuInsertClick Exception: ") + What(e), 3);
    }
}

} // namespace qv
