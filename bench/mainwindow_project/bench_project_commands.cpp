// Compact and Repair of a 10,000-topic project against the sqlite3 tool's VACUUM INTO of the
// same file, and Save Project As of it against a plain copy of the same files, in one run.
// Each command runs in the main window shown on the project; prints medians of five runs.
#include "../support/BenchMainWindow.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace qv;

namespace {

// Builds a large project, then times Compact and Save As in the main window, each beside its
// baseline. MakeProject runs through the window fixture and leaves the project and a pristine copy
// under g_work, so the window has to be requested before g_work is read. Each of the five runs
// restores the project from the pristine file, then takes compact, vacuum, Save As and plain copy
// in that order. The medians go to the counters and to g_rows, from which main prints the table.
QString BigProject(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/Images"));
    QDir().mkpath(folder + QStringLiteral("/Misc"));
    const QString file = bench::CopyMasterProjectTo(folder + QStringLiteral("/Big.mdb"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    c.BeginTrans();
    // The blob only gives the rows weight: 10,000 times 2,000 bytes is about 20 MB.
    const QByteArray page(2000, 'x');
    TPropertyStore store;
    for (int i = 0; i < 40; ++i)
        store.Set(i, QStringLiteral("N"));
    // Encoded once and bound to every topic, so that all rows carry the same 40 items.
    const QByteArray props = store.ToUtf16(true);
    // The first 100 topics have parent 0. Later ones get a ParentID from 1 to 100: 101 gives 2,
    // 199 gives 100, 200 gives 1.
    for (int i = 1; i <= 10000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, Properties, "
                                 "ReferencedProject) VALUES (:P, :S, 'T', :T, :C, :H, :R, :Q, 0)"),
                  {{"P", i <= 100 ? 0 : (i % 100) + 1}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"H", i}, {"R", page}, {"Q", props}});
    c.CommitTrans();
    c.Close();
    // 50 files of 20,000 bytes add 1 MB beside the database for the folder copy to carry.
    for (int i = 0; i < 50; ++i) {
        QFile img(folder + QStringLiteral("/Images/picture%1.png").arg(i));
        img.open(QIODevice::WriteOnly);
        img.write(QByteArray(20000, char(i)));
    }
    return file;
}

// Takes the vector by value, so sorting leaves the caller's order alone. Five values give index 2,
// the middle one; an empty vector is not allowed.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void CopyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The rest of the path keeps its leading slash: from /w/Big, the file /w/Big/Images/a.png
        // becomes /Images/a.png under the target. So from must not end in a slash.
        const QString target = to + f.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(f, target);
    }
}

// The dialog hook reads the name and folder when the dialog comes up, so the loop sets both before
// each Save As.
QString g_work, g_saveAsName, g_saveAsFolder;

// The projects lie in the window's home folder: Big/ the one the window shows, pristine.mdb
// the file each round starts from.
QString MakeProject(const QString &folder)
{
    g_work = folder;
    const QString big = BigProject(folder + QStringLiteral("/Big"));
    // Copied after BigProject has closed its connection and before the window gets the path, so
    // the copy is complete and holds none of the window's changes.
    QFile::copy(big, folder + QStringLiteral("/pristine.mdb"));
    return big;
}

// Save As is told its copy's name and folder; its other questions are answered Yes.
void AnswerSaveAs()
{
    // The mask leaves just the button set, so icon and default-button flags do not disturb the
    // comparison.
    SetMessageBoxHook([](const MessageBoxRequest &r) { return (r.flags & MB_TYPEMASK) == MB_YESNO ? int(IDYES) : int(IDOK); });
    SetModalHook([](QDialog &d) {
        if (auto *n = qobject_cast<TfrmNewProject *>(&d)) {
            n->fldProjectName->setText(g_saveAsName);
            n->fldProjectDir->setProperty("tag", 1);
            n->fldProjectDir->setText(g_saveAsFolder);
            return int(mrOk);
        }
        return int(mrCancel);
    });
}

struct TMedians {
    double compact = 0, vacuum = 0, saveAs = 0, plain = 0;
};
std::vector<TMedians> g_rows;

// One round of the benchmark is five runs of each command and its baseline, taken in turn.
void BM_CompactAndSaveAs(benchmark::State &state)
{
    TfrmMain *window = bench::SharedMainWindow("bench_project_commands", MakeProject, mrCancel, nullptr, AnswerSaveAs).frm.get();
    const QString big = g_work + QStringLiteral("/Big/Big.mdb"), pristine = g_work + QStringLiteral("/pristine.mdb");
    if (!dm || dm->CurrentProjectFile() != big) {
        state.SkipWithError("the main window did not open the project");
        return;
    }
    const QString &work = g_work;
    for (auto _ : state) {
        std::vector<double> compact, vacuum, saveAs, plain;
        for (int i = 0; i < 5; ++i) {
            // The same starting file for both: 40-item property documents, a full PreCompile.
            dm->CloseProjectDatabase();
            // QFile::copy does not overwrite, so the old file has to go first. The copy also takes
            // over the source's permissions, hence the explicit write permission below.
            QFile::remove(big);
            QFile::copy(pristine, big);
            QFile(big).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            dm->OpenProjectDatabase(big, false);
            // The timer starts after the project is restored and reopened, which keeps that work
            // out of the compact time.
            QElapsedTimer t;
            t.start();
            window->mnuCompactClick();
            compact.push_back(Ms(t));

            // VACUUM INTO refuses a target that already has content, so each run writes a new
            // file. It reads the pristine file, as big has just been through Compact.
            const QString out = work + QStringLiteral("/vacuum%1.mdb").arg(i);
            t.restart();
            // execute waits for the tool to end; the time includes starting the process.
            QProcess::execute(QStringLiteral("sqlite3"), {pristine, QStringLiteral("VACUUM INTO '%1'").arg(out)});
            vacuum.push_back(Ms(t));

            g_saveAsName = QStringLiteral("Copy%1").arg(i);
            g_saveAsFolder = work + QStringLiteral("/saveas%1").arg(i);
            t.restart();
            window->mnuSaveProjectAsClick();
            saveAs.push_back(Ms(t));
            if (dm->CurrentProjectFile() != g_saveAsFolder + QLatin1Char('/') + g_saveAsName + QStringLiteral(".mdb"))
                std::fprintf(stderr, "Save As did not open its copy\n");
            // Save As leaves its copy as the open project, so the original is opened again before
            // the plain copy is timed.
            dm->OpenProjectDatabase(big, false);

            t.restart();
            CopyTree(work + QStringLiteral("/Big"), work + QStringLiteral("/plain%1").arg(i));
            plain.push_back(Ms(t));
        }
        TMedians m{Median(compact), Median(vacuum), Median(saveAs), Median(plain)};
        state.counters["compact_ms"] = m.compact;
        state.counters["vacuum_ms"] = m.vacuum;
        state.counters["saveas_ms"] = m.saveAs;
        state.counters["copy_ms"] = m.plain;
        g_rows.push_back(m);
    }
}
// One iteration is enough, as the five runs are inside it. The benchmark's own time also covers
// the restoring between runs; the figures to read are the counters.
BENCHMARK(BM_CompactAndSaveAs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::BenchmarkMain(argc, argv, [] {
        std::printf("%-40s %12s %12s %8s\n", "command (10,000 topics)", "command ms", "baseline ms", "ratio");
        // A ratio above 1 means the command took longer than its baseline: 300 ms against 150 ms
        // prints 2.00.
        for (const TMedians &m : g_rows) {
            std::printf("%-40s %12.1f %12.1f %8.2f\n", "Compact and Repair / sqlite3 VACUUM INTO", m.compact, m.vacuum,
                        m.compact / m.vacuum);
            std::printf("%-40s %12.1f %12.1f %8.2f\n", "Save Project As / plain copy", m.saveAs, m.plain, m.saveAs / m.plain);
        }
    });
}
