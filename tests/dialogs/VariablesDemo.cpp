// Opens "Variables", "Insert Variable" and "Templates" one after the other as real windows
// over a small project in a temporary folder, and saves a picture of each beside the
// given path prefix. For looking at the dialogs under a display; not part of the test run.

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_InsertVariable.h"
#include "dialogs/qv_Templates.h"
#include "dialogs/qv_TemplatesPair.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_Variables.h"
#include "editor/ExpandablePara.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace qv;

// Runs three modal dialogs over a throwaway project and saves a picture of each without needing
// any input. main first points the global settings and text tables at its own locals, then fills a
// Variables table and writes two templates, because the dialogs work on that data. The dialogs
// then run in turn on the same open dataset. For each one, ShowAndGrab lets a timer take the
// picture and end the modal loop.
static void ShowAndGrab(QDialog &dialog, const QString &file)
{
    // Started before exec, which blocks until the dialog ends; the timer fires inside exec's own
    // event loop. The delay leaves time for showing and painting. The captured reference stays
    // valid because exec returns only after done.
    QTimer::singleShot(800, &dialog, [&dialog, file] {
        dialog.grab().save(file);
        std::printf("%s\n", qPrintable(file));
        std::fflush(stdout);
        dialog.done(0);
    });
    dialog.exec();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/qv-dialog");
    // Deletes the folder when it goes out of scope. It is declared before the database, so it is
    // destroyed after it and the file is closed by then.
    QTemporaryDir tmp;
    TIniSettings settings;
    settings.IniFile = tmp.path() + QStringLiteral("/HelpSettings.ini");
    // The space and the umlaut send a path that is not plain ASCII through the template code.
    settings.DirTemplates = tmp.path() + QStringLiteral("/Vorlagen ü");
    settings.DirSharedImages = tmp.path() + QStringLiteral("/Images");
    QDir().mkpath(settings.DirTemplates);
    // The globals hold addresses of locals in main, so these must outlive every dialog below.
    kxIni = &settings;
    QStringList ui, en;
    LoadUITextTable(QStringLiteral("English"), ui);
    UIStrings = &ui;
    // This list is never filled; only the current table gets the English texts.
    EnglishUIStrings = &en;

    Connection db;
    db.Open(tmp.path() + QStringLiteral("/Demo.mdb"), OpenMode::Create);
    db.ExecuteScript(QStringLiteral("CREATE TABLE Variables (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                    "Variable TEXT(255) COLLATE NOCASE, ReplaceWith BLOB, Description TEXT(255), "
                                    "Modified DATETIME, PlainText BOOLEAN DEFAULT 0);"));
    DataSet dsV(&db);
    dsV.SetCommandText(QStringLiteral("select * from Variables  order by Variable"));
    dsV.Open();
    const QStringList names{"COMPANY", "PRODUCT", "VERSION"};
    for (const QString &n : names) {
        // A fresh editor for each row keeps the values apart. For COMPANY the row gets the name
        // [$COMPANY], the description "company" and a saved document reading "Value of COMPANY".
        RichViewEdit e;
        e.LoadText(QStringLiteral("Value of ") + n, 0, 0);
        dsV.Append();
        dsV.FieldByName(u"Variable").SetAsString(QStringLiteral("[$") + n + QLatin1Char(']'));
        dsV.FieldByName(u"Description").SetAsString(n.toLower());
        dsV.FieldByName(u"ReplaceWith").SetAsBytes(e.SaveRVF());
        dsV.Post();
    }
    // Both calls come before the templates are built and loaded, since Intro contains controls of
    // these kinds.
    InstallEditorAdaptations();
    RegisterHotImageClass();
    QDir().mkpath(settings.DirSharedImages);
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 200));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&logo).fillRect(10, 10, 40, 40, QColor(250, 200, 0));
    logo.save(settings.DirSharedImages + QStringLiteral("/logo.png"));
    for (const QString &t : {QStringLiteral("Intro"), QStringLiteral("Plain")}) {
        RichViewEdit top, body;
        top.LoadText(t + QStringLiteral(": [Title]"), 0, 0);
        // Built on the style table of the editor that will load it, so the style numbers used here
        // mean the same there.
        RVDocument doc(body.StylePtr());
        doc.AddNL(QStringLiteral("The body of the ") + t + QStringLiteral(" template. "), 0, 0);
        if (t == QStringLiteral("Intro")) {
            // A picture and an expandable paragraph, dressed when the template loads.
            auto image = std::make_unique<TqvHotImage>();
            image->SetProperty("ImageName", QStringLiteral("logo.png"));
            image->SetProperty("Width", qlonglong(120));
            image->SetProperty("Height", qlonglong(60));
            // The -1 keeps the picture in the paragraph of the text before it; the 0 given to the
            // expandable paragraph further down starts a new one.
            doc.AddControl(QStringLiteral("logo.png"), std::move(image), -1);
            auto para = std::make_unique<TExpandablePara>();
            para->SetProperty("Caption", QStringLiteral("Details"));
            para->SetProperty("Hint", QStringLiteral("BEGIN"));
            doc.AddControl(QStringLiteral("e1"), std::move(para), 0);
        }
        body.LoadDocument(doc);
        // The third argument is the non-scrolling part, the fourth the scrolling body.
        TemplatePair::Write(settings.DirTemplates, t, top.SaveRVF(), body.SaveRVF());
    }

    TfrmVariables variables(dsV);
    ShowAndGrab(variables, prefix + QStringLiteral("-variables.png"));
    TfrmInsertVariable insert(dsV);
    ShowAndGrab(insert, prefix + QStringLiteral("-insertvariable.png"));
    TfrmTemplates templates(&dsV);
    ShowAndGrab(templates, prefix + QStringLiteral("-templates.png"));
    return 0;
}
