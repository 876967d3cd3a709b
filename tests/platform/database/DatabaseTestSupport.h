#pragma once
// Shared parts of the database tests: a fixture with a fresh database file in a folder
// with a non-ASCII name, and access to a file through the plain SQLite library, as the
// standard sqlite3 tool sees it (without the layer's collation and functions).

#include "TempDir.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qv::test {

inline QVariant RawScalar(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    QVariant result;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                result = qlonglong(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                result = sqlite3_column_double(st, 0);
                break;
            case SQLITE_TEXT:
                result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                break;
            case SQLITE_BLOB:
                result = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
                break;
            default:
                break;
            }
        } else {
            ADD_FAILURE() << "raw query failed: " << sqlite3_errmsg(db) << " in " << sql.toStdString();
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

inline void RawExec(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
    sqlite3_free(err);
    sqlite3_close(db);
}

class DatabaseTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_file = PathOf(QStringLiteral("Projekt Ä.mdb"));
        db.Open(m_file, OpenMode::Create);
    }
    const QString &File() const { return m_file; }

    // Runs statements of the system's dialect, one per entry.
    void Exec(std::initializer_list<const char *> statements)
    {
        for (const char *s : statements)
            db.Execute(QString::fromUtf8(s));
    }

    Connection db;

private:
    QString m_file;
};

} // namespace qv::test
