#pragma once
// What every benchmark program shares: its projects, copies of the program's empty project,
// and its main (offscreen, English texts, the benchmarks, then the program's own cleanup).

#include "common/qv_UITexts.h"
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <functional>

namespace qv::bench {

// A writable copy of the program's empty project at file (its folder made, an old file replaced).
inline QString CopyMasterProjectTo(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file);
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

// The same at folder/<name>.mdb.
inline QString CopyMasterProject(const QString &folder, const QString &name)
{
    return CopyMasterProjectTo(folder + QLatin1Char('/') + name + QStringLiteral(".mdb"));
}

// A benchmark program's main; cleanup runs after the benchmarks, while the application lives.
inline int BenchmarkMain(int argc, char **argv, const std::function<void()> &cleanup = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadUILanguage(QStringLiteral("English"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cleanup)
        cleanup();
    return 0;
}

} // namespace qv::bench
