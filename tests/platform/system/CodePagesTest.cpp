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
    EXPECT_TRUE(FitsCodePage(QStringLiteral("Grüße"), 1252));
    EXPECT_FALSE(FitsCodePage(QStringLiteral("Grüße Ж"), 1252));
}
