// Strings text files and the UI-text resource files, byte for byte: the pattern and its
// delimiter, the Unicode lines both ways (a big-endian file made by iconv), the UI-text table
// read back by the program's own table reader, and the two resource scripts.

#include "common/qv_UITexts.h"
#include "translation/qv_StringsTextFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Compares whole byte arrays and line lists with literals, so a lost mark, a swapped byte order or
// one extra line break makes a test fail. Expected bytes come from the helper below, which writes
// each UTF-16 unit low byte first and adds no mark; the tests put the mark in front where they
// want one. The tests share no state, and the big-endian case needs the iconv program on the
// machine.
QByteArray Utf16Le(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        // 'S' (0x0053) becomes 53 00; a character beyond 0xFFFF passes as its two surrogates in
        // turn.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

TEST(StringsTextFile, PatternsGiveTheirDelimiterOrTheirWarning)
{
    // An empty key means the pattern is accepted, and the delimiter is then the text between the
    // two placeholders in either order, spaces included. When the delimiter is missing, the import
    // flag decides which parameter the message gets.
    const struct {
        QString pattern;
        bool import;
        QString key, parameter, delimiter;
    } cases[] = {
        {"[STRING_ID]=[STRING]", false, "", "", "="},
        {"[STRING_ID] = [STRING]", false, "", "", " = "},
        {"[STRING]:[STRING_ID]", false, "", "", ":"},
        {"[STRING]=x", false, "IDS_STRINGS_NEED_STRINGID", "[STRING_ID]", ""},
        {"[STRING_ID]=x", true, "IDS_STRINGS_NEED_IMPORT", "[STRING]", ""},
        {"[STRING_ID][STRING]", true, "IDS_STRINGS_NEED_DELIMITER", "IDS_IMPORT", ""},
        {"[STRING_ID][STRING]", false, "IDS_STRINGS_NEED_DELIMITER", "IDS_EXPORT", ""},
    };
    for (const auto &c : cases) {
        const TStringsPatternCheck check = CheckStringsPattern(c.pattern, c.import);
        EXPECT_EQ(check.MessageKey, c.key) << c.pattern.toStdString();
        EXPECT_EQ(check.Parameter, c.parameter) << c.pattern.toStdString();
        EXPECT_EQ(check.Delimiter, c.delimiter) << c.pattern.toStdString();
    }
    // Two characters still count as unset and three as set, even though "abc" holds no
    // placeholder.
    EXPECT_TRUE(StringsPatternUnset(QStringLiteral("ab")));
    EXPECT_TRUE(StringsPatternUnset(QString()));
    EXPECT_FALSE(StringsPatternUnset(QStringLiteral("abc")));
}

TEST(StringsTextFile, LinesBecomeLittleEndianWithTheMarkAndNoBreakAfterTheLast)
{
    // The second value contains the delimiter and the third is empty; both lines must come out
    // unchanged.
    const QByteArray bytes = StringsLinesToBytes({"S1=Hello", "S2=a=b", "S3="});
    EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("S1=Hello\r\nS2=a=b\r\nS3=")));
    EXPECT_EQ(StringsExportLines("S1", " = ", "Hello"), QStringList{"S1 = Hello"});
    // The id stands on the first line alone; the rest of a multi-line string becomes lines without
    // one.
    EXPECT_EQ(StringsExportLines("S4", "=", "one\r\ntwo"), (QStringList{"S4=one", "two"}));
}

TEST(StringsTextFile, EveryLineBreakAndATabEndALine)
{
    // Nine breaks separate ten entries. Both "\r\n" and "\n\r" must leave no empty line behind.
    const QString text = QStringLiteral("a=1\rb=2\nc=3\r\nd=4\n\re=5\vf=6\fg=7") + QChar(0x2028) + QStringLiteral("h=8") +
                         QChar(0x2029) + QStringLiteral("i=9\tj=10");
    const QStringList lines = StringsBytesToLines(QByteArray("\xFF\xFE", 2) + Utf16Le(text));
    EXPECT_EQ(lines, (QStringList{"a=1", "b=2", "c=3", "d=4", "e=5", "f=6", "g=7", "h=8", "i=9", "j=10"}));
    // No mark: little-endian all the same.
    EXPECT_EQ(StringsBytesToLines(Utf16Le(QStringLiteral("x=y"))), QStringList{"x=y"});

    // A big-endian file as iconv writes it, with its mark.
    QProcess iconv;
    // With the byte order named in the encoding, iconv writes no mark, so the test adds FE FF
    // itself.
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("UTF-16BE")});
    ASSERT_TRUE(iconv.waitForStarted());
    iconv.write(QStringLiteral("S1=Grüße\r\nS2=b").toUtf8());
    // iconv reads until its input ends; without this the wait below would run into its timeout.
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    const QByteArray be = QByteArray("\xFE\xFF", 2) + iconv.readAllStandardOutput();
    EXPECT_EQ(StringsBytesToLines(be), (QStringList{QStringLiteral("S1=Grüße"), "S2=b"}));

    QString id, str;
    // The split is at the first delimiter, so later ones stay in the string.
    ASSERT_TRUE(SplitStringsLine(QStringLiteral("a=b=c"), QStringLiteral("="), id, str));
    EXPECT_EQ(id, QStringLiteral("a"));
    EXPECT_EQ(str, QStringLiteral("b=c"));
    // Nothing is trimmed: blanks around a bare "=" stay with the id and the string.
    ASSERT_TRUE(SplitStringsLine(QStringLiteral("S1 = Hello"), QStringLiteral("="), id, str));
    EXPECT_EQ(id, QStringLiteral("S1 "));
    EXPECT_EQ(str, QStringLiteral(" Hello"));
    EXPECT_FALSE(SplitStringsLine(QStringLiteral("no delimiter"), QStringLiteral("="), id, str));
}

TEST(StringsTextFile, TheUiTableEndsWithTheMarkAndReadsBackEntryForEntry)
{
    const QByteArray table = UiTextTableBytes({{"IDS_A", "Alpha"}, {"IDS_B", "Beta"}});
    EXPECT_EQ(table, QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("IDS_A=Alpha\r\nIDS_B=Beta\r\n$THE_END\r\n")));
    // An empty table still has its mark and its end line.
    EXPECT_EQ(UiTextTableBytes({}), QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("$THE_END\r\n")));
    QStringList read;
    ReadUITextTable(table, read);
    // The reader stops short of the end line, which must not show up as an entry.
    EXPECT_EQ(read, (QStringList{"IDS_A=Alpha", "IDS_B=Beta"}));
}

TEST(StringsTextFile, TheResourceScriptsHaveTheirLines)
{
    const QStringList program = ResourceScriptLines(false);
    // Fatal, because the indexes below rely on it: include, blank, eleven languages and five
    // closing lines make 18.
    ASSERT_EQ(program.size(), 18);
    EXPECT_EQ(program[0], QStringLiteral("#include \"qv_str.h\""));
    EXPECT_EQ(program[1], QString());
    EXPECT_EQ(program[2], QStringLiteral("English Translations \"English.uni\""));
    EXPECT_EQ(program[10], QStringLiteral("ChineseSimplified Translations \"Chinese PRC.uni\""));
    EXPECT_EQ(program[12], QStringLiteral("Japanese Translations \"Japanese.uni\""));
    EXPECT_EQ(program.mid(13), (QStringList{"", "STRINGTABLE", "{", "", "}"}));
    const QByteArray bytes = ResourceScriptBytes(program);
    EXPECT_TRUE(bytes.endsWith("{\r\n\r\n}"));
    // 18 lines are joined by 17 breaks, with none after the brace.
    EXPECT_EQ(bytes.count("\r\n"), 17);
    const QStringList verdanel = ResourceScriptLines(true);
    EXPECT_EQ(verdanel, (QStringList{"#include \"vd_str.h\"", "", "English Translations \"English.uni\"", "", "STRINGTABLE",
                                     "{", "", "}"}));
}

} // namespace
