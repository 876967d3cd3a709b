// Runs "Import Html Files Wizard" from its menu command in the real main window on a folder of
// HTML files: pictures of the file list in its three views, the titles list and the method
// step, then Finish into the open project and a picture of the window. Not part of the test run.
//
//   qv_import_htmlfiles_demo <project.mdb> <folder> <picture prefix>

#include "common/mz_IniFuncs.h"
#include "data/qv_dm.h"
#include "import/qv_ImportHtmlFiles.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FolderBox.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QPushButton>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::printf("usage: %s <project.mdb> <folder> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    demo::AnswerBoxes(IDOK, 160);
    TfrmMain f;
    if (!demo::OpenWindow(f, project))
        return 1;
    // The wizard opens where the author left it last time.
    WriteIniString(f.kxIni->IniFile, QStringLiteral("LastUsed"), QStringLiteral("LastVisitedHtmlFilesImportFolder"), folder);
    const int before = dm->dsT.RecordCount();
    int pictures = 0;
    auto shot = [&](QWidget &w, const char *name) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        w.grab().save(file);
        std::printf("picture: %s (%dx%d)\n", qPrintable(file), w.width(), w.height());
        ++pictures;
    };
    SetModalHook([&](QDialog &d) {
        auto *w = dynamic_cast<TfrmImportHtmlFiles *>(&d);
        if (!w)
            return int(mrCancel);
        d.show();
        QApplication::processEvents();
        std::printf("folder shown: %s\n", qPrintable(w->shDrives->Folder()));
        w->btnViewIcons->click();
        shot(d, "pick_icons");
        w->btnViewDetails->click();
        shot(d, "pick_details");
        w->btnViewList->click();
        shot(d, "pick_list");
        w->btnNext->click();
        for (PVirtualNode n = w->vt->GetFirst(); n; n = w->vt->GetNext(n))
            std::printf("listed: %s -> %s\n", qPrintable(w->vt->Text(n, 1)), qPrintable(w->vt->Text(n, 0)));
        shot(d, "titles");
        w->btnNext->click();
        shot(d, "method");
        w->btnNext->click();
        std::printf("pages imported: %d\n", w->PagesImported());
        return d.result();
    });
    auto *command = f.findChild<QAction *>(QStringLiteral("mnuImportHtmlFiles"));
    if (!command || !command->isEnabled()) {
        std::printf("no enabled Import Html Files command\n");
        return 1;
    }
    command->trigger();
    QApplication::processEvents();
    std::printf("topics: %d before, %d after\n", before, dm->dsT.RecordCount());
    shot(f, "window");
    f.btnSaveProjectClick();
    return pictures == 6 ? 0 : 1;
}
