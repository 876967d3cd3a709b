// The text sections of the Project row between their columns and the plain-text editors.
#include "common/qv_SectionText.h"
#include "platform/richtext/RichViewEdit.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

QByteArray Utf16(const QString &text) { return SectionBytes(text); }

} // namespace

TEST(SectionText, ColumnsLoadIntoTheEditorWithTheRepairs)
{
    struct Case {
        const char *what;
        QByteArray blob;
        // False turns a column that holds just "?" into empty text; true lets the question mark
        // through.
        bool keepQuestionMark;
        QString expected;
    };
    const Case cases[] = {
        {"stored form", Utf16(QStringLiteral("ERRORLOG=x\r\nREPORT=Yes")), false, QStringLiteral("ERRORLOG=x\r\nREPORT=Yes")},
        {"lone question mark", Utf16(QStringLiteral("?")), false, QString()},
        {"lone question mark kept for the carried section", Utf16(QStringLiteral("?")), true, QStringLiteral("?")},
        {"OEM glyphs of CR and LF", Utf16(QStringLiteral("one\u266A\u25D9two")), false, QStringLiteral("one\r\ntwo")},
        {"U+25D9 alone is text", Utf16(QStringLiteral("a\u25D9b")), false, QStringLiteral("a\u25D9b")},
        {"UTF-8 of an older build", QByteArray("caf\xC3\xA9"), false, QStringLiteral("caf\u00E9")},
        {"ANSI without a mark", QByteArray("caf\xE9"), false, QStringLiteral("caf\u00E9")},
        {"empty column", QByteArray(), false, QString()},
        {"trailing line break kept", Utf16(QStringLiteral("a\r\n")), false, QStringLiteral("a\r\n")},
    };
    RichViewEdit editor;
    for (const Case &c : cases) {
        // One editor serves the whole table, so each load has to replace the text of the case
        // before it. The flag is raised first, so the check below proves that the load itself
        // clears it.
        editor.SetModified(true);
        LoadSectionIntoEditor(editor, c.blob, c.keepQuestionMark);
        EXPECT_EQ(editor.GetPlainText(80), c.expected) << c.what;
        EXPECT_FALSE(editor.Modified()) << c.what;
    }
}

TEST(SectionText, SavedFormIsUtf16LittleEndianWithMarkAndCrLf)
{
    RichViewEdit editor;
    // The input is UTF-8 without a mark and with a bare LF; its last three bytes are the euro
    // sign.
    LoadSectionIntoEditor(editor, QByteArray("first\nsecond \xE2\x82\xAC"));
    const QByteArray bytes = SectionBytesOfEditor(editor);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    // The text after the mark has 15 UTF-16 units: 5 for the first word, 2 for CR LF, 6 for the
    // second word, 1 blank and 1 euro sign, so 30 bytes. The cast takes them in the machine's own
    // byte order, which matches on a little-endian machine.
    EXPECT_EQ(bytes.mid(2), QByteArray(reinterpret_cast<const char *>(u"first\r\nsecond \u20AC"), 2 * 15));
    // Stored and read back: the same bytes.
    RichViewEdit again;
    LoadSectionIntoEditor(again, bytes);
    EXPECT_EQ(SectionBytesOfEditor(again), bytes);
}
