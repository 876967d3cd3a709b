#pragma once
// Conversions between image files, pictures and packed device-independent bitmaps (a
// BITMAPINFOHEADER, its colour table and bottom-up rows), the form SHG files carry.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qv::images {

// Any file Qt's image readers know, as a packed DIB; empty (with a reason) on failure.
QByteArray FileToPackedDib(const QString &path, QString *error = nullptr);

// Indexed pictures keep their colour table (1 or 8 bits); others become 24-bit, with
// transparent parts laid over white.
QByteArray ImageToPackedDib(const QImage &image);

// A packed DIB of 1, 4, 8, 24 or 32 bits, uncompressed, as a picture. The whole colour
// table is used (the used-colour count, else 2 to the bit count); the important-colour
// count never shortens it. A null image (with a reason) when the DIB cannot be read.
QImage PackedDibToImage(const QByteArray &dib, QString *error = nullptr);

} // namespace qv::images
