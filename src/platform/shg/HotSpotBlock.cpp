#include "platform/shg/HotSpotBlock.h"

#include "platform/shg/ShgCodec.h"

namespace qv::shg {

uint32_t HotSpotBlockSize(const QList<BlockHotSpot> &spots)
{
    uint64_t size = kHotSpotBlockHeader;
    for (const auto &s : spots)
        size += kHotSpotRecordSize + (s.hasMacro ? s.macro.size() + 1 : 0) + (s.hasId ? s.id.size() + 1 : 0);
    return static_cast<uint32_t>(size);
}

QByteArray BuildHotSpotBlock(const QList<BlockHotSpot> &spots)
{
    const uint32_t total = HotSpotBlockSize(spots);
    QByteArray block(static_cast<qsizetype>(total), '\0');
    auto put16 = [&](qsizetype at, uint16_t v) {
        block[at] = static_cast<char>(v & 0xFF);
        block[at + 1] = static_cast<char>(v >> 8);
    };
    put16(0, kHotSpotBlockMagic);
    put16(2, static_cast<uint16_t>(spots.size()));
    SetU32(block, 520, total);
    qsizetype strings = kHotSpotBlockHeader + kHotSpotRecordSize * spots.size();
    for (qsizetype i = 0; i < spots.size(); ++i) {
        const auto &s = spots[i];
        const qsizetype rec = kHotSpotBlockHeader + kHotSpotRecordSize * i;
        put16(rec, s.left);
        put16(rec + 2, s.top);
        put16(rec + 4, s.right);
        put16(rec + 6, s.bottom);
        if (s.hasMacro) {
            SetU32(block, rec + 8, static_cast<uint32_t>(strings));
            block.replace(strings, s.macro.size(), s.macro);
            strings += s.macro.size() + 1;
        }
        if (s.hasId) {
            SetU32(block, rec + 12, static_cast<uint32_t>(strings));
            block.replace(strings, s.id.size(), s.id);
            strings += s.id.size() + 1;
        }
        SetU32(block, rec + 24, s.type);
    }
    return block;
}

bool ParseHotSpotBlock(const QByteArray &block, QList<BlockHotSpot> &spots, QString *error)
{
    spots.clear();
    auto fail = [&](const QString &why) {
        spots.clear();
        if (error)
            *error = why;
        return false;
    };
    if (block.size() < kHotSpotBlockHeader)
        return fail(QStringLiteral("hotspot block shorter than its header"));
    if (GetU16(block, 0) != kHotSpotBlockMagic)
        return fail(QStringLiteral("hotspot block without its magic number"));
    const uint16_t count = GetU16(block, 2);
    const uint32_t total = GetU32(block, 520);
    if (total < kHotSpotBlockHeader || total > static_cast<uint64_t>(block.size()))
        return fail(QStringLiteral("hotspot block size %1 outside the %2 bytes given").arg(total).arg(block.size()));
    if (kHotSpotBlockHeader + static_cast<uint64_t>(kHotSpotRecordSize) * count > total)
        return fail(QStringLiteral("hotspot count %1 does not fit the block size %2").arg(count).arg(total));
    const QByteArray inside = block.left(total);
    auto readString = [&](uint32_t offset, QByteArray &out) {
        if (offset >= total)
            return false;
        const qsizetype nul = inside.indexOf('\0', offset);
        if (nul < 0)
            return false;
        out = inside.mid(offset, nul - offset);
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = kHotSpotBlockHeader + kHotSpotRecordSize * i;
        BlockHotSpot s;
        s.left = GetU16(inside, rec);
        s.top = GetU16(inside, rec + 2);
        s.right = GetU16(inside, rec + 4);
        s.bottom = GetU16(inside, rec + 6);
        const uint32_t macroAt = GetU32(inside, rec + 8);
        const uint32_t idAt = GetU32(inside, rec + 12);
        s.type = GetU32(inside, rec + 24);
        s.hasMacro = macroAt != 0;
        s.hasId = idAt != 0;
        if (s.hasMacro && !readString(macroAt, s.macro))
            return fail(QStringLiteral("hotspot %1: macro string outside the block").arg(i + 1));
        if (s.hasId && !readString(idAt, s.id))
            return fail(QStringLiteral("hotspot %1: ID string outside the block").arg(i + 1));
        spots.append(s);
    }
    return true;
}

} // namespace qv::shg
