#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

using qv::TPropertyStore;

namespace {

QByteArray Utf16(const QString &s, bool bom)
{
    TPropertyStore st;
    st.SetItems(QStringList{s});
    return st.ToUtf16(bom);
}

TPropertyStore StoreOf(int n)
{
    TPropertyStore st;
    for (int i = 0; i < n; ++i)
        st.Append(QString::number(i));
    return st;
}

} // namespace

TEST(PropertyStore, GetPastTheEndIsEmptyAndDoesNotGrow)
{
    TPropertyStore st = StoreOf(50);
    EXPECT_EQ(st.Get(220), QString());
    EXPECT_EQ(st.Count(), 50);
    EXPECT_FALSE(st.Modified());

    EXPECT_TRUE(st.Set(220, QStringLiteral("x")));
    EXPECT_EQ(st.Count(), 221);
    EXPECT_TRUE(st.Modified());
    for (int i = 50; i < 220; ++i)
        ASSERT_EQ(st.Get(i), QString()) << i;
    EXPECT_EQ(st.Get(49), QStringLiteral("49"));
    EXPECT_EQ(st.Get(220), QStringLiteral("x"));

    // A setter never shortens the store.
    EXPECT_TRUE(st.Set(3, QStringLiteral("three")));
    EXPECT_EQ(st.Count(), 221);
}

TEST(PropertyStore, SetterRefusesLineBreaksAndNegativeNumbers)
{
    TPropertyStore st = StoreOf(3);
    for (const char16_t *bad : {u"a\r\nb", u"a\nb", u"a\rb", u"a\u2028b", u"a\u2029b", u"a\vb", u"a\fb"}) {
        EXPECT_FALSE(st.Set(1, QString::fromUtf16(bad))) << QString::fromUtf16(bad).toStdString();
        EXPECT_EQ(st.Get(1), QStringLiteral("1"));
    }
    EXPECT_FALSE(st.Set(10, QStringLiteral("x\ny")));
    EXPECT_EQ(st.Count(), 3) << "a refused value must not grow the store";
    EXPECT_FALSE(st.Set(-1, QStringLiteral("x")));
    EXPECT_FALSE(st.Modified());
    EXPECT_THROW(st.Get(-1), qv::Exception);
}

TEST(PropertyStore, BlobWithOrWithoutBomReadsAndWritesBackWithBom)
{
    const QByteArray plain = QByteArray("Y\0\r\0\n\0\r\0\n\0Y\0e\0s\0", 16);
    for (const QByteArray &blob : {plain, QByteArray("\xFF\xFE", 2) + plain}) {
        TPropertyStore st;
        st.LoadFromUtf16(blob);
        ASSERT_EQ(st.Count(), 3);
        EXPECT_EQ(st.Get(0), QStringLiteral("Y"));
        EXPECT_EQ(st.Get(1), QString());
        EXPECT_EQ(st.Get(2), QStringLiteral("Yes"));
        EXPECT_EQ(st.ToUtf16(true), QByteArray("\xFF\xFE", 2) + plain);
    }
}

TEST(PropertyStore, SeparatorsAndByteOrder)
{
    struct Case {
        const char *name;
        QString text;
        QStringList items;
    };
    const Case cases[] = {
        {"crlf", QStringLiteral("a\r\nb"), {"a", "b"}},
        {"lfcr", QStringLiteral("a\n\rb"), {"a", "b"}},
        {"lone cr and lf", QStringLiteral("a\rb\nc"), {"a", "b", "c"}},
        {"crlf crlf is an empty item", QStringLiteral("a\r\n\r\nb"), {"a", "", "b"}},
        {"unicode separators", QString::fromUtf16(u"a\u2028b\u2029c"), {"a", "b", "c"}},
        {"vertical tab and form feed", QStringLiteral("a\vb\fc"), {"a", "b", "c"}},
        {"non-ascii text", QString::fromUtf16(u"Ünïcødé\r\n日本"), {QString::fromUtf16(u"Ünïcødé"), QString::fromUtf16(u"日本")}},
    };
    for (const Case &c : cases) {
        TPropertyStore st;
        st.LoadFromUtf16(Utf16(c.text, false));
        EXPECT_EQ(st.Items(), c.items) << c.name;
    }
    // A big-endian blob is swapped.
    QByteArray be("\xFE\xFF", 2);
    for (QChar ch : QStringLiteral("N\r\nYes"))
        be.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
    TPropertyStore st;
    st.LoadFromUtf16(be);
    EXPECT_EQ(st.Items(), (QStringList{"N", "Yes"}));
    // An empty blob is an empty store; an odd trailing byte is dropped, not misread.
    st.LoadFromUtf16(QByteArray());
    EXPECT_EQ(st.Count(), 0);
    st.LoadFromUtf16(QByteArray("Y\0N", 3));
    EXPECT_EQ(st.Items(), QStringList{"Y"});
}

TEST(PropertyStore, LineBreakGlyphRepair)
{
    TPropertyStore st;
    st.SetItems({QString::fromUtf16(u"Y\u266A\u25D9N\u266A\u25D9Yes")});
    EXPECT_TRUE(st.RepairLineBreakGlyphs());
    EXPECT_EQ(st.Items(), (QStringList{"Y", "N", "Yes"}));
    EXPECT_FALSE(st.RepairLineBreakGlyphs());
}

TEST(PageStore, TextOrOldBinaryByFirstItem)
{
    for (const char *first : {"N", "Y", "Yes"}) {
        TPropertyStore st;
        st.SetItems({first, "x"});
        EXPECT_TRUE(st.IsTextPageStore()) << first;
    }
    for (const char *first : {"No", "n", "", "RVF-binary"}) {
        TPropertyStore st;
        st.SetItems({first});
        EXPECT_FALSE(st.IsTextPageStore()) << first;
    }
    EXPECT_FALSE(TPropertyStore().IsTextPageStore());
}

TEST(PageStore, SmallStoreIsInitialised)
{
    TPropertyStore st = StoreOf(32);
    ASSERT_TRUE(st.InitialisePageStore());
    EXPECT_EQ(st.Count(), 65);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(st.Get(i), QStringLiteral("N"));
    for (int i = 5; i <= 7; ++i)
        EXPECT_EQ(st.Get(i), QString());
    EXPECT_EQ(st.Get(32 + 1), QStringLiteral(" "));
    EXPECT_TRUE(st.Modified());

    TPropertyStore empty = StoreOf(10);
    ASSERT_TRUE(empty.InitialisePageStore(TPropertyStore::PageStoreFill::Empty));
    EXPECT_EQ(empty.Count(), 43);
    EXPECT_EQ(empty.Get(4), QStringLiteral("N"));
    EXPECT_EQ(empty.Get(9), StoreOf(10).Get(9)) << "items 8 to k-1 are kept";
    for (int i = 10; i < 43; ++i)
        EXPECT_EQ(empty.Get(i), QString()) << i;

    TPropertyStore full = StoreOf(33);
    EXPECT_FALSE(full.InitialisePageStore());
    EXPECT_EQ(full.Count(), 33);
}

TEST(PageStore, SavedBlobKeepsItemsZeroTo32)
{
    TPropertyStore st = StoreOf(40);
    bool cut = false;
    const QByteArray blob = st.PageStoreBlob(&cut);
    EXPECT_TRUE(cut);
    TPropertyStore back;
    back.LoadFromUtf16(blob);
    ASSERT_EQ(back.Count(), qv::gp::MaxCount);
    EXPECT_EQ(back.Get(32), QStringLiteral("32"));
    EXPECT_FALSE(blob.startsWith("\xFF\xFE"));

    TPropertyStore small = StoreOf(33);
    EXPECT_TRUE(small.PageStoreBlob(&cut).startsWith("\xFF\xFE"));
    EXPECT_FALSE(cut);
}

TEST(TranslationPageStore, RebuildAndInitialise)
{
    TPropertyStore big = StoreOf(120);
    ASSERT_TRUE(big.NormaliseTranslationPageStore());
    ASSERT_EQ(big.Count(), qv::tg::Count);
    EXPECT_EQ(big.Get(0), QStringLiteral("TrProps"));
    EXPECT_EQ(big.Get(24), QStringLiteral("24"));
    EXPECT_EQ(big.Get(26), QStringLiteral("26"));
    EXPECT_EQ(big.Get(23), QString());
    EXPECT_EQ(big.Get(27), QString());

    TPropertyStore small = StoreOf(20);
    ASSERT_TRUE(small.NormaliseTranslationPageStore());
    EXPECT_EQ(small.Count(), 121);
    EXPECT_EQ(small.Get(0), QStringLiteral("TrProps"));
    EXPECT_EQ(small.Get(6), QString());
    EXPECT_EQ(small.Get(8), QStringLiteral("8"));
    EXPECT_EQ(small.Get(100), QStringLiteral("100"));

    TPropertyStore ok = StoreOf(101);
    EXPECT_FALSE(ok.NormaliseTranslationPageStore());
}

TEST(TranslationPageStore, CodePageRoundTripReportsLoss)
{
    TPropertyStore st;
    st.SetItems({"TrProps", QString::fromUtf16(u"caf\u00E9"), ""});
    bool lossy = true;
    const QByteArray bytes = st.ToCodePage(1252, &lossy);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(bytes, QByteArray("TrProps\r\ncaf\xE9\r\n\r\n")) << "every line ends with CR LF, the last one too";
    TPropertyStore back;
    back.LoadFromCodePage(bytes, 1252);
    EXPECT_EQ(back.Items(), st.Items());

    st.Set(1, QString::fromUtf16(u"\u65E5"));
    st.ToCodePage(1252, &lossy);
    EXPECT_TRUE(lossy);
}

TEST(PropertyStore, ThreeWayMergeKeepsOursAndTakesTheirsItemByItem)
{
    struct Case {
        const char *what;
        QStringList base, ours, theirs, merged;
        QList<int> oursChanged, theirsTaken, conflicts;
    };
    const Case cases[] = {
        {"nobody changed anything", {"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "b"}, {}, {}, {}},
        {"each changed another item", {"a", "b", "c"}, {"A", "b", "c"}, {"a", "b", "C"}, {"A", "b", "C"}, {0}, {2}, {}},
        {"both changed one item: ours is kept", {"a", "b"}, {"x", "b"}, {"y", "b"}, {"x", "b"}, {0}, {}, {0}},
        {"both made it the same", {"a"}, {"x"}, {"x"}, {"x"}, {0}, {}, {}},
        {"they grew the store", {"a"}, {"a"}, {"a", "", "new"}, {"a", "", "new"}, {}, {2}, {}},
        {"we grew it, they changed item 0", {"a"}, {"a", "mine"}, {"b"}, {"b", "mine"}, {1}, {0}, {}},
        {"an empty item past the end is no change", {"a"}, {"a", ""}, {"a"}, {"a", ""}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const TPropertyStore::Merge m = TPropertyStore::MergeItems(c.base, c.ours, c.theirs);
        EXPECT_EQ(m.Items, c.merged) << c.what;
        EXPECT_EQ(m.Ours, c.oursChanged) << c.what;
        EXPECT_EQ(m.Theirs, c.theirsTaken) << c.what;
        EXPECT_EQ(m.Conflicts, c.conflicts) << c.what;
    }
}
