/*
 * Builds a small question dialog in its constructor: a word-wrapped message, two option boxes and
 * an OK/Cancel pair. The message label is created without text, so whoever opens the dialog fills
 * lblChanges first and reads the two boxes after it returns accepted.
 */
#include "editor/qv_StylesCascadeChanges.h"

#include "common/qv_UITexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmStylesCascadeChanges::TfrmStylesCascadeChanges(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStylesCascadeChanges"));
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_CASCADING_STYLE_CHANGES"), QStringLiteral("Cascading Style Changes")));
    auto *layout = new QVBoxLayout(this);
    lblChanges = new QLabel(this);
    lblChanges->setObjectName(QStringLiteral("lblChanges"));
    lblChanges->setWordWrap(true);
    layout->addWidget(lblChanges);
    // Both option boxes start unchecked, QCheckBox's own default, so neither extra step is chosen
    // unless the user or the opening code ticks it.
    xbxBackup = new QCheckBox(LoadStrWDef(QStringLiteral("IDS_AUTO_BACKUP_PROJECT_FIRST"), QStringLiteral("Automatically Backup my Project first.")), this);
    xbxBackup->setObjectName(QStringLiteral("xbxBackup"));
    layout->addWidget(xbxBackup);
    xbxRestorePoints = new QCheckBox(LoadStrWDef(QStringLiteral("IDS_AUTO_CREATE_RESTORE_POINTS"),
                                                       QStringLiteral("Automatically create Restore Points for every Page.")), this);
    xbxRestorePoints->setObjectName(QStringLiteral("xbxRestorePoints"));
    layout->addWidget(xbxRestorePoints);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    btnOK = new QPushButton(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // The default button takes Enter, so a plain Enter accepts the dialog.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    // row was created without a parent; addLayout hands it to layout, which then owns it.
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace qv
