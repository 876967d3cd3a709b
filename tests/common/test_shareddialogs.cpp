// The shared dialogs: sizes, texts from the UI tables, and behaviour.

#include "common/qv_CheckBoxQuestion.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Notice.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"

#include "ScriptedAnswerer.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// Points the global text table pointers at lists owned by the fixture, so that the dialogs under
// test take their captions from the English table. The old pointers are put back after each test,
// because the lists die with the fixture and would leave the globals dangling.
class SharedDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the load, which can fail: TearDown runs even after a failed assertion here
        // and needs the old values.
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        // Only ui is filled; en stays an empty list in these tests.
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
    }
    void TearDown() override
    {
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
};

TEST_F(SharedDialogsTest, GetResponseRefusesAnEmptyAnswerAndStaysOpen)
{
    TfrmGetResponse dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Get Response Generic Dialog"));
    EXPECT_EQ(dlg.size(), QSize(320, 102));
    EXPECT_EQ(dlg.lblTitle->text(), QStringLiteral("Title:"));
    EXPECT_EQ(dlg.editText->width(), 284);
    EXPECT_EQ(dlg.btnOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dlg.btnCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(dlg.btnOK->isDefault());
    EXPECT_TRUE(dlg.btnHelp->isHidden());
    // Called by hand because the dialog is never shown in this test; the Help tooltip is checked
    // after it.
    dlg.FormShow();
    EXPECT_EQ(dlg.btnHelp->toolTip(), QStringLiteral("Help"));

    // Neither OK nor Cancel gives -1, so finding it unchanged after the click proves that the
    // dialog was not closed.
    dlg.setResult(-1);
    // The expected warning box has to be announced before the click that raises it, since the box
    // is answered during that call.
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Please type in some text or click on Cancel to exit"), IDOK,
                                         QStringLiteral("Warning"));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), -1) << "the dialog stays open";

    dlg.editText->setText(QStringLiteral("Neues Kapitel"));
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), int(mrOk));
}

TEST_F(SharedDialogsTest, GetResponseCancelAndEscapeGiveTheCancelResult)
{
    TfrmGetResponse dlg;
    dlg.editText->setText(QStringLiteral("kept"));
    dlg.btnCancel->click();
    EXPECT_EQ(dlg.result(), int(mrCancel));

    TfrmGetResponse dlg2;
    dlg2.show();
    // Escape goes through the real key handling of a shown dialog and must end in the same result
    // as the Cancel button.
    QTest::keyClick(&dlg2, Qt::Key_Escape);
    EXPECT_EQ(dlg2.result(), int(mrCancel));
}

TEST_F(SharedDialogsTest, NoticeShowsTheNavigationTexts)
{
    TfrmNotice n;
    EXPECT_EQ(n.size(), QSize(377, 108));
    EXPECT_TRUE(n.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(n.windowTitle(), QStringLiteral("Notice"));
    EXPECT_EQ(n.labTitle->size(), QSize(348, 25));
    EXPECT_EQ(n.labNotice->size(), QSize(336, 44));
    EXPECT_TRUE(n.labNotice->wordWrap());
    // The two navigation texts are checked only after this call, while size, flags and window
    // title hold from construction.
    n.FormShow();
    EXPECT_EQ(n.labTitle->text(), QStringLiteral("Loading Navigation View"));
    EXPECT_TRUE(n.labNotice->text().startsWith(QStringLiteral("Because this is the first time")));
}

TEST_F(SharedDialogsTest, ProgressBoxCancelSetsTheFlagAndSaysPleaseWait)
{
    TfrmProgress p;
    EXPECT_EQ(p.size(), QSize(414, 148));
    EXPECT_EQ(p.windowTitle(), QStringLiteral("frmProgress"));
    EXPECT_EQ(p.Tag, 99);
    EXPECT_EQ(p.labTitle->geometry(), QRect(13, 15, 403, 25));
    // The shadow has the size of the title and lies one pixel further right and down, so (13, 15)
    // becomes (14, 16).
    EXPECT_EQ(p.labTitleShadow->geometry(), QRect(14, 16, 403, 25));
    EXPECT_EQ(p.labTitle->text(), QStringLiteral("Compiling..."));
    EXPECT_EQ(p.btnCancelCompile->geometry().topLeft(), QPoint(166, 115));
    EXPECT_EQ(p.btnCancelCompile->width(), 84);
    // The button starts hidden; code that allows cancelling has to show it, as is done below.
    EXPECT_TRUE(p.btnCancelCompile->isHidden());
    EXPECT_FALSE(p.CancelPressed);
    p.FormShow();
    EXPECT_EQ(p.btnCancelCompile->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(p.grpStatus->title(), QStringLiteral("Status"));

    p.SetTitle(QStringLiteral("Importing..."));
    // SetTitle must change the shadow along with the title, or the old text would show behind the
    // new one.
    EXPECT_EQ(p.labTitleShadow->text(), QStringLiteral("Importing..."));
    p.btnCancelCompile->show();
    p.btnCancelCompileClick();
    // A second, impatient click must change nothing: the flag stays set and the caption stays as
    // it is.
    p.btnCancelCompileClick();
    EXPECT_TRUE(p.CancelPressed);
    EXPECT_EQ(p.btnCancelCompile->text(), QStringLiteral("Please wait"));
}

TEST_F(SharedDialogsTest, CheckBoxQuestionGrowsWithItsQuestion)
{
    TfrmCheckBoxQuestion q;
    EXPECT_EQ(q.size(), QSize(387, 204));
    EXPECT_EQ(q.windowTitle(), QStringLiteral("Please Confirm"));
    EXPECT_EQ(q.xbxDontAskAgain->text(), QStringLiteral("Please don't show me this again"));
    EXPECT_FALSE(q.xbxDontAskAgain->isChecked());
    EXPECT_EQ(q.btnOK->text(), QStringLiteral("&OK"));

    q.lab->setText(QStringLiteral("One line."));
    q.FormShow();
    const int shortHeight = q.height();
    EXPECT_EQ(q.lab->width(), 339);
    // The form's height is the label's height plus a fixed 134 for the rest, so a label 40 high
    // gives a form 174 high.
    EXPECT_EQ(shortHeight, q.lab->height() + 134);

    q.lab->setText(QStringLiteral("A question that goes on and on, long enough to wrap over several lines of the "
                                  "label so that the form must grow to show all of it above the tick box.\nAnd a "
                                  "second paragraph."));
    // Running it again must measure the new text afresh, not keep the height found for the short
    // one.
    q.FormShow();
    EXPECT_GT(q.height(), shortHeight);
    EXPECT_EQ(q.height(), q.lab->height() + 134);
    // pnlInner's offset is on both sides and cancels out: the label's last pixel row may not lie
    // below the top of pnlStrip.
    EXPECT_LE(q.lab->geometry().bottom() + q.pnlInner->y(), q.pnlInner->y() + q.pnlStrip->y()) << "above the tick box";

    q.btnOKClick();
    EXPECT_EQ(q.result(), int(mrOk));
    // A later reject replaces the result left by OK.
    q.reject();
    EXPECT_EQ(q.result(), int(mrCancel));
}

} // namespace
