// Global Changes "ChangeFontTo" over 10,000 stored topics (both regions, about 8 KB of page
// document each) through the real command and wizard, against reading, inflating, deflating
// and writing back the same blobs with plain sqlite3 and zlib. Compare the two times of one
// run; pages per second are reported as the counter "pages/s".

#include "common/qv_Log.h"
#include "platform/system/Log.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_FormatGlobalChanges.h"
#include "../support/BenchBlobRewrite.h"
#include "../support/BenchProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// BM_GlobalChangeFont10000Pages fills the Topics table with copies of one page blob and runs the
// real command, while hooks play the user in the wizard and the message boxes.
// BM_PlainSqliteZlib10000Pages then rewrites the blobs left in the same project file, so it
// depends on the first one having run. Setup() creates the application and the project on its
// first call and hands both the same Bench.
constexpr int kTopics = 10000;

struct Bench {
    QTemporaryDir home;
    // Lives until the process ends: deleting it among the exit handlers, after objects it
    // still knows of are gone, crashes.
    TApplication *app = nullptr;
    QString project;
};

Bench &Setup()
{
    // Static because a Qt application keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_global_changes";
    static char *argv[] = {name, nullptr};
    static Bench b;
    if (!b.app) {
        // Qt reads the platform when the application is constructed, so this has to come first. A
        // platform already set in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", b.home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        b.app = new TApplication(argc, argv);
        const QString folder = b.home.path() + QStringLiteral("/Global");
        QDir().mkpath(folder);
        b.project = folder + QStringLiteral("/Global.mdb");
        qv::bench::CopyMasterProjectTo(b.project);
    }
    return b;
}

// A page of about 8 KB: paragraphs in three text styles.
QByteArray PageBlob()
{
    RVStyle sheet = RVStyle::MakeDefault();
    RVTextStyle bold = sheet.TextStyles[0];
    bold.Style = fsBold;
    const int b = sheet.TextStyles.Add(bold);
    RVTextStyle blue = sheet.TextStyles[0];
    blue.Color = 0xFF0000;
    const int c = sheet.TextStyles.Add(blue);
    // The sheet is copied only now, after both styles were added, so the indexes b and c exist in
    // the document's own style.
    RVDocument doc(std::make_shared<RVStyle>(sheet));
    // The document is saved anew in each round to measure it, and the loop ends with the first
    // paragraph that brings it to 8,000 bytes; 2,000 paragraphs is the upper limit. Styles rotate:
    // paragraph 0 is plain, 1 takes b, 2 takes c, 3 is plain again. The product varies the text,
    // 15838 in paragraph 2.
    for (int i = 0; int(RVStream::SaveRVF(doc).size()) < 8000 && i < 2000; ++i)
        doc.AddNL(QStringLiteral("Paragraph %1 explains one step of the task in some detail, %2.").arg(i).arg(i * 7919),
                  i % 3 == 0 ? 0 : i % 3 == 1 ? b : c, 0);
    return CompressStream(RVStream::SaveRVF(doc));
}

// Starts from an empty table, so an iteration never meets pages whose font was already changed. R
// is bound once and stored in both regions, which makes 20,000 blobs for 10,000 topics.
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

void BM_GlobalChangeFont10000Pages(benchmark::State &state)
{
    Bench &b = Setup();
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
    // The wizard: "Change all Fonts to...", no backup, no restore points, a new font, Finish.
    SetModalHook([](QDialog &d) {
        // A dialog other than the wizard is cancelled, so an unexpected one cannot hold up the
        // run.
        auto *w = dynamic_cast<TfrmFormatGlobalChanges *>(&d);
        if (!w)
            return int(mrCancel);
        w->FormShow();
        w->xbxChangeFontsTo->setChecked(true);
        w->xbxBackup->setChecked(false);
        w->xbxRestorePoints->setChecked(false);
        // Next is clicked twice: the first click leaves the page of options, and the second, once
        // the font name is entered, finishes the wizard. The name has to be set between the two.
        w->btnNextClick();
        w->cmbChangeAllToNewFontname->setEditText(QStringLiteral("DejaVu Sans"));
        w->btnNextClick();
        return w->result();
    });
    auto f = std::make_unique<TfrmMain>();
    f->Arguments = {b.project};
    f->FormCreate();
    QCoreApplication::processEvents();
    if (!dm || !dm->db.Connected())
        dm->OpenProjectDatabase(b.project, false);
    if (!dm->db.Connected()) {
        state.SkipWithError("the project did not open");
        return;
    }
    const QByteArray blob = PageBlob();
    QStringList lines;
    AddLogSink([&lines](const QString &l) {
        // An error inside the command may show only in the log, so lines that mention an exception
        // are collected and fail the run afterwards.
        if (l.contains(QLatin1String("exception")))
            lines << l;
    });
    for (auto _ : state) {
        state.PauseTiming();
        FillTopics(blob);
        // The rows were replaced directly in the database, so the contents tree is loaded again
        // before the command runs, with the timer stopped.
        f->LoadVContentsTree();
        state.ResumeTiming();
        f->mnuFormatGlobalChangesClick();
        state.PauseTiming();
        // Reported as a counter to show that the tree held the topics; the nodes are counted with
        // the timer stopped.
        int nodes = 0;
        for (PVirtualNode n = f->vtC->GetFirst(); n; n = f->vtC->GetNext(n))
            ++nodes;
        state.counters["tree_nodes"] = nodes;
        for (const QString &l : lines) {
            state.SkipWithError(qPrintable(l));
            break;
        }
        lines.clear();
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Both sizes are those of a single region, first packed, then inflated; a topic holds two of
    // them.
    state.counters["blob_bytes"] = double(blob.size());
    state.counters["rvf_bytes"] = double(UnCompressStream(blob).size());
    SetModalHook({});
    SetMessageBoxHook({});
    f.reset();
}

void BM_PlainSqliteZlib10000Pages(benchmark::State &state)
{
    Bench &b = Setup();
    for (auto _ : state) {
        double plain = 0;
        const int pages = qv::bench::RewriteTopicBlobs(b.project, &plain);
        // Run alone, for instance through a filter, this finds only the topics of the copied empty
        // project, and the count gives that away.
        if (pages != kTopics)
            state.SkipWithError("the global changes benchmark must run first (it fills the topics)");
        state.counters["rvf_bytes"] = plain;
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Benchmarks run in the order of their registration, so this line must stay above the next.
BENCHMARK(BM_GlobalChangeFont10000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainSqliteZlib10000Pages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
