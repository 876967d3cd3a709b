#include "platform/system/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace qv;

TEST(SystemInfo, FoldersAndNames)
{
    // The test main gives each run a home of its own; documents live inside it.
    EXPECT_TRUE(DocumentsFolder().startsWith(HomeFolder()));
    EXPECT_EQ(ProgramFolder(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    EXPECT_FALSE(SystemTempFolder().endsWith('/'));
    EXPECT_FALSE(UserName().isEmpty());
    EXPECT_EQ(OsName(), "Linux");
    EXPECT_FALSE(OsVersionText().isEmpty());
    const uint32_t a = GetTickCount();
    const uint32_t b = GetTickCount();
    EXPECT_LE(uint32_t(b - a), 1000u);
}
