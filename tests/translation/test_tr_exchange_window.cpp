// The exchange with a translator through the window on the Welcome sample, the databases read
// with the sqlite3 program: the translator who splits the package's translations still sends
// the work back; an XML set imported leaves counters that match the rows; every zip a
// translator or a backup brings is bounded as a whole before anything is unpacked.

#include "TranslationFixture.h"
#include "CraftedZip.h"
#include "LogCapture.h"

#include "mainwindow/qv_CommandForms.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"
#include "platform/zip/Zip.h"
#include "tools/qv_Backups.h"
#include "translation/qv_TrExport.h"
#include "translation/qv_TrImport.h"
#include "translation/qv_TrToCustomer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTest>

namespace qv::test {
namespace {

// Drives the translation dialogs as a user would, then judges the outcome from outside: rows are
// read with sqlite3, folders are listed, a zip is unpacked with Python. The helpers open the main
// window either on a fresh German sample or on an existing project, and return export and import
// forms already filled in but not yet confirmed. That gap matters: the message boxes a click will
// raise are queued in answers before the click. Author() has to run before trDb is used, and
// frm.reset() closes one side's window before the other side's is opened.
class TrExchangeWindow : public TranslationTest {
protected:
    void SetUp() override
    {
        TranslationTest::SetUp();
        templates = ProgramFolder() + QStringLiteral("/Templates");
    }
    // The author's window on German Welcome.
    TfrmMain &Author()
    {
        TfrmMain &f = GermanWelcome();
        // The preview hook belongs to the window object, so every newly created window needs it
        // replaced by this empty one; Reopen does the same for its own window.
        f.ShowXmlImportLogPreview = [](RichViewEdit &) {};
        f.Settings.DirTemplates = templates;
        // Kept as a plain path, because tests go on reading this file with sqlite3 after the
        // window that had it open is gone.
        trDb = dm->dbTr.FileName();
        return f;
    }
    // The window reopened on a project, with German loaded.
    TfrmMain &Reopen(const QString &database)
    {
        // Written before Create(), since the new window takes the project to open from this
        // setting.
        SetIni("IDE", "LastProject", database);
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        f.ShowXmlImportLogPreview = [](RichViewEdit &) {};
        f.fldTrLanguage = QStringLiteral("German");
        dm->LoadTranslationLanguage(QStringLiteral("German"));
        QCoreApplication::processEvents();
        return f;
    }
    // The name must be the class name of Form. Ownership moves from the QDialog pointer to the
    // typed one, and a form of another class comes out of qobject_cast as null, which the
    // expectation reports along with the name.
    template <class Form>
    std::unique_ptr<Form> Command(TfrmMain &f, const char *name)
    {
        std::unique_ptr<QDialog> d = CreateCommandForm(QLatin1String(name), &f);
        std::unique_ptr<Form> form(qobject_cast<Form *>(d.release()));
        EXPECT_TRUE(form) << name;
        return form;
    }
    // Returns the form shown and filled in but not confirmed, so that the caller can first queue
    // the box the export will raise and then call btnOKClick().
    std::unique_ptr<TfrmTrExport> Export(TfrmMain &f, bool xml, const QString &folder)
    {
        auto form = Command<TfrmTrExport>(f, "TfrmTrExport");
        // Language and revision are in place before the form is shown; the fields below are set
        // after it, so nothing the form fills in while showing can replace them.
        form->setProperty("fldLanguage", QStringLiteral("German"));
        form->setProperty("fldRevision", QStringList{QStringLiteral("1.0")});
        form->show();
        QCoreApplication::processEvents();
        (xml ? form->xbxXML : form->xbxQVVD)->setChecked(true);
        form->fldProjectDir->setText(folder);
        form->xbxDisplayFolder->setChecked(false);
        if (xml) {
            // An XML export takes every kind of content listed here and ends in a single zip,
            // which the test then looks for as XML.zip inside the given folder.
            for (QCheckBox *b : {form->xbxTopics, form->xbxPopups, form->xbxContents, form->xbxIndex, form->xbxDocumentation,
                                 form->xbxWebsite})
                b->setChecked(true);
            form->xbxZip->setChecked(true);
            form->fldZip->setText(QStringLiteral("XML.zip"));
        }
        return form;
    }
    std::unique_ptr<TfrmTrImport> Import(TfrmMain &f)
    {
        auto form = Command<TfrmTrImport>(f, "TfrmTrImport");
        form->show();
        QCoreApplication::processEvents();
        form->xbxBackup->setChecked(false);
        return form;
    }
    void ImportXmlZip(TfrmTrImport &form, const QString &zip)
    {
        // Both mode boxes are set explicitly, here and in ImportPackage, so the import does not
        // depend on the state the form came up with. The handler is called directly and runs to
        // its end before returning, so expected boxes must already be queued.
        form.xbxTAImport->setChecked(false);
        form.xbxImportXml->setChecked(true);
        form.xbxQVVD->setChecked(true);
        form.fldXmlZipFile->setText(zip);
        form.btnOKClick();
    }
    void ImportPackage(TfrmTrImport &form, const QString &zip)
    {
        form.xbxImportXml->setChecked(false);
        form.xbxTAImport->setChecked(true);
        form.fldFilename->setEnabled(true);
        form.fldFilename->setText(zip);
        form.btnOKClick();
    }
    // Reads the archive with Python's zipfile, independently of the program's own zip code, and
    // creates the target folder if needed. The names come back in archive order, so a comparison
    // with a list also checks the order. If Python fails, its error goes to stderr and the list is
    // empty.
    static QStringList Unzip(const QString &zip, const QString &into)
    {
        QProcess p;
        p.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                            QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nz.extractall(sys.argv[2])\n"
                                                           "print('\\n'.join(z.namelist()))"),
                                            zip, into});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Lists one level only, sorted by name and with hidden entries. A folder that does not exist
    // gives an empty list too, so an isEmpty() check accepts both an empty and an absent folder.
    static QStringList Entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // templates is filled by SetUp and handed to the settings in Author(). trDb is empty until
    // Author() runs, and Reopen does not update it.
    QString templates, trDb;
};

// Export, open the package as the translator does (answering the offered split either way),
// translate one title in the window, send the work back, import it at the author's side.
TEST_F(TrExchangeWindow, ATranslatorWhoSplitsOrNotSendsTheWorkBackAndTheTitleArrives)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "split" : "not split");
        const QString round = Dir() + (answer == IDYES ? QStringLiteral("/yes") : QStringLiteral("/no"));
        // The first round ends with the new title imported into this sample; a fresh copy keeps
        // that title from satisfying the second round's checks.
        QDir(Dir() + QStringLiteral("/Welcome")).removeRecursively();
        project = CopySample(QStringLiteral("Welcome"));
        TfrmMain &author = Author();
        // Taken after Author(), which sets trDb; these pin the author's files for the whole round
        // while the translator's copy is the one open.
        const QString authorDb = project, authorTrDb = trDb;
        const QString sent = round + QStringLiteral("/package");
        {
            auto form = Export(author, false, sent);
            answers.ExpectBox(QStringLiteral("Please send this zip file and the TrSetup.exe to your Translator: ") + sent +
                                  QStringLiteral("/TrData.zip"),
                              IDOK);
            form->btnOKClick();
            ASSERT_EQ(form->result(), QDialog::Accepted);
        }
        // The lowest topic ID serves as the key on both sides: the same ID is looked up in the
        // translator's database and again in the author's after the import.
        const int topic = Sqlite(authorTrDb, QStringLiteral("select min(ID) from TranslatedTopics where TrLanguage='German'")).toInt();
        const QString before = Sqlite(authorTrDb, QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=%1").arg(topic));
        // Closes the author's window before the translator's is created. The reference author is
        // dangling from here on; only the saved paths may be used.
        frm.reset();

        // The translator unpacks TrData.zip and opens its database as a project.
        const QString desk = round + QStringLiteral("/translator");
        EXPECT_EQ(Unzip(sent + QStringLiteral("/TrData.zip"), desk), (QStringList{QStringLiteral("Welcome.mdb"), QStringLiteral("Images.zip")}));
        const QString package = desk + QStringLiteral("/Welcome.mdb");
        // Counted before the project is opened, because a split moves this table out of the
        // package.
        const QString topicsInPackage = Sqlite(package, QStringLiteral("select count(*) from TranslatedTopics"));
        // Narrowed to owner read and write so that the later comparison with the return zip means
        // something: with default permissions on both files they could match by accident.
        QFile(package).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Opening the project raises these boxes, so they are queued before Reopen, in the order
        // they appear. The completion box belongs to the split alone, and VerifyAllUsed() then
        // confirms that each one was shown.
        answers.ExpectBox(QStringLiteral("Up until now all Translations were stored in the main Project database"), IDOK);
        answers.ExpectBox(QStringLiteral("Do you wish to Split your Translation Languages"), answer);
        if (answer == IDYES)
            answers.ExpectBox(QStringLiteral("The Splitting of the Translations has completed successfully"), IDOK);
        TfrmMain &translator = Reopen(package);
        answers.VerifyAllUsed();
        const QString split = desk + QStringLiteral("/Translations/German/[Welcome] German.mdb");
        // After a split the rows are all in the German file and the table itself is gone from the
        // package, not merely emptied. Without a split no German file may appear.
        if (answer == IDYES) {
            EXPECT_EQ(Sqlite(split, QStringLiteral("select count(*) from TranslatedTopics")), topicsInPackage);
            EXPECT_EQ(Sqlite(package, QStringLiteral("select count(*) from sqlite_master where name='TranslatedTopics'")), QStringLiteral("0"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(split));
        }
        // The database that must receive the edit: the split file if there is one, otherwise the
        // package itself.
        const QString translatorTr = answer == IDYES ? split : package;
        ASSERT_TRUE(Click(translator.vtTrT, topic));
        translator.fldTrTitleEdit->setFocus();
        translator.fldTrTitleEdit->selectAll();
        // Sent as key presses rather than setText(), so the field reacts as it does to a person
        // typing. The query that follows finds the title on disk with no save step in between.
        QTest::keyClicks(translator.fldTrTitleEdit, QStringLiteral("Vom Übersetzer"));
        EXPECT_EQ(Sqlite(translatorTr, QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=%1").arg(topic)),
                  QStringLiteral("Vom Übersetzer"));

        QString zip;
        {
            auto form = Command<TfrmTrToCustomer>(translator, "TfrmTrToCustomer");
            form->setProperty("fldRevision", QStringList{QStringLiteral("1.0")});
            form->show();
            QCoreApplication::processEvents();
            form->xbxDisplayFolder->setChecked(false);
            // The form proposes the zip's path itself; it is read before the click because the
            // later steps need it after the form is gone.
            zip = form->fldFilename->text();
            answers.ExpectBox(QStringLiteral("Please send this zip file to your Customer: "), IDOK);
            form->btnOKClick();
            EXPECT_EQ(form->result(), mrOk);
        }
        // The zip must be the only entry, so a working file left behind in the folder would fail
        // here.
        EXPECT_EQ(Entries(desk + QStringLiteral("/Send to Customer")), QStringList{QFileInfo(zip).fileName()});
        // The return package is as private as the translator's project database.
        EXPECT_EQ(QFile::permissions(zip), QFile::permissions(package));
        frm.reset();

        // The author imports the return package: the title arrives, the others stay.
        TfrmMain &again = Reopen(authorDb);
        {
            auto form = Import(again);
            answers.ExpectBox(QStringLiteral("successfully imported"), IDOK);
            ImportPackage(*form, zip);
            EXPECT_EQ(form->result(), mrOk);
        }
        EXPECT_EQ(Sqlite(authorTrDb, QStringLiteral("select TranslatedTitle from TranslatedTopics where ID=%1").arg(topic)),
                  QStringLiteral("Vom Übersetzer"));
        // Guards the check above: had the sample already carried this title, finding it would
        // prove nothing about the import.
        EXPECT_NE(before, QStringLiteral("Vom Übersetzer"));
        frm.reset();
    }
}

// A fresh language exported as XML and the same zip imported unchanged: statuses 0 become 1,
// and every counter equals the rows of its table with that status.
TEST_F(TrExchangeWindow, AfterAnXmlImportEveryCounterEqualsItsRowsByStatus)
{
    TfrmMain &f = Author();
    // The statuses of a fresh language.
    for (const char *t : {"TranslatedTopics", "TranslatedPopups", "TranslatedWindows", "TranslatedKeys"})
        dm->dbTr.Execute(QStringLiteral("UPDATE %1 SET StatusIndex = 0").arg(QLatin1String(t)));
    // Sets the stored counters of topics, popups and windows to agree with the statuses just
    // written. R, A and G count the rows with status 0, 1 and 2, so with every row at 0 the whole
    // count goes to R.
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedStatus SET TopicsR = (SELECT count(*) FROM TranslatedTopics), TopicsA = 0, TopicsG = 0, "
                                    "PopupsR = (SELECT count(*) FROM TranslatedPopups), PopupsA = 0, PopupsG = 0, "
                                    "WR = (SELECT count(*) FROM TranslatedWindows), WA = 0, WG = 0"));
    // The updates above went straight to the database, so the language is loaded again for the
    // window to work from the new values.
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    const QString folder = Dir() + QStringLiteral("/xml");
    {
        auto form = Export(f, true, folder);
        answers.ExpectBox(QStringLiteral("Your Translation has been successfully exported to XML."), IDOK);
        form->btnOKClick();
    }
    const QString zip = folder + QStringLiteral("/XML.zip");
    ASSERT_TRUE(QFileInfo(zip).isFile());
    {
        auto form = Import(f);
        answers.ExpectBox(QStringLiteral("The XML log will now be displayed"), IDOK);
        ImportXmlZip(*form, zip);
        EXPECT_EQ(form->result(), mrOk);
    }
    EXPECT_EQ(Sqlite(trDb, QStringLiteral("select count(*) from TranslatedTopics where StatusIndex = 0")), QStringLiteral("0"));
    EXPECT_GT(Sqlite(trDb, QStringLiteral("select count(*) from TranslatedPopups where StatusIndex = 1")).toInt(), 0);
    // Pairs each table with its three counter columns. The column prefixes cannot be derived from
    // the table names: TranslatedKeys is counted under Index, TranslatedVariables under V.
    const struct {
        const char *table, *r, *a, *g;
    } counters[] = {{"TranslatedTopics", "TopicsR", "TopicsA", "TopicsG"}, {"TranslatedPopups", "PopupsR", "PopupsA", "PopupsG"},
                    {"TranslatedKeys", "IndexR", "IndexA", "IndexG"},      {"TranslatedStrings", "StringsR", "StringsA", "StringsG"},
                    {"TranslatedVariables", "VR", "VA", "VG"},             {"TranslatedWindows", "WR", "WA", "WG"}};
    for (const auto &c : counters) {
        SCOPED_TRACE(c.table);
        // Builds the stored counters as one text, for example 0/12/0 for twelve rows that all have
        // status 1. The loop below counts statuses 0, 1 and 2 in the same order, so a mismatch
        // shows all three numbers at once.
        const QString stored = Sqlite(trDb, QStringLiteral("select %1 || '/' || %2 || '/' || %3 from TranslatedStatus where TrLanguage='German'")
                                                .arg(QLatin1String(c.r), QLatin1String(c.a), QLatin1String(c.g)));
        QStringList counted;
        for (int s = 0; s <= 2; ++s)
            counted << Sqlite(trDb, QStringLiteral("select count(*) from %1 where TrLanguage='German' and StatusIndex=%2").arg(QLatin1String(c.table)).arg(s));
        EXPECT_EQ(stored, counted.join(QLatin1Char('/')));
    }
    // Equal counters alone would also hold for empty tables; this makes sure that topics really
    // reached status 1.
    EXPECT_NE(Sqlite(trDb, QStringLiteral("select TopicsA from TranslatedStatus")), QStringLiteral("0"));
    // The Status tab shows the same: the topics amber as the list does, none red.
    for (int s = 0; s <= 2; ++s)
        EXPECT_EQ(qobject_cast<QLabel *>(f.Control(QStringLiteral("labTrStatusT%1").arg(s)))->text(),
                  Sqlite(trDb, QStringLiteral("select count(*) from TranslatedTopics where StatusIndex=%1").arg(s)))
            << s;
}

// Each caller of the unpacking gives it a budget of its own: a translator's XML set, a backup
// restored over the project, a return package. Hostile zips are refused before anything is
// written, with the reason, and the databases stay as they were.
TEST_F(TrExchangeWindow, EveryZipCallerRefusesWhatItsBudgetOrTheDiskCannotHoldWithNothingWritten)
{
    TfrmMain &f = Author();
    const QString crafted = Dir() + QStringLiteral("/crafted");
    QDir().mkpath(crafted);
    const QString projectFolder = QFileInfo(project).absolutePath();
    const QString trData = f.Settings.CurrentTrProjectDataPath;
    // The length is given because the header's sixteenth byte is a NUL: built from the bare
    // literal, the array would stop at fifteen bytes.
    const QByteArray sqliteHead("SQLite format 3\0", 16);

    // 40 members that all name one stream of 4 MB of zeros.
    const auto shared = [&](const QByteArray &first, const char *pattern) {
        return WriteCraftedZip(crafted + QStringLiteral("/shared-%1.zip").arg(QLatin1String(first)),
                               SharedStream(DeflatedEntry(first, {}, 4 << 20), 40, pattern));
    };
    // Members whose headers claim size bytes each (their data is a few bytes).
    const auto claiming = [&](const QByteArray &prefix, int count, quint32 size, const QByteArray &data = "x") {
        std::vector<CraftedEntry> v;
        for (int i = 0; i < count; ++i) {
            CraftedEntry e = StoredEntry(prefix + QByteArray::number(i), data);
            e.size = size;
            v.push_back(e);
        }
        if (count == 1)
            v[0].name = prefix;
        // Slashes in the prefix become dashes, so that a member inside Images does not turn the
        // zip's own name into a path to a subfolder.
        return WriteCraftedZip(crafted + QStringLiteral("/claims-%1-%2.zip").arg(QString::fromLatin1(prefix).replace(QLatin1Char('/'), QLatin1Char('-'))).arg(count), v);
    };
    // An honest member of 3 MB: more than the disk holds once the probe says 1 MB is free.
    const auto honest = [&](const QByteArray &name, const QByteArray &head) {
        return WriteCraftedZip(crafted + QStringLiteral("/honest-%1.zip").arg(QString::fromLatin1(name).remove(QLatin1Char('/'))),
                               {StoredEntry(name, head + QByteArray(3 << 20, 'q'))});
    };

    // A member of zeros whose headers claim size bytes: refused by its size or its first bytes.
    const auto zeros = [&](quint32 size) {
        CraftedEntry e = DeflatedEntry("MasterImport.mdb", {}, 1 << 20);
        e.size = size;
        return WriteCraftedZip(crafted + QStringLiteral("/zeros-%1.zip").arg(size), {e});
    };

    // XmlSet and ReturnPackage go through the import form in its two modes; Restore calls
    // RestoreBackupArchive directly and gets the reason back as text.
    enum Caller { XmlSet, Restore, ReturnPackage };
    // The claimed sizes sit just past each limit. Nine members of 250 MiB make 2250 MiB against
    // 2048, where eight would fit; nine of 3.75 GiB make 33.75 GiB against 32, where eight make
    // 30. For a return package 3 GiB is refused by size, while 1 GiB of zeros gets as far as the
    // check of its content. A free value of 1 << 20 is the 1048576 quoted in the expected reasons.
    struct Case {
        const char *what;
        Caller caller;
        QString zip;
        qint64 free;      // the free space the disk reports; -1: the real one
        QString reason;   // a part of the message or refusal
    } cases[] = {
        {"XML set: members sharing one stream", XmlSet, shared("page0.xml", "page%1.xml"), -1, QStringLiteral("share their data")},
        {"XML set: a sum above 2 GiB", XmlSet, claiming("page", 9, 250u << 20), -1, QStringLiteral("allowed in all")},
        {"XML set: more than the disk holds", XmlSet, honest("page.xml", {}), 1 << 20, QStringLiteral("has 1048576 free")},
        {"backup: members sharing one stream", Restore, shared("Welcome.mdb", "Images/p%1.png"), -1, QStringLiteral("share their data")},
        {"backup: a sum above 32 GiB", Restore, claiming("Images/i", 9, 0xF0000000u), -1, QStringLiteral("allowed in all")},
        {"backup: more than the disk holds", Restore, honest("Welcome.mdb", sqliteHead), 1 << 20, QStringLiteral("has 1048576 free")},
        {"return package: above a translation's size", ReturnPackage, claiming("MasterImport.mdb", 1, 3u << 30, sqliteHead),
         -1, QStringLiteral("more than a translation holds")},
        {"return package: 3.5 GiB of zeros", ReturnPackage, zeros(0xE0000000u), -1, QStringLiteral("more than a translation holds")},
        {"return package: 1 GiB of zeros", ReturnPackage, zeros(1u << 30), -1, QStringLiteral("is not a database")},
        {"return package: more than the disk holds", ReturnPackage, honest("MasterImport.mdb", sqliteHead), 1 << 20,
         QStringLiteral("has 1048576 free")},
    };
    // Full SQL dumps, so the comparison at the end covers the schema and every row of both
    // databases.
    const QString projectBefore = Sqlite(project, QStringLiteral(".dump"));
    const QString trBefore = Sqlite(trDb, QStringLiteral(".dump"));
    // Created before the listing is taken, so that a restore that creates the folder itself does
    // not count as a change.
    QDir().mkpath(projectFolder + QStringLiteral("/Backups"));
    const QStringList projectFiles = Entries(projectFolder);
    qint64 free = -1;
    // The probe reads free by reference at each call, so the loop switches between a pretended and
    // the real disk just by assigning it.
    ZipSetFreeSpaceProbe([&](const QString &) { return free >= 0 ? free : QStorageInfo(projectFolder).bytesAvailable(); });
    // The probe refers to local variables, so it must be removed before they go. The guard does
    // that even when an ASSERT leaves the test early.
    const auto probe = qScopeGuard([] { ZipSetFreeSpaceProbe({}); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every archive is itself under 4 MiB, so the file's own size gives no hint; the refusal
        // has to come from what its headers claim or from the reported free space.
        ASSERT_LT(QFileInfo(c.zip).size(), 4 << 20);
        free = c.free;
        if (c.caller == Restore) {
            const QString why = RestoreBackupArchive(c.zip, projectFolder);
            EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
            // Checked separately because the listing of the project folder below sees only its top
            // level and would miss anything left inside Backups.
            EXPECT_FALSE(QFileInfo::exists(projectFolder + QStringLiteral("/Backups/~restore")));
        } else {
            auto form = Import(f);
            // The expected text is only the part of the message that names the reason, so a
            // refusal on other grounds does not pass.
            answers.ExpectBox(c.reason, IDOK, QStringLiteral("Warning"));
            if (c.caller == XmlSet)
                ImportXmlZip(*form, c.zip);
            else
                ImportPackage(*form, c.zip);
            answers.VerifyAllUsed();
            EXPECT_NE(form->result(), mrOk);
            // Neither the temporary folder nor the import folder may hold anything from the
            // refused zip.
            EXPECT_FALSE(QFileInfo::exists(IncludeTrailingSlash(trData) + QStringLiteral("QV Temp Import")));
            EXPECT_TRUE(Entries(IncludeTrailingSlash(trData) + QStringLiteral("Import")).isEmpty());
        }
        EXPECT_EQ(Entries(projectFolder), projectFiles);
    }
    free = -1;
    // Compared once after all the cases, so a difference here shows that some case wrote to a
    // database but not which one.
    EXPECT_EQ(Sqlite(project, QStringLiteral(".dump")), projectBefore);
    EXPECT_EQ(Sqlite(trDb, QStringLiteral(".dump")), trBefore);
}

} // namespace
} // namespace qv::test
