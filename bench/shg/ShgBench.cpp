// Previewing and writing a 1600 x 1200 24-bit SHG with 100 hotspots, against Qt
// decoding and encoding the same picture as BMP. Compare the figures of one run.

#include "dialogs/qv_ShgFiles.h"
#include "platform/images/Images.h"
#include "platform/shg/Shg.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_shg";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

const QImage &Photo()
{
    static const QImage img = [] {
        QImage i(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x)
                i.setPixel(x, y, qRgb((x / 8) % 256, (y / 6) % 256, ((x + y) / 16) % 256));
        return i;
    }();
    return img;
}

const qv::THotSpotTable &Table()
{
    static const qv::THotSpotTable t = [] {
        qv::THotSpots spots;
        for (int i = 0; i < 100; ++i) {
            qv::THotSpot &s = spots.Add();
            s.SetRect(i * 15, i * 11, i * 11 + 40, i * 15 + 60);
            s.Hint = QStringLiteral("topic_%1").arg(i);
            s.ID = i % 5;
        }
        qv::THotSpotTable table;
        qv::FillHotSpotTable(spots, table);
        return table;
    }();
    return t;
}

const QByteArray &ShgBytes()
{
    static const QByteArray b = qv::shg::SHGExport(qv::images::ImageToPackedDib(Photo()),
                                                   qv::HotSpotBlockFromTable(Table(), 1252));
    return b;
}

const QByteArray &BmpBytes()
{
    static const QByteArray b = [] {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        Photo().save(&buf, "BMP");
        return out;
    }();
    return b;
}

void BM_ShgPreview(benchmark::State &state)
{
    EnsureApplication();
    ShgBytes();
    for (auto _ : state) {
        qv::ShgPreview preview;
        qv::THotSpotTable table;
        qv::THotSpots list;
        benchmark::DoNotOptimize(qv::PreviewShgBytes(ShgBytes(), preview, table, list, 1252));
    }
}
BENCHMARK(BM_ShgPreview)->Unit(benchmark::kMillisecond);

void BM_BmpDecode(benchmark::State &state)
{
    EnsureApplication();
    BmpBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(BmpBytes(), "BMP"));
}
BENCHMARK(BM_BmpDecode)->Unit(benchmark::kMillisecond);

void BM_ShgWrite(benchmark::State &state)
{
    EnsureApplication();
    Photo();
    Table();
    for (auto _ : state) {
        const QByteArray dib = qv::images::ImageToPackedDib(Photo());
        benchmark::DoNotOptimize(qv::shg::SHGExport(dib, qv::HotSpotBlockFromTable(Table(), 1252)));
    }
}
BENCHMARK(BM_ShgWrite)->Unit(benchmark::kMillisecond);

void BM_BmpEncode(benchmark::State &state)
{
    EnsureApplication();
    for (auto _ : state) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        Photo().save(&buf, "BMP");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BmpEncode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
