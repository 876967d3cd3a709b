// Drives the formatting actions in the real main window on a project, the way an author
// does, and saves a picture after each step: a word made bold with the tool bar's B (the
// caret in it), three paragraphs made a numbered list that Return continues and ends, a 2x3
// table with text typed into its cells, and the Font, Bullets and Numbering, Symbol and
// Table Properties dialogs (each pictured while open, then applied). Prints what the window
// shows. Not part of the test run.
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
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextTable>
#include <QTest>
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
    // Each dialog is pictured while open, with the author's choices made.
    SetModalHook([prefix](QDialog &d) {
        std::printf("dialog: %s\n", qPrintable(d.objectName()));
        auto picture = [&](const char *name) {
            d.adjustSize();
            d.show();
            QApplication::processEvents();
            const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
            d.grab().save(file);
            std::printf("picture: %s\n", qPrintable(file));
        };
        const QString name = d.objectName();
        if (name == QLatin1String("TRVInsertTableForm")) {
            d.findChild<QSpinBox *>(QStringLiteral("seRows"))->setValue(2);
            d.findChild<QSpinBox *>(QStringLiteral("seColumns"))->setValue(3);
            return int(mrOk);
        }
        if (auto *cd = qobject_cast<QColorDialog *>(&d)) {
            // Dark blue text for the font dialog, a light blue table background after it.
            static int asked = 0;
            cd->setCurrentColor(asked++ == 0 ? QColor(0, 0, 200) : QColor(200, 220, 255));
            return int(QDialog::Accepted);
        }
        if (name == QLatin1String("TRVFontForm")) {
            d.findChild<QComboBox *>(QStringLiteral("cmbSize"))->setEditText(QStringLiteral("16"));
            d.findChild<QCheckBox *>(QStringLiteral("cbUnderline"))->click();
            d.findChild<QPushButton *>(QStringLiteral("btnColor"))->click();
            picture("4-font-dialog");
            return int(mrOk);
        }
        if (name == QLatin1String("TRVListForm")) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("lstKinds"));
            list->setCurrentItem(list->findItems(QStringLiteral("a.  b.  c."), Qt::MatchExactly).value(0));
            d.findChild<QSpinBox *>(QStringLiteral("seStartFrom"))->setValue(3);
            picture("5-list-dialog");
            return int(mrOk);
        }
        if (name == QLatin1String("TRVSymbolForm")) {
            auto *font = d.findChild<QComboBox *>(QStringLiteral("cmbFont"));
            font->setCurrentIndex(font->findText(QStringLiteral("DejaVu Sans")));
            auto *subset = d.findChild<QComboBox *>(QStringLiteral("cmbSubset"));
            subset->setCurrentIndex(subset->findText(QStringLiteral("Arrows")));
            auto *grid = d.findChild<QTableWidget *>(QStringLiteral("grdSymbols"));
            grid->setCurrentItem(grid->findItems(QStringLiteral("\u2192"), Qt::MatchExactly).value(0));
            picture("6-symbol-dialog");
            return int(mrOk);
        }
        if (name == QLatin1String("TRVTablePropertiesForm")) {
            d.findChild<QComboBox *>(QStringLiteral("cmbWidthKind"))->setCurrentIndex(1);
            d.findChild<QSpinBox *>(QStringLiteral("seWidth"))->setValue(80);
            d.findChild<QPushButton *>(QStringLiteral("btnColor"))->click();
            d.findChild<QSpinBox *>(QStringLiteral("seCellPadding"))->setValue(6);
            const int widths[] = {20, 30, 50};
            for (int c = 0; c < 3; ++c)
                if (auto *s = d.findChild<QSpinBox *>(QStringLiteral("seColumn%1").arg(c + 1)))
                    s->setValue(widths[c]);
            picture("7-table-dialog");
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
        // Return goes on with the list; Return on the empty item ends it.
        end = ed.textCursor();
        end.movePosition(QTextCursor::End);
        ed.setTextCursor(end);
        Key(&ed, Qt::Key_Return);
        Type(&ed, QStringLiteral("Fourth step, after Return"));
        Key(&ed, Qt::Key_Return);
        Key(&ed, Qt::Key_Return);
        Type(&ed, QStringLiteral("After the list"));
        std::printf("list: %s\n", qPrintable(ed.GetPlainText(200).right(90).replace(QLatin1Char('\n'), QLatin1Char('|'))));
        shot("2b-list-continued");
        // The list again, lettered from c. through the dialog.
        {
            // All four items: from the first to the end of the last.
            QTextCursor items = ed.textCursor();
            items.setPosition(ed.document()->find(QStringLiteral("First step")).selectionStart());
            items.setPosition(ed.document()->find(QStringLiteral("after Return")).selectionEnd(), QTextCursor::KeepAnchor);
            ed.setTextCursor(items);
        }
        f.Action(QStringLiteral("mnuBulletsandNumbering"))->trigger();
        shot("5b-list-applied");
        // The word made bold, through the font dialog: 16 points, underlined, in colour.
        ed.SetLinearSelection(at, 5);
        f.Action(QStringLiteral("mnuFont"))->trigger();
        ed.SetLinearCaretPos(at + 2);
        shot("4b-font-applied");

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
        f.Action(QStringLiteral("mnuTableProperties"))->trigger();
        shot("7b-table-applied");
        // A symbol after the table's text.
        f.Action(QStringLiteral("mnuInsertSymbol"))->trigger();
        shot("6b-symbol-inserted");

        // The formatted word copied, another page opened, pasted there.
        ed.SetLinearSelection(at, 5);
        f.Action(QStringLiteral("mnuEditCopy"))->trigger();
        f.SaveAllWithoutAsking = true; // leaving the page saves it
        for (VirtualNode *n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            if (const TPageNodeData *d = f.vtC->GetNodeData<TPageNodeData>(n); d && d->Title.startsWith(u"What a help")) {
                // A click on its entry, as the author opens it.
                std::printf("opening: %s\n", qPrintable(d->Title));
                f.vtC->ScrollIntoView(n);
                QApplication::processEvents();
                QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(n).center());
                break;
            }
        // The page opens once the tree has settled.
        QTimer::singleShot(1500, [&f, edp = &ed, shot] {
            RichViewEdit &ed = *edp;
            std::printf("page now: %s\n", qPrintable(f.rvNonscroll->GetPlainText(200).left(40)));
            ed.setFocus();
            QTextCursor end = ed.textCursor();
            end.movePosition(QTextCursor::End);
            ed.setTextCursor(end);
            Key(&ed, Qt::Key_Return);
            Type(&ed, QStringLiteral("Pasted from the first page: "));
            for (QMenu *menu : f.findChildren<QMenu *>())
                emit menu->aboutToShow();
            f.Action(QStringLiteral("mnuEditPaste"))->trigger();
            std::printf("other page: %s\n", qPrintable(ed.GetPlainText(200).right(60).replace(QLatin1Char('\n'), QLatin1Char('|'))));
            shot("8-pasted-into-another-page");
            std::fflush(stdout);
            std::_Exit(0); // a picture program: the window's closing questions are not its subject
        });
    });
    return app.exec();
}
