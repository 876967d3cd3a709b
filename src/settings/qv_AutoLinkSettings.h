#pragma once
// "AutoLink Settings": the rules a compile uses to make links by itself (project properties
// 156 to 160 and 182) and the four lists of the Project row: internet address prefixes,
// e-mail extensions, exceptions and custom links, each kept as a document with one entry
// a paragraph. Creating the form loads them; SaveChanges stores them back, also on a form
// the main window never shows (when it fills in the defaults).
//
//   TfrmAutoLinkSettings d(owner);   // loads from the open project (dm)
//   ShowModal(d);                    // OK stores; Cancel stores nothing

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace qv {

class RVStyle;
class RichViewEdit;

class TfrmAutoLinkSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAutoLinkSettings(QWidget *parent = nullptr);

    QTabWidget *pcMain = nullptr;
    QWidget *tsSearchRules = nullptr, *tsInternetLinks = nullptr, *tsExceptions = nullptr, *tsCustomLinks = nullptr;
    QLabel *labInfo = nullptr, *labClickLoadReport = nullptr;
    QGroupBox *grpSearchFor = nullptr, *grpOnceFound = nullptr;
    QCheckBox *xbxSearchTitles = nullptr, *xbxSearchKeywords = nullptr, *xbxSearchUrls = nullptr, *xbxSearchEmail = nullptr;
    QCheckBox *xbxFirstOccurence = nullptr, *xbxIgnoreNonscroll = nullptr;
    QLabel *labNetPrefixes = nullptr, *labEmailExtensions = nullptr, *labIgnore = nullptr, *labCustom = nullptr;
    // The four lists share one style sheet.
    std::shared_ptr<RVStyle> RvsGeneric;
    RichViewEdit *rvNetPrefixes = nullptr, *rvEmailExtensions = nullptr, *rvIgnore = nullptr, *rvCustom = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormCreate();
    // Stores the switches and the four lists. False after a failure, which is logged and
    // whose message LastError() gives; the switches stored before it keep their values.
    bool SaveChanges();
    const QString &LastError() const { return m_lastError; }
    // Stores and closes; when storing fails the author is told and the dialog stays open.
    void btnOKClick();
    void labClickLoadReportClick();
    void btnHelpClick();
    // "<project data folder>Reports/AutoLinkLog.txt".
    static QString AutoLinkLogFile();

private:
    QString m_lastError;
};

} // namespace qv
