// The translation list pages on a project translated into German with 20,000 keywords and
// 20,000 strings. The index page: its part of the language load (the list filled, the first
// entry loaded) and one header-click sort of all entries, against a raw sqlite3 read of the same
// rows and std::sort of the same texts. The strings page: its part of the language load (both
// lists, both first entries with their notes) against a raw read of the same rows; the import
// of a 20,000-line file against a raw insert of the same rows in one transaction; the export of
// the 20,000 translated strings against a plain QFile write of the same bytes. Compare within
// one run.

#include "../support/BenchMainWindow.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/database/Connection.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrList.h"
#include "translation/qv_MainTrStrings.h"
#include "translation/qv_StringsTextFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace qv;

namespace {

constexpr int kRows = 20000;
QString g_folder;
QString g_pickFile;

QString MakeProject(const QString &folder)
{
    g_folder = folder;
    const QString file = bench::CopyMasterProject(folder, QStringLiteral("Listen"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Listen'"));
    c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                             "ReferencedProject) VALUES (1, 0, 1, 'T', 'Start', 'start', 1, 0)"));
    c.BeginTrans();
    for (int i = 0; i < kRows; ++i)
        c.Execute(QStringLiteral("INSERT INTO Strings (StringID, String) VALUES (:I, :S)"),
                  {{"I", QStringLiteral("IDS_TEXT_%1").arg(i, 5, 10, QLatin1Char('0'))},
                   {"S", QStringLiteral("The text number %1 of the program").arg(i)}});
    c.CommitTrans();
    c.Close();
    return file;
}

void Translate(TfrmMain &f)
{
    TCascade cascade(*dm);
    if (!cascade.CascadeTrChangesSPLIT(QStringLiteral("German"), QStringLiteral("1.0"), QString(), true, QStringLiteral("0x0407")))
        std::fprintf(stderr, "the cascade failed\n");
    Connection &tr = dm->dbTr;
    tr.BeginTrans();
    tr.Execute(QStringLiteral("DELETE FROM TranslatedKeys"));
    for (int i = 0; i < kRows; ++i) {
        // Mixed letter case and statuses, as a real keyword list has.
        const QString word = (i % 3 ? QStringLiteral("stichwort %1") : QStringLiteral("Stichwort %1")).arg((i * 7919) % kRows);
        tr.Execute(QStringLiteral("INSERT INTO TranslatedKeys (ID, TrLanguage, KeywordOriginal, KeywordTranslated, TrRevision, "
                                  "StatusIndex) VALUES (:N, 'German', :O, :T, '1.0', :S)"),
                   {{"N", i + 1}, {"O", QStringLiteral("keyword %1").arg(i)}, {"T", word}, {"S", i % 3}});
    }
    tr.Execute(QStringLiteral("DELETE FROM TranslatedStrings"));
    for (int i = 0; i < kRows; ++i)
        tr.Execute(QStringLiteral("INSERT INTO TranslatedStrings (ID, TrLanguage, StringID, OriginalString, TranslatedString, "
                                  "TrRevision, StatusIndex) VALUES (:N, 'German', :I, :O, :T, '1.0', :S)"),
                   {{"N", i + 1},
                    {"I", QStringLiteral("IDS_TEXT_%1").arg(i, 5, 10, QLatin1Char('0'))},
                    {"O", QStringLiteral("The text number %1 of the program").arg(i)},
                    {"T", QStringLiteral("Der Text Nummer %1 des Programms").arg(i)},
                    {"S", i % 3}});
    tr.CommitTrans();
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.fldTrLanguage = QStringLiteral("German");
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    QCoreApplication::processEvents();
}

bench::MainWindowFixture &Shared() { return bench::SharedMainWindow("bench_tr_lists", MakeProject, int(mrOk), Translate); }

bool Ready(benchmark::State &state)
{
    bench::MainWindowFixture &fx = Shared();
    if (!fx.frm || !dm || !dm->dbTr.Connected() || !fx.frm->frmMainTrIndex || !fx.frm->frmMainTrStrings ||
        fx.frm->frmMainTrIndex->vtTrI->TotalCount() < kRows) {
        state.SkipWithError("the translated project did not load");
        return false;
    }
    return true;
}

TfrmMain &Frm() { return *Shared().frm; }

// ---- the index page ---------------------------------------------------------------------------

void BM_IndexLoad(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMainTrIndex &ix = *Frm().frmMainTrIndex;
    for (auto _ : state) {
        ix.LoadFields();
        benchmark::DoNotOptimize(ix.fldTrIndexTranslated->text());
    }
    state.counters["rows"] = ix.vtTrI->TotalCount();
}
BENCHMARK(BM_IndexLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IndexHeaderSort(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMainTrIndex &ix = *Frm().frmMainTrIndex;
    HeaderClickInfo click;
    click.Column = 1;
    for (auto _ : state)
        ix.L.HeaderClick(click);
    state.counters["rows"] = ix.vtTrI->TotalCount();
}
BENCHMARK(BM_IndexHeaderSort)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawIndexReadAndSort(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QByteArray file = QFile::encodeName(dm->dbTr.FileName());
    sqlite3 *db = nullptr;
    sqlite3_open(file.constData(), &db);
    for (auto _ : state) {
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db,
                           "select ID, KeywordTranslated, KeywordOriginal, TrRevision, StatusIndex from TranslatedKeys "
                           "where TrLanguage = 'German' order by StatusIndex",
                           -1, &read, nullptr);
        std::vector<QString> texts;
        texts.reserve(kRows);
        while (sqlite3_step(read) == SQLITE_ROW) {
            texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 1))));
            benchmark::DoNotOptimize(sqlite3_column_text(read, 2));
            benchmark::DoNotOptimize(sqlite3_column_text(read, 3));
            benchmark::DoNotOptimize(sqlite3_column_int(read, 4));
        }
        sqlite3_finalize(read);
        std::sort(texts.begin(), texts.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        benchmark::DoNotOptimize(texts.data());
    }
    sqlite3_close(db);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RawIndexReadAndSort)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the strings page -------------------------------------------------------------------------

void BM_StringsLoad(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMainTrStrings &p = *Frm().frmMainTrStrings;
    for (auto _ : state) {
        p.LoadFields();
        benchmark::DoNotOptimize(p.fldTrStringTranslated->text());
    }
    state.counters["rows"] = p.vtS->TotalCount() + p.vtTrS->TotalCount();
}
BENCHMARK(BM_StringsLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawStringsRead(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QByteArray project = QFile::encodeName(dm->db.FileName()), tr = QFile::encodeName(dm->dbTr.FileName());
    sqlite3 *db = nullptr, *dbTr = nullptr;
    sqlite3_open(project.constData(), &db);
    sqlite3_open(tr.constData(), &dbTr);
    for (auto _ : state) {
        std::vector<QString> texts;
        texts.reserve(2 * kRows);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select ID, StringID, String, Notes from Strings", -1, &read, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 1))));
            benchmark::DoNotOptimize(sqlite3_column_text(read, 2));
            benchmark::DoNotOptimize(sqlite3_column_blob(read, 3));
        }
        sqlite3_finalize(read);
        sqlite3_prepare_v2(dbTr,
                           "select ID, StringID, OriginalString, TranslatedString, TrRevision, StatusIndex, Notes from "
                           "TranslatedStrings where TrLanguage = 'German' order by StringID",
                           -1, &read, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 3))));
            benchmark::DoNotOptimize(sqlite3_column_text(read, 2));
            benchmark::DoNotOptimize(sqlite3_column_blob(read, 6));
        }
        sqlite3_finalize(read);
        benchmark::DoNotOptimize(texts.data());
    }
    sqlite3_close(db);
    sqlite3_close(dbTr);
    state.counters["rows"] = 2 * kRows;
}
BENCHMARK(BM_RawStringsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file dialog picks g_pickFile; every other question is answered OK.
void AnswerWithFile()
{
    SetModalHook([](QDialog &d) {
        if (auto *fd = qobject_cast<QFileDialog *>(&d))
            fd->selectFile(g_pickFile);
        return int(mrOk);
    });
}

QStringList ImportLines(int round)
{
    QStringList lines;
    lines.reserve(kRows);
    // Half the IDs exist (their text is overwritten), half are new.
    for (int i = 0; i < kRows; ++i)
        lines << QStringLiteral("IDS_%1_%2=Imported text %3")
                     .arg(i % 2 ? QStringLiteral("NEW%1").arg(round) : QStringLiteral("TEXT"))
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(i);
    return lines;
}

void BM_StringsImport(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMainTrStrings &p = *Frm().frmMainTrStrings;
    Frm().SetProjectProperty(56, QString());
    AnswerWithFile();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_pickFile = g_folder + QStringLiteral("/import%1.txt").arg(round);
        QFile out(g_pickFile);
        out.open(QIODevice::WriteOnly);
        out.write(StringsLinesToBytes(ImportLines(round)));
        out.close();
        ++round;
        state.ResumeTiming();
        p.btnImportStringsClick();
    }
    state.counters["lines"] = kRows;
    state.counters["rows_after"] = dm->dsStrings.RecordCount();
}
BENCHMARK(BM_StringsImport)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RawStringsInsert(benchmark::State &state)
{
    if (!Ready(state))
        return;
    const QString copy = g_folder + QStringLiteral("/raw.db");
    QFile::remove(copy);
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(copy).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE Strings (ID INTEGER PRIMARY KEY AUTOINCREMENT, StringID TEXT(255) COLLATE NOCASE, "
                         "String TEXT(255) COLLATE NOCASE, Notes BLOB)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QStringList lines = ImportLines(99);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(copy).constData(), &db);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "insert into Strings (StringID, String) values (?1, ?2)", -1, &insert, nullptr);
        for (const QString &line : lines) {
            const int at = int(line.indexOf(QLatin1Char('=')));
            const QByteArray id = line.left(at).toUtf8(), text = line.mid(at + 1).toUtf8();
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    state.counters["lines"] = kRows;
}
BENCHMARK(BM_RawStringsInsert)->Unit(benchmark::kMillisecond)->Iterations(2);

QString ExportFile() { return g_folder + QStringLiteral("/export.txt"); }

void BM_StringsExport(benchmark::State &state)
{
    if (!Ready(state))
        return;
    TfrmMainTrStrings &p = *Frm().frmMainTrStrings;
    Frm().SetProjectProperty(57, QString());
    Frm().SetTrProjectProperty(12, ExportFile());
    AnswerWithFile();
    for (auto _ : state)
        p.btnExportStringsClick();
    state.counters["bytes"] = double(QFileInfo(ExportFile()).size());
}
BENCHMARK(BM_StringsExport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainFileWriteOfTheSameBytes(benchmark::State &state)
{
    if (!Ready(state))
        return;
    QFile in(ExportFile());
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    in.close();
    const QString file = g_folder + QStringLiteral("/plain.txt");
    for (auto _ : state) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PlainFileWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
