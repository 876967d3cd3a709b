// The trees as an author meets them in the real window on a copy of the Welcome sample: what the
// index tab lists after a contents entry is renamed, the popups list's buttons and tab, a double
// click on a keyword, the page switches of the command line and the Translations tab's help tip.

#include "common/qv_GetResponse.h"
#include "dialogs/qv_ChangeTitle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "ProjectFixture.h"
#include "WindowAnswers.h"

#include <QApplication>
#include <QDirIterator>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTabBar>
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
    TfrmMain &OpenWindow(const QStringList &arguments = {})
    {
        TfrmMain &f = Create(arguments);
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
        QTest::mouseClick(top->windowHandle(), button, {}, tree->viewport()->mapTo(top, (tree->GetDisplayRect(node) & tree->viewport()->rect()).center()));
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
    // A click on the tab's caption, as the author switches between Contents and Popups.
    static void ClickTab(QTabWidget *tabs, QWidget *page)
    {
        QTabBar *bar = tabs->tabBar();
        QWidget *top = tabs->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(top, bar->tabRect(tabs->indexOf(page)).center()));
        QCoreApplication::processEvents();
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

// The popups list's own buttons, pressed in the window: a popup becomes the last topic of the
// contents with its index entry and the links to it lead to a topic; a new popup is added and
// deleted again, the tab captions counting along.
TEST_F(ContentsWindowTest, PopupButtonsConvertAddAndDeleteAndTheTabsCountAlong)
{
    TfrmMain &f = OpenWindow();
    ClickTab(f.pcLeft, f.tsP);
    ASSERT_EQ(f.pcLeft->currentWidget(), f.tsP);
    PVirtualNode popup = NodeTitled(f.vtP, QStringLiteral("What is a keyword?"));
    ASSERT_TRUE(popup);
    ClickRow(f.vtP, popup, Qt::LeftButton);
    ASSERT_EQ(f.I_CURRENT_POPUP_ID, Sql(QStringLiteral("select ID from Popups where ContextString = 'popup_keyword'")).toInt());
    {
        Answers answers;
        qv::test::Click(f, "btnPopupToTopic");
    }
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from Popups where ContextString = 'popup_keyword'")), QStringLiteral("0"));
    EXPECT_EQ(Sql(QStringLiteral("select PageType || '|' || ParentID || '|' || ImageIndex from Topics where ContextString = 'popup_keyword'")),
              QStringLiteral("T|0|9"));
    EXPECT_EQ(Sql(QStringLiteral("select ContextString from Topics where ParentID = 0 order by Sequence desc limit 1")),
              QStringLiteral("popup_keyword"))
        << "the new topic is the last of the top level";
    EXPECT_EQ(Sql(QStringLiteral("select group_concat(LinkType) from Links where LinkToCS = 'popup_keyword'")), QStringLiteral("T"));
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from KeysTopics where ContextString = 'popup_keyword' and Keyword = 'What is a keyword?'")),
              QStringLiteral("1"));
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from Keys where Keyword = 'What is a keyword?'")), QStringLiteral("1"));
    EXPECT_TRUE(NodeTitled(f.vtI, QStringLiteral("What is a keyword?")));
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID,
              Sql(QStringLiteral("select ID from Topics where ContextString = 'popup_keyword'")).toInt());
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (15)"));
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsP)), QStringLiteral("Popups (1)"));

    ClickTab(f.pcLeft, f.tsP);
    ASSERT_EQ(f.pcLeft->currentWidget(), f.tsP);
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmGetResponse *>(&d);
            if (!dlg)
                return int(mrCancel);
            dlg->editText->setText(QStringLiteral("Fresh tip"));
            return int(mrOk);
        };
        qv::test::Click(f, "btnAddPopup");
    }
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from Popups where Title = 'Fresh tip'")), QStringLiteral("1"));
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsP)), QStringLiteral("Popups (2)"));
    const int fresh = Sql(QStringLiteral("select ID from Popups where Title = 'Fresh tip'")).toInt();
    EXPECT_EQ(f.I_CURRENT_POPUP_ID, fresh);
    {
        Answers answers;
        answers.box = [](const MessageBoxRequest &r) { return int((r.flags & MB_TYPEMASK) == MB_OK ? IDOK : IDYES); };
        qv::test::Click(f, "btnDeletePopup");
        EXPECT_TRUE(answers.Saw(QStringLiteral("delete"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from Popups where Title = 'Fresh tip'")), QStringLiteral("0"));
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsP)), QStringLiteral("Popups (1)"));
    EXPECT_EQ(f.vtP->TotalCount(), 1);
}

// The Translations tab clicked while no translation language is loaded: the help tip says how
// to add one, at the bottom right of the screen, and its link opens the Language Manager.
TEST_F(ContentsWindowTest, TheTranslationsTabWithoutALanguageShowsTheTipWhoseLinkOpensTheLanguageManager)
{
    TfrmMain &f = OpenWindow();
    ASSERT_TRUE(f.fldTrLanguage.isEmpty());
    f.pcTranslations->setCurrentWidget(f.tsTrHelpText);
    ClickTab(f.pcMain, f.tsTranslations);
    QTRY_VERIFY(f.findChild<QFrame *>(QStringLiteral("AdvAlertWindow1")) &&
                f.findChild<QFrame *>(QStringLiteral("AdvAlertWindow1"))->isVisible());
    auto *tip = f.findChild<QFrame *>(QStringLiteral("AdvAlertWindow1"));
    auto *label = tip->findChild<QLabel *>();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->text().contains(QStringLiteral("To add a Translation Language, select the")));
    EXPECT_TRUE(label->text().contains(QStringLiteral("href=\"addnow\"")));
    const QRect area = tip->screen()->availableGeometry();
    EXPECT_GT(tip->geometry().center().x(), area.center().x());
    EXPECT_GT(tip->geometry().center().y(), area.center().y());
    {
        Answers answers;
        emit label->linkActivated(QStringLiteral("addnow"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmLanguageManager"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(tip->isVisible());
}

// A double click on a keyword of the index opens the first page that uses it, on the contents
// side of the window; the menu item does the same.
TEST_F(ContentsWindowTest, ADoubleClickOnAKeywordOpensItsFirstPage)
{
    TfrmMain &f = OpenWindow();
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    QCoreApplication::processEvents();
    PVirtualNode keyword = NodeTitled(f.vtI, QStringLiteral("conditional text"));
    ASSERT_TRUE(keyword);
    ClickRow(f.vtI, keyword, Qt::LeftButton);
    f.vtI->ScrollIntoView(keyword);
    QWidget *top = f.vtI->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, f.vtI->viewport()->mapTo(top, (f.vtI->GetDisplayRect(keyword) & f.vtI->viewport()->rect()).center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pcMain->currentWidget(), f.tsContentsTopics);
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, Sql(QStringLiteral("select ID from Topics where ContextString = 'conditions'")).toInt());
}

// A page switch of the command line whose ID names no page is ignored: no message, and the
// window shows what a start without the switch shows; an ID that names a page opens it.
TEST_F(ContentsWindowTest, APageSwitchWithAnIdOfNoPageIsIgnored)
{
    int plainTopic = -1;
    {
        TfrmMain &f = OpenWindow({project});
        plainTopic = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
        ASSERT_GT(plainTopic, 0);
    }
    struct Case {
        const char *argument;
        int topic;
        bool popups;
    } cases[] = {{"-opentopic=999", plainTopic, false}, {"-openpopup=999", plainTopic, true}, {"-opentopic=12", 12, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        Answers answers;
        TfrmMain &f = OpenWindow({project, QLatin1String(c.argument)});
        EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(u'|').toStdString();
        EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, c.topic);
        EXPECT_EQ(f.pcLeft->currentWidget() == f.tsP, c.popups);
    }
}

// A project without popups: the popups tab shows the empty-project panel instead of the
// editors, and the contents tab brings the topic back with its non-scrolling region.
TEST_F(ContentsWindowTest, ThePopupsTabOfAProjectWithoutPopupsShowsTheEmptyPanel)
{
    ASSERT_EQ(Sql(QStringLiteral("delete from Popups; select count(*) from Popups")), QStringLiteral("0"));
    TfrmMain &f = OpenWindow();
    PVirtualNode page = NodeTitled(f.vtC, QStringLiteral("Writing pages"));
    ASSERT_TRUE(page);
    ClickRow(f.vtC, page, Qt::LeftButton);
    const int topic = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
    ASSERT_EQ(topic, Sql(QStringLiteral("select ID from Topics where Title = 'Writing pages'")).toInt());
    ASSERT_TRUE(f.pnlRvEdits->isVisible());
    auto *empty = qobject_cast<QWidget *>(f.Control(QStringLiteral("pnlNoTopicsYet")));
    ASSERT_TRUE(empty);
    ClickTab(f.pcLeft, f.tsP);
    ASSERT_EQ(f.pcLeft->currentWidget(), f.tsP);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(f.pnlRvEdits->isVisible());
    ClickTab(f.pcLeft, f.tsC);
    ASSERT_EQ(f.pcLeft->currentWidget(), f.tsC);
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(f.pnlRvEdits->isVisible());
    EXPECT_TRUE(f.rvNonscroll->isVisible());
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, topic);
}

} // namespace
