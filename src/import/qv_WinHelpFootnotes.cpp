#include "import/qv_WinHelpFootnotes.h"

#include "common/qv_CodePages.h"
#include "common/qv_generic.h"
#include "platform/system/CodePages.h"

namespace qv {

namespace {

QByteArray Trimmed(const QByteArray &b) { return b.trimmed(); }

bool IsWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; }

// Takes a footnote out; a control word before it must not run into the text after it.
void RemoveSpan(QByteArray &page, qsizetype start, qsizetype length)
{
    page.remove(start, length);
    if (start <= 0 || start >= page.size() || !IsWordChar(page[start]))
        return;
    qsizetype k = start - 1;
    while (k >= 0 && IsWordChar(page[k]))
        --k;
    if (k >= 0 && k < start - 1 && page[k] == '\\')
        page.insert(start, ' ');
}

void SetBrowse(TFootnotes &out, const QByteArray &value)
{
    const qsizetype colon = value.indexOf(':');
    if (colon < 0)
        return;
    out.BrowseName = value.left(colon).trimmed();
    out.BrowseNumber = value.mid(colon + 1).trimmed();
}

// The value of a fixed form at its first occurrence; the form and its value leave the page.
bool TakeFixedForm(QByteArray &page, const QByteArray &form, QByteArray &value)
{
    const qsizetype at = page.indexOf(form);
    if (at < 0)
        return false;
    const qsizetype from = at + form.size();
    qsizetype close = page.indexOf('}', from);
    if (close < 0)
        close = page.size() - 1;
    value = Trimmed(page.mid(from, close - from));
    RemoveSpan(page, at, close - at + 1);
    return true;
}

// The letters a value writes as escapes ("\'e9", "\u233" with its fallback, "\uc1") as
// the bytes of the topic's code page, so that only formatting words are left to cut.
QByteArray DecodeEscapedLetters(const QByteArray &v, int codePage)
{
    if (!v.contains("\\'") && !v.contains("\\u"))
        return v;
    QByteArray out;
    out.reserve(v.size());
    int fallback = 1; // characters after "\uN" that stand for it (\ucN)
    auto hex = [](char c) { return QByteArray("0123456789abcdef").indexOf(char(QChar::fromLatin1(c).toLower().toLatin1())); };
    // Skips one fallback character at i: an escape, or one plain character.
    auto skipOne = [&](qsizetype i) {
        if (i + 3 < v.size() && v[i] == '\\' && v[i + 1] == '\'')
            return i + 4;
        if (i < v.size() && v[i] != '\\' && v[i] != '{' && v[i] != '}')
            return i + 1;
        return i;
    };
    for (qsizetype i = 0; i < v.size();) {
        if (v[i] != '\\' || i + 1 >= v.size()) {
            out += v[i++];
            continue;
        }
        if (v[i + 1] == '\'' && i + 3 < v.size() && hex(v[i + 2]) >= 0 && hex(v[i + 3]) >= 0) {
            const char b = char(hex(v[i + 2]) * 16 + hex(v[i + 3]));
            // A backslash or brace that is text keeps its escape: it is no control word.
            if (b == '\\' || b == '{' || b == '}')
                out += v.mid(i, 4);
            else
                out += b;
            i += 4;
            continue;
        }
        // "\uN" and "\ucN": a control word of letters "u" or "uc" and a signed number.
        qsizetype j = i + 1;
        const bool uc = v.mid(j, 2) == "uc";
        if (v[j] == 'u' && (uc || j + 1 < v.size())) {
            qsizetype k = j + (uc ? 2 : 1);
            const qsizetype digits = k + (k < v.size() && v[k] == '-' ? 1 : 0);
            qsizetype e = digits;
            while (e < v.size() && v[e] >= '0' && v[e] <= '9')
                ++e;
            if (e > digits) {
                const int n = v.mid(k, e - k).toInt();
                if (e < v.size() && v[e] == ' ')
                    ++e; // the blank that ends the control word
                if (uc) {
                    fallback = qBound(0, n, 8);
                    i = e;
                    continue;
                }
                const char16_t code = char16_t(n < 0 ? n + 65536 : n);
                bool lossy = false;
                const QByteArray bytes = WideToCodePage(QString(QChar(code)), codePage, &lossy);
                qsizetype after = e;
                for (int f = 0; f < fallback; ++f)
                    after = skipOne(after);
                if (!lossy && !bytes.isEmpty()) {
                    out += bytes;
                    i = after;
                } else {
                    i = e; // the fallback the writer gave stands for it
                }
                continue;
            }
        }
        out += v[i++];
    }
    return out;
}

// Cuts a general-scan value down to its text.
QByteArray CleanValue(QByteArray v, char mark, int codePage)
{
    v = DecodeEscapedLetters(v, codePage);
    v.replace('{', QByteArray()).replace('}', QByteArray());
    v = v.trimmed();
    const QByteArray marked = QByteArray("\\footnote ") + mark + ' ';
    if (const qsizetype at = v.indexOf(marked); at >= 0)
        v = v.mid(at + marked.size()).trimmed();
    // A footnote text that repeats its mark without a group: "# IDH_X".
    else if (v.size() > 1 && v[0] == mark && v[1] == ' ')
        v = v.mid(2).trimmed();
    if (v.contains('\\')) {
        static const char *const kNoise[] = {
            "\\rtlch\\fcs1 \\af1 \\ltrch\\fcs0 ",
            "\\ltrpar \\pard\\plain \\ltrpar\\s17\\ql \\li0\\ri0\\widctlpar",
            "\\wrapdefault\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af1\\afs18\\alang1025 ",
            "\\ltrch\\fcs0 \\f1\\fs18\\lang2057\\langfe1033\\cgrid\\langnp2057\\langfenp1033 \\rtlch\\fcs1 \\af1 \\ltrch\\fcs0  "};
        for (const char *noise : kNoise) {
            const QByteArray n(noise);
            for (qsizetype at = v.toLower().indexOf(n.toLower()); at >= 0; at = v.toLower().indexOf(n.toLower()))
                v.remove(at, n.size());
        }
        if (v.contains('\\')) {
            v = v.mid(v.lastIndexOf('\\'));
            const qsizetype blank = v.indexOf(' ');
            v = blank < 0 ? QByteArray() : v.mid(blank + 1);
            v = v.trimmed();
        }
    }
    return v;
}

// The "}" that closes the group opened at `open`; -1 when the text ends first.
qsizetype GroupEnd(const QByteArray &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i; // an escaped brace is text
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i;
        }
    }
    return -1;
}

bool IsKnownMark(char c) { return QByteArray("#$AB+K@").contains(c); }

// Where the footnote group at `group` ("{" of "{\footnote") has its reference mark: the last
// character of an "\up"/"\super" group right before it, else the character just before it.
// Gives the mark and where removal starts.
void FindReference(const QByteArray &page, qsizetype group, char &mark, qsizetype &start)
{
    qsizetype before = group - 1;
    while (before >= 0 && (page[before] == ' ' || page[before] == '\n' || page[before] == '\r'))
        --before;
    if (before >= 0 && page[before] == '}') {
        const qsizetype open = page.lastIndexOf('{', before);
        if (open >= 0) {
            const QByteArray inside = page.mid(open + 1, before - open - 1);
            const bool up = inside.contains("\\up");
            if (up || inside.contains("\\super")) {
                qsizetype m = before - 1;
                while (m > open && page[m] == ' ')
                    --m;
                mark = m > open ? page[m] : 0;
                start = up ? open : open + 1;
                return;
            }
        }
    }
    mark = group > 0 ? page[group - 1] : 0;
    start = group > 0 ? group - 1 : group;
}

} // namespace

bool ExtractFootnotesV2(QByteArray &page, TFootnotes &out, const std::function<bool()> &cancelled,
                        const std::function<void()> &idle, int codePage)
{
    LogMessage(QStringLiteral("ExtractFootnotesV2"));
    const QByteArray original = page;
    try {
        QByteArray v;
        if (TakeFixedForm(page, "{\\up $}{\\footnote $ ", v))
            out.Title = v;
        if (TakeFixedForm(page, "{\\up $}{\\footnote\\pard\\plain{\\up $} ", v) && out.Title.isEmpty())
            out.Title = v;
        if (TakeFixedForm(page, "{\\up #}{\\footnote # ", v))
            out.Hash << v;
        if (TakeFixedForm(page, "{\\up #}{\\footnote\\pard\\plain{\\up #} ", v))
            out.Hash << v;
        if (TakeFixedForm(page, "{\\up K}{\\footnote K ", v))
            out.Key << v;
        if (TakeFixedForm(page, "{\\up K}{\\footnote\\pard\\plain{\\up K} ", v))
            out.Key << v;
        if (TakeFixedForm(page, "{\\up +}{\\footnote + ", v))
            SetBrowse(out, v);
        if (TakeFixedForm(page, "{\\up +}{\\footnote\\pard\\plain{\\up +} ", v))
            SetBrowse(out, v);
        TakeFixedForm(page, "{\\up >}{\\footnote\\pard\\plain{\\up >} ", v);

        for (int pass = 0;; ++pass) {
            if (pass >= 399) {
                LogMessage(QStringLiteral("*** WARNING iLoopCheck > 400 in ExtractFootnotes..."));
                page = original;
                return true;
            }
            if (idle)
                idle();
            if (cancelled && cancelled()) {
                page = original;
                return false;
            }
            const qsizetype at = page.indexOf("\\footnote");
            if (at < 0)
                break;
            const qsizetype group = page.lastIndexOf('{', at);
            char mark = 0;
            qsizetype start = 0;
            if (group < 0) {
                start = at;
            } else {
                FindReference(page, group, mark, start);
            }
            const char fn = char(QChar::fromLatin1(mark).toUpper().toLatin1());
            const qsizetype after = at + 9;
            // The mark repeated at the start of the footnote text ends the part before the value.
            qsizetype pair = fn ? page.indexOf(QByteArray(1, fn) + '}', after) : -1;
            // Only a repeat inside the footnote's own group counts.
            if (const qsizetype close = group >= 0 ? GroupEnd(page, group) : -1; pair >= 0 && close >= 0 && pair > close)
                pair = -1;
            qsizetype end = page.indexOf('}', pair >= 0 ? pair + 2 : after);
            if (end < 0)
                end = page.size() - 1;
            {
                const QByteArray removed = page.mid(start, end - start + 1);
                if (removed.count('}') < removed.count('{') && end + 1 < page.size())
                    ++end;
            }
            QByteArray value = page.mid(after, end - after + 1);
            RemoveSpan(page, start, end - start + 1);
            if (!IsKnownMark(fn))
                continue; // a macro, build tag or window footnote: gone, value and all
            if (pair >= 0)
                value = value.mid(value.indexOf(QByteArray(1, fn) + '}') + 2);
            value = CleanValue(value, fn, codePage > 0 ? codePage : AnsiCodePage());
            switch (fn) {
            case '#': out.Hash << value; break;
            case '$':
                if (out.Title.isEmpty())
                    out.Title = value;
                break;
            case '+': SetBrowse(out, value); break;
            case 'A': out.A = value; break;
            case 'B': out.B = value; break;
            case 'K': out.Key << value; break;
            default: break;
            }
        }
        if (out.Title.isEmpty()) {
            if (!out.Key.isEmpty()) {
                const QByteArray &k = out.Key.first();
                const qsizetype semi = k.indexOf(';');
                out.Title = semi < 0 ? k : k.left(semi);
            } else if (!out.Hash.isEmpty()) {
                out.Title = out.Hash.first();
            }
        }
        if (const qsizetype at = page.indexOf("\\ftnbj "); at >= 0)
            page.remove(at, 7);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ExtractFootnotesV2 exception: ") + QString::fromUtf8(e.what()));
        page = original;
        return true;
    }
}

} // namespace qv
