// Removing the links to a page that is being deleted: the stored texts of the pages that
// link to it lose those links, and the Links rows go. It runs inside the deleting command's
// transaction, so an error takes back every page and row it had changed.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "editor/qv_LinkModel.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageCommandLinks.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QApplication>

namespace qv {

namespace {

// One region of a linking page: unlinks the row's items; false when the text could not be
// read (it is then left as it is).
bool UnlinkRegion(const QByteArray &blob, const RVStyle &styles, int linkId, QByteArray &written, int &count)
{
    written.clear();
    count = 0;
    if (blob.isEmpty())
        return true;
    PageBlobState state = PageBlobState::Unpacked;
    const QByteArray rvf = UnCompressStream(blob, &state);
    if (state == PageBlobState::Damaged || rvf.isEmpty())
        return false;
    RVDocument doc;
    try {
        doc = RVStream::ReadRVF(rvf, styles);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("DeleteAllLinks: a page text could not be read: ") + QString::fromUtf8(e.what()));
        return false;
    }
    count = UnlinkInDocument(doc, linkId);
    if (count > 0)
        written = CompressStream(RVStream::SaveRVF(doc));
    return true;
}

// The page-command side of link removal, with the delete-several-pages dialog of whoever
// provided it before.
class TEditorPageLinks : public TPageCommandLinks {
public:
    TEditorPageLinks(TfrmMain &main, std::shared_ptr<TPageCommandLinks> previous)
        : m_main(main), m_previous(std::move(previous)) {}
    int DeleteAllLinks(const QString &contextString) override { return m_main.DeleteAllLinks(contextString); }
    void ShowDeleteAll() override
    {
        if (m_previous)
            m_previous->ShowDeleteAll();
    }

private:
    TfrmMain &m_main;
    std::shared_ptr<TPageCommandLinks> m_previous;
};

} // namespace

void InstallEditorPageLinks(TfrmMain &main)
{
    if (dynamic_cast<TEditorPageLinks *>(main.m_pageCommandLinks.get()))
        return;
    main.SetPageCommandLinks(std::make_shared<TEditorPageLinks>(main, main.m_pageCommandLinks));
}

int TfrmMain::DeleteAllLinks(const QString &contextString)
{
    LogMessage(QStringLiteral("DeleteAllLinks START: ") + contextString);
    if (!dm || contextString.isEmpty())
        return 0;
    Connection &db = dm->db;
    const bool own = !db.InTransaction();
    if (own)
        db.BeginTrans();
    int count = 0;
    try {
        const RVStyle &styles = rvScroll->Style();
        DataSet q(&db);
        q.SetCommandText(QStringLiteral("select * from Links where LinkToCS=:X order by LinkFromCS"));
        q.ParamByName(QStringLiteral("X")).SetValue(contextString);
        LogMessage(QStringLiteral("Querying..."));
        q.Open();
        LogMessage(QStringLiteral("Query complete"));
        for (q.First(); !q.Eof(); q.Next()) {
            QApplication::processEvents();
            const QString kind = q.FieldByName(u"LinkType").AsString().toUpper();
            // Only topic and popup links point to pages; another kind's target that happens
            // to read like the context string is no link to this page.
            if (kind != QLatin1String("T") && kind != QLatin1String("P"))
                continue;
            LogMessage(kind == QLatin1String("T") ? QStringLiteral("TOPIC Link") : QStringLiteral("POPUP Link"));
            const int linkId = q.FieldByName(u"LinkID").AsInteger();
            const QString from = q.FieldByName(u"LinkFromCS").AsString();
            DataSet page(&db);
            page.SetCommandText(QStringLiteral("select ID, RVNonscroll, RV from Topics where ContextString=:C"));
            page.ParamByName(QStringLiteral("C")).SetValue(from);
            page.Open();
            if (!page.IsEmpty()) {
                LogMessage(QStringLiteral("Removing links for Topic=") + from);
                const int id = page.FieldByName(u"ID").AsInteger();
                QByteArray ns, sc;
                int nsCount = 0, scCount = 0;
                const bool nsRead = UnlinkRegion(page.FieldByName(u"RVNonscroll").AsBytes(), styles, linkId, ns, nsCount);
                const bool scRead = UnlinkRegion(page.FieldByName(u"RV").AsBytes(), styles, linkId, sc, scCount);
                page.Close();
                // A page with a region that cannot be read is not written at all.
                if (nsRead && scRead) {
                    if (nsCount > 0)
                        db.Execute(QStringLiteral("UPDATE Topics SET RVNonscroll = :B WHERE ID = :I"),
                                   {{QStringLiteral("B"), ns}, {QStringLiteral("I"), id}});
                    if (scCount > 0)
                        db.Execute(QStringLiteral("UPDATE Topics SET RV = :B WHERE ID = :I"),
                                   {{QStringLiteral("B"), sc}, {QStringLiteral("I"), id}});
                    count += nsCount + scCount;
                }
            } else {
                page.Close();
                page.SetCommandText(QStringLiteral("select ID, RV from Popups where ContextString=:C"));
                page.ParamByName(QStringLiteral("C")).SetValue(from);
                page.Open();
                if (!page.IsEmpty()) {
                    LogMessage(QStringLiteral("Removing links for Popup=") + from);
                    const int id = page.FieldByName(u"ID").AsInteger();
                    QByteArray sc;
                    int scCount = 0;
                    const bool read = UnlinkRegion(page.FieldByName(u"RV").AsBytes(), styles, linkId, sc, scCount);
                    page.Close();
                    if (read && scCount > 0) {
                        db.Execute(QStringLiteral("UPDATE Popups SET RV = :B WHERE ID = :I"),
                                   {{QStringLiteral("B"), sc}, {QStringLiteral("I"), id}});
                        count += scCount;
                    }
                }
            }
            db.Execute(QStringLiteral("DELETE FROM Links WHERE LinkID = :I"), {{QStringLiteral("I"), linkId}});
        }
        q.Close();
        if (own)
            db.CommitTrans();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("DeleteAllLinks exception: ") + QString::fromUtf8(e.what()));
        if (own && db.InTransaction())
            db.RollbackTrans();
        throw;
    }
    for (DataSet *ds : {&dm->dsT, &dm->dsP, &dm->dsLinks})
        if (ds->Active() && !db.InTransaction())
            ds->Requery();
    LogMessage(QStringLiteral("DeleteAllLinks END: ") + QString::number(count));
    return count;
}

} // namespace qv
