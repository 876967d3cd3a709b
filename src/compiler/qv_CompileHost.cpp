#include "compiler/qv_CompileHost.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "settings/qv_CompilerOptions.h"
#include "settings/qv_FlyoverPopups.h"
#include "settings/qv_MainProps_Refresh.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv {

TCompileHost::~TCompileHost() = default;

std::vector<TCompileHost::ContentsNode> TCompileHost::ContentsTreeOrder()
{
    struct Row {
        int id, parent, sequence;
        bool revised;
    };
    std::vector<Row> rows;
    // A dataset of its own: the shared work datasets may be in use by the compile.
    DataSet d(&m_dm.db);
    d.SetCommandText(QStringLiteral("select ID, ParentID, Sequence, Revised from Topics"));
    d.Open();
    for (d.First(); !d.Eof(); d.Next())
        rows.push_back({d.FieldByName(u"ID").AsInteger(), d.FieldByName(u"ParentID").AsInteger(),
                        d.FieldByName(u"Sequence").AsInteger(), d.FieldByName(u"Revised").AsBoolean()});
    d.Close();
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.parent != b.parent ? a.parent < b.parent : a.sequence < b.sequence;
    });
    QHash<int, std::vector<const Row *>> children;
    QSet<int> ids;
    for (const Row &r : rows) {
        children[r.parent].push_back(&r);
        ids.insert(r.id);
    }
    std::vector<ContentsNode> out;
    out.reserve(rows.size());
    QSet<int> seen;
    // Iterative walk: deep trees must not exhaust the stack; a damaged parent chain that
    // loops is walked once.
    auto walk = [&](int root) {
        std::vector<std::pair<int, size_t>> stack{{root, 0}};
        while (!stack.empty()) {
            auto &[parent, next] = stack.back();
            const auto it = children.constFind(parent);
            if (it == children.constEnd() || next >= it->size()) {
                stack.pop_back();
                continue;
            }
            const Row *r = (*it)[next++];
            if (seen.contains(r->id))
                continue;
            seen.insert(r->id);
            out.push_back({r->id, r->revised});
            stack.push_back({r->id, 0});
        }
    };
    walk(0);
    // Rows whose parent is missing hang at the top, as the tree loader shows them.
    for (const Row &r : rows)
        if (!seen.contains(r.id) && r.parent != 0 && !ids.contains(r.parent)) {
            seen.insert(r.id);
            out.push_back({r.id, r.revised});
            walk(r.id);
        }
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
