// Drives Reset HelpIDs and ".HM Import" from their menu commands in the real main window on a
// project, and shows the wizards' new-project step; a picture of each. Prints what it sees.
// Not part of the test run.
//
//   qv_import_demo <project.mdb> <map.hm> <picture prefix>

#include "data/qv_dm.h"
#include "import/qv_ImportList.h"
#include "import/qv_NewProjectStep.h"
#include "import/qv_ResetHelpIDs.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

using namespace qv;

namespace {
void Type(QWidget *w, const QString &text)
{
    w->setFocus();
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}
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
    if (argc < 4) {
        std::printf("usage: %s <project.mdb> <map.hm> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString map = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(100)));
        return int(IDOK);
    });
    SetShellOpenHook([](const QString &file) {
        std::printf("opened: %s\n", qPrintable(file));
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
    auto helpIds = [] {
        return dm->db.Connected() ? dm->dsT.RecordCount() : 0;
    };

    QTimer::singleShot(500, [&] {
        std::printf("topics: %d\n", helpIds());
        // Reset HelpIDs from the Tools menu; the dialog's own loop runs the rest.
        QTimer::singleShot(400, [&] {
            auto *d = Top<TfrmResetHelpIDs>("TfrmResetHelpIDs");
            if (!d) {
                std::printf("no Reset HelpIDs dialog\n");
                return;
            }
            shot(d, "1-reset-helpids");
            d->fldTID->selectAll();
            Type(d->fldTID, QStringLiteral("500"));
            d->fldPID->selectAll();
            Type(d->fldPID, QStringLiteral("70"));
            shot(d, "2-reset-typed");
            d->btnOK->click();
        });
        f.Action(QStringLiteral("mnuResetHelpIDs"))->trigger();
        dm->dsT.First();
        std::printf("after reset: first topic %s, NextHelpID %s\n", qPrintable(dm->dsT.FieldByName(u"HelpID").AsString()),
                    qPrintable(dm->ds.FieldByName(u"NextHelpID").AsString()));

        QTimer::singleShot(400, [&] {
            auto *d = Top<TfrmImportList>("TfrmImportList");
            if (!d) {
                std::printf("no .HM Import dialog\n");
                return;
            }
            shot(d, "3-hm-import");
            Type(d->fldFile, map);
            shot(d, "4-hm-typed");
            d->btnOK->click();
        });
        f.findChild<QAction *>(QStringLiteral("mnuHMFiles"))->trigger();

        // The wizards' new-project step, in a dialog of its own.
        QDialog host(&f);
        host.setWindowTitle(QStringLiteral("New project step"));
        auto *lay = new QVBoxLayout(&host);
        auto *step = new TNewProjectStep(&host);
        lay->addWidget(step);
        host.show();
        Type(step->fldProjectName, QStringLiteral("Guide"));
        step->fldTitle->setFocus();
        Type(step->fldTitle, QStringLiteral(" for authors"));
        Type(step->fldProjectName, QStringLiteral("book"));
        std::printf("step: name %s, title %s, folder %s\n", qPrintable(step->fldProjectName->text()),
                    qPrintable(step->fldTitle->text()), qPrintable(step->fldProjectDir->text()));
        shot(&host, "5-new-project-step");
        app.quit();
    });
    app.exec();
    return 0;
}
