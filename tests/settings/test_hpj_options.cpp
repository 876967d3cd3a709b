// The WinHelp compiler options: the property defaults, the sections, the box rules, OK as
// one transaction and the first-topic picker.
#include "OptionsFixture.h"

#include "settings/qv_CompilerOptions.h"
#include "settings/qv_PickTopic.h"

#include <QTreeWidget>

using namespace qv;
using namespace qv::test;

namespace {
// Takes the WinHelp options dialog through load, edit and OK, and checks the project properties,
// the section columns and the window row afterwards. MakeHpj returns a loaded dialog, so stored
// values are set before it, and load failures are tested by setting a hook and loading again. OK
// writes the sections in one transaction, and the hooks of Sections() make a chosen section fail.
// The last tests cover the topic picker and the functions that show the dialogs modally.
class HpjTest : public OptionsTest {};
} // namespace

// As in the HTML Help dialog, the load writes the two defaults to the store, so cancelling does
// not undo them.
TEST_F(HpjTest, EmptyLanguageAndCharsetGetTheirDefaultsEvenWhenCancelled)
{
    host.SetProjectProperty(65, QString());
    host.SetProjectProperty(66, QString());
    {
        auto d = MakeHpj();
        EXPECT_EQ(d->cbxLanguage->currentText(), "English (United States)");
        EXPECT_EQ(d->cbxCharSet->currentText(), "ANSI");
        EXPECT_EQ(d->cbxLanguage->count(), 135);
        EXPECT_EQ(d->cbxCharSet->count(), 21);
        d->reject();
    }
    EXPECT_EQ(host.GetProjectProperty(65), "English (United States)");
    EXPECT_EQ(host.GetProjectProperty(66), "ANSI");

    // The WinHelp compile's unseen creation writes the same defaults.
    host.SetProjectProperty(65, QString());
    host.SetProjectProperty(66, QString());
    LoadWinHelpCompilerOptionsHidden(host, *dmod);
    EXPECT_EQ(host.GetProjectProperty(65), "English (United States)");
    EXPECT_EQ(host.GetProjectProperty(66), "ANSI");
}

// OK stores what the lists show, even when nothing is selected, so a language outside the list is
// not kept. The HTML Help dialog keeps such text.
TEST_F(HpjTest, StoredTextOutsideTheListSelectsNothingAndOkStoresTheListsText)
{
    host.SetProjectProperty(65, "Deutsch (Deutschland)");
    host.SetProjectProperty(66, "GREEK");
    auto d = MakeHpj();
    EXPECT_EQ(d->cbxLanguage->currentIndex(), -1);
    EXPECT_EQ(d->cbxCharSet->currentText(), "GREEK");
    d->btnOKClick();
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_EQ(host.GetProjectProperty(65), d->cbxLanguage->currentText());
    EXPECT_EQ(host.GetProjectProperty(66), "GREEK");
}

TEST_F(HpjTest, PropertiesRoundTripThroughOk)
{
    host.SetProjectProperty(26, "(c) Me");
    host.SetProjectProperty(68, "12");
    host.SetProjectProperty(70, "Y");
    // The comparison is case-sensitive: "y" loads as unchecked, and OK then rewrites the property
    // as "N".
    host.SetProjectProperty(72, "y"); // only "Y" reads as set
    host.SetProjectProperty(74, "Public Const");
    auto d = MakeHpj();
    EXPECT_EQ(d->fldCopyright->text(), "(c) Me");
    EXPECT_EQ(d->cbxDialogSize->currentText(), "12");
    EXPECT_TRUE(d->xbxFTS->isChecked());
    EXPECT_FALSE(d->xbxDBCS->isChecked());
    d->fldHelpTitle->setText("New Title");
    d->fldConstantPrefix->setText("IDH_");
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(8), "New Title");
    EXPECT_EQ(host.GetProjectProperty(72), "N");
    EXPECT_EQ(host.GetProjectProperty(70), "Y");
    EXPECT_EQ(host.GetProjectProperty(75), "IDH_");
    EXPECT_EQ(host.GetProjectProperty(74), "Public Const");
}

// Old forms are repaired on load and reach the columns on OK. A lone "?" becomes an empty section,
// and the character pair U+266A U+25D9 becomes a CR LF line break.
TEST_F(HpjTest, SectionsLoadRepairedAndOkWritesThemInTheStoredForm)
{
    SetColumn("HpjOptions", QByteArray("?"));
    SetColumn("HpjConfig", SectionBytes(QStringLiteral("BrowseButtons()\u266A\u25D9RegisterRoutine(x)")));
    // Ends in a "?" line on purpose: the windows section must come through OK byte for byte,
    // without the repair the options get.
    const QByteArray windows = SectionBytes(QStringLiteral("main=\"Help\",,,,(r14876671),(r12632256)\r\n?"));
    SetColumn("HpjWindows", windows);
    SetColumn("HpjAlias", SectionBytes(QStringLiteral("old=new")));
    auto d = MakeHpj();
    EXPECT_EQ(d->rvOptions->GetPlainText(), QString());
    EXPECT_EQ(d->rvConfig->GetPlainText(), "BrowseButtons()\r\nRegisterRoutine(x)");
    EXPECT_EQ(d->rvAlias->GetPlainText(), "old=new");
    d->rvAlias->LoadText(QStringLiteral("old=new\r\nIDH_A=Welcome"), 0, 0);
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("HpjAlias"), SectionBytes(QStringLiteral("old=new\r\nIDH_A=Welcome")));
    EXPECT_EQ(Column("HpjConfig"), SectionBytes(QStringLiteral("BrowseButtons()\r\nRegisterRoutine(x)")));
    EXPECT_EQ(Column("HpjWindows"), windows); // carried through unchanged
    EXPECT_EQ(Column("HpjOptions"), SectionBytes(QString()));
}

// The date moves only when the citation was edited, not whenever OK is pressed.
TEST_F(HpjTest, EditedCitationStampsTheDateAndAnUntouchedOneKeepsIt)
{
    const QDateTime old(QDate(2020, 5, 6), QTime(7, 8, 9));
    dmod->db.Execute(QStringLiteral("UPDATE Project SET HpjCitationModified = :D"), {{QStringLiteral("D"), old}});
    // The date was written by SQL past the dataset, which shows it only after a requery. The same
    // holds for the reads after each OK.
    dmod->ds.Requery();
    {
        auto d = MakeHpj();
        d->btnOKClick();
    }
    dmod->ds.Requery();
    EXPECT_EQ(dmod->ds.FieldByName(u"HpjCitationModified").AsDateTime(), old);
    {
        auto d = MakeHpj();
        d->rvCitation->setFocus();
        d->rvCitation->InsertText(QStringLiteral("Taken from My Help"));
        // The edit has to set the modified flag, or the newer date expected below would have no
        // cause.
        ASSERT_TRUE(d->rvCitation->Modified());
        d->btnOKClick();
    }
    dmod->ds.Requery();
    EXPECT_GT(dmod->ds.FieldByName(u"HpjCitationModified").AsDateTime(), old);
    EXPECT_EQ(Column("HpjCitation"), SectionBytes(QStringLiteral("Taken from My Help")));
}

// One failed section must neither stop the load nor be saved. OK passes over it, because its
// editor no longer holds the stored text.
TEST_F(HpjTest, SectionThatFailedToLoadIsLeftAsStoredAndTheLoadGoesOn)
{
    SetColumn("HpjMap", SectionBytes(QStringLiteral("IDH_X 10")));
    SetColumn("HpjAlias", SectionBytes(QStringLiteral("a=b")));
    SetColumn("HlpCntTabs", SectionBytes(QStringLiteral("Tab=x.dll")));
    // The editors are created before the load can be told to fail: reload with the seam set.
    auto d = MakeHpj();
    d->Sections().OnLoad = [](const QString &c) {
        if (c == QLatin1String("HpjMap"))
            throw std::runtime_error("disk full");
    };
    LogCapture log;
    d->LoadFieldsEtc();
    EXPECT_TRUE(log.Contains("LoadFieldsEtc exception: HpjMap"));
    EXPECT_TRUE(d->UnloadedSections().contains("HpjMap"));
    // The later sections loaded, and nothing of them leaked into the failed one.
    EXPECT_EQ(d->rvAlias->GetPlainText(), "a=b");
    EXPECT_EQ(d->RvTabs->GetPlainText(), "Tab=x.dll");
    // The first load had put "IDH_X 10" into this editor; the failed reload leaves it empty, and
    // OK must not store that.
    EXPECT_EQ(d->rvMap->GetPlainText(), QString());
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("HpjMap"), SectionBytes(QStringLiteral("IDH_X 10")));
    EXPECT_EQ(Column("HlpCntTabs"), SectionBytes(QStringLiteral("Tab=x.dll")));
}

// An exception from any section undoes the columns written in the same transaction and leaves the
// dialog open for another try.
TEST_F(HpjTest, FailureInsideOkRollsBackEveryColumnAndKeepsTheDialogOpen)
{
    SetColumn("VbAppend", SectionBytes(QStringLiteral("' keep")));
    SetColumn("HpjOptions", SectionBytes(QStringLiteral("OPT=1")));
    auto d = MakeHpj();
    d->rvVbAppend->LoadText(QStringLiteral("' changed"), 0, 0);
    d->rvOptions->LoadText(QStringLiteral("OPT=2"), 0, 0);
    d->fldWindowTitle->setText("Changed before the failure");
    d->Sections().OnSave = [](const QString &c) {
        if (c == QLatin1String("HpjMap"))
            throw std::runtime_error("forced");
    };
    // A known starting value, so that finding mrNone after OK shows the dialog was not accepted.
    d->setResult(mrNone);
    LogCapture log;
    d->btnOKClick();
    EXPECT_TRUE(log.Contains("btnOKClick exception: forced"));
    EXPECT_TRUE(log.Contains("Rolled Back Transaction"));
    EXPECT_EQ(d->result(), mrNone);
    EXPECT_EQ(Column("VbAppend"), SectionBytes(QStringLiteral("' keep")));
    EXPECT_EQ(Column("HpjOptions"), SectionBytes(QStringLiteral("OPT=1")));
    // A transaction left open would get in the way of the second OK below.
    EXPECT_FALSE(dmod->db.InTransaction());
    // The window row was written before the transaction and stays.
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Main"));
    EXPECT_EQ(dmod->dsW.FieldByName(u"Title").AsString(), "Changed before the failure");
    // The dialog still works: a second OK without the failure stores.
    d->Sections().OnSave = {};
    d->btnOKClick();
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("HpjOptions"), SectionBytes(QStringLiteral("OPT=2")));
}

// Checking full-text search also checks compression, but unchecking it leaves compression on. The
// two header boxes exclude each other.
TEST_F(HpjTest, CheckBoxRules)
{
    auto d = MakeHpj();
    d->xbxFTS->click();
    EXPECT_TRUE(d->xbxCompress->isChecked());
    d->xbxFTS->click();
    EXPECT_FALSE(d->xbxFTS->isChecked());
    EXPECT_TRUE(d->xbxCompress->isChecked());

    d->xbxGenerateHhFile->click();
    EXPECT_TRUE(d->xbxGenerateHhFile->isChecked());
    d->xbxGenerateBasFile->click();
    EXPECT_TRUE(d->xbxGenerateBasFile->isChecked());
    EXPECT_FALSE(d->xbxGenerateHhFile->isChecked());
    d->xbxGenerateHhFile->click();
    EXPECT_FALSE(d->xbxGenerateBasFile->isChecked());

    // Stored flags show as stored: the load applies no rule.
    host.SetProjectProperty(73, "Y");
    host.SetProjectProperty(76, "Y");
    host.SetProjectProperty(70, "Y");
    // Search on with compression off cannot come from clicking the search box, so seeing it after
    // the load proves that the rule did not run.
    host.SetProjectProperty(71, "N");
    auto e = MakeHpj();
    EXPECT_TRUE(e->xbxGenerateBasFile->isChecked() && e->xbxGenerateHhFile->isChecked());
    EXPECT_TRUE(e->xbxFTS->isChecked() && !e->xbxCompress->isChecked());
}

TEST_F(HpjTest, HelpOfEveryPage)
{
    auto d = MakeHpj();
    // Each handler brings up its page before help is asked for, so the contexts arrive in the
    // order of this list.
    for (auto click : {&TfrmHPJ::btnGSClick, &TfrmHPJ::btnCIClick, &TfrmHPJ::btnWIClick, &TfrmHPJ::btnASClick,
                       &TfrmHPJ::btnCPClick, &TfrmHPJ::btnAOClick}) {
        (d.get()->*click)();
        d->btnHelpClick();
    }
    EXPECT_EQ(helpContexts, (QList<int>{10194, 10195, 10196, 10197, 10198, 10199}));
}

// The picker is a dialog of its own, and the field receives the context string of the chosen
// topic, not its title.
TEST_F(HpjTest, FirstTopicPickerShowsTheContentsAndReturnsTheContextString)
{
    auto d = MakeHpj();
    ScriptedAnswerer::Global().ExpectDialog("qv::TfrmPickTopic", [](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pick Topic");
        auto *tree = dialog.findChild<QTreeWidget *>("vtC");
        EXPECT_EQ(tree->topLevelItemCount(), 2);
        // The second top-level entry is the one whose context string is "Setup_page".
        tree->setCurrentItem(tree->topLevelItem(1));
        return int(mrOk);
    });
    d->fldDefaultTopicButtonClick();
    EXPECT_EQ(d->fldDefaultTopic->text(), "Setup_page");
    // Cancel leaves the field alone.
    ScriptedAnswerer::Global().ExpectDialog("qv::TfrmPickTopic", [](QDialog &) { return int(mrCancel); });
    d->fldDefaultTopicButtonClick();
    EXPECT_EQ(d->fldDefaultTopic->text(), "Setup_page");
}

// The return value tells OK from Cancel: true after the dialog was accepted, false after mrCancel.
TEST_F(HpjTest, EntryFunctionShowsTheDialogModally)
{
    ScriptedAnswerer::Global().ExpectDialog("frmHPJ", [](QDialog &dialog) {
        auto &d = static_cast<TfrmHPJ &>(dialog);
        d.fldHelpTitle->setText("Through the menu");
        // The handler presses OK itself and passes on the result that sets, so the property is
        // stored as in real use.
        d.btnOKClick();
        return d.result();
    });
    EXPECT_TRUE(ShowWinHelpCompilerOptions(host, *dmod));
    EXPECT_EQ(host.GetProjectProperty(8), "Through the menu");
    ScriptedAnswerer::Global().ExpectDialog("frmHHP", [](QDialog &) { return int(mrCancel); });
    EXPECT_FALSE(ShowHtmlHelpCompilerOptions(host, *dmod));
}
