#pragma once
// Row helpers the page commands share (inside the caller's transaction).

#include <QList>
#include <QString>
#include <QVariant>

namespace qv {

// The first column of a query's rows; one optional "?" parameter bound as text.
QList<QVariant> PageCommandColumn(const QString &sql, const QString &x);
// Deletes the index rows of a context string; keywords no other page uses leave Keys too.
// Returns the IDs of the Keys rows deleted.
QList<int> DeleteIndexRowsOf(const QString &cs);

} // namespace qv
