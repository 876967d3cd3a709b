// The link dialog on a project of 10,000 topics and 2,000 popups: showing it (copying the
// contents view and the popups list, guessing the target from the link text) and opening the
// first Navigation View, against the tree's plain structure save and load of the same nodes.
// Compare the times of one run: ShowLinkDialog / SaveLoadContentsAndPopups and
// FirstNavigationView / SaveLoadNavigation are the figures.

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "dialogs/qv_EditLink.h"
#include "pages/qv_PageTrees.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "../support/BenchProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

namespace {

constexpr int kTopics = 10000;
constexpr int kPopups = 2000;

class BenchHost : public qv::TDataHost {
public:
    BenchHost() { kxIni = &ini; }
    qv::TIniSettings ini;
};

struct Project {
    QTemporaryDir dir;
    BenchHost host;
    std::unique_ptr<qv::Tdm> dm;
    qv::VirtualTree contents, popups, navigation;
    bool navRequested = false;

    Project()
    {
        qv::LoadUILanguage(QStringLiteral("English"));
        host.ProjectsFolder = dir.path() + QStringLiteral("/");
        host.ini.IniFile = dir.path() + QStringLiteral("/HelpSettings.ini");
        qv::kxIni = &host.ini;
        const QString file = dir.path() + QStringLiteral("/Bench/Bench.mdb");
        QDir().mkpath(dir.path() + QStringLiteral("/Bench"));
        qv::bench::CopyMasterProjectTo(file);
        {
            qv::Connection c;
            c.Open(file);
            c.Execute(QStringLiteral("UPDATE Project SET Project = 'Bench'"));
            c.ExecuteScript(QStringLiteral("DELETE FROM Topics; DELETE FROM Popups;"));
            c.BeginTrans();
            // Eight pages under each heading, headings ten to a parent, as a manual grows.
            for (int id = 1; id <= kTopics; ++id) {
                const bool heading = id % 9 == 1;
                const int h = (id - 1) / 9; // the heading this row belongs to
                const int parent = heading ? (h < 10 ? 0 : (h - 10) / 10 * 9 + 1) : h * 9 + 1;
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, "
                                         "HelpID, ImageIndex) VALUES (:I, :P, :S, :T, :N, :C, :H, :M)"),
                          {{QStringLiteral("I"), id}, {QStringLiteral("P"), parent},
                           {QStringLiteral("S"), id}, {QStringLiteral("T"), heading ? QStringLiteral("H") : QStringLiteral("T")},
                           {QStringLiteral("N"), QStringLiteral("Topic number %1").arg(id)},
                           {QStringLiteral("C"), QStringLiteral("Topic%1").arg(id)}, {QStringLiteral("H"), id * 10},
                           {QStringLiteral("M"), heading ? 1 : 9}});
            }
            for (int id = 1; id <= kPopups; ++id)
                c.Execute(QStringLiteral("INSERT INTO Popups (ID, ParentID, Title, ContextString, HelpID) "
                                         "VALUES (:I, 0, :N, :C, :H)"),
                          {{QStringLiteral("I"), id}, {QStringLiteral("N"), QStringLiteral("Popup number %1").arg(id)},
                           {QStringLiteral("C"), QStringLiteral("Popup%1").arg(id)}, {QStringLiteral("H"), id}});
            c.CommitTrans();
            c.Close();
        }
        dm = std::make_unique<qv::Tdm>(host);
        dm->ConnectRetryDelayMs = 0;
        qv::dm = dm.get();
        qv::SetMessageBoxHook([](const qv::MessageBoxRequest &) { return qv::IDOK; });
        if (!dm->OpenProjectDatabase(file, false))
            throw std::runtime_error("the bench project did not open");
        qv::FillPageTree(contents, dm->db, qv::ContentsTreeShape());
        contents.FullExpand();
        qv::FillPageTree(popups, dm->db, qv::PopupsTreeShape());
        qv::FillPageTree(navigation, dm->db, qv::NavigationTreeShape());
        qv::TLinkDialogHost &h = qv::LinkDialogHost();
        h.Contents = &contents;
        h.Popups = &popups;
        h.Navigation = &navigation;
        h.NavigationRequested = &navRequested;
    }
};

Project &TheProject()
{
    static int argc = 1;
    static char name[] = "bench_editlink";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication app(argc, argv);
    }
    static Project project;
    return project;
}

void SaveLoadContentsAndPopups(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        qv::VirtualTree c, q;
        c.LoadFromByteArray(p.contents.SaveToByteArray());
        q.LoadFromByteArray(p.popups.SaveToByteArray());
        benchmark::DoNotOptimize(c.TotalCount() + q.TotalCount());
    }
}
BENCHMARK(SaveLoadContentsAndPopups)->Unit(benchmark::kMillisecond);

void ShowLinkDialog(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        qv::TfrmEditLink dlg;
        qv::FillContentsView(*dlg.vtC, p.contents);
        dlg.fldText->setText(QStringLiteral("topic NUMBER 9999")); // found near the end of the tree
        dlg.FormShow();
        if (dlg.fldLinkTo->text() != QLatin1String("Topic9999"))
            state.SkipWithError("the title guess failed");
        benchmark::DoNotOptimize(dlg.vtP->TotalCount());
    }
}
BENCHMARK(ShowLinkDialog)->Unit(benchmark::kMillisecond);

void SaveLoadNavigation(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        qv::VirtualTree n;
        n.LoadFromByteArray(p.navigation.SaveToByteArray());
        benchmark::DoNotOptimize(n.TotalCount());
    }
}
BENCHMARK(SaveLoadNavigation)->Unit(benchmark::kMillisecond);

void FirstNavigationView(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        state.PauseTiming();
        auto dlg = std::make_unique<qv::TfrmEditLink>();
        dlg->pcTopics->setCurrentWidget(dlg->tsNav);
        state.ResumeTiming();
        dlg->pcTopicsTabClick();
        if (dlg->vtNav->TotalCount() != p.navigation.TotalCount())
            state.SkipWithError("the navigation view is incomplete");
        state.PauseTiming();
        dlg.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstNavigationView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
