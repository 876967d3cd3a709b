// The contents commands as an author meets them in the real window on a copy of the Welcome
// sample: what the other views (the index tab's page lists) show after a contents entry changed.

#include "dialogs/qv_ChangeTitle.h"
#include "platform/tree/VirtualTree.h"
#include "ProjectFixture.h"
#include "WindowAnswers.h"

#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

using namespace qv;
using qv::test::Answers;

namespace {

class ContentsWindowTest : public qv::test::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        ASSERT_TRUE(QFile::exists(sample + QStringLiteral("/Welcome.mdb")));
        const QString copy = Dir() + QStringLiteral("/Welcome");
        for (QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QString target = copy + QLatin1Char('/') + QDir(sample).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(file, target));
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        project = copy + QStringLiteral("/Welcome.mdb");
        SetIni("IDE", "LastProject", project);
    }
    TfrmMain &OpenWindow()
    {
        TfrmMain &f = Create();
        f.resize(1400, 900);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(dm && dm->db.Connected() && f.vtC->TotalCount() > 0);
        f.vtC->FullExpand();
        QCoreApplication::processEvents();
        return f;
    }
    QString Sql(const QString &sql) const { return Sqlite(project, sql); }
    static PVirtualNode NodeTitled(VirtualTree *tree, const QString &text)
    {
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (tree->Text(n) == text)
                return n;
        return nullptr;
    }
    // A mouse click on the row, delivered to the window as the platform delivers it.
    static void ClickRow(VirtualTree *tree, PVirtualNode node, Qt::MouseButton button)
    {
        tree->ScrollIntoView(node);
        QCoreApplication::processEvents();
        QWidget *top = tree->window();
        QTest::mouseClick(top->windowHandle(), button, {}, tree->viewport()->mapTo(top, tree->GetDisplayRect(node).center()));
        QCoreApplication::processEvents();
    }
    static void ChooseMenuItem(const char *item)
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no context menu opened";
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(item)) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled()) << item;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << item << " is not in the menu";
    }
    static QStringList GridColumn(QTableWidget *grid, int column)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
        return out;
    }
    QString project;
};

// A page renamed from the contents menu is listed under each of its keywords by its new title,
// also under the keywords that were not made from its title (those keep their keyword).
TEST_F(ContentsWindowTest, ARenamedPageIsListedByItsNewTitleUnderEveryKeyword)
{
    TfrmMain &f = OpenWindow();
    const QString oldTitle = QStringLiteral("What a help project holds"), newTitle = QStringLiteral("Project contents");
    ASSERT_EQ(Sql(QStringLiteral("select Keyword || '|' || Title from KeysTopics where ContextString = 'project_parts'")),
              QStringLiteral("project|") + oldTitle);
    PVirtualNode page = NodeTitled(f.vtC, oldTitle);
    ASSERT_TRUE(page);
    {
        Answers answers;
        answers.dialog = [&](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmChangeTitle *>(&d);
            if (!dlg)
                return int(mrCancel);
            dlg->fldTitle->setText(newTitle);
            return int(mrOk);
        };
        ClickRow(f.vtC, page, Qt::RightButton);
        ChooseMenuItem("popContentsEdit");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmChangeTitle"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Sql(QStringLiteral("select Title from Topics where ContextString = 'project_parts'")), newTitle);
    EXPECT_EQ(Sql(QStringLiteral("select Keyword || '|' || Title from KeysTopics where ContextString = 'project_parts'")),
              QStringLiteral("project|") + newTitle)
        << "the keyword stays, the page's title follows";
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from Keys where Keyword = 'project'")), QStringLiteral("1"));

    // The index tab lists the keyword's pages by their titles.
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    QCoreApplication::processEvents();
    PVirtualNode keyword = NodeTitled(f.vtI, QStringLiteral("project"));
    ASSERT_TRUE(keyword);
    ClickRow(f.vtI, keyword, Qt::LeftButton);
    const QStringList listed = GridColumn(f.gridIndexTopicsUsed, 0);
    EXPECT_TRUE(listed.contains(newTitle)) << listed.join(u'|').toStdString();
    EXPECT_FALSE(listed.contains(oldTitle)) << listed.join(u'|').toStdString();
}

} // namespace
