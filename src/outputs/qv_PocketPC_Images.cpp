// Pocket PC images: every picture of a page becomes a 24-bit Windows bitmap ("2bp") at the
// size the page shows it, beside the PegHelp file or in its images sub-folder.

#include "outputs/qv_PocketPC.h"
#include "outputs/qv_PocketPCRun.h"

#include "common/qv_Log.h"
#include "common/qv_Pictures.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile_ExportPaths.h"
#include "platform/images/Resample.h"
#include "platform/richtext/RVControl.h"
#include "platform/system/CheckedImageFile.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace qv {

namespace {

// Indexed directly by the HtmlAlignment property, so the order of the entries is the mapping and
// the bounds 1 to 10 in PocketPCImageTag have to change along with the table. Each entry brings
// its own spaces, which is why the tag is put together without separators.
const char *const kAlign[] = {"",
                              " align=\"left\" ",
                              " align=\"right\" ",
                              " align=\"top\" ",
                              " align=\"texttop\" ",
                              " align=\"middle\" ",
                              " align=\"absmiddle\" ",
                              " align=\"baseline\" ",
                              " align=\"bottom\" ",
                              " align=\"absbottom\" ",
                              " align=\"center\" "};

// Throws instead of returning a null image, so that the reader's own error text reaches the log
// through the catch in LoadResizeThenSaveImage.
QImage ReadImageFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // The content decides the format, so a PNG saved under a .jpg name still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw Exception(QStringLiteral("Cannot read the picture \"%1\": %2").arg(fileName, reader.errorString()));
    return image;
}

// Transparent parts over white, as the device's page shows them.
QImage Opaque(const QImage &image)
{
    // Without an alpha channel there is nothing to blend, and the picture goes on unpainted in its
    // own format.
    if (!image.hasAlphaChannel())
        return image;
    // The canvas has no alpha channel and is filled before the picture is drawn; a new QImage
    // holds uninitialised pixels, which would otherwise show through the transparent parts.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

// Through a temporary name, each write checked: a full disk leaves no cut bitmap.
bool CopyFile(const QString &from, const QString &to)
{
    if (CopyFileOverwrite(from, to))
        return true;
    LogMessage(QStringLiteral("FileCopy failed: ") + from + QStringLiteral(" -> ") + to);
    return false;
}

} // namespace

// Builds the tag from the properties alone and touches no file. With subFolder "img" and
// bitmapFile "a.2bp" the source reads "img\a.2bp"; with an empty subFolder it is just "a.2bp".
// Target and HtmlEvent count only when Url is set, since they belong to the link around the
// picture.
QString PocketPCImageTag(const RVControl &img, const QString &subFolder, const QString &bitmapFile)
{
    const QString src = subFolder.isEmpty() ? bitmapFile : subFolder + QLatin1Char('\\') + bitmapFile;
    QString linkStart, linkEnd;
    const QString url = img.StringProp(QStringLiteral("Url"));
    if (!url.isEmpty()) {
        linkStart = QStringLiteral("<a href=\"") + url + QLatin1Char('"');
        const QString target = img.StringProp(QStringLiteral("Target"));
        const QString event = img.StringProp(QStringLiteral("HtmlEvent"));
        if (!target.isEmpty())
            linkStart += QStringLiteral(" target=\"") + target + QLatin1Char('"');
        if (!event.isEmpty())
            linkStart += QLatin1Char(' ') + event;
        linkStart += QLatin1Char('>');
        linkEnd = QStringLiteral("</a>");
    }
    // An empty property leaves its attribute out altogether. The spaces on both sides keep
    // neighbouring attributes apart whichever of them are present.
    auto attribute = [&](const char *property, const char *name) {
        const QString v = img.StringProp(QLatin1String(property));
        return v.isEmpty() ? QString() : QStringLiteral(" %1=\"%2\" ").arg(QLatin1String(name), v);
    };
    const qlonglong align = img.IntProp(QStringLiteral("HtmlAlignment"));
    const qlonglong hs = img.IntProp(QStringLiteral("HSpacing")), vs = img.IntProp(QStringLiteral("VSpacing"));
    const QString style = img.StringProp(QStringLiteral("HtmlStyle"));
    // The border is written even when it is 0, while spacings of zero or less are dropped. An
    // alignment outside 1 to 10 adds nothing, which also keeps the table lookup within its bounds.
    return linkStart + QStringLiteral("<img border=\"") + QString::number(img.IntProp(QStringLiteral("BorderThickness"))) +
           QStringLiteral("\" src=\"") + src + QLatin1Char('"') + attribute("HtmlAltRes", "lowsrc") + attribute("HtmlAltText", "alt") +
           (align >= 1 && align <= 10 ? QLatin1String(kAlign[align]) : QLatin1String()) +
           (hs > 0 ? QStringLiteral(" hspace=\"%1\" ").arg(hs) : QString()) + (vs > 0 ? QStringLiteral(" vspace=\"%1\" ").arg(vs) : QString()) +
           (style.isEmpty() ? QString() : QStringLiteral(" style=\"") + style + QLatin1Char('"')) + QLatin1Char('>') + linkEnd;
}

// Exceptions from reading, resampling and saving all end here as a log line and false, so one bad
// picture does not stop the export. The sync argument is only passed on to the save.
bool TPocketPCRun::LoadResizeThenSaveImage(const QString &source, const QString &bitmap, int width, int height, FileSync sync)
{
    try {
        LogMessage(QStringLiteral("  Loading Image: ") + source);
        LogMessage(QStringLiteral("  Converting"));
        const QImage picture = Opaque(ReadImageFile(source));
        // One missing dimension discards both: a request for 200 x 0 gives the picture's own width
        // and height, not a scaled height.
        if (width <= 0 || height <= 0) {
            width = picture.width();
            height = picture.height();
        }
        const QImage resampled = images::MitchellResample(picture, width, height);
        if (resampled.isNull())
            throw Exception(QStringLiteral("The picture could not be resampled to %1 x %2").arg(width).arg(height));
        QString error;
        // The format is named outright because the "2bp" extension of the target does not tell
        // that it is a BMP.
        if (!SaveImageFile(resampled, bitmap, "BMP", -1, &error, sync))
            throw Exception(error);
        LogMessage(QStringLiteral("  Image converted to 2bp"));
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadResizeThenSaveImage exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Checks the name, writes the bitmap unless this compile already has it, and returns the tag. Only
// a rejected name gives an empty string; a missing source or a failed conversion is logged and the
// tag is still returned, so the page keeps its reference.
QString TPocketPCRun::WriteImage(RVControl &img)
{
    const QString imageName = img.StringProp(QStringLiteral("ImageName"));
    // The bitmap keeps the picture's file name with "2bp" for its whole extension, so that
    // the tag and the file agree.
    const QString filePart = QFileInfo(QString(imageName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Backslashes were turned into slashes first, because QFileInfo splits on a backslash only on
    // Windows. Just the last part of the name is used, so "shots\a.png" is written straight into
    // ImagesFolder.
    const std::optional<QString> bitmap = SafeJoin(ImagesFolder, ChangeFileExt3(filePart, QStringLiteral("2bp")));
    // Both ends are checked before any file is touched, the target path and the source name. The
    // later uses of *bitmap rely on this return.
    if (imageName.isEmpty() || !bitmap || !SafeJoin(SourceImages.isEmpty() ? ImagesFolder : SourceImages, imageName)) {
        LogMessage(QStringLiteral("The picture name leaves its folder and is left out: ") + imageName);
        return {};
    }
    const int width = int(img.IntProp(QStringLiteral("Width"))), height = int(img.IntProp(QStringLiteral("Height")));
    if (const std::optional<QString> source = ExistingFileNoCase(SourceImages, imageName)) {
        const bool natural = img.IntProp(QStringLiteral("ActualWidth")) == width && img.IntProp(QStringLiteral("ActualHeight")) == height;
        // The extension starts at the first dot: "photo.bmp" gives "bmp" and may be copied, while
        // "photo.v2.bmp" gives "v2.bmp" and is redrawn even at its own size.
        const qsizetype dot = imageName.indexOf(QLatin1Char('.'));
        const QString ext = (dot < 0 ? imageName : imageName.mid(dot + 1)).toLower();
        // A picture shown on many pages at one size is drawn once; a bitmap last written
        // from another picture or size is written again.
        const QString made = *source + QStringLiteral("\n%1x%2").arg(width).arg(height);
        if (WrittenBitmaps.value(*bitmap) != made) {
            QDir().mkpath(QFileInfo(*bitmap).absolutePath());
            // A BMP shown at its own size is the bitmap already; everything else is redrawn.
            const bool copied = natural && ext == QLatin1String("bmp");
            const bool written = copied ? CopyFile(*source, *bitmap)
                                        : LoadResizeThenSaveImage(*source, *bitmap, width, height, FileSync::Intermediate);
            // A failed write drops the old entry as well. Otherwise a later page asking for the
            // earlier picture and size would match it and skip the write, although the file may no
            // longer hold that picture.
            if (written)
                WrittenBitmaps.insert(*bitmap, made);
            else
                WrittenBitmaps.remove(*bitmap);
            // Drawn bitmaps were saved with the Intermediate setting and still need the common
            // sync, so they are listed; copies are not.
            if (written && !copied)
                BitmapsToSync << *bitmap;
        }
    } else {
        LogMessage(QStringLiteral("The picture is missing: ") + imageName);
    }
    const QString tag = PocketPCImageTag(img, SubFolder, QFileInfo(*bitmap).fileName());
    LogMessage(QStringLiteral("ImageName=") + imageName);
    LogMessage(QStringLiteral("HtmlAltText=") + img.StringProp(QStringLiteral("HtmlAltText")));
    LogMessage(QStringLiteral("BorderThickness=") + img.StringProp(QStringLiteral("BorderThickness")));
    LogMessage(QStringLiteral("HtmlAlignment=") + img.StringProp(QStringLiteral("HtmlAlignment")));
    LogMessage(QStringLiteral("HtmlEvent=") + img.StringProp(QStringLiteral("HtmlEvent")));
    LogMessage(QStringLiteral("OutStr=") + tag);
    return tag;
}

} // namespace qv
