// The global changes' operations on page documents built in code: "FindTextStyles" with
// the style-0 rule.

#include "platform/richtext/RVTable.h"
#include "tools/qv_GlobalChanges.h"

#include <QSet>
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

namespace qv::test {
namespace {

// "FindParaStyles" under the style-0 rule: items of paragraph style 0 move to the appended
// copy; a table of style 0 is switched itself with its cells left alone, a table of another
// style has its cells walked.
TEST(GlobalChangesFindParaStyles, StyleZeroItemsMoveToACopyAndTablesFollowTheirOwnStyle)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVParaStyle centred = doc.Style().ParaStyles[0];
    centred.Alignment = rvaCenter;
    const int c = doc.Style().ParaStyles.Add(centred);
    doc.AddNL(QStringLiteral("left"), 0, 0);
    doc.AddNL(QStringLiteral("centred"), 0, c);
    auto own = std::make_unique<RVTable>(1, 1, doc.StylePtr());
    own->Cell(0, 0)->Doc.AddNL(QStringLiteral("inside a style-0 table"), 0, 0);
    doc.AddTable(std::move(own), 0);
    auto other = std::make_unique<RVTable>(1, 1, doc.StylePtr());
    other->Cell(0, 0)->Doc.AddNL(QStringLiteral("inside a centred table"), 0, 0);
    doc.AddTable(std::move(other), c);
    const int before = doc.Style().ParaStyles.Count();

    TParaStyleValues find, replace;
    find.Alignment = rvaLeft;
    replace.Alignment = rvaJustify;
    replace.Spacing = TParaSpacing{4, 6, 150};
    ASSERT_TRUE(FindParaStyles(doc, find, replace));
    ASSERT_EQ(doc.Style().ParaStyles.Count(), before + 1);
    const int copy = before;
    EXPECT_EQ(doc.Style().ParaStyles[copy].Alignment, rvaJustify);
    EXPECT_EQ(doc.Style().ParaStyles[copy].LineSpacing, 150);
    EXPECT_EQ(doc.Style().ParaStyles[c].Alignment, rvaCenter) << "a style that did not match changed";
    EXPECT_EQ(doc.GetItemPara(0), copy);
    EXPECT_EQ(doc.GetItemPara(1), c);
    EXPECT_EQ(doc.GetItemPara(2), copy);
    EXPECT_EQ(doc.GetTable(2)->Cell(0, 0)->Doc.GetItemPara(0), 0) << "the cells of a style-0 table were entered";
    EXPECT_EQ(doc.GetItemPara(3), c);
    EXPECT_EQ(doc.GetTable(3)->Cell(0, 0)->Doc.GetItemPara(0), copy);

    // Indents are one criterion of three values: one differing value is no match.
    TParaStyleValues indents;
    indents.Indents = TParaIndents{0, 0, 1};
    EXPECT_FALSE(FindParaStyles(doc, indents, replace));
}

// The variable replacement on page text: whole words only, letter case ignored, each token
// in a protected variable style of its own; in table cells too.
TEST(GlobalChangesVariable, WholeWordsBecomeTokensEachInItsOwnVariableStyle)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    doc.AddNL(QStringLiteral("Setup the WIDGET, then the widget again; widgets and superwidget stay."), 0, 0);
    auto table = std::make_unique<RVTable>(1, 1, doc.StylePtr());
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("widget"), 0, 0);
    doc.AddTable(std::move(table), 0);
    const int stylesBefore = doc.Style().TextStyles.Count();
    int told = 0;
    EXPECT_EQ(ReplaceTextWithVariable(doc, QStringLiteral("Widget"), QStringLiteral("[$W]"), [&told] { ++told; }), 3);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(doc.Style().TextStyles.Count(), stylesBefore + 3);
    QString text;
    QSet<int> tokenStyles;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        if (!doc.GetItem(i).IsText())
            continue;
        text += doc.GetItemText(i);
        if (doc.GetItemText(i) == QLatin1String("[$W]"))
            tokenStyles.insert(doc.GetItemStyle(i));
    }
    EXPECT_EQ(text, QStringLiteral("Setup the [$W], then the [$W] again; widgets and superwidget stay."));
    EXPECT_EQ(doc.GetTable(doc.ItemCount() - 1)->Cell(0, 0)->Doc.GetItemText(0), QStringLiteral("[$W]"));
    ASSERT_EQ(tokenStyles.size(), 2);
    for (int s : tokenStyles) {
        const RVTextStyle &t = doc.Style().TextStyles[s];
        EXPECT_EQ(t.FontName, QStringLiteral("Arial"));
        EXPECT_EQ(t.Size, 10);
        EXPECT_EQ(t.Color, 0xFF0000);
        EXPECT_EQ(t.BackColor, 0xFFFF);
        EXPECT_EQ(t.Style, 0);
        EXPECT_TRUE(t.Unicode);
        EXPECT_EQ(t.Protection, rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking);
    }
    EXPECT_TRUE(doc.IsParaStart(0));
    EXPECT_EQ(doc.GetItemStyle(0), 0);

    // Titles and keywords: the first occurrence only, letter case kept.
    const struct {
        const char *in, *find, *out; // out nullptr: unchanged
    } rows[] = {
        {"Intro and Intro", "Intro", "[$W] and Intro"},
        {"intro", "Intro", nullptr},
        {"Nothing here", "Intro", nullptr},
    };
    for (const auto &r : rows) {
        const auto out = ReplaceFirstOccurrence(QLatin1String(r.in), QLatin1String(r.find), QStringLiteral("[$W]"));
        EXPECT_EQ(out.has_value(), r.out != nullptr) << r.in;
        if (out && r.out) {
            EXPECT_EQ(*out, QLatin1String(r.out));
        }
    }
}

} // namespace
} // namespace qv::test
