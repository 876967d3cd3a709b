#pragma once
// The printed-document options ("Documentation Options"): what the PDF, RTF and printable
// outputs are made of and how they look. It stores into the Documentation row (dsDoc,
// posted by OK), project properties 17, 41, 42, 151, 152, 191, 192 and 193 (saved with the
// next Save All) and the process-wide paper pair PDF_PAGE_SIZE/PDF_PAGE_ORIENTATION. The
// only values written before OK are properties 154 and 170, which a click on some title
// options sets to "N" so that the next document compile rebuilds every page.
//
//   TfrmDoc d(host, dm);     // the page forms are embedded and loaded when it is shown
//   ShowModal(d);

#include "platform/richtext/RichViewEdit.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace qv {

class DataSet;
class RVAControlPanel;
class RVControl;
class RVStyle;
class TColorBox;
class TDataHost;
class TDialogFormatBar;
class TfrmDocLayout;
class TfrmDocHT;
class TfrmDocPaper;
class TfrmDocFC;
class TfrmDocFW;
class TfrmDocAP;
class TfrmDocBC;
class Tdm;
class TqvHotImage;

// The sizes of the style groups' size boxes.
const QStringList &DocFontSizes();
// The nineteen paper names of the page-size list; property 192 holds the 1-based position.
const QStringList &DocPageSizeNames();

// One text style of the document (TOC title, headings, index keywords, ...): font, size,
// colour, bold/italic/underline and, in some, the alignment of which at most one button is
// down. Its fields are the prefix's: <p>Font, <p>Size, <p>Color, <p>StyleBold, ... and the
// alignment field named apart (TOCTitleAlign, HTHAlignment, ...).
class TDocStyleGroup {
public:
    struct Kind {
        const char *Prefix;
        const char *AlignField; // nullptr: no alignment
        bool TypedSize;         // any text may be typed; else only the list's sizes
    };
    // Builds the controls as children of parent, in a grid of their own.
    TDocStyleGroup(QWidget *parent, const Kind &kind);

    const Kind &Definition() const { return m_kind; }
    QWidget *Panel = nullptr;
    QLabel *labFont = nullptr, *labSize = nullptr, *labColor = nullptr;
    QComboBox *cmbFont = nullptr, *cmbSize = nullptr;
    TColorBox *cobColor = nullptr;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr;
    QToolButton *btnLeft = nullptr, *btnCenter = nullptr, *btnRight = nullptr;
    // Runs on every change the author makes (the previews).
    std::function<void()> OnChange;

    void SetTexts();
    void Load(DataSet &doc);
    void Store(DataSet &doc) const;
    // 0, 1 or 2 by the pushed button, -1 when none is.
    int Alignment() const;
    // 0, 1 or 2 pushes that button (the others go up); any other value leaves them.
    void SetAlignment(int alignment);
    // Whether the size box's text is a whole number (a typed box may also be empty).
    bool SizeIsValid() const;
    // Gives a sample label the style. A size that is not a whole number takes
    // fallbackSize when it is above 0, raises qv::Exception when strict, else stays.
    void ApplyTo(QLabel &label, int fallbackSize = 0, bool strict = false) const;

private:
    Kind m_kind;
};

// What the main window lends the dialog: the page editor's style sheet, its formatting
// actions' panel, the saving of pasted pictures and the template image.
struct TDocWindowParts {
    const RVStyle *PageStyles = nullptr;
    RVAControlPanel *ActionsPanel = nullptr;
    std::function<void(RichViewEdit &editor)> SaveAllUnknownImages;
    const RVControl *ImageTemplate = nullptr;
};

class TfrmDoc : public QDialog {
    Q_OBJECT
public:
    TfrmDoc(TDataHost &host, Tdm &dm, QWidget *owner = nullptr, TDocWindowParts parts = {});
    ~TfrmDoc() override;

    TDocWindowParts Parts;

    // The page buttons and the pages.
    QPushButton *btnWinHelp = nullptr, *btnFrontCover = nullptr, *btnForeword = nullptr, *btnTOC = nullptr,
                *btnHelpText = nullptr, *btnAppendix = nullptr, *btnIndex = nullptr, *btnBackCover = nullptr;
    QTabWidget *pcMain = nullptr, *pcRV = nullptr;
    QWidget *tsLayout = nullptr, *tsTOC = nullptr, *tsRV = nullptr, *tsIndex = nullptr;
    QWidget *tsFrontCover = nullptr, *tsForeword = nullptr, *tsHelpText = nullptr, *tsAppendix = nullptr,
            *tsBackCover = nullptr;
    QWidget *pnlDocLayoutParent = nullptr, *pnlDocFCParent = nullptr, *pnlDocFWParent = nullptr,
            *pnlDocAPParent = nullptr, *pnlDocBCParent = nullptr, *pnlDocHTParent = nullptr;
    QLabel *labRvPage = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // The document page's toolbar.
    std::unique_ptr<TDialogFormatBar> formatBar;
    QComboBox *cmbRvFonts = nullptr, *cmbRvFontSize = nullptr;
    QToolButton *btnPrintPreview = nullptr, *btnHLine = nullptr;
    QPushButton *btnImage = nullptr;

    // TOC page.
    QLabel *labTOCPageHeading = nullptr, *labTocTitleCaption = nullptr, *labTrailing = nullptr;
    QGroupBox *grpTOCTitle = nullptr, *grpHeadings = nullptr, *grpTopics = nullptr, *grpPageNums = nullptr;
    QLineEdit *fldTocTitle = nullptr, *fldTrailingCharacter = nullptr;
    QCheckBox *xbxTocShowPageNumbers = nullptr;
    std::unique_ptr<TDocStyleGroup> TOCTitle, TOCH, TOCT;
    QLabel *labTOCTitle = nullptr, *labHeading = nullptr, *labHeadingPageNumber = nullptr, *labTopic = nullptr,
           *labTopicPageNumber = nullptr, *labHidden = nullptr;

    // Index page.
    QLabel *labIndexPageHeading = nullptr, *labKTitleCaption = nullptr;
    QGroupBox *grpIndex = nullptr, *grpAH = nullptr, *grpKeywords = nullptr;
    QCheckBox *grpUseAH = nullptr;
    QLineEdit *fldKTitle = nullptr;
    std::unique_ptr<TDocStyleGroup> K, KAH, KW;
    QLabel *labIndex = nullptr, *labAH = nullptr, *labKW = nullptr;

    // The embedded page forms (made by FormShow).
    std::unique_ptr<TfrmDocLayout> frmDocLayout;
    std::unique_ptr<TfrmDocFC> frmDocFC;
    std::unique_ptr<TfrmDocFW> frmDocFW;
    std::unique_ptr<TfrmDocAP> frmDocAP;
    std::unique_ptr<TfrmDocBC> frmDocBC;
    std::unique_ptr<TfrmDocHT> frmDocHT;

    // Handlers.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void btnOKClick();
    void btnHelpClick();
    void btnWinHelpClick();
    void btnFrontCoverClick();
    void btnForewordClick();
    void btnTOCClick();
    void btnHelpTextClick();
    void btnAppendixClick();
    void btnIndexClick();
    void btnBackCoverClick();
    void btnTitleAlignRightClick(); // the TOC page's changes
    void fldKTitleChange();         // the Index page's changes
    void grpUseAHClick();
    // The previews.
    void SimulateTOC();
    void SimulateIndex();
    void SimulateHelpText();
    // The optimisation reset: properties 154 and 170 := "N" at once.
    void ResetCompileOptimisation();

    // The six documents and their editors.
    void LoadDocuments();
    void SaveDocuments(DataSet &doc);
    void rvFrontCoverEnter();
    void rvForewordEnter();
    void rvHeaderEnter();
    void rvFooterEnter();
    void rvAppendixEnter();
    void rvBackCoverEnter();
    void rvFrontCoverCurTextStyleChanged();
    void cmbRvFontsSelect();
    void cmbRvFontSizeSelect();
    void btnImageClick();
    void btnPrintPreviewClick();
    void btnHLineClick();
    void hsImageClick(TqvHotImage *image);
    void hsImageEndDock(TqvHotImage *image);
    // A loaded hot image of the cover, foreword, appendix, back cover (and header, footer)
    // wired to the handlers and shown from its file.
    void DressLoadedImage(RVControl *control);

    RichViewEdit *CurrentEditor() const { return m_current; }
    RichViewEdit *PictureTarget() const { return m_pictureTarget; }
    void SetPictureTarget(RichViewEdit *editor) { m_pictureTarget = editor; }
    RichViewEdit *rvFrontCover() const;
    RichViewEdit *rvForeword() const;
    RichViewEdit *rvHeader() const;
    RichViewEdit *rvFooter() const;
    RichViewEdit *rvAppendix() const;
    RichViewEdit *rvBackCover() const;
    // The page button shown last.
    QPushButton *ShownPageButton() const { return m_shownButton; }
    bool Loading() const { return m_loading; }

    // Cancel drops a pending edit of the Documentation row that a failed OK left.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildButtonColumn();
    QWidget *BuildTOCPage();
    QWidget *BuildIndexPage();
    QWidget *BuildDocumentPage();
    void ApplyTexts();
    void EmbedPageForms();
    void LoadSettings(DataSet &doc);
    // The number and typed size boxes: true when every one holds what it may. Otherwise the
    // first bad one is told, shown and focused.
    bool CheckNumberBoxes();
    void StoreSettings(DataSet &doc);
    void ShowPage(QPushButton *button);
    void ShowDocumentTab(QWidget *tab, QPushButton *button, const char *captionKey);
    void EnterEditor(RichViewEdit *editor);
    void FocusPictureTarget(RichViewEdit *editor);
    // Each document as it was stored, and whether it could be read (an unread one is kept
    // as it is unless the author writes into its editor).
    struct StoredDocument {
        const char *Field;
        const char *DateField;
        const char *Code;  // the load failure's log code
        const char *Short; // the huge-blob warning's name
        bool Loaded = true;
    };
    std::vector<StoredDocument> m_documents;
    RichViewEdit *EditorOf(int document) const;

    TDataHost &m_host;
    Tdm &m_dm;
    bool m_shown = false;
    bool m_loading = false;
    bool m_updatingBoxes = false;
    bool m_titleTyping = false;
    QPointer<RichViewEdit> m_current;
    QPointer<RichViewEdit> m_pictureTarget;
    QPushButton *m_shownButton = nullptr;
};

} // namespace qv
