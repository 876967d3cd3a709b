// RTF, HTML and text writers: the text forms other tools search for, the hyperlink modes,
// code pages and the caller's handlers.

#include "Fixtures.h"
#include "TempDir.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/richtext/formats/RVTextWriter.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Exports small documents as RTF, HTML and plain text and searches the bytes for exact fragments,
// so letter case, line ends and spacing within a fragment are part of what is tested. Most tests
// work in memory; those that need picture or text files on disk use a temporary directory. For
// RTF, a brace count adds a check of the structure: 0 means that the groups balance, a positive
// number that some stay open, and -1000 that one was closed before it was opened.
int BraceBalance(const QByteArray &rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}') --depth;
        // Stopping at once matters: "}{" would otherwise end at 0 and look balanced.
        if (depth < 0)
            return -1000;
    }
    return depth;
}

// Item 1 is the link, in jump style 4, and carries the tag as given; each link mode then decides
// how that tag is written.
RVDocument LinkDocument(const QString &tag)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("See "), 0, 0);
    doc.AddNL(QStringLiteral("this"), 4, -1);
    doc.GetItem(1).Tag = tag;
    return doc;
}

} // namespace

TEST(RtfWriter, WritesTheFormsLineEditorsSearchFor)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    // The title below uses paragraph style 0, so this option is what puts \keepn into the output.
    style->ParaStyles[0].Options |= rvpaoKeepWithNext;
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("[$#KEEPN]Title{x}\\"), 1, 0);
    doc.AddListMarker(0, 0, 1, 1);
    doc.AddNL(QStringLiteral("bullet"), 0, -1);
    doc.AddPageBreak(0);
    doc.AddNL(QStringLiteral("after"), 0, 1);
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.contains("\\keepn"));
    EXPECT_TRUE(rtf.contains("\\pard"));
    EXPECT_TRUE(rtf.contains("{\\listtext"));
    EXPECT_TRUE(rtf.contains("\\page\r\n"));
    EXPECT_TRUE(rtf.contains("[$#KEEPN]Title\\{x\\}\\\\\\par\r\n")) << rtf.constData();
    EXPECT_EQ(BraceBalance(rtf), 0);
}

TEST(RtfWriter, NonAsciiTextUsesTheCodePageOrUnicodeFallbacks)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("\u00e9\u0416\U0001F600"), 11, 0);
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
    // Windows-1252 has the accented letter as byte e9 but not U+0416, which is 1046 in decimal.
    // The emoji goes out as two surrogates in signed 16-bit form: 55357 less 65536 is -10179, and
    // 56832 less 65536 is -8704.
    EXPECT_TRUE(rtf.contains("\\'e9"));
    EXPECT_TRUE(rtf.contains("\\u1046?"));
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?"));
    RVRtfSaveOptions cyr;
    cyr.CodePage = 1251;
    EXPECT_TRUE(RVRtfWriter::SaveRTFToBytes(doc, cyr).contains("\\'c6")); // Zhe in 1251
}

TEST(RtfWriter, HyperlinkModes)
{
    struct Case {
        const char *name;
        RVRtfLinkMode mode;
        QString tag;
        QByteArray expected;
    };
    const Case cases[] = {
        {"field", rvrlField, QStringLiteral("http://x/a\\b"),
         "{\\field{\\*\\fldinst HYPERLINK \"http://x/a\\\\b\"}{\\fldrslt \\plain"},
        {"field bookmark", rvrlField, QStringLiteral("#step 2"), "{\\field{\\*\\fldinst HYPERLINK \\\\l \"step_2\"}{\\fldrslt "},
        {"bookmark mode", rvrlBookmarks, QStringLiteral("Intro"), "{\\field{\\*\\fldinst HYPERLINK \\\\l \"Intro\"}{\\cf"},
        {"winhelp jump", rvrlWinHelp, QStringLiteral("\\uldb\\v Intro}"), "{\\uldb \\f0\\fs20\\cf2 this\\uldb\\v Intro}"},
        {"winhelp popup", rvrlWinHelp, QStringLiteral("\\ul\\v Pop}"), "{\\ul \\f0\\fs20\\cf2 this\\ul\\v Pop}"},
        {"winhelp hash kept", rvrlWinHelp, QStringLiteral("#raw"), "{\\uldb \\f0\\fs20\\cf2 this#raw"},
        {"winhelp blank", rvrlWinHelp, QStringLiteral(" "), "{\\uldb \\f0\\fs20\\cf2 this }"},
    };
    for (const Case &c : cases) {
        RVRtfSaveOptions o;
        o.LinkMode = c.mode;
        const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(LinkDocument(c.tag), o);
        EXPECT_TRUE(rtf.contains(c.expected)) << c.name << "\n" << rtf.constData();
        // In WinHelp mode the tag has to close the group, so "#raw" and the blank leave it open
        // and the balance can't be checked there. In the other modes the two braces close the
        // result and the field.
        if (c.mode != rvrlWinHelp) {
            EXPECT_TRUE(rtf.contains("this}}")) << c.name;
            EXPECT_EQ(BraceBalance(rtf), 0) << c.name;
        }
    }
    // Bookmark mode points the result at pure blue in the colour table.
    RVRtfSaveOptions o;
    o.LinkMode = rvrlBookmarks;
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(LinkDocument(QStringLiteral("x")), o);
    // The search text is 11 bytes long, and skipping it also drops the empty entry 0 of the colour
    // table. So colors[0] is colour 1, which is why the index is lowered by one at the end.
    const QList<QByteArray> colors = rtf.mid(rtf.indexOf("{\\colortbl;") + 11).split(';');
    const int at = rtf.indexOf("}{\\cf") + 5;
    // Takes the digits between "}{\cf" and \fldrslt. Text that isn't a number gives 0, which the
    // ASSERT stops before it can be used as index -1.
    const int index = rtf.mid(at, rtf.indexOf("\\fldrslt", at) - at).toInt();
    ASSERT_GT(index, 0);
    EXPECT_EQ(colors[index - 1], "\\red0\\green0\\blue255");
}

TEST(RtfWriter, HandlersDecideControlsAndTargets)
{
    RVDocument doc = test::MakeFullDocument();
    RVRtfSaveOptions o;
    QStringList seen;
    // The text starts out empty and the handler fills it only for the button. What it returns goes
    // into the file as RTF, so the handler escapes its own braces.
    o.OnSaveComponentToFile = [&](const RVDocument &, int, RVControl *c, RVSaveFormat f, QString &out) {
        EXPECT_EQ(f, rvsfRTF);
        EXPECT_TRUE(out.isEmpty());
        seen << c->ClassName();
        if (c->ClassName() == test::TestButton::kClass)
            out = QStringLiteral("\\{button %1,%2\\}").arg(c->StringProp(QStringLiteral("Caption")), QStringLiteral("m"));
    };
    // The changed target goes inside the quotes and the extras after them, so tag "17" becomes
    // HYPERLINK "T17" \\o "tip". The extras are written as they stand, hence the backslash already
    // doubled for RTF.
    o.OnWriteHyperlink = [](const RVDocument &, int, RVSaveFormat, QString &target, QString &extras) {
        target = QStringLiteral("T") + target;
        extras = QStringLiteral("\\\\o \"tip\"");
    };
    // The area is ignored, so each area the writer asks about gets this same code. Its braces
    // balance, which the final brace count relies on.
    o.OnSaveRTFExtra = [](RVRtfSaveArea, QString &code) { code = QStringLiteral("{\\header\\pard\\plain Head\\par}\\margl850"); };
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc, o);
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(rtf.contains("\\{button Go,m\\}"));
    EXPECT_TRUE(rtf.contains("HYPERLINK \"T17\" \\\\o \"tip\"}"));
    EXPECT_TRUE(rtf.contains("{\\header\\pard\\plain Head\\par}\\margl850"));
    EXPECT_TRUE(rtf.contains("\\pngblip"));
    EXPECT_TRUE(rtf.contains("\\trowd"));
    EXPECT_TRUE(rtf.contains("\\clvmgf"));
    EXPECT_EQ(BraceBalance(rtf), 0);
}

TEST(HtmlWriter, WritesTheFormsTheCompilersSearchFor)
{
    RVDocument doc = test::MakeFullDocument();
    // Resets the layout so that the expected margins and background are the defaults, not values
    // from the shared document.
    doc.Layout = RVLayout();
    const QByteArray css = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), {}, true);
    for (const char *form : {"<html>", "<TITLE></TITLE>", "</HEAD>", "\r\n<body>\r\n", "<STYLE type=\"text/css\"><!--",
                             "body {\r\n  margin: 5px 5px 5px 5px;\r\n  background-color: #FFFFFF;\r\n}", "</body></html>"})
        EXPECT_TRUE(css.contains(form)) << form;
    EXPECT_FALSE(css.contains("line-height: 0"));
    // The last argument chooses the form: true writes a style sheet, false puts the looks into
    // attributes such as bgcolor.
    const QByteArray plain = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), {}, false);
    for (const char *form : {"<html>", "<TITLE></TITLE>", "</HEAD>", "<body bgcolor=\"#ffffff\">", "</body></html>"})
        EXPECT_TRUE(plain.contains(form)) << form;
    EXPECT_FALSE(plain.contains("<STYLE"));
    RVHtmlSaveOptions titled;
    titled.Title = QStringLiteral("A & B");
    EXPECT_TRUE(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), titled, true).contains("<TITLE>A &amp; B</TITLE>"));
}

TEST(HtmlWriter, UnicodeTextInAnsiOutput)
{
    // Without conversion, characters beyond ASCII become references. With it, a character found in
    // the chosen code page becomes one byte: 1251, picked by style charset 204 or by the
    // international entry, has U+0416 as c6. The emoji is in neither page and stays &#128512;. The
    // first of two blanks becomes &nbsp; because browsers fold runs of blanks into one.
    struct Case {
        const char *name;
        bool convert, intCharset;
        QString charsetText;
        int styleCharset;
        QByteArray expected;
    };
    // "\u0416a  <b>\u00a0\U0001F600": Zhe, a, two blanks, markup, no-break space, an emoji.
    const Case cases[] = {
        {"references", false, false, QString(), 1, "&#1046;a&nbsp; &lt;b&gt;&nbsp;&#128512;"},
        {"style charset", true, false, QString(), 204, "\xc6" "a&nbsp; &lt;b&gt;\xa0&#128512;"},
        {"international charset", true, true, QStringLiteral("1251 ANSI - Cyrillic"), 0, "\xc6" "a&nbsp; &lt;b&gt;\xa0&#128512;"},
        {"default entry", true, true, QStringLiteral("0 Default ANSI code page"), 0, "&#1046;a&nbsp; &lt;b&gt;\xa0&#128512;"},
        // A description that is no entry of the table: the style's charset decides.
        {"no table entry", true, true, QStringLiteral("1253 Greek"), 204, "\xc6" "a&nbsp; &lt;b&gt;\xa0&#128512;"},
        {"empty description", true, true, QString(), 204, "\xc6" "a&nbsp; &lt;b&gt;\xa0&#128512;"},
    };
    for (const Case &c : cases) {
        auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
        style->TextStyles[11].Charset = c.styleCharset;
        RVDocument doc(style);
        doc.AddNL(QStringLiteral("\u0416a  <b>\u00a0\U0001F600"), 11, 0);
        RVHtmlSaveOptions o;
        o.SaveOptions = 0;
        o.ConvertToAnsi = c.convert;
        o.UseIntCharset = c.intCharset;
        o.IntCharset = c.charsetText;
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, true);
        EXPECT_TRUE(html.contains(c.expected)) << c.name << "\n" << html.constData();
        // The declared charset stays the same in every case, even where the text bytes follow code
        // page 1251.
        EXPECT_TRUE(html.contains("charset=windows-1252")) << c.name;
    }
}

TEST(HtmlWriter, MarkerParagraphsAreWrittenAsBareDivs)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("[$$ANCH0]"), 0, 0);
    doc.AddNL(QStringLiteral("Page text"), 0, 0);
    doc.AddNL(QStringLiteral("[$PegHelpBreak]"), 0, 0);
    doc.AddNL(QStringLiteral("[$PegHelpBreak] and more"), 0, 0);
    doc.AddNL(QStringLiteral("[$PegHelpBreak]"), 0, 0);
    doc.AddNL(QStringLiteral(" after"), 0, -1); // the same paragraph: no longer a marker paragraph
    RVHtmlSaveOptions o;
    // Only a paragraph whose whole text equals a listed marker gets the bare form. Of the three
    // paragraphs that begin with this one, the second has more text and the third goes on in
    // another item, so the count below is 1.
    o.MarkerParagraphs = {QStringLiteral("[$PegHelpBreak]")};
    const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, false);
    EXPECT_EQ(html.count("<div>[$PegHelpBreak]</div>\r\n"), 1) << html.constData();
    EXPECT_TRUE(html.contains("[$PegHelpBreak] and more"));
    EXPECT_TRUE(html.contains("[$$ANCH0]")) << "other markers pass through unchanged";
    // Without the option every paragraph is a <p> with font tags.
    EXPECT_FALSE(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), {}, false).contains("<div>"));
}

TEST(HtmlWriter, ListLevelIndents)
{
    RVListLevel level;
    level.MarkerIndent = 10;
    level.LeftIndent = 30;
    // The text indent is marker indent less left indent, 10 - 30 = -20. Padding of 20 and margin
    // of 10 add up to the left indent of 30, and the flag moves both to the right side.
    EXPECT_EQ(RVHtmlWriter::ListLevelIndentCss(level, true), "text-indent: -20px; padding-right: 20px; margin-right: 10px;");
    EXPECT_EQ(RVHtmlWriter::ListLevelIndentCss(level, false), "text-indent: -20px; padding-left: 20px; margin-left: 10px;");
    level.MarkerIndent = 40;
    // With the marker further in than the text, 40 - 30 gives a positive indent of 10. Padding
    // can't be negative in CSS, so it is left out and the margin carries all 30.
    EXPECT_EQ(RVHtmlWriter::ListLevelIndentCss(level, false), "text-indent: 10px; margin-left: 30px;");
}

class HtmlWriterFiles : public test::TempDirTest {};

TEST_F(HtmlWriterFiles, PicturesGoUnderTheImagesPrefixOrWhereTheHandlerSays)
{
    RVDocument doc = test::MakeFullDocument();
    RVHtmlSaveOptions o;
    // The part after the last separator is the start of the file names, not a directory. The
    // backslash is turned into a slash for the src addresses.
    o.ImagesPrefix = QStringLiteral("Images\\QVBullets");
    o.OnSaveComponentToFile = [](const RVDocument &, int, RVControl *c, RVSaveFormat, QString &out) {
        if (c->ClassName() == QLatin1String("TzelButtonPanel"))
            out = QStringLiteral("<OBJECT id=x>");
    };
    o.OnWriteHyperlink = [](const RVDocument &, int, RVSaveFormat, QString &target, QString &) {
        // The target is placed between the quotes of href unescaped. This one closes the quote
        // itself and opens another attribute, whose end is the quote added by the writer.
        if (target == QLatin1String("17"))
            target = QStringLiteral("JavaScript:void(0);\" onMouseover=\"f()");
    };
    int asked = 0;
    o.OnHTMLSaveImage = [&](const RVDocument &, int, const RVPicture &, QString &location, bool &doDefault) {
        // Only the second picture gets its own address. The other two are saved as numbers 1 and
        // 2, so a picture handled here uses up no number.
        if (++asked == 2) {
            location = QStringLiteral("mine.png");
            doDefault = false;
        }
    };
    RVHtmlWriter::SaveHTMLEx(doc, PathOf(QStringLiteral("page.htm")), o);
    const QByteArray html = ReadFile(PathOf(QStringLiteral("page.htm")));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(html.contains("src=\"Images/QVBullets1.png\""));
    EXPECT_TRUE(html.contains("src=\"mine.png\""));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("Images/QVBullets1.png"))));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("Images/QVBullets2.png"))));
    EXPECT_TRUE(html.contains("<OBJECT id=x>"));
    EXPECT_TRUE(html.contains("href=\"JavaScript:void(0);\" onMouseover=\"f()\">"));
    EXPECT_TRUE(html.contains("href=\"18\""));
    o.ImagesPrefix = QStringLiteral("../../escape");
    // A prefix that climbs out of the page's directory is refused with an exception.
    EXPECT_THROW(RVHtmlWriter::SaveHTMLEx(doc, PathOf(QStringLiteral("page2.htm")), o), Exception);
}

TEST_F(HtmlWriterFiles, PlainTextFiles)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("caf\u00e9 \u0416"), 0, 0);
    doc.AddBreak(0);
    bool lossy = false;
    RVTextWriter::SaveText(doc, PathOf(QStringLiteral("a.txt")), 5, false, 1252, &lossy);
    EXPECT_TRUE(lossy);
    // Code page 1252 lacks U+0416, so it becomes "?" and sets the lossy flag. The break is written
    // as a row of dashes as long as the width passed, here 5, with no line end after it.
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("a.txt"))), QByteArray("caf\xe9 ?\r\n-----"));
    RVTextWriter::SaveText(doc, PathOf(QStringLiteral("u.txt")), 3, true);
    // Expects the little-endian UTF-16 mark followed by "c" as two bytes. The length is given
    // because the text contains a zero, and the literal is split because "c" would otherwise be
    // read as part of the hex escape.
    EXPECT_TRUE(ReadFile(PathOf(QStringLiteral("u.txt"))).startsWith(QByteArray("\xff\xfe" "c\0", 4)));
}
