// Every output compiled onto a disk that fills while it is written, by the program itself
// as a script starts it (quorvane project.mdb -compile=<target>): the run ends with a non-zero
// code and a line that names the file it could not write and why, nothing cut or half-made
// stays under an output's name (the files of an earlier compile stay as they were), and the
// project database is intact.
//
// The small disk is a tmpfs mounted over the target's output folder in a mount namespace of
// the run's own (unshare), filled to the free space each case gives.

#include "TempDir.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

struct RunResult {
    bool finished = false;
    int code = -1;
    QString out, err;
};

// The program as an installation holds it, copied once into a folder of its own, so that a
// rebuild beside the tests cannot change it between the runs of a test.
QString &Installed()
{
    static QString folder;
    return folder;
}
QString Program() { return Installed() + QStringLiteral("/quorvane"); }
QString Sample() { return Installed() + QStringLiteral("/Sample Projects/Welcome"); }

// Mounts a tmpfs of sizeKiB over folder, copies seed into it (when given), leaves freeKiB
// free, runs the command, and copies what the folder then holds to after.
const char *const kSmallDiskScript = R"(out=$1; size=$2; free=$3; seed=$4; after=$5; shift 5
mount -t tmpfs -o size=${size}k tmpfs "$out" || exit 97
if [ -n "$seed" ]; then cp -a "$seed"/. "$out"/ || exit 98; fi
avail=$(df -k --output=avail "$out" | tail -n 1)
fill=$((avail - free))
if [ "$fill" -gt 0 ]; then dd if=/dev/zero of="$out/.fill" bs=1k count="$fill" 2>/dev/null; fi
"$@"
rc=$?
rm -f "$out/.fill"
cp -a "$out"/. "$after"/
exit $rc
)";

RunResult RunProgram(const QString &program, const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    RunResult r;
    r.finished = p.waitForFinished(300000);
    if (!r.finished)
        p.kill();
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Why no small disk can be made here; empty when one can.
QString SmallDiskRefused(const QString &scratch)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        return QStringLiteral("unshare (util-linux) is not installed");
    QDir().mkpath(scratch);
    const RunResult r = RunProgram(QStringLiteral("unshare"),
                            {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\""), QStringLiteral("sh"), scratch},
                            scratch);
    return r.finished && r.code == 0 ? QString() : QStringLiteral("this user cannot mount a tmpfs in a namespace of its own: ") + r.err;
}

QMap<QString, QByteArray> Files(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

void CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// "ok" when SQLite finds the database sound, with the number of its pages.
QString DatabaseCheck(const QString &file)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char *sql : {"PRAGMA integrity_check", "SELECT count(*) FROM Topics"}) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + QLatin1Char(' ');
            else
                result += QStringLiteral("(") + QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(") ");
            sqlite3_finalize(st);
        }
    } else {
        result = QStringLiteral("cannot open ");
    }
    sqlite3_close(db);
    return result.trimmed();
}

// Files whose bytes hold the time of the compile or the folder: two good compiles differ in
// them, but never in their length.
bool VariesFromRunToRun(const QString &name)
{
    for (const char *ext : {".chm", ".pdf", ".htb", ".err", ".hhp", ".hpj", ".log"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

class FullDiskTest : public qv::test::TempDirTest {
protected:
    static void SetUpTestSuite()
    {
        s_installation = new QTemporaryDir;
        const QString from = QCoreApplication::applicationDirPath(), to = s_installation->path();
        if (QFile::copy(from + QStringLiteral("/quorvane"), to + QStringLiteral("/quorvane")))
            QFile(to + QStringLiteral("/quorvane")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        for (const char *sub : {"Templates", "Sample Projects"})
            CopyTree(from + QLatin1Char('/') + QLatin1String(sub), to + QLatin1Char('/') + QLatin1String(sub));
        Installed() = to;
    }
    static void TearDownTestSuite()
    {
        delete s_installation;
        s_installation = nullptr;
    }
    static QTemporaryDir *s_installation;
};
QTemporaryDir *FullDiskTest::s_installation = nullptr;

} // namespace

TEST_F(FullDiskTest, EveryTargetOnAFullDiskFailsNamingTheFileAndLeavesNothingCut)
{
    if (!QFile::exists(Program()) || !QFile::exists(Sample() + QStringLiteral("/Welcome.mdb")))
        GTEST_SKIP() << "the program and its Welcome sample are not built beside the tests";
    if (const QString why = SmallDiskRefused(PathOf(QStringLiteral("probe"))); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    struct Case {
        const char *target;
        const char *folder; // the output folder, relative to the project's
        int freeKiB;        // room left on the small disk
        bool again;         // the disk holds the previous compile's good output
    } const cases[] = {
        {"htmlhelp", "HtmlHelp", 16, false},
        {"winhelp", "WinHelp", 8, false},
        {"wxwidgets", "HtmlHelp", 16, false},
        {"pdf", "PDF", 8, false}, // a PDF compile removes the last PDF before it starts
        {"rtf", "Documents", 8, false},
        {"website", "Website", 0, false},
        {"website", "Website", 8, true},
        {"pocketpc", "PocketPC", 40, false},
        {"pocketpc", "PocketPC", 8, true},
    };
    // Each target compiled once on a roomy disk: the complete output to compare with.
    const QString reference = PathOf(QStringLiteral("reference"));
    CopyTree(Sample(), reference);
    QDir().mkpath(PathOf(QStringLiteral("home-reference")));
    QMap<QString, RunResult> references;
    for (const char *target : {"htmlhelp", "winhelp", "wxwidgets", "pdf", "rtf", "website", "pocketpc"})
        references[QLatin1String(target)] =
            RunProgram(Program(), {reference + QStringLiteral("/Welcome.mdb"), QStringLiteral("-compile=") + QLatin1String(target)},
                PathOf(QStringLiteral("home-reference")));
    for (const char *target : {"htmlhelp", "wxwidgets", "pdf", "rtf", "website", "pocketpc"})
        ASSERT_EQ(references[QLatin1String(target)].code, 0) << target << ": " << references[QLatin1String(target)].out.toStdString()
                                                              << references[QLatin1String(target)].err.toStdString();

    // The PDF compile's work file went to the program's temporary folder and is gone, and the
    // PDF library wrote nothing on standard error (it used to print every trailer it read).
    EXPECT_FALSE(QFileInfo::exists(reference + QStringLiteral("/PDF/tempfile.rvf")));
    EXPECT_EQ(QDir(PathOf(QStringLiteral("home-reference/Documents/Quorvane Projects v9"))).entryList({QStringLiteral("tempfile*")}),
              QStringList());
    EXPECT_FALSE(references[QStringLiteral("pdf")].err.contains(QStringLiteral("<<"))) << references[QStringLiteral("pdf")].err.toStdString();

    int n = 0;
    for (const Case &c : cases) {
        const QString what = QStringLiteral("%1 with %2 KiB free%3").arg(QLatin1String(c.target)).arg(c.freeKiB)
                                 .arg(c.again ? QStringLiteral(", over the last compile's output") : QString());
        SCOPED_TRACE(what.toStdString());
        const QString project = PathOf(QStringLiteral("p%1").arg(++n));
        CopyTree(Sample(), project);
        const QString out = project + QLatin1Char('/') + QLatin1String(c.folder);
        const QString seed = reference + QLatin1Char('/') + QLatin1String(c.folder);
        const QString after = PathOf(QStringLiteral("after%1").arg(n));
        const QString home = PathOf(QStringLiteral("home%1").arg(n));
        QDir().mkpath(out);
        QDir().mkpath(after);
        QDir().mkpath(home);
        const QMap<QString, QByteArray> before = c.again ? Files(seed) : QMap<QString, QByteArray>();
        qint64 seedKiB = 0;
        for (const QByteArray &b : before)
            seedKiB += (b.size() + 4095) / 4096 * 4;
        const QString size = QString::number(seedKiB + c.freeKiB + 64);
        const RunResult r = RunProgram(QStringLiteral("unshare"),
                                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kSmallDiskScript),
                                 QStringLiteral("sh"), out, size, QString::number(c.freeKiB), c.again ? seed : QString(), after,
                                 Program(), project + QStringLiteral("/Welcome.mdb"), QStringLiteral("-compile=") + QLatin1String(c.target)},
                                home);
        ASSERT_TRUE(r.finished) << "the run waited for a person";
        ASSERT_NE(r.code, 97) << "the small disk could not be mounted: " << r.err.toStdString();

        // The run fails and says which file it could not write and why.
        EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
        QString line;
        for (const QString &l : r.out.split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String(c.target) + QStringLiteral(": ")) && !l.contains(QStringLiteral(": warning: ")))
                line = l;
        EXPECT_TRUE(line.startsWith(QLatin1String(c.target) + QStringLiteral(": failed: The file ") + out + QLatin1Char('/')) &&
                    line.endsWith(QStringLiteral(" could not be written: the disk is full")))
            << line.toStdString();
        QFile log(home + QStringLiteral("/Documents/Quorvane Projects v9/QuorvaneDiagnosticLog.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logText = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(logText.contains(QStringLiteral("could not be written: the disk is full"))) << "the diagnostic log says why";

        // Under every name a complete file: the one from before or a new one as good as the
        // reference; no work file is left beside them.
        const QMap<QString, QByteArray> complete = Files(reference + QLatin1Char('/') + QLatin1String(c.folder));
        const QMap<QString, QByteArray> left = Files(after);
        for (auto it = left.begin(); it != left.end(); ++it) {
            const QString name = it.key();
            SCOPED_TRACE(name.toStdString());
            EXPECT_FALSE(QFileInfo(name).fileName().startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".part")))
                << "a work file was left";
            if (!complete.contains(name)) {
                ADD_FAILURE() << "no good compile writes this file";
                continue;
            }
            if (before.contains(name) && before[name] == it.value())
                continue;
            if (VariesFromRunToRun(name)) {
                EXPECT_EQ(it.value().size(), complete[name].size()) << "cut short";
            } else {
                EXPECT_TRUE(it.value() == complete[name]) << "cut short or changed: " << it.value().size() << " of "
                                                          << complete[name].size() << " bytes";
            }
        }
        if (c.again) {
            // Nothing of the last compile's output is lost but what the compile itself removes first.
            for (auto it = before.begin(); it != before.end(); ++it) {
                if (!left.contains(it.key()) && !VariesFromRunToRun(it.key())) {
                    ADD_FAILURE() << "the good file " << it.key().toStdString() << " is gone";
                }
            }
        }

        // The project database is whole.
        EXPECT_EQ(DatabaseCheck(project + QStringLiteral("/Welcome.mdb")), DatabaseCheck(reference + QStringLiteral("/Welcome.mdb")));
        EXPECT_TRUE(DatabaseCheck(project + QStringLiteral("/Welcome.mdb")).startsWith(QStringLiteral("ok ")));
    }
}

// The whole project on the full disk: opening it already writes (its settings, its locks), so
// the run ends before any compile, and says why instead of only that it could not open it.
TEST_F(FullDiskTest, AProjectOnAFullDiskIsNotOpenedAndTheRunSaysWhy)
{
    if (!QFile::exists(Program()) || !QFile::exists(Sample() + QStringLiteral("/Welcome.mdb")))
        GTEST_SKIP() << "the program and its Welcome sample are not built beside the tests";
    if (const QString why = SmallDiskRefused(PathOf(QStringLiteral("probe"))); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString sample = PathOf(QStringLiteral("sample"));
    CopyTree(Sample(), sample);
    for (int freeKiB : {0, 8, 24}) {
        SCOPED_TRACE(freeKiB);
        const QString project = PathOf(QStringLiteral("full%1").arg(freeKiB));
        const QString after = PathOf(QStringLiteral("after-full%1").arg(freeKiB));
        const QString home = PathOf(QStringLiteral("home-full%1").arg(freeKiB));
        QDir().mkpath(project);
        QDir().mkpath(after);
        QDir().mkpath(home);
        const RunResult r = RunProgram(QStringLiteral("unshare"),
                                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kSmallDiskScript),
                                 QStringLiteral("sh"), project, QStringLiteral("2048"), QString::number(freeKiB), sample, after,
                                 Program(), project + QStringLiteral("/Welcome.mdb"), QStringLiteral("-compile=website")},
                                home);
        ASSERT_TRUE(r.finished) << "the run waited for a person";
        ASSERT_NE(r.code, 97) << "the small disk could not be mounted: " << r.err.toStdString();
        EXPECT_NE(r.code, 0) << r.out.toStdString();
        const QString line = r.out.trimmed().split(QLatin1Char('\n')).last();
        if (r.code == 3) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("The project [") + project + QStringLiteral("/Welcome.mdb] could not be opened: ")) &&
                        line.contains(QStringLiteral(" is full")))
                << line.toStdString();
        } else {
            EXPECT_TRUE(line.startsWith(QStringLiteral("website: failed: The file ")) &&
                        line.endsWith(QStringLiteral(" could not be written: the disk is full")))
                << line.toStdString();
        }
        EXPECT_TRUE(DatabaseCheck(after + QStringLiteral("/Welcome.mdb")).startsWith(QStringLiteral("ok "))) << "the project database is whole";
    }
}

namespace {

// Sets numbered properties (UTF-16 lines, one a number) of the project, or of the page with
// the ID given, in the project file.
bool SetProjectProperties(const QString &file, const QMap<int, QString> &values, int pageId = 0)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    const QByteArray where = pageId ? "Topics WHERE ID = " + QByteArray::number(pageId) : QByteArray("Project");
    QByteArray blob;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT Properties FROM " + where).constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        blob = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    QString text;
    for (qsizetype i = blob.startsWith("\xFF\xFE") ? 2 : 0; i + 1 < blob.size(); i += 2)
        text += QChar(char16_t(uchar(blob[i]) | (uchar(blob[i + 1]) << 8)));
    QStringList items = text.split(QStringLiteral("\r\n"));
    for (auto it = values.begin(); it != values.end(); ++it) {
        while (items.size() <= it.key())
            items << QString();
        items[it.key()] = it.value();
    }
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : items.join(QStringLiteral("\r\n")))
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QByteArray update = pageId ? "UPDATE Topics SET Properties = ? WHERE ID = " + QByteArray::number(pageId)
                                     : QByteArray("UPDATE Project SET Properties = ?");
    bool ok = sqlite3_prepare_v2(db, update.constData(), -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_bind_blob(st, 1, out.constData(), int(out.size()), SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

} // namespace

// The help file's copy to the author's "Copy to" folder on a disk that fills: the target
// fails and names the copy and why, and the copy made before stays whole under its name.
TEST_F(FullDiskTest, ACopyToTheCopyFolderThatFailsFailsTheTargetAndKeepsTheOldCopy)
{
    if (!QFile::exists(Program()) || !QFile::exists(Sample() + QStringLiteral("/Welcome.mdb")))
        GTEST_SKIP() << "the program and its Welcome sample are not built beside the tests";
    if (const QString why = SmallDiskRefused(PathOf(QStringLiteral("probe"))); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString project = PathOf(QStringLiteral("p")), copies = PathOf(QStringLiteral("copies"));
    const QString seed = PathOf(QStringLiteral("seed")), after = PathOf(QStringLiteral("after")), home = PathOf(QStringLiteral("home"));
    CopyTree(Sample(), project);
    for (const QString &f : {copies, seed, after, home})
        QDir().mkpath(f);
    ASSERT_TRUE(SetProjectProperties(project + QStringLiteral("/Welcome.mdb"), {{36, copies}, {37, QStringLiteral("Yes")}}));
    // The unattended INI names the folder, as a script that copies the help file says it.
    const QString ini = project + QStringLiteral("/copy.ini");
    {
        QFile f(ini);
        const QByteArray text = "[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\nCloseAfterCompile=Y\r\n[Project]\r\n"
                                "ProjectFileName=Welcome.mdb\r\n[HtmlHelp Options]\r\nCopyFileTo=" + copies.toUtf8() + "\r\n";
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
    }
    const QByteArray old = QByteArray("the copy of the last compile ").repeated(100);
    {
        QFile f(seed + QStringLiteral("/Welcome.chm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    const RunResult r = RunProgram(QStringLiteral("unshare"),
                                   {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kSmallDiskScript),
                                    QStringLiteral("sh"), copies, QStringLiteral("72"), QStringLiteral("4"), seed, after, Program(), ini},
                                   home);
    ASSERT_TRUE(r.finished) << "the run waited for a person";
    ASSERT_NE(r.code, 97) << "the small disk could not be mounted: " << r.err.toStdString();
    EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("htmlhelp: failed: The file ") + copies +
                               QStringLiteral("/Welcome.chm could not be written: the disk is full")))
        << r.out.toStdString();
    const QMap<QString, QByteArray> left = Files(after);
    EXPECT_EQ(left.keys(), QStringList{QStringLiteral("Welcome.chm")}) << "no work file is left beside the copy";
    EXPECT_TRUE(left.value(QStringLiteral("Welcome.chm")) == old) << "the last copy was lost";
    EXPECT_GT(QFileInfo(project + QStringLiteral("/HtmlHelp/Welcome.chm")).size(), 4096) << "the help file itself was made";
}

// The files a compile writes beside its output: the auto-link report of an HTML Help compile,
// and an outside page copied into the web site (too large for the room left). The target
// fails and names the file and why, and the file written before stays whole with no work
// file beside it.
TEST_F(FullDiskTest, AFileWrittenBesideTheOutputOnAFullDiskFailsTheTarget)
{
    if (!QFile::exists(Program()) || !QFile::exists(Sample() + QStringLiteral("/Welcome.mdb")))
        GTEST_SKIP() << "the program and its Welcome sample are not built beside the tests";
    if (const QString why = SmallDiskRefused(PathOf(QStringLiteral("probe"))); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    struct Case {
        const char *target, *folder, *file; // the folder on the small disk and the file refused there
        int sizeKiB, freeKiB;
        const char *earlier;                // what the file held before, when it was there
    } const cases[] = {
        {"htmlhelp", "Reports", "AutoLinkLog.txt", 64, 0, "  AutoLinking completed: earlier\r\n"},
        {"website", "Website", "outside.htm", 3072, 1024, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString project = PathOf(QStringLiteral("beside%1").arg(++n));
        const QString seed = PathOf(QStringLiteral("beside-seed%1").arg(n)), after = PathOf(QStringLiteral("beside-after%1").arg(n));
        const QString home = PathOf(QStringLiteral("beside-home%1").arg(n)), out = project + QLatin1Char('/') + QLatin1String(c.folder);
        CopyTree(Sample(), project);
        for (const QString &f : {out, seed, after, home})
            QDir().mkpath(f);
        if (c.earlier) {
            QFile f(seed + QLatin1Char('/') + QLatin1String(c.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(c.earlier) == qint64(qstrlen(c.earlier)));
        }
        if (QLatin1String(c.file) == QLatin1String("outside.htm")) {
            // A page that stands for an outside file, kept in the HTML Help folder.
            ASSERT_TRUE(SetProjectProperties(project + QStringLiteral("/Welcome.mdb"), {{20, QStringLiteral("Yes")}, {21, QLatin1String(c.file)}}, 5));
            QDir().mkpath(project + QStringLiteral("/HtmlHelp"));
            QFile f(project + QStringLiteral("/HtmlHelp/") + QLatin1String(c.file));
            const QByteArray page = "<html><body>" + QByteArray(1536 * 1024, 'x') + "</body></html>";
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(page) == page.size());
        }
        const RunResult r = RunProgram(QStringLiteral("unshare"),
                                       {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(kSmallDiskScript),
                                        QStringLiteral("sh"), out, QString::number(c.sizeKiB), QString::number(c.freeKiB),
                                        c.earlier ? seed : QString(), after, Program(), project + QStringLiteral("/Welcome.mdb"),
                                        QStringLiteral("-compile=") + QLatin1String(c.target)},
                                       home);
        ASSERT_TRUE(r.finished) << "the run waited for a person";
        ASSERT_NE(r.code, 97) << "the small disk could not be mounted: " << r.err.toStdString();
        EXPECT_EQ(r.code, 1) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QLatin1String(c.target) + QStringLiteral(": failed: The file ") + out + QLatin1Char('/') +
                                   QLatin1String(c.file) + QStringLiteral(" could not be written: the disk is full")))
            << r.out.toStdString();
        const QMap<QString, QByteArray> left = Files(after);
        EXPECT_FALSE(left.contains(QLatin1String(c.file)) && !c.earlier) << "a cut copy stands under the page's name";
        if (c.earlier) {
            EXPECT_EQ(left.value(QLatin1String(c.file)), QByteArray(c.earlier)) << "the earlier report was lost";
        }
        for (const QString &name : left.keys())
            EXPECT_FALSE(QFileInfo(name).fileName().startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".part")))
                << "a work file was left: " << name.toStdString();
    }
}
