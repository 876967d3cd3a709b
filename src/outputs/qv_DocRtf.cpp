// The RTF and printable output stage: the appendix, index and back cover (for the printable
// document between its two paginations, the first giving the contents their numbers), the
// transfer into RvScroll, and the Word RTF file or the printable document with its preview.

#include "outputs/qv_DocRtf.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorSwitches.h"
#include "outputs/qv_DocStages.h"
#include "outputs/qv_PrintPages.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/system/Process.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QWidget>

namespace qv {

namespace {

void RtfHideProgress(DocCompileState &st)
{
    if (st.Dialog.pnlProgress)
        st.Dialog.pnlProgress->hide();
}

void Paginate(DocCompileState &st)
{
    qv::RVPrint &print = st.RVPrint;
    print.Clear();
    print.AssignSource(st.rvAll);
    print.SetHeader(st.rvHeader);
    print.SetFooter(st.rvFooter);
    print.FormatPages();
}

// reason: what the file system said ("The file ... could not be written: the disk is
// full"), shown below the usual text so that the author knows which of its causes it was.
void CouldNotSave(DocCompileState &st, const QString &path, const QString &reason)
{
    RtfHideProgress(st);
    QString text = LoadStrWV(QStringLiteral("IDS_FILE_COULD_NOT_BE_SAVED"), QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    LogMessage(QStringLiteral("The document could not be saved: ") + reason);
    WideMessageBox(QStringLiteral("IDS_WARNING"), text, QString(), MB_OK | MB_ICONWARNING);
    st.OutputFailed = true;
}

bool SaveRtfFile(DocCompileState &st)
{
    LogMessage(QStringLiteral("Saving RTF for later"));
    TfrmCompile &d = st.Dialog;
    const QString path = st.OutputPath;
    RVRtfSaveOptions options;
    d.ConnectExportEvents(options);
    if (st.Options.SaveStyleNames)
        options.RTFOptions |= rvrtfSaveStyleSheet;
    else
        options.RTFOptions &= ~rvrtfSaveStyleSheet;
    // The covers carry no header, footer or page number: the front cover as a title page
    // whose own header and footer are empty, the back cover in a section of its own that
    // begins with it, as a title page too.
    const bool bands = !st.RtfHeaderBand.isEmpty() || !st.RtfFooterGroup.isEmpty();
    static const QString noBands = QStringLiteral("\\titlepg{\\headerf}{\\footerf}");
    QString extra = st.RtfHeaderGroup + st.RtfFooterGroup;
    if (bands && BO_DOC_FRONT_COVER)
        extra += noBands;
    options.OnSaveRTFExtra = [extra](RVRtfSaveArea area, QString &rtf) {
        try {
            if (area == rvrtfsaDocument)
                rtf = extra;
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("RvScrollSaveRTFExtra exception: ") + What(e));
        }
    };
    if (bands && BO_DOC_BACK_COVER && st.BackCoverBreak > 0) {
        const QString section = QStringLiteral("\\sect\\sectd") + noBands + st.RtfHeaderBand + st.RtfFooterGroup;
        options.OnPageBreak = [section, at = st.BackCoverBreak](int breakNo) { return breakNo == at ? section : QString(); };
    }
    try {
        MatchProjectStyleNames(st.RvScroll.Style(), ProjectStyleNames(st.dm));
    } catch (const std::exception &) {
        // The names stay as they are; the file is written all the same.
    }
    try {
        RVRtfWriter::SaveRTF(st.RvScroll, path, options);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveRTF exception: ") + What(e));
        CouldNotSave(st, path, What(e));
        return false;
    }
    LogMessage(QStringLiteral("Opening MS Word"));
    RtfHideProgress(st);
    if (st.UnattendedTarget().isEmpty() && st.CommandLineIniFile().isEmpty()) {
        st.Host.BringToFront();
        st.Dialog.DisplayCompiledFile(path);
    }
    CheckBoxQuestions(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_RTF_UPDATE_PAGE_NUMBERS"),
                      QStringLiteral("RtfUpdatePageNumbers"));
    return true;
}

bool SavePrintable(DocCompileState &st)
{
    LogMessage(QStringLiteral("Saving Printable Doc for later"));
    const QString path = st.OutputPath;
    QString error;
    bool saved = false;
    try {
        saved = WriteFileBytes(path, RVStream::SaveRVF(st.RvScroll), &error);
    } catch (const std::exception &e) {
        error = What(e);
        LogMessage(QStringLiteral("Saving the printable document exception: ") + error);
    }
    if (!saved) {
        CouldNotSave(st, path, error);
        return false;
    }
    LogMessage(QStringLiteral("Previewing"));
    RtfHideProgress(st);
    st.Host.BringToFront();
    if (st.UnattendedTarget().isEmpty() && st.CommandLineIniFile().isEmpty())
        st.Host.PrintPreview(st.RVPrint, st.RvScroll);
    return true;
}

bool TransferAndSave(DocCompileState &st)
{
    // The document goes over in its stream form, in memory: a transfer file among the
    // outputs could be cut by a full disk and then blamed on the pages.
    LogMessage(QStringLiteral("Assigning rvAll to rvScroll"));
    st.RvScroll.Clear();
    {
        const QByteArray transfer = RVStream::SaveRVF(st.rvAll);
        st.rvAll.Clear();
        RVStream::LoadRVF(transfer, st.RvScroll);
    }
    ProcessMessages();

    if (st.RtfFile())
        return SaveRtfFile(st);
    return SavePrintable(st);
}

} // namespace

QStringList ProjectStyleNames(Tdm &dm)
{
    QStringList names;
    DataSet q(&dm.db);
    q.SetCommandText(QStringLiteral("select StyleName from Styles"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        names << q.FieldByName(u"StyleName").AsString();
    return names;
}

void MatchProjectStyleNames(RVStyle &sheet, const QStringList &projectStyles)
{
    const QSet<QString> names(projectStyles.begin(), projectStyles.end()); // exact, with case
    for (int i = 0; i < sheet.TextStyles.Count(); ++i) {
        RVTextStyle &s = sheet.TextStyles[i];
        const QString trimmed = s.StyleName.trimmed();
        if (names.contains(trimmed)) {
            s.StyleName = trimmed;
            s.Standard = true;
        }
    }
    for (int i = 0; i < sheet.ParaStyles.Count(); ++i) {
        RVParaStyle &p = sheet.ParaStyles[i];
        if (names.contains(p.StyleName))
            p.Standard = true;
    }
}

void ReadRtfPageReferenceOptions(DocCompileState &st)
{
    const QString ini = st.SettingsFile();
    st.boRtfLinksToPageReferences = ReadIniInteger(ini, QStringLiteral("Valdrix"), QStringLiteral("RtfLinksToPageReferences"), 0) == 1;
    st.RtfLinkStart.clear();
    st.RtfLinkEnd.clear();
    if (!st.boRtfLinksToPageReferences)
        return;
    st.RtfLinkStart = ReadIniString(ini, QStringLiteral("Valdrix"), QStringLiteral("LinkStart"), QStringLiteral("LinkStart<<"));
    st.RtfLinkEnd = ReadIniString(ini, QStringLiteral("Valdrix"), QStringLiteral("LinkEnd"), QStringLiteral(">>LinkEnd"));
}

bool FinishRtfOrPrintable(DocCompileState &st)
{
    // The pages of an RTF file are the word processor's: its contents, index, header and
    // footer hold PAGEREF and PAGE fields that it fills, and nothing written depends on
    // where our layout would break the pages. Only the printable document is paginated
    // (its contents get their numbers from it, its preview shows those pages).
    if (st.RtfFile()) {
        AddAppendix(st);
        AddIndex(st);
        AddBackCover(st);
        return TransferAndSave(st);
    }

    // The pagination of the printable document and of its preview are one.
    LogMessage(QStringLiteral("Assigning rvAll"));
    TDocPageSetup setup = DocPageSetupOf(st.dm.dsDoc.Active() ? &st.dm.dsDoc : nullptr, PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION,
                                         st.iFooterNumberOffset);
    setup.PageNumbers = st.PageNumbers();
    setup.Numbers.InHeader = st.PageNumbersInHeader();
    ApplyDocPageSetup(st.RVPrint, setup);
    st.RVPrint.OnFormatting = [&st](int page, RVPrintFormattingStep) {
        if (page > 0 && st.Dialog.labStatus) {
            st.Dialog.labStatus->setText(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" ..."));
            ProcessMessages();
        }
    };
    Paginate(st);
    ProcessMessages();
    st.RVPrint.FormatPages();

    BuildPageArray(st);
    AddAppendix(st);
    AddIndex(st);
    AddBackCover(st);

    LogMessage(QStringLiteral("Assigning rvAll after Index and Back Cover"));
    Paginate(st);
    I_DOC_PAGE_COUNT = st.RVPrint.PagesCount();
    return TransferAndSave(st);
}

} // namespace qv
