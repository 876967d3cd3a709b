#pragma once
// The state of one printed-document compile (PDF, RTF or printable document), owned by the
// driver (qv_DocCompile.cpp) and handed to every stage (qv_DocStages.h).
//
// The documents the compile assembles live with the compile dialog (DocCompileDocuments),
// not with one compile: a cancelled or failed compile leaves rvAll as it was until the next
// compile's preparation clears it. DocCompileState refers to them by the names the stages
// use (st.rvAll, st.rvDOC, st.RVPrint, ...).

#include "compiler/qv_CompileOptions.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "outputs/qv_DocCompile.h"
#include "platform/richtext/RVDocument.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/formats/RVPrint.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qv {

class DataSet;
class TCompileHost;
class TIniSettings;
class TPDFDocument;
class TfrmCompile;
class Tdm;
struct DocCompileState;

// The hidden editors of the printed document, their style sheets and the print components.
// rvsAll, RvSScroll and RvSNonScroll start alike: paragraph styles 0 "Left" .. 7 "Window
// Workspace", text style 0 "Normal"; rvsAll ends with the text style "RTFCodes" (RTF code).
// Those design-time styles are standard; styles added while compiling are not, so the
// style clean-up (DeleteUnusedStyles with keepStandard) removes only them.
class DocCompileDocuments : public QObject {
public:
    explicit DocCompileDocuments(QObject *parent = nullptr);
    ~DocCompileDocuments() override;

    std::shared_ptr<RVStyle> rvsAll, RvSScroll, RvSNonScroll, rvsTOC, rvsIndex, rvsHeader, rvsFooter;
    RVDocument rvAll;       // the whole document
    RVDocument rvDOC;       // one page while it is built
    RVDocument RvNonscroll; // scratch: one stored region while it is processed
    RVDocument RvScroll;    // the finished RTF / printable document (output stage)
    RVDocument rvTOC;       // the contents while they are built
    RVDocument rvIndex;     // the index while it is built
    RVDocument rvHeader, rvFooter; // the page header and footer the pagination takes
    // The pagination components (the PDF draws from the second).
    std::unique_ptr<qv::RVPrint> RVPrint, RVPrint2;
    // Told when the page loop has assembled the body, before the output stage (tests and
    // benchmarks look at rvAll there).
    std::function<void(DocCompileState &)> OnAssembled;
};

// The documents of a dialog, made with their sheets on first use and kept with it.
DocCompileDocuments &DocumentsOf(TfrmCompile &dialog);

struct DocCompileState {
    DocCompileState(TfrmCompile &dialog, TDocOutput output);
    ~DocCompileState();
    DocCompileState(const DocCompileState &) = delete;
    DocCompileState &operator=(const DocCompileState &) = delete;

    TfrmCompile &Dialog;
    // The tabs' options as the compile takes them, after an unattended INI file's.
    TDocumentOptions Options;
    Tdm &dm;
    TCompileHost &Host;
    DocCompileDocuments &Docs;

    // ---- The output ----
    // Pdf: CompilePDFMay2005; Rtf: CompileRtfJuly005, which writes the RTF file or, with
    // the dialog's "Printable Document", the printable document.
    TDocOutput Output = TDocOutput::Pdf;
    bool Pdf() const { return Output == TDocOutput::Pdf; }
    bool RtfFile() const { return Output == TDocOutput::Rtf && !PrintableDoc; }
    bool Printable() const { return Output == TDocOutput::Rtf && PrintableDoc; }
    bool PrintableDoc = false;   // cbxDocPrintable chosen (RTF driver)
    QString OutputKind;          // "PDF", "RTF" or "Printable"
    QString OutputFolder;        // DirPDF / DirTrPDF / DirDoc / DirTrDoc
    QString OutputPath;          // the .pdf, .rtf or .qvd to write
    std::shared_ptr<TPDFDocument> PdfDocument; // the host's, recreated by the preparation (PDF)

    // ---- Documents (references into Docs) ----
    RVDocument &rvAll, &rvDOC, &RvNonscroll, &RvScroll, &rvTOC, &rvIndex, &rvHeader, &rvFooter;

    // ---- Compile state ----
    bool boTranslation = false;
    DataSet *PreCompileDataSet = nullptr; // dm.dsPre or dm.dsTrPre
    QByteArray PageBlobStream, PageRVFStream;
    bool boPrintEditableHeadings = false;
    bool boExcludePage = false;
    bool boEditableHeading = false;
    bool boControlsFailed = false;
    bool boLastPageWasHeading = false;
    bool boFirstBodyPage = false;
    bool boDoNotAddHeadings = false;
    bool boPDFDoNotResizeImages = false;
    bool boPDFDoNotResizeImagesFrontCover = false;
    bool boInFrontCover = false;
    int iImageMargin = 100;
    bool boPageHasConditions = false;
    // The contents tree walked (the translated one in translation mode) and the node
    // being processed (nullptr outside the page loop).
    TContentsTree Tree;
    const TContentsEntry *PageNode = nullptr;
    QString PageTitle;
    int iPageIndex = 0;
    QStringList PageStartItems;
    // PageStartItems read as numbers (up to the first that is none), for the list they were
    // read from.
    struct {
        QStringList Of;
        std::vector<int> Numbers;
        bool Ascending = false; // every entry a number, none below the one before
    } PageStartNumbers;
    int iTOCPageNumber = 0;
    // ID=page and ContextString=page (RTF: =bookmark number), built after pagination.
    QStringList SL_Pages, SL_ContextPages;
    QString CurrentPageTitle;
    bool boDrawingPdf = false;
    QRectF PrepaintPageRect;
    int iFooterNumberOffset = 150;
    bool boRtfLinksToPageReferences = false;
    QString RtfLinkStart, RtfLinkEnd;
    QString RtfHeaderGroup, RtfFooterGroup;
    // The header group without the margins, for a section that repeats it; empty without
    // a header.
    QString RtfHeaderBand;
    // The top-level page break the back cover follows, counted from 1; 0 without one.
    int BackCoverBreak = 0;
    // Properties 194 to 197 (PDF).
    int I_PDF_ADJUSTMENT_LEFT = 0, I_PDF_ADJUSTMENT_RIGHT = 0, I_PDF_ADJUSTMENT_TOP = 0, I_PDF_ADJUSTMENT_BOTTOM = 0;
    // Set when a status step saw the cancel: the compile ends (rvAll is kept).
    bool Stopped = false;
    // Set by the output stage when the file could not be written (rvAll is kept).
    bool OutputFailed = false;
    // The Topics rows of the compile, on the current page's row during the page loop, and
    // the current page's TranslatedTopics row (nullptr when none or not translating).
    std::unique_ptr<DataSet> TopicsRows;
    DataSet *TrTopicsRow = nullptr;
    // The processed page, compressed, for its PreCompile row (the page stage fills it).
    QByteArray StoredPage;
    // While a page is built: the tables laid out and found to fit the page, each with its
    // item as it was then. The object walk runs many times over a page; a table equal to
    // the one that fitted fits without being laid out again (nullptr outside a page).
    std::unordered_map<const RVTable *, RVItem> *FittingTables = nullptr;
    // rvAll at its last style clean-up (items, text, paragraph and list styles): the pages
    // only add to it, so a clean-up looks at what came since.
    struct {
        int Items = 0, Text = 0, Para = 0, List = 0;
    } StyleMark;
    QHash<QString, QString> UITexts; // Text's answers ("\x1f" + key for those with a default)

    // ---- Reading the options ----
    // The dialog's cancel flag (the progress panel's Cancel button).
    bool CompileCancelled() const;
    // The unattended INI file and target (empty in an interactive compile).
    QString CommandLineIniFile() const;
    QString UnattendedTarget() const;
    // The UI text of a key (LoadStrW; LoadStrWDef with a default), looked up once per
    // compile: the per-page and per-object status steps ask for the same few texts
    // thousands of times.
    QString Text(const QString &key);
    QString Text(const QString &key, const QString &fallback);
    // Numbered project property n.
    QString Property(int n) const;
    // Property n as a number, fallback when it is not one.
    int PropertyInt(int n, int fallback) const;
    // The program settings file and its folders.
    QString SettingsFile() const;
    TIniSettings &kxIni() const;
    // The Documentation row (translated: the TranslatedDocumentation row, when compiling a
    // translation and it exists, else the Documentation row). A missing row or field reads
    // as false, fallback, empty.
    bool DocBool(QStringView field, bool translated = false) const;
    int DocInt(QStringView field, int fallback = 0, bool translated = false) const;
    QString DocString(QStringView field, bool translated = false) const;
    // A colour number, or "#RRGGBB" text.
    int DocColor(QStringView field, int fallback, bool translated = false) const;
    QByteArray DocBytes(QStringView field, bool translated = false) const;
    // The page numbers, PDF title and compression as the compile's options hold them (the tab's
    // value, after an unattended INI file's); the rest of the Documentation row as stored.
    bool PageNumbers() const { return Options.Row.IncludePageNumbers; }
    bool PageNumbersInHeader() const { return Options.Row.PageNumbersInHeader; }
    // Page property n of the node being processed ("" past the end).
    QString PageProperty(int n) const;
    // The usable page width and height the host's GetPDFPageWidth found.
    int PdfPageWidth() const;
    int PdfPageHeight() const;

    // ---- The print components (references into Docs, made by the constructor) ----
    qv::RVPrint &RVPrint;
    qv::RVPrint &RVPrint2;
};

} // namespace qv
