// Runs "Import MS Office Document" from its menu command in the real main window: reads a
// document, pictures of the markers step (with the marker menu open) and of the method step,
// then Finish into the open project. Not part of the test run.
//
//   qv_import_word_demo <project.mdb> <document> <picture prefix>

#include "data/qv_dm.h"
#include "import/qv_ImportWord.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::printf("usage: %s <project.mdb> <document> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString document = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    demo::AnswerBoxes(IDOK);
    TfrmMain f;
    if (!demo::OpenWindow(f, project))
        return 1;
    const int before = dm->dsT.RecordCount();
    int pictures = 0;
    auto shot = [&](QWidget &w, const char *name) {
        QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        w.grab().save(file);
        std::printf("picture: %s (%dx%d)\n", qPrintable(file), w.width(), w.height());
        ++pictures;
    };
    SetModalHook([&](QDialog &d) {
        auto *w = dynamic_cast<TfrmImportWord *>(&d);
        if (!w)
            return int(mrCancel);
        d.show();
        QApplication::processEvents();
        if (!w->ReadDocument(document)) {
            std::printf("the document was not read\n");
            return int(mrCancel);
        }
        // Without a window manager nobody acts on the maximise request; the demo gives the
        // window the screen's free area itself, as a window manager would.
        const QRect screen = d.screen()->availableGeometry();
        std::printf("markers step: maximised state %d, %dx%d\n", int(d.isMaximized()), d.width(), d.height());
        const QRect normal = d.geometry();
        const bool sized = d.isMaximized() && d.size() != screen.size();
        if (sized) {
            d.setGeometry(screen);
            std::printf("no window manager: sized to the screen, %dx%d\n", screen.width(), screen.height());
        }
        shot(d, "markers");
        w->zelButtonPanel1Click(0);
        QApplication::processEvents();
        shot(*w->popTopicMarker, "marker_menu");
        w->popTopicMarker->hide();
        if (sized)
            d.setGeometry(normal); // what a window manager does when the window is restored
        w->btnNext->click();
        shot(d, "method");
        w->btnNext->click();
        std::printf("pages written: %d\n", w->PagesWritten());
        return d.result();
    });
    auto *command = f.findChild<QAction *>(QStringLiteral("mnuImportMSOfficeDocuments"));
    if (!command) {
        std::printf("no Import MS Office Document command\n");
        return 1;
    }
    command->trigger();
    QApplication::processEvents();
    std::printf("topics: %d before, %d after\n", before, dm->dsT.RecordCount());
    shot(f, "window");
    return pictures == 4 ? 0 : 1;
}
