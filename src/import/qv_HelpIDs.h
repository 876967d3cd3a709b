#pragma once
// The HelpID tools' work on the open project: renumbering the topics in contents order and
// the popups in title order, bringing the topics in line with a help map (.hm) file, and
// carrying a changed context string into the links and keyword assignments.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv {

class Tdm;

struct TResetHelpIDs {
    std::vector<int> ContentsOrder; // page IDs of the contents tree, collapsed branches too
    qint64 TopicStart = 1;
    qint64 PopupStart = 1;
    int Step = 1;
    std::function<void()> BetweenPages; // lets pending messages run
};
// Headings and topics take TopicStart, +Step, ... in contents order; other page types keep
// theirs. NextHelpID and NextPopupHelpID become the last numbers given.
void ResetHelpIDs(Tdm &dm, const TResetHelpIDs &reset);

// Every used "#define ContextString 0x.." line of the map gives one report line, in file
// order; the first report line names the file. Popups are never changed.
QStringList ImportHelpMap(Tdm &dm, const QString &mapFile, const QStringList &lines);

// Links from and to the old context string, and its keyword assignments, follow the new one.
void ChangeContextString(Tdm &dm, const QString &oldContextString, const QString &newContextString);

} // namespace qv
