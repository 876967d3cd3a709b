#pragma once
// "Link Analyzer": what the link check is about to do, its one stored option ("Only report
// on Broken Links", Preferences/ReportOnBrokenLinksOnly of the program settings, written as
// soon as the author clicks it) and a link to the last report. The command that runs the
// check sets ReportFile to the report it will write (the project's, or the translation's)
// and reads xbxBrokenOnly and xbxCheckCurrentOnly after OK.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class TfrmLinkAnalyzer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLinkAnalyzer(const QString &settingsFile, QWidget *parent = nullptr);

    QLabel *labThis = nullptr, *labUrls = nullptr, *labDisplayOnscreen = nullptr, *labReportsFolder = nullptr,
           *labReferenced = nullptr, *labClickLoadReport = nullptr;
    QCheckBox *xbxBrokenOnly = nullptr;
    // Not stored: the check of the current page alone is chosen for one run.
    QCheckBox *xbxCheckCurrentOnly = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    QString ReportFile;

    void FormCreate();
    // The option from the settings file and the report link, shown only when the report exists.
    void FormShow();
    void xbxBrokenOnlyClick();
    void labClickLoadReportClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_settingsFile;
};

} // namespace qv
