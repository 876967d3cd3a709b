#include "platform/net/Net.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace qv {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

QString ErrorText(CURLcode code, const char *buffer)
{
    const QString detail = QString::fromUtf8(buffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

// Header values never carry line breaks: a subject cannot add headers of its own.
QByteArray HeaderValue(const QString &text)
{
    QString clean = text;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool ascii = true;
    for (QChar c : clean)
        if (c.unicode() > 126)
            ascii = false;
    if (ascii)
        return clean.toLatin1();
    return "=?UTF-8?B?" + clean.toUtf8().toBase64() + "?=";
}

QByteArray Address(const QString &address)
{
    QString clean = address.trimmed();
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return "<" + clean.toUtf8() + ">";
}

void Common(CURL *c, const QString &user, const QString &password, bool requireTls, int timeout, char *errors)
{
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeout));
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.toUtf8().constData());
    }
}

} // namespace

NetResult SendMail(const SmtpMessage &m, const NetStatusHandler &status)
{
    NetResult result;
    auto tell = [&](const QString &s) {
        if (status)
            status(s);
    };
    if (m.Host.trimmed().isEmpty()) {
        result.Error = QStringLiteral("No mail server is set");
        return result;
    }
    if (m.To.isEmpty()) {
        result.Error = QStringLiteral("The message has no recipient");
        return result;
    }
    for (const QString &file : m.Attachments)
        if (!QFileInfo(file).isFile()) {
            result.Error = QStringLiteral("The attachment was not found: ") + file;
            return result;
        }
    GlobalInit();
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        result.Error = QStringLiteral("The mail transfer could not be started");
        return result;
    }
    char errors[CURL_ERROR_SIZE] = {0};
    CURL *c = curl.get();
    const QByteArray url = "smtp://" + QUrl::toAce(m.Host.trimmed()) + ":" + QByteArray::number(m.Port);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    Common(c, m.User, m.Password, m.RequireTls, m.TimeoutSeconds, errors);
    const QByteArray from = Address(m.From);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    SlistPtr rcpt;
    for (const QString &to : m.To)
        rcpt.reset(curl_slist_append(rcpt.release(), Address(to).constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    SlistPtr headers;
    QStringList toList;
    for (const QString &to : m.To)
        toList << QString::fromUtf8(Address(to));
    const QByteArray date =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
        QDateTime::currentDateTime().toString(QStringLiteral("t")).toLatin1();
    for (const QByteArray &h : {QByteArray("Date: ") + date, QByteArray("From: ") + from,
                                QByteArray("To: ") + HeaderValue(toList.join(QStringLiteral(", "))),
                                QByteArray("Subject: ") + HeaderValue(m.Subject)})
        headers.reset(curl_slist_append(headers.release(), h.constData()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = m.Body.toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString &file : m.Attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_filedata(part, QFile::encodeName(file).constData());
        curl_mime_filename(part, QFileInfo(file).fileName().toUtf8().constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    tell(QStringLiteral("Connecting to %1").arg(m.Host));
    tell(QStringLiteral("Sending the message"));
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        result.Error = ErrorText(code, errors);
        tell(QStringLiteral("Failed: ") + result.Error);
        return result;
    }
    tell(QStringLiteral("Sent"));
    result.Ok = true;
    return result;
}

NetResult FtpPutFile(const FtpUpload &u, const NetStatusHandler &status)
{
    NetResult result;
    auto tell = [&](const QString &s) {
        if (status)
            status(s);
    };
    if (u.Host.trimmed().isEmpty()) {
        result.Error = QStringLiteral("No file server is set");
        return result;
    }
    QFile file(u.LocalFile);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = QStringLiteral("The file cannot be read: ") + u.LocalFile;
        return result;
    }
    GlobalInit();
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        result.Error = QStringLiteral("The file transfer could not be started");
        return result;
    }
    char errors[CURL_ERROR_SIZE] = {0};
    CURL *c = curl.get();
    QByteArray path;
    for (const QString &part : u.RemoteFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            continue;
        path += QUrl::toPercentEncoding(part) + "/";
    }
    const QString name = u.RemoteName.isEmpty() ? QFileInfo(u.LocalFile).fileName() : u.RemoteName;
    path += QUrl::toPercentEncoding(name);
    const QByteArray url = "ftp://" + QUrl::toAce(u.Host.trimmed()) + ":" + QByteArray::number(u.Port) + "/" + path;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    Common(c, u.User, u.Password, u.RequireTls, u.TimeoutSeconds, errors);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, +[](char *buffer, size_t size, size_t count, void *user) -> size_t {
        auto *f = static_cast<QFile *>(user);
        const qint64 n = f->read(buffer, qint64(size * count));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    });
    tell(QStringLiteral("Uploading %1 to %2").arg(name, u.Host));
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        result.Error = ErrorText(code, errors);
        tell(QStringLiteral("Failed: ") + result.Error);
        return result;
    }
    tell(QStringLiteral("Uploaded"));
    result.Ok = true;
    return result;
}

} // namespace qv
