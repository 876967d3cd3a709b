#pragma once
// The diagnostic log: one client for the process with one session, "Main". Every routine
// of the system leaves its trace here; the file lives in the projects folder and the
// previous run's file is kept beside it.
//
// Entries also go to the platform's log dispatch (qv::LogLine), so that platform code
// and test captures see the same lines; the file itself is a sink of that dispatch and
// writes only while the client is on.

#include <QColor>
#include <QDateTime>
#include <QString>

namespace qv {

// Full path of the log file while the log is on (ProjectsFolder + "QuorvaneDiagnosticLog.log").
extern QString DiagnosticLogFile;

// Debug sits below the message level: its entries are per-item tracing that support does
// not need, written only while the debug level is on (DebugLogOn).
enum class TSiLevel { Debug, Message, Warning, Error };

// The logging client.
class TSiClient {
public:
    // "file(filename=<path>)"; the file is (re)opened when the client is switched on.
    void SetConnections(const QString &connections);
    const QString &Connections() const { return m_connections; }
    // Switching on opens the file named by the connections for appending; false when it
    // cannot be opened (the client then stays off).
    bool SetEnabled(bool on);
    bool Enabled() const { return m_enabled; }
    QString FileName() const;

    // Writes one rendered entry to the file when on (used by the session and the sink).
    void Write(TSiLevel level, const QString &kind, const QString &text);
    void Write(TSiLevel level, const char *kind, const QString &text);

private:
    QString m_connections;
    bool m_enabled = false;
};

// The session "Main": the operations the system calls directly.
class TSiSession {
public:
    explicit TSiSession(QString name) : m_name(std::move(name)) {}
    const QString &Name() const { return m_name; }

    void LogError(const QString &text);
    void LogMessage(const QString &text);
    void LogWarning(const QString &text);
    void LogInt(const QString &name, qint64 value);                 // "name = 12"
    void LogBool(const QString &name, bool value);                  // "name = True"
    void LogDateTime(const QString &name, const QDateTime &value);  // "name = <locale date time>"
    void LogColored(const QColor &color, const QString &text);
    void EnterMethod(const QString &name);
    void LeaveMethod(const QString &name);
    void LogSeparator();
    void AddCheckpoint();                                           // "Checkpoint #n", n from 1
    void ResetCheckpoint();

private:
    QString m_name;
    int m_checkpoint = 0;
};

TSiClient &Si();
TSiSession &SiMain();

// The layer routines of the whole system.
void LogMessage(const QString &text);            // errors inside are dropped
void WriteLogLine(const QString &text, int mode); // the same entry for every mode
void LogOptionalMessage(const QString &text);
void LogMessageB(const QString &text);
void LogMessageC(const QString &text);
void LogDisabled(const QString &text);           // writes nothing
// A debug-level entry: written only while the debug level is on, which it is when the
// environment sets QV_LOG_DEBUG=1 (off by default: a large compile's per-item tracing would
// fill the file).
void LogDebug(const QString &text);
bool DebugLogOn();

// Writes the entries the log still holds to its file: at the end of a compile stage and
// before the file is read or sent. (Error entries, a second's age, exit and fatal signals
// write them too.)
void FlushDiagnosticLog();

// The error-line convention: "<routine> exception: <message>" at error level.
void LogErrorLine(const QString &routine, const QString &message);

// File names of the log in a projects folder (which ends in a separator).
QString DiagnosticLogFileName(const QString &projectsFolder);
QString PreviousDiagnosticLogFileName(const QString &projectsFolder);

// The start-up switch: 1 rotates the files and switches the client on, any other value
// switches it off and deletes the current file, keeping the previous run's. Returns
// false when a step failed (a file that could not be deleted, renamed or opened); the
// failure is written into the log once it is open.
bool StartDiagnosticLog(const QString &projectsFolder, int saveDiagnosticLogs);

} // namespace qv
