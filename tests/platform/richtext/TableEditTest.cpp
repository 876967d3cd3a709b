// Table editing, page visuals and live spelling in the editor.

#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QScrollBar>
#include <QSet>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// "before", a 3x3 table whose cells hold "r,c" and carry their own colour and extras, "after".
RVDocument TablePage()
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument d(style);
    d.AddNL(QStringLiteral("before"), 0, 0);
    auto t = std::make_unique<RVTable>(3, 3, style);
    t->CellPadding = 4;
    t->ExtraInt[7] = 70;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            RVTableCell *cell = t->Cell(r, c);
            cell->Doc.AddNL(QStringLiteral("%1,%2").arg(r).arg(c), 0, 0);
            cell->Color = 0x101010 * (r * 3 + c + 1);
            cell->ExtraStr[1] = QStringLiteral("cell %1%2").arg(r).arg(c);
        }
    d.AddTable(std::move(t), 0);
    d.AddNL(QStringLiteral("after"), 0, 0);
    return d;
}

const RVTable &TableOf(const RVDocument &d) { return *d.GetItem(1).Table; }

} // namespace

namespace {
QTextTable *FirstTable(QTextDocument *doc)
{
    for (QTextFrame *f : doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}
} // namespace

// A table whose cells carry their own borders (as tables read from other programs do): the
// editor draws each visible side in the cell's colour and nothing where a side is hidden;
// the editor's own framed tables keep their plain grid.
TEST(EditorTables, CellBordersAreDrawnAsTheCellsGiveThem)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument d(style);
    auto t = std::make_unique<RVTable>(1, 2, style);
    t->BorderWidth = 0;
    t->CellBorderWidth = 1;
    t->CellPadding = 8;
    t->BestWidth = 300;
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("A"), 0, 0);
    t->Cell(0, 0)->BorderColor = 0x0000FF; // red
    t->Cell(0, 1)->Doc.AddNL(QStringLiteral("B"), 0, 0);
    t->Cell(0, 1)->BorderColor = 0xFF0000; // blue
    t->Cell(0, 1)->VisibleBorders = rvcbBottom;
    d.AddTable(std::move(t), 0);
    RichViewEdit ed;
    ed.LoadDocument(d);
    QTextDocument *doc = ed.document();
    // The editor window as the author sees it.
    ed.resize(420, 160);
    ed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
    const QImage img = ed.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto is = [&](int x, int y, QRgb want) {
        const QRgb c = img.pixel(x, y);
        return qAbs(qRed(c) - qRed(want)) < 60 && qAbs(qGreen(c) - qGreen(want)) < 60 && qAbs(qBlue(c) - qBlue(want)) < 60;
    };
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    QSet<int> redColumns, blueRows, blueColumns;
    int minRedY = img.height(), maxRedY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (is(x, y, red)) {
                minRedY = qMin(minRedY, y), maxRedY = qMax(maxRedY, y);
            }
            if (is(x, y, blue))
                blueRows << y;
        }
    ASSERT_GT(maxRedY, minRedY + 4) << "cell A has a red frame";
    const int middle = (minRedY + maxRedY) / 2;
    for (int x = 0; x < img.width(); ++x) {
        if (is(x, middle, red))
            redColumns << x;
        if (is(x, middle, blue))
            blueColumns << x;
    }
    EXPECT_EQ(redColumns.size(), 2) << "A's left and right sides";
    EXPECT_TRUE(blueColumns.isEmpty()) << "B has no left or right side";
    ASSERT_EQ(blueRows.size(), 1) << "B's bottom, one pixel high";
    EXPECT_EQ(*blueRows.begin(), maxRedY) << "B's bottom runs on with A's";
    if (const QString shots = qEnvironmentVariable("QV_SHOT_DIR"); !shots.isEmpty())
        ed.grab().save(shots + "/cell-borders.png");
    ed.hide();

    // The model stays as it was.
    const RVDocument back = ed.GetDocument();
    EXPECT_EQ(back.GetItem(0).Table->Cell(0, 1)->VisibleBorders, rvcbBottom);
    EXPECT_EQ(back.GetItem(0).Table->Cell(0, 0)->BorderColor, 0x0000FF);

    // Hiding A's sides through the cell properties takes its frame away.
    RVTableCell plain = *back.GetItem(0).Table->Cell(0, 0);
    plain.VisibleBorders = 0;
    ASSERT_TRUE(ed.SetCellProperties(0, 0, 0, plain));
    const QTextTableCellFormat cf = FirstTable(doc)->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(cf.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);

    // A framed table of the editor's own draws Qt's grid as before.
    RichViewEdit framed;
    framed.LoadDocument(TablePage());
    EXPECT_FALSE(FirstTable(framed.document())->format().borderCollapse());
    EXPECT_FALSE(FirstTable(framed.document())->cellAt(0, 0).format().hasProperty(QTextFormat::TableCellLeftBorder));
}

// Merge, split, insert a row and a column: four undo steps that undo back to the very bytes.
TEST(EditorTables, StructureChangesUndoToTheSameStream)
{
    RichViewEdit ed;
    ed.LoadDocument(TablePage());
    const QByteArray start = ed.SaveRVF();
    ASSERT_TRUE(ed.TableMergeCells(1, 0, 0, 2, 2));
    {
        const RVDocument d = ed.GetDocument();
        const RVTableCell *merged = TableOf(d).Cell(0, 0);
        EXPECT_EQ(merged->RowSpan, 2);
        EXPECT_EQ(merged->ColSpan, 2);
        EXPECT_EQ(TableOf(d).Cell(1, 1), nullptr);
        EXPECT_NE(merged->Doc.GetPlainText().indexOf(QStringLiteral("1,1")), -1) << "covered text moves into the merged cell";
    }
    ASSERT_TRUE(ed.TableSplitCell(1, 1, 1)); // any cell of the merged block names it
    ASSERT_TRUE(ed.TableInsertRows(1, 1));
    ASSERT_TRUE(ed.TableInsertCols(1, 3));
    {
        const RVDocument d = ed.GetDocument();
        EXPECT_EQ(TableOf(d).RowCount(), 4);
        EXPECT_EQ(TableOf(d).ColCount(), 4);
        // Properties stay with their cells; a new row takes the look of the row above.
        EXPECT_EQ(TableOf(d).Cell(2, 2)->ExtraStr.value(1), QStringLiteral("cell 12"));
        EXPECT_EQ(TableOf(d).Cell(1, 0)->Color, TableOf(d).Cell(0, 0)->Color);
        EXPECT_EQ(TableOf(d).ExtraInt.value(7), 70);
    }
    EXPECT_EQ(UndoSteps(ed), 4);
    for (int i = 0; i < 4; ++i)
        ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), start);
}

TEST(EditorTables, RowsColumnsAndPropertiesAreEachOneUndoStep)
{
    RVTable props(1, 1);
    props.BestWidth = -80;
    props.CellPadding = 9;
    props.BorderWidth = 3;
    props.Color = 0x00FF00;
    RVTableCell cellProps;
    cellProps.Color = 0x0000FF;
    cellProps.VAlign = 1;
    cellProps.ExtraInt[3] = 33;
    const struct {
        const char *name;
        bool (*run)(RichViewEdit &, const RVTable &, const RVTableCell &);
        int rows, cols;
    } cases[] = {
        {"row above", [](RichViewEdit &ed, const RVTable &, const RVTableCell &) { return ed.TableInsertRows(1, 0); }, 4, 3},
        {"row below the last", [](RichViewEdit &ed, const RVTable &, const RVTableCell &) { return ed.TableInsertRows(1, 3, 2); }, 5, 3},
        {"column left", [](RichViewEdit &ed, const RVTable &, const RVTableCell &) { return ed.TableInsertCols(1, 0); }, 3, 4},
        {"delete rows", [](RichViewEdit &ed, const RVTable &, const RVTableCell &) { return ed.TableDeleteRows(1, 1, 2); }, 1, 3},
        {"delete a column", [](RichViewEdit &ed, const RVTable &, const RVTableCell &) { return ed.TableDeleteCols(1, 2); }, 3, 2},
        {"table properties", [](RichViewEdit &ed, const RVTable &p, const RVTableCell &) { return ed.SetTableProperties(1, p); }, 3, 3},
        {"cell properties", [](RichViewEdit &ed, const RVTable &, const RVTableCell &c) { return ed.SetCellProperties(1, 1, 1, c); }, 3, 3},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        RichViewEdit ed;
        ed.LoadDocument(TablePage());
        const QByteArray start = ed.SaveRVF();
        ASSERT_TRUE(tc.run(ed, props, cellProps));
        const RVDocument d = ed.GetDocument();
        EXPECT_EQ(TableOf(d).RowCount(), tc.rows);
        EXPECT_EQ(TableOf(d).ColCount(), tc.cols);
        EXPECT_EQ(UndoSteps(ed), 1);
        // What the editor holds saves and loads alike.
        RichViewEdit other;
        other.LoadRVF(ed.SaveRVF());
        EXPECT_EQ(other.SaveRVF(), ed.SaveRVF());
        ed.Undo();
        EXPECT_EQ(ed.SaveRVF(), start);
    }
    RichViewEdit ed;
    ed.LoadDocument(TablePage());
    ed.SetTableProperties(1, props);
    ed.SetCellProperties(1, 1, 1, cellProps);
    const RVDocument d = ed.GetDocument();
    EXPECT_EQ(TableOf(d).BestWidth, -80);
    EXPECT_EQ(TableOf(d).CellPadding, 9);
    EXPECT_EQ(TableOf(d).Color, 0x00FF00);
    EXPECT_EQ(TableOf(d).Cell(1, 1)->Color, 0x0000FF);
    EXPECT_EQ(TableOf(d).Cell(1, 1)->VAlign, 1);
    EXPECT_EQ(TableOf(d).Cell(1, 1)->ExtraInt.value(3), 33);
}

// Blocks that cut through a merged cell, cells outside and a read-only editor are refused.
TEST(EditorTables, BadBlocksAreRefusedWithoutChange)
{
    RichViewEdit ed;
    ed.LoadDocument(TablePage());
    ASSERT_TRUE(ed.TableMergeCells(1, 0, 1, 2, 1)); // (0,1) spans two rows
    const QByteArray merged = ed.SaveRVF();
    EXPECT_FALSE(ed.TableMergeCells(1, 1, 0, 1, 2)) << "a column span over a row-span-covered cell";
    EXPECT_FALSE(ed.TableMergeCells(1, 2, 2, 2, 1));
    EXPECT_FALSE(ed.TableMergeCells(1, 0, 0, 1, 1));
    EXPECT_FALSE(ed.TableSplitCell(1, 2, 2));
    EXPECT_FALSE(ed.TableInsertRows(1, 5));
    EXPECT_FALSE(ed.TableDeleteCols(1, 2, 2));
    EXPECT_THROW(ed.TableInsertRows(0, 0), Exception);
    ed.setReadOnly(true);
    EXPECT_FALSE(ed.TableInsertRows(1, 0));
    EXPECT_EQ(ed.SaveRVF(), merged);
}

// The model refuses the same overlap, so no stream it writes fails to load.
TEST(EditorTables, ModelMergeRefusesSpansOverCoveredCells)
{
    RVTable t(3, 3);
    t.MergeCells(0, 1, 2, 1);
    EXPECT_THROW(t.MergeCells(1, 0, 1, 2), Exception);
    EXPECT_THROW(t.MergeCells(1, 1, 2, 1), Exception);
    EXPECT_EQ(t.Cell(1, 0)->ColSpan, 1);
    t.MergeCells(0, 0, 2, 2); // holds the span whole
    EXPECT_EQ(t.Cell(0, 0)->RowSpan, 2);
    RVDocument d;
    d.AddTable(std::make_unique<RVTable>(t), 0);
    RVDocument back;
    EXPECT_NO_THROW(RVStream::LoadRVF(RVStream::SaveRVF(d), back));
}

// Any cell's editor, and the caret put anywhere.
TEST(EditorTables, CellEditorsForAnyCellAndTheCaretAnywhere)
{
    RichViewEdit ed;
    ed.LoadDocument(TablePage());
    RVEditorBase *cell = ed.CellEditor(1, 2, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetItemText(0), QStringLiteral("2,1"));
    EXPECT_EQ(ed.CellEditor(1, 2, 1), cell);
    cell->SetCaret(0, 2);
    EXPECT_EQ(&ed.InnermostEditor(), cell);
    EXPECT_EQ(cell->GetOffsetInCurrentItem(), 2);
    ed.InsertText(QStringLiteral("!"));
    EXPECT_EQ(cell->GetItemText(0), QStringLiteral("2,!1"));
    EXPECT_THROW(ed.CellEditor(0, 0, 0), Exception);
    EXPECT_THROW(ed.CellEditor(1, 3, 0), Exception);
    ed.TableMergeCells(1, 0, 0, 1, 2);
    EXPECT_EQ(ed.CellEditor(1, 0, 1), nullptr);
}

TEST(EditorVisuals, BackgroundColourPictureAndHitTesting)
{
    RichViewEdit ed;
    ed.setAttribute(Qt::WA_DontShowOnScreen);
    ed.resize(300, 120);
    ed.show();
    RVDocument d = TablePage();
    for (int i = 0; i < 30; ++i)
        d.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
    ed.LoadDocument(d);
    ed.SetBackgroundColor(0x00FFFF); // yellow in BGR
    EXPECT_EQ(ed.palette().color(QPalette::Base), QColor(255, 255, 0));
    QImage tile(4, 4, QImage::Format_ARGB32);
    tile.fill(Qt::blue);
    ed.SetBackgroundPicture(tile);
    EXPECT_FALSE(ed.palette().brush(QPalette::Base).textureImage().isNull());
    ed.SetBackgroundPicture(QImage());
    EXPECT_TRUE(ed.palette().brush(QPalette::Base).textureImage().isNull());

    // After scrolling, the point under a line's caret still names that line's item.
    const int last = ed.ItemCount() - 1;
    ed.SetCaret(last, 2);
    ed.ensureCursorVisible();
    ASSERT_GT(ed.verticalScrollBar()->value(), 0);
    RVEditorBase *editor = nullptr;
    int item = -1, offs = 0;
    ASSERT_TRUE(ed.GetItemAt(ed.cursorRect().center() + QPoint(1, 0), editor, item, offs));
    EXPECT_EQ(editor, static_cast<RVEditorBase *>(&ed));
    EXPECT_EQ(item, last);
    EXPECT_FALSE(ed.GetItemAt(QPoint(290, ed.cursorRect().center().y()), editor, item, offs));
}

TEST(EditorSpelling, MisspelledWordsAreMarkedAndFollowEdits)
{
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("good teh word"), 0, 0);
    std::vector<QString> asked;
    ed.OnSpellingCheck = [&](const QString &word, int, bool &misspelled) {
        asked.push_back(word);
        misspelled = word == QLatin1String("teh") || word == QLatin1String("wrng");
    };
    ed.SetLiveSpelling(true);
    auto marks = [&](const QTextBlock &b) {
        QStringList out;
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out << b.text().mid(r.start, r.length);
        return out;
    };
    EXPECT_EQ(marks(ed.document()->begin()), QStringList{QStringLiteral("teh")});
    ed.SetLinearCaretPos(ed.GetPlainText().size());
    ed.InsertText(QStringLiteral(" wrng"));
    EXPECT_EQ(marks(ed.document()->begin()), (QStringList{QStringLiteral("teh"), QStringLiteral("wrng")}));
    EXPECT_EQ(UndoSteps(ed), 1) << "marks are no edits";

    QString word;
    int start = -1;
    ed.SetLinearCaretPos(6);
    ASSERT_TRUE(ed.GetMisspelledWordAtCaret(word, start));
    EXPECT_EQ(word, QStringLiteral("teh"));
    EXPECT_EQ(start, 5);
    ed.SetLinearCaretPos(1);
    EXPECT_FALSE(ed.GetMisspelledWordAtCaret(word, start));
    ed.SetLiveSpelling(false);
    EXPECT_TRUE(marks(ed.document()->begin()).isEmpty());
}
