// Translation mode on a 10,000-topic project translated into German and French, each page
// with a translated heading and text: switching the loaded language (both translated lists
// filled, the first page loaded into the four editors) against a plain sqlite3 read of the
// same TranslatedTopics and TranslatedPopups rows; and stepping through 200 entries of the
// navigation list (each translated page and its original loaded) against a plain sqlite3
// read of the same four blobs of each row inflated with zlib, and beside the part of the step
// that loading a page must do whatever else it does: the same four documents inflated and
// loaded into the window's four editors. Compare within one run.

#include "../support/BenchMainWindow.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <zlib.h>

using namespace qv;

namespace {

constexpr int Topics = 10000;
constexpr int Popups = 200;
// QV_BENCH_STEPS sets the entries stepped (200 when unset), for a second size.
const int Steps = qEnvironmentVariableIsSet("QV_BENCH_STEPS") ? qEnvironmentVariableIntValue("QV_BENCH_STEPS") : 200;

// QV_BENCH_KEEP names a folder that gets a copy of both databases after the stepping, to
// compare runs by their dump.
void KeepDatabases()
{
    const QString folder = qEnvironmentVariable("QV_BENCH_KEEP");
    if (folder.isEmpty() || !dm)
        return;
    QDir().mkpath(folder);
    for (auto [db, name] : {std::pair{&dm->db, "project.db"}, std::pair{&dm->dbTr, "translation.db"}}) {
        const QString file = QDir(folder).filePath(QLatin1String(name));
        QFile::remove(file);
        db->Execute(QStringLiteral("VACUUM INTO '%1'").arg(file));
    }
}

QByteArray Rvf(const QString &text)
{
    RichViewEdit ed;
    ed.LoadText(text, 0, 0);
    return ed.SaveRVF();
}

QString MakeProject(const QString &folder)
{
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Big"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    const QByteArray heading = CompressStream(Rvf(QStringLiteral("Heading of the original page")));
    const QByteArray text = CompressStream(Rvf(QString(QStringLiteral("Body text of the original page. ")).repeated(40)));
    c.BeginTrans();
    for (int i = 1; i <= Topics; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, "
                                 "RVNonscroll, ReferencedProject) VALUES (:I, :P, :I, 'T', :T, :C, :I, :R, :N, 0)"),
                  {{"I", i}, {"P", i <= 100 ? 0 : (i % 100) + 1}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"R", text}, {"N", heading}});
    for (int i = 1; i <= Popups; ++i)
        c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID, RV) VALUES (:I, :T, :C, :I, :R)"),
                  {{"I", i}, {"T", QStringLiteral("Popup %1").arg(i)}, {"C", QStringLiteral("popup_%1").arg(i)}, {"R", text}});
    c.CommitTrans();
    c.Close();
    return file;
}

// Both languages cascaded and every translated page given its title and documents.
void Translate(TfrmMain &f)
{
    const QByteArray heading = CompressStream(Rvf(QStringLiteral("Überschrift der Seite")));
    const QByteArray text = CompressStream(Rvf(QString(QStringLiteral("Der übersetzte Text der Seite. ")).repeated(40)));
    for (const auto &[language, lcid] : {std::pair{"German", "0x0407"}, std::pair{"French", "0x040C"}}) {
        TCascade cascade(*dm);
        if (!cascade.CascadeTrChangesSPLIT(QLatin1String(language), QStringLiteral("1.0"), QString(), true, QLatin1String(lcid)))
            std::fprintf(stderr, "the cascade of %s failed\n", language);
        dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET TranslatedTitle = 'Seite ' || ID, RVTranslation = :R, "
                                        "RVNonscrollTranslation = :N"),
                         {{"R", text}, {"N", heading}});
        dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedPopups SET TranslatedTitle = 'Popup ' || ID, RVTranslation = :R"),
                         {{"R", text}});
    }
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.fldTrLanguage = QStringLiteral("German");
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
}

bench::MainWindowFixture &Shared()
{
    return bench::SharedMainWindow("bench_tr_mode", MakeProject, int(mrNo), Translate);
}

bool Ready(benchmark::State &state)
{
    bench::MainWindowFixture &fx = Shared();
    if (!fx.frm || !dm || !dm->dbTr.Connected() || !fx.frm->vtTrT->GetFirst()) {
        state.SkipWithError("the translated project did not load");
        return false;
    }
    return true;
}

void BM_SwitchLanguage(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMain &f = *Shared().frm;
    int n = 0;
    for (auto _ : state) {
        const QString language = (n++ % 2) ? QStringLiteral("German") : QStringLiteral("French");
        f.fldTrLanguage = language;
        dm->LoadTranslationLanguage(language);
        benchmark::DoNotOptimize(f.vtTrC->TotalCount());
    }
    state.counters["entries"] = double(f.vtTrT->TotalCount() + f.vtTrP->TotalCount());
}
BENCHMARK(BM_SwitchLanguage)->Unit(benchmark::kMillisecond)->Iterations(6);

// Every column of every row of one statement.
size_t ReadAll(sqlite3 *db, const char *sql, const char *language)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, language, -1, SQLITE_STATIC);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, cols = sqlite3_column_count(st); c < cols; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_BLOB)
                benchmark::DoNotOptimize(sqlite3_column_blob(st, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += size_t(sqlite3_column_bytes(st, c));
        }
    sqlite3_finalize(st);
    return bytes;
}

void BM_PlainSqliteReadOfTheLanguage(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QByteArray file = QFile::encodeName(dm->dbTr.FileName());
    int n = 0;
    for (auto _ : state) {
        const char *language = (n++ % 2) ? "German" : "French";
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        size_t bytes = ReadAll(db, "select * from TranslatedTopics where TrLanguage=?1 order by ParentID, Sequence", language);
        bytes += ReadAll(db, "select * from TranslatedTopics where TrLanguage=?1 order by StatusIndex, TranslatedTitle", language);
        bytes += ReadAll(db, "select * from TranslatedPopups where TrLanguage=?1 order by StatusIndex, TranslatedTitle", language);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainSqliteReadOfTheLanguage)->Unit(benchmark::kMillisecond)->Iterations(6);

// The IDs of the first entries of the navigation list, in its order.
QList<int> NavigationIDs(TfrmMain &f)
{
    QList<int> ids;
    for (PVirtualNode n = f.vtTrT->GetFirst(); n && ids.size() < Steps; n = f.vtTrT->GetNext(n))
        if (auto *rec = f.vtTrT->GetNodeData<TPageNodeData>(n))
            ids << rec->TableID;
    return ids;
}

void BM_Step200NavigationEntries(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMain &f = *Shared().frm;
    f.fldTrLanguage = QStringLiteral("German");
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    f.pcTrC->setCurrentWidget(f.tsTrNav);
    for (auto _ : state) {
        int loaded = 0;
        for (PVirtualNode n = f.vtTrT->GetFirst(); n && loaded < Steps; n = f.vtTrT->GetNext(n), ++loaded)
            f.vtTrT->MakeCurrent(n);
        benchmark::DoNotOptimize(f.rvTrScroll->ItemCount());
    }
    KeepDatabases();
    state.counters["pages"] = Steps;
}
BENCHMARK(BM_Step200NavigationEntries)->Unit(benchmark::kMillisecond)->Iterations(5);

// The entry of a page blob (one deflated entry) inflated.
size_t Inflate(const void *data, int size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    if (size < 30 || std::memcmp(p, "PK\x03\x04", 4) != 0)
        return size_t(size);
    const int method = p[8] | (p[9] << 8);
    const int start = 30 + (p[26] | (p[27] << 8)) + (p[28] | (p[29] << 8));
    if (method != 8 || start >= size)
        return 0;
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<unsigned char *>(p + start);
    z.avail_in = unsigned(size - start);
    static unsigned char out[1 << 16];
    size_t total = 0;
    int rc = Z_OK;
    do {
        z.next_out = out;
        z.avail_out = sizeof out;
        rc = inflate(&z, Z_NO_FLUSH);
        total += sizeof out - z.avail_out;
    } while (rc == Z_OK);
    inflateEnd(&z);
    return total;
}

size_t ReadBlobs(sqlite3_stmt *st, int id)
{
    sqlite3_reset(st);
    sqlite3_bind_int(st, 1, id);
    size_t bytes = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, cols = sqlite3_column_count(st); c < cols; ++c)
            bytes += Inflate(sqlite3_column_blob(st, c), sqlite3_column_bytes(st, c));
    return bytes;
}

void BM_PlainSqliteAndZlibOf200Pages(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMain &f = *Shared().frm;
    const QList<int> ids = NavigationIDs(f);
    const QByteArray trFile = QFile::encodeName(dm->dbTr.FileName());
    for (auto _ : state) {
        sqlite3 *tr = nullptr;
        sqlite3_open_v2(trFile.constData(), &tr, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *a = nullptr;
        sqlite3_prepare_v2(tr, "select RVNonscrollTranslation, RVNonscrollOriginal, RVTranslation, RVOriginal "
                               "from TranslatedTopics where ID=?1 and TrLanguage='German'", -1, &a, nullptr);
        size_t bytes = 0;
        for (int id : ids)
            bytes += ReadBlobs(a, id);
        sqlite3_finalize(a);
        sqlite3_close(tr);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = double(ids.size());
}
BENCHMARK(BM_PlainSqliteAndZlibOf200Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

// The four documents of the same rows inflated and loaded into the four editors of the
// window (as wide as when stepping), nothing else of the step.
void BM_FourEditorLoadsOf200Pages(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMain &f = *Shared().frm;
    const QList<int> ids = NavigationIDs(f);
    const QByteArray trFile = QFile::encodeName(dm->dbTr.FileName());
    RichViewEdit *const editors[] = {f.rvTrNonscroll, f.rvTrOriginalNonscroll, f.rvTrScroll, f.rvTrOriginal};
    for (auto _ : state) {
        sqlite3 *tr = nullptr;
        sqlite3_open_v2(trFile.constData(), &tr, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *a = nullptr;
        sqlite3_prepare_v2(tr, "select RVNonscrollTranslation, RVNonscrollOriginal, RVTranslation, RVOriginal "
                               "from TranslatedTopics where ID=?1 and TrLanguage='German'", -1, &a, nullptr);
        for (int id : ids) {
            sqlite3_reset(a);
            sqlite3_bind_int(a, 1, id);
            if (sqlite3_step(a) != SQLITE_ROW)
                continue;
            for (int c = 0; c < 4; ++c) {
                const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(a, c)), sqlite3_column_bytes(a, c));
                editors[c]->LoadRVF(UnCompressStream(blob));
            }
        }
        sqlite3_finalize(a);
        sqlite3_close(tr);
        benchmark::DoNotOptimize(f.rvTrScroll->ItemCount());
    }
    state.counters["pages"] = double(ids.size());
}
BENCHMARK(BM_FourEditorLoadsOf200Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
