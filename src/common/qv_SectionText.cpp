/*
 * Converts the text sections of a database row between stored bytes and editor text. Loading
 * decodes the blob by its byte-order mark or by trial, repairs old damage and fills the editor;
 * saving writes one form only, UTF-16 behind FF FE. TStoredSections remembers which columns failed
 * to load, so the same object must serve both the load and the save.
 */
#include "common/qv_SectionText.h"

#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "platform/database/DataSet.h"
#include "platform/system/Exception.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/CodePages.h"

#include <QStringDecoder>

namespace qv {

QString SectionColumnText(const QByteArray &blob)
{
    if (blob.isEmpty())
        return {};
    auto utf16 = [](const QByteArray &bytes, QStringDecoder::Encoding e) {
        QStringDecoder d(e);
        return QString(d(bytes));
    };
    if (blob.startsWith("\xFF\xFE"))
        return utf16(blob.mid(2), QStringDecoder::Utf16LE);
    if (blob.startsWith("\xFE\xFF"))
        return utf16(blob.mid(2), QStringDecoder::Utf16BE);
    if (blob.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(blob.mid(3));
    // A mark that an 8-bit round trip moved behind other bytes of the first line: it and
    // what comes before it are no part of the text.
    const qsizetype lineEnd = blob.indexOf('\n');
    // Only the first line is searched, or the whole blob when it has no line feed. Bytes 3F FF FE
    // 41 00 give mark 1, and decoding from byte 3 yields "A".
    const qsizetype mark = blob.left(lineEnd < 0 ? blob.size() : lineEnd).indexOf("\xFF\xFE");
    if (mark > 0)
        return utf16(blob.mid(mark + 2), QStringDecoder::Utf16LE);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(blob);
    // Bytes that are not valid UTF-8 are taken as ANSI: E9 followed by a space is an error in
    // UTF-8, so the code page decides.
    return utf8.hasError() ? CodePageToWide(blob, AnsiCodePage()) : asUtf8;
}

QString RepairSectionText(const QString &text)
{
    if (!text.contains(QChar(0x266A)))
        return text;
    QString out = text;
    out.remove(QChar(0x266A));
    // With the note sign gone, "a", U+266A, U+25D9, "b" ends as "a", CR, "b".
    out.replace(QChar(0x25D9), QLatin1Char('\r'));
    return out;
}

void LoadSectionIntoEditor(RichViewEdit &editor, const QByteArray &blob, bool keepQuestionMark)
{
    QString text = RepairSectionText(SectionColumnText(blob));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A column that an 8-bit round trip reduced to "?" held nothing worth showing.
    if (!keepQuestionMark && text == QLatin1String("?"))
        text.clear();
    // Loading lays the text out; a second layout (Format) would only repeat it.
    editor.LoadText(text, 0, 0);
    editor.SetModified(false);
}

QByteArray SectionBytes(const QString &text)
{
    // The length is given because the bytes that follow are appended raw, in the machine's order,
    // which fits this mark on a little-endian machine. "A" becomes FF FE 41 00; an empty text
    // becomes the mark alone and reads back as empty.
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

QByteArray SectionBytesOfEditor(const RichViewEdit &editor) { return SectionBytes(editor.GetPlainText(80)); }

void TStoredSections::Load(DataSet &row, RichViewEdit &editor, const QString &column, bool keepQuestionMark)
{
    try {
        // Called inside the try, so that a throw from it takes the same path as a failed read.
        if (OnLoad)
            OnLoad(column);
        // A closed or empty data set counts as an empty section that did load, so a later Save is
        // not held back.
        const QByteArray blob = row.Active() && !row.IsEmpty() ? row.FieldByName(column).AsBytes() : QByteArray();
        LoadSectionIntoEditor(editor, blob, keepQuestionMark);
        // A later load that succeeds lets the column be saved again.
        m_unloaded.remove(column);
    } catch (const std::exception &e) {
        m_unloaded.insert(column);
        editor.Clear();
        editor.SetModified(false);
        LogMessage(QStringLiteral("LoadFieldsEtc exception: ") + column + QStringLiteral(": ") + What(e));
    }
}

// Sets the field and nothing more. Unlike in Load, an exception goes on to the caller.
void TStoredSections::Save(DataSet &row, const RichViewEdit &editor, const QString &column)
{
    if (m_unloaded.contains(column)) {
        LogMessage(QStringLiteral("Section not loaded, left as stored: ") + column);
        return;
    }
    if (OnSave)
        OnSave(column);
    row.FieldByName(column).SetAsBytes(SectionBytesOfEditor(editor));
}

} // namespace qv
