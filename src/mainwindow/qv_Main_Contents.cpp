// What the data modules ask of the main window when a project opens: the first page in the
// editors. The trees are filled by the page store (qv_Main_Pages.cpp).

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QTabWidget>

namespace qv {

void TfrmMain::ClearPageEditors()
{
    rvScroll->Clear();
    rvNonscroll->Clear();
}

// Opening clears the navigation list's loaded flag, so a navigation view left showing would
// stay empty: the author starts in the contents tree, and the navigation button fills the list.
void TfrmMain::ShowOpeningViews() { ShowNavigationView(false); }

int TfrmMain::ContentsNodeCount() { return vtC->TotalCount(); }

QString TfrmMain::MakeTempFileName() { return TDataHost::MakeTempFileName(); }

void TfrmMain::vtCFocusChanged() { LoadTopic(vtC->FocusedNode(), true); }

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
        rvNonscroll->Clear();
        const bool damaged = LoadPageBlob(rvScroll, blob);
        rvScroll->setReadOnly(damaged);
        rvScroll->SetModified(false);
        CurrentPopupID = popupId;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadPopup exception: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmMain::LoadPageBlob(RichViewEdit *editor, const QByteArray &blob)
{
    PageBlobState state = PageBlobState::Unpacked;
    qv::UnCompressStreamVar(blob, PlainPageStream, &state);
    if (state == PageBlobState::Damaged) {
        editor->Clear();
        NoticeText = QStringLiteral("This page could not be read (Read Only)");
        ShowNoticePanel();
        return true;
    }
    // An archive without the page entry: the bytes themselves may be the document.
    if (PlainPageStream.isEmpty() && !blob.isEmpty())
        PlainPageStream = blob;
    PlainPageStream.isEmpty() ? editor->Clear() : editor->LoadRVF(PlainPageStream);
    return false;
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
        bool damaged = LoadPageBlob(rvNonscroll, dm->qT.FieldByName(u"RVNonscroll").AsBytes());
        damaged = LoadPageBlob(rvScroll, dm->qT.FieldByName(u"RV").AsBytes()) || damaged;
        // A blob that cannot be read stays as stored: no save may replace it.
        rvNonscroll->setReadOnly(damaged);
        rvScroll->setReadOnly(damaged);
        rvScroll->SetModified(false);
        rvNonscroll->SetModified(false);
        I_V5_CURRENTLY_LOADED_TOPIC_ID = pageId;
        CurrentTopicID = pageId;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadTopic exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
