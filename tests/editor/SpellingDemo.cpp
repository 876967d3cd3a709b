// Shows the real main window with a page holding misspelled words, right-clicks one of
// them with a real pointer (xdotool) and saves a picture of the screen with the context
// menu open. Not part of the test run.

#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>

using namespace qv;

// Drives the window through four timers: 600 ms loads the text and uncovers the editor, 1300 ms
// photographs the screen before the click, 1400 ms has xdotool click, and 3000 ms lists the
// spelling entries of the popup menu, takes the final picture and quits. The gaps give the window
// time to check, paint and open the menu.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetMessageBoxHook([](const MessageBoxRequest &) { return int(IDCANCEL); });
    SetModalHook([](QDialog &) { return int(mrCancel); });
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("spelling.png");
    TfrmMain f;
    f.resize(1400, 900);
    f.show();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    f.StartSpelling(QStringLiteral("English"));
    RichViewEdit &ed = *f.rvScroll;
    QTimer::singleShot(600, [&] {
        ed.setReadOnly(false);
        ed.LoadText(QStringLiteral("This page has a mispeled word and anothr one.\nThe help author fixes them."), 0, 0);
        // Siblings share one parent, so their geometries are in the same coordinates and can be
        // compared directly; whatever overlaps the editor would cover the text and catch the
        // click.
        for (QWidget *w : f.findChildren<QWidget *>())
            if (w->isVisible() && w != &ed && w->parentWidget() == ed.parentWidget() && w->geometry().intersects(ed.geometry()))
                w->hide();
        f.pnlFade->hide();
        // The splitter treats these as proportions of its real length, about 1 to 14.
        f.splitScrollNonscroll->setSizes({50, 700});
        ed.show();
        ed.raise();
        ed.setFocus();
    });
    QTimer::singleShot(1300, [&] {
        QString before = shot;
        // The suffix goes in front of the extension: "spelling.png" becomes
        // "spelling-underlined.png".
        before.insert(before.lastIndexOf(u'.'), QStringLiteral("-underlined"));
        QGuiApplication::primaryScreen()->grabWindow(0).save(before);
    });
    QTimer::singleShot(1400, [&] {
        QTextCursor c(ed.document()->findBlock(0));
        // "This page has a " is 16 characters long, so 19 lies three letters into the word.
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 19); // inside "mispeled"
        const QPoint global = ed.viewport()->mapToGlobal(ed.cursorRect(c).center());
        std::printf("right click at %d,%d\n", global.x(), global.y());
        std::fflush(stdout);
        // Started detached so that this handler returns at once and the event loop is free to
        // receive the click.
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                 QStringLiteral("click"), QStringLiteral("3")});
    });
    QTimer::singleShot(3000, [&] {
        const QList<QAction *> items = f.popRV->actions();
        for (QAction *a : items)
            if (a->isVisible() && !a->isSeparator() && a->objectName().startsWith(QLatin1String("mnuPopSpell")))
                std::printf("menu item: %s\n", qPrintable(a->text()));
        std::printf("menu shown: %d\n", int(f.popRV->isVisible()));
        std::fflush(stdout);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
        app.quit();
    });
    return app.exec();
}
