// The printed document of 500 pages (contents, every page on a page of its own, a link to the
// next page on each, a picture on every tenth, one keyword a page): the PDF compile (both
// paginations, drawing, outline, links) against QPdfWriter printing a QTextDocument of the
// same text and pictures; the RTF compile (pagination, index, save) against
// RVRtfWriter::SaveRTF alone of the same assembled document. Each ratio is a counter of the
// compile; LibreOffice's load of the RTF is printed for reference. QV_BENCH_PAGES sets the
// pages (500 when unset), for a second size: the costs are to grow with it, not its square.
#include "common/KxIni.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorAdaptations.h"
#include "outputs/qv_DocCompile.h"
#include "outputs/qv_DocCompileState.h"
#include "outputs/qv_OutputGenerators.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/zip/Zip.h"
#include "common/mz_IniFuncs.h"
#include "../support/BenchMain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iostream>

namespace {

// Read once at start-up, so it cannot be constexpr. Zero, negative and non-numeric values become
// 1, which keeps the modulo in the link targets from dividing by zero.
const int kPages = qEnvironmentVariableIsSet("QV_BENCH_PAGES") ? std::max(1, qEnvironmentVariableIntValue("QV_BENCH_PAGES")) : 500;

// The gradients need no masks: x ends at 159 and y * 2 at 238, both within a colour channel.
QImage Picture()
{
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            picture.setPixel(x, y, qRgb(x, y * 2, 90));
    return picture;
}

QString Paragraph(int page, int n)
{
    return QStringLiteral("Paragraph %1 of page %2: the printed document lays out every page, draws it into the PDF "
                          "and names it in the contents and the index.")
        .arg(n)
        .arg(page);
}

// Builds a topic with a style sheet of its own, so a link style added here does not reach other
// pages. A linkStyle beyond the sheet's last index, such as the 99 the fixture passes, makes a
// copy of style 0 with Jump set, and the index that Add returns is used in its place.
qv::RVDocument PageDoc(int page, int linkStyle)
{
    qv::RVDocument doc(std::make_shared<qv::RVStyle>(qv::RVStyle::MakeScrollSheet()));
    int link = linkStyle;
    if (doc.Style().TextStyles.Count() <= linkStyle) {
        qv::RVTextStyle s = doc.Style().TextStyles[0];
        s.Jump = true;
        link = doc.Style().TextStyles.Add(s);
    }
    for (int p = 1; p <= 6; ++p)
        doc.AddNL(Paragraph(page, p), 0, 0);
    qv::RVItem see = qv::RVItem::MakeText(QStringLiteral("See the next page"), link, 0, true);
    // The tag is the page number, which is also the LinkID of the row the fixture inserts into
    // Links; the two must agree for the link to find its target.
    see.Tag = QString::number(page);
    doc.AddItem(std::move(see));
    // Pages 10, 20, 30 and so on get the picture. BM_QTextDocumentToPdf repeats this test to print
    // the same number of them.
    if (page % 10 == 0)
        doc.AddPicture(QStringLiteral("pic"), qv::RVPicture::FromImage(Picture()), 0);
    return doc;
}

// The dialog is declared after the objects it is built on and is therefore destroyed before them;
// the temporary folder, declared first, is removed last.
struct Fixture {
    QTemporaryDir tmp;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    // The last body a compile assembled, caught by the OnAssembled callback. It is empty until the
    // first compile has run, which BM_RtfWriterAlone checks.
    qv::RVDocument assembled;
    // Baseline seconds, written by the Qt and RTF writer benchmarks and read by the compiles. Zero
    // means not measured, and no ratio is given.
    double qtSeconds = 0, rtfWriterSeconds = 0;

    Fixture()
    {
        qv::InstallEditorAdaptations();
        qv::RegisterOutputGenerators();
        const QString folder = tmp.path() + QStringLiteral("/Bench");
        for (const char *sub : {"/HTMLHelp", "/Images", "/PDF", "/Documents"})
            QDir().mkpath(folder + QLatin1String(sub));
        const QString file = folder + QStringLiteral("/Bench.mdb");
        qv::bench::CopyMasterProjectTo(file);
        {
            // This connection lasts only for the block, so the project file is closed again before
            // the data module opens it.
            qv::Connection c;
            c.Open(file);
            // Four inserts are made per page; a single transaction spares a commit for each.
            c.BeginTrans();
            for (int i = 1; i <= kPages; ++i) {
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV) "
                                         "VALUES (:I, :I, :S, 'T', :T, :C, :H, :R)"),
                          {{"I", i},
                           {"S", i},
                           {"T", QStringLiteral("Topic %1").arg(i)},
                           {"C", QStringLiteral("topic_%1").arg(i)},
                           {"H", 1000 + i},
                           {"R", qv::ZipPackEntry(qv::RVStream::SaveRVF(PageDoc(i, 99)), QStringLiteral("DummyFileName"))}});
                // The target is the next page, and the last one wraps to the first: with 500
                // pages, 499 leads to topic_500 and 500 to topic_1. A single page links to itself.
                c.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (:I, 'T', :C)"),
                          {{"I", i}, {"C", QStringLiteral("topic_%1").arg(i % kPages + 1)}});
                // Padding to three digits makes the text order match the number order up to 999,
                // as in keyword 007 before keyword 010. Larger numbers are not cut.
                c.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, :S, :K)"),
                          {{"S", i}, {"K", QStringLiteral("keyword %1").arg(i, 3, 10, QLatin1Char('0'))}});
                // Ties the keyword to its topic by its text, so it has to be formatted exactly as
                // in the Keys row above.
                c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString) VALUES (:K, :C)"),
                          {{"K", QStringLiteral("keyword %1").arg(i, 3, 10, QLatin1Char('0'))}, {"C", QStringLiteral("topic_%1").arg(i)}});
            }
            // Contents, index and page numbers are switched on because their cost is part of what
            // is measured; the covers and the foreword stay off.
            c.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 0, IncludeForewordPage = 0, IncludeBackCover = 0, "
                                     "IncludeTOC = 1, TOCTitle = 'Contents', TOCShowPageNumbers = 1, IncludeIndex = 1, KTitle = 'Index', "
                                     "KUseAlphabeticalHeadings = 1, IncludePageNumbers = 1, PageNumberFormat = 'Page [PAGE_NO] of [PAGE_TOTAL]'"));
            c.CommitTrans();
        }
        // The host and the global pointer share this one settings object, set before the data
        // module is created from the host.
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.CurrentProjectDataPath = folder + QStringLiteral("/");
        ini.DirHtmlHelp = folder + QStringLiteral("/HTMLHelp");
        ini.DirSharedImages = folder + QStringLiteral("/Images");
        ini.DirPDF = folder + QStringLiteral("/PDF");
        ini.DirDoc = folder + QStringLiteral("/Documents");
        ini.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
        // Written to the file named just above, so IniFile has to be set first.
        qv::WriteIniBool(ini.IniFile, QStringLiteral("CheckBoxQuestions"), QStringLiteral("RtfUpdatePageNumbers"), true);
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        dm->OpenProjectDatabase(file, false);
        host.SetProjectProperty(7, QStringLiteral("Bench"));
        host.SetProjectProperty(42, QStringLiteral("Yes"));
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
        // Both outputs are named here because one fixture serves the PDF and the RTF compiles.
        // LibreOfficeLoad later looks for Bench.rtf by this name.
        dialog->fldPDFFilename->setText(QStringLiteral("Bench"));
        dialog->fldDocFileName->setText(QStringLiteral("Bench"));
        dialog->xbxPDFDisplayPDF->setChecked(false);
        dialog->xbxPDFLinks->setChecked(true);
        dialog->pcNav->setCurrentWidget(dialog->tsPDF);
        // Runs inside every compile, so the copy is included in the compile times. Unlike a
        // callback that sets Stopped, it lets the compile go on to its output. Assigning to the
        // fixture's document keeps the body after the compile state is gone.
        qv::DocumentsOf(*dialog).OnAssembled = [this](qv::DocCompileState &st) {
            assembled = st.rvAll;
            assembled.DetachStyle();
        };
    }
};

// Empty until a benchmark calls F(), which lets LibreOfficeLoad tell whether anything was run.
std::unique_ptr<Fixture> g_fixture;

Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// The same text and pictures as a QTextDocument printed by QPdfWriter, a page each.
void BM_QTextDocumentToPdf(benchmark::State &state)
{
    Fixture &f = F();
    const QImage picture = Picture();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QTextDocument doc;
        // The resource name must equal the one given to setName below, since the document finds
        // the image by it.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), picture);
        QTextCursor c(&doc);
        for (int i = 1; i <= kPages; ++i) {
            QTextBlockFormat block;
            block.setPageBreakPolicy(i > 1 ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
            c.insertBlock(block);
            c.insertText(QStringLiteral("Topic %1").arg(i));
            for (int p = 1; p <= 6; ++p) {
                c.insertBlock();
                c.insertText(Paragraph(i, p));
            }
            c.insertBlock();
            QTextCharFormat link;
            link.setAnchor(true);
            // The same wrap-around as in the Links rows, so both documents point to the same next
            // page.
            link.setAnchorHref(QStringLiteral("#topic_%1").arg(i % kPages + 1));
            c.insertText(QStringLiteral("See the next page"), link);
            if (i % 10 == 0) {
                QTextImageFormat img;
                img.setName(QStringLiteral("pic"));
                c.insertImage(img);
            }
        }
        // Building the text, laying it out and writing the file are all within the time, as the
        // compile also has to do all three.
        QPdfWriter writer(f.tmp.path() + QStringLiteral("/qt.pdf"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        doc.print(&writer);
        f.qtSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(f.qtSeconds);
    }
}
BENCHMARK(BM_QTextDocumentToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Times whole compiles, from the stored topics to the finished output. The dialog needs no change
// here, as the fixture leaves it on the PDF tab with links on.
void BM_CompilePdf(benchmark::State &state)
{
    Fixture &f = F();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!qv::CompileDocumentOutput(*f.dialog, qv::TDocOutput::Pdf))
            state.SkipWithError("the PDF compile did not complete");
        seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    // Read after the loop from a global, so it is the page count left by the last compile and not
    // the number of topics.
    state.counters["pages"] = qv::I_DOC_PAGE_COUNT;
    state.counters["pages_per_second"] = qv::I_DOC_PAGE_COUNT / seconds;
    // Depends on BM_QTextDocumentToPdf, registered earlier, having run in this process. Both
    // figures are from the last iteration of their benchmark.
    if (f.qtSeconds > 0)
        state.counters["ratio_to_qtextdocument"] = seconds / f.qtSeconds;
}
BENCHMARK(BM_CompilePdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_RtfWriterAlone(benchmark::State &state)
{
    Fixture &f = F();
    // Normally an earlier PDF compile has filled this. When a filter runs this benchmark alone,
    // one untimed compile supplies the document.
    if (f.assembled.IsEmpty())
        qv::CompileDocumentOutput(*f.dialog, qv::TDocOutput::Pdf); // to catch the assembled document
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qv::RVRtfWriter::SaveRTF(f.assembled, f.tmp.path() + QStringLiteral("/alone.rtf"));
        f.rtfWriterSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(f.rtfWriterSeconds);
    }
}
BENCHMARK(BM_RtfWriterAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Moves the shared dialog to the document tab with RTF chosen, before the timing starts. The
// dialog stays that way afterwards, so a benchmark added after this one has to select its own tab.
void BM_CompileRtf(benchmark::State &state)
{
    Fixture &f = F();
    f.dialog->pcNav->setCurrentWidget(f.dialog->tsDoc);
    f.dialog->cbxDocRtf->setChecked(true);
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!qv::CompileDocumentOutput(*f.dialog, qv::TDocOutput::Rtf))
            state.SkipWithError("the RTF compile did not complete");
        seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    // The RTF's pages are the word processor's: the project's count is given instead.
    state.counters["topics"] = kPages;
    // Uses the last iteration's seconds, so it can differ a little from the time the library
    // reports over both.
    state.counters["topics_per_second"] = kPages / seconds;
    if (f.rtfWriterSeconds > 0)
        state.counters["ratio_to_rtf_writer"] = seconds / f.rtfWriterSeconds;
}
BENCHMARK(BM_CompileRtf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Called once after the benchmarks and printed apart from their results. It quietly does nothing
// when no fixture was built or when no RTF compile has left its file.
void LibreOfficeLoad()
{
    if (!g_fixture)
        return;
    const QString rtf = g_fixture->ini.DirDoc + QStringLiteral("/Bench.rtf");
    if (!QFile::exists(rtf))
        return;
    QElapsedTimer t;
    t.start();
    QProcess lo;
    // A profile inside the temporary folder keeps the run apart from the user's own settings and
    // from an instance already open. It also means that a fresh profile is set up within the
    // measured time.
    lo.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + g_fixture->tmp.path() + QStringLiteral("/lo"),
                                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt"),
                                         QStringLiteral("--outdir"), g_fixture->tmp.path(), rtf});
    // Waits up to 600,000 ms, which is ten minutes. If the program cannot be started or takes
    // longer, no line is printed and the benchmark results stand as they are.
    if (lo.waitForFinished(600000))
        std::cout << "LibreOffice load and text export of the RTF (reference, with its start-up): " << t.elapsed() << " ms\n";
}

} // namespace

int main(int argc, char **argv)
{
    // The order matters: LibreOfficeLoad reads the RTF from the fixture's temporary folder, which
    // the reset then removes.
    return qv::bench::BenchmarkMain(argc, argv, [] {
        LibreOfficeLoad();
        g_fixture.reset();
    });
}
