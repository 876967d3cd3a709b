#pragma once
// Mail and file transfer through libcurl: a message with attachments by SMTP, a file by
// passive FTP. TLS is used whenever the server offers it. Passwords go to libcurl only:
// never into a URL, a status text, an error text or the log.

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QList>
#include <QPair>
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

// Told of a download's progress: bytes so far and the total when the server gave one (0
// otherwise). Returning false cancels the transfer.
using NetProgressHandler = std::function<bool(qint64 done, qint64 total)>;

struct HttpDownload {
    QString Url;            // http:// or https://; TLS certificates are verified
    QString TargetFile;     // replaced only by a complete body
    qint64 MaxBytes = qint64(64) << 20;
    int TimeoutSeconds = 120;
};

// Fetches one file. A non-2xx answer, a redirect to another scheme, a body over the limit, a
// cancel or a cut transfer is a failure, and leaves neither the target nor a partial file:
// the body goes to a temporary file beside the target, renamed into place when complete.
// Error texts never hold the URL's user name or password.
NetResult HttpGetFile(const HttpDownload &download, const NetProgressHandler &progress = {});
// The URL as it may be logged: without user name and password.
QString UrlForLog(const QString &url);

// One HTTP(S) exchange. TLS 1.2 or later, peer and host verified against the system roots
// plus the certificates of CaFile; a failed verification is an error. The credentials go to
// libcurl's basic authentication only.
struct HttpRequest {
    QByteArray Method = "GET";
    QString Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    QString User;      // empty: no authentication
    QString Password;
    QString CaFile;    // PEM certificates trusted besides the system roots; empty: none
    int ConnectTimeoutSeconds = 15;
    int TimeoutSeconds = 60;
    // Called between polls of the transfer (about every 50 ms), so that a window's events run.
    std::function<void()> Poll;
};

struct HttpReply {
    bool Ok = false;   // the exchange completed with a status of 200 to 299
    long Status = 0;   // 0 when no reply arrived
    QByteArray Body;
    QString Error;     // empty on success; never holds the credentials
};

HttpReply HttpSend(const HttpRequest &request);

// How often libcurl's process-wide initialisation has run (once at most).
int CurlGlobalInitCount();

} // namespace qv
