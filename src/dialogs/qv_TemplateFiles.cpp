#include "dialogs/qv_TemplateFiles.h"

#include "common/qv_generic.h"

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

} // namespace qv
