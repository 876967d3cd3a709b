#pragma once
// What the HTML imports must do with each page beyond reading its HTML, measured on its own:
// the conversion written as a document stream, loaded into a page editor (not laid out, as
// the import's walk keeps it) and formatted, saved from it, the save's second pass over the
// stream, compressed, and the blob written as a row through the SQLite C API (one
// transaction for the run). Added to the reader it is the floor of an HTML import.

#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"

#include <QFile>
#include <QTextDocument>
#include <sqlite3.h>

namespace qv::bench {

class TPageRoundTrip {
public:
    explicit TPageRoundTrip(const QString &dbFile)
    {
        QFile::remove(dbFile);
        sqlite3_open_v2(dbFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(m_db, "create table Pages (ID integer primary key, RV blob); begin", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, "insert into Pages (RV) values (?1)", -1, &m_insert, nullptr);
        m_editor.document()->setPageSize(QSizeF(0, 0));
    }
    ~TPageRoundTrip()
    {
        sqlite3_finalize(m_insert);
        sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    TPageRoundTrip(const TPageRoundTrip &) = delete;
    TPageRoundTrip &operator=(const TPageRoundTrip &) = delete;

    void Page(const RVDocument &converted)
    {
        m_editor.Clear();
        m_editor.LoadRVF(RVStream::SaveRVF(converted));
        m_editor.Format();
        const RVDocument again = RVStream::ReadRVF(m_editor.SaveRVF(), m_editor.Style());
        QByteArray blob;
        CompressStreamVar(RVStream::SaveRVF(again), blob);
        sqlite3_bind_blob(m_insert, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
    }

private:
    RichViewEdit m_editor;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

} // namespace qv::bench
