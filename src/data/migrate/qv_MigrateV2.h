#pragma once
// The last stage of converting a version-2 project (marked "Migratev2" in Project.Language)
// and a version-2 translation language (TranslatedProject.ImageIndex 47): settings, page
// text, keywords, variables and, for a language, its index, windows and status rows.
//
// Each run is one transaction on the connections it writes: it either completes and
// removes the mark, or leaves everything as it was, mark included, so the next opening
// simply runs it again.

#include <QString>

namespace qv {

class Tdm;

// Set by the WinHelp importer around its call: no property defaults, no closing message.
extern bool ImportingWinHelp;

// True when the project was converted and its mark removed.
bool MigrateDataFromV2(Tdm &dm);
bool MigrateTranslationLanguageDataFromV2(Tdm &dm, const QString &language);

// Points the data module's migration hooks at the two runs.
void InstallMigrations(Tdm &dm);

} // namespace qv
