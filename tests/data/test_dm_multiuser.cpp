/*
 * Tests how authors share a project through two files beside it: the settings file, with ten
 * numbered slots for who has the project open, and the lock file, with one line for each locked
 * topic. Opening a project logs the instance on to the first free slot; logging out empties it. An
 * identity is author, machine and process number, so two instances of one author count separately.
 * Other authors are played by writing to the files or by changing AuthorIdentity, and one test
 * starts a real second process. Slots and lock lines of others must be in place before the call
 * that should notice them.
 */
#include "DataFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>

using namespace qv;
using qv::test::DataTest;
using qv::test::ScriptedAnswerer;

namespace {

class MultiUserTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        // Only made, not opened, so that a test can fill slots before the first logon.
        file = MakeProject("Shared");
        settings = QFileInfo(file).absolutePath() + "/Shared.HelpSettings";
    }
    void Slot(int n, const QString &who)
    {
        // The number is padded to two digits: slot 5 is the entry User05.
        TProjectSettingsFile(settings).WriteString("Multi-Users", QStringLiteral("User%1").arg(n, 2, 10, QLatin1Char('0')), who);
    }
    QString SlotValue(int n)
    {
        return TProjectSettingsFile(settings).ReadString("Multi-Users", QStringLiteral("User%1").arg(n, 2, 10, QLatin1Char('0')), "<none>");
    }
    QString LockFile() const { return QFileInfo(file).absolutePath() + "/Shared.TopicLocks"; }
    QString file, settings;
};

} // namespace

TEST_F(MultiUserTest, FirstAndSecondAuthor)
{
    ASSERT_TRUE(Open(file));
    const QString alice = dm->InstanceIdentity();
    EXPECT_EQ(alice, QStringLiteral("alice@host1#%1").arg(QCoreApplication::applicationPid()));
    EXPECT_EQ(SlotValue(1), alice);
    EXPECT_EQ(host.statusSharedImage, 0);
    EXPECT_EQ(host.statusSharedCaption, QStringLiteral("This Project is currently only being used by you."));

    // The same dm now acts as a second author. Slot 1 keeps alice's identity and so counts as
    // somebody else's.
    dm->AuthorIdentity = "bob@host2";
    ASSERT_TRUE(dm->MultiUserLogon());
    EXPECT_EQ(SlotValue(2), dm->InstanceIdentity());
    EXPECT_EQ(host.statusSharedCaption, QStringLiteral("This Project is currently being shared by you and 1 other users."));
    dm->MultiUserLogout();
    EXPECT_EQ(SlotValue(2), QString());
    EXPECT_EQ(SlotValue(1), alice);
}

TEST_F(MultiUserTest, TheWindowHearsOfEveryStatusChangeAndOtherAuthorsAreSeenWithTheProjectClosed)
{
    ASSERT_TRUE(Open(file));
    // Later checks compare with this count, since opening may itself report more than one change.
    const int afterOpen = host.sharedChanges;
    EXPECT_GE(afterOpen, 1);
    EXPECT_FALSE(dm->AnotherAuthorHasProjectOpen()) << "only this instance's own slot";
    Slot(5, "bob@host2#77");
    ASSERT_TRUE(dm->MultiUserLogon());
    EXPECT_EQ(host.sharedChanges, afterOpen + 1);
    EXPECT_TRUE(host.statusSharedCaption.contains("1 other"));

    dm->MultiUserLogout();
    ASSERT_TRUE(dm->CloseProjectDatabase());
    EXPECT_GT(host.sharedChanges, afterOpen + 1) << "closing hides the shared-use panel";
    EXPECT_FALSE(host.statusSharedVisible);
    // Another machine's process cannot be looked at: its slot counts while it is there.
    EXPECT_TRUE(dm->AnotherAuthorHasProjectOpen());
    EXPECT_TRUE(Tdm::AnotherAuthorHasProjectOpen(settings, dm->InstanceIdentity()));
    Slot(5, "");
    EXPECT_FALSE(dm->AnotherAuthorHasProjectOpen());
    // Without a settings file there is nobody to find.
    EXPECT_FALSE(Tdm::AnotherAuthorHasProjectOpen(QString(), dm->InstanceIdentity()));
}

TEST_F(MultiUserTest, SlotsOfThisMachinesEndedProcessesAndOfEarlierVersionsAreTakenBack)
{
    // A process that has ended: its number names no running instance.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForFinished());
    // QProcess may report 0 for a process that has ended; a high number then takes its place.
    const qint64 gone = ended.processId() > 0 ? ended.processId() : 999999;
    Slot(2, QStringLiteral("alice@host1#%1").arg(gone));
    Slot(3, "alice@host1");          // this author's slot written before instances had their own
    Slot(4, "carol@host1#%1");       // not a process number
    Slot(6, QStringLiteral("bob@host2#%1").arg(gone)); // another machine's: kept
    EXPECT_TRUE(Tdm::AnotherAuthorHasProjectOpen(settings, "alice@host1#1")) << "bob's slot";
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(SlotValue(1), dm->InstanceIdentity());
    EXPECT_EQ(SlotValue(2), QString());
    EXPECT_EQ(SlotValue(3), QString());
    EXPECT_EQ(SlotValue(4), QStringLiteral("carol@host1#%1"));
    // Only process numbers of this machine can be checked, so bob's entry stays although its
    // number is the same ended one as in slot 2.
    EXPECT_EQ(SlotValue(6), QStringLiteral("bob@host2#%1").arg(gone));
    EXPECT_EQ(host.statusSharedImage, 2);
}

// The second instance of the test below: opens the project it is given as the same author,
// says which slot it holds and waits until it is killed.
TEST_F(MultiUserTest, SecondInstance)
{
    const QString project = qEnvironmentVariable("QV_TEST_SECOND_INSTANCE");
    // In an ordinary run of all tests the variable is not set and this test skips itself.
    if (project.isEmpty())
        GTEST_SKIP() << "started by TwoInstancesOfOneAuthorHaveASlotEach";
    ASSERT_TRUE(Open(project));
    std::printf("holding %s\n", qPrintable(dm->InstanceIdentity()));
    // Output to a pipe is buffered, and the parent waits for this line before it goes on.
    std::fflush(stdout);
    // Blocks on the input, so that the slot stays held by a living process until the parent kills
    // it.
    std::getchar();
}

TEST_F(MultiUserTest, TwoInstancesOfOneAuthorHaveASlotEach)
{
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_TEST_SECOND_INSTANCE"), file);
    // Its temporary folders, which a killed process cannot remove, go with this test's.
    QDir().mkpath(Dir() + QStringLiteral("/second"));
    env.insert(QStringLiteral("TMPDIR"), Dir() + QStringLiteral("/second"));
    second.setProcessEnvironment(env);
    // Starts this same test program again, limited to the one test that plays the second instance.
    second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=MultiUserTest.SecondInstance")});
    ASSERT_TRUE(second.waitForStarted());
    struct KillAtEnd {
        QProcess &p;
        // An ASSERT that fails leaves the test at once; the destructor still ends the child, which
        // would otherwise wait on its input.
        ~KillAtEnd()
        {
            p.kill();
            p.waitForFinished();
        }
    } killAtEnd{second};
    // Its line after the test framework's own.
    QByteArray said;
    // Output can arrive in pieces, so the line counts only once its line break is there too; until
    // then the result is empty and the loop reads on.
    const auto line = [&] {
        const qsizetype at = said.indexOf("holding ");
        return at >= 0 && said.indexOf('\n', at) > at ? said.mid(at, said.indexOf('\n', at) - at) : QByteArray();
    };
    // Ends as well when nothing comes for 30 seconds or the child exits; the ASSERT below then
    // prints what was said.
    while (line().isEmpty() && second.waitForReadyRead(30000))
        said += second.readAllStandardOutput();
    const QString secondSlot = QStringLiteral("alice@host1#%1").arg(second.processId());
    ASSERT_EQ(line(), "holding " + secondSlot.toUtf8()) << said.toStdString();
    // The second process opened the project first and therefore holds slot 1.
    EXPECT_EQ(SlotValue(1), secondSlot);

    // This instance (an unattended compile, say) opens the project beside it and ends.
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(SlotValue(2), dm->InstanceIdentity());
    EXPECT_TRUE(host.statusSharedCaption.contains("1 other"));
    EXPECT_TRUE(dm->AnotherAuthorHasProjectOpen()) << "Compact must be refused";
    dm->MultiUserLogout();
    EXPECT_EQ(SlotValue(1), secondSlot) << "ending one instance leaves the other's slot";
    EXPECT_TRUE(Tdm::AnotherAuthorHasProjectOpen(settings, dm->InstanceIdentity()));

    // The other instance dies without logging out: its slot no longer counts and is taken back.
    second.kill();
    // The process must be gone before the next check, which depends on its number no longer naming
    // a running one.
    ASSERT_TRUE(second.waitForFinished());
    EXPECT_FALSE(Tdm::AnotherAuthorHasProjectOpen(settings, dm->InstanceIdentity()));
    ASSERT_TRUE(dm->MultiUserLogon());
    EXPECT_EQ(SlotValue(1), dm->InstanceIdentity());
    EXPECT_EQ(SlotValue(2), QString());
    EXPECT_EQ(host.statusSharedImage, 0);
}

TEST_F(MultiUserTest, EleventhAuthorIsToldAndGetsNoEditingRights)
{
    for (int i = 1; i <= 10; ++i)
        Slot(i, QStringLiteral("author%1").arg(i));
    // Queued once, for the opening. The later logon with all slots still full has to pass without
    // a box.
    ScriptedAnswerer::Global().ExpectBox("ten other authors", IDOK);
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(dm->HasAuthorSlot());
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(SlotValue(i), QStringLiteral("author%1").arg(i));
    EXPECT_TRUE(host.statusSharedCaption.contains("ten other authors"));
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 57;
    EXPECT_FALSE(dm->MultiUserCanWeEditThisPage(true));
    // Without a slot no lock is even tried, so the lock file is not created.
    EXPECT_FALSE(QFile::exists(LockFile()));
    // The timer's next logon says nothing more while the project stays full.
    EXPECT_TRUE(dm->MultiUserLogon());
    // Once a slot is free the author takes it.
    Slot(4, "");
    EXPECT_TRUE(dm->MultiUserLogon());
    EXPECT_TRUE(dm->HasAuthorSlot());
    EXPECT_EQ(SlotValue(4), dm->InstanceIdentity());
}

TEST_F(MultiUserTest, TopicLocks)
{
    ASSERT_TRUE(Open(file));
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 57;
    // A line is topic ID, owner's identity and, after the colon, the name shown in the warning.
    WriteFile("Shared/Shared.TopicLocks", "12=alice@host1:alice\r\n57=bob@host2:bob\r\n\r\n");
    EXPECT_FALSE(dm->MultiUserCanWeEditThisPage(true));
    EXPECT_TRUE(host.statusEditConflictVisible);
    EXPECT_EQ(host.statusEditConflictCaption, QStringLiteral("WARNING: This Topic is currently locked by: bob"));
    // Leaving it keeps the other author's lock.
    dm->MultiUserClearModifyRequest(true);
    EXPECT_TRUE(ReadFile(LockFile()).contains("57=bob@host2:bob"));
    EXPECT_FALSE(host.statusEditConflictVisible);

    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 58;
    EXPECT_TRUE(dm->MultiUserCanWeEditThisPage(true));
    EXPECT_TRUE(ReadFile(LockFile()).contains("58=" + dm->InstanceIdentity().toUtf8() + ":" + UserName().toUtf8()));
    EXPECT_TRUE(ReadFile(LockFile()).endsWith("\r\n\r\n"));
    // Asking again for a topic this instance has locked is granted, not taken for a conflict.
    EXPECT_TRUE(dm->MultiUserCanWeEditThisPage(true)) << "our own lock";
    dm->MultiUserClearModifyRequest(true);
    EXPECT_FALSE(ReadFile(LockFile()).contains("58="));

    // A line without an owner counts as another author's, with an empty name.
    WriteFile("Shared/Shared.TopicLocks", "59=nobody\r\n");
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 59;
    EXPECT_FALSE(dm->MultiUserCanWeEditThisPage(true));
    EXPECT_EQ(host.statusEditConflictCaption, QStringLiteral("WARNING: This Topic is currently locked by: "));

    // Popups are never locked.
    QFile::remove(LockFile());
    EXPECT_TRUE(dm->MultiUserCanWeEditThisPage(false));
    dm->MultiUserClearModifyRequest(false);
    EXPECT_FALSE(QFile::exists(LockFile()));
}

TEST_F(MultiUserTest, ALockThatCannotBeWrittenIsNotGrantedAndAReleaseThatCannotIsNotPassedOffAsDone)
{
    ASSERT_TRUE(Open(file));
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 57;
    // A folder where the lock file should be: the file cannot be written, by root neither.
    ASSERT_TRUE(QDir().mkpath(LockFile()));
    // The second author must get the same message. An entry kept in memory after alice's failed
    // try would make the topic look locked by her.
    for (const char *author : {"alice@host1", "bob@host2"}) {
        dm->AuthorIdentity = QString::fromLatin1(author);
        EXPECT_FALSE(dm->MultiUserCanWeEditThisPage(true)) << author;
        EXPECT_TRUE(host.statusEditConflictVisible);
        EXPECT_TRUE(host.statusEditConflictCaption.contains(u"could not be written")) << host.statusEditConflictCaption.toStdString();
    }
    EXPECT_TRUE(dm->TopicLocks.isEmpty()) << "the list holds what the file holds";

    // Neither a lock nor its release when the lock file's folder is gone.
    QDir(LockFile()).removeRecursively();
    EXPECT_TRUE(dm->MultiUserCanWeEditThisPage(true));
    const QString granted = dm->TopicLockFile;
    dm->TopicLockFile = Dir() + "/gone/Shared.TopicLocks";
    EXPECT_FALSE(dm->MultiUserClearModifyRequest(true));
    EXPECT_FALSE(dm->MultiUserClearAllModifyRequestsOnClosingProject());
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 58;
    EXPECT_FALSE(dm->MultiUserCanWeEditThisPage(true));
    EXPECT_TRUE(host.statusEditConflictCaption.contains(u"could not be written"));
    dm->TopicLockFile = granted;
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 57;
    EXPECT_TRUE(dm->MultiUserClearModifyRequest(true));
    EXPECT_FALSE(ReadFile(LockFile()).contains("57="));
}

TEST_F(MultiUserTest, ClosingRemovesOnlyOwnLocks)
{
    ASSERT_TRUE(Open(file));
    const QByteArray me = dm->InstanceIdentity().toUtf8();
    // Another instance of the same author keeps its locks too.
    WriteFile("Shared/Shared.TopicLocks", "1=" + me + ":a\r\n2=bob@host2:b\r\n3=" + me + ":a\r\n4=alice@host1#12:a\r\n");
    EXPECT_TRUE(dm->CloseProjectDatabase());
    // The project is closed, so the path is set by hand before the list is loaded from the file.
    dm->TopicLockFile = LockFile();
    dm->LoadTopicLockFile();
    EXPECT_EQ(dm->TopicLocks, (QStringList{"2=bob@host2:b", "4=alice@host1#12:a"}));
}

TEST_F(MultiUserTest, SettingsFileKeepsOtherEntriesAndStaysUnicode)
{
    // Two objects on one file: each must see what the other wrote and keep it when writing itself.
    TProjectSettingsFile a(settings), b(settings);
    // A file written by another program in UTF-8 is read too.
    WriteFile("Shared/Shared.HelpSettings", "[UserSettings]\nIncrementHelpIdBy=5\n; note\n[Other]\nKey=Wert ü\n");
    EXPECT_TRUE(a.WriteString("Multi-Users", "User01", "alice"));
    EXPECT_TRUE(b.WriteString("Multi-Users", "User02", "bob"));
    EXPECT_EQ(a.ReadString("Multi-Users", "User02", ""), QStringLiteral("bob"));
    EXPECT_EQ(b.ReadString("multi-users", "user01", ""), QStringLiteral("alice"));
    EXPECT_EQ(a.ReadInteger("UserSettings", "IncrementHelpIdBy", 1), 5);
    EXPECT_EQ(a.ReadString("Other", "Key", ""), QString::fromUtf8("Wert ü"));
    // These two bytes mark little-endian UTF-16, so the first write has turned the UTF-8 file into
    // that form with its entries kept.
    EXPECT_TRUE(ReadFile(settings).startsWith("\xFF\xFE"));
    // A line break in a value would split the entry into two lines, so the write is refused and
    // nothing is stored.
    EXPECT_FALSE(a.WriteString("Multi-Users", "User03", "two\nlines"));
    EXPECT_EQ(a.ReadString("Multi-Users", "User03", "<none>"), QStringLiteral("<none>"));
    EXPECT_FALSE(QFile::exists(settings + ".lock"));
}
