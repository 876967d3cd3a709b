#include "platform/net/Net.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QLocale>
#include "platform/system/CheckedFile.h"
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <atomic>
#include <map>
#include <vector>
#include <mutex>

namespace qv {

namespace {

std::atomic<int> g_globalInits{0};

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ++g_globalInits;
    });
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

int CurlGlobalInitCount() { return g_globalInits.load(); }

namespace {

// The extra certificates, parsed once per file version; the system roots come from the
// hashed certificate folder, which OpenSSL reads lazily, so a handshake parses no bundle.
struct TrustedExtra {
    QDateTime modified;
    std::vector<X509 *> certs;
    TrustedExtra() = default;
    TrustedExtra(const TrustedExtra &) = delete;
    TrustedExtra &operator=(const TrustedExtra &) = delete;
    // Freed at exit, so that a leak check of the process sees only what is really lost.
    ~TrustedExtra()
    {
        for (X509 *x : certs)
            X509_free(x);
    }
};

bool LoadExtraCertificates(const QString &caFile, std::vector<X509 *> *out, QString *error)
{
    static std::mutex lock;
    static std::map<QString, TrustedExtra> cache;
    const QFileInfo info(caFile);
    std::lock_guard<std::mutex> guard(lock);
    TrustedExtra &entry = cache[caFile];
    if (entry.certs.empty() || entry.modified != info.lastModified()) {
        for (X509 *x : entry.certs)
            X509_free(x);
        entry.certs.clear();
        QFile f(caFile);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The trusted certificates cannot be read: ") + caFile;
            return false;
        }
        const QByteArray pem = f.readAll();
        BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        while (X509 *x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
            entry.certs.push_back(x);
        BIO_free(bio);
        ERR_clear_error();
        if (entry.certs.empty()) {
            *error = QStringLiteral("The trusted certificates file holds no certificate: ") + caFile;
            return false;
        }
        entry.modified = info.lastModified();
    }
    for (X509 *x : entry.certs) {
        X509_up_ref(x);
        out->push_back(x);
    }
    return true;
}

CURLcode AddExtraCertificates(CURL *, void *sslctx, void *user)
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslctx));
    for (X509 *x : *static_cast<std::vector<X509 *> *>(user))
        X509_STORE_add_cert(store, x);
    ERR_clear_error();
    return CURLE_OK;
}

} // namespace

HttpReply HttpSend(const HttpRequest &r)
{
    HttpReply reply;
    const QUrl url(r.Url);
    if (r.Url.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty()) {
        reply.Error = QStringLiteral("No valid address is set");
        return reply;
    }
    if (!url.userInfo().isEmpty()) {
        reply.Error = QStringLiteral("An address may not carry a user name or password");
        return reply;
    }
    // A key or password never crosses the network in the clear: such a request goes to an
    // https address or nowhere, refused before any connection is made.
    bool secret = !r.User.isEmpty() || !r.Password.isEmpty();
    for (const auto &h : r.Headers)
        secret = secret || h.first.trimmed().compare("Authorization", Qt::CaseInsensitive) == 0;
    if (secret && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        reply.Error = QStringLiteral("A request that carries a key or password is sent over HTTPS only, and the address %1 is not https")
                          .arg(UrlForLog(r.Url));
        return reply;
    }
    GlobalInit();
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        reply.Error = QStringLiteral("The transfer could not be started");
        return reply;
    }
    CURL *c = curl.get();
    char errors[CURL_ERROR_SIZE] = {0};
    // Sent as the caller encoded it: the services read their own quoting (%27) from the address.
    const QByteArray address = r.Url.trimmed().toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, secret ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMax(1, r.ConnectTimeoutSeconds)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(qMax(1, r.TimeoutSeconds)));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    std::vector<X509 *> extra;
    struct Release {
        std::vector<X509 *> &certs;
        ~Release()
        {
            for (X509 *x : certs)
                X509_free(x);
        }
    } release{extra};
    if (!r.CaFile.isEmpty()) {
        if (!LoadExtraCertificates(r.CaFile, &extra, &reply.Error))
            return reply;
        curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCertificates);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &extra);
    }
    const QByteArray user = r.User.toUtf8(), password = r.Password.toUtf8();
    if (!r.User.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    SlistPtr headers;
    for (const auto &h : r.Headers) {
        QByteArray line = h.first + ": " + h.second;
        line.replace('\r', ' ').replace('\n', ' ');
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    }
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    const QByteArray method = r.Method.toUpper();
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.Body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.Body.size()));
    } else if (method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        if (!r.Body.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.Body.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.Body.size()));
        }
    }
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.Body);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *user) -> size_t {
        static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
        return size * count;
    });

    CURLcode code = CURLE_OK;
    if (!r.Poll) {
        code = curl_easy_perform(c);
    } else {
        // The multi interface lets the caller's events run between polls of the one transfer.
        CURLM *multi = curl_multi_init();
        curl_multi_add_handle(multi, c);
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (!running)
                break;
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
            r.Poll();
        }
        code = CURLE_FAILED_INIT;
        int left = 0;
        while (CURLMsg *m = curl_multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE && m->easy_handle == c)
                code = m->data.result;
        curl_multi_remove_handle(multi, c);
        curl_multi_cleanup(multi);
    }
    if (code != CURLE_OK) {
        reply.Error = ErrorText(code, errors);
        return reply;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.Status);
    if (reply.Status < 200 || reply.Status > 299) {
        reply.Error = QStringLiteral("The server answered with status %1").arg(reply.Status);
        return reply;
    }
    reply.Ok = true;
    return reply;
}

QString UrlForLog(const QString &url)
{
    QUrl u(url);
    if (!u.isValid())
        return QStringLiteral("<invalid address>");
    return u.toString(QUrl::RemoveUserInfo);
}

NetResult HttpGetFile(const HttpDownload &d, const NetProgressHandler &progress)
{
    NetResult result;
    const QUrl url(d.Url.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.Error = QStringLiteral("Not an http or https address: ") + UrlForLog(d.Url);
        return result;
    }
    if (d.TargetFile.isEmpty()) {
        result.Error = QStringLiteral("No target file");
        return result;
    }
    CheckedFile out(d.TargetFile);
    if (!out.open(QIODevice::WriteOnly)) {
        result.Error = QStringLiteral("The file cannot be written: ") + d.TargetFile;
        return result;
    }
    GlobalInit();
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        out.cancelWriting();
        result.Error = QStringLiteral("The download could not be started");
        return result;
    }
    struct State {
        CheckedFile *out;
        qint64 max;
        qint64 written = 0;
        bool tooLarge = false;
        bool writeFailed = false;
        bool cancelled = false;
        const NetProgressHandler *progress;
    } st{&out, d.MaxBytes, 0, false, false, false, &progress};
    char errors[CURL_ERROR_SIZE] = {0};
    CURL *c = curl.get();
    const QByteArray urlBytes = url.toEncoded();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(d.TimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Redirects stay on the address's own scheme: https never falls back to http.
    const QByteArray proto = scheme.toLatin1();
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, proto.constData());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, proto.constData());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(d.MaxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &st);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char *buffer, size_t size, size_t count, void *user) -> size_t {
        auto *s = static_cast<State *>(user);
        const qint64 n = qint64(size * count);
        if (s->written + n > s->max) {
            s->tooLarge = true;
            return 0;
        }
        if (s->out->write(buffer, n) != n) {
            s->writeFailed = true;
            return 0;
        }
        s->written += n;
        return size_t(n);
    });
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &st);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION,
                     +[](void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) -> int {
                         auto *s = static_cast<State *>(user);
                         if (*s->progress && !(*s->progress)(qint64(dlnow), qint64(dltotal))) {
                             s->cancelled = true;
                             return 1;
                         }
                         return 0;
                     });
    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    const QString where = UrlForLog(d.Url);
    if (st.cancelled)
        result.Error = QStringLiteral("The download was cancelled");
    else if (st.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.Error = QStringLiteral("The file at %1 is larger than %2 bytes").arg(where).arg(d.MaxBytes);
    else if (st.writeFailed)
        result.Error = QStringLiteral("The file cannot be written: ") + d.TargetFile;
    else if (code == CURLE_UNSUPPORTED_PROTOCOL)
        result.Error = QStringLiteral("The download was redirected to another kind of address: ") + where;
    else if (code != CURLE_OK)
        result.Error = ErrorText(code, errors).replace(QString::fromUtf8(urlBytes), where);
    else if (status < 200 || status > 299)
        result.Error = QStringLiteral("The server answered %1 for %2").arg(status).arg(where);
    if (!result.Error.isEmpty()) {
        out.cancelWriting();
        return result;
    }
    if (!out.commit()) {
        result.Error = QStringLiteral("The file cannot be written: ") + d.TargetFile;
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace qv
