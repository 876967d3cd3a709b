/*
 * Prepares raw HTML for import by rewriting it as plain text, without building a document tree.
 * ProcessImportedRawHtml runs the steps in a fixed order: link contents, blanks and paragraphs,
 * named anchors, then the style-sheet classes, which are learned into the caller's HtmlImportLists
 * and applied to the elements that carry them. The lists are added to and not cleared, so classes
 * learned from one page also serve later pages given the same lists. Separate entry points split a
 * page into fixed header and scrolling body, and decode character entities. Standard exceptions in
 * the import and the split are logged and not passed on.
 */
#include "common/qv_HtmlCleanup.h"

#include "platform/system/Log.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>
#include <exception>
#include <string_view>

namespace qv {
namespace {

constexpr auto CI = Qt::CaseInsensitive;
constexpr auto CS = Qt::CaseSensitive;

bool IsTagNameEnd(const QString &s, qsizetype at)
{
    // The end of the text also ends a name, which keeps at() below within range.
    if (at >= s.size())
        return true;
    const QChar c = s.at(at);
    return c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/');
}

// Position of the tag opening "open" (such as "<p") as a whole tag name: "<pre" is not a
// "<p". -1 when there is none from "from" on.
qsizetype IndexOfTag(const QString &s, QStringView open, qsizetype from, Qt::CaseSensitivity cs)
{
    // A rejected hit, such as "<pre" when looking for "<p", moves the search on by one character
    // instead of ending it.
    for (qsizetype at = s.indexOf(open, from, cs); at >= 0; at = s.indexOf(open, at + 1, cs))
        if (IsTagNameEnd(s, at + open.size()))
            return at;
    return -1;
}

// Every whole-name tag opening "open" (any case) becomes "by"; the inserted text is not
// searched again.
QString ReplaceTag(const QString &s, QStringView open, QStringView by)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype at = IndexOfTag(s, open, 0, CI); at >= 0; at = IndexOfTag(s, open, from, CI)) {
        out += QStringView(s).mid(from, at - from);
        out += by;
        // Only the opening is replaced; the attributes and ">" are copied with the next stretch,
        // so they pass to the new tag.
        from = at + open.size();
    }
    // A match moves "from" past at least one character, so 0 means nothing was found.
    if (from == 0)
        return s;
    out += QStringView(s).mid(from);
    return out;
}

bool IsClassNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'); }

// A half-open range [start, end). A negative start means no attribute was found and ends the loop
// in ApplyClasses.
struct ClassAttr {
    qsizetype start = -1; // of "CLASS="
    qsizetype end = -1;   // after the value, closing quote included
};

// List lines have the form name=value. Only the first "=" separates, so a value such as
// align="left" keeps its own.
QString NameOf(const QString &line) { return line.section(QLatin1Char('='), 0, 0); }
QString ValueOf(const QString &line) { return line.section(QLatin1Char('='), 1); }

// Ignores case, in line with the lower-case keys of FirstValueByName.
bool HasName(const QStringList &list, const QString &name)
{
    for (const QString &line : list)
        if (NameOf(line).compare(name, CI) == 0)
            return true;
    return false;
}

// Step: the contents of links keep their spans as divisions, which the import keeps
// inside the link.
QString RewriteLinkContents(const QString &r)
{
    // Only upper-case link openings are matched, whereas the closing tag is found in any case.
    static const QString kOpen = QStringLiteral("<A HREF");
    if (!r.contains(kOpen, CS))
        return r;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = r.indexOf(kOpen, 0, CS); at >= 0; at = r.indexOf(kOpen, from, CS)) {
        const qsizetype gt = r.indexOf(QLatin1Char('>'), at);
        const qsizetype close = gt < 0 ? -1 : r.indexOf(QLatin1String("</A>"), gt, CI);
        // A link without ">" or closing tag stops the loop; the text from there on is copied
        // unchanged below.
        if (close < 0)
            break;
        out += QStringView(r).mid(from, gt + 1 - from);
        QString content = r.mid(gt + 1, close - gt - 1);
        content = ReplaceTag(content, u"<SPAN", u"<DIV");
        content = ReplaceTag(content, u"</SPAN", u"</DIV");
        out += content;
        // The closing tag, 4 characters long, is copied from the page so that it keeps its case.
        out += QStringView(r).mid(close, 4);
        from = close + 4;
    }
    out += QStringView(r).mid(from);
    return out;
}

// Turns paragraphs into divisions. Where the page has lower-case closing tags, both ends are
// renamed; where it has none, a line break is put before each division instead.
QString RewriteBlanksAndParagraphs(QString r)
{
    r.replace(QLatin1String("%20"), QLatin1String(" "), CI);
    // Blanks before a paragraph have to go first, while the paragraph tags these searches look for
    // still exist.
    r = ReplaceTag(r, u"&nbsp;<p", u"<p");
    r = ReplaceTag(r, u"&nbsp;\r\n<p", u"<p");
    // The marker carries the spacing through the import; AdjustImportedAlignment turns it into a
    // blank in the editor.
    r.replace(QLatin1String("> &nbsp;<"), QLatin1String(">[$QV_SPACES]<"), CI);

    // The test is case-sensitive but the replacements are not: one lower-case paragraph converts
    // the upper-case ones too, while a page with upper-case ones alone keeps them for
    // ApplyClasses.
    if (IndexOfTag(r, u"<p", 0, CS) >= 0) {
        if (!r.contains(QLatin1String("</p>"), CS)) {
            r = ReplaceTag(r, u"<p", u"<br><div");
        } else {
            r = ReplaceTag(r, u"<p", u"<div");
            r.replace(QLatin1String("</p>"), QLatin1String("</div>"), CI);
        }
    }
    return r;
}

// Replaces each named anchor's start tag with a text marker holding the name, and appends the name
// to bookmarks. Repeated names are appended again. An anchor that does not end stops the loop and
// the rest stays as it was.
QString RewriteNamedAnchors(const QString &r, QStringList &bookmarks)
{
    static const QString kAnchor = QStringLiteral("<A NAME=");
    if (!r.contains(kAnchor, CI))
        return r;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = r.indexOf(kAnchor, 0, CI); at >= 0; at = r.indexOf(kAnchor, from, CI)) {
        const qsizetype v = at + kAnchor.size();
        QString name;
        qsizetype next;
        if (v < r.size() && r.at(v) == QLatin1Char('"')) {
            const qsizetype end = r.indexOf(QLatin1String("\">"), v + 1);
            if (end < 0)
                break;
            // The search above stops at the first quote followed by ">", which may belong to a
            // later attribute: NAME="top" TITLE="x" yields top" TITLE="x, and cutting at the first
            // quote leaves top.
            name = r.mid(v + 1, end - v - 1).section(QLatin1Char('"'), 0, 0);
            next = end + 2;
        } else {
            const qsizetype end = r.indexOf(QLatin1Char('>'), v);
            if (end < 0)
                break;
            name = r.mid(v, end - v);
            next = end + 1;
        }
        out += QStringView(r).mid(from, at - from);
        out += QLatin1String("[$#BOOK") + name + QLatin1Char(']');
        bookmarks << QString(name).remove(QLatin1Char('"'));
        from = next;
    }
    out += QStringView(r).mid(from);
    return out;
}

// Maps the seven listed point sizes to HTML sizes: "12pt" and "3" both give "3". Other values,
// such as "11pt", come back unchanged.
QString HtmlFontSize(const QString &v)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kSizes{{
        {"8pt", "1"}, {"10pt", "2"}, {"12pt", "3"}, {"14pt", "4"}, {"18pt", "5"}, {"24pt", "6"}, {"36pt", "7"},
    }};
    for (const auto &[pt, size] : kSizes) {
        const QLatin1String p(pt.data(), qsizetype(pt.size())), s(size.data(), qsizetype(size.size()));
        if (v == p || v == s)
            return s;
    }
    return v;
}

// A value that goes into an attribute of a start tag must not end the attribute or tag.
QString AttrSafe(QString v)
{
    v.remove(QLatin1Char('"'));
    v.remove(QLatin1Char('<'));
    v.remove(QLatin1Char('>'));
    return v;
}

// The property is held in lower case for the comparisons in LearnRule; the value keeps its case.
struct Declaration {
    QString property;
    QString value;
};

QList<Declaration> ParseDeclarations(const QString &block)
{
    QList<Declaration> out;
    for (const QString &part : block.split(QLatin1Char(';'))) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // The piece after a final ";" has no colon and ends the list here, so "color: red;" gives
        // one declaration. Any other piece without a colon ends it as well.
        if (colon < 0)
            break;
        // Splitting at the first colon leaves later colons in the value.
        out.push_back({part.left(colon).trimmed().toLower(), part.mid(colon + 1).trimmed()});
    }
    return out;
}

// Takes the last name in a selector: "P.note" and ".note" both give "note", and "H1" stays "H1".
// The first comment in the text is cut out beforehand, along with everything after it if it is not
// closed.
QString ClassNameOf(QString selector)
{
    selector = selector.trimmed();
    const qsizetype c = selector.indexOf(QLatin1String("/*"));
    if (c >= 0) {
        const qsizetype e = selector.indexOf(QLatin1String("*/"), c + 2);
        selector = (selector.left(c) + (e < 0 ? QString() : selector.mid(e + 2))).trimmed();
    }
    // Walks back from the end to the nearest separator. A selector ending in one gives an empty
    // name, which LearnRule ignores.
    qsizetype b = selector.size();
    while (b > 0) {
        const QChar ch = selector.at(b - 1);
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QLatin1Char(' ') || ch == QLatin1Char('\t') ||
            ch == QLatin1Char('#') || ch == QLatin1Char('.') || ch == QLatin1Char('/'))
            break;
        --b;
    }
    return selector.mid(b);
}

// Files a rule under one of two kinds: font, bold or italic settings make a text class with start
// and end tags, and otherwise text-align makes a paragraph class. Rules with neither are dropped.
void LearnRule(const QString &className, const QList<Declaration> &decls, HtmlImportLists &lists)
{
    // The first rule for a class wins, also across pages, and a class already in either list is
    // not added again.
    if (className.isEmpty() || HasName(lists.TextClassStartTags, className) ||
        HasName(lists.ParaClassAttributes, className))
        return;
    QString s, e;
    bool needFont = false;
    for (const auto &d : decls) {
        if (d.property == QLatin1String("font-size") || d.property == QLatin1String("font-family") ||
            d.property == QLatin1String("color")) {
            needFont = true;
        } else if (d.property == QLatin1String("font-style") || d.property == QLatin1String("font-weight")) {
            if (d.value.compare(QLatin1String("italic"), CI) == 0) {
                s = QStringLiteral("<i>");
                e = QStringLiteral("</i>");
            } else if (d.value.compare(QLatin1String("bold"), CI) == 0) {
                s = QStringLiteral("<b>");
                e = QStringLiteral("</b>");
            }
        }
    }
    if (needFont) {
        s += QLatin1String("<font");
        // End tags run in reverse order of the start tags. Bold at 12pt gives b then font with
        // size="3", closed by font and then b.
        e = QLatin1String("</font>") + e;
        for (const auto &d : decls) {
            if (d.property == QLatin1String("font-size"))
                s += QLatin1String(" size=\"") + AttrSafe(HtmlFontSize(d.value)) + QLatin1Char('"');
            else if (d.property == QLatin1String("font-family"))
                s += QLatin1String("  face=\"") +
                     AttrSafe(d.value.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('\''))) + QLatin1Char('"');
            else if (d.property == QLatin1String("color"))
                s += QLatin1String("  color=\"") + AttrSafe(d.value) + QLatin1Char('"');
        }
        s = s.trimmed() + QLatin1Char('>');
    }
    if (!s.isEmpty()) {
        // Bold or italic alone is inline markup too, not an attribute.
        lists.TextClassStartTags << className + QLatin1Char('=') + s;
        lists.TextClassEndTags << className + QLatin1Char('=') + e;
        return;
    }
    // Reached only without inline markup, so a class that sets both a color and an alignment is
    // learned for its color alone.
    for (const auto &d : decls) {
        if (d.property != QLatin1String("text-align"))
            continue;
        for (const char *a : {"right", "left", "center"})
            if (d.value.compare(QLatin1String(a), CI) == 0)
                s = QStringLiteral("align=\"%1\"").arg(QLatin1String(a));
    }
    if (!s.isEmpty())
        lists.ParaClassAttributes << className + QLatin1Char('=') + s;
}

// Reads the first style element in the page head and passes each rule to LearnRule. A page without
// a closing head tag or a style element adds nothing to the lists.
void LearnStyleSheet(const QString &r, HtmlImportLists &lists)
{
    const qsizetype headEnd = r.indexOf(QLatin1String("</HEAD>"), 0, CI);
    if (headEnd < 0)
        return;
    const QString head = r.left(headEnd);
    const qsizetype style = head.indexOf(QLatin1String("<STYLE"), 0, CI);
    if (style < 0)
        return;
    const qsizetype gt = head.indexOf(QLatin1Char('>'), style);
    if (gt < 0)
        return;
    qsizetype end = head.indexOf(QLatin1String("</STYLE>"), gt, CI);
    // An unclosed style element is read up to the end of the head.
    if (end < 0)
        end = head.size();
    QString sheet = head.mid(gt + 1, end - gt - 1);
    // Each round cuts the handled rule off the front, so the text before the next brace is the
    // next selector.
    for (qsizetype brace = sheet.indexOf(QLatin1Char('{')); brace >= 0; brace = sheet.indexOf(QLatin1Char('{'))) {
        const QString className = ClassNameOf(sheet.left(brace));
        const qsizetype close = sheet.indexOf(QLatin1Char('}'), brace);
        const QString block = close < 0 ? sheet.mid(brace + 1) : sheet.mid(brace + 1, close - brace - 1);
        LearnRule(className, ParseDeclarations(block), lists);
        // A block without a closing brace runs to the end of the sheet and is the last one.
        if (close < 0)
            break;
        sheet = sheet.mid(close + 1);
    }
}

// Positions refer to the unedited input, so edits can be collected without allowing for shifts
// caused by earlier ones. A length of 0 inserts.
struct Edit {
    qsizetype pos, length; // text [pos, pos + length) of the input is replaced
    QString text;
};

// Applies edits made against one text in one pass; edits at one position keep their order.
QString ApplyEdits(const QString &w, std::vector<Edit> &edits)
{
    if (edits.empty())
        return w;
    // ApplyClasses records an element's end-tag edit before it reaches classes inside that
    // element, so positions can arrive out of order.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.pos < b.pos; });
    // Exact size: a reservation that falls short makes every later append reallocate.
    qsizetype size = w.size();
    for (const Edit &e : edits)
        size += e.text.size() - e.length;
    QString out;
    out.reserve(size);
    qsizetype from = 0;
    for (const Edit &e : edits) {
        // Edits must not overlap: "from" is then never beyond e.pos and this length is never
        // negative.
        out += QStringView(w).mid(from, e.pos - from);
        out += e.text;
        from = e.pos + e.length;
    }
    out += QStringView(w).mid(from);
    return out;
}

// The blank before an attribute goes with it.
qsizetype AttrCut(const QString &w, const ClassAttr &a)
{
    // The start is tested first so that at() is not asked for position -1.
    return (a.start > 0 && w.at(a.start - 1).isSpace()) ? a.start - 1 : a.start;
}

struct ClassValue {
    ClassAttr attr;
    QString value;
};

// The next class attribute from "from" on (CLASS=note, CLASS="note" or CLASS='note', in
// any case) with its whole value; a value that holds a blank names several classes and
// matches none.
ClassValue NextClassAttr(const QString &s, qsizetype from)
{
    static const QString kClass = QStringLiteral("CLASS=");
    for (qsizetype at = s.indexOf(kClass, from, CI); at >= 0; at = s.indexOf(kClass, at + 1, CI)) {
        // Rejects longer attribute names that merely end in the word, such as data-class=.
        if (at > 0 && IsClassNameChar(s.at(at - 1)))
            continue;
        qsizetype v = at + kClass.size();
        if (v < s.size() && (s.at(v) == QLatin1Char('"') || s.at(v) == QLatin1Char('\''))) {
            // The closing quote must be the same kind as the opening one, so the other kind may
            // occur inside the value.
            const qsizetype close = s.indexOf(s.at(v), v + 1);
            // Without a closing quote the extent of the value is unknown; the empty result ends
            // the caller's whole search.
            if (close < 0)
                return {};
            return {{at, close + 1}, s.mid(v + 1, close - v - 1)};
        }
        qsizetype e = v;
        while (e < s.size() && !s.at(e).isSpace() && s.at(e) != QLatin1Char('>') && s.at(e) != QLatin1Char('/'))
            ++e;
        return {{at, e}, s.mid(v, e - v)};
    }
    return {};
}

// Class name (lower case) to the value of the first list line that names it.
QHash<QString, QString> FirstValueByName(const QStringList &list)
{
    QHash<QString, QString> index;
    for (const QString &line : list) {
        const QString key = NameOf(line).toLower();
        // QHash::insert would overwrite an existing entry, so this check is what lets the first
        // line win.
        if (!index.contains(key))
            index.insert(key, ValueOf(line));
    }
    return index;
}

// Text classes become their start and end tags around the element's content, paragraph
// classes their alignment attribute; all in one pass over the page.
QString ApplyClasses(const QString &w, const HtmlImportLists &lists)
{
    // The lists are indexed once per page, so each attribute costs a hash lookup and not a walk
    // through every line.
    const QHash<QString, QString> starts = FirstValueByName(lists.TextClassStartTags);
    const QHash<QString, QString> ends = FirstValueByName(lists.TextClassEndTags);
    const QHash<QString, QString> paras = FirstValueByName(lists.ParaClassAttributes);
    std::vector<Edit> edits;
    // The search runs over the unedited page and resumes after the last value, so inserted markup
    // is never searched for classes.
    for (ClassValue c = NextClassAttr(w, 0); c.attr.start >= 0; c = NextClassAttr(w, c.attr.end)) {
        const ClassAttr &a = c.attr;
        const QString key = c.value.toLower();
        // Text classes are looked up first; a name present in both lists is treated as a text
        // class.
        if (const auto t = starts.constFind(key); t != starts.constEnd()) {
            // The tag name runs from the "<" before the attribute to the first blank.
            const qsizetype lt = w.lastIndexOf(QLatin1Char('<'), a.start);
            QStringView tag = lt < 0 ? QStringView() : QStringView(w).mid(lt + 1, a.start - lt - 1).trimmed();
            for (qsizetype i = 0; i < tag.size(); ++i)
                if (tag.at(i).isSpace()) {
                    tag = tag.left(i);
                    break;
                }
            const qsizetype cut = AttrCut(w, a);
            // The attribute is removed whether or not tags can be placed. Only SPAN and P elements
            // with a closing tag get them.
            edits.push_back({cut, a.end - cut, QString()});
            QLatin1String endTag;
            if (tag.compare(QLatin1String("SPAN"), CI) == 0)
                endTag = QLatin1String("</SPAN>");
            else if (tag.compare(QLatin1String("P"), CI) == 0)
                endTag = QLatin1String("</P>");
            if (endTag.isEmpty())
                continue;
            const qsizetype gt = w.indexOf(QLatin1Char('>'), a.end);
            const qsizetype close = gt < 0 ? -1 : w.indexOf(endTag, gt + 1, CI);
            if (close < 0)
                continue;
            // The tags go inside the element. With class note learned as bold, a span around Hi
            // keeps its own tags and gets the b tags directly around Hi.
            edits.push_back({gt + 1, 0, *t});
            edits.push_back({close, 0, ends.value(key)});
        } else if (const auto p = paras.constFind(key); p != paras.constEnd()) {
            // Only the attribute itself is replaced; the blank before it stays to separate the
            // alignment from the tag name.
            edits.push_back({a.start, a.end - a.start, *p});
        }
    }
    return ApplyEdits(w, edits);
}

// The header table of the product's own pages, unwrapped into its first division.
QString UnwrapOwnHeader(const QString &r)
{
    static const QString kHeader = QStringLiteral("<div id=\"QVNonScroll\"><table");
    const qsizetype p = r.indexOf(kHeader, 0, CS);
    if (p < 0)
        return r;
    const qsizetype div = r.indexOf(QLatin1String("<div>"), p + kHeader.size(), CS);
    const qsizetype divEnd = div < 0 ? -1 : r.indexOf(QLatin1String("</div>"), div, CS);
    // When a marker is missing, here or below, the page is returned unchanged.
    if (divEnd < 0)
        return r;
    const qsizetype keepEnd = qMin(r.size(), divEnd + 7);
    const qsizetype skipEnd = r.indexOf(QLatin1String("</div>"), qMin(r.size(), keepEnd + 3), CS);
    if (skipEnd < 0)
        return r;
    return r.left(p) + r.mid(div, keepEnd - div) + r.mid(skipEnd + 6);
}

void LogCaught(const char *routine, const QString &message)
{
    LogException(QLatin1String(routine), message);
    LogLine(QStringLiteral("* %1 Exception: %2").arg(QLatin1String(routine), message));
}

// Names are stored without "&" and ";", which CheckCharacterEntityValues strips before comparing.
struct Entity {
    std::string_view name;
    char16_t ch;
};

// The names imported titles and keywords use, with the Windows-1252 characters they stand
// for; a no-break space becomes a plain blank and pi the letter p.
constexpr std::array<Entity, 96> kImportEntities{{
    {"quot", u'"'}, {"amp", u'&'}, {"nbsp", u' '}, {"pound", 0xA3}, {"curren", 0xA4}, {"brvbar", 0xA6},
    {"sect", 0xA7}, {"copy", 0xA9}, {"laquo", 0xAB}, {"plusmn", 0xB1}, {"sup2", 0xB2}, {"sup3", 0xB3},
    {"acute", 0xB4}, {"sup1", 0xB9}, {"frac14", 0xBC}, {"frac12", 0xBD}, {"frac34", 0xBE}, {"iquest", 0xBF},
    {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Aring", 0xC5},
    {"AElig", 0xC6}, {"Ccedil", 0xC7}, {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA}, {"Euml", 0xCB},
    {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Iuml", 0xCF}, {"ETH", 0xD0}, {"Ntilde", 0xD1},
    {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Oslash", 0xD8},
    {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Uuml", 0xDC}, {"Yacute", 0xDD}, {"THORN", 0xDE},
    {"szlig", 0xDF}, {"agrave", 0xE0}, {"aacute", 0xE1}, {"acirc", 0xE2}, {"atilde", 0xE3}, {"auml", 0xE4},
    {"aring", 0xE5}, {"aelig", 0xE6}, {"ccedil", 0xE7}, {"egrave", 0xE8}, {"eacute", 0xE9}, {"ecirc", 0xEA},
    {"euml", 0xEB}, {"igrave", 0xEC}, {"iacute", 0xED}, {"icirc", 0xEE}, {"iuml", 0xEF}, {"ntilde", 0xF1},
    {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"otilde", 0xF5}, {"ouml", 0xF6}, {"oslash", 0xF8},
    {"ugrave", 0xF9}, {"uacute", 0xFA}, {"ucirc", 0xFB}, {"uuml", 0xFC}, {"yacute", 0xFD}, {"thorn", 0xFE},
    {"yuml", 0xFF}, {"OElig", 0x0152}, {"oelig", 0x0153}, {"Scaron", 0x0160}, {"scaron", 0x0161},
    {"Yuml", 0x0178}, {"fnof", 0x0192}, {"circ", 0x02C6}, {"tilde", 0x02DC}, {"euro", 0x20AC},
    {"eth", 0xF0}, {"pi", u'p'}, {"lt", u'<'}, {"gt", u'>'}, {"yen", 0xA5}, {"uml", 0xA8}, {"reg", 0xAE},
    {"deg", 0xB0},
}};

} // namespace

// Splits a page at the border between its two regions. On entry scrolling must already hold the
// text to be cut; on success both outputs are pages with the same head. Without a split,
// nonScrolling is empty and scrolling is untouched.
void ExtractQVNonscrollRegion(const QString &page, QString &scrolling, QString &nonScrolling)
{
    nonScrolling = page;
    try {
        // The case of the first marker decides the case of all other tags searched for and
        // written.
        bool upper = true;
        qsizetype n = page.indexOf(QLatin1String("<DIV id=\"QVNonScroll\">"), 0, CS);
        if (n < 0) {
            upper = false;
            n = page.indexOf(QLatin1String("<div id=\"QVNonScroll\">"), 0, CS);
        }
        const QLatin1String body(upper ? "<BODY" : "<body");
        const QLatin1String div(upper ? "<DIV>" : "<div>");
        const QLatin1String marker(upper ? "</DIV><DIV id=\"QVScroll\">" : "</div><div id=\"QVScroll\">");
        const qsizetype d = n < 0 ? -1 : page.indexOf(div, n, CS);
        const qsizetype e = n < 0 ? -1 : page.indexOf(marker, n, CS);
        const qsizetype es = scrolling.indexOf(marker, 0, CS);
        // Without both region markers the page is not split. The lower-case header is taken from
        // its own marker, so it needs no plain division inside: our compiler writes the header's
        // table directly into it, and requiring one left every compiled header in the body.
        if (n < 0 || (upper && d < 0) || e < 0 || es < 0 || (upper && d > e)) {
            nonScrolling.clear();
            return;
        }
        const qsizetype b = page.indexOf(body, 0, CS);
        // The head ends before the body tag, whose attributes are dropped for a plain one. Without
        // a body tag the head is empty.
        const QString head = page.left(qMax<qsizetype>(b, 0)) + QLatin1String(upper ? "<BODY>" : "<body>");
        const qsizetype from = upper ? d : n;
        // The 6 added to e is the length of the closing division tag at the start of the marker:
        // it closes the header here, and the scrolling part begins right after it.
        nonScrolling = head + page.mid(from, e + 6 - from) + QLatin1String(upper ? "</BODY></HTML>" : "</body></html>");
        scrolling = head + scrolling.mid(es + 6);
    } catch (const std::exception &ex) {
        LogCaught("ExtractQVNonscrollRegion", QString::fromUtf8(ex.what()));
    }
}

// Each step works on the result of the one before. If one throws, the page is returned with the
// finished steps applied.
QString ProcessImportedRawHtml(const QString &raw, HtmlImportLists &lists)
{
    LogLine(QStringLiteral("ProcessImportedRawHtml"));
    QString r = raw;
    // Reset for each page so that the result for the previous one does not carry over.
    BO_IMPORT_OWN_PAGE = false;
    try {
        r = RewriteLinkContents(r);
        r = RewriteBlanksAndParagraphs(r);
        r = RewriteNamedAnchors(r, lists.Bookmarks);
        if (r.contains(QLatin1String("content=\"Wrenfold"), CS) || r.contains(QLatin1String("content=\"Quorvane"), CS))
            BO_IMPORT_OWN_PAGE = true;
        // Has to run before ApplyClasses, which works from the lists filled here.
        LearnStyleSheet(r, lists);
        // The lists may hold classes from earlier pages, so this can apply even when the page has
        // no style sheet.
        if (!lists.TextClassStartTags.isEmpty() || !lists.ParaClassAttributes.isEmpty())
            r = ApplyClasses(r, lists);
        if (BO_IMPORT_OWN_PAGE)
            r = UnwrapOwnHeader(r);
        r.replace(QLatin1String("<div style=\"border: thin solid; border-left-width: 0; border-right-width: 0; "
                                "border-bottom-width: 0\">"),
                  QLatin1String("<hr>"), CI);
    } catch (const std::exception &ex) {
        LogCaught("ProcessImportedRawHtml", QString::fromUtf8(ex.what()));
    }
    return r;
}

// Only "&" is added to the name, so a name must include the ";" if that is to be replaced too.
QString ReplaceNamedEntity(const QString &text, const QString &name, const QString &replacement)
{
    // An empty name would match every "&" in the text.
    if (name.isEmpty())
        return text;
    QString out = text;
    return out.replace(QLatin1Char('&') + name, replacement, CS);
}

// Decodes known entities in a single pass and copies everything else, unknown names included, as
// it stands.
QString CheckCharacterEntityValues(const QString &text)
{
    LogLine(QStringLiteral("CheckCharacterEntityValues: ") + text);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            // Skips an empty name and limits names to 7 characters; the longest in the table have
            // 6. A distant ";" therefore does not turn ordinary text after "&" into a name.
            if (semi > i + 1 && semi - i <= 8) {
                const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
                const Entity *hit = nullptr;
                // Case matters here: "Auml" and "auml" are different letters.
                for (const auto &e : kImportEntities)
                    if (name == QLatin1String(e.name.data(), qsizetype(e.name.size()))) {
                        hit = &e;
                        break;
                    }
                if (hit) {
                    out += QChar(hit->ch);
                    // Continues after the ";" so that decoded text is not decoded again:
                    // "&amp;lt;" becomes "&lt;" and stays so.
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    LogLine(QStringLiteral("Result=") + out);
    return out;
}

} // namespace qv
