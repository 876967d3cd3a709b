// What the data modules ask of the main window when a project opens: the contents, popups
// and index trees from the open datasets and the first page in the editors. The page
// store's own loaders take these over where they exist.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/TreeRowsBuilder.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"

#include <QTabWidget>

namespace qv {

namespace {

std::vector<TreeRow> RowsOf(Connection &db, const QString &sql, bool hierarchy)
{
    std::vector<TreeRow> rows;
    DataSet q(&db);
    q.SetCommandText(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TreeRow r;
        r.Key = q.FieldByName(u"ID").AsInt64();
        r.ParentKey = hierarchy ? q.FieldByName(u"ParentID").AsInt64() : 0;
        r.Text = q.FieldByName(hierarchy ? u"Title" : u"Title").AsString();
        rows.push_back(r);
    }
    q.Close();
    return rows;
}

void SetCountCaption(QTabWidget *tabs, QWidget *page, const char *key, const QString &def, VirtualTree *tree)
{
    if (!tabs || !page)
        return;
    tabs->setTabText(tabs->indexOf(page), LoadStrWDef(QLatin1String(key), def) + QStringLiteral(" (") +
                                              QString::number(tree ? tree->TotalCount() : 0) + QLatin1Char(')'));
}

} // namespace

void TfrmMain::LoadVContentsTree()
{
    try {
        SiMain().EnterMethod(QStringLiteral("BEGIN TfrmMain.LoadVContentsTree"));
        m_pageIdOf.clear();
        if (!dm || !dm->db.Connected()) {
            vtC->Clear();
        } else {
            const auto rows = RowsOf(dm->db, QStringLiteral("select ID, ParentID, Title from Topics order by ParentID, Sequence"), true);
            TreeRowsBuilder::Build(*vtC, rows, [this, &rows](VirtualTree &, PVirtualNode node, std::size_t row) {
                m_pageIdOf.insert(node, int(rows[row].Key));
            });
            vtC->FullExpand();
        }
        SetCountCaption(pcLeft, tsC, "IDS_CONTENTS", QStringLiteral("Contents"), vtC);
        SiMain().LeaveMethod(QStringLiteral("END TfrmMain.LoadVContentsTree"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadVContentsTree exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::LoadVPopupsTree()
{
    try {
        m_popupIdOf.clear();
        if (!dm || !dm->db.Connected()) {
            vtP->Clear();
        } else {
            const auto rows = RowsOf(dm->db, QStringLiteral("select ID, Title from Popups order by Title"), false);
            TreeRowsBuilder::Build(*vtP, rows, [this, &rows](VirtualTree &, PVirtualNode node, std::size_t row) {
                m_popupIdOf.insert(node, int(rows[row].Key));
            });
        }
        SetCountCaption(pcLeft, tsP, "IDS_POPUPS", QStringLiteral("Popups"), vtP);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadVPopupsTree exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::LoadVIndexTree()
{
    try {
        if (!dm || !dm->db.Connected()) {
            vtI->Clear();
            return;
        }
        std::vector<TreeRow> rows;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select ID, ParentID, Keyword from Keys order by ParentID, Sequence"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.push_back({q.FieldByName(u"ID").AsInt64(), q.FieldByName(u"ParentID").AsInt64(), -1,
                            q.FieldByName(u"Keyword").AsString()});
        TreeRowsBuilder::Build(*vtI, rows);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadVIndexTree exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::ClearPageEditors()
{
    rvScroll->Clear();
    rvNonscroll->Clear();
}

int TfrmMain::ContentsNodeCount() { return vtC->TotalCount(); }

int TfrmMain::FocusedContentsPageID() { return vtC->FocusedNode() ? m_pageIdOf.value(vtC->FocusedNode(), 0) : 0; }

void TfrmMain::InitializeMainFileMenu()
{
    const QString title = fldProject.isEmpty() ? QStringLiteral("Quorvane") : QStringLiteral("Quorvane - ") + fldProject;
    setWindowTitle(title);
}

QString TfrmMain::MakeTempFileName() { return ProjectsFolder + QStringLiteral("QVTempFile.txt"); }

void TfrmMain::vtCFocusChanged() { LoadTopicIntoEditors(FocusedContentsPageID()); }

void TfrmMain::LoadPopupIntoEditors(int popupId)
{
    try {
        if (!dm || popupId <= 0)
            return;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select RV from Popups where ID=:ID"));
        q.ParamByName(QStringLiteral("ID")).SetValue(popupId);
        q.Open();
        const QByteArray blob = q.Eof() ? QByteArray() : q.FieldByName(u"RV").AsBytes();
        q.Close();
        const QByteArray rvf = blob.isEmpty() ? QByteArray() : ZipUnpackEntry(blob, QString(), ZipEmptyInput::EmptyResult);
        rvNonscroll->Clear();
        rvf.isEmpty() ? rvScroll->Clear() : rvScroll->LoadRVF(rvf);
        rvScroll->SetModified(false);
        CurrentPopupID = popupId;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadPopup exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::GetNodeWithIDAndMakeCurrent(int pageId)
{
    for (auto it = m_pageIdOf.cbegin(); it != m_pageIdOf.cend(); ++it) {
        if (it.value() != pageId)
            continue;
        auto node = static_cast<PVirtualNode>(it.key());
        vtC->ClearSelection();
        vtC->SetSelected(node, true);
        vtC->SetFocusedNode(node);
        vtC->ScrollIntoView(node);
        return;
    }
}

void TfrmMain::SelectFirstContentsNode()
{
    if (PVirtualNode first = vtC->GetFirst()) {
        vtC->ClearSelection();
        vtC->SetSelected(first, true);
        vtC->SetFocusedNode(first);
    }
}

void TfrmMain::LoadTopicIntoEditors(int pageId)
{
    try {
        if (!dm || pageId <= 0 || !dm->GetTopicFromTable(pageId))
            return;
        const auto unpack = [](const QByteArray &blob) {
            return blob.isEmpty() ? QByteArray() : ZipUnpackEntry(blob, QString(), ZipEmptyInput::EmptyResult);
        };
        const QByteArray nonscroll = unpack(dm->qT.FieldByName(u"RVNonscroll").AsBytes());
        const QByteArray scroll = unpack(dm->qT.FieldByName(u"RV").AsBytes());
        nonscroll.isEmpty() ? rvNonscroll->Clear() : rvNonscroll->LoadRVF(nonscroll);
        scroll.isEmpty() ? rvScroll->Clear() : rvScroll->LoadRVF(scroll);
        rvScroll->SetModified(false);
        rvNonscroll->SetModified(false);
        I_V5_CURRENTLY_LOADED_TOPIC_ID = pageId;
        CurrentTopicID = pageId;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadTopic exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
