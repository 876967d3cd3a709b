// GIF output through giflib. The encoder is compiled in when the build links giflib and
// defines QV_WITH_GIFLIB; without it GIF writing fails with a clear message.

#include "common/qv_Pictures.h"

#include "platform/system/Exception.h"

#include <QImage>
#include "platform/system/CheckedFile.h"

#ifdef QV_WITH_GIFLIB
#include <gif_lib.h>
#include <vector>
#endif

namespace qv {

#ifdef QV_WITH_GIFLIB
namespace {

// Output callback for giflib. UserData is the pointer given to EGifOpen, here the open file.
// QIODevice::write returns -1 on failure, which differs from the requested length, and that is how
// giflib learns of a write error.
int WriteToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// GifErrorString returns null for a code it does not know; the number itself then goes into the
// message.
QString GifError(int code)
{
    const char *text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

} // namespace

bool GifWritingAvailable() { return true; }

// Flattens the picture on white, reduces it to a palette and sends it line by line through giflib
// into a CheckedFile. The target is replaced only by the commit at the end, so each failure before
// that raises an exception and leaves the old file as it was.
void WriteGifFile(const QImage &image, const QString &fileName)
{
    if (image.isNull())
        throw Exception(QStringLiteral("Cannot write the GIF picture \"%1\": the picture is empty").arg(fileName));

    // Transparent parts go white first, then down to at most 256 colours with error
    // diffusion (pictures with few colours keep them exactly).
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb *s = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            QRgb *d = reinterpret_cast<QRgb *>(rgb.scanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const int a = qAlpha(s[x]);
                // Premultiplied channels are at most as large as alpha, so adding 255 - a blends
                // with white and cannot pass 255. Alpha 128 with a stored red of 64 gives 64 + 127
                // = 191; alpha 0 gives pure white.
                d[x] = qRgb(qRed(s[x]) + 255 - a, qGreen(s[x]) + 255 - a, qBlue(s[x]) + 255 - a);
            }
        }
    }
    const QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::AutoColor);
    const QList<QRgb> table = indexed.colorTable();
    // A GIF colour map holds a power of two of entries, from 2 to 256. Five colours need 3 bits,
    // so the map gets 8 entries, and the three unused ones stay black from the vector's zero
    // initialisation.
    const int bits = qMax(1, GifBitSize(int(table.size())));
    std::vector<GifColorType> colours(size_t(1) << bits);
    for (qsizetype i = 0; i < table.size(); ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])),
                                          GifByteType(qBlue(table[i]))};

    CheckedFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write the GIF picture \"%1\": %2").arg(fileName, file.errorString()));

    int err = 0;
    GifFileType *gif = EGifOpen(&file, WriteToDevice, &err);
    if (!gif)
        throw Exception(QStringLiteral("Cannot write the GIF picture \"%1\": %2").arg(fileName, GifError(err)));
    ColorMapObject *map = GifMakeMapObject(1 << bits, colours.data());
    // giflib wants the screen descriptor, then the image descriptor, then the lines. The image is
    // not interlaced and has no map of its own, so it uses the global one. The && chain stops at
    // the first failure.
    bool ok = map && EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    // EGifPutLine takes a writable buffer and may change it, so each row is copied out of the
    // const image first.
    std::vector<GifPixelType> line(size_t(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        const uchar *s = indexed.constScanLine(y);
        std::copy(s, s + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    // EGifCloseFile frees gif, so its error code has to be read before the call.
    const int lastError = gif->Error;
    // A close error counts only when all earlier steps worked; otherwise the first failure is the
    // one reported.
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
        ok = false;
    } else if (!ok) {
        err = lastError;
    }
    // The screen descriptor took its own copy of the map, so this one is still ours to free. A
    // null map is accepted.
    GifFreeMapObject(map);
    if (!ok) {
        file.cancelWriting();
        throw Exception(QStringLiteral("Cannot write the GIF picture \"%1\": %2").arg(fileName, GifError(err)));
    }
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write the GIF picture \"%1\": %2").arg(fileName, file.errorString()));
}

#else

bool GifWritingAvailable() { return false; }

void WriteGifFile(const QImage &, const QString &fileName)
{
    throw Exception(QStringLiteral("Cannot write the GIF picture \"%1\": this build has no GIF encoder "
                                   "(giflib is not linked)").arg(fileName));
}

#endif

} // namespace qv
