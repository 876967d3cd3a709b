#pragma once
// "Import a Translated file from your Translator": a return package ("MasterImport.mdb"
// zipped, made by Verdanel or by Send Translation to Customer) written into the matching rows
// of the current translation, or the translation XML files from a folder or one zip. Before
// an XML import the language's database can be backed up as a zip.
//
// The package import is a plain class over the package and the translation connections; the
// dialog gathers the inputs. The XML import runs through the window's readers (TTrImportWindow).

#include "platform/zip/Zip.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class Connection;
class TMainHost;
class TfrmTrImport;

// What the import dialog needs of the main window beyond TMainHost.
class TTrImportWindow {
public:
    virtual ~TTrImportWindow() = default;
    // Loads the language again (every page shows the imported texts) and updates the
    // status icons.
    virtual void ReloadTranslationLanguage(const QString &language) = 0;
    // The whole XML set (the dialog's XML branch).
    virtual void ImportXMLTranslation(TfrmTrImport &form) = 0;
};

struct TTrPackageImportResult {
    bool Cancelled = false;
    int RowsUpdated = 0;
    int RowsMissing = 0;
};

class TTrPackageImporter {
public:
    // translation: where the language's translated tables live; project: TranslatedProject's.
    TTrPackageImporter(QString language, Connection &package, Connection &translation, Connection &project);

    // Called before each package row with the progress text; false cancels.
    std::function<bool(const QString &status)> OnRow;
    // A package row whose destination row is gone (windows are skipped silently).
    std::function<void(const QString &text)> OnMissingRow;
    std::function<void(const QString &line)> Log;

    // The package's first TranslatedProject row.
    QString PackageProject() const;
    QString PackageLanguage() const;
    // The tables in order, then the status row's GeneralTitles.
    TTrPackageImportResult Import();

private:
    void Line(const QString &text) const;
    bool ImportTable(const QString &table, TTrPackageImportResult &result);
    void Recount(const QString &table);
    QString FirstValue(const QString &table, const QString &column) const;

    QString m_language;
    Connection &m_package, &m_translation, &m_project;
};

// The language's red, amber and green counters of one counted table (TranslatedKeys, -Popups,
// -Strings, -Topics, -Variables, -Windows; empty: all six) set to the number of its rows of
// each StatusIndex, on the connection that holds the translated tables.
void RecountTranslationStatus(Connection &translation, const QString &language, const QString &table = QString());

// What a translator's XML set may unpack to: a file per page and per section, none near 256 MB.
ZipBudget TrXmlSetZipBudget();
// The return package database: a whole large manual's translation is far below this.
constexpr qint64 kMaxReturnPackageBytes = qint64(2) << 30;

// The backup before an XML import: "<translation data>/Backups/Backup of [<language>] <date
// time>.zip" holding the language's database; the name keeps no ":", "/", "\" or ".". Raises
// qv::Exception with the reason when it cannot be made.
QString BackupTranslationDatabase(const QString &translationDataFolder, const QString &language, const QString &databaseFile);

class TfrmTrImport : public QDialog {
    Q_OBJECT
public:
    TfrmTrImport(TMainHost &host, TTrImportWindow &window, QWidget *owner = nullptr);

    QCheckBox *xbxTAImport = nullptr, *xbxImportXml = nullptr, *xbxBackup = nullptr;
    QLabel *labSelect = nullptr;
    QLineEdit *fldFilename = nullptr, *fldXmlFolder = nullptr, *fldXmlZipFile = nullptr;
    QRadioButton *xbxXML = nullptr, *xbxQVVD = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Before each package row is tested for Cancel, with the progress box and its text.
    std::function<void(QWidget &progressBox, const QString &status)> OnPackageRow;

    void FormShow();
    void xbxTAImportClick();
    void xbxImportXmlClick();
    void fldFilenameButtonClick();
    void fldXmlFolderButtonClick();
    void fldXmlZipFileButtonClick();
    void btnOKClick();
    void btnHelpClick();
    // Backs up the loaded language's database; false (logged and shown) when it could not.
    bool BackupTranslationBeforeImport();
    void reject() override;

    // "<translation data>/Import".
    QString ImportFolder() const;
    // The language's XML import folder of the program settings, or its default.
    QString XmlImportFolder(bool *remembered = nullptr) const;
    TMainHost &Host() { return m_host; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ImportPackage();
    void EnableControls(bool package);
    QString IniFileName() const;

    TMainHost &m_host;
    TTrImportWindow &m_window;
    bool m_shown = false;
};

} // namespace qv
