// How the page views draw, sort and search, and the navigation list's CSV file.

#include "pages/qv_PageNodeData.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"
#include "ScriptedAnswerer.h"

#include <QFile>
#include <QFileDialog>
#include <QProcess>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

TEST(TreeViewRules, IconsAndStateImages)
{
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
    TPageNodeData p;
    EXPECT_EQ(PopupIcon(p), 53);
    p.Locked = true;
    EXPECT_EQ(PopupIcon(p), 54);
    p.ReferencedProject = 3;
    EXPECT_EQ(PopupIcon(p), 56);

    EXPECT_EQ(StateImageOf(QStringLiteral("0")), -1);
    EXPECT_EQ(StateImageOf(QString()), -1);
    EXPECT_EQ(StateImageOf(QStringLiteral("x")), -1);
    EXPECT_EQ(StateImageOf(QStringLiteral(" 3 ")), 2);
}

TEST(TreeViewRules, SearchMatchesOverTheShorterLength)
{
    for (const char *text : {"ab", "abcdef", "ABCDEF", "abc"})
        EXPECT_EQ(PrefixCompareText(QStringLiteral("abc"), QLatin1String(text)), 0) << text;
    EXPECT_NE(PrefixCompareText(QStringLiteral("abc"), QStringLiteral("abd")), 0);
    EXPECT_NE(PrefixCompareText(QStringLiteral("abc"), QStringLiteral("xabc")), 0);
    // Only ASCII letters fold their case.
    EXPECT_NE(AnsiCompareText(QStringLiteral("Ä"), QStringLiteral("ä")), 0);
    EXPECT_EQ(NumberOrZero(QStringLiteral("12x")), 0);
}

class TreeViewTest : public MainWindowTest {
protected:
    TfrmMain &Window()
    {
        TfrmMain &f = CreateShown();
        dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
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
    EXPECT_EQ(Order(f), QStringLiteral("2 4 3 1")) << "help IDs that are not numbers sort as 0";
    EXPECT_EQ(f.vtNav->Header.ColumnColor(0), sortColour);
    f.vtNav->OnHeaderClick(f.vtNav, click);
    EXPECT_EQ(f.vtNav->Header.SortDirection(), SortDirection::Descending);
    EXPECT_EQ(f.TableIDOf(f.vtNav, f.vtNav->GetFirst()), 1);

    click.Column = 1;
    f.vtNav->OnHeaderClick(f.vtNav, click);
    EXPECT_EQ(f.vtNav->Header.SortDirection(), SortDirection::Ascending);
    EXPECT_EQ(Order(f), QStringLiteral("2 1 4 3"));
    EXPECT_FALSE(f.vtNav->Header.ColumnColor(0).isValid()) << "the old column gets the tree's colour back";
    EXPECT_EQ(f.vtNav->Header.ColumnColor(1), sortColour);

    click.Button = Qt::RightButton;
    click.Column = 2;
    f.vtNav->OnHeaderClick(f.vtNav, click);
    EXPECT_EQ(f.vtNav->Header.SortColumn(), 1);
}

TEST_F(TreeViewTest, IncrementalSearchAndColoursOfTheViews)
{
    TfrmMain &f = Window();
    f.vtNav->SetFocusedColumn(0);
    EXPECT_EQ(f.TableIDOf(f.vtNav, f.vtNav->SearchIncrementally(QStringLiteral("ABC"))), 4);

    PVirtualNode c = f.GetNodeWithID(f.vtC, 2), n = f.GetNodeWithID(f.vtNav, 2);
    for (VirtualTree *t : {f.vtC, f.vtNav}) {
        TPageNodeData *rec = t->GetNodeData<TPageNodeData>(t == f.vtC ? c : n);
        rec->Revised = true;
        rec->ExcludePDF = true;
        rec->SecondText = QStringLiteral("3");
    }
    TreeTextStyle style;
    f.vtC->OnPaintText(f.vtC, style, c, 0);
    EXPECT_EQ(style.FontColor, QColor(Qt::red));
    style = {};
    f.vtNav->OnPaintText(f.vtNav, style, n, 1);
    EXPECT_EQ(style.FontColor, QColor(Qt::red));

    QColor row;
    f.vtC->OnBeforeItemErase(f.vtC, c, row);
    EXPECT_EQ(row, QColor(0xFF, 0xCC, 0xCC));
    EXPECT_FALSE(f.vtNav->OnBeforeItemErase) << "the navigation list has no excluded colour";

    EXPECT_EQ(f.vtC->ImageIndex(c, ImageKind::State), 2);
    EXPECT_EQ(f.vtNav->ImageIndex(n, ImageKind::State, 0), 2);
    EXPECT_EQ(f.vtNav->ImageIndex(n, ImageKind::State, 1), -1);
    f.BO_SHOW_STATUS_IMAGES = false;
    EXPECT_EQ(f.vtC->ImageIndex(c, ImageKind::State), -1);
}

TEST_F(TreeViewTest, NavigationCsvKeepsThreeFieldsWhateverTheTitlesHold)
{
    TfrmMain &f = Window();
    const QString dir = Dir() + QStringLiteral("/out");
    QDir().mkpath(dir);
    AnswererScope answers;
    answers->ExpectDialog(QStringLiteral("GetSaveFileName"), [&dir](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(dir + QStringLiteral("/nav"));
        return int(mrOk);
    });
    f.munPopNavSaveNavigationTreeasClick();
    QFile file(dir + QStringLiteral("/nav.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("HelpID,Title,ContextString\r\n"));

    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                                                   "print(len(rows), set(len(r) for r in rows), rows[1][1])"),
              file.fileName()});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("5 {3} beta, \"quoted\""));
}

} // namespace

namespace {

TEST_F(TreeViewTest, SettingAStatusChangesRowContentsNodeAndNavigationNodeAtOnce)
{
    TfrmMain &f = Window();
    dm->dsT.Requery();
    EXPECT_EQ(TfrmMain::StatusNumberOfItem(QStringLiteral("popStatusImage05")), 5);
    EXPECT_EQ(TfrmMain::StatusNumberOfItem(QStringLiteral("popPStatusImage20")), 20);
    f.vtC->SetFocusedNode(f.GetNodeWithID(f.vtC, 3));
    f.popStatusImage01Click(5);
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select StatusIndex from Topics where ID=3"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 5);
    EXPECT_EQ(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 3))->SecondText, QStringLiteral("5"));
    EXPECT_EQ(f.vtNav->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtNav, 3))->SecondText, QStringLiteral("5"));

    // The status sort orders by the number and leaves the flag clear.
    f.popNavSortByStatusImageClick();
    EXPECT_EQ(f.TableIDOf(f.vtNav, f.vtNav->GetLast()), 3);
    EXPECT_FALSE(f.BO_SORT_BY_STATUS_IMAGE);

    // A referenced page is refused.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 2 WHERE ID = 1"));
    dm->dsT.Requery();
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This page is Referenced (Read Only)"), IDOK);
    f.vtC->SetFocusedNode(f.GetNodeWithID(f.vtC, 1));
    f.popStatusImage01Click(7);
    EXPECT_TRUE(f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 1))->SecondText.isEmpty() ||
                f.vtC->GetNodeData<TPageNodeData>(f.GetNodeWithID(f.vtC, 1))->SecondText == QStringLiteral("0"));
}

} // namespace
