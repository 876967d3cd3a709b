/*
 * Opens projects built from SQL in their old shapes and checks what the migration leaves in the
 * tables: pages, links, keywords, settings and variables. V2Test queues the expected message boxes
 * before it opens a project, because the migration runs inside that open. TrV2Test adds a second
 * database for a translation language, which is migrated by its own call once the project is open.
 * For both, a trigger that aborts one update shows that a failed run keeps the mark and the old
 * data, so that the run can be repeated.
 */
#include "MigrateFixture.h"

#include "data/migrate/qv_MigrateV2.h"
#include "data/qv_PropertyStore.h"
#include "platform/richtext/RVStream.h"
#include "platform/zip/Zip.h"

using namespace qv;
using qv::test::MigrateTest;
using qv::test::ScriptedAnswerer;

namespace {

// Old settings texts: n lines "L0" .. "L<n-1>".
QString OldSettings(int lines)
{
    QStringList l;
    for (int i = 0; i < lines; ++i)
        l << QStringLiteral("L%1").arg(i);
    // No line break follows the last line, so 8 gives exactly L0 to L7, and a value such as L7
    // found after the migration names the old line it came from.
    return l.join("\r\n");
}

// A version-2 project in the old shapes.
QString V2Project(int projectLines)
{
    // The three-argument arg() below fills all places in one pass. Topic 1 has 6 old setting lines
    // and two links; topics 2 and 3 are headings with 8 lines, the first without a context string.
    // With the popup's link back to intro there are three links in all.
    return QStringLiteral(R"(
        UPDATE Project SET Language = 'Migratev2', Properties = CAST('%1' AS BLOB);
        CREATE TABLE MigrateImages (ID INTEGER, ImageName TEXT, Alignment TEXT);
        CREATE TABLE MigrateObjects (ID INTEGER, ObjectType TEXT, Caption TEXT, Macro TEXT, Lines LONGTEXT);
        INSERT INTO Topics (ID, Title, ContextString, PageType, ParentID, Sequence, Rtf, RtfNonscroll, SearchKeys, Properties) VALUES
          (1, 'Intro', 'intro', 'T', 0, 1, '{\rtf1\ansi {\uldb Contents}{\v contents>main} and {\ul Note}{\v note_popup}}',
           '{\rtf1\ansi Intro heading}', 'Setup:Printer;Printing', CAST('%2' AS BLOB)),
          (2, 'Book', NULL, 'H', 0, 2, '{\rtf1\ansi kept}', NULL, 'Book', CAST('%3' AS BLOB)),
          (3, 'Chapter', 'chapter', 'H', 0, 3, '{\rtf1\ansi Chapter text}', NULL, NULL, CAST('%3' AS BLOB));
        INSERT INTO Popups (ID, Title, ContextString, Rtf) VALUES (1, 'Note', 'note_popup', '{\rtf1\ansi {\uldb Back}{\v intro}}');
        INSERT INTO Variables (Variable, ReplaceWith) VALUES ('Product', 'Quorvane');
    )")
        .arg(OldSettings(projectLines), OldSettings(6), OldSettings(8));
}

class V2Test : public MigrateTest {
protected:
    void SetUp() override
    {
        MigrateTest::SetUp();
        host.ini.DirSharedImages = Dir() + "/Shared";
        QDir().mkpath(host.ini.DirSharedImages);
        InstallMigrations(*dmod);
        ImportingWinHelp = false;
    }
    void TearDown() override
    {
        // Reset on both sides of a test, so that the one test that sets the flag cannot change how
        // the next project is migrated.
        ImportingWinHelp = false;
        MigrateTest::TearDown();
    }
    void OpenV2(const QString &sql)
    {
        // Answers must be queued before OpenProject, which shows the boxes while it runs.
        // ImportingWinHelp must also be set before this call, since it decides whether the closing
        // box is expected.
        ScriptedAnswerer::Global().ExpectBox("", IDOK); // the migration notice
        if (!ImportingWinHelp)
            ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Your Project has now been successfully migrated to v4. Thank you for your patience"), IDOK);
        OpenProject(sql);
    }
    RVDocument Page(const QString &column, int id)
    {
        // A column name cannot be a bound parameter, so it is joined into the text; the ID is
        // bound. The stored value is a zip entry that holds the RVF stream, hence the two steps to
        // read it.
        const QByteArray zipped = Scalar("select " + column + " from Topics where ID=:I", {{"I", id}}).toByteArray();
        return RVStream::ReadRVF(ZipUnpackEntry(zipped), RVStyle::MakeDefault());
    }
    TPropertyStore PageProps(int id)
    {
        TPropertyStore p;
        p.LoadFromUtf16(Scalar("select Properties from Topics where ID=:I", {{"I", id}}).toByteArray());
        return p;
    }
};

} // namespace

TEST_F(V2Test, ConvertsTheWholeProjectAndRemovesTheMarkLast)
{
    OpenV2(V2Project(30));
    EXPECT_EQ(Scalar("select Language from Project").toString(), "");
    // Topic 2 is left out because a heading without a context string keeps its old Rtf, as checked
    // below.
    EXPECT_EQ(Count("select count(*) from Topics where ID<>2 and (Rtf is not null and Rtf<>'')"), 0);
    EXPECT_EQ(Count("select count(*) from Topics where RtfNonscroll<>''"), 0);
    EXPECT_EQ(Count("select count(*) from Popups where Rtf<>''"), 0);
    EXPECT_EQ(Count("select count(*) from Links where LinkToCS like '%>%'"), 0);
    EXPECT_EQ(Scalar("select Rtf from Topics where ID=2").toString(), "{\\rtf1\\ansi kept}");
    // The old target 'contents>main' is split at the '>': the part before it becomes LinkToCS, the
    // part after it Window.
    EXPECT_EQ(Scalar("select Window from Links where LinkToCS='contents'").toString(), "main");
    EXPECT_EQ(Scalar("select LinkType from Links where LinkToCS='note_popup'").toString(), "P");
    // A link inside a popup has the popup's own context string as its source.
    EXPECT_EQ(Scalar("select LinkFromCS from Links where LinkToCS='intro'").toString(), "note_popup");

    const RVDocument intro = Page("RV", 1);
    EXPECT_EQ(intro.GetPlainText().trimmed(), "Contents and Note");
    EXPECT_FALSE(intro.GetPlainText().contains("[$"));
    EXPECT_EQ(Page("RVNonscroll", 1).GetPlainText().trimmed(), "Intro heading");

    // Page settings: 101 items, old lines 5..7 only with more than 6 old lines, 22 for headings.
    EXPECT_EQ(PageProps(1).Count(), 101);
    EXPECT_EQ(PageProps(1).Get(0), "N");
    // Topic 1 does have an old line L5, but with exactly 6 lines it falls short of the limit and
    // the setting stays empty. Topic 3 has 8 lines, so its L7 arrives.
    EXPECT_EQ(PageProps(1).Get(5), "");
    EXPECT_EQ(PageProps(3).Get(7), "L7");
    EXPECT_EQ(PageProps(3).Get(22), "Yes");
    EXPECT_EQ(PageProps(2).Get(22), ""); // a heading without a context string

    // Keywords, sorted.
    const int setup = Scalar("select ID from Keys where Keyword='Setup'").toInt();
    EXPECT_EQ(Scalar("select ParentID from Keys where Keyword='Printer'").toInt(), setup);
    EXPECT_EQ(Scalar("select Sequence from Keys where Keyword='Book'").toInt(), 1);
    // The top level is numbered from 1 in sorted order: Book 1, Printing 2, Setup 3. Printer is
    // not among them, as it sits below Setup.
    EXPECT_EQ(Scalar("select Sequence from Keys where Keyword='Setup'").toInt(), 3);
    // 'Setup:Printer;Printing' has two entries but names three keywords, and a row is expected for
    // each of the three.
    EXPECT_EQ(Count("select count(*) from KeysTopics where ContextString='intro'"), 3);

    EXPECT_TRUE(RVStream::IsRVF(Scalar("select ReplaceWith from Variables").toByteArray()));
    EXPECT_EQ(host.GetProjectProperty(0), "Yes");
    EXPECT_EQ(host.GetProjectProperty(7), "L7");
    EXPECT_EQ(host.GetProjectProperty(47), "L7");
    EXPECT_EQ(host.GetProjectProperty(29), "16777215");
    // Read back from the table, to show that the settings were saved and not only handed to host.
    TPropertyStore stored;
    stored.LoadFromUtf16(Scalar("select Properties from Project").toByteArray());
    EXPECT_EQ(stored.Get(49), "index.html");
}

TEST_F(V2Test, MissingOldSettingLinesAreSkippedOneByOne)
{
    OpenV2(V2Project(8)); // lines 0..7
    EXPECT_EQ(host.GetProjectProperty(7), "L7");
    EXPECT_EQ(host.GetProjectProperty(8), "");
    EXPECT_EQ(host.GetProjectProperty(26), "");
    EXPECT_EQ(host.GetProjectProperty(30), "Y");
    EXPECT_EQ(host.GetProjectProperty(49), "index.html");
    EXPECT_EQ(host.GetProjectProperty(58), "Y");
}

TEST_F(V2Test, ImportingWinHelpWritesNoDefaultsAndShowsNoClosingMessage)
{
    ImportingWinHelp = true;
    OpenV2(V2Project(30));
    EXPECT_EQ(Scalar("select Language from Project").toString(), "");
    // The same 30 old lines give "index.html" here in an ordinary migration, so the difference
    // comes from the flag alone.
    EXPECT_NE(host.GetProjectProperty(49), "index.html");
    // One box was shown, the notice; the closing message would make it two.
    EXPECT_EQ(ScriptedAnswerer::Global().Seen().size(), 1u);
}

TEST_F(V2Test, AFailedRunChangesNothingAndCanRunAgain)
{
    ScriptedAnswerer::Global().ExpectBox("", IDOK); // the migration notice
    ScriptedAnswerer::Global().ExpectBox("The Migration Failed with the following error: ", IDOK);
    // The trigger refuses the write of a popup's new page, so the run starts but cannot finish.
    // Links and keywords must then be empty again, whichever of them had been written before the
    // abort.
    OpenProject(V2Project(30) + "CREATE TRIGGER stop BEFORE UPDATE OF RV ON Popups BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    EXPECT_EQ(Scalar("select Language from Project").toString(), "Migratev2");
    EXPECT_EQ(Count("select count(*) from Links"), 0);
    EXPECT_EQ(Count("select count(*) from Keys"), 0);
    EXPECT_FALSE(Scalar("select Rtf from Topics where ID=1").toString().isEmpty());

    dm->db.Execute("DROP TRIGGER stop");
    // Only the closing box is queued: the migration is called directly here, not through
    // OpenProject, and gives no notice first.
    ScriptedAnswerer::Global().ExpectBox(FillPlaceholders(LoadStrW("IDS_MSG_MIGRATION_OK"), "Project"), IDOK);
    EXPECT_TRUE(MigrateDataFromV2(*dm));
    EXPECT_EQ(Scalar("select Language from Project").toString(), "");
    EXPECT_EQ(Count("select count(*) from Keys where Keyword='Printer'"), 1);
    // Two links from the page and one from the popup. Rows left over from the failed run would
    // raise the count.
    EXPECT_EQ(Count("select count(*) from Links"), 3);
    EXPECT_EQ(Page("RV", 1).GetPlainText().trimmed(), "Contents and Note");
}

// ---------------- translation languages ----------------

namespace {

class TrV2Test : public V2Test {
protected:
    void SetUp() override
    {
        V2Test::SetUp();
        // This project is already in the new shapes and lacks the Language mark, so no box is
        // queued for opening it. What is still to be migrated is the language, marked by
        // ImageIndex 47.
        OpenProject(R"(
            INSERT INTO TranslatedProject (Project, TrLanguage, ImageIndex) VALUES ('Old', 'German', 47);
            CREATE TABLE MigrateImages (ID INTEGER, ImageName TEXT, Alignment TEXT);
            CREATE TABLE MigrateObjects (ID INTEGER, ObjectType TEXT, Caption TEXT, Macro TEXT, Lines LONGTEXT);
            INSERT INTO Topics (ID, Title, ContextString, PageType, RV, RVNonscroll) VALUES (1, 'Intro', 'intro', 'T', X'0A0B', X'0C');
            INSERT INTO Popups (ID, Title, ContextString, RV) VALUES (1, 'Note', 'note', X'0D');
            INSERT INTO Keys (ID, Keyword, Sequence) VALUES (1, 'File', 1), (2, 'Edit', 2);
            INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('File', 'intro', 'Intro'), ('Edit', 'intro', 'Intro');
            INSERT INTO Windows (ID, Name, Title, HJump1Caption) VALUES (1, 'main', 'Main', NULL);
            INSERT INTO Variables (Variable, ReplaceWith) VALUES ('Product', X'0E');
        )");
        trFile = host.ini.CurrentProjectDataPath + "Translations/German/[Old] German.mdb";
        QDir().mkpath(QFileInfo(trFile).absolutePath());
        ASSERT_TRUE(QFile::copy(test::TemplateFile("TrMaster.mdb"), trFile));
        // QFile::copy also copies the permissions, so a read-only template would give a file that
        // the script below could not change.
        QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            // The block ends this connection before OpenTranslationDatabase opens the same file.
            Connection c;
            c.Open(trFile);
            // Topic 1 matches the project's page by ID; 7 and 8 have no page there. The three
            // differ in StatusIndex, and of the two keywords one is translated and one reads the
            // same in both languages.
            c.ExecuteScript(R"(
                INSERT INTO TranslatedTopics (ID, TrLanguage, TranslatedTitle, PageType, StatusIndex, Rtf, RtfNonscroll,
                                              OriginalSearchKeys, TranslatedSearchKeys) VALUES
                  (1, 'German', 'Einleitung', 'T', 2, '{\rtf1\ansi {\uldb Inhalt}{\v contents}}', '{\rtf1\ansi Kopf}', 'File; Edit', 'Datei; Edit'),
                  (7, 'German', 'Waise', 'T', 0, '{\rtf1\ansi {\uldb Weg}{\v away}}', NULL, NULL, NULL),
                  (8, 'German', 'Halb', 'T', 1, '{\rtf1\ansi x}', NULL, NULL, NULL);
                INSERT INTO TranslatedPopups (ID, TrLanguage, TranslatedTitle, Rtf) VALUES (1, 'German', 'Notiz', '{\rtf1\ansi Notiz}');
                INSERT INTO TranslatedVariables (TrLanguage, Variable, ReplaceWithTranslated) VALUES ('German', 'Product', 'Quorvane DE');
            )");
        }
        ASSERT_TRUE(dm->OpenTranslationDatabase(trFile));
    }
    QVariant Tr(const QString &sql)
    {
        DataSet d(&dm->dbTr);
        d.SetCommandText(sql);
        d.Open();
        // A query without rows gives an invalid QVariant, which reads as 0 or as empty text. To
        // prove that a row exists, count rows instead.
        return d.IsEmpty() ? QVariant() : d.Fields(0).Value();
    }
    QString trFile;
};

} // namespace

TEST_F(TrV2Test, ConvertsTheLanguageAndRemovesItsMark)
{
    ScriptedAnswerer::Global().ExpectBox(FillPlaceholders(LoadStrW("IDS_MSG_MIGRATION_OK"), "TRANSLATION"), IDOK);
    ASSERT_TRUE(MigrateTranslationLanguageDataFromV2(*dm, "German"));
    EXPECT_EQ(Scalar("select ImageIndex from TranslatedProject where TrLanguage='German'").toInt(), 0);
    EXPECT_EQ(Tr("select count(*) from TranslatedKeys").toInt(), 2);
    EXPECT_EQ(Tr("select TrRevision from TranslatedKeys where ID=2").toString(), "1.0");
    EXPECT_EQ(Tr("select KeywordTranslated from TranslatedKeys where ID=1").toString(), "Datei");
    EXPECT_EQ(Tr("select StatusIndex from TranslatedKeys where ID=1").toInt(), 2);
    EXPECT_EQ(Tr("select KeywordTranslated from TranslatedKeys where ID=2").toString(), "Edit");
    EXPECT_EQ(Tr("select count(*) from TranslatedKeysTopics").toInt(), 2);
    EXPECT_EQ(Tr("select OriginalTitle from TranslatedWindows where ID=1").toString(), "Main");
    EXPECT_EQ(Tr("select count(*) from TranslatedTopics where Rtf<>'' or RtfNonscroll<>''").toInt(), 0);
    // The project's RV is copied over byte for byte and not parsed, which is why two arbitrary
    // bytes will do as a page.
    EXPECT_EQ(Tr("select RVOriginal from TranslatedTopics where ID=1").toByteArray(), QByteArray("\x0A\x0B"));
    EXPECT_EQ(Tr("select RVOriginal from TranslatedPopups where ID=1").toByteArray(), QByteArray("\x0D"));
    const RVDocument page =
        RVStream::ReadRVF(ZipUnpackEntry(Tr("select RVTranslation from TranslatedTopics where ID=1").toByteArray()), RVStyle::MakeDefault());
    EXPECT_EQ(page.GetPlainText().trimmed(), "Inhalt");
    // The translated row has no context string of its own here; the source is that of the
    // project's page with the same ID.
    EXPECT_EQ(Scalar("select LinkFromCS from Links where LinkToCS='contents'").toString(), "intro");
    // Topic 7 has no such page, so its link is stored with an empty source. It is the second of
    // the two links counted in the next test.
    EXPECT_EQ(Scalar("select LinkFromCS from Links where LinkToCS='away'").toString(), "");
    EXPECT_TRUE(RVStream::IsRVF(Tr("select ReplaceWithTranslated from TranslatedVariables").toByteArray()));
    EXPECT_EQ(Tr("select ReplaceWithOriginal from TranslatedVariables").toByteArray(), QByteArray("\x0E"));
    // The topics have StatusIndex 2, 0 and 1, so each of the three columns counts one.
    EXPECT_EQ(Tr("select TopicsR from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select TopicsA from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select TopicsG from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Tr("select IndexG from TranslatedStatus").toInt(), 1);
}

TEST_F(TrV2Test, AFailedRunLeavesTheMarkAndASecondRunDuplicatesNothing)
{
    // The abort comes in the translation database, yet Links belongs to the project's. Both must
    // be rolled back, or the second run would add its links to those of the first.
    dm->dbTr.ExecuteScript("CREATE TRIGGER stop BEFORE UPDATE OF RVTranslation ON TranslatedPopups BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ScriptedAnswerer::Global().ExpectBox("The MigrateTranslationLanguageDataFromV2 Failed with the following error: ", IDOK);
    EXPECT_FALSE(MigrateTranslationLanguageDataFromV2(*dm, "German"));
    EXPECT_EQ(Scalar("select ImageIndex from TranslatedProject where TrLanguage='German'").toInt(), 47);
    EXPECT_EQ(Tr("select count(*) from TranslatedKeys").toInt(), 0);
    EXPECT_EQ(Tr("select count(*) from TranslatedStatus").toInt(), 0);
    EXPECT_EQ(Count("select count(*) from Links"), 0);
    EXPECT_FALSE(Tr("select Rtf from TranslatedTopics where ID=1").toString().isEmpty());

    dm->dbTr.Execute("DROP TRIGGER stop");
    ScriptedAnswerer::Global().ExpectBox(FillPlaceholders(LoadStrW("IDS_MSG_MIGRATION_OK"), "TRANSLATION"), IDOK);
    ASSERT_TRUE(MigrateTranslationLanguageDataFromV2(*dm, "German"));
    EXPECT_EQ(Tr("select count(*) from TranslatedKeys").toInt(), 2);
    EXPECT_EQ(Tr("select count(*) from TranslatedWindows").toInt(), 1);
    EXPECT_EQ(Tr("select count(*) from TranslatedStatus").toInt(), 1);
    EXPECT_EQ(Count("select count(*) from Links"), 2);
}
