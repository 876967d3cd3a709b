// Adding referenced pages from a registered project: the project list and its refusals, the
// source's trees and their checks, the rows written for topics and popups, the log, and the
// preview of the focused source page, on real project files.

#include "ImportFixture.h"
#include "data/qv_PropertyStore.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/Condition.h"
#include "import/qv_AddReferencedPage.h"
#include "import/qv_PagePickTrees.h"
#include "import/qv_ProjectRegister.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <functional>

namespace qv::test {
namespace {

class RefHost : public TAddReferencedPageHost {
public:
    explicit RefHost(TMainHost &main) : m_main(main) {}
    TMainHost &Main() override { return m_main; }
    void ShowProjectRegister(QWidget *) override
    {
        ++registerShown;
        if (onRegister)
            onRegister();
    }
    void ForgetCurrentPopup() override { ++forgotten; }
    void ShowAddedPages(bool popups, int popup) override
    {
        shownPopups = popups;
        shownPopup = popup;
        ++shown;
    }
    void PrintPreview(RichViewEdit &log) override { previewed = log.GetDocument().GetPlainText(0); }
    std::function<void()> onRegister;
    int registerShown = 0, forgotten = 0, shown = 0, shownPopup = 0;
    bool shownPopups = false;
    QString previewed;

private:
    TMainHost &m_main;
};

// Page text: style 0 plain, 1 a link.
std::shared_ptr<RVStyle> PageStyles()
{
    auto st = std::make_shared<RVStyle>();
    st->TextStyles.Add();
    RVTextStyle link;
    link.Jump = true;
    st->TextStyles.Add(link);
    st->ParaStyles.Add();
    return st;
}
QByteArray Rvf(const std::function<void(RVDocument &)> &fill)
{
    RVDocument doc(PageStyles());
    fill(doc);
    return RVStream::SaveRVF(doc);
}
void AddReferencedLink(RVDocument &doc, const QString &text, int linkId)
{
    RVItem item = RVItem::MakeText(text, 1, 0, false);
    item.Tag = QString::number(linkId);
    doc.AddItem(std::move(item));
}
void AddControl(RVDocument &doc, const char *cls, const QString &name, std::initializer_list<std::pair<const char *, QVariant>> props)
{
    auto c = RVControlRegistry::Instance().Create(QLatin1String(cls));
    for (const auto &[k, v] : props)
        c->SetProperty(QLatin1String(k), v);
    doc.AddControl(name, std::move(c), -1);
}
QByteArray PropertiesBlob(const QString &p28, const QString &p29)
{
    TPropertyStore s;
    s.Set(28, p28);
    s.Set(29, p29);
    return s.ToUtf16(true);
}

class AddReferencedTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // This project: a topic "Existing" (HelpID 101, "child"), a popup with the context
        // string "loose" and HelpID 7, a condition 5 "Web" and a keyword "old".
        current = MakeProject(QStringLiteral("Manual"),
                              QStringLiteral("DELETE FROM Topics; DELETE FROM Popups; DELETE FROM Links; DELETE FROM Conditions;"
                                             "DELETE FROM Keys; DELETE FROM KeysTopics; DELETE FROM ProjectRegister;\n"
                                             "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                                             "VALUES (50, 0, 40, 'Existing', 'child', 101, 'T');\n"
                                             "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                                             "VALUES (51, 0, 41, 'Target', 'target', 102, 'T');\n"
                                             "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (60, 'Old', 'loose', 7);\n"
                                             "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (61, 'Old2', 'tip', 8);\n"
                                             "INSERT INTO Conditions (ID, Condition, Color) VALUES (5, 'Web', 255);\n"
                                             "INSERT INTO Keys (ID, Keyword) VALUES (1, 'old');\n"));
        ASSERT_TRUE(Open(current));
        host.ini.CurrentProjectDataPath = Dir();
    }
    void TearDown() override
    {
        form.reset();
        ImportTest::TearDown();
    }
    // The source "Other": heading "Intro" (1) with "Child" (2, HelpID 101 and "child", both
    // taken here) and "Second" (3); "Loose" (4) at the top, its context string a popup's here;
    // heading "Unchecked" (5) with "Ref" (6, itself referenced, image 55). Popups "Pop" (HelpID
    // 7, taken) and "Tip" ("tip", taken). Child's text holds links of each kind, one in a
    // table cell, a variable, a condition pair and an image; Second's text is plain RVF.
    QString Source()
    {
        const QString file = MakeProject(
            QStringLiteral("Other"),
            QStringLiteral("DELETE FROM Topics; DELETE FROM Popups; DELETE FROM Links; DELETE FROM Conditions;"
                           "DELETE FROM Keys; DELETE FROM KeysTopics;\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex, Version, "
                           "SearchKeys, Filter, Level, MergeFile, BrowseName, UserField, Completed, ReadOnly, ExcludePDF, StatusIndex) "
                           "VALUES (1, 0, 1, 'Intro', 'intro', 100, 'H', 1, 'V1', 'sk', 'f', 3, 'm', 'bn', 'uf', 1, 0, 1, 4);\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                           "VALUES (2, 1, 1, 'Child', 'child', 101, 'T', 5);\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                           "VALUES (3, 1, 2, 'Second', 'second', 201, 'T');\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                           "VALUES (4, 0, 2, 'Loose', 'loose', 300, 'T');\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                           "VALUES (5, 0, 3, 'Unchecked', 'unchecked', 400, 'H', 1);\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                           "VALUES (6, 5, 1, 'Ref', 'ref', 401, 'T', 55);\n"
                           "INSERT INTO Popups (ID, Title, ContextString, HelpID, ReadOnly) VALUES (1, 'Pop', 'pop', 7, 0);\n"
                           "INSERT INTO Popups (ID, Title, ContextString, HelpID, ReadOnly) VALUES (2, 'Tip', 'tip', 9, 1);\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (11, 'child', 'target', 'T');\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (12, 'child', 'nowhere', 'T');\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (13, 'child', 'tip', 'P');\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (14, 'child', 'http://x.org', 'I');\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (15, 'child', 'gone', 'T');\n"
                           "INSERT INTO Conditions (ID, Condition, Color, FontColor, Use) VALUES (5, 'Print', 65280, 128, 1);\n"
                           "INSERT INTO Keys (ID, Keyword) VALUES (1, 'old');\n"
                           "INSERT INTO Keys (ID, Keyword) VALUES (2, 'fresh');\n"
                           "INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('old', 'child', 'Child');\n"
                           "INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('fresh', 'child', 'Child');\n"));
        childRvf = Rvf([](RVDocument &d) {
            d.AddNL(QStringLiteral("Use [$Product] here "), 0, 0);
            AddReferencedLink(d, QStringLiteral("t"), 11);
            AddReferencedLink(d, QStringLiteral("n"), 12);
            AddReferencedLink(d, QStringLiteral("i"), 14);
            AddReferencedLink(d, QStringLiteral("x"), 99); // no row
            auto table = std::make_unique<RVTable>(1, 2, d.StylePtr());
            RVItem cellLink = RVItem::MakeText(QStringLiteral("p"), 1, 0, true);
            cellLink.Tag = QStringLiteral("13");
            table->Cell(0, 1)->Doc.AddItem(std::move(cellLink));
            d.AddTable(std::move(table), 0);
            AddControl(d, "TCondition", QString(), {{"Caption", QStringLiteral("5")}, {"Hint", QStringLiteral("IF")}});
            AddControl(d, "TCondition", QString(), {{"Caption", QStringLiteral("5")}, {"Hint", QStringLiteral("END IF")}});
            AddControl(d, "TqvHotImage", QStringLiteral("logo.gif"),
                       {{"ImageName", QStringLiteral("logo.gif")}, {"Width", 40}, {"Height", 30}});
        });
        nonscrollRvf = Rvf([](RVDocument &d) { d.AddNL(QStringLiteral("Child heading"), 0, 0); });
        secondRvf = Rvf([](RVDocument &d) { d.AddNL(QStringLiteral("Second text"), 0, 0); });
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("UPDATE Topics SET RV = :B, RVNonscroll = :N, Properties = :P WHERE ID = 2"),
                  {{QStringLiteral("B"), CompressStream(childRvf)},
                   {QStringLiteral("N"), CompressStream(nonscrollRvf)},
                   {QStringLiteral("P"), QByteArray("props\x01\x02", 7)}});
        c.Execute(QStringLiteral("UPDATE Topics SET RV = :B WHERE ID = 3"), {{QStringLiteral("B"), secondRvf}});
        c.Execute(QStringLiteral("UPDATE Popups SET RV = :B WHERE ID = 1"), {{QStringLiteral("B"), CompressStream(secondRvf)}});
        c.Execute(QStringLiteral("UPDATE Project SET Properties = :P"), {{QStringLiteral("P"), PropertiesBlob("0", "")}});
        c.Close();
        QDir().mkpath(Dir() + QStringLiteral("/Other/Images"));
        return file;
    }
    int Register(const QString &name, const QString &path)
    {
        const TRegisterPath p = SplitRegisterPath(path);
        dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ReferencedProject, FolderPath, FolderPath2, UsedTopics, "
                                      "UsedPopups) VALUES (:N, :A, :B, 0, 0)"),
                       {{QStringLiteral("N"), name}, {QStringLiteral("A"), p.FolderPath}, {QStringLiteral("B"), p.FolderPath2}});
        if (dm->dsRegister.Active())
            dm->dsRegister.Requery();
        return Value(QStringLiteral("select max(ID) from ProjectRegister")).toInt();
    }
    TfrmAddReferencedPage &Form(bool popups = false, int parent = 0)
    {
        form = std::make_unique<TfrmAddReferencedPage>(refHost);
        form->AddPopups = popups;
        form->ParentTableID = parent;
        form->FormShow();
        return *form;
    }
    // The wizard on step 2 over the source "Other".
    TfrmAddReferencedPage &Opened(bool popups = false, int parent = 0)
    {
        if (sourceFile.isEmpty()) {
            sourceFile = Source();
            registerId = Register(QStringLiteral("Other"), sourceFile);
        }
        Form(popups, parent);
        form->btnNextClick();
        EXPECT_EQ(form->Step(), 2);
        return *form;
    }
    static PVirtualNode Node(VirtualTree &tree, const QString &title)
    {
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            if (const auto *d = tree.GetNodeData<TPageNodeData>(n); d && d->Title == title)
                return n;
        return nullptr;
    }
    void Check(VirtualTree &tree, const QStringList &titles)
    {
        for (const QString &t : titles) {
            PVirtualNode n = Node(tree, t);
            ASSERT_TRUE(n) << t.toStdString();
            tree.SetCheckStateDirect(n, CheckState::Checked);
        }
    }
    void Finish(const QString &count)
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("A total of %1 pages were added.").arg(count), IDOK);
        EXPECT_TRUE(form->FinishIt());
    }
    QString Row(const QString &table, const QString &title, const QString &columns, int nth = 0)
    {
        return Value(QStringLiteral("select %1 from %2 where Title = '%3' order by ID limit 1 offset %4")
                         .arg(columns, table, title)
                         .arg(nth));
    }

    QString current, sourceFile;
    int registerId = 0;
    QByteArray childRvf, nonscrollRvf, secondRvf;
    RefHost refHost{mainHost};
    std::unique_ptr<TfrmAddReferencedPage> form;
};

TEST(SourceColours, NumbersOrTheirDefaults)
{
    struct Case {
        const char *p28, *p29;
        int nonscroll, scroll;
    } cases[] = {{"", "", 16750950, 16777215},   {"0", "0", 16750950, 16777215}, {"x", "y", 16750950, 16777215},
                 {"255", "65280", 255, 65280}};
    for (const Case &c : cases) {
        const TSourceColours got = SourceColoursOf(PropertiesBlob(QLatin1String(c.p28), QLatin1String(c.p29)));
        EXPECT_EQ(got.Nonscroll, c.nonscroll) << c.p28;
        EXPECT_EQ(got.Scroll, c.scroll) << c.p29;
    }
}

TEST_F(AddReferencedTest, EmptyRegisterRefusesNextAndTheLinkListsANewProjectAtOnce)
{
    Form();
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("There are no Projects here. You need to add Projects to the \"Multi-Project "
                                          "Register\" first."),
                           IDOK);
        form->btnNextClick();
    }
    EXPECT_EQ(form->Step(), 1);
    const QString other = Source();
    refHost.onRegister = [&] { Register(QStringLiteral("Other"), other); };
    form->labClickToAddRegisterClick();
    EXPECT_EQ(refHost.registerShown, 1);
    ASSERT_EQ(form->vtV->RootNodeCount(), 1);
    form->btnNextClick();
    EXPECT_EQ(form->Step(), 2);
    EXPECT_EQ(form->SourceImagesFolder(), Dir() + QStringLiteral("/Other/Images"));
    EXPECT_GT(refHost.forgotten, 0);
}

TEST_F(AddReferencedTest, AMovedProjectIsRedAndCannotBeFound)
{
    Register(QStringLiteral("Gone"), Dir() + QStringLiteral("/nowhere/Gone.mdb"));
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("At least one of the Projects in the Registry cannot be found."), IDOK);
        Form();
    }
    ASSERT_EQ(form->vtV->RootNodeCount(), 1);
    EXPECT_TRUE(form->vtV->GetNodeData<TPageNodeData>(form->vtV->GetFirst())->Locked); // painted red
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("This Project cannot be found."), IDOK);
        form->btnNextClick();
    }
    EXPECT_EQ(form->Step(), 1);
}

TEST_F(AddReferencedTest, AReferencedSourcePageIsRefusedByHandButNotByCheckAllOrBranch)
{
    Opened();
    VirtualTree &t = *form->vtC;
    PVirtualNode ref = Node(t, QStringLiteral("Ref"));
    ASSERT_TRUE(ref);
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("This page is already Referenced from a different Project. You must reference a page "
                                          "directly from its original Project."),
                           IDOK);
        EXPECT_FALSE(t.SetCheckState(ref, CheckState::Checked));
    }
    EXPECT_EQ(t.CheckState(ref), CheckState::Unchecked);
    EXPECT_TRUE(t.SetCheckState(Node(t, QStringLiteral("Loose")), CheckState::Checked));

    t.SetFocusedNode(Node(t, QStringLiteral("Unchecked")));
    form->mnuPopCheckCurrentBranchClick();
    EXPECT_EQ(t.CheckState(ref), CheckState::Checked);
    EXPECT_EQ(t.CheckState(Node(t, QStringLiteral("Unchecked"))), CheckState::Checked);
    EXPECT_EQ(t.CheckState(Node(t, QStringLiteral("Intro"))), CheckState::Unchecked);
    form->mnuPopUncheckBranchClick();
    EXPECT_EQ(t.CheckState(ref), CheckState::Unchecked);
    EXPECT_EQ(t.CheckState(Node(t, QStringLiteral("Loose"))), CheckState::Checked);

    form->btnCheckAllClick();
    for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
        EXPECT_EQ(t.CheckState(n), CheckState::Checked);
    form->btnUnCheckAllClick();
    EXPECT_TRUE(form->trees->CheckedNodes(t).empty());
}

TEST_F(AddReferencedTest, FinishWithNothingCheckedKeepsStepTwo)
{
    Opened();
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("No Pages have been checked. Please check all the pages you wish to add."), IDOK);
        form->btnNextClick();
    }
    EXPECT_EQ(form->Step(), 2);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics")), QStringLiteral("2"));
}

TEST_F(AddReferencedTest, TopicRowsCopyTheSourceAndKeepStructureWithNewIdentifiersWhereTaken)
{
    Opened(false, 51);
    Check(*form->vtC, {QStringLiteral("Intro"), QStringLiteral("Child"), QStringLiteral("Loose"), QStringLiteral("Ref")});
    Finish(QStringLiteral("4"));
    EXPECT_EQ(form->Step(), 3);
    EXPECT_EQ(refHost.shown, 1);
    EXPECT_FALSE(refHost.shownPopups);

    // Every new row: image 55, the reference, read-only; the copied columns as the source's.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where ImageIndex = 55 and ReferencedProject = %1 and "
                                   "ReadOnly = 1")
                        .arg(registerId)),
              QStringLiteral("4"));
    EXPECT_EQ(Row("Topics", "Intro", "ReferencedID || '|' || Version || '|' || SearchKeys || '|' || Filter || '|' || Level || "
                                     "'|' || MergeFile || '|' || BrowseName || '|' || UserField || '|' || Completed || '|' || "
                                     "ExcludePDF || '|' || StatusIndex || '|' || PageType"),
              QStringLiteral("1|V1|sk|f|3|m|bn|uf|1|1|4|H"));
    {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select RV, RVNonscroll, Properties from Topics where Title = 'Child' and ID > 51"));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsBytes(), CompressStream(childRvf));
        EXPECT_EQ(q.Fields(1).AsBytes(), CompressStream(nonscrollRvf));
        EXPECT_EQ(q.Fields(2).AsBytes(), QByteArray("props\x01\x02", 7));
    }

    // Child's HelpID 101 and "child" are taken here: new ones, BrowseID equal to the HelpID.
    const QString childHelp = Row("Topics", "Child", "HelpID");
    EXPECT_NE(childHelp, QStringLiteral("101"));
    EXPECT_EQ(Row("Topics", "Child", "BrowseID"), childHelp);
    EXPECT_NE(Row("Topics", "Child", "ContextString"), QStringLiteral("child"));
    // "loose" is only a popup's here: it stays.
    EXPECT_EQ(Row("Topics", "Loose", "ContextString"), QStringLiteral("loose"));

    // Structure: Child under the new Intro; Intro and Loose under the caller's page 51; Ref,
    // whose heading was not checked, goes to the top.
    const QString intro = Row("Topics", "Intro", "ID");
    EXPECT_EQ(Row("Topics", "Child", "ParentID"), intro);
    EXPECT_EQ(Row("Topics", "Intro", "ParentID"), QStringLiteral("51"));
    EXPECT_EQ(Row("Topics", "Loose", "ParentID"), QStringLiteral("51"));
    EXPECT_EQ(Row("Topics", "Ref", "ParentID"), QStringLiteral("0"));
    // Sequence after every topic, in tree order.
    EXPECT_EQ(Column(QStringLiteral("select Title || ':' || Sequence from Topics where ID > 51 order by Sequence")),
              QStringLiteral("Intro:42,Child:43,Loose:44,Ref:45"));
    EXPECT_EQ(Value(QStringLiteral("select UsedTopics from ProjectRegister")), QStringLiteral("4"));

    // Keywords: "fresh" is new, "old" was there; both linked to the new page.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = 'old'")), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = 'fresh'")), QStringLiteral("1"));
    EXPECT_EQ(Column(QStringLiteral("select Keyword from KeysTopics where ContextString = '%1' order by Keyword")
                         .arg(Row("Topics", "Child", "ContextString"))),
              QStringLiteral("fresh,old"));

    // The log.
    const QString log = form->LogText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("  Referenced Project = \"Other\". Adding 4 Topics.  "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Adding Heading \"Intro\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("Adding Topic \"Child\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("WARNING: HelpID \"101\", already exists in this Project. To avoid conflicts it "
                                            "has been changed to ") +
                             childHelp));
    EXPECT_TRUE(log.contains(QStringLiteral("WARNING: The ContextString \"child\", already exists in this Project.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Added Keyword: \"fresh\".")));
    EXPECT_FALSE(log.contains(QStringLiteral("Added Keyword: \"old\".")));
    EXPECT_EQ(log.count(QStringLiteral("Link to Topic \"target'\" verified OK.")), 1);
    EXPECT_EQ(log.count(QStringLiteral("WARNING: A Link to a Topic \"nowhere\", will not work")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Link to Popup \"tip'\" verified OK.")), 1); // in the table cell
    EXPECT_EQ(log.count(QStringLiteral("Link to Internet \"http://x.org\" verified OK.")), 1);
    EXPECT_EQ(log.count(QStringLiteral("verified OK.")) + log.count(QStringLiteral("will not work")), 4);
    EXPECT_EQ(log.count(QStringLiteral("WARNING: This Page uses Variables")), 1);
    EXPECT_EQ(log.count(QStringLiteral("WARNING: This Page uses Conditions.")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Added Image reference to: \"logo.gif\".")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Added OK")), 4);

    // The styles of the lines.
    const RVDocument doc = form->rvLog->GetDocument();
    QMap<QString, int> styleOf;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText())
            styleOf.insert(doc.GetItem(i).Text.left(12), doc.GetItem(i).StyleNo);
    EXPECT_EQ(styleOf.value(QStringLiteral("  Referenced")), 8);
    EXPECT_EQ(styleOf.value(QStringLiteral("Adding Topic")), 11);
    EXPECT_EQ(styleOf.value(QStringLiteral("WARNING: Hel")), 18);
    EXPECT_EQ(styleOf.value(QStringLiteral("Added Image ")), 21);
    EXPECT_EQ(doc.Style().TextStyles[8].Size, 14);
    EXPECT_EQ(doc.Style().TextStyles[18].Color, kColorRed);

    form->btnPrintClick();
    EXPECT_TRUE(refHost.previewed.contains(QStringLiteral("Added OK")));
    EXPECT_TRUE(form->btnPrint->isVisibleTo(form.get()));
    EXPECT_FALSE(form->btnNext->isVisibleTo(form.get()));
}

TEST_F(AddReferencedTest, BelowWithoutAFocusedPageStaysAtTheTopAndTheSamePageTwiceGivesTwoRows)
{
    Opened(false, 0);
    Check(*form->vtC, {QStringLiteral("Loose")});
    Finish(QStringLiteral("1"));
    Opened(false, 0);
    Check(*form->vtC, {QStringLiteral("Loose")});
    Finish(QStringLiteral("1"));
    EXPECT_EQ(Column(QStringLiteral("select ParentID from Topics where Title = 'Loose'")), QStringLiteral("0,0"));
    EXPECT_NE(Row("Topics", "Loose", "HelpID", 0), Row("Topics", "Loose", "HelpID", 1));
    EXPECT_NE(Row("Topics", "Loose", "ContextString", 0), Row("Topics", "Loose", "ContextString", 1));
    EXPECT_EQ(Value(QStringLiteral("select UsedTopics from ProjectRegister")), QStringLiteral("2"));
}

TEST_F(AddReferencedTest, PagesAddedEarlierInARunCountForTheLaterOnes)
{
    // Loose takes Second's HelpID and, in other letters, its context string; both pages carry
    // one new keyword in two spellings; Loose's text links to Second.
    sourceFile = Source();
    registerId = Register(QStringLiteral("Other"), sourceFile);
    {
        Connection c;
        c.Open(sourceFile);
        const QByteArray linking = Rvf([](RVDocument &d) {
            d.AddNL(QStringLiteral("See "), 0, 0);
            AddReferencedLink(d, QStringLiteral("s"), 16);
        });
        c.Execute(QStringLiteral("UPDATE Topics SET ContextString = 'SECOND', HelpID = 201, RV = :B WHERE ID = 4"),
                  {{QStringLiteral("B"), CompressStream(linking)}});
        c.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (16, 'SECOND', 'Second', 'T')"));
        c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('New Word', 'second', 'x')"));
        c.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('NEW WORD', 'second', 'x')"));
        c.Close();
    }
    Opened();
    Check(*form->vtC, {QStringLiteral("Second"), QStringLiteral("Loose")});
    Finish(QStringLiteral("2"));
    EXPECT_EQ(Row("Topics", "Second", "HelpID || '|' || ContextString"), QStringLiteral("201|second"));
    EXPECT_NE(Row("Topics", "Loose", "HelpID"), QStringLiteral("201"));
    EXPECT_NE(Row("Topics", "Loose", "ContextString").toLower(), QStringLiteral("second"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = 'new word'")), QStringLiteral("1"));
    const QString log = form->LogText();
    EXPECT_EQ(log.count(QStringLiteral("Added Keyword:")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("WARNING: HelpID \"201\", already exists in this Project.")));
    EXPECT_TRUE(log.contains(QStringLiteral("WARNING: The ContextString \"SECOND\", already exists in this Project.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Link to Topic \"Second'\" verified OK."))) << log.toStdString();
}

TEST_F(AddReferencedTest, FirstSequenceInAnEmptyProjectIsTwo)
{
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    Opened();
    Check(*form->vtC, {QStringLiteral("Loose")});
    Finish(QStringLiteral("1"));
    EXPECT_EQ(Row("Topics", "Loose", "Sequence"), QStringLiteral("2"));
}

TEST_F(AddReferencedTest, PopupsReplaceTakenIdentifiersKeepReadOnlyAndTakeNoKeywords)
{
    Opened(true);
    EXPECT_EQ(form->vtP->RootNodeCount(), 2);
    Check(*form->vtP, {QStringLiteral("Pop"), QStringLiteral("Tip")});
    Finish(QStringLiteral("2"));
    EXPECT_TRUE(refHost.shownPopups);
    EXPECT_EQ(refHost.shownPopup, Row("Popups", "Pop", "ID").toInt()); // the first added
    EXPECT_NE(Row("Popups", "Pop", "HelpID"), QStringLiteral("7"));
    EXPECT_EQ(Row("Popups", "Pop", "ContextString"), QStringLiteral("pop"));
    EXPECT_NE(Row("Popups", "Tip", "ContextString"), QStringLiteral("tip"));
    EXPECT_EQ(Row("Popups", "Tip", "HelpID"), QStringLiteral("9"));
    EXPECT_EQ(Row("Popups", "Pop", "ReadOnly || '|' || ReferencedID"), QStringLiteral("0|1"));
    EXPECT_EQ(Row("Popups", "Tip", "ReadOnly || '|' || ReferencedID"), QStringLiteral("1|2"));
    EXPECT_EQ(Value(QStringLiteral("select UsedPopups from ProjectRegister")), QStringLiteral("2"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from KeysTopics")), QStringLiteral("0"));
    EXPECT_TRUE(form->LogText().contains(QStringLiteral("Adding Popup \"Pop\"")));
    EXPECT_TRUE(form->LogText().startsWith(QStringLiteral("  Referenced Project = \"Other\". Adding 2 Popups.  ")));
}

TEST_F(AddReferencedTest, PreviewShowsTheSourceInItsColoursAndLoadsOnlyOnANewNode)
{
    Opened();
    EXPECT_EQ(form->Colours().Scroll, 16777215);   // property 29 empty
    EXPECT_EQ(form->Colours().Nonscroll, 16750950); // property 28 "0"
    VirtualTree &t = *form->vtC;
    // The first node, a heading, is shown: no regions.
    EXPECT_EQ(form->LastShownID(), 1);
    EXPECT_FALSE(form->pnlRVs->isVisibleTo(form.get()));
    t.SetFocusedNode(Node(t, QStringLiteral("Child")));
    EXPECT_EQ(form->LastShownID(), 2);
    EXPECT_TRUE(form->pnlRVs->isVisibleTo(form.get()));
    EXPECT_TRUE(form->rvScroll->GetPlainText().contains(QStringLiteral("Use [$Product] here")));
    EXPECT_TRUE(form->rvNonscroll->GetPlainText().contains(QStringLiteral("Child heading")));
    // Plain RVF shows as a zip blob does.
    t.SetFocusedNode(Node(t, QStringLiteral("Second")));
    EXPECT_TRUE(form->rvScroll->GetPlainText().contains(QStringLiteral("Second text")));
    // The node shown again loads nothing.
    form->rvScroll->Clear();
    form->vtCFocusChanged(Node(t, QStringLiteral("Second")));
    EXPECT_TRUE(form->rvScroll->GetPlainText().trimmed().isEmpty());
    // A row deleted in the source.
    Connection c;
    c.Open(sourceFile);
    c.Execute(QStringLiteral("DELETE FROM Topics WHERE ID = 4"));
    c.Close();
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("WARNING! This Topic no longer exists. It may have been deleted by another user."), IDOK);
        t.SetFocusedNode(Node(t, QStringLiteral("Loose")));
    }
    EXPECT_EQ(form->LastShownID(), 3);
}

TEST_F(AddReferencedTest, ControlsArePreparedFromTheSourceProject)
{
    Opened();
    // A condition takes the source's row with its ID, not this project's of the same ID.
    auto begin = RVControlRegistry::Instance().Create(QStringLiteral("TCondition"));
    begin->SetProperty(QStringLiteral("Caption"), QStringLiteral("5"));
    begin->SetProperty(QStringLiteral("Hint"), QStringLiteral("IF"));
    form->rvScrollControlAction(*begin);
    auto *marker = dynamic_cast<TCondition *>(begin.get());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->ElLabel.Caption, QStringLiteral("IF Print"));
    EXPECT_EQ(marker->Arrow.BrushColor, 65280);
    // An ID the source lacks: the neutral marker.
    auto lost = RVControlRegistry::Instance().Create(QStringLiteral("TCondition"));
    lost->SetProperty(QStringLiteral("Caption"), QStringLiteral("77"));
    lost->SetProperty(QStringLiteral("Hint"), QStringLiteral("IF"));
    form->rvScrollControlAction(*lost);
    EXPECT_EQ(dynamic_cast<TCondition *>(lost.get())->ElLabel.Caption, QStringLiteral("IF #77"));

    // A missing image: the invalid-picture image, stretched.
    auto image = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    image->SetProperty(QStringLiteral("ImageName"), QStringLiteral("absent.png"));
    form->rvScrollControlAction(*image);
    auto *hot = dynamic_cast<TqvHotImage *>(image.get());
    ASSERT_TRUE(hot);
    EXPECT_EQ(hot->Picture, MissingImagePlaceholder());
    EXPECT_TRUE(hot->Property(QStringLiteral("Stretch")).toBool());
    EXPECT_FALSE(hot->Property(QStringLiteral("AutoSize")).toBool());

    // A resized image (HelpContext set) is resampled to its control's size.
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Dir() + QStringLiteral("/Other/Images/big.png")));
    auto resized = RVControlRegistry::Instance().Create(QStringLiteral("TqvHotImage"));
    resized->SetProperty(QStringLiteral("ImageName"), QStringLiteral("big.png"));
    resized->SetProperty(QStringLiteral("HelpContext"), 1);
    resized->SetProperty(QStringLiteral("Width"), 50);
    resized->SetProperty(QStringLiteral("Height"), 40);
    form->rvScrollControlAction(*resized);
    EXPECT_EQ(dynamic_cast<TqvHotImage *>(resized.get())->Picture.size(), QSize(50, 40));
}

// Steps 2 and 3 as the author sees them, saved as pictures in QV_SCREENSHOT_DIR (or the
// test's folder) for a look under Xvfb.
TEST_F(AddReferencedTest, StepsPictured)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", Dir());
    Opened(false, 51);
    form->show();
    VirtualTree &t = *form->vtC;
    t.FullExpand();
    t.SetFocusedNode(Node(t, QStringLiteral("Child")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/ref-step2.png")));
    Check(t, {QStringLiteral("Intro"), QStringLiteral("Child"), QStringLiteral("Loose")});
    Finish(QStringLiteral("3"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->grab().save(dir + QStringLiteral("/ref-step3.png")));
    EXPECT_TRUE(form->LogText().startsWith(QStringLiteral("  Referenced Project = \"Other\". Adding 3 Topics.  ")));
}

} // namespace
} // namespace qv::test
