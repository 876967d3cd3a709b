#include "DatabaseTestSupport.h"

using namespace qv;
using qv::test::RawScalar;

namespace {

class FieldTest : public qv::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Exec({"CREATE TABLE Vals (ID Counter, B LOGICAL, I Integer, F Double, D DateTime, S TEXT(50), M Memo, X OleObject)"});
    }
    // One row with the given stored values (SQL literals), opened.
    Field &Stored(const char *column, const char *literal)
    {
        db.Execute(QStringLiteral("DELETE * FROM Vals"));
        db.Execute(QStringLiteral("INSERT INTO Vals (%1) VALUES (%2)").arg(QString::fromLatin1(column), QString::fromLatin1(literal)));
        ds.SetConnection(&db);
        ds.SetCommandText("Vals");
        ds.Open();
        return ds.FieldByName(QString::fromLatin1(column));
    }
    DataSet ds;
};

TEST_F(FieldTest, YesNoReadsAsTheOriginalFieldsDid)
{
    struct Case {
        const char *stored;
        bool value;
        const char *text;
    } cases[] = {
        {"NULL", false, ""}, {"-1", true, "True"}, {"1", true, "True"}, {"0", false, "False"},
        {"'True'", true, "True"}, {"'No'", false, "False"},
    };
    for (const Case &c : cases) {
        Field &b = Stored("B", c.stored);
        EXPECT_EQ(b.AsBoolean(), c.value) << c.stored;
        EXPECT_EQ(b.AsString(), QString::fromLatin1(c.text)) << c.stored;
        EXPECT_EQ(b.DataType(), FieldType::Boolean);
    }
    Field &b = Stored("B", "NULL");
    ds.Edit();
    b.SetAsBoolean(true);
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT B FROM Vals").toInt(), 1);
    ds.Edit();
    b.SetAsString("False");
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT B FROM Vals").toInt(), 0);
}

TEST_F(FieldTest, IntegersKeepSixtyFourBitsAndRefuseToBeCut)
{
    Field &i = Stored("I", "NULL");
    EXPECT_EQ(i.AsInteger(), 0);
    ds.Edit();
    i.SetAsInt64(9999999999LL);
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT I FROM Vals").toLongLong(), 9999999999LL);
    EXPECT_EQ(i.AsInt64(), 9999999999LL);
    EXPECT_EQ(i.AsString(), "9999999999");
    EXPECT_THROW(i.AsInteger(), DatabaseError);
    ds.Edit();
    EXPECT_THROW(i.SetAsString("abc"), DatabaseError);
    i.SetAsString("");
    EXPECT_TRUE(i.IsNull());
    i.SetValue(QVariant(42));
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT I FROM Vals").toInt(), 42);
    EXPECT_EQ(i.Value(), QVariant(qlonglong(42)));
}

TEST_F(FieldTest, DatesAreStoredAsTextAndAnEmptyDateReadsEmpty)
{
    struct Case {
        const char *stored;
        QDateTime expected;
    } cases[] = {
        {"NULL", QDateTime()},
        {"''", QDateTime()},
        {"'2024-05-06 07:08:09'", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
        {"'2024-05-06'", QDateTime(QDate(2024, 5, 6), QTime(0, 0))},
        {"'2024-05-06T07:08:09.250'", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 250))},
        {"45000.5", QDateTime(QDate(2023, 3, 15), QTime(12, 0))}, // a day count of the original files
    };
    for (const Case &c : cases) {
        Field &d = Stored("D", c.stored);
        EXPECT_EQ(d.AsDateTime(), c.expected) << c.stored;
        EXPECT_EQ(d.AsDateTime().isValid(), c.expected.isValid()) << c.stored;
    }
    Field &d = Stored("D", "NULL");
    EXPECT_EQ(d.AsString(), QString());
    ds.Edit();
    d.SetAsDateTime(QDateTime(QDate(2024, 12, 24), QTime(18, 30)));
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT D FROM Vals").toString(), "2024-12-24 18:30:00");
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Vals WHERE D > '2024-12-01'").toInt(), 1);
    EXPECT_EQ(d.AsString(), "2024-12-24 18:30:00");
    ds.Edit();
    d.SetAsDateTime(QDateTime());
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT typeof(D) FROM Vals").toString(), "null");
    Field &bad = Stored("D", "'soon'");
    EXPECT_THROW(bad.AsDateTime(), DatabaseError);
}

TEST_F(FieldTest, TextFieldsReportTheirDeclaredSize)
{
    Stored("S", "'x'");
    EXPECT_EQ(ds.FieldByName("S").Size(), 50);
    EXPECT_EQ(ds.FieldByName("S").DataType(), FieldType::String);
    EXPECT_TRUE(ds.FieldByName("S").NoCase());
    EXPECT_EQ(ds.FieldByName("M").DataType(), FieldType::Memo);
    EXPECT_EQ(ds.FieldByName("M").Size(), 0);
    EXPECT_EQ(ds.FieldByName("X").DataType(), FieldType::Blob);
    EXPECT_EQ(ds.FieldByName("ID").DataType(), FieldType::AutoInc);
    EXPECT_TRUE(ds.FieldByName("ID").ReadOnly());
    ds.Edit();
    ds.FieldByName("F").SetAsString("2.5");
    ds.FieldByName("M").SetValue(QStringLiteral("ein langer Text"));
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName("F").AsFloat(), 2.5);
    EXPECT_EQ(ds.FieldByName("F").AsString(), "2.5");
    EXPECT_EQ(RawScalar(File(), "SELECT M FROM Vals").toString(), "ein langer Text");
}

} // namespace
