// Checked writes through a temporary name (see the header).

#include "platform/system/CheckedFile.h"

#include "platform/system/Exception.h"
#include "platform/system/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

// Writes files under a temporary name and renames them when complete. In CheckedFile, open creates
// the temporary file, writeData and flush pass the bytes through a small buffer to the descriptor,
// and commit syncs, closes and renames; giving the file up leads to Discard, which removes it. The
// first failure is kept by Fail, which logs it, tells the living watches and makes the later steps
// refuse. The free functions near the end wrap this sequence, while CommitWrittenFile takes the
// same last steps for a file written elsewhere.
constexpr qsizetype kCheckedFileBuffer = 64 * 1024;

QMutex &CheckedFileSeamMutex()
{
    // A local static is built on first use, so a file written during another unit's static
    // initialisation already finds it ready.
    static QMutex m;
    return m;
}

CheckedFile::WriteFunction &CheckedFileSeam()
{
    static CheckedFile::WriteFunction f;
    return f;
}

QMutex &CheckedWatchMutex()
{
    static QMutex m;
    return m;
}

std::vector<WriteFailureWatch *> &CheckedWatches()
{
    static std::vector<WriteFailureWatch *> watches;
    return watches;
}

ssize_t CheckedWriteCall(int fd, const void *data, size_t count)
{
    CheckedFile::WriteFunction seam;
    {
        // The function is copied under the lock and called outside it, so a slow write does not
        // hold up other threads.
        QMutexLocker lock(&CheckedFileSeamMutex());
        seam = CheckedFileSeam();
    }
    return seam ? seam(fd, data, count) : ::write(fd, data, count);
}

// The temporary name beside the final one: hidden, and short enough for any file system.
QByteArray CheckedTempName(const QString &finalName)
{
    const QFileInfo info(finalName);
    QString base = info.fileName();
    // 60 UTF-16 units take at most 180 bytes in UTF-8. With the two dots, up to 7 random base-36
    // digits and ".part" the name stays within 194 bytes, below the usual limit of 255.
    if (QFile::encodeName(base).size() > 180)
        base = base.left(60);
    // The name lies in the final file's own folder because rename cannot move a file between file
    // systems.
    const QString name = info.absolutePath() + QStringLiteral("/.") + base + QLatin1Char('.') +
                         QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
    return QFile::encodeName(name);
}

// The folder's entry of a file that was just renamed reaches the disk only with the folder:
// without this a crash after the rename can leave the old name, or none. A file system that
// cannot sync a folder (EINVAL) has nothing to lose here.
int SyncFolderOf(const QString &fileName)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    int result = 0;
    if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS)
        result = errno;
    ::close(dir);
    return result;
}

} // namespace

QString WriteErrorText(int errnum)
{
    switch (errnum) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota is exceeded");
    case EFBIG:
        return QStringLiteral("the file is too large");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    default:
        return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

QString WriteFailureMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("The file %1 could not be written: %2").arg(fileName, reason);
}

WriteFailureWatch::WriteFailureWatch()
{
    QMutexLocker lock(&CheckedWatchMutex());
    CheckedWatches().push_back(this);
}

WriteFailureWatch::~WriteFailureWatch()
{
    // Fail holds this same mutex while it calls Add, so a watch cannot be destroyed in the middle
    // of receiving a message.
    QMutexLocker lock(&CheckedWatchMutex());
    auto &watches = CheckedWatches();
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

bool WriteFailureWatch::Failed() const
{
    QMutexLocker lock(&m_mutex);
    return !m_messages.isEmpty();
}

QStringList WriteFailureWatch::Messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QString WriteFailureWatch::FirstMessage() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages.value(0);
}

void WriteFailureWatch::Add(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    if (m_messages.size() < 100)
        m_messages << message;
}

void CheckedFile::SetWriteFunctionForTesting(WriteFunction write)
{
    QMutexLocker lock(&CheckedFileSeamMutex());
    CheckedFileSeam() = std::move(write);
}

CheckedFile::CheckedFile(const QString &fileName, FileSync sync) : m_fileName(fileName), m_sync(sync) {}

CheckedFile::~CheckedFile()
{
    if (isOpen())
        Discard();
}

QString CheckedFile::FailureMessage() const { return WriteFailureMessage(m_fileName, errorString()); }

bool CheckedFile::Fail(int errnum, const QString &reason)
{
    // Only the first failure is recorded, since later ones are often its consequences and would
    // hide the cause. The result is false in either case, so callers can return it directly. The
    // error string must be set before FailureMessage, which reads it.
    if (!m_failed) {
        m_failed = true;
        m_errno = errnum;
        setErrorString(reason.isEmpty() ? WriteErrorText(errnum) : reason);
        const QString message = FailureMessage();
        LogLine(message);
        QMutexLocker lock(&CheckedWatchMutex());
        for (WriteFailureWatch *w : CheckedWatches())
            w->Add(message);
    }
    return false;
}

void CheckedFile::OpenFailed(int errnum, const QString &reason)
{
    Fail(errnum, reason); // commit() then keeps this reason; a later open starts afresh
}

bool CheckedFile::open(OpenMode mode)
{
    if (isOpen()) {
        setErrorString(QStringLiteral("the file is open already"));
        return false;
    }
    // The same object may be opened again, so the state of the previous file is cleared first.
    m_failed = false;
    m_errno = 0;
    m_buffer.clear();
    m_filePos = m_fileSize = 0;
    if (m_fileName.isEmpty()) {
        setErrorString(QStringLiteral("no file name was given"));
        return false;
    }
    // The bytes go into a new, empty file, so reading, appending or requiring an existing file is
    // refused. ReadWrite fails here too, because it contains the ReadOnly bit.
    if (!(mode & WriteOnly) || (mode & (ReadOnly | Append | ExistingOnly))) {
        setErrorString(QStringLiteral("the file can only be written whole"));
        return false;
    }
    // A link is followed, so that the file it leads to is replaced, not the link.
    const QFileInfo given(m_fileName);
    m_finalName = given.isSymLink() ? given.symLinkTarget() : m_fileName;
    const QByteArray finalPath = QFile::encodeName(m_finalName);
    struct stat existing {};
    const bool exists = ::stat(finalPath.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        OpenFailed(EISDIR, WriteErrorText(EISDIR));
        return false;
    }
    QByteArray temp;
    int fd = -1;
    // O_EXCL refuses a name that is taken; EEXIST then draws another random name, up to 100 times.
    // Any other error ends the loop at once with errno intact for the message.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = CheckedTempName(m_finalName);
        do
            fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int errnum = errno;
        OpenFailed(errnum, WriteErrorText(errnum));
        return false;
    }
    // The new file keeps the permissions of the one it replaces.
    if (exists && S_ISREG(existing.st_mode))
        (void)::fchmod(fd, existing.st_mode & 07777);
    m_fd = fd;
    m_tempName = QFile::decodeName(temp);
    m_buffer.reserve(kCheckedFileBuffer);
    // The device counts as open only from here, so the failing returns above leave nothing to
    // discard. Unbuffered because m_buffer does that job.
    QIODevice::open(mode | Unbuffered);
    return true;
}

qint64 CheckedFile::writeData(const char *data, qint64 len)
{
    if (m_failed || m_fd < 0)
        return -1;
    if (len <= 0)
        return 0;
    // With 60000 bytes held, 10000 more would exceed 65536, so the held bytes go out first and the
    // new ones are buffered. A block of 65536 or more is written directly after that flush, which
    // keeps the order.
    if (m_buffer.size() + len > kCheckedFileBuffer && !flush())
        return -1;
    if (len < kCheckedFileBuffer) {
        m_buffer.append(data, len);
        return len;
    }
    const QByteArray big = QByteArray::fromRawData(data, len);
    m_buffer = big;
    const bool ok = flush();
    // The buffer only pointed at the caller's memory, so it must let go before returning, also
    // after a failed flush.
    m_buffer.clear();
    return ok ? len : -1;
}

bool CheckedFile::flush()
{
    if (m_fd < 0)
        return false;
    const char *p = m_buffer.constData();
    qint64 left = m_buffer.size();
    // A write may take fewer bytes than offered: if 4096 of 65536 are taken, the loop goes on with
    // the other 61440. An interrupted call is repeated.
    while (left > 0 && !m_failed) {
        const ssize_t n = CheckedWriteCall(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(errno);
        if (n == 0) // nothing taken and no error: the file system has no room
            return Fail(ENOSPC);
        p += n;
        left -= n;
        m_filePos += n;
    }
    m_fileSize = std::max(m_fileSize, m_filePos);
    m_buffer.clear();
    return !m_failed;
}

bool CheckedFile::seek(qint64 pos)
{
    // Buffered bytes belong to the old position and must be written before the descriptor moves.
    if (m_fd < 0 || pos < 0 || !flush())
        return false;
    if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0)
        return Fail(errno);
    m_filePos = pos;
    return QIODevice::seek(pos);
}

// Bytes still in the buffer count. After 1000 bytes, a seek to 0 and 4 more bytes, the size is
// still 1000.
qint64 CheckedFile::size() const { return std::max(m_fileSize, m_filePos + m_buffer.size()); }

// Each part is checked by itself, because commit calls this with the descriptor already closed but
// the temporary file still present.
void CheckedFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.isEmpty())
        ::unlink(QFile::encodeName(m_tempName).constData());
    m_tempName.clear();
    m_buffer.clear();
    QIODevice::close();
}

bool CheckedFile::commit()
{
    if (!isOpen() || m_fd < 0) {
        // After a failed open the device is closed but m_failed is set; that more exact reason is
        // kept.
        if (!m_failed)
            setErrorString(QStringLiteral("the file is not open"));
        return false;
    }
    flush();
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete content. File systems that cannot sync answer EINVAL or EROFS, which is no
    // failure.
    if (!m_failed && m_sync == FileSync::Kept && ::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        Fail(errno);
    const int fd = m_fd;
    // Cleared before the close so that Discard cannot close the number again when another thread
    // may already have it.
    m_fd = -1;
    // Some file systems, NFS among them, report a failed write only on close, so this result
    // decides about the rename too.
    if (::close(fd) != 0 && errno != EINTR)
        Fail(errno);
    if (!m_failed && ::rename(QFile::encodeName(m_tempName).constData(), QFile::encodeName(m_finalName).constData()) != 0)
        Fail(errno);
    if (!m_failed && m_sync == FileSync::Kept) {
        // commit returns false here although the final name already holds the new content. Discard
        // is not called, as the rename has used up the temporary name.
        if (const int err = SyncFolderOf(m_finalName)) {
            // The new file stands under its name; only its folder entry may not be on disk yet.
            Fail(err);
            m_tempName.clear();
            QIODevice::close();
            return false;
        }
    }
    if (m_failed) {
        Discard();
        return false;
    }
    m_tempName.clear();
    QIODevice::close();
    return true;
}

void CheckedFile::close()
{
    if (isOpen())
        Discard();
}

void CheckedFile::cancelWriting()
{
    if (!isOpen())
        return;
    Discard();
    if (!m_failed) {
        // Set without Fail, so a cancelled file reaches neither the log nor the watches and
        // ErrorNumber() stays 0; a later commit still returns false.
        m_failed = true;
        setErrorString(QStringLiteral("the writing was cancelled"));
    }
}

bool CheckedFile::WriteCopyOf(const QString &source)
{
    if (!isOpen())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(EIO, QStringLiteral("its source ") + source + QStringLiteral(" cannot be read (") + in.errorString() + QLatin1Char(')'));
    constexpr qint64 kChunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty chunk can mean the end of the file or a read error; only error() tells them
        // apart.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return Fail(EIO, QStringLiteral("its source ") + source + QStringLiteral(" cannot be read (") + in.errorString() + QLatin1Char(')'));
        // writeData has already recorded the reason through Fail.
        if (write(chunk) != chunk.size())
            return false;
    }
    return !m_failed;
}

bool CopyFileChecked(const QString &from, const QString &to, QString *error, FileSync sync)
{
    CheckedFile f(to, sync);
    // The chain stops at the first step that fails, and the destructor then removes a temporary
    // file left open.
    if (f.open(QIODevice::WriteOnly) && f.WriteCopyOf(from) && f.commit())
        return true;
    if (error)
        *error = f.FailureMessage();
    return false;
}

bool WriteFileBytes(const QString &fileName, const QByteArray &bytes, QString *error, FileSync sync)
{
    CheckedFile f(fileName, sync);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    if (error)
        *error = f.FailureMessage();
    return false;
}

void WriteFileBytesOrThrow(const QString &fileName, const QByteArray &bytes, FileSync sync)
{
    QString error;
    if (!WriteFileBytes(fileName, bytes, &error, sync))
        throw Exception(error);
}

bool CommitWrittenFile(const QString &tempName, const QString &finalName, FileSync sync, QString *error)
{
    auto fail = [&](int err) {
        if (error)
            *error = WriteFailureMessage(finalName, WriteErrorText(err));
        ::unlink(QFile::encodeName(tempName).constData());
        return false;
    };
    if (sync == FileSync::Kept) {
        // A read-only descriptor is enough: fsync writes out the file's data whichever descriptor
        // wrote it.
        const int fd = ::open(QFile::encodeName(tempName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        // errno is saved before close, which may change it.
        const int err = (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ? errno : 0;
        ::close(fd);
        if (err)
            return fail(err);
    }
    // One step: the old file stays whole until the new one replaces it.
    if (::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(finalName).constData()) != 0)
        return fail(errno);
    if (sync == FileSync::Kept)
        if (const int err = SyncFolderOf(finalName)) {
            // The fail helper is not used, since the temporary name no longer exists after the
            // rename.
            if (error)
                *error = WriteFailureMessage(finalName, WriteErrorText(err));
            return false;
        }
    return true;
}

} // namespace qv
