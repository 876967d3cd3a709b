// The translator package of a 10,000-topic translation (two 4 KB zipped documents per topic,
// 5,000 keywords, 200 images) against, in the same run, a plain copy of the same rows into a
// copy of the template (ATTACH and INSERT ... SELECT through SQLite) followed by a plain zip of
// the database and the images. Goal: BM_PackageExport within 3x of BM_PlainCopyAndZip.

#include "common/KxIni.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/system/SystemInfo.h"
#include "platform/zip/Zip.h"
#include "translation/qv_TrExportPackage.h"
#include "BenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kTopics = 10000;
constexpr int kKeys = 5000;
constexpr int kImages = 200;

QByteArray Document(int seed)
{
    // About 4 KB once zipped: text that does not shrink to nothing.
    QByteArray raw;
    QRandomGenerator rng{quint32(seed)};
    while (raw.size() < 9000)
        raw += QByteArray::number(rng.generate(), 36) + ' ';
    return qv::CompressStream(raw);
}

struct Fixture {
    QTemporaryDir tmp;
    QString project, trDb, trFolder, templ;
    int rows = 0;
    Fixture()
    {
        project = tmp.path() + QStringLiteral("/Bench/Bench.mdb");
        qv::bench::CopyMasterProjectTo(project);
        trFolder = tmp.path() + QStringLiteral("/Bench/Translations/French");
        QDir().mkpath(trFolder + QStringLiteral("/Images"));
        trDb = trFolder + QStringLiteral("/French.mdb");
        QFile::copy(qv::ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), trDb);
        QFile(trDb).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        templ = qv::ProgramFolder() + QStringLiteral("/Templates/MasterExport.mdb");
        qv::Connection p;
        p.Open(project);
        p.Execute(QStringLiteral("UPDATE Project SET Project='Bench'"));
        p.Execute(QStringLiteral("INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('Bench', 'French')"));
        qv::Connection t;
        t.Open(trDb);
        t.BeginTrans();
        for (int i = 1; i <= kTopics; ++i)
            t.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage, TrRevision, ParentID, Sequence, OriginalTitle, "
                                     "TranslatedTitle, ContextString, RVOriginal, RVTranslation) VALUES (:I, 'French', '1.0', 0, :I, :T, :T, :C, :A, :B)"),
                      {{"I", i}, {"T", QStringLiteral("Topic %1").arg(i)}, {"C", QStringLiteral("topic_%1").arg(i)},
                       {"A", Document(i)}, {"B", Document(i + kTopics)}});
        for (int i = 1; i <= kKeys; ++i)
            t.Execute(QStringLiteral("INSERT INTO TranslatedKeys (ID, TrLanguage, TrRevision, KeywordOriginal, KeywordTranslated) "
                                     "VALUES (:I, 'French', '1.0', :K, :K)"),
                      {{"I", i}, {"K", QStringLiteral("keyword %1").arg(i)}});
        t.CommitTrans();
        for (int i = 0; i < kImages; ++i) {
            QImage img(64, 48, QImage::Format_RGB32);
            img.fill(qRgb(i, 100, 200 - i / 2));
            img.save(trFolder + QStringLiteral("/Images/img%1.png").arg(i));
        }
        rows = kTopics + kKeys;
    }
};

Fixture &Data()
{
    static Fixture f;
    return f;
}

void BM_PackageExport(benchmark::State &state)
{
    Fixture &f = Data();
    qv::TDataHost host;
    qv::TIniSettings ini;
    host.kxIni = &ini;
    qv::Tdm dm(host);
    dm.db.Open(f.project);
    dm.dbTr.Open(f.trDb);
    const QString out = f.tmp.path() + QStringLiteral("/out");
    for (auto _ : state) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        qv::TTrPackageRequest req;
        req.Language = QStringLiteral("French");
        req.ProjectName = QStringLiteral("Bench");
        req.TargetFolder = out;
        req.TemplateFile = f.templ;
        req.TrDataFolder = f.trFolder;
        req.ProjectDb = &dm.db;
        req.TrDb = &dm.dbTr;
        qv::TTrPackageExport exporter(dm, req);
        if (exporter.Run().Outcome != qv::TrPackageOutcome::Done)
            state.SkipWithError("the export failed");
    }
    state.counters["rows/s"] = benchmark::Counter(double(f.rows), benchmark::Counter::kIsIterationInvariantRate);
}

void Exec(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

void BM_PlainCopyAndZip(benchmark::State &state)
{
    Fixture &f = Data();
    const QString out = f.tmp.path() + QStringLiteral("/plain");
    for (auto _ : state) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString db = out + QStringLiteral("/Bench.mdb");
        QFile::copy(f.templ, db);
        QFile(db).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sqlite3 *h = nullptr;
        sqlite3_open(db.toUtf8().constData(), &h);
        Exec(h, QStringLiteral("ATTACH '%1' AS p; ATTACH '%2' AS t; BEGIN;").arg(f.project, f.trDb));
        Exec(h, QStringLiteral("INSERT INTO Styles SELECT * FROM p.Styles; INSERT INTO Website SELECT * FROM p.Website;"
                               "INSERT INTO TranslatedProject SELECT * FROM p.TranslatedProject WHERE TrLanguage='French';"));
        for (const char *table : {"TranslatedTopics", "TranslatedKeys", "TranslatedKeysTopics", "TranslatedPopups", "TranslatedStrings",
                                  "TranslatedVariables", "TranslatedWindows", "TranslatedDocumentation", "TranslatedWebsite",
                                  "TranslatedRevisions", "TranslatedStatus"})
            Exec(h, QStringLiteral("INSERT INTO %1 SELECT * FROM t.%1 WHERE TrLanguage='French';").arg(QLatin1String(table)));
        Exec(h, QStringLiteral("COMMIT; DETACH p; DETACH t;"));
        sqlite3_close(h);
        qv::ZipFiles(f.trFolder, {QStringLiteral("Images")}, out + QStringLiteral("/Images.zip"));
        qv::ZipFiles(out, {QStringLiteral("Bench.mdb"), QStringLiteral("Images.zip")}, out + QStringLiteral("/TrData.zip"));
    }
    state.counters["rows/s"] = benchmark::Counter(double(f.rows), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_PackageExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainCopyAndZip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
