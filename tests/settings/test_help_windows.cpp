// The help windows: listing, adding, deleting and editing rows of the Windows table from
// the WinHelp dialog's window page and the HTML Help windows page.
#include "OptionsFixture.h"

#include "common/qv_ColorBox.h"
#include "common/qv_generic.h"

#include <QColorDialog>
#include <QGroupBox>

using namespace qv;
using namespace qv::test;

namespace {
class WindowsTest : public OptionsTest {};
} // namespace

TEST_F(WindowsTest, NewWindowNamesAreCheckedBeforeARowIsAdded)
{
    auto d = MakeHpj();
    ASSERT_EQ(WindowRows(), 1); // "Main", made in the empty table
    EXPECT_EQ(d->cmbWindows->currentText(), "Main");

    struct Case {
        const char *name;
        const char *message; // nullptr: added
    };
    const Case cases[] = {
        {"Exactly8", nullptr},
        {"NineChars", "Sorry, but a Window Name can only be 8 characters long. Please re-enter a smaller name, thank you."},
        {"Exactly8", "This window name already exists, please enter a unique window name"},
        {"main", "This window name already exists, please enter a unique window name"},
    };
    for (const Case &c : cases) {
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
    EXPECT_EQ(WindowRows(), 2);
}

TEST_F(WindowsTest, NewWindowGetsItsDefaultsAndIsShown)
{
    auto d = MakeHpj();
    d->fldHelpTitle->setText("Title as shown");
    AnswerPrompt("Second");
    d->btnAddWindowClick();
    EXPECT_EQ(d->cmbWindows->currentText(), "Second");
    EXPECT_EQ(d->CurrentWindowName(), "Second");
    EXPECT_EQ(d->cmbWindows->count(), 3); // the empty first entry, Main, Second
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Second"));
    DataSet &w = dmod->dsW;
    EXPECT_EQ(w.FieldByName(u"Title").AsString(), "Title as shown");
    EXPECT_EQ(w.FieldByName(u"Left").AsInteger(), 0);
    EXPECT_EQ(w.FieldByName(u"Top").AsInteger(), 0);
    EXPECT_EQ(w.FieldByName(u"Width").AsInteger(), 300);
    EXPECT_EQ(w.FieldByName(u"Height").AsInteger(), 400);
    EXPECT_TRUE(w.FieldByName(u"WAutoSizeHeight").AsBoolean());
    EXPECT_EQ(w.FieldByName(u"BackColorNonscroll").AsInteger(), 16750950);
    EXPECT_EQ(d->fldWidth->value(), 300);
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
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDNO);
    d->btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Other"), 1);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    d->btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Other"), 0);
    EXPECT_EQ(d->cmbWindows->currentText(), "Main");
    EXPECT_EQ(d->CurrentWindowName(), "Main");
}

TEST_F(WindowsTest, NameWithoutARowChangesAndDeletesNothing)
{
    auto d = MakeHpj();
    AnswerPrompt("Other");
    d->btnAddWindowClick();
    auto titles = [this] {
        QStringList t;
        DataSet &w = dmod->dsW;
        for (w.First(); !w.Eof(); w.Next())
            t << w.FieldByName(u"Name").AsString() + "=" + w.FieldByName(u"Title").AsString();
        return t;
    };
    const QStringList start = titles();
    d->fldWindowTitle->setText("Must not land anywhere");
    for (const QString &name : {QString(), QStringLiteral("Gone")})
        d->SaveWindowProperties(name);
    EXPECT_EQ(titles(), start);
    // Deleting the empty entry: asked, but nothing is deleted.
    d->cmbWindows->setCurrentIndex(0);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    d->btnDeleteWindowClick();
    EXPECT_EQ(WindowRows(), 2);
}

TEST_F(WindowsTest, ButtonAndSizeRules)
{
    auto d = MakeHpj();
    AnswerPrompt("Other");
    d->btnAddWindowClick();
    d->btnWIClick();
    ASSERT_TRUE(d->xbxHelpTopics->isChecked()); // a new window's default
    d->xbxHelpTopics->click();                   // off
    d->xbxHelpTopics->click();                   // on again: Contents and Index go
    EXPECT_TRUE(d->xbxHelpTopics->isChecked());
    EXPECT_FALSE(d->xbxContents->isChecked() || d->xbxIndex->isChecked());
    EXPECT_FALSE(d->xbxContents->isEnabled() || d->xbxIndex->isEnabled());
    d->xbxHelpTopics->click();
    EXPECT_TRUE(d->xbxContents->isEnabled() && d->xbxIndex->isEnabled());
    d->xbxContents->click();
    EXPECT_FALSE(d->xbxHelpTopics->isChecked());
    EXPECT_FALSE(d->xbxHelpTopics->isEnabled());

    // Auto-size wins while it is checked.
    d->xbxMaximize->click();
    EXPECT_TRUE(d->xbxAutoSize->isChecked());
    EXPECT_FALSE(d->xbxMaximize->isChecked());
    d->xbxAutoSize->click();
    d->xbxMaximize->click();
    EXPECT_TRUE(d->xbxMaximize->isChecked());
    d->xbxAutoSize->click();
    EXPECT_TRUE(d->xbxAutoSize->isChecked());
    EXPECT_FALSE(d->xbxMaximize->isChecked());
}

TEST_F(WindowsTest, MainKeepsItsAutoSizeValueWithTheBoxDisabled)
{
    dmod->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, WAutoSizeHeight, WBBrowse, BackColorScroll, BackColorNonscroll) "
                                    "VALUES ('Main', 'T', 1, 1, 255, 65280)"));
    dmod->dsW.Requery();
    auto d = MakeHpj();
    EXPECT_TRUE(d->xbxAutoSize->isChecked());
    EXPECT_FALSE(d->xbxAutoSize->isEnabled());
    EXPECT_TRUE(d->xbxAutoSize->text().contains("not available for Main"));
    // Saving Main with Browse off: property 30 "N", the colours into 28 and 29.
    d->xbxBrowse->setChecked(false);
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
    ScriptedAnswerer::Global().ExpectDialog("ColorDialog", [](QDialog &dialog) {
        static_cast<QColorDialog &>(dialog).setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(mrOk);
    });
    const int custom = d->cobScroll->count() - 1;
    d->cobScroll->setCurrentIndex(custom);
    emit d->cobScroll->activated(custom);
    EXPECT_EQ(d->cobScroll->Selected(), 0x563412u);
    dmod->dsW.Refresh();
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    EXPECT_EQ(dmod->dsW.FieldByName(u"BackColorScroll").AsInt64(), 0x563412);
    EXPECT_EQ(host.GetProjectProperty(29), QString::number(0x563412));
}

TEST_F(WindowsTest, HtmlHelpWindowsPageSavesRowsAndTheSharedIndexTab)
{
    dmod->db.Execute(QStringLiteral("INSERT INTO Windows (Name, Title, WBBrowse, HDefaultTab, HContentsWidth) VALUES "
                                    "('Main', 'Main title', 1, 1, 250), ('Second', 'Two', 0, 2, 100)"));
    dmod->dsW.Requery();
    host.SetProjectProperty(30, "Y");
    auto d = MakeHhp();
    TfrmHhpW &w = *d->frmHhpW;
    EXPECT_EQ(w.cmbWindows->currentText(), "Main");
    EXPECT_EQ(WS_CURRENT_WINDOW, "Main");
    EXPECT_EQ(w.cmbDefaultTab->currentIndex(), 1);
    EXPECT_EQ(w.fldContentsWidth->value(), 250);
    EXPECT_TRUE(w.xbxIndexTab->isChecked()); // default "True"

    // Switching windows saves the one left.
    w.fldWindowTitle->setText("Main changed");
    w.cmbWindows->setCurrentText("Second");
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
    EXPECT_EQ(ReadProjectSettingString("HtmlHelp", "IncludeIndexTab", "True"), "False");
    d->LoadWindowProperties("Main");
    EXPECT_FALSE(w.xbxIndexTab->isChecked());
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Second"));
    EXPECT_TRUE(dmod->dsW.FieldByName(u"HBJump1").AsBoolean());
    EXPECT_EQ(dmod->dsW.FieldByName(u"HJump1URL").AsString(), "http://example.org/");

    // Saving Main here writes the colours but leaves property 30 alone.
    w.cobScroll->SetSelected(123);
    d->SaveWindowProperties("Main");
    EXPECT_EQ(host.GetProjectProperty(29), "123");
    EXPECT_EQ(host.GetProjectProperty(30), "Y");
    // A name without a row writes nothing.
    w.fldWindowTitle->setText("nowhere");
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
    EXPECT_EQ(WS_CURRENT_WINDOW, "Popup2");
    EXPECT_EQ(WindowRows("Popup2"), 1);
    ScriptedAnswerer::Global().ExpectBox("Are you sure you want to delete this window?", IDYES);
    w.btnDeleteWindowClick();
    EXPECT_EQ(WindowRows("Popup2"), 0);
    EXPECT_EQ(WS_CURRENT_WINDOW, "Main");
}
