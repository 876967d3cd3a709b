// Start to the main window shown on a project, against a bare Qt program that shows an
// empty main window and opens the same project through the data module, in one run:
// on the Welcome sample and on a 10,000-topic project. Prints medians of seven runs.
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace qv;

namespace {

QString CopyOf(const QString &source, const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".mdb");
    QFile::remove(file);
    QFile::copy(source, file);
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

QString BigProject(const QString &folder)
{
    const QString file = CopyOf(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), folder, QStringLiteral("Big"));
    Connection c;
    c.Open(file);
    c.Execute(QStringLiteral("UPDATE Project SET Project = 'Big'"));
    c.BeginTrans();
    const QByteArray page(2000, 'x');
    for (int i = 1; i <= 10000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Topics (ParentID, Sequence, PageType, Title, ContextString, HelpID, RV, ReferencedProject) "
                                 "VALUES (:P, :S, 'T', :T, :C, :H, :R, 0)"),
                  {{"P", i <= 100 ? 0 : (i % 100) + 1}, {"S", i}, {"T", QStringLiteral("Topic %1").arg(i)},
                   {"C", QStringLiteral("topic_%1").arg(i)}, {"H", i}, {"R", QByteArray()}});
    for (int i = 1; i <= 2000; ++i)
        c.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, :S, :K)"),
                  {{"S", i}, {"K", QStringLiteral("keyword %1").arg(i)}});
    c.CommitTrans();
    c.Close();
    return file;
}

double MainWindowStart(const QString &project)
{
    QElapsedTimer t;
    t.start();
    auto f = std::make_unique<TfrmMain>();
    f->Arguments = {project};
    f->FormCreate();
    f->show();
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!dm || dm->CurrentProjectFile() != project)
        std::fprintf(stderr, "the main window did not open %s\n", qPrintable(project));
    f.reset();
    return ms;
}

double BareStart(const QString &project)
{
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<QMainWindow>();
    w->resize(797, 580);
    w->show();
    TDataHost host;
    TIniSettings ini;
    ini.IniFile = ProjectsFolder + QStringLiteral("HelpSettings.ini");
    host.kxIni = &ini;
    Tdm module(host);
    dm = &module;
    if (!module.OpenProjectDatabase(project, false))
        std::fprintf(stderr, "the data module did not open %s\n", qPrintable(project));
    QCoreApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    module.CloseProjectDatabase();
    dm = nullptr;
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    // Nothing may wait for a person while measuring.
    SetMessageBoxHook([](const MessageBoxRequest &) { return int(IDOK); });
    SetModalHook([](QDialog &) { return int(mrCancel); });
    ProjectsFolder = home.path() + QStringLiteral("/Documents/Quorvane Projects v9/");
    QDir().mkpath(ProjectsFolder);
    CreateUIStringLists();
    LoadUILanguage(QStringLiteral("English"));

    const QString work = home.path() + QStringLiteral("/work");
    const QString sample = CopyOf(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"),
                                  work + QStringLiteral("/Welcome"), QStringLiteral("Welcome"));
    const QString big = BigProject(work + QStringLiteral("/Big"));
    std::printf("%-28s %12s %12s %8s\n", "project", "window ms", "bare ms", "ratio");
    for (const auto &[name, file] : {std::pair{"Welcome sample", sample}, std::pair{"10,000 topics", big}}) {
        std::vector<double> a, b;
        MainWindowStart(file); // warm-up of both paths
        BareStart(file);
        for (int i = 0; i < 7; ++i) {
            a.push_back(MainWindowStart(file));
            b.push_back(BareStart(file));
        }
        const double ma = Median(a), mb = Median(b);
        std::printf("%-28s %12.1f %12.1f %8.2f\n", name, ma, mb, ma / mb);
    }
    return 0;
}
