#pragma once
// Reading a compiled HTML Help file as a tree of storages (folders) and streams (files), and
// unpacking its streams into a folder as ordinary files. The viewer shows the tree; the
// HTML Help import unpacks through it without showing anything.
//
//   TChmExtractor x;
//   x.Load("Guide.chm");                      // an unreadable file gives an empty tree
//   QStringList files = x.Extract(folder, status);

#include "platform/chm/Chm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

constexpr int kChmStorage = 1;
constexpr int kChmStream = 2;

struct TChmNode {
    QString Name;     // the element's own name ("logo.gif")
    QString Entry;    // its entry path inside the file ("/images/logo.gif"), for reading
    qint64 Size = 0;  // bytes, for a stream
    int Type = kChmStream;
    int Parent = -1;  // index of the parent node, -1 at the top level
    QString Path;     // names from the top down joined by "/" ("images/logo.gif")
};

// The program's scratch folder of the viewer: private to this run (another user cannot
// make it first) and removed at exit. DeleteAll deletes its files, not its sub-folders.
class TTempFiles {
public:
    TTempFiles();
    QString Folder() const; // with a trailing "/"; empty when it could not be made
    void DeleteAll();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
TTempFiles &TempFiles();

class TChmExtractor {
public:
    // Reads the tree of the file; false with Error() set when it cannot be opened (the tree
    // is then empty). A file whose header needs the repair is read from a repaired copy in
    // the scratch folder; the file itself is never changed.
    bool Load(const QString &chmFile);
    // The tree in index order: a parent before its children, children in directory order.
    const std::vector<TChmNode> &Nodes() const { return m_nodes; }
    const QString &Error() const { return m_error; }
    const QString &FileRead() const { return m_readPath; }

    // Builds the tree from entry names as the file lists them ("/images/logo.gif"); the
    // "::" entries are left out, the "#" and "$" system streams kept (they are not unpacked).
    static std::vector<TChmNode> BuildTree(const QList<ChmEntry> &entries);

    // Unpacks every stream into folder, creating it; status is told "De-compiling: " and
    // the path of each element. Returns the files written, in tree order. A name that would
    // lead outside folder is logged and written nowhere. Raises ChmError when a stream cannot
    // be read and qv::Exception when a file cannot be written.
    QStringList Extract(const QString &folder, const std::function<void(const QString &)> &status = {});

    // The same over any tree, reading each stream through read.
    // The streams left out because their names lead outside the folder go to leftOut.
    static QStringList Unpack(const std::vector<TChmNode> &nodes, const QString &folder,
                              const std::function<QByteArray(const TChmNode &)> &read,
                              const std::function<void(const QString &)> &status, QByteArray *last = nullptr,
                              QStringList *leftOut = nullptr);

    // The bytes of the stream read last (the hex dump's data).
    const QByteArray &LastData() const { return m_lastData; }
    // The streams the last Extract left out, their names leading outside the folder.
    const QStringList &LeftOut() const { return m_leftOut; }

private:
    std::vector<TChmNode> m_nodes;
    QString m_readPath, m_error;
    QByteArray m_lastData;
    QStringList m_leftOut;
};

// The author's message for streams an unpacking left out; empty when none was.
QString ChmLeftOutMessage(const QStringList &leftOut);

// "images" for a storage, "logo.gif (1,234)" for a stream.
QString ChmNodeCaption(const TChmNode &node);
// A caption without the size suffix the viewer added: the text from the last " (" on,
// when the caption ends with ")".
QString ChmCaptionName(const QString &caption);

// The hex dump: 16 bytes a row.
struct THexRow {
    QString Offset, Hex, Ascii;
};
int HexDumpRowCount(const QByteArray &data);
THexRow HexDumpRow(const QByteArray &data, int row);

} // namespace qv
