#pragma once
// Mail and file transfer through libcurl: a message with attachments by SMTP, a file by
// passive FTP. TLS is used whenever the server offers it. Passwords go to libcurl only:
// never into a URL, a status text, an error text or the log.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

struct NetResult {
    bool Ok = false;
    QString Error; // what went wrong, for the author; empty on success
};

// Told of the transfer's progress in words ("Connecting to ...", "Sending ...").
using NetStatusHandler = std::function<void(const QString &status)>;

struct SmtpMessage {
    QString Host;
    int Port = 25;
    QString User;     // empty: no login
    QString Password;
    QString From;
    QStringList To;
    QString Subject;
    QString Body;             // plain text
    QStringList Attachments;  // files, each as a base64 part under its own name
    bool RequireTls = false;  // refuse to send in clear
    int TimeoutSeconds = 120;
};

NetResult SendMail(const SmtpMessage &message, const NetStatusHandler &status = {});

struct FtpUpload {
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    QString RemoteFolder; // "Customers/ToSupport"; made when missing
    QString LocalFile;
    QString RemoteName;   // empty: the local file's name
    bool RequireTls = false;
    int TimeoutSeconds = 600;
};

NetResult FtpPutFile(const FtpUpload &upload, const NetStatusHandler &status = {});

} // namespace qv
