// The template manager opening a folder of 200 template pairs (about 100 KB each, with a
// picture): listing plus loading the first, against reading the same two files and loading
// their bytes into an editor. The ratio of the two is the figure to watch.

#include "common/KxIni.h"
#include "dialogs/qv_Templates.h"
#include "dialogs/qv_TemplatesPair.h"
#include "platform/richtext/RichViewEdit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

using namespace qv;

namespace {

// Both benchmarks work on the folder this constructor fills, which they get through Shared(). It
// composes one body of 1,200 text lines and a PNG, then writes it as both halves of each pair.
// BM_FillTemplatesList has the real form list that folder, with the global kxIni set for the
// duration; BM_ReadAndLoadRVF loads the two files of pair T000 without the form.
struct Folder {
    QTemporaryDir tmp;
    QString path;
    Folder()
    {
        path = tmp.path() + QStringLiteral("/Vorlagen ü");
        QDir().mkpath(path);
        RichViewEdit editor;
        QString text;
        for (int i = 0; i < 1200; ++i)
            text += QStringLiteral("Line %1 of the template body with some words.\n").arg(i);
        editor.LoadText(text, 0, 0);
        QImage image(160, 120, QImage::Format_RGB32);
        // The products modulo 256 vary the colours so that the PNG does not shrink as a plain area
        // would: pixel (100, 60) becomes 188, 44, 112.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x * y) % 256));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        RVPicture picture;
        picture.Data = buffer.data();
        picture.Format = "PNG";
        editor.moveCursor(QTextCursor::End);
        editor.InsertPicture(QStringLiteral("p"), picture);
        const QByteArray body = editor.SaveRVF();
        size = body.size();
        // Padding to three digits makes name order equal number order, T000 to T199, so T000 sorts
        // first.
        for (int i = 0; i < 200; ++i)
            TemplatePair::Write(path, QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), body, body);
    }
    // This initializer runs before the constructor's body, so the 0 does not overwrite the size
    // stored there.
    qint64 size = 0;
};

Folder &Shared() { return qv::bench::Shared<Folder>(); }

void BM_FillTemplatesList(benchmark::State &state)
{
    Folder &f = Shared();
    TIniSettings settings;
    settings.DirTemplates = f.path;
    // The global points to a local here, so it has to be cleared before settings goes out of
    // scope.
    kxIni = &settings;
    TfrmTemplates form;
    form.fldTemplates->setText(f.path);
    for (auto _ : state) {
        form.FillTemplatesList();
        benchmark::DoNotOptimize(form.vt->count());
    }
    state.counters["pair_bytes"] = double(f.size);
    kxIni = nullptr;
}

void BM_ReadAndLoadRVF(benchmark::State &state)
{
    Folder &f = Shared();
    RichViewEdit top, body;
    for (auto _ : state) {
        // The names are not used for loading; the listing is there so that the floor pays for it
        // too.
        QStringList names = QDir(f.path).entryList(QDir::Files, QDir::Name);
        benchmark::DoNotOptimize(names);
        QFile a(f.path + QStringLiteral("/T000Nonscroll.qvt")), b(f.path + QStringLiteral("/T000.qvt"));
        a.open(QIODevice::ReadOnly);
        b.open(QIODevice::ReadOnly);
        top.LoadRVF(a.readAll());
        body.LoadRVF(b.readAll());
    }
}

} // namespace

BENCHMARK(BM_FillTemplatesList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndLoadRVF)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
