// What other programs write and read, each on its smallest input: the RTF and HTML forms
// word processors and browsers expect of our writers, and theirs that our readers take.

#include "FeaturePage.h"
#include "Fixtures.h"
#include "TempDir.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVFormatCommon.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace qv;

namespace {

std::shared_ptr<RVStyle> InteropSheet() { return std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()); }

RVDocument Rtf(const QByteArray &rtf)
{
    RVDocument doc(InteropSheet());
    RVRtfReader::LoadRTF(doc, rtf);
    return doc;
}

RVDocument Html(const QByteArray &html, const QString &base = QString())
{
    RVDocument doc(InteropSheet());
    RVHtmlReadOptions o;
    o.BasePath = base;
    RVHtmlReader::LoadHTML(doc, html, o);
    return doc;
}

const RVItem *Find(const RVDocument &doc, const QString &text)
{
    for (const RVItem &item : doc.Items())
        if (item.IsText() && item.Text == text)
            return &item;
    return nullptr;
}

const RVTextStyle &StyleOf(const RVDocument &doc, const QString &text)
{
    const RVItem *item = Find(doc, text);
    EXPECT_TRUE(item) << text.toStdString();
    static const RVTextStyle none;
    return item ? doc.Style().TextStyles[item->StyleNo] : none;
}

int InteropCount(const RVDocument &doc, int styleNo)
{
    int n = 0;
    for (const RVItem &item : doc.Items())
        n += item.StyleNo == styleNo;
    return n;
}

// Marker texts with the text after each, as the views number them.
QStringList Markers(const RVDocument &doc)
{
    ListCounter counter;
    QStringList out;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const RVItem &item = doc.GetItem(i);
        if (item.StyleNo != rvsListMarker)
            continue;
        const QString text = ListMarkerText(doc.Style(), item.Marker, counter.Next(item.Marker));
        const bool sameParagraph = i + 1 < doc.ItemCount() && !doc.GetItem(i + 1).ParaStart;
        out << text + QLatin1Char(' ') + (sameParagraph ? doc.GetItem(i + 1).Text : QStringLiteral("<new paragraph>"));
    }
    return out;
}

QByteArray PngHex(int w, int h) { return test::PngBytes(w, h, qRgb(10, 200, 30)).toHex(); }

// The names of an RTF style sheet, in order.
QStringList SheetNames(const QByteArray &rtf)
{
    static const QRegularExpression entry(QStringLiteral("\\{(?:\\\\\\*)?\\\\c?s\\d+[^{}]* ([^;{}]*);\\}"));
    const int start = int(rtf.indexOf("{\\stylesheet"));
    QStringList names;
    for (auto it = entry.globalMatch(QString::fromLatin1(rtf.mid(start))); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(RtfWriterForWordProcessors, SuperscriptEndsWhereItsTextEnds)
{
    RVDocument doc(InteropSheet());
    doc.AddNL(QStringLiteral("E=mc"), 0, 0);
    doc.AddNL(QStringLiteral("2"), 8, -1);
    doc.AddNL(QStringLiteral("."), 0, -1);
    doc.AddNL(QStringLiteral("x"), 0, 0);
    doc.AddNL(QStringLiteral("2"), 8, -1);
    doc.AddNL(QStringLiteral("3"), 7, -1);
    doc.AddNL(QStringLiteral("Next"), 0, 0);
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
    EXPECT_TRUE(rtf.contains("\\super\\cf1 2\\nosupersub \\plain")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\sub\\cf1 3\\nosupersub \\par\r\n")) << rtf.constData();
    const RVDocument back = Rtf(rtf);
    EXPECT_EQ(StyleOf(back, QStringLiteral("Next")).VShift, 0);
    EXPECT_TRUE(Find(back, QStringLiteral("Next"))->ParaStart);
}

TEST(RtfWriterForWordProcessors, StyleSheetNamesAreUniqueAndComeBack)
{
    auto sheet = InteropSheet();
    RVTextStyle t = sheet->TextStyles[0];
    t.StyleName.clear();
    sheet->TextStyles.Add(t);
    t.StyleName = QStringLiteral("Body");
    for (int i = 0; i < 3; ++i) {
        t.Size = 11 + i;
        sheet->TextStyles.Add(t);
    }
    RVDocument doc(sheet);
    for (int i = 0; i < sheet->TextStyles.Count(); ++i)
        doc.AddNL(QStringLiteral("t%1").arg(i), i, 0);
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
    const QStringList names = SheetNames(rtf);
    ASSERT_EQ(names.size(), sheet->ParaStyles.Count() + sheet->TextStyles.Count());
    QSet<QString> seen;
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(names[i].trimmed().isEmpty()) << i;
        EXPECT_FALSE(seen.contains(names[i].toLower())) << names[i].toStdString();
        seen.insert(names[i].toLower());
    }
    // No text style under a name word processors keep for their own paragraph style.
    EXPECT_FALSE(names.mid(sheet->ParaStyles.Count()).contains(QStringLiteral("Normal")));
    // Our reader gives back the model's names.
    const RVDocument back = Rtf(rtf);
    for (int i = 0; i < sheet->TextStyles.Count(); ++i)
        EXPECT_EQ(StyleOf(back, QStringLiteral("t%1").arg(i)).StyleName, sheet->TextStyles[i].StyleName) << i;
    EXPECT_EQ(back.Style().ParaStyles[back.GetItem(0).ParaNo].StyleName, QStringLiteral("Left"));
}

TEST(RtfWriterForWordProcessors, BackgroundOnRunsLinksInsideAndListLevelsShown)
{
    auto sheet = InteropSheet();
    RVTextStyle marked = sheet->TextStyles[0];
    marked.BackColor = 0x00FFFF;
    const int markedNo = sheet->TextStyles.Add(marked);
    RVListStyle one;
    RVListLevel alpha;
    alpha.ListType = rvlstLowerAlpha;
    alpha.FormatString = QStringLiteral("%s.");
    one.Levels.push_back(alpha);
    const int listNo = sheet->ListStyles.Add(one);
    RVDocument doc(sheet);
    doc.AddNL(QStringLiteral("marked"), markedNo, 0);
    doc.AddListMarker(listNo, 1, 1, 0); // a level the list does not have: shown as its last
    doc.AddNL(QStringLiteral("item"), 0, -1);
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
    const QByteArray sheetPart = rtf.mid(rtf.indexOf("{\\stylesheet"), rtf.indexOf("{\\*\\listtable") - rtf.indexOf("{\\stylesheet"));
    EXPECT_FALSE(sheetPart.contains("\\chcbpat")) << sheetPart.constData();
    EXPECT_TRUE(rtf.contains("\\chcbpat")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\ilvl0 ")) << rtf.constData();
    EXPECT_FALSE(rtf.contains("\\ilvl1"));
    EXPECT_EQ(StyleOf(Rtf(rtf), QStringLiteral("marked")).BackColor, 0x00FFFF);
}

TEST(HtmlWriterForBrowsers, InterruptedListsGoOnWithTheirNumbers)
{
    RVDocument doc = test::MakeFeaturePage();
    for (bool css : {true, false}) {
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), {}, css);
        EXPECT_TRUE(html.contains("<ol start=\"2\" type=\"1\">")) << css;
        EXPECT_EQ(html.count("<ol "), 2) << css;
        // The marker in the list level's font, not the page's.
        EXPECT_TRUE(html.contains("<li style=\"font-family: 'Arial'; font-size: 10pt; color: #000000;\"") ||
                    html.contains("style=\"font-family: 'Arial'; font-size: 10pt; color: #000000;\">"))
            << css;
        EXPECT_EQ(Markers(Html(html)).mid(2), QStringList({QStringLiteral("1. Step one"), QStringLiteral("2. Step two")}));
    }
}

TEST(HtmlWriterForBrowsers, InlineFormKeepsBackgroundsAndIndents)
{
    auto sheet = InteropSheet();
    RVTextStyle marked = sheet->TextStyles[0];
    marked.BackColor = 0x00FFFF;
    const int markedNo = sheet->TextStyles.Add(marked);
    RVParaStyle hanging;
    hanging.LeftIndent = 30;
    hanging.FirstIndent = -10;
    const int hangingNo = sheet->ParaStyles.Add(hanging);
    RVDocument doc(sheet);
    doc.AddNL(QStringLiteral("marked"), markedNo, 0);
    doc.AddNL(QStringLiteral("hanging"), 0, hangingNo);
    doc.AddListMarker(0, 0, 1, 0);
    doc.AddNL(QStringLiteral("as text"), 0, -1);
    RVHtmlSaveOptions o;
    const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, false);
    EXPECT_TRUE(html.contains("<span style=\"background-color: #FFFF00\">marked</span>")) << html.constData();
    EXPECT_TRUE(html.contains("style=\"text-indent: -10px; margin-left: 30px;\"")) << html.constData();
    o.SaveOptions |= rvsoListMarkersAsText;
    for (bool css : {false, true}) {
        const QByteArray asText = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, css);
        EXPECT_TRUE(asText.contains(RVHtmlWriter::ListLevelIndentCss(sheet->ListStyles[0].Levels[0], false).toLatin1()))
            << css << asText.constData();
    }
    // Read back: the background and the indents survive.
    const RVDocument back = Html(html);
    EXPECT_EQ(StyleOf(back, QStringLiteral("marked")).BackColor, 0x00FFFF);
    const RVParaStyle &p = back.Style().ParaStyles[Find(back, QStringLiteral("hanging"))->ParaNo];
    EXPECT_EQ(p.LeftIndent, 30);
    EXPECT_EQ(p.FirstIndent, -10);
}

TEST(RtfReaderOfOtherPrograms, PicturesWithPropertyGroupsAndShapes)
{
    const QByteArray red = PngHex(3, 2), blue = PngHex(5, 4);
    const RVDocument inline_ = Rtf("{\\rtf1 {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv abcdef}}}"
                                   "{\\*\\blipuid 0dec0dec0dec0dec}\\picw3\\pich2\\pngblip " + red + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}\\par}");
    ASSERT_EQ(InteropCount(inline_, rvsPicture), 1);
    EXPECT_EQ(inline_.GetItem(0).Picture.Image().size(), QSize(3, 2));
    const RVDocument shape = Rtf("{\\rtf1 {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip " + red +
                                 "}}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + blue + "}}}{\\sp{\\sn wzName}{\\sv I2}}}"
                                 "{\\shprslt{\\pict\\pngblip " + red + "}}}after\\par}");
    ASSERT_EQ(InteropCount(shape, rvsPicture), 1);
    EXPECT_EQ(shape.GetItem(0).Picture.Image().size(), QSize(5, 4));
    EXPECT_TRUE(Find(shape, QStringLiteral("after")));
}

TEST(RtfReaderOfOtherPrograms, ParagraphControlWords)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        int pageBreaks, lines, markers;
    };
    const Case cases[] = {
        {"page break before", "{\\rtf1 a\\par\\pard\\pagebb b\\par}", 1, 0, 0},
        {"page break before the first", "{\\rtf1\\pard\\pagebb b\\par}", 0, 0, 0},
        {"bottom border only", "{\\rtf1\\pard\\brdrt\\brdrnone\\brdrl\\brdrnone\\brdrb\\brdrs\\brdrw15\\brdrr\\brdrnone\\par}", 0, 1, 0},
        {"unnumbered outline level", "{\\rtf1\\pard\\ls1\\ilvl0{\\listtext\\pard\\plain \\tab}Heading\\par}", 0, 0, 0},
        {"numbered", "{\\rtf1\\pard\\ls1\\ilvl0{\\listtext\\pard\\plain 1.\\tab}Item\\par}", 0, 0, 1},
    };
    for (const Case &c : cases) {
        const RVDocument doc = Rtf(c.rtf);
        EXPECT_EQ(InteropCount(doc, rvsPageBreak), c.pageBreaks) << c.name;
        EXPECT_EQ(InteropCount(doc, rvsBreak), c.lines) << c.name;
        EXPECT_EQ(InteropCount(doc, rvsListMarker), c.markers) << c.name;
    }
    const RVDocument heading = Rtf("{\\rtf1\\pard\\ls1\\ilvl0\\li720\\fi-360{\\listtext\\pard\\plain \\tab}Heading\\par}");
    EXPECT_EQ(heading.Style().ParaStyles[heading.GetItem(0).ParaNo].LeftIndent, 48); // no marker: its indents stay
}

TEST(RtfReaderOfOtherPrograms, ColourTableWithAutomaticEntries)
{
    const RVDocument doc = Rtf("{\\rtf1{\\colortbl;;\\red255\\green0\\blue0;}\\cf2 red\\cf1 auto\\par}");
    EXPECT_EQ(StyleOf(doc, QStringLiteral("red")).Color, kColorRed);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("auto")).Color, kColorBlack);
}

TEST(RtfReaderOfOtherPrograms, EveryStyleKeepsItsName)
{
    const RVDocument doc = Rtf("{\\rtf1{\\stylesheet{\\s0 Alpha;}{\\s1\\qc Beta;}{\\*\\cs2 \\additive\\b Gamma;}}"
                               "\\pard\\s1 x{\\cs2\\b y}\\par\\pard\\s0 z\\par}");
    EXPECT_EQ(doc.Style().ParaStyles[Find(doc, QStringLiteral("x"))->ParaNo].StyleName, QStringLiteral("Beta"));
    EXPECT_EQ(doc.Style().ParaStyles[Find(doc, QStringLiteral("z"))->ParaNo].StyleName, QStringLiteral("Alpha"));
    EXPECT_EQ(StyleOf(doc, QStringLiteral("y")).StyleName, QStringLiteral("Gamma"));
}

TEST(HtmlReaderOfOtherPrograms, DeclaredAndDetectedEncodings)
{
    struct Case {
        const char *name;
        QByteArray html;
        QString text;
    };
    const Case cases[] = {
        {"meta charset", "<html><head><meta charset=\"windows-1252\"></head><body><p>caf\xe9 na\xefve \x80</p></body></html>",
         QStringLiteral("café naïve €")},
        {"http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><p>\xcf\xf0\xe8</p>",
         QStringLiteral("При")},
        {"iso-8859-1 is windows-1252", "<meta charset=iso-8859-1><p>\x93q\x94</p>", QStringLiteral("\u201Cq\u201D")},
        {"utf-8 bom", "\xEF\xBB\xBF<p>caf\xc3\xa9</p>", QStringLiteral("café")},
        {"utf-16 bom", QByteArray("\xFF\xFE<\0p\0>\0\xe9\0", 10), QStringLiteral("é")},
        {"undeclared, not utf-8", "<p>caf\xe9</p>", QStringLiteral("café")},
        {"undeclared utf-8", "<p>caf\xc3\xa9</p>", QStringLiteral("café")},
        {"xml declaration", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><html><body><p>\x9a</p></body></html>",
         QStringLiteral("š")},
    };
    for (const Case &c : cases) {
        const RVDocument doc = Html(c.html);
        ASSERT_GE(doc.ItemCount(), 1) << c.name;
        EXPECT_EQ(doc.GetItem(0).Text, c.text) << c.name;
    }
    // Our own ANSI page reads back as written.
    RVDocument doc(InteropSheet());
    doc.AddNL(QStringLiteral("€ – é ü ß"), 0, 0);
    RVHtmlSaveOptions o;
    o.SaveOptions = 0;
    o.AnsiCodePage = 1252;
    EXPECT_EQ(Html(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, true)).GetItem(0).Text, QStringLiteral("€ – é ü ß"));
}

TEST(HtmlReaderOfOtherPrograms, ItemsHoldingParagraphs)
{
    const RVDocument doc = Html("<ol><li><p>One</p></li><li><p>Two</p><p>more</p></li></ol><p>Between</p>"
                                "<ol start=\"3\"><li><p class=\"x\">Three</p></li></ol>");
    EXPECT_EQ(Markers(doc), QStringList({QStringLiteral("1. One"), QStringLiteral("2. Two"), QStringLiteral("3. Three")}));
    EXPECT_TRUE(Find(doc, QStringLiteral("more"))->ParaStart);
    // Items that write their number as floating text.
    const RVDocument xhtml = Html("<style>li { list-style: none; }</style><ol><li><p><span style=\"float:left;\">1.</span>One</p></li>"
                                  "</ol><p>Between</p><ol><li><p><span style=\"display:block;float:left\">2.</span>Two</p></li></ol>");
    EXPECT_EQ(Markers(xhtml), QStringList({QStringLiteral("1. One"), QStringLiteral("2. Two")}));
}

TEST(HtmlReaderOfOtherPrograms, StyleSheetRules)
{
    const RVDocument doc = Html(
        "<html><head><style>\n"
        "h2.western { font-size: 18pt } p.western { font-size: 9pt; margin-left: 0.5in; text-indent: -12px }\n"
        ".big { font-size: 150% } .em { font-size: 2em } .imp { color: #ff0000 ! important }\n"
        "p.bg { background: #ffff00 url(x.png) no-repeat } a:link { color: #00ff00 } a:hover { color: #0000ff }\n"
        "td.b { border-top: 1px solid #000000; border-bottom: none; border-left-width: 2px; border-left-style: solid }\n"
        "</style></head><body><h2 class=\"western\">Title</h2><p class=\"western\">Small</p>"
        "<p style=\"font-size: 10pt\"><span class=\"big\">Big</span><span class=\"em\">Em</span>"
        "<span class=\"imp\">Red</span></p><p class=\"bg\">Yellow</p><p><a href=\"x.htm\">Link</a></p>"
        "<p>Word <img src=\"data:image/png;base64," + test::PngBytes(4, 3, qRgb(1, 2, 3)).toBase64() + "\"> after</p>"
        "<table><tr><td class=\"b\">cell</td></tr></table></body></html>");
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Title")).Size, 18);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Small")).Size, 9);
    const RVParaStyle &small = doc.Style().ParaStyles[Find(doc, QStringLiteral("Small"))->ParaNo];
    EXPECT_EQ(small.LeftIndent, 48);
    EXPECT_EQ(small.FirstIndent, -12);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Big")).Size, 15);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Em")).Size, 20);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Red")).Color, kColorRed);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Yellow")).BackColor, 0x00FFFF);
    EXPECT_EQ(StyleOf(doc, QStringLiteral("Link")).Color, 0x00FF00);
    // The picture of a data: address, and the blank after it.
    ASSERT_EQ(InteropCount(doc, rvsPicture), 1);
    for (const RVItem &item : doc.Items()) {
        if (item.StyleNo == rvsPicture) {
            EXPECT_EQ(item.Picture.Image().size(), QSize(4, 3));
        }
    }
    EXPECT_TRUE(Find(doc, QStringLiteral(" after")));
    const RVTable *table = nullptr;
    for (const RVItem &item : doc.Items())
        if (item.StyleNo == rvsTable)
            table = item.Table.get();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->CellBorderWidth, 2);
    EXPECT_EQ(table->Cell(0, 0)->VisibleBorders, rvcbTop | rvcbLeft);
}

// Cell borders of a table read from another program's HTML: kept in the model, written
// side by side by the HTML writer (not left to a table border of 0) and by the RTF writer,
// and read back from both as they were.
TEST(HtmlReaderOfOtherPrograms, CellBordersGoOnThroughOurHtmlAndRtf)
{
    auto tableOf = [](const RVDocument &doc) -> const RVTable * {
        for (const RVItem &item : doc.Items())
            if (item.StyleNo == rvsTable)
                return item.Table.get();
        return nullptr;
    };
    auto expectCells = [&](const RVDocument &doc, const char *where) {
        SCOPED_TRACE(where);
        const RVTable *t = tableOf(doc);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->RowCount() * t->ColCount(), 4);
        EXPECT_EQ(t->CellBorderWidth, 1);
        for (int i = 0; i < 4; ++i) {
            const RVTableCell *cell = t->Cell(i / 2, i % 2);
            const test::CellSides &want = test::kBorderedCells[i];
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->Doc.GetPlainText().trimmed(), QLatin1String(want.text));
            EXPECT_EQ(cell->VisibleBorders, want.sides) << want.text;
            if (want.sides) {
                EXPECT_EQ(CellBorderColorOf(*t, *cell), want.color) << want.text;
            }
        }
    };
    const RVDocument read = Html(test::BorderedCellsHtml());
    expectCells(read, "read");
    EXPECT_EQ(tableOf(read)->BorderWidth, 0);

    const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(read, QString(), {}, true);
    EXPECT_TRUE(html.contains("<table border=\"0\"")) << html.constData();
    EXPECT_TRUE(html.contains("style=\"border-collapse: collapse\">")) << html.constData();
    EXPECT_TRUE(html.contains("border-top: 1px solid #000000; border-right: none; border-bottom: 1px solid #000000; "
                              "border-left: 1px solid #000000")) << html.constData();
    EXPECT_TRUE(html.contains("style=\"border: 1px solid #000000\"")) << html.constData();
    EXPECT_TRUE(html.contains("border-bottom: 1px solid #FF0000")) << html.constData();
    expectCells(Html(html), "our HTML");
    expectCells(Html(RVHtmlWriter::SaveHTMLToBytes(read, QString(), {}, false)), "our HTML without a style sheet");
    expectCells(Rtf(RVRtfWriter::SaveRTFToBytes(read)), "our RTF");

    // A table whose border draws its cells is written as before, without a word on its cells.
    const RVDocument framed = Html("<table border=\"1\"><tr><td>x</td><td>y</td></tr></table>");
    const QByteArray plain = RVHtmlWriter::SaveHTMLToBytes(framed, QString(), {}, true);
    EXPECT_TRUE(plain.contains("<table border=\"1\"")) << plain.constData();
    EXPECT_FALSE(QString::fromUtf8(plain).contains(QRegularExpression(QStringLiteral("<td[^>]*style")))) << plain.constData();
}

class HtmlPictureSources : public qv::test::TempDirTest {};

TEST_F(HtmlPictureSources, OtherSchemesAndPathsOutsideTheFolderAreRefused)
{
    WriteFile(QStringLiteral("in.png"), test::PngBytes(2, 2, qRgb(0, 0, 0)));
    const QString outsidePath = QFileInfo(Dir()).absolutePath() + QStringLiteral("/out.png");
    QFile outside(outsidePath);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(test::PngBytes(2, 2, qRgb(0, 0, 0)));
    outside.close();
    struct Case {
        const char *src;
        bool loads;
    };
    const Case cases[] = {{"in.png", true},       {"../out.png", false},
                          {"file:///etc/hostname", false}, {"http://example.com/a.png", false},
                          {"data:text/plain;base64,aGk=", false}, {"data:image/png;base64,!!!", false}};
    for (const Case &c : cases) {
        const RVDocument doc = Html(QByteArray("<p><img src=\"") + c.src + "\"></p>", Dir());
        ASSERT_EQ(InteropCount(doc, rvsPicture), 1) << c.src;
        EXPECT_EQ(!doc.GetItem(0).Picture.Image().isNull(), c.loads) << c.src;
    }
    QFile::remove(outsidePath);
}

TEST(FeaturePage, ThroughOurOwnRtfAndHtml)
{
    const RVDocument page = test::MakeFeaturePage();
    std::vector<RVPicture> pictures;
    RVHtmlSaveOptions o;
    o.OnHTMLSaveImage = [&](const RVDocument &, int, const RVPicture &p, QString &location, bool &doDefault) {
        location = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(PictureForExport(p, false, false).Data.toBase64());
        doDefault = false;
    };
    struct Way {
        const char *name;
        RVDocument doc;
    };
    Way ways[] = {{"rtf", Rtf(RVRtfWriter::SaveRTFToBytes(page))},
                  {"html", Html(RVHtmlWriter::SaveHTMLToBytes(page, QString(), o, true))},
                  {"plain html", Html(RVHtmlWriter::SaveHTMLToBytes(page, QString(), o, false))}};
    for (const Way &w : ways) {
        const RVDocument &doc = w.doc;
        QString all;
        std::function<void(const RVDocument &)> collect = [&](const RVDocument &d) {
            for (const RVItem &item : d.Items()) {
                all += item.Text + QLatin1Char('|');
                if (item.StyleNo == rvsTable)
                    for (int r = 0; r < item.Table->RowCount(); ++r)
                        for (int c = 0; c < item.Table->ColCount(); ++c)
                            if (const RVTableCell *cell = item.Table->Cell(r, c))
                                collect(cell->Doc);
            }
        };
        collect(doc);
        for (const QString &t : test::FeaturePageTexts())
            EXPECT_TRUE(all.contains(t)) << w.name << " " << t.toStdString();
        EXPECT_TRUE(StyleOf(doc, QStringLiteral("bold")).Style & fsBold) << w.name;
        EXPECT_TRUE(StyleOf(doc, QStringLiteral("italic")).Style & fsItalic) << w.name;
        EXPECT_EQ(StyleOf(doc, QStringLiteral("red on yellow")).BackColor, 0x00FFFF) << w.name;
        EXPECT_GT(StyleOf(doc, QStringLiteral("2")).VShift, 0) << w.name;
        EXPECT_TRUE(Find(doc, QStringLiteral("Next"))->ParaStart) << w.name;
        EXPECT_EQ(Markers(doc).mid(2), QStringList({QStringLiteral("1. Step one"), QStringLiteral("2. Step two")})) << w.name;
        EXPECT_EQ(InteropCount(doc, rvsPicture), 2) << w.name;
        EXPECT_EQ(InteropCount(doc, rvsPageBreak), 1) << w.name;
        EXPECT_EQ(Find(doc, QStringLiteral("Example site"))->Tag, QStringLiteral("https://example.com/help")) << w.name;
        EXPECT_EQ(Find(doc, QStringLiteral("see the table"))->Tag, QStringLiteral("#tbl")) << w.name;
        const RVItem *after = Find(doc, QStringLiteral("After the break"));
        EXPECT_TRUE(after->Checkpoint && after->Checkpoint->Name == QLatin1String("tbl")) << w.name;
        for (const RVItem &item : doc.Items())
            if (item.StyleNo == rvsTable) {
                EXPECT_EQ(item.Table->Cell(0, 0)->ColSpan, 2) << w.name;
                EXPECT_EQ(item.Table->Cell(1, 2)->RowSpan, 2) << w.name;
            }
    }
}
