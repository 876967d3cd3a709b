// The program settings file helpers and the settings component.

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"

#include "TempDir.h"
#include "platform/system/ProfileIni.h"

using namespace qv;

namespace {

// These tests write INI files into a temporary folder and read them back, to pin how absent,
// empty, hexadecimal and long values are handled. The fixture prepares one file in SetUp, and two
// tests read it through its path; the round-trip test writes a file of its own in a subfolder. The
// last two tests need no file: one checks the integer parser alone, the other the values a fresh
// settings object starts with.
class ProgramSettingsTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        file = PathOf(QStringLiteral("HelpSettings.ini"));
        // The tests look these keys up by name, so a value changed here needs a changed
        // expectation there. Err and Lower differ just in the case of the word, and Empty has a
        // key but no text.
        WriteFile(QStringLiteral("HelpSettings.ini"),
                  "[Settings]\r\nErr=Error\r\nLower=error\r\nLong=" + QByteArray(300, 'x') +
                      "\r\nOne=1\r\nTwo=2\r\nMinus=-1\r\nZero=0\r\nHex=0x10\r\nHexZero=0x0\r\nWord=True\r\n"
                      "Empty=\r\n");
        // The file was written directly, so whatever the profile layer still holds is dropped
        // before the first read.
        FlushProfileCache();
    }
    QString Read(const char *key, const char *def = "")
    {
        return ReadIniString(file, QStringLiteral("Settings"), QString::fromLatin1(key), QString::fromLatin1(def));
    }
    QString file;
};

TEST_F(ProgramSettingsTest, ReadIniStringTreatsErrorAsMissingAndReadsLongValuesWhole)
{
    EXPECT_EQ(Read("Missing"), QString());
    EXPECT_EQ(Read("Err"), QString());
    // The match on Error is case-sensitive: the lower-case word is an ordinary value even with an
    // empty default.
    EXPECT_EQ(Read("Lower"), QStringLiteral("error"));
    EXPECT_EQ(Read("Missing", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(Read("Err", "dflt"), QStringLiteral("Error")) << "with a default, a stored Error is a value";
    EXPECT_EQ(Read("Long"), QString(300, QLatin1Char('x')));
    EXPECT_EQ(Read("Long", "d"), QString(300, QLatin1Char('x')));
    EXPECT_EQ(ReadIniString(PathOf(QStringLiteral("none.ini")), QStringLiteral("S"), QStringLiteral("K"), QString()),
              QString());
}

TEST_F(ProgramSettingsTest, BooleansOfTheHelpersAndOfTheIniClass)
{
    // ReadIniBool takes 1 as true but gives false for Two, Minus and Hex. ReadBoolFromIni takes a
    // number other than zero as true, so Hex (0x10, which is 16) is true and HexZero false,
    // whatever the default. Text that is no number, a missing key and an empty value fall back to
    // the default, hence false and then true in the last two columns.
    const struct {
        const char *key;
        bool readIniBool;
        bool fromIniDefFalse;
        bool fromIniDefTrue;
    } cases[] = {
        {"One", true, true, true},     {"Two", false, true, true},       {"Minus", false, true, true},
        {"Zero", false, false, false}, {"Hex", false, true, true},       {"HexZero", false, false, false},
        {"Word", false, false, true},  {"Missing", false, false, true},  {"Empty", false, false, true},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(ReadIniBool(file, QStringLiteral("Settings"), key), c.readIniBool) << c.key;
        EXPECT_EQ(ReadBoolFromIni(file, QStringLiteral("Settings"), key, false), c.fromIniDefFalse) << c.key;
        EXPECT_EQ(ReadBoolFromIni(file, QStringLiteral("Settings"), key, true), c.fromIniDefTrue) << c.key;
    }
    EXPECT_EQ(ReadIniInteger(file, QStringLiteral("Settings"), QStringLiteral("Hex"), 5), 16);
    EXPECT_EQ(ReadIniInteger(file, QStringLiteral("Settings"), QStringLiteral("Missing"), 5), 5);
}

TEST_F(ProgramSettingsTest, WritingCreatesFileAndSectionAndRoundTrips)
{
    const QString fresh = PathOf(QStringLiteral("new/HelpSettings.ini"));
    WriteIniBool(fresh, QStringLiteral("CheckBoxQuestions"), QStringLiteral("KB896358"), true);
    EXPECT_TRUE(ReadIniBool(fresh, QStringLiteral("CheckBoxQuestions"), QStringLiteral("KB896358")));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fresh)).contains(QStringLiteral("[CheckBoxQuestions]\r\nKB896358=1")));
    WriteIniBool(fresh, QStringLiteral("CheckBoxQuestions"), QStringLiteral("KB896358"), false);
    EXPECT_FALSE(ReadIniBool(fresh, QStringLiteral("CheckBoxQuestions"), QStringLiteral("KB896358")));
    // False is stored as 0 and does not remove the key; a removed key would give the empty default
    // here.
    EXPECT_EQ(ReadIniString(fresh, QStringLiteral("CheckBoxQuestions"), QStringLiteral("KB896358"), QString()),
              QStringLiteral("0"));
    WriteIniInteger(fresh, QStringLiteral("IDE"), QStringLiteral("Width"), -12);
    EXPECT_EQ(ReadIniInteger(fresh, QStringLiteral("IDE"), QStringLiteral("Width"), 0), -12);
    WriteIniString(fresh, QStringLiteral("IDE"), QStringLiteral("Language"), QStringLiteral("Fran\u00E7ais"));
    EXPECT_EQ(ReadIniString(fresh, QStringLiteral("ide"), QStringLiteral("LANGUAGE"), QString()),
              QStringLiteral("Fran\u00E7ais"));
}

TEST(IniIntegers, FollowTheIniClassRule)
{
    // Hexadecimal is read as a 32-bit pattern, so 0xFFFFFFFF is -1, while a decimal number beyond
    // the int range is refused. So is a 0x prefix with no digits or with a sign after it.
    const struct {
        const char *text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12},        {"-7", true, -7},       {"0x1F", true, 31},  {"0XFF", true, 255},
                 {"0xFFFFFFFF", true, -1}, {"0x", false, 0},       {"0x-1", false, 0},  {"1.5", false, 0},
                 {"abc", false, 0},        {"", false, 0},         {"99999999999", false, 0}};
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(ParseIniInteger(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        // After a refusal the test makes no demand on the output value.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SettingsComponent, HoldsItsValuesWithTheFormDefaults)
{
    TIniSettings s;
    EXPECT_EQ(s.Version, QStringLiteral("BETA 3.0.0.13"));
    EXPECT_EQ(s.HHObjectID, QStringLiteral("hhctrl type=\"application/x-oleobject\""));
    EXPECT_EQ(s.HHClassID, QStringLiteral("clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11"));
    EXPECT_EQ(s.HHCodebase, QStringLiteral("hhctrl.ocx#Version=4,73,8412,0"));
    EXPECT_TRUE(s.IniFile.isEmpty());
    EXPECT_FALSE(s.RuntimeDebug);
    EXPECT_EQ(s.TrStatusColorTranslated, QColor(Qt::black));
    EXPECT_EQ(s.FontsCustomCharset, 0);

    // Every value is reachable by name, as the form designs name them.
    EXPECT_TRUE(s.setProperty("DefaultHtmlExtension", QStringLiteral(".htm")));
    EXPECT_EQ(s.DefaultHtmlExtension, QStringLiteral(".htm"));
    // setProperty returns true for a property the class declares; for an unknown name Qt would add
    // a dynamic property and return false. The field read that follows shows that the property and
    // the member are one value.
    EXPECT_TRUE(s.setProperty("PSDIndentLeft", -3));
    EXPECT_EQ(s.PSDIndentLeft, -3);
    EXPECT_EQ(s.property("Version").toString(), QStringLiteral("BETA 3.0.0.13"));

    QStringList lines{QStringLiteral("a"), QStringLiteral("b")};
    s.PrefsVBAppend = lines;
    lines << QStringLiteral("c");
    EXPECT_EQ(s.PrefsVBAppend.size(), 2) << "assigning copies the lines";
}

} // namespace
