// The Pocket PC compile of 1,000 pages, every other one with a picture shown at half its
// size (500 bitmaps resampled), against the HTML writer exporting the same assembled
// document and a plain write of the bytes it gives, measured in the same run. The ratio
// compile / (export + write) is reported as a counter of the compile.
#include "common/KxIni.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "outputs/qv_PocketPC.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/zip/Zip.h"
#include "../support/BenchMain.h"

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

constexpr int kPages = 1000;

qv::RVDocument PageDoc(int n)
{
    auto style = std::make_shared<qv::RVStyle>();
    qv::RVTextStyle bold;
    bold.Style = qv::fsBold;
    const int b = style->TextStyles.Add(bold);
    qv::RVDocument doc(style);
    for (int p = 0; p < 8; ++p) {
        doc.AddNL(QStringLiteral("Paragraph %1 of page %2: the quick brown fox jumps over the lazy dog, ").arg(p).arg(n), 0, 0);
        doc.AddNL(QStringLiteral("then rests a while"), b, -1);
        doc.AddNL(QStringLiteral(" before it goes on with [$TITLE] and more text to fill a line."), 0, -1);
    }
    if (n % 2 == 0) {
        auto img = qv::RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
        for (auto [k, v] : std::initializer_list<std::pair<const char *, QVariant>>{
                 {"ImageName", QStringLiteral("pic%1.png").arg(n)}, {"ActualWidth", 64}, {"ActualHeight", 48}, {"Width", 32}, {"Height", 24}})
            img->SetProperty(QLatin1String(k), v);
        doc.AddControl(QStringLiteral("img"), std::move(img), 0);
    }
    return doc;
}

struct Fixture {
    QTemporaryDir tmp;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    std::unique_ptr<qv::TCompileHost> compileHost;
    std::unique_ptr<qv::TfrmCompile> dialog;
    qv::RVDocument assembled{std::make_shared<qv::RVStyle>()};
    double writerSeconds = 0;

    Fixture()
    {
        qv::InstallEditorAdaptations();
        qv::RegisterHotImageClass();
        const QString folder = tmp.path() + QStringLiteral("/Bench");
        QDir().mkpath(folder + QStringLiteral("/HTMLHelp"));
        QDir().mkpath(folder + QStringLiteral("/Images"));
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, 90));
        const QString file = folder + QStringLiteral("/Bench.mdb");
        qv::bench::CopyMasterProjectTo(file);
        {
            qv::Connection c;
            c.Open(file);
            c.BeginTrans();
            for (int i = 1; i <= kPages; ++i) {
                const qv::RVDocument doc = PageDoc(i);
                assembled.AddNL(QStringLiteral("[$$ANCH%1]").arg(i - 1), 0, 0);
                assembled.AppendDocument(doc, true);
                assembled.AddNL(QStringLiteral("[$PegHelpBreak]"), 0, 0);
                if (i % 2 == 0)
                    picture.save(folder + QStringLiteral("/Images/pic%1.png").arg(i), "PNG");
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV) "
                                         "VALUES (:I, 0, :S, 'T', :T, :C, :H, :R)"),
                          {{"I", i},
                           {"S", i},
                           {"T", QStringLiteral("Topic %1").arg(i)},
                           {"C", QStringLiteral("topic_%1").arg(i)},
                           {"H", 1000 + i},
                           {"R", qv::ZipPackEntry(qv::RVStream::SaveRVF(doc), QStringLiteral("DummyFileName"))}});
            }
            c.CommitTrans();
        }
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.CurrentProjectDataPath = folder + QStringLiteral("/");
        ini.DirHtmlHelp = folder + QStringLiteral("/HTMLHelp");
        ini.DirSharedImages = folder + QStringLiteral("/Images");
        ini.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        dm->OpenProjectDatabase(file, false);
        host.fldHelpTitle = QStringLiteral("Bench Help");
        host.SetProjectProperty(7, QStringLiteral("Bench"));
        compileHost = std::make_unique<qv::TCompileHost>(*dm);
        dialog = std::make_unique<qv::TfrmCompile>(*dm, *compileHost);
        dialog->pcNav->setCurrentWidget(dialog->tsPocketPC);
        dialog->fldPocketPCFileName->setText(QStringLiteral("Bench.htm"));
        dialog->rbtnPPCv2002->setChecked(true);
        for (QCheckBox *b : {dialog->xbxPPCAutoCreateContents, dialog->xbxLinkToContents})
            b->setChecked(true);
        for (QCheckBox *b : {dialog->xbxPPCDisplay, dialog->xbxPPCIndex, dialog->xbxIncludeNonscroll, dialog->xbxCompileTr})
            b->setChecked(false);
    }
};

std::unique_ptr<Fixture> g_fixture;

Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_HtmlWriterAndWrite(benchmark::State &state)
{
    Fixture &f = F();
    const QString work = f.tmp.path() + QStringLiteral("/plain.html"), copy = f.tmp.path() + QStringLiteral("/plain.htm");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qv::RVHtmlSaveOptions o;
        o.SaveOptions = 0;
        qv::RVHtmlWriter::SaveHTML(f.assembled, work, o);
        QFile in(work), out(copy);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll());
        out.close();
        f.writerSeconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(f.writerSeconds);
    }
}
BENCHMARK(BM_HtmlWriterAndWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
    if (f.writerSeconds > 0)
        state.counters["ratio_to_writer"] = seconds / f.writerSeconds;
}
BENCHMARK(BM_CompilePocketPC)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return qv::bench::BenchmarkMain(argc, argv, [] { g_fixture.reset(); });
}
