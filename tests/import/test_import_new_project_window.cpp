// A project made by an import takes its own title for its help window "Main", not the title
// of the project that was open before: two HTML Help imports one after the other from the
// menu command in the shown window.

#include "ProjectFixture.h"
#include "WindowAnswers.h"
#include "data/qv_dm.h"
#include "import/qv_ImportHtmlHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using namespace qv;

namespace {

class ImportNewProjectWindowTest : public qv::test::ProjectTest {
protected:
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString WriteSource(const QString &folder, const QByteArray &name, const QByteArray &title)
    {
        Write(folder + QStringLiteral("/page.htm"), "<html><body><p>Text of " + title + "</p></body></html>");
        Write(folder + QStringLiteral("/c.hhc"), "<HTML><BODY>\n<UL>\n<LI> <OBJECT type=\"text/sitemap\">\n"
                                                 "<param name=\"Name\" value=\"Page\">\n<param name=\"Local\" value=\"page.htm\">\n"
                                                 "</OBJECT>\n</UL>\n</BODY></HTML>\n");
        const QString hhp = folder + QStringLiteral("/p.hhp");
        Write(hhp, "[OPTIONS]\r\nCompiled file=" + name + ".chm\r\nContents file=c.hhc\r\nTitle=" + title + "\r\n\r\n[FILES]\r\npage.htm\r\n");
        return hhp;
    }
    // What the window shows behind the box that ends the import: the titles of its contents
    // tree, and whether the tree and the window are painted (not held in an update).
    struct TBehindTheBox {
        QStringList titles;
        bool painted = false;
    };
    void Import(TfrmMain &f, const QString &hhp, const QString &folder, TBehindTheBox *behind = nullptr)
    {
        qv::test::AnswererScope answers;
        answers->ExpectDialog(QStringLiteral("TfrmImportHtmlHelp"), [&](QDialog &d) {
            auto &w = dynamic_cast<TfrmImportHtmlHelp &>(d);
            w.ChooseHhp(hhp);
            w.btnNext->click();
            w.NewProject->fldProjectDir->setText(folder);
            w.btnNext->click();
            return w.result();
        });
        answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
        const MessageBoxHook answer = CurrentMessageBoxHook();
        SetMessageBoxHook([&](const MessageBoxRequest &r) {
            if (behind) {
                for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
                    behind->titles << f.vtC->GetNodeData<TPageNodeData>(n)->Title;
                behind->painted = f.updatesEnabled() && f.vtC->updatesEnabled() && !f.vtC->IsUpdating();
            }
            return answer(r);
        });
        f.findChild<QAction *>(QStringLiteral("mnuImportCHMHtmlHelpProject"))->trigger();
        SetMessageBoxHook(answer);
        QCoreApplication::processEvents();
    }
    static QStringList MainTitles()
    {
        QStringList titles;
        DataSet &w = dm->dsW;
        w.Refresh();
        for (w.First(); !w.Eof(); w.Next())
            if (w.FieldByName(u"Name").AsString() == u"Main")
                titles << w.FieldByName(u"Title").AsString();
        return titles;
    }
};

TEST_F(ImportNewProjectWindowTest, EachImportedProjectTitlesItsMainWindowItself)
{
    TfrmMain &f = CreateShown();
    Import(f, WriteSource(Dir() + QStringLiteral("/first"), "First", "First Manual"), Dir() + QStringLiteral("/made1"));
    ASSERT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made1/First.mdb"));
    EXPECT_EQ(MainTitles(), QStringList{QStringLiteral("First Manual")});
    Import(f, WriteSource(Dir() + QStringLiteral("/second"), "Second", "Second Manual"), Dir() + QStringLiteral("/made2"));
    ASSERT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made2/Second.mdb"));
    EXPECT_EQ(MainTitles(), QStringList{QStringLiteral("Second Manual")});
}

// The box that tells of the finished import stands over the imported project: the contents
// tree shows its pages (not those of the project open before), painted.
TEST_F(ImportNewProjectWindowTest, TheFinishedImportsBoxStandsOverTheImportedProject)
{
    TfrmMain &f = CreateShown();
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (1, 0, 1, 'T', 'Before', 'before')"));
    f.LoadVContentsTree();
    TBehindTheBox behind;
    Import(f, WriteSource(Dir() + QStringLiteral("/src"), "Made", "Made Manual"), Dir() + QStringLiteral("/made"), &behind);
    ASSERT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made/Made.mdb"));
    EXPECT_EQ(behind.titles, QStringList{QStringLiteral("Page")});
    EXPECT_TRUE(behind.painted);
}

// An import made while the navigation view shows: the author is shown the imported project's
// contents tree, and the navigation view's button then lists the imported pages, not nothing.
TEST_F(ImportNewProjectWindowTest, TheNavigationViewListsTheImportedProjectsPages)
{
    TfrmMain &f = CreateShown();
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (1, 0, 1, 'T', 'Before', 'before')"));
    f.LoadVContentsTree();
    const auto navTitles = [&f] {
        QStringList titles;
        for (PVirtualNode n = f.vtNav->GetFirst(); n; n = f.vtNav->GetNext(n))
            titles << f.vtNav->GetNodeData<TPageNodeData>(n)->Title;
        return titles;
    };
    qv::test::Click(f, "btnNavView");
    ASSERT_TRUE(f.vtNav->isVisible());
    ASSERT_EQ(navTitles(), QStringList{QStringLiteral("Before")});

    Import(f, WriteSource(Dir() + QStringLiteral("/src"), "Made", "Made Manual"), Dir() + QStringLiteral("/made"));
    ASSERT_EQ(dm->CurrentProjectFile(), Dir() + QStringLiteral("/made/Made.mdb"));
    EXPECT_TRUE(f.vtC->isVisible());
    EXPECT_FALSE(f.vtNav->isVisible());
    qv::test::Click(f, "btnNavView");
    EXPECT_TRUE(f.vtNav->isVisible());
    EXPECT_EQ(navTitles(), QStringList{QStringLiteral("Page")});
}

} // namespace
