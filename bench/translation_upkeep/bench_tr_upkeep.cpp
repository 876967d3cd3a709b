// Compact and Repair of a translation database of 10,000 translated topics, from the command
// to the reloaded language (cache emptied, disconnect, compaction, its check, backup, rename,
// reload), against a plain VACUUM INTO of the same file. Compare within one run.

#include "../support/BenchMainWindow.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

constexpr int Topics = 10000;

QByteArray Rvf(const QString &text)
{
    RichViewEdit ed;
    ed.LoadText(text, 0, 0);
    return ed.SaveRVF();
}

QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Big"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    const QByteArray text = CompressStream(Rvf(QString(QStringLiteral("Body text of the original page. ")).repeated(40)));
    c.BeginTrans();
    for (int i = 1; i <= Topics; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, "
                                 "ReferencedProject) VALUES (:I, :P, :I, 'T', :T, :C, :I, :R, 0)"),
                  {{"I", i}, {"P", i <= 100 ? 0 : (i % 100) + 1}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"R", text}});
    c.CommitTrans();
    c.Close();
    return file;
}

void Translate(TfrmMain &f)
{
    const QByteArray text = CompressStream(Rvf(QString(QStringLiteral("Der übersetzte Text der Seite. ")).repeated(40)));
    TCascade cascade(*dm);
    if (!cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407")))
        std::fprintf(stderr, "the cascade failed\n");
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET TranslatedTitle = 'Seite ' || ID, RVTranslation = :R"), {{"R", text}});
    f.fldTrLanguage = QStringLiteral("German");
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
}

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_tr_upkeep", MakeProject, int(mrNo), Translate); }

bool Ready(benchmark::State &state)
{
    bench::MainWindowFixture &fx = Shared();
    if (!fx.frm || !dm || !dm->dbTr.Connected() || !fx.frm->vtTrT->GetFirst()) {
        state.SkipWithError("the translated project did not load");
        return false;
    }
    return true;
}

void BM_CompactAndRepairTranslation(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMain &f = *Shared().frm;
    const MessageBoxHook before = CurrentMessageBoxHook();
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDYES; });
    for (auto _ : state) {
        f.mnuTrCompactandRepairClick();
        benchmark::DoNotOptimize(f.vtTrT->TotalCount());
    }
    SetMessageBoxHook(before);
    state.counters["topics"] = double(f.vtTrT->TotalCount());
    state.counters["bytes"] = double(QFileInfo(dm->TranslationDatabaseFile(QStringLiteral("German"))).size());
}
BENCHMARK(BM_CompactAndRepairTranslation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainVacuumInto(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QString file = dm->TranslationDatabaseFile(QStringLiteral("German"));
    const QString target = file + QStringLiteral(".vacuum");
    for (auto _ : state) {
        QFile::remove(target);
        Connection::CompactFile(file, target);
    }
    QFile::remove(target);
}
BENCHMARK(BM_PlainVacuumInto)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
