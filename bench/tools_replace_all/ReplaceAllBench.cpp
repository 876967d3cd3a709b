// Replace All of one word over every page of the project (1,000 and, with QV_BENCH_LONG=1,
// 10,000 topics, both regions, about 8 KB of page document each, the word in every page)
// through the real Edit > Replace command, against reading, inflating, QString::replace,
// deflating and writing back the same blobs with plain sqlite3 and zlib. Each changed page
// also gets its restore point (a folder and two files), which the plain rewrite does not
// write; a second floor writes the same restore-point bytes beside the plain rewrite and syncs
// them before its commit. The program prints the ratios to both floors at each size, real
// time and CPU time (of the process), with the load average; the counter
// "pages/s" gives the rate, "replacements" what the run reported, "questions" the dialogs it
// showed. Each run works in a project folder of its own (see Bench) and starts with nothing
// left to write on its disk.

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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qv;

namespace {

const QString kWord = QStringLiteral("lantern");
const QString kWith = QStringLiteral("lamp");

// The program's home folder, made on first use, and the folders of the runs, kept until the
// program ends. On a file system without a journal (ext4 so made) creating an inode steps
// over every inode of its group freed in the last minutes, so folders removed between runs
// would slow the runs after them, and one run's folder beside the files another program just
// removed would pay for those: the runs' folders are kept until the end, and the home is
// marked as a top of a tree (chattr +T), so that the system places each run's folder (its
// name random) in an inode group of its own with room to spare, as it places a user's folder.
struct Bench {
    QTemporaryDir home;
    std::vector<std::unique_ptr<QTemporaryDir>> runs;
    Bench()
    {
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        const int fd = ::open(QFile::encodeName(home.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_TOPDIR_FL;
            (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags); // elsewhere only the placement differs
        }
        if (fd >= 0)
            ::close(fd);
    }
};

// The project of one run in a folder of its own (its restore points go beside it).
struct RunProject {
    QTemporaryDir &folder;
    QString file;
    explicit RunProject(Bench &b)
        : folder(*b.runs.emplace_back(std::make_unique<QTemporaryDir>(b.home.filePath(QStringLiteral("Replace-XXXXXX")))))
    {
        file = folder.filePath(QStringLiteral("Replace.mdb"));
        qv::bench::CopyMasterProjectTo(file);
    }
};

// What the set-up and other programs left unwritten on the run folder's file system written
// before the timing starts, so that a sync of the file system in the run waits for the run's
// own writes only (other programs' writes meanwhile still count).
void SettleDisk(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::syncfs(fd);
        ::close(fd);
    }
}

// QV_BENCH_PAGE_BY_PAGE=1: every page of the walk is loaded into the editors, as the walk did
// before it changed stored pages directly (the window's own host otherwise).
class TPageByPageHost final : public TFindHostRelay {
public:
    using TFindHostRelay::TFindHostRelay;
    StoredRead ReadStoredPage(VirtualTree *, VirtualNode *, StoredPage &) override { return StoredRead::Load; }
};

// QV_BENCH_KEEP names a folder that gets a copy of the project and of its restore points
// after each run of the window, to compare runs by their dump and their files.
void KeepProject(int topics, const QString &runFolder)
{
    const QString folder = qEnvironmentVariable("QV_BENCH_KEEP");
    if (folder.isEmpty() || !dm || !dm->db.Connected())
        return;
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("replace_all_%1.db").arg(topics));
    QFile::remove(file);
    dm->db.Execute(QStringLiteral("VACUUM INTO '%1'").arg(file));
    const QString points = QDir(folder).filePath(QStringLiteral("replace_all_%1_restore_points").arg(topics));
    QDir(points).removeRecursively();
    const QDir from(runFolder + QStringLiteral("/Restore Points"));
    for (const QString &page : from.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(points + u'/' + page);
        for (const QString &name : QDir(from.filePath(page)).entryList(QDir::Files))
            QFile::copy(from.filePath(page + u'/' + name), points + u'/' + page + u'/' + name);
    }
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
        auto run = std::make_unique<RunProject>(b);
        FillTopics(run->file, topics, body, header);
        std::unique_ptr<TfrmMain> f = OpenWindow(run->file);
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
        SettleDisk(run->folder.path());
        state.ResumeTiming();
        w.btnReplaceAll->click();
        state.PauseTiming();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("made (\\d+) replacements")).match(summary);
        state.counters["replacements"] = m.hasMatch() ? m.captured(1).toDouble() : 0;
        state.counters["questions"] = questions;
        if (!m.hasMatch() || m.captured(1).toInt() != topics * 5)
            failure = QStringLiteral("unexpected summary: ") + summary;
        KeepProject(topics, run->folder.path());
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

// The files' file system synced once: their data, inodes and folders on the disk.
bool SyncFiles(const std::vector<QByteArray> &files)
{
    if (files.empty())
        return true;
    const int fd = ::open(files.front().constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool WriteNewFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

// The floors: every topic's two blobs read, inflated, the word replaced in the RVF text as a
// QString, deflated and written back in one transaction. With restorePoints, each topic's old
// blobs are also written as its restore point (its folder made, the two files created and
// written whole under their names) and their file system synced once before the commit.
void PlainReplace(benchmark::State &state, bool restorePoints)
{
    const int topics = int(state.range(0));
    Bench &b = qv::bench::Shared<Bench>();
    const QByteArray body = PageBlob(8000, 4), header = PageBlob(600, 1);
    qint64 found = 0;
    QString failure;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RunProject>(b);
        FillTopics(run->file, topics, body, header);
        const QByteArray path = QFile::encodeName(run->file);
        const QByteArray points = QFile::encodeName(run->folder.filePath(QStringLiteral("Restore Points")));
        std::vector<QByteArray> written;
        SettleDisk(run->folder.path());
        state.ResumeTiming();
        found = 0;
        if (restorePoints && ::mkdir(points.constData(), 0777) != 0)
            failure = QStringLiteral("could not make the restore-point folder");
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *read = nullptr, *write = nullptr;
        sqlite3_prepare_v2(db, "select ID, RV, RVNonscroll from Topics", -1, &read, nullptr);
        sqlite3_prepare_v2(db, "update Topics set RV = ?1, RVNonscroll = ?2 where ID = ?3", -1, &write, nullptr);
        const uint32_t stamp = 0x00C0FFEE;
        while (sqlite3_step(read) == SQLITE_ROW) {
            const int id = sqlite3_column_int(read, 0);
            QByteArray old[2], out[2];
            for (int c = 0; c < 2; ++c) {
                old[c] = QByteArray(static_cast<const char *>(sqlite3_column_blob(read, c + 1)), sqlite3_column_bytes(read, c + 1));
                const QByteArray &blob = old[c];
                int start = 0, length = 0;
                QString text = QString::fromUtf8(qv::bench::Inflate(blob, start, length));
                found += text.count(kWord);
                text.replace(kWord, kWith);
                out[c] = blob.left(start) + qv::bench::Deflate(text.toUtf8()) + blob.mid(start + length);
            }
            if (restorePoints) {
                const QByteArray folder = points + "/T" + QByteArray::number(id);
                const QByteArray name = QByteArray::number(stamp + uint32_t(id), 16).toUpper().rightJustified(8, '0') + ".qvr";
                const QByteArray nonscrolling = folder + "/TN" + name, scrolling = folder + "/TS" + name;
                if (::mkdir(folder.constData(), 0777) != 0 || !WriteNewFile(nonscrolling, old[1]) || !WriteNewFile(scrolling, old[0]))
                    failure = QStringLiteral("could not write a restore point: ") + QString::fromLocal8Bit(std::strerror(errno));
                written.push_back(nonscrolling);
                written.push_back(scrolling);
            }
            sqlite3_bind_blob(write, 1, out[0].constData(), int(out[0].size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(write, 2, out[1].constData(), int(out[1].size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(write, 3, id);
            sqlite3_step(write);
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        if (restorePoints && !SyncFiles(written))
            failure = QStringLiteral("could not sync the restore points");
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    if (!failure.isEmpty())
        state.SkipWithError(qPrintable(failure));
    state.counters["replacements"] = double(found);
    state.counters["pages/s"] = benchmark::Counter(double(topics) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlainReplace(benchmark::State &state) { PlainReplace(state, false); }
void BM_PlainReplaceWithRestorePoints(benchmark::State &state) { PlainReplace(state, true); }

} // namespace

// The 10,000-page run through the window loads every page when QV_BENCH_PAGE_BY_PAGE is set
// (a quarter of an hour): it runs when QV_BENCH_LONG is set, so that a run of every benchmark
// ends in its time limit.
int main(int argc, char **argv)
{
    std::vector<int64_t> sizes = {1000};
    if (qEnvironmentVariableIsSet("QV_BENCH_LONG"))
        sizes.push_back(10000);
    for (auto [name, fn] : {std::pair{"BM_ReplaceAll", &BM_ReplaceAll}, std::pair{"BM_PlainReplace", &BM_PlainReplace},
                            std::pair{"BM_PlainReplaceWithRestorePoints", &BM_PlainReplaceWithRestorePoints}}) {
        auto *b = benchmark::RegisterBenchmark(name, fn);
        for (int64_t n : sizes)
            b->Arg(n);
        // The CPU time of every thread of the process (the system's own writeback threads,
        // which do the work of a sync of the file system, are not the process's).
        b->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
    }
    return qv::bench::BenchmarkMain(argc, argv, [sizes] {
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
        for (int64_t n : sizes) {
            const std::string a = "BM_ReplaceAll/" + std::to_string(n);
            const qv::bench::TMeasured *x = qv::bench::Measured(a);
            for (auto [floor, what] : {std::pair{"BM_PlainReplace/", "the plain rewrite"},
                                       std::pair{"BM_PlainReplaceWithRestorePoints/", "the plain rewrite + its restore points"}}) {
                const qv::bench::TMeasured *y = qv::bench::Measured(floor + std::to_string(n));
                if (x && y && y->RealSeconds > 0 && y->CpuSeconds > 0)
                    std::printf("Replace All of %lld pages: %.1fx %s (real time), %.1fx (CPU)\n", (long long)n, x->RealSeconds / y->RealSeconds,
                                what, x->CpuSeconds / y->CpuSeconds);
            }
        }
        std::printf("Load average at the end: %s\n", load.constData());
    });
}
