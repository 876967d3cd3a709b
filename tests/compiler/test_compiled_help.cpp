// Whole HTML Help compiles of the tiny project with chmcmd, read back as the viewers read the
// compiled file: through chmlib, the index as an HTML reader parses it.
#include "HtmlPagesFixture.h"
#include "SitemapReader.h"

#include "common/qv_CodePages.h"
#include "compiler/qv_HtmlHelpChm.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "platform/chm/Chm.h"
#include "platform/richtext/RVControl.h"
#include "platform/system/CodePages.h"
#include "platform/system/Process.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

using namespace qv;
using namespace qv::test;

namespace {

// Runs the whole compile on the small project and checks the finished help file from outside:
// pages, pictures, lists and context numbers are read back from it and compared with what the
// database held. The tests are skipped where chmcmd is not installed.
class CompiledHelpTest : public HtmlPagesTest {
protected:
    void SetUp() override
    {
        HtmlPagesTest::SetUp();
        const QString chmcmd = QStandardPaths::findExecutable("chmcmd");
        if (chmcmd.isEmpty())
            GTEST_SKIP() << "chmcmd (fp-utils) is not installed";
        // The property takes the folder of the compiler, not the path of the program.
        host.SetProjectProperty(32, QFileInfo(chmcmd).absolutePath());
        // Otherwise a successful compile would go on to show the help file.
        dialog->xbxDisplayCHMAfterCompile->setChecked(false);
        // Every stage for real: the contents, the index and chmcmd.
        THtmlCompileSeams seams;
        // A fixed time keeps the output the same from run to run, and the empty Wait takes the
        // pauses out of the compile.
        seams.Now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); };
        seams.Wait = [](int) {};
        SetHtmlCompileSeams(seams);
    }
    // The update goes straight to the database, so the datasets must be read again before a
    // compile sees the new popup text.
    void SetPopup(int id, const RVDocument &doc)
    {
        dmod->db.Execute("UPDATE Popups SET RV = :B WHERE ID = :I", {{"B", Blob(doc)}, {"I", id}});
        Requery();
    }
    // One even colour fills the whole picture, so a single pixel read back later is enough to tell
    // which picture a page shows.
    static RVDocument PictureDoc(const QString &text, Qt::GlobalColor colour)
    {
        RVDocument doc;
        doc.AddNL(text, 0, 0);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        doc.AddPicture(QString(), RVPicture::FromImage(image), -1);
        return doc;
    }
    QString Chm() const { return Out("MyHelp.chm"); }
    // The src of every picture of a page's text inside the compiled file (the browse
    // buttons left out).
    static QStringList PictureSources(const QByteArray &html)
    {
        QStringList sources;
        // The folder and the start of the name pick out pictures that came from the page's text;
        // browse button images have other names.
        for (const HtmlElement &e : AllElements(html))
            if (e.tag == "img" && e.attrs.value("src").startsWith("Images/QVBullets"))
                sources << e.attrs.value("src");
        return sources;
    }
};

} // namespace

TEST_F(CompiledHelpTest, EachPageShowsItsOwnPictureAndAPictureIsStoredOnce)
{
    // Pages 2 and 4 get equal pictures from two separate calls, so the compile can recognise the
    // second one by its content alone. Page 3 differs in colour only.
    SetPageDoc(2, PictureDoc("Red", Qt::red));
    SetPageDoc(3, PictureDoc("Blue", Qt::blue));
    SetPageDoc(4, PictureDoc("Red again", Qt::red));
    ASSERT_TRUE(Run());
    ChmFile chm(Chm());
    const struct {
        const char *page;
        QRgb colour;
    } pages[] = {{"/Installing.htm", qRgb(255, 0, 0)}, {"/First_steps.htm", qRgb(0, 0, 255)}, {"/Last_words.htm", qRgb(255, 0, 0)}};
    QStringList sources;
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const QStringList src = PictureSources(chm.Read(p.page));
        // With any other count src[0] would be missing or ambiguous, so the round ends here.
        ASSERT_EQ(src.size(), 1);
        ASSERT_TRUE(chm.Contains(src[0])) << src[0].toStdString();
        const QImage shown = QImage::fromData(chm.Read(src[0]));
        ASSERT_FALSE(shown.isNull());
        // The mask drops the alpha byte, which says nothing about the colour: red is compared as
        // 0xFF0000. The point (4, 4) lies in the middle of the 8 by 8 picture.
        EXPECT_EQ(shown.pixel(4, 4) & 0xFFFFFF, p.colour & 0xFFFFFF);
        sources << src[0];
    }
    EXPECT_NE(sources[0], sources[1]);
    EXPECT_EQ(sources[0], sources[2]) << "the same picture is stored once";
    // Three pages show pictures but two files are stored, one red and one blue. Entry names begin
    // with a slash, unlike the src values in the pages.
    EXPECT_EQ(chm.Entries().filter(QRegularExpression("^/Images/QVBullets")).size(), 2) << chm.Entries().join(' ').toStdString();
}

TEST_F(CompiledHelpTest, APictureInsertedAsAnImageControlIsInsideTheFile)
{
    // The picture an author inserts into a page: an image control naming a file of the
    // project's images folder.
    const QString images = host.ini.DirSharedImages;
    QDir().mkpath(images);
    // Width and height differ, so sides swapped on the way into the help file would show in the
    // size compared at the end.
    QImage green(6, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(images + "/photo.png"));
    RVDocument doc;
    doc.AddNL("A photo", 0, 0);
    auto control = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    // The control is made by its class name; without a registered class there would be nothing to
    // set the properties on.
    ASSERT_TRUE(control);
    for (const auto &[key, value] : {std::pair<const char *, QVariant>{"ImageName", "photo.png"}, {"Width", 6}, {"Height", 4},
                                     {"ActualWidth", 6}, {"ActualHeight", 4}})
        control->SetProperty(QLatin1String(key), value);
    doc.AddControl("photo", std::move(control), 0);
    SetPageDoc(2, doc);
    // The project file as the compiler gets it (it is removed after the compile).
    QByteArray project;
    // Starts from the seams set in SetUp, so the fixed time and the empty Wait stay, and replaces
    // just the last stage.
    THtmlCompileSeams seams = HtmlCompileSeams();
    // Reads the project file first and then hands over to the real stage. The other way round the
    // file would already be gone and project would stay empty.
    seams.CompileAndShow = [&project](THtmlHelpRun &run) {
        QFile hhp(run.OutputFolder + QLatin1Char('/') + run.Base + QStringLiteral(".hhp"));
        if (hhp.open(QIODevice::ReadOnly))
            project = hhp.readAll();
        return HtmlHelpCompileAndShow(run);
    };
    SetHtmlCompileSeams(seams);
    ASSERT_TRUE(Run());
    ChmFile chm(Chm());
    QStringList sources;
    for (const HtmlElement &e : AllElements(chm.Read("/Installing.htm")))
        if (e.tag == "img" && e.attrs.value("src").endsWith("photo.png"))
            sources << e.attrs.value("src");
    // One picture was put on the page, so exactly one img tag must name it; the name is then
    // looked up in the file as the page gives it.
    ASSERT_EQ(sources.size(), 1);
    ASSERT_TRUE(chm.Contains(sources[0])) << chm.Entries().join(' ').toStdString();
    EXPECT_EQ(QImage::fromData(chm.Read(sources[0])).size(), QSize(6, 4));
    // Listed in the project file's [FILES], which compilers need (chmcmd found it by scanning
    // this one small page, not in a larger project).
    EXPECT_TRUE(project.contains("Images/photo.png") || project.contains("Images\\photo.png")) << project.toStdString();
}

TEST_F(CompiledHelpTest, EveryHelpIdOpensItsPageInsideTheFile)
{
    ASSERT_TRUE(Run());
    ChmFile chm(Chm());
    // Help ID, page file and a piece of that page's text. Comparing the text shows that the number
    // leads to the right content, not merely to a name that exists.
    const struct {
        quint32 id;
        const char *file, *text;
    } map[] = {{10, "Installing.htm", "To install, run setup."}, {20, "First_steps.htm", "Your first steps."},
               {30, "Last_words.htm", "The end."}};
    for (const auto &m : map) {
        SCOPED_TRACE(m.id);
        const QString name = chm.FileForContextId(m.id);
        // A context call looks the name up inside the file, as chm_resolve_object does.
        EXPECT_EQ(name, QLatin1String(m.file));
        // An empty name ends the test here, before it is used to read from the file.
        ASSERT_TRUE(!name.isEmpty() && chm.Contains(name));
        EXPECT_TRUE(BodyText(chm.Read(name)).contains(QLatin1String(m.text)));
    }
    // The rest of the file is read as before.
    for (const char *name : {"/Installing.htm", "/MyHelp.hhc", "/MyHelp.hhk", "/#SYSTEM"})
        EXPECT_TRUE(chm.Contains(name)) << name;
    const QString extract = QStandardPaths::findExecutable("extract_chmLib");
    // A second reader checks the file where it is installed; the test does not depend on it. #IVB
    // is the system file that holds the context numbers.
    if (!extract.isEmpty()) {
        const QString to = Dir() + "/extracted";
        EXPECT_EQ(RunAndWaitExitCode(extract, {Chm(), to}, QString(), 60000), 0);
        EXPECT_TRUE(QFileInfo::exists(to + "/Last_words.htm"));
        EXPECT_TRUE(QFileInfo::exists(to + "/#IVB"));
    }
}

TEST_F(CompiledHelpTest, IndexLeadsToPopupsAndKeepsTitlesWithQuotes)
{
    SetPopup(1, TextDoc({"A short note."}));
    // The title of page 3 holds double quotes. The keyword 'note' leads to a popup and to a page,
    // 'quick' to page 3 alone.
    Exec("UPDATE Topics SET Title = 'The \"Quick\" mode' WHERE ID = 3;"
         "INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'note'), (2, 0, 2, 'quick');"
         "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('note', 'A_note'), ('note', 'Installing'), ('quick', 'First_steps');");
    Requery();
    ASSERT_TRUE(Run());
    ChmFile chm(Chm());
    const QList<ParsedObject> index = SitemapObjects(chm.Read("/MyHelp.hhk"));
    const QList<ParsedObject> note = EntriesNamed(index, "note"), quick = EntriesNamed(index, "quick");
    ASSERT_EQ(note.size(), 1);
    // Both targets are in one index entry as two Local values, the popup under a file name of its
    // own, and each must exist in the file.
    EXPECT_EQ(note[0].Values("Local"), QStringList({"A_note.htm", "Installing.htm"}));
    for (const QString &local : note[0].Values("Local"))
        EXPECT_TRUE(chm.Contains(local)) << local.toStdString();
    ASSERT_EQ(quick.size(), 1);
    // The title stands inside value="...", where a double quote would end the value early, so each
    // one is written as two apostrophes. The first Name is the keyword, the second the title of
    // its target.
    EXPECT_EQ(quick[0].Values("Name"), QStringList({"quick", "The ''Quick'' mode"}));
    EXPECT_EQ(quick[0].Values("Local"), QStringList{"First_steps.htm"});
}

TEST_F(CompiledHelpTest, APageWhoseFileNameIsNotAsciiOpensFromContentsIndexLinksAndItsHelpId)
{
    // A page imported from "Über uns.htm" keeps the file's name as its context string.
    const QString page = QStringLiteral("Über uns"), file = page + ".htm";
    // The values are bound, not pasted into the SQL. Sequence 4 puts the page behind "Last words",
    // whose browse link is checked further down.
    dmod->db.Execute("INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex, SearchKeys) "
                     "VALUES (5, 1, 4, :T, :C, 40, 'T', 0, '')",
                     {{"T", page}, {"C", page}});
    dmod->db.Execute("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, :K)", {{"K", QStringLiteral("größe")}});
    dmod->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, :C)", {{"K", QStringLiteral("größe")}, {"C", page}});
    SetPage(5, {"About us."}, {page});
    // The lists are written in the project's code page, the pages in it or in UTF-8.
    const int codePage = AnsiCodePage();
    // UTF-8 is tried first because it can fail: an ü written as the single byte FC is not valid
    // there, while a single-byte code page would accept nearly anything. The result must be a
    // QString before hasError is asked, since the decoder does its work in that conversion.
    auto text = [codePage](const QByteArray &bytes) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8(bytes);
        return (utf8.hasError() ? CodePageToWide(bytes, codePage) : asUtf8).toUtf8();
    };
    // The same project is compiled twice, and names in contents, index, links and context map must
    // agree with the stored file either way.
    for (const bool ansiPages : {false, true}) {
        SCOPED_TRACE(ansiPages ? "pages in the code page" : "pages in UTF-8");
        dialog->xbxAnsi->setChecked(ansiPages);
        ASSERT_TRUE(Run());
        ChmFile chm(Chm());
        ASSERT_TRUE(chm.Contains("/" + file)) << chm.Entries().join(' ').toStdString();
        EXPECT_TRUE(BodyText(chm.Read("/" + file)).contains("About us."));

        // The bytes are turned into UTF-8 before parsing, else the entry would not be found by its
        // name with the Ü.
        const QList<ParsedObject> contents = EntriesNamed(SitemapObjects(text(chm.Read("/MyHelp.hhc"))), page);
        ASSERT_EQ(contents.size(), 1);
        EXPECT_EQ(contents[0].Values("Local"), QStringList{file});
        const QList<ParsedObject> index = EntriesNamed(SitemapObjects(text(chm.Read("/MyHelp.hhk"))), QStringLiteral("größe"));
        ASSERT_EQ(index.size(), 1);
        EXPECT_EQ(index[0].Values("Local"), QStringList{file});

        // The page before it leads to it, and it leads back.
        QStringList next, back;
        for (const HtmlElement &e : AllElements(text(chm.Read("/Last_words.htm"))))
            if (e.tag == "a")
                next << e.attrs.value("href");
        for (const HtmlElement &e : AllElements(text(chm.Read("/" + file))))
            if (e.tag == "a")
                back << e.attrs.value("href");
        EXPECT_TRUE(next.contains(file)) << next.join(' ').toStdString();
        EXPECT_TRUE(back.contains("Last_words.htm")) << back.join(' ').toStdString();

        // The number of the new page gives the name with its Ü and blank; a neighbour's number is
        // checked as well, so the map has not shifted.
        EXPECT_EQ(chm.FileForContextId(40), file);
        EXPECT_EQ(chm.FileForContextId(30), "Last_words.htm");
    }
    const QString extract = QStandardPaths::findExecutable("extract_chmLib");
    if (!extract.isEmpty()) {
        const QString to = Dir() + "/extracted";
        EXPECT_EQ(RunAndWaitExitCode(extract, {Chm(), to}, QString(), 60000), 0);
        // This looks at the second compile, the one with pages in the code page.
        EXPECT_TRUE(QFileInfo::exists(to + "/" + file));
    }
}
