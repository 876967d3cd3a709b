// The Format menu's "Paragraph" and "Style Gallery" commands.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "dialogs/qv_ParagraphProperties.h"
#include "dialogs/qv_StyleGallery.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QColorDialog>
#include <QTabWidget>

namespace qv {

// Connects the two Format commands to their handlers, which run the dialogs on the window's
// current editor or project. Both handlers do nothing while a page is being saved, share one
// colour dialog, and log exceptions instead of letting them out into Qt's event loop. The gallery
// command goes further: it saves the project, keeps the styles as they were, lets the dialog
// collect the IDs of changed styles, and then runs the style cascade if there are any.
void TfrmMain::ConnectFormatDialogs()
{
    if (QAction *a = Action(QStringLiteral("mnuFormatParagraph")))
        connect(a, &QAction::triggered, this, [this] { mnuFormatParagraphClick(); });
    if (QAction *a = Action(QStringLiteral("mnuFormatStyleGallery")))
        connect(a, &QAction::triggered, this, [this] { mnuFormatStyleGalleryClick(); });
}

// Tests the focus as it is at the moment of the call and falls back to the main text editor when
// none of the four has it, for instance while a tree has the focus.
RichViewEdit *TfrmMain::LastFocusedEditor() const
{
    for (RichViewEdit *e : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll})
        if (e && e->hasFocus())
            return e;
    return rvScroll;
}

void TfrmMain::mnuFormatParagraphClick()
{
    if (PageSaveInProgress)
        return;
    LogMessage(QStringLiteral("mnuFormatParagraphClick"));
    try {
        // The contents page works on its editor, the translations page on the translation
        // editor; no other page has a paragraph to format.
        RichViewEdit *editor = nullptr;
        if (pcMain->currentWidget() == tsContentsTopics)
            editor = ActiveEditor;
        else if (pcMain->currentWidget() == tsTranslations)
            editor = ActiveTrEditor;
        // The editor stays null on pages other than contents and translations, so the command ends
        // here without a message of its own.
        if (!editor || RefusesReadOnlyPage(editor))
            return;
        // Created on first use by whichever command comes first; the window is its parent and
        // deletes it.
        if (!cd)
            cd = new QColorDialog(this);
        RunParagraphProperties(*editor, qobject_cast<QColorDialog *>(cd), this);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuFormatParagraphClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void RunStyleCascade(TfrmMain &f);

void TfrmMain::mnuFormatStyleGalleryClick()
{
    if (PageSaveInProgress)
        return;
    try {
        if (!DataModule || !DataModule->db.Connected())
            return;
        btnSaveProjectClick();
        BusyCursor busy;
        // Has to happen before the gallery opens, while rvsMaster still holds the styles from
        // before the user's changes.
        rvsOldMaster.TextStyles = rvsMaster.TextStyles;
        rvsOldMaster.ParaStyles = rvsMaster.ParaStyles;
        SL_CHANGES_STYLES.clear();
        ChangedStyleIDs.clear();
        LogMessage(QStringLiteral("Start: Format-Style-Gallery"));
        // Logs the end on each way out, early returns and exceptions included. Being declared
        // before the dataset and the gallery, it is destroyed after them, so the line is written
        // once both are gone.
        struct End {
            ~End() { LogMessage(QStringLiteral("End: Format-Style-Gallery")); }
        } end;
        // A dataset of its own: the shared one hides the default styles behind a filter.
        DataSet styles(&DataModule->db);
        styles.SetCommandText(QStringLiteral("select * from Styles order by StyleType, StyleName"));
        styles.Open();
        TfrmStyleGallery gallery(styles, SL_CHANGES_STYLES, this);
        if (!cd)
            cd = new QColorDialog(this);
        gallery.ColorDialog = qobject_cast<QColorDialog *>(cd);
        // Text selected in the editor becomes the gallery's sample.
        if (RichViewEdit *editor = ActiveEditor ? ActiveEditor : LastFocusedEditor())
            gallery.SampleText = editor->textCursor().selectedText();
        gallery.LoadVStylesTree();
        ShowModal(gallery);
        // Taken over before the returns below, so the list matches this run of the gallery even
        // when nothing was modified.
        ChangedStyleIDs = SL_CHANGES_STYLES;
        if (!gallery.StylesModified())
            return;
        // The gallery worked through its own dataset, so the shared one is reopened to read the
        // rows again.
        DataModule->dsStyles.Close();
        DataModule->dsStyles.Open();
        DataModule->dsStyles.SetSort(QStringLiteral("StyleType, StyleName"));
        // Styles can be modified without an ID being listed; then the reopened dataset is enough
        // and the cascade is left out.
        if (SL_CHANGES_STYLES.isEmpty())
            return;
        LogMessage(QStringLiteral("Style Gallery changed styles: ") + SL_CHANGES_STYLES.join(QLatin1Char(',')));
        RunStyleCascade(*this);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuFormatStyleGalleryClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
