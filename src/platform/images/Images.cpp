#include "platform/images/Images.h"

#include <QImageReader>
#include <QPainter>

#include <cstring>

namespace qv::images {

namespace {

uint32_t U32(const QByteArray &b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

uint16_t U16(const QByteArray &b, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

void Put32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void Put16(QByteArray &b, uint16_t v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}

QImage Fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return {};
}

} // namespace

QByteArray ImageToPackedDib(const QImage &source)
{
    if (source.isNull())
        return {};
    QImage image;
    int bits = 24;
    QList<QRgb> table;
    if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono
        || source.format() == QImage::Format_MonoLSB) {
        bits = source.format() == QImage::Format_Indexed8 ? 8 : 1;
        image = bits == 1 ? source.convertToFormat(QImage::Format_Mono) : source;
        table = image.colorTable();
    } else if (!source.hasAlphaChannel()) {
        image = source.convertToFormat(QImage::Format_RGB888);
    } else {
        QImage flat(source.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, source);
        p.end();
        image = flat;
    }
    const int w = image.width();
    const int h = image.height();
    const int stride = (w * bits + 31) / 32 * 4;
    QByteArray dib;
    dib.reserve(40 + table.size() * 4 + qsizetype(stride) * h);
    Put32(dib, 40);
    Put32(dib, static_cast<uint32_t>(w));
    Put32(dib, static_cast<uint32_t>(h));
    Put16(dib, 1);
    Put16(dib, static_cast<uint16_t>(bits));
    Put32(dib, 0);
    Put32(dib, static_cast<uint32_t>(stride * h));
    const auto ppm = [](int dpm) { return static_cast<uint32_t>(dpm > 0 ? dpm : 3780); };
    Put32(dib, ppm(image.dotsPerMeterX()));
    Put32(dib, ppm(image.dotsPerMeterY()));
    Put32(dib, static_cast<uint32_t>(table.size()));
    Put32(dib, 0);
    for (QRgb c : table)
        Put32(dib, c & 0x00FFFFFF); // RGBQUAD: blue, green, red, 0
    const qsizetype bitsAt = dib.size();
    dib.resize(bitsAt + qsizetype(stride) * h, '\0');
    auto *out = reinterpret_cast<uchar *>(dib.data() + bitsAt);
    for (int y = h - 1; y >= 0; --y, out += stride) {
        const uchar *line = image.constScanLine(y);
        if (bits == 24) {
            for (int x = 0; x < w; ++x) {
                out[x * 3] = line[x * 3 + 2];
                out[x * 3 + 1] = line[x * 3 + 1];
                out[x * 3 + 2] = line[x * 3];
            }
        } else {
            memcpy(out, line, static_cast<size_t>((w * bits + 7) / 8));
        }
    }
    return dib;
}

QByteArray FileToPackedDib(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("cannot read the image %1: %2").arg(path, reader.errorString());
        return {};
    }
    return ImageToPackedDib(image);
}

QImage PackedDibToImage(const QByteArray &dib, QString *error)
{
    if (dib.size() < 40)
        return Fail(error, QStringLiteral("DIB shorter than its header"));
    const uint32_t headerSize = U32(dib, 0);
    const int32_t width = static_cast<int32_t>(U32(dib, 4));
    const int32_t rawHeight = static_cast<int32_t>(U32(dib, 8));
    const uint16_t bits = U16(dib, 14);
    const uint32_t compression = U32(dib, 16);
    const uint32_t clrUsed = U32(dib, 32);
    if (headerSize < 40 || headerSize > uint32_t(dib.size()))
        return Fail(error, QStringLiteral("DIB header size %1").arg(headerSize));
    if (compression != 0)
        return Fail(error, QStringLiteral("compressed DIBs are not supported"));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(error, QStringLiteral("%1-bit DIBs are not supported").arg(bits));
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return Fail(error, QStringLiteral("DIB size %1 x %2").arg(width).arg(height));
    const uint32_t colours = bits <= 8 ? (clrUsed ? clrUsed : 1u << bits) : clrUsed;
    if (colours > 256 && bits <= 8)
        return Fail(error, QStringLiteral("colour table of %1 entries").arg(colours));
    const qsizetype stride = (qsizetype(width) * bits + 31) / 32 * 4;
    const qsizetype bitsAt = qsizetype(headerSize) + qsizetype(colours) * 4;
    if (bitsAt > dib.size() || dib.size() - bitsAt < stride * height)
        return Fail(error, QStringLiteral("DIB shorter than its rows"));

    QList<QRgb> table;
    for (uint32_t i = 0; i < (bits <= 8 ? colours : 0u); ++i)
        table.append(qRgb(static_cast<uint8_t>(dib[headerSize + i * 4 + 2]),
                          static_cast<uint8_t>(dib[headerSize + i * 4 + 1]),
                          static_cast<uint8_t>(dib[headerSize + i * 4])));
    QImage image(width, int(height), bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return Fail(error, QStringLiteral("out of memory for a %1 x %2 picture").arg(width).arg(height));
    if (bits <= 8) {
        // Indices beyond the table would be undefined: give them a colour of their own.
        while (table.size() < (1 << bits))
            table.append(qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    for (int64_t y = 0; y < height; ++y) {
        const auto *src = reinterpret_cast<const uint8_t *>(dib.constData() + bitsAt + stride * (topDown ? y : height - 1 - y));
        uchar *dst = image.scanLine(int(y));
        for (int x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
                break;
            case 4:
                dst[x] = x % 2 ? src[x / 2] & 0x0F : src[x / 2] >> 4;
                break;
            case 8:
                dst[x] = src[x];
                break;
            case 24:
                reinterpret_cast<QRgb *>(dst)[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
                break;
            default:
                reinterpret_cast<QRgb *>(dst)[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
                break;
            }
        }
    }
    const uint32_t xppm = U32(dib, 24), yppm = U32(dib, 28);
    if (xppm > 0 && yppm > 0 && xppm < 1000000 && yppm < 1000000) {
        image.setDotsPerMeterX(int(xppm));
        image.setDotsPerMeterY(int(yppm));
    }
    return image;
}

} // namespace qv::images
