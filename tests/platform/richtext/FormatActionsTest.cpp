// The formatting actions over an editor: each one undo step, states that follow the caret,
// lists the writers carry, tables as the authors expect them, and typing undone by the run.

#include "Fixtures.h"
#include "ScriptedAnswerer.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

struct ActionsFixture {
    RichViewEdit ed;
    RVActionSet set{[this] { return &ed; }};
    explicit ActionsFixture(const QString &text = QStringLiteral("one two three"))
    {
        ed.LoadText(text, 0, 0);
        ed.resize(600, 400);
    }
    void Do(const char *name)
    {
        set.UpdateState();
        QAction *a = set.Action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    bool Checked(const char *name) { return set.Action(QLatin1String(name))->isChecked(); }
    const RVTextStyle &StyleAt(int linear)
    {
        ed.SetLinearCaretPos(linear);
        return ed.Style().TextStyles[ed.CurTextStyleNo()];
    }
    int ParaAlignment() { return ed.Style().ParaStyles[ed.CurParaStyleNo()].Alignment; }
    // The paragraphs as plain text (list items with their numbers or bullets).
    QStringList Lines() const
    {
        QStringList lines = ed.GetDocument().GetPlainText(1000).split(QLatin1Char('\n'));
        for (QString &line : lines)
            line = line.trimmed();
        return lines;
    }
    int Markers() const
    {
        const RVDocument doc = ed.GetDocument();
        int n = 0;
        for (int i = 0; i < doc.ItemCount(); ++i)
            n += doc.GetItem(i).StyleNo == rvsListMarker;
        return n;
    }
    // The items without the style sheet (undo keeps the styles an action appended).
    QByteArray Items() const
    {
        RVSaveOptions o;
        o.SaveStyles = false;
        return RVStream::SaveRVF(ed.GetDocument(), o);
    }
};

} // namespace

// Font style toggles change only the selection, show pressed while the caret is in the text
// and undo and redo as one step each.
TEST(FormatActions, FontStylesToggleFollowTheCaretAndUndoInOneStep)
{
    const struct {
        const char *action;
        int bit;
    } cases[] = {{"rvActionFontBold1", fsBold},
                 {"rvActionFontItalic1", fsItalic},
                 {"rvActionFontUnderline1", fsUnderline},
                 {"rvActionFontStrikeOut1", fsStrikeOut}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        ActionsFixture f;
        const QByteArray before = f.Items();
        f.ed.SetLinearSelection(4, 3); // "two"
        f.Do(c.action);
        EXPECT_TRUE(f.StyleAt(5).Style & c.bit);
        EXPECT_FALSE(f.StyleAt(1).Style & c.bit);
        EXPECT_FALSE(f.StyleAt(10).Style & c.bit);
        f.ed.SetLinearCaretPos(5);
        f.set.UpdateState();
        EXPECT_TRUE(f.Checked(c.action));
        f.ed.SetLinearCaretPos(1);
        EXPECT_FALSE(f.Checked(c.action)) << "the state follows the caret by itself";
        EXPECT_EQ(UndoSteps(f.ed), 1);
        f.Do("rvActionUndo1");
        EXPECT_EQ(f.Items(), before);
        f.Do("rvActionRedo1");
        EXPECT_TRUE(f.StyleAt(5).Style & c.bit);
        // Pressed again on the same text: the bit goes off.
        f.ed.SetLinearSelection(4, 3);
        f.Do(c.action);
        EXPECT_FALSE(f.StyleAt(5).Style & c.bit);
        // A selection made backwards shows its own first character, not the one before it.
        f.ed.SetLinearSelection(0, 3); // "one"
        f.Do(c.action);
        QTextCursor back = f.ed.textCursor();
        back.setPosition(7);
        back.setPosition(3, QTextCursor::KeepAnchor); // " two", from its end
        f.ed.setTextCursor(back);
        f.set.UpdateState();
        EXPECT_FALSE(f.Checked(c.action));
    }
}

// Alignment, indents and colours: one paragraph style change each, per paragraph.
TEST(FormatActions, ParagraphActionsKeepEachParagraphsOwnStyle)
{
    ActionsFixture f(QStringLiteral("first\nsecond\nthird"));
    // The second paragraph has its own indent; aligning all three keeps it.
    f.ed.SetLinearCaretPos(8);
    f.Do("rvActionIndentInc1");
    EXPECT_EQ(f.ed.Style().ParaStyles[f.ed.CurParaStyleNo()].LeftIndent, 24);
    f.ed.SelectAll();
    f.Do("rvActionAlignCenter");
    f.ed.SetLinearCaretPos(1);
    EXPECT_EQ(f.ParaAlignment(), rvaCenter);
    EXPECT_EQ(f.ed.Style().ParaStyles[f.ed.CurParaStyleNo()].LeftIndent, 0);
    f.ed.SetLinearCaretPos(8);
    EXPECT_EQ(f.ParaAlignment(), rvaCenter);
    EXPECT_EQ(f.ed.Style().ParaStyles[f.ed.CurParaStyleNo()].LeftIndent, 24);
    f.set.UpdateState();
    EXPECT_TRUE(f.Checked("rvActionAlignCenter"));
    EXPECT_FALSE(f.Checked("rvActionAlignLeft1"));
    EXPECT_EQ(UndoSteps(f.ed), 2);
    f.Do("rvActionUndo1");
    EXPECT_EQ(f.ParaAlignment(), rvaLeft);
    f.Do("rvActionIndentDec1");
    f.Do("rvActionIndentDec1"); // never below 0
    EXPECT_EQ(f.ed.Style().ParaStyles[f.ed.CurParaStyleNo()].LeftIndent, 0);

    // Colours come from the host's colour choice; cancelling changes nothing.
    int answer = kColorRed;
    bool accept = true;
    f.set.ChooseColor = [&](int, int &chosen) {
        chosen = answer;
        return accept;
    };
    f.ed.SetLinearSelection(0, 5);
    f.Do("rvActionFontColor1");
    EXPECT_EQ(f.StyleAt(2).Color, kColorRed);
    accept = false;
    f.ed.SetLinearSelection(0, 5);
    f.Do("rvActionFontBackColor1");
    EXPECT_EQ(f.StyleAt(2).BackColor, kColorNone);
    accept = true;
    answer = kColorBlue;
    f.ed.SetLinearCaretPos(2);
    f.Do("rvActionParaColor1");
    EXPECT_EQ(f.ed.Style().ParaStyles[f.ed.CurParaStyleNo()].BackgroundColor, kColorBlue);

    // What the actions set reaches the HTML the compilers write.
    f.ed.SetLinearSelection(0, 5);
    f.Do("rvActionFontBold1");
    const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(f.ed.GetDocument(), QString(), {}, true);
    EXPECT_TRUE(html.contains("font-weight: bold")) << html.toStdString();
    EXPECT_TRUE(html.toLower().contains("color: #ff0000")) << "the red text";
    EXPECT_TRUE(html.contains("text-align: center"));
}

// The font dialog with only the size changed changes only the size: a selection of mixed
// fonts keeps its fonts.
TEST(FormatActions, FontDialogAppliesOnlyWhatTheAuthorChanged)
{
    ActionsFixture f;
    f.ed.SetLinearSelection(0, 3);
    const QString courier = QStringLiteral("Courier New");
    SetFontOfSelection(f.ed, &courier, nullptr);
    f.ed.SetLinearSelection(4, 3);
    f.Do("rvActionFontBold1");
    f.ed.SelectAll();
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVFontForm"), [](QDialog &d) {
        EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("cmbFont"))->currentText(), QString()) << "mixed fonts";
        EXPECT_EQ(d.findChild<QCheckBox *>(QStringLiteral("cbBold"))->checkState(), Qt::PartiallyChecked);
        d.findChild<QComboBox *>(QStringLiteral("cmbSize"))->setEditText(QStringLiteral("16"));
        return int(mrOk);
    });
    f.Do("rvActionFontEx1");
    EXPECT_EQ(f.StyleAt(1).FontName, courier);
    EXPECT_EQ(f.StyleAt(1).Size, 16);
    EXPECT_FALSE(f.StyleAt(1).Style & fsBold);
    EXPECT_EQ(f.StyleAt(5).FontName, QStringLiteral("Arial"));
    EXPECT_EQ(f.StyleAt(5).Size, 16);
    EXPECT_TRUE(f.StyleAt(5).Style & fsBold);
    // Without its dialog: only the size given.
    f.ed.SelectAll();
    const int twelve = 12;
    f.set.ApplyFont(nullptr, &twelve);
    EXPECT_EQ(f.StyleAt(1).FontName, courier);
    EXPECT_EQ(f.StyleAt(5).Size, 12);
}

// Numbering and bullets make the selected paragraphs items of a list, which the writers
// carry as lists; pressing again ends the list; every change is one undo step.
TEST(FormatActions, NumberingAndBulletsMakeListsTheWritersCarry)
{
    const struct {
        const char *action;
        const char *html;
        int type;
    } cases[] = {{"rvActionParaNumbering1", "<ol", rvlstDecimal}, {"rvActionParaBullets1", "<ul", rvlstBullet}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        ActionsFixture f(QStringLiteral("intro\nalpha\nbeta\ngamma\noutro"));
        const QByteArray before = f.Items();
        f.ed.SetLinearSelection(7, 15); // from "alpha" into "gamma"
        f.Do(c.action);
        const RVDocument doc = f.ed.GetDocument();
        int markers = 0;
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItem(i).StyleNo == rvsListMarker) {
                ++markers;
                EXPECT_EQ(doc.Style().ListStyles[doc.GetItem(i).Marker.ListNo].Levels[0].ListType, c.type);
                EXPECT_TRUE(doc.GetItem(i).ParaStart);
                EXPECT_FALSE(doc.GetItem(i + 1).ParaStart) << "the text follows its marker";
            }
        EXPECT_EQ(markers, 3);
        EXPECT_EQ(doc.GetPlainText().count(QStringLiteral("intro")), 1);
        f.ed.SetLinearCaretPos(10);
        f.set.UpdateState();
        EXPECT_TRUE(f.Checked(c.action));

        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), {}, true);
        EXPECT_EQ(html.count(c.html), 1) << html.toStdString();
        EXPECT_EQ(html.count("<li"), 3);
        const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc);
        EXPECT_TRUE(rtf.contains("\\listtable")) << rtf.toStdString();
        EXPECT_EQ(rtf.count("\\ls1\\ilvl0"), 3);
        if (c.type == rvlstDecimal) {
            const QString text = doc.GetPlainText();
            EXPECT_TRUE(text.contains(QStringLiteral("1.")) && text.contains(QStringLiteral("3."))) << text.toStdString();
        }
        EXPECT_EQ(UndoSteps(f.ed), 1);

        // Pressed again: the list ends.
        f.ed.SetLinearSelection(8, 12);
        f.Do(c.action);
        int left = 0;
        const RVDocument after = f.ed.GetDocument();
        for (int i = 0; i < after.ItemCount(); ++i)
            left += after.GetItem(i).StyleNo == rvsListMarker;
        EXPECT_EQ(left, 0);
        f.Do("rvActionUndo1");
        f.Do("rvActionUndo1");
        EXPECT_EQ(f.Items(), before);
    }
}

// A new table is as wide as the editor with equal columns, the caret waits in its first
// cell, Tab goes from cell to cell, and the table actions change it as one step each.
TEST(FormatActions, TablesInsertWideAndTheTableActionsUndoInOneStep)
{
    ActionsFixture f(QStringLiteral("text"));
    f.ed.show();
    f.ed.SetLinearCaretPos(4);
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVInsertTableForm"), [](QDialog &d) {
        d.findChild<QSpinBox *>(QStringLiteral("seRows"))->setValue(2);
        d.findChild<QSpinBox *>(QStringLiteral("seColumns"))->setValue(3);
        return int(mrOk);
    });
    f.Do("rvActionInsertTable1");
    RVCaretTable t;
    ASSERT_TRUE(FindCaretTable(f.ed, t)) << "the caret is in the new table";
    EXPECT_EQ(t.Row, 0);
    EXPECT_EQ(t.Col, 0);
    EXPECT_EQ(t.Table->rows(), 2);
    EXPECT_EQ(t.Table->columns(), 3);
    // Every column wide enough to click into.
    QApplication::processEvents();
    for (int c = 0; c < 3; ++c) {
        const QRect r = f.ed.cursorRect(t.Table->cellAt(0, c).firstCursorPosition());
        const QRect next = c < 2 ? f.ed.cursorRect(t.Table->cellAt(0, c + 1).firstCursorPosition()) : QRect();
        if (c < 2) {
            EXPECT_GT(next.left() - r.left(), 100) << "column " << c;
        }
    }
    QTest::keyClicks(&f.ed, QStringLiteral("A"));
    QTest::keyClick(&f.ed, Qt::Key_Tab);
    QTest::keyClicks(&f.ed, QStringLiteral("B"));
    EXPECT_EQ(t.Table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("A"));
    EXPECT_EQ(t.Table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("B"));

    // Each action is one step: one undo gives the items back, one redo the change again.
    auto step = [&](const char *action, const std::function<void()> &place, const std::function<void()> &check) {
        SCOPED_TRACE(action);
        place();
        const QByteArray before = f.Items();
        f.Do(action);
        check();
        f.ed.Undo();
        EXPECT_EQ(f.Items(), before);
        f.ed.Redo();
        check();
    };
    auto inFirstCell = [&] { f.ed.setTextCursor(t.Table->cellAt(0, 0).firstCursorPosition()); };
    step("rvActionTableInsertRowsBelow1", inFirstCell, [&] { EXPECT_EQ(t.Table->rows(), 3); });
    step("rvActionTableDeleteCols1", inFirstCell, [&] { EXPECT_EQ(t.Table->columns(), 2); });
    step(
        "rvActionTableMergeCells1",
        [&] {
            QTextCursor sel = t.Table->cellAt(0, 0).firstCursorPosition();
            sel.setPosition(t.Table->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            f.ed.setTextCursor(sel);
        },
        [&] { EXPECT_EQ(t.Table->cellAt(0, 0).columnSpan(), 2); });
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVTablePropertiesForm"), [](QDialog &d) {
        d.findChild<QSpinBox *>(QStringLiteral("seCellPadding"))->setValue(9);
        return int(mrOk);
    });
    step("rvActionTableProperties1", inFirstCell, [&] {
        RVTable props(1, 1);
        ReadTableProps(t.Table->format(), props);
        EXPECT_EQ(props.CellPadding, 9);
    });
    // Width in pixels, a background colour and the column widths, in one step.
    f.set.ChooseColor = [](int, int &chosen) {
        chosen = kColorBlue;
        return true;
    };
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVTablePropertiesForm"), [](QDialog &d) {
        d.findChild<QComboBox *>(QStringLiteral("cmbWidthKind"))->setCurrentIndex(2);
        d.findChild<QSpinBox *>(QStringLiteral("seWidth"))->setValue(400);
        d.findChild<QPushButton *>(QStringLiteral("btnColor"))->click();
        EXPECT_EQ(d.findChild<QSpinBox *>(QStringLiteral("seColumn3")), nullptr) << "one box per column";
        d.findChild<QSpinBox *>(QStringLiteral("seColumn1"))->setValue(30);
        d.findChild<QSpinBox *>(QStringLiteral("seColumn2"))->setValue(70);
        return int(mrOk);
    });
    step("rvActionTableProperties1", inFirstCell, [&] {
        RVTable props(1, 1);
        ReadTableProps(t.Table->format(), props);
        EXPECT_EQ(props.BestWidth, 400);
        EXPECT_EQ(props.Color, kColorBlue);
        EXPECT_EQ(props.CellPadding, 9) << "untouched";
        RVTableCell cell;
        ReadCellProps(t.Table->cellAt(1, 1).format(), cell);
        EXPECT_EQ(cell.BestWidth, -70);
        EXPECT_EQ(t.Table->format().columnWidthConstraints().value(0).rawValue(), 30.0);
    });
    step("rvActionTableCellNoBorders1", [&] { f.ed.setTextCursor(t.Table->cellAt(1, 0).firstCursorPosition()); }, [&] {
        RVTableCell cell;
        ReadCellProps(t.Table->cellAt(1, 0).format(), cell);
        EXPECT_EQ(cell.VisibleBorders, 0);
    });
    f.Do("rvActionUndo1");
    RVTableCell cell;
    ReadCellProps(t.Table->cellAt(1, 0).format(), cell);
    EXPECT_EQ(cell.VisibleBorders, int(rvcbAll));
    // Outside the table the table actions are off.
    f.ed.SetLinearCaretPos(0);
    f.set.UpdateState();
    EXPECT_FALSE(f.set.Action(QStringLiteral("rvActionTableDeleteRows1"))->isEnabled());
}

// Typed characters undo as one run; a caret move between them starts a new run; Ctrl+Y
// redoes.
TEST(FormatActions, TypingUndoesByTheRunAndCtrlYRedoes)
{
    ActionsFixture f(QStringLiteral("start"));
    f.ed.show();
    f.ed.setFocus();
    f.ed.SetLinearCaretPos(5);
    QTest::keyClicks(&f.ed, QStringLiteral(" abc def"));
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("start abc def"));
    QTest::keyClick(&f.ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("start"));
    QTest::keyClick(&f.ed, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("start abc def"));
    // A caret move ends the run.
    f.ed.SetLinearCaretPos(0);
    QTest::keyClicks(&f.ed, QStringLiteral("X"));
    f.ed.SetLinearCaretPos(f.ed.GetPlainText().trimmed().size());
    QTest::keyClicks(&f.ed, QStringLiteral("Y"));
    QTest::keyClick(&f.ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("Xstart abc def"));
    // A format change ends it too.
    QTest::keyClicks(&f.ed, QStringLiteral("12"));
    f.Do("rvActionFontBold1");
    QTest::keyClicks(&f.ed, QStringLiteral("34"));
    QTest::keyClick(&f.ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("Xstart abc def12"));
}

// Return at the end of a list item starts the next item of the same list; Return on an
// empty item ends the list there; each Return is one undo step.
TEST(FormatActions, ReturnContinuesAListAndEndsItOnAnEmptyItem)
{
    ActionsFixture f(QStringLiteral("intro\nalpha\noutro"));
    f.ed.show();
    f.ed.setFocus();
    f.ed.SetLinearSelection(7, 3);
    f.Do("rvActionParaNumbering1");
    ASSERT_EQ(f.Markers(), 1);
    const int steps = UndoSteps(f.ed);
    QTextCursor end = f.ed.textCursor();
    end.setPosition(f.ed.document()->findBlockByNumber(1).position() + f.ed.document()->findBlockByNumber(1).length() - 1);
    f.ed.setTextCursor(end);
    const QByteArray oneItem = f.Items();
    QTest::keyClick(&f.ed, Qt::Key_Return);
    const QTextCursor caret = f.ed.textCursor();
    EXPECT_EQ(UndoSteps(f.ed), steps + 1);
    f.ed.setTextCursor(caret);
    QTest::keyClicks(&f.ed, QStringLiteral("beta"));
    EXPECT_EQ(f.Markers(), 2);
    EXPECT_TRUE(f.Lines().at(2).startsWith(QStringLiteral("2."))) << f.Lines().join(u'|').toStdString();
    EXPECT_TRUE(f.Lines().at(2).endsWith(QStringLiteral("beta")));
    f.set.UpdateState();
    EXPECT_TRUE(f.Checked("rvActionParaNumbering1")) << "the new item is in the list";

    // Return in the middle of an item splits it into two items.
    f.ed.SetLinearCaretPos(f.ed.GetLinearCaretPos() - 2);
    QTest::keyClick(&f.ed, Qt::Key_Return);
    EXPECT_EQ(f.Markers(), 3);
    EXPECT_TRUE(f.Lines().at(3).startsWith(QStringLiteral("3."))) << f.Lines().join(u'|').toStdString();
    EXPECT_TRUE(f.Lines().at(3).endsWith(QStringLiteral("ta")));

    // Return at the end, then again on the empty item: the list ends and the paragraph stays.
    QTest::keyClick(&f.ed, Qt::Key_End);
    QTest::keyClick(&f.ed, Qt::Key_Return);
    EXPECT_EQ(f.Markers(), 4);
    QTest::keyClick(&f.ed, Qt::Key_Return);
    EXPECT_EQ(f.Markers(), 3);
    f.set.UpdateState();
    EXPECT_FALSE(f.Checked("rvActionParaNumbering1"));
    QTest::keyClicks(&f.ed, QStringLiteral("after"));
    const QStringList lines = f.Lines();
    EXPECT_EQ(lines.at(4), QStringLiteral("after")) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.at(5), QStringLiteral("outro"));

    // Each Return undoes alone: back to the single item.
    for (int i = 0; i < 6 && f.Items() != oneItem; ++i)
        f.ed.Undo();
    EXPECT_EQ(f.Items(), oneItem);
}

// The Bullets and Numbering dialog offers the kinds the writers carry, a first number and
// None, and applies the choice as one undo step.
TEST(FormatActions, BulletsAndNumberingDialogAppliesTheKindAndStartNumber)
{
    const struct {
        const char *caption; // the row chosen
        int start;           // 0: none given
        const char *firstLine;
        const char *html;
    } cases[] = {
        {"\u25E6  Circles", 0, "\u25E6", "<ul"},
        {"\u2013  Dashes", 0, "\u2013", "<ul"},
        {"1)  2)  3)", 0, "1)", "type=\"1\""},
        {"A.  B.  C.", 0, "A.", "type=\"A\""},
        {"I.  II.  III.", 0, "I.", "type=\"I\""},
        {"1.  2.  3.", 5, "5.", "start=\"5\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        ActionsFixture f(QStringLiteral("intro\nalpha\nbeta"));
        const QByteArray before = f.Items();
        f.ed.SetLinearSelection(7, 8);
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVListForm"), [&](QDialog &d) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("lstKinds"));
            const QList<QListWidgetItem *> found = list->findItems(QString::fromUtf8(c.caption), Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            if (c.start)
                d.findChild<QSpinBox *>(QStringLiteral("seStartFrom"))->setValue(c.start);
            return int(mrOk);
        });
        f.Do("rvActionParaList1");
        EXPECT_EQ(f.Markers(), 2);
        EXPECT_TRUE(f.Lines().at(1).startsWith(QString::fromUtf8(c.firstLine))) << f.Lines().join(u'|').toStdString();
        EXPECT_TRUE(f.Lines().at(1).endsWith(QStringLiteral("alpha")));
        const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(f.ed.GetDocument(), QString(), {}, true);
        EXPECT_TRUE(html.contains(c.html)) << html.toStdString();
        EXPECT_EQ(html.count("<li"), 2);
        EXPECT_EQ(UndoSteps(f.ed), 1);

        // The dialog shows the caret's list; None ends it.
        f.ed.SetLinearCaretPos(9);
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVListForm"), [&](QDialog &d) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("lstKinds"));
            EXPECT_EQ(list->currentItem() ? list->currentItem()->text() : QString(), QString::fromUtf8(c.caption));
            if (c.start) {
                EXPECT_EQ(d.findChild<QSpinBox *>(QStringLiteral("seStartFrom"))->value(), c.start);
            }
            list->setCurrentItem(list->findItems(QStringLiteral("None"), Qt::MatchExactly).value(0));
            return int(mrOk);
        });
        f.ed.SetLinearSelection(7, 8);
        f.Do("rvActionParaList1");
        EXPECT_EQ(f.Markers(), 0);
        f.ed.Undo();
        f.ed.Undo();
        EXPECT_EQ(f.Items(), before);
    }
}

// Colour and effects of the font dialog: only what the author touched changes, the preview
// shows it, and the change is one undo step.
TEST(FormatActions, FontDialogColourAndEffectsKeepTheRestOfEachStyle)
{
    ActionsFixture f;
    f.ed.SetLinearSelection(0, 3);
    const QString courier = QStringLiteral("Courier New");
    SetFontOfSelection(f.ed, &courier, nullptr);
    f.ed.SetLinearSelection(4, 3);
    f.Do("rvActionFontBold1");
    SetColorOfSelection(f.ed, kColorLime, true); // a highlight the dialog takes away
    f.set.ChooseColor = [](int, int &chosen) {
        chosen = kColorRed;
        return true;
    };
    const int steps = UndoSteps(f.ed);
    f.ed.SetLinearSelection(0, 7);
    const QByteArray before = f.Items();
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVFontForm"), [](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("btnColor"))->click();
        d.findChild<QCheckBox *>(QStringLiteral("cbUnderline"))->click();
        d.findChild<QPushButton *>(QStringLiteral("btnNoBackColor"))->click();
        auto *preview = d.findChild<QLabel *>(QStringLiteral("lblPreview"));
        EXPECT_TRUE(preview->font().underline());
        EXPECT_EQ(preview->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(preview->font().family(), QStringLiteral("Courier New")) << "the first style stands for mixed fonts";
        return int(mrOk);
    });
    f.Do("rvActionFontEx1");
    EXPECT_EQ(UndoSteps(f.ed), steps + 1);
    for (int at : {1, 5}) {
        const RVTextStyle ts = f.StyleAt(at);
        EXPECT_EQ(ts.Color, kColorRed) << at;
        EXPECT_TRUE(ts.Style & fsUnderline) << at;
        EXPECT_EQ(ts.BackColor, kColorNone) << at;
    }
    EXPECT_EQ(f.StyleAt(1).FontName, courier);
    EXPECT_FALSE(f.StyleAt(1).Style & fsBold);
    EXPECT_TRUE(f.StyleAt(5).Style & fsBold);
    EXPECT_EQ(f.StyleAt(10).Color, kColorBlack) << "outside the selection";
    f.ed.Undo();
    EXPECT_EQ(f.Items(), before);
}

// The symbol dialog shows the characters of a font in a grid with a preview and inserts the
// one chosen, in that font, as one undo step.
TEST(FormatActions, SymbolDialogInsertsTheChosenCharacterInItsFont)
{
    ActionsFixture f(QStringLiteral("ab"));
    f.ed.SetLinearCaretPos(1);
    const int style = f.ed.CurTextStyleNo();
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TRVSymbolForm"), [](QDialog &d) {
        auto *font = d.findChild<QComboBox *>(QStringLiteral("cmbFont"));
        const int dejavu = font->findText(QStringLiteral("DejaVu Sans"));
        EXPECT_GE(dejavu, 0) << "fonts-dejavu is installed";
        font->setCurrentIndex(dejavu);
        auto *subset = d.findChild<QComboBox *>(QStringLiteral("cmbSubset"));
        subset->setCurrentIndex(subset->findText(QStringLiteral("Arrows")));
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("grdSymbols"));
        const QList<QTableWidgetItem *> arrow = grid->findItems(QStringLiteral("\u2192"), Qt::MatchExactly);
        EXPECT_EQ(arrow.size(), 1);
        if (!arrow.isEmpty())
            grid->setCurrentItem(arrow.first());
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("lblPreview"))->text(), QStringLiteral("\u2192"));
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("lblCode"))->text(), QStringLiteral("U+2192"));
        return int(mrOk);
    });
    f.Do("rvActionInsertSymbol1");
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("a\u2192b"));
    const RVDocument doc = f.ed.GetDocument();
    ASSERT_EQ(doc.ItemCount(), 3);
    EXPECT_EQ(doc.GetItemText(1), QStringLiteral("\u2192"));
    EXPECT_EQ(doc.Style().TextStyles[doc.GetItemStyle(1)].FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.ed.CurTextStyleNo(), style) << "typing goes on in the caret's own style";
    EXPECT_EQ(UndoSteps(f.ed), 1);
    f.ed.SetLinearCaretPos(2);
    f.ed.Undo();
    EXPECT_EQ(f.ed.GetPlainText().trimmed(), QStringLiteral("ab"));
    f.ed.SetLinearCaretPos(1);
    EXPECT_EQ(f.ed.CurTextStyleNo(), style);
}

// A style change over a selection that cuts through runs: each part cut off becomes an item
// of its own, links keep their targets, and undo gives the items back.
TEST(FormatActions, BoldOverCutRunsKeepsLinkTargets)
{
    RichViewEdit ed;
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    d.AddNL(QStringLiteral("plain "), 0, 0);
    d.AddNL(QStringLiteral("linked words"), 4, -1); // "Jump Arial"
    d.SetItemTag(1, QStringLiteral("topic-7"));
    d.AddNL(QStringLiteral(" tail"), 0, -1);
    ed.LoadDocument(d);
    RVSaveOptions itemsOnly; // the styles the change appended stay after undo
    itemsOnly.SaveStyles = false;
    const QByteArray before = RVStream::SaveRVF(ed.GetDocument(), itemsOnly);
    ed.SetLinearSelection(3, 12); // "in linked wo"
    SetFontStyleOfSelection(ed, fsBold, true);
    const RVDocument after = ed.GetDocument();
    QStringList texts, tags;
    for (int i = 0; i < after.ItemCount(); ++i) {
        texts << after.GetItemText(i);
        tags << after.GetItemTag(i);
        EXPECT_EQ(bool(after.Style().TextStyles[after.GetItemStyle(i)].Style & fsBold), i == 1 || i == 2) << i;
    }
    EXPECT_EQ(texts, QStringList({"pla", "in ", "linked wo", "rds", " tail"}));
    EXPECT_EQ(tags, QStringList({"", "", "topic-7", "topic-7", ""}));
    EXPECT_TRUE(after.Style().TextStyles[after.GetItemStyle(2)].Jump) << "still a link";
    ed.Undo();
    EXPECT_EQ(RVStream::SaveRVF(ed.GetDocument(), itemsOnly), before);
}
