// Backup/Restore Project: the entries of each kind of backup, the archives read back by unzip
// and Python's zipfile, the dialog's backup and restore on a project folder built here, and
// the restores that must change nothing.

#include "tools/qv_Backups.h"

#include "RequireTool.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"
#include "common/qv_UITexts.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/zip/Zip.h"

#include <cerrno>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// Runs the backup and restore code on a small project folder, written anew for each test, with
// scripted answers in place of message boxes. Host() gives the dialog callbacks that record
// closing, reopening, opened folders and settings in the fixture's members. Names() and Sound()
// read the finished archives back, the first through the program's own zip code, the second
// through outside tools. A test queues the boxes it expects before the click that raises them,
// then compares the folder, the archive and the recorded calls. The restore-point viewer tests
// further down derive from this fixture and share its folder and its answers.
class BackupsTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        CreateUIStringLists();
        // The tests look for English box texts such as "Backup completed successfully.", so a
        // language that fails to load ends the test here.
        ASSERT_TRUE(LoadUILanguage(QStringLiteral("English")));
        answers.Install();
        // The answerer is one global object shared by the tests, so it is reset before this test
        // queues anything.
        answers.Reset();
        // A few bytes of text stand for the database. The tests compare these bytes and the entry
        // names, and reopening the project is only a recorded callback.
        WriteFile("Manual.mdb", "the database");
        WriteFile("Manual.HelpSettings", "settings");
        WriteFile("Images/a.png", "png a");
        WriteFile("Images/sub/b.png", "png b");
        WriteFile("Documents/Manual.rtf", "rtf");
        WriteFile("Translations/German/[Manual] German.mdb", "german");
        WriteFile("Restore Points/1.rvf", "rp");
    }
    void TearDown() override
    {
        answers.VerifyAllUsed();
        answers.Uninstall();
    }
    // The callbacks capture the fixture, so a host must not outlive its test. Closing and
    // reopening report success each time. A test that needs a trace file or an answer about
    // another running instance sets those fields on the returned host itself.
    TBackupsHost Host(const QString &language = QString())
    {
        TBackupsHost h;
        h.ProjectFolder = Dir();
        h.ProjectName = "Manual";
        h.Language = language;
        h.CloseProject = [this] {
            ++closed;
            return true;
        };
        h.Reopen = [this](const QString &db) {
            reopened << db;
            return true;
        };
        // Reopen is expected to receive exactly this path, which is why tests compare "reopened"
        // with it.
        h.LastProject = [this] { return PathOf("Manual.mdb"); };
        // A key not written yet gives the caller's default, so a freshly made dialog shows its own
        // defaults and not values stored by an earlier test.
        h.ReadSetting = [this](const QString &k, int def) { return settings.value(k, def); };
        h.WriteSetting = [this](const QString &k, int v) { settings[k] = v; };
        h.OpenFolder = [this](const QString &f) { opened << f; };
        return h;
    }
    // Folder entries are left out and the rest sorted, so a comparison does not depend on the
    // order in which files were zipped. Expected lists must follow the same order, which is by
    // character code: "Manual.HelpSettings" comes before "Manual.mdb" because "H" sorts before
    // "m".
    static QStringList Names(const QString &archive)
    {
        QStringList n;
        for (const ZipEntryInfo &e : ZipListArchive(archive))
            if (!e.isFolder)
                n << e.name;
        std::sort(n.begin(), n.end());
        return n;
    }
    // unzip -t and Python's zipfile agree that the archive is sound; unzip -l lists the names.
    static void Sound(const QString &archive, const QStringList &names)
    {
        QProcess t;
        t.start("unzip", {"-t", archive});
        // A fatal assertion here leaves only this helper, and the calling test goes on. The wait
        // also fails when the program cannot be started, and it gives up after 60000 ms, one
        // minute.
        ASSERT_TRUE(t.waitForFinished(60000));
        EXPECT_EQ(t.exitCode(), 0) << t.readAll().toStdString();
        QProcess py;
        py.start("python3", {"-c", "import sys,zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())", archive});
        ASSERT_TRUE(py.waitForFinished(60000));
        // testzip() reads every member and returns the name of the first bad one, or None, so the
        // printed word "None" means that all checksums match.
        EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), "None");
        QProcess l;
        l.start("unzip", {"-l", archive});
        ASSERT_TRUE(l.waitForFinished(60000));
        const QString listing = QString::fromUtf8(l.readAllStandardOutput());
        // This only shows that the expected names are present. Surplus entries are caught by
        // comparing with Names().
        for (const QString &n : names)
            EXPECT_TRUE(listing.contains(n)) << n.toStdString() << "\n" << listing.toStdString();
    }
    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    int closed = 0;
    QStringList reopened, opened;
    QMap<QString, int> settings;
};

TEST(BackupNames, TheDefaultNameIsCleaned)
{
    EXPECT_EQ(CleanBackupName("Backup of [Manual] 29/01/1999 14:05:33"), "Backup of [Manual] 29-01-1999 14-05-33");
    // Dots are dropped, not replaced, so the digits of the date run together: 29.01.1999 becomes
    // 29011999, while the colons of the time still become dashes.
    EXPECT_EQ(CleanBackupName("Backup of [Manual] 29.01.1999 14:05:33"), "Backup of [Manual] 29011999 14-05-33");
    EXPECT_EQ(CleanBackupName("a\\b"), "a-b");
}

TEST(BackupNames, TheMomentAndTheReasonMakeTheName)
{
    const QDateTime when(QDate(1999, 1, 29), QTime(14, 5, 33));
    // A fixed locale gives day/month/year on any machine. The system's own locale could order the
    // date differently and break the literal names below.
    const QLocale dayMonthYear(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(BackupArchiveName("Manual", BackupMomentText(when, dayMonthYear), QString()),
              "Backup of [Manual] 29-01-1999 14-05-33");
    // Both sides use the default locale here, so the comparison holds whatever that locale is.
    EXPECT_EQ(DefaultBackupName("Manual", when), BackupArchiveName("Manual", BackupMomentText(when), QString()))
        << "the dialog's default and the quick backups name alike";
    // The reason follows the moment after one space. With an empty reason, as above, no space is
    // left at the end.
    EXPECT_EQ(BackupArchiveName("Manual", BackupMomentText(when, dayMonthYear), "Pre the reset"),
              "Backup of [Manual] 29-01-1999 14-05-33 Pre the reset");
}

// The quick kinds: a copy of the database made in "Backups/~kx" and gone afterwards, the
// entries each kind names, archives the zip tools accept, and a taken name never replaced.
TEST_F(BackupsTest, QuickBackupsOfEachKind)
{
    QV_REQUIRE_TOOL(unzip, "unzip", "unzip");
    QV_REQUIRE_TOOL(python, "python3", "python3");
    // Only the translation case has a pictures folder, and this file gives it something to add to
    // the archive.
    WriteFile("Translations/German/Images/t.png", "german png");
    const QString german = PathOf("Translations/German/[Manual] German.mdb");
    // An empty images path means that no pictures are added. The translation kind stores its
    // database under the path of the working copy, "Backups/~kx/...", whereas the other two store
    // the bare file name. The entries are listed in the order Names() returns them.
    const struct Case {
        TBackupKind kind;
        QString database, images;
        QStringList entries;
    } cases[] = {
        {TBackupKind::QuickProject, PathOf("Manual.mdb"), QString(), {"Manual.mdb"}},
        {TBackupKind::QuickTranslation, german, PathOf("Translations/German/Images"),
         {"Backups/~kx/[Manual] German.mdb", "Translations/German/Images/t.png"}},
        {TBackupKind::TranslationImport, german, QString(), {"[Manual] German.mdb"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries.first().toStdString());
        TBackupZip zip(c.kind, Dir());
        const QString first = zip.QuickBackup(c.database, "Backup of [Manual] 29-01-1999 14-05-33", c.images);
        EXPECT_EQ(first, PathOf("Backups/Backup of [Manual] 29-01-1999 14-05-33.zip"));
        EXPECT_EQ(Names(first), c.entries);
        Sound(first, c.entries);
        // The copy is only needed while zipping, so its folder must be gone as soon as the call
        // returns.
        EXPECT_FALSE(QFileInfo::exists(PathOf("Backups/~kx")));
        // A second one in the same second.
        const QString second = TBackupZip(c.kind, Dir()).QuickBackup(c.database, "Backup of [Manual] 29-01-1999 14-05-33", c.images);
        // The number goes between the name and ".zip", and counting starts at 2 because the
        // unnumbered archive is the first.
        EXPECT_EQ(second, PathOf("Backups/Backup of [Manual] 29-01-1999 14-05-33 2.zip"));
        EXPECT_EQ(Names(first), c.entries) << "the first archive is kept";
        // All cases use the same archive name, so the folder is emptied. Otherwise the next case
        // would find the name taken and its first archive would get a number.
        QDir(PathOf("Backups")).removeRecursively();
    }
}

// A backup that fails at any step leaves neither an archive nor the copy, and says why.
TEST_F(BackupsTest, AFailedQuickBackupLeavesNothing)
{
    // The first failure comes from the step hook, the second from refused writes, and the others
    // from the hook again, a missing database, a name that leads out of the folder and an empty
    // name. An empty step marks the cases where the hook is not meant to cause the failure.
    const struct Case {
        const char *step;
        QString database, name, error;
        bool fullDisk = false; // every write refused as a full disk refuses it
    } cases[] = {
        {"copy", PathOf("Manual.mdb"), "n", "the disk is full"},
        {"", PathOf("Manual.mdb"), "n", "Manual.mdb could not be copied for the backup: The file ", true},
        {"zip", PathOf("Manual.mdb"), "n", "the disk is full"},
        {"", PathOf("Missing.mdb"), "n", "was not found"},
        {"", PathOf("Manual.mdb"), "../../outside", "cannot be used"},
        {"", PathOf("Manual.mdb"), "", "cannot be used"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error.toStdString() + " " + c.step);
        TBackupZip zip(TBackupKind::QuickProject, Dir());
        // QuickBackup reports each step by name through this hook, so throwing from it stops the
        // backup at a chosen point.
        zip.Step = [&](const QString &step) {
            if (step == QLatin1String(c.step))
                throw Exception(QStringLiteral("the disk is full"));
        };
        if (c.fullDisk)
            CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            });
        try {
            zip.QuickBackup(c.database, c.name);
            // ADD_FAILURE records the failure but does not throw, so the clean-up and the checks
            // after the catch still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.error)) << e.what();
            if (c.fullDisk) {
                // The message names the file between its fixed beginning and its fixed end. The
                // table's text covers the beginning, and this covers the end.
                EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("could not be written: the disk is full"))) << e.what();
            }
        }
        // The replacement applies to the whole process, so it is taken out again after each case.
        // Left in place it would also refuse the writes of the cases that follow.
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        // A folder that was never created lists as empty too, so the check also fits failures that
        // come before "Backups" is made.
        EXPECT_TRUE(QDir(PathOf("Backups")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // From "Backups", the name "../../outside" climbs two levels, which is one level above the
        // project folder, and this is where its archive would have landed.
        EXPECT_FALSE(QFileInfo::exists(PathOf("../outside.zip")));
    }
}

TEST_F(BackupsTest, EntriesOfEachKind)
{
    bool close = false;
    TBackupChoice min;
    // A default choice is the Minimum backup with project and images ticked. The database is among
    // its entries, so the project has to be closed first.
    EXPECT_EQ(BackupEntries(min, Dir(), "Manual", &close), QStringList({"Manual.mdb", "Manual.HelpSettings", "Images"}));
    EXPECT_TRUE(close);
    min.Project = false;
    EXPECT_EQ(BackupEntries(min, Dir(), "Manual", &close), QStringList({"Images"}));
    // The flag was true after the call before, so this shows that the function also clears it and
    // does not only set it.
    EXPECT_FALSE(close);

    TBackupChoice full;
    full.Full = true;
    full.ProjectFull = full.ImagesFull = full.Documents = full.HtmlHelp = full.Pdf = full.Reports = full.RestorePoints =
        full.Website = full.WinHelp = false;
    full.TranslationsShown = true;
    // The database comes along with Translations although ProjectFull is off. Once Translations is
    // switched off below, "Manual.mdb" disappears from the list as well.
    EXPECT_EQ(BackupEntries(full, Dir(), "Manual", &close), QStringList({"Manual.mdb", "Translations"}));
    EXPECT_TRUE(close);
    // Full's own Images box decides, whatever Minimum's says.
    full.Translations = false;
    full.Images = true;
    full.Documents = true;
    EXPECT_EQ(BackupEntries(full, Dir(), "Manual", &close), QStringList({"Documents"}));
    // Documents alone do not involve the database, so the project may stay open during the backup.
    EXPECT_FALSE(close);
}

TEST_F(BackupsTest, DialogBackupClosesZipsAndReopens)
{
    QV_REQUIRE_TOOL(unzip, "unzip", "unzip");
    TBackupsHost traced = Host();
    // The file is empty, so its mere presence turns the tracing on and everything read from it
    // later was written by this run.
    traced.DebugModeFile = WriteFile("DebugMode.txt", "");
    TfrmBackups f(traced);
    // FormShow is called directly, which sets the dialog up without putting a window on the
    // screen.
    f.FormShow();
    EXPECT_TRUE(f.fldBackupFileName->text().startsWith("Backup of [Manual] "));
    EXPECT_FALSE(f.fldBackupFileName->text().contains(':'));
    EXPECT_TRUE(f.xbxDisplayFolder->isChecked());
    // isVisibleTo tells whether the box would appear if the dialog were shown. Plain isVisible
    // would be false for every control of a dialog that is not on the screen.
    EXPECT_FALSE(f.xbxTranslations->isVisibleTo(&f));
    // The proposed name holds the current time, so a fixed one is set to make the archive path
    // predictable.
    f.fldBackupFileName->setText("Backup of [Manual] 29-01-1999 14-05-33");
    // The box opens inside btnBackupClick, so its answer has to be queued before the call.
    answers.ExpectBox("Backup completed successfully.", IDOK);
    f.btnBackupClick();
    ASSERT_EQ(f.result(), mrOk);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, QStringList{PathOf("Manual.mdb")});
    EXPECT_EQ(f.LastArchive, PathOf("Backups/Backup of [Manual] 29-01-1999 14-05-33.zip"));
    EXPECT_EQ(Names(f.LastArchive), QStringList({"Images/a.png", "Images/sub/b.png", "Manual.HelpSettings", "Manual.mdb"}));
    Sound(f.LastArchive, {"Manual.mdb", "Images/sub/b.png"});
    EXPECT_EQ(opened, QStringList{PathOf("Backups")});
    // The dialog stores the state of its display-folder box, 1 here and 0 after the second backup,
    // so that the next one can start with it.
    EXPECT_EQ(settings.value("AfterBackupDisplayZipFolder"), 1);
    // "DebugMode.txt" beside the program: the run traced into it, one section.
    const QString trace = QString::fromLocal8Bit(ReadFile(traced.DebugModeFile));
    for (const char *line : {"Starting Backup=", "Backup folder does not exist=", "RootDir=", "Zip file is=", "Attempting to zip=now",
                             "Zip completed=ok", "Re-opening project=now"})
        EXPECT_TRUE(trace.contains(QLatin1String(line))) << line << "\n" << trace.toStdString();
    // A section starts with "[" at the beginning of a line. The pattern is anchored, so a trace
    // line that only contains "[Manual]" somewhere inside is not counted.
    const QStringList sections = trace.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^\\[")));
    EXPECT_EQ(sections.size(), 1) << trace.toStdString();

    // The same name again: a second archive, the first kept.
    TfrmBackups g(Host("German"));
    g.FormShow();
    g.cbxFull->setChecked(true);
    // Every box of the Full choice except Translations is unticked, which leaves the translations
    // and the database that comes with them.
    for (QCheckBox *b : {g.xbxProjectFull, g.xbxImagesFull, g.xbxDoc, g.xbxHtml, g.xbxPdf, g.xbxReports, g.xbxRestorePoints, g.xbxWeb,
                         g.xbxWinHelp})
        b->setChecked(false);
    g.xbxDisplayFolder->setChecked(false);
    g.fldBackupFileName->setText("Backup of [Manual] 29-01-1999 14-05-33");
    answers.ExpectBox("Backup completed successfully.", IDOK);
    g.btnBackupClick();
    EXPECT_EQ(g.LastArchive, PathOf("Backups/Backup of [Manual] 29-01-1999 14-05-33 2.zip"));
    EXPECT_EQ(Names(g.LastArchive), QStringList({"Manual.mdb", "Translations/German/[Manual] German.mdb"}));
    Sound(g.LastArchive, {"Translations/German/[Manual] German.mdb"});
    // The count is still 1 from the first dialog, so with the box unticked the second backup
    // opened no folder.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(settings.value("AfterBackupDisplayZipFolder"), 0);
}

// What killed backups and restores left in "Backups" goes when the folder is next used: by
// name (archives being written, the work folders) and, while another instance of the program
// has the project open, only when untouched for an hour. Other files stay.
TEST_F(BackupsTest, WorkFilesOfKilledRunsGoWhenTheFolderIsNextUsed)
{
    // Twice the limit lies clearly in the past, so the result does not hinge on how long the test
    // takes.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * kStaleBackupWorkSeconds);
    const auto leftovers = [&] {
        QDir(PathOf("Backups")).removeRecursively();
        // Three of these only resemble work files or are finished: "kept.zip", "notes.part.txt"
        // and "x.zip.part.toolong", whose last part has seven characters where the recognised
        // names have six, as in "Ab12Cd".
        for (const char *f : {"Backups/a.zip.part.Ab12Cd", "Backups/b.zip.part", "Backups/~restore/Manual.mdb", "Backups/~kx/Manual.mdb",
                              "Backups/fresh.zip.part.Zz99Yy", "Backups/kept.zip", "Backups/notes.part.txt", "Backups/x.zip.part.toolong"})
            WriteFile(f, "left behind");
        // The times are set after all files are written, because creating a file inside a folder
        // renews the folder's own time. "fresh.zip.part.Zz99Yy" is absent from this list and so
        // keeps the present time.
        for (const char *f : {"Backups/a.zip.part.Ab12Cd", "Backups/b.zip.part", "Backups/~restore/Manual.mdb", "Backups/~restore",
                              "Backups/~kx/Manual.mdb", "Backups/~kx", "Backups/kept.zip", "Backups/notes.part.txt", "Backups/x.zip.part.toolong"}) {
            const struct timeval when[2] = {{time_t(old.toSecsSinceEpoch()), 0}, {time_t(old.toSecsSinceEpoch()), 0}};
            ::utimes(QFile::encodeName(PathOf(f)).constData(), when);
        }
    };
    const QStringList untouched = {"kept.zip", "notes.part.txt", "x.zip.part.toolong"};
    const auto inFolder = [&] {
        QStringList n = QDir(PathOf("Backups")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        // The dialog's own archive is named after the current time, so names starting with "Backup
        // of" are taken out before comparing.
        n.removeIf([](const QString &f) { return f.startsWith("Backup of"); });
        return n;
    };

    // Alone on the project: every work file goes, the fresh one too.
    leftovers();
    // The five are the three ".zip.part" files and the folders "~restore" and "~kx". A folder
    // counts once, whatever it holds.
    EXPECT_EQ(RemoveStaleBackupWork(PathOf("Backups"), false).size(), 5);
    EXPECT_EQ(inFolder(), untouched);
    // Another instance running: its fresh archive in the making stays.
    leftovers();
    EXPECT_EQ(RemoveStaleBackupWork(PathOf("Backups"), true).size(), 4);
    EXPECT_EQ(inFolder(), QStringList({"fresh.zip.part.Zz99Yy", "kept.zip", "notes.part.txt", "x.zip.part.toolong"}));

    // The next backup and the next restore clear them on their way.
    leftovers();
    TBackupsHost alone = Host();
    // With no other instance the dialog may remove the fresh file too, so the folder ends up as in
    // the first case above.
    alone.AnotherInstanceRunning = [] { return false; };
    TfrmBackups f(alone);
    f.FormShow();
    f.xbxDisplayFolder->setChecked(false);
    answers.ExpectBox("Backup completed successfully.", IDOK);
    f.btnBackupClick();
    EXPECT_EQ(inFolder(), untouched);
    leftovers();
    const QString archive = PathOf("Backups/kept.zip");
    // "kept.zip" held only filler text until now, and the restore below needs a readable archive
    // under that name.
    ZipFiles(Dir(), {"Manual.mdb"}, archive);
    // An empty string means success. The last argument tells the restore that another instance is
    // running, so the fresh file survives as it did in the second case.
    EXPECT_EQ(RestoreBackupArchive(archive, Dir(), nullptr, true), QString());
    EXPECT_EQ(inFolder(), QStringList({"fresh.zip.part.Zz99Yy", "kept.zip", "notes.part.txt", "x.zip.part.toolong"}));
}

// A backup that holds the project database is as private as the database, whatever the umask;
// the quick backups take their database's mode.
TEST_F(BackupsTest, ABackupHasTheModeOfTheProjectDatabase)
{
    QFile(PathOf("Manual.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // With this umask a newly created file would normally be 0644, readable by everyone, so 0600
    // below can only come from the database's mode. The umask belongs to the whole process, and
    // the guard puts the old one back even if an assertion ends the test early.
    const mode_t mask = ::umask(022);
    const auto back = qScopeGuard([mask] { ::umask(mask); });
    // The mask 0777 strips the file type and leaves the permission bits. A file that cannot be
    // examined gives -1, which matches no mode.
    const auto mode = [](const QString &file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    TfrmBackups f(Host());
    f.FormShow();
    f.xbxDisplayFolder->setChecked(false);
    answers.ExpectBox("Backup completed successfully.", IDOK);
    f.btnBackupClick();
    EXPECT_EQ(mode(f.LastArchive), 0600);
    TBackupZip quick(TBackupKind::QuickProject, Dir());
    EXPECT_EQ(mode(quick.QuickBackup(PathOf("Manual.mdb"), "quick")), 0600);
    QFile(PathOf("Manual.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The same object now yields 0640, so the mode is read from the database for each backup and
    // is not simply fixed at 0600.
    EXPECT_EQ(mode(quick.QuickBackup(PathOf("Manual.mdb"), "quick group")), 0640);
}

TEST_F(BackupsTest, AFailedBackupIsToldAndLeavesNoArchive)
{
    TfrmBackups f(Host());
    f.FormShow();
    // With both boxes of the Minimum choice off there is nothing to archive, and this is what
    // makes the backup fail.
    f.xbxProject->setChecked(false);
    f.xbxImages->setChecked(false);
    answers.ExpectBox("The backup could not be made", IDOK);
    f.btnBackupClick();
    EXPECT_NE(f.result(), mrOk);
    EXPECT_TRUE(QDir(PathOf("Backups")).entryList({"*.zip"}).isEmpty());
}

TEST_F(BackupsTest, RestorePutsTheDatabaseBack)
{
    QDir().mkpath(PathOf("Backups"));
    const QString archive = PathOf("Backups/quick.zip");
    // The archive is made before the database is changed, so it holds "the database" and a
    // successful restore can be told from an untouched file.
    ZipFiles(Dir(), {"Manual.mdb"}, archive);
    WriteFile("Manual.mdb", "changed since");

    TfrmBackups f(Host());
    f.FormShow();
    // No row is selected yet, so the first click must end in this message and not in the overwrite
    // question.
    answers.ExpectBox("Please select a file to restore.", IDOK);
    f.btnRestoreClick();
    ASSERT_EQ(f.shList->count(), 1);
    f.shList->setCurrentRow(0);
    answers.ExpectBox("All your current files will be overwritten", IDNO);
    f.btnRestoreClick();
    EXPECT_EQ(ReadFile(PathOf("Manual.mdb")), QByteArray("changed since"));
    // The question comes before the project is closed, so answering No leaves the project open as
    // well as the file unchanged.
    EXPECT_EQ(closed, 0);

    answers.ExpectBox("All your current files will be overwritten", IDYES);
    answers.ExpectBox("Your files have been successfully restored.", IDOK);
    f.btnRestoreClick();
    EXPECT_EQ(ReadFile(PathOf("Manual.mdb")), QByteArray("the database"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, QStringList{PathOf("Manual.mdb")});
    // The restore works through a folder of its own inside "Backups" and must remove it when it
    // has finished.
    EXPECT_FALSE(QDir(PathOf("Backups/~restore")).exists());
}

TEST_F(BackupsTest, ADamagedOrEscapingArchiveRestoresNothing)
{
    QV_REQUIRE_TOOL(python, "python3", "python3");
    QDir().mkpath(PathOf("Backups"));
    // Each archive also carries a good copy of the database, which must not be written either.
    const QString script = QStringLiteral(
        "import sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "z.writestr('Manual.mdb','from the backup')\n"
        "z.writestr(sys.argv[2],'evil')\n"
        "z.close()\n");
    struct Case {
        const char *name, *entry;
    } cases[] = {{"dotdot", "../x"}, {"absolute", "/etc/x"}};
    for (const Case &c : cases) {
        QProcess py;
        // Python writes the entry names just as given. Both "../x" and "/etc/x" lead out of the
        // project folder.
        py.start("python3", {"-c", script, PathOf(QString("Backups/%1.zip").arg(c.name)), c.entry});
        ASSERT_TRUE(py.waitForFinished(60000));
    }
    // A bad CRC: the stored bytes of a sound archive changed.
    ZipFiles(Dir(), {"Manual.mdb", "Images"}, PathOf("Backups/crc.zip"), 0);
    QByteArray bytes = ReadFile(PathOf("Backups/crc.zip"));
    // Level 0 stores the files uncompressed, so the text of "Images/a.png" can be found in the
    // archive's bytes. An offset of -1 would mean it was not there, which the next line rules out.
    const int at = int(bytes.indexOf("png a"));
    ASSERT_GT(at, 0);
    // One byte changes and the length stays the same, so the archive's structure is intact and
    // only the recorded checksum no longer fits.
    bytes[at] = 'X';
    WriteFile("Backups/crc.zip", bytes);

    for (const char *name : {"dotdot", "absolute", "crc"}) {
        WriteFile("Manual.mdb", "current");
        QString error = RestoreBackupArchive(PathOf(QString("Backups/%1.zip").arg(name)), Dir());
        EXPECT_FALSE(error.isEmpty()) << name;
        // In the two scripted archives the good database entry comes before the bad one. A restore
        // that wrote files as it read them would already have replaced "Manual.mdb" here.
        EXPECT_EQ(ReadFile(PathOf("Manual.mdb")), QByteArray("current")) << name;
        EXPECT_FALSE(QFile::exists(PathOf("../x")));
    }
    // Through the dialog: told why, the project reopened unchanged.
    TfrmBackups f(Host());
    f.FormShow();
    // The row is found by its text, so the test does not rely on how the list is sorted.
    for (int i = 0; i < f.shList->count(); ++i)
        if (f.shList->item(i)->text().startsWith("dotdot"))
            f.shList->setCurrentRow(i);
    answers.ExpectBox("All your current files will be overwritten", IDYES);
    answers.ExpectBox("../x", IDOK);
    f.btnRestoreClick();
    EXPECT_EQ(ReadFile(PathOf("Manual.mdb")), QByteArray("current"));
    // The project was closed for the restore, so it has to be opened again even though the restore
    // was refused.
    EXPECT_EQ(reopened, QStringList{PathOf("Manual.mdb")});
}

} // namespace

#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "tools/qv_RestorePoint.h"
#include "LogCapture.h"
#include "editor/Condition.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/richtext/RVControl.h"

#include <QPushButton>
#include <QSplitter>

namespace {

// The restore-point viewer: entries resolved by position, the popup layout, help and the
// question.
class RestorePointViewer : public BackupsTest {
protected:
    // Builds the bytes of a restore-point file holding one line of text. With zipped false the
    // result is plain RVF, a form the viewer has to read as well.
    QByteArray Point(const QString &text, bool zipped)
    {
        RVDocument d;
        d.AddNL(text, 0, 0);
        const QByteArray rvf = RVStream::SaveRVF(d);
        return zipped ? CompressStream(rvf) : rvf;
    }
};

TEST_F(RestorePointViewer, TheEntryChosenIsTheOnePreviewed)
{
    // Two points whose times print alike; the header of the second is plain RVF.
    WriteFile("RP/TS00000001.qvr", Point("first", true));
    WriteFile("RP/TN00000001.qvr", Point("head one", true));
    WriteFile("RP/TS00000002.qvr", Point("second", true));
    WriteFile("RP/TN00000002.qvr", Point("head two", false));
    TfrmRestorePoint v;
    v.Folder = PathOf("RP");
    // Row i of the list stands for Files[i], so both must be filled in the same order. Only the
    // "TS" files are listed; the viewer finds the "TN" file with the same number in Folder by
    // itself.
    v.Files = {QFileInfo(PathOf("RP/TS00000001.qvr")), QFileInfo(PathOf("RP/TS00000002.qvr"))};
    v.listRP->addItem("17/12/2026 18:00");
    v.listRP->addItem("17/12/2026 18:00");
    v.listRP->setCurrentRow(1);
    EXPECT_TRUE(v.rvPreviewScroll->GetDocument().GetPlainText().contains("second"));
    EXPECT_TRUE(v.rvPreviewNonScroll->GetDocument().GetPlainText().contains("head two"));
    v.listRP->setCurrentRow(0);
    EXPECT_TRUE(v.rvPreviewScroll->GetDocument().GetPlainText().contains("first"));
    int help = 0;
    v.OnHelp = [&](int c) { help = c; };
    v.btnHelp->click();
    EXPECT_EQ(help, 10312);
    answers.ExpectBox("Restoring will delete your current Topic text", IDNO);
    v.btnOKClick();
    EXPECT_NE(v.result(), mrOk);
}

TEST_F(RestorePointViewer, APopupShowsNoHeaderPanes)
{
    WriteFile("RP/PS00000001.qvr", Point("popup text", true));
    TfrmRestorePoint v;
    v.Folder = PathOf("RP");
    v.Files = {QFileInfo(PathOf("RP/PS00000001.qvr"))};
    // The viewer takes its cue from this pane: it must be hidden before FormShow, which then hides
    // the preview's header too.
    v.rvNonscroll->hide();
    v.listRP->addItem("one");
    v.listRP->setCurrentRow(0);
    v.FormShow();
    EXPECT_TRUE(v.rvPreviewNonScroll->isHidden());
    // A handle width of 0 leaves no dividing bar where the header pane would have been.
    EXPECT_EQ(v.splitPreview->handleWidth(), 0);
    EXPECT_EQ(v.splitCurrent->handleWidth(), 0);
    EXPECT_TRUE(v.rvPreviewScroll->GetDocument().GetPlainText().contains("popup text"));
    answers.ExpectBox("Restoring will delete your current Popup text", IDYES);
    v.btnOKClick();
    EXPECT_EQ(v.result(), mrOk);
}

TEST_F(RestorePointViewer, ADeletedConditionsMarkerIsStillDrawn)
{
    InstallEditorAdaptations(); // as the program does at start-up: the marker classes
    RVDocument d;
    auto marker = RVControlRegistry::Instance().Create(QStringLiteral("TCondition"));
    ASSERT_TRUE(marker);
    // The caption carries the condition's number as text and the hint its keyword. Together they
    // make the label "IF #99" checked below.
    marker->SetProperty(QStringLiteral("Caption"), QStringLiteral("99"));
    marker->SetProperty(QStringLiteral("Hint"), QStringLiteral("IF"));
    d.AddControl(QStringLiteral("M"), std::move(marker), 0);
    d.AddNL(QStringLiteral("kept text"), 0, 0);
    WriteFile("RP/TS00000001.qvr", CompressStream(RVStream::SaveRVF(d)));
    TfrmRestorePoint v;
    // The lookup finds nothing for any number, which is how a condition deleted since the restore
    // point was made appears to the viewer.
    v.FindCondition = [](int) -> std::optional<TConditionRow> { return std::nullopt; };
    v.Folder = PathOf("RP");
    v.Files = {QFileInfo(PathOf("RP/TS00000001.qvr"))};
    // The capture has to exist before the row is selected, because selecting it loads the preview
    // and writes the message.
    qv::test::LogCapture log;
    v.listRP->addItem("one");
    v.listRP->setCurrentRow(0);
    ASSERT_GE(v.rvPreviewScroll->ItemCount(), 1);
    // The marker was added to the document before the text, so it is item 0. The cast gives null
    // if the item came back as another kind of control.
    auto *lost = dynamic_cast<TCondition *>(v.rvPreviewScroll->GetItemControl(0));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->ElLabel.Caption, QStringLiteral("IF #99"));
    EXPECT_GT(lost->Width(), 0);
    EXPECT_TRUE(log.Contains(QStringLiteral("Could not find Condition: 99")));
}

} // namespace

namespace {

// Pictures of the backups dialog on both tabs (QV_SCREENSHOT_DIR names the folder).
TEST_F(BackupsTest, Screenshot)
{
    const QByteArray shots = qgetenv("QV_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT_DIR names the folder for the pictures";
    const QString dir = QString::fromLocal8Bit(shots);
    QDir().mkpath(PathOf("Backups"));
    ZipFiles(Dir(), {"Manual.mdb"}, PathOf("Backups/Backup of [Manual] 29-01-1999 14-05-33.zip"));
    TfrmBackups f(Host("German"));
    f.show();
    // Pending events are handled first so that the layout is finished before the picture is taken.
    QCoreApplication::processEvents();
    f.grab().save(dir + "/backups_tab.png");
    f.pcMain->setCurrentWidget(f.tsRestores);
    QCoreApplication::processEvents();
    // The dialog changes its width with the tab: 700 for restores and, on going back, 425 for
    // backups.
    EXPECT_EQ(f.width(), 700);
    f.grab().save(dir + "/restores_tab.png");
    f.pcMain->setCurrentWidget(f.tsBackups);
    EXPECT_EQ(f.width(), 425);
    f.hide();
}

} // namespace
