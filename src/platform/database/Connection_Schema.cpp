// Structure changes that SQLite's ALTER TABLE cannot make in place (adding a key or an
// autonumber column, widening a declared text length) are made by rebuilding the table
// under the same name, inside a savepoint, keeping rows, rowids, indexes and the
// autonumber counter.

#include "platform/database/Connection.h"

#include "platform/database/DatabaseError.h"
#include "platform/database/JetSql.h"
#include "platform/database/Statement.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace qv {

namespace {

using jetsql::Token;

// The significant tokens of a statement, reached by their rank. Indexing skips the other tokens,
// yet each token keeps its offset in the original text, so an edit can be made at that offset and
// leave everything around it untouched.
struct Sig {
    std::vector<Token> toks;
    std::vector<size_t> sig;
    const Token &operator[](size_t k) const { return toks[sig[k]]; }
    size_t size() const { return sig.size(); }
    // Checks the range itself, so a look ahead past the last token is simply false; the plain
    // index operator has no such check.
    bool Op(size_t k, const char *o) const
    {
        return k < sig.size() && (*this)[k].kind == Token::Op && (*this)[k].text == QLatin1String(o);
    }
};

Sig Significant(const QString &sql)
{
    Sig s;
    s.toks = jetsql::Tokenize(sql);
    for (size_t i = 0; i < s.toks.size(); ++i)
        if (s.toks[i].Significant())
            s.sig.push_back(i);
    return s;
}

// Positions (significant indexes) of the table name and of the parentheses around the
// column list in a CREATE TABLE statement.
struct CreateParts {
    size_t name = 0, open = 0, close = 0;
};

// Counts from the third token, after CREATE TABLE. For CREATE TABLE T (A INTEGER, B TEXT(50)) the
// name is token 2, the list opens at 3 and closes at 12: the parentheses of TEXT(50) raise the
// depth to 2 and back to 1, and only the last one brings it to 0. Throws when no list follows the
// name, as in CREATE TABLE ... AS SELECT.
CreateParts LocateCreate(const Sig &s, const QString &sql)
{
    CreateParts p;
    size_t k = 2;
    if (k + 2 < s.size() && s[k].Is("IF") && s[k + 1].Is("NOT") && s[k + 2].Is("EXISTS"))
        k += 3;
    p.name = k;
    p.open = k + 1;
    if (!s.Op(p.open, "("))
        throw DatabaseError(QStringLiteral("Unexpected table definition: %1").arg(sql));
    int depth = 0;
    for (size_t i = p.open; i < s.size(); ++i) {
        if (s.Op(i, "("))
            ++depth;
        else if (s.Op(i, ")") && --depth == 0) {
            p.close = i;
            return p;
        }
    }
    throw DatabaseError(QStringLiteral("Unexpected table definition: %1").arg(sql));
}

QString TextOf(sqlite3_stmt *st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)));
}

} // namespace

// Reads all it needs about the old table first, then creates the new one under a temporary name,
// copies the rows, drops the old table and takes over its name. The edit function gets the CREATE
// statement with the temporary name already in it and returns the one to run. A non-empty
// counterColumn names a column that the edit adds and that is filled from the rowid.
void Connection::RebuildTable(const QString &table, const std::function<QString(const QString &)> &edit,
                              const QString &counterColumn)
{
    CheckConnected();
    QString realName, createSql;
    {
        detail::Statement st(*this, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                                                   "name = ?1 COLLATE NOCASE"));
        st.Bind(1, table);
        if (!st.Step())
            throw DatabaseError(QStringLiteral("The table %1 does not exist").arg(table));
        // The name as the schema spells it. The caller may use another case, but the lookups below
        // compare names exactly.
        realName = TextOf(st.get(), 0);
        createSql = TextOf(st.get(), 1);
    }
    QStringList others; // indexes and triggers, recreated after the rename
    {
        // Indexes that SQLite makes itself for UNIQUE and PRIMARY KEY have no SQL text; they come
        // back with the CREATE TABLE statement, so they are left out here.
        detail::Statement st(*this, QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                                   "AND tbl_name = ?1 AND sql IS NOT NULL"));
        st.Bind(1, realName);
        while (st.Step())
            others << TextOf(st.get(), 0);
    }
    QStringList columns;
    for (const ColumnInfo &c : GetColumns(realName))
        columns << jetsql::SqlName(c.name);
    std::optional<qint64> sequence;
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table; without this check the
    // query would fail in a database that has none.
    if (TableExists(QStringLiteral("sqlite_sequence"))) {
        detail::Statement st(*this, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
        st.Bind(1, realName);
        if (st.Step())
            sequence = sqlite3_column_int64(st.get(), 0);
    }

    const QString tempName = QStringLiteral("qv_rebuild_") + realName;
    const Sig s = Significant(createSql);
    const CreateParts parts = LocateCreate(s, createSql);
    QString renamed = createSql;
    const Token &nameTok = s[parts.name];
    // Only the name token is replaced, so declarations, defaults and constraints stay as written.
    // The offsets in s no longer fit the result, which is why each edit function tokenizes its
    // text again.
    renamed.replace(nameTok.pos, nameTok.text.size(), jetsql::SqlName(tempName));
    const QString newSql = edit(renamed);

    // A savepoint works inside a transaction of the caller as well as outside one, where a second
    // BEGIN would fail.
    ExecPlain(QStringLiteral("SAVEPOINT qv_rebuild"));
    try {
        ExecPlain(newSql);
        const QString target = (counterColumn.isEmpty() ? QString() : jetsql::SqlName(counterColumn) + u',')
            + columns.join(u',');
        // With the counter column ID and the columns A and B this copies (ID,A,B) from rowid,A,B,
        // so the row with rowid 7 gets the number 7.
        const QString source = (counterColumn.isEmpty() ? QString() : QStringLiteral("rowid,")) + columns.join(u',');
        ExecPlain(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                      .arg(jetsql::SqlName(tempName), target, source, jetsql::SqlName(realName)));
        if (sequence) {
            // Keep the counter where it was, so that numbers of deleted rows are not given again.
            detail::Statement up(*this, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"),
                                 false);
            up.Bind(1, *sequence);
            up.Bind(2, tempName);
            up.Step();
            // The copy may have written a counter row already: with rows up to 7 and an old
            // counter of 12, max gives 12. No changed row means there is none yet, so it is
            // inserted.
            if (sqlite3_changes(m_db) == 0) {
                detail::Statement ins(*this, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"),
                                      false);
                ins.Bind(1, tempName);
                ins.Bind(2, *sequence);
                ins.Step();
            }
        }
        // The old table must go before the rename, since its name has to be free. Its indexes and
        // triggers go with it, and their names become free too.
        ExecPlain(QStringLiteral("DROP TABLE %1").arg(jetsql::SqlName(realName)));
        ExecPlain(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(jetsql::SqlName(tempName), jetsql::SqlName(realName)));
        // Run only now, because these statements name the table by its final name.
        for (const QString &sql : std::as_const(others))
            ExecPlain(sql);
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released as well.
        // The result is ignored, so that the caller gets the error that stopped the rebuild.
        sqlite3_exec(m_db, "ROLLBACK TO qv_rebuild; RELEASE qv_rebuild", nullptr, nullptr, nullptr);
        throw;
    }
    ExecPlain(QStringLiteral("RELEASE qv_rebuild"));
    ClearStatementCache();
}

// Checks the columns and any present key first, then rebuilds the table with the key as a table
// constraint. Rows with duplicate key values make the copy fail, and the rebuild is rolled back.
void Connection::AddPrimaryKey(const QString &table, const QStringList &keyColumns)
{
    const std::vector<ColumnInfo> cols = GetColumns(table);
    QStringList existingKey;
    for (const QString &k : keyColumns) {
        const auto it = std::find_if(cols.begin(), cols.end(),
                                     [&](const ColumnInfo &c) { return c.name.compare(k, Qt::CaseInsensitive) == 0; });
        if (it == cols.end())
            throw DatabaseError(QStringLiteral("Cannot add the key to %1: there is no column %2").arg(table, k));
    }
    {
        // pk is the column's place in the key, counted from 1, and 0 outside it. The order matters
        // for the comparison below: a key on (A, B) is not the key (B, A).
        detail::Statement st(*this, QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"));
        st.Bind(1, table);
        while (st.Step())
            existingKey << TextOf(st.get(), 0);
    }
    if (!existingKey.isEmpty()) {
        // Asking again for the key a table has (an autonumber created as the key) succeeds.
        if (existingKey.join(u',').compare(keyColumns.join(u','), Qt::CaseInsensitive) == 0)
            return;
        throw DatabaseError(QStringLiteral("The table %1 already has a primary key (%2)").arg(table, existingKey.join(u", ")));
    }
    QStringList quoted;
    for (const QString &k : keyColumns)
        quoted << jetsql::SqlName(k);
    RebuildTable(table, [&](const QString &sql) {
        const Sig s = Significant(sql);
        const CreateParts p = LocateCreate(s, sql);
        QString out = sql;
        // Table constraints must follow the columns, so the clause goes just before the closing
        // parenthesis: (A TEXT, B TEXT) becomes (A TEXT, B TEXT, PRIMARY KEY (A, B)).
        out.insert(s[p.close].pos, QStringLiteral(", PRIMARY KEY (%1)").arg(quoted.join(QStringLiteral(", "))));
        return out;
    }, {});
}

// The new column becomes the table's key, so a table that has one is refused. Existing rows are
// numbered by their rowids, because the column is also passed to RebuildTable as the counter
// column.
void Connection::AddCounterColumn(const QString &table, const QString &column)
{
    if (!jetsql::IsPlainName(column))
        throw DatabaseError(QStringLiteral("Not a valid column name: %1").arg(column));
    for (const ColumnInfo &c : GetColumns(table)) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            throw DatabaseError(QStringLiteral("duplicate column name: %1").arg(column));
        if (c.primaryKey)
            throw DatabaseError(QStringLiteral("Cannot add the autonumber column %1 to %2: the table already has a key")
                                    .arg(column, table));
    }
    RebuildTable(table, [&](const QString &sql) {
        const Sig s = Significant(sql);
        const CreateParts p = LocateCreate(s, sql);
        QString out = sql;
        out.insert(s[p.close].pos, QStringLiteral(", %1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(jetsql::SqlName(column)));
        return out;
    }, column);
}

// Changes the declaration only; the values are copied as they are. A column declared without a
// length has size 0 and therefore gets one for any positive size.
void Connection::WidenTextColumn(const QString &table, const QString &column, int size)
{
    const std::vector<ColumnInfo> cols = GetColumns(table);
    const auto it = std::find_if(cols.begin(), cols.end(),
                                 [&](const ColumnInfo &c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
    if (it == cols.end())
        throw DatabaseError(QStringLiteral("The table %1 has no column %2").arg(table, column));
    if (it->type != FieldType::String)
        throw DatabaseError(QStringLiteral("ALTER COLUMN can only widen a text column; %1.%2 is %3")
                                .arg(table, column, it->declaredType));
    if (it->size >= size)
        return; // already as wide: nothing is narrowed
    RebuildTable(table, [&](const QString &sql) {
        const Sig s = Significant(sql);
        const CreateParts p = LocateCreate(s, sql);
        // Find the column's definition: the item whose first token is its name.
        bool atItemStart = true;
        int depth = 0;
        // Only a comma at depth 0 starts a new item. The comma in DECIMAL(10,2) is at depth 1 and
        // does not make 2 look like a column name.
        for (size_t k = p.open + 1; k < p.close; ++k) {
            if (s.Op(k, "("))
                ++depth;
            else if (s.Op(k, ")"))
                --depth;
            else if (depth == 0 && s.Op(k, ",")) {
                atItemStart = true;
                continue;
            }
            if (atItemStart && depth == 0) {
                atItemStart = false;
                if (jetsql::NameOf(s[k]).compare(column, Qt::CaseInsensitive) != 0)
                    continue;
                const size_t type = k + 1;
                QString out = sql;
                // For a size of 255, TEXT(50) has its number replaced and a bare TEXT gets the
                // length added; both end as TEXT(255).
                if (s.Op(type + 1, "(") && s[type + 2].kind == Token::Number && s.Op(type + 3, ")")) {
                    const Token &num = s[type + 2];
                    out.replace(num.pos, num.text.size(), QString::number(size));
                } else {
                    const Token &t = s[type];
                    out.insert(t.pos + t.text.size(), QStringLiteral("(%1)").arg(size));
                }
                return out;
            }
        }
        throw DatabaseError(QStringLiteral("The definition of %1.%2 was not found").arg(table, column));
    }, {});
}

} // namespace qv
