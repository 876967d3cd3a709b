// The built program, started as a user or a script would start it.

#include "MainWindowFixture.h"

#include <QProcess>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

struct RunResult {
    bool finished = false;
    int code = -1;
    QString out;
};

class ProgramTest : public MainWindowTest {
protected:
    RunResult RunProgram(const QStringList &args, const QStringList &extraEnv = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = Dir() + QStringLiteral("/home");
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        for (const QString &e : extraEnv)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        p.setProcessEnvironment(env);
        p.start(ProgramFolder() + QStringLiteral("/quorvane"), args);
        RunResult r;
        r.finished = p.waitForFinished(90000);
        if (!r.finished)
            p.kill();
        r.code = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return r;
    }
    QString Log()
    {
        QFile f(Dir() + QStringLiteral("/home/Documents/Quorvane Projects v9/QuorvaneDiagnosticLog.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(ProgramTest, MissingIniEndsWithANonZeroCode)
{
    const QString ini = Dir() + QStringLiteral("/x.ini");
    const RunResult r = RunProgram({ini});
    ASSERT_TRUE(r.finished) << "the program waited for a person";
    EXPECT_EQ(r.code, int(ExitIniMissing));
    EXPECT_TRUE(r.out.contains(QStringLiteral("The ini file [") + ini + QStringLiteral("] does not exist."))) << r.out.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Unattended run: message"))) << Log().toStdString();
}

TEST_F(ProgramTest, CompileSwitchReportsEachTargetAndEnds)
{
    const QString project = MakeProject();
    const RunResult r = RunProgram({project, QStringLiteral("-compile=pdf")});
    ASSERT_TRUE(r.finished) << "the program waited for a person";
    // The compile dialog runs, but no PDF generator is built in yet: the target fails, and
    // the log says why.
    EXPECT_EQ(r.code, int(ExitTargetFailed));
    EXPECT_TRUE(r.out.contains(QStringLiteral("pdf: failed: the compile did not succeed"))) << r.out.toStdString();
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("this output cannot be compiled yet"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Open Project END"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("pdf: failed")));
}

TEST_F(ProgramTest, IniOnTheSampleNamesEachTarget)
{
    const QString ini = Dir() + QStringLiteral("/run.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Compile Options]\r\nFormatToCompileTo=pdf\r\nSecondCompile=nonsense\r\n[Project]\r\nProjectFileName=" +
            MakeProject().toUtf8() + "\r\n");
    f.close();
    const RunResult r = RunProgram({ini});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, int(ExitTargetFailed));
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts),
              QStringList({QStringLiteral("pdf: failed: the compile did not succeed (the diagnostic log says why)"),
                           QStringLiteral("nonsense: skipped: unknown target")}));
}

TEST_F(ProgramTest, TheWindowOpensOnTheSampleAndWritesAScreenshot)
{
    const QString shot = Dir() + QStringLiteral("/shot.png");
    const RunResult r = RunProgram({}, {QStringLiteral("QV_SCREENSHOT=") + shot, QStringLiteral("QV_SCREENSHOT_CLOSE=1"),
                                        QStringLiteral("QV_SCREENSHOT_DELAY_MS=500")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(QImage(shot).width() > 100);
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Sample Projects/Welcome/Welcome.mdb"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Open Project END")));
    EXPECT_TRUE(log.contains(QStringLiteral("FormClose completed")));
    // The first start copied the sample into the projects folder.
    EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/home/Documents/Quorvane Projects v9/Sample Projects/Welcome/Welcome.mdb")));
}
