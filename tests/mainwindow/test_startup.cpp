#include "MainWindowFixture.h"
#include "mainwindow/qv_Splash.h"
#include "mainwindow/qv_Startup.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace qv;
using qv::test::MainWindowTest;

TEST_F(MainWindowTest, SplashLoadingLineGrowsOneDotPerTickUpTo21Ticks)
{
    TfrmSplash splash(programDir);
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 300);
    EXPECT_EQ(splash.size(), QSize(473, 363));
    splash.LoadingText = SplashLoadingWord(programDir);
    splash.Timer1Timer();
    EXPECT_EQ(splash.labStatus7->text(), QStringLiteral("Loading."));
    splash.Timer1Timer();
    EXPECT_EQ(splash.labStatus7->text(), QStringLiteral("Loading.."));
    for (int i = 2; i < 21; ++i)
        splash.Timer1Timer();
    EXPECT_EQ(splash.TickCount, 21);
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(splash.labStatus7->text(), QStringLiteral("Loading") + QString(21, QLatin1Char('.')));
    // Another word set while loading shows at the next tick.
    splash.LoadingText = QStringLiteral("Laden");
    splash.Timer1Timer();
    EXPECT_TRUE(splash.labStatus7->text().startsWith(QStringLiteral("Laden.")));
    // As an information box the animation stops.
    splash.btnOK->show();
    splash.Timer1->start();
    splash.Timer1Timer();
    EXPECT_FALSE(splash.Timer1->isActive());
}

TEST_F(MainWindowTest, SplashWordAndSampleFollowTheMarkers)
{
    Marker("Portuguese.txt");
    Marker("German.txt");
    EXPECT_EQ(SplashLoadingWord(programDir), QStringLiteral("Carregando"));
    TfrmSplash splash(programDir);
    splash.ReShowNewDate();
    EXPECT_TRUE(splash.SampleProjectPath.endsWith(QStringLiteral("Sample Projects/Willkommen/Willkommen.mdb")));
    EXPECT_EQ(splash.labVersion->text(), ProgramVersionText());
}

TEST_F(MainWindowTest, SplashGoesWhenTheMainWindowsTimerFires)
{
    frmSplash = new TfrmSplash(programDir);
    frmSplash->show();
    TfrmMain &f = Create();
    EXPECT_EQ(f.Timer1->interval(), 2000);
    f.Timer1Timer();
    EXPECT_EQ(frmSplash, nullptr);
}

TEST_F(MainWindowTest, StartUpHandlerLogsWhatItDrops)
{
    TGlobalExceptionClass handler;
    qv::test::LogCapture log;
    handler.GlobalExceptionHandlerThatLogs(nullptr, Exception(QStringLiteral("List index out of bounds")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Start-up exception: List index out of bounds")));
    EXPECT_FALSE(TApplication::Instance()->Terminated());
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This is an update file rather than a complete installation."), IDOK);
    handler.GlobalExceptionHandlerThatLogs(nullptr, Exception(QStringLiteral("Cannot load QuorvaneSi.dll")));
    EXPECT_TRUE(TApplication::Instance()->Terminated());
}

TEST_F(MainWindowTest, SampleProjectsAreCopiedOnceIntoTheProjectsFolder)
{
    const QString source = programDir + QStringLiteral("/Sample Projects/Welcome");
    QDir().mkpath(source + QStringLiteral("/Images"));
    QFile f(source + QStringLiteral("/Welcome.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("sample");
    f.close();
    QFile(source + QStringLiteral("/Images/a.png")).open(QIODevice::WriteOnly);
    const QString target = Dir() + QStringLiteral("/Projects/");
    InstallSampleProjects(programDir, target);
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("Sample Projects/Welcome/Welcome.mdb")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("Sample Projects/Welcome/Images/a.png")));
    // The author's own copy is never replaced.
    QFile mine(target + QStringLiteral("Sample Projects/Welcome/Welcome.mdb"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mine.write("edited");
    mine.close();
    InstallSampleProjects(programDir, target);
    QFile check(target + QStringLiteral("Sample Projects/Welcome/Welcome.mdb"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("edited"));
}
