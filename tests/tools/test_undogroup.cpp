// Several edits as one undo step.

#include "platform/richtext/RichViewEdit.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

RVDocument Words()
{
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    d.AddNL(QStringLiteral("a cat and a cat"), 0, 0);
    d.AddNL(QStringLiteral("cat again"), 0, 0);
    return d;
}

// Replaces every "cat" from the start, as a replace-all does.
int ReplaceAll(RichViewEdit &ed, const QString &with)
{
    int n = 0;
    ed.SetCaret(0, 0);
    while (ed.SearchText(QStringLiteral("cat"), rvseoDown)) {
        ed.InsertText(with);
        ++n;
    }
    return n;
}

TEST(RichViewEditUndoGroup, EditsInsideAGroupUndoAsOneStepAndNest)
{
    RichViewEdit ed;
    ed.LoadDocument(Words());
    ed.BeginUndoGroup();
    ed.BeginUndoGroup(); // nested: only the outermost end closes the step
    EXPECT_EQ(ReplaceAll(ed, QStringLiteral("dog")), 3);
    ed.EndUndoGroup();
    EXPECT_TRUE(ed.InUndoGroup());
    ed.EndUndoGroup();
    EXPECT_FALSE(ed.InUndoGroup());
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("a dog and a dog"));
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("dog again"));
    EXPECT_TRUE(ed.Modified());
    ed.Undo();
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("a cat and a cat"));
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("cat again"));
    EXPECT_FALSE(ed.document()->isUndoAvailable()) << "one step took all three back";
    ed.Redo();
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("dog again"));

    // Without a group each replacement is its own step.
    ed.LoadDocument(Words());
    ReplaceAll(ed, QStringLiteral("dog"));
    ed.Undo();
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("cat again"));
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("a dog and a dog"));
    ed.EndUndoGroup(); // an unmatched end does nothing
    EXPECT_FALSE(ed.InUndoGroup());
}

} // namespace
