#pragma once
// Compiled HTML Help files: reading them back (entries and their bytes) and the repair of
// the two header fields that some compilers write wrongly, after which every reader opens
// the file and sees all of its directory.

#include "platform/system/Exception.h"

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>
#include <memory>

struct chmFile;

namespace qv {

class ChmError : public Exception {
public:
    using Exception::Exception;
};

// One stored entry: its path ("/images/logo.gif"), its size in bytes, and whether it is a
// folder entry ("/images/", size 0).
struct ChmEntry {
    QString Name;
    qint64 Size = 0;
    bool Folder = false;
};

class ChmFile {
public:
    // Raises ChmError when the file cannot be opened as a compiled help file.
    explicit ChmFile(const QString &path);
    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    // The names of the stored files ("/Installing.htm", "/MyHelp.hhc"), in directory order;
    // withInternal adds the internal ones ("::DataSpace/...", "#SYSTEM").
    QStringList Entries(bool withInternal = false) const;
    // The entries with their sizes and the folder entries, in directory order; withInternal
    // adds the internal ones as Entries does.
    QList<ChmEntry> EntryList(bool withInternal = false) const;
    // False when the file ends before data its directory places in it (a truncated copy):
    // its entries cannot all be read back.
    bool HoldsAllData() const;
    bool Contains(const QString &name) const;
    // Raises ChmError when there is no such entry or it cannot be read; at most maxSize bytes.
    QByteArray Read(const QString &name, qint64 maxSize = qint64(64) << 20) const;
    // The file name the context map gives for a context number ("Installing.htm"); empty
    // when the number is not mapped.
    QString FileForContextId(quint32 id) const;

private:
    ::chmFile *m_file = nullptr;
    QString m_path;
};

// What the header repair found and changed.
struct ChmRepairResult {
    bool ok = false;           // the file is a compiled help file whose header could be read
    bool changed = false;      // something was written
    bool secondGuidFixed = false;
    bool firstListingChunkFixed = false;
    int firstListingChunk = -1; // the listing chunk that has no previous chunk
    QString error;
};

// Sets the ITSF header's second GUID to the directory GUID and makes the directory's
// "first listing chunk" the chunk whose previous-chunk field is -1. Written through a
// temporary file in the same folder; a file that is no compiled help file is left alone.
ChmRepairResult RepairChmHeader(const QString &path);

// What the context-map rewrite found and changed.
struct ChmContextMapResult {
    bool ok = false;        // the file could be read (a file without a context map is ok)
    bool changed = false;   // something was written
    int numbers = 0;        // context numbers in the map
    int renamed = 0;        // numbers whose name now is the page's path inside the file
    QStringList unresolved; // names that are no file of the compiled file, left as they were
    QString error;
};

// Makes every name of the context map (#IVB and #STRINGS) the path of its page inside the
// compiled file ("Sub/a.html"), where the compiler wrote where the page lay on disk
// ("/home/x/HtmlHelp/Sub/a.html"), so that a context call finds its page. sourceFolder is the
// folder the pages were compiled from. Each such name is overwritten in place by the page's
// path (zeros fill the rest), so that the other strings keep their offsets, which other
// system files point at, and no byte of the folder's path is left in the strings; a name that
// names no page inside the file loses the folder all the same. The rewritten map is appended
// to the uncompressed section and its two directory entries point there. Written through a
// temporary file in the same folder.
ChmContextMapResult RelativeChmContextMap(const QString &path, const QString &sourceFolder);

} // namespace qv
