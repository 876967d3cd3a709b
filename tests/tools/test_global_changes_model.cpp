// The global changes' operations on page documents built in code: "FindTextStyles" with
// the style-0 rule.

#include "platform/richtext/RVTable.h"
#include "tools/qv_GlobalChanges.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// "FindTextStyles" on the model: the colour box alone changes every style of that colour;
// a match of style 0 moves its items, in cells at any depth, to an appended copy.
TEST(GlobalChangesFindTextStyles, TheColourAloneMatchesAndStyleZeroItsItemsMoveToACopy)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVTextStyle red = doc.Style().TextStyles[0];
    red.Color = 0x0000FF;
    const int r1 = doc.Style().TextStyles.Add(red);
    red.Style = fsBold;
    const int r2 = doc.Style().TextStyles.Add(red);
    red.Style = fsStrikeOut;
    doc.AddNL(QStringLiteral("plain"), 0, 0);
    doc.AddNL(QStringLiteral("red"), r1, 0);
    doc.AddNL(QStringLiteral("bold red"), r2, 0);
    auto outer = std::make_unique<RVTable>(1, 1, doc.StylePtr());
    RVDocument &cell = outer->Cell(0, 0)->Doc;
    cell.AddNL(QStringLiteral("in a cell"), 0, 0);
    auto inner = std::make_unique<RVTable>(1, 1, doc.StylePtr());
    inner->Cell(0, 0)->Doc.AddNL(QStringLiteral("deeper"), 0, 0);
    cell.AddTable(std::move(inner), 0);
    doc.AddTable(std::move(outer), 0);

    TTextStyleValues find, replace;
    find.Color = 0x0000FF;
    replace.Color = 0xFF0000;
    EXPECT_TRUE(FindTextStyles(doc, find, replace));
    EXPECT_EQ(doc.Style().TextStyles[r1].Color, 0xFF0000);
    EXPECT_EQ(doc.Style().TextStyles[r2].Color, 0xFF0000);
    EXPECT_NE(doc.Style().TextStyles[0].Color, 0xFF0000);
    const int stylesBefore = doc.Style().TextStyles.Count();
    EXPECT_EQ(doc.GetItemStyle(0), 0) << "style 0 did not match, so its items stay";

    // Size 10 bold-free: style 0 matches (and no red one now, being blue is no criterion).
    TTextStyleValues size10, bigger;
    size10.Size = doc.Style().TextStyles[0].Size;
    size10.StyleSet = 0;
    bigger.Size = 14;
    EXPECT_TRUE(FindTextStyles(doc, size10, bigger));
    ASSERT_EQ(doc.Style().TextStyles.Count(), stylesBefore + 1);
    const int copy = stylesBefore;
    EXPECT_EQ(doc.Style().TextStyles[copy].Size, 14);
    EXPECT_EQ(doc.GetItemStyle(0), copy);
    const RVTable *t = doc.GetTable(3);
    ASSERT_TRUE(t);
    const RVDocument &c = t->Cell(0, 0)->Doc;
    EXPECT_EQ(c.GetItemStyle(0), copy);
    ASSERT_TRUE(const_cast<RVDocument &>(c).GetTable(1));
    EXPECT_EQ(const_cast<RVDocument &>(c).GetTable(1)->Cell(0, 0)->Doc.GetItemStyle(0), copy);
    // The struck-out style never matches a style set.
    RVDocument struck(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    struck.Style().TextStyles[0].Style = fsStrikeOut;
    TTextStyleValues none;
    none.StyleSet = 0;
    EXPECT_FALSE(FindTextStyles(struck, none, bigger));
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(GlobalChangesChangeFont, EveryStyleTakesTheFontAndStyleZerosItemsMoveToTheCopy)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVTextStyle other = doc.Style().TextStyles[0];
    other.FontName = QStringLiteral("Times New Roman");
    const int o = doc.Style().TextStyles.Add(other);
    doc.AddNL(QStringLiteral("zero"), 0, 0);
    doc.AddNL(QStringLiteral("other"), o, 0);
    const int before = doc.Style().TextStyles.Count();
    ChangeFontTo(doc, QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(doc.Style().TextStyles.Count(), before + 1);
    for (int i = 0; i < doc.Style().TextStyles.Count(); ++i)
        EXPECT_EQ(doc.Style().TextStyles[i].FontName, QStringLiteral("DejaVu Sans")) << i;
    EXPECT_EQ(doc.GetItemStyle(0), before);
    EXPECT_EQ(doc.GetItemStyle(1), o);
    TPageRegions regions{nullptr, &doc};
    const TPageChange change = GlobalChangeFontOperation(QStringLiteral("Liberation Sans"))(regions);
    EXPECT_TRUE(change.Main);
    EXPECT_FALSE(change.Header);
    EXPECT_EQ(doc.Style().TextStyles[o].FontName, QStringLiteral("Liberation Sans"));
}

} // namespace
} // namespace qv::test
