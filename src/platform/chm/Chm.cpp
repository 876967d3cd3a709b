#include "platform/chm/Chm.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <chm_lib.h>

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

QString Normalised(const QString &name) { return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char(':')) ? name : QLatin1Char('/') + name; }

// The directory GUID every reader expects as the second GUID of the ITSF header.
const unsigned char kDirectoryGuid[16] = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                          0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

} // namespace

ChmFile::ChmFile(const QString &path)
{
    if (!QFile::exists(path))
        throw ChmError(QStringLiteral("The compiled help file does not exist: ") + path);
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

bool ChmFile::Contains(const QString &name) const
{
    chmUnitInfo ui{};
    return chm_resolve_object(m_file, Normalised(name).toUtf8().constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

QByteArray ChmFile::Read(const QString &name, qint64 maxSize) const
{
    chmUnitInfo ui{};
    if (chm_resolve_object(m_file, Normalised(name).toUtf8().constData(), &ui) != CHM_RESOLVE_SUCCESS)
        throw ChmError(QStringLiteral("The compiled help file holds no entry ") + name);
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
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("Cannot read ") + path;
        return r;
    }
    QByteArray bytes = in.readAll();
    in.close();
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
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        r.ok = false;
        r.error = QStringLiteral("Cannot write ") + path;
        return r;
    }
    r.changed = true;
    return r;
}

} // namespace qv
