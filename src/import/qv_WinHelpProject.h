#pragma once
// What a WinHelp project file gives the import besides its options and windows: the topic
// files of [FILES], and the numbers and aliases of [MAP], [ALIAS] and an RTX file beside it
// applied to the pages the topic files gave.

#include <QString>
#include <QStringList>

namespace qv {

class Tdm;
class THpjFile;

// The [FILES] lines naming topic files, up to the first line that names none (an empty line,
// a comment, the next section) or the end of the file.
QStringList ExtractRtfFileNames(const QStringList &hpjLines);

// Context-string/number pairs of [MAP] ("#define IDH_X 100" or "IDH_X<TAB>100") followed by
// the alias/context-string pairs of [ALIAS].
struct THelpIdPairs {
    QStringList Names, Values;
};
THelpIdPairs ReadHelpIdPairs(const QStringList &hpjLines);

// Applies the pairs to the new project's topics (contents order) and popups, then the RTX
// file's numbers when `rtxFile` exists.
void ExtractHelpIDs(Tdm &dm, const THpjFile &hpj, const QString &rtxFile);

// Jumps to an alias of [ALIAS] ("IDH_START=IDH_INTRO") lead where the help compiler sends
// them: the project's page links that name an alias (followed along a chain of aliases) name
// its page instead. A name that is a page's own context string stays. Returns the links changed.
int ApplyAliasesToLinks(Tdm &dm, const THpjFile &hpj);

} // namespace qv
