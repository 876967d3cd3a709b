#pragma once
// Python's own file server (python3 -m http.server) on 127.0.0.1 and a free port, serving
// one folder for one test; stopped when the object goes.

#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace qv::test {

class THttpTestServer {
public:
    explicit THttpTestServer(const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0: the server takes a free one and names it in its first line.
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                    QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                                    QStringLiteral("--directory"), folder});
        if (!m_process.waitForStarted(10000))
            return;
        static const QRegularExpression port(QStringLiteral("port (\\d+)"));
        for (int i = 0; i < 100 && m_port == 0; ++i) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(200))
                continue;
            const auto m = port.match(QString::fromUtf8(m_process.readLine()));
            if (m.hasMatch())
                m_port = m.captured(1).toInt();
        }
    }
    ~THttpTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    THttpTestServer(const THttpTestServer &) = delete;
    THttpTestServer &operator=(const THttpTestServer &) = delete;

    // 0 when the server did not start.
    int Port() const { return m_port; }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace qv::test
