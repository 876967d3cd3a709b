#include "platform/system/Process.h"
#include "platform/system/Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qv {
namespace {
ShellOpenHook &openHook()
{
    static ShellOpenHook h;
    return h;
}
} // namespace

ProcessResult RunAndWait(const QString &program, const QStringList &args, const QString &workingFolder, int timeoutMs)
{
    ProcessResult r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) {
        LogLine(QStringLiteral("RunAndWait: cannot start ") + program + QStringLiteral(": ") + p.errorString());
        return r;
    }
    r.started = true;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs < 0 ? -1 : timeoutMs)) {
        if (p.state() != QProcess::NotRunning) {
            r.timedOut = true;
            p.kill();
            p.waitForFinished(-1);
        }
        r.output = p.readAll();
        return r;
    }
    r.output = p.readAll();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

ProcessResult RunAndWait(const QString &program, const QStringList &args, const QString &workingFolder,
                         const std::function<bool()> &cancelled)
{
    ProcessResult r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) {
        LogLine(QStringLiteral("RunAndWait: cannot start ") + program + QStringLiteral(": ") + p.errorString());
        return r;
    }
    r.started = true;
    p.closeWriteChannel();
    for (;;) {
        // Short waits with the events in between: the output is read as it comes, so a
        // talkative child never blocks on a full pipe.
        const bool done = p.waitForFinished(25);
        r.output += p.readAll();
        if (done || p.state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
        if (cancelled && cancelled()) {
            r.cancelled = true;
            LogLine(QStringLiteral("RunAndWait: cancelled, ending ") + program);
            p.kill();
            p.waitForFinished(-1);
            r.output += p.readAll();
            return r;
        }
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

int RunAndWaitExitCode(const QString &program, const QStringList &args, const QString &workingFolder, int timeoutMs)
{
    return RunAndWait(program, args, workingFolder, timeoutMs).exitCode;
}

int StartDetached(const QString &program, const QStringList &args, const QString &workingFolder)
{
    if (QProcess::startDetached(program, args, workingFolder))
        return 0;
    LogLine(QStringLiteral("StartDetached: cannot start ") + program);
    return -1;
}

QString FileArgument(const QString &file)
{
    return file.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + file : file;
}

bool ShellOpen(const QString &fileOrUrl)
{
    if (openHook())
        return openHook()(fileOrUrl);
    const QUrl url(fileOrUrl);
    const bool isUrl = url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(fileOrUrl);
    if (!isUrl && !QFileInfo::exists(fileOrUrl)) {
        LogLine(QStringLiteral("ShellOpen: no such file ") + fileOrUrl);
        return false;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        LogLine(QStringLiteral("ShellOpen: xdg-open is not installed"));
        return false;
    }
    // xdg-open reports a missing viewer through its exit code, usually at once; one that
    // is still running after a few seconds has started the viewer and is left alone.
    auto *p = new QProcess(QCoreApplication::instance());
    p->start(opener, {isUrl ? fileOrUrl : FileArgument(fileOrUrl)});
    if (!p->waitForStarted(5000)) {
        delete p;
        return false;
    }
    if (p->waitForFinished(3000)) {
        const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        if (!ok)
            LogLine(QStringLiteral("ShellOpen: no viewer for ") + fileOrUrl);
        delete p;
        return ok;
    }
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return true;
}

bool ShellOpenAsync(const QString &fileOrUrl, std::function<void()> noViewer)
{
    auto told = [&noViewer] {
        if (noViewer)
            noViewer();
        return false;
    };
    if (openHook())
        return openHook()(fileOrUrl) || told();
    const QUrl url(fileOrUrl);
    const bool isUrl = url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(fileOrUrl);
    if (!isUrl && !QFileInfo::exists(fileOrUrl)) {
        LogLine(QStringLiteral("ShellOpen: no such file ") + fileOrUrl);
        return told();
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        LogLine(QStringLiteral("ShellOpen: xdg-open is not installed"));
        return told();
    }
    auto *p = new QProcess(QCoreApplication::instance());
    // xdg-open reports a missing viewer through its exit code; the viewer it starts may run
    // for hours, so nothing here waits for either.
    // A program that ends while the opener still runs kills it on the way out: that is no
    // missing viewer, and no window can say anything then.
    QObject::connect(p, &QProcess::finished, p, [p, fileOrUrl, noViewer](int code, QProcess::ExitStatus status) {
        if (QCoreApplication::closingDown())
            return;
        if (status != QProcess::NormalExit || code != 0) {
            LogLine(QStringLiteral("ShellOpen: no viewer for ") + fileOrUrl);
            if (noViewer)
                noViewer();
        }
        p->deleteLater();
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [p, fileOrUrl, noViewer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || QCoreApplication::closingDown())
            return;
        LogLine(QStringLiteral("ShellOpen: cannot start xdg-open for ") + fileOrUrl);
        if (noViewer)
            noViewer();
        p->deleteLater();
    });
    p->start(opener, {isUrl ? fileOrUrl : FileArgument(fileOrUrl)});
    return true;
}

void SetShellOpenHook(ShellOpenHook hook) { openHook() = std::move(hook); }

} // namespace qv
