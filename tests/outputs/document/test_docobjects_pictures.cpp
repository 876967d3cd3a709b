// Pictures, tables and the loop check of the object walk; the frame of a document whose
// pages are all excluded; the PreCompile date of a page whose build throws; the unattended
// run's exit code; the RTF read back through LibreOffice.

#include "DocFixture.h"

#include "common/mz_IniFuncs.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/richtext/formats/RVRtfWriter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::test;

namespace {

// Red grows with x and green with y, so the content varies over the whole picture. The integer
// division stays just below 255: at a width of 300 the last column gets 299 * 255 / 300 = 254.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return image;
}

// A table of one row: cols cells of the text, automatic width.
std::unique_ptr<RVTable> TextTable(const std::shared_ptr<RVStyle> &sheet, int cols, const QString &text)
{
    // Callers pass the style sheet of the document that will take the table, so style 0 in the
    // cells means the same as style 0 around them.
    auto table = std::make_unique<RVTable>(1, cols, sheet);
    for (int c = 0; c < cols; ++c)
        table->Cell(0, c)->Doc.AddNL(text, 0, 0);
    return table;
}

// Returns what the program wrote to standard output. The exit code and the error output are not
// looked at, so a tool that cannot be started gives an empty string and shows up in the
// expectations on its text.
QString RunTool(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// These tests work on real image files: Save writes them to the project's Images folder,
// PicturePage puts controls naming them on page 2, and after a compile Pictures and PictureOf look
// up what became of them in body.
class DocPicturesTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        OpenDocProject({{2, 0, "T", "Pictures", "x"}});
        images = host.ini.CurrentProjectDataPath + QStringLiteral("Images");
        QDir().mkpath(images);
        // The controls carry bare file names, so the shared images folder must be the one Save
        // writes to.
        host.ini.DirSharedImages = images;
    }
    // Width and height are the shown size and may differ from the size of the file. Both are
    // always set here; a test that needs a control without a shown size has to build it itself.
    static std::unique_ptr<RVControl> HotImage(const QString &name, int w, int h, int helpContext = 0)
    {
        auto c = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
        c->SetProperty(QStringLiteral("ImageName"), name);
        c->SetProperty(QStringLiteral("Width"), w);
        c->SetProperty(QStringLiteral("Height"), h);
        c->SetProperty(QStringLiteral("HelpContext"), helpContext);
        return c;
    }
    // Without a format Qt picks one from the file suffix. The name is simply appended to the
    // folder, so a name starting with ../ is written outside it, which one test uses on purpose. A
    // failed save is reported but does not end the test, because ASSERT cannot be used in a
    // function that returns a value.
    QString Save(const QString &name, const QImage &image, const char *format = nullptr)
    {
        const QString path = images + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(path, format, 90));
        return path;
    }
    // One page whose text is a line per picture: (file, shown width, shown height, resized flag).
    struct Shown {
        QString file;
        int w, h;
        int helpContext = 0;
    };
    // The text line comes first and each control gets a paragraph of its own, so the pictures keep
    // the order of the vector. The previous content of page 2 is replaced.
    void PicturePage(const std::vector<Shown> &pictures)
    {
        RVDocument page;
        page.AddNL(QStringLiteral("Pictures follow"), 0, 0);
        for (const Shown &s : pictures)
            page.AddControl(s.file, HotImage(s.file, s.w, s.h, s.helpContext), 0);
        SetPageBlob(2, PageBlob(page));
    }
    // The body's pictures in order, by the file name they carry.
    std::vector<const RVItem *> Pictures() const
    {
        // The pointers lead into body and are good only until the next compile or another change
        // to its items. Pictures inside table cells are not listed, as only the items of the body
        // itself are visited.
        std::vector<const RVItem *> out;
        for (const RVItem &item : body.Items())
            if (item.StyleNo == rvsPicture)
                out.push_back(&item);
        return out;
    }
    const RVItem *PictureOf(const QString &file) const
    {
        // The slash is part of the comparison so that a name matches as a whole: hot.png must not
        // find shot.png. The result is null if no picture carries the name.
        for (const RVItem *p : Pictures())
            if (p->Text.endsWith(QLatin1Char('/') + file))
                return p;
        return nullptr;
    }
    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString images;
};

// The width is asked for by item number. Item 0 is text, item 1 the table of fixed width, item 2
// the automatic one, and item 3 lies past the end; the first and the last must both answer -1.
TEST(DocTablePrint, PaginationReportsTheLaidOutWidthOfATable)
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("before"), 0, 0);
    auto fixed = TextTable(doc.StylePtr(), 2, QStringLiteral("a"));
    fixed->BestWidth = 300;
    doc.AddTable(std::move(fixed), 0);
    doc.AddTable(TextTable(doc.StylePtr(), 3, QString(40, QLatin1Char('w')) + QStringLiteral(" words that fill the line")), 0);
    RVPrint print;
    EXPECT_EQ(print.TableLaidOutWidth(1), -1) << "nothing before a pagination";
    print.AssignSource(doc);
    print.FormatPages();
    EXPECT_EQ(print.TableLaidOutWidth(0), -1) << "a text item is no table";
    EXPECT_NEAR(print.TableLaidOutWidth(1), 300, 2);
    // Twice the resolution gives twice the pixels, so 300 at the default of 96 dpi becomes 600 at
    // 192, and the tolerance doubles with it.
    EXPECT_NEAR(print.TableLaidOutWidth(1, 192), 600, 4) << "in pixels of another resolution";
    EXPECT_NEAR(print.TableLaidOutWidth(2), print.PrintRect().width(), 2) << "an automatic table full of text takes the line";
    EXPECT_EQ(print.TableLaidOutWidth(3), -1);

    // A picture wider than the line widens its automatic table beyond the page.
    RVDocument pictured;
    auto wide = TextTable(pictured.StylePtr(), 2, QStringLiteral("w"));
    wide->Cell(0, 1)->Doc.AddPicture(QStringLiteral("p"), RVPicture::FromImage(Gradient(900, 40)), 0);
    pictured.AddTable(std::move(wide), 0);
    // The same print object takes a second document. Item 0 answered -1 for the first one and is a
    // table now, so the widths must come from the new pagination.
    print.AssignSource(pictured);
    print.FormatPages();
    EXPECT_GT(print.TableLaidOutWidth(0), 900);
}

// The table of 200 pixels fits and must keep its width, while the one holding a picture of 900
// pixels must be set to -100, the full width given as a percentage. Both formats have to follow
// the same rule.
TEST_F(DocPicturesTest, TablesWiderThanThePageLessAHundredGetTheFullWidth)
{
    RVDocument page;
    page.AddNL(QStringLiteral("Tables"), 0, 0);
    auto narrow = TextTable(page.StylePtr(), 2, QStringLiteral("n"));
    narrow->BestWidth = 200;
    page.AddTable(std::move(narrow), 0);
    // Automatic width and no cell width, but a picture makes it wider than the page: only
    // the layout knows how wide it is.
    auto wide = TextTable(page.StylePtr(), 2, QStringLiteral("w"));
    wide->Cell(0, 1)->Doc.AddPicture(QStringLiteral("p"), RVPicture::FromImage(Gradient(900, 40)), 0);
    page.AddTable(std::move(wide), 0);
    SetPageBlob(2, PageBlob(page));
    for (bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "PDF" : "RTF");
        pdf ? CompilePdf() : CompileRtf();
        std::vector<int> widths;
        // The widths are gathered in document order, so the expected vector also checks that no
        // table was lost, added or moved.
        for (const RVItem &item : body.Items())
            if (item.Table)
                widths.push_back(item.Table->BestWidth);
        EXPECT_EQ(widths, (std::vector<int>{200, -100}));
    }
}

TEST_F(DocPicturesTest, ATableWidenedByThePictureOfItsCellGetsTheFullWidth)
{
    // The picture control has no shown size: laid out as the control it is small, and the
    // table fits; the first round makes it the picture at its own size, wider than the
    // page, and the next round must lay the table out again rather than remember it fitted.
    WriteIniString(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("PDFDoNotResizeImages"), QStringLiteral("1"));
    // This call comes first because the page width read on the next line is the one it works out
    // for the given size and orientation.
    compileHost->GetPDFPageWidth(PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION);
    // The picture is made 200 pixels wider than the page whatever the page size is, so the table
    // cannot fit once the picture has its own size. The preference set above keeps the picture
    // from being shrunk to fit.
    const int width = compileHost->I_PDF_PAGE_WIDTH + 200;
    Save(QStringLiteral("banner.jpg"), Gradient(width, 60));
    RVDocument page;
    page.AddNL(QStringLiteral("A pictured table"), 0, 0);
    auto table = TextTable(page.StylePtr(), 2, QStringLiteral("cell"));
    // HotImage would set a width and a height, and this case depends on both being absent.
    auto control = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    control->SetProperty(QStringLiteral("ImageName"), QStringLiteral("banner.jpg"));
    table->Cell(0, 1)->Doc.AddControl(QStringLiteral("banner"), std::move(control), 0);
    page.AddTable(std::move(table), 0);
    SetPageBlob(2, PageBlob(page));
    CompilePdf();
    const RVItem *tableItem = nullptr;
    for (const RVItem &item : body.Items())
        if (item.Table)
            tableItem = &item;
    ASSERT_TRUE(tableItem);
    const RVDocument &cell = tableItem->Table->Cell(0, 1)->Doc;
    // The cell must hold its text and one picture, which shows that the control was replaced and
    // not joined by the picture.
    ASSERT_EQ(cell.ItemCount(), 2);
    EXPECT_EQ(cell.GetItem(1).StyleNo, rvsPicture);
    EXPECT_EQ(cell.GetItem(1).Picture.Image().width(), width) << "the picture keeps its size";
    EXPECT_EQ(tableItem->Table->BestWidth, -100);
}

// The markers are more than the loop check of the walk lets through. The walk has to stop with a
// log entry, yet the page must still arrive with the text behind the markers and without any
// control left in it.
TEST_F(DocPicturesTest, ThreeThousandAndOneBookmarksEndTheWalkAndThePageHasNoMarkers)
{
    RVDocument page;
    page.AddNL(QStringLiteral("Marked page"), 0, 0);
    for (int i = 0; i < 3001; ++i)
        page.AddControl(QStringLiteral("b"), RVControlRegistry::Instance().Create(QStringLiteral("TRzToolButton")), -1);
    page.AddNL(QStringLiteral("after the bookmarks"), 0, 0);
    SetPageBlob(2, PageBlob(page));
    LogCapture log;
    CompilePdf();
    EXPECT_TRUE(log.Contains(QStringLiteral("iLoopCheck in ProcessAllControls exceeded")));
    EXPECT_NE(ItemWithText(QStringLiteral("after the bookmarks")), -1);
    // ASSERT ends the test at the first marker found; with EXPECT a failure could be reported
    // thousands of times.
    for (const RVItem &item : body.Items())
        ASSERT_NE(item.StyleNo, rvsControl) << "a marker reached the output";
}

// One page holds seven pictures, each taking a different way: fitted to the page, passed through
// unchanged, turned into a bitmap, resampled to the shown size, or dropped for one of three
// reasons. A second compile then turns the fitting off.
TEST_F(DocPicturesTest, PdfPicturesFitTheirSizesAndFormats)
{
    compileHost->GetPDFPageWidth(PDF_PAGE_SIZE, PDF_PAGE_ORIENTATION);
    const int fit = compileHost->I_PDF_PAGE_WIDTH - 100; // "Reduce width by" not set
    // The fixed sizes below, up to 120 pixels wide, must lie well inside the limit, or they would
    // be fitted too and the checks on them would mean something else.
    ASSERT_GT(fit, 200);
    Save(QStringLiteral("wide.png"), Gradient(fit + 150, 200));
    const QString natural = Save(QStringLiteral("natural.jpg"), Gradient(120, 80));
    Save(QStringLiteral("small.png"), Gradient(90, 60));
    // The file is wider than the page but is shown at 100 by 30, so it tells whether the shown
    // size or the file size decides about fitting.
    Save(QStringLiteral("shown.jpg"), Gradient(fit + 300, 300));
    // Opening for writing creates the file, and the temporary object closes it at once, which
    // leaves a file of zero bytes.
    QFile(images + QStringLiteral("/empty.png")).open(QIODevice::WriteOnly);
    // This file does exist, beside the Images folder, so it can only be skipped because of where
    // it lies.
    Save(QStringLiteral("../outside.png"), Gradient(40, 40));
    PicturePage({{QStringLiteral("wide.png"), fit + 150, 200},
                 {QStringLiteral("natural.jpg"), 120, 80},
                 {QStringLiteral("small.png"), 90, 60},
                 {QStringLiteral("shown.jpg"), 100, 30},
                 {QStringLiteral("empty.png"), 10, 10},
                 {QStringLiteral("gone.png"), 10, 10},
                 {QStringLiteral("../outside.png"), 40, 40}});
    {
        LogCapture log;
        CompilePdf();
        EXPECT_TRUE(log.Contains(QStringLiteral("    Making it fit page width. Image Width=%1").arg(fit + 150)));
        EXPECT_TRUE(log.Contains(QStringLiteral("FileSizeEx = 0 - dodgy graphic, deleting!")));
        EXPECT_TRUE(log.Contains(QStringLiteral("    Image does not exist, skipping: ") + images + QStringLiteral("/gone.png")));
        // The two entries are gone.png and ../outside.png. The empty file is not among them, since
        // it is found and then rejected with the message about its size.
        EXPECT_EQ(log.Lines().filter(QStringLiteral("    Image does not exist, skipping: ")).size(), 2)
            << "a name that leaves the images folder counts as missing";
    }
    ASSERT_EQ(Pictures().size(), 4u) << "the empty, missing and outside pictures are gone";
    const RVItem *wide = PictureOf(QStringLiteral("wide.png"));
    ASSERT_TRUE(wide);
    // The height shrinks by the same factor as the width. If the limit were 600, the file would be
    // 750 wide and the height would become 200 * 600 / 750 = 160.
    EXPECT_EQ(wide->Picture.Image().size(), QSize(fit, int(std::lround(200.0 * fit / (fit + 150))))) << "exactly the width, proportions kept";
    const RVItem *jpeg = PictureOf(QStringLiteral("natural.jpg"));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->Picture.Format, QByteArray("jpeg"));
    // Comparing the bytes and not just the size shows that the JPEG was not decoded and compressed
    // again, which would cost quality.
    EXPECT_EQ(jpeg->Picture.Data, FileBytes(natural)) << "a JPEG at its natural size goes in as loaded";
    const RVItem *png = PictureOf(QStringLiteral("small.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Picture.Format, QByteArray("bmp")) << "a PNG always as a bitmap";
    EXPECT_EQ(png->Picture.Image().size(), QSize(90, 60));
    const RVItem *shown = PictureOf(QStringLiteral("shown.jpg"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Picture.Image().size(), QSize(100, 30)) << "resampled to its shown size and not fitted";

    WriteIniString(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("PDFDoNotResizeImages"), QStringLiteral("1"));
    {
        // The second compile gets a capture of its own, because the first one did log the message
        // that must be absent here.
        LogCapture log;
        CompilePdf();
        EXPECT_FALSE(log.Contains(QStringLiteral("Making it fit page width")));
    }
    ASSERT_TRUE(PictureOf(QStringLiteral("wide.png")));
    EXPECT_EQ(PictureOf(QStringLiteral("wide.png"))->Picture.Image().width(), fit + 150) << "keeps its size";
    EXPECT_EQ(PictureOf(QStringLiteral("shown.jpg"))->Picture.Image().size(), QSize(100, 30)) << "a shown size still counts";
}

// The RTF output treats a bad picture differently from the PDF output: it is replaced by the
// ImageNotFound bitmap and not dropped. With external images nothing is embedded, and each picture
// becomes a field that names its file.
TEST_F(DocPicturesTest, RtfPicturesEmbeddedOrExternal)
{
    QDir().mkpath(host.ini.DirTemplates + QStringLiteral("/Images"));
    const QString notFound = host.ini.DirTemplates + QStringLiteral("/Images/ImageNotFound.bmp");
    ASSERT_TRUE(Gradient(32, 32).save(notFound, "BMP"));
    Save(QStringLiteral("shot.png"), Gradient(300, 150));
    const QString good = Save(QStringLiteral("good.jpg"), Gradient(200, 100));
    {
        QFile truncated(images + QStringLiteral("/cut.jpg"));
        ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
        // The first 120 bytes of a good JPEG make a file that exists and is not empty but cannot
        // be decoded, so a check for existence or size alone would let it through.
        truncated.write(FileBytes(good).left(120));
    }
    PicturePage({{QStringLiteral("shot.png"), 150, 75},
                 {QStringLiteral("gone.jpg"), 50, 50},
                 {QStringLiteral("cut.jpg"), 50, 50},
                 {QStringLiteral("../../escape.jpg"), 50, 50}});
    dialog->xbxExternalImages->setChecked(false);
    CompileRtf();
    const std::vector<const RVItem *> pictures = Pictures();
    // All four stay, in page order, so the indexes below match the list given to PicturePage.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0]->Picture.Format, QByteArray("jpeg")) << "a PNG goes in as a JPEG";
    EXPECT_EQ(pictures[0]->Picture.Image().width(), 150) << "at its shown width";
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(pictures[size_t(i)]->Text, notFound) << "missing, truncated or outside: " << i;
        // The replacement keeps its own 32 by 32 pixels; the shown size of 50 by 50 is not applied
        // to it.
        EXPECT_EQ(pictures[size_t(i)]->Picture.Image().size(), QSize(32, 32));
    }
    // No intermediate picture file may be left in the output folder after the compile.
    EXPECT_FALSE(QFile::exists(host.ini.DirDoc + QStringLiteral("/Temp.bmp")));
    EXPECT_FALSE(QFile::exists(host.ini.DirDoc + QStringLiteral("/Temp.jpg")));

    dialog->xbxExternalImages->setChecked(true);
    CompileRtf();
    EXPECT_TRUE(Pictures().empty());
    const int field = ItemWithText(QStringLiteral("INCLUDEPICTURE"));
    ASSERT_NE(field, -1);
    // The switches of the field carry two backslashes in the text, because a backslash that
    // belongs to the field instruction has to be escaped in RTF. The result group is empty, so the
    // reader has to load the picture itself.
    EXPECT_EQ(body.GetItemText(field), QStringLiteral("\\plain{\\field{\\*\\fldinst{ INCLUDEPICTURE \"") + images +
                                           QStringLiteral("/shot.png\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {}}}"));
    // The item must be marked as RTF code; as ordinary text its braces and backslashes would be
    // escaped and the reader would show the field as words.
    EXPECT_EQ(body.Style().TextStyles[body.GetItemStyle(field)].Options, rvteoRTFCode);
    EXPECT_EQ(Texts().filter(QStringLiteral("INCLUDEPICTURE")).size(), 4) << "the file is not checked";
}

// With its only topic excluded from both formats, the compile must still succeed and write covers,
// foreword, contents and index, in order.
TEST_F(DocPicturesTest, EveryPageExcludedStillGivesTheFrame)
{
    auto blob = [](const QString &text) {
        RVDocument d;
        d.AddNL(text, 0, 0);
        return RVStream::SaveRVF(d);
    };
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 1, IncludeForewordPage = 1, IncludeBackCover = 1, "
                                    "IncludeTOC = 1, TOCTitle = 'Contents heading', IncludeIndex = 1, KTitle = 'Index heading', "
                                    "FrontCover = :F, Foreword = :W, BackCover = :B"),
                     {{QStringLiteral("F"), blob(QStringLiteral("Front cover text"))},
                      {QStringLiteral("W"), blob(QStringLiteral("Foreword text"))},
                      {QStringLiteral("B"), blob(QStringLiteral("Back cover text"))}});
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludePDF = 1, ExcludeRTF = 1"));
    dmod->dsDoc.Requery();
    for (bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "PDF" : "RTF");
        ASSERT_TRUE(pdf ? CompilePdf() : CompileRtf());
        EXPECT_EQ(ItemWithText(QStringLiteral("Pictures")), -1) << "the page stayed out";
        QString text;
        if (pdf) {
            // The PDF has to be turned into text by a tool, while the RTF can be searched
            // directly: its plain words stand in the file as they are, and Latin-1 maps each byte
            // to one character.
            text = RunTool(QStringLiteral("pdftotext"), {host.ini.DirPDF + QStringLiteral("/Manual.pdf"), QStringLiteral("-")});
        } else {
            QFile f(host.ini.DirDoc + QStringLiteral("/Manual.rtf"));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            text = QString::fromLatin1(f.readAll());
        }
        QStringList order;
        if (!text.contains(QLatin1String("Front cover text")))
            ADD_FAILURE() << text.toStdString();
        for (const char *part : {"Front cover text", "Foreword text", "Contents heading", "Index heading", "Back cover text"})
            EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
        // A missing text has index -1 and would pass as coming first, so these comparisons count
        // only together with the presence checks above.
        EXPECT_LT(text.indexOf(QStringLiteral("Front cover text")), text.indexOf(QStringLiteral("Contents heading")));
        EXPECT_LT(text.indexOf(QStringLiteral("Index heading")), text.indexOf(QStringLiteral("Back cover text")));
    }
}

// The first compile stores a blob and a date for each page. Page 3 is then changed so that its
// build fails, and the second compile must leave both stored values alone; a new date would make
// the stale blob look current.
TEST_F(DocPicturesTest, APageWhoseBuildThrowsKeepsItsOldDate)
{
    OpenDocProject({{2, 0, "T", "Setup", "setup text"}, {3, 0, "T", "Usage", "usage text"}});
    dmod->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Use) VALUES (7, 1)"));
    dmod->dsConditions.Requery();
    // With this option a page that did not change is taken from its stored blob, which the last
    // check relies on for page 2.
    dialog->xbxPDFOptimize->setChecked(true);
    ASSERT_TRUE(CompilePdf());
    const QString before = StoredDate(3, "PDFModified");
    const QString blobBefore = StoredDate(3, "PDF");
    // A missing date would also be equal before and after, so the test makes sure that the first
    // compile stored one.
    ASSERT_NE(before, QStringLiteral("<null>"));
    // Page 3 changes and now holds a condition marker; reading its condition throws (the
    // table lost the column), so the object walk fails and the page is not added.
    RVDocument page;
    page.AddNL(QStringLiteral("changed usage"), 0, 0);
    page.AddControl(QStringLiteral("c"),
                    [] {
                        auto c = RVControlRegistry::Instance().Create(QStringLiteral("TCondition"));
                        c->SetProperty(QStringLiteral("Caption"), QStringLiteral("7"));
                        c->SetProperty(QStringLiteral("Hint"), QStringLiteral("IF"));
                        return c;
                    }(),
                    -1);
    SetPageBlob(3, PageBlob(page));
    Touch(3);
    // The renaming comes after the first compile, which needs the column, and the dataset is read
    // again so that it no longer offers the old name.
    dmod->db.Execute(QStringLiteral("ALTER TABLE Conditions RENAME COLUMN Use TO Used"));
    dmod->dsConditions.Requery();
    {
        AnswererScope answers;
        // The failed read also raises a message box that mentions the column. It is answered here,
        // as the compile would otherwise wait for a person.
        answers->ExpectBox(QStringLiteral("Use"), MB_OK);
        LogCapture log;
        CompilePdf();
        EXPECT_TRUE(log.Contains(QStringLiteral("ProcessAllControls exception: ")));
    }
    EXPECT_EQ(StoredDate(3, "PDFModified"), before) << "the next compile builds it again";
    EXPECT_EQ(StoredDate(3, "PDF"), blobBefore);
    EXPECT_EQ(ItemWithText(QStringLiteral("changed usage")), -1);
    EXPECT_NE(ItemWithText(QStringLiteral("setup text")), -1) << "the unchanged page comes from its stored blob";
}

// The program run on an INI file, as a script runs it.
TEST(DocUnattended, TheExitCodeSaysWhetherTheOutputWasWritten)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString program = bin + QStringLiteral("/quorvane");
    const QString sample = bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    if (!QFile::exists(program) || !QFile::exists(sample))
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir dir;
    const QString project = dir.path() + QStringLiteral("/w/Welcome.mdb");
    QDir().mkpath(dir.path() + QStringLiteral("/w"));
    ASSERT_TRUE(QFile::copy(sample, project));
    // QFile::copy takes over the permissions of the source, so a read-only sample would give a
    // project that cannot be written.
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct Case {
        const char *what;
        QByteArray ini;
        QString output; // the file that must exist after a run that exits 0
        bool ok;
    };
    const QString w = dir.path() + QStringLiteral("/w/");
    // Each fragment continues the Compile Options section and may open further sections. The
    // second case shows that the suffix of a given name is replaced, as Manual.v2 becomes
    // Manual.rtf; the third must be refused because its name leads out of the PDF folder.
    const Case cases[] = {
        {"pdf", "FormatToCompileTo=pdf\r\n", w + QStringLiteral("PDF/Welcome.pdf"), true},
        {"rtf", "FormatToCompileTo=rtf\r\n[RTF Options]\r\nFileName=Manual.v2\r\n", w + QStringLiteral("Documents/Manual.rtf"), true},
        {"pdf whose name leaves its folder", "FormatToCompileTo=pdf\r\n[PDF Options]\r\nFileName=../evil\r\n", w + QStringLiteral("evil.pdf"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one project folder, so the output of an earlier run is removed or it
        // could stand in for a file the current run failed to write.
        QDir(w + QStringLiteral("PDF")).removeRecursively();
        QDir(w + QStringLiteral("Documents")).removeRecursively();
        const QString ini = dir.path() + QStringLiteral("/run.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The order matters: the fragment must directly follow the first section heading, and the
        // Project heading must come after it to end whatever section the fragment opened last.
        f.write("[Compile Options]\r\n" + c.ini + "[Project]\r\nProjectFileName=" + project.toUtf8() + "\r\n");
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(dir.path() + QStringLiteral("/home"));
        // A home of its own keeps the run apart from the settings of the person running the tests,
        // and the offscreen platform lets it start without a display.
        env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, {ini});
        ASSERT_TRUE(p.waitForFinished(180000)) << "the run waited for a person";
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (c.ok) {
            EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(QFile::exists(c.output)) << out.toStdString();
        } else {
            EXPECT_NE(p.exitCode(), 0) << out.toStdString();
            EXPECT_FALSE(QFile::exists(c.output));
            EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/w/evil.pdf")));
        }
    }
}

// A processed page with a PNG, a resized JPEG, an external picture and a table, written
// with the RTF writer and the two groups, read by LibreOffice into a PDF.
TEST_F(DocPicturesTest, LibreOfficeShowsThePicturesTheHeaderAndThePageNumbers)
{
    // Replaces the project opened by SetUp, since two pages are needed to see the page numbers
    // change.
    OpenDocProject({{2, 0, "T", "Pictures", "x"}, {3, 0, "T", "Second", "second page text"}});
    host.SetProjectProperty(42, QStringLiteral("Yes")); // each topic on a page of its own
    host.ini.DirSharedImages = images;
    Save(QStringLiteral("shot.png"), Gradient(300, 150));
    Save(QStringLiteral("photo.jpg"), Gradient(400, 200));
    // LibreOffice finds a linked picture by a path of Latin letters only (the project's
    // folder here holds Cyrillic): the external one lies in a folder of its own.
    QTemporaryDir latin(QStringLiteral("/tmp/qvext-XXXXXX"));
    const QString external = latin.path() + QStringLiteral("/ext.png");
    ASSERT_TRUE(Gradient(120, 60).save(external));
    // The same picture is also put in the shared folder, so that the first compile can embed it
    // under the name the page uses.
    ASSERT_TRUE(QFile::copy(external, images + QStringLiteral("/ext.png")));
    RVDocument page;
    page.AddNL(QStringLiteral("Pictures follow"), 0, 0);
    page.AddControl(QStringLiteral("shot.png"), HotImage(QStringLiteral("shot.png"), 300, 150), 0);
    page.AddControl(QStringLiteral("photo.jpg"), HotImage(QStringLiteral("photo.jpg"), 160, 80, 1), 0);
    page.AddTable(TextTable(page.StylePtr(), 2, QStringLiteral("cell text")), 0);
    SetPageBlob(2, PageBlob(page));
    RVDocument second;
    second.AddNL(QStringLiteral("second page text"), 0, 0);
    second.AddControl(QStringLiteral("ext.png"), HotImage(QStringLiteral("ext.png"), 120, 60), 0);
    SetPageBlob(3, PageBlob(second));
    RVDocument header;
    header.AddNL(QStringLiteral("Manual header C:\\{x}"), 0, 0);
    QByteArray zipped;
    CompressStreamVar(RVStream::SaveRVF(header), zipped);
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludePageNumbers = 1, PNShowInHeader = 0, PNSize = 10, "
                                    "PageNumberFormat = 'Page [PAGE_NO] of [PAGE_TOTAL]', Header = :H"),
                     {{QStringLiteral("H"), zipped}});
    DocumentationRowChanged();
    QString groups;
    // Copies the assembled document and the two groups out of the compile and then sets Stopped,
    // because the test writes the RTF itself further down. DetachStyle parts the copy from the
    // style sheet of the compile, which is held by a shared pointer.
    DocumentsOf(*dialog).OnAssembled = [&](DocCompileState &st) {
        body = st.rvAll;
        body.DetachStyle();
        groups = st.RtfHeaderGroup + st.RtfFooterGroup;
        st.Stopped = true;
    };
    dialog->xbxExternalImages->setChecked(false);
    CompileRtf();
    // The next compile overwrites body, so the embedded version is set aside first.
    RVDocument embedded = body;
    embedded.DetachStyle();
    dialog->xbxExternalImages->setChecked(true);
    // The field takes its path from this folder, so it is switched to the one with Latin letters
    // before the external compile.
    host.ini.DirSharedImages = latin.path();
    CompileRtf();
    // The search includes the whole path, so it finds the field of ext.png and not that of another
    // picture.
    const int field = ItemWithText(QStringLiteral("INCLUDEPICTURE \"") + external);
    ASSERT_NE(field, -1);
    const QString fieldText = body.GetItemText(field);
    // The embedded compile's document, its third picture stored externally.
    body = embedded;
    const RVItem *ext = PictureOf(QStringLiteral("ext.png"));
    ASSERT_TRUE(ext);
    ASSERT_EQ(Pictures().size(), 3u);
    // PictureOf gives a const pointer into the items, so its distance from the first item serves
    // as the index for reaching the same item for writing. Nothing may be added or removed in
    // between.
    RVItem &slot = body.Items()[size_t(ext - body.Items().data())];
    // The new item is built completely before the old one is overwritten, as it takes its
    // paragraph number and paragraph start from the old one. The style makes the writer put the
    // field out as code.
    RVItem replacement = RVItem::MakeText(fieldText, RtfCodeStyle(body.Style()), slot.ParaNo, slot.ParaStart);
    slot = std::move(replacement);
    ASSERT_FALSE(groups.isEmpty());

    QTemporaryDir out;
    const QString rtf = out.path() + QStringLiteral("/Real.rtf");
    RVRtfSaveOptions options;
    // The writer asks for extra text at several areas. The groups belong in the document area
    // only, and the other areas are left as they are.
    options.OnSaveRTFExtra = [&](RVRtfSaveArea area, QString &text) {
        if (area == rvrtfsaDocument)
            text = groups;
    };
    RVRtfWriter::SaveRTF(body, rtf, options);
    QProcess lo;
    // A profile inside the temporary folder keeps this run apart from the user's own LibreOffice
    // settings and from an instance that is already open.
    lo.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + out.path() + QStringLiteral("/profile"),
                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                         QStringLiteral("--outdir"), out.path(), rtf});
    ASSERT_TRUE(lo.waitForFinished(240000)) << "LibreOffice did not finish";
    const QString pdf = out.path() + QStringLiteral("/Real.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << lo.readAllStandardError().toStdString();

    // page num type width height ...: the pictures at their shown pixel sizes.
    QList<QSize> sizes;
    // The first two lines of the listing are the headings and are skipped. Columns 3 and 4 hold
    // width and height, and the type in column 2 filters out masks, which are listed beside their
    // pictures.
    for (const QString &line : RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n')).mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() > 4 && f[2] == QLatin1String("image"))
            sizes << QSize(f[3].toInt(), f[4].toInt());
    }
    // The three sizes differ, so each stands for one picture: the PNG, the JPEG reduced from 400
    // by 200, and the linked file.
    for (const QSize &shown : {QSize(300, 150), QSize(160, 80), QSize(120, 60)})
        EXPECT_TRUE(sizes.contains(shown)) << shown.width() << "x" << shown.height() << " among " << sizes.size() << " pictures: "
                                           << RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).toStdString();

    // pdftotext ends a page with a form feed, so the split leaves an empty part after the last
    // page, and the count is checked only as a minimum.
    const QStringList pages = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Manual header C:\\{x}"))) << pages[0].toStdString();
    // The RTF stores 1 as the result of both number fields, so a total of 2 can only appear if
    // LibreOffice worked the fields out itself.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 2"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 of 2"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("cell text")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("second page text")));

    // Renders to look at, kept where QV_DOC_RENDERS names a folder.
    const QString keep = qEnvironmentVariable("QV_DOC_RENDERS");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf, keep + QStringLiteral("/real")});
        QFile::copy(pdf, keep + QStringLiteral("/Real.pdf"));
    }
}
