/*
 * Asks for a page title and whether the change should also reach the non-scrolling region and the
 * index. The constructor builds, captions, sizes and centres the dialog; SetPageKind then limits
 * the two boxes, and the first showing places the caret and adds any text typed beforehand. The
 * dialog changes no page itself: it answers mrOk or mrCancel, and the choices remain in its
 * widgets.
 */
#include "dialogs/qv_ChangeTitle.h"

#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

TfrmChangeTitle::TfrmChangeTitle(QWidget *parent) : QDialog(parent ? parent : MainWindow())
{
    setObjectName(QStringLiteral("TfrmChangeTitle"));
    auto *root = new QVBoxLayout(this);
    labTitle = new QLabel(this);
    fldTitle = new QLineEdit(this);
    fldTitle->setObjectName(QStringLiteral("fldTitle"));
    xbxUpdateNonscroll = new QCheckBox(this);
    xbxUpdateNonscroll->setObjectName(QStringLiteral("xbxUpdateNonscroll"));
    xbxUpdateNonscroll->setChecked(true);
    xbxUpdateIndex = new QCheckBox(this);
    xbxUpdateIndex->setObjectName(QStringLiteral("xbxUpdateIndex"));
    xbxUpdateIndex->setChecked(true);
    root->addWidget(labTitle);
    root->addWidget(fldTitle);
    root->addWidget(xbxUpdateNonscroll);
    root->addWidget(xbxUpdateIndex);
    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    // With auto-default off, Help and Cancel do not take over as default button, so Enter in the
    // title field goes to OK.
    btnHelp->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The dialog has no help page of its own: the program's help opens at its start.
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(0, this); });
    // The captions must be set before sizeHint() is read, because the height depends on them, and
    // the size must be fixed before the dialog is centred.
    FormCreate();
    setFixedSize(460, sizeHint().height());
    CentreOnMainWindow(this);
}

void TfrmChangeTitle::FormCreate()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_CHANGE_TITLE")));
        labTitle->setText(LoadStrW(QStringLiteral("IDS_TITLE")) + QStringLiteral(":"));
        xbxUpdateNonscroll->setText(LoadStrW(QStringLiteral("IDS_UPDATE_NONSCROLL_TITLE")));
        xbxUpdateIndex->setText(LoadStrW(QStringLiteral("IDS_UPDATE_INDEX")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmChangeTitle.FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TfrmChangeTitle::SetPageKind(int pageKind)
{
    // Kind 2 clears and disables both boxes. Other kinds only enable them: after a call with 2, a
    // call with 1 leaves them usable but still unticked.
    const bool applies = pageKind != 2;
    for (QCheckBox *b : {xbxUpdateNonscroll, xbxUpdateIndex}) {
        if (!applies)
            b->setChecked(false);
        b->setEnabled(applies);
    }
}

void TfrmChangeTitle::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After the dialog's first focus-in, which selects the whole title and would let the
    // next key replace it.
    QTimer::singleShot(0, this, [this] {
        // The flag is tested when the timer fires, so two show events queued close together still
        // lead to one FormShow. Passing this as context drops the call if the dialog is destroyed
        // first.
        if (!m_shown)
            FormShow();
    });
}

void TfrmChangeTitle::FormShow()
{
    m_shown = true;
    fldTitle->setFocus();
    // Setting the caret also removes the selection, which insert() would otherwise replace. With
    // the title "Setup", CaretPosition 5 and TypedText "S", the field becomes "Setups".
    fldTitle->setCursorPosition(CaretPosition);
    if (!TypedText.isEmpty())
        fldTitle->insert(TypedText.toLower());
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmChangeTitle::btnOKClick() { done(mrOk); }

// Escape and the window's close button arrive here, so they give the same answer as the Cancel
// button.
void TfrmChangeTitle::reject() { done(mrCancel); }

} // namespace qv
