// Walk orders, counts, moves, records and the structure stream.

#include "TreeFixture.h"

#include "platform/system/Exception.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

namespace qv::test {
namespace {

using StructureTest = TreeTest;

QStringList Walk(const std::function<PVirtualNode()> &first, const std::function<PVirtualNode(PVirtualNode)> &next,
                 const SampleTree &t, const std::function<QString(PVirtualNode)> &name)
{
    QStringList out;
    for (PVirtualNode n = first(); n && out.size() < 100; n = next(n))
        out << name(n);
    Q_UNUSED(t);
    return out;
}

TEST_F(StructureTest, WalkOrdersOverCollapsedBranchesMatchTheTable)
{
    BuildSample();
    VirtualTree &t = *tree;
    auto name = [this](PVirtualNode n) { return Name(n); };

    EXPECT_EQ(Walk([&] { return t.GetFirst(); }, [&](PVirtualNode n) { return t.GetNext(n); }, *this, name),
              (QStringList{"A", "A1", "A1a", "A2", "B", "B1", "B2", "C"}));
    EXPECT_EQ(Walk([&] { return t.GetLast(); }, [&](PVirtualNode n) { return t.GetPrevious(n); }, *this, name),
              (QStringList{"C", "B2", "B1", "B", "A2", "A1a", "A1", "A"}));
    EXPECT_EQ(Walk([&] { return t.GetFirstVisible(); }, [&](PVirtualNode n) { return t.GetNextVisible(n); }, *this, name),
              (QStringList{"A", "A1", "A2", "B", "C"}));
    EXPECT_EQ(Walk([&] { return t.GetLastVisible(); }, [&](PVirtualNode n) { return t.GetPreviousVisible(n); }, *this, name),
              (QStringList{"C", "B", "A2", "A1", "A"}));

    // Single steps, including from nodes hidden in collapsed branches.
    struct Step {
        const char *from;
        const char *next, *previous, *nextVisible, *previousVisible, *parent, *nextSibling, *previousSibling;
        int level;
    };
    const Step steps[] = {
        {"A", "A1", "nil", "A1", "nil", "nil", "B", "nil", 0},
        {"A1a", "A2", "A1", "A2", "A1", "A1", "nil", "nil", 2},
        {"A2", "B", "A1a", "B", "A1", "A", "nil", "A1", 1},
        {"B1", "B2", "B", "C", "B", "B", "B2", "nil", 1},
        {"B2", "C", "B1", "C", "B", "B", "nil", "B1", 1},
        {"C", "nil", "B2", "nil", "B", "nil", "nil", "B", 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.from);
        PVirtualNode n = nodes[s.from];
        EXPECT_EQ(Name(t.GetNext(n)), s.next);
        EXPECT_EQ(Name(t.GetPrevious(n)), s.previous);
        EXPECT_EQ(Name(t.GetNextVisible(n)), s.nextVisible);
        EXPECT_EQ(Name(t.GetPreviousVisible(n)), s.previousVisible);
        EXPECT_EQ(Name(t.NodeParent(n)), s.parent);
        EXPECT_EQ(Name(t.GetNextSibling(n)), s.nextSibling);
        EXPECT_EQ(Name(t.GetPreviousSibling(n)), s.previousSibling);
        EXPECT_EQ(t.GetNodeLevel(n), s.level);
    }
    EXPECT_EQ(t.TotalCount(), 8);
    EXPECT_EQ(t.RootNodeCount(), 3);
    EXPECT_EQ(t.ChildCount(nodes["A"]), 2);
    EXPECT_TRUE(t.HasChildren(nodes["B"]));
    EXPECT_FALSE(t.HasChildren(nodes["C"]));
    EXPECT_EQ(Name(t.GetLastVisibleChild(nodes["A"])), "A2");
    EXPECT_EQ(t.GetLastVisibleChild(nodes["B"]), nullptr);   // collapsed
    EXPECT_EQ(t.AbsoluteIndex(nodes["B1"]), 5);
}

TEST_F(StructureTest, IterateSubtreeVisitsTheBranchInTreeOrderAndStopsOnAbort)
{
    BuildSample();
    QStringList seen;
    tree->IterateSubtree(nodes["A"], [&](VirtualTree *, PVirtualNode n, bool &) { seen << Name(n); });
    EXPECT_EQ(seen, (QStringList{"A", "A1", "A1a", "A2"}));
    seen.clear();
    tree->IterateSubtree(nullptr, [&](VirtualTree *, PVirtualNode n, bool &abort) {
        seen << Name(n);
        abort = Name(n) == "B1";
    });
    EXPECT_EQ(seen, (QStringList{"A", "A1", "A1a", "A2", "B", "B1"}));
    seen.clear();
    tree->IterateSubtree(nodes["B"], [&](VirtualTree *, PVirtualNode n, bool &) { seen << Name(n); }, true);
    EXPECT_EQ(seen, (QStringList{"B1", "B2"}));
}

TEST_F(StructureTest, InsertNodeByAttachMode)
{
    BuildSample();
    auto named = [this](PVirtualNode n, const char *s) { tree->GetNodeData<NamedRecord>(n)->Name = s; };
    named(tree->InsertNode(nodes["B"], AttachMode::InsertBefore), "x1");
    named(tree->InsertNode(nodes["B"], AttachMode::InsertAfter), "x2");
    named(tree->InsertNode(nodes["B"], AttachMode::AddChildFirst), "x3");
    named(tree->InsertNode(nodes["B"], AttachMode::AddChildLast), "x4");
    EXPECT_EQ(tree->InsertNode(nodes["B"], AttachMode::NoWhere), nullptr);
    EXPECT_EQ(Shape(), "A(A1(A1a) A2) x1 B(x3 B1 B2 x4) x2 C");
    EXPECT_EQ(tree->TotalCount(), 12);
}

TEST_F(StructureTest, MoveToEveryModeAndRefusalIntoOwnSubtree)
{
    struct Case {
        const char *name;
        const char *node;
        const char *target;   // "nil" for the top level
        AttachMode mode;
        const char *shape;
    };
    const Case cases[] = {
        {"before a sibling", "C", "A", AttachMode::InsertBefore, "C A(A1(A1a) A2) B(B1 B2)"},
        {"after a node of another level", "A1", "B1", AttachMode::InsertAfter, "A(A2) B(B1 A1(A1a) B2) C"},
        {"first child", "C", "A", AttachMode::AddChildFirst, "A(C A1(A1a) A2) B(B1 B2)"},
        {"last child of a collapsed node", "A2", "B", AttachMode::AddChildLast, "A(A1(A1a)) B(B1 B2 A2) C"},
        {"last top-level node", "A1a", "nil", AttachMode::AddChildLast, "A(A1 A2) B(B1 B2) C A1a"},
        {"onto its own place", "B1", "B2", AttachMode::InsertBefore, "A(A1(A1a) A2) B(B1 B2) C"},
        {"after itself", "B1", "B1", AttachMode::InsertAfter, "A(A1(A1a) A2) B(B1 B2) C"},
        {"down past the next sibling", "A1", "A2", AttachMode::InsertAfter, "A(A2 A1(A1a)) B(B1 B2) C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tree->Clear();
        nodes.clear();
        BuildSample();
        Show();
        PVirtualNode target = QString(c.target) == "nil" ? nullptr : nodes[c.target];
        PVirtualNode moved = nodes[c.node];
        tree->MoveTo(moved, target, c.mode);
        EXPECT_EQ(Shape(), c.shape);
        EXPECT_EQ(Name(moved), c.node);   // the handle survives the move
        EXPECT_EQ(tree->TotalCount(), 8);
        // The item model agrees with the nodes.
        EXPECT_EQ(tree->model()->rowCount(), tree->RootNodeCount());
    }

    tree->Clear();
    nodes.clear();
    BuildSample();
    for (auto [node, target, mode] : {std::tuple{"A", "A1a", AttachMode::InsertAfter},
                                      std::tuple{"A", "A", AttachMode::AddChildLast},
                                      std::tuple{"A", "A1", AttachMode::AddChildFirst}}) {
        SCOPED_TRACE(std::string(node) + " to " + target);
        try {
            tree->MoveTo(nodes[node], nodes[target], mode);
            ADD_FAILURE() << "the move was not refused";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), "Target node cannot be a child node of the node to be moved.");
        }
        EXPECT_EQ(Shape(), "A(A1(A1a) A2) B(B1 B2) C");
    }
}

TEST_F(StructureTest, MoveAndCopyIntoAnotherTreeKeepRecords)
{
    BuildSample();
    VirtualTree other;
    PVirtualNode x = Add(nullptr, "X", &other);
    tree->SetSelected(nodes["A1"], true);
    tree->SetFocusedNode(nodes["A1"]);

    PVirtualNode copy = tree->CopyTo(nodes["B"], other, x, AttachMode::AddChildLast);
    EXPECT_EQ(Shape(&other), "X(B(B1 B2))");
    EXPECT_EQ(other.TotalCount(), 4);
    tree->GetNodeData<NamedRecord>(nodes["B1"])->Name = "changed";
    EXPECT_EQ(Name(other.GetFirstChild(copy), &other), "B1");   // a real copy

    tree->MoveTo(nodes["A"], x, AttachMode::InsertBefore);
    EXPECT_EQ(Shape(&other), "A(A1(A1a) A2) X(B(B1 B2))");
    EXPECT_EQ(Shape(), "B(changed B2) C");
    EXPECT_EQ(tree->TotalCount(), 4);
    EXPECT_EQ(other.TotalCount(), 8);
    EXPECT_EQ(tree->FocusedNode(), nullptr);   // the focused node left with its branch
    EXPECT_TRUE(other.Owns(nodes["A1a"]));
    EXPECT_EQ(Name(nodes["A1a"], &other), "A1a");
}

struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    Counted(const Counted &) { ++alive; }
    ~Counted() { --alive; }
    int value = 0;
};

TEST_F(StructureTest, RecordsLiveAsLongAsTheirNodesAndKeepTheirType)
{
    VirtualTree t;
    t.SetNodeDataType<Counted>();
    PVirtualNode a = t.AddChild();
    PVirtualNode b = t.AddChild(a);
    t.AddChild(b);
    EXPECT_EQ(Counted::alive, 3);
    t.GetNodeData<Counted>(b)->value = 7;
    EXPECT_EQ(t.GetNodeData<Counted>(b)->value, 7);
    EXPECT_EQ(t.GetNodeData<NamedRecord>(b), nullptr);   // another type is not this tree's record
    EXPECT_EQ(t.GetNodeData<Counted>(nullptr), nullptr);
    EXPECT_THROW(t.SetNodeDataType<NamedRecord>(), Exception);
    t.DeleteNode(b);
    EXPECT_EQ(Counted::alive, 1);
    t.Clear();
    EXPECT_EQ(Counted::alive, 0);
    t.AddChild();
    {
        VirtualTree gone;
        gone.SetNodeDataType<Counted>();
        for (int i = 0; i < 5; ++i)
            gone.AddChild();
        EXPECT_EQ(Counted::alive, 6);
    }
    EXPECT_EQ(Counted::alive, 1);
}

TEST_F(StructureTest, UpdateBracketShowsTheResultOnce)
{
    Show();
    tree->BeginUpdate();
    BuildSample();
    EXPECT_EQ(tree->model()->rowCount(), 0);   // the view does not read half-built rows
    tree->BeginUpdate();
    tree->EndUpdate();
    EXPECT_EQ(tree->model()->rowCount(), 0);
    tree->EndUpdate();
    EXPECT_EQ(tree->model()->rowCount(), 3);
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(0, 0)));
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(1, 0)));
}

TEST_F(StructureTest, FullExpandAndCollapse)
{
    BuildSample();
    Show();
    tree->FullExpand();
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        EXPECT_EQ(tree->Expanded(n), tree->HasChildren(n)) << Name(n).toStdString();
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(1, 0)));
    tree->FullCollapse();
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        EXPECT_FALSE(tree->Expanded(n));
    tree->ScrollIntoView(nodes["A1a"]);
    EXPECT_TRUE(tree->Expanded(nodes["A"]));
    EXPECT_TRUE(tree->Expanded(nodes["A1"]));
    EXPECT_FALSE(tree->GetDisplayRect(nodes["A1a"]).isEmpty());
}

// ---- structure stream --------------------------------------------------------------------

TEST_F(StructureTest, StreamRoundTripKeepsShapeChecksExpansionAndRecords)
{
    BuildSample();
    tree->SetCheckType(nodes["B1"], CheckType::CheckBox);
    tree->SetCheckStateDirect(nodes["B1"], CheckState::Checked);
    tree->SetCheckType(nodes["B"], CheckType::TriStateCheckBox);
    tree->SetCheckStateDirect(nodes["B"], CheckState::Mixed);
    tree->SetImageIndex(nodes["C"], 9);
    const QByteArray bytes = tree->SaveToByteArray();

    SampleTree copy;
    copy.tree->SetNodeDataType<NamedRecord>();
    copy.tree->LoadFromByteArray(bytes);
    EXPECT_EQ(copy.Shape(), "A(A1(A1a) A2) B(B1 B2) C");
    PVirtualNode b = copy.tree->GetNextSibling(copy.tree->GetFirst());
    EXPECT_EQ(copy.tree->CheckType(b), CheckType::TriStateCheckBox);
    EXPECT_EQ(copy.tree->CheckState(b), CheckState::Mixed);
    EXPECT_EQ(copy.tree->CheckState(copy.tree->GetFirstChild(b)), CheckState::Checked);
    EXPECT_TRUE(copy.tree->Expanded(copy.tree->GetFirst()));
    EXPECT_FALSE(copy.tree->Expanded(b));
    EXPECT_EQ(copy.tree->ImageIndex(copy.tree->GetLast()), 9);
    EXPECT_EQ(copy.tree->TotalCount(), 8);

    // Saving one branch gives a tree of that branch.
    copy.tree->LoadFromByteArray(tree->SaveToByteArray(nodes["A"]));
    EXPECT_EQ(copy.Shape(), "A(A1(A1a) A2)");
}

TEST_F(StructureTest, ShapeOnlyStreamGivesEmptyRecordsForTheCallerToFill)
{
    // The loaders copy records node by node after loading the shape.
    VirtualTree source;
    PVirtualNode p = source.AddChild();
    source.AddChild(p);
    source.SetText(p, "parent");
    VirtualTree visible;
    visible.SetNodeDataType<NamedRecord>();
    visible.LoadFromByteArray(source.SaveToByteArray());
    ASSERT_EQ(visible.TotalCount(), 2);
    EXPECT_TRUE(visible.GetNodeData<NamedRecord>(visible.GetFirst())->Name.isEmpty());
    EXPECT_EQ(visible.Text(visible.GetFirst()), "parent");
}

TEST_F(StructureTest, DamagedStreamRaisesAndLosesNothing)
{
    BuildSample();
    const QByteArray good = tree->SaveToByteArray();

    SampleTree target;
    target.BuildSample();
    auto expectRefused = [&](const QByteArray &bytes, const std::string &what) {
        SCOPED_TRACE(what);
        try {
            target.tree->LoadFromByteArray(bytes);
            ADD_FAILURE() << "a damaged stream was accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains("damaged")) << e.Message().toStdString();
        }
        EXPECT_EQ(target.Shape(), "A(A1(A1a) A2) B(B1 B2) C");
        EXPECT_EQ(target.tree->TotalCount(), 8);
    };
    // Every truncation.
    for (int len = 0; len < good.size(); ++len)
        expectRefused(good.left(len), "truncated to " + std::to_string(len));

    QByteArray bad = good;
    bad[0] = 'X';
    expectRefused(bad, "wrong magic");
    bad = good;
    bad[5] = 9;
    expectRefused(bad, "unknown version");
    bad = good;
    bad[6] = char(0x7f);   // top-level count far beyond the data
    expectRefused(bad, "huge node count");
    bad = good;
    bad[10 + 0] = char(0x7f);   // first node's child count
    expectRefused(bad, "huge child count");
    bad = good;
    bad[10 + 5] = 7;   // first node's check type
    expectRefused(bad, "invalid check type");
    expectRefused(good + QByteArray("tail"), "data after the end");

    target.tree->LoadFromByteArray(good);
    EXPECT_EQ(target.Shape(), "A(A1(A1a) A2) B(B1 B2) C");
}

// A stream of one chain of nodes, each claiming `claimed` children (the last one none when
// claimed is 1, so that a claim of 1 gives a sound chain).
QByteArray ChainStream(int nodes, quint32 claimed, bool expanded)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x51565654) << quint16(1) << quint32(1);
    for (int k = 0; k < nodes; ++k)
        out << (claimed == 1 && k == nodes - 1 ? quint32(0) : claimed) << quint8(expanded ? 1 : 0) << quint8(0)
            << quint8(0) << qint32(-1) << QStringLiteral("n") << QByteArray();
    return bytes;
}

TEST_F(StructureTest, NodesClaimingMoreChildrenThanTheDataHoldsAreRefusedEarly)
{
    // A chain of 20,000 nodes, each claiming 64 children: each count alone fits in the data,
    // all of them together do not. Refused at the first node whose claim overdraws the data,
    // before any room for the claimed children is set aside.
    const QByteArray bytes = ChainStream(20000, 64, false);
    SampleTree target;
    target.BuildSample();
    try {
        target.tree->LoadFromByteArray(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("child count beyond the end of the data at node")) << e.Message().toStdString();
        const int at = e.Message().section(QStringLiteral("at node "), 1).section(u')', 0, 0).toInt();
        EXPECT_GT(at, 1);
        EXPECT_LT(at, 400);
    }
    EXPECT_EQ(target.Shape(), "A(A1(A1a) A2) B(B1 B2) C");
}

TEST_F(StructureTest, DeepExpandedChainsLoadAndShow)
{
    // The view lays out expanded rows one level per call; a saved chain of 50,000 expanded
    // nodes must neither exhaust the stack nor take quadratic time.
    VirtualTree t;
    t.resize(300, 400);
    t.show();
    t.LoadFromByteArray(ChainStream(50000, 1, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(t.TotalCount(), 50000);
    PVirtualNode deep = t.GetLast();
    EXPECT_EQ(t.GetNodeLevel(deep), 49999);
    EXPECT_TRUE(t.Expanded(t.GetFirst()));
    EXPECT_TRUE(t.Expanded(t.NodeParent(deep)));
    t.SetExpanded(t.NodeParent(deep), false);
    t.SetExpanded(t.NodeParent(deep), true);
    EXPECT_TRUE(t.Expanded(t.NodeParent(deep)));
}

TEST_F(StructureTest, DeepChainsDoNotExhaustTheStack)
{
    VirtualTree t;
    t.BeginUpdate();
    PVirtualNode n = nullptr;
    for (int i = 0; i < 200000; ++i)
        n = t.AddChild(n);
    t.EndUpdate();
    EXPECT_EQ(t.GetNodeLevel(n), 199999);
    const QByteArray bytes = t.SaveToByteArray();
    VirtualTree copy;
    copy.LoadFromByteArray(bytes);
    EXPECT_EQ(copy.TotalCount(), 200000);
    EXPECT_EQ(copy.GetNodeLevel(copy.GetLast()), 199999);
}

} // namespace
} // namespace qv::test
