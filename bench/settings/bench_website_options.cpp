// Opening the web-site options and pressing OK on a project whose top-section document
// holds 200 paragraphs and 20 pictures, against the floor of the same storage work: the
// Website row read with sqlite3 and written back unchanged. The ratio comes from one run.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_Website.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

QByteArray TopSectionDocument()
{
    qv::RVDocument doc;
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    for (int i = 0; i < 200; ++i) {
        doc.AddNL(QStringLiteral("Paragraph %1 of the banner, with a few words of text to lay out").arg(i), 0, 0);
        if (i % 10 == 0) {
            qv::RVPicture picture;
            picture.Data = png;
            picture.Format = "PNG";
            doc.AddPicture(QStringLiteral("banner%1.png").arg(i / 10), picture, 0);
        }
    }
    return qv::RVStream::SaveRVF(doc);
}

struct Fixture {
    QTemporaryDir tmp;
    QString file;
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    QByteArray blob;

    Fixture()
    {
        const QString data = tmp.path() + QStringLiteral("/Bench/");
        QDir().mkpath(data);
        file = data + QStringLiteral("Bench.mdb");
        QFile::copy(qv::ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file);
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        blob = TopSectionDocument();
        {
            qv::Connection c;
            c.Open(file);
            c.Execute(QStringLiteral("UPDATE Website SET RV = :V"), {{"V", blob}});
        }
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = tmp.path() + QStringLiteral("/");
        ini.IniFile = data + QStringLiteral("HelpSettings.ini");
        ini.SetDirTemplates(qv::ProgramFolder() + QStringLiteral("/Templates"));
        dm = std::make_unique<qv::Tdm>(host);
        dm->OpenProjectDatabase(file, false);
        host.fldProject = QStringLiteral("Bench");
        qv::SetProjectNameSource([this] { return host.fldProject; });
    }
};

std::unique_ptr<Fixture> g_fixture;
Fixture &F()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_WebsiteOptionsOpenAndOk(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        qv::TfrmWebsite d(f.host, *f.dm);
        d.FormShow();
        d.btnOKClick();
        benchmark::DoNotOptimize(d.result());
    }
}
BENCHMARK(BM_WebsiteOptionsOpenAndOk)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The floor: the whole row read and every column written back as it was.
void BM_RawWebsiteRowReadAndWrite(benchmark::State &state)
{
    Fixture &f = F();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select * from Website", -1, &read, nullptr);
        if (sqlite3_step(read) == SQLITE_ROW) {
            const int n = sqlite3_column_count(read);
            QByteArray sql = "update Website set ";
            int id = 0;
            for (int i = 0; i < n; ++i) {
                sql += QByteArray(i ? ", " : "") + sqlite3_column_name(read, i) + " = ?";
                if (qstrcmp(sqlite3_column_name(read, i), "ID") == 0)
                    id = sqlite3_column_int(read, i);
            }
            sql += " where ID = " + QByteArray::number(id);
            sqlite3_stmt *write = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &write, nullptr);
            for (int i = 0; i < n; ++i)
                sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
            sqlite3_step(write);
            sqlite3_finalize(write);
        }
        sqlite3_finalize(read);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawWebsiteRowReadAndWrite)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::LoadUILanguage(QStringLiteral("English"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
