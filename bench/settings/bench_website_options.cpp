// Opening the web-site options and pressing OK on a project whose top-section document
// holds 200 paragraphs and 20 pictures, against the floor of the same storage work: the
// Website row read with sqlite3 and written back unchanged. And the top-section document's
// load, master-style merge and format with 400 text styles and 300 masters, against reading
// the same bytes alone. The ratios come from one run.
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_Website.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchRawRow.h"
#include <sqlite3.h>

namespace {

QByteArray TopSectionDocument()
{
    qv::RVDocument doc;
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    for (int i = 0; i < 200; ++i) {
        doc.AddNL(QStringLiteral("Paragraph %1 of the banner, with a few words of text to lay out").arg(i), 0, 0);
        if (i % 10 == 0) {
            qv::RVPicture picture;
            picture.Data = png;
            picture.Format = "PNG";
            doc.AddPicture(QStringLiteral("banner%1.png").arg(i / 10), picture, 0);
        }
    }
    return qv::RVStream::SaveRVF(doc);
}

struct Fixture : qv::bench::TBenchProject {
    QByteArray blob = TopSectionDocument();

    Fixture() : TBenchProject({}, [](qv::Connection &c) { c.Execute(QStringLiteral("UPDATE Website SET RV = :V"), {{"V", TopSectionDocument()}}); })
    {
        qv::SetProjectNameSource([this] { return host.fldProject; });
    }
    ~Fixture() override { qv::SetProjectNameSource({}); }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_WebsiteOptionsOpenAndOk(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::TfrmWebsite d(f.host, *f.dm);
        d.FormShow();
        d.btnOKClick();
        benchmark::DoNotOptimize(d.result());
    }
}
BENCHMARK(BM_WebsiteOptionsOpenAndOk)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The floor: the whole row read and every column written back as it was.
void BM_RawWebsiteRowReadAndWrite(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::bench::RawRowReadAndWriteBack(f.file, "Website");
    }
}
BENCHMARK(BM_RawWebsiteRowReadAndWrite)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// A top-section document of 400 text styles, each used by a paragraph of its own, and a
// master sheet of 300 text styles (every other one equal to a style of the document) and
// 20 paragraph styles.
QByteArray ManyStylesDocument()
{
    auto sheet = std::make_shared<qv::RVStyle>();
    for (int i = 0; i < 400; ++i) {
        qv::RVTextStyle t;
        t.FontName = i % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman");
        t.Size = 8 + i % 40;
        t.Color = i * 997 % 0xFFFFFF;
        sheet->TextStyles.Add(t);
    }
    sheet->ParaStyles.Add(qv::RVParaStyle());
    qv::RVDocument doc(sheet);
    for (int i = 0; i < 400; ++i)
        doc.AddNL(QStringLiteral("Banner line %1 in a style of its own").arg(i), i, 0);
    return qv::RVStream::SaveRVF(doc);
}

const qv::RVStyle &ManyMasterStyles()
{
    static const qv::RVStyle master = [] {
        qv::RVStyle m;
        for (int i = 0; i < 300; ++i) {
            qv::RVTextStyle t;
            t.StyleName = QString::number(i + 1);
            t.FontName = i % 2 ? QStringLiteral("Arial") : QStringLiteral("Verdana");
            t.Size = 8 + i % 40;
            t.Color = i * 997 % 0xFFFFFF;
            m.TextStyles.Add(t);
        }
        for (int i = 0; i < 20; ++i) {
            qv::RVParaStyle p;
            p.StyleName = QString::number(1000 + i);
            p.SpaceBefore = i;
            m.ParaStyles.Add(p);
        }
        return m;
    }();
    return master;
}

// What opening the dialog does with the document: load, merge the masters, format.
void BM_TopSectionLoadMergeFormat(benchmark::State &state)
{
    const QByteArray blob = ManyStylesDocument();
    for (auto _ : state) {
        qv::RichViewEdit editor;
        editor.SetStyle(qv::MakeTopSectionStyle());
        editor.LoadRVF(blob);
        editor.Format();
        qv::LoadMasterStylesForCurrentPage(editor, ManyMasterStyles());
        benchmark::DoNotOptimize(editor.Style().TextStyles.Count());
    }
}
BENCHMARK(BM_TopSectionLoadMergeFormat)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The floor: reading the same bytes alone.
void BM_TopSectionReadOnly(benchmark::State &state)
{
    const QByteArray blob = ManyStylesDocument();
    const std::shared_ptr<qv::RVStyle> sheet = qv::MakeTopSectionStyle();
    for (auto _ : state) {
        qv::RVDocument doc = qv::RVStream::ReadRVF(blob, *sheet);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
}
BENCHMARK(BM_TopSectionReadOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
