#pragma once
// The HTML Help index file (.hhk) of an import source read into the new project's index:
// a keyword row for every keyword that names a page, and a link from the keyword to each
// page of its entry that the project has. Run after the pages exist.

#include "import/qv_HhcReader.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace qv {

class Tdm;

// One link of an index file, in file order: the keyword of an entry (its first Name), one
// of the entry's pages (the context string of a Local) and the title that page is shown with
// (the Name before the Local, else the keyword).
struct THhkLink {
    QString Keyword, ContextString, Title;
};
// The links of an index file's text, with its Local values resolved against baseFolder as
// SitemapLocalFile does. Needs no project: THhkReader stores what this gives.
// pageOfFile (SitemapFileKey -> context string, as THhcReader gives it) names the page of
// a file whose context string is not the file's name.
std::vector<THhkLink> ReadHhkLinks(const QString &text, const THtmlHelpSource &source, const QString &baseFolder,
                                   const QHash<QString, QString> *pageOfFile = nullptr);

// The links of a compiled file's binary index: its keyword tree ($WWKeywordLinks/BTree) and
// the topic tables it points into (#TOPICS, #URLTBL, #URLSTR, #STRINGS). ContextString holds
// the page's file as the compiled file names it; Title the topic's title. Out-of-range data
// ends the reading with what was read.
std::vector<THhkLink> ReadBinaryIndex(const QByteArray &btree, const QByteArray &topics, const QByteArray &urlTable,
                                      const QByteArray &urlStrings, const QByteArray &strings);

class THhkReader {
public:
    THhkReader(Tdm &dm, const THtmlHelpSource &source) : m_dm(dm), m_source(source) {}
    // ReadInHHK: false when no index file was found or the reading ended on an error
    // (logged; the rows posted stay). The keywords are renumbered in either case.
    bool Read();
    const QString &IndexFile() const { return m_file; }
    // The pages the contents reader gave the files (see THhcReader::PageOfFile).
    void SetPageOfFile(const QHash<QString, QString> &pages) { m_pageOfFile = pages; }

private:
    void Run();
    // A compiled source without an index file: its binary index, when it has one.
    bool ReadCompiledIndex();
    void PrepareStore();
    void Store(const QString &keyword, const QString &contextString, const QString &title);
    void Resequence();
    Tdm &m_dm;
    const THtmlHelpSource &m_source;
    QString m_file;
    QSet<QString> m_keywords;                    // exact keywords of Keys
    QSet<QPair<QString, QString>> m_links;       // (keyword, context string) of KeysTopics
    QHash<QString, QString> m_pages;             // folded context string -> the page's own
    QHash<QString, QString> m_pageOfFile;
};

} // namespace qv
