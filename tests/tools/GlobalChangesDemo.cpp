// Drives Format > Global Changes in the real main window on a project by clicks, the way an
// author does, and saves a picture of the screen after each step: step 1, the text-format
// page, the font list with its preview, "Add" with text typed, made bold and an image
// inserted, the placement page, Finish; then the variable replacement from step 1 to Finish.
// Prints what it sees. Not part of the test run.
//
//   qv_global_changes_demo <project.mdb> <picture> <picture prefix>

#include "common/KxIni.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_InsertImage.h"
#include "mainwindow/qv_Main.h"
#include "DemoWindow.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "tools/qv_FormatGlobalChanges.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {
void Key(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}
void Type(QWidget *w, const QString &text)
{
    for (QChar ch : text)
        Key(w, 0, QString(ch));
}
void Click(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
// A radio button or check box clicked on its indicator, at its left edge.
void ClickBox(QWidget *w)
{
    const QPointF at(8, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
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
        std::printf("usage: %s <project.mdb> <picture> <picture prefix>\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QString project = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    demo::AnswerBoxes(IDOK);
    TfrmMain f;
    f.ProgramDir = ProgramFolder();
    f.Arguments = {project};
    f.FormCreate();
    f.resize(1400, 900);
    f.show();
    // The whole screen, so that open lists show too.
    auto shot = [&](const char *name) {
        QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        std::printf("picture: %s\n", qPrintable(file));
    };
    auto later = [](int ms, std::function<void()> fn) { QTimer::singleShot(ms, fn); };

    int round = 0;
    std::function<void()> drive = [&] {
        auto *w = Top<TfrmFormatGlobalChanges>("TfrmFormatGlobalChanges");
        if (!w) {
            QTimer::singleShot(200, drive);
            return;
        }
        if (round++ == 0) {
            shot("1-step1");
            ClickBox(w->xbxFindFont);
            Click(w->btnNext);
            std::printf("text-format page: %d, title \"%s\", next \"%s\"\n", w->pc->currentWidget() == w->tsFindText,
                        qPrintable(w->labTitle->text()), qPrintable(w->btnNext->text()));
            shot("2-find-text");
            Click(w->btnPrevious);
            ClickBox(w->xbxChangeFontsTo);
            Click(w->btnNext);
            w->cmbChangeAllToNewFontname->showPopup();
            later(400, [&, w] {
                std::printf("fonts listed: %d\n", w->cmbChangeAllToNewFontname->count());
                shot("3-font-list");
                w->cmbChangeAllToNewFontname->hidePopup();
                Click(w->btnPrevious);
                ClickBox(w->xbxAdd);
                Click(w->btnNext);
                RichViewEdit &ed = *w->rv;
                ed.setFocus();
                ed.Clear();
                ed.Format();
                Type(&ed, QStringLiteral("Added by Global Changes "));
                ed.SetLinearSelection(0, 5);
                Click(w->FormatBar->btnBold);
                ed.SetLinearCaretPos(24);
                // The Insert Image dialog, answered as the author would.
                later(800, [&, w] {
                    auto *insert = Top<TfrmInsertImage>("TfrmInsertImage");
                    if (!insert) {
                        std::printf("no insert-image dialog\n");
                        return;
                    }
                    insert->SetCurrentFolder(QFileInfo(picture).path());
                    insert->ListedFileNames();
                    insert->shList->setCurrentIndex(insert->shModel->index(picture));
                    insert->SelectFile(picture);
                    // The notice that the picture was copied into the images folder: OK.
                    later(500, [&] {
                        if (QWidget *notice = Top<QWidget>("frmCheckBoxQuestion")) {
                            shot("4a-copied-notice");
                            for (QPushButton *b : notice->findChildren<QPushButton *>())
                                if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                                    Click(b);
                        }
                    });
                    insert->btnOK->click();
                    later(500, [&, w] {
                        RichViewEdit &e = *w->rv;
                        int images = 0;
                        for (int i = 0; i < e.ItemCount(); ++i)
                            if (RVControl *c = e.GetItemControl(i))
                                images += c->ClassName() == QLatin1String("TqvHotImage");
                        std::printf("sample: \"%s\", first item bold %d, images %d\n", qPrintable(e.GetPlainText(200).trimmed()),
                                    e.Style().TextStyles[e.GetItemStyle(0)].IsBold(), images);
                        shot("4-add");
                        Click(w->btnNext);
                        std::printf("placement page: %d, next \"%s\"\n", w->pc->currentWidget() == w->tsAdd2,
                                    qPrintable(w->btnNext->text()));
                        if (w->xbxAddToNonscroll->isChecked())
                            ClickBox(w->xbxAddToNonscroll);
                        if (!w->xbxAddToScroll->isChecked())
                            ClickBox(w->xbxAddToScroll);
                        ClickBox(w->xbxAddAsNewParaBottom);
                        if (w->xbxBackup->isChecked())
                            w->xbxBackup->setChecked(false);
                        shot("5-placement");
                        Click(w->btnNext);
                    });
                });
                Click(w->btnImage);
            });
            return;
        }
        // The variable replacement.
        ClickBox(w->xbxVariable);
        Click(w->btnNext);
        w->fldVText->setFocus();
        Type(w->fldVText, QStringLiteral("Quorvane"));
        w->fldV->setCurrentIndex(0);
        std::printf("variable page: %d, find \"%s\", variable \"%s\"\n", w->pc->currentWidget() == w->tsV,
                    qPrintable(w->fldVText->text()), qPrintable(w->fldV->currentText()));
        shot("6-variable");
        Click(w->btnNext);
    };
    QTimer::singleShot(2500, [&] {
        QAction *command = f.Action(QStringLiteral("mnuFormatGlobalChanges"));
        std::printf("command enabled: %d\n", command && command->isEnabled());
        QTimer::singleShot(200, drive);
        command->trigger();
        shot("5b-after-add");
        if (dm) {
            // The stored main text of every topic, as the page store reads it.
            DataSet &t = dm->dsT;
            t.Requery();
            int pages = 0, added = 0;
            for (t.First(); !t.Eof(); t.Next()) {
                const std::optional<RVDocument> doc = ReadStoredRegion(t.FieldByName(u"RV").AsBytes());
                if (!doc)
                    continue;
                ++pages;
                added += doc->GetPlainText(400).trimmed().endsWith(QStringLiteral("Added by Global Changes"));
            }
            std::printf("stored topics ending with the sample: %d of %d\n", added, pages);
        }
        QTimer::singleShot(200, drive);
        command->trigger();
        shot("7-after-variable");
        if (dm) {
            dm->dsT.Requery();
            if (dm->dsT.Locate(QStringLiteral("ContextString"), QStringLiteral("welcome")))
                if (const std::optional<RVDocument> doc = ReadStoredRegion(dm->dsT.FieldByName(u"RV").AsBytes()))
                    std::printf("welcome page: \"%s\"\n", qPrintable(doc->GetPlainText(400).simplified().left(160)));
            std::printf("welcome title: \"%s\"\n", qPrintable(dm->dsT.FieldByName(u"Title").AsString()));
        }
        std::fflush(stdout);
        std::_Exit(0);
    });
    return app.exec();
}
