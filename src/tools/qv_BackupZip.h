#pragma once
// Names of backup archives: the moment with seconds, and a free name in the folder, so that
// a backup never replaces an archive that is there already.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv {

// Short date and long time (with seconds) in the locale's forms.
QString BackupMomentText(const QDateTime &when, const QLocale &locale = QLocale::system());
// folder + "/" + name + ".zip", or with " 2", " 3" … before ".zip" when that file exists.
QString FreeBackupArchivePath(const QString &folder, const QString &name);

} // namespace qv
