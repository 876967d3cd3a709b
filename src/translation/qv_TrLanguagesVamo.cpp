/*
 * Builds a modal dialog that collects a language name, its identifier and the source of the
 * original text. The constructor creates the controls, wires their signals to the handler methods
 * and ends with FormCreate, which sets the captions and fills the language list. The existing
 * translations are read from the database on the first show. Choosing a language suggests an
 * identifier, and OK is accepted only when both are filled in and the name is not found in
 * TranslatedProject. The result getters read straight from the controls, so the caller must ask
 * before the dialog is destroyed.
 */
#include "translation/qv_TrLanguagesVamo.h"

#include "common/qv_Charsets.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

TfrmLanguagesVamo::TfrmLanguagesVamo(Connection &db, QWidget *owner) : QDialog(owner), m_db(db)
{
    setObjectName(QStringLiteral("TfrmLanguagesVamo"));
    setModal(true);
    auto *grid = new QGridLayout;
    labLanguage = new QLabel(this);
    cmbLanguage = new QComboBox(this);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    cmbLanguage->setMinimumWidth(260);
    labLID = new QLabel(this);
    fldLID = new QLineEdit(this);
    fldLID->setObjectName(QStringLiteral("fldLID"));
    xbxManual = new QCheckBox(this);
    xbxManual->setObjectName(QStringLiteral("xbxManual"));
    grid->addWidget(labLanguage, 0, 0);
    grid->addWidget(cmbLanguage, 0, 1);
    grid->addWidget(labLID, 1, 0);
    grid->addWidget(fldLID, 1, 1);
    grid->addWidget(xbxManual, 2, 1);

    grpBase = new QGroupBox(QStringLiteral("What do you want to use as the \"Original\" Help Text?"), this);
    grpBase->setObjectName(QStringLiteral("grpBase"));
    xbxUseBase = new QCheckBox(QStringLiteral("Use the Base Language"), grpBase);
    xbxUseBase->setObjectName(QStringLiteral("xbxUseBase"));
    labOther = new QLabel(QStringLiteral("Or choose an existing Translation"), grpBase);
    fldOtherTranslation = new QComboBox(grpBase);
    fldOtherTranslation->setObjectName(QStringLiteral("fldOtherTranslation"));
    auto *baseLay = new QVBoxLayout(grpBase);
    baseLay->addWidget(xbxUseBase);
    baseLay->addWidget(labOther);
    baseLay->addWidget(fldOtherTranslation);

    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(grpBase);
    lay->addLayout(buttons);

    // textActivated fires on the user's choice only, so filling the list or setting the index in
    // code does not overwrite the identifier field.
    connect(cmbLanguage, &QComboBox::textActivated, this, [this](const QString &) { cmbLanguageSelect(); });
    connect(xbxManual, &QCheckBox::clicked, this, [this] { xbxManualClick(); });
    // toggled also fires when code changes the check, so the list of translations follows
    // setChecked as well as a click.
    connect(xbxUseBase, &QCheckBox::toggled, this, [this] { xbxUseBaseClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(10386);
    });
    // Has to come last, because it writes to controls created above.
    FormCreate();
}

void TfrmLanguagesVamo::FormCreate()
{
    setWindowTitle(LoadStrW(QStringLiteral("IDS_ADD_LANGUAGE")));
    labLanguage->setText(LoadStrW(QStringLiteral("IDS_LANGUAGE")) + QLatin1Char(':'));
    labLID->setText(LoadStrW(QStringLiteral("IDS_LANG_ID")));
    xbxManual->setText(LoadStrW(QStringLiteral("IDS_MANUALLY_ADD_LANG_ID")));
    btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
    btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    QStringList names = LanguageNames();
    names.sort(Qt::CaseInsensitive);
    cmbLanguage->addItems(names);
    // Adding items to an empty combo box selects the first one. Clearing the index leaves
    // LanguageName empty until the user chooses, and btnOKClick rejects an empty name.
    cmbLanguage->setCurrentIndex(-1);
}

void TfrmLanguagesVamo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event arrives again whenever the window is hidden and shown; without the flag
    // FormShow would reset choices already made.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// A database error is logged and goes no further, so the dialog still opens, with as much of the
// list as was read.
void TfrmLanguagesVamo::FormShow()
{
    try {
        fldOtherTranslation->clear();
        DataSet work(&m_db);
        work.SetCommandText(QStringLiteral("select TrLanguage from TranslatedProject"));
        work.Open();
        for (work.First(); !work.Eof(); work.Next())
            fldOtherTranslation->addItem(work.FieldByName(u"TrLanguage").AsString());
        fldOtherTranslation->setCurrentIndex(-1);
        xbxUseBase->setChecked(true);
        // setChecked emits toggled only on a change; the direct call sets the enabled state even
        // if the box was checked before.
        xbxUseBaseClick();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmLanguagesVamo.FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

QString TfrmLanguagesVamo::LanguageName() const { return cmbLanguage->currentText(); }
QString TfrmLanguagesVamo::LanguageID() const { return fldLID->text(); }
bool TfrmLanguagesVamo::UseBase() const { return xbxUseBase->isChecked(); }
QString TfrmLanguagesVamo::OtherTranslation() const { return fldOtherTranslation->currentText(); }

bool TfrmLanguagesVamo::RemoveLanguage(const QString &name)
{
    // MatchFixedString compares the whole text: "german" finds "German", "Ger" does not.
    const int i = cmbLanguage->findText(name, Qt::MatchFixedString);
    if (i < 0)
        return false;
    cmbLanguage->removeItem(i);
    // Removing the current item would move the selection to a neighbour that nobody chose.
    cmbLanguage->setCurrentIndex(-1);
    return true;
}

void TfrmLanguagesVamo::cmbLanguageSelect()
{
    try {
        const QString id = GetLanguageID(cmbLanguage->currentText());
        // A name without a known identifier leaves the field alone, so one typed by hand stays.
        if (!id.isEmpty())
            fldLID->setText(id);
    } catch (const std::exception &e) {
        // Only the suggested ID; the author sees the field.
        LogErrorLine(QStringLiteral("TfrmLanguagesVamo.cmbLanguageSelect"), What(e));
    }
}

void TfrmLanguagesVamo::xbxManualClick()
{
    // Taken before the mode changes: once the box is no longer editable, currentText gives the
    // selected item and the typed text would be lost.
    const QString text = cmbLanguage->currentText();
    if (xbxManual->isChecked()) {
        cmbLanguage->setEditable(true);
        // An editable combo box gets a completer by default, which would complete a new name to a
        // listed one.
        cmbLanguage->setCompleter(nullptr);
        cmbLanguage->setEditText(text);
    } else {
        cmbLanguage->setEditable(false);
        // Typed text that matches no entry gives -1, so it is dropped and nothing is selected.
        cmbLanguage->setCurrentIndex(cmbLanguage->findText(text, Qt::MatchFixedString));
    }
}

void TfrmLanguagesVamo::xbxUseBaseClick() { fldOtherTranslation->setEnabled(!xbxUseBase->isChecked()); }

// A failed check warns, sets the focus and leaves the dialog open; an exception is logged and
// leaves it open too.
void TfrmLanguagesVamo::btnOKClick()
{
    try {
        const QString name = LanguageName();
        if (name.isEmpty() || LanguageID().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_NO_LANGUAGE"), QString(), MB_OK | MB_ICONWARNING);
            (name.isEmpty() ? static_cast<QWidget *>(cmbLanguage) : fldLID)->setFocus();
            return;
        }
        DataSet find(&m_db);
        LocateWSources sources;
        sources.dsFind = &find;
        sources.projectDb = &m_db;
        if (LocateW(sources, QStringLiteral("TranslatedProject"), QStringLiteral("TrLanguage"), name)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_LANGUAGE_EXISTS"), QString(), MB_OK | MB_ICONWARNING);
            cmbLanguage->setFocus();
            return;
        }
        done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmLanguagesVamo.btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
