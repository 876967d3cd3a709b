#include "mainwindow/qv_MainCompileHost.h"

#include "mainwindow/qv_Main.h"
#include "platform/richtext/formats/RVPrint.h"

namespace qv {

bool TMainCompileHost::RunMenuCommand(const QString &command)
{
    const std::pair<const char *, void (TfrmMain::*)()> commands[] = {
        {"mnuHtmlHelpCompilerOptionsClick", &TfrmMain::mnuHtmlHelpCompilerOptionsClick},
        {"mnuProjectCompilerOptionsClick", &TfrmMain::mnuProjectCompilerOptionsClick},
        {"mnuWebsiteOptionsClick", &TfrmMain::mnuWebsiteOptionsClick},
        {"mnuDocClick", &TfrmMain::mnuDocClick},
        {"mnuPDFOptionsClick", &TfrmMain::mnuPDFOptionsClick},
        {"mnuPocketPCOptionsClick", &TfrmMain::mnuPocketPCOptionsClick},
        {"mnuAutoLinkSettingsClick", &TfrmMain::mnuAutoLinkSettingsClick},
    };
    for (const auto &[name, handler] : commands)
        if (command == QLatin1String(name)) {
            (m_main.*handler)();
            return true;
        }
    return TCompileHost::RunMenuCommand(command);
}

void TMainCompileHost::ShowHelpContext(int helpContext) { m_main.ShowProgramHelp(helpContext); }

void TMainCompileHost::SortIndexTree(bool quiet) { m_main.SortIndexTree(quiet); }

std::shared_ptr<TPDFDocument> TMainCompileHost::PdfDocument()
{
    if (!m_main.PdfDocument)
        m_main.RecreatePdfDocument();
    return m_main.PdfDocument;
}

void TMainCompileHost::RecreatePdfDocument() { m_main.RecreatePdfDocument(); }

void TMainCompileHost::GetPDFPageWidth(int pageSize, int orientation)
{
    m_main.GetPDFPageWidth(pageSize, orientation);
    I_PDF_PAGE_WIDTH = m_main.I_PDF_PAGE_WIDTH;
    I_PDF_PAGE_HEIGHT = m_main.I_PDF_PAGE_HEIGHT;
}

void TMainCompileHost::BringToFront()
{
    // No one looks at an unattended run's windows.
    if (m_main.Unattended)
        return;
    m_main.raise();
    m_main.activateWindow();
}

void TMainCompileHost::PrintPreview(RVPrint &print, RVDocument &) { print.Preview(&m_main); }

} // namespace qv
