// Compact and Repair, Delete Project and the folders the program marks as its own.
#include "ProjectFixture.h"
#include "data/qv_ProjectFolders.h"
#include "data/qv_PropertyStore.h"
#include "mainwindow/qv_DeleteProject.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace qv;
using qv::test::ProjectTest;

namespace {

// Runs Compact and Repair, Delete Project and the folder-marker functions for real and checks what
// is left on disk. The compact tests build a project file over their own connection, close it, let
// the main window open it through the LastProject setting and call the menu handler. They then
// read the file back with Sqlite or Items, past the window's memory. The other tests use
// ProjectTest directly, either on bare folders or on a shown project. Expected boxes and dialogs
// are queued in the order they should appear, before the handler that raises them runs.
QByteArray PageProps(int items)
{
    TPropertyStore s;
    // Key 0 is one of the counted items, so the loop starts at 1: PageProps(10) sets keys 0 to 9,
    // and Items later reads a count of 10.
    s.Set(0, QStringLiteral("N"));
    for (int i = 1; i < items; ++i)
        s.Set(i, QStringLiteral("item %1").arg(i));
    return s.ToUtf16(true);
}

// A project "Guide" with a 40-item and a 33-item page property document and a
// pre-compile row; shown in the main window.
class CompactTest : public ProjectTest {
protected:
    // Sets file as a side effect, so Items and Stem refer to the project of the latest call. A
    // test that calls this twice can no longer reach the first project through them.
    TfrmMain &Guide(const QString &name = QStringLiteral("Guide"))
    {
        file = MakeProject(name);
        Connection c;
        c.Open(file);
        // The item count doubles as Sequence and HelpID, which gives the three pages distinct
        // numbers without a separate counter.
        for (auto [title, items] : {std::pair{"Forty", 40}, std::pair{"ThirtyThree", 33}, std::pair{"Ten", 10}})
            c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, Properties, "
                                     "ReferencedProject) VALUES (0, :S, 'T', :T, :T, :S, :P, 0)"),
                      {{"S", items}, {"T", QLatin1String(title)}, {"P", PageProps(items)}});
        c.Execute(QStringLiteral("INSERT INTO PreCompile (PageID) VALUES ('x')"));
        // The test's own connection is closed before the window opens the same file, so it cannot
        // hold a lock or count as a second user during compaction.
        c.Close();
        // Has to be set before Create(), because nothing below names the project to the window.
        SetIni("IDE", "LastProject", file);
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        // A fatal ASSERT cannot be used in a function that returns a value, so a project that
        // failed to open is reported here and the test goes on.
        EXPECT_TRUE(dm && dm->db.Connected());
        return f;
    }
    // Reads through a separate read-only connection, so the count is what the file holds and not
    // what the open window has cached.
    int Items(const QString &title)
    {
        Connection c;
        c.Open(file, OpenMode::ReadOnly);
        DataSet d(&c);
        d.SetCommandText(QStringLiteral("select Properties from Topics where Title=:T"));
        d.ParamByName(QStringLiteral("T")).SetValue(title);
        d.Open();
        TPropertyStore s;
        s.LoadFromUtf16(d.FieldByName(u"Properties").AsBytes());
        return s.Count();
    }
    // Cuts the four characters of ".mdb": ".../Guide/Guide.mdb" gives ".../Guide/Guide", to which
    // the tests add "1.mdb" for the temporary file or ".Backup" for the backup.
    QString Stem() const { return file.chopped(4); }
    QString file;
};

} // namespace

TEST_F(CompactTest, CompactsIntoTheTemporaryFileKeepsOneBackupAndCutsLongPropertyDocuments)
{
    TfrmMain &f = Guide();
    // Taken as hex so the blob can be compared byte for byte later. 33 items is exactly the limit,
    // so this document must come through unchanged while the 40-item one is cut.
    const QString before33 = Sqlite(file, QStringLiteral("select hex(Properties) from Topics where Title='ThirtyThree'"));
    const QString topics = Sqlite(file, QStringLiteral("select count(*) from Topics"));
    qv::test::AnswererScope answers;
    // The second run starts with a backup already in the folder and a document already cut, so it
    // shows that compacting again replaces the one and leaves the other as it is.
    for (int run = 1; run <= 2; ++run) {
        answers->ExpectBox(QStringLiteral("This feature will compact and repair this Project."), IDYES, QStringLiteral("Please Confirm"));
        answers->ExpectBox(QStringLiteral("Your Project has been successfully Compacted.\rThe original size was: "), IDOK,
                           QStringLiteral("Information"));
        f.mnuCompactClick();
        ASSERT_TRUE(dm->db.Connected()) << run;
        EXPECT_EQ(dm->CurrentProjectFile(), file);
        // The temporary copy is Guide1.mdb beside the project. It must be gone after both runs, or
        // the next run would find its name taken.
        EXPECT_FALSE(QFileInfo::exists(Stem() + QStringLiteral("1.mdb")));
        EXPECT_TRUE(QFileInfo::exists(Stem() + QStringLiteral(".Backup")));
    }
    const QString report = answers->Seen().back().text;
    // Three carriage returns split the report into four lines. The expected texts pin only two of
    // the breaks, so the count catches a line added or lost elsewhere.
    EXPECT_EQ(report.count(QChar(13)), 3);
    EXPECT_TRUE(report.contains(QStringLiteral(" bytes\rTotal space saved = "))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral(" bytes")));
    // Cut from 40 to the limit of 33, while the 10-item document below keeps its full length.
    EXPECT_EQ(Items(QStringLiteral("Forty")), 33);
    EXPECT_EQ(Items(QStringLiteral("Ten")), 10);
    EXPECT_EQ(Sqlite(file, QStringLiteral("select hex(Properties) from Topics where Title='ThirtyThree'")), before33);
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from PreCompile")), QStringLiteral("0"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from Topics")), topics);
    // One backup, the one made by the second run (it already holds the cut document).
    const QStringList backups = QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("*Backup*")}, QDir::Files);
    // The wide pattern would also catch a numbered or differently spelled second backup, not just
    // the expected name.
    EXPECT_EQ(backups, QStringList{QStringLiteral("Guide.Backup")});
    EXPECT_EQ(Sqlite(Stem() + QStringLiteral(".Backup"), QStringLiteral("select count(*) from Topics")), topics);
}

// Guide1.mdb is the name compaction would normally use for its temporary copy. Here it belongs to
// someone else, so the run has to succeed without overwriting that file or deleting it in its
// cleanup.
TEST_F(CompactTest, AnotherProjectsFileUnderTheTemporaryNameIsLeftAlone)
{
    TfrmMain &f = Guide();
    const QString other = WriteFile(QStringLiteral("Guide/Guide1.mdb"), "another project");
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("compact and repair"), IDYES);
    answers->ExpectBox(QStringLiteral("successfully Compacted"), IDOK);
    f.mnuCompactClick();
    EXPECT_EQ(ReadFile(other), QByteArray("another project"));
    EXPECT_TRUE(dm->db.Connected());
    // Two files are Guide.mdb and the foreign Guide1.mdb. A third would be a temporary copy left
    // behind under some other name.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("*.mdb")}, QDir::Files).size(), 2);
}

TEST_F(CompactTest, AFailedReplaceLeavesTheOriginalUnderItsNameWithEveryRow)
{
    TfrmMain &f = Guide();
    const QString topics = Sqlite(file, QStringLiteral("select count(*) from Topics"));
    // CompactReplace is the step that gives the compacted copy the project's name. Returning false
    // without touching anything plays a failed replace, after the copy has been made.
    f.CompactReplace = [](const QString &, const QString &) { return false; };
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("compact and repair"), IDYES);
    answers->ExpectBox(QStringLiteral("could not take the name"), IDOK, QStringLiteral("Warning"));
    f.mnuCompactClick();
    ASSERT_TRUE(QFileInfo::exists(file));
    // The failure path has to open the original again, not only leave it on disk.
    EXPECT_TRUE(dm->db.Connected());
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from Topics")), topics);
    EXPECT_EQ(Sqlite(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(Stem() + QStringLiteral("1.mdb")));
}

TEST_F(CompactTest, AKillBeforeTheCompactedCopyTakesTheNameLeavesAProjectThatOpens)
{
    TfrmMain &f = Guide();
    const QString topics = Sqlite(file, QStringLiteral("select count(*) from Topics"));
    // The folder as a kill at the last step would leave it, copied aside.
    const QString crashed = Dir() + QStringLiteral("/Crashed");
    // The snapshot is taken before the real replace, when the old project, the new backup and the
    // finished copy must all exist side by side. It goes to a separate folder so that the run
    // itself can continue.
    f.CompactReplace = [&](const QString &from, const QString &to) {
        QDir().mkpath(crashed);
        for (const QFileInfo &fi : QDir(QFileInfo(file).absolutePath()).entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), crashed + u'/' + fi.fileName());
        // Passing on the real result lets the same run also prove the normal ending after the
        // snapshot.
        return ReplaceFileAtomically(from, to);
    };
    // An earlier backup is replaced, never left missing.
    WriteFile(QStringLiteral("Guide/Guide.Backup"), "an older backup");
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("compact and repair"), IDYES);
    answers->ExpectBox(QStringLiteral("successfully Compacted"), IDOK);
    f.mnuCompactClick();
    const QString left = crashed + QStringLiteral("/Guide.mdb");
    ASSERT_TRUE(QFileInfo::exists(left)) << "the project keeps its name at the kill";
    EXPECT_EQ(Sqlite(left, QStringLiteral("select count(*) from Topics")), topics);
    // The older backup was plain text, so a row count from this file proves the backup had already
    // been replaced by a real copy of the project at that moment.
    EXPECT_EQ(Sqlite(crashed + QStringLiteral("/Guide.Backup"), QStringLiteral("select count(*) from Topics")), topics);
    EXPECT_TRUE(QFileInfo::exists(crashed + QStringLiteral("/Guide1.mdb")));
    // The next start opens it.
    Connection c;
    EXPECT_NO_THROW(c.Open(left));
    // Without the kill the run completes: the compacted project, and the backup of the original.
    EXPECT_EQ(Items(QStringLiteral("Forty")), 33);
    EXPECT_EQ(Sqlite(Stem() + QStringLiteral(".Backup"), QStringLiteral("select count(*) from Topics")), topics);
    EXPECT_FALSE(QFileInfo::exists(Stem() + QStringLiteral("1.mdb")));
    EXPECT_TRUE(dm->db.Connected());
}

// The two refusals come at different points: a backup project is turned away before the
// confirmation box, a shared one only after the user has said Yes. Neither may change the file.
TEST_F(CompactTest, BackupProjectsAndProjectsOpenElsewhereAreNotCompacted)
{
    {
        // The inner block ends this answerer before the second project gets its own. The file here
        // is Guide.Backup.mdb, so it is the name that makes it a backup.
        TfrmMain &f = Guide(QStringLiteral("Guide.Backup"));
        qv::test::AnswererScope answers;
        answers->ExpectBox(QStringLiteral("This is a Backup Project and cannot be compacted."), IDOK);
        f.mnuCompactClick();
        EXPECT_EQ(Items(QStringLiteral("Forty")), 40);
    }
    TfrmMain &f = Guide(QStringLiteral("Shared"));
    // A row in the Multi-Users section is how another user's session shows up in the project, so
    // no second program is needed.
    dm->ProjectSettings().WriteString(QStringLiteral("Multi-Users"), QStringLiteral("User07"), QStringLiteral("bob@elsewhere#5"));
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("compact and repair"), IDYES);
    answers->ExpectBox(QStringLiteral("This Project is open by another user."), IDOK);
    f.mnuCompactClick();
    EXPECT_EQ(Items(QStringLiteral("Forty")), 40);
    // The PreCompile row and the missing backup show that the refusal came before the steps that
    // clear and copy.
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from PreCompile")), QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(Stem() + QStringLiteral(".Backup")));
    EXPECT_TRUE(dm->db.Connected());
}

// ---- the program's folders ------------------------------------------------------------------

TEST_F(ProjectTest, OnlyFoldersTheProgramMadeCarryTheMarkerAndGoOnDeletion)
{
    const QString data = Dir() + QStringLiteral("/Projekt/");
    QDir().mkpath(data + QStringLiteral("Documents")); // the author's own
    // An existing folder is returned like a new one but gets no marker. Deletion relies on this to
    // tell the author's folders from the program's.
    EXPECT_EQ(MakeProjectFolder(data, QStringLiteral("Documents")), QDir::cleanPath(data + QStringLiteral("Documents")));
    EXPECT_FALSE(IsProjectFolder(data + QStringLiteral("Documents")));
    // One call creates three levels, and the loop below expects the marker on the parents as well
    // as on the last folder.
    EXPECT_FALSE(MakeProjectFolder(data, QStringLiteral("Translations/Español/Images")).isEmpty());
    for (const char *f : {"Translations", "Translations/Español", "Translations/Español/Images"})
        EXPECT_TRUE(IsProjectFolder(data + QString::fromUtf8(f))) << f;
    // A refused path gives an empty string. "a/../../b" goes down one level and up two, so it ends
    // beside the data folder although it does not start with "..".
    for (const char *bad : {"../outside", "/abs", "a/../../b", ""})
        EXPECT_TRUE(MakeProjectFolder(data, QLatin1String(bad)).isEmpty()) << bad;
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("/outside")));

    WriteFile(QStringLiteral("Projekt/Documents/mine.doc"), "keep");
    EXPECT_EQ(DeleteProjectFolder(data, QStringLiteral("Documents")), TProjectFolderDelete::KeptUnmarked);
    EXPECT_EQ(DeleteProjectFolder(data, QStringLiteral("Translations")), TProjectFolderDelete::Deleted);
    // A folder that is already gone has its own result, so a repeated deletion is not taken for a
    // refusal.
    EXPECT_EQ(DeleteProjectFolder(data, QStringLiteral("Translations")), TProjectFolderDelete::Missing);
    // A link to a marked folder elsewhere is not followed.
    const QString elsewhere = MakeProjectFolder(Dir() + QStringLiteral("/other/"), QStringLiteral("Website"));
    QFile::link(elsewhere, data + QStringLiteral("Website"));
    EXPECT_EQ(DeleteProjectFolder(data, QStringLiteral("Website")), TProjectFolderDelete::KeptUnmarked);
    // The marker in the link's target is still there, so the deletion did not reach through the
    // link.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QLatin1Char('/') + kProjectFolderMarker));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("Documents/mine.doc")));
}

TEST_F(ProjectTest, DeleteProjectDialogOffersTheRecentProjectsAndListsWhatGoes)
{
    TfrmMain &f = CreateShown();
    f.RecentProjectNames[1] = QStringLiteral("One");
    f.RecentProjectNames[2] = QStringLiteral("Two");
    const QString data = f.Settings.CurrentProjectDataPath;
    // The folder made with the project is removed first. mkpath on an existing folder would leave
    // its marker in place, and it would still count as the program's.
    QDir(data + QStringLiteral("Documents")).removeRecursively();
    QDir().mkpath(data + QStringLiteral("Documents")); // now the author's own
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmDeleteProject"), [&](QDialog &d) {
        auto &p = static_cast<TfrmDeleteProject &>(d);
        // isVisible() is false for the children of a window that is not shown, so the visibility
        // checks need this. Slots 1 and 2 are filled, so cbx1 and cbx2 appear and cbx3 and cbx4 do
        // not.
        p.show();
        EXPECT_TRUE(p.cbxNew->isVisible());
        EXPECT_TRUE(p.cbx1->isVisible());
        EXPECT_TRUE(p.cbx1->isChecked());
        EXPECT_EQ(p.cbx1->text(), QStringLiteral("One"));
        EXPECT_TRUE(p.cbx2->isVisible());
        EXPECT_FALSE(p.cbx3->isVisible());
        EXPECT_FALSE(p.cbx4->isVisible());
        EXPECT_FALSE(p.xbxDeleteDatabase->isChecked());
        EXPECT_FALSE(p.xbxImages->isChecked());
        EXPECT_TRUE(p.labPlan->text().contains(QStringLiteral("WinHelp")));
        EXPECT_FALSE(p.labPlan->text().contains(QStringLiteral("shown.mdb")));
        EXPECT_TRUE(p.labPlan->text().contains(QStringLiteral("will be kept:\n  Documents"))) << p.labPlan->text().toStdString();
        p.xbxDeleteDatabase->setChecked(true);
        // The plan text follows the check box at once: the database file is listed only after the
        // box is ticked.
        EXPECT_TRUE(p.labPlan->text().contains(QStringLiteral("shown.mdb")));
        // Unticked again so that the run below deletes folders but keeps the database, and the
        // project stays open.
        p.xbxDeleteDatabase->setChecked(false);
        return int(mrOk);
    });
    answers->ExpectBox(QStringLiteral("were not made by Quorvane and have been kept: ") + data + QStringLiteral("Documents"), IDOK);
    const QString open = dm->CurrentProjectFile();
    WriteFile(QStringLiteral("shown/Images/pic.png"), "pic");
    ASSERT_FALSE(MakeProjectFolder(data, QStringLiteral("Translations/Deutsch")).isEmpty());
    f.mnuDeleteProjectClick();
    EXPECT_TRUE(dm->db.Connected());
    EXPECT_EQ(dm->CurrentProjectFile(), open);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("Images/pic.png")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("Documents")));
    // These carry the marker and go even with no box ticked. Images stays because its box was off,
    // Documents because it has no marker, and Misc because the database was kept.
    for (const char *gone : {"WinHelp", "HtmlHelp", "Website", "PDF", "Translations"})
        EXPECT_FALSE(QFileInfo::exists(data + QLatin1String(gone))) << gone;
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("Misc")));
}

TEST_F(ProjectTest, DeleteProjectWithItsDatabaseOpensTheChosenRecentProject)
{
    TfrmMain &f = CreateShown();
    const QString open = dm->CurrentProjectFile();
    const QString next = MakeProject(QStringLiteral("Next"));
    // Slot 0 is the project about to be deleted and slot 1 the one to open next. The dialog ticks
    // cbx1 by default, so the answer below does not choose a project.
    f.RecentProjectNames[0] = QStringLiteral("shown");
    f.RecentProjectPaths[0] = QFileInfo(open).absolutePath();
    f.RecentProjectNames[1] = QStringLiteral("Next");
    f.RecentProjectPaths[1] = QFileInfo(next).absolutePath();
    const QString data = f.Settings.CurrentProjectDataPath;
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("frmDeleteProject"), [](QDialog &d) {
        auto &p = static_cast<TfrmDeleteProject &>(d);
        p.xbxDeleteDatabase->setChecked(true);
        p.xbxImages->setChecked(true);
        return int(mrOk);
    });
    f.mnuDeleteProjectClick();
    EXPECT_FALSE(QFileInfo::exists(open));
    // Misc goes here although it has no box in this answer: it follows the database.
    for (const char *gone : {"Misc", "Images", "WinHelp"})
        EXPECT_FALSE(QFileInfo::exists(data + QLatin1String(gone))) << gone;
    EXPECT_EQ(dm->CurrentProjectFile(), next);
    // The deleted project leaves slot 0, Next moves up from slot 1, and slot 1 ends empty instead
    // of holding Next twice.
    EXPECT_EQ(f.RecentProjectNames[0], QStringLiteral("Next"));
    EXPECT_EQ(f.RecentProjectNames[1], QString());
}
