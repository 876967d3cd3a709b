#include "platform/system/Process.h"
#include "TempDir.h"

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

TEST_F(ProcessTest, ShellOpenReportsFailureHonestly)
{
    EXPECT_FALSE(ShellOpen(PathOf("does-not-exist.chm")));
    QStringList opened;
    SetShellOpenHook([&](const QString &f) { opened << f; return true; });
    EXPECT_TRUE(ShellOpen(QStringLiteral("https://example.org/")));
    SetShellOpenHook({});
    EXPECT_EQ(opened, QStringList{"https://example.org/"});
}
