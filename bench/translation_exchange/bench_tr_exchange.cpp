// The return side of the translator exchange on a 10,000-topic translation (two 4 KB zipped
// documents per topic), each against a plain pass over the same data in the same run:
//   BM_ReturnPackage    vs BM_PlainReturnCopyAndZip  (ATTACH and INSERT ... SELECT, then a zip)
//   BM_PackageImport    vs BM_PlainUpdateFrom        (ATTACH and UPDATE ... FROM on a copy)
//   BM_XmlPageImport    vs BM_PlainXmlRead           (QXmlStreamReader over the same page files)
// Goal: each within 3x of its plain pass. Rows (or pages) per second are reported as counters.

#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "platform/zip/Zip.h"
#include "translation/qv_TrImport.h"
#include "translation/qv_TrReturnPackage.h"
#include "translation/qv_TrXmlExport.h"
#include "translation/qv_TrXmlFiles.h"
#include "translation/qv_TrXmlImport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchOnce.h"
#include <sqlite3.h>

namespace {

using qv::bench::Sized;
const int kTopics = Sized(10000, 100);

QByteArray Document(int seed)
{
    QByteArray raw;
    QRandomGenerator rng{quint32(seed)};
    while (raw.size() < 9000)
        raw += QByteArray::number(rng.generate(), 36) + ' ';
    return qv::CompressStream(raw);
}

QString Templ(const char *name) { return qv::ProgramFolder() + QStringLiteral("/Templates/") + QLatin1String(name); }

void CopyWritable(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::copy(from, to);
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// SQLite's own statements as they stand (the plain passes compared with).
void Plain(qv::Connection &c, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(c.Handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "error");
        sqlite3_free(error);
        throw std::runtime_error(why.toStdString());
    }
}

// A translation database with every translated table and the language header, French rows.
struct Fixture {
    QTemporaryDir tmp;
    QString source;
    Fixture()
    {
        source = tmp.path() + QStringLiteral("/source.mdb");
        CopyWritable(Templ("TrMaster.mdb"), source);
        qv::Connection c;
        c.Open(source);
        Plain(c, QStringLiteral("ATTACH DATABASE '%1' AS t; CREATE TABLE TranslatedProject AS SELECT * FROM t.TranslatedProject WHERE 0; "
                                "DETACH DATABASE t;").arg(Templ("MasterImport.mdb")));
        c.BeginTrans();
        c.Execute(QStringLiteral("INSERT INTO TranslatedProject (Project, TrLanguage) VALUES ('Bench', 'French')"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedStatus (TrLanguage) VALUES ('French')"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedDocumentation (TrLanguage) VALUES ('French')"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedWebsite (TrLanguage) VALUES ('French')"));
        for (int i = 1; i <= kTopics; ++i) {
            const QByteArray doc = Document(i);
            c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage, TrRevision, StatusIndex, ContextString, OriginalTitle, "
                                     "TranslatedTitle, RVTranslation, RVNonscrollTranslation) VALUES (:I, 'French', '1.0', 1, :C, 'T', :T, :D, :D)"),
                      {{QStringLiteral("I"), i}, {QStringLiteral("C"), QStringLiteral("topic%1").arg(i)},
                       {QStringLiteral("T"), QStringLiteral("Titre %1").arg(i)}, {QStringLiteral("D"), doc}});
        }
        c.CommitTrans();
    }
};

Fixture &Data()
{
    static Fixture f;
    return f;
}

void BM_ReturnPackage(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        const QString work = f.tmp.path() + QStringLiteral("/send/MasterImport.mdb");
        QDir().mkpath(f.tmp.path() + QStringLiteral("/send"));
        CopyWritable(Templ("MasterImport.mdb"), work);
        {
            qv::Connection src, dst;
            src.Open(f.source, qv::OpenMode::ReadOnly);
            dst.Open(work);
            qv::TTrReturnPackageWriter w(QStringLiteral("French"), QString(), src, dst);
            w.Log = [](const QString &) {};
            w.PrepareTemplate();
            w.CopyTables();
        }
        qv::ZipFiles(f.tmp.path() + QStringLiteral("/send"), {QStringLiteral("MasterImport.mdb")}, f.tmp.path() + QStringLiteral("/a.zip"));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainReturnCopyAndZip(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        const QString work = f.tmp.path() + QStringLiteral("/plain/MasterImport.mdb");
        QDir().mkpath(f.tmp.path() + QStringLiteral("/plain"));
        CopyWritable(Templ("MasterImport.mdb"), work);
        {
            qv::Connection dst;
            dst.Open(work);
            QString sql = QStringLiteral("ATTACH DATABASE '%1' AS s; BEGIN;").arg(f.source);
            for (const qv::TTrReturnTable &t : qv::TrReturnPackageTables())
                sql += QStringLiteral("INSERT INTO main.%1 SELECT * FROM s.%1 WHERE TrLanguage = 'French';").arg(t.Name);
            Plain(dst, sql + QStringLiteral("COMMIT; DETACH DATABASE s;"));
        }
        qv::ZipFiles(f.tmp.path() + QStringLiteral("/plain"), {QStringLiteral("MasterImport.mdb")}, f.tmp.path() + QStringLiteral("/b.zip"));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

// The return package (made once) and a fresh copy of the translation per run.
QString Package()
{
    static QString file;
    if (file.isEmpty()) {
        Fixture &f = Data();
        file = f.tmp.path() + QStringLiteral("/package.mdb");
        CopyWritable(Templ("MasterImport.mdb"), file);
        qv::Connection src, dst;
        src.Open(f.source, qv::OpenMode::ReadOnly);
        dst.Open(file);
        qv::TTrReturnPackageWriter w(QStringLiteral("French"), QString(), src, dst);
        w.Log = [](const QString &) {};
        w.CopyTables();
        dst.Execute(QStringLiteral("UPDATE TranslatedTopics SET TranslatedTitle = 'Neu ' || ID, StatusIndex = 2"));
    }
    return file;
}

void BM_PackageImport(benchmark::State &state)
{
    Fixture &f = Data();
    const QString package = Package();
    const QString target = f.tmp.path() + QStringLiteral("/import.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        CopyWritable(f.source, target);
        state.ResumeTiming();
        qv::Connection p, t;
        p.Open(package);
        t.Open(target);
        qv::TTrPackageImporter importer(QStringLiteral("French"), p, t, t);
        importer.Log = [](const QString &) {};
        importer.Import();
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainUpdateFrom(benchmark::State &state)
{
    Fixture &f = Data();
    const QString package = Package();
    const QString target = f.tmp.path() + QStringLiteral("/plainimport.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        CopyWritable(f.source, target);
        state.ResumeTiming();
        qv::Connection t;
        t.Open(target);
        Plain(t, QStringLiteral(
            "ATTACH DATABASE '%1' AS p; BEGIN; "
            "UPDATE main.TranslatedTopics SET TranslatedTitle = x.TranslatedTitle, RVTranslation = x.RVTranslation, "
            "RVNonscrollTranslation = x.RVNonscrollTranslation, TrRevision = x.TrRevision, StatusIndex = x.StatusIndex "
            "FROM p.TranslatedTopics AS x WHERE main.TranslatedTopics.ID = x.ID AND main.TranslatedTopics.TrLanguage = 'French'; "
            "COMMIT; DETACH DATABASE p;").arg(package));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

// The topic page files of the whole translation, written once by the export's writer.
QString PageFolder()
{
    static QString folder;
    if (folder.isEmpty()) {
        Fixture &f = Data();
        folder = f.tmp.path() + QStringLiteral("/xml");
        QDir().mkpath(folder);
        qv::RVDocument doc;
        for (int p = 0; p < 12; ++p)
            doc.AddNL(QStringLiteral("Ein Absatz der Seite mit etwas Text, Nummer %1.").arg(p), 0, 0);
        const QByteArray blob = qv::CompressStream(qv::RVStream::SaveRVF(doc));
        for (int i = 1; i <= kTopics; ++i)
            qv::WriteTrPageXml(folder + QLatin1Char('/') + qv::TrXmlPageFileName(false, QStringLiteral("topic%1").arg(i)),
                               QStringLiteral("Bench"), QStringLiteral("French"), false, QString(), QString(), blob, blob);
    }
    return folder;
}

void BM_XmlPageImport(benchmark::State &state)
{
    Fixture &f = Data();
    const QString folder = PageFolder();
    const QString target = f.tmp.path() + QStringLiteral("/xmlimport.mdb");
    for (auto _ : state) {
        state.PauseTiming();
        CopyWritable(f.source, target);
        state.ResumeTiming();
        qv::Connection t;
        t.Open(target);
        t.BeginTrans();
        qv::TTrXmlImporter importer(QStringLiteral("Bench"), QStringLiteral("French"), t, t);
        importer.ImportTopicPages(folder);
        t.CommitTrans();
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

// Where the page import's time goes: the document files parsed into page documents alone.
void BM_XmlPageParseOnly(benchmark::State &state)
{
    const QString folder = PageFolder();
    for (auto _ : state) {
        QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files);
        while (it.hasNext())
            benchmark::DoNotOptimize(qv::TTrXmlDocumentFile::ReadFromFile(it.next()).Children.size());
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainXmlRead(benchmark::State &state)
{
    const QString folder = PageFolder();
    for (auto _ : state) {
        qint64 chars = 0;
        QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            QXmlStreamReader r(&file);
            while (!r.atEnd())
                if (r.readNext() == QXmlStreamReader::Characters)
                    chars += r.text().size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["pages/s"] = benchmark::Counter(double(kTopics), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ReturnPackage)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));
BENCHMARK(BM_PlainReturnCopyAndZip)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));
BENCHMARK(BM_PackageImport)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));
BENCHMARK(BM_PlainUpdateFrom)->Unit(benchmark::kMillisecond)->Iterations(Sized(3, 1));
BENCHMARK(BM_XmlPageImport)->Unit(benchmark::kMillisecond)->Iterations(Sized(2, 1));
BENCHMARK(BM_XmlPageParseOnly)->Unit(benchmark::kMillisecond)->Iterations(Sized(2, 1));
BENCHMARK(BM_PlainXmlRead)->Unit(benchmark::kMillisecond)->Iterations(Sized(2, 1));

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
