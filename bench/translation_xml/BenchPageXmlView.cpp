// The XML tab of the page editor for a 300-paragraph page with 20 pictures, on the main window's
// own editors and memo: the page file built from the two regions, the tab's scratch file
// written, the memo (QScintilla with its XML lexer) given the text, each through the routines
// the tab calls; against a plain QXmlStreamWriter pass over the same texts and the same memo
// given its result. Goal: BM_XmlTab within 3x of BM_PlainWriterAndMemo.
//
// BM_XmlTabClick is the whole click as the window takes it, with the page's conversion to
// Unicode before it (after the first click the page is Unicode and the conversion only marks
// it), for comparison only.

#include "BenchMain.h"
#include "common/qv_generic.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/translation/qv_Main_PageXml.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_TrXmlFiles.h"

#include <Qsci/qsciscintilla.h>

#include <QBuffer>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

using namespace qv;

namespace {

QByteArray Picture(int seed)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(seed * 11 & 0xFF, 90, 160));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return bytes;
}

RVDocument Page()
{
    RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
    for (int p = 0; p < 300; ++p) {
        doc.AddNL(QStringLiteral("Paragraph %1 of a long page, with enough words to wrap once or twice in the editor. ").arg(p), 0, 0);
        doc.AddNL(QStringLiteral("a link"), 4, -1);
        doc.GetItem(doc.ItemCount() - 1).Tag = QStringLiteral("jump:Topic%1").arg(p);
        if (p % 15 == 0)
            doc.AddPicture(QStringLiteral("pic%1.png").arg(p), RVPicture::FromData(Picture(p), "png"), 0);
    }
    return doc;
}

const QList<QPair<QString, QString>> kAttributes = {{QStringLiteral("project"), QStringLiteral("Bench")}};

// The window and its page, made by the first benchmark before its timing starts.
struct Fixture {
    QTemporaryDir dir;
    TfrmMain *main = nullptr;
    QString file;
    Fixture()
    {
        ProjectsFolder = dir.path() + QLatin1Char('/');
        file = ProjectsFolder + QStringLiteral("~xml.xml");
        main = new TfrmMain;
        main->fldProject = QStringLiteral("Bench");
        main->resize(1000, 700);
        // The stored styles of the page replace those of the editors' shared sheet, as when a
        // page is opened; the heading uses that sheet.
        main->rvScroll->LoadRVF(RVStream::SaveRVF(Page()));
        RVDocument head(main->rvNonscroll->StylePtr());
        head.AddNL(QStringLiteral("Page title"), 1, 0);
        main->rvNonscroll->LoadDocument(head);
        // The memo's first text pays for setting the lexer up: not part of either side.
        LoadXmlMemo(*main->fldXML, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<topic/>\n");
    }
    ~Fixture() { delete main; }
    QByteArray Build() const { return PageXmlFile(kAttributes, main->rvNonscroll, *main->rvScroll); }
    // Through the hidden conversion editor, laid out, as the tab converted a region at first.
    RVDocument ConvertInEditor(RichViewEdit &ed) const
    {
        RichViewEdit &conversion = *main->rvXML;
        conversion.Clear();
        RVLoadOptions load;
        load.OnControlAction = &HotImageNoPictureAction;
        conversion.LoadRVF(ed.SaveRVF(), load);
        conversion.Format();
        conversion.DeleteUnusedStyles(true, true, true);
        return conversion.GetDocument();
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

// Enough clicks that a share of the machine lost to other work shows less.
constexpr int kIterations = 200;

void BM_XmlTab(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        const QByteArray xml = f.Build();
        WriteXmlViewFile(f.file, xml);
        LoadXmlMemo(*f.main->fldXML, xml);
        benchmark::DoNotOptimize(f.main->fldXML->length());
    }
    state.counters["xml_bytes"] = double(f.Build().size());
}

// The same as the tab did it before, for comparison in one run: each region passed once more
// through a stream, the memo given the text as a QString (UTF-8 to UTF-16 and back, and an
// undo record of the whole text).
void BM_XmlTabAsBefore(benchmark::State &state)
{
    Fixture &f = F();
    QsciScintilla &memo = *f.main->fldXML;
    for (auto _ : state) {
        const RVDocument ns = PrepareDocumentForTrXml(f.main->rvNonscroll->GetDocument(), false),
                         sc = PrepareDocumentForTrXml(f.main->rvScroll->GetDocument(), false);
        const QByteArray xml = WriteTrXmlDocumentFile(kAttributes, {{QStringLiteral("helptextnonscroll"), &ns},
                                                                    {QStringLiteral("helptextscroll"), &sc}});
        WriteXmlViewFile(f.file, xml);
        memo.setFolding(QsciScintilla::NoFoldStyle);
        memo.setText(QString::fromUtf8(xml));
        memo.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        memo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        benchmark::DoNotOptimize(memo.length());
    }
}

// The click as the window takes it (Unicode conversion of the page included: the first click
// converts, the others find nothing to convert); the switch back to the editor is not timed.
void BM_XmlTabClick(benchmark::State &state)
{
    Fixture &f = F();
    f.main->pcRtf->setCurrentWidget(f.main->tsRvEdit);
    for (auto _ : state) {
        f.main->pcRtf->setCurrentWidget(f.main->tsXML);
        benchmark::DoNotOptimize(f.main->fldXML->length());
        state.PauseTiming();
        f.main->pcRtf->setCurrentWidget(f.main->tsRvEdit);
        state.ResumeTiming();
    }
}

// The same click on a page with a style not yet Unicode, as every click was before the
// conversion learnt to leave a Unicode page alone: both editors laid out again.
void BM_XmlTabClickConverting(benchmark::State &state)
{
    Fixture &f = F();
    f.main->pcRtf->setCurrentWidget(f.main->tsRvEdit);
    for (auto _ : state) {
        state.PauseTiming();
        f.main->rvScroll->Style().TextStyles[0].Unicode = false;
        state.ResumeTiming();
        f.main->pcRtf->setCurrentWidget(f.main->tsXML);
        benchmark::DoNotOptimize(f.main->fldXML->length());
        state.PauseTiming();
        f.main->pcRtf->setCurrentWidget(f.main->tsRvEdit);
        state.ResumeTiming();
    }
}

// The parts of BM_XmlTab one by one, to show where its time goes.
void BM_XmlTabReadEditors(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        const RVDocument ns = f.main->rvNonscroll->GetDocument(), sc = f.main->rvScroll->GetDocument();
        benchmark::DoNotOptimize(sc.ItemCount() + ns.ItemCount());
    }
}

void BM_XmlTabRegionsOnly(benchmark::State &state)
{
    Fixture &f = F();
    const RVDocument ns0 = f.main->rvNonscroll->GetDocument(), sc0 = f.main->rvScroll->GetDocument();
    for (auto _ : state) {
        state.PauseTiming();
        RVDocument ns = ns0, sc = sc0;
        state.ResumeTiming();
        ns = PageXmlRegion(std::move(ns));
        sc = PageXmlRegion(std::move(sc));
        benchmark::DoNotOptimize(sc.ItemCount() + ns.ItemCount());
    }
}

// The regions passed through a stream as the tab converted them before (pictures encoded into
// the stream, decoded, and encoded again by the writer).
void BM_XmlTabRegionsThroughStream(benchmark::State &state)
{
    Fixture &f = F();
    const RVDocument ns0 = f.main->rvNonscroll->GetDocument(), sc0 = f.main->rvScroll->GetDocument();
    for (auto _ : state) {
        const RVDocument ns = PrepareDocumentForTrXml(ns0, false), sc = PrepareDocumentForTrXml(sc0, false);
        benchmark::DoNotOptimize(sc.ItemCount() + ns.ItemCount());
    }
}

// The conversion through the laid-out hidden editor, as the tab converted at first.
void BM_XmlTabConvertInEditor(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        const RVDocument ns = f.ConvertInEditor(*f.main->rvNonscroll), sc = f.ConvertInEditor(*f.main->rvScroll);
        benchmark::DoNotOptimize(sc.ItemCount() + ns.ItemCount());
    }
}

void BM_XmlTabWriteOnly(benchmark::State &state)
{
    Fixture &f = F();
    const RVDocument ns = PageXmlRegion(f.main->rvNonscroll->GetDocument()),
                     sc = PageXmlRegion(f.main->rvScroll->GetDocument());
    for (auto _ : state) {
        const QByteArray xml = WriteTrXmlDocumentFile(kAttributes, {{QStringLiteral("helptextnonscroll"), &ns},
                                                                    {QStringLiteral("helptextscroll"), &sc}});
        benchmark::DoNotOptimize(xml.size());
    }
}

void BM_XmlTabFileOnly(benchmark::State &state)
{
    Fixture &f = F();
    const QByteArray xml = f.Build();
    for (auto _ : state)
        WriteXmlViewFile(f.file, xml);
}

void BM_XmlTabMemoOnly(benchmark::State &state)
{
    Fixture &f = F();
    const QByteArray xml = f.Build();
    for (auto _ : state) {
        LoadXmlMemo(*f.main->fldXML, xml);
        benchmark::DoNotOptimize(f.main->fldXML->length());
    }
}

void BM_PlainWriterAndMemo(benchmark::State &state)
{
    Fixture &f = F();
    QStringList texts;
    for (RichViewEdit *ed : {f.main->rvNonscroll, f.main->rvScroll}) {
        const RVDocument d = ed->GetDocument();
        for (const RVItem &item : d.Items())
            if (item.IsText())
                texts << item.Text;
    }
    QsciScintilla &memo = *f.main->fldXML;
    for (auto _ : state) {
        QByteArray xml;
        QXmlStreamWriter w(&xml);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("topic"));
        for (const QString &t : texts)
            w.writeTextElement(QStringLiteral("text"), t);
        w.writeEndElement();
        w.writeEndDocument();
        memo.setText(QString::fromUtf8(xml));
        benchmark::DoNotOptimize(memo.length());
    }
}

} // namespace

BENCHMARK(BM_XmlTab)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_PlainWriterAndMemo)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabAsBefore)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabReadEditors)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabRegionsOnly)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabRegionsThroughStream)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabConvertInEditor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_XmlTabWriteOnly)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabFileOnly)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabMemoOnly)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_XmlTabClick)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_XmlTabClickConverting)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
