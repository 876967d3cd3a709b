#pragma once
// The posts of one long run go to disk together instead of one journal per row. Whatever was
// posted before an error or a cancel is committed all the same, as row-by-row posting would
// have left it. A run that ends normally calls Commit(), so that a commit that fails reaches
// its caller; the destructor's commit (after an error or a cancel) can only log its failure.

#include <utility>

#include "common/qv_Log.h"
#include "platform/database/Connection.h"
#include "platform/system/Exception.h"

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
            Commit();
        } catch (const std::exception &e) {
            // A destructor must not throw; the error that ended the run is the caller's to tell.
            LogErrorLine(QStringLiteral("TPostBatch - the rows of the run were not committed"), What(e));
        }
    }
    // Commits what the run posted; throws when the commit fails, after taking the run's rows
    // back, so that no later statement lands in a transaction nobody commits. Afterwards the
    // batch is done.
    void Commit()
    {
        if (!std::exchange(m_own, false) || !m_db.InTransaction())
            return;
        try {
            m_db.CommitTrans();
        } catch (const std::exception &) {
            try {
                if (m_db.InTransaction())
                    m_db.RollbackTrans();
            } catch (const std::exception &e) {
                LogErrorLine(QStringLiteral("TPostBatch rollback"), What(e));
            }
            throw;
        }
    }
    TPostBatch(const TPostBatch &) = delete;
    TPostBatch &operator=(const TPostBatch &) = delete;

private:
    Connection &m_db;
    bool m_own;
};

} // namespace qv
