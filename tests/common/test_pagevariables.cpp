#include "common/qv_PageVariables.h"

#include "LogCapture.h"
#include "TempDir.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class PageVariables : public testing::Test {
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        page.Title = QStringLiteral("Intro");
        page.HelpID = 42;
        page.ContextString = QStringLiteral("intro");
        page.ModifiedDateTime = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QString Replace(const QString &text) { return qv::ReplaceTopicVariables(text, page, now); }

    QLocale saved;
    qv::TopicVariableFields page;
    QDateTime now{QDate(2025, 1, 2), QTime(13, 4, 5)};
};

TEST_F(PageVariables, FormsAndValues)
{
    const QString date = QLocale().toString(QDate(2025, 1, 2), QLocale::ShortFormat);
    const QString time = QLocale().toString(QTime(13, 4, 5), QLocale::LongFormat);
    const QString modified = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("[$TITLE] – [$Title]"), QStringLiteral("Intro – Intro")},
        {QStringLiteral("[$TITLE ] [$TiTle] [$ [$"), QStringLiteral("[$TITLE ] [$TiTle] [$ [$")},
        {QStringLiteral("#[$HelpID] [$helpid] [$Context_string]"), QStringLiteral("#42 42 intro")},
        {QStringLiteral("[$Today]|[$time]"), date + QLatin1Char('|') + time},
        {QStringLiteral("[$Date_and_Time]"), date + QLatin1Char(' ') + time},
        {QStringLiteral("[$date_last_modified] [$DATE_AND_TIME_LAST_MODIFIED]"), modified + QLatin1Char(' ') + modified},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Replace(c.in), c.out) << c.in.toStdString();

    now.setTime(QTime(0, 0));
    EXPECT_EQ(Replace(QStringLiteral("[$DATE_AND_TIME]")), date);
    page.ModifiedDateTime = QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1));
    EXPECT_EQ(Replace(QStringLiteral("[$Date_And_Time_Last_Modified]")),
              modified + QLatin1Char(' ') + QLocale().toString(QTime(0, 0, 1), QLocale::LongFormat));
}

TEST_F(PageVariables, ValuesAreNotSearchedAgainAndEmptyDatesPrintEmpty)
{
    page.Title = QStringLiteral("See [$TITLE] and [$Title]");
    page.ContextString = QStringLiteral("[$context_string]");
    EXPECT_EQ(Replace(QStringLiteral("[$Title]: [$CONTEXT_STRING]")),
              QStringLiteral("See [$TITLE] and [$Title]: [$context_string]"));
    page.ModifiedDateTime = QDateTime();
    EXPECT_EQ(Replace(QStringLiteral("<[$DATE_LAST_MODIFIED]|[$Date_And_Time_Last_Modified]>")), QStringLiteral("<|>"));
}

TEST(SmallHelpers, ThousandsSeparators)
{
    struct Case {
        const char *in, *out;
    } cases[] = {{"999", "999"}, {"1234", "1,234"}, {"1000000", "1,000,000"}, {"123456789012", "123,456,789,012"},
                 {"1234567890123", "1,234,567,890,123"}, {"-123", "-123"}, {"-1234", "-1,234"}, {"+12345", "+12,345"},
                 {"", ""}, {"-", "-"}};
    for (const auto &c : cases)
        EXPECT_EQ(qv::AddThousandsSeparators(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST(SmallHelpers, LastPosAndReplaceCharW)
{
    EXPECT_EQ(qv::LastPos(QStringLiteral("ab"), QStringLiteral("xabyab")), 5);
    EXPECT_EQ(qv::LastPos(QStringLiteral("q"), QStringLiteral("xyz")), 0);
    EXPECT_EQ(qv::LastPos(QStringLiteral("aa"), QStringLiteral("aaa")), 2);
    EXPECT_EQ(qv::LastPos(QString(), QStringLiteral("aaa")), 0);
    EXPECT_EQ(qv::ReplaceCharW(QStringLiteral("say \"hi\""), QLatin1Char('"'), QStringLiteral("'")),
              QStringLiteral("say 'hi'"));
    EXPECT_EQ(qv::ReplaceCharW(QStringLiteral("&File &&"), QLatin1Char('&'), QString()), QStringLiteral("File "));
}

TEST(SmallHelpers, IsRichViewEmpty)
{
    qv::test::LogCapture log;
    qv::RVDocument doc;
    EXPECT_TRUE(qv::IsRichViewEmpty(doc));
    doc.AddNL(QString(), 0, 0);
    doc.AddNL(QString(), 0, 0);
    EXPECT_TRUE(qv::IsRichViewEmpty(doc));

    qv::RVDocument withTable = doc;
    withTable.AddTable(std::make_unique<qv::RVTable>(1, 1, withTable.StylePtr()), 0);
    EXPECT_FALSE(qv::IsRichViewEmpty(withTable));

    qv::RVDocument withControl = doc;
    withControl.AddControl(QStringLiteral("x"), std::make_unique<qv::RVControl>(QStringLiteral("TzelButton")), 0);
    EXPECT_FALSE(qv::IsRichViewEmpty(withControl));
    EXPECT_TRUE(log.Contains(QStringLiteral("There is an image in this rv")));

    qv::RVDocument withText = doc;
    withText.AddNL(QStringLiteral(" "), 0, 0);
    EXPECT_FALSE(qv::IsRichViewEmpty(withText));
    EXPECT_TRUE(log.Contains(QStringLiteral("There is text in this rv")));
}

class CopyFolder : public qv::test::TempDirTest {};

TEST_F(CopyFolder, CopiesEverythingAndRenamesOnCollision)
{
    WriteFile(QStringLiteral("src/a.txt"), "new a");
    WriteFile(QStringLiteral("src/sub/b.txt"), "b");
    WriteFile(QStringLiteral("src/noext"), "n");
    WriteFile(QStringLiteral("dst/a.txt"), "old a");
    WriteFile(QStringLiteral("dst/a (2).txt"), "older copy");
    ASSERT_TRUE(qv::CopyFolderFiles(PathOf(QStringLiteral("src")), PathOf(QStringLiteral("dst"))));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst/a.txt"))), QByteArray("old a"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst/a (2).txt"))), QByteArray("older copy"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst/a (3).txt"))), QByteArray("new a"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst/sub/b.txt"))), QByteArray("b"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst/noext"))), QByteArray("n"));

    ASSERT_TRUE(qv::CopyFolderFiles(PathOf(QStringLiteral("src")), PathOf(QStringLiteral("dst"))));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst/noext (2)"))), QByteArray("n"));

    // Into a folder inside the source: the copy does not copy itself.
    ASSERT_TRUE(qv::CopyFolderFiles(PathOf(QStringLiteral("src")), PathOf(QStringLiteral("src/backup"))));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("src/backup/sub/b.txt"))), QByteArray("b"));
    EXPECT_FALSE(QDir(PathOf(QStringLiteral("src/backup/backup"))).exists());

    qv::test::LogCapture log;
    EXPECT_FALSE(qv::CopyFolderFiles(PathOf(QStringLiteral("none")), PathOf(QStringLiteral("dst"))));
    EXPECT_TRUE(log.Contains(QStringLiteral("CopyFolderFiles exception: ")));
}

} // namespace
