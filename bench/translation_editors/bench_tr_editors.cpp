// The translation editors: a page of 2,000 links and 500 protected controls (and one a tenth
// of it, to see the cost grow) loaded into the translation editor and protected, against
// loading the same RVF without protection; and
// Copy Original on a topic of about 1 MB of RVF in each region, against saving and loading
// the same two documents as RVF. Compare within one run.

#include "../support/BenchMainWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RichViewEdit.h"

#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

QString MakeProject(const QString &folder) { return bench::CopyMasterProject(folder, QStringLiteral("Bench")); }

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_tr_editors", MakeProject, int(mrOk)); }

QByteArray Save(RVDocument &doc)
{
    RichViewEdit ed;
    ed.LoadDocument(doc);
    return ed.SaveRVF();
}

// Four links in each paragraph, each paragraph with one protected control.
const QByteArray &LinkPage(int paragraphs)
{
    static QHash<int, QByteArray> pages;
    QByteArray &rvf = pages[paragraphs];
    if (!rvf.isEmpty())
        return rvf;
    RVDocument doc;
    RVTextStyle link = doc.Style().TextStyles[0];
    link.Jump = true;
    link.Color = 0xFF0000;
    link.Standard = false;
    const int linkStyle = doc.Style().TextStyles.Add(link);
    static const char *const kinds[] = {"TzelButton", "TzelButtonPanel", "TqvHotImage", "TCondition", "TExpandablePara"};
    for (int p = 0; p < paragraphs; ++p) {
        doc.AddNL(QStringLiteral("Absatz %1 ").arg(p), 0, 0);
        for (int l = 0; l < 4; ++l) {
            doc.AddNL(QStringLiteral("Verweis %1").arg(p * 4 + l), linkStyle, -1);
            doc.GetItem(doc.ItemCount() - 1).Tag = QString::number(p * 4 + l + 1);
            doc.AddNL(QStringLiteral(" und "), 0, -1);
        }
        auto control = RVControlRegistry::Instance().Create(QLatin1String(kinds[p % 5]));
        if (control)
            doc.AddControl(QStringLiteral("Control"), std::move(control), -1);
    }
    rvf = Save(doc);
    return rvf;
}

// About 1 MB of RVF: paragraphs of text.
const QByteArray &BigPage(const QString &word)
{
    static QHash<QString, QByteArray> pages;
    QByteArray &rvf = pages[word];
    if (!rvf.isEmpty())
        return rvf;
    RVDocument doc;
    const QString para = QString(word + QLatin1Char(' ')).repeated(40);
    while (true) {
        for (int i = 0; i < 500; ++i)
            doc.AddNL(para, 0, 0);
        rvf = Save(doc);
        if (rvf.size() >= 1000 * 1000)
            break;
    }
    return rvf;
}

void BM_LoadLinkPageProtected(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    for (auto _ : state) {
        f.rvTrScroll->Clear();
        f.rvTrScroll->LoadRVF(LinkPage(int(state.range(0))));
        f.ProtectEditor(f.rvTrScroll);
        benchmark::DoNotOptimize(f.rvTrScroll->ItemCount());
    }
    state.counters["links"] = double(4 * state.range(0));
}
BENCHMARK(BM_LoadLinkPageProtected)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(50)->Arg(500);

void BM_LoadLinkPagePlain(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    for (auto _ : state) {
        f.rvTrScroll->Clear();
        f.rvTrScroll->LoadRVF(LinkPage(int(state.range(0))));
        benchmark::DoNotOptimize(f.rvTrScroll->ItemCount());
    }
    state.counters["links"] = double(4 * state.range(0));
}
BENCHMARK(BM_LoadLinkPagePlain)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(50)->Arg(500);

void BM_CopyOriginal(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    f.pcTrContents->setCurrentWidget(f.tsTrContents);
    f.rvTrOriginal->LoadRVF(BigPage(QStringLiteral("original")));
    f.rvTrOriginalNonscroll->LoadRVF(BigPage(QStringLiteral("heading")));
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDYES; });
    for (auto _ : state) {
        f.btnCopyOriginalToTrClick();
        benchmark::DoNotOptimize(f.rvTrScroll->ItemCount());
    }
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
    state.counters["rvf_bytes"] = double(BigPage(QStringLiteral("original")).size());
}
BENCHMARK(BM_CopyOriginal)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveAndLoadSameRvf(benchmark::State &state)
{
    TfrmMain &f = *Shared().frm;
    f.rvTrOriginal->LoadRVF(BigPage(QStringLiteral("original")));
    f.rvTrOriginalNonscroll->LoadRVF(BigPage(QStringLiteral("heading")));
    for (auto _ : state) {
        for (auto [from, to] : {std::pair{f.rvTrOriginal, f.rvTrScroll}, std::pair{f.rvTrOriginalNonscroll, f.rvTrNonscroll}}) {
            const QByteArray rvf = from->SaveRVF();
            to->Clear();
            to->LoadRVF(rvf);
            to->Format();
        }
        benchmark::DoNotOptimize(f.rvTrScroll->ItemCount());
    }
}
BENCHMARK(BM_SaveAndLoadSameRvf)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
