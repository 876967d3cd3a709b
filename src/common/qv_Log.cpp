#include "common/qv_Log.h"

#include "platform/system/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv {

QString DiagnosticLogFile;

namespace {

// What the entry being dispatched is; lines from platform code arrive as messages.
struct Pending {
    TSiLevel level = TSiLevel::Message;
    const char *kind = "Message";
};
thread_local Pending t_pending;

QMutex &fileMutex()
{
    static QMutex m;
    return m;
}

// Entries wait here and reach the file in batches: a write per entry cost a system call
// per line of every compile. The batch goes out when it is full, at an error entry, when
// the last one is a second old, when a caller asks (the end of a compile stage, before the
// log is read or sent), at exit and on a fatal signal, so a crash still leaves its trace.
// A plain array, so that the signal handler can write it without allocating.
constexpr size_t kPendingSize = 32 * 1024;
char g_pending[kPendingSize];
std::atomic<size_t> g_pendingUsed{0};
std::atomic<int> g_logFd{-1};
QElapsedTimer &sinceFlush()
{
    static QElapsedTimer t;
    return t;
}

// Whole entries in one write: the file is opened for appending, so the batch lands at its
// end whole even when another run of the program writes the same file (each write
// of an appending file is placed whole). Only async-signal-safe calls, for the handler below.
void writeAll(int fd, const char *p, size_t n)
{
    while (fd >= 0 && n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        p += w;
        n -= size_t(w);
    }
}

// With the file mutex held.
void writePendingLocked()
{
    writeAll(g_logFd.load(), g_pending, g_pendingUsed.load());
    g_pendingUsed.store(0);
    sinceFlush().start();
}

// With the file mutex held.
void appendLocked(const QByteArray &bytes)
{
    if (g_pendingUsed.load() + size_t(bytes.size()) > kPendingSize)
        writePendingLocked();
    if (size_t(bytes.size()) > kPendingSize) {
        writeAll(g_logFd.load(), bytes.constData(), size_t(bytes.size()));
        return;
    }
    const size_t at = g_pendingUsed.load();
    std::memcpy(g_pending + at, bytes.constData(), size_t(bytes.size()));
    g_pendingUsed.store(at + size_t(bytes.size()));
}

// The batch written with the descriptor alone, as a signal handler may.
void writePendingRaw() { writeAll(g_logFd.load(), g_pending, g_pendingUsed.exchange(0)); }

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[std::size(kFatalSignals)];

void onFatalSignal(int sig)
{
    writePendingRaw();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig)
            sigaction(sig, &g_previous[i], nullptr);
    raise(sig);
}

// Once, when the file first opens.
void ensureCrashFlush()
{
    static const bool installed = [] {
        std::atexit([] { FlushDiagnosticLog(); });
        for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
            struct sigaction sa {};
            sa.sa_handler = onFatalSignal;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESETHAND;
            struct sigaction old {};
            sigaction(kFatalSignals[i], nullptr, &old);
            // A signal the process ignores (or a handler somebody else set) is left alone.
            if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) {
                g_previous[i] = old;
                continue;
            }
            g_previous[i] = old;
            sigaction(kFatalSignals[i], &sa, nullptr);
        }
        return true;
    }();
    (void)installed;
}

const char *levelName(TSiLevel l)
{
    switch (l) {
    case TSiLevel::Warning: return "Warning";
    case TSiLevel::Error: return "Error";
    case TSiLevel::Debug: return "Debug";
    default: return "Message";
    }
}

// Registers the file as a sink of the platform's dispatch once.
void ensureSink()
{
    static const int handle = AddLogSink([](const QString &line) { Si().Write(t_pending.level, t_pending.kind, line); });
    (void)handle;
}

void dispatch(TSiLevel level, const char *kind, const QString &text)
{
    ensureSink();
    const Pending saved = t_pending;
    t_pending = {level, kind};
    LogLine(text);
    t_pending = saved;
}

} // namespace

void TSiClient::SetConnections(const QString &connections) { m_connections = connections; }

QString TSiClient::FileName() const
{
    static const QString open = QStringLiteral("file(filename=");
    if (!m_connections.startsWith(open) || !m_connections.endsWith(QLatin1Char(')')))
        return QString();
    return m_connections.mid(open.size(), m_connections.size() - open.size() - 1);
}

bool TSiClient::SetEnabled(bool on)
{
    ensureSink();
    QMutexLocker lock(&fileMutex());
    writePendingLocked();
    const int old = g_logFd.exchange(-1);
    if (old >= 0)
        ::close(old);
    m_enabled = false;
    if (!on)
        return true;
    const QString name = FileName();
    if (name.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Held while the file is open (and let go by the system when the process ends, however
    // it ends): a run that starts meanwhile sees that the file is being written and leaves
    // it where it is (StartDiagnosticLog).
    (void)::flock(fd, LOCK_SH | LOCK_NB);
    g_logFd.store(fd);
    m_enabled = true;
    ensureCrashFlush();
    return true;
}

namespace {

// An entry's time, "yyyy-MM-dd HH:mm:ss.zzz", written at p (23 bytes): the part up to the
// seconds is formatted once a second (formatting the whole time was most of a line's cost in
// a compile's thousands of lines). Called under the file's lock.
char *PutLogTimeStamp(char *p)
{
    static qint64 second = -1;
    static char upToSeconds[20];
    // The clock alone for each line; the local time (a time-zone lookup) once a second.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms / 1000 != second) {
        second = ms / 1000;
        const QByteArray text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")).toLatin1();
        std::memset(upToSeconds, ' ', sizeof upToSeconds);
        std::memcpy(upToSeconds, text.constData(), std::min<size_t>(size_t(text.size()), sizeof upToSeconds));
    }
    std::memcpy(p, upToSeconds, sizeof upToSeconds);
    p += sizeof upToSeconds;
    const int z = int(ms % 1000);
    *p++ = char('0' + z / 100);
    *p++ = char('0' + z / 10 % 10);
    *p++ = char('0' + z % 10);
    return p;
}

// The text in UTF-8 at p, which has room for three bytes a UTF-16 unit; returns the end.
// Nearly every line is ASCII, which is copied as it stands.
char *PutUtf8(char *p, const QString &text)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] >= 0x80) {
            const QByteArray rest = QStringView(text).mid(i).toUtf8();
            std::memcpy(p, rest.constData(), size_t(rest.size()));
            return p + rest.size();
        }
        *p++ = char(s[i]);
    }
    return p;
}

} // namespace

void TSiClient::Write(TSiLevel level, const QString &kind, const QString &text)
{
    Write(level, kind.toLatin1().constData(), text);
}

void TSiClient::Write(TSiLevel level, const char *kind, const QString &text)
{
    if (!m_enabled)
        return;
    QMutexLocker lock(&fileMutex());
    if (g_logFd.load() < 0)
        return;
    const char *levelText = levelName(level);
    const bool showKind = std::strcmp(kind, "Message") != 0;
    const size_t kindLength = showKind ? std::strlen(kind) + 1 : 0;
    // The entry is put together in the batch itself: "<time> [<level>[/<kind>]] <text>\n".
    const size_t most = 23 + 2 + std::strlen(levelText) + kindLength + 2 + 3 * size_t(text.size()) + 1;
    if (most > kPendingSize) {
        QByteArray entry(qsizetype(most), Qt::Uninitialized);
        char *p = entry.data();
        p = PutLogTimeStamp(p);
        p += std::sprintf(p, " [%s%s%s] ", levelText, showKind ? "/" : "", showKind ? kind : "");
        p = PutUtf8(p, text);
        *p++ = '\n';
        entry.resize(p - entry.constData());
        appendLocked(entry);
    } else {
        if (g_pendingUsed.load() + most > kPendingSize)
            writePendingLocked();
        char *const begin = g_pending + g_pendingUsed.load();
        char *p = PutLogTimeStamp(begin);
        *p++ = ' ';
        *p++ = '[';
        for (const char *c = levelText; *c; ++c)
            *p++ = *c;
        if (showKind) {
            *p++ = '/';
            for (const char *c = kind; *c; ++c)
                *p++ = *c;
        }
        *p++ = ']';
        *p++ = ' ';
        p = PutUtf8(p, text);
        *p++ = '\n';
        g_pendingUsed.store(g_pendingUsed.load() + size_t(p - begin));
    }
    // An error is what support reads the log for, and what follows it may not go well.
    if (level == TSiLevel::Error || !sinceFlush().isValid() || sinceFlush().hasExpired(1000))
        writePendingLocked();
}

void FlushDiagnosticLog()
{
    QMutexLocker lock(&fileMutex());
    writePendingLocked();
}

TSiClient &Si()
{
    static TSiClient c;
    return c;
}

TSiSession &SiMain()
{
    static TSiSession s(QStringLiteral("Main"));
    return s;
}

void TSiSession::LogError(const QString &text) { dispatch(TSiLevel::Error, "Message", text); }
void TSiSession::LogMessage(const QString &text) { dispatch(TSiLevel::Message, "Message", text); }
void TSiSession::LogWarning(const QString &text) { dispatch(TSiLevel::Warning, "Message", text); }

void TSiSession::LogInt(const QString &name, qint64 value)
{
    dispatch(TSiLevel::Message, "Value", name + QStringLiteral(" = ") + QString::number(value));
}

void TSiSession::LogBool(const QString &name, bool value)
{
    dispatch(TSiLevel::Message, "Value", name + (value ? QStringLiteral(" = True") : QStringLiteral(" = False")));
}

void TSiSession::LogDateTime(const QString &name, const QDateTime &value)
{
    dispatch(TSiLevel::Message, "Value",
             name + QStringLiteral(" = ") + QLocale().toString(value, QLocale::ShortFormat));
}

void TSiSession::LogColored(const QColor &color, const QString &text)
{
    dispatch(TSiLevel::Message, "Colored", text + QStringLiteral("  {") + color.name(QColor::HexRgb) + QLatin1Char('}'));
}

void TSiSession::EnterMethod(const QString &name) { dispatch(TSiLevel::Message, "EnterMethod", QStringLiteral("> ") + name); }
void TSiSession::LeaveMethod(const QString &name) { dispatch(TSiLevel::Message, "LeaveMethod", QStringLiteral("< ") + name); }
void TSiSession::LogSeparator() { dispatch(TSiLevel::Message, "Separator", QStringLiteral("----------------------------------------")); }

void TSiSession::AddCheckpoint()
{
    static QMutex m;
    int n;
    {
        QMutexLocker lock(&m);
        n = ++m_checkpoint;
    }
    dispatch(TSiLevel::Message, "Checkpoint", QStringLiteral("Checkpoint #%1").arg(n));
}

void TSiSession::ResetCheckpoint() { m_checkpoint = 0; }

void LogMessage(const QString &text)
{
    try {
        SiMain().LogMessage(text);
    } catch (...) {
        // The log must never fail the routine that writes to it.
    }
}

void WriteLogLine(const QString &text, int mode)
{
    (void)mode;
    try {
        SiMain().LogMessage(text);
    } catch (...) {
        // The log must never fail the routine that writes to it.
    }
}

void LogOptionalMessage(const QString &text) { SiMain().LogMessage(text); }
void LogMessageB(const QString &text) { SiMain().LogMessage(text); }
void LogMessageC(const QString &text) { SiMain().LogMessage(text); }
void LogDisabled(const QString &text) { (void)text; }

bool DebugLogOn()
{
    static const bool on = qEnvironmentVariableIntValue("QV_LOG_DEBUG") == 1;
    return on;
}

void LogDebug(const QString &text)
{
    if (!DebugLogOn())
        return;
    try {
        dispatch(TSiLevel::Debug, "Message", text);
    } catch (...) {
        // The log must never fail the routine that writes to it.
    }
}

void LogErrorLine(const QString &routine, const QString &message)
{
    try {
        SiMain().LogError(routine + QStringLiteral(" exception: ") + message);
    } catch (...) {
        // The log must never fail the routine that writes to it.
    }
}

QString DiagnosticLogFileName(const QString &projectsFolder)
{
    return projectsFolder + QStringLiteral("QuorvaneDiagnosticLog.log");
}

QString PreviousDiagnosticLogFileName(const QString &projectsFolder)
{
    return projectsFolder + QStringLiteral("QuorvaneDiagnosticLog_Previous.log");
}

namespace {

// The starts of runs that share a projects folder rotate its log one at a time: the lock
// of the folder itself, held from the look at the log until the new file is open and held.
class RotationLock {
public:
    explicit RotationLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // A folder that cannot be locked (a network share without locks) is rotated as before.
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~RotationLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RotationLock(const RotationLock &) = delete;
    RotationLock &operator=(const RotationLock &) = delete;

private:
    int m_fd;
};

// Whether another run of the program has the log file open for writing (it holds the
// file's shared lock for as long as it runs).
bool LogFileInUse(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return inUse;
}

} // namespace

bool StartDiagnosticLog(const QString &projectsFolder, int saveDiagnosticLogs)
{
    const QString current = DiagnosticLogFileName(projectsFolder);
    const QString previous = PreviousDiagnosticLogFileName(projectsFolder);
    QStringList problems;
    // This run's own file first: it is rotated like the file of a run that has ended.
    Si().SetEnabled(false);
    RotationLock rotation(projectsFolder);
    // Another run that is still writing the log keeps its file: renamed or deleted under
    // it, the entries it writes from then on would go to the previous run's name, and be
    // deleted with it at the next start.
    const bool shared = LogFileInUse(current);
    if (saveDiagnosticLogs != 1) {
        if (!shared && QFileInfo::exists(current) && !QFile::remove(current))
            return false;
        return true;
    }
    DiagnosticLogFile = current;
    if (!shared) {
        if (QFileInfo::exists(previous) && !QFile::remove(previous))
            problems << QStringLiteral("could not delete ") + previous;
        if (QFileInfo::exists(current) && !QFile::rename(current, previous))
            problems << QStringLiteral("could not rename ") + current + QStringLiteral(" to ") + previous;
    }
    Si().SetConnections(QStringLiteral("file(filename=") + current + QLatin1Char(')'));
    if (!Si().SetEnabled(true))
        return false;
    // Told in the new log, the only place a user's support request will show it.
    for (const QString &p : problems)
        SiMain().LogWarning(QStringLiteral("StartDiagnosticLog: ") + p);
    if (shared)
        SiMain().LogWarning(QStringLiteral("StartDiagnosticLog: another run of the program is writing %1; the entries of this run "
                                           "(process %2) follow on in the same file")
                                .arg(current)
                                .arg(QCoreApplication::applicationPid()));
    return problems.isEmpty();
}

} // namespace qv
