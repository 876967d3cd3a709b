// The window's side of the host interface that the outputs, translation, import and
// project-tool classes use: each service forwards to the window's own members.

#include "mainwindow/qv_Main.h"
#include "host/qv_MainHost.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QStatusBar>
#include <QTabWidget>

namespace qv {

namespace {

// Answers the host interface from the main window's live state: which tree, page and editor are
// current, whether a save is running, and what the data module has open. It keeps no state but a
// reference to the window, so each answer holds only for the moment of the call. Trees are chosen
// through TreeOf and may be null, which the methods using them check. Host() creates the one
// instance on first use.
class TMainWindowHost final : public TMainHost {
public:
    explicit TMainWindowHost(TfrmMain &main) : m(main) {}

    // Null while no project is connected, so callers can take a non-null result as an open
    // database.
    Tdm *DataModule() override { return m.DataModule && m.DataModule->db.Connected() ? m.DataModule.get() : nullptr; }
    TDataHost &Data() override { return m; }
    QString ProjectFile() override { return m.DataModule ? m.DataModule->CurrentProjectFile() : QString(); }
    bool TranslationMode() override { return m.pcMain && m.pcMain->currentWidget() == m.tsTranslations; }

    // Flattens a tree into a list in the order GetNext walks it; the level stored with each entry
    // lets the caller rebuild the nesting.
    std::vector<TreeNode> TreeOrder(Tree which) override
    {
        std::vector<TreeNode> out;
        VirtualTree *tree = TreeOf(which);
        if (!tree)
            return out;
        // Limits the walk to the number of nodes counted at the start, so it ends even if GetNext
        // keeps returning nodes.
        int steps = tree->TotalCount();
        for (PVirtualNode n = tree->GetFirst(); n && steps-- > 0; n = tree->GetNext(n)) {
            TreeNode node;
            node.Level = tree->GetNodeLevel(n);
            // A node without data still gets an entry, with a default record, so the levels keep
            // their sequence.
            if (const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(n))
                node.Record = *rec;
            out.push_back(std::move(node));
        }
        return out;
    }

    PageRef CurrentPage() override
    {
        PageRef page;
        page.Translated = TranslationMode();
        VirtualTree *tree = nullptr;
        if (page.Translated) {
            page.Popup = m.pcTranslations && m.pcTranslations->currentWidget() == m.tsTrPopups;
            tree = page.Popup ? m.vtTrP : m.vtTrC;
        } else {
            // With any left tab but the popups one showing, the index included, the page is taken
            // from the contents tree.
            page.Popup = m.pcLeft && m.pcLeft->currentWidget() == m.tsP;
            tree = page.Popup ? m.vtP : m.vtC;
        }
        if (tree)
            page.ID = m.TableIDOf(tree, tree->FocusedNode());
        return page;
    }

    bool OpenPage(Tree which, int id) override
    {
        VirtualTree *tree = TreeOf(which);
        // The ID is looked up first, so an unknown one gives false without a request to change the
        // current node.
        return tree && id != 0 && m.GetNodeWithID(tree, id) && m.GetNodeWithIDAndMakeCurrent(tree, id);
    }

    RichViewEdit *ActiveEditor() override { return m.WorkingEditor(); }

    bool SaveAll() override
    {
        // As the Save button: no questions.
        m.SaveAll(m.Control(QStringLiteral("btnSaveProject")));
        const auto unsaved = [](RichViewEdit *e) { return e && e->Modified() && !e->isReadOnly(); };
        // Success is judged by what is still marked as modified after the save. Read-only editors
        // don't count: a page that could not be read is shown read-only and is not to be saved
        // over.
        return !m.BO_RV_MODIFIED && !m.BO_TR_RV_MODIFIED && !unsaved(m.rvScroll) && !unsaved(m.rvNonscroll) &&
               !unsaved(m.rvTrScroll) && !unsaved(m.rvTrNonscroll);
    }
    bool PageSaveInProgress() override { return m.BO_SAVING || m.PageSaveInProgress; }
    void LoadCompilingPageProperties(DataSet &pageRow) override { m.LoadCompilingPageProperties(pageRow); }
    QString GetPageProperty(int n) override { return m.Props.GetPageProperty(n); }
    // The argument is true for a topic and false for a popup.
    void RefreshPageProperties() override { m.PagePropsPanel().LoadLocalPageProperties(!CurrentPage().Popup); }

    QWidget *DialogParent() override { return &m; }
    int ShowOptionDialog(QDialog &dialog) override
    {
        // The dialog is not shown during a save; -1 lies apart from Qt's Rejected (0) and Accepted
        // (1).
        if (PageSaveInProgress())
            return -1;
        int result = 0;
        {
            BusyCursor busy;
            result = ShowModal(dialog);
            ProcessMessages();
        }
        // The busy cursor's scope has ended by now. The working editor is asked for after the
        // dialog has closed, as the current one may differ from before.
        if (RichViewEdit *editor = m.WorkingEditor())
            m.RVAControlPanel1.SetDefaultControl(editor);
        return result;
    }
    void ShowProgress(const QString &caption, int done, int total) override
    {
        if (!m.barStatus)
            return;
        // A total of zero or less ends the progress display. Otherwise caption "Pages" with 3 and
        // 12 shows "Pages (3 / 12)".
        if (total <= 0)
            m.barStatus->clearMessage();
        else
            m.barStatus->showMessage(caption + QStringLiteral(" (") + QString::number(done) + QStringLiteral(" / ") +
                                     QString::number(total) + QLatin1Char(')'));
        // Lets the status bar repaint during a long job; other waiting events run here too, so
        // callers must expect the window's state to change across this call.
        ProcessMessages();
    }
    void ShowHelpContext(int helpContext) override { m.ShowProgramHelp(helpContext); }
    void BringToFront() override
    {
        m.raise();
        m.activateWindow();
    }

private:
    VirtualTree *TreeOf(Tree which) const
    {
        switch (which) {
        case Tree::Contents: return m.vtC;
        case Tree::Popups: return m.vtP;
        case Tree::Index: return m.vtI;
        case Tree::TrContents: return m.vtTrC;
        case Tree::TrTopics: return m.vtTrT;
        case Tree::TrPopups: return m.vtTrP;
        }
        // Reached only by a value outside the enumeration.
        return nullptr;
    }

    TfrmMain &m;
};

} // namespace

TMainHost &TfrmMain::Host()
{
    // The window holds the host and the host refers back to the window, so the returned reference
    // must not be used once the window is gone.
    if (!m_host)
        m_host = std::make_shared<TMainWindowHost>(*this);
    return *m_host;
}

} // namespace qv
