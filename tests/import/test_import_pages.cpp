// Pages from another project: the picking trees loaded from real project and translation
// files, their images, sorting and checks.

#include "ImportFixture.h"
#include "data/qv_dm2.h"
#include "import/qv_PagePickTrees.h"
#include "platform/tree/VirtualTree.h"

#include <QFile>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

QString SchemaScript(const char *name)
{
    QFile f(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/schema/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QString s = QString::fromUtf8(f.readAll());
    s.remove(QStringLiteral("PRAGMA page_size = 4096;"));
    return s;
}

class PagePickTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        current = MakeProject(QStringLiteral("Manual"));
        ASSERT_TRUE(Open(current));
        source = std::make_unique<Tdm2>(*dm);
    }
    void TearDown() override
    {
        source.reset();
        ImportTest::TearDown();
    }
    // A source project: a heading "Intro" (image 1) with two topics, a topic at the top,
    // popups with HelpIDs 10 and 9.
    QString Source(const QString &extra = {})
    {
        return MakeProject(QStringLiteral("Source"),
                           QStringLiteral("DELETE FROM Topics; DELETE FROM Popups;\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (1, 0, 1, 'Intro', 'intro', 101, 'H', 1);\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (2, 1, 2, 'Second', 'second', 102, 'T', 1);\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (3, 1, 1, 'First', 'first', 103, 'T', 1);\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (4, 0, 2, 'Last', 'last', 104, 'T', 5);\n"
                                          "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (1, 'Alpha', 'alpha', 10);\n"
                                          "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (2, 'beta', 'beta', 9);\n") +
                               extra);
    }
    static QStringList Titles(VirtualTree &t)
    {
        QStringList out;
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
            out << t.Text(n) + QLatin1Char('@') + QString::number(t.GetNodeLevel(n));
        return out;
    }
    static QStringList PopupHelpIDs(VirtualTree &t)
    {
        QStringList out;
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
            out << t.Text(n, 1);
        return out;
    }
    static int Checked(VirtualTree &t)
    {
        int n = 0;
        for (PVirtualNode x = t.GetFirst(); x; x = t.GetNext(x))
            n += t.CheckState(x) == CheckState::Checked;
        return n;
    }

    QString current;
    std::unique_ptr<Tdm2> source;
    TPagePickingTrees trees;
};

TEST_F(PagePickTest, EmptyTopicsGiveAnEmptyTreeAndACountOfNought)
{
    const QString file = MakeProject(QStringLiteral("Empty"), QStringLiteral("DELETE FROM Topics; DELETE FROM Popups;"));
    ASSERT_TRUE(source->OpenImportProjectDatabase(file));
    EXPECT_TRUE(trees.LoadVContentsTree(*source));
    EXPECT_EQ(trees.vtC->TotalCount(), 0);
    EXPECT_EQ(trees.pcPages->tabText(0), QStringLiteral("Contents (0)"));
    EXPECT_EQ(trees.pcPages->tabText(1), QStringLiteral("Popups (0)"));
}

TEST_F(PagePickTest, ContentsFollowParentAndSequenceWithRecordsAndUncheckedBoxes)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    EXPECT_EQ(Titles(*trees.vtC), (QStringList{"Intro@0", "First@1", "Second@1", "Last@0"}));
    EXPECT_EQ(trees.pcPages->tabText(0), QStringLiteral("Contents (4)"));
    EXPECT_EQ(trees.pcPages->tabText(1), QStringLiteral("Popups (2)"));
    PVirtualNode first = trees.vtC->GetNext(trees.vtC->GetFirst());
    const TPageNodeData *d = trees.vtC->GetNodeData<TPageNodeData>(first);
    EXPECT_EQ(d->TableID, 3);
    EXPECT_EQ(d->ContextString, QStringLiteral("first"));
    EXPECT_EQ(d->HelpID, QStringLiteral("103"));
    EXPECT_EQ(d->PageKind, 1);
    for (VirtualTree *t : {trees.vtC, trees.vtP})
        for (PVirtualNode n = t->GetFirst(); n; n = t->GetNext(n)) {
            EXPECT_EQ(t->CheckType(n), CheckType::CheckBox);
            EXPECT_EQ(t->CheckState(n), CheckState::Unchecked);
        }
    // The popups list: titles sorted without regard to case, three columns.
    PVirtualNode p = trees.vtP->GetFirst();
    EXPECT_EQ(trees.vtP->Text(p, 0) + '|' + trees.vtP->Text(p, 1) + '|' + trees.vtP->Text(p, 2), QStringLiteral("Alpha|10|alpha"));
}

TEST_F(PagePickTest, HeadingImagesFollowExpansionTopicsKeepTheirs)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    PVirtualNode heading = trees.vtC->GetFirst();
    PVirtualNode topic = trees.vtC->GetFirstChild(heading);
    trees.vtC->SetExpanded(heading, true);
    EXPECT_EQ(trees.vtC->ImageIndex(heading), 2);
    EXPECT_EQ(trees.vtC->ImageIndex(topic), 1);
    trees.vtC->SetExpanded(heading, false);
    EXPECT_EQ(trees.vtC->ImageIndex(heading), 1);
    EXPECT_EQ(trees.vtC->ImageIndex(topic), 1);
    EXPECT_EQ(trees.vtC->ImageIndex(trees.vtC->GetLast()), 5);
}

TEST_F(PagePickTest, HelpIDHeaderSortsNumericallyThenDescending)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source(
        QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (3, 'Gamma', 'gamma', 100);"))));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    EXPECT_EQ(PopupHelpIDs(*trees.vtP), (QStringList{"10", "9", "100"})); // by title
    trees.vtPHeaderClick(1);
    EXPECT_EQ(PopupHelpIDs(*trees.vtP), (QStringList{"9", "10", "100"}));
    EXPECT_EQ(trees.vtP->Header.ColumnColor(1), QColor(247, 247, 247));
    trees.vtPHeaderClick(1);
    EXPECT_EQ(PopupHelpIDs(*trees.vtP), (QStringList{"100", "10", "9"}));
    // Another column: ascending again, and the old column loses its tint.
    trees.vtPHeaderClick(2);
    EXPECT_EQ(trees.vtP->Header.SortDirection(), SortDirection::Ascending);
    EXPECT_FALSE(trees.vtP->Header.ColumnColor(1).isValid());
    // Only the left button sorts.
    trees.vtPHeaderClick(1, Qt::RightButton);
    EXPECT_EQ(trees.vtP->Header.SortColumn(), 2);
}

TEST_F(PagePickTest, ChecksAreIndependentAndCheckAllTakesTheActiveTab)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    PVirtualNode heading = trees.vtC->GetFirst();
    EXPECT_TRUE(trees.vtC->SetCheckState(heading, CheckState::Checked));
    EXPECT_EQ(Checked(*trees.vtC), 1);
    EXPECT_EQ(trees.CheckedCount(), 1);

    trees.pcPages->setCurrentWidget(trees.tsPopups);
    trees.btnCheckAllClick();
    EXPECT_EQ(Checked(*trees.vtP), 2);
    EXPECT_EQ(Checked(*trees.vtC), 1);
    EXPECT_FALSE(trees.vtC->Expanded(heading));

    trees.pcPages->setCurrentWidget(trees.tsContents);
    trees.btnCheckAllClick();
    EXPECT_EQ(Checked(*trees.vtC), 4);
    EXPECT_TRUE(trees.vtC->Expanded(heading));
    trees.btnUnCheckAllClick();
    EXPECT_EQ(Checked(*trees.vtC), 0);
    EXPECT_EQ(Checked(*trees.vtP), 2);
    trees.btnCollapseAllClick();
    EXPECT_FALSE(trees.vtC->Expanded(heading));
    trees.btnExpandAllClick();
    EXPECT_TRUE(trees.vtC->Expanded(heading));
}

TEST_F(PagePickTest, LoadingAgainClearsEveryCheckAndDoubleClickRunsTheAction)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    trees.btnCheckAllClick();
    trees.pcPages->setCurrentWidget(trees.tsPopups);
    trees.btnCheckAllClick();
    ASSERT_EQ(trees.CheckedCount(), 6);
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    EXPECT_EQ(trees.CheckedCount(), 0);
    EXPECT_EQ(trees.vtC->TotalCount(), 4);

    int runs = 0;
    trees.OnDblClick = [&] { ++runs; };
    trees.vtC->OnDblClick(trees.vtC);
    trees.vtP->OnDblClick(trees.vtP);
    EXPECT_EQ(runs, 2);
}

TEST_F(PagePickTest, TranslationSourceShowsTranslatedTitles)
{
    const QString file = Dir() + QStringLiteral("/[Source] French.mdb");
    {
        Connection c;
        c.Open(file, OpenMode::Create);
        c.ExecuteScript(SchemaScript("TranslationDatabase.sql"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, ParentID, Sequence, PageType, OriginalTitle, TranslatedTitle, "
                                 "ContextString, HelpID, ImageIndex) VALUES (7, 0, 1, 'H', 'Intro', 'Introduction', 'intro', 5, 3)"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, ParentID, Sequence, PageType, OriginalTitle, TranslatedTitle, "
                                 "ContextString, HelpID) VALUES (8, 7, 1, 'T', 'Start', 'Debut', 'start', 6)"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedPopups (ID, OriginalTitle, TranslatedTitle, ContextString, HelpID) "
                                 "VALUES (3, 'Note', 'Remarque', 'note', 40)"));
        c.Close();
    }
    ASSERT_TRUE(source->OpenTrImportProjectDatabase(file));
    trees.ImportSourceIsTranslation = true;
    ASSERT_TRUE(trees.LoadTrVContentsTree(*source));
    EXPECT_EQ(Titles(*trees.vtC), (QStringList{"Introduction@0", "Debut@1"}));
    EXPECT_EQ(trees.vtC->ImageIndex(trees.vtC->GetFirst()), 3);
    EXPECT_EQ(trees.vtP->Text(trees.vtP->GetFirst()), QStringLiteral("Remarque"));
    EXPECT_EQ(trees.LoadMode, lmTrPopups);
}

TEST_F(PagePickTest, ALoaderFailureGivesFalse)
{
    // Nothing opened on the import connection.
    EXPECT_FALSE(trees.LoadVContentsTree(*source));
}

} // namespace
} // namespace qv::test
