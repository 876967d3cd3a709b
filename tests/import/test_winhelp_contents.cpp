// The WinHelp contents file placed into the new project's tree, the tree renumbered in tree
// order, and context strings made from titles.

#include "ImportFixture.h"
#include "common/qv_ContextStrings.h"
#include "import/qv_WinHelpContents.h"


using namespace qv;
using qv::test::ImportTest;

namespace {

// Four imported topics: three the file lists (one under a window, one under a help file),
// one it does not, which has a parent of its own.
const char *const kTopics = R"(
INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES
  (1, 0, 1, 'T', 'Zero from the footnote', 5, 'cs0'), (2, 0, 2, 'T', 'One', 20, 'cs1'),
  (3, 0, 3, 'T', 'Two', 7, 'First_steps'), (4, 2, 4, 'T', 'Unlisted', 3, 'cs9');
)";

// The numbers at the right are the Sequence values expected below. Counting starts at the first
// entry, after the header lines and the blank one, and then runs over comments, ":Index" lines and
// unreadable lines as well: Sub, after a comment, is 3 and Book B, after the bad line, is 8. A
// line inserted here shifts each expected number after it.
const char *const kContents[] = {
    ":Base guide.hlp", ":Title Guide", "",
    "2 Loose entry=cs0",                 // 0: level 2 before any book
    "1 Book A",                          // 1
    "; a comment inside",                // 2
    "2 Sub",                             // 3
    "3 Entry one=cs1@guide.hlp",         // 4
    ":Index Guide=guide.hlp",            // 5
    "3 First steps=First_steps>Main",    // 6: our generator's window after ">"
    "not a contents line",               // 7: logged, the rest is read
    "1 Book B",                          // 8
    "2 Missing=nothere",                 // 9
};

QStringList ContentsLines()
{
    QStringList lines;
    for (const char *l : kContents)
        lines << QString::fromUtf8(l);
    return lines;
}

// Listed topics keep their row and ID but take title, parent and position from the contents lines,
// so topic 1 changes from "Zero from the footnote" to "Loose entry". Books become new rows of
// PageType H. The highest HelpID in kTopics is 20, so the three books get 21, 22 and 23.
TEST_F(ImportTest, ContentsFileNestsBooksAndEntriesAndMarksUnlistedTopics)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Guide"), QLatin1String(kTopics))));
    qv::test::LogCapture log;
    TWinHelpContents c(*dm);
    c.ReadInContentsLines(ContentsLines());

    const QString bookA = Value(QStringLiteral("select ID from Topics where Title = 'Book A'"));
    const QString sub = Value(QStringLiteral("select ID from Topics where Title = 'Sub'"));
    // Title|PageType|ParentID|Sequence|ImageIndex
    auto row = [&](const QString &where) {
        // In SQL, joining a NULL to a text gives NULL, so a row matches only when all five columns
        // hold a value. The condition passed in has to select a single row.
        return Value(QStringLiteral("select Title||'|'||PageType||'|'||ParentID||'|'||Sequence||'|'||ImageIndex from Topics where ") + where);
    };
    EXPECT_EQ(row(QStringLiteral("ID = 1")), QStringLiteral("Loose entry|T|0|0|0")) << "no book above: the top level";
    EXPECT_EQ(row(QStringLiteral("Title = 'Book A'")), QStringLiteral("Book A|H|0|1|1"));
    EXPECT_EQ(row(QStringLiteral("Title = 'Sub'")), QStringLiteral("Sub|H|") + bookA + QStringLiteral("|3|1"));
    EXPECT_EQ(row(QStringLiteral("ID = 2")), QStringLiteral("Entry one|T|") + sub + QStringLiteral("|4|0"));
    EXPECT_EQ(row(QStringLiteral("ID = 3")), QStringLiteral("First steps|T|") + sub + QStringLiteral("|6|0"))
        << "the context string ends before the window";
    EXPECT_EQ(row(QStringLiteral("Title = 'Book B'")), QStringLiteral("Book B|H|0|8|1")) << "read on after the bad line";
    EXPECT_EQ(row(QStringLiteral("ID = 4")), QStringLiteral("Unlisted|T|2|40003|46")) << "keeps its parent, sorts last";
    EXPECT_TRUE(log.Contains(QStringLiteral("not a contents line")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Could not find the ContextString: nothere")));

    // Books are numbered above every topic, in file order, and get context strings.
    EXPECT_EQ(Column(QStringLiteral("select Title||'='||HelpID from Topics where PageType = 'H' order by HelpID")),
              QStringLiteral("Book A=21,Sub=22,Book B=23"));
    // A comparison with '' is not true for NULL, so both forms of a missing context string are
    // asked for.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where PageType = 'H' and (ContextString is null or ContextString = '' "
                                   "or ModifiedDateTime is null)")),
              QStringLiteral("0"));
    // The topics dataset is open again in tree order.
    ASSERT_TRUE(dm->dsT.Active());
    dm->dsT.First();
    EXPECT_EQ(dm->dsT.FieldByName(u"Title").AsString(), QStringLiteral("Loose entry"));
}

TEST_F(ImportTest, ContentsFileMissingOrInTheAnsiCodePage)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Guide"), QLatin1String(kTopics))));
    TWinHelpContents c(*dm);
    c.ReadInContents(Dir() + QStringLiteral("/none.cnt"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics")), QStringLiteral("4")) << "no books";
    // kTopics sets no ImageIndex, so 0 is the column's default. Treating the missing file as an
    // empty list would show up here as the unlisted mark 46 and as changed Sequence values.
    EXPECT_EQ(Column(QStringLiteral("select Sequence||'/'||ImageIndex from Topics order by ID")), QStringLiteral("1/0,2/0,3/0,4/0"));

    // "Überblick" in Windows-1252, as the help compilers wrote it.
    QFile cnt(Dir() + QStringLiteral("/g.cnt"));
    ASSERT_TRUE(cnt.open(QIODevice::WriteOnly));
    // The literal is split after \xDC because a hex escape takes in every hex digit that follows,
    // and "be" would become part of it; the "=" after \xDF ends that escape by itself. Neither
    // byte forms valid UTF-8 with what follows it, so the titles come out right only through the
    // code page.
    cnt.write("; c\r\n1 \xDC" "berblick\r\n2 Ma\xDF=cs1\r\n");
    // Closing writes out the buffered bytes before the reader opens the file by its name.
    cnt.close();
    c.ReadInContents(cnt.fileName());
    EXPECT_EQ(Value(QStringLiteral("select Title from Topics where PageType = 'H'")), QStringLiteral("\u00DC" "berblick"));
    EXPECT_EQ(Value(QStringLiteral("select Title from Topics where ID = 2")), QStringLiteral("Ma\u00DF"));
    // The file lists only cs1, which is topic 2, so the other three carry the mark of unlisted
    // topics.
    EXPECT_EQ(Column(QStringLiteral("select ID from Topics where ImageIndex = 46 order by ID")), QStringLiteral("1,3,4"));
}

TEST_F(ImportTest, SequenceFollowsTheTreeOrderAndSkipsLostPages)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Guide"), QLatin1String(kTopics))));
    qv::test::LogCapture log;
    TWinHelpContents c(*dm);
    // The position in the list becomes the Sequence, and an ID without a row still uses up its
    // position: 4 gets 0, the lost 99 stands at 1, then 1 gets 2, 3 gets 3 and 2 gets 4.
    c.SequenceContentsTree({4, 99, 1, 3, 2});
    EXPECT_EQ(Column(QStringLiteral("select ID||'='||Sequence from Topics order by ID")), QStringLiteral("1=2,2=4,3=3,4=0"));
    EXPECT_TRUE(log.Contains(QStringLiteral("Warning: Could not locate ID: 99")));
}

TEST_F(ImportTest, PlainEnglishContextStringsLeaveLinksWithoutOneAlone)
{
    const char *const pages = R"(
INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES
  (1, 0, 1, 'T', 'Getting Started', 11, ''), (2, 0, 2, 'T', 'Other', 12, 'page.htm'), (3, 0, 3, 'T', 'Null one', 13, NULL);
INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (1, 'A Popup', 1, '');
INSERT INTO Links (LinkToCS, LinkType, LinkFromCS) VALUES ('', 'T', 'page.htm'), ('page.htm', 'T', '');
INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('orphan', '', ''), ('kept', 'page.htm', 'Other');
)";
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Guide"), QLatin1String(pages))));
    TWinHelpContents c(*dm);
    // Topics 1 and 3 and the popup have no context string and get one. Links and KeysTopics refer
    // to pages by context string, so following a change from '' to a new name would tie every
    // empty reference to that page. Empty old values therefore have to stay out of that step.
    c.CreatePlainEnglishContextStrings();
    const QString first = Value(QStringLiteral("select ContextString from Topics where ID = 1"));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, Value(QStringLiteral("select ContextString from Popups where ID = 1")));
    EXPECT_FALSE(Value(QStringLiteral("select ContextString from Topics where ID = 3")).isEmpty());
    EXPECT_FALSE(Value(QStringLiteral("select ContextString from Popups where ID = 1")).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("select ContextString from Topics where ID = 2")), QStringLiteral("page.htm"));
    // Rows that named no page still name none.
    EXPECT_EQ(Column(QStringLiteral("select LinkToCS||'>'||LinkFromCS from Links order by LinkID")), QStringLiteral(">page.htm,page.htm>"));
    EXPECT_EQ(Column(QStringLiteral("select Keyword||'='||ContextString from KeysTopics order by rowid")), QStringLiteral("orphan=,kept=page.htm"));
}

TEST_F(ImportTest, PlainEnglishContextStringsOnlyForProjectsWithFileNames)
{
    // No context string here looks like a file name, as page.htm does in the project above, so the
    // call changes nothing and topic 1 stays without one.
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Guide"), QStringLiteral(
        "INSERT INTO Topics (ID, PageType, Title, HelpID, ContextString) VALUES (1, 'T', 'A', 1, ''), (2, 'T', 'B', 2, 'IDH_B');"))));
    TWinHelpContents c(*dm);
    c.CreatePlainEnglishContextStrings();
    EXPECT_EQ(Column(QStringLiteral("select ContextString from Topics order by ID")), QStringLiteral(",IDH_B"));
}

// A long contents file whose books share their titles and whose entries share topics, as
// generated manuals are: books get the names the data module would give them, one after the
// other, in a time that grows with the file.
TEST_F(ImportTest, BooksAlikeAndSharedTopicsInALongContentsFile)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Guide"), QStringLiteral(
        "INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES "
        "(1, 0, 1, 'T', 'Start', 5, 'IDH_START'), (2, 0, 2, 'T', 'Taken', 6, 'gettingstarted');"
        "INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (1, 'Pop', 1, 'GettingStarted2');"))));
    QStringList lines;
    // With one title for all 1250 books, a search that began again at 1 for each book would try
    // about 1250 * 1250 / 2, some 780,000 names.
    constexpr int kBooks = 1250;
    for (int i = 0; i < kBooks; ++i)
        lines << QStringLiteral("1 Getting started") << QStringLiteral("2 Start here=IDH_START");
    lines << QStringLiteral("1 Tom & Jerry's");
    TWinHelpContents c(*dm);
    c.ReadInContentsLines(lines);
    // The name is taken in Topics (letter case aside) and its second number in Popups.
    EXPECT_EQ(Column(QStringLiteral("select ContextString from Topics where PageType = 'H' order by ID limit 4")),
              QStringLiteral("GettingStarted1,GettingStarted3,GettingStarted4,GettingStarted5"));
    // The first book takes 1, the second passes over the popup's 2 and takes 3, and from there
    // each number is one above the book's place, so the 1250th gets 1251.
    EXPECT_EQ(Value(QStringLiteral("select ContextString from Topics where PageType = 'H' and Title = 'Getting started' "
                                   "order by ID desc limit 1")),
              QStringLiteral("GettingStarted%1").arg(kBooks + 1));
    EXPECT_EQ(Value(QStringLiteral("select count(distinct ContextString) from Topics where PageType = 'H'")),
              QString::number(kBooks + 1));
    // A title the rule cuts down is made unique as the data module makes it.
    const QString tom = Value(QStringLiteral("select ContextString from Topics where Title = 'Tom & Jerry''s'"));
    // The stored name carries no number. Asked for the same base again, the data module finds it
    // taken and answers with 1 appended, which ties both ways of making a name to one result.
    EXPECT_EQ(tom + QLatin1Char('1'), dm->GetContextString(MakeCamelCaseName(QStringLiteral("Tom & Jerry's")), QStringLiteral("0")));
    // The topics hold HelpIDs up to 6, so the first book gets 7 and the 1250 alike books end at
    // 1256, which leaves 1257 for this one.
    EXPECT_EQ(Value(QStringLiteral("select HelpID from Topics where Title = 'Tom & Jerry''s'")), QString::number(7 + kBooks));
    // The shared topic sits under the last book that lists it.
    EXPECT_EQ(Value(QStringLiteral("select ParentID = (select max(ID) from Topics where Title = 'Getting started') from Topics where ID = 1")),
              QStringLiteral("1"));
}

TEST(WinHelpContentsLine, ContextStringEndsBeforeFileOrWindow)
{
    // The value ends at whichever of "@" and ">" comes first, so "IDH_A>Main@x" is cut at the ">".
    // Blanks around it are dropped, and a line with nothing before the mark gives an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"IDH_A", "IDH_A"}, {"IDH_A@guide.hlp", "IDH_A"}, {"IDH_A>Main", "IDH_A"},
        {"IDH_A@guide.hlp>Main", "IDH_A"}, {"IDH_A>Main@x", "IDH_A"}, {" IDH_A ", "IDH_A"}, {">Main", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TWinHelpContents::EntryContextString(QLatin1String(in)), QLatin1String(out)) << in;
}

} // namespace
