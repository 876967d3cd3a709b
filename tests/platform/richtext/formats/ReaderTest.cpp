// RTF reader: round trips through the writers, Word- and WinHelp-style input, damaged input.

#include "Fixtures.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds small documents, sends each through a writer and the matching reader, and compares what
// comes back with the original; the other tests feed the two readers hand-written, damaged or
// randomly edited text. The round trips are driven by a table of builder functions crossed with
// two converters of one signature, and a single recursive comparison judges every pair. Each
// document starts from a newly made style sheet, so a style added for one test can't show up in
// another, and the style numbers passed by the builders are positions in that sheet.
std::shared_ptr<RVStyle> Sheet() { return std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()); }

// Items compared by what survives an export: kind, text, paragraph starts, link tags, the
// formatting of text styles, pictures and table structure.
void ExpectSameContent(const RVDocument &a, const RVDocument &b, const std::string &where)
{
    // An ASSERT leaves only this call, so it guards the indexing below while the caller goes on
    // with its next cell or document. That is also why the function has to return void.
    ASSERT_EQ(a.ItemCount(), b.ItemCount()) << where;
    for (int i = 0; i < a.ItemCount(); ++i) {
        const RVItem &x = a.GetItem(i), &y = b.GetItem(i);
        const std::string at = where + " item " + std::to_string(i);
        ASSERT_EQ(x.IsText(), y.IsText()) << at;
        if (!x.IsText()) {
            // For items that aren't text, StyleNo is the kind itself, such as rvsPicture or
            // rvsTable, and must match exactly. The branches below test only x, so y.Table and
            // y.Picture rely on this check.
            ASSERT_EQ(x.StyleNo, y.StyleNo) << at;
        }
        if (x.IsText()) {
            EXPECT_EQ(x.Text, y.Text) << at;
        }
        EXPECT_EQ(x.ParaStart, y.ParaStart) << at;
        if (x.IsText()) {
            // The reader may number its styles differently from the source, so text styles are
            // looked up in each document's own sheet and compared field by field, not by StyleNo.
            const RVTextStyle &s = a.Style().TextStyles[x.StyleNo], &t = b.Style().TextStyles[y.StyleNo];
            EXPECT_EQ(s.FontName, t.FontName) << at;
            EXPECT_EQ(s.Size, t.Size) << at;
            EXPECT_EQ(s.Style, t.Style) << at;
            EXPECT_EQ(s.Color, t.Color) << at;
            EXPECT_EQ(s.Jump, t.Jump) << at;
            // A tag counts as a link target only under a jump style; a difference in the tags of
            // plain text isn't reported.
            if (s.Jump) {
                EXPECT_EQ(x.Tag, y.Tag) << at;
            }
        }
        if (x.StyleNo == rvsHotPicture) {
            EXPECT_EQ(x.Tag, y.Tag) << at;
        }
        if (x.StyleNo == rvsPicture || x.StyleNo == rvsHotPicture) {
            // QImage equality also looks at the pixel format, which encoding and decoding may
            // change. Converting both sides to RGB32 leaves size and colours as the things
            // compared.
            EXPECT_EQ(x.Picture.Image().convertToFormat(QImage::Format_RGB32),
                      y.Picture.Image().convertToFormat(QImage::Format_RGB32)) << at;
            // The displayed size is checked apart from the pixels, because a picture can be shown
            // stretched: the hot picture of the round trips is 4x4 pixels but shown at 20x12.
            EXPECT_EQ(x.Picture.DisplaySize(), y.Picture.DisplaySize()) << at;
        }
        if (x.StyleNo == rvsTable) {
            const RVTable &p = *x.Table, &q = *y.Table;
            ASSERT_EQ(p.RowCount(), q.RowCount()) << at;
            ASSERT_EQ(p.ColCount(), q.ColCount()) << at;
            for (int r = 0; r < p.RowCount(); ++r)
                for (int c = 0; c < p.ColCount(); ++c) {
                    const RVTableCell *u = p.Cell(r, c), *v = q.Cell(r, c);
                    // A grid position may have no cell. Both tables must agree on that before
                    // either pointer is followed, and a position that is null in both is skipped.
                    ASSERT_EQ(u == nullptr, v == nullptr) << at << " cell " << r << "," << c;
                    if (!u)
                        continue;
                    EXPECT_EQ(u->RowSpan, v->RowSpan) << at;
                    EXPECT_EQ(u->ColSpan, v->ColSpan) << at;
                    // Cells hold whole documents, so the same comparison runs on them, and tables
                    // inside cells would be covered too. The growing path in the message tells
                    // which cell differs.
                    ExpectSameContent(u->Doc, v->Doc, at + " cell " + std::to_string(r) + "," + std::to_string(c));
                }
        }
    }
}

// Mixes heading, plain, coloured and fixed styles. A paragraph number of -1 continues the current
// paragraph, so "plain ", "bold red" and " courier" form one line of three items. The empty string
// makes an empty paragraph that must survive, and the last line mixes an accented letter found in
// Windows-1252 with two characters that aren't in it.
RVDocument Formatting()
{
    auto s = Sheet();
    RVTextStyle red = s->TextStyles[0];
    red.Color = kColorRed;
    red.Style = fsBold | fsItalic | fsUnderline;
    // Add returns the position of the new style, which is the number AddNL needs. The copy keeps
    // all other fields of style 0.
    const int redNo = s->TextStyles.Add(red);
    RVDocument d(s);
    d.AddNL(QStringLiteral("Heading"), 1, 2);
    d.AddNL(QStringLiteral("plain "), 0, 0);
    d.AddNL(QStringLiteral("bold red"), redNo, -1);
    d.AddNL(QStringLiteral(" courier"), 3, -1);
    d.AddNL(QString(), 0, 0);
    d.AddNL(QStringLiteral("Unicode \u0416\u266A caf\u00e9"), 0, 4);
    return d;
}

// Tags are set by item position, so the order of the AddNL calls matters: items 1 and 3 are the
// links. The two targets take different routes in RTF: a plain name is written as the field's
// address, while "#step2" becomes a bookmark switch and must regain its "#" on reading. A blank in
// the bookmark would be written as an underscore and not come back the same.
RVDocument Links()
{
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("Go to "), 0, 0);
    d.AddNL(QStringLiteral("the page"), 4, -1);
    d.GetItem(1).Tag = QStringLiteral("Intro.htm");
    d.AddNL(QStringLiteral(" or "), 0, -1);
    d.AddNL(QStringLiteral("the anchor"), 5, -1);
    d.GetItem(3).Tag = QStringLiteral("#step2");
    return d;
}

RVDocument Pictures()
{
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("Pictures:"), 0, 0);
    d.AddPicture(QStringLiteral("a"), RVPicture::FromData(test::PngBytes(7, 5, qRgb(255, 0, 0)), "png"), -1);
    RVPicture hot = RVPicture::FromData(test::PngBytes(4, 4, qRgb(0, 0, 255)), "png");
    // A display size unlike the 4x4 pixels shows whether the size itself is exported; without it
    // the natural size would hide a loss.
    hot.Width = 20;
    hot.Height = 12;
    d.AddHotPicture(QStringLiteral("b"), hot, 0);
    d.GetItem(2).Tag = QStringLiteral("42");
    return d;
}

// The cells are filled before merging, so the comparison also covers what a merge does with the
// text of the cells it takes in. One merge runs across the first row, the other down the last
// column from row 1 to row 2. Table and document share one sheet, so style numbers mean the same
// in both.
RVDocument Table()
{
    auto s = Sheet();
    RVDocument d(s);
    d.AddNL(QStringLiteral("Before"), 0, 0);
    auto t = std::make_unique<RVTable>(3, 3, s);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t->Cell(r, c)->Doc.AddNL(QStringLiteral("r%1c%2").arg(r).arg(c), 0, 0);
    t->MergeCells(0, 0, 1, 2);
    t->MergeCells(1, 2, 2, 1);
    t->Cell(1, 2)->Doc.AddNL(QStringLiteral("second"), 2, 0);
    // The document takes ownership here and t is null afterwards, so edits through t must come
    // first.
    d.AddTable(std::move(t), 0);
    d.AddNL(QStringLiteral("After"), 0, 0);
    return d;
}

RVDocument Breaks()
{
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("Page one"), 0, 0);
    d.AddPageBreak(0);
    d.AddNL(QStringLiteral("Page two"), 0, 0);
    // The item is built by hand because LineBreak has to be set before it is added.
    RVItem br = RVItem::MakeText(QStringLiteral("same paragraph"), 0, 0, false);
    br.LineBreak = true;
    d.AddItem(br);
    return d;
}

// Each marker opens a paragraph and its text follows with -1 to stay in it; the final paragraph
// has no marker and so ends the list.
RVDocument Lists()
{
    RVDocument d(Sheet());
    d.AddListMarker(0, 0, 1, 0);
    d.AddNL(QStringLiteral("first"), 0, -1);
    d.AddListMarker(0, 0, 1, 0);
    d.AddNL(QStringLiteral("second"), 0, -1);
    d.AddNL(QStringLiteral("after the list"), 0, 0);
    return d;
}

// Holds a function, not a finished document, so each format starts from a newly built original. A
// new builder needs only a row in the table below.
struct RoundTrip {
    const char *Name;
    RVDocument (*Make)();
};
const RoundTrip kRoundTrips[] = {
    {"formatting", Formatting}, {"links", Links}, {"pictures", Pictures},
    {"table", Table},           {"breaks", Breaks}, {"lists", Lists},
};

// Fills out and returns the exported bytes, so that a failed comparison can print them.
QByteArray ViaRtf(const RVDocument &doc, RVDocument &out)
{
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
    RVRtfReader::LoadRTF(out, rtf);
    return rtf;
}

QByteArray ViaHtml(const RVDocument &doc, RVDocument &out)
{
    // Pictures travel through the handlers as data the reader is handed back.
    std::vector<RVPicture> pictures;
    RVHtmlSaveOptions o;
    // Each picture is named by its position in the vector: the first push makes the size 1 and the
    // name "pic0.png". Clearing doDefault tells the writer that the handler has dealt with the
    // picture.
    o.OnHTMLSaveImage = [&](const RVDocument &, int, const RVPicture &p, QString &location, bool &doDefault) {
        pictures.push_back(p);
        location = QStringLiteral("pic%1.png").arg(pictures.size() - 1);
        doDefault = false;
    };
    const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, true);
    RVHtmlReadOptions r;
    r.OnImageRequired = [&](const QString &src, int, int) {
        // Turns the name back into the position: "pic12.png" loses its first three characters, the
        // part before the dot is "12", and the index is 12. An index beyond the vector gives an
        // empty picture.
        const size_t i = size_t(src.mid(3).section(QLatin1Char('.'), 0, 0).toInt());
        RVPicture p = i < pictures.size() ? pictures[i] : RVPicture();
        // The stored copy still knows its display size. Clearing it means that a matching size in
        // the comparison must have come through the HTML.
        p.Width = p.Height = 0;
        return p;
    };
    RVHtmlReader::LoadHTML(out, html, r);
    return html;
}

} // namespace

TEST(RoundTrips, ModelThroughEachFormatAndBack)
{
    struct Format {
        const char *Name;
        QByteArray (*Convert)(const RVDocument &, RVDocument &);
    };
    const Format formats[] = {{"rtf", ViaRtf}, {"html", ViaHtml}};
    for (const Format &f : formats)
        for (const RoundTrip &rt : kRoundTrips) {
            const RVDocument original = rt.Make();
            RVDocument back(Sheet());
            const QByteArray text = f.Convert(original, back);
            // The message carries the format, the builder's name and the whole exported text, so a
            // failure can be studied without running the writer again.
            ExpectSameContent(original, back, std::string(f.Name) + " " + rt.Name + "\n" + text.toStdString());
        }
}

TEST(RtfReader, WinHelpJumpsFootnotesAndKeepn)
{
    // The "#" and "$" footnotes are WinHelp's topic id and title. Double underline marks a jump
    // and single underline a popup, each followed by its target as hidden text. Font 1 has charset
    // 204, so the bytes c6 and e8 are the Cyrillic letters U+0416 and U+0438.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
        "{\\cs16\\super #{\\footnote \\pard\\plain {\\cs16\\super #} IDH_INTRO}}"
        "{\\cs16\\super ${\\footnote \\pard\\plain {\\cs16\\super $} Intro title}}"
        "\\pard\\keepn\\plain\\f0\\fs28\\b Title\\par\r\n"
        "\\pard\\plain\\f0\\fs20 See {\\uldb jump}{\\v IDH_OTHER} and {\\ul pop}{\\v IDH_POP}."
        " \\f1\\'c6\\'e8\\par\r\n\\page\r\n\\pard Next page\\par}";
    RVDocument doc(Sheet());
    std::vector<RVRtfFootnote> notes;
    RVRtfReader::LoadRTF(doc, rtf, {}, &notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Mark, "#");
    EXPECT_EQ(notes[0].Text, "IDH_INTRO");
    EXPECT_EQ(notes[1].Mark, "$");
    EXPECT_EQ(notes[1].Text, "Intro title");
    QStringList texts, tags;
    for (const RVItem &item : doc.Items()) {
        texts << (item.StyleNo == rvsPageBreak ? QStringLiteral("<page>") : item.Text);
        if (item.IsText() && doc.Style().TextStyles[item.StyleNo].Jump)
            tags << item.Tag;
    }
    // Hidden targets must not appear as text; they turn up as tags instead. The font change splits
    // the last two pieces of the second paragraph.
    EXPECT_EQ(texts.join(QLatin1Char('|')), "Title|See |jump| and |pop|. |\u0416\u0438|<page>|Next page");
    EXPECT_EQ(tags, (QStringList{QStringLiteral("IDH_OTHER"), QStringLiteral("IDH_POP")}));
    EXPECT_TRUE(doc.Style().ParaStyles[doc.GetItem(0).ParaNo].Options & rvpaoKeepWithNext);
    // The \pard before the second paragraph has to clear the \keepn of the first.
    EXPECT_FALSE(doc.Style().ParaStyles[doc.GetItem(1).ParaNo].Options & rvpaoKeepWithNext);
    EXPECT_TRUE(doc.Style().TextStyles[doc.GetItem(0).StyleNo].IsBold());
}

TEST(RtfReader, WordFieldsUnicodeAndPictures)
{
    const QByteArray png = test::PngBytes(3, 2, qRgb(0, 255, 0)).toHex();
    const QByteArray rtf = "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 Times New Roman;}}"
                           "\\pard Caf\\u233e \\u-10179?\\u-8704? "
                           "{\\field{\\*\\fldinst {HYPERLINK \\\\l \"bm1\"}}{\\fldrslt {\\ul\\cf1 local}}}"
                           "{\\field{\\*\\fldinst HYPERLINK \"http://x.org/?a=1\" \\\\o \"tip\"}{\\fldrslt web}}"
                           "{\\*\\shppict{\\pict\\pngblip\\picw3\\pich2\\picwgoal90\\pichgoal60 " +
                           png + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}\\par}";
    RVDocument doc(Sheet());
    RVRtfReader::LoadRTF(doc, rtf);
    ASSERT_GE(doc.ItemCount(), 4);
    EXPECT_EQ(doc.GetItem(0).Text, QStringLiteral("Caf\u00e9 \U0001F600 "));
    EXPECT_EQ(doc.GetItem(1).Tag, "#bm1");
    EXPECT_EQ(doc.GetItem(2).Tag, "http://x.org/?a=1");
    // The count is exact here: the \nonshppict copy of the picture must not add a fifth item.
    ASSERT_EQ(doc.ItemCount(), 4);
    EXPECT_EQ(doc.GetItem(3).StyleNo, rvsPicture);
    // The goal size is in twips, 1440 to the inch: at 96 dots per inch 90 becomes 6 and 60 becomes
    // 4, twice the 3x2 pixels.
    EXPECT_EQ(doc.GetItem(3).Picture.DisplaySize(), QSize(6, 4));
}

TEST(RtfReader, DamagedInputGivesAnErrorOrABestEffortDocument)
{
    RVDocument doc(Sheet());
    EXPECT_THROW(RVRtfReader::LoadRTF(doc, "just text"), Exception);
    EXPECT_THROW(RVRtfReader::LoadRTF(doc, QByteArray()), Exception);
    // Groups still open at the end of the data count as closed. The same document is loaded again
    // and again, and the checks on item 0 rely on each load replacing the earlier content.
    RVRtfReader::LoadRTF(doc, "{\\rtf1 unclosed {\\b bold");
    ASSERT_EQ(doc.ItemCount(), 2);
    EXPECT_EQ(doc.GetItem(1).Text, "bold");
    RVRtfReader::LoadRTF(doc, "{\\rtf1 extra}}}} closing\\par}");
    EXPECT_EQ(doc.GetItem(0).Text, "extra");
    // Deep nesting is bounded.
    RVRtfReader::LoadRTF(doc, "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "}");
    // Whatever limit applies to the 100,000 nested groups, the text inside them must still arrive.
    EXPECT_EQ(doc.GetItem(0).Text, "deep");
    // A \bin length beyond the data.
    RVRtfReader::LoadRTF(doc, "{\\rtf1 {\\pict\\bin999999999 xy}after}");
}

TEST(RtfReader, FuzzedInputNeverCrashesOrHangs)
{
    const QByteArray seeds[] = {
        RVRtfWriter::SaveRTFToBytes(Table()),
        RVRtfWriter::SaveRTFToBytes(Links()),
        "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0\\'82\\'a0{\\field{\\*\\fldinst HYPERLINK \"a\"}{\\fldrslt b}}"
        "\\trowd\\clvmgf\\cellx100\\clmgf\\cellx200\\clmrg\\cellx300\\intbl a\\cell b\\cell\\row{\\listtext x}\\ls1 q\\par}",
    };
    // The fixed seed makes each run try the same inputs, so a failure can be repeated.
    QRandomGenerator rng(20240517);
    int iterations = 0;
    for (const QByteArray &seed : seeds) {
        for (int n = 0; n < 34000; ++n, ++iterations) {
            // Cuts the seed to a random length first. For a seed of 600 bytes or more, bounded
            // gives 0 to 599 and the result is 5 to 604 bytes, which often ends inside a group.
            QByteArray data = seed.left(int(rng.bounded(qMax(1, int(qMin<qsizetype>(seed.size(), 600)))) + 5));
            const int edits = 1 + int(rng.bounded(6));
            // Removals can empty the data, and the random position needs a size above zero, hence
            // the test before each edit.
            for (int e = 0; e < edits && !data.isEmpty(); ++e) {
                const int at = int(rng.bounded(int(data.size())));
                switch (rng.bounded(4)) {
                case 0: data[at] = char(rng.bounded(256)); break;
                case 1: data.insert(at, "{}\\'-0123456789u"[rng.bounded(16)]); break;
                case 2: data.remove(at, int(rng.bounded(8))); break;
                default: data.insert(at, data.mid(int(rng.bounded(int(data.size()))), 12)); break;
                }
            }
            RVDocument doc(Sheet());
            // Refusing the input with Exception is a valid outcome. Another exception type would
            // fail the test.
            try {
                RVRtfReader::LoadRTF(doc, data);
            } catch (const Exception &) {
            }
        }
    }
    // Three seeds of 34,000 rounds give 102,000; the check notices if someone cuts the loop or
    // drops a seed.
    EXPECT_GE(iterations, 100000);
}

TEST(HtmlReader, FuzzedInputNeverCrashesOrHangs)
{
    const QByteArray seeds[] = {
        RVHtmlWriter::SaveHTMLToBytes(Table(), QString(), {}, true),
        "<html><body><p class=x style='color:red;font-size:12px'>a<b>b<i>c</b>d</i><table><tr><td rowspan=3 colspan=99>x"
        "<td>y<tr><td><ul><li>q<ol><li>r</ol></ul><a href='u' name=n><img src='../../x.png' width=5 height=7></a>"
        "<pre>l1\nl2</pre>&amp;&nbsp;&#x1F600;<hr size=3><br></body></html>",
    };
    QRandomGenerator rng(7);
    int iterations = 0;
    for (const QByteArray &seed : seeds)
        for (int n = 0; n < 50000; ++n, ++iterations) {
            QByteArray data = seed.left(int(rng.bounded(int(qMin<qsizetype>(seed.size(), 400)))) + 3);
            for (int e = 0; e < 4 && !data.isEmpty(); ++e) {
                const int at = int(rng.bounded(int(data.size())));
                switch (rng.bounded(3)) {
                // The literal has 15 characters, so index 15 picks its closing null and zero bytes
                // are among the edits.
                case 0: data[at] = "<>/=\"' &;#tdrpa"[rng.bounded(16)]; break;
                case 1: data.remove(at, int(rng.bounded(6))); break;
                default: data.insert(at, data.mid(int(rng.bounded(int(data.size()))), 10)); break;
                }
            }
            RVDocument doc(Sheet());
            // There is no try here, unlike the RTF test: the HTML reader has to accept any input
            // without throwing.
            RVHtmlReader::LoadHTML(doc, data);
        }
    EXPECT_GE(iterations, 100000);
    RVDocument deep(Sheet());
    RVHtmlReader::LoadHTML(deep, QByteArray("<b>").repeated(5000) + "deep");
}

TEST(HtmlReader, UndeclaredTextEndingInALoneLeadByteIsNotUtf8)
{
    // "Caf\xE9" is Windows-1252; a UTF-8 decoder that waits for more bytes would take it as
    // valid UTF-8 and lose the last letter.
    RVDocument doc(Sheet());
    RVHtmlReader::LoadHTML(doc, QByteArray("<p>Caf\xE9"));
    ASSERT_GE(doc.ItemCount(), 1);
    EXPECT_EQ(doc.GetItem(0).Text, QStringLiteral("Caf\u00e9"));
}

TEST(HtmlReader, PageBreaksLineBreaksAndEmptyParagraphs)
{
    // Items as text: "/" before an item that starts a paragraph, "^" before a line break.
    auto describe = [](const RVDocument &d) {
        QString s;
        for (const RVItem &item : d.Items()) {
            // A paragraph start wins over a line break, so an item gets at most one mark.
            s += item.ParaStart ? QStringLiteral("/") : item.LineBreak ? QStringLiteral("^") : QString();
            s += item.StyleNo == rvsPageBreak ? QStringLiteral("[page]") : item.Text;
        }
        return s;
    };
    struct Row {
        const char *Html;
        const char *Items;
    };
    // A page break is an item that starts its own paragraph, and the text after it starts another,
    // even when the break sat inside a <p>. In the last row the <br> that ends a paragraph adds
    // nothing, while a paragraph holding only a <br> stays as an empty one: "/a^b", "/", "/c".
    const Row rows[] = {
        {"<p>a</p><div style=\"page-break-before: always\"></div><p>b</p>", "/a/[page]/b"},
        {"<p style='page-break-after:always'>a</p><p>b</p>", "/a/[page]/b"},
        {"<p>a<br clear=all style='page-break-before:always'>b</p>", "/a/[page]/b"},
        {"<style>.np { break-before: page; }</style><p>a</p><h1 class=np>b</h1>", "/a/[page]/b"},
        {"<p style='page-break-after: avoid'>a</p><p>b</p>", "/a/b"},
        {"<p>a<br>b<br></p><p><br></p><p>c</p>", "/a^b//c"},
    };
    for (const Row &r : rows) {
        RVDocument doc(Sheet());
        RVHtmlReader::LoadHTML(doc, QByteArray(r.Html));
        EXPECT_EQ(describe(doc), QString::fromUtf8(r.Items)) << r.Html;
    }
}
