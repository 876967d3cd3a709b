#include "platform/system/Paths.h"
#include "platform/system/Secrets.h"
#include "TempDir.h"

#include <sys/stat.h>

using namespace qv;

class PathsTest : public qv::test::TempDirTest {};

TEST_F(PathsTest, SafeJoinRefusesNamesOutsideTheBase)
{
    struct Case {
        const char *name;
        const char *expected; // relative to the base; nullptr = refused
    } cases[] = {
        {"a.txt", "a.txt"},
        {"images/pic.gif", "images/pic.gif"},
        {"images\\pic.gif", "images/pic.gif"},
        {"a/../b.txt", "b.txt"},
        {"../evil.txt", nullptr},
        {"..\\evil.txt", nullptr},
        {"a/../../evil.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"\\abs.txt", nullptr},
        {"//server/share", nullptr},
        {"C:\\Windows\\x", nullptr},
        {"c:x", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const auto &c : cases) {
        const auto r = SafeJoin(Dir(), QString::fromUtf8(c.name));
        if (c.expected) {
            EXPECT_EQ(r.value_or("<refused>"), Dir() + "/" + c.expected) << c.name;
        } else {
            EXPECT_FALSE(r.has_value()) << c.name;
        }
    }
    // A sibling folder whose name starts with the base's name is outside too.
    EXPECT_FALSE(SafeJoin(Dir(), "../" + QFileInfo(Dir()).fileName() + "2/x").has_value());
}

TEST_F(PathsTest, FindsFilesWithoutRegardToCase)
{
    WriteFile("Images/Logo.GIF", "x");
    EXPECT_EQ(FindFileNoCase(Dir(), "images/logo.gif").value_or(""), Dir() + "/Images/Logo.GIF");
    EXPECT_EQ(FindFileNoCase(Dir(), "Images\\Logo.GIF").value_or(""), Dir() + "/Images/Logo.GIF");
    EXPECT_FALSE(FindFileNoCase(Dir(), "images/other.gif").has_value());
    EXPECT_FALSE(FindFileNoCase(Dir(), "../x").has_value());
    EXPECT_EQ(IncludeTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(IncludeTrailingSlash("/a/b//"), "/a/b/");
}

TEST_F(PathsTest, SecretsFileIsPrivateToItsOwner)
{
    SecretStore store(PathOf("cfg/secrets.json"));
    EXPECT_EQ(store.Get("SmtpPassword", "none"), "none");
    ASSERT_TRUE(store.Set("SmtpPassword", "s3cr\"et"));
    ASSERT_TRUE(store.Set("FtpPassword", "другой"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(PathOf("cfg/secrets.json")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SecretStore again(PathOf("cfg/secrets.json"));
    EXPECT_EQ(again.Get("SmtpPassword"), "s3cr\"et");
    EXPECT_EQ(again.Get("FtpPassword"), "другой");
    ASSERT_TRUE(again.Remove("SmtpPassword"));
    EXPECT_FALSE(again.Contains("SmtpPassword"));
    EXPECT_EQ(SecretStore::Masked("abc"), "********");
}
