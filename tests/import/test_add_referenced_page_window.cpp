// Adding referenced pages from the real window's commands: the mode each command gives, and a
// run through all three steps that leaves the pages read-only in the window's trees.

#include "ProjectFixture.h"
#include "import/qv_AddReferencedPage.h"
#include "platform/database/Connection.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QTabWidget>

using namespace qv;

namespace {

// Runs the main window's two commands for adding pages from another project and checks what
// reaches the project and the trees. A test shows the window, has RegisterOther build a second
// project file and record it in the open project's ProjectRegister, selects tabs and then calls
// Run. Run registers its answers first, because the wizard opens inside the trigger, and returns
// the AddPopups value the wizard held after FormShow. With addAll it also walks the steps, so that
// the caller can look for the pages in the database and the trees.
class AddReferencedWindowTest : public qv::test::ProjectTest {
protected:
    // A registered project "Other" with a topic and a popup.
    void RegisterOther()
    {
        const QString other = MakeProject(QStringLiteral("Other"));
        Connection c;
        c.Open(other);
        // Emptying both tables first leaves exactly one topic and one popup, so Check All in
        // either mode adds one page and the box text in Run, "A total of 1 pages", holds for both.
        c.ExecuteScript(QStringLiteral("UPDATE Project SET Project = 'Other'; DELETE FROM Topics; DELETE FROM Popups;\n"
                                       "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                                       "VALUES (1, 0, 1, 'Far topic', 'far', 900, 'T');\n"
                                       "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (1, 'Far popup', 'farpop', 901);\n"));
        c.Close();
        dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ReferencedProject, FolderPath, UsedTopics, UsedPopups) "
                                      "VALUES ('Other', :P, 0, 0)"),
                       {{QStringLiteral("P"), other}});
    }
    // Runs the command with the wizard answered: the mode it was given, and optionally all steps.
    bool Run(TfrmMain &f, const char *command, bool addAll)
    {
        bool popups = false;
        qv::test::AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmAddReferencedPage"), [&](QDialog &d) {
            auto &w = dynamic_cast<TfrmAddReferencedPage &>(d);
            w.FormShow();
            popups = w.AddPopups;
            if (addAll) {
                w.btnNextClick();
                w.btnCheckAllClick();
                w.btnNextClick();
            }
            // The dialog ends as Rejected even when pages were added.
            // AddedPagesShowInTheTreesAsReferenced still finds them in the project, so adding them
            // does not hang on the dialog's result.
            return int(QDialog::Rejected);
        });
        if (addAll)
            answers->ExpectBox(QStringLiteral("A total of 1 pages were added."), IDOK);
        QAction *a = f.findChild<QAction *>(QLatin1String(command));
        EXPECT_TRUE(a);
        if (a)
            a->trigger();
        return popups;
    }
};

TEST_F(AddReferencedWindowTest, TopicsOnlyFromTheContentsTabPopupsFromAnywhereElse)
{
    TfrmMain &f = CreateShown();
    RegisterOther();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    f.ChangeLeftTab(f.tsC);
    EXPECT_FALSE(Run(f, "mnuPopAddaTopicfromanotherProject", false));
    EXPECT_EQ(f.pcRtf->currentWidget(), f.tsRvEdit);
    f.ChangeLeftTab(f.tsP);
    EXPECT_TRUE(Run(f, "mnuPopAddaPopupfromanotherProject", false));
    // Another view of the window than the contents gives popups.
    f.ChangeLeftTab(f.tsC);
    // The left tab stays on tsC here, so only the change of the main view can turn the same
    // command from topics to popups.
    for (int i = 0; i < f.pcMain->count(); ++i)
        if (f.pcMain->widget(i) != f.tsContentsTopics) {
            f.pcMain->setCurrentIndex(i);
            break;
        }
    EXPECT_TRUE(Run(f, "mnuPopAddaTopicfromanotherProject", false));
}

TEST_F(AddReferencedWindowTest, AddedPagesShowInTheTreesAsReferenced)
{
    TfrmMain &f = CreateShown();
    RegisterOther();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    f.ChangeLeftTab(f.tsC);
    Run(f, "mnuPopAddaTopicfromanotherProject", true);
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select ImageIndex || '|' || ReadOnly from Topics where Title = 'Far topic'")),
              QStringLiteral("55|1"));
    bool inTree = false;
    // Walks the whole tree without stopping at a match. Nodes without page data are passed over,
    // since d is tested before its Title is read.
    for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
        if (const auto *d = f.vtC->GetNodeData<TPageNodeData>(n); d && d->Title == QLatin1String("Far topic"))
            inTree = true;
    EXPECT_TRUE(inTree);

    f.ChangeLeftTab(f.tsP);
    Run(f, "mnuPopAddaPopupfromanotherProject", true);
    EXPECT_EQ(Sqlite(dm->CurrentProjectFile(), QStringLiteral("select ReferencedID from Popups where Title = 'Far popup'")),
              QStringLiteral("1"));
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsP);
}

} // namespace
