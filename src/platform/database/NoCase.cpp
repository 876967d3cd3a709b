#include "platform/database/NoCase.h"

#include <QChar>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {

namespace {

// Reads the code point at i and advances i; an unpaired surrogate stands for itself.
inline char32_t NextCodePoint(QStringView s, qsizetype &i)
{
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

// Decodes one UTF-8 sequence; a malformed byte b reads as 0xDC00 + b so that the order
// stays total and deterministic for any byte string.
inline char32_t NextUtf8(const unsigned char *p, qsizetype n, qsizetype &i)
{
    const unsigned char b = p[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        cp = b & 0x07;
    }
    if (len == 0 || i + len > n) {
        ++i;
        return 0xDC00 + b;
    }
    for (int k = 1; k < len; ++k) {
        const unsigned char c = p[i + k];
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xDC00 + b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

std::u32string FoldedCodePoints(QStringView s)
{
    std::u32string out;
    out.reserve(size_t(s.size()));
    for (qsizetype i = 0; i < s.size();)
        out.push_back(FoldChar(NextCodePoint(s, i)));
    return out;
}

} // namespace

char32_t FoldChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // The Kelvin sign and the long s fold into ASCII; they keep their own identity so that
    // ASCII text matches exactly what SQLite's own NOCASE matches, and the file's indexes
    // can serve every lookup of ASCII text.
    const char32_t f = QChar::toCaseFolded(c);
    return f < 0x80 ? c : f;
}

std::vector<char32_t> FoldForms(char32_t c)
{
    // Built once: every folded form that more than one code point shares, with those code
    // points in ascending order.
    static const std::unordered_map<char32_t, std::vector<char32_t>> forms = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> m;
        for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            const char32_t f = FoldChar(cp);
            if (f != cp)
                m[f].push_back(cp);
        }
        for (auto &[f, list] : m) {
            list.push_back(f);
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
        return m;
    }();
    const auto it = forms.find(FoldChar(c));
    if (it == forms.end())
        return {c};
    return it->second;
}

int CompareNoCase(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = FoldChar(NextCodePoint(a, i));
        const char32_t cb = FoldChar(NextCodePoint(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool EqualsNoCase(QStringView a, QStringView b)
{
    return CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(QStringView text, QStringView prefix)
{
    qsizetype i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= text.size())
            return false;
        if (FoldChar(NextCodePoint(text, i)) != FoldChar(NextCodePoint(prefix, j)))
            return false;
    }
    return true;
}

int CompareBinary(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = NextCodePoint(a, i);
        const char32_t cb = NextCodePoint(b, j);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

QString FoldCase(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size();) {
        const char32_t c = FoldChar(NextCodePoint(s, i));
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

int CompareNoCaseUtf8(const char *a, qsizetype na, const char *b, qsizetype nb)
{
    const auto *pa = reinterpret_cast<const unsigned char *>(a);
    const auto *pb = reinterpret_cast<const unsigned char *>(b);
    qsizetype i = 0, j = 0;
    while (i < na && j < nb) {
        char32_t ca, cb;
        // ASCII fast path: most stored text is ASCII.
        if (pa[i] < 0x80 && pb[j] < 0x80) {
            ca = pa[i++];
            cb = pb[j++];
            if (ca == cb)
                continue;
            ca = FoldChar(ca);
            cb = FoldChar(cb);
        } else {
            ca = FoldChar(NextUtf8(pa, na, i));
            cb = FoldChar(NextUtf8(pb, nb, j));
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

namespace {

struct PatternItem {
    enum Kind { Literal, One, Any, Set } kind;
    char32_t ch = 0;
    bool negate = false;
    std::u32string set; // pairs of (from, to)

    explicit PatternItem(Kind k, char32_t c = 0) : kind(k), ch(c) {}
};

std::vector<PatternItem> ParsePattern(QStringView pattern, char32_t escape)
{
    const std::u32string p = FoldedCodePoints(pattern);
    std::vector<PatternItem> items;
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        if (escape && c == FoldChar(escape) && i + 1 < p.size()) {
            items.emplace_back(PatternItem::Literal, p[++i]);
        } else if (c == '%' || c == '*') {
            if (items.empty() || items.back().kind != PatternItem::Any)
                items.emplace_back(PatternItem::Any);
        } else if (c == '_' || c == '?') {
            items.emplace_back(PatternItem::One);
        } else if (c == '[') {
            const size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos || close == i + 1) {
                items.emplace_back(PatternItem::Literal, c);
                continue;
            }
            PatternItem item(PatternItem::Set);
            size_t k = i + 1;
            if (p[k] == '!' && k + 1 < close) {
                item.negate = true;
                ++k;
            }
            for (; k < close; ++k) {
                char32_t from = p[k], to = p[k];
                if (k + 2 < close && p[k + 1] == '-') {
                    to = p[k + 2];
                    k += 2;
                }
                item.set.push_back(from);
                item.set.push_back(to);
            }
            items.push_back(item);
            i = close;
        } else {
            items.emplace_back(PatternItem::Literal, c);
        }
    }
    return items;
}

bool MatchOne(const PatternItem &item, char32_t c)
{
    switch (item.kind) {
    case PatternItem::Literal:
        return item.ch == c;
    case PatternItem::One:
        return true;
    case PatternItem::Set: {
        bool in = false;
        for (size_t k = 0; k + 1 < item.set.size(); k += 2)
            if (c >= item.set[k] && c <= item.set[k + 1])
                in = true;
        return in != item.negate;
    }
    case PatternItem::Any:
        break;
    }
    return false;
}

} // namespace

bool LikeMatch(QStringView pattern, QStringView text, char32_t escape)
{
    const std::vector<PatternItem> items = ParsePattern(pattern, escape);
    const std::u32string t = FoldedCodePoints(text);
    // Greedy matching with one backtrack point per "any" run: linear in practice and never
    // worse than length(pattern) * length(text).
    size_t pi = 0, ti = 0;
    size_t starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < items.size() && items[pi].kind == PatternItem::Any) {
            starP = pi++;
            starT = ti;
        } else if (pi < items.size() && MatchOne(items[pi], t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < items.size() && items[pi].kind == PatternItem::Any)
        ++pi;
    return pi == items.size();
}

QString LikeLiteral(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == u'%' || c == u'*' || c == u'_' || c == u'?' || c == u'[') {
            out += u'[';
            out += c;
            out += u']';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace qv
