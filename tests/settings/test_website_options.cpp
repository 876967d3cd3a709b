// The web-site options: what opening writes, the weights rule, OK's defaults, the values
// stored at once, the project settings keys, the head text, help and failures.
#include "DataFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_ColorBox.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_InsertImage.h"
#include "editor/Condition.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "settings/qv_OptionsShared.h"
#include "settings/qv_Website.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Opens a fresh project for each test and points the program-wide hooks (settings, project name,
// message boxes, help) at the fixture. TearDown has to undo each of them, because several hold a
// pointer to this object.
class WebsiteTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // The global settings pointer is kept here and put back in TearDown; otherwise it would
        // point into a destroyed host.
        savedKxIni = qv::kxIni;
        qv::kxIni = &host.ini;
        SetProjectNameSource([this] { return host.fldProject; });
        ScriptedAnswerer::Global().Reset();
        ScriptedAnswerer::Global().Install();
        // Help calls are recorded instead of opening a viewer, so a test can compare the contexts
        // and their order.
        OptionsSeams().ShowHelp = [this](QWidget *, int context) {
            helpContexts << context;
            return true;
        };
        projectFile = MakeProject(QStringLiteral("Web"));
        // A failure here ends SetUp and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(Open(projectFile));
        host.fldProject = QStringLiteral("Web");
        host.ini.SetDirTemplates(Dir() + QStringLiteral("/Templates"));
    }
    void TearDown() override
    {
        // Runs before Uninstall: an answer that was scripted but never asked for fails the test,
        // so a missing message box is noticed as well as a wrong one.
        ScriptedAnswerer::Global().VerifyAllUsed();
        ScriptedAnswerer::Global().Uninstall();
        OptionsSeams() = {};
        SetProjectNameSource({});
        qv::kxIni = savedKxIni;
        DataTest::TearDown();
    }
    // Calls FormShow directly instead of running the dialog modally. Tests then press the buttons
    // themselves and read result() afterwards; FormShow already writes some defaults to the
    // project.
    std::unique_ptr<TfrmWebsite> Make()
    {
        auto d = std::make_unique<TfrmWebsite>(host, *dmod);
        d->FormShow();
        return d;
    }
    // The row as stored in the file, one text per column.
    QStringList Row()
    {
        // A separate dataset reads from the database, so edits still pending in dsWeb do not show
        // up here.
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select * from Website"));
        d.Open();
        QStringList values;
        // Hex of the raw bytes makes the comparison exact for binary columns too, and NULL stays
        // distinct from an empty value, which gives an empty text after the equals sign.
        for (int i = 0; i < d.FieldCount(); ++i)
            values << d.Fields(i).FieldName() + QLatin1Char('=')
                          + (d.Fields(i).IsNull() ? QStringLiteral("NULL") : QString::fromLatin1(d.Fields(i).AsBytes().toHex()));
        return values;
    }
    // NULL comes back as an invalid QVariant, so a test can tell it from 0 or an empty text with
    // isValid().
    QVariant Column(const char *column)
    {
        DataSet d(&dmod->db);
        d.SetCommandText(QStringLiteral("select %1 from Website").arg(QLatin1String(column)));
        d.Open();
        return d.Fields(0).IsNull() ? QVariant() : d.Fields(0).Value();
    }
    void SetColumn(const char *column, const QVariant &v)
    {
        // The column name is pasted into the statement because a parameter can stand only for a
        // value. The change bypasses dsWeb, hence the Requery after it; without it a form made
        // next would load the old row.
        dmod->db.Execute(QStringLiteral("UPDATE Website SET %1 = :V").arg(QLatin1String(column)), {{QStringLiteral("V"), v}});
        dmod->dsWeb.Requery();
    }
    // The default text marks a key that was never written, which an empty default could not tell
    // from a key stored empty.
    QString Setting(const char *key, const char *def = "(missing)")
    {
        return ReadProjectSettingString(QStringLiteral("Website"), QLatin1String(key), QLatin1String(def));
    }
    // Answers the next picture dialog with the file.
    void AnswerPicture(const QString &file)
    {
        // The answer runs later, when the dialog opens, so the file name is captured by value. It
        // has to be scripted before the click that opens the dialog.
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("OpenPictureDialog"), [file](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(file);
            return int(mrOk);
        });
    }
    // Collects the values in the order of the given numbers, so several properties can be compared
    // in one check.
    QStringList Properties(std::initializer_list<int> numbers)
    {
        QStringList v;
        for (int n : numbers)
            v << host.GetProjectProperty(n);
        return v;
    }

    TIniSettings *savedKxIni = nullptr;
    QString projectFile;
    QList<int> helpContexts;
};

// Covers three totals: 0 is accepted and becomes 100/0/0, while 90 and 110 are refused with a
// warning and leave both the row and the properties as they were.
TEST_F(WebsiteTest, WeightsMustTotalAHundredAndNothingIsStoredOtherwise)
{
    {
        auto d = Make();
        for (QSpinBox *s : {d->fldPercentageTitle, d->fldPercentageKeywords, d->fldPercentageHelpText})
            s->setValue(0);
        d->btnOKClick();
        EXPECT_EQ(d->result(), mrOk);
        EXPECT_EQ(Properties({167, 168, 169}), QStringList({"100", "0", "0"}));
    }
    struct Case {
        int title, keywords, text;
    };
    // One total below the limit (30+30+30 = 90) and one above it (50+30+30 = 110).
    for (const Case c : {Case{30, 30, 30}, Case{50, 30, 30}}) {
        auto d = Make();
        // Taken after Make, because opening the form writes defaults of its own; a snapshot from
        // before would differ for that reason alone.
        const QStringList row = Row();
        const QStringList props = Properties({35, 163, 164, 165, 166, 167, 168, 169, 218});
        d->fldPercentageTitle->setValue(c.title);
        d->fldPercentageKeywords->setValue(c.keywords);
        d->fldPercentageHelpText->setValue(c.text);
        // Valid edits on other pages go along with the bad weights. None of them may reach the row
        // or the properties, so the total has to be checked before anything is stored.
        d->fldTopSectionHeight->setText("99");
        d->xbxEnableRanking->setChecked(false);
        d->fldHEAD->setPlainText("<meta>");
        ScriptedAnswerer::Global().ExpectBox("must total 100%. Please adjust", IDOK, "Warning");
        d->btnOKClick();
        EXPECT_NE(d->result(), mrOk);
        // The refusal also turns to the page with the weights, whichever page was showing.
        EXPECT_EQ(d->pcMain->currentWidget(), d->tsRanking);
        EXPECT_EQ(Row(), row);
        EXPECT_EQ(Properties({35, 163, 164, 165, 166, 167, 168, 169, 218}), props);
    }
}

TEST_F(WebsiteTest, OpeningWritesItsDefaultsEvenWhenCancelled)
{
    // An empty text and one without digits are replaced by the defaults 15 and 25 in the project
    // itself. The third, "6x", is shown as 60 but stays stored as it is.
    host.SetProjectProperty(167, "");
    host.SetProjectProperty(168, "abc");
    host.SetProjectProperty(169, "6x");
    host.SetProjectProperty(35, "");
    {
        auto d = Make();
        EXPECT_EQ(d->fldPercentageTitle->value(), 15);
        EXPECT_EQ(d->fldPercentageKeywords->value(), 25);
        EXPECT_EQ(d->fldPercentageHelpText->value(), 60);
        EXPECT_FALSE(d->xbxHBold->isChecked());
        EXPECT_EQ(d->fldRankingCaption->text(), "Rank:");
        // Cancelling does not take back what opening wrote; the checks below read the project
        // after it.
        d->reject();
    }
    EXPECT_EQ(Properties({167, 168, 169, 35, 165}), QStringList({"15", "25", "6x", "No", "Rank:"}));
    // This flag lives in the program settings, not in the project, and marks the caption preset as
    // done.
    EXPECT_EQ(ReadIniInteger(host.ini.IniFile, "IDE", "RankedBefore", 0), 1);

    // The caption preset happens once per program settings file, whichever project is open.
    host.SetProjectProperty(35, "Y");
    // With the flag set, a caption the project already has must survive the next opening. The bold
    // property "Y" is not taken for "Yes" and becomes "No".
    host.SetProjectProperty(165, "Score");
    {
        auto d = Make();
        EXPECT_EQ(d->fldRankingCaption->text(), "Score");
        d->reject();
    }
    EXPECT_EQ(Properties({35, 165}), QStringList({"No", "Score"}));
    // A stored caption of "N" stands for no caption and is shown as an empty field.
    host.SetProjectProperty(165, "N");
    host.SetProjectProperty(35, "Yes");
    auto d = Make();
    EXPECT_EQ(d->fldRankingCaption->text(), "");
    EXPECT_TRUE(d->xbxHBold->isChecked());
}

TEST_F(WebsiteTest, RankingControlsFollowTheEnableBox)
{
    // An empty property counts as enabled, the same as "Yes"; of these three values just "No"
    // switches ranking off.
    for (const char *stored : {"No", "", "Yes"}) {
        host.SetProjectProperty(163, stored);
        auto d = Make();
        const bool on = QString(stored) != "No";
        EXPECT_EQ(d->xbxEnableRanking->isChecked(), on) << stored;
        for (QWidget *w : std::initializer_list<QWidget *>{d->xbxShowRankingCaption, d->xbxUsePercentageSymbol,
                                                           d->fldPercentageTitle, d->fldPercentageKeywords,
                                                           d->fldPercentageHelpText})
            EXPECT_EQ(w->isEnabled(), on) << stored;
        // The caption field does not follow the box and stays usable even with ranking off.
        EXPECT_TRUE(d->fldRankingCaption->isEnabled());
    }
    host.SetProjectProperty(163, "No");
    auto d = Make();
    // Starts from the disabled state, so the click has to enable the weights at once, before OK
    // stores anything.
    d->xbxEnableRanking->click();
    EXPECT_TRUE(d->fldPercentageTitle->isEnabled());
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(163), "Yes");
}

TEST_F(WebsiteTest, OkStoresDefaultsForBadNumbersAndOnlyChangedTabImages)
{
    SetColumn("ContentsImage", "contents.gif");
    SetColumn("IndexImage", "index.gif");
    // Gives the column a value first, so the NULL found after OK must come from the cleared box
    // and not from the template project.
    SetColumn("ISize", 10);
    auto d = Make();
    EXPECT_EQ(d->cmbISize->currentText(), "10");
    // Each of these six fields gets a text that is not a whole number. OK neither complains nor
    // keeps the old value but stores the field's default; "1.5" fails as well, so the title size
    // becomes 12.
    d->fldTopSectionHeight->setText("abc");
    d->fldCWidth->setText("");
    d->fldTOCSize->setText("1.5");
    d->fldHSize->setText("x");
    d->fldCSize->setText("");
    d->fldPosFromTop->setText("top");
    d->fldBackImage->setText("banner.jpg");
    // No choice in the box is stored as NULL, not as 0.
    d->cmbISize->setCurrentIndex(-1);
    d->cmbSSize->setCurrentIndex(d->cmbSSize->findText("14"));
    d->fldIndexTab->setText("index2.gif");
    // The compile dialog changes a tab image while the options are open.
    dmod->dsWeb.Edit();
    // The form still holds "contents.gif" in its field. If OK wrote each tab image without
    // comparing, it would put that old name back over this one.
    dmod->dsWeb.FieldByName(u"ContentsImage").SetAsString("fromCompile.gif");
    dmod->dsWeb.Post();
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("TopSectionHeight").toInt(), 50);
    EXPECT_EQ(Column("Width").toInt(), 200);
    EXPECT_EQ(Column("TitleSize").toInt(), 12);
    EXPECT_EQ(Column("HeadingSize").toInt(), 10);
    EXPECT_EQ(Column("CopyrightSize").toInt(), 8);
    EXPECT_EQ(Column("ImagePosFromTop").toInt(), 50);
    // The flag follows the file name: a name in the field sets it, and the empty field further
    // down clears it.
    EXPECT_TRUE(Column("UseBackImage").toBool());
    EXPECT_FALSE(Column("ISize").isValid());
    EXPECT_EQ(Column("SSize").toInt(), 14);
    // The untouched field leaves the other dialog's value alone, while the edited Index field is
    // written.
    EXPECT_EQ(Column("ContentsImage").toString(), "fromCompile.gif");
    EXPECT_EQ(Column("IndexImage").toString(), "index2.gif");

    auto again = Make();
    again->fldBackImage->setText("");
    again->btnOKClick();
    EXPECT_FALSE(Column("UseBackImage").toBool());
}

TEST_F(WebsiteTest, FontsThatAreNotInstalledStayAsStored)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *name : {"Verdana", "Tahoma"}) {
        // An installed font would be found in the list anyway and prove nothing, so it is skipped.
        if (installed.contains(QLatin1String(name)))
            continue;
        SetColumn("TitleFont", name);
        SetColumn("IFont", name);
        auto d = Make();
        // The box shows the stored name although the system has no such font. Were it to fall back
        // to another entry, an OK without any change would replace the author's font.
        EXPECT_EQ(d->cmbTOCFont->currentText(), name);
        EXPECT_EQ(d->cmbIFont->currentText(), name);
        d->btnOKClick();
        EXPECT_EQ(Column("TitleFont").toString(), name);
        EXPECT_EQ(Column("IFont").toString(), name);
    }
    auto d = Make();
    EXPECT_GT(d->cmbSFont->count(), 0);
}

TEST_F(WebsiteTest, PickersKeepACopyInTheImagesFolderAndStoreTheNameAtOnce)
{
    const QString images = host.ini.DirWebImages;
    // Ties the folder to the template directory set in SetUp, so the file checks below look where
    // the pickers copy to.
    ASSERT_EQ(images, Dir() + "/Templates/Website/Images");
    const QString fresh = WriteFile("new tab.png", "NEW");
    {
        auto d = Make();
        AnswerPicture(fresh);
        d->fldContentsTabButton->click();
        EXPECT_EQ(d->fldContentsTab->text(), "new tab.png");
        EXPECT_EQ(ReadFile(images + "/new tab.png"), "NEW");
        // The name was stored by the picker itself, so cancelling the form leaves it in the row.
        d->reject();
    }
    EXPECT_EQ(Column("ContentsImage").toString(), "new tab.png");

    // A name already in the folder is used as it is there.
    QDir().mkpath(Dir() + "/other");
    // Same file name but other contents, "OTHER" against "NEW". The copy in the images folder must
    // not be overwritten, since other settings may already use it by that name.
    const QString same = Dir() + "/other/new tab.png";
    QFile f(same);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OTHER");
    f.close();
    {
        auto d = Make();
        AnswerPicture(same);
        d->fldSBackImageButton->click();
        EXPECT_EQ(ReadFile(images + "/new tab.png"), "NEW");
        d->reject();
    }
    // The name is stored even though nothing was copied.
    EXPECT_EQ(Column("SBackImage").toString(), "new tab.png");
}

TEST_F(WebsiteTest, APictureThatCannotBeCopiedIsToldAndNotStored)
{
    // The images folder cannot be made: a file stands where its parent should be.
    QDir().mkpath(Dir() + "/Templates");
    // A plain file named Website blocks the creation of Website/Images below it, which makes the
    // copy fail on any system without touching access rights.
    WriteFile("Templates/Website", "not a folder");
    const QString picture = WriteFile("back.jpg", "JPG");
    SetColumn("IBackImage", "old.jpg");
    auto d = Make();
    AnswerPicture(picture);
    ScriptedAnswerer::Global().ExpectBox("could not be copied", IDOK);
    d->fldIBackImageButton->click();
    // Neither the field nor the row takes the new name, so the project does not refer to a picture
    // that is not in the folder.
    EXPECT_EQ(d->fldIBackImage->text(), "old.jpg");
    EXPECT_EQ(Column("IBackImage").toString(), "old.jpg");
}

TEST_F(WebsiteTest, ColourEditsAndTabBoxesStoreAtOnce)
{
    {
        auto d = Make();
        // The signal is sent by hand, because a combo box emits it for a user's choice and not for
        // a change made in code.
        d->cobIFontColor->activated(d->cobIFontColor->findText("Red"));
        d->cobSBackColor->activated(d->cobSBackColor->findText("Navy"));
        d->cobHighlightColor->activated(d->cobHighlightColor->findText("Lime"));
        // The template shows all three tabs' pictures; the click turns the Index one off.
        EXPECT_TRUE(d->xbxIndexTab->isChecked());
        d->xbxIndexTab->click();
        // Cancelled on purpose: whatever is found below was stored at the moment of the choice.
        d->reject();
    }
    EXPECT_EQ(Column("IFontColor").toString(), "#FF0000");
    EXPECT_EQ(Column("SBackColor").toString(), "#000080");
    // The highlight colour goes into the project settings, the two tab colours into the Website
    // row.
    EXPECT_EQ(Setting("SearchHighlightColor"), "#00FF00");
    EXPECT_TRUE(Column("UseContentsImage").toBool());
    EXPECT_FALSE(Column("UseIndexImage").toBool());
    EXPECT_TRUE(Column("UseSearchImage").toBool());

    // Loading sets the colours without storing anything.
    SetColumn("IBackColor", "#123456");
    // Compared with the row after opening and cancelling. Had filling the colour boxes run their
    // store handlers, the row could differ.
    const QStringList row = Row();
    auto d = Make();
    EXPECT_EQ(d->cobIBackColor->Selected(), HtmlToColor("#123456"));
    EXPECT_EQ(d->cobHighlightColor->Selected(), HtmlToColor("#00FF00"));
    d->reject();
    EXPECT_EQ(Row(), row);
}

TEST_F(WebsiteTest, ProjectSettingsKeysHaveTheirDefaultsAndOkWritesThem)
{
    {
        auto d = Make();
        EXPECT_TRUE(d->xbxShowPageNameInUrl->isChecked());
        EXPECT_TRUE(d->xbxScroll->isChecked());
        EXPECT_FALSE(d->xbxCollapse->isChecked());
        EXPECT_EQ(d->fldDelimiters->text(), " ;,?!-()\"");
        // Nine characters: the leading blank, the semicolon, comma, question mark, exclamation
        // mark, hyphen, two brackets and the quote. The count catches a blank lost by trimming.
        EXPECT_EQ(d->fldDelimiters->text().size(), 9);
        EXPECT_TRUE(d->xbxHighlightSearchResults2->isChecked());
        EXPECT_EQ(d->cobHighlightColor->Selected(), HtmlToColor("FFDF2B"));
        EXPECT_TRUE(d->cbxHighlightAsOnePhrase->isChecked());
        d->reject();
    }
    // The boxes showed defaults, but a cancelled form has not written this key.
    EXPECT_EQ(Setting("AutoScroll"), "(missing)");
    // These spellings do not switch the options on: "true" and "yes" in small letters both load as
    // off, although the default of both is on. OK then writes them as "False".
    WriteProjectSettingString("Website", "EnableSearchHighlighting", "true");
    WriteProjectSettingString("Website", "BehaviorHighlightMatchingWordsAsOnePhrase", "yes");
    WriteProjectSettingInteger("Website", "AutoCollapseHeadings", 1);
    // A 2 does not count as on, whereas the 1 above does; OK writes this one back as 0.
    WriteProjectSettingInteger("Website", "AutoScroll", 2);
    auto d = Make();
    EXPECT_FALSE(d->xbxHighlightSearchResults2->isChecked());
    EXPECT_TRUE(d->cbxHighlightAnyMatchingWord->isChecked());
    EXPECT_TRUE(d->xbxCollapse->isChecked());
    EXPECT_FALSE(d->xbxScroll->isChecked());
    d->xbxShowPageNameInUrl->setChecked(false);
    d->fldDelimiters->setText(" ;\"");
    d->btnOKClick();
    EXPECT_EQ(Setting("EnableSearchHighlighting"), "False");
    EXPECT_EQ(Setting("BehaviorHighlightMatchingWordsAsOnePhrase"), "False");
    EXPECT_EQ(Setting("ShowPageNamesInURL"), "0");
    EXPECT_EQ(Setting("AutoScroll"), "0");
    EXPECT_EQ(Setting("AutoCollapseHeadings"), "1");
    // The blank and the quote survive the settings file's trimming.
    EXPECT_EQ(Setting("Delimiters"), " ;\"");
    auto again = Make();
    EXPECT_EQ(again->fldDelimiters->text(), " ;\"");
}

TEST_F(WebsiteTest, AMultiLineHeadTextIsKeptOnOneLine)
{
    // Two neighbouring properties are set beforehand to show that storing the head text leaves
    // them alone.
    host.SetProjectProperty(219, "Yes");
    host.SetProjectProperty(220, "No");
    {
        auto d = Make();
        // Each line break turns into one blank, so the three lines become one property value and
        // come back that way when the form is opened again.
        d->fldHEAD->setPlainText("<meta name=\"a\">\n<link rel=\"b\">\n<x>");
        d->btnOKClick();
    }
    EXPECT_EQ(host.GetProjectProperty(218), "<meta name=\"a\"> <link rel=\"b\"> <x>");
    EXPECT_EQ(Properties({219, 220}), QStringList({"Yes", "No"}));
    auto d = Make();
    EXPECT_EQ(d->fldHEAD->toPlainText(), "<meta name=\"a\"> <link rel=\"b\"> <x>");
    // The caption names the <head> element: shown as text, not read as markup.
    EXPECT_EQ(d->labHEAD->text(), "The text below will be added to the <head> section of every page:");
    EXPECT_EQ(d->labHEAD->textFormat(), Qt::PlainText);
}

TEST_F(WebsiteTest, HelpByPageAndNoneOnTheHeaderPage)
{
    auto d = Make();
    // Six pages are visited but five contexts are expected: the header page is last and adds none.
    // The list also proves that the help follows the page showing at the time.
    for (QWidget *page : {d->tsTopSection, d->tsContents, d->tsIndex, d->tsSearch, d->tsRanking, d->tsHeader}) {
        d->pcMain->setCurrentWidget(page);
        d->btnHelpClick();
    }
    EXPECT_EQ(helpContexts, QList<int>({10201, 10202, 10203, 10204, 10383}));
    EXPECT_EQ(d->windowTitle(), "Website Options");
}

TEST_F(WebsiteTest, AFailedOkStaysOpenAndCancelDropsTheHalfStoredRow)
{
    const int height = Column("TopSectionHeight").toInt();
    auto d = Make();
    d->fldTopSectionHeight->setText("333");
    // Makes the post fail after the form has handed its values to the row, the point where a half
    // finished edit could be left behind.
    dmod->dsWeb.BeforePost = [](DataSet &) { throw DatabaseError("the disk is full"); };
    LogCapture log;
    d->btnOKClick();
    EXPECT_TRUE(log.Contains("TfrmWebsite.btnOKClick exception: the disk is full"));
    EXPECT_NE(d->result(), mrOk);
    // Removed before the next post, which would otherwise fail in the same way.
    dmod->dsWeb.BeforePost = {};
    // Cancel has to give up the pending edit. If the 333 stayed in dsWeb, the unrelated post below
    // would write it along with its own column.
    d->reject();
    // A later post of the row (a picker, the compile dialog) writes only its own change.
    dmod->dsWeb.Edit();
    dmod->dsWeb.FieldByName(u"UseSearchImage").SetAsBoolean(true);
    dmod->dsWeb.Post();
    // Still the height from before the failed OK.
    EXPECT_EQ(Column("TopSectionHeight").toInt(), height);
    EXPECT_TRUE(Column("UseSearchImage").toBool());
}

TEST_F(WebsiteTest, TopSectionDocumentRoundTripsUncompressed)
{
    {
        auto d = Make();
        d->rvV->InsertText("Welcome to the site");
        EXPECT_TRUE(d->rvV->Modified());
        d->btnOKClick();
    }
    const QByteArray blob = Column("RV").toByteArray();
    ASSERT_FALSE(blob.isEmpty());
    // "PK" is how a ZIP archive begins, so the check shows that the document is stored without
    // packing.
    EXPECT_FALSE(blob.startsWith("PK"));
    const QDateTime modified = Column("RVModified").toDateTime();
    EXPECT_TRUE(modified.isValid());
    auto d = Make();
    EXPECT_TRUE(d->rvV->GetPlainText().contains("Welcome to the site"));
    // Nothing was edited this time, so OK must not touch the time stamp; it marks changes of the
    // document, not presses of OK.
    d->btnOKClick();
    EXPECT_EQ(Column("RVModified").toDateTime(), modified);

    // A document that cannot be read is kept as stored.
    const QByteArray damagedBlob("-8 1 3\r\n0 1 0 0 0 0 0\r\nno style table and a cut item");
    SetColumn("RV", damagedBlob);
    LogCapture log;
    auto damaged = Make();
    EXPECT_TRUE(log.Contains("LoadRVFFromStream ABC58 exception: "));
    EXPECT_TRUE(log.Contains("* EXCEPT LoadRVFFromStream ABC58: "));
    // The editor came up empty after the failed load. Storing that emptiness would destroy the
    // author's document, so an unedited editor leaves the column byte for byte as it was.
    damaged->btnOKClick();
    EXPECT_EQ(damaged->result(), mrOk);
    EXPECT_EQ(Column("RV").toByteArray(), damagedBlob);
    // A new banner written over the unreadable one is stored.
    auto rewritten = Make();
    EXPECT_TRUE(rewritten->rvV->GetPlainText().trimmed().isEmpty());
    // Typing marks the document as changed, and that is what allows OK to replace the unreadable
    // bytes.
    rewritten->rvV->InsertText("A new banner");
    rewritten->btnOKClick();
    EXPECT_NE(Column("RV").toByteArray(), damagedBlob);
    EXPECT_TRUE(Make()->rvV->GetPlainText().contains("A new banner"));
}

} // namespace

namespace {

class WebsiteModelTest : public WebsiteTest {
protected:
    // Writes a one-coloured picture of the given size into the web images folder, creating the
    // folder if needed. Failures are reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString Picture(const char *name, QSize size, Qt::GlobalColor color)
    {
        QDir().mkpath(host.ini.DirWebImages);
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = host.ini.DirWebImages + "/" + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(WebsiteModelTest, TheContentsModelShowsTheStoredLook)
{
    SetColumn("BackColor", "#102030");
    SetColumn("TitleText", "My Title");
    SetColumn("TitleFont", "DejaVu Sans");
    SetColumn("TitleSize", 17);
    SetColumn("TitleColor", "#00FF00");
    SetColumn("ImageOpen", "missing.gif");
    // The bold property reaches just the normal topic title; the three other captions checked
    // below stay regular with either value.
    for (const char *bold : {"Yes", "No"}) {
        host.SetProjectProperty(35, bold);
        auto d = Make();
        EXPECT_EQ(d->pnlTOC->palette().color(QPalette::Window), QColor("#102030"));
        EXPECT_EQ(d->labWTitle->text(), "My Title");
        EXPECT_EQ(d->labWTitle->font().family(), "DejaVu Sans");
        EXPECT_EQ(d->labWTitle->font().pointSize(), 17);
        EXPECT_EQ(d->labWTitle->palette().color(QPalette::WindowText), QColor("#00FF00"));
        EXPECT_EQ(d->labTopicTitle->text(), "Normal Topic Title");
        EXPECT_EQ(d->labTopicTitle->font().bold(), QString(bold) == "Yes") << bold;
        for (QLabel *l : {d->labLastVisited, d->labActiveColor, d->labHeadingTitle})
            EXPECT_FALSE(l->font().bold()) << bold;
        // A tree picture whose file is missing keeps the form's own.
        EXPECT_FALSE(d->imgOpen->pixmap().isNull());
        EXPECT_EQ(d->imgOpen->pixmap().size(), QSize(16, 16));
    }
}

TEST_F(WebsiteModelTest, TabPicturesLieSideBySideFromTheLeft)
{
    // Three different widths, so each position shows which pictures were added up: Index starts at
    // 70 and Search at 70 + 55 = 125.
    Picture("c.png", {70, 20}, Qt::red);
    Picture("i.png", {55, 20}, Qt::green);
    Picture("s.png", {60, 20}, Qt::blue);
    SetColumn("ContentsImage", "c.png");
    SetColumn("IndexImage", "i.png");
    SetColumn("SearchImage", "s.png");
    for (const char *c : {"UseContentsImage", "UseIndexImage", "UseSearchImage"})
        SetColumn(c, true);
    auto d = Make();
    EXPECT_EQ(d->imgContents->x(), 0);
    EXPECT_EQ(d->imgIndex->x(), 70);
    EXPECT_EQ(d->imgSearch->x(), 125);
    d->xbxIndexTab->click();
    EXPECT_TRUE(d->imgIndex->isHidden());
    // With Index hidden its 55 pixels close up, and Search moves from 125 to 70. The click also
    // stores the flag at once.
    EXPECT_EQ(d->imgSearch->x(), 70);
    EXPECT_FALSE(Column("UseIndexImage").toBool());
}

TEST_F(WebsiteModelTest, TheTopBackgroundPictureFollowsTheStoredName)
{
    Picture("back.png", {8, 8}, Qt::yellow);
    SetColumn("TopBackImage", "back.png");
    auto d = Make();
    EXPECT_FALSE(d->rvV->BackgroundPicture().isNull());
    // A name whose file is gone keeps the picture; an empty name removes it.
    SetColumn("TopBackImage", "gone.png");
    // Rebuilds the model of the open form from the row just changed, without making a new form.
    d->LoadCurrentSimulation();
    EXPECT_FALSE(d->rvV->BackgroundPicture().isNull());
    SetColumn("TopBackImage", "");
    d->LoadCurrentSimulation();
    EXPECT_TRUE(d->rvV->BackgroundPicture().isNull());
}

TEST_F(WebsiteModelTest, TypingRebuildsTheModelAndABadSizeStopsIt)
{
    auto d = Make();
    d->fldTOCSize->setText("");
    // Key presses are sent as a user would type them, and the model has followed to 20 by the end,
    // with no OK in between.
    QTest::keyClicks(d->fldTOCSize, "20");
    EXPECT_EQ(d->labWTitle->font().pointSize(), 20);
    // Colour fields show their change only at the next rebuild.
    d->fldCTOCColor->setText("");
    QTest::keyClicks(d->fldCTOCColor, "#0000FF");
    EXPECT_NE(d->labWTitle->palette().color(QPalette::WindowText), QColor("#0000FF"));
    LogCapture log;
    d->fldTOCSize->setText("");
    // The text is no number, so the rebuild ends in a logged exception and the title keeps the 20
    // points of the last good one.
    QTest::keyClicks(d->fldTOCSize, "abc");
    EXPECT_TRUE(log.Contains("LoadCurrentSimulation; exception: "));
    EXPECT_EQ(d->labWTitle->font().pointSize(), 20);
    d->btnOKClick();
    // OK takes the default for the bad text, not the 20 that the model still shows.
    EXPECT_EQ(Column("TitleSize").toInt(), 12);
}

TEST_F(WebsiteModelTest, ClicksOnTheModelLeadToTheirSettings)
{
    auto d = Make();
    struct Case {
        QLabel *clicked;
        QWidget *page;
    };
    for (const Case c : {Case{d->imgIndex, d->tsIndex}, Case{d->imgSearch, d->tsSearch}, Case{d->imgContents, d->tsContents},
                         Case{d->labWTitle, d->tsContents}, Case{d->labHeadingTitle, d->tsContents},
                         Case{d->labCopyright, d->tsContents}}) {
        // Each case starts from a page that no click leads to, so a click without effect cannot
        // pass by accident.
        d->pcMain->setCurrentWidget(d->tsRanking);
        QTest::mouseClick(c.clicked, Qt::LeftButton);
        EXPECT_EQ(d->pcMain->currentWidget(), c.page) << c.clicked->objectName().toStdString();
    }
}

TEST_F(WebsiteModelTest, TheHighlightExampleMovesTheButtons)
{
    auto d = Make();
    EXPECT_EQ(d->btnShowExample->text(), "Show an example");
    d->btnShowExample->click();
    EXPECT_EQ(d->btnShowExample->text(), "Hide the example");
    // Showing the example moves both buttons 16 pixels to the left, from 32 to 16, and the second
    // one 6 pixels down, from 59 to 65. Hiding it has to restore both positions exactly.
    EXPECT_EQ(d->cbxHighlightAsOnePhrase->pos(), QPoint(16, 27));
    EXPECT_EQ(d->cbxHighlightAnyMatchingWord->pos(), QPoint(16, 65));
    EXPECT_FALSE(d->imgPhrase->isHidden());
    d->btnShowExample->click();
    EXPECT_EQ(d->btnShowExample->text(), "Show an example");
    EXPECT_EQ(d->cbxHighlightAsOnePhrase->pos(), QPoint(32, 27));
    EXPECT_EQ(d->cbxHighlightAnyMatchingWord->pos(), QPoint(32, 59));
    EXPECT_TRUE(d->imgIndividually->isHidden());
}

} // namespace

namespace {

TEST_F(WebsiteModelTest, TheMasterStylesAreMergedIntoTheTopSectionDocument)
{
    // A small master sheet: a default-looking text style "1", a Courier style "3" and a
    // default-looking paragraph style "2". The merge passes these names on to the styles of the
    // document that look the same.
    RVStyle master;
    RVTextStyle base;
    base.StyleName = "1";
    master.TextStyles.Add(base);
    RVTextStyle code;
    code.StyleName = "3";
    code.FontName = "Courier New";
    master.TextStyles.Add(code);
    RVParaStyle para;
    para.StyleName = "2";
    master.ParaStyles.Add(para);

    auto d = Make();
    RVStyle &sheet = d->rvV->Style();
    sheet.TextStyles[0].Options = 1;
    // Looks like master style "3" but has neither its name nor the Standard mark, so the merge
    // must recognise it by its look and fill in both.
    RVTextStyle equal = code;
    equal.StyleName.clear();
    equal.Standard = false;
    const int equalNo = sheet.TextStyles.Add(equal);
    RVTextStyle withOptions;
    withOptions.FontName = "Times";
    withOptions.Options = 1;
    const int optionsNo = sheet.TextStyles.Add(withOptions);
    LoadMasterStylesForCurrentPage(*d->rvV, master);
    // The number from before the merge is still used here: text items refer to styles by number,
    // so the merge may not renumber them.
    EXPECT_EQ(sheet.TextStyles[equalNo].StyleName, "3");
    EXPECT_TRUE(sheet.TextStyles[equalNo].Standard);
    EXPECT_EQ(sheet.TextStyles[optionsNo].Options, 0);
    EXPECT_EQ(sheet.TextStyles[0].Options, 0);
    // The document's first paragraph style was not set up by the test; it matches the master's by
    // its default look and takes the name "2".
    EXPECT_EQ(sheet.ParaStyles[0].StyleName, "2");

    // The sizes run from 11 to 511, so no two of the 501 styles are equal. No text uses them, and
    // together with those already there they push the count over 500, which sets off the clean-up.
    for (int i = 0; i < 501; ++i) {
        RVTextStyle s;
        s.Size = 11 + i;
        sheet.TextStyles.Add(s);
    }
    LogCapture log;
    LoadMasterStylesForCurrentPage(*d->rvV, master);
    EXPECT_TRUE(log.Contains("TextStyle Count is MAD! DeleteUnusedStyles"));
    EXPECT_LT(sheet.TextStyles.Count(), 500);
}

} // namespace

namespace {

TEST_F(WebsiteModelTest, TheToolbarFormatsTheTopSection)
{
    auto d = Make();
    d->rvV->InsertText("Banner");
    // The commands below act on the selection, so the text has to be selected first.
    d->rvV->selectAll();
    d->formatBar->BoldClick();
    // The style number is asked for again after each command, because a new format can put the
    // text on another style of the sheet.
    EXPECT_TRUE(d->rvV->Style().TextStyles[d->rvV->GetCurrentTextStyle()].IsBold());
    EXPECT_TRUE(d->formatBar->btnNumbering->isHidden());
    d->cmbRvFontSize->setCurrentText("18");
    // Called directly, since setting the text from code does not stand for a user's selection.
    d->cmbRvFontSizeSelect();
    EXPECT_EQ(d->rvV->Style().TextStyles[d->rvV->GetCurrentTextStyle()].Size, 18);
}

} // namespace

namespace {

TEST_F(WebsiteModelTest, TheStyleBoxListsTheMasterStylesAndAsksBeforeOverwritingLinks)
{
    auto d = Make();
    QStringList entries;
    for (int i = 0; i < d->cmbS->count(); ++i)
        entries << d->cmbS->itemText(i);
    // In the order of the styles dataset.
    EXPECT_EQ(entries, QStringList({"Normal text", "    Heading", "    Jump", "    Popup", "    Subheading", "Normal",
                                    "    Centered"}));
    // Links the box entry to a style of the sheet: the name "1" there belongs to the entry
    // "Heading".
    d->StyleNameMap = QStringList({"1=Heading"});
    QList<int> pauses;
    // Takes the place of the real wait, which keeps the test fast and lets it check the length
    // asked for.
    d->StyleBoxPause = [&pauses](int ms) { pauses << ms; };
    RVStyle &sheet = d->rvV->Style();
    RVTextStyle heading;
    heading.StyleName = "1";
    heading.Size = 16;
    const int headingNo = sheet.TextStyles.Add(heading);
    RVTextStyle link;
    link.Jump = true;
    const int linkNo = sheet.TextStyles.Add(link);
    d->rvV->SetCurTextStyleNo(linkNo);
    d->rvV->InsertText("a link");
    d->rvV->selectAll();
    const int headingEntry = d->cmbS->findText("    Heading");
    // Answering No must leave the text on its link style; the next choice is answered Yes and puts
    // it on style 0.
    ScriptedAnswerer::Global().ExpectBox("Applying a Style to selected links will delete these links", IDNO);
    d->cmbSSelect(headingEntry);
    EXPECT_EQ(d->rvV->GetItemStyle(0), linkNo);
    ScriptedAnswerer::Global().ExpectBox("Applying a Style to selected links", IDYES);
    d->cmbSSelect(d->cmbS->findText("Normal text"));
    EXPECT_EQ(d->rvV->GetItemStyle(0), 0);
    // Two choices have been made by now, one refused and one carried out, and a single pause of
    // 100 was asked for.
    EXPECT_EQ(pauses, QList<int>({100}));
    // Without links nothing is asked.
    d->rvV->selectAll();
    d->cmbSSelect(headingEntry);
    EXPECT_EQ(d->rvV->GetItemStyle(0), headingNo);
}

} // namespace

namespace {

// The top section's pictures, markers and the controls' clicks.
class WebsitePicturesTest : public WebsiteModelTest {
protected:
    // The base SetUp comes first because it opens the project and its folder. The two
    // registrations then let the control registry create the picture and marker classes that the
    // tests ask for by name.
    void SetUp() override
    {
        WebsiteModelTest::SetUp();
        InstallEditorAdaptations();
        RegisterHotImageClass();
        host.ini.DirSharedImages = Dir() + "/Shared Images";
        QDir().mkpath(host.ini.DirSharedImages);
    }
    QString SharedPicture(const char *name, QSize size, const QDateTime &time = {})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = host.ini.DirSharedImages + "/" + name;
        EXPECT_TRUE(image.save(path));
        // The time is set after saving, since saving stamps the file with the present. Qt needs
        // the file to be open for setFileTime.
        if (time.isValid()) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadWrite));
            EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        return path;
    }
    static std::unique_ptr<RVControl> HotImage(const char *name, QSize size, const QDateTime &modified, int resized = 0)
    {
        auto c = RVControlRegistry::Instance().Create("TqvHotImage");
        c->SetProperty("ImageName", QString::fromLatin1(name));
        c->SetProperty("Width", qlonglong(size.width()));
        c->SetProperty("Height", qlonglong(size.height()));
        c->SetProperty("ModifiedDateTime", modified);
        // HelpContext carries the mark for a picture resized by the author: 1 for resized, 0 for
        // natural handling.
        c->SetProperty("HelpContext", qlonglong(resized));
        return c;
    }
    // The form as the main window makes it, with handlers that record their calls.
    std::unique_ptr<TfrmWebsite> MakeWired()
    {
        // The form gets a plain pointer to this control, so the fixture owns it. A second call
        // replaces it, and a form from an earlier call must be gone by then.
        templ = std::make_unique<RVControl>("TqvHotImage");
        templ->SetProperty("Cursor", qlonglong(-2));
        templ->SetProperty("HotSpotCursor", qlonglong(101));
        // The handlers are handed over through the constructor's callback, so they are in place
        // before FormShow loads the document and connects its pictures.
        auto d = std::make_unique<TfrmWebsite>(host, *dmod, nullptr, nullptr, [this](TfrmWebsite &f) {
            f.hsTemplate = templ.get();
            f.hsTemplateDblClick = [this](RVControl *c) {
                calls << "dbl " + c->StringProp("ImageName");
                // The first call changes the address, a second call sets the same value again. One
                // test relies on that to tell a changed picture from an untouched one.
                c->SetProperty("Url", "https://example.org/");
            };
            f.hsTemplateEndDock = [this](RVControl *c) { calls << "dock " + c->StringProp("ImageName"); };
            f.tagTemplateDblClick = [this](RVControl *c) { calls << "tag " + c->ClassName(); };
        });
        d->FormShow();
        return d;
    }
    // Finds the first picture with this name, or returns null. The item number is written only on
    // a match, and the control still belongs to the editor.
    static TqvHotImage *ImageNamed(RichViewEdit &ed, const QString &name, int *itemNo = nullptr)
    {
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (auto *c = dynamic_cast<TqvHotImage *>(ed.GetItemControl(i)); c && c->ImageName() == name) {
                if (itemNo)
                    *itemNo = i;
                return c;
            }
        return nullptr;
    }
    QString Ide(const char *key) { return ReadIniString(host.ini.IniFile, "IDE", QLatin1String(key), "(missing)"); }

    std::unique_ptr<RVControl> templ;
    QStringList calls;
};

TEST_F(WebsitePicturesTest, ThePictureButtonInsertsAPictureThatAnswersItsDoubleClick)
{
    const QString outside = Dir() + "/Chosen";
    QDir().mkpath(outside);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(outside + "/logo.png"));
    // Remembered to show after the cancel that inserting a picture did not store the document.
    const QVariant storedRV = Column("RV");
    auto d = MakeWired();
    EXPECT_EQ(d->RzToolButton1->text(), "&Picture...");
    EXPECT_EQ(d->RzToolButton1->toolTip(), "Insert Image");
    // No copy notice: only the insert-image dialog is answered.
    ScriptedAnswerer::Global().ExpectDialog("TfrmInsertImage", [&](QDialog &dlg) {
        auto &insert = static_cast<TfrmInsertImage &>(dlg);
        // Folder, view and picture are chosen as in the dialog; the folder and view are expected
        // in the program settings afterwards, even though the form is cancelled.
        insert.SetCurrentFolder(outside);
        insert.SetView(2);
        insert.SelectFile(outside + "/logo.png");
        return int(mrOk);
    });
    d->RzToolButton1->click();
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirSharedImages + "/logo.png"));
    int itemNo = -1;
    TqvHotImage *image = ImageNamed(*d->rvV, "logo.png", &itemNo);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->StringProp("Hint"), "The current image is [logo.png]. You can double-click it to change its properties");
    EXPECT_EQ(image->Picture.size(), QSize(40, 20));
    EXPECT_EQ(QSize(image->Width(), image->Height()), QSize(40, 20));
    EXPECT_EQ(image->IntProp("HotSpotCursor"), 101);
    // Until the document is loaded again only the double click answers.
    d->rvV->OnControlClick(*d->rvV, itemNo, image);
    d->rvV->OnControlDblClick(*d->rvV, itemNo, image);
    EXPECT_EQ(calls, QStringList({"dbl logo.png"}));
    d->reject();
    EXPECT_EQ(Ide("LastVisitedImageFolder"), outside);
    EXPECT_EQ(Ide("LastImageFileView"), "2");
    EXPECT_NE(Ide("LastImageFileType"), "(missing)");
    // The copy made for the insertion stays in the shared folder after the cancel, while the row
    // keeps its old document.
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirSharedImages + "/logo.png"));
    EXPECT_EQ(Column("RV"), storedRV);
}

TEST_F(WebsitePicturesTest, LoadedPicturesFollowTheirFilesAndMarkersAreDressed)
{
    const QDateTime fileTime(QDate(2024, 3, 1), QTime(10, 0, 0));
    // Three days before the file time, so a picture stored with it counts as older than its file.
    const QDateTime older = fileTime.addDays(-3);
    SharedPicture("same.png", {30, 30}, fileTime);
    SharedPicture("newer.png", {30, 30}, fileTime);
    SharedPicture("resized.png", {30, 30}, fileTime);
    // The marker in the document holds just the number 5; its caption is looked up in this row.
    dmod->db.Execute("INSERT INTO Conditions (ID, Condition, Use, Color, FontColor) VALUES (5, 'Web only', True, 255, 0)");
    dmod->dsConditions.Requery();
    {
        RVDocument doc;
        doc.AddNL("Banner", 0, 0);
        // The files are 30 by 30, while the stored sizes differ from that. The first picture has
        // the time of its file and keeps 50 by 40; the second is older and takes the file's 30 by
        // 30.
        doc.AddControl("same.png", HotImage("same.png", {50, 40}, fileTime), 0);
        doc.AddControl("newer.png", HotImage("newer.png", {50, 40}, older), 0);
        // Older than its file too, but marked as resized, so the author's 60 by 45 wins over the
        // size in the file.
        doc.AddControl("resized.png", HotImage("resized.png", {60, 45}, older, 1), 0);
        // No such file exists: the stored 50 by 40 stays and the placeholder is shown.
        doc.AddControl("gone.png", HotImage("gone.png", {50, 40}, older), 0);
        auto marker = RVControlRegistry::Instance().Create("TCondition");
        marker->SetProperty("Caption", "5");
        marker->SetProperty("Hint", "IF");
        doc.AddControl("c", std::move(marker), 0);
        doc.AddControl("b", std::make_unique<RVControl>("TRzToolButton"), 0);
        doc.AddControl("h", RVControlRegistry::Instance().Create("TzelButtonPanel"), 0);
        SetColumn("RV", RVStream::SaveRVF(doc));
    }
    auto d = MakeWired();
    RichViewEdit &ed = *d->rvV;
    struct Case {
        const char *name;
        QSize size;
        bool placeholder;
    };
    for (const Case &c : {Case{"same.png", {50, 40}, false}, Case{"newer.png", {30, 30}, false},
                          Case{"resized.png", {60, 45}, false}, Case{"gone.png", {50, 40}, true}}) {
        SCOPED_TRACE(c.name);
        TqvHotImage *image = ImageNamed(ed, c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(QSize(image->Width(), image->Height()), c.size);
        EXPECT_EQ(image->Picture == MissingImagePlaceholder(), c.placeholder);
        EXPECT_FALSE(image->Picture.isNull());
        EXPECT_TRUE(image->BoolProp("Stretch"));
        EXPECT_FALSE(image->BoolProp("AutoSize"));
        EXPECT_EQ(image->IntProp("Cursor"), -2);
    }
    // The new time is taken over with the new size, so the next load will find picture and file in
    // step.
    EXPECT_EQ(ImageNamed(ed, "newer.png")->ModifiedDateTime(), fileTime);
    // The resized picture is drawn at the author's size.
    EXPECT_EQ(ImageNamed(ed, "resized.png")->Picture.size(), QSize(60, 45));
    TCondition *condition = nullptr;
    int panelNo = -1;
    for (int i = 0; i < ed.ItemCount(); ++i) {
        if (auto *c = dynamic_cast<TCondition *>(ed.GetItemControl(i)))
            condition = c;
        if (RVControl *c = ed.GetItemControl(i)) {
            if (c->ClassName() == "TRzToolButton") {
                EXPECT_EQ(c->IntProp("ImageIndex"), 34);
            }
            if (c->ClassName() == "TzelButtonPanel")
                panelNo = i;
        }
    }
    ASSERT_NE(condition, nullptr);
    // Made of the marker's hint "IF" and the name of condition 5.
    EXPECT_EQ(condition->ElLabel.Caption, "IF Web only");
    EXPECT_EQ(condition->Arrow.Height, 18);
    ASSERT_GE(panelNo, 0);
    // The panel is no picture, so its double click goes to the tag handler and not to the one for
    // pictures.
    ed.OnControlDblClick(ed, panelNo, ed.GetItemControl(panelNo));
    EXPECT_EQ(calls, QStringList({"tag TzelButtonPanel"}));
}

TEST_F(WebsitePicturesTest, ALoadedPictureIsSelectedByAClickAndReportsItsResize)
{
    const QDateTime fileTime(QDate(2024, 3, 1), QTime(10, 0, 0));
    SharedPicture("top.png", {30, 30}, fileTime);
    {
        RVDocument doc;
        doc.AddNL("Banner ", 0, 0);
        doc.AddControl("top.png", HotImage("top.png", {30, 30}, fileTime), 0);
        SetColumn("RV", RVStream::SaveRVF(doc));
    }
    auto d = MakeWired();
    RichViewEdit &ed = *d->rvV;
    int itemNo = -1;
    TqvHotImage *image = ImageNamed(ed, "top.png", &itemNo);
    ASSERT_NE(image, nullptr);
    LogCapture log;
    // Unlike a picture just inserted, a loaded one also answers a single click: it becomes
    // resizable.
    ed.OnControlClick(ed, itemNo, image);
    EXPECT_TRUE(log.Contains("hsWebTemplateClick"));
    int resizable = 0;
    EXPECT_TRUE(ed.GetItemExtraIntProperty(itemNo, rvepResizable, resizable));
    EXPECT_EQ(resizable, 1);
    // A picture changed through its dialog changes the top section; one left alone does not.
    ed.SetModified(false);
    // The handler sets the address for the first time, which counts as a change; on the second
    // double click the value is already there and the document stays unmodified.
    ed.OnControlDblClick(ed, itemNo, image);
    EXPECT_TRUE(ed.Modified());
    ed.SetModified(false);
    ed.OnControlDblClick(ed, itemNo, image);
    EXPECT_FALSE(ed.Modified());
    // Resizing calls the end-of-dock handler once and sets the resized mark, so a later load keeps
    // the author's size even if the file is newer.
    EXPECT_TRUE(ed.ResizeControl(itemNo, 60, 60));
    EXPECT_EQ(calls, QStringList({"dbl top.png", "dbl top.png", "dock top.png"}));
    EXPECT_EQ(image->HelpContext(), 1);
    EXPECT_TRUE(ed.Modified());
}

TEST_F(WebsiteModelTest, ALinkInATableCellAlsoLeadsToTheQuestion)
{
    auto d = Make();
    d->StyleNameMap = QStringList({"1=Heading"});
    d->StyleBoxPause = [](int) {};
    RVStyle &sheet = d->rvV->Style();
    RVTextStyle link;
    link.Jump = true;
    const int linkNo = sheet.TextStyles.Add(link);
    // Document and table share the editor's style sheet, so the link's style number means the same
    // in the cells as in the editor.
    RVDocument doc(d->rvV->StylePtr());
    doc.AddNL("before", 0, 0);
    auto table = std::make_unique<RVTable>(1, 2, d->rvV->StylePtr());
    table->Cell(0, 0)->Doc.AddNL("plain", 0, 0);
    // The only link sits in the second cell, so the search has to go into the table and through
    // its cells, not just over the top-level items.
    table->Cell(0, 1)->Doc.AddNL("a link", linkNo, 0);
    doc.AddTable(std::move(table), 0);
    doc.AddNL("after", 0, 0);
    d->rvV->LoadDocument(doc);
    // Saved after loading, so both sides of the final comparison come from the same writer and
    // differ only if the refused choice changed something.
    const QByteArray before = d->rvV->SaveRVF();
    d->rvV->selectAll();
    ScriptedAnswerer::Global().ExpectBox("Applying a Style to selected links will delete these links", IDNO);
    d->cmbSSelect(d->cmbS->findText("Normal text"));
    EXPECT_EQ(d->rvV->SaveRVF(), before);
}

} // namespace
