// Controls as objects the owner talks to: loading by insert and paste, saving a written
// copy, clicks naming the innermost editor, resizing and extra properties as undo steps.

#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// A hot image as the system has it: a stored file name and a picture that lives only while
// the page is shown (a member Clone copies and the stream skips).
class TestHotImage : public RVControl {
public:
    static inline const QString kClass = QStringLiteral("TTestHotImage");
    TestHotImage() : RVControl(kClass)
    {
        DeclareProperty(QStringLiteral("ImageName"), QString());
        DeclareProperty(QStringLiteral("Picture"), QByteArray());
        DeclareProperty(QStringLiteral("Width"), qlonglong(40));
        DeclareProperty(QStringLiteral("Height"), qlonglong(30));
    }
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TestHotImage>(*this); }
    void Paint(QPainter &painter, const QRectF &rect) const override
    {
        ++Painted;
        painter.fillRect(rect, Dressed ? Qt::green : Qt::red);
    }
    bool Dressed = false; // transient: set by the owner after a load
    mutable int Painted = 0;
    static void Register()
    {
        RVControlRegistry::Instance().RegisterClass(kClass, [] { return std::make_unique<TestHotImage>(); });
    }
};

// Text, a hot image, then a 1x2 table whose second cell holds a button: two controls.
RVDocument TwoControls()
{
    TestButton::Register();
    TestHotImage::Register();
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument d(style);
    d.AddNL(QStringLiteral("see "), 0, 0);
    auto img = std::make_unique<TestHotImage>();
    img->SetProperty(QStringLiteral("ImageName"), QStringLiteral("a.png"));
    d.AddControl(QStringLiteral("img"), std::move(img), -1);
    auto table = std::make_unique<RVTable>(1, 2, style);
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("left"), 0, 0);
    table->Cell(0, 1)->Doc.AddNL(QStringLiteral("x "), 0, 0);
    table->Cell(0, 1)->Doc.AddControl(QStringLiteral("btn"), std::make_unique<TestButton>(), -1);
    d.AddTable(std::move(table), 0);
    d.AddNL(QStringLiteral("end"), 0, 0);
    return d;
}

struct Loaded {
    std::vector<QString> classes;
    void Attach(RichViewEdit &ed)
    {
        ed.OnControlAction = [this](RVControlAction a, int, RVControl *c) {
            if (a == rvcaAfterRVFLoad)
                classes.push_back(c->ClassName());
        };
    }
};

// A shown editor, so that mouse positions mean something.
void Show(RichViewEdit &ed)
{
    ed.setAttribute(Qt::WA_DontShowOnScreen);
    ed.resize(600, 400);
    ed.show();
}

// A control item's box on screen, from the caret rectangles before and after it (controls
// stand on the line's bottom).
QRect ControlBox(RichViewEdit &ed, RVEditorBase &e, int itemNo)
{
    e.SetCaret(itemNo, 0);
    const QRect a = ed.cursorRect();
    e.SetCaret(itemNo, 1);
    const QRect b = ed.cursorRect();
    const int h = e.GetItemControl(itemNo)->Size().height();
    return QRect(QPoint(a.left(), a.bottom() + 1 - h), QPoint(b.left() - 1, a.bottom()));
}

QPoint ControlPoint(RichViewEdit &ed, RVEditorBase &e, int itemNo) { return ControlBox(ed, e, itemNo).center(); }

} // namespace

// Controls arriving by insert, append or paste are told rvcaAfterRVFLoad once each, inside
// tables too; a control inserted by command is not (its inserter dressed it).
TEST(EditorControls, InsertAppendAndPasteRaiseAfterLoadForWhatTheyBring)
{
    const QByteArray stream = RVStream::SaveRVF(TwoControls());
    const std::vector<QString> both{TestHotImage::kClass, TestButton::kClass};
    const struct {
        const char *name;
        void (*run)(RichViewEdit &, const QByteArray &);
    } cases[] = {
        {"InsertRVFFromStream", [](RichViewEdit &ed, const QByteArray &s) { ASSERT_TRUE(ed.InsertRVFFromStream(s)); }},
        {"AppendRVF", [](RichViewEdit &ed, const QByteArray &s) { ed.AppendRVF(s); }},
        {"Paste", [](RichViewEdit &ed, const QByteArray &s) {
             auto *mime = new QMimeData;
             mime->setData(RichViewEdit::RVFMimeType(), s);
             QApplication::clipboard()->setMimeData(mime);
             ed.Paste();
         }},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        RichViewEdit ed;
        ed.LoadText(QStringLiteral("start"), 0, 0);
        ed.SetLinearCaretPos(5);
        Loaded loaded;
        loaded.Attach(ed);
        tc.run(ed, stream);
        EXPECT_EQ(loaded.classes, both);
        EXPECT_NE(ed.GetPlainText().indexOf(QStringLiteral("left")), -1);
    }
    RichViewEdit ed;
    Loaded loaded;
    loaded.Attach(ed);
    ed.InsertControl(QStringLiteral("b"), std::make_unique<TestButton>());
    EXPECT_TRUE(loaded.classes.empty());
    // An empty editor takes an appended stream as its content.
    ed.Clear();
    ed.AppendRVF(stream);
    RichViewEdit same;
    same.LoadRVF(stream);
    EXPECT_EQ(ed.ItemCount(), same.ItemCount());
    EXPECT_EQ(ed.GetPlainText(), same.GetPlainText());
}

// Before saving, the handler works on the copy being written: the picture it drops never
// reaches the stream, while the control on the page keeps it and its transient state.
TEST(EditorControls, BeforeSaveActsOnTheWrittenCopy)
{
    const QByteArray picture = PngBytes(8, 8, qRgb(1, 2, 3));
    RichViewEdit ed;
    Show(ed);
    ed.OnControlAction = [&](RVControlAction a, int, RVControl *c) {
        if (c->ClassName() != TestHotImage::kClass)
            return;
        if (a == rvcaAfterRVFLoad) {
            c->SetProperty(QStringLiteral("Picture"), picture);
            static_cast<TestHotImage *>(c)->Dressed = true;
        } else if (a == rvcaBeforeRVFSave) {
            c->SetProperty(QStringLiteral("Picture"), QByteArray());
        }
    };
    ed.LoadRVF(RVStream::SaveRVF(TwoControls()));
    auto *live = static_cast<TestHotImage *>(ed.GetItemControl(1));
    ASSERT_TRUE(live->Dressed);
    const QByteArray saved = ed.SaveRVF();
    EXPECT_EQ(saved.indexOf(picture), -1);
    EXPECT_EQ(live, ed.GetItemControl(1));
    EXPECT_EQ(live->Property(QStringLiteral("Picture")).toByteArray(), picture);
    EXPECT_TRUE(live->Dressed);
    live->Painted = 0;
    ed.viewport()->repaint();
    EXPECT_GT(live->Painted, 0);

    // The same for a document saved by the stream directly.
    RVDocument doc = TwoControls();
    doc.GetControl(1)->SetProperty(QStringLiteral("Picture"), picture);
    RVSaveOptions opt;
    opt.OnControlAction = ed.OnControlAction;
    EXPECT_EQ(RVStream::SaveRVF(doc, opt).indexOf(picture), -1);
    EXPECT_EQ(doc.GetControl(1)->Property(QStringLiteral("Picture")).toByteArray(), picture);
    // A clone copies the transient state.
    EXPECT_TRUE(static_cast<TestHotImage &>(*live->Clone()).Dressed);
}

// Clicks on a control name the innermost editor and the control; double-clicking text
// names the item clicked.
TEST(EditorControls, ClicksNameTheInnermostEditorAndTheControl)
{
    RichViewEdit ed;
    Show(ed);
    ed.LoadDocument(TwoControls());
    const int table = 2;
    RVEditorBase *cell = ed.CellEditor(table, 0, 1);
    ASSERT_NE(cell, nullptr);
    RVControl *button = cell->GetItemControl(1);
    ASSERT_NE(button, nullptr);

    RVEditorBase *clickedIn = nullptr;
    int clickedItem = -1;
    RVControl *clicked = nullptr;
    int clicks = 0, doubles = 0;
    ed.OnControlClick = [&](RVEditorBase &e, int itemNo, RVControl *c) {
        ++clicks;
        clickedIn = &e;
        clickedItem = itemNo;
        clicked = c;
    };
    ed.OnControlDblClick = [&](RVEditorBase &e, int itemNo, RVControl *c) {
        ++doubles;
        clickedIn = &e;
        clickedItem = itemNo;
        clicked = c;
    };
    const QPoint inCell = ControlPoint(ed, *cell, 1);
    ed.SetCaret(0, 0);
    QTest::mouseDClick(ed.viewport(), Qt::LeftButton, {}, inCell);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clickedIn, cell);
    EXPECT_EQ(clickedIn->Scope().Row, 0);
    EXPECT_EQ(clickedIn->Scope().Col, 1);
    EXPECT_EQ(clickedItem, 1);
    EXPECT_EQ(clicked, button);

    clicks = 0;
    const QPoint top = ControlPoint(ed, ed, 1);
    QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, top);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedIn, static_cast<RVEditorBase *>(&ed));
    EXPECT_EQ(clicked, ed.GetItemControl(1));
    // The click selects the control.
    int start = -1, length = 0;
    ed.GetLinearSelection(start, length);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 1);

    // Hit testing and mouse moves report cell items too.
    RVEditorBase *at = nullptr;
    int item = -1, offs = 0;
    ASSERT_TRUE(ed.GetItemAt(inCell, at, item, offs));
    EXPECT_EQ(at, cell);
    EXPECT_EQ(item, 1);
    RVEditorBase *moved = nullptr;
    int movedItem = -2;
    ed.OnRVMouseMove = [&](RVEditorBase *e, int itemNo) {
        moved = e;
        movedItem = itemNo;
    };
    QMouseEvent move(QEvent::MouseMove, QPointF(inCell), ed.viewport()->mapToGlobal(QPointF(inCell)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(ed.viewport(), &move);
    EXPECT_EQ(moved, cell);
    EXPECT_EQ(movedItem, 1);

    // A double click on a word names its item.
    int wordItem = -1;
    QString word;
    ed.OnRVDblClick = [&](RVEditorBase &, int itemNo, const QString &w, int) {
        wordItem = itemNo;
        word = w;
    };
    ed.SetCaret(3, 1);
    QTest::mouseDClick(ed.viewport(), Qt::LeftButton, {}, ed.cursorRect().center());
    EXPECT_EQ(wordItem, 3);
    EXPECT_EQ(word, QStringLiteral("end"));
    EXPECT_TRUE(ed.SelectControl(button));
    EXPECT_EQ(&ed.InnermostEditor(), cell);
    EXPECT_FALSE(ed.SelectControl(nullptr));
}

// ResizeControl records nothing for the present size; another size is one undo step, also
// inside a cell, and the mouse resizes controls marked resizable.
TEST(EditorControls, ResizeIsOneUndoStepAndOnlyForANewSize)
{
    RichViewEdit ed;
    Show(ed);
    ed.LoadDocument(TwoControls());
    int resized = 0;
    ed.OnControlResized = [&](RVEditorBase &, int, RVControl *) { ++resized; };
    RVControl *img = ed.GetItemControl(1);
    EXPECT_FALSE(ed.ResizeControl(1, 40, 30));
    EXPECT_EQ(UndoSteps(ed), 0);
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(resized, 0);

    EXPECT_TRUE(ed.ResizeControl(1, 80, 50));
    EXPECT_EQ(img->Size(), QSize(80, 50));
    EXPECT_EQ(UndoSteps(ed), 1);
    EXPECT_TRUE(ed.Modified());
    EXPECT_EQ(resized, 1);
    ed.Undo();
    EXPECT_EQ(img->Size(), QSize(40, 30));
    ed.Redo();
    EXPECT_EQ(img->Size(), QSize(80, 50));
    EXPECT_EQ(ed.GetItemControl(1), img);

    RVEditorBase *cell = ed.CellEditor(2, 0, 1);
    EXPECT_TRUE(cell->ResizeControl(1, 100, 40));
    EXPECT_EQ(cell->GetItemControl(1)->Size(), QSize(100, 40));
    EXPECT_THROW(ed.ResizeControl(0, 1, 1), Exception);

    // Mouse: select the image, mark it resizable, drag its bottom-right handle.
    const int steps = UndoSteps(ed);
    ed.SetSelectionBounds(1, 0, 1, 1);
    ed.SetCurrentItemExtraIntProperty(rvepResizable, 1);
    EXPECT_EQ(UndoSteps(ed), steps + 1);
    int resizable = 0;
    ASSERT_TRUE(ed.GetCurrentItemExtraIntProperty(rvepResizable, resizable));
    EXPECT_EQ(resizable, 1);
    const QPoint corner = ControlBox(ed, ed, 1).bottomRight();
    ed.SetSelectionBounds(1, 0, 1, 1);
    QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, corner);
    QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(20, 10)), ed.viewport()->mapToGlobal(corner + QPoint(20, 10)),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(ed.viewport(), &move);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, corner + QPoint(20, 10));
    EXPECT_EQ(img->Size(), QSize(100, 60));
    EXPECT_EQ(UndoSteps(ed), steps + 2);
}

// A resizable picture is resized with the mouse too; its size goes to its extra properties.
TEST(EditorControls, MouseResizesAResizablePicture)
{
    RichViewEdit ed;
    Show(ed);
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    d.AddNL(QStringLiteral("a"), 0, 0);
    d.AddPicture(QStringLiteral("pic"), RVPicture::FromData(PngBytes(30, 20, qRgb(9, 9, 9)), "png"), -1);
    ed.LoadDocument(d);
    ed.SetItemExtraIntPropertyEd(1, rvepResizable, 1);
    ed.SetCaret(1, 0);
    const QRect a = ed.cursorRect();
    ed.SetCaret(1, 1);
    const QPoint corner(ed.cursorRect().left() - 1, a.bottom());
    ed.SetSelectionBounds(1, 0, 1, 1);
    QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, corner);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, corner + QPoint(10, 5));
    int w = 0, h = 0;
    EXPECT_FALSE(ed.GetItemExtraIntProperty(1, rvepImageWidth, w)) << "a release without a move changes nothing";
    QTest::mousePress(ed.viewport(), Qt::LeftButton, {}, corner);
    QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(10, 5)), ed.viewport()->mapToGlobal(QPointF(corner + QPoint(10, 5))),
                     Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(ed.viewport(), &move);
    QTest::mouseRelease(ed.viewport(), Qt::LeftButton, {}, corner + QPoint(10, 5));
    ASSERT_TRUE(ed.GetItemExtraIntProperty(1, rvepImageWidth, w));
    ASSERT_TRUE(ed.GetItemExtraIntProperty(1, rvepImageHeight, h));
    EXPECT_EQ(QSize(w, h), QSize(40, 25));
    ed.Undo();
    EXPECT_FALSE(ed.GetItemExtraIntProperty(1, rvepImageWidth, w));
}

// Extra properties go through the editor as undo steps and reach the stream.
TEST(EditorControls, ExtraPropertiesAreUndoableAndStored)
{
    RichViewEdit ed;
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    d.AddNL(QStringLiteral("a"), 0, 0);
    d.AddPicture(QStringLiteral("pic"), RVPicture::FromData(PngBytes(10, 10, qRgb(9, 9, 9)), "png"), -1);
    ed.LoadDocument(d);
    const QByteArray start = ed.SaveRVF();
    ed.SetItemExtraIntPropertyEd(1, rvepImageWidth, 25);
    ed.SetItemExtraStrPropertyEd(1, rvespImageFileName, QStringLiteral("pic.png"));
    ed.SetItemExtraIntPropertyEd(1, rvepDeleteProtect, 1);
    int w = 0;
    QString name;
    EXPECT_TRUE(ed.GetItemExtraIntProperty(1, rvepImageWidth, w));
    EXPECT_EQ(w, 25);
    EXPECT_TRUE(ed.GetItemExtraStrProperty(1, rvespImageFileName, name));
    EXPECT_EQ(name, QStringLiteral("pic.png"));
    EXPECT_FALSE(ed.GetItemExtraIntProperty(1, rvepImageHeight, w));
    EXPECT_EQ(UndoSteps(ed), 3);

    // Delete protection holds.
    ed.SelectAll();
    EXPECT_FALSE(ed.DeleteSelection());

    RichViewEdit other;
    other.LoadRVF(ed.SaveRVF());
    EXPECT_TRUE(other.GetItemExtraIntProperty(1, rvepImageWidth, w));
    EXPECT_EQ(w, 25);
    ed.Undo();
    ed.Undo();
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), start);
    // Plain text holds extras too.
    ed.SetItemExtraStrPropertyEd(0, rvespHint, QStringLiteral("tip"));
    EXPECT_EQ(ed.GetDocument().GetItem(0).ExtraStr.value(rvespHint), QStringLiteral("tip"));
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), start);
    // The same value again is no step.
    ed.SetItemExtraIntPropertyEd(1, rvepImageWidth, 25);
    ed.SetItemExtraIntPropertyEd(1, rvepImageWidth, 25);
    EXPECT_EQ(UndoSteps(ed), 1);
}

// Extras set item by item, as a translation editor protects every control of a page, read
// the document once, not once per item; an item that takes a new size is laid out again.
TEST(EditorControls, ExtrasSetItemByItemReadTheDocumentOnce)
{
    TestHotImage::Register();
    RichViewEdit ed;
    Show(ed);
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    for (int i = 0; i < 100; ++i) {
        d.AddNL(QStringLiteral("text %1 ").arg(i), 0, 0);
        d.AddControl(QStringLiteral("img"), std::make_unique<TestHotImage>(), -1);
        d.AddPicture(QStringLiteral("pic"), RVPicture::FromData(PngBytes(10, 10, qRgb(9, 9, 9)), "png"), -1);
        d.AddNL(QStringLiteral(" after"), 0, -1);
    }
    ed.LoadDocument(d);
    const QByteArray start = ed.SaveRVF();
    const int before = ed.Mapping().Reads();
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (i % 4 == 1 || i % 4 == 2)
            ed.SetItemExtraIntPropertyEd(i, rvepDeleteProtect, 1);
    EXPECT_LE(ed.Mapping().Reads() - before, 1);
    // So does laying every control out again after its look changed.
    const int relaid = ed.Mapping().Reads();
    for (int i = 1; i < ed.ItemCount(); i += 4)
        ed.ControlChanged(i);
    EXPECT_LE(ed.Mapping().Reads() - relaid, 1);

    // Every item kept its place and took its protection.
    RichViewEdit fresh;
    fresh.LoadRVF(ed.SaveRVF());
    ASSERT_EQ(fresh.ItemCount(), ed.ItemCount());
    for (int i = 0; i < ed.ItemCount(); ++i) {
        ASSERT_EQ(ed.ItemToLinear(i, 0), fresh.ItemToLinear(i, 0)) << i;
        int protect = 0;
        EXPECT_EQ(fresh.GetItemExtraIntProperty(i, rvepDeleteProtect, protect) && protect == 1, i % 4 == 1 || i % 4 == 2) << i;
    }
    ed.SetSelectionBounds(1, 0, 1, 1);
    EXPECT_FALSE(ed.DeleteSelection());

    // A picture's new width moves the text after it; undo moves it back.
    ed.SetCaret(3, 0);
    const int after = ed.cursorRect().left();
    ed.SetItemExtraIntPropertyEd(2, rvepImageWidth, 40);
    ed.SetCaret(3, 0);
    EXPECT_EQ(ed.cursorRect().left(), after + 30);
    ed.Undo();
    ed.SetCaret(3, 0);
    EXPECT_EQ(ed.cursorRect().left(), after);
    // The last protection set is undone as a step of its own.
    ed.Undo();
    int protect = 0;
    EXPECT_FALSE(ed.GetItemExtraIntProperty(ed.ItemCount() - 2, rvepDeleteProtect, protect));
    EXPECT_TRUE(ed.GetItemExtraIntProperty(ed.ItemCount() - 3, rvepDeleteProtect, protect));
    EXPECT_NE(ed.SaveRVF(), start);
}
