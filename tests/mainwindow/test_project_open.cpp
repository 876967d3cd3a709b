// File > Open and the recent-project items when the chosen project does not open: the author
// gets back the project that was open, also one opened at start-up that the list never held.

#include "ProjectFixture.h"
#include "WindowAnswers.h"

#include <QAction>
#include <QFileDialog>

using namespace qv;
using qv::test::ProjectTest;

namespace {

class ProjectOpenTest : public ProjectTest {
protected:
    QString Garbage()
    {
        const QString file = Dir() + QStringLiteral("/broken/broken.mdb");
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
    SetIni("UserSettings", "ProjectPath1", QFileInfo(Garbage()).absolutePath());
    TfrmMain &f = CreateShown();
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
                 return int(mrCancel);
             };
             qv::test::Click(f, "mnuFileOpenProject");
             EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmDatabaseProblem"))) << answers.seen.join(u'|').toStdString();
         }},
        {"the recent item", [&] {
             qv::test::Answers answers;
             qv::test::Click(f, "mnuFileRecent1");
             EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmDatabaseProblem"))) << answers.seen.join(u'|').toStdString();
         }},
        {"File > Open with an empty list", [&] {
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
        EXPECT_FALSE(TApplication::Instance()->Terminated());
        EXPECT_EQ(Ini("UserSettings", "Project0"), QStringLiteral("elsewhere")) << "a failed open leaves the list";
    }
}
