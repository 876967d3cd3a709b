#pragma once
// "Export Translation Language": hands one translation language to a translator, as a
// translator package (the template database filled and zipped with the images) or as the
// translation XML files. Opened by the translation menu's Export to Translator, which puts
// the language and the revision names into the dynamic properties "fldLanguage" (text) and
// "fldRevision" (the revision names) before showing it; "All" is chosen.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

class TMainHost;
class TTrXmlSources;
class TfrmProgress;

class TfrmTrExport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrExport(TMainHost &host, QWidget *owner = nullptr);
    ~TfrmTrExport() override;

    // What the XML method writes from (the main window's translation pages and lists);
    // without it the XML method ends with the failure message.
    TTrXmlSources *XmlSources = nullptr;

    QLabel *labCurrent = nullptr, *labRev = nullptr, *labFolder = nullptr, *labNote = nullptr;
    QLineEdit *fldLanguage = nullptr;
    QComboBox *fldRevision = nullptr;
    QGroupBox *grpExportMethod = nullptr;
    QRadioButton *xbxXML = nullptr, *xbxQVVD = nullptr;
    QCheckBox *xbxZip = nullptr;
    QLineEdit *fldZip = nullptr;
    QGroupBox *xbxOptions = nullptr;
    QCheckBox *xbxTopics = nullptr, *xbxPopups = nullptr, *xbxContents = nullptr, *xbxIndex = nullptr,
              *xbxVariables = nullptr, *xbxDocumentation = nullptr, *xbxStrings = nullptr, *xbxWebsite = nullptr;
    QLineEdit *fldProjectDir = nullptr;
    QToolButton *fldProjectDirButton = nullptr;
    QCheckBox *xbxDisplayFolder = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormShow();
    void xbxQVVDClick();
    void xbxZipClick();
    // The section boxes: byUser is a click of the author's (the box has the focus), which
    // alone stores the choice; ticks made by the program only keep the pair consistent.
    void xbxTopicsClick(bool byUser);
    void xbxPopupsClick(bool byUser);
    void xbxContentsClick(bool byUser);
    void xbxIndexClick(bool byUser);
    void xbxVariablesClick(bool byUser);
    void xbxDocumentationClick(bool byUser);
    void xbxStringsClick(bool byUser);
    void xbxWebsiteClick(bool byUser);
    void fldProjectDirButtonClick();
    void fldProjectDirChange();
    void btnHelpClick();
    void btnOKClick();
    // The whole translation XML set from the dialog's fields.
    void ExportTranslationToXML();

    // The two default folders of step A3: the translation data folder + "/Export" and
    // + "/" + the text of IDS_XML_EXPORT.
    QString PackageDefaultFolder() const;
    QString XmlDefaultFolder() const;
    // "[" project "] " language " " short date ".zip", every "/" turned into "-".
    static QString DefaultZipName(const QString &project, const QString &language);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SectionClick(QCheckBox *box, int property, bool byUser);
    void ExportPackage();
    QString TrDataFolder() const;

    TMainHost &m_host;
    QString m_browseStart;
    bool m_shown = false, m_loading = false;
};

} // namespace qv
