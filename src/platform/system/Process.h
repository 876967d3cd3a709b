#pragma once
// Starting other programs. Never through a shell: the program and each argument reach
// the child exactly as given.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

struct ProcessResult {
    int exitCode = -1;        // -1 when the program could not start, crashed or timed out
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;   // ended early because the caller's cancel flag was set
    QByteArray output;        // standard output and error, merged
};

// Runs and waits. timeoutMs < 0 waits without a limit; a program still running at the
// limit is killed and reported as timed out.
ProcessResult RunAndWait(const QString &program, const QStringList &args, const QString &workingFolder = QString(),
                         int timeoutMs = -1);

// Runs and waits without a time limit while the thread's events go on (the window keeps
// painting, a Cancel button can be pressed). `cancelled` is asked several times a second;
// once it answers true the program is ended (exit code -1, cancelled set).
ProcessResult RunAndWait(const QString &program, const QStringList &args, const QString &workingFolder,
                         const std::function<bool()> &cancelled);

// Exit code, or -1 when the program cannot start.
int RunAndWaitExitCode(const QString &program, const QStringList &args, const QString &workingFolder = QString(),
                       int timeoutMs = -1);

// Starts without waiting; 0 when started, -1 when the program cannot start.
int StartDetached(const QString &program, const QStringList &args, const QString &workingFolder = QString());

// A file name as an argument of another program: a name that starts with "-" gets "./" in
// front, so that the program cannot take it for an option.
QString FileArgument(const QString &file);

// Opens a file with its viewer or a URL in the browser (xdg-open). False when the file
// does not exist or no viewer could be started.
bool ShellOpen(const QString &fileOrUrl);

// As ShellOpen, without waiting for the viewer: false at once when the file does not exist
// or the opener cannot start; noViewer runs later, on the GUI thread, when the opener found
// no viewer (its exit code). The hook below stands in for this one too.
bool ShellOpenAsync(const QString &fileOrUrl, std::function<void()> noViewer);

// Tests replace the opener so that no viewer starts; an empty function restores it.
using ShellOpenHook = std::function<bool(const QString &)>;
void SetShellOpenHook(ShellOpenHook hook);

} // namespace qv
