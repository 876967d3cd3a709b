#pragma once
// Every file the program writes goes through here. A file is written under a temporary name
// beside its final one and takes the final name only when every byte reached the file
// system; each write is checked, so a full disk is reported (naming the file) instead of
// leaving an empty or cut file, and an existing file stays as it was when the new one fails.
//
// QSaveFile cannot be trusted for this: it buffers small writes and, when the buffer fails
// to reach a full disk, commit() still reports success and renames the empty file into place.
//
// Files the author keeps (outputs, settings, project files) are synced to disk before they
// take their name; work files that a later step reads at once are written and checked the
// same way but not synced, which keeps compiles with thousands of pages fast.

#include <QIODevice>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

namespace qv {

enum class FileSync {
    Kept,         // the author keeps the file: synced to disk before it takes its name
    Intermediate, // a work file another step reads: checked and renamed, not synced
};

// The reason of a failed write as the messages give it: "the disk is full", "the disk quota
// is exceeded", "the file is too large", "the disk is read-only", else the system's text.
QString WriteErrorText(int errnum);
// "The file <fileName> could not be written: <reason>".
QString WriteFailureMessage(const QString &fileName, const QString &reason);

class CheckedFile : public QIODevice {
public:
    CheckedFile() = default;
    explicit CheckedFile(const QString &fileName, FileSync sync = FileSync::Kept);
    ~CheckedFile() override; // a file not committed is removed; the final name keeps what it had

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void SetSync(FileSync sync) { m_sync = sync; }

    // WriteOnly (Text and Truncate allowed); the temporary file is made beside the final one.
    bool open(OpenMode mode) override;
    // Writes what is buffered; false (the error kept) when the file system refuses it.
    bool flush();
    // Finishes the file and gives it the final name. False when any write failed, the sync
    // or the rename failed, or cancelWriting was called; the temporary file is then removed
    // and errorString() holds the reason. Closes the device either way.
    bool commit();
    // Gives up the file: nothing is written under the final name.
    void cancelWriting();
    // Writes the whole of the file source (open for writing already); false when it cannot be
    // read or a write failed, the failure kept as a write's is.
    bool WriteCopyOf(const QString &source);

    // The system's error number of the first failure (0 when there was none).
    int ErrorNumber() const { return m_errno; }
    // The full message for the user: WriteFailureMessage(fileName(), errorString()).
    QString FailureMessage() const;

    // Closing without commit() gives the file up, as cancelWriting does.
    void close() override;
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;

    // Test seam: replaces write(2) for every checked file (nullptr puts write(2) back).
    using WriteFunction = std::function<ssize_t(int fd, const void *data, size_t count)>;
    static void SetWriteFunctionForTesting(WriteFunction write);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool Fail(int errnum, const QString &reason = QString());
    void OpenFailed(int errnum, const QString &reason);
    void Discard();
    QString m_fileName, m_finalName, m_tempName;
    FileSync m_sync = FileSync::Kept;
    int m_fd = -1;
    int m_errno = 0;
    bool m_failed = false;
    QByteArray m_buffer;
    qint64 m_filePos = 0, m_fileSize = 0; // the descriptor's offset and the bytes written so far
};

// The whole file in one call; false with *error set to the full message.
bool WriteFileBytes(const QString &fileName, const QByteArray &bytes, QString *error = nullptr,
                    FileSync sync = FileSync::Kept);
// A file that a library wrote under tempName (an archive) takes finalName as a checked file
// takes its name: synced first when kept, renamed over the old file in one step (which stays
// whole until then), and its folder synced. False with *error set to the full message; the
// temporary file is removed when it could not take the name.
bool CommitWrittenFile(const QString &tempName, const QString &finalName, FileSync sync = FileSync::Kept,
                       QString *error = nullptr);
// The same, raising qv::Exception with that message.
void WriteFileBytesOrThrow(const QString &fileName, const QByteArray &bytes, FileSync sync = FileSync::Kept);
// A copy of from under the name to, written as every checked file is: the file that had the
// name keeps it, untouched, until the copy is complete. False with *error set to the full
// message when the source cannot be read or the copy not written.
bool CopyFileChecked(const QString &from, const QString &to, QString *error = nullptr, FileSync sync = FileSync::Kept);
// Collects the failures of every checked file (open, write, sync, rename) while it lives, on
// any thread, so that a compile whose steps only log a failed write still ends as failed and
// can say which file it could not write. Watches may nest; each sees every failure.
class WriteFailureWatch {
public:
    WriteFailureWatch();
    ~WriteFailureWatch();
    WriteFailureWatch(const WriteFailureWatch &) = delete;
    WriteFailureWatch &operator=(const WriteFailureWatch &) = delete;

    bool Failed() const;
    // The full messages in the order the failures came (at most 100 are kept).
    QStringList Messages() const;
    QString FirstMessage() const;

private:
    friend class CheckedFile;
    void Add(const QString &message);
    mutable QMutex m_mutex;
    QStringList m_messages;
};

// Pictures: SaveImageFile in platform/system/CheckedImageFile.h (it needs Qt's GUI module).

} // namespace qv
