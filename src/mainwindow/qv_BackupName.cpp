/*
 * Builds backup names from a fixed label, a project or language, a date text and sometimes a
 * reason. PathSafe runs over the finished name, so every part is cleaned alike.
 */
#include "mainwindow/qv_BackupName.h"

#include <QLocale>

namespace qv {

QString ShortDateTimeText(const QDateTime &when) { return QLocale::system().toString(when, QLocale::ShortFormat); }

namespace {
// Separators become hyphens and dots vanish: "12.05.2024 10:30" turns into "12052024 10-30".
QString PathSafe(QString name)
{
    for (QChar c : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\')})
        name.replace(c, QLatin1Char('-'));
    name.remove(QLatin1Char('.'));
    return name;
}
} // namespace

QString ShortDateLongTimeText(const QDateTime &when)
{
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TranslationBackupName(const QString &language, const QString &when)
{
    return PathSafe(QStringLiteral("Backup of Translation [") + language + QStringLiteral("] Prior to Cascade Changes ") + when);
}

QString BackupArchiveName(const QString &project, const QString &when, const QString &reason)
{
    QString name = QStringLiteral("Backup of [") + project + QStringLiteral("] ") + when;
    // Without a reason no blank is left at the end.
    if (!reason.isEmpty())
        name += QLatin1Char(' ') + reason;
    return PathSafe(name);
}

} // namespace qv
