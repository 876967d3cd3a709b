// LoadRTF and LoadHTML of documents of about 1 MB that LibreOffice wrote, against the bare
// parse of the same bytes in the same run: for RTF a scan of its groups and control words
// that builds nothing, for HTML gumbo's parse alone. The documents are made at start by
// soffice from a generated source (paragraphs with runs of several formats, lists, a table
// and a picture now and then); without soffice the program says so and ends.
//
// Also the bounded readers: 100,000 nested <div> and 100,000 cell ends without a row end.

#include "BenchMain.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVRtfReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <iostream>

using namespace qv;

namespace {

// Every block carries a heading, a paragraph with three formatted runs and a link, and a two-step
// list. Blocks divisible by 10 add a 3 by 3 table and those divisible by 25 a picture, so 100
// blocks hold 10 tables and 4 pictures, and block 0 has both. The text depends on the block count
// alone, so a repeated count gives the same source.
QByteArray Source(int blocks)
{
    // One small PNG is encoded here and its base64 text is repeated for each picture, so the
    // pictures differ in place but not in content.
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(qRgb(40, 90, 200));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    QByteArray body;
    for (int b = 0; b < blocks; ++b) {
        const QByteArray n = QByteArray::number(b);
        body += "<text:h text:style-name=\"P1\" text:outline-level=\"2\">Section " + n + "</text:h>\n";
        body += "<text:p>To change the settings of a project, open the <text:span text:style-name=\"T1\">options</text:span> "
                "dialog and choose the <text:span text:style-name=\"T2\">page</text:span> you want; see "
                "<text:a xlink:type=\"simple\" xlink:href=\"https://example.org/" + n + "\">the guide</text:a> "
                "for E=mc<text:span text:style-name=\"T3\">2</text:span> and more.</text:p>\n";
        body += "<text:list text:style-name=\"L1\"><text:list-item><text:p>First step " + n +
                "</text:p></text:list-item><text:list-item><text:p>Second step</text:p></text:list-item></text:list>\n";
        if (b % 10 == 0) {
            body += "<table:table table:name=\"T" + n + "\"><table:table-column table:number-columns-repeated=\"3\"/>";
            for (int r = 0; r < 3; ++r) {
                body += "<table:table-row>";
                for (int c = 0; c < 3; ++c)
                    body += "<table:table-cell><text:p>Cell " + QByteArray::number(r * 3 + c) + "</text:p></table:table-cell>";
                body += "</table:table-row>";
            }
            body += "</table:table>\n";
        }
        if (b % 25 == 0)
            body += "<text:p>Picture <draw:frame text:anchor-type=\"as-char\" svg:width=\"0.5in\" svg:height=\"0.25in\">"
                    "<draw:image><office:binary-data>" + png.toBase64() + "</office:binary-data></draw:image></draw:frame></text:p>\n";
    }
    // The style names P1, T1, T2, T3 and L1 that the body refers to are defined in this header; a
    // name changed in one place has to change in the other, or the run loses its format.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:automatic-styles>
 <style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-weight="bold" fo:font-size="14pt"/></style:style>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#800000"/></style:style>
 <style:style style:name="T3" style:family="text"><style:text-properties style:text-position="super 58%"/></style:style>
 <text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1"/></text:list-style>
 </office:automatic-styles><office:body><office:text>
)" + body + "</office:text></office:body></office:document>\n";
}

// The two documents, made by the first benchmark before its timing starts; blocks chosen so
// that each is about 1 MB.
struct Files {
    // Holds the sources, the LibreOffice profile and the converted files; QTemporaryDir removes
    // them with this object. The documents themselves are kept in memory below.
    QTemporaryDir dir;
    QByteArray Rtf, Html;
    // Stays false unless both full-size documents were read back with some content; the benchmarks
    // that use them test it before they start their loops.
    bool Ok = false;
    Files();
};

// Converts twice per format: first a sample of 100 blocks to learn the bytes per block, then the
// document that is measured. Any early return leaves Ok false, so the four benchmarks on converted
// documents skip with an error while the two on generated input need nothing from here.
Files::Files()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::cerr << "soffice (LibreOffice) is not installed; scripts/install-deps.sh installs it\n";
        return;
    }
    // Writes the source, runs soffice to its end and reads the result back. The block count names
    // the files and the extension names the output folder, so 100 blocks as RTF go from s100.fodt
    // to rtf/s100.rtf, and the two formats do not overwrite each other's results.
    auto convert = [&](int blocks, const char *format, const char *ext) {
        const QString src = dir.filePath(QStringLiteral("s%1.fodt").arg(blocks));
        QFile file(src);
        file.open(QIODevice::WriteOnly);
        file.write(Source(blocks));
        file.close();
        QProcess p;
        // A profile inside the temporary directory keeps the run apart from the user's own
        // LibreOffice profile and from an instance already open on it.
        p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                          QString::fromLatin1(format), QStringLiteral("--outdir"), dir.filePath(QString::fromLatin1(ext)), src});
        // The limit is in milliseconds, so one conversion gets up to ten minutes.
        p.waitForFinished(600000);
        QFile out(dir.filePath(QStringLiteral("%1/s%2.%1").arg(QString::fromLatin1(ext)).arg(blocks)));
        // A conversion that left no file shows up as an empty array, which the checks below treat
        // as failure.
        return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    };
    // A small sample tells how many blocks make a megabyte in each format.
    const QByteArray rtfSample = convert(100, "rtf", "rtf");
    // The part before the colon is the output extension, the part after it the name of
    // LibreOffice's export filter.
    const QByteArray htmlSample = convert(100, "html:HTML (StarWriter)", "html");
    // This also keeps a zero size out of the divisions that follow.
    if (rtfSample.isEmpty() || htmlSample.isEmpty())
        return;
    // Scales the block count linearly: a sample of 262,144 bytes would give 100 * 1,048,576 /
    // 262,144 = 400 blocks. The sample's fixed header is counted as if it grew with the blocks, so
    // the result is only near a megabyte.
    Rtf = convert(int(100.0 * (1 << 20) / rtfSample.size()), "rtf", "rtf");
    Html = convert(int(100.0 * (1 << 20) / htmlSample.size()), "html:HTML (StarWriter)", "html");
    Ok = !Rtf.isEmpty() && !Html.isEmpty();
}

// The first call may run soffice four times, so callers reach it through their Ok check ahead of
// the timed loop.
Files &Data() { return qv::bench::Shared<Files>(); }

// The library turns the total of bytes over all iterations into a rate. The MB counter is the size
// of one input, not a rate: 1,572,864 bytes show as 1.5.
void Throughput(benchmark::State &state, qsizetype bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = double(bytes) / (1 << 20);
}

// Groups and control words of the RTF, counted; nothing is built.
void BM_RtfScan(benchmark::State &state)
{
    const QByteArray &rtf = Data().Rtf;
    if (!Data().Ok) {
        state.SkipWithError("no LibreOffice documents");
        return;
    }
    for (auto _ : state) {
        int64_t groups = 0, words = 0;
        const char *p = rtf.constData(), *end = p + rtf.size();
        while (p < end) {
            const char c = *p++;
            if (c == '{' || c == '}') {
                // Opening and closing braces both count, so one group such as {\b x} adds two.
                ++groups;
            } else if (c == '\\' && p < end) {
                // The cast matters because isalpha is undefined for negative char values. A
                // backslash as the very last byte fails the test above and is passed over.
                if (std::isalpha(uchar(*p))) {
                    while (p < end && std::isalpha(uchar(*p)))
                        ++p;
                    // A control word is its letters, an optional minus sign, digits and one space
                    // that belongs to it. For "\fs24 Text" the scan stops at the T with one word
                    // counted.
                    if (p < end && *p == '-')
                        ++p;
                    while (p < end && std::isdigit(uchar(*p)))
                        ++p;
                    if (p < end && *p == ' ')
                        ++p;
                    ++words;
                } else {
                    // A control symbol: skipping the character after the backslash keeps an
                    // escaped brace from counting as a group and the second half of an escaped
                    // backslash from starting a word.
                    ++p;
                }
            }
        }
        // Using the counts keeps the compiler from dropping the scan as dead code.
        benchmark::DoNotOptimize(groups + words);
    }
    Throughput(state, rtf.size());
}

// Each pass loads into a new document with a new style sheet, so nothing from one load carries
// over into the next; making both is part of the measured time.
void BM_LoadRtf(benchmark::State &state)
{
    if (!Data().Ok) {
        state.SkipWithError("no LibreOffice documents");
        return;
    }
    for (auto _ : state) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        RVRtfReader::LoadRTF(doc, Data().Rtf);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    Throughput(state, Data().Rtf.size());
}

void BM_GumboParse(benchmark::State &state)
{
    if (!Data().Ok) {
        state.SkipWithError("no LibreOffice documents");
        return;
    }
    const QByteArray &html = Data().Html;
    for (auto _ : state) {
        // Gumbo's tree points into the source buffer, so html has to outlive it. Destroying the
        // tree takes the same options that made it and is timed too, since it belongs to the cost
        // of a parse.
        GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
        benchmark::DoNotOptimize(out);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    Throughput(state, html.size());
}

// Reads the same bytes as BM_GumboParse, so the two times can be compared directly.
void BM_LoadHtml(benchmark::State &state)
{
    if (!Data().Ok) {
        state.SkipWithError("no LibreOffice documents");
        return;
    }
    for (auto _ : state) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        RVHtmlReader::LoadHTML(doc, Data().Html);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    Throughput(state, Data().Html.size());
}

// The argument is the nesting depth. Each level takes 11 bytes, so a depth of 100,000 makes an
// input of 1,100,004 bytes, built before the loop and therefore not timed.
void BM_LoadHtmlNestedDivs(benchmark::State &state)
{
    const QByteArray html = QByteArray("<div>").repeated(int(state.range(0))) + "text" +
                            QByteArray("</div>").repeated(int(state.range(0)));
    for (auto _ : state) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        RVHtmlReader::LoadHTML(doc, html);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    Throughput(state, html.size());
}

// The argument is the number of cells. Each adds 14 bytes and no \row ever follows, so 100,000
// cells make 1,400,008 bytes in which no table row is closed.
void BM_LoadRtfCellsWithoutRowEnd(benchmark::State &state)
{
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < state.range(0); ++i)
        rtf += "\\intbl c\\cell ";
    rtf += "}";
    for (auto _ : state) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        RVRtfReader::LoadRTF(doc, rtf);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    Throughput(state, rtf.size());
}

} // namespace

// Each bare parse is registered just before the reader it is the floor for, which puts the pairs
// together in the report.
BENCHMARK(BM_RtfScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GumboParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHtml)->Unit(benchmark::kMillisecond);
// Both stress inputs run at two sizes ten times apart, so growth faster than linear shows as a
// time ratio well above ten.
BENCHMARK(BM_LoadHtmlNestedDivs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRtfCellsWithoutRowEnd)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
