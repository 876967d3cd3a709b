// After an import's page walk the page left in the editor is laid out once, at the width the
// author sees: with the vertical scroll bar when the page is long, without it when short, and
// the scroll bar back to showing itself as needed.

#include "ProjectFixture.h"
#include "data/qv_dm.h"
#include "import/qv_ImportHtmlHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

using namespace qv;

namespace {

class ImportQuietLayoutTest : public qv::test::ProjectTest {
protected:
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An HTML Help project of one page of `rows` table rows, imported from the menu.
    void ImportPage(TfrmMain &f, const QString &name, int rows)
    {
        const QString folder = Dir() + QLatin1Char('/') + name;
        QByteArray body = "<html><body><h1>Reference</h1><table>";
        for (int i = 0; i < rows; ++i)
            body += "<tr><td><a href=\"page.htm\">Member" + QByteArray::number(i) + "</a></td><td>procedure</td></tr>";
        Write(folder + QStringLiteral("/page.htm"), body + "</table></body></html>");
        Write(folder + QStringLiteral("/c.hhc"), "<HTML><BODY>\n<UL>\n<LI> <OBJECT type=\"text/sitemap\">\n"
                                                 "<param name=\"Name\" value=\"Page\">\n<param name=\"Local\" value=\"page.htm\">\n"
                                                 "</OBJECT>\n</UL>\n</BODY></HTML>\n");
        Write(folder + QStringLiteral("/p.hhp"), "[OPTIONS]\r\nCompiled file=" + name.toLatin1() +
                                                     ".chm\r\nContents file=c.hhc\r\nTitle=T\r\n\r\n[FILES]\r\npage.htm\r\n");
        qv::test::AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmImportHtmlHelp"), [&](QDialog &d) {
            auto &w = dynamic_cast<TfrmImportHtmlHelp &>(d);
            w.ChooseHhp(folder + QStringLiteral("/p.hhp"));
            w.btnNext->click();
            w.NewProject->fldProjectDir->setText(folder + QStringLiteral("/made"));
            w.btnNext->click();
            return w.result();
        });
        answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
        f.findChild<QAction *>(QStringLiteral("mnuImportCHMHtmlHelpProject"))->trigger();
        QCoreApplication::processEvents();
    }
};

TEST_F(ImportQuietLayoutTest, LongAndShortPagesAreLaidOutAtTheWidthShown)
{
    TfrmMain &f = CreateShown();
    struct Case {
        const char *name;
        int rows;
        bool bar;
    };
    for (const Case &c : {Case{"long", 400, true}, Case{"short", 2, false}}) {
        SCOPED_TRACE(c.name);
        ImportPage(f, QLatin1String(c.name), c.rows);
        ASSERT_TRUE(dm->CurrentProjectFile().endsWith(QLatin1String(c.name) + QStringLiteral(".mdb")));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        RichViewEdit &ed = *f.rvScroll;
        EXPECT_EQ(ed.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(ed.verticalScrollBar()->isVisible(), c.bar);
        EXPECT_EQ(qRound(ed.document()->pageSize().width()), ed.viewport()->width());
    }
}

} // namespace
