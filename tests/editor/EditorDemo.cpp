// Shows the real main window with a page that holds condition markers, expandable-paragraph
// markers and link text, for looking at them under a display. The mouse is moved over the
// link text with a real pointer warp; the program prints the cursor the editor shows there
// and, given a file name, saves a screenshot of the window. Not part of the test run.

#include "editor/qv_EditorCommands.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QCursor>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // No project is opened: the start-up questions are answered with Cancel and named.
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(80)));
        return int(IDCANCEL);
    });
    SetModalHook([](QDialog &d) {
        std::printf("dialog: %s\n", d.metaObject()->className());
        return int(mrCancel);
    });
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    TfrmMain f;
    f.resize(1400, 900);
    f.show();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);

    RichViewEdit &ed = *f.rvScroll;
    ed.SetStyle(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet())); // style 4 is a link style
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("Conditional text in a page: "), 0, 0);
    doc.AddControl(QStringLiteral("Condition"),
                   MakeBeginIfMarker({7, QStringLiteral("Beta"), true, 0x80FF80, 0x000080}, QStringLiteral("IF"), 0xFFFFFF,
                                     f.imgConditionInclude, f.imgConditionExclude),
                   -1);
    doc.AddNL(QStringLiteral(" only for the beta readers "), 0, -1);
    doc.AddControl(QStringLiteral("Condition"),
                   MakeEndIfMarker({7, QStringLiteral("Beta"), true, 0x80FF80, 0x000080}, QStringLiteral("END IF"), 0xFFFFFF),
                   -1);
    doc.AddNL(QStringLiteral("Excluded: "), 0, 0);
    doc.AddControl(QStringLiteral("Condition"),
                   MakeBeginIfMarker({8, QStringLiteral("Internal"), false, 0x8080FF, 0}, QStringLiteral("IF"), 0xFFFFFF,
                                     f.imgConditionInclude, f.imgConditionExclude),
                   -1);
    doc.AddNL(QStringLiteral("Click "), 0, 0);
    RVItem link = RVItem::MakeText(QStringLiteral("this link text"), 4, 0, false);
    link.Tag = QStringLiteral("12");
    doc.AddItem(std::move(link));
    doc.AddNL(QStringLiteral(" to show the paragraph below."), 0, -1);
    doc.AddControl(QStringLiteral("ExpandablePara"),
                   MakeExpandableParaMarker(12, true, QStringLiteral("BEGIN ExpandableParagraph"), QStringLiteral("BEGIN")), 0);
    doc.AddNL(QStringLiteral("Hidden Paragraph text goes here"), 0, -1);
    doc.AddControl(QStringLiteral("ExpandablePara"),
                   MakeExpandableParaMarker(12, false, QStringLiteral("END ExpandableParagraph"), QStringLiteral("END")), 0);
    // After the window's own start-up, which empties the page editors.
    QTimer::singleShot(600, [&] {
        f.resize(1400, 900);
        ed.setReadOnly(false);
        ed.LoadDocument(doc);
        // Without a project the window shows its notice over the editors.
        for (QWidget *w : f.findChildren<QWidget *>())
            if (w->isVisible() && w != &ed && w->parentWidget() == ed.parentWidget() && w->geometry().intersects(ed.geometry()))
                w->hide();
        f.pnlFade->hide();
        f.splitScrollNonscroll->setSizes({50, 700});
        f.rvNonscroll->LoadText(QStringLiteral("Non-scrolling region"), 1, 0);
        ed.show();
        ed.raise();
        std::printf("editor items %d visible %d at %d,%d %dx%d\n", ed.ItemCount(), int(ed.isVisible()), ed.x(), ed.y(),
                    ed.width(), ed.height());
    });
    QTimer::singleShot(1200, [&] {
        // The middle of the link text, as a real pointer position.
        const QTextBlock block = ed.document()->findBlock(0).next().next();
        QTextCursor c(block);
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
        const QPoint inViewport = ed.cursorRect(c).center();
        QCursor::setPos(ed.viewport()->mapToGlobal(inViewport));
    });
    QTimer::singleShot(2200, [&] {
        const Qt::CursorShape shape = ed.viewport()->cursor().shape();
        std::printf("cursor over link: %s\n", shape == Qt::PointingHandCursor ? "hand" : "other");
        std::fflush(stdout);
        if (!shot.isEmpty())
            f.grab().save(shot);
        app.quit();
    });
    return app.exec();
}
