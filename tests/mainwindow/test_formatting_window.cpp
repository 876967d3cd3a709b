// The formatting actions in the real main window on the Welcome sample, as an author uses
// them: text formatted on one page, copied, pasted into another page with its formatting,
// saved and found again when the pages are opened anew.

#include "MainWindowFixture.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class FormattingWindow : public qv::test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
        ASSERT_TRUE(QFile::exists(sample));
        QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
        project = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
        ASSERT_TRUE(QFile::copy(sample, project));
        QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        SetIni("IDE", "LastProject", project);
    }
    TfrmMain &Open()
    {
        TfrmMain &f = Create();
        f.resize(1400, 900);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.vtC->TotalCount() > 0; }, 60000));
        f.vtC->FullExpand();
        QCoreApplication::processEvents();
        return f;
    }
    // Opens a page by a click on its contents entry, the page editor focused.
    void OpenPage(TfrmMain &f, int index)
    {
        int n = 0;
        PVirtualNode node = nullptr;
        for (PVirtualNode i = f.vtC->GetFirst(); i && !node; i = f.vtC->GetNext(i))
            if (f.vtC->ChildCount(i) == 0 && n++ == index)
                node = i;
        ASSERT_TRUE(node);
        f.vtC->ScrollIntoView(node);
        QCoreApplication::processEvents();
        const int before = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
        QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(node).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.I_V5_CURRENTLY_LOADED_TOPIC_ID != before && f.rvScroll->isVisible(); }, 60000));
        f.rvScroll->setFocus();
        QCoreApplication::processEvents();
    }
    static void Trigger(TfrmMain &f, const char *name)
    {
        for (QMenu *menu : f.findChildren<QMenu *>())
            emit menu->aboutToShow(); // the menus take the actions' states as they open
        QAction *a = f.Action(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // The style of the item holding text in the page editor; -1 when no item holds it.
    static int StyleOfText(RichViewEdit &ed, const QString &text)
    {
        const RVDocument doc = ed.GetDocument();
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItem(i).StyleNo >= 0 && doc.GetItemText(i).contains(text))
                return doc.GetItemStyle(i);
        return -1;
    }
    QString project;
};

// Copy in one page, open another, paste: the text comes with its formatting, and both pages
// keep what they hold after Save and opening them again.
TEST_F(FormattingWindow, PastingIntoAnotherPageKeepsTheFormatting)
{
    TfrmMain &f = Open();
    f.SaveAllWithoutAsking = true;
    OpenPage(f, 0);
    ASSERT_FALSE(HasFatalFailure());
    const int first = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
    RichViewEdit &ed = *f.rvScroll;
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("copied words"));
    QTest::keyClick(&ed, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_EQ(ed.GetSelText(), QStringLiteral("copied words"));
    f.rvActions->ChooseColor = [](int, int &chosen) {
        chosen = kColorRed;
        return true;
    };
    Trigger(f, "mnuBold");
    f.rvActions->Action(QStringLiteral("rvActionFontColor1"))->trigger();
    Trigger(f, "mnuEditCopy");

    OpenPage(f, 1);
    ASSERT_FALSE(HasFatalFailure());
    const int second = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
    ASSERT_NE(second, first);
    ASSERT_EQ(StyleOfText(ed, QStringLiteral("copied words")), -1);
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Return);
    Trigger(f, "mnuEditPaste");
    auto checkFormatted = [&](const char *where) {
        SCOPED_TRACE(where);
        const int s = StyleOfText(ed, QStringLiteral("copied words"));
        ASSERT_GE(s, 0) << "the pasted text is not on the page";
        const RVTextStyle &ts = ed.Style().TextStyles[s];
        EXPECT_TRUE(ts.Style & fsBold);
        EXPECT_EQ(ts.Color, kColorRed);
    };
    checkFormatted("pasted");
    EXPECT_TRUE(f.BO_RV_MODIFIED) << "pasting did not change the page";
    // Undo takes the paste back as one step.
    Trigger(f, "mnuEditUndo");
    EXPECT_EQ(StyleOfText(ed, QStringLiteral("copied words")), -1);
    Trigger(f, "mnuEditRedo");
    checkFormatted("pasted again");

    // Saved, the other page opened and this one again: the formatting is stored.
    Trigger(f, "mnuFileSaveProject");
    OpenPage(f, 0);
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, first);
    checkFormatted("the page copied from");
    OpenPage(f, 1);
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, second);
    checkFormatted("the page pasted into");
}

// The window goes while its page editor has the focus: closed and destroyed after the event
// loop, as the program does, or destroyed while shown. The formatting actions follow the
// focus; while the window's parts are destroyed they must not ask it for its editor.
TEST_F(FormattingWindow, TheWindowGoesWhileThePageEditorHasTheFocus)
{
    for (const bool closedFirst : {true, false}) {
        SCOPED_TRACE(closedFirst ? "closed, then destroyed" : "destroyed while shown");
        TfrmMain &f = Open();
        f.SaveAllWithoutAsking = true;
        // The window opens on the page shown last: each round opens another.
        OpenPage(f, closedFirst ? 0 : 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.rvScroll->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), f.rvScroll);
        int updatesWhileDestroyed = 0;
        bool destroying = false;
        QObject::connect(f.rvActions, &RVActionSet::StateUpdated, [&] { updatesWhileDestroyed += destroying ? 1 : 0; });
        if (closedFirst) {
            ASSERT_TRUE(f.close());
        }
        destroying = true;
        frm.reset();
        EXPECT_EQ(updatesWhileDestroyed, 0);
        QCoreApplication::processEvents();
    }
}

} // namespace
