/*
 * Shows a fixed-size, frameless status box over a gradient while a long operation runs elsewhere.
 * The constructor builds the labels, the status group and a hidden cancel button; each show
 * centres the box and loads the translated captions. A click on the button only sets CancelPressed
 * and changes the caption, so stopping is up to the running operation, which has to poll the flag
 * while it keeps events flowing. Nothing here resets the flag, so a box that is used again keeps
 * an earlier cancel until its user clears it.
 */
#include "common/qv_Progress.h"

#include "common/qv_Colors.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace qv {

// Neither creating nor destroying a TfrmProgress changes this pointer; the code that owns the box
// has to assign and clear it.
TfrmProgress *frmProgress = nullptr;

// Qt::Window keeps the box a top-level window even with an owner, which still deletes it. The size
// is fixed, so the children are placed by absolute coordinates and no layout is used.
TfrmProgress::TfrmProgress(QWidget *owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("frmProgress"));
    setFixedSize(414, 148);

    QFont titleFont = font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    // The shadow lies under the title, one pixel right and down.
    labTitleShadow = new QLabel(QStringLiteral("Compiling..."), this);
    labTitleShadow->setObjectName(QStringLiteral("labTitleShadow"));
    labTitleShadow->setGeometry(14, 16, 403, 25);
    labTitleShadow->setAlignment(Qt::AlignCenter);
    labTitleShadow->setFont(titleFont);
    labTitleShadow->setStyleSheet(QStringLiteral("color: yellow"));
    // Sibling widgets stack in the order of their creation, so labTitle must be created after the
    // shadow to be drawn on top of it.
    labTitle = new QLabel(QStringLiteral("Compiling..."), this);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setGeometry(13, 15, 403, 25);
    labTitle->setAlignment(Qt::AlignCenter);
    labTitle->setFont(titleFont);

    grpStatus = new QGroupBox(QStringLiteral("Status"), this);
    grpStatus->setObjectName(QStringLiteral("grpStatus"));
    grpStatus->setGeometry(13, 48, 388, 60);
    labStatus = new QLabel(grpStatus);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    labStatus->setGeometry(10, 22, 368, 30);
    labStatus->setWordWrap(true);

    btnCancelCompile = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancelCompile->setObjectName(QStringLiteral("btnCancelCompile"));
    btnCancelCompile->setGeometry(166, 115, 84, 25);
    // A child hidden explicitly stays hidden when its parent is shown. An operation that can be
    // cancelled has to show the button itself.
    btnCancelCompile->hide();
    connect(btnCancelCompile, &QPushButton::clicked, this, &TfrmProgress::btnCancelCompileClick);
}

void TfrmProgress::SetTitle(const QString &title)
{
    labTitle->setText(title);
    labTitleShadow->setText(title);
}

void TfrmProgress::FormShow()
{
    // FormShow runs inside showEvent, and exceptions must not travel through Qt's event handling,
    // so a missing text is logged and the old caption stays.
    try {
        btnCancelCompile->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        grpStatus->setTitle(LoadStrW(QStringLiteral("IDS_STATUS")));
    } catch (const std::exception &e) {
        // Only the captions.
        LogErrorLine(QStringLiteral("TfrmProgress.FormShow"), What(e));
    }
}

void TfrmProgress::btnCancelCompileClick()
{
    try {
        // Set before the calls that may throw, so that the cancel request survives a failing
        // caption.
        CancelPressed = true;
        btnCancelCompile->setText(LoadStrW(QStringLiteral("IDS_PLEASE_WAIT")));
        ProcessMessages();
    } catch (const std::exception &e) {
        // The cancel is already taken; only its caption failed.
        LogErrorLine(QStringLiteral("TfrmProgress.btnCancelCompileClick"), What(e));
    }
}

void TfrmProgress::FormActivate() { raise(); }
// Raising on deactivation too keeps the box visible when another window of the program is clicked.
void TfrmProgress::FormDeactivate() { raise(); }

void TfrmProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, TColorToQColor(16045499));
    g.setColorAt(1, TColorToQColor(16443352));
    p.fillRect(rect(), g);
}

// Captions are loaded at each show rather than in the constructor, which also puts the normal text
// back on a button left with the waiting caption.
void TfrmProgress::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    CentreOnMainWindow(this);
    FormShow();
}

bool TfrmProgress::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    else if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    // The base class must still get the event: it dispatches to paintEvent, showEvent and the
    // other handlers.
    return QWidget::event(e);
}

} // namespace qv
