// Opens the Multi-Project Register from the Project Register command of the real main window
// on a project with one registered project that exists and one that has moved; pictures of
// the list with the details, and of the preferences shown. Not part of the test run.
//
//   qv_project_register_demo <project.mdb> <other.mdb> <picture prefix>

#include "data/qv_dm.h"
#include "import/qv_ProjectRegister.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::printf("usage: %s <project.mdb> <other.mdb> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString other = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    demo::AnswerBoxes(IDOK);
    TfrmMain f;
    if (!demo::OpenWindow(f, project))
        return 1;
    dm->db.Execute(QStringLiteral("DELETE FROM ProjectRegister"));
    dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ReferencedProject, FolderPath, DateAdded, AvailableTopics, "
                                  "UsedTopics, AvailablePopups, UsedPopups) VALUES ('Moved Manual', '/nowhere/Moved.mdb', "
                                  "'2026-12-01', 12, 3, 4, 1)"));
    if (dm->dsRegister.Active())
        dm->dsRegister.Requery();

    int pictures = 0;
    SetModalHook([&](QDialog &d) {
        // Add answers the shared open dialog with the other project.
        if (auto *fd = qobject_cast<QFileDialog *>(&d)) {
            fd->selectFile(other);
            return int(mrOk);
        }
        auto *reg = dynamic_cast<TfrmProjectRegister *>(&d);
        if (!reg)
            return int(mrCancel);
        d.show();
        QApplication::processEvents();
        reg->btnAddVariableClick();
        QApplication::processEvents();
        auto shot = [&](const char *name) {
            QApplication::processEvents();
            const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
            d.grab().save(file);
            std::printf("picture: %s (%d high), selected: %s, topics: %s\n", qPrintable(file), d.height(),
                        qPrintable(reg->labSelectedProjectField->text()), qPrintable(reg->labAvailableTopicsField->text()));
            ++pictures;
        };
        shot("list");
        reg->btnPreferencesClick();
        shot("preferences");
        reg->btnPreferencesClick();
        std::printf("after hiding: %d high\n", d.height());
        reg->btnCloseClick();
        return d.result();
    });
    auto *command = f.findChild<QAction *>(QStringLiteral("mnuProjectRegister"));
    if (!command) {
        std::printf("no Project Register command\n");
        return 1;
    }
    command->trigger();
    std::printf("register rows: %d\n", dm->dsRegister.Active() ? dm->dsRegister.RecordCount() : -1);
    return pictures == 2 ? 0 : 1;
}
