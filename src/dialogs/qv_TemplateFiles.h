#pragma once
// Page templates: a template named N is the pair "N.qvt" (the scrolling region) and
// "NNonscroll.qvt" (the non-scrolling region) in the templates folder; either may be missing.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// The template names of a folder in the order the folder lists them: files ending in "qvt"
// (any letter case) lose their last four characters when longer than five characters;
// names then longer than nine characters that end in "Nonscroll" are the second files of
// their pairs and are left out. An absent folder gives no names.
QStringList TemplateNamesInFolder(const QString &folder);
// The listing rule applied to file names.
QStringList TemplateNamesOf(const QStringList &fileNames);

// "<folder>/N.qvt" and "<folder>/NNonscroll.qvt".
QString TemplateScrollFile(const QString &folder, const QString &name);
QString TemplateNonscrollFile(const QString &folder, const QString &name);

// Where the templates authors save go: the templates folder when it can be written, else
// (an installed program's own folder) the per-user folder "My Templates" of the projects
// and settings folder, made when missing. The shipped templates stay where they are.
QString TemplatesWriteFolder(const QString &templatesFolder);
// Replaces the test of whether a folder can be written (tests run as any user); empty: the
// real one.
void SetTemplatesFolderWritableCheck(std::function<bool(const QString &folder)> check);
// The folders templates are read from, the one written to first; no folder twice.
QStringList TemplatesReadFolders(const QString &templatesFolder);
// The template names of all read folders, a name once (the written folder's wins).
QStringList TemplateNamesOfFolders(const QStringList &folders);
// The first read folder holding a file of the template (either region), else the first.
QString TemplateFolderOf(const QStringList &folders, const QString &name);

} // namespace qv
