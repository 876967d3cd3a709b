// The page commands of the main window, checked in the rows they leave behind.

#include "dialogs/qv_AddTopic.h"
#include "dialogs/qv_ChangeTitle.h"
#include "import/qv_ResetHelpIDs.h"
#include "common/qv_GetResponse.h"
#include "common/TntRwEdit.h"
#include "pages/qv_PageCommandLinks.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageSequence.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"

#include <QProcess>
#include <QRadioButton>
#include <QToolButton>
#include <sqlite3.h>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// Rows of a query as "a|b" lines joined by ",".
QString Rows(const QString &sql)
{
    // Each value comes back as text, so a test compares a whole result set with one literal: two
    // rows of two columns read as "1|10000,2|20000". An empty result gives an empty string, and
    // toInt on that gives 0.
    sqlite3_stmt *st = nullptr;
    QStringList rows;
    // A statement that does not compile returns a marker text rather than an empty string, so a
    // mistyped column is not mistaken for a query that found no rows.
    if (sqlite3_prepare_v2(dm->db.Handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<bad sql>");
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        // SQLite hands back a null pointer for a NULL column and Qt turns that into an empty
        // string, so NULL and empty text look alike here. Tests that care ask for "IS NULL" in the
        // query instead.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        rows << cols.join(QLatin1Char('|'));
    }
    // The statement has to be released before the fixture closes the database, because SQLite
    // refuses to close a connection that still has open statements.
    sqlite3_finalize(st);
    return rows.join(QLatin1Char(','));
}

// A position in the dialog is a pair of choices, the level (left, indent or current) and the place
// within it. Each value names one pair that the tests use, and Add turns it into the radio
// buttons.
enum class Place { LeftTop, LeftAbove, LeftBelow, LeftBottom, Indent, CurrentAbove, CurrentBelow };

// An aggregate with defaults, so a test writes only what differs: {title} alone means a topic at
// the current level, below the focused entry, from the NavyTitle template.
struct AddAnswer {
    QString title;
    bool heading = false;
    Place place = Place::CurrentBelow;
    QString templateFile = QStringLiteral("NavyTitle.qvt");
};

// Answers the add-page dialog as the author would.
class AddPageTest : public MainWindowTest {
protected:
    // The hooks that tests install may capture variables of the test body or of Add, which are
    // gone by now. The hook found at construction is therefore put back before the base class
    // takes the window down.
    void TearDown() override
    {
        SetModalHook(saved);
        MainWindowTest::TearDown();
    }
    // Gives a shown window over empty page and index tables. The tables are emptied behind the
    // window's back, so the contents and popups trees are loaded again to match them.
    TfrmMain &Open()
    {
        TfrmMain &f = CreateShown();
        for (const char *t : {"Topics", "Keys", "KeysTopics", "Popups"})
            dm->db.Execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        // The flag is raised by hand after a load that the tests make themselves and then follow
        // with a command.
        f.ContentsTreeReady = true;
        return f;
    }
    // Replaces the whole contents table with tuples of ID, parent, sequence, type and title. The
    // title is stored as the context string too, so link and index rows in the tests can refer to
    // a page by its title. This overload hides the free function of the same name, which is why
    // queries inside the fixtures are written ::Rows. Callers run Open first.
    void Rows(const QList<std::tuple<int, int, int, QString, QString>> &rows)
    {
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        for (const auto &[id, parent, seq, type, title] : rows)
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                          "VALUES (:I, :P, :S, :T, :N, :N)"),
                           {{QStringLiteral("I"), id}, {QStringLiteral("P"), parent}, {QStringLiteral("S"), seq},
                            {QStringLiteral("T"), type}, {QStringLiteral("N"), title}});
        // The rows were written straight to the database, so without a reload the tree would still
        // show the nodes of the earlier rows and the commands would work from those.
        frm->LoadVContentsTree();
        frm->ContentsTreeReady = true;
    }
    // Runs the add command once with the given answer and returns the ID of the new row. A focusId
    // of 0 leaves the focus where it is. The ID is read as the highest one in the table, so it is
    // right only while new rows are numbered above the old ones and a row was really added.
    int Add(const AddAnswer &a, int focusId = 0)
    {
        TfrmMain &f = *frm;
        if (focusId)
            f.GetNodeWithIDAndMakeCurrent(f.vtC, focusId);
        // Records that the add dialog did come up. Without it a command that returned early would
        // go unnoticed here, and Add would hand back the ID of an older page.
        bool shown = false;
        // The hook stands in for the user: it fills in the dialog and its return value is taken as
        // the dialog's result. It can capture by reference because the command below runs it
        // before Add returns.
        SetModalHook([&](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmAddTopic *>(&d);
            // Another dialog raised on the way is answered No and does not count as the add
            // dialog.
            if (!dlg)
                return int(mrNo);
            shown = true;
            (a.heading ? dlg->btnHeading : dlg->btnTopic)->setChecked(true);
            (a.heading ? dlg->btnTopic : dlg->btnHeading)->setChecked(false);
            dlg->fldTitle->setText(a.title);
            // One button of the level group and one of the position group are set for each value.
            // Indent is paired with Below, and the nested placement test expects the page to
            // become the heading's last child.
            switch (a.place) {
            case Place::LeftTop: dlg->rbtnLeft->setChecked(true); dlg->rbtnTop->setChecked(true); break;
            case Place::LeftAbove: dlg->rbtnLeft->setChecked(true); dlg->rbtnAbove->setChecked(true); break;
            case Place::LeftBelow: dlg->rbtnLeft->setChecked(true); dlg->rbtnBelow->setChecked(true); break;
            case Place::LeftBottom: dlg->rbtnLeft->setChecked(true); dlg->rbtnBottom->setChecked(true); break;
            case Place::Indent: dlg->rbtIndent->setChecked(true); dlg->rbtnBelow->setChecked(true); break;
            case Place::CurrentAbove: dlg->rbtnCurrentLevel->setChecked(true); dlg->rbtnAbove->setChecked(true); break;
            case Place::CurrentBelow: dlg->rbtnCurrentLevel->setChecked(true); dlg->rbtnBelow->setChecked(true); break;
            }
            dlg->TemplateFile = a.templateFile;
            return int(mrOk);
        });
        f.btnContentsAddClick(nullptr);
        EXPECT_TRUE(shown);
        return ::Rows(QStringLiteral("SELECT MAX(ID) FROM Topics")).toInt();
    }
    // The columns are pasted into the query as SQL, so a caller can ask for expressions as well:
    // "HelpID = BrowseID" gives 1 when the two are equal. The text must not contain a percent
    // marker, because the ID is filled in by a second replacement.
    QString Row(int id, const char *columns)
    {
        return ::Rows(QStringLiteral("SELECT %1 FROM Topics WHERE ID = %2").arg(QLatin1String(columns)).arg(id));
    }
    // Initialised when the fixture is constructed, before a test body can install its own hook, so
    // TearDown restores the state from outside the test.
    const ModalHook saved = CurrentModalHook();
};

} // namespace

// Pins down the numbering rule. Without neighbours the value is 10000; after a last entry it is
// 10000 more; before a first entry it is half of that entry's value; between two it is their
// midpoint. Renumbering is due when the value ties with a neighbour or is not positive: 10000 and
// 10001 give 10000, a tie, and -20 and -10 give -15, which lies between them but is negative.
TEST(PageSequence, NewValueAndWhenTheLevelIsRenumbered)
{
    struct Case {
        // An empty optional means there is no neighbour on that side, which is not the same as a
        // neighbour whose sequence is 0; the table has a case for each. The last case adds up to
        // 4100000000, more than a 32-bit int holds, so the midpoint cannot be taken from a plain
        // int sum.
        std::optional<int> prev, next;
        int value;
        bool renumber;
    } cases[] = {
        {{}, {}, 10000, false},           {{}, 20000, 10000, false},   {{}, 1, 0, true},
        {{}, 0, 0, true},                 {10000, {}, 20000, false},  {10000, 20000, 15000, false},
        {10000, 10001, 10000, true},      {5, 5, 5, true},            {-20, -10, -15, true},
        {2000000000, 2100000000, 2050000000, false},
    };
    for (const Case &c : cases) {
        const int v = NewEntrySequence(c.prev, c.next);
        // The -1 only stands for a missing neighbour in the failure message; it plays no part in
        // the check.
        EXPECT_EQ(v, c.value) << c.prev.value_or(-1) << " " << c.next.value_or(-1);
        EXPECT_EQ(LevelNeedsRenumbering(c.prev, c.next, v), c.renumber) << v;
    }
}

TEST(PageSequence, EitherTemplateFileGivesBoth)
{
    TemplateFiles a = TemplateFilesOf(QStringLiteral("/t/X.qvt"));
    EXPECT_EQ(a.Scroll, QStringLiteral("/t/X.qvt"));
    EXPECT_EQ(a.Nonscroll, QStringLiteral("/t/XNonscroll.qvt"));
    // The suffix is recognised whatever its case. The file that was given keeps its own spelling,
    // and the scrolling partner is the same path with the suffix taken off.
    TemplateFiles b = TemplateFilesOf(QStringLiteral("/t/XNONSCROLL.qvt"));
    EXPECT_TRUE(b.ChoseNonscroll);
    EXPECT_EQ(b.Scroll, QStringLiteral("/t/X.qvt"));
    EXPECT_EQ(b.Nonscroll, QStringLiteral("/t/XNONSCROLL.qvt"));
}

// Follows one added topic through everything it should touch: its row, the keyword and its topic
// row, a project property, both trees, the tab caption, the editor regions and the stored text.
TEST_F(AddPageTest, FirstTopicOfAnEmptyProjectGetsItsRowIndexEntryAndTemplateTitle)
{
    TfrmMain &f = Open();
    // Set to No first, so that the Yes expected below can only come from adding the page.
    f.SetProjectProperty(23, QStringLiteral("No"));
    const int id = Add({QStringLiteral("Getting Started")});
    // The last column is a comparison, so its 1 shows that the help ID and the browse ID are equal
    // and that neither is NULL, without fixing their value.
    EXPECT_EQ(Row(id, "ParentID, Sequence, ImageIndex, StatusIndex, PageType, SearchKeys, HelpID = BrowseID"),
              QStringLiteral("0|10000|9|1|T|Getting Started|1"));
    // The context string is read from the new row instead of being written out. The check is that
    // the index row points at this page, not how the string is made.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword, Title, ContextString FROM KeysTopics")),
              QStringLiteral("Getting Started|Getting Started|") + Row(id, "ContextString"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ParentID, Sequence, Keyword FROM Keys")), QStringLiteral("0|0|Getting Started"));
    EXPECT_EQ(f.GetProjectProperty(23), QStringLiteral("Yes"));
    EXPECT_EQ(f.vtI->TotalCount(), 1);
    ASSERT_EQ(f.vtC->TotalCount(), 1);
    const TPageNodeData *rec = f.vtC->GetNodeData<TPageNodeData>(f.vtC->GetFirst());
    EXPECT_EQ(rec->TableID, id);
    EXPECT_EQ(rec->PageKind, 1);
    EXPECT_EQ(rec->SecondText, QStringLiteral("1"));
    // No check box while the tree shows none.
    EXPECT_EQ(f.vtC->CheckType(f.vtC->GetFirst()), CheckType::None);
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (1)"));
    EXPECT_FALSE(f.BO_ADDING_TOPIC);

    // Both regions come from the built template with the title in place of "[Title]", are
    // stored, and the new page is the loaded one.
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, id);
    EXPECT_TRUE(f.rvNonscroll->toPlainText().contains(QStringLiteral("Getting Started")));
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(QStringLiteral("Getting Started")));
    EXPECT_FALSE(f.rvNonscroll->toPlainText().contains(QStringLiteral("[Title]")));
    EXPECT_FALSE(f.rvScroll->toPlainText().contains(QStringLiteral("[Title]")));
    EXPECT_EQ(Row(id, "RV IS NOT NULL, RVNonscroll IS NOT NULL"), QStringLiteral("1|1"));

    // The same rows as the sqlite3 tool reads them from the file.
    QProcess tool;
    // A second process sees only what has been committed to the file, so this also shows that the
    // new rows are not still waiting in an open transaction of the program.
    tool.start(QStringLiteral("sqlite3"), {dm->db.FileName(), QStringLiteral("SELECT ParentID, Sequence, PageType FROM Topics; "
                                                                              "SELECT COUNT(*) FROM KeysTopics;")});
    // The check is skipped when the tool is not installed, fails or takes longer than ten seconds,
    // so the test does not depend on it being there.
    if (tool.waitForFinished(10000) && tool.exitCode() == 0) {
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), QStringLiteral("0|10000|T\n1"));
    }
}

TEST_F(AddPageTest, NestedPlacementKeepsSiblingsDistinct)
{
    Open();
    Rows({{1, 0, 10000, QStringLiteral("H"), QStringLiteral("Heading")},
          {2, 1, 10000, QStringLiteral("T"), QStringLiteral("A")},
          {3, 1, 20000, QStringLiteral("T"), QStringLiteral("B")},
          {4, 1, 20001, QStringLiteral("T"), QStringLiteral("C")}});
    // There is room between 10000 and 20000, so the new page takes the midpoint 15000 and its
    // neighbours keep their values.
    const int between = Add({QStringLiteral("Between"), false, Place::CurrentBelow}, 2);
    EXPECT_EQ(Row(between, "ParentID, Sequence"), QStringLiteral("1|15000"));
    EXPECT_EQ(Row(3, "Sequence"), QStringLiteral("20000")) << "no renumbering";

    // 20000 and 20001: the new row would tie with B, so the level is renumbered in tree order.
    const int tie = Add({QStringLiteral("Tie"), false, Place::CurrentBelow}, 3);
    // The midpoint of 20000 and 20001 is cut down to 20000, the value B already has. The five
    // children are then numbered in steps of 10000 in tree order, with the new page standing
    // between B and C.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ID, Sequence FROM Topics WHERE ParentID = 1 ORDER BY Sequence")),
              QStringLiteral("2|10000,%1|20000,3|30000,%2|40000,4|50000").arg(between).arg(tie));

    // Indented under the heading: the heading's ID, last child.
    const int indented = Add({QStringLiteral("Indented"), false, Place::Indent}, 1);
    EXPECT_EQ(Row(indented, "ParentID, Sequence"), QStringLiteral("1|60000"));

    // Before a first child of Sequence 1: 0, so the level is renumbered.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET Sequence = Sequence / 10000 WHERE ParentID = 1"));
    // The children are now numbered 1 to 6 in the same order. The tree has to be loaded again, as
    // the values were changed in the table only.
    frm->LoadVContentsTree();
    frm->ContentsTreeReady = true;
    // Half of the first child's 1 is 0, which is not a positive value, so the whole level is
    // numbered again and the former first child moves to 20000.
    const int first = Add({QStringLiteral("First"), false, Place::CurrentAbove}, 2);
    EXPECT_EQ(Row(first, "Sequence"), QStringLiteral("10000"));
    EXPECT_EQ(Row(2, "Sequence"), QStringLiteral("20000"));
}

TEST_F(AddPageTest, TopLevelIsRenumberedAndHeadingsGetNoIndexEntry)
{
    Open();
    Rows({{1, 0, 5, QStringLiteral("T"), QStringLiteral("One")}, {2, 0, 7, QStringLiteral("T"), QStringLiteral("Two")}});
    // A value of 6 would fit between 5 and 7, yet the expected numbers are whole steps of 10000.
    // The top level is renumbered on an insertion even where the nested level in the test above
    // would have kept its values.
    const int h = Add({QStringLiteral("Part Two"), true, Place::LeftBelow}, 1);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ID, Sequence FROM Topics WHERE ParentID = 0 ORDER BY Sequence")),
              QStringLiteral("1|10000,%1|20000,2|30000").arg(h));
    EXPECT_EQ(Row(h, "PageType, ImageIndex"), QStringLiteral("H|1"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM KeysTopics")), QStringLiteral("0"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Keys")), QStringLiteral("0"));
    EXPECT_EQ(Row(h, "RV IS NULL"), QStringLiteral("1")) << "a heading stores no text";

    // The focus is put at the far end each time: on the last entry for the page that goes to the
    // top, and on an entry near the start for the one that goes to the bottom. The position can
    // thus come only from the choice in the dialog.
    const int top = Add({QStringLiteral("Cover"), false, Place::LeftTop}, 2);
    const int bottom = Add({QStringLiteral("Appendix"), false, Place::LeftBottom}, 1);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ID FROM Topics WHERE ParentID = 0 ORDER BY Sequence")),
              QStringLiteral("%1,1,%2,2,%3").arg(top).arg(h).arg(bottom));
}

// The keyword is already in the index under the title's exact text, so adding the page must link
// to that row and not create a second one.
TEST_F(AddPageTest, ExistingKeywordGetsOnlyTheTopicRow)
{
    Open();
    dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, 'Basics')"));
    Add({QStringLiteral("Basics")});
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Keys")), QStringLiteral("1"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword FROM KeysTopics")), QStringLiteral("Basics"));
}

// Choosing the nonscrolling file of a pair still fills both regions, each with the title in place.
// The title lies outside the Western character set, so text styles that carry it have to be marked
// Unicode.
TEST_F(AddPageTest, NonscrollChoiceLoadsBothFilesAndACyrillicTitleMakesThePageUnicode)
{
    TfrmMain &f = Open();
    const QString title = QString::fromUtf8("Привет");
    const int id = Add({title, false, Place::CurrentBelow, QStringLiteral("NavyTitleNonscroll.qvt")});
    EXPECT_TRUE(f.rvScroll->toPlainText().contains(title));
    EXPECT_TRUE(f.rvNonscroll->toPlainText().contains(title));
    EXPECT_EQ(Row(id, "Title"), title);
    // One Unicode style among those of the region is enough; which style gets the mark is left
    // open.
    bool unicode = false;
    for (int i = 0; i < f.rvNonscroll->Style().TextStyles.Count(); ++i)
        unicode = unicode || f.rvNonscroll->Style().TextStyles[i].Unicode;
    EXPECT_TRUE(unicode);

    // A missing template leaves the page empty but it is still added and saved.
    const int bare = Add({QStringLiteral("Bare"), false, Place::CurrentBelow, QStringLiteral("Missing.qvt")}, id);
    EXPECT_EQ(Row(bare, "Title, Sequence"), QStringLiteral("Bare|20000"));
}

TEST_F(AddPageTest, CancelAddsNothing)
{
    TfrmMain &f = Open();
    SetModalHook([](QDialog &) { return int(mrCancel); });
    f.btnContentsAddClick(nullptr);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Topics")), QStringLiteral("0"));
    // The flag has to be cleared on the cancelled path as well, or the window would go on as if a
    // page were still being added.
    EXPECT_FALSE(f.BO_ADDING_TOPIC);
}

TEST_F(AddPageTest, NewPopupStartsWithItsTitleInBoldUnlessSwitchedOff)
{
    TfrmMain &f = Open();
    // Takes the context string "Start" for a topic, so a popup of the same title cannot simply use
    // its title as its own.
    dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                  "VALUES (1, 0, 10000, 'T', 'Start', 'Start')"));
    auto answer = [&](const QString &title) {
        // The title is captured by value because the hook is called after this lambda has
        // returned.
        SetModalHook([title](QDialog &d) {
            auto *p = dynamic_cast<TfrmGetResponse *>(&d);
            if (!p)
                return int(mrNo);
            p->editText->setText(title);
            return int(mrOk);
        });
    };
    f.ChangeLeftTab(f.tsP);
    answer(QStringLiteral("Start"));
    f.btnAddPopupClick(nullptr);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Title, StatusIndex FROM Popups")), QStringLiteral("Start|1"));
    const QString cs = ::Rows(QStringLiteral("SELECT ContextString FROM Popups"));
    EXPECT_FALSE(cs.isEmpty());
    EXPECT_NE(cs, QStringLiteral("Start")) << "the context string is already a topic's";
    EXPECT_TRUE(f.rvScroll->toPlainText().startsWith(QStringLiteral("Start")));
    // The style of the first item is checked to be non-negative before it is used as an index,
    // since rich view items that are not text carry negative style numbers.
    const int st = f.rvScroll->GetItemStyle(0);
    ASSERT_GE(st, 0);
    EXPECT_TRUE(f.rvScroll->Style().TextStyles[st].IsBold());
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsP)), QStringLiteral("Popups (1)"));

    // The setting is changed while the window is running, so the profile cache is flushed for the
    // next command to read the new value.
    SetIni("Preferences", "AddTitleToPopupHelpText", QStringLiteral("0"));
    FlushProfileCache();
    answer(QStringLiteral("Quiet"));
    f.btnAddPopupClick(nullptr);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Popups")), QStringLiteral("2"));
    EXPECT_TRUE(f.rvScroll->toPlainText().trimmed().isEmpty());

    answer(QString());
    f.btnAddPopupClick(nullptr);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Popups")), QStringLiteral("2")) << "an empty title adds nothing";
}

namespace {

// Answers message boxes in order, recording their texts.
struct Boxes {
    // Texts are kept in the order the boxes came up, so a test can check both how many there were
    // and what each one said.
    QStringList texts;
    QList<int> answers;
    Boxes()
    {
        // The hook holds a pointer to this object, so the object must stay where it is and must
        // outlive the commands that may show a box.
        SetMessageBoxHook([this](const MessageBoxRequest &r) {
            texts << r.text;
            // Once the prepared answers are used up, or when none were given, a box is answered
            // Yes. Tests for the ordinary path therefore set no answers, and a refusal has to be
            // queued explicitly.
            return answers.isEmpty() ? int(IDYES) : answers.takeFirst();
        });
    }
    // Clears the hook rather than restoring an earlier one. Two of these must not be alive at the
    // same time, because the end of the inner one would leave the outer one deaf; the tests keep
    // them in separate blocks for that reason.
    ~Boxes() { SetMessageBoxHook({}); }
};

// Notes which context strings had their links deleted and then passes the call on, so the rows
// really go and both the call and its effect can be checked.
class RecordingLinks : public TPageCommandLinks {
public:
    QStringList removed;
    int DeleteAllLinks(const QString &cs) override
    {
        removed << cs;
        return TPageCommandLinks::DeleteAllLinks(cs);
    }
};

} // namespace

// Adds linked and indexed pages to the add-page fixture. The rename, conversion, merge and help ID
// tests build on the same data.
class DeletePageTest : public AddPageTest {
protected:
    TfrmMain &Fixture()
    {
        TfrmMain &f = Open();
        // Heading 1 holds Apples (2) and Pears (3), and Last (4) follows it. The keyword "fruit"
        // is shared by both fruits while "apples" belongs to page 2 alone. Two links lead to
        // Apples, and page 2 is the one use counted for project 5. Deleting page 2 thus touches
        // each kind of row at once.
        Rows({{1, 0, 10000, QStringLiteral("H"), QStringLiteral("Heading")},
              {2, 1, 10000, QStringLiteral("T"), QStringLiteral("Apples")},
              {3, 1, 20000, QStringLiteral("T"), QStringLiteral("Pears")},
              {4, 0, 20000, QStringLiteral("T"), QStringLiteral("Last")}});
        for (const char *sql : {
                 "INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 0, 'fruit'), (2, 0, 0, 'apples')",
                 "INSERT INTO KeysTopics (Keyword, Title, ContextString) VALUES ('fruit', 'Apples', 'Apples'), "
                 "('fruit', 'Pears', 'Pears'), ('apples', 'Apples', 'Apples')",
                 "INSERT INTO Links (LinkType, LinkFromCS, LinkToCS) VALUES ('T', 'Pears', 'Apples'), ('T', 'Last', 'Apples')",
                 "INSERT INTO ProjectRegister (ID, UsedTopics) VALUES (5, 1)",
                 "UPDATE Topics SET ReferencedProject = 5 WHERE ID = 2"})
            dm->db.Execute(QString::fromLatin1(sql));
        f.LoadVIndexTree();
        // The window and the fixture share the object, so a test can read what was recorded after
        // the command has finished.
        links = std::make_shared<RecordingLinks>();
        f.BO_TOPIC_LEAVE_OK = true;
        f.SetPageCommandLinks(links);
        return f;
    }
    // Puts the five tables a page command can change into one text, separated by slashes: topics,
    // index rows, keywords, links and the use count. The queries are ordered, so two snapshots can
    // be compared directly.
    QString Snapshot()
    {
        return ::Rows(QStringLiteral("SELECT ID, ParentID, Sequence FROM Topics ORDER BY ID")) + QLatin1Char('/') +
               ::Rows(QStringLiteral("SELECT Keyword, ContextString FROM KeysTopics ORDER BY 1, 2")) + QLatin1Char('/') +
               ::Rows(QStringLiteral("SELECT Keyword FROM Keys ORDER BY 1")) + QLatin1Char('/') +
               ::Rows(QStringLiteral("SELECT LinkFromCS, LinkToCS FROM Links ORDER BY 1")) + QLatin1Char('/') +
               ::Rows(QStringLiteral("SELECT UsedTopics FROM ProjectRegister WHERE ID = 5"));
    }
    std::shared_ptr<RecordingLinks> links;
};

// The two ways a deletion stops before it starts: a heading that still has entries below it, and
// the author answering No to the link question. Neither may change a row or reach the link
// deletion.
TEST_F(DeletePageTest, HeadingWithChildrenIsRefusedAndDecliningChangesNothing)
{
    TfrmMain &f = Fixture();
    const QString before = Snapshot();
    {
        Boxes boxes;
        qv::test::LogCapture log;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
        f.mnuEditDeleteTopicClick(nullptr);
        // When no box came up, the captured log is added to the failure, as the command may have
        // logged the reason instead of showing it.
        if (boxes.texts.isEmpty()) ADD_FAILURE() << log.Lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0],
                  QStringLiteral("This entry has Topics below it. Please delete all the Topics below it first. Thank you."));
    }
    {
        Boxes boxes;
        boxes.answers = {IDNO};
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 2);
        f.mnuEditDeleteTopicClick(nullptr);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("There are other Topics that link to this.")));
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(links->removed.isEmpty());
}

TEST_F(DeletePageTest, LinkedTopicGoesWithItsLinksAndUnsharedKeywordsAndUnsavedEdits)
{
    TfrmMain &f = Fixture();
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 2);
    // The focus handler is called directly so that page 2 is the one in the editor before unsaved
    // text is put there. Deleting must drop that text and not save it on the way out.
    f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
    f.rvScroll->setPlainText(QStringLiteral("unsaved words"));
    f.BO_RV_MODIFIED = true;
    Boxes boxes;
    f.mnuEditDeleteTopicClick(nullptr);
    ASSERT_EQ(boxes.texts.size(), 2) << "the link question stands for the confirmation";
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Link Integrity has removed 2 links that would otherwise have been orphaned."));
    EXPECT_EQ(links->removed, QStringList{QStringLiteral("Apples")});
    // Read by its slashes: pages 1, 3 and 4 keep their numbers; "fruit" stays for Pears; "apples"
    // went with its last page; no links are left; and the use count went from 1 to 0.
    EXPECT_EQ(Snapshot(), QStringLiteral("1|0|10000,3|1|20000,4|0|20000/fruit|Pears/fruit//0"));
    // The nodes of the index tree carry the keyword IDs, so 2 is "apples", which has to disappear,
    // and 1 is "fruit", which has to stay.
    EXPECT_EQ(f.GetNodeWithID(f.vtI, 2), nullptr);
    EXPECT_NE(f.GetNodeWithID(f.vtI, 1), nullptr);
    EXPECT_EQ(f.FocusedContentsPageID(), 3) << "the entry after it shows";
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Topics WHERE RV LIKE '%unsaved%'")), QStringLiteral("0"));
    EXPECT_FALSE(f.BO_RV_MODIFIED && f.I_V5_CURRENTLY_LOADED_TOPIC_ID == 2);

    // Again on a page whose register count is already 0: the count stays 0.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 5 WHERE ID = 4"));
    boxes.texts.clear();
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 4);
    f.mnuEditDeleteTopicClick(nullptr);
    // The links from Last went with Apples, and nothing links to Last itself, so the plain
    // confirmation is the one box to appear.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Are you sure you want to permanently delete this Topic/Heading \u201CLast\u201D?"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT UsedTopics FROM ProjectRegister WHERE ID = 5")), QStringLiteral("0"));
    EXPECT_EQ(f.FocusedContentsPageID(), 3) << "the last entry shows the one before it";
}

TEST_F(DeletePageTest, FailureHalfWayLeavesEveryRowAsItWas)
{
    TfrmMain &f = Fixture();
    const QString before = Snapshot();
    // Each name is a stage of the deletion that reports itself through the step callback. Throwing
    // there stops the command part of the way, and the snapshot must match the one taken before,
    // so rows changed in the earlier stages have to be restored as well.
    for (const char *at : {"links", "register", "index", "row"}) {
        f.PageCommandStep = [at](const QString &step) {
            if (step == QLatin1String(at))
                throw std::runtime_error("forced");
        };
        Boxes boxes;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 2);
        f.mnuEditDeleteTopicClick(nullptr);
        EXPECT_EQ(Snapshot(), before) << at;
        // The tree has to keep the node too; otherwise the page would still be in the table but
        // out of the author's reach.
        EXPECT_NE(f.GetNodeWithID(f.vtC, 2), nullptr) << at;
    }
    // The callback is emptied, so that later commands on this window run through.
    f.PageCommandStep = {};
}

TEST_F(DeletePageTest, PopupsAndTheLastEntryOfTheTree)
{
    TfrmMain &f = Fixture();
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (7, 'Tip', 'Tip', 1)"));
    dm->db.Execute(QStringLiteral("INSERT INTO Links (LinkType, LinkFromCS, LinkToCS) VALUES ('P', 'Pears', 'Tip')"));
    f.LoadVPopupsTree();
    f.ChangeLeftTab(f.tsP);
    f.GetNodeWithIDAndMakeCurrent(f.vtP, 7);
    Boxes boxes;
    f.mnuEditDeleteTopicClick(nullptr); // on the Popups tab it deletes the popup
    // As for a topic with links, the link question comes first and the note about the removed
    // links second, with no separate confirmation.
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Popups")), QStringLiteral("0"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Links WHERE LinkToCS = 'Tip'")), QStringLiteral("0"));
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsP)), QStringLiteral("Popups (0)"));

    f.ChangeLeftTab(f.tsC);
    Rows({{9, 0, 10000, QStringLiteral("T"), QStringLiteral("Only")}});
    f.BO_TOPIC_LEAVE_OK = true;
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 9);
    ASSERT_EQ(f.FocusedContentsPageID(), 9);
    boxes.texts.clear();
    f.mnuEditDeleteTopicClick(nullptr);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Are you sure you want to permanently delete this Topic/Heading \u201COnly\u201D?")});
    EXPECT_EQ(f.vtC->TotalCount(), 0);
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (0)"));
    // The panel is looked up by name and checked only if the window has it. isHidden is used
    // because it tells whether the panel itself was hidden, whatever the state of its parents.
    auto *panel = qobject_cast<QWidget *>(f.Control(QStringLiteral("pnlNoTopicsYet")));
    if (panel) {
        EXPECT_FALSE(panel->isHidden());
    }
}

class MovePageTest : public AddPageTest {
protected:
    // Heading 1 { 2, 3 }, heading 4 { 5 { 6 }, 7 }, topic 8.
    TfrmMain &Fixture()
    {
        TfrmMain &f = Open();
        Rows({{1, 0, 10000, QStringLiteral("H"), QStringLiteral("H1")}, {2, 1, 10000, QStringLiteral("T"), QStringLiteral("A")},
              {3, 1, 20000, QStringLiteral("T"), QStringLiteral("B")}, {4, 0, 20000, QStringLiteral("H"), QStringLiteral("H4")},
              {5, 4, 10000, QStringLiteral("H"), QStringLiteral("H5")}, {6, 5, 10000, QStringLiteral("T"), QStringLiteral("C")},
              {7, 4, 20000, QStringLiteral("T"), QStringLiteral("D")}, {8, 0, 30000, QStringLiteral("T"), QStringLiteral("E")}});
        f.BO_TOPIC_LEAVE_OK = true;
        return f;
    }
    // Makes an entry current and checks that it really became so, since a refused change of page
    // would let the next command act on the wrong entry. A failed assertion leaves only this
    // helper, not the calling test.
    void Focus(int id)
    {
        frm->BO_TOPIC_LEAVE_OK = true;
        frm->GetNodeWithIDAndMakeCurrent(frm->vtC, id);
        ASSERT_EQ(frm->FocusedContentsPageID(), id);
    }
    // "id:parent:sequence" of every row, in ID order.
    QString Tree() { return ::Rows(QStringLiteral("SELECT ID || ':' || ParentID || ':' || Sequence FROM Topics ORDER BY ID")); }
};

TEST_F(MovePageTest, ButtonsMoveTheRowsWithTheTree)
{
    TfrmMain &f = Fixture();
    // The expected rows are written as Tree gives them, "id:parent:sequence" in ID order, so they
    // show the new parent as well as the new numbers.
    struct Case {
        const char *what;
        int id;
        void (TfrmMain::*move)(QObject *);
        const char *rows;
    } cases[] = {
        {"first child up: before its heading", 2, &TfrmMain::btnContentsMoveUpClick,
         "1:0:20000,2:0:10000,3:1:20000,4:0:30000,5:4:10000,6:5:10000,7:4:20000,8:0:40000"},
        // Only the level the entry joins is renumbered; its former siblings keep their values.
        {"top-level entry up after a heading: its last child", 8, &TfrmMain::btnContentsMoveUpClick,
         "1:0:20000,2:0:10000,3:1:20000,4:0:30000,5:4:10000,6:5:10000,7:4:20000,8:4:30000"},
        {"left from level 1: after its heading", 3, &TfrmMain::btnContentsMoveLeftClick,
         "1:0:20000,2:0:10000,3:0:30000,4:0:40000,5:4:10000,6:5:10000,7:4:20000,8:4:30000"},
        {"left from level 2, parent not last: before its parent", 6, &TfrmMain::btnContentsMoveLeftClick,
         "1:0:20000,2:0:10000,3:0:30000,4:0:40000,5:4:20000,6:4:10000,7:4:30000,8:4:40000"},
        {"right under a topic", 5, &TfrmMain::btnContentsMoveRightClick,
         "1:0:20000,2:0:10000,3:0:30000,4:0:40000,5:6:10000,6:4:10000,7:4:30000,8:4:40000"},
        {"down with children: past its own subtree", 6, &TfrmMain::btnContentsMoveDownClick,
         "1:0:20000,2:0:10000,3:0:30000,4:0:40000,5:6:10000,6:4:20000,7:4:10000,8:4:30000"},
    };
    // The cases build on each other: each one starts from the tree the last one left, so they
    // cannot be reordered or run alone. In the first, entry 2 leaves heading 1 for the top level,
    // which becomes 2, 1, 4, 8 with 10000 to 40000, while entry 3 keeps its 20000.
    for (const Case &c : cases) {
        Focus(c.id);
        (f.*c.move)(nullptr);
        EXPECT_EQ(Tree(), QString::fromLatin1(c.rows)) << c.what;
        EXPECT_EQ(f.FocusedContentsPageID(), c.id) << c.what;
        // The parent in the tree has to agree with the parent in the row. A mismatch would not
        // show until the contents were loaded again and the entry jumped.
        EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->NodeParent(f.vtC->FocusedNode())),
                  ::Rows(QStringLiteral("SELECT ParentID FROM Topics WHERE ID = %1").arg(c.id)).toInt())
            << c.what;
    }
}

TEST_F(MovePageTest, EdgesOfTheTreeSayWhyAndDropsFollowTheMode)
{
    TfrmMain &f = Fixture();
    const QString before = Tree();
    Boxes boxes;
    // Entry 1 is already at the top level, and entry 2 is the first child of its heading with no
    // sibling above to go under. Each move is refused with its own explanation.
    Focus(1);
    f.btnContentsMoveLeftClick(nullptr);
    Focus(2);
    f.btnContentsMoveRightClick(nullptr);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("You are as far left as you can go")));
    EXPECT_TRUE(boxes.texts[1].startsWith(
        QStringLiteral("You need to have a Heading above this entry, at the same level, before you can indent to the right.")));
    EXPECT_EQ(Tree(), before);

    // Onto itself, or into its own subtree: nothing.
    Focus(4);
    f.vtCDragDrop(f.vtC, f.GetNodeWithID(f.vtC, 4), DropMode::OnNode);
    f.vtCDragDrop(f.vtC, f.GetNodeWithID(f.vtC, 6), DropMode::Below);
    EXPECT_EQ(Tree(), before);

    // A drop on a node makes the entry its last child, so 8 comes after 6. The second drop, above
    // entry 1, brings it back to the top level as the first entry, and that level is renumbered.
    Focus(8);
    f.vtCDragDrop(f.vtC, f.GetNodeWithID(f.vtC, 5), DropMode::OnNode);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ID || ':' || Sequence FROM Topics WHERE ParentID = 5 ORDER BY Sequence")),
              QStringLiteral("6:10000,8:20000"));
    Focus(8);
    f.vtCDragDrop(f.vtC, f.GetNodeWithID(f.vtC, 1), DropMode::Above);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ID || ':' || Sequence FROM Topics WHERE ParentID = 0 ORDER BY Sequence")),
              QStringLiteral("8:10000,1:20000,4:30000"));
}

TEST_F(MovePageTest, IntegrityCheckOffersEveryCycleAndOrphan)
{
    TfrmMain &f = Open();
    // Pages 2, 4 and 3 form a ring through their parents, 7 and 8 are each other's parent, and 5
    // points at a parent that does not exist. Pages 1 and 6 are sound and must not be offered.
    Rows({{1, 0, 10000, QStringLiteral("T"), QStringLiteral("Fine")}, {2, 4, 10000, QStringLiteral("T"), QStringLiteral("Ring A")},
          {3, 2, 10000, QStringLiteral("T"), QStringLiteral("Ring B")}, {4, 3, 10000, QStringLiteral("T"), QStringLiteral("Ring C")},
          {5, 99, 10000, QStringLiteral("T"), QStringLiteral("Lost")}, {6, 1, 10000, QStringLiteral("T"), QStringLiteral("Child")},
          {7, 8, 10000, QStringLiteral("T"), QStringLiteral("Pair A")}, {8, 7, 10000, QStringLiteral("T"), QStringLiteral("Pair B")}});
    Boxes boxes;
    // The answers in order: recover Ring A, recover Lost, decline Pair A, recover Pair B, and
    // close the final message. Moving Ring A to the root breaks its ring, so 3 and 4 now hang
    // below it and are not asked about.
    boxes.answers = {IDYES, IDYES, IDNO, IDYES, IDOK};
    f.mnuCheckforCircularReferencesClick(nullptr);
    ASSERT_EQ(boxes.texts.size(), 5) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.texts[0], QStringLiteral("The following Topic is in a circular reference. [Ring A]. When recovered it "
                                             "will appear in the root of your Contents tree. Do you wish to recover it?"));
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("[Lost]")));
    EXPECT_TRUE(boxes.texts[1].startsWith(QStringLiteral("An Orphaned Topic has been found")));
    EXPECT_TRUE(boxes.texts[2].contains(QStringLiteral("[Pair A]")));
    EXPECT_TRUE(boxes.texts[3].contains(QStringLiteral("[Pair B]"))) << "declined, so the other one is offered";
    EXPECT_TRUE(boxes.texts[4].startsWith(QStringLiteral("Checks completed successfully. Because there were changes")));
    // Only the recovered pages 2, 5 and 8 change, each to parent 0 with its sequence kept. The
    // declined page 7 still has 8 as its parent and is reachable again through it.
    EXPECT_EQ(Tree(), QStringLiteral("1:0:10000,2:0:10000,3:2:10000,4:3:10000,5:0:10000,6:1:10000,7:8:10000,8:0:10000"));

    // The second run finds nothing left to repair, which shows that recovering one member of a
    // ring was enough.
    boxes.texts.clear();
    f.mnuCheckforCircularReferencesClick(nullptr);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Checks completed successfully.")});
}

TEST_F(DeletePageTest, TopicToPopupRetypesLinksAndDropsUnsharedKeywords)
{
    TfrmMain &f = Fixture();
    SetIni("CheckBoxQuestions", "ConvertTopicToPopup", QStringLiteral("1"));
    FlushProfileCache();
    Boxes boxes;
    // Heading 1 still has Apples and Pears below it, and a popup cannot hold entries, so one box
    // appears and no popup is made.
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
    f.btnTopicToPopupClick(nullptr);
    EXPECT_EQ(boxes.texts.size(), 1) << "a heading with entries is refused";
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Popups")), QStringLiteral("0"));

    // The fixture's project reference is removed first, so that it plays no part in the
    // conversion.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 0 WHERE ID = 2"));
    f.BO_TOPIC_LEAVE_OK = true;
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 2);
    f.btnTopicToPopupClick(nullptr);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Title, ContextString FROM Popups")), QStringLiteral("Apples|Apples"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Topics WHERE ID = 2")), QStringLiteral("0"));
    // The links are kept and given the popup type, unlike a deletion, where they would be removed.
    // They still find their target because the context string goes over unchanged.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT DISTINCT LinkType FROM Links WHERE LinkToCS = 'Apples'")), QStringLiteral("P"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword, ContextString FROM KeysTopics ORDER BY 1")), QStringLiteral("fruit|Pears"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword FROM Keys")), QStringLiteral("fruit"));
    EXPECT_EQ(f.vtP->TotalCount(), 1);
    EXPECT_EQ(f.GetNodeWithID(f.vtC, 2), nullptr);

    // Back again: the last top-level entry, with an index entry, links typed "T". The popup
    // loaded as modified is saved first.
    SetModalHook([](QDialog &) { return int(mrYes); });
    f.GetNodeWithIDAndMakeCurrent(f.vtP, f.TableIDOf(f.vtP, f.vtP->GetFirst()));
    f.btnPopupToTopicClick(nullptr);
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Popups")), QStringLiteral("0"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Title, PageType, ImageIndex, HelpID = BrowseID FROM Topics WHERE ParentID = 0 "
                                    "ORDER BY Sequence DESC LIMIT 1")),
              QStringLiteral("Apples|T|9|1"));
    // With Apples gone the top level held 10000 and 20000, so the page that comes back is placed
    // at 30000.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Sequence FROM Topics WHERE ParentID = 0 ORDER BY Sequence")),
              QStringLiteral("10000,20000,30000"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT DISTINCT LinkType FROM Links WHERE LinkToCS = 'Apples'")), QStringLiteral("T"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM KeysTopics WHERE Keyword = 'Apples'")), QStringLiteral("1"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Keys WHERE Keyword = 'Apples'")), QStringLiteral("1"));
}

TEST_F(DeletePageTest, ConversionFailingHalfWayLeavesThePageAsItWas)
{
    TfrmMain &f = Fixture();
    SetIni("CheckBoxQuestions", "ConvertTopicToPopup", QStringLiteral("1"));
    FlushProfileCache();
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 0 WHERE ID = 2"));
    const QString before = Snapshot();
    Boxes boxes;
    // The same forced stops as for deletion, at the stages of a conversion. Besides the old page
    // being intact, the popup table must be empty, so the new row has to be undone together with
    // the rest.
    for (const char *at : {"new row", "index", "links"}) {
        f.PageCommandStep = [at](const QString &step) {
            if (step == QLatin1String(at))
                throw std::runtime_error("forced");
        };
        f.BO_TOPIC_LEAVE_OK = true;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 2);
        f.btnTopicToPopupClick(nullptr);
        EXPECT_EQ(Snapshot(), before) << at;
        EXPECT_EQ(::Rows(QStringLiteral("SELECT COUNT(*) FROM Popups")), QStringLiteral("0")) << at;
        EXPECT_NE(f.GetNodeWithID(f.vtC, 2), nullptr) << at;
    }
    f.PageCommandStep = {};
}

TEST_F(AddPageTest, ConvertAllNumbersAfterTheTopicsAndKeepsReferencedPopups)
{
    TfrmMain &f = Open();
    // Popup Two is referenced from project 3 and is the one that must stay. The others are free to
    // become topics.
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID, ReferencedProject) VALUES "
                                  "(1, 'One', 'One', 1, 0), (2, 'Two', 'Two', 2, 3), (3, 'Three', 'Three', 3, 0), "
                                  "(4, 'Four', 'Four', 4, 0)"));
    dm->db.Execute(QStringLiteral("INSERT INTO Links (LinkType, LinkFromCS, LinkToCS) VALUES ('P', 'x', 'One'), ('P', 'x', 'Two')"));
    f.LoadVPopupsTree();
    f.ChangeLeftTab(f.tsP);
    f.GetNodeWithIDAndMakeCurrent(f.vtP, 1);
    Boxes boxes;
    f.popPConvertAllPopupsToTopicsClick(nullptr);
    // The list is sorted by title, hence Four, One, Three, and the numbers run on without the gap
    // left by Two. The steps are 1 here, not the 10000 used when a single page is added.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Title || ':' || Sequence FROM Topics ORDER BY Sequence")),
              QStringLiteral("Four:2,One:3,Three:4")) << "in the order of the popups list";
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Title FROM Popups")), QStringLiteral("Two"));
    // The link to the converted popup becomes a topic link, while the link to the popup that
    // stayed keeps its type.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT LinkToCS || LinkType FROM Links ORDER BY 1")), QStringLiteral("OneT,TwoP"));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("Some Popups were not converted because they are Referenced from other Projects. "
                                             "These popups need to be deleted manually."));
    EXPECT_EQ(f.vtC->TotalCount(), 3);
    EXPECT_EQ(f.vtP->TotalCount(), 1);
}

TEST_F(DeletePageTest, RenameChangesOnlyThePagesOwnIndexRows)
{
    TfrmMain &f = Fixture();
    // "Pears" is also a keyword of another page; "Apples" has its own keyword row.
    dm->db.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (3, 0, 0, 'Pears')"));
    dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, Title, ContextString) VALUES ('Pears', 'Pears', 'Pears'), "
                                  "('Pears', 'Last', 'Last')"));
    // Renames one page through the dialog. The modified marks are cleared first, because a rename
    // may leave changed text in the editor and moving to another page would then have to deal with
    // those edits.
    auto rename = [&](int id, const QString &title) {
        SetModalHook([title](QDialog &d) {
            auto *dlg = dynamic_cast<TfrmChangeTitle *>(&d);
            if (!dlg)
                return int(mrYes); // the save question of the renamed page's edits
            dlg->fldTitle->setText(title);
            return int(mrOk);
        });
        f.BO_RV_MODIFIED = false;
        f.rvNonscroll->SetModified(false);
        f.rvScroll->SetModified(false);
        f.BO_TOPIC_LEAVE_OK = true;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, id);
        ASSERT_EQ(f.FocusedContentsPageID(), id);
        qv::test::LogCapture log;
        f.EditContentsTitle();
        // On a title that was not stored, the log captured during the command is added to the
        // failure to show why.
        if (!title.isEmpty() && Row(id, "Title") != title)
            ADD_FAILURE() << log.Lines().join(QLatin1Char('\n')).toStdString();
        // The tree shows the row's title, after every rename, not only the first.
        EXPECT_EQ(f.vtC->Text(f.GetNodeWithID(f.vtC, id)), Row(id, "Title"));
    };
    const QString before = Snapshot();
    rename(3, QStringLiteral("Pears"));
    rename(3, QString());
    EXPECT_EQ(Snapshot(), before) << "the same or an empty title does nothing";

    rename(3, QStringLiteral("Ripe Pears"));
    EXPECT_EQ(Row(3, "Title"), QStringLiteral("Ripe Pears"));
    // Only the row that had the old title as its keyword and belonged to page 3 has changed. Pears
    // stays listed under "fruit", Last stays under "Pears", and the context string is still the
    // old one. Joined text is sorted by plain character values, so capitals come first.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword || '>' || ContextString FROM KeysTopics ORDER BY 1")),
              QStringLiteral("Pears>Last,Ripe Pears>Pears,apples>Apples,fruit>Apples,fruit>Pears"));
    // The column itself sorts without regard to case here, so "apples" comes before "Pears",
    // unlike in the joined text above.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword FROM Keys ORDER BY 1")),
              QStringLiteral("apples,fruit,Pears,Ripe Pears")) << "still used by another page, so a new row";

    rename(4, QStringLiteral("Final"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword FROM KeysTopics WHERE ContextString = 'Last'")), QStringLiteral("Pears"))
        << "a keyword that is not the old title stays";
    // Page 4 now gets an index row under its present title, and no other page uses that keyword.
    // The next rename can therefore change the keyword row in place, which shows in its ID staying
    // 9.
    dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, Title, ContextString) VALUES ('Final', 'Final', 'Last')"));
    dm->db.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (9, 0, 0, 'Final')"));
    rename(4, QStringLiteral("The End"));
    EXPECT_EQ(::Rows(QStringLiteral("SELECT Keyword FROM Keys WHERE ID = 9")), QStringLiteral("The End"))
        << "used by no other page, so renamed";
}

namespace {

TEST(PageSequence, HeadingContextStringCandidate)
{
    // A space is dropped and capitalises the letter after it, while a hyphen is dropped without
    // that effect: "x-y z" gives "xyZ". Underscores, digits and square brackets stay, an accented
    // letter is left out, and an empty title gives an empty result.
    const struct {
        const char *title, *candidate;
    } cases[] = {{"My new page 2", "MyNewPage2"}, {"a  b", "aB"}, {"x-y z", "xyZ"}, {" lead", "Lead"},
                 {"under_score [x]", "under_score[x]"}, {"caf\u00e9 12", "caf12"}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(HeadingContextStringCandidate(QString::fromUtf8(c.title)), QLatin1String(c.candidate)) << c.title;
}

// Answers the one-line prompt with a text, and any save question with Yes.
void AnswerPrompt(const QString &text, int result = mrOk)
{
    // Text and result are captured by value because the hook runs after this function has
    // returned. The text is filled in even when the result is Cancel, so a cancelled prompt shows
    // that the command ignores what was typed.
    SetModalHook([text, result](QDialog &d) {
        auto *prompt = dynamic_cast<TfrmGetResponse *>(&d);
        if (!prompt)
            return int(mrYes);
        prompt->editText->setText(text);
        return result;
    });
}

// "id/parentID" of every contents node in tree order.
QString TreeShape(TfrmMain &f)
{
    // An entry at the top level gives 0 as its parent, the same value its row has in ParentID. The
    // texts can thus be compared before and after a reload.
    QStringList out;
    for (VirtualNode *n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
        out << QStringLiteral("%1/%2").arg(f.TableIDOf(f.vtC, n)).arg(f.TableIDOf(f.vtC, f.vtC->NodeParent(n)));
    return out.join(u' ');
}

TEST_F(DeletePageTest, RenamingAPopupChangesItsRowAndItsEntry)
{
    TfrmMain &f = Fixture();
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (7, 'Tip', 'tip', 900), "
                                  "(8, 'Zed', 'zed', 901)"));
    // The rows went in behind the open dataset, so it is read again before the tree is loaded.
    dm->dsP.Requery();
    f.LoadVPopupsTree();
    const auto rename = [&](const QString &title) {
        AnswerPrompt(title);
        f.BO_POPUP_LEAVE_OK = true;
        ASSERT_TRUE(f.GetNodeWithIDAndMakeCurrent(f.vtP, 7));
        f.popPopupEditTitleClick();
    };
    const auto title = [] { return ::Rows(QStringLiteral("SELECT Title FROM Popups WHERE ID = 7")); };
    for (const QString &t : {QString(), QStringLiteral("Tip")}) {
        rename(t);
        EXPECT_EQ(title(), QStringLiteral("Tip")) << "the same or an empty title changes nothing";
    }
    // Two renames in a row, since the second one depends on the first having left the row and the
    // node in step.
    rename(QStringLiteral("Better tip"));
    rename(QStringLiteral("Best tip"));
    EXPECT_EQ(title(), QStringLiteral("Best tip"));
    VirtualNode *n = f.GetNodeWithID(f.vtP, 7);
    EXPECT_EQ(f.vtP->Text(n, 0), QStringLiteral("Best tip"));
    EXPECT_EQ(f.vtP->Text(n, 1), QStringLiteral("900"));
    EXPECT_EQ(f.vtP->Text(n, 2), QStringLiteral("tip")) << "links name the popup by its context string, which stays";
    EXPECT_EQ(f.vtP->FocusedNode(), n);

    // With no entry focused the command has nothing to work on and must say so instead of opening
    // the prompt.
    f.vtP->SetFocusedNode(nullptr);
    Boxes boxes;
    f.popPopupEditTitleClick();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Please select a Popup to edit. Thank you.")});
}

TEST_F(DeletePageTest, AMergeEntryFollowsATopicOrEndsAHeadingAndStaysThereAfterReopening)
{
    TfrmMain &f = Fixture();
    const auto merge = [&](int focusId, const QString &file, int result = mrOk) {
        AnswerPrompt(file, result);
        f.BO_TOPIC_LEAVE_OK = true;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, focusId);
        f.mnuInsertMergeClick();
        return ::Rows(QStringLiteral("SELECT MAX(ID) FROM Topics")).toInt();
    };
    const QString before = Snapshot();
    // The first call types a name but cancels, the second confirms without a name. Each has to
    // stop before a row is written.
    merge(1, QStringLiteral("x.chm::/contents.hhc"), mrCancel);
    merge(1, QString());
    EXPECT_EQ(Snapshot(), before) << "Cancel or an empty name adds nothing";

    const int underHeading = merge(1, QStringLiteral("a.chm::/contents.hhc"));
    const int afterTopic = merge(2, QStringLiteral("b.chm::/contents.hhc"));
    const int atTop = merge(4, QStringLiteral("c.chm::/contents.hhc"));
    // Entered on the heading, the entry becomes its last child; entered on a topic, it comes right
    // after that topic at the same level. The 0 after the last one shows that it stayed at the top
    // level beside page 4.
    const QString shape = QStringLiteral("1/0 2/1 %2/1 3/1 %1/1 4/0 %3/0").arg(underHeading).arg(afterTopic).arg(atTop);
    EXPECT_EQ(TreeShape(f), shape);
    // Joining with a NULL would make the whole text NULL in SQLite, so this also shows that the
    // help ID is a stored 0 and the context string a stored empty text.
    EXPECT_EQ(Row(underHeading, "PageType || ImageIndex || '|' || HelpID || '|' || ContextString || '|' || Title"),
              QStringLiteral("I45|0||a.chm::/contents.hhc"));
    // The entry after Apples could have taken 15000, but the whole level is expected in even steps
    // of 10000 in tree order.
    EXPECT_EQ(::Rows(QStringLiteral("SELECT ID || ':' || Sequence FROM Topics WHERE ParentID = 1 ORDER BY Sequence")),
              QStringLiteral("2:10000,%1:20000,3:30000,%2:40000").arg(afterTopic).arg(underHeading));
    const TPageNodeData *rec = f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, atTop));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->PageKind, 2);
    EXPECT_EQ(rec->ImageIndex, 45);
    EXPECT_EQ(f.pcLeft->tabText(f.pcLeft->indexOf(f.tsC)), QStringLiteral("Contents (7)"));

    // The tree is built again from the rows alone, so an entry placed right only on screen would
    // turn up somewhere else now.
    f.LoadVContentsTree();
    EXPECT_EQ(TreeShape(f), shape) << "the rows carry their tree parents";
}

TEST_F(DeletePageTest, MakingAHeadingEditableGivesItAHelpIDAndAContextString)
{
    TfrmMain &f = Fixture();
    // Takes away the context string and the help ID, so that the values checked below have to come
    // from the command.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET Title = 'My new page 2', ContextString = '', HelpID = NULL, "
                                  "ImageIndex = 1 WHERE ID = 1"));
    dm->dsT.Requery();
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    f.BO_TOPIC_LEAVE_OK = true;
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
    f.vtCFocusChanged();
    // The command works on the record the page query stands on, so the test first makes sure that
    // this is the heading.
    ASSERT_EQ(dm->qT.FieldByName(u"ID").AsInteger(), 1);
    SetModalHook([](QDialog &) { return int(mrYes); });
    f.btnMakeHeadingEditableClick();
    EXPECT_EQ(Row(1, "ImageIndex"), QStringLiteral("21"));
    EXPECT_GT(Row(1, "HelpID").toLongLong(), 0);
    // The expected start is what HeadingContextStringCandidate makes of the title. Case and
    // whatever may follow are left open.
    EXPECT_TRUE(Row(1, "ContextString").startsWith(QStringLiteral("MyNewPage2"), Qt::CaseInsensitive)) << Row(1, "ContextString").toStdString();
    EXPECT_EQ(f.Props.GetPageProperty(22), QStringLiteral("Yes"));
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1) << "the heading is loaded again, now as an editable page";

    // A page referenced from another project is refused.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 5, ImageIndex = 1 WHERE ID = 1"));
    // The project reference was written straight to the table, so the query is read again for the
    // command to see it.
    dm->qT.Requery();
    Boxes boxes;
    f.btnMakeHeadingEditableClick();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("This page is Referenced from another Project."))) << boxes.texts[0].toStdString();
    EXPECT_EQ(Row(1, "ImageIndex"), QStringLiteral("1"));
}

TEST_F(DeletePageTest, ResetHelpIDsReloadsTheTreesOnlyAfterOK)
{
    TfrmMain &f = Fixture();
    const QString next = ::Rows(QStringLiteral("SELECT NextHelpID || '/' || NextPopupHelpID FROM Project"));
    QString shown;
    int answer = mrCancel;
    SetModalHook([&](QDialog &d) {
        auto *dlg = dynamic_cast<TfrmResetHelpIDs *>(&d);
        if (!dlg)
            return int(mrYes);
        shown = dlg->fldTID->text() + QLatin1Char('/') + dlg->fldPID->text();
        // What the dialog itself does on OK: new help IDs.
        dm->db.Execute(QStringLiteral("UPDATE Topics SET HelpID = ID + 500"));
        return answer;
    });
    // The node is looked up on each call because a reload can replace the nodes, and a pointer
    // kept from before would no longer be valid.
    const auto helpIdShown = [&] { return f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 4))->HelpID; };
    const QString old = helpIdShown();
    f.mnuResetHelpIDsClick();
    EXPECT_EQ(shown, next);
    EXPECT_EQ(helpIdShown(), old) << "cancelled: nothing reloads";

    answer = mrOk;
    f.BO_TOPIC_LEAVE_OK = true;
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 4);
    f.mnuResetHelpIDsClick();
    // Page 4 gets 4 + 500, which the tree can show only if it was read again. The focus was on 4
    // before the command, so finding it on 1 is also the work of the reload.
    EXPECT_EQ(helpIdShown(), QStringLiteral("504"));
    EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->FocusedNode()), 1) << "the first entry is made current";
    EXPECT_EQ(f.pcLeft->currentWidget(), f.tsC);
}

} // namespace

namespace {

TEST_F(DeletePageTest, RenamingReplacesOnlyTheFirstOldTitleOfTheNonscrollingRegion)
{
    TfrmMain &f = Fixture();
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 4);
    ASSERT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 4);
    // The old title stands in the text twice. The expected "Final words: Last" shows that the
    // first occurrence is replaced and the second left alone, even though both match.
    f.rvNonscroll->LoadText(QStringLiteral("Last words: Last"), 0, 0);
    SetModalHook([](QDialog &d) {
        auto *dlg = dynamic_cast<TfrmChangeTitle *>(&d);
        if (!dlg)
            return int(mrYes);
        dlg->fldTitle->setText(QStringLiteral("Final"));
        return int(mrOk);
    });
    f.EditContentsTitle();
    EXPECT_EQ(f.rvNonscroll->GetPlainText().trimmed(), QStringLiteral("Final words: Last"));
    EXPECT_EQ(Row(4, "Title"), QStringLiteral("Final"));
}

} // namespace
