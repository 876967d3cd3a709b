// Filling the theme manager's list from a folder of 1,000 themes (the list, the selection
// and the load of the selected theme), against the floor of the same work: listing the
// folder with QDir::entryList and reading every file. Ratios come from one run.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "settings/qv_FlyoverPopups.h"
#include "settings/qv_FlyoverThemes.h"
#include "../support/BenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kThemes = 1000;

struct Fixture {
    QTemporaryDir tmp;
    QString folder;
    qv::TDataHost host;
    qv::TIniSettings ini;
    Fixture()
    {
        folder = tmp.path() + QStringLiteral("/Themes");
        QDir().mkpath(folder);
        for (int i = 0; i < kThemes; ++i)
            qv::WriteNewTheme(folder + QStringLiteral("/Theme %1.HelpTheme").arg(i, 4, 10, QLatin1Char('0')));
        ini.DirThemes = folder;
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.SetProjectProperty(204, QStringLiteral("Theme 0500"));
    }
};
std::unique_ptr<Fixture> g_fixture;
Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_FillThemesList(benchmark::State &state)
{
    Fixture &f = F();
    qv::TfrmFlyoverPopups d(f.host);
    d.fldThemes->setText(f.folder);
    for (auto _ : state) {
        d.FillThemesList();
        benchmark::DoNotOptimize(d.vt->count());
    }
}
BENCHMARK(BM_FillThemesList)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_RawListAndRead(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        const QStringList names = QDir(f.folder).entryList(QDir::Files);
        qint64 total = 0;
        for (const QString &n : names) {
            QFile file(f.folder + QLatin1Char('/') + n);
            if (file.open(QIODevice::ReadOnly))
                total += file.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RawListAndRead)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] {
        g_fixture.reset();
    });
}
