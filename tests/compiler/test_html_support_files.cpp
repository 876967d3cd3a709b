// The support files of the HTML outputs: browse images, the web home page and blank page,
// the redirect page, the scripts and images from the Templates folder.
#include "compiler/qv_HtmlSupportFiles.h"

#include "TempDir.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Fixture on a temporary folder. Write and Read work on raw bytes, so the checks compare file
// contents exactly, with no text conversion or line-end change in between.
class SupportFilesTest : public qv::test::TempDirTest {
protected:
    // Makes the parent folders first, so a test can write straight into Templates/Images or
    // out/Images. When the file can't be opened, the ASSERT records the failure but returns from
    // this helper alone; the calling test runs on.
    void Write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty, just like an empty file. Where that difference
    // matters the tests ask QFileInfo::exists instead.
    QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The folder the build installs the templates into.
QString InstalledTemplates() { return QCoreApplication::applicationDirPath() + "/Templates"; }

} // namespace

TEST_F(SupportFilesTest, BrowseImagesSettleOnTheTemplatesAndAreCopiedOnlyWhenMissing)
{
    const QString templates = Dir() + "/Templates";
    // Each picture holds its own short word, so a check on the bytes shows which source a copy
    // came from.
    Write(templates + "/Images/BrowseBlueLeft.png", "left");
    Write(templates + "/Images/BrowseBlueRight.png", "right");
    const QString own = Dir() + "/mine/Arrow.png";
    Write(own, "mine");
    const QString out = Dir() + "/out/Images";
    Write(out + "/Arrow.png", "already there");
    // Property 54 stands for the left image, 55 for the right. The left path points to a file that
    // isn't there, the right one to an existing picture of the author's.
    QHash<int, QString> props{{54, "F:\\Templates\\Images\\Old.png"}, {55, own}};
    QStringList zip;
    // The two lambdas are the property store: paths are read through the first and the settled
    // ones written back through the second, so props shows afterwards what was decided.
    const TBrowseImages images = SetupBrowseImages(
        templates, [&](int n) { return props.value(n); }, [&](int n, const QString &v) { props[n] = v; }, out, &zip);
    EXPECT_EQ(props[54], templates + "/Images/BrowseBlueLeft.png");
    EXPECT_EQ(props[55], own);
    EXPECT_EQ(images.LeftName(), "BrowseBlueLeft.png");
    EXPECT_EQ(images.RightName(), "Arrow.png");
    // The left picture was not in the output folder and is copied. Arrow.png was there already, so
    // it keeps its bytes although the author's file holds "mine".
    EXPECT_EQ(Read(out + "/BrowseBlueLeft.png"), "left");
    EXPECT_EQ(Read(out + "/Arrow.png"), "already there");
    // The list names the two template pictures, right before left, with a backslash as separator;
    // the author's Arrow.png is not in it. The comparison is by order too.
    EXPECT_EQ(zip, QStringList({"Images\\BrowseBlueRight.png", "Images\\BrowseBlueLeft.png"}));

    // A stored path to a file that is gone falls back to the template too.
    props[55] = Dir() + "/gone.png";
    // A null list is allowed for a caller that collects no zip entries.
    SetupBrowseImages(templates, [&](int n) { return props.value(n); }, [&](int n, const QString &v) { props[n] = v; }, out, nullptr);
    EXPECT_EQ(props[55], templates + "/Images/BrowseBlueRight.png");
}

TEST_F(SupportFilesTest, HomePagePlaceholders)
{
    THomePageInputs in;
    in.TopSectionHeight = "80";
    in.Width = "250";
    in.Title = "My Help";
    in.Ext = ".htm";
    in.FrameBorder = true;
    in.UseContentsImage = true;
    in.ContentPage = "Installing.htm";
    in.StartName = "Installing";
    // Covers upper-case [$HEIGHT] next to [$height], which must stay because placeholders are
    // matched by case, and "Top" both as a plain word and as the script's start page, of which the
    // script value alone may change.
    const QString page = "<TITLE></TITLE>[$HEIGHT],[$height],[$WIDTH] [$TOP] [$FRAME_BORDER]<body[$ON_LOAD]>"
                         "[$TOC_PAGE] [$CONTENT_PAGE] Top <script>var IndexPageToLoad = \"Top\";</script>";
    EXPECT_EQ(UpdateHomePageText(page, in).toStdString(),
              "<title>My Help</title>80,[$height],250 QVTop.htm YES<body onload=\"reDisplay(IndexPageToLoad,1,0,0);\">"
              "about:blank Installing.htm Top <script>var IndexPageToLoad = \"Installing\";</script>");

    // The rows switch off one more flag each time and so show the precedence: SSL first, then the
    // contents image, then the index image, and the search page when none is set. QVKeywords and
    // QVSearch take the ".htm" set above; QVBlank.html keeps its own ending.
    struct Toc {
        const char *name;
        bool ssl, contents, index;
        const char *page;
    } const tocs[] = {{"ssl", true, true, true, "QVBlank.html"},
                      {"contents", false, true, true, "about:blank"},
                      {"index", false, false, true, "QVKeywords.htm"},
                      {"search", false, false, false, "QVSearch.htm"}};
    for (const Toc &t : tocs) {
        SCOPED_TRACE(t.name);
        in.EnableSSL = t.ssl;
        in.UseContentsImage = t.contents;
        in.UseIndexImage = t.index;
        EXPECT_EQ(UpdateHomePageText("[$TOC_PAGE]", in), QLatin1String(t.page));
    }
}

// The author's values stand in the frameset's markup and script as they were typed: escaped
// for the element, the attribute or the script string each goes into; plain values unchanged.
TEST_F(SupportFilesTest, HomePageValuesAreEscapedWhereTheyStand)
{
    // One value lands in several places with different escaping: element text for the title,
    // attributes for sizes and content page, a script string for the start name.
    const QString page = "<title></title><frameset rows=\"[$HEIGHT],*\"><frameset cols=\"[$WIDTH],*\">"
                         "<frame src=\"[$CONTENT_PAGE]\"><script>var IndexPageToLoad = \"Top\";</script>";
    struct Case {
        const char *name;
        QString title, size, start;
        const char *expected;
    } const cases[] = {
        {"plain", "My Help", "80", "Installing",
         "<title>My Help</title><frameset rows=\"80,*\"><frameset cols=\"80,*\"><frame src=\"Installing.htm\">"
         "<script>var IndexPageToLoad = \"Installing\";</script>"},
        {"markup", "Tom & Jerry <b>\"Help\"</b>", "80\" onload=\"x()", "a\"b</script>",
         "<title>Tom &amp; Jerry &lt;b&gt;&quot;Help&quot;&lt;/b&gt;</title><frameset rows=\"80&quot; onload=&quot;x(),*\">"
         "<frameset cols=\"80&quot; onload=&quot;x(),*\"><frame src=\"a&quot;b&lt;/script&gt;.htm\">"
         "<script>var IndexPageToLoad = \"a\\\"b\\x3C/script>\";</script>"},
        // A context string with folder parts: the script string keeps its backslash.
        {"folder", "Hilfe \u00FC \u015D", "80", "guide\\start",
         "<title>Hilfe \xFC &#349;</title><frameset rows=\"80,*\"><frameset cols=\"80,*\"><frame src=\"guide\\start.htm\">"
         "<script>var IndexPageToLoad = \"guide\\\\start\";</script>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        THomePageInputs in;
        in.Title = c.title;
        in.TopSectionHeight = c.size;
        in.Width = c.size;
        in.Ext = ".htm";
        // The same start text goes into an attribute and into the script. For a"b</script> the
        // attribute gets &quot; and &lt;, the script gets \" and \x3C, which keeps the browser
        // from ending the script element early.
        in.ContentPage = c.start + ".htm";
        in.StartName = c.start;
        // The expected bytes are read as Latin-1, so \xFC is one character. A letter outside
        // Latin-1 is expected as a numeric entity: U+015D is 349 in decimal, hence &#349;.
        EXPECT_EQ(UpdateHomePageText(page, in).toStdString(), QString::fromLatin1(c.expected).toStdString());
    }
}

TEST_F(SupportFilesTest, HomePageFileWithSslWritesTheBlankPage)
{
    const QString web = Dir() + "/web";
    Write(web + "/index.html", "<frame src=\"[$TOC_PAGE]\">");
    THomePageInputs in;
    in.EnableSSL = true;
    // With SSL on, the one call does two things: it points the frame at QVBlank.html and writes
    // that page beside the home page.
    EXPECT_TRUE(UpdateWebHomePage(web, "index.html", in));
    EXPECT_EQ(Read(web + "/index.html"), "<frame src=\"QVBlank.html\">");
    EXPECT_EQ(Read(web + "/QVBlank.html"), "<html><head><title></title></head></html>\r\n");
    // A missing home page becomes an empty file; a name leaving the folder writes nothing.
    in.EnableSSL = false;
    EXPECT_TRUE(UpdateWebHomePage(web, "new.html", in));
    EXPECT_TRUE(QFileInfo::exists(web + "/new.html"));
    // The name resolves to the parent of the web folder, which is Dir(), so that is where the next
    // line looks for a stray file.
    EXPECT_FALSE(UpdateWebHomePage(web, "../outside.html", in));
    EXPECT_FALSE(QFileInfo::exists(Dir() + "/outside.html"));
}

TEST_F(SupportFilesTest, NamesFromProjectDataStayInsideTheirFolders)
{
    const QString out = Dir() + "/out";
    QDir().mkpath(out);
    EXPECT_TRUE(WriteRedirectPage(out, "DisplaySlaveTopic.xhtm"));
    // The page sends the browser to whatever follows "#" in its own address; substring(1) drops
    // the "#" itself, so "#Installing.htm" leads to Installing.htm.
    EXPECT_EQ(Read(out + "/DisplaySlaveTopic.xhtm"),
              "<html><head><title>Redirect Page</title>\r\n<script>\r\n"
              "window.location.replace(window.location.hash.substring(1));\r\n</script>\r\n</head><body></body></html>\r\n");
    EXPECT_FALSE(WriteRedirectPage(out, "../escape.xhtm"));
    EXPECT_FALSE(QFileInfo::exists(Dir() + "/escape.xhtm"));

    const QString shared = Dir() + "/shared";
    Write(shared + "/back.png", "new background");
    Write(Dir() + "/secret.png", "secret");
    Write(out + "/Images/back.png", "old");
    // Unlike the browse images, a background image replaces the copy already in the output folder.
    EXPECT_TRUE(CopyBackgroundImage(shared, out + "/Images", "back.png"));
    EXPECT_EQ(Read(out + "/Images/back.png"), "new background");
    // secret.png really exists beside the shared folder, so the refusal comes from the name and
    // not from a source that can't be found.
    EXPECT_FALSE(CopyBackgroundImage(shared, out + "/Images", "../secret.png"));
    EXPECT_FALSE(QFileInfo::exists(out + "/secret.png") || QFileInfo::exists(out + "/Images/secret.png"));

    const QString templates = Dir() + "/Templates";
    Write(templates + "/Images/Hidden.gif", "hidden");
    Write(templates + "/Images/Visible.gif", "visible");
    Write(out + "/Images/Visible.gif", "kept");
    CopyExpandImages(templates, out + "/Images", "Hidden.gif", "Visible.gif");
    // Counted from Templates/Images, "../../" reaches the existing secret.png in Dir(). The second
    // name is empty, so this call also covers having no picture for one of the two states.
    CopyExpandImages(templates, out + "/Images", "../../secret.png", "");
    EXPECT_EQ(Read(out + "/Images/Hidden.gif"), "hidden");
    EXPECT_EQ(Read(out + "/Images/Visible.gif"), "kept");
    EXPECT_FALSE(QFileInfo::exists(out + "/Images/secret.png"));
}

TEST_F(SupportFilesTest, HighlightColourReplacesOnlyTheFirstYellow)
{
    // Both lines are identical, so a replace-all would change the second one as well and show
    // here.
    EXPECT_EQ(SetHighlightColor("var HighlightColor=\"yellow\";\nvar HighlightColor=\"yellow\";", "FFDF2B"),
              "var HighlightColor=\"FFDF2B\";\nvar HighlightColor=\"yellow\";");
}

TEST_F(SupportFilesTest, InstalledTemplatesAreComplete)
{
    const QString t = InstalledTemplates();
    // The limit of 100 bytes catches a template that was installed empty or as a stub.
    for (const char *name : {"QVUtilities.js", "QVNonscroll.js", "QVHtmlPopups.js", "QVFlyoverPopups.js", "QVFlyoverPopupStyle.css",
                             "Website/QVSearchHighlight.js"})
        EXPECT_GT(QFileInfo(t + "/" + name).size(), 100) << name;
    // This is the very text SetHighlightColor looks for in the test above; a template spelling it
    // differently would keep its yellow.
    EXPECT_TRUE(Read(t + "/Website/QVSearchHighlight2.js").contains("var HighlightColor=\"yellow\";"));
    const QByteArray utilities = Read(t + "/QVUtilities.js");
    for (const char *function : {"function QVToggleHiddenParagraphs(", "function reDisplay(",
                                 "function extractFileNameWithoutKnownExtension(", "function getParameterByName("})
        EXPECT_TRUE(utilities.contains(function)) << function;
    EXPECT_TRUE(Read(t + "/QVHtmlPopups.js").contains("function DisplayHtmlPopup("));
    EXPECT_TRUE(Read(t + "/QVFlyoverPopups.js").contains("function QVDisplayFlyoverPopup("));
    EXPECT_TRUE(Read(t + "/QVFlyoverPopups.js").contains("function QVHideFlyoverPopup("));
    // Every image the outputs copy is one the picture readers open.
    QStringList images{"BrowseBlueLeft.png", "BrowseBlueRight.png", "ImageNotFound.bmp"};
    // Eight kinds with two states each give 16 names, 19 with the three above. The empty kind
    // stands for the plain ParagraphHidden.gif and ParagraphVisible.gif.
    for (const char *kind : {"", "ArrowBlue", "LongArrowGreen", "SquareGrey", "PlusMinusGreen", "BallRed", "TickCross", "Folders"})
        images << QString("ParagraphHidden%1.gif").arg(kind) << QString("ParagraphVisible%1.gif").arg(kind);
    for (const QString &name : images) {
        const QImage image(t + "/Images/" + name);
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_GE(image.width(), 8) << name.toStdString();
    }
}
