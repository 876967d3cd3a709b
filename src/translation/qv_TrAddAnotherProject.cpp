/*
 * Runs a modal dialog that asks for a project name and a folder and closes with mrOk once
 * btnOKClick accepts them. The constructor lays out the controls with fixed English texts, and the
 * first show lets FormShow put loaded texts on the buttons. Nothing is created on disk here: the
 * entries stay in the public fields for the caller to read. ProjectDataPath has to be set before
 * the folder button is used if the chooser is to have a fallback folder.
 */
#include "translation/qv_TrAddAnotherProject.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv {

TfrmTrAddAnotherProject::TfrmTrAddAnotherProject(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmTrAddAnotherProject"));
    setWindowTitle(QStringLiteral("Translation Project"));
    setModal(true);
    labProjectName = new QLabel(QStringLiteral("Translation Project Name:"), this);
    fldProjectName = new QLineEdit(this);
    fldProjectName->setMinimumWidth(320);
    labProjectDir = new QLabel(QStringLiteral("Which folder do you want to store this translation in?:"), this);
    fldProjectDir = new QLineEdit(this);
    fldProjectDirButton = new QToolButton(this);
    fldProjectDirButton->setText(QStringLiteral("..."));
    xbxUseDefaultSettings = new QCheckBox(QStringLiteral("Use the default settings"), this);
    labCopyFrom = new QLabel(QStringLiteral("Copy Styles and Settings from:"), this);
    fldCopyFrom = new QLineEdit(this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK->setDefault(true);

    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(fldProjectDir, 1);
    dirRow->addWidget(fldProjectDirButton);
    auto *grid = new QVBoxLayout;
    grid->addWidget(labProjectName);
    grid->addWidget(fldProjectName);
    grid->addWidget(labProjectDir);
    grid->addLayout(dirRow);
    grid->addWidget(xbxUseDefaultSettings);
    grid->addWidget(labCopyFrom);
    grid->addWidget(fldCopyFrom);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);

    connect(fldProjectDirButton, &QToolButton::clicked, this, [this] { fldProjectDirButtonClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Qt sends a show event each time the dialog becomes visible, so m_shown limits FormShow to the
// first one.
void TfrmTrAddAnotherProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmTrAddAnotherProject::FormShow()
{
    btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
    btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmTrAddAnotherProject::fldProjectDirButtonClick()
{
    try {
        // An empty path needs its own test because QDir takes it as the current directory, which
        // exists. Without that test an empty field would open the chooser there and not in
        // ProjectDataPath.
        QString folder = QDir(fldProjectDir->text()).exists() && !fldProjectDir->text().isEmpty() ? fldProjectDir->text()
                                                                                                : ProjectDataPath;
        // folder goes in as the starting point and comes back as the choice; the field changes
        // only when the call returns true.
        if (BrowseForFolder(labProjectDir->text(), folder, this))
            fldProjectDir->setText(QDir::toNativeSeparators(folder));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldProjectDirButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmTrAddAnotherProject::btnOKClick()
{
    if (fldProjectName->text().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TYPE_NEW_PROJECT_NAME"), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The trimmed name goes back into the field, so the check below and a caller reading the field
    // see the same name.
    fldProjectName->setText(fldProjectName->text().trimmed());
    if (fldProjectDir->text().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TYPE_NEW_PROJECT_FOLDER"), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // With the folder C:/Work and the name Guide this looks for C:/Work/Guide.mdb.
    const QString existing = QDir(fldProjectDir->text()).filePath(fldProjectName->text() + QStringLiteral(".mdb"));
    if (!fldProjectName->text().isEmpty() && QFileInfo::exists(existing)) {
        // Yes closes the dialog with the existing name, and any other answer leaves it open with
        // both entries kept for editing.
        if (WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROJECT_ALREADY_EXISTS"), QString(),
                           MB_YESNO | MB_ICONWARNING) == IDYES)
            done(mrOk);
        return;
    }
    done(mrOk);
}

} // namespace qv
