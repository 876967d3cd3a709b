/*
 * Keeps a table of factories by form name and creates dialogs from it. Other code fills the table
 * through RegisterCommandForm; CreateCommandForm looks the name up and calls the factory. When
 * that yields no dialog, it builds a simple one with a message, titled after the menu command that
 * belongs to the form. Callers thus get a dialog in either case.
 */
#include "mainwindow/qv_CommandForms.h"

#include "common/qv_UITexts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qv {
namespace {
// The table is created at the first call, so a registration made during static initialisation
// finds it ready, whatever order the source files are initialised in.
QHash<QString, CommandFormFactory> &Factories()
{
    static QHash<QString, CommandFormFactory> factories;
    return factories;
}
// The menu command that opens each form: the stand-in takes its caption as its title.
QString CommandOf(const QString &formName)
{
    static const QHash<QString, QString> commands = {
        {QStringLiteral("TfrmBackups"), QStringLiteral("mnuBackupRestoreProject")},
        {QStringLiteral("TfrmTemplates"), QStringLiteral("mnuTemplates")},
        {QStringLiteral("TfrmHPJ"), QStringLiteral("mnuProjectCompilerOptions")},
        {QStringLiteral("TfrmHHP"), QStringLiteral("mnuHtmlHelpCompilerOptions")},
        {QStringLiteral("TfrmWebsite"), QStringLiteral("mnuWebsiteOptions")},
        {QStringLiteral("TfrmDoc"), QStringLiteral("mnuDoc")},
        {QStringLiteral("TfrmPDF"), QStringLiteral("mnuPDFOptions")},
        {QStringLiteral("TfrmPPC"), QStringLiteral("mnuPocketPCOptions")},
        {QStringLiteral("TfrmImportWinHelp"), QStringLiteral("mnuImportWinHelp")},
        {QStringLiteral("TfrmImportHtmlHelp"), QStringLiteral("mnuImportCHMHtmlHelpProject")},
        {QStringLiteral("TfrmImportHtmlFiles"), QStringLiteral("mnuImportHtmlFiles")},
        {QStringLiteral("TfrmImportWord"), QStringLiteral("mnuImportMSOfficeDocuments")},
        {QStringLiteral("TfrmImportPages"), QStringLiteral("mnuImportPagesfromotherProjects")},
        {QStringLiteral("TfrmImportList"), QStringLiteral("mnuHMFiles")},
        {QStringLiteral("TfrmProjectRegister"), QStringLiteral("mnuProjectRegister")},
        {QStringLiteral("TfrmAddReferencedPage"), QStringLiteral("mnuPopAddaTopicfromanotherProject")},
    };
    // A form that is not listed gives an empty name, and CommandTitle then uses its general title.
    return commands.value(formName);
}

// The command's caption as the window shows it, without its accelerator mark and dots.
QString CommandTitle(const QString &formName, QWidget *parent)
{
    const QString command = CommandOf(formName);
    const QAction *action = parent && !command.isEmpty() ? parent->findChild<QAction *>(command) : nullptr;
    QString title = action ? action->text() : QString();
    // Drops each ampersand not followed by another: "&Templates..." becomes "Templates...", and "A
    // && B" becomes "A & B".
    title.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    title.replace(QStringLiteral("&&"), QStringLiteral("&"));
    // Takes one character per round, so three single dots go as well as one ellipsis character.
    while (title.endsWith(u'.') || title.endsWith(QChar(0x2026)))
        title.chop(1);
    return title.trimmed().isEmpty() ? LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")) : title.trimmed();
}

} // namespace

void RegisterCommandForm(const QString &formName, CommandFormFactory factory)
{
    // Registering a name again replaces its earlier factory.
    if (factory)
        Factories().insert(formName, std::move(factory));
    else
        Factories().remove(formName);
}

// The caller owns the dialog, but a parent deletes its children too, so the dialog must be
// destroyed before the parent.
std::unique_ptr<QDialog> CreateCommandForm(const QString &formName, QWidget *parent)
{
    std::unique_ptr<QDialog> form;
    if (const auto it = Factories().constFind(formName); it != Factories().constEnd() && *it)
        form = (*it)(parent);
    // Reached also when a registered factory returns null.
    if (!form) {
        form = std::make_unique<QDialog>(parent);
        form->setWindowTitle(CommandTitle(formName, parent));
        auto *layout = new QVBoxLayout(form.get());
        auto *text = new QLabel(LoadStrWDef(QStringLiteral("IDS_COMMAND_NOT_BUILT"),
                                            QStringLiteral("This command is not available in this version of Quorvane: the part "
                                                           "of the program that it needs is not built in.")),
                                form.get());
        text->setObjectName(QStringLiteral("labNotBuilt"));
        text->setWordWrap(true);
        layout->addWidget(text);
        // With both buttons the caller can receive either result, accepted or rejected.
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form.get());
        QObject::connect(buttons, &QDialogButtonBox::accepted, form.get(), &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, form.get(), &QDialog::reject);
        layout->addWidget(buttons);
    }
    // Set last, so it replaces any name the factory gave.
    form->setObjectName(formName);
    return form;
}

} // namespace qv
