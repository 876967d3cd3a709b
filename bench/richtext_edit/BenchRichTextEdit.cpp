// Editing a 1 MB page: 400 variable insertions through the items of the model, through the
// editor (search and insert as a compile's work editor does it) and through QTextDocument's
// find and insert; Format after one edit against a full LoadDocument of the page.

#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

constexpr int kVariables = 400;
const QString kMarker = QStringLiteral("[$VAR]");
const QString kValue = QStringLiteral("Quorvane Help Suite 2026");

struct Fixture {
    RVDocument doc;
    QString plain;
};

// About 1 MB of text in 20 styles, paragraphs of six items, 400 markers spread evenly.
const Fixture &Data()
{
    static Fixture f = [] {
        Fixture fx;
        auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
        while (style->TextStyles.Count() < 20) {
            RVTextStyle s;
            s.Size = 8 + style->TextStyles.Count() % 10;
            style->TextStyles.Add(s);
        }
        fx.doc = RVDocument(style);
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog while the help author writes ");
        qint64 chars = 0;
        int para = 0, items = 0;
        const int itemsPerMarker = int(1000000 / (words.size() + 20) / kVariables);
        int markers = 0;
        while (chars < 1000000 || markers < kVariables) {
            for (int k = 0; k < 6; ++k) {
                QString text = words.mid(k * 5) + words.left(k * 7 + 10);
                if (++items % itemsPerMarker == 0 && markers < kVariables) {
                    text.insert(text.size() / 2, kMarker);
                    ++markers;
                }
                fx.doc.AddNL(text, (para + k) % 20, k == 0 ? 0 : -1);
                fx.plain += text;
                chars += text.size();
            }
            fx.plain += QLatin1Char('\n');
            ++para;
        }
        return fx;
    }();
    return f;
}

// Model: the document's own find and insert, as the compile's variable replacement runs
// them: delete the marker, insert the value as a document of its own.
void BM_ModelVariableInsertion(benchmark::State &state)
{
    const Fixture &f = Data();
    RVDocument value;
    value.AddNL(kValue, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        RVDocument d = f.doc;
        state.ResumeTiming();
        int done = 0;
        int item = 0, offs = 0;
        while (done < kVariables) {
            const RVDocument::TextMatch m = d.FindText(kMarker, item, offs);
            if (!m)
                break;
            m.Doc->DeleteText(m.ItemNo, m.Offset, int(kMarker.size()));
            item = m.Doc->InsertDocument(m.ItemNo, m.Offset, value, false);
            offs = 0;
            ++done;
        }
        state.counters["inserted"] = done;
    }
}

// Editor: SearchText from the top, then InsertText over the selection, as a compile does.
void BM_EditorVariableInsertion(benchmark::State &state)
{
    const Fixture &f = Data();
    RichViewEdit ed;
    for (auto _ : state) {
        state.PauseTiming();
        ed.LoadDocument(f.doc);
        ed.SetLinearCaretPos(0);
        state.ResumeTiming();
        int done = 0;
        while (done < kVariables && ed.SearchText(kMarker, rvseoDown)) {
            ed.InsertText(kValue);
            ++done;
        }
        state.counters["inserted"] = done;
    }
}

void BM_QTextDocumentFindInsert(benchmark::State &state)
{
    const Fixture &f = Data();
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument d;
        d.setPlainText(f.plain);
        state.ResumeTiming();
        QTextCursor c(&d);
        int done = 0;
        while (done < kVariables) {
            c = d.find(kMarker, c);
            if (c.isNull())
                break;
            c.insertText(kValue);
            ++done;
        }
        state.counters["inserted"] = done;
    }
}

// One typed character, then Format (timed) and a finished layout.
void BM_EditorFormatAfterEdit(benchmark::State &state)
{
    const Fixture &f = Data();
    RichViewEdit ed;
    ed.LoadDocument(f.doc);
    benchmark::DoNotOptimize(ed.document()->size());
    for (auto _ : state) {
        state.PauseTiming();
        ed.SetLinearCaretPos(500000);
        ed.InsertText(QStringLiteral("x"));
        state.ResumeTiming();
        ed.Format();
        benchmark::DoNotOptimize(ed.document()->size());
    }
}

void BM_EditorLoadDocument(benchmark::State &state)
{
    const Fixture &f = Data();
    RichViewEdit ed;
    for (auto _ : state) {
        ed.LoadDocument(f.doc);
        benchmark::DoNotOptimize(ed.document()->size());
    }
}

} // namespace

BENCHMARK(BM_ModelVariableInsertion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorVariableInsertion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QTextDocumentFindInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorFormatAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorLoadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
