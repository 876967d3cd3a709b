// How the page views draw, sort and search, and the navigation list's CSV file.

#include "pages/qv_PageNodeData.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"
#include "ScriptedAnswerer.h"
#include "LogCapture.h"

#include <algorithm>
#include <QFile>
#include <QFileDialog>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

TEST(TreeViewRules, IconsAndStateImages)
{
    // A row holds one record and the icons the two views must give it. Images 1 and 2 follow the
    // open state in the contents tree: {0, 2, false, false, 1, 2} is stored as 2 but drawn closed
    // as 1. NavigationIcon takes no open state, so the same row keeps 2 there. A locked heading
    // row shows the same split, 49 or 50 in the contents against 49 in the navigation list.
    struct Case {
        int kind, image;
        bool locked, expanded;
        int contents, navigation;
    } cases[] = {
        {0, 1, false, true, 2, 2},   {0, 2, false, false, 1, 2}, {0, 1, true, true, 49, 49},
        {0, 2, true, false, 50, 49}, {0, 3, false, false, 3, 4}, {0, 4, true, false, 50, 49},
        {0, 21, true, true, 51, 51}, {1, 9, false, true, 9, 9},  {1, 9, true, true, 48, 48},
        {1, 46, true, true, 52, 52}, {2, 45, false, true, 45, 45},
    };
    for (const Case &c : cases) {
        TPageNodeData r;
        r.PageKind = c.kind;
        r.ImageIndex = c.image;
        r.Locked = c.locked;
        EXPECT_EQ(ContentsIcon(r, c.expanded), c.contents) << c.kind << "/" << c.image << "/" << c.locked;
        EXPECT_EQ(NavigationIcon(r), c.navigation) << c.kind << "/" << c.image << "/" << c.locked;
    }
    // The one record is changed step by step, so it is still locked at the third check: a
    // referenced popup shows 56 even when the lock alone would give 54.
    TPageNodeData p;
    EXPECT_EQ(PopupIcon(p), 53);
    p.Locked = true;
    EXPECT_EQ(PopupIcon(p), 54);
    p.ReferencedProject = 3;
    EXPECT_EQ(PopupIcon(p), 56);

    // A status number n maps to picture n - 1, so " 3 " gives 2 once the blanks are ignored. Zero,
    // an empty text and a text that is no number all give -1, which means no picture.
    EXPECT_EQ(StateImageOf(QStringLiteral("0")), -1);
    EXPECT_EQ(StateImageOf(QString()), -1);
    EXPECT_EQ(StateImageOf(QStringLiteral("x")), -1);
    EXPECT_EQ(StateImageOf(QStringLiteral(" 3 ")), 2);
}

TEST(TreeViewRules, SearchMatchesOverTheShorterLength)
{
    // The comparison stops at the end of the shorter text, so "ab" and "abcdef" both equal "abc".
    // Code that needs real equality cannot use it.
    for (const char *text : {"ab", "abcdef", "ABCDEF", "abc"})
        EXPECT_EQ(PrefixCompareText(QStringLiteral("abc"), QLatin1String(text)), 0) << text;
    EXPECT_NE(PrefixCompareText(QStringLiteral("abc"), QStringLiteral("abd")), 0);
    // The match is tied to the start of the text; "abc" further inside does not count.
    EXPECT_NE(PrefixCompareText(QStringLiteral("abc"), QStringLiteral("xabc")), 0);
    // Only ASCII letters fold their case.
    EXPECT_NE(AnsiCompareText(QStringLiteral("Ä"), QStringLiteral("ä")), 0);
    // The whole text has to be a number. Leading digits are not picked out, so "12x" gives 0 and
    // not 12.
    EXPECT_EQ(NumberOrZero(QStringLiteral("12x")), 0);
}

TEST(TreeViewRules, TheSignsBetweenCapitalsAndSmallLettersSortAfterTheLetters)
{
    QStringList names{QStringLiteral("_private"), QStringLiteral("Zeta"), QStringLiteral("[x]"), QStringLiteral("apple"),
                      QStringLiteral("`tick"), QStringLiteral("^up"), QStringLiteral("\\back"), QStringLiteral("]y"),
                      QStringLiteral("1st"), QStringLiteral("Apple")};
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return AnsiCompareText(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{QStringLiteral("1st"), QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("Zeta"),
                                  QStringLiteral("[x]"), QStringLiteral("\\back"), QStringLiteral("]y"), QStringLiteral("^up"),
                                  QStringLiteral("_private"), QStringLiteral("`tick")}));
    EXPECT_EQ(AnsiCompareText(QStringLiteral("apple"), QStringLiteral("APPLE")), 0);
}

// Fixture for the view tests: the main window with four known topics loaded in both the contents
// tree and the navigation list.
class TreeViewTest : public MainWindowTest {
protected:
    // Replaces the topics of the project and then loads the trees, in that order, because the
    // trees take their nodes from the table. Node pointers have to be looked up after this call.
    TfrmMain &Window()
    {
        TfrmMain &f = CreateShown();
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
        // The values serve several tests. The comma, the quotes and the line break in the titles
        // try the CSV quoting, "Alpha" with its capital tries sorting without case, and "x" and
        // "abcdef" are help IDs that are no numbers.
        const struct {
            int id;
            const char *help, *title;
        } rows[] = {{1, "30", "beta, \"quoted\""}, {2, "x", "Alpha"}, {3, "5", "line\nbreak"}, {4, "abcdef", "gamma"}};
        int seq = 0;
        for (const auto &r : rows)
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString, "
                                          "ImageIndex) VALUES (:I, 0, :S, 'T', :T, 0, :C, 9)"),
                           {{QStringLiteral("I"), r.id}, {QStringLiteral("S"), ++seq}, {QStringLiteral("T"), QString::fromUtf8(r.title)},
                            {QStringLiteral("C"), QStringLiteral("cs%1").arg(r.id)}});
        f.LoadVContentsTree();
        f.BO_NAV_TREE_LOADED = true;
        f.LoadVNavTree();
        // Help IDs as the records carry them (the column is numeric in the table).
        for (const auto &r : rows)
            f.vtNav->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtNav, r.id))->HelpID = QLatin1String(r.help);
        return f;
    }
    // Gives the topic IDs of the navigation list from top to bottom, for example "2 4 3 1", so a
    // whole sort order can be checked in one comparison.
    static QString Order(TfrmMain &f)
    {
        QStringList ids;
        for (PVirtualNode n = f.vtNav->GetFirst(); n; n = f.vtNav->GetNext(n))
            ids << QString::number(f.TableIDOf(f.vtNav, n));
        return ids.join(u' ');
    }
};

TEST_F(TreeViewTest, HeaderClicksSortAndMarkTheSortColumn)
{
    TfrmMain &f = Window();
    const QColor sortColour(0xF7, 0xF7, 0xF7);
    HeaderClickInfo click;
    click.Column = 0;
    f.vtNav->OnHeaderClick(f.vtNav, click);
    // The help IDs 30, x, 5 and abcdef count as 30, 0, 5 and 0. Topics 2 and 4 tie at 0 and come
    // first, then topic 3 with 5 and topic 1 with 30.
    EXPECT_EQ(Order(f), QStringLiteral("2 4 3 1")) << "help IDs that are not numbers sort as 0";
    EXPECT_EQ(f.vtNav->Header.ColumnColor(0), sortColour);
    // A second click on the same column turns the direction round, which brings topic 1 with help
    // ID 30 to the top.
    f.vtNav->OnHeaderClick(f.vtNav, click);
    EXPECT_EQ(f.vtNav->Header.SortDirection(), SortDirection::Descending);
    EXPECT_EQ(f.TableIDOf(f.vtNav, f.vtNav->GetFirst()), 1);

    // Changing to another column starts ascending again, although the last sort was descending. By
    // title this gives Alpha, beta, gamma, line.
    click.Column = 1;
    f.vtNav->OnHeaderClick(f.vtNav, click);
    EXPECT_EQ(f.vtNav->Header.SortDirection(), SortDirection::Ascending);
    EXPECT_EQ(Order(f), QStringLiteral("2 1 4 3"));
    EXPECT_FALSE(f.vtNav->Header.ColumnColor(0).isValid()) << "the old column gets the tree's colour back";
    EXPECT_EQ(f.vtNav->Header.ColumnColor(1), sortColour);

    // A right click must not sort, so the sort column stays at 1 although the click names column
    // 2.
    click.Button = Qt::RightButton;
    click.Column = 2;
    f.vtNav->OnHeaderClick(f.vtNav, click);
    EXPECT_EQ(f.vtNav->Header.SortColumn(), 1);
}

TEST_F(TreeViewTest, IncrementalSearchAndColoursOfTheViews)
{
    TfrmMain &f = Window();
    // Property 211 switches the status images on, but it takes effect only when LoadStatusImages
    // reads it. Without both steps the state image checks below would get -1.
    f.SetProjectProperty(211, QStringLiteral("Yes"));
    f.LoadStatusImages();
    // The search looks in the focused column. Column 0 holds the help IDs, where "ABC" finds
    // "abcdef" of topic 4; no title begins with these letters.
    f.vtNav->SetFocusedColumn(0);
    EXPECT_EQ(f.TableIDOf(f.vtNav, f.vtNav->SearchIncrementally(QStringLiteral("ABC"))), 4);

    PVirtualNode c = f.GetNodeWithID(f.vtC, 2), n = f.GetNodeWithID(f.vtNav, 2);
    // The two trees keep separate records for the same topic, so the marks have to be set in both.
    for (VirtualTree *t : {f.vtC, f.vtNav}) {
        TPageNodeData *rec = t->GetNodeData<TPageNodeData>(t == f.vtC ? c : n);
        rec->Revised = true;
        rec->ExcludePDF = true;
        rec->SecondText = QStringLiteral("3");
    }
    TreeTextStyle style;
    f.vtC->OnPaintText(f.vtC, style, c, 0);
    EXPECT_EQ(style.FontColor, QColor(Qt::red));
    // The style is emptied first; otherwise the red left by the contents tree would let the second
    // check pass by itself.
    style = {};
    f.vtNav->OnPaintText(f.vtNav, style, n, 1);
    EXPECT_EQ(style.FontColor, QColor(Qt::red));

    QColor row;
    f.vtC->OnBeforeItemErase(f.vtC, c, row);
    EXPECT_EQ(row, QColor(0xFF, 0xCC, 0xCC));
    EXPECT_FALSE(f.vtNav->OnBeforeItemErase) << "the navigation list has no excluded colour";

    // Status "3" is picture 2. The navigation list has several columns and shows the picture in
    // the first one, so column 1 gives -1.
    EXPECT_EQ(f.vtC->ImageIndex(c, ImageKind::State), 2);
    EXPECT_EQ(f.vtNav->ImageIndex(n, ImageKind::State, 0), 2);
    EXPECT_EQ(f.vtNav->ImageIndex(n, ImageKind::State, 1), -1);
    // The flag is looked at whenever an image is asked for, so clearing it hides the pictures
    // without another load.
    f.BO_SHOW_STATUS_IMAGES = false;
    EXPECT_EQ(f.vtC->ImageIndex(c, ImageKind::State), -1);
}

TEST_F(TreeViewTest, NavigationCsvKeepsThreeFieldsWhateverTheTitlesHold)
{
    TfrmMain &f = Window();
    const QString dir = Dir() + QStringLiteral("/out");
    QDir().mkpath(dir);
    AnswererScope answers;
    // The answer has to be in place before the click, because the save dialog opens and closes
    // inside that call. It picks "nav" without an extension, and the export is expected to add
    // ".csv".
    answers->ExpectDialog(QStringLiteral("GetSaveFileName"), [&dir](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(dir + QStringLiteral("/nav"));
        return int(mrOk);
    });
    f.munPopNavSaveNavigationTreeasClick();
    QFile file(dir + QStringLiteral("/nav.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("HelpID,Title,ContextString\r\n"));

    // Python's csv module reads the file back, so the quoting is judged by a reader that shares no
    // code with the export. Opening with newline='' leaves the line break inside a title to that
    // reader.
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                                                   "print(len(rows), set(len(r) for r in rows), rows[1][1])"),
              file.fileName()});
    ASSERT_TRUE(py.waitForFinished(20000));
    // Five rows are the header and four topics. An unquoted line break in topic 3 would add a row,
    // and an unquoted comma in topic 1 would add a field to the set, which must hold just 3.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("5 {3} beta, \"quoted\""));
}

} // namespace

namespace {

TEST_F(TreeViewTest, SettingAStatusChangesRowContentsNodeAndNavigationNodeAtOnce)
{
    TfrmMain &f = Window();
    // Window() wrote the topics by SQL, past this open dataset, so it must be read again before
    // the status is set through the window.
    dm->dsT.Requery();
    // The number is taken from the end of the item's name, and both name forms, with and without
    // the extra "P", are understood.
    EXPECT_EQ(TfrmMain::StatusNumberOfItem(QStringLiteral("popStatusImage05")), 5);
    EXPECT_EQ(TfrmMain::StatusNumberOfItem(QStringLiteral("popPStatusImage20")), 20);
    f.vtC->SetFocusedNode(f.GetNodeWithID(f.vtC, 3));
    // The argument is the status to set, whatever number the method's name carries, and the
    // focused contents node says which topic gets it.
    f.popStatusImage01Click(5);
    // A query of its own reads the stored row, so the check does not depend on what the trees
    // hold.
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select StatusIndex from Topics where ID=3"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 5);
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 3))->SecondText, QStringLiteral("5"));
    EXPECT_EQ(f.vtNav->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtNav, 3))->SecondText, QStringLiteral("5"));

    // The status sort orders by the number and leaves the flag clear.
    f.popNavSortByStatusImageClick();
    // Topic 3 is the only one that was given a status, so an ascending sort puts it last.
    EXPECT_EQ(f.TableIDOf(f.vtNav, f.vtNav->GetLast()), 3);
    EXPECT_FALSE(f.BO_SORT_BY_STATUS_IMAGE);

    // A referenced page is refused.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 2 WHERE ID = 1"));
    dm->dsT.Requery();
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This page is Referenced (Read Only)"), IDOK);
    f.vtC->SetFocusedNode(f.GetNodeWithID(f.vtC, 1));
    f.popStatusImage01Click(7);
    // Both an empty text and "0" mean no status, so either shows that the 7 was not taken over.
    EXPECT_TRUE(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 1))->SecondText.isEmpty() ||
                f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 1))->SecondText == QStringLiteral("0"));
}

} // namespace

namespace {

// A status image list of its own in a folder of the test.
QString WriteList(const QString &folder, const QString &images)
{
    QDir().mkpath(folder);
    QFile list(folder + QStringLiteral("/Mine.txt"));
    EXPECT_TRUE(list.open(QIODevice::WriteOnly));
    // The images block is put directly before "[Captions]", so its last line must end with a line
    // break; without one the section heading would be joined to an entry.
    list.write(QStringLiteral("[Image Dimensions]\r\nWidth=12\r\nHeight=12\r\n[Images]\r\n%1[Captions]\r\n1=&One\r\n4=F&our\r\n")
                   .arg(images)
                   .toUtf8());
    // This is the one picture that is written, in the size the list declares. An entry with
    // another file name therefore counts as missing.
    QImage picture(12, 12, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/a.bmp"), "BMP"));
    return list.fileName();
}

TEST_F(TreeViewTest, StatusImageListsFollowTheProjectProperties)
{
    TfrmMain &f = Window();
    QAction *item1 = f.Action(QStringLiteral("popStatusImage01")), *item4 = f.Action(QStringLiteral("popPStatusImage04"));
    QAction *item9 = f.Action(QStringLiteral("popStatusImage09"));
    QAction *sortByStatus = f.Action(QStringLiteral("popNavSortByStatusImage"));
    auto *submenu = qobject_cast<QMenu *>(f.Control(QStringLiteral("popSetStatusImageTo")));
    ASSERT_TRUE(item1 && item4 && item9 && sortByStatus && submenu);
    // This node has status 3 throughout and shows whether state images are on: 2 when they are, -1
    // when they are not.
    PVirtualNode c = f.GetNodeWithID(f.vtC, 2);
    f.vtC->GetNodeData<TPageNodeData>(c)->SecondText = QStringLiteral("3");

    // Switching the images off has to reach the submenu, its items, the sort command and the first
    // navigation column, which is 78 wide without pictures and 86 with them.
    f.SetProjectProperty(211, QStringLiteral("No"));
    f.LoadStatusImages();
    EXPECT_FALSE(f.BO_SHOW_STATUS_IMAGES);
    EXPECT_FALSE(submenu->menuAction()->isVisible());
    EXPECT_FALSE(item1->isVisible());
    EXPECT_FALSE(sortByStatus->isVisible());
    EXPECT_EQ(f.vtNav->Header.ColumnWidth(0), 78);
    EXPECT_EQ(f.vtC->ImageIndex(c, ImageKind::State), -1);

    // The shipped list, chosen when the project names none.
    f.SetProjectProperty(211, QStringLiteral("Yes"));
    f.SetProjectProperty(212, QString());
    f.LoadStatusImages();
    // The load writes the default name back into property 212, so the project names its list from
    // then on.
    EXPECT_EQ(f.GetProjectProperty(212), QStringLiteral("Simple.txt"));
    EXPECT_TRUE(f.BO_SHOW_STATUS_IMAGES);
    EXPECT_TRUE(submenu->menuAction()->isVisible());
    EXPECT_TRUE(item1->isVisible());
    EXPECT_EQ(item1->text(), QStringLiteral("&New"));
    EXPECT_FALSE(item9->isVisible()) << "the shipped list has eight states";
    EXPECT_TRUE(sortByStatus->isVisible());
    EXPECT_EQ(f.vtNav->Header.ColumnWidth(0), 86);
    // There are 20 slots however many states a list has. Slot 7 belongs to status 8, the last one
    // of this list.
    ASSERT_EQ(f.imgStatusImages.size(), 20);
    EXPECT_FALSE(f.imgStatusImages[7].isNull());
    EXPECT_EQ(f.vtC->ImageIndex(c, ImageKind::State), 2);

    // A missing picture and an empty row keep their slots: status 4 still shows picture 3.
    const QString folder = Dir() + QStringLiteral("/images");
    WriteList(folder, QStringLiteral("1=a.bmp\r\n2=gone.bmp\r\n3=\r\n4=a.bmp\r\n"));
    // Property 210 gives the folder and 212 the list inside it; both messages expected below show
    // the joined path.
    f.SetProjectProperty(210, folder);
    f.SetProjectProperty(212, QStringLiteral("Mine.txt"));
    {
        AnswererScope answers;
        // Only status 2 causes a message. Status 3 has an empty file name and is passed over
        // silently.
        answers->ExpectBox(QStringLiteral("The following Status Image was not found: ") + folder + QStringLiteral("/gone.bmp"), IDOK);
        f.LoadStatusImages();
    }
    ASSERT_EQ(f.imgStatusImages.size(), 20);
    EXPECT_FALSE(f.imgStatusImages[0].isNull());
    EXPECT_TRUE(f.imgStatusImages[1].isNull());
    EXPECT_TRUE(f.imgStatusImages[2].isNull());
    EXPECT_FALSE(f.imgStatusImages[3].isNull());
    EXPECT_EQ(f.imgStatusImages[3].availableSizes().value(0), QSize(12, 12));
    EXPECT_TRUE(item4->isVisible());
    EXPECT_EQ(item4->text(), QStringLiteral("F&our"));
    // A status without a picture is not offered in the menu, though its slot stays.
    EXPECT_FALSE(f.Action(QStringLiteral("popStatusImage02"))->isVisible());

    // A list that is not there: one message, no state images.
    f.SetProjectProperty(212, QStringLiteral("Nowhere.txt"));
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("The Status Image List was not found: ") + folder + QStringLiteral("/Nowhere.txt"), IDOK);
        f.LoadStatusImages();
    }
    // A missing list clears the 20 slots of the list before it, so no old pictures remain in use.
    EXPECT_TRUE(f.imgStatusImages.isEmpty());
    EXPECT_FALSE(submenu->menuAction()->isVisible());
    {
        // Unattended, nobody answers: the message only goes to the log.
        qv::test::LogCapture log;
        f.Unattended = true;
        f.LoadStatusImages();
        // The flag is taken back at once, because the next step needs its dialog answered again.
        f.Unattended = false;
        EXPECT_TRUE(log.Contains(QStringLiteral("The Status Image List was not found: ")));
    }

    // Tools > Status Images: whatever the dialog chose is loaded when it closes.
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("TfrmStatusImages"), [&f](QDialog &) {
        f.SetProjectProperty(212, QStringLiteral("Simple.txt"));
        // The folder property still names the test's folder, which has no Simple.txt. Emptying it
        // leads back to the shipped list.
        f.SetProjectProperty(210, QString());
        return int(mrOk);
    });
    f.Action(QStringLiteral("mnuStatusImages"))->trigger();
    EXPECT_EQ(f.imgStatusImages.size(), 20);
    EXPECT_TRUE(submenu->menuAction()->isVisible());
}

TEST_F(TreeViewTest, ThePopupsListShowsItsThreeColumnsAndSortsByThem)
{
    TfrmMain &f = Window();
    dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    // The values make the four sorts give four different orders, none of them the order of
    // insertion, so a sort command that does nothing is noticed.
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, StatusIndex) VALUES "
                                  "(1, 'beta', 30, 'zz', 2), (2, 'Alpha', 10, 'yy', 3), (3, 'gamma', 20, 'xx', 1)"));
    f.LoadVPopupsTree();
    const auto order = [&] {
        QStringList ids;
        for (PVirtualNode n = f.vtP->GetFirst(); n; n = f.vtP->GetNext(n))
            ids << QString::number(f.TableIDOf(f.vtP, n));
        return ids.join(u' ');
    };
    ASSERT_EQ(f.vtP->Header.ColumnCount(), 3);
    EXPECT_EQ(f.vtP->Header.ColumnWidth(1), 78);
    EXPECT_EQ(order(), QStringLiteral("2 1 3")) << "sorted by title from the start, letters without case";
    PVirtualNode n = f.GetNodeWithID(f.vtP, 1);
    // The popup list has the title first and the help ID second, the other way round from the
    // navigation list.
    EXPECT_EQ(f.vtP->Text(n, 0) + u'|' + f.vtP->Text(n, 1) + u'|' + f.vtP->Text(n, 2), QStringLiteral("beta|30|zz"));

    f.popPSortByHelpIDClick();
    EXPECT_EQ(order(), QStringLiteral("2 3 1"));
    // The status is not a column of this list, yet it can be sorted by: 1, 2, 3 belong to popups
    // 3, 1, 2.
    f.popPSortByStatusImageClick();
    EXPECT_EQ(order(), QStringLiteral("3 1 2"));
    f.popPSortByContextStringClick();
    EXPECT_EQ(order(), QStringLiteral("3 2 1"));
    f.popPSortByTitleClick();
    EXPECT_EQ(order(), QStringLiteral("2 1 3"));

    // A help ID that is not a number leaves the pair as it is.
    f.vtP->GetNodeData<TPageNodeData>(n)->HelpID = QStringLiteral("x");
    // Starting from 7 shows that the handler itself writes the 0. Column 1 is the help ID here.
    int result = 7;
    f.vtP->OnCompareNodes(f.vtP, n, f.GetNodeWithID(f.vtP, 2), 1, result);
    EXPECT_EQ(result, 0);
}

TEST_F(TreeViewTest, TheContentsMenuCaptionsFollowTheTogglesAndTheFocusedEntry)
{
    TfrmMain &f = Window();
    QAction *hints = f.Action(QStringLiteral("mnuPopEnableSnapShotInformation"));
    QAction *images = f.Action(QStringLiteral("mnuShowStatusImages"));
    QAction *del = f.Action(QStringLiteral("mnuPopDeletethisContentsentry"));
    ASSERT_TRUE(hints && images && del);
    f.BO_SNAPSHOT_HINTS = false;
    f.SetProjectProperty(211, QStringLiteral("Yes"));
    f.LoadStatusImages();
    f.vtC->SetFocusedNode(f.GetNodeWithID(f.vtC, 2));
    // The captions are set when the menu is about to open, so this has to be called again after a
    // change. They name what a click will do: with the hints off it reads "Show".
    f.popContentsPopup();
    EXPECT_EQ(hints->text(), QStringLiteral("Show Snapshot Information"));
    EXPECT_EQ(images->text(), QStringLiteral("Hide Status Images"));
    EXPECT_EQ(del->text(), QStringLiteral("Delete this Topic"));

    // The two toggles are kept in different places, the hints in the user's settings and the
    // status images in the project.
    hints->trigger();
    images->trigger();
    EXPECT_TRUE(f.BO_SNAPSHOT_HINTS);
    EXPECT_EQ(Ini("IDE", "EnableTopicHints"), QStringLiteral("1"));
    EXPECT_EQ(f.GetProjectProperty(211), QStringLiteral("No"));
    EXPECT_FALSE(f.BO_SHOW_STATUS_IMAGES);
    // The table and the node's record are changed together, so both say heading when the menu is
    // prepared again.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET PageType = 'H' WHERE ID = 2"));
    f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 2))->PageKind = 0;
    f.popContentsPopup();
    EXPECT_EQ(hints->text(), QStringLiteral("Hide Snapshot Information"));
    EXPECT_EQ(images->text(), QStringLiteral("Show Status Images"));
    EXPECT_EQ(del->text(), QStringLiteral("Delete this Heading"));
    hints->trigger();
    EXPECT_EQ(Ini("IDE", "EnableTopicHints"), QStringLiteral("0"));
}

// The text pdftotext reads from a printed view.
QString PrintedText(TfrmMain &f, VirtualTree *view, const QString &pdf)
{
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog &d) {
        // The dialog's own printer is turned to the file before the dialog is accepted, so the
        // printing that follows goes there and not to a device.
        QPrinter *printer = static_cast<QPrintDialog &>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(f.PrintView(view));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(TreeViewTest, TheFourViewsPrintTheirEntries)
{
    TfrmMain &f = Window();
    dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (1, 'Popup zeta', 30, 'zeta')"));
    dm->db.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'keyword kappa')"));
    f.LoadVPopupsTree();
    f.LoadVIndexTree();
    const struct {
        VirtualTree *view;
        const char *expected;
    } cases[] = {{f.vtC, "gamma"}, {f.vtNav, "Alpha"}, {f.vtP, "Popup zeta"}, {f.vtI, "keyword kappa"}};
    int i = 0;
    for (const auto &c : cases) {
        // A file for each view keeps the text of an earlier print from passing for a later one.
        const QString text = PrintedText(f, c.view, Dir() + QStringLiteral("/view%1.pdf").arg(++i));
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << c.expected << ": " << text.toStdString();
    }
    // A cancelled print dialog prints nothing.
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("PrintDialog"), [](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(f.PrintView(f.vtC));
}

TEST_F(TreeViewTest, TheHoverPanelOpensAfterAStillMouseAndClosesWhenItLeaves)
{
    TfrmMain &f = Window();
    f.resize(1200, 800);
    QCoreApplication::processEvents();
    f.SetProjectProperty(211, QStringLiteral("No"));
    f.LoadStatusImages();
    PVirtualNode node = f.GetNodeWithID(f.vtC, 4);
    const QRect cell = f.vtC->GetDisplayRect(node, 0);
    // An empty rectangle would mean the row is not on view, and the mouse positions worked out
    // from it would be meaningless.
    ASSERT_FALSE(cell.isEmpty());
    QPoint mouse(cell.left() + 30, cell.center().y());
    // The window asks this function for the cursor in place of the real one. It refers to the
    // variable, so a later change of "mouse" is seen without setting it again.
    f.HintCursorPos = [&mouse] { return mouse; };
    // Reports the move and the change of entry by hand, then waits with the event loop running so
    // that the timers can fire.
    const auto hover = [&](int waitMs) {
        f.vtCMouseMove(mouse);
        f.vtCHotChange();
        QTest::qWait(waitMs);
    };

    // On a loaded machine timers fire late, never early: "not yet" is checked only while the
    // time since the move is surely short, and what must happen is waited for.
    const auto waitUntil = [](const std::function<bool()> &done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(20);
        return done();
    };
    const auto shown = [&f] { return f.pnlTT->isVisible(); };
    const auto hidden = [&f] { return !f.pnlTT->isVisible(); };

    f.BO_SNAPSHOT_HINTS = false;
    // The wait is longer than the 1.5 s the panel needs, so a panel that ignored the flag would be
    // open by now.
    hover(1700);
    EXPECT_FALSE(f.pnlTT->isVisible()) << "off: nothing shows";

    f.BO_SNAPSHOT_HINTS = true;
    QElapsedTimer still;
    still.start();
    hover(1200);
    // The wait of 1200 ms can overrun. From 1400 ms on the panel may rightly be open, so the check
    // is left out.
    if (still.elapsed() < 1400) {
        EXPECT_FALSE(f.pnlTT->isVisible()) << "not yet 1.5 s";
    }
    ASSERT_TRUE(waitUntil(shown, 10000));
    EXPECT_EQ(f.labTTTitle->text(), QStringLiteral("gamma"));
    EXPECT_EQ(f.labTTContextString->text(), QStringLiteral("cs4"));
    // The panel and the tree's viewport have different parents, so the row's position is converted
    // first. The panel starts 51 pixels below the top of the row.
    const QPoint top = f.vtC->viewport()->mapTo(f.pnlTT->parentWidget(), QPoint(0, cell.top() + 51));
    EXPECT_EQ(f.pnlTT->y(), top.y());
    EXPECT_EQ(f.pnlTT->height(), 73 + 4) << "no status row, not referenced";

    // Moving left of the entry's text closes it within 200 ms.
    mouse.setX(f.HintNodeRect.left() - 10);
    f.vtCMouseMove(mouse);
    EXPECT_TRUE(waitUntil(hidden, 10000));

    // Left alone, it closes after the settings' seconds (one here).
    f.I_HINT_SECONDS = 1;
    mouse.setX(cell.left() + 30);
    // No waiting here: the panel stays open for just a second, and the polling that follows has to
    // catch it in that time.
    hover(0);
    ASSERT_TRUE(waitUntil(shown, 10000));
    EXPECT_TRUE(waitUntil(hidden, 10000)) << "it closes by itself";

    // With status images and a referenced page: the tallest panel, the caption without its "&".
    f.SetProjectProperty(211, QStringLiteral("Yes"));
    f.SetProjectProperty(212, QStringLiteral("Simple.txt"));
    f.SetProjectProperty(210, QString());
    f.LoadStatusImages();
    TPageNodeData *rec = f.vtC->GetNodeData<TPageNodeData>(node);
    rec->SecondText = QStringLiteral("3");
    rec->ReferencedProject = 1;
    // The panel is filled directly, without mouse or timer. The row for a referenced page makes
    // the difference between 109 and 91.
    EXPECT_EQ(f.FillHintPanel(node), 109);
    EXPECT_EQ(f.labTTStatusCaption->text(), QStringLiteral("Needs review"));
    rec->ReferencedProject = 0;
    EXPECT_EQ(f.FillHintPanel(node), 91);

    // A mouse move over the page editor asks an open panel to close.
    f.BO_HINT_HIDE_REQUEST = false;
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The event goes to the viewport, since that is the widget which receives the mouse in a Qt
    // scroll area. The flag was cleared before, so this move must have set it.
    QCoreApplication::sendEvent(f.rvScroll->viewport(), &move);
    EXPECT_TRUE(f.BO_HINT_HIDE_REQUEST);
}

} // namespace

namespace {

TEST_F(TreeViewTest, BranchCallbacksTickOrClearABranchAndOpenIt)
{
    TfrmMain &f = Window();
    // Two steps build a chain: topics 2 and 3 go under 1, then 3 moves under 2. Topic 4 stays at
    // the top level as the entry that must not be touched.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ParentID = 1 WHERE ID IN (2, 3)"));
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ParentID = 2 WHERE ID = 3"));
    f.LoadVContentsTree();
    for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
        f.vtC->SetCheckType(n, CheckType::CheckBox);
    // With the tree closed, the later check of the open nodes proves that the callback opened
    // them.
    f.vtC->FullCollapse();
    PVirtualNode branch = f.GetNodeWithID(f.vtC, 1);
    // One character for each node in tree order, closed branches included: "xxx-" means topics 1
    // to 3 are ticked and 4 is not.
    const auto states = [&] {
        QString out;
        for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            out += f.vtC->CheckState(n) == CheckState::Checked ? u'x' : u'-';
        return out;
    };
    // The callback has one parameter more than IterateSubtree passes on, so the lambda fills it
    // with null.
    f.vtC->IterateSubtree(branch, [&](VirtualTree *t, PVirtualNode n, bool &abort) { CheckNodeCallBack(t, n, nullptr, abort); });
    EXPECT_EQ(states(), QStringLiteral("xxx-")) << "the branch, not the entry after it";
    EXPECT_TRUE(f.vtC->Expanded(branch) && f.vtC->Expanded(f.GetNodeWithID(f.vtC, 2)));
    f.vtC->IterateSubtree(f.GetNodeWithID(f.vtC, 2),
                          [&](VirtualTree *t, PVirtualNode n, bool &abort) { UncheckNodeCallBack(t, n, nullptr, abort); });
    // Clearing starts at topic 2, so the check covers topics 2, 3 and 4 and leaves out the parent,
    // topic 1.
    EXPECT_EQ(states().right(3), QStringLiteral("---"));
}

} // namespace
