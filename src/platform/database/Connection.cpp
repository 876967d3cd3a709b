#include "platform/database/Connection.h"

#include "platform/database/DataSet.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/JetSql.h"
#include "platform/database/NoCase.h"
#include "platform/database/SqlFunctions.h"
#include "platform/database/Statement.h"
#include "platform/database/UnicodeText.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Log.h"

#include <cerrno>
#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <sqlite3.h>

namespace qv {

namespace {

QString Quoted(const QString &file)
{
    return QStringLiteral("\u201C%1\u201D").arg(QDir::toNativeSeparators(file));
}

quint32 BigEndian32(const QByteArray &b, int at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
        | quint32(uchar(b[at + 3]));
}

// A rollback journal that still holds a transaction: its header begins with the magic
// SQLite writes (committing deletes the file, or zeroes or truncates its header).
bool JournalHoldsTransaction(const QString &databasePath)
{
    QFile j(databasePath + QStringLiteral("-journal"));
    if (!j.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return j.read(8) == magic;
}

// Looks at the file before SQLite does, so that a wrong or damaged file is named clearly and
// nothing is created or changed in its place. Returns true when a new database is to be made.
bool CheckDatabaseFile(const QString &path, OpenMode mode)
{
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (mode == OpenMode::Create)
            return true;
        throw DatabaseError(QStringLiteral("The database %1 does not exist.").arg(Quoted(path)));
    }
    if (!fi.isFile())
        throw DatabaseFormatError(QStringLiteral("%1 is not a database file.").arg(Quoted(path)));
    const qint64 size = fi.size();
    if (size == 0) {
        if (mode == OpenMode::Create)
            return true;
        throw DatabaseFormatError(QStringLiteral("The database %1 is empty (0 bytes); it is not a project database.")
                                .arg(Quoted(path)));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("The database %1 cannot be read: %2").arg(Quoted(path), f.errorString()));
    const QByteArray head = f.read(100);
    f.close();

    if (head.size() >= 19 && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB"))
        throw DatabaseFormatError(QStringLiteral("%1 is a Microsoft Access (Jet) database. Project databases are SQLite "
                                           "files now; the file has to be converted before it can be opened.")
                                .arg(Quoted(path)));
    static const QByteArray magic("SQLite format 3\0", 16);
    if (!head.startsWith(magic))
        throw DatabaseFormatError(QStringLiteral("%1 is not a project database (it is not an SQLite 3 file).").arg(Quoted(path)));
    if (head.size() < 100)
        throw DatabaseDamagedError(QStringLiteral("The database %1 is damaged: the file is truncated.").arg(Quoted(path)));

    quint32 pageSize = (quint32(uchar(head[16])) << 8) | quint32(uchar(head[17]));
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw DatabaseDamagedError(QStringLiteral("The database %1 is damaged: its header is invalid.").arg(Quoted(path)));
    // A hot journal may still restore the file's length; SQLite rolls it back on open.
    if (!QFileInfo::exists(path + QStringLiteral("-journal"))) {
        const quint32 change = BigEndian32(head, 24);
        const quint32 pages = BigEndian32(head, 28);
        const quint32 validFor = BigEndian32(head, 92);
        if (size % pageSize != 0 || (validFor == change && pages > 0 && size < qint64(pages) * pageSize))
            throw DatabaseDamagedError(QStringLiteral("The database %1 is damaged: the file is truncated.").arg(Quoted(path)));
    }
    return false;
}

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    try {
        Close();
    } catch (...) {
        // Close reports nothing that a destructor could act on.
    }
    // Datasets that outlive their connection are left without one rather than dangling.
    for (DataSet *ds : m_datasets)
        ds->m_conn = nullptr;
}

void Connection::Open(const QString &fileName, OpenMode mode)
{
    Close();
    m_rolledBack = false;
    const bool create = CheckDatabaseFile(fileName, mode);
    const bool journalBefore = !create && JournalHoldsTransaction(fileName);
    int flags = mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    auto failOpen = [&](const QString &what) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
            throw DatabaseBusyError(QStringLiteral("The database %1 cannot be opened (%2): %3").arg(Quoted(fileName), what, msg),
                                    QStringLiteral("the project is locked by another program"));
        throw DatabaseError(QStringLiteral("The database %1 cannot be opened (%2): %3").arg(Quoted(fileName), what, msg));
    };
    if (rc != SQLITE_OK)
        failOpen(QStringLiteral("open"));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, m_busyMs);
    if ((rc = detail::RegisterSqlFunctions(db)) != SQLITE_OK)
        failOpen(QStringLiteral("functions"));
    // A rolled-back change of the schema gives its version number back, and the next change
    // takes the same number: what was read of the schema inside the transaction is dropped.
    sqlite3_rollback_hook(db, [](void *self) { static_cast<Connection *>(self)->m_shapes.clear(); }, this);

    // Reading the schema is the first real access: a damaged file fails here.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int primary = rc & 0xFF;
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
            sqlite3_close_v2(db);
            throw DatabaseDamagedError(QStringLiteral("The database %1 is damaged and cannot be opened.").arg(Quoted(fileName)));
        }
        failOpen(QStringLiteral("schema"));
    }
    // The first read rolls a hot journal back; one that another connection's transaction
    // still owns stays where it is.
    m_rolledBack = journalBefore && !JournalHoldsTransaction(fileName);
    if (mode != OpenMode::ReadOnly) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            const QString jm = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            if (jm.compare(u"delete", Qt::CaseInsensitive) != 0)
                LogLine(QStringLiteral("Database %1 stays in journal mode %2").arg(Quoted(fileName), jm));
        }
        sqlite3_finalize(st);
    }
    m_db = db;
    m_fileName = fileName;
    // A write-protected file opens read-only even when writing was asked for.
    m_readOnly = mode == OpenMode::ReadOnly || sqlite3_db_readonly(db, "main") == 1;
    m_userTransaction = false;
    if (!m_readOnly)
        RepairFile();
}

namespace {
// user_version of a file whose indexes and Yes/No columns are as this layer writes them.
constexpr int kRepairedFile = 1;
} // namespace

void Connection::RepairFile()
{
    int version = 0;
    {
        detail::Statement st(*this, QStringLiteral("PRAGMA user_version"), false);
        if (st.Step())
            version = sqlite3_column_int(st.get(), 0);
    }
    if (version >= kRepairedFile)
        return;
    try {
        ExecPlain(QStringLiteral("BEGIN IMMEDIATE"));
        // Earlier builds ordered NOCASE indexes by their own Unicode folding, which other
        // tools read as damage; rebuilt under SQLite's NOCASE they are sound for both.
        ExecPlain(QStringLiteral("REINDEX NOCASE"));
        // Yes/No columns added to existing tables left their old rows Null; a Yes/No value is
        // never Null, and "x=False" must find those rows.
        int fixed = 0;
        for (const QString &table : GetTableNames()) {
            for (const ColumnInfo &c : GetColumns(table)) {
                if (c.type != FieldType::Boolean)
                    continue;
                ExecPlain(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %2 IS NULL")
                              .arg(jetsql::SqlName(table), jetsql::SqlName(c.name)));
                fixed += sqlite3_changes(m_db);
            }
        }
        ExecPlain(QStringLiteral("PRAGMA user_version = %1").arg(kRepairedFile));
        ExecPlain(QStringLiteral("COMMIT"));
        if (fixed > 0)
            LogLine(QStringLiteral("Database %1: %2 empty Yes/No values set to No").arg(Quoted(m_fileName)).arg(fixed));
    } catch (const std::exception &e) {
        if (InTransaction())
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Another author may hold the file; the repair waits for the next open.
        LogLine(QStringLiteral("Database %1 not repaired: %2").arg(Quoted(m_fileName), QString::fromUtf8(e.what())));
    }
}

void Connection::Close()
{
    if (!m_db)
        return;
    // Copy: closing a dataset does not detach it, but be safe against re-entry.
    const std::vector<DataSet *> sets = m_datasets;
    for (DataSet *ds : sets)
        ds->Close();
    ClearStatementCache();
    if (InTransaction())
        LogLine(QStringLiteral("Closing %1 with an open transaction: it is rolled back").arg(Quoted(m_fileName)));
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_userTransaction = false;
}

void Connection::SetBusyTimeout(int milliseconds)
{
    m_busyMs = std::max(0, milliseconds);
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyMs);
}

void Connection::CheckConnected() const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The database connection is not open"));
}

namespace {
// What failed, in words an author can act on.
QString ReasonFor(int primary, const QString &engineText)
{
    switch (primary) {
    case SQLITE_FULL: return QStringLiteral("the disk is full");
    case SQLITE_READONLY: return QStringLiteral("the project file cannot be written to (it is read-only)");
    case SQLITE_IOERR: return QStringLiteral("the disk could not be read or written");
    case SQLITE_CANTOPEN: return QStringLiteral("the project file could not be opened");
    case SQLITE_PERM: return QStringLiteral("this user may not write to the project file");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("the project file is damaged");
    default: return engineText;
    }
}

// Why the copy's file could not be made or take its name, in words.
QString CopyWriteReason(int errnum)
{
    if (errnum == EISDIR)
        return QStringLiteral("a folder of that name is in the way");
    if (errnum == EACCES || errnum == EPERM)
        return QStringLiteral("this user may not write to that folder");
    if (errnum == ENOENT || errnum == ENOTDIR)
        return QStringLiteral("the folder does not exist");
    return WriteErrorText(errnum);
}
} // namespace

QString ReasonOf(const std::exception &error)
{
    const auto *db = dynamic_cast<const DatabaseError *>(&error);
    QString reason = db ? db->Reason() : QString::fromUtf8(error.what());
    // The reason goes inside a sentence of the caller's, which has its own full stop.
    while (reason.endsWith(u'.') && !reason.endsWith(QStringLiteral("...")))
        reason.chop(1);
    return reason.trimmed();
}

void Connection::Fail(int rc, const QString &context) const
{
    const int primary = rc & 0xFF;
    QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        msg = QStringLiteral("the database is locked by another user (waited %1 s)").arg(m_busyMs / 1000.0);
        throw DatabaseBusyError(QStringLiteral("%1 in %2: %3").arg(msg, Quoted(m_fileName), context), ReasonFor(primary, msg));
    } else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        throw DatabaseDamagedError(QStringLiteral("the database is damaged (%1) in %2: %3").arg(msg, Quoted(m_fileName), context),
                                   ReasonFor(primary, msg));
    // The statement is for the log; the reason is what the author is told.
    throw DatabaseError(QStringLiteral("%1 in %2: %3").arg(msg, Quoted(m_fileName), context), ReasonFor(primary, msg));
}

sqlite3_stmt *Connection::Prepare(const QString &sql, bool cache)
{
    CheckConnected();
    if (cache) {
        if (auto it = m_cache.find(sql); it != m_cache.end()) {
            sqlite3_stmt *st = it.value();
            m_cache.erase(it); // in use until Release
            return st;
        }
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &st, &tail);
    if (rc != SQLITE_OK)
        Fail(rc, sql);
    if (!st)
        throw DatabaseError(QStringLiteral("Empty statement: %1").arg(sql));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        throw DatabaseError(QStringLiteral("Only one statement can be run at a time: %1").arg(sql));
    }
    return st;
}

void Connection::Release(const QString &sql, sqlite3_stmt *st, bool cache)
{
    if (!st)
        return;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (cache && m_db && m_cache.size() < 64 && !m_cache.contains(sql))
        m_cache.insert(sql, st);
    else
        sqlite3_finalize(st);
}

void Connection::ClearStatementCache()
{
    for (sqlite3_stmt *st : std::as_const(m_cache))
        sqlite3_finalize(st);
    m_cache.clear();
    m_shapes.clear();
}

SchemaStamp Connection::ReadSchemaStamp()
{
    CheckConnected();
    SchemaStamp stamp;
    for (int i = 0;; ++i) {
        const char *name = sqlite3_db_name(m_db, i);
        if (!name)
            break;
        if (i >= 2) { // attached: another file may come under the same name
            const char *file = sqlite3_db_filename(m_db, name);
            stamp.databases += name;
            stamp.databases += '\0';
            stamp.databases += file ? file : "";
            stamp.databases += '\0';
        }
        detail::Statement st(*this, QStringLiteral("PRAGMA %1.schema_version").arg(jetsql::SqlName(QString::fromUtf8(name))));
        stamp.versions.push_back(st.Step() ? sqlite3_column_int64(st.get(), 0) : -1);
    }
    return stamp;
}

void Connection::RefreshSchema()
{
    CheckConnected();
    // A statement is prepared from the schema SQLite read last, which another program may
    // have changed since; reading each schema table checks and reloads it.
    for (int i = 0;; ++i) {
        const char *name = sqlite3_db_name(m_db, i);
        if (!name)
            break;
        detail::Statement st(*this, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE 0")
                                        .arg(jetsql::SqlName(QString::fromUtf8(name))));
        st.Step();
    }
}

std::shared_ptr<const detail::LoadShape> Connection::FindLoadShape(const QString &commandText, const SchemaStamp &stamp)
{
    if (!(stamp == m_shapeStamp)) {
        m_shapes.clear();
        m_shapeStamp = stamp;
        return nullptr;
    }
    return m_shapes.value(commandText);
}

void Connection::KeepLoadShape(const QString &commandText, const SchemaStamp &stamp,
                               std::shared_ptr<const detail::LoadShape> shape)
{
    if (!(stamp == m_shapeStamp)) {
        m_shapes.clear();
        m_shapeStamp = stamp;
    }
    // Command texts with their values written in come once each: the set starts again
    // rather than growing with them.
    if (m_shapes.size() >= 256)
        m_shapes.clear();
    m_shapes.insert(commandText, std::move(shape));
}

void Connection::BindParameters(sqlite3_stmt *st, const ParameterList &params) const
{
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char *raw = sqlite3_bind_parameter_name(st, i);
        const Parameter *p = nullptr;
        QString shown;
        if (raw && (raw[0] == ':' || raw[0] == '@' || raw[0] == '$')) {
            shown = QString::fromUtf8(raw);
            p = params.FindParam(shown.mid(1));
        } else {
            shown = QStringLiteral("%1").arg(i);
            if (i - 1 < params.Count())
                p = &params[i - 1];
        }
        if (!p || !p->Assigned())
            throw DatabaseError(QStringLiteral("No value given for parameter %1").arg(shown));
        if (const int rc = detail::BindVariant(st, i, p->Value()); rc != SQLITE_OK)
            Fail(rc, QStringLiteral("binding parameter %1").arg(shown));
    }
}

void Connection::ExecPlain(const QString &sql)
{
    detail::Statement st(*this, sql, false);
    while (st.Step()) {
    }
}

int Connection::BeginTrans()
{
    CheckConnected();
    if (InTransaction())
        throw DatabaseError(QStringLiteral("A transaction is already open on %1; transactions cannot be nested.")
                                .arg(Quoted(m_fileName)));
    // IMMEDIATE takes the write lock now, waiting for another writer, instead of failing
    // later when a reader turns into a writer.
    ExecPlain(QStringLiteral("BEGIN IMMEDIATE"));
    m_userTransaction = true;
    return 1;
}

void Connection::CommitTrans()
{
    CheckConnected();
    if (!InTransaction())
        throw DatabaseError(QStringLiteral("No transaction is open on %1.").arg(Quoted(m_fileName)));
    ExecPlain(QStringLiteral("COMMIT"));
    m_userTransaction = false;
}

void Connection::RollbackTrans()
{
    CheckConnected();
    if (!InTransaction())
        throw DatabaseError(QStringLiteral("No transaction is open on %1.").arg(Quoted(m_fileName)));
    ExecPlain(QStringLiteral("ROLLBACK"));
    m_userTransaction = false;
    // The rows that the open datasets posted inside the transaction are gone from the file:
    // they show the file again, on the row they were on where it still exists. A dataset
    // with an edit pending keeps it; the edit is not in the file either.
    const std::vector<DataSet *> sets = m_datasets;
    for (DataSet *ds : sets) {
        if (!ds->Active() || ds->State() != DataSetState::Browse)
            continue;
        try {
            ds->Load(true);
        } catch (const std::exception &e) {
            LogLine(QStringLiteral("Refreshing %1 after a rollback failed: %2").arg(ds->CommandText(), QString::fromUtf8(e.what())));
        }
    }
}

bool Connection::InTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

namespace {

// The translations of the statements run, by their text: an import runs the same statement
// for every row, and translating it each time costs more than running it.
jetsql::Statement Translated(const QString &sql)
{
    thread_local QHash<QString, jetsql::Statement> translated;
    if (const auto it = translated.constFind(sql); it != translated.constEnd())
        return *it;
    jetsql::Statement st = jetsql::Translate(sql);
    if (st.action == jetsql::Action::Plain) {
        if (translated.size() >= 256)
            translated.clear();
        translated.insert(sql, st);
    }
    return st;
}

} // namespace

int Connection::Execute(const QString &sql, const ParameterList &params)
{
    CheckConnected();
    const jetsql::Statement st = Translated(sql);
    try {
        switch (st.action) {
        case jetsql::Action::AddCounter:
            AddCounterColumn(st.table, st.column);
            return 0;
        case jetsql::Action::AddPrimaryKey:
            AddPrimaryKey(st.table, st.keyColumns);
            return 0;
        case jetsql::Action::WidenText:
            WidenTextColumn(st.table, st.column, st.size);
            return 0;
        case jetsql::Action::Plain:
            break;
        }
    } catch (...) {
        m_shapes.clear(); // a table rebuilt in part was rolled back to its savepoint
        throw;
    }
    ParameterList bound;
    const QString compared = detail::UnicodeComparisons(st.sql, params, bound);
    // A statement with parameters is one that runs again with other values: it stays
    // prepared in the connection's cache. One with its values written in is not kept.
    detail::Statement s(*this, compared, params.Count() > 0);
    BindParameters(s.get(), compared == st.sql ? params : bound);
    const sqlite3_int64 before = sqlite3_total_changes64(m_db);
    while (s.Step()) {
    }
    return int(sqlite3_total_changes64(m_db) - before);
}

void Connection::ExecuteScript(const QString &script)
{
    CheckConnected();
    const QByteArray utf8 = script.toUtf8();
    ExecPlain(QStringLiteral("SAVEPOINT qv_script"));
    try {
        const char *p = utf8.constData();
        const char *end = p + utf8.size();
        while (p < end) {
            sqlite3_stmt *st = nullptr;
            const char *tail = nullptr;
            int rc = sqlite3_prepare_v2(m_db, p, int(end - p), &st, &tail);
            const QString text = QString::fromUtf8(p, int((tail ? tail : end) - p)).trimmed();
            if (rc != SQLITE_OK)
                Fail(rc, text);
            p = tail ? tail : end;
            if (!st)
                continue; // blanks or comments
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                Fail(rc, text);
        }
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO qv_script; RELEASE qv_script", nullptr, nullptr, nullptr);
        m_shapes.clear();
        throw;
    }
    ExecPlain(QStringLiteral("RELEASE qv_script"));
}

QStringList Connection::GetTableNames() const
{
    CheckConnected();
    auto *self = const_cast<Connection *>(this);
    detail::Statement st(*self, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                               "substr(name, 1, 7) <> 'sqlite_'"));
    QStringList names;
    while (st.Step())
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return CompareNoCase(a, b) < 0; });
    return names;
}

bool Connection::TableExists(const QString &table) const
{
    CheckConnected();
    auto *self = const_cast<Connection *>(this);
    detail::Statement st(*self, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                               "COLLATE NOCASE"));
    st.Bind(1, table);
    return st.Step();
}

std::vector<ColumnInfo> Connection::GetColumns(const QString &table) const
{
    if (!TableExists(table))
        throw DatabaseError(QStringLiteral("The table %1 does not exist in %2").arg(table, Quoted(m_fileName)));
    auto *self = const_cast<Connection *>(this);
    detail::Statement st(*self, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                               "pragma_table_info(?1)"));
    st.Bind(1, table);
    std::vector<ColumnInfo> cols;
    const QByteArray tableUtf8 = table.toUtf8();
    while (st.Step()) {
        ColumnInfo c;
        auto text = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), i)));
        };
        c.name = text(0);
        c.declaredType = text(1);
        c.notNull = sqlite3_column_int(st.get(), 2) != 0;
        c.defaultValue = text(3);
        c.primaryKey = sqlite3_column_int(st.get(), 4) > 0;
        const char *decl = nullptr, *coll = nullptr;
        int nn = 0, pk = 0, autoinc = 0;
        if (sqlite3_table_column_metadata(m_db, "main", tableUtf8.constData(), c.name.toUtf8().constData(), &decl, &coll,
                                          &nn, &pk, &autoinc)
            == SQLITE_OK) {
            c.collation = QString::fromUtf8(coll);
            c.autoIncrement = autoinc != 0;
        }
        c.type = FieldTypeOfDeclared(c.declaredType, c.autoIncrement);
        c.size = c.type == FieldType::String ? DeclaredSize(c.declaredType) : 0;
        cols.push_back(c);
    }
    return cols;
}

void Connection::CompactInto(const QString &newFile)
{
    CheckConnected();
    if (InTransaction())
        throw DatabaseError(QStringLiteral("%1 cannot be compacted while a transaction is open.").arg(Quoted(m_fileName)));
    if (QFileInfo::exists(newFile))
        throw DatabaseError(QStringLiteral("Cannot compact into %1: the file already exists.").arg(Quoted(newFile)));
    const QFileInfo target(newFile);
    // VACUUM INTO needs a name that does not exist yet or an empty file: reserve one beside
    // the target and rename it into place when the copy is complete.
    QTemporaryFile part(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        throw DatabaseError(QStringLiteral("Cannot write beside %1: %2").arg(Quoted(newFile), part.errorString()));
    const QString partName = part.fileName();
    part.close();
    {
        detail::Statement st(*this, QStringLiteral("VACUUM INTO ?1"), false);
        st.Bind(1, partName);
        st.Step();
    }
    if (!QFile::rename(partName, newFile))
        throw DatabaseError(QStringLiteral("Cannot compact into %1: the file cannot be created.").arg(Quoted(newFile)));
    part.setAutoRemove(false);
}

void Connection::CompactFile(const QString &file, const QString &newFile)
{
    Connection c;
    c.Open(file, OpenMode::ReadOnly);
    c.CompactInto(newFile);
}

void Connection::BackupTo(const QString &newFile)
{
    CheckConnected();
    const QFileInfo target(newFile);
    QTemporaryFile part(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX.part"));
    if (!part.open()) {
        const int err = errno;
        const QString why = err ? CopyWriteReason(err) : part.errorString();
        throw DatabaseError(QStringLiteral("Cannot write beside %1: %2").arg(Quoted(newFile), why), why);
    }
    const QString partName = part.fileName();
    part.close();
    // The copy reads through a connection of its own: this one would also copy the changes
    // of its open transaction, which may still be rolled back.
    sqlite3 *source = nullptr, *dest = nullptr;
    // The message names both files for the log; the reason is what the author is told.
    auto fail = [&](int rc, const QString &engineText) {
        sqlite3_close_v2(source);
        sqlite3_close_v2(dest);
        const int primary = rc & 0xFF;
        const bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        const QString reason =
            busy ? QStringLiteral("the database is locked by another user (waited %1 s); try again once they have saved").arg(m_busyMs / 1000.0)
                 : ReasonFor(primary, engineText);
        QString message = QStringLiteral("The copy of %1 to %2 failed: %3").arg(Quoted(m_fileName), Quoted(newFile), reason);
        if (reason != engineText)
            message += QStringLiteral(" (") + engineText + QLatin1Char(')');
        if (busy)
            throw DatabaseBusyError(message, reason);
        throw DatabaseError(message, reason);
    };
    int rc = sqlite3_open_v2(QFile::encodeName(m_fileName).constData(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(source ? sqlite3_errmsg(source) : sqlite3_errstr(rc)));
    // The read lock waits for another author's commit as this connection's statements do.
    sqlite3_busy_timeout(source, m_busyMs);
    rc = sqlite3_open_v2(QFile::encodeName(partName).constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc)));
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b)
        fail(sqlite3_errcode(dest), QString::fromUtf8(sqlite3_errmsg(dest)));
    // All pages in one step, under one read lock: one consistent state of the file. Another
    // author's commit in progress is waited for as long as the busy timeout says.
    QElapsedTimer waited;
    waited.start();
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited.hasExpired(m_busyMs))
            break;
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        fail(rc, QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close_v2(source);
    source = nullptr;
    // The copy keeps the rollback journal of a project file.
    sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    rc = sqlite3_close_v2(dest);
    dest = nullptr;
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("The copy of %1 cannot be completed.").arg(Quoted(m_fileName)),
                            ReasonFor(rc & 0xFF, QString::fromUtf8(sqlite3_errstr(rc))));
    // One rename replaces an earlier copy: the name never stands empty.
    if (std::rename(QFile::encodeName(partName).constData(), QFile::encodeName(newFile).constData()) != 0) {
        const QString why = CopyWriteReason(errno);
        throw DatabaseError(QStringLiteral("The copy of %1 cannot be written as %2: %3").arg(Quoted(m_fileName), Quoted(newFile), why),
                            why);
    }
    part.setAutoRemove(false);
}

void Connection::BackupFile(const QString &file, const QString &newFile)
{
    Connection c;
    c.Open(file, OpenMode::ReadOnly);
    c.BackupTo(newFile);
}

qint64 Connection::LastInsertRowId() const
{
    CheckConnected();
    return sqlite3_last_insert_rowid(m_db);
}

void Connection::Attach(DataSet *ds)
{
    if (std::find(m_datasets.begin(), m_datasets.end(), ds) == m_datasets.end())
        m_datasets.push_back(ds);
}

void Connection::Detach(DataSet *ds)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), ds), m_datasets.end());
}

void Command::SetCommandText(const QString &sql)
{
    m_sql = sql;
    m_params.ParseFrom(sql);
}

int Command::Execute()
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("The command has no connection"));
    return m_connection->Execute(m_sql, m_params);
}

ReadScope::ReadScope(Connection &db, int holdMs) : m_db(db.Connected() ? db.Handle() : nullptr), m_holdMs(holdMs)
{
    Take();
}

ReadScope::~ReadScope()
{
    if (m_st)
        sqlite3_finalize(m_st);
}

void ReadScope::LetOthersIn()
{
    if (m_st && m_held.hasExpired(m_holdMs)) {
        sqlite3_reset(m_st);
        Take();
    }
}

void ReadScope::Take()
{
    if (!m_db)
        return;
    if (!m_st && sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_master", -1, &m_st, nullptr) != SQLITE_OK) {
        m_st = nullptr;
        return;
    }
    if (sqlite3_step(m_st) != SQLITE_ROW)
        sqlite3_reset(m_st);
    m_held.start();
}

} // namespace qv
