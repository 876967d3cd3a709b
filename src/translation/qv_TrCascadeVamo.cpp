/*
 * Runs a modal dialog that picks a revision and the text to treat as the original, and hands the
 * second choice back through a callback. The caller fills Translations and the two property
 * strings before showing it, because FormShow reads them once, on the first show. After that the
 * base-language box governs whether the translation list can be used. OK checks the revision,
 * passes the choice to StoreProperties and closes, after which Revision() gives the result; Cancel
 * stores nothing.
 */
#include "translation/qv_TrCascadeVamo.h"

#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

TfrmTrCascadeVamo::TfrmTrCascadeVamo(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmTrCascadeVamo"));
    setWindowTitle(QStringLiteral("Cascade Changes"));
    setModal(true);
    auto *form = new QFormLayout;
    labLanguage = new QLabel(this);
    fldLanguage = new QLineEdit(this);
    fldLanguage->setReadOnly(true);
    labRevision = new QLabel(this);
    fldRevision = new QComboBox(this);
    fldRevision->setObjectName(QStringLiteral("fldRevision"));
    labNewRevision = new QLabel(this);
    fldNewRevision = new QLineEdit(this);
    fldNewRevision->setObjectName(QStringLiteral("fldNewRevision"));
    form->addRow(labLanguage, fldLanguage);
    form->addRow(labRevision, fldRevision);
    form->addRow(labNewRevision, fldNewRevision);
    xbxUpdateIcons = new QCheckBox(this);
    xbxUpdateImages = new QCheckBox(this);
    xbxBackup = new QCheckBox(this);
    grpBase = new QGroupBox(QStringLiteral("What do you want to use as the \"Original\" Help Text?"), this);
    xbxUseBase = new QCheckBox(QStringLiteral("Use the Base Language"), grpBase);
    labOther = new QLabel(QStringLiteral("Or choose an existing Translation"), grpBase);
    fldOtherTranslation = new QComboBox(grpBase);
    fldOtherTranslation->setObjectName(QStringLiteral("fldOtherTranslation"));
    auto *baseLay = new QVBoxLayout(grpBase);
    baseLay->addWidget(xbxUseBase);
    baseLay->addWidget(labOther);
    baseLay->addWidget(fldOtherTranslation);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    // The list type is spelled out because check boxes and a group box have different pointer
    // types, from which the compiler could not deduce one.
    for (QWidget *w : std::initializer_list<QWidget *>{xbxUpdateIcons, xbxUpdateImages, xbxBackup, grpBase})
        lay->addWidget(w);
    lay->addLayout(buttons);

    connect(xbxUseBase, &QCheckBox::toggled, this, [this] { xbxUseBaseClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        // The callback is optional; with none set the button does nothing.
        if (OnHelp)
            OnHelp(10098);
    });
}

void TfrmTrCascadeVamo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmTrCascadeVamo::FormShow()
{
    setWindowTitle(LoadStrW(QStringLiteral("IDS_CASCADE_CHANGES")));
    labLanguage->setText(LoadStrW(QStringLiteral("IDS_CURRENT_LANGUAGE")));
    labRevision->setText(LoadStrW(QStringLiteral("IDS_TR_SELECT_REVISION")));
    labNewRevision->setText(LoadStrW(QStringLiteral("IDS_TR_NEW_REVISION")));
    xbxUpdateIcons->setText(LoadStrW(QStringLiteral("IDS_TR_UPDATE_STATUS_ICONS")));
    xbxUpdateImages->setText(LoadStrW(QStringLiteral("IDS_TR_UPDATE_IMAGES")));
    xbxBackup->setText(LoadStrW(QStringLiteral("IDS_AUTO_BACKUP_TRANSLATION_FIRST")));
    btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
    btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    // Sorting works on a copy, so the caller's list keeps its order.
    QStringList sorted = Translations;
    sorted.sort(Qt::CaseInsensitive);
    fldOtherTranslation->clear();
    fldOtherTranslation->addItems(sorted);
    // Only "No" clears the box; an empty or unknown value leaves the base language selected.
    xbxUseBase->setChecked(UseBaseProperty.trimmed() != QLatin1String("No"));
    // The direct call is needed because toggled is sent only on a change. The box starts
    // unchecked, so a stored "No" sends no signal.
    xbxUseBaseClick();
    // This has to follow addItems. A name that is not in the list gives index -1, which leaves the
    // box without a selection and its current text empty.
    fldOtherTranslation->setCurrentIndex(fldOtherTranslation->findText(OtherTranslationProperty.trimmed(), Qt::MatchExactly));
}

void TfrmTrCascadeVamo::xbxUseBaseClick() { fldOtherTranslation->setEnabled(!xbxUseBase->isChecked()); }

// A typed new revision wins over the one selected in the list, so with "A" selected and "B" typed
// the result is "B".
QString TfrmTrCascadeVamo::Revision() const
{
    return fldNewRevision->text().isEmpty() ? fldRevision->currentText() : fldNewRevision->text();
}

void TfrmTrCascadeVamo::btnOKClick()
{
    if (fldRevision->currentText().isEmpty() && fldNewRevision->text().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_SELECT_REVISION_OR_ADD_ONE"), QString(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // The limit counts UTF-16 units: "10.12" has five and passes, "10.12a" has six and keeps the
    // dialog open. An empty field passes, since the check above then guarantees a selected
    // revision.
    if (fldNewRevision->text().size() > 5) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_REVISIONS_5CHARS"), QString(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    // The translation's name is passed along even when the base language is chosen, so the
    // selection is not lost with "Yes". This runs before the dialog closes, and only after both
    // checks have passed.
    if (StoreProperties)
        StoreProperties(xbxUseBase->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"),
                        fldOtherTranslation->currentText());
    done(mrOk);
}

} // namespace qv
