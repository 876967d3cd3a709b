#include "DataFixture.h"

using namespace qv;
using qv::test::DataTest;
using qv::test::ScriptedAnswerer;

namespace {

class MultiUserTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        file = MakeProject("Shared");
        settings = QFileInfo(file).absolutePath() + "/Shared.HelpSettings";
    }
    void Slot(int n, const QString &who)
    {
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
    EXPECT_EQ(SlotValue(1), QStringLiteral("alice@host1"));
    EXPECT_EQ(host.statusSharedImage, 0);
    EXPECT_EQ(host.statusSharedCaption, QStringLiteral("This Project is currently only being used by you."));

    dm->AuthorIdentity = "bob@host2";
    ASSERT_TRUE(dm->MultiUserLogon());
    EXPECT_EQ(SlotValue(2), QStringLiteral("bob@host2"));
    EXPECT_EQ(host.statusSharedCaption, QStringLiteral("This Project is currently being shared by you and 1 other users."));
    dm->MultiUserLogout();
    EXPECT_EQ(SlotValue(2), QString());
    EXPECT_EQ(SlotValue(1), QStringLiteral("alice@host1"));
}

TEST_F(MultiUserTest, TheWindowHearsOfEveryStatusChangeAndOtherAuthorsAreSeenWithTheProjectClosed)
{
    ASSERT_TRUE(Open(file));
    const int afterOpen = host.sharedChanges;
    EXPECT_GE(afterOpen, 1);
    EXPECT_FALSE(dm->AnotherAuthorHasProjectOpen()) << "only this author's own slot";
    Slot(5, "bob@host2");
    ASSERT_TRUE(dm->MultiUserLogon());
    EXPECT_EQ(host.sharedChanges, afterOpen + 1);
    EXPECT_TRUE(host.statusSharedCaption.contains("1 other"));

    dm->MultiUserLogout();
    ASSERT_TRUE(dm->CloseProjectDatabase());
    EXPECT_GT(host.sharedChanges, afterOpen + 1) << "closing hides the shared-use panel";
    EXPECT_FALSE(host.statusSharedVisible);
    EXPECT_TRUE(dm->AnotherAuthorHasProjectOpen());
    EXPECT_TRUE(Tdm::AnotherAuthorHasProjectOpen(settings, "alice@host1"));
    Slot(5, "");
    EXPECT_FALSE(dm->AnotherAuthorHasProjectOpen());
    EXPECT_FALSE(Tdm::AnotherAuthorHasProjectOpen(QString(), "alice@host1"));
}

TEST_F(MultiUserTest, StaleSlotIsReusedBeforeAFreeOne)
{
    Slot(3, "alice@host1");
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(SlotValue(1), QStringLiteral("<none>"));
    EXPECT_EQ(SlotValue(3), QStringLiteral("alice@host1"));
    EXPECT_EQ(host.statusSharedImage, 0);
}

TEST_F(MultiUserTest, EleventhAuthorIsToldAndGetsNoEditingRights)
{
    for (int i = 1; i <= 10; ++i)
        Slot(i, QStringLiteral("author%1").arg(i));
    ScriptedAnswerer::Global().ExpectBox("ten other authors", IDOK);
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(dm->HasAuthorSlot());
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(SlotValue(i), QStringLiteral("author%1").arg(i));
    EXPECT_TRUE(host.statusSharedCaption.contains("ten other authors"));
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 57;
    EXPECT_FALSE(dm->MultiUserCanWeEditThisPage(true));
    EXPECT_FALSE(QFile::exists(LockFile()));
    // The timer's next logon says nothing more while the project stays full.
    EXPECT_TRUE(dm->MultiUserLogon());
    // Once a slot is free the author takes it.
    Slot(4, "");
    EXPECT_TRUE(dm->MultiUserLogon());
    EXPECT_TRUE(dm->HasAuthorSlot());
    EXPECT_EQ(SlotValue(4), QStringLiteral("alice@host1"));
}

TEST_F(MultiUserTest, TopicLocks)
{
    ASSERT_TRUE(Open(file));
    host.I_V5_CURRENTLY_LOADED_TOPIC_ID = 57;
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
    EXPECT_TRUE(ReadFile(LockFile()).contains("58=alice@host1:" + UserName().toUtf8()));
    EXPECT_TRUE(ReadFile(LockFile()).endsWith("\r\n\r\n"));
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

TEST_F(MultiUserTest, ClosingRemovesOnlyOwnLocks)
{
    ASSERT_TRUE(Open(file));
    WriteFile("Shared/Shared.TopicLocks", "1=alice@host1:a\r\n2=bob@host2:b\r\n3=alice@host1:a\r\n");
    EXPECT_TRUE(dm->CloseProjectDatabase());
    dm->TopicLockFile = LockFile();
    dm->LoadTopicLockFile();
    EXPECT_EQ(dm->TopicLocks, QStringList{"2=bob@host2:b"});
}

TEST_F(MultiUserTest, SettingsFileKeepsOtherEntriesAndStaysUnicode)
{
    TProjectSettingsFile a(settings), b(settings);
    // A file written by another program in UTF-8 is read too.
    WriteFile("Shared/Shared.HelpSettings", "[UserSettings]\nIncrementHelpIdBy=5\n; note\n[Other]\nKey=Wert ü\n");
    EXPECT_TRUE(a.WriteString("Multi-Users", "User01", "alice"));
    EXPECT_TRUE(b.WriteString("Multi-Users", "User02", "bob"));
    EXPECT_EQ(a.ReadString("Multi-Users", "User02", ""), QStringLiteral("bob"));
    EXPECT_EQ(b.ReadString("multi-users", "user01", ""), QStringLiteral("alice"));
    EXPECT_EQ(a.ReadInteger("UserSettings", "IncrementHelpIdBy", 1), 5);
    EXPECT_EQ(a.ReadString("Other", "Key", ""), QString::fromUtf8("Wert ü"));
    EXPECT_TRUE(ReadFile(settings).startsWith("\xFF\xFE"));
    EXPECT_FALSE(a.WriteString("Multi-Users", "User03", "two\nlines"));
    EXPECT_EQ(a.ReadString("Multi-Users", "User03", "<none>"), QStringLiteral("<none>"));
    EXPECT_FALSE(QFile::exists(settings + ".lock"));
}
