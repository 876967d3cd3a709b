// The window's services to the classes that reach it through the host interface.

#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"

#include <QDialog>
#include <QStatusBar>
#include <QTabWidget>
#include <utility>

using namespace qv;
using qv::test::MainWindowTest;
using qv::test::ReplaceTopics;

TEST_F(MainWindowTest, HostGivesTheProjectTreesAndOpenPage)
{
    TfrmMain &f = CreateShown();
    TMainHost &host = f.Host();
    EXPECT_EQ(host.DataModule(), dm);
    EXPECT_EQ(host.ProjectFile(), dm->CurrentProjectFile());
    EXPECT_FALSE(host.TranslationMode());

    ReplaceTopics({{1, 0}, {2, 1}, {3, 0}});
    f.LoadVContentsTree();
    const auto nodes = host.TreeOrder(TMainHost::Tree::Contents);
    ASSERT_EQ(nodes.size(), 3u);
    const int ids[] = {1, 2, 3}, levels[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nodes[i].Record.TableID, ids[i]);
        EXPECT_EQ(nodes[i].Level, levels[i]);
    }
    EXPECT_EQ(nodes[1].Record.Title, QStringLiteral("Seite 2"));
    EXPECT_TRUE(host.TreeOrder(TMainHost::Tree::TrContents).empty()) << "no language loaded";

    EXPECT_FALSE(host.OpenPage(TMainHost::Tree::Contents, 42)) << "no such page: nothing moves";
    ASSERT_TRUE(host.OpenPage(TMainHost::Tree::Contents, 3));
    const TMainHost::PageRef page = host.CurrentPage();
    EXPECT_EQ(page.ID, 3);
    EXPECT_FALSE(page.Popup);
    EXPECT_FALSE(page.Translated);
    EXPECT_EQ(host.ActiveEditor(), f.WorkingEditor());

    dm->CloseProjectDatabase();
    EXPECT_EQ(host.DataModule(), nullptr);
    EXPECT_TRUE(host.ProjectFile().isEmpty());
}

TEST_F(MainWindowTest, HostShowsOptionDialogsAndProgressOnlyWhenItMay)
{
    TfrmMain &f = CreateShown();
    TMainHost &host = f.Host();
    int shown = 0;
    const ModalHook saved = CurrentModalHook();
    SetModalHook([&](QDialog &) {
        ++shown;
        return 1;
    });
    QDialog dialog;
    f.BO_SAVING = true;
    EXPECT_EQ(host.ShowOptionDialog(dialog), -1) << "not while a page is being saved";
    EXPECT_EQ(shown, 0);
    f.BO_SAVING = false;
    EXPECT_EQ(host.ShowOptionDialog(dialog), 1);
    EXPECT_EQ(shown, 1);
    SetModalHook(saved);

    host.ShowProgress(QStringLiteral("Writing pages"), 2, 5);
    EXPECT_EQ(f.barStatus->currentMessage(), QStringLiteral("Writing pages (2 / 5)"));
    host.ShowProgress(QString(), 0, 0);
    EXPECT_TRUE(f.barStatus->currentMessage().isEmpty());
}

// The window on a project of one page, that page open in the editors.
class OnePageWindow : public MainWindowTest {
protected:
    TfrmMain &OpenOnePage()
    {
        TfrmMain &f = CreateShown();
        ReplaceTopics({{1, 0}});
        f.LoadVContentsTree();
        f.ContentsTreeReady = true;
        EXPECT_TRUE(f.Host().OpenPage(TMainHost::Tree::Contents, 1));
        f.vtCFocusChanged();
        return f;
    }
    static void Type(TfrmMain &f)
    {
        f.rvScroll->moveCursor(QTextCursor::Start);
        f.rvScroll->InsertText(QStringLiteral("typed text"));
    }
    // The page's stored text as its row holds it.
    static QByteArray StoredText()
    {
        DataSet row(&dm->db);
        row.SetCommandText(QStringLiteral("select RV from Topics where ID=1"));
        row.Open();
        return row.FieldByName(u"RV").AsBytes();
    }
};

TEST_F(OnePageWindow, HostSaveAllWritesTheOpenPageWithoutAsking)
{
    TfrmMain &f = OpenOnePage();
    ASSERT_FALSE(HasFailure());
    Type(f);
    ASSERT_TRUE(f.BO_RV_MODIFIED);
    // A question here would fail the test: the host saves as the Save button does.
    qv::test::AnswererScope answerer;
    EXPECT_TRUE(f.Host().SaveAll());
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());
    EXPECT_FALSE(StoredText().isEmpty()) << "the typed text is in the page's row";
}

// An exception that is no standard one, escaping the save, is said to the author and leaves
// no "already saving" behind: the next save goes ahead and stores the page.
TEST_F(OnePageWindow, ASaveCutShortByAnyExceptionIsReportedAndTheNextSaveRuns)
{
    TfrmMain &f = OpenOnePage();
    ASSERT_FALSE(HasFailure());
    Type(f);
    bool thrown = false;
    dm->ds.BeforePost = [&](DataSet &) {
        if (!std::exchange(thrown, true))
            throw 42;
    };
    {
        qv::test::AnswererScope answerer;
        answerer->ExpectBox(QStringLiteral("an unexpected error"), IDOK);
        f.actSaveExecute();
    }
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(f.BO_SAVE_RUNNING);
    {
        qv::test::AnswererScope answerer;
        EXPECT_TRUE(f.Host().SaveAll());
    }
    dm->ds.BeforePost = nullptr;
    EXPECT_FALSE(StoredText().isEmpty()) << "the second save stored the page";
}

// File > Exit saves first: a save cut short by an exception is said to the author, and the
// window stays open with the page's text in the editor instead of closing over it.
TEST_F(OnePageWindow, AnExitWhoseSaveIsCutShortSaysSoAndKeepsTheWindow)
{
    TfrmMain &f = OpenOnePage();
    ASSERT_FALSE(HasFailure());
    Type(f);
    bool thrown = false;
    dm->ds.BeforePost = [&](DataSet &) {
        if (!std::exchange(thrown, true))
            throw 42;
    };
    {
        qv::test::AnswererScope answerer;
        answerer->ExpectBox(QStringLiteral("an unexpected error"), IDOK);
        f.btnExitClick();
    }
    dm->ds.BeforePost = nullptr;
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.BO_SAVE_RUNNING);
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("typed text")));
}

// A page text that could not be compressed is not stored as an empty page: the save fails and
// says so, the stored page stays as it was, the text stays in the editor and a later save stores it.
TEST_F(OnePageWindow, ACompressionThatFailsLeavesTheStoredPageAndTheEditorsText)
{
    TfrmMain &f = OpenOnePage();
    ASSERT_FALSE(HasFailure());
    const QByteArray before = StoredText();
    Type(f);
    SetPageBlobPackFailureForTesting([] { throw std::bad_alloc(); });
    {
        qv::test::AnswererScope answerer;
        answerer->ExpectBox(QStringLiteral("could not be compressed"), IDOK);
        EXPECT_FALSE(f.Host().SaveAll());
    }
    SetPageBlobPackFailureForTesting(nullptr);
    EXPECT_EQ(StoredText(), before) << "the stored page is as it was";
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("typed text")));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    {
        qv::test::AnswererScope answerer;
        EXPECT_TRUE(f.Host().SaveAll());
    }
    EXPECT_NE(StoredText(), before);
    EXPECT_TRUE(UnCompressStream(StoredText()).size() > 0);
}
