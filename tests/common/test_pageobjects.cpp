#include "common/qv_PageObjects.h"

#include "TempDir.h"

#include "platform/richtext/RVControl.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

TEST(PageObjects, PanelsLookLikeTheirKind)
{
    struct Case {
        const char *kind, *caption;
        int width, color, fontColor;
    } cases[] = {
        {"ShortCut", "ShortCut", 60, 0x0000FF, 0xFFFFFF},
        {"TAG", "<TAG>", 42, 0x00FFFF, -1},
        {"CloseWindow", "Close", 48, 0xC0C0C0, 0xFF0000},
        {"TCard", "TCard", 40, 0x808000, 0xFFFFFF},
    };
    const QStringList lines{QStringLiteral("<OBJECT id=hhctrl>"), QStringLiteral("</OBJECT>")};
    for (const auto &c : cases) {
        auto p = qv::MakeObjectPanel(QLatin1String(c.kind), lines);
        EXPECT_EQ(p->ClassName(), QStringLiteral("TzelButtonPanel"));
        EXPECT_EQ(p->StringProp(QStringLiteral("HHType")), QLatin1String(c.kind));
        EXPECT_EQ(p->StringProp(QStringLiteral("Caption")), QLatin1String(c.caption)) << c.kind;
        EXPECT_EQ(p->Size(), QSize(c.width, 18)) << c.kind;
        EXPECT_EQ(p->IntProp(QStringLiteral("Color")), c.color) << c.kind;
        EXPECT_EQ(p->HasProperty(QStringLiteral("Font.Color")), c.fontColor >= 0) << c.kind;
        if (c.fontColor >= 0) {
            EXPECT_EQ(p->IntProp(QStringLiteral("Font.Color")), c.fontColor) << c.kind;
        }
        EXPECT_EQ(p->Property(QStringLiteral("Lines")).toStringList(), lines);
        EXPECT_EQ(p->StringProp(QStringLiteral("BevelInner")), QStringLiteral("bvRaised"));
        EXPECT_EQ(p->StringProp(QStringLiteral("BevelOuter")), QStringLiteral("bvLowered"));
    }
    for (const char *kind : {"ALinkName", "shortcut"}) {
        auto p = qv::MakeObjectPanel(QLatin1String(kind), {});
        EXPECT_EQ(p->StringProp(QStringLiteral("HHType")), QLatin1String(kind));
        EXPECT_FALSE(p->HasProperty(QStringLiteral("Caption"))) << kind;
        EXPECT_FALSE(p->HasProperty(QStringLiteral("Color"))) << kind;
    }
}

TEST(PageObjects, ButtonsFitTheirCaption)
{
    auto b = qv::MakeButtonControl(QStringLiteral("Go"), QStringLiteral("JI(`',`intro')"));
    EXPECT_EQ(b->ClassName(), QStringLiteral("TzelButton"));
    EXPECT_EQ(b->StringProp(QStringLiteral("Macro")), QStringLiteral("JI(`',`intro')"));
    EXPECT_EQ(b->IntProp(QStringLiteral("Height")), 20);
    EXPECT_EQ(b->IntProp(QStringLiteral("Width")), QFontMetrics(QApplication::font()).horizontalAdvance("Go") + 20);
}

class ObjectLines : public qv::test::TempDirTest {};

TEST_F(ObjectLines, ReadsTheWorkFile)
{
    EXPECT_EQ(qv::ReadObjectLines(WriteFile(QStringLiteral("~memoX.txt"), "<OBJECT>\r\n<PARAM name=\"x\">\r\n</OBJECT>\r\n")),
              QStringList({QStringLiteral("<OBJECT>"), QStringLiteral("<PARAM name=\"x\">"), QStringLiteral("</OBJECT>")}));
    EXPECT_EQ(qv::ReadObjectLines(WriteFile(QStringLiteral("empty.txt"), "")), QStringList());
    EXPECT_THROW(qv::ReadObjectLines(PathOf(QStringLiteral("missing.txt"))), qv::Exception);
}

} // namespace
