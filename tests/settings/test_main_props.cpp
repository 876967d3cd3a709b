// The page-properties panel in the main window: conditions, the General tab and keywords,
// on projects made from the template.

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_ChangeTitle.h"
#include "platform/forms/Dialogs.h"
#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"
#include "mainwindow/settings/qv_ChangePageKeys.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/settings/qv_MainProps.h"
#include "settings/qv_FlyoverPopups.h"
#include "mainwindow/settings/qv_MainPropsHtmlHelp.h"
#include "mainwindow/settings/qv_MainPropsWinHelp.h"
#include "common/qv_ColorBox.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm2.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "LogCapture.h"
#include "settings/qv_PageConditions.h"
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include "platform/richtext/RichViewEdit.h"

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

// Drives the docked properties panel through a live main window and judges an action by what lands
// in the database rows, in the data kept on the tree nodes and in the widgets. Window() wipes and
// refills the project's tables, rebuilds the trees and opens page 7; a test then switches pages
// with Open(), acts on global forms such as frmMainProps and reads the rows back. PageTabsTest
// adds the numbered property list, popups and file dialogs to the same fixture. Order matters:
// answers to dialogs and boxes are queued before the action that raises them, and rows changed by
// direct SQL have to be loaded again before the panel can show them.
QString Hex(const QString &lines) { return QString::fromLatin1(WriteBuildTags(lines.split(QLatin1Char('\n'))).toHex()); }

// Query(), Lists(), Bytes() and Revised() open a dataset of their own for a call, so they see what
// was stored and leave the program's current records where they are. That keeps a check from
// moving the row on which the next click will act.
class MainPropsTest : public MainWindowTest {
protected:
    // A picture of the window for a person to look at, when QV_PROPS_SHOTS names a folder;
    // the window is painted first, so the picture shows what the last step did.
    static void Picture(TfrmMain &f, const QString &name)
    {
        const QString shots = qEnvironmentVariable("QV_PROPS_SHOTS");
        if (shots.isEmpty())
            return;
        QCoreApplication::processEvents();
        f.repaint();
        EXPECT_TRUE(f.SaveScreenshot(shots + QLatin1Char('/') + name)) << name.toStdString();
    }
    // Topics: 1 with 2 (child 3, grandchild 4) and 5, 6 below 1; 7 on its own. Conditions
    // Web (on) and WebOnly (off).
    TfrmMain &Window(const QString &lists7 = QStringLiteral("Unknown"))
    {
        // The window comes before the SQL because dm->db has to be the open project's database by
        // then.
        TfrmMain &f = CreateShown();
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        dm->db.Execute(QStringLiteral("DELETE FROM Conditions"));
        dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
        // An empty string stands for a page with an empty list, while nullptr marks the one page
        // whose list the caller chooses through lists7. Page 4's "webonly" differs from the
        // condition WebOnly in case alone, which lets tests show that names are matched exactly.
        const struct {
            int id, parent;
            const char *lists;
        } rows[] = {{1, 0, "Web"}, {2, 1, ""}, {3, 2, "Web"}, {4, 3, "webonly"}, {5, 1, ""}, {6, 1, ""}, {7, 0, nullptr}};
        for (const auto &r : rows) {
            const QString lists = r.lists ? QString::fromLatin1(r.lists) : lists7;
            // The first arg() fills all five places of %1, so the ID is also the sequence, the
            // HelpID and the number in title and context string. Page 7 thus becomes 'Page 7',
            // 'cs7', HelpID 7. The list goes in as a hex literal because it is stored as bytes.
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                                          "ImageIndex, BuildTags) VALUES (%1, %2, %1, 'T', 'Page %1', 'cs%1', %1, 9, X'%3')")
                               .arg(r.id)
                               .arg(r.parent)
                               .arg(Hex(lists)));
        }
        // One popup already has Web and the other has NULL, so a test can tell a list left alone
        // from one made new.
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID, BuildTags) VALUES "
                                      "(1, 'Pop', 'pop1', 900, X'%1'), (2, 'Pop2', 'pop2', 901, NULL)")
                           .arg(Hex(QStringLiteral("Web"))));
        dm->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Web', 1), (2, 'WebOnly', 0)"));
        // The statements above went straight to the database, so the open datasets still hold the
        // earlier rows. They are read again before the trees are built.
        for (DataSet *d : {&dm->dsT, &dm->dsP, &dm->dsConditions})
            d->Requery();
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.vtC->FullExpand();
        // EXPECT is needed here because the ASSERT macros return without a value, which does not
        // compile in a function returning a reference.
        EXPECT_TRUE(frmMainProps && frmMainPropsGeneral);
        // With the Properties tab in front, the page opened next loads while the panel is showing.
        // Tests for the hidden case switch to tsRvEdit themselves.
        f.pcRtf->setCurrentWidget(f.tsProperties);
        Open(f, 7);
        return f;
    }
    void Open(TfrmMain &f, int id)
    {
        // Focus is moved and the focus handler is then called directly, so the page is loaded by
        // the time this returns. A failed ASSERT leaves this helper but not the test that called
        // it.
        f.GetNodeWithIDAndMakeCurrent(f.vtC, id);
        f.vtCFocusChanged();
        ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, id);
    }
    QString Query(const QString &sql)
    {
        // Gives the first field of the first row as text, which is why numbers are compared with
        // strings such as "1". Callers write +0 after flag columns to get a plain number from SQL.
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.Fields(0).AsString();
    }
    QStringList Lists(int id, const char *table = "Topics")
    {
        // Decodes the stored list and keeps its empty lines, so a removed name still shows up as
        // an empty string. The table name is put into the text because SQL cannot bind it as a
        // parameter.
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select BuildTags from %1 where ID=%2").arg(QLatin1String(table)).arg(id));
        q.Open();
        return ReadBuildTags(q.FieldByName(u"BuildTags").AsBytes());
    }
    QByteArray Bytes(int id, const char *table = "Topics")
    {
        // The undecoded bytes, for checks on how a list is written: whether it starts with the FF
        // FE mark, or whether a refused action left it exactly as it was.
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select BuildTags from %1 where ID=%2").arg(QLatin1String(table)).arg(id));
        q.Open();
        return q.FieldByName(u"BuildTags").AsBytes();
    }
    bool Revised(int id, const char *table = "Topics")
    {
        // Reads the flag in the row, which is 1 for a page that the conditions exclude. The tree
        // node holds its own copy, and tests check that one separately. A NULL does not read as
        // "1" and so counts as not set.
        return Query(QStringLiteral("select Revised+0 from %1 where ID=%2").arg(QLatin1String(table)).arg(id)) == QLatin1String("1");
    }
    VirtualNode *ConNode(const QString &name)
    {
        // The comparison respects case, so "webonly" would not find WebOnly. A name that is not in
        // the list gives nullptr.
        for (VirtualNode *n = frmMainProps->vtCon->GetFirst(); n; n = frmMainProps->vtCon->GetNext(n))
            if (frmMainProps->vtCon->Text(n) == name)
                return n;
        return nullptr;
    }
    QStringList PageNodes()
    {
        // The names as the panel shows them, in order. This can be shorter than the stored list:
        // an empty line left by a removal is not shown after the page is loaded again.
        QStringList l;
        for (VirtualNode *n = frmMainProps->vtTCon->GetFirst(); n; n = frmMainProps->vtTCon->GetNext(n))
            l << frmMainProps->vtTCon->Text(n);
        return l;
    }
};

TEST_F(MainPropsTest, PanelIsDockedInThePropertiesTabWithItsEnglishCaptions)
{
    // Page 7 is open at this point, so the General tab must show its row: title Page 7, context
    // string cs7, HelpID 7, and the stored type letter T as the word Topic.
    TfrmMain &f = Window();
    TfrmMainProps &p = *frmMainProps;
    EXPECT_TRUE(f.pnlHTPropsParent->isAncestorOf(p.pcProperties));
    QStringList captions;
    for (int i = 0; i < p.pcProperties->count(); ++i)
        captions << p.pcProperties->tabText(i);
    EXPECT_EQ(captions, (QStringList{"General", "HtmlHelp", "WinHelp", "Conditions", "Keywords"}));
    EXPECT_EQ(p.pcProperties->currentWidget(), p.tsPPGeneral);
    EXPECT_EQ(frmMainPropsGeneral->fldPPTitle->text(), "Page 7");
    EXPECT_EQ(frmMainPropsGeneral->fldPPCS->text(), "cs7");
    EXPECT_EQ(frmMainPropsGeneral->fldPPHelpID->text(), "7");
    EXPECT_EQ(frmMainPropsGeneral->fldPPPageType->currentText(), "Topic");
    EXPECT_EQ(p.btnAdd->text(), "<- Add");
    // The theme manager's Save All after a new themes folder is this window's.
    ASSERT_TRUE(FlyoverSeams().SaveAll);
    FlyoverSeams().SaveAll();
}

// The three page buttons keep their own English captions; only a translated interface gives
// them its texts, and going back to English gives the English ones back.
TEST_F(MainPropsTest, PageButtonsReadTheirCaptionsInEveryInterfaceLanguage)
{
    // As the program starts: no text table read yet when the panel is made.
    FreeUIStringLists();
    Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    const QStringList english = {"&Apply all these Property settings to all Child pages", "Refresh from Original",
                                 "Edit the Original"};
    // Reads the buttons anew at every call, so the same lambda gives the captions at start, in
    // German and back in English.
    const auto captions = [&g] {
        return QStringList{g.btnApplyToChildPages->text(), g.btnRefresh->text(), g.btnEditOriginal->text()};
    };
    EXPECT_EQ(captions(), english) << "as the window is first shown";
    ASSERT_TRUE(kxIni);
    // kxIni is shared by the whole program, so the language found here is put back at the end for
    // whatever runs later.
    const QString saved = kxIni->Language;
    kxIni->Language = QStringLiteral("German");
    // The order is: set the language, load its texts, then let the form read them. Without the
    // last call the buttons would keep their earlier captions.
    ASSERT_TRUE(LoadUILanguage(QStringLiteral("German")));
    g.LoadInternationalStrings();
    const QStringList german = captions();
    // Both sides come from LoadStrW, so they would also agree if a text were missing. The two
    // checks after this rule that out: the captions must differ from the English ones, and none
    // may be "Unknown".
    EXPECT_EQ(german, (QStringList{LoadStrW("IDS_APPLY_THESE_PROPERTY_CHANGES_TO_ALL_CHILD_PAGES"),
                                   LoadStrW("IDS_REFRESH_FROM_ORIGINAL"), LoadStrW("IDS_EDIT_THE_ORIGINAL")}));
    EXPECT_NE(german, english);
    EXPECT_FALSE(german.contains("Unknown"));
    kxIni->Language = QStringLiteral("English");
    LoadUILanguage(QStringLiteral("English"));
    g.LoadInternationalStrings();
    EXPECT_EQ(captions(), english) << "back in English";
    kxIni->Language = saved;
}

TEST_F(MainPropsTest, UnknownNamesIncludeAndUncheckingAConditionExcludesItsPages)
{
    TfrmMain &f = Window();
    TfrmMainProps &p = *frmMainProps;
    EXPECT_EQ(p.vtCon->TotalCount(), 2);
    // The page's one name matches no condition in the project. Such a name does not count against
    // the page, so the status lines say it is included.
    EXPECT_EQ(PageNodes(), QStringList{"Unknown"});
    EXPECT_EQ(p.labStatus1->text(), "Based on the Conditions in use for this Page,");
    EXPECT_EQ(p.labStatus2->text(), "this Page will be INCLUDED when you next compile.");
    EXPECT_TRUE(p.labStatus1->styleSheet().contains("green"));
    EXPECT_FALSE(Revised(4)) << "a differently cased name names no condition";

    Open(f, 1);
    // One click on a condition has several effects, checked below: the Use flag is stored, the
    // rows of topics and popups are judged again, the tree nodes follow, and the status text for
    // the open page changes.
    ASSERT_TRUE(p.vtCon->SetCheckState(ConNode("Web"), CheckState::Unchecked));
    EXPECT_EQ(Query("select Use+0 from Conditions where ID=1"), "0");
    // Pages 1 and 3 list Web and nothing else, and Web has just been switched off.
    for (int id : {1, 3})
        EXPECT_TRUE(Revised(id)) << id;
    // None of these names a condition that is off: page 2 has no names, page 7 has "Unknown", and
    // page 4's "webonly" is not taken for WebOnly, although WebOnly is off.
    for (int id : {2, 4, 7})
        EXPECT_FALSE(Revised(id)) << id;
    EXPECT_TRUE(Revised(1, "Popups"));
    EXPECT_EQ(p.labStatus2->text(), "this Page will be EXCLUDED when you next compile.");
    EXPECT_TRUE(p.labStatus2->styleSheet().contains("red"));
    // The tree draws on its own copy of the flag, so the copy on page 3's node has to change
    // together with the row, even though page 3 is not the open page.
    EXPECT_TRUE(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 3))->Revised);
    EXPECT_EQ(f.labStatus->text(), "All Pages successfully refreshed");

    ASSERT_TRUE(p.vtCon->SetCheckState(ConNode("Web"), CheckState::Checked));
    EXPECT_FALSE(Revised(3));
    EXPECT_FALSE(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 3))->Revised);
}

TEST_F(MainPropsTest, RemovingLeavesAnEmptyLineAndAddingTwiceIsRefused)
{
    AnswererScope answers;
    TfrmMain &f = Window(QStringLiteral("Web\nWebOnly"));
    TfrmMainProps &p = *frmMainProps;
    EXPECT_EQ(PageNodes(), (QStringList{"Web", "WebOnly"}));
    // Web is in use and WebOnly is not, so one condition that is off is enough to exclude a page,
    // whatever the others say.
    EXPECT_TRUE(Revised(7)) << "the load stores the page's state";
    // Clearing first makes sure that the removal acts on the first name, Web, and on nothing that
    // the load may have left selected.
    p.vtTCon->ClearSelection();
    p.vtTCon->SetSelected(p.vtTCon->GetFirst(), true);
    p.mnuPopRemoveClick();
    // The removed name is blanked and its line stays: "Web, WebOnly" becomes "empty, WebOnly".
    // Comparing bytes makes the leftover line visible.
    EXPECT_EQ(Bytes(7), WriteBuildTags({QString(), QStringLiteral("WebOnly")}));
    // Going to another page and back makes the panel build its list from the stored row instead of
    // from what the removal left on screen.
    Open(f, 1);
    Open(f, 7);
    EXPECT_EQ(PageNodes(), QStringList{"WebOnly"});
    EXPECT_TRUE(Revised(7));

    p.vtCon->SetFocusedNode(ConNode("WebOnly"));
    answers->ExpectBox("This Condition has already been applied to this Page. Please choose another to add. Thank you.", IDOK);
    p.mnuPopAddClick();
    EXPECT_EQ(Bytes(7), WriteBuildTags({QString(), QStringLiteral("WebOnly")}));

    p.vtCon->SetFocusedNode(ConNode("Web"));
    p.mnuPopAddClick();
    // A new name goes to the end and does not fill the empty line, because the list still holds a
    // real name. A list made of blanks alone is treated differently, as the next test shows.
    EXPECT_EQ(Lists(7), (QStringList{QString(), "WebOnly", "Web"}));
}

TEST_F(MainPropsTest, ABlankListTakesTheNameInPlaceOfTheBlanks)
{
    // Two spaces make a list that has bytes but no name. Adding WebOnly replaces them, so the
    // stored bytes must equal those of a list with that single name, with no blank line in front.
    Window(QStringLiteral("  "));
    frmMainProps->vtCon->SetFocusedNode(ConNode("WebOnly"));
    frmMainProps->mnuPopAddClick();
    EXPECT_EQ(Bytes(7), WriteBuildTags({QStringLiteral("WebOnly")}));
    EXPECT_TRUE(Revised(7));
    EXPECT_EQ(PageNodes(), QStringList{"WebOnly"});
}

TEST_F(MainPropsTest, AddingBelowReachesEveryDescendantAndAllPagesAsksFirst)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    TfrmMainProps &p = *frmMainProps;
    Open(f, 7);
    // The drop-down handler decides which menu items apply to the open page. Calling it directly
    // updates their visibility, which can then be read without working the menu.
    p.btnAddDropDown();
    EXPECT_FALSE(p.mnuPopAddBelow->isVisible()) << "no child pages";
    Open(f, 1);
    p.btnAddDropDown();
    EXPECT_TRUE(p.mnuPopAddBelow->isVisible());
    p.vtCon->SetFocusedNode(ConNode("WebOnly"));
    // Page 1 has 2, 5 and 6 below it, then 3 below 2 and 4 below 3, which makes the five pages in
    // the message. Page 7 lies outside the branch and must keep its list.
    answers->ExpectBox("This Condition has been added to this Page and to the 5 Pages below this Page.", IDOK);
    p.mnuPopAddBelowClick();
    for (int id : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(Lists(id).contains("WebOnly")) << id;
    // WebOnly is off, so adding it excludes each of the six pages, and their flags have to be
    // stored at once and not when a page is next opened.
    for (int id : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(Revised(id)) << id;
    EXPECT_EQ(Lists(2), QStringList{"WebOnly"});
    EXPECT_EQ(Lists(3), (QStringList{"Web", "WebOnly"}));
    EXPECT_EQ(Lists(7), QStringList{"Unknown"});

    p.vtCon->SetFocusedNode(ConNode("Web"));
    // The first answer is No and must leave the rows alone; the second try answers Yes and then
    // gets the closing message.
    answers->ExpectBox("Do you want to add the Condition, [Web], to every Topic and Popup in this Project?", IDNO);
    p.mnuPopAddtoAllPagesClick();
    EXPECT_EQ(Lists(7), QStringList{"Unknown"});
    answers->ExpectBox("Do you want to add the Condition, [Web], to every Topic and Popup in this Project?", IDYES);
    answers->ExpectBox("The Condition has been Globally Applied.", IDOK);
    p.mnuPopAddtoAllPagesClick();
    EXPECT_EQ(Lists(7), (QStringList{"Unknown", "Web"}));
    EXPECT_EQ(Lists(3), (QStringList{"Web", "WebOnly"})) << "a page that has it is skipped";
    // The two tables differ in how a list is written: a topic's list has no FF FE mark, while the
    // list newly made for popup 2 does. Popup 1 already had Web, so its bytes stay without the
    // mark.
    EXPECT_FALSE(Bytes(7).startsWith("\xff\xfe"));
    EXPECT_EQ(Bytes(1, "Popups"), WriteBuildTags({QStringLiteral("Web")})) << "unchanged popup";
    EXPECT_EQ(Bytes(2, "Popups"), WriteBuildTags({QStringLiteral("Web")}, true)) << "popups carry the mark";
}

TEST_F(MainPropsTest, GeneralTabSwitchesWriteOnlyWhenClicked)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    // Loading with a box focused writes nothing.
    g.xbxHtmlHelp->setFocus();
    Open(f, 1);
    Open(f, 7);
    // Any write caused by the two loads would show here, because the rows were made without these
    // flags.
    EXPECT_EQ(Query("select count(*) from Topics where ExcludeHtmlHelp=1 or Completed=1"), "0");

    // click() is used on purpose: it runs the click handler as a user would, while setChecked()
    // changes the box without emitting clicked.
    g.xbxPDF->click();
    EXPECT_EQ(Query("select ExcludePDF+0 from Topics where ID=7"), "1");
    EXPECT_TRUE(f.vtC->GetNodeData<TPageNodeData>(f.vtC->FocusedNode())->ExcludePDF);
    EXPECT_EQ(g.btnCheckAll->text(), "Check All");
    g.btnCheckAll->click();
    // Adding up the eight exclude flags tests them in one query: 8 means that all are set, 0
    // further down that all are clear.
    EXPECT_EQ(Query("select ExcludeHtmlHelp+ExcludeWinHelp+ExcludeWebsiteHelp+ExcludePrintable+ExcludeRTF+ExcludePDF+"
                    "ExcludePocketPC+ExcludeWxWidgets from Topics where ID=7"),
              "8");
    // After a reload the button can take its caption from the row alone. All eight flags are set
    // there, so it has to offer the opposite action.
    Open(f, 1);
    Open(f, 7);
    EXPECT_EQ(g.btnCheckAll->text(), "Un-check All");
    g.btnCheckAll->click();
    EXPECT_EQ(Query("select ExcludeHtmlHelp+ExcludeWinHelp+ExcludeWebsiteHelp+ExcludePrintable+ExcludeRTF+ExcludePDF+"
                    "ExcludePocketPC+ExcludeWxWidgets from Topics where ID=7"),
              "0");
    EXPECT_FALSE(g.xbxWx->isChecked());

    // The ghost box is stored as the page's image: an ordinary topic changes from 9 to 46 and
    // back.
    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "46");
    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "9");

    g.xbxLock->click();
    EXPECT_EQ(Query("select Completed+0 from Topics where ID=7"), "1");
    // Locking has to reach the open editor too, and not just the Completed column, or the page
    // could still be typed into until it was loaded again.
    EXPECT_TRUE(f.rvScroll->isReadOnly());
    g.xbxLock->click();
    EXPECT_FALSE(f.rvScroll->isReadOnly());

    // A page that refers to another project cannot be locked: the click brings the message, the
    // box goes back to unchecked and Completed stays 0. The refresh is needed because the handler
    // works on qT, whose current row was read before this update.
    dm->db.Execute("UPDATE Topics SET ReferencedProject=3 WHERE ID=7");
    dm->qT.Refresh();
    answers->ExpectBox("This Topic is Referenced from another Project and cannot be locked.", IDOK);
    g.xbxLock->click();
    EXPECT_FALSE(g.xbxLock->isChecked());
    EXPECT_EQ(Query("select Completed+0 from Topics where ID=7"), "0");
    g.xbxGhost->click();
    // A referenced page has its own pair of images: 57 with the ghost mark and 55 without, where
    // an ordinary topic uses 46 and 9.
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "57");
    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "55");
}

TEST_F(MainPropsTest, OptionalRowsAndPageTypes)
{
    TfrmMain &f = Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    // Page 7 has no children, so the button for child pages is hidden. isVisibleTo() asks about
    // the button within its parent, so the answer does not depend on which tab is in front.
    EXPECT_EQ(g.xbxAutoLinkIgnoreThisPage->y(), 311);
    EXPECT_FALSE(g.btnApplyToChildPages->isVisibleTo(&g));
    Open(f, 1);
    EXPECT_TRUE(g.btnApplyToChildPages->isVisibleTo(g.pnlGeneral));
    // For page 1 the button appears at 333, 22 below the place where the auto-link row stood for
    // page 7.
    EXPECT_EQ(g.btnApplyToChildPages->y(), 333);
    dm->db.Execute("UPDATE Topics SET PageType='I' WHERE ID=7");
    Open(f, 7);
    // A merge entry is opened by its own notice; its row still fills the tab.
    frmMainProps->LoadLocalPageProperties(true, dm->qT);
    EXPECT_EQ(g.fldPPPageType->count(), 1);
    EXPECT_EQ(g.fldPPPageType->currentText(), "Merge");
}

TEST_F(MainPropsTest, DeletingAKeywordKeepsItWhileOtherPagesUseIt)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    // Keys holds the words and KeysTopics says which page uses which word. 'shared' is used by
    // pages 7 and 1, 'only' by page 7 alone, which gives one case for either outcome of a delete.
    dm->db.Execute("INSERT INTO Keys (ID, Keyword) VALUES (1, 'shared'), (2, 'only')");
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('shared', 'cs7', 'Page 7'), "
                   "('shared', 'cs1', 'Page 1'), ('only', 'cs7', 'Page 7')");
    dm->dsK.Requery();
    TfrmMainProps &p = *frmMainProps;
    p.pcProperties->setCurrentWidget(p.tsKeywords);
    ASSERT_EQ(p.gridKeywords->rowCount(), 2);
    // The delete button acts on the current record of qKTU, so the test moves that record instead
    // of selecting a line in the grid.
    ASSERT_TRUE(dm->qKTU.Locate("Keyword", "shared"));
    p.btnDeleteKeywordClick();
    // Page 7's use is gone and page 1's is left, so the word itself must stay in Keys.
    EXPECT_EQ(Query("select count(*) from KeysTopics where Keyword='shared'"), "1");
    EXPECT_EQ(Query("select count(*) from Keys where Keyword='shared'"), "1");
    ASSERT_TRUE(dm->qKTU.Locate("Keyword", "only"));
    p.btnDeleteKeywordClick();
    EXPECT_EQ(Query("select count(*) from KeysTopics where Keyword='only'"), "0");
    // Nobody uses the word after this delete, so its row in Keys goes with it. An unused word
    // would otherwise stay behind.
    EXPECT_EQ(Query("select count(*) from Keys where Keyword='only'"), "0");
    EXPECT_EQ(p.gridKeywords->rowCount(), 0);
    // With the page's last keyword deleted there is no current record, and a further click must
    // ask for a selection instead of deleting something.
    answers->ExpectBox("Please select the Keyword to delete", IDOK);
    p.btnDeleteKeywordClick();
    (void)f;
}

TEST_F(MainPropsTest, EditTheOriginalPassesAnArgumentListAndKeepsTheLastProject)
{
    TfrmMain &f = Window();
    const QString last = Ini("IDE", "LastProject");
    // The folder holds a quote, a semicolon and spaces. The joined path must arrive as one
    // argument, exactly as stored, which works only if no command line is put together and split
    // again.
    dm->db.Execute("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (4, '/x/\"; rm -rf ', 'o.mdb')");
    dm->db.Execute("UPDATE Topics SET ReferencedProject=4, ReferencedID=12 WHERE ID=7");
    dm->qT.Refresh();
    QStringList got;
    // Takes the place of starting a second program: it keeps the arguments and returns true for a
    // successful start. It also overwrites LastProject while the handler is still running, so the
    // last check shows that the handler puts the earlier value back.
    frmMainPropsGeneral->StartDetached = [&](const QString &, const QStringList &args) {
        got = args;
        SetIni("IDE", "LastProject", QStringLiteral("/changed.mdb"));
        return true;
    };
    frmMainPropsGeneral->btnEditOriginalClick();
    EXPECT_EQ(got, (QStringList{"/x/\"; rm -rf o.mdb", "-opentopic=12"}));
    FlushProfileCache();
    EXPECT_EQ(Ini("IDE", "LastProject"), last);
    (void)f;
}

} // namespace

namespace {

TEST_F(MainPropsTest, HelpIDChangesAreCheckedAndReachTheRowAndTheTrees)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    // The script presses OK three times. The value 7 is refused as already used and "12a" as not a
    // number, and both leave the dialog open; 4711 is accepted and closes it.
    answers->ExpectDialog("frmChangeHelpID", [](QDialog &d) {
        auto &c = static_cast<TfrmChangeHelpID &>(d);
        EXPECT_EQ(c.fldOldHelpID->text(), "7");
        c.btnOKClick(); // unchanged: the page itself holds it
        c.fldNewHelpID->setText("12a");
        c.btnOKClick();
        c.fldNewHelpID->setText("4711");
        c.btnOKClick();
        return d.result();
    });
    // The boxes come up while the dialog's script is running, so their answers are queued
    // beforehand, in the order in which the script causes them.
    answers->ExpectBox("This HelpID already exists. Please enter a unique HelpID. Thank you", IDOK);
    answers->ExpectBox("HelpIDs need to be numbers. Please type in a number. Thank you", IDOK);
    g.fldPPHelpIDButtonClick();
    // The new number has to arrive in three places: the row, the tree node's copy and the field on
    // the tab.
    EXPECT_EQ(Query("select HelpID from Topics where ID=7"), "4711");
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 7))->HelpID, "4711");
    EXPECT_EQ(g.fldPPHelpID->text(), "4711");
}

TEST_F(MainPropsTest, ContextStringChangesCarryIntoLinksAndKeywordsOrNotAtAll)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    dm->db.Execute("INSERT INTO Links (LinkID, LinkType, LinkFromCS, LinkToCS) VALUES (1, 'T', 'cs1', 'cs7'), "
                   "(2, 'P', 'cs2', 'cs7'), (3, 'I', 'cs1', 'cs7'), (4, 'M', 'cs7', 'cs7'), (5, 'T', 'cs7', 'cs1')");
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('k', 'cs7', 'Page 7')");
    // FormShow is called by hand and puts the typed letter at the caret: cs7 with the caret at 3
    // becomes cs7k. Of the names tried after that, "a.b" fails on the dot, "CS1" is taken, and the
    // third is accepted.
    answers->ExpectDialog("frmChangeCS", [](QDialog &d) {
        auto &c = static_cast<TfrmChangeCS &>(d);
        c.FormShow();
        EXPECT_EQ(c.fldNewCS->text(), "cs7k");
        c.fldNewCS->setText("a.b");
        c.btnOKClick();
        c.fldNewCS->setText("CS1"); // used by page 1, without regard to case
        c.btnOKClick();
        c.fldNewCS->setText("my page-2");
        c.btnOKClick();
        return d.result();
    });
    answers->ExpectBox("Context Strings can only contain characters A to Z, numbers and underscores. Please remove all "
                       "other characters. Thank you", IDOK);
    answers->ExpectBox("This Context String has been used before. Please type in a unique Context String. Thank you", IDOK);
    // "K" typed into the read-only field opens the dialog with "k" at the caret.
    g.fldPPCS->setCursorPosition(3);
    QTest::keyClick(g.fldPPCS, Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(Query("select ContextString from Topics where ID=7"), "my page-2");
    EXPECT_EQ(Query("select group_concat(LinkID||':'||LinkFromCS||'>'||LinkToCS, ' ') from (select * from Links order by LinkID)"),
              "1:cs1>my page-2 2:cs2>my page-2 3:cs1>cs7 4:my page-2>cs7 5:my page-2>cs1");
    EXPECT_EQ(Query("select ContextString from KeysTopics where Keyword='k'"), "my page-2");
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 7))->ContextString, "my page-2");

    // A failure after the page row is written leaves every row as it was.
    dm->db.ExecuteScript("CREATE TRIGGER refuse BEFORE UPDATE ON KeysTopics BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger makes the KeysTopics update fail, so a name that the dialog accepted must still
    // be undone everywhere: in the topic row, the links, the field and the tree node.
    answers->ExpectDialog("frmChangeCS", [](QDialog &d) {
        static_cast<TfrmChangeCS &>(d).fldNewCS->setText("other");
        static_cast<TfrmChangeCS &>(d).btnOKClick();
        return d.result();
    });
    answers->ExpectBox("could not be changed", IDOK);
    g.fldPPCSButtonClick();
    EXPECT_EQ(Query("select ContextString from Topics where ID=7"), "my page-2");
    EXPECT_EQ(Query("select count(*) from Links where LinkFromCS='other' or LinkToCS='other'"), "0");
    EXPECT_EQ(g.fldPPCS->text(), "my page-2");
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 7))->ContextString, "my page-2");

    // The unchanged value closes as Cancel.
    answers->ExpectDialog("frmChangeCS", [](QDialog &d) {
        static_cast<TfrmChangeCS &>(d).btnOKClick();
        return d.result();
    });
    g.fldPPCSButtonClick();
    EXPECT_EQ(Query("select ContextString from Topics where ID=7"), "my page-2");
}

} // namespace

namespace {

// Every tab opened in the real window on the sample; when QV_PROPS_SHOTS names a folder,
// each also leaves a picture there for a person to look at.
TEST_F(MainPropsTest, ScreenshotsOfEachTabOnTheSample)
{
    // The test works on its own copy, because opening a project and clicking in it write to the
    // file.
    const QString folder = Dir() + QStringLiteral("/Welcome");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), file));
    // A copied file can take over read-only permissions from its source, and the project could
    // then not be written.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // LastProject names the project opened at start, so it has to be set before the window is
    // created.
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Create();
    f.resize(1400, 900);
    f.show();
    QCoreApplication::processEvents();
    f.pcRtf->setCurrentWidget(f.tsProperties);
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 12);
    f.vtCFocusChanged();
    TfrmMainProps &p = *frmMainProps;
    for (int i = 0; i < p.pcProperties->count(); ++i) {
        p.pcProperties->setCurrentIndex(i);
        // Changing the index in code does not count as a click on the tab, so the click handler is
        // called as well; it does the work that goes with showing a tab.
        p.pcPropertiesTabClick(i);
        EXPECT_EQ(p.pcProperties->currentIndex(), i);
        EXPECT_TRUE(p.pcProperties->currentWidget()->isVisible()) << i;
        Picture(f, QStringLiteral("tab%1.png").arg(i));
    }
    p.pcProperties->setCurrentWidget(p.tsConditions);
    ASSERT_NE(p.vtCon->GetFirst(), nullptr);
    // Switching the first condition off and then adding it to the page leaves the page excluded,
    // which is the state wanted in the last picture.
    p.vtCon->SetCheckState(p.vtCon->GetFirst(), CheckState::Unchecked);
    p.vtCon->SetFocusedNode(p.vtCon->GetFirst());
    p.mnuPopAddClick();
    Picture(f, QStringLiteral("conditions-excluded.png"));
}

} // namespace

namespace {

// The HtmlHelp and WinHelp tabs: what a page's properties and row load as, and what the
// author's changes store.
class PageTabsTest : public MainPropsTest {
protected:
    // Writes a page's property list with the given items (the rest as a new page has them).
    void SetProps(int id, const QMap<int, QString> &items, const char *table = "Topics")
    {
        // Builds a full list of 33 items, the first five "N" and the rest empty, and then puts the
        // given items over it. The bytes are bound as a parameter. The datasets are read again,
        // but a page that is already open keeps its loaded list until Open() loads it anew.
        TPropertyStore st;
        for (int i = 0; i < 33; ++i)
            st.Set(i, i < 5 ? QStringLiteral("N") : QString());
        for (auto it = items.begin(); it != items.end(); ++it)
            st.Set(it.key(), it.value());
        dm->db.Execute(QStringLiteral("UPDATE %1 SET Properties=:B WHERE ID=:I").arg(QLatin1String(table)),
                       {{QStringLiteral("B"), st.ToUtf16(true)}, {QStringLiteral("I"), id}});
        for (DataSet *d : {&dm->dsT, &dm->dsP})
            d->Requery();
    }
    QString Prop(int id, int n, const char *table = "Topics")
    {
        // Decodes the list stored in the row. A change that so far exists just in f.Props does not
        // show here, which is how tests tell a value held in memory from a saved one.
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select Properties from %1 where ID=%2").arg(QLatin1String(table)).arg(id));
        q.Open();
        TPropertyStore st;
        st.LoadFromUtf16(q.FieldByName(u"Properties").AsBytes());
        return st.Get(n);
    }
    void ShowTab(QWidget *tab)
    {
        // Selects the tab and runs its click handler. The handler runs even if the tab was already
        // in front, and tests that show the same tab for several pages depend on that.
        TfrmMainProps &p = *frmMainProps;
        p.pcProperties->setCurrentWidget(tab);
        p.pcPropertiesTabClick(p.pcProperties->indexOf(tab));
    }
    void OpenPopup(TfrmMain &f, int id)
    {
        // The left side has to change to the popups before a popup can be made current. Leaving an
        // edited page can raise the save dialog, so a test that expects it queues the answer
        // before calling this.
        ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
        f.GetNodeWithIDAndMakeCurrent(f.vtP, id);
        f.vtPFocusChanged(f.vtP, f.vtP->FocusedNode(), 0);
        ASSERT_EQ(dm->dsP.FieldByName(u"ID").AsInteger(), id);
    }
    static void ChooseFile(const QString &file)
    {
        // Queues the answer for one file dialog, so it is called before the click. The path is
        // captured by value because the lambda runs after this function has returned, when the
        // parameter no longer exists.
        qv::test::ScriptedAnswerer::Global().ExpectDialog("GetOpenFileName", [file](QDialog &dlg) {
            static_cast<QFileDialog &>(dlg).selectFile(file);
            return int(mrOk);
        });
    }
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        // A missing file gives an empty array, so comparing with some content also checks that the
        // file is there.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PageTabsTest, PageImageShowsItsEntryExceptTheStandardImages)
{
    TfrmMain &f = Window();
    // image is the stored number and entry the position expected in the box. Images 1, 9 and 45
    // show entry 0, while 7 and 42 show the entry with their own number; 42 is the last of the 43
    // entries.
    const struct {
        int page, image, entry;
    } cases[] = {{1, 1, 0}, {2, 9, 0}, {3, 45, 0}, {5, 7, 7}, {6, 42, 42}};
    for (const auto &c : cases)
        dm->db.Execute(QStringLiteral("UPDATE Topics SET ImageIndex=%1 WHERE ID=%2").arg(c.image).arg(c.page));
    dm->dsT.Requery();
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    // The captions follow the UI language loaded after the panel was made.
    EXPECT_EQ(h.labCustomImage->text(), "Custom Image:");
    EXPECT_EQ(h.grpPPExternal->text(), "This is an External File");
    EXPECT_EQ(frmMainPropsWinHelp->labAFootnote->text(), "A Footnote:");
    for (const auto &c : cases) {
        Open(f, c.page);
        EXPECT_EQ(h.fldPPImage->count(), 43);
        EXPECT_EQ(h.fldPPImage->currentIndex(), c.entry) << "image " << c.image;
        EXPECT_TRUE(h.fldPPImage->isEnabled());
    }
    // The author's choice goes into the row and the contents node.
    h.fldPPImage->setCurrentIndex(12);
    // Page 6 is still open from the loop's last round. The index was set in code, so the handler
    // is called by hand to stand for the author's choice.
    h.fldPPImageChange(12);
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=6"), "12");
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.vtC->FocusedNode())->ImageIndex, 12);
}

TEST_F(PageTabsTest, EditableHeadingImageChecksTheBoxAndMarksProperty22)
{
    TfrmMain &f = Window();
    dm->db.Execute("UPDATE Topics SET ImageIndex=21, PageType='H' WHERE ID=5");
    // With no items given, property 22 starts out empty. The "Yes" found after loading must
    // therefore come from the image: a heading with image 21 is an editable one.
    SetProps(5, {});
    Open(f, 5);
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    EXPECT_TRUE(h.xbxHeadingIsEditable->isChecked());
    EXPECT_EQ(f.Props.rvPageProperties.Get(22), "Yes");
    EXPECT_EQ(h.fldPPImage->currentIndex(), 21);

    // Unchecking makes it a plain heading again, with the heading's notice.
    h.xbxHeadingIsEditable->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=5"), "1");
    EXPECT_EQ(Prop(5, 22), "No");
    EXPECT_EQ(h.fldPPImage->currentIndex(), 1);
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.vtC->FocusedNode())->ImageIndex, 1);
    // isHidden() looks at the widget's own setting, so the check holds although the Properties tab
    // is in front of the editor.
    EXPECT_FALSE(f.pnlNoticeHeading->isHidden());
    EXPECT_TRUE(f.pnlRvEdits->isHidden());
}

TEST_F(PageTabsTest, TimesOfDayInWindowAndUrlAreDamageAndAreCleared)
{
    TfrmMain &f = Window();
    // Stored values for items 13 and 14 with what must be left in the row. "10:15:00 PM" and "
    // 9:03 AM " are times and are emptied. "C:\x" has a colon but is no time, and "12:00 noon" is
    // left alone as well. The web address is shown without its outer blanks, yet the row keeps
    // them.
    const struct {
        int page, n;
        const char *stored, *shown, *after;
    } cases[] = {
        {1, 13, "10:15:00 PM", "", ""},
        {2, 14, " 9:03 AM ", "", ""},
        {3, 14, "C:\\x", "C:\\x", "C:\\x"},
        {5, 14, "  http://x/a.htm ", "http://x/a.htm", "  http://x/a.htm "},
        {6, 13, "12:00 noon", "", "12:00 noon"},
    };
    for (const auto &c : cases)
        SetProps(c.page, {{c.n, QString::fromLatin1(c.stored)}});
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    for (const auto &c : cases) {
        Open(f, c.page);
        if (c.n == 14) {
            EXPECT_EQ(h.fldPPAlt->text(), c.shown) << c.stored;
        }
        EXPECT_EQ(Prop(c.page, c.n), c.after) << c.stored;
    }
}

TEST_F(PageTabsTest, WindowIsMatchedExactlyAndKeptUntilTheAuthorPicksOne)
{
    TfrmMain &f = Window();
    // Opening the project already gave it a "Main" window; these two are the whole list.
    dm->db.Execute("DELETE FROM Windows");
    dm->db.Execute("INSERT INTO Windows (Name) VALUES ('Main'), ('Second')");
    dm->dsW.Requery();
    f.LoadWindowNames(); // as after the author edits the windows; it passes the names on
    // Item 13 is the HtmlHelp window and item 11 the WinHelp one. On page 1 "main" fails on its
    // case and "Nowhere" is not in the list, so neither box selects anything, and loading must not
    // write that empty choice back.
    SetProps(1, {{13, "main"}, {11, "Nowhere"}});
    SetProps(2, {{13, "Second"}, {11, "Main"}});
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    TfrmMainPropsWinHelp &w = *frmMainPropsWinHelp;
    // Page 2 goes first, so both boxes hold a real selection before page 1 has to clear them.
    Open(f, 2);
    EXPECT_EQ(h.fldPPWindow->currentText(), "Second");
    EXPECT_EQ(w.fldPP32Window->currentText(), "Main");
    Open(f, 1);
    EXPECT_EQ(h.fldPPWindow->currentIndex(), -1);
    EXPECT_EQ(w.fldPP32Window->currentIndex(), -1);
    EXPECT_EQ(Prop(1, 13), "main");
    EXPECT_EQ(Prop(1, 11), "Nowhere");
    const int main = h.fldPPWindow->findText("Main");
    h.fldPPWindow->setCurrentIndex(main);
    h.fldPPWindowSelect(main);
    EXPECT_EQ(Prop(1, 13), "Main");
    w.fldPP32Window->setCurrentIndex(w.fldPP32Window->findText("Second"));
    w.fldPP32WindowChange(w.fldPP32Window->currentIndex());
    EXPECT_EQ(Prop(1, 11), "Second");
}

TEST_F(PageTabsTest, LoadingWithATextFieldFocusedStoresNothingElse)
{
    TfrmMain &f = Window();
    SetProps(1, {{14, "one"}, {15, "f1"}, {5, "a1"}});
    // The blanks around "seven" are there to catch a write-back: the field shows the value
    // trimmed, so storing the field's text during a load would lose them.
    SetProps(7, {{14, " seven "}, {15, "f7"}, {5, "a7"}});
    Open(f, 7);
    // Qt gives a widget the keyboard focus only in the active window, and the test is about
    // loading while a field has the focus.
    f.activateWindow();
    frmMainProps->pcProperties->setCurrentWidget(frmMainProps->tsPPHtml);
    frmMainPropsHtmlHelp->fldPPAlt->setFocus();
    Open(f, 1);
    EXPECT_EQ(frmMainPropsHtmlHelp->fldPPAlt->text(), "one");
    frmMainPropsWinHelp->fldPPAFootnote->setFocus();
    Open(f, 7);
    // Both pages are checked, the one left and the one opened, since a stray write could put one
    // page's text into the other.
    for (auto [id, alt, frame, a] : {std::tuple{1, "one", "f1", "a1"}, std::tuple{7, " seven ", "f7", "a7"}}) {
        EXPECT_EQ(Prop(id, 14), alt);
        EXPECT_EQ(Prop(id, 15), frame);
        EXPECT_EQ(Prop(id, 5), a);
    }
    // Typing stores the text as typed.
    QTest::keyClicks(frmMainPropsHtmlHelp->fldPPFrame, "x");
    EXPECT_EQ(Prop(7, 15), "f7x");
    QTest::keyClicks(frmMainPropsWinHelp->fldPPTopicMacro, "M()");
    EXPECT_EQ(Prop(7, 7), "M()");
}

TEST_F(PageTabsTest, PopupShowsOnlyItsBackgroundAndExternalSettings)
{
    TfrmMain &f = Window();
    SetProps(1, {{13, "Main"}, {14, "alt"}, {15, "frame"}, {16, "Yes"}, {17, "255"}, {18, "Yes"}, {19, "bg.gif"},
                 {20, "Yes"}, {21, " sub\\p.htm "}, {5, "A keys"}, {10, "x.hlp"}, {12, "Macro()"}},
             "Popups");
    OpenPopup(f, 1);
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    // These settings belong to pages. For a popup the fields are disabled, grey and empty,
    // although the stored list has values for items 13 to 15, so what is shown cannot be taken for
    // a setting in effect.
    for (QWidget *wgt : std::initializer_list<QWidget *>{h.fldPPImage, h.fldPPWindow, h.fldPPAlt, h.fldPPFrame}) {
        EXPECT_FALSE(wgt->isEnabled()) << wgt->objectName().toStdString();
        EXPECT_EQ(wgt->palette().color(QPalette::Base), QColor(0xDD, 0xDD, 0xDD)) << wgt->objectName().toStdString();
    }
    EXPECT_EQ(h.fldPPWindow->currentIndex(), -1);
    EXPECT_EQ(h.fldPPAlt->text(), "");
    EXPECT_EQ(h.fldPPFrame->text(), "");
    EXPECT_TRUE(h.grpPPBackColor->isChecked());
    EXPECT_EQ(h.cobPPColor->Selected(), 255u);
    EXPECT_TRUE(h.grpPPBackImage->isChecked());
    EXPECT_EQ(h.fldPPBackImage->text(), "bg.gif");
    EXPECT_TRUE(h.grpPPExternal->isChecked());
    // The outer blanks are removed for display and the backslash inside the path is kept.
    EXPECT_EQ(h.fldPPExternalFile->text(), "sub\\p.htm");

    TfrmMainPropsWinHelp &w = *frmMainPropsWinHelp;
    for (QLineEdit *e : {w.fldPP32HelpFile, w.fldPP32Macro, w.fldPPBrowseName, w.fldPPBrowseID}) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(e->text(), "");
    }
    EXPECT_EQ(w.fldPPAFootnote->text(), "A keys");

    // The popup's external switch reaches its own row.
    h.grpPPExternal->setChecked(false);
    // setChecked() does not emit clicked, so the handler is called to store the change. It writes
    // property 20 and also the ExternalOnly column, in Popups and not in Topics.
    h.grpPPExternalClick();
    EXPECT_EQ(Prop(1, 20, "Popups"), "No");
    EXPECT_EQ(Query("select ExternalOnly+0 from Popups where ID=1"), "0");
    // A browse name cannot reach any topic from here.
    w.fldPPBrowseName->setText("seq");
    w.fldPPBrowseNameChange();
    EXPECT_EQ(Query("select count(*) from Topics where BrowseName='seq'"), "0");
}

// An import's page walk holds the controls: each topic load asks for them off and on again,
// and only what the last load asked for is applied, when the walk ends. They end as the same
// loads leave them without the hold, with the panel shown (not held then) or not.
TEST_F(PageTabsTest, HeldPageControlsEndAsTheLastLoadLeavesThem)
{
    TfrmMain &f = Window();
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    ShowTab(frmMainProps->tsPPHtml);
    // Packs what a load changes into one string: whether the colour switch is enabled, and the
    // normal and disabled background of two boxes. Two states can then be compared at once.
    const auto state = [&h] {
        QStringList s{h.grpPPBackColor->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")};
        for (QWidget *w : {static_cast<QWidget *>(h.fldPPImage), static_cast<QWidget *>(h.fldPPWindow)})
            s << w->palette().color(QPalette::Base).name() << w->palette().color(QPalette::Disabled, QPalette::Base).name();
        return s.join(QLatin1Char(' '));
    };
    // Page 2 locked: its load leaves the controls off.
    f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 2))->Locked = true;
    // Runs the same steps with the panel hidden and shown, because the hold delays changes in the
    // first case only.
    for (QWidget *tab : {f.tsRvEdit, f.tsProperties}) {
        SCOPED_TRACE(tab == f.tsRvEdit ? "panel hidden" : "panel shown");
        f.pcRtf->setCurrentWidget(tab);
        Open(f, 2);
        const QString locked = state();
        Open(f, 1);
        const QString editable = state();
        // If the two states looked alike, the comparisons below would pass without showing
        // anything.
        ASSERT_NE(locked, editable);
        {
            // The hold ends when its object is destroyed at the closing brace, which is why the
            // state is checked both inside and after the block. Inside, a hidden panel still looks
            // as page 1 left it, while a shown one already looks locked.
            const TPagePropertyControlsHold hold;
            Open(f, 2);
            EXPECT_EQ(state(), tab == f.tsRvEdit ? editable : locked);
        }
        EXPECT_EQ(state(), locked);
        {
            const TPagePropertyControlsHold hold; // nothing loaded: nothing changes
        }
        EXPECT_EQ(state(), locked);
        {
            // Starts from the locked look and loads an editable, a locked and an editable page.
            // Only the last request may count, so the controls have to end up editable.
            const TPagePropertyControlsHold hold;
            Open(f, 1);
            Open(f, 2);
            Open(f, 3);
        }
        EXPECT_EQ(state(), editable);
    }
}

TEST_F(PageTabsTest, ColourPickedWithTheOverrideOffIsStoredButNotShown)
{
    TfrmMain &f = Window();
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    // The colour the editor uses when the page has none of its own. It must still be there after a
    // colour is picked with the switch off, and must come back when the switch is turned off
    // again.
    const int project = f.rvScroll->Layout.Color;
    EXPECT_FALSE(h.grpPPBackColor->isChecked());
    EXPECT_EQ(h.cobPPColor->Selected(), kColorBoxNone);
    h.cobPPColor->SetSelected(0x0000FF);
    h.cobPPColorChange();
    // The colour is stored as a decimal number: 0x0000FF becomes "255". This happens although the
    // switch, property 16, is off.
    EXPECT_EQ(Prop(7, 17), QString::number(0x0000FF));
    EXPECT_EQ(f.rvScroll->Layout.Color, project);
    h.grpPPBackColor->click();
    EXPECT_EQ(Prop(7, 16), "Yes");
    h.cobPPColor->SetSelected(0x00FF00);
    h.cobPPColorChange();
    EXPECT_EQ(f.rvScroll->Layout.Color, 0x00FF00);
    h.grpPPBackColor->click();
    EXPECT_EQ(Prop(7, 16), "No");
    EXPECT_EQ(f.rvScroll->Layout.Color, project);
    // A stored value that is no number shows no colour.
    SetProps(1, {{17, "red"}});
    Open(f, 1);
    EXPECT_EQ(h.cobPPColor->Selected(), kColorBoxNone);
}

TEST_F(PageTabsTest, BackgroundImageIsCopiedOnlyWhenTheImagesFolderLacksIt)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    const QString images = kxIni->DirSharedImages;
    ASSERT_FALSE(images.isEmpty());
    // The same file name gets different contents in the two folders, so reading the file
    // afterwards shows whether the copy in the images folder was overwritten. The property takes
    // the bare name in either case.
    WriteFile(images + "/bg.png", "in images");
    WriteFile(Dir() + "/elsewhere/bg.png", "elsewhere");
    WriteFile(Dir() + "/elsewhere/new.png", "new");
    ChooseFile(Dir() + "/elsewhere/bg.png");
    h.fldPPBackImageButtonClick();
    EXPECT_EQ(ReadFile(images + "/bg.png"), "in images");
    EXPECT_EQ(h.fldPPBackImage->text(), "bg.png");
    EXPECT_EQ(Prop(7, 19), "bg.png");
    ChooseFile(Dir() + "/elsewhere/new.png");
    h.fldPPBackImageButtonClick();
    EXPECT_EQ(ReadFile(images + "/new.png"), "new");
    EXPECT_EQ(Prop(7, 19), "new.png");
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 7) << "the page is shown again";
}

TEST_F(PageTabsTest, ExternalFileIsRelativeOnlyInsideTheHtmlHelpFolder)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    const QString html = kxIni->DirHtmlHelp;
    ASSERT_FALSE(html.isEmpty());
    WriteFile(html + "/sub/page.htm", "x");
    // This folder's name begins with the whole path of the HtmlHelp folder without lying inside
    // it, so a plain comparison of the beginnings would wrongly shorten the path.
    WriteFile(html + "Old/page.htm", "x");
    ChooseFile(html + "/sub/page.htm");
    h.fldPPExternalFileButtonClick();
    EXPECT_EQ(Prop(7, 21), "sub\\page.htm");
    ChooseFile(html + "Old/page.htm");
    h.fldPPExternalFileButtonClick();
    EXPECT_EQ(Prop(7, 21), html + "Old/page.htm");
    EXPECT_EQ(h.fldPPExternalFile->text(), html + "Old/page.htm");

    h.grpPPExternal->click();
    EXPECT_EQ(Prop(7, 20), "Yes");
    EXPECT_EQ(Query("select ExternalOnly+0 from Topics where ID=7"), "1");
    (void)f;
}

TEST(ExternalFileValue, RelativeOnlyBelowTheFolder)
{
    // The rule by itself, without a window: a slash at the end of the folder makes no difference;
    // a longer folder name, the folder's path in the middle of another path, the folder itself and
    // an empty folder leave the chosen path as it is. Inside the folder the rest is kept with
    // backslashes.
    const struct {
        const char *chosen, *folder, *value;
    } cases[] = {
        {"/p/HtmlHelp/sub/page.htm", "/p/HtmlHelp", "sub\\page.htm"},
        {"/p/HtmlHelp/page.htm", "/p/HtmlHelp/", "page.htm"},
        {"/p/HtmlHelpOld/page.htm", "/p/HtmlHelp", "/p/HtmlHelpOld/page.htm"},
        {"/q/p/HtmlHelp/page.htm", "/p/HtmlHelp", "/q/p/HtmlHelp/page.htm"},
        {"/p/HtmlHelp", "/p/HtmlHelp", "/p/HtmlHelp"},
        {"/elsewhere/page.htm", "", "/elsewhere/page.htm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmMainPropsHtmlHelp::ExternalFileValue(c.chosen, c.folder), c.value) << c.chosen << " in " << c.folder;
}

TEST_F(PageTabsTest, WinHelpYesInTheMacroClearsTheWinHelpProperties)
{
    TfrmMain &f = Window();
    // Items 5 to 11 all have a value, so clearing any of them can be noticed. Item 12, the macro,
    // decides: "Yes" counts as damage with or without blanks around it, while "Yes please" and
    // "yes" are ordinary text.
    const QMap<int, QString> full{{5, "a"}, {6, "b"}, {7, "m"}, {8, "K"}, {9, "t"}, {10, "x.hlp"}, {11, "Main"}};
    const struct {
        int page;
        const char *macro;
        bool damaged;
    } cases[] = {{1, "Yes", true}, {2, " Yes ", true}, {3, "Yes please", false}, {5, "yes", false}};
    for (const auto &c : cases) {
        QMap<int, QString> items = full;
        items[12] = QString::fromLatin1(c.macro);
        SetProps(c.page, items);
    }
    TfrmMainPropsWinHelp &w = *frmMainPropsWinHelp;
    // Loaded while the editor shows, the page is repaired by the tab when it is shown.
    f.pcRtf->setCurrentWidget(f.tsRvEdit);
    for (const auto &c : cases) {
        Open(f, c.page);
        // The capture starts after the page is opened, so the message must come from showing the
        // tab and not from the load.
        qv::test::LogCapture log;
        ShowTab(frmMainProps->tsWinHelp);
        EXPECT_EQ(log.Contains("Corrupt WinHelp Property = Yes"), c.damaged) << c.macro;
        // One comparison covers both outcomes: on a damaged page items 5 to 12 must all be empty,
        // on the others none of them may be.
        for (int n = 5; n <= 12; ++n)
            EXPECT_EQ(Prop(c.page, n).isEmpty(), c.damaged) << c.macro << " property " << n;
        EXPECT_EQ(w.fldPP32Macro->text().isEmpty(), c.damaged) << c.macro;
        EXPECT_EQ(w.fldPPAFootnote->text().isEmpty(), c.damaged) << c.macro;
        EXPECT_EQ(w.fldPP32HelpFile->text().isEmpty(), c.damaged) << c.macro;
    }
}

TEST_F(PageTabsTest, BrowseFieldsWriteIntoTheFocusedTopicOrNowhere)
{
    TfrmMain &f = Window();
    TfrmMainPropsWinHelp &w = *frmMainPropsWinHelp;
    dm->db.Execute("UPDATE Topics SET BrowseName='seq', BrowseID=4 WHERE ID=7");
    // The row was changed by direct SQL while page 7 was open, so the page is left and opened
    // again to bring the values into the fields.
    Open(f, 1);
    Open(f, 7);
    ShowTab(frmMainProps->tsWinHelp);
    EXPECT_EQ(w.fldPPBrowseName->text(), "seq");
    EXPECT_EQ(w.fldPPBrowseID->text(), "4");
    QTest::keyClicks(w.fldPPBrowseName, "2");
    EXPECT_EQ(Query("select BrowseName from Topics where ID=7"), "seq2");

    // The navigation view showing: its focused node's topic takes the value.
    f.BO_NAV_TREE_LOADED = true;
    f.LoadVNavTree();
    f.vtNav->show();
    // Page 7 is still the open page while the navigation tree has topic 3 focused. The value must
    // follow the focused node, and qT then stands on row 3.
    VirtualNode *nav = f.GetNodeWithID(f.vtNav, 3);
    ASSERT_TRUE(nav);
    f.vtNav->SetFocusedNode(nav);
    w.fldPPBrowseID->setText("9");
    w.fldPPBrowseIDChange();
    EXPECT_EQ(Query("select BrowseID from Topics where ID=3"), "9");
    EXPECT_EQ(dm->qT.FieldByName(u"ID").AsInteger(), 3);

    // A node whose topic is gone: nothing is written, into no other topic either.
    f.vtNav->GetNodeData<TPageNodeData>(nav)->TableID = 999;
    // No topic has ID 999, so the search for the row fails. The name must not fall into row 3, on
    // which qT still stands from the previous write; a line in the log is the only trace.
    qv::test::LogCapture log;
    w.fldPPBrowseName->setText("lost");
    w.fldPPBrowseNameChange();
    EXPECT_EQ(Query("select count(*) from Topics where BrowseName='lost'"), "0");
    EXPECT_TRUE(log.Contains("nothing stored"));
}

TEST_F(PageTabsTest, GhostMarksThePropertiesChangedOnlyWhenTurnedOff)
{
    TfrmMain &f = Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    TPropertyStore &props = f.Props.rvPageProperties;
    // Gives the change flag a known start. Turning the ghost on then sets item 23 to "Y" and
    // stores the image but leaves the flag clear; turning it off sets the flag, and the "N" is
    // stored with it.
    props.SetModified(false);
    g.xbxGhost->click();
    EXPECT_EQ(props.Get(23), "Y");
    EXPECT_FALSE(props.Modified());
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "46");
    g.xbxGhost->click();
    EXPECT_EQ(props.Get(23), "N");
    EXPECT_EQ(Prop(7, 23), "N") << "saved with the change flag";
}

TEST_F(PageTabsTest, RefreshFromOriginalCopiesTheOriginalsFields)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    // The referenced project: a second project whose topic 12 and popup 5 are the originals.
    const QString other = MakeProject(QStringLiteral("original"));
    {
        // The block closes this connection before the program opens the same file as a referenced
        // project.
        Connection c;
        c.Open(other);
        c.Execute("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, ImageIndex, RV, Properties, "
                  "RVNonscroll, Bookmarks, BuildTags, ModifiedDateTime) VALUES (12, 0, 1, 'H', 'Original', 'orig', 1, "
                  "X'0102', X'FFFE4E00', X'0304', 'mark', X'570065006200', '2024-05-06 07:08:09')");
        c.Execute("INSERT INTO Popups (ID, Title, ContextString, RV, Properties, BuildTags, ModifiedDateTime) VALUES "
                  "(5, 'Original popup', 'op', X'0506', X'FFFE5900', X'5700', '2024-01-02 03:04:05')");
        c.Close();
    }
    const QFileInfo fi(other);
    // The folder is stored with its final slash because the path is made by joining the two
    // columns. Both are bound as parameters, so any character in the path is fine.
    dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (4, :P, :F)"),
                   {{QStringLiteral("P"), fi.absolutePath() + QLatin1Char('/')}, {QStringLiteral("F"), fi.fileName()}});
    // The register is read again before the referenced projects are opened, so that the new entry
    // 4 is among them.
    dm->dsRegister.Active() ? dm->dsRegister.Requery() : dm->dsRegister.Open();
    ASSERT_TRUE(f.DataModule2->OpenReferencedProjects());
    dm->db.Execute("UPDATE Topics SET ReferencedProject=4, ReferencedID=12 WHERE ID=7");
    dm->db.Execute("UPDATE Popups SET ReferencedProject=4, ReferencedID=5 WHERE ID=2");
    dm->dsT.Requery();
    dm->dsP.Requery();
    Open(f, 1);
    Open(f, 7);
    frmMainPropsGeneral->btnRefreshClick();
    // Joins the copied columns into one string, the binary ones as hex. In SQL a NULL makes the
    // whole join NULL, so one missing column would fail the comparison.
    const QString fields = "PageType||'|'||Title||'|'||hex(RV)||'|'||hex(Properties)||'|'||hex(RVNonscroll)||'|'||"
                           "Bookmarks||'|'||hex(BuildTags)||'|'||ModifiedDateTime||'|'||ImageIndex";
    EXPECT_EQ(Query("select " + fields + " from Topics where ID=7"),
              "H|Original|0102|FFFE4E00|0304|mark|570065006200|2024-05-06 07:08:09|55");
    EXPECT_EQ(Query("select ContextString from Topics where ID=7"), "cs7") << "the page keeps its own name";

    // The original's text is not this project's: leaving it need not store it again.
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); });
    OpenPopup(f, 2);
    frmMainPropsGeneral->btnRefreshClick();
    EXPECT_EQ(Query("select Title||'|'||hex(RV)||'|'||hex(BuildTags)||'|'||ModifiedDateTime from Popups where ID=2"),
              "Original popup|0506|5700|2024-01-02 03:04:05");
    // The short list copied is completed by the popup's reload, its first item kept.
    EXPECT_TRUE(Query("select hex(Properties) from Popups where ID=2").startsWith("FFFE5900"));

    // An original that is gone copies nothing and says so.
    dm->db.Execute("UPDATE Popups SET ReferencedID=77 WHERE ID=2");
    dm->dsP.Requery();
    // Reading the dataset again can move it off popup 2, so the record is found once more before
    // the button acts on it.
    dm->dsP.Locate("ID", 2);
    answers->ExpectBox("could not be found", IDOK);
    frmMainPropsGeneral->btnRefreshClick();
    EXPECT_EQ(Query("select Title from Popups where ID=2"), "Original popup");
}

} // namespace

namespace {

// The HtmlHelp and WinHelp tabs used with mouse and keyboard events in the real window on
// the sample; when QV_PROPS_SHOTS names a folder, pictures for a person to look at too.
TEST_F(PageTabsTest, TabsUsedWithMouseAndKeysOnTheSample)
{
    AnswererScope answers;
    const QString folder = Dir() + QStringLiteral("/Welcome");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), file));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        // The windows are added before the program opens the file, and the connection is closed
        // again, so the names are there when the boxes are first filled.
        Connection c;
        c.Open(file);
        c.Execute("INSERT INTO Windows (Name) VALUES ('Main'), ('Wide')");
        c.Close();
    }
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Create();
    f.resize(1400, 900);
    f.show();
    f.activateWindow();
    QCoreApplication::processEvents();
    f.pcRtf->setCurrentWidget(f.tsProperties);
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 12);
    f.vtCFocusChanged();
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 12);
    TfrmMainProps &p = *frmMainProps;
    // Clicks the middle of the tab itself, so the program's own signals run, unlike ShowTab(),
    // which calls the handler.
    const auto clickTab = [&](QWidget *tab) {
        QTabBar *bar = p.pcProperties->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(p.pcProperties->indexOf(tab)).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(p.pcProperties->currentWidget(), tab);
    };
    const auto prop = [&](int n) { return Prop(12, n); };

    clickTab(p.tsPPHtml);
    TfrmMainPropsHtmlHelp &h = *frmMainPropsHtmlHelp;
    ASSERT_GE(h.fldPPWindow->count(), 3);
    QTest::mouseClick(h.fldPPAlt, Qt::LeftButton);
    QTest::keyClicks(h.fldPPAlt, "other.htm");
    EXPECT_EQ(prop(14), "other.htm");
    h.fldPPWindow->setFocus();
    // End picks the last entry of the box, expected to be the window Wide added above. The key
    // works on the closed box and stores the choice in the same way as picking from the list.
    QTest::keyClick(h.fldPPWindow, Qt::Key_End);
    EXPECT_EQ(prop(13), "Wide");
    QTest::mouseClick(h.grpPPBackColor, Qt::LeftButton);
    EXPECT_EQ(prop(16), "Yes");
    h.cobPPColor->setFocus();
    QTest::keyClick(h.cobPPColor, Qt::Key_Home); // black
    EXPECT_EQ(prop(17), "0");
    EXPECT_EQ(f.rvScroll->Layout.Color, 0);
    // The content does not matter here: the test looks at the name that is stored, not at a drawn
    // image.
    WriteFile(Dir() + "/pictures/paper.png", "not really a picture");
    ChooseFile(Dir() + "/pictures/paper.png");
    QTest::mouseClick(h.btnPPBackImage, Qt::LeftButton);
    EXPECT_EQ(prop(19), "paper.png");
    WriteFile(kxIni->DirHtmlHelp + "/sub/outside.htm", "<html></html>");
    ChooseFile(kxIni->DirHtmlHelp + "/sub/outside.htm");
    QTest::mouseClick(h.btnPPExternalFile, Qt::LeftButton);
    EXPECT_EQ(prop(21), "sub\\outside.htm");
    Picture(f, QStringLiteral("htmlhelp-used.png"));

    clickTab(p.tsWinHelp);
    TfrmMainPropsWinHelp &w = *frmMainPropsWinHelp;
    QTest::mouseClick(w.fldPPBrowseName, Qt::LeftButton);
    QTest::keyClicks(w.fldPPBrowseName, "Tour");
    // The sample's topic may already have a browse name, so the row is compared with the whole
    // text of the field instead of a fixed string.
    EXPECT_EQ(Query("select BrowseName from Topics where ID=12"), w.fldPPBrowseName->text());
    EXPECT_TRUE(w.fldPPBrowseName->text().endsWith("Tour"));
    QTest::mouseClick(w.fldPPAFootnote, Qt::LeftButton);
    QTest::keyClicks(w.fldPPAFootnote, "welcome;start");
    EXPECT_EQ(prop(5), "welcome;start");
    Picture(f, QStringLiteral("winhelp-used.png"));
}

TEST_F(MainPropsTest, ApplyToChildPagesPassesTheHeadingsSettingsDownItsBranch)
{
    TfrmMain &f = Window();
    dm->db.Execute("UPDATE Topics SET PageType='H', ImageIndex=1 WHERE ID IN (1, 2)");
    // The rows and then the tree are loaded again, so the nodes know pages 1 and 2 as headings
    // before the settings are passed down.
    dm->dsT.Requery();
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    f.vtC->FullExpand();
    Open(f, 1);
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    // Gives one column for the seven pages in ID order, separated by commas, so a single string
    // shows which pages were changed and which were not.
    const auto column = [&](const char *name) {
        return Query(QStringLiteral("select group_concat(v) from (select %1+0 as v from Topics order by ID)").arg(QLatin1String(name)));
    };
    f.Props.SetPageProjectProperty(23, "Y");
    // setChecked() does not run the click handlers, so page 1's own row stays as it was. That is
    // why the Completed and ExcludePDF strings begin with 0 while pages 2 to 6 take the value 1.
    g.xbxLock->setChecked(true);
    g.xbxPDF->setChecked(true);
    g.btnApplyToChildPages->click();
    EXPECT_EQ(column("ImageIndex"), "1,46,46,46,46,46,9") << "the heading itself and the page outside keep theirs";
    EXPECT_EQ(column("Completed"), "0,1,1,1,1,1,0");
    EXPECT_EQ(column("ExcludePDF"), "0,1,1,1,1,1,0");
    const TPageNodeData *rec = f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 4));
    ASSERT_TRUE(rec);
    EXPECT_TRUE(rec->Locked && rec->ExcludePDF);
    EXPECT_EQ(rec->ImageIndex, 46);

    f.Props.SetPageProjectProperty(23, "N");
    g.xbxLock->setChecked(false);
    g.btnApplyToChildPages->click();
    // Without the mark the image depends on the page's type: page 2 is a heading and gets 1, pages
    // 3 to 6 are topics and get 9.
    EXPECT_EQ(column("ImageIndex"), "1,1,9,9,9,9,9") << "without the ghost mark: headings 1, topics 9";
    EXPECT_EQ(column("Completed"), "0,0,0,0,0,0,0");
}

TEST_F(MainPropsTest, TheTitleButtonRenamesThePage)
{
    TfrmMain &f = Window();
    Open(f, 7);
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    const ModalHook saved = CurrentModalHook();
    // The hook answers whatever dialog comes up: the title dialog gets a new name and OK, and any
    // other gets Yes, so the test cannot stop at a question.
    SetModalHook([](QDialog &d) {
        if (auto *dlg = dynamic_cast<TfrmChangeTitle *>(&d)) {
            dlg->fldTitle->setText("Renamed");
            return int(mrOk);
        }
        return int(mrYes);
    });
    g.btnPPTitle->click();
    // The hook applies to the whole program, so the earlier one is put back before the checks and
    // before other tests run.
    SetModalHook(saved);
    EXPECT_EQ(Query("select Title from Topics where ID=7"), "Renamed");
    EXPECT_EQ(g.fldPPTitle->text(), "Renamed");
    EXPECT_EQ(f.vtC->Text(f.GetNodeWithID(f.vtC, 7)), "Renamed");
}

} // namespace
