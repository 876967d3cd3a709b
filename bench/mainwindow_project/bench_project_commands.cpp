// Compact and Repair of a 10,000-topic project against the sqlite3 tool's VACUUM INTO of the
// same file, and Save Project As of it against a plain copy of the same files, in one run.
// Each command runs in the main window shown on the project; prints medians of five runs.
#include "common/qv_generic.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "../support/BenchProject.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace qv;

namespace {

QString BigProject(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/Images"));
    QDir().mkpath(folder + QStringLiteral("/Misc"));
    const QString file = folder + QStringLiteral("/Big.mdb");
    qv::bench::CopyMasterProjectTo(file);
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    c.BeginTrans();
    const QByteArray page(2000, 'x');
    TPropertyStore store;
    for (int i = 0; i < 40; ++i)
        store.Set(i, QStringLiteral("N"));
    const QByteArray props = store.ToUtf16(true);
    for (int i = 1; i <= 10000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, Properties, "
                                 "ReferencedProject) VALUES (:P, :S, 'T', :T, :C, :H, :R, :Q, 0)"),
                  {{"P", i <= 100 ? 0 : (i % 100) + 1}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"H", i}, {"R", page}, {"Q", props}});
    c.CommitTrans();
    c.Close();
    for (int i = 0; i < 50; ++i) {
        QFile img(folder + QStringLiteral("/Images/picture%1.png").arg(i));
        img.open(QIODevice::WriteOnly);
        img.write(QByteArray(20000, char(i)));
    }
    return file;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void CopyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + f.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(f, target);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxRequest &r) { return (r.flags & MB_TYPEMASK) == MB_YESNO ? int(IDYES) : int(IDOK); });
    QString saveAsName, saveAsFolder;
    SetModalHook([&](QDialog &d) {
        if (auto *n = qobject_cast<TfrmNewProject *>(&d)) {
            n->fldProjectName->setText(saveAsName);
            n->fldProjectDir->setProperty("tag", 1);
            n->fldProjectDir->setText(saveAsFolder);
            return int(mrOk);
        }
        return int(mrCancel);
    });
    const QString work = home.path() + QStringLiteral("/work");
    const QString big = BigProject(work + QStringLiteral("/Big"));
    const QString pristine = work + QStringLiteral("/pristine.mdb");
    QFile::copy(big, pristine);

    auto window = std::make_unique<TfrmMain>();
    window->Arguments = {big};
    window->FormCreate();
    window->show();
    QCoreApplication::processEvents();
    if (!dm || dm->CurrentProjectFile() != big) {
        std::fprintf(stderr, "the main window did not open %s\n", qPrintable(big));
        return 1;
    }

    std::vector<double> compact, vacuum, saveAs, plain;
    for (int i = 0; i < 5; ++i) {
        // The same starting file for both: 40-item property documents, a full PreCompile.
        dm->CloseProjectDatabase();
        QFile::remove(big);
        QFile::copy(pristine, big);
        QFile(big).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm->OpenProjectDatabase(big, false);
        QElapsedTimer t;
        t.start();
        window->mnuCompactClick();
        compact.push_back(Ms(t));

        const QString out = work + QStringLiteral("/vacuum%1.mdb").arg(i);
        t.restart();
        QProcess::execute(QStringLiteral("sqlite3"), {pristine, QStringLiteral("VACUUM INTO '%1'").arg(out)});
        vacuum.push_back(Ms(t));

        saveAsName = QStringLiteral("Copy%1").arg(i);
        saveAsFolder = work + QStringLiteral("/saveas%1").arg(i);
        t.restart();
        window->mnuSaveProjectAsClick();
        saveAs.push_back(Ms(t));
        if (dm->CurrentProjectFile() != saveAsFolder + QLatin1Char('/') + saveAsName + QStringLiteral(".mdb"))
            std::fprintf(stderr, "Save As did not open its copy\n");
        dm->OpenProjectDatabase(big, false);

        t.restart();
        CopyTree(work + QStringLiteral("/Big"), work + QStringLiteral("/plain%1").arg(i));
        plain.push_back(Ms(t));
    }
    window.reset();
    std::printf("%-40s %12s %12s %8s\n", "command (10,000 topics)", "command ms", "baseline ms", "ratio");
    std::printf("%-40s %12.1f %12.1f %8.2f\n", "Compact and Repair / sqlite3 VACUUM INTO", Median(compact), Median(vacuum),
                Median(compact) / Median(vacuum));
    std::printf("%-40s %12.1f %12.1f %8.2f\n", "Save Project As / plain copy", Median(saveAs), Median(plain),
                Median(saveAs) / Median(plain));
    return 0;
}
