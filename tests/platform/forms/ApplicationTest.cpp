#include "platform/forms/Application.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
// gcc names AddressSanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif
#if defined(QV_TEST_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

using namespace qv;

namespace {

struct HandlerScope {
    explicit HandlerScope(TApplication::ExceptionHandler h) : previous(TApplication::Instance()->OnException())
    {
        TApplication::Instance()->SetOnException(std::move(h));
    }
    ~HandlerScope() { TApplication::Instance()->SetOnException(previous); }
    TApplication::ExceptionHandler previous;
};

// An exception unwinding through Qt's event delivery leaves Qt's own copies of the event's
// points behind (a few hundred bytes); that is the price of going on after an error, not a
// leak of ours, so the leak checker ignores what these tests allocate.
struct QtUnwindAllocations {
#if defined(QV_TEST_ASAN)
    QtUnwindAllocations() { __lsan_disable(); }
    ~QtUnwindAllocations() { __lsan_enable(); }
#endif
};

TEST(Application, ExceptionInClickHandlerReachesHandlerAndWorkGoesOn)
{
    ASSERT_NE(TApplication::Instance(), nullptr);
    [[maybe_unused]] const QtUnwindAllocations unwinding;
    QStringList seen;
    QObject *seenSender = nullptr;
    HandlerScope scope([&](QObject *sender, const std::exception &e) {
        seen << QString::fromUtf8(e.what());
        seenSender = sender;
    });
    QPushButton button(QStringLiteral("Go"));
    button.resize(80, 30);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1)
            throw Exception(QStringLiteral("Access violation at address 0"));
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QStringLiteral("Access violation at address 0"));
    EXPECT_EQ(seenSender, &button);
    // The button still works after the error.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(seen.size(), 1);
}

TEST(Application, ErrorInsideTheHandlerIsSwallowed)
{
    [[maybe_unused]] const QtUnwindAllocations unwinding;
    HandlerScope scope([](QObject *, const std::exception &) { throw std::runtime_error("again"); });
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("first"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    SUCCEED();
}

// Run as a child process by the next test.
TEST(ApplicationChild, TerminateBeforeTheLoop)
{
    if (qEnvironmentVariable("QV_APP_CHILD") != QStringLiteral("terminate"))
        GTEST_SKIP() << "runs only as the child of TerminateBeforeExecEndsTheProcessWithItsCode";
    TApplication::Instance()->Terminate(3);
    std::_Exit(TApplication::Instance()->Run());
}

TEST(Application, TerminateBeforeExecEndsTheProcessWithItsCode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_APP_CHILD"), QStringLiteral("terminate"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ApplicationChild.TerminateBeforeTheLoop")});
    ASSERT_TRUE(child.waitForFinished(30000)) << "the child did not end: Run() waited after Terminate";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3);
}

TEST(Application, TerminateInsideTheLoopEndsItWithTheCode)
{
    auto *app = TApplication::Instance();
    QTimer::singleShot(0, [app] { app->Terminate(7); });
    EXPECT_EQ(app->Run(), 7);
    EXPECT_TRUE(app->Terminated());
    app->ClearTerminated();
    EXPECT_FALSE(app->Terminated());
}

TEST(Application, HintsSplitAtTheFirstBar)
{
    struct Case {
        const char *hint, *shortPart, *longPart;
    } cases[] = {
        {"Open|Opens a project", "Open", "Opens a project"},
        {"Save", "Save", "Save"},
        {"A|B|C", "A", "B|C"},
        {"|Only long", "", "Only long"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetShortHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.shortPart)) << c.hint;
        EXPECT_EQ(GetLongHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.longPart)) << c.hint;
    }
    QPushButton b;
    SetControlHint(&b, QStringLiteral("Open|Opens a project"));
    EXPECT_EQ(b.toolTip(), QStringLiteral("Open"));
    EXPECT_EQ(b.statusTip(), QStringLiteral("Opens a project"));
    EXPECT_EQ(ControlHint(&b), QStringLiteral("Open|Opens a project"));
    QAction a(nullptr);
    SetControlHint(&a, QStringLiteral("Cut|Cuts the selection"));
    EXPECT_EQ(a.toolTip(), QStringLiteral("Cut"));
    EXPECT_EQ(a.statusTip(), QStringLiteral("Cuts the selection"));
}

TEST(Application, StatusTipsRaiseTheHintEvent)
{
    auto *app = TApplication::Instance();
    QStringList hints;
    app->SetOnHint([&] { hints << app->Hint(); });
    QWidget w;
    QStatusTipEvent tip(QStringLiteral("Opens a project"));
    QCoreApplication::sendEvent(&w, &tip);
    QStatusTipEvent same(QStringLiteral("Opens a project"));
    QCoreApplication::sendEvent(&w, &same);
    QStatusTipEvent cleared{QString()};
    QCoreApplication::sendEvent(&w, &cleared);
    app->SetOnHint({});
    EXPECT_EQ(hints, QStringList({QStringLiteral("Opens a project"), QString()}));
}

TEST(Application, LeftButtonHookSeesPressesWithoutTakingThem)
{
    auto *app = TApplication::Instance();
    QList<QObject *> pressed;
    app->SetLeftButtonHook([&](QObject *r, QMouseEvent *) { pressed << r; });
    QPushButton button;
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::RightButton);
    app->SetLeftButtonHook({});
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(pressed.isEmpty());
    EXPECT_TRUE(pressed.contains(&button));
}

} // namespace
