#include "FeaturePage.h"

#include "Fixtures.h"

#include "platform/richtext/RVTable.h"

namespace qv::test {

QStringList FeaturePageTexts()
{
    return {QStringLiteral("Feature page"), QStringLiteral("Plain text, "), QStringLiteral("bold"), QStringLiteral("italic"),
            QStringLiteral("underlined"), QStringLiteral("red on yellow"), QStringLiteral("E=mc"), QStringLiteral("Next"),
            QStringLiteral("Καλημέρα κόσμε"), QStringLiteral("Привет, мир"), QStringLiteral("你好，世界"),
            QStringLiteral("Right aligned"), QStringLiteral("Indented"), QStringLiteral("Col A"), QStringLiteral("Col B"),
            QStringLiteral("First bullet"), QStringLiteral("Second bullet"), QStringLiteral("Step one"),
            QStringLiteral("A note between the steps"), QStringLiteral("Step two"), QStringLiteral("Pictures"),
            QStringLiteral("After the break"), QStringLiteral("A1"), QStringLiteral("C1"), QStringLiteral("A2"),
            QStringLiteral("B2"), QStringLiteral("C2"), QStringLiteral("A3"), QStringLiteral("B3"),
            QStringLiteral("Example site"), QStringLiteral("see the table")};
}

RVDocument MakeFeaturePage()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    auto text = [&](const QString &name, int fontStyle, int color = kColorBlack, int back = kColorNone) {
        RVTextStyle t = style->TextStyles[0];
        t.StyleName = name;
        t.Style = fontStyle;
        t.Color = color;
        t.BackColor = back;
        return style->TextStyles.Add(t);
    };
    const int bold = text(QStringLiteral("Bold"), fsBold), italic = text(QStringLiteral("Italic"), fsItalic),
              underline = text(QStringLiteral("Underlined"), fsUnderline),
              marked = text(QStringLiteral("Marked"), 0, kColorRed, 0x00FFFF);
    // Styles with the names page sheets are known to hold: empty and repeated ones.
    const int unnamed = text(QString(), fsBold | fsItalic);
    const int body1 = text(QStringLiteral("Body"), 0, 0x008000), body2 = text(QStringLiteral("Body"), 0, 0x000080);
    RVListStyle steps;
    steps.StyleName = QStringLiteral("Steps");
    RVListLevel decimal;
    decimal.ListType = rvlstDecimal;
    decimal.FormatString = QStringLiteral("%s.");
    decimal.LeftIndent = 24;
    steps.Levels.push_back(decimal);
    const int stepsNo = style->ListStyles.Add(steps);

    RVDocument doc(style);
    doc.AddNL(QStringLiteral("Feature page"), 1, 2);
    doc.AddNL(QStringLiteral("Plain text, "), 0, 0);
    doc.AddNL(QStringLiteral("bold"), bold, -1);
    doc.AddNL(QStringLiteral(", "), 0, -1);
    doc.AddNL(QStringLiteral("italic"), italic, -1);
    doc.AddNL(QStringLiteral(", "), 0, -1);
    doc.AddNL(QStringLiteral("underlined"), underline, -1);
    doc.AddNL(QStringLiteral(" and "), 0, -1);
    doc.AddNL(QStringLiteral("red on yellow"), marked, -1);
    doc.AddNL(QStringLiteral("."), 0, -1);
    doc.AddNL(QStringLiteral("E=mc"), 0, 0);
    doc.AddNL(QStringLiteral("2"), 8, -1);
    doc.AddNL(QStringLiteral("."), 0, -1);
    doc.AddNL(QStringLiteral("Next"), 0, 0);
    doc.AddNL(QStringLiteral("x"), 0, 0);
    doc.AddNL(QStringLiteral("2"), 8, -1);
    doc.AddNL(QStringLiteral("3"), 8, -1);
    doc.AddNL(QStringLiteral(" and H"), 0, -1);
    doc.AddNL(QStringLiteral("2"), 7, -1);
    doc.AddNL(QStringLiteral("O"), 0, -1);
    doc.AddNL(QStringLiteral("Καλημέρα κόσμε"), 0, 0);
    doc.AddNL(QStringLiteral("Привет, мир"), 0, 0);
    doc.AddNL(QStringLiteral("你好，世界"), 11, 0);
    doc.AddNL(QStringLiteral("Right aligned"), 0, 3);
    doc.AddNL(QStringLiteral("Indented"), 0, 1);
    doc.AddNL(QStringLiteral("Unnamed style"), unnamed, 0);
    doc.AddNL(QStringLiteral("Green body"), body1, 0);
    doc.AddNL(QStringLiteral("Brown body"), body2, 0);
    doc.AddNL(QStringLiteral("Col A"), 0, 0);
    doc.AddTab(0, -1);
    doc.AddNL(QStringLiteral("Col B"), 0, -1);
    doc.AddListMarker(0, 0, 1, 0);
    doc.AddNL(QStringLiteral("First bullet"), 0, -1);
    doc.AddListMarker(0, 0, 1, 0);
    doc.AddNL(QStringLiteral("Second bullet"), 0, -1);
    doc.AddListMarker(stepsNo, 0, 1, 0);
    doc.AddNL(QStringLiteral("Step one"), 0, -1);
    doc.AddNL(QStringLiteral("A note between the steps"), 0, 1);
    doc.AddListMarker(stepsNo, 0, 1, 0);
    doc.AddNL(QStringLiteral("Step two"), 0, -1);
    doc.AddNL(QStringLiteral("Pictures"), 0, 0);
    doc.AddPicture(QStringLiteral("red"), RVPicture::FromData(PngBytes(40, 30, qRgb(220, 20, 20))), -1);
    doc.AddNL(QStringLiteral(" and "), 0, -1);
    doc.AddPicture(QStringLiteral("blue"), RVPicture::FromData(PngBytes(20, 20, qRgb(20, 20, 220))), -1);
    doc.AddBreak(0, RVBreakInfo{1, kColorNone, 0});
    doc.AddPageBreak(0);
    doc.AddNL(QStringLiteral("After the break"), 0, 0);
    doc.GetItem(doc.ItemCount() - 1).Checkpoint = RVCheckpoint{QStringLiteral("tbl"), QString(), false};
    auto table = std::make_unique<RVTable>(3, 3, style);
    table->BorderWidth = 1;
    table->CellBorderWidth = 1;
    const char *names[3][3] = {{"A1", "B1", "C1"}, {"A2", "B2", "C2"}, {"A3", "B3", "C3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            RVTableCell *cell = table->Cell(r, c);
            cell->Doc.Clear();
            cell->Doc.AddNL(QString::fromLatin1(names[r][c]), 0, 0);
        }
    table->MergeCells(0, 0, 1, 2); // A1 across B1
    table->MergeCells(1, 2, 2, 1); // C2 down over C3
    doc.AddTable(std::move(table), 0);
    doc.AddNL(QStringLiteral("Visit the "), 0, 0);
    doc.AddNL(QStringLiteral("Example site"), 4, -1);
    doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("https://example.com/help");
    doc.AddNL(QStringLiteral(" or "), 0, -1);
    doc.AddNL(QStringLiteral("see the table"), 4, -1);
    doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("#tbl");
    doc.AddNL(QStringLiteral("."), 0, -1);
    return doc;
}

QByteArray BorderedCellsHtml()
{
    return "<html><body><table width=\"400\" cellpadding=\"4\" cellspacing=\"0\">\n"
           "<tr valign=\"top\"><td width=\"200\" style=\"border-top: 1px solid #000000; border-bottom: 1px solid #000000; "
           "border-left: 1px solid #000000; border-right: none; padding: 0.1cm\"><p>A1</p></td>\n"
           "<td width=\"200\" style=\"border: 1px solid #000000; padding: 0.1cm\"><p>B1</p></td></tr>\n"
           "<tr valign=\"top\"><td style=\"border-top: none; border-bottom: 1px solid #ff0000; border-left: none; "
           "border-right: none; padding: 0.1cm\"><p>A2</p></td>\n"
           "<td style=\"padding: 0.1cm\"><p>B2</p></td></tr>\n"
           "</table></body></html>";
}

} // namespace qv::test
