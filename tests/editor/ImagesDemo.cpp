// Shows the real main window with a page that holds an image and a resized image, loaded
// through the page editors' control actions, then double-clicks the resized one, which
// opens the image properties. Given two file names it saves a picture of the window and
// one of the dialog. Not part of the test run.

#include "common/qv_UITexts.h"
#include "dialogs/qv_HotImage.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString windowShot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString dialogShot = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(80)));
        return int(IDCANCEL);
    });
    SetModalHook([dialogShot](QDialog &d) {
        std::printf("dialog: %s \"%s\"\n", d.metaObject()->className(), qPrintable(d.windowTitle()));
        d.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        if (!dialogShot.isEmpty())
            d.grab().save(dialogShot);
        return int(mrCancel);
    });
    QTemporaryDir dir;
    QImage img(240, 160, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 240, 160);
    g.setColorAt(0, QColor(30, 120, 200));
    g.setColorAt(1, QColor(250, 200, 60));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Logo"));
    p.end();
    img.save(QDir(dir.path()).filePath(QStringLiteral("logo.png")));

    TfrmMain f;
    f.resize(1400, 900);
    f.show();
    RichViewEdit &ed = *f.rvScroll;
    // After the first showing (which clears the editors without a project) the page loads.
    QTimer::singleShot(600, [&] {
    LoadUILanguage(QStringLiteral("English"));
    f.Settings.DirSharedImages = dir.path();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    ed.setReadOnly(false);
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("An image at its own size: "), 0, 0);
    auto own = std::make_unique<TqvHotImage>();
    own->SetProperty(QStringLiteral("ImageName"), QStringLiteral("logo.png"));
    own->SetProperty(QStringLiteral("Width"), qlonglong(240));
    own->SetProperty(QStringLiteral("Height"), qlonglong(160));
    doc.AddControl(QStringLiteral("logo.png"), std::move(own), -1);
    doc.AddNL(QStringLiteral("and resized by the author: "), 0, 0);
    auto resized = std::make_unique<TqvHotImage>();
    resized->SetProperty(QStringLiteral("ImageName"), QStringLiteral("Logo.PNG"));
    resized->SetProperty(QStringLiteral("Width"), qlonglong(120));
    resized->SetProperty(QStringLiteral("Height"), qlonglong(50));
    resized->SetProperty(QStringLiteral("HelpContext"), qlonglong(1));
    doc.AddControl(QStringLiteral("logo.png"), std::move(resized), -1);
    ed.LoadDocument(doc);
    ed.LoadRVF(ed.SaveRVF()); // as a page load: the control actions dress the images
    // Without a project the window shows its notice over the editors.
    for (QWidget *w : f.findChildren<QWidget *>())
        if (w->isVisible() && w != &ed && w->parentWidget() == ed.parentWidget() && w->geometry().intersects(ed.geometry()))
            w->hide();
    f.pnlFade->hide();
    f.splitScrollNonscroll->setSizes({50, 700});
    ed.show();
    ed.raise();
    });

    QTimer::singleShot(1500, [&] {
        if (!windowShot.isEmpty())
            f.grab().save(windowShot);
        std::printf("images: %s\n", qPrintable(f.PageImageNames.join(QLatin1Char(','))));
        // A real double click on the resized image: its place is found through the editor.
        QPoint target(-1, -1);
        for (int y = 0; y < ed.viewport()->height() && target.x() < 0; y += 4)
            for (int x = 0; x < ed.viewport()->width() && target.x() < 0; x += 4) {
                RVEditorBase *scope = nullptr;
                int item = -1, offset = 0;
                if (ed.GetItemAt(QPoint(x, y), scope, item, offset))
                    if (auto *image = dynamic_cast<TqvHotImage *>(scope->GetItemControl(item)); image && image->HelpContext())
                        target = QPoint(x + 8, y + 8);
            }
        std::printf("double click at %d,%d\n", target.x(), target.y());
        const QPointF global = ed.viewport()->mapToGlobal(QPointF(target));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(target), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(target), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &release);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(target), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ed.viewport(), &dbl);
        QApplication::quit();
    });
    return app.exec();
}
