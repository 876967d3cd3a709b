// The diagnostic log: switch, rotation of the files, entries and their levels.

#include "common/qv_Log.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "platform/system/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace qv;

namespace {

class DiagnosticLogTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        folder = Dir() + QLatin1Char('/');
    }
    void TearDown() override { Si().SetEnabled(false); }

    QString Current() const
    {
        FlushDiagnosticLog();
        return QString::fromUtf8(ReadFile(DiagnosticLogFileName(folder)));
    }
    QString Previous() const { return QString::fromUtf8(ReadFile(PreviousDiagnosticLogFileName(folder))); }
    // The entries of the current file without their time stamps.
    QStringList Entries() const
    {
        QStringList out;
        static const QRegularExpression stamp(QStringLiteral("^\\S+ \\S+ "));
        for (QString l : Current().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out << l.remove(stamp);
        return out;
    }

    QString folder;
};

TEST_F(DiagnosticLogTest, TwoStartsKeepThisRunAndThePreviousOne)
{
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    EXPECT_EQ(DiagnosticLogFile, folder + QStringLiteral("QuorvaneDiagnosticLog.log"));
    LogMessage(QStringLiteral("run one"));
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    LogMessage(QStringLiteral("run two"));
    EXPECT_TRUE(Current().contains(QStringLiteral("run two")));
    EXPECT_FALSE(Current().contains(QStringLiteral("run one")));
    EXPECT_TRUE(Previous().contains(QStringLiteral("run one")));

    // A third start drops the first run's log.
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    LogMessage(QStringLiteral("run three"));
    EXPECT_TRUE(Previous().contains(QStringLiteral("run two")));
    EXPECT_FALSE(Previous().contains(QStringLiteral("run one")));
}

TEST_F(DiagnosticLogTest, AnyValueButOneSwitchesOffDeletesCurrentKeepsPrevious)
{
    for (int value : {2, 0, -1}) {
        ASSERT_TRUE(StartDiagnosticLog(folder, 1));
        LogMessage(QStringLiteral("before"));
        ASSERT_TRUE(StartDiagnosticLog(folder, 1));
        ASSERT_TRUE(StartDiagnosticLog(folder, value)) << value;
        EXPECT_FALSE(QFile::exists(DiagnosticLogFileName(folder))) << value;
        EXPECT_TRUE(Previous().contains(QStringLiteral("before"))) << value;
        EXPECT_FALSE(Si().Enabled());
        LogMessage(QStringLiteral("while off"));
        EXPECT_FALSE(QFile::exists(DiagnosticLogFileName(folder)));
    }
}

TEST_F(DiagnosticLogTest, AFolderThatCannotHoldTheLogIsReportedAndLeavesTheLogOff)
{
    EXPECT_FALSE(StartDiagnosticLog(folder + QStringLiteral("missing/"), 1));
    EXPECT_FALSE(Si().Enabled());
}

TEST_F(DiagnosticLogTest, ARotationThatFailsIsToldInTheNewLog)
{
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    LogMessage(QStringLiteral("run one"));
    // A folder in the previous log's place can be neither deleted nor replaced.
    ASSERT_TRUE(QDir().mkpath(PreviousDiagnosticLogFileName(folder) + QStringLiteral("/held")));
    EXPECT_FALSE(StartDiagnosticLog(folder, 1));
    EXPECT_TRUE(Si().Enabled()) << "the log still runs";
    LogMessage(QStringLiteral("run two"));
    const QStringList e = Entries();
    EXPECT_TRUE(e.contains(QStringLiteral("[Warning] StartDiagnosticLog: could not delete ") +
                           PreviousDiagnosticLogFileName(folder)));
    EXPECT_TRUE(Current().contains(QStringLiteral("run one")) && Current().contains(QStringLiteral("run two")))
        << "nothing of the earlier run is lost";
}

// Another run writing the log holds its file's lock: a start, with the log on or off, neither
// renames nor deletes that file, and the previous run's log stays as it was.
TEST_F(DiagnosticLogTest, AStartLeavesTheFileOfARunStillWritingIt)
{
    for (int value : {1, 0}) {
        SCOPED_TRACE(value);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ASSERT_TRUE(StartDiagnosticLog(folder, 1));
        LogMessage(QStringLiteral("run one"));
        ASSERT_TRUE(StartDiagnosticLog(folder, 1));
        LogMessage(QStringLiteral("the other run"));
        FlushDiagnosticLog();
        // The other run, as its own process holds it.
        const int other = ::open(QFile::encodeName(DiagnosticLogFileName(folder)).constData(), O_WRONLY | O_APPEND);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_SH), 0);
        Si().SetEnabled(false);
        ASSERT_TRUE(StartDiagnosticLog(folder, value));
        LogMessage(QStringLiteral("this run"));
        EXPECT_TRUE(Previous().contains(QStringLiteral("run one")));
        EXPECT_FALSE(Previous().contains(QStringLiteral("the other run")));
        EXPECT_TRUE(Current().contains(QStringLiteral("the other run")));
        EXPECT_EQ(Current().contains(QStringLiteral("this run")), value == 1);
        ::close(other);
        // Once it has ended, the next start rotates as usual.
        ASSERT_TRUE(StartDiagnosticLog(folder, 1));
        EXPECT_TRUE(Previous().contains(QStringLiteral("the other run")));
        EXPECT_FALSE(Current().contains(QStringLiteral("the other run")));
    }
}

TEST_F(DiagnosticLogTest, EntriesCarryTheirLevelAndKind)
{
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    SiMain().ResetCheckpoint();
    SiMain().LogError(QStringLiteral("LoadStrWExV exception: boom"));
    SiMain().LogWarning(QStringLiteral("NOT Found"));
    SiMain().LogInt(QStringLiteral("Count"), 42);
    SiMain().LogBool(QStringLiteral("Ready"), true);
    SiMain().LogBool(QStringLiteral("Busy"), false);
    SiMain().AddCheckpoint();
    SiMain().AddCheckpoint();
    SiMain().EnterMethod(QStringLiteral("Open"));
    SiMain().LeaveMethod(QStringLiteral("Open"));
    LogLine(QStringLiteral("from platform code"));
    const QStringList e = Entries();
    ASSERT_EQ(e.size(), 10);
    EXPECT_EQ(e[0], QStringLiteral("[Error] LoadStrWExV exception: boom"));
    EXPECT_EQ(e[1], QStringLiteral("[Warning] NOT Found"));
    EXPECT_EQ(e[2], QStringLiteral("[Message/Value] Count = 42"));
    EXPECT_EQ(e[3], QStringLiteral("[Message/Value] Ready = True"));
    EXPECT_EQ(e[4], QStringLiteral("[Message/Value] Busy = False"));
    EXPECT_EQ(e[5], QStringLiteral("[Message/Checkpoint] Checkpoint #1"));
    EXPECT_EQ(e[6], QStringLiteral("[Message/Checkpoint] Checkpoint #2"));
    EXPECT_TRUE(e[7].startsWith(QStringLiteral("[Message/EnterMethod]")) && e[7].contains(QStringLiteral("Open")));
    EXPECT_TRUE(e[8].startsWith(QStringLiteral("[Message/LeaveMethod]")));
    EXPECT_EQ(e[9], QStringLiteral("[Message] from platform code"));
}

TEST_F(DiagnosticLogTest, EntriesOfAnyLettersAndLengthAreWrittenWholeWithTheirTime)
{
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    const QString letters = QStringLiteral("Gr\u00f6\u00dfe \u2014 \u65e5\u672c \U0001F600 end");
    // Longer than the batch the entries wait in, ASCII and not.
    const QString longAscii = QString(40000, QLatin1Char('a')) + QStringLiteral("|tail");
    const QString longLetters = QString(12000, QChar(0x65e5)) + QStringLiteral("|tail");
    SiMain().LogMessage(letters);
    SiMain().LogMessage(longAscii);
    SiMain().LogWarning(longLetters);
    for (int i = 0; i < 3000; ++i) // several batches
        SiMain().LogMessage(QStringLiteral("line %1 \u00e9").arg(i));
    const QStringList lines = Current().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\["));
    for (const QString &l : lines)
        EXPECT_TRUE(stamp.match(l).hasMatch()) << qPrintable(l.left(80));
    const QStringList e = Entries();
    const qsizetype at = e.indexOf(QStringLiteral("[Message] ") + letters);
    ASSERT_GE(at, 0);
    ASSERT_EQ(e.size(), at + 3003);
    EXPECT_EQ(e[at + 1], QStringLiteral("[Message] ") + longAscii);
    EXPECT_EQ(e[at + 2], QStringLiteral("[Warning] ") + longLetters);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(e[at + 3 + i], QStringLiteral("[Message] line %1 \u00e9").arg(i));
}

TEST_F(DiagnosticLogTest, WriteLogLineIsTheSameForEveryModeAndLogDisabledWritesNothing)
{
    ASSERT_TRUE(StartDiagnosticLog(folder, 1));
    qv::test::LogCapture capture;
    for (int mode : {1, 2, 3})
        WriteLogLine(QStringLiteral("same line"), mode);
    LogDisabled(QStringLiteral("never"));
    const QStringList e = Entries();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0], e[1]);
    EXPECT_EQ(e[1], e[2]);
    EXPECT_EQ(capture.Lines().size(), 3);
    EXPECT_FALSE(capture.Contains(QStringLiteral("never")));
}

TEST_F(DiagnosticLogTest, ErrorLinesFollowTheConvention)
{
    qv::test::LogCapture capture;
    LogErrorLine(QStringLiteral("TfrmCheckBoxQuestion.FormCreate"), QStringLiteral("bad"));
    EXPECT_TRUE(capture.Contains(QStringLiteral("TfrmCheckBoxQuestion.FormCreate exception: bad")));
}

} // namespace
