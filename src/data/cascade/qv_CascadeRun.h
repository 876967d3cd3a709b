#pragma once
// One cascade run: its arguments, connections, marks and the areas (used by the cascade's
// own sources only).

#include "data/cascade/qv_Cascade.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QSet>
#include <memory>

namespace qv {

class Tdm;

// Stops the run after its rollback, with the result false (the blank-keyword check).
struct CascadeStop {};

class TCascade::Run {
public:
    Run(TCascade &owner, Tdm &dm, TCascadeChangeLog &log);

    QString language, revision, otherLanguage, lid;
    bool useBase = true;
    bool existing = false;
    Connection other; // the other language's database when it is the base

    // Areas (in run order).
    void ProjectData();
    void Windows();
    void Topics();
    void Popups();
    void Index();
    void KeysTopics();
    void Documentation();
    void Website();
    void Variables();
    void Strings();
    void Images(const QString &imagesFolder);

    // The language's status row, in edit state from start to end.
    DataSet status;

    // Helpers.
    void OpenTr(DataSet &d, const QString &table, const QString &order = {});
    void OpenBase(DataSet &d, const QString &sql);
    // The other language's table without a language filter.
    void OpenOther(DataSet &d, const QString &table);
    void Append(DataSet &d, const QString &table);
    void Recount(const QString &table, const char *r, const char *a, const char *g);
    void AreaHeading(const QString &heading);
    void Summary(bool changed, bool untranslated, const QString &untranslatedLine,
                 const QString &noChangesLine = QStringLiteral("    No changes"));
    static QString Q(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
    static QString Deletion(const QString &kind, const QString &name);

    Tdm &dm;
    TCascade &owner;
    TCascadeChangeLog &log;
};

// Copies one column by name (absent columns are skipped: old templates lack some).
void CopyColumn(DataSet &to, const char *toName, DataSet &from, const char *fromName);
inline void CopyColumn(DataSet &to, DataSet &from, const char *name)
{
    CopyColumn(to, name, from, name);
}
// Same values, NULL and an empty text or zero date alike.
bool SameValue(const QVariant &a, const QVariant &b);
QString Text(DataSet &d, const char *name);
bool Flag(DataSet &d, const char *name);
// The IDs of a dataset's rows.
QSet<int> IdsOf(DataSet &d);
// A line of the cascade's progress in the diagnostic log.
void Diag(const QString &text);

} // namespace qv
