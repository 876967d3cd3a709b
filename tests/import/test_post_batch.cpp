// The one commit of a long run: a commit that fails reaches the run's caller instead of
// passing for done, and leaves no transaction open for later statements to vanish into.

#include "LogCapture.h"
#include "import/qv_PostBatch.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;
using qv::test::LogCapture;

namespace {

// A project file whose COMMIT fails while a row of C names no row of P: the deferred key
// is checked only at the commit, as a full disk or a lost lock fails it.
class PostBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db.Open(m_dir.filePath(QStringLiteral("p.mdb")), OpenMode::Create);
        Raw("PRAGMA foreign_keys = ON; CREATE TABLE P (ID INTEGER PRIMARY KEY);"
            "CREATE TABLE C (PID INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY DEFERRED);");
    }
    void Raw(const char *sql)
    {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db.Handle(), sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    int Count(const char *table)
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table;
        EXPECT_EQ(sqlite3_prepare_v2(m_db.Handle(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

    QTemporaryDir m_dir;
    Connection m_db;
};

TEST_F(PostBatchTest, AFailedCommitIsThrownToTheRunAndTakesItsRowsBack)
{
    {
        TPostBatch batch(m_db);
        ASSERT_TRUE(m_db.InTransaction());
        Raw("INSERT INTO P VALUES (1); INSERT INTO C VALUES (7);");
        EXPECT_THROW(batch.Commit(), std::exception);
        EXPECT_FALSE(m_db.InTransaction());
    } // the destructor has nothing left to do
    EXPECT_EQ(Count("P"), 0);
    // A later write is committed on its own, not swallowed by a transaction left open.
    Raw("INSERT INTO P VALUES (2);");
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Count("P"), 1);
}

TEST_F(PostBatchTest, ARunEndedByAnErrorCommitsInTheDestructorAndLogsAFailure)
{
    // What was posted before an error is kept...
    try {
        TPostBatch batch(m_db);
        Raw("INSERT INTO P VALUES (1);");
        throw std::runtime_error("a page could not be read");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Count("P"), 1);
    // ...and a commit that fails there is written to the log, never thrown from a destructor.
    LogCapture log;
    try {
        TPostBatch batch(m_db);
        Raw("INSERT INTO C VALUES (7);");
        throw std::runtime_error("a page could not be read");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("the rows of the run were not committed"))) << log.Lines().join(u'\n').toStdString();
    EXPECT_FALSE(m_db.InTransaction());
    EXPECT_EQ(Count("C"), 0);
}

TEST_F(PostBatchTest, InsideAnOpenTransactionTheBatchLeavesTheCommitToItsOwner)
{
    m_db.BeginTrans();
    {
        TPostBatch batch(m_db);
        Raw("INSERT INTO P VALUES (1);");
        batch.Commit();
        EXPECT_TRUE(m_db.InTransaction());
    }
    EXPECT_TRUE(m_db.InTransaction());
    m_db.CommitTrans();
    EXPECT_EQ(Count("P"), 1);
}

} // namespace
