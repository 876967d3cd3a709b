// Finding a row by one column's value in the project or the translation database.

#include "common/qv_generic.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

using namespace qv;

namespace {

class LocateWTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        project.Open(PathOf(QStringLiteral("Handbuch.mdb")), OpenMode::Create);
        project.Execute(QStringLiteral("CREATE TABLE Topics (ID INTEGER PRIMARY KEY, Title TEXT)"));
        project.Execute(QStringLiteral("INSERT INTO Topics (ID, Title) VALUES (1, 'Einf\u00FChrung'), (2, 'Index')"));
        project.Execute(QStringLiteral("CREATE TABLE TranslatedProject (ID INTEGER PRIMARY KEY, TrLanguage TEXT)"));
        project.Execute(QStringLiteral("INSERT INTO TranslatedProject (ID, TrLanguage) VALUES (1, 'French')"));
        project.Execute(QStringLiteral("CREATE TABLE TranslatedTopics (ID INTEGER PRIMARY KEY, TrLanguage TEXT)"));
        translation.Open(PathOf(QStringLiteral("French.mdb")), OpenMode::Create);
        translation.Execute(QStringLiteral("CREATE TABLE TranslatedTopics (ID INTEGER PRIMARY KEY, TrLanguage TEXT)"));
        translation.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage) VALUES (7, 'French')"));
        sources = {&dsFind, &project, &translation, true};
    }

    Connection project, translation;
    DataSet dsFind;
    LocateWSources sources;
};

TEST_F(LocateWTest, FindsRowsAndLeavesTheDatasetOnThem)
{
    qv::test::LogCapture log;
    ASSERT_TRUE(LocateW(sources, QStringLiteral("Topics"), QStringLiteral("Title"), QStringLiteral("Einf\u00FChrung")));
    EXPECT_EQ(dsFind.FieldByName("ID").AsInteger(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("LocateW. wsTable=Topics, wsField=Title")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Found it")));
    EXPECT_FALSE(LocateW(sources, QStringLiteral("Topics"), QStringLiteral("ID"), 99));
    EXPECT_TRUE(log.Contains(QStringLiteral("NOT Found")));
}

TEST_F(LocateWTest, TranslationTablesComeFromTheTranslationDatabaseWhenSplit)
{
    EXPECT_TRUE(LocateW(sources, QStringLiteral("TranslatedTopics"), QStringLiteral("ID"), 7));
    EXPECT_TRUE(LocateW(sources, QStringLiteral("TranslatedProject"), QStringLiteral("TrLanguage"), QStringLiteral("French")));
    EXPECT_EQ(dsFind.GetConnection(), &project);
    sources.translationsSplit = false;
    EXPECT_FALSE(LocateW(sources, QStringLiteral("TranslatedTopics"), QStringLiteral("ID"), 7));
}

TEST_F(LocateWTest, NullValuesAndNamesThatAreNoNamesAreRefusedWithoutTouchingTheDataset)
{
    ASSERT_TRUE(LocateW(sources, QStringLiteral("Topics"), QStringLiteral("ID"), 2));
    qv::test::LogCapture log;
    EXPECT_FALSE(LocateW(sources, QStringLiteral("Topics"), QStringLiteral("ID"), QVariant()));
    EXPECT_TRUE(log.Contains(QStringLiteral("v=null, exiting")));
    EXPECT_TRUE(dsFind.Active());
    EXPECT_EQ(dsFind.FieldByName("ID").AsInteger(), 2);

    EXPECT_FALSE(LocateW(sources, QStringLiteral("Topics"), QStringLiteral("ID=ID or 1"), 1));
    EXPECT_FALSE(LocateW(sources, QStringLiteral("Topics; DROP TABLE Topics"), QStringLiteral("ID"), 1));
    EXPECT_TRUE(project.TableExists(QStringLiteral("Topics")));
    EXPECT_TRUE(log.Contains(QStringLiteral("LocateW exception: not a table or column name")));

    // A missing table is an error of the query, logged and answered with false.
    EXPECT_FALSE(LocateW(sources, QStringLiteral("NoSuchTable"), QStringLiteral("ID"), 1));
    EXPECT_TRUE(log.Contains(QStringLiteral("LocateW exception: ")));
}

TEST(LocateWWithoutDataModule, AnswersFalse)
{
    SetLocateWSources({});
    EXPECT_FALSE(LocateW(QStringLiteral("Topics"), QStringLiteral("ID"), 1));
}

} // namespace
