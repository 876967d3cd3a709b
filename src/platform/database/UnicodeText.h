#pragma once
// The file keeps SQLite's own NOCASE (ASCII) in its schema and indexes, so that other tools
// read, check and change it correctly. Where non-ASCII text takes part, the layer compares
// without regard to case for all of Unicode itself:
// - a comparison of a column with a parameter or text literal holding non-ASCII text is run
//   under the connection's UNOCASE collation, with index ranges around it that hold every
//   case form of the value, so that lookups stay indexed;
// - a dataset's ORDER BY on text columns with non-ASCII values is completed client-side.
// ASCII text needs neither: SQLite's NOCASE already matches exactly what UNOCASE matches.
// Internal to the layer.

#include "platform/database/Parameters.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace qv::detail {

// The statement to run for these parameter values: `sqliteSql` itself when no comparison
// needs Unicode folding; otherwise the rewritten statement, with `bound` holding `params`
// and the range parameters it adds.
QString UnicodeComparisons(const QString &sqliteSql, const ParameterList &params, ParameterList &bound);

// Ranges [lo, hi) of a NOCASE index that together hold every text equal to `value` without
// regard to case: one per case form of its first non-ASCII character, each narrowed by the
// ASCII text around it. `value` holds a non-ASCII character.
struct TextRange {
    QString lo, hi;
};
std::vector<TextRange> FoldedRanges(QStringView value);

// The terms of the statement's own ORDER BY ("a, b DESC") when each is a plain column
// name; empty otherwise.
QString PlainOrderBy(const QString &sqliteSql);

bool HasNonAscii(QStringView s);

} // namespace qv::detail
