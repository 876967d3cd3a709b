// Deal with Duplicated Text, a titles run: 10,000 translated topics, 500 keyword sources whose
// originals are the titles of 5,000 untranslated topics, the run filling those titles, against
// raw sqlite3 "UPDATE TranslatedTopics SET TranslatedTitle=? WHERE TranslatedTitle=?" per
// source on a copy of the same database. Compare within one run.

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "translation/qv_TrDuplicatedText.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include <sqlite3.h>

using namespace qv;

namespace {

constexpr int Topics = 10000, Sources = 500, Targets = 5000;

QTemporaryDir &Dir()
{
    static QTemporaryDir d;
    return d;
}

// The database once; each iteration works on a fresh copy.
QString Master()
{
    static QString file;
    if (!file.isEmpty())
        return file;
    file = Dir().path() + QStringLiteral("/master.mdb");
    Connection c;
    c.Open(file, OpenMode::Create);
    c.Execute(QStringLiteral("CREATE TABLE TranslatedTopics (ID INTEGER PRIMARY KEY, TrLanguage TEXT, TrRevision TEXT, "
                             "StatusIndex INTEGER, OriginalTitle TEXT COLLATE NOCASE, TranslatedTitle TEXT COLLATE NOCASE, "
                             "RVNonscrollOriginal BLOB, RVNonscrollTranslation BLOB, RVTranslation BLOB)"));
    c.Execute(QStringLiteral("CREATE INDEX TrTitle ON TranslatedTopics (TranslatedTitle)"));
    c.Execute(QStringLiteral("CREATE TABLE TranslatedPopups (ID INTEGER PRIMARY KEY, TrLanguage TEXT, StatusIndex INTEGER, "
                             "OriginalTitle TEXT, TranslatedTitle TEXT, RVTranslation BLOB)"));
    c.Execute(QStringLiteral("CREATE TABLE TranslatedKeys (ID INTEGER PRIMARY KEY, TrLanguage TEXT, StatusIndex INTEGER, "
                             "KeywordOriginal TEXT, KeywordTranslated TEXT)"));
    c.Execute(QStringLiteral("CREATE TABLE TranslatedStrings (ID INTEGER PRIMARY KEY, TrLanguage TEXT, StatusIndex INTEGER, "
                             "OriginalString TEXT, TranslatedString TEXT)"));
    c.BeginTrans();
    for (int i = 1; i <= Topics; ++i) {
        // The first 5,000 topics are untranslated and carry one of the 500 shared titles.
        const bool target = i <= Targets;
        const QString original = target ? QStringLiteral("Shared title %1").arg(i % Sources) : QStringLiteral("Own title %1").arg(i);
        const QString translated = target ? original : QStringLiteral("Eigener Titel %1").arg(i);
        ParameterList p;
        p.SetValue(QStringLiteral("I"), i);
        p.SetValue(QStringLiteral("S"), target ? 0 : 2);
        p.SetValue(QStringLiteral("O"), original);
        p.SetValue(QStringLiteral("T"), translated);
        c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage, StatusIndex, OriginalTitle, TranslatedTitle) "
                                 "VALUES (:I, 'German', :S, :O, :T)"),
                  p);
    }
    for (int k = 0; k < Sources; ++k) {
        ParameterList p;
        p.SetValue(QStringLiteral("I"), k + 1);
        p.SetValue(QStringLiteral("O"), QStringLiteral("Shared title %1").arg(k));
        p.SetValue(QStringLiteral("T"), QStringLiteral("Gemeinsamer Titel %1").arg(k));
        c.Execute(QStringLiteral("INSERT INTO TranslatedKeys VALUES (:I, 'German', 2, :O, :T)"), p);
    }
    c.CommitTrans();
    c.Close();
    return file;
}

QString FreshCopy()
{
    const QString copy = Dir().path() + QStringLiteral("/copy.mdb");
    QFile::remove(copy);
    QFile::copy(Master(), copy);
    return copy;
}

void BM_DuplicatedTextTitlesRun(benchmark::State &state)
{
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = FreshCopy();
        Connection db;
        db.Open(file);
        DataSet x, x2, keys(&db), strings(&db);
        keys.SetCommandText(QStringLiteral("select * from TranslatedKeys"));
        keys.Open();
        strings.SetCommandText(QStringLiteral("select * from TranslatedStrings"));
        strings.Open();
        TDupReport report;
        TDuplicatedTextRun run(db, x, x2, keys, strings, report);
        run.Options.SourceKind = TDupOptions::Index;
        run.Options.ApplyTitles = true;
        run.Options.ApplyNonscroll = run.Options.ApplyHelpText = run.Options.ApplyStrings = false;
        state.ResumeTiming();
        run.Run();
        replaced = run.TotalTitles;
        state.PauseTiming();
        keys.Close();
        strings.Close();
        db.Close();
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_DuplicatedTextTitlesRun)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawSqliteUpdatePerSource(benchmark::State &state)
{
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray file = FreshCopy().toUtf8();
        sqlite3 *db = nullptr;
        sqlite3_open(file.constData(), &db);
        state.ResumeTiming();
        changed = 0;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "UPDATE TranslatedTopics SET TranslatedTitle=? WHERE TranslatedTitle=?", -1, &st, nullptr);
        for (int k = 0; k < Sources; ++k) {
            const QByteArray tr = QStringLiteral("Gemeinsamer Titel %1").arg(k).toUtf8();
            const QByteArray orig = QStringLiteral("Shared title %1").arg(k).toUtf8();
            sqlite3_bind_text(st, 1, tr.constData(), int(tr.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, orig.constData(), int(orig.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            changed += sqlite3_changes(db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["replaced"] = changed;
}
BENCHMARK(BM_RawSqliteUpdatePerSource)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
