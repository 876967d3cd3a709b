/*
 * Registers a log sink on construction that appends to a list tests can search, and removes that
 * sink by its handle on destruction.
 */
#pragma once
// Collects the lines sent to the diagnostic log while it lives.

#include "platform/system/Log.h"

#include <QStringList>

namespace qv::test {

class LogCapture {
public:
    LogCapture() : m_handle(qv::AddLogSink([this](const QString &l) { m_lines << l; })) {}
    ~LogCapture() { qv::RemoveLogSink(m_handle); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &Lines() const { return m_lines; }
    bool Contains(const QString &part) const
    {
        for (const auto &l : m_lines)
            if (l.contains(part))
                return true;
        return false;
    }
    void Clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    // Declared after m_lines, so the list already exists when the sink is registered.
    int m_handle;
};

} // namespace qv::test
