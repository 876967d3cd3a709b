#include "translation/qv_GetTrResponse.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace qv {

TfrmGetTrResponse::TfrmGetTrResponse(const QString &iniFile, QWidget *owner) : QDialog(owner), m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("TfrmGetTrResponse"));
    setWindowTitle(QStringLiteral("Get Response Generic Dialog"));
    setModal(true);
    labTitle = new QLabel(this);
    fldText = new QLineEdit(this);
    fldText->setObjectName(QStringLiteral("fldText"));
    fldText->setReadOnly(true);
    fldText->setFocusPolicy(Qt::ClickFocus);
    QPalette face = fldText->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    fldText->setPalette(face);
    labTr = new QLabel(this);
    fldTr = new QLineEdit(this);
    fldTr->setObjectName(QStringLiteral("fldTr"));
    fldTr->setMinimumWidth(380);
    xbxAnsi = new QCheckBox(QStringLiteral("Convert Unicode to Ansi"), this);
    xbxAnsi->setObjectName(QStringLiteral("xbxAnsi"));
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnOK->setDefault(true);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(labTitle);
    lay->addWidget(fldText);
    lay->addWidget(labTr);
    lay->addWidget(fldTr);
    lay->addWidget(xbxAnsi);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FormCreate();
}

void TfrmGetTrResponse::FormCreate()
{
    try {
        ProcessMessages();
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &e) {
        // Only the captions.
        LogErrorLine(QStringLiteral("TfrmGetTrResponse.FormCreate"), What(e));
    }
}

void TfrmGetTrResponse::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmGetTrResponse::FormShow()
{
    xbxAnsi->setChecked(ReadIniInteger(m_iniFile, QStringLiteral("Preferences"), QStringLiteral("TranslateLinkConvertToAnsi"), 0) != 0);
    fldTr->setFocus();
    fldTr->selectAll();
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmGetTrResponse::btnOKClick()
{
    if (fldTr->text().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PLEASE_ENTER_TEXT"), QString(),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    WriteIniString(m_iniFile, QStringLiteral("Preferences"), QStringLiteral("TranslateLinkConvertToAnsi"),
                   xbxAnsi->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    AnsiText.clear();
    if (xbxAnsi->isChecked()) {
        try {
            AnsiText = WideToCodePage(fldTr->text(), AnsiCodePage());
        } catch (const std::exception &e) {
            // No caller reads the ANSI form; the translated text itself is kept.
            LogErrorLine(QStringLiteral("TfrmGetTrResponse.btnOKClick"), What(e));
        }
    }
    done(mrOk);
}

QString TfrmGetTrResponse::ResultText() const
{
    if (xbxAnsi->isChecked())
        return CodePageToWide(AnsiText, AnsiCodePage());
    return fldTr->text();
}

} // namespace qv
