// The page-properties panel in the main window: conditions, the General tab and keywords,
// on projects made from the template.

#include "data/qv_dm.h"
#include "dialogs/qv_ChangeTitle.h"
#include "platform/forms/Dialogs.h"
#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"
#include "settings/qv_ChangePageKeys.h"
#include "settings/qv_MainProps.h"
#include "settings/qv_PageConditions.h"
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include "platform/richtext/RichViewEdit.h"

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

QString Hex(const QString &lines) { return QString::fromLatin1(WriteBuildTags(lines.split(QLatin1Char('\n'))).toHex()); }

class MainPropsTest : public MainWindowTest {
protected:
    // Topics: 1 with 2 (child 3, grandchild 4) and 5, 6 below 1; 7 on its own. Conditions
    // Web (on) and WebOnly (off).
    TfrmMain &Window(const QString &lists7 = QStringLiteral("Unknown"))
    {
        TfrmMain &f = CreateShown();
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        dm->db.Execute(QStringLiteral("DELETE FROM Conditions"));
        dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
        const struct {
            int id, parent;
            const char *lists;
        } rows[] = {{1, 0, "Web"}, {2, 1, ""}, {3, 2, "Web"}, {4, 3, "webonly"}, {5, 1, ""}, {6, 1, ""}, {7, 0, nullptr}};
        for (const auto &r : rows) {
            const QString lists = r.lists ? QString::fromLatin1(r.lists) : lists7;
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, "
                                          "ImageIndex, BuildTags) VALUES (%1, %2, %1, 'T', 'Page %1', 'cs%1', %1, 9, X'%3')")
                               .arg(r.id)
                               .arg(r.parent)
                               .arg(Hex(lists)));
        }
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID, BuildTags) VALUES "
                                      "(1, 'Pop', 'pop1', 900, X'%1'), (2, 'Pop2', 'pop2', 901, NULL)")
                           .arg(Hex(QStringLiteral("Web"))));
        dm->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Web', 1), (2, 'WebOnly', 0)"));
        for (DataSet *d : {&dm->dsT, &dm->dsP, &dm->dsConditions})
            d->Requery();
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.vtC->FullExpand();
        EXPECT_TRUE(frmMainProps && frmMainPropsGeneral);
        f.pcRtf->setCurrentWidget(f.tsProperties);
        Open(f, 7);
        return f;
    }
    void Open(TfrmMain &f, int id)
    {
        f.GetNodeWithIDAndMakeCurrent(f.vtC, id);
        f.vtCFocusChanged();
        ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, id);
    }
    QString Query(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.Fields(0).AsString();
    }
    QStringList Lists(int id, const char *table = "Topics")
    {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select BuildTags from %1 where ID=%2").arg(QLatin1String(table)).arg(id));
        q.Open();
        return ReadBuildTags(q.FieldByName(u"BuildTags").AsBytes());
    }
    QByteArray Bytes(int id, const char *table = "Topics")
    {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select BuildTags from %1 where ID=%2").arg(QLatin1String(table)).arg(id));
        q.Open();
        return q.FieldByName(u"BuildTags").AsBytes();
    }
    bool Revised(int id, const char *table = "Topics")
    {
        return Query(QStringLiteral("select Revised+0 from %1 where ID=%2").arg(QLatin1String(table)).arg(id)) == QLatin1String("1");
    }
    VirtualNode *ConNode(const QString &name)
    {
        for (VirtualNode *n = frmMainProps->vtCon->GetFirst(); n; n = frmMainProps->vtCon->GetNext(n))
            if (frmMainProps->vtCon->Text(n) == name)
                return n;
        return nullptr;
    }
    QStringList PageNodes()
    {
        QStringList l;
        for (VirtualNode *n = frmMainProps->vtTCon->GetFirst(); n; n = frmMainProps->vtTCon->GetNext(n))
            l << frmMainProps->vtTCon->Text(n);
        return l;
    }
};

TEST_F(MainPropsTest, PanelIsDockedInThePropertiesTabWithItsEnglishCaptions)
{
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
}

TEST_F(MainPropsTest, UnknownNamesIncludeAndUncheckingAConditionExcludesItsPages)
{
    TfrmMain &f = Window();
    TfrmMainProps &p = *frmMainProps;
    EXPECT_EQ(p.vtCon->TotalCount(), 2);
    EXPECT_EQ(PageNodes(), QStringList{"Unknown"});
    EXPECT_EQ(p.labStatus1->text(), "Based on the Conditions in use for this Page,");
    EXPECT_EQ(p.labStatus2->text(), "this Page will be INCLUDED when you next compile.");
    EXPECT_TRUE(p.labStatus1->styleSheet().contains("green"));
    EXPECT_FALSE(Revised(4)) << "a differently cased name names no condition";

    Open(f, 1);
    ASSERT_TRUE(p.vtCon->SetCheckState(ConNode("Web"), CheckState::Unchecked));
    EXPECT_EQ(Query("select Use+0 from Conditions where ID=1"), "0");
    for (int id : {1, 3})
        EXPECT_TRUE(Revised(id)) << id;
    for (int id : {2, 4, 7})
        EXPECT_FALSE(Revised(id)) << id;
    EXPECT_TRUE(Revised(1, "Popups"));
    EXPECT_EQ(p.labStatus2->text(), "this Page will be EXCLUDED when you next compile.");
    EXPECT_TRUE(p.labStatus2->styleSheet().contains("red"));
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
    EXPECT_TRUE(Revised(7)) << "the load stores the page's state";
    p.vtTCon->ClearSelection();
    p.vtTCon->SetSelected(p.vtTCon->GetFirst(), true);
    p.mnuPopRemoveClick();
    EXPECT_EQ(Bytes(7), WriteBuildTags({QString(), QStringLiteral("WebOnly")}));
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
    EXPECT_EQ(Lists(7), (QStringList{QString(), "WebOnly", "Web"}));
}

TEST_F(MainPropsTest, ABlankListTakesTheNameInPlaceOfTheBlanks)
{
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
    p.btnAddDropDown();
    EXPECT_FALSE(p.mnuPopAddBelow->isVisible()) << "no child pages";
    Open(f, 1);
    p.btnAddDropDown();
    EXPECT_TRUE(p.mnuPopAddBelow->isVisible());
    p.vtCon->SetFocusedNode(ConNode("WebOnly"));
    answers->ExpectBox("This Condition has been added to this Page and to the 5 Pages below this Page.", IDOK);
    p.mnuPopAddBelowClick();
    for (int id : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(Lists(id).contains("WebOnly")) << id;
    for (int id : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(Revised(id)) << id;
    EXPECT_EQ(Lists(2), QStringList{"WebOnly"});
    EXPECT_EQ(Lists(3), (QStringList{"Web", "WebOnly"}));
    EXPECT_EQ(Lists(7), QStringList{"Unknown"});

    p.vtCon->SetFocusedNode(ConNode("Web"));
    answers->ExpectBox("Do you want to add the Condition, [Web], to every Topic and Popup in this Project?", IDNO);
    p.mnuPopAddtoAllPagesClick();
    EXPECT_EQ(Lists(7), QStringList{"Unknown"});
    answers->ExpectBox("Do you want to add the Condition, [Web], to every Topic and Popup in this Project?", IDYES);
    answers->ExpectBox("The Condition has been Globally Applied.", IDOK);
    p.mnuPopAddtoAllPagesClick();
    EXPECT_EQ(Lists(7), (QStringList{"Unknown", "Web"}));
    EXPECT_EQ(Lists(3), (QStringList{"Web", "WebOnly"})) << "a page that has it is skipped";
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
    EXPECT_EQ(Query("select count(*) from Topics where ExcludeHtmlHelp=1 or Completed=1"), "0");

    g.xbxPDF->click();
    EXPECT_EQ(Query("select ExcludePDF+0 from Topics where ID=7"), "1");
    EXPECT_TRUE(f.vtC->GetNodeData<TPageNodeData>(f.vtC->FocusedNode())->ExcludePDF);
    EXPECT_EQ(g.btnCheckAll->text(), "Check All");
    g.btnCheckAll->click();
    EXPECT_EQ(Query("select ExcludeHtmlHelp+ExcludeWinHelp+ExcludeWebsiteHelp+ExcludePrintable+ExcludeRTF+ExcludePDF+"
                    "ExcludePocketPC+ExcludeWxWidgets from Topics where ID=7"),
              "8");
    Open(f, 1);
    Open(f, 7);
    EXPECT_EQ(g.btnCheckAll->text(), "Un-check All");
    g.btnCheckAll->click();
    EXPECT_EQ(Query("select ExcludeHtmlHelp+ExcludeWinHelp+ExcludeWebsiteHelp+ExcludePrintable+ExcludeRTF+ExcludePDF+"
                    "ExcludePocketPC+ExcludeWxWidgets from Topics where ID=7"),
              "0");
    EXPECT_FALSE(g.xbxWx->isChecked());

    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "46");
    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "9");

    g.xbxLock->click();
    EXPECT_EQ(Query("select Completed+0 from Topics where ID=7"), "1");
    EXPECT_TRUE(f.rvScroll->isReadOnly());
    g.xbxLock->click();
    EXPECT_FALSE(f.rvScroll->isReadOnly());

    dm->db.Execute("UPDATE Topics SET ReferencedProject=3 WHERE ID=7");
    dm->qT.Refresh();
    answers->ExpectBox("This Topic is Referenced from another Project and cannot be locked.", IDOK);
    g.xbxLock->click();
    EXPECT_FALSE(g.xbxLock->isChecked());
    EXPECT_EQ(Query("select Completed+0 from Topics where ID=7"), "0");
    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "57");
    g.xbxGhost->click();
    EXPECT_EQ(Query("select ImageIndex from Topics where ID=7"), "55");
}

TEST_F(MainPropsTest, OptionalRowsAndPageTypes)
{
    TfrmMain &f = Window();
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    EXPECT_EQ(g.xbxAutoLinkIgnoreThisPage->y(), 311);
    EXPECT_FALSE(g.btnApplyToChildPages->isVisibleTo(&g));
    Open(f, 1);
    EXPECT_TRUE(g.btnApplyToChildPages->isVisibleTo(g.pnlGeneral));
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
    dm->db.Execute("INSERT INTO Keys (ID, Keyword) VALUES (1, 'shared'), (2, 'only')");
    dm->db.Execute("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('shared', 'cs7', 'Page 7'), "
                   "('shared', 'cs1', 'Page 1'), ('only', 'cs7', 'Page 7')");
    dm->dsK.Requery();
    TfrmMainProps &p = *frmMainProps;
    p.pcProperties->setCurrentWidget(p.tsKeywords);
    ASSERT_EQ(p.gridKeywords->rowCount(), 2);
    ASSERT_TRUE(dm->qKTU.Locate("Keyword", "shared"));
    p.btnDeleteKeywordClick();
    EXPECT_EQ(Query("select count(*) from KeysTopics where Keyword='shared'"), "1");
    EXPECT_EQ(Query("select count(*) from Keys where Keyword='shared'"), "1");
    ASSERT_TRUE(dm->qKTU.Locate("Keyword", "only"));
    p.btnDeleteKeywordClick();
    EXPECT_EQ(Query("select count(*) from KeysTopics where Keyword='only'"), "0");
    EXPECT_EQ(Query("select count(*) from Keys where Keyword='only'"), "0");
    EXPECT_EQ(p.gridKeywords->rowCount(), 0);
    answers->ExpectBox("Please select the Keyword to delete", IDOK);
    p.btnDeleteKeywordClick();
    (void)f;
}

TEST_F(MainPropsTest, EditTheOriginalPassesAnArgumentListAndKeepsTheLastProject)
{
    TfrmMain &f = Window();
    const QString last = Ini("IDE", "LastProject");
    dm->db.Execute("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (4, '/x/\"; rm -rf ', 'o.mdb')");
    dm->db.Execute("UPDATE Topics SET ReferencedProject=4, ReferencedID=12 WHERE ID=7");
    dm->qT.Refresh();
    QStringList got;
    frmMainPropsGeneral->StartDetached = [&](const QString &, const QStringList &args) {
        got = args;
        SetIni("IDE", "LastProject", QStringLiteral("/changed.mdb"));
        return true;
    };
    frmMainPropsGeneral->EditOriginalWaitSteps = 1;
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
    answers->ExpectBox("This HelpID already exists. Please enter a unique HelpID. Thank you", IDOK);
    answers->ExpectBox("HelpIDs need to be numbers. Please type in a number. Thank you", IDOK);
    g.fldPPHelpIDButtonClick();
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

// Pictures of each tab in the real window on the sample, for a person to look at: runs
// only when QV_PROPS_SHOTS names a folder (under a display).
TEST_F(MainPropsTest, ScreenshotsOfEachTabOnTheSample)
{
    const QString shots = qEnvironmentVariable("QV_PROPS_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "QV_PROPS_SHOTS not set";
    const QString folder = Dir() + QStringLiteral("/Welcome");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb"), file));
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
        p.pcPropertiesTabClick(i);
        QTest::qWait(300);
        f.SaveScreenshot(shots + QStringLiteral("/tab%1.png").arg(i));
    }
    p.pcProperties->setCurrentWidget(p.tsConditions);
    p.vtCon->SetCheckState(p.vtCon->GetFirst(), CheckState::Unchecked);
    p.vtCon->SetFocusedNode(p.vtCon->GetFirst());
    p.mnuPopAddClick();
    QTest::qWait(300);
    f.SaveScreenshot(shots + QStringLiteral("/conditions-excluded.png"));
}

} // namespace

namespace {

TEST_F(MainPropsTest, ApplyToChildPagesPassesTheHeadingsSettingsDownItsBranch)
{
    TfrmMain &f = Window();
    dm->db.Execute("UPDATE Topics SET PageType='H', ImageIndex=1 WHERE ID IN (1, 2)");
    dm->dsT.Requery();
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    f.vtC->FullExpand();
    Open(f, 1);
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    const auto column = [&](const char *name) {
        return Query(QStringLiteral("select group_concat(v) from (select %1+0 as v from Topics order by ID)").arg(QLatin1String(name)));
    };
    f.Props.SetPageProjectProperty(23, "Y");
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
    EXPECT_EQ(column("ImageIndex"), "1,1,9,9,9,9,9") << "without the ghost mark: headings 1, topics 9";
    EXPECT_EQ(column("Completed"), "0,0,0,0,0,0,0");
}

TEST_F(MainPropsTest, TheTitleButtonRenamesThePage)
{
    TfrmMain &f = Window();
    Open(f, 7);
    TfrmMainPropsGeneral &g = *frmMainPropsGeneral;
    const ModalHook saved = CurrentModalHook();
    SetModalHook([](QDialog &d) {
        if (auto *dlg = dynamic_cast<TfrmChangeTitle *>(&d)) {
            dlg->fldTitle->setText("Renamed");
            return int(mrOk);
        }
        return int(mrYes);
    });
    g.btnPPTitle->click();
    SetModalHook(saved);
    EXPECT_EQ(Query("select Title from Topics where ID=7"), "Renamed");
    EXPECT_EQ(g.fldPPTitle->text(), "Renamed");
    EXPECT_EQ(f.vtC->Text(f.GetNodeWithID(f.vtC, 7)), "Renamed");
}

} // namespace
