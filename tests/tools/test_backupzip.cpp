// Backup archive names: seconds in the moment, and a taken name never reused.

#include "tools/qv_BackupZip.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Checks how the moment in an archive name is written, and that the search for a free path in the
// temporary folder passes over names already taken.
class BackupNameTest : public qv::test::TempDirTest {};

TEST_F(BackupNameTest, TheMomentIsTheShortDateAndTheTimeWithSeconds)
{
    const QDateTime when(QDate(1999, 1, 29), QTime(14, 5, 33));
    // The archive name turns "/" and ":" into "-" and drops dots (BackupArchiveName).
    EXPECT_EQ(BackupMomentText(when, QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("29/01/1999 14:05:33"));
    // The German short date has a two-digit year, so the text's length depends on the locale.
    EXPECT_EQ(BackupMomentText(when, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("29.01.99 14:05:33"));
    EXPECT_NE(BackupMomentText(when), BackupMomentText(when.addSecs(1))) << "two backups a second apart";
}

TEST_F(BackupNameTest, ATakenNameGetsANumber)
{
    const QString name = QStringLiteral("Backup of [Manual] 29-01-1999 14-05-33");
    EXPECT_EQ(FreeBackupArchivePath(Dir(), name), PathOf(name + QStringLiteral(".zip")));
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // enough to take the name.
    QFile(PathOf(name + QStringLiteral(".zip"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(FreeBackupArchivePath(Dir(), name), PathOf(name + QStringLiteral(" 2.zip")));
    QFile(PathOf(name + QStringLiteral(" 2.zip"))).open(QIODevice::WriteOnly);
    // A folder given with a trailing slash must yield the same path, without a doubled separator.
    EXPECT_EQ(FreeBackupArchivePath(Dir() + QLatin1Char('/'), name), PathOf(name + QStringLiteral(" 3.zip")));
}

} // namespace
