// The link analyzer's check over a project of 5,000 topics holding 20,000 links (each topic
// four links in its scrolling text, one in ten of them broken), report included, against
// reading and inflating the same page blobs with plain sqlite3 and zlib in the same run.
// Rates are pages per second.

#include "mainwindow/editor/qv_LinkAnalysis.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RVStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include <sqlite3.h>
#include <zlib.h>

using namespace qv;

namespace {

// Times the link checker on a generated project and, beside it, a bare sqlite3 and zlib pass over
// the same RV blobs. Both benchmarks take the one Project that TheProject builds on first use,
// before their timed loops start. In the checker's loop a topic row becomes a joined page
// document, then a list of links, and the pages together become one report. The plain pass stops
// at inflated bytes, so the gap between the two rates is the work on documents, links and report.
constexpr int kTopics = 5000;
constexpr int kLinksPerTopic = 4;

// Members are destroyed in reverse order, so db goes before dir removes the folder the database
// lies in.
struct Project {
    QTemporaryDir dir;
    QString file;
    Connection db;
    RVStyle styles = RVStyle::MakeScrollSheet();
    Project()
    {
        file = dir.path() + QStringLiteral("/bench.mdb");
        // Plain sqlite3 touches the file before Connection opens it. sqlite3 may put off creating
        // a file until the database is first used, hence a statement and not just an open.
        sqlite3 *created = nullptr;
        sqlite3_open(file.toUtf8().constData(), &created);
        sqlite3_exec(created, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
        sqlite3_close(created);
        db.Open(file);
        for (const char *sql :
             {"CREATE TABLE Links (LinkID INTEGER PRIMARY KEY AUTOINCREMENT, LinkToCS TEXT, LinkType TEXT, HelpFile TEXT, "
              "Window TEXT, Frame TEXT, LinkFromCS TEXT, Bookmark TEXT, HtmlPopupWidth INTEGER)",
              "CREATE TABLE Topics (ID INTEGER PRIMARY KEY, Title TEXT, ContextString TEXT, ReferencedProject INTEGER, "
              "RVNonscroll BLOB, RV BLOB)",
              "CREATE TABLE Popups (ID INTEGER PRIMARY KEY, Title TEXT, ContextString TEXT, RV BLOB)"})
            db.Execute(QString::fromLatin1(sql));
        // One transaction holds all 25,000 inserts; otherwise sqlite would commit each of them on
        // its own.
        db.BeginTrans();
        // Jump must be set before the sheet is copied for the documents. The styles member keeps
        // it too, and BM_LinkAnalyzer passes that one when it joins the page regions.
        styles.TextStyles[4].Jump = true;
        auto sheet = std::make_shared<RVStyle>(styles);
        const int linkStyle = 4;
        int linkId = 0;
        for (int t = 1; t <= kTopics; ++t) {
            const QString cs = QStringLiteral("topic%1").arg(t);
            RVDocument doc(sheet);
            for (int l = 0; l < kLinksPerTopic; ++l) {
                // The number runs on across topics (topic 3 holds links 9 to 12). It is both the
                // row's LinkID and the text item's Tag, which ties the words in the page to their
                // row.
                ++linkId;
                const bool broken = linkId % 10 == 0;
                // Link 10 goes to gone10, which no topic has. The others stay within 1 to 5,000:
                // topic 1 with l = 0 gives topic2, topic 5000 with l = 0 wraps to topic1.
                const QString target = broken ? QStringLiteral("gone%1").arg(linkId) : QStringLiteral("topic%1").arg((t + l) % kTopics + 1);
                db.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType, Bookmark) VALUES (:I, :F, :T, 'T', '')"),
                           {{QStringLiteral("I"), linkId}, {QStringLiteral("F"), cs}, {QStringLiteral("T"), target}});
                doc.AddNL(QStringLiteral("Some words of the page before the link, enough to make a paragraph. "), 11, 0);
                RVItem link = RVItem::MakeText(QStringLiteral("see page %1").arg(l), linkStyle, 0, false);
                link.Tag = QString::number(linkId);
                doc.AddItem(std::move(link));
            }
            // RVNonscroll is not set and stays NULL, so a page has scrolling text only.
            db.Execute(QStringLiteral("INSERT INTO Topics (ID, Title, ContextString, ReferencedProject, RV) VALUES (:I, :N, :C, 0, :B)"),
                       {{QStringLiteral("I"), t}, {QStringLiteral("N"), QStringLiteral("Topic %1").arg(t)},
                        {QStringLiteral("C"), cs}, {QStringLiteral("B"), CompressStream(RVStream::SaveRVF(doc))}});
        }
        db.CommitTrans();
    }
};

Project &TheProject()
{
    static Project p;
    return p;
}

void BM_LinkAnalyzer(benchmark::State &state)
{
    Project &p = TheProject();
    for (auto _ : state) {
        // A new checker each round, so that its counts can be held against the total of one
        // project.
        TLinkChecker checker(p.db, false);
        std::vector<TLinkAnalysisPage> pages;
        DataSet x(&p.db);
        x.SetCommandText(QStringLiteral("select * from Topics WHERE ReferencedProject = 0"));
        x.Open();
        for (x.First(); !x.Eof(); x.Next()) {
            TLinkAnalysisPage page;
            page.Title = x.FieldByName(u"Title").AsString();
            RVDocument doc = JoinPageRegions(x.FieldByName(u"RVNonscroll").AsBytes(), x.FieldByName(u"RV").AsBytes(), p.styles, nullptr);
            checker.CollectPageLinks(doc, x.FieldByName(u"ContextString").AsString(), page.Links);
            pages.push_back(std::move(page));
        }
        RVDocument report = BuildLinkReport(pages, checker.Counts, {QStringLiteral("Link Analyzer [bench]"), QString()}, false);
        benchmark::DoNotOptimize(report.ItemCount());
        // 5,000 topics with 4 links, one in ten broken, make 2,000. Another count means the
        // checker did different work, and its time would not be comparable.
        if (checker.Counts.Bad[0] != kTopics * kLinksPerTopic / 10) {
            static std::string why;
            why = "unexpected counts: bad " + std::to_string(checker.Counts.Bad[0]) + ", good " +
                  std::to_string(checker.Counts.Good[0]);
            state.SkipWithError(why.c_str());
        }
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The floor: the same blobs read with sqlite3 and their one zip entry inflated with zlib.
void BM_PlainSqliteAndZlib(benchmark::State &state)
{
    Project &p = TheProject();
    // Allocated once outside the timed loop and reused for each blob; it caps the inflated size at
    // 1 MiB.
    std::vector<unsigned char> out(1 << 20);
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(p.db.Handle(), "select RV from Topics", -1, &st, nullptr);
        size_t total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *blob = static_cast<const unsigned char *>(sqlite3_column_blob(st, 0));
            const int size = sqlite3_column_bytes(st, 0);
            // A zip local file header has 30 fixed bytes; a shorter or NULL blob cannot hold an
            // entry.
            if (size < 30)
                continue;
            // Both lengths are little-endian 16-bit values in the header. A name of 5 bytes and no
            // extra field put the data at 30 + 5 + 0 = 35.
            const int nameLen = blob[26] | (blob[27] << 8), extraLen = blob[28] | (blob[29] << 8);
            const int offset = 30 + nameLen + extraLen;
            z_stream z{};
            // Negative window bits select raw deflate, since a zip entry carries no zlib header.
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = const_cast<unsigned char *>(blob + offset);
            // This also counts the zip records behind the data; inflate stops by itself at the end
            // of the deflate stream.
            z.avail_in = uInt(size - offset);
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            inflate(&z, Z_FINISH);
            total += z.total_out;
            inflateEnd(&z);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(total);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// No UseRealTime here, so the pages/s counters are taken over processor time.
BENCHMARK(BM_LinkAnalyzer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainSqliteAndZlib)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
