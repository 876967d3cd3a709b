// Send Translation to Customer: the return package made from a translator package opened as
// the project, checked with unzip and sqlite3; the template download against a local server.

#include "TrExchangeFixture.h"

#include "HttpTestServer.h"
#include "common/qv_Progress.h"
#include "translation/qv_TrReturnPackage.h"
#include "translation/qv_TrToCustomer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv::test {
namespace {

// The eleven tables the tests compare one by one between project and package. In this order the
// first is TranslatedDocumentation and the last TranslatedWindows, the same two ends that the test
// of the export log looks for.
const QStringList kTables = {
    QStringLiteral("TranslatedDocumentation"), QStringLiteral("TranslatedKeys"),      QStringLiteral("TranslatedKeysTopics"),
    QStringLiteral("TranslatedPopups"),        QStringLiteral("TranslatedProject"),   QStringLiteral("TranslatedStatus"),
    QStringLiteral("TranslatedStrings"),       QStringLiteral("TranslatedTopics"),    QStringLiteral("TranslatedVariables"),
    QStringLiteral("TranslatedWebsite"),       QStringLiteral("TranslatedWindows")};

// Fixture for the dialog with a package already open as the project. The template is a copy in the
// test's own directory, so a test may alter or delete it without touching the one the other tests
// start from.
class TrToCustomerTest : public TrExchangeTest {
protected:
    void SetUp() override
    {
        TrExchangeTest::SetUp();
        OpenPackage();
        templates = Dir() + QStringLiteral("/program/Templates");
        QDir().mkpath(templates);
        QFile::copy(TemplateFile("MasterImport.mdb"), templates + QStringLiteral("/MasterImport.mdb"));
    }

    // Builds and shows a dialog that the caller owns. The template folder and the revisions have
    // to be set before show(), because showing already fills the revision list and proposes the
    // file name. The default list includes O'Brien so that a quote in a name gets into both the
    // file name and the query.
    std::unique_ptr<TfrmTrToCustomer> Form(const QStringList &revisions = {QStringLiteral("1.0"), QStringLiteral("2.0"),
                                                                            QStringLiteral("O'Brien")})
    {
        auto f = std::make_unique<TfrmTrToCustomer>(main);
        f->TemplateFolder = templates;
        f->setProperty("fldRevision", revisions);
        f->show();
        QCoreApplication::processEvents();
        return f;
    }
    // The data path must end with a separator, since the folder name is appended directly.
    QString SendFolder() const { return host.ini.CurrentProjectDataPath + QStringLiteral("Send to Customer"); }
    // The package database taken out of the zip with unzip.
    QString Extract(const QString &zip)
    {
        // Every call writes to the same path, so a second Extract replaces the database of the
        // first. Finish the queries on one package before extracting the next.
        const QString out = PathOf(QStringLiteral("extracted.mdb"));
        QFile::remove(out);
        Run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("MasterImport.mdb")}, out);
        return out;
    }
    // The default condition 1 is true for each row in SQLite, so leaving it out counts the whole
    // table. The result is sqlite3's text output, which is why callers compare it with strings
    // such as "6".
    QString Count(const QString &db, const QString &table, const QString &where = QStringLiteral("1"))
    {
        return Sqlite(db, QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    }
    // Counts what the project holds in French. The condition is appended after "and" without
    // parentheses, so one with an "or" at its top level would have to bring its own.
    QString SourceCount(const QString &table, const QString &where)
    {
        return Sqlite(dm->CurrentProjectFile(), QStringLiteral("select count(*) from %1 where TrLanguage='French' and %2").arg(table, where));
    }

    QString templates;
};

TEST_F(TrToCustomerTest, ShowingProposesTheZipInTheSendFolderAndARevisionRenamesIt)
{
    auto f = Form();
    EXPECT_TRUE(QFileInfo(SendFolder()).isDir());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Send Translation to Customer"));
    EXPECT_EQ(f->fldRevision->currentText(), QStringLiteral("All"));
    EXPECT_EQ(f->fldFilename->text(), SendFolder() + QStringLiteral("/Manual-French All.zip"));
    EXPECT_TRUE(f->xbxDisplayFolder->isChecked());
    f->fldRevision->setCurrentText(QStringLiteral("2.0"));
    // QComboBox does not emit activated when its text is set from code, so the tests call the
    // selection handler themselves.
    f->fldRevisionSelect();
    EXPECT_EQ(f->fldFilename->text(), SendFolder() + QStringLiteral("/Manual-French Revision2.0.zip"));
    // Entry 0 is All; going back to it must also take the revision out of the proposed name.
    f->fldRevision->setCurrentIndex(0);
    f->fldRevisionSelect();
    EXPECT_TRUE(f->fldFilename->text().endsWith(QStringLiteral(" All.zip")));
    f->btnHelpClick();
    EXPECT_EQ(main.HelpShown, 10036);

    // The preference is written before a second dialog is built, because the check box of the one
    // already shown would not follow the ini file.
    WriteIniInteger(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("DisplaySendToCustomerZipFolder"), 0);
    auto g = Form();
    EXPECT_FALSE(g->xbxDisplayFolder->isChecked());
}

TEST_F(TrToCustomerTest, AllRowsTravelAsTheOneMemberMasterImportWhateverTheZipIsCalled)
{
    LogCapture log;
    auto f = Form();
    // A name with a space and no relation to the project, to show that the member's name does not
    // follow the zip's.
    const QString zip = SendFolder() + QStringLiteral("/mein Paket.zip");
    f->fldFilename->setText(zip);
    answers.ExpectBox(QStringLiteral("Please send this zip file to your Customer: ") + QDir::toNativeSeparators(zip), IDOK);
    f->btnOKClick();
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(main.SaveAlls, 1);
    // unzip -Z1 prints bare member names, one per line, so equality with a single name also proves
    // there is no second member.
    EXPECT_EQ(Run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}), QStringLiteral("MasterImport.mdb"));
    // The work database is built beside the zip and must be gone once it has been packed.
    EXPECT_FALSE(QFile::exists(SendFolder() + QStringLiteral("/MasterImport.mdb")));
    const QString db = Extract(zip);
    for (const QString &t : kTables) {
        SCOPED_TRACE(t.toStdString());
        // The two counts belong together: as many French rows as the project has, and none of
        // another language.
        EXPECT_EQ(Count(db, t, QStringLiteral("TrLanguage='French'")), SourceCount(t, QStringLiteral("1")));
        EXPECT_EQ(Count(db, t, QStringLiteral("TrLanguage<>'French'")), QStringLiteral("0"));
    }
    // A fixed number, because the comparison above would also pass if both sides were empty.
    EXPECT_EQ(Count(db, QStringLiteral("TranslatedTopics")), QStringLiteral("6"));
    // Untranslated project tables must not travel with the package.
    EXPECT_EQ(Sqlite(db, QStringLiteral("select count(*) from sqlite_master where name in ('Project','Topics','TranslatedRevisions')")),
              QStringLiteral("0"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select TranslatedTitle || '|' || RVTranslation from TranslatedTopics where ID=3")),
              QStringLiteral("French title 3|document 3"));
    EXPECT_EQ(Opened, QStringList{SendFolder()});
    // The fallback 7 is neither 0 nor 1, so a key that was never written cannot pass for a stored
    // choice.
    EXPECT_EQ(ReadIniInteger(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("DisplaySendToCustomerZipFolder"), 7), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Export to Customer: ") + SendFolder() + QStringLiteral("/MasterImport.mdb")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Zipped: ") + zip));
}

TEST_F(TrToCustomerTest, ARevisionSendsOnlyItsRowsOfTheRevisedTablesAndEverythingElseWhole)
{
    // Each round uses a new dialog and overwrites the extracted database. The second name checks
    // that the quote survives in the file name and in the row filter.
    for (const QString &rev : {QStringLiteral("2.0"), QStringLiteral("O'Brien")}) {
        SCOPED_TRACE(rev.toStdString());
        auto f = Form();
        f->fldRevision->setCurrentText(rev);
        f->fldRevisionSelect();
        f->xbxDisplayFolder->setChecked(false);
        const QString zip = f->fldFilename->text();
        EXPECT_TRUE(zip.endsWith(QStringLiteral("Revision") + rev + QStringLiteral(".zip")));
        answers.ExpectBox(QStringLiteral("Please send this zip file"), IDOK);
        f->btnOKClick();
        const QString db = Extract(zip);
        QString quoted = rev;
        // Doubles the quote for SQL: O'Brien becomes TrRevision='O''Brien'.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString ofRev = QStringLiteral("TrRevision='") + quoted + QLatin1Char('\'');
        for (const QString &t : kTables) {
            SCOPED_TRACE(t.toStdString());
            // These six tables are filtered by revision. The other five, such as TranslatedProject
            // and TranslatedStatus, must arrive whole, so their expected count uses the condition
            // 1.
            const bool byRevision = QStringList{QStringLiteral("TranslatedKeys"), QStringLiteral("TranslatedPopups"),
                                                QStringLiteral("TranslatedStrings"), QStringLiteral("TranslatedTopics"),
                                                QStringLiteral("TranslatedVariables"), QStringLiteral("TranslatedWindows")}
                                        .contains(t);
            EXPECT_EQ(Count(db, t), SourceCount(t, byRevision ? ofRev : QStringLiteral("1")));
            if (byRevision) {
                EXPECT_EQ(Count(db, t), QStringLiteral("2"));
                // In SQLite "not" binds more loosely than "=", so this negates the whole
                // comparison and counts rows of other revisions.
                EXPECT_EQ(Count(db, t, QStringLiteral("not ") + ofRev), QStringLiteral("0"));
            }
        }
        // With the box unchecked no folder is opened, and the choice is stored as 0 for the next
        // dialog.
        EXPECT_TRUE(Opened.isEmpty());
        EXPECT_EQ(ReadIniInteger(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("DisplaySendToCustomerZipFolder"), 7), 0);
    }
    // Letter case counts in a revision name.
    auto f = Form({QStringLiteral("o'brien")});
    // The project's rows carry O'Brien, so the lower-case name matches none of them. An empty
    // selection is no error: the zip is still made and announced, with 0 topics in it.
    f->fldRevision->setCurrentText(QStringLiteral("o'brien"));
    f->fldRevisionSelect();
    answers.ExpectBox(QStringLiteral("Please send this zip file"), IDOK);
    f->btnOKClick();
    EXPECT_EQ(Count(Extract(f->fldFilename->text()), QStringLiteral("TranslatedTopics")), QStringLiteral("0"));
}

TEST_F(TrToCustomerTest, TopicsAndPopupsCarryTheirFirstColumnsOnlyAndTheRestKeepsTheTemplateDefaults)
{
    LogCapture log;
    auto f = Form();
    answers.ExpectBox(QStringLiteral("Please send this zip file"), IDOK);
    f->btnOKClick();
    const QString db = Extract(f->fldFilename->text());
    // ExcludePDF is topic column 38 and ExcludePocketPC popup column 33; what lies beyond stays at the defaults.
    EXPECT_EQ(Sqlite(db, QStringLiteral("select ExcludePDF || '|' || CascadeLock || '|' || ifnull(Html,'null') from TranslatedTopics where ID=1")),
              QStringLiteral("1|0|null"));
    // ifnull is needed because joining a NULL with || makes the whole result NULL in SQLite, which
    // would hide the other two values.
    EXPECT_EQ(Sqlite(db, QStringLiteral("select ExcludePocketPC || '|' || ExcludeEBook || '|' || ifnull(Html,'null') from TranslatedPopups where ID=1")),
              QStringLiteral("1|0|null"));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select CascadeLock from TranslatedStrings where ID=1")), QStringLiteral("0"));
    EXPECT_TRUE(log.Contains(QStringLiteral("A.FieldDefs[i].Name=RVNonscrollTranslation")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Exporting TranslatedTopics")));
    EXPECT_TRUE(log.Contains(QStringLiteral("IMPORT TranslatedString FieldSize=255")));
    // A failed attempt to add Notes is logged and the export carries on. The narrow template test
    // covers the other path, where the column is absent and gets added.
    EXPECT_TRUE(log.Contains(QStringLiteral("TranslatedStrings ADD COLUMN Notes OleObject exception: ")));
    // The tables go in their order.
    const QStringList order = log.Lines().filter(QStringLiteral("Exporting Translated"));
    // ASSERT rather than EXPECT, because first() and last() below must not be called on an empty
    // list. One log line is expected for each table.
    ASSERT_EQ(order.size(), 11);
    EXPECT_TRUE(order.first().contains(QStringLiteral("TranslatedDocumentation")));
    EXPECT_TRUE(order.last().contains(QStringLiteral("TranslatedWindows")));
}

TEST_F(TrToCustomerTest, ANarrowTemplateIsWidenedAndAColumnItLacksIsSkippedAloneWithTheRestOfTheRowArriving)
{
    const QString t = templates + QStringLiteral("/MasterImport.mdb");
    Connection c;
    c.Open(t);
    // Changes the template in three ways: TranslatedStrings is rebuilt with a 50 character
    // TranslatedString and no Notes, TranslatedTopics loses a column, and a trigger rejects the
    // key with ID 5. The rebuild goes through a second table because SQLite cannot change the
    // declared type of an existing column.
    c.ExecuteScript(QStringLiteral(
        "CREATE TABLE S2 (TrLanguage TEXT(50) COLLATE NOCASE, ID INTEGER, ParentID INTEGER DEFAULT 0, Modified DATETIME, "
        "StatusIndex INTEGER DEFAULT 0, TrRevision TEXT(5) COLLATE NOCASE, StringID TEXT(255) COLLATE NOCASE, "
        "OriginalString TEXT(255) COLLATE NOCASE, TranslatedString TEXT(50) COLLATE NOCASE, CascadeLock BOOLEAN DEFAULT 0);"
        "DROP TABLE TranslatedStrings; ALTER TABLE S2 RENAME TO TranslatedStrings;"
        "ALTER TABLE TranslatedTopics DROP COLUMN OriginalSearchKeys;"
        // A row the package refuses: its save fails and it is counted.
        "CREATE TRIGGER NoFive BEFORE INSERT ON TranslatedKeys WHEN NEW.ID = 5 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Closed before the dialog runs, so that the export starts from the finished template.
    c.Close();
    // 255 characters, far beyond the declared 50. SQLite does not enforce that length, so the log
    // lines checked further down are what shows that the widening took place.
    const QString longText(255, QLatin1Char('w'));
    dm->db.Execute(QStringLiteral("UPDATE TranslatedStrings SET TranslatedString = :T WHERE ID = 2 AND TrLanguage='French'"),
                   {{QStringLiteral("T"), longText}});
    LogCapture log;
    auto f = Form();
    // A rejected row does not stop the export: the box reports the count and the reason, and the
    // dialog still ends with mrOk.
    answers.ExpectBox(QStringLiteral("1 rows could not be written into the package (refused)"), IDOK, QStringLiteral("Warning"));
    f->btnOKClick();
    EXPECT_EQ(f->result(), mrOk);
    const QString db = Extract(f->fldFilename->text());
    EXPECT_TRUE(log.Contains(QStringLiteral("IMPORT TranslatedString FieldSize=50")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Altering Field Size")));
    EXPECT_EQ(Sqlite(db, QStringLiteral("select TranslatedString from TranslatedStrings where ID=2")), longText);
    EXPECT_TRUE(Sqlite(db, QStringLiteral("select sql from sqlite_master where name='TranslatedStrings'")).contains(QStringLiteral("Notes")));
    EXPECT_TRUE(log.Contains(QStringLiteral("TranslatedTopics.OriginalSearchKeys cannot be written")));
    // Only the missing column is dropped from the row; its title, document and flag still arrive.
    EXPECT_EQ(Sqlite(db, QStringLiteral("select TranslatedTitle || '|' || RVTranslation || '|' || ExcludePDF from TranslatedTopics where ID=2")),
              QStringLiteral("French title 2|document 2|1"));
    EXPECT_TRUE(log.Contains(QStringLiteral("TranslatedKeys row ID=5 was left out: refused")));
    // The row with ID 5 is left out by itself, and the keys after it are still written.
    EXPECT_EQ(Count(db, QStringLiteral("TranslatedKeys")), QStringLiteral("5"));
}

TEST_F(TrToCustomerTest, CancelAtTheFifthTopicLeavesTheWorkDatabaseAndNoZipAndTheNextRunReplacesIt)
{
    auto f = Form();
    const QString zip = f->fldFilename->text();
    // Not a database at all, so the export has to replace the leftover file; opening it and
    // writing into it would fail.
    QFile junk(SendFolder() + QStringLiteral("/MasterImport.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("left by an earlier cancel");
    junk.close();
    int topicRows = 0;
    // Called for each row with the current status text. The counter moves on topic rows alone, and
    // the fifth one presses Cancel before it is written, which leaves the four topics expected
    // below.
    f->OnPackageRow = [&](QWidget &box, const QString &status) {
        if (status == QStringLiteral("Exporting...Topics") && ++topicRows == 5)
            static_cast<TfrmProgress &>(box).btnCancelCompile->click();
    };
    LogCapture log;
    f->btnOKClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("USER PRESSED CANCEL on Progress screen")));
    EXPECT_NE(f->result(), mrOk);
    EXPECT_FALSE(QFile::exists(zip));
    const QString work = SendFolder() + QStringLiteral("/MasterImport.mdb");
    EXPECT_EQ(Sqlite(work, QStringLiteral("select count(*) from TranslatedTopics")), QStringLiteral("4"));
    // Variables come after Topics in the export order, so a cancel among the topics leaves that
    // table empty.
    EXPECT_EQ(Sqlite(work, QStringLiteral("select count(*) from TranslatedVariables")), QStringLiteral("0"));

    f->OnPackageRow = {};
    // The same dialog is run again over the cancelled work database. Had its 4 topics been kept,
    // the count of 6 could not come out right.
    answers.ExpectBox(QStringLiteral("Please send this zip file"), IDOK);
    f->btnOKClick();
    EXPECT_EQ(Count(Extract(zip), QStringLiteral("TranslatedTopics")), QStringLiteral("6"));
}

TEST_F(TrToCustomerTest, TheRefusalsKeepTheDialogOpen)
{
    {
        auto f = Form();
        f->fldFilename->clear();
        answers.ExpectBox(QStringLiteral("Please type in a zip file name"), IDOK, QStringLiteral("Warning"));
        f->btnOKClick();
        // Without an active window Qt reports no focus widget, as can happen when no display is
        // used, so that case is accepted too.
        EXPECT_TRUE(f->fldFilename->hasFocus() || QApplication::focusWidget() == nullptr);
        EXPECT_NE(f->result(), mrOk);
    }
    {
        auto f = Form();
        // A directory under the zip's name makes creating the file fail. It is removed again at
        // the end of the block, as the next dialog proposes the same name.
        QDir().mkpath(f->fldFilename->text());
        answers.ExpectBox(QStringLiteral("The Zip file could not be created"), IDOK, QStringLiteral("Warning"));
        f->btnOKClick();
        EXPECT_NE(f->result(), mrOk);
        QDir(f->fldFilename->text()).removeRecursively();
        // A failed export leaves no half-made package database.
        EXPECT_FALSE(QFile::exists(SendFolder() + QStringLiteral("/MasterImport.mdb")));
    }
    {
        // Makes the export throw because no project is available, which leads to the general
        // failure box and the logged exception.
        main.NoDataModule = true;
        LogCapture log;
        auto f = Form();
        answers.ExpectBox(QStringLiteral("The Export Failed with an unexpected problem"), IDOK, QStringLiteral("Warning"));
        f->btnOKClick();
        EXPECT_TRUE(log.Contains(QStringLiteral("frmTrToCustomer.btnOKClick exception: No project is open")));
        EXPECT_NE(f->result(), mrOk);
        EXPECT_FALSE(QFile::exists(SendFolder() + QStringLiteral("/MasterImport.mdb")));
        main.NoDataModule = false;
    }
}

// Starts without a template, so pressing OK leads to the download question. The directory made
// here is where the local server finds the file, under the extension .dat, while it is stored
// locally as .mdb.
class TrTemplateDownloadTest : public TrToCustomerTest {
protected:
    void SetUp() override
    {
        TrToCustomerTest::SetUp();
        QFile::remove(templates + QStringLiteral("/MasterImport.mdb"));
        QDir().mkpath(PathOf(QStringLiteral("www/download/international")));
    }
    // The ASSERT leaves this helper but not the calling test. The file is flushed and closed when
    // f goes out of scope.
    void Serve(const QByteArray &bytes)
    {
        QFile f(PathOf(QStringLiteral("www/download/international/MasterImport.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Queues the boxes in the order they appear: the offer to download, the connection problem,
    // then the missing file. The user sees the same three whatever made the download fail.
    void ExpectDownloadFailed()
    {
        answers.ExpectBox(QStringLiteral("The following file was not found"), IDYES, QStringLiteral("Please Confirm"));
        answers.ExpectBox(QStringLiteral("There was a problem connecting to the Internet"), IDOK);
        answers.ExpectBox(QStringLiteral("The following required file was not found"), IDOK);
    }
    // Hidden files are listed as well, so a partial download under a dotted name would be noticed.
    QStringList TemplatesLeft() const { return QDir(templates).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(TrTemplateDownloadTest, AGoodTemplateIsDownloadedCheckedAndUsed)
{
    Serve(Bytes(TemplateFile("MasterImport.mdb")));
    THttpTestServer server(PathOf(QStringLiteral("www")));
    ASSERT_GT(server.Port(), 0);
    WriteIniString(host.ini.IniFile, QStringLiteral("Support"), QStringLiteral("DownloadLocation"), server.Base());
    auto f = Form();
    int paints = 0;
    f->OnDownloadProgress = [&](TfrmDownload &w) {
        ++paints;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Downloading..."));
        EXPECT_TRUE(w.labRate->text().startsWith(QStringLiteral("Transfer rate :")));
    };
    answers.ExpectBox(QDir::toNativeSeparators(templates + QStringLiteral("/MasterImport.mdb")), IDYES, QStringLiteral("Please Confirm"));
    answers.ExpectBox(QStringLiteral("Please send this zip file"), IDOK);
    f->btnOKClick();
    EXPECT_EQ(f->result(), mrOk);
    // The expectations inside the callback prove nothing if it never runs, hence the count.
    EXPECT_GT(paints, 0);
    // Exactly one file: the download has its final name and no temporary file remains beside it.
    EXPECT_EQ(TemplatesLeft(), QStringList{QStringLiteral("MasterImport.mdb")});
    EXPECT_EQ(Count(Extract(f->fldFilename->text()), QStringLiteral("TranslatedTopics")), QStringLiteral("6"));
}

TEST_F(TrTemplateDownloadTest, AFailedDownloadLeavesNoTemplateAndNoPartialFile)
{
    THttpTestServer server(PathOf(QStringLiteral("www")));
    ASSERT_GT(server.Port(), 0);
    struct Case {
        const char *name;
        QByteArray served; // empty: nothing served (404)
        bool setting;
    } cases[] = {
        {"404", {}, true},
        {"not a database", QByteArray("This is not an SQLite file at all"), true},
        {"over the size limit", Bytes(TemplateFile("MasterImport.mdb")), true},
        {"a database without the tables", QByteArray(), true},
        {"no setting", Bytes(TemplateFile("MasterImport.mdb")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case served, so a case with nothing to serve really gets a 404.
        QFile::remove(PathOf(QStringLiteral("www/download/international/MasterImport.dat")));
        if (!c.served.isEmpty())
            Serve(c.served);
        // A valid SQLite file whose one table has a single column. It gets past any test of the
        // file format and has to be refused for its structure.
        if (QByteArray(c.name) == "a database without the tables") {
            Connection other;
            other.Open(PathOf(QStringLiteral("www/download/international/MasterImport.dat")), OpenMode::Create);
            other.Execute(QStringLiteral("CREATE TABLE TranslatedTopics (ID INTEGER)"));
            other.Close();
        }
        WriteIniString(host.ini.IniFile, QStringLiteral("Support"), QStringLiteral("DownloadLocation"),
                       c.setting ? server.Base() : QString());
        auto f = Form();
        // Lowers the limit below the size of the real template, so a file that is otherwise good
        // is refused for its length alone.
        if (QByteArray(c.name) == "over the size limit")
            f->MaxTemplateBytes = 4096;
        ExpectDownloadFailed();
        f->btnOKClick();
        EXPECT_NE(f->result(), mrOk);
        EXPECT_TRUE(TemplatesLeft().isEmpty()) << TemplatesLeft().join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(QFile::exists(f->fldFilename->text()));
        // Checked in each round, so that a box left unanswered by one case is not used up by the
        // next.
        answers.VerifyAllUsed();
    }
}

TEST_F(TrTemplateDownloadTest, NoWithTheTemplateStillMissingWritesNothing)
{
    auto f = Form();
    answers.ExpectBox(QStringLiteral("The following file was not found"), IDNO, QStringLiteral("Please Confirm"));
    answers.ExpectBox(QStringLiteral("The MasterImport file was not found"), IDOK, QStringLiteral("Warning"));
    f->btnOKClick();
    EXPECT_NE(f->result(), mrOk);
    EXPECT_TRUE(QDir(SendFolder()).entryList(QDir::Files).isEmpty());
    // The project has not been saved either: the template is looked for before anything is
    // written.
    EXPECT_EQ(main.SaveAlls, 0);
}

// Ties the template to the code that later imports the package. The export copies just the leading
// columns of some tables, so a column the import reads beyond that limit would reach it with the
// template's default.
TEST(TrReturnPackageStructure, TheTemplateHoldsWhatTheImportReadsWithinTheColumnLimits)
{
    Connection c;
    c.Open(TemplateFile("MasterImport.mdb"), OpenMode::ReadOnly);
    EXPECT_TRUE(MissingReturnPackageStructure(c).isEmpty()) << MissingReturnPackageStructure(c).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(c.GetTableNames().size(), 11);
    for (const TTrReturnTable &t : TrReturnPackageTables()) {
        // 0 means the table has no column limit, so there is nothing to compare.
        if (t.MaxColumns == 0) {
            continue;
        }
        const auto columns = c.GetColumns(t.Name);
        // The names that fit within the limit: with a limit of 3, indexes 0 to 2 are collected, or
        // fewer if the table is narrower.
        QStringList first;
        for (int i = 0; i < t.MaxColumns && i < int(columns.size()); ++i)
            first << columns[size_t(i)].name;
        for (const auto &[table, read] : TrReturnPackageReadColumns()) {
            if (table != t.Name)
                continue;
            for (const QString &col : read) {
                EXPECT_TRUE(first.contains(col)) << (t.Name + QLatin1Char('.') + col).toStdString();
            }
        }
    }
    // An empty string means the check found no objection. It is the same template and the default
    // size limit that a download would be measured against.
    EXPECT_EQ(CheckReturnPackageTemplate(TemplateFile("MasterImport.mdb"), kMaxReturnTemplateBytes), QString());
}

// Under Xvfb: the dialog and the download window photographed; Enter is OK, Escape Cancel.
TEST_F(TrTemplateDownloadTest, ScreenshotTheDialogAndTheDownloadWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a display";
    Serve(Bytes(TemplateFile("MasterImport.mdb")));
    THttpTestServer server(PathOf(QStringLiteral("www")));
    ASSERT_GT(server.Port(), 0);
    WriteIniString(host.ini.IniFile, QStringLiteral("Support"), QStringLiteral("DownloadLocation"), server.Base());
    // The pictures go to the directory named in the environment, or into the test's own directory
    // if the variable is not set.
    const QString shots = qEnvironmentVariable("QV_SCREENSHOT_DIR", PathOf(QStringLiteral("shots")));
    QDir().mkpath(shots);
    auto f = Form();
    f->activateWindow();
    QCoreApplication::processEvents();
    f->grab().save(shots + QStringLiteral("/TrToCustomer.png"));
    bool shot = false;
    // Progress is reported repeatedly; once a picture has been saved the flag keeps later calls
    // from overwriting it.
    f->OnDownloadProgress = [&](TfrmDownload &w) {
        if (!shot)
            shot = w.grab().save(shots + QStringLiteral("/TrToCustomerDownload.png"));
    };
    answers.ExpectBox(QStringLiteral("The following file was not found"), IDYES);
    answers.ExpectBox(QStringLiteral("Please send this zip file"), IDOK);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the file name field, so Enter has to travel from there to the dialog and trigger OK.
    // The download and the export then run as after a click.
    QCoreApplication::sendEvent(f->fldFilename, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_TRUE(shot);

    auto g = Form();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(g.get(), &escape);
    EXPECT_EQ(g->result(), mrCancel);
    EXPECT_FALSE(g->isVisible());
}

} // namespace
} // namespace qv::test
