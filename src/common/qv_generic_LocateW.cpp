// Finding a row of a project or translation table by one column's value.

#include "common/qv_generic.h"

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QRegularExpression>

namespace qv {

namespace {
// Finds rows by one column's value: it builds a select statement, binds the value as a parameter,
// runs it on a search dataset and reports whether a row came back. The short LocateW fetches its
// databases and dataset from a registered function and passes them to the full one. After a hit
// the dataset stays open, so the found row can be read from it until the next search closes it.
std::function<LocateWSources()> &locateSources()
{
    static std::function<LocateWSources()> f;
    return f;
}

// Names reach the statement as text, so only plain names may.
bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}
} // namespace

void SetLocateWSources(std::function<LocateWSources()> sources) { locateSources() = std::move(sources); }

bool LocateW(const QString &table, const QString &field, const QVariant &value)
{
    if (!locateSources()) {
        LogMessage(QStringLiteral("LocateW. wsTable=") + table + QStringLiteral(", wsField=") + field);
        LogErrorLine(QStringLiteral("LocateW"), QStringLiteral("no data module"));
        return false;
    }
    return LocateW(locateSources()(), table, field, value);
}

// A missing row, a rejected name and a thrown error all come back as false; only the log tells
// them apart.
bool LocateW(const LocateWSources &sources, const QString &table, const QString &field, const QVariant &value)
{
    try {
        LogMessage(QStringLiteral("LocateW. wsTable=") + table + QStringLiteral(", wsField=") + field);
        // In SQL a comparison with NULL is never true, so such a search is answered before the
        // dataset is touched.
        if (!value.isValid() || value.isNull()) {
            SiMain().LogWarning(QStringLiteral("v=null, exiting"));
            return false;
        }
        if (!isPlainName(table) || !isPlainName(field)) {
            LogErrorLine(QStringLiteral("LocateW"), QStringLiteral("not a table or column name: ") + table +
                                                        QStringLiteral(".") + field);
            return false;
        }
        if (!sources.dsFind)
            throw Exception(QStringLiteral("no dataset to search with"));
        DataSet &ds = *sources.dsFind;
        // An earlier search may have left its result open; it is dropped before the connection and
        // statement change.
        ds.Close();
        Connection *conn = sources.projectDb;
        // With split translations a table named TranslatedTopics is searched in translationDb,
        // while TranslatedProject stays in projectDb although its name also contains the word.
        if (table != QLatin1String("TranslatedProject") && table.contains(QLatin1String("Translated")) &&
            sources.translationsSplit)
            conn = sources.translationDb;
        ds.SetConnection(conn);
        ds.SetCommandText(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + field +
                          QStringLiteral("=:V"));
        ds.ParamByName(QStringLiteral("V")).SetValue(value);
        ds.Open();
        if (ds.IsEmpty()) {
            SiMain().LogWarning(QStringLiteral("NOT Found"));
            return false;
        }
        LogMessage(QStringLiteral("Found it"));
        return true;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LocateW"), QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv
