/*
 * Drives the read-only notice of the main window's page editor through real key presses and direct
 * calls. A key in a locked editor shows the panel at once; after a delay a worker fades it out
 * through frames built beforehand in one wide image. The tests follow that path by polling the
 * form's flags and frame counter, then cut it short at different points to check that no worker
 * starts or goes on drawing.
 */
#include "MainWindowFixture.h"
#include "platform/richtext/RichViewEdit.h"

#include <QLabel>
#include <QTest>

using namespace qv;
using qv::test::MainWindowTest;

class FadeTest : public MainWindowTest {
protected:
    TfrmMain &ShownReadOnly()
    {
        TfrmMain &f = CreateShown();
        f.rvScroll->setReadOnly(true);
        NoticeText = LoadStrW(QStringLiteral("IDS_FADE_MSG"));
        return f;
    }
};

TEST_F(FadeTest, AKeyInAReadOnlyEditorShowsTheNoticeAndFadesItIn15Frames)
{
    TfrmMain &f = ShownReadOnly();
    // Taken before the first key, so the later comparison covers both A and B.
    const QString before = f.rvScroll->toPlainText();
    QTest::keyClick(f.rvScroll, Qt::Key_A);
    EXPECT_TRUE(f.pnlFade->isVisible());
    EXPECT_EQ(f.labTopWhite->text(), QStringLiteral("This page is Locked (Read Only)"));
    EXPECT_EQ(f.labTopShadow->text(), f.labTopWhite->text());
    EXPECT_EQ(f.FadeInterval, 92);
    // The fade starts a moment later, the window going on meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(f.FadeActive, 2000);
    EXPECT_FALSE(f.FadeFrames.isNull());
    // The frames lie side by side in one strip, 15 of 576 pixels: 8640 wide, 54 high.
    EXPECT_EQ(f.FadeFrames.size(), QSize(576 * 15, 54));
    // Keys while the notice is up change nothing and neither restart nor prolong the fade.
    QTest::keyClick(f.rvScroll, Qt::Key_B);
    EXPECT_EQ(f.rvScroll->toPlainText(), before);
    QTRY_VERIFY_WITH_TIMEOUT(!f.pnlFade->isVisible(), 10000);
    EXPECT_EQ(f.FadeFramesDrawn, 15);
    QTRY_VERIFY_WITH_TIMEOUT(!f.FadeThreadRunning, 2000);
    EXPECT_FALSE(f.FadeActive);
    // Once gone, the next key shows it again.
    QTest::keyClick(f.rvScroll, Qt::Key_C);
    EXPECT_TRUE(f.pnlFade->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!f.pnlFade->isVisible(), 10000);
}

TEST_F(FadeTest, FramesRunFromAlmostThePanelToAlmostTheBackground)
{
    TfrmMain &f = ShownReadOnly();
    f.ShowNoticePanel();
    f.BuildFadeFrames();
    const QColor bg = f.pnlFade->parentWidget()->palette().color(QPalette::Window);
    const QImage panel = f.pnlFade->grab().toImage();
    // A pixel of the text: frame 14 is near the panel, frame 0 near the background.
    const QPoint p(288, 27);
    // Frame 14 starts at x = 8064, so the point (288, 27) is read at (8352, 27).
    const QColor last = f.FadeFrames.pixelColor(14 * 576 + p.x(), p.y());
    const QColor first = f.FadeFrames.pixelColor(p.x(), p.y());
    const QColor shown = panel.pixelColor(p);
    // The weights of background and panel add up to 1. With a background red of 240 and a text red
    // of 0, frame 0 gives 225 and frame 14 gives 13.
    EXPECT_NEAR(first.red(), qRound(0.937 * bg.red() + 0.063 * shown.red()), 1);
    EXPECT_NEAR(last.red(), qRound(0.055 * bg.red() + 0.945 * shown.red()), 2);
}

TEST_F(FadeTest, AnEditablePageNeverShowsTheNotice)
{
    TfrmMain &f = ShownReadOnly();
    f.rvScroll->setReadOnly(false);
    QTest::keyClick(f.rvScroll, Qt::Key_A);
    EXPECT_FALSE(f.pnlFade->isVisible());
    EXPECT_FALSE(f.FadeThreadRunning);
}

TEST_F(FadeTest, ClosingBeforeTheFadeStartsStartsNone)
{
    TfrmMain &f = ShownReadOnly();
    QTest::keyClick(f.rvScroll, Qt::Key_A);
    EXPECT_TRUE(f.pnlFade->isVisible());
    f.StopFadeThread();
    // Long enough for a start still pending to show itself.
    QTest::qWait(300);
    EXPECT_FALSE(f.FadeThreadRunning);
    EXPECT_FALSE(f.FadeActive);
}

TEST_F(FadeTest, AHiddenPanelStartsNoWorker)
{
    TfrmMain &f = ShownReadOnly();
    f.ShowFadingPanel();
    EXPECT_FALSE(f.FadeThreadRunning);
    EXPECT_TRUE(f.FadeFrames.isNull());
}

TEST_F(FadeTest, ClosingMidFadeEndsTheWorkerWithoutDrawing)
{
    TfrmMain &f = ShownReadOnly();
    QTest::keyClick(f.rvScroll, Qt::Key_A);
    QTRY_VERIFY_WITH_TIMEOUT(f.FadeThreadRunning, 2000);
    QTest::qWait(250);
    const int drawn = f.FadeFramesDrawn;
    EXPECT_LT(drawn, 15);
    // Called directly, so the form still exists and its flags and counter can be read afterwards.
    f.FormDestroy();
    EXPECT_FALSE(f.FadeActive);
    EXPECT_FALSE(f.FadeThreadRunning);
    QTest::qWait(300);
    EXPECT_EQ(f.FadeFramesDrawn, drawn);
    frm.reset();
}
