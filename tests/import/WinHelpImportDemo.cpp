// Runs the WinHelp import wizard from its menu command in the real main window: the source
// step with a project file chosen, the new-project step, the import, and the window with the
// new project afterwards; a picture of each. Prints what it sees. Not part of the test run.
//
//   qv_import_winhelp_demo <project.mdb> <source.hpj> <new project folder> <picture prefix>

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_ImportWinHelp.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace qv;

namespace {
template <class T> T *Top(const char *objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return dynamic_cast<T *>(w);
    return nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::printf("usage: %s <project.mdb> <source.hpj> <new project folder> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString hpj = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    demo::AnswerBoxes(IDYES, 100);
    SetHelpOpener([](const QString &, int context) {
        std::printf("help: %d\n", context);
        return true;
    });
    TfrmMain f;
    f.ProgramDir = ProgramFolder();
    f.Arguments = {project};
    f.FormCreate();
    f.resize(1200, 800);
    f.show();
    auto shot = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        w->grab().save(file);
        std::printf("picture: %s\n", qPrintable(file));
    };

    QTimer::singleShot(500, [&] {
        QTimer::singleShot(400, [&] {
            auto *w = Top<TfrmImportWinHelp>("TfrmImportWinHelp");
            if (!w) {
                std::printf("no WinHelp import wizard\n");
                return;
            }
            w->ChooseHpj(hpj);
            shot(w, "1-source");
            w->btnNext->click();
            std::printf("step 2: name %s, title %s, folder %s\n", qPrintable(w->NewProject->fldProjectName->text()),
                        qPrintable(w->NewProject->fldTitle->text()), qPrintable(w->NewProject->fldProjectDir->text()));
            w->NewProject->fldProjectDir->setText(folder);
            shot(w, "2-new-project");
            w->btnNext->click();
        });
        f.Action(QStringLiteral("mnuImportWinHelp"))->trigger();
        std::printf("open project: %s, %d contents nodes, page %d\n", qPrintable(dm->CurrentProjectFile()), f.vtC->TotalCount(),
                    f.I_CURRENTLY_LOADED_TOPIC_ID);
        shot(&f, "3-imported");
        app.quit();
    });
    app.exec();
    return 0;
}
