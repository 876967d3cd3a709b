#include "platform/shg/ShgCodec.h"

#include <algorithm>
#include <vector>

namespace qv::shg {

ByteReader::ByteReader(const QByteArray &data, qsizetype start, qsizetype end)
    : m_data(data), m_pos(start), m_end(end < 0 || end > data.size() ? data.size() : end)
{
    if (start < 0 || start > m_end)
        m_ok = false;
}

bool ByteReader::Need(qsizetype count)
{
    if (!m_ok || count < 0 || m_end - m_pos < count) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::U8()
{
    if (!Need(1))
        return 0;
    return static_cast<uint8_t>(m_data[m_pos++]);
}

uint16_t ByteReader::U16()
{
    if (!Need(2))
        return 0;
    const uint16_t v = GetU16(m_data, m_pos);
    m_pos += 2;
    return v;
}

uint32_t ByteReader::U32()
{
    if (!Need(4))
        return 0;
    const uint32_t v = GetU32(m_data, m_pos);
    m_pos += 4;
    return v;
}

uint16_t ByteReader::CompressedU16()
{
    if (!Need(1))
        return 0;
    const uint8_t first = static_cast<uint8_t>(m_data[m_pos]);
    if ((first & 1) == 0) {
        ++m_pos;
        return first >> 1;
    }
    return U16() >> 1;
}

uint32_t ByteReader::CompressedU32()
{
    if (!Need(2))
        return 0;
    const uint16_t first = GetU16(m_data, m_pos);
    if ((first & 1) == 0) {
        m_pos += 2;
        return first >> 1;
    }
    return U32() >> 1;
}

QByteArray ByteReader::Bytes(qsizetype count)
{
    if (!Need(count))
        return {};
    QByteArray r = m_data.mid(m_pos, count);
    m_pos += count;
    return r;
}

QByteArray ByteReader::StringZ()
{
    if (!m_ok)
        return {};
    const qsizetype nul = m_data.indexOf('\0', m_pos);
    if (nul < 0 || nul >= m_end) {
        m_ok = false;
        return {};
    }
    QByteArray r = m_data.mid(m_pos, nul - m_pos);
    m_pos = nul + 1;
    return r;
}

void PutU8(QByteArray &out, uint8_t v) { out.append(static_cast<char>(v)); }

void PutU16(QByteArray &out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray &out, uint32_t v)
{
    PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}

void PutCompressedU16(QByteArray &out, uint16_t v)
{
    if (v < 128)
        PutU8(out, static_cast<uint8_t>(v * 2));
    else
        PutU16(out, static_cast<uint16_t>(v * 2 + 1));
}

void PutCompressedU32(QByteArray &out, uint32_t v)
{
    if (v < 32768)
        PutU16(out, static_cast<uint16_t>(v * 2));
    else
        PutU32(out, v * 2 + 1);
}

void SetU32(QByteArray &out, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint16_t GetU16(const QByteArray &in, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}

uint32_t GetU32(const QByteArray &in, qsizetype at)
{
    return GetU16(in, at) | (static_cast<uint32_t>(GetU16(in, at + 2)) << 16);
}

bool UnpackRunLength(const QByteArray &in, QByteArray &out, qsizetype limit)
{
    out.clear();
    out.reserve(std::min<qsizetype>(limit, in.size() * 64 + 16));
    const auto *p = reinterpret_cast<const uint8_t *>(in.constData());
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const uint8_t c = p[i++];
        const int count = c & 0x7F;
        if (c & 0x80) {
            if (n - i < count || out.size() + count > limit)
                return false;
            out.append(reinterpret_cast<const char *>(p + i), count);
            i += count;
        } else {
            if (i >= n || out.size() + count > limit)
                return false;
            out.append(count, static_cast<char>(p[i++]));
        }
    }
    return true;
}

bool UnpackLz77(const QByteArray &in, QByteArray &out, qsizetype limit)
{
    out.clear();
    out.reserve(std::min<qsizetype>(limit, in.size() * 9 + 16));
    const auto *p = reinterpret_cast<const uint8_t *>(in.constData());
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const uint8_t flags = p[i++];
        for (int bit = 0; bit < 8 && i < n; ++bit) {
            if ((flags & (1 << bit)) == 0) {
                if (out.size() >= limit)
                    return false;
                out.append(static_cast<char>(p[i++]));
                continue;
            }
            if (n - i < 2)
                return false;
            const uint16_t w = static_cast<uint16_t>(p[i] | (p[i + 1] << 8));
            i += 2;
            const qsizetype distance = (w & 0x0FFF) + 1;
            const qsizetype length = (w >> 12) + 3;
            if (distance > out.size() || out.size() + length > limit)
                return false;
            // Byte by byte: a match may overlap the bytes it produces.
            qsizetype from = out.size() - distance;
            for (qsizetype k = 0; k < length; ++k)
                out.append(out.at(from + k));
        }
    }
    return true;
}

QByteArray PackRunLength(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size() + in.size() / 64 + 2);
    const qsizetype n = in.size();
    qsizetype i = 0;
    qsizetype literalStart = 0;
    auto flushLiterals = [&](qsizetype end) {
        while (literalStart < end) {
            const qsizetype k = std::min<qsizetype>(127, end - literalStart);
            PutU8(out, static_cast<uint8_t>(0x80 | k));
            out.append(in.constData() + literalStart, k);
            literalStart += k;
        }
    };
    const char *p = in.constData();
    while (i < n) {
        qsizetype run = 1;
        while (i + run < n && run < 127 && p[i + run] == p[i])
            ++run;
        if (run >= 3) {
            flushLiterals(i);
            PutU8(out, static_cast<uint8_t>(run));
            out.append(p[i]);
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    flushLiterals(n);
    return out;
}

QByteArray PackLz77(const QByteArray &in)
{
    // Greedy matching over a 4096-byte window, candidates found through short hash chains.
    constexpr int kWindow = 4096;
    constexpr int kMaxLen = 18;
    constexpr int kMinLen = 3;
    constexpr int kHashSize = 1 << 14;
    constexpr int kMaxChain = 32;
    const auto *p = reinterpret_cast<const uint8_t *>(in.constData());
    const qsizetype n = in.size();
    std::vector<int> head(kHashSize, -1);
    std::vector<int> prev(static_cast<size_t>(n), -1);
    auto hash = [&](qsizetype i) {
        return ((p[i] << 6) ^ (p[i + 1] << 3) ^ p[i + 2]) & (kHashSize - 1);
    };
    auto insert = [&](qsizetype i) {
        if (i + 2 < n) {
            const int h = hash(i);
            prev[static_cast<size_t>(i)] = head[h];
            head[h] = static_cast<int>(i);
        }
    };

    QByteArray out;
    out.reserve(n + n / 8 + 16);
    qsizetype i = 0;
    while (i < n) {
        const qsizetype flagPos = out.size();
        out.append('\0');
        uint8_t flags = 0;
        for (int bit = 0; bit < 8 && i < n; ++bit) {
            int bestLen = 0;
            qsizetype bestDist = 0;
            if (i + kMinLen <= n) {
                int cand = head[hash(i)];
                for (int chain = 0; cand >= 0 && chain < kMaxChain; ++chain) {
                    const qsizetype dist = i - cand;
                    if (dist > kWindow)
                        break;
                    int len = 0;
                    const int maxLen = static_cast<int>(std::min<qsizetype>(kMaxLen, n - i));
                    while (len < maxLen && p[cand + len] == p[i + len])
                        ++len;
                    if (len > bestLen) {
                        bestLen = len;
                        bestDist = dist;
                        if (len == kMaxLen)
                            break;
                    }
                    cand = prev[static_cast<size_t>(cand)];
                }
            }
            if (bestLen >= kMinLen) {
                flags |= static_cast<uint8_t>(1 << bit);
                PutU16(out, static_cast<uint16_t>(((bestLen - kMinLen) << 12) | (bestDist - 1)));
                for (int k = 0; k < bestLen; ++k)
                    insert(i + k);
                i += bestLen;
            } else {
                out.append(static_cast<char>(p[i]));
                insert(i);
                ++i;
            }
        }
        out[flagPos] = static_cast<char>(flags);
    }
    return out;
}

} // namespace qv::shg
