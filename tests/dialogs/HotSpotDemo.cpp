// Opens the hotspot editor and then "Insert Image" as real windows, for looking at them
// under a display and driving them with real mouse events. Not part of the test run.
// It prints where its controls are, so a script can move the mouse there.

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_HotSpotEditor.h"
#include "dialogs/qv_InsertImage.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

using namespace qv;

static void Where(const char *name, QWidget *w)
{
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    std::printf("%s %d %d %d %d\n", name, p.x(), p.y(), w->width(), w->height());
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The editor closes before "Insert Image" opens; the program ends with the latter.
    app.setQuitOnLastWindowClosed(false);
    QTemporaryDir tmp;
    const QString images = tmp.path() + QStringLiteral("/Images");
    QDir().mkpath(images);
    TIniSettings settings;
    settings.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
    settings.DirSharedImages = images;
    settings.DefaultHtmlExtension = QStringLiteral(".htm");
    kxIni = &settings;
    QStringList ui, en;
    LoadUITextTable(QStringLiteral("English"), ui);
    UIStrings = &ui;
    EnglishUIStrings = &en;

    QImage picture(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(60 + x / 2, 120 + y / 3, 200 - x / 4));
    const QString file = images + QStringLiteral("/Pic.png");
    picture.save(file);

    // The link dialog's page picker is not built yet: this stands in for it.
    SetTopicPicker([](const TopicPick &) { return std::optional<TopicPick>(TopicPick{0, "intro", "sec2", ""}); });

    auto *editor = new TfrmHotSpotEditor;
    editor->Picture = picture;
    editor->ImageFileName = file;
    editor->btZoomRSTClick();
    editor->FormShow();
    editor->move(40, 40);
    editor->show();
    QObject::connect(editor, &QDialog::finished, [&](int) {
        auto *insert = new TfrmInsertImage;
        insert->StartFolder = images;
        insert->move(60, 60);
        QObject::connect(insert, &QDialog::finished, qApp, &QCoreApplication::quit);
        insert->show();
        QTimer::singleShot(500, [insert, file] {
            insert->SelectFile(ShgFileNameFor(file));
            std::printf("rows %d\n", insert->HotSpotTable.RowCount());
            std::fflush(stdout);
        });
    });
    // Printed again and again: controls on a tab move into place once it is shown.
    auto *timer = new QTimer(editor);
    QObject::connect(timer, &QTimer::timeout, editor, [editor] {
        Where("paintbox", editor->sbDrawing->widget());
        Where("rect", editor->btnRectangle);
        Where("pick", editor->btnPickTopic);
        Where("ok", editor->btnOK);
    });
    timer->start(300);
    return app.exec();
}
