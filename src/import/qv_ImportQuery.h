#pragma once
// The count an import run asks before it writes a row (is this HelpID, context string or
// keyword taken already?).

#include "data/qv_dm.h"
#include "platform/database/DataSet.h"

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

} // namespace qv
