#pragma once
// The names of backups made without a dialog.

#include <QDateTime>
#include <QString>

namespace qv {

// The date and time in the system's short date-time format.
QString ShortDateTimeText(const QDateTime &when);
// "Backup of [" + project + "] " + when (+ " " + reason); ":", "/" and "\" become "-" and
// dots go, so that no date or time format can make a path of it.
QString BackupArchiveName(const QString &project, const QString &when, const QString &reason);
// "Backup of Translation [" + language + "] Prior to Cascade Changes " + when, by the same rules.
QString TranslationBackupName(const QString &language, const QString &when);
// The system's short date and long time (the cascade backup's moment).
QString ShortDateLongTimeText(const QDateTime &when);

} // namespace qv
