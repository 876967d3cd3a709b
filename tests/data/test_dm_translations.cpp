#include "DataFixture.h"

#include "data/qv_PropertyNumbers.h"

using namespace qv;
using qv::test::DataTest;
using qv::test::ScriptedAnswerer;

namespace {

class TranslationTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        file = MakeProject("Tr", "INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('Tr', 'German');");
        folder = QFileInfo(file).absolutePath();
    }
    QString MakeLanguage(const QString &lang, const QString &sql = {})
    {
        const QString f = folder + "/Translations/" + lang + "/[Tr] " + lang + ".mdb";
        QDir().mkpath(QFileInfo(f).absolutePath());
        EXPECT_TRUE(QFile::copy(test::TemplateFile("TrMaster.mdb"), f));
        QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!sql.isEmpty()) {
            Connection c;
            c.Open(f);
            c.ExecuteScript(sql);
        }
        return f;
    }
    QString file, folder;
};

} // namespace

TEST_F(TranslationTest, LoadsTheLastLanguageWhenTheProjectOpens)
{
    const QString trFile = MakeLanguage("German", R"(
        INSERT INTO TranslatedTopics (ID, TrLanguage, OriginalTitle) VALUES (1, 'German', 'One');
        INSERT INTO TranslatedStatus (TrLanguage) VALUES ('German');
        INSERT INTO TranslatedStrings (TrLanguage, ID, StatusIndex) VALUES ('German', 1, 2), ('German', 2, 0), ('German', 3, 2);
    )");
    {
        Connection c;
        c.Open(file);
        TPropertyStore p;
        p.Set(pp::LastTranslationLanguage, "German");
        c.Execute("UPDATE Project SET Properties = :B", {{"B", p.ToUtf16(true)}});
    }
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(host.fldTrLanguage, QStringLiteral("German"));
    EXPECT_TRUE(dm->dbTr.Connected());
    EXPECT_EQ(dm->dbTr.FileName(), trFile);
    EXPECT_EQ(dm->dsTrT.RecordCount(), 1);
    EXPECT_EQ(dm->dsTrT.FieldByName("ReferencedProject").AsInteger(), 0);
    EXPECT_TRUE(dm->dsTrPre.Active());
    EXPECT_EQ(dm->dsTrStatus.FieldByName("StringsG").AsInteger(), 2);
    EXPECT_EQ(dm->dsTrStatus.FieldByName("StringsR").AsInteger(), 1);
    EXPECT_TRUE(host.TranslationLoaded);
    EXPECT_EQ(host.translationLoads, 1);
    for (int n = 0; n <= 3; ++n)
        EXPECT_EQ(host.GetProjectProperty(n), QStringLiteral("Yes")) << n;
    EXPECT_TRUE(QDir(folder + "/Translations/German/Website/Images").exists());
    EXPECT_EQ(ReadIniString(host.ini.IniFile, "Settings", "LastTranslationLanguageFile", ""), trFile);
}

TEST_F(TranslationTest, OldTemplateGainsColumnsAndWiderStrings)
{
    MakeLanguage("German", R"(
        DROP TABLE TranslatedPreCompile;
        ALTER TABLE TranslatedTopics DROP COLUMN CascadeLock; ALTER TABLE TranslatedPopups DROP COLUMN ExcludeEBook;
        ALTER TABLE TranslatedStrings DROP COLUMN CascadeLock;
        ALTER TABLE TranslatedStrings DROP COLUMN TranslatedString;
        ALTER TABLE TranslatedStrings ADD COLUMN TranslatedString TEXT(50) COLLATE NOCASE;
    )");
    ASSERT_TRUE(Open(file));
    dm->LoadTranslationLanguage("German");
    EXPECT_EQ(dm->dsTrSt.FieldByName("TranslatedString").Size(), 255);
    EXPECT_TRUE(dm->dbTr.TableExists("TranslatedPreCompile"));
    EXPECT_TRUE(dm->dsTrPre.Active());
    EXPECT_NE(dm->dsTrT.FindField("CascadeLock"), nullptr);
    bool found = false;
    for (const ColumnInfo &c : dm->dbTr.GetColumns("TranslatedPopups"))
        found = found || c.name == u"ExcludeEBook";
    EXPECT_TRUE(found);
}

TEST_F(TranslationTest, MissingDatabaseIsReportedAndNothingChanges)
{
    ASSERT_TRUE(Open(file));
    host.SetProjectProperty(pp::LastTranslationLanguage, "French");
    ScriptedAnswerer::Global().ExpectBox("[Tr] German.mdb", IDOK);
    dm->LoadTranslationLanguage("German");
    EXPECT_EQ(host.GetProjectProperty(pp::LastTranslationLanguage), QStringLiteral("French"));
    EXPECT_FALSE(dm->dbTr.Connected());

    dm->LoadTranslationLanguage("");
    EXPECT_FALSE(host.TranslationsEnabled);
}

TEST_F(TranslationTest, DeletingALanguageStaysInsideTheTranslationsFolder)
{
    MakeLanguage("German");
    ASSERT_TRUE(Open(file));
    dm->LoadTranslationLanguage("German");
    ASSERT_EQ(host.fldTrLanguage, QStringLiteral("German"));
    // A name that leaves the folder is refused and nothing is removed.
    const QString outside = WriteFile("keep.txt", "x");
    for (const char *bad : {"..", "../..", "German/../..", "a\\b", ""}) {
        ScriptedAnswerer::Global().ExpectBox("failed to be deleted", IDOK);
        dm->DeleteTrLanguage(QLatin1String(bad));
    }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(file));

    dm->DeleteTrLanguage("German");
    EXPECT_FALSE(QDir(folder + "/Translations/German").exists());
    EXPECT_TRUE(QDir(folder + "/Translations").exists());
    EXPECT_EQ(host.GetProjectProperty(pp::LastTranslationLanguage), QString());
    EXPECT_TRUE(host.fldTrLanguage.isEmpty());
    EXPECT_FALSE(dm->dbTr.Connected());
    EXPECT_FALSE(dm->dsTr.Locate("TrLanguage", "German"));
}

namespace {

const char *kOldTranslationTables = R"(
    CREATE TABLE TranslatedTopics (ID INTEGER, TrLanguage TEXT(100) COLLATE NOCASE, OriginalTitle TEXT(255) COLLATE NOCASE);
    CREATE TABLE TranslatedPopups (ID INTEGER, TrLanguage TEXT(100) COLLATE NOCASE);
    CREATE TABLE TranslatedRevisions (TrLanguage TEXT(100) COLLATE NOCASE, TrRevision TEXT(5) COLLATE NOCASE);
    CREATE TABLE TranslatedStatus (TrLanguage TEXT(100) COLLATE NOCASE);
    CREATE TABLE TranslatedWindows (ID INTEGER, TrLanguage TEXT(50) COLLATE NOCASE);
    CREATE TABLE TranslatedKeys (ID INTEGER, TrLanguage TEXT(100) COLLATE NOCASE);
    CREATE TABLE TranslatedKeysTopics (TrLanguage TEXT(100) COLLATE NOCASE);
    CREATE TABLE TranslatedDocumentation (TrLanguage TEXT(50) COLLATE NOCASE);
    CREATE TABLE TranslatedWebsite (TrLanguage TEXT(50) COLLATE NOCASE);
    CREATE TABLE TranslatedVariables (ID INTEGER, TrLanguage TEXT(100) COLLATE NOCASE);
    CREATE TABLE TranslatedStrings (ID INTEGER, TrLanguage TEXT(50) COLLATE NOCASE, StringID TEXT(255) COLLATE NOCASE);
    INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('Old', 'German'), ('Old', 'French');
    INSERT INTO TranslatedTopics VALUES (1, 'German', 'Eins'), (2, 'German', 'Zwei'), (1, 'French', 'Un');
    INSERT INTO TranslatedRevisions VALUES ('German', '1.0'), ('French', '1.0');
    INSERT INTO TranslatedStrings VALUES (1, 'German', 's1');
)";

} // namespace

TEST_F(DataTest, SplitMovesEachLanguageIntoItsOwnDatabase)
{
    host.ini.DirTemplates = test::TemplateFile("");
    const QString file = MakeProject("Old", QLatin1String(kOldTranslationTables));
    ScriptedAnswerer::Global().ExpectBox("Up until now", IDOK);
    ScriptedAnswerer::Global().ExpectBox("Do you wish to Split", IDYES);
    ScriptedAnswerer::Global().ExpectBox("completed successfully", IDOK);
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(dm->db.TableExists("TranslatedTopics"));
    EXPECT_TRUE(dm->db.TableExists("TranslatedProject"));
    const QString folder = QFileInfo(file).absolutePath();
    Connection german;
    german.Open(folder + "/Translations/German/[Old] German.mdb");
    EXPECT_EQ(german.Execute("UPDATE TranslatedTopics SET TrLanguage = TrLanguage"), 2);
    EXPECT_EQ(german.Execute("UPDATE TranslatedStrings SET TrLanguage = TrLanguage"), 1);
    EXPECT_EQ(german.Execute("UPDATE CheckProject SET Language = Language WHERE Project = 'Old' AND Language = 'German'"), 1);
    Connection french;
    french.Open(folder + "/Translations/French/[Old] French.mdb");
    EXPECT_EQ(french.Execute("UPDATE TranslatedTopics SET TrLanguage = TrLanguage"), 1);
    EXPECT_TRUE(BO_SPLIT_TR);
}

TEST_F(DataTest, SplitDeclinedOrBlockedLeavesTheProjectAsItWas)
{
    host.ini.DirTemplates = test::TemplateFile("");
    const QString file = MakeProject("Old", QLatin1String(kOldTranslationTables));
    ScriptedAnswerer::Global().ExpectBox("Up until now", IDOK);
    ScriptedAnswerer::Global().ExpectBox("Do you wish to Split", IDNO);
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(BO_SPLIT_TR);
    EXPECT_TRUE(dm->db.TableExists("TranslatedTopics"));
    dm->CloseProjectDatabase();

    // An existing language database is never replaced.
    BO_SPLIT_TR = true;
    const QString existing = QFileInfo(file).absolutePath() + "/Translations/French/[Old] French.mdb";
    QDir().mkpath(QFileInfo(existing).absolutePath());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious");
    f.close();
    ScriptedAnswerer::Global().ExpectBox("Up until now", IDOK);
    ScriptedAnswerer::Global().ExpectBox("Do you wish to Split", IDYES);
    ScriptedAnswerer::Global().ExpectBox("already exists", IDOK);
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(ReadFile(existing), QByteArray("precious"));
    EXPECT_TRUE(dm->db.TableExists("TranslatedTopics"));
    EXPECT_FALSE(QFile::exists(QFileInfo(file).absolutePath() + "/Translations/German/[Old] German.mdb"));
    EXPECT_FALSE(BO_SPLIT_TR);
    BO_SPLIT_TR = true;
}

TEST_F(DataTest, SecondModuleLookupsAndMissingFiles)
{
    ASSERT_TRUE(Open(MakeProject("Reg")));
    Tdm2 m2(*dm);
    EXPECT_EQ(m2.GetReferencedDataSet(5, true), nullptr);
    ScriptedAnswerer::Global().ExpectBox("Shutdown - no database - ", IDOK);
    EXPECT_FALSE(m2.OpenProjectDatabase(Dir() + "/none.mdb"));
    EXPECT_FALSE(m2.db2.Connected());

    const QString other = MakeProject("Other", "INSERT INTO Topics (Title) VALUES ('a'), ('b');");
    for (int i = 0; i < 12; ++i) {
        dm->dsRegister.Append();
        dm->dsRegister.FieldByName("FolderPath").SetAsString(QFileInfo(other).absolutePath() + "/");
        dm->dsRegister.FieldByName("FolderPath2").SetAsString(i == 1 ? QString("Missing.mdb") : QFileInfo(other).fileName());
        dm->dsRegister.Post();
    }
    ScriptedAnswerer::Global().ExpectBox("Referenced Project was not found", IDOK);
    ASSERT_TRUE(m2.OpenReferencedProjects());
    dm->dsRegister.First();
    const int firstId = dm->dsRegister.FieldByName("ID").AsInteger();
    DataSet *topics = m2.GetReferencedDataSet(firstId, true);
    ASSERT_NE(topics, nullptr);
    EXPECT_TRUE(topics->Active());
    EXPECT_EQ(topics->RecordCount(), 2);
    EXPECT_EQ(dm->dsRegister.FieldByName("AvailableTopics").AsInteger(), 2);
    EXPECT_EQ(dm->dsRegister.FieldByName("ReferencedProject").AsString(), QStringLiteral("Other"));
    dm->dsRegister.Last();
    EXPECT_EQ(m2.GetReferencedDataSet(dm->dsRegister.FieldByName("ID").AsInteger(), true), nullptr) << "only ten slots";
}

TEST_F(TranslationTest, DamagedTranslationDatabaseIsReportedAndKept)
{
    const QString f = folder + "/Translations/German/[Tr] German.mdb";
    QDir().mkpath(QFileInfo(f).absolutePath());
    const QByteArray junk = QByteArray("not a database at all ").repeated(500);
    QFile out(f);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(junk);
    out.close();
    ASSERT_TRUE(Open(file));
    ScriptedAnswerer::Global().ExpectBox("The Project did not open", IDOK);
    dm->LoadTranslationLanguage("German");
    EXPECT_FALSE(dm->dbTr.Connected());
    EXPECT_FALSE(host.TranslationLoaded);
    EXPECT_EQ(ReadFile(f), junk);
}
