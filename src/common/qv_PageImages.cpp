#include "common/qv_PageImages.h"

#include "common/qv_Log.h"
#include "common/qv_PageObjects.h"
#include "common/qv_UITexts.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv {
namespace {

constexpr auto ImagesCI = Qt::CaseInsensitive;

// The value of one attribute inside a tag's text (quoted or not); null when absent.
QString AttributeOf(QStringView tag, QStringView name)
{
    for (qsizetype at = tag.indexOf(name, 0, ImagesCI); at >= 0; at = tag.indexOf(name, at + 1, ImagesCI)) {
        if (at > 0 && !tag.at(at - 1).isSpace())
            continue;
        qsizetype p = at + name.size();
        while (p < tag.size() && tag.at(p).isSpace())
            ++p;
        if (p >= tag.size() || tag.at(p) != QLatin1Char('='))
            continue;
        ++p;
        while (p < tag.size() && tag.at(p).isSpace())
            ++p;
        if (p < tag.size() && (tag.at(p) == QLatin1Char('"') || tag.at(p) == QLatin1Char('\''))) {
            const QChar q = tag.at(p);
            const qsizetype e = tag.indexOf(q, p + 1);
            return (e < 0 ? tag.mid(p + 1) : tag.mid(p + 1, e - p - 1)).toString();
        }
        qsizetype e = p;
        while (e < tag.size() && !tag.at(e).isSpace() && tag.at(e) != QLatin1Char('>'))
            ++e;
        return tag.mid(p, e - p).toString();
    }
    return {};
}

// Start tag (from "<" through ">") of every element of the kind inside text.
QList<QStringView> StartTags(QStringView text, QStringView open)
{
    QList<QStringView> out;
    for (qsizetype at = text.indexOf(open, 0, ImagesCI); at >= 0; at = text.indexOf(open, at + 1, ImagesCI)) {
        const qsizetype after = at + open.size();
        if (after < text.size() && !text.at(after).isSpace() && text.at(after) != QLatin1Char('>'))
            continue;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), after);
        if (gt < 0)
            break;
        out << text.mid(at, gt - at + 1);
    }
    return out;
}

// Numbers of a coordinate list; what is not a number counts as 0.
QList<int> Numbers(const QString &coords)
{
    QList<int> out;
    for (const QString &part : coords.split(QLatin1Char(','))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        out << (ok && std::isfinite(v) && std::abs(v) < 1e7 ? int(std::lround(v)) : 0);
    }
    return out;
}

bool IsOutsideLink(const QString &link)
{
    for (const char *p : {"http:", "https:", "www.", "JavaScript:", "mailto:", "ftp:"})
        if (link.contains(QLatin1String(p), ImagesCI))
            return true;
    return false;
}

QString PageLink(const QString &link)
{
    const qsizetype htm = link.indexOf(QLatin1String(".htm"), 0, ImagesCI);
    if (htm < 0)
        return link;
    const qsizetype hash = link.indexOf(QLatin1Char('#'), htm);
    return link.left(htm) + (hash < 0 ? QString() : link.mid(hash));
}

std::optional<ImageMapHotSpot> AreaOf(QStringView tag)
{
    const QString href = AttributeOf(tag, u"HREF");
    const QString coords = AttributeOf(tag, u"COORDS");
    if (href.isEmpty() || coords.trimmed().isEmpty())
        return std::nullopt;
    const QString shape = AttributeOf(tag, u"SHAPE").trimmed().toLower();
    const QList<int> n = Numbers(coords);
    ImageMapHotSpot s;
    if (shape.startsWith(QLatin1String("circ"))) {
        if (n.size() < 3)
            return std::nullopt;
        const int r = std::abs(n[2]);
        s.Shape = HotSpotShape::Ellipse;
        s.X = n[0] - r;
        s.Y = n[1] - r;
        s.Width = s.Height = 2 * r;
    } else if (shape.startsWith(QLatin1String("poly"))) {
        if (n.size() < 6)
            return std::nullopt;
        s.Shape = HotSpotShape::Polygon;
        int minX = n[0], maxX = n[0], minY = n[1], maxY = n[1];
        for (qsizetype i = 0; i + 1 < n.size(); i += 2) {
            s.Points << QPoint(n[i], n[i + 1]);
            minX = std::min(minX, n[i]);
            maxX = std::max(maxX, n[i]);
            minY = std::min(minY, n[i + 1]);
            maxY = std::max(maxY, n[i + 1]);
        }
        s.X = minX;
        s.Y = minY;
        s.Width = maxX - minX;
        s.Height = maxY - minY;
    } else if (shape.isEmpty() || shape.startsWith(QLatin1String("rect"))) {
        if (n.size() < 4)
            return std::nullopt;
        s.X = std::min(n[0], n[2]);
        s.Y = std::min(n[1], n[3]);
        s.Width = std::abs(n[2] - n[0]);
        s.Height = std::abs(n[3] - n[1]);
    } else {
        return std::nullopt; // "default" covers the rest of the picture: no hotspot of its own
    }
    const int kind = IsOutsideLink(href) ? hsOutsideLink : hsJumpToPage;
    const QString link = kind == hsOutsideLink ? href : PageLink(href);
    s.Hint = s.ContextString = link;
    s.JumpType = s.ID = kind;
    return s;
}

QString Encode(const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }
QString Decode(const QString &s) { return QUrl::fromPercentEncoding(s.toLatin1()); }

QString ReadPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the HTML page \"%1\": %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes); // file names and markup are ASCII in older pages
    return text;
}

} // namespace

QList<ImageMapHotSpot> ReadImageMapHotSpots(const QString &html, const QString &imageFileName)
{
    QList<ImageMapHotSpot> out;
    if (imageFileName.isEmpty())
        return out;
    QString encoded = imageFileName;
    encoded.replace(QLatin1Char(' '), QLatin1String("%20"));
    QString mapName;
    for (QStringView img : StartTags(html, u"<IMG")) {
        const QString src = QUrl::fromPercentEncoding(AttributeOf(img, u"SRC").toUtf8());
        const QString file = src.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
        if (file.compare(imageFileName, ImagesCI) != 0 && !img.contains(encoded, ImagesCI))
            continue;
        mapName = AttributeOf(img, u"USEMAP").trimmed();
        break;
    }
    if (mapName.startsWith(QLatin1Char('#')))
        mapName.remove(0, 1);
    if (mapName.isEmpty())
        return out;
    for (qsizetype at = html.indexOf(QLatin1String("<MAP"), 0, ImagesCI); at >= 0;
         at = html.indexOf(QLatin1String("<MAP"), at + 1, ImagesCI)) {
        const qsizetype gt = html.indexOf(QLatin1Char('>'), at);
        if (gt < 0)
            break;
        const QStringView tag = QStringView(html).mid(at, gt - at + 1);
        if (AttributeOf(tag, u"NAME").compare(mapName, ImagesCI) != 0 && AttributeOf(tag, u"ID").compare(mapName, ImagesCI) != 0)
            continue;
        qsizetype end = html.indexOf(QLatin1String("</MAP>"), gt, ImagesCI);
        if (end < 0)
            end = html.size();
        for (QStringView area : StartTags(QStringView(html).mid(gt + 1, end - gt - 1), u"<AREA"))
            if (auto s = AreaOf(area))
                out << *s;
        break;
    }
    return out;
}

QStringList HotSpotsToLines(const QList<ImageMapHotSpot> &spots)
{
    QStringList lines;
    for (const auto &s : spots) {
        QStringList pts;
        for (const QPoint &p : s.Points)
            pts << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        lines << QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8;%9;%10")
                     .arg(int(s.Shape))
                     .arg(s.X)
                     .arg(s.Y)
                     .arg(s.Width)
                     .arg(s.Height)
                     .arg(s.JumpType)
                     .arg(s.ID)
                     .arg(pts.join(QLatin1Char(' ')), Encode(s.ContextString), Encode(s.Hint));
    }
    return lines;
}

QList<ImageMapHotSpot> HotSpotsFromLines(const QStringList &lines)
{
    QList<ImageMapHotSpot> out;
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() != 10)
            continue;
        ImageMapHotSpot s;
        const int shape = f[0].toInt();
        s.Shape = shape == 1 ? HotSpotShape::Ellipse : shape == 2 ? HotSpotShape::Polygon : HotSpotShape::Rectangle;
        s.X = f[1].toInt();
        s.Y = f[2].toInt();
        s.Width = f[3].toInt();
        s.Height = f[4].toInt();
        s.JumpType = f[5].toInt();
        s.ID = f[6].toInt();
        for (const QString &p : f[7].split(QLatin1Char(' '), Qt::SkipEmptyParts))
            s.Points << QPoint(p.section(QLatin1Char(','), 0, 0).toInt(), p.section(QLatin1Char(','), 1, 1).toInt());
        s.ContextString = Decode(f[8]);
        s.Hint = Decode(f[9]);
        out << s;
    }
    return out;
}

namespace {
// A list property as the editor stores it, or as one text of lines.
QStringList PropertyLines(const RVControl &control, const QString &name)
{
    const QVariant v = control.Property(name);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    return v.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

QList<ImageMapHotSpot> HotSpotsOfImage(const RVControl &control)
{
    const QStringList lines = PropertyLines(control, QStringLiteral("HotSpots"));
    const QStringList extras = PropertyLines(control, kHotSpotExtras);
    QList<ImageMapHotSpot> out;
    for (int i = 0; i < lines.size(); ++i) {
        QList<ImageMapHotSpot> one = HotSpotsFromLines({lines.at(i)});
        if (one.isEmpty())
            continue;
        if (i < extras.size())
            one.first().PopupWidth = qMax(0, extras.at(i).section(QLatin1Char(';'), 0, 0).toInt());
        out << one.first();
    }
    return out;
}

QString ImageTypeOf(const QString &fileName)
{
    return fileName.right(3).toLower();
}

std::unique_ptr<RVControl> MakeHotImageControl(const QString &imagePath, const QString &alignmentCode)
{
    const QFileInfo info(imagePath);
    QImageReader reader(imagePath);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid())
        throw Exception(QStringLiteral("Cannot read the picture \"%1\": %2").arg(imagePath, reader.errorString()));

    auto control = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    if (!control)
        control = std::make_unique<RVControl>(QStringLiteral("TqvHotImage"));
    const QString name = info.fileName();
    control->SetProperty(QStringLiteral("Width"), qlonglong(I_IMPORT_IMAGE_WIDTH > 0 ? I_IMPORT_IMAGE_WIDTH : size.width()));
    control->SetProperty(QStringLiteral("Height"), qlonglong(I_IMPORT_IMAGE_HEIGHT > 0 ? I_IMPORT_IMAGE_HEIGHT : size.height()));
    control->SetProperty(QStringLiteral("Stretch"), I_IMPORT_IMAGE_WIDTH > 0 || I_IMPORT_IMAGE_HEIGHT > 0);
    control->SetProperty(QStringLiteral("AutoSize"), false);
    control->SetProperty(QStringLiteral("ImageType"), ImageTypeOf(name));
    control->SetProperty(QStringLiteral("ImageName"), name);
    control->SetProperty(QStringLiteral("Hint"), LoadStrWV(QStringLiteral("IDS_DBLCLICK_IMAGE_TO_CHANGE_PROPERTIES"), name));
    control->SetProperty(QStringLiteral("Transparent"), name.right(3).toLower() != QLatin1String("bmp"));
    const int alignment = alignmentCode == QLatin1String("bml") ? 0 : alignmentCode == QLatin1String("bmr") ? 2 : 1;
    control->SetProperty(QStringLiteral("WinHelpAlignment"), qlonglong(alignment));

    if (!S_IMPORT_HTML_FILE.isEmpty() && QFileInfo(S_IMPORT_HTML_FILE).isFile()) {
        const QList<ImageMapHotSpot> spots = ReadImageMapHotSpots(ReadPage(S_IMPORT_HTML_FILE), name);
        control->SetProperty(QStringLiteral("HotSpots"), HotSpotsToLines(spots));
    }
    return control;
}

} // namespace qv

// Inserting into editors.

namespace qv {

void InsertImageInRV(const QString &imagePath, const QString &alignmentCode, RichViewEdit &editor)
{
    LogLine(QStringLiteral("InsertImageInRV: ") + imagePath);
    try {
        if (!QFileInfo(imagePath).isFile()) {
            SiMain().LogWarning(QStringLiteral("File does not exist: ") + imagePath);
            return;
        }
        if (imagePath.toUpper().contains(QLatin1String(".SHG"))) {
            InsertSHGImageInRV(imagePath, alignmentCode, editor);
            return;
        }
        auto control = MakeHotImageControl(imagePath, alignmentCode);
        if (!editor.InsertControl(imagePath, std::move(control), rvvaBaseline))
            throw Exception(QStringLiteral("The page does not accept the image here"));
    } catch (const std::exception &e) {
        LogException(QStringLiteral("InsertImageInRV"), QString::fromUtf8(e.what()));
    }
}

void InsertSHGImageInRV(const QString &shgPath, const QString &, RichViewEdit &)
{
    LogLine(QStringLiteral("InsertSHGImageInRV : ") + shgPath);
    if (!QFileInfo(shgPath).isFile()) {
        SiMain().LogWarning(QStringLiteral("File does not exist: ") + shgPath);
        return;
    }
    LogException(QStringLiteral("InsertSHGImageInRV"),
                 QStringLiteral("SHG hotspot graphics cannot be read in this build: \"%1\" was not inserted").arg(shgPath));
}

void InsertButtonInCode(const QString &caption, const QString &macro, RichViewEdit &editor)
{
    try {
        if (!editor.InsertControl(caption, MakeButtonControl(caption, macro), rvvaBaseline))
            throw Exception(QStringLiteral("The page does not accept the button here"));
    } catch (const std::exception &e) {
        LogException(QStringLiteral("InsertButtonInCode"), QString::fromUtf8(e.what()));
    }
}

} // namespace qv
