#include "common/mz_IniFuncs.h"

#include "platform/system/ProfileIni.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace qv {

QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    // Values come back whole: the settings hold paths, and a path here may be longer than the
    // 254 characters a Windows buffer held (a cut path names no file, so the last project,
    // say, would not be reopened).
    constexpr int kBuffer = 0;
    if (!def.isEmpty())
        return GetPrivateProfileString(section, key, def, kBuffer, file);
    const QString v = GetPrivateProfileString(section, key, QStringLiteral("Error"), kBuffer, file);
    return v == QLatin1String("Error") ? QString() : v;
}

void WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    WritePrivateProfileString(section, key, value, file);
}

int ReadIniInteger(const QString &file, const QString &section, const QString &key, int def)
{
    return GetPrivateProfileInt(section, key, def, file);
}

bool ReadIniBool(const QString &file, const QString &section, const QString &key)
{
    return GetPrivateProfileInt(section, key, -1, file) == 1;
}

void WriteIniBool(const QString &file, const QString &section, const QString &key, bool value)
{
    WriteIniString(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteIniInteger(const QString &file, const QString &section, const QString &key, int value)
{
    WriteIniString(file, section, key, QString::number(value));
}

bool ParseIniInteger(const QString &text, int *value)
{
    bool ok = false;
    qint64 v = 0;
    if (text.size() > 2 && text[0] == QLatin1Char('0') && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        const QString digits = text.mid(2);
        if (!digits.isEmpty() && digits.front() != QLatin1Char('+') && digits.front() != QLatin1Char('-'))
            v = digits.toLongLong(&ok, 16);
        // A hexadecimal value is a 32-bit pattern, as "0xFFFFFFFF" is -1.
        if (ok && v > 0xFFFFFFFFLL)
            ok = false;
        if (ok)
            v = qint32(quint32(v));
    } else {
        v = text.toLongLong(&ok, 10);
        if (ok && (v < INT_MIN || v > INT_MAX))
            ok = false;
    }
    if (ok && value)
        *value = int(v);
    return ok;
}

bool ReadBoolFromIni(const QString &file, const QString &section, const QString &key, bool def)
{
    const QString v = GetPrivateProfileString(section, key, QString(), 2048, file);
    int n = 0;
    if (!ParseIniInteger(v, &n))
        return def;
    return n != 0;
}

} // namespace qv

namespace qv {

bool WaitForIniValueChange(const QString &file, const QString &section, const QString &key, const QString &was,
                           int timeoutMs)
{
    auto changed = [&] { return ReadIniString(file, section, key, QString()) != was; };
    if (changed())
        return true;
    QEventLoop loop;
    // The folder too: a file written under a temporary name and renamed is a new file.
    QFileSystemWatcher watcher({QFileInfo(file).absolutePath()});
    if (QFileInfo::exists(file))
        watcher.addPath(file);
    auto check = [&] {
        if (QFileInfo::exists(file) && !watcher.files().contains(file))
            watcher.addPath(file);
        // A write within the cached read's millisecond and of its size would look unchanged.
        FlushProfileCache();
        if (changed())
            loop.quit();
    };
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, check);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, check);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return changed();
}

} // namespace qv
