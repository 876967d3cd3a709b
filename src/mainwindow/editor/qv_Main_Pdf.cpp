// The main window's one PDF document object, made afresh before every PDF so that no
// setting of an earlier run survives.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/system/Exception.h"

namespace qv {

void TfrmMain::RecreatePdfDocument()
{
    try {
        if (PdfDocument) {
            // A file a failed or cancelled compile left open is not finished.
            if (PdfDocument->Printing())
                PdfDocument->Abort();
            try {
                PdfDocument.reset();
            } catch (const std::exception &e) {
                // A document let go of holds nothing to save: an unfinished one was aborted above.
                LogErrorLine(QStringLiteral("TfrmMain.RecreatePdfDocument"), What(e));
            }
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("PDF - handled ") + QString::fromUtf8(e.what()));
        PdfDocument.reset();
    }
    auto pdf = std::make_shared<TPDFDocument>();
    pdf->Name = QStringLiteral("PDF");
    pdf->AutoCreateURL = true;
    pdf->AutoLaunch = true;
    pdf->Compression = ctFlate;
    pdf->EMFImageAsJpeg = false;
    pdf->EmulateStandardFont = false;
    pdf->JPEGQuality = 80;
    pdf->OnePass = false;
    pdf->PageLayout = plSinglePage;
    pdf->PageMode = pmUseThumbs;
    pdf->ProtectionEnabled = false;
    pdf->Resolution = 72;
    pdf->UseScreenDC = true;
    PdfDocument = std::move(pdf);
}

} // namespace qv
