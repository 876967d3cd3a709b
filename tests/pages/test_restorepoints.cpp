// Restore points on disk: rotation, names, content, and the listing order.

#include "pages/qv_RestorePoints.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TempDirTest;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void SetAge(const QString &path, int secondsAgo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

class RestorePointTest : public TempDirTest {
protected:
    // A data folder whose name is not ASCII, as authors' folders often are.
    QString DataPath() { return Dir() + QStringLiteral("/Projekt Übersicht 東京/"); }
};

TEST_F(RestorePointTest, FolderNamesFollowPageKindAndID)
{
    EXPECT_EQ(RestorePointFolder(QStringLiteral("/d/"), RestorePointKind::Topic, 12), QStringLiteral("/d/Restore Points/T12"));
    EXPECT_EQ(RestorePointFolder(QStringLiteral("/d"), RestorePointKind::Popup, 3), QStringLiteral("/d/Restore Points/P3"));
    EXPECT_EQ(RestorePointStamp(0xAB12), QStringLiteral("0000AB12"));
    EXPECT_EQ(RestorePointStamp(0xFFFFFFFFu), QStringLiteral("FFFFFFFF"));
}

TEST_F(RestorePointTest, CountFiveWithFivePairsReplacesTheOldestPair)
{
    const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Topic, 7);
    for (uint32_t i = 1; i <= 5; ++i) {
        const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Topic, 5, i * 16, QByteArray("S") + char('0' + i),
                                                      QByteArray("N") + char('0' + i));
        EXPECT_TRUE(w.Deleted.isEmpty());
        for (const QString &f : w.Written)
            SetAge(f, 100 - int(i)); // the first written is the oldest
    }
    const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Topic, 5, 0xC0DE, "scroll", "");
    // The oldest pair goes; the non-scrolling file of the new pair is written first.
    EXPECT_EQ(w.Deleted, QStringList({folder + QStringLiteral("/TS00000010.qvr"), folder + QStringLiteral("/TN00000010.qvr")}));
    EXPECT_EQ(w.Written, QStringList({folder + QStringLiteral("/TN0000C0DE.qvr"), folder + QStringLiteral("/TS0000C0DE.qvr")}));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("TS*.qvr")}, QDir::Files).size(), 5);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("TN*.qvr")}, QDir::Files).size(), 5);
    // An empty field gives an empty file.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/TN0000C0DE.qvr")), QByteArray());
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/TS0000C0DE.qvr")), QByteArray("scroll"));
    const QFileInfoList listed = ListRestorePoints(folder, RestorePointKind::Topic);
    ASSERT_EQ(listed.size(), 5);
    EXPECT_EQ(listed.first().fileName(), QStringLiteral("TS0000C0DE.qvr"));
    EXPECT_EQ(RestorePointTwin(listed.first()), folder + QStringLiteral("/TN0000C0DE.qvr"));
}

TEST_F(RestorePointTest, CountZeroWritesNoFolder)
{
    const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Popup, 1);
    const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Popup, 0, 1, "x");
    EXPECT_TRUE(w.Written.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(RestorePointTest, AStampInUseIsIncreasedUntilBothNamesAreFree)
{
    const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Topic, 2);
    QDir().mkpath(folder);
    // A leftover "TN" of stamp 5 and a "TS" of stamp 6 (another machine start, say).
    QFile(folder + QStringLiteral("/TN00000005.qvr")).open(QIODevice::WriteOnly);
    QFile tsSix(folder + QStringLiteral("/TS00000006.qvr"));
    ASSERT_TRUE(tsSix.open(QIODevice::WriteOnly));
    tsSix.write("keep");
    tsSix.close();
    const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Topic, 10, 5, "new", "newN");
    EXPECT_EQ(w.Stamp, QStringLiteral("00000007"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/TS00000006.qvr")), QByteArray("keep"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/TS00000007.qvr")), QByteArray("new"));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/TN00000007.qvr")), QByteArray("newN"));

    // Popups have one file per point.
    const QString pf = RestorePointFolder(DataPath(), RestorePointKind::Popup, 2);
    EXPECT_EQ(WriteRestorePoint(pf, RestorePointKind::Popup, 3, 9, "a").Stamp, QStringLiteral("00000009"));
    EXPECT_EQ(WriteRestorePoint(pf, RestorePointKind::Popup, 3, 9, "b").Stamp, QStringLiteral("0000000A"));
    EXPECT_EQ(ReadAll(pf + QStringLiteral("/PS00000009.qvr")), QByteArray("a"));
}

TEST_F(RestorePointTest, ALoweredCountReplacesThePointAtThatPositionAndKeepsTheSurplus)
{
    const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Popup, 4);
    for (uint32_t i = 1; i <= 7; ++i) {
        const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Popup, 10, i, "p");
        SetAge(w.Written.first(), 100 - int(i));
    }
    const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Popup, 3, 100, "q");
    // Newest first: 7, 6, 5, ... ; the third newest is stamp 5.
    EXPECT_EQ(w.Deleted, QStringList{folder + QStringLiteral("/PS00000005.qvr")});
    EXPECT_EQ(ListRestorePoints(folder, RestorePointKind::Popup).size(), 7);
}

TEST_F(RestorePointTest, ABatchIsCurrentWhileItLivesAndItsFilesAreSyncedOrNamedWhenGone)
{
    EXPECT_EQ(TRestorePointBatch::Current(), nullptr);
    const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Topic, 3);
    {
        TRestorePointBatch outer;
        EXPECT_EQ(TRestorePointBatch::Current(), &outer);
        {
            TRestorePointBatch inner;
            EXPECT_EQ(TRestorePointBatch::Current(), &inner);
        }
        EXPECT_EQ(TRestorePointBatch::Current(), &outer);
        const RestorePointWrite w =
            WriteRestorePoint(folder, RestorePointKind::Topic, 5, 1, "scroll", "head", FileSync::Intermediate);
        outer.Written(w.Written);
        EXPECT_EQ(outer.Files(), w.Written);
        // The files an unsynced write left are whole already; the sync only makes them durable.
        EXPECT_EQ(ReadAll(folder + QStringLiteral("/TS00000001.qvr")), QByteArray("scroll"));
        EXPECT_TRUE(SyncRestorePointFiles(w.Written).isEmpty());
    }
    EXPECT_EQ(TRestorePointBatch::Current(), nullptr);
    const QString gone = folder + QStringLiteral("/TS0000FFFF.qvr");
    const QStringList failed = SyncRestorePointFiles({folder + QStringLiteral("/TN00000001.qvr"), gone});
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(gone + QStringLiteral(": "))) << failed.first().toStdString();

    // As many as a project-wide run writes go through one sync of their file system; one gone
    // meanwhile is still named, and only it.
    QStringList many;
    for (int id = 1; id <= 100; ++id)
        many += WriteRestorePoint(RestorePointFolder(DataPath(), RestorePointKind::Topic, 100 + id), RestorePointKind::Topic, 5,
                                  uint32_t(id), "s", "n", FileSync::Intermediate)
                    .Written;
    ASSERT_TRUE(QFile::remove(many[77]));
    const QStringList manyFailed = SyncRestorePointFiles(many);
    ASSERT_EQ(manyFailed.size(), 1);
    EXPECT_TRUE(manyFailed.first().startsWith(many[77] + QStringLiteral(": "))) << manyFailed.first().toStdString();
}

} // namespace
