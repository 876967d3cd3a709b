#pragma once
// One author of a shared project: the built program in a home of its own, driven through its
// window (QV_DRIVER=stdin), for the tests of several authors on one project.

#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <csignal>

namespace qv::test {

class Author {
public:
    Author(const QString &home, const QString &project)
    {
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QV_DRIVER"), QStringLiteral("stdin"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(ProgramFolder() + QStringLiteral("/quorvane"), {project});
        m_ready = m_process.waitForStarted(30000) && Await(QStringLiteral("READY")).startsWith(u"READY");
    }
    ~Author()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    bool Ready() const { return m_ready; }
    qint64 Pid() const { return m_process.processId(); }

    // Sends one command and returns its answer line ("OK", "ERR ...", "STATE {...}").
    QString Do(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        return Await({});
    }
    QJsonObject State()
    {
        const QString line = Do(QStringLiteral("state"));
        return line.startsWith(u"STATE ") ? QJsonDocument::fromJson(line.mid(6).toUtf8()).object() : QJsonObject();
    }
    // Every message box the program showed, as "BOX caption: text".
    const QStringList &Boxes() const { return m_boxes; }
    bool Saw(const QString &part) const
    {
        for (const QString &b : m_boxes)
            if (b.contains(part))
                return true;
        return false;
    }
    // File > Exit; true when the program ended by itself with exit code 0.
    bool Exit()
    {
        Do(QStringLiteral("click mnuFileExit"));
        return Ended();
    }
    bool Ended()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void Signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    void Killed()
    {
        Signal(SIGKILL);
        m_process.waitForFinished(30000);
    }

private:
    // The next answer line, or the line that starts with `prefix`; the notices on the way are kept.
    QString Await(const QString &prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 90000) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line.startsWith(u"BOX ") || line.startsWith(u"DIALOG ")) {
                    m_boxes << line;
                    continue;
                }
                if (prefix.isEmpty() ? !line.startsWith(u"READY") : line.startsWith(prefix))
                    return line;
            }
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("ERR the program ended");
            m_process.waitForReadyRead(1000);
        }
        return QStringLiteral("ERR no answer");
    }

    QProcess m_process;
    QStringList m_boxes;
    bool m_ready = false;
};

} // namespace qv::test
