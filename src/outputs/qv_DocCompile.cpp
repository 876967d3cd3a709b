// The driver of the printed document, PDF and RTF / printable alike: unattended options,
// the preparation, the assembly order, the page loop with its PreCompile cache and the end
// of a compile. The helpers every stage shares are here too.

#include "outputs/qv_DocCompile.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "editor/qv_EditorSwitches.h"
#include "outputs/qv_DocStages.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVariant>
#include <utility>
#include <vector>
#include <optional>

namespace qv {

namespace {

// The styles of src that the target has no equal of are added as run-time (non-standard)
// styles, which the style clean-up removes again once no item uses them.
RVDocument RunTimeCopy(const RVDocument &target, const RVDocument &src)
{
    RVDocument copy = src;
    copy.DetachStyle();
    RVStyle &s = copy.Style();
    const RVStyle &t = target.Style();
    auto mark = [](auto &from, const auto &to) {
        for (auto &style : from) {
            bool equal = false;
            for (const auto &existing : to)
                if (existing == style) {
                    equal = true;
                    break;
                }
            if (!equal)
                style.Standard = false;
        }
    };
    mark(s.TextStyles, t.TextStyles);
    mark(s.ParaStyles, t.ParaStyles);
    mark(s.ListStyles, t.ListStyles);
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shared helpers

void AppendDocumentTo(RVDocument &target, const RVDocument &src)
{
    if (src.IsEmpty())
        return;
    target.AppendDocument(RunTimeCopy(target, src), true);
}

int InsertDocumentAt(RVDocument &target, int itemNo, int offset, const RVDocument &src)
{
    if (src.IsEmpty())
        return itemNo;
    if (target.IsEmpty()) {
        target.AppendDocument(RunTimeCopy(target, src), true);
        return target.ItemCount();
    }
    return target.InsertDocument(itemNo, offset, RunTimeCopy(target, src), true);
}

void AppendRVFTo(RVDocument &target, const QByteArray &rvf)
{
    if (rvf.isEmpty())
        return;
    const RVDocument doc = RVStream::ReadRVF(rvf, target.Style());
    AppendDocumentTo(target, doc);
}

void LoadRVFInto(RVDocument &target, const QByteArray &rvf)
{
    target.Clear();
    if (rvf.isEmpty())
        return;
    RVStream::LoadRVF(rvf, target);
}

int ReplaceAllText(RVDocument &doc, const QString &find, const QString &value)
{
    if (find.isEmpty())
        return 0;
    int count = 0, item = 0, offset = 0;
    // A value holding the text it replaces is not searched again.
    const bool valueHoldsFind = value.contains(find, Qt::CaseInsensitive);
    while (count < 100000) {
        const RVDocument::TextMatch m = doc.FindText(find, item, offset);
        if (!m)
            break;
        m.Doc->GetItem(m.ItemNo).Text.replace(m.Offset, find.size(), value);
        ++count;
        if (m.Doc == &doc) {
            item = m.ItemNo;
            offset = m.Offset + int(value.size());
        } else if (valueHoldsFind) {
            break; // inside a cell the search restarts there; stop rather than loop
        }
    }
    return count;
}

namespace {

void AddPageBreakItems(RVDocument &doc)
{
    doc.AddPageBreak(0);
    // The empty text item keeps the break off the next paragraph's first item.
    doc.AddItem(RVItem::MakeText(QString(), 0, 0, false));
}

// Whether the document ends on a page that a break has begun and nothing has been printed
// on yet: after its last page break only blanks, in items without a tag or anchor (an empty
// title still marks a page of its own).
bool EndsOnBegunPage(const RVDocument &doc)
{
    for (int i = doc.ItemCount() - 1; i >= 0; --i) {
        const RVItem &item = doc.GetItem(i);
        if (item.StyleNo == rvsPageBreak)
            return true;
        if (!item.IsText() || !item.Tag.isEmpty() || item.Checkpoint || !item.Text.trimmed().isEmpty())
            return false;
    }
    return false;
}

} // namespace

void InsertPageBreak(RVDocument &doc)
{
    // As in the editor, a break where a page has just begun starts no further page: what
    // opens with a break after something that closed with one (the contents after the cover
    // or the foreword) starts on that page instead of after an empty one.
    if (EndsOnBegunPage(doc))
        return;
    AddPageBreakItems(doc);
}

void AddBlankParagraph(RVDocument &doc) { doc.AddNL(QStringLiteral(" "), 0, 0); }

void AddBlankPage(DocCompileState &st)
{
    // A page of its own holding the blank paragraph, and what follows on the next one: the
    // same single page whether what follows opens with a break of its own or not.
    InsertPageBreak(st.rvAll);
    AddBlankParagraph(st.rvAll);
    AddPageBreakItems(st.rvAll);
}

int RtfCodeStyle(RVStyle &sheet)
{
    for (int i = 0; i < sheet.TextStyles.Count(); ++i)
        if (sheet.TextStyles[i].Options == rvteoRTFCode)
            return i;
    RVTextStyle codes;
    codes.StyleName = QStringLiteral("RTFCodes");
    codes.Options = rvteoRTFCode;
    return sheet.TextStyles.Add(codes);
}

void LogInsertFailure(int code, const QString &message)
{
    SiMain().LogError(QStringLiteral("InsertRVFFromStreamEd F8AN%1 exception: ").arg(code) + message);
    WriteLogLine(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN%1: ").arg(code) + message, 0);
}

void CleanUpStyles(RVDocument &doc) { doc.DeleteUnusedStyles(true, true, true, true); }

void CleanUpAllStyles(DocCompileState &st)
{
    CleanUpStyles(st.rvAll);
    const RVStyle &sheet = st.rvAll.Style();
    st.StyleMark = {st.rvAll.ItemCount(), sheet.TextStyles.Count(), sheet.ParaStyles.Count(), sheet.ListStyles.Count()};
}

namespace {
// The style numbers of items (and their table cells) after a clean-up's renumbering.
void RenumberDocItems(std::vector<RVItem>::iterator from, std::vector<RVItem>::iterator to, const RVStyleRenumbering &r)
{
    for (auto it = from; it != to; ++it) {
        RVItem &item = *it;
        if (item.StyleNo >= 0)
            item.StyleNo = RVStyleRenumbering::Map(r.Text, item.StyleNo);
        if (item.StyleNo == rvsTab && item.ExtraInt.contains(0))
            item.ExtraInt[0] = RVStyleRenumbering::Map(r.Text, item.ExtraInt[0]);
        if (item.StyleNo == rvsListMarker)
            item.Marker.ListNo = RVStyleRenumbering::Map(r.List, item.Marker.ListNo);
        item.ParaNo = RVStyleRenumbering::Map(r.Para, item.ParaNo);
        if (item.Table)
            for (int row = 0; row < item.Table->RowCount(); ++row)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(row, c))
                        RenumberDocItems(cell->Doc.Items().begin(), cell->Doc.Items().end(), r);
    }
}
} // namespace

void CleanUpAppendedStyles(DocCompileState &st)
{
    RVDocument &doc = st.rvAll;
    RVStyle &sheet = doc.Style();
    auto &mark = st.StyleMark;
    std::vector<RVItem> &items = doc.Items();
    const int texts = sheet.TextStyles.Count(), paras = sheet.ParaStyles.Count(), lists = sheet.ListStyles.Count();
    if (mark.Items > int(items.size()) || mark.Text > texts || mark.Para > paras || mark.List > lists) {
        CleanUpAllStyles(st); // the document was cleared or its sheet replaced meanwhile
        return;
    }
    if (mark.Text < texts || mark.Para < paras || mark.List < lists) {
        // The styles up to the mark were in use (or standard) at the last clean-up and
        // still are; of the newer ones, the standard styles stay and the rest only when
        // an item added since uses them.
        std::vector<bool> text(static_cast<size_t>(texts)), para(static_cast<size_t>(paras)), list(static_cast<size_t>(lists));
        auto keep = [](const auto &collection, int upTo, std::vector<bool> &used) {
            for (int i = 0; i < collection.Count(); ++i)
                used[size_t(i)] = i < upTo || collection[i].Standard;
        };
        keep(sheet.TextStyles, mark.Text, text);
        keep(sheet.ParaStyles, mark.Para, para);
        keep(sheet.ListStyles, mark.List, list);
        const std::vector<RVItem> added(items.begin() + mark.Items, items.end());
        RVDocument::MarkUsedStyles(added, text, para, list);
        const RVStyleRenumbering r = RVDocument::UnusedStylesRenumbering(text, para, list, true, true, true);
        if (!r.KeepsNumbers())
            RenumberDocItems(items.begin() + mark.Items, items.end(), r);
        RVDocument::ApplyRenumbering(sheet, r);
    }
    mark = {int(items.size()), sheet.TextStyles.Count(), sheet.ParaStyles.Count(), sheet.ListStyles.Count()};
}

bool UpdateCompileStatus(DocCompileState &st, const QString &text)
{
    TfrmCompile &d = st.Dialog;
    if (d.labStatus)
        d.labStatus->setText(text);
    if (!st.Pdf())
        ProcessMessages();
    if (st.CompileCancelled()) {
        if (d.pnlProgress)
            d.pnlProgress->hide();
        d.CompileRunning = false;
        if (d.btnOK)
            d.btnOK->setEnabled(true);
        st.Stopped = true;
        return false;
    }
    return true;
}

bool IsPageExcluded(DocCompileState &st, const TContentsEntry &node)
{
    st.boEditableHeading = node.Properties.size() > 22 && node.Properties.at(22) == QLatin1String("Yes");
    bool flag = false;
    if (st.Pdf())
        flag = st.boTranslation ? (node.HasTrRow && node.TrExcludePDF) : node.ExcludePDF;
    else if (st.RtfFile())
        flag = st.boTranslation ? (node.HasTrRow && node.TrExcludeRTF) : node.ExcludeRTF;
    else
        flag = st.boTranslation ? (node.HasTrRow && node.TrExcludePrintable) : node.ExcludePrintable;
    st.boExcludePage = flag || node.ImageIndex == 46 || node.Revised;
    return st.boExcludePage;
}

void ProcessReservedVariablesInRvAll(DocCompileState &st)
{
    try {
        LogMessage(QStringLiteral("Start Reserved Variables in Help Text"));
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = QLocale::system();
        ReplaceAllText(st.rvAll, QStringLiteral("[$TODAY]"), locale.toString(now.date(), QLocale::ShortFormat));
        ReplaceAllText(st.rvAll, QStringLiteral("[$TIME]"), locale.toString(now.time(), QLocale::LongFormat));
        ReplaceAllText(st.rvAll, QStringLiteral("[$DATE_AND_TIME]"),
                       locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.toString(now.time(), QLocale::LongFormat));
        LogMessage(QStringLiteral("End Reserved Variables Help Text"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ProcessReservedVariablesInRvAll exception: ") + What(e));
    }
}

// ---------------------------------------------------------------------------------------
// Unattended options

namespace {

void ApplyIniCheck(QCheckBox *box, const QString &value)
{
    if (box && !value.isEmpty())
        box->setChecked(value == QLatin1String("Y"));
}

// Fields of the Documentation row set and posted, when the project has the row.
void WriteDocRow(DocCompileState &st, const std::vector<std::pair<QStringView, QVariant>> &fields)
{
    DataSet &doc = st.dm.dsDoc;
    if (!doc.Active() || doc.IsEmpty())
        return;
    if (doc.State() != DataSetState::Edit && doc.State() != DataSetState::Insert)
        doc.Edit();
    for (const auto &[name, value] : fields) {
        if (value.typeId() == QMetaType::Bool)
            doc.FieldByName(name).SetAsBoolean(value.toBool());
        else
            doc.FieldByName(name).SetAsString(value.toString());
    }
    doc.Post();
}

void ApplyUnattendedOptions(DocCompileState &st)
{
    TfrmCompile &d = st.Dialog;
    const QString ini = st.CommandLineIniFile();
    auto v = [&](const char *section, const char *key) {
        return ReadIniString(ini, QLatin1String(section), QLatin1String(key), QString()).trimmed();
    };
    const QString rtfName = v("RTF Options", "FileName");
    if (!rtfName.isEmpty() && d.fldDocFileName)
        d.fldDocFileName->setText(rtfName.left(rtfName.indexOf(QLatin1Char('.')) < 0 ? rtfName.size() : rtfName.indexOf(QLatin1Char('.'))));
    // The page-break rule reads properties 41 and 42, which OK stored before this.
    const QString headings = v("RTF Options", "HeadingsStartOnNewPage");
    const QString topics = v("RTF Options", "TopicsStartOnNewPage");
    ApplyIniCheck(d.xbxAddPageBreakAfterHeading, headings);
    ApplyIniCheck(d.xbxAddPageBreakAfterTopic, topics);
    if (!headings.isEmpty())
        st.dm.Host().SetProjectProperty(41, headings == QLatin1String("Y") ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (!topics.isEmpty())
        st.dm.Host().SetProjectProperty(42, topics == QLatin1String("Y") ? QStringLiteral("Yes") : QStringLiteral("No"));
    ApplyIniCheck(d.xbxFirstTopicAfterHeadingStartsNewPage, v("RTF Options", "FirstTopicAfterHeadingStartsOnNewPage"));
    const QString inHeader = v("RTF Options", "IncludePageNumbersInHeader");
    const QString inFooter = v("RTF Options", "IncludePageNumbersInFooter");
    // The document takes its page numbers from this value: a file that names neither key keeps
    // the project's page numbers instead of switching them off.
    if (d.grpIncludePageNumbers && (!inHeader.isEmpty() || !inFooter.isEmpty()))
        d.grpIncludePageNumbers->setChecked(inHeader == QLatin1String("Y") || inFooter == QLatin1String("Y"));
    if (d.cbxPNHeader && inHeader == QLatin1String("Y"))
        d.cbxPNHeader->setChecked(true);
    if (d.cbxPNFooter && inFooter == QLatin1String("Y"))
        d.cbxPNFooter->setChecked(true);
    // Both outputs read the page numbers from the row, which these boxes write only when the
    // author clicks them: an INI that names a place writes it there. One that names none
    // leaves the project's page numbers as they are, as a missing key leaves any setting.
    if (!inHeader.isEmpty() || !inFooter.isEmpty())
        WriteDocRow(st, {{u"IncludePageNumbers", inHeader == QLatin1String("Y") || inFooter == QLatin1String("Y")},
                         {u"PNShowInHeader", inHeader == QLatin1String("Y")}});
    if (st.Pdf()) {
        ApplyIniCheck(d.xbxPDFLinks, v("RTF Options", "UseLinks"));
        ApplyIniCheck(d.xbxPDFOptimize, v("PDF Options", "OptimizeCompileTime"));
        ApplyIniCheck(d.xbxPrintEditableHeadingsPDF, v("PDF Options", "PrintEditableHeadings"));
        const QString pdfName = v("PDF Options", "FileName");
        if (!pdfName.isEmpty() && d.fldPDFFilename)
            d.fldPDFFilename->setText(pdfName.left(pdfName.indexOf(QLatin1Char('.')) < 0 ? pdfName.size() : pdfName.indexOf(QLatin1Char('.'))));
        const QString title = v("PDF Options", "Title");
        if (!title.isEmpty() && d.fldPDFTitle)
            d.fldPDFTitle->setText(title);
        const QString compress = v("PDF Options", "Compress");
        ApplyIniCheck(d.xbxPDFCompress, compress);
        // The document information and compression are read from the row, which OK stored
        // before this: the INI's values go there too, or the run would ignore them.
        if (!title.isEmpty())
            WriteDocRow(st, {{u"PDFTitle", title}});
        if (!compress.isEmpty())
            WriteDocRow(st, {{u"PDFCompress", compress == QLatin1String("Y")}});
    } else {
        ApplyIniCheck(d.xbxDocOptimize, v("RTF Options", "OptimizeCompileTime"));
        ApplyIniCheck(d.xbxPrintEditableHeadingsRTF, v("RTF Options", "PrintEditableHeadings"));
        ApplyIniCheck(d.xbxRtfConvertBMPs2JPGs, v("RTF Options", "ConvertBMPsToJPGs"));
        ApplyIniCheck(d.xbxConvertPngToJpg, v("RTF Options", "ConvertAnyPNGImagesToJPG"));
        ApplyIniCheck(d.xbxExternalImages, v("RTF Options", "StoreImagesExternally"));
        ApplyIniCheck(d.xbxSaveStyleNames, v("RTF Options", "SaveStyleNames"));
    }
    ApplyIniCheck(d.xbxCompileTr, v("Translations", "CompileTranslation"));
    d.ProcessCommandLineIniExcludes(st.Pdf() ? QStringLiteral("pdf") : QStringLiteral("rtf"));
    d.ProcessCommandLineIniConditions();
    d.ProcessCommandLineIniVariables();
}

void HideProgress(DocCompileState &st)
{
    if (st.Dialog.pnlProgress)
        st.Dialog.pnlProgress->hide();
}

// The file name refused with the full-path message: a drive, a folder or a way out.
bool NameHasPath(const QString &name)
{
    return name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
           name.contains(QLatin1String(".."));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Preparation

bool PrepareDocumentCompile(DocCompileState &st)
{
    TfrmCompile &d = st.Dialog;
    if (st.Pdf()) {
        st.Host.RecreatePdfDocument();
        st.PdfDocument = st.Host.PdfDocument();
    } else {
        BO_DOC_FRONT_COVER = st.DocBool(u"IncludeFrontPage");
        BO_DOC_BACK_COVER = st.DocBool(u"IncludeBackCover");
    }
    if (d.btnCancelCompile)
        d.btnCancelCompile->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    if (d.grpStatus)
        d.grpStatus->setTitle(LoadStrW(QStringLiteral("IDS_STATUS")));
    if (d.pnlProgress)
        d.pnlProgress->show();
    d.CancelRequested = false;
    if (d.btnCancelCompile)
        d.btnCancelCompile->show();
    const QString preparing = LoadStrW(QStringLiteral("IDS_2_PREPARING_DOCUMENTATION"));
    for (QLabel *l : {d.labTitle, d.labTitleShadow, d.labStatus})
        if (l)
            l->setText(preparing);
    ProcessMessages();
    st.PageBlobStream.clear();
    st.PageRVFStream.clear();

    st.boTranslation = d.xbxCompileTr && d.xbxCompileTr->isChecked();
    st.PreCompileDataSet = st.boTranslation ? &st.dm.dsTrPre : &st.dm.dsPre;
    st.iFooterNumberOffset = st.PropertyInt(151, 150);
    st.OutputKind = st.Pdf() ? QStringLiteral("PDF") : st.RtfFile() ? QStringLiteral("RTF") : QStringLiteral("Printable");

    // The output path: a plain name inside the output folder.
    QLineEdit *nameField = st.Pdf() ? d.fldPDFFilename : d.fldDocFileName;
    const QString name = (st.Pdf() ? st.Options.PdfFileName : st.Options.DocFileName).trimmed();
    // Both drivers: an empty name (also what an unattended name cut at its first "." can
    // leave) would write a file named only by its extension.
    if (name.isEmpty()) {
        HideProgress(st);
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("Please type in a file name"), QString(), MB_OK | MB_ICONWARNING);
        if (nameField)
            nameField->setFocus();
        return false;
    }
    if (NameHasPath(name)) {
        HideProgress(st);
        WideMessageBox(QStringLiteral("IDS_WARNING"),
                       QStringLiteral("Your file name cannot contain a full path. Please type in just a file name."), QString(),
                       MB_OK | MB_ICONWARNING);
        if (nameField)
            nameField->setFocus();
        return false;
    }
    TIniSettings &kx = st.kxIni();
    st.OutputFolder = st.Pdf() ? (st.boTranslation ? kx.DirTrPDF : kx.DirPDF) : (st.boTranslation ? kx.DirTrDoc : kx.DirDoc);
    const QString ext = st.Pdf() ? QStringLiteral(".pdf") : st.RtfFile() ? QStringLiteral(".rtf") : QStringLiteral(".qvd");
    const std::optional<QString> path = SafeJoin(st.OutputFolder, name + ext);
    if (!path) {
        HideProgress(st);
        WideMessageBox(QStringLiteral("IDS_WARNING"),
                       QStringLiteral("Your file name cannot contain a full path. Please type in just a file name."), QString(),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    st.OutputPath = *path;
    if (QFileInfo::exists(st.OutputPath)) {
        QFile::remove(st.OutputPath);
        ProcessMessages();
        if (QFileInfo::exists(st.OutputPath)) {
            HideProgress(st);
            WideMessageBox(st.Pdf() ? QStringLiteral("IDS_WARNING") : QStringLiteral("IDS_INFORMATION"),
                           QStringLiteral("IDS_CLOSE_FILE_BEFORE_COMPILING"), st.Pdf() ? QStringLiteral("PDF") : QStringLiteral("RTF"),
                           MB_OK | MB_ICONWARNING);
            return false;
        }
    }

    st.rvAll.Clear();
    CleanUpAllStyles(st);
    st.RvScroll.Clear();

    LogMessage(QStringLiteral("Setting Margins"));
    for (qv::RVPrint *p : {&st.RVPrint, &st.RVPrint2}) {
        if (p == &st.RVPrint2 && !st.Pdf())
            break;
        p->LeftMarginMM = st.DocInt(u"LeftM", int(p->LeftMarginMM));
        p->RightMarginMM = st.DocInt(u"RightM", int(p->RightMarginMM));
        p->TopMarginMM = st.DocInt(u"TopM", int(p->TopMarginMM));
        p->BottomMarginMM = st.DocInt(u"BottomM", int(p->BottomMarginMM));
        p->HeaderYMM = st.DocInt(u"HeaderSpacing", int(p->HeaderYMM));
        p->FooterYMM = st.DocInt(u"FooterSpacing", int(p->FooterYMM));
    }
    const auto orientation = PDF_PAGE_ORIENTATION == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    auto setPaper = [&] {
        const int code = PaperCodeForPageSizeIndex(PDF_PAGE_SIZE);
        st.RVPrint.SetPaperCode(code);
        if (st.Pdf())
            st.RVPrint2.SetPaperCode(code);
    };
    if (st.Pdf()) {
        setPaper();
        st.Host.GetPDFPageWidth(PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION);
        st.RVPrint.SetOrientation(orientation);
        st.RVPrint2.SetOrientation(orientation);
        st.boPrintEditableHeadings = st.Options.PrintEditableHeadingsPdf;
    } else {
        st.Host.GetPDFPageWidth(2, 0);
        setPaper();
        st.RVPrint.SetOrientation(orientation);
        st.Host.GetPDFPageWidth(PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION);
        st.boPrintEditableHeadings = st.Options.PrintEditableHeadingsRtf;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The page loop

namespace {

// Locates the node's rows; false when the page has no Topics row.
bool LocatePageRows(DocCompileState &st, const TContentsEntry &node)
{
    if (!st.TopicsRows || !st.TopicsRows->Locate(QStringLiteral("ID"), node.Id))
        return false;
    st.TrTopicsRow = nullptr;
    if (st.boTranslation && st.dm.dsTrT.Active() && st.dm.dsTrT.Locate(QStringLiteral("ID"), node.Id))
        st.TrTopicsRow = &st.dm.dsTrT;
    return true;
}

QString DateFieldOf(const DocCompileState &st)
{
    return st.Pdf() ? QStringLiteral("PDFModified") : st.RtfFile() ? QStringLiteral("RTFModified") : QStringLiteral("PrintableModified");
}

// What the page loop learnt for a page's PreCompile row: written for all pages at once
// when the loop ends, in one transaction, instead of a transaction (and its syncs) per row.
struct PreCompileWrite {
    QString PageId;
    bool NewRow = false;    // the page had no row: one is added
    bool Built = false;     // the page was built: its date (and what was stored) go in
    QDateTime Modified;
    bool Stored = false;    // the page's compiled form goes in too
    QByteArray Page;
};

void WritePreCompileRows(DocCompileState &st, std::vector<PreCompileWrite> &rows, const QString &dateField)
{
    if (rows.empty())
        return;
    DataSet &pre = *st.PreCompileDataSet;
    Connection *db = pre.GetConnection();
    const bool own = db && !db->InTransaction();
    if (own)
        db->BeginTrans();
    try {
        const bool haveDateField = pre.FindField(dateField) != nullptr;
        auto fill = [&](const PreCompileWrite &w) {
            if (!w.Built)
                return;
            if (haveDateField)
                pre.FieldByName(dateField).SetAsDateTime(w.Modified);
            if (w.Stored)
                pre.FieldByName(st.OutputKind).SetAsBytes(w.Page);
        };
        // The rows that exist first: adding a row drops the dataset's index of PageID, which
        // finding them uses.
        for (const PreCompileWrite &w : rows)
            if (!w.NewRow && w.Built && pre.Locate(QStringLiteral("PageID"), w.PageId)) {
                pre.Edit();
                fill(w);
                pre.Post();
            }
        QSet<QString> added;
        for (const PreCompileWrite &w : rows) {
            if (!w.NewRow)
                continue;
            if (added.contains(w.PageId)) {
                // The page stands twice in the contents: its row is the one added.
                if (w.Built && pre.Locate(QStringLiteral("PageID"), w.PageId)) {
                    pre.Edit();
                    fill(w);
                    pre.Post();
                }
                continue;
            }
            pre.Append();
            pre.FieldByName(u"PageID").SetAsString(w.PageId);
            fill(w);
            pre.Post();
            added.insert(w.PageId);
        }
        if (own)
            db->CommitTrans();
    } catch (...) {
        if (pre.State() != DataSetState::Browse)
            pre.Cancel();
        if (own && db->InTransaction())
            db->RollbackTrans();
        rows.clear();
        throw;
    }
    rows.clear();
}

// False when a status step saw the cancel.
bool RunPages(DocCompileState &st, std::vector<PreCompileWrite> &writes)
{
    const int count = int(st.Tree.Nodes.size());
    const bool optimize = st.Pdf() ? st.Options.PdfOptimize : st.Options.DocOptimize;
    DataSet &pre = *st.PreCompileDataSet;
    const QString dateField = DateFieldOf(st);
    for (int i = 0; i < count; ++i) {
        const TContentsEntry &node = st.Tree.Nodes[size_t(i)];
        const QString nodeTitle = st.boTranslation && !node.TrTitle.isEmpty() ? node.TrTitle : node.Title;
        LogMessage((st.Pdf() ? QStringLiteral("PDF #") : QString()) + QString::number(i + 1) + QStringLiteral(" of ") +
                   QString::number(count) + QStringLiteral(" PAGE=") + nodeTitle);
        ProcessMessages();
        st.CurrentPageTitle = nodeTitle;
        st.PageNode = &node;
        st.iPageIndex = i;
        const bool haveRow = LocatePageRows(st, node);
        if (!haveRow || IsPageExcluded(st, node)) {
            LogMessage(QStringLiteral("    EXCLUDE"));
            st.boFirstBodyPage = false;
            continue;
        }
        st.PageTitle = st.boTranslation ? (st.TrTopicsRow ? st.TrTopicsRow->FieldByName(u"TranslatedTitle").AsString() : QString())
                                        : st.TopicsRows->FieldByName(u"Title").AsString();
        PreCompileWrite write;
        write.PageId = QStringLiteral("T") + QString::number(node.Id);
        write.NewRow = !pre.Locate(QStringLiteral("PageID"), write.PageId);
        if (write.NewRow)
            LogMessage(QStringLiteral("  Could not find it!!! INSERTING"));
        const QString status = st.Pdf() ? QStringLiteral("Adding ") + st.CurrentPageTitle
                                        : st.Text(QStringLiteral("IDS_2_ADDING")) + QLatin1Char(' ') +
                                              st.TopicsRows->FieldByName(u"Title").AsString();
        if (!UpdateCompileStatus(st, status)) {
            if (write.NewRow)
                writes.push_back(std::move(write));
            return false;
        }
        const QDateTime modified = st.TopicsRows->FieldByName(u"ModifiedDateTime").AsDateTime();
        Field *stored = write.NewRow ? nullptr : pre.FindField(dateField);
        if (optimize && stored && !stored->IsNull() && modified.isValid() && stored->AsDateTime() == modified) {
            LogMessage(QStringLiteral("No need to reprocess this page. Dates modified, match"));
            LoadProcessedPage(st);
        } else {
            st.StoredPage.clear();
            const TPageResult result = LoadPageAndProcess(st);
            if (st.Stopped) {
                if (write.NewRow)
                    writes.push_back(std::move(write));
                return false;
            }
            // The date goes in only with what was built, so a failed page is built again.
            if (result != TPageResult::NotAdded) {
                write.Built = true;
                write.Modified = modified;
                write.Stored = result == TPageResult::Stored;
                if (write.Stored)
                    write.Page = st.StoredPage;
            }
        }
        if (write.NewRow || write.Built)
            writes.push_back(std::move(write));
        if (st.Stopped)
            return false;
        st.boFirstBodyPage = false;
    }
    st.PageNode = nullptr;
    return true;
}

bool RunPageLoop(DocCompileState &st)
{
    std::vector<PreCompileWrite> writes;
    const QString dateField = DateFieldOf(st);
    bool going = false;
    try {
        going = RunPages(st, writes);
    } catch (const std::exception &) {
        // What the pages before the failure built stays for the next compile.
        try {
            WritePreCompileRows(st, writes, dateField);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("PreCompile rows exception: ") + What(e));
        }
        throw;
    }
    WritePreCompileRows(st, writes, dateField);
    return going;
}

void ShowCompileError(DocCompileState &st, const QString &message)
{
    QString text;
    if (message.contains(QLatin1String("no default printer"), Qt::CaseInsensitive))
        text = QStringLiteral("IDS_2_NO_PRINTER");
    else if (st.Pdf() && message.contains(QLatin1String("FFFFFFFF")))
        text = QStringLiteral("IDS_INCREASE_RAM");
    else if (st.Pdf() && message.contains(QLatin1String("Cannot recieve data from font")))
        text = QStringLiteral("IDS_PDF_CANNOT_RECIEVE_DATA_FROM_FONT");
    else
        text = CompileFailedText(message);
    WideMessageBox(QStringLiteral("IDS_WARNING"), text, QString(), MB_OK | MB_ICONWARNING);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The driver

bool CompileDocumentOutput(TfrmCompile &dialog, TDocOutput output)
{
    // The index's keyword filter reads the keyword and page rows once for the compile, not
    // once per keyword, also when the compile is started without the OK handler's scope.
    const TfrmCompile::LookupScope lookups(dialog);
    DocCompileState st(dialog, output);
    st.PrintableDoc = output == TDocOutput::Rtf && !st.Options.Rtf;
    const QString routine = st.Pdf() ? QStringLiteral("CompilePDFMay2005") : QStringLiteral("CompileRtfJuly005");
    bool result = false;
    bool normalEnd = false;
    std::optional<BusyCursor> busy;
    try {
        if (!st.CommandLineIniFile().isEmpty())
            ApplyUnattendedOptions(st);
        st.Options = dialog.DocumentOptions();
        if (!PrepareDocumentCompile(st)) {
            HideProgress(st);
            return false;
        }
        busy.emplace();
        st.TopicsRows = std::make_unique<DataSet>(&st.dm.db);
        st.TopicsRows->SetCommandText(QStringLiteral("select * from Topics"));
        st.TopicsRows->Open();
        if (dm2) {
            dm2->OpenReferencedProjects();
            if (st.boTranslation)
                dm2->OpenReferencedTrProjects(dialog.CurrentTranslationLanguage());
        }
        if (st.Pdf()) {
            const QString ini = st.SettingsFile();
            st.boPDFDoNotResizeImages =
                ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("PDFDoNotResizeImages"), QString()).trimmed() == QLatin1String("1");
            st.boPDFDoNotResizeImagesFrontCover =
                ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("PDFDoNotResizeImagesFrontCover"), QString()).trimmed() ==
                QLatin1String("1");
            st.iImageMargin = st.PropertyInt(199, 100);
            st.I_PDF_ADJUSTMENT_LEFT = st.PropertyInt(194, 0);
            st.I_PDF_ADJUSTMENT_RIGHT = st.PropertyInt(195, 0);
            st.I_PDF_ADJUSTMENT_TOP = st.PropertyInt(196, 0);
            st.I_PDF_ADJUSTMENT_BOTTOM = st.PropertyInt(197, 0);
            LogMessage(QStringLiteral("I_PDF_ADJUSTMENT_LEFT=") + QString::number(st.I_PDF_ADJUSTMENT_LEFT));
            LogMessage(QStringLiteral("I_PDF_ADJUSTMENT_RIGHT=") + QString::number(st.I_PDF_ADJUSTMENT_RIGHT));
            st.boDrawingPdf = false;
        }
        st.boDoNotAddHeadings = st.Property(191) == QLatin1String("Yes");
        bool going = true;
        if (st.DocBool(u"IncludeFrontPage")) {
            going = UpdateCompileStatus(st, LoadStrW(QStringLiteral("IDS_PROGRESS_ADDING_COVER_PAGE")) + QStringLiteral("..."));
            if (going)
                AddFrontCover(st);
        }
        if (going && st.DocBool(u"IncludeForewordPage")) {
            going = UpdateCompileStatus(st, LoadStrW(QStringLiteral("IDS_PROGRESS_ADDING_FOREWORD")) + QStringLiteral("..."));
            if (going)
                AddForeword(st);
        }
        if (going) {
            ProcessAllControls(st.rvAll, st.boControlsFailed, st);
            PrepareHeaderAndFooter(st);
            // The tree of the pages: the translated contents in translation mode.
            st.Tree = TContentsTree::Load(dialog, st.boTranslation);
            AddTOC(st);
            if (!st.Pdf())
                ReadRtfPageReferenceOptions(st);
            st.boFirstBodyPage = !st.Pdf();
            going = !st.Stopped && RunPageLoop(st);
            FlushDiagnosticLog(); // the pages are in; pagination and the file follow
        }
        if (going && !st.Stopped && st.Docs.OnAssembled)
            st.Docs.OnAssembled(st);
        if (going && !st.Stopped) {
            result = st.Pdf() ? FinishPdf(st) : FinishRtfOrPrintable(st);
            normalEnd = !st.Stopped && !st.OutputFailed;
        }
    } catch (const std::exception &e) {
        busy.reset();
        const QString message = What(e);
        LogMessage(QStringLiteral("Error ") + routine + QStringLiteral(" exception: ") + message);
        SiMain().LogError(routine + QStringLiteral(" exception: ") + message);
        HideProgress(st);
        ShowCompileError(st, message);
        result = false;
        normalEnd = false;
    }
    // The end of every compile.
    busy.reset();
    st.PageBlobStream.clear();
    st.PageRVFStream.clear();
    HideProgress(st);
    st.PageStartItems.clear();
    st.SL_Pages.clear();
    st.SL_ContextPages.clear();
    st.RVPrint.Clear();
    if (st.Pdf())
        st.RVPrint2.Clear();
    st.rvIndex.Clear();
    st.RvScroll.Clear();
    st.RvNonscroll.Clear();
    st.rvTOC.Clear();
    if (normalEnd) {
        st.rvAll.Clear();
        if (dm2)
            dm2->CloseReferencedTrProjects();
    }
    if (st.Stopped)
        result = false;
    FlushDiagnosticLog();
    return result;
}

} // namespace qv
