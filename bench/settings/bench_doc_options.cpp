// The printed-document options opened (FormShow with the previews) and OK pressed on the
// sample project, against a raw sqlite3 read and write-back of the same Documentation row;
// and the six documents (100 kB each, ten pictures in the front cover) loaded and saved
// through the dialog, against writing and reading the six blobs with sqlite3 plus reading
// their streams. The ratios come from one run.
#include "common/qv_UITexts.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_Doc.h"
#include "settings/qv_DocPages.h"

#include <QDir>
#include <QImage>
#include <benchmark/benchmark.h>
#include "BenchMain.h"
#include "BenchRawRow.h"
#include <sqlite3.h>

namespace {

const char *const kBlobs[] = {"FrontCover", "Foreword", "Header", "Footer", "Appendix", "BackCover"};

// The sample project, or the empty one; pictures and hot images as the window has them.
struct Fixture : qv::bench::TBenchProject {
    static qv::bench::TBenchPages From(bool sample)
    {
        qv::InstallEditorAdaptations();
        qv::RegisterHotImageClass();
        return {.From = sample ? qv::ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb") : QString()};
    }
    explicit Fixture(bool sample) : TBenchProject(From(sample)) {}
};

// A document of about 100 kB; the front cover also holds ten pictures of the images folder.
QByteArray BigDocument(const QString &imagesFolder, bool pictures)
{
    qv::RVDocument doc(qv::MakeDocEditorStyle());
    for (int i = 0; i < 1400; ++i)
        doc.AddNL(QStringLiteral("Paragraph %1 of the printed document, with some words to fill it up.").arg(i), 0, 0);
    if (pictures)
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("pic%1.png").arg(i);
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(QColor(20 * i, 100, 200));
            image.save(imagesFolder + QLatin1Char('/') + name);
            auto c = qv::RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
            c->SetProperty(QStringLiteral("ImageName"), name);
            c->SetProperty(QStringLiteral("Width"), qlonglong(240));
            c->SetProperty(QStringLiteral("Height"), qlonglong(160));
            c->SetProperty(QStringLiteral("HelpContext"), qlonglong(i % 2));
            doc.AddControl(name, std::move(c), 0);
        }
    return qv::RVStream::SaveRVF(doc);
}

void BM_DocOptionsOpenAndOk(benchmark::State &state)
{
    Fixture &f = qv::bench::Shared<Fixture, 1>(true);
    for (auto _ : state) {
        qv::TfrmDoc d(f.host, *f.dm);
        d.FormShow();
        d.btnOKClick();
        benchmark::DoNotOptimize(d.result());
    }
}
BENCHMARK(BM_DocOptionsOpenAndOk)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The floor: the whole row read and every column written back as it was.
void BM_RawDocumentationRow(benchmark::State &state)
{
    Fixture &f = qv::bench::Shared<Fixture, 1>(true);
    for (auto _ : state)
        qv::bench::RawRowReadAndWriteBack(f.file, "Documentation");
}
BENCHMARK(BM_RawDocumentationRow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

Fixture &DocumentsFixture()
{
    Fixture &f = qv::bench::Shared<Fixture, 2>(false);
    static bool filled = false;
    if (!filled) {
        filled = true;
        for (int i = 0; i < 6; ++i)
            f.dm->db.Execute(QStringLiteral("UPDATE Documentation SET %1 = :B").arg(QLatin1String(kBlobs[i])),
                             {{QStringLiteral("B"), BigDocument(f.ini.DirSharedImages, i == 0)}});
        f.dm->dsDoc.Requery();
    }
    return f;
}

void BM_SixDocumentsThroughTheDialog(benchmark::State &state)
{
    Fixture &f = DocumentsFixture();
    for (auto _ : state) {
        qv::TfrmDoc d(f.host, *f.dm);
        d.FormShow();
        d.btnOKClick();
        benchmark::DoNotOptimize(d.result());
    }
}
BENCHMARK(BM_SixDocumentsThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_RawSixBlobsAndStreams(benchmark::State &state)
{
    Fixture &f = DocumentsFixture();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(f.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *read = nullptr;
        sqlite3_prepare_v2(db, "select rowid, FrontCover, Foreword, Header, Footer, Appendix, BackCover from Documentation", -1,
                           &read, nullptr);
        QByteArray blobs[6];
        qint64 rowid = 0;
        if (sqlite3_step(read) == SQLITE_ROW) {
            rowid = sqlite3_column_int64(read, 0);
            for (int i = 0; i < 6; ++i)
                blobs[i] = QByteArray(static_cast<const char *>(sqlite3_column_blob(read, i + 1)), sqlite3_column_bytes(read, i + 1));
        }
        sqlite3_finalize(read);
        for (const QByteArray &b : blobs)
            benchmark::DoNotOptimize(qv::RVStream::ReadRVF(b, qv::RVStyle()).ItemCount());
        sqlite3_stmt *write = nullptr;
        const QByteArray sql = "update Documentation set FrontCover = ?, Foreword = ?, Header = ?, Footer = ?, Appendix = ?, "
                               "BackCover = ? where rowid = " + QByteArray::number(rowid);
        sqlite3_prepare_v2(db, sql.constData(), -1, &write, nullptr);
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_blob(write, i + 1, blobs[i].constData(), int(blobs[i].size()), SQLITE_STATIC);
        sqlite3_step(write);
        sqlite3_finalize(write);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawSixBlobsAndStreams)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return qv::bench::BenchmarkMain(argc, argv); }
