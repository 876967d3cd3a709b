/*
 * Lets the author choose how much a link check covers and reports. The constructor builds the
 * controls and presets the broken-only box from the settings file; OK writes that box back and
 * accepts, while Cancel rejects and leaves the settings as they were. No link is checked here: the
 * opener can read both boxes through their public pointers once the dialog has closed.
 */
#include "dialogs/qv_LinkAnalyzer.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmLinkAnalyzer::TfrmLinkAnalyzer(const QString &settingsFile, QWidget *parent) : QDialog(parent), m_settingsFile(settingsFile)
{
    setObjectName(QStringLiteral("frmLinkAnalyzer"));
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_LINK_ANALYZER"), QStringLiteral("Link Analyzer")));
    auto *lay = new QVBoxLayout(this);
    labThis = new QLabel(QStringLiteral("This feature will check all the links in your Project. All links to Topics and "
                                        "Popups are verified."),
                         this);
    labThis->setObjectName(QStringLiteral("labThis"));
    labThis->setWordWrap(true);
    labReportsFolder = new QLabel(QStringLiteral("It will also be saved in the Reports folder of your PROJECT."), this);
    labReportsFolder->setObjectName(QStringLiteral("labReportsFolder"));
    labReportsFolder->setWordWrap(true);
    xbxBrokenOnly = new QCheckBox(QStringLiteral("Only report on Broken Links"), this);
    xbxBrokenOnly->setObjectName(QStringLiteral("xbxBrokenOnly"));
    // Read from the same section and key that btnOKClick writes, so the box opens as it was last
    // confirmed.
    xbxBrokenOnly->setChecked(ReadIniBool(settingsFile, QStringLiteral("Preferences"), QStringLiteral("ReportOnBrokenLinksOnly")));
    // Neither read from nor written to the settings, so it starts unchecked in each new dialog.
    xbxCheckCurrentOnly = new QCheckBox(QStringLiteral("Only check the current Topic and Popup"), this);
    xbxCheckCurrentOnly->setObjectName(QStringLiteral("xbxCheckCurrentOnly"));
    for (QWidget *w : std::initializer_list<QWidget *>{labThis, labReportsFolder, xbxBrokenOnly, xbxCheckCurrentOnly})
        lay->addWidget(w);
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lay->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLinkAnalyzer::btnOKClick()
{
    // Saved before accept, so the stored preference is already current when the opener goes on.
    WriteIniBool(m_settingsFile, QStringLiteral("Preferences"), QStringLiteral("ReportOnBrokenLinksOnly"), xbxBrokenOnly->isChecked());
    accept();
}

} // namespace qv
