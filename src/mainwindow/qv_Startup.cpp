#include "mainwindow/qv_Startup.h"

#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "mainwindow/qv_CommandLine.h"
#include "mainwindow/qv_CompileDialogRunner.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/qv_Splash.h"
#include "mainwindow/qv_TestDriver.h"
#include "outputs/qv_OutputGenerators.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Startup.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace qv {

void TGlobalExceptionClass::GlobalExceptionHandlerThatLogs(QObject *, const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    // Nothing is dropped without a line in the log.
    SiMain().LogError(QStringLiteral("Start-up exception: ") + text);
    if (text.contains(u"QuorvaneSi")) {
        MessageBox(QStringLiteral("This file needs to be copied into your existing Quorvane folder and then run from "
                                  "there. This is an update file rather than a complete installation."),
                   QStringLiteral("Quorvane"));
        if (auto *app = TApplication::Instance())
            app->Terminate(1);
    }
}

void InstallSampleProjects(const QString &programDir, const QString &projectsFolder)
{
    const QString source = programDir + QStringLiteral("/Sample Projects");
    if (!QDir(source).exists())
        return;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(source).relativeFilePath(file);
        const QString target = projectsFolder + QStringLiteral("Sample Projects/") + relative;
        if (QFile::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!FileCopy(file, target))
            LogMessage(QStringLiteral("Sample project file not copied: ") + target);
        else
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
}

namespace {

// Qt's own messages (its platform plugin's notes, its warnings) go to the diagnostic log, not
// to standard error, which carries the program's own report of an unattended run; errors
// that end the program reach standard error as well. QV_QT_MESSAGES=1 keeps Qt's messages on
// standard error, for whoever looks into Qt itself.
QtMessageHandler g_qtStandardHandler = nullptr;

void QtMessageToLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogMessage(QStringLiteral("Qt: ") + message);
    if ((type == QtCriticalMsg || type == QtFatalMsg) && g_qtStandardHandler)
        g_qtStandardHandler(type, context, message);
}

struct TQtMessagesToLog {
    bool installed = false;
    TQtMessagesToLog()
    {
        if (qEnvironmentVariableIntValue("QV_QT_MESSAGES") > 0)
            return;
        g_qtStandardHandler = qInstallMessageHandler(QtMessageToLog);
        installed = true;
    }
    // The diagnostic mode shows everything where it was.
    void Release()
    {
        if (installed)
            qInstallMessageHandler(g_qtStandardHandler);
        installed = false;
    }
    ~TQtMessagesToLog() { Release(); }
};

} // namespace

int RunProgram(int argc, char **argv)
{
    TQtMessagesToLog qtMessages;
    // Without TZ, glibc looks at /etc/localtime on every local-time conversion.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");

    TApplication app(argc, argv);
    static TCompileDialogRunner compileRunner;
    RegisterCompileRunner(&compileRunner);
    RegisterOutputGenerators();
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    QApplication::setQuitOnLastWindowClosed(true);

    // 1.
    auto startup = std::make_unique<TGlobalExceptionClass>();
    app.SetOnException([&startup](QObject *s, const std::exception &e) {
        startup->GlobalExceptionHandlerThatLogs(s, e);
    });
    int rc = 0;
    std::unique_ptr<TfrmMain> main;
    try {
        // 2.
        try {
            LoadStartupSettings();
            LogMessage(QStringLiteral("Starting..."));
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("LoadStartupSettings exception: ") + QString::fromUtf8(e.what()));
        }
        const QString programDir = ProgramFolder();
        // 3.
        const bool diagnostic = QFile::exists(programDir + QStringLiteral("/Test.txt"));
        if (diagnostic)
            qtMessages.Release();
        // 4.
        LogMessage(QStringLiteral("Initialized"));
        // No display name: the platform would append it to every window title, and the main
        // window's caption already names the program.
        const QStringList arguments = app.arguments().mid(1);
        // A run without a person that does not say what to compile ends here, before any window.
        const QString badTargets = CheckUnattendedTargets(TCommandLine::Parse(arguments));
        if (!badTargets.isEmpty()) {
            LogMessage(badTargets);
            std::fprintf(stderr, "%s\n", badTargets.toLocal8Bit().constData());
            std::fflush(stderr);
            return ExitBadCommandLine;
        }
        // 5. - 6.
        const QString ado = GetADOVersion();
        WriteLogLine(QStringLiteral("ADOVersion=") + ado, 1);
        const QString ini = ProjectsFolder + QStringLiteral("HelpSettings.ini");
        if (ado == u"0" &&
            ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("IgnoreADOVersion"), QStringLiteral("0")) != u"1") {
            const int answer = WideMessageBox(
                QStringLiteral("Please Confirm"),
                QStringLiteral("Quorvane needs the SQLite database engine, which can be installed free from your "
                               "system's packages. If you have problems, please mail ") +
                    SupportContactAddress + QStringLiteral(".\n\nDo you want to continue anyway?"),
                QString(), MB_YESNO | MB_ICONQUESTION);
            if (answer != IDYES)
                return 0;
        }
        // 7.
        LogMessage(QStringLiteral("GetColorResolutionInBits=") + QString::number(GetColorDepth()));
        if (GetColorDepth() > 0 && GetColorDepth() < 16 && arguments.isEmpty())
            MessageBox(QStringLiteral("Quorvane uses many high resolution images and it is best viewed with 16bit or "
                                      "32bit color. Please change to this setting by right-clicking on your desktop and "
                                      "selecting Properties, then Settings and increase the Screen resolution from "
                                      "there. Thank you"),
                       QStringLiteral("Quorvane"));
        InstallSampleProjects(programDir, ProjectsFolder);
        // 8.
        frmSplash = new TfrmSplash(programDir);
        frmSplash->show();
        LogMessage(QStringLiteral("Splash up"));
        // 9.
        LogMessage(QStringLiteral("Checking Language"));
        frmSplash->LoadingText = SplashLoadingWord(programDir);
        // 10.
        frmSplash->repaint();
        ProcessMessages();
        // No one looks at the windows of a run without a person: nothing is raised there.
        const TCommandLine commandLine = TCommandLine::Parse(arguments);
        const bool unattended = commandLine.Mode == TCommandLineMode::IniFile ||
                                (commandLine.Mode == TCommandLineMode::Project && commandLine.ValueIsTarget);
        if (!unattended)
            frmSplash->raise();
        if (diagnostic)
            MessageBox(QStringLiteral("START: 002 Creating Main Form"), QStringLiteral("Quorvane"));
        LogMessage(QStringLiteral("Creating Main Form"));
        // 11.
        main = std::make_unique<TfrmMain>();
        main->ProgramDir = programDir;
        main->Arguments = arguments;
        SetMainWindow(main.get());
        main->FormCreate();
        if (frmSplash && !unattended)
            frmSplash->raise();
        LogMessage(QStringLiteral("Main form created"));
        ProcessMessages();
        ProcessMessages();
        LogMessage(QStringLiteral("All Tr Forms now created"));
        LogMessage(QStringLiteral("All forms ready"));
        // 12. Floating-point exceptions stay masked, as they are by default on this platform.
        // 13.
        const QString screenshot = qEnvironmentVariable("QV_SCREENSHOT");
        if (!app.Terminated()) {
            if (!unattended) {
                // A log-out ends the program as File > Exit does: the open page is saved,
                // the author's slot and page locks are given back.
                TfrmMain *window = main.get();
                EndOnTerminationSignal(window, [window](int signal) { window->EndOnSignal(signal); });
                // Before the first showing, which opens the project and may ask.
                TTestDriver::StartIfAsked(*window);
            }
            main->show();
            if (!screenshot.isEmpty() && !app.Terminated()) {
                const int delay = qEnvironmentVariableIntValue("QV_SCREENSHOT_DELAY_MS");
                QTimer::singleShot(delay > 0 ? delay : 2500, main.get(), [&main, screenshot] {
                    LogMessage(QStringLiteral("Screenshot ") + screenshot);
                    if (!main->SaveScreenshot(screenshot))
                        SiMain().LogError(QStringLiteral("Screenshot exception: could not write ") + screenshot);
                    if (qEnvironmentVariableIsSet("QV_SCREENSHOT_CLOSE"))
                        main->close();
                });
            }
        }
        rc = app.Run();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("START: EXCEPTION - ") + QString::fromUtf8(e.what()));
        rc = ExitFatalError;
    }
    if (main && main->Unattended && app.Terminated()) {
        // An unattended run that ended by itself leaves here: its project and the other
        // databases are closed, the log and the report are written out, and the exit code is
        // the run's. Taking the window's thousand widgets apart one by one (each hidden first)
        // would only give back memory the process exit gives back anyway.
        main->FormDestroy();
        LogMessage(QStringLiteral("Unattended run ended, exit code ") + QString::number(rc));
        FlushDiagnosticLog();
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    SetMainWindow(nullptr);
    main.reset();
    delete frmSplash;
    frmSplash = nullptr;
    startup.reset();
    return rc;
}

} // namespace qv
