// A keyword lookup "select * from KeysTopics where Keyword=:K" on 20,000 KeysTopics rows
// through the database layer, as the index tree and the keyword commands run it:
// - with the file's own NOCASE (SQLite's, which other tools share) and the layer's Unicode
//   comparison where the keyword is not ASCII (an index range plus UNOCASE);
// - against the earlier way in the same run: the connection's NOCASE replaced by the
//   Unicode collation, the index ordered by it.
// - and against comparing every row under UNOCASE (no index), the other way considered.
// Prints the ratios at the end.

#include "BenchMain.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/NoCase.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int kRows = 20000;

int UnicodeNoCase(void *, int na, const void *a, int nb, const void *b)
{
    return qv::CompareNoCaseUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

// Keywords of an index in several languages: a third start with an accented capital or
// hold accents.
QString Keyword(int i)
{
    static const char16_t *const stems[] = {u"apple", u"Äpfel", u"éclair", u"Übersicht", u"zebra", u"ωmega", u"install", u"Öl"};
    return QString::fromUtf16(stems[i % 8]) + QStringLiteral(" %1").arg(i / 8);
}

struct Fixture {
    QTemporaryDir tmp;
    QString now, before;
    Fixture()
    {
        now = tmp.path() + QStringLiteral("/now.mdb");
        before = tmp.path() + QStringLiteral("/before.mdb");
        for (const QString &file : {now, before}) {
            qv::Connection c;
            c.Open(file, qv::OpenMode::Create);
            if (file == before)
                sqlite3_create_collation(c.Handle(), "NOCASE", SQLITE_UTF8, nullptr, UnicodeNoCase);
            c.Execute(QStringLiteral("CREATE TABLE KeysTopics (ID Counter, Keyword TEXT(255), ContextString TEXT(255), "
                                     "Title TEXT(255))"));
            c.Execute(QStringLiteral("CREATE INDEX KeysTopicsKeyword ON KeysTopics (Keyword)"));
            c.Execute(QStringLiteral("CREATE INDEX KeysTopicsContextString ON KeysTopics (ContextString)"));
            c.BeginTrans();
            for (int i = 0; i < kRows; ++i)
                c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, :T)"),
                          {{"K", Keyword(i)}, {"C", QStringLiteral("topic_%1").arg(i % 5000)}, {"T", QStringLiteral("Topic %1").arg(i)}});
            c.CommitTrans();
        }
    }
};

Fixture &TheFixture() { return qv::bench::Shared<Fixture>(); }

void Lookup(benchmark::State &state, bool earlier, const QString &key,
            const QString &sql = QStringLiteral("select * from KeysTopics where Keyword=:K"))
{
    Fixture &f = TheFixture();
    qv::Connection c;
    c.Open(earlier ? f.before : f.now);
    if (earlier)
        sqlite3_create_collation(c.Handle(), "NOCASE", SQLITE_UTF8, nullptr, UnicodeNoCase);
    qv::DataSet ds(&c);
    ds.SetCommandText(sql);
    int found = 0;
    for (auto _ : state) {
        ds.Close();
        ds.ParamByName(QStringLiteral("K")).SetValue(key);
        ds.Open();
        found = ds.RecordCount();
        benchmark::DoNotOptimize(found);
    }
    if (found != 1)
        state.SkipWithError("the keyword was not found once");
    state.counters["rows"] = found;
}

void BM_Earlier_Ascii(benchmark::State &s) { Lookup(s, true, QStringLiteral("INSTALL 77")); }
void BM_Earlier_Accented(benchmark::State &s) { Lookup(s, true, QStringLiteral("ÄPFEL 77")); }
void BM_Now_Ascii(benchmark::State &s) { Lookup(s, false, QStringLiteral("INSTALL 77")); }
void BM_Now_Accented(benchmark::State &s) { Lookup(s, false, QStringLiteral("ÄPFEL 77")); }
void BM_Now_AccentedInside(benchmark::State &s) { Lookup(s, false, QStringLiteral("ÉCLAIR 77")); }
// The other way considered: every comparison under UNOCASE, which no index serves.
void BM_Rejected_FullScan(benchmark::State &s)
{
    Lookup(s, false, QStringLiteral("ÄPFEL 77"), QStringLiteral("select * from KeysTopics where Keyword=:K COLLATE UNOCASE"));
}
BENCHMARK(BM_Earlier_Ascii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Earlier_Accented)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Now_Ascii)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Now_Accented)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Now_AccentedInside)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rejected_FullScan)->Unit(benchmark::kMicrosecond);

void PrintRatios()
{
    auto ratio = [](const char *a, const char *b) {
        if (const double r = qv::bench::RealTimeRatio(a, b); r > 0)
            std::printf("%-28s / %-22s = %.2f\n", a, b, r);
    };
    ratio("BM_Now_Ascii", "BM_Earlier_Ascii");
    ratio("BM_Now_Accented", "BM_Earlier_Accented");
    ratio("BM_Now_AccentedInside", "BM_Earlier_Accented");
    ratio("BM_Rejected_FullScan", "BM_Earlier_Accented");
}

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv, PrintRatios); }
