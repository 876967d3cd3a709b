// Replace All of one word over every page of the project (1,000 and, with QV_BENCH_LONG=1,
// 10,000 topics, both regions, about 8 KB of page document each, the word in every page)
// through the real Edit > Replace command, against reading, inflating, QString::replace,
// deflating and writing back the same blobs with plain sqlite3 and zlib. The program prints
// the ratio of the two at each size; the counter "pages/s" gives the rate, "replacements" what
// the run reported, "questions" the dialogs it showed. Each changed page also gets its restore
// point, which the plain rewrite does not write.

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/tools/qv_Main_ToolsHosts.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_Find.h"
#include "tools/qv_FindHost.h"
#include "../support/BenchBlobRewrite.h"
#include "../support/BenchMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <utility>
#include <vector>

using namespace qv;

namespace {

const QString kWord = QStringLiteral("lantern");
const QString kWith = QStringLiteral("lamp");

// The program's home folder and the project, made on first use.
struct Bench {
    QTemporaryDir home;
    QString project;
    Bench()
    {
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        const QString folder = home.path() + QStringLiteral("/Replace");
        QDir().mkpath(folder);
        project = folder + QStringLiteral("/Replace.mdb");
        qv::bench::CopyMasterProjectTo(project);
    }
};

// QV_BENCH_PAGE_BY_PAGE=1: every page of the walk is loaded into the editors, as the walk did
// before it changed stored pages directly (the window's own host otherwise).
class TPageByPageHost final : public TFindHostRelay {
public:
    using TFindHostRelay::TFindHostRelay;
    StoredRead ReadStoredPage(VirtualTree *, VirtualNode *, StoredPage &) override { return StoredRead::Load; }
};

// QV_BENCH_KEEP names a folder that gets a copy of the project after each run of the window,
// to compare runs by their dump.
void KeepProject(int topics)
{
    const QString folder = qEnvironmentVariable("QV_BENCH_KEEP");
    if (folder.isEmpty() || !dm || !dm->db.Connected())
        return;
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("replace_all_%1.db").arg(topics));
    QFile::remove(file);
    dm->db.Execute(QStringLiteral("VACUUM INTO '%1'").arg(file));
}

// A page region of about 8 KB whose text holds the word `times` times.
QByteArray PageBlob(int bytes, int times)
{
    RVStyle sheet = RVStyle::MakeDefault();
    RVTextStyle bold = sheet.TextStyles[0];
    bold.Style = fsBold;
    const int b = sheet.TextStyles.Add(bold);
    RVDocument doc(std::make_shared<RVStyle>(sheet));
    for (int i = 0; int(RVStream::SaveRVF(doc).size()) < bytes && i < 2000; ++i) {
        const QString word = i < times ? QStringLiteral(" the ") + kWord : QString();
        doc.AddNL(QStringLiteral("Paragraph %1 explains one step of the task%2 in some detail, %3.").arg(i).arg(word).arg(i * 7919),
                  i % 2 == 0 ? 0 : b, 0);
    }
    return CompressStream(RVStream::SaveRVF(doc));
}

// The topics written into the project file while no window holds it open.
void FillTopics(const QString &project, int topics, const QByteArray &body, const QByteArray &header)
{
    Connection c;
    c.Open(project);
    c.Execute(QStringLiteral("DELETE FROM Topics"));
    c.BeginTrans();
    for (int i = 1; i <= topics; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, "
                                 "RVNonscroll, ReferencedProject) VALUES (:I, 0, :I, 'T', :T, :T, :R, :N, 0)"),
                  {{"I", i}, {"T", QStringLiteral("topic_%1").arg(i)}, {"R", body}, {"N", header}});
    c.CommitTrans();
    c.Close();
}

std::unique_ptr<TfrmMain> OpenWindow(const QString &project)
{
    auto f = std::make_unique<TfrmMain>();
    f->Arguments = {project};
    f->FormCreate();
    f->show();
    QCoreApplication::processEvents();
    if (dm && !dm->db.Connected())
        dm->OpenProjectDatabase(project, false);
    return f;
}

void BM_ReplaceAll(benchmark::State &state)
{
    const int topics = int(state.range(0));
    Bench &b = qv::bench::Shared<Bench>();
    QString summary;
    SetMessageBoxHook([&summary](const MessageBoxRequest &r) {
        summary = r.text;
        return IDOK;
    });
    int questions = 0;
    SetModalHook([&questions](QDialog &) {
        ++questions;
        return int(mrYes);
    });
    const QByteArray body = PageBlob(8000, 4), header = PageBlob(600, 1);
    QString failure;
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillTopics(b.project, topics, body, header);
        std::unique_ptr<TfrmMain> f = OpenWindow(b.project);
        if (!dm || !dm->db.Connected() || f->vtC->TotalCount() != topics) {
            failure = QStringLiteral("the project did not open with its topics");
            state.ResumeTiming();
            break;
        }
        kept = f->I_RESTORE_POINT_COUNT;
        f->vtC->MakeCurrent(f->vtC->GetFirst());
        QCoreApplication::processEvents();
        TfrmFind &w = *f->frmFind;
        if (qEnvironmentVariableIsSet("QV_BENCH_PAGE_BY_PAGE"))
            w.AdoptHost(std::make_unique<TPageByPageHost>(MakeFindHost(*f)));
        f->Action(QStringLiteral("mnuEditReplace"))->trigger();
        w.fldFind->setText(kWord);
        w.fldReplace->setText(kWith);
        w.xbxWholeWord->setChecked(true);
        w.xbxJustCurrentTopic->setChecked(false);
        questions = 0;
        summary.clear();
        state.ResumeTiming();
        w.btnReplaceAll->click();
        state.PauseTiming();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("made (\\d+) replacements")).match(summary);
        state.counters["replacements"] = m.hasMatch() ? m.captured(1).toDouble() : 0;
        state.counters["questions"] = questions;
        if (!m.hasMatch() || m.captured(1).toInt() != topics * 5)
            failure = QStringLiteral("unexpected summary: ") + summary;
        KeepProject(topics);
        f.reset();
        state.ResumeTiming();
    }
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    state.counters["pages/s"] = benchmark::Counter(double(topics) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["restore_points_kept"] = kept;
    state.counters["rvf_bytes"] = double(UnCompressStream(body).size() + UnCompressStream(header).size());
    qv::bench::AnswerQuestions(IDOK, mrCancel);
}

// The floor: every topic's two blobs read, inflated, the word replaced in the RVF text as a
// QString, deflated and written back in one transaction.
void BM_PlainReplace(benchmark::State &state)
{
    const int topics = int(state.range(0));
    Bench &b = qv::bench::Shared<Bench>();
    const QByteArray body = PageBlob(8000, 4), header = PageBlob(600, 1);
    FillTopics(b.project, topics, body, header);
    const QByteArray path = QFile::encodeName(b.project);
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *read = nullptr, *write = nullptr;
        sqlite3_prepare_v2(db, "select ID, RV, RVNonscroll from Topics", -1, &read, nullptr);
        sqlite3_prepare_v2(db, "update Topics set RV = ?1, RVNonscroll = ?2 where ID = ?3", -1, &write, nullptr);
        while (sqlite3_step(read) == SQLITE_ROW) {
            QByteArray out[2];
            for (int c = 0; c < 2; ++c) {
                const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(read, c + 1)), sqlite3_column_bytes(read, c + 1));
                int start = 0, length = 0;
                QString text = QString::fromUtf8(qv::bench::Inflate(blob, start, length));
                found += text.count(kWord);
                text.replace(kWord, kWith);
                out[c] = blob.left(start) + qv::bench::Deflate(text.toUtf8()) + blob.mid(start + length);
            }
            sqlite3_bind_blob(write, 1, out[0].constData(), int(out[0].size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(write, 2, out[1].constData(), int(out[1].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(write, 3, sqlite3_column_int(read, 0));
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.counters["replacements"] = double(found);
    state.counters["pages/s"] = benchmark::Counter(double(topics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The 10,000-page run through the window loads every page when QV_BENCH_PAGE_BY_PAGE is set
// (a quarter of an hour): it runs when QV_BENCH_LONG is set, so that a run of every benchmark
// ends in its time limit.
int main(int argc, char **argv)
{
    std::vector<int64_t> sizes = {1000};
    if (qEnvironmentVariableIsSet("QV_BENCH_LONG"))
        sizes.push_back(10000);
    for (auto [name, fn] : {std::pair{"BM_ReplaceAll", &BM_ReplaceAll}, std::pair{"BM_PlainReplace", &BM_PlainReplace}}) {
        auto *b = benchmark::RegisterBenchmark(name, fn);
        for (int64_t n : sizes)
            b->Arg(n);
        b->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    return qv::bench::BenchmarkMain(argc, argv, [sizes] {
        for (int64_t n : sizes) {
            const std::string a = "BM_ReplaceAll/" + std::to_string(n), floor = "BM_PlainReplace/" + std::to_string(n);
            const qv::bench::TMeasured *x = qv::bench::Measured(a), *y = qv::bench::Measured(floor);
            if (x && y && y->RealSeconds > 0 && y->CpuSeconds > 0)
                std::printf("Replace All of %lld pages: %.1fx the plain rewrite (real time), %.1fx (CPU)\n", (long long)n,
                            x->RealSeconds / y->RealSeconds, x->CpuSeconds / y->CpuSeconds);
        }
    });
}
