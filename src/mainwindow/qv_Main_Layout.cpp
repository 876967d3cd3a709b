// Hints, tab clicks, the date picker hook, re-layout, right-to-left pages and the keyboard
// layout names.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_MainRules.h"
#include "platform/forms/Application.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/KeyboardLayout.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QToolBar>

namespace qv {

// Keeps the hexadecimal digits of the layout name and returns the last four, or fewer if there are
// not that many: "0000040C" gives "040C", and a name with no such digit gives an empty string.
QString KeyboardLayoutLanguagePart(const QString &layoutName)
{
    QString hex;
    for (const QChar c : layoutName)
        if (c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F'))
            hex += c;
    hex = hex.trimmed();
    return hex.size() <= 4 ? hex : hex.right(4);
}

// The result has no "0x" in front; mnuFileNewProjectClick adds it and lower-cases the digits
// before it looks up the help language. A failure is logged and ends as an empty string, so a
// caller must be ready for one.
QString TfrmMain::TovinsGetKeyboardLayoutName()
{
    try {
        return KeyboardLayoutLanguagePart(KeyboardLayoutName());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("EXCEPTION: TovinsGetKeyboardLayoutName exception: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

// Cut to 64 characters at most. As with the layout code above, a failure gives an empty string and
// not an exception.
QString TfrmMain::TovinsGetKeyboardLocalizedName()
{
    try {
        return KeyboardLayoutEnglishLanguageName(KeyboardLayoutName()).left(64);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("EXCEPTION: TovinsGetKeyboardLocalizedName exception: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

// A new hint first hides pnlTT, then puts what GetLongHint makes of the application's current hint
// into the status label. An error is logged and goes no further.
void TfrmMain::JvApplication1Hint()
{
    try {
        if (pnlTT)
            pnlTT->hide();
        if (auto *app = TApplication::Instance())
            labStatus->setText(GetLongHint(app->Hint()));
    } catch (const std::exception &e) {
        // Only the status line's hint.
        LogErrorLine(QStringLiteral("TfrmMain.JvApplication1Hint"), What(e));
    }
}

// Returning true marks the event as handled, so QMainWindow does not see it; other event types go
// on to the base class unchanged.
bool TfrmMain::event(QEvent *event)
{
    // Status texts reach labStatus through the application's hint event; the status bar's
    // own message would hide the panes.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

// Builds the tip on the first call and reuses it afterwards; each call sizes and places it again
// and restarts its clock. pcMainTabClick calls it when the translated help text page is shown with
// no language loaded.
void TfrmMain::ShowTranslationsHelpTip()
{
    try {
        if (!AdvAlertWindow1) {
            // A small window at the bottom right of the screen that goes by itself; its link
            // opens the Language Manager. It reads the same in every UI language.
            auto *tip = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            tip->setObjectName(QStringLiteral("AdvAlertWindow1"));
            tip->setFrameShape(QFrame::Box);
            tip->setStyleSheet(QStringLiteral("QFrame#AdvAlertWindow1 { border: 1px solid #002d96; "
                                              "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c4dbfa, stop:1 #a0c0f5); }"));
            tip->setMaximumWidth(410);
            tip->setMinimumSize(300, 100);
            auto *label = new QLabel(tip);
            label->setObjectName(QStringLiteral("labHelpTip"));
            label->setTextFormat(Qt::RichText);
            label->setWordWrap(true);
            label->setText(QStringLiteral("<b>Help Tip</b><br>To add a Translation Language, select the <b>\"Translations\"</b> "
                                          "menu, then <b>\"Language Manager\"</b> then click the <b>\"[Add]\"</b> button.<br>"
                                          " Or you can <a href=\"addnow\">click here</a>."));
            // The anchor text is the href written in the label above, and
            // AdvAlertWindow1AnchorClick compares against that same word, so the two must change
            // together.
            connect(label, &QLabel::linkActivated, this, [this](const QString &anchor) { AdvAlertWindow1AnchorClick(anchor); });
            auto *layout = new QVBoxLayout(tip);
            layout->setContentsMargins(8, 6, 8, 6);
            layout->addWidget(label);
            auto *timer = new QTimer(tip);
            timer->setObjectName(QStringLiteral("timHelpTip"));
            timer->setSingleShot(true);
            timer->setInterval(5000);
            // The timer hides the tip and does not delete it, so AdvAlertWindow1 stays valid for
            // the next call.
            connect(timer, &QTimer::timeout, tip, &QWidget::hide);
            AdvAlertWindow1 = tip;
        }
        // Must come before the move, because the position is worked out from the tip's final width
        // and height.
        AdvAlertWindow1->adjustSize();
        if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            // Leaves a gap of 8 pixels to the usable screen area. For an area of 1920 by 1040 at
            // the origin, right() is 1919 and bottom() is 1039, so a tip of 300 by 100 goes to
            // 1611, 931.
            AdvAlertWindow1->move(area.right() - AdvAlertWindow1->width() - 8, area.bottom() - AdvAlertWindow1->height() - 8);
        }
        AdvAlertWindow1->show();
        AdvAlertWindow1->raise();
        // Starting a timer that is already running begins its interval again, so a tip asked for
        // twice stays the full five seconds after the second call.
        if (auto *timer = AdvAlertWindow1->findChild<QTimer *>(QStringLiteral("timHelpTip")))
            timer->start();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMain.ShowTranslationsHelpTip"), What(e));
    }
}

// Anchors other than "addnow" are ignored. The tip is hidden first because it stays on top of
// other windows and would otherwise remain over what the button click opens.
void TfrmMain::AdvAlertWindow1AnchorClick(const QString &anchor)
{
    if (anchor != u"addnow")
        return;
    if (AdvAlertWindow1)
        AdvAlertWindow1->hide();
    fldTrLanguageButtonClick();
}

// Brings the window in line with the page now shown: the date picker goes away, a starting row or
// node is chosen where there is none, and the find, replace, copy and paste controls are switched
// for that page.
void TfrmMain::pcMainTabClick()
{
    try {
        pnlDatePicker->hide();
        QWidget *active = pcMain->currentWidget();
        // Keeps the current row and takes row 0 only when none is current (currentRow is then -1).
        // An empty grid has no cell to select and is left alone.
        if (active == tsTasks && gridTasks->rowCount() > 0)
            gridTasks->setCurrentCell(gridTasks->currentRow() < 0 ? 0 : gridTasks->currentRow(), 2);
        bool editing = active == tsContentsTopics;
        if (active == tsTranslations && pcTranslations->currentWidget() == tsTrHelpText) {
            editing = true;
            const bool loaded = !fldTrLanguage.isEmpty();
            barTrFormatting->setEnabled(loaded);
            pcTranslations->setEnabled(loaded);
            if (loaded) {
                // The first node is chosen only when nothing has the focus yet, so coming back to
                // the page keeps the author's place. An empty tree has no first node and is
                // skipped.
                VirtualTree *t = pcTrContents->currentWidget() == tsTrContents ? vtTrT : vtTrP;
                if (!t->FocusedNode() && t->GetFirst()) {
                    t->ClearSelection();
                    t->SetSelected(t->GetFirst(), true);
                    t->SetFocusedNode(t->GetFirst());
                }
            } else {
                ShowTranslationsHelpTip();
            }
        }
        const bool stringsPage = active == tsTranslations && pcTranslations->currentWidget() == tsTrStrings;
        // On the translated strings page the find button alone is enabled; the other three need a
        // page that counts as editing. The menu items below follow editing only and make no such
        // exception.
        for (const char *n : {"btnRvFind", "btnReplace", "btnRvCopy", "btnRvPaste"})
            if (auto *w = qobject_cast<QWidget *>(Control(QLatin1String(n))))
                w->setEnabled(editing || (stringsPage && QLatin1String(n) == QLatin1String("btnRvFind")));
        for (const char *n : {"mnuEditFind", "mnuEditReplace", "mnuEditCopy", "mnuEditPaste"})
            if (QAction *a = Action(QLatin1String(n)))
                a->setEnabled(editing);
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("pcMainTabClick exception: ") + m);
        WriteLogLine(QStringLiteral("* pcMainTabClick Exception: ") + m, 3);
    }
}

// Shows the calendar under a date cell that is being edited. It acts only when the current cell
// has an open editor and the mouse event went to a widget inside the grid other than its viewport.
void TfrmMain::AppMessages(QObject *receiver, QMouseEvent *event)
{
    try {
        auto *w = qobject_cast<QWidget *>(receiver);
        if (!w || !gridTasks->isPersistentEditorOpen(gridTasks->currentItem()) || !gridTasks->isAncestorOf(w) ||
            w == gridTasks->viewport())
            return;
        // The event's own position is relative to the widget that received it, so the global
        // position is mapped to the viewport, which is what indexAt expects.
        const QPoint inGrid = gridTasks->viewport()->mapFromGlobal(event->globalPosition().toPoint());
        const QModelIndex cell = gridTasks->indexAt(inGrid);
        pnlDatePicker->hide();
        // Columns 3 to 5 are those that get the calendar. A point outside the cells gives an
        // invalid index with column -1, which fails this test, so the picker simply stays hidden.
        if (cell.column() >= 3 && cell.column() <= 5) {
            QRect r = gridTasks->visualRect(cell);
            // Moves the rectangle down by one default row height plus 2 pixels: a cell at 48 in
            // rows of 24 puts the picker at 74.
            r.moveTop(r.top() + gridTasks->verticalHeader()->defaultSectionSize() + 1 + 1);
            pnlDatePicker->move(gridTasks->viewport()->mapTo(this, r.topLeft()));
            const QDate d = QDate::fromString(gridTasks->item(cell.row(), cell.column())
                                                  ? gridTasks->item(cell.row(), cell.column())->text()
                                                  : QString(),
                                              Qt::ISODate);
            // An empty cell, or text that is not an ISO date, leaves the calendar on the date it
            // showed before.
            if (d.isValid())
                rxCalendar->setSelectedDate(d);
            pnlDatePicker->show();
            pnlDatePicker->raise();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("AppMessages exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Does nothing while the window closes or while DisableResizingCode is set. The notice is centred
// and never gets a negative x: 300 wide over a page of 800 it sits at 250, and over a page
// narrower than itself at 0.
void TfrmMain::FormResize()
{
    if (BO_CLOSING || DisableResizingCode)
        return;
    try {
        // The layouts size the panels; what is left is to keep the notice over the editors
        // and the splitter where it was.
        if (pnlFade && tsRvEdit)
            pnlFade->move(qMax(0, (tsRvEdit->width() - pnlFade->width()) / 2), 60);
        if (splitScrollNonscroll)
            splitScrollNonscroll->setSizes(splitScrollNonscroll->sizes());
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("frmMain.FormResize exception: ") + m);
        WriteLogLine(QStringLiteral("* Exception: frmMain.FormResize: ") + m, 3);
    }
}

// A drag of the splitter can send many resizes in a row. The timer is started only if it is idle,
// so a burst leads to one layout pass, and later events do not postpone it.
void TfrmMain::splitScrollNonscrollResize()
{
    try {
        if (!timerResizeFix->isActive())
            timerResizeFix->start();
    } catch (const std::exception &e) {
        // Only a later layout pass.
        LogErrorLine(QStringLiteral("TfrmMain.splitScrollNonscrollResize"), What(e));
    }
}

void TfrmMain::timerResizeFixTimer()
{
    try {
        // Stopped first, so that each start from splitScrollNonscrollResize gives one pass, even
        // when the form is not loaded yet and the pass is skipped.
        timerResizeFix->stop();
        if (!BO_FormLoaded)
            return;
        pnlRvScrollContainer->updateGeometry();
        rvScroll->updateGeometry();
    } catch (const std::exception &e) {
        // Only a layout pass.
        LogErrorLine(QStringLiteral("TfrmMain.timerResizeFixTimer"), What(e));
    }
}

// Only the exact value "Y" means right to left; an empty or other value sets left to right
// explicitly, which also undoes the direction left by an earlier project.
void TfrmMain::LoadRightToLeftSettings()
{
    try {
        LogMessage(QStringLiteral("LoadRightToLeftSettings"));
        const bool rtl = GetProjectProperty(pp::RightToLeft) == u"Y";
        const Qt::LayoutDirection dir = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        for (QWidget *w : {static_cast<QWidget *>(pcMain), static_cast<QWidget *>(pcLeft), static_cast<QWidget *>(pcRtf),
                           static_cast<QWidget *>(pcIndexProperties)})
            w->setLayoutDirection(dir);
        for (RichViewEdit *e : {rvScroll, rvNonscroll}) {
            // The option is returned by value, so it is changed in a copy and set back; its other
            // settings, such as wrapping, are kept.
            QTextOption o = e->document()->defaultTextOption();
            o.setTextDirection(dir);
            e->document()->setDefaultTextOption(o);
        }
        for (QWidget *w : {static_cast<QWidget *>(vtC), static_cast<QWidget *>(vtI),
                           static_cast<QWidget *>(gridIndexTopicsUsed), static_cast<QWidget *>(gridShowAllKeywords),
                           static_cast<QWidget *>(gridTasks)})
            w->setLayoutDirection(dir);
        // This field exists only once BuildProjectCommands has run.
        if (fldProjectEdit)
            fldProjectEdit->setLayoutDirection(dir);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadRightToLeftSettings exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
