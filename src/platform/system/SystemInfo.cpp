#include "platform/system/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <chrono>
#include <pwd.h>
#include <unistd.h>

namespace qv {

QString DocumentsFolder()
{
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty())
        d = HomeFolder() + QStringLiteral("/Documents");
    return QDir::cleanPath(d);
}

QString HomeFolder() { return QDir::cleanPath(QDir::homePath()); }

QString SystemTempFolder() { return QDir::cleanPath(QDir::tempPath()); }

QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return QDir::currentPath();
    return QFileInfo(QString::fromUtf8(buf, int(n))).absolutePath();
}

QString CurrentFolder() { return QDir::cleanPath(QDir::currentPath()); }

bool SetCurrentFolder(const QString &folder) { return QDir::setCurrent(folder); }

QString UserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? qEnvironmentVariable("LOGNAME") : env;
}

QString OsName() { return QSysInfo::kernelType() == QLatin1String("linux") ? QStringLiteral("Linux") : QSysInfo::kernelType(); }

QString OsVersionText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
}

uint32_t GetTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace qv
