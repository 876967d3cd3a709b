// The web compile as the dialog runs it: the checks of its first steps, the files it writes
// with their encodings, the opening of the home page and the unattended compile.

#include "WebsiteFixture.h"

#include <QGuiApplication>
#include <QTest>

namespace qv::test {
namespace {

using WebsiteCompileTest = WebsiteTest;

const QStringList kSiteFiles = {"index.htm",       "QVContent.css",      "QVDisplayToc.js", "QVTocParas.js",  "QVUrlEngine.js",
                                "QVTocTab.js",     "QVKeywords.htm",     "QVSearch.htm",    "QVSearchResults.htm",
                                "QVSearchForm.js", "QVSearch.js",        "QVTop.htm",       "Installing.htm", "First_steps.htm",
                                "Last_words.htm",  "Images/TocOpen.gif", "Images/TocClosed.gif", "Images/TocTopic.gif"};

TEST_F(WebsiteCompileTest, ProjectCompilesIntoASiteAndTheHomePageIsOpened)
{
    ASSERT_TRUE(Compile());
    for (const QString &f : kSiteFiles)
        EXPECT_TRUE(QFileInfo(W(f)).isFile()) << f.toStdString();
    // The frameset names its frames and the page writer filled in its markers.
    const QString home = QString::fromLatin1(Read(W("index.htm")));
    EXPECT_TRUE(home.contains("name=\"content\""));
    EXPECT_TRUE(home.contains("<title>My Help</title>"));
    EXPECT_FALSE(home.contains("[$"));
    EXPECT_TRUE(home.contains("reDisplay(IndexPageToLoad,1,0,0)"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.first()).canonicalFilePath(), QFileInfo(W("index.htm")).canonicalFilePath());
    EXPECT_EQ(helpContexts, QList<int>{10430});
    // Every generated text holds no marker of its templates any more.
    for (const char *f : {"QVTocParas.js", "QVSearch.htm", "QVSearchResults.htm", "QVSearchForm.js", "QVKeywords.htm"})
        EXPECT_FALSE(Read(W(f)).contains("[$")) << f;
}

// Which files carry the byte-order mark, with and without Apple Mac support.
TEST_F(WebsiteCompileTest, ByteOrderMarksFollowTheFileTable)
{
    const QStringList marked = {"QVSearch.js", "QVSearch.htm", "QVSearchResults.htm", "QVDisplayToc.js", "QVSearchForm.js"};
    const QStringList plain = {"QVTocTab.js", "QVTocParas.js", "QVKeywords.htm"};
    for (const bool mac : {false, true}) {
        SCOPED_TRACE(mac ? "Apple Mac support" : "UTF-8");
        dialog->xbxAppleMAC->setChecked(mac);
        ASSERT_TRUE(Compile());
        for (const QString &f : marked)
            EXPECT_EQ(Read(W(f)).startsWith("\xEF\xBB\xBF"), !mac) << f.toStdString();
        for (const QString &f : plain) {
            EXPECT_FALSE(Read(W(f)).isEmpty()) << f.toStdString();
            EXPECT_FALSE(Read(W(f)).startsWith("\xEF\xBB\xBF")) << f.toStdString();
        }
    }
}

TEST_F(WebsiteCompileTest, HomePageNamesTheChecksRefuseWriteNothing)
{
    const struct {
        const char *name, *message;
    } cases[] = {
        {"", "Please type in a Home page name, such as \"index.html\"."},
        {"  ", "Please type in a Home page name, such as \"index.html\"."},
        {"home", "Your home page name needs to have an extension, such as \".html\"."},
        {"../start.htm", "without a folder"},
        {"sub/start.htm", "without a folder"},
        {"sub\\start.htm", "without a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->fldWebsiteHomePage->setText(c.name);
        host.SetProjectProperty(49, c.name);
        ScriptedAnswerer::Global().ExpectBox(QString::fromUtf8(c.message), IDOK);
        EXPECT_FALSE(Compile());
        EXPECT_TRUE(QDir(host.ini.DirWeb).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Dir() + "/start.htm"));
    }
    EXPECT_TRUE(opened.isEmpty());
}

// A name with any extension is written under exactly that name; only a page is opened.
TEST_F(WebsiteCompileTest, AnyExtensionIsTheHomePageButOnlyPagesAreOpened)
{
    dialog->fldWebsiteHomePage->setText("start.php");
    host.SetProjectProperty(49, "start.php");
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(QFileInfo(W("start.php")).isFile());
    EXPECT_FALSE(QFileInfo::exists(W("index.htm")));
    EXPECT_TRUE(Read(W("QVDisplayToc.js")).contains("var tocHomePage = \"start.php\";"));
    EXPECT_TRUE(opened.isEmpty());
}

// The home page's name stands in the scripts of the pages, the top frame and the contents: a
// quote or a blank in it stays inside their strings.
TEST_F(WebsiteCompileTest, AHomePageNameWithQuotesStaysInsideTheScripts)
{
    dialog->xbxIncludeNonscrollWeb->setChecked(true);
    dialog->fldWebsiteHomePage->setText("my \"help\".htm");
    host.SetProjectProperty(49, "my \"help\".htm");
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(QFileInfo(W("my \"help\".htm")).isFile());
    EXPECT_TRUE(Read(W("Installing.htm")).contains("{location.href = \"my%20%22help%22.htm?\"+extractFileNameWithoutKnownExtension(location.href);}"));
    EXPECT_TRUE(Text(Read(W("QVDisplayToc.js"))).contains("var tocHomePage = \"my \\\"help\\\".htm\";"));
    EXPECT_TRUE(Read(W("QVTop.htm")).contains("parent.location = 'my%20%22help%22.htm';"));
}

TEST_F(WebsiteCompileTest, MissingRequiredTemplateStopsWithItsFullPath)
{
    const QString own = OwnTemplates();
    ASSERT_TRUE(QFile::remove(own + "/Website/QVTocParas.js"));
    ScriptedAnswerer::Global().ExpectBox(own + "/Website/QVTocParas.js", IDOK);
    EXPECT_FALSE(Compile());
    EXPECT_FALSE(QFileInfo::exists(W("index.htm")));
    EXPECT_FALSE(QFileInfo::exists(W("QVContent.css")));
}

TEST_F(WebsiteCompileTest, MissingUrlEngineDoesNotStopTheCompile)
{
    const QString own = OwnTemplates();
    ASSERT_TRUE(QFile::remove(own + "/Website/QVUrlEngine.js"));
    EXPECT_TRUE(Compile());
    EXPECT_FALSE(QFileInfo::exists(W("QVUrlEngine.js")));
    EXPECT_TRUE(QFileInfo(W("QVSearch.js")).isFile());
    EXPECT_TRUE(QFileInfo(W("Installing.htm")).isFile());
}

// The page writer ran, but the home page is gone: the compile is not a success.
class HomePageTakenAway : public WebsiteGenerators {
public:
    QString path;
    bool CompileHtmlHelp(TfrmCompile &d, int web) override
    {
        const bool made = TCompileGenerators::CompileHtmlHelp(d, web);
        QFile::remove(path);
        return made;
    }
};

TEST_F(WebsiteCompileTest, HomePageMissingAfterThePagesIsAFailure)
{
    auto generators = std::make_shared<HomePageTakenAway>();
    generators->path = W("index.htm");
    dialog->Generators = generators;
    ScriptedAnswerer::Global().ExpectBox(LoadStrW("IDS_COMPILE_WAS_UNSUCCESSFUL"), IDOK);
    EXPECT_FALSE(Compile());
    EXPECT_TRUE(opened.isEmpty());
}

// The unattended compile: the INI's home page is used from the first step on, nothing is
// opened, and the dialog closes.
TEST_F(WebsiteCompileTest, UnattendedCompileUsesTheIniAndOpensNothing)
{
    const QString ini = Dir() + "/compile.ini";
    WriteIniString(ini, "Website Options", "HomePageFileName", "welcome.html");
    WriteIniString(ini, "Website Options", "EnableAppleMacBrowserSupport", "Y");
    dialog->CommandLineIniFile = ini;
    ASSERT_TRUE(dialog->SelectCommandLineTarget("website"));
    dialog->show();
    EXPECT_TRUE(Compile());
    EXPECT_TRUE(QFileInfo(W("welcome.html")).isFile());
    EXPECT_EQ(host.GetProjectProperty(49), "welcome.html");
    EXPECT_FALSE(Read(W("QVSearch.js")).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(helpContexts.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
}

// On a real screen the author presses OK in the shown dialog: the site is made and its home
// page goes to the desktop's opener; the same dialog run unattended opens nothing and closes.
TEST_F(WebsiteCompileTest, OnScreenOkOpensTheHomePageButAnUnattendedRunDoesNot)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a display";
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 60000));
    EXPECT_EQ(QFileInfo(opened.first()).canonicalFilePath(), QFileInfo(W("index.htm")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(W("QVSearch.js")).isFile());

    // A compile dialog serves one compile; the unattended run gets its own.
    opened.clear();
    QFile::remove(W("index.htm"));
    const auto generators = dialog->Generators;
    dialog = std::make_unique<TfrmCompile>(*dmod, *compileHost);
    dialog->Generators = generators;
    const QString ini = Dir() + "/compile.ini";
    WriteIniString(ini, "Website Options", "HomePageFileName", "index.htm");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->CommandLineIniFile = ini;
    ASSERT_TRUE(dialog->SelectCommandLineTarget("website"));
    EXPECT_TRUE(dialog->RunCommandLineCompile());
    EXPECT_TRUE(QFileInfo(W("index.htm")).isFile());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000));
}

} // namespace
} // namespace qv::test
