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

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTabWidget>

namespace qv {

namespace {
QString What(const std::exception &e) { return QString::fromUtf8(e.what()); }
} // namespace

void TfrmMain::mnuFilePrintPagePreviewClick() { PrintCurrentPage(true); }
void TfrmMain::mnuFilePrintPageClick() { PrintCurrentPage(false); }

void TfrmMain::PrintCurrentPage(bool preview)
{
    if (BO_SAVING)
        return;
    try {
        const bool translation = pcMain && pcMain->currentWidget() == tsTranslations;
        RichViewEdit *nonscroll = translation ? rvTrNonscroll : rvNonscroll;
        RichViewEdit *scroll = translation ? rvTrScroll : rvScroll;
        if (!nonscroll || !scroll)
            return;
        TPrintControlSources sources;
        sources.ImagesFolder = kxIni ? (translation ? kxIni->DirTrSharedImages : kxIni->DirSharedImages) : QString();
        sources.Conditions = dm && dm->dsConditions.Active() ? &dm->dsConditions : nullptr;
        RVDocument doc = AssemblePrintDocument(nonscroll->GetDocument(), scroll->GetDocument());
        QString error;
        if (!ReplaceControlsForPrinting(doc, sources, &error)) {
            LogMessage(QStringLiteral("ProcessAllControls2 exception: ") + error);
            LogMessage(QStringLiteral("* ProcessAllControls2 Exception: ") + error);
            WideMessageBox(QStringLiteral("IDS_WARNING"), CompileFailedText(error), QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        // A fresh layout: nothing of the last printable document (margins, covers, numbers) stays.
        RVPrint1 = std::make_unique<RVPrint>();
        RVPrint1->AssignSource(doc);
        RVPrint1->FormatPages();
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

void TfrmMain::mnuDisplayPrintableDocClick()
{
    try {
        if (!dm || !kxIni)
            return;
        DataSet &doc = dm->dsDoc;
        const bool haveRow = doc.Active() && !doc.IsEmpty();
        BO_DOC_FRONT_COVER = haveRow && doc.FieldByName(u"IncludeFrontPage").AsBoolean();
        BO_DOC_BACK_COVER = haveRow && doc.FieldByName(u"IncludeBackCover").AsBoolean();
        const QString file = OutputFilePath(TOutputFile::PrintableDoc, *kxIni, [this](int n) { return GetProjectProperty(n); });
        if (file.isEmpty() || !QFile::exists(file)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"),
                           QStringLiteral("IDS_PRINTABLE"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        int pages = 0;
        {
            BusyCursor busy;
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("Cannot read ") + file + QStringLiteral(": ") + f.errorString());
            const RVDocument body = RVStream::ReadRVF(f.readAll(), RVStyle());
            LogMessage(QStringLiteral("Preparing Header and Footer"));
            auto band = [&](const char16_t *field, const char *code) {
                RVDocument part;
                if (!haveRow)
                    return part;
                try {
                    const QByteArray bytes = doc.FieldByName(field).AsBytes();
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
            const RVDocument header = band(u"Header", "F8AN3");
            const RVDocument footer = band(u"Footer", "F8AN4");
            RVPrint1 = std::make_unique<RVPrint>();
            RVPrint1->SetPageSizeIndex(PDF_PAGE_SIZE);
            RVPrint1->SetOrientation(PDF_PAGE_ORIENTATION == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
            // The Documentation margins are screen pixels (as GetPDFPageWidth counts them);
            // a margin not set keeps the layout's own.
            if (haveRow) {
                const std::pair<const char16_t *, double RVPrint::*> margins[] = {
                    {u"LeftM", &RVPrint::LeftMarginMM}, {u"RightM", &RVPrint::RightMarginMM},
                    {u"TopM", &RVPrint::TopMarginMM},   {u"BottomM", &RVPrint::BottomMarginMM}};
                for (const auto &[field, member] : margins)
                    if (const int px = doc.FieldByName(field).AsInteger(); px > 0)
                        (*RVPrint1).*member = px * 25.4 / 96.0;
            }
            RVPrint1->NoHeaderFooterOnFirstPage = BO_DOC_FRONT_COVER;
            RVPrint1->NoHeaderFooterOnLastPage = BO_DOC_BACK_COVER;
            RVPrint1->AssignSource(body);
            RVPrint1->SetHeader(header);
            RVPrint1->SetFooter(footer);
            RVPrint1->OnPagePrepaint = [this](RVPrint &, int pageNo, QPainter &painter, bool, const QRectF &,
                                              const QRectF &printRect) { RVPrint1PagePrepaint(pageNo, painter, printRect); };
            pages = RVPrint1->FormatPages();
            I_DOC_PAGE_COUNT = pages;
        }
        RVPrint1->Preview(this);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayPrintableDocClick exception: ") + What(e));
    }
}

void TfrmMain::RVPrint1PagePrepaint(int pageNo, QPainter &painter, const QRectF &printRect)
{
    try {
        if (!dm || !dm->dsDoc.Active() || dm->dsDoc.IsEmpty())
            return;
        DataSet &doc = dm->dsDoc;
        const bool numbers = doc.FieldByName(u"IncludePageNumbers").AsBoolean();
        LogMessage(QStringLiteral("RVPrint1PagePrepaint"));
        SiMain().LogBool(QStringLiteral("dm.dsDocIncludePageNumbers.AsBoolean"), numbers);
        if (!numbers)
            return;
        TPageNumberStyle style;
        style.Format = doc.FieldByName(u"PageNumberFormat").AsString();
        style.FontName = doc.FieldByName(u"PNFont").AsString();
        style.Size = doc.FieldByName(u"PNSize").AsInteger();
        style.Color = TColor(doc.FieldByName(u"PNColor").AsInt64());
        style.Bold = doc.FieldByName(u"PNStyleBold").AsBoolean();
        style.Italic = doc.FieldByName(u"PNStyleItalic").AsBoolean();
        style.Underline = doc.FieldByName(u"PNStyleUnderline").AsBoolean();
        style.Alignment = doc.FieldByName(u"PNAlignment").AsInteger();
        style.InHeader = doc.FieldByName(u"PNShowInHeader").AsBoolean();
        style.HeaderSpacing = doc.FieldByName(u"HeaderSpacing").AsInteger();
        style.FooterSpacing = doc.FieldByName(u"FooterSpacing").AsInteger();
        SiMain().LogInt(QStringLiteral("iPageNo"), pageNo);
        const QRectF page = RVPrint1 ? RVPrint1->PageRect() : printRect;
        DrawPageNumber(painter, pageNo, I_DOC_PAGE_COUNT, BO_DOC_FRONT_COVER, BO_DOC_BACK_COVER, style, page, printRect);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("RVPrintPage1Prepaint exception: ") + What(e));
    }
}

int TfrmMain::GetPDFPageWidth(int pageSize, int orientation)
{
    try {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        QPageSize size(QPageSize::A4);
        PageSizeForPaperCode(PaperCodeForPageSizeIndex(pageSize), size);
        QSizeF inches = size.size(QPageSize::Inch);
        if (orientation == 1)
            inches.transpose();
        int left = 0, right = 0, top = 0, bottom = 0;
        if (dm && dm->dsDoc.Active() && !dm->dsDoc.IsEmpty()) {
            left = dm->dsDoc.FieldByName(u"LeftM").AsInteger();
            right = dm->dsDoc.FieldByName(u"RightM").AsInteger();
            top = dm->dsDoc.FieldByName(u"TopM").AsInteger();
            bottom = dm->dsDoc.FieldByName(u"BottomM").AsInteger();
        }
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
