#include "Fixtures.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(RVStyle, MatchingRuleIgnoresNamesHoverAndProtection)
{
    RVTextStyle a, b;
    b.StyleName = QStringLiteral("other");
    b.Standard = false;
    b.HoverColor = kColorRed;
    b.Protection = rvprModifyProtect;
    EXPECT_TRUE(a.SameFormatting(b));
    EXPECT_FALSE(a == b);
    b.Options = rvteoRTFCode;
    EXPECT_FALSE(a.SameFormatting(b)) << "text options are compared";

    RVParaStyle p, q;
    q.StyleName = QStringLiteral("x");
    EXPECT_TRUE(p.SameFormatting(q));
    q.BorderVisibleTop = false;
    EXPECT_FALSE(p.SameFormatting(q));

    RVStyle sheet = RVStyle::MakeScrollSheet();
    EXPECT_EQ(sheet.TextStyles.Count(), 12);
    EXPECT_EQ(sheet.ParaStyles.Count(), 8);
    EXPECT_EQ(sheet.ListStyles[0].StyleName, QStringLiteral("Bullets"));
    EXPECT_TRUE(sheet.TextStyles[11].Unicode);
    EXPECT_EQ(sheet.FindTextStyle(sheet.TextStyles[4]), 4);
}

TEST(RVDocument, DeleteUnusedStylesRenumbersItemsInTablesToo)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("a"), 3, 2);
    auto t = std::make_unique<RVTable>(1, 1);
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("b"), 7, 4);
    doc.AddTable(std::move(t));
    style->TextStyles[3].NextStyleNo = 7;
    style->TextStyles[7].NextStyleNo = 9; // 9 is unused: the chain link goes

    doc.DeleteUnusedStyles(true, true, true);
    ASSERT_EQ(style->TextStyles.Count(), 3); // 0 always stays, 3 and 7 are used
    EXPECT_EQ(style->TextStyles[1].StyleName, QStringLiteral("Courier"));
    EXPECT_EQ(doc.GetItemStyle(0), 1);
    EXPECT_EQ(doc.GetItemPara(0), 1);
    const RVDocument &cell = doc.GetTable(1)->Cell(0, 0)->Doc;
    EXPECT_EQ(cell.GetItemStyle(0), 2);
    EXPECT_EQ(style->TextStyles[cell.GetItemStyle(0)].StyleName, QStringLiteral("Subscript"));
    EXPECT_EQ(cell.GetItemPara(0), 2);
    EXPECT_EQ(style->TextStyles[1].NextStyleNo, 2);
    EXPECT_EQ(style->TextStyles[2].NextStyleNo, -1);
    EXPECT_EQ(style->ListStyles.Count(), 1);
}

TEST(RVDocument, TextLoadSplitsLinesAndSaveJoinsThem)
{
    struct Case { const char *name; QString text; QStringList items; QString saved; };
    const Case cases[] = {
        {"empty gives no items", QString(), {}, QString()},
        {"crlf", QStringLiteral("N\r\nY\r\nYes"), {"N", "Y", "Yes"}, QStringLiteral("N\r\nY\r\nYes")},
        {"lone cr and lf", QStringLiteral("a\rb\nc"), {"a", "b", "c"}, QStringLiteral("a\r\nb\r\nc")},
        {"trailing break gives an empty last line", QStringLiteral("a\r\n"), {"a", ""}, QStringLiteral("a\r\n")},
        {"empty lines", QStringLiteral("\r\n\r\n"), {"", "", ""}, QStringLiteral("\r\n\r\n")},
    };
    for (const Case &c : cases) {
        RVDocument doc;
        doc.LoadText(c.text, 0, 0);
        QStringList items;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            items << doc.GetItemText(i);
            EXPECT_TRUE(doc.IsParaStart(i));
        }
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(doc.GetPlainText(), c.saved) << c.name;
    }
}

TEST(RVDocument, UnicodeAndAnsiBytes)
{
    RVDocument doc;
    doc.LoadText(QStringLiteral("N\r\n\u266Ax"), 0, 0);
    const QByteArray withBom = doc.SaveTextToBytes(80, true, true);
    EXPECT_TRUE(withBom.startsWith("\xFF\xFE"));
    EXPECT_EQ(withBom.size(), 2 + 2 * 5);
    RVDocument back;
    back.LoadTextFromBytes(withBom, 0, 0, true);
    EXPECT_EQ(back.GetPlainText(), doc.GetPlainText());
    // Big-endian mark: bytes swapped.
    QByteArray be("\xFE\xFF\x00N\x00\r\x00\n\x00Y", 10);
    back.LoadTextFromBytes(be, 0, 0, true);
    EXPECT_EQ(back.GetPlainText(), QStringLiteral("N\r\nY"));

    bool lossy = false;
    const QByteArray ansi = doc.SaveTextToBytes(80, false, false, 1252, &lossy);
    EXPECT_EQ(ansi, QByteArray("N\r\n?x"));
    EXPECT_TRUE(lossy);
    RVDocument cyr;
    cyr.LoadTextFromBytes(QByteArray("\xC6"), 0, 0, false, 1251);
    EXPECT_EQ(cyr.GetItemText(0), QStringLiteral("\u0416"));
}

TEST(RVDocument, PlainTextOfNonTextItemsAndTables)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("a"), 0, 0);
    doc.AddTab(0, -1);
    doc.AddNL(QStringLiteral("b"), 0, -1);
    doc.AddBreak();
    doc.AddListMarker(0, 0, 1, 0);
    doc.AddNL(QStringLiteral("item"), 0, -1);
    auto t = std::make_unique<RVTable>(1, 2);
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("c1"), 0, 0);
    t->Cell(0, 1)->Doc.AddNL(QStringLiteral("c2"), 0, 0);
    doc.AddTable(std::move(t));
    EXPECT_EQ(doc.GetPlainText(5), QStringLiteral("a\tb\r\n-----\r\n\u2022 item\r\nc1\r\nc2"));
}

TEST(RVDocument, CopyRangeAndDeleteKeepParagraphStarts)
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("one"), 0, 0);
    doc.AddNL(QStringLiteral("two"), 0, -1);
    doc.AddNL(QStringLiteral("three"), 0, 0);
    doc.DeleteItems(0, 1);
    EXPECT_TRUE(doc.IsParaStart(0));
    EXPECT_THROW(doc.CopyRange(0, 0, 5, 0), Exception);
    EXPECT_THROW(doc.GetItem(9), Exception);
}

TEST(RVTable, MergeRefusesBlocksThatCutASpan)
{
    RVTable t(3, 3);
    t.MergeCells(0, 0, 2, 2);
    EXPECT_EQ(t.Cell(1, 1), nullptr);
    EXPECT_THROW(t.MergeCells(1, 1, 2, 2), Exception);
    EXPECT_THROW(t.MergeCells(0, 0, 4, 1), Exception);
    t.MergeCells(0, 0, 3, 3);
    EXPECT_EQ(t.Cell(0, 0)->ColSpan, 3);
    RVTable copy = t;
    EXPECT_TRUE(copy == t);
}

// Appending a document that is given up moves its items: the result is the copying append's,
// styles merged or taken as they are, and the tables take the target's sheet.
TEST(RVDocument, AppendingByMoveGivesWhatTheCopyGives)
{
    struct Case {
        const char *name;
        bool sharedSheet;
        bool styleSheetsDiffer;
    };
    const Case cases[] = {{"own sheet, styles merged", false, true},
                          {"own sheet, numbers taken as they are", false, false},
                          {"the target's sheet", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto target = [] {
            RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
            RVTextStyle red = doc.Style().TextStyles[0];
            red.Color = kColorRed;
            doc.AddNL(QStringLiteral("before"), doc.Style().TextStyles.Add(red), 0);
            return doc;
        };
        auto source = [&c](const RVDocument &into) {
            RVDocument doc = MakeFullDocument();
            if (c.sharedSheet)
                doc.SetStyle(into.StylePtr());
            return doc;
        };
        RVDocument copied = target(), moved = target();
        const RVDocument fromCopy = source(copied);
        RVDocument fromMove = source(moved);
        copied.AppendDocument(fromCopy, c.styleSheetsDiffer);
        moved.AppendDocument(std::move(fromMove), c.styleSheetsDiffer);
        EXPECT_TRUE(moved == copied);
        EXPECT_TRUE(moved.Style() == copied.Style());
        EXPECT_TRUE(fromMove.IsEmpty());
        int tables = 0;
        for (int i = 0; i < moved.ItemCount(); ++i)
            if (RVTable *t = moved.GetTable(i)) {
                ++tables;
                EXPECT_EQ(t->Cell(0, 0)->Doc.StylePtr(), moved.StylePtr());
            }
        EXPECT_EQ(tables, 1);
    }
}
