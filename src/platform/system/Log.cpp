#include "platform/system/Log.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace qv {
namespace {
QMutex &sinkMutex()
{
    static QMutex m;
    return m;
}
std::map<int, LogSink> &sinks()
{
    static std::map<int, LogSink> s;
    return s;
}
int nextHandle = 1;
} // namespace

int AddLogSink(LogSink sink)
{
    QMutexLocker lock(&sinkMutex());
    const int h = nextHandle++;
    sinks().emplace(h, std::move(sink));
    return h;
}

void RemoveLogSink(int handle)
{
    QMutexLocker lock(&sinkMutex());
    sinks().erase(handle);
}

void LogLine(const QString &line)
{
    std::map<int, LogSink> copy;
    {
        QMutexLocker lock(&sinkMutex());
        copy = sinks();
    }
    for (auto &[h, s] : copy)
        s(line);
}

void LogException(const QString &routine, const QString &message)
{
    LogLine(routine + QStringLiteral(" exception: ") + message);
}

} // namespace qv
