#include "common/qv_CodePages.h"
#include "common/qv_ContextStrings.h"

#include <gtest/gtest.h>

namespace {

// Rules at their defaults, code page 1252, restored after each test.
class ContextStrings : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        qv::CSRemoveSpaces = true;
        qv::CSSpacesToHyphen = false;
        qv::CSSpacesToUnderscore = false;
        qv::CSUpperCase = false;
        qv::CSLowerCase = false;
        qv::CSPrefix.clear();
        qv::CSHyphenAsSpace = false;
        qv::SetAnsiCodePage(1252);
    }
};

TEST_F(ContextStrings, DefaultRules)
{
    struct Case {
        QString title, cs;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("my first page"), QStringLiteral("myFirstPage")},
        {QStringLiteral("Щука и Жук"), QStringLiteral("SCHukaIZHuk")},
        {QStringLiteral("Город"), QStringLiteral("Gorod")},
        {QStringLiteral("Объект"), QStringLiteral("ObEkt")},
        {QStringLiteral("Ёлка ЮЯ щи"), QStringLiteral("JOlkaJUJASchi")},
        {QStringLiteral("Café Crème"), QStringLiteral("CafeCreme")},
        {QStringLiteral("Ðð Þþ œ ß Ÿ"), QStringLiteral("DPABY")},
        {QStringLiteral("[Old] notes (part 2)"), QStringLiteral("OldNotesPart2")},
        {QStringLiteral("end-user guide"), QStringLiteral("end-userGuide")},
        {QStringLiteral("a\\b^c_d`e|f"), QStringLiteral("a\\b^c_d`ef")},
        // Letters 1252 lacks come out as the letter they are built on.
        {QStringLiteral("Zażółć gęślą"), QStringLiteral("ZazolcGesla")},
        // Cyrillic letters without a Latin form here are dropped, as other symbols are.
        {QStringLiteral("Єва №5"), QStringLiteral("va5")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::ParseContextString(c.title), c.cs) << c.title.toStdString();
}

TEST_F(ContextStrings, SpaceAndCaseRules)
{
    qv::CSRemoveSpaces = false;
    qv::CSSpacesToHyphen = true;
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("my first page")), QStringLiteral("my-First-Page"));
    qv::CSLowerCase = true;
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("my first page")), QStringLiteral("my-first-page"));
    qv::CSUpperCase = true; // lower case wins
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("my first page")), QStringLiteral("my-first-page"));
    qv::CSLowerCase = false;
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("my first page")), QStringLiteral("MY-FIRST-PAGE"));

    Reset();
    qv::CSRemoveSpaces = false;
    qv::CSSpacesToUnderscore = true;
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("a b")), QStringLiteral("a_B"));
    qv::CSSpacesToUnderscore = false;
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("a b")), QStringLiteral("aB"));

    Reset();
    qv::CSHyphenAsSpace = true;
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("end-user guide")), QStringLiteral("endUserGuide"));
}

TEST_F(ContextStrings, PrefixIsAddedOnceAndRuleIsKept)
{
    qv::CSPrefix = QStringLiteral(" pg\t");
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("intro")), QStringLiteral("pgintro"));
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("pg intro")), QStringLiteral("pgIntro"));
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("setup")), QStringLiteral("pgsetup"));
    EXPECT_EQ(qv::CSPrefix, QStringLiteral(" pg\t"));
    EXPECT_EQ(qv::ParseContextString(QString()), QStringLiteral("pg"));
}

TEST_F(ContextStrings, CyrillicCodePageKeepsCyrillicOutOfTheContextString)
{
    qv::SetAnsiCodePage(1251);
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("Щука и Жук")), QString());
    EXPECT_EQ(qv::ParseContextString(QStringLiteral("Жук 2")), QStringLiteral("2"));
}

TEST_F(ContextStrings, MakeCamelCaseName)
{
    EXPECT_EQ(qv::MakeCamelCaseName(QStringLiteral("my page (2)")), QStringLiteral("myPage2"));
    EXPECT_EQ(qv::MakeCamelCaseName(QStringLiteral("a-b [c]")), QStringLiteral("ab[c]"));
    EXPECT_EQ(qv::MakeCamelCaseName(QString()), QString());
    EXPECT_EQ(qv::MakeCamelCaseName(QStringLiteral("über alles")), QStringLiteral("berAlles"));
}

} // namespace
