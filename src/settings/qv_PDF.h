#pragma once
// "PDF Options": what only the PDF output uses. The document information, viewer
// preferences, protection switches and non-embedded fonts go into the Documentation row
// (posted on OK); bookmarks (12, 14), printer adjustments (194-197) and the image width
// reduction (199) are project properties, saved with the next Save All. The password is
// kept in the per-user secrets file, never in the row.
//
//   TfrmPDF d(host, dm);
//   ShowModal(d);        // FormShow loads when the dialog is first shown

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace qv {

class TDataHost;
class Tdm;

// The installed font families, each once, as the font list of the Fonts page shows them.
QStringList InstalledFontFamilies();

// The non-embedded list as PDFNonEmbeddedFonts keeps it: one name a line, each ended by
// CR LF, and back (empty lines dropped).
QByteArray FontListToBlob(const QStringList &names);
QStringList FontListFromBlob(const QByteArray &blob);

class TfrmPDF : public QDialog {
    Q_OBJECT
public:
    TfrmPDF(TDataHost &host, Tdm &dm, QWidget *owner = nullptr);

    static constexpr int kMaxPasswordLength = 30;

    QTabWidget *pcMain = nullptr;
    QWidget *tsInformation = nullptr, *tsPreferences = nullptr, *tsFonts = nullptr, *tsProtection = nullptr,
            *tsPrinterAdjustments = nullptr;
    // Information.
    QLabel *labTitle = nullptr, *labSubject = nullptr, *labAuthor = nullptr, *labCreator = nullptr, *labKeywords = nullptr;
    QLineEdit *fldTitle = nullptr, *fldSubject = nullptr, *fldAuthor = nullptr, *fldCreator = nullptr, *fldKeywords = nullptr;
    // Preferences.
    QCheckBox *xbxCompress = nullptr, *xbxAddBookmarks = nullptr, *xbxExpandBookmarks = nullptr;
    QGroupBox *grpOnOpen = nullptr, *grpShowOutlines = nullptr, *grpViewer = nullptr;
    QRadioButton *cbxSinglePage = nullptr, *cbxTwoPages = nullptr;
    QRadioButton *cbxShowFullScreen = nullptr, *cbxShowOutlines = nullptr, *cbxShowThumbnails = nullptr;
    QCheckBox *xbxHideToolbar = nullptr, *xbxHideMenuBar = nullptr, *xbxHideNav = nullptr, *xbxFitWindow = nullptr,
              *xbxCenterWindow = nullptr;
    // Fonts.
    QLabel *labFontsHelp = nullptr, *labNonEmbed = nullptr, *labAvailableFonts = nullptr;
    QListWidget *listNonEmbed = nullptr, *listFonts = nullptr;
    QPushButton *btnAddFont = nullptr, *btnDeleteFont = nullptr;
    // Protection.
    QCheckBox *grpEnableProtection = nullptr;
    QGroupBox *grpProtection = nullptr, *grpKeyLength = nullptr, *grpEnableOptions = nullptr;
    QLabel *labPassword = nullptr;
    QLineEdit *fldPassword = nullptr;
    QRadioButton *cbx40 = nullptr, *cbx128 = nullptr;
    QCheckBox *xbxPrinting = nullptr, *xbxModifying = nullptr, *xbxCopying = nullptr, *xbxAnnotations = nullptr;
    // Printer Adjustments.
    QGroupBox *grpPrinterAdjustments = nullptr, *grpImageAdjustments = nullptr;
    QLabel *labPrinterNotes = nullptr, *labLeft = nullptr, *labRight = nullptr, *labTop = nullptr, *labBottom = nullptr,
           *labImageNotes = nullptr, *labReduceBy = nullptr;
    QSpinBox *fldLeft = nullptr, *fldRight = nullptr, *fldTop = nullptr, *fldBottom = nullptr, *fldReduceImagesBy = nullptr;

    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormShow();
    void btnOKClick();
    // Runs on every close (OK, Cancel, Escape, the close box): properties 12 and 14.
    void FormClose();
    void btnAddFontClick();
    void btnDeleteFontClick();
    // The author's own edits of the password (typing, pasting); never a text set by code.
    void fldPasswordChange();
    void btnHelpClick();
    // The help context of the page shown.
    int PageHelpContext() const;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *BuildInformation();
    QWidget *BuildPreferences();
    QWidget *BuildFonts();
    QWidget *BuildProtection();
    QWidget *BuildPrinterAdjustments();
    void ApplyTexts();
    QString SecretsFilePath() const;

    TDataHost &m_host;
    Tdm &m_dm;
    bool m_shown = false;
    // This dialog's OK put values into the row; a Cancel after a failed OK drops them.
    bool m_rowTouched = false;
};

} // namespace qv
