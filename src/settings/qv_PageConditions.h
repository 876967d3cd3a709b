#pragma once
// A page's condition list (`BuildTags`) and the rule that leaves a page out of a compile:
// the list is UTF-16LE text, one name per line, CR LF between lines; a line names a
// condition only when it equals the condition's name exactly.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class Field;
class Tdm;

struct TConditionUse {
    QString Name;
    bool Use = true;
};

// The lines of a stored list; a leading mark is skipped, a swapped one turns the bytes.
QStringList ReadBuildTags(const QByteArray &bytes);
// The lines of a page row's `BuildTags` field; a value stored as text is read as text.
QStringList ReadBuildTagsField(const Field &field);
// The stored form; a mark first only when asked.
QByteArray WriteBuildTags(const QStringList &lines, bool byteOrderMark = false);

bool ListHasCondition(const QStringList &lines, const QString &name);
// A list that is one blank line takes the name in place of the blanks.
void AddConditionName(QStringList &lines, const QString &name);
// Empties the first line equal to the name; false when there is none.
bool RemoveConditionName(QStringList &lines, const QString &name);

enum class TConditionStatus { NoConditions, Included, Excluded };
TConditionStatus ConditionStatusOf(const QStringList &lines, const QList<TConditionUse> &conditions);
inline bool IsExcludedByConditions(const QStringList &lines, const QList<TConditionUse> &conditions)
{
    return ConditionStatusOf(lines, conditions) == TConditionStatus::Excluded;
}

// The project's conditions in the order of dm.dsConditions (by name).
QList<TConditionUse> ReadConditions(Tdm &dm);

} // namespace qv
