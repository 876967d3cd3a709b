// The help windows: listing, adding, deleting and editing rows of the Windows table from
// the WinHelp dialog's window page and the HTML Help windows page.
#include "OptionsFixture.h"

#include "common/qv_ColorBox.h"
#include "common/qv_generic.h"
#include "dialogs/qv_EditLink.h"

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {
// Works the rows of the Windows table through two dialogs, the WinHelp one from MakeHpj and the
// HTML Help one from MakeHhp. Answers to prompts and boxes are queued before the click that raises
// them, since those dialogs run inside the handler. Rows put in by SQL need a Requery of dmod->dsW
// before the dialog is made, and LocateWindow moves that same data set to a row before its fields
// are read. The Main row is special: it cannot be deleted, and saving it also writes its colours
// to project properties 28 and 29.
class WindowsTest : public OptionsTest {};
} // namespace

TEST_F(WindowsTest, NewWindowNamesAreCheckedBeforeARowIsAdded)
{
    auto d = MakeHpj();
    // The table starts empty, and making the dialog is what adds this row. The counts below all
    // build on it.
    ASSERT_EQ(WindowRows(), 1); // "Main", made in the empty table
    EXPECT_EQ(d->cmbWindows->currentText(), "Main");

    struct Case {
        const char *name;
        const char *message; // nullptr: added
    };
    // The order matters, as the cases share one table. "Exactly8" has 8 characters and is added;
    // "NineChars" has 9 and is refused; the second "Exactly8" collides with the first. "main"
    // collides with "Main", so the comparison ignores case.
    const Case cases[] = {
        {"Exactly8", nullptr},
        {"NineChars", "Sorry, but a Window Name can only be 8 characters long. Please re-enter a smaller name, thank you."},
        {"Exactly8", "This window name already exists, please enter a unique window name"},
        {"main", "This window name already exists, please enter a unique window name"},
    };
    for (const Case &c : cases) {
        // Counted anew for each case, so a refused name must leave the count as it was and an
        // accepted one must raise it by exactly one.
        const int before = WindowRows();
        AnswerPrompt(QString::fromLatin1(c.name));
        if (c.message)
            ScriptedAnswerer::Global().ExpectBox(QString::fromLatin1(c.message), IDOK, "Warning");
        d->btnAddWindowClick();
        EXPECT_EQ(WindowRows(), before + (c.message ? 0 : 1)) << c.name;
    }
    // Cancel at the prompt adds nothing.
    ScriptedAnswerer::Global().ExpectDialog("frmGetResponse", [](QDialog &) { return int(mrCancel); });
    d->btnAddWindowClick();
    // Main and "Exactly8", the one accepted name, are still the only rows.
    EXPECT_EQ(WindowRows(), 2);
}

TEST_F(WindowsTest, NewWindowGetsItsDefaultsAndIsShown)
{
    auto d = MakeHpj();
    // Changed in the dialog but not saved. The new window takes its title from this box as it
    // stands and not from a stored value.
    d->fldHelpTitle->setText("Title as shown");
    AnswerPrompt("Second");
    d->btnAddWindowClick();
    EXPECT_EQ(d->cmbWindows->currentText(), "Second");
    EXPECT_EQ(d->CurrentWindowName(), "Second");
    EXPECT_EQ(d->cmbWindows->count(), 3); // the empty first entry, Main, Second
    // Moves dsW to the new row. The field reads below work on the current row, so without this
    // they could test another window.
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Second"));
    DataSet &w = dmod->dsW;
    EXPECT_EQ(w.FieldByName(u"Title").AsString(), "Title as shown");
    EXPECT_EQ(w.FieldByName(u"Left").AsInteger(), 0);
    EXPECT_EQ(w.FieldByName(u"Top").AsInteger(), 0);
    EXPECT_EQ(w.FieldByName(u"Width").AsInteger(), 300);
    EXPECT_EQ(w.FieldByName(u"Height").AsInteger(), 400);
    EXPECT_TRUE(w.FieldByName(u"WAutoSizeHeight").AsBoolean());
    EXPECT_EQ(w.FieldByName(u"BackColorNonscroll").AsInteger(), 16750950);
    // The same default is checked twice, in the row above and in the control here, because a row
    // may be added without being loaded into the page.
    EXPECT_EQ(d->fldWidth->value(), 300);
    // For a window other than Main the auto-size box can be used. Main shows it disabled, as a
    // later test checks.
    EXPECT_TRUE(d->xbxAutoSize->isEnabled());
}

TEST_F(WindowsTest, MainCannotBeDeletedAndDeletingAnotherShowsMain)
{
    auto d = MakeHpj();
    ScriptedAnswerer::Global().ExpectBox("You cannot delete the Main window", IDOK, "Please Confirm");
    d->btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Main"), 1);

    AnswerPrompt("Other");
    d->btnAddWindowClick();
    // Answering No must keep both the row and the choice in the list: the next click on delete
    // asks about "Other" again without it being picked anew.
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDNO);
    d->btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Other"), 1);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    d->btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Other"), 0);
    // With the shown row gone, both the list and the name the page works with must go back to
    // Main, or a later save would aim at a deleted window.
    EXPECT_EQ(d->cmbWindows->currentText(), "Main");
    EXPECT_EQ(d->CurrentWindowName(), "Main");
}

TEST_F(WindowsTest, NameWithoutARowChangesAndDeletesNothing)
{
    auto d = MakeHpj();
    AnswerPrompt("Other");
    d->btnAddWindowClick();
    // Walks the whole table and leaves dsW past its last row. A save that trusted the current
    // position, and did not look for its own row, would then go wrong.
    auto titles = [this] {
        QStringList t;
        DataSet &w = dmod->dsW;
        for (w.First(); !w.Eof(); w.Next())
            t << w.FieldByName(u"Name").AsString() + "=" + w.FieldByName(u"Title").AsString();
        return t;
    };
    const QStringList start = titles();
    // A text that occurs in no row, so if either save below landed somewhere, the list of names
    // and titles would differ from the one taken before.
    d->fldWindowTitle->setText("Must not land anywhere");
    for (const QString &name : {QString(), QStringLiteral("Gone")})
        d->SaveWindowProperties(name);
    EXPECT_EQ(titles(), start);
    // Deleting the empty entry: asked, but nothing is deleted.
    d->cmbWindows->setCurrentIndex(0);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    d->btnDeleteWindowClick();
    // Main and "Other" remain. The empty first entry of the list stands for no row, so agreeing to
    // delete it has nothing to act on.
    EXPECT_EQ(WindowRows(), 2);
}

TEST_F(WindowsTest, ButtonAndSizeRules)
{
    auto d = MakeHpj();
    AnswerPrompt("Other");
    d->btnAddWindowClick();
    d->btnWIClick();
    // The steps below are clicks, which toggle. If this box did not start checked, each one would
    // do the opposite of what its note says, so the test stops here.
    ASSERT_TRUE(d->xbxHelpTopics->isChecked()); // a new window's default
    d->xbxHelpTopics->click();                   // off
    d->xbxHelpTopics->click();                   // on again: Contents and Index go
    EXPECT_TRUE(d->xbxHelpTopics->isChecked());
    EXPECT_FALSE(d->xbxContents->isChecked() || d->xbxIndex->isChecked());
    EXPECT_FALSE(d->xbxContents->isEnabled() || d->xbxIndex->isEnabled());
    // Turning Help Topics off frees Contents and Index but does not check them again.
    d->xbxHelpTopics->click();
    EXPECT_TRUE(d->xbxContents->isEnabled() && d->xbxIndex->isEnabled());
    // The rule works in both directions: choosing Contents switches Help Topics off and also
    // disables it, so the two cannot be on together.
    d->xbxContents->click();
    EXPECT_FALSE(d->xbxHelpTopics->isChecked());
    EXPECT_FALSE(d->xbxHelpTopics->isEnabled());

    // Auto-size wins while it is checked.
    d->xbxMaximize->click();
    EXPECT_TRUE(d->xbxAutoSize->isChecked());
    EXPECT_FALSE(d->xbxMaximize->isChecked());
    // Auto-size has to go off first. Only then does Maximize stay checked, and checking auto-size
    // again takes it away once more.
    d->xbxAutoSize->click();
    d->xbxMaximize->click();
    EXPECT_TRUE(d->xbxMaximize->isChecked());
    d->xbxAutoSize->click();
    EXPECT_TRUE(d->xbxAutoSize->isChecked());
    EXPECT_FALSE(d->xbxMaximize->isChecked());
}

TEST_F(WindowsTest, MainKeepsItsAutoSizeValueWithTheBoxDisabled)
{
    // Two different colours, so that a swap would show: 255 is the scroll colour and must reach
    // property 29, 65280 the nonscroll colour and must reach property 28.
    dmod->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, WAutoSizeHeight, WBBrowse, BackColorScroll, BackColorNonscroll) "
                                    "VALUES ('Main', 'T', 1, 1, 255, 65280)"));
    dmod->dsW.Requery();
    auto d = MakeHpj();
    // Main shows its stored value although the box cannot be used, and the caption says why.
    EXPECT_TRUE(d->xbxAutoSize->isChecked());
    EXPECT_FALSE(d->xbxAutoSize->isEnabled());
    EXPECT_TRUE(d->xbxAutoSize->text().contains("not available for Main"));
    // Saving Main with Browse off: property 30 "N", the colours into 28 and 29.
    d->xbxBrowse->setChecked(false);
    // No control changed the auto-size value, but the whole Main row is saved here. The last check
    // makes sure a disabled box does not turn the stored 1 into 0.
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(30), "N");
    EXPECT_EQ(host.GetProjectProperty(29), "255");
    EXPECT_EQ(host.GetProjectProperty(28), "65280");
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    EXPECT_TRUE(dmod->dsW.FieldByName(u"WAutoSizeHeight").AsBoolean());
}

TEST_F(WindowsTest, ColourChangeIsSavedAtOnce)
{
    auto d = MakeHpj();
    // The colour dialog is run by the handler of the list, so its answer must be waiting before
    // the entry is activated.
    ScriptedAnswerer::Global().ExpectDialog("ColorDialog", [](QDialog &dialog) {
        static_cast<QColorDialog &>(dialog).setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(mrOk);
    });
    // The last entry of the list is the one that opens the colour dialog. Its index is worked out
    // from the count, so it stays right when colours are added.
    const int custom = d->cobScroll->count() - 1;
    d->cobScroll->setCurrentIndex(custom);
    // Setting the index by code does not raise activated, which QComboBox keeps for a user's
    // choice, so it is emitted here.
    emit d->cobScroll->activated(custom);
    // The number holds blue, green, red from high to low: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    EXPECT_EQ(d->cobScroll->Selected(), 0x563412u);
    dmod->dsW.Refresh();
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    EXPECT_EQ(dmod->dsW.FieldByName(u"BackColorScroll").AsInt64(), 0x563412);
    // Properties are text, and the colour is kept there in decimal, here "5649426". OK was not
    // pressed, so row and property were both written by the colour choice itself.
    EXPECT_EQ(host.GetProjectProperty(29), QString::number(0x563412));
}

TEST_F(WindowsTest, HtmlHelpWindowsPageSavesRowsAndTheSharedIndexTab)
{
    // The two rows differ in title, tab and width, so it shows at once if the page loaded the
    // wrong one.
    dmod->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, WBBrowse, HDefaultTab, HContentsWidth) VALUES "
                                    "('Main', 'Main title', 1, 1, 250), ('Second', 'Two', 0, 2, 100)"));
    dmod->dsW.Requery();
    host.SetProjectProperty(30, "Y");
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    EXPECT_EQ(w.cmbWindows->currentText(), "Main");
    // This global holds the name of the window whose values are in the controls. It has to move
    // together with the list, as the next steps check.
    EXPECT_EQ(WS_CURRENT_WINDOW, "Main");
    EXPECT_EQ(w.cmbDefaultTab->currentIndex(), 1);
    EXPECT_EQ(w.fldContentsWidth->value(), 250);
    EXPECT_TRUE(w.xbxIndexTab->isChecked()); // default "True"

    // Switching windows saves the one left.
    w.fldWindowTitle->setText("Main changed");
    w.cmbWindows->setCurrentText("Second");
    // Called directly in place of a user's pick. The list already reads "Second" when the handler
    // runs, so the name of the window to save must come from state kept apart from the list. Its
    // edits are stored before the new row overwrites the controls.
    w.cmbWindowsChange();
    EXPECT_EQ(WS_CURRENT_WINDOW, "Second");
    EXPECT_EQ(w.fldWindowTitle->text(), "Two");
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    EXPECT_EQ(dmod->dsW.FieldByName(u"Title").AsString(), "Main changed");

    // The index tab is one value for all windows.
    w.xbxIndexTab->setChecked(false);
    w.grpButton1->setChecked(true);
    w.fldButton1Url->setText("http://example.org/");
    d->SaveWindowProperties("Second");
    // The index tab goes into a project setting and not into the row. That is why loading Main
    // below shows the box unchecked although it was cleared while "Second" was on display.
    EXPECT_EQ(ReadProjectSettingString("HtmlHelp", "IncludeIndexTab", "True"), "False");
    d->LoadWindowProperties("Main");
    EXPECT_FALSE(w.xbxIndexTab->isChecked());
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Second"));
    // The check box and address were saved under the name passed in. Main was loaded in between,
    // so the values must come from the row of "Second".
    EXPECT_TRUE(dmod->dsW.FieldByName(u"HBJump1").AsBoolean());
    EXPECT_EQ(dmod->dsW.FieldByName(u"HJump1URL").AsString(), "http://example.org/");

    // Saving Main here writes the colours but leaves property 30 alone.
    w.cobScroll->SetSelected(123);
    d->SaveWindowProperties("Main");
    EXPECT_EQ(host.GetProjectProperty(29), "123");
    EXPECT_EQ(host.GetProjectProperty(30), "Y");
    // A name without a row writes nothing.
    w.fldWindowTitle->setText("nowhere");
    // There is no row of this name, and dsW may stand on Main from the checks before. The save
    // must not fall back on that row.
    d->SaveWindowProperties("Gone");
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    EXPECT_NE(dmod->dsW.FieldByName(u"Title").AsString(), "nowhere");
    d->reject();
}

TEST_F(WindowsTest, HtmlHelpWindowsPageAddsThroughThePrompt)
{
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    AnswerPrompt("Popup2");
    w.btnAddWindowClick();
    EXPECT_EQ(w.cmbWindows->currentText(), "Popup2");
    // Adding goes through the same switch as picking: list, global and table must agree on the new
    // name, and after the deletion both list and global return to Main.
    EXPECT_EQ(WS_CURRENT_WINDOW, "Popup2");
    EXPECT_EQ(WindowRows("Popup2"), 1);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    w.btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Popup2"), 0);
    EXPECT_EQ(WS_CURRENT_WINDOW, "Main");
}

TEST_F(WindowsTest, HtmlHelpNewNamesAreCheckedUnderTheirTitles)
{
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    struct Case {
        const char *name;
        const char *message, *title; // nullptr: added
    };
    // Same rules as on the WinHelp page, but here a name that is too long is told under
    // "Information" and a duplicate under "Warning". "Exactly8" must come first, since the last
    // case needs it in the table.
    const Case cases[] = {
        {"Exactly8", nullptr, nullptr},
        {"NineChars", "Sorry, but a Window Name can only be 8 characters long. Please re-enter a smaller name, thank you.",
         "Information"},
        {"Exactly8", "This window name already exists, please enter a unique window name", "Warning"},
    };
    for (const Case &c : cases) {
        const int before = WindowRows();
        AnswerPrompt(QString::fromLatin1(c.name));
        if (c.message)
            ScriptedAnswerer::Global().ExpectBox(QString::fromLatin1(c.message), IDOK, QString::fromLatin1(c.title));
        w.btnAddWindowClick();
        EXPECT_EQ(WindowRows(), before + (c.message ? 0 : 1)) << c.name;
        // Checked by name as well as by count, so a row added under a shortened or different name
        // is not mistaken for a refusal.
        EXPECT_EQ(WindowRows("NineChars"), 0);
    }
    EXPECT_EQ(w.cmbWindows->currentText(), "Exactly8");
    // The general page's window list has the new window and keeps its choice.
    const QComboBox *general = d->frmHhpG->fldDefaultWindow;
    // The general page keeps its own list of windows. Without an update on adding, the new window
    // could not be chosen as the default there until the dialog is opened again.
    EXPECT_GE(general->findText("Exactly8"), 0);
}

TEST_F(WindowsTest, HtmlHelpDeletingMainIsRefusedAndAnotherLeavesMainShown)
{
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    ScriptedAnswerer::Global().ExpectBox("You cannot delete the Main window", IDOK, "Information");
    w.btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Main"), 1);
    AnswerPrompt("Other");
    w.btnAddWindowClick();
    // Makes the window about to be deleted the chosen default. Its entry then has to leave the
    // list on the general page even though it is selected there.
    d->frmHhpG->fldDefaultWindow->setCurrentText("Other");
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDNO, "Please Confirm");
    w.btnDeleteWindowClick();
    // The answer was No, so the row is still there and the second round below starts from the same
    // state.
    EXPECT_EQ(WindowRows("Other"), 1);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    w.btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Other"), 0);
    EXPECT_EQ(w.cmbWindows->currentText(), "Main");
    EXPECT_EQ(WS_CURRENT_WINDOW, "Main");
    // A deleted window is no default window either.
    EXPECT_EQ(d->frmHhpG->fldDefaultWindow->findText("Other"), -1);
}

TEST_F(WindowsTest, HtmlHelpColourWritesTheShownRowAtOnceAndWhiteReachesProperty29)
{
    dmod->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, BackColorScroll, BackColorNonscroll) "
                                    "VALUES ('Main', 'My Help', 255, 65280)"));
    dmod->dsW.Requery();
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    // Three unsaved edits of different kinds, a text, a number and a check box. Choosing a colour
    // saves the whole row, so all three must turn up in the table before OK.
    w.fldWindowTitle->setText("Edited before the colour");
    w.fldLeft->setValue(17);
    w.btnWLocate->setChecked(true);
    ScriptedAnswerer::Global().ExpectDialog("ColorDialog", [](QDialog &dialog) {
        static_cast<QColorDialog &>(dialog).setCurrentColor(Qt::white);
        return int(mrOk);
    });
    const int custom = w.cobScroll->count() - 1;
    w.cobScroll->setCurrentIndex(custom);
    emit w.cobScroll->activated(custom);
    // Before OK: the whole row, not only the colour.
    dmod->dsW.Refresh();
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    // White is 0xFFFFFF, 16777215 in decimal. It is the largest colour value, so it also shows
    // that row and property keep the full number and do not treat white as "no colour".
    EXPECT_EQ(dmod->dsW.FieldByName(u"BackColorScroll").AsInt64(), 16777215);
    EXPECT_EQ(dmod->dsW.FieldByName(u"Title").AsString(), "Edited before the colour");
    EXPECT_EQ(dmod->dsW.FieldByName(u"Left").AsInteger(), 17);
    EXPECT_TRUE(dmod->dsW.FieldByName(u"HBLocate").AsBoolean());
    EXPECT_EQ(host.GetProjectProperty(29), "16777215");
    // The sample panel must be repainted too. It takes its colour from the palette, which can be
    // read without showing the dialog.
    EXPECT_EQ(w.pnlScroll->palette().color(QPalette::Window), QColor(Qt::white));
    d->reject();
}

TEST_F(WindowsTest, HtmlHelpSimulatedBarFollowsTheBoxesAndTheCustomBoxesGreyButStayEditable)
{
    // Main has three of the boxes on and "Second" none of these three, so switching windows has to
    // change the simulated bar.
    dmod->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, HBLocate, HBJump1, HBHome, HJump1Caption) VALUES "
                                    "('Main', 'Main', 1, 1, 1, 'Go'), ('Second', 'Two', 0, 0, 0, '')"));
    dmod->dsW.Requery();
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    // The normal background is read from the page's palette and not written as a constant, so the
    // test does not depend on the colours of the desktop style.
    const QColor white = w.palette().color(QPalette::Base), grey(0xDD, 0xDD, 0xDD);
    auto base = [](QLineEdit *e) { return e->palette().color(QPalette::Base); };
    EXPECT_FALSE(w.sbLocate->isHidden());
    EXPECT_FALSE(w.sbJump1->isHidden());
    EXPECT_TRUE(w.sbJump2->isHidden());
    EXPECT_EQ(base(w.fldButton1Caption), white);
    EXPECT_EQ(base(w.fldButton2Url), grey);

    // A box that is on is clicked off here, and its button in the simulated bar must go in the
    // same step, without a save.
    w.btnWLocate->click();
    EXPECT_TRUE(w.sbLocate->isHidden());
    w.grpButton1->click();
    EXPECT_TRUE(w.sbJump1->isHidden());
    // The boxes only look disabled. They stay enabled and writable, so a caption can be prepared
    // while its button is off.
    for (QLineEdit *e : {w.fldButton1Caption, w.fldButton1Url}) {
        EXPECT_EQ(base(e), grey) << e->objectName().toStdString();
        EXPECT_TRUE(e->isEnabled() && !e->isReadOnly());
    }
    // A real key event, since setText would work on a read-only box too. The loaded caption is
    // "Go" with the cursor at its end, so the result is "Gox".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(w.fldButton1Caption, &press);
    EXPECT_EQ(w.fldButton1Caption->text(), "Gox");
    w.grpHome->click();
    EXPECT_TRUE(w.sbHome->isHidden());
    EXPECT_EQ(base(w.fldHomeUrl), grey);

    // Each of the twelve follows its box, also when another window is loaded into them.
    w.cmbWindows->setCurrentText("Second");
    w.cmbWindowsChange();
    // Pairs the simulated button with the box that controls it. A new button belongs in this
    // table, or its rule goes unchecked.
    const std::pair<QToolButton *, QCheckBox *> pairs[] = {
        {w.sbHide, w.btnWHide},       {w.sbLocate, w.btnWLocate},   {w.sbBack, w.btnWBack},
        {w.sbForward, w.btnWForward}, {w.sbStop, w.btnWStop},       {w.sbHome, w.grpHome},
        {w.sbRefresh, w.btnWRefresh}, {w.sbFont, w.btnWFont},       {w.sbPrint, w.btnWPrint},
        {w.sbOptions, w.btnWOptions}, {w.sbJump1, w.grpButton1},    {w.sbJump2, w.grpButton2}};
    // Round 0 tests the state left by loading "Second". Round 1 clicks each box and tests the
    // reversed state, so each pair is seen both ways.
    for (int round = 0; round < 2; ++round)
        for (const auto &[button, box] : pairs) {
            if (round == 1)
                box->click();
            EXPECT_EQ(button->isHidden(), !box->isChecked()) << button->objectName().toStdString() << " round " << round;
        }
    // The heading boxes were saved with the window left.
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    // These values were changed by clicks and a key press on Main and stored by the switch to
    // "Second". The clicks of round 1 belong to "Second" and must not show up here.
    EXPECT_FALSE(dmod->dsW.FieldByName(u"HBJump1").AsBoolean());
    EXPECT_FALSE(dmod->dsW.FieldByName(u"HBLocate").AsBoolean());
    EXPECT_EQ(dmod->dsW.FieldByName(u"HJump1Caption").AsString(), "Gox");
    d->reject();
}

TEST_F(WindowsTest, HtmlHelpPickedPagesLandInTheirBoxesUnderTheRightCaption)
{
    QStringList captions;
    // Stands in for the topic dialog: it notes the caption it was given, writes a fixed page into
    // cs and returns true, which means picked. The list is captured by reference and so has to
    // live as long as this hook is used.
    OptionsSeams().PickTopic = [&captions](QWidget *, QString &cs, const QString &caption) {
        captions << caption;
        cs = QStringLiteral("Setup_page");
        return true;
    };
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    const std::pair<QToolButton *, QLineEdit *> pickers[] = {{w.btnHomeUrl, w.fldHomeUrl},
                                                             {w.btnButton1Url, w.fldButton1Url},
                                                             {w.btnButton2Url, w.fldButton2Url},
                                                             {w.btnWinDefaultTopic, w.fldWinDefaultTopic},
                                                             {d->frmHhpG->btnDefaultTopic, d->frmHhpG->fldDefaultTopic}};
    for (const auto &[button, box] : pickers) {
        // A known old text, so the check proves that the pick replaced it and landed in the box
        // beside its button and not in a neighbour.
        box->setText("before");
        button->click();
        EXPECT_EQ(box->text(), "Setup_page") << box->objectName().toStdString();
    }
    // The windows page keeps the link dialog's caption; the general page's says "Pick Topic".
    EXPECT_EQ(captions, (QStringList{"", "", "", "", "Pick Topic"}));

    // Cancel leaves the box as it was.
    OptionsSeams().PickTopic = [](QWidget *, QString &, const QString &) { return false; };
    w.fldHomeUrl->setText("http://example.org/");
    // This hook returns false, which means cancelled. The box must then be left alone and not be
    // filled from the cs the hook was given.
    w.btnHomeUrl->click();
    EXPECT_EQ(w.fldHomeUrl->text(), "http://example.org/");
    d->reject();
}

TEST_F(WindowsTest, PickersWithoutTheMainWindowAndTheLinkDialogsCaption)
{
    auto d = MakeHhp();
    // No main window: the built-in picker over the project's contents.
    ScriptedAnswerer::Global().ExpectDialog("qv::TfrmPickTopic", [](QDialog &dialog) {
        // These checks run while the dialog is open, inside the answerer's callback. Returning
        // mrOk closes it as if OK had been pressed.
        EXPECT_EQ(dialog.windowTitle(), "Pick Topic");
        dialog.findChild<QLineEdit *>("fldLinkTo")->setText("Welcome");
        return int(mrOk);
    });
    d->frmHhpG->fldDefaultTopicButtonClick();
    EXPECT_EQ(d->frmHhpG->fldDefaultTopic->text(), "Welcome");

    // The link dialog's chooser: the caller's caption, or its own for an empty one.
    for (const QString &caption : {QStringLiteral("Pick Topic"), QString()}) {
        // The caption is captured by value, so the callback holds its own copy. It is used when
        // PickTopic below opens the dialog.
        ScriptedAnswerer::Global().ExpectDialog("TfrmEditLink", [caption](QDialog &dialog) {
            auto &link = static_cast<TfrmEditLink &>(dialog);
            // An empty caption means the dialog keeps its own title. This is why the windows page,
            // which passes an empty one, does not end up with a blank title bar.
            EXPECT_EQ(link.windowTitle(), caption.isEmpty() ? QStringLiteral("Edit Link") : caption);
            EXPECT_TRUE(link.pnlTop->isHidden() && link.pnlMid->isHidden());
            // When used as a chooser the dialog offers pages only. The tab is looked up by its
            // widget, so the check does not depend on the tab order.
            EXPECT_FALSE(link.pc->isTabVisible(link.pc->indexOf(link.tsPopups)));
            link.fldLinkTo->setText("Setup_page");
            return int(mrOk);
        });
        QString cs, title;
        EXPECT_TRUE(PickTopic(cs, title, d.get(), caption));
        EXPECT_EQ(cs, "Setup_page");
    }
    d->reject();
}

TEST_F(WindowsTest, HtmlHelpPagesTakeTheirCaptionsFromTheUiLanguage)
{
    struct Probe {
        const char *language;
        QString filesTab, custom1, noParent, r2l, contentsFile, sim1, left, general, charset, language2;
    };
    const Probe probes[] = {
        {"English", "Files and Options", "Custom Button 1", "No Parent Modify", "Right-to-Left Reading Order",
         "Contents File Name:", "Jump1", "Left:", "File Name and Window", "Character Set", "Language:"},
        {"German", "Dateien und Optionen", "Benutzerdefinierte Schaltfläche 1", "Übergeordnetes nicht ändern",
         "Leserichtung von rechts nach links", "Dateiname des Inhaltsverzeichnisses:", "Sprung1", "Links:",
         "Dateiname und Fenster", "Zeichensatz", "Sprache:"},
    };
    for (const Probe &p : probes) {
        // The language is set and loaded before the dialog is made, because the captions are
        // fetched while the pages are built. If loading fails the test stops, as comparing
        // captions would then say nothing.
        host.ini.Language = QLatin1String(p.language);
        ASSERT_TRUE(LoadUILanguage(host.ini.Language));
        auto d = MakeHhp();
        TfrmHhpW &w = *d->frmHhpW;
        TfrmHhpG &g = *d->frmHhpG;
        // The count is checked first, since an index beyond the last tab gives an empty text and
        // would hide the real cause.
        EXPECT_EQ(w.pcWindows->count(), 3);
        EXPECT_EQ(w.pcWindows->tabText(2), p.filesTab);
        EXPECT_EQ(w.grpButton1->text(), p.custom1);
        EXPECT_EQ(w.xbxWSNoParentModify->text(), p.noParent);
        EXPECT_EQ(w.xbxWSRTLReadingOrder->text(), p.r2l);
        EXPECT_EQ(w.labWinContents->text(), p.contentsFile);
        EXPECT_EQ(w.sbJump1->text(), p.sim1);
        EXPECT_EQ(w.labLeft->text(), p.left);
        EXPECT_EQ(g.grpFile->title(), p.general);
        EXPECT_EQ(g.labCharset->text(), p.charset);
        EXPECT_EQ(g.labLanguage->text(), p.language2);
        // The heading boxes are as wide as their caption needs.
        EXPECT_EQ(w.grpButton1->width(), QVGetLabelWidth(w.grpButton1->text()) + 22);
        for (QLineEdit *e : {w.fldButton1Caption, w.fldButton2Url})
            EXPECT_EQ(e->width(), 232);
        d->reject();
    }
    // The loaded language is shared by the whole test program, so English is put back for tests
    // that compare English texts.
    host.ini.Language = QStringLiteral("English");
    LoadUILanguage(host.ini.Language);
}
