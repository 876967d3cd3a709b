#pragma once
// A connection to one project database: an SQLite 3 file (the file names keep their
// ".mdb" extension; the extension names the role, not the engine).
//
//   qv::Connection db;
//   db.Open(fileName);                       // read-write, the file must exist
//   db.Execute("DELETE * from TranslatedTopics where TrLanguage=:X", {{"X", lang}});
//
// Every connection registers a Unicode UNOCASE collation (UnicodeText.h), LIKE, lower/upper and the
// First/Last aggregates; uses a rollback journal (safe on shared folders) and a busy timeout,
// so that a second author waits for a writer instead of failing. Statements are written in
// the system's SQL dialect and translated (see JetSql.h).
//
// One connection is used by one thread at a time; two authors are two connections.

#include "platform/database/Field.h"
#include "platform/database/Parameters.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class DataSet;
namespace detail {
struct LoadShape;
}

// The schema versions of the databases of a connection (main, temp and each attached one, by
// name and file): two equal stamps mean that no table, column or index changed in between.
struct SchemaStamp {
    std::vector<qint64> versions;
    QByteArray databases;
    bool operator==(const SchemaStamp &) const = default;
};

enum class OpenMode {
    ReadWrite, // the file must exist and be an SQLite database
    ReadOnly,
    Create,    // as ReadWrite, creating an empty database when the file does not exist
};

struct ColumnInfo {
    QString name;
    QString declaredType; // as the table declares it, e.g. "TEXT(50)"
    FieldType type = FieldType::Unknown;
    int size = 0;         // declared text length, 0 when none
    bool primaryKey = false;
    bool autoIncrement = false;
    bool notNull = false;
    QString collation;    // "NOCASE", "BINARY", ...
    QString defaultValue; // as declared, empty when none
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Throws DatabaseError naming the file when it is missing (nothing is created), empty,
    // truncated, not an SQLite database (a Jet/Access file is named as such) or damaged.
    // An open connection is closed first.
    void Open(const QString &fileName, OpenMode mode = OpenMode::ReadWrite);
    // Closes the datasets on this connection (pending edits are dropped) and rolls back an
    // open transaction.
    void Close();
    bool Connected() const { return m_db != nullptr; }
    const QString &FileName() const { return m_fileName; }
    bool IsReadOnly() const { return m_readOnly; }
    // The last Open found a rollback journal left by a run that did not finish (a killed
    // program, a lost disk) and SQLite rolled it back: that run's change is undone.
    bool RolledBackJournal() const { return m_rolledBack; }

    // How long a statement waits for another connection's lock before it fails.
    void SetBusyTimeout(int milliseconds);
    int BusyTimeout() const { return m_busyMs; }

    // One level only: BeginTrans inside a transaction throws. Returns the level (1).
    // RollbackTrans refreshes the open datasets of the connection that are not editing.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // Runs one statement of the system's dialect with bound parameters; returns the number
    // of rows changed.
    int Execute(const QString &sql, const ParameterList &params = {});
    // Runs a script of SQLite statements as they stand (schema scripts), in one transaction.
    void ExecuteScript(const QString &sqliteScript);

    // User tables, ordered by name without regard to case.
    QStringList GetTableNames() const;
    bool TableExists(const QString &table) const;
    // Columns in table order; throws for a missing table.
    std::vector<ColumnInfo> GetColumns(const QString &table) const;

    // Writes a compacted copy to newFile, which must not exist; the copy appears under its
    // name only when complete.
    void CompactInto(const QString &newFile);
    // The same for a database that no connection of the program has open (a project the
    // author has just closed), through a connection of its own.
    static void CompactFile(const QString &file, const QString &newFile);
    // A consistent copy of the open database, page by page through SQLite's backup interface,
    // for backups and uploads while the project stays open: what committed transactions
    // hold, without an open transaction's changes. The copy replaces newFile only when it
    // is complete. Other authors may go on writing meanwhile (the copy restarts then).
    void BackupTo(const QString &newFile);
    // The same for a database that no connection of the program has open (a project the
    // author has just closed, which other authors may still be writing into).
    static void BackupFile(const QString &file, const QString &newFile);

    qint64 LastInsertRowId() const;
    sqlite3 *Handle() const { return m_db; }

    // Layer internals, used by DataSet and Command.
    sqlite3_stmt *Prepare(const QString &sql, bool cache);
    void Release(const QString &sql, sqlite3_stmt *st, bool cache);
    [[noreturn]] void Fail(int rc, const QString &context) const;
    void CheckConnected() const;
    void BindParameters(sqlite3_stmt *st, const ParameterList &params) const;
    // What DataSet found out about the query of a command text (its columns, their types,
    // the key, the statement that reads the rows), kept as long as the schema stays the same.
    SchemaStamp ReadSchemaStamp();
    // Makes statements prepared from now on see the schema as the files hold it.
    void RefreshSchema();
    std::shared_ptr<const detail::LoadShape> FindLoadShape(const QString &commandText, const SchemaStamp &stamp);
    void KeepLoadShape(const QString &commandText, const SchemaStamp &stamp, std::shared_ptr<const detail::LoadShape> shape);

private:
    friend class DataSet;
    void Attach(DataSet *ds);
    void Detach(DataSet *ds);
    void ExecPlain(const QString &sql);
    void RepairFile();
    void RebuildTable(const QString &table, const std::function<QString(const QString &createSql)> &edit,
                      const QString &counterColumn);
    void AddPrimaryKey(const QString &table, const QStringList &columns);
    void AddCounterColumn(const QString &table, const QString &column);
    void WidenTextColumn(const QString &table, const QString &column, int size);
    void ClearStatementCache();

    sqlite3 *m_db = nullptr;
    QString m_fileName;
    bool m_readOnly = false;
    bool m_rolledBack = false;
    bool m_userTransaction = false;
    int m_busyMs = 20000;
    std::vector<DataSet *> m_datasets;
    QHash<QString, sqlite3_stmt *> m_cache;
    QHash<QString, std::shared_ptr<const detail::LoadShape>> m_shapes;
    SchemaStamp m_shapeStamp;
};

// For a walk that reads many rows a field at a time (the fields of a text wait until they are
// asked for): each such read alone takes the file's lock, looks at the file and lets the lock
// go again. One read statement kept open holds the lock across the walk instead; LetOthersIn
// lets it go when it has been held `holdMs`, so that another author's change waits no longer.
// Where the lock cannot be had (busy, no connection) the reads take it one by one, as without.
class ReadScope {
public:
    explicit ReadScope(Connection &db, int holdMs = 200);
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;
    void LetOthersIn();

private:
    void Take();
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
    int m_holdMs;
    QElapsedTimer m_held;
};

// A statement with parameters kept for repeated use, as the data module's commands are.
class Command {
public:
    explicit Command(Connection *connection = nullptr) : m_connection(connection) {}
    void SetConnection(Connection *c) { m_connection = c; }
    Connection *GetConnection() const { return m_connection; }
    // Setting the text replaces the parameter list by the text's parameters.
    void SetCommandText(const QString &sql);
    const QString &CommandText() const { return m_sql; }
    ParameterList &Parameters() { return m_params; }
    int Execute();

private:
    Connection *m_connection;
    QString m_sql;
    ParameterList m_params;
};

} // namespace qv
