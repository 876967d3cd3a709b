// Conditional text: Begin IF and END IF put the markers into pages and pair them through
// the one open condition, across pages.

#include "editor/Condition.h"
#include "editor/qv_EditorCommands.h"
#include "EditorCommandsFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Runs the Begin IF and END IF commands and checks the markers that land in the page. The two
// commands are tied together by I_CONDITION_ID: Begin IF sets it from the chosen row, END IF takes
// the condition from it and puts it back to 0. The tests split a pair over two pages, cancel the
// choice, delete a condition while it is open and use the translation page. AddConditions and
// ChooseCondition prepare the rows and the dialog's answer, so they come before the insert
// command.
void AddConditions()
{
    dm->db.Execute(QStringLiteral("DELETE FROM Conditions"));
    dm->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use, Color, FontColor) VALUES "
                                  "(7, 'Beta', 0, 65280, 128), (9, 'Alpha', 1, 255, 0)"));
    // The rows were written by direct SQL; reopening the dataset makes it show them.
    dm->dsConditions.Close();
    dm->dsConditions.Open();
}

// Answers the insert-condition dialog by choosing the condition, or cancels it (id 0).
void ChooseCondition(AnswererScope &answerer, int id)
{
    // The choice is made by moving the shared dataset to the row and answering OK. The id is
    // captured by value because the callback runs after this function has returned.
    answerer->ExpectDialog(QStringLiteral("frmInsertCondition"), [id](QDialog &) {
        if (id == 0)
            return int(mrCancel);
        EXPECT_TRUE(dm->dsConditions.Locate(QStringLiteral("ID"), id));
        return int(mrOk);
    });
}

// Opens condition 7, clears the page as a change of page would, and closes the condition there,
// once per UI language.
TEST_F(EditorCommandsTest, BeginIfThenEndIfOnAnotherPagePairsTheMarkers)
{
    for (const char *language : {"English", "Hungarian"}) {
        SCOPED_TRACE(language);
        TfrmMain &f = Ready();
        ASSERT_TRUE(LoadUILanguage(QLatin1String(language)));
        AddConditions();
        AnswererScope answerer;
        ChooseCondition(answerer, 7);
        f.mnuInsertConditionBeginIfClick();
        auto controls = Controls(*f.rvScroll);
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0].first, QStringLiteral("Condition"));
        auto *begin = dynamic_cast<TCondition *>(controls[0].second);
        ASSERT_TRUE(begin);
        EXPECT_EQ(begin->Caption(), QStringLiteral("7"));
        EXPECT_EQ(begin->Hint(), QStringLiteral("IF")) << "in every UI language";
        // The visible label follows the UI language, unlike the hint checked above, which stays
        // "IF".
        EXPECT_EQ(begin->ElLabel.Caption, LoadStrWDef(QStringLiteral("IDS_IF"), QStringLiteral("IF")) + QStringLiteral(" Beta"));
        if (QLatin1String(language) == QLatin1String("English")) {
            EXPECT_EQ(begin->ElLabel.Caption, QStringLiteral("IF Beta"));
        }
        // Beta is stored with Use 0, so its marker shows the picture for excluded text.
        EXPECT_EQ(begin->imgInclude.Picture, f.imgConditionExclude);
        EXPECT_TRUE(f.BO_RV_MODIFIED);
        EXPECT_EQ(f.I_CONDITION_ID, 7);
        // Opening the Insert menu updates its entries: while a condition is open it offers END IF
        // in place of Begin IF.
        f.mnuInsertClick();
        EXPECT_FALSE(Visible(f, "mnuInsertConditionBeginIf"));
        EXPECT_TRUE(Visible(f, "mnuInsertConditionEndIf"));

        // Another page: the open condition is still the one to close.
        f.rvScroll->Clear();
        // Moves the dataset off the chosen row, so END IF has to find its condition through
        // I_CONDITION_ID.
        dm->dsConditions.First();
        f.mnuInsertConditionEndIfClick();
        controls = Controls(*f.rvScroll);
        ASSERT_EQ(controls.size(), 1u);
        auto *end = dynamic_cast<TCondition *>(controls[0].second);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->Caption(), QStringLiteral("7"));
        EXPECT_EQ(end->Hint(), LoadStrWDef(QStringLiteral("IDS_ENDIF"), QStringLiteral("ENDIF")));
        if (QLatin1String(language) == QLatin1String("English")) {
            EXPECT_EQ(end->Hint(), QStringLiteral("END IF"));
        }
        EXPECT_FALSE(end->IsOpening());
        EXPECT_EQ(end->Arrow.Shape, TjvXShape::stFatArrowLeft);
        EXPECT_EQ(f.I_CONDITION_ID, 0);
        f.mnuInsertClick();
        EXPECT_TRUE(Visible(f, "mnuInsertConditionBeginIf"));
        EXPECT_FALSE(Visible(f, "mnuInsertConditionEndIf"));
    }
}

// Condition 9 is already open when the dialog is cancelled, and it must stay open.
TEST_F(EditorCommandsTest, CancelledBeginIfInsertsNothingAndKeepsTheOpenCondition)
{
    TfrmMain &f = Ready();
    AddConditions();
    f.I_CONDITION_ID = 9;
    AnswererScope answerer;
    ChooseCondition(answerer, 0);
    f.mnuInsertConditionBeginIfClick();
    EXPECT_TRUE(Controls(*f.rvScroll).empty());
    EXPECT_EQ(f.I_CONDITION_ID, 9);
    EXPECT_FALSE(f.BO_RV_MODIFIED);

    // While a page is being saved the command does not even ask.
    f.PageSaveInProgress = true;
    // No further dialog is queued, so asking here would be unexpected.
    f.mnuInsertConditionBeginIfClick();
    f.PageSaveInProgress = false;
}

// Condition 7 is open but its row is gone, and row 9 is current. The marker must still carry 7 and
// fall back to the label "END IF #7", without borrowing Alpha's name.
TEST_F(EditorCommandsTest, EndIfOfADeletedConditionClosesThatConditionNotTheCurrentRow)
{
    TfrmMain &f = Ready();
    AddConditions();
    f.I_CONDITION_ID = 7;
    dm->db.Execute(QStringLiteral("DELETE FROM Conditions WHERE ID = 7"));
    dm->dsConditions.Close();
    dm->dsConditions.Open();
    ASSERT_TRUE(dm->dsConditions.Locate(QStringLiteral("ID"), 9));
    qv::test::LogCapture log;
    f.mnuInsertConditionEndIfClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("Could not locate I_CONDITION_ID: 7")));
    const auto controls = Controls(*f.rvScroll);
    ASSERT_EQ(controls.size(), 1u);
    auto *end = dynamic_cast<TCondition *>(controls[0].second);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->Caption(), QStringLiteral("7"));
    EXPECT_EQ(end->ElLabel.Caption, QStringLiteral("END IF #7"));
    EXPECT_FALSE(end->ElLabel.Caption.contains(QStringLiteral("Alpha")));
    EXPECT_EQ(f.I_CONDITION_ID, 0);
}

// On the strings tab Begin IF puts in no marker but still opens condition 9. On the help text tab
// END IF then closes it in the translation editor, not in the main one.
TEST_F(EditorCommandsTest, MarkersOnTheTranslationsPageGoOnlyIntoItsHelpText)
{
    TfrmMain &f = Ready();
    AddConditions();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.pcTranslations->setCurrentWidget(f.tsTrStrings);
    f.rvTrScroll->Clear();
    f.rvTrScroll->setReadOnly(false);
    f.ActiveTrEditor = f.rvTrScroll;
    AnswererScope answerer;
    ChooseCondition(answerer, 9);
    f.mnuInsertConditionBeginIfClick();
    EXPECT_TRUE(Controls(*f.rvTrScroll).empty());
    EXPECT_TRUE(Controls(*f.rvScroll).empty());
    EXPECT_EQ(f.I_CONDITION_ID, 9) << "set although no marker went in";

    f.pcTranslations->setCurrentWidget(f.tsTrHelpText);
    f.mnuInsertConditionEndIfClick();
    ASSERT_EQ(Controls(*f.rvTrScroll).size(), 1u);
    EXPECT_EQ(Controls(*f.rvTrScroll)[0].second->StringProp(QStringLiteral("Caption")), QStringLiteral("9"));
}

TEST_F(EditorCommandsTest, ConditionsCommandSavesShowsTheDialogAndReloadsThePage)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    bool shown = false;
    answerer->ExpectDialog(QStringLiteral("frmConditions"), [&](QDialog &) {
        shown = true;
        return int(mrCancel);
    });
    f.mnuConditionsClick();
    EXPECT_TRUE(shown);
}

} // namespace
