#include "pages/qv_PageProperties.h"
#include "platform/richtext/RichViewEdit.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

using Fill = TPropertyStore::PageStoreFill;

QByteArray Utf16(const QStringList &items, bool bom)
{
    TPropertyStore s;
    s.SetItems(items);
    return s.ToUtf16(bom);
}

QStringList Numbered(int n, const QString &first = QStringLiteral("Y"))
{
    QStringList items{first};
    for (int i = 1; i < n; ++i)
        items << QStringLiteral("v%1 ü").arg(i);
    return items;
}

TEST(PagePropertiesTest, EmptyBlobLoadsAsThirtyThreeDefaults)
{
    for (Fill fill : {Fill::Blanks, Fill::Empty}) {
        TPropertyStore s;
        const PagePropertiesLoad r = LoadPagePropertyBlob(s, {}, RvfPropertyItems, fill);
        EXPECT_TRUE(r.Completed);
        EXPECT_FALSE(r.Legacy);
        ASSERT_EQ(s.Count(), 33);
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(s.Get(i), QStringLiteral("N"));
        for (int i = 5; i <= 7; ++i)
            EXPECT_EQ(s.Get(i), QString());
        for (int i = 8; i <= 32; ++i)
            EXPECT_EQ(s.Get(i), fill == Fill::Blanks ? QStringLiteral(" ") : QString());
        EXPECT_TRUE(s.Modified());
    }
}

TEST(PagePropertiesTest, ShortListIsPaddedKeepingEveryItem)
{
    for (int k : {1, 6, 12, 32}) {
        TPropertyStore s;
        const QStringList items = Numbered(k);
        LoadPagePropertyBlob(s, Utf16(items, k % 2 == 0), RvfPropertyItems, Fill::Blanks);
        ASSERT_EQ(s.Count(), 33) << k;
        EXPECT_EQ(s.Items().mid(0, k), items) << k;
        if (k < 8) {
            EXPECT_EQ(s.Get(7), QString());
        }
    }
    TPropertyStore full;
    LoadPagePropertyBlob(full, Utf16(Numbered(33, QStringLiteral("Yes")), true), RvfPropertyItems, Fill::Blanks);
    EXPECT_EQ(full.Count(), 33);
    EXPECT_FALSE(full.Modified());
}

TEST(PagePropertiesTest, FormTestDecidesBetweenTextAndOldRichText)
{
    // "Yes" is the text form; "yes" and "1" are not, and as rich text they do not read.
    for (const QString &first : {QStringLiteral("yes"), QStringLiteral("1")}) {
        TPropertyStore s;
        const PagePropertiesLoad r = LoadPagePropertyBlob(s, Utf16(Numbered(33, first), false), RvfPropertyItems,
                                                          Fill::Blanks);
        EXPECT_TRUE(r.Legacy);
        EXPECT_EQ(s.Count(), 33);
        EXPECT_EQ(s.Get(0), QStringLiteral("N"));
    }
    // An old rich-text document gives its paragraphs as items.
    RichViewEdit editor;
    editor.setPlainText(QStringLiteral("Y\nN\nWindow Ä"));
    TPropertyStore s;
    const PagePropertiesLoad r = LoadPagePropertyBlob(s, editor.SaveRVF(), RvfPropertyItems, Fill::Empty);
    EXPECT_TRUE(r.Legacy);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(s.Items().mid(0, 3), (QStringList{"Y", "N", "Window Ä"}));
}

TEST(PagePropertiesTest, BrokenLineGlyphsAreRepaired)
{
    TPropertyStore s;
    LoadPagePropertyBlob(s, Utf16({QStringLiteral("N"), QStringLiteral("a\u266A\u25D9b")}, true), RvfPropertyItems,
                         Fill::Blanks);
    EXPECT_EQ(s.Get(1), QStringLiteral("a"));
    EXPECT_EQ(s.Get(2), QStringLiteral("b"));
}

TEST(PagePropertiesTest, TopicSaveSetsItsIdAndCutsOnlyWhenAsked)
{
    TPropertyStore s;
    s.SetItems(Numbered(40));
    bool cut = false;
    const QByteArray stored = TopicPropertiesBlob(s, 417, true, &cut);
    EXPECT_TRUE(cut);
    TPropertyStore back;
    back.LoadFromUtf16(stored);
    EXPECT_EQ(back.Count(), 33);
    EXPECT_EQ(back.Get(29), QStringLiteral("417"));
    EXPECT_FALSE(stored.startsWith("\xFF\xFE"));

    const QByteArray all = TopicPropertiesBlob(s, 417, false, &cut);
    EXPECT_FALSE(cut);
    back.LoadFromUtf16(all);
    EXPECT_EQ(back.Count(), 40);

    TPropertyStore small;
    small.SetItems(Numbered(33, QStringLiteral("N")));
    EXPECT_TRUE(TopicPropertiesBlob(small, 5, true).startsWith("\xFF\xFE"));
}

TEST(PagePropertiesTest, TranslationPropertiesKeepEveryCharacter)
{
    struct Case {
        int count;
        int expected;
        bool modified;
    };
    for (const Case c : {Case{103, 101, false}, Case{101, 101, false}, Case{5, 106, true}}) {
        QString memo;
        for (int i = 0; i < c.count; ++i)
            memo += (i == 0 ? QStringLiteral("TrProps") : QStringLiteral("Ünïcødé ✓ %1").arg(i)) + QStringLiteral("\r\n");
        TPropertyStore s;
        LoadTranslationPropertyText(s, memo);
        ASSERT_EQ(s.Count(), c.expected) << c.count;
        EXPECT_EQ(s.Modified(), c.modified) << c.count;
        if (c.count == 103) {
            for (int i = 24; i <= 26; ++i)
                EXPECT_EQ(s.Get(i), QStringLiteral("Ünïcødé ✓ %1").arg(i));
        }
        if (c.count == 5) {
            EXPECT_EQ(s.Get(100), QStringLiteral("100"));
        }
        if (c.count == 101) {
            EXPECT_EQ(TranslationPropertyText(s), memo);
        }
    }
}

TEST(PagePropertiesTest, ProjectColoursFallBackToTheirDefaults)
{
    bool rewrite = false;
    EXPECT_EQ(ProjectColorValue(QStringLiteral("abc"), 16777215, &rewrite), 16777215);
    EXPECT_TRUE(rewrite);
    EXPECT_EQ(ProjectColorValue(QStringLiteral("0"), 16750950, &rewrite), 16750950);
    EXPECT_TRUE(rewrite);
    EXPECT_EQ(ProjectColorValue(QStringLiteral("255"), 16777215, &rewrite), 255);
    EXPECT_FALSE(rewrite);
}

} // namespace
