// The text editing of written HTML files: the search that ignores ASCII letter case, on
// which every find and replace-all of the page writers rests.

#include "compiler/qv_HtmlText.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// The first index at or after from, compared byte by byte.
qsizetype PlainIndexOfNoCase(const QByteArray &hay, const QByteArray &needle, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i + needle.size() <= hay.size(); ++i)
        if (hay.mid(i, needle.size()).toLower() == needle.toLower())
            return i;
    return -1;
}

} // namespace

TEST(HtmlText, IndexOfNoCaseFindsTheFirstMatchFromThePosition)
{
    struct Case {
        const char *hay, *needle;
        qsizetype from, expected;
    };
    const Case cases[] = {
        {"<div>[$PegHelpBreak]</div>", "<DIV>[$PEGHELPBREAK]</DIV>", 0, 0},
        {"xx<DIV>[$pEGhELPbREAK]</DIV>", "<div>[$PegHelpBreak]</div>", 0, 2},
        {"abcabcabd", "abcabd", 0, 3},     // a partial match just before the real one
        {"aaaaab", "aaab", 0, 2},
        {"abab abab", "abab", 1, 5},       // from behind the first match
        {"abab abab", "abab", 5, 5},       // from the match itself
        {"abab abab", "abab", 6, -1},      // from inside the last one
        {"[$$ANCH1][$$ANCH10]", "[$$ANCH10]", 0, 9},
        {"[[[[$a]", "[$A]", 0, 3},          // the rare byte many times before the match
        {"x[$a]", "[$A]", 2, -1},
        {"end: </BODY></HTML>", "</body></html>", 0, 5},
        {"short", "longer needle", 0, -1},
        {"\xC3\xA9t\xC3\xA9 [$X$IF_CON7]", "[$x$if_con7]", 0, 6}, // bytes of UTF-8 beside the match
        {"\xC3\xA9", "\xC3\x89", 0, -1},   // only ASCII letters are folded
        {"a>b", ">", 0, 1},
        {"a>b", "", 0, -1},
        {"a>b", ">", -1, -1},
        {"<BODY BGCOLOR>", "<body", 0, 0},
        {"xyz", "xyz", 9, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
        EXPECT_EQ(THtmlText::IndexOfNoCase(QByteArray(c.hay), QByteArray(c.needle), c.from), c.expected);
    }
    // Every starting position of a text of repeats, where a wrong skip shows at once.
    const QByteArray text = "[$a][$A][$aB][$ab][$AB]b][$ab]]ab[$Ab]";
    for (const QByteArray needle : {QByteArray("[$ab]"), QByteArray("b][$a"), QByteArray("]]ab[$")})
        for (qsizetype from = 0; from <= text.size(); ++from)
            EXPECT_EQ(THtmlText::IndexOfNoCase(text, needle, from), PlainIndexOfNoCase(text, needle, from))
                << needle.constData() << " from " << from;
}

TEST(HtmlText, ReplaceEveryReplacesEachMatchInAnyLetters)
{
    THtmlText t(1252);
    t.SetBytes("<p>one</p><DIV>[$PegHelpBreak]</DIV><p>two</p><div>[$peghelpbreak]</div>");
    EXPECT_EQ(t.ReplaceEvery(QStringLiteral("<DIV>[$PegHelpBreak]</DIV>"), QStringLiteral("<BR>\r<HR>")), 2);
    EXPECT_EQ(t.Bytes(), QByteArray("<p>one</p><BR>\r\n<HR><p>two</p><BR>\r\n<HR>"));
    EXPECT_EQ(t.ReplaceEvery(QStringLiteral("[$#VK_RETURN_HERE]"), QStringLiteral("\r")), 0);
    t.Top();
    EXPECT_TRUE(t.Find(QStringLiteral("<p>TWO")));
    EXPECT_EQ(t.SelStart(), 20);
}
