// The return side of the translator exchange in the main window: Send Translation to
// Customer (the translator's return package) and Import from Translator (a return package
// or the XML files), whose dialogs live in src/translation.

#include "mainwindow/qv_Main.h"
#include "host/qv_MainHost.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "mainwindow/qv_CommandForms.h"
#include "platform/forms/Dialogs.h"
#include "data/qv_dm.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_TrImport.h"
#include "translation/qv_TrToCustomer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>

namespace qv {

namespace {

// What the import dialog asks of the window.
class TTrImportWindowOfMain final : public QObject, public TTrImportWindow {
public:
    explicit TTrImportWindowOfMain(TfrmMain &m) : QObject(&m), m_main(m) {}
    void ReloadTranslationLanguage(const QString &language) override
    {
        if (dm)
            dm->LoadTranslationLanguage(language);
        m_main.UpdateTrStatusIcons();
    }
    void ImportXMLTranslation(TfrmTrImport &form) override { m_main.ImportXMLTranslation(form); }

private:
    TfrmMain &m_main;
};

} // namespace

void TfrmMain::ConnectTrReturnAndImport()
{
    auto *importWindow = new TTrImportWindowOfMain(*this);
    RegisterCommandForm(QStringLiteral("TfrmTrImport"), [this, importWindow](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmTrImport>(Host(), *importWindow, parent);
    });
    if (QAction *a = Action(QStringLiteral("mnuTrImport")))
        connect(a, &QAction::triggered, this, [this] { mnuTrImportClick(); });
    for (const char *name : {"mnuTrImportFromXML", "mnuTr2ImportFromXML"})
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this] { mnuTrImportFromXMLClick(); });
    RegisterCommandForm(QStringLiteral("TfrmTrToCustomer"), [this](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmTrToCustomer>(Host(), parent);
    });
    if (QAction *a = Action(QStringLiteral("mnuTASendTranslationToCustomer")))
        connect(a, &QAction::triggered, this, [this] { btnTrToCustomerClick(); });
    if (auto *b = qobject_cast<QAbstractButton *>(Control(QStringLiteral("btnTrToCustomer"))))
        connect(b, &QAbstractButton::clicked, this, [this] { btnTrToCustomerClick(); });
}

void TfrmMain::btnTrToCustomerClick()
{
    try {
        // No language test: the command opens its dialog whatever language is loaded.
        if (BO_SAVING_PAGE)
            return;
        Host().SaveAll();
        auto form = CreateCommandForm(QStringLiteral("TfrmTrToCustomer"), this);
        const QString all = LoadStrW(QStringLiteral("IDS_ALL"));
        QStringList revisions;
        for (int i = 0; cmbRevision && i < cmbRevision->count(); ++i)
            if (cmbRevision->itemText(i) != all)
                revisions << cmbRevision->itemText(i);
        form->setProperty("fldRevision", revisions);
        ShowModal(*form);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnTrToCustomerClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::mnuTrImportClick()
{
    try {
        if (BO_SAVING_PAGE || fldTrLanguage.isEmpty())
            return;
        Host().SaveAll();
        auto form = CreateCommandForm(QStringLiteral("TfrmTrImport"), this);
        ShowModal(*form);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrImportClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// The index and strings pages' "Import from XML"; their export item is the export's to set.
void TfrmMain::WireTrListPagesImport()
{
    if (frmMainTrIndex)
        frmMainTrIndex->SetXmlCommands({}, [this] { mnuPopTrIImportFromXMLClick(); });
    if (frmMainTrStrings)
        frmMainTrStrings->SetXmlCommands({}, [this] { mnuTrStringsImportFromXMLClick(); });
}

} // namespace qv
