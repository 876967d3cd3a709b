// The HTML files import wizard in the real main window: picking files, the proposed titles and
// their list, the pages made (context strings, keywords, order), both regions, links, anchors,
// pictures inside and outside the folder, a new project, bad files, Cancel, and the command.

#include "ProjectFixture.h"
#include "RequireTool.h"
#include "common/KxIni.h"
#include "common/qv_Progress.h"
#include "import/qv_ImportHtmlFiles.h"
#include "mainwindow/import/qv_MainImport.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/forms/ShellFileList.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QTest>

using namespace qv;

namespace {

// Drives the HTML files import wizard in a real main window and reads the result back from the
// project, the trees, the images folder and compiled help. The usual test writes HTML files into a
// folder of its own, opens a wizard on it through the HtmlFilesTest fixture, steps it with Next
// and then queries the open project. The window has to be made by Shown first, since the wizard's
// host works on it and the importing flag is set there. Pictures are small one-colour PNGs, made
// anew for each comparison, so the copied files can be checked byte for byte or by a pixel.
QByteArray HtmlFilesPng(QColor colour, int w = 4, int h = 4)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "png");
    return bytes;
}

// Forwards to the window and presses the progress box's Cancel after a number of pages.
class CancellingHost : public TImportHtmlFilesHost {
public:
    // Wraps the real host, so the pages are truly made in the window; after is the number of pages
    // to let through before Cancel is pressed.
    CancellingHost(TfrmMain &f, int after) : m_inner(MakeImportHtmlFilesHost(f)), m_after(after) {}
    TMainHost &Main() override { return m_inner->Main(); }
    bool CreateBasicProject(const TNewProjectRequest &r) override { return m_inner->CreateBasicProject(r); }
    QStringList &ImportedImages() override { return m_inner->ImportedImages(); }
    void AddImportedPage(const THtmlFilePage &page) override
    {
        m_inner->AddImportedPage(page);
        // The page is passed on before the count is compared, so the page that triggers Cancel is
        // itself kept. The equality makes the click happen once. Progress is tested because the
        // wizard has a box only while an import runs.
        if (++m_pages == m_after && Wizard && Wizard->Progress)
            Wizard->Progress->btnCancelCompile->click();
    }
    void SaveCurrentPage() override { m_inner->SaveCurrentPage(); }
    void FinishImport() override { m_inner->FinishImport(); }
    // Not owned. The wizard needs its host when it is built, so this can be filled in only
    // afterwards; while it is null no Cancel is pressed.
    TfrmImportHtmlFiles *Wizard = nullptr;

private:
    std::unique_ptr<TImportHtmlFilesHost> m_inner;
    int m_after, m_pages = 0;
};

// Fixture for the wizard tests. Shown, Write, Page and Wizard prepare the window, the files and
// the dialog; Listed, Q, Blob, Plain and Region read back what came out. The readers look at the
// project file or the database, so they see saved pages and not text that exists only in the
// editors.
class HtmlFilesTest : public qv::test::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // Answers every request for help with success and opens nothing, so no outside viewer
        // starts during a test.
        SetHelpOpener([](const QString &, int) { return true; });
    }
    void TearDown() override
    {
        // The opener is global state. It is cleared before the base class takes the project down,
        // so that it does not carry over into other tests.
        SetHelpOpener({});
        ProjectTest::TearDown();
    }
    TfrmMain &Shown()
    {
        TfrmMain &f = CreateShown();
        f.BO_IMPORTING = true; // as the menu command sets it: pages are saved without the question
        return f;
    }
    // Creates the missing parent folders and replaces a file that exists. The file is closed when
    // f goes out of scope, so its bytes are on disk by the time the caller uses the returned path.
    static QString Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return file;
    }
    // Adds no title and no character set of its own. A test that passes no head therefore gets a
    // page whose title has to come from the file name.
    static QByteArray Page(const QByteArray &body, const QByteArray &head = QByteArray())
    {
        return "<html><head>" + head + "</head><body>" + body + "</body></html>";
    }
    // A wizard on folder, moved to the titles step with every HTML file taken.
    std::unique_ptr<TfrmImportHtmlFiles> Wizard(TfrmMain &f, const QString &folder, TImportHtmlFilesHost *host = nullptr)
    {
        if (!host) {
            // The wizard is handed the host without owning it, so the fixture keeps it alive. A
            // later call without a host of its own replaces it, and a wizard made earlier must not
            // be stepped after that.
            m_host = MakeImportHtmlFilesHost(f);
            host = m_host.get();
        }
        auto w = std::make_unique<TfrmImportHtmlFiles>(*host, &f);
        // The folder is set before FormShow, which fills the dialog. The wizard comes back on the
        // picking step, number 0, and the caller presses Next to reach the titles.
        w->StartFolder = folder;
        w->FormShow();
        return w;
    }
    // Reads one column from top to bottom in the order shown: column 0 holds the titles and column
    // 1 the file names.
    static QStringList Listed(TfrmImportHtmlFiles &w, int column)
    {
        QStringList out;
        for (PVirtualNode n = w.vt->GetFirst(); n; n = w.vt->GetNext(n))
            out << w.vt->Text(n, column);
        return out;
    }
    // Next on every step up to Finish.
    static void RunToFinish(TfrmImportHtmlFiles &w)
    {
        // Three presses: picking to titles, titles to target, and Finish, which runs the whole
        // import before it returns. A failed ASSERT leaves only this helper, so callers check
        // result() themselves.
        w.btnNextClick();
        ASSERT_EQ(w.Step(), 1);
        w.btnNextClick();
        ASSERT_EQ(w.Step(), 2);
        w.btnNextClick();
    }
    // Asks for the current project file at each call, so after the wizard has created and opened a
    // new project the same query reads the new one.
    QString Q(const QString &sql) { return Sqlite(dm->CurrentProjectFile(), sql); }
    QString Plain(const QByteArray &blob)
    {
        // Borrows a viewer of the window as scratch space. Clearing it first makes an empty blob
        // give an empty text instead of the text of the previous call. The stored blobs are
        // compressed and have to be unpacked before they are loaded.
        frm->rvPreSaver->Clear();
        if (!blob.isEmpty())
            frm->rvPreSaver->LoadRVF(UnCompressStream(blob));
        // Runs of white space, line ends included, shrink to one blank, so expected texts can be
        // written on one line: a heading of "Head", a line break and "line" reads "Head line".
        return frm->rvPreSaver->GetPlainText(0).simplified();
    }
    // Goes through the program's own connection to get the column as raw bytes, which the text
    // result of Q would not keep. No matching row gives an empty array, the same as an empty
    // column.
    QByteArray Blob(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.IsEmpty() ? QByteArray() : q.Fields(0).AsBytes();
    }
    // The title goes into the SQL text as it is, so it must not contain a single quote. The column
    // is RV for the scrolling text or RVNonscroll for the header.
    QString Region(const QString &title, const char *column)
    {
        return Plain(Blob(QStringLiteral("select %1 from Topics where Title = '%2'").arg(QLatin1String(column), title)));
    }
    std::unique_ptr<TImportHtmlFilesHost> m_host;
};

// The text of the file name field decides. If it contains *.htm, in any case and with other words
// around it, all HTML files of the folder are taken; otherwise the entries selected in the list
// are.
TEST_F(HtmlFilesTest, PickingTakesEveryHtmlFileOrTheSelection)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/pick");
    for (const char *name : {"a.htm", "B.HTML", "c.txt", "d.htm", "e.Htm"})
        Write(folder + QLatin1Char('/') + QLatin1String(name), Page("x"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    auto w = Wizard(f, folder);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Import Html Files Wizard"));
    EXPECT_EQ(w->fldFilename->text(), QStringLiteral("*.htm"));
    EXPECT_EQ(w->cbxFileType->currentIndex(), 3);
    EXPECT_FALSE(w->btnPrevious->isEnabled());

    // "*.htm" in any case: every HTML file shown, selected or not, under the type filter.
    w->cbxFileType->setCurrentIndex(0);
    w->cbxFileTypeSelect();
    // The selection is a file that is not HTML, so each result below can only come from the field
    // and not from what is selected.
    w->shFiles->Select({QStringLiteral("c.txt")});
    for (const char *field : {"*.htm", "*.HTML", "all *.Htm files"}) {
        w->fldFilename->setText(QLatin1String(field));
        w->btnNextClick();
        ASSERT_EQ(w->Step(), 1) << field;
        QStringList files = Listed(*w, 1);
        // The wizard lists the files by title, so the names are sorted here before they are
        // compared.
        files.sort(Qt::CaseInsensitive);
        EXPECT_EQ(files, QStringList({"a.htm", "B.HTML", "d.htm", "e.Htm"})) << field;
        // Going back to the picking step lets the next round build the list again from its own
        // field text.
        w->btnPreviousClick();
        EXPECT_EQ(w->Step(), 0);
    }
    // Without it, only the selection (a folder too).
    w->shFiles->Select({QStringLiteral("d.htm"), QStringLiteral("sub")});
    // Stands for the click on the entry, which copies the file's name into the field. That
    // replaces the *.htm text, so the next press of Next goes by the selection.
    w->shListSelectItem(QStringLiteral("d.htm"));
    EXPECT_EQ(w->fldFilename->text(), QStringLiteral("d.htm"));
    w->btnNextClick();
    ASSERT_EQ(w->Step(), 1);
    QStringList files = Listed(*w, 1);
    files.sort();
    EXPECT_EQ(files, QStringList({"d.htm", "sub"}));
    w->btnPreviousClick();

    // A folder clicked empties the field, and an empty field keeps the step.
    w->shListSelectItem(QStringLiteral("sub"));
    EXPECT_TRUE(w->fldFilename->text().isEmpty());
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please select a file or use *.html to select all files."), IDOK);
    w->btnNextClick();
    EXPECT_EQ(w->Step(), 0);

    // A double-click on an entry opens nothing: the folder and step stay.
    const QModelIndex sub = w->shFiles->Model->index(folder + QStringLiteral("/sub"));
    // The signal is raised directly with the index of the folder, as the list view would do on a
    // double-click.
    emit w->shList->doubleClicked(sub);
    EXPECT_EQ(w->shFiles->Folder(), folder);
    EXPECT_EQ(w->Step(), 0);
    // One press goes up exactly one level, from the pick folder to the folder the test made it in.
    w->btnUpOneLevelClick();
    EXPECT_EQ(w->shFiles->Folder(), Dir());
}

TEST_F(HtmlFilesTest, TitlesComeFromTheTitleElementOrTheFileName)
{
    // Writes each character as two bytes, the low one first: the letter U+00E9 becomes E9 00. The
    // mark FF FE in front announces that order; without it the reader has to recognise the
    // encoding from the bytes themselves.
    auto Utf16 = [](QStringView text, bool bom) {
        QByteArray bytes = bom ? QByteArray("\xFF\xFE") : QByteArray();
        for (const QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return bytes;
    };
    // The title is what is expected for a page of this text under this file name; the file name
    // matters only where the page has no title text.
    struct Case {
        const char *file;
        QByteArray text;
        const char *title;
    };
    // A non-breaking space in a title is dropped and not turned into a blank. Without a title the
    // file name up to its first dot is used, so a.b.htm gives "A". A name with a blank or all in
    // capitals stays as it is; others are split before capitals and digits and put in capitals, as
    // introPage gives "INTRO PAGE" and page2 gives "PAGE 2".
    const Case cases[] = {
        {"welcome.htm", Page("x", "<TITLE>Welcome&nbsp;Page</TITLE>"), "WelcomePage"},
        {"entities.htm", Page("x", "<title>Q &amp; A</title>"), "Q & A"},
        // Sphinx and texinfo titles: named and numbered entities become their characters.
        {"add_dependencies.html", Page("x", "<title>add_dependencies &mdash; CMake 3.25.1 Documentation</title>"),
         "add_dependencies \u2014 CMake 3.25.1 Documentation"},
        {"numbered.html", Page("x", "<title>Controller &#8212; aiosmtpd</title>"), "Controller \u2014 aiosmtpd"},
        // UTF-16 with its byte-order mark and without one.
        {"utf16.htm", Utf16(u"<html><head><title>Caf\u00e9 \u03b1\u03b2</title></head></html>", true), "Caf\u00e9 \u03b1\u03b2"},
        {"utf16nobom.htm", Utf16(u"<html><head><title>Caf\u00e9</title></head></html>", false), "Caf\u00e9"},
        {"empty.htm", Page("x", "<title></title>"), "EMPTY"},
        {"user guide.htm", Page("x"), "user guide"},
        {"FAQ.htm", Page("x"), "FAQ"},
        {"introPage.html", Page("x"), "INTRO PAGE"},
        {"a.b.htm", Page("x"), "A"},
        {"page2.htm", Page("x"), "PAGE 2"},
        {"Über uns.htm", Page("x"), "Über uns"},
        {"latin1.htm", QByteArray("<html><head><meta charset=\"iso-8859-1\"><title>Caf\xe9</title></head></html>"), "Café"},
    };
    const QString folder = Dir() + QStringLiteral("/titles");
    for (const Case &c : cases)
        EXPECT_EQ(GetTitleForHtmlFile(Write(folder + QLatin1Char('/') + QString::fromUtf8(c.file), c.text)), QString::fromUtf8(c.title))
            << c.file;
    // The file was never written. The function still answers, with the title made from the name,
    // so listing titles does not fail on a file that cannot be read.
    EXPECT_EQ(GetTitleForHtmlFile(folder + QStringLiteral("/gone.htm")), QStringLiteral("GONE")) << "unreadable: the file name";
}

TEST_F(HtmlFilesTest, TitlesListEditsSortsAndIsRebuilt)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/list");
    // The titles run against the file names: b.htm is Alpha and a.htm is Beta. Sorting by title
    // gives b, a, c and by file name a, b, c, so the two orders cannot be mistaken for each other.
    Write(folder + QStringLiteral("/b.htm"), Page("x", "<title>Alpha</title>"));
    Write(folder + QStringLiteral("/a.htm"), Page("x", "<title>Beta</title>"));
    Write(folder + QStringLiteral("/c.htm"), Page("x", "<title>Gamma</title>"));
    auto w = Wizard(f, folder);
    w->btnNextClick();
    ASSERT_EQ(w->Step(), 1);
    EXPECT_EQ(Listed(*w, 0), QStringList({"Alpha", "Beta", "Gamma"})) << "sorted by the titles shown";
    EXPECT_EQ(w->fldNewTitle->text(), QStringLiteral("Alpha"));

    // Typing changes the focused row at once.
    w->fldNewTitle->setFocus();
    w->fldNewTitle->selectAll();
    // Real key events are sent to the field, so its own handlers carry the text into the focused
    // row. Setting the text from code sends no key events, which is why the last part of this test
    // calls the key-up handler by hand.
    QTest::keyClicks(w->fldNewTitle, QStringLiteral("Zeta"));
    EXPECT_EQ(w->vt->Text(w->vt->FocusedNode(), 0), QStringLiteral("Zeta"));

    // The File Name header sorts by file name, a second click turns the order round.
    w->vtHeaderClick(1);
    EXPECT_EQ(Listed(*w, 1), QStringList({"a.htm", "b.htm", "c.htm"}));
    // The column sorted by is shaded, and the other has no colour of its own, which an invalid
    // colour stands for.
    EXPECT_EQ(w->vt->Header.ColumnColor(1), QColor(247, 247, 247));
    EXPECT_FALSE(w->vt->Header.ColumnColor(0).isValid());
    w->vtHeaderClick(1);
    EXPECT_EQ(Listed(*w, 1), QStringList({"c.htm", "b.htm", "a.htm"}));
    // The order is still c, b, a from the second left click; a right click must neither sort by
    // title nor turn the order round.
    w->vtHeaderClick(0, Qt::RightButton);
    EXPECT_EQ(Listed(*w, 1), QStringList({"c.htm", "b.htm", "a.htm"})) << "only the left button sorts";

    // Finish makes the pages in the order shown, with the edited title.
    w->btnNextClick();
    ASSERT_EQ(w->Step(), 2);
    EXPECT_EQ(w->btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_TRUE(w->rbtnCurrenProject->isChecked());
    EXPECT_FALSE(w->NewProject->isEnabled());
    w->btnNextClick();
    ASSERT_EQ(w->result(), mrOk);
    // The pages get their Sequence from the list as it stood at Finish: c.htm (Gamma), b.htm (now
    // Zeta) and a.htm (Beta).
    EXPECT_EQ(Q(QStringLiteral("select group_concat(Title, ',') from (select Title from Topics where ContextString in ('a','b','c') order by Sequence)")),
              QStringLiteral("Gamma,Zeta,Beta"));

    // Back on the picking step, Next builds the list anew: the edit is gone.
    auto again = Wizard(f, folder);
    // This second wizard reads the files again, so the first row is Alpha and not the Zeta typed
    // into the first wizard. The edit made here is lost in the same way when Next leaves the
    // picking step a second time.
    again->btnNextClick();
    again->fldNewTitle->setText(QStringLiteral("Edited"));
    again->fldNewTitleKeyUp();
    again->btnPreviousClick();
    again->btnNextClick();
    EXPECT_EQ(Listed(*again, 0), QStringList({"Alpha", "Beta", "Gamma"}));
}

TEST_F(HtmlFilesTest, PagesLinksAnchorsAndPictures)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/pages");
    // The bytes are PNG although the names end in .gif. The checks below compare the copies with
    // the same bytes, so the import has to copy the files unchanged.
    Write(folder + QStringLiteral("/img/a.gif"), HtmlFilesPng(Qt::red));
    Write(folder + QStringLiteral("/img/bg.gif"), HtmlFilesPng(Qt::gray));
    // Lies one level above the imported folder. The page b.htm asks for it twice, once by a
    // relative and once by an absolute path, and neither may bring it into the project.
    Write(Dir() + QStringLiteral("/secret.gif"), HtmlFilesPng(Qt::green));
    Write(folder + QStringLiteral("/my page.htm"),
          Page("<p>First words</p><p>Go <a href=\"b.htm#x\">to b</a> or <a href=\"http://example.org/\">the web</a>"
               "<a name=\"here\"></a></p><p><img src=\"missing.gif\" width=\"30\" height=\"20\"> <img src=\"./img/a.gif\"></p>",
               "<title>My Page</title>"));
    // Differs from the page before only in its extension, so both ask for the context string
    // my_page and the second one has to take my_page1.
    Write(folder + QStringLiteral("/my page.html"), Page("<p>Second</p><p>More</p>", "<title>My Page 2</title>"));
    Write(folder + QStringLiteral("/b.htm"),
          QByteArray("<html><body background=\"img/bg.gif\"><p>Bee</p><p><a name=\"x\"></a>Anchor "
                     "<a href=\"../../etc/passwd.htm\">out</a> <a href=\"/abs/dir/z.htm#k\">root</a> <a href=\"my%20page.htm\">back</a></p>"
                     "<p><img src=\"../secret.gif\"><img src=\"") +
              (Dir() + QStringLiteral("/secret.gif")).toUtf8() + "\"></p></body></html>");
    const int before = f.vtC->RootNodeCount();
    // The project already has pages of its own. Their highest top-level Sequence is noted, so that
    // the query below can pick out the new pages as those that come after it.
    const int lastSequence = Q(QStringLiteral("select max(Sequence) from Topics where ParentID = 0")).toInt();
    auto w = Wizard(f, folder);
    RunToFinish(*w);
    ASSERT_EQ(w->result(), mrOk);
    EXPECT_EQ(w->PagesImported(), 3);
    EXPECT_EQ(f.vtC->RootNodeCount(), before + 3);
    // The window afterwards (the walk held the contents view): every page in the view, the
    // last one made focused and in the editors.
    EXPECT_EQ(f.vtC->model()->rowCount(), before + 3);
    // The pages are made in title order, B, My Page, My Page 2, so the last top-level node is the
    // second "my page" file, and its word "More" must stand in the editor.
    EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetLastChild(nullptr));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, f.TableIDOf(f.vtC, f.vtC->FocusedNode()));
    EXPECT_TRUE(f.rvScroll->GetPlainText(0).contains(QStringLiteral("More")));
    // The walk checked no spelling; the editors do again once it is over.
    EXPECT_TRUE(f.rvScroll->LiveSpelling());
    EXPECT_TRUE(f.rvNonscroll->LiveSpelling());
    // The style boxes show the caret's style, as the walk let them follow it only at its end.
    ASSERT_TRUE(f.ActiveEditor);
    EXPECT_TRUE(f.ActiveEditor->OnCurTextStyleChanged);
    EXPECT_EQ(f.cmbFont->currentText(), f.ActiveEditor->Style().TextStyles[f.ActiveEditor->CurTextStyleNo()].FontName);

    // Context strings from the file names, never popups, after the last top-level page.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(ContextString||':'||PageType||':'||ParentID, ',') from "
                               "(select * from Topics where Sequence > %1 order by Sequence)")
                    .arg(lastSequence)),
              QStringLiteral("b:T:0,my_page:T:0,my_page1:T:0"));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Popups where ContextString like 'my_page%'")), QStringLiteral("0"));
    // Each page gets a keyword made from its title, tied to its own context string; the titles of
    // both "my page" files match the pattern, so two rows are expected.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(ContextString, ',') from (select * from KeysTopics where Keyword like 'My Page%' order by ContextString)")),
              QStringLiteral("my_page,my_page1"));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Keys where Keyword in ('My Page', 'My Page 2', 'B')")), QStringLiteral("3"));

    // Links: a page link with its bookmark, an address; anchors become bookmarks.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(LinkType||'>'||LinkToCS||'#'||coalesce(Bookmark,''), ',') from "
                               "(select * from Links where LinkFromCS = 'my_page' order by LinkID)")),
              QStringLiteral("T>b#x,I>http://example.org/#"));
    // Links that leave the folder keep only their file's name: no path reaches a link target.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(LinkType||'>'||LinkToCS||'#'||coalesce(Bookmark,''), ',') from "
                               "(select * from Links where LinkFromCS = 'b' order by LinkID)")),
              QStringLiteral("T>passwd#,T>z#k,T>my_page#"));
    EXPECT_TRUE(Q(QStringLiteral("select Bookmarks from Topics where ContextString = 'my_page'")).contains(QStringLiteral("here")));
    EXPECT_TRUE(Q(QStringLiteral("select Bookmarks from Topics where ContextString = 'b'")).contains(QStringLiteral("x")));

    // Pictures: copied into the images folder; missing and outside the folder: placeholders.
    const QString shared = f.kxIni->DirSharedImages;
    EXPECT_EQ(ReadFile(shared + QStringLiteral("/a.gif")), HtmlFilesPng(Qt::red));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/secret.gif"))) << "a picture outside the folder is refused";
    RVDocument page;
    // The stored page is loaded into a document and its items are counted, because its plain text
    // would not show what kind of picture object was made.
    RVStream::LoadRVF(UnCompressStream(Blob(QStringLiteral("select RV from Topics where ContextString = 'my_page'"))), page);
    int placeholders = 0, others = 0, images = 0;
    for (const RVItem &item : page.Items()) {
        if (item.StyleNo == rvsPicture || item.StyleNo == rvsHotPicture) {
            const QImage image = item.Picture.Image();
            // Size tells the two red pictures apart. The placeholder takes the 30 by 20 of the
            // missing picture's width and height attributes, while the real a.gif is 4 by 4.
            // Anything else stored as a plain picture lands in others, which must stay at zero.
            ++(!image.isNull() && image.pixelColor(0, 0) == QColor(Qt::red) && image.width() == 30 && image.height() == 20 ? placeholders : others);
        } else if (item.StyleNo == rvsControl && item.Control && item.Control->ClassName() != QLatin1String("TRzToolButton")) {
            ++images; // the picture made an image object of the images folder (not a bookmark)
        }
    }
    EXPECT_EQ(placeholders, 1) << "the missing picture shows the red placeholder";
    EXPECT_EQ(others, 0);
    EXPECT_EQ(images, 1);
    // The page background: properties 18 and 19.
    DataSet withBackground(&dm->db);
    withBackground.SetCommandText(QStringLiteral("select * from Topics where ContextString = 'b'"));
    withBackground.Open();
    // Loads the page's properties from the row the query stands on, so the query has to be open
    // before the two properties are read.
    f.Host().LoadCompilingPageProperties(withBackground);
    EXPECT_EQ(f.Host().GetPageProperty(18), QStringLiteral("Yes"));
    EXPECT_EQ(f.Host().GetPageProperty(19), QStringLiteral("bg.gif"));
    EXPECT_EQ(ReadFile(shared + QStringLiteral("/bg.gif")), HtmlFilesPng(Qt::gray));
}

// Manuals whose file names hold dots: a page's context string and the links to it come from
// one rule, so the links land; mail and other addresses stay addresses. The contents tab
// counts the pages made.
TEST_F(HtmlFilesTest, DottedFileNamesAndAddressesLinkWhereTheyShould)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/manual");
    // Holds one link of each kind: three to files with one or more dots in their names, then mail,
    // ftp, news and file addresses. The order here is the order expected from the Links table
    // below.
    Write(folder + QStringLiteral("/index.html"),
          Page("<p>See <a href=\"dist.readme-android.html\">Android</a>, <a href=\"dist.html#top\">the kit</a>, "
               "<a href=\"v1.2.notes.htm\">notes</a>.</p><p>Mail <a href=\"mailto:user@example.org\">us</a>, "
               "<a href=\"ftp://ftp.example.org/pub/kit.tar.gz\">the archive</a>, <a href=\"news:comp.lang.c\">news</a>, "
               "<a href=\"file:///usr/share/doc/kit/README.txt\">the readme</a>.</p>",
               "<title>Index</title>"));
    Write(folder + QStringLiteral("/dist.readme-android.html"), Page("<p>Android</p>", "<title>Android</title>"));
    // Links back to index.html, whose page is called index1. The check that no page link is left
    // without a page therefore also covers a target whose page was given another name.
    Write(folder + QStringLiteral("/dist.html"), Page("<p><a name=\"top\"></a>Kit <a href=\"index.html\">home</a></p>", "<title>Kit</title>"));
    Write(folder + QStringLiteral("/v1.2.notes.htm"), Page("<p>Notes</p>", "<title>Notes</title>"));
    auto w = Wizard(f, folder);
    RunToFinish(*w);
    ASSERT_EQ(w->result(), mrOk);
    ASSERT_EQ(w->PagesImported(), 4);
    // Only the last extension is cut off, so v1.2.notes.htm becomes v1.2.notes. Titles cut at the
    // first dot, but context strings must not, or dist.html and dist.readme-android.html would
    // both ask for dist.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(Title||'='||ContextString, ',') from (select * from Topics where Title in "
                               "('Index', 'Android', 'Kit', 'Notes') order by Title)")),
              QStringLiteral("Android=dist.readme-android,Index=index1,Kit=dist,Notes=v1.2.notes"))
        << "index.html is no page named \"index\", the web site's home page";
    EXPECT_EQ(Q(QStringLiteral("select group_concat(LinkType||'>'||LinkToCS||'#'||coalesce(Bookmark,''), ',') from "
                               "(select * from Links where LinkFromCS = 'index1' order by LinkID)")),
              QStringLiteral("T>dist.readme-android#,T>dist#top,T>v1.2.notes#,I>mailto:user@example.org#,"
                             "I>ftp://ftp.example.org/pub/kit.tar.gz#,I>news:comp.lang.c#,I>file:///usr/share/doc/kit/README.txt#"));
    // Every page link lands on a page of the project.
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Links where LinkType = 'T' and LinkToCS not in (select ContextString from Topics)")),
              QStringLiteral("0"));
    // The number in the tab's caption is the tree's total count, taken after the import, so it
    // includes the pages just made.
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (%1)").arg(f.vtC->TotalCount()));
}

// A file's name that a popup holds, in any letters, gives its page the next free name.
TEST_F(HtmlFilesTest, ContextStringsOfPopupsAreTaken)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/popupnames");
    Write(folder + QStringLiteral("/tip.htm"), Page("<p>Tip</p>", "<title>Tip</title>"));
    // Two names are blocked: TIP equals tip when case is ignored, and tip1 is the first one tried
    // after it. The page for tip.htm therefore ends up as tip2.
    dm->db.Execute(QStringLiteral("insert into Popups (Title, ContextString) values ('Tip', 'TIP'), ('Tip 1', 'tip1')"));
    auto w = Wizard(f, folder);
    RunToFinish(*w);
    ASSERT_EQ(w->result(), mrOk);
    EXPECT_EQ(Q(QStringLiteral("select ContextString from Topics where Title = 'Tip'")), QStringLiteral("tip2"));
}

// Imports one page for each case and compares where its text went: the header region has to match
// exactly, the scrolling region only at its start.
TEST_F(HtmlFilesTest, FirstHeadingAndEmptyLinesWithTheOptionOnOrOff)
{
    struct Case {
        const char *name;
        QByteArray html;
        bool option;
        const char *nonscroll, *scrollStart;
    };
    // A page in the form the program itself writes, with two named divs for the regions. With the
    // option on the divs decide and no heading is looked for; the case "ownoff" shows that with
    // the option off all of it goes into the scrolling text.
    const QByteArray own = "<html><head><meta name=\"GENERATOR\" content=\"Quorvane 9\"></head><body>"
                           "<div id=\"QVNonScroll\"><div>Own header</div></div><div id=\"QVScroll\"><p>Own body</p><p>More</p></div></body></html>";
    // With the option on, the heading moves to the header and is taken out of the body, along with
    // an empty line or two around it. What stood before the heading stays: in "texinfo" the text
    // still begins with the navigation line. With the option off the header stays empty and the
    // heading opens the text.
    const Case cases[] = {
        {"own", own, true, "Own header", "Own body"},
        {"other", Page("<h1>Heading</h1><p>Body text</p>"), true, "Heading", "Body text"},
        {"single", Page("Only words"), true, "", "Only words"},
        {"oneempty", Page("<p></p><h1>H1</h1><p>Rest</p>"), true, "H1", "Rest"},
        // What follows the heading once it has gone: empty lines, a table, a line break.
        {"emptyafter", Page("<h1>Heading</h1><p></p><p>Body text</p>"), true, "Heading", "Body text"},
        {"twoemptyafter", Page("<h1>Heading</h1><p></p><p></p><p>Body text</p>"), true, "Heading", "Body text"},
        {"tableafter", Page("<h1>Heading</h1><table><tr><td>Cell</td></tr></table><p>After</p>"), true, "Heading", "Cell"},
        {"twolines", Page("<h1>Head<br>line</h1><p>Body text</p>"), true, "Head line", "Body text"},
        {"off", Page("<h1>Heading</h1><p>Body text</p>"), false, "", "Heading"},
        // Generators put a navigation bar or banner before the heading: the heading is the header.
        {"texinfo", Page("<div class=\"header\"><p>Next: <a href=\"Memory-Usage.html\">Memory Usage</a>, Up: "
                         "<a href=\"index.html\">libffi</a> &nbsp; [<a href=\"Index.html\">Index</a>]</p></div><hr>"
                         "<h2 class=\"chapter\">2 Using libffi</h2><p>The basic operations.</p>"),
         true, "2 Using libffi", "Next: Memory Usage"},
        {"sphinx", Page("<div class=\"related\" role=\"navigation\" aria-label=\"related navigation\"><h3>Navigation</h3>"
                        "<ul><li><a href=\"genindex.html\">index</a></li></ul></div><div class=\"body\"><section id=\"add-dependencies\">"
                        "<h1>add_dependencies<a class=\"headerlink\" href=\"#add-dependencies\" title=\"Permalink\">\xc2\xb6</a></h1>"
                        "<p>Add a dependency.</p></section></div>"),
         true, "add_dependencies", "Navigation"},
        {"doxygen", Page("<div id=\"top\"><div id=\"titlearea\"><table><tr><td><div id=\"projectname\">libxml2</div></td></tr>"
                         "</table></div></div><div class=\"header\"><div class=\"headertitle\"><div class=\"title\">xmlerror.h File "
                         "Reference</div></div></div><div class=\"contents\"><p>The error interface.</p><h2 class=\"groupheader\">"
                         "Macros</h2></div>"),
         true, "xmlerror.h File Reference", "libxml2"},
        {"docbook", Page("<div class=\"navheader\"><table><tr><th>Chapter 5. Data Definition</th></tr></table></div>"
                         "<div class=\"chapter\"><div class=\"titlepage\"><h2 class=\"title\">Chapter 5. Data Definition</h2></div>"
                         "<p>This chapter covers.</p></div>"),
         true, "Chapter 5. Data Definition", "Chapter 5. Data Definition"},
        // A UTF-16 page: its text, not its markup.
        {"utf16", [] {
             // The mark for low byte first comes before the text, and each character follows as
             // two bytes in that order. The lambda is called on the spot, so the table holds the
             // finished bytes.
             QByteArray b("\xFF\xFE");
             for (const QChar c : QStringView(u"<html><body><h1>Caf\u00e9</h1><p>\u0391\u03b8\u03ae\u03bd\u03b1 text</p></body></html>"))
                 b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
             return b;
         }(),
         true, "Caf\u00e9", "\u0391\u03b8\u03ae\u03bd\u03b1 text"},
        // No heading: the title is the header and the body stays whole.
        {"noheading", Page("<p>Only a paragraph.</p>", "<title>Plain page</title>"), true, "Plain page", "Only a paragraph."},
        {"ownoff", own, false, "", "Own header"},
    };
    TfrmMain &f = Shown();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so its wizard lists one file only. All cases go into
        // the same project, and the case name, which is also the file name, becomes the context
        // string; names therefore have to differ from each other.
        const QString folder = Dir() + QStringLiteral("/regions/") + QLatin1String(c.name);
        Write(folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".htm"), c.html);
        auto w = Wizard(f, folder);
        // Set before the first Next, so the choice is in place when Finish reads the pages.
        w->xbxUseNonscroll->setChecked(c.option);
        RunToFinish(*w);
        ASSERT_EQ(w->result(), mrOk);
        // Some titles come from the page and others from the file name, so the title is looked up
        // by the context string, which is known, before the regions are read by it.
        const QString title = Q(QStringLiteral("select Title from Topics where ContextString = '%1'").arg(QLatin1String(c.name)));
        EXPECT_EQ(Region(title, "RVNonscroll"), QString::fromUtf8(c.nonscroll));
        EXPECT_TRUE(Region(title, "RV").startsWith(QString::fromUtf8(c.scrollStart))) << Region(title, "RV").toStdString();
    }
}

// The empty first lines as the editor holds them: one or two go, a third stays.
TEST_F(HtmlFilesTest, OneOrTwoEmptyFirstLinesGo)
{
    TfrmMain &f = Shown();
    // Tries one, two and three empty lines in front of two lines of text.
    for (int empty = 1; empty <= 3; ++empty) {
        SCOPED_TRACE(empty);
        RVDocument doc;
        for (int i = 0; i < empty; ++i)
            doc.AddNL(QString(), 0, 0);
        // Two lines with words follow, so a document that has lost all its empty lines still has
        // two items.
        doc.AddNL(QStringLiteral("Words"), 0, 0);
        doc.AddNL(QStringLiteral("More"), 0, 0);
        THtmlFilePage page;
        // Each round uses another file name, so each makes a page with its own name in the same
        // project.
        page.FileName = QStringLiteral("lines%1.htm").arg(empty);
        page.Title = page.FileName;
        // The page is handed over as a finished document, past the HTML reader, so the number of
        // empty lines is exactly the one set up here.
        page.Scroll = RVStream::SaveRVF(doc);
        ImportHtmlFilePage(f, page);
        const RVDocument now = f.rvScroll->GetDocument();
        ASSERT_GT(now.ItemCount(), 0);
        // At most two lines go. One empty line: 3 items become 2. Two: 4 become 2. Three: 5 become
        // 3, and the first of those is still empty.
        EXPECT_EQ(now.ItemCount(), empty == 3 ? 3 : 2);
        EXPECT_EQ(now.Items().front().Text.isEmpty(), empty == 3);
    }
}

TEST_F(HtmlFilesTest, NewProjectDetailsTemplateAndExistingProject)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/np");
    Write(folder + QStringLiteral("/one.htm"), Page("<h1>One</h1><p>Text</p>", "<title>One</title>"));
    const QString templates = Dir() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    // The templates folder is empty at this point, so the first attempt to create a project has to
    // fail; the template is copied in further down.
    f.Settings.SetDirTemplates(templates);
    // Kept to show that a failed attempt leaves the old project open and, at the end, that the
    // page did not go into it.
    const QString before = dm->CurrentProjectFile();
    auto w = Wizard(f, folder);
    w->btnNextClick();
    w->btnNextClick();
    // Choosing a new project is what enables the fields for its name, title and folder; they were
    // disabled while the current project was chosen.
    w->rbtnCreateProject->click();
    EXPECT_TRUE(w->NewProject->isEnabled());

    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please fill in a New Project name, Title and Folder. Thank you."), IDOK);
    w->btnNextClick();
    EXPECT_EQ(w->Step(), 2);

    // No template in the templates folder: the program's own copy is not restored.
    w->NewProject->fldProjectName->setText(QStringLiteral("Fresh"));
    w->NewProject->fldTitle->setText(QStringLiteral("Fresh Help"));
    w->NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/fresh"));
    answers->ExpectBox(QStringLiteral("The MasterDatabase file was not found."), IDOK);
    w->btnNextClick();
    // Neither accepted nor cancelled: the wizard stays open after the failure, and the next press
    // of Next tries again with the fields as they are.
    EXPECT_EQ(w->result(), 0);
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("/MasterDatabase.mdb")));
    EXPECT_EQ(dm->CurrentProjectFile(), before);

    // An existing project and No leave it as it was.
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), templates + QStringLiteral("/MasterDatabase.mdb")));
    // A file of plain text at the place of the new project stands for an earlier project. Its
    // content shows afterwards whether No really left it alone.
    Write(Dir() + QStringLiteral("/fresh/Fresh.mdb"), "earlier");
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDNO);
    w->btnNextClick();
    EXPECT_EQ(ReadFile(Dir() + QStringLiteral("/fresh/Fresh.mdb")), QByteArray("earlier"));
    EXPECT_EQ(w->Step(), 2);

    // Yes: the page goes into the new project, which stays open.
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDYES);
    w->btnNextClick();
    ASSERT_EQ(w->result(), mrOk);
    EXPECT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/fresh/Fresh.mdb"));
    // The new project holds the imported page and nothing else, so no topic of the template is
    // left in it.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(ContextString, ',') from Topics")), QStringLiteral("one"));
    // The heading "One" went into the header, which leaves only the paragraph in the scrolling
    // text.
    EXPECT_EQ(Region(QStringLiteral("One"), "RV"), QStringLiteral("Text"));
    EXPECT_EQ(Sqlite(before, QStringLiteral("select count(*) from Topics where ContextString = 'one'")), QStringLiteral("0"));
}

// The second of three files cannot be read once the import reaches it. The first page must stay,
// the third must not be made, and the wizard must be left usable.
TEST_F(HtmlFilesTest, BadFilesEndTheImportAndKeepThePagesMade)
{
    // Three ways to make a file unreadable: it is gone, a folder has taken its name, or its
    // permissions allow writing only.
    struct Case {
        const char *name;
        std::function<void(const QString &)> spoil; // the second file, made unreadable
    };
    const Case cases[] = {
        {"gone", [](const QString &file) { QFile::remove(file); }},
        {"folder", [](const QString &file) { QFile::remove(file); QDir().mkpath(file); }},
        {"unreadable", [](const QString &file) { QFile(file).setPermissions(QFileDevice::WriteOwner); }},
    };
    TfrmMain &f = Shown();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        const QString folder = Dir() + QStringLiteral("/bad/") + name;
        // The number in the names sets the order: the first page carries its title, the other two
        // take theirs from the file name, and the list puts them as 1, 2, 3.
        Write(folder + QLatin1Char('/') + name + QStringLiteral("1.htm"), Page("<h1>Head</h1><p>First text</p>", "<title>" + name.toUtf8() + " 1</title>"));
        const QString spoilt = Write(folder + QLatin1Char('/') + name + QStringLiteral("2.htm"), Page("<p>Second</p>"));
        Write(folder + QLatin1Char('/') + name + QStringLiteral("3.htm"), Page("<p>Third</p>"));
        auto w = Wizard(f, folder);
        w->btnNextClick();
        w->btnNextClick();
        // Done after the titles step, so the file is already in the list and the failure comes
        // during Finish, not while the list is built.
        c.spoil(spoilt);
        if (name == QLatin1String("unreadable") && QFile(spoilt).open(QIODevice::ReadOnly))
            continue; // a user who reads every file (root) cannot be refused one
        qv::test::AnswererScope answers;
        answers->ExpectBox(QStringLiteral("The import stopped at ") + name + QStringLiteral("2.htm"), IDOK);
        w->btnNextClick();
        EXPECT_NE(w->result(), mrOk) << "the wizard stays open";
        EXPECT_EQ(w->Progress, nullptr) << "the progress box is closed";
        EXPECT_EQ(w->PagesImported(), 1);
        // The underscore in the pattern matches any one character, so pages 2 and 3 would show up
        // as well if they had been made.
        EXPECT_EQ(Q(QStringLiteral("select group_concat(ContextString, ',') from Topics where ContextString like '%1_'").arg(name)), name + QStringLiteral("1"));
        // The page made last is saved, not only in the editors.
        EXPECT_EQ(Region(name + QStringLiteral(" 1"), "RV"), QStringLiteral("First text"));
        // An import that stops leaves the window painting and its editors laid out.
        EXPECT_TRUE(f.updatesEnabled());
        EXPECT_GT(f.rvScroll->document()->pageSize().width(), 0);
    }
}

TEST_F(HtmlFilesTest, BinaryBytesMakeAPageAndCancelKeepsTheThirdPage)
{
    TfrmMain &f = Shown();
    const QString folder = Dir() + QStringLiteral("/cancel");
    QByteArray binary;
    // 37 is odd, so every run of 256 steps gives each byte value once, zero bytes included; 4096
    // bytes are sixteen such runs. The sequence starts 11, 48, 85.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + 11) % 256);
    Write(folder + QStringLiteral("/p0.htm"), binary);
    for (int i = 1; i <= 4; ++i)
        Write(folder + QStringLiteral("/p%1.htm").arg(i), Page("<h1>Head " + QByteArray::number(i) + "</h1><p>Text " + QByteArray::number(i) + "</p>",
                                                          "<title>P" + QByteArray::number(i) + "</title>"));
    // Cancel is pressed once the third page is in. The list runs p0 to p4, so p0, p1 and p2 are
    // kept and p3 and p4 are never made.
    CancellingHost host(f, 3);
    auto w = Wizard(f, folder, &host);
    // Without this the host has no progress box to press Cancel on, and all five pages would be
    // imported.
    host.Wizard = w.get();
    w->btnNextClick();
    w->btnNextClick();
    w->btnNextClick();
    EXPECT_NE(w->result(), mrOk) << "Cancel leaves the wizard open";
    EXPECT_EQ(w->Progress, nullptr);
    EXPECT_EQ(w->PagesImported(), 3);
    // The wizard goes before the queries, so they see what remains after it has closed. It also
    // goes before the host it was given, which is destroyed at the end of the test.
    w.reset();
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where ContextString like 'p_'")), QStringLiteral("3"));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where ContextString = 'p0'")), QStringLiteral("1")) << "binary bytes make a page";
    // The third page's text is in the project once the wizard has gone.
    EXPECT_EQ(Region(QStringLiteral("P2"), "RV"), QStringLiteral("Text 2"));
}

// From the File menu's Import: the real wizard, started where it was left, writing back the
// folder it showed.
TEST_F(HtmlFilesTest, MenuCommandOpensTheWizardInTheLastFolder)
{
    TfrmMain &f = Shown();
    // Shown set the flag; it is cleared here so that the check inside the dialog proves that the
    // command sets it, and the one after the trigger that the command clears it again.
    f.BO_IMPORTING = false;
    const QString folder = Dir() + QStringLiteral("/menu in");
    Write(folder + QStringLiteral("/m.htm"), Page("<h1>Menu head</h1><p>Menu text</p>", "<title>Menu Page</title>"));
    // Written before the command runs, since the wizard takes its starting folder from this entry.
    SetIni("LastUsed", "LastVisitedHtmlFilesImportFolder", folder);
    QAction *command = f.Action(QStringLiteral("mnuImportHtmlFiles"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->isEnabled());
    qv::test::AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmImportHtmlFiles"), [&](QDialog &d) {
        auto &w = dynamic_cast<TfrmImportHtmlFiles &>(d);
        EXPECT_TRUE(f.BO_IMPORTING);
        w.FormShow();
        EXPECT_EQ(w.shFiles->Folder(), folder);
        // The buttons themselves are clicked here, so their connections to the handlers are tested
        // too. Three clicks lead from picking through the titles to Finish.
        w.btnNext->click();
        w.btnNext->click();
        w.btnNext->click();
        // Hands the wizard's own result back to the command, as a dialog closed by the user would.
        return w.result();
    });
    command->trigger();
    EXPECT_FALSE(f.BO_IMPORTING);
    EXPECT_EQ(Ini("LastUsed", "LastVisitedHtmlFilesImportFolder"), folder);
    EXPECT_EQ(Region(QStringLiteral("Menu Page"), "RV"), QStringLiteral("Menu text"));
    EXPECT_EQ(Region(QStringLiteral("Menu Page"), "RVNonscroll"), QStringLiteral("Menu head"));
}

// End to end: a folder with a non-ASCII name, pictures, links between its pages, a title-less
// page and a background, imported into a new project, compiled to HTML Help by the program
// and read back with chmlib's extractor.
TEST_F(HtmlFilesTest, ImportedFolderCompilesToHtmlHelpAndReadsBack)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    const QString program = ProgramFolder() + QStringLiteral("/quorvane");
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    TfrmMain &f = Shown();
    // A templates folder of the test's own, with the template copied in, lets the wizard create
    // the new project.
    const QString templates = Dir() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), templates + QStringLiteral("/MasterDatabase.mdb")));
    f.Settings.SetDirTemplates(templates);

    const QString folder = Dir() + QStringLiteral("/Seiten für Hilfe");
    Write(folder + QStringLiteral("/img/logo.png"), HtmlFilesPng(Qt::blue, 8, 8));
    Write(folder + QStringLiteral("/img/bg.png"), HtmlFilesPng(Qt::lightGray));
    // The two map areas split the 8 by 8 logo into its upper left and lower right quarter, one
    // leading to a page and one to an outside address. The two links below test a whole page and a
    // bookmark on a page.
    Write(folder + QStringLiteral("/index.htm"),
          Page("<h1>Welcome to the Guide</h1><p><img src=\"./img/logo.png\" usemap=\"#logomap\"> Start here.</p>"
               "<map name=\"logomap\"><area shape=\"rect\" coords=\"0,0,4,4\" href=\"overview.htm\">"
               "<area shape=\"rect\" coords=\"4,4,8,8\" href=\"http://example.org/\"></map>"
               "<p>See the <a href=\"overview.htm\">overview</a> and <a href=\"faq.htm#q2\">question two</a>.</p>",
               "<title>Welcome&nbsp;Page</title>"));
    Write(folder + QStringLiteral("/overview.htm"),
          Page("<h2>Überblick</h2><p>Zurück zur <a href=\"index.htm\">Startseite</a>.</p>", "<meta charset=\"utf-8\"><title>Überblick</title>"));
    // Has neither a title nor a character set, so its title has to come from the file name: FAQ.
    Write(folder + QStringLiteral("/faq.htm"),
          "<html><body background=\"img/bg.png\"><h2>Questions</h2><p>One.</p><p><a name=\"q2\"></a>Two.</p></body></html>");
    auto w = Wizard(f, folder);
    w->btnNextClick();
    w->btnNextClick();
    w->rbtnCreateProject->click();
    w->NewProject->fldProjectName->setText(QStringLiteral("Guide"));
    w->NewProject->fldTitle->setText(QStringLiteral("The Guide"));
    w->NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/guide"));
    w->btnNextClick();
    ASSERT_EQ(w->result(), mrOk);
    const QString project = Dir() + QStringLiteral("/guide/Guide.mdb");
    ASSERT_EQ(dm->CurrentProjectFile(), project);

    // Settings for a run without a person: what to compile to, which project, and to close when
    // done. The project is named without a path, and the program is started in the folder that
    // holds it.
    QFile ini(Dir() + QStringLiteral("/guide/run.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=Guide.mdb\r\n");
    ini.close();
    QDir().mkpath(Dir() + QStringLiteral("/home"));
    QProcess run;
    // The program gets a home folder inside the test folder, so it does not read settings from the
    // user's own, and the offscreen platform lets Qt run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Dir() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(Dir() + QStringLiteral("/guide"));
    // Both output streams are read as one, so the failure text below also shows what the program
    // wrote as errors.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, {ini.fileName()});
    // Waits up to five minutes. A dialog that waits for an answer would keep the process alive
    // until the time is up, and this would fail.
    ASSERT_TRUE(run.waitForFinished(300000)) << "the unattended compile waited for a person";
    const QString output = QString::fromUtf8(run.readAll());
    QString chm;
    // The finished file is announced on a line such as "htmlhelp: /dir/Guide.chm". The prefix
    // without the slash is ten characters long, so mid(10) keeps the slash and gives the full
    // path. If several lines match, the last one counts.
    for (const QString &line : output.split(u'\n'))
        if (line.startsWith(QStringLiteral("htmlhelp: /")))
            chm = line.mid(10).trimmed();
    ASSERT_TRUE(chm.endsWith(QStringLiteral(".chm"))) << output.toStdString();

    const QString to = Dir() + QStringLiteral("/extracted");
    QProcess x;
    x.start(extract, {chm, to});
    ASSERT_TRUE(x.waitForFinished(60000));
    ASSERT_EQ(x.exitCode(), 0);
    // Pages are read in the character set they declare: an unattended compile converts to ANSI
    // as the compile dialog does (windows-1252 here, which is Latin-1 for these letters).
    auto html = [&](const char *file) {
        const QByteArray bytes = ReadFile(to + QLatin1Char('/') + QLatin1String(file));
        return bytes.contains("charset=windows-1252") ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    };
    // index.htm is no page named "index", which the web site's home page would overwrite.
    const QString index = html("index1.html"), overview = html("overview.html"), faq = html("faq.html");
    EXPECT_TRUE(index.contains(QStringLiteral("<TITLE>WelcomePage</TITLE>"))) << index.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("Welcome to the Guide"))) << "the first heading, now the header";
    EXPECT_TRUE(index.contains(QStringLiteral("href=\"overview.html\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("href=\"faq.html#q2\"")));
    EXPECT_TRUE(index.contains(QStringLiteral("src=\"Images/logo.png\"")));
    // The picture taken out of the compiled file is the same, byte for byte, as the one written
    // before the import, so neither the import nor the compiler changed it.
    EXPECT_EQ(ReadFile(to + QStringLiteral("/Images/logo.png")), HtmlFilesPng(Qt::blue, 8, 8));
    // The picture's image map came along as its hotspots: a page jump and an outside address.
    EXPECT_TRUE(index.contains(QStringLiteral("usemap=\"#map"))) << index.toStdString();
    // The generator writes a comma after the last coordinate, so it belongs to the text looked
    // for. Case is ignored because the attribute names may be written in capitals.
    EXPECT_TRUE(index.contains(QStringLiteral("coords=\"0,0,4,4,\" HREF=\"overview.html\""), Qt::CaseInsensitive)) << index.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("coords=\"4,4,8,8,\" HREF=\"http://example.org/\""), Qt::CaseInsensitive));
    EXPECT_TRUE(overview.contains(QStringLiteral("<TITLE>Überblick</TITLE>"))) << overview.toStdString();
    EXPECT_TRUE(overview.contains(QStringLiteral("href=\"index1.html\""))) << "the link follows the page";
    EXPECT_TRUE(faq.contains(QStringLiteral("<TITLE>FAQ</TITLE>"))) << "a page without a title element takes its file's name";
    EXPECT_TRUE(faq.contains(QStringLiteral("name=\"q2\""))) << faq.toStdString();
    EXPECT_TRUE(faq.contains(QStringLiteral("background=\"Images/bg.png\"")));
}

// The pages our own HTML Help generator writes for the Welcome sample, imported back into the
// open project: their text and pictures, and every page link, popup calls included, finding
// an imported page.
TEST_F(HtmlFilesTest, TheWelcomeSamplesHtmlHelpPagesComeBackWithTheirLinks)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFileInfo::exists(sample));
    const QString made = Dir() + QStringLiteral("/welcome");
    QDir().mkpath(made + QStringLiteral("/home"));
    // The compile writes its output next to the project, so it works on a copy and the sample
    // stays as it is.
    ASSERT_TRUE(QFile::copy(sample, made + QStringLiteral("/Welcome.mdb")));
    // QFile::copy takes over the permissions of the source, which may be read-only, so the copy is
    // made writable for the compile.
    QFile(made + QStringLiteral("/Welcome.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The sample's pictures are image controls naming their file in its Images folder.
    QDir().mkpath(made + QStringLiteral("/Images"));
    for (const QFileInfo &image : QDir(QFileInfo(sample).absolutePath() + QStringLiteral("/Images")).entryInfoList(QDir::Files))
        QFile::copy(image.filePath(), made + QStringLiteral("/Images/") + image.fileName());
    Write(made + QStringLiteral("/run.ini"), "[Compile Options]\r\nFormatToCompileTo=HtmlHelp\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=Welcome.mdb\r\n");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), made + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(made);
    run.start(ProgramFolder() + QStringLiteral("/quorvane"), {made + QStringLiteral("/run.ini")});
    ASSERT_TRUE(run.waitForFinished(300000));
    const QString pages = made + QStringLiteral("/HtmlHelp");
    // The list of generated pages is the measure for the import: the number of pages imported and
    // the growth of the Topics table must both equal its size.
    const QStringList files = QDir(pages).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GT(files.size(), 5) << "the generator wrote no pages";

    TfrmMain &f = Shown();
    // Counted before the import, since the project the pages go into has topics of its own.
    const int before = Q(QStringLiteral("select count(*) from Topics")).toInt();
    auto w = Wizard(f, pages);
    RunToFinish(*w);
    ASSERT_EQ(w->result(), mrOk);
    EXPECT_EQ(w->PagesImported(), files.size());
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics")).toInt(), before + files.size());
    const QString welcome = Q(QStringLiteral("select Title from Topics where ContextString = 'welcome'"));
    EXPECT_EQ(welcome, QStringLiteral("Welcome to Quorvane"));
    // The compiled pages carry their heading region, which comes back as the heading; the first
    // paragraph of the text is a picture alone, which stays in the scrolling region.
    EXPECT_EQ(Region(welcome, "RVNonscroll"), welcome);
    EXPECT_TRUE(Region(welcome, "RV").startsWith(QStringLiteral("Welcome! This small project"))) << Region(welcome, "RV").toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.kxIni->DirSharedImages + QStringLiteral("/welcome.png")));
    // No row means that every page link found its page; group_concat then gives NULL, which is
    // read as an empty text. Otherwise the failure message lists the names that are missing.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(LinkToCS, ',') from Links where LinkType = 'T' and "
                               "LinkToCS not in (select ContextString from Topics)")),
              QString())
        << "page links that lead nowhere";
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Links where LinkType = 'T' and LinkToCS like 'popup%'")).toInt() > 0, true)
        << "popup calls become links to the popups' pages";
}

// A page LibreOffice writes from a document with a heading, a table and a picture.
TEST_F(HtmlFilesTest, APageLibreOfficeWroteKeepsItsHeadingTableAndPicture)
{
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    const QByteArray png = HtmlFilesPng(Qt::red, 8, 8);
    const QString source = Dir() + QStringLiteral("/lo");
    // A small RTF document with a heading style, a table of two rows and a PNG written as hex
    // digits. The wanted picture size is in twips, 1440 to the inch, so 120 is a twelfth of an
    // inch, or 8 pixels at 96 to the inch.
    Write(source + QStringLiteral("/guide.rtf"),
          "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s1 heading 1;}}"
          "{\\pard\\s1\\b\\fs32 Product Guide\\par}{\\pard Some text before the table.\\par}"
          "\\trowd\\cellx2000\\cellx4000 \\intbl Name\\cell Value\\cell\\row"
          "\\trowd\\cellx2000\\cellx4000 \\intbl Size\\cell Large\\cell\\row"
          "{\\pard {\\pict\\pngblip\\picw8\\pich8\\picwgoal120\\pichgoal120 " + png.toHex() + "}\\par}{\\pard After the picture.\\par}}");
    // The office profile in a plain folder: a first start in a folder of non-ASCII name hangs.
    QTemporaryDir profile;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                      QStringLiteral("--outdir"), source + QStringLiteral("/html"), source + QStringLiteral("/guide.rtf")});
    // After the time is up the process is killed and waited for, so it has ended before its object
    // is destroyed. FAIL then leaves the test.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        FAIL() << "soffice did not finish";
    }
    // The result file is what counts, not the exit code; if it is missing, the message shows what
    // soffice wrote.
    ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral("/html/guide.html"))) << p.readAll().toStdString();

    TfrmMain &f = Shown();
    auto w = Wizard(f, source + QStringLiteral("/html"));
    w->btnNextClick();
    ASSERT_EQ(Listed(*w, 1), QStringList({"guide.html"})) << "the picture file is no page";
    w->btnNextClick();
    w->btnNextClick();
    ASSERT_EQ(w->result(), mrOk);
    const QString title = Q(QStringLiteral("select Title from Topics where ContextString = 'guide'"));
    EXPECT_EQ(Region(title, "RVNonscroll"), QStringLiteral("Product Guide"));
    const QString text = Region(title, "RV");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Some text before the table."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Large")) && text.contains(QStringLiteral("After the picture."))) << text.toStdString();
    RVDocument page;
    RVStream::LoadRVF(UnCompressStream(Blob(QStringLiteral("select RV from Topics where ContextString = 'guide'"))), page);
    int tables = 0, images = 0;
    for (const RVItem &item : page.Items()) {
        // A comparison that holds adds one, so each line counts the items of its kind. Bookmarks
        // are controls as well, of class TRzToolButton, and are left out of the pictures.
        tables += item.StyleNo == rvsTable;
        images += item.StyleNo == rvsControl && item.Control && item.Control->ClassName() != QLatin1String("TRzToolButton");
    }
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(images, 1) << "the picture became an image of the images folder";
    const QStringList copies = QDir(f.kxIni->DirSharedImages).entryList({QStringLiteral("guide_html_*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // Compared by a pixel and not byte for byte, because soffice writes the picture file itself
    // and may encode it differently.
    EXPECT_EQ(QImage(f.kxIni->DirSharedImages + QLatin1Char('/') + copies.first()).pixelColor(0, 0), QColor(Qt::red));
}

} // namespace
