/*
 * Checks how a topic's semicolon-separated keyword text becomes Keys and KeysTopics rows, and how
 * translated keyword text is carried into TranslatedKeys. The migration takes no topic argument:
 * it assigns keywords to the row under the dsTGeneric cursor, so a test picks its topic by moving
 * that cursor. The translation fixture adds a second database, opened as dm->dbTr, next to the
 * project's own. Results are read back with SQL.
 */
#include "MigrateFixture.h"

#include "data/migrate/qv_MigrateIndex.h"

using namespace qv;
using qv::test::LogCapture;
using qv::test::MigrateTest;

namespace {

class IndexTest : public MigrateTest {
protected:
    void SetUp() override
    {
        MigrateTest::SetUp();
        // 'Existing' is there so that a test can tell reuse of a keyword row from a second insert.
        OpenProject("INSERT INTO Topics (Title, ContextString, PageType, Sequence) VALUES ('Intro', 'intro', 'T', 1);"
                    "INSERT INTO Topics (Title, ContextString, PageType, Sequence) VALUES ('Setup', 'setup', 'T', 2);"
                    "INSERT INTO Keys (Keyword) VALUES ('Existing');");
        dm->dsTGeneric.First();
    }
    int Keys(const QString &keyword) { return Count("select count(*) from Keys where Keyword=:K", {{"K", keyword}}); }
    // Returns a count instead of a yes or no because one topic can hold the same keyword more than
    // once.
    int Assigned(const QString &keyword, const QString &cs)
    {
        return Count("select count(*) from KeysTopics where Keyword=:K and ContextString=:C", {{"K", keyword}, {"C", cs}});
    }
};

} // namespace

// Trailing blanks stay part of the keyword. An empty entry in the middle is kept, but a final
// semicolon adds none, and empty text gives an empty list, not a list of one empty string.
TEST(SplitOldKeywords, StripsLeadingBlanksOnly)
{
    EXPECT_EQ(SplitOldKeywords("Printing; Paper size"), (QStringList{"Printing", "Paper size"}));
    EXPECT_EQ(SplitOldKeywords("Printing;"), (QStringList{"Printing"}));
    EXPECT_EQ(SplitOldKeywords("a ;b"), (QStringList{"a ", "b"}));
    EXPECT_EQ(SplitOldKeywords("a;;b"), (QStringList{"a", "", "b"}));
    EXPECT_TRUE(SplitOldKeywords("").isEmpty());
}

TEST_F(IndexTest, KeywordsBecomeRowsAndAssignments)
{
    MigrateIndex(*dm, state, "Printing; Paper size;Existing");
    EXPECT_EQ(Keys("Printing"), 1);
    EXPECT_EQ(Keys("Paper size"), 1);
    EXPECT_EQ(Keys("Existing"), 1);
    EXPECT_EQ(Assigned("Printing", "intro"), 1);
    EXPECT_EQ(Assigned("Paper size", "intro"), 1);
    EXPECT_EQ(Assigned("Existing", "intro"), 1);
    EXPECT_EQ(Scalar("select Title from KeysTopics where Keyword='Printing'").toString(), "Intro");
}

TEST_F(IndexTest, EmptyTextMakesNothing)
{
    MigrateIndex(*dm, state, "");
    // Both entries are empty once their leading blanks are gone, so only the seeded keyword
    // remains.
    MigrateIndex(*dm, state, " ; ");
    EXPECT_EQ(Count("select count(*) from Keys"), 1);
    EXPECT_EQ(Count("select count(*) from KeysTopics"), 0);
}

TEST_F(IndexTest, SubKeywordPointsToItsFirstLevelRowAndIsReused)
{
    MigrateIndex(*dm, state, "Setup:Printer");
    // Moves on to topic 'setup', so the second call must reuse both keyword rows while assigning
    // them to another topic.
    dm->dsTGeneric.Next();
    MigrateIndex(*dm, state, "Setup:Printer;Setup:");
    const int setup = Scalar("select ID from Keys where Keyword='Setup'").toInt();
    EXPECT_EQ(Keys("Setup"), 1);
    EXPECT_EQ(Keys("Printer"), 1);
    EXPECT_EQ(Scalar("select ParentID from Keys where Keyword='Printer'").toInt(), setup);
    EXPECT_EQ(Scalar("select ParentID from Keys where Keyword='Setup'").toInt(), 0);
    EXPECT_EQ(Assigned("Printer", "intro"), 1);
    EXPECT_EQ(Assigned("Setup", "intro"), 1);
    EXPECT_EQ(Assigned("Printer", "setup"), 1);
    EXPECT_EQ(Assigned("Setup", "setup"), 2); // once for the pair, once for "Setup:"
}

// A second-level keyword is looked up together with its parent. Keys() ignores ParentID and
// therefore counts both rows.
TEST_F(IndexTest, SameSubKeywordUnderAnotherParentIsItsOwnRow)
{
    MigrateIndex(*dm, state, "Setup:Options;Tools:Options");
    EXPECT_EQ(Keys("Options"), 2);
}

class TrIndexTest : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        trFile = PathOf("German.mdb");
        ASSERT_TRUE(QFile::copy(test::TemplateFile("TrMaster.mdb"), trFile));
        // QFile::copy takes over the permissions of its source, so a read-only template would give
        // a copy that refuses the inserts below.
        QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm->dbTr.Open(trFile);
        // Translations start out equal to their originals, so any difference comes from the
        // migration. Row 5 repeats 'File' in French to show that the language is part of the
        // match.
        dm->dbTr.ExecuteScript(R"(
            INSERT INTO TranslatedKeys (ID, TrLanguage, KeywordOriginal, KeywordTranslated) VALUES
              (1, 'German', 'File', 'File'), (2, 'German', 'Edit', 'Edit'), (3, 'German', 'Setup', 'Setup'),
              (4, 'German', 'Printer', 'Printer'), (5, 'French', 'File', 'File');)");
    }
    QString Translated(int id, int *status = nullptr)
    {
        DataSet d(&dm->dbTr);
        d.SetCommandText("select * from TranslatedKeys where ID=:I");
        d.ParamByName("I").SetValue(id);
        d.Open();
        if (status)
            *status = d.FieldByName(u"StatusIndex").AsInteger();
        return d.FieldByName(u"KeywordTranslated").AsString();
    }
    QString trFile;
};

TEST_F(TrIndexTest, CarriesChangedFirstLevelTranslations)
{
    // Entries are paired by position. File becomes Datei and gets status 2, while Edit is the same
    // in both texts and keeps status 0. Of the last pair only the first level is carried: Setup
    // becomes Einrichtung, but Printer does not become Drucker.
    MigrateTRIndex(*dm, state, "File; Edit;Setup:Printer", "Datei; Edit;Einrichtung:Drucker", "German");
    int status = -1;
    EXPECT_EQ(Translated(1, &status), "Datei");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Translated(2, &status), "Edit");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Translated(3), "Einrichtung");
    EXPECT_EQ(Translated(4), "Printer");
    EXPECT_EQ(Translated(5), "File"); // another language's row
    // The shared query has to be on the project database when the call returns, or its next user
    // would read the wrong file.
    EXPECT_EQ(dm->qGeneric2.GetConnection(), &dm->db);
}

TEST_F(TrIndexTest, FewerTranslatedEntriesStopAtTheFirstMissingOne)
{
    LogCapture log;
    // The first pair is written before the second finds no counterpart. The exception is logged
    // inside the call and does not reach the caller, and Datei stays.
    MigrateTRIndex(*dm, state, "File;Setup", "Datei", "German");
    EXPECT_EQ(Translated(1), "Datei");
    EXPECT_EQ(Translated(3), "Setup");
    EXPECT_TRUE(log.Contains("MigrateTRIndex exception: "));
}
