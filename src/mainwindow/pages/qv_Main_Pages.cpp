// The main window's page trees and page blobs: the contents, popups, index and navigation
// trees filled from the open project, and the node lookups the rest of the window uses.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageTrees.h"
#include "platform/tree/VirtualTree.h"

#include <QTabWidget>
#include <QTableWidget>

namespace qv {

namespace {

void SetCountCaption(QTabWidget *tabs, QWidget *page, const char *key, const QString &def, int count)
{
    if (!tabs || !page)
        return;
    tabs->setTabText(tabs->indexOf(page),
                     LoadStrWDef(QLatin1String(key), def) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
}

} // namespace

// Fills one tree; errors are logged under the loader's name and the tree keeps what it got.
bool TfrmMain::FillTree(VirtualTree *tree, const PageTreeShape &shape, const QString &errorText, const QString &language)
{
    I_LOADING_TREE_KIND = shape.Kind;
    try {
        if (!dm || !dm->db.Connected()) {
            tree->Clear();
            return true;
        }
        // The translated tables live in the language's own database once translations are split.
        const bool translated = shape.Sql.contains(QLatin1String("from Translated"), Qt::CaseInsensitive) &&
                                !shape.Sql.contains(QLatin1String("TranslatedProject"), Qt::CaseInsensitive);
        FillPageTree(*tree, translated && BO_SPLIT_TR && dm->dbTr.Connected() ? dm->dbTr : dm->db, shape, language);
        LogMessage(QStringLiteral("Finished loading nodes"));
        return true;
    } catch (const std::exception &e) {
        if (tree->IsUpdating())
            tree->EndUpdate();
        SiMain().LogError(errorText + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMain::LoadVContentsTree()
{
    SiMain().EnterMethod(QStringLiteral("BEGIN TfrmMain.LoadVContentsTree"));
    ContentsTreeReady = false;
    I_CURRENTLY_LOADED_TOPIC_ID = -1;
    I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
    // Another project: nothing of the previous one may stay selectable in the navigation list.
    const QString project = dm && dm->db.Connected() ? dm->db.FileName() : QString();
    if (project != m_navProject) {
        m_navProject = project;
        BO_NAV_TREE_LOADED = false;
        vtNav->Clear();
    }
    FillTree(vtC, ContentsTreeShape(), QStringLiteral("TfrmMain.LoadVContentsTree exception: "));
    vtC->FullExpand();
    SetCountCaption(pcLeft, tsC, "IDS_CONTENTS", QStringLiteral("Contents"), vtC->TotalCount());
    SiMain().LeaveMethod(QStringLiteral("END TfrmMain.LoadVContentsTree"));
}

void TfrmMain::LoadVPopupsTree()
{
    LogMessage(QStringLiteral("LoadVPopupsTree"));
    FillTree(vtP, PopupsTreeShape(), QStringLiteral("LoadVPopupsTree exception: "));
    SetCountCaption(pcLeft, tsP, "IDS_POPUPS", QStringLiteral("Popups"), vtP->TotalCount());
}

void TfrmMain::LoadVIndexTree()
{
    LogMessage(QStringLiteral("LoadVIndexTree"));
    if (FillTree(vtI, IndexTreeShape(), QStringLiteral("LoadVIndexTree exception: ")))
        LogMessage(QStringLiteral("vtDb now loaded, TotalCount=") + QString::number(vtI->TotalCount()));
    // Sorted automatically, the index is shown (and printed) in keyword order; otherwise it
    // keeps the order of Keys.Sequence and the sort button stays.
    const bool sorted = GetProjectProperty(pp::SortIndexAutomatically) == QLatin1String("Yes");
    // The sort column is what makes the tree keep keywords added later in order too.
    vtI->Header.SetSortDirection(SortDirection::Ascending);
    vtI->Header.SetSortColumn(sorted ? 0 : NoColumn);
    vtI->SetAutoSort(sorted);
    if (sorted)
        vtI->SortTree(0, SortDirection::Ascending);
    if (auto *b = qobject_cast<QWidget *>(Control(QStringLiteral("btnIndexSortAscending"))))
        b->setVisible(!sorted);
    vtI->FullExpand();
    // No keyword is current in the tree just filled: the pages listed were those of one that
    // may not be there any more (of the project closed, when one opens).
    I_CURRENT_KEYWORD_ID = -1;
    if (gridIndexTopicsUsed)
        gridIndexTopicsUsed->setRowCount(0);
}

void TfrmMain::LoadVNavTree()
{
    if (!BO_NAV_TREE_LOADED)
        return;
    LogMessage(QStringLiteral("LoadVNavTree"));
    FillTree(vtNav, NavigationTreeShape(), QStringLiteral("LoadVNavTree exception: "));
}

void TfrmMain::LoadVTrContentsTree()
{
    if (fldTrLanguage.isEmpty()) {
        LogMessage(QStringLiteral("No Language to load"));
        return;
    }
    LogMessage(QStringLiteral("LoadVTrContentsTree - ") + fldTrLanguage);
    const QString err = QStringLiteral("LoadVTrContentsTree exception: ");
    if (!FillTree(vtTrT, TrContentsListShape(), err, fldTrLanguage))
        return;
    LogMessage(QStringLiteral("  LoadVTrContentsTree TotalCount=") + QString::number(vtTrT->TotalCount()));
    LogMessage(QStringLiteral("Loading vtTrC Tree"));
    FillTree(vtTrC, TrContentsTreeShape(), err, fldTrLanguage);
    LogMessage(QStringLiteral("  LoadVTrContentsTree TotalCount=") + QString::number(vtTrC->TotalCount()));
    // The tab counts the flat list: every translated topic of the language.
    SetCountCaption(pcTrContents, tsTrContents, "IDS_CONTENTS", QStringLiteral("Contents"), vtTrT->TotalCount());
}

void TfrmMain::LoadVTrPopupsTree()
{
    if (fldTrLanguage.isEmpty()) {
        LogMessage(QStringLiteral("No Language to load"));
        return;
    }
    LogMessage(QStringLiteral("LoadVTrPopupsTree - ") + fldTrLanguage);
    FillTree(vtTrP, TrPopupsTreeShape(), QStringLiteral("LoadVTrPopupsTree exception: "), fldTrLanguage);
    SetCountCaption(pcTrContents, tsTrPopups, "IDS_POPUPS", QStringLiteral("Popups"), vtTrP->TotalCount());
}

int TfrmMain::TableIDOf(VirtualTree *tree, PVirtualNode node)
{
    if (!tree || !node)
        return 0;
    const TPageNodeData *data = tree->GetNodeData<TPageNodeData>(node);
    return data ? data->TableID : 0;
}

PVirtualNode TfrmMain::GetNodeWithID(VirtualTree *tree, int id)
{
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        if (TableIDOf(tree, n) == id)
            return n;
    return nullptr;
}

int TfrmMain::FocusedContentsPageID() { return TableIDOf(vtC, vtC->FocusedNode()); }

void TfrmMain::GetNodeWithIDAndMakeCurrent(int pageId) { GetNodeWithIDAndMakeCurrent(vtC, pageId); }

} // namespace qv
