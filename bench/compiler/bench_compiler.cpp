// Compile services at project scale:
//  - variable replacement in 1,000 pages of five markers each and their titles, through the
//    document model, against QTextDocument find-and-insert of the same markers in the same text;
//  - browse sequences over 10,000 topics, every second one excluded, against one plain walk
//    over the same rows.
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "platform/richtext/RVStream.h"
#include "BenchCompile.h"
#include "BenchMain.h"

#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 1000;
constexpr int kTopics = 10000;
const char *const kMarkers[] = {"[$Product]", "[$Version]", "[$Company]", "[$Year]", "[$Support]"};
const char *const kValues[] = {"Quill Writer", "9.0", "Example Ltd", "2026", "help@example.com"};

QString PageParagraph(int page, int para, int marker)
{
    return QStringLiteral("Paragraph %1 of page %2 explains a feature of %3 in several plain words of text.")
        .arg(para)
        .arg(page)
        .arg(QLatin1String(kMarkers[marker]));
}

struct Fixture : qv::bench::TBenchCompile {
    std::vector<qv::RVDocument> pages;
    QStringList pageTexts, titles;

    Fixture()
        : TBenchCompile({}, [](qv::Connection &c) {
              c.BeginTrans();
              for (int i = 0; i < 5; ++i) {
                  qv::RVDocument content;
                  content.AddNL(QLatin1String(kValues[i]), 0, 0);
                  c.Execute(QStringLiteral("INSERT INTO Variables (Variable, ReplaceWith, PlainText) VALUES (:V, :R, 0)"),
                            {{"V", QLatin1String(kMarkers[i])}, {"R", qv::RVStream::SaveRVF(content)}});
              }
              for (int i = 1; i <= kTopics; ++i)
                  c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, ExcludeHtmlHelp) "
                                           "VALUES (:I, 0, :S, 'T', :T, :C, :X)"),
                            {{"I", i}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                             {"X", i % 2 == 0}});
              c.CommitTrans();
          })
    {
        auto style = std::make_shared<qv::RVStyle>(qv::RVStyle::MakeScrollSheet());
        for (int p = 0; p < kPages; ++p) {
            qv::RVDocument doc(style);
            QStringList paras;
            for (int k = 0; k < 10; ++k) {
                const QString text = PageParagraph(p, k, k % 5);
                doc.AddNL(text, 0, 0);
                paras << text;
            }
            pages.push_back(std::move(doc));
            pageTexts << paras.join(QLatin1Char('\n'));
            titles << QStringLiteral("%1 %2 by %3 (%4), %5").arg(QLatin1String(kMarkers[0]), QLatin1String(kMarkers[1]),
                                                                  QLatin1String(kMarkers[2]), QLatin1String(kMarkers[3]),
                                                                  QLatin1String(kMarkers[4]));
        }
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_ReplaceVariablesModel(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        for (const auto &page : f.pages) {
            qv::RVDocument doc = page;
            f.dialog->ReplaceVariables(doc);
            benchmark::DoNotOptimize(doc.ItemCount());
        }
    }
}
BENCHMARK(BM_ReplaceVariablesModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same markers and values found and inserted in a QTextDocument holding the same text.
void BM_ReplaceVariablesQTextDocument(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        for (const QString &text : f.pageTexts) {
            QTextDocument doc;
            doc.setPlainText(text);
            for (int m = 0; m < 5; ++m) {
                QTextCursor c(&doc);
                for (;;) {
                    c = doc.find(QLatin1String(kMarkers[m]), c);
                    if (c.isNull())
                        break;
                    c.insertText(QLatin1String(kValues[m]));
                }
            }
            benchmark::DoNotOptimize(doc.characterCount());
        }
    }
}
BENCHMARK(BM_ReplaceVariablesQTextDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAllDmVariablesTitles(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state)
        for (const QString &title : f.titles)
            benchmark::DoNotOptimize(f.dialog->ReplaceAllDmVariables(title));
}
BENCHMARK(BM_ReplaceAllDmVariablesTitles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitlesQTextDocument(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state)
        for (const QString &title : f.titles) {
            QTextDocument doc;
            doc.setPlainText(title);
            for (int m = 0; m < 5; ++m) {
                QTextCursor c = doc.find(QLatin1String(kMarkers[m]));
                if (!c.isNull())
                    c.insertText(QLatin1String(kValues[m]));
            }
            benchmark::DoNotOptimize(doc.toPlainText());
        }
}
BENCHMARK(BM_TitlesQTextDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrepareBrowseSequences(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        f.dialog->PrepareBrowseSequences(false);
        benchmark::DoNotOptimize(f.dialog->BrowseAfterList.size());
    }
}
BENCHMARK(BM_PrepareBrowseSequences)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainWalkOverTheRows(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::DataSet d(&f.dm->db);
        d.SetCommandText(QStringLiteral("select ID, PageType, ImageIndex, ContextString, ExcludeHtmlHelp, Properties from Topics"));
        d.Open();
        int included = 0;
        for (d.First(); !d.Eof(); d.Next())
            included += d.FieldByName(u"ExcludeHtmlHelp").AsBoolean() ? 0 : 1;
        benchmark::DoNotOptimize(included);
    }
}
BENCHMARK(BM_PlainWalkOverTheRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
