#include "common/qv_HtmlEntities.h"

#include "platform/system/Log.h"

#include <array>
#include <string_view>

namespace qv {
namespace {

// HTML 4 names of U+00A1..U+00FF, in code order.
constexpr std::array<std::string_view, 0xFF - 0xA1 + 1> kLatin1Names{
    "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf",
    "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute",
    "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34",
    "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil", "Egrave",
    "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve",
    "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",
    "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig",
    "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth",
    "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
    "ucirc", "uuml", "yacute", "thorn", "yuml",
};

} // namespace

QString ConvertDiactricsToHtml(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0xA1 && c <= 0xFF) {
            const std::string_view name = kLatin1Names[c - 0xA1];
            out += QLatin1Char('&');
            out += QLatin1String(name.data(), qsizetype(name.size()));
            out += QLatin1Char(';');
        } else if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'>') {
            out += QLatin1String("&gt;");
        } else {
            out += ch;
        }
    }
    LogLine(QStringLiteral("ConvertDiactricsToHtml: ") + text + QStringLiteral(" = ") + out);
    return out;
}

QString ReplaceTextRegExp(const QString &text, const QString &find, const QString &replacement, int flags)
{
    if (find.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = (flags & rtIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & rtReplaceAll) {
        QString out = text;
        return out.replace(find, replacement, cs);
    }
    const qsizetype at = text.indexOf(find, 0, cs);
    if (at < 0)
        return text;
    QString out = text;
    return out.replace(at, find.size(), replacement);
}

} // namespace qv
