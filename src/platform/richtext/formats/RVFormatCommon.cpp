#include "platform/richtext/formats/RVFormatCommon.h"

#include "platform/system/CodePages.h"

#include <QBuffer>
#include <QImage>

namespace qv {

int CharsetToCodePage(int charset, int fallback)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 0;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return fallback;
    }
}

int CodePageToCharset(int codePage)
{
    switch (codePage) {
    case 1252: return 0;
    case 932: return 128;
    case 949: return 129;
    case 1361: return 130;
    case 936: return 134;
    case 950: return 136;
    case 1253: return 161;
    case 1254: return 162;
    case 1258: return 163;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1251: return 204;
    case 874: return 222;
    case 1250: return 238;
    default: return 1;
    }
}

QString CodePageHtmlName(int codePage)
{
    switch (codePage) {
    case 65001: return QStringLiteral("utf-8");
    case 932: return QStringLiteral("shift_jis");
    case 936: return QStringLiteral("gb2312");
    case 949: return QStringLiteral("ks_c_5601-1987");
    case 950: return QStringLiteral("big5");
    case 874: return QStringLiteral("windows-874");
    case 28591: return QStringLiteral("iso-8859-1");
    case 20127: return QStringLiteral("us-ascii");
    default: return QStringLiteral("windows-%1").arg(codePage);
    }
}

QString ColorToHtml(int color, bool lowerCase)
{
    const int c = (color == kColorNone || color == kColorDefault) ? kColorBlack : color;
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    QString s = QStringLiteral("#%1%2%3")
                    .arg(r, 2, 16, QLatin1Char('0'))
                    .arg(g, 2, 16, QLatin1Char('0'))
                    .arg(b, 2, 16, QLatin1Char('0'));
    return lowerCase ? s.toLower() : s.toUpper();
}

QByteArray CodePageCache::Encode(const QString &chars)
{
    auto it = m_cache.constFind(chars);
    if (it != m_cache.constEnd())
        return *it;
    QByteArray bytes;
    if (m_codePage == 0) {
        // Symbol fonts: the characters are the glyph numbers (plain or in the private area).
        const ushort u = chars.size() == 1 ? chars[0].unicode() : 0xFFFF;
        if (u < 0x100)
            bytes = QByteArray(1, char(u));
        else if (u >= 0xF000 && u <= 0xF0FF)
            bytes = QByteArray(1, char(u & 0xFF));
    } else if (IsSupportedCodePage(m_codePage)) {
        bool lossy = false;
        bytes = WideToCodePage(chars, m_codePage, &lossy);
        if (lossy)
            bytes.clear();
    }
    m_cache.insert(chars, bytes);
    return bytes;
}

int ListCounter::Next(const RVListMarkerInfo &marker)
{
    const quint64 key = (quint64(quint32(marker.ListNo)) << 32) | quint32(marker.Level);
    int &n = m_counters[key];
    n = marker.UseStartFrom ? marker.StartFrom : (n == 0 ? marker.StartFrom : n + 1);
    return n;
}

int ListCounter::Peek(const RVListMarkerInfo &marker) const
{
    const quint64 key = (quint64(quint32(marker.ListNo)) << 32) | quint32(marker.Level);
    const int n = m_counters.value(key, 0);
    return marker.UseStartFrom ? marker.StartFrom : (n == 0 ? marker.StartFrom : n + 1);
}

const RVListLevel *ListLevelOf(const RVStyle &style, const RVListMarkerInfo &marker)
{
    if (!style.ListStyles.IsValid(marker.ListNo))
        return nullptr;
    const RVListStyle &list = style.ListStyles[marker.ListNo];
    if (list.Levels.empty())
        return nullptr;
    return &list.Levels[size_t(qBound(0, marker.Level, int(list.Levels.size()) - 1))];
}

QString ListMarkerText(const RVStyle &style, const RVListMarkerInfo &marker, int number)
{
    const RVListLevel *level = ListLevelOf(style, marker);
    return level ? level->MarkerText(number) : QString();
}

EncodedPicture PictureForExport(const RVPicture &picture, bool allowGif, bool allowMetafile)
{
    const QByteArray fmt = picture.Format.toLower();
    if (fmt == "png" || fmt == "jpeg" || fmt == "jpg")
        return {picture.Data, fmt == "png" ? QByteArray("png") : QByteArray("jpeg")};
    if (allowGif && fmt == "gif")
        return {picture.Data, "gif"};
    if (allowMetafile && (fmt == "wmf" || fmt == "emf"))
        return {picture.Data, fmt};
    const QImage image = picture.Image();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "png");
    return {bytes, "png"};
}

} // namespace qv
