#pragma once
// The printed index's letter headings (the stage itself is AddIndex in qv_DocStages.h).

#include <QString>

namespace qv {

// The letter heading of a keyword: its first character, "a" to "z" made upper case; a
// character the code page cannot hold stays itself. Empty for an empty keyword.
QString IndexLetter(const QString &keyword, int codePage);

} // namespace qv
