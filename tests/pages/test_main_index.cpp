// The index tab's keyword commands on projects made from the template.

#include "data/qv_PropertyNumbers.h"
#include "dialogs/qv_AddKeyword.h"
#include "dialogs/qv_EditKeyword.h"
#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"
#include "ScriptedAnswerer.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTextCursor>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

// Stands in for the keyword dialogs: answers with what the test queued, Cancel otherwise.
class FakeIndexDialogs : public TIndexDialogs {
public:
    bool answerAdd = false;
    TNewKeywordAnswer add;
    bool answerRename = false;
    QString rename;
    // Keeps the keyword the window passed in, which lets a test check the question even when the
    // answer is Cancel.
    QString askedCurrent;
    // The answer is filled in even when false is returned, so the caller has to go by the return
    // value alone.
    bool AskNewKeyword(TNewKeywordAnswer &answer) override
    {
        answer = add;
        return answerAdd;
    }
    bool AskRenamedKeyword(const QString &current, QString &updated) override
    {
        askedCurrent = current;
        updated = rename;
        return answerRename;
    }
};

// One row of the Keys table. A parent of 0 means the top level, otherwise it is the ID of another
// row. The sequence runs through the whole tree after renumbering and does not restart under each
// parent.
struct KeyRow {
    int id, parent, sequence;
    QString keyword;
};

// Checks the index commands on two sides: Shape reads the tree, Keys and Count read the database.
// A test opens the window, fills the index with SetKeys and sets the focus before a command,
// because the commands act on the focused keyword.
class IndexTest : public MainWindowTest {
protected:
    TfrmMain &Open()
    {
        TfrmMain &f = CreateShown();
        auto d = std::make_unique<FakeIndexDialogs>();
        // The window takes ownership on the next line; this raw pointer stays usable only while
        // the window keeps these dialogs.
        dialogs = d.get();
        f.SetIndexDialogs(std::move(d));
        // With automatic sorting on, a move does not rewrite the order numbers, so the tests of
        // manual order need it off.
        f.SetProjectProperty(pp::SortIndexAutomatically, QStringLiteral("No"));
        return f;
    }
    // Replaces the index and reloads the tree and dsK.
    void SetKeys(TfrmMain &f, const std::vector<KeyRow> &rows)
    {
        // Only Keys is emptied. KeysTopics keeps its rows, so tests that count page rows clear
        // that table themselves.
        dm->db.Execute(QStringLiteral("DELETE FROM Keys"));
        for (const KeyRow &r : rows)
            dm->db.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (:I, :P, :S, :K)"),
                           {{QStringLiteral("I"), r.id}, {QStringLiteral("P"), r.parent}, {QStringLiteral("S"), r.sequence},
                            {QStringLiteral("K"), r.keyword}});
        // The plain SQL above went past dsK, so it is requeried before the tree is loaded.
        dm->dsK.Requery();
        f.LoadVIndexTree();
    }
    // A page is tied to a keyword by its text, not by its ID, so keywords that differ only in case
    // can share page rows.
    void AddUse(const QString &keyword, const QString &cs, const QString &title = QStringLiteral("T"))
    {
        dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, :T)"),
                       {{QStringLiteral("K"), keyword}, {QStringLiteral("C"), cs}, {QStringLiteral("T"), title}});
    }
    // Returns the first field of the first row, so the query must yield one number; it also serves
    // to fetch a single ID.
    static int Count(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // "keyword:parentID:sequence" for every Keys row, by ID.
    static QStringList Keys()
    {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from Keys order by ID"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(u"Keyword").AsString() + QLatin1Char(':') + q.FieldByName(u"ParentID").AsString() +
                       QLatin1Char(':') + q.FieldByName(u"Sequence").AsString();
        return out;
    }
    // The tree's shape: keywords in full tree order, a dot per level.
    static QString Shape(VirtualTree *t)
    {
        QStringList out;
        // The walk goes depth first, parent before children. "A .B .A1 ..A2" therefore means that
        // B and A1 are children of A, and A2 is a child of A1.
        for (PVirtualNode n = t->GetFirst(); n; n = t->GetNext(n))
            out << QString(t->GetNodeLevel(n), QLatin1Char('.')) + t->GetNodeData<TPageNodeData>(n)->SecondText;
        return out.join(u' ');
    }
    // Looks the node up by its table ID on each call, so the tests need not hold node pointers
    // across a reload of the tree.
    static void Focus(TfrmMain &f, int id) { f.vtI->SetFocusedNode(f.GetNodeWithID(f.vtI, id)); }
    // A (A1, A2) and B, in a hand-ordered index with stale order numbers.
    void ABIndex(TfrmMain &f)
    {
        // The children's numbers 5 and 6 are lower than their parent's 9, yet the tree still shows
        // them under A: the numbers order siblings, the parent ID sets the level.
        SetKeys(f, {{1, 0, 9, QStringLiteral("A")}, {2, 1, 5, QStringLiteral("A1")}, {3, 1, 6, QStringLiteral("A2")},
                    {4, 0, 10, QStringLiteral("B")}});
    }
    FakeIndexDialogs *dialogs = nullptr;
};

TEST_F(IndexTest, RenumberingAndTheFourMovesKeepParentAndOrderInTheTable)
{
    TfrmMain &f = Open();
    ABIndex(f);
    ASSERT_EQ(Shape(f.vtI), QStringLiteral("A .A1 .A2 B"));
    f.RenumberIndex();
    // The numbers follow the tree from top to bottom: 9, 5, 6, 10 become 1, 2, 3, 4, and the
    // parents stay as they were.
    EXPECT_EQ(Keys(), (QStringList{"A:0:1", "A1:1:2", "A2:1:3", "B:0:4"}));

    // Up from B: A2 is A's last child and deeper, so B goes after it, under A.
    Focus(f, 4);
    f.btnIndexMoveUpClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .A1 .A2 .B"));
    EXPECT_EQ(Keys(), (QStringList{"A:0:1", "A1:1:2", "A2:1:3", "B:1:4"}));

    // Left places the keyword before its parent, not after it.
    f.btnIndexMoveLeftClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("B A .A1 .A2"));
    // Keys lists rows by ID, not by position. B comes last in the list but holds number 1, and the
    // others each move up by one.
    EXPECT_EQ(Keys(), (QStringList{"A:0:2", "A1:1:3", "A2:1:4", "B:0:1"}));

    // Down onto a keyword with sub-keywords: it becomes the first child.
    f.btnIndexMoveDownClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .B .A1 .A2"));
    // B takes number 2 directly after its new parent, which pushes A1 to 3 and A2 to 4. B has kept
    // the focus through all three moves.
    EXPECT_EQ(Keys(), (QStringList{"A:0:1", "A1:1:3", "A2:1:4", "B:1:2"}));

    // Right under its previous sibling, as the last child.
    Focus(f, 3);
    f.btnIndexMoveRightClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .B .A1 ..A2"));
    // Only A2's parent changes, from 1 to 2, the ID of A1. Its number stays 4 because it is still
    // the last row from top to bottom.
    EXPECT_EQ(Keys(), (QStringList{"A:0:1", "A1:1:3", "A2:2:4", "B:1:2"}));
}

TEST_F(IndexTest, MovesThatCannotGoFurtherTellTheAuthorAndChangeNothing)
{
    TfrmMain &f = Open();
    ABIndex(f);
    f.RenumberIndex();
    const QStringList before = Keys();
    AnswererScope answers;
    // The answer is queued before the click, because the box has to be answered while the click is
    // still running.
    answers->ExpectBox(QStringLiteral("as far left as you can go"), IDOK);
    Focus(f, 1);
    f.btnIndexMoveLeftClick();
    answers->ExpectBox(QStringLiteral("You need to have a Heading above this entry"), IDOK);
    // A1 is the first child of A, so there is no sibling above it that could become its parent.
    Focus(f, 2);
    f.btnIndexMoveRightClick();
    // Nothing before the first keyword: up does nothing, without a message.
    Focus(f, 1);
    f.btnIndexMoveUpClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .A1 .A2 B"));
    EXPECT_EQ(Keys(), before);

    // While a page is being written the index commands do nothing.
    Focus(f, 4);
    // The flag is set by hand to stand for a save in progress. Without it this same click would
    // put B under A, as in the test of the four moves.
    f.BO_SAVING = true;
    f.btnIndexMoveUpClick();
    f.BO_SAVING = false;
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .A1 .A2 B"));
}

TEST_F(IndexTest, AutomaticallySortedIndexKeepsTheMoveButDoesNotRenumber)
{
    TfrmMain &f = Open();
    ABIndex(f);
    f.SetProjectProperty(pp::SortIndexAutomatically, QStringLiteral("Yes"));
    AnswererScope answers;
    // With automatic sorting on, the move brings up this question; Ok lets the move go ahead.
    answers->ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
    Focus(f, 4);
    f.btnIndexMoveUpClick();
    // Only B's parent is written. The stale numbers 9, 5, 6 and 10 all survive, which shows that
    // no renumbering ran.
    EXPECT_EQ(Keys(), (QStringList{"A:0:9", "A1:1:5", "A2:1:6", "B:1:10"}));

    // Adding after a keyword with Sequence 7 stores 8 and leaves the others alone.
    SetKeys(f, {{1, 0, 7, QStringLiteral("K")}, {2, 0, 3, QStringLiteral("L")}});
    dialogs->answerAdd = true;
    dialogs->add = {QStringLiteral("M"), QStringLiteral("cs_m"), QStringLiteral("Page M")};
    Focus(f, 1);
    f.btnIndexAddClick();
    EXPECT_EQ(Keys(), (QStringList{"K:0:7", "L:0:3", "M:0:8"}));
}

TEST_F(IndexTest, AddStoresKeywordAndPageInOneTransaction)
{
    TfrmMain &f = Open();
    SetKeys(f, {});
    dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics"));
    // Reset to No so that the Yes checked further down can only come from the add.
    f.SetProjectProperty(pp::IndexChanged, QStringLiteral("No"));

    f.btnIndexAddClick(); // Cancel
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys")), 0);

    dialogs->answerAdd = true;
    dialogs->add = {QStringLiteral("Apfel"), QStringLiteral("cs_apfel"), QStringLiteral("Apfel page")};
    f.btnIndexAddClick();
    EXPECT_EQ(Keys(), QStringList{QStringLiteral("Apfel:0:1")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='Apfel' and ContextString='cs_apfel' "
                                   "and Title='Apfel page'")),
              1);
    ASSERT_EQ(f.vtI->TotalCount(), 1);
    EXPECT_EQ(f.vtI->FocusedNode(), f.vtI->GetFirst());
    EXPECT_EQ(f.vtI->Text(f.vtI->GetFirst()), QStringLiteral("Apfel"));
    // The node must carry the ID the database gave the new row, since later commands find the row
    // through it.
    EXPECT_EQ(f.TableIDOf(f.vtI, f.vtI->GetFirst()), Count(QStringLiteral("select ID from Keys where Keyword='Apfel'")));
    EXPECT_EQ(f.GetProjectProperty(pp::IndexChanged), QStringLiteral("Yes"));

    // A second keyword goes right after the focused one and the order is rewritten.
    dialogs->add = {QStringLiteral("Birne"), QStringLiteral("cs_b"), QStringLiteral("B")};
    // answerAdd is still true from the first keyword, so only the answer's contents had to be
    // replaced.
    f.btnIndexAddClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apfel Birne"));
    EXPECT_EQ(Keys(), (QStringList{"Apfel:0:1", "Birne:0:2"}));

    // A non-empty index without a focused keyword: the keyword goes last at the top level.
    f.vtI->SetFocusedNode(nullptr);
    dialogs->add = {QStringLiteral("Kirsche"), QStringLiteral("cs_k"), QStringLiteral("K")};
    f.btnIndexAddClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apfel Birne Kirsche"));
    EXPECT_EQ(Keys(), (QStringList{"Apfel:0:1", "Birne:0:2", "Kirsche:0:3"}));

    // A focused keyword whose row is gone: nothing of the new one remains, and the author
    // is told that it was not added.
    dm->db.Execute(QStringLiteral("DELETE FROM Keys WHERE Keyword='Birne'"));
    // Only the dataset is refreshed, not the tree. Birne's node therefore stays on screen with no
    // row behind it, which is the state that makes the add fail.
    dm->dsK.Requery();
    // The second node in tree order is Birne, the one whose row was just deleted.
    f.vtI->SetFocusedNode(f.vtI->GetNext(f.vtI->GetFirst()));
    qv::test::LogCapture log;
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The keyword \"Pflaume\" could not be added to the index."), IDOK);
    dialogs->add = {QStringLiteral("Pflaume"), QStringLiteral("cs_p"), QStringLiteral("P")};
    f.btnIndexAddClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("btnIndexAddClick EDITING exception: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Rolled Back Transaction")));
    // Birne is still shown because the tree was not reloaded; what matters is that no node for
    // Pflaume was left behind.
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apfel Birne Kirsche"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys where Keyword='Pflaume'")), 0);
    // A transaction left open would take in the writes of whatever command came next.
    EXPECT_FALSE(dm->db.InTransaction());
}

TEST_F(IndexTest, DeleteRefusesParentsAndKeepsPageRowsAnotherKeywordShares)
{
    TfrmMain &f = Open();
    // Rows 3 and 4 differ only in case, and the page rows below use the spelling "Apple". Z shares
    // page p1 with it, so a delete that went by page instead of keyword would show in the counts.
    SetKeys(f, {{1, 0, 1, QStringLiteral("A")}, {2, 1, 2, QStringLiteral("A1")}, {3, 0, 3, QStringLiteral("apple")},
                {4, 0, 4, QStringLiteral("Apple")}, {5, 0, 5, QStringLiteral("Z")}});
    dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics"));
    AddUse(QStringLiteral("Apple"), QStringLiteral("p1"));
    AddUse(QStringLiteral("Apple"), QStringLiteral("p2"));
    AddUse(QStringLiteral("Z"), QStringLiteral("p1"));
    AddUse(QStringLiteral("A1"), QStringLiteral("p3"));

    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please select the Keyword to delete"), IDOK);
    // With no focused node the command has nothing to act on and must ask for a keyword.
    f.vtI->SetFocusedNode(nullptr);
    f.btnIndexDeleteClick();

    answers->ExpectBox(QStringLiteral("Please move all keywords that are indented below this keyword, to a higher level "
                                      "before you delete this keyword."),
                       IDOK);
    Focus(f, 1);
    f.btnIndexDeleteClick();
    // All five rows are still there: a keyword with children is refused, and its children are not
    // deleted along with it.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys")), 5);

    // "Apple" differs from "apple" only in case: its pages stay for "apple".
    Focus(f, 4);
    f.btnIndexDeleteClick();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys where ID=4")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='Apple'")), 2);
    EXPECT_EQ(f.TableIDOf(f.vtI, f.vtI->FocusedNode()), 5) << "the next node in tree order";

    // The last keyword of that text takes its page rows with it, whatever their case.
    Focus(f, 3);
    f.btnIndexDeleteClick();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='Apple'")), 0);
    // The two rows left are Z on p1 and A1 on p3. Page p1 also had "Apple", but only that
    // keyword's row went.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics")), 2);

    // The last node: the one before it is selected next.
    Focus(f, 5);
    f.btnIndexDeleteClick();
    // After Z is gone nothing follows in tree order, so the focus falls back to A1, the child with
    // ID 2.
    EXPECT_EQ(f.TableIDOf(f.vtI, f.vtI->FocusedNode()), 2);
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .A1"));
}

TEST_F(IndexTest, DeleteThatFailsLeavesKeywordAndPagesTogether)
{
    TfrmMain &f = Open();
    SetKeys(f, {{1, 0, 1, QStringLiteral("K")}});
    dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics"));
    AddUse(QStringLiteral("K"), QStringLiteral("p1"));
    // Another program forbids deleting the keyword row.
    QProcess p;
    // The trigger aborts any delete on Keys, which makes the command fail partway. It is created
    // through the sqlite3 command-line tool, so the tool must be installed and on the path.
    p.start(QStringLiteral("sqlite3"), {dm->CurrentProjectFile(), QStringLiteral("CREATE TRIGGER nodel BEFORE DELETE ON Keys "
                                                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END;")});
    // Both checks make sure the trigger is in place before the delete is tried; without it the
    // delete would simply succeed.
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitCode(), 0);
    qv::test::LogCapture log;
    Focus(f, 1);
    f.btnIndexDeleteClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("btnIndexDeleteClick exception: ")));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys")), 1);
    // The page row has to survive together with its keyword; losing it alone would leave a keyword
    // that leads to no page.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics")), 1);
    EXPECT_EQ(f.vtI->TotalCount(), 1);
    EXPECT_FALSE(dm->db.InTransaction());
}

TEST_F(IndexTest, SortTellsTheAuthorOnlyFromTheToolbar)
{
    TfrmMain &f = Open();
    // Mixed case on both levels tells a sort that ignores case from one by character code, which
    // would put "C" before "a".
    SetKeys(f, {{1, 0, 1, QStringLiteral("b")}, {2, 0, 2, QStringLiteral("C")}, {3, 1, 3, QStringLiteral("z")},
                {4, 1, 4, QStringLiteral("Y")}, {5, 0, 5, QStringLiteral("a")}});
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The Index has been successfully sorted"), IDOK);
    f.btnIndexSortAscendingClick();
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("a b .Y .z C"));
    // Siblings are sorted within their parent and then numbered down the tree: a 1, b 2, Y 3, z 4,
    // C 5. The parent IDs do not change.
    EXPECT_EQ(Keys(), (QStringList{"b:0:2", "C:0:5", "z:1:4", "Y:1:3", "a:0:1"}));

    f.SortIndexTree(true); // a compile's sort: no message
    // One box in total means that the second sort showed none.
    EXPECT_TRUE(answers->Seen().size() == 1);
}

TEST_F(IndexTest, RenamingReachesEveryPageRowAndItsSearchKeys)
{
    TfrmMain &f = Open();
    SetKeys(f, {{1, 0, 1, QStringLiteral("old")}});
    dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics"));
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    // Three pages share the keyword, so a rename that stopped at the first page row would be
    // noticed. The ID also serves as the sequence.
    for (int i = 1; i <= 3; ++i) {
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                      "VALUES (:I, 0, :I, 'T', 'T', :C)"),
                       {{QStringLiteral("I"), i}, {QStringLiteral("C"), QStringLiteral("cs%1").arg(i)}});
        AddUse(QStringLiteral("old"), QStringLiteral("cs%1").arg(i));
    }
    AddUse(QStringLiteral("other"), QStringLiteral("cs1"));
    dm->dsT.Requery();

    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please select a keyword first"), IDOK);
    f.vtI->SetFocusedNode(nullptr);
    f.btnEditKeywordClick();

    Focus(f, 1);
    f.btnEditKeywordClick(); // Cancel
    // The window did ask, so the unchanged rows below are due to Cancel and not to a command that
    // never ran.
    EXPECT_EQ(dialogs->askedCurrent, QStringLiteral("old"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='old'")), 3);

    dialogs->answerRename = true;
    dialogs->rename = QStringLiteral("new");
    f.btnEditKeywordClick();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='new'")), 3);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='old'")), 0);
    // The row keeps its parent and number; a rename changes the text only.
    EXPECT_EQ(Keys(), QStringList{QStringLiteral("new:0:1")});
    EXPECT_EQ(f.vtI->Text(f.vtI->GetFirst()), QStringLiteral("new"));
    // The pages' stored search keys must follow the rename too, on all three pages.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Topics where SearchKeys like '%new%'")), 3);
}

TEST_F(IndexTest, AddingAKeywordFromThePage)
{
    TfrmMain &f = Open();
    SetKeys(f, {{1, 0, 1, QStringLiteral("Shared")}});
    dm->db.Execute(QStringLiteral("DELETE FROM KeysTopics"));
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (1, 0, 1, 'T', 'Page one', 'cs1')"));
    AddUse(QStringLiteral("Shared"), QStringLiteral("other"));
    dm->dsT.Requery();
    // The keyword goes to the current page, so page 1 is made current in the contents tree and
    // then located in dsT as well.
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
    ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 1));

    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please select some text first"), IDOK);
    // The new text has no selection yet, so the first click can only bring up the request to
    // select some.
    f.ActiveEditor = f.rvScroll;
    f.rvScroll->setPlainText(QStringLiteral("Shared text"));
    f.mnuPopAddKeywordClick();

    // A keyword other pages have: only the page row is added.
    QTextCursor c = f.rvScroll->textCursor();
    c.setPosition(0);
    // Keeping the anchor at 0 while the position moves to 6 selects exactly "Shared", the first
    // six characters.
    c.setPosition(6, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so the selection takes effect only once it is set back on the
    // editor.
    f.rvScroll->setTextCursor(c);
    f.mnuPopAddKeywordClick();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='Shared' and ContextString='cs1' and "
                                   "Title='Page one'")),
              1);
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Keyword added successfully"));

    // Again: the page has it already.
    answers->ExpectBox(QStringLiteral("this Keyword is already an existing Keyword for this page"), IDOK);
    f.mnuPopAddKeywordClick();
    // The selection is unchanged, so the second click offers the same keyword for the same page
    // and must not add a second row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where ContextString='cs1'")), 1);

    // The page-properties list asks with the prompt; a new keyword goes to the top level.
    f.SetProjectProperty(pp::IndexChanged, QStringLiteral("No"));
    answers->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("editText"))->setText(QStringLiteral("Fresh"));
        return int(mrOk);
    });
    f.AddNewKeyword();
    // This route stores sequence 0, unlike the index tab's add button, which gave the first
    // keyword of an empty index number 1.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys where Keyword='Fresh' and ParentID=0 and Sequence=0")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='Fresh' and ContextString='cs1'")), 1);
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Shared Fresh"));
    EXPECT_EQ(f.GetProjectProperty(pp::IndexChanged), QStringLiteral("Yes"));

    answers->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &) { return int(mrCancel); });
    f.AddNewKeyword();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys")), 2);
}

TEST_F(IndexTest, DropMovesTheFocusedKeywordByPosition)
{
    TfrmMain &f = Open();
    ABIndex(f);
    // The drops below are given as points in the tree, so the tree gets a real size and its nodes
    // are expanded; otherwise A1 would have no row to point at.
    f.vtI->resize(300, 300);
    f.vtI->FullExpand();
    Focus(f, 4);
    DragEffect effect = DragEffect::Move;
    const QPoint onA = f.vtI->GetDisplayRect(f.GetNodeWithID(f.vtI, 1)).center();
    // No data object is passed: the keyword that moves is the focused one, B. A drop on the node
    // itself makes it the last child of A.
    f.vtIDragDrop(f.vtI, f.vtI, nullptr, onA, effect, DropMode::OnNode);
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .A1 .A2 .B"));
    EXPECT_EQ(Keys(), (QStringList{"A:0:1", "A1:1:2", "A2:1:3", "B:1:4"}));
    // The point is taken after the first drop, from the layout as it is now, because a drop can
    // change which row lies where.
    const QPoint onA1 = f.vtI->GetDisplayRect(f.GetNodeWithID(f.vtI, 2)).center();
    f.vtIDragDrop(f.vtI, f.vtI, nullptr, onA1, effect, DropMode::Above);
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .B .A1 .A2"));
    // Above A1 means the place just before it under the same parent, so B gets 2 and A1 and A2
    // move to 3 and 4.
    EXPECT_EQ(Keys(), (QStringList{"A:0:1", "A1:1:3", "A2:1:4", "B:1:2"}));
    // Onto itself or nowhere: nothing moves.
    const QPoint onB = f.vtI->GetDisplayRect(f.GetNodeWithID(f.vtI, 4)).center();
    f.vtIDragDrop(f.vtI, f.vtI, nullptr, onB, effect, DropMode::Below);
    f.vtIDragDrop(f.vtI, f.vtI, nullptr, onA1, effect, DropMode::Nowhere);
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("A .B .A1 .A2"));
}

TEST_F(IndexTest, PageListButtonsShowAndHideTheirPanels)
{
    TfrmMain &f = Open();
    auto *panel = qobject_cast<QWidget *>(f.Control(QStringLiteral("pnlIndexTopics")));
    auto *show = qobject_cast<QWidget *>(f.Control(QStringLiteral("btnIndexShowTopics")));
    // A cast of a missing or different control gives null, so both are checked before they are
    // used.
    ASSERT_TRUE(panel && show);
    f.btnIndexHideTopicsClick();
    // isHidden reports the widget's own state, so the check does not depend on the index tab being
    // in front, as isVisible would.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(show->isHidden());
    f.btnIndexShowTopicsClick();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(show->isHidden());
}

} // namespace

namespace {

// The window's own keyword dialogs: what the author types arrives, and an answer that
// skipped the dialog's checks adds or renames nothing.
TEST_F(IndexTest, TheRealKeywordDialogsAskTheAuthor)
{
    // CreateShown is used in place of Open, which would put the fake dialogs into the window.
    TfrmMain &f = CreateShown();
    f.SetProjectProperty(pp::SortIndexAutomatically, QStringLiteral("No"));
    SetKeys(f, {{1, 0, 1, QStringLiteral("Apfel")}});
    // Fills in the dialog's fields and returns Ok at once, so the dialog's own checks on its Ok
    // button do not run and the command has to judge the answer itself.
    const auto add = [&](const QString &keyword, const QString &cs) {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmAddKeyword"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmAddKeyword &>(d);
            dlg.fldKeyword->setText(keyword);
            dlg.fldTopicTitle->setText(QStringLiteral("Page"));
            dlg.labCS->setText(cs);
            return int(mrOk);
        });
        // A new keyword goes after the focused one, so the focus returns to Apfel before each add.
        Focus(f, 1);
        f.btnIndexAddClick();
    };
    add(QStringLiteral("Birne"), QStringLiteral("cs_b"));
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apfel Birne"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword='Birne' and ContextString='cs_b'")), 1);
    // "APFEL" differs from the existing "Apfel" only in case and counts as taken.
    add(QStringLiteral("APFEL"), QStringLiteral("cs_a"));
    add(QString(), QStringLiteral("cs_a"));
    add(QStringLiteral("Kirsche"), QString());
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apfel Birne")) << "taken, empty or without a page: nothing is added";

    const auto rename = [&](const QString &text) {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmEditKeyword"), [&](QDialog &d) {
            auto &dlg = static_cast<TfrmEditKeyword &>(d);
            // This runs in both renames. In the second it also shows that the refused rename to
            // Birne left the old text in place.
            EXPECT_EQ(dlg.labCurrent->text(), QStringLiteral("Apfel"));
            dlg.fldKeyword->setText(text);
            return int(mrOk);
        });
        Focus(f, 1);
        f.btnEditKeywordClick();
    };
    rename(QStringLiteral("Birne"));
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apfel Birne")) << "another keyword's text is refused";
    rename(QStringLiteral("Apple"));
    // The renamed keyword keeps its place before Birne.
    EXPECT_EQ(Shape(f.vtI), QStringLiteral("Apple Birne"));
}

} // namespace
