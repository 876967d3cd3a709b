// The printed document's front half on 500 pages.
//  - Assembling the body: the PDF compile up to the end of its page loop, cold (every page
//    built) and warm (every page from its PreCompile blob), against reading the same 500
//    blobs with sqlite3 and inflating them with zlib, in the same run; a ratio each.
//  - The object walk: ProcessAllControls over 500 pages holding 1,000 pictures (half shown
//    at another size, so resampled), against Qt decoding the same files plus
//    MitchellResample of the resized half alone, in the same run.
#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorAdaptations.h"
#include "outputs/qv_DocCompile.h"
#include "outputs/qv_DocCompileState.h"
#include "outputs/qv_DocStages.h"
#include "outputs/qv_OutputGenerators.h"
#include "platform/database/Connection.h"
#include "platform/images/Resample.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/zip/Zip.h"
#include "../support/BenchMain.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

namespace {

// Topic IDs run from 1 to kPages, the object walk makes 2 * kPages pictures, and the raw read
// expects exactly kPages blobs, so all the loads scale together.
constexpr int kPages = 500;
// The count is even, so k and k % kPictureFiles have the same parity: even file numbers are asked
// for as jpg and odd ones as png. Each of the 50 files so named comes up 20 times in 1,000
// pictures.
constexpr int kPictureFiles = 50; // 1,000 pictures name these files in turn

QString Paragraph(int page, int n)
{
    return QStringLiteral("Paragraph %1 of page %2: the printed document builds every page, resolves its objects and "
                          "links and stores what it built for the next compile.")
        .arg(n)
        .arg(page);
}

qv::RVDocument PageDoc(int page)
{
    qv::RVDocument doc;
    for (int p = 1; p <= 8; ++p)
        doc.AddNL(Paragraph(page, p), 0, 0);
    return doc;
}

// The width grows with n, so pic0 is 320 x 240 and pic49 is 369 x 240. BM_ProcessAllControls
// repeats these dimensions to work out the shown size, so both places must change together. The
// masks wrap sums such as x + n, which can pass 255, back into a colour channel's range.
QImage Picture(int n)
{
    QImage picture(320 + n, 240, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x + n) & 255, (y * 2) & 255, (x ^ y) & 255));
    return picture;
}

// Picture k of the walk: its file, and whether it is shown at another size than the file's.
QString PictureFile(int k) { return QStringLiteral("pic%1.%2").arg(k % kPictureFiles).arg(k % 2 ? QStringLiteral("png") : QStringLiteral("jpg")); }
// Pairs alternate: k = 0, 1 keep their size, 2, 3 are halved, 4, 5 keep it. With two pictures a
// page, k / 2 is the page index, so odd pages have both pictures resized and even pages none.
// Picture k + 50 names the same file with the opposite answer, so every file is used at both
// sizes.
bool Resized(int k) { return (k / 2) % 2 == 1; }

// The members are destroyed in reverse order: the dialog goes before the compile host and the data
// module it was given, and the temporary folder goes last, after everything that works inside it.
// Keep this order when adding members.
struct Fixture {
    QTemporaryDir tmp;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    QString projectFile;
    // Started by Assemble and read in the OnAssembled callback, so the time covers the compile up
    // to that point and not its unwinding.
    QElapsedTimer compileClock;
    // Zero means that the callback has not run since Assemble last cleared it; this is how a
    // failed assembly is told from a finished one.
    double assembledSeconds = 0;
    int assembledItems = 0;
    // Baselines left by the raw read and the Qt decoding for later benchmarks. They stay zero when
    // those were filtered out, and the ratio counters are then omitted.
    double rawSeconds = 0, qtPictureSeconds = 0;

    Fixture()
    {
        qv::InstallEditorAdaptations();
        qv::RegisterOutputGenerators();
        const QString folder = tmp.path() + QStringLiteral("/Bench");
        for (const char *sub : {"/HTMLHelp", "/Images", "/PDF", "/Documents"})
            QDir().mkpath(folder + QLatin1String(sub));
        projectFile = folder + QStringLiteral("/Bench.mdb");
        qv::bench::CopyMasterProjectTo(projectFile);
        {
            // The inner block ends this connection before the data module opens the same project
            // file.
            qv::Connection c;
            c.Open(projectFile);
            // One transaction holds all the inserts, so the set-up does not pay for a commit per
            // topic.
            c.BeginTrans();
            // ID and ParentID are bound to the same :I, so each topic's row is its own parent key,
            // and Sequence follows the ID.
            for (int i = 1; i <= kPages; ++i)
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                                         "ModifiedDateTime, RV) VALUES (:I, :I, :S, 'T', :T, :C, :H, :M, :R)"),
                          {{"I", i},
                           {"S", i},
                           {"T", QStringLiteral("Topic %1").arg(i)},
                           {"C", QStringLiteral("topic_%1").arg(i)},
                           {"H", 1000 + i},
                           {"M", QDateTime(QDate(2024, 1, 1), QTime(10, 0))},
                           {"R", qv::ZipPackEntry(qv::RVStream::SaveRVF(PageDoc(i)), QStringLiteral("DummyFileName"))}});
            // The covers, foreword, contents and index are switched off so that the topic pages
            // are what gets assembled and timed.
            c.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 0, IncludeForewordPage = 0, IncludeBackCover = 0, "
                                     "IncludeTOC = 0, IncludeIndex = 0"));
            c.CommitTrans();
        }
        for (int n = 0; n < kPictureFiles; ++n) {
            const QImage p = Picture(n);
            p.save(folder + QStringLiteral("/Images/pic%1.jpg").arg(n), "jpeg", 85);
            p.save(folder + QStringLiteral("/Images/pic%1.png").arg(n), "png");
        }
        // The host and the global pointer must both refer to this one settings object, and both
        // are set before the data module is made from the host.
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.CurrentProjectDataPath = folder + QStringLiteral("/");
        ini.DirHtmlHelp = folder + QStringLiteral("/HTMLHelp");
        ini.DirSharedImages = folder + QStringLiteral("/Images");
        ini.DirPDF = folder + QStringLiteral("/PDF");
        ini.DirDoc = folder + QStringLiteral("/Documents");
        ini.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
        dm = std::make_unique<qv::Tdm>(host);
        // The global is a plain pointer to an object owned by the fixture's dm, so it is valid
        // only while the fixture lives.
        qv::dm = dm.get();
        dm->OpenProjectDatabase(projectFile, false);
        host.SetProjectProperty(7, QStringLiteral("Bench"));
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
        dialog->fldPDFFilename->setText(QStringLiteral("Bench"));
        dialog->xbxPDFDisplayPDF->setChecked(false);
        dialog->pcNav->setCurrentWidget(dialog->tsPDF);
        // The body is assembled: note the time and end the compile before its output.
        qv::DocumentsOf(*dialog).OnAssembled = [this](qv::DocCompileState &st) {
            // The clock is read first, which keeps the item count out of the measured time.
            assembledSeconds = double(compileClock.nsecsElapsed()) / 1e9;
            assembledItems = st.rvAll.ItemCount();
            st.Stopped = true;
        };
    }

    // Compiles once and leaves its time in assembledSeconds. The callback stops each compile on
    // purpose, so success is judged by whether it recorded a time, not by what
    // CompileDocumentOutput returns. With optimize false the pages are built anew; with true the
    // stored blobs may be used.
    bool Assemble(bool optimize)
    {
        dialog->xbxPDFOptimize->setChecked(optimize);
        assembledSeconds = 0;
        compileClock.start();
        qv::CompileDocumentOutput(*dialog, qv::TDocOutput::Pdf);
        return assembledSeconds > 0;
    }
};

// Held by pointer so that the fixture is built on the first F() call rather than during static
// initialisation, and can be released by main's callback instead of at program exit.
std::unique_ptr<Fixture> g_fixture;

Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

// A raw local-file entry of a zip archive, inflated; the count of bytes it gave.
size_t InflateEntry(const unsigned char *data, size_t size, std::vector<unsigned char> &out)
{
    // A local file header has 30 fixed bytes and begins with PK and the bytes 3 and 4. Anything
    // shorter or different gives 0, so data is not read beyond size here.
    if (size < 30 || data[0] != 'P' || data[1] != 'K' || data[2] != 3 || data[3] != 4)
        return 0;
    // Both lengths are 16-bit little-endian values. Bytes 13 and 0 give a name of 13; with no
    // extra field the compressed data then starts at 30 + 13 = 43.
    const size_t nameLen = data[26] | (data[27] << 8), extraLen = data[28] | (data[29] << 8);
    const size_t start = 30 + nameLen + extraLen;
    if (start >= size)
        return 0;
    z_stream z{};
    // Negative window bits select raw deflate, because a zip entry carries no zlib header or
    // checksum around its data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return 0;
    z.next_in = const_cast<unsigned char *>(data + start);
    // The input runs to the end of the blob, past the compressed data. That does no harm: inflate
    // stops by itself at the end of the stream.
    z.avail_in = uInt(size - start);
    size_t total = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Each round guarantees at least 65,536 free bytes. If the first round fills all of them,
        // total becomes 65,536 and the buffer grows to 131,072. The buffer never shrinks, so later
        // blobs reuse the largest size reached so far.
        if (out.size() < total + 65536)
            out.resize(total + 65536);
        z.next_out = out.data() + total;
        z.avail_out = uInt(out.size() - total);
        rc = inflate(&z, Z_NO_FLUSH);
        total = out.size() - z.avail_out;
    }
    inflateEnd(&z);
    // Cut-off or damaged data leaves the loop with another code than Z_STREAM_END and counts as 0
    // bytes, even if part of it was inflated.
    return rc == Z_STREAM_END ? total : 0;
}

// The 500 stored PDF page blobs read through sqlite3 and inflated with zlib.
void BM_RawReadAndInflate(benchmark::State &state)
{
    Fixture &f = F();
    // This cold assembly runs before the timed loop so that the project has page blobs to read;
    // its own time is not part of the baseline.
    if (!f.Assemble(false))
        state.SkipWithError("the page loop did not complete");
    std::vector<unsigned char> buffer;
    int blobs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Opening the database and preparing the query are inside the timing, so the baseline is a
        // complete read from a closed file.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.projectFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *q = nullptr;
        sqlite3_prepare_v2(db, "SELECT PDF FROM PreCompile WHERE PDF IS NOT NULL", -1, &q, nullptr);
        blobs = 0;
        size_t bytes = 0;
        // A failed prepare leaves q null, which skips the loop with blobs at 0, and the count
        // check after the benchmark then reports the error.
        while (q && sqlite3_step(q) == SQLITE_ROW) {
            bytes += InflateEntry(static_cast<const unsigned char *>(sqlite3_column_blob(q, 0)), size_t(sqlite3_column_bytes(q, 0)), buffer);
            ++blobs;
        }
        sqlite3_finalize(q);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
        // Overwritten in every iteration, so the ratios of the assembly benchmarks use the last
        // raw read and not a mean.
        f.rawSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(f.rawSeconds);
    }
    state.counters["blobs"] = blobs;
    if (blobs != kPages)
        state.SkipWithError("not every page left its blob in PreCompile");
}
BENCHMARK(BM_RawReadAndInflate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Shared by the cold and warm runs. The item count and the ratio describe the last iteration,
// while the time reported by the library covers all of them.
void AssembleBench(benchmark::State &state, bool warm)
{
    Fixture &f = F();
    for (auto _ : state) {
        if (!f.Assemble(warm))
            state.SkipWithError("the page loop did not complete");
        state.SetIterationTime(f.assembledSeconds);
    }
    state.counters["items"] = f.assembledItems;
    if (f.rawSeconds > 0)
        state.counters["ratio_to_raw_read"] = f.assembledSeconds / f.rawSeconds;
}
void BM_AssembleCold(benchmark::State &state) { AssembleBench(state, false); }
void BM_AssembleWarm(benchmark::State &state) { AssembleBench(state, true); }
// Benchmarks run in the order they are registered: the raw read comes first to supply the divisor,
// and the cold compile precedes the warm one.
BENCHMARK(BM_AssembleCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_AssembleWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Qt decoding the 1,000 pictures' files, and MitchellResample of the resized half.
void BM_QtDecodeAndResample(benchmark::State &state)
{
    Fixture &f = F();
    const QString folder = f.ini.DirSharedImages + QLatin1Char('/');
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qint64 pixels = 0;
        // The same k sequence as in BM_ProcessAllControls, so both decode the same files and halve
        // the same ones. For k = 2, pic2.jpg of 322 x 240 becomes 161 x 120.
        for (int k = 0; k < 2 * kPages; ++k) {
            QImage image(folder + PictureFile(k));
            if (Resized(k))
                image = qv::images::MitchellResample(image, image.width() / 2, image.height() / 2);
            pixels += qint64(image.width()) * image.height();
        }
        benchmark::DoNotOptimize(pixels);
        f.qtPictureSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(f.qtPictureSeconds);
    }
}
BENCHMARK(BM_QtDecodeAndResample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ProcessAllControls over the 500 pages, each with two pictures, until every walk ends.
void BM_ProcessAllControls(benchmark::State &state)
{
    Fixture &f = F();
    auto &registry = qv::RVControlRegistry::Instance();
    qv::DocCompileState st(*f.dialog, qv::TDocOutput::Pdf);
    f.compileHost->GetPDFPageWidth(2, 0);
    int pictures = 0;
    for (auto _ : state) {
        // The documents are rebuilt in every iteration because the walk turns their controls into
        // pictures, leaving nothing to do a second time. The manual clock starts after this
        // set-up.
        state.PauseTiming();
        std::vector<qv::RVDocument> pages(kPages);
        for (int p = 0; p < kPages; ++p) {
            pages[size_t(p)].AddNL(Paragraph(p, 1), 0, 0);
            for (int j = 0; j < 2; ++j) {
                // Page 3 gets pictures 6 and 7, both resized because 6 / 2 and 7 / 2 are 3, an odd
                // number.
                const int k = 2 * p + j;
                const QSize size(320 + k % kPictureFiles, 240);
                auto control = registry.Create(QStringLiteral("TqvHotImage"));
                control->SetProperty(QStringLiteral("ImageName"), PictureFile(k));
                control->SetProperty(QStringLiteral("Width"), Resized(k) ? size.width() / 2 : size.width());
                control->SetProperty(QStringLiteral("Height"), Resized(k) ? size.height() / 2 : size.height());
                pages[size_t(p)].AddControl(QStringLiteral("img"), std::move(control), 0);
                pages[size_t(p)].AddNL(Paragraph(p, 2 + j), 0, 0);
            }
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // Shared by all pages, so it is checked once after the walk. A page is walked again until
        // ProcessAllControls returns true, at most 12 times, which keeps a page that never
        // finishes from hanging the run.
        bool failed = false;
        for (qv::RVDocument &page : pages)
            for (int round = 0; round < 12 && !qv::ProcessAllControls(page, failed, st); ++round) {
            }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        // Counting the picture items afterwards, outside the time, shows that the controls really
        // were replaced; a quick walk that skipped some would otherwise look like a good result.
        pictures = 0;
        for (const qv::RVDocument &page : pages)
            for (int i = 0; i < page.ItemCount(); ++i)
                pictures += page.GetItem(i).StyleNo == qv::rvsPicture;
        if (failed || pictures != 2 * kPages)
            state.SkipWithError("not every picture went in");
        if (f.qtPictureSeconds > 0)
            state.counters["ratio_to_qt_decode_and_resample"] = seconds / f.qtPictureSeconds;
    }
    state.counters["pictures"] = pictures;
}
BENCHMARK(BM_ProcessAllControls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

// The callback destroys the fixture, and with it the dialog and the temporary folder, while main
// is still running.
int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] { g_fixture.reset(); });
}
