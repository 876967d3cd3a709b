#include "DataFixture.h"

#include "common/qv_RV.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "LogCapture.h"

#include <QProcess>
#include <QScopeGuard>
#include <sqlite3.h>
#include <QRandomGenerator>
#include <unistd.h>

using namespace qv;
using qv::test::DataTest;
using qv::test::ScriptedAnswerer;

namespace {

QStringList Columns(Connection &c, const QString &table)
{
    QStringList out;
    for (const ColumnInfo &ci : c.GetColumns(table))
        out << ci.name;
    return out;
}

} // namespace

TEST_F(DataTest, OpensAProjectMadeFromTheTemplate)
{
    const QString file = MakeProject();
    ASSERT_TRUE(Open(file));
    EXPECT_TRUE(dm->db.Connected());
    for (DataSet *d : {&dm->ds, &dm->dsT, &dm->dsP, &dm->dsK, &dm->dsKT, &dm->dsLinks, &dm->dsStyles, &dm->dsV, &dm->dsW,
                       &dm->dsConditions, &dm->dsWeb, &dm->dsDoc, &dm->dsTasks, &dm->dsPre, &dm->dsImages, &dm->dsRegister, &dm->dsTr})
        EXPECT_TRUE(d->Active()) << d->CommandText().toStdString();
    EXPECT_EQ(dm->dsT.Sort(), QStringLiteral("ParentID, Sequence"));
    EXPECT_EQ(dm->dsTasks.CommandText(), QStringLiteral("select * from Tasks order by Priority, Done"));
    const QString p = QFileInfo(file).absolutePath() + u'/';
    EXPECT_EQ(host.ini.CurrentProjectDataPath, p);
    for (const char *f : {"WinHelp", "Images", "HtmlHelp", "Website/Images", "PDF", "Documents", "Misc"})
        EXPECT_TRUE(QDir(p + QLatin1String(f)).exists()) << f;
    EXPECT_EQ(host.fldProject, QStringLiteral("Manual"));
    EXPECT_EQ(dm->TopicLockFile, p + QStringLiteral("Manual.TopicLocks"));
    EXPECT_TRUE(host.timMultiUserEnabled);
    EXPECT_EQ(host.statusSharedCaption, QStringLiteral("This Project is currently only being used by you."));
    EXPECT_FALSE(host.WS_TEMPFILE.isEmpty());
    // The template's styles and rows arrive as data.
    EXPECT_GE(dm->dsStyles.RecordCount(), 1);
    EXPECT_EQ(dm->dsWeb.RecordCount(), 1);
    EXPECT_EQ(dm->dsDoc.RecordCount(), 1);
    EXPECT_EQ(ReadIniString(host.ini.IniFile, "IDE", "LastProject", ""), file);

    // Reopening by the open project's own name: closing clears that name before it is used.
    ASSERT_TRUE(dm->OpenProjectDatabase(dm->CurrentProjectFile(), false));
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    EXPECT_TRUE(dm->dsT.Active());
}

TEST_F(DataTest, MissingOrReadOnlyFileKeepsThePreviousProjectOpen)
{
    const QString file = MakeProject();
    ASSERT_TRUE(Open(file));
    const QString missing = Dir() + QStringLiteral("/nope/Nope.mdb");
    ScriptedAnswerer::Global().ExpectBox(missing, IDOK);
    EXPECT_FALSE(Open(missing));
    EXPECT_TRUE(dm->db.Connected());
    EXPECT_EQ(dm->db.FileName(), file);
    EXPECT_TRUE(dm->dsT.Active());

    if (::geteuid() == 0)
        return; // root may write to any file
    const QString ro = MakeProject(QStringLiteral("ReadOnly"));
    QFile(ro).setPermissions(QFileDevice::ReadOwner);
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("read only"), IDOK);
    EXPECT_FALSE(Open(ro));
    EXPECT_EQ(dm->db.FileName(), file);
}

TEST_F(DataTest, RandomBytesGiveAMessageAndStayUntouched)
{
    QByteArray junk(64 * 1024, '\0');
    for (char &c : junk)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString file = WriteFile(QStringLiteral("Junk.mdb"), junk);
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("it is not a Quorvane Project"), IDOK);
    EXPECT_FALSE(Open(file));
    EXPECT_FALSE(dm->db.Connected());
    EXPECT_EQ(ReadFile(file), junk);
    // A truncated real database is no better.
    const QString cut = MakeProject(QStringLiteral("Cut"));
    QByteArray bytes = ReadFile(cut);
    bytes.truncate(bytes.size() / 3);
    WriteFile(QStringLiteral("Cut/Cut.mdb"), bytes);
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("This Project is damaged"), IDOK);
    EXPECT_FALSE(Open(cut));
    EXPECT_EQ(ReadFile(cut), bytes);
}

// An Access (Jet) file is named as such at once, without a second try; a project another
// program has locked is told after a short wait, and the author tries again or stops.
TEST_F(DataTest, AnAccessFileOrALockedProjectIsToldForWhatItIs)
{
    QStringList told;
    std::function<int(const MessageBoxRequest &)> answer;
    const MessageBoxHook saved = CurrentMessageBoxHook();
    SetMessageBoxHook([&](const MessageBoxRequest &r) {
        told << r.text;
        return answer ? answer(r) : int(IDOK);
    });
    const auto restore = qScopeGuard([&] { SetMessageBoxHook(saved); });
    dm->ConnectRetryDelayMs = 60000; // a second try of a file that cannot open would show
    dm->AskWhenBusyAfterMs = 200;

    QByteArray jet(4096, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    const QString old = WriteFile(QStringLiteral("Old.mdb"), jet);
    EXPECT_FALSE(Open(old));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("Microsoft Access (Jet)")) && told[0].contains(old)) << told[0].toStdString();
    EXPECT_EQ(ReadFile(old), jet);

    const QString file = MakeProject(QStringLiteral("Busy"));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    const auto lock = [other] { ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK); };
    lock();
    // Cancel: the opening stops, with no other message.
    told.clear();
    answer = [](const MessageBoxRequest &r) {
        EXPECT_EQ(r.flags & MB_TYPEMASK, unsigned(MB_RETRYCANCEL));
        return int(IDCANCEL);
    };
    EXPECT_FALSE(Open(file));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("is in use")) && told[0].contains(file)) << told[0].toStdString();
    // Retry while the lock stands asks again; once the other program lets go, it opens.
    told.clear();
    answer = [&](const MessageBoxRequest &) {
        if (told.size() == 2)
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        return int(IDRETRY);
    };
    EXPECT_TRUE(Open(file));
    EXPECT_EQ(told.size(), 2);
    sqlite3_close(other);
}

TEST_F(DataTest, AProjectWithoutAColumnPagesLiveInIsRefusedAsAMissingTableIs)
{
    // Each of these would open with every page (or the project's settings) empty.
    for (const char *drop : {"ALTER TABLE Topics DROP COLUMN RV", "ALTER TABLE Topics DROP COLUMN Properties",
                             "ALTER TABLE Popups DROP COLUMN RV", "ALTER TABLE Project DROP COLUMN Properties"}) {
        SCOPED_TRACE(drop);
        const QString file = MakeProject(QStringLiteral("NoColumn"), QLatin1String(drop));
        ScriptedAnswerer::Global().ExpectBox(QStringLiteral("it is not a Quorvane Project"), IDOK);
        EXPECT_FALSE(Open(file));
        ScriptedAnswerer::Global().VerifyAllUsed();
    }
    const QString noTable = MakeProject(QStringLiteral("NoTable"), QStringLiteral("DROP TABLE Popups"));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("it is not a Quorvane Project"), IDOK);
    EXPECT_FALSE(Open(noTable));
}

TEST_F(DataTest, EmptyYesNoValuesOfAnEarlierUpgradeReadNoAfterOpening)
{
    // As earlier builds left a Yes/No column added to a table with rows; such files carry
    // no repair mark yet.
    const QString file = MakeProject(QStringLiteral("Nulls"), QStringLiteral(R"(
        INSERT INTO Topics (ID, Title, ContextString) VALUES (1, 'A', 'a'), (2, 'B', 'b'), (3, 'C', 'c');
        UPDATE Topics SET ExcludeHtmlHelp = NULL, Revised = NULL WHERE ID < 3;
        PRAGMA user_version = 0;
    )"));
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(dm->db.Execute("UPDATE Topics SET Title = Title WHERE ExcludeHtmlHelp = False AND Revised = False"), 3);
    dm->dsT.SetFilter("ExcludeHtmlHelp=False");
    dm->dsT.SetFiltered(true);
    EXPECT_EQ(dm->dsT.RecordCount(), 3);
}

TEST_F(DataTest, AVariableKeepsItsDocumentStreamByteForByte)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Var"))));
    const QByteArray stream("RVF\0\x01\xFF\xFE\0text\0", 13);
    dm->dsV.Append();
    dm->dsV.FieldByName("Variable").SetAsString("[$NUL]");
    dm->dsV.FieldByName("ReplaceWith").SetAsBytes(stream);
    dm->dsV.Post();
    dm->dsV.Close();
    dm->dsV.Open();
    ASSERT_TRUE(dm->dsV.Locate("Variable", "[$NUL]"));
    EXPECT_EQ(dm->dsV.FieldByName("ReplaceWith").AsBytes(), stream);
}

TEST_F(DataTest, AProjectCutShortWhileOpenSaysItIsDamagedAndHowToRecover)
{
    const QString file = MakeProject(QStringLiteral("Cut"));
    ASSERT_TRUE(Open(file));
    // Another program (or a full disk) cuts the file while the project is open.
    const qint64 size = QFileInfo(file).size();
    ASSERT_EQ(::truncate(QFile::encodeName(file).constData(), size / 2), 0);
    dm->CloseProjectDatabase();
    ASSERT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("damaged"), IDOK);
    EXPECT_FALSE(Open(file));
    EXPECT_FALSE(dm->db.Connected());
    EXPECT_EQ(QFileInfo(file).size(), size / 2) << "a damaged project is left as it is";
    const QString text = LoadStrW(QStringLiteral("IDS_MSG_PROJECT_DAMAGED"));
    EXPECT_TRUE(text.contains(QStringLiteral("backup")));
    EXPECT_TRUE(text.contains(QStringLiteral("Restore Points")));
}

TEST_F(DataTest, AProjectNameNeverPlacesFilesOutsideTheProjectFolder)
{
    const QString file = MakeProject(QStringLiteral("Named"));
    {
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("UPDATE Project SET Project = :P"), {{QStringLiteral("P"), QStringLiteral("../../x")}});
    }
    const QStringList before = QDir(Dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_TRUE(Open(file));
    const QString p = QFileInfo(file).absolutePath() + u'/';
    // The name's path characters become "_", so its files stay in the project's folder.
    EXPECT_EQ(dm->ProjectSettingsFileName(), p + QStringLiteral(".._.._x.HelpSettings"));
    EXPECT_EQ(dm->TopicLockFile, p + QStringLiteral(".._.._x.TopicLocks"));
    EXPECT_EQ(dm->PopupLockFile, p + QStringLiteral(".._.._x.PopupLocks"));
    EXPECT_TRUE(dm->TranslationDatabaseFile(QStringLiteral("German")).startsWith(p + QStringLiteral("Translations/German/")));
    dm->MultiUserCanWeEditThisPage(true);
    dm->CloseProjectDatabase();
    // Nothing appeared beside or above the project's folder.
    EXPECT_EQ(QDir(Dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFile::exists(QFileInfo(Dir() + QStringLiteral("/../x.HelpSettings")).absoluteFilePath()));
    EXPECT_FALSE(QFile::exists(QFileInfo(Dir() + QStringLiteral("/../x.TopicLocks.lock")).absoluteFilePath()));
}

TEST_F(DataTest, OlderDatabaseGainsMissingTablesAndColumns)
{
    // The memo column held streams and, written by other tools, plain text.
    const QByteArray stream = PlainTextToRVF(QStringLiteral("kept as it was"));
    const QString file = MakeProject(QStringLiteral("Old"), QStringLiteral(R"(
        DROP TABLE PreCompile; DROP TABLE ProjectRegister;
        ALTER TABLE Images DROP COLUMN Missing;
        ALTER TABLE Topics DROP COLUMN ExcludeWinHelp; ALTER TABLE Topics DROP COLUMN StatusIndex;
        ALTER TABLE Topics DROP COLUMN ReferencedProject;
        ALTER TABLE Popups DROP COLUMN ExcludePDF; ALTER TABLE Popups DROP COLUMN AuthorNotes;
        ALTER TABLE Project DROP COLUMN AutoLinkCustom;
        ALTER TABLE Variables DROP COLUMN PlainText;
        ALTER TABLE Variables DROP COLUMN ReplaceWith;
        ALTER TABLE Variables ADD COLUMN ReplaceWith LONGTEXT COLLATE NOCASE;
        INSERT INTO Variables (Variable, ReplaceWith) VALUES ('[$A]', 'plain words'), ('[$S]', X'%1');
        INSERT INTO Topics (ID, Title, ContextString) VALUES (1, 'A', 'a'), (2, 'B', 'b');
        INSERT INTO Popups (Title, ContextString, HelpID) VALUES ('blank', NULL, 0), ('kept', 'kept', 0);
    )").arg(QString::fromLatin1(stream.toHex())));
    ASSERT_TRUE(Open(file));
    Connection &c = dm->db;
    EXPECT_TRUE(c.TableExists("PreCompile"));
    EXPECT_TRUE(c.TableExists("ProjectRegister"));
    EXPECT_TRUE(Columns(c, "Images").contains("Missing"));
    for (const char *col : {"ExcludeWinHelp", "StatusIndex", "ReferencedProject"})
        EXPECT_TRUE(Columns(c, "Topics").contains(QLatin1String(col))) << col;
    for (const char *col : {"ExcludePDF", "AuthorNotes"})
        EXPECT_TRUE(Columns(c, "Popups").contains(QLatin1String(col))) << col;
    EXPECT_TRUE(Columns(c, "Project").contains("AutoLinkCustom"));
    EXPECT_TRUE(Columns(c, "Variables").contains("PlainText"));
    ASSERT_TRUE(dm->dsV.Locate("Variable", "[$S]"));
    EXPECT_EQ(dm->dsV.FieldByName("ReplaceWith").AsBytes(), stream) << "a stream keeps its bytes";
    ASSERT_TRUE(dm->dsV.Locate("Variable", "[$A]"));
    EXPECT_EQ(dm->dsV.FieldByName("ReplaceWith").DataType(), FieldType::Blob);
    // Plain text becomes the stream the Variables dialog stores, holding the same words.
    const QByteArray converted = dm->dsV.FieldByName("ReplaceWith").AsBytes();
    ASSERT_TRUE(RVStream::IsRVF(converted));
    EXPECT_EQ(RVStream::ReadRVF(converted, RVStyle::MakeDefault()).GetPlainText(), QStringLiteral("plain words"));
    // Yes/No columns added to tables with rows read No on every old row, in SQL too.
    EXPECT_EQ(dm->dsV.FieldByName("PlainText").IsNull(), false);
    EXPECT_EQ(c.Execute("UPDATE Topics SET Title = Title WHERE ExcludeWinHelp = False"), 2);
    EXPECT_TRUE(dm->dsPre.Active());
    EXPECT_TRUE(dm->dsRegister.Active());
    // The new column reads 0 on every page; blank popups are gone.
    for (dm->dsT.First(); !dm->dsT.Eof(); dm->dsT.Next()) {
        EXPECT_FALSE(dm->dsT.FieldByName("ReferencedProject").IsNull());
        EXPECT_EQ(dm->dsT.FieldByName("ReferencedProject").AsInteger(), 0);
    }
    EXPECT_EQ(dm->dsP.RecordCount(), 1);
    // The registered project table keeps its key as a counter.
    dm->dsRegister.Append();
    dm->dsRegister.FieldByName("ReferencedProject").SetAsString("Other");
    dm->dsRegister.Post();
    EXPECT_GT(dm->dsRegister.FieldByName("ID").AsInteger(), 0);
}

TEST_F(DataTest, ReferencedProjectOfOtherPagesIsKept)
{
    const QString file = MakeProject(QStringLiteral("Refs"), QStringLiteral(
        "INSERT INTO Topics (ID, Sequence, Title, ReferencedProject) VALUES (1, 0, 'first', NULL), (2, 1, 'second', 3);"));
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(dm->dsT.Locate("ID", 2));
    EXPECT_EQ(dm->dsT.FieldByName("ReferencedProject").AsInteger(), 3);
    ASSERT_TRUE(dm->dsT.Locate("ID", 1));
    EXPECT_EQ(dm->dsT.FieldByName("ReferencedProject").AsInteger(), 0);
}

TEST_F(DataTest, LastTopicMovesFromProgramSettingsIntoTheProjectSettings)
{
    const QString file = MakeProject();
    WriteIniString(host.ini.IniFile, "Settings", "LastTopicWorkedOn", "42");
    host.contentsNodes = 3;
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(dm->ProjectSettings().ReadInteger(UserName(), "LastTopicWorkedOn", 0), 42);
    EXPECT_EQ(ReadIniString(host.ini.IniFile, "Settings", "LastTopicWorkedOn", ""), QStringLiteral("0"));
    EXPECT_EQ(host.focusChanges, 1);

    // With an empty contents tree the last-page step is skipped.
    host.contentsNodes = 0;
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(host.focusChanges, 1);
    host.contentsNodes = 3;
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(host.madeCurrent, 0) << "focused page 0 was stored at the last close";
}

TEST_F(DataTest, CloseRollsBackOpenWorkAndStopsSharedUse)
{
    const QString file = MakeProject();
    ASSERT_TRUE(Open(file));
    dm->db.BeginTrans();
    dm->db.Execute("INSERT INTO Topics (Title) VALUES ('half done')");
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    EXPECT_TRUE(dm->CloseProjectDatabase());
    EXPECT_FALSE(host.timMultiUserEnabled);
    EXPECT_FALSE(dm->db.Connected());
    EXPECT_TRUE(dm->CurrentProjectFile().isEmpty()) << "a closed project is not the current one";
    EXPECT_TRUE(dm->CloseProjectDatabase()) << "closing with nothing open";
    Connection c;
    c.Open(file);
    DataSet d(&c);
    d.SetCommandText("select * from Topics");
    d.Open();
    EXPECT_EQ(d.RecordCount(), 0);
    EXPECT_EQ(dm->ProjectSettings().ReadString("Multi-Users", "User01", "x"), QString()) << "slot freed";
}

TEST_F(DataTest, GetTopicFromTable)
{
    ASSERT_TRUE(Open(MakeProject("T", "INSERT INTO Topics (ID, Title) VALUES (7, 'seven');")));
    EXPECT_TRUE(dm->GetTopicFromTable(7));
    EXPECT_EQ(dm->qT.FieldByName("Title").AsString(), QStringLiteral("seven"));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("deleted by another user"), IDOK);
    EXPECT_FALSE(dm->GetTopicFromTable(8));
}

TEST_F(DataTest, InsertGuardsAndCalculatedTaskState)
{
    ASSERT_TRUE(Open(MakeProject("G", "INSERT INTO Tasks (ToDo, Done, Priority) VALUES ('x', 1, 2);")));
    EXPECT_THROW(dm->dsStrings.Append(), Abort);
    EXPECT_THROW(dm->dsTasks.Append(), Abort);
    EXPECT_EQ(dm->dsStrings.State(), DataSetState::Browse);
    dm->boAllowStringsInsert = true;
    dm->dsStrings.Append();
    dm->dsStrings.FieldByName("StringID").SetAsString("s1");
    dm->dsStrings.Post();
    dm->boAllowStringsInsert = false;
    EXPECT_EQ(dm->dsStrings.RecordCount(), 1);
    dm->dsTasks.First();
    EXPECT_EQ(dm->dsTasks.FieldByName("OK").AsInteger(), 1);
    EXPECT_FALSE(dm->db.GetColumns("Tasks").empty());
    EXPECT_FALSE(Columns(dm->db, "Tasks").contains("OK"));
}

TEST_F(DataTest, ProjectFieldsLoadFromThePropertiesBlob)
{
    TPropertyStore props;
    props.Set(pp::OutputFileName, "manual");
    props.Set(pp::RestorePointsKept, "abc");
    props.Set(pp::SaveWithoutAsking, "Yes");
    props.Set(pp::CSSpacesToHyphen, "Yes");
    const QByteArray blob = props.ToUtf16(true);
    const QString file = MakeProject("Props", "INSERT INTO Windows (Name, Title) VALUES ('Main', 'My Help');");
    {
        Connection c;
        c.Open(file);
        c.Execute("UPDATE Project SET Properties = :B", {{"B", blob}});
    }
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(host.fldFilename, QStringLiteral("manual"));
    EXPECT_EQ(host.fldHelpTitle, QStringLiteral("My Help")) << "an empty help title comes from the first window";
    EXPECT_EQ(host.GetProjectProperty(pp::HelpTitle), QStringLiteral("My Help"));
    EXPECT_EQ(host.RestorePointsKept, 5);
    EXPECT_TRUE(host.SaveAllWithoutAsking);
    EXPECT_TRUE(CSSpacesToHyphen);
    EXPECT_TRUE(host.Props.rvProperties.Modified()) << "properties 31 and 32 are set on every load";
    EXPECT_EQ(host.GetProjectProperty(pp::DialogFontName), QStringLiteral("Arial"));
    EXPECT_EQ(host.Caption, QStringLiteral(" [Props]"));
    CSSpacesToHyphen = false;
}

TEST_F(DataTest, StoredPdfPasswordMovesToTheSecretsFile)
{
    dmod->SecretsFile = PathOf("secrets.json");
    const QString file = MakeProject("Pdf", "UPDATE Documentation SET PDFPassword = 's3cret';");
    test::LogCapture log;
    ASSERT_TRUE(Open(file));
    EXPECT_EQ(dm->GetPdfPassword(), QStringLiteral("s3cret"));
    EXPECT_TRUE(dm->dsDoc.FieldByName("PDFPassword").IsNull());
    EXPECT_FALSE(ReadFile(file).contains("s3cret"));
    for (const QString &l : log.Lines())
        EXPECT_FALSE(l.contains("s3cret")) << l.toStdString();
    ASSERT_TRUE(dm->SetPdfPassword(""));
    EXPECT_EQ(dm->GetPdfPassword(), QString());
}

namespace {

// A run killed in the middle of its one transaction, as kill -9 leaves it: python's sqlite3
// writes rows with a cache so small that pages reach the file, then the process kills itself.
// The journal left behind is hot.
void KillInTheMiddleOfAChange(const QString &database)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import sqlite3,os,sys,signal\n"
                                                  "c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                                  "c.execute('PRAGMA cache_size=1')\n"
                                                  "c.execute('BEGIN')\n"
                                                  "c.execute('CREATE TABLE HalfDone(x TEXT)')\n"
                                                  "for i in range(800): c.execute('INSERT INTO HalfDone VALUES (?)', ('x'*200,))\n"
                                                  "os.kill(os.getpid(), signal.SIGKILL)\n"),
             database});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo(database + QStringLiteral("-journal")).size() > 0);
}

} // namespace

// The next open rolls the killed change back: the log says so for each database, the window
// once; an open after a change that finished says nothing.
TEST_F(DataTest, AChangeThatDidNotFinishIsUndoneAndToldOnceAtTheNextOpen)
{
    const QString file = MakeProject(QStringLiteral("Killed"));
    ASSERT_TRUE(Open(file));
    const QString tr = dm->TranslationDatabaseFile(QStringLiteral("German"));
    QDir().mkpath(QFileInfo(tr).absolutePath());
    ASSERT_TRUE(QFile::copy(qv::test::TemplateFile("TrMaster.mdb"), tr));
    QFile(tr).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dm->CloseProjectDatabase();
    KillInTheMiddleOfAChange(file);
    KillInTheMiddleOfAChange(tr);

    qv::test::LogCapture log;
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("The last change to this project did not finish and was undone"), IDOK);
    ASSERT_TRUE(Open(file));
    ASSERT_TRUE(dm->OpenTranslationDatabase(tr));
    ScriptedAnswerer::Global().VerifyAllUsed();
    for (const QString &db : {file, tr}) {
        EXPECT_TRUE(log.Contains(QStringLiteral("The last change to %1 did not finish").arg(db))) << db.toStdString();
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-journal")));
    }
    EXPECT_FALSE(dm->db.TableExists(QStringLiteral("HalfDone")));
    EXPECT_FALSE(dm->dbTr.TableExists(QStringLiteral("HalfDone")));

    // A finished change leaves nothing to tell.
    dm->db.Execute(QStringLiteral("CREATE TABLE Done(x TEXT)"));
    dm->CloseProjectDatabase();
    qv::test::LogCapture quiet;
    ASSERT_TRUE(Open(file));
    EXPECT_FALSE(quiet.Contains(QStringLiteral("did not finish")));
    EXPECT_TRUE(dm->db.TableExists(QStringLiteral("Done")));
}
