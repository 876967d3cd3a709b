// Opening the contents query over 10,000 pages with 20 KB page blobs and walking it,
// reading every field that is not a blob or memo, against a hand-written sqlite3 loop over
// the same columns in the same run. Prints the ratios at the end.
//
// Two layouts: the page table as it is (its blob columns stand before the columns added by
// later versions, so every reader walks each row's blob pages), and one with the blobs
// last, where only the work on the values counts. Both sides read numbers as numbers and
// text (dates included, which are stored as text) as QString. Set QV_BENCH_DIR to keep the
// 450 MB of files between runs.

#include "BenchMain.h"
#include "BenchOnce.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

const int kRows = qv::bench::Sized(10000, 100);
constexpr int kBlobBytes = 20 * 1024;
const char *const kQuery = "select * from Topics order by ParentID, Sequence";

struct Column {
    const char *name;
    const char *type;
};

// The page table's columns in the order the template declares them.
const Column kColumns[] = {
    {"ID", "Counter"}, {"ParentID", "Integer"}, {"Sequence", "Integer"}, {"PageType", "TEXT(1)"},
    {"Title", "TEXT(255)"}, {"ContextString", "TEXT(255)"}, {"HelpID", "Integer"}, {"SearchKeys", "TEXT(255)"},
    {"FileName", "TEXT(255)"}, {"MarkAsNew", "LOGICAL"}, {"HLPContentsJump", "TEXT(255)"},
    {"CHMContentsJump", "TEXT(255)"}, {"Filter", "TEXT(255)"}, {"Level", "Integer"}, {"MergeFile", "TEXT(255)"},
    {"PrimaryEditor", "TEXT(50)"}, {"Version", "TEXT(50)"}, {"CompileFor", "TEXT(255)"}, {"UserFlag", "LOGICAL"},
    {"UserField", "TEXT(255)"}, {"ModifiedDateTime", "DateTime"}, {"Completed", "LOGICAL"}, {"ReadOnly", "LOGICAL"},
    {"ExternalOnly", "LOGICAL"}, {"Revised", "LOGICAL"}, {"BrowseID", "Integer"}, {"BrowseName", "TEXT(255)"},
    {"RtfNeedsWriting", "LOGICAL"}, {"HtmlNeedsWriting", "LOGICAL"}, {"Rtf", "Memo"}, {"RtfNonscroll", "Memo"},
    {"RtfPrepared", "Memo"}, {"Html", "Memo"}, {"HtmlNonscroll", "Memo"}, {"HtmlPrepared", "Memo"},
    {"Bookmarks", "Memo"}, {"BuildTags", "Memo"}, {"RV", "OleObject"}, {"RVNonscroll", "OleObject"},
    {"Properties", "OleObject"}, {"StatusIndex", "Integer"}, {"ImageIndex", "Integer"},
    {"ReferencedProject", "Integer"}, {"ReferencedID", "Integer"}, {"AuthorNotes", "OleObject"},
    {"ExcludeHtmlHelp", "LOGICAL"}, {"ExcludeWinHelp", "LOGICAL"}, {"ExcludeWebsiteHelp", "LOGICAL"},
    {"ExcludePrintable", "LOGICAL"}, {"ExcludeRTF", "LOGICAL"}, {"ExcludePDF", "LOGICAL"},
    {"ExcludePocketPC", "LOGICAL"}, {"ExcludeEBook", "LOGICAL"}, {"ExcludeWxWidgets", "LOGICAL"},
};

bool IsLarge(const Column &c)
{
    return QByteArray(c.type) == "Memo" || QByteArray(c.type) == "OleObject";
}

struct Fixture {
    // QV_BENCH_DIR keeps the (large) files between runs; otherwise they live in a temporary folder.
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariableIsEmpty("QV_BENCH_DIR") ? tmp.path() : qEnvironmentVariable("QV_BENCH_DIR");
    QString files[2]; // 0: template order, 1: blobs last
    std::vector<const Column *> small;

    Fixture()
    {
        for (const Column &c : kColumns)
            if (!IsLarge(c))
                small.push_back(&c);
        files[0] = Build(QStringLiteral("template.mdb"), false);
        files[1] = Build(QStringLiteral("blobs-last.mdb"), true);
    }

    QString Build(const QString &name, bool blobsLast)
    {
        std::vector<const Column *> order;
        for (const Column &c : kColumns)
            if (!blobsLast || !IsLarge(c))
                order.push_back(&c);
        if (blobsLast)
            for (const Column &c : kColumns)
                if (IsLarge(c))
                    order.push_back(&c);
        const QString file = dir + u'/' + name;
        if (QFileInfo::exists(file))
            return file;
        qv::Connection db;
        db.Open(file, qv::OpenMode::Create);
        QStringList defs, names, marks;
        for (const Column *c : order) {
            defs << QStringLiteral("%1 %2").arg(QLatin1String(c->name), QLatin1String(c->type));
            if (QByteArray(c->name) != "ID") {
                names << QLatin1String(c->name);
                marks << QStringLiteral("?%1").arg(marks.size() + 1);
            }
        }
        db.Execute(QStringLiteral("CREATE TABLE Topics (%1)").arg(defs.join(u',')));
        db.BeginTrans();
        sqlite3_stmt *st = nullptr;
        const QByteArray sql =
            QStringLiteral("INSERT INTO Topics (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')).toUtf8();
        sqlite3_prepare_v2(db.Handle(), sql.constData(), -1, &st, nullptr);
        QByteArray blob(kBlobBytes, '\0');
        QRandomGenerator rng(42);
        for (int row = 1; row <= kRows; ++row) {
            rng.fillRange(reinterpret_cast<quint32 *>(blob.data()), kBlobBytes / 4);
            int i = 0;
            for (const Column *c : order) {
                const QByteArray n(c->name), t(c->type);
                if (n == "ID")
                    continue;
                ++i;
                if (n == "RV")
                    sqlite3_bind_blob(st, i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
                else if (n == "RVNonscroll" || n == "Properties")
                    sqlite3_bind_blob(st, i, blob.constData(), 600, SQLITE_TRANSIENT);
                else if (t == "Memo" || t == "OleObject")
                    sqlite3_bind_null(st, i);
                else if (n == "ParentID")
                    sqlite3_bind_int(st, i, row % 50 == 1 ? 0 : (row / 50) * 50 + 1);
                else if (n == "Sequence")
                    sqlite3_bind_int(st, i, (row % 50) * 10000);
                else if (t == "Integer")
                    sqlite3_bind_int64(st, i, n == "HelpID" ? 1000000000LL + row : row % 7);
                else if (t == "LOGICAL")
                    sqlite3_bind_int(st, i, row % 3 == 0 ? 1 : 0);
                else if (t == "DateTime")
                    sqlite3_bind_text(st, i, "2024-05-06 07:08:09", -1, SQLITE_STATIC);
                else if (n == "Title" || n == "ContextString" || n == "SearchKeys")
                    sqlite3_bind_text(st, i, QStringLiteral("Seite %1 – Überschrift").arg(row).toUtf8().constData(), -1,
                                      SQLITE_TRANSIENT);
                else if (n == "PageType")
                    sqlite3_bind_text(st, i, "T", -1, SQLITE_STATIC);
                else
                    sqlite3_bind_null(st, i);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        db.CommitTrans();
        return file;
    }
};

// Made by the first benchmark, before its timing starts.
Fixture &Data() { return qv::bench::Shared<Fixture>(); }

sqlite3 *OpenRaw(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

// What a careful hand-written loop does: the same columns, each value as the program uses
// it (numbers as numbers, text as QString).
void HandWritten(benchmark::State &state, bool toQString)
{
    Fixture &f = Data();
    sqlite3 *db = OpenRaw(f.files[state.range(0)]);
    QStringList cols;
    for (const Column *c : f.small)
        cols << QLatin1String(c->name);
    const QByteArray sql = QStringLiteral("SELECT %1 FROM Topics ORDER BY ParentID, Sequence").arg(cols.join(u',')).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        qint64 sum = 0;
        const int n = int(f.small.size());
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, i);
                    break;
                case SQLITE_TEXT:
                    if (toQString)
                        sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                 sqlite3_column_bytes(st, i))
                                   .size();
                    else
                        sum += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) != nullptr);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}

void BM_HandWrittenQString(benchmark::State &state) { HandWritten(state, true); }
void BM_HandWrittenRawText(benchmark::State &state) { HandWritten(state, false); }

// The system's way: open the dataset and walk it, reading each field by name.
void DataSetWalk(benchmark::State &state, bool cachedFields)
{
    Fixture &f = Data();
    qv::Connection db;
    db.Open(f.files[state.range(0)], qv::OpenMode::ReadOnly);
    for (auto _ : state) {
        qv::DataSet ds(&db);
        ds.SetCommandText(QString::fromLatin1(kQuery));
        ds.Open();
        std::vector<qv::Field *> fields;
        for (const Column *c : f.small)
            fields.push_back(&ds.FieldByName(c->name));
        qint64 sum = 0;
        for (; !ds.Eof(); ds.Next()) {
            for (size_t i = 0; i < f.small.size(); ++i) {
                qv::Field &fld = cachedFields ? *fields[i] : ds.FieldByName(f.small[i]->name);
                switch (fld.DataType()) {
                case qv::FieldType::String:
                case qv::FieldType::DateTime: // as text, like the loop above
                    sum += fld.AsString().size();
                    break;
                case qv::FieldType::Boolean:
                    sum += fld.AsBoolean();
                    break;
                default:
                    sum += fld.AsInt64();
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_DataSetByName(benchmark::State &state) { DataSetWalk(state, false); }
void BM_DataSetFieldRefs(benchmark::State &state) { DataSetWalk(state, true); }

BENCHMARK(BM_HandWrittenQString)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::Once() ? 0.001 : 2.0);
BENCHMARK(BM_HandWrittenRawText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::Once() ? 0.001 : 2.0);
BENCHMARK(BM_DataSetByName)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::Once() ? 0.001 : 2.0);
BENCHMARK(BM_DataSetFieldRefs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(qv::bench::Once() ? 0.001 : 2.0);

void PrintRatios()
{
    for (const char *layout : {"0", "1"}) {
        auto t = [&](const char *name) {
            const qv::bench::TMeasured *m = qv::bench::Measured(std::string(name) + "/" + layout);
            return m ? m->RealSeconds : 0.0;
        };
        const double base = t("BM_HandWrittenQString"), raw = t("BM_HandWrittenRawText");
        if (base <= 0 || raw <= 0)
            continue;
        std::printf("%s: dataset by name / hand-written = %.2f (/ raw text loop %.2f); with field references %.2f (%.2f)\n",
                    layout[0] == '0' ? "template column order" : "blobs last", t("BM_DataSetByName") / base,
                    t("BM_DataSetByName") / raw, t("BM_DataSetFieldRefs") / base, t("BM_DataSetFieldRefs") / raw);
    }
}

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv, PrintRatios); }
