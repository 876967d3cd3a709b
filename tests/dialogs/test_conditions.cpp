// The conditions dialogs on a small Conditions table: add, include/exclude, colours, notes
// kept to their own row, delete, the project-wide actions and the insert dialog's choice.

#include "dialogs/qv_Conditions.h"
#include "dialogs/qv_ConditionsPanel.h"
#include "dialogs/qv_InsertCondition.h"

#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RichViewEdit.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::LogCapture;

namespace {

// Stands in for the project's conditions panel and keeps one string per call, the verb followed by
// the name. Because everything lands in a single list, a test can compare the order of the calls
// together with their arguments.
struct PanelDouble : IConditionsPanel {
    QStringList calls;
    void AddConditionToAllPages(const QString &c) override { calls << QStringLiteral("add ") + c; }
    void RemoveConditionFromAllPages(const QString &c) override { calls << QStringLiteral("remove ") + c; }
    void btnRefreshClick() override { calls << QStringLiteral("refresh"); }
};

// Gives each test its own database file with an empty Conditions table and a registered panel
// double. The dialogs under test all receive ds, so a second dialog in the same test works on the
// same dataset as the first, while Value reads through a separate one.
class ConditionsDialogTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The prompts and boxes are compared with English texts, so the language has to be loaded
        // before a dialog is built. When this assertion fails, GoogleTest skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(LoadUILanguage(QStringLiteral("English")));
        db.Open(PathOf(QStringLiteral("p.db")), OpenMode::Create);
        // NOCASE makes the Condition column compare 'beta' and 'Beta' as equal. IDs are handed out
        // by the table unless a statement gives one, so a test that adds a row through the dialog
        // has to ask for its ID.
        db.Execute(QStringLiteral("CREATE TABLE Conditions (Condition TEXT(25) COLLATE NOCASE, Use BOOLEAN DEFAULT 0, "
                                  "Color INTEGER, Notes BLOB, ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "ParentID INTEGER DEFAULT 0, FontColor INTEGER)"));
        SetConditionsPanel(&panel);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it must be cleared before
        // the fixture goes away. The dataset is then closed ahead of the connection it reads
        // through.
        SetConditionsPanel(nullptr);
        ds.Close();
        db.Close();
    }
    // The argument is pasted into the statement as it stands: one or more bracketed tuples in the
    // column order below, separated by commas. Notes is not listed, so these rows start without
    // any.
    void Rows(const QString &values)
    {
        db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use, Color, FontColor) VALUES ") + values);
    }
    // Reads the stored value through a dataset of its own, which shows what has reached the table
    // and leaves the position of ds alone. An ID without a row gives an invalid QVariant, which
    // the delete test uses to prove that a row is gone.
    QVariant Value(int id, const QString &column)
    {
        DataSet q(&db);
        q.SetCommandText(QStringLiteral("select * from Conditions where ID=") + QString::number(id));
        q.Open();
        return q.Eof() ? QVariant() : q.FieldByName(column).Value();
    }
    static QStringList Names(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    // Queues the answer to the next name prompt. It has to be called before btnAddClick, since the
    // prompt is answered inside that click. The name is captured by value because the lambda runs
    // after this method has returned.
    void AnswerAdd(AnswererScope &answerer, const QString &name)
    {
        answerer->ExpectDialog(QStringLiteral("frmGetResponse"), [name](QDialog &d) {
            auto &prompt = static_cast<TfrmGetResponse &>(d);
            EXPECT_EQ(prompt.windowTitle(), QStringLiteral("New Condition"));
            EXPECT_EQ(prompt.lblTitle->text(), QStringLiteral("Condition Name:"));
            prompt.editText->setText(name);
            return int(1);
        });
    }
    static QString NotesText(RichViewEdit *ed) { return ed->toPlainText(); }

    Connection db;
    // Built from the address of db, so db must stay declared above it: members are constructed in
    // declaration order and destroyed in reverse.
    DataSet ds{&db};
    PanelDouble panel;
};

} // namespace

TEST_F(ConditionsDialogTest, AddRefusesNamesDifferingOnlyInCaseAndSelectsTheNewOne)
{
    Rows(QStringLiteral("(1, 'Beta', 1, 255, 0)"));
    TfrmConditions f(ds);
    f.FormShow();
    AnswererScope answerer;
    // One click uses both answers: the prompt takes "beta", then the warning appears because
    // "Beta" is already there.
    AnswerAdd(answerer, QStringLiteral("beta"));
    answerer->ExpectBox(QStringLiteral("A Condition with this name already exists. Please type in a unique Condition "
                                       "name. Thank you."),
                        IDOK, QStringLiteral("Warning"));
    f.btnAddClick();
    EXPECT_EQ(Names(f.vtCon), QStringList{QStringLiteral("Beta")});

    // Typed while Beta is still the current row, so adding Gamma has to move these notes out of
    // the editor and into Beta's record.
    f.rvNotes->InsertText(QStringLiteral("beta notes"));
    AnswerAdd(answerer, QStringLiteral("Gamma"));
    f.btnAddClick();
    ASSERT_EQ(Names(f.vtCon), (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    QTreeWidgetItem *gamma = f.vtCon->topLevelItem(1);
    EXPECT_EQ(f.vtCon->currentItem(), gamma);
    EXPECT_EQ(gamma->checkState(0), Qt::Checked);
    EXPECT_EQ(gamma->background(0).color(), QColor(0xFF, 0xFF, 0x99));
    EXPECT_EQ(gamma->foreground(0).color(), QColor(Qt::black));
    const int id = gamma->data(0, RoleConditionID).toInt();
    EXPECT_EQ(Value(id, QStringLiteral("Use")).toBool(), true);
    // 10092543 is 0x99FFFF. With red in the low byte that reads as red 0xFF, green 0xFF, blue
    // 0x99, the same background as checked on the item above.
    EXPECT_EQ(Value(id, QStringLiteral("Color")).toLongLong(), 10092543);
    EXPECT_EQ(Value(id, QStringLiteral("FontColor")).toLongLong(), 0);
    EXPECT_TRUE(NotesText(f.rvNotes).isEmpty());
    // Beta's notes were saved on leaving its row.
    EXPECT_FALSE(Value(1, QStringLiteral("Notes")).toByteArray().isEmpty());

    // Cancel and an empty name change nothing.
    answerer->ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &) { return int(2); });
    // A name of blanks counts as empty. This answer and the cancel before it serve the two clicks
    // below, and neither click may add a row.
    AnswerAdd(answerer, QStringLiteral("  "));
    f.btnAddClick();
    f.btnAddClick();
    EXPECT_EQ(f.vtCon->topLevelItemCount(), 2);
}

TEST_F(ConditionsDialogTest, UncheckingStoresAtOnceAndCancelKeepsIt)
{
    Rows(QStringLiteral("(1, 'Alpha', 1, 255, 0), (2, 'Beta', 1, 255, 0)"));
    {
        TfrmConditions f(ds);
        f.FormShow();
        f.vtCon->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Changing a check box also makes its row current, even though the test never selected it.
        EXPECT_EQ(f.vtCon->currentItem(), f.vtCon->topLevelItem(1));
        EXPECT_FALSE(Value(2, QStringLiteral("Use")).toBool());
        // The neighbour is read too, so an update that touched more than the one row would show up
        // here.
        EXPECT_TRUE(Value(1, QStringLiteral("Use")).toBool());
        // Cancel does not take the tick back: it was written when the box changed, unlike notes,
        // which wait in the editor.
        f.done(mrCancel);
    }
    EXPECT_FALSE(Value(2, QStringLiteral("Use")).toBool());
    TfrmConditions again(ds);
    again.FormShow();
    EXPECT_EQ(again.vtCon->topLevelItem(1)->checkState(0), Qt::Unchecked);
}

TEST_F(ConditionsDialogTest, NotesSavedByOkLoadBackAndCancelDropsThem)
{
    Rows(QStringLiteral("(1, 'Alpha', 1, 255, 0)"));
    {
        TfrmConditions f(ds);
        f.FormShow();
        // No row is selected by hand, so the test relies on FormShow having made the only row
        // current.
        f.rvNotes->InsertText(QStringLiteral("kept"));
        f.btnOKClick();
        EXPECT_EQ(f.result(), mrOk);
    }
    {
        TfrmConditions f(ds);
        f.FormShow();
        EXPECT_EQ(NotesText(f.rvNotes), QStringLiteral("kept"));
        f.rvNotes->InsertText(QStringLiteral(" dropped"));
        f.done(mrCancel);
    }
    // A third dialog reads the record again. It would show "kept dropped", or the two texts in
    // another order, if Cancel had saved the editor.
    TfrmConditions f(ds);
    f.FormShow();
    EXPECT_EQ(NotesText(f.rvNotes), QStringLiteral("kept"));
}

TEST_F(ConditionsDialogTest, DeleteSelectsNeighbourAndDropsTheDeletedRowsNotes)
{
    Rows(QStringLiteral("(1, 'Alpha', 1, 255, 0), (2, 'Beta', 1, 255, 0), (3, 'Gamma', 1, 255, 0)"));
    TfrmConditions f(ds);
    f.FormShow();
    AnswererScope answerer;
    LogCapture log;

    // Refused: nothing changes.
    f.vtCon->setCurrentItem(f.vtCon->topLevelItem(2));
    // Only a part of the message is given here.
    answerer->ExpectBox(QStringLiteral("permanently delete this Condition"), IDNO, QStringLiteral("Please Confirm"));
    f.btnDeleteClick();
    EXPECT_EQ(f.vtCon->topLevelItemCount(), 3);

    // The last row: the one before it becomes current; its typed notes reach no other row.
    f.rvNotes->InsertText(QStringLiteral("lost with Gamma"));
    answerer->ExpectBox(QStringLiteral("permanently delete this Condition"), IDYES);
    f.btnDeleteClick();
    EXPECT_EQ(Names(f.vtCon), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(f.vtCon->currentItem(), f.vtCon->topLevelItem(1));
    EXPECT_TRUE(log.Contains(QStringLiteral("vtCon entry deleted")));
    // ID is the primary key and cannot be null in an existing row, so an invalid value means that
    // the record itself is gone.
    EXPECT_FALSE(Value(3, QStringLiteral("ID")).isValid());
    // OK saves the notes of the current row, now Beta. Had the editor kept Gamma's text after the
    // delete, it would end up in Beta's record at this point.
    f.btnOKClick();
    EXPECT_TRUE(Value(1, QStringLiteral("Notes")).toByteArray().isEmpty());
    EXPECT_TRUE(Value(2, QStringLiteral("Notes")).toByteArray().isEmpty());

    // A middle row: the following one.
    f.vtCon->setCurrentItem(f.vtCon->topLevelItem(0));
    answerer->ExpectBox(QStringLiteral("permanently delete this Condition"), IDYES);
    f.btnDeleteClick();
    EXPECT_EQ(Names(f.vtCon), QStringList{QStringLiteral("Beta")});
    // Beta has moved up from index 1 to index 0 once Alpha is gone.
    EXPECT_EQ(f.vtCon->currentItem(), f.vtCon->topLevelItem(0));

    // The only row: nothing is selected.
    answerer->ExpectBox(QStringLiteral("permanently delete this Condition"), IDYES);
    f.btnDeleteClick();
    EXPECT_EQ(f.vtCon->topLevelItemCount(), 0);
    EXPECT_EQ(f.vtCon->currentItem(), nullptr);
    f.btnDeleteClick(); // an empty list asks nothing
}

TEST_F(ConditionsDialogTest, ColoursAreStoredRedInTheLowByteAndRepaintTheRow)
{
    Rows(QStringLiteral("(1, 'Alpha', 1, 10092543, 0)"));
    TfrmConditions f(ds);
    f.FormShow();
    f.cobColorChange(QColor(0x11, 0x22, 0x33));
    f.cobFontColorChange(QColor(Qt::red));
    // Red 0x11 sits in the low byte, green 0x22 in the next and blue 0x33 above them, giving
    // 0x332211. Pure red is therefore 0x0000FF.
    EXPECT_EQ(Value(1, QStringLiteral("Color")).toLongLong(), 0x332211);
    EXPECT_EQ(Value(1, QStringLiteral("FontColor")).toLongLong(), 0x0000FF);
    EXPECT_EQ(f.vtCon->topLevelItem(0)->background(0).color(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(f.vtCon->topLevelItem(0)->foreground(0).color(), QColor(Qt::red));

    // The custom entry asks Qt's colour dialog through the modal runner.
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("dlgColor"), [](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(0x40, 0x50, 0x60));
        return int(mrOk);
    });
    // The custom entry is the last one in the box. Qt emits activated only for a choice made by
    // the user, not for setCurrentIndex, so the test emits the signal itself.
    const int custom = f.cobColor->count() - 1;
    f.cobColor->setCurrentIndex(custom);
    emit f.cobColor->activated(custom);
    EXPECT_EQ(Value(1, QStringLiteral("Color")).toLongLong(), 0x605040);
}

TEST_F(ConditionsDialogTest, ProjectWideActionsPassTheFocusedNameToThePanel)
{
    Rows(QStringLiteral("(1, 'Alpha', 1, 255, 0), (2, 'Beta', 0, 255, 0)"));
    TfrmConditions f(ds);
    f.FormShow();
    // Beta is excluded (Use is 0) and is not the first row, so the names below can only come from
    // the focused row, whether it is included or not.
    f.vtCon->setCurrentItem(f.vtCon->topLevelItem(1));
    f.btnGloballyAddClick();
    f.btnGloballyRemoveClick();
    f.btnRefreshClick();
    EXPECT_EQ(panel.calls, (QStringList{QStringLiteral("add Beta"), QStringLiteral("remove Beta"),
                                        QStringLiteral("refresh")}));
}

TEST_F(ConditionsDialogTest, InsertConditionShowsUseReadOnlyAndLeavesTheDatasetOnTheChoice)
{
    {
        TfrmInsertCondition empty(ds);
        empty.FormShow();
        // With no rows there is nothing to choose, and OK must not close the dialog.
        empty.btnOKClick();
        EXPECT_EQ(empty.result(), mrNone); // stays open
    }
    // The IDs 4 and 7 differ from the row positions 0 and 1, so taking an index for an ID would
    // fail the check at the end.
    Rows(QStringLiteral("(4, 'Alpha', 1, 255, 0), (7, 'Beta', 0, 65280, 128)"));
    // The dialog above used ds while the table was empty. Closing it makes the next dialog open it
    // afresh and find the new rows.
    ds.Close();
    TfrmInsertCondition f(ds);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Insert Condition"));
    ASSERT_EQ(Names(f.vtCon), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    QTreeWidgetItem *beta = f.vtCon->topLevelItem(1);
    beta->setCheckState(0, Qt::Checked);
    // The tick is put back at once, and the stored value stays as it was.
    EXPECT_EQ(beta->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(Value(7, QStringLiteral("Use")).toBool());
    f.vtCon->setCurrentItem(beta);
    f.btnOKClick();
    EXPECT_EQ(f.result(), mrOk);
    // The caller learns the choice from the shared dataset, which OK leaves on the chosen record,
    // so ds must not be moved before it is read.
    EXPECT_EQ(ds.FieldByName(u"ID").AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(u"Condition").AsString(), QStringLiteral("Beta"));
}

TEST_F(ConditionsDialogTest, HelpOfBothDialogsOpensTheirContext)
{
    SetProgramHelpFile(WriteFile(QStringLiteral("Quorvane.chm"), "ITSF"));
    QList<int> contexts;
    SetHelpOpener([&](const QString &, int context) {
        contexts << context;
        return true;
    });
    TfrmConditions f(ds);
    f.btnHelp->click();
    TfrmInsertCondition g(ds);
    g.btnHelp->click();
    // The opener holds a reference to the local list, so it is removed before the test ends. This
    // fixture's TearDown does not reset the help settings.
    SetHelpOpener({});
    SetProgramHelpFile(QString());
    EXPECT_EQ(contexts, (QList<int>{10225, 10225}));
}
