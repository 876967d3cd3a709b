#pragma once
// Process-wide settings made once at start, by the program and by every test program alike.

#include <functional>

class QObject;

namespace qv {

// A file-size limit (ulimit -f) no longer ends the process with SIGXFSZ: the write that
// crosses it fails with EFBIG, which the writing layer reports as its own error.
void PrepareProcess();

// SIGTERM and SIGHUP (a log-out, a service manager's stop) call `end` with the signal's number
// on the thread of `context`, from its event loop, instead of ending the process where it
// stands; a second such signal ends the process at once. Nothing happens once `context` is gone.
void EndOnTerminationSignal(QObject *context, std::function<void(int signal)> end);

} // namespace qv
