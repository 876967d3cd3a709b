// Packing and unpacking page text as page blobs, against plain zlib deflate and inflate
// (qCompress / qUncompress at the same level) of the same bytes. Compare the MB/s columns
// of one run.

#include "pages/qv_PageBlob.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

namespace {

// A page-sized RVF-like text: repeated style runs with varying words, about 64 KB.
const QByteArray &Page()
{
    static const QByteArray page = [] {
        QByteArray b = "-8 1 3\r\n";
        for (int i = 0; b.size() < 64 * 1024; ++i)
            b += "0 " + QByteArray::number(i % 17) + " 0 0 0 0 0\r\nParagraph " + QByteArray::number(i * 7919 % 10007) +
                 " of the help page, with a link to topic " + QByteArray::number(i % 311) + ".\r\n";
        return b;
    }();
    return page;
}

void BM_PageBlobPack(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::CompressStream(Page()));
    state.SetBytesProcessed(state.iterations() * Page().size());
}

void BM_ZlibDeflate(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qCompress(Page(), 6));
    state.SetBytesProcessed(state.iterations() * Page().size());
}

void BM_PageBlobUnpack(benchmark::State &state)
{
    qv::TPageStreams streams;
    streams.CompressedPageStream = qv::CompressStream(Page());
    for (auto _ : state) {
        qv::UnCompressStreamV6(streams);
        benchmark::DoNotOptimize(streams.PlainPageStream);
    }
    state.SetBytesProcessed(state.iterations() * Page().size());
}

void BM_ZlibInflate(benchmark::State &state)
{
    const QByteArray packed = qCompress(Page(), 6);
    for (auto _ : state)
        benchmark::DoNotOptimize(qUncompress(packed));
    state.SetBytesProcessed(state.iterations() * Page().size());
}

BENCHMARK(BM_PageBlobPack);
BENCHMARK(BM_ZlibDeflate);
BENCHMARK(BM_PageBlobUnpack);
BENCHMARK(BM_ZlibInflate);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
