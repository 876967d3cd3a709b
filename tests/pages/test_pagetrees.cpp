#include "pages/qv_PageTrees.h"
#include "platform/database/Connection.h"
#include "platform/tree/VirtualTree.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

class PageTreesTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        db.Open(PathOf(QStringLiteral("trees.mdb")), OpenMode::Create);
        db.Execute(QStringLiteral(
            "CREATE TABLE Topics (ID Counter, ParentID Integer, Sequence Integer, PageType TEXT(1), Title TEXT(255), "
            "ContextString TEXT(255), HelpID Integer, ImageIndex Integer, StatusIndex Integer, Completed LOGICAL, "
            "Revised LOGICAL, ExcludePDF LOGICAL, ReferencedProject Integer)"));
        db.Execute(QStringLiteral("CREATE TABLE Popups (ID Counter, ParentID Integer, Title TEXT(255), ContextString "
                                  "TEXT(255), HelpID Integer, StatusIndex Integer, ImageIndex Integer, "
                                  "ReferencedProject Integer)"));
        db.Execute(QStringLiteral("CREATE TABLE Keys (ParentID Integer, Sequence Integer, ID Counter, Keyword TEXT(255))"));
    }
    void Topic(int id, int parent, int seq, const char *type, const QString &title)
    {
        db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                                  "ImageIndex, StatusIndex, Completed, Revised, ExcludePDF, ReferencedProject) "
                                  "VALUES (:I, :P, :S, :T, :N, :C, :H, 9, 3, 1, 0, 1, 0)"),
                   {{QStringLiteral("I"), id}, {QStringLiteral("P"), parent}, {QStringLiteral("S"), seq},
                    {QStringLiteral("T"), QString::fromLatin1(type)}, {QStringLiteral("N"), title},
                    {QStringLiteral("C"), QStringLiteral("IDH_") + QString::number(id)}, {QStringLiteral("H"), id * 10}});
    }
    const TPageNodeData &Rec(PVirtualNode n) { return *tree.GetNodeData<TPageNodeData>(n); }

    Connection db;
    VirtualTree tree;
};

TEST_F(PageTreesTest, ShapeFollowsParentIDsAndOrphansAreDropped)
{
    Topic(1, 0, 1, "H", QStringLiteral("Kapitel Ä"));
    Topic(2, 1, 1, "T", QStringLiteral("Seite"));
    Topic(3, 99, 1, "T", QStringLiteral("Waise"));
    const PageTreeFill fill = FillPageTree(tree, db, ContentsTreeShape());
    EXPECT_EQ(fill.NodeCount, 2);
    EXPECT_EQ(fill.DroppedKeys, QList<qint64>{3});
    ASSERT_EQ(tree.RootNodeCount(), 1);
    PVirtualNode top = tree.GetFirst();
    EXPECT_EQ(Rec(top).TableID, 1);
    EXPECT_EQ(Rec(top).Title, QStringLiteral("Kapitel Ä"));
    EXPECT_EQ(tree.Text(top), QStringLiteral("Kapitel Ä"));
    EXPECT_EQ(Rec(top).PageKind, 0);
    ASSERT_EQ(tree.ChildCount(top), 1);
    const TPageNodeData &child = Rec(tree.GetFirstChild(top));
    EXPECT_EQ(child.TableID, 2);
    EXPECT_EQ(child.PageKind, 1);
    EXPECT_EQ(child.ImageIndex, 9);
    EXPECT_EQ(child.HelpID, QStringLiteral("20"));
    EXPECT_EQ(child.ContextString, QStringLiteral("IDH_2"));
    EXPECT_EQ(child.SecondText, QStringLiteral("3"));
    EXPECT_TRUE(child.Locked);
    EXPECT_TRUE(child.ExcludePDF);
    EXPECT_FALSE(child.ExcludeHtmlHelp);
    EXPECT_EQ(child.ReferencedProject, 0);
}

TEST_F(PageTreesTest, HeadingWhoseRowFollowsItsChildrenShowsOnceAboveThem)
{
    // Ordered by ParentID: 20 (top), then 11 (child of 10), then 10 (child of 20).
    Topic(20, 0, 1, "H", QStringLiteral("Top"));
    Topic(11, 10, 1, "T", QStringLiteral("Inner page"));
    Topic(10, 20, 1, "H", QStringLiteral("Late heading"));
    Topic(12, 12, 2, "X", QStringLiteral("Own parent"));
    FillPageTree(tree, db, ContentsTreeShape());
    EXPECT_EQ(tree.TotalCount(), 4);
    EXPECT_EQ(tree.RootNodeCount(), 2);
    PVirtualNode top = tree.GetFirst();
    ASSERT_EQ(Rec(top).TableID, 20);
    PVirtualNode heading = tree.GetFirstChild(top);
    ASSERT_TRUE(heading);
    EXPECT_EQ(Rec(heading).TableID, 10);
    EXPECT_EQ(Rec(heading).Title, QStringLiteral("Late heading"));
    ASSERT_EQ(tree.ChildCount(heading), 1);
    EXPECT_EQ(Rec(tree.GetFirstChild(heading)).TableID, 11);
    PVirtualNode own = tree.GetNextSibling(top);
    ASSERT_TRUE(own);
    EXPECT_EQ(Rec(own).TableID, 12);
    EXPECT_EQ(Rec(own).PageKind, 2);
}

TEST_F(PageTreesTest, PopupsHaveNoPageKindOrIconAndReferencedPagesKeepTheirProject)
{
    db.Execute(QStringLiteral("INSERT INTO Popups (ID, ParentID, Title, HelpID, StatusIndex, ImageIndex, "
                              "ReferencedProject) VALUES (5, 0, 'B popup', 7, 2, 33, 4)"));
    db.Execute(QStringLiteral("INSERT INTO Popups (ID, ParentID, Title, HelpID, StatusIndex, ImageIndex, "
                              "ReferencedProject) VALUES (6, 0, 'A popup', 8, 0, 12, -1)"));
    FillPageTree(tree, db, PopupsTreeShape());
    ASSERT_EQ(tree.TotalCount(), 2);
    PVirtualNode first = tree.GetFirst();
    EXPECT_EQ(Rec(first).Title, QStringLiteral("A popup")); // by title
    EXPECT_EQ(Rec(first).ReferencedProject, 0);
    const TPageNodeData &b = Rec(tree.GetNextSibling(first));
    for (const TPageNodeData *r : {&Rec(first), &b}) {
        EXPECT_EQ(r->PageKind, 0);
        EXPECT_EQ(r->ImageIndex, 0);
    }
    EXPECT_EQ(b.ReferencedProject, 4);
    EXPECT_EQ(b.HelpID, QStringLiteral("7"));
    EXPECT_EQ(b.SecondText, QStringLiteral("2"));
}

TEST_F(PageTreesTest, IndexNodesCarryTheKeywordAndEmptyTablesGiveEmptyTrees)
{
    FillPageTree(tree, db, ContentsTreeShape());
    EXPECT_EQ(tree.TotalCount(), 0);
    db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, ID, Keyword) VALUES (0, 1, 1, 'Äpfel')"));
    db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, ID, Keyword) VALUES (1, 1, 2, 'grün')"));
    FillPageTree(tree, db, IndexTreeShape());
    ASSERT_EQ(tree.TotalCount(), 2);
    EXPECT_EQ(Rec(tree.GetFirst()).SecondText, QStringLiteral("Äpfel"));
    EXPECT_TRUE(Rec(tree.GetFirst()).Title.isEmpty());
    EXPECT_EQ(Rec(tree.GetFirstChild(tree.GetFirst())).TableID, 2);
    EXPECT_EQ(tree.Text(tree.GetFirst()), QStringLiteral("Äpfel"));
}

} // namespace
