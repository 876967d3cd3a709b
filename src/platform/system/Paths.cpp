#include "platform/system/Paths.h"
#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qv {

std::optional<QString> SafeJoin(const QString &base, const QString &relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.trimmed().isEmpty() || rel.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (rel.size() >= 2 && rel[1] == QLatin1Char(':'))
        return std::nullopt;
    if (rel.contains(QChar(0)))
        return std::nullopt;
    const QString cleanBase = QDir::cleanPath(QDir(base).absolutePath());
    const QString joined = QDir::cleanPath(cleanBase + QLatin1Char('/') + rel);
    if (joined == cleanBase || !joined.startsWith(cleanBase + (cleanBase.endsWith('/') ? QString() : QStringLiteral("/"))))
        return std::nullopt;
    return joined;
}

QString SafeJoinOrThrow(const QString &base, const QString &relative)
{
    if (auto p = SafeJoin(base, relative))
        return *p;
    throw Exception(QStringLiteral("The name \"%1\" points outside the folder \"%2\"").arg(relative, base));
}

std::optional<QString> FindFileNoCase(const QString &folder, const QString &name)
{
    const auto direct = SafeJoin(folder, name);
    if (!direct)
        return std::nullopt;
    if (QFileInfo::exists(*direct))
        return direct;
    QString rel = name;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = QDir::cleanPath(QDir(folder).absolutePath());
    const QStringList parts = QDir::cleanPath(rel).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QDir dir(current);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString found;
        for (const QString &e : entries) {
            if (e == part) {
                found = e;
                break;
            }
            if (found.isEmpty() && e.compare(part, Qt::CaseInsensitive) == 0)
                found = e;
        }
        if (found.isEmpty())
            return std::nullopt;
        current += QLatin1Char('/') + found;
    }
    return current;
}

QString FileStemOfName(const QString &name)
{
    QString stem = name;
    stem.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Said once per name, not at every file made from it.
    thread_local QString told;
    if (stem != name && told != name) {
        told = name;
        LogLine(QStringLiteral("The name \"%1\" holds path characters; its files are named \"%2\"").arg(name, stem));
    }
    return stem;
}

QString IncludeTrailingSlash(const QString &folder)
{
    QString f = folder;
    // A backslash is a character of a file name here: it ends a folder's name only in a
    // folder written the Windows way, which does not exist as written.
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || (f.endsWith(QLatin1Char('\\')) && !QFileInfo::exists(f))))
        f.chop(1);
    if (f == QLatin1String("/"))
        return f;
    return f + QLatin1Char('/');
}

bool SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool SameFileBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

QString ForwardSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

} // namespace qv
