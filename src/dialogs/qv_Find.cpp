/*
 * Builds the find window's buttons and groups at starting positions, and hides the window on
 * Cancel so that its owner can show it again.
 */
#include "dialogs/qv_Find.h"

#include "platform/richtext/RichViewEdit.h"

#include <QGroupBox>
#include <QPushButton>

namespace qv {

TfrmFind::TfrmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    // Placed by the commands (top positions and window height per mode).
    pnlReplace = new QWidget(this);
    pnlReplace->setObjectName(QStringLiteral("pnlReplace"));
    btnReplace = new QPushButton(QStringLiteral("&Replace"), this);
    btnReplace->setObjectName(QStringLiteral("btnReplace"));
    btnReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grpDirection = new QGroupBox(QStringLiteral("Direction"), this);
    grpDirection->setObjectName(QStringLiteral("grpDirection"));
    // Replace and Cancel both start at (280, 40), so the commands that show the window must move
    // or hide one of them.
    btnReplace->move(280, 40);
    btnReplaceAll->move(280, 72);
    btnCancel->move(280, 40);
    grpDirection->setGeometry(8, 72, 260, 56);
    // Cancelled stays true after this; nothing here resets it, so the caller clears it before the
    // next showing.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        hide();
    });
    resize(380, 212);
}

} // namespace qv
