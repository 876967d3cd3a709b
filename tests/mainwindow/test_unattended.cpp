/*
 * Starts the main window with command-line arguments and checks how a run with no person present
 * behaves: which targets reach the compiler, what is reported, and the exit code. A test sets up
 * its project, INI file or expected answers first, then starts the window through the fixture,
 * whose fake runner receives the compile requests. By the time the window's show handler returns
 * the run is over, so the tests read the runner's records, the window's report and the
 * application's termination state directly. The last three tests cover the opposite case, where a
 * person is present and messages appear as boxes.
 */
#include "MainWindowFixture.h"
#include "editor/qv_EditorSwitches.h"
#include "mainwindow/qv_CompileIni.h"
#include "mainwindow/qv_CompileRunner.h"
#include "platform/spell/Spell.h"

#include <QFile>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// Stands in for the compile dialog: records each request and answers as told.
class FakeRunner : public ICompileRunner {
public:
    // Targets and INI names accumulate over calls, while the project state, page size and title
    // are overwritten, so those hold what the latest request saw.
    TCompileResult Compile(TfrmMain &, const TCompileRequest &request) override
    {
        targets << request.Target;
        iniFiles << request.IniFile;
        // Sampled during the call, because an unattended run closes the project before it ends and
        // a later look would find it closed.
        projectOpen = dm && dm->db.Connected();
        pageSize = PDF_PAGE_SIZE;
        // Ini can be null; the title then keeps its earlier value.
        if (request.Ini)
            pdfTitle = request.Ini->Pdf.Title;
        TCompileResult r;
        // The comparison is case-sensitive, so a test must list a failing target as the request
        // spells it, for example "rtf".
        r.Compiled = !failing.contains(request.Target);
        r.OutputFile = QStringLiteral("/out/") + request.Target;
        // Filled in on success too, though only a failed target's report line shows it: a good pdf
        // gives "pdf: /out/pdf".
        r.Message = QStringLiteral("the compiler stopped");
        return r;
    }
    QStringList targets, iniFiles, failing;
    QString pdfTitle;
    bool projectOpen = false;
    // Stays -1 until a request arrives, so a run that never compiled cannot pass for one with a
    // real page size.
    int pageSize = -1;
};

class UnattendedTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterCompileRunner(&runner);
    }
    void TearDown() override
    {
        // The runner is a member of this fixture, so its address must not stay registered once the
        // test object is gone.
        RegisterCompileRunner(nullptr);
        MainWindowTest::TearDown();
    }
    // The options are joined directly to the [Project] header, so each one must bring its own line
    // end. A second call in the same test overwrites run.ini.
    QString WriteIni(const QByteArray &compileOptions, const QString &project)
    {
        const QString file = Dir() + QStringLiteral("/run.ini");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Compile Options]\r\n" + compileOptions + "[Project]\r\nProjectFileName=" + project.toUtf8() +
                "\r\n[PDF Options]\r\nTitle=Manual\r\n");
        // Leaving the function closes the file, so its contents are written out before the window
        // reads them.
        return file;
    }
    // The returned window belongs to the base fixture; the reference is dead after frm.reset().
    TfrmMain &Run(const QStringList &args)
    {
        TfrmMain &f = Create(args);
        f.FormShow();
        return f;
    }
    // Termination is only a recorded state here: the test process goes on and can inspect it.
    bool Ended() const { return TApplication::Instance()->Terminated(); }
    int Code() const { return TApplication::Instance()->TerminateCode(); }
    FakeRunner runner;
};

} // namespace

TEST_F(UnattendedTest, IniWithPdfAndNoCloseKeyCompilesOnceAndEnds)
{
    const QString ini = WriteIni("FormatToCompileTo=PDF\r\n", MakeProject());
    TfrmMain &f = Run({ini});
    // The INI file says PDF, but the request carries the lower-case name.
    EXPECT_EQ(runner.targets, QStringList({QStringLiteral("pdf")}));
    EXPECT_EQ(runner.iniFiles, QStringList({ini}));
    EXPECT_TRUE(runner.projectOpen);
    EXPECT_EQ(runner.pageSize, 2); // property 192 is not a number
    EXPECT_EQ(runner.pdfTitle, QStringLiteral("Manual"));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Code(), 0);
    EXPECT_EQ(f.UnattendedReport, QStringList({QStringLiteral("pdf: /out/pdf")}));
    // The project is closed before the end: the logon slot and locks are given back.
    EXPECT_FALSE(dm->db.Connected());
    // No one types in the window of the run or looks at its translation pages: no dictionary
    // is loaded for it, the pages are not put in their places.
    EXPECT_FALSE(f.RVAddictSpell31);
    EXPECT_FALSE(f.BO_TR_CONTROLS_LOADED);
}

TEST_F(UnattendedTest, CloseAfterCompileNStaysOpen)
{
    TfrmMain &f = Run({WriteIni("FormatToCompileTo=pdf\r\nSecondCompile=rtf\r\nCloseAfterCompile=N\r\n", MakeProject())});
    EXPECT_EQ(runner.targets, QStringList({QStringLiteral("pdf"), QStringLiteral("rtf")}));
    EXPECT_FALSE(Ended());
    // The window stays for a person: its page editors check spelling as at a normal start.
    ASSERT_TRUE(f.RVAddictSpell31);
    EXPECT_EQ(f.RVAddictSpell31.get(), SharedSpellChecker());
    EXPECT_TRUE(f.PopupSpellChecker);
    ASSERT_TRUE(f.pcMain->isTabVisible(f.pcMain->indexOf(f.tsTranslations)));
    EXPECT_TRUE(f.BO_TR_CONTROLS_LOADED);
}

TEST_F(UnattendedTest, UnknownAndFailedTargetsAreReportedAndGiveANonZeroCode)
{
    // Only rtf reaches the runner and fails there. The unknown epub is turned away earlier, and
    // neither stops website from compiling; one bad target is still enough for the non-zero code.
    runner.failing << QStringLiteral("rtf");
    qv::test::LogCapture log;
    TfrmMain &f = Run({WriteIni("FormatToCompileTo=epub\r\nSecondCompile=rtf\r\nThirdCompile=website\r\n", MakeProject())});
    EXPECT_EQ(runner.targets, QStringList({QStringLiteral("rtf"), QStringLiteral("website")}));
    EXPECT_EQ(f.UnattendedReport,
              QStringList({QStringLiteral("epub: skipped: unknown target"), QStringLiteral("rtf: failed: the compiler stopped"),
                           QStringLiteral("website: /out/website")}));
    EXPECT_TRUE(log.Contains(QStringLiteral("epub: skipped: unknown target")));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Code(), int(ExitTargetFailed));
}

TEST_F(UnattendedTest, NoCompilerRegisteredFailsTheTarget)
{
    // Undoes the registration made in SetUp, so the run finds no runner at all.
    RegisterCompileRunner(nullptr);
    TfrmMain &f = Run({WriteIni("FormatToCompileTo=pdf\r\n", MakeProject())});
    EXPECT_EQ(f.UnattendedReport, QStringList({QStringLiteral("pdf: failed: no compiler for this format is built in yet")}));
    EXPECT_EQ(Code(), int(ExitTargetFailed));
}

TEST_F(UnattendedTest, MissingIniIsReportedAndEndsWithoutWaiting)
{
    qv::test::LogCapture log;
    const QString missing = Dir() + QStringLiteral("/x.ini");
    TfrmMain &f = Run({missing});
    EXPECT_TRUE(log.Contains(QStringLiteral("The ini file [") + missing + QStringLiteral("] does not exist.")));
    // The box was answered by the unattended run, not by a person.
    EXPECT_TRUE(log.Contains(QStringLiteral("Unattended run: message")));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Code(), int(ExitIniMissing));
    // value(0) yields an empty string for an empty report, so the check fails instead of reading
    // past the end.
    EXPECT_TRUE(f.UnattendedReport.value(0).contains(u"does not exist"));
}

TEST_F(UnattendedTest, AProjectThatCannotOpenEndsTheRunWithItsCode)
{
    // The file must exist, or the run would report a missing project instead of one that cannot be
    // opened.
    const QString bad = Dir() + QStringLiteral("/bad.mdb");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database");
    file.close();
    qv::test::LogCapture log;
    TfrmMain &f = Run({WriteIni("FormatToCompileTo=pdf\r\n", bad)});
    EXPECT_TRUE(runner.targets.isEmpty());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Code(), int(ExitProjectNotOpened));
    // The line says why, as the box no one reads said it.
    ASSERT_EQ(f.UnattendedReport.size(), 1);
    EXPECT_TRUE(f.UnattendedReport[0].startsWith(QStringLiteral("The project [") + bad +
                                                 QStringLiteral("] could not be opened: This Project cannot be opened: it is not "
                                                                "a Quorvane Project.")))
        << f.UnattendedReport[0].toStdString();
    // No one is there to answer the recovery dialog: it is not shown.
    EXPECT_FALSE(log.Contains(QStringLiteral("TfrmDatabaseProblem")));
}

TEST_F(UnattendedTest, ANamedProjectThatIsMissingIsNotReplacedByAnother)
{
    // The last project and the sample are there, but the INI file names another.
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("last")));
    const QString missing = Dir() + QStringLiteral("/gone/gone.mdb");
    TfrmMain &f = Run({WriteIni("FormatToCompileTo=pdf\r\n", missing)});
    EXPECT_TRUE(runner.targets.isEmpty());
    EXPECT_EQ(Code(), int(ExitProjectNotOpened));
    EXPECT_EQ(f.UnattendedReport, QStringList({QStringLiteral("The project [") + missing + QStringLiteral("] does not exist.")}));
    // The last project would have opened without trouble, so a closed connection shows it was not
    // used as a substitute.
    EXPECT_FALSE(dm->db.Connected());
}

TEST_F(UnattendedTest, CompileSwitchWithAndWithoutStayOpen)
{
    const QString project = MakeProject();
    Run({project, QStringLiteral("-compile=website"), QStringLiteral("-stayopen")});
    EXPECT_EQ(runner.targets, QStringList({QStringLiteral("website")}));
    // The target came from the switch, so the request names no INI file.
    EXPECT_EQ(runner.iniFiles, QStringList({QString()}));
    EXPECT_FALSE(Ended());
    frm.reset();
    // The runner outlives the first window, and its list would otherwise still hold that run's
    // website entry.
    runner.targets.clear();
    Run({project, QStringLiteral("-compile=website")});
    EXPECT_EQ(runner.targets, QStringList({QStringLiteral("website")}));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Code(), 0);
}

TEST_F(UnattendedTest, OpenTopicWithANonNumberTellsTheAuthor)
{
    const QString project = MakeProject();
    // The answers must be in place before Run, since the box comes up while the window is
    // starting.
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Topic ID: abc does not exist."), IDOK);
    TfrmMain &f = Run({project, QStringLiteral("-opentopic=abc")});
    EXPECT_FALSE(f.Unattended);
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(runner.targets.isEmpty());
}

TEST_F(UnattendedTest, AnAuthorWhoNamesAMissingProjectIsToldAndNoSampleOpensInstead)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("last")));
    const QString missing = Dir() + QStringLiteral("/gone/gone.mdb");
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The project [") + missing + QStringLiteral("] does not exist."), IDOK);
    // Cancel in the recovery dialog that follows the box leaves the window with no project.
    answers->ExpectDialog(QStringLiteral("TfrmDatabaseProblem"), [](QDialog &) { return int(mrCancel); });
    TfrmMain &f = Run({missing, QStringLiteral("-opentopic=1")});
    EXPECT_FALSE(f.Unattended);
    // Zero pending means both the box and the dialog really appeared.
    EXPECT_EQ(answers->PendingCount(), 0);
    EXPECT_FALSE(dm->db.Connected());
}

// The German window tells of the missing project in German (the box was English under every
// language).
TEST_F(UnattendedTest, TheGermanWindowTellsOfAMissingProjectInGerman)
{
    // Stored before the window is created, so that it starts up in German.
    SetIni("IDE", "Language", QStringLiteral("German"));
    const QString missing = Dir() + QStringLiteral("/gone/gone.mdb");
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Das Projekt [") + missing + QStringLiteral("] existiert nicht."), IDOK);
    answers->ExpectDialog(QStringLiteral("TfrmDatabaseProblem"), [](QDialog &) { return int(mrCancel); });
    TfrmMain &f = Run({missing, QStringLiteral("-opentopic=1")});
    EXPECT_EQ(f.Settings.Language, QStringLiteral("German"));
    EXPECT_EQ(answers->PendingCount(), 0);
}
