// The compiled site read in headless Chromium, as a visitor reads it: over HTTP from
// 127.0.0.1 and from file://.

#include "WebsiteFixture.h"

#include "RequireTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>

namespace qv::test {
namespace {

class WebsiteBrowserTest : public WebsiteTest {
protected:
    // The browser script's findings; fails the test when it did not run. One script, started
    // by the first test, serves every test of the program (Chromium starts once).
    QJsonObject Browse(const QString &scenario, const QStringList &arguments = {})
    {
        // QV_WEBSITE_KEEP=<folder> keeps a copy of the site the browser reads, to look at by hand.
        if (const QString keep = qEnvironmentVariable("QV_WEBSITE_KEEP"); !keep.isEmpty())
            QProcess::execute("cp", {"-r", host.ini.DirWeb, keep});
        if (!s_browser) {
            s_browser = new QProcess;
            s_browser->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            s_browser->start("/usr/bin/python3", {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/outputs/website/website_browser.py"), "--serve"});
            EXPECT_TRUE(s_browser->waitForStarted(30000));
        }
        QJsonArray request{scenario, host.ini.DirWeb, Shot()};
        for (const QString &a : arguments)
            request.append(a);
        s_browser->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        QElapsedTimer waited;
        waited.start();
        while (!s_browser->canReadLine() && s_browser->state() != QProcess::NotRunning && waited.elapsed() < 180000)
            s_browser->waitForReadyRead(1000);
        if (!s_browser->canReadLine()) {
            ADD_FAILURE() << "the browser script gave no answer (its errors are above)";
            StopBrowser();
            return {};
        }
        const QJsonObject answer = QJsonDocument::fromJson(s_browser->readLine().trimmed()).object();
        EXPECT_FALSE(answer.contains("error")) << answer["error"].toString().toStdString();
        return answer["result"].toObject();
    }
    static void StopBrowser()
    {
        if (!s_browser)
            return;
        s_browser->closeWriteChannel();
        if (!s_browser->waitForFinished(30000))
            s_browser->kill();
        s_browser->waitForFinished();
        delete s_browser;
        s_browser = nullptr;
    }
    static void TearDownTestSuite() { StopBrowser(); }
    static inline QProcess *s_browser = nullptr;
    // Screenshots go beside the build's test output, where they can be looked at.
    static QString Shot()
    {
        const QString folder = QDir::currentPath() + "/website-screenshots";
        QDir().mkpath(folder);
        return folder + "/" + QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    static QStringList Strings(const QJsonValue &v)
    {
        QStringList list;
        for (const QJsonValue &e : v.toArray())
            list << e.toString();
        return list;
    }
    void SetUp() override
    {
        WebsiteTest::SetUp();
        if (!QFileInfo::exists("/usr/bin/chromedriver") || !QFileInfo::exists("/usr/bin/chromium") ||
            QProcess::execute("/usr/bin/python3", {"-c", "import selenium"}) != 0) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "chromium, chromium-driver and python3-selenium are missing; scripts/install-deps.sh installs them";
            GTEST_SKIP() << "chromium, chromium-driver or python3-selenium is not installed; scripts/install-deps.sh installs them";
        }
    }
};

TEST_F(WebsiteBrowserTest, ContentsShowEveryEntryAndLoadPagesIntoTheContentFrame)
{
    // Pages with their heading region, which also brings a page opened alone into the frameset.
    dialog->xbxIncludeNonscrollWeb->setChecked(true);
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("site");
    EXPECT_EQ(r["title"].toString(), "My Help");
    EXPECT_EQ(Strings(r["rows"]), (QStringList{"Getting started", "Installing", "First steps", "Last words"}));
    EXPECT_TRUE(r["start"].toObject()["file"].toString().endsWith("/Installing.htm"));
    // The heading closes over its pages and opens again.
    EXPECT_EQ(Strings(r["closed"]), QStringList{"Getting started"});
    EXPECT_EQ(Strings(r["reopened"]).size(), 4);
    const QJsonObject clicked = r["clicked"].toObject();
    EXPECT_TRUE(clicked["file"].toString().endsWith("/First_steps.htm"));
    EXPECT_EQ(clicked["title"].toString(), "First steps");
    EXPECT_TRUE(clicked["heading"].toString().contains("First steps")) << clicked["heading"].toString().toStdString();
    EXPECT_EQ(r["current"].toString(), "First steps");
    EXPECT_TRUE(r["address"].toString().endsWith("/index.htm?First_steps")) << r["address"].toString().toStdString();
    // A page opened on its own is shown inside the frameset.
    EXPECT_TRUE(r["aloneAddress"].toString().contains("/index.htm?Last_words")) << r["aloneAddress"].toString().toStdString();
    EXPECT_TRUE(r["alone"].toObject()["file"].toString().endsWith("/Last_words.htm"));
}

// The tabs of the top frame show their pictures; the Index tab's keywords page opens a
// keyword's page in the content frame.
TEST_F(WebsiteBrowserTest, IndexTabShowsTheKeywordsAndAKeywordOpensItsPage)
{
    Exec(R"(
        INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'setup'), (2, 0, 2, 'reading'), (3, 2, 1, 'last');
        INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('setup', 'Installing'), ('last', 'Last_words');
    )");
    dmod->db.Execute("UPDATE Website SET IFontColor = '#336699'");
    Requery();
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("keywords", {"last"});
    const QJsonArray tabs = r["tabs"].toArray();
    ASSERT_EQ(tabs.size(), 3);
    const char *const alts[] = {"Contents", "Index", "Search"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject tab = tabs[i].toObject();
        EXPECT_EQ(tab["alt"].toString(), alts[i]);
        EXPECT_GT(tab["width"].toInt(), 0) << "the " << alts[i] << " tab's picture did not load: " << tab["src"].toString().toStdString();
    }
    // The project sorts its index automatically: by keyword, not by the rows' order.
    const QJsonArray entries = r["entries"].toArray();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].toObject()["boldItalic"].toBool());
    EXPECT_EQ(entries[0].toObject()["link"].toString(), "");
    // A sub-keyword stands five blanks in.
    EXPECT_EQ(entries[1].toObject()["text"].toString(), "_____last");
    EXPECT_EQ(entries[2].toObject()["text"].toString(), "setup");
    EXPECT_EQ(entries[2].toObject()["link"].toString(), "Installing.htm");
    EXPECT_EQ(entries[2].toObject()["target"].toString(), "content");
    EXPECT_EQ(entries[2].toObject()["colour"].toString(), "rgb(51, 102, 153)");
    const QJsonObject clicked = r["clicked"].toObject();
    EXPECT_TRUE(clicked["file"].toString().endsWith("/Last_words.htm")) << clicked["file"].toString().toStdString();
    EXPECT_EQ(clicked["title"].toString(), "Last words");
}

// The Search tab's page and the results page's own form, read as the visitor reads them.
TEST_F(WebsiteBrowserTest, SearchListsNumberedRankedHitsThatOpenTheirPage)
{
    Exec(R"(
        INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'setup');
        INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('setup', 'Installing');
    )");
    SetPage(2, {"To install, run setup. Setup asks for help."}, {"Installing"});
    SetPage(3, {"Your first steps: setup and help."}, {"First steps"});
    SetPage(4, {"The end, no more help."}, {"Last words"});
    // Pages with their heading band carry the marking script.
    dialog->xbxIncludeNonscrollWeb->setChecked(true);
    dmod->db.Execute("UPDATE Website SET SPrefixNumbers = 1, SExactMatchBold = 1");
    Requery();
    host.SetProjectProperty(164, "Yes");
    WriteIniInteger(host.ini.IniFile, "IDE", "RankedBefore", 0);
    // The opened page marks each word of the query.
    WriteProjectSettingString("Website", "BehaviorHighlightMatchingWordsAsOnePhrase", "False");
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("search", {"setup help", "\"setup and help\"", "nothing-like-it"});
    const QJsonObject queries = r["queries"].toObject();

    // Two terms: Installing has setup among its keywords (13 of 25), both in its text (60),
    // none in its title; First steps has them in its text only (1 + 60).
    const QJsonObject two = queries["setup help"].toObject();
    EXPECT_EQ(two["found"].toString(), "2 page(s) found");
    EXPECT_EQ(two["query"].toString(), "setup help");
    const QJsonArray hits = two["items"].toArray();
    ASSERT_EQ(hits.size(), 2) << two["html"].toString().toStdString();
    EXPECT_EQ(hits[0].toObject()["number"].toString(), "1");
    EXPECT_EQ(hits[0].toObject()["title"].toString(), "Installing");
    EXPECT_EQ(hits[0].toObject()["href"].toString(), "Installing.htm?key=setup%20help");
    EXPECT_EQ(hits[0].toObject()["rank"].toString(), " Rank: 73%");
    EXPECT_TRUE(hits[0].toObject()["summary"].toString().startsWith("To install, run setup."));
    EXPECT_EQ(hits[1].toObject()["number"].toString(), "2");
    EXPECT_EQ(hits[1].toObject()["title"].toString(), "First steps");
    EXPECT_EQ(hits[1].toObject()["href"].toString(), "First_steps.htm?key=setup%20help");
    EXPECT_EQ(hits[1].toObject()["rank"].toString(), " Rank: 61%");

    // An exact phrase, typed into the results page's form: bold where it stands in the summary.
    const QJsonObject phrase = queries["\"setup and help\""].toObject();
    const QJsonArray one = phrase["items"].toArray();
    ASSERT_EQ(one.size(), 1) << phrase["html"].toString().toStdString();
    EXPECT_EQ(one[0].toObject()["title"].toString(), "First steps");
    EXPECT_EQ(one[0].toObject()["href"].toString(), "First_steps.htm?key=%22setup%20and%20help%22");
    EXPECT_EQ(one[0].toObject()["summary"].toString(), "Your first steps: <b>setup and help</b>....");

    const QJsonObject none = queries["nothing-like-it"].toObject();
    EXPECT_TRUE(none["items"].toArray().isEmpty());
    EXPECT_TRUE(none["html"].toString().startsWith("Your search did not match any documents.<br>")) << none["html"].toString().toStdString();

    // The first hit opens its page in the content frame, the query's words marked in it.
    const QJsonObject opened = r["opened"].toObject();
    EXPECT_TRUE(opened["file"].toString().endsWith("/Installing.htm?key=setup%20help")) << opened["file"].toString().toStdString();
    EXPECT_EQ(opened["title"].toString(), "Installing");
    EXPECT_GT(opened["marked"].toInt(), 0);
}

// "^" separates the search records' fields: a title (or a keyword) holding it with a scheme
// after it is found by its words and its hit opens its page, never a script; and a record
// whose file field is no page of the site is listed without a link at all.
TEST_F(WebsiteBrowserTest, ACaretInATitleNeverTurnsASearchHitIntoAScript)
{
    const QString title = "Shift^javascript:alert(document.domain)//";
    dmod->db.Execute("UPDATE Topics SET Title = :T WHERE ID = 2", {{"T", title}});
    Exec(R"(
        INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'caret^javascript:alert(1)//');
        INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('caret^javascript:alert(1)//', 'First_steps');
    )");
    SetPage(2, {"To install, press Shift and run setup."}, {"Installing"});
    SetPage(3, {"Your first steps with Shift."}, {"First steps"});
    Requery();
    ASSERT_TRUE(Compile());
    // A record from elsewhere whose file field names a script (written as a browser reads it,
    // blanks inside the scheme): listed by its title, without a link.
    QByteArray script = Read(W("QVSearch.js"));
    const QByteArray engine = "// ---- The search engine";
    ASSERT_TRUE(script.contains(engine));
    script.replace(engine, "s[s.length] = \"Shift elsewhere^ java\tscript:alert(2)//^Shift elsewhere^^\";\r\n" + engine);
    QFile f(W("QVSearch.js"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();

    const QJsonObject r = Browse("hitlinks", {"Shift"});
    EXPECT_EQ(r["alert"].toString(), "") << "a hit ran a script";
    const QStringList hrefs = Strings(r["hrefs"]);
    EXPECT_EQ(hrefs.size(), 2) << r["html"].toString().toStdString();
    for (const QString &href : hrefs)
        EXPECT_TRUE(href.startsWith("Installing.htm?") || href.startsWith("First_steps.htm?")) << href.toStdString();
    // The title is shown as the author wrote it, "^" and all; the foreign record as text.
    EXPECT_TRUE(r["html"].toString().contains(">Shift^javascript:alert(document.domain)//</a>")) << r["html"].toString().toStdString();
    EXPECT_TRUE(r["html"].toString().contains("Shift elsewhere")) << r["html"].toString().toStdString();
    EXPECT_FALSE(r["html"].toString().contains("script:alert(2)")) << r["html"].toString().toStdString();
    const QJsonObject opened = r["opened"].toObject();
    EXPECT_TRUE(opened["file"].toString().endsWith(".htm")) << opened["file"].toString().toStdString();
    EXPECT_TRUE(opened["file"].toString().endsWith("/Installing.htm") || opened["file"].toString().endsWith("/First_steps.htm"))
        << opened["file"].toString().toStdString();
    // The record line itself: six fields never come from five.
    const QString records = QString::fromUtf8(Read(W("QVSearch.js")));
    for (const QString &line : records.split("\r\n")) {
        if (line.startsWith("s[") && !line.startsWith("s[s.length]")) {
            EXPECT_EQ(line.count(u'^'), 4) << line.toStdString();
        }
    }
}

// The mouse resting on a flyover link shows the popup in the theme's colours with its arrow.
TEST_F(WebsiteBrowserTest, FlyoverPopupShowsInTheThemesColoursWithItsArrow)
{
    const QString themes = Dir() + "/Themes";
    QDir().mkpath(themes + "/Arrows");
    host.ini.DirThemes = themes;
    for (const char *arrow : {"/Arrows/up.gif", "/Arrows/down.gif"})
        ASSERT_TRUE(QFile::copy(ProgramFolder() + "/Templates/Website/Images/TocTopic.gif", themes + arrow));
    const QString theme = themes + "/Harbour.HelpTheme";
    WriteIniString(theme, "Flyover Popups", "ArrowDownImage", "Arrows\\down.gif");
    WriteIniString(theme, "Flyover Popups", "ArrowUpImage", "Arrows\\up.gif");
    WriteIniString(theme, "Flyover Popups", "BorderColor", "#336699");
    WriteIniString(theme, "Flyover Popups", "BackgroundColor", "#FFFFE0");
    WriteIniString(theme, "Flyover Popups", "BorderWidth", "2");
    host.SetProjectProperty(204, "Harbour");
    host.SetProjectProperty(53, "Flyover");
    dialog->xbxFlyoverPopups->setChecked(true);
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS) VALUES (21, 'A_note', 'P', 'Installing');");
    dmod->db.Execute("UPDATE Popups SET RV = :B WHERE ID = 1", {{"B", Blob(TextDoc({"Flying text"}))}});
    auto styles = std::make_shared<RVStyle>();
    RVTextStyle jump;
    jump.Jump = true;
    const int j = styles->TextStyles.Add(jump);
    RVDocument doc(styles);
    doc.AddNL("Read ", 0, 0);
    doc.AddNL("a note", j, -1);
    doc.SetItemTag(1, "21");
    SetPageDoc(2, doc);
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("flyover", {"Installing.htm", "Installing"});
    EXPECT_EQ(r["text"].toString(), "Flying text");
    EXPECT_EQ(r["border"].toString(), "rgb(51, 102, 153)");
    EXPECT_EQ(r["background"].toString(), "rgb(255, 255, 224)");
    const QJsonObject arrow = r["arrow"].toObject();
    ASSERT_FALSE(arrow.isEmpty()) << "no arrow was shown";
    EXPECT_GT(arrow["width"].toInt(), 0) << "the arrow did not load: " << arrow["src"].toString().toStdString();
    EXPECT_EQ(arrow["visible"].toString(), "visible");
    // Beside the link the mouse rests on, also when the mouse came onto it in one move (the
    // popup once stood where the last mouse move of the page had been, here the corner).
    const QJsonObject link = r["link"].toObject(), popup = r["popup"].toObject();
    EXPECT_GE(popup["left"].toDouble(), link["left"].toDouble() - 20) << "popup left of the link";
    EXPECT_LE(popup["left"].toDouble(), link["right"].toDouble()) << "popup right of the link";
    EXPECT_GE(popup["top"].toDouble(), link["top"].toDouble()) << "popup above the link";
    EXPECT_LE(popup["top"].toDouble(), link["bottom"].toDouble() + 40) << "popup far below the link";
}

// The page's text scrolls below its heading band, never under it.
TEST_F(WebsiteBrowserTest, PageTextStandsBelowTheHeadingBandAndScrollsThere)
{
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QString("Line %1 of the first steps.").arg(i);
    SetPage(3, lines, {"First steps"});
    dialog->xbxIncludeNonscrollWeb->setChecked(true);
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("nonscroll", {"First_steps.htm", "First steps"});
    const QJsonObject before = r["before"].toObject(), scrolled = r["scrolled"].toObject();
    EXPECT_EQ(before["bandTop"].toDouble(), 0);
    EXPECT_GT(before["bandBottom"].toDouble(), 10);
    EXPECT_GE(before["textTop"].toDouble(), before["bandBottom"].toDouble()) << "the text starts under the band";
    EXPECT_TRUE(before["textShown"].toBool()) << "the band covers the text";
    EXPECT_TRUE(before["scrollable"].toBool());
    // Scrolled, the band stays where it was and the text moved up below it.
    EXPECT_EQ(scrolled["bandTop"].toDouble(), 0);
    EXPECT_GT(scrolled["scrollTop"].toDouble(), 0);
    EXPECT_LT(scrolled["textTop"].toDouble(), before["textTop"].toDouble());
}

TEST_F(WebsiteBrowserTest, SiteOpenedFromDiskShowsItsContents)
{
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("file");
    EXPECT_EQ(r["title"].toString(), "My Help");
    EXPECT_EQ(Strings(r["rows"]).size(), 4);
    EXPECT_TRUE(r["clicked"].toString().endsWith("/First_steps.htm"));
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The generated engine over a record list of the test's own, the hits and ranks worked out
// by hand from the matching and ranking rules.
TEST_F(WebsiteBrowserTest, EngineMatchesAndRanksAsTheRulesSay)
{
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("engine", {"help -print", "-print help", "", "c++", "-print", "help tools", "(", "<b>x\"", "help"});
    auto hits = [&](const char *q) { return Strings(r[q].toObject()["hits"]); };
    // Records with help and without print, wherever the minus term stands.
    // "Tools": no help in the title (0), no keywords (1), help in the text (60).
    EXPECT_EQ(hits("help -print"), QStringList{"tools.htm:61"});
    EXPECT_EQ(hits("-print help"), QStringList{"tools.htm:61"});
    // Equal ranks list the later record first.
    EXPECT_EQ(hits(""), (QStringList{"tools.htm:100", "cpp.htm:100", "printing.htm:100", "basics.htm:100"}));
    // "Help basics": 15 + 25 + 60; "Printing" and "Tools": 0 + 1 + 60.
    EXPECT_EQ(hits("help"), (QStringList{"basics.htm:100", "tools.htm:61", "printing.htm:61"}));
    EXPECT_EQ(hits("-print"), (QStringList{"tools.htm:100", "cpp.htm:100"}));
    // A term that is no valid expression is looked for as it stands: 15 + 1 + 60.
    EXPECT_EQ(hits("c++"), QStringList{"cpp.htm:76"});
    EXPECT_TRUE(hits("(").isEmpty());
    // Two terms, one in the title, none in the keywords, both in the text: 8 + 1 + 60.
    EXPECT_EQ(hits("help tools"), QStringList{"tools.htm:69"});
    EXPECT_TRUE(r["help tools"].toObject()["html"].toString().contains("Tools</a> Rank: 69%<br>"));
    const QJsonObject none = r["<b>x\""].toObject();
    EXPECT_EQ(none["found"].toInt(), 0);
    EXPECT_TRUE(none["html"].toString().startsWith("Your search did not match any documents.<br>"));
}

// Terms of plain text are ranked from where they were first found: the ranks are those of
// the rule over the whole record, for records of fewer and of more fields, full text on or
// off, terms in any case, one term or several, and a term that is part of another word.
TEST_F(WebsiteBrowserTest, RanksFromTheFirstMatchAreThoseOfTheWholeRecord)
{
    ASSERT_TRUE(Compile());
    const QStringList queries{"alpha", "beta", "gamma alpha", "ALPHA title", "text beta", "page1", "summary",
                              "extra", "alpha -gamma", "beta-max", "beta delta", "htm"};
    QStringList arguments{"400"};
    arguments << queries;
    const QJsonObject r = Browse("engine_ranks", arguments);
    for (const QString &q : queries)
        for (const char *fts : {"|0", "|1"}) {
            const QJsonObject one = r[q + QLatin1String(fts)].toObject();
            EXPECT_GT(one["found"].toInt(), 0) << q.toStdString() << fts;
            EXPECT_TRUE(Strings(one["wrong"]).isEmpty()) << q.toStdString() << fts << ": "
                                                        << Strings(one["wrong"]).join(" | ").toStdString();
        }
}

// Thousands of hits: the first hundred are written as the page is read, the rest follow, and
// the list ends as the whole list written at once, in its order.
TEST_F(WebsiteBrowserTest, ALongResultListIsWrittenInPiecesThatMakeTheWholeList)
{
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("engine_pieces", {"2500"});
    EXPECT_EQ(r["found"].toInt(), 2500);
    EXPECT_EQ(r["atOnce"].toInt(), 100);
    EXPECT_EQ(r["shown"].toInt(), 2500);
    EXPECT_TRUE(r["same"].toBool());
    EXPECT_TRUE(r["text"].toBool());
}

// A term without letters is matched without folding case, a term with letters with it;
// either is still a regular expression, and only a term's letters match their other case.
TEST_F(WebsiteBrowserTest, TermsWithAndWithoutLettersMatchAlike)
{
    ASSERT_TRUE(Compile());
    const QJsonArray records{"Version 1.2^v12.htm^Changes in version 1.2^^", "VERSION 1X2^v1x2.htm^Upper case^^",
                             "Release 12^r12.htm^Twelve^^"};
    const QStringList queries{"1.2", "1x2", "12", "1\\.2", "1[.]2"};
    QStringList arguments{QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact))};
    arguments << queries;
    const QJsonObject r = Browse("engine_over", arguments);
    auto hits = [&](const QString &q) { return Strings(r[q].toObject()["hits"]); };
    // The point stands for any character: 15 + 1 + 60 and 15 + 1 + 0.
    EXPECT_EQ(hits("1.2"), (QStringList{"v12.htm:76", "v1x2.htm:16"}));
    // A letter in the term: its other case matches too.
    EXPECT_EQ(hits("1x2"), QStringList{"v1x2.htm:16"});
    // Found in the file name only: 0 + 1 + 0.
    EXPECT_EQ(hits("12"), (QStringList{"r12.htm:16", "v12.htm:1"}));
    EXPECT_EQ(hits("1\\.2"), QStringList{"v12.htm:76"});
    EXPECT_EQ(hits("1[.]2"), QStringList{"v12.htm:76"});
}

// The engine reads the query and searches when the results page first asks for it, or once
// the page has been read: a results page of the author's own that asks for nothing, or only
// for the list, gets the same query and hits as the site's own, and lists them where asked.
TEST_F(WebsiteBrowserTest, EveryResultsPageGetsTheQueryAndItsHits)
{
    SetPage(2, {"To install, run setup. Setup asks for help."}, {"Installing"});
    SetPage(3, {"Your first steps: setup and help."}, {"First steps"});
    ASSERT_TRUE(Compile());
    const QJsonObject r = Browse("engine_pages", {"setup help"});
    // Both 0 + 1 + 60: the later page first.
    const QStringList hits{"First_steps.htm:61", "Installing.htm:61"};
    const QStringList links{"First_steps.htm?key=setup%20help", "Installing.htm?key=setup%20help"};
    struct Case {
        const char *page;
        QStringList links;
        const char *written;
    } cases[] = {
        {"QVSearchResults.htm", links, ""},
        {"QVOwnListOnly.htm", links, ""},
        {"QVOwnNoCalls.htm", {}, ""},
        {"QVOwnGlobals.htm", {}, "2 for setup help"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        const QJsonObject page = r[c.page].toObject();
        EXPECT_EQ(page["query"].toString(), "setup help");
        EXPECT_EQ(page["found"].toInt(), 2);
        EXPECT_EQ(Strings(page["hits"]), hits);
        EXPECT_EQ(Strings(page["links"]), c.links);
        EXPECT_EQ(page["written"].toString(), c.written);
    }
}

// Where the results page takes its query from: the cookie the search form stores, as before;
// only without one, the "?d=" of its address (a browser that keeps no cookie for a site opened
// from the disk); with neither, no query came and no page is listed, where a query that came
// empty lists every page.
TEST_F(WebsiteBrowserTest, TheQueryComesFromTheCookieElseFromTheAddress)
{
    SetPage(2, {"To install, run setup. Setup asks for help."}, {"Installing"});
    SetPage(3, {"Your first steps: setup and help."}, {"First steps"});
    ASSERT_TRUE(Compile());
    struct Case {
        QJsonValue cookie;
        const char *address, *query;
        int found;
        bool listed; // a list of hits, or the no-match text, is shown
    } cases[] = {
        {"setup help", "", "setup help", 2, true},
        {"setup help", "?d=install", "setup help", 2, true},
        {QJsonValue::Null, "?d=setup%20help", "setup help", 2, true},
        {QJsonValue::Null, "?d=%22setup%20and%20help%22", "\"setup and help\"", 1, true},
        {QJsonValue::Null, "?d=nothing-like-it", "nothing-like-it", 0, true},
        {"", "?d=install", "", 3, true},
        {QJsonValue::Null, "", "", 0, false},
        {QJsonValue::Null, "?key=setup", "", 0, false},
    };
    QJsonArray arguments;
    for (const Case &c : cases)
        arguments.append(QJsonArray{c.cookie, c.address});
    const QJsonArray r = Browse("engine_sources", {QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))})["cases"].toArray();
    ASSERT_EQ(r.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(std::string(c.cookie.isNull() ? "no cookie" : "cookie " + c.cookie.toString().toStdString()) + ", address " + c.address);
        const QJsonObject page = r[qsizetype(i)].toObject();
        EXPECT_EQ(page["query"].toString(), c.query);
        EXPECT_EQ(page["field"].toString(), c.query);
        EXPECT_EQ(page["found"].toInt(), c.found);
        EXPECT_EQ(!page["list"].toString().isEmpty(), c.listed) << page["list"].toString().toStdString();
    }
}

} // namespace
} // namespace qv::test
