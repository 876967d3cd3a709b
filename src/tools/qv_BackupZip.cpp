#include "tools/qv_BackupZip.h"

#include <QFileInfo>

namespace qv {

QString BackupMomentText(const QDateTime &when, const QLocale &locale)
{
    // The long time form may carry a time zone; the name keeps hours, minutes and seconds.
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString FreeBackupArchivePath(const QString &folder, const QString &name)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    QString path = base + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".zip");
    return path;
}

} // namespace qv
