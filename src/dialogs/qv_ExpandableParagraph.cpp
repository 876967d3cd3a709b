#include "dialogs/qv_ExpandableParagraph.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace qv {

TfrmExpandableParagraph::TfrmExpandableParagraph(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExpandableParagraph"));
    setWindowTitle(QStringLiteral("Expandable Paragraph"));
    auto *lay = new QFormLayout(this);
    rbtHidden = new QRadioButton(QStringLiteral("Hidden"), this);
    rbtHidden->setObjectName(QStringLiteral("rbtHidden"));
    rbtVisible = new QRadioButton(QStringLiteral("Visible"), this);
    rbtVisible->setObjectName(QStringLiteral("rbtVisible"));
    rbtHidden->setChecked(true);
    fldHiddenImage = new QLineEdit(this);
    fldHiddenImage->setObjectName(QStringLiteral("fldHiddenImage"));
    fldVisibleImage = new QLineEdit(this);
    fldVisibleImage->setObjectName(QStringLiteral("fldVisibleImage"));
    lay->addRow(rbtHidden);
    lay->addRow(rbtVisible);
    lay->addRow(QStringLiteral("Image while hidden:"), fldHiddenImage);
    lay->addRow(QStringLiteral("Image while visible:"), fldVisibleImage);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
    lay->addRow(buttons);
}

} // namespace qv
