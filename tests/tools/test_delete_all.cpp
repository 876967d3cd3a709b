// Delete Multiple Pages on the Welcome project: ticking in the window's trees, the
// deletion with its index clean-up, the hierarchy repair, the focus and a failure half-way.

#include "TranslationFixture.h"

#include "data/qv_dm.h"
#include "platform/richtext/RichViewEdit.h"
#include "tools/qv_DeleteAll.h"

#include <QPushButton>
#include <QTabWidget>

namespace qv::test {

// Drives the Delete Multiple Pages window together with the main window's trees and checks the
// outcome both in the project database and in the trees. A test opens the window, ticks nodes with
// Tick(), queues the answers to the coming boxes and calls btnDeleteClick. The ticks live in the
// main window's tree, not in the small window. Sql() returns its result as text, so counts are
// compared with strings such as "0".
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
    static QStringList Texts(VirtualTree *t)
    {
        QStringList out;
        for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n))
            out << t->Text(n, 0);
        return out;
    }
    // Picks the topic with the lowest ID that is the parent of another. With no such topic the
    // empty result turns into 0, which the caller's assertion rejects.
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
    EXPECT_EQ(f.frmDeleteAll->windowTitle(), "Delete Multiple Pages") << "made before the language was read, texted when shown";
    EXPECT_EQ(f.frmDeleteAll->btnDelete->text(), "Delete all checked Pages");
    answers.ExpectBox("No pages have been checked for deletion.", IDOK);
    f.frmDeleteAll->btnDeleteClick();
    const QString before = Sql("select count(*) from Topics");
    // IDs are kept instead of node pointers, and each node is looked up again when needed, so the
    // checks still work if a tree has been rebuilt.
    QList<int> ids;
    for (VirtualNode *n = f.vtC->GetFirst(); n && ids.size() < 3; n = f.vtC->GetNext(n))
        ids << f.TableIDOf(f.vtC, n);
    for (int id : ids)
        Tick(f.vtC, id);
    answers.ExpectBox("You have checked 3 pages for deletion.", IDNO);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql("select count(*) from Topics"), before);
    // Answering No keeps the ticks, so the user can adjust the choice. Only Cancel, further down,
    // clears them.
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
    // "onlyhere" is linked to the heading alone, "shared" also to another page. Deleting the
    // heading removes the last link of the first keyword, which must go, and leaves one link to
    // the second, which must stay.
    dm->db.Execute("INSERT INTO Keys (Keyword) VALUES ('onlyhere'), ('shared')");
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('onlyhere', :C), ('shared', :C), ('shared', :O)",
                   {{"C", cs}, {"O", otherCs}});
    // The keywords were added by SQL behind the window's back. Without this reload the later check
    // that "onlyhere" has left the tree would prove nothing.
    f.LoadVIndexTree();
    // The page before the heading takes the focus afterwards.
    VirtualNode *prev = f.vtC->GetPrevious(Node(f.vtC, heading));
    // With no page before the heading the value is -1, and the first node of the tree is expected
    // to get the focus instead.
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
    EXPECT_FALSE(Texts(f.vtI).contains("onlyhere"));
    EXPECT_TRUE(Texts(f.vtI).contains("shared"));
    EXPECT_EQ(Node(f.vtC, heading), nullptr);
    for (const QString &c : children.split(','))
        EXPECT_EQ(f.vtC->NodeParent(Node(f.vtC, c.toInt())), nullptr);
    if (expectFocus >= 0)
        EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->FocusedNode()), expectFocus);
    else
        EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetFirst());
    EXPECT_FALSE(f.frmDeleteAll->isVisible());
    // The check boxes exist only while pages are being chosen, so the nodes must have lost them
    // afterwards.
    EXPECT_EQ(f.vtC->CheckType(f.vtC->GetFirst()), CheckType::None);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
}

TEST_F(DeleteAll, AFailureHalfWayLeavesWholePagesAndReloadedTrees)
{
    TfrmMain &f = Window();
    QList<int> ids;
    for (VirtualNode *n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
        if (!f.vtC->GetFirstChild(n) && ids.size() < 3)
            ids << f.TableIDOf(f.vtC, n);
    ASSERT_EQ(ids.size(), 3);
    // The first page with text of its own is open; the next two are ticked.
    const int open = ids.takeFirst();
    ASSERT_TRUE(Click(f.vtC, open));
    // An edit of the open page, not yet saved.
    f.rvScroll->moveCursor(QTextCursor::Start);
    f.rvScroll->InsertText(QStringLiteral("edited before the deletion "));
    const QString cs2 = Sql(QString("select ContextString from Topics where ID=%1").arg(ids[1]));
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('kept', :C)", {{"C", cs2}});
    f.mnuDeleteMultiplePagesClick(nullptr);
    Tick(f.vtC, ids[0]);
    Tick(f.vtC, ids[1]);
    // The hook lets the first page through and throws at the second, so one deletion is complete
    // and the other must not have touched its page or its index link.
    f.DeleteAllFailHook = [&](int id) {
        if (id == ids[1])
            throw Exception(QStringLiteral("disk full"));
    };
    answers.ExpectBox("You have checked 2 pages for deletion.", IDYES);
    answers.ExpectDialog("frmSave", [](QDialog &) { return int(mrYes); }); // Save All comes first
    answers.ExpectBox("disk full", IDOK);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql(QString("select count(*) from Topics where ID=%1").arg(ids[0])), "0");
    EXPECT_EQ(Sql(QString("select count(*) from Topics where ID=%1").arg(ids[1])), "1");
    EXPECT_EQ(Sql("select count(*) from KeysTopics where Keyword='kept'"), "1");
    EXPECT_EQ(Node(f.vtC, ids[0]), nullptr);
    EXPECT_NE(Node(f.vtC, ids[1]), nullptr);
    ASSERT_TRUE(Click(f.vtC, open));
    EXPECT_TRUE(f.rvScroll->toPlainText().startsWith(QStringLiteral("edited before the deletion "))) << "the open page keeps its edits";
}

TEST_F(DeleteAll, OnThePopupsTabOnlyPopupsGo)
{
    TfrmMain &f = Window();
    const QString topics = Sql("select count(*) from Topics");
    // The tab in front decides which tree the deletion works on.
    f.pcLeft->setCurrentWidget(f.tsP);
    QCoreApplication::processEvents();
    ASSERT_NE(f.vtP->GetFirst(), nullptr);
    const int popup = f.TableIDOf(f.vtP, f.vtP->GetFirst());
    // A referenced popup among them: its register row counts one popup less, topics as before.
    dm->db.Execute("INSERT INTO ProjectRegister (ID, ReferencedProject, UsedTopics, UsedPopups) VALUES (77, 'Other', 5, 2)");
    dm->db.Execute("UPDATE Popups SET ReferencedProject = 77 WHERE ID = :I", {{"I", popup}});
    f.mnuDeleteMultiplePagesClick(nullptr);
    ASSERT_TRUE(f.frmDeleteAll->isVisible());
    f.CheckAllPages(true);
    // Only part of the text is given because the number of popups depends on the project.
    answers.ExpectBox("pages for deletion", IDYES);
    f.frmDeleteAll->btnDeleteClick();
    EXPECT_EQ(Sql("select count(*) from Popups"), "0");
    EXPECT_EQ(Sql(QString("select count(*) from Popups where ID=%1").arg(popup)), "0");
    EXPECT_EQ(Sql("select count(*) from Topics"), topics);
    // Just one popup refers to row 77, so UsedPopups falls from 2 to 1 although all popups are
    // deleted, and UsedTopics stays at 5.
    EXPECT_EQ(Sql("select UsedTopics || ',' || UsedPopups from ProjectRegister where ID = 77"), "5,1");
    EXPECT_EQ(f.vtP->TotalCount(), 0);
}

} // namespace qv::test
