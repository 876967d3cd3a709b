#include "translation/qv_StringsTextFile.h"

namespace qv {

bool StringsPatternUnset(const QString &stored) { return stored.size() <= 2; }

QString StringsDelimiter(const QString &pattern)
{
    QString rest = pattern;
    for (const QString &placeholder : {QStringLiteral("[STRING_ID]"), QStringLiteral("[STRING]")})
        if (const qsizetype at = rest.indexOf(placeholder); at >= 0)
            rest.remove(at, placeholder.size());
    return rest;
}

TStringsPatternCheck CheckStringsPattern(const QString &pattern, bool import)
{
    TStringsPatternCheck check;
    const QString need = import ? QStringLiteral("IDS_STRINGS_NEED_IMPORT") : QStringLiteral("IDS_STRINGS_NEED_STRINGID");
    if (!pattern.contains(QLatin1String("[STRING_ID]"))) {
        check.MessageKey = need;
        check.Parameter = QStringLiteral("[STRING_ID]");
        return check;
    }
    if (!pattern.contains(QLatin1String("[STRING]"))) {
        check.MessageKey = need;
        check.Parameter = QStringLiteral("[STRING]");
        return check;
    }
    check.Delimiter = StringsDelimiter(pattern);
    if (check.Delimiter.isEmpty()) {
        check.MessageKey = QStringLiteral("IDS_STRINGS_NEED_DELIMITER");
        check.Parameter = import ? QStringLiteral("IDS_IMPORT") : QStringLiteral("IDS_EXPORT");
    }
    return check;
}

QByteArray StringsLinesToBytes(const QStringList &lines)
{
    const QString text = lines.join(QStringLiteral("\r\n"));
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

QStringList StringsBytesToLines(const QByteArray &bytes)
{
    qsizetype start = 0;
    bool swap = false;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        start = 2;
    else if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFE && uchar(bytes[1]) == 0xFF) {
        start = 2;
        swap = true;
    }
    QString text;
    text.reserve((bytes.size() - start) / 2);
    for (qsizetype i = start; i + 1 < bytes.size(); i += 2) {
        const uchar a = uchar(bytes[i]), b = uchar(bytes[i + 1]);
        text.append(QChar(swap ? char16_t((a << 8) | b) : char16_t((b << 8) | a)));
    }
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\r':
        case u'\n':
            lines << line;
            line.clear();
            // CR LF and LF CR are one break.
            if (i + 1 < text.size() && text.at(i + 1).unicode() == (c == u'\r' ? u'\n' : u'\r'))
                ++i;
            break;
        case 0x0B:
        case 0x0C:
        case 0x2028:
        case 0x2029:
        case u'\t':
            lines << line;
            line.clear();
            break;
        default:
            line.append(QChar(c));
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QStringList StringsExportLines(const QString &stringID, const QString &delimiter, const QString &text)
{
    QString joined = stringID + delimiter + text;
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    joined.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return joined.split(QLatin1Char('\n'));
}

bool SplitStringsLine(const QString &line, const QString &delimiter, QString &stringID, QString &text)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : line.indexOf(delimiter);
    if (at < 0)
        return false;
    stringID = line.left(at);
    text = line.mid(at + delimiter.size());
    return true;
}

QByteArray UiTextTableBytes(const QList<QPair<QString, QString>> &rows)
{
    QStringList lines;
    lines.reserve(rows.size() + 2);
    for (const auto &[id, text] : rows)
        lines << id + QLatin1Char('=') + text;
    lines << QStringLiteral("$THE_END") << QString();
    return StringsLinesToBytes(lines);
}

QStringList ResourceScriptLines(bool verdanel)
{
    QStringList lines;
    lines << QStringLiteral("#include \"%1\"").arg(verdanel ? QStringLiteral("vd_str.h") : QStringLiteral("qv_str.h"))
          << QString();
    static const char *const languages[][2] = {
        {"English", "English.uni"},         {"German", "German.uni"},
        {"Hungarian", "Hungarian.uni"},     {"Portuguese", "Portuguese.uni"},
        {"Spanish", "Spanish.uni"},         {"Italian", "Italian.uni"},
        {"French", "French.uni"},           {"Polish", "Polish.uni"},
        {"ChineseSimplified", "Chinese PRC.uni"}, {"ChineseTraditional", "Chinese Taiwan.uni"},
        {"Japanese", "Japanese.uni"},
    };
    for (const auto &l : languages) {
        lines << QStringLiteral("%1 Translations \"%2\"").arg(QLatin1String(l[0]), QLatin1String(l[1]));
        if (verdanel)
            break;
    }
    lines << QString() << QStringLiteral("STRINGTABLE") << QStringLiteral("{") << QString() << QStringLiteral("}");
    return lines;
}

QByteArray ResourceScriptBytes(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")).toUtf8(); }

} // namespace qv
