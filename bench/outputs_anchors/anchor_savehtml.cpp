// The Pocket PC output's anchor: every topic of a project read from its row, exported by the
// HTML writer and written plainly to a file of its own, one after the other, as a program
// without the output's conversions would do it.
//   anchor_savehtml <project.mdb> <output folder>
// Prints the pages written, the wall and the CPU seconds of the export and writes.
#include "dialogs/qv_HotImage.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/zip/Zip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>

namespace {
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: anchor_savehtml <project.mdb> <output folder>\n");
        return 2;
    }
    qv::RegisterHotImageClass();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    try {
        qv::Connection db;
        db.Open(QString::fromLocal8Bit(argv[1]), qv::OpenMode::ReadOnly);
        qv::DataSet rows(&db);
        rows.SetCommandText(QStringLiteral("select ContextString, RV from Topics where PageType='T' order by ParentID, Sequence"));
        const QElapsedTimer wall = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        const double cpu0 = CpuSeconds();
        rows.Open();
        const qv::RVStyle sheet = qv::RVStyle::MakeScrollSheet();
        int pages = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QByteArray rvf = qv::ZipUnpackEntry(rows.FieldByName(u"RV").AsBytes());
            const qv::RVDocument doc = qv::RVStream::ReadRVF(rvf, sheet);
            qv::RVHtmlSaveOptions o;
            o.SaveOptions = 0;
            const QByteArray html = qv::RVHtmlWriter::SaveHTMLToBytes(doc, folder, o, false);
            QFile out(folder + QLatin1Char('/') + rows.FieldByName(u"ContextString").AsString() + QStringLiteral(".htm"));
            if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
                return 1;
            }
            ++pages;
        }
        std::printf("{\"pages\": %d, \"wall\": %.3f, \"cpu\": %.3f}\n", pages, double(wall.nsecsElapsed()) / 1e9, CpuSeconds() - cpu0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "anchor_savehtml: %s\n", e.what());
        return 1;
    }
    return 0;
}
