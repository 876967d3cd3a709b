// Printing the current page, showing the compiled printable document in the print preview,
// the page numbers drawn on each printed page, and the usable PDF page size.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorSwitches.h"
#include "mainwindow/qv_OutputFiles.h"
#include "mainwindow/qv_PrintDocument.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>

namespace qv {

// The two page commands share one path and differ only at its end: the preview window here, the
// print dialog below.
void TfrmMain::mnuFilePrintPagePreviewClick() { PrintCurrentPage(true); }
void TfrmMain::mnuFilePrintPageClick() { PrintCurrentPage(false); }

// Joins the two regions of the shown page into one document, replaces its controls by printable
// content, lays it out and then previews or prints it. The cover flags and the page count it sets
// are read later by RVPrint1PagePrepaint while the pages are drawn.
void TfrmMain::PrintCurrentPage(bool preview)
{
    if (BO_SAVING)
        return;
    try {
        // On the Translations tab the translated regions are printed, and their images come from
        // the translation's own shared folder; on any other tab the project's regions and images
        // are used.
        const bool translation = pcMain && pcMain->currentWidget() == tsTranslations;
        RichViewEdit *nonscroll = translation ? rvTrNonscroll : rvNonscroll;
        RichViewEdit *scroll = translation ? rvTrScroll : rvScroll;
        if (!nonscroll || !scroll)
            return;
        TPrintControlSources sources;
        sources.ImagesFolder = kxIni ? (translation ? kxIni->DirTrSharedImages : kxIni->DirSharedImages) : QString();
        // The conditions are handed over only while their table is open; otherwise the replacement
        // gets a null pointer.
        sources.Conditions = dm && dm->dsConditions.Active() ? &dm->dsConditions : nullptr;
        RVDocument doc = AssemblePrintDocument(nonscroll->GetDocument(), scroll->GetDocument());
        QString error;
        // A control that cannot be replaced stops the print: the reason is logged and shown, and
        // no printer or preview is touched.
        if (!ReplaceControlsForPrinting(doc, sources, &error)) {
            LogMessage(QStringLiteral("ProcessAllControls2 exception: ") + error);
            LogMessage(QStringLiteral("* ProcessAllControls2 Exception: ") + error);
            WideMessageBox(QStringLiteral("IDS_WARNING"), CompileFailedText(error), QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        // A fresh layout: nothing of the last printable document (margins, header, footer) stays.
        RVPrint &print = NewRVPrint1();
        print.AssignSource(doc);
        // The page is numbered with the document's options: the covers are those of the
        // Documentation row and the last page is this print's own.
        const bool haveDoc = dm && dm->dsDoc.Active() && !dm->dsDoc.IsEmpty();
        // Both flags are false when there is no Documentation row. They have to be set before the
        // preview or the print starts, since drawing a page reads them.
        BO_DOC_FRONT_COVER = haveDoc && dm->dsDoc.FieldByName(u"IncludeFrontPage").AsBoolean();
        BO_DOC_BACK_COVER = haveDoc && dm->dsDoc.FieldByName(u"IncludeBackCover").AsBoolean();
        // The count exists only after the layout is done. It serves as the total in the page
        // number text and as the number of the last page for the back cover test.
        I_DOC_PAGE_COUNT = print.FormatPages();
        // The preview ends the method here, so no printer is asked for and no dialog appears.
        if (preview) {
            RVPrint1->Preview(this);
            return;
        }
        QPrinter &printer = Printer();
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (ShowModal(dialog) == QDialog::Accepted)
            RVPrint1->Print(printer);
    } catch (const std::exception &e) {
        // Printing a page ends quietly; the log keeps why.
        LogMessage(QStringLiteral("PrintCurrentPage exception: ") + What(e));
    }
}

// Here the Documentation row plays both parts: its Header and Footer fields are the bands, and it
// also gives the covers and the page setup. The two codes only mark which band failed in the log.
void TfrmMain::mnuDisplayPrintableDocClick()
{
    if (dm)
        ShowPrintableDocument(TOutputFile::PrintableDoc, dm->dsDoc, u"Header", u"Footer", "F8AN3", "F8AN4",
                              QStringLiteral("mnuDisplayPrintableDocClick"));
}

// Loads the compiled file from disk, adds the header and footer stored in the bands row, paginates
// and shows the result. Covers and page setup come from dsDoc whatever table holds the bands;
// routine is the name used when an error is logged.
void TfrmMain::ShowPrintableDocument(TOutputFile output, DataSet &bands, const char16_t *headerField,
                                     const char16_t *footerField, const char *headerCode, const char *footerCode,
                                     const QString &routine)
{
    try {
        if (!dm || !kxIni)
            return;
        DataSet &doc = dm->dsDoc;
        const bool haveDoc = doc.Active() && !doc.IsEmpty();
        BO_DOC_FRONT_COVER = haveDoc && doc.FieldByName(u"IncludeFrontPage").AsBoolean();
        BO_DOC_BACK_COVER = haveDoc && doc.FieldByName(u"IncludeBackCover").AsBoolean();
        const bool haveRow = bands.Active() && !bands.IsEmpty();
        const QString file = OutputFilePath(output, *kxIni, [this](int n) { return GetProjectProperty(n); });
        // With no compiled file the author is told and the method ends before NewRVPrint1, so an
        // existing RVPrint1 is left as it was.
        if (file.isEmpty() || !QFile::exists(file)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"),
                           QStringLiteral("IDS_PRINTABLE"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        int pages = 0;
        {
            // Lives until the end of this inner block, so the busy cursor is gone before the
            // preview opens.
            BusyCursor busy;
            QFile f(file);
            // Throwing sends a file that cannot be read to the handler at the end, which logs it
            // under the routine's name; no preview is shown.
            if (!f.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("Cannot read ") + file + QStringLiteral(": ") + f.errorString());
            const RVDocument body = RVStream::ReadRVF(f.readAll(), RVStyle());
            LogMessage(QStringLiteral("Preparing Header and Footer"));
            // Gives an empty document when there is no row or the field is empty. The band is read
            // with the body's style, so it has to run after the body is loaded.
            auto band = [&](const char16_t *field, const char *code) {
                RVDocument part;
                if (!haveRow)
                    return part;
                try {
                    const QByteArray bytes = bands.FieldByName(field).AsBytes();
                    if (!bytes.isEmpty())
                        part = RVStream::ReadRVF(bytes, body.Style());
                } catch (const std::exception &e) {
                    // A damaged band leaves that region empty; the document is still shown.
                    part = RVDocument();
                    LogMessage(QStringLiteral("Compile InsertRVFFromStreamEd %1 exception: ").arg(QLatin1String(code)) + What(e));
                    LogMessage(QStringLiteral("* EXCEPT Compile InsertRVFFromStreamEd %1: ").arg(QLatin1String(code)) + What(e));
                }
                return part;
            };
            const RVDocument header = band(headerField, headerCode);
            const RVDocument footer = band(footerField, footerCode);
            // Paginated as the compile paginates it, so the preview's pages are the ones its
            // contents name; the window's own pre-paint numbers them.
            const TDocPageSetup setup =
                DocPageSetupOf(haveDoc ? &doc : nullptr, PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION, FooterNumberOffsetOf(GetProjectProperty(151)));
            RVPrint &print = NewRVPrint1();
            // Geometry, the first and last page rules, the body and both bands are all in place
            // before FormatPages, because the room they leave decides where pages break. A setting
            // changed after that call would not be in the page count.
            ApplyPageGeometry(print, setup);
            // A cover page carries neither header nor footer, which matches the page number that
            // RVPrint1PagePrepaint leaves off the same page.
            print.NoHeaderFooterOnFirstPage = BO_DOC_FRONT_COVER;
            print.NoHeaderFooterOnLastPage = BO_DOC_BACK_COVER;
            RVPrint1->AssignSource(body);
            RVPrint1->SetHeader(header);
            RVPrint1->SetFooter(footer);
            pages = RVPrint1->FormatPages();
            // Stored for RVPrint1PagePrepaint, which needs the total while it draws.
            I_DOC_PAGE_COUNT = pages;
        }
        // When a PrintableDocPreview function is set, it receives the finished print object and
        // takes the place of the built-in preview.
        if (PrintableDocPreview)
            PrintableDocPreview(*RVPrint1);
        else
            RVPrint1->Preview(this);
    } catch (const std::exception &e) {
        SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e));
    }
}

// Replaces the print object and destroys the one before it, so a reference kept from an earlier
// call is no longer valid. The window owns the object, and each new one is connected to the page
// number drawing here.
RVPrint &TfrmMain::NewRVPrint1()
{
    RVPrint1 = std::make_unique<RVPrint>();
    RVPrint1->OnPagePrepaint = [this](RVPrint &sender, int pageNo, QPainter &painter, bool preview, const QRectF &pageRect,
                                      const QRectF &printRect) {
        RVPrint1PagePrepaint(sender, pageNo, painter, preview, pageRect, printRect);
    };
    return *RVPrint1;
}

// Draws the page number of one page, or nothing when numbers are off or the page is a cover. The
// page setup is read afresh, but the cover flags and the total are the values stored when this
// document was laid out.
void TfrmMain::RVPrint1PagePrepaint(RVPrint &, int pageNo, QPainter &painter, bool, const QRectF &pageRect,
                                    const QRectF &printRect)
{
    try {
        const bool haveDoc = dm && dm->dsDoc.Active() && !dm->dsDoc.IsEmpty();
        // Read as each page is drawn, so the preview shows the options as they are now. The
        // window's own printing puts the footer number 100 units below the print area.
        const TDocPageSetup setup = DocPageSetupOf(haveDoc ? &dm->dsDoc : nullptr, PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION, 100);
        LogMessage(QStringLiteral("RVPrint1PagePrepaint"));
        SiMain().LogBool(QStringLiteral("dm.dsDocIncludePageNumbers.AsBoolean"), setup.PageNumbers);
        if (!setup.PageNumbers)
            return;
        if (pageNo == 1 && BO_DOC_FRONT_COVER)
            return;
        SiMain().LogInt(QStringLiteral("iPageNo"), pageNo);
        // The last page is recognised by the stored count, so that count must belong to the
        // document now being drawn.
        if (pageNo == I_DOC_PAGE_COUNT && BO_DOC_BACK_COVER)
            return;
        LogMessage(QStringLiteral("001"));
        QString text = setup.Numbers.Format;
        const qsizetype no = text.indexOf(QLatin1String("[PAGE_NO]"));
        if (no >= 0) {
            // The 9 is the length of "[PAGE_NO]", and only its first occurrence is replaced. With
            // the format "[PAGE_NO] / [PAGE_TOTAL]", page 3 of 12 becomes "3 / [PAGE_TOTAL]" here
            // and "3 / 12" below.
            text.replace(no, 9, QString::number(pageNo));
            LogMessage(QStringLiteral("PAGE_NO=") + text);
        }
        // The total is the page count of the document being drawn, as the compiled document
        // and its RTF give it.
        const qsizetype total = text.indexOf(QLatin1String("[PAGE_TOTAL]"));
        // Searched in the text as already changed, since the first replacement can shift the
        // position. The 12 is the length of "[PAGE_TOTAL]".
        if (total >= 0) {
            text.replace(total, 12, QString::number(I_DOC_PAGE_COUNT));
            LogMessage(QStringLiteral("PAGE_TOTAL=") + text);
        }
        LogMessage(setup.Numbers.InHeader ? QStringLiteral("ShowInHeader") : QStringLiteral("ShowInFooter"));
        DrawPageNumberText(painter, text, setup.Numbers, pageRect, printRect);
    } catch (const std::exception &e) {
        // The page prints without its number.
        LogMessage(QStringLiteral("RVPrintPage1Prepaint exception: ") + What(e));
    }
}

// The results are left in I_PDF_PAGE_WIDTH and I_PDF_PAGE_HEIGHT; the return value is 0 on each
// path, so a caller has to read those two fields. After an error they may still hold earlier
// values.
int TfrmMain::GetPDFPageWidth(int pageSize, int orientation)
{
    try {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a screen, 96 dots per inch are assumed.
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        QPageSize size(QPageSize::A4);
        PageSizeForPaperCode(PaperCodeForPageSizeIndex(pageSize), size);
        QSizeF inches = size.size(QPageSize::Inch);
        // Orientation 1 swaps width and height; any other value leaves the page as the paper size
        // gives it.
        if (orientation == 1)
            inches.transpose();
        // The margins stay 0 when there is no Documentation row, so the whole page then counts as
        // usable.
        int left = 0, right = 0, top = 0, bottom = 0;
        if (dm && dm->dsDoc.Active() && !dm->dsDoc.IsEmpty()) {
            left = dm->dsDoc.FieldByName(u"LeftM").AsInteger();
            right = dm->dsDoc.FieldByName(u"RightM").AsInteger();
            top = dm->dsDoc.FieldByName(u"TopM").AsInteger();
            bottom = dm->dsDoc.FieldByName(u"BottomM").AsInteger();
        }
        // The fraction is cut off before the margins are subtracted: A4 is 8.27 inches wide, which
        // at 96 dots is 793.92 and so 793, and margins of 40 on both sides leave 713.
        I_PDF_PAGE_WIDTH = int(inches.width() * dpi) - left - right;
        I_PDF_PAGE_HEIGHT = int(inches.height() * dpi) - top - bottom;
        SiMain().LogInt(QStringLiteral("I_PDF_PAGE_WIDTH"), I_PDF_PAGE_WIDTH);
        SiMain().LogInt(QStringLiteral("I_PDF_PAGE_HEIGHT"), I_PDF_PAGE_HEIGHT);
        LogMessage(QStringLiteral("Aborted"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetPDFPageWidth exception: ") + What(e));
    }
    return 0;
}

} // namespace qv
