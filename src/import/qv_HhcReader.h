#pragma once
// The HTML Help contents file (.hhc) of an import source read into the new project's pages:
// one page per contents entry, nested as the lists are nested, then a page for every listed
// file the contents do not name. Each new row carries its source file in Filename for the
// page import, which reads the text.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

class Tdm;

// What the HTML Help import wizard knows of its source when the readers run.
struct THtmlHelpSource {
    QString HhpFile;             // the project file, when importing one
    QString ChmFile;             // the compiled file, when importing one (and no project file)
    QStringList DecompiledFiles; // the files unpacked from the compiled file, in tree order
    QStringList Files;           // the files to import (the project's [FILES] or the unpacked ones)
    QString UnpackFolder;        // where the compiled file was unpacked; empty: ProjectsFolder + "~decompiled001/"
    std::function<void(const QString &)> Status; // the progress box's status line
    QString PageExtension;       // the compiled pages' extension (".htm" when empty)

    bool Compiled() const { return HhpFile.isEmpty() && !ChmFile.isEmpty(); }
    QString Unpacked() const; // UnpackFolder or its default, with a trailing "/"
    // The project file, or the compiled file's name in the unpack folder, with its last
    // three characters replaced by ext.
    QString FirstCandidate(const QString &ext) const;
};

// The sitemap file (contents or index) that the readers read: the first candidate, else
// the first unpacked file ending in ext (logged with scanLog), else the [OPTIONS] value
// optionKey of the project file. Empty when none exists.
QString FindSitemapFile(const THtmlHelpSource &source, const QString &ext, const QString &scanLog,
                        const QString &optionKey);

// A contents or index file's text: UTF-8 when it carries a byte-order mark or is valid
// UTF-8, else the charset its <meta> names, else the ANSI code page.
QString DecodeSitemapText(const QByteArray &bytes);

// The value after a parameter sequence ("="NAME" VALUE="") up to the next double quote,
// in any letter case; null when the line does not hold the sequence.
std::optional<QString> SitemapParameter(const QString &line, const QString &name);

// A Local value as the path of its file: "/" and "\" as folder separators, "%20" as blanks,
// and a relative path with a folder put in baseFolder. The file must lie inside baseFolder:
// a name from the root is looked for below it, and a value whose ".." leads out of it, or
// that names a drive, gives null (logged). An anchor must have been split off first.
std::optional<QString> SitemapLocalFile(const THtmlHelpSource &source, const QString &baseFolder, QString value);

// A Local value split at its "#": the file part and the anchor (empty when there is none).
// Generators point their sections into a chapter's file so ("controller.html#Controller").
std::pair<QString, QString> SplitLocalAnchor(const QString &value);

// A name by which two spellings of one file compare equal: the path put in baseFolder when
// relative, cleaned and case-folded.
QString SitemapFileKey(const QString &baseFolder, const QString &file);

// Whether file, once links and ".." are resolved, lies inside folder (the source's files only).
bool FileLiesInside(const QString &folder, const QString &file);

// A sitemap's lines with each list tag, parameter and object end starting a line of its own,
// as writers that put a whole entry on one line need.
QStringList SitemapTagsOnOwnLines(const QStringList &lines);

// The context string of a file: its name without folder and extension.
QString ContextStringOfFile(const QString &file);

// A sitemap's lines from its first list on: every line before the first "<UL>" (any case)
// goes, and that line keeps only what follows the tag, so that a list opened on the line of
// "<BODY>" or of its first entry is read like one whose "<UL>" stands alone. No list: no line.
void DropToFirstList(QStringList &lines);

// One entry of a contents file as the reader takes it, in file order: Parent is the index of
// the entry it lies under (-1 at the top level); a heading is an entry that a list follows.
struct THhcEntry {
    QString Title, ContextString, File;
    QString Anchor;  // the part after "#" of the Local value
    QString Refused; // the Local value, when it named a file outside the source folder
    int Parent = -1;
    bool Heading = false;
};
// The entries of a contents file's text, with its Local values resolved against baseFolder
// as SitemapLocalFile does. Needs no project: THhcReader stores what this gives.
std::vector<THhcEntry> ReadHhcEntries(const QString &text, const THtmlHelpSource &source, const QString &baseFolder);

class THhcReader {
public:
    THhcReader(Tdm &dm, const THtmlHelpSource &source) : m_dm(dm), m_source(source) {}
    // ReadInHHC2: false when no contents file was found (nothing is created) or the reading
    // ended on an error (logged; the rows posted stay).
    bool Read();
    const QString &ContentsFile() const { return m_file; }

    // What the page import and the index reader need of the reading:
    // the entries whose Local value named a file outside the source folder ("title: value");
    QStringList Refused;
    // the page of each file (SitemapFileKey -> context string);
    QHash<QString, QString> PageOfFile;
    // the anchors that other contents entries open each page at (context string -> anchors);
    QHash<QString, QStringList> AnchorsOfPage;
    // the page of a file named like the web site's home page ("index"), which got another
    // context string (file name -> context string), so that links to the file follow it.
    QHash<QString, QString> Renamed;

private:
    void Run();
    Tdm &m_dm;
    const THtmlHelpSource &m_source;
    QString m_file;
};

} // namespace qv
