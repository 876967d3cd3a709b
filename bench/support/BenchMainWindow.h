#pragma once
// The main window a benchmark program measures: opened offscreen, once per program, on a
// project made for it in a temporary home folder, with every question answered at once, and
// closed by the teardown of BenchmarkMain, before the application object.

#include "mainwindow/qv_Main.h"
#include "BenchMain.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

namespace qv::bench {

struct MainWindowFixture {
    QString project;
    std::unique_ptr<TfrmMain> frm;
};

// makeProject gets the folder to write the project into and returns its file; modalAnswer
// answers every dialog; answer, where given, sets the program's own answers (SetMessageBoxHook,
// SetModalHook) before the window is made; ready runs once the window shows the project. The
// program's main is BenchmarkMain, whose application object the window uses; a main of its
// own gets one made here, which lives until the process ends.
inline MainWindowFixture &SharedMainWindow(const char *program, QString (*makeProject)(const QString &folder), int modalAnswer,
                                           void (*ready)(TfrmMain &) = nullptr, void (*answer)() = nullptr)
{
    static MainWindowFixture *made = nullptr;
    if (!made) {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static QByteArray name = program;
            static char *argv[] = {name.data(), nullptr};
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new TApplication(argc, argv);
        }
        auto home = std::make_shared<QTemporaryDir>();
        auto fx = std::make_shared<MainWindowFixture>();
        made = fx.get();
        AtTeardown([home, fx] {
            made = nullptr;
            fx->frm.reset();
        });
        qputenv("HOME", home->path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        fx->project = makeProject(home->path() + QStringLiteral("/Projekt"));
        AnswerQuestions(IDOK, modalAnswer);
        if (answer)
            answer();
        fx->frm = std::make_unique<TfrmMain>();
        fx->frm->Arguments = {fx->project};
        fx->frm->FormCreate();
        fx->frm->show();
        QCoreApplication::processEvents();
        if (ready)
            ready(*fx->frm);
    }
    return *made;
}

} // namespace qv::bench
