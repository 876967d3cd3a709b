// The HTML Help contents and index files of the tiny project against golden files written
// by hand from the line forms, and the nesting, naming, translation and repair rules on
// small trees.
#include "HtmlListsFixture.h"
#include "SitemapReader.h"

#include "compiler/qv_HtmlHelpLists.h"
#include "pages/qv_PageTrees.h"
#include "platform/tree/VirtualTree.h"

using namespace qv;
using namespace qv::test;

namespace {

// Gives the contents tests a character set, a font face and a size in properties 66, 67 and 68.
// TrListsTest derives from this class, so the translation tests start from the same font settings,
// while IndexTest derives straight from ListsTest and does without them.
class ContentsTest : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        host.SetProjectProperty(66, "ANSI");
        host.SetProjectProperty(67, "Arial");
        host.SetProjectProperty(68, "8");
    }
    // Builds the lines expected for one entry. The indent is 2 * (level + 1) spaces with one more
    // for the inner lines, so a level 0 entry starts at column 2 with parameters at column 3, and
    // a level 1 entry at 4 and 5. With an empty local, as for a heading, the result has three
    // lines instead of four.
    static QStringList EntryLines(int level, const QString &name, const QString &local = QString())
    {
        const QString in(2 * (level + 1), ' ');
        QStringList l{in + "<LI><OBJECT type=\"text/sitemap\">", in + " <param name=\"Name\" value=\"" + name + "\">"};
        if (!local.isEmpty())
            l << in + " <param name=\"Local\" value=\"" + local + "\">";
        l << in + " </OBJECT>";
        return l;
    }
};

} // namespace

TEST_F(ContentsTest, TinyProjectGivesTheGoldenContentsAndIndex)
{
    host.SetProjectProperty(88, "Y");
    host.SetProjectProperty(91, "Y");
    host.SetProjectProperty(94, "Y");
    ASSERT_TRUE(dialog->SaveHtmlHelpContents(Out("MyHelp.hhc")));
    // Without this check, an empty golden file would match an empty output and the comparison
    // below would pass for nothing.
    ASSERT_FALSE(Golden("MyHelp.hhc").isEmpty());
    EXPECT_EQ(Read(Out("MyHelp.hhc")).toStdString(), Golden("MyHelp.hhc").toStdString());
    // Marks the index as changed, so that the "No" read back after the save can only come from
    // SaveHtmlHelpIndex.
    host.SetProjectProperty(23, "Yes");
    ASSERT_TRUE(dialog->SaveHtmlHelpIndex(Out("MyHelp.hhk")));
    EXPECT_EQ(Read(Out("MyHelp.hhk")).toStdString(), Golden("MyHelp.hhk").toStdString());
    EXPECT_EQ(host.GetProjectProperty(23), "No") << "the index is no longer marked as changed";
    // A balanced index is left as it is.
    const QByteArray before = Read(Out("MyHelp.hhk"));
    EXPECT_TRUE(dialog->PostProcessHHKFile(Out("MyHelp.hhk")));
    EXPECT_EQ(Read(Out("MyHelp.hhk")), before);
}

// Covers text that no single Western code page holds: the title and the keyword each mix a Latin
// accented letter with a Chinese character. The character set is emptied first, and the expected
// output comes from separate golden files.
TEST_F(ContentsTest, UnicodeWxBookWritesUtf8WithHtmlCodes)
{
    host.SetProjectProperty(66, "");
    host.SetProjectProperty(88, "Y");
    host.SetProjectProperty(91, "Y");
    host.SetProjectProperty(94, "Y");
    Exec(QString::fromUtf8("UPDATE Topics SET Title = 'Café basics \u4E2D' WHERE ID = 1;"));
    // The test selects the wxWidgets tab as well as ticking its box, so both parts of the choice
    // are in place before the writers run.
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    dialog->xbxWxSaveContentsAsUnicode->setChecked(true);
    ASSERT_TRUE(dialog->SaveHtmlHelpContents(Out("MyHelp.hhc")));
    EXPECT_EQ(Read(Out("MyHelp.hhc")).toStdString(), Golden("MyHelpWx.hhc").toStdString());
    // Links between keywords and pages go by the keyword's text, not by its ID. Both tables must
    // therefore change together, or the renamed keyword would lose its pages.
    Exec(QString::fromUtf8("UPDATE Keys SET Keyword = '\u00DCber \u4E2D' WHERE ID = 2;"
                           "UPDATE KeysTopics SET Keyword = '\u00DCber \u4E2D' WHERE Keyword = 'Using';"));
    ASSERT_TRUE(dialog->SaveHtmlHelpIndex(Out("MyHelp.hhk")));
    EXPECT_EQ(Read(Out("MyHelp.hhk")).toStdString(), Golden("MyHelpWx.hhk").toStdString());
    // The repair reads and writes it as UTF-8.
    EXPECT_TRUE(dialog->PostProcessHHKFile(Out("MyHelp.hhk")));
    EXPECT_EQ(Read(Out("MyHelp.hhk")).toStdString(), Golden("MyHelpWx.hhk").toStdString());
}

TEST_F(ContentsTest, EmptyTreeGivesTheHeadAndTheLastLine)
{
    Pages("");
    const QStringList l = Contents();
    // Six head lines, the opening list tag and the closing line make eight. The three optional
    // head lines come on further down, which gives eleven.
    ASSERT_EQ(l.size(), 8); // lines 3 to 5 are off
    EXPECT_EQ(l[6], "<UL>");
    EXPECT_EQ(l[7], "</UL></body></html>");
    // With the merged project and the colours, all ten head lines.
    host.SetProjectProperty(4, "Y");
    // The stored number holds red in its lowest byte, as a Windows colour value does, while the
    // file wants red first: 255 becomes 0xFF0000.
    host.SetProjectProperty(86, "255");      // red
    // Text that is not a number falls back to white instead of dropping the line, so the line
    // count stays at eleven.
    host.SetProjectProperty(87, "no colour"); // white
    const QStringList m = Contents();
    ASSERT_EQ(m.size(), 11);
    EXPECT_EQ(m[2], "  <param name=\"WindowName\" value=\"$global_Main\">");
    EXPECT_EQ(m[3], "  <param name=\"Background\" value=\"0xFF0000\">");
    EXPECT_EQ(m[4], "  <param name=\"Foreground\" value=\"0xFFFFFF\">");
    EXPECT_EQ(m[10], "</UL></body></html>");
}

// Checks where the list tags open and close for small trees. For a heading with two pages, the
// three heading lines are followed by an opening tag, both level 1 entries, a closing tag for the
// inner list, and a last line that closes the outer list together with the document.
TEST_F(ContentsTest, NestingFollowsTheEntriesAndTheirSiblings)
{
    struct Case {
        const char *name;
        // The two flags are ExcludeHtmlHelp and Revised, in that order. Revised = 1 is what
        // switches a page off by its condition. A ninth value, the image number, is optional.
        const char *rows; // Topics rows (ID, ParentID, Sequence, Title, ContextString, PageType, flags)
        QStringList body;
    };
    const QStringList h = EntryLines(0, "H");
    const QStringList p1 = EntryLines(1, "P1", "P1.htm"), p2 = EntryLines(1, "P2", "P2.htm"), t = EntryLines(0, "T", "T.htm");
    const Case cases[] = {
        {"a single top-level page", "(1,0,1,'T','T','T',0,0)", t + QStringList{"</UL>", "</body></html>"}},
        {"a heading with two pages", "(1,0,1,'H','H','H',0,0),(2,1,1,'P1','P1','T',0,0),(3,1,2,'P2','P2','T',0,0)",
         h + QStringList{"<UL>"} + p1 + p2 + QStringList{"</UL>", "</UL></body></html>"}},
        {"a heading whose pages are all excluded", "(1,0,1,'H','H','H',0,0),(2,1,1,'P1','P1','T',1,0),(3,1,2,'P2','P2','T',1,0)",
         h + QStringList{"</UL>", "<UL>", "</UL></body></html>"}},
        {"a heading whose only page is switched off by a condition", "(1,0,1,'H','H','H',0,0),(2,1,1,'P1','P1','T',0,1)",
         h + QStringList{"<UL>", "</UL>", "</UL></body></html>"}},
        {"a ghost page still closes the list", "(1,0,1,'H','H','H',0,0),(2,1,1,'P1','P1','T',0,0),(3,1,2,'G','G','T',0,0,46)",
         h + QStringList{"<UL>"} + p1 + QStringList{"</UL>", "</UL></body></html>"}},
        // The lone-child rule looks at the heading's condition, not at its target flag: the
        // file gets a surplus closing tag (logged), as the nesting rules give it.
        {"a page below an excluded heading", "(1,0,1,'H','H','H',1,0),(2,1,1,'P1','P1','T',0,0),(3,0,2,'T','T','T',0,0)",
         QStringList{"</UL>"} + t + QStringList{"</UL>", "</body></html>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString rows = QString::fromLatin1(c.rows);
        // Rows without an image number get 0.
        rows.replace(QRegularExpression("\\(([^()]*?),([01]),([01])\\)"), "(\\1,\\2,\\3,0)");
        Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType, ExcludeHtmlHelp, Revised, ImageIndex) VALUES " +
              rows + ";");
        EXPECT_EQ(Body(Contents()), c.body);
    }
}

// Puts one value rule or more on each of four top-level pages and then looks for the exact
// parameter lines, so a failure points to one rule.
TEST_F(ContentsTest, EntryValues)
{
    Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType, ImageIndex) VALUES "
          "(1, 0, 1, 'Say \"hi\"', 'Say_hi', 'T', 12), (2, 0, 2, 'Manual', 'Manual', 'T', 55), "
          "(3, 0, 3, 'Web', 'Web', 'T', 0), (4, 0, 4, 'Stamp', 'Stamp', 'T', 0);");
    // Position 13 of the page properties gives the window and position 15 the frame. The leading
    // spaces in the frame value must not reach the file.
    SetPageProperties(1, {{13, "Side"}, {15, "  Frame1"}});
    // With position 20 at "Yes", position 21 names the target instead of the page's own file. A
    // disk path is cut to its file name, here Manual.pdf, while the ITS address on the next page
    // keeps its full text and loses only the leading space.
    SetPageProperties(2, {{20, "Yes"}, {21, "C:\\Docs\\Manual.pdf"}});
    SetPageProperties(3, {{20, "Yes"}, {21, " ITS:other.chm::/a.htm"}, {14, "http://example.com/"}});
    // These positions can hold a date and time instead of an address or a window name. Such values
    // count as empty, so page 4 must add neither a URL nor a WindowName line.
    SetPageProperties(4, {{14, "12/17/2026 4:00:00 PM"}, {13, "1/2/2026 3:04 AM"}});
    // Turns on the merged project, which puts "$global_" in front of window names.
    host.SetProjectProperty(4, "Y");
    const QStringList b = Body(Contents());
    auto has = [&b](const QString &line) { return b.contains(line); };
    // A double quote would end the attribute value early, so each one is written as two
    // apostrophes.
    EXPECT_TRUE(has("   <param name=\"Name\" value=\"Say ''hi''\">"));
    EXPECT_TRUE(has("   <param name=\"WindowName\" value=\"$global_Side\">"));
    EXPECT_TRUE(has("   <param name=\"FrameName\" value=\"Frame1\">"));
    EXPECT_TRUE(has("   <param name=\"ImageNumber\" value=\"12\">"));
    EXPECT_FALSE(has("   <param name=\"ImageNumber\" value=\"55\">"));
    EXPECT_TRUE(has("   <param name=\"Local\" value=\"Manual.pdf\">"));
    EXPECT_TRUE(has("   <param name=\"Local\" value=\"ITS:other.chm::/a.htm\">"));
    EXPECT_TRUE(has("   <param name=\"URL\" value=\"http://example.com/\">"));
    // Page 3 is the only page with a real address, so a second URL line could only come from the
    // date on page 4. The WindowName count below works the same way for page 1.
    EXPECT_EQ(b.filter("URL").size(), 1) << "a stored date and time is no address";
    EXPECT_EQ(b.filter("WindowName").size(), 1);

    // An old project's page properties, stored as a rich-text document.
    QStringList items(22, "N");
    items[14] = "http://legacy.example/";
    dmod->db.Execute("UPDATE Topics SET Properties = :P WHERE ID = 4", {{"P", Content(items)}});
    EXPECT_TRUE(Body(Contents()).contains("   <param name=\"URL\" value=\"http://legacy.example/\">"));

    // Accented letters as entities when property 213 asks for it.
    host.SetProjectProperty(213, "Yes");
    Pages(QString::fromUtf8("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType) VALUES (1, 0, 1, 'Café', 'Cafe', 'T');"));
    EXPECT_TRUE(Body(Contents()).contains("   <param name=\"Name\" value=\"Caf&eacute;\">"));
}

// An entry of type 'I' has its title written as the value of a Merge parameter. That object stands
// outside a list, so the writer closes the current list before it and opens a new one for the next
// page.
TEST_F(ContentsTest, MergeEntryAtTopLevelClosesAndReopensTheList)
{
    Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType) VALUES "
          "(1, 0, 1, 'A', 'A', 'T'), (2, 0, 2, 'other.chm::/other.hhc', 'M', 'I'), (3, 0, 3, 'B', 'B', 'T');");
    const QStringList b = Body(Contents());
    const int at = int(b.indexOf("  </UL>"));
    ASSERT_GE(at, 0);
    // The fifth line already belongs to page B: the reopened list and its first item share one
    // line.
    EXPECT_EQ(b.mid(at, 5), QStringList({"  </UL>", "  <OBJECT type=\"text/sitemap\">", "   <param name=\"Merge\" value=\"other.chm::/other.hhc\">",
                                         "   </OBJECT>", "  <UL><LI><OBJECT type=\"text/sitemap\">"}));
}

// The style values are bit masks, 0x800002 being 0x800000 combined with 0x2. Turning on the three
// switches together shows that they add up and do not overwrite each other.
TEST_F(ContentsTest, WindowStyleSwitches)
{
    host.SetProjectProperty(91, "Y");
    host.SetProjectProperty(88, "Y");
    host.SetProjectProperty(97, "Y");
    const QStringList l = Contents();
    EXPECT_TRUE(l.contains("  <param name=\"Window Styles\" value=\"0x800002\">"));
    EXPECT_TRUE(l.contains("  <param name=\"ExWindow Styles\" value=\"0x4000\">"));
}

// ---- Translation ----

namespace {

// Sets up a German translation of the tiny project: a row in the base project, a copy of the
// template database, and one translated title for each of the pages 1 to 3. The data must be in
// place before Reload makes the module load the language.
class TrListsTest : public ContentsTest {
protected:
    void SetUp() override
    {
        ContentsTest::SetUp();
        dmod->db.Execute("INSERT INTO TranslatedProject (Project, TrLanguage, FontCharset, LID) VALUES ('MyHelp', 'German', '', '0x0407')");
        const QString f = host.ini.CurrentProjectDataPath + "Translations/German/[MyHelp] German.mdb";
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(QFile::copy(TemplateFile("TrMaster.mdb"), f));
        // QFile::copy also copies the permissions, so a read-only template would give a database
        // the script below could not write to.
        QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        tr.Open(f);
        tr.ExecuteScript(R"(
            INSERT INTO TranslatedTopics (ID, TrLanguage, ContextString, TranslatedTitle, PageType) VALUES
                (1, 'German', 'Cafe_basics', 'Grundlagen', 'H'), (2, 'German', 'Installing', 'Installieren', 'T'),
                (3, 'German', 'First_steps', 'Erste Schritte', 'T');
        )");
        host.ini.DirTrHtmlHelp = Dir() + "/tr/HTMLHelp";
        QDir().mkpath(host.ini.DirTrHtmlHelp);
        Reload();
    }
    // Closes the test's own connection, then makes the module read the new translation and selects
    // it in the dialog. The assertion leaves only this function, but as it runs within SetUp, a
    // failure there also keeps the test body from running.
    void Reload()
    {
        tr.Close();
        dmod->ds.Requery();
        dmod->dsTr.Requery();
        dmod->LoadTranslationLanguage("German");
        ASSERT_TRUE(dmod->dsTrT.Active());
        dialog->xbxCompileTr->setChecked(true);
        dialog->labLanguage->setText("German");
    }
    // Runs on the connection the module itself uses, because Reload has closed the one in tr. The
    // two requeries bring the changed rows into data sets that are already open.
    void TrExec(const QString &sql)
    {
        dmod->dsTrT.GetConnection()->ExecuteScript(sql);
        dmod->dsTrT.Requery();
        dmod->dsTrK.Requery();
    }
    Connection tr;
};

// Adds an entry with ID 99 to the end of the normal order. No page has that ID, which imitates a
// page that was deleted from the base project but is still named by the translation's tree.
class MissingPageHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    std::vector<ContentsNode> ContentsTreeOrder() override
    {
        auto nodes = RecordingHost::ContentsTreeOrder();
        nodes.push_back({99, false});
        return nodes;
    }
};

} // namespace

// Page 1 is a heading, so its entry has three lines and no Local. The fourth line opens the list
// for its pages, and the five spaces before "Erste Schritte" show that this page sits at level 1.
TEST_F(TrListsTest, TranslatedContentsUseTheTranslatedTitles)
{
    ASSERT_TRUE(dialog->SaveTrHtmlHelpContents(Out("Tr.hhc")));
    const QStringList b = Body(Lines(Read(Out("Tr.hhc"))));
    EXPECT_EQ(b.mid(0, 4), EntryLines(0, "Grundlagen") + QStringList{"<UL>"});
    EXPECT_TRUE(b.contains("     <param name=\"Name\" value=\"Erste Schritte\">"));
    EXPECT_EQ(b.last(), "</UL></body></html>");
}

TEST_F(TrListsTest, ATreeNamingADeletedBasePageWritesNothing)
{
    compileHost = std::make_unique<MissingPageHost>(*dmod);
    // The dialog receives its host in the constructor, so swapping the host calls for a new
    // dialog, on which the translation box has to be ticked again.
    dialog = std::make_unique<TfrmCompile>(*dmod, *compileHost);
    dialog->xbxCompileTr->setChecked(true);
    AnswererScope answers;
    answers->ExpectBox("A topic in your translation no longer exists in the base language. Please run Cascade Changes and then recompile.", IDOK);
    EXPECT_FALSE(dialog->SaveTrHtmlHelpContents(Out("Tr.hhc")));
    // The save must stop before it creates the file, not leave half a contents file behind.
    EXPECT_FALSE(QFileInfo::exists(Out("Tr.hhc")));
}

// Page1 is the beginning of Page10, so a match on part of the name would delete both entries. Page
// 3 is off only through its base row: its translated row is not excluded.
TEST_F(TrListsTest, PostPassDeletesExcludedPagesByTheirWholeContextString)
{
    Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType) VALUES "
          "(1, 0, 1, 'Page one', 'Page1', 'T'), (2, 0, 2, 'Page ten', 'Page10', 'T'), (3, 0, 3, 'Off', 'Off', 'T');"
          "UPDATE Topics SET Revised = 1 WHERE ID = 3;");
    TrExec("DELETE FROM TranslatedTopics;"
           "INSERT INTO TranslatedTopics (ID, TrLanguage, ContextString, TranslatedTitle, PageType, ExcludeHtmlHelp) VALUES "
           "(1, 'German', 'Page1', 'Seite eins', 'T', 1), (2, 'German', 'Page10', 'Seite zehn', 'T', 0),"
           "(3, 'German', 'Off', 'Aus', 'T', 0);");
    ASSERT_TRUE(dialog->SaveTrHtmlHelpContents(Out("Tr.hhc")));
    const QString text = Lines(Read(Out("Tr.hhc"))).join("\n");
    // "Page1.htm" is not part of "Page10.htm", so this check and the next cannot disturb each
    // other.
    EXPECT_FALSE(text.contains("Page1.htm"));
    EXPECT_TRUE(text.contains("Page10.htm"));
    EXPECT_TRUE(text.contains("Seite zehn"));
    EXPECT_FALSE(text.contains("Off.htm")) << "the base page's condition counts in the second pass";
}

// The second keyword differs from the first only in the case of one letter and counts as a repeat.
// Its sub-keyword goes with it, although that text appears nowhere else in the index.
TEST_F(TrListsTest, RepeatedTranslatedKeywordIsDroppedWithItsSubKeywords)
{
    TrExec("INSERT INTO TranslatedKeys (ID, TrLanguage, ParentID, Sequence, KeywordTranslated) VALUES "
           "(1, 'German', 0, 1, 'Installieren'), (2, 'German', 0, 2, 'installieren'), (3, 'German', 2, 1, 'Erste Schritte');");
    ASSERT_TRUE(dialog->SaveTrHtmlHelpIndex(Out("Tr.hhk")));
    const QStringList l = Lines(Read(Out("Tr.hhk")));
    EXPECT_EQ(l.filter("<LI>").size(), 1);
    EXPECT_TRUE(l.contains("   <param name=\"Name\" value=\"Installieren\">"));
    EXPECT_EQ(dialog->vtI, QStringList({"Installieren"}));
    // One line is the keyword's name and the other the page title. The page's file is
    // Installing.htm, which this filter does not catch.
    EXPECT_EQ(l.filter("Installieren").size(), 2) << "the keyword and its translated page";
}

// The rows of the window's tree that the writers must walk too: a page that is its own
// parent shows at the top, a page whose parent does not exist is hidden with its children.
inline const char *kOddTree = R"(
    INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES
        (1, 0, 1, 'Top', 'Top', 1, 'T'),
        (2, 1, 1, 'Child', 'Child', 2, 'T'),
        (3, 3, 2, 'Self', 'Self', 3, 'T'),
        (4, 3, 1, 'Under self', 'Under_self', 4, 'T'),
        (5, 99, 1, 'Orphan', 'Orphan', 5, 'T'),
        (6, 5, 1, 'Orphan child', 'Orphan_child', 6, 'T');
)";

// Compares three views of the same odd tree: the window's, the order the compile host returns, and
// the names parsed from the written file. The first two are compared with their levels, the file
// by names and order only.
TEST_F(ContentsTest, WritersWalkTheTreeTheWindowShows)
{
    Pages(kOddTree);
    // The window's tree, filled as the main window fills it.
    VirtualTree window;
    FillPageTree(window, dmod->db, ContentsTreeShape());
    QList<std::pair<QString, int>> shown;
    for (PVirtualNode n = window.GetFirst(); n; n = window.GetNext(n))
        shown.append({window.GetNodeData<TPageNodeData>(n)->Title, window.GetNodeLevel(n)});
    const QList<std::pair<QString, int>> expected = {{"Top", 0}, {"Child", 1}, {"Self", 0}, {"Under self", 1}};
    ASSERT_EQ(shown, expected);
    // The compilers' walk: the same rows at the same levels.
    QList<std::pair<QString, int>> walked;
    // The hidden pages are listed too, so that if the walk ever returned them, the failure would
    // show their titles and not empty strings.
    const QHash<int, QString> titles = {{1, "Top"}, {2, "Child"}, {3, "Self"}, {4, "Under self"}, {5, "Orphan"}, {6, "Orphan child"}};
    for (const TCompileHost::ContentsNode &n : compileHost->ContentsTreeOrder())
        walked.append({titles.value(n.TableID), n.Level});
    EXPECT_EQ(walked, expected);
    // The contents file as a reader parses it.
    Contents();
    QStringList names;
    for (const ParsedObject &o : SitemapObjects(Read(Out("MyHelp.hhc"))))
        names << o.Values("Name");
    EXPECT_EQ(names, QStringList({"Top", "Child", "Self", "Under self"}));
}

TEST_F(ContentsTest, CharactersTheCodePageLacksAreLoggedAndWarnedOf)
{
    // No character set: the files are written in code page 1252, which has no "ł".
    host.SetProjectProperty(66, "");
    Exec(QString::fromUtf8("UPDATE Topics SET Title = 'Okno główne' WHERE ID = 2;"
                           "UPDATE Keys SET Keyword = 'Główne okno' WHERE ID = 1;"
                           "UPDATE KeysTopics SET Keyword = 'Główne okno' WHERE Keyword = 'Installing';"));
    // One box is expected for each file, the contents first and then the index, in the order the
    // writers are called below.
    AnswererScope answers;
    answers->ExpectBox("MyHelp.hhc are not in code page 1252 and were written as \"?\"", IDOK);
    answers->ExpectBox("MyHelp.hhk are not in code page 1252 and were written as \"?\"", IDOK);
    LogCapture log;
    Contents();
    Index();
    // Only "ł" is replaced. The "ó" next to it exists in code page 1252 as byte F3 and must
    // survive.
    EXPECT_TRUE(Read(Out("MyHelp.hhc")).contains("Okno g?\xF3wne"));
    for (const char *file : {"MyHelp.hhc", "MyHelp.hhk"})
        EXPECT_TRUE(log.Contains("Some characters of " + Out(file) + " are not in code page 1252 and were written as \"?\""))
            << file << "\n" << log.Lines().join('\n').toStdString();
}

// ---- Index ----

namespace {

class IndexTest : public ListsTest {
protected:
    // Replaces the whole index. Both arguments are lists of SQL rows, the first as (ID, ParentID,
    // Sequence, Keyword) and the second as (Keyword, ContextString), so a link finds its keyword
    // by text.
    void Keys(const QString &keys, const QString &links)
    {
        Exec("DELETE FROM Keys; DELETE FROM KeysTopics; INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES " + keys +
             "; INSERT INTO KeysTopics (Keyword, ContextString) VALUES " + links + ";");
    }
};

} // namespace

TEST_F(IndexTest, SubKeywordsOpenAndCloseOneList)
{
    Keys("(1,0,1,'A'),(2,1,1,'A1'),(3,1,2,'A2'),(4,0,2,'B')",
         "('A','Installing'),('A1','Installing'),('A2','Installing'),('B','Installing')");
    const QStringList b = Body(Index());
    const int a = int(b.indexOf("   <param name=\"Name\" value=\"A\">"));
    const int bAt = int(b.indexOf("   <param name=\"Name\" value=\"B\">"));
    ASSERT_GE(a, 0);
    ASSERT_GT(bAt, a);
    // From the keyword's name the lines run: page title, Local, end of object. The list for the
    // sub-keywords therefore opens four lines further on. In the same way, the line before B's
    // name starts its object, and the one before that closes A's list.
    EXPECT_EQ(b[a + 4], "<UL>");
    EXPECT_EQ(b.mid(a, bAt - a).filter("<UL>").size(), 1);
    EXPECT_EQ(b.mid(a, bAt - a).filter("</UL>").size(), 1);
    EXPECT_EQ(b[bAt - 2], "</UL>");
    EXPECT_EQ(b.last(), "</UL></body></html>");
}

// The keyword links to two usable pages, one switched off by its condition and one that does not
// exist. The three names expected are the keyword itself and the two usable pages, and the log
// must mention the missing one.
TEST_F(IndexTest, PagesSwitchedOffOrMissingAreLeftOut)
{
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType, Revised) VALUES (4, 0, 4, 'Old', 'Old', 'T', 1);");
    Keys("(1,0,1,'K')", "('K','Installing'),('K','Old'),('K','First_steps'),('K','Gone')");
    LogCapture log;
    const QStringList b = Body(Index());
    EXPECT_EQ(b.filter("name=\"Name\"").size(), 3);
    EXPECT_EQ(b.filter("name=\"Local\""), QStringList({"   <param name=\"Local\" value=\"Installing.htm\">",
                                                       "   <param name=\"Local\" value=\"First_steps.htm\">"}));
    EXPECT_TRUE(log.Contains("Gone"));
}

// X links only to page 3, which is excluded, so X is not written. X1 still is, at the indent of a
// sub-keyword, and this leaves one closing tag more than there are opening ones. The
// post-processing answers such an imbalance by removing the list tags altogether.
TEST_F(IndexTest, LeftOutKeywordWithWrittenSubKeywordGivesAFlatIndex)
{
    Exec("UPDATE Topics SET ExcludeHtmlHelp = 1 WHERE ID = 3;");
    // In keyword order already, as the project sorts its index automatically.
    Keys("(1,0,1,'A'),(2,0,2,'X'),(3,2,1,'X1'),(4,0,3,'Y')",
         "('A','Installing'),('X','First_steps'),('X1','Installing'),('Y','Installing')");
    const QStringList b = Body(Index());
    EXPECT_FALSE(b.join("\n").contains("value=\"X\""));
    EXPECT_TRUE(b.contains("     <param name=\"Name\" value=\"X1\">"));
    LogCapture log;
    EXPECT_TRUE(dialog->PostProcessHHKFile(Out("MyHelp.hhk")));
    EXPECT_TRUE(log.Contains("OOPS - PostProcessHHKFile should not be doing this. There are 1 </UL> extra tags."));
    const QString flat = QString::fromLatin1(Read(Out("MyHelp.hhk")));
    // The pattern is the common end of opening and closing tags, so one check covers both, in
    // upper or lower case.
    EXPECT_FALSE(flat.contains("UL>", Qt::CaseInsensitive));
    EXPECT_TRUE(flat.endsWith("</body></html>\r\n"));
}

// Both inputs have one opening and two closing tags, so the file really is rewritten. Only the
// tags may vanish: line breaks, indents, the byte-order mark and the bytes of accented letters
// must stay, whether the text is UTF-8 or ANSI.
TEST_F(IndexTest, PostProcessingKeepsTheWritersEncoding)
{
    struct Case {
        const char *name;
        QByteArray bytes, expected;
    } const cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<UL>\r\n  K\xC3\xA9 \xE4\xB8\xAD\r\n</UL>\r\n</UL>\r\n",
         "\xEF\xBB\xBF\r\n  K\xC3\xA9 \xE4\xB8\xAD\r\n\r\n\r\n"},
        {"ANSI with accents", "<UL>\r\n  Caf\xE9\r\n</UL></UL>\r\n", "\r\n  Caf\xE9\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(Out("T.hhk"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_TRUE(dialog->PostProcessHHKFile(Out("T.hhk")));
        // Hex makes a difference in single bytes readable in the failure message, where raw
        // accented bytes would not be.
        EXPECT_EQ(Read(Out("T.hhk")).toHex().toStdString(), c.expected.toHex().toStdString());
    }
}

TEST_F(IndexTest, KeywordWindowInAMergedProject)
{
    host.SetProjectProperty(4, "Y");
    Exec("UPDATE Keys SET Window = 'Side', Frame = 'F', Comment = 'C' WHERE ID = 1;");
    const QStringList l = Index();
    EXPECT_EQ(l[2], "  <param name=\"WindowName\" value=\"$global_Main\">");
    EXPECT_TRUE(l.contains("   <param name=\"WindowName\" value=\"$global_Side\">"));
    EXPECT_TRUE(l.contains("   <param name=\"FrameName\" value=\"F\">"));
    EXPECT_TRUE(l.contains("   <param name=\"Comment\" value=\"C\">"));
}

TEST_F(TrListsTest, RussianTranslationIsWrittenInItsCodePage)
{
    // The language stays 'German' because the translated rows are stored under that name. Only the
    // character set, font and language ID change, which is enough to switch the output's code
    // page.
    dmod->db.Execute("UPDATE TranslatedProject SET FontCharset = 'RUSSIAN', FontName = 'Arial', FontSize = '9', LID = '0x0419'");
    dmod->dsTr.Requery();
    TrExec(QString::fromUtf8("UPDATE TranslatedTopics SET TranslatedTitle = 'Основы' WHERE ID = 1;"
                             "INSERT INTO TranslatedKeys (ID, TrLanguage, ParentID, Sequence, KeywordTranslated) VALUES "
                             "(1, 'German', 0, 1, 'Установка \"x\"');"));
    ASSERT_TRUE(dialog->SaveTrHtmlHelpContents(Out("Tr.hhc")));
    ASSERT_TRUE(dialog->SaveTrHtmlHelpIndex(Out("Tr.hhk")));
    const QByteArray hhc = Read(Out("Tr.hhc")), hhk = Read(Out("Tr.hhk"));
    // The last number is the Windows character set, 204 for Russian, which goes with code page
    // 1251. The output is kept as bytes here, so the comparisons below test the encoding as well
    // as the text.
    EXPECT_TRUE(hhc.contains("  <param name=\"Font\" value=\"Arial,9,204\">"));
    EXPECT_TRUE(hhc.contains("value=\"" + WideToCodePage(QString::fromUtf8("Основы"), 1251) + "\""));
    EXPECT_TRUE(hhk.contains("  <param name=\"Font\" value=\"Arial,9,204\">"));
    EXPECT_TRUE(hhk.contains("value=\"" + WideToCodePage(QString::fromUtf8("Установка ''x''"), 1251) + "\""));
    EXPECT_TRUE(dialog->PostProcessHHKFile(Out("Tr.hhk")));
    EXPECT_EQ(Read(Out("Tr.hhk")), hhk) << "a balanced index stays as written";
}

// Read without the pages' properties, the tree has the same entries in the same shape and
// only the properties empty.
TEST_F(ContentsTest, TheTreeReadWithoutPropertiesHasTheSameEntries)
{
    Pages("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType, ImageIndex, HelpID, ExcludePocketPC) VALUES "
          "(1, 0, 1, 'Book', 'Book', 'H', 3, 0, 0), (2, 1, 1, 'Inside', 'Inside', 'T', 0, 12, 1), (3, 0, 2, 'After', 'After', 'T', 0, 0, 0);");
    SetPageProperties(2, {{22, "Yes"}});
    const TContentsTree full = TContentsTree::Load(*dialog, false);
    const TContentsTree bare = TContentsTree::Load(*dialog, false, false);
    // The loop below uses one index for both trees, so differing sizes must end the test here.
    ASSERT_EQ(full.Nodes.size(), 3u);
    ASSERT_EQ(bare.Nodes.size(), full.Nodes.size());
    EXPECT_EQ(bare.RootChildren, full.RootChildren);
    // Shows that the full read did find a property, without which the empty properties of the
    // other tree would prove nothing.
    EXPECT_EQ(full.Nodes[1].Properties.value(22), "Yes");
    for (size_t i = 0; i < full.Nodes.size(); ++i) {
        const TContentsEntry &a = full.Nodes[i], &b = bare.Nodes[i];
        SCOPED_TRACE(a.Title.toStdString());
        EXPECT_TRUE(b.Properties.isEmpty());
        // The fields are listed by hand on both sides in the same order. A field added to
        // TContentsEntry is compared only once it is added to both lists.
        EXPECT_EQ(std::tie(b.Id, b.Parent, b.Children, b.Level, b.HasRow, b.Revised, b.PageType, b.Title, b.ContextString, b.ImageIndex,
                           b.HelpID, b.ExcludePocketPC),
                  std::tie(a.Id, a.Parent, a.Children, a.Level, a.HasRow, a.Revised, a.PageType, a.Title, a.ContextString, a.ImageIndex,
                           a.HelpID, a.ExcludePocketPC));
    }
}
