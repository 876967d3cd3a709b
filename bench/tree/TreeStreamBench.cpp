// Loading a saved tree structure at 1x, 10x and 100x of a 1.9 MB stream (about 35,000 nodes):
// the time per 10x should grow about tenfold. Shapes: a contents tree (eight children to a
// parent, every parent expanded), one deep expanded chain, and a damaged stream whose nodes
// claim more children than the data holds.

#include "platform/tree/VirtualTree.h"

#include <QBuffer>
#include <QDataStream>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

namespace {

constexpr int kBaseNodes = 35000;

enum class Shape { Contents, Chain, Claims };

// A stream as the tree writes it: magic, version, top count, then each node in pre-order.
QByteArray MakeStream(Shape shape, int nodes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x51565654) << quint16(1);
    auto node = [&](quint32 children, int key) {
        out << children << quint8(children > 0 ? 1 : 0) << quint8(0) << quint8(0) << qint32(key % 10)
            << QStringLiteral("Topic number %1").arg(key) << QByteArray();
    };
    switch (shape) {
    case Shape::Contents: {
        // Breadth-first numbering of a tree with fan-out 8, written depth-first.
        out << quint32(std::min(nodes, 8));
        std::vector<int> stack;
        for (int k = std::min(nodes, 8); k >= 1; --k)
            stack.push_back(k);
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int first = k * 8 + 1;
            const int last = std::min(nodes, k * 8 + 8);
            const int count = first <= nodes ? last - first + 1 : 0;
            node(quint32(count), k);
            for (int c = last; c >= first; --c)
                stack.push_back(c);
        }
        break;
    }
    case Shape::Chain:
        out << quint32(1);
        for (int k = 1; k <= nodes; ++k)
            node(k < nodes ? 1 : 0, k);
        break;
    case Shape::Claims:
        // A chain whose every node claims 64 children: the data holds one each.
        out << quint32(1);
        for (int k = 1; k <= nodes; ++k)
            node(64, k);
        break;
    }
    return bytes;
}

void Load(benchmark::State &state, Shape shape)
{
    const int nodes = int(state.range(0)) * kBaseNodes;
    const QByteArray stream = MakeStream(shape, nodes);
    qv::VirtualTree tree;
    for (auto _ : state) {
        try {
            tree.LoadFromByteArray(stream);
        } catch (const std::exception &) {
            // The damaged shape is refused; the time to refuse it is what counts.
        }
        benchmark::DoNotOptimize(tree.TotalCount());
    }
    state.counters["MB"] = double(stream.size()) / 1e6;
    state.counters["nodes"] = tree.TotalCount();
}

void BM_TreeStream_LoadContents(benchmark::State &state) { Load(state, Shape::Contents); }
void BM_TreeStream_LoadChain(benchmark::State &state) { Load(state, Shape::Chain); }
void BM_TreeStream_LoadClaims(benchmark::State &state) { Load(state, Shape::Claims); }

} // namespace

BENCHMARK(BM_TreeStream_LoadContents)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeStream_LoadChain)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TreeStream_LoadClaims)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
