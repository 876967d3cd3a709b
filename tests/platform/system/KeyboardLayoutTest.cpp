#include "platform/system/KeyboardLayout.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(KeyboardLayout, LayoutNamesFromInputLocales)
{
    struct Case {
        QLocale locale;
        const char *name;
    } cases[] = {
        {QLocale(QLocale::French, QLocale::France), "0000040C"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "00000409"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "00000809"},
        {QLocale(QLocale::German, QLocale::Switzerland), "00000807"},
        {QLocale(QLocale::German, QLocale::Belgium), "00000407"}, // no entry: the language's primary
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China), "00000804"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "00000404"},
        {QLocale(QLocale::Polish, QLocale::Poland), "00000415"},
        {QLocale(QLocale::Zulu, QLocale::SouthAfrica), "00000409"}, // unknown language
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyboardLayoutNameFor(c.locale), QLatin1String(c.name)) << c.locale.name().toStdString();
}

TEST(KeyboardLayout, EnglishLanguageNames)
{
    EXPECT_EQ(KeyboardLayoutEnglishLanguageName(QStringLiteral("0000040C")), QStringLiteral("French"));
    EXPECT_EQ(KeyboardLayoutEnglishLanguageName(QStringLiteral("00000409")), QStringLiteral("English"));
    // A layout variant in the high word keeps the language.
    EXPECT_EQ(KeyboardLayoutEnglishLanguageName(QStringLiteral("00010407")), QStringLiteral("German"));
    EXPECT_EQ(KeyboardLayoutEnglishLanguageName(QStringLiteral("0000FFFF")), QString());
    EXPECT_EQ(KeyboardLayoutEnglishLanguageName(QStringLiteral("xyz")), QString());
}

TEST(KeyboardLayout, TableRoundTripsAndTheInputSourceDecides)
{
    for (unsigned lcid : {0x0409u, 0x040Cu, 0x0407u, 0x0411u, 0x0804u, 0x0416u, 0x0816u, 0x0C0Cu, 0x081Au})
        EXPECT_EQ(LocaleToLCID(LCIDToLocale(lcid)), lcid) << std::hex << lcid;
    EXPECT_EQ(LCIDToLocale(0x7777), QLocale::c());
    SetInputLocaleSource([] { return QLocale(QLocale::Italian, QLocale::Italy); });
    EXPECT_EQ(KeyboardLayoutName(), QStringLiteral("00000410"));
    SetInputLocaleSource({});
    EXPECT_EQ(KeyboardLayoutName(), KeyboardLayoutNameFor(QLocale::system()));
}
