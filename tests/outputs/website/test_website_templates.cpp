// The template steps of the web compile: the marker rule, variable texts, the header text,
// the contents scripts and the contents data file.

#include "WebsiteFixture.h"

#include "outputs/qv_WebsiteRun.h"

namespace qv::test {
namespace {

using WebsiteTemplatesTest = WebsiteTest;

// The first two tests call plain helpers, one turning point sizes into em texts and one reading
// the stored header blob. The others change templates, variables, settings or database rows, run
// Compile() and look for exact pieces of the written pages and scripts. A test that edits a
// template first calls OwnTemplates() and writes into the folder it returns. The contents tests
// split QVTocTab.js into rows and compare each row's number, title, file, help ID and context
// string.
TEST(WebsitePointSizeToEm, ExactTextsOfTheTableAndEverythingElse)
{
    // The size is compared as text, not as a number: "12" gives "1.0", but "012" and "12 " miss
    // the table and fall back to "0.8", as do 19, 3, 32 and the empty text.
    const std::pair<const char *, const char *> cases[] = {{"12", "1.0"}, {"2", "0.1"},  {"10", "0.8"}, {"18", "1.6"}, {"20", "1.8"},
                                                           {"30", "2.8"}, {"19", "0.8"}, {"3", "0.8"},  {"32", "0.8"}, {"", "0.8"},
                                                           {"012", "0.8"}, {"12 ", "0.8"}};
    for (const auto &[size, em] : cases)
        EXPECT_EQ(PointSizeToEm(size), em) << size;
}

TEST(WebsiteHeaderText, OnlyUtf16TextCounts)
{
    const QString header = "<meta name=\"x\" content=\"y\">";
    QByteArray utf16("\xFF\xFE");
    // UTF-16 with the low byte first, matching the FF FE mark: "<" becomes 3C 00.
    for (const QChar c : header)
        utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
    EXPECT_EQ(HtmlHeaderTextOfBlob(utf16, 1252), header);
    // The text is also recognised without its byte-order mark.
    EXPECT_EQ(HtmlHeaderTextOfBlob(utf16.mid(2), 1252), header);
    // The header has 27 characters, so this blob has an odd length. The "<meta>" below has 6
    // bytes, which shows that an even length alone does not make a blob UTF-16.
    EXPECT_EQ(HtmlHeaderTextOfBlob(header.toLatin1(), 1252), QString());
    EXPECT_EQ(HtmlHeaderTextOfBlob("<meta>", 1252), QString());
    // The length is given because the literal holds a zero byte. The two bytes would be a single
    // "?" in UTF-16, yet they count as no header.
    EXPECT_EQ(HtmlHeaderTextOfBlob(QByteArray("?\0", 2), 1252), QString());
    EXPECT_EQ(HtmlHeaderTextOfBlob({}, 1252), QString());
}

// A marker met before the one searched for is passed over for good.
TEST_F(WebsiteTemplatesTest, MarkersAreFilledInTheirOrderOnly)
{
    const QString own = OwnTemplates();
    QFile f(own + "/Website/QVSearchResults.htm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The two markers stand in the opposite order to the one in which they are filled. The search
    // for [$GO] passes [$PAGES_FOUND], and the later search starts behind that point, so the first
    // marker stays in the page.
    f.write("<html><head><title></title></head><body>[$PAGES_FOUND] [$GO]</body></html>");
    f.close();
    ASSERT_TRUE(Compile());
    const QString page = Text(Read(W("QVSearchResults.htm")));
    EXPECT_TRUE(page.contains("[$PAGES_FOUND] Go"));
    // This template has no markers for colour or font. The background goes into the body tag and
    // the style block in front of the closing head tag.
    EXPECT_TRUE(page.contains("<body bgcolor=\"#FFFFFF\">"));
    EXPECT_TRUE(page.contains("<style type=\"text/css\"><!-- body{font-size: 10pt; font-family: \"Arial\"; color: #000000;} --></style></head>"));
}

TEST_F(WebsiteTemplatesTest, VariablesOverrideTheSearchPagesTexts)
{
    AddVariable("[$GO]", {"Los"});
    // A variable of several lines arrives as one text, its lines joined with a blank: "Suchtext
    // eingeben".
    AddVariable("[$TYPE]", {"Suchtext", "eingeben"});
    ASSERT_TRUE(Compile());
    for (const char *page : {"QVSearch.htm", "QVSearchResults.htm"}) {
        const QString text = Text(Read(W(page)));
        EXPECT_TRUE(text.contains("value=\"Los\"")) << page;
        EXPECT_FALSE(text.contains("value=\"Go\"")) << page;
    }
    EXPECT_TRUE(Text(Read(W("QVSearch.htm"))).contains("Suchtext eingeben"));
    // Only the two variables set above replace anything; the other texts keep their defaults.
    EXPECT_TRUE(Text(Read(W("QVSearchResults.htm"))).contains("page(s) found"));
    EXPECT_TRUE(Text(Read(W("QVSearchForm.js"))).contains("target.location.href = \"QVSearchResults.htm?d=\" + encodeURIComponent(query);"));
}

TEST_F(WebsiteTemplatesTest, HeaderTextGoesOnTheSearchPagesWhenItIsUtf16)
{
    const QString header = QString::fromUtf8("<meta name=\"author\" content=\"Zoë\">");
    QByteArray blob("\xFF\xFE");
    // utf16() gives the characters in the machine's own byte order, which fits the FF FE mark on a
    // little-endian machine. Each character takes two bytes, hence size() * 2.
    blob += QByteArray(reinterpret_cast<const char *>(header.utf16()), header.size() * 2);
    dmod->db.Execute("UPDATE Project SET HtmlHeader = :B", {{"B", blob}});
    // The blob was written past the open data set, so it is read again before the compile.
    dmod->ds.Requery();
    ASSERT_TRUE(Compile());
    for (const char *page : {"QVSearch.htm", "QVSearchResults.htm"})
        EXPECT_TRUE(Text(Read(W(page))).contains("</title><meta name=\"author\" content=\"Zo&#235;\">") ||
                    Text(Read(W(page))).contains(QString::fromUtf8("</title><meta name=\"author\" content=\"Zoë\">")))
            << page;

    // The same kind of tag, but stored one byte per character: it does not count as header text
    // and must reach neither page.
    dmod->db.Execute("UPDATE Project SET HtmlHeader = :B", {{"B", QByteArray("<meta name=\"author\" content=\"ansi\">")}});
    dmod->ds.Requery();
    ASSERT_TRUE(Compile());
    for (const char *page : {"QVSearch.htm", "QVSearchResults.htm"}) {
        EXPECT_FALSE(Text(Read(W(page))).contains("author")) << page;
        // The title shows that the page was still written, so the missing header is not due to an
        // empty file.
        EXPECT_TRUE(Text(Read(W(page))).contains("<title>")) << page;
    }
}

TEST_F(WebsiteTemplatesTest, ContentsParametersTakeTheOptions)
{
    host.SetProjectProperty(35, "Yes");
    // The sizes go through the em table: 30 becomes "2.8" for the title and 12 becomes 1.0 for the
    // entries.
    dmod->db.Execute("UPDATE Website SET TitleSize = 30, HeadingSize = 12, BackColor = '#102030', TitleFont = 'Verdana'");
    Requery();
    WriteProjectSettingInteger("Website", "AutoScroll", 0);
    WriteProjectSettingInteger("Website", "AutoCollapseHeadings", 1);
    LogCapture log;
    ASSERT_TRUE(Compile());
    const QString js = QString::fromLatin1(Read(W("QVTocParas.js")));
    // Property 35 decides the level: "Yes" gives 9 and "No", further down, gives -1.
    EXPECT_TRUE(js.contains("mLevel = 9,"));
    EXPECT_TRUE(js.contains("tocBackColor = \"#102030\""));
    EXPECT_TRUE(js.contains("tocTitleSize = \"2.8\""));
    EXPECT_TRUE(js.contains("tocEntrySize = 1.0,"));
    EXPECT_TRUE(js.contains("tocTitleFont = \"Verdana\""));
    EXPECT_TRUE(js.contains("tocScroll=false,"));
    // The second number follows AutoCollapseHeadings: 1 when it is on, 2 when it is off.
    EXPECT_TRUE(js.contains("tocBehaviour = new Array(2,1)"));
    // ShowPageNamesInURL is not set in this test, so true is what a project gets without the
    // setting.
    EXPECT_TRUE(js.contains("URLMatchesCurrentPage = true;"));
    EXPECT_TRUE(log.Contains("Updated and Saved variables in: QVTocParas.js"));

    host.SetProjectProperty(35, "No");
    WriteProjectSettingInteger("Website", "AutoCollapseHeadings", 0);
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(Read(W("QVTocParas.js")).contains("mLevel = -1,"));
    EXPECT_TRUE(Read(W("QVTocParas.js")).contains("tocBehaviour = new Array(2,2)"));
}

TEST_F(WebsiteTemplatesTest, PageNameSwitchIsAppendedWhenTheTemplateLacksIt)
{
    const QString own = OwnTemplates();
    QFile f(own + "/Website/QVTocParas.js");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This template has no URLMatchesCurrentPage line and does not end in a line break, so the
    // compile has to add both the break and the line.
    f.write("var tocBackColor = \"[$BACK_COLOR]\";\r\nvar tocScroll=true,x=1;");
    f.close();
    WriteProjectSettingInteger("Website", "ShowPageNamesInURL", 0);
    ASSERT_TRUE(Compile());
    const QByteArray js = Read(W("QVTocParas.js"));
    EXPECT_TRUE(js.endsWith("\r\nURLMatchesCurrentPage = false;")) << js.toStdString();
    // AutoScroll is not switched off here, so the template's own value stays.
    EXPECT_TRUE(js.contains("tocScroll=true,"));
}

TEST_F(WebsiteTemplatesTest, CopyrightBlockOrTheMarkerStays)
{
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(Text(Read(W("QVDisplayToc.js"))).contains("var tocCopyright = \"[$X$COPYRIGHT]\";"));

    dmod->db.Execute(QString::fromUtf8("UPDATE Website SET CopyrightText = '© 2026 Zoë', CopyrightFont = '', CopyrightSize = 12, "
                                       "CopyrightColor = '#808080'"));
    Requery();
    ASSERT_TRUE(Compile());
    const QString js = Text(Read(W("QVDisplayToc.js")));
    // The empty font falls back to Verdana and size 12 becomes 1.0em. Line breaks and single
    // quotes arrive as escapes, so the whole block stays one string on one script line.
    EXPECT_TRUE(js.contains("var tocCopyright = \"<hr>\\n\\r <div style=\\'font-family: Verdana; font-size:1.0em; color:#808080\\'>\\n\\r "))
        << js.left(600).toStdString();
    EXPECT_TRUE(js.contains("\\n\\r  </div>\";"));
    EXPECT_TRUE(js.contains("var tocTopicImage = \"TocTopic.gif\", tocOpenImage = \"TocOpen.gif\", tocClosedImage = \"TocClosed.gif\";"));
    EXPECT_TRUE(js.contains("var tocCurrentImage = \"TocTopic.gif\";"));
}

class TocTabTest : public WebsiteTest {
protected:
    // Skipping empty parts drops what follows the final line break, so the last entry is the last
    // real line of the script.
    QStringList TocLines() { return QString::fromLatin1(Read(W("QVTocTab.js"))).split("\r\n", Qt::SkipEmptyParts); }
    // The rows as their five texts.
    QList<QStringList> Rows()
    {
        QList<QStringList> rows;
        // The anchors let only whole row lines match, so the opening declaration and the nCols
        // line are left out. The captured texts stay as the script spells them, escapes included.
        static const QRegularExpression row(R"re(^tocTab\[ir\+\+\] = new Array \("(.*)", "(.*)", "(.*)", "(.*)", "(.*)"\);$)re");
        for (const QString &l : TocLines())
            if (const auto m = row.match(l); m.hasMatch())
                rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)};
        return rows;
    }
};

TEST_F(TocTabTest, RowsFollowTheTreeAndKeepTheirNumbersWhenLeftOut)
{
    // Topic 5 hangs below "Last words", and topics 6 to 9 are its four children. Of these only 9
    // gets a row: 6 is a merge entry, 7 is hidden by its image index and 8 is excluded from the
    // web.
    Exec(R"(
        INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) VALUES
            (5, 4, 1, 'Deep', 'Deep', 50, 'H', 0),
            (6, 5, 1, 'Merged', 'Merged', 60, 'I', 0),
            (7, 5, 2, 'Hidden', 'Hidden', 70, 'T', 46),
            (8, 5, 3, 'Not on the web', 'Not_on_web', 80, 'T', 0),
            (9, 5, 4, 'Deepest', 'Deepest', 90, 'T', 0);
        UPDATE Topics SET ExcludeWebsiteHelp = 1 WHERE ID = 8;
    )");
    Requery();
    ASSERT_TRUE(Compile());
    const QStringList lines = TocLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "var tocTab = new Array();var ir=0;");
    EXPECT_EQ(lines.last(), "var nCols = 9;");
    const QList<QStringList> rows = Rows();
    // The top row, the four topics of the shared project, "Deep" and "Deepest" make seven; any
    // other number would make the indexes below meaningless.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], (QStringList{"Top", "My Help", "Installing.htm", "", ""}));
    // A heading has no page of its own, so its file column is empty while its help ID and context
    // string remain.
    EXPECT_EQ(rows[1], (QStringList{"0", "Getting started", "", "5", "Getting_started"}));
    EXPECT_EQ(rows[2], (QStringList{"0.0", "Installing", "Installing.htm", "10", "Installing"}));
    EXPECT_EQ(rows[4], (QStringList{"0.2", "Last words", "Last_words.htm", "30", "Last_words"}));
    EXPECT_EQ(rows[5], (QStringList{"0.2.0", "Deep", "", "50", "Deep"}));
    // The fourth page below "Deep": the merge entry, the hidden page and the excluded page count.
    EXPECT_EQ(rows[6], (QStringList{"0.2.0.3", "Deepest", "Deepest.htm", "90", "Deepest"}));
}

TEST_F(TocTabTest, WithoutTopicsAndDefaultTheTopRowIsEmpty)
{
    // With headings only there is no page left to stand in for the missing default topic, and the
    // top row loses its title as well as its file.
    Exec("UPDATE Topics SET PageType = 'H'");
    host.SetProjectProperty(64, "");
    ASSERT_TRUE(Compile());
    ASSERT_FALSE(Rows().isEmpty());
    EXPECT_EQ(Rows().first(), (QStringList{"Top", "", "", "", ""}));
}

// An external file's name keeps its backslashes and quotes inside the script string.
TEST_F(TocTabTest, ExternalLinksAreEscapedForTheScript)
{
    TPropertyStore props = PageProperties(3);
    props.InitialisePageStore(TPropertyStore::PageStoreFill::Empty);
    props.Set(20, "Yes");
    // The folder names start with n and t on purpose: with single backslashes the script would
    // read "\n" and "\t" as a line break and a tab. The blanks around the path are cut off.
    props.Set(21, " C:\\new\\table \"x\".htm ");
    dmod->db.Execute("UPDATE Topics SET Properties = :P WHERE ID = 3", {{"P", props.ToUtf16(true)}});
    Requery();
    ASSERT_TRUE(Compile());
    const QString js = QString::fromLatin1(Read(W("QVTocTab.js")));
    EXPECT_TRUE(js.contains(R"("0.1", "First steps", "C:\\new\\table \"x\".htm", "20", "First_steps")")) << js.toStdString();
}

// The contents file is ANSI: what the code page lacks arrives as character codes, and no
// quote of a title ends its script string.
TEST_F(TocTabTest, TitlesSurviveTheAnsiFile)
{
    Exec(QString::fromUtf8("UPDATE Topics SET Title = 'Café \"menu\" Кафе' WHERE ID = 3"));
    ASSERT_TRUE(Compile());
    const QString js = QString::fromLatin1(Read(W("QVTocTab.js")));
    // Row 3 is "First steps", after the top row, the heading and "Installing". value() returns an
    // empty text if the row is missing, so the checks fail instead of reading past the end.
    const QString title = Rows().value(3).value(1);
    EXPECT_TRUE(title.startsWith(QString::fromUtf8("Café "))) << title.toStdString();
    // A quote in a title is not escaped with a backslash, as in a file name, but replaced, so none
    // may be left in the captured text.
    EXPECT_FALSE(title.contains('"'));
    // The four Cyrillic letters are not in the code page and arrive as decimal character codes,
    // from 1050 for the first to 1077 for the last, while the "é" stays a single byte.
    EXPECT_TRUE(title.endsWith("&#1050;&#1072;&#1092;&#1077;")) << title.toStdString();
}

} // namespace
} // namespace qv::test
