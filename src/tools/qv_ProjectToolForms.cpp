/*
 * Builds a small dialog with a Preview button above an OK and Cancel row, each button named so
 * that it can be found by object name.
 */
#include "tools/qv_ProjectToolForms.h"

#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Hands the buttons back through ok and cancel and ties them to accept and reject, so the dialog's
// result tells which was pressed. OK is the default button and answers Enter.
void OkCancelRow(QDialog &d, QVBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = Button(&d, "btnOK", LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("&OK")));
    cancel = Button(&d, "btnCancel", LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")));
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
}

} // namespace

// Without an owner the main window becomes the parent, which keeps the dialog above it.
TfrmStatusImages::TfrmStatusImages(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("TfrmStatusImages"));
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_STATUS_IMAGES"), QStringLiteral("Status Images")));
    auto *layout = new QVBoxLayout(this);
    btnPreview = Button(this, "btnPreview", QStringLiteral("&Preview"));
    layout->addWidget(btnPreview);
    OkCancelRow(*this, layout, btnOK, btnCancel);
}

} // namespace qv
