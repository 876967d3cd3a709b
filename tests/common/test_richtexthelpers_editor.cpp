/*
 * Drives the helpers that work on a live editor: moving the caret, selecting a paragraph or link,
 * replacing text, reading and writing UTF-8 files, and turning imported alignment markers into
 * paragraph styles. A typical test builds a document on a fresh style sheet, loads it into an
 * editor, calls the helper and compares selection, plain text or style numbers. Loading comes
 * before any selection, because the bounds are item numbers and offsets in the loaded content.
 * Failures show up as captured log lines, a false result or a thrown exception.
 */
#include "common/qv_HtmlCleanup.h"
#include "common/qv_RichTextHelpers.h"

#include "LogCapture.h"
#include "TempDir.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

namespace {

using qv::RichViewEdit;
using qv::RVDocument;

// Each call makes a sheet of its own, so a paragraph style added in one test cannot shift the
// style numbers of another.
std::shared_ptr<qv::RVStyle> Sheet() { return std::make_shared<qv::RVStyle>(qv::RVStyle::MakeScrollSheet()); }
int JumpStyle(const qv::RVStyle &s) { return s.TextStyleByName(QStringLiteral("Jump Arial")); }

TEST(EditorHelpers, CaretToStartAndEnd)
{
    qv::test::LogCapture log;
    RichViewEdit ed;
    // In an editor without items, going to the end logs nothing, while going to the start logs an
    // item index error and does not let it escape.
    qv::MoveCursorToEOF(ed);
    EXPECT_TRUE(log.Lines().isEmpty());
    qv::MoveCursorToBOF(ed);
    EXPECT_TRUE(log.Contains(QStringLiteral("MoveCursorToBOF exception: iItem:")));

    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("one"), 0, 0);
    d.AddNL(QStringLiteral("two"), 0, 0);
    ed.LoadDocument(d);
    qv::MoveCursorToEOF(ed);
    EXPECT_EQ(ed.GetCurrentItemNo(), 1);
    // Offset 3 lies behind the last letter of "two".
    EXPECT_EQ(ed.GetOffsetInCurrentItem(), 3);
    qv::MoveCursorToBOF(ed);
    EXPECT_EQ(ed.GetLinearCaretPos(), 0);
    EXPECT_FALSE(ed.SelectionExists());
}

TEST(EditorHelpers, SelectCurrentParagraph)
{
    RichViewEdit ed;
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("first"), 0, 0);
    d.AddNL(QStringLiteral("a "), 0, 0);
    d.AddNL(QStringLiteral("b"), 1, -1);
    d.AddNL(QStringLiteral("last"), 0, 0);
    ed.LoadDocument(d);
    ed.SetSelectionBounds(2, 0, 2, 0);
    // The caret stands in item 2, which continues the paragraph begun by item 1, so the selection
    // must reach back to "a ".
    qv::SelectCurrentParagraph(ed);
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("a b"));
    // This selection touches two paragraphs and must grow to cover both, including item 2, which
    // it did not reach.
    ed.SetSelectionBounds(0, 2, 1, 1);
    qv::SelectCurrentParagraph(ed);
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("first\r\na b"));
}

TEST(EditorHelpers, SelectCurrentLinkStaysOnItsLineAndInItsCell)
{
    auto sheet = Sheet();
    const int jump = JumpStyle(*sheet);
    ASSERT_GE(jump, 0);
    RVDocument d(sheet);
    d.AddNL(QStringLiteral("see "), 0, 0);
    d.AddNL(QStringLiteral("the "), jump, -1);
    d.AddNL(QStringLiteral("link"), jump, -1);
    d.AddNL(QStringLiteral("next line"), jump, -1);
    // The item stays in the same paragraph but begins a new line. The link has to end before it
    // although the style goes on.
    d.GetItem(3).LineBreak = true;
    auto t = std::make_unique<qv::RVTable>(1, 2, sheet);
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell link"), jump, 0);
    t->Cell(0, 1)->Doc.AddNL(QStringLiteral("other"), jump, 0);
    d.AddTable(std::move(t));
    RichViewEdit ed;
    ed.LoadDocument(d);

    ed.SetSelectionBounds(1, 2, 1, 2);
    // From item 1 the selection grows over item 2. Item 0 stops it on the left by its other style,
    // item 3 on the right by its line break.
    EXPECT_EQ(qv::SelectCurrentLink(ed), QStringLiteral("the link"));
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("the link"));

    // The search moves the selection into the first cell. The cell beside it has the same style
    // and must stay out of the link.
    ASSERT_TRUE(ed.SearchText(QStringLiteral("cell"), qv::rvseoDown));
    EXPECT_EQ(qv::SelectCurrentLink(ed), QStringLiteral("cell link"));
}

TEST(EditorHelpers, ReplaceAllRv2KeepsFormattingAndEnds)
{
    RichViewEdit ed;
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("xABCx "), 0, 0);
    d.AddNL(QStringLiteral("abc"), 1, -1);
    d.AddNL(QStringLiteral("ab"), 0, 0);
    d.AddNL(QStringLiteral("c"), 1, -1); // split over two styles: not a match
    ed.LoadDocument(d);
    // Case is ignored, so ABC and abc make 2. The replacement contains the search text, so what
    // was inserted must not be searched again.
    EXPECT_EQ(qv::ReplaceAllRv2(ed, QStringLiteral("abc"), QStringLiteral("[abc]")), 2);
    EXPECT_EQ(ed.GetPlainText(), QStringLiteral("x[abc]x [abc]\r\nabc"));
    EXPECT_EQ(ed.GetItemStyle(1), 1);
    EXPECT_EQ(qv::ReplaceAllRv2(ed, QString(), QStringLiteral("z")), 0);
}

TEST(EditorHelpers, ReplaceAllPlainRebuildsAsPlainText)
{
    RichViewEdit ed;
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("Hello "), 0, 0);
    d.AddNL(QStringLiteral("World"), 1, -1);
    d.AddNL(QStringLiteral("world cup"), 2, 0);
    ed.LoadDocument(d);
    EXPECT_EQ(qv::ReplaceAllPlain(ed, QStringLiteral("zzz"), QStringLiteral("y")), 0);
    // With no hit the document is not rebuilt, so World keeps its style 1.
    EXPECT_EQ(ed.GetItemStyle(1), 1);
    EXPECT_EQ(qv::ReplaceAllPlain(ed, QStringLiteral("WORLD"), QStringLiteral("Earth world")), 2);
    EXPECT_EQ(ed.GetPlainText(), QStringLiteral("Hello Earth world\r\nEarth world cup"));
    // After a hit the formatting is given up: each item ends with text style 0 and paragraph style
    // 0, even the one loaded with style 2.
    for (int i = 0; i < ed.ItemCount(); ++i) {
        EXPECT_EQ(ed.GetItemStyle(i), 0);
        EXPECT_EQ(ed.GetItemPara(i), 0);
    }
}

class Utf8Files : public qv::test::TempDirTest {};

TEST_F(Utf8Files, SaveAndLoadPlainText)
{
    RichViewEdit ed;
    const QString empty = PathOf(QStringLiteral("empty.txt"));
    ASSERT_TRUE(qv::SaveRvToUTF8(ed, empty));
    // An empty editor still writes the three bytes of the UTF-8 byte-order mark.
    EXPECT_EQ(ReadFile(empty), QByteArray("\xEF\xBB\xBF"));

    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("Grüße"), 0, 0);
    d.AddNL(QStringLiteral("Жук"), 1, 0);
    ed.LoadDocument(d);
    const QString file = PathOf(QStringLiteral("page.txt"));
    ASSERT_TRUE(qv::SaveRvToUTF8(ed, file));
    // CR LF stands between the paragraphs, with none after the last one.
    EXPECT_EQ(ReadFile(file), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Grüße\r\nЖук").toUtf8());

    RichViewEdit back;
    back.SetStyle(Sheet());
    // The 1 becomes the text style and the 2 the paragraph style of the loaded lines; the
    // byte-order mark must not end up in the first item.
    qv::LoadUTF8TextIntoRV(back, file, 1, 2);
    ASSERT_EQ(back.ItemCount(), 2);
    EXPECT_EQ(back.GetItemText(0), QStringLiteral("Grüße"));
    EXPECT_EQ(back.GetItemStyle(1), 1);
    EXPECT_EQ(back.GetItemPara(1), 2);

    // A missing file throws, and the two items loaded before must survive. Saving differs: it
    // reports failure by false and a log line.
    EXPECT_THROW(qv::LoadUTF8TextIntoRV(back, PathOf(QStringLiteral("none.txt")), 0, 0), qv::Exception);
    EXPECT_EQ(back.ItemCount(), 2);

    qv::test::LogCapture log;
    EXPECT_FALSE(qv::SaveRvToUTF8(ed, PathOf(QStringLiteral("no/folder/x.txt"))));
    EXPECT_TRUE(log.Contains(QStringLiteral("SaveRvToUTF8 exception: ")));
}

TEST(AdjustImportedAlignment, MarkersBecomeOneNewAlignedStyle)
{
    auto sheet = Sheet();
    RVDocument d(sheet);
    d.AddNL(QStringLiteral("[$#ALC]Title"), 0, 0);
    d.AddNL(QStringLiteral("Sub[$#ALC]"), 0, 1);
    d.AddNL(QStringLiteral("left"), 0, 0);
    d.AddNL(QStringLiteral("[$#ALC]third"), 0, 2); // "Centered" already
    d.AddNL(QStringLiteral("a[$QV_SPACES]b [$#ALR]"), 0, 0);
    RichViewEdit ed;
    ed.LoadDocument(d);
    const int before = sheet->ParaStyles.Count();
    qv::AdjustImportedAlignment(ed, QStringLiteral("[$#ALC]"));
    qv::AdjustImportedAlignment(ed, QStringLiteral("[$#ALR]"));
    // An unknown marker adds no style, so the three calls together add just two.
    qv::AdjustImportedAlignment(ed, QStringLiteral("[$#ALX]"));
    ASSERT_EQ(ed.Style().ParaStyles.Count(), before + 2);
    // New styles are appended, so the first call's style gets the old count as its index and the
    // second call's the next one.
    const int centred = before, right = before + 1;
    EXPECT_EQ(ed.Style().ParaStyles[centred].Alignment, qv::rvaCenter);
    EXPECT_EQ(ed.Style().ParaStyles[right].Alignment, qv::rvaRight);
    // The alignment markers vanish wherever they stand in a paragraph, and [$QV_SPACES] turns into
    // a space. The blank before [$#ALR] stays, hence the trailing one here.
    EXPECT_EQ(ed.GetPlainText(), QStringLiteral("Title\r\nSub\r\nleft\r\nthird\r\na b "));
    EXPECT_EQ(ed.GetItemPara(0), centred);
    EXPECT_EQ(ed.GetItemPara(1), centred);
    EXPECT_EQ(ed.GetItemPara(2), 0);
    // This paragraph's style was centred before the call, so it loses only its marker and keeps
    // style 2.
    EXPECT_EQ(ed.GetItemPara(3), 2);
    // Made from the first paragraph's style ("Left"), not from "Left Indent".
    EXPECT_EQ(ed.Style().ParaStyles[centred].LeftIndent, 0);
    EXPECT_EQ(ed.GetItemPara(4), right);
}

} // namespace
