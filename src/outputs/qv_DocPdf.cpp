// The PDF output stage: font substitution, the PDF settings, the two paginations with the
// page numbers, index and back matter between them, the drawing, the outline, the link
// rectangles and the end of the document.

#include "outputs/qv_DocPdf.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorSwitches.h"
#include "outputs/qv_DocStages.h"
#include "outputs/qv_PrintPages.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/richtext/FontFamilies.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include "platform/system/Process.h"

#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <cmath>

namespace qv {

namespace {

// A node with no row counts as excluded, and the short circuit keeps it from IsPageExcluded, which
// so sees only nodes with a row.
bool Excluded(DocCompileState &st, const TContentsEntry &node) { return !node.HasRow || IsPageExcluded(st, node); }

// The formatting progress of either pagination.
void Formatting(DocCompileState &st, int pageCompleted)
{
    // A page number of zero or below leaves the status text as it is and handles no events.
    if (pageCompleted <= 0)
        return;
    if (st.Dialog.labStatus)
        st.Dialog.labStatus->setText(QStringLiteral("Page ") + QString::number(pageCompleted) + QStringLiteral(" ..."));
    // Handles the waiting window events, so the new text can appear while the formatting call is
    // still running.
    ProcessMessages();
}

// Paper, margins, covers and page numbers as the printable document has them; the
// pre-paint also keeps the page rectangle for the link rectangles.
void SetUpPagination(DocCompileState &st, qv::RVPrint &print)
{
    // With no active document dataset the setup is asked for with a null pointer, so that case is
    // left to DocPageSetupOf.
    TDocPageSetup setup = DocPageSetupOf(st.dm.dsDoc.Active() ? &st.dm.dsDoc : nullptr, PDF_PAGE_SIZE,
                                         PDF_PAGE_ORIENTATION, st.iFooterNumberOffset);
    setup.PageNumbers = st.PageNumbers();
    setup.Numbers.InHeader = st.PageNumbersInHeader();
    // Both callbacks hold st by reference, so the state must outlive the printer they are set on.
    // RVPrint and RVPrint2 write the same PrepaintPageRect; the links need the value that RVPrint2
    // stores.
    ApplyDocPageSetup(print, setup, [&st](const QRectF &pageRect) { st.PrepaintPageRect = pageRect; });
    print.OnFormatting = [&st](int page, RVPrintFormattingStep) { Formatting(st, page); };
}

// Loads the assembled text, header and footer into the printer and paginates. One failure is
// logged and tried again from a fresh load; an exception from the second attempt leaves this
// function.
void AssignAndFormat(DocCompileState &st, qv::RVPrint &print, const char *retryLog)
{
    // Clearing comes first, so the second attempt does not start from the pages of a formatting
    // that broke off halfway.
    auto assign = [&] {
        print.Clear();
        print.AssignSource(st.rvAll);
        print.SetHeader(st.rvHeader);
        print.SetFooter(st.rvFooter);
    };
    assign();
    try {
        print.FormatPages();
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(retryLog) + What(e));
        assign();
        print.FormatPages(); // a second failure goes to the driver
    }
}

QPageSize PdfPageSize()
{
    // A4 is the starting value and stays in force whenever the paper code lookup leaves size
    // untouched.
    QPageSize size(QPageSize::A4);
    PageSizeForPaperCode(PaperCodeForPageSizeIndex(PDF_PAGE_SIZE), size);
    return size;
}

// Only the value 1 means landscape; every other value gives portrait.
QPageLayout::Orientation PdfOrientation() { return PDF_PAGE_ORIENTATION == 1 ? QPageLayout::Landscape : QPageLayout::Portrait; }

// The links of one drawn page, looked up once per link number.
class LinkRectangles {
public:
    // The context page list is read once, here, so later changes to SL_ContextPages do not reach
    // this object. Build it when that list is final.
    LinkRectangles(DocCompileState &st, const QRectF &drawRect) : m_st(st), m_drawRect(drawRect), m_contextPages(st.SL_ContextPages)
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The PDF document's own resolution comes first, then the screen's, then 96. SetPdfOptions
        // must therefore have set Resolution before this object is made.
        const double ppi = st.PdfDocument ? st.PdfDocument->Resolution : (screen ? screen->logicalDotsPerInch() : 96);
        // The factor 5 / 127 equals 1 / 25.4 and turns millimetres into dots. A top margin of 20
        // at 96 dots per inch gives 75.59, rounded to 76. As ppi is a double, nothing is cut off
        // by integer division.
        m_topOffset = std::lround(st.DocInt(u"TopM") * ppi * 5 / 127);
    }

    // Turns one drawn run of link text into an annotation on the current PDF page. Exceptions end
    // here in the log, because one that got out would reach the drawing loop of FinishPdf and
    // abort the whole PDF for a single link.
    void Run(const QRectF &run, const QString &tag)
    {
        try {
            bool ok = false;
            const int linkId = tag.trimmed().toInt(&ok);
            // The tag must be a whole number other than 0, blanks around it allowed; other text is
            // logged and gets no annotation.
            if (!ok || linkId == 0) {
                SiMain().LogWarning(QStringLiteral("rvsAllDrawStyleText: the link text has no link"));
                return;
            }
            // An empty type stands for a link number without a row as well as for a row with a
            // blank type; both are passed over silently.
            const auto [type, target] = Link(linkId);
            if (type.isEmpty())
                return;
            const QRectF rect = MapPageRectToCanvas(run, m_st.PrepaintPageRect, m_drawRect);
            TPDFDocument &pdf = *m_st.PdfDocument;
            if (type == QLatin1String("I")) {
                if (!target.isEmpty())
                    pdf.AddURLAnnotation(rect, target);
            } else if (type == QLatin1String("T")) {
                // The list holds pages counted from 1 while the annotation takes them from 0, so
                // the value 7 becomes page index 6. A topic without a numeric page stays plain
                // text.
                const QString page = m_contextPages.Value(target);
                bool numeric = false;
                const int pageNo = page.toInt(&numeric);
                if (page.isEmpty() || !numeric)
                    return;
                pdf.AddLinkAnnotation(rect, pageNo - 1, double(m_topOffset));
            }
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("rvsAllDrawStyleText exception: ") + What(e));
        }
    }

private:
    // Fetches type and target of a link from the database and remembers them, misses included, so
    // a link drawn in several runs or on several pages costs one query. If the query throws,
    // nothing is remembered and the next run asks again.
    std::pair<QString, QString> Link(int linkId)
    {
        if (const auto it = m_links.constFind(linkId); it != m_links.constEnd())
            return *it;
        DataSet q(&m_st.dm.db);
        q.SetCommandText(QStringLiteral("select LinkType, LinkToCS from Links where LinkID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetValue(linkId);
        q.Open();
        std::pair<QString, QString> link;
        if (!q.IsEmpty())
            link = {q.FieldByName(u"LinkType").AsString().trimmed(), q.FieldByName(u"LinkToCS").AsString()};
        m_links.insert(linkId, link);
        return link;
    }

    DocCompileState &m_st;
    QRectF m_drawRect;
    long m_topOffset = 0;
    QHash<int, std::pair<QString, QString>> m_links;
    TListValues m_contextPages;
};

// Links are made only when the PDF tab is the current one and the option is on. The pointer checks
// come first, since either widget may be absent.
bool LinksWanted(DocCompileState &st)
{
    const TfrmCompile &d = st.Dialog;
    return d.pcNav && d.tsPDF && d.pcNav->currentWidget() == d.tsPDF && st.Options.PdfLinks;
}

// False when a status step saw the cancel.
bool AddOutline(DocCompileState &st)
{
    // An outline that is switched off is no cancel, so the answer is true and FinishPdf goes on to
    // EndDoc.
    if (st.Property(12) == QLatin1String("No"))
        return true;
    LogMessage(QStringLiteral("Adding PDF Bookmarks"));
    TPDFDocument &pdf = *st.PdfDocument;
    // Only the exact value No collapses the entries; an empty or unknown value leaves them
    // expanded.
    const bool expanded = st.Property(14) != QLatin1String("No");
    // The outline's texts are Unicode in the file: the character set names nothing here.
    if (const QString charset = st.Property(66); !charset.isEmpty() && !st.boTranslation)
        LogMessage(QStringLiteral("PDF bookmark charset ") + charset);
    if (st.DocBool(u"IncludeTOC")) {
        const QString title = ReplaceTopicVariables(
            st.boTranslation ? st.DocString(u"TOCTitleTranslated", true) : st.DocString(u"TOCTitle"), TopicVariableFields());
        // Page numbers from 1 become indexes from 0: page 3 gives 2. A number below 1 falls back
        // to the first page instead of going negative.
        pdf.AddOutline(-1, title, st.iTOCPageNumber < 1 ? 0 : st.iTOCPageNumber - 1, expanded);
    }
    // Page of each node id, read once so that the loop over the nodes need not search the list for
    // every title. The first numeric entry of an id wins; an entry without a number does not block
    // a later one.
    QHash<QString, int> pageOfId;
    for (const QString &entry : std::as_const(st.SL_Pages)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool ok = false;
        const int page = entry.mid(eq + 1).toInt(&ok);
        if (ok && !pageOfId.contains(entry.left(eq)))
            pageOfId.insert(entry.left(eq), page);
    }
    const std::vector<TContentsEntry> &nodes = st.Tree.Nodes;
    // One slot per node with the number of its outline entry; -1 marks a node that has none.
    std::vector<int> entrySlots(nodes.size(), -1);
    int lastTarget = 0;
    // A parent has to come before its children in the node list, because OutlineParentEntry can
    // only find entries whose slots are already filled.
    for (int k = 0; k < int(nodes.size()); ++k) {
        const TContentsEntry &node = nodes[size_t(k)];
        // The slot stays -1, so the children of an excluded node move up to the nearest ancestor
        // that has an entry.
        if (Excluded(st, node))
            continue;
        QString title = st.boTranslation ? node.TrTitle : node.Title;
        if (!UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_2_ADDING_TOC_ENTRY")) + QLatin1Char(' ') + title))
            return false;
        // Other page types and untitled nodes get no entry and leave lastTarget alone. The title
        // is tested before its variables are replaced, so one that becomes empty afterwards still
        // gets an entry.
        if ((node.PageType != QLatin1String("H") && node.PageType != QLatin1String("T")) || title.isEmpty())
            continue;
        TopicVariableFields fields;
        fields.Title = title;
        fields.HelpID = node.HelpID;
        fields.ContextString = node.ContextString;
        title = ReplaceTopicVariables(title, fields);
        // A node without a usable page points where the entry before it points. If one node is on
        // page 5 its target is 4, and a following node with no page also gets 4.
        int target = lastTarget;
        if (const auto it = pageOfId.constFind(QString::number(node.Id)); it != pageOfId.constEnd() && *it >= 1)
            target = *it - 1;
        lastTarget = target;
        entrySlots[size_t(k)] = pdf.AddOutline(OutlineParentEntry(nodes, k, entrySlots), title, target, expanded);
    }
    return true;
}

} // namespace

// Codes 91 to 96 lie between the capital and small letters, so an underscore or a square bracket
// passes as well. "Arial (W1)" needs a replacement because of its parentheses; an empty name does
// not.
bool PdfFontNeedsReplacement(const QString &fontName)
{
    for (const QChar c : fontName) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'-' || (u >= u'0' && u <= u'9') || (u >= 65 && u <= 122))
            continue;
        return true;
    }
    return false;
}

// Names are compared without letter case, and the result has the spelling asked for, not the
// installed one. The final Arial is returned without checking that it is installed.
QString PdfReplacementFont(const QString &preferred, const QStringList &installed)
{
    auto has = [&](const QString &name) { return installed.contains(name, Qt::CaseInsensitive); };
    if (has(preferred))
        return preferred;
    // The order of the names is their priority.
    for (const char *name : {"MS Song", "SimSun", "Mingliu"})
        if (has(QLatin1String(name)))
            return QLatin1String(name);
    return QStringLiteral("Arial");
}

// Works in place on the style sheet of rvAll. It has to run before the first pagination, since
// another font changes text widths and with them the line and page breaks.
int SubstitutePdfFonts(DocCompileState &st)
{
    const QString preferred =
        ReadIniString(st.SettingsFile(), QStringLiteral("Preferences"), QStringLiteral("UnicodeFont"), QStringLiteral("Arial Unicode MS"));
    const QString replacement = PdfReplacementFont(preferred, FontFamilyList());
    int changed = 0;
    RVStyle &sheet = st.rvAll.Style();
    for (int i = 0; i < sheet.TextStyles.Count(); ++i) {
        // A reference, so the new name lands in the sheet itself and not in a copy.
        RVTextStyle &s = sheet.TextStyles[i];
        if (PdfFontNeedsReplacement(s.FontName)) {
            s.FontName = replacement;
            ++changed;
        }
    }
    return changed;
}

// Moves the run to the page's origin, scales each axis by itself and shifts it to the drawing
// area. With a page of 1000 by 1400 drawn into 500 by 700 at (50, 50), a run at (100, 200) sized
// 300 by 20 lands at (100, 150) sized 150 by 10.
QRectF MapPageRectToCanvas(const QRectF &run, const QRectF &pageRect, const QRectF &drawRect)
{
    // A page rectangle without width or height would divide by zero; the scale is then 1.
    const double sx = pageRect.width() > 0 ? drawRect.width() / pageRect.width() : 1;
    const double sy = pageRect.height() > 0 ? drawRect.height() / pageRect.height() : 1;
    return QRectF(drawRect.left() + (run.left() - pageRect.left()) * sx, drawRect.top() + (run.top() - pageRect.top()) * sy,
                  run.width() * sx, run.height() * sy);
}

// If a node's parent has slot -1 and its grandparent slot 4, the result is 4, so skipping a level
// in the outline does not lose the node.
int OutlineParentEntry(const std::vector<TContentsEntry> &nodes, int node, const std::vector<int> &entrySlots)
{
    int p = nodes[size_t(node)].Parent;
    // A parent index outside the node list, negative or too large, ends the walk.
    while (p >= 0 && p < int(nodes.size())) {
        if (p < int(entrySlots.size()) && entrySlots[size_t(p)] >= 0)
            return entrySlots[size_t(p)];
        p = nodes[size_t(p)].Parent;
    }
    return -1;
}

// Scans from the top, so the first of several equal names wins. The value starts after the first
// equals sign: "a=b=c" gives "b=c" for a. A missing name and a name with an empty value both come
// back empty.
QString ListValue(const QStringList &list, const QString &name)
{
    for (const QString &entry : list) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(entry).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return QString();
}

TListValues::TListValues(const QStringList &list)
{
    m_values.reserve(list.size());
    for (const QString &entry : list) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = entry.left(eq).toCaseFolded();
        // Inserting into the hash would overwrite, so this test is what keeps the first of several
        // equal names, as ListValue does.
        if (!m_values.contains(name))
            m_values.insert(name, entry.mid(eq + 1));
    }
}

// The name must be folded exactly as the constructor folds the keys, or the lookup would miss.
QString TListValues::Value(const QString &name) const { return m_values.value(name.toCaseFolded()); }

// Every setting has to be in the document object before BeginDoc, which starts the first page with
// them. A missing document object throws, while a page that is too small is reported by the return
// value.
bool SetPdfOptions(DocCompileState &st)
{
    LogMessage(QStringLiteral("PDF Set Options"));
    TfrmCompile &d = st.Dialog;
    if (!st.PdfDocument)
        throw Exception(QStringLiteral("No PDF document object"));
    TPDFDocument &pdf = *st.PdfDocument;
    BO_DOC_FRONT_COVER = st.DocBool(u"IncludeFrontPage");
    BO_DOC_BACK_COVER = st.DocBool(u"IncludeBackCover");
    // Either a command line INI file or an unattended target makes the run unattended, and the
    // finished file is then not opened even if the display option is set.
    const bool unattended = !st.CommandLineIniFile().isEmpty() || !st.UnattendedTarget().isEmpty();
    pdf.AutoLaunch = st.Options.PdfDisplay && !unattended;
    // Shown without holding the compile up; a missing viewer is told over the dialog.
    pdf.Launcher = [dialog = QPointer<TfrmCompile>(&d)](const QString &file) {
        // The launcher may run after the dialog is gone. The QPointer turns null then, and the
        // file is opened through the shell instead.
        if (dialog)
            dialog->DisplayCompiledFile(file);
        else
            ShellOpenAsync(file, [file] { LogMessage(QStringLiteral("No viewer displayed ") + file); });
    };
    // The tab's (or an unattended INI file's) title and compression, which OK stored in the row.
    pdf.Compression = st.Options.Row.PdfCompress ? ctFlate : ctNone;
    pdf.Author = st.DocString(u"PDFAuthor");
    pdf.Creator = st.DocString(u"PDFCreator");
    pdf.Keywords = st.DocString(u"PDFKeywords");
    pdf.Subject = st.DocString(u"PDFSubject");
    pdf.Title = st.Options.Row.PdfTitle;
    // The owner password lives in the user's secrets file, never in the project.
    pdf.ProtectionEnabled = st.DocBool(u"PDFUseProtection");
    // The stored password is fetched only when protection is on, and at most its first 30
    // characters are used.
    pdf.OwnerPassword = pdf.ProtectionEnabled ? st.dm.GetPdfPassword().left(30) : QString();
    pdf.PageLayout = st.DocBool(u"PDFDisplaySinglePage") ? plSinglePage : plTwoColumnLeft;
    // The first box that is set wins: full screen, then outline, then thumbnails. With none set,
    // PageMode keeps the value it had.
    if (st.DocBool(u"PDFShowFullScreen"))
        pdf.PageMode = pmFullScreen;
    else if (st.DocBool(u"PDFShowOutline"))
        pdf.PageMode = pmUseOutlines;
    else if (st.DocBool(u"PDFShowThumbs"))
        pdf.PageMode = pmUseThumbs;
    pdf.ProtectionKeyLength = st.DocBool(u"PDFKey40") ? kl40 : kl128;
    // The four fields hold the dialog's boxes of permitted actions.
    pdf.ProtectionOptions = (st.DocBool(u"PDFPreventPrinting") ? coPrint : 0) |
                            (st.DocBool(u"PDFPreventModifying") ? coModifyStructure : 0) |
                            (st.DocBool(u"PDFPreventCopying") ? coCopyInformation : 0) |
                            (st.DocBool(u"PDFPreventAnnotations") ? coModifyAnnotation : 0);
    pdf.ViewerPreferences = (st.DocBool(u"PDFHideToolbar") ? vpHideToolBar : 0) | (st.DocBool(u"PDFHideMenubar") ? vpHideMenuBar : 0) |
                            (st.DocBool(u"PDFHideNav") ? vpHideWindowUI : 0) | (st.DocBool(u"PDFFitWindow") ? vpFitWindow : 0) |
                            (st.DocBool(u"PDFCenterWindow") ? vpCenterWindow : 0);
    LogMessage(QStringLiteral("PDF Non-embedded Fonts"));
    st.PageBlobStream = st.DocBytes(u"PDFNonEmbeddedFonts");
    // The names are appended below, so without this a second compile with the same object would
    // list them twice.
    pdf.NonEmbeddedFont.clear();
    static QSet<QString> told; // once per name and run of the program
    // Any run of line ends separates two names, so both line end styles work and blank lines
    // vanish.
    for (const QString &line : QString::fromUtf8(st.PageBlobStream).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        pdf.NonEmbeddedFont << name;
        if (!told.contains(name)) {
            told.insert(name);
            LogMessage(QStringLiteral("NonEmbeddedFont \"%1\": embedded all the same, as the PDF writer embeds every font it uses").arg(name));
        }
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    // LinkRectangles later converts the top margin with this same value, so link targets and pages
    // share one scale.
    pdf.Resolution = int(std::lround(screen ? screen->logicalDotsPerInch() : 96.0));
    pdf.FileName = st.OutputPath;
    pdf.PageSize = PdfPageSize();
    pdf.PageOrientation = PdfOrientation();
    pdf.BeginDoc();
    // Either side under 50 units aborts the document. FinishPdf keeps the false result and throws
    // only after both paginations.
    if (pdf.PageWidth() < 50 || pdf.PageHeight() < 50) {
        pdf.Abort();
        return false;
    }
    return true;
}

// The assembled document saved in the program's temporary folder for as long as it lives.
class PdfSafetyCopy {
public:
    // The process id in the name keeps two running instances from writing to the same file. A
    // failed save is only logged, and the compile goes on without the copy.
    explicit PdfSafetyCopy(DocCompileState &st)
        : m_file(QDir(TempFolder.isEmpty() ? QDir::tempPath() : TempFolder)
                     .filePath(QStringLiteral("tempfile%1.rvf").arg(QCoreApplication::applicationPid())))
    {
        try {
            QDir().mkpath(QFileInfo(m_file).absolutePath());
            QString error;
            if (!WriteFileBytes(m_file, RVStream::SaveRVF(st.rvAll), &error, FileSync::Intermediate))
                LogMessage(QStringLiteral("tempfile.rvf could not be written: ") + error);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("tempfile.rvf exception: ") + What(e));
        }
    }
    // Runs on every way out of FinishPdf after the copy was made, exceptions included; a file that
    // was never written does no harm here.
    ~PdfSafetyCopy() { QFile::remove(m_file); }
    // A second object with the same path would delete the file while the first still counts on it,
    // so copying is ruled out.
    PdfSafetyCopy(const PdfSafetyCopy &) = delete;
    PdfSafetyCopy &operator=(const PdfSafetyCopy &) = delete;

private:
    QString m_file;
};

// Produces the PDF from the assembled text: settings, first pagination, back matter, second
// pagination, drawing, outline, end. False means that a status step saw a cancel; failures leave
// as exceptions.
bool FinishPdf(DocCompileState &st)
{
    if (SubstitutePdfFonts(st) > 0)
        LogMessage(QStringLiteral("PDF fonts replaced"));
    const bool begun = SetPdfOptions(st);

    // First pagination: the page numbers it gives fill the contents and the index.
    LogMessage(QStringLiteral("Assigning rvAll"));
    CleanUpStyles(st.rvAll);
    SetUpPagination(st, st.RVPrint);
    if (!UpdateCompileStatus(st, LoadStrW(QStringLiteral("IDS_PAGINATING_WHOLE_DOC_MAY_TAKE_A_WHILE"))))
        return false;
    AssignAndFormat(st, st.RVPrint, "PDF 1st BEGIN RVPrint.FormatPages(rvdoALL) exception: ");

    // The page array comes from the first pagination, so it must precede the parts added after it.
    // Those parts lengthen rvAll, which makes the first page layout obsolete and the second
    // pagination necessary.
    BuildPageArray(st);
    AddAppendix(st);
    AddIndex(st);
    AddBackCover(st);
    CleanUpStyles(st.rvAll);
    CleanUpStyles(st.rvHeader);
    CleanUpStyles(st.rvFooter);

    // The safety copy of the assembled document is a work file: it lives in the program's
    // temporary folder while the pages are drawn, never among the author's outputs.
    PdfSafetyCopy safetyCopy(st);

    // Second pagination, which the pages are drawn from.
    st.RVPrint.Clear();
    st.RVPrint2.Clear();
    SetUpPagination(st, st.RVPrint2);
    if (!UpdateCompileStatus(st, LoadStrW(QStringLiteral("IDS_PAGINATING_WHOLE_DOC_MAY_TAKE_A_WHILE"))))
        return false;
    AssignAndFormat(st, st.RVPrint2, "PDF 2nd BEGIN RVPrint2.FormatPages(rvdoALL) exception: ");
    // The final count is known only after the second pagination and is stored before the first
    // page is drawn.
    I_DOC_PAGE_COUNT = st.RVPrint2.PagesCount();

    if (!begun || !st.PdfDocument->Printing())
        throw Exception(QStringLiteral("The PDF page is too small to draw on"));
    TPDFDocument &pdf = *st.PdfDocument;
    // The page goes into the PDF page less the margins' numbers taken as canvas units.
    const double w = pdf.PageWidth(), h = pdf.PageHeight();
    // Margins are subtracted as plain canvas units. With a page 794 wide, margins of 20 and
    // adjustments of 0, the area runs from 20 to 774.
    const QRectF drawRect(QPointF(st.DocInt(u"LeftM") + st.I_PDF_ADJUSTMENT_LEFT, st.DocInt(u"TopM") + st.I_PDF_ADJUSTMENT_TOP),
                          QPointF(w - st.RVPrint2.RightMarginMM + st.I_PDF_ADJUSTMENT_RIGHT,
                                  h - st.RVPrint2.BottomMarginMM + st.I_PDF_ADJUSTMENT_BOTTOM));
    st.boDrawingPdf = true;
    LinkRectangles links(st, drawRect);
    // The handler holds links by reference, and links is local while RVPrint2 belongs to st. Both
    // ways out of the drawing must therefore take the handler off again.
    if (LinksWanted(st))
        st.RVPrint2.OnHyperlinkRun = [&links](int, const QRectF &rect, const QString &tag, int) { links.Run(rect, tag); };
    const int count = st.RVPrint2.PagesCount();
    // Declared outside the try block so that the error message can name the page that failed.
    int p = 1;
    try {
        for (; p <= count; ++p) {
            LogMessage(QStringLiteral("  %1 of %2").arg(p).arg(count));
            // The result is deliberately left unused: a cancel at this point does not break off
            // the drawing.
            UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_2_PAGINATING")) + QStringLiteral(" p") + QString::number(p));
            st.RVPrint2.DrawPage(p, pdf.Canvas(), drawRect);
            // BeginDoc already opened the first page, so a new one is needed only between pages.
            // Three pages take two NewPage calls, and no blank page is left at the end.
            if (p < count) {
                ProcessMessages();
                LogMessage(QStringLiteral("  Adding PDF Page#") + QString::number(p));
                pdf.PageSize = PdfPageSize();
                pdf.PageOrientation = PdfOrientation();
                pdf.NewPage();
            }
        }
    } catch (const std::exception &e) {
        // A PDF short of a page must not pass for the document: none is written, and the
        // compile fails saying why.
        LogMessage(QStringLiteral("Draw PDF Page exception: ") + What(e));
        st.RVPrint2.OnHyperlinkRun = nullptr;
        st.boDrawingPdf = false;
        pdf.Abort();
        throw Exception(QStringLiteral("The PDF file %1 was not made: page %2 of %3 could not be drawn: %4")
                            .arg(st.OutputPath)
                            .arg(p)
                            .arg(count)
                            .arg(What(e)));
    }
    st.RVPrint2.OnHyperlinkRun = nullptr;
    st.boDrawingPdf = false;
    st.Stopped = false; // a cancel while drawing does not stop the document

    // Cancelling still works while the outline is built; the document is then aborted instead of
    // ended.
    if (!AddOutline(st)) {
        pdf.Abort();
        return false;
    }

    try {
        pdf.EndDoc();
    } catch (const std::exception &e) {
        // No PDF was written (a full disk, for one): the compile failed, and says why.
        LogMessage(QStringLiteral("PDF ENDDOC failed: ") + What(e));
        // Passes the same exception on to the caller, so the failed end is not taken for a
        // finished document.
        throw;
    }
    LogMessage(QStringLiteral("ENDDOC"));
    return true;
}

} // namespace qv
