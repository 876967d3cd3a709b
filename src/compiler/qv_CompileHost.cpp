#include "compiler/qv_CompileHost.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "pages/qv_PageTrees.h"
#include "platform/tree/TreeRowsBuilder.h"
#include "settings/qv_CompilerOptions.h"
#include "settings/qv_FlyoverPopups.h"
#include "settings/qv_MainProps_Refresh.h"


namespace qv {

TCompileHost::~TCompileHost() = default;

std::vector<TCompileHost::ContentsNode> TCompileHost::ContentsTreeOrder()
{
    // A dataset of its own: the shared work datasets may be in use by the compile.
    DataSet d(&m_dm.db);
    d.SetCommandText(ContentsTreeShape().Sql);
    d.Open();
    std::vector<TreeRow> rows;
    std::vector<bool> revised;
    for (d.First(); !d.Eof(); d.Next()) {
        TreeRow row;
        row.Key = d.FieldByName(u"ID").AsInt64();
        Field &parent = d.FieldByName(u"ParentID");
        row.ParentKey = parent.IsNull() ? 0 : parent.AsInt64();
        rows.push_back(row);
        revised.push_back(d.FieldByName(u"Revised").AsBoolean());
    }
    d.Close();
    std::vector<ContentsNode> out;
    for (const TreeOrderEntry &e : TreeRowsBuilder::Order(rows))
        out.push_back({int(rows[e.Row].Key), revised[e.Row], e.Level});
    return out;
}

void TCompileHost::SortIndexTree(bool) { LogMessage(QStringLiteral("SortIndexTree: no index tree to sort")); }

void TCompileHost::RefreshAllPages() { RefreshAllPagesConditionMarks(m_dm); }

bool TCompileHost::RunMenuCommand(const QString &command)
{
    // The compiler options open without a main window too; a host that has one runs its
    // own commands, which save and refresh after OK.
    if (command == QLatin1String("mnuProjectCompilerOptionsClick")) {
        ShowWinHelpCompilerOptions(m_dm.Host(), m_dm);
        return true;
    }
    if (command == QLatin1String("mnuHtmlHelpCompilerOptionsClick")) {
        ShowHtmlHelpCompilerOptions(m_dm.Host(), m_dm);
        return true;
    }
    // The flyover theme manager of the project settings.
    if (command == QLatin1String("TfrmFlyoverPopups")) {
        ShowFlyoverPopups(m_dm.Host());
        return true;
    }
    LogMessage(QStringLiteral("No main window command for the compile dialog: ") + command);
    return false;
}

void TCompileHost::ShowHelpContext(int helpContext)
{
    LogMessage(QStringLiteral("Help context %1 asked for without a help viewer").arg(helpContext));
}

} // namespace qv
