// Formatting and style renumbering keep the document: items, controls, caret and undo.

#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Exception.h"

#include <QAbstractTextDocumentLayout>

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Text in styles 0, 3 and 5 of the scroll sheet around a control, then a table whose cell
// holds a control too. Styles 1, 2 and 4 are unused.
RVDocument StyledPage()
{
    TestButton::Register();
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument d(style);
    d.AddNL(QStringLiteral("alpha "), 0, 0);
    d.AddNL(QStringLiteral("beta "), 3, -1);
    d.AddControl(QStringLiteral("btn"), std::make_unique<TestButton>(), -1);
    d.AddNL(QStringLiteral(" gamma"), 5, -1);
    auto table = std::make_unique<RVTable>(1, 2, style);
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell"), 3, 0);
    table->Cell(0, 1)->Doc.AddControl(QStringLiteral("inner"), std::make_unique<TestButton>(), 0);
    d.AddTable(std::move(table), 0);
    d.AddNL(QStringLiteral("end"), 0, 0);
    return d;
}

struct Actions {
    std::vector<int> seen;
    void Attach(RichViewEdit &ed)
    {
        ed.OnControlAction = [this](RVControlAction a, int, RVControl *) {
            if (a != rvcaBeforeRVFSave && a != rvcaAfterRVFSave)
                seen.push_back(a);
        };
    }
};

RVControl *InnerControl(RichViewEdit &ed)
{
    const int table = ed.ItemCount() - 2;
    return ed.CellEditor(table, 0, 1)->GetItemControl(0);
}

} // namespace

// Format and DeleteUnusedStyles are no rebuild: the same control objects, no control
// actions, the caret where it was, and (for Format) the undo step of the typed character.
TEST(EditorFormat, FormatAndRenumberingKeepControlsCaretAndUndo)
{
    const struct {
        const char *name;
        void (*run)(RichViewEdit &);
        bool undoSurvives;
    } cases[] = {
        {"Format", [](RichViewEdit &ed) { ed.Format(); }, true},
        {"DeleteUnusedStyles", [](RichViewEdit &ed) { ed.DeleteUnusedStyles(true, true, true); }, false},
        {"both, twice", [](RichViewEdit &ed) {
             ed.Format();
             ed.DeleteUnusedStyles(true, true, true);
             ed.Format();
             ed.DeleteUnusedStyles(true, true, true);
         }, false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        RichViewEdit ed;
        ed.LoadDocument(StyledPage());
        Actions actions;
        actions.Attach(ed);
        RVControl *outer = ed.GetItemControl(2);
        RVControl *inner = InnerControl(ed);
        ASSERT_NE(outer, nullptr);
        ASSERT_NE(inner, nullptr);
        ed.SetSelectionBounds(1, 2, 1, 2);
        QTest::keyClick(&ed, Qt::Key_X);
        const QString typed = ed.GetItemText(1);
        ASSERT_EQ(typed, QStringLiteral("bexta "));
        const int caret = ed.GetLinearCaretPos();
        ed.SetModified(false);

        tc.run(ed);

        EXPECT_EQ(ed.GetItemControl(2), outer);
        EXPECT_EQ(InnerControl(ed), inner);
        EXPECT_TRUE(actions.seen.empty());
        EXPECT_EQ(ed.GetLinearCaretPos(), caret);
        EXPECT_EQ(ed.GetItemText(1), typed);
        EXPECT_FALSE(ed.Modified());
        if (tc.undoSurvives) {
            EXPECT_EQ(UndoSteps(ed), 1);
            ed.Undo();
            EXPECT_EQ(ed.GetItemText(1), QStringLiteral("beta "));
            EXPECT_EQ(ed.GetItemControl(2), outer);
        }
    }
}

// Format takes the sheet's present look; when nothing changed it records nothing, and a
// change made without undo steps leaves none behind.
TEST(EditorFormat, FormatTakesChangedStylesWithoutAddingUndoSteps)
{
    RichViewEdit ed;
    ed.LoadDocument(StyledPage());
    ed.Format();
    EXPECT_EQ(UndoSteps(ed), 0);
    EXPECT_FALSE(ed.document()->isModified());

    ed.Style().TextStyles[3].Color = 0x0000FF; // red in BGR
    ed.Style().TextStyles[3].Size = 20;
    ed.Format();
    EXPECT_EQ(UndoSteps(ed), 0);
    QTextCursor c(ed.document());
    c.setPosition(ed.document()->find(QStringLiteral("beta")).selectionEnd());
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(c.charFormat().fontPointSize(), 20);
    EXPECT_EQ(ed.GetItemStyle(1), 3);

    // A second Format has nothing left to change.
    ed.InsertText(QStringLiteral("x"));
    ed.Format();
    EXPECT_EQ(UndoSteps(ed), 1);
}

// Renumbering in place: items follow their styles, the sheet loses the unused ones, and an
// undo history survives when no style it may bring back changes its number.
TEST(EditorFormat, DeleteUnusedStylesRenumbersInPlace)
{
    RichViewEdit ed;
    ed.LoadDocument(StyledPage());
    const int before = ed.Style().TextStyles.Count();
    const RVTextStyle beta = ed.Style().TextStyles[3], gamma = ed.Style().TextStyles[5];
    ed.DeleteUnusedStyles(true, true, true);
    EXPECT_LT(ed.Style().TextStyles.Count(), before);
    EXPECT_EQ(ed.GetItemStyle(1), 1);
    EXPECT_EQ(ed.GetItemStyle(3), 2);
    EXPECT_EQ(ed.Style().TextStyles[1], beta);
    EXPECT_EQ(ed.Style().TextStyles[2], gamma);
    const RVDocument cell = ed.CellEditor(ed.ItemCount() - 2, 0, 0)->GetDocument();
    EXPECT_EQ(cell.GetItemStyle(0), 1);
    // What is saved loads to the same document.
    RichViewEdit other;
    other.LoadRVF(ed.SaveRVF());
    EXPECT_EQ(other.SaveRVF(), ed.SaveRVF());

    // Now only styles at the end are unused: numbers stay and so does the history.
    ed.Style().TextStyles.Add(ed.Style().TextStyles[0]);
    ed.SetSelectionBounds(0, 1, 0, 1);
    ed.InsertText(QStringLiteral("y"));
    ed.DeleteUnusedStyles(true, true, true);
    EXPECT_EQ(UndoSteps(ed), 1);
    ed.Undo();
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("alpha "));
}

// A copy of the editor's document renumbers a sheet of its own; copying styles from sheet
// to sheet is explicit.
TEST(EditorFormat, WorkCopiesNeverRenumberTheEditorsSheet)
{
    RichViewEdit ed;
    ed.LoadDocument(StyledPage());
    const int count = ed.Style().TextStyles.Count();
    const QByteArray stream = ed.SaveRVF();

    RVDocument copy = ed.GetDocument();
    RVDocument second(copy);
    copy.DeleteUnusedStyles(true, true, true);
    EXPECT_NE(copy.StylePtr(), ed.StylePtr());
    EXPECT_LT(copy.Style().TextStyles.Count(), count);
    EXPECT_EQ(ed.Style().TextStyles.Count(), count);
    EXPECT_EQ(ed.GetItemStyle(3), 5);
    EXPECT_EQ(ed.SaveRVF(), stream);
    second.DeleteUnusedStyles(true, true, true);
    EXPECT_EQ(ed.Style().TextStyles.Count(), count);

    // A document given the sheet shares it on purpose.
    RVDocument shared(ed.StylePtr());
    shared.AddNL(QStringLiteral("x"), 0, 0);
    shared.DeleteUnusedStyles(true, false, false);
    EXPECT_EQ(shared.StylePtr(), ed.StylePtr());
    ed.LoadDocument(StyledPage());

    RVDocument own(std::make_shared<RVStyle>());
    own.Style() = ed.Style();
    EXPECT_EQ(own.Style().TextStyles.Count(), ed.Style().TextStyles.Count());
    EXPECT_NE(own.StylePtr(), ed.StylePtr());
}

// Style conversion asks once per distinct style of the selection and is one undo step.
TEST(EditorFormat, StyleConversionAsksOncePerStyleInOneUndoStep)
{
    RichViewEdit ed;
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    d.AddNL(QStringLiteral("one "), 0, 0);
    d.AddNL(QStringLiteral("two "), 1, -1);
    d.AddNL(QStringLiteral("three "), 2, -1);
    d.AddNL(QStringLiteral("one again"), 0, 0);
    ed.LoadDocument(d);
    const QByteArray start = ed.SaveRVF();
    std::vector<int> asked;
    ed.OnStyleConversion = [&](RVEditorBase &e, int styleNo, int &newStyleNo, int code) {
        EXPECT_EQ(&e, &ed);
        EXPECT_EQ(code, 747);
        asked.push_back(styleNo);
        newStyleNo = styleNo + 3;
    };
    ed.SetSelectionBounds(0, 1, 3, 3);
    ed.ApplyStyleConversion(747);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ed.GetItemStyle(1), 3); // "ne " of item 0 went on: item 1 is its converted part
    const RVDocument after = ed.GetDocument();
    EXPECT_EQ(after.GetItemText(0), QStringLiteral("o"));
    EXPECT_EQ(after.GetItemStyle(0), 0);
    EXPECT_EQ(UndoSteps(ed), 1);
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), start);

    // At the caret the typing style is converted.
    asked.clear();
    ed.SetSelectionBounds(1, 1, 1, 1);
    ed.ApplyStyleConversion(747);
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(ed.CurTextStyleNo(), 4);
}

// A style change over a page of every kind of item, whole and cut at both ends: the text runs
// (and an empty paragraph) get the formats a load of the changed page gives them, so nothing
// is left for Format; undo and redo give the saved page back byte for byte. A conversion that
// fails part way leaves the page as it was, without an undo step.
TEST(EditorFormat, StyleChangeLeavesTheFormatsALoadGives)
{
    // The formats a style change sets, without the item ids (a load numbers items afresh):
    // those of the text runs and of the empty paragraphs given (by position).
    auto textFormats = [](RichViewEdit &ed, const QList<int> &emptyParagraphs) {
        QList<QTextFormat> out;
        auto add = [&](QTextFormat f) {
            f.clearProperty(rvfpItemId);
            out << f;
        };
        for (QTextBlock b = ed.document()->begin(); b.isValid(); b = b.next()) {
            if (emptyParagraphs.contains(b.position()))
                add(b.charFormat());
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().objectType() != kRVObjectType)
                    add(it.fragment().charFormat());
        }
        return out;
    };
    // The empty paragraphs that carry a text style (the empty item's).
    auto emptyParagraphs = [](RichViewEdit &ed) {
        QList<int> out;
        for (QTextBlock b = ed.document()->begin(); b.isValid(); b = b.next())
            if (b.length() <= 1 && b.charFormat().hasProperty(rvfpStyleNo))
                out << b.position();
        return out;
    };
    RVDocument page = MakeFullDocument();
    page.AddNL(QString(), 2, 0);
    page.AddNL(QStringLiteral("last words"), 3, 0);
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole page" : "cut at both ends");
        RichViewEdit ed;
        ed.LoadDocument(page);
        // The items only: the styles the change appended stay after undo.
        RVSaveOptions itemsOnly;
        itemsOnly.SaveStyles = false;
        auto items = [&] { return RVStream::SaveRVF(ed.GetDocument(), itemsOnly); };
        const QByteArray start = items();
        int first = 0, length = 0;
        ed.SelectAll();
        ed.GetLinearSelection(first, length);
        if (whole)
            ed.SelectAll();
        else
            ed.SetLinearSelection(3, length - 6);
        // The conversion that turns bold on or off in each style.
        auto boldTo = [&ed](bool on) {
            return [&ed, on](RVEditorBase &, int styleNo, int &newStyleNo, int) {
                RVTextStyle s = ed.Style().TextStyles[styleNo];
                if (on)
                    s.Style |= fsBold;
                else
                    s.Style &= ~fsBold;
                newStyleNo = ed.Style().FindOrAddTextStyle(s);
            };
        };
        ed.OnStyleConversion = boldTo(true);
        ed.ApplyStyleConversion(0);
        const QByteArray changed = items();
        EXPECT_NE(changed, start);
        RichViewEdit loaded;
        loaded.LoadRVF(ed.SaveRVF());
        const QList<int> empty = emptyParagraphs(loaded);
        EXPECT_FALSE(empty.isEmpty());
        EXPECT_EQ(textFormats(ed, empty), textFormats(loaded, empty));
        ed.Undo();
        EXPECT_EQ(items(), start);
        ed.Redo();
        EXPECT_EQ(items(), changed);
        EXPECT_EQ(UndoSteps(ed), 1);

        // Back to normal weight: the bold goes from the runs and the empty paragraphs too,
        // though the formats of normal styles leave the weight off.
        if (whole)
            ed.SelectAll();
        else
            ed.SetLinearSelection(3, length - 6);
        ed.OnStyleConversion = boldTo(false);
        ed.ApplyStyleConversion(0);
        EXPECT_NE(items(), changed);
        RichViewEdit reloaded;
        reloaded.LoadRVF(ed.SaveRVF());
        EXPECT_EQ(textFormats(ed, empty), textFormats(reloaded, empty));

        ed.LoadDocument(page);
        ed.SelectAll();
        int asked = 0;
        ed.OnStyleConversion = [&](RVEditorBase &, int styleNo, int &newStyleNo, int) {
            if (++asked == 3)
                throw Exception(QStringLiteral("no conversion"));
            newStyleNo = styleNo == 0 ? 1 : 0;
        };
        try {
            ed.ApplyStyleConversion(0);
        } catch (const Exception &) {
        }
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(items(), start);
        EXPECT_FALSE(ed.document()->isUndoAvailable());
    }
}

// Normal text is laid out in its style's font whatever font the editor widget has: neither
// a bold, italic, underlined parent's font nor one set later shows in it.
TEST(EditorFormat, WidgetFontLeavesNormalTextAlone)
{
    RVDocument page(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    page.AddNL(QStringLiteral("Plain words in the normal style"), 0, 0);
    auto width = [](RichViewEdit &ed) {
        const QTextBlock block = ed.document()->begin();
        ed.document()->documentLayout()->blockBoundingRect(block); // lays the block out
        return block.layout()->lineCount() > 0 ? block.layout()->lineAt(0).naturalTextWidth() : -1.0;
    };
    RichViewEdit plain;
    plain.LoadDocument(page);
    const qreal expected = width(plain);

    QFont loud = plain.font();
    loud.setBold(true);
    loud.setItalic(true);
    loud.setUnderline(true);
    loud.setStrikeOut(true);
    QWidget parent;
    parent.setFont(loud);
    RichViewEdit inParent(&parent);
    inParent.LoadDocument(page);
    EXPECT_EQ(width(inParent), expected);
    plain.setFont(loud);
    EXPECT_EQ(width(plain), expected);
    const QFont shown = plain.document()->begin().begin().fragment().charFormat().font().resolve(plain.document()->defaultFont());
    EXPECT_FALSE(shown.bold() || shown.italic() || shown.underline() || shown.strikeOut());
}

// List numbers follow the markers: a marker inserted before others renumbers them at Format.
TEST(EditorFormat, FormatRenumbersListMarkers)
{
    RichViewEdit ed;
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVListLevel level;
    level.ListType = rvlstDecimal;
    level.FormatString = QStringLiteral("%s.");
    RVListStyle list;
    list.Levels.push_back(level);
    const int listNo = style->ListStyles.Add(list);
    RVDocument d(style);
    for (const char *text : {"first", "second"}) {
        d.AddListMarker(listNo, 0, 1, 0);
        d.AddNL(QString::fromLatin1(text), 0, -1);
    }
    ed.LoadDocument(d);
    auto markers = [&] {
        QStringList out;
        for (QTextBlock b = ed.document()->begin(); b.isValid(); b = b.next())
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(rvfpMarkerText))
                    out << it.fragment().charFormat().stringProperty(rvfpMarkerText);
        return out;
    };
    ASSERT_EQ(markers(), (QStringList{QStringLiteral("1."), QStringLiteral("2.")}));
    ed.SetCaret(0, 0);
    RVDocument one(style);
    one.AddListMarker(listNo, 0, 1, 0);
    one.AddNL(QStringLiteral("zero"), 0, -1);
    one.AddNL(QString(), 0, 0);
    ed.InsertRVFFromStream(RVStream::SaveRVF(one));
    ed.Format();
    EXPECT_EQ(markers().mid(0, 3), (QStringList{QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3.")}));
    ed.Undo();
    ed.Format();
    EXPECT_EQ(markers(), (QStringList{QStringLiteral("1."), QStringLiteral("2.")}));
}

// A control whose size changed is laid out again without an undo step.
TEST(EditorFormat, ControlChangedRelaysOneControl)
{
    RichViewEdit ed;
    ed.setAttribute(Qt::WA_DontShowOnScreen);
    ed.resize(500, 300);
    ed.show();
    ed.LoadDocument(StyledPage());
    RVControl *c = ed.GetItemControl(2);
    const qreal h = ed.document()->documentLayout()->blockBoundingRect(ed.document()->begin()).height();
    c->SetProperty(QStringLiteral("Height"), qlonglong(120));
    ed.ControlChanged(2);
    EXPECT_GT(ed.document()->documentLayout()->blockBoundingRect(ed.document()->begin()).height(), h + 50);
    EXPECT_EQ(UndoSteps(ed), 0);
    EXPECT_THROW(ed.ControlChanged(0), Exception);
}
