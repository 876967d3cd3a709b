// Runs "HtmlHelp (CHM) Project" from its menu command in the real main window: pictures of the
// source step empty and filled, of the details step after the unpacking, and of the window
// with the new project open on its first page. Not part of the test run.
//
//   qv_import_htmlhelp_demo <project.mdb> <help file.chm> <new project folder> <picture prefix>

#include "data/qv_dm.h"
#include "import/qv_ImportHtmlHelp.h"
#include "import/qv_NewProjectStep.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 5) {
        std::printf("usage: %s <project.mdb> <help file.chm> <new project folder> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString chm = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    demo::AnswerBoxes(IDOK);
    TfrmMain f;
    if (!demo::OpenWindow(f, project))
        return 1;
    int pictures = 0;
    auto shot = [&](QWidget &w, const char *name) {
        QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        w.grab().save(file);
        std::printf("picture: %s (%dx%d)\n", qPrintable(file), w.width(), w.height());
        ++pictures;
    };
    SetModalHook([&](QDialog &d) {
        auto *w = dynamic_cast<TfrmImportHtmlHelp *>(&d);
        if (!w)
            return int(mrCancel);
        d.show();
        shot(d, "1-source");
        w->ChooseChm(chm);
        shot(d, "2-source-chosen");
        w->btnNext->click();
        std::printf("step %d: name %s, title %s, folder %s\n", w->Step() + 1, qPrintable(w->NewProject->fldProjectName->text()),
                    qPrintable(w->NewProject->fldTitle->text()), qPrintable(w->NewProject->fldProjectDir->text()));
        w->NewProject->fldProjectDir->setText(folder);
        shot(d, "3-details");
        w->btnNext->click();
        return d.result();
    });
    QAction *command = f.Action(QStringLiteral("mnuImportCHMHtmlHelpProject"));
    if (!command || !command->isEnabled()) {
        std::printf("no enabled HtmlHelp (CHM) Project command\n");
        return 1;
    }
    command->trigger();
    QApplication::processEvents();
    std::printf("project: %s, %d pages in the contents, page %d open\n", qPrintable(dm->CurrentProjectFile()), f.vtC->TotalCount(),
                f.I_CURRENTLY_LOADED_TOPIC_ID);
    shot(f, "4-window");
    return pictures == 4 ? 0 : 1;
}
