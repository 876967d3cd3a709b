#include "common/qv_CodePages.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

struct CodePageCase {
    const char *name;
    QByteArray (*convert)(const QString &);
    QString text;
    QByteArray bytes;
};

class CodePageConversions : public testing::TestWithParam<CodePageCase> {
protected:
    void SetUp() override { qv::SetAnsiCodePage(1252); }
};

TEST_P(CodePageConversions, GiveTheLanguagesBytes)
{
    const auto &c = GetParam();
    EXPECT_EQ(c.convert(c.text).toHex(' '), c.bytes.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Letters, CodePageConversions,
    testing::Values(
        CodePageCase{"RussianYellow", qv::UnicodeToRussianAnsi, QStringLiteral("Жёлтый"), Hex("C6B8EBF2FBE9")},
        CodePageCase{"RussianWholeAlphabetEnds", qv::UnicodeToRussianAnsi, QStringLiteral("АяЁ"), Hex("C0FFA8")},
        CodePageCase{"PolishWord", qv::UnicodeToPolishAnsi, QStringLiteral("Zażółć"), Hex("5A61BFF3B3E6")},
        CodePageCase{"PolishCapitalsAndBorrowedE", qv::UnicodeToPolishAnsi, QStringLiteral("ĄĆĘŁŃÓŚŹŻÉé"),
                     Hex("A5C6CAA3D1D38C8FAFC9E9")},
        CodePageCase{"BulgarianLetters", qv::UnicodeToBulgarianAnsi, QStringLiteral("ЖлтйЪЬЮЯ"), Hex("C6EBF2E9DADCDEDF")},
        // Ы, Э, Ё are not Bulgarian: they go through the ANSI code page (1252 has none of them).
        CodePageCase{"BulgarianLeavesNonBulgarianLetters", qv::UnicodeToBulgarianAnsi, QStringLiteral("ЫэЁ"), Hex("3F3F3F")},
        CodePageCase{"AsciiUnchanged", qv::UnicodeToRussianAnsi, QStringLiteral("Help-Topic 12!"), QByteArray("Help-Topic 12!")},
        CodePageCase{"OthersThroughAnsiCodePage", qv::UnicodeToPolishAnsi, QStringLiteral("ü€"), Hex("FC80")},
        // A character outside the basic plane is one character: it gets one replacement mark.
        CodePageCase{"OutsideTheBasicPlaneIsOneMark", qv::UnicodeToRussianAnsi, QStringLiteral("Ж\U0001F600я"), Hex("C63FFF")},
        CodePageCase{"Empty", qv::UnicodeToRussianAnsi, QString(), QByteArray()}),
    [](const testing::TestParamInfo<CodePageCase> &i) { return std::string(i.param.name); });

TEST(AnsiCodePage, FollowsTheSettingAndRefusesUnknownCodePages)
{
    qv::SetAnsiCodePage(1251);
    EXPECT_EQ(qv::AnsiCodePage(), 1251);
    // Under 1251 the Bulgarian conversion gets ё from the ANSI code page.
    EXPECT_EQ(qv::UnicodeToBulgarianAnsi(QStringLiteral("ёы")).toHex(), QByteArray("b8fb"));
    qv::SetAnsiCodePage(4711);
    EXPECT_EQ(qv::AnsiCodePage(), 1251);
    qv::SetAnsiCodePage(1252);
}

} // namespace
