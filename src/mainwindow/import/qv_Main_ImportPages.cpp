// "Import Pages" from other projects as the window's command opens it, and the window's
// refresh once the pages are in.

#include "mainwindow/qv_Main.h"

#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "import/qv_ImportPages.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "host/qv_MainHost.h"

#include "platform/tree/VirtualTree.h"

#include <QTabWidget>

namespace qv {

namespace {

// Gives the page import dialog what it needs from the main window and refreshes the window once
// pages are in. The registered factory makes a new host with each dialog. The refresh forgets the
// loaded topic and popup, reloads the trees, shows the contents and editor tabs, then selects a
// page and has the focus handler load it.
class TMainImportPagesHost : public TImportPagesHost {
public:
    explicit TMainImportPagesHost(TfrmMain &window) : m(window) {}
    TMainHost &Main() override { return m.Host(); }
    QList<QIcon> PageImages() override { return m.imgCustom; }
    void RefreshAfterImport() override
    {
        m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
        m.I_CURRENT_POPUP_ID = -1;
        m.LoadVContentsTree();
        m.LoadVPopupsTree();
        m.LoadVNavTree();
        if (m.pcMain && m.tsContentsTopics)
            m.pcMain->setCurrentWidget(m.tsContentsTopics);
        if (m.tsC)
            m.ChangeLeftTab(m.tsC);
        if (m.pcRtf && m.tsRvEdit)
            m.pcRtf->setCurrentWidget(m.tsRvEdit);
        // With no contents page there is nothing to select, and the refresh ends with the trees
        // reloaded and the tabs switched.
        PVirtualNode first = m.vtC ? m.vtC->GetFirst() : nullptr;
        if (!first)
            return;
        // Set once more after the reloads and tab changes, so that it is -1 here whatever those
        // calls did to it.
        m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
        bool ok = false;
        // A value of "57" looks up page 57, while empty text, text that is no number, or "0"
        // selects the first node.
        const int start = m.Host().Data().GetProjectProperty(pp::StartPageID).toInt(&ok);
        m.BO_VTC_READY = true;
        if (ok && start != 0) {
            m.GetNodeWithIDAndMakeCurrent(m.vtC, start);
        } else {
            m.vtC->ClearSelection();
            m.vtC->SetSelected(first, true);
            m.vtC->SetFocusedNode(first);
        }
        m.vtCFocusChanged();
    }

private:
    TfrmMain &m;
};

// The dialog owns its host, so that it lives exactly as long as the dialog.
class TMainImportPages : public TfrmImportPages {
public:
    // The base takes its reference before the pointer moves into m_host; the host itself stays
    // where it is.
    TMainImportPages(std::unique_ptr<TMainImportPagesHost> host, QWidget *parent)
        : TfrmImportPages(*host, parent), m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<TMainImportPagesHost> m_host;
};

} // namespace

void RegisterImportPagesForm(TfrmMain &window)
{
    TfrmMain *w = &window;
    RegisterCommandForm(QStringLiteral("TfrmImportPages"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TMainImportPages>(std::make_unique<TMainImportPagesHost>(*w), parent);
    });
}

} // namespace qv
