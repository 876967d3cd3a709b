#pragma once
// The count an import run asks before it writes a row (is this HelpID, context string or
// keyword taken already?).

#include "platform/database/DataSet.h"

#include <QString>
#include <QVariant>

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

} // namespace qv
