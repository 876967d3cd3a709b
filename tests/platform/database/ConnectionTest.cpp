#include "DatabaseTestSupport.h"

#include "platform/database/DatabaseError.h"

#include <QDir>
#include <QThread>
#include <atomic>
#include <thread>

using namespace qv;
using qv::test::DatabaseTest;
using qv::test::RawScalar;
using qv::test::TempDirTest;

namespace {

QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DatabaseError &e) {
        return e.Message();
    }
    return {};
}

class BadFileTest : public TempDirTest {};

// Each damaged or foreign file gives a clear error naming it, and the file is left exactly
// as it was, with nothing created beside it.
TEST_F(BadFileTest, NamesTheFileAndChangesNothing)
{
    QString valid = PathOf("valid.mdb");
    {
        Connection c;
        c.Open(valid, OpenMode::Create);
        c.Execute("CREATE TABLE T (ID Counter, Body Memo)");
        for (int i = 0; i < 50; ++i)
            c.Execute("INSERT INTO T (Body) VALUES (:B)", {{"B", QString(2000, QChar(u'x'))}});
    }
    const QByteArray whole = ReadFile(valid);
    QByteArray jet(2048, '\0');
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    QByteArray randomBytes;
    for (int i = 0; i < 4096; ++i)
        randomBytes.append(char((i * 7919 + 13) % 251));

    struct Case {
        const char *name;
        QByteArray bytes;
        const char *expect;
    } cases[] = {
        {"truncated.mdb", whole.left(whole.size() / 2), "truncated"},
        {"random.mdb", randomBytes, "not an SQLite"},
        {"jet.mdb", jet, "Access (Jet)"},
        {"empty.mdb", QByteArray(), "empty"},
        {"header-only.mdb", whole.left(60), "truncated"},
    };
    for (const Case &c : cases) {
        const QString path = WriteFile(QString::fromLatin1(c.name), c.bytes);
        const QString msg = ErrorOf([&] { Connection db; db.Open(path); });
        EXPECT_TRUE(msg.contains(QString::fromLatin1(c.expect))) << c.name << ": " << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromLatin1(c.name))) << msg.toStdString();
        EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
    }
    const QString missing = PathOf("missing.mdb");
    const QString msg = ErrorOf([&] { Connection db; db.Open(missing); });
    EXPECT_TRUE(msg.contains("does not exist") && msg.contains("missing.mdb")) << msg.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(missing + "-journal"));

    QStringList expected = {"valid.mdb"};
    for (const Case &c : cases)
        expected << QString::fromLatin1(c.name);
    QStringList present = QDir(Dir()).entryList(QDir::Files);
    expected.sort();
    present.sort();
    EXPECT_EQ(present, expected);
}

TEST_F(DatabaseTest, RollbackLeavesNoRowAndTransactionsDoNotNest)
{
    Exec({"CREATE TABLE Links (LinkID Counter, LinkToCS TEXT(255))"});
    EXPECT_FALSE(db.InTransaction());
    db.BeginTrans();
    EXPECT_TRUE(db.InTransaction());
    EXPECT_TRUE(ErrorOf([&] { db.BeginTrans(); }).contains("cannot be nested"));
    db.Execute("INSERT INTO Links (LinkToCS) VALUES ('Intro')");
    db.RollbackTrans();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Links").toInt(), 0);
    EXPECT_THROW(db.CommitTrans(), DatabaseError);
    EXPECT_THROW(db.RollbackTrans(), DatabaseError);

    db.BeginTrans();
    EXPECT_EQ(db.Execute("INSERT INTO Links (LinkToCS) VALUES ('Intro')"), 1);
    db.CommitTrans();
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Links").toInt(), 1);
    EXPECT_EQ(db.Execute("CREATE TABLE Other (ID Counter)"), 0);
    EXPECT_EQ(db.Execute("DELETE * FROM Links WHERE LinkToCS = 'INTRO'"), 1);
}

TEST_F(DatabaseTest, SecondAuthorWaitsForTheWriterAndThenSucceeds)
{
    Exec({"CREATE TABLE Keys (ID Counter, Keyword TEXT(255))"});
    db.BeginTrans();
    db.Execute("INSERT INTO Keys (Keyword) VALUES ('first')");

    std::atomic<bool> started{false}, done{false};
    QString error;
    std::thread other([&] {
        try {
            Connection second;
            second.Open(File());
            second.SetBusyTimeout(60000);
            started = true;
            second.Execute("INSERT INTO Keys (Keyword) VALUES ('second')");
        } catch (const DatabaseError &e) {
            error = e.Message();
        }
        done = true;
    });
    // The writer holds its transaction until the second author is about to write; the
    // second cannot finish before the commit, however the threads are scheduled.
    while (!started)
        std::this_thread::yield();
    EXPECT_FALSE(done) << "the second author wrote past an open write transaction";
    db.CommitTrans();
    other.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Keys").toInt(), 2);

    // Without waiting, the failure says what happened.
    db.BeginTrans();
    Connection impatient;
    impatient.Open(File());
    impatient.SetBusyTimeout(0);
    const QString msg = ErrorOf([&] { impatient.Execute("INSERT INTO Keys (Keyword) VALUES ('third')"); });
    EXPECT_TRUE(msg.contains("locked by another user")) << msg.toStdString();
    db.RollbackTrans();
}

TEST_F(DatabaseTest, UsesARollbackJournal)
{
    EXPECT_EQ(RawScalar(File(), "PRAGMA journal_mode").toString(), "delete");
}

TEST_F(DatabaseTest, SqlComparesTextWithoutCaseForAllOfUnicode)
{
    Exec({"CREATE TABLE Keys (ID Counter, Keyword TEXT(255))", "CREATE INDEX ByKeyword ON Keys (Keyword)"});
    for (const char *k : {"äpfel", "ωmega", "Zeta", "Ωmega", "alpha", "Birne"})
        db.Execute("INSERT INTO Keys (Keyword) VALUES (:K)", {{"K", QString::fromUtf8(k)}});

    DataSet ds(&db);
    ds.SetCommandText("select * from Keys where Keyword = :K");
    ds.ParamByName("K").SetValue(QStringLiteral("ÄPFEL"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("Keyword").AsString(), QStringLiteral("äpfel"));

    ds.SetCommandText("select * from Keys where Keyword LIKE '%PFEL' or Keyword LIKE 'Ω*'");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.SetCommandText("select * from Keys order by Keyword");
    ds.Open();
    QStringList order;
    for (; !ds.Eof(); ds.Next())
        order << ds.FieldByName("Keyword").AsString().toLower();
    EXPECT_EQ(order, QStringList({"alpha", "birne", "zeta", "äpfel", "ωmega", "ωmega"}));

    ds.SetCommandText("select lower('ÄPFEL Ω') as L, upper('straße') as U");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("L").AsString(), QStringLiteral("äpfel ω"));
    EXPECT_EQ(ds.FieldByName("U").AsString(), QStringLiteral("STRASSE"));

    // The standard tool still opens and queries the file, with its own ASCII folding.
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Keys WHERE Keyword = 'ZETA'").toInt(), 1);
}

TEST_F(DatabaseTest, ListsTablesAndColumns)
{
    Exec({"CREATE TABLE Topics (ID Counter, Title TEXT(50), Body OleObject, Done LOGICAL, Modified DateTime)",
          "CREATE TABLE Images (PageID TEXT(20), ImageName TEXT(255), Used Integer, PRIMARY KEY (PageID, ImageName))",
          "CREATE TABLE KeysTopics (Keyword TEXT(100))"});
    EXPECT_EQ(db.GetTableNames(), QStringList({"Images", "KeysTopics", "Topics"}));
    EXPECT_TRUE(db.TableExists("topics"));
    EXPECT_FALSE(db.TableExists("Popups"));

    const std::vector<ColumnInfo> cols = db.GetColumns("Topics");
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].type, FieldType::AutoInc);
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_EQ(cols[1].type, FieldType::String);
    EXPECT_EQ(cols[1].size, 50);
    EXPECT_EQ(cols[1].collation, "NOCASE");
    EXPECT_EQ(cols[2].type, FieldType::Blob);
    EXPECT_EQ(cols[3].type, FieldType::Boolean);
    EXPECT_EQ(cols[4].type, FieldType::DateTime);
    const std::vector<ColumnInfo> img = db.GetColumns("Images");
    EXPECT_TRUE(img[0].primaryKey && img[1].primaryKey && !img[2].primaryKey);
    EXPECT_THROW(db.GetColumns("Nothing"), DatabaseError);
}

TEST_F(DatabaseTest, AutonumbersAreNeverReused)
{
    Exec({"CREATE TABLE Tasks (ID Counter, ToDo TEXT(255))"});
    DataSet ds(&db);
    ds.SetCommandText("Tasks");
    ds.Open();
    for (const char *t : {"one", "two", "three"}) {
        ds.Append();
        ds.FieldByName("ToDo").SetAsString(QString::fromLatin1(t));
        ds.Post();
    }
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    ds.Delete();
    ds.Append();
    ds.FieldByName("ToDo").SetAsString("four");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 4);
    // Also through SQL and after a compaction.
    db.Execute("DELETE * FROM Tasks WHERE ID = 4");
    const QString compact = PathOf("compacted.mdb");
    db.CompactInto(compact);
    Connection c2;
    c2.Open(compact);
    c2.Execute("INSERT INTO Tasks (ToDo) VALUES ('five')");
    EXPECT_EQ(RawScalar(compact, "SELECT max(ID) FROM Tasks").toInt(), 5);
}

TEST_F(DatabaseTest, CompactsIntoANewFileOnly)
{
    Exec({"CREATE TABLE T (ID Counter, Body OleObject)"});
    for (int i = 0; i < 20; ++i)
        db.Execute("INSERT INTO T (Body) VALUES (:B)", {{"B", QByteArray(10000, char(i))}});
    db.Execute("DELETE * FROM T WHERE ID > 2");
    const QString target = PathOf("Kompakt ü.mdb");
    db.CompactInto(target);
    EXPECT_LT(QFileInfo(target).size(), QFileInfo(File()).size());
    EXPECT_EQ(RawScalar(target, "SELECT count(*) FROM T").toInt(), 2);
    const QByteArray before = ReadFile(target);
    EXPECT_TRUE(ErrorOf([&] { db.CompactInto(target); }).contains("already exists"));
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files).size(), 2); // no partial file left
}

TEST_F(DatabaseTest, ReadOnlyConnectionRefusesWrites)
{
    Exec({"CREATE TABLE T (ID Counter, Name TEXT(10))", "INSERT INTO T (Name) VALUES ('a')"});
    db.Close();
    Connection ro;
    ro.Open(File(), OpenMode::ReadOnly);
    EXPECT_TRUE(ro.IsReadOnly());
    EXPECT_THROW(ro.Execute("DELETE * FROM T"), DatabaseError);
    DataSet ds(&ro);
    ds.SetCommandText("T");
    ds.Open();
    EXPECT_FALSE(ds.CanModify());
    EXPECT_THROW(ds.Edit(), DatabaseError);
}

TEST_F(DatabaseTest, DatasetsCloseWithTheirConnection)
{
    Exec({"CREATE TABLE T (ID Counter, Name TEXT(10))", "INSERT INTO T (Name) VALUES ('a')"});
    DataSet ds(&db);
    ds.SetCommandText("T");
    ds.Open();
    ds.Edit();
    ds.FieldByName("Name").SetAsString("b");
    db.Close(); // a pending edit goes with it
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(RawScalar(File(), "SELECT Name FROM T").toString(), "a");

    auto outliving = std::make_unique<DataSet>();
    {
        Connection c;
        c.Open(File());
        outliving->SetConnection(&c);
        outliving->SetCommandText("T");
        outliving->Open();
    }
    EXPECT_FALSE(outliving->Active());
    EXPECT_EQ(outliving->GetConnection(), nullptr);
    EXPECT_THROW(outliving->Open(), DatabaseError);
    outliving.reset();
}

TEST_F(DatabaseTest, RebuildsTablesForKeysCountersAndWiderText)
{
    Exec({"CREATE TABLE Images (PageID TEXT(20))", "ALTER TABLE Images ADD COLUMN ImageName TEXT(50)",
          "CREATE INDEX ByName ON Images (ImageName)", "INSERT INTO Images VALUES ('1', 'a.png')",
          "INSERT INTO Images VALUES ('1', 'b.png')"});
    db.Execute("ALTER TABLE Images ADD PRIMARY KEY(PageID, ImageName)");
    EXPECT_TRUE(db.GetColumns("Images")[1].primaryKey);
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM Images").toInt(), 2);
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM sqlite_master WHERE name = 'ByName'").toInt(), 1);
    EXPECT_THROW(db.Execute("INSERT INTO Images VALUES ('1', 'A.PNG')"), DatabaseError); // the key ignores case
    EXPECT_THROW(db.Execute("ALTER TABLE Images ADD PRIMARY KEY(ImageName)"), DatabaseError);

    db.Execute("ALTER TABLE Images ALTER COLUMN ImageName TEXT(255)");
    EXPECT_EQ(db.GetColumns("Images")[1].size, 255);
    db.Execute("ALTER TABLE Images ALTER COLUMN ImageName TEXT(10)"); // never narrowed
    EXPECT_EQ(db.GetColumns("Images")[1].size, 255);
    EXPECT_EQ(RawScalar(File(), "SELECT group_concat(ImageName) FROM Images").toString(), "a.png,b.png");

    // A key on a counter the table already has is what it has.
    Exec({"CREATE TABLE ProjectRegister (ID Counter)", "ALTER TABLE ProjectRegister ADD PRIMARY KEY(ID)"});

    Exec({"CREATE TABLE Multi (Who TEXT(50))", "INSERT INTO Multi VALUES ('a')", "INSERT INTO Multi VALUES ('b')"});
    db.Execute("ALTER TABLE Multi ADD COLUMN ID Counter");
    EXPECT_EQ(RawScalar(File(), "SELECT group_concat(ID || Who) FROM Multi").toString(), "1a,2b");
    db.Execute("INSERT INTO Multi (Who) VALUES ('c')");
    EXPECT_EQ(RawScalar(File(), "SELECT ID FROM Multi WHERE Who = 'c'").toInt(), 3);

    // Duplicates refuse a key and leave the table as it was.
    Exec({"CREATE TABLE KeysTopics (Keyword TEXT(100))", "INSERT INTO KeysTopics VALUES ('x')",
          "INSERT INTO KeysTopics VALUES ('X')"});
    EXPECT_THROW(db.Execute("ALTER TABLE KeysTopics ADD PRIMARY KEY(Keyword)"), DatabaseError);
    EXPECT_FALSE(db.GetColumns("KeysTopics")[0].primaryKey);
    EXPECT_EQ(RawScalar(File(), "SELECT count(*) FROM KeysTopics").toInt(), 2);
}

TEST_F(DatabaseTest, ParametersAreBoundNeverSpliced)
{
    Exec({"CREATE TABLE Keys (ID Counter, Keyword TEXT(255))"});
    const QString hostile = QStringLiteral("x'); DROP TABLE Keys; --");
    db.Execute("INSERT INTO Keys (Keyword) VALUES (:K)", {{"K", hostile}});
    EXPECT_EQ(RawScalar(File(), "SELECT Keyword FROM Keys").toString(), hostile);
    EXPECT_TRUE(ErrorOf([&] { db.Execute("DELETE * FROM Keys WHERE Keyword = :K"); }).contains("No value given"));
    EXPECT_TRUE(db.TableExists("Keys"));
}

} // namespace
