/*
 * Turns the directory of a compiled help file into a flat, parent-first tree and writes its
 * streams out as ordinary files. Load settles which file is read, the given one or a repaired copy
 * in the scratch folder, and fills the tree; Extract opens that same path again and hands the tree
 * to Unpack, which does the writing. Load therefore comes before Extract, and as extractors share
 * one scratch folder that Load empties, one extractor's Extract has to be finished before another
 * loads. The remaining functions make captions, hex rows and the left-out message from plain
 * values.
 */
#include "import/qv_ChmExtract.h"

#include "platform/system/CheckedFile.h"

#include "common/qv_Log.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace qv {

TTempFiles::TTempFiles() : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qv-chmview-XXXXXX")))
{
    // A failure is only logged: Folder() is then empty, and Load reads the given file without
    // trying a repair.
    if (!m_dir->isValid())
        LogMessage(QStringLiteral("The viewer's scratch folder could not be made: ") + m_dir->errorString());
}

QString TTempFiles::Folder() const { return m_dir->isValid() ? m_dir->path() + QLatin1Char('/') : QString(); }

void TTempFiles::DeleteAll()
{
    if (!m_dir->isValid())
        return;
    QDir d(m_dir->path());
    for (const QString &f : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        d.remove(f);
}

TTempFiles &TempFiles()
{
    // Made at the first call and destroyed at program exit, when QTemporaryDir removes the folder
    // with its contents.
    static TTempFiles files;
    return files;
}

// The entries "/a/x", "/b", "/a/y" give a, x, y, b with the parents -1, 0, 0, -1. A folder needs
// no entry of its own: the first path that goes through it creates its node.
std::vector<TChmNode> TChmExtractor::BuildTree(const QList<ChmEntry> &entries)
{
    // Collected as a tree first, so that a storage's elements follow it whatever the
    // directory order, then flattened parent-first.
    struct Item {
        TChmNode node;
        std::vector<int> children;
    };
    std::vector<Item> items;
    std::vector<int> top;
    QHash<QString, int> storages; // path -> item
    // Nodes refer to each other by index, not by pointer, because push_back may move the items.
    auto add = [&](int parent, const TChmNode &n) {
        items.push_back({n, {}});
        const int at = int(items.size()) - 1;
        (parent < 0 ? top : items[size_t(parent)].children).push_back(at);
        return at;
    };
    for (const ChmEntry &e : entries) {
        if (!e.Name.startsWith(QLatin1Char('/')) || e.Name == QLatin1String("/"))
            continue; // "::DataSpace/..." and the root
        QString rest = e.Name.mid(1);
        // Left on, the slash of "/images/" would split into "images" and an empty last name.
        if (e.Folder && rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        const QStringList parts = rest.split(QLatin1Char('/'));
        int parent = -1;
        QString path;
        for (int i = 0; i < parts.size(); ++i) {
            path += (i ? QStringLiteral("/") : QString()) + parts[i];
            const bool last = i == parts.size() - 1;
            if (!last || e.Folder) {
                auto found = storages.constFind(path);
                // Made before, by its own entry or by an earlier path through it: here it only
                // becomes the parent of the next part.
                if (found != storages.constEnd()) {
                    parent = *found;
                    continue;
                }
                TChmNode n;
                n.Name = parts[i];
                n.Entry = QLatin1Char('/') + path + QLatin1Char('/');
                n.Type = kChmStorage;
                n.Path = path;
                parent = add(parent, n);
                storages.insert(path, parent);
                continue;
            }
            TChmNode n;
            n.Name = parts[i];
            n.Entry = e.Name;
            n.Size = e.Size;
            n.Type = kChmStream;
            n.Path = path;
            add(parent, n);
        }
    }
    std::vector<TChmNode> out;
    out.reserve(items.size());
    // Item numbers follow the directory, output numbers the tree. A child's Parent is the place
    // its parent took in out, which is known only after the push_back.
    std::function<void(int, int)> walk = [&](int item, int parentIndex) {
        TChmNode n = items[size_t(item)].node;
        n.Parent = parentIndex;
        out.push_back(n);
        const int me = int(out.size()) - 1;
        for (int c : items[size_t(item)].children)
            walk(c, me);
    };
    for (int t : top)
        walk(t, -1);
    return out;
}

bool TChmExtractor::Load(const QString &chmFile)
{
    m_nodes.clear();
    m_lastData.clear();
    m_leftOut.clear();
    m_error.clear();
    m_readPath = chmFile;
    // m_readPath names the given file again before this deletes an earlier repaired copy, so it
    // never keeps pointing at the deleted one.
    TempFiles().DeleteAll();
    if (!QFileInfo(chmFile).isFile()) {
        m_error = QStringLiteral("The compiled help file does not exist: ") + chmFile;
        return false;
    }
    // Some compilers write two header fields that chmlib misreads; read a repaired copy
    // rather than touch the author's file.
    const QString scratch = TempFiles().Folder();
    if (!scratch.isEmpty()) {
        const QString copy = scratch + QStringLiteral("repaired.chm");
        // A copy that fails leaves the author's file to be read as it is.
        if (CopyFileChecked(chmFile, copy, nullptr, FileSync::Intermediate)) {
            // The copy is read only if the repair succeeded and changed something; otherwise it is
            // deleted and m_readPath stays on the given file.
            const ChmRepairResult r = RepairChmHeader(copy);
            if (r.ok && r.changed)
                m_readPath = copy;
            else
                QFile::remove(copy);
        }
    }
    try {
        ChmFile chm(m_readPath);
        if (!chm.HoldsAllData())
            throw ChmError(QStringLiteral("The compiled help file is cut short: ") + chmFile);
        m_nodes = BuildTree(chm.EntryList(true));
    } catch (const Exception &e) {
        // The author knows the file by its own name, not by the repaired copy's.
        m_error = QString(e.Message()).replace(m_readPath, chmFile);
        m_nodes.clear();
        return false;
    }
    return true;
}

QStringList TChmExtractor::Extract(const QString &folder, const std::function<void(const QString &)> &status)
{
    LogMessage(QStringLiteral("btnTraverseTreeClick"));
    m_leftOut.clear();
    if (m_nodes.empty()) {
        if (!QDir().mkpath(folder))
            throw Exception(QStringLiteral("Cannot create the folder ") + folder);
        return {};
    }
    // Opened anew from the path Load settled on, so a repaired copy must still be in the scratch
    // folder.
    ChmFile chm(m_readPath);
    return Unpack(m_nodes, folder, [&chm](const TChmNode &n) { return chm.Read(n.Entry, qint64(1) << 31); }, status,
                  &m_lastData, &m_leftOut);
}

QStringList TChmExtractor::Unpack(const std::vector<TChmNode> &nodes, const QString &folder,
                                  const std::function<QByteArray(const TChmNode &)> &read,
                                  const std::function<void(const QString &)> &status, QByteArray *last,
                                  QStringList *leftOut)
{
    QStringList written;
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create the folder ") + folder);
    for (const TChmNode &n : nodes) {
        // Told before the checks below, so skipped and refused elements are announced too.
        if (status)
            status(QStringLiteral("De-compiling: ") + n.Path);
        // The storage's own system streams, and everything below a storage so named.
        if (n.Path.size() <= 1 || n.Path.startsWith(QLatin1Char('$')) || n.Path.startsWith(QLatin1Char('#')))
            continue;
        // No value means the joined path would leave folder. A refused storage is only logged; its
        // streams are judged by their own paths and listed one by one.
        const std::optional<QString> target = SafeJoin(folder, n.Path);
        if (!target) {
            LogMessage(QStringLiteral("Not unpacked, the name leads outside the folder: ") + n.Path);
            if (leftOut && n.Type == kChmStream)
                leftOut->append(n.Path);
            continue;
        }
        if (n.Type == kChmStorage) {
            if (!QDir().mkpath(*target))
                throw Exception(QStringLiteral("Cannot create the folder ") + *target);
            continue;
        }
        LogMessage(*target);
        // Read before the target is opened: a stream that raises here leaves a file already at
        // that path untouched.
        const QByteArray bytes = read(n);
        if (last)
            *last = bytes;
        // A tree passed in directly may hold a stream without a node for its storage, so the
        // folder is made here as well.
        const QString parent = QFileInfo(*target).absolutePath();
        if (!QDir().mkpath(parent))
            throw Exception(QStringLiteral("Cannot create the folder ") + parent);
        // A file cut by a full disk must end the extraction, not be imported as a page.
        CheckedFile out(*target, FileSync::Intermediate);
        // The path joins the result only after the open, the full byte count and the commit have
        // all succeeded.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.commit())
            throw Exception(out.FailureMessage());
        written << *target;
    }
    return written;
}

QString ChmLeftOutMessage(const QStringList &leftOut)
{
    if (leftOut.isEmpty())
        return {};
    const QString names = leftOut.join(QStringLiteral(", "));
    if (leftOut.size() == 1)
        return QStringLiteral("1 file of the compiled help file was not unpacked, as its name leads outside the folder: ") + names;
    // The names go in with the last arg(), so a "%1" inside a file name is not taken for a place
    // marker.
    return QStringLiteral("%1 files of the compiled help file were not unpacked, as their names lead outside the folder: %2")
        .arg(leftOut.size())
        .arg(names);
}

QString ChmNodeCaption(const TChmNode &node)
{
    if (node.Type == kChmStorage)
        return node.Name;
    // The locale is fixed so that 1234 reads "1,234" whatever the system's settings are.
    return node.Name + QStringLiteral(" (") + QLocale(QLocale::English, QLocale::UnitedStates).toString(node.Size) +
           QLatin1Char(')');
}

QString ChmCaptionName(const QString &caption)
{
    if (!caption.endsWith(QLatin1Char(')')))
        return caption;
    // The last " (" is the one that counts: "plan (old).gif (12)" gives "plan (old).gif".
    const qsizetype at = caption.lastIndexOf(QLatin1String(" ("));
    return at < 0 ? caption : caption.left(at);
}

// Rounds up: 17 bytes need (17 + 15) / 16 = 2 rows, no bytes need none.
int HexDumpRowCount(const QByteArray &data) { return int((data.size() + 15) / 16); }

THexRow HexDumpRow(const QByteArray &data, int row)
{
    THexRow r;
    // Row 1 starts at byte 16 and shows the offset "000010". A short last row is not padded, and a
    // row past the end has an offset only.
    const qsizetype start = qsizetype(row) * 16;
    r.Offset = QStringLiteral("%1").arg(start, 6, 16, QLatin1Char('0')).toUpper();
    for (int i = 0; i < 16 && start + i < data.size(); ++i) {
        // Without the cast a byte from 80 hex up could come out negative where char is signed.
        const uchar b = uchar(data[start + i]);
        r.Hex += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        if (i == 3 || i == 7 || i == 11)
            r.Hex += QLatin1Char(' ');
        r.Ascii += b >= 30 ? QChar(b) : QChar(u'.');
    }
    return r;
}

} // namespace qv
