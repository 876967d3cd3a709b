// Delete Multiple Pages on the Welcome project: ticking in the window's trees, the
// deletion with its index clean-up, the hierarchy repair, the focus and a failure half-way.

#include "TranslationFixture.h"

#include "data/qv_dm.h"
#include "tools/qv_DeleteAll.h"

#include <QPushButton>
#include <QTabWidget>

namespace qv::test {

class DeleteAll : public TranslationTest {
protected:
    TfrmMain &Window()
    {
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        return f;
    }
    QString Sql(const QString &sql) { return Sqlite(dm->CurrentProjectFile(), sql); }
    static VirtualNode *Node(VirtualTree *t, int id) { return Entry(t, id); }
    static void Tick(VirtualTree *t, int id) { t->SetCheckState(Node(t, id), CheckState::Checked); }
    int IdWithChildren()
    {
        return Sql("select ID from Topics t where exists (select 1 from Topics c where c.ParentID = t.ID) order by ID limit 1").toInt();
    }
};

TEST_F(DeleteAll, NothingTickedAndNoChangeNothing)
{
    TfrmMain &f = Window();
    f.mnuDeleteMultiplePagesClick(nullptr);
    ASSERT_TRUE(f.frmDeleteAll && f.frmDeleteAll->isVisible());
    answers.ExpectBox("No pages have been checked for deletion.", IDOK);
    f.frmDeleteAll->btnDeleteClick();
    const QString before = Sql("select count(*) from Topics");
    QList<int> ids;
    for (VirtualNode *n = f.vtC->GetFirst(); n && ids.size() < 3; n = f.vtC->GetNext(n))
        ids << f.TableIDOf(f.vtC, n);
    for (int id : ids)
        Tick(f.vtC, id);
    answers.ExpectBox("You have checked 3 pages for deletion.", IDNO);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql("select count(*) from Topics"), before);
    for (int id : ids)
        EXPECT_EQ(f.vtC->CheckState(Node(f.vtC, id)), CheckState::Checked);
    f.frmDeleteAll->btnCancelClick();
    EXPECT_FALSE(f.frmDeleteAll->isVisible());
    EXPECT_EQ(f.vtC->CheckState(Node(f.vtC, ids.first())), CheckState::Unchecked);
}

TEST_F(DeleteAll, AHeadingGoesItsChildrenMoveUpAndTheIndexIsCleaned)
{
    TfrmMain &f = Window();
    const int heading = IdWithChildren();
    ASSERT_GT(heading, 0);
    const QString cs = Sql(QString("select ContextString from Topics where ID=%1").arg(heading));
    const QString otherCs = Sql(QString("select ContextString from Topics where ID<>%1 and ParentID<>%1 order by ID desc limit 1").arg(heading));
    const QString children = Sql(QString("select group_concat(ID) from Topics where ParentID=%1").arg(heading));
    dm->db.Execute("INSERT INTO Keys (Keyword) VALUES ('onlyhere'), ('shared')");
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('onlyhere', :C), ('shared', :C), ('shared', :O)",
                   {{"C", cs}, {"O", otherCs}});
    f.LoadVIndexTree();
    // The page before the heading takes the focus afterwards.
    VirtualNode *prev = f.vtC->GetPrevious(Node(f.vtC, heading));
    const int expectFocus = prev ? f.TableIDOf(f.vtC, prev) : -1;
    f.mnuDeleteMultiplePagesClick(nullptr);
    Tick(f.vtC, heading);
    answers.ExpectBox("You have checked 1 pages for deletion.", IDYES);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql(QString("select count(*) from Topics where ID=%1").arg(heading)), "0");
    for (const QString &c : children.split(','))
        EXPECT_EQ(Sql(QString("select ParentID from Topics where ID=%1").arg(c)), "0") << c.toStdString();
    EXPECT_EQ(Sql("select count(*) from Keys where Keyword='onlyhere'"), "0");
    EXPECT_EQ(Sql("select count(*) from Keys where Keyword='shared'"), "1");
    EXPECT_EQ(Sql("select count(*) from KeysTopics where ContextString='" + cs + "'"), "0");
    EXPECT_EQ(Node(f.vtC, heading), nullptr);
    for (const QString &c : children.split(','))
        EXPECT_EQ(f.vtC->NodeParent(Node(f.vtC, c.toInt())), nullptr);
    if (expectFocus >= 0)
        EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->FocusedNode()), expectFocus);
    else
        EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetFirst());
    EXPECT_FALSE(f.frmDeleteAll->isVisible());
    EXPECT_EQ(f.vtC->CheckType(f.vtC->GetFirst()), CheckType::None);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
}

TEST_F(DeleteAll, AFailureHalfWayLeavesWholePagesAndReloadedTrees)
{
    TfrmMain &f = Window();
    QList<int> ids;
    for (VirtualNode *n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
        if (!f.vtC->GetFirstChild(n) && ids.size() < 2)
            ids << f.TableIDOf(f.vtC, n);
    ASSERT_EQ(ids.size(), 2);
    const QString cs2 = Sql(QString("select ContextString from Topics where ID=%1").arg(ids[1]));
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('kept', :C)", {{"C", cs2}});
    f.mnuDeleteMultiplePagesClick(nullptr);
    Tick(f.vtC, ids[0]);
    Tick(f.vtC, ids[1]);
    f.DeleteAllFailHook = [&](int id) {
        if (id == ids[1])
            throw Exception(QStringLiteral("disk full"));
    };
    answers.ExpectBox("You have checked 2 pages for deletion.", IDYES);
    answers.ExpectBox("disk full", IDOK);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql(QString("select count(*) from Topics where ID=%1").arg(ids[0])), "0");
    EXPECT_EQ(Sql(QString("select count(*) from Topics where ID=%1").arg(ids[1])), "1");
    EXPECT_EQ(Sql("select count(*) from KeysTopics where Keyword='kept'"), "1");
    EXPECT_EQ(Node(f.vtC, ids[0]), nullptr);
    EXPECT_NE(Node(f.vtC, ids[1]), nullptr);
}

TEST_F(DeleteAll, OnThePopupsTabOnlyPopupsGo)
{
    TfrmMain &f = Window();
    const QString topics = Sql("select count(*) from Topics");
    f.pcLeft->setCurrentWidget(f.tsP);
    QCoreApplication::processEvents();
    ASSERT_NE(f.vtP->GetFirst(), nullptr);
    const int popup = f.TableIDOf(f.vtP, f.vtP->GetFirst());
    f.mnuDeleteMultiplePagesClick(nullptr);
    ASSERT_TRUE(f.frmDeleteAll->isVisible());
    f.CheckAllPages(true);
    answers.ExpectBox("pages for deletion", IDYES);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql("select count(*) from Popups"), "0");
    EXPECT_EQ(Sql(QString("select count(*) from Popups where ID=%1").arg(popup)), "0");
    EXPECT_EQ(Sql("select count(*) from Topics"), topics);
    EXPECT_EQ(f.vtP->TotalCount(), 0);
}

} // namespace qv::test
