// Clearing every shared-use lock of a project at once.
#include "data/qv_dm.h"

#include "common/qv_Log.h"

#include <QFile>

namespace qv {

bool Tdm::ClearAllLocks()
{
    bool ok = true;
    try {
        dsX.Close();
        dsX.SetConnection(&db);
        dsX.SetCommandText(QStringLiteral("select * from Multi"));
        dsX.Open();
        while (!dsX.IsEmpty())
            dsX.Delete();
        dsX.Close();
    } catch (const std::exception &e) {
        ok = false;
        SiMain().LogError(QStringLiteral("ClearAllLocks exception: ") + QString::fromUtf8(e.what()));
    }
    for (const QString &file : {TopicLockFile, PopupLockFile}) {
        if (file.isEmpty() || !QFile::exists(file))
            continue;
        // Under the lock, so that no author's read-modify-write of the file is cut in two.
        const bool removed = WithFileLock(file, [&] { return QFile::remove(file); });
        if (!removed) {
            ok = false;
            SiMain().LogError(QStringLiteral("ClearAllLocks: the lock file could not be deleted: ") + file);
        }
    }
    try {
        m_settings.Update(QStringLiteral("Multi-Users"), [](TProjectSettingsFile::Section &values) {
            bool changed = false;
            for (int i = 1; i <= 10; ++i) {
                const QString key = QStringLiteral("User%1").arg(i, 2, 10, QLatin1Char('0'));
                bool found = false;
                for (auto &[k, v] : values)
                    if (k.compare(key, Qt::CaseInsensitive) == 0) {
                        found = true;
                        changed = changed || !v.isEmpty();
                        v.clear();
                    }
                if (!found) {
                    values.emplace_back(key, QString());
                    changed = true;
                }
            }
            return changed;
        });
    } catch (const std::exception &e) {
        // The slots free themselves as authors log on again; the rest is done.
        SiMain().LogError(QStringLiteral("ClearAllLocks exception: ") + QString::fromUtf8(e.what()));
    }
    return ok;
}

} // namespace qv
