#pragma once
// A tiny log dispatch so that platform code can leave a line in the diagnostic log
// without depending on the system's own logging. The diagnostic log registers itself
// as a sink when it opens; tests register a capture.

#include <QString>
#include <functional>

namespace qv {

using LogSink = std::function<void(const QString &line)>;

// Returns a handle for RemoveLogSink.
int AddLogSink(LogSink sink);
void RemoveLogSink(int handle);

// Sends one line to every sink; without sinks the line goes nowhere.
void LogLine(const QString &line);

// "<routine> exception: <message>", the form every handler logs a caught error in.
void LogException(const QString &routine, const QString &message);

} // namespace qv
