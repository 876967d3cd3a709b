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

// Every tab control on its first page: a page left showing would go on with the project
// being closed. The tasks grid and the XML view are filled only when their tab is chosen, and
// what is typed into them is written to the project open then; opening clears the navigation
// list's loaded flag, so a navigation view left showing would stay empty. The popups tab gives
// way to the contents, whose first page the opening loads, with both regions of the editors.
void TfrmMain::ShowOpeningViews()
{
    pcMain->setCurrentWidget(tsContentsTopics);
    ShowNavigationView(false);
    pcTranslations->setCurrentWidget(tsTrHelpText);
    pcTrContents->setCurrentWidget(tsTrContents);
    pcRtf->setCurrentWidget(tsRvEdit);
    // Not through the tab's change handler: the project it would save into is closed.
    ShowPageListLayout(tsC);
}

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

bool TfrmMain::IndexTreeHasNodes() { return vtI->GetFirst() != nullptr; }

// The index tab shows the first keyword of the project just opened, with the pages that use it.
void TfrmMain::SelectFirstIndexNodeAndShow()
{
    if (PVirtualNode first = vtI->GetFirst()) {
        vtI->ClearSelection();
        vtI->SetSelected(first, true);
        vtI->SetFocusedNode(first);
        vtIFocusChanged(vtI, first, 0);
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
