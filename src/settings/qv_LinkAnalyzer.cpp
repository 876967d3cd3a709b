#include "settings/qv_LinkAnalyzer.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString kPreferences = QStringLiteral("Preferences");
const QString kBrokenOnly = QStringLiteral("ReportOnBrokenLinksOnly");

QLabel *AnalyzerLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}
} // namespace

TfrmLinkAnalyzer::TfrmLinkAnalyzer(const QString &settingsFile, QWidget *parent) : QDialog(parent), m_settingsFile(settingsFile)
{
    setObjectName(QStringLiteral("frmLinkAnalyzer"));
    setModal(true);
    setWindowTitle(QStringLiteral("Link Analyzer"));
    auto *lay = new QVBoxLayout(this);
    // The built-in English captions stay wherever a text cannot be set.
    labThis = AnalyzerLabel(this, "labThis",
                    QStringLiteral("This feature will check all the links in your Project. All links to Topics and Popups are "
                                   "verified."));
    labUrls = AnalyzerLabel(this, "labUrls", QStringLiteral("Internet links and links between external help files are not verified."));
    labReferenced = AnalyzerLabel(this, "labReferenced", QStringLiteral("Pages referenced from other Projects are not verified."));
    labDisplayOnscreen = AnalyzerLabel(this, "labDisplayOnscreen", QStringLiteral("This report will be displayed on-screen when finished."));
    labReportsFolder = AnalyzerLabel(this, "labReportsFolder", QStringLiteral("It will also be saved in the Reports folder of your PROJECT."));
    labClickLoadReport = AnalyzerLabel(this, "labClickLoadReport", QString());
    labClickLoadReport->setTextFormat(Qt::RichText);
    labClickLoadReport->setCursor(Qt::PointingHandCursor);
    labClickLoadReport->setText(QStringLiteral("<a href=\"#\">Click here to view the last report</a>"));
    connect(labClickLoadReport, &QLabel::linkActivated, this, [this] { labClickLoadReportClick(); });
    xbxBrokenOnly = new QCheckBox(QStringLiteral("Only report on Broken Links"), this);
    xbxBrokenOnly->setObjectName(QStringLiteral("xbxBrokenOnly"));
    connect(xbxBrokenOnly, &QCheckBox::clicked, this, [this] { xbxBrokenOnlyClick(); });
    xbxCheckCurrentOnly = new QCheckBox(QStringLiteral("Only check the current Topic and Popup"), this);
    xbxCheckCurrentOnly->setObjectName(QStringLiteral("xbxCheckCurrentOnly"));
    for (QWidget *w : std::initializer_list<QWidget *>{labThis, labUrls, labReferenced, labDisplayOnscreen, labReportsFolder,
                                                       xbxBrokenOnly, xbxCheckCurrentOnly, labClickLoadReport})
        lay->addWidget(w);
    lay->addStretch(1);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
    FormCreate();
}

void TfrmLinkAnalyzer::FormCreate()
{
    auto set = [](QLabel *label, const char *key) {
        const QString text = LoadStrWDef(QLatin1String(key), QString());
        if (!text.isEmpty())
            label->setText(text);
    };
    try {
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_LINK_ANALYZER"), QStringLiteral("Link Analyzer")));
        set(labThis, "IDS_LINK_ANALYZER_HINT1");
        set(labUrls, "IDS_LINK_ANALYZER_HINT2");
        set(labDisplayOnscreen, "IDS_REPORT_DISPLAYED_ONSCREEN");
        set(labReferenced, "IDS_REFERENCED_PAGES_NOT_VERIFIED");
        labReportsFolder->setText(LoadStrWV(QStringLiteral("IDS_REPORT_SAVED_TO_FOLDER"), QStringLiteral("IDS_PROJECT")));
        xbxBrokenOnly->setText(
            LoadStrWDef(QStringLiteral("IDS_ONLY_REPORT_ON_BROKEN_LINKS"), QStringLiteral("Only report on Broken Links")));
        btnOK->setText(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("&OK")));
        btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmLinkAnalyzer.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmLinkAnalyzer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    // OK has the focus, so that Enter starts the check at once.
    QTimer::singleShot(0, btnOK, [b = btnOK] { b->setFocus(Qt::OtherFocusReason); });
}

void TfrmLinkAnalyzer::FormShow()
{
    labClickLoadReport->setVisible(!ReportFile.isEmpty() && QFileInfo::exists(ReportFile));
    xbxBrokenOnly->setChecked(ReadIniBool(m_settingsFile, kPreferences, kBrokenOnly));
    btnOK->setFocus(Qt::OtherFocusReason);
}

void TfrmLinkAnalyzer::xbxBrokenOnlyClick()
{
    // Only the author's click stores; Cancel keeps what was clicked.
    WriteIniBool(m_settingsFile, kPreferences, kBrokenOnly, xbxBrokenOnly->isChecked());
}

void TfrmLinkAnalyzer::labClickLoadReportClick()
{
    try {
        if (!ReportFile.isEmpty() && QFileInfo::exists(ReportFile))
            ShellOpen(ReportFile, this);
        else
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"),
                           QDir::toNativeSeparators(ReportFile), MB_OK | MB_ICONINFORMATION, this);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("labClickLoadReportClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmLinkAnalyzer::btnOKClick() { accept(); }

} // namespace qv
