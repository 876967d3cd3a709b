#pragma once
// A local mail or file server for one test (tests/support/servers/mailftp.py, run with
// Debian's python3-aiosmtpd and python3-pyftpdlib), stopped when the object goes.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qv::test {

class TTestServer {
public:
    // mode "smtp", "smtpfail", "ftp" or "translate"; what the server receives lands in folder.
    TTestServer(const QString &mode, const QString &folder, const QStringList &extra = {})
    {
        QDir().mkpath(folder);
        // "translate" is the HTTPS machine-translation server (translate.py, extra: the account key).
        const QString script = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/support/servers/") +
                               (mode == QLatin1String("translate") ? QStringLiteral("translate.py")
                                                                   : QStringLiteral("mailftp.py"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(Python(), QStringList{script, mode, folder} + extra);
        if (!m_process.waitForStarted(10000))
            return;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(200);
        Port = m_process.readLine().trimmed().toInt();
    }
    ~TTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    TTestServer(const TTestServer &) = delete;
    TTestServer &operator=(const TTestServer &) = delete;
    // Debian's interpreter, which has the server modules, before any other on the path.
    static QString Python()
    {
        const QString debian = QStringLiteral("/usr/bin/python3");
        return QFileInfo::exists(debian) ? debian : QStringLiteral("python3");
    }
    // 0 when the server did not start.
    int Port = 0;
    QString Errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};

} // namespace qv::test
