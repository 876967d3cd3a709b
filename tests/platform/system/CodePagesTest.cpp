#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(CodePages, ConvertsToWindowsCodePages)
{
    struct Case {
        const char16_t *text;
        int cp;
        QByteArray bytes;
        bool lossy;
    } cases[] = {
        {u"Жёлтый", 1251, QByteArray::fromHex("C6B8EBF2FBE9"), false},
        {u"€", 1252, QByteArray::fromHex("80"), false},
        {u"中", 1252, "?", true},
        {u"a中b", 1252, "a?b", true},
        {u"中文", 936, QByteArray::fromHex("D6D0CEC4"), false},
        {u"日本", 932, QByteArray::fromHex("93FA967B"), false},
        {u"한", 949, QByteArray::fromHex("C7D1"), false},
        {u"中", 950, QByteArray::fromHex("A4A4"), false},
        {u"ąę", 1250, QByteArray::fromHex("B9EA"), false},
        {u"Ωω", 1253, QByteArray::fromHex("D9F9"), false},
        {u"ก", 874, QByteArray::fromHex("A1"), false},
        {u"Ж", 866, QByteArray::fromHex("86"), false},
        {u"😀", 1252, "?", true},   // a surrogate pair is one character lost
        {u"", 1252, "", false},
    };
    for (const auto &c : cases) {
        bool lossy = !c.lossy;
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(WideToCodePage(text, c.cp, &lossy).toHex(), c.bytes.toHex()) << c.cp;
        EXPECT_EQ(lossy, c.lossy) << c.cp;
        if (!c.lossy) {
            EXPECT_EQ(CodePageToWide(c.bytes, c.cp), text) << c.cp;
        }
    }
}

TEST(CodePages, EveryNamedCodePageIsAvailable)
{
    for (int cp : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 866, 864, 858, 1361, 20936}) {
        EXPECT_TRUE(IsSupportedCodePage(cp)) << cp;
        EXPECT_NO_THROW(WideToCodePage(QStringLiteral("abc"), cp)) << cp;
    }
    EXPECT_FALSE(IsSupportedCodePage(12345));
    EXPECT_THROW(WideToCodePage(QStringLiteral("abc"), 12345), Exception);
}

TEST(CodePages, InvalidBytesDecodeToReplacementNotToGarbage)
{
    // A lead byte without its trail byte in a double-byte code page.
    const QString s = CodePageToWide(QByteArray("a\x81"), 932);
    EXPECT_EQ(s.left(1), "a");
    EXPECT_TRUE(s.contains(QChar(0xFFFD)));
    // An unassigned pair at the very end of Korean text: the converter steps over it itself,
    // and the reader must not step on past the end of the bytes.
    EXPECT_EQ(CodePageToWide(QByteArray("\n\xA2\xE8"), 949), QString::fromUtf16(u"\n\uFFFD"));
    EXPECT_EQ(CodePageToWide(QByteArray("a\xA2\xE8" "b"), 949).left(1), "a");
    EXPECT_TRUE(FitsCodePage(QStringLiteral("Grüße"), 1252));
    EXPECT_FALSE(FitsCodePage(QStringLiteral("Grüße Ж"), 1252));
}

TEST(CodePages, TheLastCharacterSurvivesInEveryCodePage)
{
    // A text ending in a non-ASCII letter catches a converter that holds the last character
    // back (the combining-mark pages 1255 and 1258 do) and is never flushed.
    struct Case {
        int cp;
        const char16_t *text;
    } cases[] = {
        {874, u"ไทย"},      {932, u"日本"},      {936, u"中文"},       {949, u"한국"},      {950, u"中文"},
        {1250, u"Zażółć"},  {1251, u"Привет"},   {1252, u"Café"},      {1253, u"Ωμέγα"},    {1254, u"Işığ"},
        {1255, u"שלום"},    {1256, u"سلام"},     {1257, u"Ačiū"},      {1258, u"Hà Nội"},   {866, u"Привет"},
        {864, u"abc£"},     {858, u"Grüße"},     {1361, u"한국"},      {20936, u"中文"},    {28591, u"Café"},
        {65001, u"Café"},   {20127, u"abc"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        bool lossy = true;
        const QByteArray bytes = WideToCodePage(text, c.cp, &lossy);
        EXPECT_FALSE(lossy) << c.cp;
        EXPECT_EQ(CodePageToWide(bytes, c.cp).normalized(QString::NormalizationForm_C), text) << c.cp;
        EXPECT_EQ(CodePageToWide("abc", c.cp), "abc") << c.cp;
    }
    // Runs of 8-bit text as the RTF reader hands them over.
    EXPECT_EQ(CodePageToWide("Vi\xEA", 1258), u"Viê");
    EXPECT_EQ(CodePageToWide("\xF9\xEC\xE5\xED", 1255), u"שלום");
    // A character held back before an invalid byte comes out before the replacement.
    EXPECT_EQ(CodePageToWide("\xF9\xFF", 1255), QString::fromUtf16(u"ש\uFFFD"));
}
