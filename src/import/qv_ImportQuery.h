#pragma once
// The count an import run asks before it writes a row (is this HelpID, context string or
// keyword taken already?).

#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/database/NoCase.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

namespace qv {

// `sql` is a "select count(*) ..." that names its one parameter :V, or none.
inline int CountOf(Connection &db, const QString &sql, const QVariant &value = QVariant())
{
    DataSet q(&db);
    q.SetCommandText(sql);
    if (sql.contains(QLatin1String(":V")))
        q.ParamByName(QStringLiteral("V")).SetValue(value);
    q.Open();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// A page taken into this project keeps its HelpID and context string where the table (Topics
// or Popups) holds neither yet. A HelpID taken is replaced by nextHelpId(), a context string
// taken by one made from it and the (new) HelpID. Says which of the two changed.
struct TFreedIds {
    bool HelpID = false, ContextString = false;
};
inline TFreedIds FreePageIds(Tdm &dm, const QString &table, qint64 &helpId, QString &contextString,
                             const std::function<qint64()> &nextHelpId)
{
    TFreedIds changed;
    if (CountOf(dm.db, QStringLiteral("select count(*) from %1 where HelpID = :V").arg(table), helpId) > 0) {
        helpId = nextHelpId();
        changed.HelpID = true;
    }
    if (CountOf(dm.db, QStringLiteral("select count(*) from %1 where ContextString = :V").arg(table), contextString) > 0) {
        contextString = dm.GetContextString(contextString, QString::number(helpId));
        changed.ContextString = true;
    }
    return changed;
}

// The HelpIDs and context strings one table (Topics or Popups) holds, for a run that adds many
// rows in one journal: read once, on first use inside the run's transaction (no other author
// can commit while the run holds the file), and told of every row the run adds. It answers as
// the counts of FreePageIds do (HelpIDs as numbers, context strings without regard to case as
// the column compares them), without two queries a page. An empty context string is still
// asked of the table.
class TTakenPageIds {
public:
    TTakenPageIds(Connection &db, const QString &table) : m_db(db), m_table(table) {}

    bool HelpID(qint64 id)
    {
        Read();
        return m_helpIds.contains(id);
    }
    bool ContextString(const QString &cs)
    {
        if (cs.isEmpty())
            return CountOf(m_db, QStringLiteral("select count(*) from %1 where ContextString = :V").arg(m_table), cs) > 0;
        Read();
        return m_contextStrings.contains(FoldCase(cs));
    }
    void Add(qint64 helpId, const QString &cs)
    {
        if (!m_read)
            return; // read with the row when first asked
        m_helpIds.insert(helpId);
        if (!cs.isEmpty())
            m_contextStrings.insert(FoldCase(cs));
    }

private:
    void Read()
    {
        if (m_read)
            return;
        DataSet q(&m_db);
        q.SetCommandText(QStringLiteral("select HelpID, ContextString from %1").arg(m_table));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QVariant id = q.Fields(0).Value();
            if (id.typeId() == QMetaType::LongLong || id.typeId() == QMetaType::Int) {
                m_helpIds.insert(id.toLongLong());
            } else if (id.typeId() == QMetaType::Double) {
                const double d = id.toDouble();
                if (d == double(qint64(d)))
                    m_helpIds.insert(qint64(d));
            }
            if (!q.Fields(1).IsNull())
                m_contextStrings.insert(FoldCase(q.Fields(1).AsString()));
        }
        q.Close();
        m_read = true;
    }

    Connection &m_db;
    QString m_table;
    bool m_read = false;
    QSet<qint64> m_helpIds;
    QSet<QString> m_contextStrings;
};

// FreePageIds with the table's taken IDs known for the run.
inline TFreedIds FreePageIds(Tdm &dm, TTakenPageIds &taken, qint64 &helpId, QString &contextString,
                             const std::function<qint64()> &nextHelpId)
{
    TFreedIds changed;
    if (taken.HelpID(helpId)) {
        helpId = nextHelpId();
        changed.HelpID = true;
    }
    if (taken.ContextString(contextString)) {
        contextString = dm.GetContextString(contextString, QString::number(helpId));
        changed.ContextString = true;
    }
    return changed;
}

} // namespace qv
