#pragma once
// Pictures written like every other file: through a temporary name, each write checked, so a
// full disk leaves the old picture (or none) under the final name, never a cut one. Kept in a
// header of its own because it needs Qt's GUI module, which the rest of this library does not.

#include "platform/system/CheckedFile.h"

#include <QImage>
#include <QImageWriter>

namespace qv {

// The picture in format ("BMP", "PNG", "JPG"...) at quality (-1: the writer's default); false
// with *error set to the full message naming the file.
inline bool SaveImageFile(const QImage &image, const QString &fileName, const char *format, int quality = -1,
                          QString *error = nullptr, FileSync sync = FileSync::Kept)
{
    CheckedFile f(fileName, sync);
    if (f.open(QIODevice::WriteOnly)) {
        QImageWriter writer(&f, format);
        if (quality >= 0)
            writer.setQuality(quality);
        if (!writer.write(image) && !f.ErrorNumber()) {
            const QString reason = writer.errorString();
            f.cancelWriting();
            if (error)
                *error = WriteFailureMessage(fileName, reason);
            return false;
        }
        if (f.commit())
            return true;
    }
    if (error)
        *error = f.FailureMessage();
    return false;
}

} // namespace qv
