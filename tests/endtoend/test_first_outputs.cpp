// A new author's first outputs, with no setting changed: a project made by File > New
// Project from the shipped template, two pages added through the window, compiled by the
// program itself to every output and read back with the programs their readers use; and
// the shipped samples' pictures, which the window's image commands and report see.

#include "EndToEnd.h"
#include "ProjectFixture.h"
#include "RequireTool.h"
#include "ScriptedAnswerer.h"
#include "dialogs/qv_AddTopic.h"
#include "mainwindow/qv_CommandLine.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"
#include "tools/qv_ReportImages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <sqlite3.h>

using namespace qv;
using namespace qv::e2e;
using qv::test::AnswererScope;

namespace {

// Returns each row as one string with its columns joined by '|', so a row holding 2 and 0 reads
// "2|0" and a NULL column reads as empty text. A file that does not open or a statement that does
// not compile gives an empty list, the same as a query without rows. For that reason callers
// compare with the exact rows or the count they expect.
QStringList FirstRows(const QString &file, const QString &sql)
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
        // SQLite accepts a null statement here, so a query that failed to prepare needs no path of
        // its own.
        sqlite3_finalize(st);
    }
    // Runs after a failed open too: SQLite normally hands back a handle even then, and closing a
    // null one does nothing.
    sqlite3_close(db);
    return rows;
}

// A change to a project file, as another program would make it.
bool ExecuteSql(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    // The open flags leave out SQLITE_OPEN_CREATE, so a mistyped path fails instead of making an
    // empty database. The statement runs only if the open succeeded, and the handle is closed
    // either way.
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Drives the real window the way an author would. Press and AddTopic act on controls and dialogs,
// after which the test closes the window and hands the saved project to the program as a separate
// process.
class FirstOutputs : public qv::test::ProjectTest {
protected:
    void TearDown() override
    {
        // A test that ends normally has already closed and reset the window, so frm is null here.
        // It is still set when an ASSERT left the test early or the test kept its last window
        // open, and it must then be closed before the base class takes down what the window stands
        // on.
        if (frm) {
            frm->close();
            QCoreApplication::processEvents();
        }
        ProjectTest::TearDown();
    }
    static void Press(TfrmMain &f, const char *name)
    {
        // Looks the name up through the window first and among its child objects second. A button
        // gets a real mouse click, while an action is triggered. An unknown name is recorded as a
        // failure without stopping the test. Events are processed at the end so that work queued
        // by the click is done when Press returns.
        QObject *o = f.Control(QLatin1String(name));
        if (!o)
            o = f.findChild<QObject *>(QLatin1String(name));
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            QTest::mouseClick(b, Qt::LeftButton);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->trigger();
        else
            ADD_FAILURE() << "the window has no control " << name;
        QCoreApplication::processEvents();
    }
    // A topic added at the bottom of the contents through the Add Page button and its dialog,
    // its text pasted into the page from the clipboard.
    void AddTopic(TfrmMain &f, const QString &title, const QString &text)
    {
        {
            // The answer has to be registered before the button is pressed, because the dialog
            // comes up during the press. The inner block ends the scope right after it, so this
            // script cannot answer a dialog opened later.
            AnswererScope answers;
            answers->ExpectDialog(QStringLiteral("TfrmAddTopic"), [&](QDialog &d) {
                // The cast is unchecked and relies on the dialog name given to ExpectDialog being
                // the one of this class.
                auto &dlg = static_cast<TfrmAddTopic &>(d);
                dlg.btnTopic->setChecked(true);
                dlg.btnHeading->setChecked(false);
                dlg.fldTitle->setText(title);
                dlg.rbtnLeft->setChecked(true);
                dlg.rbtnBottom->setChecked(true);
                return int(mrOk);
            });
            Press(f, "btnContentsAdd");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.I_V5_CURRENTLY_LOADED_TOPIC_ID > 0; }, 30000));
        RichViewEdit &ed = *f.rvScroll;
        ed.setFocus();
        // The caret goes to the end of the page first, so the paste adds to whatever a new page
        // already holds.
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
        // Comparing the first 40 characters is enough to show that the paste arrived, also for the
        // page of some four thousand. A failing ASSERT leaves only this method, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(ed.toPlainText().contains(text.left(40))) << "the pasted text is not in the page";
    }
};

// File > New Project, two pages (one long, with a word deep inside it), one keyword, and
// nothing else: every output compiles and reads as an author expects.
TEST_F(FirstOutputs, ANewProjectsOutputsAreRightBeforeASettingIsChanged)
{
    // The tools are asked for before a window or project exists. The names extract and soffice are
    // used directly further down, to unpack the help file and to convert the RTF.
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");

    TfrmMain &f = CreateShown();
    f.resize(1400, 900);
    const QString folder = Dir() + QStringLiteral("/Handbook");
    const QString project = folder + QStringLiteral("/Handbook.mdb");
    {
        AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("frmNewProject"), FillNewProject(QStringLiteral("Handbook"), folder, QStringLiteral("The Handbook")));
        Press(f, "mnuFileNewProject");
    }
    // The dialog was given only a name and a folder, so this checks that the program joined them
    // to the path expected above. Everything later opens the file by that path.
    ASSERT_EQ(dm->CurrentProjectFile(), project);
    f.SaveAllWithoutAsking = true;
    // The long page's text: a word far beyond the first lines, which alone the search
    // records carried without the full-text search.
    QString filler;
    // Each sentence is 63 characters with a one-digit number and 64 with two digits. Ten of the
    // first and 53 of the second kind make 4022, so the loop stops after number 62 and the deep
    // word stands behind more than 4000 characters.
    for (int i = 0; filler.size() < 4000; ++i)
        filler += QStringLiteral("Paragraph %1 explains one more step of the work in plain words. ").arg(i);
    // An invented word that occurs nowhere else in the project. Finding it in an output therefore
    // shows that the very end of the long page got there.
    const QString deep = QStringLiteral("zeppelinfield");
    // The word "handbook" stands in this text and not in the long page's, which the web search at
    // the end of the test relies on.
    ASSERT_NO_FATAL_FAILURE(AddTopic(f, QStringLiteral("Welcome"), QStringLiteral("This handbook tells how the work is done.")));
    ASSERT_NO_FATAL_FAILURE(AddTopic(f, QStringLiteral("Reference"), filler + QStringLiteral("The ") + deep + QStringLiteral(" ends it.")));
    // A keyword for the Index tab: the deep word, selected and added from the page's menu.
    {
        RichViewEdit &ed = *f.rvScroll;
        // Puts the caret at the start, so the search covers the whole page wherever the paste left
        // the caret.
        ed.SetLinearCaretPos(0);
        ASSERT_TRUE(ed.SearchText(deep));
        ASSERT_EQ(ed.GetSelText(), deep);
        QAction *add = f.Action(QStringLiteral("mnuPopAddKeyword"));
        ASSERT_TRUE(add);
        // The order follows what happens when an author opens the menu: the editor is the active
        // one and holds a selection, the popup handler runs, and only then is the action's state
        // read and the action triggered.
        f.ActiveEditor = &ed;
        f.popRVPopup();
        ASSERT_TRUE(add->isEnabled());
        add->trigger();
        QCoreApplication::processEvents();
    }
    Press(f, "btnSaveProject");
    f.close();
    QCoreApplication::processEvents();
    // Destroys the window, so f must not be used after this line. The project is from here on read
    // through SQLite and compiled by another process, with no window in this one still holding it.
    frm.reset();
    // Exactly two rows also shows that the template brought no page of its own.
    ASSERT_EQ(FirstRows(project, QStringLiteral("select count(*) from Topics")), QStringList{QStringLiteral("2")});
    ASSERT_EQ(FirstRows(project, QStringLiteral("select ContextString from KeysTopics where Keyword = '%1'").arg(deep)).size(), 1);

    const QString program = ProgramFolder() + QStringLiteral("/quorvane");
    // The home folder is named after the targets, for example home-HtmlHelp-wxWidgets, so runs for
    // different targets share no stored settings. The two PDF runs below do share one.
    auto compile = [&](const QStringList &targets) {
        return CompileUnattended(program, folder, project, targets, Dir() + QStringLiteral("/home-") + targets.join(u'-'));
    };
    // Every target, each read by its reader.
    {
        SCOPED_TRACE("HTML Help and the wxWidgets book");
        const ProgramRun run = compile({QStringLiteral("HtmlHelp"), QStringLiteral("wxWidgets")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
        const QString to = Dir() + QStringLiteral("/extracted");
        // The help file is unpacked into plain files, because its pages cannot be read from the
        // compressed archive directly. A non-zero exit code means the archive itself could not be
        // read through.
        ASSERT_EQ(e2e::Run(extract, {OutputOf(run, QStringLiteral("htmlhelp")), to}).code, 0);
        // Counts the pages actually checked. Without the count, a help file holding neither page
        // would pass the loop unnoticed.
        int shown = 0;
        // Only the top folder is listed. Base names are compared without regard to case, so
        // welcome.html counts for "Welcome", and pages with other names are passed over.
        for (QDirIterator it(to, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files); it.hasNext();) {
            QFile page(it.next());
            page.open(QIODevice::ReadOnly);
            const QString text = VisibleText(QString::fromUtf8(page.readAll()));
            // Each page shows its title above its text (the heading region is compiled).
            for (const char *title : {"Welcome", "Reference"})
                if (QFileInfo(page.fileName()).completeBaseName().compare(QLatin1String(title), Qt::CaseInsensitive) == 0) {
                    EXPECT_TRUE(text.startsWith(QLatin1String(title))) << title << ": " << text.left(80).toStdString();
                    ++shown;
                }
        }
        EXPECT_EQ(shown, 2);
        QString error;
        // ReadZip gives its reason in error and no entries when the book is not a readable
        // archive, so an empty result is the failure checked here.
        EXPECT_FALSE(ReadZip(OutputOf(run, QStringLiteral("wxwidgets")), &error).empty()) << error.toStdString();
    }
    {
        SCOPED_TRACE("the WinHelp sources and the Pocket PC file");
        const ProgramRun win = compile({QStringLiteral("WinHelp")});
        ASSERT_TRUE(win.finished);
        // WinHelp has no compiler on Linux, so two outcomes are accepted: success, or the exit
        // code for a failed target together with the line that names winhelp. Any other code, or a
        // failed target without that line, still fails.
        EXPECT_TRUE(win.code == int(ExitOK) || (win.code == int(ExitTargetFailed) && win.output.contains(QStringLiteral("winhelp: failed"))))
            << win.output.toStdString();
        const ProgramRun ppc = compile({QStringLiteral("PocketPC")});
        ASSERT_TRUE(ppc.finished);
        EXPECT_EQ(ppc.code, int(ExitOK)) << ppc.output.toStdString();
        QFile file(OutputOf(ppc, QStringLiteral("pocketpc")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ppc.output.toStdString();
        // The file is searched as raw bytes, so this also relies on the output storing its page
        // text as plain characters.
        EXPECT_TRUE(file.readAll().contains(deep.toUtf8()));
    }
    {
        SCOPED_TRACE("the PDF, read with pdftotext");
        const ProgramRun pdf = compile({QStringLiteral("PDF")});
        ASSERT_TRUE(pdf.finished);
        EXPECT_EQ(pdf.code, int(ExitOK)) << pdf.output.toStdString();
        const QStringList pages = PdfPageTexts(OutputOf(pdf, QStringLiteral("pdf")));
        ASSERT_GE(pages.size(), 2) << pdf.output.toStdString();
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the problems found.
        EXPECT_EQ(PrintedPageProblems(pages, QStringLiteral("Page [PAGE_NO]"), {QStringLiteral("Contents"), QStringLiteral("Index")}), QStringList());
        EXPECT_TRUE(pages.join(QString()).contains(deep));
        // It opens as the PDF options show a new project: one page at a time, with its outline.
        const ProgramRun catalog = e2e::Run(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                                                    OutputOf(pdf, QStringLiteral("pdf")), QStringLiteral("-")});
        ASSERT_TRUE(catalog.finished);
        EXPECT_FALSE(catalog.output.contains(QStringLiteral("/PageLayout /TwoColumnLeft")));
        EXPECT_TRUE(catalog.output.contains(QStringLiteral("/PageMode /UseOutlines")));
        // With a back cover that holds nothing yet, the cover is an empty last page without
        // a number, after the numbered index.
        ASSERT_TRUE(ExecuteSql(project, "update Documentation set IncludeBackCover = 1"));
        const ProgramRun covered = compile({QStringLiteral("PDF")});
        ASSERT_TRUE(covered.finished);
        const QString file = OutputOf(covered, QStringLiteral("pdf"));
        const QStringList withCover = PdfPageTexts(file);
        // Stops the test on a wrong count, since the checks below index into this list by the page
        // count of the first run.
        ASSERT_EQ(withCover.size(), pages.size() + 1) << "no page for the back cover";
        EXPECT_TRUE(withCover.last().trimmed().isEmpty()) << withCover.last().toStdString();
        // If the first run gave 6 pages, this one gives 7: index 5 is the old last page and must
        // still carry "Page 6", while index 6 is the cover and must be blank.
        EXPECT_TRUE(withCover.at(pages.size() - 1).contains(QStringLiteral("Page %1").arg(pages.size())))
            << withCover.at(pages.size() - 1).toStdString();
        // Puts the setting back, so the RTF and web site runs below compile the project as the
        // author left it.
        ASSERT_TRUE(ExecuteSql(project, "update Documentation set IncludeBackCover = 0"));
    }
    {
        SCOPED_TRACE("the RTF, read with LibreOffice");
        const ProgramRun rtf = compile({QStringLiteral("RTF")});
        ASSERT_TRUE(rtf.finished);
        EXPECT_EQ(rtf.code, int(ExitOK)) << rtf.output.toStdString();
        // Converting to PDF lets the same page checks serve both printed outputs. The profile
        // folder of its own keeps LibreOffice away from the profile of the user running the test.
        const QString pdf = ConvertToPdf(soffice, OutputOf(rtf, QStringLiteral("rtf")), Dir() + QStringLiteral("/rtf-pdf"), Dir() + QStringLiteral("/lo-profile"));
        ASSERT_FALSE(pdf.isEmpty()) << rtf.output.toStdString();
        const QStringList pages = PdfPageTexts(pdf);
        EXPECT_EQ(PrintedPageProblems(pages, QStringLiteral("Page [PAGE_NO]"), {QStringLiteral("Contents"), QStringLiteral("Index")}), QStringList());
    }
    {
        SCOPED_TRACE("the web site, read in headless Chromium over 127.0.0.1");
        const ProgramRun web = compile({QStringLiteral("Website")});
        ASSERT_TRUE(web.finished);
        EXPECT_EQ(web.code, int(ExitOK)) << web.output.toStdString();
        const QString home = OutputOf(web, QStringLiteral("website"));
        ASSERT_TRUE(QFileInfo(home).isFile()) << web.output.toStdString();
        QProcess browser;
        const QString shots = QDir::currentPath() + QStringLiteral("/endtoend-screenshots");
        QDir().mkpath(shots);
        // The arguments after the mode are the site's folder, the prefix for screenshots, the home
        // page, a page to open, a keyword and a word to search. The results for "handbook" come
        // back under "search", and those for the word given after it under "more".
        browser.start(QStringLiteral("/usr/bin/python3"),
                      {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/outputs/website/website_browser.py"), QStringLiteral("sample"),
                       QFileInfo(home).absolutePath(), shots + QStringLiteral("/new-project"), QFileInfo(home).fileName(), QStringLiteral("Reference"), deep,
                       QStringLiteral("handbook"), deep, QStringLiteral("--every-entry")});
        ASSERT_TRUE(browser.waitForFinished(180000));
        ASSERT_EQ(browser.exitCode(), 0) << browser.readAllStandardError().toStdString();
        // Only the last line of the output is parsed, so the script may print other lines before
        // it. The trim comes first, as a closing line break would otherwise leave an empty last
        // line.
        const QJsonObject r = QJsonDocument::fromJson(browser.readAllStandardOutput().trimmed().split('\n').last()).object();
        QStringList rows;
        for (const QJsonValue &v : r[QStringLiteral("rows")].toArray())
            rows << v.toString().simplified();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("Welcome"), QStringLiteral("Reference")})) << "the contents pane";
        QStringList tabs;
        // A tab the page keeps but does not show has no width, so only tabs that take up room are
        // counted.
        for (const QJsonValue &v : r[QStringLiteral("tabs")].toArray())
            if (v.toObject()[QStringLiteral("width")].toInt() > 0)
                tabs << v.toObject()[QStringLiteral("alt")].toString();
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("Contents"), QStringLiteral("Index"), QStringLiteral("Search")})) << "the top section's tabs";
        for (const QJsonValue &v : r[QStringLiteral("entries")].toArray())
            EXPECT_EQ(v.toObject()[QStringLiteral("title")].toString(), v.toObject()[QStringLiteral("entry")].toString())
                << "a contents entry does not open its page";
        // The loop above passes when there are no entries at all, so the count is what gives it
        // meaning.
        EXPECT_EQ(r[QStringLiteral("entries")].toArray().size(), 2);
        // Cuts the name at its first dot, "Reference.html" to "Reference", so the check does not
        // depend on the extension.
        EXPECT_EQ(r[QStringLiteral("keywordTarget")].toString().section(u'.', 0, 0), QStringLiteral("Reference")) << "the Index tab's keyword";
        QStringList found;
        for (const QJsonValue &v : r[QStringLiteral("more")].toObject()[deep].toArray())
            found << v.toObject()[QStringLiteral("title")].toString();
        // The equality works both ways: the long page is found by its last words, and no other
        // page is.
        EXPECT_EQ(found, QStringList{QStringLiteral("Reference")}) << "the search for the word deep in the long page";
        QStringList first;
        for (const QJsonValue &v : r[QStringLiteral("search")].toArray())
            first << v.toObject()[QStringLiteral("title")].toString();
        EXPECT_EQ(first, QStringList{QStringLiteral("Welcome")}) << "the search for a word of the short page";
    }
}

// The Welcome sample's picture is an image control naming its file: the page's context
// menu offers Save Image and Replace Image on it, and the Images Report counts it. A sample
// built before, with the picture stored in the page, still opens and shows it.
TEST_F(FirstOutputs, TheSamplesPictureIsAnImageTheWindowsImageCommandsSee)
{
    const QString source = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
    const QString folder = Dir() + QStringLiteral("/Welcome");
    for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        // The path relative to the sample is kept, so the Images folder lies beside the copied
        // project as it does beside the shipped one.
        const QString to = folder + QLatin1Char('/') + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(to).absolutePath());
        ASSERT_TRUE(FileCopy(file, to)); // with its date, as the program installs the samples
        // The copy must be writable whatever permissions the shipped file has, because both the
        // window and the SQLite update below change the project.
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString project = folder + QStringLiteral("/Welcome.mdb");
    // Used for both halves of the test, on the sample as shipped and on the one with the picture
    // stored in the page. It finds the page by its title and opens it with a real click.
    auto openImagesPage = [&](TfrmMain &f) {
        // The sample's pages take the project's master styles as they load, and are saved so.
        f.SaveAllWithoutAsking = true;
        // The data module may not exist yet while the window starts, so dm is tested before
        // anything is read through it. The tree must hold entries before it is searched.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.vtC->TotalCount() > 0; }, 60000));
        // A page under a closed heading has no row to click, so the whole tree is opened first.
        f.vtC->FullExpand();
        PVirtualNode node = nullptr;
        for (PVirtualNode n = f.vtC->GetFirst(); n && !node; n = f.vtC->GetNext(n))
            if (f.vtC->Text(n) == QLatin1String("Images and hotspots"))
                node = n;
        ASSERT_TRUE(node);
        // The entry may lie below the visible part. The rectangle is taken only after scrolling
        // and processing events, or the click would land where the entry used to be.
        f.vtC->ScrollIntoView(node);
        QCoreApplication::processEvents();
        QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(node).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.I_V5_CURRENTLY_LOADED_TOPIC_ID > 0 && f.rvScroll->isVisible(); }, 60000));
    };
    // Gives the index of the first item of a kind, or -1 for none. The test uses it both to
    // require a kind and to rule one out.
    auto itemOfKind = [](RichViewEdit &ed, int kind) {
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (ed.GetItemStyle(i) == kind)
                return i;
        return -1;
    };
    {
        // Must be set before the window is created, as the window opens this project by itself
        // when it starts.
        SetIni("IDE", "LastProject", project);
        TfrmMain &f = Create();
        f.resize(1400, 900);
        f.show();
        ASSERT_NO_FATAL_FAILURE(openImagesPage(f));
        // The control knows its file's date: the page opens unchanged.
        EXPECT_FALSE(f.BO_RV_MODIFIED) << "opening the page changed it";
        RichViewEdit &ed = *f.rvScroll;
        const int item = itemOfKind(ed, rvsControl);
        ASSERT_GE(item, 0) << "the page's picture is no image control";
        EXPECT_EQ(itemOfKind(ed, rvsPicture), -1) << "the page stores a picture of its own";
        RVControl *image = ed.GetItemControl(item);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->ClassName(), QStringLiteral("TqvHotImage"));
        // The control stores the bare file name without a folder, so the picture is still found
        // after the project was copied elsewhere.
        EXPECT_EQ(image->Property(QStringLiteral("ImageName")).toString(), QStringLiteral("welcome.png"));
        // The context menu on the picture, as a right click opens it.
        ed.SetCaret(item, 0);
        f.ActiveEditor = &ed;
        f.popRVPopup();
        // An action exists whether or not the menu offers it, so its visibility is checked and not
        // merely that it was found.
        for (const char *command : {"mnuPopSaveImagetoanewname", "mnuPopReplaceImage"}) {
            QAction *a = f.Action(QLatin1String(command));
            ASSERT_TRUE(a) << command;
            EXPECT_TRUE(a->isVisible()) << command << " is not offered on the picture";
        }
        // The Images Report, refreshed, counts the picture in use.
        int inUse = -1;
        {
            AnswererScope answers;
            answers->ExpectDialog(QStringLiteral("frmReportImages"), [&](QDialog &d) {
                auto &report = static_cast<TfrmReportImages &>(d);
                report.btnRefreshReportClick();
                inUse = report.labInUseNumber[TfrmReportImages::kPng]->text().toInt();
                return int(mrCancel);
            });
            // The refresh made inside the dialog's answer brings up this box, so both expectations
            // have to stand before the action is triggered.
            answers->ExpectBox(QStringLiteral("The Images Report had now been refreshed."), IDOK);
            QAction *a = f.Action(QStringLiteral("mnuImagesReport"));
            ASSERT_TRUE(a);
            a->trigger();
        }
        EXPECT_GE(inUse, 1) << "the Images Report does not count the sample's picture";
        f.close();
        QCoreApplication::processEvents();
        // The first window has to be gone before the project file is rewritten through SQLite
        // below. The second half starts with a new one that reads the page afresh.
        frm.reset();
    }
    // As the builder stored the page before: the picture's bytes inside the page.
    {
        QFile html(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/samples/Welcome/pages/images.html"));
        ASSERT_TRUE(html.open(QIODevice::ReadOnly));
        RVDocument doc;
        RVHtmlReadOptions options;
        // The page's HTML names its picture by file, so the reader needs the folder of the copied
        // images to load it into the document.
        options.BasePath = folder + QStringLiteral("/Images");
        RVHtmlReader::LoadHTML(doc, html.readAll(), options);
        bool picture = false;
        for (int i = 0; i < doc.ItemCount(); ++i)
            picture = picture || doc.GetItemStyle(i) == rvsPicture;
        // Without this check a picture that was not found would leave a page without one, and the
        // second half would test nothing.
        ASSERT_TRUE(picture);
        // The page text is kept in the database as a zip archive with a single entry around the
        // RVF stream, so the document is packed the same way.
        const QByteArray blob = ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName"));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(project).constData(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE Topics SET RV = ? WHERE ContextString = 'images'", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        // An UPDATE that matches no row also ends with SQLITE_DONE. That the page was really
        // replaced shows below, where an rvsPicture item is required that the shipped page does
        // not have.
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    TfrmMain &f = Create();
    f.resize(1400, 900);
    f.show();
    ASSERT_NO_FATAL_FAILURE(openImagesPage(f));
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("hotspot image")));
    const int item = itemOfKind(*f.rvScroll, rvsPicture);
    ASSERT_GE(item, 0) << "the older page lost its picture";
    // The item alone could be an empty shell, so the image inside it must have been decoded as
    // well.
    EXPECT_FALSE(f.rvScroll->GetDocument().GetItem(item).Picture.Image().isNull());
}

} // namespace
