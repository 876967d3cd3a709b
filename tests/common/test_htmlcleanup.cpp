/*
 * Checks how imported HTML is turned into markup the editor can take, and how a page is split into
 * a fixed header and a scrolling part. ProcessImportedRawHtml receives a page and an
 * HtmlImportLists object that collects bookmarks and style classes. Reusing that object carries
 * the classes of one page over to the next, so tests that need a clean start create their own. The
 * call also sets the global BO_IMPORT_OWN_PAGE. The remaining tests cover the header split and the
 * decoding of character entities. Expected texts are mostly compared exactly, down to double
 * spaces and line ends.
 */
#include "common/qv_HtmlCleanup.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

QString Clean(const QString &raw)
{
    // New lists for each call, so no class or bookmark from an earlier case can affect the result.
    qv::HtmlImportLists lists;
    return qv::ProcessImportedRawHtml(raw, lists);
}

TEST(ProcessImportedRawHtml, BlanksParagraphsAndTagNames)
{
    // Closed paragraphs become div elements, while unclosed ones also get a line break in front.
    // An upper-case P stays when alone but is converted in the row that also has a lower-case one.
    // The tags pre and param only begin with the same letter and must stay. A non-breaking space
    // before a paragraph is dropped, even with a line end between, but kept before pre. A div left
    // with only its top border becomes a rule.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"<td> &nbsp;</td>", "<td>[$QV_SPACES]</td>"},
        {"<p>a</p>", "<div>a</div>"},
        {"<p>a<p>b", "<br><div>a<br><div>b"},
        {"<P>Text</P>", "<P>Text</P>"},
        {"<p>a</p><pre>x</pre><param n=1><P class=z>b</P>", "<div>a</div><pre>x</pre><param n=1><div class=z>b</div>"},
        {"<pre>x</pre>", "<pre>x</pre>"},
        {"a&nbsp;<p>b</p>", "a<div>b</div>"},
        {"a&nbsp;\r\n<p>b</p>", "a<div>b</div>"},
        {"x&nbsp;<pre>", "x&nbsp;<pre>"},
        {"<img src=\"my%20pic.gif\">", "<img src=\"my pic.gif\">"},
        {"<div style=\"border: thin solid; border-left-width: 0; border-right-width: 0; border-bottom-width: 0\">",
         "<hr>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Clean(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ProcessImportedRawHtml, LinkContentsAndNamedAnchors)
{
    qv::HtmlImportLists lists;
    // A SPAN becomes a DIV only inside a link, so the one after the closing tag stays, and SPANX
    // is not mistaken for SPAN. Named anchors are replaced by a bookmark mark, quoted or not, and
    // other attributes such as id are lost. Their closing tags remain.
    const QString out = qv::ProcessImportedRawHtml(
        QStringLiteral("<A HREF=\"x.htm\"><SPAN>go</SPAN><SPANX></A> <SPAN>out</SPAN>"
                       "<a name=top>Top</a><A NAME=\"Intro\">In</A><a name=\"q\" id=\"k\">z"),
        lists);
    EXPECT_EQ(out, QStringLiteral("<A HREF=\"x.htm\"><DIV>go</DIV><SPANX></A> <SPAN>out</SPAN>"
                                  "[$#BOOKtop]Top</a>[$#BOOKIntro]In</A>[$#BOOKq]z"));
    // Names are collected in page order with their case kept.
    EXPECT_EQ(lists.Bookmarks, QStringList({QStringLiteral("top"), QStringLiteral("Intro"), QStringLiteral("q")}));

    // An anchor tag that never closes is left as it is.
    EXPECT_EQ(Clean(QStringLiteral("a<a name=\"x")), QStringLiteral("a<a name=\"x"));
    // The same holds for a link without an end tag.
    EXPECT_EQ(Clean(QStringLiteral("<A HREF=\"x\">open")), QStringLiteral("<A HREF=\"x\">open"));
}

TEST(ProcessImportedRawHtml, StyleSheetClassesBecomeMarkup)
{
    qv::HtmlImportLists lists;
    // The sheet mixes CSS comments, a class rule bound to a tag, a font list and a second rule for
    // "note", so each has to be read without disturbing its neighbours.
    const QString page = QStringLiteral(
        "<html><head><style type=\"text/css\">\n"
        "/* page styles */ .note { font-size: 10pt; color: #FF0000 }\n"
        "P.c { text-align: center; }\n"
        "span.em /* strong */ { font-weight: bold }\n"
        ".face { font-family: 'Trebuchet MS', Arial; font-style: italic }\n"
        ".note { color: blue }\n"
        "</style></head><body>"
        "<SPAN CLASS=note>Hi</SPAN> <SPAN CLASS=notes>No</SPAN> "
        "<P CLASS=c>Mid</P> <span class=\"em\">B</span> <span class=face>F</span> "
        "<p class=\"c big\">x</p></body></html>");
    const QString out = qv::ProcessImportedRawHtml(page, lists);
    // Each entry is the class name, an equals sign and the markup. 10pt becomes font size 2, only
    // the first family of a font list is used, and the first "note" rule wins, so its colour stays
    // red and not blue.
    EXPECT_EQ(lists.TextClassStartTags,
              QStringList({QStringLiteral("note=<font size=\"2\"  color=\"#FF0000\">"), QStringLiteral("em=<b>"),
                           QStringLiteral("face=<i><font  face=\"Trebuchet MS\">")}));
    // End tags are listed in the reverse order of their start tags, so that the markup nests
    // properly.
    EXPECT_EQ(lists.TextClassEndTags, QStringList({QStringLiteral("note=</font>"), QStringLiteral("em=</b>"),
                                                   QStringLiteral("face=</font></i>")}));
    // The class of the P rule goes to the paragraph list as an attribute, not to the text lists as
    // tags.
    EXPECT_EQ(lists.ParaClassAttributes, QStringList{QStringLiteral("c=align=\"center\"")});
    EXPECT_TRUE(out.contains(QStringLiteral("<SPAN><font size=\"2\"  color=\"#FF0000\">Hi</font></SPAN>")));
    // Class names are compared whole, so "notes" does not pick up the markup of "note".
    EXPECT_TRUE(out.contains(QStringLiteral("<SPAN CLASS=notes>No</SPAN>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<div align=\"center\">Mid</div>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<span><b>B</b></span>")));
    EXPECT_TRUE(out.contains(QStringLiteral("<span><i><font  face=\"Trebuchet MS\">F</font></i></span>")));
    // A class attribute with two names matches no single entry and is kept, though the paragraph
    // still becomes a div.
    EXPECT_TRUE(out.contains(QStringLiteral("<div class=\"c big\">x</div>")));

    // Entries of earlier pages stay in use; a new rule for a known class adds nothing.
    const QString next = qv::ProcessImportedRawHtml(
        QStringLiteral("<head><style>.note { color: green }</style></head><SPAN CLASS=\"note\">x</SPAN>"), lists);
    EXPECT_EQ(lists.TextClassStartTags.size(), 3);
    // The text is still red although this page's sheet says green, as the entry from the first
    // page is the one applied.
    EXPECT_EQ(next, QStringLiteral("<head><style>.note { color: green }</style></head>"
                                   "<SPAN><font size=\"2\"  color=\"#FF0000\">x</font></SPAN>"));
}

TEST(ProcessImportedRawHtml, NestedElementsOfOneClass)
{
    qv::HtmlImportLists lists;
    // Filled by hand and without a style sheet in the page, which shows that the list entries
    // alone drive the replacement.
    lists.TextClassStartTags << QStringLiteral("k=<b>");
    lists.TextClassEndTags << QStringLiteral("k=</b>");
    // Each SPAN must be closed at its own end tag and not at the last one. An element other than
    // SPAN loses the class attribute but gets no markup.
    EXPECT_EQ(qv::ProcessImportedRawHtml(QStringLiteral("<SPAN CLASS=k>a</SPAN><SPAN CLASS=k>b</SPAN><i CLASS=k>c</i>"),
                                         lists),
              QStringLiteral("<SPAN><b>a</b></SPAN><SPAN><b>b</b></SPAN><i>c</i>"));
}

TEST(ProcessImportedRawHtml, OwnPagesAreRecognisedAndTheirHeaderUnwrapped)
{
    const QString own = QStringLiteral(
        "<meta name=\"generator\" content=\"Quorvane 9\"><body>"
        "<div id=\"QVNonScroll\"><table width=\"100%\"><tr><td><div>Title</div>\r\n</td></tr></table></div>rest");
    qv::HtmlImportLists lists;
    const QString out = qv::ProcessImportedRawHtml(own, lists);
    EXPECT_TRUE(qv::BO_IMPORT_OWN_PAGE);
    // The marker div and its table are removed and the title stays. Of the line end behind the
    // title only the carriage return is left.
    EXPECT_EQ(out, QStringLiteral("<meta name=\"generator\" content=\"Quorvane 9\"><body><div>Title</div>\rrest"));

    const QString other = QString(own).replace(QStringLiteral("Quorvane"), QStringLiteral("quorvane"));
    // The name is matched case-sensitively, so this page passes through unchanged. The flag was
    // true from the first call, so it must be set anew for each page.
    EXPECT_EQ(qv::ProcessImportedRawHtml(other, lists), other);
    EXPECT_FALSE(qv::BO_IMPORT_OWN_PAGE);
    // A second generator name is accepted as well.
    qv::ProcessImportedRawHtml(QStringLiteral("<meta content=\"Wrenfold\">"), lists);
    EXPECT_TRUE(qv::BO_IMPORT_OWN_PAGE);
    // The flag outlives the test, so it is cleared for those that follow.
    qv::BO_IMPORT_OWN_PAGE = false;
}

TEST(ExtractQVNonscrollRegion, SplitsOwnPagesIntoTwoRegions)
{
    const QString lower = QStringLiteral(
        "<html><head></head><body bgcolor=\"#fff\"><div id=\"QVNonScroll\"><div>Head</div>"
        "</div><div id=\"QVScroll\">Body</div></body></html>");
    // The caller passes the scrolling part in as a copy of the page, which is what remains if no
    // split is possible.
    QString scrolling = lower, nonScrolling;
    qv::ExtractQVNonscrollRegion(lower, scrolling, nonScrolling);
    // Both parts are complete pages with their own head and end tags. The attributes of the body
    // tag are dropped from both.
    EXPECT_EQ(nonScrolling, QStringLiteral("<html><head></head><body><div id=\"QVNonScroll\"><div>Head</div></div>"
                                           "</body></html>"));
    EXPECT_EQ(scrolling, QStringLiteral("<html><head></head><body><div id=\"QVScroll\">Body</div></body></html>"));

    const QString upper = QStringLiteral(
        "<HTML><BODY><DIV id=\"QVNonScroll\"><DIV>Head</DIV></DIV><DIV id=\"QVScroll\">Body</DIV></BODY></HTML>");
    scrolling = upper;
    // The header string still holds the result of the first split, so this call has to replace it.
    qv::ExtractQVNonscrollRegion(upper, scrolling, nonScrolling);
    EXPECT_EQ(nonScrolling, QStringLiteral("<HTML><BODY><DIV>Head</DIV></DIV></BODY></HTML>"));
    EXPECT_EQ(scrolling, QStringLiteral("<HTML><BODY><DIV id=\"QVScroll\">Body</DIV></BODY></HTML>"));
}

TEST(ExtractQVNonscrollRegion, OurCompiledHeaderWithItsTableSplitsOff)
{
    // The header as the HTML Help compile writes it: the table straight inside the marker.
    const QString page = QStringLiteral("<html><head></head><body><div id=\"QVNonScroll\"><table><tr><td>Title</td></tr></table>"
                                        "</div><div id=\"QVScroll\">Body</div></body></html>");
    QString scrolling = page, nonScrolling;
    qv::ExtractQVNonscrollRegion(page, scrolling, nonScrolling);
    // The table is kept here, unlike on import, where the header is unwrapped.
    EXPECT_EQ(nonScrolling, QStringLiteral("<html><head></head><body><div id=\"QVNonScroll\"><table><tr><td>Title</td></tr>"
                                           "</table></div></body></html>"));
    EXPECT_EQ(scrolling, QStringLiteral("<html><head></head><body><div id=\"QVScroll\">Body</div></body></html>"));
}

TEST(ExtractQVNonscrollRegion, PagesWithoutBothMarkersStayWhole)
{
    // The pages have no marker, only the header marker, and both markers but neither header
    // content nor end tags. None of them can be split.
    for (const QString &page : {QStringLiteral("<html><body>plain</body></html>"),
                                QStringLiteral("<body><div id=\"QVNonScroll\"><div>Head</div></div>no scroll marker"),
                                QStringLiteral("<BODY><DIV id=\"QVNonScroll\"></DIV><DIV id=\"QVScroll\">x")}) {
        // The junk text shows that the header is emptied even when nothing is split off, so a
        // caller can test it for content.
        QString scrolling = page, nonScrolling = QStringLiteral("junk");
        qv::ExtractQVNonscrollRegion(page, scrolling, nonScrolling);
        EXPECT_EQ(nonScrolling, QString()) << page.toStdString();
        EXPECT_EQ(scrolling, page);
    }
}

TEST(CheckCharacterEntityValues, ReplacesOnlyWholeKnownEntitiesOnce)
{
    // An entity needs its ampersand, its semicolon and the exact case, so "&AMP;" and "&lt"
    // without a semicolon stay, as does the unlisted "&times;". Replaced text is not decoded
    // again: "&amp;lt;" gives "&lt;" and not "<". The Greek pi comes out as a plain p.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Caf&eacute; &amp; &nbsp;Bar"), QStringLiteral("Café &  Bar")},
        {QStringLiteral("&times; &pi; &euro;&OElig;"), QStringLiteral("&times; p €Œ")},
        {QStringLiteral("result; lt; amp;"), QStringLiteral("result; lt; amp;")},
        {QStringLiteral("&amp;lt; &AMP; &lt&gt;"), QStringLiteral("&lt; &AMP; &lt>")},
        {QStringLiteral("a & b;"), QStringLiteral("a & b;")},
    };
    qv::test::LogCapture log;
    for (const auto &c : cases)
        EXPECT_EQ(qv::CheckCharacterEntityValues(c.in), c.out) << c.in.toStdString();
    // The decoded text is also written to the log.
    EXPECT_TRUE(log.Contains(QStringLiteral("Result=Café &  Bar")));
}

TEST(ReplaceNamedEntity, ReplacesTheAmpersandFormOnly)
{
    // The name is passed with its semicolon but without the ampersand, which the function requires
    // in the text. The bare "quot;" at the end therefore stays.
    EXPECT_EQ(qv::ReplaceNamedEntity(QStringLiteral("&quot;x&quot; quot;"), QStringLiteral("quot;"), QStringLiteral("\"")),
              QStringLiteral("\"x\" quot;"));
    // One pass only: the ampersand just inserted forms a new entity with the rest, and that must
    // not be replaced in turn.
    EXPECT_EQ(qv::ReplaceNamedEntity(QStringLiteral("&amp;amp;"), QStringLiteral("amp;"), QStringLiteral("&")),
              QStringLiteral("&amp;"));
}

} // namespace
