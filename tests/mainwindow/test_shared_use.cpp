// Two authors on one project: two runs of the built program on one copy of the Welcome
// sample, each driven through its window (QV_DRIVER=stdin), the stored pages read back with
// the sqlite3 tool.

#include "DrivenAuthor.h"
#include "QStringPrinter.h"
#include "TempDir.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace qv;
using qv::test::Author;
using qv::test::TempDirTest;

namespace {


// Turns a stored RV blob back into the text the author would read: decompress, load the result as
// RVF into an editor made just for this, take its plain text. A blob that yields no bytes skips
// the load, so a page that is missing or empty comes back as the text of a fresh editor and fails
// the startsWith checks of the callers.
QString TextOf(const QByteArray &blob)
{
    QByteArray plain;
    UnCompressStreamVar(blob, plain);
    RichViewEdit e;
    if (!plain.isEmpty())
        e.LoadRVF(plain);
    return e.toPlainText();
}

// Runs the sqlite3 tool as a process of its own, with -readonly so that looking at the project
// cannot change it. The checks are EXPECT_ because ASSERT_ needs a function returning void; after
// a failure the caller still gets whatever was printed. Trimming drops the line end the tool adds,
// so results compare directly.
QByteArray Sqlite(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed();
}

// A file that cannot be opened reads as empty. Checks that something is absent from the lock or
// settings file therefore pass as well when the file itself is gone.
QByteArray ReadAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both texts are compared whole with the window's "shared" state, so kShared fits exactly two
// authors; a third run would need another number in it.
const char kSolo[] = "This Project is currently only being used by you.";
const char kShared[] = "This Project is currently being shared by you and 1 other users.";

// Gives each test a fresh copy of the sample in a "share" folder and starts authors on it, each
// with a home folder of its own. The authors meet in the project file and in the two files beside
// it: Welcome.TopicLocks with the page locks and Welcome.HelpSettings with the author slots. The
// helpers read those files directly, so a test can compare what a window shows with what is on
// disk.
class SharedUseTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the paths below are built on Dir().
        TempDirTest::SetUp();
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        project = Dir() + QStringLiteral("/share/Welcome.mdb");
        QDir().mkpath(Dir() + QStringLiteral("/share/Images"));
        // A failed ASSERT_ in SetUp keeps the test body from running, so no author is started on a
        // project that is not there.
        ASSERT_TRUE(QFile::copy(sample + QStringLiteral("/Welcome.mdb"), project));
        // QFile::copy carries the source's permissions along; a sample installed read-only would
        // otherwise give a project that no author can save into.
        QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QFileInfo &picture : QDir(sample + QStringLiteral("/Images")).entryInfoList(QDir::Files))
            QFile::copy(picture.filePath(), Dir() + QStringLiteral("/share/Images/") + picture.fileName());
    }
    // The name picks the home folder, so two authors of one test need two names. A run that did
    // not get ready is still returned, which is why the tests assert Ready() again before they go
    // on.
    std::unique_ptr<Author> Start(const QString &name)
    {
        auto a = std::make_unique<Author>(Dir() + QStringLiteral("/home-") + name, project);
        EXPECT_TRUE(a->Ready()) << name.toStdString() << " did not open the project";
        return a;
    }
    QString Locks() { return QString::fromUtf8(ReadAll(Dir() + QStringLiteral("/share/Welcome.TopicLocks"))); }
    // The settings file is UTF-16, unlike the UTF-8 lock file: the byte count is halved to get the
    // number of code units.
    QString Slots()
    {
        const QByteArray raw = ReadAll(Dir() + QStringLiteral("/share/Welcome.HelpSettings"));
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    }
    // The page is fetched as hex because the raw blob would not survive the tool's text output and
    // the trimming in Sqlite(); fromHex restores the bytes before TextOf() unpacks them.
    QString PageText(int id)
    {
        return TextOf(QByteArray::fromHex(Sqlite(project, QStringLiteral("SELECT hex(RV) FROM Topics WHERE ID = %1").arg(id))));
    }
    // The pictures of both windows, kept where QV_SHARED_USE_SHOTS names a folder.
    void Shot(Author &a, const QString &name)
    {
        // With the variable unset the pictures go into the test's own temporary folder.
        const QString keep = qEnvironmentVariable("QV_SHARED_USE_SHOTS");
        const QString file = (keep.isEmpty() ? Dir() : keep) + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_EQ(a.Do(QStringLiteral("shot ") + file), QStringLiteral("OK")) << name.toStdString();
    }
    // Looks for one line that has both the page and this run's process id. The delimiters keep
    // numbers apart: "3=" at the line's start does not match "13=" or "30=", and "#12:" does not
    // match "#123:". The process id is needed because both runs belong to the same user, so a user
    // name would not tell them apart.
    static bool HasLock(const QString &locks, int page, const Author &a)
    {
        for (const QString &line : locks.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("%1=").arg(page)) && line.contains(QStringLiteral("#%1:").arg(a.Pid())))
                return true;
        return false;
    }
    // Looks through the boxes the run has shown so far, so one call at the end of a test covers
    // its earlier saves too; it also works after the run has exited.
    static bool NoSaveFailed(const Author &a)
    {
        for (const QString &b : a.Boxes())
            if (b.contains(u"could not be saved"))
                return false;
        return true;
    }
    QString project;
};

} // namespace

// Follows two authors from logon to exit. A page's lock is decided when the page is loaded, while
// the number of authors is brought up to date at the timer's tick, so the steps use "select" for
// the first and "tick" for the second.
TEST_F(SharedUseTest, TwoAuthorsLockTheirPagesShareTheProjectAndBothSavesAreStored)
{
    auto a = Start(QStringLiteral("a"));
    ASSERT_TRUE(a->Ready());
    EXPECT_EQ(a->State()[QStringLiteral("shared")].toString(), QLatin1String(kSolo));
    ASSERT_EQ(a->Do(QStringLiteral("select 3")), QStringLiteral("OK"));
    // The lock is there as soon as the page is loaded, before anything is typed.
    EXPECT_TRUE(HasLock(Locks(), 3, *a)) << Locks().toStdString();
    QJsonObject sa = a->State();
    EXPECT_FALSE(sa[QStringLiteral("readOnly")].toBool());
    EXPECT_FALSE(sa[QStringLiteral("clearLocksShown")].toBool());
    EXPECT_TRUE(sa[QStringLiteral("timer")].toBool()) << "the logon starts the shared-use timer";

    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(b->Ready());
    EXPECT_EQ(b->State()[QStringLiteral("shared")].toString(), QLatin1String(kShared));
    // B counted both slots as it opened the project; A was open already and learns of B at its
    // next tick. The driver's "tick" brings that about without waiting for the timer.
    a->Do(QStringLiteral("tick"));
    EXPECT_EQ(a->State()[QStringLiteral("shared")].toString(), QLatin1String(kShared));

    // B on A's page: read-only, told who holds it, Clear All Locks offered; typing changes nothing.
    ASSERT_EQ(b->Do(QStringLiteral("select 3")), QStringLiteral("OK"));
    // Taken before the typing, so that the comparison below shows the refused keys left the text
    // alone.
    const QString before = b->State()[QStringLiteral("text")].toString();
    b->Do(QStringLiteral("type not mine"));
    QJsonObject sb = b->State();
    EXPECT_TRUE(sb[QStringLiteral("readOnly")].toBool());
    EXPECT_TRUE(sb[QStringLiteral("conflictShown")].toBool());
    // Both runs have the same user, so the holder named here is the test's own user name.
    EXPECT_EQ(sb[QStringLiteral("conflict")].toString(), QStringLiteral("WARNING: This Topic is currently locked by: ") + UserName());
    EXPECT_TRUE(sb[QStringLiteral("clearLocksShown")].toBool());
    EXPECT_EQ(sb[QStringLiteral("text")].toString(), before);
    EXPECT_FALSE(HasLock(Locks(), 3, *b));
    Shot(*a, QStringLiteral("1-a-holds-page-3"));
    Shot(*b, QStringLiteral("1-b-page-3-read-only"));

    // A leaves the page; B's next load of it takes it.
    ASSERT_EQ(a->Do(QStringLiteral("select 4")), QStringLiteral("OK"));
    EXPECT_FALSE(HasLock(Locks(), 3, *a)) << Locks().toStdString();
    EXPECT_TRUE(HasLock(Locks(), 4, *a));
    // B already shows page 3 read-only. Going to page 5 and back makes it load the page anew, and
    // the lock is tried again at that load.
    b->Do(QStringLiteral("select 5"));
    b->Do(QStringLiteral("select 3"));
    sb = b->State();
    EXPECT_FALSE(sb[QStringLiteral("readOnly")].toBool());
    EXPECT_FALSE(sb[QStringLiteral("conflictShown")].toBool());
    EXPECT_FALSE(sb[QStringLiteral("clearLocksShown")].toBool());
    EXPECT_TRUE(HasLock(Locks(), 3, *b)) << Locks().toStdString();

    // Both edit their own page and save, in turns and again: every save is stored.
    a->Do(QStringLiteral("type Alpha one. "));
    b->Do(QStringLiteral("type Bravo one. "));
    EXPECT_EQ(a->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    EXPECT_EQ(b->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    a->Do(QStringLiteral("type Alpha two. "));
    b->Do(QStringLiteral("type Bravo two. "));
    // The second round saves in the opposite order, so each author has saved once after the other:
    // B in the first round, A in this one.
    EXPECT_EQ(b->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    EXPECT_EQ(a->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    Shot(*a, QStringLiteral("2-a-saved-page-4"));
    Shot(*b, QStringLiteral("2-b-saved-page-3"));
    EXPECT_TRUE(NoSaveFailed(*a)) << a->Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(NoSaveFailed(*b)) << b->Boxes().join(u'\n').toStdString();
    // The second text follows the first, so this also shows that a save leaves the caret where it
    // was; a caret sent back to the start would give "Alpha two. Alpha one. ".
    EXPECT_TRUE(PageText(4).startsWith(QStringLiteral("Alpha one. Alpha two. "))) << PageText(4).toStdString();
    EXPECT_TRUE(PageText(3).startsWith(QStringLiteral("Bravo one. Bravo two. "))) << PageText(3).toStdString();

    // A leaves: its slot and lock are given back, and B is alone at its next tick.
    EXPECT_TRUE(a->Exit());
    EXPECT_FALSE(Locks().contains(QStringLiteral("#%1:").arg(a->Pid()))) << Locks().toStdString();
    EXPECT_FALSE(Slots().contains(QStringLiteral("#%1").arg(a->Pid()))) << Slots().toStdString();
    b->Do(QStringLiteral("tick"));
    EXPECT_EQ(b->State()[QStringLiteral("shared")].toString(), QLatin1String(kSolo));
    Shot(*b, QStringLiteral("3-b-alone"));
    EXPECT_TRUE(b->Exit());
    EXPECT_TRUE(NoSaveFailed(*b)) << b->Boxes().join(u'\n').toStdString();
    // Read again after B's exit, to show that closing stored nothing different over the page.
    EXPECT_TRUE(PageText(3).startsWith(QStringLiteral("Bravo one. Bravo two. ")));
}

// B has unsaved text from before A changes a project setting, so B's save starts from settings
// older than the stored ones. It must neither fail nor put the old value back.
TEST_F(SharedUseTest, AProjectSettingChangedByOneAuthorReachesTheOtherAndNoSaveFails)
{
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    // Empty means that no lasting answer has been given yet; the change to "Yes" below is then A's
    // doing.
    ASSERT_EQ(b->State()[QStringLiteral("saveWithoutAsking")].toString(), QString());
    b->Do(QStringLiteral("select 5"));
    b->Do(QStringLiteral("type Bravo before. "));

    // A answers the save question of its page with "always": a project setting changes,
    // and A's Save All stores it.
    a->Do(QStringLiteral("select 3"));
    a->Do(QStringLiteral("type Alpha. "));
    // Answers are handed over before the step that raises the question. Here that step is the next
    // one, which leaves a page with unsaved text.
    a->Do(QStringLiteral("answer Yes always"));
    a->Do(QStringLiteral("select 4"));
    EXPECT_TRUE(a->Boxes().filter(QStringLiteral("DIALOG")).size() == 1) << a->Boxes().join(u'\n').toStdString();
    // The setting holds in A's window at once; the save that follows is what brings it into the
    // project file, where B can find it.
    EXPECT_EQ(a->State()[QStringLiteral("saveWithoutAsking")].toString(), QStringLiteral("Yes"));
    EXPECT_EQ(a->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));

    // B's page saves over it, and B now has A's setting; B's own later saves store too.
    EXPECT_EQ(b->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    QJsonObject sb = b->State();
    EXPECT_EQ(sb[QStringLiteral("saveWithoutAsking")].toString(), QStringLiteral("Yes"));
    EXPECT_TRUE(sb[QStringLiteral("status")].toString().contains(u"Another author's changes to the project settings were taken in"))
        << sb[QStringLiteral("status")].toString().toStdString();
    Shot(*b, QStringLiteral("4-b-took-a-setting"));
    // A second save by B shows that taking in A's setting left B able to go on storing.
    b->Do(QStringLiteral("type Bravo after. "));
    EXPECT_EQ(b->Do(QStringLiteral("click btnSaveProject")), QStringLiteral("OK"));
    EXPECT_TRUE(b->Exit());
    EXPECT_TRUE(a->Exit());
    EXPECT_TRUE(NoSaveFailed(*a)) << a->Boxes().join(u'\n').toStdString();
    EXPECT_TRUE(NoSaveFailed(*b)) << b->Boxes().join(u'\n').toStdString();

    EXPECT_TRUE(PageText(3).startsWith(QStringLiteral("Alpha. ")));
    EXPECT_TRUE(PageText(5).startsWith(QStringLiteral("Bravo before. Bravo after. "))) << PageText(5).toStdString();
    // The properties are one UTF-16 text of items separated by line ends. Its first two bytes are
    // skipped before the rest is read as code units, so a blob of 302 bytes gives (302 - 2) / 2 =
    // 150 units.
    const QByteArray props = QByteArray::fromHex(Sqlite(project, QStringLiteral("SELECT hex(Properties) FROM Project")));
    const QStringList items =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(props.constData() + 2), (props.size() - 2) / 2).split(QStringLiteral("\r\n"));
    // Index 149 is the 150th item and needs a list of at least 150; at() must not be called beyond
    // the end, hence the ASSERT_.
    ASSERT_GT(items.size(), 149);
    EXPECT_EQ(items.at(149), QStringLiteral("Yes"));
}

// Clearing the locks removes the protection against two authors editing one page. The test then
// relies on the second guard, the check at the save that the stored page is still the one the
// author opened.
TEST_F(SharedUseTest, AfterClearAllLocksEachAuthorTakesASlotBackAtItsTimersTickAndAClashingSaveIsTold)
{
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    a->Do(QStringLiteral("select 3"));
    b->Do(QStringLiteral("select 3"));
    ASSERT_TRUE(b->State()[QStringLiteral("clearLocksShown")].toBool());
    // B clears every lock: the warning answered Yes, the phrase typed.
    b->Do(QStringLiteral("answer Yes"));
    b->Do(QStringLiteral("answer OK I do mean"));
    // The third answer closes the box which reports that the locks have been cleared.
    b->Do(QStringLiteral("answer OK"));
    ASSERT_EQ(b->Do(QStringLiteral("click mnuClearAllLocks")), QStringLiteral("OK"));
    EXPECT_EQ(b->Boxes().filter(QStringLiteral("All locks have been cleared")).size(), 1) << b->Boxes().join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("/share/Welcome.TopicLocks")));
    // The settings file, unlike the lock file, is not expected to vanish; a slot entry carries "#"
    // before its process id, so no "#" means no slot is taken.
    EXPECT_FALSE(Slots().contains(u'#')) << Slots().toStdString();

    // The order of ticks explains the three results. A ticks first, takes a slot and finds no
    // other, so it believes itself alone. B then takes a slot and counts two. A still has its old
    // count until it ticks again.
    a->Do(QStringLiteral("tick"));
    EXPECT_EQ(a->State()[QStringLiteral("shared")].toString(), QLatin1String(kSolo));
    b->Do(QStringLiteral("tick"));
    EXPECT_EQ(b->State()[QStringLiteral("shared")].toString(), QLatin1String(kShared));
    a->Do(QStringLiteral("tick"));
    EXPECT_EQ(a->State()[QStringLiteral("shared")].toString(), QLatin1String(kShared));
    EXPECT_TRUE(Slots().contains(QStringLiteral("#%1").arg(a->Pid())) && Slots().contains(QStringLiteral("#%1").arg(b->Pid())));

    // With the locks gone both may edit page 3: the later save is refused in words that name
    // the page, and B's text stays in the editor until B drops it.
    b->Do(QStringLiteral("select 5"));
    // B last loaded page 3 while A's lock stood, so it has to load it again to become editable. A
    // keeps the editable page from its own earlier load, which leaves both with the same stored
    // state as their starting point.
    b->Do(QStringLiteral("select 3"));
    ASSERT_FALSE(b->State()[QStringLiteral("readOnly")].toBool());
    a->Do(QStringLiteral("type Alpha first. "));
    b->Do(QStringLiteral("type Bravo second. "));
    // A has to save first: its save changes the stored page after B loaded it, and that is what
    // makes B's save clash.
    a->Do(QStringLiteral("click btnSaveProject"));
    b->Do(QStringLiteral("click btnSaveProject"));
    // The whole list is compared, so a second box about the same save would fail the test as much
    // as different words.
    EXPECT_EQ(b->Boxes().filter(QStringLiteral("could not be saved")),
              QStringList({QStringLiteral("BOX Warning: This page could not be saved: \"What a help project holds\": another "
                                          "author changed it after you opened it. Your changes are still in the editor.")}));
    EXPECT_TRUE(b->State()[QStringLiteral("text")].toString().startsWith(u"Bravo second. "));
    EXPECT_TRUE(PageText(3).startsWith(QStringLiteral("Alpha first. ")));
    EXPECT_TRUE(a->Exit());
    // Answers the question raised by leaving the page, and so drops B's text. The last check then
    // shows that neither the refused save nor B's exit replaced A's page.
    b->Do(QStringLiteral("answer No"));
    b->Do(QStringLiteral("select 5"));
    EXPECT_TRUE(b->Exit());
    EXPECT_TRUE(PageText(3).startsWith(QStringLiteral("Alpha first. ")));
}

// Contrasts two ways a run can end. A killed run cannot tidy up, so its entries stay in the files
// until another author replaces them; a run ended by SIGTERM saves and removes its own.
TEST_F(SharedUseTest, AKilledAuthorsSlotAndLockAreTakenBackAndATerminatedOneEndsAsExitDoes)
{
    auto a = Start(QStringLiteral("a"));
    auto b = Start(QStringLiteral("b"));
    ASSERT_TRUE(a->Ready() && b->Ready());
    a->Do(QStringLiteral("select 3"));
    ASSERT_TRUE(HasLock(Locks(), 3, *a));
    b->Do(QStringLiteral("select 3"));
    ASSERT_TRUE(b->State()[QStringLiteral("readOnly")].toBool());
    // Noted while the run is alive, to look for its lock in the file afterwards.
    const qint64 killed = a->Pid();
    a->Killed();

    // B goes on: its next tick finds A's slot stale, its next load of the page takes A's lock.
    b->Do(QStringLiteral("tick"));
    EXPECT_EQ(b->State()[QStringLiteral("shared")].toString(), QLatin1String(kSolo)) << "the ended run's slot is free again";
    b->Do(QStringLiteral("select 5"));
    b->Do(QStringLiteral("select 3"));
    QJsonObject sb = b->State();
    EXPECT_FALSE(sb[QStringLiteral("readOnly")].toBool());
    EXPECT_FALSE(sb[QStringLiteral("conflictShown")].toBool());
    EXPECT_TRUE(HasLock(Locks(), 3, *b));
    // Taking the lock over must replace A's entry, not add B's beside it.
    EXPECT_FALSE(Locks().contains(QStringLiteral("#%1:").arg(killed)));

    // SIGTERM (a log-out): the typed text is saved without a question, slot and lock are freed.
    b->Do(QStringLiteral("type Saved at log-out. "));
    const qint64 pid = b->Pid();
    // No answer has been prepared for a save question, so the run has to store the text and end by
    // itself.
    b->Signal(SIGTERM);
    EXPECT_TRUE(b->Ended());
    EXPECT_FALSE(Locks().contains(QStringLiteral("#%1:").arg(pid))) << Locks().toStdString();
    EXPECT_FALSE(Slots().contains(QStringLiteral("#%1").arg(pid))) << Slots().toStdString();
    EXPECT_TRUE(PageText(3).startsWith(QStringLiteral("Saved at log-out. "))) << PageText(3).toStdString();
}

// Fills the slots by writing the settings file before any author starts. The program must then
// open the project for reading, say so, and leave page and locks as they were.
TEST_F(SharedUseTest, TheEleventhAuthorIsToldAndChangesNothing)
{
    // Ten authors of another machine hold every slot.
    QByteArray ini = "\xFF\xFE";
    QString text = QStringLiteral("[Multi-Users]\r\n");
    // The first line becomes User01=author101@elsewhere#101 and the last
    // User10=author110@elsewhere#110; %2 stands twice and takes the same number in both places.
    // The machine name matters: the slot of an ended run on this machine is given to others, as
    // the test with the killed author shows, whereas these must count as taken.
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("User%1=author%2@elsewhere#%2\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(100 + i);
    // The code units are written as they lie in memory, two bytes each, which agrees with the FF
    // FE mark on a little-endian machine.
    ini += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QFile f(Dir() + QStringLiteral("/share/Welcome.HelpSettings"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    // Kept as hex, so the comparison at the end covers the stored bytes and not just the visible
    // text.
    const QByteArray storedPage = Sqlite(project, QStringLiteral("SELECT hex(RV) FROM Topics WHERE ID = 3"));

    auto a = Start(QStringLiteral("a"));
    ASSERT_TRUE(a->Ready());
    EXPECT_EQ(a->Boxes().filter(QStringLiteral("ten other authors")).size(), 1) << a->Boxes().join(u'\n').toStdString();
    a->Do(QStringLiteral("select 3"));
    a->Do(QStringLiteral("type eleventh"));
    const QJsonObject s = a->State();
    EXPECT_TRUE(s[QStringLiteral("readOnly")].toBool());
    EXPECT_TRUE(s[QStringLiteral("clearLocksShown")].toBool());
    EXPECT_EQ(s[QStringLiteral("conflict")].toString(), QStringLiteral("Read only: ten other authors are using this project"));
    EXPECT_TRUE(s[QStringLiteral("shared")].toString().contains(u"cannot change it"));
    Shot(*a, QStringLiteral("5-eleventh-author"));
    EXPECT_TRUE(a->Exit());
    EXPECT_EQ(Sqlite(project, QStringLiteral("SELECT hex(RV) FROM Topics WHERE ID = 3")), storedPage);
    // A lock file that was never made reads as empty and passes as well.
    EXPECT_FALSE(Locks().contains(u"3="));
}

// Two runs at once in one home share its diagnostic log: an unattended compile started while
// a window is open (on a project of its own) writes into the window's log instead of renaming
// it away, every entry lands whole, and the next start after both have ended rotates the log
// as usual.
TEST_F(SharedUseTest, TwoRunsAtOnceShareOneDiagnosticLogAndLoseNoEntry)
{
    const QString home = Dir() + QStringLiteral("/home-log");
    const QString folder = home + QStringLiteral("/Documents/Quorvane Projects v9/");
    const QString current = folder + QStringLiteral("QuorvaneDiagnosticLog.log");
    const QString previous = folder + QStringLiteral("QuorvaneDiagnosticLog_Previous.log");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // Gives the window's start something to rotate. The line has no time stamp, so it would
        // also fail the pattern below if it stayed in the current log.
        QFile earlier(current);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run\n");
    }
    // A separate copy keeps the compile clear of the window's slot and page locks; the two runs
    // have just the home folder, and so the log, in common.
    const QString solo = Dir() + QStringLiteral("/solo/Welcome.mdb");
    QDir().mkpath(Dir() + QStringLiteral("/solo/Images"));
    ASSERT_TRUE(QFile::copy(project, solo));
    // Runs one unattended compile to its end before returning, so whatever the window does after
    // the call comes later in the log.
    auto compile = [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home must be the window's, or the two runs would write separate logs. The offscreen
        // platform needs no display, and removing XDG_DOCUMENTS_DIR keeps an inherited value from
        // pointing the documents folder elsewhere.
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ProgramFolder() + QStringLiteral("/quorvane"), {solo, QStringLiteral("-compile=rtf")});
        EXPECT_TRUE(p.waitForFinished(180000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        return p.processId();
    };

    Author window(home, project);
    ASSERT_TRUE(window.Ready());
    compile();
    // Done after the compile has ended, to give the window something to log from then on.
    ASSERT_EQ(window.Do(QStringLiteral("select 3")), QStringLiteral("OK"));
    ASSERT_TRUE(window.Exit());

    // Read once both runs have ended, and kept to compare with the rotated log further down.
    const QString shared = QString::fromUtf8(ReadAll(current));
    EXPECT_EQ(QString::fromUtf8(ReadAll(previous)), QStringLiteral("an earlier run\n")) << "the window's start rotated it";
    EXPECT_EQ(shared.count(QStringLiteral("[Message] Starting...")), 2) << "both runs write here";
    const qsizetype compiled = shared.indexOf(QStringLiteral("Unattended run ended, exit code 0"));
    const qsizetype joined = shared.indexOf(QStringLiteral("StartDiagnosticLog: another run of the program is writing"));
    // indexOf gives -1 for a missing text. With this check the chain proves presence as well as
    // order: the compile's end comes after its joining entry, and the window's later entries come
    // after that end.
    EXPECT_GE(joined, 0);
    EXPECT_GT(compiled, joined);
    // The window's entries go on in this file after the compile has ended: its page and its exit.
    EXPECT_GT(shared.indexOf(QStringLiteral("LoadTopic vtC: Title=What a help project holds, ID=3")), compiled);
    EXPECT_GT(shared.indexOf(QStringLiteral("FormClose completed")), compiled);
    // An entry starts with its time, to the millisecond, and its level. If one run's writing had
    // cut into another's, a line could begin in the middle of an entry and would not match.
    static const QRegularExpression whole(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[(Message|Warning|Error)"));
    for (const QString &line : shared.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ASSERT_TRUE(whole.match(line).hasMatch()) << "a broken entry: " << line.left(120).toStdString();

    // The next start, with nobody else writing, keeps both runs as the previous log.
    compile();
    // The previous log is now exactly the shared one; the text of the earlier run, which it held
    // until this start, has been replaced.
    EXPECT_EQ(QString::fromUtf8(ReadAll(previous)), shared);
    const QString next = QString::fromUtf8(ReadAll(current));
    EXPECT_EQ(next.count(QStringLiteral("[Message] Starting...")), 1);
    // With no other run writing, this start made a log of its own instead of joining one.
    EXPECT_FALSE(next.contains(QStringLiteral("another run of the program")));
}
