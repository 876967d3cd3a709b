#include "pages/qv_PageSequence.h"

namespace qv {

int NewEntrySequence(std::optional<int> previous, std::optional<int> next)
{
    if (!previous && !next)
        return 10000;
    if (!previous)
        return *next <= 0 ? 0 : *next / 2;
    if (!next)
        return *previous + 10000;
    // 64-bit difference: neighbours far apart must not overflow.
    return int(qint64(*previous) + (qint64(*next) - qint64(*previous)) / 2);
}

bool LevelNeedsRenumbering(std::optional<int> previous, std::optional<int> next, int value)
{
    if (value <= 0)
        return true;
    if (previous && value <= *previous)
        return true;
    if (next && value >= *next)
        return true;
    return false;
}

TemplateFiles TemplateFilesOf(const QString &path)
{
    TemplateFiles t;
    if (path.right(13).toLower() != QLatin1String("nonscroll.qvt")) {
        t.Scroll = path;
        t.Nonscroll = path.left(path.size() - 4) + QStringLiteral("Nonscroll.qvt");
    } else {
        t.ChoseNonscroll = true;
        t.Nonscroll = path;
        t.Scroll = path.left(path.size() - 13) + QStringLiteral(".qvt");
    }
    return t;
}

} // namespace qv

namespace qv {

QString HeadingContextStringCandidate(const QString &title)
{
    QString out;
    bool upper = false;
    for (const QChar c : title) {
        if (c == QLatin1Char(' ')) {
            upper = true;
            continue;
        }
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'z')) {
            out += upper ? c.toUpper() : c;
            upper = false;
        }
    }
    return out;
}

} // namespace qv
