#include "common/qv_generic.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ADOVersion, TestsStandInForTheEngineAndRestoreIt)
{
    const QString real = GetADOVersion();
    EXPECT_FALSE(real.isEmpty());
    EXPECT_NE(real, QStringLiteral("0"));
    for (const QString &answer : {QStringLiteral("0"), QString(), QStringLiteral("2.8")}) {
        SetADOVersionHook([answer] { return answer; });
        EXPECT_EQ(GetADOVersion(), answer);
    }
    SetADOVersionHook({});
    EXPECT_EQ(GetADOVersion(), real);
}
