// The find window's view of the main window: which tree and handler the tabs shown stand for,
// loading pages through those handlers, Save All and the page-modified flags.

#include "mainwindow/qv_Main.h"
#include "mainwindow/tools/qv_Main_ToolsHosts.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_FindHost.h"

#include <QTabWidget>

namespace qv {

namespace {

class TMainFindHost final : public TFindHost {
public:
    explicit TMainFindHost(TfrmMain &main) : m(main) {}

    bool TranslationMode() override { return m.pcMain && m.pcMain->currentWidget() != m.tsContentsTopics; }
    bool StringsPageShown() override
    {
        return m.pcMain && m.pcMain->currentWidget() == m.tsTranslations && m.pcTranslations &&
               m.pcTranslations->currentWidget() == m.tsTrStrings;
    }

    VirtualTree *ModeTree() override
    {
        if (!m.pcMain)
            return nullptr;
        if (m.pcMain->currentWidget() == m.tsContentsTopics) {
            if (m.pcLeft->currentWidget() != m.tsC)
                return m.vtP;
            return OnPage("pcTopics", "tsHT") ? m.vtC : m.vtNav;
        }
        if (m.pcTrContents->currentWidget() != m.tsTrContents)
            return m.vtTrP;
        return OnPage("pcTrC", "tsTrNav") ? m.vtTrT : m.vtTrC;
    }

    void LoadFocusedPage(VirtualTree *tree, bool reload) override
    {
        if (!tree)
            return;
        VirtualNode *node = tree->FocusedNode();
        if (reload) {
            m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
            m.I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            m.CurrentPopupID = -1;
            m.CurrentTrTopicID = -1;
            m.CurrentTrPopupID = -1;
        }
        if (tree == m.vtC)
            m.vtCFocusChanged(tree, node, 0);
        else if (tree == m.vtNav)
            m.vtNavFocusChanged(tree, node, 0);
        else if (tree == m.vtP)
            m.vtPFocusChanged(tree, node, 0);
        else if (tree == m.vtTrT || tree == m.vtTrC)
            m.vtTrTFocusChanged(tree, node, 0);
        else if (tree == m.vtTrP)
            m.vtTrPFocusChanged(tree, node, 0);
    }

    void SaveAll() override { m.btnSaveProjectClick(); }
    // As the Save button saves: without the page-changed question.
    void SavePageWithoutAsking() override { m.btnSaveProjectClick(m.Control(QStringLiteral("btnSaveProject"))); }

    void MarkOpenPageModified() override
    {
        if (TranslationMode())
            m.BO_TR_RV_MODIFIED = true;
        else
            m.BO_RV_MODIFIED = true;
    }

    void ForgetOpenPageChanges() override
    {
        if (TranslationMode()) {
            m.BO_TR_RV_MODIFIED = false;
            for (RichViewEdit *e : {m.rvTrScroll, m.rvTrNonscroll})
                if (e)
                    e->SetModified(false);
        } else {
            m.BO_RV_MODIFIED = false;
            for (RichViewEdit *e : {m.rvScroll, m.rvNonscroll})
                if (e)
                    e->SetModified(false);
        }
    }

    void TrimWorkingSet() override { ForceMemoryFreedom(); }

    void EndWalk() override
    {
        m.PageSaveInProgress = false;
        m.BO_SAVING = false;
        m.BO_LOADING_TOPIC = false;
        m.BO_VTC_READY = true;
        if (m.vtC)
            m.vtC->setEnabled(true);
    }

    void ShowPageList(PageList list) override
    {
        switch (list) {
        case PageList::Topics:
            m.pcLeft->setCurrentWidget(m.tsC);
            break;
        case PageList::Popups:
            m.pcLeft->setCurrentWidget(m.tsP);
            break;
        case PageList::TrTopics:
            m.pcTrContents->setCurrentWidget(m.tsTrContents);
            break;
        case PageList::TrPopups:
            m.pcTrContents->setCurrentWidget(m.tsTrPopups);
            break;
        }
    }

    bool MakePageCurrent(PageList list, int id) override { return m.GetNodeWithIDAndMakeCurrent(TreeOf(list), id); }

    void LoadPageOfList(PageList list) override
    {
        VirtualTree *tree = TreeOf(list);
        VirtualNode *node = tree->FocusedNode();
        switch (list) {
        case PageList::Topics:
            m.vtCFocusChanged(tree, node, 0);
            break;
        case PageList::Popups:
            m.vtPFocusChanged(tree, node, 0);
            break;
        case PageList::TrTopics:
            m.vtTrTFocusChanged(tree, node, 0);
            break;
        case PageList::TrPopups:
            m.vtTrPFocusChanged(tree, node, 0);
            break;
        }
    }

    Connection *ProjectConnection() override { return dm && dm->db.Connected() ? &dm->db : nullptr; }
    Connection *TranslationConnection() override
    {
        if (!dm)
            return nullptr;
        // Translations that still lie in the project database are read there.
        return dm->dbTr.Connected() ? &dm->dbTr : ProjectConnection();
    }
    QString TrLanguage() override { return m.fldTrLanguage; }

    // The translation editor's strings page: vtS (the project's strings) and vtTrS.
    VirtualTree *StringsGrid(bool original) override { return original ? m.ProjectStringsList : m.TrStringsList; }
    QString StringsGridText(bool original, VirtualNode *node, int column) override
    {
        VirtualTree *grid = StringsGrid(original);
        const TPageNodeData *rec = grid && node ? grid->GetNodeData<TPageNodeData>(node) : nullptr;
        if (!rec)
            return {};
        // The field list's order: Original "StringID", "String"; Translations "Translated",
        // "Original", "Revision", "StringID".
        if (original)
            return column == 0 ? rec->Title : column == 1 ? rec->OriginalText : QString();
        switch (column) {
        case 0: return rec->Title;
        case 1: return rec->OriginalText;
        case 2: return rec->TrRevision;
        case 3: return rec->SecondText;
        }
        return {};
    }

private:
    bool OnPage(const char *tabs, const char *page) const
    {
        auto *pc = qobject_cast<QTabWidget *>(m.Control(QLatin1String(tabs)));
        QObject *ts = m.Control(QLatin1String(page));
        return !pc || pc->currentWidget() == ts;
    }
    VirtualTree *TreeOf(PageList list) const
    {
        switch (list) {
        case PageList::Topics:
            return m.vtC;
        case PageList::Popups:
            return m.vtP;
        case PageList::TrTopics:
            return m.vtTrT;
        case PageList::TrPopups:
            return m.vtTrP;
        }
        return m.vtC;
    }
    TfrmMain &m;
};

} // namespace

std::unique_ptr<TFindHost> MakeFindHost(TfrmMain &main) { return std::make_unique<TMainFindHost>(main); }

} // namespace qv
