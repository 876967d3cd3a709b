#pragma once
// Index keywords of version-2 pages: one ";"-separated text per page ("a; b:sub") becomes
// Keys rows (a sub-keyword points to its first-level row through ParentID) and KeysTopics
// assignments; a translated page's text carries its translations into TranslatedKeys.

#include <QString>
#include <QStringList>

namespace qv {

class Tdm;
struct TMigrationState;

// Entries split at ";", each stripped of leading blanks (trailing blanks stay); empty
// entries are kept here and skipped by the callers.
QStringList SplitOldKeywords(const QString &text);

// Keys and KeysTopics rows for the keywords of the topic that is the current row of
// dm.dsTGeneric. An existing keyword (or sub-keyword under the same first-level keyword)
// is reused rather than duplicated.
void MigrateIndex(Tdm &dm, TMigrationState &state, const QString &keywordText);
// Sets KeywordTranslated and StatusIndex 2 on the language's TranslatedKeys rows of every
// first-level keyword whose translation differs from the original.
void MigrateTRIndex(Tdm &dm, TMigrationState &state, const QString &original, const QString &translated,
                    const QString &language);

} // namespace qv
