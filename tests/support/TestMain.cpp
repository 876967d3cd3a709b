// Test programs run headless, with a home folder of their own so that nothing touches
// the user's real documents or settings, and with a strict answerer: a message box or
// modal dialog that no test expected fails the test.

#include "ScriptedAnswerer.h"
#include "platform/system/Startup.h"

#include "platform/forms/Application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {
class StrictAnswererListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { qv::test::ScriptedAnswerer::Global().Reset(); }
    void OnTestEnd(const testing::TestInfo &) override { qv::test::ScriptedAnswerer::Global().VerifyAllUsed(); }
};
} // namespace

int main(int argc, char **argv)
{
    qv::PrepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home;
    if (!home.isValid()) {
        fprintf(stderr, "cannot create a temporary home folder\n");
        return 2;
    }
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");

    qv::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    testing::InitGoogleTest(&argc, argv);
    qv::test::ScriptedAnswerer::Global().Install();
    testing::UnitTest::GetInstance()->listeners().Append(new StrictAnswererListener);
    const int rc = RUN_ALL_TESTS();
    qv::test::ScriptedAnswerer::Global().Uninstall();
    return rc;
}
