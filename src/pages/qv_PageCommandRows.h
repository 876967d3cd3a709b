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

namespace qv {
// A rename's index rows: the page's own KeysTopics rows under the old title follow; the Keys
// row is renamed when no other page still uses it, else a row for the new title is added
// when missing (newKeyId). Returns the ID of the renamed Keys row, or 0.
int RenameEntryKeywords(const QString &cs, const QString &oldTitle, const QString &newTitle, int *newKeyId);
} // namespace qv
