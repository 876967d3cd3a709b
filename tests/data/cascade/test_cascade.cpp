#include "data/DataFixture.h"

#include "data/cascade/qv_Cascade.h"
#include "platform/richtext/RVStream.h"
#include "support/LogCapture.h"

#include <QCryptographicHash>

using namespace qv;
using qv::test::DataTest;
using qv::test::ScriptedAnswerer;

namespace {

const char *kProject = R"(
    INSERT INTO Topics (ID, Title, ContextString, PageType, ParentID, Sequence, RV, ModifiedDateTime)
      VALUES (1, 'Welcome', 'welcome', 'T', 0, 1, X'0102', '2024-01-01 10:00:00'),
             (2, 'Install', 'install', 'T', 0, 2, X'0304', '2024-01-01 10:00:00'),
             (3, 'Index page', 'idx', 'I', 0, 3, NULL, NULL);
    INSERT INTO Popups (ID, Title, ContextString, RV) VALUES (1, 'Tip', 'tip', X'05'), (2, 'No CS', NULL, NULL);
    INSERT INTO Keys (ID, Keyword) VALUES (1, 'Printing'), (2, 'Setup');
    INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES
      ('Printing', 'welcome', 'Welcome'), ('Printing', 'install', 'Install'), ('Printing', 'idx', 'Index page'),
      ('Setup', 'install', 'Install');
    INSERT INTO Windows (ID, Name, Title, HJump1Caption) VALUES (1, 'main', 'Main Window', 'Home'), (2, 'side', 'Side', '');
    INSERT INTO Variables (ID, Variable, ReplaceWith, Modified) VALUES (1, 'Product', 'Quorvane', '2024-01-01 10:00:00');
    INSERT INTO Strings (ID, StringID, String) VALUES (1, 'OK', 'OK'), (2, 'CANCEL', 'Cancel');
)";

class CascadeTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        file = MakeProject("Manual", kProject);
        ASSERT_TRUE(Open(file));
        images = Dir() + "/Shared Images";
        QDir().mkpath(images);
        host.ini.DirSharedImages = images;
        UpdateIcons = false;
        UpdateImages = false;
    }
    void TearDown() override
    {
        cascade.reset();
        DataTest::TearDown();
    }
    bool Run(const QString &language, const QString &revision)
    {
        cascade = std::make_unique<TCascade>(*dm);
        cascade->BeforeInsert = hook;
        return cascade->CascadeTrChangesSPLIT(language, revision, QString(), true, "0x0407");
    }
    QStringList Log() const { return cascade->rvLog().Lines(); }
    // A value of the first row the translation database returns.
    QVariant Tr(const QString &sql)
    {
        DataSet d(&dm->dbTr);
        d.SetCommandText(sql);
        d.Open();
        return d.IsEmpty() ? QVariant() : d.Fields(0).Value();
    }
    void ExecTr(const QString &sql) { dm->dbTr.ExecuteScript(sql); }
    void ExecProject(const QString &sql) { dm->db.ExecuteScript(sql); }
    // Every table's rows in one text, to compare a database before and after.
    QByteArray Snapshot(Connection &c)
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString &t : c.GetTableNames()) {
            DataSet d(&c);
            d.SetCommandText("select * from " + t);
            d.Open();
            h.addData(t.toUtf8());
            for (d.First(); !d.Eof(); d.Next())
                for (int i = 0; i < d.FieldCount(); ++i)
                    h.addData(d.Fields(i).Value().toString().toUtf8() + '|');
        }
        return h.result();
    }

    QString file, images;
    std::function<void(const QString &)> hook;
    std::unique_ptr<TCascade> cascade;
};

} // namespace

TEST_F(CascadeTest, NewLanguageCreatesAndFillsItsDatabase)
{
    ASSERT_TRUE(Run("German", "1.0"));
    const QString trFile = dm->TranslationDatabaseFile("German");
    EXPECT_TRUE(QFileInfo::exists(trFile));
    EXPECT_EQ(dm->dbTr.FileName(), trFile);
    EXPECT_EQ(Tr("select Project from CheckProject").toString(), "Manual");
    EXPECT_EQ(Tr("select Language from CheckProject").toString(), "German");
    EXPECT_EQ(Tr("select TrRevision from TranslatedRevisions where TrLanguage='German'").toString(), "1.0");
    EXPECT_TRUE(Tr("select Added from TranslatedRevisions").isValid());
    EXPECT_EQ(Tr("select count(*) from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select TopicsR from TranslatedStatus").toInt(), 2);
    EXPECT_EQ(Tr("select PopupsR from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select IndexR from TranslatedStatus").toInt(), 2);
    EXPECT_EQ(Tr("select WR from TranslatedStatus").toInt(), 2);
    EXPECT_EQ(Tr("select StringsR from TranslatedStatus").toInt(), 2);
    EXPECT_EQ(Tr("select count(*) from TranslatedTopics").toInt(), 2); // not the "I" page
    EXPECT_EQ(Tr("select TranslatedTitle from TranslatedTopics where ID=2").toString(), "Install");
    EXPECT_EQ(Tr("select RVTranslation from TranslatedTopics where ID=1").toByteArray(), QByteArray("\x01\x02"));
    EXPECT_EQ(Tr("select count(*) from TranslatedKeysTopics").toInt(), 4);
    EXPECT_EQ(Tr("select count(*) from TranslatedDocumentation").toInt(), 1);
    EXPECT_EQ(Tr("select count(*) from TranslatedWebsite").toInt(), 1);
    EXPECT_EQ(Tr("select ReplaceWithTranslated from TranslatedVariables").toByteArray(), QByteArray("Quorvane"));
    EXPECT_EQ(Tr("select TranslatedHJump1Caption from TranslatedWindows where ID=1").toString(), "Home");

    DataSet tp(&dm->db);
    tp.SetCommandText("select * from TranslatedProject where TrLanguage='German'");
    tp.Open();
    ASSERT_FALSE(tp.IsEmpty());
    EXPECT_EQ(tp.FieldByName(u"LID").AsString(), "0x0407");
    EXPECT_EQ(tp.FieldByName(u"FontName").AsString(), "Arial");
    EXPECT_EQ(tp.FieldByName(u"FontSize").AsInteger(), 10);
    for (const char *sub : {"WinHelp", "Images", "HtmlHelp", "Documents"})
        EXPECT_TRUE(QDir(host.ini.CurrentProjectDataPath + "Translations/German/" + sub).exists()) << sub;

    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log[0].startsWith("Creating New Translation. Language=[German] Revision=[1.0] ")) << log[0].toStdString();
    for (const char *line : {"Added Project Data", "    Added Windows", "Topics", "    Added Topics", "Popups", "    Added Popups",
                             "Index", "    Added Index", "Documentation", "    Added Documentation", "Website",
                             "    Added Website", "Variables", "    Added Variables", "Strings", "    Added Strings", "Images"})
        EXPECT_EQ(log.count(QString::fromLatin1(line)), 1) << line;

    // Areas are separated by blue lines: after the first line, before each later area and
    // before the images.
    int blue = 0;
    for (const RVItem &item : cascade->rvLog().Document().Items())
        if (item.StyleNo == rvsBreak && item.Break.Color == kColorBlue)
            ++blue;
    EXPECT_EQ(blue, 9);
    const RVStyle &sheet = cascade->rvLog().Document().Style();
    EXPECT_TRUE(sheet.TextStyles[TCascadeChangeLog::kAlertStyle].IsBold());
    EXPECT_EQ(sheet.TextStyles[TCascadeChangeLog::kAlertStyle].BackColor, kColorRed);

    // The stored log is the run's document.
    const QByteArray stored = Tr("select Log from TranslatedRevisions").toByteArray();
    const RVDocument doc = RVStream::ReadRVF(stored, RVStyle::MakeDefault());
    EXPECT_EQ(doc.GetItemText(0), log[0]);
}

TEST_F(CascadeTest, SecondRunWithoutChangesSaysSoPerArea)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ASSERT_TRUE(Run("German", "1.0"));
    const QStringList log = Log();
    EXPECT_TRUE(log[0].startsWith("Cascading Changes. Language=[German] Revision=[1.0] "));
    EXPECT_EQ(log[1], "General");
    EXPECT_EQ(log.count("    No changes to Windows"), 1);
    // General, Topics, Popups, Index, Documentation, Website, Variables, Strings, Images.
    EXPECT_EQ(log.count("    No changes"), 9) << log.join('\n').toStdString();
    EXPECT_EQ(Tr("select count(*) from TranslatedRevisions").toInt(), 1);
    EXPECT_TRUE(Tr("select ModifiedDateTime from TranslatedRevisions").isValid());
    EXPECT_EQ(Tr("select count(*) from TranslatedTopics").toInt(), 2);
    EXPECT_EQ(Tr("select count(*) from TranslatedKeysTopics").toInt(), 4);
}

TEST_F(CascadeTest, ChangedTitleOfATranslatedTopic)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedTopics SET StatusIndex=2, TranslatedTitle='Willkommen' WHERE ID=1;"
           "UPDATE TranslatedTopics SET StatusIndex=0 WHERE ID=2;");
    ExecProject("UPDATE Topics SET Title='Hello' WHERE ID=1; UPDATE Topics SET Title='Setup' WHERE ID=2;");
    UpdateIcons = true;
    ASSERT_TRUE(Run("German", "1.1"));
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("    CHANGE! Topic Title: \"Welcome\" has changed to \"Hello\"")) << log.join('\n').toStdString();
    EXPECT_EQ(Tr("select StatusIndex from TranslatedTopics where ID=1").toInt(), 1);
    EXPECT_EQ(Tr("select TranslatedTitle from TranslatedTopics where ID=1").toString(), "Willkommen");
    EXPECT_EQ(Tr("select OriginalTitle from TranslatedTopics where ID=1").toString(), "Hello");
    EXPECT_EQ(Tr("select TrRevision from TranslatedTopics where ID=1").toString(), "1.1");
    // Untranslated: the new title in both columns, no change line.
    EXPECT_EQ(Tr("select TranslatedTitle from TranslatedTopics where ID=2").toString(), "Setup");
    EXPECT_EQ(Tr("select StatusIndex from TranslatedTopics where ID=2").toInt(), 0);
    EXPECT_EQ(Tr("select TopicsA from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select count(*) from TranslatedRevisions").toInt(), 2);
}

TEST_F(CascadeTest, ChangedTitleWithoutUpdateIconsKeepsTheStatus)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedTopics SET StatusIndex=2 WHERE ID=1;");
    ExecProject("UPDATE Topics SET Title='Hello' WHERE ID=1;");
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Tr("select StatusIndex from TranslatedTopics where ID=1").toInt(), 2);
}

TEST_F(CascadeTest, TranslatedStringWhoseTextChangedBecomesPartTranslated)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedStrings SET StatusIndex=2, TranslatedString='Abbrechen' WHERE ID=2;");
    ExecProject("UPDATE Strings SET String='Cancel now' WHERE ID=2;");
    ASSERT_FALSE(UpdateIcons);
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Tr("select StatusIndex from TranslatedStrings where ID=2").toInt(), 1);
    EXPECT_EQ(Tr("select TranslatedString from TranslatedStrings where ID=2").toString(), "Abbrechen");
    EXPECT_EQ(Tr("select OriginalString from TranslatedStrings where ID=2").toString(), "Cancel now");
    EXPECT_TRUE(Log().contains("    CHANGE! StringID: [CANCEL] String has changed from \"Cancel\" to \"Cancel now\""));
}

TEST_F(CascadeTest, DeletionsAndAdditionsAreLogged)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecProject("DELETE FROM Topics WHERE ID=2; INSERT INTO Topics (ID, Title, PageType) VALUES (9, 'New page', 'T');"
                "DELETE FROM Windows WHERE ID=2; DELETE FROM Strings WHERE ID=1;");
    ASSERT_TRUE(Run("German", "1.0"));
    const QStringList log = Log();
    EXPECT_TRUE(log.contains(
        "    DELETION! Topic \"Install\" has been deleted from the Translation as it no longer exists in the Base Language"));
    EXPECT_TRUE(log.contains("    NEW! Added Topic: \"New page\""));
    EXPECT_TRUE(log.contains(
        "    DELETION! Window \"side\" has been deleted from the Translation as it no longer exists in the Base Language"));
    EXPECT_TRUE(log.contains("    Deleted StringID: OK"));
    EXPECT_EQ(Tr("select count(*) from TranslatedTopics where ID=2").toInt(), 0);
    EXPECT_EQ(Tr("select count(*) from TranslatedTopics where ID=9").toInt(), 1);
}

TEST_F(CascadeTest, TranslatedKeywordReachesEveryAssignment)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedKeys SET StatusIndex=2, KeywordTranslated='Drucken' WHERE ID=1;");
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Tr("select count(*) from TranslatedKeysTopics where KeywordTranslated='Drucken'").toInt(), 3);
    EXPECT_EQ(Tr("select count(*) from TranslatedKeysTopics where KeywordOriginal='Setup' and KeywordTranslated='Setup'").toInt(), 1);
}

TEST_F(CascadeTest, FailureHalfWayLeavesTheTranslationAsItWasAndReturnsFalse)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecProject("INSERT INTO Topics (ID, Title, PageType) VALUES (10, 'A', 'T'), (11, 'B', 'T');"
                "UPDATE Topics SET Title='Changed' WHERE ID=1; UPDATE Strings SET String='Yes' WHERE ID=1;");
    const QByteArray trBefore = Snapshot(dm->dbTr);
    const QByteArray projectBefore = Snapshot(dm->db);
    int topicInserts = 0;
    hook = [&](const QString &table) {
        if (table == "TranslatedTopics" && ++topicInserts == 2)
            throw DatabaseError("disk full");
    };
    ScriptedAnswerer::Global().ExpectBox("nothing was changed: disk full", IDOK);
    qv::test::LogCapture capture;
    EXPECT_FALSE(Run("German", "1.1"));
    EXPECT_TRUE(capture.Contains("dm.CascadeTrChangesSPLIT -A- exception: disk full"));
    EXPECT_TRUE(capture.Contains("Rolled Back Transaction"));
    EXPECT_EQ(Snapshot(dm->dbTr), trBefore);
    EXPECT_EQ(Snapshot(dm->db), projectBefore);
    EXPECT_FALSE(dm->db.InTransaction());
    EXPECT_FALSE(dm->dbTr.InTransaction());
}

TEST_F(CascadeTest, FailedFirstRunLeavesNoLanguageBehind)
{
    hook = [](const QString &table) {
        if (table == "TranslatedKeys")
            throw DatabaseError("disk full");
    };
    ScriptedAnswerer::Global().ExpectBox("nothing was changed: disk full", IDOK);
    EXPECT_FALSE(Run("German", "1.0"));
    EXPECT_FALSE(QFileInfo::exists(dm->TranslationDatabaseFile("German")));
    DataSet tp(&dm->db);
    tp.SetCommandText("select * from TranslatedProject");
    tp.Open();
    EXPECT_TRUE(tp.IsEmpty());
}

TEST_F(CascadeTest, ImagesAreCopiedAndUpdatedOnlyWhenNewer)
{
    QFile a(images + "/logo.png");
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("v1");
    a.close();
    ASSERT_TRUE(Run("German", "1.0"));
    const QString copy = host.ini.CurrentProjectDataPath + "Translations/German/Images/logo.png";
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_TRUE(Log().contains("    Added: logo.png"));

    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Log().last(), "    No changes"); // same time: nothing copied

    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("v2");
    a.close();
    a.open(QIODevice::ReadWrite);
    a.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
    a.close();
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Log().last(), "    No changes"); // UpdateImages off
    UpdateImages = true;
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_TRUE(Log().contains("    Updated: logo.png"));
    EXPECT_EQ(test::TempDirTest::ReadFile(copy), QByteArray("v2"));
}

TEST_F(CascadeTest, MissingOtherLanguageStopsBeforeAnything)
{
    cascade = std::make_unique<TCascade>(*dm);
    ScriptedAnswerer::Global().ExpectBox("The other Translation language does not exist", IDOK);
    EXPECT_FALSE(cascade->CascadeTrChangesSPLIT("German", "1.0", "French", false, "0x0407"));
    EXPECT_FALSE(QFileInfo::exists(dm->TranslationDatabaseFile("German")));
}

TEST_F(CascadeTest, PdfPasswordIsNeverCopiedIntoTheTranslation)
{
    ExecProject("UPDATE Documentation SET PDFPassword='s3cret', PDFAuthor='Ann'");
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Tr("select PDFAuthor from TranslatedDocumentation").toString(), "Ann");
    EXPECT_EQ(Tr("select PDFPassword from TranslatedDocumentation").toString(), "");
}

TEST_F(CascadeTest, AnotherLanguageAsBaseGivesItsTranslations)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedTopics SET TranslatedTitle='Willkommen', RVTranslation=X'AA' WHERE ID=1;"
           "UPDATE TranslatedKeys SET KeywordTranslated='Drucken' WHERE ID=1;");
    cascade = std::make_unique<TCascade>(*dm);
    ASSERT_TRUE(cascade->CascadeTrChangesSPLIT("French", "1.0", "German", false, "0x040c"));
    EXPECT_EQ(dm->dbTr.FileName(), dm->TranslationDatabaseFile("French"));
    EXPECT_EQ(Tr("select TranslatedTitle from TranslatedTopics where ID=1").toString(), "Willkommen");
    EXPECT_EQ(Tr("select OriginalTitle from TranslatedTopics where ID=1").toString(), "Willkommen");
    EXPECT_EQ(Tr("select RVTranslation from TranslatedTopics where ID=1").toByteArray(), QByteArray("\xAA"));
    EXPECT_EQ(Tr("select KeywordOriginal from TranslatedKeys where ID=1").toString(), "Drucken");
    EXPECT_TRUE(Log().contains("Using the \"German\" Translation as the Base Language"));
}

TEST_F(CascadeTest, AnotherLanguageOutOfDateOrWithBlankKeywordsStopsTheRun)
{
    ASSERT_TRUE(Run("German", "1.0"));
    const QString germanFile = dm->dbTr.FileName();
    ExecProject("INSERT INTO Topics (ID, Title, PageType) VALUES (20, 'Later', 'T');");
    cascade = std::make_unique<TCascade>(*dm);
    ScriptedAnswerer::Global().ExpectBox("Please cascade changes to the", IDOK);
    EXPECT_FALSE(cascade->CascadeTrChangesSPLIT("French", "1.0", "German", false, "0x040c"));
    EXPECT_FALSE(QFileInfo::exists(dm->TranslationDatabaseFile("French")));

    ExecProject("DELETE FROM Topics WHERE ID=20;");
    ExecTr("UPDATE TranslatedKeys SET KeywordTranslated='' WHERE ID=2;");
    host.fldTrLanguage = "German";
    ScriptedAnswerer::Global().ExpectBox("All translated keywords need to have a value", IDOK);
    EXPECT_FALSE(cascade->CascadeTrChangesSPLIT("French", "1.0", "German", false, "0x040c"));
    EXPECT_FALSE(QFileInfo::exists(dm->TranslationDatabaseFile("French")));
    EXPECT_EQ(dm->dbTr.FileName(), germanFile); // the language shown before is loaded again
    DataSet tp(&dm->db);
    tp.SetCommandText("select * from TranslatedProject where TrLanguage='French'");
    tp.Open();
    EXPECT_TRUE(tp.IsEmpty());
}

TEST_F(CascadeTest, NarrowTranslatedStringsAreWidened)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("ALTER TABLE TranslatedStrings DROP COLUMN TranslatedString;"
           "ALTER TABLE TranslatedStrings ADD COLUMN TranslatedString TEXT(50) COLLATE NOCASE;");
    qv::test::LogCapture capture;
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_TRUE(capture.Contains("Altering Field Size"));
    int size = 0;
    for (const ColumnInfo &c : dm->dbTr.GetColumns("TranslatedStrings"))
        if (c.name == "TranslatedString")
            size = c.size;
    EXPECT_EQ(size, 255);
}

TEST_F(CascadeTest, WindowChangesGiveOneLinePerFieldAndResetOnlyThatWindow)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedWindows SET StatusIndex=2;");
    ExecProject("UPDATE Windows SET Title='Main Help', HJump1Caption='Start' WHERE ID=1;");
    UpdateIcons = true;
    ASSERT_TRUE(Run("German", "1.1"));
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("    CHANGE! Window: \"Main Window\" has changed to \"Main Help\""));
    EXPECT_TRUE(log.contains("    CHANGE! Window: \"Main Help\", Custom Button 1 Caption: \"Home\" has changed to \"Start\""));
    EXPECT_EQ(Tr("select StatusIndex from TranslatedWindows where ID=1").toInt(), 0);
    EXPECT_EQ(Tr("select StatusIndex from TranslatedWindows where ID=2").toInt(), 2);
    EXPECT_EQ(Tr("select TranslatedTitle from TranslatedWindows where ID=1").toString(), "Main Window");
    EXPECT_EQ(Tr("select WR from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select WG from TranslatedStatus").toInt(), 1);
}

TEST_F(CascadeTest, LockedPagesKeepTheirOriginals)
{
    ASSERT_TRUE(Run("German", "1.0"));
    ExecTr("UPDATE TranslatedTopics SET CascadeLock=1, StatusIndex=2 WHERE ID=1;"
           "UPDATE TranslatedPopups SET CascadeLock=1, StatusIndex=2 WHERE ID=1;");
    ExecProject("UPDATE Topics SET Title='Hello', RV=X'09', ModifiedDateTime='2024-02-01 10:00:00' WHERE ID=1;"
                "UPDATE Popups SET Title='Hint' WHERE ID=1;");
    ASSERT_TRUE(Run("German", "1.0"));
    EXPECT_EQ(Tr("select OriginalTitle from TranslatedTopics where ID=1").toString(), "Welcome");
    EXPECT_EQ(Tr("select RVOriginal from TranslatedTopics where ID=1").toByteArray(), QByteArray("\x01\x02"));
    EXPECT_TRUE(Log().contains("    CHANGE! Topic Title: \"Welcome\" has changed to \"Hello\""));
    EXPECT_EQ(Tr("select OriginalTitle from TranslatedPopups where ID=1").toString(), "Tip");
    for (const QString &line : Log())
        EXPECT_FALSE(line.contains("Popup Title")) << line.toStdString();
}
