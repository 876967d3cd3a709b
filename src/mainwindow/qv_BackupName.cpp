#include "mainwindow/qv_BackupName.h"

#include <QLocale>

namespace qv {

QString ShortDateTimeText(const QDateTime &when) { return QLocale::system().toString(when, QLocale::ShortFormat); }

QString BackupArchiveName(const QString &project, const QString &when, const QString &reason)
{
    QString name = QStringLiteral("Backup of [") + project + QStringLiteral("] ") + when;
    if (!reason.isEmpty())
        name += QLatin1Char(' ') + reason;
    for (QChar c : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\')})
        name.replace(c, QLatin1Char('-'));
    name.remove(QLatin1Char('.'));
    return name;
}

} // namespace qv
