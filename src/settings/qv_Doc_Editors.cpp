// The six documents of the printed-document options (front cover, foreword, header,
// footer, appendix, back cover): loading and saving them, the current editor with the
// font boxes, the toolbar, the picture command and the pictures' click and resize.

#include "settings/qv_Doc.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "settings/qv_DocHT.h"
#include "settings/qv_DocPages.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QScrollBar>
#include <QTabWidget>
#include <optional>

namespace qv {

namespace {

// Above this a document is taken to carry styles it no longer uses.
constexpr int kHugeDocument = 100000;

// Gives an empty string when there is no kxIni, so callers need no null test of their own.
QString ImagesFolder() { return kxIni ? kxIni->DirSharedImages : QString(); }

void ScrollToTop(RichViewEdit &editor)
{
    if (QScrollBar *bar = editor.verticalScrollBar())
        bar->setValue(0);
}

} // namespace

// ---- loading and saving ----

void TfrmDoc::LoadDocuments()
{
    // Clicks and resizes of the documents' pictures go to the pictures' own handlers.
    for (int i = 0; i < int(m_documents.size()); ++i) {
        // The index into m_documents is also the index for EditorOf. An editor may be absent, so
        // each loop over the documents skips null.
        RichViewEdit *editor = EditorOf(i);
        if (!editor)
            continue;
        // The editor only forwards the click. What happens is decided by the picture's OnClick,
        // set in btnImageClick for inserted pictures and in DressLoadedImage for loaded ones; a
        // control without it is ignored.
        editor->OnControlClick = [](RVEditorBase &, int, RVControl *control) {
            if (auto *image = dynamic_cast<TqvHotImage *>(control); image && image->OnClick)
                image->OnClick(image);
        };
        // The resize passes through AfterControlResized first, which is handed the callback that
        // ends in the picture's OnEndDock, here hsImageEndDock.
        editor->OnControlResized = [](RVEditorBase &scope, int itemNo, RVControl *control) {
            AfterControlResized(scope, itemNo, control, nullptr, [](RVControl *c, RVEditorBase &) {
                if (auto *image = dynamic_cast<TqvHotImage *>(c); image && image->OnEndDock)
                    image->OnEndDock(image);
            });
        };
    }
    // The cover and foreword write in the page editor's text styles.
    if (Parts.PageStyles)
        for (RichViewEdit *editor : {rvFrontCover(), rvForeword()})
            if (editor)
                editor->Style().TextStyles = Parts.PageStyles->TextStyles;

    DataSet &doc = m_dm.dsDoc;
    for (int i = 0; i < int(m_documents.size()); ++i) {
        StoredDocument &d = m_documents[size_t(i)];
        RichViewEdit *editor = EditorOf(i);
        if (!editor)
            continue;
        // Taken as loaded until an exception says otherwise. An empty field, or a data set with no
        // record, therefore counts as a loaded empty document, and SaveDocuments will write it.
        d.Loaded = true;
        QByteArray blob;
        try {
            if (doc.Active() && !doc.IsEmpty())
                blob = doc.FieldByName(QLatin1String(d.Field)).AsBytes();
            // Cleared even when nothing follows, so text from an earlier load cannot stay in the
            // editor when the stored field is empty.
            editor->Clear();
            ScrollToTop(*editor);
            if (!blob.isEmpty())
                editor->LoadRVF(blob);
            editor->Format();
        } catch (const std::exception &e) {
            // SaveDocuments reads this flag: the stored bytes are then kept unless the author
            // writes something new, so a failed read does not replace the document with an empty
            // one.
            d.Loaded = false;
            // Removes whatever was read before the failure. It has its own try because an
            // exception leaving this handler would end the loop and leave the remaining documents
            // unread.
            try {
                editor->Clear();
            } catch (const std::exception &cleanup) {
                // The load's own error is logged below; the editor is marked not loaded.
                LogErrorLine(QStringLiteral("TfrmDoc.LoadDocuments clear"), What(cleanup));
            }
            LogMessage(QStringLiteral("Compile InsertRVFFromStreamEd %1 exception: ").arg(QLatin1String(d.Code)) + What(e));
            WriteLogLine(QStringLiteral("* EXCEPT Compile InsertRVFFromStreamEd %1: ").arg(QLatin1String(d.Code)) + What(e), 3);
        }
        // Reached after success and failure alike.
        ScrollToTop(*editor);
        // Undo must not take the author back to before the load, and the modified flag must mean
        // the author's own edits, because SaveDocuments uses it for the date and for unread
        // documents.
        editor->ClearUndo();
        editor->SetModified(false);
        // The blob keeps its size when reading it fails, so the Loaded test matters: without it a
        // large unreadable document would be marked modified and the cleared editor saved over it.
        // The limit is in bytes and exclusive: 100000 is left alone, 100001 is reduced.
        if (d.Loaded && blob.size() > kHugeDocument) {
            LogMessage(QStringLiteral("WARNING - %1 seems huge - attempting to reduce it.").arg(QLatin1String(d.Short)));
            try {
                editor->DeleteUnusedStyles(true, true, true);
            } catch (const std::exception &e) {
                // Only a saving of space: the document stays as it is.
                LogErrorLine(QStringLiteral("TfrmDoc.LoadDocuments reduce"), What(e));
            }
            // OK saves the reduced document and stamps its date.
            editor->SetModified(true);
        }
    }
    // Only the four paper pages have margin strips; the header and footer live on another form and
    // are not in this list.
    for (TfrmDocPaper *page : std::initializer_list<TfrmDocPaper *>{frmDocFC.get(), frmDocFW.get(), frmDocAP.get(), frmDocBC.get()})
        if (page)
            page->SetDottedMargins(true);
    // Gives the font boxes and toolbar commands a document to work on before the author has
    // entered one.
    m_current = rvFrontCover();
}

// Sets fields only. It neither starts an edit of the record nor posts it, so the caller has to do
// both around this call.
void TfrmDoc::SaveDocuments(DataSet &doc)
{
    for (int i = 0; i < int(m_documents.size()); ++i) {
        const StoredDocument &d = m_documents[size_t(i)];
        RichViewEdit *editor = EditorOf(i);
        if (!editor)
            continue;
        // An unread document stays as stored until the author writes a new one.
        if (!d.Loaded && !editor->Modified()) {
            LogMessage(QStringLiteral("  %1 not loaded, left as stored").arg(QLatin1String(d.Field)));
            // Skips the date as well as the content, so the record shows no change for this
            // document.
            continue;
        }
        // Pasted pictures of the cover become files of the images folder.
        if (i == 0 && Parts.SaveAllUnknownImages)
            Parts.SaveAllUnknownImages(*editor);
        // Asked before DeleteUnusedStyles, so that the clean-up has no say in whether the author
        // changed the document.
        if (editor->Modified())
            doc.FieldByName(QLatin1String(d.DateField)).SetAsDateTime(QDateTime::currentDateTime());
        editor->DeleteUnusedStyles(true, true, true);
        // Content is written for unmodified documents too; only the date depends on the modified
        // flag.
        doc.FieldByName(QLatin1String(d.Field)).SetAsBytes(editor->SaveRVF());
    }
}

// ---- the current editor and the font boxes ----

void TfrmDoc::EnterEditor(RichViewEdit *editor)
{
    // A page without an editor leaves the previous one current.
    if (!editor)
        return;
    // Must be set before the boxes are refreshed below, because the refresh reads the caret of
    // m_current.
    m_current = editor;
    if (Parts.ActionsPanel)
        Parts.ActionsPanel->SetDefaultControl(editor);
    rvFrontCoverCurTextStyleChanged();
}

void TfrmDoc::rvFrontCoverEnter() { EnterEditor(rvFrontCover()); }
void TfrmDoc::rvForewordEnter() { EnterEditor(rvForeword()); }
void TfrmDoc::rvHeaderEnter() { EnterEditor(rvHeader()); }
void TfrmDoc::rvFooterEnter() { EnterEditor(rvFooter()); }
void TfrmDoc::rvAppendixEnter() { EnterEditor(rvAppendix()); }
void TfrmDoc::rvBackCoverEnter() { EnterEditor(rvBackCover()); }

// Serves all six documents in spite of its name, as it works on m_current. While CaretToBoxes
// fills the boxes, m_updatingBoxes keeps cmbRvFontsSelect and cmbRvFontSizeSelect from applying
// those values back to the text.
void TfrmDoc::rvFrontCoverCurTextStyleChanged()
{
    if (m_loading || !m_current)
        return;
    try {
        CaretToBoxes(*m_current, *cmbRvFonts, *cmbRvFontSize, m_updatingBoxes);
        if (formatBar)
            formatBar->CaretToButtons();
    } catch (const std::exception &e) {
        // An exception may have left the flag set, and then both font boxes would ignore the
        // author's choices from here on.
        m_updatingBoxes = false;
        LogMessage(QStringLiteral("rvFrontCoverCurTextStyleChanged exception: ") + What(e));
    }
}

void TfrmDoc::cmbRvFontsSelect()
{
    if (m_updatingBoxes || !m_current)
        return;
    try {
        // The match ignores case and outer spaces, so " arial " finds "Arial". A name not in the
        // list only beeps and leaves the text's font alone.
        if (cmbRvFonts->findText(cmbRvFonts->currentText().trimmed(), Qt::MatchFixedString) < 0)
            DialogBeep();
        else
            ApplyFontBox(*m_current, *cmbRvFonts);
        // The focus returns to the document after a refused name too, so that typing goes on
        // there.
        m_current->setFocus();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbRvFontsSelect exception: ") + What(e));
    }
}

void TfrmDoc::cmbRvFontSizeSelect()
{
    if (m_updatingBoxes || !m_current)
        return;
    try {
        // Unlike the font name, the size is not checked here; ApplySizeBox gets the box as it
        // stands.
        ApplySizeBox(*m_current, *cmbRvFontSize);
        m_current->setFocus();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbRvFontSizeSelect exception: ") + What(e));
    }
}

// ---- toolbar ----

void TfrmDoc::btnPrintPreviewClick()
{
    try {
        if (!m_current)
            return;
        // The order is fixed: the pages are formatted from the assigned source, and the preview
        // shows the formatted pages.
        RVPrint print;
        print.AssignSource(m_current->GetDocument());
        print.FormatPages();
        print.Preview(this, LoadStrW(QStringLiteral("IDS_PRINT_PAGE_PREVIEW")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnPrintPreviewClick exception: ") + What(e));
    }
}

void TfrmDoc::btnHLineClick()
{
    try {
        if (m_current) {
            m_current->InsertBreak();
            m_current->setFocus();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnHLineClick exception: ") + What(e));
    }
}

// ---- pictures ----

void TfrmDoc::btnImageClick()
{
    // A chosen m_pictureTarget wins over m_current. The header is forced only when its tab is in
    // front and neither band has the focus; otherwise the choice stays as it was.
    try {
        // 1. On the Header/Footer tab the picture goes into the band that has the focus,
        // the header when neither has.
        if (frmDocHT && pcMain->currentWidget() == tsRV && pcRV->currentWidget() == tsHelpText &&
            frmDocHT->pcHT->currentWidget() == frmDocHT->tsHeader && !rvHeader()->hasFocus() && !rvFooter()->hasFocus()) {
            try {
                rvHeader()->setFocus();
            } catch (const std::exception &e) {
                // Only the focus.
                LogErrorLine(QStringLiteral("TfrmDoc.btnImageClick focus"), What(e));
            }
            // Outside the inner try, so the header becomes the target even when giving it the
            // focus failed.
            m_pictureTarget = rvHeader();
        }
        // With no target chosen in this showing the picture goes into the current editor.
        RichViewEdit *target = m_pictureTarget ? m_pictureTarget.data() : m_current.data();
        if (!target)
            return;
        // 2.
        LogMessage(QStringLiteral("Picture target: ") + target->objectName());
        BusyCursor busy;
        InsertImageOptions options;
        options.Resizable = true;
        // Gives a new picture the same click and resize handlers and the same cursors that
        // DressLoadedImage gives a loaded one. Keep the two in step, or a picture would behave
        // differently after the document is loaded again.
        options.Prepare = [this](RVControl &control, const QImage &picture) {
            if (auto *image = dynamic_cast<TqvHotImage *>(&control)) {
                image->Picture = picture;
                image->OnClick = [this](TqvHotImage *i) { hsImageClick(i); };
                image->OnEndDock = [this](TqvHotImage *i) { hsImageEndDock(i); };
            }
            if (Parts.ImageTemplate)
                for (const char *p : {"Cursor", "HotSpotCursor"}) {
                    // Just these two properties come from the template; one it does not have
                    // leaves the control's own value.
                    const QVariant v = Parts.ImageTemplate->Property(QLatin1String(p));
                    if (v.isValid())
                        control.SetProperty(QLatin1String(p), v);
                }
        };
        // 3. - 9.
        RunInsertImageCommand(*target, this, options);
        LogMessage(QStringLiteral("Picture target: ") + target->objectName());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnImageClick exception: ") + What(e));
    }
}

// The picture is not asked which editor holds it: each document tries to select it, and the first
// that succeeds handles the click.
void TfrmDoc::hsImageClick(TqvHotImage *image)
{
    try {
        if (!image)
            return;
        // The editor that holds the picture gets the focus and selects it.
        for (int i = 0; i < int(m_documents.size()); ++i) {
            RichViewEdit *editor = EditorOf(i);
            if (!editor || !editor->SelectControl(image))
                continue;
            if (!editor->hasFocus()) {
                try {
                    editor->setFocus();
                } catch (const std::exception &e) {
                    // Only the focus.
                    LogErrorLine(QStringLiteral("TfrmDoc.hsImageClick focus"), What(e));
                }
            }
            int value = 0;
            // The property call acts on the current item, so the code first makes sure that this
            // item is the clicked picture, looking in the innermost editor because the picture may
            // sit in a nested one. It is set only when missing or not 1, so repeated clicks do not
            // set it again.
            if (editor->InnermostEditor().GetItemControl(editor->InnermostEditor().GetCurrentItemNo()) == image &&
                !(editor->GetCurrentItemExtraIntProperty(rvepResizable, value) && value == 1))
                editor->SetCurrentItemExtraIntProperty(rvepResizable, 1);
            return;
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("hsImageClick exception: ") + What(e));
    }
}

void TfrmDoc::hsImageEndDock(TqvHotImage *image)
{
    try {
        if (!image)
            return;
        const QString name = image->ImageName();
        // An empty name, or one SafeJoin does not accept for the images folder, never reaches the
        // file search.
        const std::optional<QString> file =
            name.isEmpty() || !SafeJoin(ImagesFolder(), name) ? std::nullopt : FindFileNoCase(ImagesFolder(), name);
        // Thrown to the handler at the end of this method, which logs it. Nothing has been changed
        // yet, so the picture stays as it is.
        if (!file)
            throw Exception(QStringLiteral("The image file \"%1\" is not in the images folder").arg(name));
        LogMessage(QStringLiteral("  Loading Image: ") + *file);
        LogMessage(QStringLiteral("Converting"));
        image->SetProperty(QStringLiteral("Transparent"), false);
        // The author's new size stays; only the picture is made again at that size.
        const QVariant actualWidth = image->Property(QStringLiteral("ActualWidth"));
        // Both sizes are read before LoadAndAssignImage and written back after it. Reading them
        // later would keep whatever size the loading left instead of the one the author dragged.
        const QVariant actualHeight = image->Property(QStringLiteral("ActualHeight"));
        image->Picture = LoadAndAssignImage(*image, *file);
        image->SetProperty(QStringLiteral("ActualWidth"), actualWidth);
        image->SetProperty(QStringLiteral("ActualHeight"), actualHeight);
        LogMessage(QStringLiteral("  Image resized"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Resized control exception: ") + What(e));
    }
}

void TfrmDoc::DressLoadedImage(RVControl *control)
{
    try {
        // The cast gives null for a null control as well as for another kind, so one test covers
        // both.
        auto *image = dynamic_cast<TqvHotImage *>(control);
        if (!image)
            return;
        // 1.
        image->OnClick = [this](TqvHotImage *i) { hsImageClick(i); };
        image->OnEndDock = [this](TqvHotImage *i) { hsImageEndDock(i); };
        image->PopupMenu = nullptr;
        if (Parts.ImageTemplate)
            for (const char *p : {"Cursor", "HotSpotCursor"}) {
                const QVariant v = Parts.ImageTemplate->Property(QLatin1String(p));
                if (v.isValid())
                    image->SetProperty(QLatin1String(p), v);
            }
        // 2., 3. A resized picture is resampled from its file to its stored size; a
        // missing file shows the placeholder, stretched.
        const DressedImage dressed = DressHotImageAfterLoad(*image, HotImageDressing{ImagesFolder(), false});
        // The condition governs the log lines only; the picture is assigned below in either case,
        // placeholder included.
        if (!dressed.File.isEmpty() && image->HelpContext() != 0) {
            LogMessage(QStringLiteral("  Loading Image: ") + dressed.File);
            LogMessage(QStringLiteral("  Image loaded"));
        }
        image->Picture = dressed.Picture;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvFrontCoverControlAction exception: ") + What(e));
    }
}

} // namespace qv
