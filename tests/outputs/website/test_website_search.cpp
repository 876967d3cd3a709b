// The keywords page, the search script and its engine, the flyover theme and the bullet
// images of the web compile.

#include "WebsiteFixture.h"

#include "outputs/qv_WebsiteRun.h"

namespace qv::test {
namespace {

// Most of these tests change the project through its database, its numbered properties, INI
// settings or the dialog's check boxes, run Compile() and compare the text of the files it wrote.
// The changes have to be in place before the compile reads them. The keyword tests add their own
// rows on top of the shared project. The ranking tests call the engine generator directly on a
// TWebsiteRun, and the bullet test calls the delete step directly, so neither needs a compile.
// Tests that check log lines create the LogCapture before the step that logs.
class WebsiteKeywordsTest : public WebsiteTest {
protected:
    void SetUp() override
    {
        WebsiteTest::SetUp();
        // "first" and "last" hang below "reading", which has no row in KeysTopics and so has no
        // page to link to. The order of the KeysTopics rows decides a keyword's first page:
        // "hidden" names Last_words before Installing, although Installing comes earlier in the
        // contents.
        Exec(R"(
            INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES
                (1, 0, 1, 'setup'), (2, 0, 2, 'reading'), (3, 2, 1, 'first'), (4, 2, 2, 'last'), (5, 0, 3, 'hidden');
            INSERT INTO KeysTopics (Keyword, ContextString) VALUES
                ('setup', 'Installing'), ('setup', 'First_steps'), ('first', 'First_steps'), ('last', 'Last_words'),
                ('hidden', 'Last_words'), ('hidden', 'Installing');
        )");
    }
    QString Page() { return QString::fromLatin1(Read(W("QVKeywords.htm"))); }
};

TEST_F(WebsiteKeywordsTest, KeywordsLinkToTheirFirstPageAndIndentTheirSubKeywords)
{
    dmod->db.Execute("UPDATE Website SET IFontColor = '#123456', IBackColor = '#EEEEEE', IFont = 'Tahoma', ISize = 9");
    // The UPDATE goes straight to the database, past the data sets already open, so they are read
    // again before the compile.
    Requery();
    ASSERT_TRUE(Compile());
    const QByteArray bytes = Read(W("QVKeywords.htm"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString page = Page();
    // Internet Explorer takes this comment as the page's origin and runs a local file under the
    // rules of the Internet zone. The 0014 is the length of "about:internet", 14 characters.
    EXPECT_TRUE(page.startsWith("<!-- saved from url=(0014)about:internet -->\r\n"));
    EXPECT_TRUE(page.contains("<title></title><script language=\"JavaScript1.3\" type=\"text/javascript\" src=\"QVTocParas.js\"></script>"
                              "<script language=\"JavaScript\" type=\"text/javascript\" src=\"QVUrlEngine.js\"></script>"));
    // "setup" has two pages, Installing and First_steps, but gets one link, to the first of them.
    EXPECT_TRUE(page.contains("<div><a href=\"Installing.htm\" target=\"content\" onclick=\"setUrlByHref(this)\"><font color=#123456>setup</font></a></div>"))
        << page.toStdString();
    // A keyword without pages still appears, as bold italic text without a link, because its sub
    // keywords need a heading.
    EXPECT_TRUE(page.contains("<div><b><i>reading</i></b></div>"));
    // One level down means five hard spaces; "first" has the parent "reading", which is itself at
    // the top.
    EXPECT_TRUE(page.contains("<div>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"First_steps.htm\" target=\"content\""));
    EXPECT_TRUE(page.contains("<body bgcolor=\"#EEEEEE\">"));
    EXPECT_TRUE(page.contains("body{font-size: 9pt; font-family: \"Tahoma\"; color: #123456;}"));
}

// The first page of "hidden" is excluded by conditions: the keyword goes, though its second page is in.
TEST_F(WebsiteKeywordsTest, KeywordWhoseFirstPageIsExcludedByConditionsIsLeftOut)
{
    Exec("UPDATE Topics SET Revised = 1 WHERE ContextString = 'Last_words'");
    ASSERT_TRUE(Compile());
    EXPECT_FALSE(Page().contains("hidden"));
    // This shows that the page was written with its other keywords, so the missing "hidden" is not
    // just the effect of an empty page.
    EXPECT_TRUE(Page().contains(">setup<"));
}

using WebsiteSearchTest = WebsiteTest;

TEST_F(WebsiteSearchTest, ScriptHoldsItsGlobalsRecordsAndEngine)
{
    dmod->db.Execute("UPDATE Website SET SPrefixNumbers = 1, SExactMatchBold = 0");
    Requery();
    // With full text search off, boFTS becomes 0 and the last field of each record stays empty.
    dialog->xbxWebFTS->setChecked(false);
    ASSERT_TRUE(Compile());
    const QStringList lines = Text(Read(W("QVSearch.js"))).split("\r\n");
    // The fixed line numbers below reach up to 8, so a shorter script has to stop the test here.
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith("//"));
    EXPECT_EQ(lines.mid(1, 4), (QStringList{"var include_num = 1;", "var bold = 0;", "var boFTS = 0;", "var s = new Array();"}));
    // The fields are separated by "^": title, file, opening text, then two that are empty here.
    // The fifth is the one that carries the words in a full text search.
    EXPECT_EQ(lines[5].toStdString(), "s[0] = \"Installing^Installing.htm^To install, run setup....^^\";");
    EXPECT_TRUE(lines[7].startsWith("s[2] = \"Last words^Last_words.htm^"));
    EXPECT_EQ(lines[8], "");
    EXPECT_TRUE(lines.contains("var iTitlePercentage = 15;"));
}

// A new project searches whole pages: the records carry each page's words but the stop
// words of the page's language, taken from the templates into the project's data folder;
// a project without any stop-word list keeps every word, and an unreadable list is no list.
TEST_F(WebsiteSearchTest, FullTextSearchIsOnAndLeavesOutOnlyTheStopWords)
{
    const QString text = "To install the program, run setup with the help of the wizard and read everything carefully.";
    // Page 2 is Installing, the first page with a file, so its words end up in the record s[0]
    // that the loop reads.
    SetPage(2, {text}, {"Installing"});
    // This has to be read before anything touches the check box, as it tests the state a new
    // project starts with.
    EXPECT_TRUE(dialog->xbxWebFTS->isChecked()) << "a new project's web site searches only the first lines of a page";
    const QString dataFolder = host.ini.CurrentProjectDataPath;
    struct Case {
        const char *what, *language;
        bool templatesList;
        QStringList kept, left;
    } cases[] = {
        {"English list", "English (United States)", true, {"install", "program", "setup", "wizard", "everything", "carefully."}, {"the", "with", "and"}},
        {"German list for a German project", "German (Germany)", true, {"the", "with", "and", "program"}, {}},
        {"no list anywhere", "English (United States)", false, {"the", "with", "and", "install", "carefully."}, {}},
    };
    // The case without lists has to stay last: it deletes them from the templates, and nothing in
    // the loop puts them back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list copied by the case before has to go, or the check at the end of the loop could
        // find that old copy instead of the result of this compile.
        QFile::remove(dataFolder + "/ExcludeWordList.txt");
        host.SetProjectProperty(65, c.language);
        if (!c.templatesList) {
            const QString own = OwnTemplates();
            QFile::remove(own + "/ExcludeWordList.txt");
            QDir(own + "/ExcludeWordLists").removeRecursively();
        }
        ASSERT_TRUE(Compile());
        QString record;
        for (const QString &line : Text(Read(W("QVSearch.js"))).split("\r\n"))
            if (line.startsWith("s[0] = "))
                record = line;
        // Everything from the fifth field on is the word list; chopped(2) takes off the closing
        // quote and semicolon. Words are separated by commas, so "program," in the text yields
        // "program", while "carefully." keeps its full stop.
        const QStringList words = record.section(u'^', 4).chopped(2).split(u',');
        for (const QString &w : c.kept)
            EXPECT_TRUE(words.contains(w)) << w.toStdString() << " missing: " << record.toStdString();
        for (const QString &w : c.left)
            EXPECT_FALSE(words.contains(w)) << w.toStdString() << " kept: " << record.toStdString();
        // The project's data folder gets a list exactly when the templates had one to give.
        EXPECT_EQ(QFileInfo::exists(dataFolder + "/ExcludeWordList.txt"), c.templatesList);
    }
}

TEST_F(WebsiteSearchTest, QuickCompileLeavesThePreviousScript)
{
    ASSERT_TRUE(Compile());
    QFile f(W("QVSearch.js"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A text that no compile would write makes any rewriting of the script visible.
    f.write("previous");
    f.close();
    dialog->xbxQuickCompileWeb->setChecked(true);
    dialog->xbxQuickCompile->setChecked(true);
    ASSERT_TRUE(Compile());
    EXPECT_EQ(Read(W("QVSearch.js")), "previous");
}

TEST_F(WebsiteSearchTest, WeightsRankCaptionAndNoMatchText)
{
    // Neither "abc" nor "12x" is a whole number. The script gets 15 and 25 in their place, but
    // only property 167 is rewritten; 168 keeps its text.
    host.SetProjectProperty(167, "abc");
    host.SetProjectProperty(168, "12x");
    host.SetProjectProperty(164, "Yes");
    // The caption is switched on, but an "N" as its text counts as no caption: the script gets an
    // empty string and the property is cleared.
    host.SetProjectProperty(165, "N");
    // The two lines are joined with a blank, and the apostrophe becomes a backtick because the
    // script holds the text in single quotes.
    AddVariable("[$SEARCH_NO_MATCHES]", {"Nothing's here", "at all"});
    TWebsiteRun run(*dialog);
    // The flag is written after the run was built and still counts, since the engine reads it at
    // each call. With 1 the empty caption stays empty.
    WriteIniInteger(host.ini.IniFile, "IDE", "RankedBefore", 1);
    const QString engine = WebsiteSearchEngine(run);
    EXPECT_EQ(host.GetProjectProperty(167), "15");
    EXPECT_EQ(host.GetProjectProperty(168), "12x");
    EXPECT_TRUE(engine.contains("var iTitlePercentage = 15;"));
    EXPECT_TRUE(engine.contains("var iKeywordsPercentage = 25;"));
    EXPECT_TRUE(engine.contains("var sRankCaption = '';"));
    EXPECT_EQ(host.GetProjectProperty(165), "");
    EXPECT_TRUE(engine.contains("var sNoMatches = 'Nothing`s here at all';")) << engine.left(400).toStdString();

    // The first compile ever with the caption shown gives it its text.
    WriteIniInteger(host.ini.IniFile, "IDE", "RankedBefore", 0);
    // Property 165 is empty from the call before. With the flag at 0 it is filled with "Rank:" and
    // the flag is set to 1, so a caption emptied later is not filled again.
    EXPECT_TRUE(WebsiteSearchEngine(run).contains("var sRankCaption = 'Rank:';"));
    EXPECT_EQ(ReadIniInteger(host.ini.IniFile, "IDE", "RankedBefore", 0), 1);
    EXPECT_EQ(host.GetProjectProperty(165), "Rank:");
}

TEST_F(WebsiteSearchTest, DefaultNoMatchTextJoinsTheThreeTexts)
{
    TWebsiteRun run(*dialog);
    EXPECT_TRUE(WebsiteSearchEngine(run).contains(
        "var sNoMatches = 'Your search did not match any documents.<br>Please ensure that all keywords are spelled correctly.<br>"
        "Or try different or more general keywords. Thank you.';"));
}

using WebsiteFlyoverTest = WebsiteTest;

TEST_F(WebsiteFlyoverTest, ThemeGoesIntoTheScriptAndStyleSheet)
{
    const QString themes = Dir() + "/Themes";
    QDir().mkpath(themes + "/Arrows");
    host.ini.DirThemes = themes;
    QFile img(themes + "/Arrows/down.gif");
    ASSERT_TRUE(img.open(QIODevice::WriteOnly));
    img.write("GIF89a");
    img.close();
    // The backslash becomes a slash in the script's "Arrows/down.gif", while the file itself is
    // copied by its bare name to Images/down.gif.
    WriteIniString(themes + "/Long Arrow Pale Blue.HelpTheme", "Flyover Popups", "ArrowDownImage", "Arrows\\down.gif");
    WriteIniString(themes + "/Long Arrow Pale Blue.HelpTheme", "Flyover Popups", "ArrowUpImage", "../../x.gif");
    // The blanks around the colour are cut off before it reaches the style sheet.
    WriteIniString(themes + "/Long Arrow Pale Blue.HelpTheme", "Flyover Popups", "BorderColor", " #336699 ");
    // With no theme chosen, the compile takes "Long Arrow Pale Blue" and stores that name in the
    // property, which is why the theme file above bears it.
    host.SetProjectProperty(204, "");
    dialog->xbxFlyoverPopups->setChecked(true);
    ASSERT_TRUE(Compile());
    EXPECT_EQ(host.GetProjectProperty(204), "Long Arrow Pale Blue");
    const QString js = QString::fromLatin1(Read(W("QVFlyoverPopups.js")));
    EXPECT_TRUE(js.contains("var QVFlyoverArrowDown = \"Arrows/down.gif\";"));
    // The theme sets no value for the arrow switch, so the 1 is a default, as are the padding and
    // the shadow checked below.
    EXPECT_TRUE(js.contains("parseInt(\"1\", 10)"));
    EXPECT_FALSE(js.contains("[$SHOW_ARROW]"));
    EXPECT_TRUE(QFileInfo(W("Images/down.gif")).isFile());
    EXPECT_FALSE(QFileInfo::exists(W("Images/x.gif")));
    EXPECT_FALSE(QFileInfo::exists(Dir() + "/x.gif"));
    const QString css = QString::fromLatin1(Read(W("QVFlyoverPopupStyle.css")));
    EXPECT_TRUE(css.contains("padding: 5px;"));
    EXPECT_TRUE(css.contains("border-color: #336699;"));
    EXPECT_TRUE(css.contains("filter: progid:DXImageTransform.Microsoft.Shadow(color=gray,direction=135,Strength=5);\r\n}"));
}

TEST_F(WebsiteFlyoverTest, MissingThemeLeavesDefaultsThatRun)
{
    // This folder is never created, so the compile finds no theme, logs that and still succeeds.
    host.ini.DirThemes = Dir() + "/NoThemes";
    dialog->xbxFlyoverPopups->setChecked(true);
    LogCapture log;
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(log.Contains("The Theme was not found: "));
    const QString js = QString::fromLatin1(Read(W("QVFlyoverPopups.js")));
    // A marker left in the script would reach the browser, so each one needs a value even without
    // a theme.
    EXPECT_FALSE(js.contains("[$"));
    EXPECT_TRUE(Read(W("QVFlyoverPopupStyle.css")).contains("border-color: #ffffff;"));
}

TEST_F(WebsiteFlyoverTest, BulletImagesGoUnlessQuickCompile)
{
    // No compile runs in this test, so the Images folder has to be made by hand.
    QDir().mkpath(W("Images"));
    for (const char *name : {"Images/QVBullets1.jpg", "Images/QVBullets2.jpg", "Images/Other.jpg"}) {
        QFile f(W(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The quick compile comes first because it must leave the files alone; the same files then
    // serve for the real deletion.
    dialog->xbxQuickCompile->setChecked(true);
    DeleteAllTempBulletImagesWebsite(*dialog);
    EXPECT_TRUE(QFileInfo::exists(W("Images/QVBullets1.jpg")));
    dialog->xbxQuickCompile->setChecked(false);
    LogCapture log;
    DeleteAllTempBulletImagesWebsite(*dialog);
    EXPECT_FALSE(QFileInfo::exists(W("Images/QVBullets1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(W("Images/QVBullets2.jpg")));
    // Only the QVBullets images go; another picture in the same folder stays.
    EXPECT_TRUE(QFileInfo::exists(W("Images/Other.jpg")));
    EXPECT_TRUE(log.Contains("Deleting: " + W("Images/QVBullets1.jpg")));
}

} // namespace
} // namespace qv::test
