#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {
std::shared_ptr<RVStyle> Sheet() { return std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()); }

// Paragraph "Hello " (Normal) + "World" (Heading), paragraph "second" (Normal).
RVDocument ThreeItems()
{
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("Hello "), 0, 0);
    d.AddNL(QStringLiteral("World"), 1, -1);
    d.AddNL(QStringLiteral("second"), 0, 0);
    return d;
}
} // namespace

TEST(RichViewEdit, HiddenEditorRoundTripsEveryItemKindByteExact)
{
    RichViewEdit ed;
    ASSERT_FALSE(ed.isVisible());
    const QByteArray stored = RVStream::SaveRVF(MakeFullDocument());
    ed.LoadRVF(stored);
    EXPECT_EQ(ed.SaveRVF(), stored);
    EXPECT_FALSE(ed.Modified());
    // Two adjacent links of one style but different tags stay two items.
    const RVDocument doc = ed.GetDocument();
    EXPECT_EQ(doc.GetItemText(2), QStringLiteral("link"));
    EXPECT_EQ(doc.GetItemText(3), QStringLiteral("link"));
    EXPECT_EQ(doc.GetItemTag(3), QStringLiteral("18"));
}

TEST(RichViewEdit, EmptyDocumentHasNoItemsToPutTheCaretAt)
{
    RichViewEdit ed;
    EXPECT_EQ(ed.ItemCount(), 0);
    EXPECT_EQ(ed.GetCurrentItemNo(), -1);
    // Caret before item 0 fails on an empty document (the caller logs it) ...
    EXPECT_THROW(ed.SetSelectionBounds(0, 0, 0, 0), Exception);
    // ... and at the end of a filled one goes after the last item.
    ed.LoadDocument(ThreeItems());
    const int last = ed.ItemCount() - 1;
    ed.SetSelectionBounds(last, ed.GetOffsAfterItem(last), last, ed.GetOffsAfterItem(last));
    EXPECT_EQ(ed.GetCurrentItemNo(), 2);
    EXPECT_EQ(ed.GetOffsetInCurrentItem(), 6);
    EXPECT_FALSE(ed.SelectionExists());
    ed.SetSelectionBounds(0, 0, 0, 0);
    EXPECT_EQ(ed.GetLinearCaretPos(), 0);
}

TEST(RichViewEdit, LinearPositionsCountBreaksAndMapBothWays)
{
    RichViewEdit ed;
    ed.LoadDocument(ThreeItems());
    struct Case { int linear, item, offset; };
    // "Hello " 0-6, "World" 6-11, paragraph break 1, "second" 12-18.
    const Case cases[] = {{0, 0, 0}, {3, 0, 3}, {6, 0, 6}, {7, 1, 1}, {11, 1, 5}, {12, 2, 0}, {18, 2, 6}};
    for (const Case &c : cases) {
        int item, offs;
        ed.LinearToItem(c.linear, item, offs);
        EXPECT_EQ(item, c.item) << c.linear;
        EXPECT_EQ(offs, c.offset) << c.linear;
        EXPECT_EQ(ed.ItemToLinear(c.item, c.offset), c.linear);
    }
    ed.SetLinearSelection(2, 10);
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("llo World\r\n"));
    int start, len;
    ed.GetLinearSelection(start, len);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(len, 10);
}

TEST(RichViewEdit, SearchIgnoresCaseButNotItemBoundaries)
{
    RichViewEdit ed;
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("xABCx "), 0, 0);
    d.AddNL(QStringLiteral("ab"), 0, -1);
    d.AddNL(QStringLiteral("c"), 1, -1); // split between differently formatted items
    d.AddNL(QStringLiteral(" tail abc"), 0, 0);
    ed.LoadDocument(d);
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("abc"), rvseoDown));
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("ABC"));
    EXPECT_EQ(ed.GetLinearCaretPos(), 4) << "caret at the end of the match";
    ASSERT_TRUE(ed.SearchText(QStringLiteral("abc"), rvseoDown));
    EXPECT_EQ(ed.GetCurrentItemNo(), 3) << "the split occurrence is skipped";
    EXPECT_FALSE(ed.SearchText(QStringLiteral("abc"), rvseoDown));
    EXPECT_TRUE(ed.SearchText(QStringLiteral("ABC"), 0)) << "searching up finds the last match again";
    ed.SetLinearCaretPos(0);
    EXPECT_FALSE(ed.SearchText(QStringLiteral("abc"), rvseoDown | rvseoMatchCase | rvseoWholeWord) && ed.GetCurrentItemNo() == 0);
    // Outside the code page: matched as given.
    RVDocument u(Sheet());
    u.AddNL(QStringLiteral("a\u266Ab\u25D9c"), 11, 0);
    ed.LoadDocument(u);
    EXPECT_TRUE(ed.SearchText(QStringLiteral("\u25D9"), rvseoDown));
}

TEST(RichViewEdit, CellEditorKeepsSelectionWalksInsideItsCell)
{
    RichViewEdit ed;
    RVDocument d(Sheet());
    d.AddNL(QStringLiteral("before"), 0, 0);
    auto t = std::make_unique<RVTable>(2, 2);
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("a1"), 0, 0);
    t->Cell(0, 1)->Doc.AddNL(QStringLiteral("link"), 4, 0);
    t->Cell(0, 1)->Doc.GetItem(0).Tag = QStringLiteral("7");
    t->Cell(1, 0)->Doc.AddNL(QStringLiteral("b1"), 0, 0);
    t->Cell(1, 1)->Doc.AddNL(QStringLiteral("b2"), 0, 0);
    d.AddTable(std::move(t));
    d.AddNL(QStringLiteral("after"), 0, 0);
    ed.LoadDocument(d);
    ASSERT_EQ(ed.ItemCount(), 3);
    EXPECT_EQ(ed.GetItemStyle(1), rvsTable);
    EXPECT_EQ(ed.InplaceEditor(), nullptr);

    ASSERT_TRUE(ed.SearchText(QStringLiteral("link"), rvseoDown));
    EXPECT_EQ(ed.GetCurrentItemNo(), 1) << "the outer editor's caret item is the table";
    int row = -1, col = -1;
    ASSERT_TRUE(ed.GetEditedCell(row, col));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
    RVEditorBase *cell = ed.InplaceEditor();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(&ed.InnermostEditor(), cell);
    EXPECT_EQ(cell->ItemCount(), 1);
    EXPECT_EQ(cell->GetItemTag(0), QStringLiteral("7"));
    EXPECT_EQ(cell->GetCurrentTextStyle(), 4);
    // Walks left and right past the cell's ends stay in the cell.
    cell->SetLinearSelection(-3, 2);
    EXPECT_EQ(cell->GetLinearCaretPos(), 0);
    cell->SetLinearSelection(0, 100);
    EXPECT_EQ(cell->GetSelText(), QStringLiteral("link"));
    cell->SetLinearCaretPos(100);
    EXPECT_EQ(cell->GetLinearCaretPos(), 4);
    EXPECT_EQ(ed.InplaceEditor(), cell);
}

TEST(RichViewEdit, TypingFollowsStylesAndProtection)
{
    auto sheet = Sheet();
    RVTextStyle variable;
    variable.StyleName = QStringLiteral("var");
    variable.Unicode = true;
    variable.Protection = rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking;
    const int varStyle = sheet->TextStyles.Add(variable);
    RVDocument d(sheet);
    d.AddNL(QStringLiteral("Hi "), 0, 0);
    d.AddNL(QStringLiteral("[$TITLE]"), varStyle, -1);
    RichViewEdit ed;
    ed.LoadDocument(d);

    // Inside the protected item nothing can be typed or deleted.
    ed.SetSelectionBounds(1, 3, 1, 3);
    EXPECT_EQ(ed.CurTextStyleNo(), varStyle);
    QTest::keyClicks(&ed, QStringLiteral("zz"));
    QTest::keyClick(&ed, Qt::Key_Backspace);
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("[$TITLE]"));
    // At its end typed text is an item of its own.
    ed.SetSelectionBounds(1, 8, 1, 8);
    EXPECT_TRUE(ed.InsertText(QStringLiteral("!")));
    ASSERT_EQ(ed.ItemCount(), 3);
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("[$TITLE]"));
    // Typing after plain text of the current style extends that item.
    ed.SetSelectionBounds(0, 1, 0, 1);
    ed.SetCurTextStyleNo(0);
    QTest::keyClicks(&ed, QStringLiteral("ey"));
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("Heyi "));
    // Applying a style leaves the style-protected item alone.
    ed.SelectAll();
    ed.ApplyTextStyle(3);
    EXPECT_EQ(ed.GetItemStyle(0), 3);
    EXPECT_EQ(ed.GetItemStyle(1), varStyle);
    // Deleting the whole protected item is allowed (no delete protection).
    ed.SetSelectionBounds(1, 0, 1, 8);
    EXPECT_TRUE(ed.DeleteSelection());
    EXPECT_EQ(ed.GetPlainText(), QStringLiteral("Heyi !"));

    ed.setReadOnly(true);
    EXPECT_FALSE(ed.InsertText(QStringLiteral("x")));
}

TEST(RichViewEdit, InsertOperationsAndStyleMerging)
{
    RichViewEdit ed;
    ed.LoadDocument(ThreeItems());
    ed.SetSelectionBounds(0, 6, 0, 6);
    RVDocument src(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVTextStyle red;
    red.Color = kColorRed;
    src.Style().TextStyles.Add(red);
    src.AddNL(QStringLiteral("red"), 1, 0);
    const int before = ed.Style().TextStyles.Count();
    ASSERT_TRUE(ed.InsertRVFFromStream(RVStream::SaveRVF(src)));
    EXPECT_EQ(ed.Style().TextStyles.Count(), before + 1);
    const RVDocument doc = ed.GetDocument();
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("red"));
    EXPECT_EQ(ed.Style().TextStyles[doc.GetItemStyle(1)].Color, kColorRed);
    EXPECT_EQ(doc.GetItemText(2), QStringLiteral("World"));

    TestButton::Register();
    auto button = std::make_unique<TestButton>();
    button->SetProperty(QStringLiteral("Caption"), QStringLiteral("OK"));
    ASSERT_TRUE(ed.InsertControl(QStringLiteral("OK"), std::move(button)));
    ASSERT_TRUE(ed.InsertPicture(QStringLiteral("p.png"), RVPicture::FromData(PngBytes(2, 2, qRgb(1, 2, 3)))));
    ASSERT_TRUE(ed.InsertLineBreak());
    ASSERT_TRUE(ed.InsertText(QStringLiteral("x")));
    ASSERT_TRUE(ed.InsertPageBreak());
    const RVDocument after = ed.GetDocument();
    EXPECT_EQ(after.GetItemStyle(2), rvsControl);
    EXPECT_EQ(ed.GetItemControl(2)->StringProp(QStringLiteral("Caption")), QStringLiteral("OK"));
    EXPECT_EQ(after.GetItemStyle(3), rvsPicture);
    EXPECT_TRUE(after.GetItem(4).LineBreak);
    EXPECT_EQ(after.GetItemStyle(5), rvsPageBreak);
    // Everything survives the stream.
    RVDocument back;
    RVStream::LoadRVF(ed.SaveRVF(), back);
    EXPECT_TRUE(back == ed.GetDocument());
}

TEST(RichViewEdit, UndoRedoModifiedAndUndoLimitZero)
{
    RichViewEdit ed;
    ed.LoadDocument(ThreeItems());
    EXPECT_FALSE(ed.Modified());
    int changes = 0;
    ed.OnChange = [&] { ++changes; };
    ed.SetSelectionBounds(2, 6, 2, 6);
    ed.InsertText(QStringLiteral(" more"));
    EXPECT_TRUE(ed.Modified());
    EXPECT_GT(changes, 0);
    ed.Undo();
    EXPECT_EQ(ed.GetItemText(2), QStringLiteral("second"));
    ed.Redo();
    EXPECT_EQ(ed.GetItemText(2), QStringLiteral("second more"));
    ed.SetUndoLimit(0);
    ed.InsertText(QStringLiteral("!"));
    ed.Undo();
    EXPECT_EQ(ed.GetItemText(2), QStringLiteral("second more!"));
}

TEST(RichViewEdit, ClipboardCarriesTheStreamAndPasteCanBeVetoed)
{
    RichViewEdit ed;
    ed.LoadDocument(ThreeItems());
    ed.SetSelectionBounds(1, 0, 1, 5);
    ed.Copy();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("World"));
    ASSERT_TRUE(mime->hasFormat(RichViewEdit::RVFMimeType()));

    RichViewEdit other;
    other.LoadText(QStringLiteral("x"), 0, 0);
    other.SetSelectionBounds(0, 1, 0, 1);
    bool asked = false;
    other.OnPaste = [&](const QMimeData &, bool &doDefault) { asked = true; doDefault = false; };
    other.Paste();
    EXPECT_TRUE(asked);
    EXPECT_EQ(other.GetPlainText(), QStringLiteral("x"));
    other.OnPaste = nullptr;
    other.Paste();
    ASSERT_EQ(other.ItemCount(), 2);
    EXPECT_EQ(other.GetItemText(1), QStringLiteral("World"));
    EXPECT_TRUE(other.Style().TextStyles[other.GetItemStyle(1)].IsBold()) << "formatting came with the stream";
}

TEST(RichViewEdit, EventsForStyleChangeJumpAndControls)
{
    // Mouse positions need a laid-out editor; it is shown off screen.
    RichViewEdit ed;
    ed.setAttribute(Qt::WA_DontShowOnScreen);
    ed.resize(400, 200);
    ed.show();
    int styleChanges = 0;
    ed.OnCurTextStyleChanged = [&] { ++styleChanges; };
    RVDocument d = ThreeItems();
    d.AddNL(QStringLiteral("link text"), 4, 0);
    d.GetItem(3).Tag = QStringLiteral("99");
    d.AddControl(QStringLiteral("c"), std::make_unique<RVOpaqueControl>(QStringLiteral("TX"), QByteArray("1")), -1);
    std::vector<int> actions;
    ed.OnControlAction = [&](RVControlAction a, int, RVControl *) { actions.push_back(a); };
    ed.LoadRVF(RVStream::SaveRVF(d));
    EXPECT_EQ(actions, std::vector<int>{rvcaAfterRVFLoad});
    ed.SaveRVF();
    EXPECT_EQ(actions.back(), rvcaAfterRVFSave);

    ed.SetSelectionBounds(1, 2, 1, 2);
    EXPECT_EQ(ed.CurTextStyleNo(), 1);
    EXPECT_GT(styleChanges, 0);

    int jumped = -1;
    ed.OnJump = [&](RVEditorBase &, int item) { jumped = item; };
    ed.SetSelectionBounds(3, 2, 3, 2);
    const QPoint p = ed.cursorRect().center();
    QTest::mouseClick(ed.viewport(), Qt::LeftButton, Qt::ControlModifier, p);
    EXPECT_EQ(jumped, 3);
    EXPECT_EQ(ed.GetCurrentTag(), QStringLiteral("99"));

    ed.Clear();
    EXPECT_EQ(actions.back(), rvcaDestroy);
}

namespace {
// Every item fact of a scope through the accessors, as one line per item.
QStringList ItemFacts(const RVEditorBase &scope)
{
    QStringList out;
    for (int i = 0; i < scope.ItemCount(); ++i)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(scope.GetItemStyle(i))
                   .arg(scope.GetItemText(i), scope.GetItemTag(i))
                   .arg(scope.GetItemPara(i))
                   .arg(scope.IsParaStart(i))
                   .arg(scope.IsFromNewLine(i));
    return out;
}
QStringList DocumentFacts(const RVDocument &doc)
{
    QStringList out;
    for (int i = 0; i < doc.ItemCount(); ++i)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(doc.GetItemStyle(i))
                   .arg(doc.GetItemText(i), doc.GetItemTag(i))
                   .arg(doc.GetItemPara(i))
                   .arg(doc.IsParaStart(i))
                   .arg(doc.IsFromNewLine(i));
    return out;
}
} // namespace

// The item accessors read the document once for a walk over all items, not once per item,
// and follow every change: a tag set, typing, undo, a cell's items.
TEST(RichViewEdit, ItemAccessorsReadTheDocumentOnceAndFollowChanges)
{
    RichViewEdit ed;
    RVDocument big(Sheet());
    for (int i = 0; i < 300; ++i) {
        big.AddNL(QStringLiteral("plain %1 ").arg(i), 0, i % 3 == 0 ? 0 : -1);
        big.AddNL(QStringLiteral("link %1").arg(i), 1, -1);
        big.Items().back().Tag = QStringLiteral("page%1.htm").arg(i);
    }
    ed.LoadDocument(big);
    const int before = ed.Mapping().Reads();
    const QStringList facts = ItemFacts(ed);
    EXPECT_LE(ed.Mapping().Reads() - before, 1) << "one read for the whole walk";
    EXPECT_EQ(facts, DocumentFacts(ed.Mapping().Read()));

    // Tags set one by one, as the link conversion of an import does: no read per tag.
    const int tagsBefore = ed.Mapping().Reads();
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (!ed.GetItemTag(i).isEmpty())
            ed.SetItemTagEd(i, QString::number(1000 + i));
    EXPECT_LE(ed.Mapping().Reads() - tagsBefore, 2);
    EXPECT_EQ(ItemFacts(ed), DocumentFacts(ed.Mapping().Read()));
    EXPECT_EQ(ed.GetItemTag(1), QStringLiteral("1001"));
    EXPECT_EQ(ed.GetDocument().GetItemTag(3), QStringLiteral("1003"));

    // Typing, undo and a tag that makes two runs of one item alike.
    ed.SetSelectionBounds(0, 2, 0, 2);
    ed.InsertText(QStringLiteral("XY"));
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("plXYain 0 "));
    EXPECT_EQ(ItemFacts(ed), DocumentFacts(ed.Mapping().Read()));
    ed.Undo();
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("plain 0 "));
    ed.Undo();
    EXPECT_EQ(ed.GetItemTag(599), QStringLiteral("page299.htm")) << "the last tag set is undone";
    EXPECT_EQ(ItemFacts(ed), DocumentFacts(ed.Mapping().Read()));

    // Cells: each cell's items, and the document's, stay right after a tag set in a cell.
    ed.LoadRVF(RVStream::SaveRVF(MakeFullDocument()));
    int table = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemStyle(i) == rvsTable)
            table = i;
    ASSERT_GE(table, 0);
    RVEditorBase *cell = ed.CellEditor(table, 0, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetItemText(0), QStringLiteral("cell 0,1"));
    cell->SetItemTagEd(0, QStringLiteral("77"));
    EXPECT_EQ(cell->GetItemTag(0), QStringLiteral("77"));
    EXPECT_EQ(ed.GetDocument().Items()[size_t(table)].Table->Cell(0, 1)->Doc.GetItemTag(0), QStringLiteral("77"));
    EXPECT_EQ(ItemFacts(ed), DocumentFacts(ed.Mapping().Read()));
    EXPECT_EQ(ItemFacts(*cell), DocumentFacts(ed.Mapping().Read(cell->Scope())));
}

// A format that finds every format current keeps what was read of the positions (a caret put
// at the start after it does not read the page again); one that changes formats reads anew.
TEST(RichViewEdit, FormatKeepsThePositionsReadUnlessItChangesFormats)
{
    RichViewEdit ed;
    RVDocument doc(Sheet());
    for (int i = 0; i < 50; ++i) {
        doc.AddNL(QStringLiteral("plain %1 ").arg(i), 0, 0);
        doc.AddNL(QStringLiteral("link %1").arg(i), 1, -1);
    }
    ed.LoadDocument(doc);
    ASSERT_EQ(ed.ItemCount(), 100);
    const int before = ed.Mapping().Reads();
    ed.Format();
    ed.SetSelectionBounds(0, 0, 0, 0);
    EXPECT_EQ(ed.ItemCount(), 100);
    EXPECT_EQ(ed.Mapping().Reads(), before);
    EXPECT_EQ(ItemFacts(ed), DocumentFacts(ed.Mapping().Read()));

    ed.Style().TextStyles[1].Size += 4;
    ed.Format();
    ed.SetSelectionBounds(3, 2, 3, 2);
    EXPECT_EQ(ed.GetCurrentItemNo(), 3);
    EXPECT_EQ(ed.GetOffsetInCurrentItem(), 2);
    EXPECT_EQ(ItemFacts(ed), DocumentFacts(ed.Mapping().Read()));
}
