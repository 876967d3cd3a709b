// String helpers and the locale-aware wide-string helpers.

#include "common/qv_generic.h"

#include "platform/forms/Dialogs.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace qv {

// Small text helpers: removing, counting and replacing characters, searching, comparing by locale,
// and turning error codes and file names into text. They work on their arguments and keep no state
// but two collators for each thread. Positions given to or returned by the search helpers count
// from 1, with 0 for not found, unlike Qt's own indexes. SlashesToBackslashes and FindAndReplace
// change the caller's string in place.
QString RemoveChar(const QString &text, QChar c)
{
    QString s = text;
    s.remove(c);
    return s;
}

QString RemoveTrailingBackslash(const QString &text)
{
    return text.endsWith(QLatin1Char('\\')) ? text.left(text.size() - 1) : text;
}

QString LastChar(const QString &text) { return text.isEmpty() ? QString() : QString(text.back()); }

int CountChar(const QString &text, QChar c) { return int(text.count(c)); }

QString ReplaceChar(const QString &text, QChar c, const QString &replacement)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == c)
            out += replacement;
        else
            out += ch;
    }
    return out;
}

QString ReplaceCharByChar(const QString &text, QChar c, QChar replacement)
{
    QString s = text;
    s.replace(c, replacement);
    return s;
}

QString SlashesToBackslashes(QString &text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return text;
}

// Qt's -1 for an absent character becomes 0. For "a/b/c" and '/', index 3 is returned as 4.
int LastCharPos(const QString &text, QChar c) { return int(text.lastIndexOf(c)) + 1; }

namespace {
bool isWordDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral(" \"\u00A7.,:;-#'+*?=)(/&%$!{[]}\\~<>|");
    return delimiters.contains(c);
}
} // namespace

// Matches are looked for in the untouched text while the result grows in out, so a replacement is
// not searched again: replacing every a by aa turns "aba" into "aabaa" and ends.
void FindAndReplace(QString &text, const QString &search, const QString &replacement, TFindReplaceFlags flags)
{
    if (search.isEmpty())
        return;
    const Qt::CaseSensitivity cs = (flags & frMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(search, 0, cs); at >= 0;) {
        ProcessMessages();
        out += QStringView(text).mid(from, at - from);
        const qsizetype after = at + search.size();
        bool replace = true;
        if (flags & frWholeWord) {
            // A missing neighbour (the start or the end of the text) counts as a delimiter.
            const bool before = out.isEmpty() || isWordDelimiter(out.back());
            const bool next = after >= text.size() || isWordDelimiter(text[after]);
            replace = before && next;
        }
        // A match that fails the whole-word test is copied from the text, which keeps its own
        // upper and lower case.
        out += replace ? replacement : text.mid(at, search.size());
        from = after;
        if (!(flags & frReplaceAll))
            break;
        at = text.indexOf(search, from, cs);
    }
    out += QStringView(text).mid(from);
    text = out;
}

bool IsAlphaNumeric(const QString &text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 65 && u <= 122)))
            return false;
    }
    return true;
}

// Searching "abcab" for "ab" from position 2 starts at index 1, finds index 3 and returns 4. A
// start below 1 counts as 1.
int WidePosFrom(const QString &part, const QString &text, int start)
{
    if (part.isEmpty())
        return 0;
    if (start < 1)
        start = 1;
    return int(text.indexOf(part, start - 1, Qt::CaseSensitive)) + 1;
}

int WideCompareLocale(const QString &a, const QString &b, unsigned flags)
{
    // Collators are costly to make; sorting a list compares many times.
    thread_local QCollator exact = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator folded = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // The collator promises only the sign of its result, so it is reduced to -1, 0 or 1 for
    // callers that compare with these values.
    const int r = ((flags & NORM_IGNORECASE) ? folded : exact).compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int WideCompareTextLocale(const QString &a, const QString &b) { return WideCompareLocale(a, b, NORM_IGNORECASE); }

QString SystemErrorText(int code)
{
    char buf[256];
    buf[0] = 0;
    // The GNU strerror_r returns its text, which may or may not be the buffer.
    const char *text = strerror_r(code, buf, sizeof buf);
    QString s = QString::fromLocal8Bit(text ? text : buf);
    qsizetype a = 0, b = s.size();
    // System messages may carry line ends or control characters; both ends are trimmed, and a text
    // of nothing else becomes empty.
    while (a < b && (s[a].isSpace() || s[a].unicode() < 32))
        ++a;
    while (b > a && (s[b - 1].isSpace() || s[b - 1].unicode() < 32))
        --b;
    return s.mid(a, b - a);
}

QString GetFullPathW(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    // A relative name is resolved against the current folder; cleanPath then removes "." and ".."
    // parts by text alone, so the file need not exist.
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace qv
