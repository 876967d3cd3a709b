// The navigation list and the commands that move between pages, on projects made from the
// template.

#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"
#include "ScriptedAnswerer.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

// Drives a shown main window through its page-moving handlers and checks which node has the focus
// and which page the editors hold. Window() swaps the template's topics for rows given by the test
// and fills the contents tree, Open() brings up a starting page, and the test then calls a click
// handler. Answers to dialogs and boxes are scripted, so each expectation is registered before the
// handler that raises it runs. The last test works on a copy of the shipped sample instead and
// counts restore points on disk to learn how often a page was stored.
struct PageRow {
    int id, parent;
    const char *type; // "T" or "H"
    int image;
};

class NavigationTest : public MainWindowTest {
protected:
    // Rows become topics in the order given: Sequence counts up from 1, so the order of the vector
    // is the order in the tree. Row 2, for example, gets the title "Seite 2", help ID 102, context
    // string "cs2" and the text "Text 2".
    TfrmMain &Window(const std::vector<PageRow> &rows)
    {
        TfrmMain &f = CreateShown();
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        int seq = 0;
        for (const PageRow &r : rows) {
            RichViewEdit text;
            // The text carries the ID, so a test can tell from the editor alone which page was
            // loaded.
            text.setPlainText(QStringLiteral("Text %1").arg(r.id));
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString, "
                                          "ImageIndex, RV) VALUES (:I, :P, :S, :Y, :T, :H, :C, :M, :B)"),
                           {{QStringLiteral("I"), r.id}, {QStringLiteral("P"), r.parent}, {QStringLiteral("S"), ++seq},
                            {QStringLiteral("Y"), QLatin1String(r.type)}, {QStringLiteral("T"), QStringLiteral("Seite %1").arg(r.id)},
                            {QStringLiteral("H"), 100 + r.id}, {QStringLiteral("C"), QStringLiteral("cs%1").arg(r.id)},
                            {QStringLiteral("M"), r.image}, {QStringLiteral("B"), CompressStream(text.SaveRVF())}});
        }
        // The rows went in by SQL past this dataset, so it has to run its query again before the
        // tree is loaded.
        dm->dsT.Requery();
        f.LoadVContentsTree();
        f.ContentsTreeReady = true;
        return f;
    }
    // Focuses the node and then calls the focus handler itself, so the page is loaded whether or
    // not the focus change already did it.
    static void Open(TfrmMain &f, int id)
    {
        f.GetNodeWithIDAndMakeCurrent(f.vtC, id);
        f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
    }
    // Compares by table ID because the contents tree and the navigation list have nodes of their
    // own for the same page.
    static int Focused(TfrmMain &f, VirtualTree *t) { return f.TableIDOf(t, t->FocusedNode()); }
    static void AnswerNumber(AnswererScope &answers, const QString &text)
    {
        // The answer runs only when the dialog comes up, after this function has returned. The
        // text is therefore captured by value: callers pass temporaries that are gone by then.
        answers->ExpectDialog(QStringLiteral("frmGetResponse"), [text](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("editText"))->setText(text);
            return int(mrOk);
        });
    }
};

TEST_F(NavigationTest, NavigationListLoadsOnFirstUseAndOpensItsRowInTheContentsTree)
{
    TfrmMain &f = Window({{1, 0, "T", 9}, {2, 0, "T", 9}, {3, 0, "T", 9}});
    // Page 2 is opened first so that the list has to start on the open page and not simply on its
    // first row.
    Open(f, 2);
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 2);
    {
        qv::test::LogCapture log;
        f.btnNavViewClick();
        EXPECT_TRUE(log.Contains(QStringLiteral("btnNavViewClick: Loading Navigation View")));
    }
    EXPECT_TRUE(f.NavigationViewShown());
    EXPECT_EQ(f.vtNav->TotalCount(), 3);
    EXPECT_EQ(Focused(f, f.vtNav), 2) << "the list starts on the open page";
    // Column 0 shows the help ID, 100 + 2, and column 2 the context string.
    EXPECT_EQ(f.vtNav->Text(f.vtNav->FocusedNode(), 0), QStringLiteral("102"));
    EXPECT_EQ(f.vtNav->Text(f.vtNav->FocusedNode(), 2), QStringLiteral("cs2"));
    {
        qv::test::LogCapture log;
        f.btnNavViewClick(); // the notice only the first time
        EXPECT_FALSE(log.Contains(QStringLiteral("Loading Navigation View")));
    }

    // Another row: the edits are saved and the page opens in the contents tree.
    f.rvScroll->setPlainText(QStringLiteral("changed"));
    // The text was replaced by code, so both modified marks are set by hand to make it count as an
    // edit. Saving without asking is switched on because no answer is scripted here.
    f.rvScroll->SetModified(true);
    f.BO_RV_MODIFIED = true;
    f.BO_SAVE_WITHOUT_ASKING = true;
    // Only the list's focus is moved. The contents tree and the editors have to follow through the
    // list's own handler.
    f.vtNav->SetFocusedNode(f.GetNodeWithID(f.vtNav, 3));
    EXPECT_EQ(Focused(f, f.vtC), 3);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 3);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Text 3"));
    // Page 2 is read anew from the database, which shows that the edit was stored when the list
    // moved on.
    Open(f, 2);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("changed"));
    EXPECT_FALSE(f.BO_NAV_SELECTING);

    f.btnContentsTreeViewClick();
    EXPECT_FALSE(f.NavigationViewShown());
    EXPECT_FALSE(f.vtC->isHidden());
}

TEST_F(NavigationTest, NextAndPreviousMoveOneNodeInTreeOrder)
{
    TfrmMain &f = Window({{1, 0, "H", 1}, {2, 1, "T", 9}, {3, 0, "T", 9}});
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    // Collapsed, node 2 is not visible. A walk over visible nodes only would go from 1 straight to
    // 3.
    f.vtC->SetExpanded(f.GetNodeWithID(f.vtC, 1), false);
    Open(f, 1);
    f.mnuNextClick(); // from a collapsed heading into its first child
    EXPECT_EQ(Focused(f, f.vtC), 2);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 2);
    f.mnuNextClick();
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 3);
    f.mnuNextClick(); // the last node: nothing
    EXPECT_EQ(Focused(f, f.vtC), 3);

    // The flag is set by hand to stand for a page load in progress, then cleared so that the next
    // steps count.
    f.BO_LOADING_TOPIC = true; // still loading: nothing
    f.mnuPreviousClick();
    f.BO_LOADING_TOPIC = false;
    EXPECT_EQ(Focused(f, f.vtC), 3);

    // From 3 the steps lead to 2 and to 1; the third has nowhere to go and must not wrap around.
    f.mnuPreviousClick();
    f.mnuPreviousClick();
    f.mnuPreviousClick(); // the first node: nothing
    EXPECT_EQ(Focused(f, f.vtC), 1);
}

TEST_F(NavigationTest, GoToTopicNumberCountsOrdinaryTopicsOnly)
{
    // Only topics 2 and 4 are counted: 1 is a heading and 3 has image 11. Number 1 is therefore ID
    // 2, and number 2 is ID 4.
    TfrmMain &f = Window({{1, 0, "H", 1}, {2, 1, "T", 9}, {3, 1, "T", 11}, {4, 0, "T", 9}});
    Open(f, 1);
    AnswererScope answers;
    AnswerNumber(answers, QStringLiteral("abc"));
    // Input that is no number brings a box after the dialog, so two expectations belong to this
    // one click.
    answers->ExpectBox(QStringLiteral("Please start again and enter a number. Thank you."), IDOK);
    f.mnuGoToTopicNumberClick();
    // Numbers below 1, and 3 with only two topics counted, leave the focus where it was. No box is
    // scripted for them.
    for (const char *silent : {"0", "-2", "3"}) {
        AnswerNumber(answers, QLatin1String(silent));
        f.mnuGoToTopicNumberClick();
        EXPECT_EQ(Focused(f, f.vtC), 1) << silent;
    }
    AnswerNumber(answers, QStringLiteral("2"));
    f.mnuGoToTopicNumberClick();
    EXPECT_EQ(Focused(f, f.vtC), 4) << "the heading and the other page kind are not counted";
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 4);
    answers->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &) { return int(mrCancel); });
    f.mnuGoToTopicNumberClick();
}

TEST_F(NavigationTest, RefreshAllPagesStoresEveryPageWithoutAsking)
{
    TfrmMain &f = Window({{1, 0, "T", 9}, {2, 0, "T", 9}, {3, 1, "T", 9}, {4, 0, "T", 9}, {5, 0, "T", 9}});
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    for (int id : {7, 8})
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (:I, :T, :I, :C)"),
                       {{QStringLiteral("I"), id}, {QStringLiteral("T"), QStringLiteral("Pop %1").arg(id)},
                        {QStringLiteral("C"), QStringLiteral("pop%1").arg(id)}});
    // With all dates emptied, a date found afterwards can only come from the refresh.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ModifiedDateTime = NULL"));
    dm->dsP.Requery();
    f.LoadVPopupsTree();
    Open(f, 1);
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Refresh complete."), IDOK);
    qv::test::LogCapture log;
    f.mnuRefreshAllPagesClick();
    // Five topics and two popups make 7 lines, child topic 3 included.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("REFRESHED: ")).size(), 7);
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select (select count(*) from Topics where ModifiedDateTime is not null) + "
                                    "(select count(*) from Popups where ModifiedDateTime is not null) as N"));
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N").AsInteger(), 7);
    // The refresh goes through the popups as well, yet has to end on the contents tab.
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
}

// The shipped sample, with the author's one window: every page is stored once, no box but
// the closing one comes up (QV_REFRESH_SHOT names a picture of the window afterwards).
TEST_F(NavigationTest, RefreshAllPagesOnTheSampleStoresEachPageOnceWithoutConflicts)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::exists(sample));
    QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
    const QString copy = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(sample, copy));
    // QFile::copy takes the permissions along, so a copy of a read-only sample could not be
    // written to.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The window opens this project while it starts, so the entry has to be there before Create().
    SetIni("IDE", "LastProject", copy);
    TfrmMain &f = Create();
    f.resize(1400, 900);
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    f.SaveAllWithoutAsking = false; // a second save of a page would ask
    ASSERT_GT(f.vtC->TotalCount(), 1);
    ASSERT_GT(f.vtP->TotalCount(), 0);
    const QString data = QFileInfo(copy).absolutePath() + u'/';
    AnswererScope answers;
    // Twice, the second time on pages already stored (in another session) as the first stored them.
    answers->ExpectBox(QStringLiteral("Refresh complete."), IDOK);
    f.mnuRefreshAllPagesClick();
    // Checked after each round, so that an unused answer of the first cannot be taken by the
    // second.
    answers->VerifyAllUsed();
    ASSERT_TRUE(dm->OpenProjectDatabase(copy, false));
    // The first round's points are removed, so the counts below belong to the second round alone.
    QDir(data + QStringLiteral("Restore Points")).removeRecursively();
    answers->ExpectBox(QStringLiteral("Refresh complete."), IDOK);
    f.mnuRefreshAllPagesClick();
    answers->VerifyAllUsed();
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
    // One restore point for each page with text: each was stored once.
    int stored = 0;
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select ID, PageType from Topics"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(u"ID").AsInteger();
        const int points = int(ListRestorePoints(RestorePointFolder(data, RestorePointKind::Topic, id), RestorePointKind::Topic).size());
        if (q.FieldByName(u"PageType").AsString() == u"T") {
            EXPECT_EQ(points, 1) << "topic " << id;
            ++stored;
        }
    }
    // Without this, a sample with no "T" rows would pass because the loop checked nothing.
    EXPECT_GT(stored, 1);
    if (qEnvironmentVariableIsSet("QV_REFRESH_SHOT"))
        f.grab().save(qEnvironmentVariable("QV_REFRESH_SHOT"));
}

} // namespace
