// Printing the current page and the printable document.

#include "MainWindowFixture.h"

#include "editor/qv_EditorSwitches.h"
#include "mainwindow/qv_PrintDocument.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Process.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace qv::test {
namespace {

// The tests check printing at two levels. The helpers that join the two regions, replace controls
// and fill in page numbers are called directly on small documents, whose controls are made here by
// class name. The others load documents into the window's editors or write a document file, run
// the print or preview command, and let the queued dialog answer send the printer's output to a
// PDF. That PDF is read back page by page with the pdftotext program, which has to be installed,
// and the captured log is compared as well.
std::unique_ptr<RVControl> Control(const char *cls, std::initializer_list<std::pair<const char *, QVariant>> props)
{
    auto c = RVControlRegistry::Instance().Create(QLatin1String(cls));
    for (const auto &[k, v] : props)
        c->SetProperty(QLatin1String(k), v);
    return c;
}

// First and last page are the same number, counted from 1, so just one page is extracted; the
// final '-' sends the text to standard output, where it is picked up. The layout adds spaces, so
// callers trim the text or search in it instead of comparing it whole.
QString PdfPageText(const QString &pdf, int page)
{
    const ProcessResult r = RunAndWait(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                        QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")},
                                       QString(), 30000);
    return QString::fromUtf8(r.output);
}

class PrintingTest : public MainWindowTest {};

// The Documentation row with these page-number options.
void SetPageNumbering(bool numbers, bool frontCover, bool backCover, const QString &format)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(dm && dm->dsDoc.Active());
    if (dm->dsDoc.IsEmpty())
        dm->db.Execute(QStringLiteral("INSERT INTO Documentation (IncludePageNumbers) VALUES (1)"));
    // An UPDATE on an empty table changes nothing, hence the row inserted above. The format is put
    // between the quotes as it is, so it must not contain a single quote itself.
    dm->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = %1, IncludeBackCover = %2, "
                                  "IncludePageNumbers = %3, PageNumberFormat = '%4', "
                                  "PNFont = 'Liberation Sans', PNSize = 10, PNColor = 0, PNAlignment = 1, "
                                  "PNShowInHeader = 0, FooterSpacing = 0, HeaderSpacing = 0")
                       .arg(int(frontCover))
                       .arg(int(backCover))
                       .arg(int(numbers))
                       .arg(format));
    // The data set still holds the row as it was read before the update, and printing takes its
    // options from there.
    dm->dsDoc.Requery();
}

// Answers the print preview by printing what it shows, as its Print button does, into a
// PDF file.
std::function<int(QDialog &)> PrintPreviewTo(const QString &pdf)
{
    // The path is captured by value because the lambda runs after this function has returned.
    return [pdf](QDialog &d) {
        auto *widget = d.findChild<QPrintPreviewWidget *>();
        auto &dialog = static_cast<QPrintPreviewDialog &>(d);
        if (!widget)
            return int(mrCancel);
        // Format and file name have to be set before print(), or the pages would go to the printer
        // the dialog came with.
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        widget->print();
        // The pages are already written by now, so Cancel just ends the preview.
        return int(mrCancel);
    };
}

// The third argument of AddNL is 0 where a new paragraph starts and -1 where the text continues
// the current one.
TEST_F(PrintingTest, TheTwoRegionsAreJoinedByABlankParagraphOnlyWhenTheFirstHasText)
{
    RVDocument nonscroll, scroll;
    scroll.AddNL(QStringLiteral("Body"), 0, 0);
    RVDocument joined = AssemblePrintDocument(nonscroll, scroll);
    ASSERT_EQ(joined.ItemCount(), 1);
    EXPECT_EQ(joined.GetItemText(0), QStringLiteral("Body"));

    nonscroll.AddNL(QStringLiteral("Heading"), 0, 0);
    joined = AssemblePrintDocument(nonscroll, scroll);
    // Three items: the heading, a paragraph holding a single space, and the body. Without the
    // heading there is neither a separator nor an empty first line.
    ASSERT_EQ(joined.ItemCount(), 3);
    EXPECT_EQ(joined.GetItemText(0), QStringLiteral("Heading"));
    EXPECT_EQ(joined.GetItemText(1), QStringLiteral(" "));
    EXPECT_TRUE(joined.IsParaStart(1));
    EXPECT_EQ(joined.GetItemText(2), QStringLiteral("Body"));
}

// One document holds each kind of control, so the text and the pictures that remain can be checked
// together.
TEST_F(PrintingTest, ControlsBecomeWhatPaperCanShow)
{
    Connection c;
    c.Open(PathOf(QStringLiteral("conditions.db")), OpenMode::Create);
    c.Execute(QStringLiteral("CREATE TABLE Conditions (ID INTEGER PRIMARY KEY, Use BOOLEAN)"));
    // Condition 5 is not in use, 6 is in use, and 77, used further down, has no row at all.
    c.Execute(QStringLiteral("INSERT INTO Conditions VALUES (5, 0), (6, 1)"));
    DataSet conditions(&c);
    conditions.SetCommandText(QStringLiteral("select * from Conditions"));
    conditions.Open();
    const QString images = PathOf(QStringLiteral("Images"));
    QDir().mkpath(images);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(images + QStringLiteral("/Shot.png")));

    RVDocument doc;
    doc.AddNL(QStringLiteral("Before "), 0, 0);
    doc.AddControl(QString(), Control("TCondition", {{"Caption", QStringLiteral("5")}, {"Hint", QStringLiteral("IF")}}), -1);
    doc.AddNL(QStringLiteral("only for some"), 0, -1);
    doc.AddControl(QString(), Control("TCondition", {{"Caption", QStringLiteral("5")}, {"Hint", QStringLiteral("END")}}), -1);
    // This control opens the paragraph and 'always' continues it. The control leaves no text, but
    // the line break before 'always' has to survive its removal.
    doc.AddControl(QString(), Control("TCondition", {{"Caption", QStringLiteral("6")}, {"Hint", QStringLiteral("IF")}}), 0);
    doc.AddNL(QStringLiteral("always"), 0, -1);
    doc.AddControl(QString(), Control("TCondition", {{"Caption", QStringLiteral("77")}, {"Hint", QStringLiteral("IF")}}), -1);
    doc.AddControl(QString(), Control("TExpandablePara", {{"Caption", QStringLiteral("1")}}), 0);
    doc.AddControl(QString(), Control("TzelButtonPanel", {}), 0);
    // The file on disk is called Shot.png, so the picture has to be found regardless of case.
    doc.AddControl(QString(), Control("TqvHotImage", {{"ImageName", QStringLiteral("shot.PNG")}}), 0);
    doc.AddControl(QString(), Control("TElLabel", {{"Caption", QStringLiteral("Note")}, {"Width", 60}, {"Height", 20}}), 0);

    TPrintControlSources sources{images, &conditions};
    QString error;
    ASSERT_TRUE(ReplaceControlsForPrinting(doc, sources, &error)) << error.toStdString();
    // Only condition 5 leaves markers in the text; the ones for 6 and 77 vanish. The second check,
    // on the trimmed text, shows that the controls after 'always' add no words.
    EXPECT_TRUE(doc.GetPlainText(255).startsWith(QStringLiteral("Before [$X$IF_CON5]only for some[$X$END_CON5]\r\nalways\r\n")))
        << doc.GetPlainText(255).toStdString();
    EXPECT_EQ(doc.GetPlainText(255).trimmed(), QStringLiteral("Before [$X$IF_CON5]only for some[$X$END_CON5]\r\nalways"));
    int pictures = 0;
    for (const RVItem &item : doc.Items()) {
        EXPECT_NE(item.StyleNo, int(rvsControl));
        // The first picture is the hot image, recognised by its red pixel, which PNG keeps
        // exactly. The second is the label, drawn at its own size of 60 by 20.
        if (item.StyleNo == rvsPicture && ++pictures == 1) {
            EXPECT_EQ(item.Picture.Image().pixelColor(1, 1), QColor(Qt::red));
        }
    }
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(doc.Items().back().Picture.Image().size(), QSize(60, 20));

    // A hot image whose picture is gone stops the print with the reason.
    RVDocument missing;
    // The result is false and the error names the file, which is what the window needs for its
    // warning.
    missing.AddControl(QString(), Control("TqvHotImage", {{"ImageName", QStringLiteral("gone.png")}}), 0);
    EXPECT_FALSE(ReplaceControlsForPrinting(missing, sources, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("gone.png")));
}

TEST_F(PrintingTest, PageNumberTextsReplaceTheFirstOfEachPlaceholder)
{
    EXPECT_EQ(PageNumberText(QStringLiteral("Page [PAGE_NO] of [PAGE_TOTAL]"), 2, 5), QStringLiteral("Page 2 of 5"));
    // Only the first [PAGE_NO] is replaced, so with page 3 the second one stays in the text as
    // typed.
    EXPECT_EQ(PageNumberText(QStringLiteral("[PAGE_NO]-[PAGE_NO]"), 3, 9), QStringLiteral("3-[PAGE_NO]"));
    EXPECT_EQ(PageNumberText(QStringLiteral("none"), 3, 9), QStringLiteral("none"));
}

TEST_F(PrintingTest, TheWarningStopsAPrintWhoseHotImageIsMissing)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    RVDocument page;
    page.AddControl(QString(), Control("TqvHotImage", {{"ImageName", QStringLiteral("gone.png")}}), 0);
    // The page goes straight into the editor, so the project needs no topic for this.
    f.rvScroll->LoadDocument(page);
    AnswererScope answers;
    // The preview and the print itself: each stops at the warning. A print dialog would be
    // an unexpected dialog; the printable document is never laid out.
    for (const bool preview : {true, false}) {
        answers->ExpectBox(QStringLiteral("The Compile Failed"), IDOK);
        f.PrintCurrentPage(preview);
        // Nothing pending means the warning did appear; RVPrint1 still being null means that no
        // layout was begun.
        EXPECT_EQ(answers->PendingCount(), 0) << "preview " << preview;
        EXPECT_FALSE(f.RVPrint1) << "preview " << preview;
    }
    // Neither a preview nor a progress window may be left on the screen, apart from the main
    // window and the splash.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == &f || !w->isVisible() || w->inherits("TfrmSplash")) << w->metaObject()->className();
}

TEST_F(PrintingTest, ThePrintedPageStartsWithTheScrollingRegionWhenTheOtherIsEmpty)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    dm->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use) VALUES (41, 'Beta', 0)"));
    // The row was added behind the data set's back, so without a new query condition 41 would be
    // unknown and its markers would be dropped from the page.
    dm->dsConditions.Requery();
    RVDocument scroll;
    scroll.AddNL(QStringLiteral("First line of the page"), 0, 0);
    scroll.AddControl(QString(), Control("TCondition", {{"Caption", QStringLiteral("41")}, {"Hint", QStringLiteral("IF")}}), 0);
    scroll.AddNL(QStringLiteral("beta only"), 0, -1);
    scroll.AddControl(QString(), Control("TCondition", {{"Caption", QStringLiteral("41")}, {"Hint", QStringLiteral("END")}}), -1);
    f.rvScroll->LoadDocument(scroll);
    // With this region empty, no separator paragraph is added, and the PDF has to begin with the
    // scrolling text.
    f.rvNonscroll->LoadDocument(RVDocument());
    const QString pdf = PathOf(QStringLiteral("page.pdf"));
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("PrintDialog"), [&](QDialog &d) {
        QPrinter *printer = static_cast<QPrintDialog &>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // Unlike the preview answer, which prints by itself, this one must accept: the window
        // prints after the dialog closes, using the printer set up here.
        return int(QDialog::Accepted);
    });
    f.PrintCurrentPage(false);
    const QString text = PdfPageText(pdf, 1).trimmed();
    EXPECT_TRUE(text.startsWith(QStringLiteral("First line of the page"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[$X$IF_CON41]beta only[$X$END_CON41]"))) << text.toStdString();
}

TEST_F(PrintingTest, ThePrintedPageIsNumberedAsTheDocumentOptionsSay)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    RVDocument scroll;
    for (int i = 1; i <= 3; ++i) {
        // A break before every section but the first gives exactly three pages.
        if (i > 1)
            scroll.AddPageBreak(0);
        scroll.AddNL(QStringLiteral("Section %1").arg(i), 0, 0);
    }
    f.rvScroll->LoadDocument(scroll);
    f.rvNonscroll->LoadDocument(RVDocument());

    struct Case {
        const char *name;
        bool numbers, front, back;
        const char *format;
        const char *shown[3]; // what each page's footer says; empty: no number there
    };
    // With both covers on, pages 1 and 3 carry no number, yet they are counted: the middle page
    // says 2 of 3. With numbers off, the cover switches make no difference.
    const Case cases[] = {
        {"every page", true, false, false, "Page [PAGE_NO] of [PAGE_TOTAL]", {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}},
        {"covers", true, true, true, "Page [PAGE_NO] of [PAGE_TOTAL]", {"", "Page 2 of 3", ""}},
        {"first of two", true, false, false, "[PAGE_NO]-[PAGE_NO]", {"1-[PAGE_NO]", "2-[PAGE_NO]", "3-[PAGE_NO]"}},
        {"no placeholder", true, false, false, "Handbook", {"Handbook", "Handbook", "Handbook"}},
        {"numbers off", false, true, true, "Page [PAGE_NO]", {"", "", ""}},
    };
    for (const bool preview : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (preview ? " (preview)" : " (print)"));
            SetPageNumbering(c.numbers, c.front, c.back, QString::fromLatin1(c.format));
            // What the last compile left must not decide this print's numbers.
            I_DOC_PAGE_COUNT = 2;
            // If these leftovers were used, the total would read 2 instead of 3, and a page would
            // lose its number as a back cover in the cases that have none.
            BO_DOC_BACK_COVER = true;
            // Each run has a file of its own, so a run that prints nothing can't pass on the pages
            // of an earlier one.
            const QString pdf = PathOf(QStringLiteral("numbered-%1-%2.pdf").arg(int(preview)).arg(QString::fromLatin1(c.name)));
            AnswererScope answers;
            // A new capture for each run keeps log lines of the previous case out of the checks
            // below.
            LogCapture log;
            if (preview) {
                answers->ExpectDialog(QStringLiteral("QPrintPreviewDialog"), PrintPreviewTo(pdf));
                f.Action(QStringLiteral("mnuFilePrintPagePreview"))->trigger();
            } else {
                answers->ExpectDialog(QStringLiteral("PrintDialog"), [&](QDialog &d) {
                    QPrinter *printer = static_cast<QPrintDialog &>(d).printer();
                    printer->setOutputFormat(QPrinter::PdfFormat);
                    printer->setOutputFileName(pdf);
                    return int(QDialog::Accepted);
                });
                f.Action(QStringLiteral("mnuFilePrintPage"))->trigger();
            }
            EXPECT_EQ(answers->PendingCount(), 0);
            // The count is set from the three pages just laid out, replacing the 2 from above.
            EXPECT_EQ(I_DOC_PAGE_COUNT, 3);
            for (int page = 1; page <= 3; ++page) {
                const QString text = PdfPageText(pdf, page);
                EXPECT_TRUE(text.contains(QStringLiteral("Section %1").arg(page))) << page << text.toStdString();
                const QString shown = QString::fromLatin1(c.shown[page - 1]);
                if (shown.isEmpty())
                    EXPECT_FALSE(text.contains(QStringLiteral("Page")) || text.contains(QStringLiteral("Handbook")))
                        << page << text.toStdString();
                else
                    EXPECT_TRUE(text.contains(shown)) << page << text.toStdString();
            }
            EXPECT_TRUE(log.Contains(QStringLiteral("RVPrint1PagePrepaint")));
            EXPECT_TRUE(log.Contains(QStringLiteral("dm.dsDocIncludePageNumbers.AsBoolean = %1")
                                         .arg(c.numbers ? QStringLiteral("True") : QStringLiteral("False"))));
            EXPECT_EQ(log.Contains(QStringLiteral("iPageNo = 2")), c.numbers);
            // Page 1 is logged only when it gets a number, so a front cover leaves it out. Page 2
            // is no cover in any of these cases and depends on the numbers switch alone.
            EXPECT_EQ(log.Contains(QStringLiteral("iPageNo = 1")), c.numbers && !c.front);
            EXPECT_EQ(log.Contains(QStringLiteral("ShowInFooter")), c.numbers);
        }
    }
    // The log spells each step of the number.
    SetPageNumbering(true, false, false, QStringLiteral("Page [PAGE_NO] of [PAGE_TOTAL]"));
    AnswererScope answers;
    LogCapture log;
    answers->ExpectDialog(QStringLiteral("QPrintPreviewDialog"), PrintPreviewTo(PathOf(QStringLiteral("logged.pdf"))));
    f.Action(QStringLiteral("mnuFilePrintPagePreview"))->trigger();
    // The page number is filled in first and the total second, so the log shows the text for page
    // 2 once with [PAGE_TOTAL] still in it and once complete.
    for (const char *line : {"iPageNo = 3", "001", "PAGE_NO=Page 2 of [PAGE_TOTAL]", "PAGE_TOTAL=Page 2 of 3"})
        EXPECT_TRUE(log.Contains(QLatin1String(line))) << line << log.Lines().join(QLatin1Char('\n')).toStdString();
}

// Here the pages come from a document file on disk and not from the editors, and both covers are
// switched on.
TEST_F(PrintingTest, ThePrintableDocumentNumbersAllButItsCovers)
{
    SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->dsDoc.Active());
    if (dm->dsDoc.IsEmpty())
        dm->db.Execute(QStringLiteral("INSERT INTO Documentation (IncludePageNumbers) VALUES (1)"));
    dm->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 1, IncludeBackCover = 1, "
                                  "IncludePageNumbers = 1, PageNumberFormat = 'Page [PAGE_NO] of [PAGE_TOTAL]', "
                                  "PNFont = 'Liberation Sans', PNSize = 10, PNColor = 0, PNAlignment = 1, "
                                  "PNShowInHeader = 0, FooterSpacing = 0, HeaderSpacing = 0"));
    dm->dsDoc.Requery();
    f.Settings.DirDoc = Dir() + QStringLiteral("/doc");
    QDir().mkpath(f.Settings.DirDoc);
    // Property 7 gives the file its name: together with the folder in DirDoc, the window looks for
    // Manual.qvd.
    f.SetProjectProperty(7, QStringLiteral("Manual"));
    RVDocument body;
    for (int i = 1; i <= 5; ++i) {
        if (i > 1)
            body.AddPageBreak(0);
        body.AddNL(QStringLiteral("Chapter %1").arg(i), 0, 0);
    }
    QFile qvd(f.Settings.DirDoc + QStringLiteral("/Manual.qvd"));
    ASSERT_TRUE(qvd.open(QIODevice::WriteOnly));
    qvd.write(RVStream::SaveRVF(body));
    // Closing writes out what is still buffered, so the window reads the whole document.
    qvd.close();

    AnswererScope answers;
    const QString pdf = PathOf(QStringLiteral("doc.pdf"));
    answers->ExpectDialog(QStringLiteral("QPrintPreviewDialog"), PrintPreviewTo(pdf));
    LogCapture log;
    f.Action(QStringLiteral("mnuDisplayPrintableDoc"))->trigger();
    EXPECT_EQ(answers->PendingCount(), 0);
    // These process-wide values are set by the command itself, from the Documentation row and the
    // laid-out pages.
    EXPECT_TRUE(BO_DOC_FRONT_COVER);
    EXPECT_TRUE(BO_DOC_BACK_COVER);
    ASSERT_EQ(I_DOC_PAGE_COUNT, 5);
    EXPECT_TRUE(log.Contains(QStringLiteral("PAGE_NO=Page 3 of [PAGE_TOTAL]"))) << "the window logs the numbers it prints";
    EXPECT_TRUE(log.Contains(QStringLiteral("PAGE_TOTAL=Page 3 of 5")));
    EXPECT_FALSE(log.Contains(QStringLiteral("PAGE_NO=Page 1 of"))) << "the cover has none";
    EXPECT_FALSE(log.Contains(QStringLiteral("PAGE_NO=Page 5 of"))) << "nor the back cover";
    for (int page = 1; page <= 5; ++page) {
        const QString text = PdfPageText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Chapter %1").arg(page))) << page;
        // Pages 1 and 5 are the covers. They print their chapter without a number but count in the
        // total, so the pages between them run from 2 of 5 to 4 of 5.
        const bool numbered = page >= 2 && page <= 4;
        EXPECT_EQ(text.contains(QStringLiteral("Page %1 of 5").arg(page)), numbered) << page << text.toStdString();
    }

    // Without the file the author is told.
    QFile::remove(qvd.fileName());
    // Only the box is queued this time; a preview would have no answer waiting for it.
    answers->ExpectBox(QStringLiteral("Your Printable Document was not found."), IDOK);
    f.mnuDisplayPrintableDocClick();
}

} // namespace
} // namespace qv::test
