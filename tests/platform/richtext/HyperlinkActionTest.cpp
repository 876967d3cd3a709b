// The insert-hyperlink action: what its form event is told, and what Proceed applies.

#include "platform/richtext/RVHyperlinkAction.h"
#include "platform/richtext/RichViewEdit.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// "plain " in style 0, "bold" in a bold style, " tail" in style 0.
void Load(RichViewEdit &ed)
{
    RVStyle &st = ed.Style();
    RVTextStyle bold = st.TextStyles[0];
    bold.Style = fsBold;
    const int b = st.TextStyles.Add(bold);
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("plain "), 0, 0);
    doc.AddNL(QStringLiteral("bold"), b, -1);
    doc.AddNL(QStringLiteral(" tail"), 0, -1);
    ed.LoadDocument(doc);
}

TEST(HyperlinkAction, ProceedMakesEachStyleOfTheSelectionALinkWithTheTarget)
{
    RichViewEdit ed;
    Load(ed);
    ed.SetLinearSelection(2, 6); // "ain bo"
    RVActionInsertHyperlink action;
    action.Color = action.HoverColor = 0x00FF00;
    bool insertNew = false;
    QString seenText;
    action.OnHyperlinkForm = [&](bool n, QString &text, QString &target, bool &proceed) {
        insertNew = n;
        seenText = text;
        EXPECT_TRUE(target.isEmpty());
        target = QStringLiteral("42");
        proceed = true;
    };
    ASSERT_TRUE(action.Execute(ed));
    EXPECT_TRUE(insertNew);
    EXPECT_EQ(seenText, QStringLiteral("ain bo"));
    RVDocument doc = ed.GetDocument();
    QStringList linked;
    for (const RVItem &item : doc.Items()) {
        const RVTextStyle &s = doc.Style().TextStyles[item.StyleNo];
        if (!s.Jump)
            continue;
        linked << item.Text;
        EXPECT_EQ(item.Tag, QStringLiteral("42"));
        EXPECT_EQ(s.Color, 0x00FF00);
        EXPECT_EQ(s.JumpCursor, crJump);
        EXPECT_TRUE(s.Style & fsUnderline);
    }
    EXPECT_EQ(linked, (QStringList{QStringLiteral("ain "), QStringLiteral("bo")}));
    EXPECT_TRUE(doc.Style().TextStyles[doc.GetItem(2).StyleNo].Style & fsBold) << "the bold part stays bold";

    // On the link: an existing link with its tag; declining changes nothing.
    ed.SetLinearSelection(3, 0);
    const QByteArray before = ed.SaveRVF();
    action.OnHyperlinkForm = [&](bool n, QString &, QString &target, bool &proceed) {
        insertNew = n;
        EXPECT_EQ(target, QStringLiteral("42"));
        proceed = false;
    };
    ASSERT_TRUE(action.Execute(ed));
    EXPECT_FALSE(insertNew);
    EXPECT_EQ(ed.SaveRVF(), before);
}

} // namespace
