// Unattended compiles of the Welcome sample by the program itself, with the INI's options for
// printed documents: the PDF's title and compression (read with pdfinfo, and its bytes),
// where the RTF's page numbers stand (read with LibreOffice), and the pages that follow a
// front cover (read with pdftotext, the RTF through LibreOffice).

#include "QStringPrinter.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Runs a command-line tool and returns what it printed. It reports no failure itself: a tool that
// cannot start, or that overruns the wait, just yields whatever text had arrived, perhaps none,
// and the caller's own checks on the text or the produced file have to catch it.
QString Output(const QString &program, const QStringList &arguments)
{
    QProcess p;
    // Standard error joins the text, so a tool's complaint shows up in the failure messages that
    // print it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

// One statement on a project file, with blobs bound to ?1, ?2, ...; false when it failed.
bool Execute(const QString &mdb, const QByteArray &sql, const std::vector<QByteArray> &blobs = {})
{
    // Each step below runs only while ok still holds, so the first failure skips the rest and
    // falls through to the shared report and cleanup.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(mdb.toUtf8().constData(), &db) == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    // SQLite numbers its parameters from 1, hence i + 1: blobs[0] goes to ?1. SQLITE_TRANSIENT
    // makes SQLite take its own copy of the bytes.
    for (size_t i = 0; ok && i < blobs.size(); ++i)
        ok = sqlite3_bind_blob(st, int(i + 1), blobs[i].constData(), int(blobs[i].size()), SQLITE_TRANSIENT) == SQLITE_OK;
    // SQLITE_DONE is the only success accepted, so this suits statements that return no rows; a
    // SELECT that finds a row would count as failed.
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    if (!ok)
        ADD_FAILURE() << sql.constData() << ": " << sqlite3_errmsg(db);
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is still open. Finalizing a null statement, as after a failed prepare, does
    // nothing. The error text above had to be read before either call.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The Welcome sample copied into dir, changed by prepare (given the copy's path) and compiled
// by the program with the INI's options; the folder of the copy, or empty when the run failed.
QString CompileWelcome(const QTemporaryDir &dir, const QByteArray &target, const QByteArray &options,
                       const std::function<bool(const QString &)> &prepare = {}, const QStringList &environment = {})
{
    const QString bin = QCoreApplication::applicationDirPath();
    // The trailing slash matters: callers append names such as "PDF/Welcome.pdf" directly to the
    // returned folder.
    const QString w = dir.path() + QStringLiteral("/w/");
    // Creating Images also creates the folder above it, which the copy below needs since
    // QFile::copy makes no folders.
    QDir().mkpath(w + QStringLiteral("Images"));
    if (!QFile::copy(bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), w + QStringLiteral("Welcome.mdb")))
        return QString();
    // QFile::copy carries the permissions over, so a read-only sample would give a copy that
    // prepare could not update.
    QFile(w + QStringLiteral("Welcome.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The project must be changed before the program starts, as the compile runs in another
    // process that reads the file from disk.
    if (prepare && !prepare(w + QStringLiteral("Welcome.mdb")))
        return QString();
    const QString ini = dir.path() + QStringLiteral("/run.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // The options come last and bring their own section headings, such as "[PDF Options]"; empty
    // options leave just the target and the project.
    f.write("[Compile Options]\r\nFormatToCompileTo=" + target + "\r\n[Project]\r\nProjectFileName=" +
            (w + QStringLiteral("Welcome.mdb")).toUtf8() + "\r\n" + options);
    // Closing flushes the INI to disk before the program is started; f itself lives until the
    // function returns.
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home folder inside the temporary directory keeps the run away from the user's own files,
    // and it is where the log test later finds the diagnostic log.
    QDir().mkpath(dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A QV_LOG_DEBUG set in the developer's shell would otherwise turn on debug lines in each run.
    // The loop below comes afterwards, so a caller can still switch it on.
    env.remove(QStringLiteral("QV_LOG_DEBUG"));
    // Splits at the first equals sign only: "QV_LOG_DEBUG=1" gives the name QV_LOG_DEBUG and the
    // value 1, and further equals signs stay in the value.
    for (const QString &e : environment)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(bin + QStringLiteral("/quorvane"), {ini});
    // A run that stops to wait for input ends here after three minutes instead of hanging the
    // tests. Both a timeout and a nonzero exit code record a failure with the program's output,
    // and the empty result tells the caller to stop.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        ADD_FAILURE() << "the run failed: " << p.readAll().toStdString();
        return QString();
    }
    return w;
}

// Both the program and the sample project are needed, and the tests skip instead of failing when
// either is absent.
bool ProgramBuilt()
{
    const QString bin = QCoreApplication::applicationDirPath();
    return QFile::exists(bin + QStringLiteral("/quorvane")) && QFile::exists(bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"));
}

TEST(DocUnattendedPdf, TheIniTitleAndCompressionReachTheFile)
{
    if (!ProgramBuilt())
        GTEST_SKIP() << "the program is not built beside the tests";
    // The first row gives no options and so expects the project's own title and a compressed file.
    // The second overrides both, with a title that contains a colon and a space to show that the
    // value is taken whole.
    struct Case {
        const char *options;
        const char *title;
        bool compressed;
    } cases[] = {
        {"", "Welcome to Quorvane", true},
        {"[PDF Options]\r\nTitle=The Manual: v2\r\nCompress=N\r\n", "The Manual: v2", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        // A new directory for each case, so the second cannot pass on the PDF left by the first.
        QTemporaryDir dir;
        const QString w = CompileWelcome(dir, "pdf", c.options);
        ASSERT_FALSE(w.isEmpty());
        const QString pdf = w + QStringLiteral("PDF/Welcome.pdf");
        ASSERT_TRUE(QFile::exists(pdf));
        const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
        // The spaces match the column in which pdfinfo prints its values, and the newline pins the
        // end of the title, so a longer title that merely starts the same way does not match.
        EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + QLatin1String(c.title) + QLatin1Char('\n'))) << info.toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // FlateDecode is the PDF filter name for deflated streams. One occurrence anywhere counts,
        // so the uncompressed case needs a file with none at all.
        EXPECT_EQ(file.readAll().contains("/FlateDecode"), c.compressed);
    }
}

// Page numbers in the header: LibreOffice shows each page's number above its text.
TEST(DocUnattendedRtf, TheIniPutsThePageNumbersInTheHeader)
{
    if (!ProgramBuilt())
        GTEST_SKIP() << "the program is not built beside the tests";
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    const QString w = CompileWelcome(dir, "rtf", "[RTF Options]\r\nIncludePageNumbersInHeader=Y\r\n");
    ASSERT_FALSE(w.isEmpty());
    // The private UserInstallation profile lets the conversion run beside an open LibreOffice and
    // leaves the user's profile alone. The result keeps the base name, hence Welcome.pdf in the
    // output folder.
    Output(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.path() + QStringLiteral("/lo")).toString(),
                     QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(),
                     w + QStringLiteral("Documents/Welcome.rtf")});
    // Only page 1 is extracted, and -layout keeps the text in its place on the page, so a header
    // comes out as the first line. The final "-" sends the text to standard output.
    const QString text = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("1"), dir.path() + QStringLiteral("/Welcome.pdf"),
                                                             QStringLiteral("-")});
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().trimmed(), QStringLiteral("Page 1")) << text.toStdString();
    EXPECT_NE(lines.last().trimmed(), QStringLiteral("Page 1")) << text.toStdString();
}

// The text of each page of a PDF, as pdftotext reads it.
QStringList PdfPages(const QString &pdf)
{
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. Only that one piece is dropped: a blank page at the end of the PDF has its own form
    // feed and stays in the list, as do blank pages in between.
    QStringList pages = Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Gives the bytes of a one-paragraph document in the RVF form, which the cover test binds as blobs
// into the Documentation table.
QByteArray OneParagraph(const QString &text)
{
    qv::RVDocument doc;
    doc.AddNL(text, 0, 0);
    return qv::RVStream::SaveRVF(doc);
}

// The compile's diagnostic log: the lines each page of the PDF and of the RTF writes, and the
// per-page tracing that is written only at the debug level, when QV_LOG_DEBUG=1 switches it on.
TEST(DocUnattendedLog, EachPageWritesItsLinesAndTheDebugLevelIsOffByDefault)
{
    if (!ProgramBuilt())
        GTEST_SKIP() << "the program is not built beside the tests";
    // Every text in written must occur in the log and no text in notWritten may. The level tag is
    // part of the match where it matters: with debug on, "PAGE_NO=" must carry [Debug] and not
    // [Message], while the RTF compile writes "Add processed page to rvAll" as a [Message].
    struct Case {
        const char *target;
        bool debug;
        QStringList written, notWritten;
    } cases[] = {
        {"pdf", false,
         {"[Message] PDF ProcessAllControls...", "[Message] BEGIN PDF LoadPageAndProcess", "[Message]   Adding PDF Page#2",
          "[Message] GetPageNumberForItem: "},
         {"PAGE_NO=", "Add processed page to rvAll", "Finished rvAll.InsertRVFFromStreamEd(s);", "[Debug]"}},
        {"pdf", true,
         {"[Message] PDF ProcessAllControls...", "[Debug] PAGE_NO=Page 2", "[Debug] Add processed page to rvAll",
          "[Debug] Finished rvAll.InsertRVFFromStreamEd(s);"},
         {"[Message] PAGE_NO=", "[Message] Add processed page to rvAll"}},
        {"rtf", false,
         {"[Message] LoadPageAndProcess", "[Message] Add processed page to rvAll", "[Message] Finished rvAll.InsertRVFFromStreamEd(s);"},
         {"[Debug]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << " debug " << c.debug);
        QTemporaryDir dir;
        const QString w =
            CompileWelcome(dir, c.target, {}, {}, c.debug ? QStringList{QStringLiteral("QV_LOG_DEBUG=1")} : QStringList{});
        ASSERT_FALSE(w.isEmpty());
        // The log lies under the redirected home folder of this case's own directory, so it holds
        // the lines of this one run.
        QFile log(dir.path() + QStringLiteral("/home/Documents/Quorvane Projects v9/QuorvaneDiagnosticLog.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        for (const QString &line : c.written)
            EXPECT_TRUE(text.contains(line)) << line.toStdString();
        for (const QString &line : c.notWritten)
            EXPECT_FALSE(text.contains(line)) << line.toStdString();
    }
}

// What a page shows, its page number left out: the first words of its text, empty for a
// blank page.
QString PageHead(const QString &page)
{
    // The word boundaries and \d+ take out a whole number, so "Page 12" leaves no stray digit
    // behind. A page that shows nothing but its number becomes empty and counts as blank.
    static const QRegularExpression number(QStringLiteral("\\bPage \\d+\\b"));
    // Works on a copy, because remove changes the string in place. Layout spaces and line breaks
    // collapse to single spaces before the cut. The limit of 24 is the length of the longest
    // expected heads, such as "Getting to know Quorvane"; a longer expectation could never match.
    return QString(page).remove(number).simplified().left(24);
}

// The covers, foreword and contents with the blank pages after them, in the PDF and in the
// RTF as LibreOffice shows it: each blank page asked for is one page, whatever follows it,
// and nothing leaves an empty page that was not asked for.
TEST(DocUnattendedCover, EachBlankPageAskedForIsOnePage)
{
    if (!ProgramBuilt())
        GTEST_SKIP() << "the program is not built beside the tests";
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // The contents page runs its heading together with the first entry, so it starts "Contents
    // Getting to know", while the first body page starts with that entry's title alone.
    const QString cover = QStringLiteral("Front cover of the"), foreword = QStringLiteral("Foreword of the manual"),
                  contents = QStringLiteral("Contents Getting to know"), first = QStringLiteral("Getting to know Quorvane");
    const QString appendix = QStringLiteral("Appendix of the manual"), index = QStringLiteral("Index"),
                  backCover = QStringLiteral("Back cover of the manual");
    // An empty string in heads or tails stands for a page that must be blank. The documentation
    // text is a list of SQL assignments, applied after all the optional parts have been switched
    // off.
    struct Case {
        const char *documentation; // after the front cover, its documents and the parts left out
        QStringList heads;          // the first pages
        QStringList tails;          // the last pages
    } cases[] = {
        {"AddBlankAfterFP = 1, IncludeTOC = 1", {cover, QString(), contents}, {}},
        {"AddBlankAfterFP = 1, IncludeForewordPage = 1, IncludeTOC = 1, IncludeAppendix = 1, AddBlankAfterAppendix = 1, "
         "IncludeBackCover = 1, AddBlankAfterIndex = 1",
         {cover, QString(), foreword, contents},
         {appendix, QString(), index, QString(), backCover}},
        {"AddBlankAfterFP = 1", {cover, QString(), first}, {}},
        {"IncludeTOC = 1", {cover, contents}, {}},
        {"IncludeForewordPage = 1", {cover, foreword}, {}},
        {"", {cover, first}, {}},
        {"IncludeForewordPage = 1, AddBlankAfterForeword = 1, IncludeTOC = 1", {cover, foreword, QString(), contents}, {}},
        {"IncludeTOC = 1, AddBlankAfterTOC = 1", {cover, contents, QString(), first}, {}},
    };
    // Every case compiled first, the RTF files then laid out by one run of LibreOffice.
    QTemporaryDir dir;
    const QString rtfs = dir.path() + QStringLiteral("/rtf/");
    QDir().mkpath(rtfs);
    // The pointer c refers into the cases array, which must outlive this list. For an RTF case the
    // pdf path is only where LibreOffice will write later; nothing exists there yet when the entry
    // is added.
    struct Compiled {
        const char *target;
        const Case *c;
        QString pdf;
    };
    std::vector<Compiled> compiled;
    QStringList convert;
    for (const char *target : {"rtf", "pdf"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << target << ": " << c.documentation);
            const QString w = CompileWelcome(dir, target, {}, [&](const QString &mdb) {
                // The first statement stores the four documents and sets a known state with only
                // the front cover on; the second switches on what the case asks for. The second is
                // left out for an empty case, since an UPDATE with nothing after SET is not valid
                // SQL.
                return Execute(mdb,
                               "UPDATE Documentation SET IncludeFrontPage = 1, FrontCover = ?1, Foreword = ?2, Appendix = ?3, "
                               "BackCover = ?4, AddBlankAfterFP = 0, IncludeForewordPage = 0, AddBlankAfterForeword = 0, "
                               "IncludeTOC = 0, AddBlankAfterTOC = 0, IncludeAppendix = 0, AddBlankAfterAppendix = 0, "
                               "IncludeBackCover = 0, AddBlankAfterIndex = 0",
                               {OneParagraph(QStringLiteral("Front cover of the manual")), OneParagraph(foreword),
                                OneParagraph(appendix), OneParagraph(backCover)}) &&
                       (!*c.documentation || Execute(mdb, QByteArray("UPDATE Documentation SET ") + c.documentation));
            });
            ASSERT_FALSE(w.isEmpty());
            // The count of entries so far makes the name unique across both targets: the eight RTF
            // cases become case0 to case7 and the PDF cases case8 to case15.
            const QString name = QStringLiteral("case%1").arg(compiled.size());
            if (QLatin1String(target) == QLatin1String("pdf")) {
                const QString pdf = dir.path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
                ASSERT_TRUE(QFile::copy(w + QStringLiteral("PDF/Welcome.pdf"), pdf));
                compiled.push_back({target, &c, pdf});
            } else {
                ASSERT_TRUE(QFile::copy(w + QStringLiteral("Documents/Welcome.rtf"), rtfs + name + QStringLiteral(".rtf")));
                convert << rtfs + name + QStringLiteral(".rtf");
                compiled.push_back({target, &c, dir.path() + QStringLiteral("/lo/") + name + QStringLiteral(".pdf")});
            }
            // All cases share one directory, and QFile::copy does not overwrite, so a Welcome.mdb
            // left behind would make the next CompileWelcome return empty.
            QDir(w).removeRecursively();
        }
    }
    // Starting LibreOffice once for all the RTF files saves a slow start for each, but the whole
    // batch has to fit in the one minute that Output waits.
    Output(QStandardPaths::findExecutable(QStringLiteral("soffice")),
           QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.path() + QStringLiteral("/profile")).toString(),
                       QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path() + QStringLiteral("/lo")} +
               convert);
    for (const Compiled &one : compiled) {
        const Case &c = *one.c;
        SCOPED_TRACE(testing::Message() << one.target << ": " << c.documentation);
        const QStringList pages = PdfPages(one.pdf);
        // Requires at least one page between the expected first and last pages, so the two ranges
        // cannot overlap and the indexes below stay inside the list.
        ASSERT_GT(pages.size(), c.heads.size() + c.tails.size());
        QStringList heads;
        // An expected text is compared over its own length: the 18 characters of "Front cover of
        // the" match a page that goes on with "manual". For an expected blank page the head is
        // kept uncut, because cutting it to length 0 would let any page pass.
        for (int i = 0; i < c.heads.size(); ++i)
            heads << (c.heads[i].isEmpty() ? PageHead(pages[i]) : PageHead(pages[i]).left(c.heads[i].size()));
        EXPECT_EQ(heads, c.heads);
        QStringList tails;
        for (int i = 0; i < c.tails.size(); ++i) {
            // Counts back from the end: with 40 pages and 5 tails, i = 0 reads index 35 and i = 4
            // reads index 39, the last page.
            const QString &page = pages[pages.size() - c.tails.size() + i];
            tails << (c.tails[i].isEmpty() ? PageHead(page) : PageHead(page).left(c.tails[i].size()));
        }
        EXPECT_EQ(tails, c.tails);
    }
}

} // namespace
