// Master styles: the master sheet and style box built from the Styles rows, and the merge
// that names a page's styles after them by equal formatting.

#include "editor/qv_MasterStyles.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds a text row whose font, colours and remaining fields are the same for each caller, so two
// rows differ only in id, type, name, size, default flag and whatever the caller sets afterwards.
// The tests use type 0 for a plain text style and 2 for the default one. The merge tests compare
// formatting, so a new fixed value here changes each text master at once.
TStyleRow TextRow(int id, int type, const char *name, int size, bool isDefault = false)
{
    TStyleRow r;
    r.StyleID = id;
    r.StyleType = type;
    r.StyleName = QLatin1String(name);
    r.DefaultStyle = isDefault;
    r.FontName = QStringLiteral("Arial");
    r.Size = size;
    r.Color = 0;
    r.BackColor = kColorNone;
    return r;
}

// Paragraph counterpart of TextRow: type 1 is a plain paragraph style and type 3 the default one.
// Only the alignment is set as formatting; the rest keeps the TStyleRow defaults.
TStyleRow ParaRow(int id, int type, const char *name, int alignment, bool isDefault = false)
{
    TStyleRow r;
    r.StyleID = id;
    r.StyleType = type;
    r.StyleName = QLatin1String(name);
    r.DefaultStyle = isDefault;
    r.Alignment = alignment;
    return r;
}

// Rows in the styles dataset's order (by name), the kinds mixed.
std::vector<TStyleRow> ProjectRows()
{
    TStyleRow heading = TextRow(12, 0, "Heading", 14);
    // Bold and the HTML option make Heading differ from the other text rows in more than size; the
    // sheet test checks that both reach the built style.
    heading.Bold = true;
    heading.OptionHtml = true;
    // The default rows sit at positions 2 and 3, so a builder that kept the row order would fail
    // the order checks. Heading must stay at index 1, because two tests copy rows[1] to make its
    // twin.
    return {ParaRow(6, 1, "Centered", 1), heading, ParaRow(5, 3, "Normal", 0, true), TextRow(0, 2, "Normal text", 10, true),
            TextRow(13, 0, "Small", 8)};
}

// Finds a master by its StyleID written as text, since the sheet stores the id, not the caption,
// in StyleName. A missing id records a failure and yields a default style: ASSERT cannot be used
// in a function that returns a value, and indexing with -1 must be avoided.
RVTextStyle Master(const TMasterStyles &m, const char *id)
{
    const int i = m.Sheet.TextStyleByName(QLatin1String(id));
    EXPECT_GE(i, 0) << id;
    return i >= 0 ? m.Sheet.TextStyles[i] : RVTextStyle();
}

TEST(MasterStyles, SheetAndStyleBoxFollowTheRows)
{
    QStringList log;
    const TMasterStyles m = BuildMasterStyleSheet(ProjectRows(), [&](const QString &l) { log << l; });

    // The default text style comes first and the others follow, giving ids 0, 12, 13. The count is
    // asserted because the next lines index into the list.
    ASSERT_EQ(m.Sheet.TextStyles.Count(), 3);
    EXPECT_EQ(m.Sheet.TextStyles[0].StyleName, QStringLiteral("0"));
    EXPECT_EQ(m.Sheet.TextStyles[1].StyleName, QStringLiteral("12"));
    EXPECT_EQ(m.Sheet.TextStyles[2].StyleName, QStringLiteral("13"));
    for (const RVTextStyle &s : m.Sheet.TextStyles) {
        EXPECT_TRUE(s.Standard);
        EXPECT_EQ(s.NextStyleNo, -1);
    }
    EXPECT_TRUE(m.Sheet.TextStyles[1].IsBold());
    EXPECT_EQ(m.Sheet.TextStyles[1].Options, int(rvteoHTMLCode));
    ASSERT_EQ(m.Sheet.ParaStyles.Count(), 2);
    EXPECT_EQ(m.Sheet.ParaStyles[0].StyleName, QStringLiteral("5"));
    EXPECT_EQ(m.Sheet.ParaStyles[1].StyleName, QStringLiteral("6"));
    EXPECT_EQ(m.Sheet.ParaStyles[1].Alignment, int(rvaCenter));
    EXPECT_EQ(m.DefaultTextStyleName, QStringLiteral("Normal text"));
    EXPECT_TRUE(log.contains(QStringLiteral("NO Code")));
    EXPECT_TRUE(log.contains(QStringLiteral("12=1")));

    // Default text style, text styles, default paragraph style, paragraph styles.
    EXPECT_EQ(m.StyleNameMap, (QStringList{QStringLiteral("0=Normal text"), QStringLiteral("12=Heading"),
                                           QStringLiteral("13=Small"), QStringLiteral("5=Normal"),
                                           QStringLiteral("6=Centered")}));
    ASSERT_EQ(m.BoxItems.size(), 5);
    // In box order the images equal the StyleType of each row: Normal text 2, Heading 0, Small 0,
    // Normal 3, Centered 1. The two default styles have indent 0 and the styles listed under them
    // indent 1.
    const int images[] = {2, 0, 0, 3, 1};
    const int indents[] = {0, 1, 1, 0, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m.BoxItems[i].ImageIndex, images[i]) << i;
        EXPECT_EQ(m.BoxItems[i].Indent, indents[i]) << i;
    }
}

TEST(MasterStyles, RowValuesMapOntoStyles)
{
    TStyleRow r = ParaRow(7, 1, "Boxed", 3);
    r.BorderStyle = 9; // not a border style: the style keeps its own
    r.BorderVisibleTop = true;
    r.PadLeft = 4;
    RVParaStyle p;
    // Set to something other than the default, so the check below can tell a kept value from a
    // reset one.
    p.BorderStyle = rvbDouble;
    ApplyRowToParaStyle(r, p);
    EXPECT_EQ(p.Alignment, int(rvaJustify));
    EXPECT_EQ(p.BorderStyle, int(rvbDouble));
    EXPECT_TRUE(p.BorderVisibleTop);
    EXPECT_FALSE(p.BorderVisibleLeft);
    EXPECT_EQ(p.PadLeft, 4);

    TStyleRow t = TextRow(8, 0, "Code", 9);
    t.OptionRtf = true;
    t.OptionHtml = true; // RTF wins
    t.AllCaps = true;
    RVTextStyle s;
    s.Charset = 238; // not a column of the row: kept
    ApplyRowToTextStyle(t, s);
    EXPECT_EQ(s.Options, int(rvteoRTFCode));
    EXPECT_EQ(s.StyleEx, int(rvfsAllCaps));
    EXPECT_EQ(s.Charset, 238);
    EXPECT_EQ(s.Size, 9);
}

TEST(MasterStyles, MergeNamesPageStylesByFormatting)
{
    const TMasterStyles m = BuildMasterStyleSheet(ProjectRows());
    const RVTextStyle heading = Master(m, "12");
    RVTextStyle small = Master(m, "13");

    // Two page styles equal to Heading: the first is named in the first pass, the second
    // only in the pass over unnamed styles; nothing needs appending for Heading.
    RVStyle page;
    // Entry 0 is a filler: the merge treats a page's style 0 apart and gives it the master's style
    // 0, so styles meant to be matched by formatting start at index 1.
    page.TextStyles.Add(RVTextStyle());
    page.TextStyles.Add(heading);
    page.TextStyles.Add(heading);
    RVTextStyle smallAsCode = small;
    smallAsCode.Options = rvteoRTFCode; // differs only in its text options
    smallAsCode.BackColor = 0xFFFFFF;   // with a background: its options stay
    page.TextStyles.Add(smallAsCode);
    // The copies from the sheet still carry their master ids. Clearing them makes the merge find
    // the styles by formatting instead of by a name already there.
    ClearPageStyleNames(page);
    // False is expected even with clearing switched on: the two Heading copies match a master and
    // keep their HTML option, and the style with a background keeps its RTF option. Four page
    // styles plus the appended Small make five.
    EXPECT_FALSE(MergeMasterTextStyles(page, m.Sheet, true, true));
    ASSERT_EQ(page.TextStyles.Count(), 5) << "only Small is appended";
    EXPECT_EQ(page.TextStyles[1].StyleName, QStringLiteral("12"));
    EXPECT_EQ(page.TextStyles[2].StyleName, QStringLiteral("12"));
    EXPECT_TRUE(page.TextStyles[2].Standard);
    EXPECT_TRUE(page.TextStyles[3].StyleName.isEmpty());
    EXPECT_EQ(page.TextStyles[3].Options, int(rvteoRTFCode));
    EXPECT_EQ(page.TextStyles[4].StyleName, QStringLiteral("13"));
    EXPECT_TRUE(page.TextStyles[4].SameFormatting(small));
}

TEST(MasterStyles, SecondMasterOfEqualFormattingIsAppended)
{
    std::vector<TStyleRow> rows = ProjectRows();
    // The twin differs from Heading only in id and caption, so both masters have equal formatting
    // and compete for the single matching page style.
    TStyleRow twin = rows[1];
    twin.StyleID = 14;
    twin.StyleName = QStringLiteral("Heading twin");
    rows.push_back(twin);
    const TMasterStyles m = BuildMasterStyleSheet(rows);
    RVStyle page;
    page.TextStyles.Add(RVTextStyle());
    page.TextStyles.Add(Master(m, "12"));
    ClearPageStyleNames(page);
    MergeMasterTextStyles(page, m.Sheet, true, true);
    EXPECT_EQ(page.TextStyles[1].StyleName, QStringLiteral("12"));
    // Master 12 has taken entry 1, so 14 must get its own copy. Small is appended at index 2 and
    // the twin at 3, the last of four.
    EXPECT_EQ(page.TextStyleByName(QStringLiteral("14")), page.TextStyles.Count() - 1);
    EXPECT_GT(page.TextStyleByName(QStringLiteral("14")), 1);
}

TEST(MasterStyles, StyleZeroAndTextOptions)
{
    const TMasterStyles m = BuildMasterStyleSheet(ProjectRows());
    // keepUnicode and clearOptions are passed to the merge, pageUnicode and backColor shape the
    // page, and the want fields are the results. Options are cleared only when clearOptions is set
    // and the style has no background.
    struct Case {
        const char *name;
        bool keepUnicode, clearOptions, pageUnicode;
        int backColor;
        bool wantUnicode, wantCleared;
    } cases[] = {
        {"scrolling region keeps Unicode, options cleared", true, true, true, kColorNone, true, true},
        {"non-scrolling region takes the master's style 0", false, true, true, kColorNone, false, true},
        {"a background keeps the options", true, true, false, 0xFFFFFF, false, false},
        {"translation editors never clear", true, false, false, kColorNone, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RVStyle page;
        RVTextStyle zero;
        // Differs from the masters' Arial, so finding Arial after the merge proves that style 0
        // was overwritten although its formatting did not match.
        zero.FontName = QStringLiteral("Verdana");
        zero.Unicode = c.pageUnicode;
        page.TextStyles.Add(zero);
        RVTextStyle code;
        // No master uses this font, so the style stays unmatched and its options are open to
        // clearing.
        code.FontName = QStringLiteral("Courier New");
        code.Options = rvteoHTMLCode;
        code.BackColor = c.backColor;
        page.TextStyles.Add(code);
        ClearPageStyleNames(page);
        EXPECT_EQ(MergeMasterTextStyles(page, m.Sheet, c.keepUnicode, c.clearOptions), c.wantCleared);
        EXPECT_EQ(page.TextStyles[0].FontName, QStringLiteral("Arial"));
        EXPECT_EQ(page.TextStyles[0].StyleName, QStringLiteral("0"));
        EXPECT_EQ(page.TextStyles[0].Unicode, c.wantUnicode);
        // Compares both ways: the options must be zero when clearing is wanted and must survive
        // when it is not.
        EXPECT_EQ(page.TextStyles[1].Options == 0, c.wantCleared);
    }
}

TEST(MasterStyles, TakenMarksCoverEveryPageStyle)
{
    std::vector<TStyleRow> rows = ProjectRows();
    TStyleRow twin = rows[1];
    twin.StyleID = 14;
    rows.push_back(twin);
    const TMasterStyles m = BuildMasterStyleSheet(rows);
    RVStyle page;
    for (int i = 0; i < 5200; ++i) {
        RVTextStyle s;
        // Sizes run from 100 to 5299, while the masters use 8, 10 and 14.
        s.Size = 100 + i; // equal to no master
        page.TextStyles.Add(s);
    }
    // The matching style lies deep in the list, so the record of taken styles must reach that far.
    // If index 5100 were not marked, the twin would match it too and rename it from 12 to 14.
    const int at = 5100;
    page.TextStyles[at] = Master(m, "12");
    ClearPageStyleNames(page);
    const int before = page.TextStyles.Count();
    MergeMasterTextStyles(page, m.Sheet, true, true);
    EXPECT_EQ(page.TextStyles[at].StyleName, QStringLiteral("12")) << "the first master keeps the style it took";
    // With 5200 styles before the merge, Small's copy lands at 5200 and the twin's at 5201.
    EXPECT_EQ(page.TextStyleByName(QStringLiteral("14")), before + 1) << "the twin gets a copy (after Small's)";
}

TEST(MasterStyles, ParagraphStylesTakeNamesOrCopies)
{
    const TMasterStyles m = BuildMasterStyleSheet(ProjectRows());
    RVStyle page;
    RVParaStyle first;
    first.Alignment = rvaRight;
    page.ParaStyles.Add(first);
    RVParaStyle centered = m.Sheet.ParaStyles[1];
    // Cleared by hand so that the match rests on formatting, not on the name copied from the
    // sheet.
    centered.StyleName.clear();
    page.ParaStyles.Add(centered);
    MergeMasterParaStyles(page, m.Sheet);
    // The right-aligned first style is replaced whole by the default paragraph master, as happens
    // with text style 0.
    EXPECT_EQ(page.ParaStyles[0], m.Sheet.ParaStyles[0]);
    EXPECT_EQ(page.ParaStyles[1].StyleName, QStringLiteral("6"));
    EXPECT_EQ(page.ParaStyles.Count(), 2);
    RVStyle empty;
    MergeMasterParaStyles(empty, m.Sheet);
    // With no page styles to take, both masters are added as copies.
    EXPECT_EQ(empty.ParaStyles.Count(), 2);
}

TEST(MasterStyles, DisplayNamesAndCaptions)
{
    // 12 is a prefix of 120 and Head a prefix of Heading, so a lookup that compared only the
    // beginning would return the wrong entry. Unknown or empty input gives an empty string.
    const QStringList map = {QStringLiteral("0=Normal text"), QStringLiteral("12=Heading"), QStringLiteral("120=Head")};
    EXPECT_EQ(StyleDisplayName(map, QStringLiteral("12")), QStringLiteral("Heading"));
    EXPECT_EQ(StyleDisplayName(map, QStringLiteral("1")), QString());
    EXPECT_EQ(StyleDisplayName(map, QString()), QString());
    EXPECT_EQ(StyleIDOfCaption(map, QStringLiteral("Head")), QStringLiteral("120"));
    EXPECT_EQ(StyleIDOfCaption(map, QStringLiteral("Nothing")), QString());
}

TEST(MasterStyles, LinkToPlainTextAppendsEveryTime)
{
    RVStyle sheet = RVStyle::MakeDefault();
    RVTextStyle link;
    link.Jump = true;
    link.Color = kColorBlue;
    link.Style = fsUnderline | fsBold;
    link.Size = 13;
    const int l = sheet.TextStyles.Add(link);
    // Counted after the link is added, so it equals the index the first appended copy must get.
    const int count = sheet.TextStyles.Count();
    const int a = AppendPlainCopyOfLinkStyle(sheet, l);
    // The second call with the same link must append again instead of reusing the equal copy made
    // just before.
    const int b = AppendPlainCopyOfLinkStyle(sheet, l);
    EXPECT_EQ(a, count);
    EXPECT_EQ(b, count + 1);
    const RVTextStyle &plain = sheet.TextStyles[a];
    EXPECT_FALSE(plain.Jump);
    EXPECT_EQ(plain.Color, kColorBlack);
    // Only the underline is removed; bold and the size stay as they were in the link.
    EXPECT_EQ(plain.Style, int(fsBold));
    EXPECT_EQ(plain.Size, 13);
    EXPECT_FALSE(plain.Standard);
}

TEST(MasterStyles, VariableLooks)
{
    // A built-in placeholder gets no protection and keeps the default colours, while any other
    // variable name gets its own colours and the full set of protection flags.
    const RVTextStyle title = VariableTextStyle(QStringLiteral("[$TITLE]"));
    EXPECT_EQ(title.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(title.Size, 10);
    EXPECT_TRUE(title.Unicode);
    EXPECT_EQ(title.Protection, 0);
    EXPECT_EQ(title.Color, RVTextStyle().Color);
    EXPECT_EQ(title.BackColor, RVTextStyle().BackColor);
    const RVTextStyle own = VariableTextStyle(QStringLiteral("[$NEXT_TOPIC_HINT]"));
    EXPECT_EQ(own.Color, 16711680);
    EXPECT_EQ(own.BackColor, 0x00FFFF);
    EXPECT_EQ(own.Protection, rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking);
    EXPECT_TRUE(own.Unicode);
    // Built-in placeholders are recognised with case.
    EXPECT_NE(VariableTextStyle(QStringLiteral("[$title]")).Protection, 0);
    // Adding or removing a built-in placeholder means updating this count.
    EXPECT_EQ(BuiltInPlaceholders().size(), 8);
}

} // namespace
