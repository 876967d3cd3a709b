#pragma once
// The dialogs the main window's commands open that other parts of the program provide (the
// option dialogs, the import wizards, the register of referenced projects, backups,
// templates). A part registers a factory under the form's name; until one is registered
// the command opens a plain stand-in dialog of that name, through the modal runner, so
// that everything the command does around the dialog runs and can be answered in tests.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

using CommandFormFactory = std::function<std::unique_ptr<QDialog>(QWidget *parent)>;

// An empty factory removes the registration.
void RegisterCommandForm(const QString &formName, CommandFormFactory factory);
// The registered form, or the stand-in; its objectName is formName either way.
std::unique_ptr<QDialog> CreateCommandForm(const QString &formName, QWidget *parent);

} // namespace qv
