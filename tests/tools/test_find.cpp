// The find window on a double of the main window: a tree of five pages whose texts live in
// a map, loaded into two editors and stored back by Save All.

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/zelButtonPanel.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/ProfileIni.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_Find.h"
#include "tools/qv_FindHost.h"
#include "tools/qv_FindStored.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

using namespace qv;
using qv::test::AnswererScope;

namespace {

// Drives the find window through its click handlers against an in-memory host and checks both what
// the editors show and what gets stored. A test fills the page tree, opens a page, calls FormShow,
// sets options and texts, then clicks; the window walks the tree by asking the host to load and
// save pages, and the host logs loads in Visits and stores in Saved. Page texts live in the host's
// map, so a replacement made in an editor reaches them only through SaveAll. The stored-text tests
// at the end run the replacement that needs no editor beside the window's own and compare the
// saved bytes.
struct Page {
    QString Header, Body;
    bool ReadOnly = false;
    // A heading or external page: the loader hides the editors and leaves them as they were.
    bool NoText = false;
};

// A page's text exists twice here: the stored version in Pages and the loaded one in the two
// editors. LoadFocusedPage copies from the map to the editors and SaveAll copies back under
// whatever id Loaded holds. After a page with NoText is loaded, the editors therefore hold one
// page's text while Loaded names another, which is the state two of the tests depend on.
class FakeHost : public TFindHost {
public:
    FakeHost()
    {
        auto *layout = new QVBoxLayout(&Panel);
        Nonscroll = new RichViewEdit(&Panel);
        Scroll = new RichViewEdit(&Panel);
        layout->addWidget(Nonscroll);
        layout->addWidget(Scroll);
        Tree = new VirtualTree(&Panel);
        Tree->SetNodeDataType<TPageNodeData>();
    }
    // The node carries only the id; the texts go into the map. Adding an id again overwrites its
    // texts but still makes a second node. Ids must not be 0, because IdOf and Loaded use 0 for no
    // page.
    PVirtualNode Add(int id, const Page &page, PVirtualNode parent = nullptr)
    {
        PVirtualNode n = Tree->AddChild(parent);
        Tree->GetNodeData<TPageNodeData>(n)->TableID = id;
        Pages[id] = page;
        return n;
    }
    int IdOf(PVirtualNode n) { return n ? Tree->GetNodeData<TPageNodeData>(n)->TableID : 0; }
    // Passes reload as true, so the page is read from the map again even if Loaded already names
    // it. This load is logged too, so a test that checks Visits either clears the list afterwards
    // or counts this first entry.
    void Open(PVirtualNode n)
    {
        Tree->SetFocusedNode(n);
        LoadFocusedPage(Tree, true);
    }

    bool TranslationMode() override { return false; }
    bool StringsPageShown() override { return false; }
    VirtualTree *ModeTree() override { return Tree; }
    void LoadFocusedPage(VirtualTree *tree, bool reload) override
    {
        const int id = IdOf(tree->FocusedNode());
        // Without a forced reload, focusing the page that is already open does nothing: edits and
        // selection in the editors survive and no visit is logged.
        if (id == Loaded && !reload)
            return;
        Loaded = id;
        Visits.push_back(id);
        // The lookup creates an empty page for an id that was not added, including 0 for a tree
        // without a focused node.
        const Page &p = Pages[id];
        Nonscroll->setVisible(!p.NoText);
        Scroll->setVisible(!p.NoText);
        if (!p.NoText) {
            Nonscroll->LoadText(p.Header, 0, 0);
            Scroll->LoadText(p.Body, 0, 0);
        }
        // Runs for a page with NoText as well, so editors that were read-only become writable
        // again while they still hold the earlier page's text. Clearing the modified state means
        // that a page merely visited is not stored by the next SaveAll, and clearing the undo
        // history keeps Undo from going back past the load.
        for (RichViewEdit *e : {Nonscroll, Scroll}) {
            e->setReadOnly(p.ReadOnly);
            e->SetModified(false);
            e->ClearUndo();
        }
        Marked = false;
    }
    void SaveAll() override
    {
        // Stores only when a page is open and something changed, so Saved lists real stores and
        // not calls. Marked covers changes reported through MarkOpenPageModified, which count even
        // if neither editor says it is modified.
        if (!Loaded || !(Marked || Scroll->Modified() || Nonscroll->Modified()))
            return;
        // Throws before the map or the flags are touched, so the stored page stays whole and the
        // open one still counts as changed.
        if (FailSaveOf == Loaded)
            throw std::runtime_error("disk full");
        Pages[Loaded].Header = Nonscroll->GetPlainText();
        Pages[Loaded].Body = Scroll->GetPlainText();
        Saved.push_back(Loaded);
        Marked = false;
        Scroll->SetModified(false);
        Nonscroll->SetModified(false);
    }
    void MarkOpenPageModified() override { Marked = true; }
    void EndWalk() override { ++Ended; }
    // The page lists, connections and translation grids answer with nothing, and both mode queries
    // say false, so the window works on the page tree alone.
    void ShowPageList(PageList) override {}
    bool MakePageCurrent(PageList, int) override { return false; }
    void LoadPageOfList(PageList) override {}
    Connection *ProjectConnection() override { return nullptr; }
    Connection *TranslationConnection() override { return nullptr; }
    QString TrLanguage() override { return {}; }
    VirtualTree *StringsGrid(bool) override { return nullptr; }
    QString StringsGridText(bool, VirtualNode *, int) override { return {}; }

    // Parent of both editors and the tree, which Qt deletes along with it; the raw pointers below
    // own nothing.
    QWidget Panel;
    RichViewEdit *Nonscroll, *Scroll;
    VirtualTree *Tree;
    std::map<int, Page> Pages;
    // Zero means no page is open in Loaded and that no save fails in FailSaveOf.
    int Loaded = 0, Ended = 0, FailSaveOf = 0;
    bool Marked = false;
    // Ids in the order of the calls, with repeats kept: a page loaded or stored twice appears
    // twice.
    std::vector<int> Visits, Saved;
};

class FindTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        InstallEditorAdaptations();
        // The expected message texts are compared in English, so the language is fixed before the
        // window is built.
        LoadUILanguage(QStringLiteral("English"));
        find = std::make_unique<TfrmFind>(nullptr, &host);
        find->ScrollEditor = host.Scroll;
        find->NonscrollEditor = host.Nonscroll;
        find->SearchTree = host.Tree;
    }
    // Five top-level pages, page 2 with a collapsed child 6: order 1 2 6 3 4 5.
    std::vector<PVirtualNode> FivePages(const QString &body3 = QStringLiteral("x x"))
    {
        std::vector<PVirtualNode> n;
        n.push_back(host.Add(1, {QString(), QStringLiteral("x one")}));
        n.push_back(host.Add(2, {QString(), QStringLiteral("two")}));
        // Page 6 is left out of the returned vector, so the indexes follow the top-level pages:
        // n[2] is page 3 and n[3] is page 4.
        host.Add(6, {QString(), QStringLiteral("x 6")}, n.back());
        n.push_back(host.Add(3, {QString(), body3}));
        n.push_back(host.Add(4, {QString(), QStringLiteral("four")}));
        n.push_back(host.Add(5, {QString(), QStringLiteral("x x five")}));
        return n;
    }
    // Must stay declared before the window. Members are destroyed in reverse order, so the window
    // goes first, while the host it points to still exists.
    FakeHost host;
    std::unique_ptr<TfrmFind> find;
};

TEST_F(FindTest, JustTheCurrentTopicNeverLeavesThePageAndHeaderMatchesComeFirst)
{
    PVirtualNode a = host.Add(1, {QStringLiteral("cat header"), QStringLiteral("a cat")});
    host.Add(2, {QString(), QStringLiteral("cat elsewhere")});
    host.Open(a);
    find->FormShow();
    find->fldFind->setText(QStringLiteral("cat"));
    EXPECT_TRUE(find->btnFindNext->isEnabled());
    EXPECT_TRUE(find->xbxJustCurrentTopic->isChecked()) << "the default";

    find->btnFindNextClick();
    EXPECT_TRUE(find->MatchInNonscroll) << "the header first";
    EXPECT_EQ(host.Nonscroll->GetSelText(), QStringLiteral("cat"));
    find->btnFindNextClick();
    EXPECT_FALSE(find->MatchInNonscroll);
    EXPECT_EQ(host.Scroll->GetSelText(), QStringLiteral("cat"));
    {
        // Both matches have been shown by now, so the third click ends with the finished message.
        // A search without a single match gets the other message, as the end of this test checks.
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("Quorvane has finished searching."), IDOK, QStringLiteral("Information"));
        find->btnFindNextClick();
        EXPECT_EQ(answers->Seen().back().text, QStringLiteral("Quorvane has finished searching."));
    }
    EXPECT_EQ(host.Visits, std::vector<int>{1}) << "never left the page";

    // Nothing found since the window was shown.
    find->FormShow();
    find->fldFind->setText(QStringLiteral("dog"));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The search item was not found."), IDOK);
    find->btnFindNextClick();
}

TEST_F(FindTest, UpWalksInReverseDepthFirstOrderAndStopsAtTheFirstNode)
{
    // Going up from page 4 the order is 3, 6, 2, 1. Page 2 has no x, so it is loaded and passed
    // over within one click, which is why Visits has four entries although matches turn up on
    // three pages.
    auto n = FivePages();
    host.Open(n[3]); // page 4
    host.Visits.clear();
    find->FormShow();
    find->xbxJustCurrentTopic->setChecked(false);
    find->rbtnUp->setChecked(true);
    find->fldFind->setText(QStringLiteral("x"));

    find->btnFindNextClick();
    EXPECT_EQ(host.Loaded, 3);
    EXPECT_EQ(host.Scroll->GetSelText(), QStringLiteral("x"));
    int start = 0, length = 0;
    host.Scroll->GetLinearSelection(start, length);
    EXPECT_EQ(start, 0) << "a new page is searched from its start";
    // Up reverses only the order of the pages. Inside page 3 the text "x x" is still searched
    // forward, from offset 0 to offset 2.
    find->btnFindNextClick();
    host.Scroll->GetLinearSelection(start, length);
    EXPECT_EQ(start, 2);
    find->btnFindNextClick();
    EXPECT_EQ(host.Loaded, 6) << "the collapsed child comes before its heading";
    find->btnFindNextClick();
    EXPECT_EQ(host.Loaded, 1);
    EXPECT_EQ(host.Visits, (std::vector<int>{3, 6, 2, 1}));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Quorvane has finished searching."), IDOK);
    find->btnFindNextClick();
    EXPECT_EQ(host.Loaded, 1) << "no wrap to the last page";
}

// A page without text of its own hides its editors, which still hold the page before: Find
// Next finds nothing there and goes on.
TEST_F(FindTest, FindNextFindsNothingInTheHiddenEditorsOfAPageWithoutText)
{
    PVirtualNode a = host.Add(1, {QString(), QStringLiteral("a cat")});
    host.Add(2, {QString(), QStringLiteral("heading"), false, true});
    host.Add(3, {QString(), QStringLiteral("dog")});
    host.Open(a);
    // Offset 5 is the end of "a cat", so the match on the starting page is already behind the
    // caret. A hit could then come only from the same text left in the editors while page 2 is
    // open.
    host.Scroll->SetLinearCaretPos(5); // after the match
    find->FormShow();
    find->xbxJustCurrentTopic->setChecked(false);
    find->fldFind->setText(QStringLiteral("cat"));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The search item was not found."), IDOK);
    find->btnFindNextClick();
    EXPECT_EQ(host.Loaded, 3);
    EXPECT_EQ(host.Visits, (std::vector<int>{1, 2, 3}));
}

TEST_F(FindTest, ReplaceAllDownFromTheMiddleOfAPageProcessesItTwiceAndSavesOnlyChangedPages)
{
    auto n = FivePages(QStringLiteral("x before | x x after"));
    host.Open(n[2]); // page 3
    host.Visits.clear();
    host.Scroll->SetLinearCaretPos(9); // after "x before "
    find->FormShow();
    find->xbxJustCurrentTopic->setChecked(false);
    find->fldFind->setText(QStringLiteral("x"));
    find->fldReplace->setText(QStringLiteral("yy"));
    // Shown for real, so that the visibility check at the end proves that the run closed the
    // window.
    find->show();
    AnswererScope answers;
    // The pass from the caret replaces the two matches after the bar, the second pass over page 3
    // the one before the caret, and page 5 gives two more: 2 + 1 + 2 = 5.
    answers->ExpectBox(QStringLiteral("has made 5 replacements."), IDOK);
    find->btnReplaceAllClick();
    EXPECT_EQ(host.Pages[3].Body, QStringLiteral("yy before | yy yy after")) << "the rest of page 3 the second time";
    EXPECT_EQ(host.Pages[1].Body, QStringLiteral("x one")) << "pages before the start are not visited";
    EXPECT_EQ(host.Pages[6].Body, QStringLiteral("x 6"));
    EXPECT_EQ(host.Pages[5].Body, QStringLiteral("yy yy five"));
    EXPECT_EQ(std::count(host.Visits.begin(), host.Visits.end(), 1), 0);
    // Page 3 appears twice in a row because each of its two passes changed something and was
    // stored before the walk moved on to page 5.
    EXPECT_EQ(host.Saved, (std::vector<int>{3, 3, 5})) << "page 4 held nothing and is not stored";
    EXPECT_EQ(host.Loaded, 3) << "back on the starting page";
    EXPECT_FALSE(find->isVisible());
    EXPECT_EQ(host.Ended, 1);
}

TEST_F(FindTest, ReplaceAllUpEndsWithAReplacementThatHoldsTheTextAndLeavesReadOnlyPages)
{
    PVirtualNode a = host.Add(1, {QString(), QStringLiteral("a b a")});
    PVirtualNode b = host.Add(2, {QString(), QStringLiteral("ba"), true});
    PVirtualNode c = host.Add(3, {QString(), QStringLiteral("xa")});
    (void)a;
    (void)b;
    host.Open(c);
    // Offset 2 is the end of "xa", so the run starts behind the only match on the page.
    host.Scroll->SetLinearCaretPos(2);
    find->FormShow();
    find->xbxJustCurrentTopic->setChecked(false);
    find->rbtnUp->setChecked(true);
    find->fldFind->setText(QStringLiteral("a"));
    find->fldReplace->setText(QStringLiteral("aa"));
    AnswererScope answers;
    // One match in "xa" and two in "a b a" make three. Had the second pass searched the inserted
    // "aa" again, the count would be higher and page 3 would keep growing.
    answers->ExpectBox(QStringLiteral("has made 3 replacements."), IDOK);
    find->btnReplaceAllClick();
    EXPECT_EQ(host.Pages[3].Body, QStringLiteral("xaa")) << "the second pass over the first page leaves what it put in";
    EXPECT_EQ(host.Pages[2].Body, QStringLiteral("ba")) << "a read-only page keeps its text";
    EXPECT_EQ(host.Pages[1].Body, QStringLiteral("aa b aa"));
}

// A read-only page with a match, then a page without text of its own (its editors hidden,
// still holding the page before, and writable again): nothing of the page before is replaced
// and stored under the second page.
TEST_F(FindTest, ReplaceAllLeavesTheHiddenEditorsOfAPageWithoutText)
{
    PVirtualNode a = host.Add(1, {QString(), QStringLiteral("start")});
    host.Add(2, {QString(), QStringLiteral("a cat"), true});
    // When this page is opened, the editors still hold "a cat" from page 2 but are no longer
    // read-only. A replacement made now would be stored by SaveAll under id 3 and overwrite
    // "heading".
    host.Add(3, {QString(), QStringLiteral("heading"), false, true});
    host.Add(4, {QString(), QStringLiteral("one cat")});
    host.Open(a);
    find->FormShow();
    find->xbxJustCurrentTopic->setChecked(false);
    find->fldFind->setText(QStringLiteral("cat"));
    find->fldReplace->setText(QStringLiteral("dog"));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("has made 1 replacement."), IDOK);
    find->btnReplaceAllClick();
    EXPECT_EQ(host.Pages[3].Body, QStringLiteral("heading"));
    EXPECT_EQ(host.Pages[2].Body, QStringLiteral("a cat"));
    EXPECT_EQ(host.Pages[4].Body, QStringLiteral("one dog"));
    EXPECT_EQ(host.Saved, (std::vector<int>{4}));
}

// The replacement field is never filled, so each match is deleted. The count of 3 covers both
// editors: one match in the header and two in the body.
TEST_F(FindTest, ReplaceAllInTheCurrentTopicIsOneUndoStepAndAnEmptyTextRemoves)
{
    PVirtualNode a = host.Add(1, {QStringLiteral("the cat"), QStringLiteral("cat and cat")});
    host.Open(a);
    find->FormShow();
    find->fldFind->setText(QStringLiteral("cat"));
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("has made 3 replacements."), IDOK);
        find->btnReplaceAllClick();
    }
    EXPECT_EQ(host.Scroll->GetPlainText(), QStringLiteral(" and "));
    EXPECT_EQ(host.Nonscroll->GetPlainText(), QStringLiteral("the "));
    EXPECT_TRUE(host.Saved.empty()) << "nothing is saved in the current topic";
    // A single Undo brings back both body matches and leaves nothing more to undo, so the
    // replacements were grouped. The header has its own history and needs its own Undo.
    host.Scroll->Undo();
    EXPECT_EQ(host.Scroll->GetPlainText(), QStringLiteral("cat and cat"));
    EXPECT_FALSE(host.Scroll->document()->isUndoAvailable());
    host.Nonscroll->Undo();
    EXPECT_EQ(host.Nonscroll->GetPlainText(), QStringLiteral("the cat"));
}

TEST_F(FindTest, ReplaceTakesTheSelectionAndMovesOn)
{
    PVirtualNode a = host.Add(1, {QString(), QStringLiteral("cat cat")});
    host.Open(a);
    find->FormShow();
    find->fldFind->setText(QStringLiteral("cat"));
    find->fldReplace->setText(QStringLiteral("dog"));
    find->btnReplaceClick(); // nothing selected: finds the first
    EXPECT_EQ(host.Scroll->GetPlainText(), QStringLiteral("cat cat"));
    // The selection left by the first click is the match itself, so this click replaces it and
    // then selects the next match. Replacing thus takes one click to find and one for each change.
    find->btnReplaceClick();
    EXPECT_EQ(host.Scroll->GetPlainText(), QStringLiteral("dog cat"));
    EXPECT_EQ(host.Scroll->GetSelText(), QStringLiteral("cat"));
}

TEST_F(FindTest, AFailedSaveMidWalkStopsTheRunWithPagesWholeOrUntouched)
{
    auto n = FivePages();
    host.Open(n[2]);
    // Page 3 is stored before the walk gets to page 5, whose save throws. What was stored earlier
    // stays changed, and no answer is scripted because no message box should appear.
    host.FailSaveOf = 5;
    find->FormShow();
    find->xbxJustCurrentTopic->setChecked(false);
    find->fldFind->setText(QStringLiteral("x"));
    find->fldReplace->setText(QStringLiteral("y"));
    find->btnReplaceAllClick(); // the error is swallowed: no summary
    EXPECT_EQ(host.Pages[3].Body, QStringLiteral("y y"));
    EXPECT_EQ(host.Pages[5].Body, QStringLiteral("x x five")) << "the page that failed keeps its stored text";
}

TEST_F(FindTest, TheTagsTabFollowsTheSettingAndReplacesInsideControlLines)
{
    // The window from SetUp was built without the setting, so its tab is hidden. The second window
    // below is built after the setting has been written.
    EXPECT_FALSE(find->pcFind->isTabVisible(find->pcFind->indexOf(find->tsTags)));
    TIniSettings settings;
    settings.IniFile = PathOf(QStringLiteral("HelpSettings.ini"));
    TIniSettings *saved = kxIni;
    kxIni = &settings;
    WritePrivateProfileString(QStringLiteral("IDE"), QStringLiteral("SearchReplaceWithinTags"), QStringLiteral("1"),
                              settings.IniFile);
    FlushProfileCache();
    TfrmFind tags(nullptr, &host);
    // The settings object is local to this test, so the global pointer is put back as soon as the
    // window is built. The tab check comes after that and so shows that the constructor had
    // already taken the setting in.
    kxIni = saved;
    EXPECT_TRUE(tags.pcFind->isTabVisible(tags.pcFind->indexOf(tags.tsTags)));

    RVDocument doc(host.Scroll->StylePtr());
    auto panel = std::make_unique<TzelButtonPanel>();
    panel->SetLines({QStringLiteral("<param Width=\"10\" width=\"20\" WIDTH=\"30\">"), QStringLiteral("<param width=\"5\">")});
    doc.AddControl(QStringLiteral("obj"), std::move(panel), 0);
    host.Pages[1] = {};
    PVirtualNode node = host.Tree->AddChild(nullptr);
    host.Tree->GetNodeData<TPageNodeData>(node)->TableID = 1;
    host.Tree->SetFocusedNode(node);
    // The document goes straight into the editor, so the host must believe that page 1 is already
    // open. Otherwise a load without the reload flag would replace the control with the empty text
    // of Pages[1].
    host.Loaded = 1;
    host.Scroll->LoadDocument(doc);
    tags.ScrollEditor = host.Scroll;
    tags.NonscrollEditor = host.Nonscroll;
    tags.SearchTree = host.Tree;
    tags.fldFindTag->setText(QStringLiteral("Width"));
    tags.fldReplaceTag->setText(QStringLiteral("height"));
    tags.xbxJustCurrentTopicTag->setChecked(true);
    AnswererScope answers;
    // Two rules show here. A line is changed only if it holds the search text in exact case, but
    // then the other spellings in it change too: "Width", "width" and "WIDTH" all become "height".
    // Those three changes in one line count as one replacement.
    answers->ExpectBox(QStringLiteral("has made 1 replacement."), IDOK);
    tags.btnFindNextTagClick();
    const QStringList lines = host.Scroll->GetItemControl(0)->Property(QStringLiteral("Lines")).toStringList();
    EXPECT_EQ(lines[0], QStringLiteral("<param height=\"10\" height=\"20\" height=\"30\">"));
    EXPECT_EQ(lines[1], QStringLiteral("<param width=\"5\">")) << "no \"Width\" in exact case";
    EXPECT_TRUE(host.Marked || !host.Saved.empty());
}

TEST_F(FindTest, OnlyThreeThousandControlsOfOneLevelAreExamined)
{
    RVDocument doc(host.Scroll->StylePtr());
    // One control more than the limit, so indexes 0 to 2999 are changed and the last one, index
    // 3000, must keep its text.
    for (int i = 0; i < 3001; ++i) {
        auto panel = std::make_unique<TzelButtonPanel>();
        panel->SetLines({QStringLiteral("Width")});
        doc.AddControl(QStringLiteral("obj"), std::move(panel), 0);
    }
    host.Scroll->LoadDocument(doc);
    find->fldFindTag->setText(QStringLiteral("Width"));
    find->fldReplaceTag->setText(QStringLiteral("W"));
    qv::test::LogCapture log;
    find->ReplaceCount = 0;
    find->ProcessAllControls();
    EXPECT_EQ(find->ReplaceCount, 3000);
    EXPECT_TRUE(log.Contains(QStringLiteral("iLoopCheck in ProcessAllControls exceeded")));
    EXPECT_EQ(host.Scroll->GetItemControl(3000)->Property(QStringLiteral("Lines")).toStringList()[0], QStringLiteral("Width"));
}

// ---------------- replacing in stored text ----------------

// One text item of a stored-page fixture: its text, style (0 plain, 1 bold, 2 italic; 3 is
// in the sheet but unused), whether it starts a paragraph or a line, its tag.
struct StoredRun {
    QString Text;
    int Style = 0;
    // With both flags false the run continues the paragraph of the run before it, which is how a
    // match comes to be split over two items.
    bool Para = true, Line = false;
    QString Tag;
};

QByteArray StoredFixture(const std::vector<StoredRun> &runs)
{
    RVStyle sheet = RVStyle::MakeDefault();
    // Each added style differs from style 0 only in its look, so the order of this list fixes the
    // style numbers that the runs use.
    for (int look : {fsBold, fsItalic, fsUnderline}) {
        RVTextStyle t = sheet.TextStyles[0];
        t.Style = look;
        sheet.TextStyles.Add(t);
    }
    RVDocument doc(std::make_shared<RVStyle>(sheet));
    doc.Layout.LeftMargin = 12;
    for (const StoredRun &r : runs) {
        RVItem item = RVItem::MakeText(r.Text, r.Style, 0, r.Para);
        item.LineBreak = r.Line;
        item.Tag = r.Tag;
        doc.AddItem(std::move(item));
    }
    return RVStream::SaveRVF(doc);
}

// A stored page's text replaced without an editor gives the bytes the find window's Replace
// All gives in the page editor, saved as the topic saver saves it; the cases the model does
// not follow are the ones the walk hands to the editors.
TEST_F(FindTest, ReplacingInStoredTextStoresWhatTheEditorStores)
{
    const QString nbsp(QChar::Nbsp);
    const struct {
        const char *what;
        std::vector<StoredRun> runs;
        QString find, with;
        int options; // rvseoMatchCase, rvseoWholeWord
        // False where the model must decline and leave the page to the editors: the match is a
        // whole item, it starts a line after a line break, or the new text has several lines.
        // Neighbours matter as well: "lantern y" after an item of another style is followed, but
        // after a tagged item of the same style it is not.
        bool followed;
    } cases[] = {
        {"inside an item", {{"The lantern is lit."}}, "lantern", "lamp", rvseoWholeWord, true},
        {"letter case", {{"LANTERN lantern Lantern"}}, "lantern", "lamp", 0, true},
        {"match case", {{"LANTERN lantern Lantern"}}, "lantern", "lamp", rvseoMatchCase, true},
        {"whole words", {{"lanterns lantern xlantern, lantern."}}, "lantern", "lamp", rvseoWholeWord, true},
        {"a whole-word miss skips a character", {{"lanternlantern lantern"}}, "lantern", "x", rvseoWholeWord, true},
        {"twice in a row", {{"a lanternlantern b"}}, "lantern", "x", 0, true},
        {"overlapping", {{"aaaaa"}}, "aa", "b", 0, true},
        {"the replacement holds the text", {{"a b a"}}, "a", "aa", 0, true},
        {"removed", {{"one lantern two"}}, "lantern", "", 0, true},
        {"across two items", {{"lan"}, {"tern", 1, false}}, "lantern", "x", 0, true},
        {"word ends in the next item", {{"a lantern", 0}, {"s b", 1, false}}, "lantern", "x", rvseoWholeWord, true},
        {"at the start after another style", {{"x ", 1}, {"lantern y", 0, false}}, "lantern", "lamp", 0, true},
        {"at the start after the same style", {{"x ", 0, true, false, "link"}, {"lantern y", 0, false}}, "lantern", "lamp", 0,
         false},
        {"a whole item", {{"x ", 0}, {"lantern", 1, false}}, "lantern", "lamp", 0, false},
        {"a no-break space", {{"see the" + nbsp + "lantern now"}}, "the lantern", "a lamp", 0, true},
        {"after a line break", {{"one lantern"}, {"two lantern", 0, false, true}}, "lantern", "lamp", 0, true},
        {"starting a line", {{"one"}, {"lantern two", 0, false, true}}, "lantern", "lamp", 0, false},
        {"paragraphs and an empty one", {{"lantern one"}, {""}, {"two", 1}, {" lantern", 2, false}, {"three lantern"}},
         "lantern", "lamp", 0, true},
        {"tagged items", {{"a lantern b", 0, true, false, "jump"}, {" c lantern", 1, false, false, "other"}}, "lantern", "lamp",
         0, true},
        {"nothing found", {{"no match here"}}, "lantern", "lamp", 0, true},
        {"several lines typed", {{"a lantern"}}, "lantern", "one\ntwo", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray stored = StoredFixture(c.runs);
        RVDocument model = RVStream::ReadRVF(stored, RVStyle::MakeDefault());
        // Holds for the declined cases too. This check looks only at the kind of document; whether
        // a particular replacement can be followed is known only from the result of
        // ReplaceInStoredText.
        ASSERT_TRUE(StoredTextReplaceable(model));
        // Has to be asked before the replacement, which changes the model in place and may remove
        // the very text that is looked for.
        const bool mayMatch = StoredTextMayMatch(model, c.find, c.options & rvseoMatchCase);
        const TStoredReplace r = ReplaceInStoredText(model, c.find, c.with, c.options);
        EXPECT_EQ(r.Followed, c.followed);
        if (!r.Followed)
            continue;

        // The same page through the find window and the editor.
        PVirtualNode n = host.Add(1, {});
        // From the second compared case on, Loaded is already 1; Open forces the reload, so the
        // editors start again from an empty page before the stored document goes in.
        host.Open(n);
        host.Nonscroll->Clear();
        host.Scroll->LoadRVF(stored);
        find->FormShow();
        find->xbxJustCurrentTopic->setChecked(true);
        find->xbxMatchCase->setChecked(c.options & rvseoMatchCase);
        find->xbxWholeWord->setChecked(c.options & rvseoWholeWord);
        find->fldFind->setText(c.find);
        find->fldReplace->setText(c.with);
        {
            AnswererScope answers;
            // The message is built from the model's count, so a window that counts differently
            // fails even if the texts agree.
            answers->ExpectBox(r.Count == 1 ? QStringLiteral("has made 1 replacement.")
                               : r.Count ? QStringLiteral("has made %1 replacements.").arg(r.Count)
                                         : QStringLiteral("The search item was not found."),
                               IDOK);
            find->btnReplaceAllClick();
        }
        EXPECT_TRUE(mayMatch || r.Count == 0) << "a page with a match is never passed over";
        // Both sides drop unused styles with the same arguments before saving. The fixture's sheet
        // has a style that no run uses, and a replacement may leave others without a user.
        host.Scroll->DeleteUnusedStyles(true, true, false);
        model.DeleteUnusedStyles(true, true, false);
        EXPECT_EQ(RVStream::SaveRVF(model), host.Scroll->SaveRVF())
            << host.Scroll->GetPlainText().toStdString() << " / " << model.GetPlainText().toStdString();
        // Removes this case's node, so the next case again has a tree of one page with id 1.
        host.Tree->Clear();
    }
}

TEST_F(FindTest, OnlyDocumentsOfPlainTextAreReplacedWithoutTheEditor)
{
    RVDocument text = RVStream::ReadRVF(StoredFixture({{"a lantern"}}), RVStyle::MakeDefault());
    EXPECT_TRUE(StoredTextReplaceable(text));
    EXPECT_TRUE(StoredTextMayMatch(text, QStringLiteral("LANTERN"), false));
    EXPECT_FALSE(StoredTextMayMatch(text, QStringLiteral("LANTERN"), true));
    RVDocument tab = text;
    tab.AddTab(0, -1);
    EXPECT_FALSE(StoredTextReplaceable(tab));
    RVDocument protectedText = text;
    protectedText.Style().TextStyles[0].Protection = rvprModifyProtect;
    EXPECT_FALSE(StoredTextReplaceable(protectedText));
    // A match in a table cell is seen, so that the page goes to the editors.
    RVDocument table(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    auto t = std::make_unique<RVTable>(1, 1);
    t->Cell(0, 0)->Doc.AddNL(QStringLiteral("the lantern"), 0, 0);
    table.AddTable(std::move(t));
    // The two checks differ on purpose: a page that cannot be replaced without the editor must
    // still report its match, or the walk would skip it instead of opening it.
    EXPECT_TRUE(StoredTextMayMatch(table, QStringLiteral("lantern"), false));
    EXPECT_FALSE(StoredTextReplaceable(table));
}

} // namespace
