#pragma once
// The compile dialog's link back to the main window, for the window's Compile command and
// for an unattended compile alike: both must sort the index, measure pages and print the
// same way, or a script would make other files than the dialog.

#include "compiler/qv_CompileHost.h"

namespace qv {

class TfrmMain;

// The dialog's option buttons run the window's option commands; the index it writes is the
// window's tree; printed documents use the window's PDF object and page width.
class TMainCompileHost : public TCompileHost {
public:
    TMainCompileHost(Tdm &dm, TfrmMain &main) : TCompileHost(dm), m_main(main) {}
    bool RunMenuCommand(const QString &command) override;
    void ShowHelpContext(int helpContext) override;
    void SortIndexTree(bool quiet) override;
    std::shared_ptr<TPDFDocument> PdfDocument() override;
    void RecreatePdfDocument() override;
    void GetPDFPageWidth(int pageSize, int orientation) override;
    void BringToFront() override;
    void PrintPreview(RVPrint &print, RVDocument &document) override;

private:
    TfrmMain &m_main;
};

} // namespace qv
