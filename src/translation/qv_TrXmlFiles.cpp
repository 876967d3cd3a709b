/*
 * Writes and reads a translation's XML files in two formats: line files, searched as plain text,
 * and document files, parsed as a tree. The save functions all go through SaveBytes, which hands
 * the bytes to the calling thread's batch or, without one, writes the file at once. A batch
 * remembers what was written, and its Commit syncs the replacements and renames them into place in
 * the order of the set. Work spread by TrXmlParallelFor runs partly on threads that do not see the
 * caller's batch, so it calls Write there and the batch's own thread calls Adopt afterwards. The
 * last part prepares documents before they are written and repairs list markers.
 */
#include "translation/qv_TrXmlFiles.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_HotImage.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVXml.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv {

namespace {

// The writer takes the root name from here, while IsOurs and TrXmlRootLine spell it out
// themselves: the three must agree, or files written here are refused when read.
const QString kRoot = QStringLiteral("topic");
const QString kCrLf = QStringLiteral("\r\n");

// ok tells an empty file from one that could not be opened, since both give empty bytes.
QByteArray ReadWholeFile(const QString &fileName, bool *ok)
{
    QFile f(fileName);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// One per thread: a worker thread finds null here even while the caller has a batch, so a file
// saved from a worker would bypass that batch.
thread_local TTrXmlFileBatch *g_batch = nullptr;

// Inside a batch the file may still be waiting under a temporary name when this returns; without
// one it is in place.
void SaveBytes(const QString &fileName, const QByteArray &bytes)
{
    if (TTrXmlFileBatch *batch = TTrXmlFileBatch::Current()) {
        batch->Add(fileName, bytes);
        return;
    }
    CheckedFile f(fileName);
    // The steps run in this order and stop at the first that fails; a short write counts as a
    // failure, so an incomplete file is never committed.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, f.errorString()));
}

// Reads errno, so it must be called before anything else that can change it.
QString Reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

// ---- writing a set of files ----

void SaveTrXmlFile(const QString &fileName, const QByteArray &bytes) { SaveBytes(fileName, bytes); }

namespace {

// Worker threads kept for the life of the program: a set makes its pages a batch at a time,
// and starting threads for every batch cost more than making the pages. One caller uses them
// at a time; another (or a nested call) meanwhile does its work alone.
class TWorkers {
public:
    static constexpr int kMaxThreads = 8; // the caller included

    // Never destroyed: the parked threads end with the program.
    static TWorkers &Instance()
    {
        static TWorkers *workers = new TWorkers;
        return *workers;
    }

    // job on the calling thread and on up to helpers workers; returns when every worker that
    // took it has finished. job must itself share out the work (it may run on none of them).
    // False, running nothing, when another caller has the workers.
    bool Run(int helpers, const std::function<void()> &job)
    {
        // m_busy is held for the whole run and keeps the job fields to one caller. m_mutex is held
        // only for short steps, because the workers need it to take the job.
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Threads are added only up to the largest number of helpers asked for so far; later
            // runs reuse them.
            for (; m_threads < helpers; ++m_threads)
                std::thread([this] { Work(); }).detach();
            // Only a pointer to the caller's function is kept, so Run must not return while a
            // worker can still reach it.
            m_job = &job;
            m_wanted = helpers;
        }
        m_start.notify_all();
        // Called without m_mutex, so that workers can start meanwhile. The job must not throw:
        // leaving here early would skip the wait below while workers still use it.
        job();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wanted = 0; // the work is shared out: a worker not started yet need not start
        // A worker lowers m_wanted and raises m_active under one hold of the mutex, so once
        // m_wanted is 0 and m_active is 0 none holds the job or can still take it.
        m_finished.wait(lock, [this] { return m_active == 0; });
        m_job = nullptr;
        return true;
    }

private:
    // The loop of one worker: wait for a wanted place, run the job unlocked, report back. A quick
    // worker may take the same job twice; the second time it finds no index left and returns at
    // once.
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // The condition is tested before sleeping, so a thread just created, which may have
            // missed the notification, still sees the places left.
            m_start.wait(lock, [this] { return m_wanted > 0; });
            --m_wanted;
            ++m_active;
            const std::function<void()> *job = m_job;
            lock.unlock();
            (*job)();
            lock.lock();
            // The last worker to finish wakes the caller, which may be waiting in Run.
            if (--m_active == 0)
                m_finished.notify_all();
        }
    }

    std::mutex m_busy, m_mutex;
    std::condition_variable m_start, m_finished;
    const std::function<void()> *m_job = nullptr;
    // Threads made so far, places of the current job not yet taken, and workers now running it.
    // All three are guarded by m_mutex.
    int m_threads = 0, m_wanted = 0, m_active = 0;
};

} // namespace

// Returns only when f has finished for each index. The order is not fixed, so results belong in a
// place of their own per index, as Commit does with its sync errors.
void TrXmlParallelFor(int n, const std::function<void(int)> &f)
{
    // hardware_concurrency may give 0 when it does not know, hence the lower bound of 1. With n =
    // 3 on 16 cores this is min(3, 8) = 3: the caller and two workers.
    const int threads = std::min(n, std::clamp(int(std::thread::hardware_concurrency()), 1, TWorkers::kMaxThreads));
    std::atomic<int> next{0};
    const std::function<void()> work = [&] {
        // The atomic increment gives each index to one thread only, and a thread that gets a short
        // task simply takes the next one.
        for (int i = next++; i < n; i = next++)
            f(i);
    };
    // Run has done the whole work when it gives true. One thread's worth of work, or workers that
    // are taken, leaves it to the plain loop here; with n = 0 that loop does nothing.
    if (threads < 2 || !TWorkers::Instance().Run(threads - 1, work))
        work();
}

// Batches nest: the inner one takes the saves of this thread until it ends and gives the place
// back to the outer one. They must therefore end on the thread that made them, in reverse order.
TTrXmlFileBatch::TTrXmlFileBatch() : m_outer(g_batch) { g_batch = this; }

TTrXmlFileBatch::~TTrXmlFileBatch()
{
    // An exception must not leave a destructor, so a failure is only logged here. Callers that
    // need to know of it call Commit themselves first.
    try {
        Commit();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TTrXmlFileBatch: ") + QString::fromUtf8(e.what()));
    }
    for (const Pending &p : m_pending)
        if (p.Replaces())
            QFile::remove(p.Written);
    g_batch = m_outer;
}

TTrXmlFileBatch *TTrXmlFileBatch::Current() { return g_batch; }

// Write comes first: when it raises, nothing has been added to the set.
void TTrXmlFileBatch::Add(const QString &fileName, const QByteArray &bytes) { Adopt(fileName, Write(fileName, bytes)); }

namespace {

// Writes bytes to the file just opened and closes it; the file is removed when that fails.
void WriteAndClose(int fd, const QByteArray &name, const QString &fileName, const QByteArray &bytes, mode_t keepMode,
                   bool startWriteback)
{
    bool ok = true;
    // write may take fewer bytes than offered: of 10 bytes it may take 4, and the next round
    // offers the other 6. An interrupted call moves nothing and is tried again; empty bytes skip
    // the loop and leave an empty file.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? n : 0;
    }
    // A keepMode of 0 leaves the mode open gave. fchmod is needed for the rest because the mode
    // passed to open is cut by the process's umask.
    if (ok && keepMode)
        ok = ::fchmod(fd, keepMode) == 0;
    if (ok && startWriteback)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); // a hint: the sync itself comes later
    // Taken before close, which may set errno anew.
    const QString why = ok ? QString() : Reason();
    // close stands first so that it also runs after a failure, and its own error counts, since
    // some file systems report a failed write only then.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(name.constData());
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, why.isEmpty() ? Reason() : why));
    }
}

// The folder part of a path as it is written, to sync the folder by.
QString FolderOf(const QString &path)
{
    // "out/p.xml" gives "out", "/p.xml" gives "/" and "p.xml" gives ".", so the result can always
    // be opened as a folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// 0 when the file (or folder) is on the disk, else the error.
int SyncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    // The error is kept before close can change errno; EIO stands in should errno be 0, since 0
    // means success to the caller.
    const int error = fd < 0 || ::fdatasync(fd) != 0 ? (errno ? errno : EIO) : 0;
    if (fd >= 0)
        ::close(fd);
    return error;
}

} // namespace

QString TTrXmlFileBatch::Write(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(fileName);
    // A file that is not there yet replaces nothing: it is made under its own name, once.
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes the test and the creation one step: of two threads making the same new file,
    // one gets the name and the other goes on to a temporary file.
    if (fd >= 0) {
        WriteAndClose(fd, name, fileName, bytes, 0, false);
        return fileName;
    }
    if (errno != EEXIST)
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, Reason()));
    // A folder in the way would only show when the file is renamed; it is told now.
    struct stat target;
    // This can fail although open found the name taken, for a link to nothing or a file removed
    // meanwhile. There are then no permissions to keep and 0 is passed on.
    const bool exists = ::stat(name.constData(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        throw Exception(QStringLiteral("The file %1 could not be written: a folder of that name is in the way").arg(fileName));
    // Beside the file, named for this process and this call (two threads may make files of
    // the same name).
    static std::atomic<quint64> serial{0};
    // The same folder means the same file system, which rename needs. For process 4021 the first
    // name for "p.xml" is "p.xml.~qv4021-0". The numbers are filled into the suffix alone, so a
    // "%1" in the file name stays as it is.
    const QString temporary = fileName + QStringLiteral(".~qv%1-%2").arg(::getpid()).arg(serial++);
    const QByteArray tempName = QFile::encodeName(temporary);
    // O_TRUNC, not O_EXCL: a leftover of an earlier process with the same number is overwritten
    // rather than being an error.
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Exception(QStringLiteral("The file %1 could not be written: %2").arg(fileName, Reason()));
    // The file it replaces keeps its permissions. Its way to the disk starts now, so that
    // the sync before it is renamed into place waits for little.
    WriteAndClose(fd, tempName, fileName, bytes, exists ? mode_t(target.st_mode & 07777) : 0, true);
    return temporary;
}

void TTrXmlFileBatch::Adopt(const QString &fileName, const QString &written) { m_pending.push_back({fileName, written}); }

void TTrXmlFileBatch::Commit()
{
    if (m_pending.empty())
        return;
    // The set is taken out before any work, so that a Commit that raises does not leave the same
    // files to be tried again.
    const std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    QStringList folders;
    for (const Pending &p : pending) {
        // Files of a set mostly share a folder, so comparing with the last one found usually
        // spares the search of the list.
        const QString folder = FolderOf(p.Target);
        if (folders.isEmpty() || (folders.constLast() != folder && !folders.contains(folder)))
            folders << folder;
    }
    // The replacements, in the order of the set. A temporary file whose name a later new
    // file took (made first on another thread) is dropped: the later file is the one kept.
    std::vector<const Pending *> replacing;
    if (std::any_of(pending.begin(), pending.end(), [](const Pending &p) { return p.Replaces(); })) {
        // Walked from the end, so that a name met here belongs to a later file. For p.xml as
        // temporary file and then as new file, the temporary one is removed. The other way round
        // it is kept and renamed over the new one.
        QSet<QString> madeLater;
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            if (!it->Replaces())
                madeLater.insert(it->Target);
            else if (madeLater.contains(it->Target))
                QFile::remove(it->Written);
            else
                replacing.push_back(&*it);
        std::reverse(replacing.begin(), replacing.end());
    }
    QStringList failed;
    if (!replacing.empty()) {
        // A replacement is on the disk before its name is. Each is synced, side by side:
        // their writing began when they were written, so most of the waiting is shared.
        std::vector<int> syncError(replacing.size(), 0);
        // Each index writes its own element, so the results need no lock.
        TrXmlParallelFor(int(replacing.size()), [&](int i) { syncError[size_t(i)] = SyncPath(replacing[size_t(i)]->Written, 0); });
        for (size_t i = 0; i < replacing.size(); ++i) {
            const Pending &p = *replacing[i];
            // Puts the sync error where Reason reads it, so that one message serves a failed sync
            // and a failed rename. A file whose sync failed is not renamed, and the old one stays.
            errno = syncError[i];
            if (errno || ::rename(QFile::encodeName(p.Written).constData(), QFile::encodeName(p.Target).constData()) != 0) {
                failed << QStringLiteral("%1 (%2)").arg(p.Target, Reason());
                QFile::remove(p.Written);
            }
        }
    }
    // The new names are durable too: one sync of each folder for the set.
    for (const QString &folder : folders)
        SyncPath(folder, O_DIRECTORY);
    // Raised last, after the other files are in place and the folders synced, and it names each
    // file that failed.
    if (!failed.isEmpty())
        throw Exception(QStringLiteral("These files could not be written: %1").arg(failed.join(QStringLiteral(", "))));
}

// ---- file names ----

QString TrXmlSectionFileName(const QString &project, const QString &language, const QString &sectionKey)
{
    return QLatin1Char('[') + project + QStringLiteral("] ") + language + QLatin1Char(' ') + LoadStrW(sectionKey) +
           QStringLiteral(".xml");
}

QString TrXmlPageFileName(bool popup, const QString &contextString)
{
    return QLatin1Char('[') + LoadStrW(popup ? QStringLiteral("IDS_POPUP") : QStringLiteral("IDS_TOPIC")) +
           QStringLiteral("] ") + contextString + QStringLiteral(".xml");
}

std::optional<QString> TrXmlPagePath(const QString &folder, bool popup, const QString &contextString)
{
    const QString name = TrXmlPageFileName(popup, contextString);
    // The bracketed prefix keeps a plain ".." from leaving; a separator in the context
    // string would still lead into another folder, so it is refused rather than followed.
    std::optional<QString> path;
    // "a/b" would make a name whose part before the slash is a folder and whose file is "b.xml".
    // The backslash is refused as well, as some platforms take it for a separator.
    if (!contextString.contains(QLatin1Char('/')) && !contextString.contains(QLatin1Char('\\')))
        path = SafeJoin(folder, name);
    if (!path)
        LogMessage(QStringLiteral("TrXmlPagePath: the page file name \"%1\" would leave the folder %2; no file for it")
                       .arg(name, folder));
    return path;
}

// ---- strict UTF-8 ----

bool DecodeUtf8Strict(const QByteArray &bytes, QString &text, qsizetype *badOffset)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // Each round checks one sequence and moves past it. E2 82 AC starts with 2, becomes 0x82 and
    // then 0x20AC, which is at least 0x800 and so valid in three bytes.
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int len = 0;
        char32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2; cp = c & 0x1F; min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3; cp = c & 0x0F; min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4; cp = c & 0x07; min = 0x10000;
        }
        // A first byte outside the ranges above (80 to C1, F5 to FF) leaves len at 0 and fails
        // here. The length test keeps the loop below inside the array.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (p[i + k] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The ranges of the first byte do not catch everything: E0 80 80 gives 0, below the 0x800
        // of three bytes; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
        ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            if (badOffset)
                *badOffset = i;
            return false;
        }
        i += len;
    }
    // Reached only when every sequence passed, so fromUtf8 has nothing to replace. On failure text
    // is left as it was.
    text = QString::fromUtf8(bytes);
    return true;
}

// ---- line files ----

QString TrXmlUnescapeText(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The longest references for the last code point, "&#x10FFFF;" and "&#1114111;", have
        // their semicolon 9 places after the "&", so a farther one than 10 belongs to other text.
        const qsizetype semi = text.at(i) == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        if (semi < 0 || semi - i > 10) {
            out += text.at(i);
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
        char32_t code = 0;
        if (name == u"lt")
            code = '<';
        else if (name == u"gt")
            code = '>';
        else if (name == u"amp")
            code = '&';
        else if (name == u"quot")
            code = '"';
        else if (name == u"apos")
            code = '\'';
        else if (name.startsWith(u'#')) {
            bool ok = false;
            const uint n = name.startsWith(u"#x") || name.startsWith(u"#X") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // 0 is refused because code 0 means "not recognised" below. Surrogates and values past
            // the last code point are no characters either.
            if (ok && n > 0 && n <= 0x10FFFF && (n < 0xD800 || n > 0xDFFF))
                code = char32_t(n);
        }
        // Only the "&" is copied, not the whole span, so an escape inside it is still found:
        // "&x&lt;" becomes "&x<".
        if (!code) {
            out += text.at(i);
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        // Moving past the semicolon means a result is not read again: "&amp;lt;" gives "&lt;" and
        // not "<".
        i = semi;
    }
    return out;
}

// The reader searches for this very string and uses its length, so a change here also changes
// which files it knows as its own.
QString TrXmlDeclarationLine() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"); }

QString TrXmlRootLine(const QString &project, const QString &language)
{
    return QStringLiteral("<topic project=\"") + project + QStringLiteral("\" language=\"") + language +
           QStringLiteral("\">");
}

TTrXmlLineFileWriter::TTrXmlLineFileWriter(QString project, QString language)
    : m_project(std::move(project)), m_language(std::move(language))
{
}

void TTrXmlLineFileWriter::AddEntry(const QString &element, const QString &id, const QString &text)
{
    QString t = text;
    if (element == QLatin1String("string"))
        t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    // The order matters. All breaks first become a single LF, then each LF becomes CR LF:
    // "a\r\nb\rc" turns into "a\nb\nc" and then "a\r\nb\r\nc". Without the first step a CR LF
    // would count as two breaks.
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), kCrLf);
    // isNull, not isEmpty: an empty but non-null id still writes the attribute. EntryFrom builds
    // its tag in the same way and must stay in step.
    const QString open = id.isNull() ? QLatin1Char('<') + element + QLatin1Char('>')
                                     : QLatin1Char('<') + element + QStringLiteral(" id=\"") + id + QStringLiteral("\">");
    m_lines << open + t + QStringLiteral("</") + element + QLatin1Char('>');
}

// Builds the whole file anew from the entries so far, so it can be called again after more are
// added. No line break follows the last line.
QByteArray TTrXmlLineFileWriter::Bytes() const
{
    QStringList lines;
    lines << TrXmlDeclarationLine() << TrXmlRootLine(m_project, m_language) << m_lines << QStringLiteral("</topic>");
    return QByteArray("\xEF\xBB\xBF") + lines.join(kCrLf).toUtf8();
}

void TTrXmlLineFileWriter::SaveToFile(const QString &fileName) const { SaveBytes(fileName, Bytes()); }

TrXmlFileStatus TTrXmlLineFileReader::LoadFromFile(const QString &fileName, const QString &project,
                                                   const QString &language)
{
    m_refusal.clear();
    // Refused by its size before it is read: no translation's line file comes near the bound.
    if (const QFileInfo fi(fileName); fi.isFile() && fi.size() > kMaxTrXmlLineFileBytes) {
        m_text.clear();
        m_refusal = QStringLiteral("%1 holds %2 bytes, more than the %3 a translation's line file can hold")
                        .arg(fileName)
                        .arg(fi.size())
                        .arg(kMaxTrXmlLineFileBytes);
        LogMessage(QStringLiteral("TrXmlLineFile: ") + m_refusal);
        return TrXmlFileStatus::TooLarge;
    }
    bool ok = false;
    const QByteArray bytes = ReadWholeFile(fileName, &ok);
    // A missing file and a folder of that name are passed by the size test above and end here,
    // when opening fails.
    if (!ok) {
        m_text.clear();
        return TrXmlFileStatus::Missing;
    }
    return Load(bytes, project, language, fileName);
}

TrXmlFileStatus TTrXmlLineFileReader::Load(const QByteArray &bytes, const QString &project, const QString &language,
                                           const QString &fileName)
{
    // Cleared first, so that after a refused load Entry finds nothing instead of an entry of the
    // file read before.
    m_text.clear();
    m_refusal.clear();
    const QString name = fileName.isEmpty() ? QStringLiteral("the file") : fileName;
    const auto tooLarge = [&](const QString &why) {
        m_refusal = why;
        LogMessage(QStringLiteral("TrXmlLineFile: ") + why);
        return TrXmlFileStatus::TooLarge;
    };
    // Tested here too, since Load can be given bytes that did not come through LoadFromFile.
    if (bytes.size() > kMaxTrXmlLineFileBytes)
        return tooLarge(QStringLiteral("%1 holds %2 bytes, more than the %3 a translation's line file can hold")
                            .arg(name)
                            .arg(bytes.size())
                            .arg(kMaxTrXmlLineFileBytes));
    // Every line, before any of it is decoded or searched.
    qsizetype line = 1;
    // Lines are counted from 1 for the message. A last line without a break ends at the size, and
    // at then moves beyond it, which ends the loop. A text with breaks inside is measured line by
    // line.
    for (qsizetype at = 0; at < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        if (end - at > kMaxTrXmlLineBytes)
            return tooLarge(QStringLiteral("%1: line %2 holds %3 bytes, more than the %4 a translation's entry can hold")
                                .arg(name)
                                .arg(line)
                                .arg(end - at)
                                .arg(kMaxTrXmlLineBytes));
        at = end + 1;
    }
    QString text;
    qsizetype bad = 0;
    if (!DecodeUtf8Strict(bytes, text, &bad)) {
        LogMessage(QStringLiteral("TrXmlLineFile: %1 is not valid UTF-8 (byte offset %2); not one of our files")
                       .arg(fileName.isEmpty() ? QStringLiteral("the file") : fileName)
                       .arg(bad));
        return TrXmlFileStatus::NotOurs;
    }
    // Our declaration, or a UTF-8 declaration of version 1.0 as XML tools write it when a
    // translator's tool saved the file again (other quotes, spacing, a standalone mark).
    qsizetype decl = text.indexOf(TrXmlDeclarationLine(), 0, Qt::CaseInsensitive);
    // Meaningful only when decl was found; otherwise the match below sets both, or the load ends.
    qsizetype declEnd = decl + TrXmlDeclarationLine().size();
    // Stays false when the declaration is exactly ours, and then only "string" texts are
    // unescaped. The tool's form makes EntryFrom unescape every element.
    m_savedByXmlTool = false;
    if (decl < 0) {
        static const QRegularExpression tool(
            QStringLiteral("<\\?xml\\s+version\\s*=\\s*([\"'])1\\.0\\1\\s+encoding\\s*=\\s*([\"'])utf-8\\2"
                           "(\\s+standalone\\s*=\\s*([\"'])(yes|no)\\4)?\\s*\\?>"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = tool.match(text);
        if (m.hasMatch()) {
            decl = m.capturedStart();
            declEnd = m.capturedEnd();
            m_savedByXmlTool = true;
        }
    }
    if (decl < 0)
        return TrXmlFileStatus::NotOurs;
    // The whole line must match apart from letter case, up to its ">". A tool that reorders the
    // attributes or adds one therefore also ends in this status.
    if (text.indexOf(TrXmlRootLine(project, language), declEnd, Qt::CaseInsensitive) < 0)
        return TrXmlFileStatus::OtherProjectOrLanguage;
    m_text = text;
    return TrXmlFileStatus::Ok;
}

std::optional<QString> TTrXmlLineFileReader::Entry(const QString &element, const QString &id) const
{
    qsizetype from = 0;
    return EntryFrom(element, id, from);
}

std::optional<QString> TTrXmlLineFileReader::EntryFrom(const QString &element, const QString &id, qsizetype &from) const
{
    // The closing quotation mark and ">" belong to the searched tag, so id 5 never finds 50.
    const QString open = id.isNull() ? QLatin1Char('<') + element + QLatin1Char('>')
                                     : QLatin1Char('<') + element + QStringLiteral(" id=\"") + id + QStringLiteral("\">");
    const QString close = QStringLiteral("</") + element + QLatin1Char('>');
    // The match runs over the whole text, not line by line, so an entry whose text has line breaks
    // is found too.
    const qsizetype start = m_text.indexOf(open, from, Qt::CaseInsensitive);
    if (start < 0)
        return std::nullopt;
    const qsizetype textStart = start + open.size();
    const qsizetype end = m_text.indexOf(close, textStart, Qt::CaseInsensitive);
    if (end < 0)
        return std::nullopt;
    // Changed only on success: after a missing entry the caller's offset still stands where it
    // was.
    from = end + close.size();
    QString text = m_text.mid(textStart, end - textStart);
    if (m_savedByXmlTool)
        return TrXmlUnescapeText(text);
    // The reverse of AddEntry's one escape. A text "A &amp; B" is stored as "A &amp;amp; B", and
    // replacing once gives it back.
    if (element.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0)
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")); // once: a resulting "&amp;" stays
    return text;
}

// ---- document files ----

QByteArray WriteTrXmlDocumentFile(const QList<QPair<QString, QString>> &rootAttributes,
                                  const std::vector<TTrXmlChildOut> &children)
{
    RVXmlTextWriter w;
    w.writeStartDocument();
    w.writeCharacters(QStringLiteral("\n"));
    w.writeStartElement(kRoot);
    for (const auto &a : rootAttributes)
        w.writeAttribute(a.first, a.second);
    for (const TTrXmlChildOut &c : children) {
        w.writeCharacters(QStringLiteral("\n  "));
        w.writeStartElement(c.Name);
        // Without a document nothing is written between the tags, not even a line break, and Read
        // then leaves HasDocument false.
        if (c.Doc) {
            RVXml::WriteXml(*c.Doc, w, 2);
            w.writeCharacters(QStringLiteral("\n  "));
        }
        w.writeEndElement();
    }
    w.writeCharacters(QStringLiteral("\n"));
    w.writeEndElement();
    w.writeEndDocument();
    if (w.hasError())
        throw Exception(QStringLiteral("The XML file could not be built."));
    return w.ToUtf8();
}

void SaveTrXmlDocumentFile(const QString &fileName, const QList<QPair<QString, QString>> &rootAttributes,
                           const std::vector<TTrXmlChildOut> &children)
{
    SaveBytes(fileName, WriteTrXmlDocumentFile(rootAttributes, children));
}

TTrXmlDocumentFile TTrXmlDocumentFile::Read(const QByteArray &xml)
{
    TTrXmlDocumentFile file;
    QXmlStreamReader r(xml);
    int t = RVXml::NextToken(r);
    // Whitespace before the root is skipped; anything else there that is not the root is an error.
    while (t == QXmlStreamReader::StartDocument || (t == QXmlStreamReader::Characters && r.isWhitespace()))
        t = RVXml::NextToken(r);
    if (t != QXmlStreamReader::StartElement)
        RVXml::Fail(r, QStringLiteral("no root element"));
    file.RootName = r.name().toString();
    for (const QXmlStreamAttribute &a : r.attributes())
        file.Attributes.append({a.qualifiedName().toString(), a.value().toString()});
    // The name and attributes are filled in by now but Children is empty, so the caller must ask
    // IsOurs before it takes a missing child for a fault of the file.
    if (!file.IsOurs())
        return file;
    for (;;) {
        t = RVXml::NextToken(r);
        if (t == QXmlStreamReader::EndElement)
            break;
        if (t == QXmlStreamReader::Characters) {
            if (!r.isWhitespace())
                RVXml::Fail(r, QStringLiteral("text where none belongs"));
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            RVXml::Fail(r, QStringLiteral("unexpected end of the file"));
        TTrXmlChildIn child;
        child.Name = r.name().toString();
        // Each child gets a style sheet of its own, so the styles read for one page do not mix
        // with those of another.
        child.Doc = RVDocument(std::make_shared<RVStyle>());
        for (;;) {
            t = RVXml::NextToken(r);
            if (t == QXmlStreamReader::EndElement)
                break;
            if (t == QXmlStreamReader::Characters && r.isWhitespace())
                continue;
            // HasDocument is part of the test so that a second document in the same element is
            // refused rather than read over the first.
            if (t != QXmlStreamReader::StartElement || r.name() != RVXml::kDocumentElement || child.HasDocument)
                RVXml::Fail(r, QStringLiteral("<%1> holds something other than one document").arg(child.Name));
            RVXml::ReadXml(r, child.Doc);
            child.HasDocument = true;
        }
        file.Children.push_back(std::move(child));
    }
    // The tree is complete here, but the rest is still read, so that text or a second element
    // after the root makes the file fail.
    for (t = RVXml::NextToken(r); t != QXmlStreamReader::EndDocument; t = RVXml::NextToken(r))
        if (!(t == QXmlStreamReader::Characters && r.isWhitespace()))
            RVXml::Fail(r, QStringLiteral("data after the root element"));
    return file;
}

TTrXmlDocumentFile TTrXmlDocumentFile::ReadFromFile(const QString &fileName)
{
    bool ok = false;
    const QByteArray bytes = ReadWholeFile(fileName, &ok);
    if (!ok)
        throw Exception(QStringLiteral("The file %1 could not be read.").arg(fileName));
    return Read(bytes);
}

// Gives a null string when the attribute is absent, which isNull tells from an empty value.
QString TTrXmlDocumentFile::Attribute(const QString &name) const
{
    for (const auto &a : Attributes)
        if (a.first == name)
            return a.second;
    return QString();
}

// The first child of that name wins. The pointer leads into Children and is good only until that
// vector changes or the file object goes.
const TTrXmlChildIn *TTrXmlDocumentFile::Child(const QString &name) const
{
    for (const TTrXmlChildIn &c : Children)
        if (c.Name == name)
            return &c;
    return nullptr;
}

TTrXmlChildIn *TTrXmlDocumentFile::Child(const QString &name)
{
    // Both overloads share one search. Casting const away is allowed because this object is itself
    // not const.
    return const_cast<TTrXmlChildIn *>(std::as_const(*this).Child(name));
}

// ---- documents ----

namespace {

// Calls f on the document and then on every table cell's document, at any depth of nesting. f runs
// on the outer one first; table positions without a cell are skipped.
template <typename F>
void ForEachDocument(RVDocument &doc, const F &f)
{
    f(doc);
    for (RVItem &item : doc.Items())
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        ForEachDocument(cell->Doc, f);
}

} // namespace

void ConvertDocumentToUnicode(RVDocument &doc)
{
    ForEachDocument(doc, [](RVDocument &d) {
        for (RVTextStyle &s : d.Style().TextStyles)
            s.Unicode = true;
    });
}

void HotImageNoPictureAction(RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad)
        return;
    // The cast gives null for other controls and for a null pointer, so both pass through
    // untouched.
    if (auto *image = dynamic_cast<TqvHotImage *>(control))
        image->Picture = QImage();
}

void ClearHotImagePictures(RVDocument &doc)
{
    ForEachDocument(doc, [](RVDocument &d) {
        // Reuses the load action by naming the action it reacts to, so that loading and clearing
        // drop the same thing.
        for (int i = 0; i < d.ItemCount(); ++i)
            if (RVControl *c = d.GetItem(i).Control.get())
                HotImageNoPictureAction(rvcaAfterRVFLoad, i, c);
    });
}

RVDocument PrepareDocumentForTrXml(const RVDocument &doc, bool toUnicode)
{
    RVLoadOptions load;
    load.OnControlAction = &HotImageNoPictureAction;
    // The copy is made by saving and reading back, because the action that drops the pictures runs
    // on reading. The document passed in keeps its own.
    RVDocument copy = RVStream::ReadRVF(RVStream::SaveRVF(doc), doc.Style(), nullptr, load);
    // Before the conversion, so that only styles still in use are converted.
    copy.DeleteUnusedStyles(true, true, true);
    if (toUnicode)
        ConvertDocumentToUnicode(copy);
    return copy;
}

bool RepairListBullets(RVStyle &style)
{
    // U+00B7 is C2 B7 in UTF-8, and those bytes taken as one character each give U+00C2 U+00B7,
    // the first entry. U+00FC is C3 BC and gives the third.
    static const std::pair<QString, QChar> kRepairs[] = {
        {QStringLiteral("\u00C2\u00B7"), QChar(0x00B7)},
        {QStringLiteral("\u00C2\u00A7"), QChar(0x00A7)},
        {QStringLiteral("\u00C3\u00BC"), QChar(0x00FC)},
    };
    bool changed = false;
    for (RVListStyle &list : style.ListStyles)
        for (RVListLevel &level : list.Levels) {
            if (level.ListType != rvlstBullet)
                continue;
            // The whole marker must equal a broken form; one with other characters around it is
            // left alone. A repaired marker is a single character and matches no entry, so a
            // second call changes nothing.
            for (const auto &[broken, fixed] : kRepairs)
                if (level.FormatString == broken) {
                    level.FormatString = QString(fixed);
                    changed = true;
                }
        }
    return changed;
}

} // namespace qv
