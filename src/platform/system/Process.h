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
    QByteArray output;        // standard output and error, merged
};

// Runs and waits. timeoutMs < 0 waits without a limit; a program still running at the
// limit is killed and reported as timed out.
ProcessResult RunAndWait(const QString &program, const QStringList &args, const QString &workingFolder = QString(),
                         int timeoutMs = -1);

// Exit code, or -1 when the program cannot start.
int RunAndWaitExitCode(const QString &program, const QStringList &args, const QString &workingFolder = QString(),
                       int timeoutMs = -1);

// Starts without waiting; 0 when started, -1 when the program cannot start.
int StartDetached(const QString &program, const QStringList &args, const QString &workingFolder = QString());

// Opens a file with its viewer or a URL in the browser (xdg-open). False when the file
// does not exist or no viewer could be started.
bool ShellOpen(const QString &fileOrUrl);

// Tests replace the opener so that no viewer starts; an empty function restores it.
using ShellOpenHook = std::function<bool(const QString &)>;
void SetShellOpenHook(ShellOpenHook hook);

} // namespace qv
