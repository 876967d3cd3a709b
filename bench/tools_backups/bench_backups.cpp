// A Full backup of a 10,000-topic project folder (its database with the pages' zipped
// texts, 200 images and 10,000 restore-point files) through the archive writer every backup
// uses, against "zip -r" of the same folder. Compare within one run (goal: at most 1.5 times
// the zip tool). The quick project backup of the same database is measured beside it.

#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "tools/qv_Backups.h"
#include "../support/BenchProject.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// Project() builds one folder on its first call, and the three benchmarks archive that same
// folder, so their times can be compared. Two of them go through the program's backup code, the
// third starts the external zip program. Each gets the folder before its timed loop, which keeps
// the building out of the figures. The temporary directory is a static, so it lasts until the
// process ends.
QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

// The static path doubles as the mark that the folder was built: it is empty only before the first
// call.
QString Project()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = Dir().path() + QStringLiteral("/Big");
    // QFile does not create missing folders, so the parent path is made first.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    // A real project database: 10,000 topics, each with its zipped page text.
    const QString database = qv::bench::CopyMasterProject(folder, QStringLiteral("Big"));
    {
        Connection db;
        db.Open(database);
        // One transaction spares a commit for each of the 10,000 inserts.
        db.BeginTrans();
        for (int i = 1; i <= 10000; ++i) {
            const QByteArray text =
                QStringLiteral("Topic %1 body text of the page, with some words repeated. ").arg(i).repeated(8).toUtf8();
            db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV) "
                                      "VALUES (:I, 0, :I, 'T', :T, :T, :R)"),
                       {{QStringLiteral("I"), i}, {QStringLiteral("T"), QStringLiteral("Topic%1").arg(i)},
                        {QStringLiteral("R"), CompressStream(text)}});
        }
        db.CommitTrans();
        db.Close();
    }
    // Pictures hardly compress at all.
    QRandomGenerator rng(7);
    // The fixed seed gives the same bytes in each run: 200 files of 20,000 bytes, 4 MB together.
    for (int i = 0; i < 200; ++i) {
        QByteArray img(20000, Qt::Uninitialized);
        for (char &c : img)
            c = char(rng.generate() & 0xFF);
        write(folder + QStringLiteral("/Images/image%1.png").arg(i), img);
    }
    // The files spread over 500 folders of 20, named by their number in hexadecimal: 1234 goes to
    // T234/TS000004d2.qvr.
    for (int i = 0; i < 10000; ++i)
        write(folder + QStringLiteral("/Restore Points/T%1/TS%2.qvr").arg(i % 500).arg(i, 8, 16, QLatin1Char('0')),
              QStringLiteral("restore point %1 ").arg(i).repeated(20).toUtf8());
    return folder;
}

void BM_FullBackup(benchmark::State &state)
{
    const QString folder = Project();
    TBackupChoice c;
    c.Full = true;
    bool close = false;
    // The entries are chosen once, outside the loop, so only the writing of the archive is timed.
    const QStringList entries = BackupEntries(c, folder, QStringLiteral("Big"), &close);
    for (auto _ : state) {
        const QString archive = WriteBackupArchive(folder, entries, QStringLiteral("bench"));
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FullBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuickProjectBackup(benchmark::State &state)
{
    const QString folder = Project();
    for (auto _ : state) {
        // The object is made inside the loop, so its construction counts as part of the quick
        // backup.
        TBackupZip zip(TBackupKind::QuickProject, folder);
        const QString archive = zip.QuickBackup(folder + QStringLiteral("/Big.mdb"), QStringLiteral("quick"));
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickProjectBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZipTool(benchmark::State &state)
{
    const QString folder = Project();
    const QString archive = Dir().path() + QStringLiteral("/zip-tool.zip");
    for (auto _ : state) {
        // zip updates an archive that already exists, so a leftover one would turn the next round
        // into a different job.
        QFile::remove(archive);
        QProcess p;
        // The names passed to zip are relative to this folder, while the archive itself lies
        // outside it.
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral("Big.mdb"),
                                        QStringLiteral("Images"), QStringLiteral("Restore Points")});
        // -1 waits without a limit; the default gives up after 30 seconds. The work is done in a
        // child process, so compare the elapsed times: the CPU time of this process leaves it out.
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
}
BENCHMARK(BM_ZipTool)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
