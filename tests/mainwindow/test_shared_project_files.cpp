// Save Project As and Rename Project while another author works in the project: runs of the
// built program on one copy of the Welcome sample, each driven through its window
// (QV_DRIVER=stdin), the files read back with the sqlite3 tool.

#include "DrivenAuthor.h"
#include "QStringPrinter.h"
#include "TempDir.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace qv;
using qv::test::Author;
using qv::test::TempDirTest;

namespace {

QString Sqlite(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput().trimmed());
}

QString SettingsText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
}

const char kShared[] = "This Project is currently being shared by you and 1 other users.";

class SharedProjectFilesTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        share = Dir() + QStringLiteral("/share/");
        project = share + QStringLiteral("Welcome.mdb");
        QDir().mkpath(share + QStringLiteral("Images"));
        ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), project));
        QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    std::unique_ptr<Author> Start(const QString &name)
    {
        auto a = std::make_unique<Author>(Dir() + QStringLiteral("/home-") + name, project);
        EXPECT_TRUE(a->Ready()) << name.toStdString() << " did not open the project";
        return a;
    }
    QString Home(const QString &name) const { return Dir() + QStringLiteral("/home-") + name; }
    QString share, project;
};

// Another author's program commits small transactions into the project, one after another;
// each one gives the rows at the file's start, middle and end one new number, so that a copy
// that mixes pages of two commits shows different numbers.
class BusyWriter {
public:
    explicit BusyWriter(const QString &file) : m_file(QFile::encodeName(file)), m_thread([this] { Run(); }) {}
    ~BusyWriter() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Commits() const { return m_commits; }
    bool Failed() const { return m_failed; }

private:
    void Run()
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(m_file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            m_failed = true;
            sqlite3_close_v2(db);
            return;
        }
        sqlite3_busy_timeout(db, 60000);
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        for (int n = 1; !m_stop; ++n) {
            const QByteArray sql = QByteArrayLiteral("BEGIN IMMEDIATE; UPDATE Ballast SET n = ") + QByteArray::number(n) +
                                   QByteArrayLiteral(" WHERE id IN (1, 2000, 4000); COMMIT;");
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                m_failed = true;
                break;
            }
            ++m_commits;
            // A pause between commits, as an author's program leaves one: without it this
            // loop would take the write lock back before any other writer got it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_close_v2(db);
    }
    QByteArray m_file;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_commits{0};
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace

// File > Save Project As while another author goes on saving into the project: the copy holds
// one committed state of the file (SQLite's own check passes, and rows written in one commit
// agree), and what the second author saved before is in it.
TEST_F(SharedProjectFilesTest, SaveAsCopiesOneCommittedStateWhileAnotherAuthorWrites)
{
    // Some 16 MB of rows, so that the copy takes long enough for many commits to fall into it.
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {project, QStringLiteral("CREATE TABLE Ballast (id INTEGER PRIMARY KEY, n INTEGER, pad BLOB);"
                                         "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 4000) "
                                         "INSERT INTO Ballast SELECT i, 0, randomblob(4000) FROM k;")});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    ASSERT_EQ(b->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    ASSERT_EQ(b->Do(QStringLiteral("type Saved before the copy ")), QStringLiteral("OK"));
    ASSERT_EQ(b->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));

    BusyWriter writer(project);
    ASSERT_EQ(a->Do(QStringLiteral("answer OK WelcomeCopy")), QStringLiteral("OK"));
    ASSERT_EQ(a->Do(QStringLiteral("click mnuSaveProjectAs")), QStringLiteral("OK"));
    writer.Stop();
    EXPECT_FALSE(writer.Failed());
    EXPECT_GT(writer.Commits(), 0);
    std::cout << "commits by the other author during the save as: " << writer.Commits() << std::endl;

    const QString copy = Home(QStringLiteral("a")) + QStringLiteral("/Documents/Quorvane Projects v9/WelcomeCopy/WelcomeCopy.mdb");
    ASSERT_TRUE(QFileInfo::exists(copy)) << a->Boxes().join(u'\n').toStdString();
    for (const QString &box : a->Boxes())
        EXPECT_FALSE(box.contains(u"could not be")) << box.toStdString();
    EXPECT_EQ(Sqlite(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Sqlite(copy, QStringLiteral("SELECT count(DISTINCT n) FROM Ballast WHERE id IN (1, 2000, 4000)")),
              QStringLiteral("1"));
    EXPECT_EQ(Sqlite(copy, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(Sqlite(copy, QStringLiteral("SELECT Project FROM Project")), QStringLiteral("WelcomeCopy"));
    // B's page as B stored it: the same bytes in the copy as in the project.
    const QString page = QStringLiteral("SELECT hex(RV) FROM Topics WHERE ID = 6");
    EXPECT_EQ(Sqlite(copy, page), Sqlite(project, page));
    EXPECT_EQ(a->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
    EXPECT_EQ(b->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
}

// File > Save Project As whose copy of the project file fails: the box keeps its text, which
// names the file, and says after it why the copy failed and what to do; the author goes on in
// the project, and the other author's work is not disturbed.
TEST_F(SharedProjectFilesTest, AFailedSaveAsCopySaysWhy)
{
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    const QString folder = Home(QStringLiteral("a")) + QStringLiteral("/Documents/Quorvane Projects v9/");
    // Where the copy should go, a folder has the project file's name.
    const QString copy = folder + QStringLiteral("InTheWay/InTheWay.mdb");
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_EQ(a->Do(QStringLiteral("answer OK InTheWay")), QStringLiteral("OK"));
    ASSERT_EQ(a->Do(QStringLiteral("answer Yes")), QStringLiteral("OK")); // "This Project already exists."
    ASSERT_EQ(a->Do(QStringLiteral("click mnuSaveProjectAs")), QStringLiteral("OK"));
    const QString told = QStringLiteral("BOX Warning: The file [") + copy +
                         QStringLiteral("] could not be written. Please check that the folder can be written to and that the file is "
                                        "not in use. Nothing has been opened or renamed.  A folder of that name is in the way.");
    EXPECT_TRUE(a->Boxes().contains(told)) << a->Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(copy).isDir());
    EXPECT_TRUE(QDir(QFileInfo(copy).absolutePath()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
    // Still in the project it had open, which opens pages as before.
    ASSERT_EQ(a->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    EXPECT_EQ(a->State()[QStringLiteral("topic")].toInt(), 6);
    EXPECT_EQ(Sqlite(project, QStringLiteral("SELECT Project FROM Project")), QStringLiteral("Welcome"));

    ASSERT_EQ(b->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    ASSERT_EQ(b->Do(QStringLiteral("type Saved after the failed copies ")), QStringLiteral("OK"));
    ASSERT_EQ(b->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    EXPECT_TRUE(b->Boxes().filter(QStringLiteral("could not")).isEmpty()) << b->Boxes().join(u'\n').toStdString();
    EXPECT_EQ(a->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
    EXPECT_EQ(b->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
}

namespace {

// File > Save Project As saves first. When the open page cannot be saved, Save As stops
// before its dialog, in one box that names the page, says why and what to do: nothing is
// copied, the text stays in the editor and the project is as it was.
void ExpectSaveAsStoppedAtThePage(Author &author, const QString &copyFolder, const QString &reason, const QString &typed)
{
    const QString told = QStringLiteral("BOX Warning: Save Project As has stopped, and nothing has been copied. This page could "
                                        "not be saved: \"What a help project holds\": ") +
                         reason +
                         QStringLiteral(". Your changes are still in the editor. Please put that right and save again (File > "
                                        "Save Project), then choose Save Project As again.");
    EXPECT_EQ(author.Boxes().filter(QStringLiteral("could not be saved")), QStringList{told});
    EXPECT_FALSE(author.Saw(QStringLiteral("DIALOG frmNewProject"))) << author.Boxes().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(copyFolder));
    const QJsonObject state = author.State();
    EXPECT_EQ(state[QStringLiteral("topic")].toInt(), 3);
    EXPECT_TRUE(state[QStringLiteral("text")].toString().startsWith(typed)) << state[QStringLiteral("text")].toString().toStdString();
}

} // namespace

// The page is one another author stored since this author opened it (both could edit it once
// the locks were cleared).
TEST_F(SharedProjectFilesTest, SaveAsStopsWhenThePageWasStoredByAnotherAuthorMeanwhile)
{
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    a->Do(QStringLiteral("select 3"));
    b->Do(QStringLiteral("select 3"));
    b->Do(QStringLiteral("answer Yes"));
    b->Do(QStringLiteral("answer OK I do mean"));
    b->Do(QStringLiteral("answer OK"));
    ASSERT_EQ(b->Do(QStringLiteral("click mnuClearAllLocks")), QStringLiteral("OK"));
    a->Do(QStringLiteral("tick"));
    b->Do(QStringLiteral("tick"));
    a->Do(QStringLiteral("tick"));
    b->Do(QStringLiteral("select 5"));
    b->Do(QStringLiteral("select 3"));
    ASSERT_FALSE(b->State()[QStringLiteral("readOnly")].toBool());
    a->Do(QStringLiteral("type Alpha first. "));
    b->Do(QStringLiteral("type Bravo second. "));
    ASSERT_EQ(a->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    const QString page = QStringLiteral("SELECT hex(RV) FROM Topics WHERE ID = 3");
    const QString stored = Sqlite(project, page);

    // Yes to the page's question, OK to the box; the name would be the dialog's.
    b->Do(QStringLiteral("answer Yes"));
    b->Do(QStringLiteral("answer OK"));
    b->Do(QStringLiteral("answer OK WelcomeCopy"));
    ASSERT_EQ(b->Do(QStringLiteral("click mnuSaveProjectAs")), QStringLiteral("OK"));
    ExpectSaveAsStoppedAtThePage(*b, Home(QStringLiteral("b")) + QStringLiteral("/Documents/Quorvane Projects v9/WelcomeCopy"),
                                 QStringLiteral("another author changed it after you opened it"), QStringLiteral("Bravo second. "));
    EXPECT_EQ(Sqlite(project, page), stored) << "A's page as A stored it";
    EXPECT_EQ(Sqlite(project, QStringLiteral("SELECT Project FROM Project")), QStringLiteral("Welcome"));
    EXPECT_TRUE(a->Exit());
}

// The database refuses the write of the page; once it takes it again, Save As copies the
// page as typed.
TEST_F(SharedProjectFilesTest, SaveAsStopsWhenThePageCannotBeWrittenAndCopiesItOnceItIs)
{
    auto a = Start(QStringLiteral("a"));
    ASSERT_TRUE(a->Ready());
    ASSERT_EQ(a->Do(QStringLiteral("select 3")), QStringLiteral("OK"));
    const auto exec = [this](const char *sql) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(project).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 30000);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close_v2(db);
    };
    ASSERT_EQ(a->Do(QStringLiteral("type Kept for the copy. ")), QStringLiteral("OK"));
    // Cancel to the page's question keeps the author on the page: Save As stops without a word.
    a->Do(QStringLiteral("answer Cancel"));
    ASSERT_EQ(a->Do(QStringLiteral("click mnuSaveProjectAs")), QStringLiteral("OK"));
    EXPECT_EQ(a->Boxes().filter(QStringLiteral("DIALOG frmSave")).size(), 1) << a->Boxes().join(u'\n').toStdString();
    EXPECT_FALSE(a->Saw(QStringLiteral("BOX "))) << a->Boxes().join(u'\n').toStdString();

    exec("CREATE TRIGGER nosave BEFORE UPDATE ON Topics BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    a->Do(QStringLiteral("answer Yes"));
    a->Do(QStringLiteral("answer OK"));
    a->Do(QStringLiteral("answer OK WelcomeCopy"));
    ASSERT_EQ(a->Do(QStringLiteral("click mnuSaveProjectAs")), QStringLiteral("OK"));
    const QString copyFolder = Home(QStringLiteral("a")) + QStringLiteral("/Documents/Quorvane Projects v9/WelcomeCopy");
    ExpectSaveAsStoppedAtThePage(*a, copyFolder, QStringLiteral("disk is full"), QStringLiteral("Kept for the copy. "));

    exec("DROP TRIGGER nosave;");
    ASSERT_EQ(a->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    ASSERT_EQ(a->Do(QStringLiteral("click mnuSaveProjectAs")), QStringLiteral("OK")); // the dialog takes the name left
    const QString copy = copyFolder + QStringLiteral("/WelcomeCopy.mdb");
    ASSERT_TRUE(QFileInfo::exists(copy)) << a->Boxes().join(u'\n').toStdString();
    const QString page = QStringLiteral("SELECT hex(RV) FROM Topics WHERE ID = 3");
    EXPECT_EQ(Sqlite(copy, page), Sqlite(project, page));
    EXPECT_NE(Sqlite(project, page), Sqlite(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), page));
    // The window goes on in the copy, which shows the page as typed.
    ASSERT_EQ(a->Do(QStringLiteral("select 3")), QStringLiteral("OK"));
    EXPECT_TRUE(a->State()[QStringLiteral("text")].toString().startsWith(u"Kept for the copy. "));
    EXPECT_TRUE(a->Exit());
}

// The commands that close the project (compacting it, opening one from the recent list, a new
// project, the imports that build a new project or reload the pages, Backup/Restore) save
// first; when the page cannot be saved they stop after Save All's box, which says the changes
// are still in the editor: nothing is shown after it, and the project stays open with the text
// typed.
TEST_F(SharedProjectFilesTest, TheCommandsThatCloseTheProjectStopWhenThePageCannotBeSaved)
{
    // Another project in the recent list.
    const QString other = Dir() + QStringLiteral("/other/");
    QDir().mkpath(other + QStringLiteral("Images"));
    ASSERT_TRUE(QFile::copy(project, other + QStringLiteral("Other.mdb")));
    QFile(other + QStringLiteral("Other.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString settings = Home(QStringLiteral("a")) + QStringLiteral("/Documents/Quorvane Projects v9/");
    QDir().mkpath(settings);
    {
        QFile ini(settings + QStringLiteral("HelpSettings.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[UserSettings]\r\nProject1=Other\r\nProjectPath1=%1\r\n").arg(Dir() + QStringLiteral("/other")).toUtf8());
    }
    auto a = Start(QStringLiteral("a"));
    ASSERT_TRUE(a->Ready());
    ASSERT_EQ(a->Do(QStringLiteral("select 3")), QStringLiteral("OK"));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(project).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER nosave BEFORE UPDATE ON Topics BEGIN SELECT RAISE(ABORT, 'disk is full'); END;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close_v2(db);
    }
    ASSERT_EQ(a->Do(QStringLiteral("type Not to be dropped. ")), QStringLiteral("OK"));
    const QString told = QStringLiteral("BOX Warning: This page could not be saved: \"What a help project holds\": disk is full. "
                                        "Your changes are still in the editor.");
    const struct {
        const char *command;
        QStringList answers; // before Save All's box, and what the command would ask after it
    } commands[] = {
        // Yes to compacting, and to the page's question for every save from now on.
        {"mnuCompact", {QStringLiteral("Yes"), QStringLiteral("Yes always")}},
        {"mnuFileRecent1", {}},
        {"mnuFileNewProject", {QStringLiteral("OK Brand New")}},
        {"mnuImportWinHelp", {}},
        {"mnuImportCHMHtmlHelpProject", {}},
        {"mnuImportHtmlFiles", {}},
        {"mnuImportMSOfficeDocuments", {}},
        {"mnuBackupRestoreProject", {}},
    };
    int boxes = 0;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.command);
        for (const QString &answer : c.answers)
            a->Do(QStringLiteral("answer ") + answer);
        ASSERT_EQ(a->Do(QStringLiteral("click ") + QLatin1String(c.command)), QStringLiteral("OK"));
        EXPECT_EQ(a->Boxes().filter(told).size(), ++boxes) << a->Boxes().join(u'\n').toStdString();
        EXPECT_EQ(a->Boxes().last(), told) << "no wizard or dialog after the failed save";
        const QJsonObject state = a->State();
        EXPECT_EQ(state[QStringLiteral("topic")].toInt(), 3);
        EXPECT_TRUE(state[QStringLiteral("text")].toString().startsWith(u"Not to be dropped. "))
            << state[QStringLiteral("text")].toString().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("Welcome.Backup.mdb"))) << "not compacted";
    EXPECT_FALSE(QFileInfo::exists(settings + QStringLiteral("Brand New")));
}

// File > Rename Project while another author has the project open: refused, naming the
// project and what to do; the name, the settings file with both slots and the page locks stay.
TEST_F(SharedProjectFilesTest, RenameIsRefusedWhileAnotherAuthorHasTheProjectOpen)
{
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    ASSERT_EQ(a->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    // The name it has changes no file: not refused.
    ASSERT_EQ(b->Do(QStringLiteral("answer OK Welcome")), QStringLiteral("OK"));
    ASSERT_EQ(b->Do(QStringLiteral("click mnuRenameProject")), QStringLiteral("OK"));
    EXPECT_TRUE(b->Saw(QStringLiteral("successfully changed"))) << b->Boxes().join(u'\n').toStdString();

    ASSERT_EQ(b->Do(QStringLiteral("answer OK Renamed Guide")), QStringLiteral("OK"));
    ASSERT_EQ(b->Do(QStringLiteral("click mnuRenameProject")), QStringLiteral("OK"));
    EXPECT_TRUE(b->Saw(QStringLiteral("The Project \"Welcome\" has not been renamed: another author has it open")))
        << b->Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(b->Saw(QStringLiteral("Please ask the other authors to close this Project, then rename it again.")));
    EXPECT_EQ(Sqlite(project, QStringLiteral("SELECT Project FROM Project")), QStringLiteral("Welcome"));
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("Renamed Guide.HelpSettings")));
    const QString held = SettingsText(share + QStringLiteral("Welcome.HelpSettings"));
    EXPECT_TRUE(held.contains(QStringLiteral("#%1").arg(a->Pid())) && held.contains(QStringLiteral("#%1").arg(b->Pid())))
        << held.toStdString();

    // Both still share one project and its locks: A's page is read-only for B.
    ASSERT_EQ(b->Do(QStringLiteral("tick")), QStringLiteral("OK"));
    EXPECT_EQ(b->State()[QStringLiteral("shared")].toString(), QLatin1String(kShared));
    ASSERT_EQ(b->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    EXPECT_TRUE(b->State()[QStringLiteral("readOnly")].toBool());
    EXPECT_EQ(a->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
    EXPECT_EQ(b->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
}

// Rename Project by the only author: the settings file (with the author's slot and the
// project's own settings) and the page locks take the new name, so an author who opens the
// project afterwards, under its new name, shares it and sees the first author's page lock.
TEST_F(SharedProjectFilesTest, RenameByTheOnlyAuthorCarriesTheSettingsAndLocksToTheNewName)
{
    auto a = Start(QStringLiteral("a"));
    ASSERT_TRUE(a->Ready());
    ASSERT_EQ(a->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    // A setting of the project's own, written by another program before.
    {
        QString text = SettingsText(share + QStringLiteral("Welcome.HelpSettings"));
        ASSERT_FALSE(text.isEmpty());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text += QStringLiteral("[UserSettings]\r\nIncrementHelpIdBy=7\r\n");
        QFile f(share + QStringLiteral("Welcome.HelpSettings"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xFE", 2);
        f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }

    ASSERT_EQ(a->Do(QStringLiteral("answer OK Renamed Guide")), QStringLiteral("OK"));
    ASSERT_EQ(a->Do(QStringLiteral("click mnuRenameProject")), QStringLiteral("OK"));
    EXPECT_TRUE(a->Saw(QStringLiteral("Your internal Project name has been successfully changed."))) << a->Boxes().join(u'\n').toStdString();
    EXPECT_EQ(Sqlite(project, QStringLiteral("SELECT Project FROM Project")), QStringLiteral("Renamed Guide"));
    EXPECT_TRUE(QFileInfo::exists(project));
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("Welcome.HelpSettings")));
    const QString moved = SettingsText(share + QStringLiteral("Renamed Guide.HelpSettings"));
    EXPECT_TRUE(moved.contains(QStringLiteral("#%1").arg(a->Pid()))) << moved.toStdString();
    EXPECT_TRUE(moved.contains(QStringLiteral("IncrementHelpIdBy=7"))) << moved.toStdString();
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("Welcome.TopicLocks")));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("Renamed Guide.TopicLocks")));

    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(b->Ready());
    EXPECT_EQ(b->State()[QStringLiteral("shared")].toString(), QLatin1String(kShared));
    ASSERT_EQ(b->Do(QStringLiteral("select 6")), QStringLiteral("OK"));
    EXPECT_TRUE(b->State()[QStringLiteral("readOnly")].toBool()) << "A's page lock is seen under the new name";
    // A leaves: its slot goes from the renamed file.
    const qint64 pidA = a->Pid();
    EXPECT_TRUE(a->Exit());
    const QString after = SettingsText(share + QStringLiteral("Renamed Guide.HelpSettings"));
    EXPECT_FALSE(after.contains(QStringLiteral("#%1").arg(pidA))) << after.toStdString();
    EXPECT_FALSE(QFileInfo::exists(share + QStringLiteral("Welcome.HelpSettings")));
    EXPECT_EQ(b->Do(QStringLiteral("click mnuFileExit")), QStringLiteral("OK"));
}
