#pragma once
// "Import MS Office Document": one document (RTF, or Word, OpenDocument, WordPerfect, Works
// or Write through the converter) read into an editor, cut into pages at the topic markers
// the author checks, and written as new topics of the open project or of a new one.

#include "import/qv_ImportWizard.h"
#include "import/qv_ImportWordMarkers.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace qv {

class RVDocument;
class RVStyle;
class RichViewEdit;
class TMainHost;
struct TNewProjectRequest;

// What the import needs of the main window.
class TImportWordHost {
public:
    TImportWordHost() = default;
    virtual ~TImportWordHost() = default;
    TImportWordHost(const TImportWordHost &) = delete;
    TImportWordHost &operator=(const TImportWordHost &) = delete;

    virtual TMainHost &Main() = 0;
    // The project's styles, which the document and every page start from.
    virtual const RVStyle &MasterStyle() = 0;
    // Pictures of the editor's document that are not files of the images folder become files
    // there ("Image.png", "Image1.png", ...), shown at the same size.
    virtual void SaveAllUnknownImages(RichViewEdit &editor) = 0;
    virtual bool CreateBasicProject(const TNewProjectRequest &request) = 0;
};

// "Import Problems": what to do when a document yields no text.
class TfrmImportWordProblems : public QDialog {
public:
    explicit TfrmImportWordProblems(QWidget *owner = nullptr);
    QLabel *lblTitle = nullptr, *lblInfo = nullptr, *lblTip1 = nullptr, *lblTip2 = nullptr, *lblTip3 = nullptr;
};

class TfrmImportWord : public TfrmImportWizard {
public:
    explicit TfrmImportWord(TImportWordHost &host, QWidget *owner = nullptr);
    ~TfrmImportWord() override;

    QWidget *tsPick = nullptr, *tsTopicMarkers = nullptr;
    QLineEdit *fldFile = nullptr;
    QToolButton *btnFile = nullptr, *btnHelp = nullptr;
    QLabel *labSelectFile = nullptr, *labLargeFilesWarning = nullptr;
    QLabel *labInfo[4] = {nullptr, nullptr, nullptr, nullptr};
    QWidget *pnlDocument = nullptr;
    RichViewEdit *rvDOC = nullptr;
    QComboBox *cmbFont = nullptr, *cmbSizes = nullptr;
    QToolButton *btnAdd = nullptr;
    QMenu *popTopicMarker = nullptr;
    QAction *mnuPopEditTitle = nullptr, *mnuPopIgnorethisTopic = nullptr, *mnuPopDeletethisTopicMarker = nullptr;

    // The open dialog, then the document read and its markers placed.
    void fldFileButtonClick();
    // Reads the file (RTF as it is, the other formats through the converter) into the editor
    // and places the markers; false (with a message, or the advice dialog) when it gave no
    // document.
    bool ReadDocument(const QString &file);
    // Places the markers of the document the editor holds and shows the markers step; the
    // advice dialog for a document of one item or none.
    bool FindPageBreaks();
    void InsertBeginTopic(const QString &title);
    void btnAddClick();
    void zelButtonPanel1Click(int itemNo);
    void popTopicMarkerPopup();
    void mnuPopEditTitleClick();
    void mnuPopIgnorethisTopicClick();
    void mnuPopDeletethisTopicMarkerClick();
    void rvDOCCurTextStyleChanged();
    void btnHelpClick();

    // The pages written by the last Finish.
    int PagesWritten() const { return m_written; }

protected:
    bool LeaveStep(int step) override;
    void Finish() override;

private:
    void ShowStepSized(int step);
    // The marker at the caret (selected by a click), or null.
    int MarkerAtCaret();
    void RetitleMarkerAtCaret(const QString &title);
    // Builds and writes one page.
    void WritePage(const RVDocument &document, const TImportPage &page, const QString &templateFile, int &sequence);

    TImportWordHost &m_host;
    std::unique_ptr<RichViewEdit> m_scroll, m_nonscroll;
    int m_written = 0;
};

} // namespace qv
