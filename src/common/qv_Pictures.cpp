/*
 * Converts picture files between BMP, JPEG, PNG and GIF. Nearly all conversions run through
 * ConvertPicture, which settles the output name, loads the source into memory and saves it in the
 * target format. The public functions differ mainly in how they fail: those returning nothing let
 * exceptions through, those returning bool log them and give false, and ConvertGraphic logs them
 * and returns an empty name. Without a destination, most write beside the source under the new
 * extension.
 */
#include "common/qv_Pictures.h"

#include "platform/system/Exception.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include "platform/system/CheckedFile.h"

#include <exception>

namespace qv {
namespace {

enum class Target { Bmp, Jpg, Png, Gif };

QString ExtensionOf(Target t)
{
    switch (t) {
    case Target::Bmp: return QStringLiteral("bmp");
    case Target::Jpg: return QStringLiteral("jpg");
    case Target::Png: return QStringLiteral("png");
    case Target::Gif: return QStringLiteral("gif");
    }
    return {};
}

// Reads the first image of a picture file. The format is taken from the content, so a
// picture whose extension lies still converts.
QImage LoadPicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw Exception(QStringLiteral("The picture file \"%1\" does not exist").arg(path));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Only the first image is read, so an animated GIF is reduced to its first frame.
    QImage image = reader.read();
    if (image.isNull())
        throw Exception(QStringLiteral("Cannot read the picture \"%1\": %2").arg(path, reader.errorString()));
    return image;
}

// BMP, JPEG and GIF output have no alpha: transparent parts come out white, as on a page.
QImage Flattened(const QImage &image)
{
    // Without alpha there is nothing to blend, so a change of pixel format is enough. This also
    // makes a second call on an already flattened picture harmless.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage out(image.size(), QImage::Format_RGB888);
    // A new QImage does not take over the resolution of the old one; without these lines the
    // output would lose the source's dots per metre.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    // Painting has to end before the image is handed out, as the painter is still active on it
    // until then.
    p.end();
    return out;
}

// Writes the image in the target format or throws. PNG gets the image unchanged and so keeps
// transparency, while BMP and JPEG are flattened onto white first.
void SavePicture(const QImage &image, const QString &path, Target target)
{
    // Qt's image writer has no GIF output, so this format goes to WriteGifFile, which gets the
    // path instead of an open file.
    if (target == Target::Gif) {
        WriteGifFile(image, path);
        return;
    }
    CheckedFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write the picture \"%1\": %2").arg(path, file.errorString()));
    QImageWriter writer(&file, target == Target::Bmp ? "bmp" : target == Target::Jpg ? "jpg" : "png");
    bool ok = false;
    if (target == Target::Jpg) {
        // Qt's quality scale runs from 0 to 100; 90 gives up some file size for fewer visible
        // artefacts.
        writer.setQuality(90);
        writer.setOptimizedWrite(true);
        ok = writer.write(Flattened(image));
    } else if (target == Target::Bmp) {
        ok = writer.write(Flattened(image));
    } else {
        ok = writer.write(image);
    }
    if (!ok) {
        // Writing is cancelled before the throw, so a half-encoded picture never reaches commit.
        file.cancelWriting();
        throw Exception(QStringLiteral("Cannot write the picture \"%1\": %2").arg(path, writer.errorString()));
    }
    // A successful encode is not yet a finished file, so the result of commit is checked as well.
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write the picture \"%1\": %2").arg(path, file.errorString()));
}

// An empty destination means beside the source: "img/a.gif" with the BMP target gives "img/a.bmp".
QString OutputName(const QString &source, const QString &destination, Target target)
{
    return destination.isEmpty() ? ChangeFileExt3(source, ExtensionOf(target)) : destination;
}

// The one conversion every public function is made of. Returns the file written.
QString ConvertPicture(const QString &source, const QString &destination, Target target, const char *logPrefix)
{
    const QString out = OutputName(source, destination, target);
    // Loading is complete before the output is opened, so an unreadable source leaves the
    // destination untouched. The log line below is reached only after a successful save.
    SavePicture(LoadPicture(source), out, target);
    if (logPrefix)
        LogLine(QLatin1String(logPrefix) + source);
    return out;
}

// Runs ConvertPicture for the functions that report by bool. The routine name marks the error in
// the log; the prefix, which may be null, is for the success line.
bool Guarded(const char *routine, const QString &source, const QString &destination, Target target,
             const char *logPrefix)
{
    try {
        ConvertPicture(source, destination, target, logPrefix);
        return true;
    } catch (const Exception &e) {
        LogException(QLatin1String(routine), e.Message());
    } catch (const std::exception &e) {
        LogException(QLatin1String(routine), QString::fromUtf8(e.what()));
    }
    return false;
}

// Switches off the fallback of OutputName for functions that insist on a destination. It has to be
// called inside their try block, so that an empty name is logged and reported as false.
QString RequiredDestination(const QString &destination)
{
    if (destination.isEmpty())
        throw Exception(QStringLiteral("No destination file was given"));
    return destination;
}

} // namespace

// The new extension comes without its dot. Both slash styles count as separators, whatever the
// platform.
QString ChangeFileExt3(const QString &fileName, const QString &newExt)
{
    const qsizetype slash = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only behind the last separator. In "dir.v2/pic" the dot is at 5 and the slash
    // at 6, so the extension is appended, giving "dir.v2/pic.bmp" instead of "dir.bmp".
    if (dot > slash)
        return fileName.left(dot + 1) + newExt;
    return fileName + QLatin1Char('.') + newExt;
}

// Returns the extension without its dot, "JPG" for "photo.Jpg", and nothing when the file name has
// no dot, even if a folder name has one.
QString GetFileExtUpper(const QString &fileName)
{
    const qsizetype slash = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return {};
    return fileName.mid(dot + 1).toUpper();
}

// Errors are not caught here: callers must be ready for the exceptions of LoadPicture and
// SavePicture.
void ConvertBmpToPng(const QString &source, const QString &destination)
{
    ConvertPicture(source, destination, Target::Png, nullptr);
}

void ConvertBmpToGif(const QString &source, const QString &destination)
{
    ConvertPicture(source, destination, Target::Gif, "Converted bmp2Gif: ");
}

void ConvertGifToBmp(const QString &source, const QString &destination)
{
    ConvertPicture(source, destination, Target::Bmp, "Converted GifToBmp: ");
}

// Unlike the conversions through Guarded, an empty destination is an error here.
bool ConvertBmpToJpg(const QString &source, const QString &destination)
{
    try {
        ConvertPicture(source, RequiredDestination(destination), Target::Jpg, nullptr);
        return true;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("ConvertBmpToJpg"), QString::fromUtf8(e.what()));
        return false;
    }
}

bool ConvertJpgToBmp(const QString &source, const QString &destination)
{
    return Guarded("ConvertJpgToBmp", source, destination, Target::Bmp, "Converted JpgToBmp: ");
}

bool ConvertJpgToPng(const QString &source, const QString &destination)
{
    return Guarded("ConvertJpgToPng", source, destination, Target::Png, nullptr);
}

bool ConvertJpgToGif(const QString &source, const QString &destination)
{
    return Guarded("ConvertJpgToGif", source, destination, Target::Gif, "Converted JpgToGif: ");
}

bool ConvertPngToBmp(const QString &source, const QString &destination)
{
    return Guarded("ConvertPngToBmp", source, destination, Target::Bmp, "Converted PngToBmp: ");
}

bool ConvertPngToJpg(const QString &source, const QString &destination)
{
    return Guarded("ConvertPngToJpg", source, destination, Target::Jpg, nullptr);
}

bool ConvertPngToJpgViaBmp(const QString &source, const QString &destination)
{
    // The bitmap step happens in memory: a shared temporary file would let two
    // conversions overwrite each other's picture.
    try {
        // The destination is checked before the source is read, so a missing name fails without
        // any picture work.
        const QString out = RequiredDestination(destination);
        const QImage bitmap = Flattened(LoadPicture(source));
        // Logged once the bitmap exists in memory, so the line also appears when saving the JPEG
        // fails afterwards.
        LogLine(QStringLiteral("Converted PngToBmp: ") + source);
        SavePicture(bitmap, out, Target::Jpg);
        return true;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("ConvertPngToJpgViaBmp"), QString::fromUtf8(e.what()));
        return false;
    }
}

bool ConvertPngToGif(const QString &source, const QString &destination)
{
    return Guarded("ConvertPngToGif", source, destination, Target::Gif, "Converted PngToGif: ");
}

bool ConvertGifToJpg(const QString &source, const QString &destination)
{
    return Guarded("ConvertGifToJpg", source, destination, Target::Jpg, "Converted GifToJpg: ");
}

bool ConvertGifToPng(const QString &source, const QString &destination)
{
    return Guarded("ConvertGifToPng", source, destination, Target::Png, nullptr);
}

// Makes sure a picture in the folder is available as BMP and returns its name relative to the
// folder. The error text, if wanted, is cleared first, so after success it is empty.
QString ConvertGraphic(const QString &folder, const QString &name, QString *error)
{
    if (error)
        error->clear();
    try {
        const auto found = FindFileNoCase(folder, name);
        if (!found)
            throw Exception(QStringLiteral("The picture \"%1\" was not found in \"%2\"").arg(name, folder));
        // Name of the file as it really is, relative to the folder.
        const QString relative = QDir(folder).relativeFilePath(*found);
        const QString type = GetFileExtUpper(relative);
        // The extension alone decides that a file is already a bitmap; its content is not opened,
        // and nothing is written.
        if (type == QLatin1String("BMP"))
            return relative;
        // Other extensions keep the null prefix: they are converted too if Qt can read them, but
        // without a success line.
        const char *logPrefix = nullptr;
        if (type == QLatin1String("JPG") || type == QLatin1String("JPEG"))
            logPrefix = "Converted JpgToBmp: ";
        else if (type == QLatin1String("GIF"))
            logPrefix = "Converted GifToBmp: ";
        else if (type == QLatin1String("PNG"))
            logPrefix = "Converted PngToBmp: ";
        ConvertPicture(*found, {}, Target::Bmp, logPrefix);
        // This applies the same rule as OutputName for an empty destination, so the returned name
        // matches the file just written: "Img/Logo.PNG" gives "Img/Logo.bmp". Changing one without
        // the other would return a name that does not exist.
        return ChangeFileExt3(relative, QStringLiteral("bmp"));
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        LogException(QStringLiteral("ConvertGraphic"), msg);
        if (error)
            *error = msg;
        return {};
    }
}

} // namespace qv
