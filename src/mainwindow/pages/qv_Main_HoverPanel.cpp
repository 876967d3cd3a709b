// The snapshot panel over the contents tree: after the mouse has kept still over an entry's
// text for 1.5 s, a small panel under the entry shows its help ID, context string, last
// change, title, status and the project it is referenced from. It closes after a few seconds,
// or soon after the mouse leaves the entry. The waits are timers, never nested loops.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace qv {

namespace {


// A chain of timers leads from a hot entry to a closed panel. A hot change starts timerVTCHints,
// which starts timHintStill; that one counts still passes and opens the panel, timHint follows
// after a short delay, and timHintOpen closes the panel on request or when its passes run out.
// They share the last mouse position, the entry's text rectangle and BO_HINT_HIDE_REQUEST, with
// positions in the tree viewport's coordinates. ConnectHoverPanel has to run first, as it makes
// the widgets, timers and handlers.
constexpr int kRowHeight = 19;

// Mouse moves over the panel or the editor side close the panel.
class HintPanelWatcher : public QObject {
public:
    HintPanelWatcher(TfrmMain &main, QObject *parent) : QObject(parent), m_main(main) {}

protected:
    // The result is false in each case, so the watched widgets still get their events. A move just
    // sets the request flag, which timHintOpen sees on its next pass, while leaving the panel or
    // entering the right side hides it at once.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            // Moves on pnlCntRight itself are not counted, since entering it already hides the
            // panel.
            if (watched != m_main.pnlCntRight)
                m_main.BO_HINT_HIDE_REQUEST = true;
            break;
        case QEvent::Leave:
            if (watched == m_main.pnlTT || watched == m_main.pnlTTx) {
                m_main.BO_HINT_HIDE_REQUEST = true;
                m_main.HideHintPanel();
            }
            break;
        case QEvent::Enter:
            if (watched == m_main.pnlCntRight)
                m_main.HideHintPanel();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window is also the watcher's parent, so the reference stays valid as long as the watcher
    // lives.
    TfrmMain &m_main;
};

// The label belongs to its parent widget. A null name is for captions that need no lookup later.
QLabel *Label(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setGeometry(left, top, width, kRowHeight);
    return l;
}

} // namespace

// pnlTTx doubles as the sign that the panel has been built, so a second call does nothing. Without
// the outer pnlTT there is nothing to build on.
void TfrmMain::ConnectHoverPanel()
{
    if (pnlTTx || !pnlTT)
        return;
    // The outer panel is 4 pixels larger each way than the inner 337 by 109, which leaves room for
    // the shadow shifted by 4.
    pnlTT->resize(341, 113);
    // Made before pnlTTx so that it lies beneath it; later siblings are stacked on top.
    auto *shadow = new QWidget(pnlTT);
    shadow->setObjectName(QStringLiteral("pnlTTxShadow"));
    shadow->setGeometry(4, 4, 337, 109);
    shadow->setAutoFillBackground(true);
    shadow->setStyleSheet(QStringLiteral("background-color: rgba(128, 128, 128, 180);"));
    pnlTTx = new QWidget(pnlTT);
    pnlTTx->setObjectName(QStringLiteral("pnlTTx"));
    pnlTTx->setGeometry(0, 0, 337, 109);
    pnlTTx->setAutoFillBackground(true);
    // The selector keeps the colour on the panel itself instead of passing it to the labels
    // inside.
    pnlTTx->setStyleSheet(QStringLiteral("#pnlTTx { background-color: rgb(234, 235, 251); }"));
    Label(pnlTTx, nullptr, QStringLiteral("HelpID:"), 0, 0, 96);
    labTTHelpID = Label(pnlTTx, "labTTHelpID", QString(), 97, 0, 240);
    Label(pnlTTx, nullptr, LoadStrWDef(QStringLiteral("IDS_CONTEXT_STRING"), QStringLiteral("Context String")) + QLatin1Char(':'), 0, 18, 96);
    labTTContextString = Label(pnlTTx, "labTTContextString", QString(), 97, 18, 240);
    // The captions of the panel's rows are the text table's latSP_ labels (made with the
    // window's other table controls), so that they read in the author's language.
    auto caption = [this](const char *name, QWidget *parent, const QString &english, int top) {
        // If the table has no such label, a plain one with the English text is made.
        auto *l = qobject_cast<QLabel *>(Control(QLatin1String(name)));
        if (!l)
            return Label(parent, name, english, 0, top, 96);
        if (QWidget *old = l->parentWidget(); old && old->layout())
            old->layout()->removeWidget(l);
        l->setParent(parent);
        l->setGeometry(0, top, 96, kRowHeight);
        // Changing the parent hides a widget, so it has to be shown again.
        l->show();
        return l;
    };
    caption("latSP_LastModified", pnlTTx, QStringLiteral("Last Modified:"), 36);
    labTTModified = Label(pnlTTx, "labTTModified", QString(), 97, 36, 240);
    caption("latSP_Title", pnlTTx, QStringLiteral("Title:"), 54);
    labTTTitle = Label(pnlTTx, "labTTTitle", QString(), 97, 54, 240);
    // The status and reference rows have containers of their own, so FillHintPanel can hide or
    // move each as one piece.
    pnlSP_Status = new QWidget(pnlTTx);
    pnlSP_Status->setObjectName(QStringLiteral("pnlSP_Status"));
    pnlSP_Status->setGeometry(0, 72, 337, kRowHeight);
    caption("latSP_Status", pnlSP_Status, QStringLiteral("Status:"), 0);
    auto *statusCaption = new QWidget(pnlSP_Status);
    statusCaption->setObjectName(QStringLiteral("pnlSP_Status_Caption"));
    statusCaption->setGeometry(97, 0, 240, kRowHeight);
    auto *statusImage = new QLabel(statusCaption);
    statusImage->setObjectName(QStringLiteral("btnSP_StatusImage"));
    statusImage->setGeometry(0, 1, 16, 16);
    labTTStatusCaption = Label(statusCaption, "labTTStatusCaption", QString(), 21, 0, 219);
    pnlSP_Ref = new QWidget(pnlTTx);
    pnlSP_Ref->setObjectName(QStringLiteral("pnlSP_Ref"));
    pnlSP_Ref->setGeometry(0, 90, 337, kRowHeight);
    caption("latSP_Referenced", pnlSP_Ref, QStringLiteral("Referenced:"), 0);
    labTTReferenced = Label(pnlSP_Ref, "labTTReferenced", QString(), 97, 0, 240);
    pnlTT->hide();

    timerVTCHints = new QTimer(this);
    timerVTCHints->setObjectName(QStringLiteral("timerVTCHints"));
    timerVTCHints->setInterval(10);
    connect(timerVTCHints, &QTimer::timeout, this, [this] { timerVTCHintsTimer(); });
    timHint = new QTimer(this);
    timHint->setObjectName(QStringLiteral("timHint"));
    timHint->setInterval(300);
    connect(timHint, &QTimer::timeout, this, [this] { timHintTimer(); });
    timHintStill = new QTimer(this);
    timHintStill->setInterval(20);
    // Any change of position ends the count, and just another hot change begins a new one. With 75
    // passes of 20 ms the panel opens after 1500 ms.
    connect(timHintStill, &QTimer::timeout, this, [this] {
        const QPoint p = HintCursorPos();
        if (p != QPoint(HintMouseX, HintMouseY)) {
            timHintStill->stop();
            return;
        }
        if (++HintStillPasses < 75)
            return;
        timHintStill->stop();
        try {
            BO_HINT_HIDE_REQUEST = true;
            VirtualNode *node = vtC->GetNodeAt(p);
            const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node);
            if (!rec)
                return;
            if (pnlTT->isVisible() && labTTHelpID->text() == rec->HelpID)
                return; // already open for this entry
            // The rectangle is narrowed to the text by 18 pixels for each image in use. With both
            // and a left edge of 40 the text starts at 76, so a pointer resting at 60, over the
            // icons, opens nothing.
            QRect r = vtC->GetDisplayRect(node, 0);
            // The text starts after the state image and the icon.
            int decorations = 0;
            if (BO_SHOW_STATUS_IMAGES && !imgStatusImages.isEmpty())
                decorations += 18;
            if (!imgCustom.isEmpty())
                decorations += 18;
            r.setLeft(r.left() + decorations);
            HintNodeRect = r;
            if (p.x() < HintNodeRect.left())
                return;
            // The old panel is hidden before its labels are refilled, so it never shows the new
            // entry at the old place.
            HideHintPanel();
            const int height = FillHintPanel(node);
            // The place is converted to the coordinates of the panel's parent. An entry scrolled
            // out to the left has a negative left edge, which is raised to 0.
            const QPoint at = vtC->viewport()->mapTo(pnlTT->parentWidget(),
                                                     QPoint(std::max(0, HintNodeRect.left()), HintNodeRect.top() + 51));
            pnlTTx->resize(pnlTTx->width(), height);
            if (QWidget *shadow = pnlTT->findChild<QWidget *>(QStringLiteral("pnlTTxShadow")))
                shadow->resize(shadow->width(), height);
            pnlTT->setGeometry(at.x(), at.y(), pnlTT->width(), height + 4);
            // Cleared after the old panel is gone and before the new one opens; a request left
            // standing would close the new panel on the first pass of timHintOpen.
            BO_HINT_HIDE_REQUEST = false;
            pnlTT->show();
            pnlTT->raise();
            timHint->start();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("timerVTCHintsTimer exception: ") + What(e));
        }
    });
    timHintOpen = new QTimer(this);
    timHintOpen->setInterval(200);
    connect(timHintOpen, &QTimer::timeout, this, [this] {
        // A standing request closes the panel without using up a pass.
        if (BO_HINT_HIDE_REQUEST || --HintOpenPassesLeft <= 0) {
            timHintOpen->stop();
            HideHintPanel();
        }
    });

    // A position source that is already set is kept. It must return viewport coordinates, because
    // the result is compared with the stored mouse position.
    if (!HintCursorPos)
        HintCursorPos = [this] { return vtC->viewport()->mapFromGlobal(QCursor::pos()); };
    vtC->setMouseTracking(true);
    vtC->viewport()->setMouseTracking(true);
    vtC->SetHotTrack(true);
    vtC->OnHotChange = [this](VirtualTree *, PVirtualNode, PVirtualNode) { vtCHotChange(); };
    // An earlier mouse handler is kept and called first, so the panel adds to it rather than
    // replacing it.
    const auto previousMove = vtC->OnMouseMove;
    vtC->OnMouseMove = [this, previousMove](VirtualTree *t, Qt::MouseButtons b, Qt::KeyboardModifiers m, const QPoint &p) {
        if (previousMove)
            previousMove(t, b, m, p);
        vtCMouseMove(p);
    };
    auto *watcher = new HintPanelWatcher(*this, this);
    pnlTT->setMouseTracking(true);
    pnlTTx->setMouseTracking(true);
    pnlTT->installEventFilter(watcher);
    pnlTTx->installEventFilter(watcher);
    // The search covers nested widgets too, so it must come after the labels and moved captions
    // are in place. Tracking is needed for moves without a pressed button to be reported.
    for (QLabel *l : pnlTTx->findChildren<QLabel *>()) {
        l->setMouseTracking(true);
        l->installEventFilter(watcher);
    }
    if (pnlCntRight)
        pnlCntRight->installEventFilter(watcher);
    // Mouse moves over the page editors ask an open panel to close as well.
    for (RichViewEdit *editor : {rvScroll, rvNonscroll})
        if (editor && editor->viewport())
            editor->viewport()->installEventFilter(watcher);
}

// Starting a running timer restarts its wait, so quick passes over several entries lead to one
// check after the last of them.
void TfrmMain::vtCHotChange()
{
    if (!BO_FormLoaded || !BO_SNAPSHOT_HINTS || !timerVTCHints)
        return;
    timerVTCHints->start();
}

void TfrmMain::vtCMouseMove(const QPoint &pos)
{
    if (!BO_FormLoaded || !BO_SNAPSHOT_HINTS)
        return;
    // The position is stored even with no panel open, because the stillness checks compare the
    // cursor with it.
    HintMouseX = pos.x();
    HintMouseY = pos.y();
    if (!pnlTT || !pnlTT->isVisible())
        return;
    // With a text edge of 76, x = 70 asks for closing and x = 71 does not. These moves wait for
    // the next pass of timHintOpen, while the top and right edges of the tree hide the panel
    // immediately.
    if (pos.x() < HintNodeRect.left() - 5 || pos.y() < HintNodeRect.top())
        BO_HINT_HIDE_REQUEST = true;
    else if (pos.y() <= 2 || pos.x() >= vtC->width() - 4)
        HideHintPanel();
}

void TfrmMain::timerVTCHintsTimer()
{
    if (!timerVTCHints)
        return;
    timerVTCHints->stop();
    if (!BO_FormLoaded || !BO_SNAPSHOT_HINTS)
        return;
    try {
        // If the cursor is no longer where the last reported move left it, the mouse is still
        // moving and no count is begun.
        if (HintCursorPos() != QPoint(HintMouseX, HintMouseY))
            return;
        HintStillPasses = 0;
        timHintStill->start();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("timerVTCHintsTimer exception: ") + What(e));
    }
}

void TfrmMain::timHintTimer()
{
    try {
        timHint->stop();
        // Turns seconds into passes of 200 ms: 3 seconds give 15 passes. At least one is kept, so
        // a setting of 0 still closes the panel on the first pass.
        HintOpenPassesLeft = std::max(1, I_HINT_SECONDS * 1000 / 200);
        timHintOpen->start();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("timHintTimer exception: ") + What(e));
        LogMessage(QStringLiteral("* timHintTimer Exception: ") + What(e));
    }
}

void TfrmMain::HideHintPanel()
{
    try {
        if (pnlTT && pnlTT->isVisible())
            pnlTT->hide();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("HideHintPanel exception: ") + What(e));
        LogMessage(QStringLiteral("* HideHintPanel Exception: ") + What(e));
    }
}

// Fills the labels and returns the height the inner panel needs, which the caller uses to size it.
// The lookups move dsTGeneric and dsRegister to the rows they find.
int TfrmMain::FillHintPanel(VirtualNode *node)
{
    const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node);
    if (!rec)
        return 73;
    labTTHelpID->setText(rec->HelpID);
    labTTTitle->setText(rec->Title);
    labTTContextString->setText(rec->ContextString);
    // Without a matching row the date is cleared, so that of an earlier entry does not stay.
    if (dm && dm->dsTGeneric.Active() && dm->dsTGeneric.Locate(QStringLiteral("ID"), rec->TableID))
        labTTModified->setText(QLocale::system().toString(dm->dsTGeneric.FieldByName(u"ModifiedDateTime").AsDateTime(),
                                                          QLocale::ShortFormat));
    else
        labTTModified->clear();
    bool ok = false;
    // The status is kept as text in SecondText and counts from 1, while the lists count from 0:
    // status 3 takes the caption and image at index 2. Text that is no number, or outside 1 to 20,
    // sets neither.
    const int status = rec->SecondText.trimmed().toInt(&ok);
    if (BO_SHOW_STATUS_IMAGES && ok && status >= 1 && status <= 20) {
        labTTStatusCaption->setText(StatusImageCaptions.value(status - 1));
        if (auto *image = pnlSP_Status->findChild<QLabel *>(QStringLiteral("btnSP_StatusImage")))
            image->setPixmap(imgStatusImages.value(status - 1).pixmap(16, 16));
    }
    // Menu captions carry accelerator marks; "& " is a real ampersand.
    const QString caption = labTTStatusCaption->text();
    // "&Draft" becomes "Draft", while "Text & Art" stays as it is.
    if (caption.contains(QLatin1Char('&')) && !caption.contains(QStringLiteral("& ")))
        labTTStatusCaption->setText(QString(caption).remove(QLatin1Char('&')));
    const bool referenced = rec->ReferencedProject >= 1;
    // Rows start 18 pixels apart and are 19 high, so the height is the last row's top plus 19: 54
    // gives 73, 72 gives 91 and 90 gives 109. With the status row hidden, the reference row moves
    // up from 90 to 72.
    int height = 73;
    if (BO_SHOW_STATUS_IMAGES) {
        pnlSP_Status->show();
        pnlSP_Ref->move(0, 90);
        height = referenced ? 109 : 91;
    } else {
        pnlSP_Status->hide();
        pnlSP_Ref->move(0, 72);
        height = referenced ? 91 : 73;
    }
    pnlSP_Ref->setVisible(referenced);
    // The register is asked just for referenced entries; the row is hidden for the others.
    if (referenced && dm && dm->dsRegister.Active() &&
        dm->dsRegister.Locate(QStringLiteral("ID"), rec->ReferencedProject))
        labTTReferenced->setText(dm->dsRegister.FieldByName(u"ReferencedProject").AsString());
    return height;
}

} // namespace qv
