#include "dialogs/qv_Conditions.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace qv {

TfrmConditions::TfrmConditions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConditions"));
    setWindowTitle(QStringLiteral("Conditions"));
    auto *lay = new QVBoxLayout(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
    lay->addWidget(buttons);
}

} // namespace qv
