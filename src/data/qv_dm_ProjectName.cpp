// Renaming the open project: the files beside the project that carry its name (the settings
// file with the authors' slots, the page-lock files) follow the new name, and only while no
// other author works in the project, whose window would go on using the old names.
#include "data/qv_dm.h"

#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "platform/system/ProfileIni.h"

#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {

// Moves one file to the name it has under the new project name. A file already standing
// under that name is not replaced (it may be another project's of that name in the folder).
void FollowName(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty() || from == to || !QFileInfo::exists(from))
        return;
    if (QFileInfo::exists(to)) {
        SiMain().LogWarning(QStringLiteral("Rename Project: %1 stays, as %2 already exists").arg(from, to));
        return;
    }
    if (!QFile::rename(from, to))
        SiMain().LogError(QStringLiteral("Rename Project: %1 could not be renamed to %2").arg(from, to));
}

} // namespace

bool Tdm::RenameProject(const QString &newName, const std::function<void()> &storeName)
{
    // The same name again changes no file: nothing to keep from the other authors.
    if (newName == m_host.fldProject) {
        storeName();
        return true;
    }
    const QString settings = m_settings.FileName();
    bool renamed = false;
    auto work = [&] {
        // The other authors' slots are in the file this lock guards: none can log on between
        // the look and the move.
        if (AnotherAuthorHasProjectOpen())
            return true;
        const QString oldTopics = TopicLockFile, oldPopups = PopupLockFile;
        storeName();
        const QString newSettings = ProjectSettingsFileName();
        FollowName(settings, newSettings);
        FollowName(oldTopics, ProjectNamedFile(QStringLiteral(".TopicLocks")));
        FollowName(oldPopups, ProjectNamedFile(QStringLiteral(".PopupLocks")));
        m_settings.SetFileName(newSettings);
        TopicLockFile = ProjectNamedFile(QStringLiteral(".TopicLocks"));
        PopupLockFile = ProjectNamedFile(QStringLiteral(".PopupLocks"));
        FlushProfileCache();
        renamed = true;
        return true;
    };
    // A lock another author's window holds past its wait counts as the project in use.
    if (settings.isEmpty())
        work();
    else
        WithFileLock(settings, work);
    return renamed;
}

} // namespace qv
