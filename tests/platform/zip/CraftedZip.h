#pragma once
// Zip archives made byte by byte, in shapes no ordinary writer gives: central entries that
// all name one stream, headers that claim sizes the data does not have, members of zeros
// far larger than the archive. Used by the zip layer's tests and by the tests of its callers.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>
#include <zlib.h>

namespace qv::test {

struct CraftedEntry {
    QByteArray name;
    QByteArray data;       // as it lies in the archive (raw deflate or stored)
    quint16 method = 0;    // 0 stored, 8 deflated
    quint32 crc = 0;
    quint32 size = 0;      // the unpacked size both headers give
    int sharesWith = -1;   // an earlier entry whose local header and data this one names
};

inline void PutLe(QByteArray &b, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The entry of `zeros` zero bytes (or of `plain`), deflated in chunks so that a member of
// hundreds of megabytes costs no more memory than its packed form.
inline CraftedEntry DeflatedEntry(const QByteArray &name, const QByteArray &plain, qint64 zeros = 0)
{
    CraftedEntry e;
    e.name = name;
    e.method = 8;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray chunk = zeros > 0 ? QByteArray(1 << 20, '\0') : plain;
    qint64 left = zeros > 0 ? zeros : plain.size();
    uLong crc = crc32(0, nullptr, 0);
    char out[1 << 16];
    while (left >= 0) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(n));
        z.next_in = reinterpret_cast<Bytef *>(chunk.data());
        z.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            e.data.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    e.crc = quint32(crc);
    e.size = quint32(zeros > 0 ? zeros : plain.size());
    return e;
}

inline CraftedEntry StoredEntry(const QByteArray &name, const QByteArray &data)
{
    CraftedEntry e;
    e.name = name;
    e.data = data;
    e.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    e.size = quint32(data.size());
    return e;
}

inline QByteArray CraftZip(const std::vector<CraftedEntry> &entries)
{
    QByteArray out, central;
    std::vector<quint64> offsets;
    for (const CraftedEntry &e : entries) {
        quint64 at = out.size();
        if (e.sharesWith >= 0) {
            at = offsets[size_t(e.sharesWith)];
        } else {
            PutLe(out, 0x04034b50, 4);
            PutLe(out, 20, 2);
            PutLe(out, 0, 2);
            PutLe(out, e.method, 2);
            PutLe(out, 0, 4); // time and date
            PutLe(out, e.crc, 4);
            PutLe(out, quint64(e.data.size()), 4);
            PutLe(out, e.size, 4);
            PutLe(out, quint64(e.name.size()), 2);
            PutLe(out, 0, 2);
            out += e.name;
            out += e.data;
        }
        offsets.push_back(at);
        const CraftedEntry &d = e.sharesWith >= 0 ? entries[size_t(e.sharesWith)] : e;
        PutLe(central, 0x02014b50, 4);
        PutLe(central, 20, 2);
        PutLe(central, 20, 2);
        PutLe(central, 0, 2);
        PutLe(central, d.method, 2);
        PutLe(central, 0, 4);
        PutLe(central, d.crc, 4);
        PutLe(central, quint64(d.data.size()), 4);
        PutLe(central, d.size, 4);
        PutLe(central, quint64(e.name.size()), 2);
        PutLe(central, 0, 2); // extra
        PutLe(central, 0, 2); // comment
        PutLe(central, 0, 2); // disk
        PutLe(central, 0, 2); // internal attributes
        PutLe(central, 0, 4); // external attributes
        PutLe(central, at, 4);
        central += e.name;
    }
    const quint64 cdOffset = out.size();
    out += central;
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 2);
    PutLe(out, 0, 2);
    PutLe(out, entries.size(), 2);
    PutLe(out, entries.size(), 2);
    PutLe(out, quint64(central.size()), 4);
    PutLe(out, cdOffset, 4);
    PutLe(out, 0, 2);
    return out;
}

// Entries 2..count name the first entry's stream: a few kilobytes that unpack count times.
inline std::vector<CraftedEntry> SharedStream(const CraftedEntry &first, int count, const QByteArray &namePattern)
{
    std::vector<CraftedEntry> v{first};
    for (int i = 1; i < count; ++i) {
        CraftedEntry e;
        e.name = QString::fromLatin1(namePattern).arg(i).toLatin1();
        e.sharesWith = 0;
        v.push_back(e);
    }
    return v;
}

inline QString WriteCraftedZip(const QString &path, const std::vector<CraftedEntry> &entries)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(CraftZip(entries));
    return path;
}

} // namespace qv::test
