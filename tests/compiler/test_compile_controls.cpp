// The keyword filter of the index writers, the highlight clean-up, and the compile
// dialog's controls: options restored when shown, options stored at once, cancel and
// "Compile again!".
#include "ExportFixture.h"

#include "platform/richtext/RVStyle.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace qv;
using namespace qv::test;

// Adds three topics with one flag apiece, and keyword rows that point at them, at Intro from the
// base project or at Deleted, which gets no topic here. The results depend on which pages a
// keyword still has, so another row for an existing keyword changes what the tests must expect.
class KeywordTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        Exec("INSERT INTO Topics (ID, PageType, Title, ContextString, ExcludeHtmlHelp) VALUES (20, 'T', 'NoChm', 'NoChm', 1);"
             "INSERT INTO Topics (ID, PageType, Title, ContextString, Revised) VALUES (21, 'T', 'Cond', 'Cond', 1);"
             "INSERT INTO Topics (ID, PageType, Title, ContextString, ExcludeWxWidgets) VALUES (22, 'T', 'NoWx', 'NoWx', 1);"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('only', 'NoChm');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('two', 'NoChm');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('two', 'Intro');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('cond', 'Cond');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('wx', 'NoWx');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('gone', 'Deleted');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('gone2', 'Deleted');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('gone2', 'Intro');");
    }
};

TEST_F(KeywordTest, AKeywordIsDroppedOnlyWhenEveryPageIsLeftOut)
{
    struct Case {
        const char *keyword, *type;
        bool wx, expected;
    };
    // A keyword stays while at least one of its pages is in the output. Under HtmlHelp, only loses
    // its one page NoChm and goes, while two still has Intro and stays. A keyword without rows
    // stays, but gone, whose single row names no topic, is dropped. An unknown output type leaves
    // NoChm in.
    const Case cases[] = {
        {"only", "HtmlHelp", false, false}, {"only", "Website", false, true},  {"two", "HtmlHelp", false, true},
        {"none", "HtmlHelp", false, true},  {"cond", "HtmlHelp", false, false}, {"cond", "Website", false, false},
        {"cond", "PDF", false, false},      {"wx", "HtmlHelp", true, false},    {"wx", "HtmlHelp", false, true},
        {"gone", "Website", false, false},  {"gone2", "Website", false, true},  {"only", "Unknown", false, true},
    };
    // Asked one by one, and inside a compile, where the rows are read once.
    for (const bool compiling : {false, true}) {
        // The optional delays the scope to the second pass and then keeps it alive through the
        // inner loop, so the same twelve answers are expected with and without the rows being
        // held.
        std::optional<TfrmCompile::LookupScope> scope;
        if (compiling)
            scope.emplace(*dialog);
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.keyword, c.type).arg(c.wx).arg(compiling).toStdString());
            // Book cases pass HtmlHelp as their type too, so the current tab is what separates
            // them: wx is dropped on the wxWidgets tab and kept on the HTML Help tab.
            dialog->pcNav->setCurrentWidget(c.wx ? dialog->tsWxWidgets : dialog->tsHtmlHelp);
            EXPECT_EQ(dialog->IncludeKeyword(c.keyword, c.type), c.expected);
        }
    }
}

TEST_F(KeywordTest, AKeywordsPagesAreItsRowsInOrderMatchedWithoutCase)
{
    // SQLite's own NOCASE folds ASCII letters and nothing more, so matching über with Über needs
    // case folding outside plain SQL. The row goes in before the scope opens, since rows added
    // during a compile are not picked up.
    Exec("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('Über', 'Intro');");
    const TfrmCompile::LookupScope scope(*dialog);
    EXPECT_EQ(dialog->KeywordPages("TWO"), (QStringList{"NoChm", "Intro"}));
    EXPECT_EQ(dialog->KeywordPages("über"), QStringList{"Intro"});
    EXPECT_TRUE(dialog->KeywordPages("none").isEmpty());
}

TEST_F(KeywordTest, ACompileReadsTheRowsOnceAndTheNextOneAfresh)
{
    {
        const TfrmCompile::LookupScope compile(*dialog);
        // Late has no rows yet, so it is kept; this lookup also makes sure that the rows have been
        // read before the insert. The new row then stays unseen until the scope ends, after which
        // late has the single page NoChm and is dropped.
        EXPECT_TRUE(dialog->IncludeKeyword("late", "HtmlHelp"));
        Exec("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('late', 'NoChm');");
        EXPECT_TRUE(dialog->KeywordPages("late").isEmpty());
    }
    EXPECT_FALSE(dialog->IncludeKeyword("late", "HtmlHelp"));
}

TEST_F(KeywordTest, TranslatedFlagsDecideAndTheTranslatedRowStays)
{
    // The translated pages: a row for Intro that excludes it, none for NoChm.
    {
        Connection create;
        create.Open(Dir() + "/tr.db", OpenMode::Create);
        create.ExecuteScript("CREATE TABLE Topics (ID INTEGER, ExcludeHtmlHelp BOOLEAN, ExcludeWebsiteHelp BOOLEAN,"
                             " ExcludeWxWidgets BOOLEAN);"
                             "INSERT INTO Topics VALUES (5, 0, 0, 0);"
                             "INSERT INTO Topics VALUES (1, 1, 0, 0);");
    }
    dmod->dbTr.Open(Dir() + "/tr.db");
    dmod->dsTrT.SetConnection(&dmod->dbTr);
    dmod->dsTrT.SetCommandText("select * from Topics");
    dmod->dsTrT.Open();
    // The cursor is parked on row 5, which belongs to neither page looked up below, so the last
    // check shows that the lookups leave the dataset where it was.
    dmod->dsTrT.First();
    host.fldTrLanguage = "German";
    dialog->xbxCompileTr->setChecked(true);
    // NoChm has no translated row: no flag is tested, whatever the original says.
    EXPECT_TRUE(dialog->IncludeKeyword("only", "HtmlHelp"));
    // Two is kept by NoChm, which has no translated row, although the translation excludes Intro.
    // The keyword intro has just that page, whose translated row 1 sets ExcludeHtmlHelp, so it is
    // dropped.
    EXPECT_TRUE(dialog->IncludeKeyword("two", "HtmlHelp"));
    Exec("INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('intro', 'Intro');");
    EXPECT_FALSE(dialog->IncludeKeyword("intro", "HtmlHelp"));
    EXPECT_EQ(dmod->dsTrT.FieldByName(u"ID").AsInteger(), 5);
}

TEST(HighlightCleanup, OnlyTheMarkerBackgroundGoes)
{
    RVStyle style;
    RVTextStyle marked, other;
    marked.BackColor = 8053758;
    other.BackColor = 8053759;
    const int m = style.TextStyles.Add(marked), o = style.TextStyles.Add(other);
    TfrmCompile::RemoveInvisibleHighlightColors(style);
    EXPECT_EQ(style.TextStyles[m].BackColor, 536870911);
    EXPECT_EQ(style.TextStyles[o].BackColor, 8053759);
}

// Raw code order would give the opposite sign in three of these pairs: small а is U+0430 and comes
// after Б at U+0411, Я at U+042F comes before а, and a is 97 against 66 for B. The comparison has
// to ignore case to get them right.
TEST(IndexSort, KeywordsSortWithoutCaseInEveryScript)
{
    EXPECT_LT(TfrmCompile::vtICompareNodes("а", "Б"), 0); // Cyrillic
    EXPECT_EQ(TfrmCompile::vtICompareNodes("Печать", "пЕЧАТЬ"), 0);
    EXPECT_GT(TfrmCompile::vtICompareNodes("Яблоко", "арбуз"), 0);
    EXPECT_LT(TfrmCompile::vtICompareNodes("apple", "Banana"), 0);
}

class ControlsTest : public ExportTest {
protected:
    void Show()
    {
        dialog->show();
        QApplication::processEvents();
    }
};

TEST_F(ControlsTest, ShowingRestoresOptionsAndPlacesTheTargetButtons)
{
    host.SetProjectProperty(175, "");
    host.SetProjectProperty(41, "Yes");
    Show();
    EXPECT_FALSE(dialog->btnWinHelp->isVisible());
    QList<int> tops;
    for (QPushButton *b : {dialog->btnHtmlHelp, dialog->btnWebsite, dialog->btnDoc, dialog->btnPDF, dialog->btnPocketPC, dialog->btnWx})
        tops << b->y();
    // Visible buttons are stacked 55 pixels apart from 3, so the sixth sits at 3 + 5 × 55 = 278.
    // The hidden WinHelp button takes no place; once its preference is set it gets 3 and moves
    // HTML Help down to 58.
    EXPECT_EQ(tops, (QList<int>{3, 58, 113, 168, 223, 278}));
    EXPECT_TRUE(dialog->xbxHtmlHelpConvertBmps2Jpgs->isChecked());
    EXPECT_TRUE(dialog->xbxWxConvertBmps2Jpgs->isChecked());
    EXPECT_TRUE(dialog->xbxAddPageBreakAfterHeading->isChecked());
    dialog->hide();

    // "N" clears; a "No" stored after the box was checked leaves it checked.
    host.SetProjectProperty(175, "N");
    host.SetProjectProperty(41, "No");
    WriteIniString(host.ini.IniFile, "Preferences", "ShowWinHelpOptionsUnderVista", "1");
    Show();
    EXPECT_FALSE(dialog->xbxHtmlHelpConvertBmps2Jpgs->isChecked());
    EXPECT_TRUE(dialog->xbxAddPageBreakAfterHeading->isChecked());
    EXPECT_TRUE(dialog->btnWinHelp->isVisible());
    EXPECT_EQ(dialog->btnWinHelp->y(), 3);
    EXPECT_EQ(dialog->btnHtmlHelp->y(), 58);
    dialog->hide();
}

TEST_F(ControlsTest, TypingInTheCopyFolderStoresEachChangeAProgrammaticChangeNothing)
{
    Show();
    // The group has to be shown because a hidden edit cannot take the keyboard focus that the
    // typing below needs.
    dialog->grpCopyHtml->show();
    dialog->btnCopyHtmlFilesTo->setText("/before");
    EXPECT_EQ(host.GetProjectProperty(36), "");
    dialog->btnCopyHtmlFilesTo->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dialog->btnCopyHtmlFilesTo->hasFocus());
    dialog->btnCopyHtmlFilesTo->clear();
    QTest::keyClicks(dialog->btnCopyHtmlFilesTo, "/o");
    EXPECT_EQ(host.GetProjectProperty(36), "/o");
    EXPECT_EQ(dialog->btnCopyHtmlFilesTo->toolTip(), "/o");
    QTest::keyClicks(dialog->btnCopyHtmlFilesTo, "k");
    EXPECT_EQ(host.GetProjectProperty(36), "/ok");

    // The folder browser answers through the modal runner.
    const QString chosen = Dir() + "/Copies";
    QDir().mkpath(chosen);
    // The cast to a reference throws std::bad_cast when another kind of dialog comes up. The hook
    // captures chosen by reference, so it is cleared right after the call and cannot outlive that
    // local or answer a later dialog.
    SetModalHook([&](QDialog &d) {
        auto &fd = dynamic_cast<QFileDialog &>(d);
        fd.selectFile(chosen);
        return int(mrOk);
    });
    dialog->btnCopyHtmlFilesToButtonClick();
    SetModalHook({});
    EXPECT_EQ(host.GetProjectProperty(36), chosen);
    EXPECT_EQ(dialog->btnCopyHtmlFilesTo->text(), chosen);

    dialog->xbxCopyHtmlFilesTo->click();
    EXPECT_EQ(host.GetProjectProperty(37), dialog->xbxCopyHtmlFilesTo->isChecked() ? "Yes" : "No");
    EXPECT_EQ(dialog->xbxDisplayCHMAfterCompileUsingCopy->isEnabled(), dialog->xbxCopyHtmlFilesTo->isChecked());
    dialog->hide();
}

// The wxWidgets tab's "Copy .HTB file to..." keeps its tick for the next compile.
TEST_F(ControlsTest, TheBookCopyBoxIsTickedAgainInTheNextDialog)
{
    Show();
    ASSERT_FALSE(dialog->xbxCopyWxFileTo->isChecked());
    dialog->xbxCopyWxFileTo->click();
    EXPECT_EQ(host.GetProjectProperty(184), "Yes");
    dialog->hide();
    TfrmCompile next(*dmod, *compileHost);
    next.show();
    QApplication::processEvents();
    EXPECT_TRUE(next.xbxCopyWxFileTo->isChecked());
    next.xbxCopyWxFileTo->click();
    next.hide();
    TfrmCompile third(*dmod, *compileHost);
    EXPECT_FALSE(third.xbxCopyWxFileTo->isChecked());
    EXPECT_EQ(host.GetProjectProperty(184), "No");
}

TEST_F(ControlsTest, ChmNameWarningCancelAndCompileAgain)
{
    // Showing starts the one-second "compile again" timer; the test waits for it to fire.
    QSignalSpy ranOut(dialog->timerCompileAgain, &QTimer::timeout);
    Show();
    dialog->fldChmFileName->setText("My Help");
    EXPECT_TRUE(dialog->labWarningSpacesInName->isVisible());
    EXPECT_EQ(dialog->labWarningSpacesInName->text(), "Warning: Spaces in the CHM file name can cause problems.");
    dialog->fldChmFileName->setText("  ");
    EXPECT_FALSE(dialog->labWarningSpacesInName->isVisible());

    dialog->btnCancelCompileClick();
    EXPECT_TRUE(dialog->CancelRequested);
    EXPECT_EQ(dialog->btnCancelCompile->text(), "Please wait");
    dialog->hide();

    // Not requested: the timer runs out without compiling.
    ASSERT_TRUE(!ranOut.isEmpty() || ranOut.wait(60000));
    EXPECT_TRUE(generators->calls.isEmpty());
    ranOut.clear();
    compileHost->CompileAgainRequested = true;
    // The cancel click above left this flag set and the file name was blanked; both are reset
    // before the timer is allowed to start a compile.
    dialog->CancelRequested = false;
    dialog->fldChmFileName->setText("Out");
    Show();
    EXPECT_TRUE(dialog->timerCompileAgain->isActive());
    EXPECT_EQ(dialog->timerCompileAgain->interval(), 1000);
    // The timeout may have come already, and wait() answers true just for a further one, so the
    // count is tried first. The minute is an upper limit, not a delay.
    ASSERT_TRUE(!ranOut.isEmpty() || ranOut.wait(60000));
    EXPECT_EQ(generators->calls.size(), 1);
    EXPECT_EQ(generators->calls.value(0), "HtmlHelp0");
}
