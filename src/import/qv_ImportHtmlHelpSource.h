#pragma once
// What the HTML Help import wizard reads of its source before the import: the project
// file's proposed name, title and folder and its [FILES] list, the pages among them, and
// the same proposal for a compiled file.

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

struct TImportProposal {
    QString Name, Title, Folder;
};

// Name: [OPTIONS] "Compiled file" up to its ".chm" (any case), else the file's name less its
// extension; title: [OPTIONS] "Title", else the first "TITLE=" line; folder: the file's folder.
TImportProposal ProposeFromProjectFile(const QString &hhpFile);
// Name and title: the file's name up to its ".chm" (any case); folder: the file's folder.
TImportProposal ProposeFromCompiledFile(const QString &chmFile);

// GetListOfFiles: the [FILES] lines as paths, each resolved against the project file's folder
// (a leading "..\" steps up from it, for that line only). A listed file that does not exist is
// put to confirmMissing (the path); false from it ends the reading with false, true leaves the
// file out. Lines up to the
// next section; no [FILES] section gives an empty list.
bool GetListOfFiles(const QString &hhpFile, QStringList &files, const std::function<bool(const QString &)> &confirmMissing);

// The pages of a project file's list: entries that are not .htm/.html are emptied. Returns
// the first listed page that does not exist (the wizard names it and stays), else empty;
// pages counts the pages left.
QString KeepProjectPages(QStringList &files, int *pages = nullptr);

// The pages among the files unpacked from a compiled file, in their order.
QStringList PagesOfUnpackedFiles(const QStringList &files);

} // namespace qv
