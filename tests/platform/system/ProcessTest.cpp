#include "platform/system/Process.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

using namespace qv;

class ProcessTest : public qv::test::TempDirTest {};

TEST_F(ProcessTest, ArgumentsReachTheProgramUnchanged)
{
    // Each argument is printed on a line of its own by printf; a shell would have expanded them.
    const QString tricky = QStringLiteral("my \"file\" $(touch pwned) `id` ; rm -rf x.txt");
    const ProcessResult r = RunAndWait(QStringLiteral("printf"), {QStringLiteral("%s\\n"), tricky, QStringLiteral("*")}, Dir());
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.output), tricky + QStringLiteral("\n*\n"));
    EXPECT_FALSE(QFile::exists(PathOf("pwned")));
}

TEST_F(ProcessTest, ExitCodesWorkingFolderAndFailures)
{
    EXPECT_EQ(RunAndWaitExitCode(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
    EXPECT_EQ(RunAndWaitExitCode(QStringLiteral("/no/such/program"), {}), -1);

    const ProcessResult pwd = RunAndWait(QStringLiteral("pwd"), {}, Dir());
    EXPECT_EQ(QString::fromUtf8(pwd.output).trimmed(), QDir(Dir()).canonicalPath());

    const ProcessResult slow = RunAndWait(QStringLiteral("sleep"), {QStringLiteral("5")}, QString(), 200);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);

    EXPECT_EQ(StartDetached(QStringLiteral("/no/such/program"), {}), -1);
    EXPECT_EQ(StartDetached(QStringLiteral("true"), {}), 0);
}

TEST_F(ProcessTest, WaitingKeepsEventsRunningAndEndsTheChildOnCancel)
{
    // A timer stands for the window's painting and its Cancel button.
    int ticks = 0;
    bool cancel = false;
    QTimer paint;
    QObject::connect(&paint, &QTimer::timeout, [&] {
        if (++ticks == 8)
            cancel = true;
    });
    paint.start(20);
    QElapsedTimer clock;
    clock.start();
    const ProcessResult r = RunAndWait(QStringLiteral("sleep"), {QStringLiteral("30")}, QString(), [&] { return cancel; });
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_GE(ticks, 8);
    EXPECT_LT(clock.elapsed(), 20000) << "the child was ended, not waited for";

    // No time limit otherwise; a child writing more than a pipe holds is read as it goes.
    const ProcessResult big = RunAndWait(QStringLiteral("head"), {QStringLiteral("-c"), QStringLiteral("300000"), QStringLiteral("/dev/zero")},
                                         QString(), [] { return false; });
    EXPECT_EQ(big.exitCode, 0);
    EXPECT_FALSE(big.cancelled);
    EXPECT_EQ(big.output.size(), 300000);
    EXPECT_EQ(RunAndWait(QStringLiteral("/no/such/program"), {}, QString(), [] { return false; }).exitCode, -1);
}

TEST_F(ProcessTest, ShellOpenReportsFailureHonestly)
{
    EXPECT_FALSE(ShellOpen(PathOf("does-not-exist.chm")));
    QStringList opened;
    SetShellOpenHook([&](const QString &f) { opened << f; return true; });
    EXPECT_TRUE(ShellOpen(QStringLiteral("https://example.org/")));
    SetShellOpenHook({});
    EXPECT_EQ(opened, QStringList{"https://example.org/"});
}

// The opener is started and left to itself: the call returns while it still runs, and a
// missing viewer (the opener's exit code 3) is told afterwards; a viewer that started is not.
TEST_F(ProcessTest, ShellOpenAsyncDoesNotWaitAndTellsAMissingViewerLater)
{
    const QString bin = PathOf("bin");
    QDir().mkpath(bin);
    const QString opener = bin + QStringLiteral("/xdg-open");
    {
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Waits for the test's word, then answers as xdg-open does without a viewer (3) or
        // with one (0), by the file's name.
        f.write("#!/bin/sh\nwhile [ ! -e \"" + QFile::encodeName(PathOf("go")) +
                "\" ]; do sleep 0.02; done\ncase \"$1\" in *.chm) exit 3;; esac\nexit 0\n");
    }
    QFile(opener).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    const QString chm = PathOf("Help.chm"), pdf = PathOf("Manual.pdf");
    for (const QString &f : {chm, pdf})
        QFile(f).open(QIODevice::WriteOnly);
    QStringList told;
    EXPECT_TRUE(ShellOpenAsync(chm, [&] { told << chm; }));
    EXPECT_TRUE(ShellOpenAsync(pdf, [&] { told << pdf; }));
    EXPECT_TRUE(told.isEmpty()) << "nothing is known before the opener has answered";
    QFile(PathOf("go")).open(QIODevice::WriteOnly);
    // Both openers have answered when their processes are gone.
    QElapsedTimer clock;
    clock.start();
    while (!QCoreApplication::instance()->findChildren<QProcess *>().isEmpty() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(told, QStringList{chm});
    // A file that is not there is told at once.
    EXPECT_FALSE(ShellOpenAsync(PathOf("missing.chm"), [&] { told << QStringLiteral("missing"); }));
    EXPECT_EQ(told.last(), QStringLiteral("missing"));
    qputenv("PATH", path);
}
