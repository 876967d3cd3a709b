// Paste as Plain Text: the clipboard's text without its formatting, objects and pictures,
// one paragraph per line, in the text style at the caret. The round trip runs in memory
// through the hidden editor rvUnicode.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTabWidget>

namespace qv {

QString TfrmMain::ClipboardAsPlainText(bool removeUnusedStyles)
{
    rvUnicode->Clear();
    if (removeUnusedStyles)
        rvUnicode->DeleteUnusedStyles(true, true, true);
    rvUnicode->Paste();
    rvUnicode->Format();
    QString text = rvUnicode->GetPlainText(255);
    // Marks the text round trip makes of line breaks.
    if (text.contains(QChar(0x266A))) {
        text.remove(QChar(0x266A));
        text.replace(QChar(0x25D9), QLatin1Char('\r'));
    }
    rvUnicode->Clear();
    return text;
}

void TfrmMain::PasteAsPlainText(RichViewEdit *target, bool applyCaretStyle, const QString &routine)
{
    try {
        if (!target && applyCaretStyle)
            return;
        // Nothing goes into a read-only page, and the clipboard stays as it was.
        if (target == ActiveEditor && RefusesReadOnlyPage(target))
            return;
        const QString text = ClipboardAsPlainText(applyCaretStyle && target != ActiveTrEditor);
        if (text.isEmpty())
            return;
        // Text only on the clipboard: the editor's paste takes the caret's style, and a
        // later Paste gives the same plain text.
        auto *mime = new QMimeData;
        mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
        if (target)
            target->Paste();
        else
            mnuPPasteClick();
    } catch (const std::exception &e) {
        SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT ") + routine + QStringLiteral(": ") + What(e), 0);
    }
}

void TfrmMain::mnuPopPasteAsPlainTextClick()
{
    PasteAsPlainText(ActiveEditor, true, QStringLiteral("mnuPopPasteAsPlainTextClick"));
}

void TfrmMain::mnuPopTrPasteAsPlainTextClick()
{
    PasteAsPlainText(ActiveTrEditor, true, QStringLiteral("mnuPopTrPasteAsPlainTextClick"));
}

void TfrmMain::mnuPPasteAsPlainTextClick()
{
    PasteAsPlainText(nullptr, false, QStringLiteral("mnuPPasteAsPlainTextClick"));
}

void TfrmMain::mnuMainPasteAsPlainTextClick()
{
    if (pcMain->currentWidget() == tsContentsTopics)
        mnuPopPasteAsPlainTextClick();
    else if (pcMain->currentWidget() == tsTranslations)
        mnuPopTrPasteAsPlainTextClick();
}

} // namespace qv
