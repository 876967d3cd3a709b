#pragma once
// The WinHelp compiler options ("WinHelp Compiler Options"): what the WinHelp compile
// writes into the project and contents files besides the pages. Numbered project
// properties change in the in-memory store; the text sections of the Project row are
// written by OK in one transaction; window rows are written at once by the window page.
//
//   TfrmHPJ d(host, dm);            // the whole load runs here (the compile creates it hidden)
//   if (ShowModal(d) == mrOk) ...   // the caller saves all

#include "common/qv_SectionText.h"

#include <QDialog>
#include <QSet>
#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace qv {

class RichViewEdit;
class TColorBox;
class TDataHost;
class Tdm;

class TfrmHPJ : public QDialog {
    Q_OBJECT
public:
    // hidden: the compile's unseen use, which lists the windows as they are and changes no row.
    TfrmHPJ(TDataHost &host, Tdm &dm, QWidget *owner = nullptr, bool hidden = false);
    ~TfrmHPJ() override;

    // Pages and their buttons.
    QTabWidget *pcNav = nullptr, *pcAdvanced = nullptr, *pcContents = nullptr, *pcWindow = nullptr;
    QWidget *tsGeneralOptions = nullptr, *tsTitleCopyright = nullptr, *tsWindows = nullptr, *tsAppSupport = nullptr,
            *tsContents = nullptr, *tsAdvancedOptions = nullptr;
    QToolButton *btnGS = nullptr, *btnCI = nullptr, *btnWI = nullptr, *btnAS = nullptr, *btnCP = nullptr, *btnAO = nullptr;
    QLabel *labWinHelpBlue = nullptr, *labWinHelpGrey = nullptr, *labWinHelpWhite = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // General settings.
    QLabel *labGeneral = nullptr, *labHelpTitle = nullptr, *labDefaultTopic = nullptr, *labLang2 = nullptr,
           *labCharSet = nullptr, *labFont3 = nullptr, *labSize = nullptr, *labCharSet3 = nullptr;
    QLineEdit *fldHelpTitle = nullptr, *fldDefaultTopic = nullptr;
    QComboBox *cbxLanguage = nullptr, *cbxCharSet = nullptr, *cbxDialogSize = nullptr, *cbxDialogCharset = nullptr;
    QFontComboBox *cbxDialogFontname = nullptr;
    QGroupBox *grpDialogFont = nullptr;
    QCheckBox *xbxFTS = nullptr, *xbxCompress = nullptr, *xbxDBCS = nullptr;

    // Copyright and icon.
    QLabel *labCopyright = nullptr, *labHelpVersion = nullptr, *labCopiedText = nullptr, *labIcon = nullptr,
           *imgIcon = nullptr;
    QLineEdit *fldCopyright = nullptr, *fldIcon = nullptr;
    QWidget *pnlCitation = nullptr;

    // Application support.
    QLabel *labAppSupport = nullptr, *labPrecede = nullptr, *labPrefix = nullptr, *labAppend = nullptr;
    QGroupBox *grpVB = nullptr;
    QCheckBox *xbxGenerateBasFile = nullptr, *xbxGenerateHhFile = nullptr;
    QLineEdit *fldPrecede = nullptr, *fldConstantPrefix = nullptr;

    // Contents-file and advanced pages.
    QLabel *labContentsP = nullptr, *labIndexFiles = nullptr, *labTabs = nullptr, *labAdvOp = nullptr, *labAdvTip = nullptr;
    QWidget *tsLinks = nullptr;

    // Section editors.
    RichViewEdit *rvCitation = nullptr, *rvVbAppend = nullptr, *RvLinkFiles = nullptr, *RvIndexFiles = nullptr,
                 *RvTabs = nullptr, *rvOptions = nullptr, *rvConfig = nullptr, *rvFiles = nullptr, *rvMap = nullptr,
                 *rvAlias = nullptr, *rvOther = nullptr, *rvWindows = nullptr;

    // The window page.
    QLabel *labWindows = nullptr, *labWinName = nullptr, *labTitle = nullptr, *labHeader = nullptr,
           *labTopicText = nullptr, *labLeft = nullptr, *labTop = nullptr, *labWidth = nullptr, *labHeight = nullptr,
           *labOR = nullptr;
    QComboBox *cmbWindows = nullptr;
    QToolButton *btnAddWindow = nullptr, *btnDeleteWindow = nullptr;
    QLineEdit *fldWindowTitle = nullptr;
    QWidget *tsBackColors = nullptr, *tsSize = nullptr, *tsButtons = nullptr, *pnlNonscroll = nullptr, *pnlScroll = nullptr;
    TColorBox *cobNonscroll = nullptr, *cobScroll = nullptr;
    QGroupBox *grpSize = nullptr, *grpAttributes = nullptr;
    QSpinBox *fldLeft = nullptr, *fldTop = nullptr, *fldWidth = nullptr, *fldHeight = nullptr;
    QCheckBox *xbxAutoSize = nullptr, *xbxMaximize = nullptr, *xbxKeepOnTop = nullptr, *xbxContents = nullptr,
              *xbxHelpTopics = nullptr, *xbxIndex = nullptr, *xbxFind = nullptr, *xbxPrint = nullptr, *xbxBack = nullptr,
              *xbxOptions = nullptr, *xbxBrowse = nullptr;

    // Operations.
    void FormCreate();
    void FormShow();
    void LoadInternationalStrings();
    void LoadFieldsEtc();
    void btnOKClick();
    void btnHelpClick();
    void btnGSClick();
    void btnCIClick();
    void btnWIClick();
    void btnASClick();
    void btnCPClick();
    void btnAOClick();
    void fldDefaultTopicButtonClick();
    void fldIconButtonClick();
    void xbxFTSClick();
    // The box the author clicked decides which one stays checked.
    void xbxGenerateBasFileClick(QCheckBox *clicked);
    void rvCitationEnter();
    void rvCitationExit();

    // The window page.
    void LoadWindowNames();
    void LoadWindowProperties(const QString &name);
    void SaveWindowProperties(const QString &name);
    void cmbWindowsSelect();
    void btnAddWindowClick();
    void btnDeleteWindowClick();
    void cobNonscrollChange();
    void cobScrollChange();
    void xbxContentsClick();
    void xbxAutoSizeClick();

    const QString &CurrentWindowName() const { return m_currentWindowName; }
    // The columns whose editor did not load; OK leaves them as they are.
    const QSet<QString> &UnloadedSections() const { return m_sections.Unloaded(); }

    // The section editors' loads and saves, with their test seams (OnLoad, OnSave).
    TStoredSections &Sections() { return m_sections; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildGeneralPage();
    QWidget *BuildCopyrightPage();
    QWidget *BuildWindowsPage();
    QWidget *BuildAppSupportPage();
    QWidget *BuildContentsPage();
    QWidget *BuildAdvancedPage();
    void ShowPage(QWidget *page, QToolButton *button);
    void LoadSection(RichViewEdit *editor, const QString &column, bool keepQuestionMark = false);
    void SaveSection(RichViewEdit *editor, const QString &column);
    void LoadIconPreview(bool keepOnFailure);
    RichViewEdit *SectionEditor(QWidget *parent, const char *name);

    TDataHost &m_host;
    Tdm &m_dm;
    QString m_currentWindowName;
    TStoredSections m_sections;
    bool m_hidden = false;
};

} // namespace qv
