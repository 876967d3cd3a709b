// Opens "Import Pages" from its command in the real main window: chooses another project,
// checks pages on both tabs, sorts the popups by HelpID and imports; a picture of the trees
// before the import. Not part of the test run.
//
//   qv_import_pages_demo <project.mdb> <source.mdb> <picture.png>

#include "data/qv_dm.h"
#include "import/qv_ImportPages.h"
#include "import/qv_PagePickTrees.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTabWidget>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::printf("usage: %s <project.mdb> <source.mdb> <picture.png>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString picture = QString::fromLocal8Bit(argv[3]);
    demo::AnswerBoxes(IDOK);
    TfrmMain f;
    if (!demo::OpenWindow(f, project))
        return 1;
    bool shot = false;
    SetModalHook([&](QDialog &d) {
        if (auto *fd = qobject_cast<QFileDialog *>(&d)) {
            fd->selectFile(source);
            return int(mrOk);
        }
        auto *form = dynamic_cast<TfrmImportPages *>(&d);
        if (!form)
            return int(mrCancel);
        d.show();
        QApplication::processEvents();
        form->fldSelectProjectButtonClick();
        // Every other contents page, the headings expanded; two popups, sorted by HelpID.
        int i = 0;
        for (PVirtualNode n = form->vtC->GetFirst(); n; n = form->vtC->GetNext(n), ++i)
            if (i % 2 == 0)
                form->vtC->SetCheckState(n, CheckState::Checked);
        form->Trees->btnExpandAllClick();
        i = 0;
        for (PVirtualNode n = form->vtP->GetFirst(); n && i < 2; n = form->vtP->GetNext(n), ++i)
            form->vtP->SetCheckState(n, CheckState::Checked);
        form->Trees->vtPHeaderClick(1);
        QApplication::processEvents();
        d.grab().save(picture);
        form->Trees->pcPages->setCurrentWidget(form->Trees->tsPopups);
        QApplication::processEvents();
        QString popups = picture;
        popups.replace(QStringLiteral(".png"), QStringLiteral("-popups.png"));
        d.grab().save(popups);
        shot = true;
        std::printf("contents: %s, popups: %s, checked: %d\n", qPrintable(form->Trees->pcPages->tabText(0)),
                    qPrintable(form->Trees->pcPages->tabText(1)), form->Trees->CheckedCount());
        form->btnOKClick();
        return d.result();
    });
    auto *command = f.findChild<QAction *>(QStringLiteral("mnuImportPagesfromotherProjects"));
    if (!command || !command->isEnabled()) {
        std::printf("no Import Pages command\n");
        return 1;
    }
    command->trigger();
    std::printf("topics now: %d\n", f.vtC->TotalCount());
    return shot ? 0 : 1;
}
