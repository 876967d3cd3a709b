/*
 * Exercises a dataset class against an SQLite file: moving, searching, filtering, sorting,
 * editing, blobs, events, bookmarks and schema changes. The fixture's SetUp creates a Pages table
 * with six rows and opens ds on it through the connection db, and the tests start from that open
 * dataset or build further ones on the same connection. RawExec and RawScalar take the file's path
 * instead of db, so they show what has really been stored and stand in for another user or program
 * writing behind the dataset's back. Expected results are mostly lists of row IDs, so they depend
 * on the six rows, their values and their insertion order.
 */
#include "DatabaseTestSupport.h"

#include <QBuffer>

using namespace qv;
using qv::test::RawExec;
using qv::test::RawScalar;

namespace {

// googletest builds a new PagesTest object for each test, so a cursor position, sort, filter or
// event handler set on ds in one test does not carry over into the next.
class PagesTest : public qv::test::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the statements below already use the database it sets
        // up.
        DatabaseTest::SetUp();
        // Title and Code differ on purpose: Title compares without regard to case, while Code is
        // declared BINARY and keeps case apart. Several tests put the same kind of search to both.
        // ID is a Counter, so the rows below get 1 to 6 in the order they are inserted.
        Exec({"CREATE TABLE Pages (ID Counter, ParentID Integer, Sequence Integer DEFAULT 0, Title TEXT(100), "
              "Code TEXT(20) COLLATE BINARY, Body OleObject, Notes Memo, Done LOGICAL, Modified DateTime)"});
        // Changing, adding or reordering a row shifts the expected IDs throughout the tests. The
        // values cover awkward cases: Done holds 1, 0, -1 and NULL, the titles of rows 3 and 4
        // differ in case only, and the codes of rows 1 and 2 do too.
        struct Row {
            int parent, seq;
            const char *title, *code;
            const char *done; // as stored, SQL literal
            const char *modified;
        } rows[] = {
            {0, 10, "äpfel", "abc", "1", "'2023-06-01 00:00:00'"},
            {0, 20, "Zeta", "ABC", "0", "'2024-03-01 10:00:00'"},
            {5, 10, "ωmega", "x", "-1", "NULL"},
            {5, 20, "Ωmega", "y", "NULL", "NULL"},
            {0, 30, "alpha", nullptr, "0", "NULL"},
            {5, 5, "Birne", "z", "1", "NULL"},
        };
        // Done and Modified are put into the SQL text as literals, so that -1 and NULL are stored
        // just as written. Title, Code and Body are bound as parameters. A null code becomes an
        // invalid QVariant, hence NULL, and Body is filled for rows with parent 0 only: rows 1, 2
        // and 5.
        for (const Row &r : rows)
            db.Execute(QStringLiteral("INSERT INTO Pages (ParentID, Sequence, Title, Code, Done, Modified, Body) "
                                      "VALUES (%1, %2, :T, :C, %3, %4, :B)")
                           .arg(r.parent)
                           .arg(r.seq)
                           .arg(QString::fromLatin1(r.done), QString::fromLatin1(r.modified)),
                       {{"T", QString::fromUtf8(r.title)},
                        {"C", r.code ? QVariant(QString::fromLatin1(r.code)) : QVariant()},
                        {"B", r.parent ? QVariant() : QVariant(QByteArray("page text of ") + r.title)}});
        ds.SetConnection(&db);
        ds.SetCommandText("select * from Pages");
        ds.Open();
    }

    // Returns the IDs in the order of the current view, so a filter or sort shows in the result.
    // It moves the cursor and leaves it on the last row, so a test that needs a certain row must
    // locate it again afterwards.
    QList<int> Ids()
    {
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next())
            ids << ds.FieldByName("ID").AsInteger();
        return ids;
    }

    // As a member of the derived class, it is destroyed before the members of the base class.
    DataSet ds;
};

TEST_F(PagesTest, NavigatesLikeTheOriginalDatasets)
{
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    // One step from row 1 is enough to clear Bof.
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    // Last sets Eof at once, without a further Next, although a row is still current.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 6);
    ds.Next(); // stays on the last row
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 6);
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5);
    // MoveBy returns the rows really moved, with their sign: from row 5 a move of -10 stops at row
    // 1 and gives -4.
    EXPECT_EQ(ds.MoveBy(-10), -4);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.MoveBy(2), 2);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.SetRecNo(6);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 6);
    // Unlike MoveBy, SetRecNo does not stop at the end: a number beyond RecordCount is an error.
    EXPECT_THROW(ds.SetRecNo(7), DatabaseError);
    EXPECT_EQ(Ids(), QList<int>({1, 2, 3, 4, 5, 6}));

    // With no rows, Bof and Eof hold together, and fields can still be read: they are NULL and
    // give an empty string instead of throwing.
    DataSet empty(&db);
    empty.SetCommandText("select * from Pages where ID < 0");
    empty.Open();
    EXPECT_TRUE(empty.Eof() && empty.Bof() && empty.IsEmpty());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_TRUE(empty.FieldByName("Title").IsNull());
    EXPECT_EQ(empty.FieldByName("Title").AsString(), QString());
    empty.Edit(); // on an empty dataset: inserts
    EXPECT_EQ(empty.State(), DataSetState::Insert);
}

// One search, with the ID of the row it must stop on.
struct LocateCase {
    const char *fields;
    // A single value for one field, or a QVariantList with one value per field when several are
    // named.
    QVariant values;
    LocateOptions options;
    int expectedId; // 0: not found
};

TEST_F(PagesTest, LocateFindsTextAsItsColumnCompares)
{
    // Where several rows match, the first one wins: ΩMEGA equals both ωmega and Ωmega, so row 3 is
    // found and not row 4. With PartialKey, "AB" on the BINARY column passes over "abc" in row 1
    // and stops at "ABC" in row 2. Field names may be separated by a semicolon or a comma, a
    // number may be given as text, and an invalid QVariant finds the NULL in row 5.
    const LocateCase cases[] = {
        {"Title", QStringLiteral("ÄPFEL"), {}, 1},
        {"title", QStringLiteral("äP"), LocateOption::PartialKey, 1},
        {"Title", QStringLiteral("ΩMEGA"), {}, 3},
        {"Code", QStringLiteral("ABC"), {}, 2}, // a BINARY column is case-sensitive...
        {"Code", QStringLiteral("abc"), {}, 1},
        {"Code", QStringLiteral("Abc"), {}, 0},
        {"Code", QStringLiteral("Abc"), LocateOption::CaseInsensitive, 1}, // ...unless asked
        {"Code", QStringLiteral("AB"), LocateOption::PartialKey, 2},
        {"ID", 4, {}, 4},
        {"ID", QStringLiteral("4"), {}, 4},
        {"ID", 99, {}, 0},
        {"ParentID;Title", QVariantList{5, QStringLiteral("Ωmega")}, {}, 3},
        {"ParentID,Sequence", QVariantList{5, 20}, {}, 4},
        {"Done", true, {}, 1},
        {"Done", false, {}, 2},
        {"Code", QVariant(), {}, 5},
        {"Title", QStringLiteral("nothing"), {}, 0},
    };
    for (const LocateCase &c : cases) {
        // Each search starts from the last row, which no case expects. That shows both that Locate
        // looks from the first row on, and that a failed search leaves the cursor where it was, on
        // ID 6.
        ds.Last();
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields << " " << c.values.toString().toStdString();
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), found ? c.expectedId : 6) << c.fields;
    }
    // One result field gives its plain value, several give a list in the order named, and no match
    // gives an invalid QVariant. The integer in the list is a qlonglong.
    EXPECT_EQ(ds.Lookup("Title", QStringLiteral("ZETA"), "ID").toInt(), 2);
    EXPECT_EQ(ds.Lookup("ID", 3, "Title;ParentID"), QVariant(QVariantList{QStringLiteral("ωmega"), qlonglong(5)}));
    EXPECT_FALSE(ds.Lookup("ID", 42, "Title").isValid());
    // An unknown field is an error, not a search that finds nothing.
    EXPECT_THROW(ds.Locate("Nope", 1, {}), DatabaseError);
}

// Locate keeps what it learnt of a key column across the rows a loop adds and edits; what it
// finds must still be what a search of every row finds.
TEST_F(PagesTest, LocateFindsRowsAddedAndEditedSinceItsLastSearch)
{
    // Moves the cursor to the row found as a side effect; the edits below locate their row again
    // for that reason. IDs start at 1, so 0 can stand for not found.
    auto idOf = [this](const char *field, const QVariant &v) {
        return ds.Locate(QString::fromLatin1(field), v, {}) ? ds.FieldByName("ID").AsInteger() : 0;
    };
    // These searches come before the changes so that Title, ID and Code have each been searched
    // once. Without them the later searches would have nothing remembered that could be out of
    // date.
    ASSERT_EQ(idOf("Title", QStringLiteral("zeta")), 2);
    ASSERT_EQ(idOf("ID", 6), 6);
    ASSERT_EQ(idOf("Code", QStringLiteral("x")), 3);

    // Another column of a row read with the others: its text columns compare as they were.
    ds.Locate("ID", 1, {});
    ds.Edit();
    ds.FieldByName("Sequence").SetAsInteger(11);
    ds.Post();
    EXPECT_EQ(idOf("Title", QStringLiteral("ÄPFEL")), 1);

    // Added after the last row: a key already held stays with its first row.
    ds.Append();
    // "ZETA" equals the title of row 2 without case, and "x" below is the code of row 3. Both
    // searches must go on finding the older rows.
    ds.FieldByName("Title").SetAsString("ZETA");
    ds.FieldByName("Code").SetAsString("x");
    ds.Post();
    // Post leaves the new row current with its autonumber read back, so the ID can be taken from
    // it directly.
    const int first = ds.FieldByName("ID").AsInteger();
    ds.Append();
    ds.FieldByName("Title").SetAsString("Neu");
    ds.FieldByName("Code").SetAsString("neu");
    ds.Post();
    const int second = ds.FieldByName("ID").AsInteger();
    EXPECT_EQ(idOf("Title", QStringLiteral("zeta")), 2);
    EXPECT_EQ(idOf("Code", QStringLiteral("x")), 3);
    EXPECT_EQ(idOf("Title", QStringLiteral("NEU")), second);
    EXPECT_EQ(idOf("Code", QStringLiteral("NEU")), 0) << "a BINARY column keeps its case";
    EXPECT_EQ(idOf("ID", first), first);
    EXPECT_EQ(idOf("ID", second), second);

    // A key edited: found under its new text only.
    ds.Locate("ID", second, {});
    ds.Edit();
    ds.FieldByName("Title").SetAsString("Neuer");
    ds.Post();
    // "Neuer" begins with "neu", but without PartialKey the whole text must match, so the old
    // title has to be gone.
    EXPECT_EQ(idOf("Title", QStringLiteral("neu")), 0);
    EXPECT_EQ(idOf("Title", QStringLiteral("neuer")), second);

    // Put before other rows: they move, and are found where they are now.
    ds.Locate("ID", 2, {});
    // The new row goes in before ID 2 and pushes that row and those after it down by one. A row
    // position remembered from an earlier search would now point at the row before the right one.
    ds.Insert();
    ds.FieldByName("Title").SetAsString("Vorne");
    ds.Post();
    const int inserted = ds.FieldByName("ID").AsInteger();
    EXPECT_EQ(idOf("Title", QStringLiteral("zeta")), 2);
    EXPECT_EQ(idOf("Title", QStringLiteral("vorne")), inserted);
    EXPECT_EQ(idOf("ID", 6), 6);
    EXPECT_EQ(idOf("Title", QStringLiteral("neuer")), second);
}

// A filter or sort expression with the IDs it must leave, in view order.
struct ViewCase {
    const char *text;
    QList<int> ids;
};

TEST_F(PagesTest, FilterEvaluatesTheExpressionsTheSystemWrites)
{
    // NULL in the filter language differs from SQL: "Code = NULL" finds row 5 just as IS NULL
    // does, yet "Code <> 'abc'" leaves row 5 out. Done=True takes in row 3, which stores -1, while
    // the NULL in row 4 matches neither True nor False. Title < 'b' gives row 5 alone, since äpfel
    // sorts after the plain letters.
    const ViewCase cases[] = {
        {"Title = 'ÄPFEL'", {1}},
        {" ( ParentID=0)", {1, 2, 5}},
        {"Done=False", {2, 5}},
        {"Done=True", {1, 3, 6}},
        {"Title LIKE 'Ω*'", {3, 4}},
        {"ParentID=0 AND (Title='Zeta' OR Title=\"alpha\")", {2, 5}},
        {"Code IS NULL", {5}},
        {"Code = NULL", {5}},
        {"Code <> 'abc'", {2, 3, 4, 6}},
        {"NOT (ParentID = 5)", {1, 2, 5}},
        {"Sequence >= 20", {2, 4, 5}},
        {"20 <= Sequence", {2, 4, 5}},
        {"Modified > #1/1/2024#", {2}},
        {"Title < 'b'", {5}},
        {"ParentID = Sequence - 5", {}}, // arithmetic is not part of the language
    };
    for (const ViewCase &c : cases) {
        // A minus sign in the text marks the case that must be refused, and its ID list is not
        // looked at. A new case that contains one, in a date or a negative number for example,
        // would land in this branch too.
        if (QByteArray(c.text).contains('-')) {
            // Both calls stand inside the check, so it does not matter which of the two reports
            // the error.
            EXPECT_THROW({ ds.SetFilter(QString::fromUtf8(c.text)); ds.SetFiltered(true); }, DatabaseError);
            ds.SetFiltered(false);
            continue;
        }
        ds.SetFilter(QString::fromUtf8(c.text));
        ds.SetFiltered(true);
        // RecordCount counts the rows the filter lets through, and goes back to six once filtering
        // is off.
        EXPECT_EQ(ds.RecordCount(), c.ids.size()) << c.text;
        EXPECT_EQ(Ids(), c.ids) << c.text;
        ds.SetFiltered(false);
        EXPECT_EQ(ds.RecordCount(), 6);
    }
    // A filter set while filtering is off waits; a bad one is refused with its text.
    ds.SetFilter("DefaultStyle=False");
    // No Pages column has the name used in the filter, yet nothing happens until filtering is
    // switched on.
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_THROW(ds.SetFiltered(true), DatabaseError);
    // After the refusal the dataset is left unfiltered, not half switched on.
    EXPECT_FALSE(ds.Filtered());
}

TEST_F(PagesTest, SortOrdersStablyByFieldsAndDirections)
{
    // Rows that compare equal keep their original order even under DESC: "Title DESC" gives 3
    // before 4, not a mirror image of the ascending list. "Done, ID DESC" gives 4 for NULL, then 5
    // and 2 for false, then 6, 3 and 1 for true. An empty text brings back the order of the query.
    const ViewCase cases[] = {
        {"Title", {5, 6, 2, 1, 3, 4}}, // ω and Ω sort together, in their original order
        {"Title DESC", {3, 4, 1, 2, 6, 5}},
        {"ParentID DESC, Sequence", {6, 3, 4, 1, 2, 5}},
        {"Done, ID DESC", {4, 5, 2, 6, 3, 1}}, // NULL first; -1 and 1 are both true
        {"Code", {5, 2, 1, 3, 4, 6}},          // BINARY: upper case first
        {"[Modified] ASC, ID", {3, 4, 5, 6, 1, 2}},
        {"", {1, 2, 3, 4, 5, 6}},
    };
    for (const ViewCase &c : cases) {
        ds.SetSort(QString::fromLatin1(c.text));
        EXPECT_EQ(Ids(), c.ids) << c.text;
    }
    ds.SetSort("Title");
    ds.SetFilter("ParentID=5");
    ds.SetFiltered(true);
    // Filter and sort work together: rows 3, 4 and 6 have parent 5, and Birne in row 6 comes
    // before the two omegas.
    EXPECT_EQ(Ids(), QList<int>({6, 3, 4}));
    ds.Requery(); // sort and filter stay
    EXPECT_EQ(Ids(), QList<int>({6, 3, 4}));
    // An unknown column and a blob column are both refused, and the sort in force before them
    // stays, as the last check shows.
    EXPECT_THROW(ds.SetSort("Nope"), DatabaseError);
    EXPECT_THROW(ds.SetSort("Body"), DatabaseError);
    EXPECT_EQ(ds.Sort(), "Title");
}

TEST_F(PagesTest, PostWritesTheRowBackByItsKey)
{
    ASSERT_TRUE(ds.Locate("ID", 3, {}));
    ds.Edit();
    ds.FieldByName("Title").SetAsString("Omega neu");
    ds.FieldByName("Done").SetAsBoolean(false);
    ds.Post();
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    // Read from the file and not from ds, which would show the new title even if it had never been
    // written.
    EXPECT_EQ(RawScalar(File(), "SELECT Title FROM Pages WHERE ID = 3").toString(), "Omega neu");
    EXPECT_EQ(RawScalar(File(), "SELECT Done FROM Pages WHERE ID = 3").toInt(), 0);
    // The title of row 2 is checked as well, so an update without the right key condition would
    // not go unnoticed.
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Pages WHERE Title = 'Zeta'").toInt(), 1);

    // Moving posts a pending change; an edit that changed nothing is dropped.
    ds.Edit();
    ds.FieldByName("Sequence").SetAsInteger(99);
    ds.Next();
    EXPECT_EQ(RawScalar(File(), "SELECT Sequence FROM Pages WHERE ID = 3").toInt(), 99);
    // The cursor is on row 4 by now, as Next moved on after posting row 3.
    ds.Edit();
    ds.Next();
    EXPECT_EQ(ds.State(), DataSetState::Browse);

    // Setting a field needs Edit or Insert; the autonumber is read-only.
    EXPECT_THROW(ds.FieldByName("Title").SetAsString("x"), DatabaseError);
    ds.Edit();
    EXPECT_THROW(ds.FieldByName("ID").SetAsInteger(77), DatabaseError);
    ds.Cancel();
}

TEST_F(PagesTest, InsertAppendCancelAndDeleteKeepThePlaceAndTheNewNumber)
{
    ds.Locate("ID", 2, {});
    // Insert places the new row before the current one, so it takes position 2 and the row with ID
    // 2 moves to position 3.
    ds.Insert();
    EXPECT_EQ(ds.RecNo(), 2);
    ds.FieldByName("Title").SetAsString("Neu");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 7);    // the new autonumber
    EXPECT_EQ(ds.FieldByName("Sequence").AsInteger(), 0); // the default, read back
    EXPECT_FALSE(ds.FieldByName("Sequence").IsNull());
    EXPECT_EQ(Ids(), QList<int>({1, 7, 2, 3, 4, 5, 6}));

    ds.Append();
    ds.FieldByName("Title").SetAsString("Ende");
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 8);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 8);

    ds.Locate("ID", 3, {});
    // Cancelling an insert returns to the row that was current before it and leaves the count as
    // it was.
    ds.Insert();
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(ds.RecordCount(), 8);

    ds.Delete(); // the next row becomes current
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    ds.Last();
    ds.Delete(); // the last: the one before
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 6);
    // IDs 3 and 8 are gone from the file. The row with ID 7 stands second in the dataset only; its
    // place there is not stored.
    EXPECT_EQ(RawScalar(File(), "SELECT group_concat(ID) FROM Pages").toString(), "1,2,4,5,6,7");
}

TEST_F(PagesTest, AnotherUsersChangeIsNotOverwritten)
{
    // Done after SetUp opened ds, so ds still holds the old rows 1, 2 and 5 when the edits below
    // begin.
    RawExec(File(), "UPDATE Pages SET Title = 'Apfel (B)' WHERE ID = 1; UPDATE Pages SET Title = 'Zeta (B)' WHERE ID = 2; "
                    "DELETE FROM Pages WHERE ID = 5");
    // Same column: refused, the edit stays for the caller to cancel.
    ds.Locate("ID", 1, {});
    ds.Edit();
    ds.FieldByName("Title").SetAsString("Apfel (A)");
    // A try block is used instead of EXPECT_THROW because the text of the message is checked too;
    // ADD_FAILURE catches the case where Post does not throw.
    try {
        ds.Post();
        ADD_FAILURE() << "the change was overwritten";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("changed this row of Pages")) << e.Message().toStdString();
    }
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Cancel();
    EXPECT_EQ(RawScalar(File(), "SELECT Title FROM Pages WHERE ID = 1").toString(), "Apfel (B)");

    // Another column: saved, and the other user's change comes back with the row.
    ds.Locate("ID", 2, {});
    ds.Edit();
    ds.FieldByName("Sequence").SetAsInteger(25);
    ds.Post();
    // Both changes are in the row: the title from the other user and 25 from this dataset.
    EXPECT_EQ(RawScalar(File(), "SELECT Title || Sequence FROM Pages WHERE ID = 2").toString(), "Zeta (B)25");
    EXPECT_EQ(ds.FieldByName("Title").AsString(), "Zeta (B)");

    // A deleted row says so.
    ds.Locate("ID", 5, {});
    ds.Edit();
    ds.FieldByName("Title").SetAsString("x");
    try {
        ds.Post();
        ADD_FAILURE() << "no error for a deleted row";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("deleted this row")) << e.Message().toStdString();
    }
    ds.Cancel();
    // Until this point ds goes on listing row 5, which is why it could be located and edited
    // above. Refresh reads the rows again, so row 5 is gone and the other user's title is found.
    ds.Refresh();
    EXPECT_FALSE(ds.Locate("ID", 5, {}));
    EXPECT_TRUE(ds.Locate("Title", QStringLiteral("apfel (b)"), {}));
}

TEST_F(PagesTest, TheContentsQueryIsWritableAndReadsPageTextOnDemand)
{
    DataSet t(&db);
    t.SetCommandText("select * from Pages order by ParentID, Sequence");
    t.Open();
    EXPECT_TRUE(t.CanModify());
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 1);
    // Written after Open, so the bytes read next can only come from the file.
    RawExec(File(), "UPDATE Pages SET Body = x'6E6577' WHERE ID = 1");
    EXPECT_EQ(t.FieldByName("Body").AsBytes(), QByteArray("new"));
    t.Edit();
    t.FieldByName("Title").SetAsString("Apfel");
    t.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT Title FROM Pages WHERE ID = 1").toString(), "Apfel");

    // The second string is "1" if the dataset must be writable. One table in FROM is enough for
    // that, with or without an alias, WHERE, ORDER BY or LIMIT, and a GROUP BY inside a subquery
    // does no harm. Two tables in FROM, a join or a union make it read-only, even when both sides
    // are Pages.
    const char *const shapes[][2] = {
        {"select * from Pages where ParentID = 5 order by Sequence DESC, Title", "1"},
        {"select * from Pages AS P where P.ParentID = 5", "1"},
        {"select * from Pages P order by P.Title limit 3", "1"},
        {"select * from Pages, Pages AS Q", "0"},
        {"select * from Pages JOIN Pages AS Q USING (ID)", "0"},
        {"select * from Pages where ID in (select ID from Pages group by ParentID)", "1"},
        {"select * from Pages union select * from Pages", "0"},
    };
    for (const auto &s : shapes) {
        // The dataset is still open from the round before; a new text and Open suffice to switch
        // queries.
        t.SetCommandText(QString::fromLatin1(s[0]));
        t.Open();
        EXPECT_EQ(t.CanModify(), s[1][0] == '1') << s[0];
    }
}

TEST_F(PagesTest, TablesWithoutAKeyAreWrittenByRowid)
{
    // The two rows are equal in every column, so no condition on their values could tell them
    // apart.
    Exec({"CREATE TABLE KeysTopics (Keyword TEXT(100), ContextString TEXT(255), Title TEXT(255))",
          "INSERT INTO KeysTopics VALUES ('Obst', 'Apfel', 'Apfel')", "INSERT INTO KeysTopics VALUES ('Obst', 'Apfel', 'Apfel')"});
    DataSet kt(&db);
    kt.SetCommandText("select * from KeysTopics where Keyword=:K");
    // "OBST" finds rows stored as "Obst": a comparison in the SQL of the query ignores case for
    // such a column as well.
    kt.ParamByName("K").SetValue(QStringLiteral("OBST"));
    kt.Open();
    ASSERT_EQ(kt.RecordCount(), 2);
    kt.Next();
    kt.Edit();
    kt.FieldByName("Keyword").SetAsString("Frucht");
    kt.Post();
    // Only the second of the two twins may change. Deleting the first one afterwards must leave
    // the changed one in place.
    EXPECT_EQ(RawScalar(File(), "SELECT group_concat(Keyword) FROM KeysTopics").toString(), "Obst,Frucht");
    kt.First();
    kt.Delete();
    EXPECT_EQ(RawScalar(File(), "SELECT group_concat(Keyword) FROM KeysTopics").toString(), "Frucht");

    // A table keyed by two text columns, one of them changed.
    Exec({"CREATE TABLE Images (PageID TEXT(20), ImageName TEXT(255), Used Integer, PRIMARY KEY (PageID, ImageName))",
          "INSERT INTO Images VALUES ('1', 'a.png', 1)", "INSERT INTO Images VALUES ('2', 'a.png', 1)"});
    DataSet img(&db);
    img.SetCommandText("select * from Images order by PageID");
    img.Open();
    img.Next();
    img.Edit();
    // The column changed is part of the key, so this Post has to look for the row under its old
    // name, a.png. The second Post, which sets Used, must already use b.png or it would find no
    // row.
    img.FieldByName("ImageName").SetAsString("b.png");
    img.Post();
    img.Edit();
    img.FieldByName("Used").SetAsInteger(3);
    img.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT group_concat(PageID || ImageName || Used) FROM Images").toString(), "1a.png1,2b.png3");
}

TEST_F(PagesTest, BlobsAreReadOnlyWhenAskedFor)
{
    // Changed after Open: the dataset reads what is in the file when the value is asked for.
    RawExec(File(), "UPDATE Pages SET Body = x'6E6577' WHERE ID = 1");
    ds.Locate("ID", 1, {});
    EXPECT_EQ(ds.FieldByName("Body").AsBytes(), QByteArray("new"));
    ds.Locate("ID", 3, {});
    EXPECT_TRUE(ds.FieldByName("Body").IsNull());
    ds.Locate("ID", 2, {});
    EXPECT_FALSE(ds.FieldByName("Body").IsNull());
    EXPECT_EQ(ds.FieldByName("Body").AsBytes(), QByteArray("page text of Zeta"));

    // Streams and files, both ways.
    QByteArray bytes;
    // 70000 bytes run through all 256 values, zero included, and go beyond 65536, so text handling
    // or a 16-bit length would damage them.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 256));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ds.Edit();
    ds.FieldByName("Body").LoadFromStream(in);
    ds.FieldByName("Notes").SetAsString(QStringLiteral("Notiz ü"));
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT Body FROM Pages WHERE ID = 2").toByteArray(), bytes);
    const QString file = PathOf("blob.bin");
    ds.FieldByName("Body").SaveToFile(file);
    // The same bytes have now gone from a stream into the database and out again to a file.
    EXPECT_EQ(ReadFile(file), bytes);
    ds.Edit();
    ds.FieldByName("Body").LoadFromFile(PathOf("blob.bin"));
    ds.FieldByName("Body").SetAsBytes(QByteArray()); // an empty blob is not NULL
    ds.Post();
    // A stored NULL would make the whole concatenation NULL, so "blob0" proves an empty value of
    // type blob.
    EXPECT_EQ(RawScalar(File(), "SELECT typeof(Body) || length(Body) FROM Pages WHERE ID = 2").toString(), "blob0");
    EXPECT_EQ(ds.FieldByName("Notes").AsString(), QStringLiteral("Notiz ü"));
    EXPECT_THROW(ds.FieldByName("Body").LoadFromFile(PathOf("none.bin")), DatabaseError);
}

TEST_F(PagesTest, AColumnReadForEveryRowAtOnceGivesWhatEachRowWouldRead)
{
    RawExec(File(), "UPDATE Pages SET Body = x'6E6577', Notes = 'Notiz \xc3\xbc' WHERE ID = 1");
    // ds was opened earlier and still lists row 6.
    RawExec(File(), "DELETE FROM Pages WHERE ID = 6");
    ds.LoadColumn("Body");
    ds.LoadColumn("notes");
    // What the file holds from now on is not read: the values were read above.
    RawExec(File(), "UPDATE Pages SET Body = x'6F6C64', Notes = 'later'");
    // Indexed by ID minus 1. Rows 3 and 4 have no body, and their NULL reads as empty bytes.
    const QByteArray bodies[] = {"new", "page text of Zeta", {}, {}, "page text of alpha"};
    for (int id = 1; id <= 5; ++id) {
        ASSERT_TRUE(ds.Locate("ID", id, {}));
        EXPECT_EQ(ds.FieldByName("Body").IsNull(), id == 3 || id == 4) << id;
        EXPECT_EQ(ds.FieldByName("Body").AsBytes(), bodies[id - 1]) << id;
        EXPECT_EQ(ds.FieldByName("Notes").AsString(), id == 1 ? QStringLiteral("Notiz ü") : QString()) << id;
    }
    // The row another user deleted is read, and fails, as a lone read does.
    ASSERT_TRUE(ds.Locate("ID", 6, {}));
    // LoadColumn itself did not fail over the missing row; the error comes when its value is asked
    // for.
    EXPECT_THROW(ds.FieldByName("Body").AsBytes(), DatabaseError);
    EXPECT_THROW(ds.LoadColumn("Missing"), DatabaseError);
}

TEST_F(PagesTest, ASavedBlobLetGoIsReadAgainFromTheFile)
{
    ASSERT_TRUE(ds.Locate("ID", 2, {}));
    ds.Edit();
    ds.FieldByName("Body").SetAsBytes("saved");
    ds.FieldByName("Notes").SetAsString("noted");
    ds.Post();
    // Held after the save: what the file holds since is not seen.
    RawExec(File(), "UPDATE Pages SET Body = x'6F6C64', Notes = 'later' WHERE ID = 2");
    EXPECT_EQ(ds.FieldByName("Body").AsBytes(), QByteArray("saved"));
    // Drops the values held since the save, so the next read of Body and Notes goes to the file.
    // Title is not affected and keeps its value.
    ds.ForgetLazyValues();
    EXPECT_EQ(ds.FieldByName("Body").AsBytes(), QByteArray("old"));
    EXPECT_EQ(ds.FieldByName("Notes").AsString(), "later");
    EXPECT_EQ(ds.FieldByName("Title").AsString(), "Zeta");
    // A pending edit keeps its values.
    ds.Edit();
    ds.FieldByName("Body").SetAsBytes("pending");
    // During an edit the call must not touch the value set but not yet posted, or Post would lose
    // it.
    ds.ForgetLazyValues();
    EXPECT_EQ(ds.FieldByName("Body").AsBytes(), QByteArray("pending"));
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT Body FROM Pages WHERE ID = 2").toByteArray(), QByteArray("pending"));
}

TEST_F(PagesTest, EventsRunAndBeforeEventsCancelSilently)
{
    int scrolls = 0, posts = 0, deletes = 0;
    // The handlers are attached after SetUp has opened ds, so opening is not counted.
    ds.AfterScroll = [&](DataSet &) { ++scrolls; };
    ds.AfterPost = [&](DataSet &) { ++posts; };
    ds.AfterDelete = [&](DataSet &) { ++deletes; };
    ds.First();
    ds.Next();
    // First counts as a scroll even though the first row was current already; Next makes the
    // second.
    EXPECT_EQ(scrolls, 2);

    // Captured by reference, so one handler can refuse the first insert and let the next one
    // through.
    bool allowInsert = false;
    ds.BeforeInsert = [&](DataSet &) {
        if (!allowInsert)
            throw Abort();
    };
    // The exception reaches the caller, and the dataset is back in Browse on the row it was on.
    EXPECT_THROW(ds.Insert(), Abort);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    allowInsert = true;
    ds.Append();
    ds.FieldByName("Title").SetAsString("erlaubt");
    ds.BeforePost = [](DataSet &d) {
        if (d.FieldByName("Title").AsString() == "verboten")
            throw Abort();
    };
    ds.Post();
    EXPECT_EQ(posts, 1);
    ds.Edit();
    ds.FieldByName("Title").SetAsString("verboten");
    EXPECT_THROW(ds.Post(), Abort);
    // A post that was refused leaves the edit open with its values, so the caller has to Cancel or
    // try again.
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    ds.Cancel();
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Pages WHERE Title = 'verboten'").toInt(), 0);
    // The current row is the one appended above, so the table is back to its six rows.
    ds.Delete();
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Pages").toInt(), 6);

    // Data-source notifications wait while controls are disabled.
    int changes = 0;
    ds.OnDataChange = [&](DataSet &, Field *) { ++changes; };
    ds.DisableControls();
    // The calls are counted: two DisableControls need two EnableControls. After the first of these
    // the count of changes is still 0.
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
    }
    ds.EnableControls();
    EXPECT_EQ(changes, 0);
    ds.EnableControls();
    // The whole walk over the rows results in one notification, sent when the last EnableControls
    // takes effect.
    EXPECT_EQ(changes, 1);
}

TEST_F(PagesTest, CalculatedFieldsFollowTheirRow)
{
    DataSet tasks(&db);
    tasks.SetCommandText("select * from Pages order by ID");
    // Calculated fields must be added before Open; they are not part of the SELECT.
    tasks.AddCalcField("OK", FieldType::Integer);
    // Inside this handler a field may be set without Edit, though elsewhere that throws.
    tasks.OnCalcFields = [](DataSet &d) { d.FieldByName("OK").SetAsInteger(d.FieldByName("Sequence").AsInteger()); };
    tasks.Open();
    QList<int> ok;
    for (; !tasks.Eof(); tasks.Next())
        ok << tasks.FieldByName("OK").AsInteger();
    EXPECT_EQ(ok, QList<int>({10, 20, 10, 20, 30, 5}));
    tasks.First();
    tasks.Edit();
    tasks.FieldByName("Sequence").SetAsInteger(11);
    // The calculated value follows the change at once, before Post.
    EXPECT_EQ(tasks.FieldByName("OK").AsInteger(), 11);
    tasks.Post();
    // Locate works on a calculated field too: row 5 is the one with Sequence 30.
    EXPECT_TRUE(tasks.Locate("OK", 30, {}));
    EXPECT_EQ(tasks.FieldByName("ID").AsInteger(), 5);
    EXPECT_THROW(tasks.AddCalcField("Other", FieldType::String), DatabaseError); // only while closed
}

TEST_F(PagesTest, BookmarksSurviveSortingButNotDeletion)
{
    ds.Locate("ID", 3, {});
    const Bookmark b = ds.GetBookmark();
    // This puts row 3 first and row 5 last, so the bookmark has to follow the row itself and not
    // its position.
    ds.SetSort("Title DESC");
    ds.Last();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_THROW(ds.GotoBookmark(b), DatabaseError);
}

TEST_F(PagesTest, QueriesOverSeveralTablesAreReadOnly)
{
    for (const char *sql : {"select P.ID, Q.Title from Pages P, Pages Q where P.ID = Q.ID",
                            "select ParentID, count(*) as N from Pages group by ParentID",
                            "select distinct ParentID from Pages"}) {
        DataSet q(&db);
        q.SetCommandText(QString::fromLatin1(sql));
        q.Open();
        EXPECT_FALSE(q.CanModify()) << sql;
        // Refused when the edit begins, not only when it is posted.
        EXPECT_THROW(q.Edit(), DatabaseError) << sql;
    }
    DataSet images(&db);
    Exec({"CREATE TABLE Images (ImageName TEXT(255), ISize Integer, Used Integer, Missing LOGICAL)",
          "INSERT INTO Images VALUES ('a.png', 10, 1, NULL)", "INSERT INTO Images VALUES ('A.PNG', 20, 2, 1)",
          "INSERT INTO Images VALUES ('b.png', 30, 4, 0)"});
    images.SetCommandText("SELECT DISTINCT [ImageName], First(ISize) as ISize, Sum(Used) as Used, First(Missing) as "
                          "Missing FROM Images GROUP BY ImageName ORDER BY ImageName");
    images.Open();
    ASSERT_EQ(images.RecordCount(), 2); // the two spellings of a.png are one name
    // 1 for a.png and 2 for A.PNG are added up, as the column groups without case.
    EXPECT_EQ(images.FieldByName("Used").AsInteger(), 3);
    // First() takes both of its values from the same, first row of the group.
    const int size = images.FieldByName("ISize").AsInteger();
    EXPECT_TRUE(size == 10 || size == 20);
    EXPECT_EQ(images.FieldByName("Missing").IsNull(), size == 10);
}

TEST_F(PagesTest, FieldsAreFoundByNameWithoutCaseAndOutliveAReopen)
{
    EXPECT_EQ(ds.FindField("nope"), nullptr);
    // The addresses are compared, so this is one and the same Field object and not an equal copy.
    EXPECT_EQ(&ds.FieldByName("title"), &ds.FieldByName(u"TITLE"));
    try {
        ds.FieldByName("Nope");
        ADD_FAILURE();
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.Message().contains("Nope"));
    }
    // The reference is held through the steps below. It works again after Requery, throws while
    // the dataset is closed, and throws after a reopening whose query has no Title. The Field
    // object must therefore outlive Close.
    Field &title = ds.FieldByName("Title");
    ds.Requery();
    EXPECT_EQ(title.AsString(), QStringLiteral("äpfel"));
    ds.Close();
    EXPECT_THROW(title.AsString(), DatabaseError);
    ds.SetCommandText("select ID from Pages");
    ds.Open();
    EXPECT_THROW(title.AsString(), DatabaseError);
    EXPECT_EQ(ds.FieldCount(), 1);

    // An alias and an expression column; the alias can still be sorted on in SQL.
    ds.SetCommandText("select Title as Name, Sequence * 2 as Twice from Pages order by Name");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("Name").AsString(), "alpha");
    // The row titled alpha has Sequence 30, and twice that is 60.
    EXPECT_EQ(ds.FieldByName("Twice").AsInteger(), 60);
    EXPECT_TRUE(ds.FieldByName("Twice").ReadOnly());
    ds.Edit();
    // The new value goes to the column behind the alias, Title, and it reaches row 5 although the
    // query does not select ID.
    ds.FieldByName("Name").SetAsString("Alpha");
    ds.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT Title FROM Pages WHERE ID = 5").toString(), "Alpha");
}

// A command text is read from the schema once and its statement kept prepared: opening it
// again must still follow every change of the schema, and two datasets of one text open at
// once must each keep their own rows.
TEST_F(PagesTest, ACommandOpenedAgainFollowsTheSchemaAndKeepsItsOwnRows)
{
    const QString text = QStringLiteral("select * from Pages where ParentID = :P");
    DataSet a(&db), b(&db);
    for (DataSet *d : {&a, &b})
        d->SetCommandText(text);
    a.ParamByName("P").SetValue(0);
    a.Open();
    b.ParamByName("P").SetValue(5);
    b.Open();
    // a runs again after b has been opened with another parameter. Both have three rows, so the
    // count alone would not show a mix-up; the first titles do.
    a.Refresh();
    EXPECT_EQ(a.RecordCount(), 3);
    EXPECT_EQ(b.RecordCount(), 3);
    EXPECT_EQ(a.FieldByName("Title").AsString(), QStringLiteral("äpfel"));
    EXPECT_EQ(b.FieldByName("Title").AsString(), QStringLiteral("ωmega"));

    // A column added through this connection, then one added by another program.
    db.Execute(QStringLiteral("ALTER TABLE Pages ADD COLUMN Extra TEXT(10)"));
    a.Requery();
    ASSERT_NE(a.FindField("Extra"), nullptr);
    // The size comes from the declared type, TEXT(10).
    EXPECT_EQ(a.FieldByName("Extra").Size(), 10);
    RawExec(File(), QStringLiteral("ALTER TABLE Pages ADD COLUMN Other INTEGER"));
    b.Requery();
    EXPECT_NE(b.FindField("Other"), nullptr);
    // b was read again after the second column was added and a was not, so a is one field short.
    EXPECT_EQ(b.FieldCount(), a.FieldCount() + 1);

    // Another program makes the table again with other types and another key: the text
    // becomes a memo read on demand, and rows are written back by the new key.
    a.Close();
    b.Close();
    // Code is the key now and ID no longer exists, so writing by what was known of the old table
    // would fail.
    RawExec(File(), QStringLiteral("DROP TABLE Pages; CREATE TABLE Pages (Code TEXT(5) PRIMARY KEY, ParentID INTEGER, "
                                   "Title MEMO); INSERT INTO Pages VALUES ('k1', 0, 'memo text')"));
    a.ParamByName("P").SetValue(0);
    a.Open();
    ASSERT_EQ(a.FieldCount(), 3);
    EXPECT_EQ(a.FieldByName("Title").DataType(), FieldType::Memo);
    EXPECT_EQ(a.FieldByName("Title").AsString(), QStringLiteral("memo text"));
    a.Edit();
    a.FieldByName("Title").SetAsString(QStringLiteral("changed"));
    a.Post();
    EXPECT_EQ(RawScalar(File(), "SELECT Title FROM Pages WHERE Code = 'k1'").toString(), "changed");

    // A column added in a transaction that is rolled back, then another one: the schema
    // has the same version number both times (no dataset is open to be read again on the
    // rollback).
    ds.Close();
    db.BeginTrans();
    db.Execute(QStringLiteral("ALTER TABLE Pages ADD COLUMN Gone INTEGER"));
    a.Requery();
    EXPECT_NE(a.FindField("Gone"), nullptr);
    // Closed before the rollback, so that nothing reads the schema between the rollback and the
    // next ALTER TABLE.
    a.Close();
    db.RollbackTrans();
    db.Execute(QStringLiteral("ALTER TABLE Pages ADD COLUMN Kept INTEGER"));
    a.Open();
    // A check of the version number alone would take the remembered columns for current and still
    // offer Gone.
    EXPECT_EQ(a.FindField("Gone"), nullptr);
    EXPECT_NE(a.FindField("Kept"), nullptr);
    a.Close();

    // A file attached under a name, then another file under the same name.
    const QString one = PathOf(QStringLiteral("one.db")), two = PathOf(QStringLiteral("two.db"));
    // The table has the same name in both files but one column in the first and two in the second,
    // so stale columns would show.
    for (const QString &file : {one, two}) {
        Connection made;
        made.Open(file, OpenMode::Create);
        made.ExecuteScript(file == one ? QStringLiteral("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)")
                                       : QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT); INSERT INTO T VALUES (2, 'b')"));
    }
    DataSet c(&db);
    c.SetCommandText(QStringLiteral("select * from x.T"));
    for (const QString &file : {one, two}) {
        // ATTACH goes straight to the SQLite handle, so no method of db is told about it.
        ASSERT_EQ(sqlite3_exec(db.Handle(), ("ATTACH '" + file.toUtf8() + "' AS x").constData(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        c.Open();
        EXPECT_EQ(c.FieldCount(), file == one ? 1 : 2);
        EXPECT_EQ(c.FieldByName("A").AsInteger(), file == one ? 1 : 2);
        // Close comes before DETACH because SQLite refuses to detach a database that a running
        // statement is still reading.
        c.Close();
        ASSERT_EQ(sqlite3_exec(db.Handle(), "DETACH x", nullptr, nullptr, nullptr), SQLITE_OK);
    }
}

} // namespace
