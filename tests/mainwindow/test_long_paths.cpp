// Projects in deep folders: the window reopens the last one whatever the length of its path.

#include "MainWindowFixture.h"

#include "common/mz_IniFuncs.h"

#include <QCoreApplication>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

using LongPathTest = MainWindowTest;

TEST_F(LongPathTest, TheLastProjectIsReopenedFromAPathLongerThanAWindowsBuffer)
{
    QString folder = Dir();
    for (int i = 0; folder.size() < 320; ++i)
        folder += QStringLiteral("/a folder with a rather long name %1").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/Deep.mdb");
    ASSERT_TRUE(QFile::copy(MakeProject(QStringLiteral("Deep")), file));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_GT(file.size(), 300);

    // The first start opens it and records it as the last project.
    TfrmMain &first = Create({file});
    first.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    EXPECT_EQ(ReadIniString(iniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), {}), file);
    first.close();
    QCoreApplication::processEvents();
    frm.reset();

    // The next start, without arguments, reopens it.
    TfrmMain &next = Create();
    next.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    EXPECT_EQ(dm->CurrentProjectFile(), file);
}

} // namespace
