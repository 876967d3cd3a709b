// Drives the web-site options in the real main window on a project, the way an author does,
// and saves a picture after each step: a title size typed (the model follows), "Show Index
// Tab" unchecked, the title label clicked, a picture inserted through the Insert Image
// dialog, a text and a paragraph style applied from the style box, OK, and the dialog opened
// again and OK pressed without an edit. Prints what it sees. Not part of the test run.
//
//   qv_website_options_demo <project.mdb> <picture> <picture prefix> [<web-site images folder>]

#include "common/KxIni.h"
#include "data/qv_dm.h"
#include "dialogs/qv_InsertImage.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_Website.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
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
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(100)));
        return int(IDYES);
    });
    TfrmMain f;
    f.ProgramDir = ProgramFolder();
    f.Arguments = {project};
    f.FormCreate();
    f.resize(1500, 950);
    f.show();
    auto shot = [&](QWidget *w, const char *name) {
        QApplication::processEvents();
        const QString file = prefix + QLatin1String(name) + QStringLiteral(".png");
        w->grab().save(file);
        std::printf("picture: %s\n", qPrintable(file));
    };

    // Everything below runs inside the dialogs' own loops.
    int round = 0;
    std::function<void()> drive = [&] {
        auto *d = Top<TfrmWebsite>("TfrmWebsite");
        if (!d) {
            QTimer::singleShot(200, drive);
            return;
        }
        if (round++ == 1) {
            std::printf("reopened: title size %s, index tab %d, banner \"%s\"\n", qPrintable(d->fldTOCSize->text()),
                        d->xbxIndexTab->isChecked(), qPrintable(d->rvV->GetPlainText(200).left(60)));
            shot(d, "7-reopened");
            // OK without an edit: the document is written again, its date stays.
            const QString before = dm->dsWeb.FieldByName(u"RVModified").AsString();
            d->btnOKClick();
            std::printf("OK unedited: RVModified %s -> %s\n", qPrintable(before),
                        qPrintable(dm->dsWeb.FieldByName(u"RVModified").AsString()));
            return;
        }
        shot(d, "1-opened");
        d->pcMain->setCurrentWidget(d->tsContents);
        d->fldTOCSize->setFocus();
        d->fldTOCSize->selectAll();
        Type(d->fldTOCSize, QStringLiteral("20"));
        std::printf("title size typed: label %d pt\n", d->labWTitle->font().pointSize());
        shot(d, "2-title-size");
        d->pcMain->setCurrentWidget(d->tsTopSection);
        for (QCheckBox *box : {d->xbxContentsTab, d->xbxIndexTab, d->xbxSearchTab})
            if (!box->isChecked())
                box->click();
        std::printf("all tabs: x %d, %d, %d\n", d->imgContents->x(), d->imgIndex->x(), d->imgSearch->x());
        shot(d, "3a-all-tabs");
        d->xbxIndexTab->click();
        std::printf("index tab unchecked: shown %d, search at x %d\n", d->imgIndex->isVisible(), d->imgSearch->x());
        shot(d, "3b-no-index-tab");
        Click(d->labWTitle);
        std::printf("title clicked: page %s, focus %s\n", qPrintable(d->pcMain->tabText(d->pcMain->currentIndex())),
                    QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "-");
        shot(d, "4-title-clicked");
        // The Insert Image dialog, answered as the author would.
        QTimer::singleShot(800, [&, d] {
            auto *insert = Top<TfrmInsertImage>("TfrmInsertImage");
            if (!insert) {
                std::printf("no insert-image dialog\n");
                return;
            }
            insert->SetCurrentFolder(QFileInfo(picture).path());
            insert->ListedFileNames();
            // As a click in the list: the list's current entry and the chosen file.
            insert->shList->setCurrentIndex(insert->shModel->index(picture));
            insert->SelectFile(picture);
            shot(insert, "5a-insert-image");
            insert->btnOK->click();
            QTimer::singleShot(500, [&, d] {
                shot(d, "5b-picture-inserted");
                RichViewEdit &ed = *d->rvV;
                for (int i = 0; i < ed.ItemCount(); ++i)
                    if (RVControl *c = ed.GetItemControl(i))
                        std::printf("item %d: %s \"%s\" %lldx%lld, hint \"%s\"\n", i, qPrintable(c->ClassName()),
                                    qPrintable(c->StringProp(QStringLiteral("ImageName"))), c->IntProp(QStringLiteral("Width")),
                                    c->IntProp(QStringLiteral("Height")), qPrintable(c->StringProp(QStringLiteral("Hint"))));
                std::printf("images folder: %s\n", kxIni ? qPrintable(kxIni->DirSharedImages) : "-");
                ed.setFocus();
                ed.SetLinearCaretPos(0);
                Type(&ed, QStringLiteral("Styled banner line "));
                ed.SetLinearSelection(0, 6);
                auto entry = [d](int kind) {
                    for (int i = 0; i < d->cmbS->count(); ++i)
                        if (d->cmbS->itemData(i, Qt::UserRole).toInt() == kind)
                            return i;
                    return -1;
                };
                const int text = entry(0), para = entry(1);
                std::printf("style box: %d entries, text style \"%s\", paragraph style \"%s\"\n", d->cmbS->count(),
                            qPrintable(d->cmbS->itemText(text).trimmed()), qPrintable(d->cmbS->itemText(para).trimmed()));
                d->cmbSSelect(text);
                std::printf("text style applied: item style %d\n", ed.GetItemStyle(0));
                ed.SetLinearSelection(0, 6);
                d->cmbSSelect(para);
                std::printf("paragraph style applied: para style %d\n", ed.GetItemPara(0));
                shot(d, "6-styles");
                d->btnOKClick();
                std::printf("OK: result %d\n", d->result());
            });
        });
        d->RzToolButton1->click();
    };
    QTimer::singleShot(2500, [&] {
        // The tab and tree pictures of the run, instead of the templates folder's.
        if (argc > 4 && kxIni)
            kxIni->DirWebImages = QString::fromLocal8Bit(argv[4]);
        QTimer::singleShot(200, drive);
        f.mnuWebsiteOptionsClick();
        std::printf("formatting actions on the page editor again: %d\n", f.RVAControlPanel1.DefaultControl() == f.rvScroll ||
                                                                            f.RVAControlPanel1.DefaultControl() == f.ActiveEditor);
        QTimer::singleShot(200, drive);
        f.mnuWebsiteOptionsClick();
        std::fflush(stdout);
        std::_Exit(0); // a picture program: the window's closing questions are not its subject
    });
    return app.exec();
}
