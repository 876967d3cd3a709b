// The HTML Help import wizard in the real main window: the source step's checks, the file
// lists of project and compiled files, the details step, and the import of hand-written
// projects: both regions of this program's pages, other tools' pages, headings, links,
// anchors, pictures found, copied and refused, missing pages.

#include "MakeChm.h"
#include "ProjectFixture.h"
#include "RequireTool.h"
#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "import/qv_ImportHtmlHelp.h"
#include "import/qv_ImportHtmlHelpPages.h"
#include "mainwindow/import/qv_MainImport.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>

#include <cerrno>
#include <unistd.h>

using namespace qv;

namespace {

// Encodes a plain one-colour picture to PNG in memory. Equal colour and size give equal bytes, so
// the tests call it once to write a picture and again as the expected content of its copy. Most
// callers store the result under a .gif name, so the import has to recognise the picture by its
// content and not by its extension.
QByteArray Png(QColor colour, int w = 4, int h = 4)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "png");
    return bytes;
}

// Wraps entries in the outer list that contents (.hhc) and index (.hhk) files share. The body
// brings its own inner <UL> lists, so nesting is up to the caller: an inner list belongs to the
// entry written just before it.
QByteArray Sitemap(const QByteArray &body)
{
    return "<HTML><HEAD></HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n</OBJECT>\n<UL>\n" + body + "\n</UL>\n</BODY></HTML>\n";
}
// Builds one sitemap entry without a closing LI, so a following <UL> makes it a parent. Both
// values go in as they are, without escaping, so callers pass names free of quotes and markup. The
// strings are copied into the result, which lets callers pass pointers into temporaries.
QByteArray Entry(const char *name, const char *local)
{
    return QByteArray("<LI> <OBJECT type=\"text/sitemap\">\n  <param name=\"Name\" value=\"") + name +
           "\">\n  <param name=\"Local\" value=\"" + local + "\">\n  </OBJECT>\n";
}

// Fixture for the wizard tests: it supplies a shown main window with its own template folder, a
// hand-written project with known defects, and helpers that read an imported project back, either
// by SQL on its file or by loading a stored region into the main form's pre-save editor. The
// results are read through the globals dm and frm, so these helpers make sense once a project is
// open.
class HtmlHelpWizardTest : public qv::test::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // The replacement opener reports success and opens nothing, so a test that reaches the
        // help command starts no viewer.
        SetHelpOpener([](const QString &, int) { return true; });
    }
    void TearDown() override
    {
        // The opener is set through a free function and would outlive this window, so an empty one
        // is put back before the base class tears the rest down.
        SetHelpOpener({});
        // The unpack folder lies under ProjectsFolder and not under the test's own Dir(). Most
        // tests build the wizard directly and so skip the menu command, the route on which a test
        // below expects the folder to be gone afterwards. Removing it here also covers a test that
        // ends early at an ASSERT.
        QDir(IncludeTrailingSlash(qv::ProjectsFolder) + QStringLiteral("~decompiled001")).removeRecursively();
        ProjectTest::TearDown();
    }
    // Creates the window and points its template setting at a copy of MasterDatabase.mdb inside
    // Dir(), so new projects are made from the copy and the program's own template stays out of
    // the run. It must be called before a wizard is built, as the wizard takes its host from this
    // window. The copy is checked with EXPECT because a fatal ASSERT cannot be used in a function
    // that returns a value.
    TfrmMain &Shown()
    {
        TfrmMain &f = CreateShown();
        const QString templates = Dir() + QStringLiteral("/templates");
        QDir().mkpath(templates);
        EXPECT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                                templates + QStringLiteral("/MasterDatabase.mdb")));
        f.Settings.SetDirTemplates(templates);
        return f;
    }
    // Creates the parent folders, replaces a file already there, and hands back the path so that a
    // call can stand inside another expression. The local QFile closes on return, which flushes
    // the bytes before the caller uses the path.
    static QString Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // A heading with its own text over this program's page and another tool's page listed
    // twice, a page in a sub-folder with a picture that is not there, and an entry whose
    // file is missing.
    QString WriteProject(const QString &hh)
    {
        // p is the parent of the project folder. With hh = Dir()/p/hh, the blue picture lands in
        // Dir()/p/other/img, outside the project folder, and "../other/img/a.gif" in other.htm
        // leads to it. It shares its file name with the red picture on purpose, to force a name
        // clash among the copies.
        const QString p = QFileInfo(hh).absolutePath();
        Write(hh + QStringLiteral("/img/a.gif"), Png(Qt::red));
        Write(p + QStringLiteral("/other/img/a.gif"), Png(Qt::blue));
        // The generator line and the two QV divisions mark a page of this program, which is what
        // makes the import fill both regions. The paragraph holds three kinds of link in a fixed
        // order (page, web, popup call) and an anchor; the test on the Links table relies on that
        // order.
        Write(hh + QStringLiteral("/own.htm"),
              "<html><head><meta name=\"GENERATOR\" content=\"Quorvane 9\"></head><body>"
              "<div id=\"QVNonScroll\"><div>Own header</div></div><div id=\"QVScroll\"><p>Own body "
              "<a href=\"other.htm\">to other</a> <a href=\"http://example.org/\">web</a><a name=\"here\"></a> "
              "<a href=\"JavaScript:DisplayHtmlPopup('Guide.chm::/heading.htm',-1,-1,250)\">popup</a></p>"
              "<p><img src=\"./img/a.gif\"></p></div></body></html>");
        Write(hh + QStringLiteral("/img/bg.gif"), Png(Qt::gray));
        // No generator line and no QV divisions here, so the whole body is expected in the
        // scrolling region. The background picture is an attribute of the body and reaches the
        // page's properties, while the picture in the paragraph reaches its text.
        Write(hh + QStringLiteral("/other.htm"),
              "<html><body background=\"img/bg.gif\"><p>Other tool text</p><p><img src=\"../other/img/a.gif\"></p></body></html>");
        // No logo.gif is written beside this page, so its picture cannot be found. Width and
        // height are given to let the placeholder take the size 40 x 30.
        Write(hh + QStringLiteral("/pages/third.htm"), "<html><body><p>Third page</p><img src=\"logo.gif\" width=\"40\" height=\"30\"></body></html>");
        Write(hh + QStringLiteral("/heading.htm"), "<html><body><p>Heading text</p></body></html>");
        Write(hh + QStringLiteral("/style.css"), "p { margin: 0 }");
        // Six entries: Book with the children Own page and Other page, then Third, Other again and
        // Gone at the top level. The menu test counts these six. gone.htm appears here but not in
        // [FILES], so the source step asks no question about it and the gap shows up during the
        // import, as a warning in the log.
        Write(hh + QStringLiteral("/guide.hhc"),
              Sitemap(Entry("Book", "heading.htm") + "<UL>\n" + Entry("Own page", "own.htm") + Entry("Other page", "other.htm") +
                      "</UL>\n" + Entry("Third", "pages\\third.htm") + Entry("Other again", "other.htm") +
                      Entry("Gone", "gone.htm")));
        // The compiled file is spelled "Guide" and the project file "guide", so the proposed
        // project name "Guide" shows which of the two was used. style.css stands among the pages
        // to check that a listed file which is no page does no harm.
        return Write(hh + QStringLiteral("/guide.hhp"),
                     "[OPTIONS]\r\nCompiled file=Guide.chm\r\nContents file=guide.hhc\r\nTitle=The Guide\r\n\r\n"
                     "[FILES]\r\nheading.htm\r\nown.htm\r\nother.htm\r\npages\\third.htm\r\nstyle.css\r\n");
    }
    // Opens the project file by path through the Sqlite helper and returns the answer as text,
    // which is why counts are compared with strings such as "0" or converted first.
    // CurrentProjectFile must already be the imported project; the tests check that, or the
    // wizard's result, beforehand.
    QString Q(const QString &sql) { return Sqlite(dm->CurrentProjectFile(), sql); }
    // Uses the main form's pre-save editor as a scratch pad: clear it, unpack the blob, load it,
    // and take the text with its white space collapsed. An empty blob skips the load and gives
    // empty text. The last blob stays loaded afterwards, and the compiled file test reads the
    // items of the page from there.
    QString Plain(const QByteArray &blob)
    {
        frm->rvPreSaver->Clear();
        if (!blob.isEmpty())
            frm->rvPreSaver->LoadRVF(UnCompressStream(blob));
        return frm->rvPreSaver->GetPlainText(0).simplified();
    }
    // Returns the first column of the first row. A query without rows gives an empty array, so a
    // region expected to be empty reads the same whether its row holds nothing or was not found;
    // tests that care about the row itself open it in a DataSet.
    QByteArray Blob(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.IsEmpty() ? QByteArray() : q.Fields(0).AsBytes();
    }
};

// One wizard goes through the failures in turn, so field texts carry over from one check to the
// next and the order of the blocks matters. An expected box is queued before the click that raises
// it, because the click does not return until the box has been answered.
TEST_F(HtmlHelpWizardTest, SourceStepChecks)
{
    TfrmMain &f = Shown();
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("HtmlHelp Import Wizard"));
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please choose either a .HHP or a .CHM file to import. Thank you."), IDOK);
    w.btnNextClick();
    w.fldHHP->setText(Dir() + QStringLiteral("/none.hhp"));
    answers->ExpectBox(QStringLiteral("The HHP file you entered could not be found. Please confirm it exists. Thank you."), IDOK);
    w.btnNextClick();
    // ChooseChm stands for picking a file by hand: it fills the CHM field and empties the HHP
    // field, so the path left there by the previous check can no longer be the one that is tested.
    w.ChooseChm(Dir() + QStringLiteral("/none.chm"));
    EXPECT_TRUE(w.fldHHP->text().isEmpty());
    answers->ExpectBox(QStringLiteral("The CHM file you entered could not be found."), IDOK);
    w.btnNextClick();
    // This file exists, so the existence check passes and the extension is what gets refused. The
    // previous check is the reverse case: a proper .chm name without a file behind it.
    w.fldCHM->setText(Write(Dir() + QStringLiteral("/x.txt"), "text"));
    answers->ExpectBox(QStringLiteral("Please select a .CHM file to de-compile."), IDOK);
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 0);

    // Only pictures and a style sheet, or no [FILES] at all.
    for (const QByteArray &files : {QByteArray("[FILES]\r\nlogo.gif\r\nstyle.css\r\n"), QByteArray()}) {
        // The same project file is rewritten in both passes. First it lists logo.gif and
        // style.css, which are real files but no pages, then it has no [FILES] section. Both must
        // end in the same message; were the two files absent from disk, the question about files
        // that cannot be found might come up instead.
        const QString hhp = Write(Dir() + QStringLiteral("/p/hh/Manual.hhp"), "[OPTIONS]\r\nTitle=M\r\n" + files);
        Write(Dir() + QStringLiteral("/p/hh/logo.gif"), "x");
        Write(Dir() + QStringLiteral("/p/hh/style.css"), "x");
        w.ChooseHhp(hhp);
        answers->ExpectBox(QStringLiteral("There are no files listed in this HHP Project file, so Quorvane does not know what files to import."), IDOK);
        w.btnNextClick();
        EXPECT_EQ(w.Step(), 0);
    }
    // A missing page: No stays, Yes goes on without it.
    Write(Dir() + QStringLiteral("/p/hh/here.htm"), "<p>here</p>");
    // The absent page comes first in the list, so the answer Yes has to carry on to here.htm
    // behind it and not just stop at the gap.
    const QString hhp = Write(Dir() + QStringLiteral("/p/hh/Manual.hhp"), "[OPTIONS]\r\n[FILES]\r\ngone.htm\r\nhere.htm\r\n");
    w.ChooseHhp(hhp);
    answers->ExpectBox(QStringLiteral("One of the files you are importing cannot be found."), IDNO);
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 0);
    answers->ExpectBox(QStringLiteral("One of the files you are importing cannot be found."), IDYES);
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 1);
    // The list holds full paths made from the names in [FILES], and the absent page has been
    // dropped from it: two names went in and one path comes out.
    EXPECT_EQ(w.Source.Files, QStringList{Dir() + QStringLiteral("/p/hh/here.htm")});
    // Reaching the second step also records the chosen project file as the last one used, in the
    // window's INI file.
    EXPECT_EQ(ReadIniString(f.kxIni->IniFile, QStringLiteral("LastUsed"), QStringLiteral("LastImportedHtmlHelpHHPFile"), QString()), hhp);
}

// With both fields filled the project file wins. whatever.chm does not exist, yet no box is queued
// for it, so the step must pass without looking at that field. The rest checks the details
// proposed from the project file and the two refusals of the second step.
TEST_F(HtmlHelpWizardTest, ProjectFileProposesAndBothFieldsImportTheProjectFile)
{
    TfrmMain &f = Shown();
    const QString hhp = WriteProject(Dir() + QStringLiteral("/p/hh"));
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.fldHHP->setText(hhp);
    w.fldCHM->setText(Dir() + QStringLiteral("/whatever.chm"));
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    EXPECT_EQ(w.labSubtitle->text(), QStringLiteral("2. Enter your new Project details"));
    EXPECT_EQ(w.Source.HhpFile, hhp);
    EXPECT_EQ(w.NewProject->fldProjectName->text(), QStringLiteral("Guide"));
    EXPECT_EQ(w.NewProject->fldTitle->text(), QStringLiteral("The Guide"));
    EXPECT_EQ(w.NewProject->fldProjectDir->text(), Dir() + QStringLiteral("/p/hh"));
    // The project file writes this name as pages\third.htm; in the list it has forward slashes and
    // the project's folder in front.
    EXPECT_TRUE(w.Source.Files.contains(Dir() + QStringLiteral("/p/hh/pages/third.htm"))) << w.Source.Files.join(u',').toStdString();
    EXPECT_TRUE(w.Source.Files.contains(Dir() + QStringLiteral("/p/hh/own.htm"))) << "resolved against the project's folder again";

    // An empty field, then an existing project and No.
    w.NewProject->fldTitle->clear();
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please fill in a New Project name, Title and Folder. Thank you."), IDOK);
    w.btnNextClick();
    w.NewProject->fldTitle->setText(QStringLiteral("T"));
    // The proposed folder now holds a file with the name the project would get. It is no database,
    // just known bytes, so comparing the content after the answer No proves that nothing was
    // written over it.
    Write(Dir() + QStringLiteral("/p/hh/Guide.mdb"), "earlier");
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDNO);
    w.btnNextClick();
    EXPECT_EQ(ReadFile(Dir() + QStringLiteral("/p/hh/Guide.mdb")), QByteArray("earlier"));
    EXPECT_EQ(w.Step(), 1);
}

// The main import test: it runs the wizard once on the hand-written project and then reads
// regions, page properties, links, anchors and pictures back out of the new database. The checks
// depend on each other's rows as little as possible, so one failure does not hide the others.
TEST_F(HtmlHelpWizardTest, ProjectFileImportFillsPagesRegionsLinksAndPictures)
{
    TfrmMain &f = Shown();
    const QString hhp = WriteProject(Dir() + QStringLiteral("/p/hh"));
    f.BO_IMPORTING = true; // as the menu command sets it: pages are saved without the question
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseHhp(hhp);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    // A folder apart from the source, so whatever is found below it was made by the import and did
    // not lie there beforehand.
    const QString folder = Dir() + QStringLiteral("/made");
    w.NewProject->fldProjectDir->setText(folder);
    // A known value is set before the run, so that a count the import changed for its own saves
    // and did not put back shows up in the comparison after it.
    f.I_RESTORE_POINT_COUNT = 5;
    const int restorePoints = f.I_RESTORE_POINT_COUNT;
    // The capture has to exist before the click, because the warning about gone.htm is logged
    // while the pages are walked. That warning does not stop the import: the end box expected next
    // is still the one of a success.
    qv::test::LogCapture log;
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Thank you for your patience, your Project has been successfully imported."), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    ASSERT_EQ(dm->CurrentProjectFile(), folder + QStringLiteral("/Guide.mdb"));
    // New pages have nothing to restore: no restore points, and the setting as it was.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Restore Points")));
    EXPECT_EQ(f.I_RESTORE_POINT_COUNT, restorePoints);

    // Reads one region of the page with the given title as plain text. The title goes straight
    // into a quoted SQL string, so it must not contain an apostrophe, and it must be unique among
    // the topics for the answer to mean the intended page.
    auto region = [&](const char *title, const char *column) {
        return Plain(Blob(QStringLiteral("select %1 from Topics where Title = '%2'").arg(QLatin1String(column), QLatin1String(title))));
    };
    EXPECT_EQ(region("Own page", "RVNonscroll"), QStringLiteral("Own header")) << "this program's page: both regions";
    EXPECT_TRUE(region("Own page", "RV").startsWith(QStringLiteral("Own body"))) << region("Own page", "RV").toStdString();
    EXPECT_FALSE(region("Own page", "RV").contains(QStringLiteral("Own header")));
    EXPECT_EQ(region("Other page", "RVNonscroll"), QString()) << "another tool's page: the scrolling region only";
    EXPECT_TRUE(region("Other page", "RV").contains(QStringLiteral("Other tool text")));
    // Two entries, one file: one page, the second entry opens it.
    EXPECT_EQ(region("Other again", "RV"), QString());
    {
        DataSet again(&dm->db);
        again.SetCommandText(QStringLiteral("select * from Topics where Title = 'Other again'"));
        again.Open();
        // Loading fills the host's set of current page properties from this row, and the
        // GetPageProperty calls after it read that set. Each load therefore has to stand directly
        // before the checks that belong to it. For this entry the target comes out as the file
        // name "other" followed by the default extension.
        f.Host().LoadCompilingPageProperties(again);
        EXPECT_EQ(f.Host().GetPageProperty(20), QStringLiteral("Yes"));
        EXPECT_EQ(f.Host().GetPageProperty(21), QStringLiteral("other") + f.kxIni->DefaultHtmlExtension);
    }
    EXPECT_TRUE(region("Third", "RV").contains(QStringLiteral("Third page")));
    EXPECT_EQ(region("Gone", "RV"), QString());
    EXPECT_TRUE(log.Contains(QStringLiteral("WARNING: File not found: ")));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where FileName is not null and FileName <> ''")), QStringLiteral("0"));

    // The heading's own text.
    DataSet heading(&dm->db);
    heading.SetCommandText(QStringLiteral("select * from Topics where Title = 'Book'"));
    heading.Open();
    f.Host().LoadCompilingPageProperties(heading);
    // Book has children and a page of its own. The property and the stored text are checked
    // together, as a heading that kept the one without the other would open on nothing.
    EXPECT_EQ(f.Host().GetPageProperty(22), QStringLiteral("Yes"));
    EXPECT_TRUE(region("Book", "RV").contains(QStringLiteral("Heading text")));
    // A page with a background picture: properties 18 and 19, its copy's name.
    DataSet withBackground(&dm->db);
    withBackground.SetCommandText(QStringLiteral("select * from Topics where Title = 'Other page'"));
    withBackground.Open();
    f.Host().LoadCompilingPageProperties(withBackground);
    EXPECT_EQ(f.Host().GetPageProperty(18), QStringLiteral("Yes"));
    // The source says "img/bg.gif", the property says "bg.gif": pictures are copied side by side
    // into the shared images folder, so the sub-folder is dropped from the name.
    EXPECT_EQ(f.Host().GetPageProperty(19), QStringLiteral("bg.gif"));
    EXPECT_TRUE(QFileInfo::exists(f.kxIni->DirSharedImages + QStringLiteral("/bg.gif")));

    // Links and anchors of the page.
    const QString own = Q(QStringLiteral("select ContextString from Topics where Title = 'Own page'"));
    const QString other = Q(QStringLiteral("select ContextString from Topics where Title = 'Other page'"));
    EXPECT_EQ(Q(QStringLiteral("select group_concat(LinkType||'>'||LinkToCS, ',') from (select * from Links where LinkFromCS = '%1' order by LinkID)").arg(own)),
              QStringLiteral("T>") + other + QStringLiteral(",I>http://example.org/,T>") +
                  Q(QStringLiteral("select ContextString from Topics where Title = 'Book'")))
        << "a popup call of our help files leads to the page the popup came from";
    EXPECT_TRUE(Q(QStringLiteral("select Bookmarks from Topics where Title = 'Own page'")).contains(QStringLiteral("here")));

    // The pictures: the first "a.gif" under its name, the other "a.gif" (other bytes) under a
    // free name, the missing one a placeholder.
    const QString images = f.kxIni->DirSharedImages;
    // Own page stands before Other page in the contents, so the red picture is copied first and
    // keeps the name a.gif, and the blue one has to move to a1.gif. Comparing bytes also shows
    // that the pictures are copied as they are, without being encoded again.
    EXPECT_EQ(ReadFile(images + QStringLiteral("/a.gif")), Png(Qt::red));
    EXPECT_EQ(ReadFile(images + QStringLiteral("/a1.gif")), Png(Qt::blue));
    EXPECT_EQ(f.I_CURRENTLY_LOADED_TOPIC_ID, Q(QStringLiteral("select ID from Topics where Title = 'Book'")).toInt()) << "the first page open";
}

// From the Import menu, as the author runs it: the wizard through both steps, the new project
// open on its first page, the unpack folder gone afterwards.
TEST_F(HtmlHelpWizardTest, MenuCommandRunsTheWizardAndCleansUp)
{
    TfrmMain &f = Shown();
    const QString hhp = WriteProject(Dir() + QStringLiteral("/p/hh"));
    // This is the folder a compiled file would be unpacked into. A leftover file is put there
    // although this run imports a project file, to check that the command clears the folder
    // whichever source was chosen.
    const QString unpack = IncludeTrailingSlash(qv::ProjectsFolder) + QStringLiteral("~decompiled001");
    Write(unpack + QStringLiteral("/left.htm"), "x");
    // A name left from an earlier run. The dialog's handler below sees the list already empty, so
    // the command has to clear it before it opens the wizard.
    f.ImportedImageNames = {QStringLiteral("stale.gif")};
    qv::test::AnswererScope answers;
    // The handler takes the place of the person at the modal wizard. It runs inside
    // command->trigger(), which is why it can capture the test's locals by reference, and what it
    // returns becomes the dialog's result.
    answers->ExpectDialog(QStringLiteral("TfrmImportHtmlHelp"), [&](QDialog &d) {
        auto &w = dynamic_cast<TfrmImportHtmlHelp &>(d);
        EXPECT_TRUE(f.BO_IMPORTING);
        EXPECT_TRUE(f.ImportedImageNames.isEmpty()) << "an empty list for the run";
        w.ChooseHhp(hhp);
        // The real button is clicked here, where other tests call btnNextClick directly, so the
        // connection from the button to the step is covered as well.
        w.btnNext->click();
        w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/menu"));
        w.btnNext->click();
        return w.result();
    });
    // This box comes up during the second click inside the handler, before trigger() returns. It
    // has to be queued beforehand like the dialog itself.
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    QAction *command = f.Action(QStringLiteral("mnuImportCHMHtmlHelpProject"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/menu/Guide.mdb"));
    // The flag was true inside the wizard and must be off again, as it is what lets pages be saved
    // without asking.
    EXPECT_FALSE(f.BO_IMPORTING);
    EXPECT_FALSE(QFileInfo::exists(unpack));
    // The six entries of guide.hhc. The file listed twice counts twice here, because both entries
    // stay in the tree although they share one page.
    EXPECT_EQ(f.vtC->TotalCount(), 6);
    EXPECT_EQ(f.I_CURRENTLY_LOADED_TOPIC_ID, Q(QStringLiteral("select ID from Topics where Title = 'Book'")).toInt());
    // The walk's pause is over: the window paints and the open page is laid out.
    EXPECT_TRUE(f.updatesEnabled());
    EXPECT_GT(f.rvScroll->document()->pageSize().width(), 0);
    EXPECT_GT(f.rvScroll->document()->documentLayout()->documentSize().height(), 0);
}

// Drives the page importer without a wizard or a window. The first half looks at a project file's
// pictures, the second at a compiled file's, where the rules on places outside the source are
// stricter.
TEST_F(HtmlHelpWizardTest, PicturesFoundCopiedReusedAndRefused)
{
    THtmlHelpSource source;
    source.HhpFile = Write(Dir() + QStringLiteral("/proj/html/x.hhp"), "");
    Write(Dir() + QStringLiteral("/proj/html/img/a.gif"), Png(Qt::red));
    Write(Dir() + QStringLiteral("/proj/html/p.htm"), "<p>x</p>");
    QStringList imported;
    const QString images = Dir() + QStringLiteral("/Images");
    THtmlHelpPageImport pages(source, images, imported);
    // A page is read before pictures are asked for, so that there is a current page to resolve
    // them from. Page and project file share one folder here, which makes "img/a.gif" mean the
    // same file from either.
    pages.ReadPage(Dir() + QStringLiteral("/proj/html/p.htm"));
    RVPicture picture = pages.ImageRequired(QStringLiteral("./img/a.gif"), 0, 0);
    EXPECT_EQ(picture.Image().size(), QSize(4, 4));
    // The list receives the full path of the copy in the images folder, not the path of the source
    // picture.
    EXPECT_EQ(imported, QStringList{images + QStringLiteral("/a.gif")});
    // The same picture under another spelling. The name a.gif is taken by now, but the bytes are
    // equal, so no a1.gif may appear; compare the main import test, where different bytes under
    // one name do lead to a second file.
    pages.ImageRequired(QStringLiteral("img/a.gif"), 0, 0);
    EXPECT_EQ(QDir(images).entryList(QDir::Files), QStringList{QStringLiteral("a.gif")}) << "equal bytes reuse the copy";

    // The placeholder: the given size, else 23 x 23, red.
    for (const auto &[w, h, size] : {std::tuple{0, 0, QSize(23, 23)}, std::tuple{40, 30, QSize(40, 30)}}) {
        const QImage image = pages.ImageRequired(QStringLiteral("nothere.gif"), w, h).Image();
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::red));
    }

    // A compiled file's pages never reach outside what was unpacked.
    THtmlHelpSource compiled;
    // Filling ChmFile and UnpackFolder, with HhpFile left unset, makes this a compiled source.
    // Guide.chm itself is not written, as the page importer works from the unpacked files. For
    // such a source a picture above the folder is refused, whereas a project file's page may show
    // one from a neighbouring folder, as other.htm does in the main import test.
    compiled.ChmFile = Dir() + QStringLiteral("/Guide.chm");
    compiled.UnpackFolder = Dir() + QStringLiteral("/unpacked");
    Write(compiled.UnpackFolder + QStringLiteral("/page.htm"), "<p>x</p>");
    Write(compiled.UnpackFolder + QStringLiteral("/in.gif"), Png(Qt::green));
    // A real, readable picture of 4 x 4 just above the unpack folder. Had one of the names below
    // reached it, the answer would have been 4 x 4; the placeholder's 23 x 23 shows that it was
    // not read.
    const QString secret = Write(Dir() + QStringLiteral("/secret.gif"), Png(Qt::yellow));
    QStringList list;
    THtmlHelpPageImport chm(compiled, Dir() + QStringLiteral("/Images2"), list);
    chm.ReadPage(compiled.UnpackFolder + QStringLiteral("/page.htm"));
    qv::test::LogCapture log;
    // Four ways out of the folder: climbing with "..", a full path, a path with a drive letter,
    // and a path from the root. A refusal must also leave no trace, so the list of imported names
    // and the images folder are checked after the loop.
    for (const QString &src : {QStringLiteral("../secret.gif"), secret, QStringLiteral("C:\\secret.gif"), QStringLiteral("/etc/passwd")}) {
        EXPECT_EQ(chm.ImageRequired(src, 0, 0).Image().size(), QSize(23, 23)) << src.toStdString();
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("refused")));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Dir() + QStringLiteral("/Images2/secret.gif")));
    // The file on disk is in.gif. Pages in compiled help often spell names in another case than
    // the stored file, so on a case-sensitive file system the importer has to search for the match
    // itself.
    EXPECT_EQ(chm.ImageRequired(QStringLiteral("IN.GIF"), 0, 0).Image().size(), QSize(4, 4)) << "names in another case";
}

// A page whose converted stream does not load still gets its text, through "~temp.rv"; when
// that cannot be written either, the region is left empty and the walk goes on.
TEST_F(HtmlHelpWizardTest, ScrollRegionFallsBackToTheTemporaryFile)
{
    THtmlHelpSource source;
    source.HhpFile = Write(Dir() + QStringLiteral("/proj/x.hhp"), "");
    const QString file = Write(Dir() + QStringLiteral("/proj/p.htm"), "<html><body><p>Fallback text</p></body></html>");
    QStringList imported;
    THtmlHelpPageImport pages(source, Dir() + QStringLiteral("/Images"), imported);
    // The page is kept in a variable that can be changed, because its converted stream is spoiled
    // further down to force the fallback.
    THtmlHelpPage page = pages.ReadPage(file);
    RichViewEdit editor;
    // The editor stands alone here, without the main form that would otherwise give it a style, so
    // it gets one before a document is loaded into it.
    editor.SetStyle(std::make_shared<RVStyle>());
    const QString temp = Dir() + QStringLiteral("/WinHelp");
    // The converted stream loads at the first try, and that is what the result true means. The
    // folder in temp does not exist yet; the fallback below has to create it.
    EXPECT_TRUE(THtmlHelpPageImport::LoadScrollRegion(editor, page, file, temp));
    EXPECT_EQ(editor.GetPlainText().trimmed(), QStringLiteral("Fallback text"));

    // With this stream the direct load fails, and the text has to come from the source file again
    // by way of ~temp.rv. The result is false even though the text arrives, so a caller must not
    // read false as "the region is empty": the next checks find the full text, and the editor
    // marked as modified.
    page.Scroll = "not a document stream";
    qv::test::LogCapture log;
    EXPECT_FALSE(THtmlHelpPageImport::LoadScrollRegion(editor, page, file, temp));
    EXPECT_TRUE(log.Contains(QStringLiteral("Exception formatting file: ") + file + QStringLiteral(" : ")));
    EXPECT_EQ(editor.GetPlainText().trimmed(), QStringLiteral("Fallback text"));
    EXPECT_TRUE(editor.Modified());
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/~temp.rv")).size() > 0);

    // The temporary folder cannot be made (a file stands in its way): an empty region.
    const QString blocked = Write(Dir() + QStringLiteral("/blocked"), "file");
    // The editor still holds "Fallback text" from the step before. Empty text afterwards therefore
    // proves that the region was cleared and not just left alone.
    EXPECT_FALSE(THtmlHelpPageImport::LoadScrollRegion(editor, page, file, blocked + QStringLiteral("/sub")));
    EXPECT_EQ(editor.GetPlainText().trimmed(), QString());
}

// Takes a real compiled file through both steps: unpacking, the proposed details, the import with
// pictures and an image map, and last a damaged file in a second wizard. The help file is built on
// the spot, which is why the compiler is required first.
TEST_F(HtmlHelpWizardTest, CompiledFileIsUnpackedProposedAndImported)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    TfrmMain &f = Shown();
    // Page a.htm shows LOGO.GIF with a map whose one area leads to b.htm, while UNUSED.GIF is
    // shown by no page. The two picture names are in capitals, to check later that the copies get
    // names in small letters.
    const QString chm = qv::test::MakeChm(Dir() + QStringLiteral("/Help"), QStringLiteral("Guide"),
                                          {{QStringLiteral("a.htm"), "<html><body><p>Alpha <img src=\"LOGO.GIF\" usemap=\"#m\"></p>"
                                                                      "<map name=\"m\"><area coords=\"0,0,2,2\" href=\"b.htm\"></map></body></html>"},
                                           {QStringLiteral("b.htm"), "<html><body><p>Beta</p></body></html>"},
                                           {QStringLiteral("LOGO.GIF"), Png(Qt::red)},
                                           {QStringLiteral("UNUSED.GIF"), Png(Qt::blue)},
                                           {QStringLiteral("toc.hhc"), Sitemap(Entry("Alpha page", "a.htm") + Entry("Beta page", "b.htm"))}},
                                          QStringLiteral("Contents file=toc.hhc"));
    ASSERT_FALSE(chm.isEmpty());
    // The extension is put in capitals as well. The source step must still accept the file, and
    // the proposed name must lose the extension in that spelling too.
    const QString renamed = Dir() + QStringLiteral("/Help/Guide.CHM");
    QFile::rename(chm, renamed);
    // Set by hand because the wizard is opened without the menu command, which would otherwise set
    // it; with the flag on, pages are saved without a question.
    f.BO_IMPORTING = true;
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseChm(renamed);
    qv::test::AnswererScope answers;
    // A compiled file brings one box more than a project file: the unpacking reports its end
    // before the second step appears.
    answers->ExpectBox(QStringLiteral("This first stage, the de-compiling of your CHM file, has completed successfully."), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    EXPECT_EQ(w.NewProject->fldProjectName->text(), QStringLiteral("Guide"));
    EXPECT_EQ(w.NewProject->fldTitle->text(), QStringLiteral("Guide"));
    // The proposed folder is the one the .chm lies in, not the folder it was unpacked into, which
    // is temporary.
    EXPECT_EQ(w.NewProject->fldProjectDir->text(), Dir() + QStringLiteral("/Help"));
    w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made"));
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    const QString images = f.kxIni->DirSharedImages;
    // LOGO.GIF in the help file has become logo.gif. The name in small letters matters on a
    // case-sensitive file system, where the pages have to find the copy under one fixed spelling.
    EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/logo.gif")));
    EXPECT_TRUE(QFileInfo::exists(images + QStringLiteral("/unused.gif"))) << "unused pictures are copied too";
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics")).toInt(), 2);
    // Besides checking the text, this call leaves Alpha page loaded in the pre-save editor. The
    // loop over its items below reads that page, so no other region may be loaded in between.
    EXPECT_TRUE(Plain(Blob(QStringLiteral("select RV from Topics where Title = 'Alpha page'"))).contains(QStringLiteral("Alpha")));
    // The picture's image map became its hotspot, a jump to the other page.
    QStringList hotspots;
    for (int i = 0; i < f.rvPreSaver->ItemCount(); ++i)
        if (const RVControl *c = f.rvPreSaver->GetItemControl(i); c && c->ClassName() == QLatin1String("TqvHotImage"))
            hotspots << c->Property(QStringLiteral("HotSpots")).toStringList();
    // Picture and map together must give one hot image control with one hotspot. The ASSERT also
    // protects the call to first() on the next line from an empty list.
    ASSERT_EQ(hotspots.size(), 1);
    // The area pointed to b.htm; the hotspot's text now carries the target page's context string,
    // "b", between two semicolons.
    EXPECT_TRUE(hotspots.first().contains(QStringLiteral(";b;"))) << hotspots.first().toStdString();

    // A damaged file lists nothing and makes no project.
    TfrmImportHtmlHelp again(ImportHost(f), &f);
    // The file begins with the signature of compiled help and goes on with plain text, so a look
    // at the first four bytes would accept it. The reader has to fail later, and the wizard must
    // stay on its first step.
    again.ChooseChm(Write(Dir() + QStringLiteral("/Bad.chm"), "ITSF this is no compiled file"));
    answers->ExpectBox(QStringLiteral("The compiled help file could not be read.\n\nThe file is not a compiled help file that can be read: ") +
                           Dir() + QStringLiteral("/Bad.chm"),
                       IDOK, QStringLiteral("Warning"));
    again.btnNextClick();
    EXPECT_EQ(again.Step(), 0);
}

// The pictures of a compiled file copied onto a full disk: the import ends with its problems
// told, naming the picture's folder and why, and leaves no work file among the pictures.
TEST_F(HtmlHelpWizardTest, PicturesThatAFullDiskRefusesAreTold)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    TfrmMain &f = Shown();
    const QString chm = qv::test::MakeChm(Dir() + QStringLiteral("/Help"), QStringLiteral("Guide"),
                                          {{QStringLiteral("a.htm"), "<html><body><p>Alpha <img src=\"LOGO.GIF\"></p></body></html>"},
                                           {QStringLiteral("LOGO.GIF"), Png(Qt::red)},
                                           {QStringLiteral("toc.hhc"), Sitemap(Entry("Alpha page", "a.htm"))}},
                                          QStringLiteral("Contents file=toc.hhc"));
    ASSERT_FALSE(chm.isEmpty());
    f.BO_IMPORTING = true;
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseChm(chm);
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This first stage, the de-compiling of your CHM file, has completed successfully."), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made"));
    // Only the pictures' files are refused: the project and its pages are written.
    CheckedFile::SetWriteFunctionForTesting([](int fd, const void *data, size_t count) -> ssize_t {
        // The hook is handed just a file descriptor, so the file's name is looked up through the
        // link in /proc/self/fd. A path with ".gif." has something following the extension: that
        // is the work file written next to the final name, and not the finished picture.
        const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        if (path.contains(QStringLiteral(".gif."), Qt::CaseInsensitive)) {
            // The same answer the system's write gives on a full disk: -1 with errno set. The
            // message expected later, "the disk is full", is derived from this code.
            errno = ENOSPC;
            return -1;
        }
        // The other files are really written, so the database and the pages are complete and the
        // pictures remain as the single cause of trouble.
        return ::write(fd, data, count);
    });
    answers->ExpectBox(QStringLiteral("The import finished with problems:\n\n1 picture(s) could not be copied into "), IDOK, QStringLiteral("Warning"));
    w.btnNextClick();
    // The hook is static and would go on refusing pictures in later tests. It is taken out before
    // the ASSERT lines, since a failed ASSERT leaves the test at once.
    CheckedFile::SetWriteFunctionForTesting(nullptr);
    // A picture that could not be copied does not make the import fail: the wizard still closes
    // with mrOk, and the problem is told in the end box.
    ASSERT_EQ(w.result(), mrOk);
    // Two boxes in total, the end of the unpacking and the end of the import. The second one is
    // the last seen, so its text can be taken from the back of the list.
    ASSERT_EQ(answers->Seen().size(), 2u);
    const QString told = answers->Seen().back().text;
    const QString images = f.kxIni->DirSharedImages;
    EXPECT_TRUE(told.contains(images + QStringLiteral(", so the pages show them missing. The first: The file ") + images +
                              QStringLiteral("/logo.gif could not be written: the disk is full")))
        << told.toStdString();
    // Hidden files are included, so that a work file whose name starts with a dot would be found
    // as well.
    EXPECT_EQ(QDir(images).entryList({QStringLiteral("*.gif"), QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList())
        << "no picture, and no work file, is left";
}

// A compiled file whose index is kept in its binary form only (no .hhk among its files): the
// keywords come from that binary index, on their pages.
TEST_F(HtmlHelpWizardTest, CompiledFileWithABinaryIndexOnlyKeepsItsKeywords)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    TfrmMain &f = Shown();
    // Builds an index entry on one line. The form is the one Entry gives, a Name and a Local, so
    // the text index and the contents differ in their content and not in their format.
    auto keyword = [](const char *k, const char *local) {
        return QByteArray("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"") + k +
               "\"><param name=\"Local\" value=\"" + local + "\"></OBJECT>\n";
    };
    // The index has four entries for three keywords: "shared" stands there twice, once for each
    // page, to check that the binary index brings back both pages of one keyword.
    const QString chm = qv::test::MakeChm(
        Dir() + QStringLiteral("/Bin"), QStringLiteral("Bin"),
        {{QStringLiteral("a.htm"), "<html><head><title>Alpha</title></head><body><p>Alpha</p></body></html>"},
         {QStringLiteral("b.htm"), "<html><head><title>Beta</title></head><body><p>Beta</p></body></html>"},
         {QStringLiteral("toc.hhc"), Sitemap(Entry("Alpha page", "a.htm") + Entry("Beta page", "b.htm"))},
         {QStringLiteral("idx.hhk"), Sitemap(keyword("alpha keyword", "a.htm") + keyword("beta keyword", "b.htm") +
                                            keyword("shared", "a.htm") + keyword("shared", "b.htm"))}},
        QStringLiteral("Contents file=toc.hhc\nIndex file=idx.hhk"));
    ASSERT_FALSE(chm.isEmpty());
    // The index file's name changed in place: the file has no .hhk, only the binary index.
    QFile file(chm);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Confirms that the name can be found as plain text in the help file. Without this check, a
    // replacement that matched nothing would leave the text index in place.
    ASSERT_TRUE(bytes.contains("/idx.hhk"));
    // Old and new name have the same length, so the offsets and lengths stored elsewhere in the
    // file stay right. Just the extension changes, and the importer no longer sees an index file
    // that it could read as text.
    bytes.replace("idx.hhk", "idx.hhx");
    // Reading moved the position to the end, so without going back the bytes would be appended. As
    // the size is unchanged, writing from the start covers the whole old content.
    file.seek(0);
    file.write(bytes);
    file.close();

    f.BO_IMPORTING = true;
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseChm(chm);
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This first stage"), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    // Guards the purpose of the test: if a .hhk had been unpacked, the keywords could have come
    // from there and the comparison at the end would say nothing about the binary index.
    ASSERT_FALSE(w.Source.DecompiledFiles.join(u',').contains(QStringLiteral(".hhk")));
    w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/binmade"));
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    // The rows are sorted inside before they are joined, so the text is stable. The four index
    // entries come back as four pairs, with "shared" once on page a and once on page b.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(Keyword||'>'||ContextString, ',') from (select * from KeysTopics order by Keyword, ContextString)")),
              QStringLiteral("alpha keyword>a,beta keyword>b,shared>a,shared>b"));
}

// Compiled files other writers left damaged: a directory chunk that names itself ends with
// the damaged file's message; entries whose names lead outside the folder are counted and named.
TEST_F(HtmlHelpWizardTest, DamagedDirectoryAndEntriesLeftOutAreTold)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    TfrmMain &f = Shown();
    // One page at the top and three in a folder called "up". That folder's name is chosen for its
    // two letters, which can be exchanged for two dots.
    const qv::test::Files files = {{QStringLiteral("a.htm"), "<html><body><p>Alpha</p></body></html>"},
                                   {QStringLiteral("up/b.htm"), "<html><body><p>Beta</p></body></html>"},
                                   {QStringLiteral("up/c.htm"), "<html><body><p>Gamma</p></body></html>"},
                                   {QStringLiteral("up/d.htm"), "<html><body><p>Delta</p></body></html>"}};
    const QString chm = qv::test::MakeChm(Dir() + QStringLiteral("/Help"), QStringLiteral("Guide"), files);
    ASSERT_FALSE(chm.isEmpty());
    QFile in(chm);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray dotted = in.readAll();
    in.close();
    // "/up/" and "/../" both have four characters, so the directory of the help file keeps its
    // layout while three entries now point out of the folder.
    dotted.replace("/up/", "/../");
    const QString dots = Write(Dir() + QStringLiteral("/Dots.chm"), dotted);
    // Starts from the same bytes as Dots.chm and then gets a directory chunk that names itself as
    // the next one. A reader following the chain without a check would not come to an end.
    const QString loop = Write(Dir() + QStringLiteral("/Loop.chm"), dotted);
    ASSERT_TRUE(qv::test::MakeDirectorySelfLoop(loop));

    // The first half of the file: the beginning is right, but what it refers to further on is
    // gone.
    const QString cut = Write(Dir() + QStringLiteral("/Cut.chm"), dotted.left(dotted.size() / 2));

    f.BO_IMPORTING = true;
    qv::test::AnswererScope answers;
    // Each damage is told as the reader found it, in a box with a caption.
    for (const auto &[file, told] : {std::pair{loop, QStringLiteral("The compiled help file could not be read.")},
                                     std::pair{cut, QStringLiteral("could not be read.\n\nThe file is not a compiled help file that can be read: ") + cut}}) {
        // A fresh wizard for each file, so the second damage is met on the first step with no
        // state left from the first.
        TfrmImportHtmlHelp w(ImportHost(f), &f);
        w.ChooseChm(file);
        answers->ExpectBox(told, IDOK, QStringLiteral("Warning"));
        w.btnNextClick();
        EXPECT_EQ(w.Step(), 0);
    }
    // A disk that fills while the files are unpacked ends the step and says so.
    {
        // Here no write succeeds, unlike in the test on pictures. The undamaged chm is used below,
        // so the full disk is the one thing that can stop the step.
        CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        TfrmImportHtmlHelp w(ImportHost(f), &f);
        w.ChooseChm(chm);
        answers->ExpectBox(QStringLiteral("the disk is full"), IDOK, QStringLiteral("Warning"));
        w.btnNextClick();
        // Taken out as soon as the click is over: the unpacking of Dots.chm that follows needs
        // real writes again.
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        EXPECT_EQ(w.Step(), 0);
    }
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseChm(dots);
    // The entries left out are told first, counted and named with the paths they carry, and the
    // unpacking then reports its success. Leaving them out is thus no failure: a.htm is unpacked
    // and the wizard goes on to its second step.
    answers->ExpectBox(QStringLiteral("3 files of the compiled help file were not unpacked, as their names lead outside the folder: "
                                      "../b.htm, ../c.htm, ../d.htm"),
                       IDOK);
    answers->ExpectBox(QStringLiteral("This first stage, the de-compiling of your CHM file, has completed successfully."), IDOK);
    w.btnNextClick();
    // Checks that both boxes really came up before the step is looked at. Otherwise a box that was
    // not shown would be noticed just at the end of the scope, after a possible early return.
    answers->VerifyAllUsed();
    ASSERT_EQ(w.Step(), 1);
}

// The Welcome sample compiled to HTML Help by the program itself, imported back through the
// wizard and compared with the sample: contents, keywords, text of both regions, links and
// pictures.
TEST_F(HtmlHelpWizardTest, WelcomeSampleRoundTrip)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString sampleFile = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFileInfo::exists(sampleFile)) << "the Welcome sample is not built";
    // Runs the program itself as a separate process to compile the sample, so this test covers the
    // writer and the importer of compiled help together.
    const QString chm = qv::test::CompileWelcomeChm(ProgramFolder() + QStringLiteral("/quorvane"), sampleFile,
                                                    Dir() + QStringLiteral("/welcome"));
    ASSERT_FALSE(chm.isEmpty()) << "the unattended HTML Help compile made no .chm";
    // The comparisons read the Welcome.mdb in the folder of the compile, next to the help file
    // made from it, and not the one shipped with the program.
    const QString sample = Dir() + QStringLiteral("/welcome/Welcome.mdb");
    TfrmMain &f = Shown();
    f.BO_IMPORTING = true;
    TfrmImportHtmlHelp w(ImportHost(f), &f);
    w.ChooseChm(chm);
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This first stage, the de-compiling of your CHM file, has completed successfully."), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    const QString folder = Dir() + QStringLiteral("/back");
    w.NewProject->fldProjectDir->setText(folder);
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    const QString imported = dm->CurrentProjectFile();
    ASSERT_EQ(QFileInfo(imported).absolutePath(), folder);

    // The contents: titles, nesting and order; the help file's popups come back as pages
    // outside the contents (image 46).
    const QString tree = QStringLiteral(
        "with recursive t(id, path, title) as (select ID, printf('%05d', Sequence), Title from Topics where ParentID = 0 "
        "and ImageIndex <> 46 union all select c.ID, t.path || '.' || printf('%05d', c.Sequence), '  ' || c.Title "
        "from Topics c join t on c.ParentID = t.id) select group_concat(title, '/') from (select title from t order by path)");
    // The path is built from sequence numbers padded to five digits, such as 00001.00002 for the
    // second child of the first entry, so sorting it as text gives the order of the tree; without
    // padding, 10 would come before 2. Titles below the top level get two spaces in front. The
    // same query runs on both files, so the comparison needs no list of expected titles.
    EXPECT_EQ(Sqlite(imported, tree), Sqlite(sample, tree));
    // Joins the page types in the order of the titles. The filter on the image stands just on the
    // imported side, because the sample's popups come back as additional topics there and would
    // lengthen the text.
    EXPECT_EQ(Sqlite(imported, QStringLiteral("select group_concat(PageType, '') from (select PageType from Topics where "
                                              "ImageIndex <> 46 order by Title)")),
              Sqlite(sample, QStringLiteral("select group_concat(PageType, '') from (select PageType from Topics order by Title)")));
    // Keywords and the titles of their pages.
    const QString keys = QStringLiteral("select group_concat(r, ',') from (select k.Keyword||'>'||t.Title as r from KeysTopics k "
                                        "join Topics t on t.ContextString = k.ContextString where t.ImageIndex <> 46 "
                                        "order by k.Keyword, t.Title)");
    // Keywords are joined to their pages by context string but compared by title, so the check
    // holds even if a page had come back under another context string.
    EXPECT_EQ(Sqlite(imported, keys), Sqlite(sample, keys));

    // The text of every page as plain text, by title: the non-scrolling header and the body
    // each in its own region. The help file carries the variables' values, not the variables;
    // a heading without text of its own has no page in it, and so comes back without its header.
    auto regions = [&](const QString &file) {
        QStringList out;
        // A connection of its own, so that the sample can be read while the imported project stays
        // the current one.
        Connection c;
        c.Open(file);
        DataSet q(&c);
        q.SetCommandText(QStringLiteral("select Title, PageType, RVNonscroll, RV from Topics where ImageIndex <> 46 order by Title"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // For a heading the non-scrolling region is left out of the comparison, for the reason
            // given above; for other pages both regions go in, parted by a bar, so text that
            // slipped from one region into the other would be noticed.
            const bool heading = q.Fields(1).AsString() == QLatin1String("H");
            const QString text = heading ? Plain(q.Fields(3).AsBytes())
                                         : Plain(q.Fields(2).AsBytes()).simplified() + QStringLiteral(" | ") +
                                               Plain(q.Fields(3).AsBytes()).simplified();
            // The sample stores the variable and the help file its value, so the variable is
            // replaced by the value before comparing. The title stands in front of the text, which
            // makes a failed comparison name its page.
            out << QString(q.Fields(0).AsString() + QStringLiteral(": ") + text)
                       .replace(QStringLiteral("[$ProductName]"), QStringLiteral("Quorvane"));
        }
        return out;
    };
    const QStringList want = regions(sample), got = regions(imported);
    // Equal length is a condition for the loop below, which uses one index for both lists.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString());

    // Links by the context strings at either end: a link to a popup leads to the page the
    // popup came back as; links to the web by address.
    const QString links = QStringLiteral(
        "select group_concat(r, ',') from (select distinct LinkFromCS||'>'||LinkToCS||':'||(case LinkType when 'I' then 'web' "
        "else 'page' end) as r from Links order by r)");
    // The link type is reduced to web or page, because a popup link of the sample returns as a
    // link to a page and the types would differ. Distinct pairs in sorted order make the
    // comparison independent of how often and in which order a link was stored.
    EXPECT_EQ(Sqlite(imported, links), Sqlite(sample, links));

    // Every picture the sample's pages show is in the new project's images folder, and the
    // pages show as many pictures as the sample's.
    auto pictures = [&](const QString &file) {
        QStringList names;
        Connection c;
        c.Open(file);
        DataSet q(&c);
        q.SetCommandText(QStringLiteral("select RVNonscroll, RV from Topics where ImageIndex <> 46"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            for (int region = 0; region < 2; ++region) {
                // The loop runs over the two selected columns, the non-scrolling region first and
                // the scrolling one second, since pictures may stand in either.
                const QByteArray blob = q.Fields(region).AsBytes();
                if (blob.isEmpty())
                    continue;
                f.rvPreSaver->Clear();
                f.rvPreSaver->LoadRVF(UnCompressStream(blob));
                // Three item styles count as pictures: plain ones, linked ones, and controls,
                // because a picture with hotspots is held as a control. The item's text serves as
                // the file name, cut to its last part and put in small letters.
                for (int i = 0; i < f.rvPreSaver->ItemCount(); ++i)
                    if (f.rvPreSaver->GetItemStyle(i) == rvsPicture || f.rvPreSaver->GetItemStyle(i) == rvsHotPicture ||
                        f.rvPreSaver->GetItemStyle(i) == rvsControl)
                        names << QFileInfo(f.rvPreSaver->GetItemText(i)).fileName().toLower();
            }
        names.sort();
        return names;
    };
    const QStringList shown = pictures(imported);
    EXPECT_FALSE(shown.isEmpty());
    // The numbers of pictures are compared, not their names, as the import may give a copy another
    // name, for example when two files clash.
    EXPECT_EQ(shown.size(), pictures(sample).size()) << shown.join(u',').toStdString();
    // The names were put in small letters above, so the search in the images folder has to ignore
    // case.
    for (const QString &name : shown)
        EXPECT_TRUE(FindFileNoCase(f.kxIni->DirSharedImages, name)) << name.toStdString();
}

} // namespace

namespace {

// Tests the HTML reader alone, with no import around it: a picture behind the body is asked for
// through the same callback as the pictures in the text and then reported through one of its own.
TEST(HtmlReaderBackground, BodyBackgroundGoesThroughTheImageRequest)
{
    // The forms a background can take: the body's attribute, its inline style among other
    // properties, and a rule for body in a style sheet using the shorthand with a colour before
    // the address and a repeat after it. In the last case the background belongs to a paragraph,
    // and none may be reported for the page.
    const std::pair<const char *, const char *> cases[] = {
        {"<html><body background=\"img/bg.gif\"><p>x</p></body></html>", "img/bg.gif"},
        {"<html><body style=\"color: red; background-image: url('paper.png')\"><p>x</p></body></html>", "paper.png"},
        {"<html><head><style>p { color: red } body { background: #fff url(tile.jpg) repeat }</style></head><body>x</body></html>", "tile.jpg"},
        {"<html><body><p style=\"background-image: url(no.gif)\">x</p></body></html>", ""},
    };
    for (const auto &[html, want] : cases) {
        QStringList asked;
        QString told;
        RVHtmlReadOptions o;
        // Notes the address and returns an empty picture. The background is still expected to be
        // reported, so the report does not depend on the picture having been found.
        o.OnImageRequired = [&](const QString &src, int, int) {
            asked << src;
            return RVPicture();
        };
        o.OnBackgroundPicture = [&](const QString &src, const RVPicture &) { told = src; };
        RVDocument doc;
        RVHtmlReader::LoadHTML(doc, html, o);
        EXPECT_EQ(told, QLatin1String(want)) << html;
        if (*want) {
            // The body's picture must be the first one asked for. value(0) gives an empty string
            // when nothing was asked, so the check fails cleanly instead of reading past the end
            // of the list.
            EXPECT_EQ(asked.value(0), QLatin1String(want)) << "asked first: " << html;
        }
    }
}

} // namespace

namespace {

// Imports the project file through the Import menu, as the author does, answering the end box.
// What the end box said.
QString ImportThroughMenu(TfrmMain &f, const QString &hhp, const QString &folder)
{
    // Drives the whole run for tests that care about the end message: queue the dialog and the
    // box, trigger the command, and return the text of the last box shown. When trigger() returns,
    // the import is finished and the new project is the current one, so the caller can go on to
    // query it.
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmImportHtmlHelp"), [&](QDialog &d) {
        auto &w = dynamic_cast<TfrmImportHtmlHelp &>(d);
        w.ChooseHhp(hhp);
        w.btnNext->click();
        w.NewProject->fldProjectDir->setText(folder);
        w.btnNext->click();
        return w.result();
    });
    answers->ExpectBox(QString(), IDOK);
    QAction *command = f.Action(QStringLiteral("mnuImportCHMHtmlHelpProject"));
    // Without the command there is nothing to run, and the function returns no text. A fatal
    // ASSERT is not possible here because of the return value, so the caller notices by its own
    // checks on the text.
    if (!command)
        return QString();
    command->trigger();
    return answers->Seen().empty() ? QString() : answers->Seen().back().text;
}

// The program run unattended on the project with one format; its console output and exit code.
std::pair<QString, int> CompileUnattended(const QString &project, const QString &format, const QString &home)
{
    // Writes an INI with the format and the project's name beside the project, starts the program
    // with that file as its argument, and waits. The project is named without a path, so the INI
    // has to lie in the same folder. The format is part of the INI's name, so runs for two formats
    // on one project keep separate files.
    const QString folder = QFileInfo(project).absolutePath();
    QFile ini(folder + QStringLiteral("/run-") + format + QStringLiteral(".ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return {QStringLiteral("no INI"), -1};
    ini.write("[Compile Options]\r\nFormatToCompileTo=" + format.toUtf8() + "\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=" +
              QFileInfo(project).fileName().toUtf8() + "\r\n");
    // Closed before the program starts, so that the new process finds the complete text in the
    // file.
    ini.close();
    QDir().mkpath(home);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home folder of its own keeps the settings of the person running the tests out of the
    // compile, and the offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(folder);
    // Errors and normal output come back as one text, so a failed check can print all that the
    // program said.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(ProgramFolder() + QStringLiteral("/quorvane"), {ini.fileName()});
    // Waits up to 300,000 ms, that is five minutes. A program that stopped at a question would not
    // end by itself; it then comes back as -1, which no caller accepts as success. The process is
    // ended when the local QProcess is destroyed.
    if (!run.waitForFinished(300000))
        return {QStringLiteral("the unattended compile waited for a person"), -1};
    return {QString::fromUtf8(run.readAll()), run.exitCode()};
}

} // namespace

// A project received from someone else names files of the importer's machine: by "..", from
// the root, by an absolute path, through a link and in [FILES]. None of them reaches a page;
// the author is told which entries were refused; the files inside are imported.
TEST_F(HtmlHelpWizardTest, ReceivedProjectReadsNoFileFromOutsideItsFolder)
{
    TfrmMain &f = Shown();
    // The file lies two levels above the project folder recv/hh, so "..\..\secret.htm" leads
    // exactly to it. Its text is easy to search for in the imported pages.
    const QString secret = Write(Dir() + QStringLiteral("/secret.htm"), "<html><body><p>TOP SECRET</p></body></html>");
    const QString hh = Dir() + QStringLiteral("/recv/hh");
    Write(hh + QStringLiteral("/good.htm"), "<html><body><p>Good text</p></body></html>");
    // The link's name lies inside the folder while its target lies outside. A check on the written
    // path would let it pass, so the importer has to look at where the link leads.
    ASSERT_TRUE(QFile::link(secret, hh + QStringLiteral("/link.htm")));
    // A file for the entry "/etc/hostname": a name from the root is taken as starting at the
    // project folder. If the machine's own file were read instead, the text would be a different
    // one.
    Write(hh + QStringLiteral("/etc/hostname"), "inside host name");
    // Climbs to the root and comes down again to the same file. mid(1) drops the leading slash of
    // the full path, as the last "../" already ends in one. Steps above the root stay at the root,
    // so the row of dots may be longer than the folder is deep.
    const QByteArray up = "../../../../../../../../../../" + secret.mid(1).toUtf8();
    Write(hh + QStringLiteral("/r.hhc"), Sitemap(Entry("Good", "good.htm") + Entry("Up", up.constData()) +
                                                   Entry("Absolute", secret.toUtf8().constData()) + Entry("Root", "/etc/hostname") +
                                                   Entry("Linked", "link.htm") + Entry("Back", "..\\..\\secret.htm")));
    // The file outside is also listed in [FILES], so both ways of naming a page are covered: the
    // contents entries and the list of the project file.
    const QString hhp = Write(hh + QStringLiteral("/r.hhp"), "[OPTIONS]\r\nContents file=r.hhc\r\nTitle=R\r\n\r\n"
                                                             "[FILES]\r\ngood.htm\r\n..\\..\\secret.htm\r\n");
    const QString told = ImportThroughMenu(f, hhp, Dir() + QStringLiteral("/made"));
    ASSERT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made/r.mdb"));

    DataSet pages(&dm->db);
    pages.SetCommandText(QStringLiteral("select Title, RV from Topics order by Sequence"));
    pages.Open();
    QStringList texts;
    for (; !pages.Eof(); pages.Next())
        texts << pages.FieldByName(u"Title").AsString() + QLatin1Char('=') + Plain(pages.FieldByName(u"RV").AsBytes());
    const QString all = texts.join(u',');
    EXPECT_FALSE(all.contains(QStringLiteral("TOP SECRET"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Good=Good text"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Root=inside host name"))) << "a name from the root is looked for inside";
    EXPECT_TRUE(told.contains(QStringLiteral("outside the source folder"))) << told.toStdString();
    // Refused contents entries are told under their titles. The last name, "secret", has no title
    // in the contents and comes from the file's own name in [FILES]. Root is not among them, since
    // that entry was found inside the folder.
    for (const QString &named : {QStringLiteral("Up: "), QStringLiteral("Linked: "), QStringLiteral("Back: "), QStringLiteral("secret: ")})
        EXPECT_TRUE(told.contains(named)) << named.toStdString() << " in " << told.toStdString();
}

// A project whose contents file is missing is no success: the author hears what was missing
// and what was imported.
TEST_F(HtmlHelpWizardTest, MissingContentsFileIsTold)
{
    TfrmMain &f = Shown();
    const QString hh = Dir() + QStringLiteral("/nocontents");
    Write(hh + QStringLiteral("/a.htm"), "<html><body><p>A</p></body></html>");
    // n.hhc is named here but not written. a.htm exists and stands in [FILES], yet the message
    // counts 0 pages: without the contents file, being listed there does not turn it into a page.
    const QString hhp = Write(hh + QStringLiteral("/n.hhp"), "[OPTIONS]\r\nContents file=n.hhc\r\nTitle=N\r\n\r\n[FILES]\r\na.htm\r\n");
    const QString told = ImportThroughMenu(f, hhp, Dir() + QStringLiteral("/made"));
    EXPECT_TRUE(told.contains(QStringLiteral("The contents file (.hhc) was not found"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("0 pages and 0 keywords were imported."))) << told.toStdString();
}

// Sphinx and Doxygen help projects in their own forms: each section a contents entry into its
// chapter's file at an anchor, the index with a Keyword parameter and numbered Name/Local
// pairs (Sphinx) or one Local and its Name a line (Doxygen). One page per file with its text,
// each section an entry that opens the page at its anchor, which the page holds; the index's
// keywords on their pages; no page named "index".
TEST_F(HtmlHelpWizardTest, GeneratorProjectsGiveOnePagePerFileSectionsAtAnchorsAndTheirIndex)
{
    TfrmMain &f = Shown();
    // Both tools are looked up and not required. Where one is absent, the import checks still run
    // for both projects and the loop leaves out just the compile part.
    const QString chmcmd = QStandardPaths::findExecutable(QStringLiteral("chmcmd"));
    const QString extract = QStandardPaths::findExecutable(QStringLiteral("extract_chmLib"));
    // One generator's project with what is expected of it. sections and anchors belong together by
    // position: the entry sections[i] must open the chapter at anchors[i]. The keywords are those
    // expected on the chapter's page.
    struct Case {
        const char *name, *hhc, *hhk, *chapterFile, *chapterHtml;
        QStringList sections, anchors, keywords;
    };
    // Serves as index.html in both cases. Its link into controller.html has a target in the Sphinx
    // project alone, and that is also where the checks on links to "index" are made.
    const QByteArray sphinxIndex = "<html><body><section id=\"welcome\"><h1>Welcome<a class=\"headerlink\" href=\"#welcome\">¶</a></h1>"
                                   "<p id=\"index-1\">Start <a href=\"controller.html#aiosmtpd.controller.Controller\">here</a>.</p>"
                                   "</section></body></html>";
    // The anchors come in different forms on purpose: the id of a section, the id of a term in a
    // definition list, a link with id and name, and an empty link with an id. In the Sphinx index,
    // SMTP has two pairs whose names begin with [0] and [1]; they number the places and must not
    // end up as titles.
    const std::vector<Case> cases = {
        {"sphinx",
         "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         "</HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n  <param name=\"Window Styles\" value=\"0x801227\">\n</OBJECT>\n<UL>\n"
         "<LI> <OBJECT type=\"text/sitemap\">\n    <param name=\"Name\" value=\"aiosmtpd 1.4 documentation\">\n"
         "    <param name=\"Local\" value=\"index.html\">\n  </OBJECT>\n<UL>\n"
         "<LI> <OBJECT type=\"text/sitemap\">\n    <param name=\"Name\" value=\"Controller\">\n    <param name=\"Local\" value=\"controller.html\">\n  </OBJECT>\n<UL>\n"
         "<LI> <OBJECT type=\"text/sitemap\">\n    <param name=\"Name\" value=\"Using the controller\">\n"
         "    <param name=\"Local\" value=\"controller.html#using-the-controller\">\n  </OBJECT>\n"
         "<LI> <OBJECT type=\"text/sitemap\">\n    <param name=\"Name\" value=\"Controller API\">\n"
         "    <param name=\"Local\" value=\"controller.html#aiosmtpd.controller.Controller\">\n  </OBJECT>\n"
         "</UL>\n</UL>\n</UL>\n</BODY></HTML>\n",
         "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML>\n<HEAD>\n</HEAD>\n<BODY>\n<UL>\n"
         "<LI> <OBJECT type=\"text/sitemap\">\n    <param name=\"Keyword\" value=\"Controller (class in aiosmtpd.controller)\">\n"
         "    <param name=\"Local\" value=\"controller.html#aiosmtpd.controller.Controller\">\n</OBJECT>\n"
         "<LI> <OBJECT type=\"text/sitemap\">\n    <param name=\"Keyword\" value=\"SMTP\">\n"
         "    <param name=\"Name\" value=\"[0] controller.html#index-0\">\n    <param name=\"Local\" value=\"controller.html#index-0\">\n"
         "    <param name=\"Name\" value=\"[1] index.html#index-1\">\n    <param name=\"Local\" value=\"index.html#index-1\">\n</OBJECT>\n"
         "</UL>\n</BODY>\n</HTML>\n",
         "controller.html",
         "<html><head><title>Controller &#8212; aiosmtpd 1.4 documentation</title></head><body>"
         "<div class=\"related\" role=\"navigation\"><h3>Navigation</h3></div>"
         "<section id=\"controller\"><h1>Controller</h1><p>The chapter text.</p>"
         "<section id=\"using-the-controller\"><h2>Using the controller</h2><p id=\"index-0\">Start one.</p></section>"
         "<dl class=\"py class\"><dt class=\"sig sig-object py\" id=\"aiosmtpd.controller.Controller\">"
         "<em class=\"property\">class </em><span class=\"sig-name descname\">Controller</span></dt>"
         "<dd><p>The class text.</p></dd></dl></section></body></html>",
         {"Using the controller", "Controller API"},
         {"using-the-controller", "aiosmtpd.controller.Controller"},
         {"Controller (class in aiosmtpd.controller)", "SMTP"}},
        {"doxygen",
         "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML><HEAD></HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n"
         "<param name=\"FrameName\" value=\"right\">\n</OBJECT>\n<UL>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"libxml2\"><param name=\"Local\" value=\"index.html\"><param name=\"ImageNumber\" value=\"1\"></OBJECT>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"xmlerror.h\"><param name=\"Local\" value=\"xmlerror_8h.html\"><param name=\"ImageNumber\" value=\"11\"></OBJECT>\n"
         "<UL>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"xmlGetLastError\"><param name=\"Local\" value=\"xmlerror_8h.html#a2c4f\"><param name=\"ImageNumber\" value=\"11\"></OBJECT>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"xmlResetError\"><param name=\"Local\" value=\"xmlerror_8h.html#a9d1e\"><param name=\"ImageNumber\" value=\"11\"></OBJECT>\n"
         "</UL>\n</UL>\n</BODY>\n</HTML>\n",
         "<HTML><HEAD></HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n</OBJECT>\n<UL>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"xmlerror_8h.html\"><param name=\"Name\" value=\"xmlerror.h\"></OBJECT>\n"
         "<UL>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"xmlerror_8h.html#a2c4f\"><param name=\"Name\" value=\"xmlGetLastError\"></OBJECT>\n"
         "<LI><OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"xmlerror_8h.html#a9d1e\"><param name=\"Name\" value=\"xmlResetError\"></OBJECT>\n"
         "</UL>\n</UL>\n</BODY></HTML>\n",
         "xmlerror_8h.html",
         "<html><head><title>libxml2: xmlerror.h File Reference</title></head><body>"
         "<div id=\"top\"><div id=\"titlearea\"><table><tr><td id=\"projectname\">libxml2</td></tr></table></div></div>"
         "<div class=\"header\"><div class=\"headertitle\"><div class=\"title\">xmlerror.h File Reference</div></div></div>"
         "<div class=\"contents\"><p>The error interface.</p>"
         "<a id=\"a2c4f\" name=\"a2c4f\"></a><h2 class=\"memtitle\">xmlGetLastError()</h2><div class=\"memdoc\"><p>Gets the last error.</p></div>"
         "<a class=\"anchor\" id=\"a9d1e\"></a><h2 class=\"memtitle\">xmlResetError()</h2><div class=\"memdoc\"><p>Resets it.</p></div>"
         "</div></body></html>",
         {"xmlGetLastError", "xmlResetError"},
         {"a2c4f", "a9d1e"},
         {"xmlerror.h", "xmlGetLastError", "xmlResetError"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Folders for source, result and extraction carry the case's name, so the second pass
        // finds nothing of the first.
        const QString hh = Dir() + QStringLiteral("/gen/") + QLatin1String(c.name);
        Write(hh + QStringLiteral("/index.html"), sphinxIndex);
        Write(hh + QLatin1Char('/') + QLatin1String(c.chapterFile), c.chapterHtml);
        Write(hh + QStringLiteral("/p.hhc"), c.hhc);
        Write(hh + QStringLiteral("/p.hhk"), c.hhk);
        const QString hhp = Write(hh + QStringLiteral("/p.hhp"),
                                  QByteArray("[OPTIONS]\r\nBinary TOC=No\r\nBinary Index=No\r\nCompiled file=p.chm\r\nContents file=p.hhc\r\n"
                                             "Index file=p.hhk\r\nDefault topic=index.html\r\nTitle=P\r\n\r\n[FILES]\r\nindex.html\r\n") +
                                      c.chapterFile + "\r\n");
        const QString told = ImportThroughMenu(f, hhp, Dir() + QStringLiteral("/made-") + QLatin1String(c.name));
        EXPECT_TRUE(told.contains(QStringLiteral("successfully imported"))) << told.toStdString();
        const QString chapter = ContextStringOfFile(QLatin1String(c.chapterFile));

        // One page per file, each with its text; "index.html" is no page named "index".
        EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where RV is not null and length(RV) > 0")), QStringLiteral("2"));
        // Three contents entries lead to the chapter's file, one plain and two with an anchor, and
        // still there must be a single topic with its context string.
        EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where ContextString = '%1'").arg(chapter)), QStringLiteral("1"));
        EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where ContextString = 'index'")), QStringLiteral("0"));
        // The start page is looked up by its title in the contents, because its context string is
        // not the one its file name would suggest and is needed further down.
        const QString home = Q(QStringLiteral("select ContextString from Topics where Title in ('libxml2', 'aiosmtpd 1.4 documentation')"));
        EXPECT_FALSE(home.isEmpty());
        DataSet page(&dm->db);
        page.SetCommandText(QStringLiteral("select * from Topics where ContextString = '%1'").arg(chapter));
        page.Open();
        const QString text = Plain(page.FieldByName(u"RV").AsBytes());
        EXPECT_TRUE(text.contains(QStringLiteral("Resets it")) || text.contains(QStringLiteral("The class text"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("[$#BOOK"))) << text.toStdString();
        // The anchors are kept one to a line. Splitting and comparing whole lines prevents a
        // longer name that merely contains the expected one from passing.
        const QString bookmarks = page.FieldByName(u"Bookmarks").AsString();
        // Each section an entry that opens the chapter's page at an anchor the page holds.
        for (int i = 0; i < c.sections.size(); ++i) {
            EXPECT_TRUE(bookmarks.split(u'\n').contains(c.anchors[i])) << bookmarks.toStdString();
            DataSet entry(&dm->db);
            entry.SetCommandText(QStringLiteral("select * from Topics where Title = '%1'").arg(c.sections[i]));
            entry.Open();
            ASSERT_FALSE(entry.Eof()) << c.sections[i].toStdString();
            EXPECT_TRUE(Plain(entry.FieldByName(u"RV").AsBytes()).isEmpty());
            // The entry has no text of its own, as just checked, so opening the chapter rests on
            // its properties. For the second Sphinx section the target reads: the chapter's
            // context string, the default extension, then #aiosmtpd.controller.Controller.
            f.Host().LoadCompilingPageProperties(entry);
            EXPECT_EQ(f.Host().GetPageProperty(20), QStringLiteral("Yes"));
            EXPECT_EQ(f.Host().GetPageProperty(21), chapter + f.kxIni->DefaultHtmlExtension + QLatin1Char('#') + c.anchors[i]);
        }
        // The index: every keyword, on the chapter's page.
        for (const QString &k : c.keywords)
            EXPECT_EQ(Q(QStringLiteral("select group_concat(ContextString) from KeysTopics where Keyword = '%1'").arg(k)).split(u',').contains(chapter),
                      true)
                << k.toStdString();
        if (QLatin1String(c.name) == QLatin1String("sphinx")) {
            // The keyword names index-0 in controller.html and index-1 in index.html, so both
            // pages must be in the list.
            const QStringList smtp = Q(QStringLiteral("select group_concat(ContextString) from KeysTopics where Keyword = 'SMTP'")).split(u',');
            EXPECT_TRUE(smtp.contains(chapter) && smtp.contains(home)) << smtp.join(u',').toStdString();
            // In SQLite's LIKE the bracket is an ordinary character, so this counts titles that
            // begin with "[", as the numbered names of the Sphinx index do.
            EXPECT_EQ(Q(QStringLiteral("select count(*) from KeysTopics where Title like '[%'")), QStringLiteral("0"));
            // The link to the renamed index page follows it.
            EXPECT_EQ(Q(QStringLiteral("select count(*) from Links where LinkToCS = 'index'")), QStringLiteral("0"));
        }

        // The import compiles to HTML Help and to the web site; the CHM holds each page's
        // text once, the chapter's anchors, and contents entries that open them.
        if (chmcmd.isEmpty() || extract.isEmpty())
            continue;
        const QString project = dm->CurrentProjectFile();
        const QString homeDir = Dir() + QStringLiteral("/home-") + QLatin1String(c.name);
        const auto [chmOutput, chmCode] = CompileUnattended(project, QStringLiteral("HtmlHelp"), homeDir);
        EXPECT_EQ(chmCode, 0) << chmOutput.toStdString();
        QString chm;
        for (const QString &line : chmOutput.split(u'\n'))
            if (line.startsWith(QStringLiteral("htmlhelp: /")))
                chm = line.mid(10).trimmed();
        // The path is taken from the program's output: "htmlhelp: " has ten characters, so mid(10)
        // keeps the path with its leading slash. If no such line was printed, the string is still
        // empty and the test ends here with the output shown.
        ASSERT_TRUE(chm.endsWith(QStringLiteral(".chm"))) << chmOutput.toStdString();
        const QString to = Dir() + QStringLiteral("/extracted-") + QLatin1String(c.name);
        QProcess x;
        x.start(extract, {chm, to});
        ASSERT_TRUE(x.waitForFinished(60000));
        ASSERT_EQ(x.exitCode(), 0);
        const QString ext = f.kxIni->DefaultHtmlExtension;
        const QString written = QString::fromUtf8(ReadFile(to + QLatin1Char('/') + chapter + ext));
        EXPECT_TRUE(written.contains(QStringLiteral("Resets it")) || written.contains(QStringLiteral("The class text"))) << written.toStdString();
        EXPECT_TRUE(QString::fromUtf8(ReadFile(to + QLatin1Char('/') + home + ext)).contains(QStringLiteral("Welcome")));
        // The name of the contents file is the compiler's matter, so whatever .hhc files were
        // extracted are read and joined.
        QString contents;
        for (const QString &file : QDir(to).entryList({QStringLiteral("*.hhc")}))
            contents += QString::fromUtf8(ReadFile(to + QLatin1Char('/') + file));
        for (const QString &anchor : c.anchors) {
            // The closing quote is part of the text looked for, so an anchor with a longer name
            // does not count. The source pages gave some anchors as an id alone; the written page
            // must carry a name as well.
            EXPECT_TRUE(written.contains(QStringLiteral("name=\"") + anchor + QLatin1Char('"'))) << anchor.toStdString() << written.toStdString();
            EXPECT_TRUE(contents.contains(QStringLiteral("value=\"") + chapter + ext + QLatin1Char('#') + anchor + QLatin1Char('"')))
                << anchor.toStdString() << contents.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(to + QLatin1Char('/') + chapter + QStringLiteral("1") + ext)) << "no second page of the file";

        // The same imported project is compiled a second time, now as a web site. Its exit code is
        // the whole check; the output is printed should it differ from 0.
        const auto [webOutput, webCode] = CompileUnattended(project, QStringLiteral("Website"), homeDir);
        EXPECT_EQ(webCode, 0) << webOutput.toStdString();
    }
}
