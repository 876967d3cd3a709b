/*
 * Asks a question with a tick box below it and ends with mrOk or mrCancel. The constructor builds
 * the parts with English captions, then FormCreate puts in the UI language. On showing, FormShow
 * measures the wrapped question and changes the height, and the resize event that follows lets
 * layOut place the parts from the new size. The tick is not read here; it stays in the box for the
 * caller.
 */
#include "common/qv_CheckBoxQuestion.h"

#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <exception>

namespace qv {

TfrmCheckBoxQuestion::TfrmCheckBoxQuestion(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmCheckBoxQuestion"));
    setWindowTitle(QStringLiteral("Please Confirm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetPanelColor(this, kFrameColor);
    pnlInner = MakePanel(this, QRect(), kInnerColor, "pnlInner");
    lab = new QLabel(pnlInner);
    lab->setObjectName(QStringLiteral("lab"));
    lab->setWordWrap(true);
    lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pnlStrip = MakePanel(pnlInner, QRect(), kInnerColor, "pnlStrip");
    xbxDontAskAgain = new QCheckBox(QStringLiteral("Please don't ask me this again"), pnlStrip);
    xbxDontAskAgain->setObjectName(QStringLiteral("xbxDontAskAgain"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmCheckBoxQuestion::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCheckBoxQuestion::reject);
    resize(387, 204);
    // Qt holds back the resize event of a hidden window until it is shown, so the first placing is
    // done by hand.
    layOut();
    FormCreate();
}

// When a text fails to load, the captions not yet replaced keep their English form and the box can
// still be answered.
void TfrmCheckBoxQuestion::FormCreate()
{
    try {
        ProcessMessages();
        setWindowTitle(LoadStrW(QStringLiteral("IDS_CONFIRM")));
        xbxDontAskAgain->setText(LoadStrW(QStringLiteral("IDS_DONT_ASK_ME_AGAIN")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCheckBoxQuestion.FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TfrmCheckBoxQuestion::FormShow()
{
    try {
        lab->setWordWrap(true);
        const int h = lab->heightForWidth(339);
        lab->resize(339, h);
        // 134 is the 55 pixels layOut keeps outside the inner panel, 10 above the question, 30 for
        // the strip and a gap of 39. A question 16 high gives a form of 150.
        resize(width(), h + 134);
    } catch (const std::exception &e) {
        // Only the box's size: the question and its answer are untouched.
        LogErrorLine(QStringLiteral("TfrmCheckBoxQuestion.FormShow"), What(e));
    }
}

void TfrmCheckBoxQuestion::btnOKClick() { done(mrOk); }

// Escape and the window's close button also arrive here, so every way out except OK gives
// mrCancel.
void TfrmCheckBoxQuestion::reject() { done(mrCancel); }

void TfrmCheckBoxQuestion::layOut()
{
    // Frame of 10 pixels, the question on top, the tick box strip and the buttons below.
    const int w = width(), h = height();
    pnlInner->setGeometry(10, 10, w - 20, h - 55);
    lab->move(14, 10);
    // Once the width is 339, the height measured by FormShow must survive later layouts, so the
    // label is left alone.
    if (lab->width() != 339)
        lab->resize(339, qMax(lab->height(), 16));
    pnlStrip->setGeometry(0, pnlInner->height() - 30, pnlInner->width(), 30);
    xbxDontAskAgain->setGeometry(14, 5, pnlInner->width() - 28, 20);
    btnOK->setGeometry(w - 180, h - 37, 80, 27);
    btnCancel->setGeometry(w - 92, h - 37, 80, 27);
}

void TfrmCheckBoxQuestion::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    layOut();
}

void TfrmCheckBoxQuestion::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    CentreOnMainWindow(this);
    FormShow();
}

} // namespace qv
