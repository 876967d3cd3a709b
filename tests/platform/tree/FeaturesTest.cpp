// Building from rows, sorting, incremental search, check boxes, header clicks, drag and
// drop, CSV and printing.

#include "TreeFixture.h"

#include "TempDir.h"
#include "platform/system/Exception.h"
#include "platform/tree/TreeRowsBuilder.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QPdfWriter>

namespace qv::test {
namespace {

using FeaturesTest = TreeTest;

// ---- rows builder ----------------------------------------------------------------------

TEST_F(FeaturesTest, RowsBuilderShapesTheTreeByTheRules)
{
    // Each case pairs rows with a shape string in which children stand in brackets after their
    // parent: "7(3(4 6))" is 7 at the top, 3 under it, and 4 and 6 under 3. The list of dropped
    // keys is compared with its order.
    struct Case {
        const char *name;
        std::vector<TreeRow> rows;
        const char *shape;
        QList<qint64> dropped;
    };
    // The key doubles as the caption, so a shape string reads directly in keys.
    auto r = [](qint64 key, qint64 parent) { return TreeRow{key, parent, -1, QString::number(key)}; };
    // In the orphan case no row has key 99, so row 2 finds no parent, and row 3, which hangs on 2,
    // goes with it. Rows 2 and 3 that name each other can't be reached from the top level and are
    // both dropped, while a row naming itself counts as top level. For the repeated key, one node
    // 1 stays and still gets its child 2, and the extra row is reported.
    const std::vector<Case> cases = {
        {"parent 0 and own key are top level", {r(1, 0), r(2, 2), r(3, 1)}, "1(3) 2", {}},
        {"siblings keep row order", {r(5, 0), r(9, 5), r(7, 5), r(8, 5)}, "5(9 7 8)", {}},
        // Ordered by parent key, the heading 3 (parent 7) comes after its child (parent 3).
        {"parent read after its children", {r(7, 0), r(4, 3), r(6, 3), r(3, 7)}, "7(3(4 6))", {}},
        {"orphan dropped with its subtree", {r(1, 0), r(2, 99), r(3, 2), r(4, 1)}, "1(4)", {2, 3}},
        {"two rows naming each other", {r(1, 0), r(2, 3), r(3, 2)}, "1", {2, 3}},
        {"repeated key", {r(1, 0), r(1, 0), r(2, 1)}, "1(2)", {1}},
        {"no rows", {}, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The captions stored by the builder are to be read back through Text, so no text handler
        // may answer in their place.
        tree->OnGetText = nullptr;
        std::vector<std::size_t> initialised;
        // The callback receives the index of the row a node was made from. Storing that row's key
        // in the node's record lets the walk below check the pairing of node and row.
        const TreeBuildResult result = TreeRowsBuilder::Build(*tree, c.rows,
            [&](VirtualTree &t, PVirtualNode n, std::size_t row) {
                initialised.push_back(row);
                t.GetNodeData<NamedRecord>(n)->Id = int(c.rows[row].Key);
            });
        QString shape;
        // The walk calls itself, so it needs a named std::function; a lambda held in auto can't
        // refer to itself in its own initialiser.
        std::function<QString(PVirtualNode)> sub = [&](PVirtualNode parent) {
            QStringList parts;
            for (PVirtualNode ch = tree->GetFirstChild(parent); ch; ch = tree->GetNextSibling(ch)) {
                QString s = tree->Text(ch);
                // The id came through the callback and the text through the builder, so they agree
                // only if the callback was given the right row for the node.
                EXPECT_EQ(QString::number(tree->GetNodeData<NamedRecord>(ch)->Id), s);
                if (tree->HasChildren(ch))
                    s += "(" + sub(ch) + ")";
                parts << s;
            }
            return parts.join(' ');
        };
        // A null parent stands for the invisible root, so the walk starts with the top-level
        // nodes.
        EXPECT_EQ(sub(nullptr), c.shape);
        EXPECT_EQ(result.DroppedKeys, c.dropped);
        EXPECT_EQ(result.NodeCount, tree->TotalCount());
        // One callback per node: dropped rows must not reach it, nor may a node be left
        // uninitialised.
        EXPECT_EQ(int(initialised.size()), tree->TotalCount());
        // The item model has to follow the rebuild too, not just the node structure.
        EXPECT_EQ(tree->model()->rowCount(), tree->RootNodeCount());
    }
}

TEST_F(FeaturesTest, RowsBuilderReplacesTheTreeAndKeepsImages)
{
    // The tree is filled first, so that a count of 1 after the build proves the old nodes were
    // removed rather than added to.
    BuildSample();
    const TreeBuildResult result = TreeRowsBuilder::Build(*tree, {TreeRow{10, 0, 9, "Topic"}});
    EXPECT_EQ(result.NodeCount, 1);
    EXPECT_EQ(tree->TotalCount(), 1);
    EXPECT_EQ(tree->ImageIndex(tree->GetFirst()), 9);
}

// ---- sorting -----------------------------------------------------------------------------

TEST_F(FeaturesTest, SortByColumnWithCompareHandlerAndDirection)
{
    tree->Header.AddColumn("Title");
    tree->Header.AddColumn("HelpID", 78, Qt::AlignRight);
    const QStringList titles{"beta", "Alpha", "gamma", "alpha2"};
    const QStringList ids{"10", "9", "x", "100"};
    // A node's record supplies the title, so the second column's text is looked up by title. This
    // works because the four titles differ.
    QHash<QString, QString> helpIds;
    for (int i = 0; i < titles.size(); ++i) {
        Add(nullptr, titles[i]);
        helpIds.insert(titles[i], ids[i]);
    }
    tree->OnGetText = [&](VirtualTree *t, PVirtualNode n, int column, QString &text) {
        const QString name = t->GetNodeData<NamedRecord>(n)->Name;
        text = column == 0 ? name : helpIds.value(name);
    };
    // Column 1 numeric, a value that is not a number counts as 0.
    tree->OnCompareNodes = [](VirtualTree *t, PVirtualNode a, PVirtualNode b, int column, int &result) {
        if (column == 1)
            result = t->Text(a, 1).toInt() - t->Text(b, 1).toInt();
        else
            result = t->Text(a, 0).compare(t->Text(b, 0), Qt::CaseInsensitive);
    };
    auto order = [&] {
        QStringList o;
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            o << Name(n);
        return o;
    };
    tree->SortTree(1, SortDirection::Ascending);
    // The values compared are 0 for "x", then 9, 10 and 100. Sorted as text, "10" and "100" would
    // come before "9".
    EXPECT_EQ(order(), (QStringList{"gamma", "Alpha", "beta", "alpha2"}));
    tree->SortTree(1, SortDirection::Descending);
    EXPECT_EQ(order(), (QStringList{"alpha2", "beta", "Alpha", "gamma"}));

    // Automatic sorting follows the header's sort column and direction.
    tree->SetAutoSort(true);
    // No SortTree call follows: changing the sort column has to reorder the nodes at once. "Alpha"
    // precedes "alpha2" because, ignoring case, it is a prefix of it.
    tree->Header.SetSortColumn(0);
    EXPECT_EQ(order(), (QStringList{"Alpha", "alpha2", "beta", "gamma"}));
    tree->Header.SetSortDirection(SortDirection::Descending);
    EXPECT_EQ(order(), (QStringList{"gamma", "beta", "alpha2", "Alpha"}));

    // A compare handler that fails leaves the order as it was.
    const QStringList before = order();
    tree->OnCompareNodes = [](VirtualTree *, PVirtualNode, PVirtualNode, int, int &) { throw Exception("bad"); };
    // The tree stands in descending order here, so an ascending sort that went through would
    // visibly reverse it. The handler's exception must reach the caller.
    EXPECT_THROW(tree->SortTree(0, SortDirection::Ascending), Exception);
    EXPECT_EQ(order(), before);
    // Nodes must not fall out of the sibling chain when a sort is broken off halfway.
    EXPECT_EQ(tree->TotalCount(), 4);
}

TEST_F(FeaturesTest, SortIsStableAndSortsEveryLevel)
{
    BuildSample();
    // With the new name the descending order of A's children is Z, A2. A sort that went by the old
    // name would give A2, A1 instead.
    tree->GetNodeData<NamedRecord>(nodes["A1"])->Name = "Z";
    tree->SortTree(0, SortDirection::Descending);
    EXPECT_EQ(Shape(), "C B(B2 B1) A(Z(A1a) A2)");
    // Equal keys keep their order in both directions.
    tree->OnCompareNodes = [](VirtualTree *, PVirtualNode, PVirtualNode, int, int &result) { result = 0; };
    tree->SortTree(0, SortDirection::Ascending);
    EXPECT_EQ(Shape(), "C B(B2 B1) A(Z(A1a) A2)");
    // A descending sort made by reversing an ascending one would swap these equal siblings to B1,
    // B2.
    tree->Sort(nodes["B"], 0, SortDirection::Descending);
    EXPECT_EQ(Shape(), "C B(B2 B1) A(Z(A1a) A2)");
}

TEST_F(FeaturesTest, HeaderClickReportsColumnAndButton)
{
    tree->Header.AddColumn("HelpID", 80);
    tree->Header.AddColumn("Title", 120);
    tree->Header.SetVisible(true);
    Show();
    std::vector<HeaderClickInfo> clicks;
    tree->OnHeaderClick = [&](VirtualTree *, const HeaderClickInfo &info) { clicks.push_back(info); };
    QHeaderView *h = tree->header();
    // Column 0 covers x from 0 to 79 and column 1 from 80 to 199, so x = 120 hits column 1 and x =
    // 20 below hits column 0. The events go to the header's viewport, since QHeaderView is a
    // scroll area and handles its mouse input there.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, h->height() / 2));
    QTest::mouseClick(h->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, h->height() / 2));
    // The checks below index the vector, so the test has to stop here if a click is missing.
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].Column, 1);
    EXPECT_EQ(clicks[0].Button, Qt::LeftButton);
    EXPECT_EQ(clicks[1].Column, 0);
    EXPECT_EQ(clicks[1].Button, Qt::RightButton);
}

// ---- incremental search ----------------------------------------------------------------

TEST_F(FeaturesTest, IncrementalSearchUsesTheHandlerAndStartsAfreshAfterTheTimeout)
{
    BuildSample();
    // The handler below compares over the shorter length, so a node named "A" would match "ab" on
    // its first letter and end the search too early. The replacement is case-sensitive: "A1a"
    // becomes "X1a".
    for (const char *n : {"A", "A1", "A1a", "A2"})
        tree->GetNodeData<NamedRecord>(nodes[n])->Name = QString(n).replace('A', 'X');
    tree->GetNodeData<NamedRecord>(nodes["B1"])->Name = "ab";
    tree->GetNodeData<NamedRecord>(nodes["C"])->Name = "ABCDEF";
    Show();
    tree->SetIncrementalSearch(IncrementalSearchMode::All);
    // Keys typed within the timeout extend the search; however loaded the machine, ten
    // minutes hold between two key clicks. A timeout below zero has always run out, which
    // stands for a pause longer than the timeout without sleeping.
    const auto typeAfterThePause = [&](const char *keys) {
        // With the timeout at -1 each key starts a new search, so pass a single letter. The long
        // timeout is put back afterwards so that keys typed next extend that letter, as "1a" does
        // after "x".
        tree->SetIncrementalSearchTimeout(-1);
        QTest::keyClicks(tree.get(), keys, {}, 0);
        tree->SetIncrementalSearchTimeout(600000);
    };
    tree->SetIncrementalSearchTimeout(600000);
    QStringList searched;
    // Compared over the shorter length, as the index and navigation lists do.
    tree->OnIncrementalSearch = [&](VirtualTree *t, PVirtualNode n, const QString &text, int &result) {
        searched << text;
        const QString name = t->Text(n);
        // For "ab" against "abc" the length is 2 and the result 0, which means a match. An empty
        // name would give length 0 and match any text, so the sample must not contain one.
        const int len = std::min(name.size(), text.size());
        result = name.left(len).compare(text.left(len), Qt::CaseInsensitive);
    };
    QTest::keyClicks(tree.get(), "ab");
    EXPECT_EQ(Name(tree->FocusedNode()), "ab");   // found under a collapsed parent
    // Nothing in the test expands B; the search has to do so in order to show the node it found.
    EXPECT_TRUE(tree->Expanded(nodes["B"]));
    QTest::keyClicks(tree.get(), "c");
    EXPECT_EQ(Name(tree->FocusedNode()), "ab");   // "abc" still matches "ab" over two letters
    // The handler was given the whole text typed so far, not just the last key.
    EXPECT_EQ(searched.last(), "abc");
    typeAfterThePause("a");
    EXPECT_EQ(searched.last(), "a");
    EXPECT_EQ(Name(tree->FocusedNode()), "ABCDEF");   // a new search starts after the focused node

    tree->OnIncrementalSearch = nullptr;   // default: prefix of the text, any case
    typeAfterThePause("x");
    EXPECT_EQ(Name(tree->FocusedNode()), "X");   // from the node after the focused one, wrapping round
    // These keys extend "x" to "x1" and then "x1a". Under the default prefix rule "X" no longer
    // matches "x1", so the focus moves down to X1 and then X1a.
    QTest::keyClicks(tree.get(), "1a");
    EXPECT_EQ(Name(tree->FocusedNode()), "X1a");
}

TEST_F(FeaturesTest, IncrementalSearchRaisesTheUsualFocusEvents)
{
    BuildSample();
    tree->SetIncrementalSearch(IncrementalSearchMode::All);
    QStringList events;
    tree->OnChange = [&](VirtualTree *, PVirtualNode n) { events << "change " + Name(n); };
    tree->OnFocusChanging = [&](VirtualTree *, PVirtualNode, PVirtualNode to, int, int, bool &) {
        events << "changing " + Name(to);
    };
    tree->OnFocusChanged = [&](VirtualTree *, PVirtualNode n, int) { events << "changed " + Name(n); };
    // The text is passed in one call rather than key by key, so each event is expected once. The
    // focus change is announced first, and OnChange comes before OnFocusChanged.
    tree->SearchIncrementally("b2");
    EXPECT_EQ(events, (QStringList{"changing B2", "change B2", "changed B2"}));
}

// ---- check boxes ---------------------------------------------------------------------------

TEST_F(FeaturesTest, CheckBoxClicksKeysAndTriStatePropagation)
{
    BuildSample();
    Show();
    // The walk also reaches nodes under collapsed parents, so B1 and B2 have boxes before B is
    // expanded.
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        tree->SetCheckType(n, CheckType::CheckBox);
    // This must follow the loop, which would otherwise set B back to a two-state box.
    tree->SetCheckType(nodes["B"], CheckType::TriStateCheckBox);
    // B1 has to be on screen, since its box is clicked further down.
    tree->SetExpanded(nodes["B"], true);
    QStringList events;
    bool refuse = false;
    // The handler is given the state about to be set, not the current one: in the event strings 1
    // is checked and 0 unchecked. The flag is captured by reference, so the test can start
    // refusing later on.
    tree->OnChecking = [&](VirtualTree *, PVirtualNode n, CheckState &state, bool &allowed) {
        events << QStringLiteral("checking %1 %2").arg(Name(n)).arg(int(state));
        allowed = !refuse;
    };
    tree->OnChecked = [&](VirtualTree *, PVirtualNode n) { events << "checked " + Name(n); };

    // A two-state box stands alone: checking A leaves its children unchecked.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->CheckBoxRect(nodes["A"]).center());
    EXPECT_EQ(tree->CheckState(nodes["A"]), CheckState::Checked);
    EXPECT_EQ(tree->CheckState(nodes["A1"]), CheckState::Unchecked);
    EXPECT_EQ(events, (QStringList{"checking A 1", "checked A"}));
    EXPECT_EQ(tree->FocusedNode(), nullptr);   // a check box click is not a selection

    // A tri-state box passes its state down and reflects its children.
    tree->SetCheckState(nodes["B"], CheckState::Checked);
    EXPECT_EQ(tree->CheckState(nodes["B1"]), CheckState::Checked);
    EXPECT_EQ(tree->CheckState(nodes["B2"]), CheckState::Checked);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->CheckBoxRect(nodes["B1"]).center());
    EXPECT_EQ(tree->CheckState(nodes["B1"]), CheckState::Unchecked);
    // B1 is now unchecked and B2 still checked, so the parent can show neither state.
    EXPECT_EQ(tree->CheckState(nodes["B"]), CheckState::Mixed);
    tree->SetCheckState(nodes["B2"], CheckState::Unchecked);
    // Both children now agree, so B leaves the mixed state without being set itself.
    EXPECT_EQ(tree->CheckState(nodes["B"]), CheckState::Unchecked);

    // Space toggles the focused node's box; a refusal changes nothing.
    tree->SetFocusedNode(nodes["C"]);
    QTest::keyClick(tree.get(), Qt::Key_Space);
    EXPECT_EQ(tree->CheckState(nodes["C"]), CheckState::Checked);
    refuse = true;
    // Earlier events are cleared so that the list shows the refused attempt alone.
    events.clear();
    QTest::keyClick(tree.get(), Qt::Key_Space);
    EXPECT_EQ(tree->CheckState(nodes["C"]), CheckState::Checked);
    // The proposed state is reported, but no "checked C" follows, because OnChecked is raised
    // after a change that went through.
    EXPECT_EQ(events, QStringList{"checking C 0"});

    // Direct setting raises nothing and does not propagate.
    events.clear();
    tree->SetCheckStateDirect(nodes["B"], CheckState::Checked);
    EXPECT_TRUE(events.isEmpty());
    // SetCheckState on B passed its state down to B1 above; the direct call must leave B1 as it
    // was.
    EXPECT_EQ(tree->CheckState(nodes["B1"]), CheckState::Unchecked);
}

// ---- drag and drop ---------------------------------------------------------------------------

TEST_F(FeaturesTest, DropReportsTargetAndDropModeByPosition)
{
    BuildSample();
    Show();
    struct Seen {
        QString target;
        DropMode mode;
    };
    std::vector<Seen> drops;
    bool acceptOver = true;
    tree->OnDragOver = [&](VirtualTree *, VirtualTree *, Qt::KeyboardModifiers, DragState, const QPoint &, DropMode,
                           DragEffect &effect, bool &accept) {
        accept = acceptOver;
        effect = DragEffect::Move;
    };
    tree->OnDragDrop = [&](VirtualTree *t, VirtualTree *, const QMimeData *, const QPoint &p, DragEffect &, DropMode mode) {
        // The target isn't passed to the handler, so it is looked up from the drop point. Name
        // gives "nil" when no node lies there.
        drops.push_back({Name(t->GetNodeAt(p)), mode});
    };
    QMimeData mime;
    mime.setData(VirtualTree::DragMimeType(), "0");
    // The drop mode depends on the height within the row: near the top edge is above, the middle
    // is on the node, the last pixel line is below. QRect::bottom() is still inside the rectangle,
    // so that third point belongs to B. Forty pixels under the last node there is no row at all.
    const QRect b = tree->GetDisplayRect(nodes["B"]);
    const QRect last = tree->GetDisplayRect(nodes["C"]);
    const struct {
        QPoint at;
        const char *target;
        DropMode mode;
    } cases[] = {
        {QPoint(b.center().x(), b.top() + 1), "B", DropMode::Above},
        {b.center(), "B", DropMode::OnNode},
        {QPoint(b.center().x(), b.bottom()), "B", DropMode::Below},
        {QPoint(b.center().x(), last.bottom() + 40), "nil", DropMode::Nowhere},
    };
    for (const auto &c : cases) {
        // Each case runs through enter, move and drop as Qt delivers them in a real drag.
        // sendEvent returns after the event has been handled, so its accepted flag can be read
        // straight away.
        QDragEnterEvent enter(c.at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(c.at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        // Checked before the drop is sent, so this is the mode worked out from the move.
        EXPECT_EQ(tree->LastDropMode(), c.mode);
        QDropEvent drop(c.at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
    }
    // Both arrays are indexed together below, which needs exactly one drop for each case.
    ASSERT_EQ(drops.size(), 4u);
    for (std::size_t i = 0; i < drops.size(); ++i) {
        EXPECT_EQ(drops[i].target, cases[i].target) << i;
        EXPECT_EQ(drops[i].mode, cases[i].mode) << i;
    }
    acceptOver = false;
    // The same point was accepted before, so the refusal can come only from the handler's answer.
    QDragEnterEvent refused(b.center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(FeaturesTest, DragStartsOnlyWhenAllowed)
{
    BuildSample();
    Show();
    int asked = 0;
    // The handler leaves the answer at false, so no drag begins. A real one would run QDrag's own
    // event loop and hold up the test.
    tree->OnDragAllowed = [&](VirtualTree *t, PVirtualNode n, int, bool &allowed) {
        ++asked;
        EXPECT_EQ(Name(n), "C");
        EXPECT_FALSE(allowed);   // manual drag mode by default
        EXPECT_EQ(t->DragMode(), DragMode::Manual);
    };
    const QPoint c = CenterOf(nodes["C"]);
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    // The event is built by hand to state that the left button is held during the move: a move has
    // no button of its own, hence NoButton, and the held ones come next. Thirty pixels is well
    // past Qt's default start distance of 10.
    QMouseEvent move(QEvent::MouseMove, QPointF(c + QPoint(30, 0)), tree->viewport()->mapToGlobal(QPointF(c + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    // The handler is asked once for the whole press, move and release.
    EXPECT_EQ(asked, 1);
}

// ---- CSV and printing -------------------------------------------------------------------

class OutputTest : public TempDirTest {};

TEST_F(OutputTest, CsvQuotesFieldsAsRfc4180)
{
    VirtualTree t;
    t.Header.AddColumn("HelpID");
    t.Header.AddColumn("Title");
    t.Header.AddColumn("Context, String");
    // The list is not const because its first entry is replaced later. The handler captures it by
    // reference, so the tree then shows the new title without being told.
    QStringList titles{"plain", "with, comma", "with \"quote\"", "two\nlines", ""};
    for (int i = 0; i < titles.size(); ++i)
        t.AddChild();
    t.OnGetText = [&](VirtualTree *tree, PVirtualNode n, int column, QString &text) {
        // All nodes are top level here, so the absolute index equals the position in the list.
        const int i = tree->AbsoluteIndex(n);
        text = column == 0 ? QString::number(i + 1) : column == 1 ? titles[i] : QStringLiteral("ctx");
    };
    // Fields holding a comma, a quote or a line break are quoted and inner quotes doubled; others
    // stay bare, and an empty field is nothing between two commas. Records end in "\r\n", while
    // the break inside a field keeps its single "\n".
    const QString expected =
        "HelpID,Title,\"Context, String\"\r\n"
        "1,plain,ctx\r\n"
        "2,\"with, comma\",ctx\r\n"
        "3,\"with \"\"quote\"\"\",ctx\r\n"
        "4,\"two\nlines\",ctx\r\n"
        "5,,ctx\r\n";
    EXPECT_EQ(t.ContentToCSV(), expected);

    const QString path = PathOf("Contents.csv");
    EXPECT_TRUE(t.SaveToCSVFile(path));
    // The file has to match character for character, so line ends must not be translated on
    // writing.
    EXPECT_EQ(QString::fromUtf8(ReadFile(path)), expected);

    // A character the code page lacks is reported, never written as a wrong byte.
    titles[0] = QStringLiteral("\u4e2d");
    EXPECT_FALSE(t.SaveToCSVFile(path, false, 1252));
    // The file is written in spite of the false result, with a question mark in the character's
    // place.
    EXPECT_TRUE(ReadFile(path).contains("1,?,ctx"));
}

TEST_F(OutputTest, CsvOfVisibleNodesOnlyAndTreesWithoutColumns)
{
    VirtualTree t;
    PVirtualNode a = t.AddChild();
    t.SetText(a, "a");
    // The parent is never expanded, so this child exists but is not visible.
    t.SetText(t.AddChild(a), "hidden");
    // Without columns there is no heading line, and each node gives a single field.
    EXPECT_EQ(t.ContentToCSV(), "a\r\nhidden\r\n");
    EXPECT_EQ(t.ContentToCSV(true), "a\r\n");
}

TEST_F(OutputTest, PrintPaginatesTheVisibleNodes)
{
    VirtualTree t;
    t.Header.AddColumn("Title", 200);
    t.Header.AddColumn("HelpID", 80, Qt::AlignRight);
    t.SetImages({QIcon(QPixmap(16, 16))});
    // The update block groups the 600 insertions, so the tree need not refresh for each one.
    t.BeginUpdate();
    for (int i = 0; i < 300; ++i) {
        PVirtualNode n = t.AddChild();
        t.SetText(n, QStringLiteral("Page %1").arg(i));
        t.SetImageIndex(n, 0);
        t.AddChild(n);   // collapsed children are not printed
    }
    t.EndUpdate();
    const QString path = PathOf("tree.pdf");
    int pages = 0;
    {
        // The writer lives in its own block so that it is destroyed, and the document finished,
        // before the file is read below.
        QPdfWriter writer(path);
        pages = t.Print(writer, false);
    }
    EXPECT_GT(pages, 1);
    // The page count depends on font and resolution, so the limits are loose: under 60 pages for
    // 300 rows means more than five rows to a page on average.
    EXPECT_LT(pages, 60);
    EXPECT_TRUE(ReadFile(path).startsWith("%PDF"));
    {
        QPdfWriter writer(PathOf("with-header.pdf"));
        // A heading takes room on the page, so the count may grow or stay equal but can't shrink.
        EXPECT_GE(t.Print(writer, true), pages);
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST_F(FeaturesTest, HotNodeDoubleClickAndContextPopup)
{
    BuildSample();
    Show();
    QStringList events;
    tree->OnHotChange = [&](VirtualTree *, PVirtualNode from, PVirtualNode to) {
        events << QStringLiteral("hot %1->%2").arg(Name(from), Name(to));
    };
    tree->OnDblClick = [&](VirtualTree *t) { events << "dblclick " + Name(t->FocusedNode()); };
    tree->OnContextPopup = [&](VirtualTree *t, const QPoint &p, bool &handled) {
        events << "popup " + Name(t->GetNodeAt(p));
        handled = true;
    };
    QTest::mouseMove(tree->viewport(), CenterOf(nodes["C"]));
    // The second move must report C as the node being left, which shows that the hot node is
    // remembered between moves.
    QTest::mouseMove(tree->viewport(), CenterOf(nodes["B"]));
    // A real double click starts with a plain click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(nodes["B"]));
    // OnDblClick gets no node, so the handler reads the focused one, which the click before has
    // set to B.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CenterOf(nodes["B"]));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, CenterOf(nodes["A"]), tree->viewport()->mapToGlobal(CenterOf(nodes["A"])));
    QApplication::sendEvent(tree->viewport(), &menu);
    EXPECT_EQ(events, (QStringList{"hot nil->C", "hot C->B", "dblclick B", "popup A"}));
    // The context menu event at A is not a mouse move, so the hot node stays B.
    EXPECT_EQ(tree->HotNode(), nodes["B"]);
    EXPECT_TRUE(tree->Expanded(nodes["B"]));   // a double click toggles a parent
}

TEST_F(FeaturesTest, AutoSortKeepsAddedNodesInOrderOnceTheirRecordsAreFilled)
{
    tree->SetAutoSort(true);
    tree->Header.SetSortColumn(0);
    Add(nullptr, "m");
    Add(nullptr, "c");
    Add(nullptr, "x");
    Add(nullptr, "a");
    EXPECT_EQ(Shape(), "m c x a");   // not yet: the records were filled after the nodes were made
    // The sort of newly added nodes waits for the event loop, by which time their records are
    // filled.
    QCoreApplication::processEvents();
    EXPECT_EQ(Shape(), "a c m x");
    tree->BeginUpdate();
    Add(nullptr, "b");
    // Here the record is filled before the update ends, so EndUpdate can sort at once and no event
    // processing is needed.
    tree->EndUpdate();
    EXPECT_EQ(Shape(), "a b c m x");
}

TEST_F(FeaturesTest, ExpansionEventsAndRefusal)
{
    BuildSample();
    Show();
    QStringList events;
    tree->OnExpanding = [&](VirtualTree *, PVirtualNode n, bool &allowed) {
        // Refusing A1 while allowing the rest shows that a refusal does not stop FullExpand from
        // going on to B.
        allowed = Name(n) != "A1";
        events << "expanding " + Name(n);
    };
    tree->OnExpanded = [&](VirtualTree *, PVirtualNode n) { events << "expanded " + Name(n); };
    tree->FullExpand();
    // A is missing from the list because it is already expanded, and nodes without children raise
    // nothing.
    EXPECT_EQ(events, (QStringList{"expanding A1", "expanding B", "expanded B"}));
    EXPECT_FALSE(tree->Expanded(nodes["A1"]));
    // The view's own expansion state must agree with the tree's. The inner index is A and the
    // outer one its first child, A1.
    EXPECT_FALSE(tree->isExpanded(tree->model()->index(0, 0, tree->model()->index(0, 0))));
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(1, 0)));
}

TEST_F(FeaturesTest, InitAndFreeHandlersSeeEveryNode)
{
    QStringList seen;
    tree->OnInitNode = [&](VirtualTree *t, PVirtualNode parent, PVirtualNode n) {
        // The level is right only if the node is already linked to its parent when the handler
        // runs.
        seen << QStringLiteral("init level %1 parent %2").arg(t->GetNodeLevel(n)).arg(parent ? "yes" : "none");
    };
    PVirtualNode a = tree->AddChild();
    tree->InsertNode(a, AttachMode::AddChildFirst);
    // Nodes made by the builder must raise the same event as those added singly, parent before
    // child.
    TreeRowsBuilder::Build(*tree, {TreeRow{1, 0, -1, "x"}, TreeRow{2, 1, -1, "y"}});
    EXPECT_EQ(seen, (QStringList{"init level 0 parent none", "init level 1 parent yes", "init level 0 parent none",
                                 "init level 1 parent yes"}));
}

} // namespace
} // namespace qv::test
