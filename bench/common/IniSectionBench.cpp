// Reading every value of one section of the Unicode INI file (the project settings file) at
// 1x, 10x and 100x of a 20,000-key section: the time per 10x should grow about tenfold.

#include "common/IniFilesW.h"
#include "common/StringsW.h"
#include "platform/system/ProfileIni.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchOnce.h"

namespace {

const int kBaseKeys = qv::bench::Sized(20000, 200);

QString WriteSettings(const QString &folder, int keys)
{
    QString text = QStringLiteral("[Project]\r\nSettingsFileConvertedToUnicode=Yes\r\n[Topics]\r\n");
    for (int k = 0; k < keys; ++k)
        text += QStringLiteral("Topic%1=Seite %1 \u00d6l\r\n").arg(k);
    text += QStringLiteral("[Tail]\r\nLast=1\r\n");
    const QString path = folder + QStringLiteral("/Bench.HelpSettings");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return path;
}

// The first read parses the file; later reads find it parsed until it changes on disk.
void ReadSectionValues(benchmark::State &state, bool parsed)
{
    QTemporaryDir dir;
    const int keys = int(state.range(0)) * kBaseKeys;
    const QString path = WriteSettings(dir.path(), keys);
    qv::TIniFileW ini(path);
    qv::TStringListW list;
    qv::FlushProfileCache();
    if (parsed)
        ini.ReadString(QStringLiteral("Tail"), QStringLiteral("Last"), QString());
    for (auto _ : state) {
        ini.ReadSectionValues(QStringLiteral("Topics"), list);
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["keys"] = list.Count();
}

void BM_IniW_ReadSectionValues(benchmark::State &state) { ReadSectionValues(state, true); }
void BM_IniW_ParseAndReadSectionValues(benchmark::State &state) { ReadSectionValues(state, false); }

// The former way of the same read, one ReadString per key, for comparison at 1x only: each
// read scans the section from its start, so the whole grows with the square of its size.
void BM_IniW_ReadEveryKey(benchmark::State &state)
{
    QTemporaryDir dir;
    const int keys = int(state.range(0)) * kBaseKeys;
    qv::TIniFileW ini(WriteSettings(dir.path(), keys));
    qv::TStringListW names;
    for (auto _ : state) {
        ini.ReadSection(QStringLiteral("Topics"), names);
        qint64 total = 0;
        for (int i = 0; i < names.Count(); ++i)
            total += ini.ReadString(QStringLiteral("Topics"), names[i], QString()).size();
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(BM_IniW_ReadEveryKey)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IniW_ReadSectionValues)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IniW_ParseAndReadSectionValues)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
