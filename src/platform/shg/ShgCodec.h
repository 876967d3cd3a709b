#pragma once
// The byte-level parts of the segmented-hypergraphics format: little-endian fields,
// the "compressed" short and long forms, run-length and LZ77 packing. Every reader
// checks its bounds and reports failure instead of reading past the input.

#include <QByteArray>
#include <cstdint>

namespace qv::shg {

// Reads little-endian and compressed fields from a byte range; once a read fails the
// reader stays failed and every later read returns 0.
class ByteReader {
public:
    ByteReader(const QByteArray &data, qsizetype start = 0, qsizetype end = -1);
    bool Ok() const { return m_ok; }
    qsizetype Pos() const { return m_pos; }
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint16_t CompressedU16(); // one byte when even, else two bytes, value halved
    uint32_t CompressedU32(); // two bytes when even, else four bytes, value halved
    QByteArray Bytes(qsizetype count);
    QByteArray StringZ(); // up to, not including, the terminating NUL (which must exist)

private:
    bool Need(qsizetype count);
    const QByteArray &m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_ok = true;
};

void PutU8(QByteArray &out, uint8_t v);
void PutU16(QByteArray &out, uint16_t v);
void PutU32(QByteArray &out, uint32_t v);
void PutCompressedU16(QByteArray &out, uint16_t v); // v below 32768
void PutCompressedU32(QByteArray &out, uint32_t v); // v below 2^31
void SetU32(QByteArray &out, qsizetype at, uint32_t v);
uint16_t GetU16(const QByteArray &in, qsizetype at); // caller checks the bounds
uint32_t GetU32(const QByteArray &in, qsizetype at);

// Decoders: false when the input is malformed or the output would pass `limit` bytes.
bool UnpackRunLength(const QByteArray &in, QByteArray &out, qsizetype limit);
bool UnpackLz77(const QByteArray &in, QByteArray &out, qsizetype limit);

QByteArray PackRunLength(const QByteArray &in);
QByteArray PackLz77(const QByteArray &in);

} // namespace qv::shg
