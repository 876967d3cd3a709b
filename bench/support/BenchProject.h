#pragma once
// The projects of the benchmark programs: copies of the program's empty project, filled with
// generated pages, and a data module opened on one with the settings a session has.

#include "common/KxIni.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVDocument.h"
#include "platform/system/SystemInfo.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qv::bench {

// A writable copy of the project source at file (its folder made, an old file replaced).
QString CopyProjectTo(const QString &source, const QString &file);
// With QV_BENCH_KEEP naming a folder: a copy of the open project there as <name>.db, to
// compare runs by their dump; the folder, or empty when nothing is kept.
QString KeepOpenProject(const QString &name);
// The same of the program's empty project.
QString CopyMasterProjectTo(const QString &file);
// The same at folder/<name>.mdb.
QString CopyMasterProject(const QString &folder, const QString &name);

// The generated pages of a project, and what it starts from. Page n (1 to Pages) has the ID Headings + n, the title
// "Topic n", the context string "topic_n" and the HelpID 1000 + n; heading h (1 to Headings)
// has the ID h, the title "Chapter h", the context string "chapter_h" and the HelpID h, and
// the pages are spread evenly under the headings in their order.
struct TBenchPages {
    QString From; // the project copied (a sample); empty: the program's empty project
    int Pages = 0;
    int Headings = 0;
    std::function<RVDocument(int)> Page;       // page n's scrolling region; none: no document
    std::function<RVDocument(int)> Nonscroll;  // its non-scrolling region; none: no document
    std::function<QString(int)> Title;         // none: "Topic n"
    bool Keywords = false;                     // the keyword "keyword n" names page n
    bool MainWindow = false;                   // a window "Main" with a button bar, contents and Back
};

// Eight paragraphs of plain and bold text with a variable marker, about 100 words.
RVDocument StandardPage(int n);
// The document as a page blob of the database (zip-packed RVF).
QByteArray PageBlob(const RVDocument &doc);
// The pages added to the project in one transaction.
void AddPages(Connection &c, const TBenchPages &pages);

// Rows in every table a translation takes, in one transaction: topics pages (2,000 bytes of
// page data each, a hundred to a parent), 500 popups, 1,000 keywords each naming a page and
// 200 strings; the project named "Bench". Returns the number of rows a translation makes.
int AddTranslatableRows(Connection &c, int topics);

// A generated project in a temporary folder ("Bench/Bench.mdb" with its output and images
// folders), opened in a data module of its own with the program's templates and the
// project's name and title set, as the window leaves them for the compilers and dialogs.
// fill runs on the copy before it is opened.
struct TBenchProject {
    explicit TBenchProject(const TBenchPages &pages = {}, const std::function<void(Connection &)> &fill = {});
    virtual ~TBenchProject();
    TBenchProject(const TBenchProject &) = delete;
    TBenchProject &operator=(const TBenchProject &) = delete;

    QTemporaryDir tmp;
    QString folder; // the project's folder, with a trailing "/"
    QString file;
    TDataHost host;
    TIniSettings ini;
    std::unique_ptr<Tdm> dm;
};

} // namespace qv::bench
