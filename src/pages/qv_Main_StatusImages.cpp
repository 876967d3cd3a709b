// Status images of pages: setting a page's status from the contents tree or the popups list
// (the row, its contents node and its navigation-list node change together) and the sort
// commands of the navigation and popups lists.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>

namespace qv {

namespace {

QString Msg(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

// Reads the number from the last two characters of the name: a name ending in "07" gives 7, while
// "00", "21" or a non-numeric ending gives 0, a value SetPageStatus ignores.
int TfrmMain::StatusNumberOfItem(const QString &itemName)
{
    bool ok = false;
    const int n = itemName.right(2).toInt(&ok);
    return ok && n >= 1 && n <= 20 ? n : 0;
}

void TfrmMain::popStatusImage01Click(int status)
{
    // SetPageStatus throws when the page's row is missing; the exception ends here as a log line.
    try {
        SetPageStatus(false, status);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popStatusImage01Click exception: ") + Msg(e));
    }
}

void TfrmMain::popPStatusImage01Click(int status)
{
    try {
        SetPageStatus(true, status);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("popPStatusImage01Click exception: ") + Msg(e));
    }
}

// Works on the focused node of the chosen tree. The checks and the row lookup come before the
// first write, so an early return or the throw leaves row and nodes as they were.
void TfrmMain::SetPageStatus(bool popup, int status)
{
    if (!dm || status < 1 || status > 20)
        return;
    VirtualTree *tree = popup ? vtP : vtC;
    DataSet &ds = popup ? dm->dsP : dm->dsT;
    PVirtualNode node = tree->FocusedNode();
    TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
    if (!rec)
        return;
    // Locate also moves the dataset to the page's row, which the field reads and the edit below
    // rely on.
    if (!ds.Active() || !ds.Locate(QStringLiteral("ID"), rec->TableID))
        throw Exception(QStringLiteral("The page's row was not found"));
    if (ds.FieldByName(u"ReferencedProject").AsInteger() >= 1) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_REFERENCED_MSG"), QString(), MB_OK);
        return;
    }
    // The row is posted before any node text changes, so a Post that throws leaves the trees
    // showing the old status.
    ds.Edit();
    ds.FieldByName(u"StatusIndex").SetAsInteger(status);
    ds.Post();
    const QString text = QString::number(status);
    tree->BeginUpdate();
    rec->SecondText = text;
    tree->EndUpdate();
    // Only contents pages are mirrored here: a popup's TableID is an ID from dsP, which could
    // equal that of an unrelated dsT row. The loop doesn't stop at the first match, so every node
    // with this ID is updated.
    if (!popup && vtNav->TotalCount() > 0)
        for (PVirtualNode n = vtNav->GetFirst(); n; n = vtNav->GetNext(n))
            if (TPageNodeData *r = vtNav->GetNodeData<TPageNodeData>(n); r && r->TableID == rec->TableID)
                r->SecondText = text;
    tree->Invalidate();
    vtNav->Invalidate();
}

void TfrmMain::SortListBy(VirtualTree *tree, int column, bool byStatus)
{
    // Status and help ID sorts use the same column, so the column number alone can't tell them
    // apart; this flag does.
    BO_SORT_BY_STATUS_IMAGE = byStatus;
    try {
        tree->SortTree(column, SortDirection::Ascending);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Sort exception: ") + Msg(e));
    }
    // Reached after a logged sort failure too, so the flag doesn't stay set for later sorts.
    BO_SORT_BY_STATUS_IMAGE = false;
}

// Column numbers differ between the trees: status and help ID share column 0 in vtNav but column 1
// in vtP, with the title in the other one.
void TfrmMain::popNavSortByStatusImageClick() { SortListBy(vtNav, 0, true); }
void TfrmMain::popNavSortByHelpIDClick() { SortListBy(vtNav, 0, false); }
void TfrmMain::popNavSortByTitleClick() { SortListBy(vtNav, 1, false); }
void TfrmMain::popNavSortByContextStringClick() { SortListBy(vtNav, 2, false); }
void TfrmMain::popPSortByStatusImageClick() { SortListBy(vtP, 1, true); }
void TfrmMain::popPSortByHelpIDClick() { SortListBy(vtP, 1, false); }
void TfrmMain::popPSortByTitleClick() { SortListBy(vtP, 0, false); }
void TfrmMain::popPSortByContextStringClick() { SortListBy(vtP, 2, false); }

} // namespace qv
