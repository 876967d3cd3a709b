#include "platform/shg/Shg.h"

#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/ShgCodec.h"

#include <cmath>
#include <cstring>

namespace qv::shg {

namespace {

constexpr uint16_t kMagicShg = 0x506C;
constexpr uint16_t kMagicMrb = 0x706C;
constexpr uint8_t kTypeDdb = 5;
constexpr uint8_t kTypeDib = 6;
constexpr uint8_t kTypeMetafile = 8;
// Nothing the editor makes comes near this; it keeps a damaged size from exhausting memory.
constexpr qsizetype kMaxUnpacked = qsizetype(512) * 1024 * 1024;
const QByteArray kKindMarker = QByteArrayLiteral("QVKIND");

bool Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool Unpack(const QByteArray &packed, uint8_t packing, qsizetype limit, QByteArray &out)
{
    switch (packing) {
    case 0:
        if (packed.size() > limit)
            return false;
        out = packed;
        return true;
    case 1:
        return UnpackRunLength(packed, out, limit);
    case 2:
        return UnpackLz77(packed, out, limit);
    case 3: {
        QByteArray runs;
        // The run-length stream is never much longer than what it encodes.
        const qsizetype runLimit = std::min<qsizetype>(kMaxUnpacked, limit + limit / 64 + 1024);
        return UnpackLz77(packed, runs, runLimit) && UnpackRunLength(runs, out, limit);
    }
    default:
        return false;
    }
}

QByteArray Pack(const QByteArray &raw, Packing packing)
{
    switch (packing) {
    case Packing::None:
        return raw;
    case Packing::RunLength:
        return PackRunLength(raw);
    case Packing::Lz77:
        return PackLz77(raw);
    case Packing::Both:
        return PackLz77(PackRunLength(raw));
    }
    return raw;
}

qsizetype Stride(uint32_t width, uint16_t bitCount, int alignBytes)
{
    const qsizetype bits = qsizetype(width) * bitCount;
    const qsizetype bytes = (bits + 7) / 8;
    return (bytes + alignBytes - 1) / alignBytes * alignBytes;
}

// --- hotspots inside the file -------------------------------------------------------

struct FileHotSpot {
    uint8_t id0 = 0;
    uint16_t x = 0, y = 0, w = 0, h = 0;
    QByteArray name;
    QByteArray target;
};

int KindOfId(uint8_t id0)
{
    switch (id0) {
    case 0xC8: case 0xCC:
        return 2;
    case 0xE2: case 0xE6: case 0xEA: case 0xEE:
        return 1;
    default:
        return 0;
    }
}

QByteArray ExecFileMacro(const QByteArray &address) { return "ExecFile(\"" + address + "\")"; }

bool StripExecFile(QByteArray &macro)
{
    if (macro.startsWith("ExecFile(\"") && macro.endsWith("\")") && macro.size() >= 12) {
        macro = macro.mid(10, macro.size() - 12);
        return true;
    }
    return false;
}

bool ParseFileHotSpots(const QByteArray &data, qsizetype start, qsizetype size, QByteArray &block, QString *error)
{
    ByteReader r(data, start, start + size);
    r.U8(); // always 1
    const uint16_t count = r.U16();
    const uint32_t macroSize = r.U32();
    if (!r.Ok())
        return Fail(error, QStringLiteral("hotspot data truncated"));
    QList<FileHotSpot> spots;
    for (int i = 0; i < count && r.Ok(); ++i) {
        FileHotSpot s;
        s.id0 = r.U8();
        r.U8();
        r.U8();
        s.x = r.U16();
        s.y = r.U16();
        s.w = r.U16();
        s.h = r.U16();
        r.U32();
        spots.append(s);
    }
    const QByteArray macroData = r.Bytes(macroSize);
    for (auto &s : spots) {
        s.name = r.StringZ();
        s.target = r.StringZ();
    }
    if (!r.Ok())
        return Fail(error, QStringLiteral("hotspot data truncated"));

    QList<int> kinds;
    for (const auto &s : spots)
        kinds.append(KindOfId(s.id0));
    const qsizetype marker = macroData.lastIndexOf(kKindMarker);
    if (marker >= 0 && macroData.size() - marker - kKindMarker.size() == count) {
        for (int i = 0; i < count; ++i) {
            const int k = static_cast<uint8_t>(macroData[marker + kKindMarker.size() + i]);
            if (k <= 4)
                kinds[i] = k;
        }
    }

    QList<BlockHotSpot> out;
    for (int i = 0; i < count; ++i) {
        const auto &s = spots[i];
        BlockHotSpot b;
        b.left = s.x;
        b.top = s.y;
        b.right = static_cast<uint16_t>(std::min(65535, s.x + s.w));
        b.bottom = static_cast<uint16_t>(std::min(65535, s.y + s.h));
        b.macro = s.target;
        b.id = s.name;
        b.type = static_cast<uint32_t>(kinds[i]);
        if (b.type == 3)
            StripExecFile(b.macro);
        out.append(b);
    }
    block = out.isEmpty() ? QByteArray() : BuildHotSpotBlock(out);
    return true;
}

QByteArray BuildFileHotSpots(const QList<BlockHotSpot> &spots)
{
    QByteArray records, macroData, strings;
    QList<QByteArray> targets;
    for (const auto &s : spots) {
        QByteArray target = s.macro;
        if (s.type == 3)
            target = ExecFileMacro(target);
        targets.append(target);
    }
    for (qsizetype i = 0; i < spots.size(); ++i) {
        const auto &s = spots[i];
        const int kind = s.type <= 4 ? static_cast<int>(s.type) : 0;
        uint8_t id0 = 0xE7; // invisible topic jump
        uint32_t hashOrIndex = 0;
        if (kind == 1)
            id0 = 0xE6;
        if (kind >= 2) {
            id0 = 0xCC;
            hashOrIndex = static_cast<uint32_t>(macroData.size());
            macroData += targets[i];
            macroData += '\0';
        } else {
            hashOrIndex = ContextHash(targets[i]);
        }
        PutU8(records, id0);
        PutU8(records, 0x04);
        PutU8(records, 0x00);
        PutU16(records, s.left);
        PutU16(records, s.top);
        PutU16(records, static_cast<uint16_t>(s.right > s.left ? s.right - s.left : 0));
        PutU16(records, static_cast<uint16_t>(s.bottom > s.top ? s.bottom - s.top : 0));
        PutU32(records, hashOrIndex);
        strings += s.id;
        strings += '\0';
        strings += targets[i];
        strings += '\0';
    }
    macroData += kKindMarker;
    for (const auto &s : spots)
        macroData += static_cast<char>(s.type <= 4 ? s.type : 0);
    QByteArray out;
    PutU8(out, 1);
    PutU16(out, static_cast<uint16_t>(spots.size()));
    PutU32(out, static_cast<uint32_t>(macroData.size()));
    return out + records + macroData + strings;
}

// --- pictures -----------------------------------------------------------------------

QByteArray DibHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t sizeImage, uint32_t xdpi,
                     uint32_t ydpi, uint32_t clrUsed, uint32_t clrImportant)
{
    QByteArray h;
    PutU32(h, 40);
    PutU32(h, static_cast<uint32_t>(width));
    PutU32(h, static_cast<uint32_t>(height));
    PutU16(h, 1);
    PutU16(h, bitCount);
    PutU32(h, 0); // BI_RGB
    PutU32(h, sizeImage);
    PutU32(h, static_cast<uint32_t>(std::lround(xdpi * 39.3701)));
    PutU32(h, static_cast<uint32_t>(std::lround(ydpi * 39.3701)));
    PutU32(h, clrUsed);
    PutU32(h, clrImportant);
    return h;
}

bool ReadBitmap(const QByteArray &data, qsizetype pic, uint8_t type, uint8_t packing, ByteReader &r,
                QByteArray &dib, qsizetype &hotStart, qsizetype &hotSize, QString *error)
{
    const uint32_t xdpi = r.CompressedU32();
    const uint32_t ydpi = r.CompressedU32();
    const uint16_t planes = r.CompressedU16();
    const uint16_t bitCount = r.CompressedU16();
    const uint32_t width = r.CompressedU32();
    const uint32_t height = r.CompressedU32();
    const uint32_t colorsUsed = r.CompressedU32();
    const uint32_t colorsImportant = r.CompressedU32();
    const uint32_t packedSize = r.CompressedU32();
    const uint32_t hotspotSize = r.CompressedU32();
    const uint32_t packedOffset = r.U32();
    const uint32_t hotspotOffset = r.U32();
    if (!r.Ok())
        return Fail(error, QStringLiteral("bitmap header truncated"));
    if (planes != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32))
        return Fail(error, QStringLiteral("unsupported bitmap: %1 planes, %2 bits").arg(planes).arg(bitCount));
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return Fail(error, QStringLiteral("bitmap size %1 x %2 not supported").arg(width).arg(height));
    uint32_t paletteCount = 0;
    if (type == kTypeDib && bitCount <= 8)
        paletteCount = colorsUsed ? colorsUsed : (1u << bitCount);
    if (paletteCount > 256)
        return Fail(error, QStringLiteral("colour table of %1 entries").arg(paletteCount));
    QByteArray palette = r.Bytes(qsizetype(paletteCount) * 4);
    if (!r.Ok())
        return Fail(error, QStringLiteral("colour table truncated"));
    if (type == kTypeDdb && bitCount == 1) {
        palette.clear();
        PutU32(palette, 0x00000000);
        PutU32(palette, 0x00FFFFFF);
        paletteCount = 2;
    } else if (type == kTypeDdb && bitCount <= 8) {
        return Fail(error, QStringLiteral("device-dependent colour bitmap without a colour table"));
    }

    if (packedOffset > uint64_t(data.size()) - pic || packedSize > uint64_t(data.size()) - pic - packedOffset)
        return Fail(error, QStringLiteral("bitmap data outside the file"));
    const qsizetype dibStride = Stride(width, bitCount, 4);
    // Device-dependent bitmaps keep top-down rows on 2-byte boundaries.
    const qsizetype srcStride = type == kTypeDdb ? Stride(width, bitCount, 2) : dibStride;
    const qsizetype need = srcStride * height;
    if (need > kMaxUnpacked)
        return Fail(error, QStringLiteral("bitmap too large"));
    QByteArray bits;
    if (!Unpack(data.mid(pic + packedOffset, packedSize), packing, need, bits))
        return Fail(error, QStringLiteral("bitmap data cannot be unpacked (packing %1)").arg(packing));
    if (bits.size() < need)
        return Fail(error, QStringLiteral("bitmap data holds %1 of %2 bytes").arg(bits.size()).arg(need));
    if (type == kTypeDdb) {
        QByteArray flipped(dibStride * height, '\0');
        for (uint32_t row = 0; row < height; ++row)
            memcpy(flipped.data() + dibStride * (height - 1 - row), bits.constData() + srcStride * row, srcStride);
        bits = flipped;
    }
    dib = DibHeader(int32_t(width), int32_t(height), bitCount, uint32_t(dibStride * height), xdpi, ydpi,
                    type == kTypeDib ? colorsUsed : paletteCount, colorsImportant)
        + palette + bits.left(dibStride * height);
    hotStart = pic + hotspotOffset;
    hotSize = hotspotOffset && hotspotSize ? hotspotSize : 0;
    return true;
}

QByteArray PlaceableHeader(uint16_t width, uint16_t height)
{
    QByteArray h;
    PutU32(h, 0x9AC6CDD7);
    PutU16(h, 0); // handle
    PutU16(h, 0); // left
    PutU16(h, 0); // top
    PutU16(h, width);
    PutU16(h, height);
    PutU16(h, 96); // units per inch: the format gives the size but not its units
    PutU32(h, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= GetU16(h, i);
    PutU16(h, sum);
    return h;
}

} // namespace

uint32_t ContextHash(const QByteArray &name)
{
    static const signed char table[256] = {
        0x00, -47, -46, -45, -44, -43, -42, -41, -40, -39, -38, -37, -36, -35, -34, -33,
        -32, -31, -30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19, -18, -17,
        -16, 0x0B, -14, -13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, 0x0C, -1,
        0x0A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
        0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0D,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
        0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
        0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
        0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
        0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
        -128, -127, -126, -125, 0x0B, -123, -122, -121, -120, -119, -118, -117, -116, -115, -114, -113,
        -112, -111, -110, -109, -108, -107, -106, -105, -104, -103, -102, -101, -100, -99, -98, -97,
        -96, -95, -94, -93, -92, -91, -90, -89, -88, -87, -86, -85, -84, -83, -82, -81,
        -80, -79, -78, -77, -76, -75, -74, -73, -72, -71, -70, -69, -68, -67, -66, -65,
        -64, -63, -62, -61, -60, -59, -58, -57, -56, -55, -54, -53, -52, -51, -50, -49};
    if (name.isEmpty())
        return 1;
    int32_t hash = 0;
    for (char c : name)
        hash = static_cast<int32_t>(static_cast<uint32_t>(hash) * 43u + static_cast<uint32_t>(int32_t(table[static_cast<uint8_t>(c)])));
    return static_cast<uint32_t>(hash);
}

bool SHGImport(const QByteArray &bytes, ImportResult &result, QString *error)
{
    result = ImportResult();
    ByteReader head(bytes);
    const uint16_t magic = head.U16();
    const uint16_t count = head.U16();
    if (!head.Ok() || (magic != kMagicShg && magic != kMagicMrb))
        return Fail(error, QStringLiteral("not an SHG or MRB file"));
    if (count == 0)
        return Fail(error, QStringLiteral("the file holds no picture"));
    QString lastError;
    bool haveHotspots = false;
    for (int i = 0; i < count; ++i) {
        const uint32_t offset = head.U32();
        if (!head.Ok())
            return Fail(error, QStringLiteral("picture directory truncated"));
        if (offset >= uint64_t(bytes.size())) {
            lastError = QStringLiteral("picture %1 outside the file").arg(i + 1);
            continue;
        }
        ByteReader r(bytes, offset);
        const uint8_t type = r.U8();
        const uint8_t packing = r.U8();
        qsizetype hotStart = 0, hotSize = 0;
        if (!r.Ok() || packing > 3) {
            lastError = QStringLiteral("picture %1: unknown packing").arg(i + 1);
            continue;
        }
        if (type == kTypeDib || type == kTypeDdb) {
            if (!result.dib.isEmpty())
                continue;
            QByteArray dib;
            if (!ReadBitmap(bytes, offset, type, packing, r, dib, hotStart, hotSize, &lastError))
                continue;
            result.dib = dib;
        } else if (type == kTypeMetafile) {
            if (!result.metafile.isEmpty())
                continue;
            r.CompressedU16(); // mapping mode
            const uint16_t width = r.U16();
            const uint16_t height = r.U16();
            const uint32_t unpackedSize = r.CompressedU32();
            const uint32_t packedSize = r.CompressedU32();
            const uint32_t hotspotSize = r.CompressedU32();
            const uint32_t packedOffset = r.U32();
            const uint32_t hotspotOffset = r.U32();
            if (!r.Ok() || packedOffset > uint64_t(bytes.size()) - offset
                || packedSize > uint64_t(bytes.size()) - offset - packedOffset || unpackedSize > kMaxUnpacked) {
                lastError = QStringLiteral("picture %1: metafile header or data outside the file").arg(i + 1);
                continue;
            }
            QByteArray bits;
            if (!Unpack(bytes.mid(offset + packedOffset, packedSize), packing, unpackedSize ? unpackedSize : kMaxUnpacked, bits)
                || bits.isEmpty()) {
                lastError = QStringLiteral("picture %1: metafile data cannot be unpacked").arg(i + 1);
                continue;
            }
            result.metafile = bits;
            result.placeableHeader = PlaceableHeader(width, height);
            hotStart = offset + hotspotOffset;
            hotSize = hotspotOffset && hotspotSize ? hotspotSize : 0;
        } else {
            lastError = QStringLiteral("picture %1 of unknown type %2").arg(i + 1).arg(type);
            continue;
        }
        if (!haveHotspots && hotSize > 0) {
            if (hotStart > bytes.size() || hotSize > bytes.size() - hotStart) {
                result = ImportResult();
                return Fail(error, QStringLiteral("hotspot data outside the file"));
            }
            if (!ParseFileHotSpots(bytes, hotStart, hotSize, result.hotSpotBlock, error)) {
                result = ImportResult();
                return false;
            }
            haveHotspots = true;
        }
    }
    if (result.dib.isEmpty() && result.metafile.isEmpty())
        return Fail(error, lastError.isEmpty() ? QStringLiteral("no readable picture") : lastError);
    return true;
}

QByteArray SHGExport(const QByteArray &dib, const QByteArray &hotSpotBlock, Packing packing, QString *error)
{
    auto fail = [&](const QString &why) {
        Fail(error, why);
        return QByteArray();
    };
    if (dib.size() < 40 || GetU32(dib, 0) < 40 || GetU32(dib, 0) > uint32_t(dib.size()))
        return fail(QStringLiteral("not a packed DIB"));
    const uint32_t headerSize = GetU32(dib, 0);
    const int32_t width = static_cast<int32_t>(GetU32(dib, 4));
    int32_t height = static_cast<int32_t>(GetU32(dib, 8));
    const uint16_t bitCount = GetU16(dib, 14);
    const uint32_t compression = GetU32(dib, 16);
    const uint32_t xppm = GetU32(dib, 24);
    const uint32_t yppm = GetU32(dib, 28);
    uint32_t clrUsed = GetU32(dib, 32);
    const uint32_t clrImportant = GetU32(dib, 36);
    if (compression != 0)
        return fail(QStringLiteral("compressed DIBs are not supported"));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return fail(QStringLiteral("%1-bit DIBs are not supported").arg(bitCount));
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return fail(QStringLiteral("DIB size %1 x %2 not supported").arg(width).arg(height));
    uint32_t paletteCount = bitCount <= 8 ? (clrUsed ? clrUsed : 1u << bitCount) : clrUsed;
    if (paletteCount > 256)
        return fail(QStringLiteral("colour table of %1 entries").arg(paletteCount));
    const qsizetype stride = Stride(uint32_t(width), bitCount, 4);
    const qsizetype bitsAt = headerSize + qsizetype(paletteCount) * 4;
    if (dib.size() < bitsAt + stride * height)
        return fail(QStringLiteral("DIB shorter than its rows"));
    QList<BlockHotSpot> spots;
    if (!hotSpotBlock.isEmpty()) {
        QString why;
        if (!ParseHotSpotBlock(hotSpotBlock, spots, &why))
            return fail(why);
    }
    // The format stores bottom-up rows and a colour table only below 9 bits.
    QByteArray bits = QByteArray::fromRawData(dib.constData() + bitsAt, stride * height);
    if (topDown) {
        QByteArray flipped(bits.size(), '\0');
        for (int row = 0; row < height; ++row)
            memcpy(flipped.data() + stride * (height - 1 - row), bits.constData() + stride * row, stride);
        bits = flipped;
    }
    const QByteArray palette = bitCount <= 8 ? dib.mid(headerSize, qsizetype(paletteCount) * 4) : QByteArray();
    if (bitCount > 8)
        clrUsed = 0;
    else
        clrUsed = paletteCount;
    const QByteArray packed = Pack(bits, packing);
    const QByteArray hot = spots.isEmpty() ? QByteArray() : BuildFileHotSpots(spots);
    auto dpi = [](uint32_t ppm) { return ppm ? static_cast<uint32_t>(std::lround(ppm / 39.3701)) : 96u; };

    // One buffer: the directory, then the picture, whose offsets count from its type byte.
    constexpr qsizetype kPic = 8;
    QByteArray file;
    file.reserve(kPic + 64 + palette.size() + packed.size() + hot.size());
    PutU16(file, kMagicShg);
    PutU16(file, 1);
    PutU32(file, uint32_t(kPic));
    PutU8(file, kTypeDib);
    PutU8(file, static_cast<uint8_t>(packing));
    PutCompressedU32(file, dpi(xppm));
    PutCompressedU32(file, dpi(yppm));
    PutCompressedU16(file, 1);
    PutCompressedU16(file, bitCount);
    PutCompressedU32(file, uint32_t(width));
    PutCompressedU32(file, uint32_t(height));
    PutCompressedU32(file, clrUsed);
    PutCompressedU32(file, clrImportant);
    PutCompressedU32(file, uint32_t(packed.size()));
    PutCompressedU32(file, uint32_t(hot.size()));
    const qsizetype offsetsAt = file.size();
    PutU32(file, 0);
    PutU32(file, 0);
    file += palette;
    SetU32(file, offsetsAt, uint32_t(file.size() - kPic));
    file += packed;
    if (!hot.isEmpty()) {
        SetU32(file, offsetsAt + 4, uint32_t(file.size() - kPic));
        file += hot;
    }
    return file;
}

} // namespace qv::shg
