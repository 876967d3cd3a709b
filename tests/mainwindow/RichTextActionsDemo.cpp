// Drives the formatting actions in the real main window on a project, the way an author
// does, and saves a picture after each step: a word made bold with the tool bar's B (the
// caret in it), three paragraphs made a numbered list, and a 2x3 table with text typed into
// its cells. Prints what the window shows. Not part of the test run.
//
//   qv_richtext_actions_demo <project.mdb> <picture prefix>

#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RichViewEdit.h"
#include "pages/qv_PageNodeData.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextTable>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {
void Key(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
void Type(QWidget *w, const QString &text)
{
    for (QChar ch : text)
        Key(w, 0, Qt::NoModifier, QString(ch));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::printf("usage: %s <project.mdb> <picture prefix>\n", argv[0]);
        return 2;
    }
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(80)));
        return int(IDNO);
    });
    SetModalHook([](QDialog &d) {
        std::printf("dialog: %s\n", d.metaObject()->className());
        if (d.objectName() == QLatin1String("TRVInsertTableForm")) {
            d.findChild<QSpinBox *>(QStringLiteral("seRows"))->setValue(2);
            d.findChild<QSpinBox *>(QStringLiteral("seColumns"))->setValue(3);
            return int(mrOk);
        }
        return int(mrCancel);
    });
    TfrmMain f;
    f.ProgramDir = ProgramFolder();
    f.Arguments = {project};
    f.FormCreate();
    f.resize(1400, 900);
    f.show();
    auto shot = [&](const char *name) {
        QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        f.grab().save(file);
        std::printf("picture: %s\n", qPrintable(file));
    };
    auto button = [&](const char *name) { return qobject_cast<QAbstractButton *>(f.Control(QLatin1String(name))); };

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The Welcome page is opened as an author opens it: by its contents entry.
    QTimer::singleShot(2000, [&] {
        f.pcMain->setCurrentWidget(f.tsContentsTopics);
        for (VirtualNode *n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            if (const TPageNodeData *d = f.vtC->GetNodeData<TPageNodeData>(n); d && d->Title.startsWith(u"Welcome")) {
                f.vtC->ClearSelection();
                f.vtC->SetSelected(n, true);
                f.vtC->SetFocusedNode(n);
                break;
            }
    });
    QTimer::singleShot(4000, [&] {
        RichViewEdit &ed = *f.rvScroll;
        ed.setFocus();
        QApplication::processEvents();
        std::printf("page: %s\n", qPrintable(ed.GetPlainText(200).left(60).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        // A word of the first paragraph.
        const QString text = ed.GetPlainText(100000);
        int at = text.indexOf(QStringLiteral("small"));
        if (at < 0)
            at = 0;
        ed.SetLinearCaretPos(at + 2);
        std::printf("before: B pressed %d\n", button("btnBold")->isChecked());
        ed.SetLinearSelection(at, 5);
        button("btnBold")->click();
        ed.SetLinearCaretPos(at + 3);
        QApplication::processEvents();
        std::printf("bold: B pressed %d, menu checked %d\n", button("btnBold")->isChecked(),
                    f.Action(QStringLiteral("mnuBold"))->isChecked());
        shot("1-bold");
        Key(&ed, Qt::Key_Z, Qt::ControlModifier);
        std::printf("after Ctrl+Z: B pressed %d\n", button("btnBold")->isChecked());
        Key(&ed, Qt::Key_Y, Qt::ControlModifier);
        std::printf("after Ctrl+Y: B pressed %d\n", button("btnBold")->isChecked());

        // Three new paragraphs at the end, made a numbered list.
        QTextCursor end = ed.textCursor();
        end.movePosition(QTextCursor::End);
        ed.setTextCursor(end);
        const int start = ed.GetLinearCaretPos();
        Key(&ed, Qt::Key_Return);
        Type(&ed, QStringLiteral("First step"));
        Key(&ed, Qt::Key_Return);
        Type(&ed, QStringLiteral("Second step"));
        Key(&ed, Qt::Key_Return);
        Type(&ed, QStringLiteral("Third step"));
        ed.SetLinearSelection(start + 1, ed.GetLinearCaretPos() - start - 1);
        button("btnNumbering")->click();
        std::printf("numbering: pressed %d\n", button("btnNumbering")->isChecked());
        shot("2-numbering");

        // A 2x3 table below, text typed into its cells.
        end = ed.textCursor();
        end.movePosition(QTextCursor::End);
        ed.setTextCursor(end);
        Key(&ed, Qt::Key_Return);
        button("btnInsertTable")->click();
        Type(&ed, QStringLiteral("Name"));
        Key(&ed, Qt::Key_Tab);
        Type(&ed, QStringLiteral("Kind"));
        Key(&ed, Qt::Key_Tab);
        Type(&ed, QStringLiteral("Size"));
        Key(&ed, Qt::Key_Tab);
        Type(&ed, QStringLiteral("Welcome page"));
        if (QTextTable *t = ed.textCursor().currentTable())
            std::printf("table: %d x %d, caret in row %d\n", t->rows(), t->columns(), t->cellAt(ed.textCursor()).row());
        shot("3-table");
        std::fflush(stdout);
        std::_Exit(0); // a picture program: the window's closing questions are not its subject
    });
    return app.exec();
}
