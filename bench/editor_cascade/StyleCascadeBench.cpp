// The style cascade of one changed master style over 2,000 stored topics (both regions,
// about 20 KB of page document each), against reading, inflating, deflating and writing back
// the same blobs with plain sqlite3 and zlib. Compare the two times of one run; pages per
// second are reported as the counter "pages/s".

#include "common/qv_Log.h"
#include "platform/system/Log.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"
#include "BenchBlobRewrite.h"
#include "BenchMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace qv {
// Runs the style cascade in a real main window over a project filled with copies of one page, then
// has the same file rewritten without the program's own code. Both benchmarks share one Bench, and
// the rows that the cascade run leaves in Topics are the input of the plain run, so the cascade
// has to be registered first. Each pass refills the table and changes the style again with the
// clock paused, which leaves RunStyleCascade as the timed part.
void RunStyleCascade(TfrmMain &f);
}

using namespace qv;

namespace {

// Also the count that the plain run must get back before its time means anything.
constexpr int kTopics = 2000;

// The project in a home folder of its own, made once.
struct Bench {
    QTemporaryDir home;
    QString project;
    Bench()
    {
        // Set before the main window is made, so that lookups of the home folder land in the
        // temporary one and not in the user's own files. The documents variable is removed because
        // it could still point elsewhere.
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        const QString folder = home.path() + QStringLiteral("/Cascade");
        QDir().mkpath(folder);
        project = folder + QStringLiteral("/Cascade.mdb");
        qv::bench::CopyMasterProjectTo(project);
    }
};

Bench &Setup() { return qv::bench::Shared<Bench>(); }

// A page of about 20 KB: paragraphs in the Heading master's form and in the default style.
QByteArray PageBlob(const RVStyle &master)
{
    RVStyle sheet = RVStyle::MakeDefault();
    // The caller has already checked that style "1" exists; a negative index would read outside
    // the list on the next line.
    const int m = master.TextStyleByName(QStringLiteral("1"));
    RVTextStyle heading = master.TextStyles[m];
    // The page's own sheet gets the master's formatting in an entry without a name, so this entry
    // does not refer to the master by name.
    heading.StyleName.clear();
    const int h = sheet.TextStyles.Add(heading);
    RVDocument doc(std::make_shared<RVStyle>(sheet));
    int bytes = 0;
    for (int i = 0; bytes < 20000; ++i) {
        const QString text = QStringLiteral("Paragraph %1 explains one step of the task in some detail, %2.")
                                 .arg(i)
                                 .arg(i * 7919);
        doc.AddNL(text, i % 5 == 0 ? h : 0, 0);
        // The limit is on the whole document as saved, before compression, so it is saved again
        // after each paragraph. The test on i ends the loop even if that size stops growing.
        bytes = int(RVStream::SaveRVF(doc).size());
        if (i > 2000)
            break;
    }
    return CompressStream(RVStream::SaveRVF(doc));
}

// The same blob goes into both regions of each row, so a topic holds it twice. The inserts share
// one transaction, as a commit for each of 2,000 rows would make the refill very slow.
void FillTopics(const QByteArray &blob)
{
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.BeginTrans();
    for (int i = 1; i <= kTopics; ++i)
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, "
                                      "RVNonscroll, ReferencedProject) VALUES (:I, 0, :I, 'T', :T, :T, :R, :R, 0)"),
                       {{"I", i}, {"T", QStringLiteral("topic_%1").arg(i)}, {"R", blob}});
    dm->db.CommitTrans();
}

void BM_StyleCascade2000Topics(benchmark::State &state)
{
    Bench &b = Setup();
    const ModalHook modalBefore = CurrentModalHook();
    // The cascade dialog: no backup, no restore points, OK.
    SetModalHook([](QDialog &d) {
        // The hook answers whichever modal dialog comes up while it is set: it clears the boxes
        // and returns OK, so the run never waits for a user.
        for (auto *box : d.findChildren<QCheckBox *>())
            box->setChecked(false);
        return int(mrOk);
    });
    auto f = std::make_unique<TfrmMain>();
    f->Arguments = {b.project};
    f->FormCreate();
    QCoreApplication::processEvents();
    if (!dm || !dm->db.Connected())
        dm->OpenProjectDatabase(b.project, false);
    if (!dm->db.Connected() || f->rvsMaster.TextStyleByName(QStringLiteral("1")) < 0) {
        state.SkipWithError("the project did not open");
        return;
    }
    const QByteArray blob = PageBlob(f->rvsMaster);
    QStringList lines;
    // Keeps just the lines that can tell of a failed page; they are searched after each cascade,
    // with the clock paused.
    AddLogSink([&lines](const QString &l) {
        if (l.contains(QLatin1String("LoadTopicHidden")) || l.contains(QLatin1String("exception")))
            lines << l;
    });
    for (auto _ : state) {
        state.PauseTiming();
        FillTopics(blob);
        f->LoadVContentsTree();
        f->rvsOldMaster = f->rvsMaster;
        // The size grows by one on each pass, so the second pass has a change of its own to spread
        // and does not repeat the first.
        dm->db.Execute(QStringLiteral("UPDATE Styles SET Size = Size + 1 WHERE StyleID = 1"));
        // The UPDATE went past this dataset, so it is reopened to read the changed row.
        dm->dsStyles.Close();
        dm->dsStyles.Open();
        f->SL_CHANGES_STYLES = {QStringLiteral("1")};
        state.ResumeTiming();
        RunStyleCascade(*f);
        state.PauseTiming();
        // Counts the nodes of the contents tree after the cascade; it does not look at whether
        // their pages changed.
        int restyled = 0;
        for (PVirtualNode n = f->vtC->GetFirst(); n; n = f->vtC->GetNext(n))
            ++restyled;
        state.counters["tree_nodes"] = restyled;
        for (const QString &l : lines)
            if (l.contains(QLatin1String("exception")) || l.contains(QLatin1String("could not find"))) {
                state.SkipWithError(qPrintable(l));
                break;
            }
        lines.clear();
        state.ResumeTiming();
    }
    // A rate counter is divided by the measured time: two passes make 4,000 pages, so 8 seconds
    // would show as 500 pages/s. A topic counts as one page although it has two regions.
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["blob_bytes"] = double(blob.size());
    state.counters["rvf_bytes"] = double(UnCompressStream(blob).size());
    SetModalHook(modalBefore);
    f.reset();
}

void BM_PlainSqliteZlib2000Topics(benchmark::State &state)
{
    Bench &b = Setup();
    for (auto _ : state) {
        double plainBytes = 0;
        const int pages = qv::bench::RewriteTopicBlobs(b.project, &plainBytes);
        // With a filter that picks this benchmark alone, the table was never filled, and the run
        // reports an error instead of a time for other data.
        if (pages != kTopics)
            state.SkipWithError("the cascade benchmark must run first (it fills the topics)");
        if (pages > 0)
            state.counters["rvf_bytes"] = plainBytes;
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StyleCascade2000Topics)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainSqliteZlib2000Topics)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
