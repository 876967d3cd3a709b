// Shows the real main window with a page that holds condition markers, expandable-paragraph
// markers and link text, for looking at them under a display. The mouse is moved over the
// link text with a real pointer warp; the program prints the cursor the editor shows there
// and, given a file name, saves a screenshot of the window. Not part of the test run.

#include "editor/qv_EditorCommands.h"
#include "mainwindow/qv_Main.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QCursor>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    TfrmMain f;
    f.resize(1400, 900);
    f.show();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);

    RichViewEdit &ed = *f.rvScroll;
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
    ed.LoadDocument(doc);

    QTimer::singleShot(800, [&] {
        // The middle of the link text, as a real pointer position.
        const QTextBlock block = ed.document()->findBlock(0).next().next();
        QTextCursor c(block);
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
        const QPoint inViewport = ed.cursorRect(c).center();
        QCursor::setPos(ed.viewport()->mapToGlobal(inViewport));
    });
    QTimer::singleShot(1800, [&] {
        const Qt::CursorShape shape = ed.viewport()->cursor().shape();
        std::printf("cursor over link: %s\n", shape == Qt::PointingHandCursor ? "hand" : "other");
        std::fflush(stdout);
        if (!shot.isEmpty())
            f.grab().save(shot);
        app.quit();
    });
    return app.exec();
}
