// The Pocket PC compile of 1,000 pages, every other one with a picture shown at half its
// size (500 bitmaps resampled), against the HTML writer exporting the same assembled
// document and a plain write of the bytes it gives, measured in the same run. The ratio
// compile / (export + write) is reported as a counter of the compile.
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "outputs/qv_PocketPC.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "BenchCompile.h"
#include "BenchMain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Half of these pages have a picture, so 1,000 pages give the 500 bitmaps.
constexpr int kPages = 1000;

// The standard page, every other one with a picture shown at half its size.
qv::RVDocument PageDoc(int n)
{
    qv::RVDocument doc = qv::bench::StandardPage(n);
    // Even pages only, the same test the fixture uses when it saves the files; page 4 asks for
    // pic4.png. The actual size of 64 x 48 must match the saved bitmap, and 32 x 24 is what forces
    // the resampling.
    if (n % 2 == 0) {
        auto img = qv::RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
        for (auto [k, v] : std::initializer_list<std::pair<const char *, QVariant>>{
                 {"ImageName", QStringLiteral("pic%1.png").arg(n)}, {"ActualWidth", 64}, {"ActualHeight", 48}, {"Width", 32}, {"Height", 24}})
            img->SetProperty(QLatin1String(k), v);
        doc.AddControl(QStringLiteral("img"), std::move(img), 0);
    }
    return doc;
}

// The base is given the page builder and prepares the project and dialog; this class adds the
// bitmaps, the dialog's choices and a second, ready-assembled copy of the text for the writer to
// export.
struct Fixture : qv::bench::TBenchCompile {
    qv::RVDocument assembled{std::make_shared<qv::RVStyle>()};
    double writerSeconds = 0;

    // Evaluated as the base constructor's argument, so the hot image class is registered before
    // the base receives PageDoc, which creates such a control by name. It is static because no
    // fixture exists yet at that point.
    static qv::bench::TBenchPages Pages()
    {
        qv::InstallEditorAdaptations();
        qv::RegisterHotImageClass();
        return {.Pages = kPages, .Page = PageDoc};
    }

    Fixture() : TBenchCompile(Pages())
    {
        // One bitmap is drawn and saved under 500 names. The factors keep the colours in range: 63
        // * 4 is 252 and 47 * 5 is 235.
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, 90));
        for (int i = 1; i <= kPages; ++i) {
            // Anchors count from 0 while pages count from 1, so page 1 follows [$$ANCH0] and page
            // 1000 follows [$$ANCH999]. Each page ends with a break marker.
            assembled.AddNL(QStringLiteral("[$$ANCH%1]").arg(i - 1), 0, 0);
            assembled.AppendDocument(PageDoc(i), true);
            assembled.AddNL(QStringLiteral("[$PegHelpBreak]"), 0, 0);
            if (i % 2 == 0)
                picture.save(ini.DirSharedImages + QStringLiteral("/pic%1.png").arg(i), "PNG");
        }
        // These choices are made once and hold for every iteration; contents and links to them are
        // on, while the index, the non-scrolling part and the display of the result are off.
        dialog->pcNav->setCurrentWidget(dialog->tsPocketPC);
        dialog->fldPocketPCFileName->setText(QStringLiteral("Bench.htm"));
        dialog->rbtnPPCv2002->setChecked(true);
        for (QCheckBox *b : {dialog->xbxPPCAutoCreateContents, dialog->xbxLinkToContents})
            b->setChecked(true);
        for (QCheckBox *b : {dialog->xbxPPCDisplay, dialog->xbxPPCIndex, dialog->xbxIncludeNonscroll, dialog->xbxCompileTr})
            b->setChecked(false);
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_HtmlWriterAndWrite(benchmark::State &state)
{
    Fixture &f = F();
    const QString work = f.tmp.path() + QStringLiteral("/plain.html"), copy = f.tmp.path() + QStringLiteral("/plain.htm");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // With the options at 0 the writer gives its plain export, to be compared with the
        // compile's.
        qv::RVHtmlSaveOptions o;
        o.SaveOptions = 0;
        qv::RVHtmlWriter::SaveHTML(f.assembled, work, o);
        // The exported file is read back and written a second time, so the baseline includes that
        // read as well as both writes.
        QFile in(work), out(copy);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll());
        // Closing flushes what the file object still buffers, so the write is complete before the
        // clock is read.
        out.close();
        f.writerSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(f.writerSeconds);
    }
}
BENCHMARK(BM_HtmlWriterAndWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The dialog is already set up by the fixture, so nothing but the compile is inside the clock.
void BM_CompilePocketPC(benchmark::State &state)
{
    Fixture &f = F();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!qv::CompilePocketPCOutput(*f.dialog))
            state.SkipWithError("the compile did not complete");
        seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    state.counters["pages_per_second"] = kPages / seconds;
    // Present only if the writer benchmark ran before; it divides the last compile by the last
    // export and write.
    if (f.writerSeconds > 0)
        state.counters["ratio_to_writer"] = seconds / f.writerSeconds;
}
BENCHMARK(BM_CompilePocketPC)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
