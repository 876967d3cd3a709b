// The last step of an import into a new project: every page of the contents tree goes once
// through the page editor, so that its stored document is what the editor writes.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QTabWidget>

namespace qv {

TPagePropertyControlsHold::TPagePropertyControlsHold()
{
    if (frmMainProps)
        frmMainProps->HoldPagePropertyControls(true);
}

TPagePropertyControlsHold::~TPagePropertyControlsHold()
{
    if (frmMainProps)
        frmMainProps->HoldPagePropertyControls(false);
}

void ReleaseSavedPageText(int id)
{
    if (!dm)
        return;
    DataSet &t = dm->dsT;
    t.CheckBrowseMode();
    if (t.Active() && !t.IsEmpty() && t.FieldByName(u"ID").AsInteger() == id)
        t.ForgetLazyValues();
}

void SaveEveryContentsPage(TfrmMain &f)
{
    try {
        const TPagePropertyControlsHold controls;
        f.pcLeft->setCurrentWidget(f.tsC);
        VirtualTree &tree = *f.vtC;
        for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNext(node)) {
            tree.ClearSelection();
            tree.SetSelected(node, true);
            if (!tree.SetFocusedNode(node) || tree.FocusedNode() != node)
                continue;
            tree.ScrollIntoView(node);
            ProcessMessages();
            // Only the page the editors hold is marked: a mark left on another page would make
            // the next focus change save that page a second time.
            const TPageNodeData *rec = tree.GetNodeData<TPageNodeData>(node);
            if (!rec || rec->TableID != f.I_V5_CURRENTLY_LOADED_TOPIC_ID)
                continue;
            f.BO_RV_MODIFIED = true;
            f.rvScroll->SetModified(true);
            if (!f.SaveTopicHelpText(true))
                continue;
            // The page was written through the contents' data set; the page's own query still
            // holds the row as read when the page was loaded. Read it again, so that a later save
            // of this page does not take the walk's write for another user's.
            if (dm && dm->qT.Active() && dm->qT.FieldByName(u"ID").AsInteger() == rec->TableID)
                dm->GetTopicFromTable(rec->TableID);
            ReleaseSavedPageText(rec->TableID);
        }
        tree.FullCollapse();
        f.SelectFirstContentsNode();
        f.vtCFocusChanged();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnFinishClick 2 exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
