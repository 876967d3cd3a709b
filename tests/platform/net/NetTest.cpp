// Mail and file transfer against local servers.

#include "platform/net/Net.h"

#include "HttpTestServer.h"
#include "TempDir.h"
#include "TestServers.h"

#include <QDir>
#include <QFile>

namespace qv::test {
namespace {

class NetTest : public TempDirTest {};

QByteArray Read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(NetTest, AMessageArrivesWithItsSubjectRecipientAndAttachmentBytes)
{
    TTestServer server(QStringLiteral("smtp"), PathOf(QStringLiteral("mail")));
    ASSERT_GT(server.Port, 0) << server.Errors().toStdString();
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char(i * 7 % 256);
    const QString attachment = WriteFile(QStringLiteral("Diagnostic Log.log"), bytes);
    SmtpMessage m;
    m.Host = QStringLiteral("127.0.0.1");
    m.Port = server.Port;
    m.From = QStringLiteral("support@example.org");
    m.To = {QStringLiteral("support@example.org")};
    m.Subject = QStringLiteral("Quorvane Diagnostic Log\r\nBcc: someone@example.org");
    m.Body = QStringLiteral("Größe");
    m.Attachments = {attachment};
    QStringList status;
    const NetResult r = SendMail(m, [&](const QString &s) { status << s; });
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_FALSE(status.isEmpty());
    const QString mail = PathOf(QStringLiteral("mail"));
    // A line break in the subject cannot add a header.
    EXPECT_EQ(Read(mail + QStringLiteral("/msg0.subject")), QByteArray("Quorvane Diagnostic Log  Bcc: someone@example.org"));
    EXPECT_EQ(Read(mail + QStringLiteral("/msg0.rcpt")), QByteArray("support@example.org\nsupport@example.org"));
    EXPECT_EQ(Read(mail + QStringLiteral("/msg0.att-Diagnostic Log.log")), bytes);
}

TEST_F(NetTest, FailuresAreToldAndNeverCarryThePassword)
{
    TTestServer refusing(QStringLiteral("smtpfail"), PathOf(QStringLiteral("mail")));
    ASSERT_GT(refusing.Port, 0);
    SmtpMessage m;
    m.Host = QStringLiteral("127.0.0.1");
    m.Port = refusing.Port;
    m.From = m.To.emplace_back(QStringLiteral("a@example.org"));
    m.Subject = QStringLiteral("x");
    NetResult r = SendMail(m);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.isEmpty());

    // Nobody listens there.
    m.Port = 1;
    EXPECT_FALSE(SendMail(m).Ok);
    m.Attachments = {PathOf(QStringLiteral("none.log"))};
    r = SendMail(m);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("none.log")));

    TTestServer ftp(QStringLiteral("ftp"), PathOf(QStringLiteral("ftp")), {QStringLiteral("user"), QStringLiteral("right")});
    ASSERT_GT(ftp.Port, 0);
    FtpUpload u;
    u.Host = QStringLiteral("127.0.0.1");
    u.Port = ftp.Port;
    u.User = QStringLiteral("user");
    u.Password = QStringLiteral("wrong-secret-123");
    u.LocalFile = WriteFile(QStringLiteral("a.zip"), "PK");
    QStringList status;
    r = FtpPutFile(u, [&](const QString &s) { status << s; });
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.contains(QStringLiteral("wrong-secret-123")));
    for (const QString &s : status)
        EXPECT_FALSE(s.contains(QStringLiteral("wrong-secret-123")));
}

TEST_F(NetTest, AFileGoesUpByPassiveFtpIntoANewFolder)
{
    TTestServer ftp(QStringLiteral("ftp"), PathOf(QStringLiteral("ftp")), {QStringLiteral("user"), QStringLiteral("secret")});
    ASSERT_GT(ftp.Port, 0) << ftp.Errors().toStdString();
    const QByteArray bytes(300000, 'q');
    FtpUpload u;
    u.Host = QStringLiteral("127.0.0.1");
    u.Port = ftp.Port;
    u.User = QStringLiteral("user");
    u.Password = QStringLiteral("secret");
    u.RemoteFolder = QStringLiteral("Customers/../ToSupport");
    u.LocalFile = WriteFile(QStringLiteral("In stall 1.zip"), bytes);
    const NetResult r = FtpPutFile(u);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // ".." never climbs: the parts left are made below the account's root.
    EXPECT_EQ(Read(PathOf(QStringLiteral("ftp/Customers/ToSupport/In stall 1.zip"))), bytes);
}

TEST_F(NetTest, AnHttpDownloadReplacesItsTargetOnlyWithAWholeGoodAnswer)
{
    const QByteArray body(200000, 'm');
    WriteFile(QStringLiteral("www/download/file.dat"), body);
    WriteFile(QStringLiteral("www/download/big.dat"), QByteArray(5000, 'b'));
    THttpTestServer server(PathOf(QStringLiteral("www")));
    ASSERT_GT(server.Port(), 0);
    QDir().mkpath(PathOf(QStringLiteral("to")));
    struct Case {
        const char *name;
        QString url;
        qint64 max;
        bool cancel;
        bool ok;
    } cases[] = {
        {"good", server.Base() + QStringLiteral("/download/file.dat"), 1 << 20, false, true},
        {"404", server.Base() + QStringLiteral("/download/none.dat"), 1 << 20, false, false},
        {"over the limit", server.Base() + QStringLiteral("/download/big.dat"), 4000, false, false},
        {"cancelled", server.Base() + QStringLiteral("/download/file.dat"), 1 << 20, true, false},
        {"no server", QStringLiteral("http://127.0.0.1:1/x.dat"), 1 << 20, false, false},
        {"another scheme", QStringLiteral("ftp://127.0.0.1/x.dat"), 1 << 20, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = PathOf(QStringLiteral("to/target.dat"));
        QFile::remove(target);
        HttpDownload d;
        d.Url = c.url;
        d.TargetFile = target;
        d.MaxBytes = c.max;
        d.TimeoutSeconds = 20;
        const NetResult r = HttpGetFile(d, [&](qint64, qint64) { return !c.cancel; });
        EXPECT_EQ(r.Ok, c.ok) << r.Error.toStdString();
        if (c.ok) {
            EXPECT_EQ(Read(target), body);
        } else {
            EXPECT_FALSE(r.Error.isEmpty());
        }
        // Neither the target nor a partial temporary file is left after a failure.
        if (!c.ok) {
            EXPECT_TRUE(QDir(PathOf(QStringLiteral("to"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
    }
}

TEST_F(NetTest, TheDownloadAddressIsLoggedWithoutItsCredentials)
{
    EXPECT_EQ(UrlForLog(QStringLiteral("http://user:secret@example.org:8080/download/a.dat")),
              QStringLiteral("http://example.org:8080/download/a.dat"));
    HttpDownload d;
    d.Url = QStringLiteral("http://user:secret@127.0.0.1:1/a.dat");
    d.TargetFile = PathOf(QStringLiteral("a.dat"));
    d.TimeoutSeconds = 5;
    const NetResult r = HttpGetFile(d);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.contains(QStringLiteral("secret")));
}

} // namespace
} // namespace qv::test
