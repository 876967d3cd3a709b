#pragma once
// One cascade run: its arguments, connections, marks and the areas (used by the cascade's
// own sources only).

#include "data/cascade/qv_Cascade.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QSet>
#include <functional>
#include <initializer_list>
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
    // The three tables of an area: the base (the project's rows), the language's translated
    // table and, when another language is the base, that language's table.
    void OpenArea(DataSet &tr, DataSet &base, DataSet &oth, const QString &baseSql, const QString &trTable);
    // The base value of a column in the single-row areas (documentation, web site): the
    // project's column, or the other language's; null without a row or the column.
    QVariant SingleRowBase(DataSet &base, DataSet &oth, const QByteArray &projectColumn, const QByteArray &otherColumn);

    // The page areas (topics, popups): a region's column in the project and its original and
    // translated columns in the translated table (the other language's page gives its
    // translated column).
    struct PageRegion {
        const char *base, *original, *translated;
    };
    // A new translated page's titles, texts and time: from the project, or from the other
    // language's page of the same ID (nothing when it has none).
    void CopyNewPageTexts(DataSet &tr, DataSet &base, DataSet &oth, std::initializer_list<PageRegion> regions);
    // The base's title of a page differs from the translation's original title: an
    // untranslated page takes it; a translated one keeps its own and the change is logged.
    void CascadeTitle(DataSet &tr, const QString &baseTitle, int status, const QString &kind, bool &changed,
                      bool &untranslated, bool &changedWhileTranslated);
    // The base's text of a page changed (its modification time differs): an untranslated
    // page takes it, a translated one keeps its own and `alert` is logged; the originals
    // follow the base unless the page is locked.
    void CascadePageText(DataSet &tr, DataSet &base, DataSet &oth, bool otherHas, bool locked, int status,
                         std::initializer_list<PageRegion> regions, const QString &alert, bool &changed, bool &untranslated,
                         bool &changedWhileTranslated);
    void Append(DataSet &d, const QString &table);
    // A base row the translation lacks is added through insertRow and logged as new ("NEW!
    // Added <kind>: <name>"); false when the translation has it (then its current row).
    bool AddIfNew(DataSet &tr, DataSet &base, const std::function<void()> &insertRow, const QString &kind,
                  const QString &name, bool &changed);
    void Recount(const QString &table, const char *r, const char *a, const char *g);
    void AreaHeading(const QString &heading);
    // An area the language did not have yet was added whole (diagnostic log and change log).
    void AreaAdded(const QString &area);
    // A translated row the base changed: this revision, a change counted, and (when icons are
    // updated) its status back to untranslated.
    void MarkChanged(DataSet &tr, bool &changed);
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
// The translated rows whose ID the base no longer has are deleted, each logged by its name.
void DeleteOrphans(DataSet &tr, const QSet<int> &baseIds, TCascadeChangeLog &log, const QString &kind, const char *nameField,
                   bool &changed);

} // namespace qv
