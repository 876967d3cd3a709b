// The last step of an import into a new project: every page of the contents tree goes once
// through the page editor, so that its stored document is what the editor writes.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QTabWidget>

namespace qv {

void SaveEveryContentsPage(TfrmMain &f)
{
    try {
        f.pcLeft->setCurrentWidget(f.tsC);
        VirtualTree &tree = *f.vtC;
        for (PVirtualNode node = tree.GetFirst(); node; node = tree.GetNext(node)) {
            tree.ClearSelection();
            tree.SetSelected(node, true);
            if (!tree.SetFocusedNode(node) || tree.FocusedNode() != node)
                continue;
            tree.ScrollIntoView(node);
            ProcessMessages();
            f.BO_RV_MODIFIED = true;
            f.rvScroll->SetModified(true);
            f.SaveTopicHelpText(true);
        }
        tree.FullCollapse();
        f.SelectFirstContentsNode();
        f.vtCFocusChanged();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnFinishClick 2 exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
