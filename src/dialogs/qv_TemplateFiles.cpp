#include "dialogs/qv_TemplateFiles.h"

#include "common/qv_generic.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace qv {

QStringList TemplateNamesOf(const QStringList &fileNames)
{
    QStringList names;
    for (const QString &file : fileNames) {
        if (!file.toLower().endsWith(QLatin1String("qvt")))
            continue;
        QString name = file;
        if (name.size() > 5)
            name.chop(4);
        if (name.size() > 9 && name.endsWith(QLatin1String("Nonscroll")))
            continue;
        names.append(name);
    }
    return names;
}

QStringList TemplateNamesInFolder(const QString &folder)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    ListFilesInFolderWithExtension(folder + QStringLiteral("/*.qvt"), QStringLiteral("qvt"), files);
    return TemplateNamesOf(files);
}

QString TemplateScrollFile(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".qvt");
}

QString TemplateNonscrollFile(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral("Nonscroll.qvt");
}

namespace {
// Whether a file can be made in the folder: the permission bits alone do not tell (a
// read-only mount, another owner's folder with group rights).
std::function<bool(const QString &)> &WritableCheck()
{
    static std::function<bool(const QString &)> check;
    return check;
}

bool CanWriteIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    if (WritableCheck())
        return WritableCheck()(folder);
    QTemporaryFile probe(folder + QStringLiteral("/.qvwrite.XXXXXX"));
    return probe.open();
}
} // namespace

void SetTemplatesFolderWritableCheck(std::function<bool(const QString &folder)> check) { WritableCheck() = std::move(check); }

QString TemplatesWriteFolder(const QString &templatesFolder)
{
    const QString folder = QDir::cleanPath(templatesFolder);
    if (!templatesFolder.isEmpty() && (CanWriteIn(folder) || (!QFileInfo::exists(folder) && QDir().mkpath(folder))))
        return folder;
    const QString user = QDir::cleanPath(ProjectsFolder + QStringLiteral("/My Templates"));
    QDir().mkpath(user);
    return user;
}

QStringList TemplatesReadFolders(const QString &templatesFolder)
{
    QStringList folders{TemplatesWriteFolder(templatesFolder)};
    const QString shipped = QDir::cleanPath(templatesFolder);
    if (!templatesFolder.isEmpty() && !folders.contains(shipped))
        folders << shipped;
    return folders;
}

QStringList TemplateNamesOfFolders(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders)
        for (const QString &name : TemplateNamesInFolder(folder))
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    if (folders.size() > 1)
        names.sort(Qt::CaseInsensitive);
    return names;
}

QString TemplateFolderOf(const QStringList &folders, const QString &name)
{
    for (const QString &folder : folders)
        if (QFileInfo::exists(TemplateScrollFile(folder, name)) || QFileInfo::exists(TemplateNonscrollFile(folder, name)))
            return folder;
    return folders.isEmpty() ? QString() : folders.front();
}

} // namespace qv
