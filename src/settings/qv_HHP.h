#pragma once
// The HTML Help compiler options ("HtmlHelp Compiler Options"): what the HTML Help compile
// writes into the .hhp project file and uses for the contents, popups and header files.
// It docks the general page (frmHhpG) and the windows page (frmHhpW), which call back
// into it. Properties change in the in-memory store; OK writes the text sections of the
// Project row in one transaction; window rows are written at once.
//
//   TfrmHHP d(host, dm);
//   if (ShowModal(d) == mrOk) ...   // the load runs when it is shown

#include "common/qv_SectionText.h"

#include <QDialog>
#include <QSet>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qv {

class RichViewEdit;
class TColorBox;
class TDataHost;
class Tdm;
class TfrmHHP;
class TfrmHhpG;
class TfrmHhpW;
class THhpPopupsPage;

// The window whose fields the windows page shows.
inline QString WS_CURRENT_WINDOW;

// The Popups page's own behaviour, added by the popup-style part: filling the page from
// property 53, the flyover preview, and the help context of the pressed style (0: none).
struct THhpPopupsSeams {
    std::function<void(TfrmHHP &)> ApplyPopupStyle;
    std::function<void(TfrmHHP &)> UpdateFlyoverPreview;
    std::function<int(TfrmHHP &)> HelpContext;
};
THhpPopupsSeams &HhpPopupsSeams();

class TfrmHHP : public QDialog {
    Q_OBJECT
public:
    TfrmHHP(TDataHost &host, Tdm &dm, QWidget *owner = nullptr);
    ~TfrmHHP() override;

    // The docked pages (created by the load).
    std::unique_ptr<TfrmHhpG> frmHhpG;
    std::unique_ptr<TfrmHhpW> frmHhpW;
    // The Popups page's controls and behaviour (owned by the dialog).
    THhpPopupsPage *popups = nullptr;

    QTabWidget *pcMain = nullptr, *pcAdvanced = nullptr;
    QWidget *tsGeneral = nullptr, *tsW = nullptr, *tsContents = nullptr, *tsPopups = nullptr, *tsAppSupport = nullptr,
            *tsMerging = nullptr, *tsAdvanced = nullptr, *pnlHhpGParent = nullptr, *pnlHhpWParent = nullptr;
    QLabel *labHBlue = nullptr, *labHGrey = nullptr, *labHWhite = nullptr, *labNote = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Contents page.
    QGroupBox *grpInt = nullptr, *grpColors = nullptr, *grpWinFrame = nullptr;
    QLabel *labFont = nullptr, *labSize = nullptr, *labCharSet = nullptr, *labBack = nullptr, *labFore = nullptr;
    QFontComboBox *cmbContentsFont = nullptr;
    QComboBox *cmbContentsSize = nullptr, *cmbContentsCharset = nullptr;
    TColorBox *cobContentsBackground = nullptr, *cobContentsForeground = nullptr;
    QCheckBox *xbxContentsBackgroundColor = nullptr, *xbxContentsForegroundColor = nullptr, *xbxPlusMinusSquares = nullptr,
              *xbxDrawLinesBetweenItems = nullptr, *xbxStartLineFromRoot = nullptr, *xbxAutoTrackSelection = nullptr,
              *xbxContentsBorder = nullptr, *xbxContentsDialogFrame = nullptr, *xbxSelectEntireRow = nullptr,
              *xbxRaisedEdge = nullptr, *xbxOnlyExpandSingleHeading = nullptr, *xbxShowSelectionWhenFocusLost = nullptr,
              *xbxScrollBarOnLeft = nullptr, *xbxR2LReadingOrder = nullptr;

    // Application support.
    QGroupBox *grpVB = nullptr;
    QCheckBox *xbxGenerateBasFile = nullptr, *xbxGenerateHhFile = nullptr, *xbxGeneratePasFile = nullptr;
    QLabel *labPrecede = nullptr, *labConstantPrefix = nullptr, *labAppend = nullptr;
    QLineEdit *fldPrecede = nullptr, *fldConstantPrefix = nullptr;

    // Merging.
    QCheckBox *xbxMerged = nullptr, *xbxMaster = nullptr, *xbxAddSlaveSupport = nullptr;
    QLabel *labInternal = nullptr, *labSlaveHelp = nullptr, *labSlaveExample = nullptr;
    QLineEdit *fldDisplaySlaveTopic = nullptr;

    // Section editors.
    RichViewEdit *rvVbAppend = nullptr, *rvOptions = nullptr, *rvMergeFiles = nullptr, *rvFiles = nullptr,
                 *rvMap = nullptr, *rvAlias = nullptr, *rvTextPopups = nullptr, *rvHead = nullptr;

    // Operations.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void LoadFieldsEtc();
    void LoadInternationalStrings();
    void btnOKClick();
    void btnHelpClick();
    // The box the author clicked decides which one stays checked.
    void xbxGenerateBasFileClick(QCheckBox *clicked);
    void cmbContentsFontChange();
    void cmbContentsSizeChange();
    void cmbContentsCharsetChange();
    void xbxMasterClick();
    // Called by the general page; none raises the contents page's change handlers.
    void SetContentsFont(const QString &fontName);
    void SetContentsSize(const QString &size);
    void SetContentsCharset(const QString &charset);
    // Between the windows page and the row of that name.
    void LoadWindowProperties(const QString &name);
    void SaveWindowProperties(const QString &name);

    TDataHost &Host() { return m_host; }
    Tdm &Dm() { return m_dm; }
    const QSet<QString> &UnloadedSections() const { return m_sections.Unloaded(); }
    // The section editors' loads and saves, with their test seams (OnLoad, OnSave).
    TStoredSections &Sections() { return m_sections; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildContentsPage();
    QWidget *BuildAppSupportPage();
    QWidget *BuildMergingPage();
    QWidget *BuildAdvancedPage();
    void DockPages();
    void LoadSection(RichViewEdit *editor, const QString &column);
    void SaveSection(RichViewEdit *editor, const QString &column);
    void LoadBrowseImage(int property, const QString &fileName, QLabel *preview);
    void LoadColor(int property, TColorBox *box, QCheckBox *useDefault, bool noneWhenNotNumber);

    TDataHost &m_host;
    Tdm &m_dm;
    TStoredSections m_sections;
    bool m_loaded = false;
};

} // namespace qv
