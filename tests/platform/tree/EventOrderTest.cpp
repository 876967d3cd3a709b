// The order of change and focus events for clicks, keys and code, and what a refused
// focus change leaves behind.

#include "TreeFixture.h"

#include <QKeyEvent>

namespace qv::test {
namespace {

class EventOrderTest : public TreeTest {
protected:
    void SetUp() override
    {
        BuildSample();
        Show();
        // Start on A, focused and selected, as after a page has loaded.
        tree->SetSelected(nodes["A"], true);
        tree->SetFocusedNode(nodes["A"]);
        tree->OnChange = [this](VirtualTree *t, PVirtualNode n) {
            events << QStringLiteral("change(%1) focused=%2").arg(Name(n), Name(t->FocusedNode()));
        };
        tree->OnFocusChanging = [this](VirtualTree *, PVirtualNode from, PVirtualNode to, int, int, bool &allowed) {
            events << QStringLiteral("changing %1->%2").arg(Name(from), Name(to));
            if (refuse)
                allowed = false;
            if (whileChanging)
                whileChanging(from, to);
        };
        tree->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) {
            events << QStringLiteral("changed %1").arg(Name(n));
        };
    }

public:
    QStringList SelectedNames()
    {
        QStringList names;
        for (PVirtualNode n = tree->GetFirstSelected(); n; n = tree->GetNextSelected(n))
            names << Name(n);
        return names;
    }

    void Click(PVirtualNode n, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, CenterOf(n));
    }

    QStringList events;
    bool refuse = false;
    std::function<void(PVirtualNode, PVirtualNode)> whileChanging;
};

struct InputCase {
    const char *name;
    std::function<void(EventOrderTest &)> act;
    QString target;
};

const QStringList kAllowed = {
    "change(nil) focused=A", "changing A->%1", "change(%1) focused=%1", "changed %1"};

TEST_F(EventOrderTest, MouseAndKeysRaiseChangeBeforeFocusChangingThenChangeAndFocusChanged)
{
    const std::vector<InputCase> cases = {
        {"left click on B", [](EventOrderTest &t) { t.Click(t.nodes["B"]); }, "B"},
        {"Down key", [](EventOrderTest &t) { QTest::keyClick(t.tree.get(), Qt::Key_Down); }, "A1"},
        {"End key", [](EventOrderTest &t) { QTest::keyClick(t.tree.get(), Qt::Key_End); }, "C"},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.name);
        tree->ClearSelection();
        tree->SetFocusedNode(nodes["A"]);
        tree->SetSelected(nodes["A"], true);
        events.clear();
        c.act(*this);
        QStringList expected;
        for (const QString &e : kAllowed)
            expected << (e.contains("%1") ? e.arg(c.target) : e);
        EXPECT_EQ(events, expected);
        EXPECT_EQ(Name(tree->FocusedNode()), c.target);
        EXPECT_EQ(SelectedNames(), QStringList{c.target});
    }
}

TEST_F(EventOrderTest, RefusedFocusChangeLeavesFocusSelectionAndEventsAsBefore)
{
    struct Case {
        const char *name;
        std::function<void(EventOrderTest &)> act;
        QString target;
        // The handler of the contents tree puts the old selection back itself.
        bool handlerRestores;
    };
    const std::vector<Case> cases = {
        {"click, handler only refuses", [](EventOrderTest &t) { t.Click(t.nodes["C"]); }, "C", false},
        {"click, handler reselects old node", [](EventOrderTest &t) { t.Click(t.nodes["C"]); }, "C", true},
        {"key, handler only refuses", [](EventOrderTest &t) { QTest::keyClick(t.tree.get(), Qt::Key_Down); }, "A1", false},
    };
    refuse = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        whileChanging = c.handlerRestores ? std::function<void(PVirtualNode, PVirtualNode)>(
                            [this](PVirtualNode from, PVirtualNode to) {
                                tree->SetSelected(to, false);
                                tree->SetSelected(from, true);
                            })
                                          : nullptr;
        events.clear();
        c.act(*this);
        // One change event per attempt: the handler's own reselection raises none, so the
        // page being left is not asked about twice.
        const QStringList expected{"change(nil) focused=A", QStringLiteral("changing A->%1").arg(c.target)};
        EXPECT_EQ(events, expected);
        EXPECT_EQ(Name(tree->FocusedNode()), "A");
        EXPECT_EQ(SelectedNames(), QStringList{"A"});
        EXPECT_TRUE(tree->selectionModel()->isSelected(tree->model()->index(0, 0)));
    }
    // The next attempt is free to go.
    refuse = false;
    whileChanging = nullptr;
    events.clear();
    Click(nodes["C"]);
    EXPECT_EQ(Name(tree->FocusedNode()), "C");
    EXPECT_EQ(events.size(), 4);
}

TEST_F(EventOrderTest, CodeRaisesClearSelectFocusInThatOrder)
{
    // What the page code does to make a node current.
    tree->ClearSelection();
    tree->SetSelected(nodes["B2"], true);
    EXPECT_TRUE(tree->SetFocusedNode(nodes["B2"]));
    EXPECT_EQ(events, (QStringList{"change(nil) focused=A", "change(B2) focused=A", "changing A->B2", "changed B2"}));

    events.clear();
    refuse = true;
    tree->ClearSelection();
    tree->SetSelected(nodes["C"], true);
    EXPECT_FALSE(tree->SetFocusedNode(nodes["C"]));
    EXPECT_EQ(events, (QStringList{"change(nil) focused=B2", "change(C) focused=B2", "changing B2->C"}));
    EXPECT_EQ(Name(tree->FocusedNode()), "B2");

    // Focusing the focused node again raises nothing.
    events.clear();
    EXPECT_TRUE(tree->SetFocusedNode(nodes["B2"]));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EventOrderTest, CodeCanOpenANodeWithTheEventsOfAClick)
{
    EXPECT_TRUE(tree->MakeCurrent(nodes["B2"]));
    EXPECT_EQ(events, (QStringList{"change(nil) focused=A", "changing A->B2", "change(B2) focused=B2", "changed B2"}));
    EXPECT_EQ(SelectedNames(), QStringList{"B2"});

    events.clear();
    refuse = true;
    EXPECT_FALSE(tree->MakeCurrent(nodes["C"]));
    EXPECT_EQ(events, (QStringList{"change(nil) focused=B2", "changing B2->C"}));
    EXPECT_EQ(Name(tree->FocusedNode()), "B2");
    EXPECT_EQ(SelectedNames(), QStringList{"B2"});
}

TEST_F(EventOrderTest, ASaveQuestionCancelledKeepsThePageWithOneQuestionPerAttempt)
{
    // The contents tree's protocol: the change handler asks about the modified page (the
    // author cancels), the focus-changing handler then refuses literally: it allows the next
    // attempt, deselects the new node and reselects the old one.
    bool modified = true, leaveOk = false;
    int questions = 0;
    tree->OnChange = [&](VirtualTree *t, PVirtualNode) {
        if (t->FocusedNode() != nodes["A"])
            return;
        leaveOk = true;
        if (modified) {
            ++questions;
            leaveOk = false; // Cancel
        }
    };
    tree->OnFocusChanging = [&](VirtualTree *t, PVirtualNode from, PVirtualNode to, int, int, bool &allowed) {
        if (!leaveOk) {
            leaveOk = true;
            t->SetSelected(to, false);
            t->SetSelected(from, true);
            allowed = false;
        }
    };
    struct Attempt {
        const char *name;
        std::function<void()> act;
    } attempts[] = {
        {"click", [&] { Click(nodes["C"]); }},
        {"code", [&] { tree->MakeCurrent(nodes["B"]); }},
        {"second click", [&] { Click(nodes["C"]); }},
    };
    for (const Attempt &a : attempts) {
        SCOPED_TRACE(a.name);
        questions = 0;
        a.act();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(Name(tree->FocusedNode()), "A");
        EXPECT_EQ(SelectedNames(), QStringList{"A"});
    }
    // Answered Yes or No: the move goes on.
    modified = false;
    Click(nodes["C"]);
    EXPECT_EQ(Name(tree->FocusedNode()), "C");
}

TEST_F(EventOrderTest, ClickOnFocusedSelectedNodeRaisesNothing)
{
    Click(nodes["A"]);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(EventOrderTest, HandlerThatDeletesTheNewNodeDoesNotMoveTheFocus)
{
    whileChanging = [this](PVirtualNode, PVirtualNode to) { tree->DeleteNode(to); };
    Click(nodes["C"]);
    EXPECT_EQ(Name(tree->FocusedNode()), "A");
    EXPECT_EQ(tree->TotalCount(), 7);
    EXPECT_EQ(Shape(), "A(A1(A1a) A2) B(B1 B2)");
}

TEST_F(EventOrderTest, RightClickSelectsOnlyWhenAsked)
{
    Click(nodes["C"], Qt::RightButton);
    EXPECT_TRUE(events.isEmpty());
    tree->SetRightClickSelect(true);
    Click(nodes["C"], Qt::RightButton);
    EXPECT_EQ(Name(tree->FocusedNode()), "C");
    EXPECT_EQ(events.size(), 4);
}

TEST_F(EventOrderTest, ExpandButtonTogglesWithoutTouchingFocus)
{
    const QRect r = tree->GetDisplayRect(nodes["B"], 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.left() - tree->indentation() / 2, r.center().y()));
    EXPECT_TRUE(tree->Expanded(nodes["B"]));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(Name(tree->FocusedNode()), "A");
}

TEST_F(EventOrderTest, DeletingTheFocusedSelectedNodeReportsTheChangeAndForgetsTheFocus)
{
    QStringList freed;
    tree->OnFreeNode = [&](VirtualTree *, PVirtualNode n) { freed << Name(n); };
    tree->DeleteNode(nodes["A"]);
    EXPECT_EQ(freed, (QStringList{"A1a", "A1", "A2", "A"}));
    EXPECT_EQ(events, QStringList{"change(nil) focused=nil"});
    EXPECT_EQ(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->SelectedCount(), 0);
    EXPECT_EQ(tree->TotalCount(), 4);
    // Other handles stay good.
    EXPECT_EQ(Name(tree->GetNext(nodes["B"])), "B1");
}

TEST_F(EventOrderTest, MultiSelectWithControlAndShift)
{
    tree->SetMultiSelect(true);
    tree->SetExpanded(nodes["B"], true);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, CenterOf(nodes["A2"]));
    EXPECT_EQ(SelectedNames(), (QStringList{"A", "A2"}));
    EXPECT_EQ(Name(tree->FocusedNode()), "A2");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, CenterOf(nodes["B1"]));
    EXPECT_EQ(SelectedNames(), (QStringList{"A2", "B", "B1"}));
}

} // namespace
} // namespace qv::test
