// Shows the tag editor, the paragraph dialog and the style gallery as real windows and saves
// a picture of each into the folder given as the argument. Not run by ctest.

#include "dialogs/qv_ParagraphProperties.h"
#include "dialogs/qv_StyleGallery.h"

#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include "dialogs/qv_TagEditor.h"

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

using namespace qv;

namespace {

// Renders dialogs to PNG files that a person can look at. main fills each dialog with sample data
// and passes it to Shoot, which shows it without a modal loop, lets it paint, grabs it and hides
// it again. The gallery part needs a second argument, a source folder, since its database is cut
// from the SQL scripts found there. One gallery object serves its four pictures, so each step
// starts from the state the previous one left.
void Shoot(QWidget &w, const QString &file)
{
    w.show();
    // No event loop runs here, so show, layout and paint events are handled by hand. Handling one
    // event can post another, hence several rounds before the grab.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    w.grab().save(file);
    w.hide();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    // Without a second argument this stays empty and the gallery block below is skipped, while the
    // other pictures are still saved.
    const QString src = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    THHTagFields f;
    f.Topics = {{QStringLiteral("Introduction"), QStringLiteral("intro.html"), QString()},
                {QStringLiteral("Web site"), QStringLiteral("web.html"), QStringLiteral("http://example.org/")}};
    TfrmTagEditor tags;
    tags.OpenExisting(THHKind::RelatedTopics, THtmlHelpTag::Compose(THHKind::RelatedTopics, f, THHTagSettings()));
    Shoot(tags, out + QStringLiteral("/tag-related.png"));
    TfrmTagEditor sc;
    sc.OpenNew(THHKind::ShortCut);
    Shoot(sc, out + QStringLiteral("/tag-shortcut.png"));
    TfrmTagEditor free;
    // The text is composed as an Index tag from the same fields as above but opened under the kind
    // Tag, so this picture differs from the first in both text and kind.
    free.OpenExisting(THHKind::Tag, THtmlHelpTag::Compose(THHKind::Index, f, THHTagSettings()));
    Shoot(free, out + QStringLiteral("/tag-free.png"));

    TfrmParagraphProperties para;
    RVParaStyle ps;
    ps.FirstIndent = -20;
    ps.BorderStyle = rvbSingle;
    ps.BackgroundColor = 0xCCFFFF;
    para.LoadFromStyle(ps);
    Shoot(para, out + QStringLiteral("/paragraph.png"));

    if (!src.isEmpty()) {
        Connection db;
        db.Open(out + QStringLiteral("/demo.qvdb"), OpenMode::Create);
        QFile s(src + QStringLiteral("/resources/schema/ProjectDatabase.sql"));
        QFile r(src + QStringLiteral("/resources/schema/ProjectDatabaseRows.sql"));
        if (s.open(QIODevice::ReadOnly) && r.open(QIODevice::ReadOnly)) {
            const QString schema = QString::fromUtf8(s.readAll());
            const QString rows = QString::fromUtf8(r.readAll());
            const qsizetype a = schema.indexOf(QStringLiteral("CREATE TABLE Styles"));
            // Cuts a single statement out of the schema. With the table at 100 and the first ");"
            // after it at 400, the length is 400 + 2 - 100 = 302, the 2 taking in the ");" itself.
            // The column list must therefore contain no ");" of its own.
            db.ExecuteScript(schema.mid(a, schema.indexOf(QStringLiteral(");"), a) + 2 - a));
            const qsizetype b = rows.indexOf(QStringLiteral("INSERT INTO Styles"));
            // 29 is the length of the text searched for, so the slice ends just behind its
            // semicolon. Change the two together.
            const qsizetype e = rows.indexOf(QStringLiteral("WHERE StyleName = 'Centered';"), b) + 29;
            db.ExecuteScript(rows.mid(b, e - b));
            DataSet ds(&db);
            ds.SetCommandText(QStringLiteral("select * from Styles order by StyleType, StyleName"));
            ds.Open();
            QStringList ids;
            TfrmStyleGallery g(ds, ids);
            g.LoadVStylesTree();
            Shoot(g, out + QStringLiteral("/gallery-text.png"));
            g.FocusStyle(6);
            Shoot(g, out + QStringLiteral("/gallery-para.png"));
            // click() emits the button's signals as a mouse click would, so connected handlers
            // run. The page is switched only afterwards, and the background picture is taken with
            // these border settings still made.
            g.btnBorderType[1]->click();
            g.fldBorderWidth->setValue(2);
            g.gridColorClick(36);
            g.pcStyles->setCurrentWidget(g.tsBorder);
            Shoot(g, out + QStringLiteral("/gallery-border.png"));
            g.pcStyles->setCurrentWidget(g.tsBackground);
            Shoot(g, out + QStringLiteral("/gallery-background.png"));
        }
    }
    return 0;
}
