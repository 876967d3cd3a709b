// Mail and file transfer against local servers.

#include "platform/net/Net.h"

#include "TempDir.h"
#include "TestServers.h"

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

} // namespace
} // namespace qv::test
