/*
 * Converts a page's condition list between its stored bytes and a list of lines, edits such lists,
 * and works out whether a page is left out of a compile. Reading starts in ReadBuildTagsField,
 * which decides between 8-bit text and UTF-16 and hands the latter to ReadBuildTags.
 * ConditionStatusOf then compares the lines with the project's conditions, as supplied by
 * ReadConditions. Lines are compared whole and exactly, blanks and case included.
 */
#include "settings/qv_PageConditions.h"

#include "data/qv_dm.h"
#include "platform/database/Field.h"

#include <QStringDecoder>
#include <QtEndian>

namespace qv {

QStringList ReadBuildTags(const QByteArray &bytes)
{
    // Counts whole UTF-16 units; an odd last byte is dropped.
    const int n = int(bytes.size() / 2);
    QString text(n, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    bool swapped = false;
    int start = 0;
    if (n > 0) {
        const char16_t first = qFromLittleEndian<char16_t>(p);
        if (first == 0xFEFF)
            start = 1;
        else if (first == 0xFFFE) {
            start = 1;
            swapped = true;
        }
    }
    // Reads byte by byte through the endian helpers, so the data needs no alignment. With a mark,
    // start is 1 and everything moves down one place: FF FE 41 00 has n = 2, puts "A" at index 0
    // and is cut to length 1.
    for (int i = start; i < n; ++i)
        text[i - start] = QChar(swapped ? qFromBigEndian<char16_t>(p + 2 * i) : qFromLittleEndian<char16_t>(p + 2 * i));
    text.truncate(n - start);
    if (text.isEmpty())
        return {};
    // CR LF is what we write; a lone CR or LF from elsewhere also ends a line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

QStringList ReadBuildTagsField(const Field &field)
{
    const QByteArray bytes = field.AsBytes();
    // Lists written by other tools may be 8-bit text: no NUL byte and valid UTF-8. What we
    // write always has a NUL (an ASCII name) or is no valid UTF-8 (any other name).
    if (!bytes.startsWith("\xff\xfe") && !bytes.startsWith("\xfe\xff") && !bytes.contains('\0')) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        // An odd number of bytes cannot be whole UTF-16 units, so such a value is taken as 8-bit
        // text even if it does not decode cleanly.
        if (!utf8.hasError() || bytes.size() % 2 != 0) {
            if (text.isEmpty())
                return {};
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            return text.split(QLatin1Char('\n'));
        }
    }
    return ReadBuildTags(bytes);
}

QByteArray WriteBuildTags(const QStringList &lines, bool byteOrderMark)
{
    QString text = lines.join(QStringLiteral("\r\n"));
    if (byteOrderMark)
        text.prepend(QChar(0xFEFF));
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<char16_t>(text.at(i).unicode(), p + 2 * i);
    return out;
}

bool ListHasCondition(const QStringList &lines, const QString &name)
{
    return lines.contains(name);
}

// Does not look for duplicates; ListHasCondition can tell beforehand whether the name is there.
void AddConditionName(QStringList &lines, const QString &name)
{
    // Appending to the blanks would give a line like "  Web", which names no condition.
    if (lines.isEmpty() || (lines.size() == 1 && lines.first().trimmed().isEmpty())) {
        lines = QStringList{name};
        return;
    }
    lines.append(name);
}

bool RemoveConditionName(QStringList &lines, const QString &name)
{
    const qsizetype i = lines.indexOf(name);
    if (i < 0)
        return false;
    // The line is emptied, not taken out, so the other lines keep their positions: removing "A"
    // from "A", "B" leaves "", "B". A list of one name becomes a single blank line, which
    // AddConditionName fills again.
    lines[i].clear();
    return true;
}

// One line naming a condition not in use excludes the page, whatever the other lines say. A name
// that matches no condition still counts as a line, so a list of unknown names gives Included,
// while blank lines alone give NoConditions.
TConditionStatus ConditionStatusOf(const QStringList &lines, const QList<TConditionUse> &conditions)
{
    bool any = false;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        any = true;
        for (const TConditionUse &c : conditions) {
            if (c.Name == line) {
                if (!c.Use)
                    return TConditionStatus::Excluded;
                break;
            }
        }
    }
    return any ? TConditionStatus::Included : TConditionStatus::NoConditions;
}

QList<TConditionUse> ReadConditions(Tdm &dm)
{
    QList<TConditionUse> list;
    DataSet q(&dm.db);
    q.SetCommandText(QStringLiteral("select Condition, Use from Conditions order by Condition"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        list.append({q.FieldByName(u"Condition").AsString(), q.FieldByName(u"Use").AsBoolean()});
    q.Close();
    return list;
}

} // namespace qv
