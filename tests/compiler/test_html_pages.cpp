// The page loop and the page file assembly on the tiny project: the golden page, quick
// compile and its stamps, which pages take part and what lines they give, the layouts and
// the markers the assembly resolves, and bad input.
#include "HtmlPagesFixture.h"

using namespace qv;
using namespace qv::test;

namespace {

// Compiles the tiny project through Run, then reads back the written files and checks their bytes,
// their parsed elements or the lines of the help project. A test arranges what the compile will
// read: rows through Exec, stored documents through SetPage or SetPageDoc, properties on host and
// check boxes on dialog. Out names files of a run without an argument, Web those of Run(1).
// Several tests run more than once on the same fixture, so a later run meets the files, stamps and
// rows that the earlier one left, and the order of steps inside a test matters.
class PagesTest : public HtmlPagesTest {};

// Gives the lines between the heading and the next line that begins with '['. From "[FILES]",
// "a.htm", "[ALIAS]" the loop starts at 1, takes "a.htm" and stops at 2. An entry that itself
// began with '[' would end the section early.
QStringList Section(const QStringList &lines, const QString &name)
{
    QStringList out;
    // A missing heading makes indexOf return -1, so i starts at 0 and the test i > 0 ends the loop
    // at once with an empty list. The index type has to stay signed for this.
    for (qsizetype i = lines.indexOf(name) + 1; i > 0 && i < lines.size() && !lines.at(i).startsWith('['); ++i)
        out << lines.at(i);
    return out;
}

} // namespace

// Compares the whole page byte for byte with a stored copy, then checks single features again, so
// that a golden file replaced by a wrong page still fails on the parts that matter.
TEST_F(PagesTest, InstallingMatchesTheGoldenPage)
{
    ASSERT_TRUE(Run());
    const QByteArray page = Read(Out("Installing.htm"));
    // The golden file is looked up in the source tree, so QV_SOURCE_DIR must be set. Without it
    // the path would begin at the root directory.
    const QString goldenPath = qEnvironmentVariable("QV_SOURCE_DIR") + "/tests/compiler/golden/Installing.htm";
    // Only the presence of the variable counts, even an empty value. Such a run overwrites the
    // golden file with the page just compiled, so the comparison below then holds by itself and
    // only the later checks say anything about the page. The block closes f before the file is
    // read back.
    if (qEnvironmentVariableIsSet("QV_WRITE_GOLDEN")) {
        QFile f(goldenPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(page);
    }
    const QByteArray golden = Read(goldenPath);
    // An empty golden file stops the test here, so that an empty page can't match it.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(page.toStdString(), golden.toStdString());

    // What the golden page was checked for.
    for (const char *literal :
         {"#QVNonScroll\r\n{padding: 6px 6px 0px 6px;", "#MainSection {overflow: hidden; }", "#QVScroll\r\n{left: 0; top: 0px;",
          "<body bgcolor=\"#FFFFFF\" scroll=\"no\" id=\"MainSection\"><div id=\"QVNonScroll\">", "</div></body></html>",
          "<TITLE>Installing</TITLE><meta name=\"generator\" content=\"Quorvane\"><meta name=\"keywords\" content=\"setup\">",
          "<a href=\"First_steps.htm\"><img src=\"Images/BrowseBlueRight.png\" border=\"0\" alt=\"Next Topic\"></a>&nbsp;</font></td>"})
        EXPECT_TRUE(page.contains(literal)) << literal;
    const qsizetype head = page.indexOf("</HEAD>");
    const qsizetype nonscroll = page.indexOf("src=\"QVNonscroll.js\""), utilities = page.indexOf("src=\"QVUtilities.js\""),
                    popups = page.indexOf("src=\"QVHtmlPopups.js\"");
    // One chain checks both presence and order. A missing script gives -1, which breaks either the
    // first test or the comparison with its left neighbour, and a missing </HEAD> breaks the last
    // one.
    EXPECT_TRUE(nonscroll > 0 && nonscroll < utilities && utilities < popups && popups < head);
    EXPECT_FALSE(page.contains("Previous Topic")) << "the first topic has no previous page";

    // Read back: the regions stand where the layout puts them.
    const QList<HtmlElement> all = AllElements(page);
    // Looks at the id attributes of parsed elements and not at the raw text, where a style rule
    // such as "#QVNonScroll" would also be found.
    auto byId = [&all](const QString &id) {
        return std::find_if(all.begin(), all.end(), [&id](const HtmlElement &e) { return e.attrs.value("id") == id; }) != all.end();
    };
    EXPECT_TRUE(byId("MainSection") && byId("QVNonScroll") && byId("QVScroll"));
    EXPECT_TRUE(BodyText(page).contains("To install, run setup."));
    for (const char *name : {"Installing.htm", "First_steps.htm", "Last_words.htm"})
        ExpectSoundPage(Out(name));
}

// Uses one page for each case of the second run: Installing is untouched, First_steps gets a newer
// modified time, and Last_words loses its file. Only the last two may be written again.
TEST_F(PagesTest, QuickCompileKeepsUnchangedPagesAndStampsTheWrittenOnes)
{
    dialog->xbxQuickCompile->setChecked(true);
    // Gives the topics one known time before the first run, so that the later date on topic 3 is
    // sure to differ from what that run stamped.
    Exec("UPDATE Topics SET ModifiedDateTime = '2025-05-06 07:08:09'");
    ASSERT_TRUE(Run());
    const TPropertyStore stamps = PageProperties(2);
    EXPECT_FALSE(stamps.Get(24).isEmpty());
    EXPECT_FALSE(stamps.Get(25).isEmpty());
    // Property 27 holds the modified time the page was written from. The expected value is read
    // through the same field access rather than typed in, as its text form need not be that of the
    // SQL literal. If the topic isn't found, an empty string is expected.
    EXPECT_EQ(stamps.Get(27), dmod->dsTGeneric.Locate("ID", 2) ? dmod->dsTGeneric.FieldByName(u"ModifiedDateTime").AsString() : QString());

    // Must be read before the second run, which replaces the stamp; line by line comparison of old
    // and new then shows that it moved.
    const QString stampsOf3 = PageProperties(3).Get(27);
    // Mark the files: a page left alone keeps its mark.
    for (const char *name : {"Installing.htm", "First_steps.htm"}) {
        QFile f(Out(name));
        // WriteOnly empties the file first, so nothing of the compiled page remains and "kept" can
        // only be found later if the compile did not touch the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><TITLE>kept</TITLE></head><body>kept</body></html>");
    }
    Exec("UPDATE Topics SET ModifiedDateTime = '2025-06-06 07:08:09' WHERE ID = 3");
    QFile::remove(Out("Last_words.htm"));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Read(Out("Installing.htm")).contains("kept"));
    EXPECT_FALSE(Read(Out("First_steps.htm")).contains("kept")) << "a changed page is written again";
    EXPECT_TRUE(QFileInfo::exists(Out("Last_words.htm"))) << "a deleted file is written again";
    EXPECT_NE(PageProperties(3).Get(27), stampsOf3);
    // The page left alone is still listed everywhere.
    const QStringList l = HhpLines();
    EXPECT_TRUE(Section(l, "[FILES]").contains("Installing.htm"));
    EXPECT_TRUE(l.contains("#define Installing 10"));
    EXPECT_TRUE(QString::fromLatin1(Read(Out("MyHelp.hh"))).contains("#define Installing 10"));
}

// A web page that a quick compile would leave alone is written again when its script would
// take it, opened on its own, into another frameset than this compile's: the home page renamed,
// or the return switched off or on. Pages that already return to this frameset, a page in a
// sub-folder among them, are left alone, and so is a page in one region, which has no return.
TEST_F(PagesTest, WebQuickCompileWritesAgainThePagesThatReturnToAnotherFrameset)
{
    // The context string has a folder in it, so this page is written as Sub/Page.htm and its
    // return script has to climb one level to reach the home page.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES (5, 0, 2, 'Sub page', 'Sub\\Page', 50, 'T');");
    SetPage(5, {"In a folder."}, {"Sub page"});
    // Without a second list the page has no non-scrolling text, so it comes out in one region.
    // That makes it the control case that no change of the home page may cause to be written.
    SetPage(4, {"The end."});
    Exec("UPDATE Topics SET ModifiedDateTime = '2025-05-06 07:08:09'");
    host.SetProjectProperty(49, "index.html");
    dialog->xbxIncludeNonscrollWeb->setChecked(true);
    dialog->xbxQuickCompileWeb->setChecked(true);
    // This first run writes the pages and their stamps; the runs in the loop are judged against
    // them.
    ASSERT_TRUE(Run(1));
    // climb and folder are the parts of the return script that depend on where the page lies. For
    // Sub/Page.htm and the home page start.html the script must go to "../start.html?Sub/"
    // followed by the page's own name.
    const struct {
        const char *file, *climb, *folder;
        bool twoRegions;
    } pages[] = {{"Installing.htm", "", "", true}, {"Sub/Page.htm", "../", "Sub/", true}, {"Last_words.htm", "", "", false}};
    // The rows build on each other, because each run compares with the pages the row before it
    // left. "nothing again" expects no writing only because the row above has already moved the
    // pages to start.html, so rows can't be reordered or dropped on their own.
    const struct {
        const char *change;
        const char *home, *frameset;
        bool written;
    } runs[] = {
        {"nothing", "index.html", "", false},
        {"the home page renamed", "start.html", "", true},
        {"nothing again", "start.html", "", false},
        {"the return switched off", "start.html", "No", true},
        {"nothing with the return off", "start.html", "No", false},
        {"the return switched on again", "start.html", "", true},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(r.change);
        // A mark at the end of each file: a page left alone keeps it.
        for (const auto &p : pages) {
            QFile f(Web(p.file));
            // Append keeps the compiled page in front of the mark, so the script checks below
            // still look at real content when a page is left alone. Marks pile up over several
            // quiet runs, which does no harm as one is enough.
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("<!-- left alone -->");
        }
        host.SetProjectProperty(49, r.home);
        host.SetProjectProperty(206, r.frameset);
        ASSERT_TRUE(Run(1));
        for (const auto &p : pages) {
            SCOPED_TRACE(p.file);
            const QByteArray html = Read(Web(p.file));
            // A missing mark means the file was written anew. That is expected only when the row
            // changes the return and the page has two regions, so Last_words.htm must keep its
            // mark in every row.
            EXPECT_EQ(!html.contains("<!-- left alone -->"), r.written && p.twoRegions);
            // Tests for an empty C string: an empty property 206 leaves the return on, and "No"
            // turns it off.
            const bool returns = p.twoRegions && *r.frameset == 0;
            EXPECT_EQ(html.contains(QByteArray("{location.href = \"") + p.climb + r.home + "?" + p.folder +
                                    "\"+extractFileNameWithoutKnownExtension(location.href);}"),
                      returns);
            EXPECT_EQ(html.contains("if (parent.location == self.location)"), returns);
        }
    }
}

// Follows pages through the project file of one HTML Help run: an excluded page, a heading without
// a page, a page in a sub-folder, and a page with two anchors. The web run at the end shows that
// the exclusion holds for one output only.
TEST_F(PagesTest, WhichPagesTakePartAndTheirLines)
{
    Exec("UPDATE Topics SET ExcludeHtmlHelp = 1 WHERE ID = 3;"
         "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES (5, 0, 2, 'Sub page', 'Sub\\Page', 50, 'T');");
    RVDocument doc = TextDoc({"Anchors"});
    // The number in brackets after an anchor's name is its help ID. "Second [55]" must give both a
    // #define with 55 and an alias line to Installing.htm#Second, while "Top [0]" must give
    // neither, because zero stands for no ID.
    doc.AddControl("top", MakeControl("TRzToolButton", {{"Hint", "Top [0]"}}), 0);
    doc.AddControl("second", MakeControl("TRzToolButton", {{"Hint", "Second [55]"}}), 0);
    SetPageDoc(2, doc);
    SetPage(5, {"In a folder."});
    LogCapture log;
    ASSERT_TRUE(Run());
    const QStringList l = HhpLines();
    const QStringList files = Section(l, "[FILES]");
    EXPECT_TRUE(files.contains("Installing.htm"));
    EXPECT_FALSE(files.contains("First_steps.htm")) << "excluded for HTML Help";
    EXPECT_FALSE(files.contains("Getting_started.htm")) << "a heading without its own page";
    EXPECT_TRUE(files.contains("Sub\\Page.htm"));
    EXPECT_TRUE(QFileInfo(Out("Sub/Page.htm")).isFile());
    EXPECT_FALSE(QFileInfo::exists(Out("Getting_started.htm")));
    EXPECT_TRUE(log.Contains("  Processing Page: Getting started")) << "the heading shows its status text";
    EXPECT_FALSE(l.contains("#define Getting_started 5"));
    EXPECT_TRUE(l.contains("#define InstallingSecond 55"));
    EXPECT_TRUE(l.contains("InstallingSecond=Installing.htm#Second"));
    for (const QString &line : l)
        EXPECT_FALSE(line.startsWith("#define InstallingTop") || line.startsWith("InstallingTop=")) << line.toStdString();

    // The same page takes part in the web site.
    ASSERT_TRUE(Run(1));
    EXPECT_TRUE(QFileInfo::exists(Web("First_steps.htm")));
    ExpectSoundPage(Web("First_steps.htm"));
}

// Two pages with one context string (in any letter case) would be written into one file, the
// later one over the earlier: the first is written, the second left out and named in a warning.
TEST_F(PagesTest, TwoPagesAreNeverWrittenIntoOneFile)
{
    // The context string differs from that of topic 2 only in its first letter, which would be a
    // second file on some file systems and the same one on others.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES"
         " (9, 0, 6, 'Installing again', 'installing', 90, 'T');");
    SetPage(9, {"An empty look-alike."});
    ASSERT_TRUE(Run());
    EXPECT_TRUE(BodyText(Read(Out("Installing.htm"))).contains("To install, run setup.")) << "the first page keeps its file";
    // Relies on a file system that tells letter case apart; elsewhere this name would find
    // Installing.htm.
    EXPECT_FALSE(QFileInfo::exists(Out("installing.htm")));
    // Stops the test when there is no warning, since taking element 0 of an empty list is not
    // allowed.
    ASSERT_FALSE(dialog->Warnings.isEmpty());
    EXPECT_TRUE(dialog->Warnings[0].startsWith("The pages \"Installing\" and \"Installing again\" have the same context string"))
        << dialog->Warnings.join("\n").toStdString();
    // The filter leaves out the first letter and ignores case, so it counts either spelling. One
    // hit means that the second page was not listed either.
    EXPECT_EQ(Section(HhpLines(), "[FILES]").filter("nstalling.htm", Qt::CaseInsensitive).size(), 1);
}

// Puts several kinds of bad input into one project and expects the compile to finish. Each problem
// has to be reported or skipped by itself, without stopping the pages that come after it.
TEST_F(PagesTest, BadInputWritesNothingOutsideAndGoesOn)
{
    // Three ways for a context string to point elsewhere: a climb with "..", an absolute path and
    // a drive letter. The doubled backslashes are C++ escapes, so the database gets single ones.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES"
         " (6, 0, 3, 'Evil', '..\\evil', 60, 'T'), (7, 0, 4, 'Absolute', '/tmp/abs', 70, 'T'), (8, 0, 5, 'Drive', 'C:\\x', 80, 'T');");
    // The bytes begin with the zip signature but no archive follows, so the stored text of
    // First_steps can't be read although it looks right at the start.
    SetBlob(3, "RV", QByteArrayLiteral("PK\x03\x04 not really a zip archive"));
    Requery();
    // Adds a tree entry that has no topic row behind it.
    Tree().extra.push_back({999, false});
    LogCapture log;
    ASSERT_TRUE(Run());
    EXPECT_TRUE(log.Contains("Could not find ID:999"));
    EXPECT_FALSE(QFileInfo::exists(host.ini.CurrentProjectDataPath + "evil.htm"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/abs.htm"));
    EXPECT_EQ(dialog->Warnings.filter("The context string \"..\\evil\" of the page \"Evil\" leads out of the output folder").size(), 1)
        << dialog->Warnings.join("\n").toStdString();
    const QStringList files = Section(HhpLines(), "[FILES]");
    for (const QString &f : files)
        EXPECT_FALSE(f.contains("evil") || f.contains("abs") || f.startsWith("C:")) << f.toStdString();
    // The damaged page is written with an empty body; the pages after it are written too.
    ExpectSoundPage(Out("First_steps.htm"));
    EXPECT_FALSE(BodyText(Read(Out("First_steps.htm"))).contains("Your first steps."));
    EXPECT_TRUE(log.Contains("First_steps"));
    EXPECT_EQ(dialog->Warnings.filter("Page First steps: its text could not be read (its stored archive is damaged)").size(), 1)
        << dialog->Warnings.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(Out("Last_words.htm")));
}

// Runs a full compile for each row of a table and searches the page it names. The rows share one
// fixture: properties are reset between them, but stored documents are not. The row that replaces
// the text of topic 3 therefore has to come after those that need First_steps.htm in two regions.
TEST_F(PagesTest, LayoutCases)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *page;
        QStringList present, absent;
        QStringList order; // these texts in this order
    };
    const Case cases[] = {
        {"both browse links, left to right",
         [] {},
         "First_steps.htm",
         {"alt=\"Previous Topic\"", "alt=\"Next Topic\""},
         {},
         {"href=\"Installing.htm\"", "&nbsp;&nbsp;", "href=\"Last_words.htm\""}},
        {"right to left puts the next link first",
         [this] { host.SetProjectProperty(201, "Yes"); },
         "First_steps.htm",
         {"<html dir=rtl>"},
         {},
         {"href=\"Last_words.htm\"", "href=\"Installing.htm\""}},
        {"last page gets only the previous link",
         [] {},
         "Last_words.htm",
         {"href=\"First_steps.htm\""},
         {"alt=\"Next Topic\""},
         {}},
        {"page colour and background image",
         [this] {
             // The number holds red in its lowest byte: 255 is 0x0000FF, and the page must show it
             // as #FF0000. A conversion that kept the digits in order would give blue.
             host.SetProjectProperty(29, "255");
             host.SetProjectProperty(10, "paper.png");
         },
         "First_steps.htm",
         {"<body bgcolor=\"#FF0000\" background=\"Images/paper.png\" scroll=\"no\" id=\"MainSection\">"},
         {},
         {}},
        {"empty non-scrolling region gives the single layout even with the box ticked",
         [this] { SetPage(3, {"Body"}); },
         "First_steps.htm",
         {"<body bgcolor=\"#FFFFFF\">"},
         {"QVNonScroll", "MainSection"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the properties that the rows set, so that a row doesn't inherit right-to-left
        // order or a background from an earlier one. A row that sets another property needs its
        // number added here.
        for (int n : {201, 29, 10})
            host.SetProjectProperty(n, "");
        c.arrange();
        ASSERT_TRUE(Run());
        const QByteArray html = Read(Out(c.page));
        for (const QString &p : c.present)
            EXPECT_TRUE(html.contains(p.toUtf8())) << p.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(html.contains(a.toUtf8())) << a.toStdString();
        qsizetype at = 0;
        for (const QString &o : c.order) {
            // Searches on from the place of the previous hit. In the right-to-left row the link to
            // Last_words.htm is found first, and the one to Installing.htm must then stand after
            // it. After a miss the position stays, so the remaining texts are still checked.
            const qsizetype next = html.indexOf(o.toUtf8(), at);
            EXPECT_GE(next, 0) << "in order: " << o.toStdString();
            at = next < 0 ? at : next;
        }
        ExpectSoundPage(Out(c.page));
    }
}

// Builds one page that holds conditions, an expanding paragraph, raw HTML and placeholders,
// together with link rows that ask for window and frame objects. All of it is resolved in a single
// compile, so the checks also show that the kinds don't disturb each other.
TEST_F(PagesTest, MarkersTheAssemblyResolves)
{
    // Use = 0 switches both conditions off. The links differ in what has to be matched: 8 names a
    // window, 9 names a frame with type and context string in other letter case, and 10 names a
    // window but is a popup link.
    Exec("INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Internal', 0), (2, 'Draft', 0);"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Bookmark) VALUES (7, '', 'X', 'Installing', 'none');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Window) VALUES (8, 'First_steps', 'T', 'Installing', 'Side');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Frame) VALUES (9, 'First_steps', 't', 'INSTALLING', 'Right');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Window) VALUES (10, 'First_steps', 'P', 'Installing', 'Side');");
    host.SetProjectProperty(4, "Y");
    RVDocument doc;
    doc.AddNL("Visible", 0, 0);
    doc.AddControl("if1", MakeControl("TCondition", {{"Caption", "1"}, {"Hint", "IF"}}), 0);
    doc.AddNL("Hidden one", 0, -1);
    doc.AddControl("end1", MakeControl("TCondition", {{"Caption", "1"}, {"Hint", "END"}}), -1);
    // A second block of the same condition catches an assembly that removes only the first pair of
    // markers.
    doc.AddControl("if1b", MakeControl("TCondition", {{"Caption", "1"}, {"Hint", "IF"}}), 0);
    doc.AddNL("Hidden two", 0, -1);
    doc.AddControl("end1b", MakeControl("TCondition", {{"Caption", "1"}, {"Hint", "END"}}), -1);
    // This condition is off as well but has no END, so nothing tells where its block would stop.
    // Its marker must then stay in the page as it is.
    doc.AddControl("if2", MakeControl("TCondition", {{"Caption", "2"}, {"Hint", "IF"}}), 0);
    doc.AddNL("Unended", 0, -1);
    // The caption is the LinkID of the row inserted above, and it comes back in the id ExpPara7.
    doc.AddControl("exp", MakeControl("TExpandablePara", {{"Caption", "7"}, {"Hint", "BEGIN"}}), 0);
    doc.AddNL("Folded text", 0, -1);
    doc.AddControl("expEnd", MakeControl("TExpandablePara", {{"Caption", "7"}, {"Hint", "END"}}), 0);
    doc.AddNL("After", 0, -1);
    // The lines are HTML already and must reach the page unescaped, each ended by a carriage
    // return and line feed.
    doc.AddControl("tags", MakeControl("TzelButtonPanel", {{"Lines", QStringList{"<b>one</b>", "<i>two</i>"}}}), 0);
    doc.AddNL("[$HELPID] of [$TITLE]", 0, 0);
    SetPageDoc(2, doc);
    ASSERT_TRUE(Run());
    const QByteArray html = Read(Out("Installing.htm"));
    const QString text = BodyText(html);
    EXPECT_TRUE(text.contains("Visible"));
    EXPECT_FALSE(text.contains("Hidden one"));
    EXPECT_FALSE(text.contains("Hidden two")) << "every block of a switched-off condition goes";
    EXPECT_TRUE(html.contains("[$X$IF_CON2]")) << "a block without its end marker stays";
    EXPECT_TRUE(text.contains("10 of Installing"));
    EXPECT_TRUE(html.contains("<b>one</b>\r\n<i>two</i>\r\n"));
    // The DIV ends up in front of the paragraph's opening tag, its end likewise.
    EXPECT_TRUE(html.contains("<DIV ID=\"ExpPara7\" style=\"display:none\"><p class=\"ps0\">")) << html.toStdString();
    EXPECT_TRUE(html.contains("</DIV><p class=\"ps0\">"));
    EXPECT_FALSE(html.contains("[$BEGIN_DIV]") || html.contains("[$END_DIV]"));
    // A link to a window gets an object before the end of the body, the window prefixed in a merged project.
    const qsizetype object = html.indexOf("<object id=\"QVHHSW8\"");
    // Needed before the next comparison, which a missing object with its index of -1 would pass.
    EXPECT_GT(object, 0);
    EXPECT_LT(object, html.indexOf("</body>"));
    EXPECT_TRUE(html.contains("<param name=\"Window\" value=\"$global_Side\">"));
    EXPECT_TRUE(html.contains("<param name=\"Item1\" value=\";MyHelp.chm::/First_steps.htm\">"));
    const QList<HtmlElement> objects = ParseElements(html, {"object", "div"});
    EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [](const HtmlElement &e) { return e.attrs.value("id") == "QVHHSW8"; }));
    // The page's context string and the link type match in any letter case, links in their
    // order; a link to a popup gets none.
    const qsizetype framed = html.indexOf("<object id=\"QVHHSW9\"");
    EXPECT_GT(framed, object);
    EXPECT_LT(framed, html.indexOf("</body>"));
    EXPECT_TRUE(html.contains("<param name=\"Frame\" value=\"Right\">"));
    EXPECT_FALSE(html.contains("QVHHSW10"));
}

// The title mixes Polish letters, a German umlaut and the euro sign, which all have a place in
// Windows-1250. The page must hold one byte for each of them and no character references.
TEST_F(PagesTest, AnsiPagesPutWideValuesInTheirCodePage)
{
    dialog->xbxAnsi->setChecked(true);
    dialog->xbxUseIntCharset->setChecked(true);
    host.SetProjectProperty(66, "EASTEUROPE");
    Exec("UPDATE Topics SET Title = 'Łódź ünd €' WHERE ID = 3");
    ASSERT_TRUE(Run());
    const QByteArray html = Read(Out("First_steps.htm"));
    // Windows-1250: Ł = A3, ó = F3, ź = 9F, ü = FC, € = 80.
    EXPECT_TRUE(html.contains(QByteArray("<TITLE>\xA3\xF3" "d\x9F \xFCnd \x80</TITLE>"))) << html.left(400).toStdString();
}

TEST_F(PagesTest, WebPagesBeginWithTheSavedFromComment)
{
    dialog->xbxIncludeNonscrollWeb->setChecked(true);
    dialog->xbxAddBrowseButtonsWeb->setChecked(true);
    ASSERT_TRUE(Run(1));
    for (const char *name : {"Installing.htm", "First_steps.htm", "Last_words.htm"}) {
        SCOPED_TRACE(name);
        const QByteArray html = Read(Web(name));
        // The number is the length of the address that follows: "about:" has 6 characters and
        // "internet" 8, which makes 14. Internet Explorer takes the security zone of a page opened
        // from disk from this mark.
        EXPECT_TRUE(html.startsWith("<!-- saved from url=(0014)about:internet -->\r\n"));
        EXPECT_TRUE(html.contains("<div id=\"width_height\"></div>"));
        ExpectSoundPage(Web(name));
    }
}

// Compiles translated pages from a database of their own, then repeats the quick-compile check on
// them. Here the stamps live in the TranslationProperties of each translation row and not in the
// topic.
TEST_F(PagesTest, TranslationPagesAndTheirStamps)
{
    {
        // The inner block ends this connection before dbTr opens the same file.
        Connection create;
        create.Open(Dir() + "/tr.db", OpenMode::Create);
        create.ExecuteScript("CREATE TABLE TranslatedTopics (ID INTEGER, TrLanguage TEXT, TranslatedTitle TEXT, TranslatedSearchKeys TEXT,"
                             " RVTranslation BLOB, RVNonscrollTranslation BLOB, TranslationProperties TEXT,"
                             " ExcludeHtmlHelp BOOLEAN DEFAULT 0, ExcludeWebsiteHelp BOOLEAN DEFAULT 0, ExcludeWxWidgets BOOLEAN DEFAULT 0);"
                             "CREATE TABLE TranslatedPopups (ID INTEGER, TranslatedTitle TEXT, ContextString TEXT, HelpID INTEGER,"
                             " RVTranslation BLOB, ExcludeHtmlHelp BOOLEAN DEFAULT 0);"
                             "INSERT INTO TranslatedPopups (ID, TranslatedTitle, ContextString, HelpID) VALUES (1, 'Notiz', 'A_note', 1000);");
        for (int id : {2, 3, 4})
            create.Execute("INSERT INTO TranslatedTopics (ID, TrLanguage, TranslatedTitle, TranslatedSearchKeys, RVTranslation) VALUES"
                           " (:I, 'German', :T, 'einrichten', :R)",
                           {{"I", id}, {"T", QString("Seite %1").arg(id)}, {"R", Blob(TextDoc({QString("Deutscher Text %1").arg(id)}))}});
    }
    dmod->dbTr.Open(Dir() + "/tr.db");
    dmod->dsTrT.SetConnection(&dmod->dbTr);
    dmod->dsTrT.SetCommandText("select * from TranslatedTopics");
    dmod->dsTrT.Open();
    host.fldTrLanguage = "German";
    host.ini.DirTrHtmlHelp = Dir() + "/tr/HTMLHelp";
    host.ini.DirTrSharedImages = Dir() + "/tr/Images";
    QDir().mkpath(host.ini.DirTrHtmlHelp);
    QDir().mkpath(host.ini.DirTrSharedImages);
    dialog->xbxCompileTr->setChecked(true);
    dialog->labLanguage->setText("German");
    dialog->xbxQuickCompile->setChecked(true);
    auto trFile = [this](const char *name) { return host.ini.DirTrHtmlHelp + "/" + name; };
    // Reads the row through a data set of its own, so the result is what the database holds now
    // and not what dsTrT loaded earlier.
    auto trProps = [this](int id) {
        DataSet d(&dmod->dbTr);
        d.SetCommandText("select TranslationProperties from TranslatedTopics where ID = :I");
        d.ParamByName("I").SetValue(id);
        d.Open();
        TPropertyStore s;
        s.SetItems(TPropertyStore::SplitItems(d.FieldByName(u"TranslationProperties").AsString()));
        return s;
    };
    ASSERT_TRUE(Run());
    const QByteArray html = Read(trFile("Installing.htm"));
    EXPECT_TRUE(html.contains("<TITLE>Seite 2</TITLE>"));
    EXPECT_TRUE(html.contains("<meta name=\"keywords\" content=\"einrichten\">"));
    EXPECT_TRUE(BodyText(html).contains("Deutscher Text 2"));
    ExpectSoundPage(trFile("Installing.htm"));
    const TPropertyStore stamps = trProps(2);
    EXPECT_FALSE(stamps.Get(24).isEmpty());
    EXPECT_EQ(stamps.Get(25), stamps.Get(26));
    // Property 26 is the last-modified stamp and 27 the one the page was written from. Equal
    // values mean the page is up to date, and the next run may leave it alone.
    EXPECT_EQ(stamps.Get(27), stamps.Get(26));

    // Unchanged translated pages stay; a page whose last-modified stamp moved is written again.
    for (const char *name : {"Installing.htm", "First_steps.htm"}) {
        QFile f(trFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><head><TITLE>kept</TITLE></head><body>kept</body></html>");
    }
    // Changes one property but writes the whole store back, so the other stamps of the row
    // survive. Moving 26 ahead of 27 is what makes the page count as changed.
    TPropertyStore changed = trProps(3);
    changed.Set(26, "2026-01-01 10:00");
    dmod->dbTr.Execute("UPDATE TranslatedTopics SET TranslationProperties = :P WHERE ID = 3",
                       {{"P", changed.Items().join("\r\n") + "\r\n"}});
    // The update went past dsTrT, which would otherwise still hold the old properties.
    dmod->dsTrT.Requery();
    ASSERT_TRUE(Run());
    EXPECT_TRUE(Read(trFile("Installing.htm")).contains("kept"));
    EXPECT_FALSE(Read(trFile("First_steps.htm")).contains("kept"));
    // After writing, 27 has caught up with 26.
    EXPECT_EQ(trProps(3).Get(27), "2026-01-01 10:00");
}

// Cancels from inside the compile: the wait after a written page is replaced by a function that
// sets the request. The compile has to notice it between pages, so the first page exists and the
// last one doesn't.
TEST_F(PagesTest, CancelBetweenPagesEndsTheCompile)
{
    // Turns on the pause after each page file; the replaced wait depends on it.
    WriteIniInteger(host.ini.IniFile, "UserSettings", "WaitForDelayedWriteOnNetwork", 1);
    // The first pause after a page file: the author presses Cancel.
    HtmlCompileSeams().Wait = [this](int) { dialog->CancelRequested = true; };
    LogCapture log;
    EXPECT_FALSE(Run());
    EXPECT_TRUE(log.Contains("USER PRESSED CANCEL on Progress screen"));
    EXPECT_TRUE(QFileInfo::exists(Out("Installing.htm")));
    EXPECT_FALSE(QFileInfo::exists(Out("Last_words.htm")));
    // A cancelled compile must leave the dialog ready for another start, just as a finished one
    // does.
    EXPECT_FALSE(dialog->CompileRunning);
    EXPECT_TRUE(dialog->btnOK->isEnabled());
}

// Checks the page form for the wx book: the region elements are there, but the style rules that
// would place them are not, and there is a single body tag.
TEST_F(PagesTest, WxBookPagesHaveOneBodyAndNoStyleSheetRules)
{
    WriteIniString(host.ini.IniFile, "IDE", "wxWidgetsHelpViewer", Dir() + "/compiler/chmcmd");
    // Run gets no argument here either, so the current tab is what marks this as a wx compile.
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    dialog->fldWxFileName->setText("MyHelp");
    dialog->xbxWxIncludeNonscroll->setChecked(true);
    dialog->xbxWxAddBrowseButtons->setChecked(true);
    dialog->xbxWxAutolink->setChecked(false);
    ASSERT_TRUE(Run());
    const QByteArray html = Read(Out("First_steps.htm"));
    ExpectSoundPage(Out("First_steps.htm"));
    EXPECT_EQ(html.count("<body"), 1) << html.toStdString();
    EXPECT_TRUE(html.contains("scroll=\"no\" id=\"MainSection\"><div id=\"QVNonScroll\">"));
    EXPECT_FALSE(html.contains("#QVNonScroll\r\n{"));
    EXPECT_TRUE(html.contains("href=\"Installing.htm\"") && html.contains("href=\"Last_words.htm\""));
}
