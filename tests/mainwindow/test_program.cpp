// The built program, started as a user or a script would start it.

#include "MainWindowFixture.h"
#include "data/qv_PropertyStore.h"
#include "platform/database/DataSet.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// What one run of the program left behind. The defaults describe a run that never finished; code
// says nothing unless finished is true, which is why the tests check finished first.
struct RunResult {
    bool finished = false;
    int code = -1;
    QString out, err;
};

// Treats the program as a black box: RunProgram starts it with arguments and an environment, and
// the tests judge it by exit code, the two output streams, the log and the files it leaves.
class ProgramTest : public MainWindowTest {
protected:
    // Blocks until the program ends or the time limit passes. The entries of extraEnv have the
    // form NAME=value. The default program is the one in the build's folder; the tests of
    // unattended runs pass their own copy instead.
    RunResult RunProgram(const QStringList &args, const QStringList &extraEnv = {},
                         const QString &program = ProgramFolder() + QStringLiteral("/quorvane"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home lies in the test's own folder, so the program finds no settings or projects of the
        // person running the tests. Several runs within one test share this home, and what one run
        // stores there is still present for the next.
        const QString home = Dir() + QStringLiteral("/home");
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        // Qt's offscreen platform lets the windows be created on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // An inherited value could name a documents folder outside the temporary home, while Log()
        // reads below home/Documents.
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        // Splits at the first equals sign, so a value may hold more of them: "A=b=c" sets A to
        // "b=c". These entries go in last and so win over the settings above.
        for (const QString &e : extraEnv)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        p.setProcessEnvironment(env);
        p.start(program, args);
        RunResult r;
        // The wait is up to 90 seconds. It returns false when the time runs out, for instance
        // because a dialog is waiting for an answer, and also when the program could not be
        // started.
        r.finished = p.waitForFinished(90000);
        if (!r.finished)
            p.kill();
        r.code = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    // Reads the log below the home that RunProgram sets up. A log that can't be opened gives an
    // empty string, so a missing log shows up as a failed text check in the test.
    QString Log()
    {
        QFile f(Dir() + QStringLiteral("/home/Documents/Quorvane Projects v9/QuorvaneDiagnosticLog.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(ProgramTest, MissingIniEndsWithANonZeroCode)
{
    // The file is deliberately not created; the path alone makes the program take the ini route.
    const QString ini = Dir() + QStringLiteral("/x.ini");
    const RunResult r = RunProgram({ini});
    // An assertion that stops the test, since the exit code and output of a killed run would only
    // add misleading failures.
    ASSERT_TRUE(r.finished) << "the program waited for a person";
    EXPECT_EQ(r.code, int(ExitIniMissing));
    EXPECT_TRUE(r.out.contains(QStringLiteral("The ini file [") + ini + QStringLiteral("] does not exist."))) << r.out.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Unattended run: message"))) << Log().toStdString();
}

TEST_F(ProgramTest, CompileSwitchReportsEachTargetAndEnds)
{
    const QString project = MakeProject();
    const RunResult r = RunProgram({project, QStringLiteral("-compile=pdf")});
    ASSERT_TRUE(r.finished) << "the program waited for a person";
    // The compile dialog runs, but the new project names no PDF file: the target fails, and
    // the log holds the answered message.
    EXPECT_EQ(r.code, int(ExitTargetFailed));
    EXPECT_TRUE(r.out.contains(QStringLiteral("pdf: failed: the compile did not succeed"))) << r.out.toStdString();
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Please type in a file name"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Open Project END"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("pdf: failed")));
}

// Two targets in one ini file, a known one that fails and an unknown one. Each gets its own line,
// and the unknown target doesn't keep the other from being tried.
TEST_F(ProgramTest, IniOnTheSampleNamesEachTarget)
{
    const QString ini = Dir() + QStringLiteral("/run.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Compile Options]\r\nFormatToCompileTo=pdf\r\nSecondCompile=nonsense\r\n[Project]\r\nProjectFileName=" +
            MakeProject().toUtf8() + "\r\n");
    // QFile buffers its writes. Without the close, the program could read an empty or shortened
    // ini file.
    f.close();
    const RunResult r = RunProgram({ini});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, int(ExitTargetFailed));
    // Comparing the whole list pins the number of lines and their order, not just their text.
    // Skipping empty parts drops the piece after the last line break.
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts),
              QStringList({QStringLiteral("pdf: failed: the compile did not succeed: Please type in a file name"),
                           QStringLiteral("nonsense: skipped: unknown target")}))
        << "the line says what stopped the compile";
}

TEST_F(ProgramTest, TheWindowOpensOnTheSampleAndWritesAScreenshot)
{
    const QString shot = Dir() + QStringLiteral("/shot.png");
    // Started without arguments in a fresh home, so the program has no earlier project to return
    // to. The close variable matters to the test: the window has to go away by itself for the run
    // to finish in time.
    const RunResult r = RunProgram({}, {QStringLiteral("QV_SCREENSHOT=") + shot, QStringLiteral("QV_SCREENSHOT_CLOSE=1"),
                                        QStringLiteral("QV_SCREENSHOT_DELAY_MS=500")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0);
    // An image that is missing or can't be read loads as a null image of width 0, so this one
    // check covers those cases too.
    EXPECT_TRUE(QImage(shot).width() > 100);
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("Sample Projects/Welcome/Welcome.mdb"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Open Project END")));
    EXPECT_TRUE(log.contains(QStringLiteral("FormClose completed")));
    // The first start copied the sample into the projects folder.
    EXPECT_TRUE(QFile::exists(Dir() + QStringLiteral("/home/Documents/Quorvane Projects v9/Sample Projects/Welcome/Welcome.mdb")));
}

namespace {

// Every file below the folder with its size and a hash of its bytes.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Folders and hidden entries are listed as well, so a new empty folder or a dot file also
    // makes two snapshots differ.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Entries that aren't regular files keep this marker. It can't be mistaken for a file's
        // value, since an MD5 sum in hex has 32 characters.
        QByteArray sum = "dir";
        if (it.fileInfo().isFile()) {
            QFile f(path);
            sum = f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()
                                              : QByteArray("unreadable");
        }
        // Keys are relative to the folder, and the map is sorted by key, so two snapshots compare
        // with ==. Dates and permissions aren't recorded; a change in those alone goes unnoticed.
        files.insert(QDir(folder).relativeFilePath(path), sum);
    }
    return files;
}

// Walks the files alone and creates folders as their files need them, so an empty folder in the
// source doesn't appear in the copy.
void CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keeps the layout below the source: from "/p/T" to "/q/T", the file "/p/T/a/b.txt" lands
        // at "/q/T/a/b.txt".
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        // QFile::copy doesn't create missing folders, so the target's parent has to exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// The program in a folder of its own, as an installation holds it: the runs must leave it
// as it is, and no other test writes into it meanwhile.
class UnattendedRunTest : public ProgramTest {
protected:
    // GoogleTest calls this once before the first test of the suite, so the tests share one
    // installed copy. A run that changed it would affect the tests after it.
    static void SetUpTestSuite()
    {
        installed = new QTemporaryDir;
        const QString dir = installed->path();
        QFile::copy(ProgramFolder() + QStringLiteral("/quorvane"), dir + QStringLiteral("/quorvane"));
        // The copy must be executable to be started. It gets no write permission, like the rest of
        // an installation that runs should leave alone.
        QFile(dir + QStringLiteral("/quorvane")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The sample folder is also the source from which Sample() takes its projects.
        for (const char *sub : {"Templates", "Sample Projects"})
            CopyTree(ProgramFolder() + QLatin1Char('/') + QLatin1String(sub), dir + QLatin1Char('/') + QLatin1String(sub));
    }
    // Deleting the QTemporaryDir object removes the folder from the disk too.
    static void TearDownTestSuite()
    {
        delete installed;
        installed = nullptr;
    }
    // Valid only between the suite's set-up and tear-down, since installed is null outside them.
    static QString Program() { return installed->path() + QStringLiteral("/quorvane"); }
    // Writes a file below the test's folder and returns its full path, ready to be used as a
    // program argument. The name may contain folders: "bad/bad.mdb" creates "bad" first.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString file = Dir() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
        // return void. The file is closed when f goes out of scope, so the bytes are out before
        // the caller starts the program.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return file;
    }
    // A project that compiles: a copy of the Welcome sample, stored under the given name.
    QString Sample(const QString &folder, const QString &storedName = QString())
    {
        // The file is called Welcome.mdb whatever the folder or stored name, so the stored name
        // can differ from the file's name.
        const QString file = Dir() + QLatin1Char('/') + folder + QStringLiteral("/Welcome.mdb");
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QString sample = installed->path() + QStringLiteral("/Sample Projects/Welcome");
        // QFile::copy refuses to overwrite, so each call within a test needs a folder of its own.
        EXPECT_TRUE(QFile::copy(sample + QStringLiteral("/Welcome.mdb"), file));
        // A copy takes over the permissions of its source, which may be read-only. The update
        // below and the program's run need to write to it.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The sample's pictures are image controls naming their file in its Images folder,
        // copied with their dates as the program copies them.
        const QString images = QFileInfo(file).absolutePath() + QStringLiteral("/Images");
        QDir().mkpath(images);
        const QFileInfoList pictures = QDir(sample + QStringLiteral("/Images")).entryInfoList(QDir::Files);
        // With an empty list the loop below would do nothing and still pass, leaving a project
        // without its pictures.
        EXPECT_FALSE(pictures.isEmpty()) << "the installed sample has its pictures";
        for (const QFileInfo &picture : pictures)
            EXPECT_TRUE(FileCopy(picture.filePath(), images + QLatin1Char('/') + picture.fileName())) << picture.fileName().toStdString();
        if (!storedName.isEmpty()) {
            Connection c;
            c.Open(file);
            // The name is bound as a parameter, so its characters can't become part of the SQL
            // statement.
            c.Execute(QStringLiteral("UPDATE Project SET Project = :P"), {{QStringLiteral("P"), storedName}});
            // Closed here so that the program, or a test that goes on to edit the project, opens a
            // database nobody else holds.
            c.Close();
        }
        return file;
    }
    // Static because the suite's set-up and tear-down are static and the object outlives each
    // single test.
    static QTemporaryDir *installed;
};
QTemporaryDir *UnattendedRunTest::installed = nullptr;

} // namespace

TEST_F(UnattendedRunTest, EachRunEndsByItselfWithItsCodeAndOneLine)
{
    QByteArray noise(4000, '\0');
    // A fixed seed gives the same bytes on each run of the test, so a failure can be repeated.
    QRandomGenerator rng(51);
    for (char &c : noise)
        c = char(rng.bounded(256));
    const QByteArray compileHtml = "[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n";
    // One start of the program and what it must answer. The arguments are a function so that a
    // case's files are created just before its own run, and a failure while creating them is
    // reported under that case's name.
    struct Case {
        const char *what;
        std::function<QStringList()> args;
        int code;
        QString line;      // the one line on standard output (a prefix), or empty for none
        QString error;     // part of standard error, or empty
    };
    // Created ahead of the table because the path is needed twice, as an argument and within the
    // expected line.
    const QString bad = Write(QStringLiteral("bad/bad.mdb"), "this is not a database");
    // The order matters, as the cases share one home: the case that expects no last project stands
    // before the first ones that open a project successfully.
    const QList<Case> cases = {
        {"a missing INI file", [&] { return QStringList{Dir() + QStringLiteral("/none.ini")}; }, ExitIniMissing,
         QStringLiteral("The ini file ["), {}},
        {"an empty INI file", [&] { return QStringList{Write(QStringLiteral("empty.ini"), {})}; }, ExitBadCommandLine, {},
         QStringLiteral("FormatToCompileTo of section [Compile Options] is missing")},
        {"no FormatToCompileTo", [&] { return QStringList{Write(QStringLiteral("second.ini"), "[Compile Options]\r\nSecondCompile=pdf\r\n")}; },
         ExitBadCommandLine, {}, QStringLiteral("FormatToCompileTo")},
        {"an empty target that closes", [&] {
             // Asking to close afterwards doesn't soften the result: an empty target still ends as
             // a bad command line.
             return QStringList{Write(QStringLiteral("emptytarget.ini"), "[Compile Options]\r\nFormatToCompileTo=\r\nCloseAfterCompile=Y\r\n")};
         }, ExitBadCommandLine, {}, QStringLiteral("FormatToCompileTo")},
        {"random bytes", [&] { return QStringList{Write(QStringLiteral("noise.ini"), noise)}; }, ExitBadCommandLine, {},
         QStringLiteral("names no")},
        {"only unknown targets", [&] { return QStringList{Write(QStringLiteral("epub.ini"), "[Compile Options]\r\nFormatToCompileTo=epub\r\n")}; },
         ExitBadCommandLine, {}, QStringLiteral("names no known target (epub)")},
        {"-compile= without a target", [&] { return QStringList{Sample(QStringLiteral("s1")), QStringLiteral("-compile=")}; },
         ExitBadCommandLine, {}, QStringLiteral("-compile= names no target")},
        {"-compile= with an unknown target", [&] { return QStringList{Sample(QStringLiteral("s2")), QStringLiteral("-compile=epub")}; },
         ExitBadCommandLine, {}, QStringLiteral("names \"epub\", which is not a target")},
        {"an INI naming a missing project", [&] {
             return QStringList{Write(QStringLiteral("missing.ini"), compileHtml + "[Project]\r\nProjectFileName=" +
                                                                         (Dir() + QStringLiteral("/no/such.mdb")).toUtf8() + "\r\n")};
         }, ExitProjectNotOpened, QStringLiteral("The project [") + Dir() + QStringLiteral("/no/such.mdb] does not exist."), {}},
        {"an INI without a project and no last project", [&] { return QStringList{Write(QStringLiteral("noproject.ini"), compileHtml)}; },
         ExitProjectNotOpened, QStringLiteral("No project to compile: the ini file ["), {}},
        {"a missing project with -compile=", [&] { return QStringList{Dir() + QStringLiteral("/gone/gone.mdb"), QStringLiteral("-compile=htmlhelp")}; },
         ExitProjectNotOpened, QStringLiteral("The project [") + Dir() + QStringLiteral("/gone/gone.mdb] does not exist."), {}},
        {"a project that does not open", [&] { return QStringList{bad, QStringLiteral("-compile=htmlhelp")}; },
         ExitProjectNotOpened, QStringLiteral("The project [") + bad + QStringLiteral("] could not be opened: This Project cannot be "
                                                                            "opened: it is not a Quorvane Project."), {}},
        {"an INI naming its project relative to its folder", [&] {
             // The ini file is in "runs" and names "rel/Welcome.mdb", so the project must be
             // looked for from the ini file's folder. The test sets no working directory that
             // would make the path fit by chance.
             Sample(QStringLiteral("runs/rel"));
             return QStringList{Write(QStringLiteral("runs/rel.ini"), compileHtml + "[Project]\r\nProjectFileName=rel/Welcome.mdb\r\n")};
         }, ExitOK, QStringLiteral("htmlhelp: ") + Dir() + QStringLiteral("/runs/rel/HtmlHelp/"), {}},
        {"-compile= on a project", [&] { return QStringList{Sample(QStringLiteral("ok")), QStringLiteral("-compile=htmlhelp")}; },
         ExitOK, QStringLiteral("htmlhelp: ") + Dir() + QStringLiteral("/ok/HtmlHelp/"), {}},
        {"a translation to compile without a language", [&] {
             // CompileTranslation=Y without LanguageToLoad: the target fails rather than compiling
             // the project's own pages in place of the translation.
             const QString project = Sample(QStringLiteral("tr1"));
             return QStringList{Write(QStringLiteral("tr1.ini"), compileHtml + "[Project]\r\nProjectFileName=" + project.toUtf8() +
                                                                     "\r\n[Translations]\r\nCompileTranslation=Y\r\n")};
         }, ExitTargetFailed, QStringLiteral("htmlhelp: failed: CompileTranslation=Y of section [Translations] asks for a "
                                             "translation, but no translation language is loaded: name one with LanguageToLoad"), {}},
        {"a translation to compile whose language has no database", [&] {
             // Here a language is named, but Sample() creates no Translations folder. The expected
             // line gives the full path of the database that was looked for.
             const QString project = Sample(QStringLiteral("tr2"));
             return QStringList{Write(QStringLiteral("tr2.ini"), compileHtml + "[Project]\r\nProjectFileName=" + project.toUtf8() +
                                                                     "\r\n[Translations]\r\nLanguageToLoad=German\r\nCompileTranslation=Y\r\n")};
         }, ExitTargetFailed, QStringLiteral("htmlhelp: failed: CompileTranslation=Y of section [Translations] asks for the "
                                             "translation \"German\", which could not be loaded: its database ") +
                                  Dir() + QStringLiteral("/tr2/Translations/German/[Welcome] German.mdb is missing"), {}},
        {"an output name that looks like an option", [&] {
             // The output name begins with dashes. It has to come out as an ordinary file,
             // "--verbose.chm" in the project's HtmlHelp folder, and not act as a switch.
             const QString project = Sample(QStringLiteral("verbose"));
             return QStringList{Write(QStringLiteral("verbose.ini"), compileHtml + "[Project]\r\nProjectFileName=" + project.toUtf8() +
                                                                         "\r\n[HtmlHelp Options]\r\nFileName=--verbose\r\n")};
         }, ExitOK, QStringLiteral("htmlhelp: ") + Dir() + QStringLiteral("/verbose/HtmlHelp/--verbose.chm"), {}},
    };
    // Taken before the first run and compared after each one, so the case that writes into the
    // program's folder is the one named in the failure.
    const auto before = Snapshot(installed->path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = RunProgram(c.args(), {}, Program());
        ASSERT_TRUE(r.finished) << "the run waited for a person";
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        if (c.line.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty()) << r.out.toStdString();
        } else {
            // Fatal, since the next line reads the first element and would fail on an empty list.
            ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
            EXPECT_TRUE(lines[0].startsWith(c.line)) << lines[0].toStdString();
        }
        // Standard error is compared only where a case names a text, so other output there doesn't
        // fail the test.
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
        }
        EXPECT_EQ(Snapshot(installed->path()), before) << "the program's own folder was written to";
    }
}

// A language to load that has no database: the run compiles the project's own pages and tells
// the script, on a line of its own, that the language was not loaded.
TEST_F(UnattendedRunTest, ALanguageToLoadThatIsMissingIsNamedBeforeTheTargetsLine)
{
    const QString project = Sample(QStringLiteral("tr3"));
    // Differs from the tr2 case above by leaving out CompileTranslation=Y. A language that can't
    // be loaded then costs a warning, and the run still ends with code 0.
    const QString ini = Write(QStringLiteral("tr3.ini"), "[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\n[Project]\r\n"
                                                         "ProjectFileName=" + project.toUtf8() +
                                                         "\r\n[Translations]\r\nLanguageToLoad=German\r\n");
    const RunResult r = RunProgram({ini}, {}, Program());
    ASSERT_TRUE(r.finished) << "the run waited for a person";
    EXPECT_EQ(r.code, 0) << r.out.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Warning: the translation language \"German\" of LanguageToLoad could not be loaded: "
                                       "This Project does not exist: ") +
                            Dir() + QStringLiteral("/tr3/Translations/German/[Welcome] German.mdb"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("htmlhelp: ") + Dir() + QStringLiteral("/tr3/HtmlHelp/"))) << lines[1].toStdString();
}

TEST_F(UnattendedRunTest, ProjectsWhoseNamesHoldPathCharactersOpenAndCompile)
{
    // The folder, the name stored in the database and the output name are set separately, to show
    // which one each file follows. settingsStem is the expected name of the settings file: the
    // stored name with path characters replaced, so "a/b" gives "a_b".
    struct Case {
        const char *what;
        QString folder, storedName, outputName, settingsStem;
    };
    const Case cases[] = {
        {"a project and output named like an option", QStringLiteral("dash"), QStringLiteral("-dash"), QStringLiteral("-dash"),
         QStringLiteral("-dash")},
        {"a stored name holding a slash", QStringLiteral("slash"), QStringLiteral("a/b"), QStringLiteral("Welcome"),
         QStringLiteral("a_b")},
        {"a folder whose name holds and ends in a backslash", QStringLiteral("back\\slash\\"), QStringLiteral("Welcome"), QStringLiteral("Welcome"),
         QStringLiteral("Welcome")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString project = Sample(c.folder, c.storedName);
        {
            // The output file's name (project property 7).
            Connection db;
            db.Open(project);
            TPropertyStore props;
            DataSet ds(&db);
            ds.SetCommandText(QStringLiteral("SELECT * FROM Project"));
            ds.Open();
            // The properties are stored together in one field. They are loaded as a whole, one is
            // changed and the whole is written back, so the others survive.
            props.LoadFromUtf16(ds.FieldByName(u"Properties").AsBytes());
            props.Set(7, c.outputName);
            ds.Edit();
            ds.FieldByName(u"Properties").SetAsBytes(props.ToUtf16(true));
            // Edit opens the record for changes and Post writes it back; without Post the new
            // output name wouldn't reach the database.
            ds.Post();
            ds.Close();
            // Dataset and connection are closed before the program starts and opens the same file.
            db.Close();
        }
        const RunResult r = RunProgram({project, QStringLiteral("-compile=htmlhelp")}, {}, Program());
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.code, 0) << r.out.toStdString();
        const QString folder = Dir() + QLatin1Char('/') + c.folder;
        // An exact comparison, so nothing else may be printed. In the slash case the line ends in
        // "/slash/HtmlHelp/Welcome.chm": the compiled file follows the output name, while the
        // settings file follows the stored one.
        EXPECT_EQ(r.out.trimmed(), QStringLiteral("htmlhelp: ") + folder + QStringLiteral("/HtmlHelp/") + c.outputName +
                                       QStringLiteral(".chm"));
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + c.settingsStem + QStringLiteral(".HelpSettings")));
        if (c.folder.endsWith(u'\\')) {
            // Nothing goes to the folder the name would be without its last character.
            EXPECT_FALSE(QFileInfo::exists(folder.chopped(1)));
        }
        const QString log = Log();
        // True only for the stored name "a/b", which is why the expected text can spell out both
        // names.
        if (c.settingsStem != c.storedName) {
            EXPECT_TRUE(log.contains(QStringLiteral("The name \"a/b\" holds path characters; its files are named \"a_b\"")))
                << log.toStdString();
        }
        if (c.outputName.startsWith(u'-')) {
            // chmcmd is given the project file as a name, not as an option.
            EXPECT_TRUE(log.contains(QStringLiteral(" ./-dash.hhp"))) << log.toStdString();
        }
    }
}

TEST_F(UnattendedRunTest, ARunThatEndsByItselfLeavesItsProjectClosedAndItsLogWritten)
{
    // The run leaves without taking its window apart: what it wrote must be out all the same.
    const QString project = Sample(QStringLiteral("ends"));
    // This target differs from the other tests' htmlhelp, and its result goes to a folder of its
    // own, PocketPC.
    const RunResult r = RunProgram({project, QStringLiteral("-compile=pocketpc")}, {}, Program());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    const QString line = r.out.trimmed();
    EXPECT_TRUE(line.startsWith(QStringLiteral("pocketpc: ") + Dir() + QStringLiteral("/ends/PocketPC/"))) << line.toStdString();
    // The report's line is among the log's last entries, which wait in memory for their batch.
    EXPECT_TRUE(Log().contains(line)) << Log().toStdString();
    // The logon slot the run took is given back.
    QFile settings(Dir() + QStringLiteral("/ends/Welcome.HelpSettings"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    // The bytes FF FE mark little-endian UTF-16. They are skipped, and the remaining bytes are
    // halved to count characters: 10 bytes are 2 for the mark and 4 units of text. Without the
    // mark the file is read as UTF-8.
    const QString text = bytes.startsWith("\xff\xfe") ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                                           (bytes.size() - 2) / 2)
                                                      : QString::fromUtf8(bytes);
    // Makes sure there is a slot to look at; without a User line the loop below would pass without
    // checking anything.
    EXPECT_TRUE(text.contains(QStringLiteral("User01="))) << text.toStdString();
    for (const QString &l : text.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts)) {
        if (l.startsWith(u"User")) {
            // A free slot is a key with nothing after the equals sign, as in "User01=". A value
            // left there would mean the run still counts as logged on.
            EXPECT_TRUE(l.section(u'=', 1).trimmed().isEmpty()) << l.toStdString();
        }
    }
}
