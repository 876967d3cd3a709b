#pragma once
// The program settings dialog: general editing switches, help-ID counters, restore points,
// HTML options, the two region background colours, translation strings formats, the
// program's folders, the context-string rules and the UI language. It writes numbered
// project properties, the program settings file and the project's own settings file.

#include <QDialog>
#include <QLineEdit>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qv {

class TfrmMain;

// The nine UI languages of the list, in its order, as stored in [IDE] Language.
const QStringList &SettingsLanguageNames();
// The text key of list item `index` for the keyboard layout's four hexadecimal digits.
QString SettingsLanguageKey(int index, const QString &layoutDigits);
// The list's items: each language by its own name, in the order of SettingsLanguageNames().
QStringList SettingsLanguageOwnNames();
// A number field of up to ten digits (1 to 9999999999 and the like).
class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    TNumberEdit(qint64 minimum, qint64 maximum, QWidget *parent = nullptr);
    qint64 Value() const;           // clamped into the range; the minimum when empty
    void SetValue(qint64 value);
    qint64 Minimum, Maximum;
};

// At start: the settings file the folder setting of the default one names, when the author
// moved it there (the folder with a trailing "/"); else `defaultFolder`.
QString FollowMovedSettingsFolder(const QString &defaultFolder);

class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSettings(TfrmMain &main, QWidget *owner = nullptr);

    TfrmMain &Main;
    bool OpenOnBackgroundColors = false;

    QTabWidget *pc = nullptr;
    QWidget *tsGeneral = nullptr, *tsHtml = nullptr, *tsBackgroundColors = nullptr, *tsTr = nullptr, *tsPaths = nullptr,
            *tsCS = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    QLabel *labTopBack = nullptr, *labTopFront = nullptr;

    // General
    QCheckBox *xbxAutoSortIndex = nullptr, *xbxR2L = nullptr, *xbxAutoSave = nullptr, *xbxHPJAsUnicode = nullptr,
              *xbxAddTitleToPopupHelpText = nullptr, *xbxHtmlDirection = nullptr, *xbxShowStatusImages = nullptr,
              *xbxShowWinHelpOptionsUnderVista = nullptr, *xbxLiveSpelling = nullptr, *xbxEditorIsUnicodeOnly = nullptr,
              *xbxUseAdvancedUnicodeKeyboardEditing = nullptr, *xbxShowTasks = nullptr, *xbxSaveDiagnosticLogs = nullptr,
              *xbxWhenEditingContextStringsSelectAllText = nullptr, *xbxOpenTheLastProject = nullptr,
              *xbxSnapshotPanel = nullptr;
    QSpinBox *fldRestorePoints = nullptr, *fldDelayWriteFor = nullptr, *fldCloseSnapshotPanelAfter = nullptr;
    TNumberEdit *fldLastTopicID = nullptr, *fldLastPopupID = nullptr, *fldIncrementHelpIDsBy = nullptr;
    QGroupBox *grpLastUsed = nullptr, *grpSaveRP = nullptr, *grpMisc = nullptr, *grpContentsInformationWindow = nullptr,
              *grpWait = nullptr, *grpGUILanguage = nullptr;
    QLabel *labLastUsedTopicID = nullptr, *labLastUsedPopupID = nullptr, *labIncrementHelpIDsBy = nullptr,
           *labMaxSave = nullptr, *labCloseAfterSeconds = nullptr, *labSecondsToWait = nullptr;
    QComboBox *fldGUILanguage = nullptr;
    // HTML
    QLineEdit *fldDefaultExt = nullptr, *fldBackImage = nullptr;
    QToolButton *btnBackImage = nullptr;
    QCheckBox *xbxSaveListsAsText = nullptr, *xbxForceWebFramework = nullptr, *xbxDiactric = nullptr,
              *xbxResizeImages = nullptr;
    QGroupBox *grpBackImage = nullptr;
    QLabel *labDefault = nullptr, *labNote = nullptr;
    // Background colours
    QComboBox *cobScroll = nullptr, *cobNonscroll = nullptr;
    QWidget *pnlScroll = nullptr, *pnlNonscroll = nullptr;
    QPushButton *btnChangeScrollColor = nullptr, *btnChangeNonscrollColor = nullptr;
    QLabel *labHT = nullptr, *labNon = nullptr;
    // Translations
    QGroupBox *grpTrStrings = nullptr;
    QLineEdit *fldImportStringsFormat = nullptr, *fldExportStringsFormat = nullptr;
    QLabel *labImportFormat = nullptr, *labExport = nullptr;
    QCheckBox *xbxTrEditorIsUnicodeOnly = nullptr;
    // Paths
    QGroupBox *grpProjectsFolder = nullptr, *grpWx = nullptr;
    QLineEdit *fldProjects = nullptr, *fldTemplates = nullptr, *fldThemes = nullptr, *fldStatusImages = nullptr,
              *fldTemporaryFilesFolder = nullptr, *fldHelpViewer = nullptr;
    QToolButton *btnProjects = nullptr, *btnTemplates = nullptr, *btnThemes = nullptr, *btnStatusImages = nullptr,
                *btnTemporaryFilesFolder = nullptr, *btnHelpViewer = nullptr;
    QLabel *labProjectsFolder = nullptr, *labTemplates = nullptr, *labThemes = nullptr, *labStatusImages = nullptr,
           *labTemporaryFilesFolder = nullptr, *labHelpViewer = nullptr;
    // Context strings
    QGroupBox *grpRulesCS = nullptr, *grpReplaceSpaces = nullptr;
    QRadioButton *cbxCSSpacesNothing = nullptr, *cbxCSSpacesHyphen = nullptr, *cbxCSSpacesUnderscore = nullptr;
    QCheckBox *xbxTreatHyphenAsSpace = nullptr, *xbxCS2Upper = nullptr, *xbxCS2Lower = nullptr;
    QLineEdit *fldCSPrefix = nullptr;
    QLabel *labCSPrefix = nullptr;

    // The colours of the two editors as stored (0x00BBGGRR).
    unsigned ScrollColor() const;
    unsigned NonscrollColor() const;
    void SetScrollColor(unsigned color);
    void SetNonscrollColor(unsigned color);

    void FormCreate();
    void FormShow();
    void LoadInternationalStrings();
    void btnOKClick();
    void btnHelpClick();
    void fldGUILanguageSelect(int index);
    void cobScrollChange();
    void cobNonscrollChange();
    void btnChangeScrollColorClick();
    void btnChangeNonscrollColorClick();
    void fldBackImageButtonClick();
    void fldProjectsButtonClick();
    void fldTemplatesButtonClick();
    void fldThemesButtonClick();
    void fldStatusImagesButtonClick();
    void fldTemporaryFilesFolderButtonClick();
    void fldHelpViewerButtonClick();
    // Copies the files of one folder into another; a copy whose name is taken gets a free one.
    bool CopyAllFilesFrom(const QString &source, const QString &destination);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildGeneral();
    void BuildHtml();
    void BuildColors();
    void BuildTr();
    void BuildPaths();
    void BuildCS();
    void StoreFolders();
    bool m_shown = false;
};

} // namespace qv
