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

namespace qv {

void TfrmMain::ConnectFormatDialogs()
{
    if (QAction *a = Action(QStringLiteral("mnuFormatParagraph")))
        connect(a, &QAction::triggered, this, [this] { mnuFormatParagraphClick(); });
    if (QAction *a = Action(QStringLiteral("mnuFormatStyleGallery")))
        connect(a, &QAction::triggered, this, [this] { mnuFormatStyleGalleryClick(); });
}

RichViewEdit *TfrmMain::LastFocusedEditor() const
{
    for (RichViewEdit *e : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll})
        if (e && e->hasFocus())
            return e;
    return rvScroll;
}

void TfrmMain::mnuFormatParagraphClick()
{
    try {
        RichViewEdit *editor = LastFocusedEditor();
        if (!editor)
            return;
        if (!cd)
            cd = new QColorDialog(this);
        RunParagraphProperties(*editor, qobject_cast<QColorDialog *>(cd), this);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuFormatParagraphClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::mnuFormatStyleGalleryClick()
{
    try {
        if (!DataModule || !DataModule->db.Connected())
            return;
        ChangedStyleIDs.clear();
        // A dataset of its own: the shared one hides the default styles behind a filter.
        DataSet styles(&DataModule->db);
        styles.SetCommandText(QStringLiteral("select * from Styles order by StyleType, StyleName"));
        styles.Open();
        TfrmStyleGallery gallery(styles, ChangedStyleIDs, this);
        if (RichViewEdit *editor = LastFocusedEditor())
            gallery.SampleText = editor->textCursor().selectedText();
        gallery.LoadVStylesTree();
        ShowModal(gallery);
        if (gallery.StylesModified() && DataModule->dsStyles.Active())
            DataModule->dsStyles.Requery();
        if (!ChangedStyleIDs.isEmpty())
            LogMessage(QStringLiteral("Style Gallery changed styles: ") + ChangedStyleIDs.join(QLatin1Char(',')));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuFormatStyleGalleryClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
