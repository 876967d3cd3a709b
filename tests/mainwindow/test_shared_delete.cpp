// Deleting a project that another author has open: two runs of the built program on one copy
// of the Welcome sample, each driven through its window (QV_DRIVER=stdin).

#include "DrivenAuthor.h"
#include "QStringPrinter.h"
#include "TempDir.h"
#include "platform/system/SystemInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

using namespace qv;
using qv::test::Author;
using qv::test::TempDirTest;

// File > Delete Project with its database box ticked while another author works in the
// project: the database stays (so do the folders), the deleting author is told why, and the
// other author's save is stored.
TEST_F(TempDirTest, DeleteProjectKeepsADatabaseAnotherAuthorHasOpen)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
    const QString project = Dir() + QStringLiteral("/share/Welcome.mdb");
    QDir().mkpath(Dir() + QStringLiteral("/share/HtmlHelp"));
    ASSERT_TRUE(QFile::copy(sample + QStringLiteral("/Welcome.mdb"), project));
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Author a(Dir() + QStringLiteral("/home-a"), project);
    ASSERT_TRUE(a.Ready());
    Author b(Dir() + QStringLiteral("/home-b"), project);
    ASSERT_TRUE(b.Ready());
    // The dialog answered OK with its first box (the database) ticked.
    ASSERT_EQ(b.Do(QStringLiteral("answer OK always")), QStringLiteral("OK"));
    ASSERT_EQ(b.Do(QStringLiteral("click mnuDeleteProject")), QStringLiteral("OK"));
    EXPECT_TRUE(b.Saw(QStringLiteral("DIALOG frmDeleteProject"))) << b.Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(b.Saw(QStringLiteral("This Project is open by another user."))) << b.Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(project));
    EXPECT_TRUE(QFileInfo(Dir() + QStringLiteral("/share/HtmlHelp")).isDir());

    ASSERT_EQ(a.Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    ASSERT_EQ(a.Do(QStringLiteral("type Kept ")), QStringLiteral("OK"));
    ASSERT_EQ(a.Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    for (const QString &box : a.Boxes())
        EXPECT_FALSE(box.contains(u"could not be saved")) << box.toStdString();
    EXPECT_EQ(a.Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
}
