// File > Open and the recent-project items when the chosen project does not open: the author
// gets back the project that was open, also one opened at start-up that the list never held;
// and the views a project that does open starts in.

#include "ProjectFixture.h"
#include "WindowAnswers.h"
#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QFileDialog>

using namespace qv;
using qv::test::ProjectTest;

namespace {

// Drives the main window through opens that fail and opens that succeed, by clicking its menu
// items and answering the dialogs from code. Project files and ini entries are written before
// CreateShown(), so that the window starts with them. The cases of a test share one window and the
// global dm and run in order, so a case begins in the state the one before it left. After a case
// the test compares dm's current project, the ini list or the visible trees with what was noted at
// the start.
class ProjectOpenTest : public ProjectTest {
protected:
    // Leaves plain text under a project's file name, so the file exists but cannot be opened as a
    // database. The QFile closes when the method returns, so the text is on disk before the window
    // tries the file.
    QString Garbage()
    {
        const QString file = Dir() + QStringLiteral("/broken/broken.mdb");
        // QFile creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a project database");
        return file;
    }
};

} // namespace

TEST_F(ProjectOpenTest, AFailedOpenReopensTheProjectThatWasOpenNotTheListsFirst)
{
    // The list's slot 0 names another project than the one opened at start-up.
    const QString elsewhere = MakeProject(QStringLiteral("elsewhere"));
    SetIni("UserSettings", "Project0", QStringLiteral("elsewhere"));
    SetIni("UserSettings", "ProjectPath0", QFileInfo(elsewhere).absolutePath());
    SetIni("UserSettings", "Project1", QStringLiteral("broken"));
    // Garbage() runs here, before the window exists. A list entry is a name plus a folder:
    // "broken" and ".../broken" stand for the ".../broken/broken.mdb" that the cases pick in the
    // file dialog.
    SetIni("UserSettings", "ProjectPath1", QFileInfo(Garbage()).absolutePath());
    TfrmMain &f = CreateShown();
    // Must be a different project from slot 0; otherwise going back to the open project could not
    // be told from falling back to the list's first entry.
    const QString shown = dm->CurrentProjectFile();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("/shown.mdb")));

    struct Case {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"File > Open", [&] {
             qv::test::Answers answers;
             answers.dialog = [&](QDialog &d) {
                 if (auto *files = qobject_cast<QFileDialog *>(&d)) {
                     files->selectFile(Dir() + QStringLiteral("/broken/broken.mdb"));
                     return int(mrOk);
                 }
                 // Any dialog other than the file dialog is cancelled, so an unexpected one cannot
                 // hold up the run.
                 return int(mrCancel);
             };
             qv::test::Click(f, "mnuFileOpenProject");
             EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmDatabaseProblem"))) << answers.seen.join(u'|').toStdString();
         }},
        {"the recent item", [&] {
             qv::test::Answers answers;
             // The items count from 0 like the ini keys, so this one stands for Project1, the
             // broken file.
             qv::test::Click(f, "mnuFileRecent1");
             EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmDatabaseProblem"))) << answers.seen.join(u'|').toStdString();
         }},
        {"File > Open with an empty list", [&] {
             // Clears the running window's first slot, not the ini file, which is why Project0 is
             // still expected to read "elsewhere" after this case.
             f.RecentProjectNames[0].clear();
             f.RecentProjectPaths[0].clear();
             qv::test::Answers answers;
             answers.dialog = [&](QDialog &d) {
                 if (auto *files = qobject_cast<QFileDialog *>(&d)) {
                     files->selectFile(Dir() + QStringLiteral("/broken/broken.mdb"));
                     return int(mrOk);
                 }
                 return int(mrCancel);
             };
             qv::test::Click(f, "mnuFileOpenProject");
             EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmDatabaseProblem"))) << answers.seen.join(u'|').toStdString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_TRUE(dm && dm->db.Connected());
        EXPECT_EQ(dm->CurrentProjectFile(), shown);
        // A failed open must not end the program either.
        EXPECT_FALSE(TApplication::Instance()->Terminated());
        EXPECT_EQ(Ini("UserSettings", "Project0"), QStringLiteral("elsewhere")) << "a failed open leaves the list";
    }
}

// File > Open and a recent item while the navigation view shows: the author is shown the opened
// project's contents tree, and the navigation view's button then lists that project's pages
// (opening forgets the list, which stayed empty while the view stayed up).
TEST_F(ProjectOpenTest, TheNavigationViewListsTheOpenedProjectsPages)
{
    const QString other = MakeProject(QStringLiteral("other"));
    // SELECT changes() gives the number of rows just inserted, so "1" proves the page is in the
    // file before the test relies on it.
    ASSERT_EQ(Sqlite(other, QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                           "VALUES (7, 0, 1, 'T', 'Other page', 'other_page'); SELECT changes();")),
              QStringLiteral("1"));
    SetIni("UserSettings", "Project0", QStringLiteral("shown"));
    SetIni("UserSettings", "ProjectPath0", Dir() + QStringLiteral("/shown"));
    TfrmMain &f = CreateShown();
    const QString shown = dm->CurrentProjectFile();
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (1, 0, 1, 'T', 'Shown page', 'shown_page')"));
    // The page was inserted behind the window's back, so the tree has to be read again to know it.
    f.LoadVContentsTree();
    const auto navTitles = [&f] {
        QStringList titles;
        for (PVirtualNode n = f.vtNav->GetFirst(); n; n = f.vtNav->GetNext(n))
            titles << f.vtNav->GetNodeData<TPageNodeData>(n)->Title;
        return titles;
    };
    const auto openFromMenu = [&](const QString &file) {
        qv::test::Answers answers;
        answers.dialog = [&](QDialog &d) {
            if (auto *files = qobject_cast<QFileDialog *>(&d)) {
                files->selectFile(file);
                return int(mrOk);
            }
            return int(mrCancel);
        };
        qv::test::Click(f, "mnuFileOpenProject");
    };
    struct Case {
        const char *what;
        std::function<void()> open;
        QString file;
        QString title;
    } cases[] = {
        {"File > Open", [&] { openFromMenu(other); }, other, QStringLiteral("Other page")},
        // File > Open put the opened project above the first one in the list.
        {"the recent item", [&] { qv::test::Click(f, "mnuFileRecent1"); }, shown, QStringLiteral("Shown page")},
        {"File > Open once more", [&] { openFromMenu(other); }, other, QStringLiteral("Other page")},
    };
    // Brings the navigation view up with the first project's page, the state from which the first
    // case opens another project.
    qv::test::Click(f, "btnNavView");
    ASSERT_EQ(navTitles(), QStringList{QStringLiteral("Shown page")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Holds for later cases because the round before ended by clicking btnNavView again.
        // Without it the open would not start from the navigation view.
        ASSERT_TRUE(f.vtNav->isVisible());
        c.open();
        ASSERT_EQ(dm->CurrentProjectFile(), c.file);
        EXPECT_TRUE(f.vtC->isVisible());
        EXPECT_FALSE(f.vtNav->isVisible());
        qv::test::Click(f, "btnNavView");
        EXPECT_TRUE(f.vtNav->isVisible());
        // Compares the whole list, so a page left over from the previous project fails as surely
        // as a missing one.
        EXPECT_EQ(navTitles(), QStringList{c.title});
    }
}
