// The page writer's work per page at project scale:
//  - AutoLink over 1,000 page files of 20 KB with 2,000 phrases, against QByteArray::indexOf
//    of the same phrases over the same bytes;
//  - 1,000 hot images of 10 hotspots each exported (files copied, tags and maps written),
//    against a plain copy of their files.
#include "common/qv_PageImages.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVFormatCommon.h"
#include "platform/system/SystemInfo.h"
#include "BenchCompile.h"
#include "BenchMain.h"
#include "BenchOnce.h"

#include <QCheckBox>
#include <QImage>
#include <QTabWidget>
#include <benchmark/benchmark.h>

namespace {

using qv::bench::Sized;
const int kPages = Sized(1000, 20), kPhrases = Sized(2000, 40), kPageBytes = 20 * 1024, kImages = Sized(1000, 20),
          kSpots = 10;

QStringList CustomPhrases()
{
    QStringList custom;
    for (int i = 0; i < kPhrases; ++i)
        custom << QStringLiteral("Phrase%1=Target%1.htm").arg(i);
    return custom;
}

struct Fixture : qv::bench::TBenchCompile {
    QList<QByteArray> pages, phrases;
    QStringList pageFiles;
    std::vector<std::unique_ptr<qv::RVControl>> images;

    Fixture()
        : TBenchCompile({}, [](qv::Connection &c) {
              c.Execute(QStringLiteral("UPDATE Project SET AutoLinkCustom = :C"), {{"C", CustomPhrases().join('\n').toUtf8()}});
              c.Execute(QStringLiteral("INSERT INTO Topics (ID, PageType, Title, ContextString) VALUES (1, 'T', 'P', 'P')"));
          })
    {
        for (int i = 0; i < kPhrases; ++i)
            phrases << "Phrase" + QByteArray::number(i);
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->xbxAutolink->setChecked(true);

        // Pages: words, a few of the phrases, some tags.
        for (int p = 0; p < kPages; ++p) {
            QByteArray body = "<html><body><div id=\"QVScroll\">";
            int w = 0;
            while (body.size() < kPageBytes) {
                body += "<p>Some plain words of text about the feature, ";
                body += phrases.at((p * 7 + w * 13) % kPhrases) + " and more text.</p>\n";
                ++w;
            }
            body += "</div></body></html>";
            pages << body;
            pageFiles << ini.DirHtmlHelp + QStringLiteral("/page%1.htm").arg(p);
        }

        // Hot images shown at their natural size, with ten topic hotspots.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QList<qv::ImageMapHotSpot> spots;
        for (int s = 0; s < kSpots; ++s) {
            qv::ImageMapHotSpot h;
            h.X = s * 5, h.Y = s * 5, h.Width = 5, h.Height = 5;
            h.Hint = QStringLiteral("Topic%1#part").arg(s);
            spots << h;
        }
        for (int i = 0; i < kImages; ++i) {
            const QString name = QStringLiteral("img%1.png").arg(i);
            picture.save(ini.DirSharedImages + QLatin1Char('/') + name);
            auto c = qv::RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
            c->SetProperty(QStringLiteral("ImageName"), name);
            for (const char *p : {"Width", "Height", "ActualWidth", "ActualHeight"})
                c->SetProperty(QLatin1String(p), 64);
            c->SetProperty(QStringLiteral("HotSpots"), qv::HotSpotsToLines(spots));
            images.push_back(std::move(c));
        }
        dm->dsTGeneric.Close();
        dm->dsTGeneric.SetCommandText(QStringLiteral("select * from Topics"));
        dm->dsTGeneric.Open();
        dialog->WritingPagesPass = true;
        dialog->StartPageWriterRun();
    }
    void WritePages()
    {
        for (int p = 0; p < kPages; ++p) {
            QFile f(pageFiles.at(p));
            f.open(QIODevice::WriteOnly);
            f.write(pages.at(p));
        }
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_AutoLinkPages(benchmark::State &state)
{
    Fixture &f = F();
    f.dialog->BuildAutoLinkSearchArrays();
    for (auto _ : state) {
        state.PauseTiming();
        f.WritePages();
        f.dialog->rvDOC.clear();
        state.ResumeTiming();
        for (const QString &file : f.pageFiles)
            f.dialog->AutoLink(file);
    }
}
BENCHMARK(BM_AutoLinkPages)->Unit(benchmark::kMillisecond)->Iterations(Sized(2, 1));

// Every phrase searched over every page's bytes, nothing judged or inserted.
void BM_IndexOfPhrases(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qsizetype hits = 0;
        for (const QByteArray &page : f.pages)
            for (const QByteArray &phrase : f.phrases)
                for (qsizetype at = page.indexOf(phrase); at >= 0; at = page.indexOf(phrase, at + 1))
                    ++hits;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_IndexOfPhrases)->Unit(benchmark::kMillisecond)->Iterations(Sized(2, 1));

void BM_ExportHotImages(benchmark::State &state)
{
    Fixture &f = F();
    qv::RVDocument doc;
    for (auto _ : state) {
        for (auto &img : f.images) {
            QString out;
            f.dialog->RvScrollSaveComponentToFile(doc, 0, img.get(), qv::rvsfHTML, out);
            benchmark::DoNotOptimize(out.size());
        }
    }
}
BENCHMARK(BM_ExportHotImages)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));

void BM_PlainCopyOfTheImages(benchmark::State &state)
{
    Fixture &f = F();
    const QString out = f.ini.DirHtmlHelp + QStringLiteral("/Plain");
    QDir().mkpath(out);
    for (auto _ : state)
        for (int i = 0; i < kImages; ++i) {
            const QString name = QStringLiteral("/img%1.png").arg(i);
            QFile::remove(out + name);
            QFile::copy(f.ini.DirSharedImages + name, out + name);
        }
}
BENCHMARK(BM_PlainCopyOfTheImages)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
