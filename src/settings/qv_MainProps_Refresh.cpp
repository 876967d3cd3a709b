#include "settings/qv_MainProps_Refresh.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include <QRegularExpression>
#include <QSet>

namespace qv {

namespace {

QSet<QString> ConditionsOutOfUse(Tdm &dm)
{
    QSet<QString> off;
    DataSet &c = dm.dsConditions;
    if (!c.Active())
        c.Open();
    for (c.First(); !c.Eof(); c.Next())
        if (!c.FieldByName(u"Use").AsBoolean())
            off.insert(c.FieldByName(u"Condition").AsString().trimmed().toCaseFolded());
    return off;
}

bool NamesConditionOutOfUse(const QString &buildTags, const QSet<QString> &off)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]+"));
    for (const QString &line : buildTags.split(lineBreak, Qt::SkipEmptyParts))
        if (off.contains(line.trimmed().toCaseFolded()))
            return true;
    return false;
}

int RefreshTable(Tdm &dm, const QString &table, bool popup, const QSet<QString> &off, const ConditionMarkChanged &changed)
{
    DataSet d(&dm.db);
    // The table name comes from code, never from data.
    d.SetCommandText(QStringLiteral("select ID, BuildTags, Revised from %1").arg(table));
    d.Open();
    int count = 0;
    for (d.First(); !d.Eof(); d.Next()) {
        ProcessMessages();
        const bool mark = NamesConditionOutOfUse(d.FieldByName(u"BuildTags").AsString(), off);
        if (mark == d.FieldByName(u"Revised").AsBoolean())
            continue;
        d.Edit();
        d.FieldByName(u"Revised").SetAsBoolean(mark);
        d.Post();
        ++count;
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
        const QSet<QString> off = ConditionsOutOfUse(dm);
        count += RefreshTable(dm, QStringLiteral("Topics"), false, off, changed);
        count += RefreshTable(dm, QStringLiteral("Popups"), true, off, changed);
        // The datasets the trees and the compilers read see the new marks.
        for (DataSet *ds : {&dm.dsT, &dm.dsTGeneric, &dm.dsP})
            if (ds->Active())
                ds->Refresh();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnRefreshClick"), QString::fromUtf8(e.what()));
    }
    return count;
}

} // namespace qv
