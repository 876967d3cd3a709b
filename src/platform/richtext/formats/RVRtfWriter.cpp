/*
 * Turns a page document and its style sheet into one RTF byte string, and can put that string into
 * a file. A first walk over the sheet, the items and the table cells gathers fonts, colours and
 * list restarts, because RTF keeps these in header tables and the body refers to them by number.
 * The header is then written, followed by the body, which goes item by item and calls itself for
 * the document inside a table cell. Whatever the body refers to must therefore be registered
 * before the header goes out. All output ends up in one shared buffer.
 */
#include "platform/richtext/formats/RVRtfWriter.h"

#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include "platform/system/CheckedFile.h"
#include <QSet>
#include <QStringList>
#include <map>

namespace qv {

namespace {

// An inch is 1440 twips, and 1440 / 96 = 15.
constexpr int kTwipsPerPixel = 15; // 96 pixels per inch
constexpr int kMaxWidth = 20000;     // pixels: wider cells and tables are damage
// Works out to 1584000 twips, which fits an int, so a position capped by it can be narrowed from
// 64 bits without loss.
constexpr qint64 kMaxTwips = 31680 * 50; // beyond any page (22 inches is RTF's largest)
const QByteArray kCrLf("\r\n");

// Nothing is put after the number, so the caller has to go on with a backslash, brace, semicolon
// or space. A digit of following text would otherwise be read as part of the number.
void AppendNumber(QByteArray &out, const char *word, int n)
{
    out += word;
    out += QByteArray::number(n);
}

void AppendHexByte(QByteArray &out, uchar b)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\'";
    out += hex[b >> 4];
    out += hex[b & 15];
}

// Non-ASCII characters of text as \'hh (when the code page holds them) or \uN?.
void AppendChar(QByteArray &out, const QString &chars, CodePageCache &cp, bool duplicateUnicode)
{
    // An empty result counts as "the code page lacks this character" and leads to the Unicode form
    // below.
    const QByteArray bytes = cp.Encode(chars);
    if (!bytes.isEmpty() && !duplicateUnicode) {
        for (char b : bytes)
            AppendHexByte(out, uchar(b));
        return;
    }
    for (QChar ch : chars) {
        AppendNumber(out, "\\u", int(qint16(ch.unicode())));
        if (bytes.size() == 1 && chars.size() == 1)
            AppendHexByte(out, uchar(bytes[0]));
        else
            out += '?';
    }
}

// With escapeSyntax off, ASCII passes through untouched, so text that already is RTF keeps its
// control words and braces while other characters still become 7-bit. With it on, the text is
// literal and can't open or close groups.
void AppendEscaped(QByteArray &out, const QString &text, CodePageCache &cp, bool duplicateUnicode, bool escapeSyntax)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = text[i];
        const ushort u = ch.unicode();
        if (u < 0x80) {
            if (escapeSyntax) {
                if (u == '\\' || u == '{' || u == '}') {
                    out += '\\';
                    out += char(u);
                    continue;
                }
                // Must come before the test for control characters, which would drop the tab. The
                // space ends the control word and isn't part of the text.
                if (u == '\t') {
                    out += "\\tab ";
                    continue;
                }
                if (u < 0x20)
                    continue; // line breaks never stand inside items
            }
            out += char(u);
        } else if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            // Both halves go together so that the code page is asked about the whole character. A
            // surrogate without its partner falls to the last branch and is written as a unit of
            // its own.
            AppendChar(out, text.mid(i, 2), cp, duplicateUnicode);
            ++i;
        } else {
            AppendChar(out, QString(ch), cp, duplicateUnicode);
        }
    }
}

// Names of the RTF style sheet: the paragraph styles', then the text styles'. Word
// processors identify styles by name across both kinds, map some names onto built-in styles
// and drop direct formatting equal to the named style's, so every name written is non-empty
// and unique, and a text style never takes a built-in paragraph name. A name that had to
// change carries the style's kind and number in brackets, which the reader takes off again.
QStringList SheetNames(const RVStyle &style)
{
    // Entries are in lower case because they are compared with the lower-cased key.
    static const QSet<QString> builtIn = {
        QStringLiteral("normal"), QStringLiteral("default"), QStringLiteral("standard"),
        QStringLiteral("default paragraph font"), QStringLiteral("default paragraph style"),
        QStringLiteral("default style"), QStringLiteral("text body"), QStringLiteral("body text"),
        QStringLiteral("heading"), QStringLiteral("title"), QStringLiteral("subtitle"),
        QStringLiteral("hyperlink"), QStringLiteral("internet link"), QStringLiteral("caption"),
        QStringLiteral("list"), QStringLiteral("footnote text"), QStringLiteral("header"), QStringLiteral("footer"),
    };
    QStringList names;
    QSet<QString> used;
    // A text style 3 called "Normal" is written as "Normal [text style 3]", and an unnamed
    // paragraph style 0 as "[paragraph style 0]". Comparison ignores case and outer spaces, while
    // the written name keeps its case.
    auto add = [&](const QString &name, bool text, int index) {
        const QString trimmed = name.trimmed();
        QString key = trimmed.toLower();
        const bool reserved = text && (builtIn.contains(key) || key.startsWith(QLatin1String("heading ")));
        QString written = trimmed;
        if (trimmed.isEmpty() || reserved || used.contains(key)) {
            const QString tag = (text ? QStringLiteral("[text style %1]") : QStringLiteral("[paragraph style %1]")).arg(index);
            written = trimmed.isEmpty() ? tag : trimmed + QLatin1Char(' ') + tag;
            key = written.toLower();
        }
        used.insert(key);
        names << written;
    };
    // Paragraph styles go first, so in a clash between the two kinds the text style is the one
    // that gets the tag. The order also fixes the positions: text style i is found at the
    // paragraph style count plus i.
    for (int i = 0; i < style.ParaStyles.Count(); ++i)
        add(style.ParaStyles[i].StyleName, false, i);
    for (int i = 0; i < style.TextStyles.Count(); ++i)
        add(style.TextStyles[i].StyleName, true, i);
    return names;
}

// Holds the state of one save. The collected tables, list counter, page break count and output
// buffer carry over from call to call, so an object is good for a single Run.
class Writer {
public:
    // Document and options are kept by reference and must outlive the writer. A code page of zero
    // or less means 1252.
    Writer(const RVDocument &doc, const RVRtfSaveOptions &options)
        : m_doc(doc), m_style(doc.Style()), m_opt(options), m_docCp(options.CodePage > 0 ? options.CodePage : 1252)
    {
    }

    QByteArray Run()
    {
        // Has to precede WriteHeader: a colour or font first met in the body would get a number
        // that the header tables don't hold.
        CollectTables(m_doc, 0);
        // WriteLink puts this colour into links in bookmark mode. No style need use it, so it's
        // registered here while the colour table is still open.
        if (m_opt.LinkMode == rvrlBookmarks)
            m_blueIndex = ColorIndex(kColorBlue);
        WriteHeader();
        WriteDoc(m_doc, 0);
        // Closes the group that WriteHeader opened with \rtf1.
        m_out += "}";
        m_out += kCrLf;
        return m_out;
    }

private:
    // ---- tables of the header ----
    int FontIndex(const QString &name, int charset)
    {
        // Charset 1 stands for the default, so it's resolved to the charset of the document's code
        // page first. A font asked for both ways then shares one entry.
        const int cs = charset == 1 ? CodePageToCharset(m_docCp) : charset;
        const auto key = qMakePair(name.isEmpty() ? QStringLiteral("Arial") : name, cs);
        auto it = m_fontIndex.find(key);
        if (it != m_fontIndex.end())
            return it->second;
        // The position in m_fonts is the N of \fN, so entries may be appended but not reordered or
        // removed.
        const int index = int(m_fonts.size());
        m_fonts.push_back(key);
        m_fontIndex.emplace(key, index);
        return index;
    }

    int ColorIndex(int color)
    {
        // Both special values map to 0, the automatic colour. Callers mostly test for 0 and then
        // leave the colour word out.
        if (color == kColorNone || color == kColorDefault)
            return 0;
        auto it = m_colorIndex.find(color);
        if (it != m_colorIndex.end())
            return it->second;
        m_colors.push_back(color);
        // Taken after the push, so the first real colour gets 1.
        const int index = int(m_colors.size()); // 0 is "auto"
        m_colorIndex.emplace(color, index);
        return index;
    }

    // The sheet is shared by the document and its cells, so it's read once, at depth 0. Deeper
    // calls look only at the items of their cell.
    void CollectTables(const RVDocument &doc, int depth)
    {
        if (depth == 0) {
            for (const RVTextStyle &t : m_style.TextStyles) {
                FontIndex(t.FontName, t.Charset);
                ColorIndex(t.Color);
                ColorIndex(t.BackColor);
            }
            for (const RVParaStyle &p : m_style.ParaStyles) {
                ColorIndex(p.BorderColor);
                ColorIndex(p.BackgroundColor);
            }
            for (const RVListStyle &l : m_style.ListStyles)
                for (const RVListLevel &level : l.Levels) {
                    // Charset 2 is the symbol charset. The same choice is made wherever a marker's
                    // font is looked up, so that those calls find this entry and add no second
                    // one.
                    FontIndex(level.FontName, level.FontName == QLatin1String("Symbol") ? 2 : 1);
                    ColorIndex(level.FontColor);
                }
        }
        // Restart markers are remembered by address and in document order. The document must not
        // change until the save is over, or the pointers and the later lookup by address would
        // fail.
        for (const RVItem &item : doc.Items()) {
            // A list that starts again at a number of its own gets a list of its own.
            if (item.StyleNo == rvsListMarker && item.Marker.UseStartFrom && m_style.ListStyles.IsValid(item.Marker.ListNo))
                m_restarts.push_back(&item);
            if (item.StyleNo == rvsBreak)
                ColorIndex(item.Break.Color);
            if (item.StyleNo == rvsTable && item.Table) {
                const RVTable &t = *item.Table;
                ColorIndex(t.Color);
                ColorIndex(t.CellBorderColor);
                for (int r = 0; r < t.RowCount(); ++r)
                    for (int c = 0; c < t.ColCount(); ++c)
                        if (const RVTableCell *cell = t.Cell(r, c)) {
                            ColorIndex(cell->Color);
                            ColorIndex(cell->BorderColor);
                            CollectTables(cell->Doc, depth + 1);
                        }
            }
        }
    }

    // Entries are made on first use. References into a std::map stay valid when others are added,
    // so a caller may hold one cache while another is created.
    CodePageCache &Cache(int codePage)
    {
        auto it = m_caches.find(codePage);
        if (it == m_caches.end())
            it = m_caches.emplace(codePage, CodePageCache(codePage)).first;
        return it->second;
    }

    // A run is encoded in the code page of its font's charset, because a reader decodes \'hh bytes
    // by the charset of the font in force. An unknown style counts as charset 1.
    CodePageCache &TextCache(int styleNo)
    {
        const int charset = m_style.TextStyles.IsValid(styleNo) ? m_style.TextStyles[styleNo].Charset : 1;
        return Cache(CharsetToCodePage(charset, m_docCp));
    }

    void Escaped(const QString &text, CodePageCache &cp)
    {
        // The option to write Unicode beside the 8-bit form takes effect only here, for text runs;
        // names, list markers and link targets pass false.
        AppendEscaped(m_out, text, cp, m_opt.RTFOptions & rvrtfDuplicateUnicode, true);
    }
    // RTF code from callers and code styles: syntax kept, non-ASCII made 7-bit.
    void Raw(const QString &code)
    {
        AppendEscaped(m_out, code, Cache(m_docCp), false, false);
    }

    // Gives the full formatting of a text style. With withPlain it suits a run in the body;
    // without it, a style sheet entry or text that must keep the formatting of the group around
    // it.
    QByteArray CharProps(int styleNo, bool withPlain, bool withUnderline = true)
    {
        QByteArray s;
        // Resets what the previous run set. Only properties that differ from the default need to
        // be written after it.
        if (withPlain)
            s += "\\plain";
        if (!m_style.TextStyles.IsValid(styleNo))
            return s;
        const RVTextStyle &t = m_style.TextStyles[styleNo];
        // Paragraph and text styles share one number range: with 5 paragraph styles, text style 2
        // is \cs7. WriteHeader numbers its entries in the same way.
        if ((m_opt.RTFOptions & rvrtfSaveStyleSheet) && withPlain)
            AppendNumber(s, "\\cs", m_style.ParaStyles.Count() + styleNo);
        AppendNumber(s, "\\f", FontIndex(t.FontName, t.Charset));
        // \fs counts half points, so size 12 becomes \fs24.
        AppendNumber(s, "\\fs", qBound(1, t.Size, 1638) * 2);
        if (t.Style & fsBold) s += "\\b";
        if (t.Style & fsItalic) s += "\\i";
        if ((t.Style & fsUnderline) && withUnderline) s += "\\ul";
        if (t.Style & fsStrikeOut) s += "\\strike";
        if (t.StyleEx & rvfsAllCaps) s += "\\caps";
        // Only the sign of the shift survives; the distance is left to the reader's own
        // superscript and subscript.
        if (t.VShift > 0) s += "\\super";
        if (t.VShift < 0) s += "\\sub";
        if (t.CharScale != 100 && t.CharScale > 0) AppendNumber(s, "\\charscalex", t.CharScale);
        if (t.CharSpacing != 0) AppendNumber(s, "\\expndtw", t.CharSpacing * kTwipsPerPixel);
        if (const int cf = ColorIndex(t.Color)) AppendNumber(s, "\\cf", cf);
        // Text background on the runs only: a word processor that sees it in the style as well
        // takes the run's as "same as the style" and drops both.
        if (const int cb = ColorIndex(t.BackColor); cb && withPlain) AppendNumber(s, "\\chcbpat", cb);
        if (t.BiDiMode == rvbdRightToLeft) s += "\\rtlch";
        return s;
    }

    // Describes the line only. The caller puts the word for the side, such as \brdrt or \clbrdrl,
    // in front of it.
    static QByteArray BorderWords(int style, int width, int colorIndex)
    {
        QByteArray s;
        switch (style) {
        case rvbDouble: s += "\\brdrdb"; break;
        case rvbTriple: s += "\\brdrtriple"; break;
        case rvbThickInside: case rvbThickOutside: s += "\\brdrth"; break;
        default: s += "\\brdrs"; break;
        }
        // The width is held to 1 to 50 pixels, which gives 15 to 750 twips.
        AppendNumber(s, "\\brdrw", qBound(1, width, 50) * kTwipsPerPixel);
        if (colorIndex)
            AppendNumber(s, "\\brdrcf", colorIndex);
        return s;
    }

    // Starts with no reset of its own, so in the body it must follow \pard. Zero indents and
    // spaces can then be left out. An unknown paragraph style adds nothing.
    QByteArray ParaProps(int paraNo)
    {
        QByteArray s;
        if (!m_style.ParaStyles.IsValid(paraNo))
            return s;
        const RVParaStyle &p = m_style.ParaStyles[paraNo];
        if (m_opt.RTFOptions & rvrtfSaveStyleSheet)
            AppendNumber(s, "\\s", paraNo);
        switch (p.Alignment) {
        case rvaCenter: s += "\\qc"; break;
        case rvaRight: s += "\\qr"; break;
        case rvaJustify: s += "\\qj"; break;
        default: s += "\\ql"; break;
        }
        if (p.FirstIndent) AppendNumber(s, "\\fi", p.FirstIndent * kTwipsPerPixel);
        if (p.LeftIndent) AppendNumber(s, "\\li", p.LeftIndent * kTwipsPerPixel);
        if (p.RightIndent) AppendNumber(s, "\\ri", p.RightIndent * kTwipsPerPixel);
        if (p.SpaceBefore) AppendNumber(s, "\\sb", p.SpaceBefore * kTwipsPerPixel);
        if (p.SpaceAfter) AppendNumber(s, "\\sa", p.SpaceAfter * kTwipsPerPixel);
        switch (p.LineSpacingType) {
        case rvlsPercent:
            // With \slmult1 the value is a multiple of a single line of 240: 150 percent gives 240
            // * 150 / 100 = 360. Plain 100 percent is the default and needs no word.
            if (p.LineSpacing != 100 && p.LineSpacing > 0)
                AppendNumber(s, "\\sl", 240 * p.LineSpacing / 100), s += "\\slmult1";
            break;
        // A positive \sl with \slmult0 is a minimum height.
        case rvlsLineHeightAtLeast: AppendNumber(s, "\\sl", p.LineSpacing * kTwipsPerPixel), s += "\\slmult0"; break;
        // The minus sign is what tells a reader that the height is exact and not a minimum.
        case rvlsLineHeightExact: AppendNumber(s, "\\sl", -p.LineSpacing * kTwipsPerPixel), s += "\\slmult0"; break;
        // RTF has no word for a gap between lines, so the gap is added to a single line of 240
        // twips: 4 pixels give 240 + 60 = 300, as a minimum height.
        case rvlsSpaceBetween: AppendNumber(s, "\\sl", 240 + p.LineSpacing * kTwipsPerPixel), s += "\\slmult0"; break;
        default: break;
        }
        if (p.Options & rvpaoKeepWithNext) s += "\\keepn";
        if (p.Options & rvpaoKeepLinesTogether) s += "\\keep";
        if (p.BiDiMode == rvbdRightToLeft) s += "\\rtlpar";
        if (p.BorderStyle != rvbNone) {
            const QByteArray b = BorderWords(p.BorderStyle, p.BorderWidth, ColorIndex(p.BorderColor));
            if (p.BorderVisibleTop) s += "\\brdrt" + b;
            if (p.BorderVisibleLeft) s += "\\brdrl" + b;
            if (p.BorderVisibleBottom) s += "\\brdrb" + b;
            if (p.BorderVisibleRight) s += "\\brdrr" + b;
        }
        // Index 0 means no background of its own, and no shading word is written.
        if (const int bg = ColorIndex(p.BackgroundColor)) AppendNumber(s, "\\cbpat", bg);
        return s;
    }

    // Translates the list type into the numbers that \levelnfc uses. Types without a number, and
    // unknown ones, count as bullets.
    static int ListNumberFormat(int listType)
    {
        switch (listType) {
        case rvlstDecimal: return 0;
        case rvlstUpperRoman: return 1;
        case rvlstLowerRoman: return 2;
        case rvlstUpperAlpha: return 3;
        case rvlstLowerAlpha: return 4;
        default: return 23; // bullet
        }
    }

    // Appends the list table and the override table to m_out and fills m_restartLs, which
    // StartParagraph needs. It also asks for font numbers, so it must run before the font table is
    // written.
    void WriteListTables()
    {
        if (m_style.ListStyles.IsEmpty())
            return;
        QByteArray s = "{\\*\\listtable";
        // The sheet's lists, then one copy of a list for each marker that starts it again at
        // a number of its own: readers number paragraphs from the list table, not from their
        // text, and take a new list as a new start.
        const int lists = m_style.ListStyles.Count();
        // Numbers run on from the sheet's lists into the restarts. With two list styles and one
        // restart, the ids are 1000, 1001 and 1002, and the matching overrides \ls1, \ls2 and
        // \ls3.
        for (int l = 0; l < lists + int(m_restarts.size()); ++l) {
            const RVItem *restart = l < lists ? nullptr : m_restarts[size_t(l - lists)];
            const RVListStyle &list = m_style.ListStyles[restart ? restart->Marker.ListNo : l];
            s += "{\\list\\listtemplateid";
            s += QByteArray::number(1000 + l);
            if (list.Levels.size() <= 1)
                s += "\\listsimple";
            // RTF lists have at most nine levels; further ones are left out.
            for (size_t i = 0; i < list.Levels.size() && i < 9; ++i) {
                const RVListLevel &level = list.Levels[i];
                s += "{\\listlevel";
                AppendNumber(s, "\\levelnfc", ListNumberFormat(level.ListType));
                s += "\\leveljc0\\levelfollow0";
                // Only the level of the restarting marker takes the marker's number, bounded to 0
                // to 32767. The other levels of the copy keep the start value of their style.
                AppendNumber(s, "\\levelstartat",
                             restart && int(i) == qBound(0, restart->Marker.Level, 8) ? qBound(0, restart->Marker.StartFrom, 32767)
                                                                                   : level.StartFrom);
                // Level text: length-prefixed, the level number as placeholder \'0N.
                QByteArray text;
                // Counts characters of the level text as a reader sees them, a number placeholder
                // being one, and not the bytes of its escaped form.
                int len = 0;
                QString fmt = level.FormatString;
                if (level.FontName == QLatin1String("Symbol"))
                    fmt.replace(QChar(0x2022), QChar(0xB7)); // the bullet's place in the Symbol font
                // Relies on the numbered types lying next to each other in the enumeration, from
                // rvlstDecimal to rvlstUpperRoman.
                const bool numbered = level.ListType >= rvlstDecimal && level.ListType <= rvlstUpperRoman;
                if (numbered && !fmt.contains(QLatin1String("%s")))
                    fmt = QStringLiteral("%s") + fmt;
                QByteArray numbers;
                // For "(%s)" on level 0 the bracket makes len 1, the placeholder is noted at
                // position 2 and written as \'00, and the closing bracket makes len 3. The result
                // is the level text \'03(\'00) with the level numbers \'02.
                for (int k = 0; k < fmt.size(); ++k) {
                    if (numbered && fmt.mid(k, 2) == QLatin1String("%s")) {
                        numbers += "\\'";
                        // Positions count from 1, because the length byte takes place 0. They are
                        // written as two hex digits.
                        numbers += QByteArray::number(len + 1, 16).rightJustified(2, '0');
                        AppendHexByte(text, uchar(i));
                        // Steps over the "s" of the placeholder; the loop itself steps over the
                        // percent sign.
                        ++k;
                    } else if (level.ListType == rvlstText || level.ListType == rvlstBullet || numbered) {
                        AppendEscaped(text, fmt.mid(k, 1), Cache(level.FontName == QLatin1String("Symbol") ? 0 : m_docCp),
                                      false, true);
                    }
                    ++len;
                }
                s += "{\\leveltext";
                // The length is a single byte, so it stops at 255.
                AppendHexByte(s, uchar(qMin(len, 255)));
                s += text + ";}{\\levelnumbers" + numbers + ";}";
                AppendNumber(s, "\\f", FontIndex(level.FontName, level.FontName == QLatin1String("Symbol") ? 2 : 1));
                // \fi is relative to \li. A marker at 24 and text at 48 pixels give \fi-360 and
                // \li720, a hanging indent.
                AppendNumber(s, "\\fi", (level.MarkerIndent - level.LeftIndent) * kTwipsPerPixel);
                AppendNumber(s, "\\li", level.LeftIndent * kTwipsPerPixel);
                s += "}";
            }
            AppendNumber(s, "{\\listname ;}\\listid", 1000 + l);
            s += "}";
        }
        s += "}";
        s += kCrLf;
        s += "{\\*\\listoverridetable";
        // Must run over the same range as the loop above, so that each override finds its list by
        // id. Paragraphs refer to the override number, which counts from 1, and not to the list
        // id.
        for (int l = 0; l < lists + int(m_restarts.size()); ++l) {
            AppendNumber(s, "{\\listoverride\\listid", 1000 + l);
            AppendNumber(s, "\\listoverridecount0\\ls", l + 1);
            s += "}";
            if (l >= lists)
                m_restartLs.emplace(m_restarts[size_t(l - lists)], l + 1);
        }
        s += "}";
        s += kCrLf;
        m_out += s;
    }

    // Opens the outermost RTF group and leaves it open for the body; Run closes it.
    void WriteHeader()
    {
        // Char properties register fonts and colours; build them before the tables are written.
        std::vector<QByteArray> charStyles, paraStyles;
        for (int i = 0; i < m_style.TextStyles.Count(); ++i)
            charStyles.push_back(CharProps(i, false));
        for (int i = 0; i < m_style.ParaStyles.Count(); ++i)
            paraStyles.push_back(ParaProps(i));
        // WriteListTables writes to m_out, so the buffer is swapped for an empty one during the
        // call and swapped back after it. The list tables wait in "lists" with their fonts
        // registered, and go out after the font table that they refer to.
        QByteArray lists;
        std::swap(lists, m_out);
        WriteListTables();
        std::swap(lists, m_out);

        m_out += "{\\rtf1\\ansi";
        AppendNumber(m_out, "\\ansicpg", m_docCp);
        m_out += "\\uc1\\deff0\\deflang1033";
        m_out += kCrLf;
        m_out += "{\\fonttbl";
        for (size_t i = 0; i < m_fonts.size(); ++i) {
            AppendNumber(m_out, "{\\f", int(i));
            m_out += m_fonts[i].second == 2 ? "\\ftech" : "\\fnil";
            AppendNumber(m_out, "\\fcharset", m_fonts[i].second);
            m_out += ' ';
            AppendEscaped(m_out, m_fonts[i].first, Cache(m_docCp), false, true);
            m_out += ";}";
        }
        m_out += "}";
        m_out += kCrLf;
        // The semicolon straight after the word is the empty entry 0, the automatic colour, which
        // is why ColorIndex starts at 1.
        m_out += "{\\colortbl;";
        for (int c : m_colors) {
            // Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
            AppendNumber(m_out, "\\red", c & 0xFF);
            AppendNumber(m_out, "\\green", (c >> 8) & 0xFF);
            AppendNumber(m_out, "\\blue", (c >> 16) & 0xFF);
            m_out += ';';
        }
        m_out += "}";
        m_out += kCrLf;
        if (m_opt.RTFOptions & rvrtfSaveStyleSheet) {
            m_out += "{\\stylesheet";
            const QStringList names = SheetNames(m_style);
            for (int i = 0; i < m_style.ParaStyles.Count(); ++i) {
                // The entry begins with the \sN that ParaProps writes when the style sheet option
                // is on, the same word that paragraphs in the body use.
                m_out += "{" + paraStyles[size_t(i)] + ' ';
                AppendEscaped(m_out, names[i], Cache(m_docCp), false, true);
                m_out += ";}";
            }
            for (int i = 0; i < m_style.TextStyles.Count(); ++i) {
                // \* lets a reader that doesn't know character styles skip the entry, where it
                // would otherwise show the name as text.
                AppendNumber(m_out, "{\\*\\cs", m_style.ParaStyles.Count() + i);
                m_out += "\\additive" + charStyles[size_t(i)] + ' ';
                AppendEscaped(m_out, names[m_style.ParaStyles.Count() + i], Cache(m_docCp), false, true);
                m_out += ";}";
            }
            m_out += "}";
            m_out += kCrLf;
        }
        m_out += lists;
        // The callback's text goes out as RTF code, so it must keep its own braces balanced. It
        // stands after the header tables and before the first paragraph.
        if (m_opt.OnSaveRTFExtra) {
            QString extra;
            m_opt.OnSaveRTFExtra(rvrtfsaDocument, extra);
            if (!extra.isEmpty()) {
                Raw(extra);
                m_out += kCrLf;
            }
        }
    }

    // ---- body ----
    void StartParagraph(const RVDocument &doc, int itemNo, int depth)
    {
        const RVItem &item = doc.GetItem(itemNo);
        // Each paragraph starts from a full reset and states all of its formatting, so nothing
        // leaks in from the one before.
        m_out += "\\pard\\plain";
        m_out += ParaProps(item.ParaNo);
        if (depth > 0)
            m_out += "\\intbl";
        if (item.StyleNo == rvsListMarker) {
            if (const RVListLevel *level = ListLevelOf(m_style, item.Marker)) {
                // Written after ParaProps on purpose: the later \fi and \li replace those of the
                // paragraph style. The tab stop puts the text after the marker at the left indent.
                AppendNumber(m_out, "\\fi", (level->MarkerIndent - level->LeftIndent) * kTwipsPerPixel);
                AppendNumber(m_out, "\\li", level->LeftIndent * kTwipsPerPixel);
                AppendNumber(m_out, "\\tx", level->LeftIndent * kTwipsPerPixel);
                // Paragraphs of a list go on in the override of its last restart.
                int ls = item.Marker.ListNo + 1;
                if (auto r = m_restartLs.find(&item); r != m_restartLs.end())
                    m_currentLs[item.Marker.ListNo] = r->second;
                // With two list styles, a restart of list 0 switches it to \ls3, and its later
                // markers keep \ls3 until the next restart. Lists without a restart stay on their
                // number plus one.
                if (auto c = m_currentLs.find(item.Marker.ListNo); c != m_currentLs.end())
                    ls = c->second;
                AppendNumber(m_out, "\\ls", ls);
                // The level the views show: a marker beyond the list's levels shows its last.
                const int levels = int(m_style.ListStyles[item.Marker.ListNo].Levels.size());
                // Levels count from 0 and end at 8: a marker on level 5 of a three-level list is
                // written as level 2.
                AppendNumber(m_out, "\\ilvl", qBound(0, item.Marker.Level, qMin(8, levels - 1)));
            }
        }
        // A horizontal line has no character of its own here; it becomes the bottom border of its
        // paragraph, and WriteItem adds nothing more. \brsp20 keeps it one point (20 twips) from
        // the text.
        if (item.StyleNo == rvsBreak) {
            m_out += "\\brdrb";
            m_out += BorderWords(rvbSingle, item.Break.Width, ColorIndex(item.Break.Color));
            m_out += "\\brsp20";
        }
        // Ends the last control word, so that the paragraph's first character isn't read as part
        // of it.
        m_out += ' ';
    }

    // Writes the items of the page or of one cell. At depth 0 the last paragraph is closed with
    // \par; in a cell it's left open, because the caller's \cell or \par ends it.
    void WriteDoc(const RVDocument &doc, int depth)
    {
        // True while a paragraph has been started but not ended. \par is held back until the next
        // paragraph, table or page break shows that it's needed, which avoids an extra empty
        // paragraph at the end of a cell.
        bool paraOpen = false;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            const RVItem &item = doc.GetItem(i);
            if (item.StyleNo == rvsTable) {
                if (paraOpen)
                    m_out += "\\par" + kCrLf;
                // Makes the item after the table start a new paragraph, even if it isn't marked as
                // a paragraph start.
                paraOpen = false;
                if (item.Table)
                    WriteTable(*item.Table, depth);
                continue;
            }
            if (item.StyleNo == rvsPageBreak) {
                if (paraOpen)
                    m_out += "\\par" + kCrLf;
                paraOpen = false;
                QString instead;
                // Only breaks outside tables are offered to the callback, numbered from 1. An
                // empty answer, like having no callback, gives a normal \page; anything else
                // replaces it as RTF code.
                if (depth == 0 && m_opt.OnPageBreak)
                    instead = m_opt.OnPageBreak(++m_pageBreaks);
                if (instead.isEmpty())
                    m_out += "\\page";
                else
                    Raw(instead);
                m_out += kCrLf;
                continue;
            }
            if (item.ParaStart || !paraOpen) {
                if (paraOpen)
                    m_out += "\\par" + kCrLf;
                StartParagraph(doc, i, depth);
                paraOpen = true;
            } else if (item.LineBreak) {
                m_out += "\\line ";
            }
            WriteItem(doc, i);
        }
        // \cell needs a paragraph marked \intbl to close. An empty cell, or one that ends with a
        // table or page break, has none open, so an empty one is started.
        if (depth > 0) {
            if (!paraOpen)
                m_out += "\\pard\\plain\\intbl ";
        } else if (paraOpen) {
            m_out += "\\par" + kCrLf;
        }
    }

    // Writes an empty bookmark in front of the item. The name goes through the same BookmarkName
    // as link targets, so that a jump and its destination agree.
    void WriteCheckpoint(const RVItem &item)
    {
        if (!item.Checkpoint || item.Checkpoint->Name.isEmpty())
            return;
        // BookmarkName yields ASCII only, so toLatin1 loses nothing.
        const QByteArray name = RVRtfWriter::BookmarkName(item.Checkpoint->Name).toLatin1();
        m_out += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
    }

    void WriteItem(const RVDocument &doc, int i)
    {
        const RVItem &item = doc.GetItem(i);
        WriteCheckpoint(item);
        switch (item.StyleNo) {
        case rvsTab: m_out += "\\tab "; return;
        case rvsBreak: return; // a bottom border of its paragraph
        case rvsListMarker: WriteListText(item); return;
        case rvsPicture: WritePicture(item.Picture); return;
        case rvsHotPicture: WriteLink(doc, i); return;
        case rvsControl: {
            // The callback supplies the RTF for the control, which goes out as code. Without a
            // callback the control leaves nothing in the text.
            if (m_opt.OnSaveComponentToFile && item.Control) {
                QString outStr;
                m_opt.OnSaveComponentToFile(doc, i, item.Control.get(), rvsfRTF, outStr);
                Raw(outStr);
            }
            return;
        }
        default: break;
        }
        if (!item.IsText())
            return;
        const RVTextStyle *ts = m_style.TextStyles.IsValid(item.StyleNo) ? &m_style.TextStyles[item.StyleNo] : nullptr;
        // Text in such a style is RTF itself, so it gets neither escaping nor character
        // properties. The test precedes the one for links, so a style with both options is written
        // as code.
        if (ts && (ts->Options & rvteoRTFCode)) {
            Raw(item.Text);
            return;
        }
        if (ts && ts->Jump) {
            WriteLink(doc, i);
            return;
        }
        m_out += CharProps(item.StyleNo, true);
        m_out += ' ';
        Escaped(item.Text, TextCache(item.StyleNo));
        // Word processors do not all end a shift at the next \plain; without this the text
        // after a superscript is lost.
        if (ts && ts->VShift != 0)
            m_out += "\\nosupersub ";
    }

    void WriteLinkContent(const RVItem &item, bool plain)
    {
        if (item.StyleNo == rvsHotPicture) {
            WritePicture(item.Picture);
            return;
        }
        m_out += CharProps(item.StyleNo, plain, plain);
        m_out += ' ';
        Escaped(item.Text, TextCache(item.StyleNo));
    }

    void WriteLink(const RVDocument &doc, int i)
    {
        const RVItem &item = doc.GetItem(i);
        QString target = item.Tag, extras;
        // Target and extras are passed by reference, and the callback may change both. Everything
        // below uses its result and no longer the item's tag.
        if (m_opt.OnWriteHyperlink)
            m_opt.OnWriteHyperlink(doc, i, rvsfRTF, target, extras);
        if (m_opt.LinkMode == rvrlWinHelp) {
            if (target.isEmpty() && extras.isEmpty()) {
                WriteLinkContent(item, true);
                return;
            }
            m_out += target.contains(QLatin1String("\\ul\\v")) ? "{\\ul " : "{\\uldb ";
            WriteLinkContent(item, false);
            // The group opened above gets its closing brace here only for the single-space target.
            // Any other target is RTF code and has to contain the brace itself.
            if (target == QLatin1String(" "))
                m_out += " }";
            else
                Raw(target);
            return;
        }
        QByteArray params;
        QByteArray targetRtf;
        bool local = false;
        // "#Top 1" becomes the bookmark Top_1, the name that WriteCheckpoint gives a checkpoint
        // called "Top 1".
        if (target.startsWith(QLatin1Char('#'))) {
            targetRtf = BookmarkBytes(target.mid(1));
            local = m_opt.LinkMode == rvrlField;
        } else {
            AppendEscaped(targetRtf, target, Cache(m_docCp), false, true);
        }
        if (!extras.isEmpty()) {
            // Extras are field switches, so their backslashes must stay as they are. The target
            // above is literal text and has its backslashes and braces escaped.
            QByteArray e;
            AppendEscaped(e, extras, Cache(m_docCp), false, false);
            params = params.isEmpty() ? e : params + ' ' + e;
        }
        if (!params.isEmpty())
            params.prepend(' ');
        // Without a target or switches there is nothing to link to, so the item is written as
        // ordinary text or as a picture.
        if (targetRtf.isEmpty() && params.isEmpty()) {
            WriteLinkContent(item, true);
            return;
        }
        if (local) {
            // A jump inside the document: the switch before the bookmark, as word processors
            // read it (after it, the bookmark is taken for a relative address).
            m_out += "{\\field{\\*\\fldinst HYPERLINK \\\\l \"" + targetRtf + '"' + params + "}{\\fldrslt ";
        } else if (m_opt.LinkMode == rvrlBookmarks) {
            // In this mode the target goes behind \l whether or not it began with "#". The four
            // backslashes of the source are two in the RTF, which stand for one in the field's
            // instruction.
            m_out += "{\\field{\\*\\fldinst HYPERLINK \\\\l \"" + targetRtf + '"' + params + "}{\\cf";
            m_out += QByteArray::number(m_blueIndex);
            m_out += "\\fldrslt ";
        } else {
            m_out += "{\\field{\\*\\fldinst HYPERLINK \"" + targetRtf + '"' + params + "}{\\fldrslt ";
        }
        // The field result is an ordinary run with \plain and its own underline, so the link looks
        // as its style says.
        WriteLinkContent(item, true);
        m_out += "}}";
    }

    static QByteArray BookmarkBytes(const QString &name) { return RVRtfWriter::BookmarkName(name).toLatin1(); }

    void WriteListText(const RVItem &item)
    {
        const RVListLevel *level = ListLevelOf(m_style, item.Marker);
        // The counter must see every marker once and in document order, so it's advanced before
        // the early return for a marker without a level.
        const int number = m_counter.Next(item.Marker);
        if (!level)
            return;
        const bool symbol = level->FontName == QLatin1String("Symbol");
        // \listtext holds the finished marker for readers without list support; others skip it and
        // build the marker from \ls and \ilvl.
        m_out += "{\\listtext\\pard\\plain";
        AppendNumber(m_out, "\\f", FontIndex(level->FontName, symbol ? 2 : 1));
        AppendNumber(m_out, "\\fs", qBound(1, level->FontSize, 1638) * 2);
        if (const int cf = ColorIndex(level->FontColor))
            AppendNumber(m_out, "\\cf", cf);
        m_out += ' ';
        QString text = level->MarkerText(number);
        // Applies only when the marker is the bullet alone. WriteListTables makes the same
        // replacement in the level text, so both forms show the same sign.
        if (symbol && text == QString(QChar(0x2022)))
            text = QString(QChar(0xB7)); // the bullet's place in the Symbol font
        AppendEscaped(m_out, text, Cache(symbol ? 0 : m_docCp), false, true);
        m_out += "\\tab}";
    }

    void WritePicture(const RVPicture &picture)
    {
        const bool jpeg = m_opt.RTFOptions & rvrtfSaveJpegAsJpeg;
        EncodedPicture enc = PictureForExport(picture, false, true);
        // Unless the option allows JPEG data, the decoded image is encoded again as PNG.
        if (enc.Format == "jpeg" && !jpeg) {
            RVPicture p = RVPicture::FromImage(picture.Image(), "png");
            enc = PictureForExport(p, false, false);
        }
        // Returns before the group is opened, so a picture without data leaves no empty \pict
        // behind.
        if (enc.Data.isEmpty())
            return;
        const QSize shown = picture.DisplaySize();
        const QImage image = picture.Image();
        const QSize natural = image.isNull() ? shown : image.size();
        m_out += "{\\pict";
        if (enc.Format == "png") m_out += "\\pngblip";
        else if (enc.Format == "jpeg") m_out += "\\jpegblip";
        else if (enc.Format == "emf") m_out += "\\emfblip";
        else m_out += "\\wmetafile8";
        // \picw and \pich give the picture's own size in pixels, the goal words the size to show
        // it at in twips. An image 200 pixels wide shown at 100 gets \picw200\picwgoal1500.
        AppendNumber(m_out, "\\picw", natural.width());
        AppendNumber(m_out, "\\pich", natural.height());
        AppendNumber(m_out, "\\picwgoal", shown.width() * kTwipsPerPixel);
        AppendNumber(m_out, "\\pichgoal", shown.height() * kTwipsPerPixel);
        m_out += kCrLf;
        const QByteArray hex = enc.Data.toHex();
        // 128 digits are 64 bytes of data per line. Readers skip line breaks between hex digits.
        for (qsizetype p = 0; p < hex.size(); p += 128) {
            m_out += hex.mid(p, 128);
            m_out += kCrLf;
        }
        m_out += "}";
    }

    // At depth 0 each row is written as a definition (\trowd to the last \cellx) followed by the
    // contents of its cells. The number of \cellx words and \cell marks in a row must match.
    void WriteTable(const RVTable &t, int depth)
    {
        if (depth > 0) {
            // Cells hold one level of table in RTF here: a nested table's cells become
            // paragraphs of the outer cell.
            bool first = true;
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < t.ColCount(); ++c)
                    if (const RVTableCell *cell = t.Cell(r, c)) {
                        // Ends the paragraph that the previous nested cell left open, so the break
                        // stands between cells and not before the first.
                        if (!first)
                            m_out += "\\par" + kCrLf;
                        first = false;
                        WriteDoc(cell->Doc, depth + 1);
                    }
            // Ends the last nested cell's paragraph too; what follows in the outer cell starts
            // with a fresh \pard.
            m_out += "\\par" + kCrLf;
            return;
        }
        const int rows = t.RowCount(), cols = t.ColCount();
        if (rows == 0 || cols == 0)
            return;
        // Owner of every grid position. Spans and widths come from stored pages and are
        // bounded before any arithmetic, so that damaged values cannot wrap.
        const size_t ucols = size_t(cols);
        // {-1, -1} marks a position that no cell covers. It's written as an empty cell one column
        // wide.
        std::vector<std::pair<int, int>> owner(size_t(rows) * ucols, {-1, -1});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (const RVTableCell *cell = t.Cell(r, c)) {
                    // A span reaches at most to the table's edge: in a table of 3 rows, a cell in
                    // row 2 with a row span of 9 ends at row 3. Where spans overlap, the cell
                    // visited last owns the position.
                    const int rowEnd = r + qBound(1, cell->RowSpan, rows - r);
                    const int colEnd = c + qBound(1, cell->ColSpan, cols - c);
                    for (int rr = r; rr < rowEnd; ++rr)
                        for (int cc = c; cc < colEnd; ++cc)
                            owner[size_t(rr) * ucols + size_t(cc)] = {r, c};
                }
        // Column widths in pixels.
        const int tableWidth = t.BestWidth > 0 ? qMin(t.BestWidth, kMaxWidth)
                                               : (t.BestWidth < 0 ? 6 * (t.BestWidth < -100 ? 100 : -t.BestWidth) : 600);
        // Each column first gets an equal share, but at least 8 pixels. A negative table width is
        // a percentage of 600 pixels, so -50 gives 300; zero means the full 600.
        std::vector<int> colWidth(ucols, qMax(8, tableWidth / cols));
        // Only cells of a single column say how wide it is, since a wider cell's width can't be
        // split with certainty. If several rows name a width, the lowest row decides.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (const RVTableCell *cell = t.Cell(r, c); cell && cell->ColSpan <= 1 && cell->BestWidth > 0)
                    colWidth[size_t(c)] = qMin(cell->BestWidth, kMaxWidth);
        const int pad = qBound(0, t.CellPadding, 1000);
        for (int r = 0; r < rows; ++r) {
            m_out += "\\trowd";
            AppendNumber(m_out, "\\trgaph", pad * kTwipsPerPixel);
            m_out += "\\trleft0";
            QByteArray cellsText;
            // Kept in 64 bits because many wide columns, multiplied by 15, could exceed an int
            // before the cap is applied.
            qint64 right = 0;
            for (int c = 0; c < cols;) {
                const auto [orow, ocol] = owner[size_t(r) * ucols + size_t(c)];
                const RVTableCell *cell = orow >= 0 ? t.Cell(orow, ocol) : nullptr;
                // Columns left of the owning cell, counted from c. In a table of 4 columns, a cell
                // at column 1 with a span of 3 gives min(4 - 1, 3 - 0) = 3. The result is at least
                // 1, so the loop always moves on.
                const int span = cell ? qMax(1, qMin(cols - c, qBound(1, cell->ColSpan, cols) - (c - ocol))) : 1;
                for (int k = 0; k < span; ++k)
                    right += colWidth[size_t(c + k)];
                // The top row of a vertically merged cell starts the merge with \clvmgf, and the
                // rows below continue it with \clvmrg.
                if (cell && cell->RowSpan > 1)
                    m_out += orow == r ? "\\clvmgf" : "\\clvmrg";
                if (cell) {
                    m_out += cell->VAlign == 1 ? "\\clvertalc" : (cell->VAlign == 2 ? "\\clvertalb" : "\\clvertalt");
                    if (const int bg = ColorIndex(cell->Color))
                        AppendNumber(m_out, "\\clcbpat", bg);
                    if (t.CellBorderWidth > 0) {
                        // The cell's own border colour wins; without one, the table's is used.
                        const int bc = ColorIndex(cell->BorderColor != kColorNone ? cell->BorderColor : t.CellBorderColor);
                        const QByteArray b = BorderWords(rvbSingle, t.CellBorderWidth, bc);
                        if (cell->VisibleBorders & rvcbTop) m_out += "\\clbrdrt" + b;
                        if (cell->VisibleBorders & rvcbLeft) m_out += "\\clbrdrl" + b;
                        if (cell->VisibleBorders & rvcbBottom) m_out += "\\clbrdrb" + b;
                        if (cell->VisibleBorders & rvcbRight) m_out += "\\clbrdrr" + b;
                    }
                }
                // \cellx is the right edge measured from the start of the row, not a width:
                // columns of 100 and 200 pixels give \cellx1500 and \cellx4500.
                AppendNumber(m_out, "\\cellx", int(qMin<qint64>(right * kTwipsPerPixel, kMaxTwips)));
                c += span;
            }
            m_out += kCrLf;
            // Steps through the columns with the same span rule as the definition loop. Changing
            // one without the other would put text into the wrong cells.
            for (int c = 0; c < cols;) {
                const auto [orow, ocol] = owner[size_t(r) * ucols + size_t(c)];
                const RVTableCell *cell = orow >= 0 ? t.Cell(orow, ocol) : nullptr;
                const int span = cell ? qMax(1, qMin(cols - c, qBound(1, cell->ColSpan, cols) - (c - ocol))) : 1;
                // The contents are written once, at the owner's top left position. The rows that
                // continue a vertical merge get an empty paragraph instead.
                if (cell && orow == r && ocol == c)
                    WriteDoc(cell->Doc, depth + 1);
                else
                    m_out += "\\pard\\plain\\intbl ";
                m_out += "\\cell" + kCrLf;
                c += span;
            }
            m_out += "\\row" + kCrLf;
        }
    }

    const RVDocument &m_doc;
    const RVStyle &m_style;
    const RVRtfSaveOptions &m_opt;
    int m_docCp;
    int m_pageBreaks = 0; // top-level page breaks written so far
    QByteArray m_out;
    // The position of an entry is its \f number; m_fontIndex finds it by name and charset.
    std::vector<QPair<QString, int>> m_fonts;
    std::map<QPair<QString, int>, int> m_fontIndex;
    std::vector<int> m_colors;
    std::map<int, int> m_colorIndex;
    std::map<int, CodePageCache> m_caches;
    ListCounter m_counter;
    int m_blueIndex = 0;
    std::vector<const RVItem *> m_restarts;       // markers that start their list again
    std::map<const RVItem *, int> m_restartLs;   // their list overrides
    // Changes while the body is written, as StartParagraph meets restart markers, so paragraphs
    // have to be written in document order.
    std::map<int, int> m_currentLs;               // list style -> the override in force
};

} // namespace

namespace {
// The hook is one for the whole program. A static inside the function is made on first use, so it
// also works when it's set during start-up.
RVRtfWriter::OptionsHook &RtfOptionsHook()
{
    static RVRtfWriter::OptionsHook hook;
    return hook;
}
} // namespace

// Replaces the earlier hook, and takes effect for later saves.
void RVRtfWriter::SetOptionsHook(OptionsHook hook) { RtfOptionsHook() = std::move(hook); }

QByteArray RVRtfWriter::SaveRTFToBytes(const RVDocument &doc, const RVRtfSaveOptions &givenOptions)
{
    // The hook gets a copy that it may change; the caller's options stay as they were. The copy
    // also outlives the writer, which keeps a reference to it.
    RVRtfSaveOptions options = givenOptions;
    if (RtfOptionsHook())
        RtfOptionsHook()(options);
    Writer w(doc, options);
    return w.Run();
}

void RVRtfWriter::SaveRTF(const RVDocument &doc, const QString &path, const RVRtfSaveOptions &options)
{
    // The bytes are complete before the file is opened, so an exception while they are built
    // doesn't touch the file.
    const QByteArray bytes = SaveRTFToBytes(doc, options);
    CheckedFile file(path);
    // A short write and a failed commit count as errors just like a failed open, and all three end
    // in the same exception.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("The RTF file %1 could not be written: %2").arg(path, file.errorString()));
}

QByteArray RVRtfWriter::EscapeText(const QString &text, int codePage)
{
    QByteArray out;
    CodePageCache cp(codePage);
    AppendEscaped(out, text, cp, false, true);
    return out;
}

// Replaces each UTF-16 unit other than an ASCII letter, digit or underscore by an underscore, so
// the length stays the same: "Page 1: A" becomes "Page_1__A".
QString RVRtfWriter::BookmarkName(const QString &name)
{
    QString s;
    s.reserve(name.size());
    for (QChar ch : name)
        s += (ch.unicode() < 0x80 && (ch.isLetterOrNumber() || ch == QLatin1Char('_'))) ? ch : QLatin1Char('_');
    return s;
}

} // namespace qv
