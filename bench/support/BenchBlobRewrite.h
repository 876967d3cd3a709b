#pragma once
// The floor of the benchmarks that rewrite stored pages: every topic's two page blobs read
// through the SQLite C API, inflated and deflated with zlib and written back in one
// transaction, the zip archive around the new data kept as it was.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <zlib.h>

namespace qv::bench {

// zlib's raw inflate of the one zip entry of a page blob: the deflated data follows the
// local header (30 bytes, the name, the extra field); inflating stops at its end, which
// gives where the data lies.
inline QByteArray Inflate(const QByteArray &blob, int &dataStart, int &dataLength)
{
    const auto *p = reinterpret_cast<const unsigned char *>(blob.constData());
    if (blob.size() < 30)
        return {};
    const int nameLen = p[26] | (p[27] << 8), extraLen = p[28] | (p[29] << 8);
    const int offset = 30 + nameLen + extraLen;
    dataStart = offset;
    QByteArray out;
    char chunk[65536];
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef *>(p + offset);
    z.avail_in = uInt(blob.size() - offset);
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, int(sizeof chunk - z.avail_out));
    }
    dataLength = int(z.total_in);
    inflateEnd(&z);
    return out;
}

inline QByteArray Deflate(const QByteArray &plain)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(plain.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// Rewrites every topic's RV and RVNonscroll blob; the number of topics, and the page
// documents' average size in plainBytes.
inline int RewriteTopicBlobs(const QString &file, double *plainBytesPerRegion = nullptr)
{
    const QByteArray path = QFile::encodeName(file);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *read = nullptr, *write = nullptr;
    sqlite3_prepare_v2(db, "select ID, RV, RVNonscroll from Topics", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "update Topics set RV = ?1, RVNonscroll = ?2 where ID = ?3", -1, &write, nullptr);
    int pages = 0;
    qint64 plainBytes = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        QByteArray out[2];
        for (int c = 0; c < 2; ++c) {
            const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(read, c + 1)), sqlite3_column_bytes(read, c + 1));
            int start = 0, length = 0;
            const QByteArray plain = Inflate(blob, start, length);
            plainBytes += plain.size();
            out[c] = blob.left(start) + Deflate(plain) + blob.mid(start + length);
        }
        sqlite3_bind_blob(write, 1, out[0].constData(), int(out[0].size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(write, 2, out[1].constData(), int(out[1].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(write, 3, sqlite3_column_int(read, 0));
        sqlite3_step(write);
        sqlite3_reset(write);
        ++pages;
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (plainBytesPerRegion && pages > 0)
        *plainBytesPerRegion = double(plainBytes) / double(2 * pages);
    return pages;
}

} // namespace qv::bench
