#include "platform/database/DatabaseError.h"
#include "platform/database/JetSql.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct TranslateCase {
    const char *jet, *sqlite;
};

TEST(JetSql, TranslatesTheDialect)
{
    const TranslateCase cases[] = {
        {"DELETE * from Popups where ContextString IS NULL AND HelpID=0",
         "DELETE from Popups where ContextString IS NULL AND HelpID=0"},
        {"DELETE Topics.* FROM Topics WHERE ID=1", "DELETE FROM Topics WHERE ID=1"},
        {"select * from Links where (LinkType=\"P\") AND (LinkFromCS=:X)",
         "select * from Links where (LinkType='P') AND (LinkFromCS=:X)"},
        {"select \"it\"\"s\", \"O'Brien\"", "select 'it\"s', 'O''Brien'"},
        {"select * from Styles where DefaultStyle=False or Jump = TRUE", "select * from Styles where DefaultStyle=0 or Jump = 1"},
        {"select * from Tasks where DateDue < #12/31/2023#", "select * from Tasks where DateDue < '2023-12-31 00:00:00'"},
        {"select #2024-02-29 13:45#, #1:30 PM#", "select '2024-02-29 13:45:00', '1899-12-30 13:30:00'"},
        {"SELECT TOP 5 * FROM Topics ORDER BY ID", "SELECT * FROM Topics ORDER BY ID LIMIT 5"},
        {"select Title & ' ' & ContextString from Topics", "select Title || ' ' || ContextString from Topics"},
        {"select * from [My Table] where [Key]=:K;", "select * from [My Table] where [Key]=:K"},
        {"CREATE TABLE ProjectRegister (ID Counter)", "CREATE TABLE ProjectRegister (ID INTEGER PRIMARY KEY AUTOINCREMENT)"},
        {"CREATE TABLE PreCompile (PageID TEXT(20))", "CREATE TABLE PreCompile (PageID TEXT(20) COLLATE NOCASE)"},
        {"CREATE TABLE T (ID COUNTER NOT NULL, Name TEXT(50) WITH COMPRESSION, Notes Memo, Done YESNO, "
         "CONSTRAINT PrimaryKey PRIMARY KEY (ID))",
         "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Name TEXT(50) COLLATE NOCASE, "
         "Notes LONGTEXT COLLATE NOCASE, Done BOOLEAN)"},
        {"CREATE TABLE Images (PageID TEXT(20), ImageName TEXT(255), PRIMARY KEY (PageID, ImageName))",
         "CREATE TABLE Images (PageID TEXT(20) COLLATE NOCASE, ImageName TEXT(255) COLLATE NOCASE, "
         "PRIMARY KEY (PageID, ImageName))"},
        {"ALTER TABLE Topics ADD COLUMN ExcludeHtmlHelp LOGICAL", "ALTER TABLE Topics ADD COLUMN ExcludeHtmlHelp BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0"},
        {"ALTER TABLE X ADD COLUMN Flag YESNO DEFAULT True", "ALTER TABLE X ADD COLUMN Flag BOOLEAN DEFAULT 1"},
        {"ALTER TABLE Project ADD COLUMN AutoLinkCustom OleObject", "ALTER TABLE Project ADD COLUMN AutoLinkCustom BLOB"},
        {"ALTER TABLE PreCompile ADD PDFModified DateTime", "ALTER TABLE PreCompile ADD COLUMN PDFModified DATETIME"},
        {"ALTER TABLE Images ADD COLUMN Used Integer", "ALTER TABLE Images ADD COLUMN Used INTEGER"},
        {"ALTER TABLE X ADD COLUMN F TEXT(50) DEFAULT \"none\"", "ALTER TABLE X ADD COLUMN F TEXT(50) COLLATE NOCASE DEFAULT 'none'"},
        {"ALTER TABLE X DROP COLUMN F", "ALTER TABLE X DROP COLUMN F"},
        {"DROP INDEX ByTitle ON Topics", "DROP INDEX ByTitle"},
    };
    for (const TranslateCase &c : cases) {
        const jetsql::Statement st = jetsql::Translate(QString::fromUtf8(c.jet));
        EXPECT_EQ(st.sql.toStdString(), std::string(c.sqlite)) << c.jet;
        EXPECT_EQ(st.action, jetsql::Action::Plain) << c.jet;
    }
}

TEST(JetSql, RecognisesTheStructureChangesSQLiteCannotMakeInPlace)
{
    jetsql::Statement st = jetsql::Translate(u"ALTER TABLE Images ADD PRIMARY KEY(PageID, ImageName)");
    EXPECT_EQ(st.action, jetsql::Action::AddPrimaryKey);
    EXPECT_EQ(st.table, u"Images");
    EXPECT_EQ(st.keyColumns, QStringList({"PageID", "ImageName"}));

    st = jetsql::Translate(u"ALTER TABLE T ADD CONSTRAINT pk PRIMARY KEY ([ID])");
    EXPECT_EQ(st.action, jetsql::Action::AddPrimaryKey);
    EXPECT_EQ(st.keyColumns, QStringList({"ID"}));

    st = jetsql::Translate(u"ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)");
    EXPECT_EQ(st.action, jetsql::Action::WidenText);
    EXPECT_EQ(st.column, u"TranslatedString");
    EXPECT_EQ(st.size, 255);

    st = jetsql::Translate(u"ALTER TABLE Multi ADD COLUMN ID Counter");
    EXPECT_EQ(st.action, jetsql::Action::AddCounter);
    EXPECT_EQ(st.column, u"ID");
}

TEST(JetSql, RefusesWhatItCannotRunSafely)
{
    const char *const bad[] = {
        "select * from Topics; drop table Topics",
        "select 'unterminated",
        "select * from Tasks where DateDue < #31/31/2023#",
        "select #1/1/2020",
        "CREATE TABLE T (A Wibble)",
        "CREATE TABLE T (ID Counter, Name TEXT(10), PRIMARY KEY (Name))",
        "ALTER TABLE T ALTER COLUMN C Integer",
        "ALTER TABLE T ADD COLUMN A Integer, B Integer",
        "   ",
    };
    for (const char *sql : bad)
        EXPECT_THROW(jetsql::Translate(QString::fromUtf8(sql)), DatabaseError) << sql;
}

TEST(JetSql, QuoteNameAcceptsOnlyPlainNames)
{
    EXPECT_EQ(QuoteName(u"Topics"), u"[Topics]");
    EXPECT_EQ(QuoteName(u"My Table Ä"), u"[My Table Ä]");
    for (const char16_t *bad : {u"", u"a]b", u"a[b", u"a\"b", u"a`b", u"a.b", u"a'b", u"x\ny"})
        EXPECT_THROW(QuoteName(QString::fromUtf16(bad)), DatabaseError);
    EXPECT_THROW(QuoteName(QString::fromUtf16(u"a\0b", 3)), DatabaseError);
}

TEST(JetSql, ListsParametersOnceInOrder)
{
    EXPECT_EQ(jetsql::ParameterNames(u"select * from T where A=:X and B=:Y or C=:x and D=':Z'"),
              QStringList({"X", "Y"}));
}

} // namespace
