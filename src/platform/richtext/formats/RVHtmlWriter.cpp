/*
 * Turns a rich-text document into one HTML byte string and saves it, with its pictures as separate
 * files beside it. One writer object serves one run: it optionally writes the head, walks the
 * items in order, and appends everything to a single output buffer. Tables recurse into the same
 * walk for each cell, so cells share the buffer, list numbering and picture numbering. Appearance
 * goes either into numbered style sheet classes or into font tags and attributes, chosen by one
 * flag. The file encoding is fixed at construction, and the charset named in the head comes from
 * the same values.
 */
#include "platform/richtext/formats/RVHtmlWriter.h"

#include "platform/richtext/RVTable.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"
#include <map>

namespace qv {

namespace {

const QByteArray kHtmlCrLf("\r\n");

// Maps points to the seven sizes of the font tag by upper limits: 10 gives 2, 11 and 12 give 3,
// and anything above 24 gives 7. Used only without the style sheet, where exact sizes are lost.
int HtmlFontSize(int points)
{
    if (points <= 8) return 1;
    if (points <= 10) return 2;
    if (points <= 12) return 3;
    if (points <= 14) return 4;
    if (points <= 18) return 5;
    if (points <= 24) return 6;
    return 7;
}

// Holds references to the document, its style and the options, so all three must outlive the
// object. The output and the counters are never reset; build a new writer for each run.
class HtmlWriter {
public:
    HtmlWriter(const RVDocument &doc, const QString &folder, const RVHtmlSaveOptions &options, bool css)
        : m_doc(doc), m_style(doc.Style()), m_folder(folder), m_opt(options), m_css(css),
          m_utf8(options.SaveOptions & rvsoUTF8),
          m_fileCp(IsSupportedCodePage(options.AnsiCodePage) ? options.AnsiCodePage : 1252), m_fileCache(m_fileCp)
    {
    }

    // The part flags let separately written pieces be joined: the first piece has the head but no
    // closing tags, the middle has neither, the last has only the closing tags. With none of the
    // flags set the page is complete.
    QByteArray Run()
    {
        const int so = m_opt.SaveOptions;
        const bool head = !(so & (rvsoMiddleOnly | rvsoLastOnly));
        const bool tail = !(so & (rvsoFirstOnly | rvsoMiddleOnly));
        if (head)
            WriteHead();
        WriteDoc(m_doc, 0);
        if (tail)
            m_out += "</body></html>" + kHtmlCrLf;
        return m_out;
    }

private:
    // ---- text ----
    void Ascii(const char *s) { m_out += s; }

    // Writes a decimal reference, which is pure ASCII and so valid in whatever encoding the output
    // uses.
    void Reference(uint code)
    {
        m_out += "&#";
        m_out += QByteArray::number(code);
        m_out += ';';
    }

    // A character outside ASCII in 8-bit output: its bytes in the code page, else a reference.
    void EightBit(const QString &chars, CodePageCache &cache)
    {
        // An empty result means that the code page has no form for the character. The reference
        // then needs the full code point: the pair D83D DE00 becomes 128512, not two references of
        // its halves.
        const QByteArray b = cache.Encode(chars);
        if (!b.isEmpty())
            m_out += b;
        else
            Reference(chars.size() == 2 ? QChar::surrogateToUcs4(chars[0], chars[1]) : chars[0].unicode());
    }

    // How characters outside ASCII are written: as UTF-8, as code page bytes with a reference as
    // the fallback, or as references only. ASCII is handled before the mode is looked at.
    enum class Mode { Utf8, Bytes, References };

    // The core of all encoded output. Escaping concerns ASCII markup characters, tabs and control
    // characters; the mode concerns everything from 0x80 up. The cache is read in Bytes mode only,
    // so other callers may pass any.
    void Text(const QString &text, bool escape, Mode mode, CodePageCache &cache)
    {
        const int n = int(text.size());
        for (int i = 0; i < n; ++i) {
            const QChar ch = text[i];
            const ushort u = ch.unicode();
            if (u < 0x80) {
                // Unescaped text passes through whole, line breaks and other control characters
                // included, which style sheets and callers' markup depend on.
                if (!escape) {
                    m_out += char(u);
                    continue;
                }
                switch (u) {
                case '&': Ascii("&amp;"); break;
                case '<': Ascii("&lt;"); break;
                case '>': Ascii("&gt;"); break;
                // Quotes are escaped too, so the same routine serves for attribute values in
                // double quotes.
                case '"': Ascii("&quot;"); break;
                case ' ':
                    if (i + 1 < n && text[i + 1] == QLatin1Char(' ')) {
                        Ascii("&nbsp; ");
                        ++i;
                    } else {
                        m_out += ' ';
                    }
                    break;
                case '\t': Ascii("&nbsp;&nbsp;&nbsp;&nbsp;"); break;
                default:
                    // When escaping, control characters other than tab are dropped, line feeds
                    // among them.
                    if (u >= 0x20)
                        m_out += char(u);
                    break;
                }
                continue;
            }
            QString chars(ch);
            // Both halves of a surrogate pair are taken together, and the index moves past the
            // second, because neither half can be encoded alone.
            if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
                chars += text[++i];
            switch (mode) {
            case Mode::Utf8: m_out += chars.toUtf8(); break;
            case Mode::Bytes: EightBit(chars, cache); break;
            case Mode::References:
                // The named form is used only for escaped text; unescaped text gets the numeric
                // reference for the same character.
                if (u == 0xA0 && escape)
                    Ascii("&nbsp;");
                else
                    Reference(chars.size() == 2 ? QChar::surrogateToUcs4(chars[0], chars[1]) : u);
                break;
            }
        }
    }

    // Creates a code page's cache at first use. The returned reference stays valid when later
    // pages are added, because a std::map does not move its elements.
    CodePageCache &Cache(int codePage)
    {
        auto it = m_caches.find(codePage);
        if (it == m_caches.end())
            it = m_caches.emplace(codePage, CodePageCache(codePage)).first;
        return it->second;
    }

    // Text of an item in a style, by the output's character rules.
    void StyledText(const QString &text, int styleNo)
    {
        // A style number outside the sheet is tolerated: the text is then escaped and written in
        // the file's own encoding.
        const RVTextStyle *ts = m_style.TextStyles.IsValid(styleNo) ? &m_style.TextStyles[styleNo] : nullptr;
        // Text in a style with this option is already HTML, so its markup characters must reach
        // the output unescaped.
        const bool code = ts && (ts->Options & rvteoHTMLCode);
        if (m_utf8) {
            Text(text, !code, Mode::Utf8, m_fileCache);
            return;
        }
        if (ts && ts->Unicode) {
            if (m_opt.ConvertToAnsi) {
                // A description that is no entry of the table leaves the text style's charset
                // to decide, as without the international character set.
                const int entry = m_opt.UseIntCharset ? RVHtmlWriter::CodePageOfTableEntry(m_opt.IntCharset) : -1;
                // Entries 0 and 1 name defaults rather than real code pages, so they give the
                // file's page. For example 1251 is used as it is, 0 gives the file's page, and -1
                // leaves the choice to the style's charset.
                int cp = entry > 1 ? entry : entry >= 0 ? m_fileCp : CharsetToCodePage(ts->Charset, m_fileCp);
                // A page that cannot be encoded falls back to the file's page, which the
                // constructor has already checked.
                if (!IsSupportedCodePage(cp))
                    cp = m_fileCp;
                Text(text, !code, Mode::Bytes, Cache(cp));
            } else {
                // Without conversion a Unicode style's characters never become code page bytes, so
                // they do not depend on the charset the browser assumes.
                Text(text, !code, Mode::References, m_fileCache);
            }
            return;
        }
        Text(text, !code, Mode::Bytes, m_fileCache);
    }

    // Markup from callers: as it stands, in the output's encoding.
    void Raw(const QString &code) { Text(code, false, m_utf8 ? Mode::Utf8 : Mode::Bytes, m_fileCache); }
    // For text and attribute values that come from the document. Every call appends to the main
    // buffer; callers that need the result elsewhere swap the buffer first.
    void Escaped(const QString &s) { Text(s, true, m_utf8 ? Mode::Utf8 : Mode::Bytes, m_fileCache); }

    // ---- head ----
    QString TextCss(const RVTextStyle &t) const
    {
        QString s = QStringLiteral("font-family: '%1'; font-size: %2pt; color: %3;")
                        .arg(t.FontName)
                        .arg(t.Size)
                        .arg(ColorToHtml(t.Color));
        // Normal weight and slant are stated outright, since both properties are inherited and
        // would otherwise follow an enclosing element.
        s += (t.Style & fsBold) ? QStringLiteral(" font-weight: bold;") : QStringLiteral(" font-weight: normal;");
        s += (t.Style & fsItalic) ? QStringLiteral(" font-style: italic;") : QStringLiteral(" font-style: normal;");
        QStringList deco;
        if (t.Style & fsUnderline) deco << QStringLiteral("underline");
        if (t.Style & fsStrikeOut) deco << QStringLiteral("line-through");
        if (t.StyleEx & rvfsOverline) deco << QStringLiteral("overline");
        // All lines go into one declaration, because a second text-decoration would replace the
        // first. Underline with strike-out gives "underline line-through".
        s += QStringLiteral(" text-decoration: %1;").arg(deco.isEmpty() ? QStringLiteral("none") : deco.join(QLatin1Char(' ')));
        if (t.BackColor != kColorNone && t.BackColor != kColorDefault)
            s += QStringLiteral(" background-color: %1;").arg(ColorToHtml(t.BackColor));
        if (t.StyleEx & rvfsAllCaps) s += QStringLiteral(" text-transform: uppercase;");
        if (t.CharSpacing) s += QStringLiteral(" letter-spacing: %1px;").arg(t.CharSpacing);
        return s;
    }

    static QString BorderCss(const RVParaStyle &p)
    {
        // Without a border style the padding is left out as well, not just the lines.
        if (p.BorderStyle == rvbNone)
            return QString();
        // Only the double style keeps its kind; each other visible style is drawn as a solid line.
        const QString kind = p.BorderStyle == rvbDouble ? QStringLiteral("double") : QStringLiteral("solid");
        const QString b = QStringLiteral("%1px %2 %3").arg(p.BorderWidth).arg(kind, ColorToHtml(p.BorderColor));
        QString s;
        s += QStringLiteral(" border-top: %1;").arg(p.BorderVisibleTop ? b : QStringLiteral("none"));
        s += QStringLiteral(" border-right: %1;").arg(p.BorderVisibleRight ? b : QStringLiteral("none"));
        s += QStringLiteral(" border-bottom: %1;").arg(p.BorderVisibleBottom ? b : QStringLiteral("none"));
        s += QStringLiteral(" border-left: %1;").arg(p.BorderVisibleLeft ? b : QStringLiteral("none"));
        // CSS takes the sides as top, right, bottom, left. Each is the sum of two distances of the
        // paragraph style, so a PadTop of 2 and a BorderTop of 3 give 5px.
        s += QStringLiteral(" padding: %1px %2px %3px %4px;")
                 .arg(p.PadTop + p.BorderTop).arg(p.PadRight + p.BorderRight)
                 .arg(p.PadBottom + p.BorderBottom).arg(p.PadLeft + p.BorderLeft);
        return s;
    }

    static QString ParaCss(const RVParaStyle &p)
    {
        // Indexed by the alignment number, which is clamped to 0 to 3 before use so that an odd
        // stored value cannot read past the array.
        static const char *align[] = {"left", "center", "right", "justify"};
        // The margins follow the CSS order top, right, bottom, left, hence space before, right
        // indent, space after, left indent.
        QString s = QStringLiteral("text-align: %1; text-indent: %2px; margin: %3px %4px %5px %6px;")
                        .arg(QLatin1String(align[qBound(0, p.Alignment, 3)]))
                        .arg(p.FirstIndent)
                        .arg(p.SpaceBefore).arg(p.RightIndent).arg(p.SpaceAfter).arg(p.LeftIndent);
        // A percentage of 100 and values of zero or less write nothing and leave the browser's own
        // spacing. Each spacing type other than percent is written as pixels.
        if (p.LineSpacingType == rvlsPercent && p.LineSpacing > 0 && p.LineSpacing != 100)
            s += QStringLiteral(" line-height: %1%;").arg(p.LineSpacing);
        else if (p.LineSpacingType != rvlsPercent && p.LineSpacing > 0)
            s += QStringLiteral(" line-height: %1px;").arg(p.LineSpacing);
        if (p.BackgroundColor != kColorNone && p.BackgroundColor != kColorDefault)
            s += QStringLiteral(" background-color: %1;").arg(ColorToHtml(p.BackgroundColor));
        s += BorderCss(p);
        if (p.Options & rvpaoKeepWithNext) s += QStringLiteral(" page-break-after: avoid;");
        if (p.Options & rvpaoNoWrap) s += QStringLiteral(" white-space: nowrap;");
        if (p.BiDiMode == rvbdRightToLeft) s += QStringLiteral(" direction: rtl;");
        return s;
    }

    int BackColor() const
    {
        // The document's own colour wins; the style's colour stands in when the layout has none or
        // only the default.
        const int c = m_doc.Layout.Color;
        return (c == kColorDefault || c == kColorNone) ? m_style.Color : c;
    }

    void WriteHead()
    {
        Ascii("<html><head>");
        m_out += kHtmlCrLf;
        m_out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
        // This must name the encoding that Raw and Escaped use, or the browser misreads characters
        // outside ASCII. It comes before the title so that the title is already read with it.
        m_out += (m_utf8 ? QStringLiteral("utf-8") : CodePageHtmlName(m_fileCp)).toLatin1();
        m_out += "\">" + kHtmlCrLf;
        Ascii("<TITLE>");
        Escaped(m_opt.Title);
        Ascii("</TITLE>");
        m_out += kHtmlCrLf;
        if (m_css) {
            const RVLayout &l = m_doc.Layout;
            QString css;
            css += QStringLiteral("<STYLE type=\"text/css\"><!--\r\nbody {\r\n");
            css += QStringLiteral("  margin: %1px %2px %3px %4px;\r\n")
                       .arg(l.TopMargin).arg(l.RightMargin).arg(l.BottomMargin).arg(l.LeftMargin);
            css += QStringLiteral("  background-color: %1;\r\n}\r\n").arg(ColorToHtml(BackColor()));
            css += QStringLiteral("a { text-decoration: none; }\r\n");
            css += QStringLiteral("sup, sub { font-size: 100%; }\r\n"); // the text style gives the size
            // Class names are built from style indexes, and the body refers to the same numbers,
            // so the whole sheet is written whether a style is used or not.
            for (int i = 0; i < m_style.TextStyles.Count(); ++i) {
                const RVTextStyle &t = m_style.TextStyles[i];
                css += QStringLiteral(".ts%1 { %2 }\r\n").arg(i).arg(TextCss(t));
                // Only link styles with a hover colour get this rule. It is tied to the a element,
                // which text items use only when they really have a target.
                if (t.Jump && t.HoverColor != kColorNone)
                    css += QStringLiteral("a.ts%1:hover { color: %2; }\r\n").arg(i).arg(ColorToHtml(t.HoverColor));
            }
            for (int i = 0; i < m_style.ParaStyles.Count(); ++i)
                css += QStringLiteral(".ps%1 { %2 }\r\n").arg(i).arg(ParaCss(m_style.ParaStyles[i]));
            // The list level rules must follow the paragraph rules: a list item carries both
            // classes, both selectors weigh the same, and the later one decides text-indent and
            // the side margin.
            for (int l2 = 0; l2 < m_style.ListStyles.Count(); ++l2) {
                const RVListStyle &list = m_style.ListStyles[l2];
                for (size_t k = 0; k < list.Levels.size(); ++k)
                    css += QStringLiteral(".ls%1_%2 { %3 }\r\n")
                               .arg(l2).arg(k).arg(RVHtmlWriter::ListLevelIndentCss(list.Levels[k], m_opt.RightToLeft));
            }
            // The caller's rules come last so that they win over generated rules of equal weight.
            if (!m_opt.ExtraStyles.isEmpty())
                css += m_opt.ExtraStyles + QStringLiteral("\r\n");
            css += QStringLiteral("--></STYLE>\r\n");
            Raw(css);
        }
        Ascii("</HEAD>");
        m_out += kHtmlCrLf;
        if (m_css)
            Ascii("<body>");
        else
            m_out += "<body bgcolor=\"" + ColorToHtml(BackColor(), true).toLatin1() + "\">";
        m_out += kHtmlCrLf;
    }

    // ---- body ----
    void OpenFont(const RVTextStyle &t)
    {
        // Opens tags in a fixed order that CloseFont undoes in reverse. Any tag added here needs
        // its counterpart there, under the same condition.
        m_out += "<font face=\"";
        Escaped(t.FontName);
        m_out += "\" size=\"" + QByteArray::number(HtmlFontSize(t.Size)) + "\" color=\"" +
                 ColorToHtml(t.Color, true).toLatin1() + "\">";
        if (t.Style & fsBold) Ascii("<b>");
        if (t.Style & fsItalic) Ascii("<i>");
        if (t.Style & fsUnderline) Ascii("<u>");
        if (t.Style & fsStrikeOut) Ascii("<s>");
        if (t.VShift > 0) Ascii("<sup>");
        if (t.VShift < 0) Ascii("<sub>");
        if (HasBackColor(t))
            m_out += "<span style=\"background-color: " + ColorToHtml(t.BackColor).toLatin1() + "\">";
    }
    static bool HasBackColor(const RVTextStyle &t) { return t.BackColor != kColorNone && t.BackColor != kColorDefault; }
    void CloseFont(const RVTextStyle &t)
    {
        // Tests the same fields as OpenFont, so it must be given the same style, unchanged, for
        // the tags to nest properly.
        if (HasBackColor(t))
            Ascii("</span>");
        if (t.VShift < 0) Ascii("</sub>");
        if (t.VShift > 0) Ascii("</sup>");
        if (t.Style & fsStrikeOut) Ascii("</s>");
        if (t.Style & fsUnderline) Ascii("</u>");
        if (t.Style & fsItalic) Ascii("</i>");
        if (t.Style & fsBold) Ascii("</b>");
        Ascii("</font>");
    }

    // Gives the marker font as the value of a style attribute. Escaped writes only to the main
    // buffer, so the buffers are swapped around that one call; the second swap must follow
    // directly or later output would land in the wrong one.
    QByteArray MarkerFontCss(const RVListLevel &lv)
    {
        QByteArray css = "font-family: '";
        std::swap(css, m_out);
        Escaped(lv.FontName);
        std::swap(css, m_out);
        css += "'; font-size: " + QByteArray::number(lv.FontSize) + "pt; color: " + ColorToHtml(lv.FontColor).toLatin1() + ';';
        return css;
    }

    // One list element that is still open. Entries are added one level at a time from 0 and
    // removed only from the end, so an entry's position in the vector equals its level.
    struct OpenList {
        int ListNo, Level;
        // Remembers which tag was opened, since the closing tag is written when another item is
        // current.
        bool Ordered;
    };

    // Closes from the innermost list outwards until the given number remain; 0 closes them all.
    void CloseLists(std::vector<OpenList> &lists, size_t keep)
    {
        while (lists.size() > keep) {
            Ascii(lists.back().Ordered ? "</ol>" : "</ul>");
            m_out += kHtmlCrLf;
            lists.pop_back();
        }
    }

    // Writes the opening tag of the paragraph that item i begins, and first brings the open lists
    // into line with it. A marker whose level cannot be found, or markers wanted as text, gives an
    // ordinary paragraph. The caller must have closed the previous paragraph, since inItem is
    // changed here.
    void OpenParagraph(const RVDocument &doc, int i, std::vector<OpenList> &lists, bool &inItem)
    {
        const RVItem &item = doc.GetItem(i);
        const bool asList = item.StyleNo == rvsListMarker && !(m_opt.SaveOptions & rvsoListMarkersAsText) &&
                            ListLevelOf(m_style, item.Marker);
        if (!asList) {
            CloseLists(lists, 0);
            inItem = false;
        } else {
            const int level = qBound(0, item.Marker.Level, 8);
            // Closes deeper levels, and the same level if it belongs to another list. With levels
            // 0 to 2 of list 3 open, a level 1 marker of list 3 closes only level 2; one of list 4
            // closes levels 2 and 1 and then opens a new level 1.
            while (!lists.empty() && (lists.back().Level > level ||
                                      (lists.back().Level == level && lists.back().ListNo != item.Marker.ListNo)))
                CloseLists(lists, lists.size() - 1);
            const RVListLevel *lv = ListLevelOf(m_style, item.Marker);
            const bool ordered = lv->ListType != rvlstBullet && lv->ListType != rvlstText;
            // Opens each level missing on the way down, so a first marker at level 2 writes three
            // list tags. The outer ones take the kind of the marker's own level.
            while (lists.empty() || lists.back().Level < level) {
                const int newLevel = lists.empty() ? 0 : lists.back().Level + 1;
                Ascii(ordered ? "<ol" : "<ul");
                if (ordered) {
                    // A list that goes on after other paragraphs starts at the number it has reached.
                    // The start comes before the type: some readers drop a start that follows it.
                    const int start = newLevel == level ? m_counter.Peek(item.Marker)
                                                        : (item.Marker.UseStartFrom ? item.Marker.StartFrom : lv->StartFrom);
                    if (start != 1)
                        m_out += " start=\"" + QByteArray::number(start) + '"';
                    // The list type indexes this table directly; the clamp keeps it within 1 to 5,
                    // so the empty first entry is never chosen.
                    static const char *types[] = {"", "1", "a", "A", "i", "I"};
                    m_out += " type=\"" + QByteArray(types[qBound(1, lv->ListType, 5)]) + '"';
                }
                Ascii(">");
                lists.push_back({item.Marker.ListNo, newLevel, ordered});
            }
            Ascii("<li");
            if (m_css)
                m_out += " class=\"ps" + QByteArray::number(item.ParaNo) + " ls" + QByteArray::number(item.Marker.ListNo) +
                         '_' + QByteArray::number(level) + '"';
            // The browser draws the marker in the item's font: the list level's, not the page's.
            m_out += " style=\"" + MarkerFontCss(*lv) + '"';
            Ascii(">");
            inItem = true;
            return;
        }
        Ascii("<p");
        const RVListLevel *markerLevel = item.StyleNo == rvsListMarker ? ListLevelOf(m_style, item.Marker) : nullptr;
        if (m_css) {
            m_out += " class=\"ps" + QByteArray::number(item.ParaNo) + '"';
            if (markerLevel) // markers as text: the paragraph keeps the list level's indents
                m_out += " style=\"" + RVHtmlWriter::ListLevelIndentCss(*markerLevel, m_opt.RightToLeft).toLatin1() + '"';
        } else if (m_style.ParaStyles.IsValid(item.ParaNo)) {
            const RVParaStyle &ps = m_style.ParaStyles[item.ParaNo];
            // Left alignment has no entry and writes no attribute.
            static const char *align[] = {nullptr, "center", "right", "justify"};
            const int a = qBound(0, ps.Alignment, 3);
            if (align[a])
                m_out += " align=\"" + QByteArray(align[a]) + '"';
            // For a marker written as text the list level's indents replace the paragraph's first
            // and left indents; adding both would shift it twice. The right indent still comes
            // from the paragraph.
            QString css = markerLevel ? RVHtmlWriter::ListLevelIndentCss(*markerLevel, m_opt.RightToLeft) : QString();
            if (!markerLevel && (ps.FirstIndent || ps.LeftIndent))
                css += QStringLiteral("text-indent: %1px; margin-left: %2px;").arg(ps.FirstIndent).arg(ps.LeftIndent);
            if (ps.RightIndent)
                css += QStringLiteral(" margin-right: %1px;").arg(ps.RightIndent);
            if (ps.BackgroundColor != kColorNone && ps.BackgroundColor != kColorDefault)
                css += QStringLiteral(" background-color: %1;").arg(ColorToHtml(ps.BackgroundColor));
            // The optional parts start with a space, so the first one present would leave a
            // leading blank without the trim.
            if (!css.isEmpty())
                m_out += " style=\"" + css.trimmed().toLatin1() + '"';
        }
        Ascii(">");
    }

    // Walks one document, either the page or a table cell. The open lists and the paragraph state
    // are local, so a cell cannot close lists of the text around it, while the style sheet and the
    // counters stay those of the whole run.
    void WriteDoc(const RVDocument &doc, int depth)
    {
        std::vector<OpenList> lists;
        bool paraOpen = false, inItem = false, paraEmpty = true;
        int emptyStyle = -1; // text style of an empty paragraph's empty item, kept for reading back
        // Ends the open paragraph, if there is one. It must run before OpenParagraph, because
        // inItem still has to describe the old paragraph for the closing tag to match.
        auto closePara = [&] {
            if (!paraOpen)
                return;
            // A paragraph without visible content would collapse in the browser, so it gets a line
            // break, in the style of its empty text item when there was one.
            if (paraEmpty && emptyStyle >= 0 && m_css) {
                m_out += "<span class=\"ts" + QByteArray::number(emptyStyle) + "\"><br></span>";
            } else if (paraEmpty && emptyStyle >= 0) {
                OpenFont(m_style.TextStyles[emptyStyle]);
                Ascii("<br>");
                CloseFont(m_style.TextStyles[emptyStyle]);
            } else if (paraEmpty) {
                Ascii("<br>");
            }
            Ascii(inItem ? "</li>" : "</p>");
            m_out += kHtmlCrLf;
            paraOpen = false;
        };
        for (int i = 0; i < doc.ItemCount(); ++i) {
            const RVItem &item = doc.GetItem(i);
            // A table stands outside paragraphs and lists, so both are closed first. An item
            // without table data still ends them but writes nothing.
            if (item.StyleNo == rvsTable) {
                closePara();
                CloseLists(lists, 0);
                if (item.Table)
                    WriteTable(*item.Table, depth);
                continue;
            }
            if (item.StyleNo == rvsPageBreak) {
                closePara();
                CloseLists(lists, 0);
                Ascii("<div style=\"page-break-before: always\"></div>");
                m_out += kHtmlCrLf;
                continue;
            }
            // Only a break that begins a paragraph is a rule. One inside an open paragraph goes on
            // to WriteItem, which writes a line break for it.
            if (item.StyleNo == rvsBreak && (item.ParaStart || !paraOpen)) {
                closePara();
                CloseLists(lists, 0);
                // The thickness is at least 1, even if the item stores zero or less.
                m_out += "<hr noshade size=\"" + QByteArray::number(qMax(1, item.Break.Width)) + '"';
                if (item.Break.Color != kColorNone)
                    m_out += " color=\"" + ColorToHtml(item.Break.Color, true).toLatin1() + '"';
                Ascii(">");
                m_out += kHtmlCrLf;
                continue;
            }
            // Must be tested before the ordinary paragraph start below, which would take the same
            // item and wrap it in a styled paragraph.
            if ((item.ParaStart || !paraOpen) && IsMarkerParagraph(doc, i)) {
                closePara();
                CloseLists(lists, 0);
                WriteCheckpoint(item);
                Ascii("<div>");
                Escaped(item.Text);
                Ascii("</div>");
                m_out += kHtmlCrLf;
                continue;
            }
            // Besides a marked start, an item with no open paragraph begins one. This covers the
            // first item and text that directly follows a table, page break or rule.
            if (item.ParaStart || !paraOpen) {
                closePara();
                OpenParagraph(doc, i, lists, inItem);
                paraOpen = true;
                paraEmpty = true;
                emptyStyle = -1;
            } else if (item.LineBreak) {
                Ascii("<br>");
            }
            // A single visible item is enough to make the paragraph non-empty. If there are
            // several empty text items, the style of the last valid one is kept.
            if (WriteItem(doc, i, inItem))
                paraEmpty = false;
            else if (item.IsText() && item.Text.isEmpty() && m_style.TextStyles.IsValid(item.StyleNo))
                emptyStyle = item.StyleNo;
        }
        closePara();
        CloseLists(lists, 0);
    }

    // A text item that makes up its paragraph alone and is one of the marker texts.
    bool IsMarkerParagraph(const RVDocument &doc, int i) const
    {
        if (m_opt.MarkerParagraphs.isEmpty())
            return false;
        const RVItem &item = doc.GetItem(i);
        if (!item.IsText() || !m_opt.MarkerParagraphs.contains(item.Text))
            return false;
        // The paragraph consists of this item alone if the document ends here or the next item
        // starts another paragraph. The caller has already checked that this item begins one.
        return i + 1 >= doc.ItemCount() || doc.GetItem(i + 1).ParaStart;
    }

    void WriteCheckpoint(const RVItem &item)
    {
        if (!item.Checkpoint || item.Checkpoint->Name.isEmpty())
            return;
        Ascii("<a name=\"");
        Escaped(item.Checkpoint->Name);
        Ascii("\"></a>");
    }

    // Writes the item; false when it wrote nothing visible.
    bool WriteItem(const RVDocument &doc, int i, bool inListItem)
    {
        // The checkpoint goes first, so that a jump lands before the content. It does not count as
        // visible, so a paragraph holding only an anchor still gets its line break.
        const RVItem &item = doc.GetItem(i);
        WriteCheckpoint(item);
        switch (item.StyleNo) {
        case rvsTab: Ascii("&nbsp;&nbsp;&nbsp;&nbsp;"); return true;
        case rvsBreak: Ascii("<br>"); return true;
        case rvsListMarker: {
            // The number is taken even when the browser draws the marker itself. Otherwise the
            // counter would fall behind, and a list reopened after other paragraphs would start
            // too low.
            const int number = m_counter.Next(item.Marker);
            if (inListItem)
                return false;
            const RVListLevel *lv = ListLevelOf(m_style, item.Marker);
            if (!lv)
                return false;
            // Only the font, size and colour come from the list level; the remaining fields keep
            // their defaults.
            RVTextStyle t;
            t.FontName = lv->FontName;
            t.Size = lv->FontSize;
            t.Color = lv->FontColor;
            QString text = lv->MarkerText(number);
            if (m_css) {
                m_out += "<span style=\"font-family: '" + lv->FontName.toUtf8() + "'; font-size: " +
                         QByteArray::number(lv->FontSize) + "pt; color: " + ColorToHtml(lv->FontColor).toLatin1() + ";\">";
                Escaped(text);
                Ascii("</span>&nbsp;");
            } else {
                OpenFont(t);
                Escaped(text);
                CloseFont(t);
                Ascii("&nbsp;");
            }
            return true;
        }
        case rvsPicture: return WritePicture(doc, i, false);
        case rvsHotPicture: return WritePicture(doc, i, true);
        case rvsControl: {
            // The control's HTML comes wholly from the handler and is written as markup. With no
            // handler or no control, or an empty answer, the item counts as invisible.
            if (m_opt.OnSaveComponentToFile && item.Control) {
                QString outStr;
                m_opt.OnSaveComponentToFile(doc, i, item.Control.get(), rvsfHTML, outStr);
                Raw(outStr);
                return !outStr.isEmpty();
            }
            return false;
        }
        default: break;
        }
        if (!item.IsText())
            return false;
        const RVTextStyle *ts = m_style.TextStyles.IsValid(item.StyleNo) ? &m_style.TextStyles[item.StyleNo] : nullptr;
        if (item.Text.isEmpty())
            return false;
        QByteArray href;
        bool link = false;
        // Only a style marked as a jump can make a link, and an empty target turns the item back
        // into plain text.
        if (ts && ts->Jump)
            link = LinkTarget(doc, i, href);
        if (m_css) {
            // Raised and lowered text in <sup> and <sub> inside the styled element: word
            // processors take the shift from the element only, and drop it when a class of the
            // element itself says anything about the vertical alignment.
            const char *shift = !ts || ts->VShift == 0 ? nullptr : (ts->VShift > 0 ? "sup" : "sub");
            if (link)
                m_out += "<a class=\"ts" + QByteArray::number(item.StyleNo) + "\" href=\"" + href + "\">";
            else
                m_out += "<span class=\"ts" + QByteArray::number(item.StyleNo) + "\">";
            if (shift)
                m_out += QByteArray("<") + shift + '>';
            StyledText(item.Text, item.StyleNo);
            if (shift)
                m_out += QByteArray("</") + shift + '>';
            Ascii(link ? "</a>" : "</span>");
        } else {
            if (link)
                m_out += "<a href=\"" + href + "\">";
            if (ts)
                OpenFont(*ts);
            StyledText(item.Text, item.StyleNo);
            if (ts)
                CloseFont(*ts);
            if (link)
                Ascii("</a>");
        }
        return true;
    }

    // The href of a link item; false when there is no link. A handler's target is markup
    // the caller made (it may close the attribute on purpose); a bare tag is escaped.
    bool LinkTarget(const RVDocument &doc, int i, QByteArray &href)
    {
        QString target = doc.GetItem(i).Tag, extras;
        QByteArray saved;
        // Collects the target in the main buffer while the real output waits in the local one,
        // because Raw and Escaped write only there. After the second swap the local holds the
        // finished attribute value.
        std::swap(saved, m_out);
        if (m_opt.OnWriteHyperlink) {
            m_opt.OnWriteHyperlink(doc, i, rvsfHTML, target, extras);
            Raw(target);
        } else {
            Escaped(target);
        }
        std::swap(saved, m_out);
        href = saved;
        return !target.isEmpty();
    }

    // Writes the picture to a file and returns its name relative to the folder, as used in src.
    // Gives an empty string when the picture yields no data, and throws when the file cannot be
    // placed or written.
    QString SavePictureFile(const RVPicture &picture)
    {
        const EncodedPicture enc = PictureForExport(picture, true, false);
        if (enc.Data.isEmpty())
            return QString();
        const QString ext = enc.Format == "jpeg" ? QStringLiteral(".jpg") : QLatin1Char('.') + QString::fromLatin1(enc.Format);
        QString prefix = m_opt.ImagesPrefix;
        // The prefix becomes part of a URL, where folders are separated by forward slashes.
        prefix.replace(QLatin1Char('\\'), QLatin1Char('/'));
        RVHtmlPictureFiles *shared = m_opt.PictureFiles;
        QByteArray key;
        if (shared) {
            // Equal pictures share a file only if folder, prefix and extension agree too, because
            // the stored name is relative to these. The hash covers the encoded data, not the
            // picture object.
            key = (m_folder + QLatin1Char('\n') + prefix + ext + QLatin1Char('\n')).toUtf8() +
                  QCryptographicHash::hash(enc.Data, QCryptographicHash::Sha256);
            if (const auto it = shared->Written.constFind(key); it != shared->Written.constEnd())
                return *it;
        }
        // A shared record carries the numbering on across several writers; without one each writer
        // starts at 1. With the prefix "img/p" the first JPEG is "img/p1.jpg".
        const QString rel = prefix + QString::number(shared ? ++shared->Count : ++m_imageCount) + ext;
        // Without a folder nothing is saved, yet the name is still numbered and returned, so the
        // HTML refers to the file as if it were there.
        if (!m_folder.isEmpty()) {
            const std::optional<QString> path = SafeJoin(m_folder, rel);
            if (!path)
                throw Exception(QStringLiteral("The picture name %1 leaves the folder %2.").arg(rel, m_folder));
            // The prefix may contain folders of its own, so the folder of the final path is
            // created, not just the base folder.
            QDir().mkpath(QFileInfo(*path).absolutePath());
            CheckedFile f(*path);
            if (!f.open(QIODevice::WriteOnly) || f.write(enc.Data) != enc.Data.size() || !f.commit())
                throw Exception(QStringLiteral("The picture %1 could not be written: %2").arg(*path, f.errorString()));
        }
        // Recorded only after the file was written, since a failure above throws; a later equal
        // picture can then rely on the entry.
        if (shared)
            shared->Written.insert(key, rel);
        return rel;
    }

    bool WritePicture(const RVDocument &doc, int i, bool hot)
    {
        const RVItem &item = doc.GetItem(i);
        QString location;
        bool doDefault = true;
        // The handler can supply a location of its own, which is then used as given. If it leaves
        // the location empty, the picture is saved here unless it also cleared the flag; in that
        // case nothing is written.
        if (m_opt.OnHTMLSaveImage)
            m_opt.OnHTMLSaveImage(doc, i, item.Picture, location, doDefault);
        if (doDefault && location.isEmpty())
            location = SavePictureFile(item.Picture);
        if (location.isEmpty())
            return false;
        QByteArray href;
        const bool link = hot && LinkTarget(doc, i, href);
        if (link)
            m_out += "<a href=\"" + href + "\">";
        Ascii("<img src=\"");
        Escaped(location);
        Ascii("\"");
        if (m_opt.SaveOptions & rvsoImageSizes) {
            // The size comes from the item's display size, not from the encoded file.
            const QSize s = item.Picture.DisplaySize();
            m_out += " width=\"" + QByteArray::number(s.width()) + "\" height=\"" + QByteArray::number(s.height()) + '"';
        }
        const QString alt = item.ExtraStr.value(rvespAlt);
        Ascii(" alt=\"");
        Escaped(alt);
        Ascii("\"");
        if (item.VAlign == rvvaMiddle || item.VAlign == rvvaAbsMiddle)
            Ascii(" align=\"middle\"");
        else if (item.VAlign == rvvaAbsTop)
            Ascii(" align=\"top\"");
        Ascii(" border=\"0\">");
        if (link)
            Ascii("</a>");
        return true;
    }

    // Positive widths are pixels, negative ones percent (at most 100).
    static QByteArray WidthAttribute(int width)
    {
        if (width > 0)
            return " width=\"" + QByteArray::number(width) + '"';
        // -50 gives 50%, and -150 is held at 100%. The limit is tested before negating, so even
        // the smallest int is handled.
        if (width < 0)
            return " width=\"" + QByteArray::number(width < -100 ? 100 : -width) + "%\"";
        return QByteArray();
    }

    // A cell's borders side by side, for cells whose borders the table's border attribute
    // does not draw (tables read from other programs carry them on their cells).
    static QByteArray CellBorderCss(const RVTable &t, const RVTableCell &cell)
    {
        const QByteArray line = QByteArray::number(qBound(1, t.CellBorderWidth, 20)) + "px solid " +
                                ColorToHtml(CellBorderColorOf(t, cell)).toLatin1();
        // Gives the common line if the tested side is visible and the width is positive, else
        // "none". Given the full mask it is true for any visible side, which is why the short form
        // is used only when the sides agree.
        auto side = [&](int bit) { return t.CellBorderWidth > 0 && (cell.VisibleBorders & bit) ? line : QByteArray("none"); };
        if ((cell.VisibleBorders & rvcbAll) == rvcbAll || (cell.VisibleBorders & rvcbAll) == 0 || t.CellBorderWidth <= 0)
            return "border: " + side(rvcbAll);
        // With only the top visible this gives a line for border-top and "none" for the other
        // three, so the table's border attribute does not draw them.
        return "border-top: " + side(rvcbTop) + "; border-right: " + side(rvcbRight) + "; border-bottom: " + side(rvcbBottom) +
               "; border-left: " + side(rvcbLeft);
    }

    void WriteTable(const RVTable &t, int depth)
    {
        m_out += "<table border=\"" + QByteArray::number(t.BorderWidth) + "\" cellpadding=\"" +
                 QByteArray::number(t.CellPadding) + "\" cellspacing=\"" + QByteArray::number(t.CellSpacing) + '"';
        m_out += WidthAttribute(t.BestWidth);
        if (t.Color != kColorNone)
            m_out += " bgcolor=\"" + ColorToHtml(t.Color, true).toLatin1() + '"';
        if (t.BorderWidth > 0 && t.BorderColor != kColorNone)
            m_out += " bordercolor=\"" + ColorToHtml(t.BorderColor, true).toLatin1() + '"';
        // Cells with borders of their own share one line with their neighbours, as the
        // editor draws them.
        bool ownBorders = false;
        // One cell that departs from the table's borders is enough, and the search stops there. It
        // has to finish before the opening tag ends, since the result is an attribute of the
        // table.
        for (int r = 0; r < t.RowCount() && !ownBorders; ++r)
            for (int c = 0; c < t.ColCount() && !ownBorders; ++c)
                if (const RVTableCell *cell = t.Cell(r, c))
                    ownBorders = !CellBordersFollowTable(t, *cell);
        if (ownBorders)
            m_out += " style=\"border-collapse: collapse\"";
        Ascii(">");
        m_out += kHtmlCrLf;
        for (int r = 0; r < t.RowCount(); ++r) {
            Ascii("<tr>");
            m_out += kHtmlCrLf;
            for (int c = 0; c < t.ColCount(); ++c) {
                const RVTableCell *cell = t.Cell(r, c);
                // Grid positions without a cell write no tag.
                if (!cell)
                    continue;
                Ascii("<td");
                // Spans never reach past the grid, whatever a damaged page stored.
                const int colSpan = qBound(1, cell->ColSpan, t.ColCount() - c);
                const int rowSpan = qBound(1, cell->RowSpan, t.RowCount() - r);
                if (colSpan > 1) m_out += " colspan=\"" + QByteArray::number(colSpan) + '"';
                if (rowSpan > 1) m_out += " rowspan=\"" + QByteArray::number(rowSpan) + '"';
                m_out += WidthAttribute(cell->BestWidth);
                if (cell->Color != kColorNone) m_out += " bgcolor=\"" + ColorToHtml(cell->Color, true).toLatin1() + '"';
                // Values other than 1 and 2 mean top, and it is written out because browsers
                // centre cell content vertically by default.
                m_out += cell->VAlign == 1 ? " valign=\"middle\"" : (cell->VAlign == 2 ? " valign=\"bottom\"" : " valign=\"top\"");
                // A borderless table with borderless cells needs no word on them.
                if (!CellBordersFollowTable(t, *cell) &&
                    (t.BorderWidth > 0 || (t.CellBorderWidth > 0 && (cell->VisibleBorders & rvcbAll) != 0)))
                    m_out += " style=\"" + CellBorderCss(t, *cell) + '"';
                Ascii(">");
                WriteDoc(cell->Doc, depth + 1);
                Ascii("</td>");
                m_out += kHtmlCrLf;
            }
            Ascii("</tr>");
            m_out += kHtmlCrLf;
        }
        Ascii("</table>");
        m_out += kHtmlCrLf;
    }

    const RVDocument &m_doc;
    // The style of the outer document, used for the text of table cells as well.
    const RVStyle &m_style;
    QString m_folder;
    const RVHtmlSaveOptions &m_opt;
    bool m_css, m_utf8;
    // Must stay declared before m_fileCache: members are initialised in declaration order, and the
    // cache is built from this value.
    int m_fileCp;
    CodePageCache m_fileCache;
    // Caches for pages chosen by text styles, filled on demand; the file's own page has the
    // separate cache above.
    std::map<int, CodePageCache> m_caches;
    // One counter for the whole run, so numbering follows the order in which items are written,
    // table cells included.
    ListCounter m_counter;
    int m_imageCount = 0;
    QByteArray m_out;
};

// A failed open, a short write or a failed commit all raise the same exception, so a normal return
// means that every byte was accepted.
void SaveFile(const QString &path, const QByteArray &bytes)
{
    CheckedFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("The HTML file %1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace

namespace {
// The local static is built at first use, so a hook can be set during start-up whatever the order
// in which other globals are initialised.
RVHtmlWriter::OptionsHook &HtmlOptionsHook()
{
    static RVHtmlWriter::OptionsHook hook;
    return hook;
}
} // namespace

// Replaces the previous hook for the whole process; hooks are not chained.
void RVHtmlWriter::SetOptionsHook(OptionsHook hook) { HtmlOptionsHook() = std::move(hook); }

// Accepts only the full text of an entry. "1252 ANSI - Latin I" gives 1252, while "1252" alone
// gives -1, which StyledText takes as a sign to use the style's charset.
int RVHtmlWriter::CodePageOfTableEntry(const QString &description)
{
    // Each string is both the key to match and the source of the result, which is the number
    // before its first space. A new entry must therefore begin with its code page and a space.
    static const char *const kTable[] = {
        "0 Default ANSI code page",
        "1 Default OEM code page",
        "874 ANSI/OEM - Thai (same as 28605, ISO 8859-15)",
        "932 ANSI/OEM - Japanese, Shift-JIS",
        "936 ANSI/OEM - Simplified Chinese (PRC, Singapore)",
        "949 ANSI/OEM - Korean (Unified Hangeul Code)",
        "950 ANSI/OEM - Traditional Chinese (Taiwan; Hong Kong SAR, PRC)",
        "1250 ANSI - Central European",
        "1251 ANSI - Cyrillic",
        "1252 ANSI - Latin I",
        "1253 ANSI - Greek",
        "1254 ANSI - Turkish",
        "1255 ANSI - Hebrew",
        "1256 ANSI - Arabic",
        "1257 ANSI - Baltic",
        "1258 ANSI/OEM - Vietnamese",
    };
    for (const char *entry : kTable)
        if (description == QLatin1String(entry))
            return QString::fromLatin1(entry).section(QLatin1Char(' '), 0, 0).toInt();
    return -1;
}

QByteArray RVHtmlWriter::SaveHTMLToBytes(const RVDocument &doc, const QString &folder,
                                         const RVHtmlSaveOptions &givenOptions, bool useCss)
{
    // The hook works on a copy, so the caller's options stay as they were. The writer keeps a
    // reference to this copy, which lives until the run is over.
    RVHtmlSaveOptions options = givenOptions;
    if (HtmlOptionsHook())
        HtmlOptionsHook()(options);
    HtmlWriter w(doc, folder, options, useCss);
    return w.Run();
}

void RVHtmlWriter::SaveHTML(const RVDocument &doc, const QString &path, const RVHtmlSaveOptions &options)
{
    // The bytes are produced first, so pictures are saved into the page's folder before the HTML
    // file is opened, and a picture that fails leaves the page file untouched. This form uses font
    // tags and attributes.
    SaveFile(path, SaveHTMLToBytes(doc, QFileInfo(path).absolutePath(), options, false));
}

void RVHtmlWriter::SaveHTMLEx(const RVDocument &doc, const QString &path, const RVHtmlSaveOptions &options)
{
    // Differs from SaveHTML only in the last argument, which selects the style sheet.
    SaveFile(path, SaveHTMLToBytes(doc, QFileInfo(path).absolutePath(), options, true));
}

QString RVHtmlWriter::ListLevelIndentCss(const RVListLevel &level, bool rightToLeft)
{
    const int m = level.MarkerIndent, l = level.LeftIndent;
    const QString side = rightToLeft ? QStringLiteral("right") : QStringLiteral("left");
    // With the marker at or beyond the text indent, a plain first-line indent is enough: marker 40
    // and left 20 give a text-indent of 20px and a margin of 20px.
    if (m >= l)
        return QStringLiteral("text-indent: %1px; margin-%2: %3px;").arg(m - l).arg(side).arg(l);
    // A hanging marker: with marker 10 and left 34 the margin is 10, the padding 24 and the
    // text-indent -24, so the first line starts at 10 and the following lines at 34.
    return QStringLiteral("text-indent: %1px; padding-%2: %3px; margin-%2: %4px;").arg(m - l).arg(side).arg(l - m).arg(m);
}

// Reads only the leading digits, so unlike CodePageOfTableEntry it accepts descriptions outside
// the table. "1251 ANSI - Cyrillic" gives 1251.
int RVHtmlWriter::CodePageOfDescription(const QString &description, int fallback)
{
    int end = 0;
    while (end < description.size() && description[end].isDigit())
        ++end;
    bool ok = false;
    const int cp = description.left(end).toInt(&ok);
    // Text without leading digits, a number too large for an int, and the default entries 0 and 1
    // all give the fallback. Whether the page is supported is not checked here.
    if (!ok || cp <= 1)
        return fallback;
    return cp;
}

} // namespace qv
