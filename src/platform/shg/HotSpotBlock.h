#pragma once
// The hotspot block that passes between the system and the SHG reader and writer:
// magic 12199 and the count at 0 and 2, the total size at 520, 64-byte records from
// 564, then each record's macro/jump string and ID string, zero-terminated. Strings
// are 8-bit text; the caller applies the code page.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace qv::shg {

constexpr uint16_t kHotSpotBlockMagic = 12199;
constexpr int kHotSpotBlockHeader = 564;
constexpr int kHotSpotRecordSize = 64;

struct BlockHotSpot {
    uint16_t left = 0;
    uint16_t top = 0;
    uint16_t right = 0;
    uint16_t bottom = 0;
    bool hasMacro = true; // a record may leave its string offsets at 0
    bool hasId = true;
    QByteArray macro;
    QByteArray id;
    uint32_t type = 0; // jump kind: 0 topic, 1 popup, 2 macro, 3 internet address, 4 hint
    bool operator==(const BlockHotSpot &) const = default;
};

// Total size 564 + per record 64 + both strings with their terminators.
uint32_t HotSpotBlockSize(const QList<BlockHotSpot> &spots);
QByteArray BuildHotSpotBlock(const QList<BlockHotSpot> &spots);

// Reads a block; fails (with a reason) when the magic is wrong or any count, offset or
// string lies outside the block's own total size or outside the given bytes.
bool ParseHotSpotBlock(const QByteArray &block, QList<BlockHotSpot> &spots, QString *error = nullptr);

} // namespace qv::shg
