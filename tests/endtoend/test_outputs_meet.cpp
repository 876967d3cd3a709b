// Where one part's output meets another's script, file list or data, on the Welcome sample
// copied as the program copies it: pages written into the project file by another program
// (a page that stands for a web address, one for a file outside the project, a damaged one,
// a block of a switched-off condition), and an expandable paragraph and keywords added
// through the window. Each output is compiled by the program itself, unattended, and read
// by its reader: extract_chmLib, Chromium over 127.0.0.1, pdftotext.

#include "EndToEnd.h"
#include "ProjectFixture.h"
#include "RequireTool.h"
#include "ScriptedAnswerer.h"
#include "dialogs/qv_ExpandableParagraph.h"
#include "mainwindow/qv_CommandLine.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"

#include <QAction>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

using namespace qv;
using namespace qv::e2e;
using qv::test::AnswererScope;

// Named, not anonymous: the test files are built as one unit.
namespace outputs_meet {

// One statement on the project file through SQLite itself; values bind in order (a
// QByteArray as a blob). False with the reason in *error.
bool Sql(const QString &file, const QString &sql, const QVariantList &values = {}, QString *error = nullptr)
{
    sqlite3 *db = nullptr;
    // Each later step runs only while ok holds, so the first failure skips the rest but still
    // reaches the clean-up at the end.
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    ok = ok && sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) == SQLITE_OK;
    // Parameters are numbered from 1 in SQLite and from 0 in the list, hence i + 1. The list must
    // not be longer than the statement's question marks, or the bind fails and the result is
    // false.
    for (int i = 0; ok && i < values.size(); ++i) {
        const QVariant &v = values[i];
        // The type held by the variant decides the binding: a QByteArray becomes a blob, an int an
        // integer, and anything else its text. A wider integer type would therefore be bound as
        // text.
        if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The local copy is gone before
            // the statement runs, so a pointer to it could not be kept.
            ok = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        } else if (v.typeId() == QMetaType::Int) {
            ok = sqlite3_bind_int(st, i + 1, v.toInt()) == SQLITE_OK;
        } else {
            const QByteArray s = v.toString().toUtf8();
            ok = sqlite3_bind_text(st, i + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
    }
    // Meant for statements that return nothing: a SELECT that yields a row answers SQLITE_ROW and
    // counts as a failure here. A change that matches no row counts as done.
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    // The message belongs to the connection, so it is read before the statement is finalized and
    // the connection closed.
    if (!ok && error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// Each row comes back as one string with '|' between the columns, so ID 2 with Use 0 reads "2|0".
// A file or query that fails gives an empty list, which the exact comparisons in the tests then
// report.
QStringList ProjectRows(const QString &file, const QString &sql)
{
    QStringList rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                QStringList cols;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
                rows << cols.join(u'|');
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// A page's numbered properties as the project stores them: UTF-16 lines, one a number.
QByteArray PageProperties(const std::map<int, QString> &set)
{
    // Property n stands on line n, counted from 0, so every number in the set must be below 40.
    // Lines that are not set stay empty, except the first five, which hold "N" unless the caller
    // gives them a value.
    QStringList items(40);
    for (int i = 0; i <= 4; ++i)
        items[i] = QStringLiteral("N");
    for (const auto &[n, v] : set)
        items[n] = v;
    const QString text = items.join(QStringLiteral("\r\n"));
    // The text starts with the byte order mark FF FE, as SetProjectProperty also requires of the
    // stored project properties. The length is given because the bytes are not an ordinary string.
    QByteArray out("\xFF\xFE", 2);
    // Each character is written low byte first whatever the machine, so "N" becomes 4E 00 and
    // U+015D becomes 5D 01.
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// Packs a document as the Topics table holds it in RV and RVNonscroll: the RVF stream as the
// single entry of a zip archive. Variable values go in as the bare stream, without this wrapping.
QByteArray PageBlob(const RVDocument &doc) { return ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

// One numbered project property set in the project file, the others kept: the UTF-16 lines
// of Project.Properties, one a number.
bool SetProjectProperty(const QString &file, int n, const QString &value)
{
    // The old value is read through a connection of its own, which is closed before Sql opens the
    // file for writing. The other lines are taken over unchanged.
    sqlite3 *db = nullptr;
    QByteArray stored;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        // The bytes are copied while the statement is still open, because SQLite's pointer is no
        // longer valid once it is finalized.
        if (sqlite3_prepare_v2(db, "SELECT Properties FROM Project", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            stored = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    // A project without a row, or properties stored in another form, ends here with false and an
    // untouched file.
    if (!stored.startsWith("\xFF\xFE"))
        return false;
    // Skips the two bytes of the mark and reads the rest in pairs as UTF-16, which takes the
    // machine to be little-endian like the stored text.
    QStringList lines = QString(reinterpret_cast<const QChar *>(stored.constData() + 2), (stored.size() - 2) / 2).split(QStringLiteral("\r\n"));
    // Pads with empty lines until line n exists. With 5 lines stored and n = 8, four are added, so
    // that index 8 is the last of nine.
    while (lines.size() <= n)
        lines << QString();
    lines[n] = value;
    const QString text = lines.join(QStringLiteral("\r\n"));
    QByteArray blob("\xFF\xFE", 2);
    for (const QChar c : text)
        blob.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // Passed as a QByteArray, so Sql binds it as a blob and the zero bytes in the UTF-16 text
    // survive.
    return Sql(file, QStringLiteral("UPDATE Project SET Properties = ?"), {blob});
}

// Builds one of the two marks that enclose a conditional block. The caption carries the
// condition's ID from the Conditions table as text, and the hint says which end it is, "IF" or
// "END". The caller owns the control until it is handed to a document.
std::unique_ptr<RVControl> Condition(const QString &id, const QString &hint)
{
    auto c = RVControlRegistry::Instance().Create(QStringLiteral("TCondition"));
    c->SetProperty(QStringLiteral("Caption"), id);
    c->SetProperty(QStringLiteral("Hint"), hint);
    return c;
}

// Runs the browser script with a mode and its arguments and returns the JSON object on the last
// line it prints. A timeout or a non-zero exit is recorded as a failure with the script's error
// output. The empty object returned then makes the caller's own checks fail too, rather than
// stopping the test here.
QJsonObject Browse(const QStringList &arguments)
{
    QProcess browser;
    browser.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/outputs/website/website_browser.py")} + arguments);
    if (!browser.waitForFinished(180000) || browser.exitCode() != 0) {
        ADD_FAILURE() << "the browser: " << browser.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(browser.readAllStandardOutput().trimmed().split('\n').last()).object();
}

// Lines of a PDF page's text, trimmed, empty ones left out.
QStringList Lines(const QString &page)
{
    QStringList lines;
    for (const QString &l : page.split(u'\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines;
}

// Gives each test its own copy of the Welcome sample. Tests change it straight in the file through
// Sql, SetText and AddTopic, or in the window opened by Window, and then Compile runs the program
// on it as a separate process. A window has to be saved, closed and reset before that, so the
// compile sees what it wrote.
class OutputsMeet : public qv::test::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        const QString source = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        folder = Dir() + QStringLiteral("/Welcome");
        for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            // The relative path is kept, so sub-folders such as the images lie beside the copied
            // project as they do in the sample.
            const QString from = it.next(), rel = QDir(source).relativeFilePath(from);
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + rel).absolutePath());
            ASSERT_TRUE(FileCopy(from, folder + QLatin1Char('/') + rel)) << rel.toStdString();
            // The copy must be writable whatever permissions the shipped file has, because the
            // tests write to the project through SQLite.
            QFile(folder + QLatin1Char('/') + rel).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        project = folder + QStringLiteral("/Welcome.mdb");
        ASSERT_TRUE(QFile::exists(project)) << "the build made no " << project.toStdString();
        shots = QDir::currentPath() + QStringLiteral("/endtoend-screenshots");
        QDir().mkpath(shots);
    }
    void TearDown() override
    {
        // The window is still there when an ASSERT ended a test early. It is closed before the
        // base class takes down what it stands on.
        if (frm) {
            frm->close();
            QCoreApplication::processEvents();
        }
        ProjectTest::TearDown();
    }
    // The program compiling the project unattended; extra: further INI lines.
    ProgramRun Compile(const QStringList &targets, const QByteArray &extra = {})
    {
        // The key for the first target differs in form from the others, and target i is written
        // under key i. There are seven keys, so a call may name at most seven targets.
        static const char *const keys[] = {"FormatToCompileTo", "SecondCompile", "ThirdCompile", "FourthCompile",
                                           "FifthCompile", "SixthCompile", "SeventhCompile"};
        QByteArray text = "[Compile Options]\r\n";
        for (int i = 0; i < targets.size(); ++i)
            text += QByteArray(keys[i]) + '=' + targets[i].toUtf8() + "\r\n";
        // The extra lines come last, so they may open sections of their own, such as [Website
        // Options]. A line without a section header would fall under [Project].
        text += "CloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=Welcome.mdb\r\n" + extra;
        // Every call overwrites the same INI file, so nothing of an earlier run's options carries
        // over into the next one.
        const QString ini = folder + QStringLiteral("/run.ini");
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size());
        // Closing writes out what is still buffered, and the program reads the file straight
        // after.
        f.close();
        // All compiles of one test share this home folder, so a second run meets whatever the
        // first one stored there.
        const QString home = Dir() + QStringLiteral("/home");
        QDir().mkpath(home);
        // The INI file is the only argument, which makes the program compile without anyone at the
        // window. The offscreen platform lets it run without a display.
        return e2e::Run(ProgramFolder() + QStringLiteral("/quorvane"), {ini}, folder,
                   {QStringLiteral("HOME=") + home, QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    }
    // Writes a page straight into the Topics table under parent 8, without text. Its help ID is
    // 9000 plus the ID, so page 302 gets 9302, a number the test of contents titles expects to
    // read back. The context string becomes the name of the page's file.
    void AddTopic(int id, int sequence, const QString &title, const QString &context, const QByteArray &properties)
    {
        QString error;
        ASSERT_TRUE(Sql(project,
                        QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex, "
                                       "Properties) VALUES (?, 8, ?, ?, ?, ?, 'T', 0, ?)"),
                        {id, sequence, title, context, 9000 + id, properties}, &error))
            << error.toStdString();
    }
    // Replaces the scrolling text of the page with this context string. An UPDATE that matches no
    // row also succeeds, so the context string must be one the project has.
    void SetText(const QString &context, const QByteArray &blob)
    {
        QString error;
        ASSERT_TRUE(Sql(project, QStringLiteral("UPDATE Topics SET RV = ? WHERE ContextString = ?"), {blob, context}, &error)) << error.toStdString();
    }
    // The window on the copied sample, its contents open.
    TfrmMain &Window()
    {
        // Set before the window is created, because the window opens the last project by itself
        // when it starts.
        SetIni("IDE", "LastProject", project);
        TfrmMain &f = Create();
        f.resize(1400, 900);
        f.show();
        // EXPECT is used since ASSERT cannot stand in a function that returns a value. If the wait
        // runs out, the failure is recorded and the test goes on with the window as it is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.vtC->TotalCount() > 0; }, 60000));
        f.vtC->FullExpand();
        f.SaveAllWithoutAsking = true;
        return f;
    }
    // A page opened by a click on its contents entry.
    void OpenPage(TfrmMain &f, const QString &title)
    {
        // Takes the first entry with this title in tree order. Window has already expanded the
        // tree, so entries under a heading are reached and have a row to click.
        PVirtualNode node = nullptr;
        for (PVirtualNode n = f.vtC->GetFirst(); n && !node; n = f.vtC->GetNext(n))
            if (f.vtC->Text(n) == title)
                node = n;
        ASSERT_TRUE(node) << title.toStdString();
        f.vtC->ScrollIntoView(node);
        QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(node).center());
        // The page counts as open once its non-scrolling region shows the title. This works only
        // for pages that repeat their contents title there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.rvNonscroll->toPlainText().contains(title); }, 30000)) << title.toStdString();
    }
    // Selects the first occurrence of a text in the page. It also makes this editor the active
    // one, which the menu commands that follow act on. The search starts from the top, so an
    // earlier selection further down does not hide a match.
    void Select(TfrmMain &f, const QString &text)
    {
        RichViewEdit &ed = *f.rvScroll;
        ed.setFocus();
        f.ActiveEditor = &ed;
        ed.SetLinearCaretPos(0);
        ASSERT_TRUE(ed.SearchText(text)) << text.toStdString();
        ASSERT_EQ(ed.GetSelText(), text);
    }

    // folder is the copied sample, project the .mdb file in it. shots lies under the working
    // directory and not in the test's own folder, so the browser's screenshots are kept together
    // there.
    QString folder, project, shots;
};

} // namespace outputs_meet

using namespace outputs_meet;

// A page that stands for a web address and one for a file outside the project leave the help
// file whole (their contents entries name them; the missing file is warned about), and a
// page whose stored text is damaged is named by a warning line of every target.
TEST_F(OutputsMeet, AddressPagesOutsideFilesAndADamagedPageInEveryTarget)
{
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString address = QStringLiteral("http://www.example.org/manual.html");
    // The address or file path goes into property 21, with "Yes" in property 20 beside it. Both
    // pages are stored alike and differ only in whether the value is a web address or a path.
    ASSERT_NO_FATAL_FAILURE(AddTopic(101, 7, QStringLiteral("Online manual"), QStringLiteral("online_manual"),
                                     PageProperties({{20, QStringLiteral("Yes")}, {21, address}})));
    ASSERT_NO_FATAL_FAILURE(AddTopic(102, 8, QStringLiteral("Printed manual"), QStringLiteral("printed_manual"),
                                     PageProperties({{20, QStringLiteral("Yes")}, {21, QStringLiteral("/nowhere/manual.htm")}})));
    // Begins like a zip archive but has nothing behind the signature that could be unpacked. The
    // damage is therefore met while reading the archive, which is what the expected warning names.
    ASSERT_NO_FATAL_FAILURE(SetText(QStringLiteral("variables"), QByteArray("PK\x03\x04 the rest of the archive is lost")));

    const QStringList targets = {QStringLiteral("HtmlHelp"), QStringLiteral("wxWidgets"), QStringLiteral("Website"), QStringLiteral("PDF"),
                                 QStringLiteral("RTF"), QStringLiteral("PocketPC"), QStringLiteral("WinHelp")};
    // All seven targets are compiled in one run, so a problem in one of them would also show if it
    // stopped the others. The exit code is not checked, because WinHelp cannot succeed here.
    const ProgramRun run = Compile(targets);
    ASSERT_TRUE(run.finished);
    for (const QString &t : targets) {
        const QString target = t.toLower();
        SCOPED_TRACE(target.toStdString());
        // With the multiline option, "^" matches at the start of each line of the output. The
        // warning must therefore be a line of this target's own and not the tail of another's.
        const QRegularExpression warning(QStringLiteral("^") + target +
                                         QStringLiteral(": warning: Page Variables: its text could not be read \\(its stored archive is damaged\\)"),
                                         QRegularExpression::MultilineOption);
        EXPECT_TRUE(warning.match(run.output).hasMatch()) << run.output.toStdString();
        if (target != QLatin1String("winhelp")) { // no WinHelp compiler exists on Linux
            EXPECT_FALSE(OutputOf(run, target).isEmpty()) << run.output.toStdString();
        }
    }
    EXPECT_TRUE(run.output.contains(QStringLiteral("htmlhelp: warning: Page Printed manual: the file /nowhere/manual.htm")))
        << run.output.toStdString();
    // The title must not appear in any message, as an address is not looked up as a file.
    EXPECT_FALSE(run.output.contains(QStringLiteral("Page Online manual"))) << "an address is no missing file";

    const QString chm = OutputOf(run, QStringLiteral("htmlhelp"));
    ASSERT_GT(QFileInfo(chm).size(), 0) << run.output.toStdString();
    const QString to = Dir() + QStringLiteral("/extracted");
    ASSERT_EQ(e2e::Run(extract, {chm, to}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(to + QStringLiteral("/welcome.html"))) << "the pages are in the help file";
    QFile hhc(to + QStringLiteral("/Welcome.hhc"));
    ASSERT_TRUE(hhc.open(QIODevice::ReadOnly));
    // Maps each contents title to the files it opens. Where two entries had the same title, the
    // later one would win. A title that is missing reads as an empty list, so the comparisons
    // below report it.
    std::map<QString, QStringList> locals;
    for (const SitemapEntry &e : SitemapEntries(Decode(hhc.readAll(), "CP1252")))
        locals[e.name] = e.locals;
    // The whole list is compared: the entry opens the address and no page file beside it.
    EXPECT_EQ(locals[QStringLiteral("Online manual")], QStringList{address});
    // The damaged page keeps its ordinary entry, so a reader still gets to it although its text is
    // lost.
    EXPECT_EQ(locals[QStringLiteral("Variables")], QStringList{QStringLiteral("variables.html")});
}

// A block between Begin IF and End IF of a condition that is not in use is in no page of the
// web site and in no search record: its words find nothing, the page's other words find it.
TEST_F(OutputsMeet, AnExcludedBlockIsNotInTheWebSearch)
{
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");
    // Secures what the test stands on: the condition has ID 2, the number used in the marks below,
    // and is switched off. If the sample changed either, this line would say so before the outputs
    // are looked at.
    ASSERT_EQ(ProjectRows(project, QStringLiteral("select ID, Use from Conditions where Condition = 'PrintedManual'")), QStringList{QStringLiteral("2|0")});
    // The document replaces the sample page's text. One made-up word stands outside the block and
    // another inside it, so a search can tell the two parts apart.
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    doc.AddNL(QStringLiteral("Printed copies come by mail and the quillwort list tells the rest."), 0, 0);
    doc.AddControl(QStringLiteral("Condition"), Condition(QStringLiteral("2"), QStringLiteral("IF")), 0);
    // Paragraph number -1 continues the current paragraph, so the opening mark, the excluded
    // sentence and the closing mark form a single one.
    doc.AddNL(QStringLiteral("The zeppelinsecret paragraph belongs to the printed manual only."), 0, -1);
    doc.AddControl(QStringLiteral("Condition"), Condition(QStringLiteral("2"), QStringLiteral("END")), -1);
    doc.AddNL(QStringLiteral("Afterwards the page goes on."), 0, 0);
    ASSERT_NO_FATAL_FAILURE(SetText(QStringLiteral("conditions"), PageBlob(doc)));

    const ProgramRun run = Compile({QStringLiteral("Website")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    const QString home = OutputOf(run, QStringLiteral("website"));
    const QString site = QFileInfo(home).absolutePath();
    // Each file of the site is read as raw bytes, sub-folders included. This covers the pages as
    // well as the data the search works from.
    for (QDirIterator it(site, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("zeppelinsecret")) << f.fileName().toStdString();
    }
    const QJsonObject r = Browse({QStringLiteral("findwords"), site, shots + QStringLiteral("/excluded-block"), QFileInfo(home).fileName(),
                                  QStringLiteral("zeppelinsecret"), QStringLiteral("quillwort")});
    // A word missing from the answer reads as an empty list as well. The search for the other word
    // is what shows that searching works at all.
    EXPECT_TRUE(r[QStringLiteral("zeppelinsecret")].toArray().isEmpty()) << QJsonDocument(r).toJson().toStdString();
    const QJsonArray found = r[QStringLiteral("quillwort")].toArray();
    ASSERT_EQ(found.size(), 1) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(found[0].toObject()[QStringLiteral("title")].toString(), QStringLiteral("Conditional text"));
    // The summary quotes the page, so it is checked as another place where excluded words could
    // come out.
    EXPECT_FALSE(found[0].toObject()[QStringLiteral("summary")].toString().contains(QStringLiteral("zeppelin")));
}

// The site searched where its author checks it, opened from the disk (Chromium keeps no
// cookie for a file:// page), and over 127.0.0.1: the query typed into the Search tab
// reaches the results page in both, also with a blank, quotes or letters beyond ASCII, and
// the search page does not say search needs the site uploaded; the results page opened with
// no query anywhere lists no page.
TEST_F(OutputsMeet, TheSearchFindsItsPagesFromTheDiskAndOverHttp)
{
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");
    // Makes a page of a single paragraph, ready for the Topics table.
    const auto page = [](const QString &text) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        doc.AddNL(text, 0, 0);
        return PageBlob(doc);
    };
    // The two texts share one word and differ in the rest: only this page has "swims" and "größe".
    // Every expected result below follows from that.
    ASSERT_NO_FATAL_FAILURE(SetText(QStringLiteral("links"), page(QStringLiteral("The zanderfish swims past the größe marker."))));
    ASSERT_NO_FATAL_FAILURE(SetText(QStringLiteral("variables"), page(QStringLiteral("A zanderfish on its own."))));
    const ProgramRun run = Compile({QStringLiteral("Website")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    const QString home = OutputOf(run, QStringLiteral("website"));
    // The titles must be given in alphabetical order, since those read from the results page are
    // sorted before they are compared. "zanderfish -swims", for example, drops the links page and
    // leaves Variables alone.
    struct Case {
        QString query, found;
        QStringList titles;
    } cases[] = {
        {QStringLiteral("zanderfish"), QStringLiteral("2 page(s) found"), {QStringLiteral("Links between pages"), QStringLiteral("Variables")}},
        {QStringLiteral("zanderfish -swims"), QStringLiteral("1 page(s) found"), {QStringLiteral("Variables")}},
        {QStringLiteral("\"zanderfish swims\""), QStringLiteral("1 page(s) found"), {QStringLiteral("Links between pages")}},
        {QStringLiteral("größe"), QStringLiteral("1 page(s) found"), {QStringLiteral("Links between pages")}},
    };
    // The queries follow the fixed arguments in any number, and the answer for each is filed under
    // the query's own text.
    QStringList arguments{QStringLiteral("search_places"), QFileInfo(home).absolutePath(), shots + QStringLiteral("/search-places"),
                          QFileInfo(home).fileName()};
    for (const Case &c : cases)
        arguments << c.query;
    const QJsonObject r = Browse(arguments);
    // The script answers for both ways of opening the site, with the same fields for each, so one
    // set of checks serves both.
    for (const char *place : {"file", "http"}) {
        SCOPED_TRACE(place);
        const QJsonObject here = r[QLatin1String(place)].toObject();
        // Search works here: the search page says nothing of uploading the site first.
        EXPECT_FALSE(here[QStringLiteral("noLocalSearchShown")].toBool());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.query.toStdString());
            const QJsonObject q = here[QStringLiteral("queries")].toObject()[c.query].toObject();
            QStringList titles;
            for (const QJsonValue &v : q[QStringLiteral("titles")].toArray())
                titles << v.toString();
            // The order of the results is not the matter here, so it is evened out.
            titles.sort();
            EXPECT_EQ(titles, c.titles) << QJsonDocument(q).toJson().toStdString();
            EXPECT_EQ(q[QStringLiteral("found")].toString(), c.found);
        }
        const QJsonObject none = here[QStringLiteral("noQuery")].toObject();
        // A missing answer would also read as no links and no HTML. The text "0 page(s) found"
        // shows that the results page really ran.
        EXPECT_EQ(none[QStringLiteral("found")].toString(), QStringLiteral("0 page(s) found")) << QJsonDocument(none).toJson().toStdString();
        EXPECT_EQ(none[QStringLiteral("links")].toInt(), 0);
        EXPECT_EQ(none[QStringLiteral("html")].toString(), QString());
    }
}

// Through the window: an expandable paragraph inserted into a page (its link row names that
// page) and keywords added from the page's menu. The paragraph opens and closes in the help
// file's page and the web site's; the Index tab, the web site's keywords page and the PDF's
// index list the keywords in order.
TEST_F(OutputsMeet, AnExpandableParagraphAndKeywordsAddedInTheWindow)
{
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");
    TfrmMain &f = Window();
    // The checks of the keywords' order depend on this setting, so it is confirmed before anything
    // is changed.
    ASSERT_EQ(f.GetProjectProperty(40), QStringLiteral("Yes")) << "the sample sorts its index automatically";
    ASSERT_NO_FATAL_FAILURE(OpenPage(f, QStringLiteral("Variables")));
    ASSERT_NO_FATAL_FAILURE(Select(f, QStringLiteral("stands for a text")));
    {
        AnswererScope answers;
        // The paragraph is made to start closed, with one picture for each state. The browser
        // checks further down expect exactly these two files, the hidden one first.
        answers->ExpectDialog(QStringLiteral("frmExpandableParagraph"), [](QDialog &d) {
            auto &e = static_cast<TfrmExpandableParagraph &>(d);
            e.fldHiddenImage->setText(QStringLiteral("ParagraphHidden.gif"));
            e.fldVisibleImage->setText(QStringLiteral("ParagraphVisible.gif"));
            e.rbtHidden->setChecked(true);
            return int(mrOk);
        });
        f.mnuExpandableParagraphClick();
    }
    // Keywords from the page's menu, in no order.
    QStringList added;
    // Sorted without regard to case, these come as Change, every, stands. A list that kept the
    // order of entry would put them differently.
    for (const QString &word : {QStringLiteral("stands"), QStringLiteral("Change"), QStringLiteral("every")}) {
        // Each keyword is taken from the selection, so every round selects its word anew and lets
        // the popup handler work out the action's state again.
        ASSERT_NO_FATAL_FAILURE(Select(f, word));
        QAction *add = f.Action(QStringLiteral("mnuPopAddKeyword"));
        ASSERT_TRUE(add);
        f.popRVPopup();
        ASSERT_TRUE(add->isEnabled());
        add->trigger();
        QCoreApplication::processEvents();
        added << word;
    }
    QCoreApplication::processEvents();
    QStringList tab;
    // Walks the top level only, so keywords kept under another one do not disturb the comparison
    // of the order.
    for (PVirtualNode n = f.vtI->GetFirst(); n; n = f.vtI->GetNextSibling(n))
        tab << f.vtI->Text(n);
    for (const QString &w : added)
        EXPECT_TRUE(tab.contains(w)) << w.toStdString() << ": " << tab.join(u',').toStdString();
    QStringList sorted = tab;
    // The sort is stable, so words that differ only in case keep the order they were listed in and
    // cannot cause a false difference.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(tab, sorted) << "the Index tab";
    // The name may belong to a button or to an action, so the button is tried first and the action
    // stands in for it.
    QAbstractButton *save = qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btnSaveProject")));
    if (save)
        QTest::mouseClick(save, Qt::LeftButton);
    else if (QAction *a = f.Action(QStringLiteral("btnSaveProject")))
        a->trigger();
    QCoreApplication::processEvents();
    f.close();
    QCoreApplication::processEvents();
    // Destroys the window, so f must not be used below. The project is read and compiled from its
    // file after this.
    frm.reset();
    // For links of type X the row keeps the picture for the closed state in LinkToCS and the one
    // for the open state in HelpFile. LinkFromCS has to name the page, here "variables".
    const QStringList link = ProjectRows(project, QStringLiteral("select LinkFromCS, LinkToCS, HelpFile, Bookmark from Links where LinkType = 'X'"));
    ASSERT_EQ(link, QStringList{QStringLiteral("variables|ParagraphHidden.gif|ParagraphVisible.gif|none")});

    const ProgramRun run = Compile({QStringLiteral("HtmlHelp"), QStringLiteral("Website"), QStringLiteral("PDF")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    // Checks three snapshots of the same paragraph: closed at first, then open, then closed again.
    // In each the picture must match the state, and "loaded" tells a picture that was really found
    // from a broken one. It serves both the help file's page and the web site's.
    auto expandsAndCloses = [](const QJsonObject &r, const char *where) {
        SCOPED_TRACE(where);
        const QJsonArray s = r[QStringLiteral("states")].toArray();
        // Guards the indexes below. In a lambda, ASSERT leaves only the lambda, so the test goes
        // on to its other outputs.
        ASSERT_EQ(s.size(), 3) << QJsonDocument(r).toJson().toStdString();
        EXPECT_EQ(s[0].toObject()[QStringLiteral("display")].toString(), QStringLiteral("none"));
        EXPECT_TRUE(s[0].toObject()[QStringLiteral("image")].toString().endsWith(QStringLiteral("ParagraphHidden.gif")));
        EXPECT_TRUE(s[0].toObject()[QStringLiteral("loaded")].toBool());
        EXPECT_NE(s[1].toObject()[QStringLiteral("display")].toString(), QStringLiteral("none"));
        EXPECT_TRUE(s[1].toObject()[QStringLiteral("shown")].toBool());
        EXPECT_TRUE(s[1].toObject()[QStringLiteral("text")].toString().contains(QStringLiteral("Hidden Paragraph text goes here")));
        EXPECT_TRUE(s[1].toObject()[QStringLiteral("image")].toString().endsWith(QStringLiteral("ParagraphVisible.gif")));
        EXPECT_TRUE(s[1].toObject()[QStringLiteral("loaded")].toBool());
        EXPECT_EQ(s[2].toObject()[QStringLiteral("display")].toString(), QStringLiteral("none"));
        EXPECT_TRUE(s[2].toObject()[QStringLiteral("image")].toString().endsWith(QStringLiteral("ParagraphHidden.gif")));
    };
    {
        const QString to = Dir() + QStringLiteral("/extracted");
        ASSERT_EQ(e2e::Run(extract, {OutputOf(run, QStringLiteral("htmlhelp")), to}).code, 0);
        // The unpacked page is opened by itself, so the argument that names a page inside a
        // frameset is left empty.
        expandsAndCloses(Browse({QStringLiteral("expand"), to, shots + QStringLiteral("/chm"), QStringLiteral("variables.html"), QString(),
                                 QStringLiteral("stands for a text")}),
                         "the help file's page");
    }
    const QString home = OutputOf(run, QStringLiteral("website"));
    const QString site = QFileInfo(home).absolutePath();
    // Here the site is entered through its home page with the page in the query, and "variables."
    // tells the script which framed page to work on.
    expandsAndCloses(Browse({QStringLiteral("expand"), site, shots + QStringLiteral("/web"),
                             QFileInfo(home).fileName() + QStringLiteral("?variables"), QStringLiteral("variables."),
                             QStringLiteral("stands for a text")}),
                     "the web site's page");
    {
        SCOPED_TRACE("the web site's Index tab");
        // Asks for the keyword "every" in the Index tab. Its target must be the page it was added
        // from, whatever extension the page's file has.
        const QJsonObject r = Browse({QStringLiteral("sample"), site, shots + QStringLiteral("/web-index"), QFileInfo(home).fileName(),
                                      QStringLiteral("Variables"), QStringLiteral("every"), QStringLiteral("variable")});
        QStringList keywords;
        for (const QJsonValue &v : r[QStringLiteral("keywords")].toArray())
            keywords << v.toString().simplified();
        for (const QString &w : added)
            EXPECT_TRUE(keywords.contains(w)) << w.toStdString() << ": " << keywords.join(u',').toStdString();
        QStringList inOrder = keywords;
        // Compares the list with itself sorted, in the same way as for the window's Index tab, so
        // the sample's own keywords are covered together with the three new ones.
        std::stable_sort(inOrder.begin(), inOrder.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(keywords, inOrder);
        EXPECT_TRUE(r[QStringLiteral("keywordTarget")].toString().startsWith(QStringLiteral("variables."))) << "the keyword every";
    }
    {
        SCOPED_TRACE("the PDF's index, read with pdftotext");
        const QStringList pages = PdfPageTexts(OutputOf(run, QStringLiteral("pdf")));
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_EQ(PrintedPageProblems(pages, QStringLiteral("Page [PAGE_NO]"), {QStringLiteral("Contents"), QStringLiteral("Index")}), QStringList());
        QStringList letters, keywords;
        // The index starts at a line that reads just "Index". The entry for it in the contents
        // also carries a page number, so that line does not switch this on too early.
        bool inIndex = false;
        for (const QString &page : pages)
            for (const QString &line : Lines(page)) {
                if (line == QLatin1String("Index"))
                    inIndex = true;
                else if (inIndex && QRegularExpression(QStringLiteral("^- ?\\S ?-$")).match(line).hasMatch())
                    letters << line;
                else if (inIndex && !line.startsWith(QLatin1String("Page ")))
                    keywords << line.section(QRegularExpression(QStringLiteral("\\s{2,}|\\s+\\d")), 0, 0).trimmed();
            }
        // Sorting what remains after "- C -" style lines were picked out shows whether the letter
        // headings run in order. The other lines lose their page numbers first, so "every   5" is
        // kept as "every", and the page footers are left out.
        QStringList sortedLetters = letters;
        std::sort(sortedLetters.begin(), sortedLetters.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(letters, sortedLetters);
        for (const QString &w : added)
            EXPECT_TRUE(keywords.contains(w)) << w.toStdString() << ": " << keywords.join(u'|').toStdString();
    }
}

// The frames of the web site with the author's own texts and pages kept in sub-folders (a
// context string with folder parts): a help title and search-page texts holding "<", "&" and
// double quotes show as typed, and each page opened on its own, as from a bookmark, comes
// back into the frameset showing itself, its contents entry marked.
TEST_F(OutputsMeet, TheFramesShowTheAuthorsTextsAndTakeBackPagesOfSubFolders)
{
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");
    // Holds what could break an HTML page or a script string: an ampersand, an apostrophe, a tag
    // and double quotes. The last letter lies outside code page 1252, so it also tests how the
    // title is encoded.
    const QString title = QStringLiteral("Tom & Jerry's <b>\"Help\"</b> \u015D");
    // This property comes back below as the home page's title and as the title in the top section.
    ASSERT_TRUE(SetProjectProperty(project, 8, title));
    auto doc = [](const QString &text) {
        RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        d.AddNL(text, 0, 0);
        return d;
    };
    // Each page is given with its context string, whose folders are parted by backslashes, and
    // with the file it must become, parted by slashes. ID 0 marks the page the sample already has.
    // It is left out when pages are added but checked like the others.
    const struct {
        int id;
        const char *title, *context, *file;
    } pages[] = {
        {201, "Folder page", "guide\\folder_page", "guide/folder_page.html"},
        {202, "Deeper page", "guide\\more\\deeper_page", "guide/more/deeper_page.html"},
        {0, "Welcome to Quorvane", "welcome", "welcome.html"},
    };
    for (const auto &p : pages) {
        if (!p.id)
            continue;
        ASSERT_NO_FATAL_FAILURE(AddTopic(p.id, 10 + p.id, QString::fromLatin1(p.title), QString::fromLatin1(p.context), PageProperties({})));
        QString error;
        // The title also goes into the non-scrolling region, which the INI option below brings
        // into the site. The scrolling text alone would not show it as the page's heading.
        ASSERT_TRUE(Sql(project, QStringLiteral("UPDATE Topics SET RV = ?, RVNonscroll = ? WHERE ID = ?"),
                        {PageBlob(doc(QStringLiteral("The text of ") + QString::fromLatin1(p.title))),
                         PageBlob(doc(QString::fromLatin1(p.title))), p.id},
                        &error))
            << error.toStdString();
    }
    // These values stand in for the search page's button and its prompt. The button's holds double
    // quotes, which would end an attribute too soon if written as they are.
    const QString go = QStringLiteral("Find \"it\""), type = QStringLiteral("Type <words> & press Enter");
    for (const auto &[marker, text] : {std::pair{QStringLiteral("[$GO]"), go}, std::pair{QStringLiteral("[$TYPE]"), type}}) {
        QString error;
        // A variable's value is stored as the bare RVF stream, not zipped as a page's text is.
        ASSERT_TRUE(Sql(project, QStringLiteral("INSERT INTO Variables (Variable, ReplaceWith, PlainText) VALUES (?, ?, 0)"),
                        {marker, RVStream::SaveRVF(doc(text))}, &error))
            << error.toStdString();
    }

    const ProgramRun run = Compile({QStringLiteral("Website")}, "[Website Options]\r\nIncludeNonscroll=Y\r\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    const QString home = OutputOf(run, QStringLiteral("website"));
    const QString site = QFileInfo(home).absolutePath();
    QFile homeFile(home);
    ASSERT_TRUE(homeFile.open(QIODevice::ReadOnly));
    // The title contains this tag as text, so finding it unescaped in the home page would mean it
    // had become markup.
    EXPECT_FALSE(homeFile.readAll().contains("<b>")) << "the title's text became markup";

    // The script that brings a page opened alone back into the frameset: the home page from
    // the page's folder, the page's folders in the query; beside the home page as ever.
    for (const auto &p : pages) {
        SCOPED_TRACE(p.file);
        const QString file = QString::fromLatin1(p.file);
        // Takes the part up to the last slash: "guide/more/deeper_page.html" gives "guide/more/".
        // For a page without folders, lastIndexOf gives -1, so the part is empty.
        const QString folder = file.left(file.lastIndexOf(u'/') + 1);
        QFile written(site + QLatin1Char('/') + file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The number of slashes in the folder is the number of steps up. "guide/more/" gives
        // "../../", then the home page and "?guide/more/", while welcome.html needs no step and
        // gets the bare home page name with "?".
        EXPECT_TRUE(written.readAll().contains((QStringLiteral("{location.href = \"") + QStringLiteral("../").repeated(int(folder.count(u'/'))) +
                                                QFileInfo(home).fileName() + QLatin1Char('?') + folder +
                                                QStringLiteral("\"+extractFileNameWithoutKnownExtension(location.href);}"))
                                                   .toLatin1()));
    }

    // The script opens each listed file on its own and files the result under the name given here.
    QStringList arguments{QStringLiteral("alone"), site, shots + QStringLiteral("/alone"), QFileInfo(home).fileName()};
    for (const auto &p : pages)
        arguments << QString::fromLatin1(p.file);
    const QJsonObject r = Browse(arguments);
    EXPECT_EQ(r[QStringLiteral("homeTitle")].toString(), title);
    for (const auto &p : pages) {
        SCOPED_TRACE(p.file);
        const QJsonObject shown = r[QStringLiteral("pages")].toObject()[QString::fromLatin1(p.file)].toObject();
        // The path starts at the site's root, so the page must be the one from its sub-folder and
        // not another file of the same name.
        EXPECT_EQ(shown[QStringLiteral("file")].toString(), QLatin1Char('/') + QString::fromLatin1(p.file));
        EXPECT_EQ(shown[QStringLiteral("title")].toString(), QString::fromLatin1(p.title));
        // The marked contents entry must be that of the page shown, so the contents pane followed
        // the page back into the frameset.
        EXPECT_EQ(shown[QStringLiteral("current")].toString(), QString::fromLatin1(p.title));
        EXPECT_EQ(shown[QStringLiteral("topTitle")].toString(), title);
        // The address names the page with its folders, and opened again shows it again.
        EXPECT_TRUE(shown[QStringLiteral("address")].toString().endsWith(
            QFileInfo(home).fileName() + QLatin1Char('?') + QString::fromLatin1(p.context).replace(u'\\', u'/')))
            << shown[QStringLiteral("address")].toString().toStdString();
        // Opening the address the browser ended up with must lead to the same page again, as it
        // would from a bookmark.
        EXPECT_EQ(shown[QStringLiteral("reopened")].toString(), QLatin1Char('/') + QString::fromLatin1(p.file));
    }
    const QJsonObject search = r[QStringLiteral("search")].toObject();
    EXPECT_EQ(search[QStringLiteral("button")].toString(), go);
    QStringList lines;
    for (const QJsonValue &v : search[QStringLiteral("lines")].toArray())
        lines << v.toString();
    EXPECT_TRUE(lines.contains(type)) << lines.join(u'|').toStdString();
}

// A quick compile of the web site after the home page was renamed: the pages it leaves alone
// would keep the script that brings a page opened on its own back into the frameset under the
// old name. Each page, changed or not, opened alone in Chromium comes back into the renamed
// frameset; a further quick compile with nothing changed again leaves the pages alone.
TEST_F(OutputsMeet, AfterTheHomePageIsRenamedAQuickCompileTakesPagesBackIntoTheNewFrameset)
{
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");
    // The first run is a full compile under the old home page name. It gives the quick compile
    // finished pages to leave alone.
    const ProgramRun full = Compile({QStringLiteral("Website")}, "[Website Options]\r\nHomePageFileName=index.html\r\n");
    ASSERT_TRUE(full.finished);
    ASSERT_EQ(full.code, int(ExitOK)) << full.output.toStdString();
    const QString site = QFileInfo(OutputOf(full, QStringLiteral("website"))).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(site + QStringLiteral("/index.html")));
    // One page changed since: the quick compile writes it again, and leaves the others.
    ASSERT_TRUE(Sql(project, QStringLiteral("UPDATE Topics SET ModifiedDateTime = '2031-01-02 03:04:05' WHERE ContextString = 'links'")));

    // Used for both later runs without a change, so that the second of them finds the home page
    // already under its new name.
    const QByteArray renamed = "[Website Options]\r\nHomePageFileName=start.html\r\nQuickCompile=Y\r\n";
    const ProgramRun quick = Compile({QStringLiteral("Website")}, renamed);
    ASSERT_TRUE(quick.finished);
    ASSERT_EQ(quick.code, int(ExitOK)) << quick.output.toStdString();
    // The renamed home page must be in the same folder, or the pages left over from the first run
    // would not be the ones tested.
    ASSERT_EQ(OutputOf(quick, QStringLiteral("website")), site + QStringLiteral("/start.html"));
    // The page marked as changed is listed between two that were not, so pages written again and
    // pages left alone are both opened.
    const QStringList pages = {QStringLiteral("welcome.html"), QStringLiteral("links.html"), QStringLiteral("translations.html")};
    QStringList arguments{QStringLiteral("alone"), site, shots + QStringLiteral("/renamed-home"), QStringLiteral("start.html")};
    const QJsonObject r = Browse(arguments + pages);
    for (const QString &page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QJsonObject shown = r[QStringLiteral("pages")].toObject()[page].toObject();
        EXPECT_EQ(shown[QStringLiteral("file")].toString(), QLatin1Char('/') + page);
        // The slash and the question mark make the match exact: the frameset was reached by its
        // new name and with a page in its query.
        EXPECT_TRUE(shown[QStringLiteral("address")].toString().contains(QStringLiteral("/start.html?")))
            << shown[QStringLiteral("address")].toString().toStdString();
    }

    // The page measured is one whose row was not touched, so the next run has no reason to write
    // it. The time is read after the first quick compile, which may well have rewritten it for the
    // new name.
    QFileInfo before(site + QStringLiteral("/welcome.html"));
    const QDateTime written = before.lastModified();
    const ProgramRun again = Compile({QStringLiteral("Website")}, renamed);
    ASSERT_EQ(again.code, int(ExitOK)) << again.output.toStdString();
    // QFileInfo keeps what it has read. Without a refresh the old time would be compared with
    // itself and the check could not fail.
    before.refresh();
    EXPECT_EQ(before.lastModified(), written) << "an unchanged page is left alone";
}

// Contents titles that hold variables (a value with "<" and "&", a variable whose name has a
// letter outside the code page, a page variable) and one with markup characters of its own:
// the web site's contents pane, read in Chromium, shows each title with its variables
// replaced and as typed, and so do the help file's and the book's contents files.
TEST_F(OutputsMeet, ContentsTitlesShowTheirVariablesAsTyped)
{
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    auto doc = [](const QString &text) {
        RVDocument d(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        d.AddNL(text, 0, 0);
        return d;
    };
    const QString product = QStringLiteral("Fish & Chips <b>");
    // One value holds markup characters. The other variable has a name in Cyrillic letters, which
    // code page 1252 cannot hold, so it must be found and replaced before the contents files are
    // encoded.
    for (const auto &[marker, text] : {std::pair{QStringLiteral("[$PRODUCT]"), product},
                                       std::pair{QStringLiteral("[$\u0416\u0443\u043A]"), QStringLiteral("beetle")}}) {
        QString error;
        ASSERT_TRUE(Sql(project, QStringLiteral("INSERT INTO Variables (Variable, ReplaceWith, PlainText) VALUES (?, ?, 0)"),
                        {marker, RVStream::SaveRVF(doc(text))}, &error))
            << error.toStdString();
    }
    // Pairs each stored title with what a reader must see. In the second, the page variable gives
    // 9000 + 302, so the title reads "beetle number 9302". The third has no variable and shows
    // that markup characters typed into a title stay text.
    const struct {
        int id;
        const char *title;
        QString shown;
    } cases[] = {
        {301, "Menu: [$PRODUCT]", QStringLiteral("Menu: Fish & Chips <b>")},
        {302, "[$\u0416\u0443\u043A] number [$HELPID]", QStringLiteral("beetle number 9302")},
        {303, "Rock & Roll <i>", QStringLiteral("Rock & Roll <i>")},
    };
    // The titles are plain char literals with letters beyond ASCII, so they are read as UTF-8. The
    // pages get sequence numbers from 321 upward.
    for (const auto &c : cases)
        ASSERT_NO_FATAL_FAILURE(AddTopic(c.id, 20 + c.id, QString::fromUtf8(c.title), QStringLiteral("page_%1").arg(c.id), PageProperties({})));
    QString error;
    // The site's own title goes through the same replacement, so it gets a variable as well.
    ASSERT_TRUE(Sql(project, QStringLiteral("UPDATE Website SET TitleText = ?"), {QStringLiteral("[$PRODUCT] Guide")}, &error))
        << error.toStdString();

    const ProgramRun run = Compile({QStringLiteral("Website"), QStringLiteral("HtmlHelp"), QStringLiteral("wxWidgets")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();

    const QString home = OutputOf(run, QStringLiteral("website"));
    const QJsonObject r = Browse({QStringLiteral("contents"), QFileInfo(home).absolutePath(), shots + QStringLiteral("/variable-titles"),
                                  QFileInfo(home).fileName()});
    EXPECT_EQ(r[QStringLiteral("title")].toString(), product + QStringLiteral(" Guide"));
    QStringList rows;
    for (const QJsonValue &v : r[QStringLiteral("rows")].toArray())
        rows << v.toString().trimmed();
    for (const auto &c : cases)
        EXPECT_TRUE(rows.contains(c.shown)) << c.shown.toStdString() << " is not among " << rows.join(u'|').toStdString();
    // No marker may be left in any row, which covers the sample's own titles along with the three
    // added here.
    EXPECT_TRUE(MarkersIn(rows.join(u' ')).isEmpty()) << rows.join(u'|').toStdString();

    // The help file's and the book's contents: each entry's name, read as an HTML reader reads
    // an attribute value, is the title as shown.
    auto names = [](const QString &hhc) {
        // The value is taken up to the next double quote. This works because a quote inside a name
        // is written as an entity, which is decoded afterwards.
        static const QRegularExpression param(QStringLiteral("<param name=\"Name\" value=\"([^\"]*)\">"),
                                              QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        for (auto it = param.globalMatch(hhc); it.hasNext();) {
            QString v = it.next().captured(1);
            static const QRegularExpression number(QStringLiteral("&#(\\d+);"));
            // Replaces one numeric reference after another until none is left, so "&#1046;"
            // becomes the letter U+0416. The match is made anew each time, because every
            // replacement moves the text behind it.
            for (QRegularExpressionMatch m; (m = number.match(v)).hasMatch();)
                v.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
            v.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
            // The ampersand is decoded last. Done earlier, a typed "&lt;", which is written as
            // "&amp;lt;", would turn into "<".
            v.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
            out << v;
        }
        return out;
    };
    const QString to = Dir() + QStringLiteral("/extracted");
    ASSERT_EQ(e2e::Run(extract, {OutputOf(run, QStringLiteral("htmlhelp")), to}).code, 0);
    QFile hhc(to + QStringLiteral("/Welcome.hhc"));
    ASSERT_TRUE(hhc.open(QIODevice::ReadOnly));
    const QStringList chmNames = names(Decode(hhc.readAll(), "CP1252"));
    QString zipError;
    QStringList bookNames;
    // The book is a zip archive, and its contents file is told by its extension without regard to
    // case. The names of all such files in it are gathered in one list.
    for (const auto &[file, bytes] : ReadZip(OutputOf(run, QStringLiteral("wxwidgets")), &zipError))
        if (file.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive))
            bookNames << names(Decode(bytes, "CP1252"));
    // The loop simply does nothing when the archive cannot be read, so the reason is checked
    // before the names are.
    ASSERT_TRUE(zipError.isEmpty()) << zipError.toStdString();
    for (const auto &c : cases) {
        EXPECT_TRUE(chmNames.contains(c.shown)) << c.shown.toStdString() << " is not among " << chmNames.join(u'|').toStdString();
        EXPECT_TRUE(bookNames.contains(c.shown)) << c.shown.toStdString() << " is not among " << bookNames.join(u'|').toStdString();
    }
}

// Every entry of the Welcome PDF's contents names the page on which pdftotext finds its
// title, with pages one after another and with every heading and topic on a page of its own.
TEST_F(OutputsMeet, ThePdfContentsNameThePagesTheTitlesStandOn)
{
    QV_REQUIRE_TOOL(pdftotext, "pdftotext", "poppler-utils");
    // The PDF takes its page breaks from the [RTF Options] section. The two cases differ only
    // there, so the same checks must hold when titles stand in the middle of a page and when each
    // starts a new one.
    const struct {
        const char *name;
        QByteArray ini;
    } cases[] = {{"pages one after another", "[RTF Options]\r\nHeadingsStartOnNewPage=N\r\nTopicsStartOnNewPage=N\r\n"},
                 {"headings and topics start pages", "[RTF Options]\r\nHeadingsStartOnNewPage=Y\r\nTopicsStartOnNewPage=Y\r\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Compile({QStringLiteral("PDF")}, c.ini);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
        const QStringList pages = PdfPageTexts(OutputOf(run, QStringLiteral("pdf")));
        ASSERT_GE(pages.size(), 3);
        // Page 1: the contents' entries, then (without page breaks) the first pages' text.
        const QRegularExpression entry(QStringLiteral("^(.*\\S)\\s{2,}(\\d+)$"));
        const QStringList first = Lines(pages[0]);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_EQ(first.first(), QStringLiteral("Contents"));
        // An entry line is a title, at least two spaces and a page number, so "Variables      4"
        // gives "Variables" and 4. Counting starts behind the heading "Contents" and stops at the
        // first line of another form, which leaves last at the end of the contents.
        qsizetype last = 0;
        for (qsizetype i = 1; i < first.size() && entry.match(first[i]).hasMatch(); ++i)
            last = i;
        int entries = 0;
        for (qsizetype i = 1; i <= last; ++i) {
            const QRegularExpressionMatch m = entry.match(first[i]);
            ++entries;
            const QString title = m.captured(1);
            const int page = m.captured(2).toInt();
            // Both bounds are checked before the number is used as an index. Pages count from 1
            // and the list from 0, hence page - 1 below.
            ASSERT_GE(page, 1);
            ASSERT_LE(page, pages.size());
            // The contents stand on page 1 themselves, so for a title said to be on that page only
            // the lines after the last entry are searched.
            const QStringList lines = page == 1 ? first.mid(last + 1) : Lines(pages[page - 1]);
            // The title has to be a whole line of that page, so a mention of it inside a sentence
            // does not count.
            EXPECT_TRUE(lines.contains(title)) << title.toStdString() << " is not on page " << page;
        }
        // The sample has this many headings and pages in its contents. The count catches a reading
        // that stopped too early, and it must be changed along with the sample.
        EXPECT_EQ(entries, 14);
    }
}
