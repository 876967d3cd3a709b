// The style gallery on a new project's Styles rows: the tree, loading and saving by StyleID,
// adding, deleting and what the opener is told.

#include "dialogs/qv_StyleGallery.h"

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qv;

namespace {

// Returns the text of a file under QV_SOURCE_DIR, or a null string when it cannot be opened.
// Nothing is reported here, so the caller has to check for empty text before it cuts a statement
// out of it.
QString ReadSource(const char *rel)
{
    QFile f(qEnvironmentVariable("QV_SOURCE_DIR") + QLatin1Char('/') + QLatin1String(rel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Gives each test its own p.qvdb holding just the Styles table and the template's rows, with the
// data set open and the tree loaded. The tests therefore start from the StyleIDs 0 to 6 and may
// change or delete rows without touching one another.
class StyleGallery : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        db.Open(PathOf(QStringLiteral("p.qvdb")), OpenMode::Create);
        const QString schema = ReadSource("resources/schema/ProjectDatabase.sql");
        const QString rows = ReadSource("resources/schema/ProjectDatabaseRows.sql");
        ASSERT_FALSE(schema.isEmpty());
        const qsizetype start = schema.indexOf(QStringLiteral("CREATE TABLE Styles"));
        // The statement is cut out as text: from "CREATE TABLE Styles" to the first ");" after it,
        // with end + 2 taking in those two characters. A ");" inside the table definition, for
        // instance in a comment, would end the script too early.
        const qsizetype end = schema.indexOf(QStringLiteral(");"), start);
        db.ExecuteScript(schema.mid(start, end + 2 - start));
        // The Styles rows of a new project, as the template writes them.
        const qsizetype rs = rows.indexOf(QStringLiteral("INSERT INTO Styles"));
        // The search starts at rs, so an earlier match cannot be taken. If the INSERT is missing,
        // rs is -1 and re becomes -1 as well, which the check below rejects; a failed ASSERT in
        // SetUp also keeps the test body from running.
        qsizetype re = rows.indexOf(QStringLiteral("WHERE StyleName = 'Centered';"), rs);
        ASSERT_GT(re, rs);
        // 29 is the length of the closing text "WHERE StyleName = 'Centered';" including the
        // semicolon. It has to change together with the search string above, or the last statement
        // is cut short or runs on into the next.
        db.ExecuteScript(rows.mid(rs, re + 29 - rs));
        ds = std::make_unique<DataSet>(&db);
        ds->SetCommandText(QStringLiteral("select * from Styles order by StyleType, StyleName"));
        ds->Open();
        model = std::make_unique<TStyleGalleryModel>(*ds, changed);
        // The model has no nodes to look up until the tree is loaded, and the tests read Nodes at
        // once.
        model->LoadVStylesTree();
    }
    // Counts through a data set of its own, so the answer comes from the database and not from
    // what the model or the controls hold in memory. The condition is pasted into the SQL as it
    // stands, so text values need their quotes.
    int Count(const QString &where)
    {
        DataSet q(&db);
        q.SetCommandText(QStringLiteral("select count(*) as N from Styles where ") + where);
        q.Open();
        return q.FieldByName(QStringLiteral("N")).AsInteger();
    }
    // Members are destroyed in reverse order, and this order relies on it: the model refers to the
    // data set and to the changed list, and the data set points at the connection. Moving db or ds
    // below model would leave those references dangling during teardown.
    Connection db;
    std::unique_ptr<DataSet> ds;
    // Receives the StyleIDs, as strings, of the styles the model has changed; this is what the
    // opener of the gallery gets to see.
    QStringList changed;
    std::unique_ptr<TStyleGalleryModel> model;
};

} // namespace

TEST_F(StyleGallery, TreeHasTheTwoDefaultRoots)
{
    // Seven nodes: the root "Normal text" with four children, then the root "Normal" with one. A
    // Parent of -1 marks a root.
    ASSERT_EQ(model->Nodes.size(), 7);
    EXPECT_EQ(model->Nodes[0].Name, QStringLiteral("Normal text"));
    EXPECT_EQ(model->Nodes[0].Parent, -1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(model->Nodes[i].Parent, 0);
    EXPECT_EQ(model->Nodes[5].Name, QStringLiteral("Normal"));
    EXPECT_EQ(model->Nodes[5].Parent, -1);
    EXPECT_EQ(model->Nodes[6].Name, QStringLiteral("Centered"));
    EXPECT_EQ(model->Nodes[6].Parent, 5);
    // The template's styles are not code, and the two defaults are the only default rows.
    EXPECT_EQ(Count(QStringLiteral("OptionRtf <> 0 or OptionHtml <> 0")), 0);
    EXPECT_EQ(Count(QStringLiteral("DefaultStyle <> 0")), 2);
}

TEST_F(StyleGallery, LoadAndSaveByStyleID)
{
    TGalleryStyle c;
    ASSERT_TRUE(model->Load(6, c));
    EXPECT_EQ(c.Alignment, rvaCenter); // stored 1 is centre, not the editor's 1 (right)
    EXPECT_FALSE(c.IsText());

    // The value is changed behind the model's back, so the Requery is needed before Load can see
    // it. 120 has no entry of its own in the spacing list: it maps to entry 0, which reads as 100,
    // and saving then writes 100 to the row.
    db.Execute(QStringLiteral("UPDATE Styles SET LineSpacing = 120 WHERE StyleID = 6"));
    ds->Requery();
    ASSERT_TRUE(model->Load(6, c));
    EXPECT_EQ(TStyleGalleryModel::LineSpacingEntry(120), 0);
    EXPECT_EQ(c.LineSpacing, 100);
    // An empty name is not stored. Save builds one from the StyleID, so style 6 becomes "Style6".
    c.StyleName.clear();
    c.Alignment = rvaRight;
    ASSERT_TRUE(model->Save(c));
    // Alignment is translated on the way out as well: right is 1 in the editor but 2 in the table,
    // where 1 means centre.
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and StyleName = 'Style6' and LineSpacing = 100 and Alignment = 2")), 1);

    TGalleryStyle t;
    ASSERT_TRUE(model->Load(1, t));
    EXPECT_TRUE(t.IsText());
    EXPECT_EQ(t.BackColor, kColorNone);
    t.Code = TGalleryStyle::CodeHtml;
    t.Bold = false;
    ASSERT_TRUE(model->Save(t));
    // The same style is saved twice on purpose. The second save must succeed too, and must not
    // list the StyleID a second time in changed.
    ASSERT_TRUE(model->Save(t));
    EXPECT_EQ(Count(QStringLiteral("StyleID = 1 and OptionHtml <> 0 and OptionRtf = 0 and StyleBold = 0")), 1);
    EXPECT_TRUE(model->StylesModified);
    // The IDs stand in the order of their first save: 6, then 1, although style 1 was saved twice.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("6"), QStringLiteral("1")}));
}

TEST_F(StyleGallery, SavingAStyleAnotherAuthorDeletedWritesNothing)
{
    TGalleryStyle t;
    ASSERT_TRUE(model->Load(2, t));
    db.Execute(QStringLiteral("DELETE FROM Styles WHERE StyleID = 2"));
    ds->Requery();
    // Save has to find its row by StyleID. If it wrote to the current row, the name would land in
    // whichever style First() stopped at, and the count below would be 1.
    ds->First(); // the current row is now some other style
    t.StyleName = QStringLiteral("Overwritten?");
    EXPECT_FALSE(model->Save(t));
    EXPECT_EQ(Count(QStringLiteral("StyleName = 'Overwritten?'")), 0);
    EXPECT_EQ(model->IndexOf(2), -1); // the tree was loaded again
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(StyleGallery, AddAndDelete)
{
    QString message;
    // A name already in use gives -1 and a text for the author. The next style added still gets 7,
    // the first number after the template's 0 to 6, so the refusal uses up no ID.
    EXPECT_EQ(model->AddStyle(false, QStringLiteral("heading"), message), -1);
    EXPECT_EQ(message, QStringLiteral("Sorry, but a Style with this name already exists. Please choose a unique name. Thank you."));

    const int id = model->AddStyle(false, QStringLiteral("Note"), message);
    EXPECT_EQ(id, 7);
    // The message still held the refusal from the call before, so a successful call has to clear
    // it.
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("StyleID = 7 and StyleType = 0 and Charset = '1' and FontName = 'Verdana' and Size = 10 "
                                   "and BackColor = 536870911")), 1);
    EXPECT_GE(model->IndexOf(7), 0);
    const int pid = model->AddStyle(true, QStringLiteral("Quote"), message);
    // A paragraph style starts with its own set of defaults: full line spacing, no base style
    // (-1), a visible top border and no background colour.
    EXPECT_EQ(Count(QStringLiteral("StyleID = 8 and StyleType = 1 and LineSpacing = 100 and BaseStyleNo = -1 and "
                                   "BorderVisibleTop <> 0 and BackgroundColor = 536870911")), 1);

    // Defaults are refused.
    EXPECT_EQ(model->DeleteStyle(0, message), -1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("You can delete any Style")));
    EXPECT_EQ(model->DeleteStyle(5, message), -1);

    // The last of several children focuses its previous sibling; a middle one its next.
    QStringList textChildren;
    for (const TGalleryNode &n : model->Nodes)
        if (n.Parent == 0)
            textChildren << QString::number(n.StyleID);
    // The neighbours are noted before anything is deleted, because each deletion changes the tree.
    const int last = textChildren.last().toInt();
    const int beforeLast = textChildren[textChildren.size() - 2].toInt();
    // DeleteStyle returns the StyleID to focus next, or -1 when it refuses. With children a, b, c,
    // deleting c gives b, and deleting a after that gives b again, this time as the next sibling.
    EXPECT_EQ(model->DeleteStyle(last, message), beforeLast);
    EXPECT_EQ(model->DeleteStyle(textChildren[0].toInt(), message), textChildren[1].toInt());

    // "Centered" and "Quote" are the paragraph group; deleting both leaves the default text style.
    EXPECT_EQ(model->DeleteStyle(pid, message), 6);
    // Style 6 has no sibling left now, so the focus goes to StyleID 0 and not to the root of its
    // own group.
    EXPECT_EQ(model->DeleteStyle(6, message), 0);
    EXPECT_EQ(Count(QStringLiteral("StyleType = 1")), 0);
    EXPECT_TRUE(model->StylesModified);
    // The style was both added and deleted, yet the opener is told of it once.
    EXPECT_EQ(changed.count(QString::number(pid)), 1);
}

#include "common/qv_GetResponse.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

TEST_F(StyleGallery, TheWindowLoadsAndSavesAsTheControlsChange)
{
    QStringList messages;
    const MessageBoxHook oldBox = CurrentMessageBoxHook();
    // Answers Yes to every box, so that a question before deleting lets the deletion go on. The
    // hook refers to the local messages list and must be taken out again before the test returns.
    SetMessageBoxHook([&](const MessageBoxRequest &r) {
        messages << r.text;
        return int(IDYES);
    });
    db.Execute(QStringLiteral("UPDATE Styles SET LineSpacing = 120 WHERE StyleID = 6"));
    ds->Requery();
    QStringList ids;
    TfrmStyleGallery g(*ds, ids);
    g.LoadVStylesTree();
    // Loading the tree also loads StyleID 0 into the controls, without a call to FocusStyle.
    EXPECT_EQ(g.Loaded().StyleID, 0);
    EXPECT_TRUE(g.xbxBackColorNone->isChecked());
    EXPECT_EQ(g.pcStyles->currentWidget(), g.tsFont);
    EXPECT_FALSE(g.StylesModified());

    g.FocusStyle(6);
    EXPECT_EQ(g.pcStyles->currentWidget(), g.tsLayout);
    EXPECT_TRUE(g.btnAlignCenter->isChecked());
    // The stored 120 is shown as entry 0, but the row keeps 120 until something is saved.
    EXPECT_EQ(g.cmbLineSpacing->currentIndex(), 0);
    EXPECT_FALSE(g.StylesModified()); // loading writes nothing
    // One click saves the whole style, not just the alignment: the row gets Alignment 3 and, along
    // with it, the LineSpacing of 100 that the list was showing.
    g.btnAlignJustify->click();
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and Alignment = 3 and LineSpacing = 100")), 1);

    g.FocusStyle(1);
    g.cmbSize->setCurrentIndex(g.cmbSize->findText(QStringLiteral("14")));
    // Clearing the name saves at once and stores "Style1". The size set just before and the
    // untouched font name must both survive that second save.
    g.fldStyleName->clear();
    EXPECT_EQ(Count(QStringLiteral("StyleID = 1 and Size = 14 and StyleName = 'Style1' and FontName = 'Arial'")), 1);
    EXPECT_TRUE(g.StylesModified());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("6"), QStringLiteral("1")}));

    // The default text style cannot go.
    g.FocusStyle(0);
    // Emptied so that the size check below proves a single box: the refusal, with no question
    // before it.
    messages.clear();
    g.btnDeleteStyleClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("You can delete any Style")));
    EXPECT_EQ(Count(QStringLiteral("StyleID = 0")), 1);

    // Deleting the only paragraph style of its group focuses the default text style.
    g.FocusStyle(6);
    g.btnDeleteStyleClick();
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6")), 0);
    EXPECT_EQ(g.Loaded().StyleID, 0);
    SetMessageBoxHook(oldBox);
}

#include "dialogs/qv_ParagraphProperties.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <QColorDialog>
#include <QSpinBox>

TEST_F(StyleGallery, BorderBackgroundAndFontControlsSaveAtOnce)
{
    // A background colour that no grid cell holds, and a hanging first line.
    const int outside = 0x123456;
    db.Execute(QStringLiteral("UPDATE Styles SET BackgroundColor = %1, FirstIndent = -20, BorderStyle = 1 WHERE StyleID = 6")
                   .arg(outside));
    ds->Requery();
    QColor picked;
    int colorDialogs = 0;
    const ModalHook oldModal = CurrentModalHook();
    // Stands in for running a dialog: a colour dialog is given the colour in picked and accepted,
    // anything else is rejected. picked is captured by reference, so a test step sets it before
    // the click that opens the dialog.
    SetModalHook([&](QDialog &d) {
        auto *cd = qobject_cast<QColorDialog *>(&d);
        if (!cd)
            return int(QDialog::Rejected);
        ++colorDialogs;
        cd->setCurrentColor(picked);
        return int(QDialog::Accepted);
    });
    QStringList ids;
    // Declared before the window because the window keeps a pointer to it and must be destroyed
    // first.
    QColorDialog shared;
    TfrmStyleGallery g(*ds, ids);
    g.ColorDialog = &shared;
    g.LoadVStylesTree();
    g.FocusStyle(6);
    auto shown = [&](QWidget *page) { return g.pcStyles->isTabVisible(g.pcStyles->indexOf(page)); };
    EXPECT_TRUE(shown(g.tsBorder) && shown(g.tsBackground) && shown(g.tsLayout));
    EXPECT_FALSE(shown(g.tsFont));
    EXPECT_TRUE(g.btnHanging->isChecked());
    EXPECT_FALSE(g.btnIndented->isChecked());
    // A colour that matches no cell is shown in the first cell, which is then the checked one.
    // Without this, loading and saving the style would lose the colour.
    EXPECT_TRUE(g.gridColor[0]->isChecked());
    EXPECT_EQ(g.GridChosenColor(), outside);
    EXPECT_TRUE(g.btnBorderType[1]->isChecked());
    // The sample draws the loaded style before anything is saved.
    EXPECT_EQ(g.SampleParaStyle().BackgroundColor, outside);
    EXPECT_EQ(g.SampleParaStyle().FirstIndent, -20);
    EXPECT_FALSE(g.StylesModified());

    // Every control saves by itself, so these five changes are five saves of one row. The single
    // query after them shows that no later save undid an earlier one, and that the background
    // colour outside the grid came through them all.
    g.fldBorderWidth->setValue(3);
    g.btnBorderType[2]->click();
    g.btnBorderVisibleTop->click();
    g.fldBorderLeft->setValue(-4);
    g.fldPadBottom->setValue(5);
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and BorderWidth = 3 and BorderStyle = 2 and BorderVisibleTop = 1 and "
                                   "BorderVisibleLeft = 0 and BorderLeft = -4 and PadBottom = 5 and BackgroundColor = %1")
                        .arg(outside)),
              1);
    EXPECT_EQ(g.SampleParaStyle().BorderStyle, 2);

    // A grid cell: the first cell goes back to no colour.
    g.gridColorClick(1);
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and BackgroundColor = %1").arg(TfrmParagraphProperties::GridColors()[1])), 1);
    g.gridColorClick(0);
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and BackgroundColor = %1").arg(kColorNone)), 1);
    // More Colors puts the chosen colour into the first cell.
    picked = QColor(10, 20, 30);
    g.btnMoreColorsClick();
    EXPECT_EQ(g.GridChosenColor(), QColorToColor(picked));
    EXPECT_TRUE(g.gridColor[0]->isChecked());
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and BackgroundColor = %1").arg(QColorToColor(picked))), 1);
    picked = QColor(200, 0, 0);
    g.cobBorderColorClick();
    EXPECT_EQ(Count(QStringLiteral("StyleID = 6 and BorderColor = %1").arg(QColorToColor(picked))), 1);

    // The indicators follow the first-line indent; 0 leaves both up.
    for (const auto &[indent, indented, hanging] : {std::tuple{15, true, false}, {0, false, false}, {-3, false, true}}) {
        g.fldFirstIndent->setValue(indent);
        EXPECT_EQ(g.btnIndented->isChecked(), indented) << indent;
        EXPECT_EQ(g.btnHanging->isChecked(), hanging) << indent;
    }

    // Text style: character set by name, both colours; a colour unticks None.
    g.FocusStyle(1);
    EXPECT_FALSE(shown(g.tsBorder));
    EXPECT_TRUE(shown(g.tsFont));
    // The sample paragraph is for paragraph styles. isHidden() is asked because the window is not
    // shown in this test, where isVisible() would be false for every control.
    EXPECT_TRUE(g.rv->isHidden());
    EXPECT_EQ(g.cmbCharset->count(), 21);
    EXPECT_EQ(g.cmbCharset->currentText(), QStringLiteral("ANSI"));
    // The list shows names while the row stores the number as text: "RUSSIAN" is saved as '204'.
    g.cmbCharset->setCurrentIndex(g.cmbCharset->findText(QStringLiteral("RUSSIAN")));
    EXPECT_EQ(Count(QStringLiteral("StyleID = 1 and Charset = '204'")), 1);
    picked = QColor(0, 128, 0);
    g.cobFontColorClick();
    EXPECT_EQ(Count(QStringLiteral("StyleID = 1 and Color = %1").arg(QColorToColor(picked))), 1);
    picked = QColor(255, 255, 0);
    g.cobBackColorClick();
    EXPECT_FALSE(g.xbxBackColorNone->isChecked());
    EXPECT_EQ(Count(QStringLiteral("StyleID = 1 and BackColor = %1").arg(QColorToColor(picked))), 1);
    // Ticking None again removes the colour just picked and saves that at once.
    g.xbxBackColorNone->click();
    EXPECT_EQ(Count(QStringLiteral("StyleID = 1 and BackColor = %1").arg(kColorNone)), 1);
    // Four dialogs: More Colors, border, font and background colour. The grid cells and the None
    // box open none.
    EXPECT_EQ(colorDialogs, 4);
    // Many saves, but each style is listed once.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("6"), QStringLiteral("1")}));
    SetModalHook(oldModal);
}
