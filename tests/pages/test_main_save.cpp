// Saving pages from the main window: the save question on leaving a page, restore points,
// Save All, failed saves, the tab change, popups and restoring an earlier point.

#include "common/KxIni.h"
#include "data/qv_PropertyNumbers.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "pages/qv_RestorePoints.h"
#include "pages/qv_Save.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_RestorePoint.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::LogCapture;
using qv::test::MainWindowTest;

namespace {

// Types into pages of a shown window, leaves them by a node, a tab, a button or a menu, and checks
// what reached the database, the restore points and the editors. Rvf() and CompressStream() make
// field contents, while Stored() and TextOf() read them back past the program's own data layer.
// Window() sets up three topics, opens the first and turns the save question on. Scripted dialogs
// give the answer, and every expectation comes before the action that raises it. Translated pages
// are saved against a second database with a small double in place of the translation side.
QByteArray Rvf(const QString &text)
{
    RichViewEdit e;
    e.setPlainText(text);
    return e.SaveRVF();
}

// Goes the way of a page load: unpacks the field and reads it into a throwaway editor, whose plain
// text is the result.
QString TextOf(const QByteArray &blob)
{
    QByteArray plain;
    UnCompressStreamVar(blob, plain);
    RichViewEdit e;
    // An empty field has nothing to load and gives an empty text.
    if (!plain.isEmpty())
        e.LoadRVF(plain);
    return e.toPlainText();
}

// The stored field, read with the sqlite3 tool so that nothing of our own layer is trusted.
QByteArray Sqlite(const QString &sql, bool readOnly = true)
{
    // Needs the sqlite3 command on the path. The SQL is handed over as one argument without a
    // shell, so its quotes need no escaping.
    QProcess p;
    QStringList args;
    // Reading is the default, so a check cannot change the file. The calls that create or drop a
    // trigger pass false.
    if (readOnly)
        args << QStringLiteral("-readonly");
    p.start(QStringLiteral("sqlite3"), args << dm->CurrentProjectFile() << sql);
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The tool ends its output with a line break. Trimming would also eat bytes of a raw blob,
    // which is why Stored() asks for hex.
    return p.readAllStandardOutput().trimmed();
}

// Hex carries binary fields unharmed through the tool's text output. NULL comes back as an empty
// array, and a number as its digits: 0 is printed as "30", which decodes to "0".
QByteArray Stored(const QString &table, const QString &field, int id)
{
    return QByteArray::fromHex(Sqlite(QStringLiteral("select hex(%1) from %2 where ID=%3").arg(field, table).arg(id)));
}

// Keeps the packed fields as first written, so that a test can show byte for byte that a page was
// not stored or that a restore point holds the old content.
class PageSaveTest : public MainWindowTest {
protected:
    // A shown window on three topics "Seite 1..3" with the texts "Eins", "Zwei", "Drei".
    TfrmMain &Window()
    {
        TfrmMain &f = CreateShown();
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        const QStringList texts{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei")};
        for (int id = 1; id <= 3; ++id) {
            blobs[id] = CompressStream(Rvf(texts.at(id - 1)));
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, RV, RVNonscroll) "
                                          "VALUES (:I, 0, :I, 'T', :T, :B, :N)"),
                           {{QStringLiteral("I"), id}, {QStringLiteral("T"), QStringLiteral("Seite %1").arg(id)},
                            {QStringLiteral("B"), blobs[id]}, {QStringLiteral("N"), CompressStream(Rvf(QStringLiteral("Kopf")))}});
        }
        dm->dsT.Requery();
        f.LoadVContentsTree();
        f.ContentsTreeReady = true;
        // Replaces the source of the restore point stamps by a counter. The first stamp is 0x101
        // and no two are alike, however quickly the saves follow each other.
        f.RestorePointTicks = [this] { return ++ticks; };
        // The question is on by default here; tests that want silent saves switch it off
        // themselves.
        f.BO_SAVE_WITHOUT_ASKING = false;
        f.I_RESTORE_POINT_COUNT = 5;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
        f.vtCFocusChanged();
        EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1);
        return f;
    }
    // Inserts at the very start, so "neu " typed on "Eins" gives "neu Eins". InsertText() counts
    // as an edit and marks the page modified, so no flag has to be set by hand.
    void Type(TfrmMain &f, const QString &text)
    {
        f.rvScroll->moveCursor(QTextCursor::Start);
        f.rvScroll->InsertText(text);
    }
    PVirtualNode Node(TfrmMain &f, int id) { return f.GetNodeWithID(f.vtC, id); }
    // Built from the data path of the open project, so it may be called only after Window().
    QString RestoreFolder(int id, RestorePointKind kind = RestorePointKind::Topic)
    {
        return RestorePointFolder(kxIni->CurrentProjectDataPath, kind, id);
    }

    // Indexed by topic ID; slot 0 is unused.
    QByteArray blobs[4];
    uint32_t ticks = 0x100;
};

TEST_F(PageSaveTest, LeavingAnEditedPageAsksAndCancelKeepsThePage)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    Type(f, QStringLiteral("neu "));
    ASSERT_TRUE(f.BO_RV_MODIFIED);

    QString prompt;
    // The prompt is copied while the dialog is up, because its label can be read only then.
    answers->ExpectDialog(QStringLiteral("frmSave"), [&prompt](QDialog &d) {
        prompt = static_cast<TfrmSave &>(d).labPrompt->text();
        return int(mrCancel);
    });
    // A false result means that the tree refused the change of focus, not that it moved and came
    // back later.
    EXPECT_FALSE(f.vtC->MakeCurrent(Node(f, 2)));
    EXPECT_EQ(prompt, QStringLiteral("Topic Seite 1 has changed. Do you wish to save your changes? "
                                     "(Selecting Cancel will keep you on this page)"));
    EXPECT_EQ(f.vtC->FocusedNode(), Node(f, 1));
    // Focus and selection are checked apart: a refused move must not leave node 2 marked while
    // page 1 is shown.
    EXPECT_TRUE(f.vtC->Selected(Node(f, 1)));
    EXPECT_FALSE(f.vtC->Selected(Node(f, 2)));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("neu Eins"));
    // The question interrupts the move, and the tree must not go on believing that the button is
    // held down.
    EXPECT_FALSE(f.vtC->LeftButtonDown());
    EXPECT_EQ(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1), blobs[1]);

    // Still modified: the next click asks again; No moves on and drops the edits.
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); });
    EXPECT_TRUE(f.vtC->MakeCurrent(Node(f, 2)));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 2);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Zwei"));
    EXPECT_EQ(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1), blobs[1]);
    // Declining the save writes no restore point; not even the folder is made.
    EXPECT_FALSE(QFileInfo::exists(RestoreFolder(1)));
}

TEST_F(PageSaveTest, YesStoresThePageWithRestorePointsAndTheTickSavesWithoutAsking)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    Type(f, QStringLiteral("neu "));
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &d) {
        // The tick is set before the answer is given, since the save reads it from the closing
        // dialog.
        static_cast<TfrmSave &>(d).xbxAutoSave->setChecked(true);
        return int(mrYes);
    });
    ASSERT_TRUE(f.vtC->MakeCurrent(Node(f, 2)));
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1)), QStringLiteral("neu Eins"));
    EXPECT_FALSE(Stored(QStringLiteral("Topics"), QStringLiteral("ModifiedDateTime"), 1).isEmpty());
    // The tick has to reach two places: the project property, which is stored, and the flag that
    // the running window goes by.
    EXPECT_EQ(f.GetProjectProperty(pp::SaveWithoutAsking), QStringLiteral("Yes"));
    EXPECT_TRUE(f.BO_SAVE_WITHOUT_ASKING);
    // The restore point holds the fields as they were before the save, byte for byte.
    const QFileInfoList points = ListRestorePoints(RestoreFolder(1), RestorePointKind::Topic);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(qv::test::TempDirTest::ReadFile(points.first().filePath()), blobs[1]);
    // The twin file holds the other region of the same page, as it was before the save.
    EXPECT_EQ(qv::test::TempDirTest::ReadFile(RestorePointTwin(points.first())), CompressStream(Rvf(QStringLiteral("Kopf"))));

    // From now on no question.
    Type(f, QStringLiteral("auch "));
    // No answer is scripted for this move, so page 2 has to be stored without a question.
    ASSERT_TRUE(f.vtC->MakeCurrent(Node(f, 3)));
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 2)), QStringLiteral("auch Zwei"));
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Drei"));
    EXPECT_FALSE(f.BO_RV_MODIFIED);
}

TEST_F(PageSaveTest, ASaveWithinARestorePointBatchWritesTheSamePointAndLeavesItsSyncToTheBatch)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    f.BO_SAVE_WITHOUT_ASKING = true;
    // The batch exists before the save starts, so the save finds it open and hands its files over
    // to it.
    TRestorePointBatch batch;
    Type(f, QStringLiteral("neu "));
    ASSERT_TRUE(f.vtC->MakeCurrent(Node(f, 2)));
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1)), QStringLiteral("neu Eins"));
    const QFileInfoList points = ListRestorePoints(RestoreFolder(1), RestorePointKind::Topic);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(qv::test::TempDirTest::ReadFile(points.first().filePath()), blobs[1]);
    // Both files of the point are listed in the order they were written: the twin first, then the
    // main file.
    EXPECT_EQ(batch.Files(), QStringList({RestorePointTwin(points.first()), points.first().filePath()}));
}

// Makes the database refuse the update with a trigger, then takes the trigger away. The edit has
// to survive in the editor, marked as modified, so that the same move stores it at the second try.
TEST_F(PageSaveTest, AFailedSaveKeepsTheEditsTellsTheAuthorAndRefusesTheMove)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    f.BO_SAVE_WITHOUT_ASKING = true;
    // Another program makes the database refuse every change of a topic row.
    Sqlite(QStringLiteral("CREATE TRIGGER nosave BEFORE UPDATE ON Topics BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"), false);
    Type(f, QStringLiteral("wichtig "));
    answers->ExpectBox(QStringLiteral("could not be saved"), IDOK);
    LogCapture log;
    // With the question switched off, only the failed save can refuse this move.
    EXPECT_FALSE(f.vtC->MakeCurrent(Node(f, 2)));
    // The author reads what failed; the statement goes to the log only.
    ASSERT_FALSE(answers->Seen().empty());
    // The last box seen is the error message. It has to give the cause but neither the statement
    // nor the file name.
    const QString told = answers->Seen().back().text;
    EXPECT_TRUE(told.contains(QStringLiteral("disk is full"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("UPDATE"), Qt::CaseInsensitive)) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral(".mdb"))) << told.toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("UPDATE")));
    EXPECT_EQ(f.vtC->FocusedNode(), Node(f, 1));
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("wichtig Eins"));
    // Both marks stay set; if they were cleared, the next move would drop the edit without trying
    // to store it.
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_TRUE(f.rvScroll->Modified());
    // The flags have to fall back after a failure too. A running flag left set would turn away
    // later saves with "We are already saving".
    EXPECT_FALSE(f.BO_SAVE_RUNNING);
    EXPECT_FALSE(f.BO_SAVING);
    EXPECT_TRUE(f.vtC->isEnabled());
    // The date shows that the refused update left the row untouched.
    EXPECT_TRUE(Stored(QStringLiteral("Topics"), QStringLiteral("ModifiedDateTime"), 1).isEmpty());

    // Exit stays open while the page cannot be stored.
    answers->ExpectBox(QStringLiteral("could not be saved"), IDOK);
    // Exit tries the save as well, fails for the same reason and has to leave the window open.
    f.btnExitClick();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.BO_SAVE_CANCELLED);

    Sqlite(QStringLiteral("DROP TRIGGER nosave;"), false);
    EXPECT_TRUE(f.vtC->MakeCurrent(Node(f, 2)));
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1)), QStringLiteral("wichtig Eins"));
}

// The two ways into the save differ by who calls: with the button as sender the page is stored
// silently, while the menu action asks first.
TEST_F(PageSaveTest, SaveAllButtonSavesWithoutAskingTheMenuAsks)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    {
        LogCapture log;
        // Project properties count as changes too, so their mark is cleared to make sure that
        // nothing is waiting to be saved.
        f.Props.rvProperties.SetModified(false);
        f.btnSaveProjectClick();
        EXPECT_TRUE(log.Contains(QStringLiteral("There are no changes to save, so exiting this method early.")));
        // Set by hand to stand for a save in progress. The second call has to turn back at once.
        f.BO_SAVE_RUNNING = true;
        f.btnSaveProjectClick();
        EXPECT_TRUE(log.Contains(QStringLiteral("We are already saving, please wait!")));
        f.BO_SAVE_RUNNING = false;
    }

    Type(f, QStringLiteral("Knopf "));
    f.btnSaveProjectClick(f.Control(QStringLiteral("btnSaveProject")));
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1)), QStringLiteral("Knopf Eins"));
    EXPECT_FALSE(f.rvScroll->Modified());

    QAction *menu = f.Action(QStringLiteral("mnuFileSaveProject"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The menu's text goes in front of what the button stored: "Menü " and "Knopf Eins" give "Menü
    // Knopf Eins".
    Type(f, QStringLiteral("Menü "));
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    menu->trigger();
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1)), QStringLiteral("Menü Knopf Eins"));

    // The project name keeps every character.
    f.fldProject = QStringLiteral("Hilfe – 東京 ✓");
    // Without this mark the save would return early, as no page is modified at this point.
    f.Props.rvProperties.SetModified(true);
    f.btnSaveProjectClick(f.Control(QStringLiteral("btnSaveProject")));
    // Compared through hex and UTF-8, so the console's encoding has no part in the result.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(Sqlite(QStringLiteral("select hex(Project) from Project")))), f.fldProject);
}

TEST_F(PageSaveTest, CancelAlsoRefusesTheTabChangeAndAStrayFocusCallLoadsNothing)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    // The handler is called for node 3 while node 1 still has the focus. It must go by the real
    // focus, or the editors would show a page that the tree does not.
    f.vtCFocusChanged(f.vtC, Node(f, 3), 0);
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1) << "node 3 never got the focus";

    Type(f, QStringLiteral("Tab "));
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrCancel); });
    // Changing the tab leaves the page just as another node does, so Cancel keeps the tab, the
    // text and the edit.
    EXPECT_FALSE(f.ChangeLeftTab(f.tsP));
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Tab Eins"));
    // The switching flag has to be cleared on the refused way too, not only after a change that
    // went through.
    EXPECT_FALSE(f.BO_LEFT_TAB_SWITCHING);

    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    EXPECT_TRUE(f.ChangeLeftTab(f.tsP));
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsP);
    EXPECT_EQ(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1)), QStringLiteral("Tab Eins"));
    EXPECT_TRUE(f.rvNonscroll->isHidden()) << "popups have one region";
    EXPECT_FALSE(f.NoticePanel(QStringLiteral("pnlNoTopicsYet"))->isHidden()) << "this project has no popups";

    // Back on Contents the topic shown last is read again, with both regions.
    EXPECT_TRUE(f.ChangeLeftTab(f.tsC));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1);
    EXPECT_FALSE(f.rvNonscroll->isHidden());
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Tab Eins"));
    EXPECT_EQ(f.rvNonscroll->toPlainText(), QStringLiteral("Kopf"));
}

TEST_F(PageSaveTest, HotspotImagesAreStoredWithoutPicturesAndABrokenRestoreFolderStopsNothing)
{
    TfrmMain &f = Window();
    // Something in the way of the restore-point folder: the save goes on without one.
    QDir().mkpath(kxIni->CurrentProjectDataPath + QStringLiteral("Restore Points"));
    // A plain file under the folder's name, so the folder cannot be created. The save has to log
    // this and still store the page.
    QFile blocker(RestoreFolder(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto image = std::make_unique<RVControl>(QStringLiteral("TqvHotImage"));
    image->SetProperty(QStringLiteral("ImageName"), QStringLiteral("bild.png"));
    image->SetProperty(QStringLiteral("Picture"), QByteArray("picture bytes"));
    // Put at the end, behind the text. The editor takes over the control with the move, so the
    // pointer must not be used after the insert.
    f.rvScroll->moveCursor(QTextCursor::End);
    ASSERT_TRUE(f.rvScroll->InsertControl(QStringLiteral("bild"), std::move(image)));
    ASSERT_TRUE(f.BO_RV_MODIFIED);
    LogCapture log;
    f.btnSaveProjectClick(f.Control(QStringLiteral("btnSaveProject")));
    EXPECT_TRUE(log.Contains(QStringLiteral("EXCEPTION Saving Restore Point: ")));
    QByteArray plain;
    // The stored field is unpacked and parsed again, so the check sees the control as a later load
    // would.
    UnCompressStreamVar(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1), plain);
    const RVDocument doc = RVStream::ReadRVF(plain, f.rvScroll->Style());
    int images = 0;
    for (const RVItem &item : doc.Items())
        if (item.Control && item.Control->ClassName() == QLatin1String("TqvHotImage")) {
            ++images;
            EXPECT_EQ(item.Control->StringProp(QStringLiteral("ImageName")), QStringLiteral("bild.png"));
            EXPECT_TRUE(item.Control->Property(QStringLiteral("Picture")).toByteArray().isEmpty());
        }
    // The loop checks nothing if the control is missing from the field, so the number found is
    // checked too.
    EXPECT_EQ(images, 1);
    // The editor's own control keeps its picture.
    bool kept = false;
    // Looks at the live editor: the picture may be left out of the stored copy only, or the image
    // would vanish from the screen on saving.
    for (int i = 0; i < f.rvScroll->ItemCount(); ++i)
        if (RVControl *c = f.rvScroll->GetItemControl(i))
            kept = c->Property(QStringLiteral("Picture")).toByteArray() == "picture bytes";
    EXPECT_TRUE(kept);
}

// An ID without a node is no failure as long as the tree has nodes: the first one is taken and the
// result is true. Only an empty tree gives false and keeps no focus.
TEST_F(PageSaveTest, MakingAnUnknownIDCurrentFallsBackToTheFirstNode)
{
    TfrmMain &f = Window();
    EXPECT_TRUE(f.GetNodeWithIDAndMakeCurrent(f.vtC, 3));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 3);
    for (const int id : {99, 0}) {
        EXPECT_TRUE(f.GetNodeWithIDAndMakeCurrent(f.vtC, id));
        EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetFirst()) << id;
        // Goes back to 3 before the next ID, so that each round has to move to the first node and
        // does not find it focused already.
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 3);
    }
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    f.LoadVPopupsTree();
    EXPECT_FALSE(f.GetNodeWithIDAndMakeCurrent(f.vtP, 1));
    EXPECT_EQ(f.vtP->FocusedNode(), nullptr);
}

TEST_F(PageSaveTest, PopupsGetTheirMissingValuesAndPlainTextIsStoredPacked)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    // Not packed, unlike the other pages: loading has to accept plain content too.
    const QByteArray plain = Rvf(QStringLiteral("Alt"));
    // Three cases: popup 7 lacks title, help ID and context string, 8 is complete, and 9 lacks
    // them but is referenced.
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, RV) VALUES (7, '', 0, '', :B)"),
                   {{QStringLiteral("B"), plain}});
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, RV) VALUES (8, 'Zweites', 5, 'zwei', :B)"),
                   {{QStringLiteral("B"), CompressStream(Rvf(QStringLiteral("Neu")))}});
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, ReferencedProject) VALUES (9, '', 0, '', 2)"));
    dm->dsP.Requery();
    f.LoadVPopupsTree();
    ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
    f.GetNodeWithIDAndMakeCurrent(f.vtP, 7);
    ASSERT_EQ(f.I_CURRENT_POPUP_ID, 7);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Alt"));
    EXPECT_EQ(QString::fromUtf8(Stored(QStringLiteral("Popups"), QStringLiteral("Title"), 7)),
              QStringLiteral("Double-click to change your Popup Title"));
    EXPECT_NE(QString::fromUtf8(Stored(QStringLiteral("Popups"), QStringLiteral("HelpID"), 7)), QStringLiteral("0"));
    EXPECT_FALSE(Stored(QStringLiteral("Popups"), QStringLiteral("ContextString"), 7).isEmpty());
    EXPECT_TRUE(f.BO_RV_MODIFIED) << "a plain popup is stored packed when it is left";

    // Popup 7 was not typed into. The question comes up because loading its plain content marked
    // it as modified.
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    ASSERT_TRUE(f.GetNodeWithIDAndMakeCurrent(f.vtP, 8));
    EXPECT_EQ(f.I_CURRENT_POPUP_ID, 8);
    const QByteArray stored = Stored(QStringLiteral("Popups"), QStringLiteral("RV"), 7);
    // Packed content begins with the letters PK, which tells it from the plain field written
    // above.
    EXPECT_TRUE(stored.startsWith("PK"));
    EXPECT_EQ(TextOf(stored), QStringLiteral("Alt"));
    const QFileInfoList points = ListRestorePoints(RestoreFolder(7, RestorePointKind::Popup), RestorePointKind::Popup);
    ASSERT_EQ(points.size(), 1);
    // The point holds the field as it stood in the table, still plain, and not a packed version of
    // it.
    EXPECT_EQ(qv::test::TempDirTest::ReadFile(points.first().filePath()), plain);

    // Restoring a popup replaces its one region only.
    f.rvNonscroll->setPlainText(QStringLiteral("Kopf bleibt"));
    WriteRestorePoint(RestoreFolder(8, RestorePointKind::Popup), RestorePointKind::Popup, 5, 1,
                      CompressStream(Rvf(QStringLiteral("Früher"))));
    bool popupDialog = false;
    answers->ExpectDialog(QStringLiteral("frmRestorePoint"), [&popupDialog](QDialog &d) {
        popupDialog = static_cast<TfrmRestorePoint &>(d).IsPopup();
        return int(mrOk);
    });
    f.mnuPopRestoretoanearlierPointClick();
    EXPECT_TRUE(popupDialog);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Früher"));
    EXPECT_EQ(f.rvNonscroll->toPlainText(), QStringLiteral("Kopf bleibt"));

    // A referenced popup is read-only and nothing is written into it.
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); });
    f.GetNodeWithIDAndMakeCurrent(f.vtP, 9);
    EXPECT_EQ(f.I_CURRENT_POPUP_ID, 9);
    EXPECT_TRUE(f.rvScroll->isReadOnly());
    EXPECT_EQ(NoticeText, QStringLiteral("This page is Referenced (Read Only)"));
    // Title and help ID stay as inserted: the filling-in done for popup 7 is skipped for a
    // referenced one.
    EXPECT_TRUE(Stored(QStringLiteral("Popups"), QStringLiteral("Title"), 9).isEmpty());
    EXPECT_EQ(QString::fromUtf8(Stored(QStringLiteral("Popups"), QStringLiteral("HelpID"), 9)), QStringLiteral("0"));
}

TEST_F(PageSaveTest, RestoringOffersTheNewestPointsAndPutsTheTextInAsAnEdit)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    // Limits what the dialog offers. The seven points below are written with a limit of 10, so
    // none is removed before the dialog is opened.
    f.I_RESTORE_POINT_COUNT = 3;
    const QString folder = RestoreFolder(1);
    for (uint32_t i = 1; i <= 7; ++i) {
        const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Topic, 10, i,
                                                      CompressStream(Rvf(QStringLiteral("Stand %1").arg(i))),
                                                      Rvf(QStringLiteral("Kopf %1").arg(i)));
        for (const QString &file : w.Written) {
            QFile h(file);
            ASSERT_TRUE(h.open(QIODevice::ReadWrite));
            // The files are written almost at the same moment, so their times are set one second
            // apart: point 1 to 99 seconds ago, point 7 to 93. This makes 7 the newest and the
            // order certain. Changing the time needs the file to be open.
            h.setFileTime(QDateTime::currentDateTime().addSecs(-100 + int(i)), QFileDevice::FileModificationTime);
        }
    }
    int listed = 0;
    answers->ExpectDialog(QStringLiteral("frmRestorePoint"), [&listed](QDialog &d) {
        auto &rp = static_cast<TfrmRestorePoint &>(d);
        listed = rp.listRP->count();
        // The list runs 7, 6, 5, so row 1 is point 6.
        rp.listRP->setCurrentRow(1);
        return int(mrOk);
    });
    f.mnuPopRestoretoanearlierPointClick();
    EXPECT_EQ(listed, 3);
    // The second newest: stamp 6; the non-scrolling file held plain RVF.
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Stand 6"));
    EXPECT_EQ(f.rvNonscroll->toPlainText(), QStringLiteral("Kopf 6"));
    // The restored text counts as an edit: it reaches the table only with the next save and can
    // still be dropped.
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_EQ(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), 1), blobs[1]) << "nothing stored before a save";

    // A topic without restore points: the notice, and its empty folder.
    f.BO_RV_MODIFIED = false;
    f.rvScroll->SetModified(false);
    f.rvNonscroll->SetModified(false);
    ASSERT_TRUE(f.vtC->MakeCurrent(Node(f, 2)));
    answers->ExpectBox(QStringLiteral("There are no Restore Points for this Topic."), IDOK);
    f.mnuPopRestoretoanearlierPointClick();
    EXPECT_TRUE(QFileInfo(RestoreFolder(2)).isDir());

    // With the limit at 0 another notice comes up, whether or not the topic has points.
    f.I_RESTORE_POINT_COUNT = 0;
    answers->ExpectBox(QStringLiteral("You do not have any Restore Points set."), IDOK);
    f.mnuPopRestoretoanearlierPointClick();
}

// Two savers write the same property list but to different rows and lengths. SaveTopicProperties()
// stores 33 items in the dataset's current row, while SaveV5TopicProperties() stores all 40 for
// the topic in the editors.
TEST_F(PageSaveTest, PagePropertiesAreCutOnlyByTheTopicsSaverAndColoursAreRepaired)
{
    TfrmMain &f = Window();
    TPropertyStore &props = f.Props.rvPageProperties;
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << (i < 5 ? QStringLiteral("N") : QStringLiteral("p%1").arg(i));
    // Counts the items as they are stored, read past the property store that the window holds.
    const auto storedCount = [](int id) {
        TPropertyStore s;
        s.LoadFromUtf16(Stored(QStringLiteral("Topics"), QStringLiteral("Properties"), id));
        return s.Count();
    };
    // Moves the dataset to topic 2 while the editors hold topic 1, so that the two savers can be
    // told apart by the row they write.
    ASSERT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), 2));
    props.SetItems(forty);
    props.SetModified(true);
    f.SaveTopicProperties();
    EXPECT_EQ(storedCount(2), 33);
    EXPECT_FALSE(props.Modified());

    props.SetItems(forty);
    // The first save cleared the mark, so it is set again for the second one.
    props.SetModified(true);
    f.SaveV5TopicProperties(); // the topic in the editors, 1
    EXPECT_EQ(storedCount(1), 40);

    // Neither "abc" nor "0" is kept as a colour: each property gets a default of its own, and it
    // is written back to the project as well as used.
    f.SetProjectProperty(pp::ScrollColor, QStringLiteral("abc"));
    f.SetProjectProperty(pp::NonscrollColor, QStringLiteral("0"));
    f.ApplyProjectBackgroundColors();
    EXPECT_EQ(f.GetProjectProperty(pp::ScrollColor), QStringLiteral("16777215"));
    EXPECT_EQ(f.GetProjectProperty(pp::NonscrollColor), QStringLiteral("16750950"));
}

// The translation side as a double: a loaded translated page whose original may be locked.
struct TranslationDouble : TTranslationPages {
    // False keeps the original locked, so a save must leave RVOriginal as it is.
    bool original = false;
    // Counts the calls, so a test can see that a refused save reported back.
    int cleared = 0;
    bool OriginalOpenForEditing() override { return original; }
    bool TranslatedPageLoaded() override { return true; }
    void ClearSaveBeforeLeave(bool) override { ++cleared; }
};

TEST_F(PageSaveTest, TranslatedTopicsStoreTheirTextAndDateButALockedOriginalNever)
{
    AnswererScope answers;
    TfrmMain &f = Window();
    const QString trFile = Dir() + QStringLiteral("/Übersetzung.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), trFile));
    QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dm->dbTr.Open(trFile);
    const QByteArray original = CompressStream(Rvf(QStringLiteral("Original")));
    dm->dbTr.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage, TranslatedTitle, RVOriginal, RVTranslation) "
                                    "VALUES (4, 'Deutsch', 'Vier', :O, :T)"),
                     {{QStringLiteral("O"), original}, {QStringLiteral("T"), CompressStream(Rvf(QStringLiteral("Alt")))}});
    // Closed before it is given the other connection and query, then opened on the translation
    // database.
    dm->dsTrT.Close();
    dm->dsTrT.SetConnection(&dm->dbTr);
    dm->dsTrT.SetCommandText(QStringLiteral("select * from TranslatedTopics"));
    dm->dsTrT.Open();
    // The window takes ownership in the next line. The plain pointer is kept only to read the
    // counter, and is good while the window holds the double.
    auto *tr = new TranslationDouble;
    f.SetTranslationPages(std::unique_ptr<TTranslationPages>(tr));
    // The node is made by hand, as the translation tree is not loaded here. The save takes the ID
    // of its row from the focused node.
    PVirtualNode n = f.vtTrC->AddChild(nullptr);
    f.vtTrC->GetNodeData<TPageNodeData>(n)->TableID = 4;
    f.vtTrC->GetNodeData<TPageNodeData>(n)->Title = QStringLiteral("Vier");
    f.vtTrC->SetFocusedNode(n);
    kxIni->CurrentTrProjectDataPath = Dir() + QStringLiteral("/Translations/Deutsch");
    // 101 blank items, so any value found in the stored properties later was put there by the
    // save.
    f.Props.rvTranslationPageProperties.SetItems(QStringList(101, QString()));

    f.rvTrScroll->setPlainText(QStringLiteral("Übersetzt"));
    // The original's editor is changed and marked as modified on purpose, to show that its text is
    // held back even then.
    f.rvTrOriginal->setPlainText(QStringLiteral("Geändert"));
    f.rvTrOriginal->SetModified(true);
    f.BO_TR_RV_MODIFIED = true;
    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrCancel); });
    // Cancel makes the save return false, and the translation side is told once.
    EXPECT_FALSE(f.SaveTrTopicHelpText(false));
    EXPECT_EQ(tr->cleared, 1);

    answers->ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrYes); });
    EXPECT_TRUE(f.SaveTrTopicHelpText(false));
    EXPECT_FALSE(f.BO_TR_RV_MODIFIED);
    DataSet q(&dm->dbTr);
    q.SetCommandText(QStringLiteral("select * from TranslatedTopics where ID = 4"));
    q.Open();
    EXPECT_EQ(TextOf(q.FieldByName(u"RVTranslation").AsBytes()), QStringLiteral("Übersetzt"));
    EXPECT_EQ(q.FieldByName(u"RVOriginal").AsBytes(), original) << "the original is locked against editing";
    TPropertyStore props;
    LoadTranslationPropertyText(props, q.FieldByName(u"TranslationProperties").AsString());
    // Item 26 was blank before, so the save itself filled it in.
    EXPECT_FALSE(props.Get(26).isEmpty());
    EXPECT_EQ(ListRestorePoints(kxIni->CurrentTrProjectDataPath + QStringLiteral("/Restore Points/T4"), RestorePointKind::Topic).size(), 1);
    q.Close();
    // The datasets are closed before the connection that they read from.
    dm->dsTrT.Close();
    dm->dbTr.Close();
}

// Checks two limits: a translated popup is stored only while the popups tab is in front, and a
// sixth restore point pushes out the oldest of five.
TEST_F(PageSaveTest, TranslatedPopupsSaveOnlyFromTheirTabAndKeepTheirRestorePoints)
{
    TfrmMain &f = Window();
    const QString trFile = Dir() + QStringLiteral("/Übersetzung.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), trFile));
    QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dm->dbTr.Open(trFile);
    dm->dbTr.Execute(QStringLiteral("INSERT INTO TranslatedPopups (ID, TrLanguage, TranslatedTitle, RVTranslation) "
                                    "VALUES (6, 'Deutsch', 'Sechs', :T)"),
                     {{QStringLiteral("T"), CompressStream(Rvf(QStringLiteral("Alt")))}});
    dm->dsTrP.Close();
    dm->dsTrP.SetConnection(&dm->dbTr);
    dm->dsTrP.SetCommandText(QStringLiteral("select * from TranslatedPopups"));
    dm->dsTrP.Open();
    f.SetTranslationPages(std::make_unique<TranslationDouble>());
    PVirtualNode n = f.vtTrP->AddChild(nullptr);
    f.vtTrP->GetNodeData<TPageNodeData>(n)->TableID = 6;
    f.vtTrP->SetFocusedNode(n);
    kxIni->CurrentTrProjectDataPath = Dir() + QStringLiteral("/Translations/Deutsch");
    const QString folder = kxIni->CurrentTrProjectDataPath + QStringLiteral("/Restore Points/P6");
    // Fills the folder up to the limit of 5. The times set below run from 99 to 95 seconds ago, so
    // the file with stamp 1 is the oldest for certain.
    for (uint32_t i = 1; i <= 5; ++i) {
        const RestorePointWrite w = WriteRestorePoint(folder, RestorePointKind::Popup, 5, i, "old");
        QFile h(w.Written.first());
        ASSERT_TRUE(h.open(QIODevice::ReadWrite));
        h.setFileTime(QDateTime::currentDateTime().addSecs(-100 + int(i)), QFileDevice::FileModificationTime);
    }
    f.BO_SAVE_WITHOUT_ASKING = true;
    f.rvTrScroll->setPlainText(QStringLiteral("Neu übersetzt"));
    f.BO_TR_RV_MODIFIED = true;
    const auto stored = [] {
        DataSet q(&dm->dbTr);
        q.SetCommandText(QStringLiteral("select RVTranslation from TranslatedPopups where ID = 6"));
        q.Open();
        return TextOf(q.FieldByName(u"RVTranslation").AsBytes());
    };
    f.pcTrContents->setCurrentWidget(f.tsTrContents);
    // Returns true without storing anything: with another tab in front there is nothing to save
    // here, and that must not stop the caller.
    EXPECT_TRUE(f.SaveTrPopupHelpText(false));
    EXPECT_EQ(stored(), QStringLiteral("Alt")) << "not from the translated contents page";
    f.pcTrContents->setCurrentWidget(f.tsTrPopups);
    EXPECT_TRUE(f.SaveTrPopupHelpText(false));
    EXPECT_EQ(stored(), QStringLiteral("Neu übersetzt"));
    const QFileInfoList points = ListRestorePoints(folder, RestorePointKind::Popup);
    // Five points and the new one make six, and the limit of 5 set in Window() removes one.
    EXPECT_EQ(points.size(), 5);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/PS00000001.qvr"))) << "the oldest went";
    dm->dsTrP.Close();
    dm->dbTr.Close();
}

// On a real display (run under xvfb-run with QT_QPA_PLATFORM=xcb; QV_SAVE_SHOT names a
// screenshot to take while the question is up): the sample opens with its contents tree and
// first page, and typing and clicking another page brings up the real save question.
TEST_F(MainWindowTest, OnScreenTheSampleAsksBeforeLeavingAnEditedPage)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a display";
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::exists(sample));
    QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
    const QString copy = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(sample, copy));
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SetIni("IDE", "LastProject", copy);
    TfrmMain &f = Create();
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Waits for the tree and for a loaded page, since the project is opened while events run. The
    // limit is one minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.vtC->TotalCount() > 1 && f.I_V5_CURRENTLY_LOADED_TOPIC_ID > 0; }, 60000));
    f.SaveAllWithoutAsking = false;
    // The first entry is a heading: open the topic below it, then type into its text.
    PVirtualNode topic = f.vtC->GetNext(f.vtC->GetFirst());
    // A real mouse click at the node's place, so the focus change takes the same path as for a
    // user.
    QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(topic).center());
    ASSERT_EQ(f.vtC->FocusedNode(), topic);
    ASSERT_FALSE(f.pnlRvEdits->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.rvScroll->isVisible(); }, 60000));
    f.rvScroll->setFocus();
    QTest::keyClicks(f.rvScroll, QStringLiteral("Typed on screen. "));
    ASSERT_TRUE(f.BO_RV_MODIFIED);
    const int before = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;

    // The hook that answers dialogs for the other tests is taken out, so the real question
    // appears. It is kept to be put back after the click.
    const ModalHook saved = CurrentModalHook();
    SetModalHook({});
    bool asked = false;
    const QString shot = qEnvironmentVariable("QV_SAVE_SHOT");
    // Answered as soon as the question is up (the timer runs inside its modal loop).
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *question = qobject_cast<TfrmSave *>(QApplication::activeModalWidget());
        // No modal window yet, or a different one: leave and look again 20 ms later.
        if (!question || !question->isVisible())
            return;
        // Stopped before anything else, so that the question is answered once only.
        answer.stop();
        asked = true;
        if (!shot.isEmpty())
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        question->btnYes->click();
    });
    // Has to run before the click: the click does not return until the question is closed, and
    // only this timer can close it.
    answer.start();
    PVirtualNode other = f.vtC->GetNext(f.vtC->FocusedNode());
    ASSERT_TRUE(other);
    // The click goes to a position in the visible area, so the node has to be scrolled into it
    // first.
    f.vtC->ScrollIntoView(other);
    QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(other).center());
    SetModalHook(saved);
    EXPECT_TRUE(asked);
    EXPECT_NE(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, before);
    // The page left behind is read by the ID noted before the click. Its text begins with what was
    // typed, as the cursor stood at the start of the page.
    EXPECT_TRUE(TextOf(Stored(QStringLiteral("Topics"), QStringLiteral("RV"), before)).startsWith(QStringLiteral("Typed on screen.")));
}

} // namespace
