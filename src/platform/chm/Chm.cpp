#include "platform/chm/Chm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"
#include <QtEndian>

#include <chm_lib.h>

#include <algorithm>
#include <bit>
#include <map>
#include <optional>
#include <vector>

namespace qv {

namespace {

struct EnumContext {
    QStringList *names;
    bool internalToo;
};

int Collect(struct chmFile *, struct chmUnitInfo *ui, void *context)
{
    auto *c = static_cast<EnumContext *>(context);
    const QString name = QString::fromUtf8(ui->path);
    const bool internal = !name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("/#")) ||
                          name.startsWith(QLatin1String("/$"));
    if ((c->internalToo || !internal) && !name.endsWith(QLatin1Char('/')))
        c->names->append(name);
    return CHM_ENUMERATOR_CONTINUE;
}

struct EntryContext {
    QList<ChmEntry> *entries;
    bool internalToo;
};

int CollectEntry(struct chmFile *, struct chmUnitInfo *ui, void *context)
{
    auto *c = static_cast<EntryContext *>(context);
    const QString name = QString::fromUtf8(ui->path);
    const bool internal = !name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("/#")) ||
                          name.startsWith(QLatin1String("/$"));
    if ((c->internalToo || !internal) && name != QLatin1String("/")) {
        const bool folder = name.endsWith(QLatin1Char('/'));
        c->entries->append({name, folder ? 0 : qint64(ui->length), folder});
    }
    return CHM_ENUMERATOR_CONTINUE;
}

QString Normalised(const QString &name) { return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char(':')) ? name : QLatin1Char('/') + name; }

// The directory GUID every reader expects as the second GUID of the ITSF header.
const unsigned char kDirectoryGuid[16] = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                          0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

// The whole file, or nothing with error set.
std::optional<QByteArray> ReadWhole(const QString &path, QString &error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read ") + path;
        return std::nullopt;
    }
    return in.readAll();
}

// Written through a temporary file in the same folder; false with error set.
bool WriteWhole(const QString &path, const QByteArray &bytes, QString &error)
{
    return WriteFileBytes(path, bytes, &error);
}

// Whether the chain of directory listing chunks ends: every reader walks it from the first
// listing chunk by each chunk's "next" field until -1, so a chunk met twice (one that names
// itself, or an earlier one) or one outside the directory would have it walk for ever or read
// what is no chunk. The chain is walked here, each chunk at most once, before anyone trusts it.
bool ChmDirectoryChainEnds(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = in.read(0x58);
    if (head.size() < 0x58 || !head.startsWith("ITSF"))
        return true; // no directory of ours to judge: the library refuses such a file itself
    const quint64 dirOffset = qFromLittleEndian<quint64>(head.constData() + 0x48);
    const quint64 dirLength = qFromLittleEndian<quint64>(head.constData() + 0x50);
    if (!in.seek(qint64(dirOffset)))
        return false;
    const QByteArray itsp = in.read(0x54);
    if (itsp.size() < 0x54 || !itsp.startsWith("ITSP"))
        return true;
    const quint32 headerLength = qFromLittleEndian<quint32>(itsp.constData() + 0x08);
    const quint32 blockLength = qFromLittleEndian<quint32>(itsp.constData() + 0x10);
    const qint32 first = qFromLittleEndian<qint32>(itsp.constData() + 0x20);
    // chmlib keeps a chunk of that length in memory: compilers write 4 KB, nothing above 1 MB
    // is taken (a damaged header asked for 4 GB).
    if (blockLength < 0x14 || blockLength > (1u << 20) || dirLength < headerLength)
        return false;
    // The directory's own length bounds the chunks (the chunk count some compilers write is -1).
    const quint64 chunks = (dirLength - headerLength) / blockLength;
    std::vector<bool> seen(size_t(std::min<quint64>(chunks, quint64(1) << 24)), false);
    for (qint32 chunk = first; chunk != -1;) {
        if (chunk < 0 || quint64(chunk) >= seen.size() || seen[size_t(chunk)])
            return false;
        seen[size_t(chunk)] = true;
        if (!in.seek(qint64(dirOffset + headerLength + quint64(chunk) * blockLength)))
            return false;
        const QByteArray pmgl = in.read(0x14);
        if (pmgl.size() < 0x14)
            return false;
        if (!pmgl.startsWith("PMGL"))
            return true; // readers stop at a chunk that is no listing
        chunk = qFromLittleEndian<qint32>(pmgl.constData() + 0x10);
    }
    return true;
}

// One number of a directory entry: seven bits a byte, the high bit set on all but the last.
bool ChmReadEncInt(const QByteArray &chunk, qsizetype &at, qsizetype end, quint64 &value)
{
    value = 0;
    for (int n = 0; n < 10 && at < end; ++n) {
        const auto b = quint8(chunk[at++]);
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// chmlib's open reads the LZX control data of a file whose directory names it and divides by
// half its window size before it knows whether the data could be read at all, and its reads
// divide by the reset interval in blocks: a control data entry that is short, lies beyond the
// file, or gives a window of under two bytes or no blocks between resets ends the program.
// Its decoder knows windows of 32 KB to 2 MB only, and with any other window the first
// compressed read writes through a null state. Every listing chunk's entry of that name is
// checked here, before the open.
bool ChmControlDataSound(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = in.read(0x60);
    if (head.size() < 0x58 || !head.startsWith("ITSF"))
        return true; // the library refuses such a file itself
    const quint32 version = qFromLittleEndian<quint32>(head.constData() + 0x04);
    const quint64 dirOffset = qFromLittleEndian<quint64>(head.constData() + 0x48);
    const quint64 dirLength = qFromLittleEndian<quint64>(head.constData() + 0x50);
    const quint64 dataOffset = version == 3 && head.size() >= 0x60 ? qFromLittleEndian<quint64>(head.constData() + 0x58)
                                                                   : dirOffset + dirLength;
    if (!in.seek(qint64(dirOffset)))
        return false;
    const QByteArray itsp = in.read(0x54);
    if (itsp.size() < 0x54 || !itsp.startsWith("ITSP"))
        return true;
    const quint32 headerLength = qFromLittleEndian<quint32>(itsp.constData() + 0x08);
    const quint32 blockLength = qFromLittleEndian<quint32>(itsp.constData() + 0x10);
    if (blockLength < 0x14 || blockLength > (1u << 20) || dirLength < headerLength)
        return false;
    static const QByteArray name = "::DataSpace/Storage/MSCompressed/ControlData";
    const quint64 chunks = std::min<quint64>((dirLength - headerLength) / blockLength, quint64(1) << 16);
    for (quint64 c = 0; c < chunks; ++c) {
        if (!in.seek(qint64(dirOffset + headerLength + c * blockLength)))
            break;
        const QByteArray chunk = in.read(blockLength);
        if (chunk.size() < qsizetype(blockLength))
            break;
        if (!chunk.startsWith("PMGL"))
            continue;
        const quint32 freeSpace = qFromLittleEndian<quint32>(chunk.constData() + 0x04);
        const qsizetype end = freeSpace < blockLength - 0x14 ? qsizetype(blockLength - freeSpace) : 0x14;
        for (qsizetype at = 0x14; at < end;) {
            quint64 nameLength = 0, section = 0, offset = 0, length = 0;
            if (!ChmReadEncInt(chunk, at, end, nameLength) || nameLength > quint64(end - at))
                break;
            const QByteArray entry = chunk.mid(at, qsizetype(nameLength));
            at += qsizetype(nameLength);
            if (!ChmReadEncInt(chunk, at, end, section) || !ChmReadEncInt(chunk, at, end, offset) ||
                !ChmReadEncInt(chunk, at, end, length))
                break;
            if (entry != name || length > 256)
                continue; // longer than chmlib's buffer: it takes no compression then
            // chmlib reads it from the uncompressed section whatever the entry says.
            if (length < 0x18 || !in.seek(qint64(dataOffset + offset)))
                return false;
            const QByteArray data = in.read(qint64(length));
            if (data.size() < qsizetype(length))
                return false;
            // chmlib's arithmetic, in its 32 bits: the reset interval in blocks must not be 0
            // either, or each compressed read divides by it.
            quint32 reset = qFromLittleEndian<quint32>(data.constData() + 0x0C);
            quint32 window = qFromLittleEndian<quint32>(data.constData() + 0x10);
            const quint32 windowsPerReset = qFromLittleEndian<quint32>(data.constData() + 0x14);
            if (qFromLittleEndian<quint32>(data.constData() + 0x08) == 2) {
                reset *= 0x8000;
                window *= 0x8000;
            }
            if (window / 2 == 0 || reset / (window / 2) * windowsPerReset == 0)
                return false;
            // The decoder takes the window's lowest bit for its size.
            const int windowBits = std::countr_zero(window);
            if (windowBits < 15 || windowBits > 21)
                return false;
        }
    }
    return true;
}

} // namespace

ChmFile::ChmFile(const QString &path) : m_path(path)
{
    if (!QFile::exists(path))
        throw ChmError(QStringLiteral("The compiled help file does not exist: ") + path);
    if (!ChmDirectoryChainEnds(path) || !ChmControlDataSound(path))
        throw ChmError(QStringLiteral("The file is not a compiled help file that can be read: ") + path);
    m_file = chm_open(QFile::encodeName(path).constData());
    if (!m_file)
        throw ChmError(QStringLiteral("The file is not a compiled help file that can be read: ") + path);
}

ChmFile::~ChmFile()
{
    if (m_file)
        chm_close(m_file);
}

QStringList ChmFile::Entries(bool withInternal) const
{
    QStringList names;
    EnumContext c{&names, withInternal};
    chm_enumerate(m_file, CHM_ENUMERATE_ALL, Collect, &c);
    return names;
}

QList<ChmEntry> ChmFile::EntryList(bool withInternal) const
{
    QList<ChmEntry> entries;
    EntryContext c{&entries, withInternal};
    chm_enumerate(m_file, CHM_ENUMERATE_ALL, CollectEntry, &c);
    return entries;
}

bool ChmFile::HoldsAllData() const
{
    QFile in(m_path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = in.read(0x60);
    if (head.size() < 0x58 || !head.startsWith("ITSF"))
        return false;
    const quint32 version = qFromLittleEndian<quint32>(head.constData() + 4);
    const quint64 dirOffset = qFromLittleEndian<quint64>(head.constData() + 0x48);
    const quint64 dirLength = qFromLittleEndian<quint64>(head.constData() + 0x50);
    quint64 dataOffset = dirOffset + dirLength;
    if (version >= 3 && head.size() >= 0x60)
        dataOffset = qFromLittleEndian<quint64>(head.constData() + 0x58);
    const quint64 size = quint64(in.size());
    if (dirOffset + dirLength > size)
        return false;
    // Every entry of the uncompressed section (the compressed section is one of them).
    struct Context {
        quint64 end = 0;
    } c;
    chm_enumerate(
        m_file, CHM_ENUMERATE_ALL,
        [](struct chmFile *, struct chmUnitInfo *ui, void *context) {
            auto *c = static_cast<Context *>(context);
            if (ui->space == CHM_UNCOMPRESSED)
                c->end = std::max<quint64>(c->end, quint64(ui->start) + quint64(ui->length));
            return CHM_ENUMERATOR_CONTINUE;
        },
        &c);
    return dataOffset + c.end <= size;
}

bool ChmFile::Contains(const QString &name) const
{
    chmUnitInfo ui{};
    return chm_resolve_object(m_file, Normalised(name).toUtf8().constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

// chmlib divides by the block length of the compressed section's reset table, and keeps
// blocks of that length, without looking at it: a damaged file whose table gives 0 would end
// the program on its first compressed read, one that gives gigabytes would have it allocate
// them. Compilers write 32 KB; nothing longer than the largest LZX window (2 MB) is taken.
// The table is read where chmlib reads it, from the uncompressed section.
namespace {
bool ChmCompressedBlocksReadable(::chmFile *file)
{
    chmUnitInfo table{};
    if (chm_resolve_object(file, "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable",
                           &table) != CHM_RESOLVE_SUCCESS)
        return true; // no table: chmlib reads nothing compressed
    unsigned char head[40];
    table.space = CHM_UNCOMPRESSED;
    if (table.length < sizeof head || chm_retrieve_object(file, &table, head, 0, LONGINT64(sizeof head)) != LONGINT64(sizeof head))
        return true; // chmlib did not take it either
    const quint64 blockLength = qFromLittleEndian<quint64>(head + 32);
    return blockLength > 0 && blockLength <= (quint64(1) << 21);
}
} // namespace

QByteArray ChmFile::Read(const QString &name, qint64 maxSize) const
{
    chmUnitInfo ui{};
    if (chm_resolve_object(m_file, Normalised(name).toUtf8().constData(), &ui) != CHM_RESOLVE_SUCCESS)
        throw ChmError(QStringLiteral("The compiled help file holds no entry ") + name);
    if (ui.space == CHM_COMPRESSED && ui.length > 0 && !ChmCompressedBlocksReadable(m_file))
        throw ChmError(QStringLiteral("The entry could not be read: ") + name);
    if (qint64(ui.length) > maxSize)
        throw ChmError(QStringLiteral("The entry is too large: ") + name);
    QByteArray bytes(qsizetype(ui.length), '\0');
    if (ui.length == 0)
        return bytes;
    const LONGINT64 got = chm_retrieve_object(m_file, &ui, reinterpret_cast<unsigned char *>(bytes.data()), 0, LONGINT64(ui.length));
    if (got != LONGINT64(ui.length))
        throw ChmError(QStringLiteral("The entry could not be read: ") + name);
    return bytes;
}

QString ChmFile::FileForContextId(quint32 id) const
{
    // #IVB: pairs of (context number, offset into #STRINGS).
    QByteArray ivb, strings;
    try {
        ivb = Read(QStringLiteral("/#IVB"));
        strings = Read(QStringLiteral("/#STRINGS"));
    } catch (const ChmError &) {
        return {};
    }
    // A leading 32-bit length, then the pairs.
    for (qsizetype at = 4; at + 8 <= ivb.size(); at += 8) {
        const quint32 number = qFromLittleEndian<quint32>(ivb.constData() + at);
        const quint32 offset = qFromLittleEndian<quint32>(ivb.constData() + at + 4);
        if (number != id)
            continue;
        if (offset >= quint32(strings.size()))
            return {};
        return QString::fromUtf8(strings.constData() + offset);
    }
    return {};
}

ChmRepairResult RepairChmHeader(const QString &path)
{
    ChmRepairResult r;
    std::optional<QByteArray> whole = ReadWhole(path, r.error);
    if (!whole)
        return r;
    QByteArray bytes = std::move(*whole);
    if (bytes.size() < 0x58 || !bytes.startsWith("ITSF")) {
        r.error = QStringLiteral("Not a compiled help file: ") + path;
        return r;
    }
    if (memcmp(bytes.constData() + 0x28, kDirectoryGuid, 16) != 0) {
        memcpy(bytes.data() + 0x28, kDirectoryGuid, 16);
        r.secondGuidFixed = true;
    }
    const quint64 size = quint64(bytes.size());
    const quint64 itsp = qFromLittleEndian<quint64>(bytes.constData() + 0x48);
    // Compared without sums, so that no offset from the file can wrap around.
    if (itsp > size || size - itsp < 0x54 || memcmp(bytes.constData() + itsp, "ITSP", 4) != 0) {
        r.error = QStringLiteral("The directory header is missing: ") + path;
        return r;
    }
    const char *h = bytes.constData() + itsp;
    const quint32 headerLength = qFromLittleEndian<quint32>(h + 8);
    const quint32 chunkSize = qFromLittleEndian<quint32>(h + 0x10);
    const quint32 chunks = qFromLittleEndian<quint32>(h + 0x2C);
    const quint64 room = size - itsp;
    if (chunkSize < 0x20 || headerLength < 0x54 || headerLength > room || chunks > (room - headerLength) / chunkSize) {
        r.error = QStringLiteral("The directory is damaged: ") + path;
        return r;
    }
    for (quint32 i = 0; i < chunks; ++i) {
        const char *c = bytes.constData() + itsp + headerLength + quint64(i) * chunkSize;
        if (memcmp(c, "PMGL", 4) == 0 && qFromLittleEndian<qint32>(c + 12) == -1) {
            r.firstListingChunk = int(i);
            break;
        }
    }
    if (r.firstListingChunk >= 0 && qFromLittleEndian<qint32>(h + 0x20) != r.firstListingChunk) {
        qToLittleEndian<qint32>(r.firstListingChunk, bytes.data() + itsp + 0x20);
        r.firstListingChunkFixed = true;
    }
    r.ok = true;
    if (!r.secondGuidFixed && !r.firstListingChunkFixed)
        return r;
    if (!WriteWhole(path, bytes, r.error)) {
        r.ok = false;
        return r;
    }
    r.changed = true;
    return r;
}

namespace {

// A directory entry of a listing chunk.
struct DirEntry {
    QByteArray name;
    quint64 section = 0, offset = 0, length = 0;
};

// The directory's variable-length numbers: 7 bits a byte, most significant first.
std::optional<quint64> ReadEncInt(const QByteArray &b, qsizetype &at, qsizetype end)
{
    quint64 v = 0;
    for (int n = 0; n < 10 && at < end; ++n) {
        const uchar x = uchar(b[at++]);
        v = (v << 7) | (x & 0x7F);
        if (!(x & 0x80))
            return v;
    }
    return std::nullopt;
}

void WriteEncInt(QByteArray &out, quint64 v)
{
    char bytes[10];
    int n = 0;
    do {
        bytes[n++] = char(v & 0x7F);
        v >>= 7;
    } while (v);
    for (int i = n - 1; i >= 0; --i)
        out += char(bytes[i] | (i ? 0x80 : 0));
}

// The new name of one context-map string: its path inside the file, or nothing.
QString PathInside(const ChmFile &chm, const QString &written, const QStringList &folders)
{
    QString name = written;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.startsWith(QLatin1Char('/')) && chm.Contains(name))
        return name;
    for (const QString &folder : folders)
        if (!folder.isEmpty() && name.startsWith(folder + QLatin1Char('/')) && chm.Contains(name.mid(folder.size() + 1)))
            return name.mid(folder.size() + 1);
    // A folder spelt another way (a link, "./"): the longest tail that is a file of the CHM.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString tail = parts.mid(i).join(QLatin1Char('/'));
        if (chm.Contains(tail))
            return tail;
    }
    return {};
}

} // namespace

ChmContextMapResult RelativeChmContextMap(const QString &path, const QString &sourceFolder)
{
    ChmContextMapResult r;
    QByteArray ivb, strings;
    // The new names, read through chmlib as every viewer reads them.
    {
        std::optional<ChmFile> chm;
        try {
            chm.emplace(path);
        } catch (const ChmError &e) {
            r.error = QString::fromUtf8(e.what());
            return r;
        }
        if (!chm->Contains(QStringLiteral("/#IVB")) || !chm->Contains(QStringLiteral("/#STRINGS"))) {
            r.ok = true;
            return r;
        }
        try {
            ivb = chm->Read(QStringLiteral("/#IVB"));
            strings = chm->Read(QStringLiteral("/#STRINGS"));
        } catch (const ChmError &e) {
            r.error = QString::fromUtf8(e.what());
            return r;
        }
        QStringList folders{QDir::cleanPath(QDir::fromNativeSeparators(sourceFolder))};
        if (const QString canonical = QFileInfo(sourceFolder).canonicalFilePath(); !canonical.isEmpty() && canonical != folders[0])
            folders << canonical;
        std::map<QByteArray, quint32> added; // new name -> its offset in the new strings
        QByteArray newStrings = strings;
        for (qsizetype at = 4; at + 8 <= ivb.size(); at += 8) {
            ++r.numbers;
            const quint32 offset = qFromLittleEndian<quint32>(ivb.constData() + at + 4);
            if (offset >= quint32(strings.size())) {
                r.unresolved << QStringLiteral("(no name)");
                continue;
            }
            const QByteArray old(newStrings.constData() + offset); // up to its terminator
            const QString written = QString::fromUtf8(old);
            QString inside = PathInside(*chm, written, folders);
            if (inside.isEmpty()) {
                r.unresolved << written;
                // Even a name that leads nowhere does not tell where the author's files lie.
                for (const QString &folder : folders)
                    if (!folder.isEmpty() && written.startsWith(folder + QLatin1Char('/')))
                        inside = written.mid(folder.size() + 1);
                if (inside.isEmpty())
                    continue;
            }
            if (inside == written)
                continue;
            const QByteArray bytes = inside.toUtf8();
            if (bytes.size() <= old.size()) {
                // The name the compiler wrote (where the page lay on disk) gives way to the
                // page's name inside the file, in the same place: no byte of the folder's
                // path stays in the strings, and every offset into them still holds.
                newStrings.replace(qsizetype(offset), old.size(), bytes + QByteArray(old.size() - bytes.size(), '\0'));
                ++r.renamed;
                continue;
            }
            auto it = added.find(bytes);
            if (it == added.end()) {
                it = added.emplace(bytes, quint32(newStrings.size())).first;
                newStrings += bytes;
                newStrings += '\0';
            }
            qToLittleEndian<quint32>(it->second, ivb.data() + at + 4);
            ++r.renamed;
        }
        if (r.renamed == 0) {
            r.ok = true;
            return r;
        }
        strings = newStrings;
    }

    std::optional<QByteArray> whole = ReadWhole(path, r.error);
    if (!whole)
        return r;
    QByteArray bytes = std::move(*whole);
    const quint64 size = quint64(bytes.size());
    auto damaged = [&r, &path](const char *what) {
        r.error = QStringLiteral("The context map cannot be rewritten (%1): %2").arg(QLatin1String(what), path);
        return r;
    };
    if (size < 0x58 || !bytes.startsWith("ITSF"))
        return damaged("no header");
    const quint32 version = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const quint64 hs0 = qFromLittleEndian<quint64>(bytes.constData() + 0x38);
    const quint64 itsp = qFromLittleEndian<quint64>(bytes.constData() + 0x48);
    const quint64 itspLength = qFromLittleEndian<quint64>(bytes.constData() + 0x50);
    const quint64 dataOffset = version >= 3 && size >= 0x60 ? qFromLittleEndian<quint64>(bytes.constData() + 0x58) : itsp + itspLength;
    if (hs0 > size || size - hs0 < 0x18 || itsp > size || size - itsp < 0x54 || dataOffset > size ||
        memcmp(bytes.constData() + itsp, "ITSP", 4) != 0)
        return damaged("header sections");
    const char *h = bytes.constData() + itsp;
    const quint32 headerLength = qFromLittleEndian<quint32>(h + 8);
    const quint32 chunkSize = qFromLittleEndian<quint32>(h + 0x10);
    const quint32 density = qFromLittleEndian<quint32>(h + 0x14);
    const quint32 chunks = qFromLittleEndian<quint32>(h + 0x2C);
    const quint64 room = size - itsp;
    if (chunkSize < 0x20 || chunkSize > 0x10000 || density > 8 || headerLength < 0x54 || headerLength > room ||
        chunks > (room - headerLength) / chunkSize)
        return damaged("directory");

    // The new copies go at the end of the file, which is the end of the uncompressed section.
    const quint64 ivbAt = size - dataOffset, stringsAt = ivbAt + quint64(ivb.size());
    int moved = 0;
    for (quint32 i = 0; i < chunks; ++i) {
        const qsizetype start = qsizetype(itsp + headerLength + quint64(i) * chunkSize);
        const QByteArray chunk = bytes.mid(start, chunkSize);
        if (!chunk.startsWith("PMGL"))
            continue;
        const quint32 freeSpace = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (freeSpace > chunkSize - 20)
            return damaged("listing chunk");
        const qsizetype end = qsizetype(chunkSize - freeSpace);
        std::vector<DirEntry> entries;
        std::vector<qsizetype> starts;
        bool touched = false;
        for (qsizetype at = 20; at < end;) {
            starts.push_back(at - 20);
            DirEntry e;
            const auto nameLength = ReadEncInt(chunk, at, end);
            if (!nameLength || *nameLength > quint64(end - at))
                return damaged("directory entry");
            e.name = chunk.mid(at, qsizetype(*nameLength));
            at += qsizetype(*nameLength);
            const auto section = ReadEncInt(chunk, at, end), offset = ReadEncInt(chunk, at, end), length = ReadEncInt(chunk, at, end);
            if (!section || !offset || !length)
                return damaged("directory entry");
            e.section = *section;
            e.offset = *offset;
            e.length = *length;
            if (e.name == "/#IVB" || e.name == "/#STRINGS") {
                const bool isIvb = e.name == "/#IVB";
                e.section = 0;
                e.offset = isIvb ? ivbAt : stringsAt;
                e.length = quint64(isIvb ? ivb.size() : strings.size());
                touched = true;
                ++moved;
            }
            entries.push_back(e);
        }
        if (!touched)
            continue;
        // The quick-reference words at the chunk's end point at every n-th entry; they point
        // at the same entries after the rewrite.
        const qsizetype step = qsizetype(1) + (qsizetype(1) << density);
        const qsizetype refs = qsizetype(entries.size()) / step;
        std::vector<qsizetype> refEntries;
        for (qsizetype k = 0; k < refs && quint32(4 + 2 * k) <= freeSpace; ++k) {
            const quint16 ref = qFromLittleEndian<quint16>(chunk.constData() + chunkSize - 4 - 2 * k);
            const auto found = std::find(starts.begin(), starts.end(), qsizetype(ref));
            refEntries.push_back(found != starts.end() ? found - starts.begin() : (k + 1) * step);
        }
        QByteArray body;
        std::vector<qsizetype> newStarts;
        for (const DirEntry &e : entries) {
            newStarts.push_back(body.size());
            WriteEncInt(body, quint64(e.name.size()));
            body += e.name;
            WriteEncInt(body, e.section);
            WriteEncInt(body, e.offset);
            WriteEncInt(body, e.length);
        }
        const qsizetype tail = 2 + 2 * qsizetype(refEntries.size());
        if (20 + body.size() + tail > qsizetype(chunkSize))
            return damaged("no room in the listing chunk");
        QByteArray rewritten = chunk.left(20) + body + QByteArray(qsizetype(chunkSize) - 20 - body.size(), '\0');
        qToLittleEndian<quint32>(quint32(chunkSize - 20 - quint32(body.size())), rewritten.data() + 4);
        qToLittleEndian<quint16>(quint16(entries.size()), rewritten.data() + chunkSize - 2);
        for (size_t k = 0; k < refEntries.size(); ++k) {
            const qsizetype e = refEntries[k];
            const quint16 ref = e >= 0 && size_t(e) < newStarts.size() ? quint16(newStarts[size_t(e)]) : 0;
            qToLittleEndian<quint16>(ref, rewritten.data() + chunkSize - 4 - 2 * k);
        }
        bytes.replace(start, qsizetype(chunkSize), rewritten);
    }
    if (moved != 2)
        return damaged("the map's directory entries");
    bytes += ivb;
    bytes += strings;
    if (qFromLittleEndian<quint32>(bytes.constData() + hs0) == 0x01FE)
        qToLittleEndian<quint64>(quint64(bytes.size()), bytes.data() + hs0 + 8);
    if (!WriteWhole(path, bytes, r.error))
        return r;
    r.ok = true;
    r.changed = true;
    return r;
}

} // namespace qv
