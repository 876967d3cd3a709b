// Building a 50,000-node contents tree from rows and walking it, against a plain
// QStandardItemModel of the same shape.

#include "platform/tree/TreeRowsBuilder.h"
#include "platform/tree/VirtualTree.h"

#include <QCoreApplication>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include "BenchMain.h"

namespace {

// The record kept with each node of the virtual tree; FillRecord writes it and the walks read
// TableID from it.
struct PageRecord {
    int TableID = 0;
    QString Title;
    int ImageIndex = 0;
};

constexpr int kRows = 50000;

// Rows as the contents query returns them (ordered by parent, then sequence): 1,000
// top-level entries, the rest eight to a parent, five levels deep at most.
const std::vector<qv::TreeRow> &Rows()
{
    // Made on the first call and shared from then on; callers hold references into it, so it stays
    // unchanged.
    static const std::vector<qv::TreeRow> rows = [] {
        std::vector<qv::TreeRow> r;
        r.reserve(kRows);
        // Keys 1 to 1000 have parent 0; above that the parent is key / 8. Key 1001 goes under 125
        // and key 50000 under 6250, so a parent's key is smaller than its children's.
        for (int key = 1; key <= kRows; ++key)
            r.push_back(qv::TreeRow{key, key <= 1000 ? 0 : key / 8, key % 3 == 0 ? 1 : 9,
                                    QStringLiteral("Topic number %1").arg(key)});
        // The numbering already gives parents in rising order (0, then 125 up to 6250), so nothing
        // moves here. Being stable, the sort would keep siblings in key order.
        std::stable_sort(r.begin(), r.end(), [](const qv::TreeRow &a, const qv::TreeRow &b) {
            return a.ParentKey < b.ParentKey;
        });
        return r;
    }();
    return rows;
}

void FillRecord(qv::VirtualTree &tree, qv::PVirtualNode node, std::size_t row)
{
    // The row number is an index into Rows(), so this callback fits a build made from that same
    // list and no other.
    const qv::TreeRow &r = Rows()[row];
    auto *d = tree.GetNodeData<PageRecord>(node);
    d->TableID = int(r.Key);
    d->Title = r.Text;
    d->ImageIndex = r.ImageIndex;
}

void BM_VirtualTree_BuildFromRows(benchmark::State &state)
{
    qv::VirtualTree tree;
    tree.SetNodeDataType<PageRecord>();
    // The tree is kept between rounds: from the second round on, Build starts with a tree that
    // already holds nodes.
    for (auto _ : state) {
        auto result = qv::TreeRowsBuilder::Build(tree, Rows(), FillRecord);
        benchmark::DoNotOptimize(result.NodeCount);
    }
    state.counters["nodes"] = tree.TotalCount();
}

void BM_VirtualTree_BuildAndWalk(benchmark::State &state)
{
    qv::VirtualTree tree;
    tree.SetNodeDataType<PageRecord>();
    for (auto _ : state) {
        qv::TreeRowsBuilder::Build(tree, Rows(), FillRecord);
        qint64 sum = 0;
        // The walk reads the record of each node it visits, so the time covers access to the data
        // as well as the stepping.
        for (qv::PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            sum += tree.GetNodeData<PageRecord>(n)->TableID;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_VirtualTree_Walk(benchmark::State &state)
{
    qv::VirtualTree tree;
    // Built once before the loop, which leaves the walk alone in the measured time.
    qv::TreeRowsBuilder::Build(tree, Rows(), FillRecord);
    for (auto _ : state) {
        qint64 sum = 0;
        for (qv::PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            sum += tree.GetNodeData<PageRecord>(n)->TableID;
        benchmark::DoNotOptimize(sum);
    }
}

// The same tree in a shown view: the build ends with one model reset and re-layout.
void BM_VirtualTree_BuildFromRowsShown(benchmark::State &state)
{
    qv::VirtualTree tree;
    tree.SetNodeDataType<PageRecord>();
    tree.resize(300, 600);
    tree.show();
    // Handles the events of the first showing before the timing starts.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        qv::TreeRowsBuilder::Build(tree, Rows(), FillRecord);
        // Within the loop, so that view work which the build leaves to the event queue is measured
        // with it.
        QCoreApplication::processEvents();
    }
}

void BuildStandardModel(QStandardItemModel &model)
{
    // Deletes the items of the round before, so that cost is part of each later build.
    model.clear();
    // Finds a parent by key without a search. The pointers are borrowed: the model owns the items
    // once they are appended.
    QHash<qint64, QStandardItem *> itemOfKey;
    itemOfKey.reserve(kRows);
    for (const qv::TreeRow &r : Rows()) {
        auto *item = new QStandardItem(r.Text);
        item->setData(r.ImageIndex, Qt::UserRole + 1);
        // WalkStandardModel reads the key from this role, so the two have to agree.
        item->setData(r.Key, Qt::UserRole + 2);
        QStandardItem *parent = r.ParentKey == 0 ? model.invisibleRootItem() : itemOfKey.value(r.ParentKey);
        // An unknown parent key gives null and the item goes to the top level. With these rows a
        // parent comes before its children, so it is found.
        if (!parent)
            parent = model.invisibleRootItem();
        parent->appendRow(item);
        itemOfKey.insert(r.Key, item);
    }
}

// Uses a stack of its own instead of recursion. The root adds nothing, since a key is counted when
// its item is met as a child; for the full model the sum is 1 + 2 + ... + 50000 = 1,250,025,000.
qint64 WalkStandardModel(QStandardItem *parent)
{
    qint64 sum = 0;
    std::vector<QStandardItem *> stack{parent};
    while (!stack.empty()) {
        QStandardItem *p = stack.back();
        stack.pop_back();
        // Children are pushed last to first, so the first is popped next and the items are
        // expanded from top to bottom.
        for (int i = p->rowCount() - 1; i >= 0; --i) {
            QStandardItem *c = p->child(i);
            sum += c->data(Qt::UserRole + 2).toLongLong();
            stack.push_back(c);
        }
    }
    return sum;
}

void BM_StandardItemModel_Build(benchmark::State &state)
{
    QStandardItemModel model;
    for (auto _ : state)
        BuildStandardModel(model);
}

void BM_StandardItemModel_BuildAndWalk(benchmark::State &state)
{
    QStandardItemModel model;
    for (auto _ : state) {
        BuildStandardModel(model);
        benchmark::DoNotOptimize(WalkStandardModel(model.invisibleRootItem()));
    }
}

void BM_StandardItemModel_Walk(benchmark::State &state)
{
    QStandardItemModel model;
    BuildStandardModel(model);
    for (auto _ : state)
        benchmark::DoNotOptimize(WalkStandardModel(model.invisibleRootItem()));
}

// No fixed iteration count: the library picks it. Each build or walk stands beside its
// counterpart, so the two figures print together.
BENCHMARK(BM_VirtualTree_BuildFromRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModel_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualTree_BuildAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModel_BuildAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualTree_Walk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardItemModel_Walk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VirtualTree_BuildFromRowsShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
