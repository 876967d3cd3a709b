#pragma once
// The OK and Cancel row at the foot of a small dialog's grid: OK is the default button and
// Cancel answers mrCancel.

#include "platform/forms/Dialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace qv {

inline void AddOkCancelRow(QGridLayout *grid, int row, QDialog *dlg, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QHBoxLayout;
    ok = new QPushButton(dlg);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(dlg);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, 2);
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(mrCancel); });
}

} // namespace qv
