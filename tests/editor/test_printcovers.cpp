// The cover rule of printing: pages of a printed document carry no header and no footer on
// the front cover (page 1) and the back cover (page I_DOC_PAGE_COUNT). Checked through real
// pagination printed to PDF and read back with pdftotext.

#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/richtext/formats/RVPrint.h"
#include "TempDir.h"

#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds a one-line document on a style sheet of its own; one such document becomes the header and
// one the footer, so each band can be recognised by its word.
RVDocument Band(const QString &text)
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    doc.AddNL(text, 0, 0);
    return doc;
}

// The text pdftotext reads on page pageNo of the file.
QString PdfPageText(const QString &pdf, int pageNo)
{
    QProcess p;
    // Giving pageNo as both first and last page limits the output to that page, and "-" sends the
    // text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pageNo), QStringLiteral("-l"),
                                           QString::number(pageNo), pdf, QStringLiteral("-")});
    // The wait also returns false when pdftotext could not be started. The marker contains no
    // "Body text", so the caller's check fails and prints it.
    if (!p.waitForFinished(60000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintCovers : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallEditorAdaptations();
    }
    void TearDown() override
    {
        // These switches are globals and outlive the fixture; left set, they would put covers on
        // whatever is printed next in this process.
        BO_DOC_FRONT_COVER = BO_DOC_BACK_COVER = false;
        I_DOC_PAGE_COUNT = 0;
        TempDirTest::TearDown();
    }
};

TEST_F(PrintCovers, HeaderAndFooterStayOffTheCoverPages)
{
    struct Case {
        const char *name;
        bool front, back;
        int pageCount; // I_DOC_PAGE_COUNT
        int bodyPages;
        // Indexed with page - 1, so it needs bodyPages entries.
        std::vector<bool> bands; // per page: header and footer printed
    };
    // With a count of 1, page 1 is first and last at once, so the back cover switch alone is
    // enough to clear it. With a count of 2 and only the front switch, page 1 is bare and page 2
    // keeps its bands.
    const Case cases[] = {
        {"no covers", false, false, 0, 1, {true}},
        {"both covers, one page", true, true, 1, 1, {false}},
        {"back cover only, count 1", false, true, 1, 1, {false}},
        {"front cover of two pages", true, false, 2, 2, {false, true}},
        {"back cover of two pages", false, true, 2, 2, {true, false}},
    };
    for (const Case &c : cases) {
        // Every case sets all three globals, so nothing carries over from the case before.
        BO_DOC_FRONT_COVER = c.front;
        BO_DOC_BACK_COVER = c.back;
        I_DOC_PAGE_COUNT = c.pageCount;
        RVDocument body(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        body.AddNL(QStringLiteral("Body text one"), 0, 0);
        if (c.bodyPages == 2) {
            body.AddPageBreak(0);
            body.AddNL(QStringLiteral("Body text two"), 0, 0);
        }
        RVPrint print;
        print.AssignSource(body);
        print.SetHeader(Band(QStringLiteral("HeaderBand")));
        print.SetFooter(Band(QStringLiteral("FooterBand")));
        ASSERT_EQ(print.FormatPages(), c.bodyPages) << c.name;
        const QString pdf = Dir() + QStringLiteral("/covers.pdf");
        // The cases share one file name; without the removal a failed print would be checked
        // against the previous case's PDF.
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        print.Print(printer);
        for (int page = 1; page <= c.bodyPages; ++page) {
            const QString text = PdfPageText(pdf, page);
            // Guards the cases that expect no bands: a blank or unread page would otherwise pass
            // them.
            EXPECT_TRUE(text.contains(QStringLiteral("Body text"))) << c.name << " page " << page << ": " << text.toStdString();
            const bool bands = c.bands[size_t(page - 1)];
            EXPECT_EQ(text.contains(QStringLiteral("HeaderBand")), bands) << c.name << " page " << page;
            EXPECT_EQ(text.contains(QStringLiteral("FooterBand")), bands) << c.name << " page " << page;
            EXPECT_EQ(print.HasHeaderFooter(page), bands) << c.name << " page " << page;
        }
    }
}

} // namespace
