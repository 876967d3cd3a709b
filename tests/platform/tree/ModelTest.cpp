// The item model that shows the tree: consistent through every kind of change, and the
// display roles the handlers feed.

#include "TreeFixture.h"

#include "platform/system/Exception.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QRandomGenerator>

namespace qv::test {
namespace {

// A Qt message handler is a plain function pointer and can't capture anything, so the messages are
// collected in a global.
QStringList g_modelWarnings;

void CaptureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and info output is ignored; warnings and anything graver count as failures of the
    // test.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_modelWarnings << message;
}

using ModelTest = TreeTest;

// The model mirrors the nodes row for row.
void ExpectSameShape(VirtualTree &t, QAbstractItemModel &m, PVirtualNode parent, const QModelIndex &index)
{
    // ASSERT leaves just this call, so a wrong count skips this branch while its siblings are
    // still compared. An invalid index stands for the root, as the null parent does in the tree.
    ASSERT_EQ(m.rowCount(index), t.ChildCount(parent));
    int row = 0;
    for (PVirtualNode c = t.GetFirstChild(parent); c; c = t.GetNextSibling(c), ++row)
        ExpectSameShape(t, m, c, m.index(row, 0, index));
}

TEST_F(ModelTest, ModelStaysConsistentThroughRandomChanges)
{
    BuildSample();
    tree->Header.AddColumn("one");
    tree->Header.AddColumn("two");
    Show();
    // The list is global, so whatever it held before must go first.
    g_modelWarnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(CaptureWarnings);
    {
        // The tester checks the model on each of its change signals and reports through Qt
        // warnings, which the handler collects. The block ends its life before the old handler is
        // put back.
        QAbstractItemModelTester tester(tree->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // The fixed seed repeats the same sequence in every run, so a failing step can be found
        // again.
        QRandomGenerator random(20240611);
        auto pick = [&]() -> PVirtualNode {
            if (tree->TotalCount() == 0)
                return nullptr;
            // The bound is exclusive, giving an index from 0 to TotalCount - 1. An empty tree has
            // no such index and yields null above, so both picks are then null.
            int i = int(random.bounded(tree->TotalCount()));
            PVirtualNode n = tree->GetFirst();
            while (i-- > 0)
                n = tree->GetNext(n);
            return n;
        };
        for (int step = 0; step < 400; ++step) {
            const int op = int(random.bounded(9));
            PVirtualNode a = pick();
            PVirtualNode b = pick();
            switch (op) {
            case 0: Add(a, QString::number(step)); break;
            // The mode runs from 1 to 4, leaving out 0.
            case 1: if (a) tree->InsertNode(a, AttachMode(1 + random.bounded(4))); break;
            // The limit keeps random deletions from emptying the tree, though a deleted subtree
            // may still take it below five nodes.
            case 2: if (a && tree->TotalCount() > 5) tree->DeleteNode(a); break;
            case 3:
                if (a && b) {
                    // Random pairs can be impossible moves, for example a node onto itself. An
                    // Exception is an accepted answer, but the model must be consistent afterwards
                    // as well.
                    try {
                        tree->MoveTo(a, b, AttachMode(1 + random.bounded(4)));
                    } catch (const Exception &) {
                    }
                }
                break;
            case 4: if (a) tree->SetExpanded(a, !tree->Expanded(a)); break;
            case 5: tree->SortTree(0, random.bounded(2) ? SortDirection::Ascending : SortDirection::Descending); break;
            case 6:
                tree->BeginUpdate();
                Add(a, "u");
                // Deleting an ancestor of a would take a and its new child along, so such a pair
                // just adds.
                if (b && b != a && !tree->HasAsParent(a, b))
                    tree->DeleteNode(b);
                tree->EndUpdate();
                break;
            case 7:
                if (a) {
                    tree->ClearSelection();
                    tree->SetSelected(a, true);
                    tree->SetFocusedNode(a);
                    tree->ScrollIntoView(a);
                }
                break;
            case 8: random.bounded(2) ? tree->FullExpand() : tree->FullCollapse(); break;
            }
            // Deferred work runs after each step, and the immediate repaint makes the view read
            // the model in each intermediate state.
            QCoreApplication::processEvents();
            tree->viewport()->repaint();
        }
        ExpectSameShape(*tree, *tree->model(), nullptr, QModelIndex());
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_modelWarnings.isEmpty()) << g_modelWarnings.join('\n').toStdString();
}

TEST_F(ModelTest, DisplayRolesComeFromTheHandlers)
{
    BuildSample();
    tree->Header.AddColumn("Title");
    tree->Header.AddColumn("HelpID", 60, Qt::AlignRight, QColor(247, 247, 247));
    QPixmap red(16, 16), green(16, 16);
    red.fill(Qt::red);
    green.fill(Qt::green);
    tree->SetImages({QIcon(red), QIcon(green)});
    tree->SetStateImages({QIcon(green)});
    // The index picks from the state images or the node images according to the kind, and -1 means
    // no picture. C gets green for both, while the others get red and no state picture.
    tree->OnGetImageIndex = [this](VirtualTree *, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
        if (column != 0)
            return;
        if (kind == ImageKind::State)
            index = Name(n) == "C" ? 0 : -1;
        else
            index = Name(n) == "C" ? 1 : 0;
    };
    tree->OnPaintText = [this](VirtualTree *, TreeTextStyle &style, PVirtualNode n, int) {
        if (Name(n) == "B")
            style.FontColor = Qt::red;
    };
    tree->OnBeforeItemErase = [this](VirtualTree *, PVirtualNode n, QColor &color) {
        if (Name(n) == "C")
            color = QColor(0xFF, 0xCC, 0xCC);
    };
    QAbstractItemModel *m = tree->model();
    const QModelIndex a = m->index(0, 0), b = m->index(1, 0), c = m->index(2, 0);
    EXPECT_EQ(m->data(b, Qt::DisplayRole).toString(), "B");
    EXPECT_EQ(m->data(b, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->data(a, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red));
    EXPECT_EQ(m->data(c, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xCC, 0xCC));
    EXPECT_EQ(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(247, 247, 247));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "HelpID");
    EXPECT_TRUE(m->data(m->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);

    // The state picture sits left of the node's picture in one icon.
    const QImage icon = m->data(c, Qt::DecorationRole).value<QIcon>().pixmap(tree->iconSize()).toImage();
    // x = 2 lies in the state picture's slot and width - 3 in the node's own, both at half the
    // height of a 16-pixel image.
    EXPECT_EQ(icon.pixelColor(2, 8), QColor(Qt::green));
    EXPECT_EQ(icon.pixelColor(icon.width() - 3, 8), QColor(Qt::green));
    const QImage plain = m->data(a, Qt::DecorationRole).value<QIcon>().pixmap(tree->iconSize()).toImage();
    // A has no state picture, yet its slot is kept and left transparent, so node pictures stay
    // aligned.
    EXPECT_EQ(plain.pixelColor(2, 8).alpha(), 0);
    EXPECT_EQ(plain.pixelColor(plain.width() - 3, 8), QColor(Qt::red));

    tree->SetCheckType(nodes["A"], CheckType::CheckBox);
    EXPECT_EQ(m->data(a, Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    // An invalid value tells the view to draw no check box.
    EXPECT_FALSE(m->data(b, Qt::CheckStateRole).isValid());
}

} // namespace
} // namespace qv::test
