#include "platform/system/ProfileIni.h"
#include "TempDir.h"

#include <QFile>
#include <climits>
#include <sys/resource.h>

using namespace qv;

namespace {

class ProfileIniTest : public qv::test::TempDirTest {
protected:
    QString ini;
    void SetUp() override
    {
        TempDirTest::SetUp();
        FlushProfileCache();
        ini = WriteFile(QStringLiteral("HelpSettings.ini"),
                        "; comment line\r\n"
                        "[Preferences]\r\n"
                        "ProjectFolder = /home/a/Projects  \r\n"
                        "Quoted=\"  spaced value  \"\r\n"
                        "Single='x'\r\n"
                        "OnlyOneQuote=\"abc\r\n"
                        "Number=42\r\n"
                        "Hex=0x10\r\n"
                        "Negative=-7\r\n"
                        "Junk=12abc\r\n"
                        "Empty=\r\n"
                        "Dup=first\r\n"
                        "Dup=second\r\n"
                        "\r\n"
                        "[Other]\r\n"
                        "Key=other\r\n");
    }
};

TEST_F(ProfileIniTest, ReadsWithWindowsSemantics)
{
    struct Case {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"Preferences", "ProjectFolder", "", "/home/a/Projects"},
        {"PREFERENCES", "projectfolder", "", "/home/a/Projects"},   // names ignore case
        {"Preferences", "Quoted", "", "  spaced value  "},          // one pair of quotes removed, inside kept
        {"Preferences", "Single", "", "x"},
        {"Preferences", "OnlyOneQuote", "", "\"abc"},
        {"Preferences", "Empty", "dflt", ""},                       // present but empty is not missing
        {"Preferences", "Dup", "", "first"},
        {"Preferences", "Missing", "dflt", "dflt"},
        {"Preferences", "Missing", "dflt   ", "dflt"},              // trailing blanks of the default go
        {"NoSuchSection", "Key", "dflt", "dflt"},
        {"Other", "Key", "", "other"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, 255, ini), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(GetPrivateProfileString("Any", "Key", "dflt", 255, PathOf("missing.ini")), "dflt");
}

TEST_F(ProfileIniTest, IntegersParseLikeWindows)
{
    struct Case {
        const char *key;
        int def, expected;
    } cases[] = {{"Number", 0, 42}, {"Hex", 0, 16}, {"Negative", 0, -7}, {"Junk", 0, 12},
                 {"Empty", 5, 5},   {"Missing", 9, 9}, {"ProjectFolder", 3, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Preferences", c.key, c.def, ini), c.expected) << c.key;
}

TEST_F(ProfileIniTest, BufferSizeCutsLongValues)
{
    const QString longValue(300, QLatin1Char('a'));
    ASSERT_TRUE(WritePrivateProfileString("Preferences", QStringLiteral("Long"), longValue, ini));
    EXPECT_EQ(GetPrivateProfileString("Preferences", "Long", "", 255, ini).size(), 254);
    EXPECT_EQ(GetPrivateProfileString("Preferences", "Long", "", 0, ini).size(), 300);
}

TEST_F(ProfileIniTest, WritesCreateFileAndSectionAndKeepOtherLines)
{
    const QString fresh = PathOf("sub/new.ini");
    ASSERT_TRUE(WritePrivateProfileString("IDE", QStringLiteral("Language"), QStringLiteral("Deutsch"), fresh));
    EXPECT_EQ(GetPrivateProfileString("ide", "LANGUAGE", "", 255, fresh), "Deutsch");

    ASSERT_TRUE(WritePrivateProfileString("preferences", QStringLiteral("number"), QStringLiteral("43"), ini));
    ASSERT_TRUE(WritePrivateProfileString("Preferences", QStringLiteral("Added"), QStringLiteral("yes"), ini));
    const QString text = QString::fromUtf8(ReadFile(ini));
    EXPECT_TRUE(text.startsWith("; comment line\r\n[Preferences]\r\n"));
    EXPECT_TRUE(text.contains("number=43\r\n"));
    EXPECT_EQ(text.count("[Preferences]"), 1);
    // A new key lands inside its section, before the blank line that ends it.
    EXPECT_TRUE(text.contains("Dup=second\r\nAdded=yes\r\n\r\n[Other]"));
}

TEST_F(ProfileIniTest, DeletesKeysAndSections)
{
    ASSERT_TRUE(WritePrivateProfileString("Preferences", QStringLiteral("NUMBER"), std::nullopt, ini));
    EXPECT_EQ(GetPrivateProfileInt("Preferences", "Number", -1, ini), -1);
    ASSERT_TRUE(WritePrivateProfileString("other", std::nullopt, std::nullopt, ini));
    EXPECT_FALSE(GetPrivateProfileSectionNames(ini).contains("Other"));
    EXPECT_EQ(GetPrivateProfileString("Other", "Key", "gone", 255, ini), "gone");
    EXPECT_TRUE(GetPrivateProfileSectionNames(ini).contains("Preferences"));
    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(WritePrivateProfileString("Nothing", QStringLiteral("X"), std::nullopt, ini));
}

TEST_F(ProfileIniTest, SectionsAndNames)
{
    const QStringList other = GetPrivateProfileSection("OTHER", ini);
    EXPECT_EQ(other, QStringList{"Key=other"});
    EXPECT_EQ(GetPrivateProfileSectionNames(ini), (QStringList{"Preferences", "Other"}));
}

TEST_F(ProfileIniTest, NonLatinTextRoundTripsInBothFlavours)
{
    const QString value = QStringLiteral("Жёлтый 黄色 Ünter");
    ASSERT_TRUE(WritePrivateProfileString("Ωmega", QStringLiteral("Ключ"), value, ini));
    FlushProfileCache();
    EXPECT_EQ(GetPrivateProfileString("ωMEGA", "КЛЮЧ", "", 255, ini), value);

    const QString uni = PathOf("project.HelpSettings");
    ProfileIni w(uni, IniEncoding::Utf16LE);
    ASSERT_TRUE(w.WriteString("Users", "Benutzer", value));
    const QByteArray raw = ReadFile(uni);
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    FlushProfileCache();
    EXPECT_EQ(ProfileIni(uni, IniEncoding::Utf16LE).ReadString("users", "BENUTZER", ""), value);
    // The code-page flavour reading a Unicode file still understands it, and keeps it Unicode.
    ASSERT_TRUE(WritePrivateProfileString("Users", QStringLiteral("Other"), QStringLiteral("1"), uni));
    EXPECT_TRUE(ReadFile(uni).startsWith("\xFF\xFE"));
    EXPECT_EQ(GetPrivateProfileString("Users", "Benutzer", "", 255, uni), value);
}

TEST_F(ProfileIniTest, AWindowsCodePageFileKeepsItsLetters)
{
    const QString old = WriteFile("old.ini", QByteArray("[Preferences]\r\nAuthor=Ren\xE9 M\xFCller\r\n"));
    EXPECT_EQ(GetPrivateProfileString("Preferences", "Author", "", 255, old), QStringLiteral("René Müller"));
    ASSERT_TRUE(WritePrivateProfileString("Preferences", QStringLiteral("Other"), QStringLiteral("1"), old));
    FlushProfileCache();
    EXPECT_EQ(QString::fromUtf8(ReadFile(old)), QStringLiteral("[Preferences]\r\nAuthor=René Müller\r\nOther=1\r\n"));
    EXPECT_EQ(GetPrivateProfileString("Preferences", "Author", "", 255, old), QStringLiteral("René Müller"));
}

TEST_F(ProfileIniTest, SeesChangesMadeBehindItsBack)
{
    EXPECT_EQ(GetPrivateProfileInt("Preferences", "Number", 0, ini), 42);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Preferences]\nNumber=7777\n");
    f.close();
    EXPECT_EQ(GetPrivateProfileInt("Preferences", "Number", 0, ini), 7777);
}

} // namespace

TEST_F(ProfileIniTest, IntegersAtTheEdgesOfTheRange)
{
    const QString file = PathOf("edges.ini");
    struct Case {
        const char *text;
        int expected;
    } cases[] = {{"-2147483648", INT_MIN}, {"2147483647", INT_MAX}, {"-2147483647", -2147483647},
                 {"0xFFFFFFFF", -1},       {"-0x80000000", INT_MIN}, {"4294967296", 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(WritePrivateProfileString("S", QStringLiteral("K"), QString::fromLatin1(c.text), file));
        EXPECT_EQ(GetPrivateProfileInt("S", "K", 7, file), c.expected) << c.text;
    }
}

TEST_F(ProfileIniTest, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram)
{
    const QString file = PathOf("big.ini");
    ASSERT_TRUE(WritePrivateProfileString("S", QStringLiteral("Small"), QStringLiteral("1"), file));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const bool written = WritePrivateProfileString("S", QStringLiteral("Big"), QString(20000, u'x'), file);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(written);
    FlushProfileCache();
    EXPECT_EQ(GetPrivateProfileString("S", "Small", "", 255, file), "1");
    EXPECT_EQ(GetPrivateProfileString("S", "Big", "none", 255, file), "none");
}
