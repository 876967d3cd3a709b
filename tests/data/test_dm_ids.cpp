/*
 * Tests the data module's lookups and numbering: finding rows, handing out help IDs, context
 * strings and link rows, and building a page's keyword list. Each test writes a small project from
 * SQL, opens it, calls dm and then reads its datasets or the database. Later steps often build on
 * earlier ones, as a help ID handed out is stored and the next starts from it. Rows changed by
 * plain SQL go past the open datasets, which are therefore read again before they are used.
 */
#include "DataFixture.h"

#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm_PageKeywords.h"

using namespace qv;
using qv::test::DataTest;

TEST_F(DataTest, LocateFindsRowsByValueIgnoringCase)
{
    ASSERT_TRUE(Open(MakeProject("L", "INSERT INTO Topics (Title, ContextString, HelpID) VALUES ('Intro', 'Intro', 101);")));
    EXPECT_TRUE(dm->LocateW("Topics", "HelpID", 101));
    // A hit leaves dsFind on the found row, so its other fields can be read from there.
    EXPECT_EQ(dm->dsFind.FieldByName("ContextString").AsString(), QStringLiteral("Intro"));
    EXPECT_TRUE(dm->LocateW("Topics", "ContextString", "intro"));
    EXPECT_FALSE(dm->LocateW("Topics", "HelpID", 102));
    EXPECT_FALSE(dm->LocateW("Popups", "ContextString", "Intro"));
    // Names come from code: anything else is refused before it reaches SQL.
    EXPECT_THROW(dm->LocateW("Topics; DROP TABLE Topics", "HelpID", 1), Exception);
    EXPECT_TRUE(dm->db.TableExists("Topics"));
}

TEST_F(DataTest, NextHelpIdSkipsTakenIdsAndStepsByTheProjectSetting)
{
    ASSERT_TRUE(Open(MakeProject("H", "UPDATE Project SET NextHelpID = 100, NextPopupHelpID = 100;"
                                      "INSERT INTO Topics (HelpID) VALUES (101), (102);"
                                      "INSERT INTO Popups (ContextString, HelpID) VALUES ('p', 101);")));
    // Counting starts after the stored 100; topics hold 101 and 102, so 103 is the first free one.
    // The popup series skips only its own 101 and may give 102.
    EXPECT_EQ(dm->GetNextHelpID(), 103);
    EXPECT_EQ(dm->ds.FieldByName("NextHelpID").AsInteger(), 103);
    EXPECT_EQ(dm->GetNextPopupHelpID(), 102) << "topics and popups are separate series";

    // Each case goes on from the last number: 103 + 10 = 113. A step of zero, a negative one or
    // one that is no number counts as 1, giving 114, 115 and 116, so the order of the cases
    // matters.
    struct Case {
        const char *step;
        int next;
    } cases[] = {{"10", 113}, {"0", 114}, {"-5", 115}, {"junk", 116}};
    for (const Case &c : cases) {
        dm->ProjectSettings().WriteString("UserSettings", "IncrementHelpIdBy", QLatin1String(c.step));
        EXPECT_EQ(dm->GetNextHelpID(), c.next) << c.step;
    }
    EXPECT_FALSE(dm->db.InTransaction());
    // Stored, so a fresh read sees it.
    Connection c;
    c.Open(dm->db.FileName());
    // The second connection can change the row only if the first holds no write lock any more.
    EXPECT_EQ(c.Execute("UPDATE Project SET NextHelpID = NextHelpID"), 1);
}

TEST_F(DataTest, StepOfTenFromTheFirstCandidate)
{
    ASSERT_TRUE(Open(MakeProject("H10", "UPDATE Project SET NextHelpID = 100;")));
    dm->ProjectSettings().WriteInteger("UserSettings", "IncrementHelpIdBy", 10);
    // The step already applies to the first candidate: 100 + 10, not 101.
    EXPECT_EQ(dm->GetNextHelpID(), 110);
}

TEST_F(DataTest, HelpIdsGoPastTheThirtyTwoBitRangeUpToTenDigits)
{
    // The first value is the largest signed 32-bit number, so the next one needs AsInt64. The
    // second is one below the ten-digit limit, which leaves a single popup ID to hand out.
    ASSERT_TRUE(Open(MakeProject("H64", "UPDATE Project SET NextHelpID = 2147483647, NextPopupHelpID = 9999999998;")));
    EXPECT_EQ(dm->GetNextHelpID(), 2147483648LL);
    EXPECT_EQ(dm->ds.FieldByName("NextHelpID").AsInt64(), 2147483648LL);
    EXPECT_EQ(dm->GetNextPopupHelpID(), kMaxHelpID);
    // Nothing is left: an error, and the stored value stays.
    EXPECT_EQ(dm->GetNextPopupHelpID(), 0);
    EXPECT_EQ(dm->ds.FieldByName("NextPopupHelpID").AsInt64(), kMaxHelpID);
    EXPECT_FALSE(dm->db.InTransaction());
}

TEST_F(DataTest, UniqueContextStringsAcrossTopicsAndPopups)
{
    ASSERT_TRUE(Open(MakeProject("C", "INSERT INTO Topics (ContextString) VALUES ('Intro');"
                                      "INSERT INTO Popups (ContextString, HelpID) VALUES ('Intro1', 1);")));
    // Intro is taken by a topic and Intro1 by a popup, so 2 is the first number free in both
    // tables.
    EXPECT_EQ(dm->GetUniqueContextString("Intro"), QStringLiteral("Intro2"));
    EXPECT_EQ(dm->GetUniqueContextString("Fresh"), QStringLiteral("Fresh"));
    // The popup pass moves to a name the topics hold: both are tested again.
    dm->db.Execute("INSERT INTO Topics (ContextString) VALUES ('Intro2')");
    EXPECT_EQ(dm->GetUniqueContextString("Intro"), QStringLiteral("Intro3"));
    // A title without a usable context string falls back to the help ID text, made unique too.
    dm->db.Execute("INSERT INTO Topics (ContextString) VALUES ('57')");
    // The number is appended to the text and not added to it: 57 becomes 571, not 58.
    EXPECT_EQ(dm->GetContextString("", "57"), QStringLiteral("571"));
}

TEST_F(DataTest, KeywordListsWithParentsAndTranslations)
{
    ASSERT_TRUE(Open(MakeProject("K", R"(
        INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 0, 'Apple'), (2, 0, 1, 'Fruit'), (3, 2, 0, 'Pear'),
                                                              (4, 0, 2, 'Tools'), (5, 4, 0, 'Pear');
        INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('Apple', 'p1', 'P'), ('Pear', 'p1', 'P');
        INSERT INTO Topics (ContextString) VALUES ('p1'), ('empty');
    )")));
    // KeysTopics names only 'Pear', which the index holds below both Fruit and Tools. The one
    // whose parent comes first by Sequence is used: Fruit has 1, Tools 2.
    EXPECT_EQ(dm->GetKeywords("p1", 0), QStringLiteral("Apple;Fruit:Pear"));
    EXPECT_EQ(dm->GetKeywords("empty", 0), QString());
    {
        // While a compile holds the keyword rows: the same lists, the page found without case.
        HoldPageKeywords(*dm, true);
        EXPECT_EQ(dm->GetKeywords("P1", 0), QStringLiteral("Apple;Fruit:Pear"));
        EXPECT_EQ(dm->GetKeywords("empty", 0), QString());
        HoldPageKeywords(*dm, false);
    }
    // The parents are read once for many pages, yet follow the index as it changes: an
    // edit posted, a row deleted, the rows read again, and a keyword in other letter case.
    ASSERT_TRUE(dm->dsK.Locate("ID", 2));
    dm->dsK.Edit();
    // With Fruit at 5 and Tools still at 2, the same page now lists Tools:Pear.
    dm->dsK.FieldByName("Sequence").SetAsInteger(5); // Tools' Pear comes first now
    dm->dsK.Post();
    EXPECT_EQ(dm->GetKeywords("p1", 0), QStringLiteral("Apple;Tools:Pear"));
    ASSERT_TRUE(dm->dsK.Locate("ID", 5));
    dm->dsK.Delete();
    EXPECT_EQ(dm->GetKeywords("p1", 0), QStringLiteral("Apple;Fruit:Pear"));
    dm->db.Execute("UPDATE Keys SET Keyword = 'PEAR', ParentID = 1 WHERE ID = 3");
    dm->dsK.Requery();
    // The index now spells it 'PEAR' below Apple. It still matches without case, and the list
    // shows the page's own spelling.
    EXPECT_EQ(dm->GetKeywords("p1", 0), QStringLiteral("Apple;Apple:Pear"));
    dm->db.Execute("UPDATE Keys SET ParentID = 0 WHERE ID = 3");
    dm->dsK.Requery();

    // The result is the length of the list and not the number of keywords: "Apple;Pear" has 10
    // characters. The call also stores the list in the topic's SearchKeys.
    EXPECT_EQ(dm->TotalKeywordsForTopic("p1"), 10);
    ASSERT_TRUE(dm->dsT.Locate("ContextString", "p1"));
    EXPECT_EQ(dm->dsT.FieldByName("SearchKeys").AsString(), QStringLiteral("Apple;Pear"));
    EXPECT_EQ(dm->TotalKeywordsForTopic("empty"), 0);

    // A list of 300 characters: 255 stored, 300 returned, the warning flag set once.
    const QString longKw(299, u'k');
    // 299 characters, the separator and an empty keyword make up the 300.
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, 'p2'), ('', 'p2')", {{"K", longKw}});
    dm->db.Execute("INSERT INTO Topics (ContextString) VALUES ('p2')");
    dm->dsT.Refresh();
    EXPECT_EQ(dm->TotalKeywordsForTopic("p2"), 300);
    ASSERT_TRUE(dm->LocateW("Topics", "ContextString", "p2"));
    EXPECT_EQ(dm->dsFind.FieldByName("SearchKeys").AsString().size(), 255);
    EXPECT_EQ(host.GetProjectProperty(pp::KeywordListWarningGiven), QStringLiteral("Y"));
}

TEST_F(DataTest, TranslatedKeywordList)
{
    ASSERT_TRUE(Open(MakeProject("KT", R"(
        INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (2, 0, 1, 'Fruit'), (3, 2, 0, 'Pear'), (1, 0, 0, 'Apple');
        INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('Apple', 'p1'), ('Pear', 'p1'), ('Plum', 'p1');
        CREATE TABLE TranslatedKeys (TrLanguage TEXT(100) COLLATE NOCASE, KeywordOriginal TEXT(255) COLLATE NOCASE,
                                     KeywordTranslated TEXT(255) COLLATE NOCASE);
        INSERT INTO TranslatedKeys VALUES ('German', 'Apple', 'Apfel'), ('German', 'Pear', 'Birne');
    )")));
    // A setting shared beyond this test, so it is put back to true at the end.
    BO_SPLIT_TR = false; // translation tables still in the project database
    host.fldTrLanguage = "German";
    host.trIndex.insert("Fruit", "Obst");
    // Fruit has no row in TranslatedKeys; its Obst comes from host.trIndex. Plum has neither an
    // index row nor a translation and is left out. Unlike the untranslated list, this one ends
    // with a semicolon.
    EXPECT_EQ(dm->GetKeywords("p1", 1), QStringLiteral("Apfel;Obst:Birne;"));
    BO_SPLIT_TR = true;
}

TEST_F(DataTest, NewLinkRowsAreAllOrNothing)
{
    ASSERT_TRUE(Open(MakeProject("Ln")));
    const int id = dm->GetNewLinkID("from", "to", "T", "", "main", "", "bm", "250");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(dm->dsLinks.Locate("LinkID", id));
    EXPECT_EQ(dm->dsLinks.FieldByName("HtmlPopupWidth").AsInteger(), 250);
    EXPECT_EQ(dm->GetNewLinkID("a", "b", "P", "", "", "", "", ""), id + 1);
    EXPECT_TRUE(dm->dsLinks.Locate("LinkID", id + 1));
    // An empty width is stored as null, not as 0.
    EXPECT_TRUE(dm->dsLinks.FieldByName("HtmlPopupWidth").IsNull());

    // "wide" is no number, so the call returns 0 and must leave neither a row nor an open
    // transaction behind.
    EXPECT_EQ(dm->GetNewLinkID("a", "b", "T", "", "", "", "", "wide"), 0);
    EXPECT_FALSE(dm->db.InTransaction());
    EXPECT_EQ(dm->dsLinks.RecordCount(), 2);
    // Counts the rows in the table itself, so that table and dataset are known to agree on two.
    EXPECT_EQ(dm->db.Execute("UPDATE Links SET LinkType = LinkType"), 2);
}

TEST_F(DataTest, WindowReferencesAreStrippedFromLinks)
{
    ASSERT_TRUE(Open(MakeProject("W", "INSERT INTO Links (LinkToCS) VALUES ('topic>win'), ('plain');")));
    dm->StripOutAnyWindowReferencesFromImportedWinHelpProjects();
    dm->dsLinks.First();
    EXPECT_EQ(dm->dsLinks.FieldByName("LinkToCS").AsString(), QStringLiteral("topic"));
    EXPECT_EQ(dm->dsLinks.FieldByName("Window").AsString(), QStringLiteral("win"));
    dm->dsLinks.Next();
    EXPECT_EQ(dm->dsLinks.FieldByName("LinkToCS").AsString(), QStringLiteral("plain"));
}
