// Shows the real main window on a project made from the template, with a page of a heading
// and body text, and moves the caret from one to the other: the style, font and size boxes
// follow it. Given a file name, saves a screenshot of each state ("<name>-heading.png",
// "<name>-body.png"). Not part of the test run.

#include "common/qv_generic.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DOCUMENTS_DIR");
    TApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(80)));
        return int(IDOK);
    });
    SetModalHook([](QDialog &d) {
        std::printf("dialog: %s\n", d.metaObject()->className());
        return int(mrCancel);
    });
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString folder = home.path() + QStringLiteral("/Demo");
    QDir().mkpath(folder);
    const QString project = folder + QStringLiteral("/Demo.mdb");
    QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), project);
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    TfrmMain f;
    f.Arguments = {project};
    f.FormCreate();
    f.resize(1400, 900);
    f.show();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    RichViewEdit &ed = *f.rvScroll;
    ed.setReadOnly(false);
    ed.Style().TextStyles[0] = f.rvsMaster.TextStyles[0];
    const int heading = ed.Style().TextStyles.Add(f.rvsMaster.TextStyles[f.rvsMaster.TextStyleByName(QStringLiteral("1"))]);
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("A heading in the Heading style"), heading, 0);
    doc.AddNL(QStringLiteral("Body text in the default text style follows the heading."), 0, 0);
    ed.LoadDocument(doc);
    ed.setFocus();
    f.BO_FormLoaded = true;
    auto settle = [&] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(25);
        }
    };
    const struct {
        int item;
        const char *name;
    } steps[] = {{0, "heading"}, {1, "body"}};
    for (const auto &s : steps) {
        ed.SetCaret(s.item, 3);
        settle();
        std::printf("%s: style box \"%s\", font \"%s\", size \"%s\"\n", s.name, qPrintable(f.cmbS->currentText().trimmed()),
                    qPrintable(f.cmbFont->currentText()), qPrintable(f.cmbSizes->currentText()));
        if (!shot.isEmpty())
            f.SaveScreenshot(shot + QLatin1Char('-') + QLatin1String(s.name) + QStringLiteral(".png"));
    }
    // The style box restyles the selection: the body text becomes a heading.
    ed.SetSelectionBounds(1, 0, 1, 9);
    f.StyleBoxPause = [](int) {};
    for (int i = 0; i < f.cmbS->count(); ++i)
        if (f.cmbS->itemData(i, Qt::UserRole + 1).toString() == QStringLiteral("Heading"))
            f.cmbSSelect(i);
    settle();
    std::printf("restyled: item 1 style %d (heading %d)\n", ed.GetItemStyle(1), heading);
    if (!shot.isEmpty())
        f.SaveScreenshot(shot + QStringLiteral("-restyled.png"));
    return 0;
}
