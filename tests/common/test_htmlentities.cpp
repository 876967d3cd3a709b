#include "common/qv_HtmlEntities.h"

#include "LogCapture.h"

#include <QSet>
#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(ConvertDiactricsToHtml, WritesLatin1AndAngleBracketsAsEntities)
{
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Café Ünter <b>"), QStringLiteral("Caf&eacute; &Uuml;nter &lt;b&gt;")},
        {QStringLiteral("A & B \"q\""), QStringLiteral("A & B \"q\"")},
        {QStringLiteral("Ýý Þþ"), QStringLiteral("&Yacute;&yacute; &THORN;&thorn;")},
        {QStringLiteral("¶×÷¡ÿ"), QStringLiteral("&para;&times;&divide;&iexcl;&yuml;")},
        {QStringLiteral("a\u00A0b\u0080"), QStringLiteral("a\u00A0b\u0080")},
        {QStringLiteral("Ωœ"), QStringLiteral("Ωœ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::ConvertDiactricsToHtml(c.in), c.out) << c.in.toStdString();
}

TEST(ConvertDiactricsToHtml, EveryLatin1CharacterGetsADistinctEntity)
{
    QSet<QString> seen;
    for (char16_t c = 0xA1; c <= 0xFF; ++c) {
        const QString e = qv::ConvertDiactricsToHtml(QString(QChar(c)));
        EXPECT_TRUE(e.startsWith('&') && e.endsWith(';')) << int(c);
        EXPECT_FALSE(seen.contains(e)) << e.toStdString();
        seen.insert(e);
    }
    EXPECT_EQ(qv::ConvertDiactricsToHtml(QStringLiteral("°é")), QStringLiteral("&deg;&eacute;"));
}

TEST(ConvertDiactricsToHtml, LogsTheConversion)
{
    qv::test::LogCapture log;
    qv::ConvertDiactricsToHtml(QStringLiteral("é"));
    EXPECT_TRUE(log.Contains(QStringLiteral("ConvertDiactricsToHtml: é = &eacute;")));
}

TEST(ReplaceTextRegExp, ReplacesLiterally)
{
    using qv::ReplaceTextRegExp;
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("a\nb\nc"), QStringLiteral("\n"), QString(), qv::rtReplaceAll),
              QStringLiteral("abc"));
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("axb a.b"), QStringLiteral("a.b"), QStringLiteral("!"), qv::rtReplaceAll),
              QStringLiteral("axb !"));
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("x-x-x"), QStringLiteral("x"), QStringLiteral("y"), 0),
              QStringLiteral("y-x-x"));
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("ABC abc"), QStringLiteral("abc"), QStringLiteral("1"), qv::rtIgnoreCase),
              QStringLiteral("1 abc"));
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("ABC abc"), QStringLiteral("abc"), QStringLiteral("1"),
                                qv::rtIgnoreCase | qv::rtReplaceAll),
              QStringLiteral("1 1"));
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("1"), qv::rtReplaceAll),
              QStringLiteral("ABC"));
    // Replacement text is not a template.
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("(x)"), QStringLiteral("(x)"), QStringLiteral("$1\\1$&"), 0),
              QStringLiteral("$1\\1$&"));
    EXPECT_EQ(ReplaceTextRegExp(QStringLiteral("abc"), QString(), QStringLiteral("z"), qv::rtReplaceAll),
              QStringLiteral("abc"));
}

} // namespace
