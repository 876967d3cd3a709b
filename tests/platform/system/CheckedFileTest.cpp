#include "platform/system/CheckedFile.h"
#include "platform/system/CheckedImageFile.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// The file system as a full disk would have it: it takes `room` bytes, then refuses with
// errnum; with shortWrites it takes at most 1000 bytes per call, as a nearly full disk does.
class FailingDisk {
public:
    FailingDisk(qint64 room, int errnum, bool shortWrites = false)
    {
        CheckedFile::SetWriteFunctionForTesting([=, this](int fd, const void *data, size_t count) -> ssize_t {
            ++calls;
            if (taken >= room) {
                errno = errnum;
                return -1;
            }
            size_t n = std::min<size_t>(count, size_t(room - taken));
            if (shortWrites)
                n = std::min<size_t>(n, 1000);
            const ssize_t written = ::write(fd, data, n);
            if (written > 0)
                taken += written;
            return written;
        });
    }
    ~FailingDisk() { CheckedFile::SetWriteFunctionForTesting(nullptr); }
    qint64 taken = 0;
    int calls = 0;
};

QByteArray Pattern(qsizetype size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char('a' + i % 23);
    return b;
}

class CheckedFileTest : public qv::test::TempDirTest {
protected:
    QStringList Entries() const { return QDir(Dir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
};

} // namespace

// A full disk, however the bytes arrive, leaves the old file under its name and no work file
// beside it, and the message names the file and says why.
TEST_F(CheckedFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    struct Case {
        const char *what;
        qsizetype size;   // bytes written
        int chunk;        // bytes per write() call
        qint64 room;      // what the disk takes
        int errnum;
        bool shortWrites;
        const char *reason;
    } cases[] = {
        // The small file that QSaveFile reported as saved: every byte waits in the buffer.
        {"a small page, no room at all", 3274, 3274, 0, ENOSPC, false, "the disk is full"},
        {"a small page in many writes", 3274, 100, 2048, ENOSPC, false, "the disk is full"},
        {"a large file cut in the middle", 200000, 7000, 120000, ENOSPC, true, "the disk is full"},
        {"one write larger than the buffer", 300000, 300000, 100, ENOSPC, false, "the disk is full"},
        {"a quota instead of a full disk", 5000, 5000, 10, EDQUOT, false, "the disk quota is exceeded"},
        {"a file size limit", 5000, 5000, 4096, EFBIG, false, "the file is too large"},
        {"an input/output error", 5000, 5000, 0, EIO, false, "Input/output error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = WriteFile(QStringLiteral("Welcome.htm"), "the page as it was");
        qv::test::LogCapture log;
        FailingDisk disk(c.room, c.errnum, c.shortWrites);
        CheckedFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = Pattern(c.size);
        bool allTaken = true;
        for (qsizetype at = 0; at < bytes.size(); at += c.chunk)
            allTaken = f.write(bytes.mid(at, c.chunk)) >= 0 && allTaken;
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.ErrorNumber(), c.errnum);
        EXPECT_EQ(f.errorString(), QString::fromUtf8(c.reason));
        EXPECT_EQ(f.FailureMessage(), QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") +
                                          QString::fromUtf8(c.reason));
        EXPECT_TRUE(log.Contains(f.FailureMessage()));
        EXPECT_EQ(ReadFile(target), QByteArray("the page as it was"));
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("Welcome.htm")}) << "a work file was left behind";
        if (c.size > 65536 && c.room > 0) {
            EXPECT_FALSE(allTaken) << "a write past the full disk reported success";
        }
        QFile::remove(target);
    }
}

TEST_F(CheckedFileTest, ANewFileThatFailsLeavesNoFileAtAll)
{
    FailingDisk disk(10, ENOSPC);
    QString error;
    EXPECT_FALSE(WriteFileBytes(PathOf(QStringLiteral("new.hhc")), Pattern(500), &error));
    EXPECT_EQ(error, QStringLiteral("The file ") + PathOf(QStringLiteral("new.hhc")) +
                         QStringLiteral(" could not be written: the disk is full"));
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_THROW(WriteFileBytesOrThrow(PathOf(QStringLiteral("new.hhc")), Pattern(500), FileSync::Intermediate), Exception);
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(CheckedFileTest, AWrittenFileReplacesTheOldOneWithItsPermissions)
{
    for (FileSync sync : {FileSync::Kept, FileSync::Intermediate}) {
        const QString target = WriteFile(QStringLiteral("Welcome.hhp"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        const QByteArray bytes = Pattern(150000);
        CheckedFile f(target, sync);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes.left(10)), 10);
        EXPECT_EQ(f.write(bytes.mid(10)), bytes.size() - 10);
        EXPECT_EQ(ReadFile(target), QByteArray("old")) << "the old file is replaced only on commit";
        EXPECT_TRUE(f.commit()) << f.errorString().toStdString();
        EXPECT_EQ(ReadFile(target), bytes);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("Welcome.hhp")});
    }
    // A new file gets the permissions the umask gives.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileBytes(PathOf(QStringLiteral("fresh.txt")), "x"));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PathOf(QStringLiteral("fresh.txt"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// An archive a library wrote under a work name takes its final name in one step: the old file
// stays whole until then, and a name that cannot be taken is reported and leaves no work file.
TEST_F(CheckedFileTest, AFileWrittenElsewhereTakesItsNameInOneStep)
{
    const QString target = WriteFile(QStringLiteral("Backup.zip"), "old archive");
    const QString work = WriteFile(QStringLiteral("Backup.zip.part"), "new archive");
    QString error;
    EXPECT_TRUE(CommitWrittenFile(work, target, FileSync::Kept, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(target), QByteArray("new archive"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Backup.zip")});

    // A folder stands under the final name: nothing replaces it, the work file goes.
    ASSERT_TRUE(QDir(Dir()).mkpath(QStringLiteral("Taken.zip/inside")));
    const QString work2 = WriteFile(QStringLiteral("Taken.zip.part"), "bytes");
    EXPECT_FALSE(CommitWrittenFile(work2, PathOf(QStringLiteral("Taken.zip")), FileSync::Kept, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Taken.zip"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work2));
    EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("Taken.zip/inside"))).isDir());
}

TEST_F(CheckedFileTest, AFileGivenUpOrLeftOpenChangesNothing)
{
    const QString target = WriteFile(QStringLiteral("a.txt"), "kept");
    {
        CheckedFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pattern(100));
        f.cancelWriting();
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.errorString(), QStringLiteral("the writing was cancelled"));
    }
    {
        CheckedFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pattern(100));
        f.close();
    }
    {
        CheckedFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Pattern(100000));
    } // destroyed without commit
    EXPECT_EQ(ReadFile(target), QByteArray("kept"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("a.txt")});
}

TEST_F(CheckedFileTest, WhatCannotBeOpenedIsRefusedWithTheReason)
{
    struct Case {
        const char *what;
        QString path;
        QIODevice::OpenMode mode;
        const char *reason;
    } cases[] = {
        {"a missing folder", PathOf(QStringLiteral("no/such/file.txt")), QIODevice::WriteOnly, "No such file or directory"},
        {"a folder", Dir(), QIODevice::WriteOnly, "Is a directory"},
        {"reading", PathOf(QStringLiteral("r.txt")), QIODevice::ReadWrite, "the file can only be written whole"},
        {"appending", PathOf(QStringLiteral("r.txt")), QIODevice::WriteOnly | QIODevice::Append, "the file can only be written whole"},
        {"no name", QString(), QIODevice::WriteOnly, "no file name was given"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CheckedFile f(c.path);
        EXPECT_FALSE(f.open(c.mode));
        EXPECT_EQ(f.errorString(), QString::fromUtf8(c.reason));
        EXPECT_FALSE(f.commit());
    }
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(CheckedFileTest, ALinkIsFollowedAndStaysALink)
{
    const QString real = WriteFile(QStringLiteral("real.css"), "old");
    const QString link = PathOf(QStringLiteral("link.css"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WriteFileBytes(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(real), QByteArray("new"));
}

TEST_F(CheckedFileTest, SeekingBackRewritesInPlace)
{
    // Writers of some picture formats go back to fill in a length.
    const QString target = PathOf(QStringLiteral("s.bin"));
    CheckedFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0000abcdef");
    EXPECT_EQ(f.size(), 10);
    ASSERT_TRUE(f.seek(0));
    f.write("1234");
    ASSERT_TRUE(f.seek(10));
    f.write("!");
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(ReadFile(target), QByteArray("1234abcdef!"));
}

TEST_F(CheckedFileTest, APictureGoesThroughATemporaryName)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString target = WriteFile(QStringLiteral("p.bmp"), "old picture");
    {
        FailingDisk disk(4096, ENOSPC);
        QString error;
        EXPECT_FALSE(SaveImageFile(image, target, "BMP", -1, &error));
        EXPECT_EQ(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: the disk is full"));
        EXPECT_EQ(ReadFile(target), QByteArray("old picture"));
    }
    QString error;
    ASSERT_TRUE(SaveImageFile(image, target, "BMP", -1, &error)) << error.toStdString();
    EXPECT_EQ(QImage(target).size(), image.size());
    EXPECT_FALSE(SaveImageFile(image, PathOf(QStringLiteral("p.xyz")), "no-such-format", -1, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The file ") + PathOf(QStringLiteral("p.xyz")))) << error.toStdString();
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("p.bmp")});
}

TEST_F(CheckedFileTest, AWatchSeesEveryFailedWriteWhileItLives)
{
    WriteFailureWatch outer;
    {
        WriteFailureWatch inner;
        {
            FailingDisk disk(0, ENOSPC);
            EXPECT_FALSE(WriteFileBytes(PathOf(QStringLiteral("a.htm")), "page"));
        }
        // A failure to open counts too: the file was not written.
        EXPECT_FALSE(WriteFileBytes(PathOf(QStringLiteral("gone/b.htm")), "page"));
        EXPECT_TRUE(WriteFileBytes(PathOf(QStringLiteral("c.htm")), "page"));
        EXPECT_EQ(inner.Messages(),
                  QStringList({WriteFailureMessage(PathOf(QStringLiteral("a.htm")), QStringLiteral("the disk is full")),
                               WriteFailureMessage(PathOf(QStringLiteral("gone/b.htm")), QStringLiteral("No such file or directory"))}));
    }
    EXPECT_EQ(outer.Messages().size(), 2);
    EXPECT_EQ(outer.FirstMessage(), WriteFailureMessage(PathOf(QStringLiteral("a.htm")), QStringLiteral("the disk is full")));
    WriteFailureWatch later;
    EXPECT_TRUE(WriteFileBytes(PathOf(QStringLiteral("d.htm")), "page"));
    EXPECT_FALSE(later.Failed());
}
