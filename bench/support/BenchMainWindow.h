#pragma once
// The main window a benchmark program measures: opened offscreen, once per program, on a
// project made for it in a temporary home folder, with every question answered at once.

#include "mainwindow/qv_Main.h"
#include "BenchProject.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace qv::bench {

struct MainWindowFixture {
    QString project;
    std::unique_ptr<TfrmMain> frm;
};

// makeProject gets the folder to write the project into and returns its file; modalAnswer
// answers every dialog; ready runs once the window shows the project.
inline MainWindowFixture &SharedMainWindow(const char *program, QString (*makeProject)(const QString &folder),
                                           int modalAnswer, void (*ready)(TfrmMain &) = nullptr)
{
    static int argc = 1;
    static QByteArray name;
    static char *argv[] = {nullptr, nullptr};
    static QTemporaryDir home;
    static std::unique_ptr<TApplication> app;
    static MainWindowFixture fx;
    if (!app) {
        name = program;
        argv[0] = name.data();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        app = std::make_unique<TApplication>(argc, argv);
        fx.project = makeProject(home.path() + QStringLiteral("/Projekt"));
        SetMessageBoxHook([](const MessageBoxRequest &) { return IDOK; });
        static int answer;
        answer = modalAnswer;
        SetModalHook([](QDialog &) { return answer; });
        fx.frm = std::make_unique<TfrmMain>();
        fx.frm->Arguments = {fx.project};
        fx.frm->FormCreate();
        fx.frm->show();
        QCoreApplication::processEvents();
        if (ready)
            ready(*fx.frm);
    }
    return fx;
}

} // namespace qv::bench
