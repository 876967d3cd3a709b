#pragma once
// The web-site options ("Website Options"): how the generated web site looks and behaves.
// It stores into the Website row (dsWeb), numbered project properties (saved with the next
// Save All), section "Website" of the project settings file and "IDE"/"RankedBefore" of the
// program settings file. Most values wait for OK; the image pickers, the colour edits and
// the tab boxes store at once, and Cancel leaves those.
//
//   TfrmWebsite d(host, dm);      // loads from storage
//   ShowModal(d);                 // everything is stored by the dialog itself

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace qv {

class DataSet;
class RVAControlPanel;
class RVControl;
class RVEditorBase;
enum RVControlAction : int;
class TDialogFormatBar;
class RVStyle;
class RichViewEdit;
class TColorBox;
class TDataHost;
class Tdm;

// Set while the dialog loads from storage: the top-section editor's caret handler then
// does nothing.
inline bool BO_WEBSITE_LOADING = false;

// The web-site images folder (templates folder + "/Website/Images"), where the options'
// images are kept by name only.
QString WebImagesFolder();

// The top-section editor's own sheet: text style "Normal" (Arial) and paragraph style "Left".
std::shared_ptr<RVStyle> MakeTopSectionStyle();
// Names the document's styles after the project's master styles, adding the masters it
// lacks (text style 0 never keeps code options), and formats the editor.
void LoadMasterStylesForCurrentPage(RichViewEdit &editor, const RVStyle &master);

// The sixteen entries of the index and search size lists.
const QStringList &WebsiteFontSizes();

class TfrmWebsite : public QDialog {
    Q_OBJECT
public:
    // masterStyles: the project's master styles, merged into the loaded top-section document.
    // beforeLoad runs before anything is loaded: it hands the form what it takes from the
    // main window (the members below), which the loaded document's controls already need.
    TfrmWebsite(TDataHost &host, Tdm &dm, QWidget *owner = nullptr, const RVStyle *masterStyles = nullptr,
                const std::function<void(TfrmWebsite &)> &beforeLoad = {});
    ~TfrmWebsite() override;

    // The top pane: the top-section document, with the tab strip on its lower left.
    RichViewEdit *rvV = nullptr;
    QWidget *pnlImages = nullptr;
    QLabel *imgContents = nullptr, *imgIndex = nullptr, *imgSearch = nullptr;
    // The top-section toolbar: Bold ... Text Colour, the horizontal line, font and size.
    std::unique_ptr<TDialogFormatBar> formatBar;
    QToolButton *btnHLine = nullptr;
    // "&Picture...": a picture of the project's images folder at the caret.
    QToolButton *RzToolButton1 = nullptr;
    QComboBox *cmbRvFonts = nullptr, *cmbRvFontSize = nullptr;
    // The master-style box, with what the main window hands it: its "StyleID=StyleName"
    // lines, the name shown for text style 0, and the pause before the text-style heading.
    QComboBox *cmbS = nullptr;
    QStringList StyleNameMap;
    QString DefaultTextStyleName;
    std::function<void(int ms)> StyleBoxPause;
    // The contents-pane model beside the pages.
    QWidget *pnlTOC = nullptr;
    QLabel *labWTitle = nullptr, *imgOpen = nullptr, *labLastVisited = nullptr, *imgTopic = nullptr,
           *labActiveColor = nullptr, *imgTopic2 = nullptr, *labTopicTitle = nullptr, *imgClosed = nullptr,
           *labHeadingTitle = nullptr, *labCopyright = nullptr;
    // The main window's formatting-action panel: the top-section editor is its control while
    // the dialog is shown (the caller gives it back to the page editor).
    RVAControlPanel *ActionsPanel = nullptr;
    const RVStyle *MasterStyles = nullptr;
    // What the pictures and markers of the document take from the main window: the template
    // picture's cursors, its picture handlers, the HTML Help control's double click, the
    // project's conditions (the data module's when none is given) and the condition
    // pictures (the editors' own when none are given).
    const RVControl *hsTemplate = nullptr;
    std::function<void(RVControl *image)> hsTemplateDblClick, hsTemplateEndDock, tagTemplateDblClick;
    DataSet *Conditions = nullptr;
    QImage imgConditionInclude, imgConditionExclude;
    QTabWidget *pcMain = nullptr;
    QWidget *tsTopSection = nullptr, *tsContents = nullptr, *tsIndex = nullptr, *tsSearch = nullptr, *tsRanking = nullptr,
            *tsHeader = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Top Section.
    QLabel *labHeight = nullptr, *labBackColor = nullptr, *labBackImage = nullptr, *labContentsTab = nullptr,
           *labIndexTab = nullptr, *labSearchTab = nullptr;
    QLineEdit *fldTopSectionHeight = nullptr, *fldBackImage = nullptr, *fldContentsTab = nullptr, *fldIndexTab = nullptr,
              *fldSearchTab = nullptr;
    QToolButton *fldBackImageButton = nullptr, *fldContentsTabButton = nullptr, *fldIndexTabButton = nullptr,
                *fldSearchTabButton = nullptr;
    TColorBox *cobBackColor = nullptr;
    QCheckBox *xbxContentsTab = nullptr, *xbxIndexTab = nullptr, *xbxSearchTab = nullptr;

    // Contents.
    QGroupBox *grpColorsWidth = nullptr, *grpTOCTitle = nullptr, *grpEntry = nullptr, *grpCopyright = nullptr,
              *grpImages = nullptr, *grpBehavior = nullptr;
    QLabel *labCBackColor = nullptr, *labCWidth = nullptr, *labCActiveColor = nullptr, *labCLastVisitedColor = nullptr,
           *labTOCTitle = nullptr, *labTOCFont = nullptr, *labTOCSize = nullptr, *labTOCColor = nullptr,
           *labHFont = nullptr, *labHSize = nullptr, *labHColor = nullptr, *labCText = nullptr, *labCFont = nullptr,
           *labCSize = nullptr, *labCColor = nullptr, *labImageTopic = nullptr, *labImageClosed = nullptr,
           *labImageOpen = nullptr, *labPosFromTop = nullptr;
    QLineEdit *fldCBackColor = nullptr, *fldCWidth = nullptr, *fldCActiveColor = nullptr, *fldCLastVisitedColor = nullptr,
              *fldTOCTitle = nullptr, *fldTOCSize = nullptr, *fldCTOCColor = nullptr, *fldHSize = nullptr,
              *fldHColor = nullptr, *fldCText = nullptr, *fldCSize = nullptr, *fldCColor = nullptr,
              *fldImageTopic = nullptr, *fldImageClosed = nullptr, *fldImageOpen = nullptr, *fldPosFromTop = nullptr;
    QToolButton *fldCBackColorButton = nullptr, *fldCActiveColorButton = nullptr, *fldCLastVisitedColorButton = nullptr,
                *fldCTOCColorButton = nullptr, *fldHColorButton = nullptr, *fldCColorButton = nullptr;
    // Font boxes: every installed family; a stored name that is not installed stays as text.
    QComboBox *cmbTOCFont = nullptr, *fldHFont = nullptr, *fldCFont = nullptr;
    QCheckBox *xbxHBold = nullptr, *xbxFrame = nullptr, *xbxScroll = nullptr, *xbxCollapse = nullptr,
              *xbxShowPageNameInUrl = nullptr;

    // Index.
    QGroupBox *grpIFont = nullptr;
    QCheckBox *xbxIUseBackImage = nullptr;
    QLabel *labIBackColor = nullptr, *labIBackImage = nullptr, *labIFont = nullptr, *labISize = nullptr,
           *labIFontColor = nullptr;
    TColorBox *cobIBackColor = nullptr, *cobIFontColor = nullptr;
    QLineEdit *fldIBackImage = nullptr;
    QToolButton *fldIBackImageButton = nullptr;
    QComboBox *cmbIFont = nullptr, *cmbISize = nullptr;

    // Search.
    QGroupBox *grpSFont = nullptr, *grpSResults = nullptr, *grpHighlightBehavior = nullptr;
    QLabel *labDelimiters = nullptr, *labSBackColor = nullptr, *labSBackImage = nullptr, *labSFont = nullptr,
           *labSSize = nullptr, *labSFontColor = nullptr, *labSResultsBackColor = nullptr,
           *labSResultsBackImage = nullptr;
    QLineEdit *fldDelimiters = nullptr, *fldSBackImage = nullptr, *fldSResultsBackImage = nullptr;
    QToolButton *fldSBackImageButton = nullptr, *fldSResultsBackImageButton = nullptr;
    QCheckBox *xbxSUseBackImage = nullptr, *xbxSResultsUseBackImage = nullptr, *xbxPrefixSearchWithNumbers = nullptr,
              *xbxHighlightSearchResults = nullptr, *xbxHighlightSearchResults2 = nullptr;
    TColorBox *cobSBackColor = nullptr, *cobSFontColor = nullptr, *cobSResultsBackColor = nullptr,
              *cobHighlightColor = nullptr;
    QComboBox *cmbSFont = nullptr, *cmbSSize = nullptr;
    QRadioButton *cbxHighlightAsOnePhrase = nullptr, *cbxHighlightAnyMatchingWord = nullptr;
    QPushButton *btnShowExample = nullptr;
    QLabel *imgPhrase = nullptr, *imgIndividually = nullptr;

    // Ranking.
    QCheckBox *xbxEnableRanking = nullptr, *xbxShowRankingCaption = nullptr, *xbxUsePercentageSymbol = nullptr;
    QLabel *labRankingCaption = nullptr, *labPercentageTitle = nullptr, *labPercentageKeywords = nullptr,
           *labPercentageHelpText = nullptr;
    QLineEdit *fldRankingCaption = nullptr;
    QGroupBox *grpPercentages = nullptr;
    QSpinBox *fldPercentageTitle = nullptr, *fldPercentageKeywords = nullptr, *fldPercentageHelpText = nullptr;

    // Header.
    QLabel *labHEAD = nullptr;
    QPlainTextEdit *fldHEAD = nullptr;

    // Handlers.
    void FormCreate();
    void FormShow();
    void LoadFieldsFromTable();
    void btnOKClick();
    void btnHelpClick();
    void xbxEnableRankingClick();
    void xbxContentsTabClick();
    void fldBackImageButtonClick();
    void fldContentsTabButtonClick();
    void fldIndexTabButtonClick();
    void fldSearchTabButtonClick();
    void fldSBackImageButtonClick();
    void fldSResultsBackImageButtonClick();
    void fldIBackImageButtonClick();
    void cobBackColorChange();
    void cobSBackColorChange();
    void cobSFontColorChange();
    void cobSResultsBackColorChange();
    void cobIBackColorChange();
    void cobIFontColorChange();
    void cobHighlightColorChange();
    void fldCBackColorButtonClick();
    void fldCActiveColorButtonClick();
    void fldCLastVisitedColorButtonClick();
    void fldCTOCColorButtonClick();
    void fldHColorButtonClick();
    void fldCColorButtonClick();
    // The preview and the style box of the top section.
    void LoadSimulation();
    void LoadCurrentSimulation();
    void BuildMasterStyles();
    void btnShowExampleClick();
    void rvVCurTextStyleChanged();
    void cmbRvFontsSelect();
    void cmbSSelect(int index);
    void cmbRvFontSizeSelect();
    void btnHLineClick();
    void RzToolButton1Click();
    // Dresses the document's controls after a load: pictures, markers, HTML Help controls
    // and bookmark buttons.
    void rvVControlAction(RVControlAction action, int itemNo, RVControl *control);
    void hsWebTemplateClick(RVControl *image);
    void imgContentsClick();
    void imgIndexClick();
    void imgSearchClick();
    void labWTitleClick();
    void labLastVisitedClick();
    void labCopyrightClick();

    // Cancel drops a pending edit of the Website row that a failed OK left behind.
    void reject() override;

    TDataHost &Host() { return m_host; }
    Tdm &Dm() { return m_dm; }
    // The image names as they were loaded; OK stores a tab image only when it changed.
    QString LoadedContentsImage, LoadedIndexImage, LoadedSearchImage;
    // Whether the stored top-section document could be read (OK keeps an unread one).
    bool TopSectionLoaded() const { return m_rvLoaded; }

protected:
    void showEvent(QShowEvent *event) override;
    // Clicks on the model, and the tab strip kept on the editor's lower left.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildTopPane();
    QWidget *BuildToolbar(QWidget *parent);
    // The clicks and resizes of the document's controls reach the handlers they carry.
    void ConnectEditorControls();
    // A picture's handlers and cursors (the click only after a load).
    void WireHotImage(RVControl &image, bool withClick);
    QWidget *BuildContentsModel();
    void ConnectRefreshTriggers();
    // One pass of the model; `fromControls` takes the values from the dialog's fields.
    void BuildModel(bool fromControls);
    void LayOutTabs();
    QWidget *BuildTopSectionPage();
    QWidget *BuildContentsPage();
    QWidget *BuildIndexPage();
    QWidget *BuildSearchPage();
    // The example button to the right of the highlight group's radio buttons and pictures.
    void PlaceShowExample();
    QWidget *BuildRankingPage();
    QWidget *BuildHeaderPage();
    void ApplyTexts();
    void LoadTopSection(DataSet &web);
    void SaveTopSection(DataSet &web);
    // Asks for a picture, keeps a copy in the web-site images folder and stores its name at once.
    void PickImage(QLineEdit *field, const char *column, bool refreshPreview);
    // Stores a colour edit's value as "#RRGGBB" at once.
    void StoreColor(TColorBox *box, const char *column);
    void PickColor(QLineEdit *field);
    void EditWeb(DataSet &web);

    TDataHost &m_host;
    Tdm &m_dm;
    bool m_shown = false;
    bool m_rvLoaded = true;
    bool m_updatingBoxes = false;
};

} // namespace qv
