// Editing: Edit/Insert/Post/Cancel/Delete and the reading and writing of rows by key.

#include "platform/database/DataSet.h"

#include "platform/database/JetSql.h"
#include "platform/database/Statement.h"

#include <QStringList>
#include <sqlite3.h>

namespace qv {

using detail::Cell;

bool DataSet::Modified() const
{
    for (char c : m_changed)
        if (c)
            return true;
    return false;
}

void DataSet::CheckBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (Modified())
            Post();
        else
            Cancel();
    }
}

namespace {

QString NotModifiable(bool readOnly, bool single, bool connReadOnly, const QString &text)
{
    QString why = readOnly ? QStringLiteral("the dataset is read-only")
        : connReadOnly    ? QStringLiteral("the database is open read-only")
        : !single         ? QStringLiteral("its rows do not come from one table")
                          : QStringLiteral("it cannot be changed");
    return QStringLiteral("The data cannot be modified: %1 (%2)").arg(why, text);
}

} // namespace

void DataSet::Edit()
{
    CheckActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_view.empty())
        return Insert();
    if (!CanModify())
        throw DatabaseError(NotModifiable(m_readOnly, m_singleTable, m_conn->IsReadOnly(), m_commandText));
    m_editRow = CurrentRow();
    m_buffer.assign(m_editRow->cells.begin(), m_editRow->cells.end());
    m_changed.assign(m_buffer.size(), 0);
    m_state = DataSetState::Edit;
    ForgetCalc();
}

void DataSet::Insert()
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify())
        throw DatabaseError(NotModifiable(m_readOnly, m_singleTable, m_conn->IsReadOnly(), m_commandText));
    if (BeforeInsert)
        BeforeInsert(*this);
    m_insertAt = m_pos < 0 ? 0 : m_pos;
    m_buffer.assign(size_t(m_dataFields), std::monostate{});
    m_changed.assign(size_t(m_dataFields), 0);
    m_editRow = nullptr;
    m_state = DataSetState::Insert;
    ForgetCalc();
    if (AfterInsert)
        AfterInsert(*this);
    DataChanged(nullptr);
}

void DataSet::Append()
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify())
        throw DatabaseError(NotModifiable(m_readOnly, m_singleTable, m_conn->IsReadOnly(), m_commandText));
    if (BeforeInsert)
        BeforeInsert(*this);
    m_insertAt = int(m_view.size());
    m_buffer.assign(size_t(m_dataFields), std::monostate{});
    m_changed.assign(size_t(m_dataFields), 0);
    m_editRow = nullptr;
    m_state = DataSetState::Insert;
    ForgetCalc();
    if (AfterInsert)
        AfterInsert(*this);
    DataChanged(nullptr);
}

void DataSet::Post()
{
    CheckActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (BeforePost)
        BeforePost(*this);
    if (m_state == DataSetState::Insert)
        WriteInsert();
    else
        WriteUpdate();
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_editRow = nullptr;
    ForgetCalc();
    if (AfterPost)
        AfterPost(*this);
    DataChanged(nullptr);
}

void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool wasInsert = m_state == DataSetState::Insert;
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_changed.clear();
    m_editRow = nullptr;
    ForgetCalc();
    if (wasInsert)
        Scrolled();
    else
        DataChanged(nullptr);
}

void DataSet::Delete()
{
    CheckActive();
    if (m_state == DataSetState::Insert)
        return Cancel();
    if (m_state == DataSetState::Edit)
        Cancel();
    Row *row = CurrentRow();
    if (!row)
        throw DatabaseError(QStringLiteral("There is no row to delete (%1)").arg(m_commandText));
    if (!CanModify())
        throw DatabaseError(NotModifiable(m_readOnly, m_singleTable, m_conn->IsReadOnly(), m_commandText));
    if (BeforeDelete)
        BeforeDelete(*this);
    {
        std::vector<Cell> binds;
        const QString where = KeyCondition(QString(), row->cells, row->rowid, binds);
        detail::Statement st(*m_conn, QStringLiteral("DELETE FROM %1 WHERE %2").arg(jetsql::SqlName(m_table), where));
        st.BindAll(binds);
        st.Step();
        // No row changed: another user deleted it already, which is what was asked.
    }
    m_view.erase(m_view.begin() + m_pos);
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (it->get() == row) {
            m_rows.erase(it);
            break;
        }
    DropIndexes();
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    if (AfterDelete)
        AfterDelete(*this);
    Scrolled();
}

QString DataSet::KeyCondition(const QString &qualifier, std::span<const Cell> cells, qint64 rowid,
                              std::vector<Cell> &binds) const
{
    const QString q = qualifier.isEmpty() ? QString() : qualifier + u'.';
    if (m_keyIsRowid) {
        binds.emplace_back(rowid);
        return QStringLiteral("%1rowid = ?%2").arg(q).arg(binds.size());
    }
    QStringList parts;
    for (int k : m_keyFields) {
        binds.push_back(cells[size_t(k)]);
        parts << QStringLiteral("%1%2 IS ?%3").arg(q, jetsql::SqlName(m_fields[size_t(k)]->m_origin)).arg(binds.size());
    }
    return parts.join(QStringLiteral(" AND "));
}

bool DataSet::FetchRow(const QString &where, const std::vector<Cell> &binds, std::vector<Cell> &out, qint64 *rowid)
{
    detail::Statement st(*m_conn, QStringLiteral("SELECT ") + m_listSql + m_fromSql + QStringLiteral(" WHERE ") + where);
    st.BindAll(binds);
    if (!st.Step())
        return false;
    const int n = m_dataFields;
    out.clear();
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const int rc = m_resultCol[size_t(i)];
        if (rc < 0)
            out.emplace_back(detail::Unloaded{});
        else
            out.push_back(detail::CellFromColumn(st.get(), rc));
    }
    if (rowid)
        *rowid = sqlite3_column_int64(st.get(), m_rowidCol);
    return true;
}

const Cell &DataSet::LoadedCell(Row &row, int index)
{
    Cell &c = row.cells[size_t(index)];
    if (std::holds_alternative<detail::Unloaded>(c))
        LoadLazy(row, index);
    return c;
}

void DataSet::LoadLazy(Row &row, int index)
{
    const Field &f = *m_fields[size_t(index)];
    std::vector<Cell> binds;
    const QString where = KeyCondition(QString(), row.cells, row.rowid, binds);
    detail::Statement st(*m_conn, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                      .arg(jetsql::SqlName(f.m_origin), jetsql::SqlName(m_table), where));
    st.BindAll(binds);
    if (!st.Step())
        throw DatabaseError(QStringLiteral("Field %1 cannot be read: another user has deleted the row from %2")
                                .arg(f.m_name, m_table));
    row.cells[size_t(index)] = detail::CellFromColumn(st.get(), 0);
}

void DataSet::ForgetLazyValues()
{
    if (m_state != DataSetState::Browse)
        return;
    Row *row = CurrentRow();
    if (!row)
        return;
    for (int i = 0; i < m_dataFields; ++i)
        if (m_fields[size_t(i)]->m_lazy)
            row->cells[size_t(i)] = detail::Unloaded{};
}

void DataSet::LoadColumn(QAnyStringView name)
{
    CheckActive();
    const Field &f = FieldByName(name);
    const int index = f.m_index;
    // The rows are found by the key a lone read uses.
    if (!f.m_lazy || !m_singleTable || !m_keyIsRowid)
        return;
    QHash<qint64, Row *> waiting;
    for (const auto &row : m_rows)
        if (std::holds_alternative<detail::Unloaded>(row->cells[size_t(index)]))
            waiting.insert(row->rowid, row.get());
    if (waiting.isEmpty())
        return;
    detail::Statement st(*m_conn, QStringLiteral("SELECT rowid, %1 FROM %2")
                                      .arg(jetsql::SqlName(f.m_origin), jetsql::SqlName(m_table)));
    while (!waiting.isEmpty() && st.Step())
        if (Row *row = waiting.take(sqlite3_column_int64(st.get(), 0)))
            row->cells[size_t(index)] = detail::CellFromColumn(st.get(), 1);
}

namespace {

// A Yes/No field is never Null in the file: clearing it stores false.
Cell StoredCell(const Field &f, const Cell &c)
{
    if (f.DataType() == FieldType::Boolean && detail::IsNull(c))
        return Cell(qint64(0));
    return c;
}

} // namespace

void DataSet::WriteInsert()
{
    QStringList cols, marks;
    std::vector<Cell> binds;
    for (int i = 0; i < m_dataFields; ++i) {
        const Field &f = *m_fields[size_t(i)];
        if (!m_changed[size_t(i)] || !f.m_writable)
            continue;
        binds.push_back(StoredCell(f, m_buffer[size_t(i)]));
        cols << jetsql::SqlName(f.m_origin);
        marks << QStringLiteral("?%1").arg(binds.size());
    }
    const QString table = jetsql::SqlName(m_table);
    {
        detail::Statement st(*m_conn, cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                           .arg(table, cols.join(u','), marks.join(u',')));
        st.BindAll(binds);
        st.Step();
    }
    auto row = std::make_unique<Row>(m_pool.get());
    row->serial = m_nextSerial++;
    row->rowid = sqlite3_last_insert_rowid(m_conn->Handle());
    // Read the row back for its autonumber and defaults.
    std::vector<Cell> fetched;
    if (FetchRow(m_qualifier + QStringLiteral(".rowid = ?1"), {Cell(row->rowid)}, fetched, nullptr))
        row->cells.assign(std::make_move_iterator(fetched.begin()), std::make_move_iterator(fetched.end()));
    else
        row->cells.assign(m_buffer.begin(), m_buffer.end());
    for (int i = 0; i < m_dataFields; ++i)
        if (m_fields[size_t(i)]->m_lazy && m_changed[size_t(i)])
            row->cells[size_t(i)] = m_buffer[size_t(i)];
    const int at = std::clamp(m_insertAt, 0, int(m_view.size()));
    m_view.insert(m_view.begin() + at, row.get());
    Row *added = row.get();
    m_rows.push_back(std::move(row));
    m_pos = at;
    m_bof = m_eof = false;
    // A row added after the last one moves no other row: the indexes take its key, so that
    // a loop of Append and Locate does not build them anew each time.
    if (at == int(m_view.size()) - 1)
        IndexAddedRow(added, at);
    else
        DropIndexes();
}

void DataSet::WriteUpdate()
{
    Row &row = *m_editRow;
    QStringList sets, changedNames;
    std::vector<Cell> binds;
    std::vector<int> written;
    for (int i = 0; i < m_dataFields; ++i) {
        const Field &f = *m_fields[size_t(i)];
        if (!m_changed[size_t(i)] || !f.m_writable)
            continue;
        written.push_back(i);
        binds.push_back(StoredCell(f, m_buffer[size_t(i)]));
        sets << QStringLiteral("%1 = ?%2").arg(jetsql::SqlName(f.m_origin)).arg(binds.size());
        changedNames << f.m_name;
    }
    if (written.empty())
        return;
    QString where = KeyCondition(QString(), row.cells, row.rowid, binds);
    // A column is saved only if nobody changed it since it was read; other columns may have
    // changed, and keep their new values because only the changed columns are written.
    for (int i : written) {
        const Cell &original = row.cells[size_t(i)];
        if (std::holds_alternative<detail::Unloaded>(original))
            continue;
        binds.push_back(original);
        where += QStringLiteral(" AND %1 IS ?%2 COLLATE BINARY").arg(jetsql::SqlName(m_fields[size_t(i)]->m_origin)).arg(binds.size());
    }
    const QString table = jetsql::SqlName(m_table);
    {
        detail::Statement st(*m_conn, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(u','), where));
        st.BindAll(binds);
        st.Step();
    }
    if (sqlite3_changes(m_conn->Handle()) == 0) {
        std::vector<Cell> kb;
        const QString kw = KeyCondition(QString(), row.cells, row.rowid, kb);
        detail::Statement ex(*m_conn, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, kw));
        ex.BindAll(kb);
        if (ex.Step())
            throw RowChangedError(QStringLiteral("Another user has changed this row of %1 since it was read; your changes "
                                                 "(%2) were not saved")
                                      .arg(m_table, changedNames.join(QStringLiteral(", "))),
                                  QStringLiteral("another author changed it after you opened it"));
        throw DatabaseError(QStringLiteral("Another user has deleted this row of %1; your changes (%2) were not saved")
                                .arg(m_table, changedNames.join(QStringLiteral(", "))),
                            QStringLiteral("another author deleted it after you opened it"));
    }
    // Read the row back: other users' changes to other columns come with it.
    std::vector<Cell> kb, fetched;
    const QString kw = KeyCondition(m_qualifier, m_buffer, row.rowid, kb);
    std::vector<Cell> cells;
    if (FetchRow(kw, kb, fetched, nullptr))
        cells = std::move(fetched);
    else
        cells = m_buffer;
    for (int i : written)
        if (m_fields[size_t(i)]->m_lazy)
            cells[size_t(i)] = m_buffer[size_t(i)];
    for (auto it = m_indexes.begin(); it != m_indexes.end();) {
        const Field &f = *(*it)->field;
        const int fi = f.m_index;
        if (f.m_calculated || !detail::SameCell(cells[size_t(fi)], row.cells[size_t(fi)]))
            it = m_indexes.erase(it);
        else
            ++it;
    }
    row.cells.assign(std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
}

} // namespace qv
