#include "dialogs/qv_InsertCondition.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace qv {

TfrmInsertCondition::TfrmInsertCondition(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInsertCondition"));
    setWindowTitle(QStringLiteral("Insert Condition"));
    auto *lay = new QVBoxLayout(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
    lay->addWidget(buttons);
}

} // namespace qv
