#pragma once
// What the compile dialog uses of the main window besides its fields and property stores
// (the data module's host): the contents and index trees, "Refresh All Pages" and the
// product title. The defaults work from the open project alone, so that tests and a
// window-less compile need no main window.

#include <QString>
#include <memory>
#include <vector>

namespace qv {

class RVPrint;
class RVDocument;
class TPDFDocument;
class Tdm;

class TCompileHost {
public:
    explicit TCompileHost(Tdm &dm) : m_dm(dm) {}
    virtual ~TCompileHost();
    TCompileHost(const TCompileHost &) = delete;
    TCompileHost &operator=(const TCompileHost &) = delete;

    // A node of the contents tree: its page ID and condition mark.
    struct ContentsNode {
        int TableID = 0;
        bool Revised = false;
        int Level = 0; // 0 at the top
    };
    // Every node of the contents tree in tree order (a parent before its children,
    // siblings in order). By default the rows and the shape of the main window's tree: the
    // Topics rows by ParentID and Sequence, a row that is its own parent at the top, and a
    // row whose parent does not exist left out with everything below it.
    virtual std::vector<ContentsNode> ContentsTreeOrder();
    // Sorts the index tree and renumbers its keywords.
    virtual void SortIndexTree(bool quiet);
    // The page-properties panel's "Refresh All Pages".
    virtual void RefreshAllPages();
    // The main window's commands the dialog opens ("mnuHtmlHelpCompilerOptionsClick",
    // "mnuAutoLinkSettingsClick", ...). False when the host has no such command (logged).
    virtual bool RunMenuCommand(const QString &command);
    // Opens the program's help at a context number.
    virtual void ShowHelpContext(int helpContext);
    // ---- Printed documents ----
    // The PDF document object the PDF compile draws into; RecreatePdfDocument makes it
    // afresh (no setting of an earlier run survives). By default the host's own.
    virtual std::shared_ptr<TPDFDocument> PdfDocument();
    virtual void RecreatePdfDocument();
    // Sets I_PDF_PAGE_WIDTH and I_PDF_PAGE_HEIGHT: the page of that size (position 1 .. 19
    // of the page-size list) and orientation (1 landscape) at the screen's resolution, less
    // the Documentation margins.
    virtual void GetPDFPageWidth(int pageSize, int orientation);
    int I_PDF_PAGE_WIDTH = 0, I_PDF_PAGE_HEIGHT = 0;
    // Brings the main window to the front (nothing without one).
    virtual void BringToFront();
    // The print preview of a paginated document (nothing without a window).
    virtual void PrintPreview(RVPrint &print, RVDocument &document);
    // Set by "Compile again!" while it opens the dialog.
    bool CompileAgainRequested = false;
    // Written into the heads of generated files.
    QString ProductTitle = QStringLiteral("Quorvane");

protected:
    Tdm &m_dm;

private:
    std::shared_ptr<TPDFDocument> m_pdf;
};

} // namespace qv
