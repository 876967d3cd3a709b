// The edit commands of the page editors: the modified mark, the clipboard menu of the
// edit fields, the Edit and Format menus, find set-up, Convert to Unicode, protection,
// tables and spell-checking all popups.

#include "common/TntRwEdit.h"
#include "tools/qv_Find.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVStream.h"
#include "platform/tree/VirtualTree.h"
#include "EditorCommandsFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Typing goes into rvNonscroll both times. With rvScroll read-only the page flag must stay down;
// once rvScroll is writable, the same kind of change must raise BO_RV_MODIFIED and also rvScroll's
// own Modified, so the mark of one region is carried over to the other.
TEST_F(EditorCommandsTest, AChangeInEitherRegionMarksTheScrollingRegion)
{
    TfrmMain &f = Ready();
    f.rvScroll->setReadOnly(true);
    f.rvNonscroll->InsertText(QStringLiteral("a"));
    EXPECT_FALSE(f.BO_RV_MODIFIED) << "nothing while the scrolling region is read-only";
    f.rvScroll->setReadOnly(false);
    // Cleared first, because nothing is typed into rvScroll itself: a mark found on it afterwards
    // comes from the insertion into rvNonscroll.
    f.rvScroll->SetModified(false);
    f.rvNonscroll->InsertText(QStringLiteral("b"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_TRUE(f.rvScroll->Modified());

    // A resized control marks the page through the window's resize handler.
    RVDocument doc(f.rvScroll->StylePtr());
    // The document takes the control over through std::move, so from here on it is reached as item
    // 0 of the editor and not through this pointer.
    auto marker = std::make_unique<RVControl>(QStringLiteral("TCondition"));
    marker->SetProperty(QStringLiteral("Width"), qlonglong(40));
    doc.AddControl(QStringLiteral("Condition"), std::move(marker), 0);
    f.rvScroll->LoadDocument(doc);
    // Cleared after the load, so that the checks below measure the resizing alone.
    f.BO_RV_MODIFIED = false;
    // Asking for the size the control already has, width 40 and its present height, returns false
    // and leaves the page unmarked. Going to 60 by 18 is a real change: it returns true and marks
    // the page.
    EXPECT_FALSE(f.rvScroll->ResizeControl(0, 40, f.rvScroll->GetItemControl(0)->Size().height()));
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_TRUE(f.rvScroll->ResizeControl(0, 60, 18));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

TEST_F(EditorCommandsTest, EnteringAnEditorMakesItTheActiveOne)
{
    TfrmMain &f = Ready();
    // The handler is called directly, so no real focus change is needed. The active editor, the
    // control panel's default control and the ruler have to move together; if one stayed behind,
    // it would work on the other region.
    f.RvScrollEnter(f.rvNonscroll);
    EXPECT_EQ(f.ActiveEditor, f.rvNonscroll);
    EXPECT_EQ(f.RVAControlPanel1.DefaultControl(), f.rvNonscroll);
    EXPECT_EQ(f.RVRuler1->Editor(), f.rvNonscroll);
    EXPECT_TRUE(f.Action(QStringLiteral("mnuEditFind"))->isEnabled());
    f.rvScrollClick();
    EXPECT_EQ(f.ActiveEditor, f.rvScroll);
}

TEST_F(EditorCommandsTest, ConvertToUnicodeMarksStylesAndThePage)
{
    TfrmMain &f = Ready();
    f.rvScroll->InsertText(QStringLiteral("text"));
    // The insertion has already marked the page, so the flag is lowered to let the conversion
    // raise it by itself.
    f.BO_RV_MODIFIED = false;
    f.mnuConvertToUnicodeClick();
    for (RichViewEdit *ed : {f.rvScroll, f.rvNonscroll})
        for (int i = 0; i < ed->Style().TextStyles.Count(); ++i)
            EXPECT_TRUE(ed->Style().TextStyles[i].Unicode) << i;
    // The insertion gave the editor something to undo. A real conversion drops that history, while
    // the text and the mark of a changed page must come through.
    EXPECT_FALSE(f.rvScroll->document()->isUndoAvailable());
    EXPECT_TRUE(f.rvScroll->Modified());
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Topic converted to Unicode"));
    EXPECT_EQ(f.rvScroll->GetItemText(0), QStringLiteral("text"));
}

// The XML tab converts on every click: a page already in Unicode is only marked, and both
// editors keep what they can undo; one style not yet Unicode converts the page as before.
TEST_F(EditorCommandsTest, ConvertToUnicodeOfAUnicodePageKeepsTheUndoHistory)
{
    TfrmMain &f = Ready();
    // This first click does the real conversion. The typing follows it, since a conversion empties
    // the undo history and would leave nothing for the second click to preserve.
    f.mnuConvertToUnicodeClick();
    f.rvNonscroll->InsertText(QStringLiteral("head"));
    f.rvScroll->InsertText(QStringLiteral("text"));
    f.rvScroll->SetModified(false);
    f.BO_RV_MODIFIED = false;
    // Emptied so that the message checked below can come from the second click and not from the
    // first.
    f.labStatus->clear();
    f.mnuConvertToUnicodeClick();
    EXPECT_TRUE(f.rvNonscroll->document()->isUndoAvailable());
    EXPECT_TRUE(f.rvScroll->document()->isUndoAvailable());
    EXPECT_TRUE(f.rvScroll->Modified());
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_EQ(f.labStatus->text(), QStringLiteral("Topic converted to Unicode"));
    // Undo has to work as well as be offered: taking back the insertion must remove "text" from
    // the page.
    f.rvScroll->Undo();
    EXPECT_FALSE(f.rvScroll->GetDocument().GetPlainText().contains(QStringLiteral("text")));

    // One style that is not Unicode, added through rvScroll, is enough to make the next click a
    // real conversion. It is expected to cover the page as a whole, which is why rvNonscroll loses
    // its undo history too.
    RVTextStyle added;
    added.Unicode = false;
    f.rvScroll->Style().TextStyles.Add(added);
    f.rvScroll->InsertText(QStringLiteral("again"));
    f.mnuConvertToUnicodeClick();
    EXPECT_FALSE(f.rvNonscroll->document()->isUndoAvailable());
    EXPECT_FALSE(f.rvScroll->document()->isUndoAvailable());
    for (RichViewEdit *ed : {f.rvScroll, f.rvNonscroll})
        for (int i = 0; i < ed->Style().TextStyles.Count(); ++i)
            EXPECT_TRUE(ed->Style().TextStyles[i].Unicode) << i;
}

TEST_F(EditorCommandsTest, EditMenuFollowsTheLeftTab)
{
    TfrmMain &f = Ready();
    f.pcLeft->setCurrentWidget(f.tsP);
    // The handler is run after each change of tab and before the actions are read, because
    // captions, visibility and enabling are what it is expected to bring up to date.
    f.mnuEditClick();
    EXPECT_EQ(f.Action(QStringLiteral("mnuEditDeleteTopic"))->text(), QStringLiteral("Delete Popup"));
    EXPECT_EQ(f.Action(QStringLiteral("mnuAddTopicHeading"))->text(), QStringLiteral("Add a new Popup"));
    EXPECT_TRUE(Visible(f, "mnuConverttoaTopic"));
    EXPECT_TRUE(Visible(f, "popConvertAllPopupsToTopics"));
    f.pcLeft->setCurrentWidget(f.tsC);
    f.mnuEditClick();
    EXPECT_EQ(f.Action(QStringLiteral("mnuEditDeleteTopic"))->text(), QStringLiteral("Delete Topic/Heading"));
    EXPECT_EQ(f.Action(QStringLiteral("mnuAddTopicHeading"))->text(), QStringLiteral("Add a Topic/Heading"));
    EXPECT_FALSE(Visible(f, "mnuConverttoaTopic"));
    // The left tab is still tsC, where deleting was on offer a moment ago; showing the index in
    // the main tabs must switch the delete action off all the same.
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    f.mnuEditClick();
    EXPECT_FALSE(f.Action(QStringLiteral("mnuEditDeleteTopic"))->isEnabled());
}

TEST_F(EditorCommandsTest, FindAndReplacePrepareTheSharedFindWindow)
{
    TfrmMain &f = Ready();
    f.pcLeft->setCurrentWidget(f.tsP);
    f.btnRvFindClick();
    // Both commands are checked on this one window. The reference stays in use after
    // btnReplaceClick, so what Find set up must be changed over by Replace and not left standing.
    TfrmFind &find = *f.frmFind;
    EXPECT_TRUE(find.isVisible());
    EXPECT_EQ(find.SearchTree, f.vtP);
    // isVisibleTo asks about the widget's own state relative to the window, so the answer does not
    // depend on the window being on the screen.
    EXPECT_FALSE(find.pnlReplace->isVisibleTo(&find));
    EXPECT_FALSE(find.btnReplaceAll->isVisibleTo(&find));
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
    const int findHeight = find.height();
    EXPECT_EQ(find.ScrollEditor, f.rvScroll);
    EXPECT_EQ(find.NonscrollEditor, f.rvNonscroll);
    // Imitates a search that was cancelled earlier. Opening the window again must lower the flag,
    // or the new search would start out as cancelled.
    find.SearchCancelled = true;
    f.pcLeft->setCurrentWidget(f.tsC);
    f.btnReplaceClick();
    EXPECT_TRUE(find.pnlReplace->isVisibleTo(&find));
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Replace"));
    // The replace row pushes the options down; the window holds them.
    EXPECT_GT(find.grpDirection->y(), find.pnlReplace->y());
    EXPECT_GE(find.height(), findHeight);
    EXPECT_GE(find.height(), find.minimumSizeHint().height());
    EXPECT_EQ(find.btnReplaceAll->text(), QStringLiteral("Replace &All"));
    EXPECT_EQ(find.SearchTree, f.vtC);
    EXPECT_FALSE(find.SearchCancelled);
    find.hide();
}

TEST_F(EditorCommandsTest, ClearProtectionClearsTheStyleAndRefusesAnImage)
{
    TfrmMain &f = Ready();
    RVStyle &st = f.rvScroll->Style();
    // Two protection bits are joined here so that the final check for 0 shows that both are
    // cleared, not just one of them.
    st.TextStyles[0].Protection = rvprModifyProtect | rvprDeleteProtect;
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("guarded"), 0, 0);
    doc.AddPicture(QStringLiteral("pic"), RVPicture::FromImage(QImage(8, 8, QImage::Format_RGB32)), -1);
    f.rvScroll->LoadDocument(doc);
    // Item 1 is the picture. It has no text style to clear, so the command is expected to fail
    // with a logged exception and to leave style 0 alone.
    f.rvScroll->SetCaret(1, 1);
    qv::test::LogCapture log;
    f.mnuClearProtectionSettingsClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("EXCEPTION: mnuClearProtectionSettingsClick exception: ")));
    EXPECT_EQ(st.TextStyles[0].Protection, rvprModifyProtect | rvprDeleteProtect) << "an image changes nothing";
    // Offset 3 lies inside "guarded", item 0, which uses text style 0. The protection belongs to
    // the style and not to the item, so clearing it shows in the style table that st refers to.
    f.rvScroll->SetCaret(0, 3);
    f.mnuClearProtectionSettingsClick();
    EXPECT_EQ(st.TextStyles[0].Protection, 0);
}

TEST_F(EditorCommandsTest, InsertTableWithTheFocusOnTheTreeGoesIntoTheScrollingRegion)
{
    TfrmMain &f = Ready();
    // With the focus on the tree neither editor has it, so the command must choose its target by
    // another rule.
    f.vtC->setFocus();
    AnswererScope answerer;
    // The answer is scripted before the command runs, as the modal dialog would otherwise wait for
    // a user. The function sets two rows and returns mrOk as if OK had been pressed.
    answerer->ExpectDialog(QStringLiteral("TRVInsertTableForm"), [](QDialog &d) {
        static_cast<TRVInsertTableForm &>(d).seRows->setValue(2);
        return int(mrOk);
    });
    f.mnuTableInsertTableClick();
    // The scan leaves open at which item number the table lands; it is enough that the scrolling
    // region has one and the other region has none.
    bool table = false;
    for (int i = 0; i < f.rvScroll->ItemCount(); ++i)
        table = table || f.rvScroll->GetItemStyle(i) == rvsTable;
    EXPECT_TRUE(table);
    for (int i = 0; i < f.rvNonscroll->ItemCount(); ++i)
        EXPECT_NE(f.rvNonscroll->GetItemStyle(i), rvsTable);
}

TEST_F(EditorCommandsTest, HorizontalLineCommandReadsAndWritesTheLineAtTheCaret)
{
    TfrmMain &f = Ready();
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("text"), 0, 0);
    doc.AddBreak(0, RVBreakInfo{3, 0x0000FF, 0});
    f.rvScroll->LoadDocument(doc);
    f.rvScroll->SetCaret(0, 1);
    f.mnuFormatClick();
    EXPECT_FALSE(f.Action(QStringLiteral("mnuFormatLine"))->isEnabled());
    f.rvScroll->SetCaret(1, 0);
    f.mnuFormatClick();
    EXPECT_TRUE(f.Action(QStringLiteral("mnuFormatLine"))->isEnabled());
    THorizontalLineDialogValues seen;
    // Stands in for the dialog: it first copies the values it was given, which shows what the
    // command read from the line, and then changes them, which shows what the command writes back.
    f.ShowHorizontalLineDialog = [&](THorizontalLineDialogValues &v) {
        seen = v;
        v.Color = 0x00FF00;
        v.WidthIndex = 5;
        return int(mrOk);
    };
    f.mnuFormatLineClick();
    EXPECT_EQ(seen.Color, 0x0000FF);
    // The index is one less than the width: the line of width 3 arrives as index 2, and index 5
    // sent back makes it 6 wide.
    EXPECT_EQ(seen.WidthIndex, 2);
    RVBreakInfo info;
    QString tag;
    ASSERT_TRUE(f.rvScroll->GetBreakInfo(1, info, tag));
    EXPECT_EQ(info.Width, 6);
    EXPECT_EQ(info.Color, 0x00FF00);
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    // Without a width chosen the line keeps its width.
    f.ShowHorizontalLineDialog = [](THorizontalLineDialogValues &v) {
        // By the rule above, index -1 would give a width of 0. It has to be treated apart, so the
        // 6 written by the previous call stays.
        v.WidthIndex = -1;
        return int(mrOk);
    };
    f.mnuFormatLineClick();
    ASSERT_TRUE(f.rvScroll->GetBreakInfo(1, info, tag));
    EXPECT_EQ(info.Width, 6);
}

TEST_F(EditorCommandsTest, ClipboardMenuActsOnTheFocusedEditField)
{
    TfrmMain &f = Ready();
    // The panel is the field's parent and deletes it, so the test does not.
    auto *edit = new TTntRwEdit(f.pnlBottom);
    edit->setText(QStringLiteral("frame name"));
    edit->show();
    edit->selectAll();
    edit->setFocus();
    // Emptied so that the text found on it next must come from the copy. The steps then build on
    // each other: cut empties the field, and paste brings back what cut put on the clipboard.
    QApplication::clipboard()->clear();
    qv::test::LogCapture copyLog;
    f.mnuPCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("frame name")) << copyLog.Lines().join(u'\n').toStdString();
    f.mnuPCutClick();
    EXPECT_EQ(edit->text(), QString());
    f.mnuPPasteClick();
    EXPECT_EQ(edit->text(), QStringLiteral("frame name"));

    auto *combo = new QComboBox(f.pnlBottom);
    combo->addItem(QStringLiteral("rev 1"));
    combo->show();
    // A combo box has the focus but is not an edit field. Cut must log an exception and leave its
    // text, while Select All must fail silently.
    combo->setFocus();
    qv::test::LogCapture log;
    f.mnuPCutClick();
    EXPECT_TRUE(log.Contains(QStringLiteral("mnuPCutClick exception: ")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("rev 1"));
    log.Clear();
    f.mnuPSelectAllClick();
    EXPECT_TRUE(log.Lines().isEmpty()) << "Select All ignores its errors";
}

// Records the pages it checks and cancels after a number of them.
class FakeChecker : public TSpellCheckerHook {
public:
    explicit FakeChecker(int cancelAfter) : m_cancelAfter(cancelAfter) {}
    // Turns true once the limit is reached. With a limit of 1 it is false before the first page
    // and true after it; with 100 and three popups it stays false.
    bool UserCancelled() const override { return int(Checked.size()) >= m_cancelAfter; }
    void CheckRichViewEdit(RichViewEdit &editor, int checkMode) override
    {
        Checked.push_back(editor.GetDocument().GetPlainText().trimmed());
        Modes.push_back(checkMode);
        // EndMessage belongs to the hook and is set by the caller between pages, so its value has
        // to be copied at each call to be checked later.
        EndMessages.push_back(EndMessage);
    }
    std::vector<QString> Checked;
    std::vector<int> Modes;
    std::vector<TEndMessage> EndMessages;

private:
    int m_cancelAfter;
};

// Replaces the contents of Popups by rows with the IDs 1 to count, each with its text saved as
// compressed RVF. The tree is loaded last so that it shows the new rows and not the deleted ones.
void AddPopups(TfrmMain &f, int count)
{
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    for (int i = 1; i <= count; ++i) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        doc.AddNL(QStringLiteral("Popup %1").arg(i), 0, 0);
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, RV) VALUES (:I, :T, :R)"),
                       {{QStringLiteral("I"), i},
                        {QStringLiteral("T"), QStringLiteral("P%1").arg(i)},
                        {QStringLiteral("R"), f.CompressStream(RVStream::SaveRVF(doc))}});
    }
    f.LoadVPopupsTree();
}

TEST_F(EditorCommandsTest, AllPopupsChecksEachPopupUntilTheAuthorCancels)
{
    TfrmMain &f = Ready();
    AddPopups(f, 3);
    FakeChecker all(100);
    // The window keeps a plain pointer to this local object, so the pointer is moved on to the
    // next checker and set to nullptr before the test ends.
    f.PopupSpellChecker = &all;
    f.AllPopups1Click();
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsP);
    EXPECT_EQ(all.Checked, (std::vector<QString>{QStringLiteral("Popup 1"), QStringLiteral("Popup 2"), QStringLiteral("Popup 3")}));
    EXPECT_EQ(all.Modes, (std::vector<int>{2, 2, 2}));
    // The closing message is held back for the popups before the last, so that a run over three
    // popups ends with one message and not three.
    EXPECT_EQ(all.EndMessages, (std::vector<TSpellCheckerHook::TEndMessage>{
                                   TSpellCheckerHook::emNever, TSpellCheckerHook::emNever, TSpellCheckerHook::emExceptCancel}));
    EXPECT_EQ(all.EndMessage, TSpellCheckerHook::emExceptCancel);

    FakeChecker cancelling(1);
    f.PopupSpellChecker = &cancelling;
    f.AllPopups1Click();
    EXPECT_EQ(cancelling.Checked.size(), 1u);
    // The run stops after popup 1, which is not the last one and so was checked with the message
    // held back. The normal setting must be restored on this early way out too.
    EXPECT_EQ(cancelling.EndMessage, TSpellCheckerHook::emExceptCancel);
    f.PopupSpellChecker = nullptr;
}

} // namespace
