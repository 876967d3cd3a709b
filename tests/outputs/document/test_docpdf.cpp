// The PDF output: contents and their page numbers, the outline, page numbers, the PDF
// settings with protection, links, fonts, the safety copy and a failed end of document,
// read back with poppler, qpdf and PoDoFo.

#include "DocFixture.h"
#include "LogCapture.h"
#include "common/qv_generic.h"
#include "outputs/qv_DocPdf.h"
#include "outputs/qv_PrintPages.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Process.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <podofo/podofo.h>

using namespace qv;
using namespace qv::test;

namespace {

// Compiles small books to a real Manual.pdf and judges the finished file from outside, by running
// command line tools on it and by walking its objects. The helpers in the namespace do the
// reading: Tool returns what a program printed on both channels as one string, and the text and
// page count helpers build on it, while Deref and Key carry the object lookups. The DocPdfTest
// tests follow one path: open a project, set the documentation row, properties and dialog,
// compile, read back. Settings stay in force between the compiles of a test, so later steps name
// only what changes. Two tests need no project and check list lookup and page number drawing
// directly.
QString Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// First and last page are the same number, so one page is read, and the final "-" sends its text
// to standard output for Tool to collect. Pages count from 1 here. The layout option keeps a title
// and its page number on one line, which the contents check relies on.
QString PageText(const QString &pdf, int page)
{
    return Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                              QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// Gives -1 when pdfinfo reports no page line, for instance because there is no readable PDF, so a
// check for a minimum number of pages fails cleanly.
int PageCount(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Tool(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One outline entry, taken out of the tree: level stands for its depth, with 0 at the top, and
// page counts from 0, with -1 for a destination that leads to no page.
struct Entry {
    QString title;
    int level = 0;
    int page = -1;
    int count = 0; // the /Count: positive open, negative closed, 0 without children
};

// Values in a PDF may stand in place or as a reference to another object. This follows one
// reference and passes null and direct values through unchanged.
const PoDoFo::PdfObject *Deref(PoDoFo::PdfMemDocument &doc, const PoDoFo::PdfObject *o)
{
    return o && o->IsReference() ? doc.GetObjects().GetObject(o->GetReference()) : o;
}

// Null, a value that is no dictionary and a missing key all give null, so lookups can be chained
// without a check at each step, as in Key(doc, Key(doc, item, "A"), "D").
const PoDoFo::PdfObject *Key(PoDoFo::PdfMemDocument &doc, const PoDoFo::PdfObject *o, const char *key)
{
    o = Deref(doc, o);
    if (!o || !o->IsDictionary())
        return nullptr;
    return Deref(doc, o->GetDictionary().GetKey(PoDoFo::PdfName(key)));
}

// An explicit destination is an array whose first element refers to the page object. The index is
// found by comparing that reference with the one of each page in turn, so it counts from 0.
int PageIndexOf(PoDoFo::PdfMemDocument &doc, const PoDoFo::PdfObject *dest)
{
    if (!dest || !dest->IsArray() || dest->GetArray().empty() || !dest->GetArray()[0].IsReference())
        return -1;
    for (int i = 0; i < doc.GetPageCount(); ++i)
        if (doc.GetPage(i)->GetObject()->Reference() == dest->GetArray()[0].GetReference())
            return i;
    return -1;
}

// Lists the outline in reading order, a parent directly before its children. Without an outline in
// the catalog the list is empty.
std::vector<Entry> Outline(const QString &pdf)
{
    PoDoFo::PdfMemDocument doc(QFile::encodeName(pdf).constData());
    std::vector<Entry> out;
    // A std::function rather than auto, because the lambda calls itself for the children.
    std::function<void(const PoDoFo::PdfObject *, int)> walk = [&](const PoDoFo::PdfObject *item, int level) {
        // Next leads through the entries of one level; First, further down, leads to the children
        // one level deeper.
        for (; item; item = Key(doc, item, "Next")) {
            Entry e;
            e.title = QString::fromStdString(Key(doc, item, "Title")->GetString().GetStringUtf8());
            e.level = level;
            // The entries carry their target in an action, so the destination is the D of the A
            // dictionary and not a Dest of the entry itself.
            e.page = PageIndexOf(doc, Key(doc, Key(doc, item, "A"), "D"));
            if (const PoDoFo::PdfObject *c = Key(doc, item, "Count"))
                e.count = int(c->GetNumber());
            out.push_back(e);
            walk(Key(doc, item, "First"), level + 1);
        }
    };
    if (const PoDoFo::PdfObject *outlines = Key(doc, doc.GetCatalog(), "Outlines"))
        walk(Key(doc, outlines, "First"), 0);
    return out;
}

// Reads a catalog setting whose value is a PDF name, such as PageMode. An absent key and a value
// of another kind both give an empty string.
QString CatalogName(const QString &pdf, const char *key)
{
    PoDoFo::PdfMemDocument doc(QFile::encodeName(pdf).constData());
    const PoDoFo::PdfObject *o = Key(doc, doc.GetCatalog(), key);
    return o && o->IsName() ? QString::fromStdString(o->GetName().GetName()) : QString();
}

} // namespace

// Adds to DocTest a record of the files the program asks the shell to open, so that no viewer
// starts during a run, and a standard book for the PDF tests.
class DocPdfTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // The hook captures this fixture, so it must not outlive it; TearDown removes it.
        // Returning true tells the caller that the file was opened.
        SetShellOpenHook([this](const QString &f) {
            opened << f;
            return true;
        });
    }
    void TearDown() override
    {
        // Taken out before the base class tears down, so that nothing done there can still write
        // to opened.
        SetShellOpenHook({});
        DocTest::TearDown();
    }
    // A chapter with two topics, a topic of its own, each page on a page of its own.
    void OpenBook()
    {
        OpenDocProject({{1, 0, "H", "Chapter One", ""},
                        {2, 1, "T", "Setup Guide", "How to set it up."},
                        {3, 1, "T", "Daily Use", "How to use it."},
                        {4, 0, "T", "Extra Notes", "More."}});
        BreakEveryPage();
        // The tab matters: a compile started from the document tab makes no links, even with the
        // links box checked.
        dialog->pcNav->setCurrentWidget(dialog->tsPDF);
    }
    // Needs both properties and the box: the properties give headings and topics their breaks, but
    // without the box the first topic after a heading stays on the heading's page.
    void BreakEveryPage()
    {
        host.SetProjectProperty(41, QStringLiteral("Yes"));
        host.SetProjectProperty(42, QStringLiteral("Yes"));
        dialog->xbxFirstTopicAfterHeadingStartsNewPage->setChecked(true);
    }
    QString Pdf() const { return host.ini.DirPDF + QStringLiteral("/Manual.pdf"); }
    // Filled by the hook in SetUp. A test clears it before a compile whose openings it wants to
    // see.
    QStringList opened;
};

// ListValue scans the list at each call and TListValues reads it once; the loop holds the second
// to the answers of the first, and the two lines after it pin actual values so that both cannot be
// wrong alike.
TEST(DocPageLists, TheListReadOnceAnswersAsTheScanOfTheList)
{
    // Names without letter case, the first entry of a name, nothing for a name not there or
    // an entry without "=", values that hold "=" themselves.
    const QStringList list = {QStringLiteral("Setup=3"), QStringLiteral("setup=9"), QStringLiteral("Usage=4"),
                              QStringLiteral("no equals"), QStringLiteral("=7"), QStringLiteral("Straße=5"),
                              QStringLiteral("Formula=a=b")};
    const TListValues once(list);
    // The odd names matter most: the empty name meets "=7", and "STRASSE" meets "Straße", where
    // ways of ignoring case can differ. Only agreement is required for these, not a particular
    // answer.
    for (const QString &name : {QStringLiteral("Setup"), QStringLiteral("SETUP"), QStringLiteral("usage"),
                                QStringLiteral("no equals"), QString(), QStringLiteral("STRASSE"), QStringLiteral("straße"),
                                QStringLiteral("formula"), QStringLiteral("missing")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(once.Value(name), ListValue(list, name));
    }
    // "setup=9" also fits but stands later in the list, so the first entry gives 3.
    EXPECT_EQ(once.Value(QStringLiteral("setup")), QStringLiteral("3"));
    // The cut is made at the first "=", so the second one stays in the value.
    EXPECT_EQ(once.Value(QStringLiteral("formula")), QStringLiteral("a=b"));
}

// Compares three accounts of the same book: the number printed in each contents row, the page
// where the title really stands and the page the outline leads to.
TEST_F(DocPdfTest, ContentsRowsNameThePagesTheirTitlesStandOn)
{
    OpenBook();
    SetDoc(QStringLiteral("IncludeTOC = 1, TOCTitle = 'Contents', TOCShowPageNumbers = 1, PDFTitle = 'The Manual', "
                          "PDFAuthor = 'Ann Author', PDFSubject = 'Setup', PDFKeywords = 'install, use'"));
    ASSERT_TRUE(CompilePdf());
    const int pages = PageCount(Pdf());
    ASSERT_GE(pages, 4);
    const QString info = Tool(QStringLiteral("pdfinfo"), {Pdf()});
    // A4 is about 595.28 by 841.89 points. The pattern takes the height with or without decimals,
    // so 841.89 and a rounded 842 both pass.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))) << info.toStdString();
    for (const char *line : {"Title:\\s+The Manual", "Author:\\s+Ann Author", "Subject:\\s+Setup", "Keywords:\\s+install, use"})
        EXPECT_TRUE(info.contains(QRegularExpression(QLatin1String(line)))) << line;
    EXPECT_TRUE(Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()}).contains(QLatin1String("No syntax or stream encoding errors")));

    // Each contents row: its title, four blanks a level, and the page that shows it.
    const QString contents = PageText(Pdf(), 1);
    EXPECT_TRUE(contents.contains(QLatin1String("Contents")));
    // The printed numbers are kept by title, for the order checks and for the comparison with the
    // outline further down.
    std::map<QString, int> numbers;
    for (const char *title : {"Chapter One", "Setup Guide", "Daily Use", "Extra Notes"}) {
        // The multiline option lets ^ and $ match at each row, so title and number must stand
        // alone on one line. The second group is the page number.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^( *)%1 +(\\d+)\\s*$").arg(QLatin1String(title)), QRegularExpression::MultilineOption)
                .match(contents);
        ASSERT_TRUE(m.hasMatch()) << title << "\n" << contents.toStdString();
        const int page = m.captured(2).toInt();
        numbers[QLatin1String(title)] = page;
        // The printed number is used as a position in the file. The contents page therefore counts
        // as page 1, and numbering that left it out would lead to the wrong page here.
        EXPECT_TRUE(PageText(Pdf(), page).contains(QLatin1String(title))) << title << " on page " << page;
    }
    EXPECT_GT(numbers[QStringLiteral("Setup Guide")], numbers[QStringLiteral("Chapter One")]);
    EXPECT_GT(numbers[QStringLiteral("Extra Notes")], numbers[QStringLiteral("Daily Use")]);
    // Four blanks a level, in the contents table as assembled.
    bool indented = false;
    // Looks at the assembled document, because the blanks of a level cannot be counted exactly in
    // extracted text.
    for (const RVItem &item : body.Items())
        if (item.StyleNo == rvsTable && item.Table && item.Text == QLatin1String("TOC")) {
            EXPECT_EQ(item.Table->RowCount(), 4) << "one row an entry, no empty rows after them";
            EXPECT_EQ(item.Table->Cell(1, 0)->Doc.GetItemText(0), QStringLiteral("    Setup Guide"));
            EXPECT_EQ(item.Table->Cell(0, 0)->Doc.GetItemText(0), QStringLiteral("Chapter One"));
            EXPECT_EQ(item.Table->Cell(0, 1)->BestWidth, -10);
            indented = true;
        }
    // Without this the test would pass when no table named TOC exists and the loop checks nothing.
    EXPECT_TRUE(indented);

    // The outline: the contents, then the tree, each entry on its page, all open.
    const std::vector<Entry> outline = Outline(Pdf());
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(outline[0].title, QStringLiteral("Contents"));
    EXPECT_EQ(outline[0].page, 0);
    const char *titles[] = {"Chapter One", "Setup Guide", "Daily Use", "Extra Notes"};
    const int levels[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline[size_t(i + 1)].title, QLatin1String(titles[i]));
        EXPECT_EQ(outline[size_t(i + 1)].level, levels[i]) << titles[i];
        // The outline's pages count from 0 and the printed ones from 1, hence the + 1.
        EXPECT_EQ(outline[size_t(i + 1)].page + 1, numbers[QLatin1String(titles[i])]) << titles[i];
    }
    // Chapter One has two children. The count is positive because the entry is open; closed it
    // would be -2.
    EXPECT_EQ(outline[1].count, 2) << "open";
    // The safety copy was a work file of the compile: it is gone, and never was an output.
    EXPECT_FALSE(QFile::exists(host.ini.DirPDF + QStringLiteral("/tempfile.rvf")));
    // This program's own work file: other programs of the test run may be compiling beside it.
    EXPECT_FALSE(QFile::exists(QDir(TempFolder.isEmpty() ? QDir::tempPath() : TempFolder)
                                   .filePath(QStringLiteral("tempfile%1.rvf").arg(QCoreApplication::applicationPid()))));
    // Hidden files are asked for explicitly, as a directory listing leaves out names that begin
    // with a dot.
    EXPECT_EQ(QDir(host.ini.DirPDF).entryList({QStringLiteral("*.part"), QStringLiteral("tempfile*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// Three compiles of one book: first without its heading, then with it back, then with the outline
// switched off.
TEST_F(DocPdfTest, OutlineSettingsAndExcludedParents)
{
    OpenBook();
    SetDoc(QStringLiteral("IncludeTOC = 0"));
    // Set already for the first compile but visible only in the second, when Chapter One is back
    // and has children to close.
    host.SetProjectProperty(14, QStringLiteral("No"));
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludePDF = 1 WHERE ID = 1"));
    ASSERT_TRUE(CompilePdf());
    std::vector<Entry> outline = Outline(Pdf());
    ASSERT_EQ(outline.size(), 3u) << "no contents entry, no excluded heading";
    EXPECT_EQ(outline[0].title, QStringLiteral("Setup Guide"));
    // The level follows the entries that are present, not the project tree: with Chapter One
    // excluded, its two topics move up from level 1 to 0.
    EXPECT_EQ(outline[0].level, 0) << "under no entry: at the top";
    EXPECT_EQ(outline[2].title, QStringLiteral("Extra Notes"));

    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludePDF = 0 WHERE ID = 1"));
    ASSERT_TRUE(CompilePdf());
    outline = Outline(Pdf());
    ASSERT_EQ(outline.size(), 4u);
    EXPECT_EQ(outline[0].count, -2) << "property 14 No: closed";

    // Property 12 removes the outline altogether, while property 14 only decides whether it starts
    // open.
    host.SetProjectProperty(12, QStringLiteral("No"));
    ASSERT_TRUE(CompilePdf());
    EXPECT_TRUE(Outline(Pdf()).empty());
}

TEST_F(DocPdfTest, OnePagePageNumbersAndTheirTotal)
{
    // A short project must not gain an empty page before or after its text.
    OpenDocProject({{1, 0, "T", "Only Page", "Short."}});
    ASSERT_TRUE(CompilePdf());
    EXPECT_EQ(PageCount(Pdf()), 1);

    std::vector<Page> many;
    for (int i = 1; i <= 10; ++i)
        many.push_back({i, 0, "T", QStringLiteral("Topic %1").arg(i), QStringLiteral("Text %1").arg(i)});
    // Opens a second project in the same test; its ten topics start on pages of their own and
    // leave room between the two covers.
    OpenDocProject(many);
    BreakEveryPage();
    SetDoc(QStringLiteral("IncludeFrontPage = 1, IncludeBackCover = 1, IncludePageNumbers = 1, "
                          "PageNumberFormat = 'Page [PAGE_NO] of [PAGE_TOTAL]', PNFont = 'Liberation Sans', PNSize = 10, "
                          "PNAlignment = 1, PNShowInHeader = 0"));
    ASSERT_TRUE(CompilePdf());
    const int pages = PageCount(Pdf());
    ASSERT_GE(pages, 10);
    EXPECT_FALSE(PageText(Pdf(), 1).contains(QLatin1String("Page 1 of"))) << "front cover";
    EXPECT_FALSE(PageText(Pdf(), pages).contains(QStringLiteral("Page %1 of").arg(pages))) << "back cover";
    // Covers show no number but are counted: page 3 of the file calls itself 3, and the total is
    // the number pdfinfo gives for the whole file.
    EXPECT_TRUE(PageText(Pdf(), 3).contains(QStringLiteral("Page 3 of %1").arg(pages))) << PageText(Pdf(), 3).toStdString();
    // Alignment 1 centres the number on the page.
    const QString box = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("3"),
                                                           QStringLiteral("-l"), QStringLiteral("3"), Pdf(), QStringLiteral("-")});
    // Start values that the first word found will replace.
    double left = 1e9, right = 0;
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    QString line;
    // The first pass finds the height at which the word "Page" stands. The last match wins, and
    // the heights are kept as text so that they compare exactly.
    for (const QRegularExpressionMatch &m : word.globalMatch(box))
        if (m.captured(4) == QLatin1String("Page"))
            line = m.captured(2);
    // The second pass takes in the words at that height, so left and right span the whole "Page 3
    // of N" and not just its first word.
    for (const QRegularExpressionMatch &m : word.globalMatch(box))
        if (m.captured(2) == line) {
            left = std::min(left, m.captured(1).toDouble());
            right = std::max(right, m.captured(3).toDouble());
        }
    // The middle of the page is at 297.64 points, so a centre between 272.64 and 322.64 passes.
    EXPECT_NEAR((left + right) / 2, 595.28 / 2, 25) << box.toStdString();
}

// The cover, with and without its blank page, before pages that start on a new page of
// their own (a heading, a topic) and before pages that do not: the cover keeps its page, and
// the blank page is one page.
TEST_F(DocPdfTest, TheCoverAndItsBlankPageBeforeThePages)
{
    // One arrangement of first node, page breaks and blank page. The strings in heads are what the
    // pages must begin with, from page 1 on, and "" stands for a page without text.
    struct Case {
        const char *firstType;
        bool breaks, blank;
        std::vector<const char *> heads;
    } cases[] = {
        {"H", true, true, {"Front cover", "", "First"}}, {"T", true, true, {"Front cover", "", "First"}},
        {"H", false, true, {"Front cover", "", "First"}}, {"H", true, false, {"Front cover", "First"}},
        {"T", true, false, {"Front cover", "First"}},    {"T", false, false, {"Front cover", "First"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstType << " breaks " << c.breaks << " blank " << c.blank);
        OpenDocProject({{1, 0, c.firstType, "First", "First text."}, {2, 0, "T", "Second", "Second text."}});
        if (c.breaks)
            BreakEveryPage();
        RVDocument cover;
        cover.AddNL(QStringLiteral("Front cover"), 0, 0);
        // The cover is a saved document and not plain text, so it is bound as a parameter instead
        // of being written into the statement.
        dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 1, AddBlankAfterFP = :B, FrontCover = :F"),
                         {{QStringLiteral("B"), c.blank}, {QStringLiteral("F"), RVStream::SaveRVF(cover)}});
        // The statement above changed the table directly, so the change is announced before the
        // compile reads the row.
        DocumentationRowChanged();
        ASSERT_TRUE(CompilePdf());
        // A page number would make a blank page look filled, so "Page 2" and the like are removed
        // before the comparison.
        static const QRegularExpression number(QStringLiteral("\\bPage \\d+\\b"));
        for (size_t i = 0; i < c.heads.size(); ++i) {
            const QString text = PageText(Pdf(), int(i) + 1).remove(number).simplified();
            const QLatin1String head(c.heads[i]);
            // For "" the whole text is compared, so the blank page must hold nothing. Otherwise
            // the start is enough: "First First text." is cut to 5 characters and gives "First".
            EXPECT_EQ(head.isEmpty() ? text : text.left(head.size()), head) << "page " << i + 1;
        }
    }
}

// Compiles with 40 bit protection, then with 128 bits, and last as an unattended run, with the
// same password throughout.
TEST_F(DocPdfTest, OptionsProtectionAndThePasswordFromTheSecretsFile)
{
    OpenBook();
    dmod->SecretsFile = PathOf(QStringLiteral("secrets"));
    // Ten digits, ten small and ten capital letters make up the first 30 characters; the nine
    // after them must have no effect.
    const QString password = QStringLiteral("0123456789abcdefghijABCDEFGHIJ-and-more");
    ASSERT_EQ(password.size(), 39);
    ASSERT_TRUE(dmod->SetPdfPassword(password));
    // The two permission columns work by value, not by name: 1 in PDFPreventCopying lets text be
    // extracted, and 0 in PDFPreventPrinting forbids printing, as the checks below show.
    SetDoc(QStringLiteral("PDFUseProtection = 1, PDFKey40 = 1, PDFPreventCopying = 1, PDFPreventPrinting = 0, "
                          "PDFDisplaySinglePage = 0, PDFShowFullScreen = 1, PDFCompress = 1, PDFHideToolbar = 1"));
    LogCapture log;
    ASSERT_TRUE(CompilePdf());
    const QString first30 = password.left(30);
    const QString enc = Tool(QStringLiteral("qpdf"), {QStringLiteral("--password=") + first30, QStringLiteral("--show-encryption"), Pdf()});
    // Revision 2 of the standard protection goes with 40 bit keys, and revision 3, expected
    // further down, with 128 bits.
    EXPECT_TRUE(enc.contains(QLatin1String("R = 2"))) << "40 bits: " << enc.toStdString();
    EXPECT_TRUE(enc.contains(QLatin1String("Supplied password is owner password"))) << enc.toStdString();
    EXPECT_TRUE(enc.contains(QLatin1String("extract for any purpose: allowed")));
    EXPECT_TRUE(enc.contains(QLatin1String("print low resolution: not allowed")));
    EXPECT_FALSE(Tool(QStringLiteral("qpdf"), {QStringLiteral("--password=") + password, QStringLiteral("--show-encryption"), Pdf()})
                     .contains(QLatin1String("Supplied password is owner password")))
        << "only the first 30 characters protect";
    // Searching for the first 30 characters also finds the full password, which begins with them.
    for (const QString &line : log.Lines())
        EXPECT_FALSE(line.contains(first30)) << line.toStdString();
    // The password belongs in the secrets file alone, so the row of the documentation table must
    // not hold a copy.
    EXPECT_TRUE(dmod->dsDoc.FieldByName(u"PDFPassword").AsString().isEmpty());
    EXPECT_EQ(CatalogName(Pdf(), "PageLayout"), QStringLiteral("TwoColumnLeft"));
    EXPECT_EQ(CatalogName(Pdf(), "PageMode"), QStringLiteral("FullScreen"));

    // PDFUseProtection is not named and stays 1 from the first call, so this PDF is protected too.
    SetDoc(QStringLiteral("PDFKey40 = 0, PDFPreventCopying = 0, PDFDisplaySinglePage = 1, PDFShowFullScreen = 0, PDFShowOutline = 1"));
    dialog->xbxPDFDisplayPDF->setChecked(true);
    opened.clear();
    ASSERT_TRUE(CompilePdf());
    const QString enc128 = Tool(QStringLiteral("qpdf"), {QStringLiteral("--password=") + first30, QStringLiteral("--show-encryption"), Pdf()});
    EXPECT_TRUE(enc128.contains(QLatin1String("R = 3"))) << enc128.toStdString();
    EXPECT_TRUE(enc128.contains(QLatin1String("extract for any purpose: not allowed")));
    EXPECT_EQ(CatalogName(Pdf(), "PageLayout"), QStringLiteral("SinglePage"));
    EXPECT_EQ(opened, QStringList{Pdf()}) << "Display PDF opens the finished file";

    opened.clear();
    // The display box is still checked from before, so it is the command line target alone that
    // keeps the file from being opened.
    dialog->CommandLineTarget = QStringLiteral("pdf");
    ASSERT_TRUE(CompilePdf());
    EXPECT_TRUE(opened.isEmpty()) << "an unattended compile opens nothing";
}

// Four links go in: to a page, to the web, to an excluded page and without a tag. Two annotations
// must come out, each lying over its own words.
TEST_F(DocPdfTest, LinksBecomeAnnotationsOverTheirText)
{
    OpenBook();
    dmod->db.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (7, 'T', 'cs4'), (8, 'I', 'https://example.org/help'), "
                                    "(9, 'T', 'cs3')"));
    // The rows went in by a direct statement, so the open dataset has to be read again before the
    // compile can find links 7 to 9.
    dmod->dsLinks.Requery();
    // Leaves link 9, which points at this page, without a target in the PDF.
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludePDF = 1 WHERE ID = 3"));
    RVDocument page;
    RVTextStyle link = page.Style().TextStyles[0];
    link.Jump = true;
    link.StyleName = QStringLiteral("Link");
    const int linkStyle = page.Style().TextStyles.Add(link);
    page.AddNL(QStringLiteral("See "), 0, 0);
    // A link is a text item in the jump style whose tag is the LinkID as text. The plain " and "
    // after it keeps two links from touching, so their rectangles can be told apart.
    auto add = [&](const QString &text, const QString &tag) {
        RVItem item = RVItem::MakeText(text, linkStyle, 0, false);
        item.Tag = tag;
        page.AddItem(std::move(item));
        page.AddItem(RVItem::MakeText(QStringLiteral(" and "), 0, 0, false));
    };
    add(QStringLiteral("PageLinkText"), QStringLiteral("7"));
    add(QStringLiteral("WebLinkText"), QStringLiteral("8"));
    add(QStringLiteral("ExcludedLinkText"), QStringLiteral("9"));
    add(QStringLiteral("UntaggedLinkText"), QString());
    SetPageBlob(2, PageBlob(page));
    dialog->xbxPDFLinks->setChecked(true);
    LogCapture log;
    ASSERT_TRUE(CompilePdf());
    EXPECT_TRUE(log.Contains(QStringLiteral("has no link")));

    PoDoFo::PdfMemDocument doc(QFile::encodeName(Pdf()).constData());
    int linkPage = -1, extraPage = -1;
    for (int p = 1; p <= doc.GetPageCount(); ++p) {
        const QString text = PageText(Pdf(), p);
        if (text.contains(QLatin1String("PageLinkText")))
            linkPage = p - 1;
        // A contents page would also show "Extra Notes", but together with "Setup Guide", so it is
        // ruled out as the target page.
        if (text.contains(QLatin1String("Extra Notes")) && !text.contains(QLatin1String("Setup Guide")))
            extraPage = p - 1;
    }
    ASSERT_GE(linkPage, 0);
    const PoDoFo::PdfObject *annots = Key(doc, doc.GetPage(linkPage)->GetObject(), "Annots");
    ASSERT_TRUE(annots && annots->IsArray());
    ASSERT_EQ(annots->GetArray().size(), 2u) << "the excluded and the untagged link give none";
    const QString bbox = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(linkPage + 1),
                                                            QStringLiteral("-l"), QString::number(linkPage + 1), Pdf(), QStringLiteral("-")});
    const double pageH = doc.GetPage(linkPage)->GetMediaBox().GetHeight();
    // Finds the box pdftotext gives for a single word, measured from the top of the page. The link
    // texts contain no blanks, so each is one word here.
    auto wordBox = [&](const char *word) {
        const QRegularExpressionMatch m = QRegularExpression(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">%1</word>").arg(QLatin1String(word)))
                                             .match(bbox);
        EXPECT_TRUE(m.hasMatch()) << word;
        return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    };
    bool sawPage = false, sawWeb = false;
    for (const PoDoFo::PdfObject &ref : annots->GetArray()) {
        const PoDoFo::PdfObject *a = Deref(doc, &ref);
        const PoDoFo::PdfArray &r = Key(doc, a, "Rect")->GetArray();
        // PDF rectangles count from the bottom; pdftotext's boxes from the top.
        const QRectF rect(QPointF(r[0].GetReal(), pageH - r[3].GetReal()), QPointF(r[2].GetReal(), pageH - r[1].GetReal()));
        // A link inside the document carries Dest; the web link has none and holds its address in
        // an action instead.
        if (const PoDoFo::PdfObject *dest = Key(doc, a, "Dest")) {
            sawPage = true;
            EXPECT_EQ(PageIndexOf(doc, dest), extraPage);
            const QRectF word = wordBox("PageLinkText");
            // Three points of slack on each side, and only the centre of the word must lie inside,
            // because the text's box and the link's area need not match exactly.
            EXPECT_TRUE(rect.adjusted(-3, -3, 3, 3).contains(word.center())) << rect.x() << "," << rect.y() << " " << word.x() << "," << word.y();
            EXPECT_NEAR(rect.width(), word.width(), 8);
        } else {
            sawWeb = true;
            EXPECT_EQ(QString::fromStdString(Key(doc, Key(doc, a, "A"), "URI")->GetString().GetStringUtf8()),
                      QStringLiteral("https://example.org/help"));
            EXPECT_TRUE(rect.adjusted(-3, -3, 3, 3).contains(wordBox("WebLinkText").center()));
        }
    }
    // Two annotations of the same kind would satisfy the count above, so both kinds must have been
    // met.
    EXPECT_TRUE(sawPage && sawWeb);

    // Compiled from the document tab: no links.
    dialog->pcNav->setCurrentWidget(dialog->tsDoc);
    ASSERT_TRUE(CompilePdf());
    PoDoFo::PdfMemDocument again(QFile::encodeName(Pdf()).constData());
    for (int p = 0; p < again.GetPageCount(); ++p) {
        const PoDoFo::PdfObject *none = Key(again, again.GetPage(p)->GetObject(), "Annots");
        // A page without links may leave out the array or have an empty one; both count as none.
        EXPECT_TRUE(!none || (none->IsArray() && none->GetArray().empty())) << p;
    }
}

// Goes from the choice of a font by name, through text in Greek and Chinese, to two compiles that
// are made to fail and must leave nothing behind.
TEST_F(DocPdfTest, FontsTheSafetyCopyAndAFailedEndOfDocument)
{
    EXPECT_TRUE(PdfFontNeedsReplacement(QStringLiteral("Ωmega")));
    EXPECT_TRUE(PdfFontNeedsReplacement(QStringLiteral("Schrift ä")));
    EXPECT_FALSE(PdfFontNeedsReplacement(QStringLiteral("Arial_Narrow"))) << "\"_\" lies between \"A\" and \"z\"";
    EXPECT_FALSE(PdfFontNeedsReplacement(QStringLiteral("Wingdings")));
    EXPECT_FALSE(PdfFontNeedsReplacement(QStringLiteral("Liberation Sans-2")));
    const QStringList installed{QStringLiteral("Liberation Sans"), QStringLiteral("SimSun"), QStringLiteral("Mingliu")};
    EXPECT_EQ(PdfReplacementFont(QStringLiteral("Liberation Sans"), installed), QStringLiteral("Liberation Sans"));
    // SimSun is taken before Mingliu when both are installed; with neither, the answer is Arial,
    // whether it is installed or not.
    EXPECT_EQ(PdfReplacementFont(QStringLiteral("Arial Unicode MS"), installed), QStringLiteral("SimSun"));
    EXPECT_EQ(PdfReplacementFont(QStringLiteral("Arial Unicode MS"), {QStringLiteral("Mingliu")}), QStringLiteral("Mingliu"));
    EXPECT_EQ(PdfReplacementFont(QStringLiteral("Arial Unicode MS"), {}), QStringLiteral("Arial"));

    OpenDocProject({{1, 0, "T", "Greek Page", "Καλημέρα κόσμε"}, {2, 0, "T", "Chinese Page", "你好世界"}});
    // One font is named for both scripts, and the text is then read back from the PDF, which fails
    // if its characters cannot be turned back into Unicode.
    WriteIniString(host.ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("UnicodeFont"), QStringLiteral("WenQuanYi Micro Hei"));
    ASSERT_TRUE(CompilePdf());
    const QString text = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Pdf(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Καλημέρα κόσμε"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("你好世界"))) << text.toStdString();

    // The disk is full when the document ends: the compile fails and tells the author which
    // file it could not write and why; no PDF is left, cut or whole (the compile removes the
    // last one before it starts), and no work file.
    {
        // Stands in for the system's write and fails as that does, with -1 and errno set. The
        // message shown to the author depends on that errno.
        CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        const QString failure = QStringLiteral("The file ") + Pdf() + QStringLiteral(" could not be written: the disk is full");
        AnswererScope answers;
        // The answer is registered before the compile, since the box appears while CompilePdf
        // runs.
        answers->ExpectBox(failure, IDOK);
        LogCapture log;
        EXPECT_FALSE(CompilePdf()) << "a PDF that was not written is no finished compile";
        // The replacement outlasts this block unless it is taken out, and would then make later
        // writes fail too.
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        EXPECT_TRUE(log.Contains(QStringLiteral("PDF ENDDOC failed: ") + failure));
        // Nothing pending means that the expected box really was shown.
        EXPECT_EQ(answers->PendingCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(QDir(host.ini.DirPDF).entryList({QStringLiteral("*.part"), QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden),
              QStringList());

    // A page the writer cannot start: the compile fails naming the file and the page, and no
    // PDF short of that page is left.
    BreakEveryPage(); // two pages, so that a second is started
    {
        TPDFDocument::SetNewPageFailureForTesting(true);
        AnswererScope answers;
        // The text stops after "of ", so the check does not depend on how many pages the book has.
        answers->ExpectBox(QStringLiteral("The PDF file ") + Pdf() + QStringLiteral(" was not made: page 1 of "), IDOK);
        EXPECT_FALSE(CompilePdf()) << "a PDF short of a page is no finished compile";
        TPDFDocument::SetNewPageFailureForTesting(false);
        EXPECT_EQ(answers->PendingCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(QDir(host.ini.DirPDF).entryList({QStringLiteral("*.part"), QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// Covers the text of a page number and its place on the page without compiling a document.
TEST(PrintPages, PageNumberTextAndPlacement)
{
    EXPECT_EQ(PageNumberText(QStringLiteral("Page [PAGE_NO] of [PAGE_TOTAL]"), 3, 10), QStringLiteral("Page 3 of 10"));
    // Only the first [PAGE_NO] is replaced; a second one stays in the text as it is.
    EXPECT_EQ(PageNumberText(QStringLiteral("[PAGE_NO]/[PAGE_NO]"), 3, 10), QStringLiteral("3/[PAGE_NO]"));
    // Drawn into a page image: nothing on a cover, the number inside the page otherwise.
    const QRectF page(0, 0, 794, 1123), print(76, 76, 642, 971);
    TPageNumberStyle style;
    style.Format = QStringLiteral("[PAGE_NO]");
    style.Size = 20;
    style.Alignment = 2;
    style.FooterSpacing = 10; // with the offset of 150 below the page: kept inside it
    // Draws one number on a white image and returns the smallest rectangle around the pixels that
    // are no longer white. A null rectangle means that nothing was drawn. The total is fixed at
    // 10.
    auto draw = [&](int pageNo, bool front, bool back) {
        QImage img(page.size().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        DrawPageNumber(p, pageNo, 10, front, back, style, page, print);
        p.end();
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    EXPECT_TRUE(draw(1, true, false).isNull());
    EXPECT_TRUE(draw(10, false, true).isNull());
    // Both covers are switched on, yet page 4 gets its number: the flags silence only page 1 and
    // page 10, the last.
    const QRect ink = draw(4, true, true);
    ASSERT_FALSE(ink.isNull());
    // The number has to fall into the bottom margin, between 1047 and 1123.
    EXPECT_GT(ink.top(), print.bottom());
    EXPECT_LT(ink.bottom(), page.bottom());
    EXPECT_NEAR(ink.right(), print.right(), 4) << "right-aligned";
}
