// The contents trees and the page editor as an author uses them, in the real window on a copy
// of the Welcome sample made as `cp -r` makes one (every file dated now): right clicks on the
// trees and their menus, formatting of selected table cells, typing after a link, Begin IF
// and undo, the empty-project notice, and stepping through the pages.

#include "common/qv_GetResponse.h"
#include "dialogs/qv_AddTopic.h"
#include "dialogs/qv_ChangeTitle.h"
#include "dialogs/qv_EditKeyword.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RVTextMapping.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "ProjectFixture.h"
#include "WindowAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTextTable>
#include <QToolButton>

using namespace qv;
using qv::test::Answers;

namespace {

QVariant Value(const QString &sql)
{
    DataSet q(&dm->db);
    q.SetCommandText(sql);
    q.Open();
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}

class AuthorWindow : public qv::test::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // A copy as cp -r, an unpacked archive or a checkout makes it: the files are dated now.
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        ASSERT_TRUE(QFile::exists(sample + QStringLiteral("/Welcome.mdb")));
        const QString copy = Dir() + QStringLiteral("/Welcome");
        for (QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QString target = copy + QLatin1Char('/') + QDir(sample).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(file, target));
            QFile t(target);
            t.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ASSERT_TRUE(t.open(QIODevice::ReadWrite));
            ASSERT_TRUE(t.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
        }
        project = copy + QStringLiteral("/Welcome.mdb");
        SetIni("IDE", "LastProject", project);
    }
    TfrmMain &Open()
    {
        TfrmMain &f = Create();
        f.resize(1400, 900);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(dm && dm->db.Connected() && f.vtC->TotalCount() > 0);
        f.BO_SAVE_WITHOUT_ASKING = false;
        f.SaveAllWithoutAsking = false;
        f.vtC->FullExpand();
        QCoreApplication::processEvents();
        return f;
    }
    static PVirtualNode Titled(VirtualTree *tree, const QString &title)
    {
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (const TPageNodeData *r = tree->GetNodeData<TPageNodeData>(n); r && r->Title == title)
                return n;
        return nullptr;
    }
    static int IdOf(VirtualTree *tree, PVirtualNode node) { return tree->GetNodeData<TPageNodeData>(node)->TableID; }
    static void Press(VirtualTree *tree, PVirtualNode node, Qt::MouseButton button)
    {
        tree->ScrollIntoView(node);
        QCoreApplication::processEvents();
        // Through the window, as the platform delivers a click: a right click brings the
        // context menu event with it. On the part of the row the narrow pane shows.
        QWidget *top = tree->window();
        QTest::mouseClick(top->windowHandle(), button, {}, tree->viewport()->mapTo(top, (tree->GetDisplayRect(node) & tree->viewport()->rect()).center()));
        QCoreApplication::processEvents();
    }
    // The item of the context menu that the right click opened, clicked with the mouse.
    static void ChooseFromMenu(const char *item)
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no context menu opened";
        QAction *action = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(item))
                action = a;
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QCoreApplication::processEvents();
    }
    static void CloseMenu()
    {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        QCoreApplication::processEvents();
    }
    QString project;
};

// Each view's context menu acts on the row the right click was on, not on the page open, and
// the questions that delete name the page.
TEST_F(AuthorWindow, ARightClickSelectsTheRowAndItsMenuActsOnIt)
{
    TfrmMain &f = Open();
    PVirtualNode open = f.vtC->GetFirstChild(f.vtC->GetFirst());
    ASSERT_TRUE(open);
    Press(f.vtC, open, Qt::LeftButton);
    const int openId = IdOf(f.vtC, open);
    const QString openTitle = Value(QStringLiteral("select Title from Topics where ID = %1").arg(openId)).toString();
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, openId);

    PVirtualNode other = Titled(f.vtC, QStringLiteral("Writing pages"));
    ASSERT_TRUE(other);
    const int otherId = IdOf(f.vtC, other);
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmChangeTitle *>(&d);
            if (!dlg)
                return int(mrCancel);
            dlg->fldTitle->setText(QStringLiteral("Writing pages well"));
            return int(mrOk);
        };
        Press(f.vtC, other, Qt::RightButton);
        EXPECT_EQ(f.vtC->FocusedNode(), other);
        EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, otherId) << "the row clicked is the page open";
        ChooseFromMenu("popContentsEdit");
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmChangeTitle"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("select Title from Topics where ID = %1").arg(otherId)).toString(), QStringLiteral("Writing pages well"));
    EXPECT_EQ(Value(QStringLiteral("select Title from Topics where ID = %1").arg(openId)).toString(), openTitle);

    // Delete from the menu of another row: the question names that page; No keeps it.
    PVirtualNode third = Titled(f.vtC, QStringLiteral("Conditional text"));
    ASSERT_TRUE(third);
    {
        Answers answers;
        answers.box = [](const MessageBoxRequest &) { return int(IDNO); };
        Press(f.vtC, third, Qt::RightButton);
        ChooseFromMenu("mnuPopDeletethisContentsentry");
        ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'|').toStdString();
        EXPECT_TRUE(answers.seen[0].contains(QStringLiteral("\u201CConditional text\u201D"))) << answers.seen[0].toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where Title = 'Conditional text'")).toInt(), 1);

    // The author keeps the page being left (Cancel to the save question): the row clicked is
    // not selected, and no menu opens over it.
    {
        const PVirtualNode before = f.vtC->FocusedNode();
        f.rvScroll->setFocus();
        QTest::keyClicks(f.rvScroll, QStringLiteral("typed"));
        ASSERT_TRUE(f.BO_RV_MODIFIED);
        Answers answers;
        Press(f.vtC, open, Qt::RightButton);
        EXPECT_TRUE(answers.Saw(QStringLiteral("frmSave"))) << answers.seen.join(u'|').toStdString();
        EXPECT_EQ(f.vtC->FocusedNode(), before);
        EXPECT_FALSE(QApplication::activePopupWidget()) << "a menu opened over a row that is not selected";
        CloseMenu();
        f.rvScroll->undo();
        f.BO_RV_MODIFIED = false;
        f.rvScroll->SetModified(false);
    }

    // The navigation list.
    f.btnNavViewClick();
    ASSERT_TRUE(f.vtNav->isVisible());
    PVirtualNode nav = Titled(f.vtNav, openTitle);
    ASSERT_TRUE(nav);
    Press(f.vtNav, nav, Qt::RightButton);
    EXPECT_EQ(f.vtNav->FocusedNode(), nav);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, openId);
    CloseMenu();
    f.ShowNavigationView(false);

    // The popups list: Edit Title renames the popup clicked.
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    QCoreApplication::processEvents();
    ASSERT_GE(f.vtP->TotalCount(), 2);
    Press(f.vtP, f.vtP->GetFirst(), Qt::LeftButton);
    PVirtualNode popup = f.vtP->GetNext(f.vtP->GetFirst());
    const int popupId = IdOf(f.vtP, popup), firstPopupId = IdOf(f.vtP, f.vtP->GetFirst());
    const QString firstPopupTitle = Value(QStringLiteral("select Title from Popups where ID = %1").arg(firstPopupId)).toString();
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmGetResponse *>(&d);
            if (!dlg)
                return int(mrCancel);
            dlg->editText->setText(QStringLiteral("Renamed popup"));
            return int(mrOk);
        };
        Press(f.vtP, popup, Qt::RightButton);
        EXPECT_EQ(f.I_CURRENT_POPUP_ID, popupId);
        ChooseFromMenu("popPopupEditTitle");
    }
    EXPECT_EQ(Value(QStringLiteral("select Title from Popups where ID = %1").arg(popupId)).toString(), QStringLiteral("Renamed popup"));
    EXPECT_EQ(Value(QStringLiteral("select Title from Popups where ID = %1").arg(firstPopupId)).toString(), firstPopupTitle);

    // The index: Edit Keyword renames the keyword clicked.
    ASSERT_TRUE(f.ChangeLeftTab(f.tsC));
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    QCoreApplication::processEvents();
    PVirtualNode firstKey = f.vtI->GetFirst();
    ASSERT_TRUE(firstKey && f.vtI->GetNext(firstKey));
    Press(f.vtI, firstKey, Qt::LeftButton);
    PVirtualNode key = f.vtI->GetNext(f.vtI->GetNext(firstKey));
    const QString keyword = f.vtI->Text(key), firstKeyword = f.vtI->Text(firstKey);
    {
        Answers answers;
        QString asked;
        answers.dialog = [&asked](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmEditKeyword *>(&d);
            if (!dlg)
                return int(mrCancel);
            asked = dlg->labCurrent->text();
            dlg->fldKeyword->setText(QStringLiteral("renamed keyword"));
            return int(mrOk);
        };
        Press(f.vtI, key, Qt::RightButton);
        ChooseFromMenu("mnuPopEditKeyword");
        EXPECT_EQ(asked, keyword);
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = 'renamed keyword'")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = '%1'").arg(firstKeyword)).toInt(), 1);
}

// A copy made without the files' dates: stepping through every page with Next asks nothing,
// and Save All then stores nothing, the pictures keeping the size the pages give them.
TEST_F(AuthorWindow, ACopyWithoutFileDatesMarksNoPictureChanged)
{
    TfrmMain &f = Open();
    const auto rows = [] {
        QStringList out;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select ID, RV, RVNonscroll, Properties from Topics order by ID"));
        q.Open();
        for (; !q.Eof(); q.Next())
            out << q.Fields(0).AsString() + QLatin1Char(':') +
                       QString::fromLatin1(QCryptographicHash::hash(q.Fields(1).AsBytes() + q.Fields(2).AsBytes() + q.Fields(3).AsBytes(),
                                                                    QCryptographicHash::Sha1).toHex());
        return out;
    };
    const QStringList before = rows();
    PVirtualNode first = f.vtC->GetFirst();
    Press(f.vtC, first, Qt::LeftButton);
    Answers answers;
    int pictures = 0, steps = 0;
    for (;;) {
        const PVirtualNode at = f.vtC->FocusedNode();
        for (int i = 0; i < f.rvScroll->ItemCount(); ++i)
            if (RVControl *c = f.rvScroll->GetItemControl(i); c && c->ClassName() == QLatin1String("TqvHotImage")) {
                ++pictures;
                EXPECT_EQ(c->IntProp(QStringLiteral("Width")), 240);
                EXPECT_EQ(c->IntProp(QStringLiteral("Height")), 80);
            }
        EXPECT_FALSE(f.BO_RV_MODIFIED) << "page " << f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
        QTest::keyClick(&f, Qt::Key_F11);
        QCoreApplication::processEvents();
        if (f.vtC->FocusedNode() == at)
            break;
        ++steps;
    }
    EXPECT_EQ(steps, f.vtC->TotalCount() - 1) << "Next went through every entry";
    EXPECT_GE(pictures, 2);
    qv::test::Click(f, "btnSaveProject");
    EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(u'|').toStdString();
    EXPECT_EQ(rows(), before);
}

// A page without text of its own shows its own notice, with its texts, in place of the
// editors: a heading, an external page (its box on the HtmlHelp tab ticked), a merge entry
// (Insert > Merge Another Contents); the notice of the page shown before goes.
TEST_F(AuthorWindow, EachPageWithoutTextOfItsOwnShowsItsOwnNotice)
{
    TfrmMain &f = Open();
    PVirtualNode external = Titled(f.vtC, QStringLiteral("Writing pages"));
    ASSERT_TRUE(external);
    Press(f.vtC, external, Qt::LeftButton);
    ASSERT_TRUE(f.pnlRvEdits->isVisible());
    auto *box = f.findChild<QAbstractButton *>(QStringLiteral("grpPPExternal"));
    ASSERT_TRUE(box);
    box->click();
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            auto *prompt = dynamic_cast<TfrmGetResponse *>(&d);
            if (!prompt)
                return int(mrCancel);
            prompt->editText->setText(QStringLiteral("other.chm::/other.hhc"));
            return int(mrOk);
        };
        qv::test::Click(f, "mnuInsertMerge");
    }
    PVirtualNode merge = Titled(f.vtC, QStringLiteral("other.chm::/other.hhc"));
    ASSERT_TRUE(merge);
    const struct {
        PVirtualNode node;
        const char *panel;
        QStringList texts; // of the labels of the panel, in order
    } cases[] = {
        {f.vtC->GetFirst(), "pnlNoticeHeading",
         {QStringLiteral("Heading"),
          QStringLiteral("This Heading has no text of its own. To give it a page of its own, click Make This Heading Editable.")}},
        {merge, "pnlNoticeMerge",
         {QStringLiteral("This entry merges another Contents file"),
          QStringLiteral("When the help is compiled, the contents file named in its title is merged in at this place, so there "
                         "is no text to edit here.")}},
        {external, "pnlNoticeExternal",
         {QStringLiteral("This page is an External File"),
          QStringLiteral("Its content comes from the file named on the HtmlHelp tab of the page properties, so there is no "
                         "text to edit here.")}},
        {f.vtC->GetFirst(), "pnlNoticeHeading", {}},
    };
    for (const auto &c : cases) {
        Press(f.vtC, c.node, Qt::LeftButton);
        for (const char *panel : {"pnlNoticeHeading", "pnlNoticeMerge", "pnlNoticeExternal"}) {
            auto *w = qobject_cast<QWidget *>(f.Control(QLatin1String(panel)));
            ASSERT_TRUE(w) << panel;
            EXPECT_EQ(w->isVisible(), qstrcmp(panel, c.panel) == 0) << "showing " << c.panel << ": " << panel;
        }
        EXPECT_FALSE(f.pnlRvEdits->isVisible()) << c.panel;
        if (c.texts.isEmpty())
            continue;
        QStringList shown;
        for (QLabel *l : qobject_cast<QWidget *>(f.Control(QLatin1String(c.panel)))->findChildren<QLabel *>())
            if (l->isVisible())
                shown << l->text();
        EXPECT_EQ(shown, c.texts) << c.panel;
    }
}

// A click on a link in the page with Ctrl held follows it (the status line says "You can press
// Ctrl + Click to go to:"); a click without Ctrl only places the caret. Followed so, a link
// to a page records the page left in the history and leaves the navigation view shown; a
// link to a popup opens the popup and records nothing.
TEST_F(AuthorWindow, ACtrlClickOnALinkFollowsIt)
{
    TfrmMain &f = Open();
    PVirtualNode links = Titled(f.vtC, QStringLiteral("Links between pages"));
    PVirtualNode target = Titled(f.vtC, QStringLiteral("The main window"));
    ASSERT_TRUE(links && target);
    const auto clickLink = [&f](const char *linkID, Qt::KeyboardModifiers keys) {
        RichViewEdit &ed = *f.rvScroll;
        int item = -1;
        for (int i = 0; i < ed.ItemCount() && item < 0; ++i)
            if (ed.GetItemTag(i) == QLatin1String(linkID))
                item = i;
        ASSERT_GE(item, 0) << "no link " << linkID << " on the page";
        ed.SetCaret(item, ed.GetOffsBeforeItem(item) + 1);
        QTest::mouseClick(ed.viewport(), Qt::LeftButton, keys, ed.cursorRect().center());
        QCoreApplication::processEvents();
    };
    Press(f.vtC, links, Qt::LeftButton);
    const int linksId = IdOf(f.vtC, links);
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, linksId);
    f.ResetNavigationHistory();

    clickLink("4", Qt::NoModifier);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, linksId) << "a plain click follows nothing";

    qv::test::Click(f, "btnNavView");
    ASSERT_TRUE(f.NavigationViewShown());
    clickLink("4", Qt::ControlModifier);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, IdOf(f.vtC, target));
    EXPECT_TRUE(f.NavigationViewShown());
    EXPECT_EQ(f.mnuPopNavBack[0]->text(), QStringLiteral("Links between pages"));
    EXPECT_EQ(f.mnuPopNavBack[0]->data().toInt(), linksId);

    qv::test::Click(f, "btnContentsTreeView");
    Press(f.vtC, links, Qt::LeftButton);
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, linksId);
    clickLink("5", Qt::ControlModifier);
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsP);
    ASSERT_TRUE(f.vtP->FocusedNode());
    EXPECT_EQ(f.vtP->GetNodeData<TPageNodeData>(f.vtP->FocusedNode())->Title, QStringLiteral("What is a context string?"));
    EXPECT_FALSE(f.mnuPopNavBack[1]->isVisible()) << "a popup reached by Ctrl+click is not recorded";
}

// A new project, and a project whose last page was deleted, show the empty-project notice in
// place of the previous page; its picture and its texts add the first page.
TEST_F(AuthorWindow, AProjectWithoutPagesShowsTheEmptyProjectNotice)
{
    TfrmMain &f = Open();
    // The previous project shows a heading's notice.
    Press(f.vtC, f.vtC->GetFirst(), Qt::LeftButton);
    ASSERT_TRUE(f.pnlNoticeHeading->isVisible());
    auto *panel = qobject_cast<QWidget *>(f.Control(QStringLiteral("pnlNoTopicsYet")));
    auto *picture = qobject_cast<QToolButton *>(f.Control(QStringLiteral("Image11")));
    auto *label = qobject_cast<QLabel *>(f.Control(QStringLiteral("labClickAddTopicBtn")));
    ASSERT_TRUE(panel && picture && label);
    const QString folder = Dir() + QStringLiteral("/Manual");
    {
        Answers answers;
        answers.dialog = [&](QDialog &d) { return d.objectName() == QLatin1String("frmNewProject") ? FillNewProject(QStringLiteral("Manual"), folder)(d) : int(mrCancel); };
        qv::test::Click(f, "mnuFileNewProject");
        ASSERT_EQ(dm->CurrentProjectFile(), folder + QStringLiteral("/Manual.mdb")) << answers.seen.join(u'|').toStdString();
    }
    QCoreApplication::processEvents();
    const auto showsNotice = [&] {
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(f.pnlNoticeHeading->isVisible()) << "the previous project's heading notice";
        EXPECT_FALSE(f.pnlRvEdits->isVisible());
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QStringLiteral("Click the Add Topic button to add your first page"));
        EXPECT_TRUE(f.rvScroll->toPlainText().isEmpty() && f.rvNonscroll->toPlainText().isEmpty());
    };
    showsNotice();
    // The picture adds a page.
    const auto addFrom = [&](QWidget *control, const QString &title) {
        Answers answers;
        answers.dialog = [&](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmAddTopic *>(&d);
            if (!dlg)
                return int(mrCancel);
            dlg->btnTopic->setChecked(true);
            dlg->btnHeading->setChecked(false);
            dlg->fldTitle->setText(title);
            return int(mrOk);
        };
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmAddTopic"))) << answers.seen.join(u'|').toStdString();
    };
    addFrom(picture, QStringLiteral("First page"));
    ASSERT_EQ(f.vtC->TotalCount(), 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(f.pnlRvEdits->isVisible());
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, IdOf(f.vtC, f.vtC->GetFirst()));

    // The last page deleted: the notice again, and its text adds a page too.
    {
        Answers answers;
        answers.box = [](const MessageBoxRequest &) { return int(IDYES); };
        qv::test::Click(f, "btnContentsDelete");
    }
    ASSERT_EQ(f.vtC->TotalCount(), 0);
    showsNotice();
    addFrom(label, QStringLiteral("Second first page"));
    EXPECT_EQ(f.vtC->TotalCount(), 1);
    EXPECT_FALSE(panel->isVisible());
}

// Table > Select > Rows, Columns or Table, then bold (the key), italic (the button), a font (the
// font box) and a colour: every selected cell takes each, the others none; text typed below
// the table afterwards is plain.
TEST_F(AuthorWindow, FormattingReachesEverySelectedTableCell)
{
    TfrmMain &f = Open();
    Press(f.vtC, Titled(f.vtC, QStringLiteral("Writing pages")), Qt::LeftButton);
    RichViewEdit &ed = *f.rvScroll;
    ed.setFocus();
    f.rvActions->ChooseColor = [](int, int &chosen) {
        chosen = kColorRed;
        return true;
    };
    const auto trigger = [&f](const char *name) {
        for (QMenu *menu : f.findChildren<QMenu *>())
            emit menu->aboutToShow();
        QAction *a = f.Action(QLatin1String(name));
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
        QCoreApplication::processEvents();
    };
    const RVTextStyle plain = ed.Style().TextStyles[ed.CurTextStyleNo()];
    const int otherFont = f.cmbFont->findText(plain.FontName == QLatin1String("Liberation Serif") ? QStringLiteral("Liberation Sans")
                                                                                                 : QStringLiteral("Liberation Serif"));
    ASSERT_GE(otherFont, 0);
    const QString font = f.cmbFont->itemText(otherFont);
    struct Case {
        const char *select;
        std::function<bool(int, int)> selected; // row, column
    };
    const Case cases[] = {
        {"mnuSelectRows", [](int r, int) { return r == 1; }},
        {"mnuSelectColumns", [](int, int c) { return c == 2; }},
        {"mnuSelectTable", [](int, int) { return true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.select);
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&ed, Qt::Key_Return);
        ASSERT_TRUE(InsertTableAtCaret(ed, 3, 3));
        QTextTable *table = ed.textCursor().currentTable();
        ASSERT_TRUE(table);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                ed.setTextCursor(table->cellAt(r, col).firstCursorPosition());
                QTest::keyClicks(&ed, QStringLiteral("cell %1%2").arg(r).arg(col));
            }
        ed.setTextCursor(table->cellAt(1, 2).firstCursorPosition());
        trigger(c.select);
        ASSERT_TRUE(ed.textCursor().hasSelection());
        QTest::keyClick(&ed, Qt::Key_B, Qt::ControlModifier);
        QTest::mouseClick(qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btnItalic"))), Qt::LeftButton);
        f.cmbFont->setCurrentIndex(otherFont);
        emit f.cmbFont->activated(otherFont);
        f.rvActions->Action(QStringLiteral("rvActionFontColor1"))->trigger();
        QCoreApplication::processEvents();
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                SCOPED_TRACE(QStringLiteral("cell %1%2").arg(r).arg(col).toStdString());
                QTextCursor at(ed.document());
                at.setPosition(table->cellAt(r, col).firstPosition() + 1);
                const int styleNo = at.charFormat().intProperty(rvfpStyleNo);
                ASSERT_TRUE(ed.Style().TextStyles.IsValid(styleNo));
                const RVTextStyle &ts = ed.Style().TextStyles[styleNo];
                const bool on = c.selected(r, col);
                EXPECT_EQ(bool(ts.Style & fsBold), on);
                EXPECT_EQ(bool(ts.Style & fsItalic), on);
                EXPECT_EQ(ts.FontName == font, on);
                EXPECT_EQ(ts.Color == kColorRed, on);
            }
        // Below the table, the text is as before it.
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&ed, Qt::Key_Return);
        QTest::keyClicks(&ed, QStringLiteral("below"));
        const RVTextStyle &below = ed.Style().TextStyles[ed.CurTextStyleNo()];
        EXPECT_FALSE(below.Style & (fsBold | fsItalic));
        EXPECT_NE(below.Color, kColorRed);
    }
}

// A link at the end of a paragraph ends where it ends: text typed after it, and a paragraph
// started after it, are plain text; typed inside it, text stays part of the link.
TEST_F(AuthorWindow, TextTypedAfterALinkIsNotPartOfIt)
{
    TfrmMain &f = Open();
    Press(f.vtC, Titled(f.vtC, QStringLiteral("Welcome to Quorvane")), Qt::LeftButton);
    RichViewEdit &ed = *f.rvScroll;
    ed.setFocus();
    // "Start with <What a help project holds>." without its full stop: the link ends the page.
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Backspace);
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("A new paragraph."));
    QTest::keyClick(&ed, Qt::Key_Up);
    QTest::keyClick(&ed, Qt::Key_End);
    QTest::keyClicks(&ed, QStringLiteral(" Visit our web site."));
    // Inside the link, two characters before its end.
    const QString linkText = QStringLiteral("What a help project holds");
    QTextCursor in = ed.document()->find(linkText);
    ASSERT_FALSE(in.isNull());
    in.setPosition(in.selectionEnd() - 2);
    ed.setTextCursor(in);
    QTest::keyClicks(&ed, QStringLiteral("X"));
    const RVDocument doc = ed.GetDocument();
    const auto itemWith = [&doc](const QString &text) {
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemStyle(i) >= 0 && doc.GetItemText(i).contains(text))
                return i;
        return -1;
    };
    for (const QString &typed : {QStringLiteral("Visit our web site."), QStringLiteral("A new paragraph.")}) {
        SCOPED_TRACE(typed.toStdString());
        const int i = itemWith(typed);
        ASSERT_GE(i, 0);
        EXPECT_FALSE(doc.GetItemText(i).contains(QStringLiteral("holds"))) << "typed into the link's item";
        EXPECT_FALSE(ed.Style().TextStyles[doc.GetItemStyle(i)].Jump);
        EXPECT_TRUE(doc.GetItemTag(i).isEmpty()) << doc.GetItemTag(i).toStdString();
        EXPECT_FALSE(ed.Style().TextStyles[doc.GetItemStyle(i)].Style & fsUnderline);
    }
    const int link = itemWith(QStringLiteral("What a help project holXds"));
    ASSERT_GE(link, 0) << "text typed inside the link belongs to it";
    EXPECT_TRUE(ed.Style().TextStyles[doc.GetItemStyle(link)].Jump);
    EXPECT_FALSE(doc.GetItemTag(link).isEmpty());
}

// Undo of Begin IF takes the open condition back with the marker: the Insert menu offers
// Begin IF again; redo brings both back and the menu offers END IF.
TEST_F(AuthorWindow, UndoOfBeginIfRestoresTheOpenCondition)
{
    TfrmMain &f = Open();
    Press(f.vtC, Titled(f.vtC, QStringLiteral("Conditional text")), Qt::LeftButton);
    RichViewEdit &ed = *f.rvScroll;
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QAction *begin = f.Action(QStringLiteral("mnuInsertConditionBeginIf"));
    QAction *end = f.Action(QStringLiteral("mnuInsertConditionEndIf"));
    ASSERT_TRUE(begin && end);
    const auto offered = [&] {
        emit f.mnuInsert->aboutToShow();
        return begin->isVisible() ? QStringLiteral("Begin IF") : end->isVisible() ? QStringLiteral("END IF") : QStringLiteral("neither");
    };
    const auto markers = [&ed] {
        int n = 0;
        for (int i = 0; i < ed.ItemCount(); ++i)
            n += ed.GetItemControl(i) && ed.GetItemControl(i)->ClassName() == QLatin1String("TCondition");
        return n;
    };
    const int before = markers();
    ASSERT_EQ(offered(), QStringLiteral("Begin IF"));
    {
        Answers answers;
        answers.dialog = [](QDialog &d) { return d.objectName() == QLatin1String("frmInsertCondition") || QLatin1String(d.metaObject()->className()).endsWith(QLatin1String("TfrmInsertCondition")) ? int(mrOk) : int(mrCancel); };
        begin->trigger();
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmInsertCondition"))) << answers.seen.join(u'|').toStdString();
    }
    ASSERT_EQ(markers(), before + 1);
    EXPECT_EQ(offered(), QStringLiteral("END IF"));
    QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(markers(), before);
    EXPECT_EQ(offered(), QStringLiteral("Begin IF")) << "undo left the condition open";
    EXPECT_EQ(f.I_CONDITION_ID, 0);
    QTest::keyClick(&ed, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(markers(), before + 1);
    EXPECT_EQ(offered(), QStringLiteral("END IF"));
    // END IF and its undo likewise.
    end->trigger();
    EXPECT_EQ(markers(), before + 2);
    EXPECT_EQ(offered(), QStringLiteral("Begin IF"));
    QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(offered(), QStringLiteral("END IF"));
    EXPECT_NE(f.I_CONDITION_ID, 0);
}

// Next and Previous (F11, F12) move through what the tab shows: the task rows of the Tasks
// tab, and in the contents the pages under a collapsed heading, whose entry is opened.
// A heading has no text, so the font boxes name no font; a page's text names its own.
TEST_F(AuthorWindow, TheFontBoxesNameNoFontOnAHeadingAndThePagesFontOnAPage)
{
    TfrmMain &f = Open();
    PVirtualNode page = Titled(f.vtC, QStringLiteral("Writing pages"));
    ASSERT_TRUE(page);
    Press(f.vtC, page, Qt::LeftButton);
    f.rvScroll->setFocus();
    QTest::keyClick(f.rvScroll, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const RVTextStyle &ts = f.rvScroll->Style().TextStyles[f.rvScroll->CurTextStyleNo()];
    EXPECT_EQ(f.cmbFont->currentText(), ts.FontName);
    EXPECT_EQ(f.cmbSizes->currentText(), QString::number(ts.Size));
    Press(f.vtC, f.vtC->GetFirst(), Qt::LeftButton); // the heading "Getting to know Quorvane"
    EXPECT_EQ(f.cmbFont->currentText(), QString());
    EXPECT_EQ(f.cmbSizes->currentText(), QString());
}

TEST_F(AuthorWindow, NextAndPreviousMoveWhatTheTabShows)
{
    TfrmMain &f = Open();
    f.vtC->FullCollapse();
    Press(f.vtC, f.vtC->GetFirst(), Qt::LeftButton);
    QTest::keyClick(&f, Qt::Key_F11);
    PVirtualNode page = f.vtC->FocusedNode();
    ASSERT_TRUE(page && f.vtC->NodeParent(page) == f.vtC->GetFirst());
    EXPECT_TRUE(f.vtC->Expanded(f.vtC->GetFirst())) << "the page's heading stays collapsed";
    EXPECT_TRUE(f.vtC->viewport()->rect().intersects(f.vtC->GetDisplayRect(page)));

    f.pcMain->setCurrentWidget(f.tsTasks);
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        qv::test::Click(f, "btnAddTask");
    ASSERT_EQ(f.gridTasks->rowCount(), 3);
    f.gridTasks->setCurrentCell(0, 2);
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_EQ(f.gridTasks->currentRow(), 1);
    EXPECT_EQ(dm->dsTasks.RecNo(), 2);
    QTest::keyClick(&f, Qt::Key_F11);
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_EQ(f.gridTasks->currentRow(), 2) << "the last row stays";
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(f.gridTasks->currentRow(), 1);
    EXPECT_EQ(dm->dsTasks.RecNo(), 2);
    EXPECT_EQ(f.gridTasks->currentColumn(), 2);
}

// The popups list sorts signs after the letters, as every page list does, and paints a popup
// left out of one output in light red.
TEST_F(AuthorWindow, ThePopupsListSortsAndPaintsAsTheContents)
{
    TfrmMain &f = Open();
    const QStringList titles{QStringLiteral("_private"), QStringLiteral("[x]"), QStringLiteral("Zeta"), QStringLiteral("apple")};
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    for (int i = 0; i < titles.size(); ++i)
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, ExcludePDF) VALUES (:I, :T, :H, :C, :X)"),
                       {{QStringLiteral("I"), i + 1}, {QStringLiteral("T"), titles[i]}, {QStringLiteral("H"), 100 + i},
                        {QStringLiteral("C"), QStringLiteral("pop%1").arg(i)}, {QStringLiteral("X"), titles[i] == u"Zeta"}});
    f.LoadVPopupsTree();
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    QCoreApplication::processEvents();
    QStringList shown;
    for (PVirtualNode n = f.vtP->GetFirst(); n; n = f.vtP->GetNext(n))
        shown << f.vtP->Text(n);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("apple"), QStringLiteral("Zeta"), QStringLiteral("[x]"), QStringLiteral("_private")}));
    f.vtP->ClearSelection();
    f.vtP->SetFocusedNode(nullptr);
    QCoreApplication::processEvents();
    const QImage list = f.vtP->viewport()->grab().toImage();
    const auto background = [&](const QString &title) {
        const QRect row = f.vtP->GetDisplayRect(Titled(f.vtP, title));
        return list.pixelColor(list.width() - 4, row.center().y() * list.height() / f.vtP->viewport()->height());
    };
    EXPECT_EQ(background(QStringLiteral("Zeta")), QColor(255, 204, 204)) << "excluded from PDF";
    EXPECT_NE(background(QStringLiteral("apple")), QColor(255, 204, 204));
}

} // namespace
