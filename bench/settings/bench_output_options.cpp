// The PDF options opened (installed font list included) and OK pressed, against the floor of
// the same work: the font families asked of Qt and the Documentation row read with sqlite3
// and written back. And the AutoLink settings stored (SaveChanges) and opened again with
// 5,000 custom entries and 200 exceptions, against writing and reading the same four blobs
// with sqlite3. The ratios come from one run.
#include "common/qv_UITexts.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_AutoLinkSettings.h"
#include "settings/qv_PDF.h"

#include <QDir>
#include <QFontDatabase>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchRawRow.h"
#include <sqlite3.h>

namespace {

struct Fixture : qv::bench::TBenchProject {
    Fixture()
    {
        // The password goes to a secrets file of the benchmark's own, not the user's.
        dm->SecretsFile = tmp.path() + QStringLiteral("/secrets.json");
        dm->SetPdfPassword(QStringLiteral("bench-password"));
    }
};

Fixture &F() { return qv::bench::Shared<Fixture>(); }

void BM_PdfOptionsOpenAndOk(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::TfrmPDF d(f.host, *f.dm);
        d.FormShow();
        d.btnOKClick();
        benchmark::DoNotOptimize(d.result());
    }
}
BENCHMARK(BM_PdfOptionsOpenAndOk)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The floor: the families asked of Qt, the whole row read and every column written back.
void BM_RawFamiliesAndDocumentationRow(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QFontDatabase::families().size());
        qv::bench::RawRowReadAndWriteBack(f.file, "Documentation");
    }
}
BENCHMARK(BM_RawFamiliesAndDocumentationRow)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

QByteArray ListDocument(const QString &format, int count)
{
    qv::RVDocument doc;
    for (int i = 0; i < count; ++i)
        doc.AddNL(format.arg(i), 0, 0);
    return qv::RVStream::SaveRVF(doc);
}

const QByteArray &CustomList()
{
    static const QByteArray b = ListDocument(QStringLiteral("Custom phrase number %1=page%1.htm"), 5000);
    return b;
}
const QByteArray &ExceptionList()
{
    static const QByteArray b = ListDocument(QStringLiteral("Ignored phrase %1"), 200);
    return b;
}

void BM_AutoLinkSaveAndReopen(benchmark::State &state)
{
    Fixture &f = F();
    qv::TfrmAutoLinkSettings filled;
    filled.rvCustom->LoadRVF(CustomList());
    filled.rvIgnore->LoadRVF(ExceptionList());
    filled.rvNetPrefixes->LoadText(QStringLiteral("http:\r\nwww.\r\nhttps:\r\nmailto:"), 0, 0);
    filled.rvEmailExtensions->LoadText(QStringLiteral(".com\r\n.net\r\n.de"), 0, 0);
    for (auto _ : state) {
        if (!filled.SaveChanges())
            state.SkipWithError("SaveChanges failed");
        qv::TfrmAutoLinkSettings again;
        benchmark::DoNotOptimize(again.rvCustom->ItemCount());
    }
}
BENCHMARK(BM_AutoLinkSaveAndReopen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The floor: the same four blobs written into the Project row and read back.
void BM_RawAutoLinkBlobsWriteAndRead(benchmark::State &state)
{
    Fixture &f = F();
    const QByteArray prefixes = ListDocument(QStringLiteral("prefix%1:"), 4);
    const QByteArray extensions = ListDocument(QStringLiteral(".ext%1"), 3);
    const QByteArray blobs[4] = {prefixes, extensions, ExceptionList(), CustomList()};
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *write = nullptr;
        sqlite3_prepare_v2(db,
                           "update Project set AutoLinkInternetPrefixes = ?, AutoLinkEmailExtensions = ?, "
                           "AutoLinkExceptions = ?, AutoLinkCustom = ?",
                           -1, &write, nullptr);
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_blob(write, i + 1, blobs[i].constData(), int(blobs[i].size()), SQLITE_STATIC);
        sqlite3_step(write);
        sqlite3_finalize(write);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db,
                           "select AutoLinkInternetPrefixes, AutoLinkEmailExtensions, AutoLinkExceptions, AutoLinkCustom "
                           "from Project",
                           -1, &read, nullptr);
        if (sqlite3_step(read) == SQLITE_ROW)
            for (int i = 0; i < 4; ++i)
                benchmark::DoNotOptimize(sqlite3_column_bytes(read, i));
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawAutoLinkBlobsWriteAndRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
