#pragma once
// The collation and functions the layer installs on every connection it opens: the
// Unicode-aware NOCASE collation, LIKE with the stored queries' wildcards, lower/upper for
// all of Unicode, and the First/Last aggregates of the original SQL dialect.

struct sqlite3;

namespace qv::detail {

// Returns an SQLite result code.
int RegisterSqlFunctions(sqlite3 *db);

} // namespace qv::detail
