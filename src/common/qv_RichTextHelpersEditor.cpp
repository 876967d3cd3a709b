// The helpers that work through an editor.

#include "common/qv_RichTextHelpers.h"

#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QApplication>
#include <QFile>
#include "platform/system/CheckedFile.h"

#include <exception>

namespace qv {
namespace {

QString MessageOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// True for an item whose text style is marked as a jump. The style number is checked for being
// negative and against the sheet before it is used as an index.
bool IsLinkItem(const RVEditorBase &ed, int itemNo)
{
    const int style = ed.GetItemStyle(itemNo);
    const RVStyle &sheet = ed.Editor().Style();
    return style >= 0 && sheet.TextStyles.IsValid(style) && sheet.TextStyles[style].Jump;
}

void LogCaretError(const char *routine, RichViewEdit &editor, const QString &message)
{
    LogException(QLatin1String(routine), QStringLiteral("iItem:%1 iOffS:%2 ItemCount:%3 - %4")
                                             .arg(editor.GetCurrentItemNo())
                                             .arg(editor.GetOffsetInCurrentItem())
                                             .arg(editor.ItemCount())
                                             .arg(message));
}

} // namespace

void MoveCursorToBOF(RichViewEdit &editor)
{
    try {
        // Thrown only to reach the handler below, which logs it with the caret data; it does not
        // leave the function.
        if (editor.ItemCount() == 0)
            throw Exception(QStringLiteral("The document has no items"));
        const int offs = editor.GetOffsBeforeItem(0);
        // Equal start and end bounds place the caret without selecting anything.
        editor.SetSelectionBounds(0, offs, 0, offs);
    } catch (const std::exception &e) {
        LogCaretError("MoveCursorToBOF", editor, MessageOf(e));
    }
}

void MoveCursorToEOF(RichViewEdit &editor)
{
    try {
        const int last = editor.ItemCount() - 1;
        if (last < 0)
            return;
        const int offs = editor.GetOffsAfterItem(last);
        editor.SetSelectionBounds(last, offs, last, offs);
    } catch (const std::exception &e) {
        LogCaretError("MoveCursorToEOF", editor, MessageOf(e));
    }
}

// Widens the selection, or the caret's item when nothing is selected, to paragraph borders. With
// paragraphs starting at items 3 and 6 and the caret in item 4, it selects items 3 to 5. Item
// numbers belong to the innermost editor, such as a table cell, and not to the whole document.
void SelectCurrentParagraph(RichViewEdit &editor)
{
    RVEditorBase &ed = editor.InnermostEditor();
    if (ed.ItemCount() == 0)
        return;
    int startItem, startOffs, endItem, endOffs;
    ed.GetSelectionBounds(startItem, startOffs, endItem, endOffs, true);
    if (!ed.SelectionExists())
        startItem = endItem = ed.GetCurrentItemNo();
    // A negative number means there is no current item to start from.
    if (startItem < 0 || endItem < 0)
        return;
    while (startItem > 0 && !ed.IsParaStart(startItem))
        --startItem;
    // Looks one item ahead, so the end stops just before the next paragraph start or at the last
    // item.
    while (endItem + 1 < ed.ItemCount() && !ed.IsParaStart(endItem + 1))
        ++endItem;
    ed.SetSelectionBounds(startItem, ed.GetOffsBeforeItem(startItem), endItem, ed.GetOffsAfterItem(endItem));
    editor.viewport()->update();
}

QString SelectCurrentLink(RichViewEdit &editor)
{
    LogLine(QStringLiteral("SelectCurrentLink"));
    QString result;
    try {
        RVEditorBase &ed = editor.InnermostEditor();
        const int item = ed.GetCurrentItemNo();
        if (item < 0)
            return result;
        if (IsLinkItem(ed, item)) {
            // A link runs over neighbouring link items of one line; a line break or a
            // paragraph start ends it, and the scope keeps it inside its table cell.
            int first = item, last = item;
            // The line start is tested on first itself before the item ahead of it is considered;
            // otherwise a link ending the previous line would be joined to this one.
            while (first > 0 && !ed.IsFromNewLine(first) && IsLinkItem(ed, first - 1))
                --first;
            while (last + 1 < ed.ItemCount() && !ed.IsFromNewLine(last + 1) && IsLinkItem(ed, last + 1))
                ++last;
            ed.SetSelectionBounds(first, ed.GetOffsBeforeItem(first), last, ed.GetOffsAfterItem(last));
            result = ed.GetSelText();
        }
        // Reached for items that are not links too, where result is still empty. Only the returned
        // text changes here; a link selected above stays selected.
        if (result.isEmpty() || result == QLatin1String(" "))
            result = ed.GetItemText(item);
    } catch (const std::exception &e) {
        // The failure stays here, and the caller gets whatever text had been collected, possibly
        // none.
        LogException(QStringLiteral("SelectCurrentLink"), MessageOf(e));
    }
    return result;
}

// Searches forward from the start of the document and inserts over each match. lastPos is the
// guard against an endless loop: each match must report a caret position beyond it, or the search
// ends.
int ReplaceAllRv2(RichViewEdit &editor, const QString &search, const QString &replacement)
{
    LogLine(QStringLiteral("ReplaceAllRv2"));
    int count = 0;
    if (search.isEmpty())
        return 0;
    try {
        editor.Format();
        editor.SetLinearCaretPos(0);
        // Starts below zero so that a match reported at position 0 is accepted.
        int lastPos = -1;
        while (editor.SearchText(search, rvseoDown)) {
            // Events are handled between finding a match and replacing it, so their handlers must
            // not move the caret, change the selection or destroy the editor.
            QApplication::processEvents();
            const int pos = editor.GetLinearCaretPos();
            if (pos <= lastPos)
                break;
            lastPos = pos;
            if (!editor.InsertText(replacement))
                continue; // protected text stays; the search goes on after it
            ++count;
            // The next search starts after the inserted text.
            lastPos = editor.GetLinearCaretPos() - 1;
        }
        editor.Format();
    } catch (const std::exception &e) {
        // Replacements made before the failure stay in the document, and the count returned covers
        // them.
        LogException(QStringLiteral("ReplaceAllRv2"), MessageOf(e));
    }
    return count;
}

int ReplaceAllPlain(RichViewEdit &editor, const QString &search, const QString &replacement)
{
    LogLine(QStringLiteral("ReplaceAllPlain"));
    LogLine(QStringLiteral("Replacing: ") + search + QStringLiteral(" with ") + replacement);
    try {
        if (search.isEmpty())
            return 0;
        const QString text = editor.GetPlainText();
        QString out;
        int count = 0;
        qsizetype from = 0;
        // The search runs on the original text while the result grows in out, so inserted text is
        // not searched again. For "ab" in "xABab" it matches at 1 and 3, with from going 0, 3, 5
        // and a count of 2.
        for (qsizetype at = text.indexOf(search, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(search, from, Qt::CaseInsensitive)) {
            out += QStringView(text).mid(from, at - from);
            out += replacement;
            from = at + search.size();
            ++count;
        }
        LogLine(QStringLiteral("Total = %1").arg(count));
        // Leaves before the document is reloaded, which is what preserves the formatting when
        // there was no match.
        if (count == 0)
            return 0;
        // Adds the text behind the last match; without it the document would be cut off there.
        out += QStringView(text).mid(from);
        LogLine(QStringLiteral("Loading replaced data back into rv"));
        editor.LoadText(out, 0, 0);
        editor.Format();
        return count;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("ReplaceAllPlain"), MessageOf(e));
        return 0;
    }
}

// Errors are raised inside the try block so that opening, writing and committing share one handler
// that logs and returns false.
bool SaveRvToUTF8(RichViewEdit &editor, const QString &fileName)
{
    try {
        CheckedFile f(fileName);
        if (!f.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()));
        // The mark and the text form one array, so a single write and length check covers both.
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF", 3) + editor.GetPlainText(80).toUtf8();
        // A short write skips commit, so an incomplete text does not replace an existing file.
        if (f.write(bytes) != bytes.size() || !f.commit())
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, f.errorString()));
        return true;
    } catch (const std::exception &e) {
        LogException(QStringLiteral("SaveRvToUTF8"), MessageOf(e));
        return false;
    }
}

// The file is read completely and checked before the editor is touched; that order is what keeps
// the old content on a read error. Unlike ReplaceAllPlain, it does not call Format after loading.
void LoadUTF8TextIntoRV(RichViewEdit &editor, const QString &fileName, int textStyleNo, int paraStyleNo)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll has no failure result of its own and may return only part of the data, so the error
    // state has to be checked separately.
    if (f.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, f.errorString()));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Invalid UTF-8 does not raise an error: fromUtf8 puts replacement characters in its place.
    editor.LoadText(QString::fromUtf8(bytes), textStyleNo, paraStyleNo);
}

} // namespace qv
