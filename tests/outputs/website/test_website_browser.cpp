// The compiled site read in headless Chromium, as a visitor reads it: over HTTP from
// 127.0.0.1 and from file://.

#include "WebsiteFixture.h"

#include "RequireTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace qv::test {
namespace {

class WebsiteBrowserTest : public WebsiteTest {
protected:
    // The browser script's findings; fails the test when it did not run.
    QJsonObject Browse(const QString &scenario, const QStringList &arguments = {})
    {
        // QV_WEBSITE_KEEP=<folder> keeps a copy of the site the browser reads, to look at by hand.
        if (const QString keep = qEnvironmentVariable("QV_WEBSITE_KEEP"); !keep.isEmpty())
            QProcess::execute("cp", {"-r", host.ini.DirWeb, keep});
        QProcess p;
        p.start("/usr/bin/python3", QStringList{QV_WEBSITE_BROWSER_SCRIPT, scenario, host.ini.DirWeb, Shot()} + arguments);
        EXPECT_TRUE(p.waitForFinished(180000));
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    }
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
    const QJsonObject r = Browse("engine", {"help -print", "-print help", "", "c++", "-print", "help tools", "(", "<b>x\""});
    auto hits = [&](const char *q) { return Strings(r[q].toObject()["hits"]); };
    // Records with help and without print, wherever the minus term stands.
    // "Tools": no help in the title (0), no keywords (1), help in the text (60).
    EXPECT_EQ(hits("help -print"), QStringList{"tools.htm:61"});
    EXPECT_EQ(hits("-print help"), QStringList{"tools.htm:61"});
    EXPECT_EQ(hits("").size(), 4);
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

} // namespace
} // namespace qv::test
