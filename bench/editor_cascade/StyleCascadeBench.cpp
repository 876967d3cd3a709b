// The style cascade of one changed master style over 2,000 stored topics (both regions,
// about 20 KB of page document each), against reading, inflating, deflating and writing back
// the same blobs with plain sqlite3 and zlib. Compare the two times of one run; pages per
// second are reported as the counter "pages/s".

#include "common/qv_Log.h"
#include "platform/system/Log.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"
#include "../support/BenchProject.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

namespace qv {
void RunStyleCascade(TfrmMain &f);
}

using namespace qv;

namespace {

constexpr int kTopics = 2000;

struct Bench {
    QTemporaryDir home;
    std::unique_ptr<TApplication> app;
    QString project;
};

Bench &Setup()
{
    static int argc = 1;
    static char name[] = "bench_style_cascade";
    static char *argv[] = {name, nullptr};
    static Bench b;
    if (!b.app) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", b.home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        b.app = std::make_unique<TApplication>(argc, argv);
        const QString folder = b.home.path() + QStringLiteral("/Cascade");
        QDir().mkpath(folder);
        b.project = folder + QStringLiteral("/Cascade.mdb");
        qv::bench::CopyMasterProjectTo(b.project);
    }
    return b;
}

// A page of about 20 KB: paragraphs in the Heading master's form and in the default style.
QByteArray PageBlob(const RVStyle &master)
{
    RVStyle sheet = RVStyle::MakeDefault();
    const int m = master.TextStyleByName(QStringLiteral("1"));
    RVTextStyle heading = master.TextStyles[m];
    heading.StyleName.clear();
    const int h = sheet.TextStyles.Add(heading);
    RVDocument doc(std::make_shared<RVStyle>(sheet));
    int bytes = 0;
    for (int i = 0; bytes < 20000; ++i) {
        const QString text = QStringLiteral("Paragraph %1 explains one step of the task in some detail, %2.")
                                 .arg(i)
                                 .arg(i * 7919);
        doc.AddNL(text, i % 5 == 0 ? h : 0, 0);
        bytes = int(RVStream::SaveRVF(doc).size());
        if (i > 2000)
            break;
    }
    return CompressStream(RVStream::SaveRVF(doc));
}

void FillTopics(const QByteArray &blob)
{
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    dm->db.BeginTrans();
    for (int i = 1; i <= kTopics; ++i)
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, "
                                      "RVNonscroll, ReferencedProject) VALUES (:I, 0, :I, 'T', :T, :T, :R, :R, 0)"),
                       {{"I", i}, {"T", QStringLiteral("topic_%1").arg(i)}, {"R", blob}});
    dm->db.CommitTrans();
}

void BM_StyleCascade2000Topics(benchmark::State &state)
{
    Bench &b = Setup();
    SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
    // The cascade dialog: no backup, no restore points, OK.
    SetModalHook([](QDialog &d) {
        for (auto *box : d.findChildren<QCheckBox *>())
            box->setChecked(false);
        return int(mrOk);
    });
    auto f = std::make_unique<TfrmMain>();
    f->Arguments = {b.project};
    f->FormCreate();
    QCoreApplication::processEvents();
    if (!dm || !dm->db.Connected())
        dm->OpenProjectDatabase(b.project, false);
    if (!dm->db.Connected() || f->rvsMaster.TextStyleByName(QStringLiteral("1")) < 0) {
        state.SkipWithError("the project did not open");
        return;
    }
    const QByteArray blob = PageBlob(f->rvsMaster);
    QStringList lines;
    AddLogSink([&lines](const QString &l) {
        if (l.contains(QLatin1String("LoadTopicHidden")) || l.contains(QLatin1String("exception")))
            lines << l;
    });
    for (auto _ : state) {
        state.PauseTiming();
        FillTopics(blob);
        f->LoadVContentsTree();
        f->rvsOldMaster = f->rvsMaster;
        dm->db.Execute(QStringLiteral("UPDATE Styles SET Size = Size + 1 WHERE StyleID = 1"));
        dm->dsStyles.Close();
        dm->dsStyles.Open();
        f->SL_CHANGES_STYLES = {QStringLiteral("1")};
        state.ResumeTiming();
        RunStyleCascade(*f);
        state.PauseTiming();
        int restyled = 0;
        for (PVirtualNode n = f->vtC->GetFirst(); n; n = f->vtC->GetNext(n))
            ++restyled;
        state.counters["tree_nodes"] = restyled;
        for (const QString &l : lines)
            if (l.contains(QLatin1String("exception")) || l.contains(QLatin1String("could not find"))) {
                state.SkipWithError(qPrintable(l));
                break;
            }
        lines.clear();
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["blob_bytes"] = double(blob.size());
    state.counters["rvf_bytes"] = double(UnCompressStream(blob).size());
    SetModalHook({});
    SetMessageBoxHook({});
    f.reset();
}

// zlib's raw inflate of the one zip entry of a page blob: the deflated data follows the
// local header (30 bytes, the name, the extra field); inflating stops at its end, which
// gives where the data lies.
QByteArray Inflate(const QByteArray &blob, int &dataStart, int &dataLength)
{
    const auto *p = reinterpret_cast<const unsigned char *>(blob.constData());
    if (blob.size() < 30)
        return {};
    const int nameLen = p[26] | (p[27] << 8), extraLen = p[28] | (p[29] << 8);
    const int offset = 30 + nameLen + extraLen;
    dataStart = offset;
    QByteArray out;
    char chunk[65536];
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef *>(p + offset);
    z.avail_in = uInt(blob.size() - offset);
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, int(sizeof chunk - z.avail_out));
    }
    dataLength = int(z.total_in);
    inflateEnd(&z);
    return out;
}

QByteArray Deflate(const QByteArray &plain)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(plain.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

void BM_PlainSqliteZlib2000Topics(benchmark::State &state)
{
    Bench &b = Setup();
    const QByteArray path = QFile::encodeName(b.project);
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *read = nullptr, *write = nullptr;
        sqlite3_prepare_v2(db, "select ID, RV, RVNonscroll from Topics", -1, &read, nullptr);
        sqlite3_prepare_v2(db, "update Topics set RV = ?1, RVNonscroll = ?2 where ID = ?3", -1, &write, nullptr);
        int pages = 0;
        qint64 plainBytes = 0;
        while (sqlite3_step(read) == SQLITE_ROW) {
            QByteArray out[2];
            for (int c = 0; c < 2; ++c) {
                const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(read, c + 1)),
                                      sqlite3_column_bytes(read, c + 1));
                int start = 0, length = 0;
                const QByteArray plain = Inflate(blob, start, length);
                plainBytes += plain.size();
                // The same archive around the new data: header, deflated entry, directory.
                out[c] = blob.left(start) + Deflate(plain) + blob.mid(start + length);
            }
            sqlite3_bind_blob(write, 1, out[0].constData(), int(out[0].size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(write, 2, out[1].constData(), int(out[1].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(write, 3, sqlite3_column_int(read, 0));
            sqlite3_step(write);
            sqlite3_reset(write);
            ++pages;
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (pages != kTopics)
            state.SkipWithError("the cascade benchmark must run first (it fills the topics)");
        if (pages > 0)
            state.counters["rvf_bytes"] = double(plainBytes) / double(2 * pages);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StyleCascade2000Topics)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainSqliteZlib2000Topics)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
