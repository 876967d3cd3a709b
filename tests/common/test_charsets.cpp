#include "common/qv_Charsets.h"
#include "common/qv_UITexts.h"
#include "platform/system/CodePages.h"

#include <gtest/gtest.h>

namespace {

// Runs each test with the given UI lists installed and the process's lists put back.
class Charsets : public testing::Test {
protected:
    void SetUp() override
    {
        savedUi = qv::UIStrings;
        savedEn = qv::EnglishUIStrings;
        qv::UIStrings = &ui;
        qv::EnglishUIStrings = &en;
        ASSERT_TRUE(qv::LoadUITextTable(QStringLiteral("English"), ui));
    }
    void TearDown() override
    {
        qv::UIStrings = savedUi;
        qv::EnglishUIStrings = savedEn;
    }
    // A French UI that has texts for two keys; the rest falls back to English.
    void UseFrench()
    {
        en = ui;
        ui = {QStringLiteral("IDS_LANG_040c=Français (France)"), QStringLiteral("IDS_CHARSET_161=GREC"),
              QStringLiteral("IDS_CHARSET_1=DÉFAUT")};
    }
    QStringList ui, en;

private:
    QStringList *savedUi = nullptr, *savedEn = nullptr;
};

TEST_F(Charsets, LanguagesByIdentifierAndName)
{
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x0C0A")), QStringLiteral("Spain (International Sort)"));
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x0c0a")), QStringLiteral("Spain (International Sort)"));
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x040b")), QStringLiteral("Finnish"));
    EXPECT_EQ(qv::GetLanguageID(QStringLiteral("Finnish")), QStringLiteral("0x040b"));
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x0414")), QStringLiteral("Norwegian (Norway (Bokmål))"));
    EXPECT_EQ(qv::GetLanguageID(QStringLiteral("Konkani")), QStringLiteral("0x0457"));
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x0428")), QString());
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral(" 0x0409")), QString());
    EXPECT_EQ(qv::GetLanguageID(QStringLiteral("finnish")), QString());
    EXPECT_EQ(qv::GetLanguageID(QString()), QString());
}

TEST_F(Charsets, EveryLanguageRoundTripsAndMatchesTheEnglishTable)
{
    int found = 0;
    for (int hi = 0; hi < 0x60; ++hi) {
        for (int lo = 1; lo < 0x60; ++lo) {
            const QString id = QStringLiteral("0x%1").arg((hi << 8) | lo, 4, 16, QLatin1Char('0'));
            const QString name = qv::GetLanguageName(id);
            if (name.isEmpty())
                continue;
            ++found;
            EXPECT_EQ(name, qv::LookupUIText(ui, QStringLiteral("IDS_LANG_") + id.mid(2))) << id.toStdString();
            EXPECT_EQ(qv::GetLanguageID(name), id) << name.toStdString();
        }
    }
    EXPECT_EQ(found, 135);
}

TEST_F(Charsets, CharacterSetsOfLanguages)
{
    struct Case {
        const char *id, *charset, *codePage;
    } cases[] = {
        {"0x0408", "DEFAULT", "1 Default OEM code page"},
        {"0x0428", "DEFAULT", "1 Default OEM code page"},
        {"0x0419", "RUSSIAN", "1251 ANSI - Cyrillic"},
        {"0x0402", "RUSSIAN", "1251 ANSI - Cyrillic"},
        {"0x0C1A", "RUSSIAN", "1251 ANSI - Cyrillic"},
        {"0x0405", "EASTEUROPE", "1250 ANSI - Central European"},
        {"0x0404", "CHINESEBIG5", "950 ANSI/OEM - Traditional Chinese (Taiwan; Hong Kong SAR, PRC)"},
        {"0x2801", "ARABIC Traditional", "1256 ANSI - Arabic"},
        {"0x0401", "ARABIC Traditional", "1256 ANSI - Arabic"},
        {"0x0411", "SHIFTJIS", "932 ANSI/OEM - Japanese, Shift-JIS"},
        {"0x042a", "VIETNAMESE", "1258 ANSI/OEM - Vietnamese"},
    };
    for (const auto &c : cases) {
        const QString cs = qv::GetCharsetNameForLanguage(QLatin1String(c.id));
        EXPECT_EQ(cs, QLatin1String(c.charset)) << c.id;
        EXPECT_EQ(qv::GetCodePageForCharsetName(cs), QLatin1String(c.codePage)) << c.id;
    }
}

TEST_F(Charsets, NamesNumbersAndCodePages)
{
    EXPECT_EQ(qv::GetCharsetNumber(QStringLiteral("GREEK")), QStringLiteral("161"));
    EXPECT_EQ(qv::GetCharsetNumber(QStringLiteral("greek")), QStringLiteral("0"));
    EXPECT_EQ(qv::GetCharsetNumber(QString()), QStringLiteral("0"));
    EXPECT_EQ(qv::GetCharsetName(QStringLiteral("204")), QStringLiteral("RUSSIAN"));
    EXPECT_EQ(qv::GetCharsetName(QStringLiteral("3")), QString());
    EXPECT_EQ(qv::GetCharsetName(QStringLiteral("0204")), QString());
    for (const char *n : {"MAC", "OEM", "PC437", "ANSI", "no such set"})
        EXPECT_EQ(qv::GetCodePageForCharsetName(QLatin1String(n)), QStringLiteral("0 Default ANSI code page")) << n;

    struct Case {
        const char *name;
        int codePage;
    } cases[] = {{"EASTEUROPE", 1250}, {"CHINESEBIG5", 950}, {"RUSSIAN", 1251}, {"GB2312", 936},
                 {"ARABIC Simplified", 1256}, {"BALTIC", 1257}, {"GREEK", 1253}, {"HANGEUL", 949},
                 {"HEBREW", 1255}, {"THAI", 874}, {"TURKISH", 1254}, {"JOHAB", 949}, {"SYMBOL", 1252},
                 {"DEFAULT", 1}, {"MAC", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(qv::GetCodePageNumberForCharsetName(QLatin1String(c.name)), c.codePage) << c.name;

    for (const char *n : {"0", "1", "2", "77", "128", "129", "130", "134", "136", "161", "162", "163", "177", "178",
                          "179", "186", "204", "222", "238", "254", "255"}) {
        const QString name = qv::GetCharsetName(QLatin1String(n));
        EXPECT_EQ(name, qv::LookupUIText(ui, QStringLiteral("IDS_CHARSET_") + QLatin1String(n))) << n;
        EXPECT_EQ(qv::GetCharsetNumber(name), QLatin1String(n));
    }
}

TEST_F(Charsets, EveryDescriptionIsAnEntryOfTheHtmlCodePageTable)
{
    const QStringList table = qv::CodePageTable();
    ASSERT_EQ(table.size(), 16);
    for (const char *n : {"0", "1", "2", "77", "128", "129", "130", "134", "136", "161", "162", "163", "177", "178",
                          "179", "186", "204", "222", "238", "254", "255"}) {
        const QString d = qv::GetCodePageForCharsetName(qv::GetCharsetName(QLatin1String(n)));
        EXPECT_TRUE(table.contains(d)) << n << " " << d.toStdString();
    }
    // Arabic text survives the code page its language gets.
    const int cp = qv::GetCodePageNumberForCharsetName(qv::GetCharsetNameForLanguage(QStringLiteral("0x0c01")));
    bool lossy = true;
    qv::WideToCodePage(QString::fromUtf16(u"\u0645\u0631\u062D\u0628\u0627"), cp, &lossy);
    EXPECT_FALSE(lossy);

    struct Case {
        const char *stored, *entry;
    } cases[] = {
        {"864 OEM - Arabic", "1256 ANSI - Arabic"},
        {"858 OEM - Multlingual Latin I + Euro symbol", "1252 ANSI - Latin I"},
        {"1361 Korean (Johab)", "949 ANSI/OEM - Korean (Unified Hangeul Code)"},
        {"1251 ANSI - Cyrillic", "1251 ANSI - Cyrillic"},
        {"something else", "something else"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qv::CodePageTableEntry(QString::fromUtf8(c.stored)), QString::fromUtf8(c.entry)) << c.stored;
}

TEST_F(Charsets, StoredNamesAreLanguageIndependentAndShownTranslated)
{
    UseFrench();
    // Shown in the UI language, with English where it has no text.
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x040c")), QStringLiteral("Français (France)"));
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x0407")), QStringLiteral("German (Germany)"));
    EXPECT_EQ(qv::GetCharsetNameForLanguage(QStringLiteral("0x0408")), QStringLiteral("DÉFAUT"));
    EXPECT_EQ(qv::GetCharsetName(QStringLiteral("161")), QStringLiteral("GREC"));

    // Stored in English whatever the UI language.
    EXPECT_EQ(qv::GetStoredLanguageName(QStringLiteral("0x040C")), QStringLiteral("French (France)"));
    EXPECT_EQ(qv::GetStoredCharsetName(QStringLiteral("161")), QStringLiteral("GREEK"));
    EXPECT_EQ(qv::GetStoredCharsetNameForLanguage(QStringLiteral("0x0419")), QStringLiteral("RUSSIAN"));
    EXPECT_EQ(qv::GetStoredCharsetNameForLanguage(QStringLiteral("0x9999")), QStringLiteral("DEFAULT"));
    EXPECT_EQ(qv::GetStoredLanguageName(QStringLiteral("0x9999")), QString());

    // Both forms are understood.
    EXPECT_EQ(qv::GetLanguageID(QStringLiteral("French (France)")), QStringLiteral("0x040c"));
    EXPECT_EQ(qv::GetLanguageID(QStringLiteral("Français (France)")), QStringLiteral("0x040c"));
    EXPECT_EQ(qv::GetCharsetNumber(QStringLiteral("GREEK")), QStringLiteral("161"));
    EXPECT_EQ(qv::GetCharsetNumber(QStringLiteral("GREC")), QStringLiteral("161"));
    EXPECT_EQ(qv::GetCodePageForCharsetName(QStringLiteral("GREC")), QStringLiteral("1253 ANSI - Greek"));

    EXPECT_EQ(qv::DisplayLanguageName(QStringLiteral("French (France)")), QStringLiteral("Français (France)"));
    EXPECT_EQ(qv::StoredLanguageName(QStringLiteral("Français (France)")), QStringLiteral("French (France)"));
    EXPECT_EQ(qv::DisplayCharsetName(QStringLiteral("GREEK")), QStringLiteral("GREC"));
    EXPECT_EQ(qv::StoredCharsetName(QStringLiteral("GREC")), QStringLiteral("GREEK"));
    EXPECT_EQ(qv::StoredCharsetName(QStringLiteral("Klingon")), QStringLiteral("Klingon"));
    EXPECT_EQ(qv::DisplayLanguageName(QStringLiteral("Klingon")), QStringLiteral("Klingon"));
}

TEST_F(Charsets, NamesBeforeTheTablesAreLoaded)
{
    qv::UIStrings = nullptr;
    qv::EnglishUIStrings = nullptr;
    EXPECT_EQ(qv::GetLanguageName(QStringLiteral("0x0419")), QStringLiteral("Russian"));
    EXPECT_EQ(qv::GetCharsetNameForLanguage(QStringLiteral("0x0419")), QStringLiteral("RUSSIAN"));
    EXPECT_EQ(qv::GetLanguageID(QStringLiteral("Russian")), QStringLiteral("0x0419"));
}

} // namespace
