// The HTML Help compiler options: load rules, OK, the box rules, the mirrored font lists,
// the merge preferences and the sections.
#include "OptionsFixture.h"

#include "common/qv_ColorBox.h"
#include "common/qv_generic.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {
// Drives the HTML Help options dialog from stored values to widgets and back. A test seeds host
// properties and section columns first, because MakeHhp returns a dialog that has already loaded,
// then works the widgets, ends with btnOKClick or reject and reads the store again. General page
// widgets are reached through frmHhpG, the rest through the dialog itself. Boxes and file dialogs
// are answered by the scripted answerer, so an expectation has to be queued before the click that
// opens one.
class HhpTest : public OptionsTest {};
} // namespace

// The load appends ".chm" to the stored name and OK takes it off again, ignoring case: "X.cHm" is
// stored as "X". A name that is just ".chm" stays whole, since stripping it would leave an empty
// name.
TEST_F(HhpTest, FileNameLosesItsExtensionAndTheExtensionAloneIsNoName)
{
    struct Case {
        const char *start, *shown, *typed, *stored;
    };
    for (const Case c : {Case{"Start", "Start.chm", "MyHelp.CHM", "MyHelp"}, Case{"Start", "Start.chm", ".chm", ".chm"},
                         Case{"Start", "Start.chm", "Other.chm", "Other"}, Case{"Start", "Start.chm", "Plain", "Plain"},
                         Case{"Start", "Start.chm", "a.chm", "a"}, Case{"Start", "Start.chm", "X.cHm", "X"},
                         // Only a name longer than the extension loses it.
                         Case{"", ".chm", nullptr, ".chm"}}) {
        host.SetProjectProperty(7, QLatin1String(c.start));
        auto d = MakeHhp();
        EXPECT_EQ(d->frmHhpG->fldChmFileName->text(), QLatin1String(c.shown));
        // A null entry leaves the loaded text untouched, so the last case sends the ".chm" shown
        // for an empty property straight through OK.
        if (c.typed)
            d->frmHhpG->fldChmFileName->setText(QLatin1String(c.typed));
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk) << c.shown;
        EXPECT_EQ(host.GetProjectProperty(7), QLatin1String(c.stored)) << c.shown;
        // The host holds the file name a second time, and OK has to keep both in step.
        EXPECT_EQ(host.fldFilename, QLatin1String(c.stored)) << c.shown;
    }
}

// Defaults are written to the store by the load itself, so they survive a dialog that is
// cancelled.
TEST_F(HhpTest, LoadDefaultsAndCleanUpsReachTheStoreBeforeOk)
{
    for (int n : {65, 66, 70, 84, 53, 204})
        host.SetProjectProperty(n, QString());
    // A single blank counts as empty: 81 and 86 come back as "" after the load, and the emptied 86
    // shows as a checked default box.
    host.SetProjectProperty(81, " ");
    host.SetProjectProperty(86, " ");
    // Text that is no number still leaves the foreground's default box unchecked, unlike the blank
    // in 86.
    host.SetProjectProperty(87, "not a number");
    {
        auto d = MakeHhp();
        EXPECT_EQ(d->frmHhpG->cmbLanguage->currentText(), "English (United States)");
        EXPECT_EQ(d->frmHhpG->cmbCharset->currentText(), "ANSI");
        EXPECT_EQ(d->cmbContentsCharset->currentText(), "ANSI");
        EXPECT_TRUE(d->frmHhpG->xbxFTS->isChecked());
        EXPECT_TRUE(d->xbxContentsBackgroundColor->isChecked());
        EXPECT_EQ(d->cobContentsBackground->Selected(), kColorBoxNone);
        EXPECT_FALSE(d->xbxContentsForegroundColor->isChecked());
        // Leaving through reject proves that the values read below came from the load and not from
        // OK.
        d->reject();
    }
    EXPECT_EQ(host.GetProjectProperty(65), "English (United States)");
    EXPECT_EQ(host.GetProjectProperty(66), "ANSI");
    EXPECT_EQ(host.GetProjectProperty(70), "Y");
    EXPECT_EQ(host.GetProjectProperty(84), "Y");
    EXPECT_EQ(host.GetProjectProperty(81), "");
    EXPECT_EQ(host.GetProjectProperty(86), "");
    EXPECT_EQ(host.GetProjectProperty(53), "Html");
    EXPECT_EQ(host.GetProjectProperty(204), "Long Arrow Pale Blue");
}

// Text missing from the list selects nothing, and OK must then keep the stored text instead of
// writing the empty selection over it. The WinHelp dialog differs here: it stores what its list
// shows.
TEST_F(HhpTest, ALanguageTheListDoesNotHoldIsKeptOnOk)
{
    host.SetProjectProperty(65, "Englisch (Vereinigte Staaten)");
    host.SetProjectProperty(66, "Zeichensatz X");
    auto d = MakeHhp();
    EXPECT_EQ(d->frmHhpG->cmbLanguage->currentIndex(), -1);
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(host.GetProjectProperty(65), "Englisch (Vereinigte Staaten)");
    EXPECT_EQ(host.GetProjectProperty(66), "Zeichensatz X");
}

// An empty string in the store means the default colour. Checking the box therefore has to win
// over the 255 that was loaded, while the foreground colour, whose box is not touched, keeps its
// 65280.
TEST_F(HhpTest, UseDefaultStoresAnEmptyColour)
{
    host.SetProjectProperty(86, "255");
    host.SetProjectProperty(87, "65280");
    auto d = MakeHhp();
    EXPECT_FALSE(d->xbxContentsBackgroundColor->isChecked());
    EXPECT_EQ(d->cobContentsBackground->Selected(), 255u);
    d->xbxContentsBackgroundColor->setChecked(true);
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(86), "");
    EXPECT_EQ(host.GetProjectProperty(87), "65280");
}

// The load replaces an unusable image path in the store at once. An empty path is filled in
// silently; a path that was set but cannot be used is also logged.
TEST_F(HhpTest, BrowseImagesOnRemovableOrMissingPathsFallBackToTheTemplates)
{
    const QString left = host.ini.DirTemplates + "/Images/BrowseBlueLeft.png";
    const QString right = host.ini.DirTemplates + "/Images/BrowseBlueRight.png";
    // The fallback can only be shown if the template image exists, so the test stops here without
    // it.
    ASSERT_TRUE(QFile::exists(left));
    // A copy of the right-hand image under another path, so keeping it cannot be confused with
    // falling back to the left template.
    const QString own = WriteFile("mine.png", ReadFile(right));
    struct Case {
        QString stored, expected;
        bool logged;
    };
    const Case cases[] = {
        {QString(), left, false},
        {QStringLiteral("E:\\Images\\left.png"), left, true}, // a drive of its own: not a fixed one here
        {PathOf("missing.png"), left, true},
        {own, own, false},
    };
    for (const Case &c : cases) {
        host.SetProjectProperty(54, c.stored);
        // Created anew for each case and before the dialog, because the message is written during
        // the load and must not carry over from the case before.
        LogCapture log;
        auto d = MakeHhp();
        EXPECT_EQ(host.GetProjectProperty(54), c.expected) << c.stored.toStdString();
        EXPECT_EQ(log.Contains("Changed to: " + left), c.logged) << c.stored.toStdString();
        EXPECT_FALSE(d->frmHhpG->imgBrowseLeft->pixmap().isNull());
        // Property 55 is not set by this test, yet the load fills it with the right-hand template.
        EXPECT_EQ(host.GetProjectProperty(55), right);
        d->reject();
    }
}

// The three header boxes exclude each other only when one is clicked on. A store with all three
// set is shown as it is, and the clicks then reduce it to one.
TEST_F(HhpTest, HeaderBoxesKeepAtMostOneAndTheLoadAppliesNoRule)
{
    host.SetProjectProperty(73, "Y");
    host.SetProjectProperty(76, "Y");
    host.SetProjectProperty(217, "Y");
    auto d = MakeHhp();
    EXPECT_TRUE(d->xbxGenerateBasFile->isChecked() && d->xbxGenerateHhFile->isChecked() && d->xbxGeneratePasFile->isChecked());
    // The box was loaded checked, so the first click only clears it; the rule needs the second
    // click.
    d->xbxGeneratePasFile->click(); // off
    d->xbxGeneratePasFile->click(); // on: the other two go
    EXPECT_FALSE(d->xbxGenerateBasFile->isChecked() || d->xbxGenerateHhFile->isChecked());
    d->xbxGenerateBasFile->click();
    EXPECT_TRUE(d->xbxGenerateBasFile->isChecked());
    EXPECT_FALSE(d->xbxGeneratePasFile->isChecked());
    d->xbxGeneratePasFile->click();
    EXPECT_FALSE(d->xbxGenerateBasFile->isChecked());
    d->xbxGenerateHhFile->click();
    EXPECT_FALSE(d->xbxGenerateBasFile->isChecked() || d->xbxGeneratePasFile->isChecked());
    d->btnOKClick();
    // The last box clicked on was xbxGenerateHhFile, so 76 is stored as "Y" and the other two as
    // "N".
    EXPECT_EQ(host.GetProjectProperty(76), "Y");
    EXPECT_EQ(host.GetProjectProperty(217), "N");
    EXPECT_EQ(host.GetProjectProperty(73), "N");
}

// Font, size and character set appear on two pages but are stored once, so a choice on either page
// has to reach the other before OK.
TEST_F(HhpTest, FontSizeAndCharsetAreMirroredBothWaysWithoutLooping)
{
    host.SetProjectProperty(67, "Liberation Sans");
    host.SetProjectProperty(68, "10");
    auto d = MakeHhp();
    TfrmHhpG &g = *d->frmHhpG;
    EXPECT_EQ(d->cmbContentsSize->currentText(), "10");
    EXPECT_EQ(g.cmbSize->currentText(), "10");
    // Contents page to general page.
    d->cmbContentsFont->setCurrentText("DejaVu Serif");
    // Qt emits textActivated only for a choice made by the user, not for a change made by code, so
    // the test emits it by hand after setting the text.
    emit d->cmbContentsFont->textActivated("DejaVu Serif");
    EXPECT_EQ(g.cmbFont->currentText(), "DejaVu Serif");
    d->cmbContentsSize->setCurrentIndex(d->cmbContentsSize->findText("14"));
    emit d->cmbContentsSize->textActivated("14");
    EXPECT_EQ(g.cmbSize->currentText(), "14");
    // General page to contents page.
    g.cmbCharset->setCurrentIndex(g.cmbCharset->findText("GREEK"));
    emit g.cmbCharset->textActivated("GREEK");
    EXPECT_EQ(d->cmbContentsCharset->currentText(), "GREEK");
    g.cmbSize->setCurrentIndex(g.cmbSize->findText("9"));
    emit g.cmbSize->textActivated("9");
    EXPECT_EQ(d->cmbContentsSize->currentText(), "9");
    // A size outside the list changes nothing.
    d->SetContentsSize("13");
    EXPECT_EQ(d->cmbContentsSize->currentText(), "9");
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(66), "GREEK");
    EXPECT_EQ(host.GetProjectProperty(67), "DejaVu Serif");
    EXPECT_EQ(host.GetProjectProperty(68), "9");
}

// The slave topic field, its box and its label are enabled only while the master box is checked.
// These preferences go to a section of the project settings, not to numbered properties as
// xbxMerged does with property 4.
TEST_F(HhpTest, MergePreferencesFollowTheMasterBox)
{
    auto d = MakeHhp();
    EXPECT_FALSE(d->xbxMaster->isChecked());
    EXPECT_FALSE(d->xbxAddSlaveSupport->isChecked());
    EXPECT_EQ(d->fldDisplaySlaveTopic->text(), "DisplaySlaveTopic.xhtm");
    EXPECT_FALSE(d->fldDisplaySlaveTopic->isEnabled() || d->xbxAddSlaveSupport->isEnabled() || d->labInternal->isEnabled());
    d->xbxMaster->click();
    EXPECT_TRUE(d->fldDisplaySlaveTopic->isEnabled() && d->xbxAddSlaveSupport->isEnabled() && d->labInternal->isEnabled());
    d->xbxAddSlaveSupport->setChecked(true);
    d->fldDisplaySlaveTopic->setText("Slaves.htm");
    d->xbxMerged->setChecked(true);
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(4), "Y");
    const QString section = QStringLiteral("HtmlHelp Merge Preferences");
    EXPECT_EQ(ReadProjectSettingInteger(section, "ThisIsTheMasterProject", 0), 1);
    EXPECT_EQ(ReadProjectSettingInteger(section, "AddSupportForAccessingSlaveTopicsProgrammatically", 0), 1);
    EXPECT_EQ(ReadProjectSettingString(section, "InternalFileName", ""), "Slaves.htm");
    // A second dialog shows that the load enables the dependent field from the stored value,
    // without a click on the master box.
    auto again = MakeHhp();
    EXPECT_TRUE(again->xbxMaster->isChecked() && again->fldDisplaySlaveTopic->isEnabled());
    EXPECT_TRUE(again->xbxMerged->isChecked());
}

// Each dialog has an alias column of its own, while VbAppend is used by both. The load empties a
// VbAppend that holds just the placeholder line, and a merge list of "?" is shown as empty.
TEST_F(HhpTest, SectionsAliasStaysOwnAndTheHeaderTextRepairEmptiesVbAppend)
{
    SetColumn("HpjAlias", SectionBytes(QStringLiteral("winhelp=alias")));
    SetColumn("VbAppend", SectionBytes(QStringLiteral("[STRING_ID]=[STRING]")));
    SetColumn("HhpMergeFiles", SectionBytes(QStringLiteral("?")));
    // Has to exist before MakeHhp, since the repair is logged while the dialog loads.
    LogCapture log;
    auto d = MakeHhp();
    EXPECT_TRUE(log.Contains("Adjusting HHP TempFile problem"));
    EXPECT_EQ(d->rvVbAppend->GetPlainText(), QString());
    EXPECT_EQ(d->rvMergeFiles->GetPlainText(), QString());
    d->rvAlias->LoadText(QStringLiteral("IDH_Welcome=Welcome.htm"), 0, 0);
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("HhpAlias"), SectionBytes(QStringLiteral("IDH_Welcome=Welcome.htm")));
    EXPECT_EQ(Column("HpjAlias"), SectionBytes(QStringLiteral("winhelp=alias")));
    // The repair reaches the column through OK, which writes an empty section in its stored form.
    EXPECT_EQ(Column("VbAppend"), SectionBytes(QString()));
}

// OK saves the sections in one transaction, so an exception from one of them undoes the others.
// The merge preferences lie outside it and must not be written when it fails.
TEST_F(HhpTest, FailureInsideOkRollsBackAndTheMergePreferencesWait)
{
    SetColumn("HhpOptions", SectionBytes(QStringLiteral("Binary TOC=No")));
    auto d = MakeHhp();
    d->rvOptions->LoadText(QStringLiteral("Binary TOC=Yes"), 0, 0);
    d->xbxMaster->click();
    // Runs for each section being saved with its column name; throwing here stands for a failed
    // write.
    d->Sections().OnSave = [](const QString &c) {
        if (c == QLatin1String("HtmlHeader"))
            throw std::runtime_error("forced");
    };
    // Set beforehand so that an unchanged result proves the dialog was not accepted.
    d->setResult(mrNone);
    LogCapture log;
    d->btnOKClick();
    EXPECT_TRUE(log.Contains("Rolled Back Transaction"));
    EXPECT_EQ(d->result(), mrNone);
    EXPECT_EQ(Column("HhpOptions"), SectionBytes(QStringLiteral("Binary TOC=No")));
    // Zero is also the fallback passed in, so the check holds when no entry was written at all.
    EXPECT_EQ(ReadProjectSettingInteger("HtmlHelp Merge Preferences", "ThisIsTheMasterProject", 0), 0);
}

TEST_F(HhpTest, SectionThatFailedToLoadIsLeftAsStored)
{
    SetColumn("HhpFiles", SectionBytes(QStringLiteral("extra.htm")));
    SetColumn("HhpMap", SectionBytes(QStringLiteral("#define A 1")));
    // Built by hand instead of through MakeHhp, because the hook has to be in place before
    // FormShow loads the sections.
    auto d = std::make_unique<TfrmHHP>(host, *dmod);
    d->Sections().OnLoad = [](const QString &c) {
        if (c == QLatin1String("HhpFiles"))
            throw std::runtime_error("unreadable");
    };
    d->FormShow();
    EXPECT_EQ(d->rvMap->GetPlainText(), "#define A 1");
    // The editor of the failed section is empty. OK has to skip that section, or the empty text
    // would replace "extra.htm".
    d->btnOKClick();
    ASSERT_EQ(d->result(), mrOk);
    EXPECT_EQ(Column("HhpFiles"), SectionBytes(QStringLiteral("extra.htm")));
}

TEST_F(HhpTest, HelpOfEveryPageButMerging)
{
    host.SetProjectProperty(53, "Flyover");
    auto d = MakeHhp();
    for (int i = 0; i < d->pcMain->count(); ++i) {
        d->pcMain->setCurrentIndex(i);
        d->btnHelpClick();
    }
    // The whole list is compared, so the merging page must add no entry and the others must report
    // in page order.
    EXPECT_EQ(helpContexts, (QList<int>{10180, 10187, 10182, 10360, 10184, 10185}));
}

TEST_F(HhpTest, MissingHelpFileOrViewerIsTold)
{
    // With the seam cleared, the help button takes its real path, which ends in the opener set
    // next; returning false there means no viewer started.
    OptionsSeams().ShowHelp = {};
    SetHelpOpener([](const QString &, int) { return false; });
    auto d = MakeHhp();
    // The build tree has no help file; an installation has one and no viewer here.
    const bool present = QFile::exists(ProgramFolder() + "/Quorvane.chm");
    ScriptedAnswerer::Global().ExpectBox(present ? "could be started" : "was not found", IDOK);
    d->btnHelpClick();
    // The opener does not belong to the dialog and would outlast this test, so it is cleared.
    SetHelpOpener({});
}

namespace {
// Answers the next file dialog with the file; the dialog's title, filters and folder are kept.
struct SeenFileDialog {
    QString title, directory;
    QStringList filters;
};
// Only queues the answer; the handler runs when a later click opens the dialog. The object behind
// seen must therefore live until then.
void ChooseFile(const QString &file, SeenFileDialog *seen = nullptr)
{
    ScriptedAnswerer::Global().ExpectDialog("GetOpenFileName", [file, seen](QDialog &dlg) {
        auto &f = static_cast<QFileDialog &>(dlg);
        // Read before selectFile, which moves the dialog to the folder of an absolute path and
        // would hide the starting folder.
        if (seen)
            *seen = {f.windowTitle(), f.directory().absolutePath(), f.nameFilters()};
        f.selectFile(file);
        return int(mrOk);
    });
}
} // namespace

TEST_F(HhpTest, ExclusionListIsBrowsedFromTheTemplatesFolder)
{
    const QString list = WriteFile("stopwords.txt", "the\r\na\r\n");
    auto d = MakeHhp();
    SeenFileDialog seen;
    ChooseFile(list, &seen);
    d->frmHhpG->btnExcludeList->click();
    EXPECT_EQ(d->frmHhpG->fldExcludeList->text(), list);
    EXPECT_EQ(seen.title, "Select Exclusion List");
    // The chosen list lies in another folder, so this is where the dialog opened, not where the
    // file was found.
    EXPECT_EQ(seen.directory, QDir(host.ini.DirTemplates).absolutePath());
    EXPECT_EQ(seen.filters, (QStringList{"TXT files (*.txt)", "All Files (*)"}));
    d->btnOKClick();
    // Unlike the browse images, the exclusion list is checked in the store only after OK.
    EXPECT_EQ(host.GetProjectProperty(81), list);
}

TEST_F(HhpTest, BrowseImagePickedIsStoredAtOnceAndShown)
{
    const QString own = WriteFile("left mine.png", ReadFile(host.ini.DirTemplates + "/Images/BrowseBlueRight.png"));
    const QString ownRight = WriteFile("right mine.png", ReadFile(host.ini.DirTemplates + "/Images/BrowseBlueLeft.png"));
    auto d = MakeHhp();
    // Emptied first, so that a picture found after the click can only come from the pick.
    d->frmHhpG->imgBrowseLeft->clear();
    SeenFileDialog seen;
    ChooseFile(own, &seen);
    d->frmHhpG->btnPickBrowseLeft->click();
    EXPECT_EQ(seen.title, "Select an Image");
    EXPECT_EQ(seen.filters.size(), 5);
    EXPECT_EQ(seen.filters.value(3), "PNG (*.png)");
    // Read before the dialog is closed in any way: the pick itself writes the property.
    EXPECT_EQ(host.GetProjectProperty(54), own);
    EXPECT_FALSE(d->frmHhpG->imgBrowseLeft->pixmap().isNull());
    ChooseFile(ownRight);
    d->frmHhpG->btnPickBrowseRight->click();
    // Cancel keeps them: they were stored without waiting for OK.
    d->reject();
    EXPECT_EQ(host.GetProjectProperty(54), own);
    EXPECT_EQ(host.GetProjectProperty(55), ownRight);
    // A cancelled file dialog changes nothing.
    auto again = MakeHhp();
    ScriptedAnswerer::Global().ExpectDialog("GetOpenFileName", [](QDialog &) { return int(mrCancel); });
    again->frmHhpG->btnPickBrowseLeft->click();
    EXPECT_EQ(host.GetProjectProperty(54), own);
}

// The question belongs to the click that checks the box. Answering No clears the box again, Yes
// leaves it checked.
TEST_F(HhpTest, DontIncludeFoldersAsksOnlyWhenTheAuthorChecksIt)
{
    const QString question = QStringLiteral("When this option is checked, you will not be able to see your images in your "
                                            "compiled CHM file. Are you sure you want to check it?");
    // Starts unchecked, so the first click is one that checks the box and asks.
    host.SetProjectProperty(85, "N");
    auto d = MakeHhp();
    QCheckBox *box = d->frmHhpG->xbxDontIncludeFolders;
    ScriptedAnswerer::Global().ExpectBox(question, IDNO, "Please Confirm");
    box->click();
    EXPECT_FALSE(box->isChecked());
    ScriptedAnswerer::Global().ExpectBox(question, IDYES);
    box->click();
    EXPECT_TRUE(box->isChecked());
    box->click(); // unchecking asks nothing (the answerer fails on an unexpected box)
    EXPECT_FALSE(box->isChecked());
    // Nor does a value set by the load.
    host.SetProjectProperty(85, "Y");
    auto again = MakeHhp();
    EXPECT_TRUE(again->frmHhpG->xbxDontIncludeFolders->isChecked());
    again->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(85), "Y");
}

// Both lists of the general page end in one handler, which has to tell them apart by the list that
// changed.
TEST_F(HhpTest, LanguageChangePassesNothingAndTheCharacterSetPassesItsText)
{
    host.SetProjectProperty(66, "ANSI");
    auto d = MakeHhp();
    TfrmHhpG &g = *d->frmHhpG;
    ASSERT_EQ(d->cmbContentsCharset->currentText(), "ANSI");
    // The language list shares the handler; its change must not reach the contents page.
    g.cmbCharset->setCurrentIndex(g.cmbCharset->findText("RUSSIAN")); // as code would: nothing passed
    const int german = g.cmbLanguage->findText("German (Germany)");
    ASSERT_GE(german, 0);
    g.cmbLanguage->setCurrentIndex(german);
    emit g.cmbLanguage->textActivated(g.cmbLanguage->currentText());
    EXPECT_EQ(d->cmbContentsCharset->currentText(), "ANSI");
    // The author's choice in the character-set list does.
    g.cmbCharset->setCurrentIndex(g.cmbCharset->findText("HEBREW"));
    emit g.cmbCharset->textActivated("HEBREW");
    EXPECT_EQ(d->cmbContentsCharset->currentText(), "HEBREW");
    d->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(65), "German (Germany)");
    EXPECT_EQ(host.GetProjectProperty(66), "HEBREW");
}

// Two rounds with opposite patterns store each flag once as "Y" and once as "N". For
// xbxBinaryIndex, at index 1, round 0 gives 1 % 2 = 1 and "N", round 1 gives 2 % 2 = 0 and "Y".
TEST_F(HhpTest, GeneralPageFlagsRoundTripAsYAndN)
{
    const std::pair<const char *, int> flags[] = {{"xbxIncludeKeywordsFromHtmlFiles", 78}, {"xbxBinaryIndex", 79},
                                                  {"xbxFTS", 70},          {"xbxBinaryTOC", 82},
                                                  {"xbxMSDN", 83},         {"xbxEnhancedDecompilation", 84},
                                                  {"xbxIncludeNonscroll", 51}, {"xbxAddBrowseButtons", 52}};
    for (int round = 0; round < 2; ++round) {
        auto d = MakeHhp();
        int i = 0;
        for (const auto &[name, property] : flags) {
            // Found by object name, so renaming a box breaks the test here instead of skipping the
            // flag.
            auto *box = d->frmHhpG->pnlHhpG->findChild<QCheckBox *>(QLatin1String(name));
            ASSERT_TRUE(box) << name;
            // The load showed what the previous round stored.
            if (round == 1) {
                // Round 0 checked the even indexes, and a new dialog must show just that before
                // this round inverts it.
                EXPECT_EQ(box->isChecked(), i % 2 == 0) << name;
            }
            box->setChecked((i + round) % 2 == 0);
            ++i;
        }
        d->btnOKClick();
        i = 0;
        for (const auto &[name, property] : flags) {
            EXPECT_EQ(host.GetProjectProperty(property), (i + round) % 2 == 0 ? "Y" : "N") << name << " round " << round;
            ++i;
        }
    }
}
