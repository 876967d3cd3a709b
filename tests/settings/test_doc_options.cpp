// The printed-document options on a project opened through the data module: the paper,
// the TOC/Index rule, what each kind of control shows and stores, the checks before OK,
// the optimisation reset, the enable rules, the previews, help and translated captions.
#include "DataFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "common/qv_ColorBox.h"
#include "editor/qv_EditorSwitches.h"
#include "settings/qv_Doc.h"
#include "settings/qv_DocHT.h"
#include "settings/qv_DocLayout.h"
#include "settings/qv_OptionsShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Drives the printed-document options dialog on an opened project and compares the controls, the
// Documentation row, the numbered project properties and the run-time paper globals. A typical
// test seeds columns or properties first, because Make() loads them through FormShow, then works
// the controls and finishes with btnOKClick or reject. Row() and Column() read back through a
// DataSet of their own, apart from dmod->dsDoc, on which the dialog works. The answerer, the
// OptionsSeams hooks, kxIni, the paper globals and the UI language outlive a single test, so SetUp
// and TearDown bracket them.
class DocOptionsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // kxIni is a global pointer. The old value is kept for TearDown, so a later test does not
        // go on reading this host's settings.
        savedKxIni = qv::kxIni;
        qv::kxIni = &host.ini;
        ScriptedAnswerer::Global().Reset();
        ScriptedAnswerer::Global().Install();
        // Records the context number in place of opening help and reports success. The lambda
        // holds this, so TearDown has to replace the seams before the fixture object goes away.
        OptionsSeams().ShowHelp = [this](QWidget *, int context) {
            helpContexts << context;
            return true;
        };
        // If the project does not open, SetUp returns here and GoogleTest skips the test body but
        // still runs TearDown. The hooks TearDown undoes are therefore installed above this line.
        ASSERT_TRUE(Open(MakeProject(QStringLiteral("Doc"))));
        // Known start values. The refused-OK test expects to find exactly this 2 and 0 again,
        // which shows that nothing touched the globals.
        PDF_PAGE_SIZE = 2;
        PDF_PAGE_ORIENTATION = 0;
    }
    void TearDown() override
    {
        // Checked before the answerer is uninstalled, so a box that was expected but never came up
        // counts against the test that queued it.
        ScriptedAnswerer::Global().VerifyAllUsed();
        ScriptedAnswerer::Global().Uninstall();
        OptionsSeams() = {};
        qv::kxIni = savedKxIni;
        LoadUILanguage(QStringLiteral("English"));
        DataTest::TearDown();
    }
    // FormShow is called directly and loads the stored values without putting a window on screen.
    // Child widgets of an unshown dialog are not visible in Qt's sense, which is why the tests ask
    // isHidden() and not isVisible(). The caller owns the dialog, and it must not outlive host and
    // dmod.
    std::unique_ptr<TfrmDoc> Make()
    {
        auto d = std::make_unique<TfrmDoc>(host, *dmod);
        d->FormShow();
        return d;
    }
    // The row as stored in the file, one text per column.
    QStringList Row()
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select * from Documentation"));
        d.Open();
        QStringList values;
        // NULL is written out as a word, so "LeftM=NULL" and an empty value, "LeftM=", do not
        // compare equal. The bytes are taken as hex so that a change in any column shows, whatever
        // its type.
        for (int i = 0; i < d.FieldCount(); ++i)
            values << d.Fields(i).FieldName() + QLatin1Char('=')
                          + (d.Fields(i).IsNull() ? QStringLiteral("NULL") : QString::fromLatin1(d.Fields(i).AsBytes().toHex()));
        return values;
    }
    // Gives an invalid QVariant for NULL. A test for a cleared field must therefore ask isValid(),
    // since toInt() and toBool() would give 0 and false for NULL and for a stored 0 alike.
    QVariant Column(const char *column)
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select %1 from Documentation").arg(QLatin1String(column)));
        d.Open();
        return d.Fields(0).IsNull() ? QVariant() : d.Fields(0).Value();
    }
    void SetColumn(const char *column, const QVariant &v)
    {
        // A column name cannot be a bound parameter, so it goes into the SQL text and must be a
        // plain identifier, while the value is bound as :V. An invalid QVariant is how the tests
        // store NULL. There is no WHERE, so the update reaches the whole table.
        dmod->db.Execute(QStringLiteral("UPDATE Documentation SET %1 = :V").arg(QLatin1String(column)), {{QStringLiteral("V"), v}});
        // The update went past dsDoc. Without the requery a dialog made next could still show the
        // row as it was read before.
        dmod->dsDoc.Requery();
    }
    QStringList Properties(std::initializer_list<int> numbers)
    {
        QStringList v;
        for (int n : numbers)
            v << host.GetProjectProperty(n);
        return v;
    }

    TIniSettings *savedKxIni = nullptr;
    QList<int> helpContexts;
};

TEST_F(DocOptionsTest, PaperComesFromProperties192And193AndOkSetsThemWithTheRunTimePair)
{
    struct Case {
        const char *size, *orientation;
        int shownIndex;
        bool landscape;
        const char *storedSize, *storedOrientation;
        int pageSize;
    };
    // The shown index is the stored number less one: "5" shows index 4 and is stored again as "5".
    // "25" lies beyond the 19 names, shows index -1 and becomes "0". Orientation is normalised as
    // well: "2" counts as landscape and comes back as "1", while "abc" is no number and gives
    // portrait, "0".
    const Case cases[] = {
        {"", "", 1, false, "2", "0", 2},          // nothing stored: A4, portrait
        {"5", "2", 4, true, "5", "1", 5},         // any whole number but 0 is landscape
        {"25", "abc", -1, false, "0", "0", 0},    // outside the list: no size
        {"19", "0", 18, false, "19", "0", 19},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        host.SetProjectProperty(192, QLatin1String(c.size));
        host.SetProjectProperty(193, QLatin1String(c.orientation));
        // 7 is expected in none of the cases, so the checks after OK can pass only if both globals
        // were really written.
        PDF_PAGE_SIZE = 7;
        PDF_PAGE_ORIENTATION = 7;
        auto d = Make();
        EXPECT_EQ(d->frmDocLayout->fldPageSize->currentIndex(), c.shownIndex);
        EXPECT_EQ(d->frmDocLayout->xbxLandscape->isChecked(), c.landscape);
        EXPECT_EQ(d->frmDocLayout->xbxPortrait->isChecked(), !c.landscape);
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
        EXPECT_EQ(Properties({192, 193}), QStringList({c.storedSize, c.storedOrientation}));
        EXPECT_EQ(PDF_PAGE_SIZE, c.pageSize);
        EXPECT_EQ(PDF_PAGE_ORIENTATION, c.landscape ? 1 : 0);
    }
    // With 19 names the valid numbers run from 1 to 19, so the last case above, "19" at index 18,
    // tests the upper end of the list.
    EXPECT_EQ(DocPageSizeNames().size(), 19);
    EXPECT_EQ(DocPageSizeNames().at(1), "A4");
}

TEST_F(DocOptionsTest, NoIndexWithoutTableOfContents)
{
    // A contradictory pair on purpose: index on, table of contents off. The rule has to hold from
    // loading on, before a control is clicked.
    SetColumn("IncludeTOC", 0);
    SetColumn("IncludeIndex", 1);
    auto d = Make();
    TfrmDocLayout &l = *d->frmDocLayout;
    EXPECT_FALSE(l.xbxIncludeIndex->isChecked());
    EXPECT_FALSE(l.xbxIncludeIndex->isEnabled());
    // Turning the contents on only frees the index box. The box stays unchecked until it is
    // clicked itself, because the 1 seeded above was already dropped on loading.
    l.xbxIncludeTOC->click();
    EXPECT_TRUE(l.xbxIncludeIndex->isEnabled());
    l.xbxIncludeIndex->click();
    EXPECT_TRUE(l.xbxIncludeIndex->isChecked());
    l.xbxIncludeTOC->click();
    EXPECT_FALSE(l.xbxIncludeIndex->isChecked());
    EXPECT_FALSE(l.xbxIncludeIndex->isEnabled());
    d->btnOKClick();
    EXPECT_FALSE(Column("IncludeIndex").toBool());
    EXPECT_FALSE(Column("IncludeTOC").toBool());

    // The opposite direction: with the contents on, loading must leave a stored index choice
    // alone. Without this part, a dialog that cleared the index every time would pass.
    SetColumn("IncludeTOC", 1);
    SetColumn("IncludeIndex", 1);
    auto again = Make();
    EXPECT_TRUE(again->frmDocLayout->xbxIncludeIndex->isChecked());
    EXPECT_TRUE(again->frmDocLayout->xbxIncludeIndex->isEnabled());
}

TEST_F(DocOptionsTest, ListSizesTypedSizesAndAlignmentsShowAndStoreAsTheyMay)
{
    // The same number behaves differently by control. 13 is not in the TOCTitle list, so nothing
    // is chosen there, while the HTH size box takes typed text and shows "13". An alignment of 5
    // matches none of the buttons, which stand for 0, 1 and 2, and reads as -1.
    SetColumn("TOCTitleSize", 13);
    SetColumn("TOCHSize", 14);
    SetColumn("HTHSize", 13);
    SetColumn("KAlignment", 5);
    SetColumn("HTTAlignment", 2);
    SetColumn("PNAlignment", QVariant()); // an empty alignment reads as left
    auto d = Make();
    EXPECT_EQ(d->TOCTitle->cmbSize->currentIndex(), -1);
    EXPECT_EQ(d->TOCH->cmbSize->currentText(), "14");
    EXPECT_EQ(d->frmDocHT->HTH->cmbSize->currentText(), "13");
    EXPECT_EQ(d->K->Alignment(), -1);
    EXPECT_EQ(d->frmDocHT->HTT->Alignment(), 2);
    EXPECT_EQ(d->frmDocHT->PN->Alignment(), 0);
    // At most one button is down; clicking the one that is down leaves none.
    d->frmDocHT->HTT->btnCenter->click();
    // The column held 2, so the two clicks on the centre button take Alignment() from 2 to 1 and
    // then to -1.
    EXPECT_EQ(d->frmDocHT->HTT->Alignment(), 1);
    EXPECT_FALSE(d->frmDocHT->HTT->btnRight->isChecked());
    d->frmDocHT->HTT->btnCenter->click();
    EXPECT_EQ(d->frmDocHT->HTT->Alignment(), -1);
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    // "Nothing chosen" is stored in two ways. A list size without a choice is written as NULL, so
    // the 13 is gone, but an alignment of -1 leaves its column untouched, so the 5 and the 2
    // survive OK.
    EXPECT_FALSE(Column("TOCTitleSize").isValid());
    EXPECT_EQ(Column("TOCHSize").toInt(), 14);
    EXPECT_EQ(Column("HTHSize").toInt(), 13);
    EXPECT_EQ(Column("KAlignment").toInt(), 5);
    EXPECT_EQ(Column("HTTAlignment").toInt(), 2); // no button down: not written
    EXPECT_EQ(Column("PNAlignment").toInt(), 0);
}

TEST_F(DocOptionsTest, StyleGroupsRoundTripAndFontsNotInstalledStayAsStored)
{
    {
        // This dialog lives in its own block and is destroyed before the checks. What the second
        // one shows can then come only from storage.
        auto d = Make();
        d->TOCH->cmbFont->setCurrentText("Not A Real Font Family");
        d->TOCH->cmbSize->setCurrentIndex(d->TOCH->cmbSize->findText("18"));
        // The colour number has red in its low byte, so 0x0000FF is pure red and not blue.
        d->TOCH->cobColor->SetSelected(0x0000FF);
        d->TOCH->btnBold->setChecked(true);
        d->TOCH->btnUnderline->setChecked(true);
        d->frmDocHT->PN->cmbSize->setCurrentText("17");
        d->fldTocTitle->setText("Contents");
        d->frmDocLayout->fldLeft->setText("25");
        d->frmDocLayout->fldTextAfterHelpText->setText("* * *");
        d->frmDocLayout->btnAHTCenter->click();
        d->frmDocHT->cbxPNHeader->setChecked(true);
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
    }
    EXPECT_EQ(Column("TOCHFont").toString(), "Not A Real Font Family");
    EXPECT_EQ(Column("TOCHSize").toInt(), 18);
    EXPECT_EQ(Column("TOCHColor").toInt(), 0x0000FF);
    EXPECT_TRUE(Column("TOCHStyleBold").toBool());
    // Italic was not touched above. It guards against the three style columns being written from
    // one button.
    EXPECT_FALSE(Column("TOCHStyleItalic").toBool());
    EXPECT_TRUE(Column("TOCHStyleUnderline").toBool());
    EXPECT_EQ(Column("PNSize").toInt(), 17);
    EXPECT_EQ(Column("LeftM").toInt(), 25);
    EXPECT_EQ(Column("TextAfterHelpTextAlignment").toInt(), 1);
    EXPECT_TRUE(Column("PNShowInHeader").toBool());
    auto d = Make();
    EXPECT_EQ(d->TOCH->cmbFont->currentText(), "Not A Real Font Family");
    EXPECT_EQ(d->TOCH->cobColor->Selected(), TColor(0x0000FF));
    EXPECT_TRUE(d->TOCH->btnBold->isChecked());
    EXPECT_EQ(d->fldTocTitle->text(), "Contents");
    EXPECT_EQ(d->frmDocLayout->AfterHelpTextAlignment(), 1);
    // Keeps the next comparison from passing as 0 equal to 0. That one shows that the unknown
    // family is displayed as text without being added to the list of installed families.
    EXPECT_GT(d->TOCH->cmbFont->count(), 0);
    EXPECT_EQ(d->TOCH->cmbFont->count(), QFontDatabase::families().size());
}

TEST_F(DocOptionsTest, AnEmptiedNumberBoxClearsItsField)
{
    SetColumn("LeftM", 20);
    SetColumn("NoLinesAfterTopicTitle", 2);
    auto d = Make();
    EXPECT_EQ(d->frmDocLayout->fldLeft->text(), "20");
    d->frmDocLayout->fldLeft->clear();
    d->frmDocLayout->fldLinesAfterTopics->clear();
    // This box gets a number because, unlike the two just cleared, it may not be empty: OK refuses
    // it, as the next test shows. The cleared ones end up as NULL and not as 0.
    d->frmDocLayout->fldBlankLinesAHT->setText("3");
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_FALSE(Column("LeftM").isValid());
    EXPECT_FALSE(Column("NoLinesAfterTopicTitle").isValid());
    EXPECT_EQ(Column("BlankLinesAfterHT").toInt(), 3);
}

TEST_F(DocOptionsTest, ABadNumberIsToldAndNothingIsStoredAndCancelWritesNothing)
{
    host.SetProjectProperty(192, "");
    host.SetProjectProperty(193, "");
    host.SetProjectProperty(41, "No");
    struct Case {
        const char *name;
        std::function<void(TfrmDoc &)> spoil;
        const char *caption;
        // A pointer to member, since the table is built before a dialog exists. It is resolved
        // against the dialog of the running case with d.get()->*c.page.
        QPushButton *TfrmDoc::*page;
    };
    const Case cases[] = {
        {"blank lines emptied", [](TfrmDoc &d) { d.frmDocLayout->fldBlankLinesAHT->clear(); }, "Blank lines:",
         &TfrmDoc::btnWinHelp},
        {"margin not a number", [](TfrmDoc &d) { d.frmDocLayout->fldTop->setText("1.5"); }, "Top:", &TfrmDoc::btnWinHelp},
        {"heading size typed", [](TfrmDoc &d) { d.frmDocHT->HTH->cmbSize->setCurrentText("x"); }, "Heading Title",
         &TfrmDoc::btnHelpText},
        {"page-number size typed", [](TfrmDoc &d) { d.frmDocHT->PN->cmbSize->setCurrentText("big"); }, "Include Page Numbers",
         &TfrmDoc::btnHelpText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the dialog is made, so it also catches a write that happens on opening.
        const QStringList row = Row();
        auto d = Make();
        // Valid edits beside the bad one. If OK stored value by value and stopped at the bad box,
        // some of these would already be in the row, the properties or the globals.
        d->frmDocLayout->fldLeft->setText("33");
        d->frmDocLayout->fldPageSize->setCurrentIndex(8);
        d->frmDocLayout->xbxLandscape->setChecked(true);
        d->frmDocHT->xbxAddPageBreakAfterHeading->setChecked(true);
        c.spoil(*d);
        // Queued before the click, because the message box comes up inside btnOKClick. The text is
        // only a part of the message: the next test meets the same bad page-number size by
        // expecting "Size:".
        ScriptedAnswerer::Global().ExpectBox(QLatin1String(c.caption), IDOK);
        d->btnOKClick();
        ASSERT_NE(d->result(), mrOk);
        ScriptedAnswerer::Global().VerifyAllUsed();
        EXPECT_EQ(Row(), row);
        EXPECT_EQ(Properties({192, 193, 41}), QStringList({"", "", "No"}));
        EXPECT_EQ(PDF_PAGE_SIZE, 2);
        EXPECT_EQ(PDF_PAGE_ORIENTATION, 0);
        EXPECT_EQ(d->ShownPageButton(), d.get()->*c.page);
        d->reject();
        EXPECT_EQ(Row(), row);
        // A refused OK followed by Cancel must not leave the data set in edit state, or the
        // half-made changes would still be pending for the next case.
        EXPECT_NE(dmod->dsDoc.State(), DataSetState::Edit);
    }
}

TEST_F(DocOptionsTest, TheMessageNamesTheBadBoxAndShowsItsTab)
{
    auto d = Make();
    d->frmDocHT->PN->cmbSize->setCurrentText("big");
    ScriptedAnswerer::Global().ExpectBox("Size:", IDOK);
    d->btnOKClick();
    // The bad box sits inside three nested tab widgets. Turning just the inner one would leave it
    // out of sight, so the current page is checked at every level.
    EXPECT_EQ(d->pcMain->currentWidget(), d->tsRV);
    EXPECT_EQ(d->pcRV->currentWidget(), d->tsHelpText);
    EXPECT_EQ(d->frmDocHT->pcHT->currentWidget(), d->frmDocHT->tsHeader);
    // Corrected, OK stores everything.
    d->frmDocHT->PN->cmbSize->setCurrentText("9");
    d->btnOKClick();
    EXPECT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("PNSize").toInt(), 9);
}

TEST_F(DocOptionsTest, TitleOptionClicksResetTheCompileOptimisationAtOnce)
{
    // Functions and not pointers, since the buttons exist only once a dialog is made. The common
    // base class lets check boxes and the checkable heading share one table.
    const std::function<QAbstractButton *(TfrmDocHT &)> clicks[] = {
        [](TfrmDocHT &h) { return h.xbxDoNotAddHeadings; },
        [](TfrmDocHT &h) { return h.xbxHTHAddLine; },
        [](TfrmDocHT &h) { return h.xbxAddPageBreakAfterTopic; },
        [](TfrmDocHT &h) { return h.xbxFirstTopicAfterHeadingStartsNewPage; },
        [](TfrmDocHT &h) { return h.cbxUseTitle; },
        [](TfrmDocHT &h) { return h.grpIncludePageNumbers; },
    };
    for (const auto &button : clicks) {
        // Put back to "Y" in each round, because the round before left "N" and a button that did
        // nothing would then pass.
        host.SetProjectProperty(154, "Y");
        host.SetProjectProperty(170, "Y");
        auto d = Make();
        EXPECT_EQ(Properties({154, 170}), QStringList({"Y", "Y"})) << "opening resets nothing";
        button(*d->frmDocHT)->click();
        EXPECT_EQ(Properties({154, 170}), QStringList({"N", "N"})) << button(*d->frmDocHT)->objectName().toStdString();
        // The reset is written on the click itself and not by OK, so Cancel does not bring the "Y"
        // back.
        d->reject();
        EXPECT_EQ(Properties({154, 170}), QStringList({"N", "N"}));
    }
    // Fonts, colours, styles and alignments of the titles leave them.
    host.SetProjectProperty(154, "Y");
    host.SetProjectProperty(170, "Y");
    auto d = Make();
    TfrmDocHT &h = *d->frmDocHT;
    h.HTH->cmbFont->setCurrentIndex(0);
    h.HTT->btnBold->click();
    h.HTT->btnRight->click();
    // QComboBox raises activated only for a user's choice, so it is emitted by hand here to run
    // what a real pick would run.
    h.HTH->cobColor->activated(h.HTH->cobColor->findText("Red"));
    EXPECT_EQ(Properties({154, 170}), QStringList({"Y", "Y"}));
}

TEST_F(DocOptionsTest, WithTheNonscrollRegionTheTitleSettingsAreDisabledAndKept)
{
    // The stored values differ from a plain default, so that disabled controls which lost or
    // rewrote them would be noticed. Property 17 uses "Y" and "N", the other three "Yes" and "No",
    // and the spelling has to survive OK as well.
    SetColumn("UseExistingNonscroll", 1);
    SetColumn("HTHSize", 13);
    SetColumn("HTHStyleItalic", 1);
    SetColumn("IncludePageNumbers", 0);
    host.SetProjectProperty(17, "Y");
    host.SetProjectProperty(41, "Yes");
    host.SetProjectProperty(42, "No");
    host.SetProjectProperty(191, "Yes");
    auto d = Make();
    TfrmDocHT &h = *d->frmDocHT;
    EXPECT_TRUE(h.cbxUseNonscroll->isChecked());
    EXPECT_FALSE(h.pnlTitles->isEnabled());
    EXPECT_FALSE(h.pnlPageNumbers->isEnabled());
    EXPECT_TRUE(h.xbxFirstTopicAfterHeadingStartsNewPage->isChecked());
    EXPECT_TRUE(h.xbxDoNotAddHeadings->isChecked());
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(Properties({17, 41, 42, 191}), QStringList({"Y", "Yes", "No", "Yes"}));
    EXPECT_EQ(Column("HTHSize").toInt(), 13);
    EXPECT_TRUE(Column("HTHStyleItalic").toBool());
    EXPECT_TRUE(Column("UseExistingNonscroll").toBool());

    auto again = Make();
    // The panels must be enabled before the box inside is clicked, since click() does nothing on a
    // disabled button. Only then does the later click turn property 17 from "Y" to "N".
    again->frmDocHT->cbxUseTitle->click();
    again->frmDocHT->grpIncludePageNumbers->click();
    EXPECT_TRUE(again->frmDocHT->pnlTitles->isEnabled());
    EXPECT_TRUE(again->frmDocHT->pnlPageNumbers->isEnabled());
    again->frmDocHT->xbxFirstTopicAfterHeadingStartsNewPage->click();
    again->btnOKClick();
    EXPECT_EQ(Properties({17}), QStringList({"N"}));
    EXPECT_FALSE(Column("UseExistingNonscroll").toBool());
    EXPECT_TRUE(Column("IncludePageNumbers").toBool());
}

TEST_F(DocOptionsTest, PageNumberSpacingsFallBackTo150And10)
{
    host.SetProjectProperty(151, "");
    host.SetProjectProperty(152, "x");
    {
        auto d = Make();
        EXPECT_EQ(d->frmDocHT->fldFooterVPos->value(), 150);
        EXPECT_EQ(d->frmDocHT->fldHeaderVPos->value(), 10);
        d->btnOKClick();
    }
    // Empty text and "x" both count as no number, and OK writes the fallbacks back. A negative
    // number is valid: "-40" is kept, and the spin box range has to reach at least -300 or
    // setValue would clamp it.
    EXPECT_EQ(Properties({151, 152}), QStringList({"150", "10"}));
    host.SetProjectProperty(151, "-40");
    auto d = Make();
    EXPECT_EQ(d->frmDocHT->fldFooterVPos->value(), -40);
    d->frmDocHT->fldHeaderVPos->setValue(-300);
    d->btnOKClick();
    EXPECT_EQ(Properties({151, 152}), QStringList({"-40", "-300"}));
}

TEST_F(DocOptionsTest, TOCSampleFollowsItsControls)
{
    // A heading style equal to the sample's own look keeps the sample's text.
    SetColumn("TOCHFont", "Arial");
    SetColumn("TOCHSize", 10);
    SetColumn("TOCHColor", 0);
    SetColumn("TOCHStyleBold", 1);
    SetColumn("TOCShowPageNumbers", 1);
    auto d = Make();
    EXPECT_EQ(d->labHeading->text(), "Heading Sample One");
    EXPECT_FALSE(d->labHeadingPageNumber->isHidden());

    // Typing the title changes only the title sample.
    d->TOCH->btnItalic->setChecked(true); // no click: no preview yet
    // The italic just set raised no click, so the sample still has its old font. This copy proves
    // that typing a title does not sneak the pending change in.
    const QFont heading = d->labHeading->font();
    // Emptied first, since typed keys would be added to the loaded title. Key events also raise
    // textEdited, which setText does not.
    d->fldTocTitle->clear();
    QTest::keyClicks(d->fldTocTitle, "Inhalt");
    EXPECT_EQ(d->labTOCTitle->text(), "Inhalt");
    EXPECT_EQ(d->labHeading->font(), heading);
    EXPECT_EQ(d->labHeading->text(), "Heading Sample One");
    // The next change of another control brings the rest along.
    d->TOCT->btnBold->click();
    EXPECT_TRUE(d->labHeading->font().italic());
    EXPECT_EQ(d->labHeading->text(), "Heading Title");
    EXPECT_TRUE(d->labTopic->font().bold());
    EXPECT_EQ(d->labTopic->text(), "Topic Title");

    d->xbxTocShowPageNumbers->click();
    EXPECT_TRUE(d->labHeadingPageNumber->isHidden());
    EXPECT_TRUE(d->labTopicPageNumber->isHidden());
    d->xbxTocShowPageNumbers->click();
    EXPECT_FALSE(d->labTopicPageNumber->isHidden());

    // A list size with nothing chosen leaves the title's size as it was.
    d->TOCTitle->cmbSize->setCurrentIndex(d->TOCTitle->cmbSize->findText("24"));
    EXPECT_EQ(d->labTOCTitle->font().pointSize(), 24);
    d->TOCTitle->cmbSize->setCurrentIndex(-1);
    EXPECT_EQ(d->labTOCTitle->font().pointSize(), 24);
    d->TOCTitle->btnRight->click();
    // alignment() combines horizontal and vertical flags, so the right flag is tested as a bit and
    // not by equality.
    EXPECT_TRUE(d->labTOCTitle->alignment() & Qt::AlignRight);
}

TEST_F(DocOptionsTest, IndexSampleUsesDefaultSizesAndShowsTheHeadingWithItsBox)
{
    SetColumn("KSize", QVariant());
    SetColumn("KAHSize", QVariant());
    SetColumn("KWSize", 13); // not in the list: nothing chosen
    SetColumn("KUseAlphabeticalHeadings", 0);
    SetColumn("KTitle", "Register");
    auto d = Make();
    // NULL and an unlisted number end the same way, at the sample's default: 20, 12 and 10 points.
    // The stored 13 for KW is therefore not what the sample shows.
    EXPECT_EQ(d->labIndex->font().pointSize(), 20);
    EXPECT_EQ(d->labAH->font().pointSize(), 12);
    EXPECT_EQ(d->labKW->font().pointSize(), 10);
    EXPECT_EQ(d->labIndex->text(), "Register");
    EXPECT_TRUE(d->labAH->isHidden());
    d->grpUseAH->click();
    EXPECT_FALSE(d->labAH->isHidden());
    d->KW->cmbSize->setCurrentIndex(d->KW->cmbSize->findText("16"));
    EXPECT_EQ(d->labKW->font().pointSize(), 16);
}

TEST_F(DocOptionsTest, HelpTextSampleStopsAtABadSize)
{
    SetColumn("HTHSize", 14);
    SetColumn("HTTSize", 12);
    auto d = Make();
    TfrmDocHT &h = *d->frmDocHT;
    const QString line = "Your Help Text will appear here. ";
    EXPECT_EQ(h.labHT->text(), line.repeated(8));
    EXPECT_EQ(h.labHTH->font().pointSize(), 14);
    EXPECT_EQ(h.labHTH->text(), "Heading Title");
    EXPECT_EQ(h.labHTT->text(), "Topic Title");
    h.HTT->btnItalic->click();
    EXPECT_TRUE(h.labHTT->font().italic());
    const QFont before = h.labHTT->font();
    // Capturing starts here, after the good previews, so the counts below cover only the bad
    // sizes.
    LogCapture log;
    // The preview stops at the heading size before it reaches the topic title. Unchecking italic
    // raises no click, and the click on bold then fails at the same size, so the topic sample
    // keeps its italic font and two lines are logged.
    h.HTH->cmbSize->setCurrentText("x");
    h.HTT->btnItalic->setChecked(false);
    h.HTH->btnBold->click();
    EXPECT_EQ(h.labHTT->font(), before);
    EXPECT_EQ(log.Lines().filter("SimulateHelpText exception: ").size(), 2); // the size text and the click
    log.Clear();
    // One text change gives one log line, so the preview runs once per change and not several
    // times.
    h.HTH->cmbSize->setCurrentText("x2");
    EXPECT_EQ(log.Lines().filter("SimulateHelpText exception: ").size(), 1);
}

TEST_F(DocOptionsTest, HelpAsksForThePageShown)
{
    auto d = Make();
    for (QPushButton *b : {d->btnWinHelp, d->btnFrontCover, d->btnForeword, d->btnTOC, d->btnHelpText, d->btnAppendix,
                           d->btnIndex, d->btnBackCover}) {
        b->click();
        // The chosen page's button is the one drawn opaque.
        EXPECT_FALSE(b->isFlat());
        // For the first button this holds trivially. For the later ones it checks that the page
        // left behind gave up its opaque look.
        EXPECT_TRUE(d->btnWinHelp == b || d->btnWinHelp->isFlat());
        d->btnHelpClick();
    }
    // One context per page in the order of the clicks, 10206 to 10213, which shows that help
    // follows the page on display.
    EXPECT_EQ(helpContexts, QList<int>({10206, 10207, 10208, 10209, 10210, 10211, 10212, 10213}));
    d->btnAppendix->click();
    EXPECT_EQ(d->pcRV->currentWidget(), d->tsAppendix);
    EXPECT_EQ(d->labRvPage->text(), "Appendix");
    EXPECT_EQ(d->PictureTarget(), d->rvAppendix());
}

TEST_F(DocOptionsTest, TranslatedCaptionsFit)
{
    // Loaded before the dialog is made, so the captions and the widths measured from them are the
    // German ones.
    LoadUILanguage(QStringLiteral("German"));
    auto d = Make();
    d->resize(1100, 900);
    // Really shown here, because the layout hands out its final widths only then. The width checks
    // below would otherwise measure sizes that are not laid out.
    d->show();
    QLabel *blank = d->frmDocLayout->labBlankLinesAHT;
    EXPECT_EQ(blank->text(), "Leerzeilen:");
    EXPECT_EQ(d->windowTitle(), "Dokumentationsoptionen");
    EXPECT_GE(blank->width(), blank->fontMetrics().horizontalAdvance(blank->text()));
    for (QCheckBox *box : {d->grpUseAH, d->frmDocHT->grpIncludePageNumbers}) {
        // The minimum must follow the translated caption: its measured width plus 22. The next
        // check then makes sure the layout did not go below that minimum.
        EXPECT_GE(box->minimumWidth(), QVGetLabelWidth(box->text()) + 22) << box->objectName().toStdString();
        EXPECT_GE(box->width(), box->minimumWidth());
    }
    d->reject();
}

} // namespace
