// The file as other tools see it: SQLite's own NOCASE in the schema and indexes, Yes/No
// columns that are never Null, and what open datasets show after a rollback.
#include "DatabaseTestSupport.h"
#include "platform/database/NoCase.h"
#include "platform/database/UnicodeText.h"
#include "QStringPrinter.h"
#include "RequireTool.h"

#include <QProcess>
#include <QStandardPaths>
#include <sqlite3.h>

using namespace qv;
using qv::test::DatabaseTest;
using qv::test::RawExec;
using qv::test::RawScalar;

namespace {

// The standard sqlite3 tool: another program's reading of the file, which is what these
// tests compare the layer with (the same engine through our library could not disagree).
QString Tool(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {file, sql});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class FileHonesty : public DatabaseTest {
protected:
    void MakeKeysTopics()
    {
        Exec({"CREATE TABLE KeysTopics (ID Counter, Keyword TEXT(255), ContextString TEXT(255), Title TEXT(255))",
              "CREATE INDEX KeysTopicsKeyword ON KeysTopics (Keyword)",
              "CREATE INDEX KeysTopicsContextString ON KeysTopics (ContextString)"});
    }
    int LayerCount(const QString &sql, const QVariant &k)
    {
        DataSet ds(&db);
        ds.SetCommandText(sql);
        ds.ParamByName("K").SetValue(k);
        ds.Open();
        return ds.RecordCount();
    }
};

TEST_F(FileHonesty, TheToolAndTheLayerAgreeOnAccentedKeywords)
{
    QV_REQUIRE_TOOL(tool, "sqlite3", "sqlite3");
    MakeKeysTopics();
    for (const char *k : {"éa", "Éa", "ÉA", "ea", "éb", "Zeta"})
        db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, 'Intro')", {{"K", QString::fromUtf8(k)}});
    db.Close();
    EXPECT_EQ(Tool(File(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(Tool(File(), "SELECT count(*) FROM KeysTopics WHERE Keyword='éa'"), QStringLiteral("1"));
    EXPECT_EQ(Tool(File(), "SELECT count(*) FROM KeysTopics WHERE Keyword='ZETA'"), QStringLiteral("1"));

    // What the tool writes, the layer finds, in every case form and through the index.
    RawExec(File(), QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('äpfel', 'Äpfel')"));
    db.Open(File());
    const QString byKeyword = QStringLiteral("select * from KeysTopics where Keyword=:K");
    struct Case {
        const char *key;
        int rows;
    } cases[] = {{"ÉA", 3}, {"éa", 3}, {"ea", 1}, {"EA", 1}, {"ÄPFEL", 1}, {"äpfel", 1}, {"zeta", 1}, {"É", 0}, {"éab", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(LayerCount(byKeyword, QString::fromUtf8(c.key)), c.rows) << c.key;
    EXPECT_EQ(LayerCount(QStringLiteral("select * from KeysTopics where ContextString = :K and Keyword <> 'Zeta'"),
                         QStringLiteral("ÄPFEL")),
              1);
    // The same through Execute, a literal and the other comparisons.
    EXPECT_EQ(db.Execute("UPDATE KeysTopics SET Title = 'x' WHERE Keyword = 'ÉA'"), 3);
    EXPECT_EQ(db.Execute("UPDATE KeysTopics SET Title = 'y' WHERE Keyword <> :K", {{"K", QStringLiteral("ÉA")}}), 4);
    EXPECT_EQ(LayerCount(QStringLiteral("select * from KeysTopics where Keyword > :K"), QStringLiteral("ÉB")), 0);
    // An assignment is no comparison.
    EXPECT_EQ(db.Execute("UPDATE KeysTopics SET Title = 'z', ContextString = :K", {{"K", QStringLiteral("Über")}}), 7);
    EXPECT_EQ(db.Execute("UPDATE KeysTopics SET Title = 'w' WHERE ContextString = :K", {{"K", QStringLiteral("ÜBER")}}), 7);
    EXPECT_EQ(Tool(File(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

TEST_F(FileHonesty, OrderByIgnoresCaseForAllOfUnicodeAndKeepsItsDirection)
{
    MakeKeysTopics();
    for (const char *k : {"Éb", "éa", "b", "ÉC", "A", "ωmega", "Ωa"})
        db.Execute("INSERT INTO KeysTopics (Keyword) VALUES (:K)", {{"K", QString::fromUtf8(k)}});
    DataSet ds(&db);
    ds.SetCommandText("select * from KeysTopics order by Keyword DESC, ID");
    ds.Open();
    QStringList order;
    for (; !ds.Eof(); ds.Next())
        order << ds.FieldByName("Keyword").AsString();
    EXPECT_EQ(order, QStringList({"ωmega", "Ωa", "ÉC", "Éb", "éa", "b", "A"}));
    // What cannot be completed client-side (an expression) keeps SQLite's order.
    EXPECT_TRUE(detail::PlainOrderBy("SELECT * FROM K ORDER BY length(Keyword)").isEmpty());
    EXPECT_EQ(detail::PlainOrderBy("SELECT * FROM K AS k ORDER BY k.Keyword DESC, [ID] LIMIT 3"), "Keyword DESC, ID");
}

TEST_F(FileHonesty, TheIndexRangesHoldEveryCaseFormOfTheValueAndLittleElse)
{
    struct Case {
        const char *value;
        std::vector<const char *> forms; // equal without regard to case
        std::vector<const char *> others;
    } cases[] = {
        {"éa", {"éa", "ÉA", "Éa"}, {"éb", "ea", "éab", "É"}},
        {"xyzÄpfel 7", {"XYZäPFEL 7", "xyzÄpfel 7"}, {"xyzÄpfel 8", "xyzÖl", "xyzÄpfel 77"}},
        {"Äpfel ÖL", {"äpfel öl", "ÄPFEL ÖL"}, {"Äpfelx ÖL", "Öpfel ÖL"}},
        {"σοφία", {"ΣΟΦΊΑ", "ςοφία"}, {"τοφία"}},
        {"😀x", {"😀X"}, {"😀y"}},
    };
    for (const Case &c : cases) {
        const auto ranges = detail::FoldedRanges(QString::fromUtf8(c.value));
        ASSERT_FALSE(ranges.empty()) << c.value;
        // SQLite's NOCASE order: ASCII letters lowered, then code points.
        auto ascii = [](QString s) {
            for (QChar &ch : s)
                if (ch >= u'A' && ch <= u'Z')
                    ch = QChar(ch.unicode() + 32);
            return s;
        };
        auto inSome = [&](const QString &s) {
            for (const auto &r : ranges)
                if (CompareBinary(ascii(r.lo), ascii(s)) <= 0 && CompareBinary(ascii(s), ascii(r.hi)) < 0)
                    return true;
            return false;
        };
        for (const char *f : c.forms) {
            ASSERT_TRUE(EqualsNoCase(QString::fromUtf8(f), QString::fromUtf8(c.value))) << f;
            EXPECT_TRUE(inSome(QString::fromUtf8(f))) << c.value << " misses " << f;
        }
        // Texts that differ outside the narrowed part are left to the UNOCASE comparison;
        // these differ inside it and are not read at all.
        for (const char *o : c.others)
            EXPECT_FALSE(inSome(QString::fromUtf8(o))) << c.value << " reads " << o;
    }
}

TEST_F(FileHonesty, AnOlderFileWithUnicodeOrderedIndexesIsRebuiltAtOpen)
{
    QV_REQUIRE_TOOL(tool, "sqlite3", "sqlite3");
    db.Close();
    QFile::remove(File());
    // As earlier builds wrote it: NOCASE indexes in their own Unicode order.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(File()).constData(), &raw), SQLITE_OK);
    sqlite3_create_collation(raw, "NOCASE", SQLITE_UTF8, nullptr, [](void *, int na, const void *a, int nb, const void *b) {
        return CompareNoCaseUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
    });
    sqlite3_exec(raw,
                 "CREATE TABLE KeysTopics (ID INTEGER PRIMARY KEY, Keyword TEXT(255) COLLATE NOCASE);"
                 "CREATE INDEX KeysTopicsKeyword ON KeysTopics (Keyword);"
                 "INSERT INTO KeysTopics (Keyword) VALUES ('éa'), ('Éb'), ('ÉA'), ('ea');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    ASSERT_NE(Tool(File(), "PRAGMA integrity_check"), QStringLiteral("ok"));

    db.Open(File());
    EXPECT_EQ(Tool(File(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(LayerCount("select * from KeysTopics where Keyword=:K", QStringLiteral("ÉA")), 2);
}

TEST_F(FileHonesty, YesNoColumnsAddedToTablesWithRowsReadNo)
{
    Exec({"CREATE TABLE T (ID Counter, Name TEXT(50))", "INSERT INTO T (Name) VALUES ('a')", "INSERT INTO T (Name) VALUES ('b')"});
    for (const char *type : {"LOGICAL", "YESNO"}) {
        SCOPED_TRACE(type);
        const QString column = QStringLiteral("X") + QLatin1String(type);
        db.Execute(QStringLiteral("ALTER TABLE T ADD COLUMN %1 %2").arg(column, QLatin1String(type)));
        EXPECT_EQ(RawScalar(File(), QStringLiteral("select count(*) from T where %1=0").arg(column)).toInt(), 2);
        DataSet ds(&db);
        ds.SetCommandText(QStringLiteral("select * from T where %1=False").arg(column));
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), 2);
        ds.SetCommandText("select * from T");
        ds.SetFilter(column + QStringLiteral("=False"));
        ds.SetFiltered(true);
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), 2);
        for (const ColumnInfo &c : db.GetColumns("T"))
            if (c.name == column) {
                EXPECT_TRUE(c.notNull);
                EXPECT_EQ(c.defaultValue, QStringLiteral("0"));
            }
        // Clearing the field stores No, not Null.
        ds.SetFiltered(false);
        ds.First();
        ds.Edit();
        ds.FieldByName(column).Clear();
        ds.Post();
        EXPECT_EQ(RawScalar(File(), QStringLiteral("select count(*) from T where %1 is null").arg(column)).toInt(), 0);
    }
}

TEST_F(FileHonesty, AfterARollbackOpenDatasetsShowTheFile)
{
    Exec({"CREATE TABLE Keys (ID Counter, Keyword TEXT(255))", "INSERT INTO Keys (Keyword) VALUES ('first')",
          "INSERT INTO Keys (Keyword) VALUES ('second')"});
    DataSet keys(&db), other(&db);
    keys.SetCommandText("select * from Keys order by Keyword");
    keys.Open();
    other.SetCommandText("Keys");
    other.Open();
    ASSERT_TRUE(keys.Locate("Keyword", "second"));
    int changes = 0;
    keys.OnDataChange = [&](DataSet &, Field *) { ++changes; };

    db.BeginTrans();
    keys.Append();
    keys.FieldByName("Keyword").SetAsString("added");
    keys.Post();
    db.Execute("DELETE * FROM Keys WHERE Keyword = 'first'");
    other.Refresh();
    EXPECT_EQ(keys.RecordCount(), 3);
    keys.Locate("Keyword", "second");
    db.RollbackTrans();

    EXPECT_EQ(keys.RecordCount(), RawScalar(File(), "select count(*) from Keys").toInt());
    EXPECT_EQ(keys.RecordCount(), 2);
    EXPECT_FALSE(keys.Locate("Keyword", "added"));
    EXPECT_EQ(other.RecordCount(), 2) << "a row deleted inside the transaction is back";
    EXPECT_GT(changes, 0) << "views of the dataset hear of it";

    // The current row is kept where it still exists.
    keys.Locate("Keyword", "second");
    db.BeginTrans();
    keys.Append();
    keys.FieldByName("Keyword").SetAsString("zz");
    keys.Post();
    keys.Locate("Keyword", "second");
    db.RollbackTrans();
    EXPECT_EQ(keys.FieldByName("Keyword").AsString(), QStringLiteral("second"));
}

} // namespace

namespace {

TEST_F(FileHonesty, ABackupCopyHoldsWhatIsCommittedWhileTheProjectStaysOpen)
{
    Exec({"CREATE TABLE Topics (ID Counter, Title TEXT(255), RV OleObject)"});
    db.Execute("INSERT INTO Topics (Title, RV) VALUES ('kept', :B)", {{"B", QByteArray(50000, 'x')}});
    DataSet topics(&db);
    topics.SetCommandText("Topics");
    topics.Open();
    const QString copy = PathOf(QStringLiteral("Backup of [Projekt Ä].mdb"));
    WriteFile(QStringLiteral("Backup of [Projekt Ä].mdb"), "an older copy");

    db.BeginTrans();
    db.Execute("INSERT INTO Topics (Title) VALUES ('not yet committed')");
    db.BackupTo(copy);
    db.CommitTrans();
    EXPECT_TRUE(topics.Active()) << "the project stays open";
    EXPECT_EQ(RawScalar(copy, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    EXPECT_EQ(RawScalar(copy, "SELECT group_concat(Title) FROM Topics").toString(), QStringLiteral("kept"));
    EXPECT_EQ(RawScalar(copy, "SELECT length(RV) FROM Topics").toInt(), 50000);
    EXPECT_EQ(RawScalar(copy, "PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    EXPECT_EQ(QDir(Dir()).entryList({"*.part"}, QDir::Files).size(), 0);
}

// A copy that cannot be made says why in words, besides the message for the log that names
// both files: another program's lock that outlasts the wait, a folder where the copy should
// go, a folder that is not there. Nothing is left under the copy's name or beside it.
TEST_F(FileHonesty, AFailedBackupCopySaysWhy)
{
    Exec({"CREATE TABLE Topics (ID Counter, Title TEXT(255))"});
    db.Execute("INSERT INTO Topics (Title) VALUES ('kept')");
    db.SetBusyTimeout(300);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(File()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QDir().mkpath(PathOf("folder.mdb"));
    const struct {
        const char *name;
        QString target, reason;
        bool locked;
    } cases[] = {
        {"locked", PathOf("copy.mdb"), QStringLiteral("the database is locked by another user (waited 0.3 s); try again once they have saved"), true},
        {"a folder in the way", PathOf("folder.mdb"), QStringLiteral("a folder of that name is in the way"), false},
        {"no folder", PathOf("missing/copy.mdb"), QStringLiteral("the folder does not exist"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.locked) {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        try {
            db.BackupTo(c.target);
            ADD_FAILURE() << "the copy was made";
        } catch (const DatabaseError &e) {
            EXPECT_EQ(ReasonOf(e), c.reason);
            EXPECT_TRUE(e.Message().contains(c.target)) << e.Message().toStdString();
            EXPECT_EQ(c.locked, dynamic_cast<const DatabaseBusyError *>(&e) != nullptr);
        }
        if (c.locked)
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        EXPECT_FALSE(QFileInfo(c.target).isFile());
    }
    sqlite3_close_v2(other);
    EXPECT_EQ(QDir(Dir()).entryList({"*.part"}, QDir::Files).size(), 0);
    // Let go, the same copy is made.
    db.BackupTo(PathOf("copy.mdb"));
    EXPECT_EQ(RawScalar(PathOf("copy.mdb"), "SELECT Title FROM Topics").toString(), QStringLiteral("kept"));
}

TEST_F(FileHonesty, AClosedProjectIsCompactedThroughItsOwnConnection)
{
    Exec({"CREATE TABLE Topics (ID Counter, Title TEXT(255), RV OleObject)"});
    for (int i = 0; i < 20; ++i)
        db.Execute("INSERT INTO Topics (Title, RV) VALUES ('t', :B)", {{"B", QByteArray(20000, 'x')}});
    db.Execute("DELETE * FROM Topics WHERE ID > 2");
    db.Close();
    const QString compact = PathOf(QStringLiteral("Projekt Ä1.mdb"));
    Connection::CompactFile(File(), compact);
    EXPECT_LT(QFileInfo(compact).size(), QFileInfo(File()).size());
    EXPECT_EQ(RawScalar(compact, "SELECT count(*) FROM Topics").toInt(), 2);
    EXPECT_THROW(Connection::CompactFile(File(), compact), DatabaseError) << "an existing file is never overwritten";
    EXPECT_THROW(Connection::CompactFile(PathOf("missing.mdb"), PathOf("x.mdb")), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(PathOf("x.mdb")));
}

} // namespace
