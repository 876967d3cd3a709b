// Bold over a whole 1 MB page and its undo, through the formatting action, against
// QTextCursor::mergeCharFormat over the same text in a plain QTextEdit, as one run and in the
// page's runs; Qt's merge over the editor's own runs; and the action against the merge over
// runs taking turns in one loop, whose ratio a busy machine disturbs far less than two
// figures measured one after the other.

#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include <vector>

using namespace qv;

namespace {

// About 1 MB of text in paragraphs of about 500 characters, in 10 styles.
const RVDocument &Page()
{
    static RVDocument doc = [] {
        auto style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
        while (style->TextStyles.Count() < 10) {
            RVTextStyle s;
            s.Size = 8 + style->TextStyles.Count();
            style->TextStyles.Add(s);
        }
        RVDocument d(style);
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while the help author writes ");
        qint64 chars = 0;
        for (int para = 0; chars < 1000000; ++para)
            for (int k = 0; k < 6; ++k) {
                const QString text = words + words.left(k * 9 + 10);
                d.AddNL(text, (para + k) % 10, k == 0 ? 0 : -1);
                chars += text.size();
            }
        return d;
    }();
    return doc;
}

void BM_ActionBoldWholePageAndUndo(benchmark::State &state)
{
    RichViewEdit ed;
    ed.LoadDocument(Page());
    RVActionSet set([&ed] { return &ed; });
    QAction *bold = set.Action(QStringLiteral("rvActionFontBold1"));
    for (auto _ : state) {
        ed.SelectAll();
        bold->trigger();
        ed.Undo();
        benchmark::DoNotOptimize(ed.document()->characterCount());
    }
}

void BM_QTextEditMergeCharFormatAndUndo(benchmark::State &state)
{
    QTextEdit ed;
    ed.setPlainText(Page().GetPlainText());
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    for (auto _ : state) {
        QTextCursor c(ed.document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        ed.undo();
        benchmark::DoNotOptimize(ed.document()->characterCount());
    }
}

// The same text in runs as the page has them (one format per item, as the editor keeps them).
void LoadRuns(QTextEdit &ed)
{
    QTextCursor c(ed.document());
    c.beginEditBlock();
    const RVDocument &page = Page();
    for (int i = 0; i < page.ItemCount(); ++i) {
        const RVItem &item = page.GetItem(i);
        if (item.ParaStart && i > 0)
            c.insertBlock();
        QTextCharFormat f;
        f.setProperty(QTextFormat::UserProperty, i);
        f.setFontPointSize(8 + item.StyleNo);
        c.insertText(item.Text, f);
    }
    c.endEditBlock();
    ed.document()->clearUndoRedoStacks();
}

void MergeBoldAndUndo(QTextEdit &ed)
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    QTextCursor c(ed.document());
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    ed.undo();
}

// What merging costs once the text is not a single run.
void BM_QTextEditMergeCharFormatOverRunsAndUndo(benchmark::State &state)
{
    QTextEdit ed;
    LoadRuns(ed);
    for (auto _ : state) {
        MergeBoldAndUndo(ed);
        benchmark::DoNotOptimize(ed.document()->characterCount());
    }
}

// Qt's own merge of the font weight alone over the editor's runs, as one call: the floor any
// way of calling Qt on run formats of this size has (the style numbers stay as they are).
void BM_QTextCursorMergeOverTheEditorsRunsAndUndo(benchmark::State &state)
{
    RichViewEdit ed;
    ed.LoadDocument(Page());
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    for (auto _ : state) {
        QTextCursor c(ed.document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        ed.Undo();
        benchmark::DoNotOptimize(ed.document()->characterCount());
    }
}

// The action and the merge over runs in turns: "ratio" is the median of the iterations' ratios.
void BM_ActionAgainstMergeOverRunsInTurns(benchmark::State &state)
{
    RichViewEdit ed;
    ed.LoadDocument(Page());
    RVActionSet set([&ed] { return &ed; });
    QAction *bold = set.Action(QStringLiteral("rvActionFontBold1"));
    QTextEdit plain;
    LoadRuns(plain);
    std::vector<double> ours, merge, ratios;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ed.SelectAll();
        bold->trigger();
        ed.Undo();
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        MergeBoldAndUndo(plain);
        merge.push_back(double(t.nsecsElapsed()) / 1e6);
        ratios.push_back(ours.back() / merge.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["action_ms"] = median(ours);
    state.counters["merge_ms"] = median(merge);
    state.counters["ratio"] = median(ratios);
}

} // namespace

BENCHMARK(BM_ActionBoldWholePageAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextEditMergeCharFormatAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextEditMergeCharFormatOverRunsAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextCursorMergeOverTheEditorsRunsAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ActionAgainstMergeOverRunsInTurns)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
