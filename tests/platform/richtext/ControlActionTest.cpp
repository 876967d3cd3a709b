#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/RVStream.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// "ab", a control, "cd" in one paragraph: the control is item 1.
RVDocument TextAroundControl()
{
    RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    d.AddNL(QStringLiteral("ab"), 0, 0);
    d.AddControl(QStringLiteral("btn"), std::make_unique<RVOpaqueControl>(QStringLiteral("TX"), QByteArray("1")), -1);
    d.AddNL(QStringLiteral("cd"), 0, -1);
    return d;
}

using Step = std::function<void(RichViewEdit &)>;
using Raised = std::pair<int, int>; // action, item number

void SelectControl(RichViewEdit &ed) { ed.SetSelectionBounds(1, 0, 1, 1); }

// Records the actions other than saving (Cut writes the selection's stream and raises those).
struct Recorder {
    std::vector<Raised> actions;
    std::vector<RVControl *> controls;
    void Attach(RichViewEdit &ed)
    {
        ed.OnControlAction = [this](RVControlAction a, int itemNo, RVControl *c) {
            if (a == rvcaBeforeRVFSave || a == rvcaAfterRVFSave)
                return;
            actions.emplace_back(a, itemNo);
            controls.push_back(c);
        };
    }
};

} // namespace

// Every way an edit takes the control out moves it to the undo list; undo (by key) brings it
// back at its place and redo takes it out again, always the same control object.
TEST(ControlAction, EditsMoveTheControlToAndFromTheUndoList)
{
    const struct {
        const char *name;
        Step remove;
    } cases[] = {
        {"Delete key", [](RichViewEdit &ed) { ed.SetSelectionBounds(1, 0, 1, 0); QTest::keyClick(&ed, Qt::Key_Delete); }},
        {"Backspace key", [](RichViewEdit &ed) { ed.SetSelectionBounds(1, 1, 1, 1); QTest::keyClick(&ed, Qt::Key_Backspace); }},
        {"DeleteSelection", [](RichViewEdit &ed) { ed.SetSelectionBounds(0, 1, 2, 1); ed.DeleteSelection(); }},
        {"typing over it", [](RichViewEdit &ed) { SelectControl(ed); QTest::keyClick(&ed, Qt::Key_X); }},
        {"Cut", [](RichViewEdit &ed) { SelectControl(ed); ed.Cut(); }},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        RichViewEdit ed;
        ed.LoadDocument(TextAroundControl());
        RVControl *const control = ed.GetItemControl(1);
        ASSERT_NE(control, nullptr);
        Recorder rec;
        rec.Attach(ed);

        tc.remove(ed);
        EXPECT_EQ(rec.actions, (std::vector<Raised>{{rvcaMoveToUndoList, 1}}));
        for (int i = 0; i < ed.ItemCount(); ++i)
            EXPECT_EQ(ed.GetItemControl(i), nullptr);

        QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(rec.actions, (std::vector<Raised>{{rvcaMoveToUndoList, 1}, {rvcaMoveFromUndoList, 1}}));
        EXPECT_EQ(ed.GetItemControl(1), control);

        ed.Redo();
        EXPECT_EQ(rec.actions,
                  (std::vector<Raised>{{rvcaMoveToUndoList, 1}, {rvcaMoveFromUndoList, 1}, {rvcaMoveToUndoList, 1}}));
        EXPECT_EQ(rec.controls, std::vector<RVControl *>(3, control));
    }
}

// What becomes of a control held by the undo list, and that loading does not raise the edit
// actions: the whole sequence of one editor's life each.
TEST(ControlAction, HeldControlsAreDestroyedWithTheUndoStepsThatHoldThem)
{
    const auto removeControl = [](RichViewEdit &ed) { SelectControl(ed); ed.DeleteSelection(); };
    const auto typeX = [](RichViewEdit &ed) { QTest::keyClick(&ed, Qt::Key_X); };
    const struct {
        const char *name;
        std::vector<Step> steps;
        std::vector<Raised> expected;
    } cases[] = {
        {"undone insertion dropped by a new edit",
         {[](RichViewEdit &ed) {
              ed.SetSelectionBounds(2, 2, 2, 2);
              ed.InsertControl(QStringLiteral("new"), std::make_unique<RVOpaqueControl>(QStringLiteral("TY"), QByteArray("2")));
          },
          [](RichViewEdit &ed) { ed.Undo(); }, [](RichViewEdit &ed) { ed.Redo(); }, [](RichViewEdit &ed) { ed.Undo(); }, typeX},
         {{rvcaMoveToUndoList, 3}, {rvcaMoveFromUndoList, 3}, {rvcaMoveToUndoList, 3}, {rvcaDestroyInUndoList, 3}}},
        {"deletion kept by a later edit", {removeControl, typeX, [](RichViewEdit &ed) { ed.Undo(); }, [](RichViewEdit &ed) { ed.Undo(); }},
         {{rvcaMoveToUndoList, 1}, {rvcaMoveFromUndoList, 1}}},
        {"ClearUndo", {removeControl, [](RichViewEdit &ed) { ed.ClearUndo(); }, [](RichViewEdit &ed) { ed.Undo(); }},
         {{rvcaMoveToUndoList, 1}, {rvcaDestroyInUndoList, 1}}},
        {"Clear while held", {removeControl, [](RichViewEdit &ed) { ed.Clear(); }},
         {{rvcaMoveToUndoList, 1}, {rvcaDestroyInUndoList, 1}}},
        {"Clear after undo", {removeControl, [](RichViewEdit &ed) { ed.Undo(); }, [](RichViewEdit &ed) { ed.Clear(); }},
         {{rvcaMoveToUndoList, 1}, {rvcaMoveFromUndoList, 1}, {rvcaDestroy, 1}}},
        {"loading while held",
         {removeControl, [](RichViewEdit &ed) { ed.LoadRVF(RVStream::SaveRVF(TextAroundControl())); }},
         {{rvcaMoveToUndoList, 1}, {rvcaDestroyInUndoList, 1}, {rvcaAfterRVFLoad, 1}}},
        {"no undo", {[](RichViewEdit &ed) { ed.SetUndoLimit(0); }, removeControl, [](RichViewEdit &ed) { ed.Undo(); }},
         {{rvcaDestroy, 1}}},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        RichViewEdit ed;
        ed.LoadDocument(TextAroundControl());
        Recorder rec;
        rec.Attach(ed);
        for (const Step &step : tc.steps)
            step(ed);
        EXPECT_EQ(rec.actions, tc.expected);
    }
}
