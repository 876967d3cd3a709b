#include "platform/system/Secrets.h"
#include "platform/system/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

QJsonObject readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

bool writeAll(const QString &path, const QJsonObject &obj)
{
    const QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    ::chmod(QFile::encodeName(fi.absolutePath()).constData(), 0700);
    const QByteArray bytes = QJsonDocument(obj).toJson(QJsonDocument::Indented);
    // The temporary file is created with mode 0600 before anything is written into it.
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".tmp"));
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogLine(QStringLiteral("SecretStore: cannot write ") + path);
        return false;
    }
    qsizetype done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(tmp.constData());
        LogLine(QStringLiteral("SecretStore: cannot write ") + path);
        return false;
    }
    return true;
}

} // namespace

QString SecretStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quorvane/secrets.json");
}

SecretStore::SecretStore(QString path) : m_path(std::move(path)) {}

QString SecretStore::Get(const QString &key, const QString &def) const
{
    const auto obj = readAll(m_path);
    return obj.contains(key) ? obj.value(key).toString() : def;
}

bool SecretStore::Contains(const QString &key) const { return readAll(m_path).contains(key); }

bool SecretStore::Set(const QString &key, const QString &value)
{
    auto obj = readAll(m_path);
    obj.insert(key, value);
    return writeAll(m_path, obj);
}

bool SecretStore::Remove(const QString &key)
{
    auto obj = readAll(m_path);
    if (!obj.contains(key))
        return true;
    obj.remove(key);
    return writeAll(m_path, obj);
}

QStringList SecretStore::Keys() const { return readAll(m_path).keys(); }

QString SecretStore::Masked(const QString &secret) { return secret.isEmpty() ? QString() : QString(8, QLatin1Char('*')); }

} // namespace qv
