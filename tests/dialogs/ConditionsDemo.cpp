// Shows the conditions, expandable-paragraph and anchor dialogs as real windows and saves a
// picture of each: conditions-demo <folder>. Not run by ctest.

#include "dialogs/qv_Bookmarks.h"
#include "dialogs/qv_Conditions.h"
#include "dialogs/qv_ExpandableParagraph.h"

#include "common/qv_UITexts.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RichViewEdit.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace qv;

static void Shot(QWidget &w, const QString &file)
{
    w.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    w.grab().save(file);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    LoadUILanguage(QStringLiteral("English"));
    QTemporaryDir dir;
    Connection db;
    db.Open(dir.path() + QStringLiteral("/p.db"), OpenMode::Create);
    db.Execute(QStringLiteral("CREATE TABLE Conditions (Condition TEXT(25) COLLATE NOCASE, Use BOOLEAN DEFAULT 0, "
                              "Color INTEGER, Notes BLOB, ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "ParentID INTEGER DEFAULT 0, FontColor INTEGER)"));
    db.Execute(QStringLiteral("INSERT INTO Conditions (Condition, Use, Color, FontColor) VALUES "
                              "('Alpha', 1, 10092543, 0), ('Beta', 0, 65280, 128), ('Gamma', 1, 16711680, 16777215)"));
    DataSet ds(&db);
    {
        TfrmConditions f(ds);
        f.FormShow();
        f.vtCon->setCurrentItem(f.vtCon->topLevelItem(1));
        f.rvNotes->InsertText(QStringLiteral("Notes for the beta build"));
        Shot(f, out + QStringLiteral("/conditions.png"));
    }
    {
        TfrmExpandableParagraph f;
        f.ImagesFolder = QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + QStringLiteral("/resources/templates/Images");
        f.FormShow();
        f.listImages->setCurrentRow(16);
        Shot(f, out + QStringLiteral("/expandable.png"));
    }
    {
        TfrmBookmarks f(TAnchorDialogEnv{dir.path() + QStringLiteral("/HelpSettings.ini"), [] { return qint64(7); }});
        f.ExistingAnchors = {QStringLiteral("beta"), QStringLiteral("Alpha [12]"), QStringLiteral("My Anchor [5]")};
        f.LoadVTree();
        f.btnAdvancedClick();
        Shot(f, out + QStringLiteral("/anchors.png"));
    }
    return 0;
}
