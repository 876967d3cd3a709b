#pragma once
// The posts of one long run go to disk together instead of one journal per row. Whatever was
// posted before an error or a cancel is committed all the same, as row-by-row posting would
// have left it.

#include "platform/database/Connection.h"

namespace qv {

class TPostBatch {
public:
    explicit TPostBatch(Connection &db) : m_db(db), m_own(!db.InTransaction())
    {
        if (m_own)
            m_db.BeginTrans();
    }
    ~TPostBatch()
    {
        try {
            if (m_own && m_db.InTransaction())
                m_db.CommitTrans();
        } catch (...) {
        }
    }
    TPostBatch(const TPostBatch &) = delete;
    TPostBatch &operator=(const TPostBatch &) = delete;

private:
    Connection &m_db;
    bool m_own;
};

} // namespace qv
