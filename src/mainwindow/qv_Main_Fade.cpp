// The read-only notice over the page editors and its fade, paced by a worker thread that
// waits for the GUI thread to draw each frame.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <utility>
#include <chrono>
#include <cmath>

namespace qv {

// Shows the read-only notice over the page editors and fades it into the background in fifteen
// steps. FlashNoticePanel puts the notice up and, after a short delay, has ShowFadingPanel render
// the frames and start a worker. The worker only keeps time: it sleeps, queues DrawNextFadeFrame
// to the GUI thread and waits for it to answer, so widgets are touched on the GUI thread alone.
// FadeActive says whether the fade goes on, and m_fadeMutex with m_fadeCv guards the hand-over of
// a frame. StopFadeThread has to run before the window goes, because the worker uses its members.
void TfrmMain::ShowNoticePanel()
{
    pnlFade->Frame = QImage();
    labTopWhite->setText(NoticeText);
    labTopShadow->setText(NoticeText);
    pnlFade->raise();
    pnlFade->show();
    FadeFrames = QImage();
    FadeFramesDrawn = 0;
}

void TfrmMain::ShowFadingPanel()
{
    try {
        FadeFrameIndex = 0;
        if (!pnlFade->isVisible())
            return;
        BuildFadeFrames();
        FadeActive = true;
        StartFadeThread();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ShowFadingPanel exception: ") + QString::fromUtf8(e.what()));
    }
}

// Renders the fade in advance as one strip of fifteen panel-wide pictures side by side, so drawing
// a frame later is just a copy.
void TfrmMain::BuildFadeFrames()
{
    const int w = pnlFade->width(), h = pnlFade->height();
    // Emptied before the grab, so no picture from an earlier fade is set while the panel is
    // captured.
    pnlFade->Frame = QImage();
    const QImage captured = pnlFade->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const QColor bg = pnlFade->parentWidget() ? pnlFade->parentWidget()->palette().color(QPalette::Window) : Qt::white;
    FadeFrames = QImage(w * 15, h, QImage::Format_RGB888);
    FadeFrames.fill(bg);
    const int bgc[3] = {bg.red(), bg.green(), bg.blue()};
    double alpha = 0.063;
    for (int i = 0; i < 15; ++i) {
        for (int y = 0; y < h && y < captured.height(); ++y) {
            const uchar *src = captured.constScanLine(y);
            // RGB888 takes three bytes a pixel: with w = 200, picture 2 starts at pixel 400, byte
            // 1200 of the row.
            uchar *dst = FadeFrames.scanLine(y) + 3 * (i * w);
            for (int x = 0; x < w && x < captured.width(); ++x)
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = uchar(std::nearbyint((1.0 - alpha) * bgc[c] + alpha * src[3 * x + c]));
        }
        // The notice's share runs from 0.063 in picture 0 to 15 * 0.063 = 0.945 in picture 14.
        alpha += 0.063;
    }
}

void TfrmMain::StartFadeThread()
{
    std::lock_guard<std::mutex> lock(m_fadeMutex);
    if (FadeThreadRunning || FadeFrames.isNull())
        return;
    FadeInterval = 92;
    FadeThreadRunning = true;
    // A finished worker stays joinable, and assigning over a joinable std::thread ends the
    // program. Joining under the lock cannot block for long: the worker clears FadeThreadRunning
    // under this mutex as its last step.
    if (m_fadeThread.joinable())
        m_fadeThread.join();
    try {
        m_fadeThread = std::thread([this] { FadeWorker(); });
    } catch (const std::exception &) {
        FadeFrames = QImage();
        FadeThreadRunning = false;
    }
}

void TfrmMain::FadeWorker()
{
    while (FadeActive) {
        std::this_thread::sleep_for(std::chrono::milliseconds(int(FadeInterval)));
        std::unique_lock<std::mutex> lock(m_fadeMutex);
        if (!FadeActive)
            break;
        // Set before the call is queued; the GUI thread cannot clear it until the wait below
        // releases the mutex.
        m_framePending = true;
        QMetaObject::invokeMethod(this, [this] { DrawNextFadeFrame(); }, Qt::QueuedConnection);
        // Wait until the GUI thread has drawn the frame, or the fade has been stopped.
        m_fadeCv.wait(lock, [this] { return !m_framePending || !FadeActive; });
    }
    std::lock_guard<std::mutex> lock(m_fadeMutex);
    FadeThreadRunning = false;
}

void TfrmMain::DrawNextFadeFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_fadeMutex);
        // Cleared even when the fade has been stopped, so the worker is released either way.
        m_framePending = false;
    }
    m_fadeCv.notify_all();
    if (!FadeActive)
        return;
    if (!FadeFrames.isNull()) {
        const int w = pnlFade->width();
        // The strip is read backwards: index 0 takes picture 14, the strongest, and index 14 takes
        // picture 0, the faintest.
        pnlFade->Frame = FadeFrames.copy((14 - FadeFrameIndex) * w, 0, w, pnlFade->height());
        pnlFade->repaint();
        ++FadeFramesDrawn;
    }
    ++FadeFrameIndex;
    if (FadeFrameIndex > 14) {
        FadeFrameIndex = 0;
        FadeActive = false;
        m_fadeCv.notify_all();
        if (pnlFade->isVisible())
            pnlFade->hide();
        pnlFade->Frame = QImage();
        if (pnlTT && pnlTT->isVisible())
            pnlTT->hide();
    }
}

void TfrmMain::StopFadeThread()
{
    m_fadeStartPending = false;
    {
        std::lock_guard<std::mutex> lock(m_fadeMutex);
        // Changed under the mutex so the worker cannot miss it between testing its condition and
        // going to sleep. The join below blocks the GUI thread, which then draws no frame, so this
        // flag is what ends the worker's wait.
        FadeActive = false;
    }
    m_fadeCv.notify_all();
    // The worker wakes within one interval, finds the fade stopped and ends without drawing.
    if (m_fadeThread.joinable())
        m_fadeThread.join();
}

void TfrmMain::rvScrollKeyUp()
{
    if (!rvScroll->isReadOnly() || pnlFade->isVisible())
        return;
    FlashNoticePanel();
}

void TfrmMain::FlashNoticePanel()
{
    ShowNoticePanel();
    // One flag serves all timers: of two flashes within 120 ms, the first timer to fire takes it
    // and the second does nothing.
    m_fadeStartPending = true;
    QTimer::singleShot(120, this, [this] {
        // A fade stopped meanwhile (the window closing) does not start again.
        if (std::exchange(m_fadeStartPending, false))
            ShowFadingPanel();
    });
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A held key sends repeated releases; only the real one brings up the notice. The event still
    // goes on to the editor.
    if (watched == rvScroll && event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        rvScrollKeyUp();
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qv
