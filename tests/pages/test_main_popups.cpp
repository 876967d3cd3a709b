// The popups list beside the contents tree: opening a popup from the command line, the
// notices of the contents tree's node, and the row of a popup that gets its first values.

#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"
#include "ScriptedAnswerer.h"

#include <QTabWidget>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// Prepares a project file with a heading, a topic and two popups, opens it in the main window and
// checks how the popups tab and the contents tab share the same editors and notices. The file is
// written over a connection of its own and closed before the window starts. From then on a test
// changes tabs, makes a node current and calls that tree's focus handler, which loads the page.
// Editor text, node data and stored fields are then compared.
QByteArray PageText(const QString &text)
{
    RichViewEdit editor;
    editor.setPlainText(text);
    return CompressStream(editor.SaveRVF());
}

// Project() only writes the file and Shown() only opens one, so a test can also start the window
// with a command line of its own.
class PopupsTest : public MainWindowTest {
protected:
    // A project with a heading, a topic under it and two popups with text of their own.
    QString Project()
    {
        const QString file = MakeProject(QStringLiteral("popups"));
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("DELETE FROM Topics"));
        c.Execute(QStringLiteral("DELETE FROM Popups"));
        // The heading has no text (RV is NULL), which is what brings up its notice. The topic
        // below it has some.
        c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString, RV) "
                                 "VALUES (1, 0, 1, 'H', 'Chapter', 101, 'chapter', NULL), "
                                 "(2, 1, 2, 'T', 'Inside', 102, 'inside', :B)"),
                  {{QStringLiteral("B"), PageText(QStringLiteral("Topic text"))}});
        // The popups get help IDs 20007 and 20008, and texts that name their ID so the editor
        // shows which one is loaded.
        for (int id : {7, 8})
            c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, RV) VALUES (:I, :T, :H, :C, :B)"),
                      {{QStringLiteral("I"), id}, {QStringLiteral("T"), QStringLiteral("Pop %1").arg(id)},
                       {QStringLiteral("H"), 20000 + id}, {QStringLiteral("C"), QStringLiteral("pop%1").arg(id)},
                       {QStringLiteral("B"), PageText(QStringLiteral("Popup text %1").arg(id))}});
        c.Execute(QStringLiteral("UPDATE Project SET NextPopupHelpID = 20001")); // the last one given
        c.Close();
        return file;
    }
    // The ini entry has to be written before Create(), as the window reads it while starting.
    // EXPECT is used here because ASSERT works only in functions that return nothing.
    TfrmMain &Shown(const QString &file)
    {
        SetIni("IDE", "LastProject", file);
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dm && dm->db.Connected());
        return f;
    }
    static QString EditorText(TfrmMain &f) { return f.rvScroll->toPlainText(); }
};

TEST_F(PopupsTest, OpenPopupOnTheCommandLineSelectsAndLoadsIt)
{
    const QString file = Project();
    // The project comes in as an argument here, not through the ini entry, and the switch names
    // the popup by its table ID.
    TfrmMain &f = Create({file, QStringLiteral("-openpopup=8")});
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsP);
    EXPECT_EQ(f.TableIDOf(f.vtP, f.vtP->FocusedNode()), 8);
    EXPECT_EQ(f.I_CURRENT_POPUP_ID, 8);
    EXPECT_TRUE(EditorText(f).contains(QStringLiteral("Popup text 8"))) << EditorText(f).toStdString();
}

TEST_F(PopupsTest, TheHeadingNoticeOfTheContentsTreeIsHiddenAboveAPopup)
{
    TfrmMain &f = Shown(Project());
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
    f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
    // isVisibleTo() asks whether the panel would show inside the window, so the answer does not
    // depend on the window itself being on screen.
    ASSERT_TRUE(f.pnlNoticeHeading->isVisibleTo(&f)) << "a heading without text of its own";

    // The tab is changed first: contents and popups share the editors, and the popup has to load
    // into them as the current side.
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    f.GetNodeWithIDAndMakeCurrent(f.vtP, 7);
    f.vtPFocusChanged(f.vtP, f.vtP->FocusedNode(), 0);
    EXPECT_TRUE(EditorText(f).contains(QStringLiteral("Popup text 7")));
    EXPECT_FALSE(f.pnlNoticeHeading->isVisibleTo(&f));
    EXPECT_TRUE(f.pnlRvEdits->isVisibleTo(&f));
    // QV_POPUP_SHOT names a picture of the window with the popup (for a look under Xvfb).
    if (qEnvironmentVariableIsSet("QV_POPUP_SHOT"))
        f.grab().save(qEnvironmentVariable("QV_POPUP_SHOT"));

    // Back on the heading, its notice is there again.
    ASSERT_TRUE(f.ChangeLeftTab(f.tsC));
    // The heading was the last node focused in this tree. Going to topic 2 in between makes the
    // return to it a real change of page.
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 2);
    f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
    f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
    EXPECT_TRUE(f.pnlNoticeHeading->isVisibleTo(&f));
}

TEST_F(PopupsTest, AnUntitledPopupsRowShowsTheValuesStoredForIt)
{
    TfrmMain &f = Shown(Project());
    // A popup just added: no title, help ID or context string yet.
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (9, '', 0, '')"));
    // The new row went in by SQL, so the dataset is read again before the tree is built; otherwise
    // there would be no node 9 to open.
    dm->dsP.Requery();
    f.LoadVPopupsTree();
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    f.GetNodeWithIDAndMakeCurrent(f.vtP, 9);
    // Opening the popup is what fills in its missing values, in the table and in the node.
    f.vtPFocusChanged(f.vtP, f.vtP->FocusedNode(), 0);

    // Read with a separate query, so the values compared below are those in the table and not the
    // window's copy.
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select Title, HelpID, ContextString from Popups where ID = 9"));
    q.Open();
    const QStringList values = {q.FieldByName(u"Title").AsString(), q.FieldByName(u"HelpID").AsString(),
                                q.FieldByName(u"ContextString").AsString()};
    EXPECT_EQ(values[0], QStringLiteral("Double-click to change your Popup Title"));
    // The project holds 20001 as the last one given, so the next is 20001 + 1 = 20002.
    EXPECT_EQ(values[1], QStringLiteral("20002")) << "the project's next popup help ID";
    EXPECT_FALSE(values[2].isEmpty());
    // The node was loaded with empty values. Without an update after the fill-in, the list would
    // go on showing an untitled popup until the next reload.
    const TPageNodeData *row = f.vtP->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtP, 9));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Title, values[0]);
    EXPECT_EQ(row->HelpID, values[1]);
    EXPECT_EQ(row->ContextString, values[2]);
    EXPECT_EQ(f.vtP->Text(f.GetNodeWithID(f.vtP, 9), 0), values[0]);
}

} // namespace
