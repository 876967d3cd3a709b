// The main window's trees filled from an open project.

#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"

#include <QTabWidget>

using namespace qv;
using qv::test::MainWindowTest;
using qv::test::ReplaceTopics;

namespace {

// Fills the window's trees from rows written straight into the open project and checks the nodes,
// the tab counts, the editors and the notices. A test changes the tables, calls the load method of
// the tree concerned and, to open a page, sets ContentsTreeReady, makes a node current and calls
// the focus handler. Two tests open a project through the data module instead, where trees,
// datasets and editors have to follow by themselves.
TEST_F(MainWindowTest, ContentsTreeAndItsTabCountFollowTheRows)
{
    TfrmMain &f = CreateShown();
    // Topic 3 names parent 99, which does not exist. It gets no node and is not counted, so three
    // rows give "Contents (2)" and a single root.
    ReplaceTopics({{1, 0}, {2, 1}, {3, 99}});
    f.LoadVContentsTree();
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (2)"));
    ASSERT_EQ(f.vtC->RootNodeCount(), 1);
    PVirtualNode top = f.vtC->GetFirst();
    EXPECT_EQ(f.TableIDOf(f.vtC, top), 1);
    EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->GetFirstChild(top)), 2);
    EXPECT_EQ(f.GetNodeWithID(f.vtC, 3), nullptr);
    // Loading the tree opens no page by itself; -1 stands for none.
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, -1);

    f.GetNodeWithIDAndMakeCurrent(2);
    EXPECT_EQ(f.FocusedContentsPageID(), 2);

    ReplaceTopics({});
    f.LoadVContentsTree();
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (0)"));
}

// Covers two edge cases of the loaders: a popup's node data has 0 as page kind and image, and a
// translation tree is not loaded while no language is set.
TEST_F(MainWindowTest, PopupsCarryNoPageKindAndTranslationTreesNeedALanguage)
{
    TfrmMain &f = CreateShown();
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID) VALUES (7, 'Über', 3)"));
    f.LoadVPopupsTree();
    ASSERT_EQ(f.vtP->TotalCount(), 1);
    const TPageNodeData *rec = f.vtP->GetNodeData<TPageNodeData>(f.vtP->GetFirst());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Title, QStringLiteral("Über"));
    EXPECT_EQ(rec->PageKind, 0);
    EXPECT_EQ(rec->ImageIndex, 0);
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsP)), QStringLiteral("Popups (1)"));

    qv::test::LogCapture log;
    f.fldTrLanguage.clear();
    f.LoadVTrContentsTree();
    f.LoadVTrPopupsTree();
    // Both loaders log the line once, hence 2.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("No Language to load")).size(), 2);
}

// BO_NAV_TREE_LOADED gates the loader: while it is false a call leaves the list empty. Opening
// another project has to empty the list and clear the flag, or rows of the old project would stay
// on show.
TEST_F(MainWindowTest, NavigationListIsFilledOnDemandAndEmptiedForAnotherProject)
{
    TfrmMain &f = CreateShown();
    ReplaceTopics({{1, 0}, {2, 0}});
    f.LoadVNavTree();
    EXPECT_EQ(f.vtNav->TotalCount(), 0) << "not before the navigation view asked for it";
    f.BO_NAV_TREE_LOADED = true;
    f.LoadVNavTree();
    EXPECT_EQ(f.vtNav->TotalCount(), 2);

    const QString other = MakeProject(QStringLiteral("other"));
    ASSERT_TRUE(dm->OpenProjectDatabase(other, false));
    EXPECT_EQ(f.vtNav->TotalCount(), 0);
    EXPECT_FALSE(f.BO_NAV_TREE_LOADED);
}

TEST_F(MainWindowTest, DamagedPageBlobOpensEmptyAndReadOnly)
{
    TfrmMain &f = CreateShown();
    ReplaceTopics({{1, 0}, {2, 0}});
    RichViewEdit source;
    source.setPlainText(QStringLiteral("Hallo"));
    QByteArray blob = CompressStream(source.SaveRVF());
    // Changes the single byte at index 30 + 13 + 3 = 46. XOR with a value other than zero gives a
    // different byte whatever stood there, and the length stays the same.
    blob[30 + 13 + 3] = char(blob[30 + 13 + 3] ^ 0x5A);
    dm->db.Execute(QStringLiteral("UPDATE Topics SET RV = :B WHERE ID = 2"), {{QStringLiteral("B"), blob}});
    // Page 1 gets the same content undamaged, so the damage alone explains what differs between
    // the two pages.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET RV = :B WHERE ID = 1"),
                   {{QStringLiteral("B"), CompressStream(source.SaveRVF())}});
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;

    qv::test::LogCapture log;
    f.GetNodeWithIDAndMakeCurrent(2);
    f.vtCFocusChanged();
    // The error ends in the log and does not leave the focus handler, so the tree stays usable.
    EXPECT_TRUE(log.Contains(QStringLiteral(" EXCEPTION: UnCompressStreamVar: ")));
    EXPECT_TRUE(f.rvScroll->toPlainText().isEmpty());
    // An empty editor that took typing could later be saved over the damaged field.
    EXPECT_TRUE(f.rvScroll->isReadOnly());

    // The next sound page has to lift the read-only state left behind by the damaged one.
    f.GetNodeWithIDAndMakeCurrent(1);
    f.vtCFocusChanged();
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Hallo"));
    EXPECT_FALSE(f.rvScroll->isReadOnly());
}

TEST_F(MainWindowTest, LoadTopicDecidesWhatTheEditorsShow)
{
    TfrmMain &f = CreateShown();
    ReplaceTopics({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    // Each row becomes one case: 1 stays an ordinary topic, 2 is a heading, 3 is referenced, 4 is
    // completed and 5 has type "I".
    dm->db.Execute(QStringLiteral("UPDATE Topics SET PageType = 'H' WHERE ID = 2"));
    dm->db.Execute(QStringLiteral("UPDATE Topics SET PageType = 'I' WHERE ID = 5"));
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 4 WHERE ID = 3"));
    dm->db.Execute(QStringLiteral("UPDATE Topics SET Completed = 1 WHERE ID = 4"));
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    const auto open = [&f](int id) {
        f.GetNodeWithIDAndMakeCurrent(id);
        f.vtCFocusChanged();
    };

    open(1);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1);
    EXPECT_FALSE(f.rvScroll->isReadOnly());
    // A new page gets its property document with its ID in item 29.
    EXPECT_EQ(f.Props.rvPageProperties.Count(), 33);
    {
        qv::test::LogCapture log;
        // Opening the same ID again stops before the properties are read, so nothing in the
        // editors is replaced.
        open(1);
        EXPECT_TRUE(log.Contains(QStringLiteral("LoadTopic WILL NOT RELOAD")));
        EXPECT_FALSE(log.Contains(QStringLiteral("BEGIN LoadTopicProperties")));
    }

    open(2);
    EXPECT_FALSE(f.pnlNoticeHeading->isHidden());
    EXPECT_TRUE(f.pnlRvEdits->isHidden());
    EXPECT_TRUE(f.rvScroll->toPlainText().isEmpty());

    open(5);
    EXPECT_FALSE(f.NoticePanel(QStringLiteral("pnlNoticeMerge"))->isHidden());

    open(3);
    EXPECT_TRUE(f.rvScroll->isReadOnly());
    EXPECT_TRUE(f.BO_PAGE_REFERENCED);
    EXPECT_EQ(NoticeText, QStringLiteral("This page is Referenced (Read Only)"));

    open(4);
    EXPECT_TRUE(f.rvScroll->isReadOnly());
    // Page 3, opened just before, had set this flag. A locked page is read-only too, but has to
    // clear it.
    EXPECT_FALSE(f.BO_PAGE_REFERENCED);
    EXPECT_EQ(NoticeText, QStringLiteral("This page is Locked (Read Only)"));
    // The heading had hidden this panel; a topic with text brings it back.
    EXPECT_FALSE(f.pnlRvEdits->isHidden());

    ReplaceTopics({});
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    // Without topics there is no node to hand over, so null is passed and the notice has to come
    // up.
    f.LoadTopic(nullptr, true);
    EXPECT_FALSE(f.NoticePanel(QStringLiteral("pnlNoTopicsYet"))->isHidden());
}

// Opens the same project three times in a row. The third round repeats the first, to show that an
// open for compiling leaves nothing behind that would cut a later full open short.
TEST_F(MainWindowTest, AProjectOpenedOnlyToBeCompiledLeavesOutWhatOnlyTheWindowReads)
{
    TfrmMain &f = CreateShown();
    ReplaceTopics({{1, 0}, {2, 1}});
    RichViewEdit source;
    source.setPlainText(QStringLiteral("Hallo"));
    dm->db.Execute(QStringLiteral("UPDATE Topics SET RV = :B WHERE ID = 1"), {{QStringLiteral("B"), CompressStream(source.SaveRVF())}});
    dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('k', 'c', 't')"));
    const QString project = dm->CurrentProjectFile();
    const struct {
        const char *what;
        bool compileOnly;
        bool indexRowsOpen;
        QString text;
    } cases[] = {
        {"opened for the window", false, true, QStringLiteral("Hallo")},
        {"opened for one compile", true, false, QString()},
        {"opened for the window again", false, true, QStringLiteral("Hallo")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each open, so the 33 items counted below must come from this round.
        f.Props.rvPageProperties.Clear();
        // The flag holds for one open only: it is set just before the call, and the open itself
        // clears it.
        dm->OpeningForCompileOnly = c.compileOnly;
        ASSERT_TRUE(dm->OpenProjectDatabase(project, false));
        EXPECT_FALSE(dm->OpeningForCompileOnly); // a later open is a full one
        EXPECT_EQ(dm->dsKT.Active(), c.indexRowsOpen);
        EXPECT_EQ(dm->dsIPBFN.Active(), c.indexRowsOpen);
        // In the compile round the editor stays empty, although topic 1 is the current page and
        // has the text "Hallo" stored.
        EXPECT_EQ(f.rvScroll->toPlainText(), c.text);
        // What a compile reads is there either way: the datasets, the first page as the
        // current page with its properties, the trees.
        for (DataSet *d : {&dm->dsT, &dm->dsTGeneric, &dm->dsK, &dm->dsLinks, &dm->dsP, &dm->dsV})
            EXPECT_TRUE(d->Active());
        EXPECT_EQ(f.CurrentTopicID, 1);
        EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1);
        EXPECT_EQ(f.FocusedContentsPageID(), 1);
        EXPECT_EQ(f.Props.rvPageProperties.Count(), 33);
        EXPECT_EQ(f.vtC->TotalCount(), 2);
    }
}

} // namespace
