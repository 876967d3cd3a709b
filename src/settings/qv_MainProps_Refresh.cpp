#include "settings/qv_MainProps_Refresh.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include "settings/qv_PageConditions.h"

namespace qv {

namespace {

int RefreshTable(Tdm &dm, const QString &table, bool popup, const QList<TConditionUse> &conditions,
                 const ConditionMarkChanged &changed)
{
    DataSet d(&dm.db);
    // The table name comes from code, never from data.
    d.SetCommandText(QStringLiteral("select ID, BuildTags, Revised from %1").arg(table));
    d.Open();
    // One query for the lists of every row, not one (and a taking of the file's lock) a row.
    d.LoadColumn(u"BuildTags");
    int count = 0;
    for (d.First(); !d.Eof(); d.Next()) {
        ProcessMessages();
        const bool mark = IsExcludedByConditions(ReadBuildTagsField(d.FieldByName(u"BuildTags")), conditions);
        const bool stored = d.FieldByName(u"Revised").AsBoolean();
        if (mark != stored) {
            if (!popup)
                LogMessage(QStringLiteral("Updating Exclude/Include Status for this page"));
            d.Edit();
            d.FieldByName(u"Revised").SetAsBoolean(mark);
            d.Post();
            ++count;
        }
        if (changed)
            changed(popup, d.FieldByName(u"ID").AsInteger(), mark);
    }
    d.Close();
    return count;
}

} // namespace

int RefreshAllPagesConditionMarks(Tdm &dm, const ConditionMarkChanged &changed)
{
    LogMessage(QStringLiteral("Refresh All Pages"));
    int count = 0;
    try {
        const QList<TConditionUse> off = ReadConditions(dm);
        count += RefreshTable(dm, QStringLiteral("Topics"), false, off, changed);
        count += RefreshTable(dm, QStringLiteral("Popups"), true, off, changed);
        // The datasets the trees and the compilers read see the new marks (when there are any:
        // each is read again whole).
        if (count > 0)
            for (DataSet *ds : {&dm.dsT, &dm.dsTGeneric, &dm.dsP})
                if (ds->Active())
                    ds->Refresh();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnRefreshClick"), QString::fromUtf8(e.what()));
    }
    return count;
}

} // namespace qv
