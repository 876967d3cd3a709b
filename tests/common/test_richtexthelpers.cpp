/*
 * Tests text replacement and the removal of empty text items on documents built in memory, without
 * an editor. Each case adds items with AddNL, lets one helper change the document in place and
 * reads the items back by index. Tables count as items too, so the cases also look into the
 * documents held by their cells.
 */
#include "common/qv_RichTextHelpers.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

namespace {

// "a [$X] b" and "[$X][$X]" at the top level, and "[$X]" in the middle cell of a 1x2
// table whose other cell is merged away.
qv::RVDocument DocWithTable()
{
    qv::RVDocument doc;
    doc.AddNL(QStringLiteral("a [$X] b"), 0, 0);
    auto table = std::make_unique<qv::RVTable>(2, 2, doc.StylePtr());
    // The expected total of 4 is one hit in item 0, one in this cell and two in the last item. The
    // lower-case [$x] in the second row must not count, since this search respects case.
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell [$X]"), 0, 0);
    table->MergeCells(1, 0, 1, 2);
    table->Cell(1, 0)->Doc.AddNL(QStringLiteral("[$x] lower"), 0, 0);
    doc.AddTable(std::move(table), 0);
    doc.AddNL(QStringLiteral("[$X][$X]"), 0, 0);
    return doc;
}

TEST(ReplaceTextInRVData, ReplacesInItemsAndCellsWithCase)
{
    qv::RVDocument doc = DocWithTable();
    EXPECT_EQ(qv::ReplaceTextInRVData(doc, QStringLiteral("[$X]"), QStringLiteral("{y}")), 4);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("a {y} b"));
    EXPECT_EQ(doc.GetItemText(2), QStringLiteral("{y}{y}"));
    qv::RVTable *t = doc.GetTable(1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Changed);
    EXPECT_EQ(t->Cell(0, 0)->Doc.GetItemText(0), QStringLiteral("cell {y}"));
    EXPECT_EQ(t->Cell(1, 0)->Doc.GetItemText(0), QStringLiteral("[$x] lower"));

    qv::RVDocument untouched = DocWithTable();
    // A search without hits must leave Changed false, and an empty search text gives 0 instead of
    // matching everywhere.
    EXPECT_EQ(qv::ReplaceTextInRVData(untouched, QStringLiteral("zzz"), QStringLiteral("q")), 0);
    EXPECT_FALSE(untouched.GetTable(1)->Changed);
    EXPECT_EQ(qv::ReplaceTextInRVData(untouched, QString(), QStringLiteral("q")), 0);
}

TEST(ReplaceTextInRVData, EndsWhenTheReplacementHoldsTheSearchText)
{
    qv::RVDocument doc;
    doc.AddNL(QStringLiteral("x-x"), 0, 0);
    // Each x becomes [x], which holds an x again, so the search has to go on behind the inserted
    // text or it would never end.
    EXPECT_EQ(qv::ReplaceTextInRVData(doc, QStringLiteral("x"), QStringLiteral("[x]")), 2);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("[x]-[x]"));
}

TEST(RemoveEmptyTextItems, DeletesEmptyParagraphStartsButKeepsTheLastItem)
{
    qv::RVDocument doc;
    doc.AddNL(QString(), 0, 0);
    doc.AddNL(QStringLiteral("text"), 0, 0);
    doc.AddNL(QString(), 0, 0);
    doc.AddNL(QStringLiteral("tail"), 0, -1); // continues the empty paragraph
    auto table = std::make_unique<qv::RVTable>(1, 1, doc.StylePtr());
    table->Cell(0, 0)->Doc.AddNL(QString(), 0, 0);
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("in cell"), 0, 0);
    doc.AddTable(std::move(table), 0);
    qv::RemoveEmptyTextItems(doc);
    // Items 0 and 2 go, which moves the table from index 4 to 2. Since tail continued a removed
    // paragraph start, it must become a start itself, or it would join the paragraph of "text".
    ASSERT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(doc.GetItemText(0), QStringLiteral("text"));
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("tail"));
    EXPECT_TRUE(doc.IsParaStart(1));
    const qv::RVDocument &cell = doc.GetTable(2)->Cell(0, 0)->Doc;
    ASSERT_EQ(cell.ItemCount(), 1);
    EXPECT_EQ(cell.GetItemText(0), QStringLiteral("in cell"));

    qv::RVDocument single;
    single.AddNL(QString(), 0, 0);
    qv::RemoveEmptyTextItems(single);
    // The sole item stays even though it is empty.
    EXPECT_EQ(single.ItemCount(), 1);
}

} // namespace
