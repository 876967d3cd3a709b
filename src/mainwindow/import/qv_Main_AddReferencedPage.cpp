// "Add a Referenced Page from Another Project" as the window's Add a Topic / Add a Popup from
// another Project commands open it.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_PropertyNumbers.h"
#include "import/qv_AddReferencedPage.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/tree/VirtualTree.h"

#include <QTabWidget>

namespace qv {

namespace {

// Lets the dialog that adds pages from another project work on the main window. The registration
// at the end stores a factory, and each dialog it makes gets a host of its own, through which the
// dialog reaches the window. Once pages are added, ShowAddedPages reloads the trees first, then
// brings the matching tab forward, picks a topic or popup and runs the focus handler for it. The
// ids of the loaded topic and current popup are window state, set to -1 so that none counts as
// open.
class TMainAddReferencedHost : public TAddReferencedPageHost {
public:
    explicit TMainAddReferencedHost(TfrmMain &window) : m(window) {}
    TMainHost &Main() override { return m.Host(); }
    void ShowProjectRegister(QWidget *parent) override
    {
        auto form = CreateCommandForm(QStringLiteral("TfrmProjectRegister"), parent);
        ShowModal(*form);
    }
    void ForgetCurrentPopup() override { m.I_CURRENT_POPUP_ID = -1; }
    void ShowAddedPages(bool popups, int popupToShow) override
    {
        m.LoadVContentsTree();
        m.LoadVPopupsTree();
        m.LoadVNavTree();
        m.LoadVIndexTree();
        if (m.pcMain && m.tsContentsTopics)
            m.pcMain->setCurrentWidget(m.tsContentsTopics);
        if (!popups) {
            if (m.tsC)
                m.ChangeLeftTab(m.tsC);
            if (m.pcRtf && m.tsRvEdit)
                m.pcRtf->setCurrentWidget(m.tsRvEdit);
            m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
            if (m.vtC && m.vtC->GetFirst()) {
                m.BO_VTC_READY = true;
                bool ok = false;
                // The start page is preferred. Text such as " 12 " is trimmed and looks up page
                // 12; empty or non-numeric text, 0, or an id that the tree does not hold leads to
                // the first node instead.
                const int last = m.Host().Data().GetProjectProperty(pp::StartPageID).trimmed().toInt(&ok);
                if (!ok || last == 0 || !m.GetNodeWithIDAndMakeCurrent(m.vtC, last)) {
                    m.vtC->ClearSelection();
                    m.vtC->SetSelected(m.vtC->GetFirst(), true);
                    m.vtC->SetFocusedNode(m.vtC->GetFirst());
                }
                // Called directly with the node that has the focus by now, whichever branch chose
                // it.
                m.vtCFocusChanged(m.vtC, m.vtC->FocusedNode(), 0);
            }
        } else {
            if (m.tsP)
                m.ChangeLeftTab(m.tsP);
            m.I_CURRENT_POPUP_ID = -1;
            // The first popup added becomes current.
            if (m.vtP && m.vtP->GetFirst()) {
                // An id of 0 or less is not looked up at all; like an id missing from the tree, it
                // selects the first popup.
                if (popupToShow <= 0 || !m.GetNodeWithIDAndMakeCurrent(m.vtP, popupToShow)) {
                    m.vtP->ClearSelection();
                    m.vtP->SetSelected(m.vtP->GetFirst(), true);
                    m.vtP->SetFocusedNode(m.vtP->GetFirst());
                }
                m.vtPFocusChanged(m.vtP, m.vtP->FocusedNode(), 0);
            }
        }
    }
    void PrintPreview(RichViewEdit &log) override
    {
        // The target in use before is remembered and put back after the preview, since it need not
        // be the window's active editor.
        RichViewEdit *before = m.RVAControlPanel1.DefaultControl();
        m.RVAControlPanel1.SetDefaultControl(&log);
        if (m.ShowLinkAnalysisPreview) {
            m.ShowLinkAnalysisPreview(log);
        } else {
            RVPrint print;
            print.AssignSource(log.GetDocument());
            print.Preview(&m, log.window()->windowTitle());
        }
        m.RVAControlPanel1.SetDefaultControl(before);
    }

private:
    TfrmMain &m;
};

class TMainAddReferencedPage : public TfrmAddReferencedPage {
public:
    // The base class is constructed before the member, so it takes its reference from the host
    // while the parameter still owns it. Moving the pointer into m_host changes the owner, not the
    // host's address, so that reference stays valid.
    TMainAddReferencedPage(std::unique_ptr<TMainAddReferencedHost> host, QWidget *parent)
        : TfrmAddReferencedPage(*host, parent), m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<TMainAddReferencedHost> m_host;
};

} // namespace

void RegisterAddReferencedPageForm(TfrmMain &window)
{
    // The factory is kept after this call returns and holds the window's address, so the window
    // must still exist whenever the dialog is opened.
    TfrmMain *w = &window;
    RegisterCommandForm(QStringLiteral("TfrmAddReferencedPage"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TMainAddReferencedPage>(std::make_unique<TMainAddReferencedHost>(*w), parent);
    });
}

} // namespace qv
