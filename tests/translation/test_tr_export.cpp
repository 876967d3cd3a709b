// Export to Translator: the dialog (its show, the section boxes and the method switch) and the
// translator package it makes, on the German Welcome project; the package is read back with
// the sqlite3 program and Python's zipfile.

#include "TranslationFixture.h"
#include "LogCapture.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "mainwindow/qv_CommandForms.h"
#include "platform/system/Process.h"
#include "platform/zip/Zip.h"
#include "translation/qv_TrExport.h"
#include "translation/qv_TrExportPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace qv::test {
namespace {

QStringList RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Member names of an archive in stored order (Python's zipfile, as a translator's tools read it).
QStringList Members(const QString &zip)
{
    return RunTool(QStringLiteral("python3"),
               {QStringLiteral("-c"), QStringLiteral("import zipfile,sys\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)"), zip});
}

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class TrExport : public TranslationTest {
protected:
    // The German Welcome project with the package template in a templates folder of the test's.
    TfrmMain &Window()
    {
        TfrmMain &f = GermanWelcome();
        templates = Dir() + QStringLiteral("/templates");
        QDir().mkpath(templates);
        QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterExport.mdb"), templates + QStringLiteral("/MasterExport.mdb"));
        QFile(templates + QStringLiteral("/MasterExport.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.Settings.DirTemplates = templates;
        trFolder = f.Settings.CurrentTrProjectDataPath;
        trDb = dm->dbTr.FileName();
        target = Dir() + QStringLiteral("/out/package");
        return f;
    }
    // The dialog as Export to Translator opens it, shown (FormShow has run).
    std::unique_ptr<TfrmTrExport> Open(TfrmMain &f, const QStringList &revisions = {QStringLiteral("1.0")})
    {
        std::unique_ptr<QDialog> d = CreateCommandForm(QStringLiteral("TfrmTrExport"), &f);
        auto *form = qobject_cast<TfrmTrExport *>(d.get());
        EXPECT_NE(form, nullptr);
        d.release();
        std::unique_ptr<TfrmTrExport> out(form);
        out->setProperty("fldLanguage", QStringLiteral("German"));
        out->setProperty("fldRevision", revisions);
        out->show();
        QCoreApplication::processEvents();
        return out;
    }
    void Images()
    {
        QDir().mkpath(trFolder + QStringLiteral("/Images/sub"));
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(trFolder + QStringLiteral("/Images/a.png"));
        QFile::copy(trFolder + QStringLiteral("/Images/a.png"), trFolder + QStringLiteral("/Images/sub/b.gif"));
    }
    QString TrCount(const QString &table, const QString &where = QString())
    {
        return Sqlite(trDb, QStringLiteral("select count(*) from %1 where TrLanguage = 'German'%2").arg(table, where));
    }
    // The package database unpacked from the data zip.
    QString Unpack(const QString &zip, const QString &dbName)
    {
        const QString into = Dir() + QStringLiteral("/unpacked");
        QDir(into).removeRecursively();
        ZipExtractArchive(zip, into);
        return into + QLatin1Char('/') + dbName;
    }
    void ExportPackage(TfrmTrExport &form, const QString &revision = QString())
    {
        form.xbxQVVD->setChecked(true);
        form.fldProjectDir->setText(target);
        if (!revision.isEmpty())
            form.fldRevision->setCurrentText(revision);
        form.xbxDisplayFolder->setChecked(false);
        form.btnOKClick();
    }

    QString templates, trFolder, trDb, target;
};

TEST_F(TrExport, AllRowsGiveTrDataZipWithTheDatabaseThenTheImagesAndEveryRowOfTheLanguage)
{
    TfrmMain &f = Window();
    Images();
    // One topic taken from a referenced project, one the author keeps back: neither travels.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET ReferencedProject = 1 WHERE ID = (SELECT MIN(ID) FROM TranslatedTopics)"), {});
    QStringList props(tg::Count, QString());
    props[tg::Marker] = QStringLiteral("TrProps");
    props[tg::DoNotSendToTranslator] = QStringLiteral("Yes");
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET TranslationProperties = :P WHERE ID = (SELECT MAX(ID) FROM TranslatedTopics)"),
            {{QStringLiteral("P"), props.join(QStringLiteral("\r\n"))}});
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, TrRevision, StringID, OriginalString, TranslatedString, CascadeLock) "
                                     "VALUES ('German', 1, '1.0', 'S1', 'Yes', 'Ja', 1)"), {});
    // Earlier packages in the folder are replaced, never added to.
    QDir().mkpath(target);
    for (const char *old : {"TrData.zip", "Images.zip"}) {
        QFile o(target + QLatin1Char('/') + QLatin1String(old));
        o.open(QIODevice::WriteOnly);
        o.write("old");
    }
    const QString topics = TrCount(QStringLiteral("TranslatedTopics"));
    ASSERT_GT(topics.toInt(), 3);

    auto form = Open(f);
    answers.ExpectBox(QStringLiteral("Please send this zip file and the TrSetup.exe to your Translator: ") + target +
                          QStringLiteral("/TrData.zip"),
                      IDOK, LoadStrW(QStringLiteral("IDS_INFORMATION")));
    LogCapture log;
    ExportPackage(*form);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(FilesIn(target), QStringList{QStringLiteral("TrData.zip")});
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("TrData.zip")})
        << "no work file or folder is left beside the package";
    // As private as the project database (0600), whatever the umask.
    EXPECT_EQ(QFile::permissions(target + QStringLiteral("/TrData.zip")), QFile::permissions(project));
    EXPECT_FALSE(QFile::permissions(target + QStringLiteral("/TrData.zip")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(Members(target + QStringLiteral("/TrData.zip")), (QStringList{QStringLiteral("Welcome.mdb"), QStringLiteral("Images.zip")}));
    const QString db = Unpack(target + QStringLiteral("/TrData.zip"), QStringLiteral("Welcome.mdb"));
    // Every file of the language's images folder and its subfolders, named from "Images".
    // The program's folder marker is not one of them.
    QStringList images;
    QDirIterator it(trFolder + QStringLiteral("/Images"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        images << QStringLiteral("Images/") + QDir(trFolder + QStringLiteral("/Images")).relativeFilePath(it.next());
    ASSERT_TRUE(images.removeAll(QStringLiteral("Images/.quorvane-folder")) == 1) << "the language's images folder has its marker";
    QStringList members = Members(Dir() + QStringLiteral("/unpacked/Images.zip"));
    std::sort(images.begin(), images.end());
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, images);
    EXPECT_TRUE(members.contains(QStringLiteral("Images/a.png")) && members.contains(QStringLiteral("Images/sub/b.gif")));
    EXPECT_TRUE(QFileInfo(trFolder + QStringLiteral("/Import")).isDir());

    // The translated tables hold the language's rows, the two kept-back topics excepted.
    for (const char *table : {"TranslatedKeys", "TranslatedKeysTopics", "TranslatedPopups", "TranslatedRevisions",
                              "TranslatedStatus", "TranslatedStrings", "TranslatedVariables", "TranslatedWindows",
                              "TranslatedDocumentation", "TranslatedWebsite"})
        EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), TrCount(QLatin1String(table)))
            << table;
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from TranslatedTopics")).toInt(), topics.toInt() - 2);
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from TranslatedProject where TrLanguage = 'German'")), QStringLiteral("1"));
    for (const char *table : {"Conditions", "Strings", "Styles", "Website"})
        EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
                  Sqlite(project, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))))
            << table;
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from Project")), QStringLiteral("1"));
    for (const char *column : {"Project", "hex(Properties)", "hex(HhpOptions)", "hex(HpjOptions)", "hex(HpjCitation)",
                               "hex(BuildTags)", "hex(HtmlHeader)"})
        EXPECT_EQ(Sqlite(db, QStringLiteral("select %1 from Project").arg(QLatin1String(column))),
                  Sqlite(project, QStringLiteral("select %1 from Project").arg(QLatin1String(column))))
            << column;
    // The documentation row arrives whole, every column of it.
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from Documentation")), QStringLiteral("1"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select quote(PDFTitle) || quote(KTitle) || quote(TOCTitle) from Documentation")),
              Sqlite(project, QStringLiteral("select quote(PDFTitle) || quote(KTitle) || quote(TOCTitle) from Documentation")));
    // The strings carry their first ten columns: the cascade lock stays behind.
    EXPECT_EQ(Sqlite(db, QStringLiteral("select TranslatedString || '/' || quote(CascadeLock) from TranslatedStrings")),
              QStringLiteral("Ja/0"));
    // The log shows the tables in their order.
    const QStringList order = {"Exporting Conditions", "Exporting Strings", "Exporting Styles", "Exporting TranslatedDocumentation",
                               "Exporting TranslatedKeys", "Exporting TranslatedKeysTopics", "Exporting TranslatedPopups",
                               "Exporting TranslatedProject", "Exporting TranslatedRevisions", "Exporting TranslatedStatus",
                               "Exporting TranslatedStrings", "Exporting TranslatedTopics", "Exporting TranslatedVariables",
                               "Exporting TranslatedWebsite", "Exporting TranslatedWindows", "Exporting Website"};
    qsizetype at = -1;
    for (const QString &line : order) {
        const qsizetype next = log.Lines().indexOf(line, at + 1);
        EXPECT_GT(next, at) << line.toStdString();
        at = next;
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("CheckTrTopicTableStructure exception: ")));
}

TEST_F(TrExport, ARevisionGivesTrRevisionZipWithOnlyItsRowsWhileTheWholeTablesStayComplete)
{
    TfrmMain &f = Window();
    // Two topics, a keyword, a string and a window of "2.0"; "O'Brien" holds one topic.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET TrRevision = '2.0' WHERE ID IN (SELECT ID FROM TranslatedTopics ORDER BY ID LIMIT 2)"), {});
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET TrRevision = 'O''Brien' WHERE ID = (SELECT MAX(ID) FROM TranslatedTopics)"), {});
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedKeys SET TrRevision = '2.0' WHERE ID = (SELECT MIN(ID) FROM TranslatedKeys)"), {});
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, TrRevision, StringID, TranslatedString) VALUES "
                                     "('German', 1, '2.0', 'S1', 'Ja'), ('German', 2, '1.0', 'S2', 'Nein')"), {});
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedRevisions (TrLanguage, TrRevision) VALUES ('German', '2.0')"), {});

    auto form = Open(f, {QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("O'Brien")});
    answers.ExpectBox(QStringLiteral("Please send this Revision zip file to your Translator"), IDOK);
    ExportPackage(*form, QStringLiteral("2.0"));
    EXPECT_EQ(FilesIn(target), QStringList{QStringLiteral("TrRevision.zip")});
    EXPECT_EQ(Members(target + QStringLiteral("/TrRevision.zip")),
              (QStringList{QStringLiteral("WelcomeRevision2.0.mdb"), QStringLiteral("Images.zip")}));
    const QString db = Unpack(target + QStringLiteral("/TrRevision.zip"), QStringLiteral("WelcomeRevision2.0.mdb"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from TranslatedTopics")), QStringLiteral("2"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from TranslatedKeys")), QStringLiteral("1"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select StringID from TranslatedStrings")), QStringLiteral("S1"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from TranslatedTopics where TrRevision <> '2.0'")), QStringLiteral("0"));
    for (const char *table : {"TranslatedKeysTopics", "TranslatedRevisions", "TranslatedStatus", "TranslatedDocumentation",
                              "TranslatedWebsite"})
        EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), TrCount(QLatin1String(table)))
            << table;
    // Conditions and Strings as the template has them.
    for (const char *table : {"Conditions", "Strings"})
        EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
                  Sqlite(templates + QStringLiteral("/MasterExport.mdb"), QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));

    // A name with a quote selects exactly its rows; the text of "All" means every row.
    QDir(target).removeRecursively();
    answers.ExpectBox(QStringLiteral("Revision zip file"), IDOK);
    ExportPackage(*form, QStringLiteral("O'Brien"));
    const QString obrien = Unpack(target + QStringLiteral("/TrRevision.zip"), QStringLiteral("WelcomeRevisionO'Brien.mdb"));
    EXPECT_EQ(Sqlite(obrien, QStringLiteral("select count(*) from TranslatedTopics")), QStringLiteral("1"));
    QDir(target).removeRecursively();
    answers.ExpectBox(QStringLiteral("TrSetup.exe"), IDOK);
    ExportPackage(*form, LoadStrW(QStringLiteral("IDS_ALL")));
    EXPECT_EQ(FilesIn(target), QStringList{QStringLiteral("TrData.zip")});
}

TEST_F(TrExport, ANarrowTemplateIsWidenedAndARowThatCannotBeSavedIsCountedInAWarning)
{
    TfrmMain &f = Window();
    const QString tmpl = templates + QStringLiteral("/MasterExport.mdb");
    // A template of an older kind: a 50-character TranslatedString and a keyword it refuses.
    RunTool(QStringLiteral("sqlite3"), {tmpl, QStringLiteral("DROP TABLE TranslatedStrings; CREATE TABLE TranslatedStrings (TrLanguage TEXT(50), ID INTEGER, "
                                                         "ParentID INTEGER, Modified DATETIME, StatusIndex INTEGER, TrRevision TEXT(5), StringID TEXT(255), "
                                                         "OriginalString TEXT(255), TranslatedString TEXT(50), Notes BLOB);"
                                                         "CREATE TRIGGER refuseTopic BEFORE INSERT ON TranslatedWindows BEGIN SELECT RAISE(ABORT, 'refused by the template'); END;")});
    const QString longText(255, QLatin1Char('x'));
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, TrRevision, StringID, TranslatedString) VALUES ('German', 1, '1.0', 'S1', :T)"),
            {{QStringLiteral("T"), longText}});
    const int windows = TrCount(QStringLiteral("TranslatedWindows")).toInt();
    ASSERT_GT(windows, 0);
    // Documentation with 150 columns arrives whole.
    const int have = Sqlite(project, QStringLiteral("select count(*) from pragma_table_info('Documentation')")).toInt();
    for (int i = have; i < 150; ++i) {
        const QString col = QStringLiteral("Extra%1").arg(i);
        Execute(dm->db, QStringLiteral("ALTER TABLE Documentation ADD COLUMN %1 TEXT(20)").arg(col), {});
        RunTool(QStringLiteral("sqlite3"), {tmpl, QStringLiteral("ALTER TABLE Documentation ADD COLUMN %1 TEXT(20)").arg(col)});
    }
    Execute(dm->db, QStringLiteral("UPDATE Documentation SET Extra149 = 'last', PDFTitle = 'first'"), {});

    auto form = Open(f);
    LogCapture log;
    answers.ExpectBox(QStringLiteral("%1 rows could not be written into the package (the first: TranslatedWindows ID").arg(windows),
                      IDOK, LoadStrW(QStringLiteral("IDS_WARNING")));
    ExportPackage(*form);
    EXPECT_TRUE(log.Contains(QStringLiteral("EXPORT TranslatedString FieldSize=50")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Altering Field Size")));
    // The zip is still made.
    EXPECT_EQ(FilesIn(target), QStringList{QStringLiteral("TrData.zip")});
    const QString db = Unpack(target + QStringLiteral("/TrData.zip"), QStringLiteral("Welcome.mdb"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select length(TranslatedString) from TranslatedStrings")), QStringLiteral("255"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select PDFTitle || '/' || Extra149 from Documentation")), QStringLiteral("first/last"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from TranslatedWindows")), QStringLiteral("0"));
}

TEST_F(TrExport, CancelBeforeTheTenthTopicKeepsThePartlyFilledDatabaseAndMakesNoZip)
{
    Window();
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET ReferencedProject = 0"), {});
    ASSERT_GE(TrCount(QStringLiteral("TranslatedTopics")).toInt(), 10);
    QDir().mkpath(target);
    TTrPackageRequest req;
    req.Language = QStringLiteral("German");
    req.ProjectName = QStringLiteral("Welcome");
    req.TargetFolder = target;
    req.TemplateFile = templates + QStringLiteral("/MasterExport.mdb");
    req.TrDataFolder = trFolder;
    req.ProjectDb = &dm->db;
    req.TrDb = &dm->dbTr;
    int topicRows = 0;
    const QString topicsStatus = FillPlaceholders(LoadStrW(QStringLiteral("IDS_TR_EXPORTING")), LoadStrW(QStringLiteral("IDS_TOPICS")));
    req.Step = [&](const QString &status) { return status.startsWith(topicsStatus) && ++topicRows == 10; };
    LogCapture log;
    TTrPackageExport exporter(*dm, req);
    const TTrPackageResult r = exporter.Run();
    EXPECT_EQ(r.Outcome, TrPackageOutcome::Cancelled);
    EXPECT_TRUE(log.Contains(QStringLiteral("USER PRESSED CANCEL on Progress screen")));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("Exporting TranslatedTopics")));
    EXPECT_FALSE(log.Lines().contains(QStringLiteral("Exporting TranslatedVariables")));
    EXPECT_EQ(FilesIn(target), QStringList{QStringLiteral("Welcome.mdb")});
    EXPECT_EQ(Sqlite(target + QStringLiteral("/Welcome.mdb"), QStringLiteral("select count(*) from TranslatedTopics")), QStringLiteral("9"));
    EXPECT_EQ(Sqlite(target + QStringLiteral("/Welcome.mdb"), QStringLiteral("select count(*) from TranslatedPopups")),
              TrCount(QStringLiteral("TranslatedPopups")));
}

TEST_F(TrExport, RefusalsLeaveNoZipAndTheDialogOpen)
{
    TfrmMain &f = Window();
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    };
    const QString tmpl = templates + QStringLiteral("/MasterExport.mdb");
    const std::vector<Case> cases = {
        {"no template", [&] { QFile::remove(tmpl); }, QStringLiteral("The MasterDatabase file was not found")},
        {"folder in the way of a file",
         [&] {
             QDir().mkpath(Dir() + QStringLiteral("/out"));
             QFile file(target);
             file.open(QIODevice::WriteOnly);
         },
         QStringLiteral("This folder does not exist.")},
        {"no Import folder",
         [&] {
             QDir(trFolder + QStringLiteral("/Import")).removeRecursively();
             QFile file(trFolder + QStringLiteral("/Import"));
             file.open(QIODevice::WriteOnly);
         },
         QStringLiteral("The Import folder could not be created")},
        {"not an SQLite template",
         [&] {
             QFile file(tmpl);
             file.open(QIODevice::WriteOnly);
             file.write(QByteArray(4096, 'J'));
         },
         QString()},
        {"project name leaving the folder", [&] { f.fldProject = QStringLiteral("../Welcome"); },
         QStringLiteral("outside the folder")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from a fresh start.
        QFile::remove(target);
        QDir(Dir() + QStringLiteral("/out")).removeRecursively();
        QFile::remove(trFolder + QStringLiteral("/Import"));
        QFile::remove(tmpl);
        QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterExport.mdb"), tmpl);
        QFile(tmpl).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.fldProject = QStringLiteral("Welcome");
        c.arrange();
        auto form = Open(f);
        if (c.message.isEmpty())
            answers.ExpectBox(QString(), IDOK, LoadStrW(QStringLiteral("IDS_WARNING")));
        else
            answers.ExpectBox(c.message, IDOK);
        ExportPackage(*form);
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/TrData.zip")));
        answers.VerifyAllUsed();
        form.reset();
        f.fldProject = QStringLiteral("Welcome");
    }
    // An empty translation data folder: the database stays, no zip.
    f.Settings.CurrentTrProjectDataPath.clear();
    auto form = Open(f);
    answers.ExpectBox(QStringLiteral("Please reload your Translation Language as it needs refreshing before Export. Thank you"), IDOK);
    ExportPackage(*form);
    EXPECT_EQ(FilesIn(target), QStringList{QStringLiteral("Welcome.mdb")});
}

TEST_F(TrExport, FormShowChoosesMethodFolderBoxesAndZipNameFromTheSettings)
{
    TfrmMain &f = Window();
    struct Case {
        const char *name;
        int lastXml;           // -1: no key
        QString folder;        // the remembered folder, empty: none
        QStringList no;        // section properties set to "No"
        bool variables, strings;
        bool xml;
        QString expectFolder;
        QStringList ticked;
    };
    const QString xmlFolder = trFolder + QStringLiteral("/XML Export");
    const QString packFolder = trFolder + QStringLiteral("/Export");
    const QStringList all = {"xbxTopics", "xbxPopups", "xbxContents", "xbxIndex", "xbxVariables", "xbxDocumentation",
                             "xbxStrings", "xbxWebsite"};
    const std::vector<Case> cases = {
        {"package without settings", -1, {}, {}, true, true, false, packFolder, all},
        {"XML last, remembered folder", 1, QStringLiteral("/tmp/somewhere"), {}, true, true, true, QStringLiteral("/tmp/somewhere"), all},
        {"XML last, sections off", 1, {}, {QStringLiteral("13"), QStringLiteral("16")}, true, true, true, xmlFolder,
         {"xbxPopups", "xbxContents", "xbxVariables", "xbxDocumentation", "xbxStrings", "xbxWebsite"}},
        {"documentation off takes the website", 0, {}, {QStringLiteral("18")}, true, true, false, packFolder,
         {"xbxTopics", "xbxPopups", "xbxContents", "xbxIndex", "xbxVariables", "xbxStrings"}},
        {"website on ticks the documentation", 0, {}, {QStringLiteral("19")}, true, true, false, packFolder,
         {"xbxTopics", "xbxPopups", "xbxContents", "xbxIndex", "xbxVariables", "xbxDocumentation", "xbxWebsite"}},
        {"no translated variables or strings", 0, {}, {}, false, false, false, packFolder,
         {"xbxTopics", "xbxPopups", "xbxContents", "xbxIndex", "xbxDocumentation", "xbxWebsite"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lastXml < 0)
            WritePrivateProfileString(QStringLiteral("LastUsed"), QStringLiteral("ExportToTranslatorXML"), std::nullopt,
                                      f.Settings.IniFile);
        else
            WriteIniInteger(f.Settings.IniFile, QStringLiteral("LastUsed"), QStringLiteral("ExportToTranslatorXML"), c.lastXml);
        WriteIniString(f.Settings.IniFile, QStringLiteral("Welcome"), QStringLiteral("German ExportToTranslatorFolder"), c.folder);
        if (c.folder.isEmpty())
            WritePrivateProfileString(QStringLiteral("Welcome"), QStringLiteral("German ExportToTranslatorFolder"), std::nullopt,
                                      f.Settings.IniFile);
        for (int n : {13, 14, 15, 16, 17, 18, 19, 25})
            f.SetTrProjectProperty(n, c.no.contains(QString::number(n)) ? QStringLiteral("No") : QString());
        Execute(dm->dbTr, QStringLiteral("DELETE FROM TranslatedVariables"), {});
        Execute(dm->dbTr, QStringLiteral("DELETE FROM TranslatedStrings"), {});
        if (c.variables)
            Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedVariables (ID, TrLanguage, TrRevision) VALUES (12, 'German', '1.0')"), {});
        if (c.strings)
            Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, TrRevision, StringID) VALUES ('German', 1, '1.0', 'S')"), {});
        for (DataSet *ds : {&dm->dsTrVar, &dm->dsTrSt})
            if (ds->Active())
                ds->Requery();
        auto form = Open(f);
        EXPECT_EQ(form->xbxXML->isChecked(), c.xml);
        EXPECT_EQ(form->xbxOptions->isEnabled(), c.xml);
        EXPECT_EQ(form->fldZip->isEnabled(), c.xml);
        EXPECT_EQ(form->fldProjectDir->text(), c.expectFolder);
        QStringList ticked;
        for (const QString &name : all)
            if (form->findChild<QCheckBox *>(name)->isChecked())
                ticked << name;
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(form->xbxVariables->isEnabledTo(form->xbxOptions), c.variables);
        EXPECT_EQ(form->xbxStrings->isEnabledTo(form->xbxOptions), c.strings);
        EXPECT_EQ(form->fldZip->text(), TfrmTrExport::DefaultZipName(QStringLiteral("Welcome"), QStringLiteral("German")));
        // The program's ticks stored nothing.
        for (int n : {13, 14, 15, 16, 17, 18, 19, 25})
            EXPECT_EQ(f.GetTrProjectProperty(n), c.no.contains(QString::number(n)) ? QStringLiteral("No") : QString()) << n;
    }
    EXPECT_FALSE(TfrmTrExport::DefaultZipName(QStringLiteral("Manual"), QStringLiteral("French")).contains(QLatin1Char('/')));
    EXPECT_TRUE(TfrmTrExport::DefaultZipName(QStringLiteral("Manual"), QStringLiteral("French")).startsWith(QStringLiteral("[Manual] French ")));
}

TEST_F(TrExport, ClicksStoreTheSectionsAndTheMethodSwitchMovesOnlyADefaultFolder)
{
    TfrmMain &f = Window();
    auto form = Open(f);
    form->xbxXML->setChecked(true);
    // A click of the author's stores "No" and "Yes"; unticking documentation takes the website along.
    form->xbxWebsite->setFocus();
    form->xbxWebsite->click();
    EXPECT_EQ(f.GetTrProjectProperty(tp::ExportWebsite), QStringLiteral("No"));
    form->xbxWebsite->click();
    EXPECT_EQ(f.GetTrProjectProperty(tp::ExportWebsite), QStringLiteral("Yes"));
    form->xbxDocumentation->click();
    EXPECT_FALSE(form->xbxWebsite->isChecked());
    EXPECT_EQ(f.GetTrProjectProperty(tp::ExportDocumentation), QStringLiteral("No"));
    form->xbxWebsite->click();
    EXPECT_TRUE(form->xbxDocumentation->isChecked());
    // A tick made by the program stores nothing.
    f.SetTrProjectProperty(tp::ExportTopics, QString());
    form->xbxTopics->setChecked(false);
    EXPECT_EQ(f.GetTrProjectProperty(tp::ExportTopics), QString());

    form->xbxQVVD->setChecked(true);
    EXPECT_EQ(form->fldProjectDir->text(), form->PackageDefaultFolder());
    form->xbxXML->setChecked(true);
    EXPECT_EQ(form->fldProjectDir->text(), form->XmlDefaultFolder());
    EXPECT_TRUE(form->xbxOptions->isEnabled());
    form->fldProjectDir->setText(QStringLiteral("/tmp/mine"));
    form->xbxQVVD->setChecked(true);
    EXPECT_EQ(form->fldProjectDir->text(), QStringLiteral("/tmp/mine"));
    EXPECT_FALSE(form->xbxZip->isEnabled());
    EXPECT_EQ(form->fldProjectDir->toolTip(), QStringLiteral("/tmp/mine"));
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The dialog as the author sees it, for both methods (QV_SCREENSHOT names the picture; run
// under Xvfb): the package with the XML options greyed, then XML.
TEST_F(TrExport, Screenshot)
{
    const QString shot = qEnvironmentVariable("QV_SCREENSHOT");
    if (shot.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT not set";
    TfrmMain &f = Window();
    auto form = Open(f);
    form->xbxQVVD->setChecked(true);
    form->activateWindow();
    QTest::qWait(300);
    EXPECT_FALSE(form->xbxOptions->isEnabled());
    form->grab().save(shot);
    form->xbxXML->setChecked(true);
    QTest::qWait(300);
    EXPECT_TRUE(form->xbxOptions->isEnabled());
    QString xml = shot;
    xml.insert(xml.lastIndexOf(QLatin1Char('.')), QStringLiteral("-xml"));
    form->grab().save(xml);
    // Escape closes it without doing anything.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace qv::test
