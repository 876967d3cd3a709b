// Damaged and hostile input on its smallest form: list levels and numbers out of range, cell
// ends without row ends, deep nesting, and table sizes that would wrap in the writers.

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"

#include <QRegularExpression>
#include <climits>
#include <gtest/gtest.h>

using namespace qv;

namespace {

RVDocument Empty() { return RVDocument(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet())); }

int Count(const RVDocument &doc, int styleNo)
{
    int n = 0;
    for (const RVItem &item : doc.Items())
        n += item.StyleNo == styleNo;
    return n;
}

} // namespace

TEST(RtfBadInput, ListLevelsAndNumbersOutOfRange)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        int level; // the marker's level
    };
    const Case cases[] = {
        {"negative level", "{\\rtf1 \\ls1\\ilvl-1{\\listtext 1.\\tab}x\\par}", 0},
        {"huge level", "{\\rtf1 \\ls1\\ilvl100000000{\\listtext 1.\\tab}x\\par}", 8},
        {"huge list number", "{\\rtf1 \\ls2147483647\\ilvl3{\\listtext a.\\tab}x\\par}", 3},
    };
    for (const Case &c : cases) {
        RVDocument doc = Empty();
        RVRtfReader::LoadRTF(doc, c.rtf);
        ASSERT_EQ(Count(doc, rvsListMarker), 1) << c.name;
        const RVItem &marker = doc.GetItem(0);
        EXPECT_EQ(marker.Marker.Level, c.level) << c.name;
        ASSERT_TRUE(doc.Style().ListStyles.IsValid(marker.Marker.ListNo)) << c.name;
        EXPECT_LE(doc.Style().ListStyles[marker.Marker.ListNo].Levels.size(), 9u) << c.name;
        EXPECT_EQ(doc.GetItem(1).Text, QStringLiteral("x")) << c.name;
    }
}

TEST(RtfBadInput, CellEndsWithoutRowEndStayBoundedAndKeepTheirText)
{
    // 100,000 cells in one row: the columns stop at the reader's limit, the last one keeps
    // the text of the rest, a paragraph each.
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i)
        rtf += "\\intbl c" + QByteArray::number(i) + "\\cell ";
    rtf += "}";
    RVDocument doc = Empty();
    RVRtfReader::LoadRTF(doc, rtf);
    ASSERT_EQ(Count(doc, rvsTable), 1);
    const RVTable *table = nullptr;
    for (const RVItem &item : doc.Items())
        if (item.StyleNo == rvsTable)
            table = item.Table.get();
    ASSERT_EQ(table->RowCount(), 1);
    EXPECT_LE(table->ColCount(), 64);
    int paragraphs = 0;
    for (int c = 0; c < table->ColCount(); ++c)
        for (const RVItem &item : table->Cell(0, c)->Doc.Items())
            paragraphs += item.IsText() && item.Text.startsWith(QLatin1Char('c'));
    EXPECT_EQ(paragraphs, 100000);
    EXPECT_EQ(table->Cell(0, table->ColCount() - 1)->Doc.GetItem(0).Text, QStringLiteral("c%1").arg(table->ColCount() - 1));

    // Rows beyond what a table may hold end in a clear error, not in memory exhaustion.
    QByteArray rows = "{\\rtf1 ";
    for (int i = 0; i < 70000; ++i)
        rows += "\\trowd\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\intbl a\\cell b\\cell c\\cell d\\cell\\row ";
    rows += "}";
    try {
        RVRtfReader::LoadRTF(doc, rows);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(QString(e.what()).contains(QLatin1String("table larger than the reader takes"))) << e.what();
    }
}

TEST(HtmlBadInput, DeepNestingIsFlattenedWithItsText)
{
    struct Case {
        const char *name;
        QByteArray open, close;
    };
    const Case cases[] = {
        {"div", "<div>", "</div>"},
        {"unclosed b", "<b>", ""},
        {"span with attributes", "<span class=\"a>b\" title='x'>", "</span>"},
    };
    for (const Case &c : cases) {
        const QByteArray html = "<html><body><p>start</p>" + c.open.repeated(100000) + "deep text" + c.close.repeated(100000) +
                                "<p>after</p></body></html>";
        RVDocument doc = Empty();
        RVHtmlReader::LoadHTML(doc, html);
        QString all;
        for (const RVItem &item : doc.Items())
            all += item.Text + QLatin1Char('|');
        EXPECT_TRUE(all.contains(QLatin1String("start"))) << c.name;
        EXPECT_TRUE(all.contains(QLatin1String("deep text"))) << c.name << " " << all.left(200).toStdString();
        EXPECT_TRUE(all.contains(QLatin1String("after"))) << c.name;
    }
    // Nesting within the limit keeps its formatting; script text does not count as tags.
    RVDocument doc = Empty();
    RVHtmlReader::LoadHTML(doc, "<p><script>var s = '<div><div><div>';</script><b><i>bold italic</i></b></p>");
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.Style().TextStyles[doc.GetItem(0).StyleNo].Style & (fsBold | fsItalic), fsBold | fsItalic);
}

TEST(WriterBadInput, TableSizesNeverWrap)
{
    struct Case {
        const char *name;
        int tableWidth, cellWidth, padding;
    };
    const Case cases[] = {
        {"percent of INT_MIN", INT_MIN, 0, 2},
        {"huge cell widths", 0, INT_MAX, 2},
        {"huge table width and padding", INT_MAX, 0, INT_MAX},
        {"negative cell percent", 500, INT_MIN, -7},
    };
    for (const Case &c : cases) {
        RVDocument doc = Empty();
        auto table = std::make_unique<RVTable>(2, 3, doc.StylePtr());
        table->BestWidth = c.tableWidth;
        table->CellPadding = c.padding;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 3; ++col)
                table->Cell(r, col)->BestWidth = c.cellWidth;
        table->Cell(0, 0)->ColSpan = INT_MAX; // damaged spans, as a page may store them
        table->Cell(1, 2)->RowSpan = INT_MAX;
        doc.AddTable(std::move(table));
        const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
        static const QRegularExpression number(QStringLiteral("\\\\(cellx|trgaph)(-?\\d+)"));
        int cells = 0;
        for (auto it = number.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) {
            const auto m = it.next();
            const qlonglong v = m.captured(2).toLongLong();
            EXPECT_GE(v, 0) << c.name << " " << m.captured(0).toStdString();
            EXPECT_LE(v, 2000000) << c.name << " " << m.captured(0).toStdString();
            cells += m.captured(1) == QLatin1String("cellx");
        }
        EXPECT_GT(cells, 0) << c.name;
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), {}, true);
        static const QRegularExpression attr(QStringLiteral("(width|colspan|rowspan)=\"(-?\\d+)(%?)\""));
        for (auto it = attr.globalMatch(QString::fromLatin1(html)); it.hasNext();) {
            const auto m = it.next();
            const qlonglong v = m.captured(2).toLongLong();
            EXPECT_GT(v, 0) << c.name << " " << m.captured(0).toStdString();
            if (m.captured(3) == QLatin1String("%")) {
                EXPECT_LE(v, 100) << c.name;
            }
            if (m.captured(1) != QLatin1String("width")) {
                EXPECT_LE(v, 3) << c.name << " " << m.captured(0).toStdString();
            }
        }
    }
}
