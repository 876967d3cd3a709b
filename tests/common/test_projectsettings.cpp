// The project settings file, the Unicode INI file, the wide string list and file stream.

#include "common/FileStreamW.h"
#include "common/IniFilesW.h"
#include "common/StringsW.h"
#include "common/qv_generic.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/ProfileIni.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLocale>
#include <cerrno>
#include <unistd.h>

using namespace qv;

namespace {

// These tests cover the project settings helpers, the conversion of settings files to UTF-16, the
// INI class beneath them, the wide string list and the file stream. The helpers take no file name:
// they find their file through the global kxIni and a project name callback, so the fixture points
// both at test values and puts them back afterwards. Tests that need raw bytes write the file
// directly and then read it through the helpers or a TIniFileW. The string list and stream tests
// use no fixture.
const QString kProject = QStringLiteral("Handbuch Ölpumpe");

// Writes the byte order mark FE FF and then each UTF-16 unit with its high byte first, so U+00E9
// becomes 00 E9. Characters outside the basic plane are two units in the string and keep their
// order.
QByteArray Utf16BE(const QString &text)
{
    QByteArray b("\xFE\xFF", 2);
    for (QChar c : text) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

// Lends the test's own settings object to the global kxIni for the length of one test. Tests may
// change settings.CurrentProjectDataPath midway, but file keeps the path worked out in SetUp.
class ProjectSettingsTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        saved = kxIni;
        // The path carries its trailing slash, and it must be set before the file name is worked
        // out below, because ProjectSettingsFileName builds on it.
        settings.CurrentProjectDataPath = Dir() + QLatin1Char('/');
        kxIni = &settings;
        SetProjectNameSource([] { return kProject; });
        file = ProjectSettingsFileName(kProject);
        FlushProfileCache();
    }
    void TearDown() override
    {
        // The global must stop pointing at settings before the fixture, and that member with it,
        // is destroyed.
        kxIni = saved;
        SetProjectNameSource({});
    }
    // The name matches ProjectSettingsFileName(kProject), so the bytes land at the path held in
    // file.
    QString WriteSettings(const QByteArray &bytes) { return WriteFile(kProject + QStringLiteral(".HelpSettings"), bytes); }
    // Opens the file anew on each call. With the default No, a missing file, a missing key and a
    // file not yet converted look the same.
    QString Marker() const
    {
        return TIniFileW(file).ReadString(QStringLiteral("Project"), QStringLiteral("SettingsFileConvertedToUnicode"),
                                          QStringLiteral("No"));
    }

    TIniSettings settings;
    QString file;

private:
    TIniSettings *saved = nullptr;
};

TEST_F(ProjectSettingsTest, AnEightBitFileIsConvertedOnceAndKeepsItsNames)
{
    // The text is UTF-8 without a byte order mark, so the converter has to recognise the encoding
    // from the bytes.
    WriteSettings(QStringLiteral("[Multi-Users]\r\nUser01=Jos\u00E9 M\u00FCller\r\n").toUtf8());
    ASSERT_EQ(file, Dir() + QLatin1Char('/') + kProject + QStringLiteral(".HelpSettings"));
    ConvertProjectSettingsFileToUnicode();
    const QByteArray bytes = ReadFile(file);
    // FF FE is the byte order mark of little-endian UTF-16.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(Marker(), QStringLiteral("Yes"));
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Multi-Users"), QStringLiteral("User01"), QString()),
              QStringLiteral("Jos\u00E9 M\u00FCller"));
    // The name with a tilde must not remain once the conversion is done.
    EXPECT_FALSE(QFile::exists(file + QLatin1Char('~')));

    // Cyrillic, Chinese and an emoji, which takes a surrogate pair, do not fit together in one
    // ANSI code page; reading them back shows that the converted file really holds Unicode.
    const QString wide = QStringLiteral("\u0416\u0443\u043A \u4E2D\u6587 \U0001F600");
    WriteProjectSettingString(QStringLiteral("Multi-Users"), QStringLiteral("User02"), wide);
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Multi-Users"), QStringLiteral("User02"), QString()), wide);

    // The second open finds the marker and leaves the file alone.
    const QByteArray before = ReadFile(file);
    ConvertProjectSettingsFileToUnicode(kProject);
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(ProjectSettingsTest, WindowsAnsiBytesAndOtherByteOrderMarksConvert)
{
    // The byte E9 before a line end is not valid UTF-8, so the first row must be read as ANSI,
    // where it is é. The second row has bare LF line ends, and the third has no line end after its
    // last value.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"ansi", QByteArray("[Multi-Users]\r\nUser01=Jos\xE9\r\n")},
        {"utf8bom", QByteArray("\xEF\xBB\xBF[Multi-Users]\nUser01=Jos\xC3\xA9\n")},
        {"utf16be", Utf16BE(QStringLiteral("[Multi-Users]\r\nUser01=Jos\u00E9"))},
    };
    for (const auto &c : cases) {
        const QString path = WriteFile(QString::fromLatin1(c.name) + QStringLiteral(".txt"), c.bytes);
        ASSERT_TRUE(ConvertTextFileToUnicode(path)) << c.name;
        FlushProfileCache();
        EXPECT_EQ(TIniFileW(path).ReadString(QStringLiteral("Multi-Users"), QStringLiteral("User01"), QString()),
                  QStringLiteral("Jos\u00E9"))
            << c.name;
        // The offset of 2 steps over the byte order mark. CRLF is expected for each row, so the
        // bare LF of the utf8bom row has to be converted as well.
        EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(ReadFile(path).constData() + 2))
                        .startsWith(QStringLiteral("[Multi-Users]\r\nUser01=")))
            << c.name;
    }
}

TEST_F(ProjectSettingsTest, AMissingFileIsNotMarkedAndReadsGiveDefaults)
{
    ConvertProjectSettingsFileToUnicode();
    // Writing the marker would create the file, so a project without settings must be left without
    // one.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 10), 10);
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("Title"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST_F(ProjectSettingsTest, AFailedReplacementLeavesTheOriginalAndNoMarker)
{
    const QByteArray original("[Multi-Users]\r\nUser01=Ann\r\n");
    WriteSettings(original);
    // A full disk makes the converted copy impossible.
    CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    qv::test::LogCapture log;
    ConvertProjectSettingsFileToUnicode();
    // The replacement is set on the class, not on an object, so it would outlast this test if it
    // were not taken out again.
    CheckedFile::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(ReadFile(file), original);
    // Hidden files are listed too, so a leftover work file with a leading dot would show up.
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()}) << "no work file is left";
    EXPECT_TRUE(log.Contains(QStringLiteral("the disk is full")));
    // Without the marker, the next call does not take the file for converted.
    EXPECT_EQ(Marker(), QStringLiteral("No"));
    EXPECT_FALSE(ConvertTextFileToUnicode(PathOf(QStringLiteral("missing.txt"))));
}

TEST_F(ProjectSettingsTest, IntegersLongValuesAndUnwritableFiles)
{
    WriteSettings("[UserSettings]\r\nHex=0x1A\r\nWord=abc\r\nDec=-5\r\nLong=" + QByteArray(3000, 'v') + "\r\n");
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("Hex"), 7), 26);
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("Word"), 7), 7);
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("Dec"), 7), -5);
    // ReadProjectSettingString returns at most 2047 characters here: of the 3000 stored, the first
    // 2047 come back and the rest is cut without an error.
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("UserSettings"), QStringLiteral("Long"), QString()),
              QString(2047, QLatin1Char('v')));
    WriteProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 5);
    // The default 0 differs from the stored 5, so a failed write could not pass as a success.
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 0), 5);
}

TEST_F(ProjectSettingsTest, AFileThatCannotBeWrittenRaisesAndTheRoutinesSwallowIt)
{
    // A project folder that is a file stands for any file that cannot be written, also
    // for the super-user whom permissions do not stop.
    WriteFile(QStringLiteral("plain"), "x");
    // With plain being a file, a path below it cannot be created or opened.
    settings.CurrentProjectDataPath = PathOf(QStringLiteral("plain/"));
    const QString target = ProjectSettingsFileName(kProject);
    try {
        TIniFileW(target).WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
        ADD_FAILURE() << "no error for a file that cannot be written";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to write to ") + target);
    }
    qv::test::LogCapture log;
    // The same failure that the class throws ends in the log here, so a caller of the helper gets
    // no exception and no result to check.
    WriteProjectSettingString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    EXPECT_TRUE(log.Contains(QStringLiteral("WriteProjectSettingString exception: Unable to write to")));
    if (geteuid() != 0) {
        QFile::setPermissions(file, QFile::ReadOwner);
        EXPECT_THROW(TIniFileW(file).WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")),
                     EIniFileException);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_F(ProjectSettingsTest, TheUnicodeIniFileOffersSectionsValuesAndBinaryData)
{
    TIniFileW ini(PathOf(QStringLiteral("x.ini")));
    TStringListW list;
    // There is no file yet and so no first section; the call throws the string list's error
    // instead of returning an empty name.
    EXPECT_THROW(ini.FirstSectionName(), EStringListError);
    ini.WriteString(QStringLiteral("PDF"), QStringLiteral("Title"), QStringLiteral("\u0416"));
    ini.WriteBool(QStringLiteral("PDF"), QStringLiteral("Compress"), true);
    ini.WriteInteger(QStringLiteral("Website"), QStringLiteral("Width"), 800);
    EXPECT_TRUE(ReadFile(ini.FileName()).startsWith("\xFF\xFE")) << "a new file is UTF-16";
    EXPECT_EQ(ini.FirstSectionName(), QStringLiteral("PDF"));
    ini.ReadSections(list);
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("PDF"), QStringLiteral("Website")}));
    // The section is found although its case differs. The list receives the key names alone, in
    // file order, while ReadSectionValues below fills it with key=value lines.
    ini.ReadSection(QStringLiteral("pdf"), list);
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("Title"), QStringLiteral("Compress")}));
    ini.ReadSectionValues(QStringLiteral("PDF"), list);
    EXPECT_EQ(list.Values(QStringLiteral("Title")), QStringLiteral("\u0416"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("PDF"), QStringLiteral("Compress"), false));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("PDF"), QStringLiteral("Missing"), true));

    // The explicit length is needed because the data begins with a zero byte, which would end a
    // plain C string.
    QByteArray data("\x00\x01\xAB\xFF", 4);
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    ini.WriteBinaryStream(QStringLiteral("Bin"), QStringLiteral("Blob"), in);
    // Each byte is stored as two upper-case hexadecimal digits.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Bin"), QStringLiteral("Blob"), QString()), QStringLiteral("0001ABFF"));
    QByteArray back("xy");
    QBuffer out(&back);
    out.open(QIODevice::ReadWrite);
    // Reading starts behind the existing two bytes. The call returns the 4 bytes written and puts
    // the position back to 2, so the caller can read the data from there; xy stays untouched and
    // the buffer ends up 6 bytes long.
    out.seek(2);
    EXPECT_EQ(ini.ReadBinaryStream(QStringLiteral("Bin"), QStringLiteral("Blob"), out), 4);
    EXPECT_EQ(out.pos(), 2);
    EXPECT_EQ(back, QByteArray("xy\x00\x01\xAB\xFF", 6));

    TIniFileW copy(PathOf(QStringLiteral("copy.ini")));
    copy.CopyAllSections(ini);
    EXPECT_EQ(copy.ReadInteger(QStringLiteral("Website"), QStringLiteral("Width"), 0), 800);
    ini.EraseSection(QStringLiteral("PDF"));
    ini.DeleteKey(QStringLiteral("Website"), QStringLiteral("Width"));
    ini.ReadSections(list);
    // Website lost its last key but is still listed: DeleteKey leaves the empty section, whereas
    // EraseSection removes PDF altogether.
    EXPECT_EQ(list.ToStringList(), (QStringList{QStringLiteral("Website"), QStringLiteral("Bin")}));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Website"), QStringLiteral("Width"), -1), -1);
}

TEST_F(ProjectSettingsTest, DatesTimesAndNumbersReadBackUnderAnyLocale)
{
    // A locale whose short date has a two-digit year.
    const QLocale saved;
    // Under this locale the short form of the date would be 7/4/31, which loses the century; the
    // values must come back whole all the same.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TIniFileW ini(PathOf(QStringLiteral("d.ini")));
    const QDate date(2031, 7, 4);
    const QTime time(17, 45);
    const QDateTime when(QDate(1999, 12, 31), QTime(23, 59));
    ini.WriteDate(QStringLiteral("Backup Preferences"), QStringLiteral("Last"), date);
    ini.WriteTime(QStringLiteral("Backup Preferences"), QStringLiteral("At"), time);
    ini.WriteDateTime(QStringLiteral("Backup Preferences"), QStringLiteral("When"), when);
    ini.WriteFloat(QStringLiteral("PDF"), QStringLiteral("Zoom"), 1.25);
    EXPECT_EQ(ini.ReadDate(QStringLiteral("Backup Preferences"), QStringLiteral("Last"), QDate()), date);
    EXPECT_EQ(ini.ReadTime(QStringLiteral("Backup Preferences"), QStringLiteral("At"), QTime()), time);
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("Backup Preferences"), QStringLiteral("When"), QDateTime()), when);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("PDF"), QStringLiteral("Zoom"), 0), 1.25);
    ini.WriteString(QStringLiteral("PDF"), QStringLiteral("Bad"), QStringLiteral("not a date"));
    const QDate def(2000, 1, 1);
    // Text that is no date gives the same result as a missing key: the default, without an
    // exception.
    EXPECT_EQ(ini.ReadDate(QStringLiteral("PDF"), QStringLiteral("Bad"), def), def);
    EXPECT_EQ(ini.ReadDate(QStringLiteral("PDF"), QStringLiteral("Missing"), def), def);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("PDF"), QStringLiteral("Bad"), 2.5), 2.5);

    // Another author's locale reads the same values: the written form is not the locale's.
    ini.WriteFloat(QStringLiteral("PDF"), QStringLiteral("Wide"), 12345.75);
    // The value 12345.75 is large enough for a thousands separator, and German swaps the roles of
    // comma and point, so a number written in the locale's form would be misread after this
    // switch.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ini.ReadDate(QStringLiteral("Backup Preferences"), QStringLiteral("Last"), QDate()), date);
    EXPECT_EQ(ini.ReadTime(QStringLiteral("Backup Preferences"), QStringLiteral("At"), QTime()), time);
    EXPECT_EQ(ini.ReadDateTime(QStringLiteral("Backup Preferences"), QStringLiteral("When"), QDateTime()), when);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("PDF"), QStringLiteral("Zoom"), 0), 1.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("PDF"), QStringLiteral("Wide"), 0), 12345.75);

    // Files of earlier versions hold the writer's short forms; under that locale they still read.
    const QLocale de;
    // This stores 04.07.2031, and the lines below store 17:45 and 1,25, forms that the German
    // default locale can read.
    ini.WriteString(QStringLiteral("Old"), QStringLiteral("Last"), de.toString(date, QStringLiteral("dd.MM.yyyy")));
    ini.WriteString(QStringLiteral("Old"), QStringLiteral("At"), de.toString(time, de.timeFormat(QLocale::ShortFormat)));
    ini.WriteString(QStringLiteral("Old"), QStringLiteral("Zoom"), QStringLiteral("1,25"));
    EXPECT_EQ(ini.ReadDate(QStringLiteral("Old"), QStringLiteral("Last"), QDate()), date);
    EXPECT_EQ(ini.ReadTime(QStringLiteral("Old"), QStringLiteral("At"), QTime()), time);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Old"), QStringLiteral("Zoom"), 0), 1.25);
    // The default locale is global to the process. A fatal assertion placed above this line would
    // leave the test early and pass the German locale on to later tests.
    QLocale::setDefault(saved);

    // Deleting a key of a file that cannot be written says so instead of passing as done.
    QFile::setPermissions(ini.FileName(), QFile::ReadOwner);
    // The super-user may write in spite of the file mode, so the check would fail there.
    if (::geteuid() != 0) {
        EXPECT_THROW(ini.DeleteKey(QStringLiteral("PDF"), QStringLiteral("Zoom")), EIniFileException);
    }
    QFile::setPermissions(ini.FileName(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST(WideStringList, SortedListsFindIgnoreOrRefuseDuplicates)
{
    TStringListW l;
    l.SetSorted(true);
    // Sorting ignores case, and a duplicate is dropped unless told otherwise: the second apple is
    // ignored and the first spelling, Apple, stays.
    for (const char *s : {"pear", "Apple", "fig", "apple"})
        l.Add(QString::fromLatin1(s));
    EXPECT_EQ(l.ToStringList(), (QStringList{QStringLiteral("Apple"), QStringLiteral("fig"), QStringLiteral("pear")}));
    int at = -1;
    EXPECT_TRUE(l.Find(QStringLiteral("FIG"), at));
    EXPECT_EQ(at, 1);
    // When nothing is found, the index is the place to insert: grape belongs between fig at 1 and
    // pear at 2, so it is 2.
    EXPECT_FALSE(l.Find(QStringLiteral("grape"), at));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(l.IndexOf(QStringLiteral("PEAR")), 2);

    // The setting is consulted at each Add and can be changed on a filled list. The same word was
    // ignored above, is refused here and is accepted further down, where it makes the count 4.
    l.Duplicates = TDuplicates::dupError;
    try {
        l.Add(QStringLiteral("apple"));
        ADD_FAILURE();
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
    }
    try {
        // Inserting at a chosen position could break the order, so a sorted list refuses it
        // whatever the string.
        l.Insert(0, QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Operation not allowed on sorted list"));
    }
    l.Duplicates = TDuplicates::dupAccept;
    l.Add(QStringLiteral("apple"));
    EXPECT_EQ(l.Count(), 4);
    try {
        // Valid indexes run from 0 to 3, so 4 is the first one past the end.
        l.Get(4);
        ADD_FAILURE();
    } catch (const EStringListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (4)"));
    }

    TStringListW c;
    c.SetCaseSensitive(true);
    c.Add(QStringLiteral("a"));
    EXPECT_EQ(c.IndexOf(QStringLiteral("A")), -1);
}

TEST(WideStringList, TextNamesValuesAndFiles)
{
    TStringListW l;
    // CR, LF and CRLF each end a line, and an empty line is kept. Text() then writes CRLF after
    // every line, the last included, so the text does not come back byte for byte.
    l.SetText(QStringLiteral("a=1\rb=2\nc=3\r\n\r\nd"));
    EXPECT_EQ(l.ToStringList(),
              (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("c=3"), QString(), QStringLiteral("d")}));
    EXPECT_EQ(l.Text(), QStringLiteral("a=1\r\nb=2\r\nc=3\r\n\r\nd\r\n"));
    EXPECT_EQ(l.Names(1), QStringLiteral("b"));
    EXPECT_EQ(l.Values(QStringLiteral("C")), QStringLiteral("3"));
    // An existing name has its line replaced in place, an empty value removes the line, and an
    // unknown name is added at the end.
    l.SetValue(QStringLiteral("b"), QStringLiteral("20"));
    l.SetValue(QStringLiteral("a"), QString());
    l.SetValue(QStringLiteral("e"), QStringLiteral("5"));
    EXPECT_EQ(l.ToStringList(), (QStringList{QStringLiteral("b=20"), QStringLiteral("c=3"), QString(),
                                             QStringLiteral("d"), QStringLiteral("e=5")}));
    // Move takes e=5 from the end to the front, which shifts b=20 to 1 and c=3 to 2; Exchange then
    // swaps those two.
    l.Move(4, 0);
    l.Exchange(1, 2);
    EXPECT_EQ(l[0], QStringLiteral("e=5"));
    EXPECT_EQ(l[1], QStringLiteral("c=3"));

    QByteArray bytes("\xEF\xBB\xBFone\r\n\xC3\xA9t\xC3\xA9\r\n");
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // Loading replaces the earlier lines, drops the byte order mark and decodes UTF-8. Saving
    // writes UTF-8 without the mark, so the output is the input less its first three bytes.
    l.LoadFromStream(in);
    EXPECT_EQ(l.ToStringList(), (QStringList{QStringLiteral("one"), QStringLiteral("\u00E9t\u00E9")}));
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    l.SaveToStream(out);
    EXPECT_EQ(saved, QByteArray("one\r\n\xC3\xA9t\xC3\xA9\r\n"));
}

TEST(WideFileStream, ErrorsNameTheFileAndTheReason)
{
    const QString missing = QStringLiteral("/nonexistent-folder/f\u00FC.txt");
    try {
        TFileStreamW s(missing, fmOpenRead);
        ADD_FAILURE();
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TFileStreamW: Cannot open file \"") + missing +
                                   QStringLiteral("\". No such file or directory"));
    }
    try {
        TFileStreamW s(missing, fmCreate);
        ADD_FAILURE();
    } catch (const EFOpenError &e) {
        // The reason after the file name is left open for fmCreate, while the fmOpenRead case
        // above compares the whole message.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("TFileStreamW: Cannot create file \"") + missing + QStringLiteral("\". ")));
    }
}

} // namespace

TEST_F(ProjectSettingsTest, SectionValuesAgreeWithSingleReads)
{
    // Duplicates, case, quotes, blanks, comments, a key without "=" and a long value: the
    // one-pass read gives what a ReadString per key gives.
    QString text = QStringLiteral("[Other]\r\nA=other\r\n[Main]\r\n; comment\r\n A = \"quoted\" \r\nb='x'\r\na=second\r\n"
                                  "NoEquals\r\n\r\nB=again\r\nLong=");
    text += QString(3000, u'v') + QStringLiteral("\r\nЖ=ж\r\nж=второе\r\n[Tail]\r\nA=tail\r\n");
    // The mark says little-endian, and the text is appended in the machine's own byte order, so
    // the two agree on a little-endian host. The size is doubled because each unit takes two
    // bytes.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    TIniFileW ini(WriteFile(QStringLiteral("values.ini"), bytes));

    TStringListW keys, values;
    ini.ReadSection(QStringLiteral("main"), keys);
    ini.ReadSectionValues(QStringLiteral("main"), values);
    QStringList expected;
    // The expected lines are built from single reads, so the test fails if the one-pass read
    // treats quotes, duplicates or length differently.
    for (int i = 0; i < keys.Count(); ++i)
        expected << keys[i] + QLatin1Char('=') + ini.ReadString(QStringLiteral("main"), keys[i], QString());
    EXPECT_EQ(values.ToStringList(), expected);
    EXPECT_EQ(values.ToStringList().first(), QStringLiteral("A=quoted"));
    // The third key keeps its own spelling but shows the value of the first match: A and a are the
    // same key, so second is never returned.
    EXPECT_EQ(values.ToStringList().at(2), QStringLiteral("a=quoted"));
    // The eight are A, b, a, NoEquals, B, Long and the two Cyrillic keys; the comment and the
    // blank line do not count.
    EXPECT_EQ(values.ToStringList().size(), 8);

    // The list still holds the eight lines, so a count of 0 shows that a missing section clears
    // it.
    ini.ReadSectionValues(QStringLiteral("Missing"), values);
    EXPECT_EQ(values.Count(), 0);
}

TEST_F(ProjectSettingsTest, AProjectNameNeverLeadsOutsideTheProjectFolder)
{
    // Path characters of the name become "_": the file stays in the project's folder.
    EXPECT_EQ(ProjectSettingsFileName(QStringLiteral("../../x")), Dir() + QStringLiteral("/.._.._x.HelpSettings"));
    EXPECT_EQ(ProjectSettingsFileName(QStringLiteral("/etc/x")), Dir() + QStringLiteral("/_etc_x.HelpSettings"));
    EXPECT_EQ(ProjectSettingsFileName(QStringLiteral("a\\b")), Dir() + QStringLiteral("/a_b.HelpSettings"));
    EXPECT_EQ(ProjectSettingsFileName(QStringLiteral("..")), Dir() + QStringLiteral("/...HelpSettings"));
    EXPECT_EQ(ProjectSettingsFileName(kProject), Dir() + QLatin1Char('/') + kProject + QStringLiteral(".HelpSettings"));
    // The writing and reading helpers must apply the same replacement to a name that comes from
    // the callback. TearDown clears this callback too.
    SetProjectNameSource([] { return QStringLiteral("../escape"); });
    WriteProjectSettingString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    EXPECT_EQ(ReadProjectSettingString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("none")), QStringLiteral("V"));
    EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/.._escape.HelpSettings")));
    EXPECT_FALSE(QFile::exists(QFileInfo(Dir() + QStringLiteral("/../escape.HelpSettings")).absoluteFilePath()));
}
