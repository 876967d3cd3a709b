// Reset HelpIDs and the help map (.hm) import on a project made from the template.

#include "ImportFixture.h"
#include "import/qv_HelpIDs.h"
#include "import/qv_ImportList.h"
#include "import/qv_ResetHelpIDs.h"
#include "platform/system/Process.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace qv;
using qv::test::ImportTest;

namespace {

// A heading with a topic whose child is collapsed away, a page of another type, a topic at
// the top level; three popups whose titles sort differently from their IDs.
const char *const kPages = R"(
INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES
  (1, 0, 1, 'H', 'Heading', 1, 'IDH_HEAD'), (2, 1, 1, 'T', 'Child', 2, 'IDH_CHILD'),
  (3, 2, 1, 'T', 'Grandchild', 3, 'IDH_GRAND'), (4, 0, 2, 'L', 'Link page', 777, 'IDH_LINK'),
  (5, 0, 3, 'T', 'Last', 5, 'IDH_LAST');
INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (1, 'b', 50, 'POP_B'), (2, 'a', 51, 'POP_A'), (3, 'C', 52, 'POP_C');
)";

// Topics are numbered in the order of ContentsOrder and popups by title regardless of case. With
// start 100 and step 10 the topics get 100, 110, 120 and 130; the page of type L keeps 777 and
// uses up no number, so topic 5 follows topic 3 directly. Popups start at 5: a=5, b=15, C=25,
// where a case-sensitive order would have put C first.
TEST_F(ImportTest, ResetNumbersContentsInTreeOrderAndPopupsByTitle)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Manual"), QLatin1String(kPages))));
    TResetHelpIDs reset;
    reset.ContentsOrder = {1, 2, 3, 4, 5};
    reset.TopicStart = 100;
    reset.PopupStart = 5;
    reset.Step = 10;
    ResetHelpIDs(*dm, reset);
    EXPECT_EQ(Column(QStringLiteral("select ID||'='||HelpID from Topics order by ID")), QStringLiteral("1=100,2=110,3=120,4=777,5=130"));
    EXPECT_EQ(Column(QStringLiteral("select Title||'='||HelpID from Popups order by HelpID")), QStringLiteral("a=5,b=15,C=25"));
    // The project stores the last number given out, not the next free one: 100 + 3 * 10 = 130 for
    // the four topics numbered and 5 + 2 * 10 = 25 for the three popups.
    EXPECT_EQ(Value(QStringLiteral("select NextHelpID||'/'||NextPopupHelpID from Project")), QStringLiteral("130/25"));
}

// With nothing to number, the stored value is the start less one step: 100 - 10 = 90 and 7 - 10 =
// -3. That agrees with the rule for a filled project, start + (count - 1) * step, with a count of
// zero, so a negative value is valid here.
TEST_F(ImportTest, ResetOfAnEmptyProjectLeavesTheNumbersBeforeTheStarts)
{
    ASSERT_TRUE(Open(MakeProject()));
    TResetHelpIDs reset;
    reset.TopicStart = 100;
    reset.PopupStart = 7;
    reset.Step = 10;
    ResetHelpIDs(*dm, reset);
    EXPECT_EQ(Value(QStringLiteral("select NextHelpID||'/'||NextPopupHelpID from Project")), QStringLiteral("90/-3"));
}

TEST_F(ImportTest, ResetDialogRefusesEmptyAndNonPositiveStartsAndStaysOpen)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Manual"), QLatin1String(kPages))));
    // Topic 5 comes first although it is last by ID and Sequence, which shows that the dialog
    // takes the order from the host and not from the table.
    mainHost.Contents = {5, 1, 2, 3, 4};
    TfrmResetHelpIDs dlg;
    dlg.Host = &mainHost;
    // The labels of the dialog, in the UI language.
    EXPECT_TRUE(dlg.labInfo->text().startsWith(QStringLiteral("This feature will reset all your Topic HelpIDs")));
    EXPECT_EQ(dlg.labStart->text(), QStringLiteral("Topics Start with HelpID:"));
    EXPECT_EQ(dlg.labPop->text(), QStringLiteral("Popups Start with HelpID:"));
    EXPECT_TRUE(dlg.btnHelp->isHidden());

    qv::test::AnswererScope answers;
    // An empty field has its own message, whichever of the two it is. Zero, a negative number and
    // text that is no number share the second message.
    const struct {
        const char *topics, *popups, *message;
    } refused[] = {
        {"", "1", "Please type in a Starting HelpID. Thank you."},
        {"1", "", "Please type in a Starting HelpID. Thank you."},
        {"0", "1", "A HelpID must be a number, greater than 0"},
        {"x", "1", "A HelpID must be a number, greater than 0"},
        {"1", "-4", "A HelpID must be a number, greater than 0"},
    };
    for (const auto &r : refused) {
        dlg.fldTID->setText(QLatin1String(r.topics));
        dlg.fldPID->setText(QLatin1String(r.popups));
        answers->ExpectBox(QLatin1String(r.message), IDOK);
        // The result is set back before each click, so that the check below sees what this click
        // did and nothing left over from the row before.
        dlg.setResult(mrNone);
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), mrNone) << r.topics << "/" << r.popups;
    }
    // Read once after all five refusals: the numbers are still those of kPages, so a start that is
    // refused in one field does not let the other one through.
    EXPECT_EQ(Column(QStringLiteral("select HelpID from Topics order by ID")), QStringLiteral("1,2,3,777,5")) << "nothing changed";

    dlg.fldTID->setText(QStringLiteral("300"));
    dlg.fldPID->setText(QStringLiteral("40"));
    // The wizard's host put topic 5 first, so it takes the start value 300 itself, and popup a,
    // first by title, takes 40.
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), mrOk);
    EXPECT_EQ(Value(QStringLiteral("select HelpID from Topics where ID = 5")), QStringLiteral("300")) << "first in the tree";
    EXPECT_EQ(Value(QStringLiteral("select HelpID from Popups where Title = 'a'")), QStringLiteral("40"));
}

// Each topic serves one way of matching a map line: IDH_A by its name with another number, old_cs
// by its number 32 (0x20) under another name, and IDH_SAME by both (16 is 0x10). The links hold
// old_cs once at each end and a keyword holds it too, so a rename has three places to reach.
const char *const kMapProject = R"(
INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES
  (1, 0, 1, 'T', 'A', 5, 'IDH_A'), (2, 0, 2, 'T', 'Old', 32, 'old_cs'), (3, 0, 3, 'T', 'Same', 16, 'IDH_SAME');
INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (1, 'Pop', 7, 'POP');
INSERT INTO Links (LinkToCS, LinkFromCS, LinkType) VALUES ('old_cs', 'IDH_A', 'J'), ('IDH_A', 'old_cs', 'J');
INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('Old things', 'old_cs', 'Old');
)";

// Ten lines go in and seven are reported after the heading line. The comment, the decimal number
// and the define without a value leave no trace in the report, while a hex number that cannot be
// read is reported as a problem.
TEST_F(ImportTest, MapImportReportsEveryUsedLineAndCarriesARenameIntoLinksAndKeywords)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Manual"), QLatin1String(kMapProject))));
    // Lines are applied one after the other, and later ones see the earlier changes: the first
    // IDH_A line turns 5 into 100 (0x64), so the repeated one finds nothing to change.
    const QStringList lines{QStringLiteral("// generated"),
                            QStringLiteral("  #define IDH_A 0x64  "),
                            QStringLiteral("#define IDH_DECIMAL 200"),
                            QStringLiteral("#define NEWNAME 0x20"),
                            QStringLiteral("#define X 0xFF"),
                            QStringLiteral("#define BAD 0xZZ"),
                            QStringLiteral("#define IDH_A 0x64"),
                            QStringLiteral("#define IDH_SAME 0x10"),
                            QStringLiteral("#define POP 0x99"),
                            QStringLiteral("#define LONELY")};
    const QStringList report = ImportHelpMap(*dm, QStringLiteral("/maps/app.hm"), lines);
    // The two CHANGED texts quote the new number as the file wrote it, in hex, while the NOT FOUND
    // and NO CHANGE texts give it in decimal: 0xFF becomes 255 and 0x99 becomes 153.
    EXPECT_EQ(report, (QStringList{
                          QStringLiteral("Reading in : /maps/app.hm"),
                          QStringLiteral("CHANGED: ContextString [IDH_A] was found and HelpID [5] was changed to [0x64]"),
                          QStringLiteral("CHANGED: HelpID [0x20] was found and ContextString [old_cs] was changed to [NEWNAME]"),
                          QStringLiteral("NOT FOUND: Neither ContextString [X] nor HelpID [255] were found in this Project."),
                          QStringLiteral("PROBLEM: Hex HelpID [0xZZ] does not convert to a valid HelpID number."),
                          QStringLiteral("NO CHANGE REQUIRED: ContextString [IDH_A] was found with HelpID [100]"),
                          QStringLiteral("NO CHANGE REQUIRED: ContextString [IDH_SAME] was found with HelpID [16]"),
                          QStringLiteral("NOT FOUND: Neither ContextString [POP] nor HelpID [153] were found in this Project."),
                      }));
    EXPECT_EQ(Column(QStringLiteral("select ContextString||'='||HelpID from Topics order by ID")),
              QStringLiteral("IDH_A=100,NEWNAME=32,IDH_SAME=16"));
    EXPECT_EQ(Column(QStringLiteral("select LinkToCS||'>'||LinkFromCS from Links order by LinkID")), QStringLiteral("NEWNAME>IDH_A,IDH_A>NEWNAME"));
    EXPECT_EQ(Value(QStringLiteral("select ContextString from KeysTopics")), QStringLiteral("NEWNAME"));
    // POP is the context string of a popup, yet its line was reported as not found: the import
    // matches topics only.
    EXPECT_EQ(Value(QStringLiteral("select ContextString||'='||HelpID from Popups")), QStringLiteral("POP=7")) << "popups never change";
}

TEST_F(ImportTest, MapDialogWantsAnExistingFileThenWritesAndOpensTheReport)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Manual"), QLatin1String(kMapProject))));
    TfrmImportList dlg(mainHost);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(".HM Import"));
    for (QLabel *l : {dlg.labFile, dlg.labStructure, dlg.labHeading, dlg.labOne, dlg.labTwo})
        EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
    QStringList opened;
    // Stands in for opening the report in an outside program and notes the path instead. The hook
    // refers to the local list, so it is taken out again right after the import and before the
    // list goes out of scope.
    SetShellOpenHook([&](const QString &f) {
        opened << f;
        return true;
    });
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please choose a .hm file."), IDOK);
    dlg.btnNextClick();
    dlg.fldFile->setText(PathOf(QStringLiteral("none.hm")));
    answers->ExpectBox(QStringLiteral("The .hm file you entered, could not be found."), IDOK);
    dlg.btnNextClick();
    // Neither refusal closes the dialog or opens a report: first the empty field, then a path with
    // no file behind it.
    EXPECT_EQ(dlg.result(), mrNone);
    EXPECT_TRUE(opened.isEmpty());

    const QString map = WriteFile(QStringLiteral("app.hm"), "#define IDH_A 0x64\r\n#define X 0xFF\r\n");
    dlg.fldFile->setText(map);
    dlg.btnNextClick();
    SetShellOpenHook({});
    EXPECT_EQ(dlg.result(), mrOk);
    const QString report = dlg.ReportFile();
    EXPECT_TRUE(report.startsWith(host.ini.CurrentProjectDataPath)) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("/Misc/HM File Import Results.txt")));
    EXPECT_EQ(opened, QStringList{report});
    // The report is UTF-8 with CRLF line ends. Its three lines are the heading, the change of
    // IDH_A and the X that was not found.
    const QStringList written = QString::fromUtf8(ReadFile(report)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], QStringLiteral("Reading in : ") + map);
    EXPECT_EQ(Value(QStringLiteral("select HelpID from Topics where ID = 1")), QStringLiteral("100"));
    dlg.btnHelpClick();
    EXPECT_EQ(mainHost.HelpShown, 10401);
}

} // namespace
