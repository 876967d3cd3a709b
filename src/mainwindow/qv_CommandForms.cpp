#include "mainwindow/qv_CommandForms.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {
namespace {
QHash<QString, CommandFormFactory> &Factories()
{
    static QHash<QString, CommandFormFactory> factories;
    return factories;
}
} // namespace

void RegisterCommandForm(const QString &formName, CommandFormFactory factory)
{
    if (factory)
        Factories().insert(formName, std::move(factory));
    else
        Factories().remove(formName);
}

std::unique_ptr<QDialog> CreateCommandForm(const QString &formName, QWidget *parent)
{
    std::unique_ptr<QDialog> form;
    if (const auto it = Factories().constFind(formName); it != Factories().constEnd() && *it)
        form = (*it)(parent);
    if (!form) {
        form = std::make_unique<QDialog>(parent);
        auto *layout = new QVBoxLayout(form.get());
        layout->addWidget(new QLabel(QStringLiteral("This part of Quorvane is not available in this version."), form.get()));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form.get());
        QObject::connect(buttons, &QDialogButtonBox::accepted, form.get(), &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, form.get(), &QDialog::reject);
        layout->addWidget(buttons);
    }
    form->setObjectName(formName);
    return form;
}

} // namespace qv
