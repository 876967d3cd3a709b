// The printed-document driver: unattended options, the preparation, paper, the PreCompile
// cache, exclusion, cancel and errors.

#include "DocFixture.h"

#include <QLabel>
#include <QTimer>

using namespace qv;
using namespace qv::test;

// The second call must return the same index as the first, so repeated compiles on one sheet do
// not keep adding styles.
TEST(DocHelpers, RtfCodeStyleIsFoundOrAdded)
{
    RVStyle sheet = RVStyle::MakeScrollSheet();
    const int added = RtfCodeStyle(sheet);
    EXPECT_EQ(sheet.TextStyles[added].Options, rvteoRTFCode);
    EXPECT_EQ(RtfCodeStyle(sheet), added) << "found the second time";
}

// Gives each test an open project with three pages: chapter 1 and, below it, page 2 with "Setup
// text" and page 3 with "Usage text". The tests refer to these IDs and texts directly, and the
// counts they expect from the log depend on there being three pages.
class DocDriverTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        OpenDocProject({{1, 0, "H", "Chapter", ""}, {2, 1, "T", "Setup", "Setup text"}, {3, 1, "T", "Usage", "Usage text"}});
    }
    // The file name is fixed and opening for writing truncates, so each call replaces the INI of
    // the call before. The text is flushed when f is destroyed on return.
    QString WriteIni(const QString &text)
    {
        const QString file = Dir() + QStringLiteral("/run.ini");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return file;
    }
};

TEST_F(DocDriverTest, UnattendedOptionsReachTheDialog)
{
    dialog->CommandLineIniFile = WriteIni(QStringLiteral("[RTF Options]\nFileName=Manual.v2\nIncludePageNumbersInHeader=Y\n"
                                                         "[PDF Options]\nTitle=My. Manual v2.0\nFileName=Book.pdf\n"));
    // Starts from unchecked, so the check after the compile proves that the INI's Y switched the
    // group on.
    dialog->grpIncludePageNumbers->setChecked(false);
    CompilePdf();
    // File names lose what follows the dot, "Manual.v2" becoming "Manual" and "Book.pdf" becoming
    // "Book", whereas the title below keeps its dots.
    EXPECT_EQ(dialog->fldDocFileName->text(), QStringLiteral("Manual"));
    EXPECT_TRUE(dialog->grpIncludePageNumbers->isChecked());
    EXPECT_TRUE(dialog->cbxPNHeader->isChecked());
    EXPECT_EQ(dialog->fldPDFTitle->text(), QStringLiteral("My. Manual v2.0")) << "the title is taken whole";
    EXPECT_EQ(dialog->fldPDFFilename->text(), QStringLiteral("Book"));

    dialog->CommandLineIniFile = WriteIni(QStringLiteral("[RTF Options]\nFileName=Other\n"));
    dialog->grpIncludePageNumbers->setChecked(true);
    CompileRtf();
    // The document's page numbers come from this group: a file that names neither key keeps them.
    EXPECT_TRUE(dialog->grpIncludePageNumbers->isChecked()) << "both keys missing keep the project's page numbers";
    // The group is still checked from the previous compile, so only the N in this file can clear
    // it.
    dialog->CommandLineIniFile = WriteIni(QStringLiteral("[RTF Options]\nIncludePageNumbersInHeader=N\n"));
    CompileRtf();
    EXPECT_FALSE(dialog->grpIncludePageNumbers->isChecked()) << "a key given as N switches them off";
}

TEST_F(DocDriverTest, BadFileNamesAreRefused)
{
    // Covers an empty name, a drive prefix, a parent folder, a subfolder and a backslash. Both
    // kinds of slash are refused whatever the platform's own separator is.
    struct Case {
        const char *name;
        const char *message;
    } cases[] = {
        {"", "Please type in a file name"},
        {"C:x", "Your file name cannot contain a full path. Please type in just a file name."},
        {"../x", "Your file name cannot contain a full path"},
        {"sub/x", "Your file name cannot contain a full path"},
        {"a\\b", "Your file name cannot contain a full path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->fldPDFFilename->setText(QLatin1String(c.name));
        // The answer has to be queued before the compile, because the message box comes up while
        // CompilePdf is running.
        ScriptedAnswerer::Global().ExpectBox(QLatin1String(c.message), IDOK);
        EXPECT_FALSE(CompilePdf());
        ScriptedAnswerer::Global().VerifyAllUsed();
    }
    dialog->fldDocFileName->setText(QStringLiteral("../x"));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Your file name cannot contain a full path"), IDOK);
    EXPECT_FALSE(CompileRtf());
    // Had the name been accepted, "../x" would have put the file in the folder above DirDoc, so
    // that is where the test looks.
    EXPECT_FALSE(QFileInfo::exists(host.ini.DirDoc + QStringLiteral("/../x.rtf")));
    // An empty RTF name writes no file named ".rtf".
    dialog->fldDocFileName->setText(QString());
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Please type in a file name"), IDOK);
    EXPECT_FALSE(CompileRtf());
    EXPECT_FALSE(QFileInfo::exists(host.ini.DirDoc + QStringLiteral("/.rtf")));
}

TEST_F(DocDriverTest, AnOutputThatCannotBeDeletedStopsTheCompile)
{
    // A folder that bears the output's name and is not empty cannot be deleted as a file. That
    // brings about the failure without a second program holding the file open and without relying
    // on permissions.
    QDir().mkpath(host.ini.DirPDF + QStringLiteral("/Manual.pdf/inside"));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Please close your PDF file or ensure it is not read-only before compiling. Thank you."),
                                         IDOK);
    EXPECT_FALSE(CompilePdf());
    ScriptedAnswerer::Global().VerifyAllUsed();
    QDir().mkpath(host.ini.DirDoc + QStringLiteral("/Manual.rtf/inside"));
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Please close your RTF file"), IDOK);
    EXPECT_FALSE(CompileRtf());
}

TEST_F(DocDriverTest, APrintableCompileLeavesAnEarlierRtfAlone)
{
    QFile rtf(host.ini.DirDoc + QStringLiteral("/Manual.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1 old}");
    rtf.close();
    // This is the file that the printable compile does write. Its old content is a marker, so
    // replacement can be told from mere existence.
    QFile qvd(host.ini.DirDoc + QStringLiteral("/Manual.qvd"));
    ASSERT_TRUE(qvd.open(QIODevice::WriteOnly));
    qvd.write("old");
    qvd.close();
    CompileRtf(true);
    EXPECT_TRUE(QFileInfo::exists(rtf.fileName())) << "the printable document does not write the RTF";
    ASSERT_TRUE(qvd.open(QIODevice::ReadOnly));
    EXPECT_NE(qvd.readAll(), QByteArray("old")) << "its own earlier file is replaced";
}

TEST_F(DocDriverTest, PaperComesFromThePageSizeList)
{
    // The size is a number in the program's page size list, where 1 is Letter, 2 is A4 and 17 is
    // Envelope 9. Orientation 0 is portrait and 1 is landscape.
    struct Case {
        int size, orientation;
        QPageSize::PageSizeId expected;
        QPageLayout::Orientation layout;
    } cases[] = {
        {2, 0, QPageSize::A4, QPageLayout::Portrait},
        {17, 0, QPageSize::Envelope9, QPageLayout::Portrait},
        {1, 1, QPageSize::Letter, QPageLayout::Landscape},
    };
    // The paper as the preparation left it, before the output stage.
    QPageSize paper;
    QPageLayout::Orientation layout = QPageLayout::Portrait;
    // The callback runs within each CompilePdf call and overwrites the two locals, so they hold
    // the values of the latest compile. They are captured by reference, so no compile may use this
    // callback after the test has returned.
    DocumentsOf(*dialog).OnAssembled = [&](DocCompileState &st) {
        paper = st.RVPrint.PageSize();
        layout = st.RVPrint.Orientation();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        PDF_PAGE_SIZE = c.size;
        PDF_PAGE_ORIENTATION = c.orientation;
        CompilePdf();
        EXPECT_EQ(paper.id(), c.expected);
        EXPECT_EQ(layout, c.layout);
    }
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    EXPECT_NEAR(a4.width(), 210, 0.5);
    // Neither 0 nor 25 selects a size. Each round first compiles with 17, so the unknown number
    // must leave Envelope 9 in force, and the second round does not depend on the first.
    for (int unknown : {0, 25}) {
        PDF_PAGE_SIZE = 17;
        PDF_PAGE_ORIENTATION = 0;
        CompilePdf();
        PDF_PAGE_SIZE = unknown;
        CompilePdf();
        EXPECT_EQ(paper.id(), QPageSize::Envelope9) << unknown << " leaves the size";
    }
}

TEST_F(DocDriverTest, OptimisedCompilesTakeUnchangedPagesFromPreCompile)
{
    dialog->xbxPDFOptimize->setChecked(true);
    {
        // A separate block and capture for each compile keeps the counts of one from mixing with
        // those of the next.
        LogCapture log;
        CompilePdf();
        EXPECT_TRUE(log.Contains(QStringLiteral("  Could not find it!!! INSERTING")));
        EXPECT_FALSE(log.Contains(QStringLiteral("No need to reprocess")));
    }
    EXPECT_NE(StoredDate(2, "PDFModified"), QStringLiteral("<null>"));
    EXPECT_NE(StoredDate(2, "PDF"), QStringLiteral("<null>"));
    const QStringList first = Texts();
    {
        LogCapture log;
        CompilePdf();
        // All three pages are taken from the store, the chapter without text included.
        EXPECT_EQ(log.Lines().filter(QStringLiteral("No need to reprocess this page. Dates modified, match")).size(), 3);
    }
    EXPECT_EQ(Texts(), first) << "the stored pages give the same document";
    // With page 3 marked as changed, the next compile reuses 3 - 1 = 2 pages and builds one.
    Touch(3);
    {
        LogCapture log;
        CompilePdf();
        EXPECT_EQ(log.Lines().filter(QStringLiteral("No need to reprocess")).size(), 2) << "only the edited page is built";
        EXPECT_EQ(log.Lines().filter(QStringLiteral("BEGIN PDF LoadPageAndProcess")).size(), 1);
    }
}

TEST_F(DocDriverTest, APageThatIsNotAddedKeepsItsOldDate)
{
    dialog->xbxPDFOptimize->setChecked(true);
    CompilePdf();
    // The first compile has stored page 3 with its date; this value must survive the failed build
    // below.
    const QString before = StoredDate(3, "PDFModified");
    // The page changes and its build now fails: the old date stays, so the next
    // compile builds it again instead of taking the stale stored page.
    Touch(3);
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET PageType = 'X' WHERE ID = 3"));
    CompilePdf();
    EXPECT_EQ(StoredDate(3, "PDFModified"), before);
    EXPECT_EQ(ItemWithText(QStringLiteral("Usage text")), -1) << "another type is never added";
}

TEST_F(DocDriverTest, ExcludedPagesStayOut)
{
    // The two pages are excluded by different routes, page 2 by its ExcludePDF flag and page 3 by
    // its ImageIndex, and each route must write its own EXCLUDE line, which makes two.
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludePDF = 1 WHERE ID = 2"));
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ImageIndex = 46 WHERE ID = 3"));
    LogCapture log;
    CompilePdf();
    EXPECT_EQ(log.Lines().filter(QStringLiteral("    EXCLUDE")).size(), 2);
    EXPECT_EQ(ItemWithText(QStringLiteral("Setup text")), -1);
    EXPECT_EQ(ItemWithText(QStringLiteral("Usage text")), -1);
    // Page 2 comes back here because ExcludePDF has no say in an RTF compile.
    CompileRtf();
    EXPECT_NE(ItemWithText(QStringLiteral("Setup text")), -1) << "the RTF has its own flag";
}

TEST_F(DocDriverTest, CancelDuringAPageEndsTheCompileAndKeepsRvAll)
{
    // The RTF compile lets pending messages run at each status step: a timer presses
    // Cancel once the third page's status shows.
    bool pressed = false;
    // The compile blocks this thread, so Cancel can only be pressed from an event that the compile
    // itself lets through.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Waits for the status of page 3, so page 2 is already finished, and acts only once.
        if (!pressed && dialog->labStatus->text().contains(QLatin1String("Usage"))) {
            dialog->CancelRequested = true;
            pressed = true;
        }
    });
    // An interval of 0 makes the timer fire whenever pending events are processed, so the
    // short-lived status text is not missed.
    timer.start(0);
    EXPECT_FALSE(CompileRtf());
    timer.stop();
    // Without this check, a status text that never appeared would leave the cancel untested.
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(body.IsEmpty()) << "the output stage was not reached";
    const RVDocument &all = DocumentsOf(*dialog).rvAll;
    bool setupKept = false, usageAdded = false;
    // Searches all the items, because the place of a page's text depends on what is assembled
    // before it.
    for (int i = 0; i < all.ItemCount(); ++i) {
        setupKept = setupKept || all.GetItemText(i).contains(QLatin1String("Setup text"));
        usageAdded = usageAdded || all.GetItemText(i).contains(QLatin1String("Usage text"));
    }
    EXPECT_TRUE(setupKept) << "rvAll keeps what was assembled until the next compile";
    EXPECT_FALSE(usageAdded);
    // The pages built before the cancel keep what was built for the next compile; the
    // cancelled page has its row, with no date, so it is built next time.
    EXPECT_NE(StoredDate(2, "RTF"), QStringLiteral("<null>"));
    EXPECT_NE(StoredDate(2, "RTFModified"), QStringLiteral("<null>"));
    EXPECT_EQ(StoredDate(3, "RTFModified"), QStringLiteral("<null>"));
}
