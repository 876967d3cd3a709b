// The saved RTF parts carry what is WinHelp-specific as placeholder markers; here they become
// WinHelp RTF. The file is worked on as bytes: the RTF writer keeps every paragraph on one
// line and never breaks text, so markers are always found whole. Markers match without
// regard to letter case, as an author may have typed one in lower case.

#include "compiler/qv_WinHelp.h"

#include <array>
#include <cstring>

namespace qv {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool MatchAt(const QByteArray &s, qsizetype at, const QByteArray &needle)
{
    if (at < 0 || at + needle.size() > s.size())
        return false;
    for (qsizetype i = 0; i < needle.size(); ++i)
        if (Lower(s[at + i]) != Lower(needle[i]))
            return false;
    return true;
}

// First match at or after from; -1 when none. The needle's first byte is matched quickly.
qsizetype FindI(const QByteArray &s, const QByteArray &needle, qsizetype from)
{
    if (needle.isEmpty())
        return -1;
    const char a = Lower(needle[0]);
    const char b = (a >= 'a' && a <= 'z') ? char(a - 32) : a;
    for (qsizetype i = qMax<qsizetype>(from, 0); i + needle.size() <= s.size(); ++i) {
        const char c = s[i];
        if ((c == a || c == b) && MatchAt(s, i, needle))
            return i;
    }
    return -1;
}

// Last match that starts before `before`; -1 when none.
qsizetype FindBackI(const QByteArray &s, const QByteArray &needle, qsizetype before)
{
    for (qsizetype i = qMin(before, s.size() - needle.size()); i >= 0; --i)
        if (MatchAt(s, i, needle))
            return i;
    return -1;
}

// Every match replaced in one pass; *count receives how many.
QByteArray ReplaceAllI(const QByteArray &s, const QByteArray &needle, const QByteArray &with, int *count = nullptr)
{
    QByteArray out;
    out.reserve(s.size());
    qsizetype from = 0;
    int n = 0;
    for (qsizetype at; (at = FindI(s, needle, from)) >= 0; from = at + needle.size(), ++n) {
        out += QByteArrayView(s).sliced(from, at - from);
        out += with;
    }
    if (n == 0)
        return s;
    out += QByteArrayView(s).sliced(from);
    if (count)
        *count = n;
    return out;
}

// Each "[$#KEEPN]" ... "[$#ENDKEEPN]" span loses its "\pard"s and becomes a keep-with-next
// group; a start without its end stays as it is.
QByteArray KeepNRegions(const QByteArray &s)
{
    static const QByteArray begin = "[$#KEEPN]", end = "[$#ENDKEEPN]";
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at; (at = FindI(s, begin, from)) >= 0;) {
        const qsizetype close = FindI(s, end, at + begin.size());
        if (close < 0)
            break;
        out += QByteArrayView(s).sliced(from, at - from);
        const QByteArray inner = ReplaceAllI(s.mid(at + begin.size(), close - at - begin.size()), "\\pard", {});
        out += "{\\pard\\plain \\keepn {" + inner + "}\\par\\pard }";
        from = close + end.size();
    }
    return from == 0 ? s : out + s.sliced(from);
}

// The region's first paragraph alignment: the marker goes and the nearest "\pard" before
// it (the region's own, written just before) gets the alignment.
QByteArray AlignRegions(const QByteArray &s, const QByteArray &marker, const QByteArray &pard)
{
    QByteArray out = s;
    for (qsizetype at; (at = FindI(out, marker, 0)) >= 0;) {
        out.remove(at, marker.size());
        if (const qsizetype p = FindBackI(out, "\\pard", at - 5); p >= 0)
            out.replace(p, 5, pard);
    }
    return out;
}

QByteArray DropConditionalText(const QByteArray &s, int id)
{
    const QByteArray begin = "[$X$IF_CON" + QByteArray::number(id) + ']';
    const QByteArray end = "[$X$END_CON" + QByteArray::number(id) + ']';
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype at; (at = FindI(s, begin, from)) >= 0;) {
        const qsizetype close = FindI(s, end, at + begin.size());
        if (close < 0)
            break;
        out += QByteArrayView(s).sliced(from, at - from);
        from = close + end.size();
    }
    return from == 0 ? s : out + s.sliced(from);
}

// A list paragraph's text needs a tab stop, or the WinHelp compiler runs the marker and
// the text together: the "\par\" above each "{\listtext" gets "\tx360".
QByteArray ListTabStops(const QByteArray &s)
{
    QByteArray out = s;
    qsizetype from = 0;
    for (qsizetype at; (at = FindI(out, "{\\listtext", from)) >= 0;) {
        qsizetype after = at + 10;
        if (const qsizetype p = FindBackI(out, "\\par\\", after - 5); p >= 0) {
            out.insert(p, "\\tx360");
            after += 6;
        }
        from = after + 50;
    }
    return out;
}

} // namespace

QByteArray RewriteWinHelpRtf(const QByteArray &rtf, const QVector<int> &offConditionIds, bool firstFile)
{
    QByteArray s = ReplaceAllI(rtf, "\\keepn", {});
    s = KeepNRegions(s);

    static const std::array<std::pair<const char *, const char *>, 11> footnotes{{
        {"[$#FOOTNOTE]", "{\\cs16\\super #{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super #} "},
        {"[$#FOOTNOTE_TITLE]", "{\\cs16\\super ${\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super $} "},
        {"[$#FOOTNOTE_KEYS]", "{\\cs16\\super K{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super K} "},
        {"[$#FOOTNOTE_BROWSE]", "{\\cs16\\super +{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super +} "},
        {"[$#FOOTNOTE_A]", "{\\cs16\\super A{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super A} "},
        {"[$#FOOTNOTE_B]", "{\\cs16\\super B{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super B} "},
        {"[$#FOOTNOTE_TOPICMACRO]", "{\\cs16\\super !{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super !} "},
        {"[$#FOOTNOTE_CUSTOM_PART1]", "{\\cs16\\super "},
        {"[$#FOOTNOTE_CUSTOM_PART2]", "{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super "},
        {"[$#FOOTNOTE_CUSTOM_PART3]", "} "},
        {"[$#2BAR]", "}}"},
    }};
    for (const auto &[marker, with] : footnotes)
        s = ReplaceAllI(s, marker, with);

    s = AlignRegions(s, "[$#2QC]", "\\pard\\qc");
    s = AlignRegions(s, "[$#2QR]", "\\pard\\qr");
    s = ReplaceAllI(s, "[$#2QC2]", "\\pard \\qc ");
    s = ReplaceAllI(s, "[$#2QR2]", "\\pard \\qr ");

    for (int id : offConditionIds)
        s = DropConditionalText(s, id);

    s = ListTabStops(s);

    const qsizetype open = s.count('{'), close = s.count('}');
    if (close < open) {
        const qsizetype missing = open - close - (firstFile ? 1 : 0);
        if (missing > 0)
            s += QByteArray(missing, '}');
    }
    return ReplaceAllI(s, "\\plain\\tx", "\\tx");
}

} // namespace qv
