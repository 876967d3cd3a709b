#include "platform/database/NoCase.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qv;

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

struct CompareCase {
    const char *a, *b;
    int expected;
};

TEST(NoCase, ComparesAllOfUnicodeWithoutCase)
{
    const CompareCase cases[] = {
        {"ÄPFEL", "äpfel", 0},
        {"Ωmega", "ωmega", 0},
        {"ПРОЕКТ", "проект", 0},
        {"Intro", "INTRO", 0},
        {"apple", "Banana", -1},
        {"Zeta", "alpha", 1},
        {"abc", "abcd", -1},
        {"äpfel", "apfel", 1},   // accents are not folded away
        {"straße", "STRASSE", 1}, // simple folding: ß stays ß
        {"", "", 0},
        {"😀a", "😀A", 0},      // outside the BMP
    };
    for (const CompareCase &c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(Sign(CompareNoCase(a, b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareNoCase(b, a)), -c.expected) << c.b << " vs " << c.a;
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(Sign(CompareNoCaseUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())), c.expected) << c.a;
        EXPECT_EQ(EqualsNoCase(a, b), c.expected == 0);
        EXPECT_EQ(FoldCase(a) == FoldCase(b), c.expected == 0) << c.a;
    }
    EXPECT_TRUE(StartsWithNoCase(u"Ärger im Büro", u"äRGER"));
    EXPECT_FALSE(StartsWithNoCase(u"Är", u"ärger"));
}

// The collation sees UTF-8, Sort and Locate see UTF-16: both must give one order.
TEST(NoCase, Utf8AndUtf16OrdersAgree)
{
    const QStringList chars = QString::fromUtf8("a A z Z ä Ä ö Ö ß Ω ω Ж ж € 😀 🙂 - _ 0 9 \uFFFD \uE000").split(u' ');
    auto *rng = QRandomGenerator::global();
    for (int round = 0; round < 2000; ++round) {
        QString a, b;
        for (int i = int(rng->bounded(6)); i > 0; --i)
            a += chars.at(int(rng->bounded(chars.size())));
        for (int i = int(rng->bounded(6)); i > 0; --i)
            b += chars.at(int(rng->bounded(chars.size())));
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        ASSERT_EQ(Sign(CompareNoCase(a, b)), Sign(CompareNoCaseUtf8(ua.constData(), ua.size(), ub.constData(), ub.size())))
            << a.toStdString() << " vs " << b.toStdString();
    }
}

struct LikeCase {
    const char *pattern, *text;
    bool matches;
};

TEST(NoCase, LikeUnderstandsBothWildcardStyles)
{
    const LikeCase cases[] = {
        {"%pfel", "ÄPFEL", true},
        {"*PFEL", "äpfel", true},
        {"Ω*", "ωmega", true},
        {"%Intro%", "An introduction", true},
        {"a?c", "ABC", true},
        {"a_c", "abbc", false},
        {"[a-c]x", "Bx", true},
        {"[!a-c]x", "bx", false},
        {"[!a-c]x", "dx", true},
        {"50[%]", "50%", true},
        {"50[%]", "500", false},
        {"[Title", "[title", true}, // no closing bracket: literal
        {"a%b%c", "aXXbYYc", true},
        {"a%b%c", "aXXbYY", false},
        {"", "", true},
        {"%", "", true},
        {"_", "", false},
    };
    for (const LikeCase &c : cases)
        EXPECT_EQ(LikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches)
            << c.pattern << " on " << c.text;
    EXPECT_TRUE(LikeMatch(u"10!%", u"10%", U'!'));
    EXPECT_FALSE(LikeMatch(u"10!%", u"100", U'!'));
    for (const char16_t *literal : {u"50% off_now?", u"[draft]*", u"plain"}) {
        const QString text = QString::fromUtf16(literal);
        EXPECT_TRUE(LikeMatch(LikeLiteral(text), text));
        EXPECT_FALSE(LikeMatch(LikeLiteral(text), text + u'x'));
    }
}

} // namespace
