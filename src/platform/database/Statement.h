#pragma once
// A prepared statement borrowed from a connection for one run, given back (reset) when it
// goes out of scope. Internal to the layer.

#include "platform/database/Cell.h"
#include "platform/database/Connection.h"

#include <sqlite3.h>

namespace qv::detail {

class Statement {
public:
    Statement(Connection &c, QString sql, bool cache = true)
        : m_conn(c), m_sql(std::move(sql)), m_cache(cache), m_st(c.Prepare(m_sql, cache))
    {
    }
    ~Statement() { m_conn.Release(m_sql, m_st, m_cache); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_st; }
    const QString &Sql() const { return m_sql; }
    // True for a row, false when done.
    bool Step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        m_conn.Fail(rc, m_sql);
    }
    void Bind(int idx, const Cell &c)
    {
        if (const int rc = BindCell(m_st, idx, c); rc != SQLITE_OK)
            m_conn.Fail(rc, m_sql);
    }
    void BindAll(const std::vector<Cell> &cells)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            Bind(int(i) + 1, cells[i]);
    }

private:
    Connection &m_conn;
    QString m_sql;
    bool m_cache;
    sqlite3_stmt *m_st;
};

} // namespace qv::detail
