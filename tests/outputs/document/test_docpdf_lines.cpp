// The PDF's text layer as a reader's search, copy and screen reader get it: every line of
// text stands on exactly one page, inside the page's text area, also where a paragraph
// runs on over a page break. Read back with pdftotext's word boxes.

#include "DocFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>

using namespace qv;
using namespace qv::test;

namespace {

struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

struct PdfPage {
    double width = 0, height = 0;
    // Lines as pdftotext groups them: the words' texts and the line's box.
    struct Line {
        QString text;
        double yMin = 0, yMax = 0;
    };
    std::vector<Line> lines;
};

struct PdfText {
    std::vector<PdfPage> pages;
    std::vector<PdfWord> words;
};

// pdftotext -bbox-layout: pages, their lines and words with their boxes (points from the top left).
PdfText ReadPdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    p.waitForFinished(120000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    PdfText out;
    static const QRegularExpression token(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<line xMin=\"[\\d.-]+\" yMin=\"([\\d.-]+)\" xMax=\"[\\d.-]+\" "
                       "yMax=\"([\\d.-]+)\">|<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    for (const QRegularExpressionMatch &m : token.globalMatch(xml)) {
        if (!m.captured(1).isEmpty()) {
            out.pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
        } else if (!m.captured(3).isEmpty() && !out.pages.empty()) {
            out.pages.back().lines.push_back({QString(), m.captured(3).toDouble(), m.captured(4).toDouble()});
        } else if (!m.captured(5).isEmpty() && !out.pages.empty()) {
            const QString text = m.captured(9);
            out.words.push_back({int(out.pages.size()), m.captured(5).toDouble(), m.captured(6).toDouble(), m.captured(7).toDouble(),
                                 m.captured(8).toDouble(), text});
            if (!out.pages.back().lines.empty()) {
                QString &line = out.pages.back().lines.back().text;
                line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + text;
            }
        }
    }
    return out;
}

constexpr double kPointsPerMM = 72 / 25.4;
// pdftotext's boxes take in the font's ascent and descent, which may reach a little beyond
// the lines the layout placed.
constexpr double kSlack = 3;

class DocPdfLinesTest : public DocTest {
protected:
    QString Pdf() const { return host.ini.DirPDF + QStringLiteral("/Manual.pdf"); }
};

// Sixty paragraphs of four lines or so on one page of the project: many of them run on over
// a page break. Every word is used once, so a line drawn twice shows as a word found twice.
TEST_F(DocPdfLinesTest, EveryLineOfALongPageStandsOnceInsideTheTextAreaOfItsPage)
{
    OpenDocProject({{1, 0, "T", "Sixty Paragraphs", "x"}});
    RVDocument page;
    QStringList expected;
    for (int para = 1; para <= 60; ++para) {
        QStringList words;
        for (int w = 1; w <= 36; ++w)
            words << QStringLiteral("p%1w%2").arg(para, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
        expected << words;
        page.AddNL(words.join(QLatin1Char(' ')), 0, 0);
    }
    SetPageBlob(1, PageBlob(page));
    SetDoc(QStringLiteral("LeftM = 20, RightM = 20, TopM = 25, BottomM = 30, IncludePageNumbers = 0"));
    dialog->pcNav->setCurrentWidget(dialog->tsPDF);
    ASSERT_TRUE(CompilePdf());

    const PdfText text = ReadPdfText(Pdf());
    ASSERT_GE(text.pages.size(), 4u) << "the page fills several PDF pages";
    std::map<QString, std::vector<const PdfWord *>> found;
    for (const PdfWord &w : text.words)
        found[w.text].push_back(&w);
    int crossing = 0; // paragraphs whose words stand on two pages
    for (int para = 1; para <= 60; ++para) {
        int firstPage = 0, lastPage = 0;
        for (int w = 1; w <= 36; ++w) {
            const QString word = QStringLiteral("p%1w%2").arg(para, 2, 10, QLatin1Char('0')).arg(w, 2, 10, QLatin1Char('0'));
            const auto it = found.find(word);
            ASSERT_NE(it, found.end()) << word.toStdString() << " is missing from " << [&] {
                QStringList near;
                for (const PdfWord &w : text.words)
                    if (w.text.startsWith(word.left(3)))
                        near << QStringLiteral("%1@%2:%3").arg(w.text).arg(w.page).arg(w.yMin);
                return near.join(QLatin1Char(' ')).toStdString();
            }();
            ASSERT_EQ(it->second.size(), 1u) << word.toStdString() << " stands on pages " << it->second.front()->page << " and "
                                             << it->second.back()->page;
            const PdfWord &box = *it->second.front();
            const PdfPage &p = text.pages[size_t(box.page - 1)];
            EXPECT_GE(box.yMin, 25 * kPointsPerMM - kSlack) << word.toStdString() << " above the text area of page " << box.page;
            EXPECT_LE(box.yMax, p.height - 30 * kPointsPerMM + kSlack) << word.toStdString() << " below the text area of page " << box.page;
            EXPECT_GE(box.xMin, 20 * kPointsPerMM - kSlack) << word.toStdString();
            EXPECT_LE(box.xMax, p.width - 20 * kPointsPerMM + kSlack) << word.toStdString();
            firstPage = firstPage ? firstPage : box.page;
            lastPage = box.page;
        }
        crossing += lastPage != firstPage;
    }
    EXPECT_GE(crossing, 2) << "paragraphs that run on over a page break are what this looks at";
    for (const auto &[word, boxes] : found)
        EXPECT_TRUE(expected.contains(word) || word == QLatin1String("Sixty") || word == QLatin1String("Paragraphs") ||
                    word == QLatin1String("Nonscroll"))
            << "unexpected text " << word.toStdString();
}

// The Welcome sample compiled to PDF by the program itself: outside the text area of each
// page only its page number stands.
TEST(DocPdfLinesSample, TheWelcomePdfKeepsEveryLineInsideTheTextAreaOfOnePage)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString program = bin + QStringLiteral("/quorvane");
    const QString sample = bin + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    if (!QFile::exists(program) || !QFile::exists(sample))
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir dir;
    const QString w = dir.path() + QStringLiteral("/w/");
    QDir().mkpath(w);
    ASSERT_TRUE(QFile::copy(sample, w + QStringLiteral("Welcome.mdb")));
    QFile(w + QStringLiteral("Welcome.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir().mkpath(w + QStringLiteral("Images"));
    for (const QFileInfo &img : QDir(QFileInfo(sample).absolutePath() + QStringLiteral("/Images")).entryInfoList(QDir::Files))
        QFile::copy(img.filePath(), w + QStringLiteral("Images/") + img.fileName());
    const QString ini = dir.path() + QStringLiteral("/run.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Compile Options]\r\nFormatToCompileTo=pdf\r\n[Project]\r\nProjectFileName=" + (w + QStringLiteral("Welcome.mdb")).toUtf8() +
                "\r\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("HOME"), dir.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {ini});
    ASSERT_TRUE(p.waitForFinished(180000)) << "the run waited for a person";
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    const QString pdf = w + QStringLiteral("PDF/Welcome.pdf");
    ASSERT_TRUE(QFile::exists(pdf));

    // The sample keeps the template's margins: 20 mm on every side.
    const double top = 20 * kPointsPerMM, bottom = 20 * kPointsPerMM;
    const PdfText text = ReadPdfText(pdf);
    ASSERT_GE(text.pages.size(), 3u); // the contents and pages, more pages, the index
    static const QRegularExpression pageNumber(QStringLiteral("^Page \\d+$"));
    int bodyLines = 0;
    for (size_t i = 0; i < text.pages.size(); ++i) {
        const PdfPage &page = text.pages[i];
        for (const PdfPage::Line &l : page.lines) {
            const bool inside = l.yMin >= top - kSlack && l.yMax <= page.height - bottom + kSlack;
            if (inside) {
                ++bodyLines;
                continue;
            }
            EXPECT_TRUE(pageNumber.match(l.text).hasMatch() && l.yMin > page.height - bottom)
                << "page " << i + 1 << " carries \"" << l.text.toStdString() << "\" at " << l.yMin << " outside its text area";
        }
    }
    EXPECT_GT(bodyLines, 100);
    // A line drawn at the foot of one page and again at the head of the next would stand
    // twice; each pair of neighbouring pages shares no line but their page numbers'.
    for (size_t i = 0; i + 1 < text.pages.size(); ++i) {
        const PdfPage &a = text.pages[i], &b = text.pages[i + 1];
        if (a.lines.empty() || b.lines.empty())
            continue;
        for (const PdfPage::Line &l : b.lines) {
            if (pageNumber.match(l.text).hasMatch() || l.text.size() <= 20)
                continue;
            for (const PdfPage::Line &k : a.lines)
                EXPECT_NE(l.text, k.text) << "pages " << i + 1 << " and " << i + 2;
        }
    }
}

} // namespace
