/*
 * Asks for one line of text in a small fixed-size dialog. The constructor builds the controls and
 * then loads the translated captions; each show centres the box and sets the help tooltip. OK
 * closes it with mrOk only when the edit holds text, while Cancel, Esc and the title bar's close
 * button all end in reject() with mrCancel. Failing text lookups are logged and the dialog stays
 * usable.
 */
#include "common/qv_GetResponse.h"

#include "common/qv_FormParts.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "common/qv_Log.h"
#include "platform/system/Exception.h"

namespace qv {

TfrmGetResponse::TfrmGetResponse(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmGetResponse"));
    setWindowTitle(QStringLiteral("Get Response Generic Dialog"));
    // CustomizeWindowHint switches the default title-bar hints off, so just the parts named here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(320, 102);
    SetPanelColor(this, kFrameColor);

    pnlInner = MakePanel(this, QRect(10, 10, 300, 52), kInnerColor, "pnlInner");
    pnlBottom = MakePanel(this, QRect(0, 62, 320, 40), kFrameColor, "pnlBottom");

    lblTitle = new QLabel(QStringLiteral("Title:"), pnlInner);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(8, 4, 284, 16);
    // Created before the edit, so it lies beneath it; offset by 2 pixels each way, it shows as a
    // strip on the right and bottom.
    shpShadow = MakePanel(pnlInner, QRect(10, 24, 284, 22), QColorToTColor(QColor(192, 192, 192)), "shpShadow");
    editText = new TTntRwEdit(pnlInner);
    editText->setObjectName(QStringLiteral("editText"));
    editText->setGeometry(8, 22, 284, 22);

    btnHelp = new QToolButton(pnlBottom);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setGeometry(10, 8, 24, 24);
    btnHelp->hide();
    btnOK = new QPushButton(QStringLiteral("&OK"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(150, 8, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(235, 8, 75, 25);

    connect(btnOK, &QPushButton::clicked, this, &TfrmGetResponse::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGetResponse::reject);
    editText->setFocus();
    // Must come after both buttons exist, because it sets their captions.
    FormCreate();
}

void TfrmGetResponse::FormCreate()
{
    try {
        ProcessMessages();
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &e) {
        // Only the captions: the buttons keep their English words.
        LogErrorLine(QStringLiteral("TfrmGetResponse.FormCreate"), What(e));
    }
}

void TfrmGetResponse::FormShow()
{
    try {
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    } catch (const std::exception &e) {
        // Only a tooltip.
        LogErrorLine(QStringLiteral("TfrmGetResponse.FormShow"), What(e));
    }
}

void TfrmGetResponse::btnOKClick()
{
    try {
        // Only empty text is refused; a single blank counts as an answer.
        if (!editText->text().isEmpty()) {
            done(mrOk);
            return;
        }
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PLEASE_ENTER_TEXT"), QString(), MB_OK, this);
    } catch (const std::exception &e) {
        // The box stays open, so nothing is taken as answered.
        LogErrorLine(QStringLiteral("TfrmGetResponse.btnOKClick"), What(e));
    }
}

// Overridden so that every dismissal returns mrCancel.
void TfrmGetResponse::reject() { done(mrCancel); }

void TfrmGetResponse::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // No owner is passed, so the main window is the reference even when the constructor got
    // another owner.
    CentreOnMainWindow(this);
    FormShow();
}

} // namespace qv
