// Condition lists as stored in a page row, and the rule that leaves a page out.

#include "settings/qv_PageConditions.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
// Checks how condition lists are encoded and decoded, how names are added to and taken out of
// them, and how a page's list decides whether the page is left out. Le encodes its lines with
// WriteBuildTags and the rule's cases decode them again with ReadBuildTags, so the rule is tried
// on a list that has been through the stored form.
QByteArray Le(const QString &s) { return WriteBuildTags(s.split(QStringLiteral("\n"))); }
} // namespace

TEST(PageConditions, ListsAreUtf16LeWithCrLfAndMarksAreReadEitherWay)
{
    // CR LF stands between the names and not after the last one, and no byte order mark is written
    // unless the second argument asks for it.
    EXPECT_EQ(WriteBuildTags({QStringLiteral("Web"), QStringLiteral("Ä")}),
              QByteArray::fromHex("570065006200" "0d000a00" "c400"));
    EXPECT_EQ(WriteBuildTags({QStringLiteral("Web")}, true), QByteArray::fromHex("fffe570065006200"));
    const QStringList expected{QStringLiteral("Web"), QStringLiteral("Ä")};
    EXPECT_EQ(ReadBuildTags(QByteArray::fromHex("fffe5700650062000d000a00c400")), expected);
    // The swapped mark turns the bytes.
    EXPECT_EQ(ReadBuildTags(QByteArray::fromHex("feff00570065006200" "0d000a00c4")), expected);
    EXPECT_TRUE(ReadBuildTags({}).isEmpty());
}

TEST(PageConditions, AddingAndRemovingNames)
{
    struct Case {
        QStringList before;
        QString name;
        QStringList after;
    } cases[] = {
        {{}, QStringLiteral("Web"), {QStringLiteral("Web")}},
        // One blank line takes the name in place of the blanks (appending would give "  Web").
        {{QStringLiteral("  ")}, QStringLiteral("Web"), {QStringLiteral("Web")}},
        {{QStringLiteral("A")}, QStringLiteral("Web"), {QStringLiteral("A"), QStringLiteral("Web")}},
        {{QStringLiteral(""), QStringLiteral("A")}, QStringLiteral("Web"), {QString(), QStringLiteral("A"), QStringLiteral("Web")}},
    };
    for (Case &c : cases) {
        AddConditionName(c.before, c.name);
        EXPECT_EQ(c.before, c.after);
    }
    // Removal blanks the first exact match and keeps its line, so the list still has three entries
    // and the second "Web" stays. "WebOnly" is no match for "Web", nor is "web".
    QStringList l{QStringLiteral("WebOnly"), QStringLiteral("Web"), QStringLiteral("Web")};
    EXPECT_TRUE(RemoveConditionName(l, QStringLiteral("Web")));
    EXPECT_EQ(l, (QStringList{QStringLiteral("WebOnly"), QString(), QStringLiteral("Web")}));
    EXPECT_FALSE(RemoveConditionName(l, QStringLiteral("web")));
}

TEST(PageConditions, ExclusionRuleComparesNamesExactly)
{
    const QList<TConditionUse> conditions{{QStringLiteral("Web"), true}, {QStringLiteral("WebOnly"), false}};
    struct Case {
        const char *list;
        TConditionStatus status;
    } cases[] = {
        {"", TConditionStatus::NoConditions},
        {"  \n", TConditionStatus::NoConditions},
        {"Unknown", TConditionStatus::Included},
        {"Web", TConditionStatus::Included},
        {"webonly", TConditionStatus::Included},
        {"WebOnly ", TConditionStatus::Included},
        {" WebOnly", TConditionStatus::Included},
        {"Web\nWebOnly", TConditionStatus::Excluded},
        {"\nWebOnly", TConditionStatus::Excluded},
    };
    // One name whose condition is off is enough: "Web\nWebOnly" is Excluded although "Web" is on.
    // "WebOnly " with its space equals no condition, so that page stays Included.
    for (const Case &c : cases)
        EXPECT_EQ(ConditionStatusOf(ReadBuildTags(Le(QString::fromUtf8(c.list))), conditions), c.status) << c.list;
}
