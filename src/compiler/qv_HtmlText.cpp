// The text editing of written HTML files, on their bytes.
#include "compiler/qv_HtmlText.h"

#include "common/qv_Log.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

inline char HtmlLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool EqualNoCaseAt(const QByteArray &hay, qsizetype at, const QByteArray &needle)
{
    const char *h = hay.constData() + at;
    const char *n = needle.constData();
    for (qsizetype i = 0; i < needle.size(); ++i)
        if (HtmlLower(h[i]) != HtmlLower(n[i]))
            return false;
    return true;
}

} // namespace

qsizetype THtmlText::IndexOfNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from)
{
    if (needle.isEmpty() || from < 0)
        return -1;
    const qsizetype n = needle.size();
    const qsizetype last = hay.size() - n;
    const char *data = hay.constData();
    if (n < 4) {
        const char first = HtmlLower(needle.at(0));
        const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 32) : first;
        for (qsizetype i = from; i <= last; ++i) {
            const char c = data[i];
            if ((c == first || c == firstUpper) && EqualNoCaseAt(hay, i, needle))
                return i;
        }
        return -1;
    }
    if (from > last)
        return -1;
    // A byte that is no letter matches only itself, and most needles (the writers' markers)
    // hold one that the HTML around them seldom has: the places of that byte are found
    // with memchr and only they are compared.
    qsizetype anchor = -1;
    for (qsizetype i = 0; i < n && anchor < 0; ++i) {
        const char c = needle[i];
        if (HtmlLower(c) == c && !(c >= 'a' && c <= 'z') && !std::strchr("<>/=\" \r\n\t", c))
            anchor = i;
    }
    if (anchor >= 0) {
        const char key = needle[anchor];
        const char *const stop = data + last + anchor + 1;
        for (const char *p = data + from + anchor; p < stop;) {
            const char *hit = static_cast<const char *>(std::memchr(p, key, size_t(stop - p)));
            if (!hit)
                return -1;
            const qsizetype at = hit - data - anchor;
            if (EqualNoCaseAt(hay, at, needle))
                return at;
            p = hit + 1;
        }
        return -1;
    }
    // Otherwise: skipping by the byte under the needle's end (case folded): the markers looked for in
    // a file of thousands of pages are long, and most steps jump their whole length.
    qsizetype skip[256];
    std::fill(std::begin(skip), std::end(skip), n);
    for (qsizetype i = 0; i + 1 < n; ++i)
        skip[uchar(HtmlLower(needle[i]))] = n - 1 - i;
    const char end = HtmlLower(needle[n - 1]);
    for (qsizetype i = from; i <= last;) {
        const char c = HtmlLower(data[i + n - 1]);
        if (c == end && EqualNoCaseAt(hay, i, needle))
            return i;
        i += skip[uchar(c)];
    }
    return -1;
}

qsizetype THtmlText::LastIndexOfNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype before)
{
    if (needle.isEmpty())
        return -1;
    for (qsizetype i = std::min(before - needle.size(), hay.size() - needle.size()); i >= 0; --i)
        if (EqualNoCaseAt(hay, i, needle))
            return i;
    return -1;
}

bool THtmlText::Load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    SetBytes(f.readAll());
    return true;
}

bool THtmlText::Save(const QString &path, FileSync sync, QString *error) const
{
    return WriteFileBytes(path, m_bytes, error, sync);
}

void THtmlText::SetBytes(const QByteArray &bytes)
{
    m_bytes = bytes;
    Top();
}

void THtmlText::Top() { m_pos = m_selStart = m_selEnd = 0; }

bool THtmlText::Find(const QString &text) { return Find(Encode(text)); }

bool THtmlText::Find(const QByteArray &text)
{
    const qsizetype at = IndexOfNoCase(m_bytes, text, m_pos);
    if (at < 0)
        return false;
    m_selStart = at;
    m_selEnd = m_pos = at + text.size();
    return true;
}

bool THtmlText::FindBackward(const QByteArray &text)
{
    const qsizetype at = LastIndexOfNoCase(m_bytes, text, m_pos);
    if (at < 0)
        return false;
    m_selStart = m_pos = at;
    m_selEnd = at + text.size();
    return true;
}

void THtmlText::Put(const QString &text)
{
    QString t = text;
    // A line break the caller writes is the file's own CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    PutBytes(Encode(t));
}

void THtmlText::PutBytes(const QByteArray &bytes)
{
    if (HasSelection()) {
        m_bytes.replace(m_selStart, m_selEnd - m_selStart, bytes);
        m_pos = m_selStart + bytes.size();
    } else {
        m_bytes.insert(m_pos, bytes);
        m_pos += bytes.size();
    }
    m_selStart = m_selEnd = m_pos;
}

int THtmlText::ReplaceEvery(const QString &text, const QString &by)
{
    const QByteArray needle = Encode(text);
    if (needle.isEmpty())
        return 0;
    // What Find and Put would do one after the other, in one pass: a file of thousands of
    // pages (the Pocket PC file) would otherwise be moved once for every replacement.
    QString t = by;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    const QByteArray replacement = Encode(t);
    Top();
    // The matches first, so that the new text is made in one buffer of its final size.
    std::vector<qsizetype> matches;
    for (qsizetype at, from = 0; (at = IndexOfNoCase(m_bytes, needle, from)) >= 0; from = at + needle.size())
        matches.push_back(at);
    if (matches.empty())
        return 0;
    QByteArray out;
    out.reserve(m_bytes.size() + qsizetype(matches.size()) * (replacement.size() - needle.size()));
    qsizetype from = 0, end = 0;
    for (const qsizetype at : matches) {
        out.append(m_bytes.constData() + from, at - from);
        out.append(replacement);
        end = out.size();
        from = at + needle.size();
    }
    out.append(m_bytes.constData() + from, m_bytes.size() - from);
    m_bytes = std::move(out);
    m_pos = m_selStart = m_selEnd = end;
    return int(matches.size());
}

void THtmlText::DeleteSelection()
{
    if (!HasSelection())
        return;
    m_bytes.remove(m_selStart, m_selEnd - m_selStart);
    m_pos = m_selEnd = m_selStart;
}

QByteArray THtmlText::Cut(qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, m_bytes.size());
    to = std::clamp<qsizetype>(to, from, m_bytes.size());
    const QByteArray taken = m_bytes.mid(from, to - from);
    m_bytes.remove(from, to - from);
    m_pos = m_selStart = m_selEnd = from;
    return taken;
}

void THtmlText::SetPosition(qsizetype pos)
{
    m_pos = std::clamp<qsizetype>(pos, 0, m_bytes.size());
    m_selStart = m_selEnd = m_pos;
}

void THtmlText::Select(qsizetype from, qsizetype to)
{
    m_selStart = std::clamp<qsizetype>(from, 0, m_bytes.size());
    m_selEnd = std::clamp<qsizetype>(to, m_selStart, m_bytes.size());
    m_pos = m_selEnd;
}

QString THtmlText::SelectedText() const { return Decode(m_bytes.mid(m_selStart, m_selEnd - m_selStart)); }

QByteArray THtmlText::Encode(const QString &text) const
{
    if (m_codePage == 0 || m_codePage == 65001)
        return text.toUtf8();
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() > 0x7F) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString one = text.mid(i, pair ? 2 : 1);
        bool lossy = false;
        QByteArray b;
        try {
            b = WideToCodePage(one, m_codePage, &lossy);
        } catch (const std::exception &) {
            // Written as a numeric reference below, so the character still reaches the page.
            lossy = true;
        }
        if (lossy)
            out += "&#" + QByteArray::number(one.toUcs4().value(0)) + ';';
        else
            out += b;
        if (pair)
            ++i;
    }
    return out;
}

QString THtmlText::Decode(const QByteArray &bytes) const
{
    if (m_codePage == 0 || m_codePage == 65001)
        return QString::fromUtf8(bytes);
    try {
        return CodePageToWide(bytes, m_codePage);
    } catch (const std::exception &e) {
        // The bytes are read as Latin-1, so no character is lost.
        LogErrorLine(QStringLiteral("THtmlText.Decode"), What(e));
        return QString::fromLatin1(bytes);
    }
}

// The page writers name the output's files (pictures, scripts, other pages) from the output
// folder; a page kept in a sub-folder (a context string with folder parts) is read from its
// own folder, where none of them is. Each relative address of such a page climbs back up;
// addresses with a scheme (web, mail, scripts, "name.chm::/page") and in-page ones stay.
bool ClimbToOutputFolder(QByteArray &bytes, int depth)
{
    static const QRegularExpression attribute(QStringLiteral("\\b(src|href|background)(\\s*=\\s*\")([^\"]*)\""),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString up = QStringLiteral("../").repeated(depth);
    const QString text = QString::fromLatin1(bytes);
    QString out;
    qsizetype done = 0;
    bool changed = false;
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString value = m.captured(3);
        if (value.isEmpty() || value.startsWith(u'#') || value.startsWith(u'/') || value.startsWith(u'\\') ||
            scheme.match(value).hasMatch() || value.contains(QLatin1String("::")))
            continue;
        out += text.mid(done, m.capturedStart(3) - done) + up;
        done = m.capturedStart(3);
        changed = true;
    }
    if (!changed)
        return false;
    out += text.mid(done);
    bytes = out.toLatin1();
    return true;
}

} // namespace qv
