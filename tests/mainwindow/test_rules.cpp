#include "mainwindow/qv_MainRules.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

class RulesTest : public qv::test::TempDirTest {
protected:
    void Marker(const char *name) { QFile(Dir() + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly); }
};

TEST_F(RulesTest, LanguageByMarkersTheLastFoundWins)
{
    EXPECT_EQ(ChooseUILanguage(QString(), Dir()), QStringLiteral("English"));
    Marker("German.txt");
    EXPECT_EQ(ChooseUILanguage(QString(), Dir()), QStringLiteral("German"));
    Marker("Polish.txt");
    EXPECT_EQ(ChooseUILanguage(QString(), Dir()), QStringLiteral("Polish"));
    EXPECT_EQ(DictionaryForMarkers(Dir()), QStringLiteral("pl_PL"));
    // A stored value is never overridden by marker files.
    EXPECT_EQ(ChooseUILanguage(QStringLiteral("French"), Dir()), QStringLiteral("French"));
    Marker("Chinese Simplified.txt");
    EXPECT_EQ(ChooseUILanguage(QString(), Dir()), QStringLiteral("Polish"));
}

TEST(Rules, FatalErrorsOfTheMessageLoop)
{
    struct Case {
        const char *text;
        bool fatal;
    } cases[] = {
        {"Access violation at address 004A in module ntdll.dll", false},
        {"Access violation at address 0", true},
        {"Invalid pointer operation", true},
        {"Invalid Pointer Operation", true},
        {"External exception C0000005", true},
        {"Privileged instruction", true},
        {"Privileged instruction in ntdll.dll", true},
        {"access violation", false}, // the tests are case-sensitive
        {"List index out of bounds (3)", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsFatalApplicationError(QString::fromUtf8(c.text)), c.fatal) << c.text;
}

TEST(Rules, FirstActivationPlacement)
{
    const QSize screen(1280, 1024);
    struct Case {
        const char *what;
        int top, left, height, width;
        QRect expected;
        bool maximise;
    } cases[] = {
        {"stored as shown", 10, 20, 580, 797, QRect(20, 10, 797, 580), false},
        {"left beyond the screen", 0, 1500, 580, 797, QRect(0, 0, 797, 580), false},
        {"right edge past the screen less 80", 0, 1000, 580, 797, QRect(483, 0, 797, 580), false},
        {"bottom past the screen", 600, 0, 580, 797, QRect(0, 0, 797, 580), false},
        {"negative sizes are negated", 0, 0, -580, -797, QRect(0, 0, 797, 580), false},
        {"far negative positions are negated", -50, -60, 580, 797, QRect(60, 50, 797, 580), false},
        {"stored maximised", -4, -4, 1002, 1288, QRect(0, -4, 1288, 1002), true},
    };
    for (const Case &c : cases) {
        const TPlacement p = FirstActivationPlacement(c.top, c.left, c.height, c.width, screen);
        EXPECT_EQ(p.Geometry, c.expected) << c.what;
        EXPECT_EQ(p.Maximise, c.maximise) << c.what;
    }
}

TEST(Rules, SmallSettings)
{
    EXPECT_EQ(NonscrollHeightFromSetting(-1), 55);
    EXPECT_EQ(NonscrollHeightFromSetting(80), 80);
    EXPECT_EQ(StoredPosition(-11), 11);
    EXPECT_EQ(StoredPosition(-10), -10);
    EXPECT_EQ(KeyboardLayoutLanguagePart(QStringLiteral("0000040C")), QStringLiteral("040C"));
    EXPECT_EQ(KeyboardLayoutLanguagePart(QStringLiteral(" 00000409 ")), QStringLiteral("0409"));
    EXPECT_EQ(KeyboardLayoutLanguagePart(QStringLiteral("40c")), QStringLiteral("40c"));
    EXPECT_EQ(FormattingActionsLanguageOf(QStringLiteral("French")), QStringLiteral("Francais"));
    EXPECT_EQ(FormattingActionsLanguageOf(QStringLiteral("Portuguese")), QString());
}
