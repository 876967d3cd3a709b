/*
 * Keeps the rows of a query in memory and moves over them as a cursor whose values are read and
 * written through Field objects. Load takes the query's shape from the connection or works it out
 * with ReadLoadShape, copies the rows into a memory pool, renews the fields and then filters,
 * sorts and builds the view. The view holds pointers into the rows, and the position is an index
 * into the view. Field access ends in ReadCell and WriteCell, which choose between the current
 * row, the edit buffer and the calculated values. Moves and writes report through Scrolled and
 * DataChanged to the callbacks and observers.
 */
#include "platform/database/DataSet.h"

#include "platform/database/FilterExpression.h"
#include "platform/database/JetSql.h"
#include "platform/database/NoCase.h"
#include "platform/database/Statement.h"
#include "platform/database/UnicodeText.h"

#include <algorithm>
#include <mutex>
#include <sqlite3.h>

namespace qv {

using detail::Cell;

namespace {

// Case-insensitive hash of a field name over its ASCII characters; names are then compared
// in full.
size_t NameHash(QStringView name)
{
    size_t h = 1469598103934665603ull;
    for (QChar ch : name) {
        char16_t c = ch.unicode();
        // Skipped rather than folded, so that names differing only in the case of such a letter,
        // like ÄB and äb, get the same hash. The comparison that follows tells different names
        // apart.
        if (c >= 0x80)
            continue;
        if (c >= 'A' && c <= 'Z')
            c += 32;
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Field names arrive as literals ("Title") in loops: look at them as UTF-16 without an
// allocation when they are short and ASCII, which field names are.
class NameView {
public:
    // The view points into the caller's string, the buffer or the heap copy, so it is good only
    // while this object and the name passed in both live.
    explicit NameView(QAnyStringView name)
    {
        name.visit([this](auto v) {
            using V = decltype(v);
            if constexpr (std::is_same_v<V, QStringView>) {
                m_view = v;
            } else {
                const qsizetype n = v.size();
                bool ascii = n <= qsizetype(sizeof(m_buf) / sizeof(m_buf[0]));
                for (qsizetype i = 0; ascii && i < n; ++i) {
                    const auto c = static_cast<unsigned char>(v.data()[i]);
                    // Only UTF-8 needs the check, since a byte from 0x80 up is part of a longer
                    // sequence there. In Latin-1 every byte is the UTF-16 unit of the same value.
                    if constexpr (std::is_same_v<V, QUtf8StringView>)
                        ascii = c < 0x80;
                    m_buf[i] = c;
                }
                if (ascii) {
                    m_view = QStringView(m_buf, n);
                } else {
                    // Names over 96 units, or UTF-8 names with other characters than ASCII, are
                    // converted into an allocated string.
                    m_heap = v.toString();
                    m_view = m_heap;
                }
            }
        });
    }
    QStringView View() const { return m_view; }

private:
    char16_t m_buf[96];
    QString m_heap;
    QStringView m_view;
};

// The memory under the row pools: freed blocks are kept (up to a limit) for the next load,
// so that reopening a dataset reuses memory that is already mapped instead of touching
// fresh pages for every row again. Shared by all threads; never destroyed, so that a
// dataset that outlives static destruction still frees safely.
class BlockCache final : public std::pmr::memory_resource {
public:
    static BlockCache &Instance()
    {
        static BlockCache *cache = new BlockCache;
        return *cache;
    }

private:
    // 64 MiB, for the free blocks of all datasets together. Blocks in use are not counted.
    static constexpr size_t kKeepBytes = size_t(64) << 20;
    struct Block {
        void *p;
        size_t bytes, align;
    };

    // Reuses a block only when size and alignment are both equal, looking at the latest freed
    // first. A pool that grows in the same steps as an earlier one asks for the same sizes, so a
    // repeated load finds its blocks here.
    void *do_allocate(size_t bytes, size_t align) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (size_t i = m_free.size(); i-- > 0;) {
                if (m_free[i].bytes == bytes && m_free[i].align == align) {
                    void *p = m_free[i].p;
                    m_free.erase(m_free.begin() + qsizetype(i));
                    m_kept -= bytes;
                    return p;
                }
            }
        }
        // Outside the lock, so that other threads do not wait for the system's allocator.
        return ::operator new(bytes, std::align_val_t(align));
    }
    void do_deallocate(void *p, size_t bytes, size_t align) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // With 60 MiB kept, a block of 4 MiB still fits and is kept, while one of 6 MiB goes
            // back to the system.
            if (m_kept + bytes <= kKeepBytes) {
                m_free.push_back({p, bytes, align});
                m_kept += bytes;
                return;
            }
        }
        ::operator delete(p, bytes, std::align_val_t(align));
    }
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    // Guards the list and the byte count, which must change together: m_kept is the sum of the
    // sizes in m_free.
    std::mutex m_mutex;
    std::vector<Block> m_free;
    size_t m_kept = 0;
};

} // namespace

DataSet::DataSet(Connection *connection)
{
    SetConnection(connection);
}

DataSet::~DataSet()
{
    // The connection holds a plain pointer to this dataset and must drop it before the object
    // goes.
    if (m_conn)
        m_conn->Detach(this);
}

// Closes while the old connection is still set, then moves the registration over. Setting the same
// connection again does nothing and leaves the dataset open.
void DataSet::SetConnection(Connection *connection)
{
    if (connection == m_conn)
        return;
    Close();
    if (m_conn)
        m_conn->Detach(this);
    m_conn = connection;
    if (m_conn)
        m_conn->Attach(this);
}

void DataSet::SetCommandText(const QString &text)
{
    Close();
    m_commandText = text;
    m_params.ParseFrom(text);
}

// Load creates the fields and the value slots from these definitions, so they cannot change while
// the dataset is open. Only other calculated fields are checked for the name; a query column of
// that name comes first in the name index and is the one found.
void DataSet::AddCalcField(const QString &name, FieldType type)
{
    if (Active())
        throw DatabaseError(QStringLiteral("Calculated field %1 must be added while the dataset is closed").arg(name));
    for (const CalcDef &d : m_calcDefs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw DatabaseError(QStringLiteral("Calculated field %1 exists already").arg(name));
    m_calcDefs.push_back({name, type});
}

// Rows can be written back only when the query reads one real table, because only then is it known
// which row of which table is meant.
bool DataSet::CanModify() const
{
    return Active() && !m_readOnly && m_singleTable && !m_conn->IsReadOnly();
}

void DataSet::CheckActive() const
{
    if (!Active())
        throw DatabaseError(QStringLiteral("The dataset is closed (%1)").arg(m_commandText));
}

void DataSet::Open()
{
    if (Active())
        return;
    Load(false);
}

void DataSet::Close()
{
    if (!Active())
        return;
    m_state = DataSetState::Inactive;
    m_view.clear();
    // The cells take their memory from the pool, so the rows must be destroyed before it. The
    // Field objects stay, so that references to them outlive a close and fit again after the next
    // open.
    m_rows.clear();
    m_pool.reset();
    m_buffer.clear();
    m_changed.clear();
    m_editRow = nullptr;
    m_pos = -1;
    m_bof = m_eof = true;
    m_ctxRow = nullptr;
    m_calcFor = nullptr;
    m_filterExpr.reset();
    m_sortKeys.clear();
    DropIndexes();
    NotifyObservers(nullptr);
}

// Runs the query again and goes to the first row, while Refresh tries to come back to the row it
// was on.
void DataSet::Requery()
{
    CheckActive();
    CheckBrowseMode();
    Load(false);
}

void DataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    Load(true);
}

int DataSet::ExecSQL()
{
    if (!m_conn)
        throw DatabaseError(QStringLiteral("The dataset has no connection"));
    return m_conn->Execute(m_commandText, m_params);
}

namespace detail {

// What a command text's query is, read from the schema once: the columns, their types, the
// table and key for writing rows back, and the statement that reads the rows. The rows
// themselves and the parameters' values are not part of it.
struct LoadShape {
    struct Column {
        // For SELECT Title AS T FROM Topics the name is T, the origin Title and the table Topics.
        // The table and origin are empty for an expression.
        QString name, declared, table, origin;
    };
    QString sql; // the query in SQLite's dialect
    std::vector<Column> cols;
    std::vector<FieldType> types;
    std::vector<bool> noCase, lazy;
    bool single = false;
    QString realTable, qualifier, fromSql, listSql, loadSql;
    bool withRowid = false;
    // For each query column its place in the result of loadSql, or -1 when the column is not read
    // with the row.
    std::vector<int> resultCol;
    int rowidCol = -1;
    // Indexes into cols of the primary key's columns, in key order; empty when the rowid is the
    // key.
    std::vector<int> keyFields;
    bool keyIsRowid = true;
};

} // namespace detail

namespace {

// Works in three steps: it prepares the query to learn its columns, decides whether they come from
// one real table, and for such a table rewrites the column list and picks the key. Reads the
// schema only, no rows of the query.
std::shared_ptr<const detail::LoadShape> ReadLoadShape(Connection &conn, const QString &commandText)
{
    auto out = std::make_shared<detail::LoadShape>();
    QString text = commandText.trimmed();
    {
        int significant = 0;
        bool plainTable = false;
        for (const jetsql::Token &t : jetsql::Tokenize(text)) {
            if (!t.Significant())
                continue;
            ++significant;
            plainTable = t.kind == jetsql::Token::Word || t.kind == jetsql::Token::Name;
        }
        if (significant == 0)
            throw DatabaseError(QStringLiteral("The dataset has no command text"));
        // A command text of a single name stands for the whole table: Topics becomes SELECT * FROM
        // Topics.
        if (significant == 1 && plainTable)
            text = QStringLiteral("SELECT * FROM ") + QuoteName(jetsql::NameOf(jetsql::Tokenize(text).front()));
    }
    const jetsql::Statement st = jetsql::Translate(text);
    if (st.action != jetsql::Action::Plain || !st.returnsRows)
        throw DatabaseError(QStringLiteral("The command text of a dataset must be a table or a query: %1").arg(commandText));
    out->sql = st.sql;

    using Column = detail::LoadShape::Column;
    std::vector<Column> &cols = out->cols;
    {
        // Only prepared, not stepped: SQLite knows the names and declared types of the columns
        // without running the query.
        detail::Statement probe(conn, st.sql, false);
        const int n = sqlite3_column_count(probe.get());
        if (n == 0)
            throw DatabaseError(QStringLiteral("The query returns no columns: %1").arg(commandText));
        // SQLite returns null for the table, origin and declared type of an expression. The empty
        // string made of it is what the checks below go by.
        auto str = [](const char *p) { return p ? QString::fromUtf8(p) : QString(); };
        for (int i = 0; i < n; ++i)
            cols.push_back({str(sqlite3_column_name(probe.get(), i)), str(sqlite3_column_decltype(probe.get(), i)),
                            str(sqlite3_column_table_name(probe.get(), i)), str(sqlite3_column_origin_name(probe.get(), i))});
    }
    // A query over one table is run with the rowid added and its blob and memo columns left
    // out, so that rows can be written back and page text is read only on demand.
    const jetsql::SelectShape shape = jetsql::AnalyzeSelect(st.sql);
    bool single = false;
    QString realTable, qualifier, fromSql;
    if (shape.singleTable) {
        // A view is not of type table and finds no row here, so a query over a view is not treated
        // as a single table.
        detail::Statement t(conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                                    "COLLATE NOCASE"));
        t.Bind(1, shape.table);
        if (t.Step())
            realTable = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(t.get(), 0)));
        single = !realTable.isEmpty() && jetsql::IsPlainName(realTable)
            && (shape.alias.isEmpty() || jetsql::IsPlainName(shape.alias));
        // A column from another table, for instance out of a subquery in the column list, rules
        // out writing rows back.
        for (const Column &c : cols)
            if (!c.table.isEmpty() && c.table.compare(realTable, Qt::CaseInsensitive) != 0)
                single = false;
    }

    std::vector<FieldType> types(cols.size());
    std::vector<bool> noCase(cols.size(), false), autoInc(cols.size(), false), lazy(cols.size(), false);
    for (size_t i = 0; i < cols.size(); ++i) {
        const Column &c = cols[i];
        if (!c.origin.isEmpty()) {
            const char *decl = nullptr, *coll = nullptr;
            int nn = 0, pk = 0, ai = 0;
            const QByteArray table = c.table.toUtf8();
            // Gives the collation and the autonumber flag, which the declared type does not tell.
            // When the call fails both flags stay false.
            if (sqlite3_table_column_metadata(conn.Handle(), nullptr, table.constData(), c.origin.toUtf8().constData(),
                                              &decl, &coll, &nn, &pk, &ai)
                == SQLITE_OK) {
                noCase[i] = coll && QString::fromUtf8(coll).compare(u"NOCASE", Qt::CaseInsensitive) == 0;
                autoInc[i] = ai != 0;
            }
        }
        types[i] = FieldTypeOfDeclared(c.declared, autoInc[i]);
    }

    QString loadSql = st.sql;
    bool withRowid = false;
    std::vector<int> resultCol(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
        resultCol[i] = int(i);
    int rowidCol = -1;
    std::vector<int> keyFields;
    bool keyIsRowid = true;
    QString listSql;
    if (single) {
        // Once a table has an alias, SQL accepts only the alias in front of its columns.
        qualifier = jetsql::SqlName(shape.alias.isEmpty() ? realTable : shape.alias);
        fromSql = QStringLiteral(" FROM ") + jetsql::SqlName(realTable)
            + (shape.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + qualifier);
        // Explicit columns keep the query's names, so that ORDER BY an alias still works; the
        // rowid goes last, so that ORDER BY a column number does too.
        bool allOrigin = true;
        // An expression cannot be written as table.column, so a single one is enough to keep the
        // query's own list, and then no column is left for later.
        for (const Column &c : cols)
            if (c.origin.isEmpty() || !jetsql::IsPlainName(c.name))
                allOrigin = false;
        // Blob and memo columns are not read at all (not even their type, which costs as much
        // as a small column): their cells wait until a value is asked for.
        if (allOrigin) {
            int at = 0;
            // For ID, Text and Title, where Text is a memo, resultCol becomes 0, -1, 1 and the
            // rowid is read from column 2.
            for (size_t i = 0; i < cols.size(); ++i) {
                lazy[i] = types[i] == FieldType::Blob || types[i] == FieldType::Memo;
                if (lazy[i]) {
                    resultCol[i] = -1;
                    continue;
                }
                resultCol[i] = at++;
                listSql += qualifier + u'.' + jetsql::SqlName(cols[i].origin) + QStringLiteral(" AS ")
                    + jetsql::SqlName(cols[i].name) + u',';
            }
            rowidCol = at;
        } else {
            listSql = st.sql.mid(shape.listBegin, shape.listEnd - shape.listBegin).trimmed() + u',';
            rowidCol = int(cols.size());
        }
        listSql += qualifier + QStringLiteral(".rowid");
        // Everything from FROM on is taken over as it stands, so conditions and order stay those
        // of the query.
        loadSql = QStringLiteral("SELECT ") + listSql + u' ' + st.sql.mid(shape.fromBegin);
        withRowid = true;

        // The key: the declared primary key when every key column is in the result and is
        // not the rowid itself; otherwise the rowid.
        QStringList pkCols;
        QStringList pkTypes;
        detail::Statement pk(conn, QStringLiteral("SELECT name, type FROM pragma_table_info(?1) WHERE pk > 0 "
                                                     "ORDER BY pk"));
        pk.Bind(1, realTable);
        while (pk.Step()) {
            pkCols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(pk.get(), 0)));
            pkTypes << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(pk.get(), 1)));
        }
        // In SQLite a single key column declared exactly INTEGER is the rowid under another name,
        // so the rowid serves as the key.
        const bool rowidAlias = pkCols.size() == 1 && pkTypes.front().compare(u"INTEGER", Qt::CaseInsensitive) == 0;
        if (!pkCols.isEmpty() && !rowidAlias) {
            for (const QString &k : std::as_const(pkCols)) {
                int found = -1;
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].origin.compare(k, Qt::CaseInsensitive) == 0 && !lazy[i])
                        found = int(i);
                // Part of a key could match several rows. With a key on (ID, Lang) and only ID in
                // the query the list is emptied and the rowid is used.
                if (found < 0) {
                    keyFields.clear();
                    break;
                }
                keyFields.push_back(found);
            }
            keyIsRowid = keyFields.empty();
        }
    }


    out->single = single;
    out->realTable = realTable;
    out->qualifier = qualifier;
    out->fromSql = fromSql;
    out->listSql = listSql;
    out->loadSql = loadSql;
    out->withRowid = withRowid;
    out->resultCol = std::move(resultCol);
    out->rowidCol = rowidCol;
    out->keyFields = std::move(keyFields);
    out->keyIsRowid = keyIsRowid;
    out->types = std::move(types);
    out->noCase = std::move(noCase);
    out->lazy = std::move(lazy);
    return out;
}

} // namespace

// Reads the shape and all rows into locals before it touches the members, so a query that fails
// leaves the rows of an open dataset in place. An error after that, in the filter or the sort,
// closes the dataset.
void DataSet::Load(bool keepPosition)
{
    if (!m_conn)
        throw DatabaseError(QStringLiteral("The dataset has no connection"));
    m_conn->CheckConnected();

    // Where to come back to after a refresh.
    const qint64 keepRowid = keepPosition && CurrentRow() ? CurrentRow()->rowid : 0;
    const int keepPos = m_pos;

    // The same command text is opened again and again (a row by its ID, a value looked for):
    // its shape is read from the schema once, and its statement stays prepared.
    const SchemaStamp stamp = m_conn->ReadSchemaStamp();
    std::shared_ptr<const detail::LoadShape> shape = m_conn->FindLoadShape(m_commandText, stamp);
    const bool again = shape != nullptr;
    if (!again) {
        m_conn->RefreshSchema();
        shape = ReadLoadShape(*m_conn, m_commandText);
        m_conn->KeepLoadShape(m_commandText, stamp, shape);
    }
    const detail::LoadShape &sh = *shape;
    const std::vector<detail::LoadShape::Column> &cols = sh.cols;
    const std::vector<FieldType> &types = sh.types;
    const std::vector<bool> &noCase = sh.noCase, &lazy = sh.lazy;
    const bool single = sh.single;
    const QString &loadSql = sh.loadSql;
    const bool withRowid = sh.withRowid;
    const std::vector<int> &resultCol = sh.resultCol;
    const int rowidCol = sh.rowidCol;

    // Starts with 64 KiB and grows from the block cache. Declared before the rows, so that on an
    // exception the rows are destroyed first.
    auto pool = std::make_unique<std::pmr::monotonic_buffer_resource>(size_t(1) << 16, &BlockCache::Instance());
    std::vector<std::unique_ptr<Row>> rows;
    {
        ParameterList bound;
        const QString runSql = detail::UnicodeComparisons(loadSql, m_params, bound);
        // A text loaded for the first time may not come back, so its statement is kept only from
        // the second load with the same shape on.
        detail::Statement q(*m_conn, runSql, again);
        // A rewritten statement comes with its own parameter list; the dataset's list belongs to
        // the unchanged text.
        m_conn->BindParameters(q.get(), runSql == loadSql ? m_params : bound);
        const int n = int(cols.size());
        while (q.Step()) {
            auto row = std::make_unique<Row>(pool.get());
            row->cells.reserve(size_t(n));
            row->rowid = withRowid ? sqlite3_column_int64(q.get(), rowidCol) : 0;
            row->serial = m_nextSerial++;
            for (int i = 0; i < n; ++i) {
                const int rc = resultCol[size_t(i)];
                if (rc < 0)
                    row->cells.emplace_back(detail::Unloaded{});
                else
                    row->cells.push_back(detail::CellFromColumn(q.get(), rc, *pool));
            }
            rows.push_back(std::move(row));
        }
    }

    // Fields: the same Field objects come back for the same names.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    // Hands out each old field once, so a query that repeats a column name gets a new object for
    // the repetition.
    auto takeOld = [&](const QString &name) -> std::unique_ptr<Field> {
        for (auto &f : old)
            if (f && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        auto f = std::unique_ptr<Field>(new Field);
        return f;
    };
    const bool writable = single && !m_readOnly && !m_conn->IsReadOnly();
    for (size_t i = 0; i < cols.size(); ++i) {
        std::unique_ptr<Field> f = takeOld(cols[i].name);
        f->m_ds = this;
        f->m_index = int(i);
        f->m_name = cols[i].name;
        f->m_table = cols[i].table;
        f->m_origin = cols[i].origin;
        f->m_declared = cols[i].declared;
        f->m_type = types[i];
        f->m_size = types[i] == FieldType::String ? DeclaredSize(cols[i].declared) : 0;
        f->m_calculated = false;
        f->m_noCase = noCase[i];
        // Expressions have no column to write to, and autonumbers are given by the database.
        f->m_writable = writable && !cols[i].origin.isEmpty() && types[i] != FieldType::AutoInc;
        f->m_lazy = lazy[i];
        f->m_detached = false;
        m_fields.push_back(std::move(f));
    }
    m_dataFields = int(cols.size());
    for (size_t c = 0; c < m_calcDefs.size(); ++c) {
        std::unique_ptr<Field> f = takeOld(m_calcDefs[c].name);
        f->m_ds = this;
        // For a calculated field this is the slot in m_calcValues, not the place in m_fields,
        // where the calculated fields follow the query's columns.
        f->m_index = int(c);
        f->m_name = m_calcDefs[c].name;
        f->m_table.clear();
        f->m_origin.clear();
        f->m_declared.clear();
        f->m_type = m_calcDefs[c].type;
        f->m_size = 0;
        f->m_calculated = true;
        f->m_noCase = m_calcDefs[c].type == FieldType::String;
        f->m_writable = false;
        f->m_lazy = false;
        f->m_detached = false;
        m_fields.push_back(std::move(f));
    }
    for (auto &f : old) {
        if (f) {
            // A field that the new query lacks is kept alive and marked, so that code still
            // holding a reference gets an error from ReadCell or WriteCell instead of reading
            // freed memory.
            f->m_detached = true;
            m_retired.push_back(std::move(f));
        }
    }
    BuildNameIndex();

    // The view holds plain pointers to the old rows, so it is emptied before they go.
    m_view.clear();
    m_rows = std::move(rows); // the old rows go before the pool they live in
    m_pool = std::move(pool);
    m_singleTable = single;
    m_table = sh.realTable;
    m_qualifier = sh.qualifier;
    m_fromSql = sh.fromSql;
    m_listSql = sh.listSql;
    m_resultCol = resultCol;
    m_rowidCol = rowidCol;
    m_keyFields = sh.keyFields;
    m_keyIsRowid = sh.keyIsRowid;
    m_calcValues.assign(m_calcDefs.size(), std::monostate{});
    m_calcFor = nullptr;
    m_buffer.clear();
    m_changed.clear();
    m_editRow = nullptr;
    // Set before the filter and sort below, since ReadCell refuses a closed dataset.
    m_state = DataSetState::Browse;
    try {
        OrderRowsUnicode(detail::PlainOrderBy(sh.sql));
        ApplyFilterText(m_filter);
        ApplySortText(m_sort);
        RebuildView();
    } catch (...) {
        Close();
        throw;
    }

    m_pos = m_view.empty() ? -1 : 0;
    if (keepPosition && !m_view.empty()) {
        bool found = false;
        // Without a single table there are no rowids to look for, so the position number is kept
        // instead: after row index 9, a result of 5 rows ends on index 4. A rowid that is gone
        // leaves the first row current.
        if (keepRowid && m_singleTable) {
            for (size_t i = 0; i < m_view.size(); ++i)
                if (m_view[i]->rowid == keepRowid) {
                    m_pos = int(i);
                    found = true;
                    break;
                }
        }
        if (!found && !m_singleTable && keepPos >= 0)
            m_pos = std::min(keepPos, int(m_view.size()) - 1);
    }
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    // Runs on a dataset that is already positioned, and before the AfterScroll that Scrolled
    // calls.
    if (AfterOpen)
        AfterOpen(*this);
    Scrolled();
}

void DataSet::BuildNameIndex()
{
    size_t cap = 8;
    // A power of two, so that a mask replaces the division, and at least twice the number of
    // fields: 10 fields get 32 slots. There is always an empty slot to end a search.
    while (cap < m_fields.size() * 2)
        cap *= 2;
    m_nameSlots.assign(cap, -1);
    m_nameHashes.resize(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const size_t hash = NameHash(m_fields[i]->m_name);
        m_nameHashes[i] = hash;
        size_t h = hash & (cap - 1);
        // The first field of a name wins, as in a query that repeats a column.
        bool dup = false;
        while (m_nameSlots[h] >= 0) {
            if (EqualsNoCase(m_fields[size_t(m_nameSlots[h])]->m_name, m_fields[i]->m_name)) {
                dup = true;
                break;
            }
            // A taken slot sends the search to the next one, wrapping at the end. FindFieldIndex
            // walks in the same way and relies on it.
            h = (h + 1) & (cap - 1);
        }
        if (!dup)
            m_nameSlots[h] = int(i);
    }
}

namespace {

// Equal names without regard to case; ASCII is compared in place.
bool SameName(QStringView a, QStringView b)
{
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            char16_t x = a[i].unicode(), y = b[i].unicode();
            if (x == y)
                continue;
            // Beyond ASCII the simple folding below does not hold, so EqualsNoCase decides over
            // the whole names, as it does for names of different length.
            if (x >= 0x80 || y >= 0x80)
                break;
            if (x >= 'A' && x <= 'Z')
                x += 32;
            if (y >= 'A' && y <= 'Z')
                y += 32;
            if (x != y)
                return false;
        }
        if (i == a.size())
            return true;
    }
    return EqualsNoCase(a, b);
}

} // namespace

// The index outlives Close, so a field can be found by name on a closed dataset; before the first
// load the result is -1.
int DataSet::FindFieldIndex(QAnyStringView name) const
{
    if (m_nameSlots.empty())
        return -1;
    const NameView view(name);
    const size_t hash = NameHash(view.View());
    const size_t mask = m_nameSlots.size() - 1;
    for (size_t h = hash & mask; m_nameSlots[h] >= 0; h = (h + 1) & mask) {
        const int i = m_nameSlots[h];
        // The stored hash rules out nearly all other names before the characters are compared.
        if (m_nameHashes[size_t(i)] == hash && SameName(m_fields[size_t(i)]->m_name, view.View()))
            return i;
    }
    return -1;
}

Field &DataSet::Fields(int index)
{
    if (index < 0 || index >= int(m_fields.size()))
        throw DatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[size_t(index)];
}

Field *DataSet::FindField(QAnyStringView name)
{
    const int i = FindFieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field &DataSet::FieldByName(QAnyStringView name)
{
    if (Field *f = FindField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field %1 not found (%2)").arg(name.toString(), m_commandText));
}

QStringList DataSet::GetFieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->m_name;
    return names;
}

DataSet::Row *DataSet::CurrentRow() const
{
    if (m_pos < 0 || m_pos >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_pos)];
}

// Chooses the source in a fixed order: calculated values, then the context row when one is set,
// then the edit buffer, then the current row. The context row comes before the buffer, so reads
// for it do not depend on the position or on an edit in progress.
const Cell &DataSet::ReadCell(const Field &f)
{
    if (f.m_detached)
        throw DatabaseError(QStringLiteral("Field %1 is no longer part of the dataset (%2)").arg(f.m_name, m_commandText));
    CheckActive();
    if (f.m_calculated)
        return CalcCell(f.m_index);
    const size_t i = size_t(f.m_index);
    if (m_ctxRow)
        return LoadedCell(*m_ctxRow, f.m_index);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        Cell &c = m_buffer[i];
        // A blob or memo that was not yet read when editing began is fetched from the edited row
        // at the first read and then stays in the buffer.
        if (std::holds_alternative<detail::Unloaded>(c) && m_editRow)
            c = LoadedCell(*m_editRow, f.m_index);
        return c;
    }
    Row *row = CurrentRow();
    if (!row) {
        static const Cell null;
        return null; // an empty dataset reads NULL everywhere
    }
    return LoadedCell(*row, f.m_index);
}

const Cell &DataSet::CalcCell(int slot)
{
    // Stands for the row that the values belong to. The edit buffer has a key of its own, so the
    // values are worked out anew when editing starts, and several fields read from one row call
    // OnCalcFields once.
    const void *key = m_ctxRow ? static_cast<const void *>(m_ctxRow)
        : (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        ? static_cast<const void *>(&m_buffer)
        : static_cast<const void *>(CurrentRow());
    // Inside OnCalcFields a read of a calculated field returns what has been set so far, NULL at
    // first, instead of calling the handler again.
    if (!m_inCalc && key && key != m_calcFor) {
        m_calcValues.assign(m_calcDefs.size(), std::monostate{});
        if (OnCalcFields) {
            m_inCalc = true;
            try {
                OnCalcFields(*this);
            } catch (...) {
                m_inCalc = false;
                throw;
            }
            m_inCalc = false;
        }
        // Reached only when the handler did not throw, so after an error the next read tries
        // again.
        m_calcFor = key;
    }
    return m_calcValues[size_t(slot)];
}

void DataSet::WriteCell(Field &f, Cell value)
{
    if (f.m_detached)
        throw DatabaseError(QStringLiteral("Field %1 is no longer part of the dataset (%2)").arg(f.m_name, m_commandText));
    CheckActive();
    const bool editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    if (f.m_calculated) {
        // While a row is edited a calculated field may also be set from outside the handler. Such
        // a value is not marked as changed and is not reported.
        if (!m_inCalc && !editing)
            throw DatabaseError(QStringLiteral("Calculated field %1 can only be set in OnCalcFields").arg(f.m_name));
        m_calcValues[size_t(f.m_index)] = std::move(value);
        return;
    }
    if (!editing)
        throw DatabaseError(QStringLiteral("The dataset is not in edit or insert mode: field %1 cannot be set (%2)")
                                .arg(f.m_name, m_commandText));
    if (!f.m_writable)
        throw DatabaseError(QStringLiteral("Field %1 cannot be modified").arg(f.m_name));
    m_buffer[size_t(f.m_index)] = std::move(value);
    // Marks the column as set, apart from its value, so setting the same value again counts too.
    m_changed[size_t(f.m_index)] = 1;
    // Drops the calculated values, so that those depending on this field are worked out again at
    // the next read.
    if (m_autoCalc)
        ForgetCalc();
    DataChanged(&f);
}

// The calculated values go first, so that AfterScroll and the observers see those of the new row.
void DataSet::Scrolled()
{
    ForgetCalc();
    if (AfterScroll)
        AfterScroll(*this);
    DataChanged(nullptr);
}

void DataSet::DataChanged(Field *f)
{
    // Changes made meanwhile are only noted, not counted: ten writes lead to one report, and it
    // names no field.
    if (m_disableCount > 0) {
        m_pendingChange = true;
        return;
    }
    if (OnDataChange)
        OnDataChange(*this, f);
    NotifyObservers(f);
}

void DataSet::NotifyObservers(Field *f)
{
    // Copied: an observer may add or remove observers.
    const auto observers = m_observers;
    // As the copy is walked, an observer removed during the round is still called in it, and one
    // added is first called in the next.
    for (const auto &[id, o] : observers)
        if (o)
            o(*this, f);
}

// The number returned is the handle for RemoveObserver. Numbers only count up, so an old one does
// not hit a later observer.
int DataSet::AddObserver(Observer observer)
{
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void DataSet::RemoveObserver(int id)
{
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(), [id](const auto &o) { return o.first == id; }),
                      m_observers.end());
}

int DataSet::EditRowIndex() const
{
    if (m_state == DataSetState::Insert)
        return m_insertAt;
    if (m_state == DataSetState::Edit)
        return m_pos;
    return -1;
}

void DataSet::DisableControls()
{
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    // Calls nest: after two DisableControls the first EnableControls still reports nothing. One
    // call too many is ignored above, so the count does not go below 0.
    if (--m_disableCount == 0 && m_pendingChange) {
        m_pendingChange = false;
        if (OnDataChange && Active())
            OnDataChange(*this, nullptr);
        // Asked again, because OnDataChange may have closed the dataset.
        if (Active())
            NotifyObservers(nullptr);
    }
}

void DataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    Scrolled();
}

void DataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    // Gives -1 for an empty view, the same value that First sets for no current row.
    m_pos = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    Scrolled();
}

void DataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    if (m_pos + 1 < int(m_view.size())) {
        ++m_pos;
        m_bof = m_eof = false;
        Scrolled();
    } else {
        // The position stays on the last row and only the flag changes, without a scroll event. A
        // loop that runs until Eof and ends each pass with Next therefore visits the last row
        // once. Prior does the same with the first row.
        m_eof = true;
    }
}

void DataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (m_pos > 0) {
        --m_pos;
        m_bof = m_eof = false;
        Scrolled();
    } else {
        m_bof = true;
    }
}

int DataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    const int size = int(m_view.size());
    if (size == 0 || distance == 0)
        return 0;
    // On row index 7 of 10, a distance of 5 stops at index 9 and returns 2; Eof is set because 12
    // lies past the end. A move that lands exactly on the last row does not set it.
    const int target = std::clamp(m_pos + distance, 0, size - 1);
    const int moved = target - m_pos;
    m_bof = m_pos + distance < 0;
    m_eof = m_pos + distance >= size;
    m_pos = target;
    if (moved != 0)
        Scrolled();
    return moved;
}

// A closed dataset is at its end, so that a walk over it ends at once.
bool DataSet::Eof() const
{
    // A row being inserted is neither at the end nor at the beginning, whatever the flags say.
    return !Active() || (m_state != DataSetState::Insert && m_eof);
}

bool DataSet::Bof() const
{
    return !Active() || (m_state != DataSetState::Insert && m_bof);
}

bool DataSet::IsEmpty() const
{
    // A new row counts as content even before it is posted.
    return m_view.empty() && m_state != DataSetState::Insert;
}

int DataSet::RecordCount() const
{
    CheckActive();
    return int(m_view.size());
}

// Counts from 1, and gives 0 when there is no current row.
int DataSet::RecNo() const
{
    CheckActive();
    if (m_state == DataSetState::Insert)
        return m_insertAt + 1;
    return m_pos + 1;
}

void DataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > int(m_view.size()))
        throw DatabaseError(QStringLiteral("Record number %1 out of range (1 to %2)").arg(recNo).arg(m_view.size()));
    m_pos = recNo - 1;
    // Going to a row by number clears both flags even on the first or last row, unlike First and
    // Last.
    m_bof = m_eof = false;
    Scrolled();
}

} // namespace qv
