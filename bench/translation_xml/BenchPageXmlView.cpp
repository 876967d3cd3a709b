// The XML tab of the page editor for a 300-paragraph page with 20 pictures: the regions
// converted (on the document model, as the window does), the page file written, the memo
// (QScintilla with its XML lexer) given the text; against a plain QXmlStreamWriter pass over the same texts and the same
// memo given its result. Goal: BM_XmlTab within 3x of BM_PlainWriterAndMemo.

#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_TrXmlFiles.h"

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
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

struct Fixture {
    RichViewEdit scroll, nonscroll, conversion;
    QsciScintilla memo;
    QTemporaryDir dir;
    Fixture()
    {
        scroll.LoadRVF(RVStream::SaveRVF(Page()));
        RVDocument head(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        head.AddNL(QStringLiteral("Page title"), 1, 0);
        nonscroll.LoadRVF(RVStream::SaveRVF(head));
        conversion.SetStyle(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        auto *lexer = new QsciLexerXML(&memo);
        memo.setLexer(lexer);
        memo.setUtf8(true);
        memo.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        memo.resize(1000, 700);
        // The memo's first text pays for setting the lexer up: not part of either side.
        memo.setText(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<topic/>\n"));
    }
    // As the window converts a region for its XML tab: on the document model.
    RVDocument Convert(RichViewEdit &ed) { return PrepareDocumentForTrXml(ed.GetDocument(), false); }
    // Through the hidden conversion editor, laid out, as the tab did before.
    RVDocument ConvertInEditor(RichViewEdit &ed)
    {
        conversion.Clear();
        RVLoadOptions load;
        load.OnControlAction = &HotImageNoPictureAction;
        conversion.LoadRVF(ed.SaveRVF(), load);
        conversion.Format();
        conversion.DeleteUnusedStyles(true, true, true);
        return conversion.GetDocument();
    }
};

Fixture *g_fixture = nullptr;

Fixture &F()
{
    if (!g_fixture)
        g_fixture = new Fixture;
    return *g_fixture;
}

void BM_XmlTab(benchmark::State &state)
{
    Fixture &f = F();
    const QString file = f.dir.filePath(QStringLiteral("~xml.xml"));
    for (auto _ : state) {
        const RVDocument ns = f.Convert(f.nonscroll), sc = f.Convert(f.scroll);
        const QByteArray xml = WriteTrXmlDocumentFile({{QStringLiteral("project"), QStringLiteral("Bench")}},
                                                      {{QStringLiteral("helptextnonscroll"), &ns}, {QStringLiteral("helptextscroll"), &sc}});
        QFile::remove(file);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(xml);
        out.close();
        f.memo.setFolding(QsciScintilla::NoFoldStyle);
        f.memo.setText(QString::fromUtf8(xml));
        f.memo.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        f.memo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        benchmark::DoNotOptimize(f.memo.length());
    }
}

// The parts of BM_XmlTab one by one, to show where its time goes.
void BM_XmlTabConvertOnly(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        const RVDocument ns = f.Convert(f.nonscroll), sc = f.Convert(f.scroll);
        benchmark::DoNotOptimize(sc.ItemCount() + ns.ItemCount());
    }
}

// The conversion through the laid-out hidden editor, as the tab converted before.
void BM_XmlTabConvertInEditor(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        const RVDocument ns = f.ConvertInEditor(f.nonscroll), sc = f.ConvertInEditor(f.scroll);
        benchmark::DoNotOptimize(sc.ItemCount() + ns.ItemCount());
    }
}

void BM_XmlTabWriteOnly(benchmark::State &state)
{
    Fixture &f = F();
    const QString file = f.dir.filePath(QStringLiteral("~xml.xml"));
    const RVDocument ns = f.Convert(f.nonscroll), sc = f.Convert(f.scroll);
    for (auto _ : state)
        SaveTrXmlDocumentFile(file, {{QStringLiteral("project"), QStringLiteral("Bench")}},
                              {{QStringLiteral("helptextnonscroll"), &ns}, {QStringLiteral("helptextscroll"), &sc}});
}

void BM_XmlTabMemoOnly(benchmark::State &state)
{
    Fixture &f = F();
    const QString file = f.dir.filePath(QStringLiteral("~xml.xml"));
    const RVDocument ns = f.Convert(f.nonscroll), sc = f.Convert(f.scroll);
    SaveTrXmlDocumentFile(file, {{QStringLiteral("project"), QStringLiteral("Bench")}},
                          {{QStringLiteral("helptextnonscroll"), &ns}, {QStringLiteral("helptextscroll"), &sc}});
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(in.readAll());
    state.counters["xml_bytes"] = double(text.toUtf8().size());
    for (auto _ : state) {
        f.memo.setFolding(QsciScintilla::NoFoldStyle);
        f.memo.setText(text);
        f.memo.setFolding(QsciScintilla::BoxedTreeFoldStyle);
        f.memo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        benchmark::DoNotOptimize(f.memo.length());
    }
}

void BM_PlainWriterAndMemo(benchmark::State &state)
{
    Fixture &f = F();
    QStringList texts;
    for (RichViewEdit *ed : {&f.nonscroll, &f.scroll}) {
        const RVDocument d = ed->GetDocument();
        for (const RVItem &item : d.Items())
            if (item.IsText())
                texts << item.Text;
    }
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
        f.memo.setText(QString::fromUtf8(xml));
        benchmark::DoNotOptimize(f.memo.length());
    }
}

} // namespace

BENCHMARK(BM_XmlTab)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmlTabConvertOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmlTabConvertInEditor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmlTabWriteOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmlTabMemoOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainWriterAndMemo)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_fixture; // widgets go before the application object
    g_fixture = nullptr;
    return 0;
}
