/*
 * Parses RTF text into an RVDocument in one forward pass over the bytes. Reader::Run splits the
 * input into braces, control words and text; a stack of groups holds the formatting and
 * destination in force, and the destination decides where text ends up. Body text gathers in m_run
 * until its formatting changes and then becomes an item, EndParagraph later gives the paragraph's
 * items their style, and table cells collect in documents of their own until EndTable builds the
 * table. Several buffers can be pending at once (bytes, run, hidden text, list marker), so they
 * have to be flushed in reading order before the state they depend on changes. The entry points
 * check size and signature, parse into a scratch document and replace the caller's document only
 * after parsing has succeeded.
 */
#include "platform/richtext/formats/RVRtfReader.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVFormatCommon.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <map>
#include <set>

namespace qv {

namespace {

// RTF measures in twips, 1440 to the inch, so 15 per pixel means 96 pixels to the inch. Divisions
// by it truncate: 720 twips give 48 pixels, 20 twips give 1.
constexpr int kReaderTwipsPerPixel = 15;
// Limits the cells kept for a row, the definitions \cellx may add and the columns EndTable takes
// from cell edges.
constexpr int kMaxColumns = 64;
// Checked in two places: EndRow tests a running count while rows are read, and EndTable tests rows
// times columns before it creates the grid.
constexpr qsizetype kMaxCells = 250000;
// Levels count from 0, so 8 is the ninth level.
constexpr int kMaxListLevel = 8;
constexpr int kMaxListNumber = 32767;

// Says where the text of a group goes and which control words count in it. A group inherits the
// value of its parent, so PopGroup can tell from a change of destination that the group which
// opened one is ending.
enum class Dest {
    Text, Skip, FontTable, ColorTable, StyleSheet, Pict, FldInst, Footnote, ListText, Bookmark,
    Shape,     // a drawing shape: only its picture ("pib") is read
    ShapeName, // the name of a shape property
};

// The character formatting in force in a group. Text compares it with the formatting of the run
// being collected; a field added here joins that comparison by itself through the defaulted
// operator.
struct CharState {
    // An index into m_fonts. With -1, or a number the font table lacks, TextStyleOf falls back to
    // the font named by \deff.
    int Font = -1;
    int HalfPoints = 24;
    bool Bold = false, Italic = false, Underline = false, DoubleUnderline = false, Strike = false, Caps = false;
    bool Hidden = false;
    int VShift = 0;
    // Indexes into the colour table, not colours. ColorAt turns 0 into the fallback of the caller.
    int Fg = 0, Bg = 0;
    int CharStyle = -1;
    bool operator==(const CharState &) const = default;
};

// The paragraph formatting in force in a group, with lengths still in twips. It is turned into a
// style when the paragraph ends, so the values that count are those in force then.
struct ParaState {
    int Align = rvaLeft;
    int Fi = 0, Li = 0, Ri = 0, Sb = 0, Sa = 0, Sl = 0;
    bool SlMult = false, KeepN = false, Keep = false, InTable = false, Rtl = false;
    // With 0 or less the paragraph belongs to no list, and its marker text is kept as plain text.
    int Ls = 0, Ilvl = 0;
    bool BorderTop = false, BorderBottom = false, BorderLeft = false, BorderRight = false;
    int BorderWidth = 0, BorderColor = 0, Shading = 0;
    int Style = -1;
};

// One level of the brace stack. PushGroup copies the current level and PopGroup drops the copy,
// which is what restores the outer formatting at a closing brace.
struct Group {
    Dest Destination = Dest::Text;
    CharState Char;
    ParaState Para;
    int Uc = 1;
    QString Link;  // target of the field result being read
    bool InFieldResult = false;
};

struct Font {
    QString Name;
    int Charset = 1;
};

// One cell's definition, filled by the words that precede its \cellx and stored in the row when
// \cellx comes.
struct CellDef {
    // The position of the right edge in twips. The width is not stored; EndTable takes it as the
    // distance from the edge of the cell before.
    int Right = 0;
    bool VFirst = false, VCont = false, HFirst = false, HCont = false;
    int Bg = 0, VAlign = 0;
    // Cell borders: the sides named (rvcb bits), the widest width in twips, the colour index.
    bool Borders = false;
    int Sides = 0, BorderWidth = 0, BorderColor = 0;
};

struct CellBuild {
    std::unique_ptr<RVDocument> Doc;
};

// A row being read. Definitions and cell contents are matched by index, and the two lists may
// differ in length in a damaged file.
struct RowBuild {
    std::vector<CellDef> Defs;
    std::vector<std::unique_ptr<RVDocument>> Cells;
};

// The picture being read. The data comes as hex digits or as raw \bin bytes, and EndPicture
// prefers the raw bytes when there are some.
struct PictState {
    QByteArray Type;
    QByteArray Hex;
    QByteArray Binary;
    int PicW = 0, PicH = 0, GoalW = 0, GoalH = 0, ScaleX = 100, ScaleY = 100;
    // Size of the group stack at \pict. It tells the picture's own group from the property groups
    // nested in it; 0 means no picture is open.
    int Depth = 0;
};

// The parser with its whole state. It keeps references to the document and the data, which must
// outlive it, and Run does not reset the parser state, so one object reads one text.
class Reader {
public:
    Reader(RVDocument &doc, const QByteArray &data, const RVRtfReadOptions &options, std::vector<RVRtfFootnote> *footnotes)
        : m_doc(doc), m_data(data), m_docCp(options.DefaultCodePage), m_footnotes(footnotes)
    {
    }

    void Run()
    {
        m_doc.Clear();
        // The base group stands under the document's own braces, so G() has a group to return even
        // before the first brace and after the last.
        m_groups.push_back(Group());
        const qsizetype n = m_data.size();
        while (m_pos < n) {
            const char c = m_data[m_pos];
            if (c == '{') {
                ++m_pos;
                // Waiting bytes belong to the group that is current now, so they are decoded
                // before the stack changes.
                FlushBytes();
                PushGroup();
            } else if (c == '}') {
                ++m_pos;
                FlushBytes();
                PopGroup();
                // Size 1 means only the base group is left. Braces counted in m_overflow have to
                // be closed first.
                if (m_groups.size() == 1 && m_overflow == 0)
                    break; // the document group has ended; what follows is not part of it
            } else if (c == '\\') {
                ++m_pos;
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Raw line ends only wrap the file and are not text. Waiting bytes are not flushed
                // here, so a two-byte character may be split across lines.
                ++m_pos;
            } else if (IsPlain(c) && m_skipChars == 0 && G().Destination != Dest::Pict) {
                // A stretch of plain text goes in at once, not a character at a time.
                qsizetype end = m_pos + 1;
                // The stretch stops at a brace, a backslash, a control character or a byte above
                // 0x7E, which need the handling of the other branches.
                while (end < n && IsPlain(m_data[end]))
                    ++end;
                FlushBytes();
                Text(QString::fromLatin1(m_data.constData() + m_pos, end - m_pos));
                m_pos = end;
            } else {
                ++m_pos;
                Char(uchar(c));
            }
        }
        // The closing order matters: bytes go to their group first, open destinations are then
        // completed by PopGroup, and only after that are the last run, paragraph and table written
        // out.
        FlushBytes();
        // Groups a truncated file left open are closed as the file ends.
        while (m_groups.size() > 1 || m_overflow > 0)
            PopGroup();
        FlushRun();
        EndParagraph(false);
        EndTable();
        if (m_doc.IsEmpty() && !m_sawText)
            return;
    }

private:
    Group &G() { return m_groups.back(); }
    static bool IsPlain(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }

    // Opens a group as a copy of the current one. Past the depth limit the brace is only counted,
    // which bounds the memory used; formatting inside such a brace then acts on the deepest real
    // group.
    void PushGroup()
    {
        if (int(m_groups.size()) >= RVRtfReader::kMaxGroupDepth) {
            ++m_overflow;
            return;
        }
        Group g = G();
        g.Link = G().Link;
        m_groups.push_back(g);
        m_newGroup = true;
    }

    // Closes a group: completes its destination if it opened one, drops the field that began in
    // it, and turns collected hidden text into a jump when hiding ends with the group.
    void PopGroup()
    {
        // Braces that were only counted are the innermost ones, so they come off before a real
        // group does.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_groups.size() <= 1)
            return; // extra closing braces of a damaged file
        const Group ended = m_groups.back();
        const Dest parentDest = m_groups[m_groups.size() - 2].Destination;
        // A nested group with its parent's destination is just formatting inside it and completes
        // nothing. Pictures are passed on regardless, because EndPicture does its own check
        // against the depth.
        if (ended.Destination != parentDest || ended.Destination == Dest::Pict) {
            EndDestination(ended);
        } else if (ended.Destination == Dest::StyleSheet) {
            CommitStyleName(); // the group of one style
        }
        // Tested before the pop, so the stack size is still the one \field recorded for its group.
        if (!m_fields.empty() && m_fields.back().Depth == int(m_groups.size()))
            m_fields.pop_back();
        m_groups.pop_back();
        // Compared after the pop: if the parent is hidden too, the hidden text goes on and is not
        // complete yet.
        if (ended.Char.Hidden && !G().Char.Hidden)
            FlushHidden();
    }

    // ---- tokens ----
    void ControlWord()
    {
        const qsizetype n = m_data.size();
        if (m_pos >= n)
            return;
        const char c = m_data[m_pos];
        // A backslash before a non-letter is a control symbol: one character, with no number and
        // no space to swallow after it.
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            switch (c) {
            case '\\': case '{': case '}': Char(uchar(c)); break;
            case '\'': {
                int v = 0, digits = 0;
                // Takes at most two hex digits, so \'e9 gives 0xE9 = 233. With no digit at all
                // nothing is added.
                while (digits < 2 && m_pos < n && std::isxdigit(uchar(m_data[m_pos]))) {
                    v = v * 16 + QByteArray(1, m_data[m_pos]).toInt(nullptr, 16);
                    ++m_pos;
                    ++digits;
                }
                if (digits)
                    Byte(uchar(v));
                break;
            }
            case '~': Text(QString(QChar(0xA0))); break;
            case '_': Text(QStringLiteral("-")); break;
            // Only remembered here; the next control word reads the flag and clears it.
            case '*': m_ignorable = true; break;
            case '\r': case '\n': Word("par", false, 0); break;
            case '\t': Word("tab", false, 0); break;
            default: break;
            }
            return;
        }
        const qsizetype start = m_pos;
        // Keeps up to 32 letters for the word, while the loop after it moves past the rest so that
        // those letters do not turn up as text.
        while (m_pos < n && m_pos - start < 32 && std::isalpha(uchar(m_data[m_pos])))
            ++m_pos;
        while (m_pos < n && std::isalpha(uchar(m_data[m_pos])))
            ++m_pos; // overlong words are cut, never read on
        const QByteArray word = m_data.mid(start, qMin<qsizetype>(m_pos - start, 32));
        bool hasParam = false, negative = false;
        qint64 value = 0;
        // The minus sign belongs to the number only when a digit follows; otherwise it is left to
        // be read as text.
        if (m_pos < n && m_data[m_pos] == '-' && m_pos + 1 < n && std::isdigit(uchar(m_data[m_pos + 1]))) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < n && std::isdigit(uchar(m_data[m_pos]))) {
            // Ten digits always fit in 64 bits. Further digits are consumed but not added, so a
            // long number cannot overflow.
            if (digits < 10)
                value = value * 10 + (m_data[m_pos] - '0');
            ++digits;
            ++m_pos;
        }
        hasParam = digits > 0;
        // One space after the word is its delimiter and is swallowed; a second one would be text.
        if (m_pos < n && m_data[m_pos] == ' ')
            ++m_pos;
        // The limit brings the number into the range of int while keeping its sign.
        const int param = int(qBound(qint64(-1000000000), negative ? -value : value, qint64(1000000000)));
        Word(word, hasParam, param);
    }

    // ---- text ----
    bool Skipping()
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return true;
        }
        return false;
    }

    // Takes one character that did not go in as part of a stretch: picture hex digits, fallback
    // characters, control characters and bytes of the upper half.
    void Char(uchar c)
    {
        if (G().Destination == Dest::Skip)
            return;
        if (G().Destination == Dest::Pict) {
            // Groups inside the picture (properties, the blip's ID) hold no picture data.
            if (std::isxdigit(c) && int(m_groups.size()) == m_pict.Depth)
                m_pict.Hex += char(c);
            return;
        }
        if (G().Destination == Dest::Shape)
            return;
        if (G().Destination == Dest::ShapeName) {
            m_shapeProperty += QLatin1Char(char(c));
            return;
        }
        if (c >= 0x80) {
            Byte(c);
            return;
        }
        if (Skipping())
            return;
        FlushBytes();
        if (c == '\t') {
            Word("tab", false, 0);
            return;
        }
        if (c < 0x20)
            return;
        Text(QString(QLatin1Char(char(c))));
    }

    // Collects bytes instead of decoding them one by one, since a character may need two: under
    // code page 932 the bytes 0x82 0xA0 together are one hiragana letter.
    void Byte(uchar b)
    {
        if (G().Destination == Dest::Skip || G().Destination == Dest::Pict || G().Destination == Dest::Shape ||
            G().Destination == Dest::ShapeName)
            return;
        if (Skipping())
            return;
        const int cp = CurrentCodePage();
        // Waiting bytes were written under another code page and have to be decoded with that one
        // before the new byte joins.
        if (cp != m_bytesCp)
            FlushBytes();
        m_bytesCp = cp;
        m_bytes += char(b);
    }

    // The charset of the current font decides the code page. Without a known font the document's
    // page from \ansicpg or the options applies.
    int CurrentCodePage() const
    {
        const int f = m_groups.back().Char.Font;
        if (f >= 0) {
            auto it = m_fonts.find(f);
            if (it != m_fonts.end())
                return CharsetToCodePage(it->second.Charset, m_docCp);
        }
        return m_docCp;
    }

    // Decodes the waiting bytes and passes them on as text. It has to run before a change of
    // group, font or destination, since Text uses whatever is in force when it is called.
    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        QString text;
        if (m_bytesCp == 0 || !IsSupportedCodePage(m_bytesCp))
            text = QString::fromLatin1(m_bytes);
        else
            text = CodePageToWide(m_bytes, m_bytesCp);
        // Emptied before Text is called, because Text can end a table and come back here through
        // EndParagraph; the same bytes would then go in twice.
        m_bytes.clear();
        Text(text);
    }

    // Sends decoded text to the current destination. For body text it first writes a waiting list
    // marker and opens or closes the table, then extends the run or starts a new one.
    void Text(const QString &text)
    {
        Group &g = G();
        switch (g.Destination) {
        case Dest::Skip: case Dest::Pict: case Dest::Shape: return;
        case Dest::ShapeName: m_shapeProperty += text; return;
        case Dest::FontTable: m_fontName += text; return;
        case Dest::StyleSheet: m_styleName += text; return;
        case Dest::FldInst: if (!m_fields.empty()) m_fields.back().Instruction += text; return;
        case Dest::Footnote: m_footnoteText += text; return;
        case Dest::ListText: m_listText += text; return;
        case Dest::Bookmark: m_bookmark += text; return;
        case Dest::ColorTable:
            // Red goes in the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
            // An entry without colour words is stored as -1, which makes ColorAt return its
            // fallback.
            for (qsizetype k = text.count(QLatin1Char(';')); k > 0; --k) { // one entry per ";"
                m_colors.push_back(m_colorSet ? (m_red | (m_green << 8) | (m_blue << 16)) : -1);
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            return;
        case Dest::Text: break;
        }
        m_sawText = true;
        // The marker waits for the first text so that the \ls and \ilvl in force at that point are
        // used, even if they came after the marker group.
        if (m_pendingList)
            EmitListMarker();
        // Hidden text is kept apart until hiding ends, when FlushHidden decides whether it is a
        // jump target.
        if (g.Char.Hidden) {
            m_hidden += text;
            return;
        }
        EnsureTableState(g.Para.InTable);
        // A run holds text of one format and one link, so a difference in either closes it first.
        if (!m_run.isEmpty() && (!(m_runChar == g.Char) || m_runLink != g.Link || m_runInField != g.InFieldResult))
            FlushRun();
        if (m_run.isEmpty()) {
            m_runChar = g.Char;
            m_runLink = g.Link;
            m_runInField = g.InFieldResult;
        }
        m_run += text;
    }

    // ---- styles ----
    int ColorAt(int index, int fallback) const
    {
        // Entry 0 gives the fallback whatever the table holds there, as do indexes outside the
        // table and entries without a colour.
        if (index <= 0 || index >= int(m_colors.size()) || m_colors[size_t(index)] < 0)
            return fallback;
        return m_colors[size_t(index)];
    }

    // Translates character formatting into a document text style. The font is looked up by number,
    // then by the default number; if neither is in the table the style keeps its own default font.
    RVTextStyle TextStyleOf(const CharState &c, bool jump) const
    {
        RVTextStyle t;
        auto it = m_fonts.find(c.Font);
        if (it == m_fonts.end())
            it = m_fonts.find(m_defaultFont);
        if (it != m_fonts.end()) {
            t.FontName = it->second.Name.isEmpty() ? QStringLiteral("Arial") : it->second.Name;
            // A charset that merely repeats the document's code page is stored as 1, the default,
            // so that equal fonts do not end up in separate styles.
            t.Charset = it->second.Charset == CodePageToCharset(m_docCp) ? 1 : it->second.Charset;
        }
        // Half points are rounded up to whole points: 24 gives 12, and 21 gives 22 / 2 = 11.
        t.Size = qBound(1, (c.HalfPoints + 1) / 2, 1638);
        t.Style = (c.Bold ? fsBold : 0) | (c.Italic ? fsItalic : 0) | ((c.Underline || c.DoubleUnderline) ? fsUnderline : 0) |
                  (c.Strike ? fsStrikeOut : 0);
        t.StyleEx = c.Caps ? rvfsAllCaps : 0;
        t.VShift = c.VShift;
        t.Color = ColorAt(c.Fg, kColorBlack);
        t.BackColor = ColorAt(c.Bg, kColorNone);
        t.Jump = jump;
        if (jump)
            t.HoverColor = kColorRed;
        auto name = m_charStyleNames.find(c.CharStyle);
        if (name != m_charStyleNames.end()) {
            t.StyleName = name->second;
            t.Standard = true;
        }
        return t;
    }

    int TextStyleNo(const CharState &c, bool jump)
    {
        return m_doc.Style().FindOrAddTextStyle(TextStyleOf(c, jump));
    }

    // Translates paragraph formatting into a document style and returns its number. It depends on
    // m_paraMarker, so EndParagraph clears that flag only after this call.
    int ParaStyleNo(const ParaState &p)
    {
        RVParaStyle s;
        s.Alignment = p.Align;
        if (p.Ls <= 0 || !m_paraMarker) { // with a marker, the list level holds the indents
            s.FirstIndent = p.Fi / kReaderTwipsPerPixel;
            s.LeftIndent = p.Li / kReaderTwipsPerPixel;
        }
        s.RightIndent = p.Ri / kReaderTwipsPerPixel;
        s.SpaceBefore = p.Sb / kReaderTwipsPerPixel;
        s.SpaceAfter = p.Sa / kReaderTwipsPerPixel;
        if (p.Sl != 0) {
            if (p.SlMult) {
                // With \slmult a value of 240 is single spacing, so 360 gives 360 * 100 / 240 =
                // 150 percent.
                s.LineSpacing = qBound(10, p.Sl * 100 / 240, 1000);
            } else if (p.Sl < 0) {
                // A negative value asks for an exact height, and its sign is dropped: -240 gives
                // 16 pixels.
                s.LineSpacingType = rvlsLineHeightExact;
                s.LineSpacing = -p.Sl / kReaderTwipsPerPixel;
            } else {
                s.LineSpacingType = rvlsLineHeightAtLeast;
                s.LineSpacing = p.Sl / kReaderTwipsPerPixel;
            }
        }
        s.Options = (p.KeepN ? rvpaoKeepWithNext : 0) | (p.Keep ? rvpaoKeepLinesTogether : 0);
        if (p.Rtl)
            s.BiDiMode = rvbdRightToLeft;
        if (p.BorderTop || p.BorderBottom || p.BorderLeft || p.BorderRight) {
            s.BorderStyle = rvbSingle;
            // Thin lines would truncate to 0 pixels (10 / 15), so a border that is asked for gets
            // at least 1.
            s.BorderWidth = qMax(1, p.BorderWidth / kReaderTwipsPerPixel);
            s.BorderColor = ColorAt(p.BorderColor, kColorBlack);
            s.BorderVisibleTop = p.BorderTop;
            s.BorderVisibleBottom = p.BorderBottom;
            s.BorderVisibleLeft = p.BorderLeft;
            s.BorderVisibleRight = p.BorderRight;
        }
        s.BackgroundColor = ColorAt(p.Shading, kColorNone);
        auto name = m_paraStyleNames.find(p.Style);
        if (name != m_paraStyleNames.end())
            s.StyleName = name->second;
        return m_doc.Style().FindOrAddParaStyle(s);
    }

    // ---- items ----
    RVDocument &Target() { return m_cellDoc ? *m_cellDoc : m_doc; }

    // The one place where items are appended. It settles the paragraph start, line break and
    // checkpoint, so callers only choose the content and set m_paraPending first if the item must
    // begin a paragraph.
    void AddItem(RVItem item)
    {
        RVDocument &doc = Target();
        item.ParaStart = m_paraPending;
        // EndParagraph starts from this index when it hands out the paragraph style.
        if (m_paraPending)
            m_paraFirstItem = doc.ItemCount();
        m_paraPending = false;
        // An item that begins a paragraph is on a new line already, so a waiting \line has no
        // effect on it.
        if (!item.ParaStart && m_lineBreak)
            item.LineBreak = true;
        m_lineBreak = false;
        // A bookmark has no item of its own; it is attached to the next item added after it.
        if (!m_pendingCheckpoint.isEmpty()) {
            item.Checkpoint = RVCheckpoint{m_pendingCheckpoint, QString(), false};
            m_pendingCheckpoint.clear();
        }
        // An item in between breaks the tie between underlined text and a following hidden target.
        // FlushRun sets the flag again after its own call.
        m_lastWasUnderlinedRun = false;
        doc.Items().push_back(std::move(item));
    }

    // Turns the collected run into a text item. It has to come before anything else that adds an
    // item, or the order of the content would change.
    void FlushRun()
    {
        if (m_run.isEmpty())
            return;
        // A run is a link only if it lies in a field result whose instruction gave a target.
        const bool jump = m_runInField && !m_runLink.isEmpty();
        RVItem item = RVItem::MakeText(m_run, TextStyleNo(m_runChar, jump), 0, false);
        if (jump)
            item.Tag = m_runLink;
        const bool underlined = !jump && (m_runChar.DoubleUnderline || m_runChar.Underline);
        m_run.clear();
        AddItem(std::move(item));
        m_lastWasUnderlinedRun = underlined;
        m_lastRunChar = m_runChar;
    }

    // Hidden text right after double- or single-underlined text is a WinHelp jump or popup
    // target; other hidden text is dropped.
    void FlushHidden()
    {
        QString target = m_hidden.trimmed();
        m_hidden.clear();
        if (target.isEmpty())
            return;
        // Text still being collected has to become an item first, since that is what sets the flag
        // tested next.
        FlushRun();
        if (!m_lastWasUnderlinedRun)
            return;
        RVDocument &doc = Target();
        RVItem &last = doc.GetItem(doc.ItemCount() - 1);
        CharState c = m_lastRunChar;
        // The text was already stored as an ordinary item, so it is restyled as a jump in place.
        // The earlier formatting, underline included, is the basis of the new style.
        last.StyleNo = TextStyleNo(c, true);
        last.Tag = target;
        m_lastWasUnderlinedRun = false;
    }

    // Ends the open paragraph and gives its items their style. With explicitPar a paragraph
    // without content is still created; otherwise, as at the end of a cell or of the text, an
    // empty one is left out.
    void EndParagraph(bool explicitPar)
    {
        FlushBytes();
        // A list paragraph without text never reached Text, so its marker is written here.
        if (m_pendingList && explicitPar && G().Destination == Dest::Text)
            EmitListMarker();
        if (!m_hidden.isEmpty())
            FlushHidden();
        FlushRun();
        RVDocument &doc = Target();
        // Still pending means no item was added, so a blank paragraph needs one to exist at all.
        if (m_paraPending) {
            if (!explicitPar)
                return;
            // An empty paragraph with only a bottom line and no top line is read as a horizontal
            // rule.
            if (G().Para.BorderBottom && !G().Para.BorderTop) {
                RVItem br;
                br.StyleNo = rvsBreak;
                br.Break.Width = qMax(1, G().Para.BorderWidth / kReaderTwipsPerPixel);
                br.Break.Color = ColorAt(G().Para.BorderColor, kColorNone);
                AddItem(std::move(br));
            } else {
                AddItem(RVItem::MakeText(QString(), TextStyleNo(G().Char, false), 0, false));
            }
        }
        // The formatting may change up to the paragraph's end, so the style is made here and
        // applied backwards to the items added since its start.
        const int paraNo = ParaStyleNo(G().Para);
        for (int i = qMax(0, m_paraFirstItem); i < doc.ItemCount(); ++i)
            doc.GetItem(i).ParaNo = paraNo;
        m_paraPending = true;
        m_lineBreak = false;
        m_paraMarker = false;
    }

    void AddSpecial(int styleNo)
    {
        FlushBytes();
        FlushRun();
        EnsureTableState(G().Para.InTable);
        RVItem item;
        item.StyleNo = styleNo;
        AddItem(std::move(item));
    }

    // ---- tables ----
    void EnsureTableState(bool inTable)
    {
        // A table paragraph without an open cell starts one, and from then on Target() sends items
        // there. A table is closed only when text outside it arrives between rows; such text
        // inside an open cell stays in that cell.
        if (inTable && !m_cellDoc) {
            if (!m_paraPending)
                EndParagraph(false);
            m_inTable = true;
            m_cellDoc = std::make_unique<RVDocument>(m_doc.StylePtr());
            m_paraPending = true;
        } else if (!inTable && m_inTable && !m_cellDoc) {
            EndTable();
        }
    }

    // Stores the open cell in the row and opens the next one. The rowEnd flag lets EndRow store
    // the last cell even when the row has reached its column limit.
    void EndCell(bool rowEnd = false)
    {
        if (!m_cellDoc)
            EnsureTableState(true);
        EndParagraph(false);
        // With 63 cells stored the 64th stays open and keeps collecting until the row ends, so a
        // row never holds more than 64.
        if (!rowEnd && m_row.Cells.size() + 1 >= size_t(kMaxColumns)) {
            // A row wider than the reader takes: the last column keeps the text of the rest,
            // one paragraph per cell, so that cell ends without a row end cannot pile up.
            m_paraPending = true;
            return;
        }
        // A cell without content still gets an empty line, so its document has at least one item.
        if (m_cellDoc->IsEmpty())
            m_cellDoc->AddNL(QString(), TextStyleNo(G().Char, false), ParaStyleNo(G().Para));
        m_row.Cells.push_back(std::move(m_cellDoc));
        m_cellDoc = std::make_unique<RVDocument>(m_doc.StylePtr());
        m_paraPending = true;
    }

    // Completes a row and keeps it for EndTable. A row without cells is dropped, but its
    // definitions are remembered.
    void EndRow()
    {
        // After the last \cell an empty cell document is left open, since EndCell always prepares
        // the next one. It is discarded here and not counted as a column.
        if (m_cellDoc && !m_cellDoc->IsEmpty())
            EndCell(true);
        m_cellDoc.reset();
        m_paraPending = true;
        // A row that brings no definitions of its own uses those of the row before.
        if (m_row.Defs.empty())
            m_row.Defs = m_lastDefs;
        m_lastDefs = m_row.Defs;
        if (!m_row.Cells.empty()) {
            // Counting as rows arrive stops an oversized table early, before more memory goes into
            // its cell documents.
            m_tableCells += qsizetype(qMax(m_row.Cells.size(), m_row.Defs.size()));
            if (m_tableCells > kMaxCells)
                throw Exception(QStringLiteral("The RTF text holds a table larger than the reader takes (more than %1 cells).")
                                    .arg(kMaxCells));
            m_rows.push_back(std::move(m_row));
        }
        m_row = RowBuild();
        m_row.Defs.clear();
        m_inTable = true;
    }

    // Builds one table item from the rows kept so far. Columns come from the cell edges, each cell
    // is placed over the columns it covers, and spans are merged at the end. Without rows it only
    // leaves the table state.
    void EndTable()
    {
        // The cell document has to be gone before the table is added, or Target() would put the
        // table inside its own last cell.
        if (m_cellDoc) {
            if (!m_cellDoc->IsEmpty() || !m_row.Cells.empty())
                EndRow();
            m_cellDoc.reset();
        }
        m_inTable = false;
        if (m_rows.empty())
            return;
        std::vector<RowBuild> rows;
        std::swap(rows, m_rows);
        m_tableCells = 0;
        // Columns are the distinct right edges of all rows' cells.
        std::set<int> edges;
        // With edges 1440 and 4320 in one row and 2880 and 4320 in the next, the columns end at
        // 1440, 2880 and 4320. The second cell of the first row then covers two columns, and so
        // does the first cell of the second row.
        for (const RowBuild &r : rows)
            for (const CellDef &d : r.Defs)
                edges.insert(d.Right);
        std::vector<int> cols(edges.begin(), edges.end());
        int maxCells = 0;
        for (const RowBuild &r : rows)
            maxCells = qMax(maxCells, int(r.Cells.size()));
        // Without usable edges the columns become one inch (1440 twips) wide, as many as the
        // longest row has cells.
        if (cols.empty() || int(cols.size()) > kMaxColumns) {
            cols.clear();
            for (int i = 1; i <= qMin(maxCells, kMaxColumns); ++i)
                cols.push_back(i * 1440);
        }
        const int nCols = qMax(1, int(cols.size()));
        const int nRows = int(rows.size());
        // Rows with different edges can produce more columns than any single row has cells, so the
        // count made in EndRow does not cover this product.
        if (qsizetype(nRows) * nCols > kMaxCells)
            throw Exception(QStringLiteral("The RTF text holds a table larger than the reader takes (more than %1 cells).")
                                .arg(kMaxCells));
        auto table = std::make_unique<RVTable>(nRows, nCols, m_doc.StylePtr());
        // A table whose cells name their borders draws them cell by cell; one that names none
        // keeps the framed grid.
        int cellBorderTwips = -1;
        for (const RowBuild &r : rows)
            for (const CellDef &d : r.Defs)
                if (d.Borders)
                    cellBorderTwips = qMax(cellBorderTwips, d.BorderWidth);
        if (cellBorderTwips >= 0) {
            table->BorderWidth = 0;
            // Adding 7 before dividing by 15 rounds to the nearest pixel: 23 twips give 30 / 15 =
            // 2. The result stays between 1 and 20.
            table->CellBorderWidth = qBound(1, (cellBorderTwips + kReaderTwipsPerPixel / 2) / kReaderTwipsPerPixel, 20);
        }
        struct Span { int Row, Col, RowSpan, ColSpan; };
        std::vector<Span> spans;
        // The grid is stored row by row at r * nCols + col. A position that no cell covers stays
        // -1.
        std::vector<int> owner(size_t(nRows) * size_t(nCols), -1); // span index per position
        for (int r = 0; r < nRows; ++r) {
            RowBuild &row = rows[size_t(r)];
            int left = 0, col = 0;
            for (size_t k = 0; k < row.Cells.size() && col < nCols; ++k) {
                // A cell without a definition gets the edge of the column it stands in, which
                // makes it one column wide.
                const CellDef def = k < row.Defs.size() ? row.Defs[k] : CellDef{cols[size_t(col)]};
                int endCol = col;
                // Moves on while the column ends left of the cell's own edge, so the cell takes in
                // each column up to that edge.
                while (endCol + 1 < nCols && cols[size_t(endCol)] < def.Right)
                    ++endCol;
                const int span = endCol - col + 1;
                if (def.VCont && r > 0 && owner[size_t((r - 1) * nCols + col)] >= 0) {
                    Span &s = spans[size_t(owner[size_t((r - 1) * nCols + col)])];
                    // A continued cell only lengthens a span that ends in the row directly above
                    // and begins in the same column; its own content is then not used. In other
                    // cases it is placed as a cell of its own.
                    if (s.Row + s.RowSpan == r && s.Col == col) {
                        ++s.RowSpan;
                        for (int c = col; c <= endCol; ++c)
                            owner[size_t(r * nCols + c)] = owner[size_t((r - 1) * nCols + col)];
                        left = def.Right;
                        col = endCol + 1;
                        continue;
                    }
                }
                RVTableCell *cell = table->Cell(r, col);
                cell->Doc = std::move(*row.Cells[k]);
                cell->Doc.SetStyle(m_doc.StylePtr());
                cell->Color = ColorAt(def.Bg, kColorNone);
                cell->VAlign = def.VAlign;
                // The width is the distance between neighbouring edges: from 1440 to 4320 twips
                // gives 2880 / 15 = 192 pixels. A backward edge gives 0.
                cell->BestWidth = qMax(0, (def.Right - left) / kReaderTwipsPerPixel);
                if (cellBorderTwips >= 0) {
                    cell->VisibleBorders = def.Sides;
                    // Black is the table's own cell border colour.
                    const int bc = ColorAt(def.BorderColor, kColorNone);
                    if (def.Sides && bc != kColorBlack)
                        cell->BorderColor = bc;
                }
                spans.push_back({r, col, 1, span});
                for (int c = col; c <= endCol; ++c)
                    owner[size_t(r * nCols + c)] = int(spans.size()) - 1;
                left = def.Right;
                col = endCol + 1;
            }
        }
        // Merging waits until the whole grid is filled, because the height of a span is not known
        // before its last row has been read.
        for (const Span &s : spans)
            if (s.RowSpan > 1 || s.ColSpan > 1) {
                try {
                    table->MergeCells(s.Row, s.Col, s.RowSpan, s.ColSpan);
                } catch (const Exception &) {
                    // A span that cuts through another stays unmerged.
                }
            }
        // A table stands as a paragraph of its own: it begins one here, and the flag set again
        // after it makes the next item begin another.
        m_paraPending = true;
        RVItem item;
        item.StyleNo = rvsTable;
        item.Table = std::move(table);
        AddItem(std::move(item));
        m_paraPending = true;
    }

    // ---- destinations ----
    void EndDestination(const Group &ended)
    {
        switch (ended.Destination) {
        case Dest::FontTable:
            if (!m_fontName.isEmpty() || m_fontNo >= 0)
                CommitFont();
            break;
        case Dest::StyleSheet: CommitStyleName(); break;
        case Dest::Pict: EndPicture(ended); break;
        case Dest::Footnote: EndFootnote(); break;
        case Dest::ListText:
            // The marker text is set aside until the paragraph's first text or its \par, when
            // EmitListMarker uses it.
            m_pendingList = true;
            m_pendingListText = m_listText;
            m_listText.clear();
            break;
        case Dest::Bookmark:
            // Until an item takes it, a later bookmark replaces an earlier one.
            m_pendingCheckpoint = m_bookmark.trimmed();
            m_bookmark.clear();
            break;
        default: break;
        }
    }

    // Stores the font entry just read. The next \f or the end of the table triggers it, since
    // entries may come with or without a group of their own.
    void CommitFont()
    {
        QString name = m_fontName;
        const int semi = int(name.indexOf(QLatin1Char(';')));
        if (semi >= 0)
            name.truncate(semi);
        if (m_fontNo >= 0)
            m_fonts[m_fontNo] = Font{name.trimmed(), m_fontCharset};
        m_fontName.clear();
        m_fontNo = -1;
        m_fontCharset = 1;
    }

    // Files the name of one style under its number, with separate maps for character and paragraph
    // styles. The reset to 0 at the end means that a style without a number word counts as
    // paragraph style 0.
    void CommitStyleName()
    {
        QString name = m_styleName;
        const int semi = int(name.indexOf(QLatin1Char(';')));
        if (semi >= 0)
            name.truncate(semi);
        name = name.trimmed();
        // The bracket our writer adds to names a word processor would confuse.
        static const QRegularExpression written(QStringLiteral("\\s*\\[(?:text|paragraph) style \\d+\\]$"));
        // Remembered because the suffix is removed next: "Code [text style 5]" becomes "Code",
        // while a name made of the suffix alone becomes empty and is still registered.
        const bool decorated = name.contains(written);
        name.remove(written);
        if (!name.isEmpty() || decorated) {
            if (m_styleIsChar)
                m_charStyleNames[m_styleNo] = name;
            else if (m_styleNo >= 0)
                m_paraStyleNames[m_styleNo] = name;
        }
        m_styleName.clear();
        m_styleNo = 0;
        m_styleIsChar = false;
    }

    // Turns the collected picture data into a picture item, as a link if it lies in a linked field
    // result. Empty data adds no item.
    void EndPicture(const Group &ended)
    {
        // Groups nested in the picture pass through here too when they close, and only the group
        // that held \pict completes it.
        if (m_pict.Depth != int(m_groups.size()))
            return;
        QByteArray data = m_pict.Binary.isEmpty() ? QByteArray::fromHex(m_pict.Hex) : m_pict.Binary;
        QByteArray format = m_pict.Type;
        m_pict.Depth = 0;
        if (data.isEmpty())
            return;
        if (format == "dib") {
            // A packed bitmap: give it the file header Qt's BMP reader needs.
            if (data.size() < 40)
                return;
            const quint32 headerSize = quint32(uchar(data[0])) | quint32(uchar(data[1])) << 8;
            QByteArray file("BM");
            const quint32 total = quint32(data.size() + 14);
            const quint32 bits = 14 + qMin<quint32>(headerSize, quint32(data.size())) + 0;
            // The file header is put together in little-endian order: "BM", the total size, four
            // zero bytes and the offset, 14 bytes in all. The offset is 14 plus the size the
            // bitmap states for its header, so 54 for a 40-byte one.
            for (quint32 v : {total, quint32(0)})
                for (int k = 0; k < 4; ++k)
                    file += char((v >> (8 * k)) & 0xFF);
            for (int k = 0; k < 4; ++k)
                file += char((bits >> (8 * k)) & 0xFF);
            file += data;
            QImage img;
            if (!img.loadFromData(file, "BMP"))
                return;
            data = RVPicture::FromImage(img, "png").Data;
            format = "png";
        }
        RVPicture pic = RVPicture::FromData(data, format);
        const QImage img = pic.Image();
        // The goal size is in twips and the scale in percent: 3000 at 50 percent gives 1500 twips,
        // or 100 pixels.
        int w = m_pict.GoalW > 0 ? m_pict.GoalW * m_pict.ScaleX / 100 / kReaderTwipsPerPixel : 0;
        int h = m_pict.GoalH > 0 ? m_pict.GoalH * m_pict.ScaleY / 100 / kReaderTwipsPerPixel : 0;
        // A size equal to the image's own is stored as 0, the same as when the file states no
        // size.
        if (!img.isNull() && w == img.width() && h == img.height())
            w = h = 0;
        // Without a decoded image or a goal size, the \picw and \pich numbers are all there is to
        // go by.
        if (img.isNull() && w == 0) {
            w = m_pict.PicW;
            h = m_pict.PicH;
        }
        pic.Width = qBound(0, w, 20000);
        pic.Height = qBound(0, h, 20000);
        // Text before the picture is written out first, so that the two keep their order.
        FlushRun();
        EnsureTableState(ended.Para.InTable);
        RVItem item;
        const bool link = ended.InFieldResult && !ended.Link.isEmpty();
        item.StyleNo = link ? rvsHotPicture : rvsPicture;
        item.Tag = link ? ended.Link : QString();
        item.Picture = pic;
        AddItem(std::move(item));
    }

    // Takes the collected note text and looks for its mark in the body: the last character of a
    // raised run right before the note. With a raised "1" before it, the note "1 See below" gives
    // the mark "1" and the text "See below".
    void EndFootnote()
    {
        QString text = m_footnoteText.trimmed();
        m_footnoteText.clear();
        QString mark;
        FlushRun();
        RVDocument &doc = Target();
        // If the paragraph has no item yet, the last item belongs to an earlier one and cannot
        // carry the mark.
        if (!m_paraPending && doc.ItemCount() > 0) {
            RVItem &last = doc.GetItem(doc.ItemCount() - 1);
            if (last.IsText() && !last.Text.isEmpty() && m_doc.Style().TextStyles.IsValid(last.StyleNo) &&
                m_doc.Style().TextStyles[last.StyleNo].VShift > 0) {
                mark = last.Text.right(1);
                last.Text.chop(1);
                if (last.Text.isEmpty()) {
                    // If the removed item began the paragraph, the next item has to begin it
                    // instead, or it would run on from the paragraph before.
                    const bool wasStart = last.ParaStart;
                    doc.Items().pop_back();
                    if (wasStart)
                        m_paraPending = true;
                }
            }
        }
        if (!mark.isEmpty() && text.startsWith(mark))
            text = text.mid(mark.size()).trimmed();
        if (m_footnotes)
            m_footnotes->push_back({mark, text});
    }

    // Switches the current group to another destination. Waiting bytes still belong to the old
    // one, and leaving body text closes the run.
    void StartDestination(Dest d)
    {
        FlushBytes();
        if (G().Destination == Dest::Text && d != Dest::Text)
            FlushRun();
        G().Destination = d;
    }

    // The marker text of a list paragraph becomes its list marker; without a list number
    // (older numbering) it stays text.
    void EmitListMarker()
    {
        // Cleared first, because this method may call Text, which would otherwise call it again.
        m_pendingList = false;
        const ParaState &p = G().Para;
        QString text = m_pendingListText;
        m_pendingListText.clear();
        if (p.Ls <= 0) {
            if (text.trimmed().isEmpty())
                return;
            Text(text.trimmed() + QLatin1Char(' '));
            return;
        }
        if (text.trimmed().isEmpty())
            return; // a level without a number or bullet (headings of an outline): no marker
        // Tells ParaStyleNo to leave out the first and left indents, which would otherwise apply
        // on top of those of the list level.
        m_paraMarker = true;
        const int listNo = ListStyleFor(p.Ls, p.Ilvl, text);
        RVItem item;
        item.StyleNo = rvsListMarker;
        item.Marker.ListNo = listNo;
        item.Marker.Level = qBound(0, p.Ilvl, kMaxListLevel);
        item.Marker.StartFrom = 1;
        FlushRun();
        EnsureTableState(p.InTable);
        AddItem(std::move(item));
    }

    // Returns the document's list style for an RTF list number, creating it on first use. The
    // format of a level is worked out from its marker text, since the list table itself is
    // skipped, and the first marker seen on a level defines it.
    int ListStyleFor(int ls, int level, QString text)
    {
        text = text.trimmed();
        // RTF lists have nine levels and list numbers well below kMaxListNumber; anything
        // else in a file is damage and is read as the nearest sane value.
        ls = qBound(1, ls, kMaxListNumber);
        level = qBound(0, level, kMaxListLevel);
        // Levels stay below 16, so the key is unique for each pair: list 3, level 2 gives 50.
        const qint64 key = qint64(ls) * 16 + level;
        auto it = m_listStyles.find(ls);
        RVListLevel lv;
        int number = 1;
        QString digits;
        int i = 0;
        // Splits the marker into its leading letters or digits and what follows: "3." becomes "3"
        // and ".". A marker that starts with another character leaves the first part empty and
        // becomes a bullet.
        while (i < text.size() && text[i].isLetterOrNumber())
            digits += text[i++];
        const QString rest = text.mid(i);
        bool isNumber = false;
        number = digits.toInt(&isNumber);
        if (isNumber) {
            lv.ListType = rvlstDecimal;
            // The %s takes the place of the number, so "3." gives the format "%s.".
            lv.FormatString = QStringLiteral("%s") + rest;
        } else if (!digits.isEmpty() && digits.size() <= 3 && digits.toLower().count(QRegularExpression(QStringLiteral("[ivxl]"))) == digits.size()) {
            lv.ListType = digits[0].isUpper() ? rvlstUpperRoman : rvlstLowerRoman;
            lv.FormatString = QStringLiteral("%s") + rest;
        } else if (digits.size() == 1 && digits[0].isLetter()) {
            lv.ListType = digits[0].isUpper() ? rvlstUpperAlpha : rvlstLowerAlpha;
            lv.FormatString = QStringLiteral("%s") + rest;
            // Letters count from 1, so "c" gives 3. Single letters out of i, v, x and l do not get
            // here, as the Roman test comes first.
            number = digits[0].toLower().unicode() - 'a' + 1;
        } else {
            lv.ListType = rvlstBullet;
            QString bullet = text.isEmpty() ? QString(QChar(0x2022)) : text;
            if (bullet == QString(QChar(0xB7)))
                bullet = QString(QChar(0x2022));
            lv.FormatString = bullet;
        }
        lv.FontName = QStringLiteral("Arial");
        lv.LeftIndent = qMax(0, G().Para.Li / kReaderTwipsPerPixel);
        // The first-line indent is usually negative in a list: 720 with -360 puts the text at 48
        // pixels and the marker at 24.
        lv.MarkerIndent = qMax(0, (G().Para.Li + G().Para.Fi) / kReaderTwipsPerPixel);
        if (!m_seenListLevels.contains(key)) {
            m_seenListLevels.insert(key);
            lv.StartFrom = qBound(0, number, 100000);
            RVListStyle *style = nullptr;
            int index;
            if (it == m_listStyles.end()) {
                RVListStyle s;
                s.StyleName = QStringLiteral("List %1").arg(ls);
                s.Standard = false;
                index = m_doc.Style().ListStyles.Add(s);
                m_listStyles[ls] = index;
            } else {
                index = it->second;
            }
            style = &m_doc.Style().ListStyles[index];
            // Lower levels not seen yet are filled with this format so that the index exists. They
            // are not marked as seen, so their own first marker still replaces the filler.
            while (int(style->Levels.size()) <= level)
                style->Levels.push_back(lv);
            style->Levels[size_t(level)] = lv;
            return index;
        }
        return it->second;
    }

    // ---- control words ----
    void Word(const QByteArray &w, bool hasParam, int p)
    {
        Group &g = G();
        // Both flags apply to the next control word only, so they are read and cleared before any
        // early return.
        const bool newGroup = m_newGroup;
        m_newGroup = false;
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        if (g.Destination == Dest::Skip)
            return;
        // The bytes after \bin are raw data, and braces or backslashes among them must not be read
        // as RTF, so the position moves past them at once. The count is limited to the bytes that
        // are left.
        if (w == "bin") {
            const qsizetype len = qBound(qsizetype(0), qsizetype(p), qsizetype(m_data.size() - m_pos));
            if (g.Destination == Dest::Pict)
                m_pict.Binary += m_data.mid(m_pos, len);
            m_pos += len;
            return;
        }
        if (g.Destination == Dest::Pict) {
            if (int(m_groups.size()) == m_pict.Depth)
                PictWord(w, hasParam, p);
            return;
        }
        if (g.Destination == Dest::Shape || g.Destination == Dest::ShapeName) {
            if (w == "sn") {
                g.Destination = Dest::ShapeName;
                // The name is a member, not part of the group, so it outlives its own group and
                // can be checked when \pict comes in the group of the value.
                m_shapeProperty.clear();
            } else if (w == "pict" && m_shapeProperty.trimmed() == QLatin1String("pib")) {
                // The shape's picture; other pictures of a shape (fill patterns) are not the page's.
                StartDestination(Dest::Pict);
                m_pict = PictState();
                m_pict.Depth = int(m_groups.size());
            } else if (w == "pict" || w == "shptxt" || w == "shprslt") {
                g.Destination = Dest::Skip;
            }
            return;
        }
        if (g.Destination == Dest::ColorTable) {
            if (w == "red") m_red = qBound(0, p, 255), m_colorSet = true;
            else if (w == "green") m_green = qBound(0, p, 255), m_colorSet = true;
            else if (w == "blue") m_blue = qBound(0, p, 255), m_colorSet = true;
            return;
        }
        if (g.Destination == Dest::FontTable) {
            // A new number completes the entry before it, since several fonts may share one group.
            if (w == "f") {
                if (m_fontNo >= 0 || !m_fontName.isEmpty())
                    CommitFont();
                m_fontNo = p;
            } else if (w == "fcharset") {
                m_fontCharset = p;
            } else if (ignorable || w == "panose" || w == "falt") {
                g.Destination = Dest::Skip;
            }
            return;
        }
        if (g.Destination == Dest::StyleSheet) {
            if (w == "s") { m_styleNo = p; m_styleIsChar = false; }
            else if (w == "cs") { m_styleNo = p; m_styleIsChar = true; }
            else if (w == "ds" || w == "ts") m_styleNo = -1;
            return;
        }
        // Destinations.
        static const std::map<QByteArray, Dest> dests = {
            {"fonttbl", Dest::FontTable}, {"colortbl", Dest::ColorTable}, {"stylesheet", Dest::StyleSheet},
            {"pict", Dest::Pict}, {"fldinst", Dest::FldInst}, {"footnote", Dest::Footnote},
            {"listtext", Dest::ListText}, {"pntext", Dest::ListText}, {"bkmkstart", Dest::Bookmark},
            {"info", Dest::Skip}, {"header", Dest::Skip}, {"footer", Dest::Skip}, {"headerl", Dest::Skip},
            {"headerr", Dest::Skip}, {"headerf", Dest::Skip}, {"footerl", Dest::Skip}, {"footerr", Dest::Skip},
            {"footerf", Dest::Skip}, {"nonshppict", Dest::Skip}, {"listtable", Dest::Skip},
            {"listoverridetable", Dest::Skip}, {"objdata", Dest::Skip}, {"pn", Dest::Skip}, {"xe", Dest::Skip},
            {"tc", Dest::Skip}, {"private", Dest::Skip}, {"rsidtbl", Dest::Skip}, {"generator", Dest::Skip},
            {"bkmkend", Dest::Skip}, {"themedata", Dest::Skip}, {"latentstyles", Dest::Skip}, {"datastore", Dest::Skip},
            {"colorschememapping", Dest::Skip}, {"fldtype", Dest::Skip}, {"annotation", Dest::Skip},
            {"atnid", Dest::Skip}, {"atnauthor", Dest::Skip}, {"ftnsep", Dest::Skip}, {"ftnsepc", Dest::Skip},
            {"aftnsep", Dest::Skip}, {"aftnsepc", Dest::Skip}, {"template", Dest::Skip}, {"userprops", Dest::Skip},
        };
        // These words are looked up before the general rule for \* below, so a known destination
        // is read or skipped by its own entry even when marked as ignorable.
        auto d = dests.find(w);
        if (d != dests.end()) {
            // Outside body text the marker group opens no destination, so its text joins whatever
            // surrounds it.
            if (d->second == Dest::ListText && (g.Destination != Dest::Text))
                return;
            if (d->second == Dest::ListText) {
                StartDestination(Dest::ListText);
                m_listText.clear();
                return;
            }
            if (d->second == Dest::Pict) {
                StartDestination(Dest::Pict);
                m_pict = PictState();
                m_pict.Depth = int(m_groups.size());
                return;
            }
            if (d->second == Dest::FldInst && !m_fields.empty())
                m_fields.back().Instruction.clear();
            if (d->second == Dest::FontTable)
                m_fontNo = -1;
            StartDestination(d->second);
            return;
        }
        if (g.Destination == Dest::ListText) {
            if (w == "u" || w == "uc" || w == "f")
                CharWord(w, hasParam, p); // the rest is formatting of the marker text
            return;
        }
        if (w == "field") {
            // The stack size identifies the group of the field; PopGroup removes the entry when
            // that group closes. Nested fields therefore stack up, and the innermost one is last.
            m_fields.push_back({int(m_groups.size()), QString()});
            return;
        }
        if (w == "fldrslt") {
            if (!m_fields.empty()) {
                // This works because the instruction group comes before the result. An empty
                // target means another kind of field, whose result stays ordinary text.
                const QString link = HyperlinkTarget(m_fields.back().Instruction);
                if (!link.isEmpty()) {
                    FlushRun();
                    // Set on the group, so nested groups inherit the link and it ends with the
                    // result's closing brace.
                    g.Link = link;
                    g.InFieldResult = true;
                }
            }
            return;
        }
        if (w == "shp" || w == "shpinst") {
            StartDestination(Dest::Shape);
            return;
        }
        if (w == "shprslt") {
            StartDestination(Dest::Skip);
            return;
        }
        // A \* at the start of a group marks a destination that a reader may skip if it does not
        // know it. The two exceptions contain content that is wanted.
        if (ignorable && newGroup && w != "shppict" && w != "result") {
            StartDestination(Dest::Skip);
            return;
        }
        if (g.Destination != Dest::Text && g.Destination != Dest::Footnote && g.Destination != Dest::FldInst &&
            g.Destination != Dest::Bookmark)
            return;
        CharWord(w, hasParam, p);
    }

    // Applies one character, paragraph or table word to the current group. Words that produce
    // content come first, and from the second FlushBytes on the words only change state.
    void CharWord(const QByteArray &w, bool hasParam, int p)
    {
        // Most words of a word processor's RTF are ones this reader has no use for; they are
        // let go at once rather than compared with every word below.
        static const QSet<QByteArray> known = {
        "ansicpg", "b", "box", "brdrb", "brdrcf", "brdrl", "brdrnone", "brdrr", "brdrt", "brdrw", "bullet", "caps",
        "cb", "cbpat", "cell", "cellx", "cf", "chcbpat", "clbrdrb", "clbrdrl", "clbrdrr", "clbrdrt", "clcbpat",
        "clmgf", "clmrg", "clvertalb", "clvertalc", "clvertalt", "clvmgf", "clvmrg", "cs", "deff", "dn", "emdash",
        "endash", "f", "fi", "fs", "highlight", "i", "ilvl", "intbl", "keep", "keepn", "ldblquote", "li", "line",
        "lquote", "ls", "ltrpar", "nestcell", "nestrow", "nosupersub", "page", "pagebb", "par", "pard", "plain",
        "qc", "qj", "ql", "qr", "rdblquote", "ri", "row", "rquote", "rtlpar", "s", "sa", "sb", "sect", "sl",
        "slmult", "strike", "sub", "super", "tab", "trowd", "u", "uc", "ul", "uld", "uldash", "uldb", "ulnone",
        "ulth", "ulw", "up", "v"};
        if (!known.contains(w))
            return;
        Group &g = G();
        CharState &c = g.Char;
        ParaState &para = g.Para;
        // A switch without a number turns on, and 0 turns off: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParam || p != 0;
        const bool text = g.Destination == Dest::Text;
        // Special characters.
        if (w == "par" || w == "sect") {
            if (text) {
                EnsureTableState(para.InTable);
                EndParagraph(true);
            } else if (g.Destination == Dest::Footnote) {
                m_footnoteText += QLatin1Char(' ');
            }
            return;
        }
        if (!text) {
            if (w == "tab" || w == "line") {
                if (g.Destination == Dest::Footnote) m_footnoteText += QLatin1Char(' ');
            } else if (w == "u") {
                // The number is a signed 16-bit value, so negative ones stand for the upper half:
                // -3913 + 65536 = 61623, or 0xF0B7. The fallback characters that follow are then
                // skipped.
                Text(QString(QChar(ushort(p < 0 ? p + 65536 : p))));
                m_skipChars = g.Uc;
            } else if (w == "uc") {
                g.Uc = qBound(0, p, 10);
            } else if (w == "f") {
                c.Font = p;
            }
            return;
        }
        if (w == "line") { FlushBytes(); FlushRun(); m_lineBreak = true; return; }
        if (w == "tab") { AddSpecial(rvsTab); return; }
        if (w == "page" || w == "pagebb") {
            FlushBytes();
            FlushRun();
            // The break must not join the open paragraph, so that one is ended first. Inside a
            // cell this is as far as it goes, and no break is added.
            if (!m_paraPending)
                EndParagraph(false);
            if (m_cellDoc)
                return;
            if (w == "pagebb" && m_doc.IsEmpty() && m_rows.empty())
                return; // nothing before it to break from
            // Rows already read are written out first so that the table stands before the break.
            EndTable();
            m_paraPending = true;
            RVItem item;
            item.StyleNo = rvsPageBreak;
            AddItem(std::move(item));
            m_paraPending = true;
            return;
        }
        // The words for nested tables take the same path, so nested cells and rows join the table
        // being read.
        if (w == "cell" || w == "nestcell") { FlushBytes(); EndCell(); return; }
        if (w == "row" || w == "nestrow") { FlushBytes(); EndRow(); return; }
        if (w == "u") {
            // Bytes that came before this character have to be placed ahead of it.
            FlushBytes();
            if (!Skipping())
                Text(QString(QChar(ushort(p < 0 ? p + 65536 : p))));
            m_skipChars = g.Uc;
            return;
        }
        if (w == "uc") { g.Uc = qBound(0, p, 10); return; }
        if (w == "emdash") { Text(QString(QChar(0x2014))); return; }
        if (w == "endash") { Text(QString(QChar(0x2013))); return; }
        if (w == "bullet") { Text(QString(QChar(0x2022))); return; }
        if (w == "lquote") { Text(QString(QChar(0x2018))); return; }
        if (w == "rquote") { Text(QString(QChar(0x2019))); return; }
        if (w == "ldblquote") { Text(QString(QChar(0x201C))); return; }
        if (w == "rdblquote") { Text(QString(QChar(0x201D))); return; }
        // An unsupported number is ignored, and the code page from the options stays in force.
        if (w == "ansicpg") { if (IsSupportedCodePage(p)) m_docCp = p; return; }
        if (w == "deff") { m_defaultFont = p; return; }
        // Bytes waiting at this point were written under the old formatting and have to be decoded
        // before it changes; a new font may mean another code page.
        FlushBytes();
        // Character formatting.
        if (w == "plain") {
            const int font = m_defaultFont;
            c = CharState();
            c.Font = font;
            return;
        }
        if (w == "f") { c.Font = p; return; }
        // The upper limit of 3276 half points corresponds to the 1638 points that TextStyleOf
        // allows.
        if (w == "fs") { if (p > 0) c.HalfPoints = qBound(2, p, 3276); return; }
        if (w == "b") { c.Bold = on; return; }
        if (w == "i") { c.Italic = on; return; }
        if (w == "ul") { c.Underline = on; return; }
        if (w == "uldb") { c.DoubleUnderline = on; return; }
        if (w == "ulnone") { c.Underline = c.DoubleUnderline = false; return; }
        if (w == "ulw" || w == "uld" || w == "uldash" || w == "ulth") { c.Underline = on; return; }
        if (w == "strike") { c.Strike = on; return; }
        if (w == "caps") { c.Caps = on; return; }
        if (w == "v") {
            // Hiding can end by \v0 inside a group as well as by a closing brace; PopGroup covers
            // the second case.
            if (!on && c.Hidden) {
                c.Hidden = false;
                FlushHidden();
            } else if (on && !c.Hidden) {
                FlushRun();
                c.Hidden = true;
            }
            return;
        }
        if (w == "super") { c.VShift = on ? 50 : 0; return; }
        if (w == "sub") { c.VShift = on ? -50 : 0; return; }
        if (w == "nosupersub") { c.VShift = 0; return; }
        // Only the direction is kept: any positive distance gives the same shift as \super.
        if (w == "up") { c.VShift = p > 0 ? 50 : 0; return; }
        if (w == "dn") { c.VShift = p > 0 ? -50 : 0; return; }
        if (w == "cf") { c.Fg = p; return; }
        if (w == "cb" || w == "chcbpat" || w == "highlight") { c.Bg = p; return; }
        if (w == "cs") { c.CharStyle = p; return; }
        // Paragraph formatting.
        if (w == "pard") {
            const int ls = 0;
            // The reset includes InTable and Ls, so a table or list paragraph has to name \intbl
            // or \ls again after \pard. Character formatting is not touched.
            para = ParaState();
            para.Ls = ls;
            return;
        }
        if (w == "s") { para.Style = p; return; }
        if (w == "ql") { para.Align = rvaLeft; return; }
        if (w == "qc") { para.Align = rvaCenter; return; }
        if (w == "qr") { para.Align = rvaRight; return; }
        if (w == "qj") { para.Align = rvaJustify; return; }
        if (w == "fi") { para.Fi = p; return; }
        if (w == "li") { para.Li = p; return; }
        if (w == "ri") { para.Ri = p; return; }
        if (w == "sb") { para.Sb = qMax(0, p); return; }
        if (w == "sa") { para.Sa = qMax(0, p); return; }
        if (w == "sl") { para.Sl = p; return; }
        if (w == "slmult") { para.SlMult = p != 0; return; }
        if (w == "keepn") { para.KeepN = on; return; }
        if (w == "keep") { para.Keep = on; return; }
        if (w == "intbl") { para.InTable = true; return; }
        if (w == "rtlpar") { para.Rtl = true; return; }
        if (w == "ltrpar") { para.Rtl = false; return; }
        if (w == "ls") { para.Ls = p; return; }
        if (w == "ilvl") { para.Ilvl = p; return; }
        if (w == "brdrt") { para.BorderTop = true; m_borderSide = &para.BorderTop; return; }
        if (w == "brdrb") { para.BorderBottom = true; m_borderSide = &para.BorderBottom; return; }
        if (w == "brdrl") { para.BorderLeft = true; m_borderSide = &para.BorderLeft; return; }
        if (w == "brdrr") { para.BorderRight = true; m_borderSide = &para.BorderRight; return; }
        // Afterwards no single side is selected, so a \brdrnone that follows clears all four.
        if (w == "box") {
            para.BorderTop = para.BorderBottom = para.BorderLeft = para.BorderRight = true;
            m_borderSide = nullptr;
            return;
        }
        if (w == "brdrnone") {
            if (m_cellBorder) {
                // Only the side is cleared, while Borders stays set. A cell that names its borders
                // just to turn them off thus still makes EndTable draw the table's borders cell by
                // cell.
                m_def.Sides &= ~m_cellSide;
                return;
            }
            // The pointer may still refer to the paragraph of another group, so it is written
            // through only if it matches a side of the current one.
            if (m_borderSide == &para.BorderTop || m_borderSide == &para.BorderBottom || m_borderSide == &para.BorderLeft ||
                m_borderSide == &para.BorderRight)
                *m_borderSide = false;
            else if (!m_borderSide)
                para.BorderTop = para.BorderBottom = para.BorderLeft = para.BorderRight = false;
            m_borderSide = nullptr;
            return;
        }
        if (w == "brdrw") {
            // After a \clbrdr word, width and colour belong to the cell until \cellx or \trowd. A
            // cell has one width for its sides, so the widest is kept.
            if (m_cellBorder)
                m_def.BorderWidth = qMax(m_def.BorderWidth, qBound(0, p, 750));
            else
                para.BorderWidth = qBound(0, p, 750);
            return;
        }
        if (w == "brdrcf") { (m_cellBorder ? m_def.BorderColor : para.BorderColor) = p; return; }
        if (w == "cbpat") { para.Shading = p; return; }
        // Table definitions.
        if (w == "trowd") { m_row.Defs.clear(); m_def = CellDef(); m_cellBorder = false; return; }
        if (w == "clvmgf") { m_def.VFirst = true; return; }
        if (w == "clvmrg") { m_def.VCont = true; return; }
        if (w == "clmgf") { m_def.HFirst = true; return; }
        if (w == "clmrg") { m_def.HCont = true; return; }
        if (w == "clcbpat") { m_def.Bg = p; return; }
        if (w == "clvertalc") { m_def.VAlign = 1; return; }
        if (w == "clvertalb") { m_def.VAlign = 2; return; }
        if (w == "clvertalt") { m_def.VAlign = 0; return; }
        if (w == "clbrdrt" || w == "clbrdrb" || w == "clbrdrl" || w == "clbrdrr") {
            m_cellBorder = true;
            m_cellSide = w == "clbrdrt" ? rvcbTop : w == "clbrdrb" ? rvcbBottom : w == "clbrdrl" ? rvcbLeft : rvcbRight;
            m_def.Borders = true;
            m_def.Sides |= m_cellSide;
            return;
        }
        if (w == "cellx") {
            m_def.Right = qBound(-100000, p, 1000000);
            if (m_def.HCont && !m_row.Defs.empty())
                m_row.Defs.back().Right = m_def.Right; // the merged cell takes the edge
            else if (m_row.Defs.size() < size_t(kMaxColumns))
                m_row.Defs.push_back(m_def);
            // The words before \cellx describe the cell it closes, so the next cell starts from
            // defaults.
            m_def = CellDef();
            m_cellBorder = false;
            return;
        }
    }

    // Reads the format and size words of a picture. The limits keep the products in EndPicture
    // within int: 1000000 * 1000 is still below 2^31.
    void PictWord(const QByteArray &w, bool, int p)
    {
        if (w == "pngblip") m_pict.Type = "png";
        else if (w == "jpegblip") m_pict.Type = "jpeg";
        else if (w == "emfblip") m_pict.Type = "emf";
        else if (w == "wmetafile") m_pict.Type = "wmf";
        else if (w == "dibitmap") m_pict.Type = "dib";
        else if (w == "wbitmap" || w == "macpict") m_pict.Type = "wmf";
        else if (w == "picw") m_pict.PicW = qBound(0, p, 100000);
        else if (w == "pich") m_pict.PicH = qBound(0, p, 100000);
        else if (w == "picwgoal") m_pict.GoalW = qBound(0, p, 1000000);
        else if (w == "pichgoal") m_pict.GoalH = qBound(0, p, 1000000);
        else if (w == "picscalex") m_pict.ScaleX = qBound(1, p, 1000);
        else if (w == "picscaley") m_pict.ScaleY = qBound(1, p, 1000);
    }

    // Takes the target out of a HYPERLINK instruction; other instructions give an empty string.
    // With a bookmark switch the result is target, "#" and bookmark: "page.htm" \l "top" gives
    // page.htm#top, and \l "intro" alone gives #intro.
    static QString HyperlinkTarget(const QString &instruction)
    {
        QString s = instruction.trimmed();
        if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return QString();
        s = s.mid(9);
        QString target, bookmark;
        bool local = false;
        int i = 0;
        // Reads the next argument, either quoted or up to the next space, and moves i past it. A
        // missing closing quote ends the argument at the end of the text.
        auto arg = [&]() {
            while (i < s.size() && s[i].isSpace())
                ++i;
            QString a;
            if (i < s.size() && s[i] == QLatin1Char('"')) {
                ++i;
                while (i < s.size() && s[i] != QLatin1Char('"'))
                    a += s[i++];
                ++i;
            } else {
                while (i < s.size() && !s[i].isSpace())
                    a += s[i++];
            }
            return a;
        };
        while (i < s.size()) {
            while (i < s.size() && s[i].isSpace())
                ++i;
            if (i >= s.size())
                break;
            if (s[i] == QLatin1Char('\\')) {
                const QChar sw = i + 1 < s.size() ? s[i + 1] : QChar();
                i += 2;
                if (sw == QLatin1Char('l')) {
                    local = true;
                    // If another switch follows instead of a name, the position is put back so
                    // that the loop reads that switch itself.
                    const int save = i;
                    QString b = arg();
                    if (!b.isEmpty() && !b.startsWith(QLatin1Char('\\')))
                        bookmark = b;
                    else
                        i = save;
                } else if (sw == QLatin1Char('o') || sw == QLatin1Char('t')) {
                    // These switches carry an argument that is not used. It has to be read anyway,
                    // or it could be taken for the target.
                    arg();
                }
                continue;
            }
            const QString a = arg();
            if (target.isEmpty() && !a.isEmpty())
                target = a;
        }
        if (local) {
            // The switch came without a name of its own, so the argument that looked like the
            // target is the bookmark.
            if (bookmark.isEmpty()) {
                bookmark = target;
                target.clear();
            }
            return target + QLatin1Char('#') + bookmark;
        }
        return target;
    }

    // An open field. Its instruction text is collected piece by piece, as it may be spread over
    // several groups.
    struct Field {
        int Depth;
        QString Instruction;
    };

    RVDocument &m_doc;
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    int m_docCp;
    std::vector<RVRtfFootnote> *m_footnotes;
    std::vector<Group> m_groups;
    // Open braces beyond the depth limit that have no entry in m_groups.
    int m_overflow = 0;
    bool m_ignorable = false, m_newGroup = false;
    int m_skipChars = 0;
    // Undecoded bytes, belonging to the code page in m_bytesCp.
    QByteArray m_bytes;
    int m_bytesCp = 1252;
    std::map<int, Font> m_fonts;
    int m_defaultFont = 0;
    QString m_fontName;
    int m_fontNo = -1, m_fontCharset = 1;
    std::vector<int> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    QString m_styleName;
    int m_styleNo = 0;
    bool m_styleIsChar = false;
    std::map<int, QString> m_charStyleNames, m_paraStyleNames;
    // runs and paragraphs
    QString m_run;
    CharState m_runChar, m_lastRunChar;
    QString m_runLink;
    bool m_runInField = false;
    bool m_lastWasUnderlinedRun = false;
    QString m_hidden;
    // m_paraPending is true while the paragraph has no item yet. The body and the cells share it,
    // so it is set again whenever the target document changes.
    bool m_paraPending = true, m_lineBreak = false, m_sawText = false;
    int m_paraFirstItem = 0;
    bool m_paraMarker = false; // the open paragraph starts with a list marker
    QString m_pendingCheckpoint, m_bookmark;
    std::vector<Field> m_fields;
    QString m_footnoteText;
    QString m_listText, m_pendingListText;
    bool m_pendingList = false;
    // Maps RTF list numbers to indexes in the document's list styles.
    std::map<int, int> m_listStyles;
    QSet<qint64> m_seenListLevels;
    PictState m_pict;
    QString m_shapeProperty; // name of the shape property being read
    // tables
    bool m_inTable = false;
    // The cell being filled. While it is set, new items go there and not into the main document.
    std::unique_ptr<RVDocument> m_cellDoc;
    RowBuild m_row;
    std::vector<RowBuild> m_rows;
    qsizetype m_tableCells = 0; // cells of the rows read so far of the open table
    std::vector<CellDef> m_lastDefs;
    CellDef m_def;
    bool m_cellBorder = false;
    int m_cellSide = 0; // the cell border side the last \clbrdrX named
    bool *m_borderSide = nullptr; // the paragraph border side the last \brdrX named
};

} // namespace

// Checks and loads RTF held in memory. It throws if the text is too large or does not begin with
// {\rtf after an optional byte order mark and white space. Footnotes are appended to the caller's
// list as they are read, so after a later failure the earlier ones remain there.
void RVRtfReader::LoadRTF(RVDocument &doc, const QByteArray &rtf, const RVRtfReadOptions &options,
                          std::vector<RVRtfFootnote> *footnotes)
{
    if (rtf.size() > kMaxSize)
        throw Exception(QStringLiteral("The RTF text is too large to read (%1 bytes).").arg(rtf.size()));
    qsizetype start = 0;
    if (rtf.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < rtf.size() && std::isspace(uchar(rtf[start])))
        ++start;
    if (rtf.mid(start, 5) != "{\\rtf")
        throw Exception(QStringLiteral("The text is not RTF: it does not begin with {\\rtf."));
    // Parsing goes into a separate document, so an exception leaves the items of doc as they were.
    // It uses the style object of doc, so style numbers stay valid after the move.
    RVDocument work(doc.StylePtr());
    // The reader keeps only a reference to this array, so it has to stay alive until Run returns.
    const QByteArray body = start ? rtf.mid(start) : rtf;
    Reader reader(work, body, options, footnotes);
    reader.Run();
    // The layout belongs to the caller's document and is carried over, because the move replaces
    // the whole object.
    work.Layout = doc.Layout;
    doc = std::move(work);
}

// Reads a file and passes its content to LoadRTF. Failure to open it is reported with the path and
// the system's message.
void RVRtfReader::LoadRTFFromFile(RVDocument &doc, const QString &path, const RVRtfReadOptions &options,
                                  std::vector<RVRtfFootnote> *footnotes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The RTF file %1 could not be read: %2").arg(path, file.errorString()));
    // Checked before reading, so that an oversized file is not loaded into memory first.
    if (file.size() > kMaxSize)
        throw Exception(QStringLiteral("The RTF file %1 is too large to read.").arg(path));
    LoadRTF(doc, file.readAll(), options, footnotes);
}

} // namespace qv
