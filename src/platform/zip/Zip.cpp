#include "platform/zip/Zip.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <zip.h>
#include <zlib.h>

namespace qv {
namespace {

QString errorText(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString s = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return s;
}

[[noreturn]] void raise(int code, const QString &what)
{
    if (code == ZIP_ER_NOZIP)
        throw ZipNotArchiveError(what + QStringLiteral(": not a zip archive"));
    throw ZipDamagedError(what + QStringLiteral(": ") + errorText(code));
}

struct ArchiveCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openMemory(const QByteArray &bytes, const QString &what)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    if (!src)
        raise(zip_error_code_zip(&err), what);
    zip_t *z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z) {
        const int code = zip_error_code_zip(&err);
        zip_source_free(src);
        zip_error_fini(&err);
        raise(code, what);
    }
    zip_error_fini(&err);
    return Archive(z);
}

Archive openFile(const QString &path)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            throw Exception(QStringLiteral("Cannot open the archive \"%1\"").arg(path));
        raise(code, QStringLiteral("The archive \"%1\"").arg(path));
    }
    return Archive(z);
}

// Streams one entry to sink in chunks. The size the central directory gives is checked
// before anything is unpacked (against maxSize) and while unpacking (data that runs past
// it is damage, not a bigger entry), so that no archive can make us unpack without bound.
void readEntry(zip_t *z, zip_uint64_t index, const QString &what, qint64 maxSize,
               const std::function<void(zip_uint64_t declared)> &begin,
               const std::function<void(const char *, qsizetype)> &sink)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0)
        raise(zip_error_code_zip(zip_get_error(z)), what);
    const QString name = st.valid & ZIP_STAT_NAME ? QString::fromUtf8(st.name) : QString();
    if (!(st.valid & ZIP_STAT_SIZE))
        throw ZipDamagedError(what + QStringLiteral(": the entry \"%1\" gives no size").arg(name));
    if (maxSize >= 0 && st.size > zip_uint64_t(maxSize))
        throw ZipTooLargeError(what + QStringLiteral(": the entry \"%1\" unpacks to %2 bytes, more than the %3 allowed")
                                          .arg(name)
                                          .arg(st.size)
                                          .arg(maxSize));
    begin(st.size);
    zip_file_t *f = zip_fopen_index(z, index, 0);
    if (!f)
        raise(zip_error_code_zip(zip_get_error(z)), what);
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> closer(f, zip_fclose);
    // Page blobs are small: a buffer no larger than the entry (plus the byte that shows damage),
    // left uninitialised, since zeroing 64 KB per entry cost more than unpacking them.
    const size_t bufSize = size_t(std::min<zip_uint64_t>(st.size + 1, 65536));
    const auto buf = std::make_unique_for_overwrite<char[]>(bufSize);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf.get(), bufSize);
        if (n < 0)
            raise(zip_error_code_zip(zip_file_get_error(f)), what);
        if (n == 0)
            break;
        total += zip_uint64_t(n);
        if (total > st.size)
            throw ZipDamagedError(what + QStringLiteral(": the entry \"%1\" holds more data than its headers say (%2 bytes)")
                                             .arg(name)
                                             .arg(st.size));
        sink(buf.get(), qsizetype(n));
    }
    if (total != st.size)
        throw ZipDamagedError(what + QStringLiteral(": the entry \"%1\" holds less data than its headers say").arg(name));
}

QByteArray readEntry(zip_t *z, zip_uint64_t index, const QString &what, qint64 maxSize)
{
    QByteArray out;
    try {
        readEntry(
            z, index, what, maxSize, [&](zip_uint64_t declared) { out.reserve(qsizetype(declared)); },
            [&](const char *data, qsizetype n) { out.append(data, n); });
    } catch (const std::bad_alloc &) {
        throw ZipTooLargeError(what + QStringLiteral(": not enough memory to unpack the entry"));
    }
    return out;
}

QString entryName(zip_t *z, zip_uint64_t i)
{
    const char *n = zip_get_name(z, i, ZIP_FL_ENC_GUESS);
    return n ? QString::fromUtf8(n) : QString();
}

// ---- one-entry archives read without libzip ----
//
// Page blobs are read by the ten thousand (a report refresh, a search, an export), and
// opening each as a whole archive through libzip cost more than inflating it. An archive in
// the plain shape ZipPackEntry (and most other writers) give is therefore read here: one
// entry, stored or deflated, the local header at the start and agreeing with the central
// one, no data descriptor, no zip64, no encryption, no archive comment, nothing between the
// parts. Anything else, and anything that does not unpack to the declared size and CRC-32,
// goes to libzip, whose verdict (and error) stands: this path never raises and never gives
// a result libzip would refuse.

quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

// An extra field of zip64 sizes or of AES encryption, or one that runs past its block.
bool extraNeedsLibzip(const uchar *p, qsizetype length)
{
    while (length >= 4) {
        const quint16 id = le16(p), size = le16(p + 2);
        if (id == 0x0001 || id == 0x9901 || size > length - 4)
            return true;
        p += 4 + size;
        length -= 4 + size;
    }
    return length != 0;
}

constexpr qsizetype kLocalHeader = 30, kCentralHeader = 46, kEndRecord = 22;
// Deflate packs at most about 1032 bytes into one; more unpacked bytes than that are damage.
constexpr quint64 kMaxDeflateRatio = 1032;

// One raw-inflate state per thread, reset for each entry: setting one up (and its window)
// for every small page blob cost a good part of inflating it.
class Inflater {
public:
    Inflater() { m_ok = inflateInit2(&m_z, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_z);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // Whether data inflates to exactly size bytes at out, the stream ending with the data.
    bool Inflate(const uchar *data, quint32 packed, uchar *out, quint32 size)
    {
        if (!m_ok || inflateReset(&m_z) != Z_OK)
            return false;
        m_z.next_in = const_cast<uchar *>(data);
        m_z.avail_in = packed;
        m_z.next_out = out;
        m_z.avail_out = size;
        // Data still to come leaves the stream unfinished with the buffer full; data left
        // over after its end is no part of the entry.
        return inflate(&m_z, Z_FINISH) == Z_STREAM_END && m_z.avail_in == 0 && m_z.avail_out == 0;
    }

private:
    z_stream m_z{};
    bool m_ok = false;
};

// The entry's bytes, or nullopt when libzip must read the archive. An empty entryName
// means the first (only) entry.
std::optional<QByteArray> unpackPlainEntry(const QByteArray &archive, const QString &entryName, qint64 maxSize)
{
    const qsizetype size = archive.size();
    if (size < kEndRecord + kCentralHeader + kLocalHeader)
        return std::nullopt;
    const auto *base = reinterpret_cast<const uchar *>(archive.constData());
    const uchar *end = base + size - kEndRecord;
    if (le32(end) != 0x06054b50 || le16(end + 4) != 0 || le16(end + 6) != 0 || le16(end + 8) != 1 ||
        le16(end + 10) != 1 || le16(end + 20) != 0)
        return std::nullopt;
    const quint32 cdSize = le32(end + 12), cdOffset = le32(end + 16);
    if (cdOffset == 0xFFFFFFFFu || qint64(cdOffset) + cdSize != size - kEndRecord || cdSize < kCentralHeader)
        return std::nullopt;
    const uchar *cd = base + cdOffset;
    const quint16 flags = le16(cd + 8), method = le16(cd + 10);
    const quint32 crc = le32(cd + 16), packed = le32(cd + 20), unpacked = le32(cd + 24);
    const quint16 nameLen = le16(cd + 28), extraLen = le16(cd + 30), commentLen = le16(cd + 32);
    // Bit 0 and 6: encryption; bit 3: sizes in a data descriptor; bit 13: masked headers.
    if (le32(cd) != 0x02014b50 || (flags & (0x0001 | 0x0008 | 0x0040 | 0x2000)) || (method != 0 && method != 8) ||
        le16(cd + 6) > 20 || le16(cd + 34) != 0 || le32(cd + 42) != 0 || packed == 0xFFFFFFFFu ||
        unpacked == 0xFFFFFFFFu || qint64(kCentralHeader) + nameLen + extraLen + commentLen != cdSize ||
        extraNeedsLibzip(cd + kCentralHeader + nameLen, extraLen))
        return std::nullopt;
    const uchar *name = cd + kCentralHeader;
    // Names outside ASCII depend on how libzip reads their encoding; it decides those.
    if (std::any_of(name, name + nameLen, [](uchar c) { return c >= 0x80; }))
        return std::nullopt;
    if (!entryName.isEmpty() && QLatin1StringView(reinterpret_cast<const char *>(name), nameLen) != entryName)
        return std::nullopt;
    const uchar *local = base;
    const quint16 localNameLen = le16(local + 26), localExtraLen = le16(local + 28);
    const qint64 dataStart = kLocalHeader + localNameLen + localExtraLen;
    if (le32(local) != 0x04034b50 || le16(local + 4) > le16(cd + 6) || le16(local + 6) != flags ||
        le16(local + 8) != method || le32(local + 10) != le32(cd + 12) || le32(local + 14) != crc ||
        le32(local + 18) != packed || le32(local + 22) != unpacked ||
        localNameLen != nameLen || localExtraLen != extraLen || dataStart + packed != cdOffset ||
        std::memcmp(local + kLocalHeader, name, size_t(nameLen) + extraLen) != 0)
        return std::nullopt;
    if (maxSize >= 0 && unpacked > quint64(maxSize))
        return std::nullopt;
    if (method == 0 ? packed != unpacked : quint64(unpacked) > (quint64(packed) + 1) * kMaxDeflateRatio)
        return std::nullopt;
    const uchar *data = base + dataStart;
    QByteArray out;
    try {
        out = QByteArray(qsizetype(unpacked), Qt::Uninitialized);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    auto *dest = reinterpret_cast<uchar *>(out.data());
    if (method == 0) {
        std::memcpy(dest, data, unpacked);
    } else {
        thread_local Inflater inflater;
        if (!inflater.Inflate(data, packed, dest, unpacked))
            return std::nullopt;
    }
    if (quint32(crc32_z(0, dest, size_t(unpacked))) != crc)
        return std::nullopt;
    return out;
}

} // namespace

QByteArray ZipPackEntry(const QByteArray &data, const QString &entryName, int level)
{
    const QString what = QStringLiteral("Packing \"%1\"").arg(entryName);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *out = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!out)
        raise(zip_error_code_zip(&err), what);
    zip_t *z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
    if (!z) {
        const int code = zip_error_code_zip(&err);
        zip_source_free(out);
        raise(code, what);
    }
    zip_source_keep(out);
    zip_source_t *in = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t idx = in ? zip_file_add(z, name.constData(), in, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
        if (in)
            zip_source_free(in);
        const int code = zip_error_code_zip(zip_get_error(z));
        zip_discard(z);
        zip_source_free(out);
        raise(code, what);
    }
    if (level <= 0)
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, zip_uint32_t(std::min(level, 9)));
    // A fixed time keeps packing deterministic: the same bytes give the same archive.
    zip_file_set_mtime(z, zip_uint64_t(idx), 315532800, 0);
    if (zip_close(z) != 0) {
        const int code = zip_error_code_zip(zip_get_error(z));
        zip_discard(z);
        zip_source_free(out);
        raise(code, what);
    }
    QByteArray result;
    if (zip_source_open(out) == 0) {
        zip_source_seek(out, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(out);
        zip_source_seek(out, 0, SEEK_SET);
        if (size > 0) {
            result.resize(qsizetype(size));
            zip_source_read(out, result.data(), zip_uint64_t(size));
        }
        zip_source_close(out);
    }
    zip_source_free(out);
    return result;
}

QByteArray ZipUnpackEntry(const QByteArray &archive, const QString &entryName, ZipEmptyInput empty, qint64 maxSize)
{
    const QString what = QStringLiteral("Unpacking");
    if (archive.isEmpty()) {
        if (empty == ZipEmptyInput::EmptyResult)
            return {};
        throw ZipNotArchiveError(what + QStringLiteral(": not a zip archive (no data)"));
    }
    if (std::optional<QByteArray> plain = unpackPlainEntry(archive, entryName, maxSize))
        return std::move(*plain);
    Archive z = openMemory(archive, what);
    zip_int64_t index = 0;
    if (entryName.isEmpty()) {
        if (zip_get_num_entries(z.get(), 0) < 1)
            throw ZipEntryMissingError(what + QStringLiteral(": the archive holds no entry"));
    } else {
        index = zip_name_locate(z.get(), entryName.toUtf8().constData(), 0);
        if (index < 0)
            throw ZipEntryMissingError(QStringLiteral("The archive holds no entry \"%1\"").arg(entryName));
    }
    return readEntry(z.get(), zip_uint64_t(index), what, maxSize);
}

std::vector<ZipEntryInfo> ZipListArchive(const QString &archivePath)
{
    Archive z = openFile(archivePath);
    std::vector<ZipEntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0)
            continue;
        ZipEntryInfo e;
        e.name = entryName(z.get(), zip_uint64_t(i));
        e.size = qint64(st.size);
        e.compressedSize = qint64(st.comp_size);
        e.isFolder = e.name.endsWith(QLatin1Char('/'));
        out.push_back(e);
    }
    return out;
}

namespace {

struct PackItem {
    QString entry;   // name inside the archive, '/' separators
    QString file;    // the file on disk
};

// Writes the items to a temporary file beside archivePath and renames it into place.
void writeArchive(const QString &archivePath, const std::vector<PackItem> &items, int level, QFileDevice::Permissions mode)
{
    const QString tmp = archivePath + QStringLiteral(".part");
    QFile::remove(tmp);
    if (mode) {
        // libzip gives the file it writes the mode of the one it replaces: an empty file of
        // the mode wanted makes the data private from its first byte.
        QFile seed(tmp);
        if (!seed.open(QIODevice::WriteOnly) || !seed.setPermissions(mode))
            throw ZipError(QStringLiteral("Cannot write \"%1\": %2").arg(archivePath, seed.errorString()));
        seed.close();
    }
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(tmp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        raise(code, QStringLiteral("Creating \"%1\"").arg(archivePath));
    for (const PackItem &item : items) {
        zip_source_t *src = zip_source_file(z, QFile::encodeName(item.file).constData(), 0, -1);
        const zip_int64_t idx =
            src ? zip_file_add(z, item.entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            const QString msg = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            QFile::remove(tmp);
            throw ZipError(QStringLiteral("Cannot add \"%1\" to the archive: %2").arg(item.entry, msg));
        }
        zip_set_file_compression(z, zip_uint64_t(idx), level <= 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 zip_uint32_t(std::clamp(level, 0, 9)));
    }
    if (items.empty()) {
        // libzip writes nothing for an empty archive; an empty folder still gives a valid file.
        zip_discard(z);
        QFile f(tmp);
        static const char eocd[22] = {'P', 'K', 5, 6};
        // flush(): a buffered write to a full disk fails only there.
        if (!f.open(QIODevice::WriteOnly) || f.write(eocd, 22) != 22 || !f.flush()) {
            f.close();
            QFile::remove(tmp);
            throw ZipError(QStringLiteral("Cannot write \"%1\"").arg(archivePath));
        }
        f.close();
    } else if (zip_close(z) != 0) {
        const QString msg = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(tmp);
        throw ZipError(QStringLiteral("Cannot write \"%1\": %2").arg(archivePath, msg));
    }
    if (mode && !QFile::setPermissions(tmp, mode)) {
        QFile::remove(tmp);
        throw ZipError(QStringLiteral("Cannot set the mode of \"%1\"").arg(archivePath));
    }
    QString error;
    if (!CommitWrittenFile(tmp, archivePath, FileSync::Kept, &error))
        throw ZipError(error);
}

// The files beneath folder (sorted), less the archive being written.
QStringList filesBelow(const QString &folder, const QString &archivePath)
{
    const QString absArchive = QFileInfo(archivePath).absoluteFilePath();
    const QString absTmp = QFileInfo(archivePath + QStringLiteral(".part")).absoluteFilePath();
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString abs = QFileInfo(p).absoluteFilePath();
        if (abs != absArchive && abs != absTmp)
            files << abs;
    }
    files.sort();
    return files;
}

} // namespace

void ZipFolder(const QString &folder, const QString &archivePath, int level, QFileDevice::Permissions mode)
{
    const QDir base(folder);
    if (!base.exists())
        throw Exception(QStringLiteral("The folder \"%1\" does not exist").arg(folder));
    std::vector<PackItem> items;
    for (const QString &p : filesBelow(folder, archivePath))
        items.push_back({base.relativeFilePath(p), p});
    writeArchive(archivePath, items, level, mode);
}

ZipPackResult ZipFiles(const QString &rootFolder, const QStringList &relativeNames, const QString &archivePath, int level,
                       QFileDevice::Permissions mode)
{
    const QDir base(rootFolder);
    if (!base.exists())
        throw Exception(QStringLiteral("The folder \"%1\" does not exist").arg(rootFolder));
    ZipPackResult result;
    std::vector<PackItem> items;
    QSet<QString> seen;
    auto add = [&](const QString &abs) {
        const QString entry = QDir(QDir(rootFolder).absolutePath()).relativeFilePath(abs);
        if (seen.contains(entry))
            return;
        seen.insert(entry);
        items.push_back({entry, abs});
        result.added << entry;
    };
    for (const QString &name : relativeNames) {
        const auto path = SafeJoin(rootFolder, name);
        if (!path) {
            result.refused << name;
            continue;
        }
        const QFileInfo fi(*path);
        if (fi.isDir()) {
            for (const QString &p : filesBelow(*path, archivePath))
                add(p);
        } else if (fi.isFile()) {
            add(*path);
        } else {
            result.missing << name;
        }
    }
    writeArchive(archivePath, items, level, mode);
    return result;
}

namespace {

// The folder for an entry's file below target (created as needed), or null when a folder on
// the way is a symbolic link or not a folder: the check is made on disk, one level at a time.
std::optional<QString> safeParent(const QString &realTarget, const QStringList &folders)
{
    QString current = realTarget;
    for (const QString &part : folders) {
        current += QLatin1Char('/') + part;
        const QFileInfo fi(current);
        if (fi.isSymLink())
            return std::nullopt;
        if (!fi.exists()) {
            if (!QDir().mkdir(current))
                return std::nullopt;
        } else if (!fi.isDir()) {
            return std::nullopt;
        }
    }
    const QString real = QFileInfo(current).canonicalFilePath();
    if (real != realTarget && !real.startsWith(realTarget + QLatin1Char('/')))
        return std::nullopt;
    return current;
}

} // namespace

namespace {

std::function<qint64(const QString &)> &FreeSpaceProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

quint64 le64(const uchar *p) { return quint64(le32(p)) | (quint64(le32(p + 4)) << 32); }

struct DataRange {
    quint64 begin = 0, end = 0; // [local header, end of the entry's data)
    QString name;
};

// The data ranges of every entry, from the central directory (zip64 included) and each
// entry's local header. libzip reads each entry from its own offset and size without
// asking whether another entry's data lies there, so that a few kilobytes of one deflated
// stream can be named by any number of entries.
std::vector<DataRange> EntryDataRanges(const QString &archivePath, const QString &what)
{
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open the archive \"%1\"").arg(archivePath));
    const qint64 size = f.size();
    const auto damaged = [&](const char *why) {
        return ZipDamagedError(what + QStringLiteral(": ") + QLatin1String(why));
    };
    const auto readAt = [&](qint64 at, qint64 n) {
        if (at < 0 || n < 0 || at + n > size || !f.seek(at))
            throw damaged("a header lies outside the file");
        QByteArray b = f.read(n);
        if (b.size() != n)
            throw damaged("a header could not be read");
        return b;
    };
    // The end record: the last signature within the comment's reach.
    const qint64 tailSize = std::min<qint64>(size, kEndRecord + 0xFFFF);
    const QByteArray tail = readAt(size - tailSize, tailSize);
    qsizetype eocd = -1;
    for (qsizetype i = tail.size() - kEndRecord; i >= 0 && eocd < 0; --i)
        if (le32(reinterpret_cast<const uchar *>(tail.constData()) + i) == 0x06054b50)
            eocd = i;
    if (eocd < 0)
        throw damaged("no end of the central directory");
    const auto *e = reinterpret_cast<const uchar *>(tail.constData()) + eocd;
    quint64 entries = le16(e + 10), cdSize = le32(e + 12), cdOffset = le32(e + 16);
    const qint64 eocdAt = size - tailSize + eocd;
    if (entries == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu) {
        const QByteArray loc = readAt(eocdAt - 20, 20);
        const auto *l = reinterpret_cast<const uchar *>(loc.constData());
        if (le32(l) != 0x07064b50)
            throw damaged("no zip64 end record");
        const QByteArray rec = readAt(qint64(std::min<quint64>(le64(l + 8), quint64(size))), 56);
        const auto *r = reinterpret_cast<const uchar *>(rec.constData());
        if (le32(r) != 0x06064b50)
            throw damaged("no zip64 end record");
        entries = le64(r + 32);
        cdSize = le64(r + 40);
        cdOffset = le64(r + 48);
    }
    if (cdOffset > quint64(size) || cdSize > quint64(size) - cdOffset)
        throw damaged("the central directory lies outside the file");
    const QByteArray cd = readAt(qint64(cdOffset), qint64(cdSize));
    std::vector<DataRange> ranges;
    qsizetype at = 0;
    for (quint64 i = 0; i < entries; ++i) {
        if (at + kCentralHeader > cd.size())
            throw damaged("the central directory ends early");
        const auto *c = reinterpret_cast<const uchar *>(cd.constData()) + at;
        if (le32(c) != 0x02014b50)
            throw damaged("a central directory entry is damaged");
        quint64 packed = le32(c + 20), unpacked = le32(c + 24), offset = le32(c + 42);
        const quint16 nameLen = le16(c + 28), extraLen = le16(c + 30), commentLen = le16(c + 32);
        if (at + kCentralHeader + nameLen + extraLen + commentLen > cd.size())
            throw damaged("the central directory ends early");
        // Zip64 sizes and offset, in this order, for the fields that hold all ones.
        const uchar *x = c + kCentralHeader + nameLen;
        for (qsizetype k = 0; k + 4 <= extraLen;) {
            const quint16 id = le16(x + k), len = le16(x + k + 2);
            if (k + 4 + len > extraLen)
                break;
            if (id == 0x0001) {
                const uchar *v = x + k + 4;
                qsizetype left = len;
                for (quint64 *field : {&unpacked, &packed, &offset}) {
                    if (*field == 0xFFFFFFFFu && left >= 8) {
                        *field = le64(v);
                        v += 8;
                        left -= 8;
                    }
                }
            }
            k += 4 + len;
        }
        const QByteArray local = readAt(qint64(std::min<quint64>(offset, quint64(size))), kLocalHeader);
        const auto *h = reinterpret_cast<const uchar *>(local.constData());
        if (le32(h) != 0x04034b50)
            throw damaged("an entry's local header is missing");
        DataRange r;
        r.begin = offset;
        r.end = offset + kLocalHeader + le16(h + 26) + le16(h + 28) + packed;
        r.name = QString::fromUtf8(reinterpret_cast<const char *>(c + kCentralHeader), nameLen);
        if (r.end < r.begin || r.end > cdOffset)
            throw damaged("an entry's data runs into the central directory");
        ranges.push_back(r);
        at += kCentralHeader + nameLen + extraLen + commentLen;
    }
    return ranges;
}

// Count, sizes, sum, free space and overlapping data, before anything is written.
void CheckBudget(zip_t *z, const QString &archivePath, const QString &targetFolder, const ZipBudget &budget,
                 const QString &what)
{
    const zip_int64_t n = zip_get_num_entries(z, 0);
    if (budget.MaxEntries >= 0 && n > budget.MaxEntries)
        throw ZipBudgetError(what + QStringLiteral(": %1 entries, more than the %2 allowed").arg(n).arg(budget.MaxEntries));
    quint64 total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            raise(zip_error_code_zip(zip_get_error(z)), what);
        const QString name = st.valid & ZIP_STAT_NAME ? QString::fromUtf8(st.name) : QString();
        if (!(st.valid & ZIP_STAT_SIZE))
            throw ZipDamagedError(what + QStringLiteral(": the entry \"%1\" gives no size").arg(name));
        if (budget.MaxEntryBytes >= 0 && st.size > zip_uint64_t(budget.MaxEntryBytes))
            throw ZipTooLargeError(what + QStringLiteral(": the entry \"%1\" unpacks to %2 bytes, more than the %3 allowed")
                                              .arg(name)
                                              .arg(st.size)
                                              .arg(budget.MaxEntryBytes));
        total += st.size; // each below 2^63 once bounded above; the sum is checked as it grows
        if (budget.MaxTotalBytes >= 0 && total > quint64(budget.MaxTotalBytes))
            throw ZipBudgetError(what + QStringLiteral(": its entries unpack to more than the %1 bytes allowed in all")
                                            .arg(budget.MaxTotalBytes));
    }
    const qint64 free = ZipFreeSpace(targetFolder);
    if (free >= 0 && total > quint64(free))
        throw ZipBudgetError(what + QStringLiteral(": its entries unpack to %1 bytes, and the disk that holds \"%2\" has %3 free")
                                        .arg(total)
                                        .arg(targetFolder)
                                        .arg(free));
    std::vector<DataRange> ranges = EntryDataRanges(archivePath, what);
    std::sort(ranges.begin(), ranges.end(), [](const DataRange &a, const DataRange &b) { return a.begin < b.begin; });
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].begin < ranges[i - 1].end)
            throw ZipBudgetError(what + QStringLiteral(": the entries \"%1\" and \"%2\" share their data")
                                            .arg(ranges[i - 1].name, ranges[i].name));
}

} // namespace

qint64 ZipFreeSpace(const QString &folder)
{
    if (const auto &probe = FreeSpaceProbe())
        return probe(folder);
    // The folder may not exist yet: the nearest one that does holds it.
    QFileInfo fi(QFileInfo(folder).absoluteFilePath());
    while (!fi.exists() && !fi.isRoot() && fi.absoluteFilePath() != fi.absolutePath())
        fi = QFileInfo(fi.absolutePath());
    const QStorageInfo info(fi.absoluteFilePath());
    return info.isValid() ? info.bytesAvailable() : -1;
}

void ZipSetFreeSpaceProbe(std::function<qint64(const QString &folder)> probe) { FreeSpaceProbe() = std::move(probe); }

ZipExtractResult ZipExtractArchive(const QString &archivePath, const QString &targetFolder, qint64 maxEntrySize)
{
    ZipBudget budget;
    budget.MaxEntryBytes = maxEntrySize;
    budget.MaxTotalBytes = maxEntrySize < 0 ? -1 : std::max(maxEntrySize, budget.MaxTotalBytes);
    return ZipExtractArchive(archivePath, targetFolder, budget);
}

ZipExtractResult ZipExtractArchive(const QString &archivePath, const QString &targetFolder, const ZipBudget &budget)
{
    Archive z = openFile(archivePath);
    const QString what = QStringLiteral("The archive \"%1\"").arg(archivePath);
    CheckBudget(z.get(), archivePath, targetFolder, budget, what);
    const qint64 maxEntrySize = budget.MaxEntryBytes;
    if (!QDir().mkpath(targetFolder))
        throw Exception(QStringLiteral("Cannot create the folder \"%1\"").arg(targetFolder));
    const QString realTarget = QFileInfo(targetFolder).canonicalFilePath();
    ZipExtractResult result;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString name = entryName(z.get(), zip_uint64_t(i));
        if (!SafeJoin(realTarget, name)) {
            result.refused << name;
            continue;
        }
        QString rel = name;
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const bool isFolder = rel.endsWith(QLatin1Char('/'));
        rel = QDir::cleanPath(rel);
        QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString leaf = isFolder ? QString() : parts.takeLast();
        const auto parent = safeParent(realTarget, parts);
        if (!parent) {
            result.refused << name;
            continue;
        }
        if (isFolder)
            continue;
        const QString dest = *parent + QLatin1Char('/') + leaf;
        const QFileInfo destInfo(dest);
        if (destInfo.isSymLink() || destInfo.isDir()) {
            result.refused << name;
            continue;
        }
        // The new file is written beside the old one and renamed over it: a rename replaces
        // a name, it never follows one.
        CheckedFile f(dest);
        if (!f.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(dest, f.errorString()));
        readEntry(
            z.get(), zip_uint64_t(i), what, maxEntrySize, [](zip_uint64_t) {},
            [&](const char *data, qsizetype count) {
                if (f.write(data, count) != count)
                    throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(dest, f.errorString()));
            });
        if (!f.commit())
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(dest, f.errorString()));
        result.extracted << rel;
    }
    return result;
}

void ZipExtractEntryToFile(const QString &archivePath, const QString &name, const QString &targetFile, qint64 maxSize,
                           const QByteArray &head)
{
    Archive z = openFile(archivePath);
    const QString what = QStringLiteral("The archive \"%1\"").arg(archivePath);
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    zip_int64_t index = -1;
    for (zip_int64_t i = 0; i < n && index < 0; ++i)
        if (entryName(z.get(), zip_uint64_t(i)) == name)
            index = i;
    if (index < 0)
        throw ZipEntryMissingError(QStringLiteral("The archive holds no entry \"%1\"").arg(name));
    const QString folder = QFileInfo(targetFile).absolutePath();
    CheckedFile f(targetFile);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(targetFile, f.errorString()));
    // The first bytes are held back until they show what the entry is.
    QByteArray first;
    const auto expected = [&] {
        if (!first.startsWith(head))
            throw ZipUnexpectedContentError(what + QStringLiteral(": the entry \"%1\" is not of the kind expected").arg(name));
    };
    readEntry(
        z.get(), zip_uint64_t(index), what, maxSize,
        [&](zip_uint64_t declared) {
            const qint64 free = ZipFreeSpace(folder);
            if (free >= 0 && declared > quint64(free))
                throw ZipBudgetError(what + QStringLiteral(": the entry \"%1\" unpacks to %2 bytes, and the disk that holds \"%3\" "
                                                           "has %4 free")
                                                .arg(name)
                                                .arg(declared)
                                                .arg(folder)
                                                .arg(free));
            if (declared < quint64(head.size()))
                throw ZipUnexpectedContentError(what + QStringLiteral(": the entry \"%1\" is too short to be of the kind expected").arg(name));
        },
        [&](const char *data, qsizetype count) {
            if (first.size() < head.size()) {
                const qsizetype take = std::min<qsizetype>(count, head.size() - first.size());
                first.append(data, take);
                data += take;
                count -= take;
                if (first.size() < head.size())
                    return;
                expected();
                if (f.write(first) != first.size())
                    throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(targetFile, f.errorString()));
            }
            if (count > 0 && f.write(data, count) != count)
                throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(targetFile, f.errorString()));
        });
    if (!f.commit())
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(targetFile, f.errorString()));
}

} // namespace qv
