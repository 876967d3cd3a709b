// Loading a page with 100 hot images, 50 of them resized by the author, through the main
// window's control actions (pictures from their files, resized ones resampled), against
// decoding the same files and smooth-scaling the resized ones with plain Qt in the same run.

#include "dialogs/qv_HotImage.h"
#include "mainwindow/qv_Main.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// Draws a set of gradient pictures, puts them on a page as hot images and times loading that page
// against plain Qt work on the same files. One Fixture, made on first use, holds the window, the
// saved page and the file list, and both benchmarks read from it. The first kResized images are
// the resized ones in the page and in the Qt loop alike, so the two sides scale the same pictures.
constexpr int kImages = 100, kResized = 50;
constexpr int kW = 320, kH = 240, kShownW = 160, kShownH = 120;

struct Fixture {
    QTemporaryDir dir;
    TfrmMain *main = nullptr;
    QByteArray page;
    QStringList files;
    Fixture()
    {
        main = new TfrmMain;
        // The controls carry bare names such as img3.jpg, so the folder has to be set before the
        // page is loaded.
        main->Settings.DirSharedImages = dir.path();
        RVDocument doc(main->rvScroll->StylePtr());
        for (int i = 0; i < kImages; ++i) {
            QImage img(kW, kH, QImage::Format_RGB32);
            QPainter p(&img);
            QLinearGradient g(0, 0, kW, kH);
            // 37 and 360 share no factor, so the 100 pictures start from 100 different hues.
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
            g.setColorAt(1, QColor::fromHsv((i * 91) % 360, 120, 90));
            p.fillRect(img.rect(), g);
            // The painter has to let go of the image before it is saved.
            p.end();
            // Odd numbers are JPEG and even ones PNG, which splits the resized half evenly too.
            const QString name = QStringLiteral("img%1.%2").arg(i).arg(i % 2 ? QStringLiteral("jpg") : QStringLiteral("png"));
            img.save(QDir(dir.path()).filePath(name));
            files << QDir(dir.path()).filePath(name);
            auto c = std::make_unique<TqvHotImage>();
            c->SetProperty(QStringLiteral("ImageName"), name);
            const bool resized = i < kResized;
            c->SetProperty(QStringLiteral("Width"), qlonglong(resized ? kShownW : kW));
            c->SetProperty(QStringLiteral("Height"), qlonglong(resized ? kShownH : kH));
            c->SetProperty(QStringLiteral("HelpContext"), qlonglong(resized ? 1 : 0));
            doc.AddControl(name, std::move(c), i % 4 == 0 ? 0 : -1);
        }
        main->rvScroll->LoadDocument(doc);
        page = main->rvScroll->SaveRVF();
    }
};

Fixture &F()
{
    // Never deleted, so the window is not torn down among the static objects at exit.
    static Fixture *f = new Fixture;
    return *f;
}

void BM_LoadPageThroughControlActions(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        // Emptied so that each load starts from the same state and the list does not carry names
        // over from the pass before.
        f.main->PageImageNames.clear();
        f.main->rvScroll->LoadRVF(f.page);
        benchmark::DoNotOptimize(f.main->PageImageNames.size());
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_LoadPageThroughControlActions)->Unit(benchmark::kMillisecond);

void BM_PlainQtDecodeAndSmoothScale(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        for (int i = 0; i < kImages; ++i) {
            QImage img(f.files[i]);
            // 320 by 240 and 160 by 120 have the same proportions, so ignoring the aspect ratio
            // distorts nothing.
            if (i < kResized)
                img = img.scaled(kShownW, kShownH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(img.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_PlainQtDecodeAndSmoothScale)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
