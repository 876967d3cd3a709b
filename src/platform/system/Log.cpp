#include "platform/system/Log.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

namespace qv {
namespace {
using SinkMap = std::map<int, LogSink>;

QMutex &sinkMutex()
{
    static QMutex m;
    return m;
}
// The sinks as an unchanging snapshot: a line takes a reference to the current one instead of
// copying every sink (a compile logs tens of thousands of lines), and a sink may still add or
// remove sinks while it is called.
std::shared_ptr<const SinkMap> &sinks()
{
    static std::shared_ptr<const SinkMap> s = std::make_shared<const SinkMap>();
    return s;
}
int nextHandle = 1;
} // namespace

int AddLogSink(LogSink sink)
{
    QMutexLocker lock(&sinkMutex());
    const int h = nextHandle++;
    auto next = std::make_shared<SinkMap>(*sinks());
    next->emplace(h, std::move(sink));
    sinks() = std::move(next);
    return h;
}

void RemoveLogSink(int handle)
{
    QMutexLocker lock(&sinkMutex());
    auto next = std::make_shared<SinkMap>(*sinks());
    next->erase(handle);
    sinks() = std::move(next);
}

void LogLine(const QString &line)
{
    std::shared_ptr<const SinkMap> current;
    {
        QMutexLocker lock(&sinkMutex());
        current = sinks();
    }
    for (const auto &[h, s] : *current)
        s(line);
}

void LogException(const QString &routine, const QString &message)
{
    LogLine(routine + QStringLiteral(" exception: ") + message);
}

} // namespace qv
