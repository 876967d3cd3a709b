#pragma once
// "Link Analyzer": what the link check reports on. The broken-only choice is kept in the
// program settings (Preferences/ReportOnBrokenLinksOnly).

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class TfrmLinkAnalyzer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLinkAnalyzer(const QString &settingsFile, QWidget *parent = nullptr);
    QLabel *labThis = nullptr, *labReportsFolder = nullptr;
    QCheckBox *xbxBrokenOnly = nullptr, *xbxCheckCurrentOnly = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    void btnOKClick();

private:
    QString m_settingsFile;
};

} // namespace qv
