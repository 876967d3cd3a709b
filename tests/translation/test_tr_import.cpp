// Import from Translator: return packages made by the return package writer from a changed
// copy of the author's translation, imported back and compared with sqlite3; damaged and
// foreign packages refused before anything is written; the backup before an XML import.

#include "TrExchangeFixture.h"

#include "common/qv_Progress.h"
#include "platform/zip/Zip.h"
#include "translation/qv_TrImport.h"
#include "translation/qv_TrReturnPackage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace qv::test {
namespace {

// Takes the main window's place for the dialog and notes what it is asked to do. A refused import
// can be told by Reloaded staying empty.
class TrWindow : public TTrImportWindow {
public:
    void ReloadTranslationLanguage(const QString &language) override { Reloaded << language; }
    void ImportXMLTranslation(TfrmTrImport &) override { ++XmlImports; }
    QStringList Reloaded;
    int XmlImports = 0;
};

// Packages are made from a copy of the author's database and imported into the database itself.
// Dump and Value read that file with the sqlite3 tool, so the tests compare what the import
// stored.
class TrImportTest : public TrExchangeTest {
protected:
    void SetUp() override
    {
        TrExchangeTest::SetUp();
        OpenPackage();
        // The global settings pointer is kept and pointed at the fixture's own settings. TearDown
        // puts it back, since it would otherwise point into a fixture that no longer exists.
        savedIni = kxIni;
        kxIni = &host.ini;
        SetProjectNameSource([] { return QStringLiteral("Manual"); });
        // The import, backup and XML import folders used by these tests all lie below this
        // language folder.
        host.ini.CurrentTrProjectDataPath = host.ini.CurrentProjectDataPath + QStringLiteral("Translations/French");
        QDir().mkpath(host.ini.CurrentTrProjectDataPath);
        author = dm->CurrentProjectFile();
    }
    void TearDown() override
    {
        SetProjectNameSource({});
        kxIni = savedIni;
        TrExchangeTest::TearDown();
    }

    // The translator's copy of the author's translation, changed by sql, sent back as a zip.
    QString ReturnPackage(const QString &sql, const QString &revision = {}, const QString &name = QStringLiteral("return.zip"))
    {
        const QString translator = PathOf(QStringLiteral("translator.mdb"));
        // QFile::copy does not overwrite, so the copy of an earlier call has to go first. The same
        // holds for the work database below.
        QFile::remove(translator);
        EXPECT_TRUE(QFile::copy(author, translator));
        Connection t;
        t.Open(translator);
        // The changes are made in the copy, so the author's database still has its old texts when
        // the import starts.
        if (!sql.isEmpty())
            t.ExecuteScript(sql);
        const QString folder = PathOf(QStringLiteral("send"));
        QDir().mkpath(folder);
        const QString work = folder + QStringLiteral("/MasterImport.mdb");
        QFile::remove(work);
        EXPECT_TRUE(QFile::copy(TemplateFile("MasterImport.mdb"), work));
        // The copy takes over the template's permissions. Should the template be read-only, the
        // work database could not be written without this.
        QFile(work).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            // The block ends the writer and its connection before the file is zipped, so the zip
            // holds the finished database.
            Connection w;
            w.Open(work);
            // With an empty revision all the translated texts are packed. With one, such as 2.0,
            // only a part of the topics and keywords is, while the documentation and project texts
            // go along all the same.
            TTrReturnPackageWriter writer(QStringLiteral("French"), revision, t, w);
            writer.Log = [](const QString &) {};
            writer.PrepareTemplate();
            writer.CopyTables();
        }
        t.Close();
        const QString zip = PathOf(name);
        ZipFiles(folder, {QStringLiteral("MasterImport.mdb")}, zip);
        // The unpacked database stays in the send folder, where other tests take it to build
        // packages of their own.
        return zip;
    }
    std::unique_ptr<TfrmTrImport> Form(const QString &zip)
    {
        auto f = std::make_unique<TfrmTrImport>(main, window);
        f->show();
        QCoreApplication::processEvents();
        // Both boxes are set, because a box set by code does not switch the other one off. The
        // package branch is thus chosen whatever the stored settings say.
        f->xbxTAImport->setChecked(true);
        f->xbxImportXml->setChecked(false);
        f->fldFilename->setText(zip);
        return f;
    }
    // The whole database as SQL text. Comparing two of them shows a change in any table, including
    // those a test does not think of.
    QString Dump() { return Sqlite(author, QStringLiteral(".dump")); }
    QString Value(const QString &sql) { return Sqlite(author, sql); }
    // The package database is unpacked here for the import. It is gone after a success or a
    // refusal and stays after a cancel.
    QString Work() const { return host.ini.CurrentTrProjectDataPath + QStringLiteral("/Import/MasterImport.mdb"); }
    // A zip made by Python's zipfile with members (name, bytes) in order.
    QString PyZip(const QString &name, const QList<QPair<QString, QString>> &members)
    {
        // Python writes the members in the given order and under the given names, even a name in
        // the wrong case or one with folder steps in it, which the tests of odd packages need.
        const QString zip = PathOf(name);
        QString script = QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n");
        for (const auto &[member, source] : members)
            script += QStringLiteral("z.write(%1, %2)\n").arg(PyQuote(source), PyQuote(member));
        script += QStringLiteral("z.close()\n");
        Run(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip});
        return zip;
    }
    static QString PyQuote(const QString &s)
    {
        QString q = s;
        // Backslashes are doubled first. The other way round, the ones put before the quotes would
        // be doubled too and the quotes would end the string.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    }

    TIniSettings *savedIni = nullptr;
    TrWindow window;
    QString author;
};

// The texts carry the row's ID, so topic 4 becomes Titre 4, and the blobs differ from column to
// column, so a value in the wrong place shows. The statuses differ between tables for the sake of
// the counters. The original title, the keyword-page links and the new revision are changed as
// well, although the import must not take them over.
const char *const kChanges =
    "UPDATE TranslatedTopics SET TranslatedTitle = 'Titre ' || ID, RVTranslation = x'AA01', RVNonscrollTranslation = x'BB02', "
    "TrRevision = '2.5', StatusIndex = 2, OriginalTitle = 'changed by the translator' WHERE TrLanguage = 'French';"
    "UPDATE TranslatedPopups SET TranslatedTitle = 'Bulle ' || ID, RVTranslation = x'CC03', StatusIndex = 0 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedKeys SET KeywordTranslated = 'clé ' || ID, StatusIndex = 1 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedStrings SET TranslatedString = 'chaîne ' || ID, StatusIndex = 2 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedVariables SET ReplaceWithTranslated = x'DD04', StatusIndex = 3 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedWindows SET TranslatedTitle = 'Fenêtre', TranslatedHJump1Caption = 'Un', StatusIndex = 2 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedDocumentation SET TOCTitleTranslated = 'Sommaire', HeaderTranslated = x'EE05', MiscStatusIndex = 2 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedWebsite SET TitleTextTranslated = 'Site web', TopStatusIndex = 2 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedProject SET TranslatedHelpTitle = 'Manuel', TranslatedCopyright = '(c) moi' WHERE TrLanguage = 'French';"
    "UPDATE TranslatedStatus SET GeneralTitles = 2 WHERE TrLanguage = 'French';"
    "UPDATE TranslatedKeysTopics SET KeywordTranslated = 'ignored' WHERE TrLanguage = 'French';"
    "INSERT INTO TranslatedRevisions (TrLanguage, TrRevision) VALUES ('French', '2.5');";

TEST_F(TrImportTest, ARoundTripBringsBackTheTranslatedTextsRevisionsAndStatusesAndNothingElse)
{
    // The counts are taken before the import. The package has one revision row more than the
    // author, and that row must not arrive.
    const QString counts = Value(QStringLiteral("select (select count(*) from TranslatedTopics) || ',' || (select count(*) from TranslatedRevisions)"));
    const QString zip = ReturnPackage(QString::fromUtf8(kChanges));
    LogCapture log;
    auto f = Form(zip);
    answers.ExpectBox(QStringLiteral("The Translation has been successfully imported."), IDOK, QStringLiteral("Warning"));
    f->btnOKClick();
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(window.Reloaded, QStringList{QStringLiteral("French")});
    // After a success the unpacked database is removed from the import folder.
    EXPECT_FALSE(QFile::exists(Work()));
    // Title at the end is the author's own original title: the translator's change to that column
    // is in the package and is not taken over.
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle || '|' || hex(RVTranslation) || '|' || hex(RVNonscrollTranslation) || '|' || "
                                   "TrRevision || '|' || StatusIndex || '|' || OriginalTitle from TranslatedTopics where TrLanguage='French' and ID=4")),
              QStringLiteral("Titre 4|AA01|BB02|2.5|2|Title"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle || '|' || hex(RVTranslation) || '|' || StatusIndex from TranslatedPopups where TrLanguage='French' and ID=2")),
              QStringLiteral("Bulle 2|CC03|0"));
    EXPECT_EQ(Value(QStringLiteral("select KeywordTranslated from TranslatedKeys where TrLanguage='French' and ID=1")), QStringLiteral("clé 1"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedString from TranslatedStrings where TrLanguage='French' and ID=3")), QStringLiteral("chaîne 3"));
    EXPECT_EQ(Value(QStringLiteral("select hex(ReplaceWithTranslated) from TranslatedVariables where TrLanguage='French' and ID=1")), QStringLiteral("DD04"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle || '|' || TranslatedHJump1Caption from TranslatedWindows where TrLanguage='French' and ID=1")),
              QStringLiteral("Fenêtre|Un"));
    EXPECT_EQ(Value(QStringLiteral("select TOCTitleTranslated || '|' || hex(HeaderTranslated) || '|' || MiscStatusIndex from TranslatedDocumentation where TrLanguage='French'")),
              QStringLiteral("Sommaire|EE05|2"));
    EXPECT_EQ(Value(QStringLiteral("select TitleTextTranslated || '|' || TopStatusIndex from TranslatedWebsite where TrLanguage='French'")),
              QStringLiteral("Site web|2"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedHelpTitle || '|' || TranslatedCopyright from TranslatedProject where TrLanguage='French'")),
              QStringLiteral("Manuel|(c) moi"));
    // Keyword-page links, the other language, the row counts and the revisions stay.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TranslatedKeysTopics where KeywordTranslated='ignored'")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedTitle from TranslatedTopics where TrLanguage='German' and ID=1")), QStringLiteral("German title 1"));
    EXPECT_EQ(Value(QStringLiteral("select (select count(*) from TranslatedTopics) || ',' || (select count(*) from TranslatedRevisions)")), counts);
    // The counters are the rows' statuses; a status 3 counts nowhere.
    EXPECT_EQ(Value(QStringLiteral("select TopicsR || TopicsA || TopicsG || ',' || PopupsR || PopupsA || PopupsG || ',' || IndexR || IndexA || IndexG || ',' || "
                                   "StringsR || StringsA || StringsG || ',' || VR || VA || VG || ',' || WR || WA || WG || ',' || GeneralTitles "
                                   "from TranslatedStatus where TrLanguage='French'")),
              QStringLiteral("006,600,060,006,000,006,2"));
    // One message for each of the six groups of counters.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Status Index Count Refreshed.")).size(), 6);
    EXPECT_TRUE(log.Contains(QStringLiteral("Forcing Refresh of Topics Status Index Count.")));
    EXPECT_TRUE(log.Contains(QStringLiteral("IMPORT TranslatedString FieldSize=255")));
}

TEST_F(TrImportTest, ARevisionPackageUpdatesOnlyItsRowsAndAPageGoneSinceTheExportIsNamedOnce)
{
    // The added statement runs after the others, which have set every French topic to 2.5, so
    // topics 2 and 5 are the only French ones with revision 2.0.
    const QString zip = ReturnPackage(QString::fromUtf8(kChanges) + QStringLiteral("UPDATE TranslatedTopics SET TrRevision = '2.0' WHERE ID IN (2, 5);"),
                                      QStringLiteral("2.0"));
    // Deleted only after the package was made, so the package still brings topic 5 and the import
    // finds no row for it.
    dm->db.Execute(QStringLiteral("DELETE FROM TranslatedTopics WHERE TrLanguage='French' AND ID=5"));
    // A window is deleted as well, yet no box is expected for it: the two boxes below are all that
    // appear.
    dm->db.Execute(QStringLiteral("DELETE FROM TranslatedWindows WHERE TrLanguage='French' AND ID=5"));
    auto f = Form(zip);
    answers.ExpectBox(QStringLiteral("The imported Topic no longer exists Titre 5"), IDOK, QStringLiteral("Warning"));
    answers.ExpectBox(QStringLiteral("successfully imported"), IDOK);
    f->btnOKClick();
    // A topic that is gone does not make the import fail. It is named, passed over, and the rest
    // is imported.
    EXPECT_EQ(f->result(), mrOk);
    // Revision "2.0" holds topics 2 and 5 (gone); the others keep their texts.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID || '=' || TranslatedTitle, ';') from TranslatedTopics where TrLanguage='French'")),
              QStringLiteral("1=French title 1;2=Titre 2;3=French title 3;4=French title 4;6=French title 6"));
    // Rows 2 and 5 alone have the new keyword. Keyword 5 is updated although topic 5 no longer
    // exists.
    EXPECT_EQ(Value(QStringLiteral("select group_concat(ID, ',') from TranslatedKeys where TrLanguage='French' and KeywordTranslated like 'clé%'")),
              QStringLiteral("2,5"));
    EXPECT_EQ(Value(QStringLiteral("select TOCTitleTranslated from TranslatedDocumentation where TrLanguage='French'")), QStringLiteral("Sommaire"));
    EXPECT_EQ(Value(QStringLiteral("select TranslatedHelpTitle from TranslatedProject where TrLanguage='French'")), QStringLiteral("Manuel"));
}

TEST_F(TrImportTest, RefusalsChangeNothing)
{
    const QString good = ReturnPackage(QString::fromUtf8(kChanges));
    const QString db = PathOf(QStringLiteral("send/MasterImport.mdb"));
    const QString other = PathOf(QStringLiteral("other.mdb"));
    // Builds a package that differs from a good one by a single statement, so the refusal can have
    // no other cause. The same scratch file serves every variant, as each is zipped before the
    // next is made.
    const auto variant = [&](const QString &name, const QString &sql) {
        QFile::remove(other);
        QFile::copy(db, other);
        QFile(other).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Sqlite(other, sql);
        return PyZip(name, {{QStringLiteral("MasterImport.mdb"), other}});
    };
    QByteArray bytes;
    {
        QFile g(good);
        g.open(QIODevice::ReadOnly);
        bytes = g.readAll();
    }
    // A zip has its directory at the end, so the first half begins like a proper zip but cannot be
    // listed.
    const QString cut = WriteFile(QStringLiteral("cut.zip"), bytes.left(bytes.size() / 2));
    const QString notZip = WriteFile(QStringLiteral("not.zip"), "just some text");
    const QString text = WriteFile(QStringLiteral("text.mdb"), "not a database at all, only text");
    // This text has 4096 bytes, enough for a small database, so it has to be refused for its
    // contents. The shorter text above has 32 bytes and is refused for its size, which the message
    // names.
    const QString bigText = WriteFile(QStringLiteral("bigtext.mdb"), QByteArray(4096, 't'));
    // Each case has a name for the trace, the package to enter and a part of the expected message.
    // The images case has the right database as its second member and is still refused, as is the
    // name in lower case: the first member has to be called MasterImport.mdb, letter for letter.
    struct Case {
        const char *name;
        QString zip;
        QString box;
    } cases[] = {
        {"empty field", QString(), QStringLiteral("Please select the zip file name your Translator has sent you")},
        {"missing file", PathOf(QStringLiteral("none.zip")), QStringLiteral("The file you entered does not exist")},
        {"lower-case member", PyZip(QStringLiteral("lower.zip"), {{QStringLiteral("masterimport.mdb"), db}}),
         QStringLiteral("was not created using the Send To Customer feature")},
        {"images first", PyZip(QStringLiteral("images.zip"), {{QStringLiteral("Images.zip"), good}, {QStringLiteral("MasterImport.mdb"), db}}),
         QStringLiteral("was not created using the Send To Customer feature")},
        {"no member", PyZip(QStringLiteral("empty.zip"), {}), QStringLiteral("The Import file was not found.")},
        {"not a zip", notZip, QStringLiteral("The Import Failed with an unexpected problem")},
        {"truncated zip", cut, QStringLiteral("The Import Failed with an unexpected problem")},
        // Not a database: told so, never as a project that did not open or is locked.
        {"not a database", PyZip(QStringLiteral("text.zip"), {{QStringLiteral("MasterImport.mdb"), text}}),
         QStringLiteral("The file you entered is not a return package: \"MasterImport.mdb\" holds 32 bytes, too few for a database.")},
        {"text of a database's size", PyZip(QStringLiteral("text2.zip"), {{QStringLiteral("MasterImport.mdb"), bigText}}),
         QStringLiteral("The file you entered is not a return package: \"MasterImport.mdb\" in it is not a database.")},
        {"no windows table", variant(QStringLiteral("nowin.zip"), QStringLiteral("DROP TABLE TranslatedWindows")),
         QStringLiteral("The translation package lacks TranslatedWindows")},
        {"no revision column", variant(QStringLiteral("nocol.zip"), QStringLiteral("ALTER TABLE TranslatedTopics DROP COLUMN TrRevision")),
         QStringLiteral("lacks TranslatedTopics.TrRevision")},
        {"another project", variant(QStringLiteral("other.zip"), QStringLiteral("UPDATE TranslatedProject SET Project='Other'")),
         QStringLiteral("The Import is for a Project called: Other")},
        {"another language", variant(QStringLiteral("german.zip"), QStringLiteral("UPDATE TranslatedProject SET TrLanguage='German'")),
         QStringLiteral("The Import is for a Language called: German")},
    };
    // Taken once before the first case. A change left by any refusal would also show in the cases
    // after it.
    const QString before = Dump();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Form(c.zip);
        answers.ExpectBox(c.box, IDOK, QStringLiteral("Warning"));
        f->btnOKClick();
        // Checked in every round, so a message that did not appear is reported under its own case
        // and cannot be used up by the next.
        answers.VerifyAllUsed();
        EXPECT_NE(f->result(), mrOk);
        EXPECT_EQ(Dump(), before);
        EXPECT_TRUE(window.Reloaded.isEmpty());
        // Nothing refused stays in the import folder.
        EXPECT_TRUE(QDir(host.ini.CurrentTrProjectDataPath + QStringLiteral("/Import")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(TrImportTest, OnlyThePackageDatabaseIsExtractedIntoTheImportFolder)
{
    // The returned zip is not needed here, only the database that this call leaves in the send
    // folder.
    ReturnPackage(QString::fromUtf8(kChanges));
    // The second member's name climbs two folders up. Unpacked under its own name it would land
    // outside the import folder.
    const QString zip = PyZip(QStringLiteral("evil.zip"), {{QStringLiteral("MasterImport.mdb"), PathOf(QStringLiteral("send/MasterImport.mdb"))},
                                                          {QStringLiteral("../../evil.mdb"), PathOf(QStringLiteral("send/MasterImport.mdb"))}});
    // A refusal after the extraction shows what was extracted: the work database alone, then gone.
    host.fldProject = QStringLiteral("Elsewhere");
    auto f = Form(zip);
    answers.ExpectBox(QStringLiteral("The Import is for a Project called: Manual"), IDOK);
    LogCapture log;
    f->btnOKClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("Unzipped ") + host.ini.CurrentTrProjectDataPath + QStringLiteral("/Import/MasterImport.mdb")));
    EXPECT_TRUE(QDir(host.ini.CurrentTrProjectDataPath + QStringLiteral("/Import")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Two steps up from French/Import is the Translations folder, where this looks. The next line
    // looks one step up, in the folder of the language.
    EXPECT_FALSE(QFile::exists(host.ini.CurrentTrProjectDataPath + QStringLiteral("/../evil.mdb")));
    EXPECT_FALSE(QFile::exists(host.ini.CurrentTrProjectDataPath + QStringLiteral("/evil.mdb")));
}

TEST_F(TrImportTest, CancelAtTheThirdTopicKeepsTheTablesBeforeItAndTheNextImportReplacesTheWorkDatabase)
{
    const QString zip = ReturnPackage(QString::fromUtf8(kChanges));
    auto f = Form(zip);
    int topics = 0;
    // The hook runs for each row with the progress box and the row's text. Only texts beginning
    // with Titre are counted, as the count goes up only when the first condition holds, and the
    // third of them presses Cancel.
    f->OnPackageRow = [&](QWidget &box, const QString &status) {
        if (status.startsWith(QStringLiteral("Titre ")) && ++topics == 3)
            static_cast<TfrmProgress &>(box).btnCancelCompile->click();
    };
    LogCapture log;
    f->btnOKClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("USER PRESSED CANCEL on Progress screen")));
    EXPECT_NE(f->result(), mrOk);
    // A cancel leaves the unpacked database where it is, so the second import below meets an old
    // file in its way.
    EXPECT_TRUE(QFile::exists(Work()));
    // The strings are imported before the topics, so they are stored, and their counter already
    // says 6. A cancel does not take back finished tables.
    EXPECT_EQ(Value(QStringLiteral("select TranslatedString from TranslatedStrings where TrLanguage='French' and ID=1")), QStringLiteral("chaîne 1"));
    EXPECT_EQ(Value(QStringLiteral("select StringsG from TranslatedStatus where TrLanguage='French'")), QStringLiteral("6"));
    // Two and not three: the hook runs before its row is written, so the topic at which Cancel was
    // pressed keeps its old text.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TranslatedTopics where TrLanguage='French' and TranslatedTitle like 'Titre%'")),
              QStringLiteral("2"));
    // The variables come after the topics and have not been reached.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TranslatedVariables where TrLanguage='French' and hex(ReplaceWithTranslated)='DD04'")),
              QStringLiteral("0"));

    // The hook would count on, so it is removed. The same dialog then imports the same package to
    // the end.
    f->OnPackageRow = {};
    answers.ExpectBox(QStringLiteral("successfully imported"), IDOK);
    f->btnOKClick();
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from TranslatedTopics where TrLanguage='French' and TranslatedTitle like 'Titre%'")),
              QStringLiteral("6"));
}

TEST_F(TrImportTest, TheDialogFollowsItsSettingsAndThePairOfBoxes)
{
    // The two stored settings and what the dialog makes of them: the first chooses between package
    // and XML, the second between a single zip and a folder.
    struct Case {
        const char *name;
        int fromXml, singleZip;
        bool package, zipChosen;
    } cases[] = {
        {"package, zip", 0, 1, true, true},
        {"xml, zip", 1, 1, false, true},
        {"xml, folder", 1, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written before the dialog is made, since it takes them over when it
        // opens. The first is a setting of the project, the second belongs to the ini file.
        WriteProjectSettingInteger(QStringLiteral("XML Preferences"), QStringLiteral("ImportTrFromXML"), c.fromXml);
        WriteIniInteger(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("ImportTrFromXMLSingleZip"), c.singleZip);
        TfrmTrImport f(main, window);
        f.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Import from Translator"));
        EXPECT_EQ(f.xbxTAImport->isChecked(), c.package);
        EXPECT_EQ(f.xbxImportXml->isChecked(), !c.package);
        EXPECT_EQ(f.fldFilename->isEnabled(), c.package);
        EXPECT_EQ(f.fldXmlZipFile->isEnabled(), !c.package);
        EXPECT_EQ(f.xbxQVVD->isChecked(), c.zipChosen);
        EXPECT_TRUE(f.xbxBackup->isChecked());
        // The caption's width and 22 at least, and never less than the box's text needs.
        EXPECT_GE(f.xbxTAImport->width(), QFontMetrics(f.font()).horizontalAdvance(f.xbxTAImport->text()) + 22);
        EXPECT_GE(f.xbxTAImport->width(), f.xbxTAImport->sizeHint().width());
    }
    // Set back to 0, so that the next dialog opens with the package branch chosen.
    WriteProjectSettingInteger(QStringLiteral("XML Preferences"), QStringLiteral("ImportTrFromXML"), 0);
    TfrmTrImport f(main, window);
    f.show();
    QCoreApplication::processEvents();
    // A click counts only with the focus.
    f.xbxImportXml->setChecked(true);
    // Without the focus the handler leaves the other box alone, so for the moment both are
    // checked.
    f.xbxImportXmlClick();
    EXPECT_TRUE(f.xbxTAImport->isChecked());
    f.xbxImportXml->setFocus();
    f.xbxImportXmlClick();
    EXPECT_FALSE(f.xbxTAImport->isChecked());
    EXPECT_FALSE(f.fldFilename->isEnabled());
    f.xbxImportXml->setChecked(false);
    f.xbxBackup->setChecked(false);
    // The package box was switched off above and the XML box has just been unchecked. With neither
    // chosen, OK asks for a choice and imports nothing.
    answers.ExpectBox(QStringLiteral("Please choose to either Import from the Verdanel or from XML files. Thank you."), IDOK);
    f.btnOKClick();
    // The default of 7 is a value no box can store, so the 0 proves that the setting was written,
    // even though this OK led to no import.
    EXPECT_EQ(ReadIniInteger(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("ImportTrAutoBackup"), 7), 0);
    f.xbxImportXml->setChecked(true);
    // Now the XML branch is chosen and the backup box is still unchecked. OK passes the work on to
    // the window and stores the chosen branch for the next time.
    f.btnOKClick();
    EXPECT_EQ(window.XmlImports, 1);
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("XML Preferences"), QStringLiteral("ImportTrFromXML"), 7), 1);

    // The browse button of the package field opens the file dialog in the import folder.
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &d) {
        auto &fd = static_cast<QFileDialog &>(d);
        EXPECT_EQ(QDir(fd.directory()).absolutePath(), QDir(f.ImportFolder()).absolutePath());
        // The author's database serves only as a file that exists and can be picked. Nothing is
        // imported from it.
        fd.selectFile(author);
        return int(mrOk);
    });
    // The folder has to exist for the dialog to start in it. This button's folder is made by the
    // test, while the next button makes its own.
    QDir().mkpath(f.ImportFolder());
    f.fldFilenameButtonClick();
    EXPECT_EQ(f.fldFilename->text(), author);
    // The XML zip's button starts in the language's XML import folder, made when missing.
    const QString xmlImport = host.ini.CurrentProjectDataPath + QStringLiteral("Translations/French/XML Import");
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &d) {
        auto &fd = static_cast<QFileDialog &>(d);
        EXPECT_EQ(QDir(fd.directory()).absolutePath(), QDir(xmlImport).absolutePath());
        fd.selectFile(author);
        return int(mrOk);
    });
    f.fldXmlZipFileButtonClick();
    EXPECT_TRUE(QFileInfo(xmlImport).isDir());
    EXPECT_EQ(f.fldXmlZipFile->text(), author);
    // The folder button starts in the folder the field names.
    f.fldXmlFolder->setText(xmlImport);
    answers.ExpectDialog(QStringLiteral("BrowseForFolder"), [&](QDialog &d) {
        auto &fd = static_cast<QFileDialog &>(d);
        EXPECT_EQ(QDir(fd.directory()).absolutePath(), QDir(xmlImport).absolutePath());
        fd.selectFile(host.ini.CurrentProjectDataPath);
        return int(mrOk);
    });
    f.fldXmlFolderButtonClick();
    // Only checks that the chosen folder reached the field, not in which form its path is written.
    EXPECT_FALSE(f.fldXmlFolder->text().isEmpty());
}

TEST_F(TrImportTest, TheBackupHoldsTheLanguageDatabaseUnderANameWithoutSeparatorsAndKeepsAnEarlierOne)
{
    const QString trData = host.ini.CurrentTrProjectDataPath;
    const QString zip = BackupTranslationDatabase(trData, QStringLiteral("French"), author);
    // completeBaseName takes off only the last ending, so a dot anywhere else in the name stays
    // and is found by the loop below.
    const QString name = QFileInfo(zip).completeBaseName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("Backup of [French] ")));
    for (const QChar c : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('.')})
        EXPECT_FALSE(name.contains(c)) << name.toStdString();
    EXPECT_EQ(QFileInfo(zip).absolutePath(), QDir(trData + QStringLiteral("/Backups")).absolutePath());
    // With -Z1 unzip prints the bare member names. The backup holds the database alone, without a
    // folder before its name.
    EXPECT_EQ(Run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}), QStringLiteral("Manual.mdb"));
    EXPECT_FALSE(QFileInfo::exists(trData + QStringLiteral("/Backups/~kx")));
    const QString out = PathOf(QStringLiteral("restored.mdb"));
    // With -p unzip writes the member's bytes to its output, which goes into the file out. That
    // file then has to open as a database with as many topics as the author's.
    Run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("Manual.mdb")}, out);
    EXPECT_EQ(Sqlite(out, QStringLiteral("select count(*) from TranslatedTopics")), Value(QStringLiteral("select count(*) from TranslatedTopics")));
    // A second backup at once never replaces the first: it takes the next free name.
    const QString again = BackupTranslationDatabase(trData, QStringLiteral("French"), author);
    EXPECT_NE(again, zip);
    EXPECT_TRUE(QFileInfo::exists(zip));
    // Both zips are there and nothing else is, so neither backup replaced the other or left a work
    // file behind.
    EXPECT_EQ(QDir(trData + QStringLiteral("/Backups")).entryList(QDir::Files).size(), 2);

    // A Backups path that cannot be written stops the XML import with the reason.
    WriteFile(QStringLiteral("blocked"), "a file where the folder should be");
    EXPECT_THROW(BackupTranslationDatabase(PathOf(QStringLiteral("blocked")), QStringLiteral("French"), author), Exception);
    host.ini.CurrentTrProjectDataPath = PathOf(QStringLiteral("blocked"));
    TfrmTrImport f(main, window);
    answers.ExpectBox(QStringLiteral("The translation could not be backed up"), IDOK, QStringLiteral("Warning"));
    // The function itself throws. The dialog turns this into a message and returns false, so that
    // its caller can stop before anything is imported.
    EXPECT_FALSE(f.BackupTranslationBeforeImport());
}

// Under Xvfb: the dialog with the package branch and with the XML branch.
TEST_F(TrImportTest, ScreenshotBothBranches)
{
    // The window has to become active for the boxes to act, so the test is skipped on platforms
    // without a real display server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display";
    // Without the variable the pictures go into the test's own folder, so the test runs the same
    // way everywhere.
    const QString shots = qEnvironmentVariable("QV_SCREENSHOT_DIR", PathOf(QStringLiteral("shots")));
    QDir().mkpath(shots);
    TfrmTrImport f(main, window);
    f.show();
    f.activateWindow();
    // The branch boxes act only on a click in a box that has the focus, which a window gets
    // only once it is active; the display activates it when it likes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // The name only fills the field for the picture. No such file is made, and OK is never
    // pressed.
    f.fldFilename->setText(PathOf(QStringLiteral("Manual-French All.zip")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(shots + QStringLiteral("/TrImportPackage.png")));
    f.xbxImportXml->setFocus();
    // With the focus in the box a click switches the branch: the package box goes off and the XML
    // fields become usable.
    f.xbxImportXml->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.xbxTAImport->isChecked());
    EXPECT_TRUE(f.fldXmlZipFile->isEnabled());
    EXPECT_TRUE(f.grab().save(shots + QStringLiteral("/TrImportXml.png")));
}

} // namespace
} // namespace qv::test
