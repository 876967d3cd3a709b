// The page editor's commands as an author gives them: the menu items, tool buttons, keys and
// context menus of the real main window on a copy of the Welcome sample, the stored page read
// back from the project file, and the compiled help read with extract_chmLib.

#include "EndToEnd.h"
#include "ProjectFixture.h"
#include "RequireTool.h"
#include "WindowAnswers.h"

#include "data/qv_dm.h"
#include "dialogs/qv_Bookmarks.h"
#include "dialogs/qv_Conditions.h"
#include "editor/Condition.h"
#include "dialogs/qv_EditAnchor.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_ExpandableParagraph.h"
#include "dialogs/qv_InsertCondition.h"
#include "dialogs/qv_InsertImage.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_InsertVariable.h"
#include "dialogs/qv_ParagraphProperties.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "settings/qv_AutoLinkSettings.h"
#include "settings/qv_LinkAnalyzer.h"
#include "tools/qv_Find.h"
#include "dialogs/qv_StyleGallery.h"
#include "tools/qv_StylesCascadeChanges.h"
#include "dialogs/qv_TagEditor.h"
#include "tools/qv_SaveImage.h"
#include "tools/qv_WordCount.h"
#include "common/qv_GetResponse.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace qv;
using qv::test::Answers;
using namespace qv::e2e;

namespace {

QVariant Value(const QString &sql)
{
    DataSet q(&dm->db);
    q.SetCommandText(sql);
    q.Open();
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}

class EditorAuthor : public qv::test::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
        ASSERT_TRUE(QFile::exists(sample + QStringLiteral("/Welcome.mdb")));
        folder = Dir() + QStringLiteral("/Welcome");
        for (QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QString target = folder + QLatin1Char('/') + QDir(sample).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(file, target));
            QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        project = folder + QStringLiteral("/Welcome.mdb");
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
        f.SaveAllWithoutAsking = true;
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
    // The page opened with a click on its row, the caret at the end of its scrolling text.
    RichViewEdit &OpenPage(TfrmMain &f, const QString &title)
    {
        // After a dialog the window is active again, as it is for the author.
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        PVirtualNode node = Titled(f.vtC, title);
        EXPECT_TRUE(node) << title.toStdString();
        f.vtC->ScrollIntoView(node);
        QCoreApplication::processEvents();
        // On the part of the row the contents pane shows.
        QWidget *top = f.vtC->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, f.vtC->viewport()->mapTo(top, (f.vtC->GetDisplayRect(node) & f.vtC->viewport()->rect()).center()));
        QCoreApplication::processEvents();
        RichViewEdit &ed = *f.rvScroll;
        QTest::mouseClick(&ed, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return ed;
    }
    // An item of the main menu, chosen after its menu opened (which prepares it).
    static void Choose(TfrmMain &f, const char *item)
    {
        for (QMenu *menu : f.findChildren<QMenu *>())
            emit menu->aboutToShow();
        QAction *a = f.Action(QLatin1String(item));
        ASSERT_TRUE(a) << item;
        ASSERT_TRUE(a->isEnabled() && a->isVisible()) << item;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // A dialog shown as the author sees it, filled by the test, closed with the button the
    // filling returns (its OK button).
    template <class D>
    static std::function<int(QDialog &)> Fill(std::function<QAbstractButton *(D &)> fill)
    {
        return [fill](QDialog &d) {
            auto *dlg = dynamic_cast<D *>(&d);
            if (!dlg)
                return int(mrCancel);
            d.setResult(0);
            d.show();
            QCoreApplication::processEvents();
            if (QAbstractButton *button = fill(*dlg))
                QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            const int r = d.result();
            d.hide();
            return r;
        };
    }
    static QList<RVControl *> Controls(RichViewEdit &ed, const QString &className)
    {
        QList<RVControl *> out;
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (RVControl *c = ed.GetItemControl(i); c && c->ClassName() == className)
                out << c;
        return out;
    }
    // Saves, closes the window, and compiles the project file to HTML Help with the program;
    // the extracted pages by file name.
    std::map<QString, QString> CompileChm(TfrmMain &f)
    {
        std::map<QString, QString> pages;
        qv::test::Click(f, "btnSaveProject");
        f.close();
        QCoreApplication::processEvents();
        frm.reset();
        const QString extract = QStandardPaths::findExecutable(QStringLiteral("extract_chmLib"));
        EXPECT_FALSE(extract.isEmpty());
        const ProgramRun run = CompileUnattended(ProgramFolder() + QStringLiteral("/quorvane"), folder, project, {QStringLiteral("HtmlHelp")},
                                                 Dir() + QStringLiteral("/home-chm"));
        EXPECT_EQ(run.code, 0) << run.output.toStdString();
        const QString to = Dir() + QStringLiteral("/chm");
        QDir(to).removeRecursively();
        EXPECT_EQ(e2e::Run(extract, {OutputOf(run, QStringLiteral("htmlhelp")), to}).code, 0) << run.output.toStdString();
        for (QDirIterator it(to, {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile page(it.next());
            page.open(QIODevice::ReadOnly);
            pages[QFileInfo(page.fileName()).fileName()] = DecodePage(page.readAll());
        }
        return pages;
    }
    QString folder, project;
};

// Begin IF and END IF from the Insert menu around typed text; the stored page keeps both
// markers; the compiled page leaves the text of an excluded condition out.
TEST_F(EditorAuthor, ConditionMarkersFromTheInsertMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Conditional text"));
    const int before = Controls(ed, QStringLiteral("TCondition")).size();
    QTest::keyClick(&ed, Qt::Key_Return);
    {
        Answers answers;
        answers.dialog = Fill<TfrmInsertCondition>([](TfrmInsertCondition &d) {
            for (int i = 0; i < d.vtCon->topLevelItemCount(); ++i)
                if (d.vtCon->topLevelItem(i)->text(0).contains(QStringLiteral("PrintedManual")))
                    d.vtCon->setCurrentItem(d.vtCon->topLevelItem(i));
            return d.btnOK;
        });
        Choose(f, "mnuInsertConditionBeginIf");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmInsertCondition"))) << answers.seen.join(u'|').toStdString();
    }
    QTest::keyClicks(&ed, QStringLiteral("zanzibarprinted"));
    Choose(f, "mnuInsertConditionEndIf");
    const QList<RVControl *> markers = Controls(ed, QStringLiteral("TCondition"));
    ASSERT_EQ(markers.size(), before + 2);
    const int id = Value(QStringLiteral("select ID from Conditions where Condition = 'PrintedManual'")).toInt();
    EXPECT_EQ(markers[before]->StringProp(QStringLiteral("Hint")), QStringLiteral("IF"));
    EXPECT_EQ(markers[before]->StringProp(QStringLiteral("Caption")), QString::number(id));
    EXPECT_EQ(markers[before + 1]->StringProp(QStringLiteral("Hint")), QStringLiteral("END IF"));
    EXPECT_EQ(markers[before + 1]->StringProp(QStringLiteral("Caption")), QString::number(id));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages) {
        EXPECT_FALSE(html.contains(QStringLiteral("zanzibarprinted"))) << name.toStdString();
        seen |= html.contains(QStringLiteral("Conditional text"));
    }
    EXPECT_TRUE(seen);
}

// Insert > Variable with a built-in placeholder and with a project variable: each gets a
// style of its own; the compiled page shows the title and the variable's value.
TEST_F(EditorAuthor, VariablesFromTheInsertMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Variables"));
    const int styles = ed.Style().TextStyles.Count();
    const auto insert = [&](const QString &which) {
        Answers answers;
        answers.dialog = Fill<TfrmInsertVariable>([which](TfrmInsertVariable &d) {
            for (QListWidget *list : {d.vtV, d.vtRV})
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text() == which)
                        d.FocusEntry(list, i);
            return d.btnOK;
        });
        Choose(f, "mnuInsertVariable");
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmInsertVariable"))) << answers.seen.join(u'|').toStdString();
    };
    QTest::keyClick(&ed, Qt::Key_Return);
    insert(QStringLiteral("[$TITLE]"));
    const int titleStyle = ed.Style().TextStyles.Count() - 1;
    insert(QStringLiteral("[$ProductName]"));
    ASSERT_EQ(ed.Style().TextStyles.Count(), styles + 2);
    const RVTextStyle &t = ed.Style().TextStyles[titleStyle];
    const RVTextStyle &v = ed.Style().TextStyles[styles + 1];
    EXPECT_EQ(t.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(t.Size, 10);
    EXPECT_TRUE(t.Unicode);
    EXPECT_EQ(v.Color, 0xFF0000);
    EXPECT_EQ(v.BackColor, 0x00FFFF);
    EXPECT_NE(v.Protection, 0);
    EXPECT_TRUE(ed.GetPlainText().contains(QStringLiteral("[$TITLE] [$ProductName] ")));
    // The editor menu over the variable offers Clear Protection Settings, which frees it.
    {
        // The one just inserted: the last in the page.
        QTextCursor end(ed.document());
        end.movePosition(QTextCursor::End);
        QTextCursor c = ed.document()->find(QStringLiteral("[$ProductName]"), end, QTextDocument::FindBackward);
        ASSERT_FALSE(c.isNull());
        c.setPosition(c.selectionStart() + 3);
        ed.setTextCursor(c);
        f.ActiveEditor = &ed;
        emit f.popRV->aboutToShow();
        QAction *clear = f.Action(QStringLiteral("mnuClearProtectionSettings"));
        ASSERT_TRUE(clear && clear->isVisible());
        clear->trigger();
        EXPECT_EQ(ed.Style().TextStyles[styles + 1].Protection, 0);
        ed.setTextCursor(c);
        emit f.popRV->aboutToShow();
        EXPECT_FALSE(clear->isVisible());
    }
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        if (VisibleText(html).startsWith(QStringLiteral("Variables"))) {
            seen = true;
            EXPECT_FALSE(html.contains(QStringLiteral("[$TITLE]"))) << VisibleText(html).toStdString();
            EXPECT_TRUE(VisibleText(html).contains(QStringLiteral("Variables Quorvane"))) << VisibleText(html).toStdString();
        }
    EXPECT_TRUE(seen);
}

// Insert > HtmlHelp Control > Short Cut and ALink Name: the objects as the table gives them,
// kept through save and reload, and written into the compiled page as OBJECT tags; a double
// click on the ALink object edits its name.
TEST_F(EditorAuthor, HtmlHelpControlsFromTheInsertMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    {
        Answers answers;
        answers.dialog = Fill<TfrmTagEditor>([](TfrmTagEditor &d) {
            d.editSCProgram->setText(QStringLiteral("notepad.exe"));
            return d.btnOK;
        });
        Choose(f, "mnuHHShortCut");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmTagEditor"))) << answers.seen.join(u'|').toStdString();
    }
    {
        Answers answers;
        answers.dialog = Fill<TfrmGetResponse>([](TfrmGetResponse &d) {
            d.editText->setText(QStringLiteral("tidewater"));
            return d.btnOK;
        });
        Choose(f, "mnuHHALinkName");
    }
    QList<RVControl *> objects = Controls(ed, QStringLiteral("TzelButtonPanel"));
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0]->StringProp(QStringLiteral("HHType")), QStringLiteral("ShortCut"));
    EXPECT_EQ(objects[0]->IntProp(QStringLiteral("Width")), 60);
    EXPECT_EQ(objects[0]->IntProp(QStringLiteral("Height")), 18);
    EXPECT_EQ(objects[1]->StringProp(QStringLiteral("HHType")), QStringLiteral("ALinkName"));
    const QStringList lines = objects[1]->Property(QStringLiteral("Lines")).toStringList();
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("\t<param name=\"ALink Name\" value=\"tidewater\">"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    // Stored and read back: another page, then this one again.
    qv::test::Click(f, "btnSaveProject");
    OpenPage(f, QStringLiteral("Variables"));
    OpenPage(f, QStringLiteral("Writing pages"));
    objects = Controls(ed, QStringLiteral("TzelButtonPanel"));
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[1]->Property(QStringLiteral("Lines")).toStringList(), lines);
    EXPECT_TRUE(objects[1]->StringProp(QStringLiteral("Macro")).isEmpty());
    // The double click on the object edits the name.
    {
        Answers answers;
        QString shown;
        answers.dialog = Fill<TfrmGetResponse>([&shown](TfrmGetResponse &d) {
            shown = d.editText->text();
            d.editText->setText(QStringLiteral("seawall"));
            return d.btnOK;
        });
        f.tagTemplateDblClick(objects[1]);
        EXPECT_EQ(shown, QStringLiteral("tidewater"));
    }
    objects = Controls(ed, QStringLiteral("TzelButtonPanel"));
    EXPECT_TRUE(objects[1]->Property(QStringLiteral("Lines")).toStringList().join(u'|').contains(QStringLiteral("seawall")));
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        if (html.contains(QStringLiteral("seawall"))) {
            seen = true;
            EXPECT_TRUE(html.contains(QStringLiteral("clsid:1e2a7bd0-dab9-11d0-b93a-00c04fc99f9e"), Qt::CaseInsensitive)) << html.toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("notepad.exe"))) << name.toStdString();
        }
    EXPECT_TRUE(seen);
}

// Insert > Anchor with a help ID; the editor menu's anchor submenu offers it and links the
// selected words to it; the compiled page carries the anchor and the link to it.
TEST_F(EditorAuthor, AnchorsAndLinksToThemFromTheMenus)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    {
        Answers answers;
        answers.dialog = Fill<TfrmBookmarks>([](TfrmBookmarks &d) {
            d.fldBookmark->setText(QStringLiteral("harbour"));
            d.fldHelpID->setText(QStringLiteral("77"));
            return d.btnOK;
        });
        Choose(f, "mnuInsertBookmark");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmBookmarks"))) << answers.seen.join(u'|').toStdString();
    }
    QList<RVControl *> anchors = Controls(ed, QStringLiteral("TRzToolButton"));
    ASSERT_EQ(anchors.size(), 1);
    EXPECT_EQ(anchors[0]->StringProp(QStringLiteral("Hint")), QStringLiteral("harbour [77]"));
    EXPECT_EQ(anchors[0]->StringProp(QStringLiteral("Caption")), QStringLiteral("writing_pages"));
    QTest::keyClicks(&ed, QStringLiteral(" Anchored text."));
    // Words at the start of the page, linked to the anchor from the editor's menu.
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("page")));
    f.ActiveEditor = &ed;
    emit f.popRV->aboutToShow();
    QAction *submenu = f.Action(QStringLiteral("mnuPopLinkAnchor"));
    QAction *entry = f.Action(QStringLiteral("mnuPopLinkAnchor0"));
    ASSERT_TRUE(submenu && entry);
    EXPECT_TRUE(submenu->isVisible());
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text().remove(u'&'), QStringLiteral("harbour"));
    entry->trigger();
    QCoreApplication::processEvents();
    const int link = ed.GetCurrentTag().toInt();
    ASSERT_GT(link, 0) << ed.GetCurrentTag().toStdString();
    EXPECT_EQ(Value(QStringLiteral("select LinkFromCS || '|' || LinkToCS || '|' || LinkType || '|' || Bookmark || '|' || HtmlPopupWidth from Links where LinkID = %1").arg(link)).toString(),
              QStringLiteral("writing_pages|writing_pages|T|harbour|400"));
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        if (html.contains(QStringLiteral("Anchored text."))) {
            seen = true;
            EXPECT_TRUE(html.contains(QStringLiteral("name=\"harbour")) || html.contains(QStringLiteral("id=\"harbour"))) << html.toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("#harbour\""))) << html.toStdString();
        }
    EXPECT_TRUE(seen);
}

// Create a Link from the tool button through the link dialog, the double click that edits it,
// Delete Link from the editor's menu; the compiled page links to the target page.
TEST_F(EditorAuthor, LinksFromTheToolButtonAndTheEditorMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("See the compass rose here."));
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("compass rose")));
    {
        Answers answers;
        answers.dialog = Fill<TfrmEditLink>([](TfrmEditLink &d) {
            d.cbxType->setCurrentIndex(0);
            d.fldLinkTo->setText(QStringLiteral("main_window"));
            return d.btnOK;
        });
        qv::test::Click(f, "btnCreateLink");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmEditLink"))) << answers.seen.join(u'|').toStdString();
    }
    int item = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemText(i) == QStringLiteral("compass rose"))
            item = i;
    ASSERT_GE(item, 0);
    const RVTextStyle &ls = ed.Style().TextStyles[ed.GetItemStyle(item)];
    EXPECT_TRUE(ls.Jump);
    EXPECT_EQ(ls.Color, 0xFF0000);
    const int link = ed.GetItemTag(item).toInt();
    ASSERT_GT(link, 0);
    EXPECT_EQ(Value(QStringLiteral("select LinkFromCS || '|' || LinkToCS || '|' || LinkType || '|' || HtmlPopupWidth from Links where LinkID = %1").arg(link)).toString(),
              QStringLiteral("writing_pages|main_window|T|250"));
    // Delete Link from the editor menu on a second link made the same way.
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&ed, QStringLiteral(" Second anchorage."));
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("anchorage")));
    {
        Answers answers;
        answers.dialog = Fill<TfrmEditLink>([](TfrmEditLink &d) {
            d.cbxType->setCurrentIndex(0);
            d.fldLinkTo->setText(QStringLiteral("compiling"));
            return d.btnOK;
        });
        qv::test::Click(f, "btnCreateLink");
    }
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("anchorage")));
    ed.SetLinearSelection(ed.GetLinearCaretPos() - 3, 0);
    emit f.popRV->aboutToShow();
    QAction *del = f.Action(QStringLiteral("mnuPopDeleteLink"));
    ASSERT_TRUE(del && del->isVisible());
    del->trigger();
    QCoreApplication::processEvents();
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemText(i).contains(QStringLiteral("anchorage"))) {
            EXPECT_FALSE(ed.Style().TextStyles[ed.GetItemStyle(i)].Jump);
            EXPECT_TRUE(ed.GetItemTag(i).isEmpty());
        }
    EXPECT_TRUE(ed.Style().TextStyles[ed.GetItemStyle(item)].Jump) << "the other link keeps its style";
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        if (html.contains(QStringLiteral("compass rose"))) {
            seen = true;
            EXPECT_TRUE(html.contains(QStringLiteral("href=\"main_window.htm"))) << html.toStdString();
            EXPECT_FALSE(html.contains(QStringLiteral("compiling.htm"))) << html.toStdString();
        }
    EXPECT_TRUE(seen);
}

// Ctrl + double click on a link opens its page and records the page left in the history
// behind the back arrow; the history entry brings the author back; hovering the link names
// its target in the status bar.
TEST_F(EditorAuthor, FollowingALinkAndComingBack)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    QTextCursor c = ed.document()->find(QStringLiteral("What a help project holds"));
    ASSERT_FALSE(c.isNull());
    c.setPosition(c.selectionStart() + 3);
    const QPoint at = ed.cursorRect(c).center();
    QTest::mouseMove(ed.viewport(), at);
    QCoreApplication::processEvents();
    auto *status = qobject_cast<QLabel *>(f.Control(QStringLiteral("labStatus")));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->text().contains(QStringLiteral("project_parts"))) << status->text().toStdString();
    QTest::mouseDClick(ed.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 3);
    QAction *back = f.Action(QStringLiteral("mnuPopNavBack0"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->text(), QStringLiteral("Welcome to Quorvane"));
    back->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 2);

    // Ctrl + click on a popup link on the next page opens the popup on the popups tab.
    OpenPage(f, QStringLiteral("What a help project holds"));
    QTextCursor p = ed.document()->find(QStringLiteral("context string"));
    ASSERT_FALSE(p.isNull());
    p.setPosition(p.selectionStart() + 3);
    QTest::mouseClick(ed.viewport(), Qt::LeftButton, Qt::ControlModifier, ed.cursorRect(p).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsP);
    EXPECT_EQ(f.I_CURRENT_POPUP_ID, 1);
}

// Deleting a page from the contents removes the links to it: the message counts them, the
// linking page's stored text no longer links, the rows are gone.
TEST_F(EditorAuthor, DeletingAPageUnlinksTheLinksToIt)
{
    TfrmMain &f = Open();
    OpenPage(f, QStringLiteral("The main window"));
    {
        Answers answers;
        answers.box = [](const MessageBoxRequest &r) { return r.flags & MB_YESNO ? int(IDYES) : int(IDOK); };
        qv::test::Click(f, "btnContentsDelete");
        EXPECT_TRUE(answers.Saw(QStringLiteral("Link Integrity has removed 1 links"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Links where LinkToCS = 'main_window'")).toInt(), 0);
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Links between pages"));
    bool unlinked = false;
    for (int i = 0; i < ed.ItemCount(); ++i) {
        EXPECT_NE(ed.GetItemTag(i), QStringLiteral("4")) << ed.GetItemText(i).toStdString();
        if (ed.GetItemStyle(i) >= 0 && ed.GetItemText(i).contains(QStringLiteral("The main window"))) {
            // Plain text again: no link, black, not underlined.
            const RVTextStyle &t = ed.Style().TextStyles[ed.GetItemStyle(i)];
            EXPECT_FALSE(t.Jump);
            EXPECT_EQ(t.Color, 0);
            EXPECT_FALSE(t.Style & fsUnderline);
            unlinked = true;
        }
    }
    EXPECT_TRUE(unlinked);

    // A popup deleted from the popups tab: the page that links to it is unlinked too.
    QTest::mouseClick(f.pcLeft->tabBar(), Qt::LeftButton, {}, f.pcLeft->tabBar()->tabRect(f.pcLeft->indexOf(f.tsP)).center());
    PVirtualNode popup = Titled(f.vtP, QStringLiteral("What is a keyword?"));
    ASSERT_TRUE(popup);
    f.vtP->ScrollIntoView(popup);
    QTest::mouseClick(f.vtP->viewport(), Qt::LeftButton, {}, f.vtP->GetDisplayRect(popup).center());
    QCoreApplication::processEvents();
    {
        Answers answers;
        answers.box = [](const MessageBoxRequest &r) { return r.flags & MB_YESNO ? int(IDYES) : int(IDOK); };
        qv::test::Click(f, "btnDeletePopup");
        EXPECT_TRUE(answers.Saw(QStringLiteral("Link Integrity has removed 1 links"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Links where LinkToCS = 'popup_keyword'")).toInt(), 0);
    QTest::mouseClick(f.pcLeft->tabBar(), Qt::LeftButton, {}, f.pcLeft->tabBar()->tabRect(f.pcLeft->indexOf(f.tsC)).center());
    OpenPage(f, QStringLiteral("Contents, popups and the index"));
    for (int i = 0; i < ed.ItemCount(); ++i)
        EXPECT_NE(ed.GetItemTag(i), QStringLiteral("3")) << ed.GetItemText(i).toStdString();
}

// File > Save Page As and the editor menu's Save As, each kind with a name typed without
// extension: the file gets the kind's own extension; a page template of a page with a heading
// region is a pair; the HTML file links to the pages of the help.
TEST_F(EditorAuthor, SavingThePageInOtherFormatsFromTheEditorMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    {
        Answers answers;
        answers.dialog = Fill<TfrmBookmarks>([](TfrmBookmarks &d) {
            d.fldBookmark->setText(QStringLiteral("dock"));
            return d.btnOK;
        });
        Choose(f, "mnuInsertBookmark");
    }
    f.ActiveEditor = &ed;
    struct Case {
        const char *item, *name;
        QStringList files;
        const char *starts;
    };
    const Case cases[] = {
        {"mnuHtml", "page", {QStringLiteral("page.html")}, "<"},
        {"mnuSaveAsRTFDocument", "doc", {QStringLiteral("doc.rtf")}, "{\\rtf"},
        {"mnuQuorvaneTemplate", "intro", {QStringLiteral("intro.qvt"), QStringLiteral("introNonscroll.qvt")}, ""},
        {"mnuSaveAsRVF", "raw", {QStringLiteral("raw.rvf")}, ""},
    };
    const QString out = Dir() + QStringLiteral("/saved");
    QDir().mkpath(out);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        Answers answers;
        answers.dialog = [&](QDialog &d) {
            auto *fd = qobject_cast<QFileDialog *>(&d);
            if (!fd)
                return int(mrCancel);
            fd->setDirectory(out);
            fd->selectFile(out + QLatin1Char('/') + QLatin1String(c.name));
            return int(mrOk);
        };
        emit f.popRV->aboutToShow();
        QAction *a = f.Action(QLatin1String(c.item));
        ASSERT_TRUE(a && a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        for (const QString &file : c.files) {
            QFile saved(out + QLatin1Char('/') + file);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << file.toStdString() << " " << answers.seen.join(u'|').toStdString();
            EXPECT_TRUE(saved.readAll().startsWith(c.starts));
        }
    }
    QFile html(out + QStringLiteral("/page.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<title>Welcome to Quorvane</title>"), Qt::CaseInsensitive)) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("href=\"project_parts."))) << text.toStdString();
    // The anchor's footnote in the RTF names this page.
    QFile rtf(out + QStringLiteral("/doc.rtf"));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().contains("{#{\\footnote{#} welcomedock}}"));
}

// Paste as Plain Text (Ctrl+Alt+V) of formatted text with a table: the text only, one paragraph
// per line, in the caret's style; the clipboard keeps the plain text for the next Paste.
TEST_F(EditorAuthor, PasteAsPlainTextWithTheKey)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    const int caretStyle = ed.CurTextStyleNo();
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<p><b>Bold words</b> and <i>\u0436\u0443\u043a</i></p><table><tr><td>cell one</td><td>cell two</td></tr></table>"));
    mime->setText(QStringLiteral("Bold words and \u0436\u0443\u043a\ncell one\tcell two"));
    QApplication::clipboard()->setMimeData(mime);
    const int tables = [&] {
        int n = 0;
        for (int i = 0; i < ed.ItemCount(); ++i)
            n += ed.GetItemStyle(i) == rvsTable;
        return n;
    }();
    QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    const QString plain = ed.GetPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("Bold words and \u0436\u0443\u043a"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("cell one"))) << plain.toStdString();
    int n = 0;
    for (int i = 0; i < ed.ItemCount(); ++i) {
        n += ed.GetItemStyle(i) == rvsTable;
        if (ed.GetItemStyle(i) >= 0 && ed.GetItemText(i).contains(QStringLiteral("Bold words"))) {
            const RVTextStyle &ts = ed.Style().TextStyles[ed.GetItemStyle(i)];
            EXPECT_FALSE(ts.Style & fsBold);
            EXPECT_EQ(ts.FontName, ed.Style().TextStyles[caretStyle].FontName);
        }
    }
    EXPECT_EQ(n, tables) << "no table pasted";
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Bold words")));
}

// Tools > Link Analyzer: the report saved in the Reports folder reads in LibreOffice with each
// page's links and their analysis; a link whose row is gone is reported.
TEST_F(EditorAuthor, TheLinkAnalyzerReportReadsInLibreOffice)
{
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    TfrmMain &f = Open();
    dm->db.Execute(QStringLiteral("DELETE FROM Links WHERE LinkID = 6"));
    bool previewed = false;
    f.ShowLinkAnalysisPreview = [&previewed](RichViewEdit &) { previewed = true; };
    {
        Answers answers;
        answers.dialog = [](QDialog &d) { return d.objectName().contains(QStringLiteral("LinkAnalyzer")) || QString::fromLatin1(typeid(d).name()).contains(QStringLiteral("LinkAnalyzer")) ? int(mrOk) : int(mrCancel); };
        Choose(f, "mnuLinkAnalyzer");
        ASSERT_TRUE(previewed) << answers.seen.join(u'|').toStdString();
    }
    const QString report = folder + QStringLiteral("/Reports/LinkAnalysis.rtf");
    ASSERT_TRUE(QFile::exists(report));
    const QString pdf = ConvertToPdf(soffice, report, Dir() + QStringLiteral("/report-pdf"), Dir() + QStringLiteral("/lo-profile"));
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = PdfPageTexts(pdf).join(u'\n');
    for (const char *expected : {"Link Analyzer", "[Topic]: Welcome to Quorvane", "Verified OK", "This link no longer", "Summary", "Popups"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // Only broken links: the pages whose links are good are left out, a link pasted from
    // another page has its row repaired.
    dm->db.Execute(QStringLiteral("UPDATE Links SET LinkFromCS = 'elsewhere' WHERE LinkID = 1"));
    previewed = false;
    {
        Answers answers;
        answers.dialog = Fill<TfrmLinkAnalyzer>([](TfrmLinkAnalyzer &d) {
            d.xbxBrokenOnly->setChecked(true);
            d.xbxCheckCurrentOnly->setChecked(false);
            return d.btnOK;
        });
        Choose(f, "mnuLinkAnalyzer");
        ASSERT_TRUE(previewed) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Sqlite(project, QStringLiteral("select LinkFromCS from Links where LinkID = 1")), QStringLiteral("welcome"));
    const QString pdf2 = ConvertToPdf(soffice, report, Dir() + QStringLiteral("/report-pdf2"), Dir() + QStringLiteral("/lo-profile"));
    ASSERT_FALSE(pdf2.isEmpty());
    const QString broken = PdfPageTexts(pdf2).join(u'\n');
    EXPECT_TRUE(broken.contains(QStringLiteral("[Topic]: Links between pages"))) << broken.toStdString();
    EXPECT_FALSE(broken.contains(QStringLiteral("[Topic]: Welcome to Quorvane"))) << broken.toStdString();
    EXPECT_FALSE(broken.contains(QStringLiteral("Verified OK"))) << broken.toStdString();
}

// The Image tool button inserts a picture from outside the project: it is copied into the
// Images folder (with the notice), saved with the page (the Images table counts it), its
// context menu offers the image commands, Reset to Original Size undoes a resize, a double
// click cancelled changes nothing, and the compiled page shows the picture.
TEST_F(EditorAuthor, ImagesFromTheToolButtonAndTheirContextMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    const QString outside = Dir() + QStringLiteral("/outside/lighthouse.png");
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(outside));
    {
        Answers answers;
        answers.dialog = Fill<TfrmInsertImage>([&outside](TfrmInsertImage &d) {
            d.SetCurrentFolder(QFileInfo(outside).absolutePath());
            // A click on the file in the list: it becomes the list's current entry.
            d.shList->setCurrentIndex(d.shModel->index(outside));
            d.SelectFile(outside);
            return d.btnOK;
        });
        qv::test::Click(f, "btnImage");
        EXPECT_TRUE(answers.Saw(QStringLiteral("frmCheckBoxQuestion"))) << answers.seen.join(u'|').toStdString();
    }
    const QString copied = folder + QStringLiteral("/Images/lighthouse.png");
    ASSERT_TRUE(QFile::exists(copied));
    QList<RVControl *> images = Controls(ed, QStringLiteral("TqvHotImage"));
    RVControl *image = nullptr;
    for (RVControl *c : images)
        if (c->StringProp(QStringLiteral("ImageName")) == QStringLiteral("lighthouse.png"))
            image = c;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->IntProp(QStringLiteral("ActualWidth")), 64);
    EXPECT_EQ(image->IntProp(QStringLiteral("Width")), 64);
    EXPECT_EQ(image->StringProp(QStringLiteral("Hint")),
              QStringLiteral("The current image is [lighthouse.png]. You can double-click it to change its properties"));
    // The context menu over the image.
    int item = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemControl(i) == image)
            item = i;
    ASSERT_GE(item, 0);
    const auto menuOver = [&] {
        ed.SetCaret(item, 0);
        ed.SetSelectionBounds(item, 0, item, 1);
        f.ActiveEditor = &ed;
        emit f.popRV->aboutToShow();
        QStringList shown;
        for (const char *name : {"mnuPopDeleteImage", "mnuPopReplaceImage", "mnuPopSaveImagetoanewname", "mnuPopRefreshImage",
                                 "mnuPopResetImagetoOriginalSize"})
            if (f.Action(QLatin1String(name))->isVisible())
                shown << QLatin1String(name);
        return shown.join(u' ');
    };
    EXPECT_EQ(menuOver(), QStringLiteral("mnuPopDeleteImage mnuPopReplaceImage mnuPopSaveImagetoanewname mnuPopRefreshImage"));
    ASSERT_TRUE(ed.ResizeControl(item, 128, 80));
    EXPECT_EQ(image->IntProp(QStringLiteral("HelpContext")), 1);
    EXPECT_TRUE(menuOver().contains(QStringLiteral("mnuPopResetImagetoOriginalSize")));
    f.Action(QStringLiteral("mnuPopResetImagetoOriginalSize"))->trigger();
    EXPECT_EQ(image->IntProp(QStringLiteral("Width")), 64);
    EXPECT_EQ(image->IntProp(QStringLiteral("HelpContext")), 0);
    // The file changed outside the program: Refresh Image gives the control its new natural
    // size; the file deleted: the warning names it and the page stays as it is.
    {
        QImage bigger(80, 50, QImage::Format_RGB32);
        bigger.fill(Qt::darkRed);
        ASSERT_TRUE(bigger.save(copied));
        Answers answers;
        menuOver();
        f.Action(QStringLiteral("mnuPopRefreshImage"))->trigger();
        EXPECT_TRUE(answers.Saw(QStringLiteral("This Image has been successfully refreshed."))) << answers.seen.join(u'|').toStdString();
        image = ed.GetItemControl(item);
        EXPECT_EQ(image->IntProp(QStringLiteral("Width")), 80);
        EXPECT_EQ(image->IntProp(QStringLiteral("ActualHeight")), 50);
        ASSERT_TRUE(QFile::rename(copied, copied + QStringLiteral(".away")));
        menuOver();
        f.Action(QStringLiteral("mnuPopRefreshImage"))->trigger();
        EXPECT_TRUE(answers.Saw(QStringLiteral("The following file does not exist. Please select an existing file: ") + copied))
            << answers.seen.join(u'|').toStdString();
        EXPECT_EQ(ed.GetItemControl(item)->IntProp(QStringLiteral("Width")), 80);
        ASSERT_TRUE(QFile::rename(copied + QStringLiteral(".away"), copied));
    }
    // Save Image to a New File Name as a JPEG: the file is written, the page's image names
    // it and keeps its size; Replace Image cancelled changes nothing.
    {
        Answers answers;
        answers.dialog = Fill<TfrmSaveImage>([](TfrmSaveImage &d) {
            d.xbxType[2]->setChecked(true);
            d.fldFilename->setText(QStringLiteral("beacon"));
            return d.btnOK;
        });
        menuOver();
        f.Action(QStringLiteral("mnuPopSaveImagetoanewname"))->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmSaveImage"))) << answers.seen.join(u'|').toStdString();
    }
    image = ed.GetItemControl(item);
    EXPECT_EQ(image->StringProp(QStringLiteral("ImageName")), QStringLiteral("beacon.jpg"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Images/beacon.jpg")));
    EXPECT_EQ(image->IntProp(QStringLiteral("Width")), 80);
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    {
        Answers answers;
        menuOver();
        f.BO_RV_MODIFIED = false;
        f.Action(QStringLiteral("mnuPopReplaceImage"))->trigger();
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmSaveImage")));
        EXPECT_FALSE(f.BO_RV_MODIFIED);
        EXPECT_EQ(ed.GetItemControl(item)->StringProp(QStringLiteral("ImageName")), QStringLiteral("beacon.jpg"));
        f.BO_RV_MODIFIED = true;
    }
    // Saved as the left tabs change (a click on the Popups tab): the page's rows of the
    // Images table.
    {
        Answers answers;
        QTabBar *tabs = f.pcLeft->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.pcLeft->indexOf(f.tsP)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(f.pcLeft->currentWidget(), f.tsP) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_EQ(Sqlite(project, QStringLiteral("select Used || '|' || Missing || '|' || ISize from Images where PageID = 'T6' and ImageName = 'beacon.jpg'")),
              QStringLiteral("1|0|%1").arg(QFileInfo(folder + QStringLiteral("/Images/beacon.jpg")).size()));
    EXPECT_EQ(Sqlite(project, QStringLiteral("select count(*) from Images where PageID = 'T6'")), QStringLiteral("1"));
    // Opened again: a double click on the image that ends with Cancel leaves the page
    // unmodified.
    QTest::mouseClick(f.pcLeft->tabBar(), Qt::LeftButton, {}, f.pcLeft->tabBar()->tabRect(f.pcLeft->indexOf(f.tsC)).center());
    OpenPage(f, QStringLiteral("Writing pages"));
    image = nullptr;
    for (RVControl *c : Controls(ed, QStringLiteral("TqvHotImage")))
        if (c->StringProp(QStringLiteral("ImageName")) == QStringLiteral("beacon.jpg"))
            image = c;
    ASSERT_TRUE(image);
    {
        Answers answers;
        auto *hot = dynamic_cast<TqvHotImage *>(image);
        ASSERT_TRUE(hot && hot->OnDblClick);
        hot->OnDblClick(hot);
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmHotSpotEditor"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        seen |= html.contains(QStringLiteral("beacon.jpg"));
    EXPECT_TRUE(seen);
}

// An entry of a box of the formatting toolbar chosen with the mouse from its list.
static void ChooseInBox(QComboBox *box, const QString &text)
{
    int index = -1;
    for (int i = 0; i < box->count() && index < 0; ++i)
        if (box->itemText(i).trimmed() == text)
            index = i;
    ASSERT_GE(index, 0) << text.toStdString();
    box->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView *view = box->view();
    view->scrollTo(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(index, 0)).center());
    QCoreApplication::processEvents();
}

// The style box follows the caret and applies a master style to the selection, asking first
// when the selection holds a link; the font and size boxes apply their choice; Format >
// Paragraph appends a paragraph style of its own and applies it, Cancel changes nothing; the
// stored page reopened still names the master style.
TEST_F(EditorAuthor, StyleFontSizeBoxesAndTheParagraphCommand)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("Lantern words here."));
    // Plain words: no question.
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("Lantern")));
    {
        Answers answers;
        ChooseInBox(f.cmbS, QStringLiteral("Heading"));
        EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(u'|').toStdString();
    }
    const auto styleOf = [&](const QString &word) -> RVTextStyle {
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (ed.GetItemStyle(i) >= 0 && ed.GetItemText(i).contains(word))
                return ed.Style().TextStyles[ed.GetItemStyle(i)];
        ADD_FAILURE() << word.toStdString();
        return {};
    };
    EXPECT_TRUE(styleOf(QStringLiteral("Lantern")).Style & fsBold);
    EXPECT_EQ(styleOf(QStringLiteral("Lantern")).Size, 12);
    ed.SetLinearSelection(ed.GetLinearCaretPos() - 2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cmbS->currentText().trimmed(), QStringLiteral("Heading")) << "the box follows the caret";
    // The default text style: text style 0, which the box shows by the default style's name.
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("here.")));
    ChooseInBox(f.cmbS, QStringLiteral("Normal text"));
    ed.SetLinearSelection(ed.GetLinearCaretPos() - 2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ed.CurTextStyleNo(), 0);
    EXPECT_EQ(f.cmbS->currentText().trimmed(), QStringLiteral("Normal text"));
    // A selection that holds the link: asked, No keeps the link.
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("Start with")));
    {
        int start = 0, length = 0;
        ed.GetLinearSelection(start, length);
        ed.SetLinearSelection(start, length + 8);
    }
    {
        Answers answers;
        answers.box = [](const MessageBoxRequest &) { return int(IDNO); };
        ChooseInBox(f.cmbS, QStringLiteral("Subheading"));
        EXPECT_TRUE(answers.Saw(QStringLiteral("You have links in the selected text"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_TRUE(styleOf(QStringLiteral("What a help project holds")).Jump);
    // The font and size boxes.
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("words")));
    ChooseInBox(f.cmbSizes, QStringLiteral("18"));
    EXPECT_EQ(styleOf(QStringLiteral("words")).Size, 18);
    const QString font = f.cmbFont->findText(QStringLiteral("Liberation Serif")) >= 0 ? QStringLiteral("Liberation Serif") : f.cmbFont->itemText(1);
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("words")));
    ChooseInBox(f.cmbFont, font);
    EXPECT_EQ(styleOf(QStringLiteral("words")).FontName, font);
    EXPECT_EQ(styleOf(QStringLiteral("words")).Size, 18);
    // Format > Paragraph: centred, a new paragraph style; Cancel changes nothing.
    const int paras = ed.Style().ParaStyles.Count();
    {
        Answers answers;
        answers.dialog = Fill<TfrmParagraphProperties>([](TfrmParagraphProperties &d) {
            d.btnAlignLeft->setChecked(false);
            QTest::mouseClick(d.btnAlignCenter, Qt::LeftButton);
            return d.btnCancel;
        });
        Choose(f, "mnuFormatParagraph");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmParagraphProperties"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(ed.Style().ParaStyles.Count(), paras);
    {
        Answers answers;
        answers.dialog = Fill<TfrmParagraphProperties>([](TfrmParagraphProperties &d) {
            d.btnAlignLeft->setChecked(false);
            QTest::mouseClick(d.btnAlignCenter, Qt::LeftButton);
            return d.btnOK;
        });
        Choose(f, "mnuFormatParagraph");
    }
    ASSERT_EQ(ed.Style().ParaStyles.Count(), paras + 1);
    EXPECT_EQ(ed.Style().ParaStyles[paras].Alignment, rvaCenter);
    EXPECT_EQ(ed.GetCurrentParaStyle(), paras);
    // Stored and read back: the caret in the heading words names the master style.
    qv::test::Click(f, "btnSaveProject");
    OpenPage(f, QStringLiteral("Variables"));
    OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("Lantern")));
    ed.SetLinearSelection(ed.GetLinearCaretPos() - 2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cmbS->currentText().trimmed(), QStringLiteral("Heading"));
}

// Format > Style Gallery: a master style's size changed and the cascade confirmed with its
// backup: the stored page whose words had that style takes the new size, the open page too;
// the project file is archived in Backups; the style box still names the style.
TEST_F(EditorAuthor, TheStyleGalleryCascadesIntoStoredPages)
{
    TfrmMain &f = Open();
    const auto heading = [&](const QString &page, const QString &words) {
        RichViewEdit &ed = OpenPage(f, page);
        QTest::keyClick(&ed, Qt::Key_Return);
        QTest::keyClicks(&ed, words);
        ed.SetLinearCaretPos(0);
        ASSERT_TRUE(ed.SearchText(words));
        ChooseInBox(f.cmbS, QStringLiteral("Heading"));
        qv::test::Click(f, "btnSaveProject");
    };
    heading(QStringLiteral("Welcome to Quorvane"), QStringLiteral("Stored heading"));
    heading(QStringLiteral("Variables"), QStringLiteral("Open heading"));
    const auto sizeOf = [&](const QString &words) {
        for (int i = 0; i < f.rvScroll->ItemCount(); ++i)
            if (f.rvScroll->GetItemStyle(i) >= 0 && f.rvScroll->GetItemText(i).contains(words))
                return f.rvScroll->Style().TextStyles[f.rvScroll->GetItemStyle(i)].Size;
        return -1;
    };
    ASSERT_EQ(sizeOf(QStringLiteral("Open heading")), 12);
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            if (auto *g = dynamic_cast<TfrmStyleGallery *>(&d))
                return Fill<TfrmStyleGallery>([](TfrmStyleGallery &g) {
                    g.FocusStyle(1);
                    g.cmbSize->setCurrentText(QStringLiteral("16"));
                    emit g.cmbSize->activated(g.cmbSize->currentIndex());
                    return g.btnOK;
                })(*g);
            if (auto *c = dynamic_cast<TfrmStylesCascadeChanges *>(&d))
                return Fill<TfrmStylesCascadeChanges>([](TfrmStylesCascadeChanges &c) {
                    c.xbxBackup->setChecked(true);
                    return c.btnOK;
                })(*c);
            return int(mrCancel);
        };
        Choose(f, "mnuFormatStyleGallery");
        EXPECT_TRUE(answers.Saw(QStringLiteral("Style Changes cascaded successfully"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(sizeOf(QStringLiteral("Open heading")), 16);
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    QStringList backups = QDir(folder + QStringLiteral("/Backups")).entryList({QStringLiteral("*.zip")});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral("Backup of [Welcome] "))) << backups[0].toStdString();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    EXPECT_EQ(sizeOf(QStringLiteral("Stored heading")), 16);
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("Stored heading")));
    ed.SetLinearSelection(ed.GetLinearCaretPos() - 2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cmbS->currentText().trimmed(), QStringLiteral("Heading"));
}

// The Edit menu by the left tab, Find and Replace from the tool buttons, Insert Table with the
// focus on the contents tree, Format > Horizontal Line on a line, Convert to Unicode.
TEST_F(EditorAuthor, EditAndFormatMenuCommands)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    // The Edit menu on the popups tab.
    QTest::mouseClick(f.pcLeft->tabBar(), Qt::LeftButton, {}, f.pcLeft->tabBar()->tabRect(f.pcLeft->indexOf(f.tsP)).center());
    emit f.mnuEdit->aboutToShow();
    EXPECT_EQ(f.Action(QStringLiteral("mnuEditDeleteTopic"))->text(), QStringLiteral("Delete Popup"));
    EXPECT_EQ(f.Action(QStringLiteral("mnuAddTopicHeading"))->text(), QStringLiteral("Add a new Popup"));
    EXPECT_TRUE(f.Action(QStringLiteral("mnuConverttoaTopic"))->isVisible());
    EXPECT_TRUE(f.Action(QStringLiteral("popConvertAllPopupsToTopics"))->isVisible());
    QTest::mouseClick(f.pcLeft->tabBar(), Qt::LeftButton, {}, f.pcLeft->tabBar()->tabRect(f.pcLeft->indexOf(f.tsC)).center());
    emit f.mnuEdit->aboutToShow();
    EXPECT_EQ(f.Action(QStringLiteral("mnuEditDeleteTopic"))->text(), QStringLiteral("Delete Topic/Heading"));
    EXPECT_FALSE(f.Action(QStringLiteral("mnuConverttoaTopic"))->isVisible());
    OpenPage(f, QStringLiteral("Writing pages"));
    // Find and Replace.
    qv::test::Click(f, "btnRvFind");
    ASSERT_TRUE(f.frmFind && f.frmFind->isVisible());
    EXPECT_FALSE(f.frmFind->pnlReplace->isVisible());
    f.frmFind->close();
    qv::test::Click(f, "btnReplace");
    EXPECT_TRUE(f.frmFind->pnlReplace->isVisible());
    f.frmFind->close();
    // Insert Table with the focus on the contents tree goes into the scrolling text.
    f.vtC->setFocus();
    const auto tables = [&ed] {
        int n = 0;
        for (int i = 0; i < ed.ItemCount(); ++i)
            n += ed.GetItemStyle(i) == rvsTable;
        return n;
    };
    const int before = tables();
    {
        Answers answers;
        answers.dialog = [](QDialog &) { return int(mrOk); };
        Choose(f, "mnuTableInsertTable");
        EXPECT_FALSE(answers.seen.isEmpty());
    }
    EXPECT_EQ(tables(), before + 1);
    // A horizontal line: the Format menu's item is enabled on it and its dialog sets its width.
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    {
        Answers answers;
        answers.dialog = [](QDialog &) { return int(mrOk); };
        Choose(f, "mnuInsertLine");
    }
    int lineItem = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemStyle(i) == rvsBreak)
            lineItem = i;
    ASSERT_GE(lineItem, 0);
    emit f.mnuFormat->aboutToShow();
    QAction *line = f.Action(QStringLiteral("mnuFormatLine"));
    ASSERT_TRUE(line);
    ed.SetCaret(lineItem, 0);
    emit f.mnuFormat->aboutToShow();
    EXPECT_TRUE(line->isVisible() && line->isEnabled());
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            if (auto *width = d.findChild<QComboBox *>(QStringLiteral("fldWidth")))
                width->setCurrentIndex(3);
            return int(mrOk);
        };
        line->trigger();
        QCoreApplication::processEvents();
    }
    RVBreakInfo info;
    QString tag;
    ASSERT_TRUE(ed.GetBreakInfo(lineItem, info, tag));
    EXPECT_EQ(info.Width, 4);
    // Convert to Unicode: every style Unicode, the status bar says so, the page is modified.
    f.BO_RV_MODIFIED = false;
    Choose(f, "mnuConvertToUnicode");
    for (const RVTextStyle &t : ed.Style().TextStyles)
        EXPECT_TRUE(t.Unicode);
    EXPECT_EQ(qobject_cast<QLabel *>(f.Control(QStringLiteral("labStatus")))->text(), QStringLiteral("Topic converted to Unicode"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

// The window list of the index panel: an empty entry, then the windows; a project whose
// Windows table is empty gets "Main", 500 by 400. AutoLink Settings adds its defaults once.
TEST_F(EditorAuthor, WindowNamesAndAutoLinkDefaults)
{
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {project, QStringLiteral("DELETE FROM Windows;")});
        ASSERT_TRUE(p.waitForFinished());
    }
    TfrmMain &f = Open();
    QStringList names;
    for (int i = 0; i < f.fldIndexWindow->count(); ++i)
        names << f.fldIndexWindow->itemText(i);
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Main")}));
    EXPECT_EQ(Value(QStringLiteral("select Width || 'x' || Height || ' ' || BackColorNonscroll from Windows where Name = 'Main'")).toString(),
              QStringLiteral("500x400 16750950"));
    const auto prefixes = [&] {
        QString text;
        Answers answers;
        answers.dialog = [&text](QDialog &d) {
            if (auto *a = dynamic_cast<TfrmAutoLinkSettings *>(&d))
                text = a->rvNetPrefixes->GetPlainText() + QStringLiteral("|") + a->rvEmailExtensions->GetPlainText();
            return int(mrCancel);
        };
        Choose(f, "mnuAutoLinkSettings");
        return text;
    };
    const QString first = prefixes();
    EXPECT_EQ(first.count(QStringLiteral("http:")), 1) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("mailto:")) && first.contains(QStringLiteral(".co.uk"))) << first.toStdString();
    EXPECT_EQ(prefixes(), first) << "the defaults are added once";
}

// Right click on a misspelled word: suggestions, Ignore All; Paste as OLE Container says why
// nothing is pasted.
TEST_F(EditorAuthor, SpellingItemsOfTheEditorMenuAndOlePaste)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("The helpp text"));
    QTextCursor c = ed.document()->find(QStringLiteral("helpp"));
    ASSERT_FALSE(c.isNull());
    c.setPosition(c.selectionStart() + 2);
    ed.setTextCursor(c);
    f.ActiveEditor = &ed;
    emit f.popRV->aboutToShow();
    QAction *ignore = f.Action(QStringLiteral("mnuPopSpellIgnoreAll"));
    QAction *first = f.Action(QStringLiteral("mnuPopSpellSuggest1"));
    ASSERT_TRUE(ignore && first);
    EXPECT_TRUE(ignore->isVisible());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->text().remove(u'&'), QStringLiteral("help"));
    ignore->trigger();
    QCoreApplication::processEvents();
    ed.setTextCursor(c);
    emit f.popRV->aboutToShow();
    EXPECT_FALSE(ignore->isVisible()) << "ignored from then on";
    {
        Answers answers;
        Choose(f, "mnuPasteasOLEContainer");
        EXPECT_TRUE(answers.Saw(QStringLiteral("OLE"))) << answers.seen.join(u'|').toStdString();
    }
}

// Insert > Expandable Paragraph around selected words: the link row of type X, the two
// markers around the placeholder, the page and project flags; the compiled page toggles it.
TEST_F(EditorAuthor, ExpandableParagraphFromTheInsertMenu)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("Show the details"));
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("the details")));
    {
        Answers answers;
        answers.dialog = Fill<TfrmExpandableParagraph>([](TfrmExpandableParagraph &d) {
            d.rbtHidden->setChecked(true);
            return d.btnOK;
        });
        Choose(f, "mnuExpandableParagraph");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmExpandableParagraph"))) << answers.seen.join(u'|').toStdString();
    }
    const QList<RVControl *> markers = Controls(ed, QStringLiteral("TExpandablePara"));
    ASSERT_EQ(markers.size(), 2);
    const QString id = markers[0]->StringProp(QStringLiteral("Caption"));
    EXPECT_EQ(markers[1]->StringProp(QStringLiteral("Caption")), id);
    EXPECT_EQ(markers[0]->StringProp(QStringLiteral("Hint")), QStringLiteral("BEGIN"));
    EXPECT_EQ(markers[1]->StringProp(QStringLiteral("Hint")), QStringLiteral("END"));
    EXPECT_EQ(Value(QStringLiteral("select LinkType || '|' || Bookmark || '|' || LinkFromCS from Links where LinkID = %1").arg(id)).toString(),
              QStringLiteral("X|none|writing_pages"));
    EXPECT_TRUE(ed.GetPlainText().contains(QStringLiteral("Hidden Paragraph text goes here")));
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        if (html.contains(QStringLiteral("Hidden Paragraph text goes here"))) {
            seen = true;
            EXPECT_TRUE(html.contains(QStringLiteral("display:none")) || html.contains(QStringLiteral("display: none"))) << html.toStdString();
        }
    EXPECT_TRUE(seen);
}

// Tools > Conditions: a condition switched to excluded; the open page is loaded again and its
// opening marker shows the exclude picture; the stored row says so.
TEST_F(EditorAuthor, TheConditionsCommandReloadsTheOpenPage)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Conditional text"));
    const auto opening = [&]() -> TCondition * {
        for (RVControl *c : Controls(ed, QStringLiteral("TCondition")))
            if (auto *m = dynamic_cast<TCondition *>(c); m && m->IsOpening() && m->StringProp(QStringLiteral("Caption")) == QStringLiteral("1"))
                return m;
        return nullptr;
    };
    {
        Answers answers;
        answers.dialog = Fill<TfrmInsertCondition>([](TfrmInsertCondition &d) {
            for (int i = 0; i < d.vtCon->topLevelItemCount(); ++i)
                if (d.vtCon->topLevelItem(i)->text(0).contains(QStringLiteral("OnlineHelp")))
                    d.vtCon->setCurrentItem(d.vtCon->topLevelItem(i));
            return d.btnOK;
        });
        Choose(f, "mnuInsertConditionBeginIf");
    }
    QTest::keyClicks(&ed, QStringLiteral("online only"));
    Choose(f, "mnuInsertConditionEndIf");
    ASSERT_TRUE(opening());
    EXPECT_EQ(opening()->imgInclude.Picture, f.imgConditionInclude);
    {
        Answers answers;
        answers.dialog = Fill<TfrmConditions>([](TfrmConditions &d) {
            for (int i = 0; i < d.vtCon->topLevelItemCount(); ++i)
                if (d.vtCon->topLevelItem(i)->text(0).contains(QStringLiteral("OnlineHelp")))
                    d.vtCon->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            return d.btnOK;
        });
        Choose(f, "mnuConditions");
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmConditions"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(Sqlite(project, QStringLiteral("select Use from Conditions where ID = 1")), QStringLiteral("0"));
    ASSERT_TRUE(opening());
    EXPECT_EQ(opening()->imgInclude.Picture, f.imgConditionExclude);
}

// Ctrl+V of a picture: it is written into the Images folder as image.jpg (a second one under a
// free name) and pasted as an image of its size; text without pictures leaves the clipboard
// as it was.
TEST_F(EditorAuthor, PastingAPictureGivesItAFile)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const auto images = [&] {
        QStringList names;
        for (RVControl *c : Controls(ed, QStringLiteral("TqvHotImage")))
            names << c->StringProp(QStringLiteral("ImageName")) + QLatin1Char(' ') + QString::number(c->IntProp(QStringLiteral("Width"))) +
                         QLatin1Char('x') + QString::number(c->IntProp(QStringLiteral("Height")));
        return names;
    };
    const QStringList before = images();
    for (int i = 0; i < 2; ++i) {
        QApplication::clipboard()->setImage(picture);
        QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    QStringList added = images();
    for (const QString &b : before)
        added.removeOne(b);
    ASSERT_EQ(added.size(), 2) << images().join(u'|').toStdString();
    EXPECT_EQ(added[0], QStringLiteral("image.jpg 30x20"));
    EXPECT_TRUE(added[1].startsWith(QStringLiteral("image")) && added[1].endsWith(QStringLiteral(".jpg 30x20")) && added[1] != added[0])
        << added[1].toStdString();
    QFile jpg(folder + QStringLiteral("/Images/image.jpg"));
    ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpg.read(3).startsWith("\xFF\xD8\xFF"));
    // Text only: the clipboard keeps its text.
    QApplication::clipboard()->setText(QStringLiteral("plain words"));
    QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("plain words"));
    EXPECT_TRUE(ed.GetPlainText().contains(QStringLiteral("plain words")));
}

// Spell Check > All Topics: the first misspelled word's dialog cancelled ends the run on that
// page, without the closing message.
TEST_F(EditorAuthor, SpellCheckingAllTopicsStopsOnCancel)
{
    TfrmMain &f = Open();
    OpenPage(f, QStringLiteral("Translations"));
    int shownOn = -1;
    {
        Answers answers;
        answers.dialog = [&](QDialog &) {
            shownOn = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
            return int(mrCancel);
        };
        Choose(f, "AllTopics1");
        EXPECT_EQ(answers.seen.size(), 1) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("complete"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_GT(shownOn, 0);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, shownOn) << "the run ended on the page of the cancelled dialog";
}

// Live-link mode: a plain double click on a link follows it, and off again it opens the link
// dialog; a link from the popups tab is asked about first; a click on an anchor renames it
// and the page's own links to it.
TEST_F(EditorAuthor, LiveLinksPopupLinksAndRenamedAnchors)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    const auto linkPoint = [&] {
        QTextCursor c = ed.document()->find(QStringLiteral("What a help project holds"));
        c.setPosition(c.selectionStart() + 3);
        return ed.cursorRect(c).center();
    };
    qv::test::Click(f, "btnLiveLinks");
    EXPECT_TRUE(f.LiveLinkMode);
    QTest::mouseDClick(ed.viewport(), Qt::LeftButton, {}, linkPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 3);
    qv::test::Click(f, "btnLiveLinks");
    EXPECT_FALSE(f.LiveLinkMode);
    OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    {
        Answers answers;
        QTest::mouseDClick(ed.viewport(), Qt::LeftButton, {}, linkPoint());
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmEditLink"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 2);

    // An anchor and a same-page link to it, then the anchor clicked and renamed.
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    {
        Answers answers;
        answers.dialog = Fill<TfrmBookmarks>([](TfrmBookmarks &d) {
            d.fldBookmark->setText(QStringLiteral("quay"));
            return d.btnOK;
        });
        Choose(f, "mnuInsertBookmark");
    }
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("Start")));
    f.ActiveEditor = &ed;
    emit f.popRV->aboutToShow();
    f.Action(QStringLiteral("mnuPopLinkAnchor0"))->trigger();
    const int link = ed.GetCurrentTag().toInt();
    ASSERT_GT(link, 0);
    RVControl *anchor = Controls(ed, QStringLiteral("TRzToolButton")).value(0);
    ASSERT_TRUE(anchor);
    {
        Answers answers;
        answers.dialog = Fill<TfrmEditAnchor>([](TfrmEditAnchor &d) {
            d.fldBookmark->setText(QStringLiteral("pier"));
            return d.btnOK;
        });
        // A click on the anchor in the page.
        int item = -1;
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (ed.GetItemControl(i) == anchor)
                item = i;
        ASSERT_GE(item, 0);
        ed.SetCaret(item, 0);
        const QRect r = ed.cursorRect();
        QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, QPoint(r.x() + 6, r.center().y()));
        QCoreApplication::processEvents();
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmEditAnchor"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(anchor->StringProp(QStringLiteral("Hint")), QStringLiteral("pier"));
    EXPECT_EQ(Sqlite(project, QStringLiteral("select Bookmark from Links where LinkID = %1").arg(link)), QStringLiteral("pier"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);

    // A link made on the popups tab is asked about first; No makes none.
    QTest::mouseClick(f.pcLeft->tabBar(), Qt::LeftButton, {}, f.pcLeft->tabBar()->tabRect(f.pcLeft->indexOf(f.tsP)).center());
    QCoreApplication::processEvents();
    f.rvScroll->setFocus();
    f.rvScroll->SetLinearCaretPos(0);
    ASSERT_TRUE(f.rvScroll->SearchText(QStringLiteral("context"), rvseoDown) || f.rvScroll->SearchText(QStringLiteral("a"), rvseoDown));
    {
        Answers answers;
        qv::test::Click(f, "btnCreateLink");
        EXPECT_TRUE(answers.Saw(QStringLiteral("frmCheckBoxQuestion"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmEditLink")));
    }
}

// Text typed into a page, with characters of the Western code page and beyond it, reads in
// the compiled help as typed; a picture the author resized is reloaded at its new size and
// marks the page changed.
TEST_F(EditorAuthor, TypedTextAndAResizedPictureInTheCompiledHelp)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    QTest::keyClick(&ed, Qt::Key_Return);
    const QString typed = QStringLiteral("Caf\u00e9 \u20ac5 \u0436\u0443\u043a & <tag>  two");
    // Each character as the keyboard delivers it, letters outside ASCII included.
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&ed, &press);
        QApplication::sendEvent(&ed, &release);
    }
    ASSERT_TRUE(ed.GetPlainText().contains(typed));
    // The page's picture resized as the editor's handles do it.
    f.BO_RV_MODIFIED = false;
    int item = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (RVControl *c = ed.GetItemControl(i); c && c->ClassName() == QLatin1String("TqvHotImage"))
            item = i;
    ASSERT_GE(item, 0);
    ASSERT_TRUE(ed.ResizeControl(item, 120, 40));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    auto *image = dynamic_cast<TqvHotImage *>(ed.GetItemControl(item));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HelpContext(), 1);
    EXPECT_EQ(image->Picture.size(), QSize(120, 40)) << "reloaded at the new size";
    qv::test::Click(f, "btnSaveProject");
    OpenPage(f, QStringLiteral("Variables"));
    OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    image = nullptr;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (auto *c = dynamic_cast<TqvHotImage *>(ed.GetItemControl(i)))
            image = c;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->IntProp(QStringLiteral("Width")), 120);
    EXPECT_EQ(image->Picture.size(), QSize(120, 40)) << "loaded at the size the page gives it";
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    const auto pages = CompileChm(f);
    bool seen = false;
    for (const auto &[name, html] : pages)
        if (html.contains(QStringLiteral("Caf\u00e9"))) {
            seen = true;
            EXPECT_TRUE(VisibleText(html).contains(QStringLiteral("Caf\u00e9 \u20ac5 \u0436\u0443\u043a & <tag>"))) << VisibleText(html).toStdString();
            EXPECT_TRUE(html.contains(QStringLiteral("width=\"120\"")) || html.contains(QStringLiteral("width: 120px")) || html.contains(QStringLiteral("width:120px")))
                << html.toStdString();
        }
    EXPECT_TRUE(seen);
}

// A link copied from one page and pasted into another: edited there, it gets a row of its own
// and the first page's row stays; Insert > Anchor with the heading region focused puts the
// anchor into the scrolling text.
TEST_F(EditorAuthor, APastedLinkEditedGetsItsOwnRow)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    ed.SetLinearCaretPos(0);
    ASSERT_TRUE(ed.SearchText(QStringLiteral("What a help project holds")));
    QTest::keyClick(&ed, Qt::Key_C, Qt::ControlModifier);
    OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    int item = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemStyle(i) >= 0 && ed.GetItemText(i).contains(QStringLiteral("What a help")))
            item = i;
    ASSERT_GE(item, 0);
    ASSERT_EQ(ed.GetItemTag(item), QStringLiteral("1"));
    ed.SetCaret(item, ed.GetOffsBeforeItem(item) + 3);
    const QPoint at = ed.cursorRect().center();
    {
        Answers answers;
        answers.dialog = Fill<TfrmEditLink>([](TfrmEditLink &d) {
            EXPECT_EQ(d.fldLinkTo->text(), QStringLiteral("project_parts"));
            d.fldLinkTo->setText(QStringLiteral("compiling"));
            return d.btnOK;
        });
        QTest::mouseDClick(ed.viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        ASSERT_TRUE(answers.Saw(QStringLiteral("TfrmEditLink"))) << answers.seen.join(u'|').toStdString();
    }
    item = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemStyle(i) >= 0 && ed.GetItemText(i).contains(QStringLiteral("What a help")))
            item = i;
    ASSERT_GE(item, 0);
    const QString tag = ed.GetItemTag(item);
    EXPECT_NE(tag, QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("select LinkFromCS || '|' || LinkToCS from Links where LinkID = %1").arg(tag)).toString(),
              QStringLiteral("writing_pages|compiling"));
    EXPECT_EQ(Value(QStringLiteral("select LinkFromCS || '|' || LinkToCS from Links where LinkID = 1")).toString(),
              QStringLiteral("welcome|project_parts"));

    // The anchor command with the heading region focused.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.rvNonscroll->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    ASSERT_EQ(f.ActiveEditor, f.rvNonscroll);
    {
        Answers answers;
        answers.dialog = Fill<TfrmBookmarks>([](TfrmBookmarks &d) {
            d.fldBookmark->setText(QStringLiteral("mooring"));
            return d.btnOK;
        });
        Choose(f, "mnuInsertBookmark");
    }
    EXPECT_EQ(Controls(*f.rvNonscroll, QStringLiteral("TRzToolButton")).size(), 0);
    EXPECT_EQ(Controls(*f.rvScroll, QStringLiteral("TRzToolButton")).size(), 1);
    EXPECT_EQ(f.ActiveEditor, f.rvScroll);
}

// A locked page: the Insert menu's commands, the link commands and the editor menu's paste
// change nothing in it, and the page stays unmodified.
TEST_F(EditorAuthor, ALockedPageRefusesTheInsertCommands)
{
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {project, QStringLiteral("UPDATE Topics SET Completed = 1 WHERE ID = 6;")});
        ASSERT_TRUE(p.waitForFinished());
    }
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    ASSERT_TRUE(ed.isReadOnly());
    const auto ok = [](QDialog &d) {
        if (auto *c = dynamic_cast<TfrmInsertCondition *>(&d))
            return Fill<TfrmInsertCondition>([](TfrmInsertCondition &x) { return x.btnOK; })(*c);
        if (auto *v = dynamic_cast<TfrmInsertVariable *>(&d))
            return Fill<TfrmInsertVariable>([](TfrmInsertVariable &x) { return x.btnOK; })(*v);
        if (auto *t = dynamic_cast<TfrmTagEditor *>(&d))
            return Fill<TfrmTagEditor>([](TfrmTagEditor &x) { return x.btnOK; })(*t);
        if (auto *b = dynamic_cast<TfrmBookmarks *>(&d))
            return Fill<TfrmBookmarks>([](TfrmBookmarks &x) {
                x.fldBookmark->setText(QStringLiteral("locked"));
                return x.btnOK;
            })(*b);
        if (auto *e = dynamic_cast<TfrmExpandableParagraph *>(&d))
            return Fill<TfrmExpandableParagraph>([](TfrmExpandableParagraph &x) { return x.btnOK; })(*e);
        if (auto *r = dynamic_cast<TfrmGetResponse *>(&d))
            return Fill<TfrmGetResponse>([](TfrmGetResponse &x) {
                x.editText->setText(QStringLiteral("locked"));
                return x.btnOK;
            })(*r);
        return int(mrOk);
    };
    for (const char *item : {"mnuInsertConditionBeginIf", "mnuInsertVariable", "mnuHHShortCut", "mnuHHALinkName", "mnuInsertBookmark",
                             "mnuExpandableParagraph", "mnuInsertLink", "mnuEditUnlink", "mnuFormatParagraph"}) {
        SCOPED_TRACE(item);
        ed.setFocus();
        ed.SetLinearCaretPos(0);
        ASSERT_TRUE(ed.SearchText(QStringLiteral("page")));
        Answers answers;
        answers.dialog = ok;
        answers.box = [](const MessageBoxRequest &) { return int(IDOK); };
        f.I_CONDITION_ID = 0;
        const int items = ed.ItemCount(), styles = ed.Style().TextStyles.Count(), paras = ed.Style().ParaStyles.Count();
        const QString text = ed.GetPlainText();
        Choose(f, item);
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("dialog:"))) << "asked nothing: " << answers.seen.join(u'|').toStdString();
        EXPECT_EQ(ed.ItemCount(), items) << answers.seen.join(u'|').toStdString();
        EXPECT_EQ(ed.GetPlainText(), text);
        EXPECT_EQ(ed.Style().TextStyles.Count(), styles);
        EXPECT_EQ(ed.Style().ParaStyles.Count(), paras);
        EXPECT_FALSE(f.BO_RV_MODIFIED) << answers.seen.join(u'|').toStdString();
    }
    // Paste as Plain Text (its key) and Insert Image: the warning, nothing pasted, the
    // clipboard as it was.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>pasted into a locked page</b>"));
    QApplication::clipboard()->setMimeData(mime);
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    {
        Answers answers;
        // The editor menu's item.
        f.ActiveEditor = &ed;
        emit f.popRV->aboutToShow();
        f.Action(QStringLiteral("mnuPopPasteAsPlainText"))->trigger();
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
    }
    {
        Answers answers;
        qv::test::Click(f, "btnImage");
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("TfrmInsertImage")));
    }
    EXPECT_FALSE(ed.GetPlainText().contains(QStringLiteral("pasted into a locked page")));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_EQ(Sqlite(project, QStringLiteral("select count(*) from Links where LinkType = 'X'")), QStringLiteral("0"));

    // The XML tab looked at and Format > Convert to Unicode: the locked page is not marked
    // changed, and leaving it writes nothing.
    const QString stored = Sqlite(project, QStringLiteral("select hex(RV) || hex(RVNonscroll) from Topics where ID = 6"));
    QTabBar *tabs = f.pcRtf->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.pcRtf->indexOf(f.tsXML)).center());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.pcRtf->indexOf(f.tsRvEdit)).center());
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    {
        Answers answers;
        Choose(f, "mnuConvertToUnicode");
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    OpenPage(f, QStringLiteral("Variables"));
    EXPECT_EQ(Sqlite(project, QStringLiteral("select hex(RV) || hex(RVNonscroll) from Topics where ID = 6")), stored);
}

// The image commands of the editor menu on a locked page: each refuses with the page's
// warning, and leaving the page writes nothing.
TEST_F(EditorAuthor, TheImageCommandsRefuseALockedPage)
{
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {project, QStringLiteral("UPDATE Topics SET Completed = 1 WHERE ID = 2;")});
        ASSERT_TRUE(p.waitForFinished());
    }
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Welcome to Quorvane"));
    ASSERT_TRUE(ed.isReadOnly());
    const QString stored = Sqlite(project, QStringLiteral("select hex(RV) from Topics where ID = 2"));
    int item = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (RVControl *c = ed.GetItemControl(i); c && c->ClassName() == QLatin1String("TqvHotImage"))
            item = i;
    ASSERT_GE(item, 0);
    const int width = int(ed.GetItemControl(item)->IntProp(QStringLiteral("Width")));
    for (const char *name : {"mnuPopRefreshImage", "mnuPopReplaceImage", "mnuPopSaveImagetoanewname", "mnuPopDeleteImage"}) {
        SCOPED_TRACE(name);
        ed.SetSelectionBounds(item, 0, item, 1);
        f.ActiveEditor = &ed;
        emit f.popRV->aboutToShow();
        QAction *a = f.Action(QLatin1String(name));
        Answers answers;
        answers.dialog = [](QDialog &) { return int(mrOk); };
        ASSERT_TRUE(a->isVisible() && a->isEnabled());
        a->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("dialog:"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(f.BO_RV_MODIFIED) << answers.seen.join(u'|').toStdString();
        ASSERT_TRUE(ed.GetItemControl(item));
        EXPECT_EQ(ed.GetItemControl(item)->IntProp(QStringLiteral("Width")), width);
    }
    OpenPage(f, QStringLiteral("Variables"));
    EXPECT_EQ(Sqlite(project, QStringLiteral("select hex(RV) from Topics where ID = 2")), stored);
}

// A page locked by the author from its Properties tab: a double click on its HtmlHelp object
// and a click on its anchor refuse with the page's warning; leaving the page writes nothing.
TEST_F(EditorAuthor, ObjectsOfAPageLockedFromItsPropertiesTab)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    {
        Answers answers;
        answers.dialog = [](QDialog &d) {
            if (auto *g = dynamic_cast<TfrmGetResponse *>(&d))
                return Fill<TfrmGetResponse>([](TfrmGetResponse &x) {
                    x.editText->setText(QStringLiteral("berth"));
                    return x.btnOK;
                })(*g);
            if (auto *b = dynamic_cast<TfrmBookmarks *>(&d))
                return Fill<TfrmBookmarks>([](TfrmBookmarks &x) {
                    x.fldBookmark->setText(QStringLiteral("slipway"));
                    return x.btnOK;
                })(*b);
            return int(mrCancel);
        };
        Choose(f, "mnuHHALinkName");
        Choose(f, "mnuInsertBookmark");
    }
    qv::test::Click(f, "btnSaveProject");
    // Properties tab, Lock ticked with the mouse, back to the editor.
    QTabBar *tabs = f.pcRtf->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.pcRtf->indexOf(f.tsProperties)).center());
    ASSERT_TRUE(frmMainPropsGeneral && frmMainPropsGeneral->xbxLock);
    ASSERT_TRUE(frmMainPropsGeneral->xbxLock->isVisible());
    QTest::mouseClick(frmMainPropsGeneral->xbxLock, Qt::LeftButton);
    ASSERT_TRUE(frmMainPropsGeneral->xbxLock->isChecked());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.pcRtf->indexOf(f.tsRvEdit)).center());
    ASSERT_TRUE(ed.isReadOnly());
    qv::test::Click(f, "btnSaveProject");
    const QString stored = Sqlite(project, QStringLiteral("select hex(RV) from Topics where ID = 6"));
    const auto pointOf = [&ed](const QString &className) {
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (RVControl *c = ed.GetItemControl(i); c && c->ClassName() == className) {
                ed.SetCaret(i, 0);
                const QRect r = ed.cursorRect();
                return QPoint(r.x() + 6, r.center().y());
            }
        ADD_FAILURE() << className.toStdString();
        return QPoint();
    };
    {
        Answers answers;
        answers.dialog = [](QDialog &) { return int(mrOk); };
        QTest::mouseDClick(ed.viewport(), Qt::LeftButton, {}, pointOf(QStringLiteral("TzelButtonPanel")));
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("dialog:"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    {
        Answers answers;
        answers.dialog = [](QDialog &) { return int(mrOk); };
        QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, pointOf(QStringLiteral("TRzToolButton")));
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.Saw(QStringLiteral("box: This page is currently locked"))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("dialog:"))) << answers.seen.join(u'|').toStdString();
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    OpenPage(f, QStringLiteral("Variables"));
    EXPECT_EQ(Sqlite(project, QStringLiteral("select hex(RV) from Topics where ID = 6")), stored);
}

// Tools > Reports > Word Count shows the stored counts: thousands separators read, a count
// that is no number shows 0, View Details only with a stored report.
TEST_F(EditorAuthor, WordCountShowsTheStoredCounts)
{
    TfrmMain &f = Open();
    f.SetProjectProperty(138, QStringLiteral("12,345"));
    f.SetProjectProperty(139, QStringLiteral("many"));
    f.SetProjectProperty(148, QStringLiteral("12345"));
    f.SetProjectProperty(146, QStringLiteral("19/12/2026"));
    f.SetProjectProperty(147, QString());
    Answers answers;
    QString topics, popups, total, updated;
    bool details = true;
    answers.dialog = [&](QDialog &d) {
        if (auto *w = dynamic_cast<TfrmWordCount *>(&d)) {
            topics = w->fldStatsTopicsBase->text();
            popups = w->fldStatsPopupsBase->text();
            total = w->fldStatsTotalBase->text();
            updated = w->labLastUpdated->text();
            details = w->btnDetails->isEnabled();
        }
        return int(mrCancel);
    };
    Choose(f, "mnuWordCount");
    EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmWordCount"))) << answers.seen.join(u'|').toStdString();
    EXPECT_EQ(topics.remove(u','), QStringLiteral("12345"));
    EXPECT_EQ(popups, QStringLiteral("0"));
    EXPECT_EQ(total.remove(u','), QStringLiteral("12345"));
    EXPECT_EQ(updated, QStringLiteral("Last Updated: 19/12/2026"));
    EXPECT_FALSE(details);
}

// Insert Image of a file that already is in the Images folder: inserted without a question or
// a copy; another file of the same name: asked first, and No inserts nothing and keeps the
// folder's file.
TEST_F(EditorAuthor, InsertingAnImageOfANameTheFolderHolds)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    const QString shared = folder + QStringLiteral("/Images/welcome.png");
    const QByteArray original = [&] {
        QFile in(shared);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }();
    const auto insert = [&](const QString &file, std::function<int(const MessageBoxRequest &)> box) {
        Answers answers;
        answers.box = std::move(box);
        answers.dialog = [&file](QDialog &d) {
            if (auto *i = dynamic_cast<TfrmInsertImage *>(&d))
                return Fill<TfrmInsertImage>([&file](TfrmInsertImage &x) {
                    x.SetCurrentFolder(QFileInfo(file).absolutePath());
                    x.shList->setCurrentIndex(x.shModel->index(file));
                    x.SelectFile(file);
                    return x.btnOK;
                })(*i);
            return int(mrCancel);
        };
        qv::test::Click(f, "btnImage");
        return answers.seen;
    };
    const int before = Controls(ed, QStringLiteral("TqvHotImage")).size();
    QStringList seen = insert(shared, {});
    EXPECT_EQ(seen.size(), 1) << seen.join(u'|').toStdString();
    EXPECT_EQ(Controls(ed, QStringLiteral("TqvHotImage")).size(), before + 1);
    const QString other = Dir() + QStringLiteral("/other/welcome.png");
    QDir().mkpath(QFileInfo(other).absolutePath());
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    ASSERT_TRUE(picture.save(other));
    seen = insert(other, [](const MessageBoxRequest &) { return int(IDNO); });
    EXPECT_TRUE(seen.join(u'|').contains(QStringLiteral("This file already exists. Do you want to overwrite it?"))) << seen.join(u'|').toStdString();
    EXPECT_EQ(Controls(ed, QStringLiteral("TqvHotImage")).size(), before + 1);
    QFile in(shared);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), original);
}

// The commands that need a selection say so and change nothing: a link or an expandable
// paragraph without selected text, an expandable paragraph over two paragraphs, Delete Link
// outside a link.
TEST_F(EditorAuthor, CommandsThatNeedASelectionSaySo)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    struct Case {
        const char *item;
        bool twoParagraphs;
        const char *message;
    };
    const Case cases[] = {
        {"mnuInsertLink", false, "Please select some text first."},
        {"mnuExpandableParagraph", false, "Please highlight the text that will be used to show/hide this Paragraph."},
        {"mnuExpandableParagraph", true, "Your selected text extends over more than one paragraph."},
        {"mnuEditUnlink", false, "Either there is no link here"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.twoParagraphs ? " two paragraphs" : ""));
        ed.setFocus();
        ed.SetLinearCaretPos(3);
        if (c.twoParagraphs) {
            QTextCursor cursor = ed.textCursor();
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
            ed.setTextCursor(cursor);
            ASSERT_TRUE(ed.SelectionExists());
            ASSERT_TRUE(ed.GetSelText().contains(u'\n')) << ed.GetSelText().toStdString();
        }
        const QString text = ed.GetPlainText();
        const int items = ed.ItemCount(), links = Value(QStringLiteral("select count(*) from Links")).toInt();
        Answers answers;
        Choose(f, c.item);
        EXPECT_TRUE(answers.Saw(QLatin1String(c.message))) << answers.seen.join(u'|').toStdString();
        EXPECT_FALSE(answers.Saw(QStringLiteral("dialog:"))) << answers.seen.join(u'|').toStdString();
        EXPECT_EQ(ed.GetPlainText(), text);
        EXPECT_EQ(ed.ItemCount(), items);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from Links")).toInt(), links);
    }
}

// Ctrl+Z after each insert command gives the page back as it was before it; Ctrl+Y brings the
// insertion back.
TEST_F(EditorAuthor, UndoAndRedoOfTheInsertCommands)
{
    TfrmMain &f = Open();
    RichViewEdit &ed = OpenPage(f, QStringLiteral("Writing pages"));
    QTest::keyClick(&ed, Qt::Key_Return);
    const auto answer = [](QDialog &d) {
        if (auto *v = dynamic_cast<TfrmInsertVariable *>(&d))
            return Fill<TfrmInsertVariable>([](TfrmInsertVariable &x) { return x.btnOK; })(*v);
        if (auto *t = dynamic_cast<TfrmTagEditor *>(&d))
            return Fill<TfrmTagEditor>([](TfrmTagEditor &x) {
                x.editSCProgram->setText(QStringLiteral("notepad.exe"));
                return x.btnOK;
            })(*t);
        if (auto *b = dynamic_cast<TfrmBookmarks *>(&d))
            return Fill<TfrmBookmarks>([](TfrmBookmarks &x) {
                x.fldBookmark->setText(QStringLiteral("undone"));
                return x.btnOK;
            })(*b);
        return int(mrCancel);
    };
    for (const char *item : {"mnuInsertVariable", "mnuHHShortCut", "mnuInsertBookmark"}) {
        SCOPED_TRACE(item);
        ed.setFocus();
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        const QString text = ed.GetPlainText();
        const int items = ed.ItemCount();
        {
            Answers answers;
            answers.dialog = answer;
            Choose(f, item);
        }
        ASSERT_NE(ed.ItemCount(), items);
        const int after = ed.ItemCount();
        const QString afterText = ed.GetPlainText();
        // As many undo steps as the command made, one key press each.
        for (int i = 0; i < 3 && (ed.ItemCount() != items || ed.GetPlainText() != text); ++i)
            QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(ed.ItemCount(), items);
        EXPECT_EQ(ed.GetPlainText(), text);
        for (int i = 0; i < 3 && (ed.ItemCount() != after || ed.GetPlainText() != afterText); ++i)
            QTest::keyClick(&ed, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(ed.ItemCount(), after);
        EXPECT_EQ(ed.GetPlainText(), afterText);
    }
}

} // namespace
