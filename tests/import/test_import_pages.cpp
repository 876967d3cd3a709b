// Pages from another project: the picking trees loaded from real project and translation
// files, their images, sorting and checks.

#include "ImportFixture.h"
#include "data/qv_dm2.h"
#include "import/qv_ImportPages.h"
#include "import/qv_PagePickTrees.h"
#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Tests picking pages out of another project and importing them into the open one, using real
// database files made in the test folder. The first group opens a source through a Tdm2, loads it
// into TPagePickingTrees and checks order, images, sorting and check boxes. The second group
// drives TfrmImportPages: LoadSource, checks set on tree nodes, then btnOKClick, after which the
// open project is read back by SQL and by decoding the stored page text. A source must be opened
// before its trees are loaded, and the expected boxes must be set on an AnswererScope before the
// call that shows them.
QString SchemaScript(const char *name)
{
    // The folder comes from the environment; with QV_SOURCE_DIR unset the path starts at
    // "/resources/schema/" and the open fails. The check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value, so after a failure the caller goes on with an empty
    // script.
    QFile f(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/schema/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QString s = QString::fromUtf8(f.readAll());
    s.remove(QStringLiteral("PRAGMA page_size = 4096;"));
    return s;
}

// Holds the open project "Manual" in dm and a second data module for the source, and tests the
// picking trees without the import dialog around them.
class PagePickTest : public ImportTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since MakeProject, Open and dm are used right after it. If
        // the open fails, the ASSERT leaves source null; the test body is then not run, but
        // TearDown still is, and resetting a null pointer does nothing.
        ImportTest::SetUp();
        current = MakeProject(QStringLiteral("Manual"));
        ASSERT_TRUE(Open(current));
        source = std::make_unique<Tdm2>(*dm);
    }
    void TearDown() override
    {
        // source was built from *dm, so it is released before the base fixture tears down.
        source.reset();
        ImportTest::TearDown();
    }
    // A source project: a heading "Intro" (image 1) with two topics, a topic at the top,
    // popups with HelpIDs 10 and 9.
    QString Source(const QString &extra = {})
    {
        // The values are chosen so that wrong orders show. Topic 2 has Sequence 2 and topic 3 has
        // Sequence 1, so order by ID and order by Sequence differ. HelpIDs 10 and 9 sort one way
        // as text and the other way as numbers. "Alpha" and "beta" differ in the case of their
        // first letter. The extra SQL runs after these rows, so it must use IDs that are still
        // free, such as 3 for a popup.
        return MakeProject(QStringLiteral("Source"),
                           QStringLiteral("DELETE FROM Topics; DELETE FROM Popups;\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (1, 0, 1, 'Intro', 'intro', 101, 'H', 1);\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (2, 1, 2, 'Second', 'second', 102, 'T', 1);\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (3, 1, 1, 'First', 'first', 103, 'T', 1);\n"
                                          "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                                          "VALUES (4, 0, 2, 'Last', 'last', 104, 'T', 5);\n"
                                          "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (1, 'Alpha', 'alpha', 10);\n"
                                          "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (2, 'beta', 'beta', 9);\n") +
                               extra);
    }
    // Writes each node as its text, "@" and its level, so one list comparison checks order and
    // nesting together: a child "First" under a top node "Intro" gives "Intro@0", "First@1".
    static QStringList Titles(VirtualTree &t)
    {
        QStringList out;
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
            out << t.Text(n) + QLatin1Char('@') + QString::number(t.GetNodeLevel(n));
        return out;
    }
    static QStringList PopupHelpIDs(VirtualTree &t)
    {
        QStringList out;
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n))
            out << t.Text(n, 1);
        return out;
    }
    // The comparison adds 0 or 1 for each node, at every level; a node in any state other than
    // Checked counts as 0.
    static int Checked(VirtualTree &t)
    {
        int n = 0;
        for (PVirtualNode x = t.GetFirst(); x; x = t.GetNext(x))
            n += t.CheckState(x) == CheckState::Checked;
        return n;
    }

    QString current;
    std::unique_ptr<Tdm2> source;
    // The trees belong to the fixture and are destroyed after TearDown, so they outlive the source
    // they were loaded from.
    TPagePickingTrees trees;
};

// A source without pages is a successful load, unlike the failure in ALoaderFailureGivesFalse: the
// result is true and both tab captions show a count of 0.
TEST_F(PagePickTest, EmptyTopicsGiveAnEmptyTreeAndACountOfNought)
{
    const QString file = MakeProject(QStringLiteral("Empty"), QStringLiteral("DELETE FROM Topics; DELETE FROM Popups;"));
    ASSERT_TRUE(source->OpenImportProjectDatabase(file));
    EXPECT_TRUE(trees.LoadVContentsTree(*source));
    EXPECT_EQ(trees.vtC->TotalCount(), 0);
    EXPECT_EQ(trees.pcPages->tabText(0), QStringLiteral("Contents (0)"));
    EXPECT_EQ(trees.pcPages->tabText(1), QStringLiteral("Popups (0)"));
}

TEST_F(PagePickTest, ContentsFollowParentAndSequenceWithRecordsAndUncheckedBoxes)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    // "First" (ID 3, Sequence 1) stands before "Second" (ID 2, Sequence 2), so Sequence decides
    // among the children of one parent. "Last" has the parent 0 and therefore returns to level 0.
    EXPECT_EQ(Titles(*trees.vtC), (QStringList{"Intro@0", "First@1", "Second@1", "Last@0"}));
    EXPECT_EQ(trees.pcPages->tabText(0), QStringLiteral("Contents (4)"));
    EXPECT_EQ(trees.pcPages->tabText(1), QStringLiteral("Popups (2)"));
    // The node after the first one is the first child of "Intro", which is topic 3. Its record
    // carries the table's ID and context string, and the HelpID as text.
    PVirtualNode first = trees.vtC->GetNext(trees.vtC->GetFirst());
    const TPageNodeData *d = trees.vtC->GetNodeData<TPageNodeData>(first);
    EXPECT_EQ(d->TableID, 3);
    EXPECT_EQ(d->ContextString, QStringLiteral("first"));
    EXPECT_EQ(d->HelpID, QStringLiteral("103"));
    EXPECT_EQ(d->PageKind, 1);
    // Both trees are walked to the end, so children get a check box as well as top nodes, and
    // nothing starts out checked.
    for (VirtualTree *t : {trees.vtC, trees.vtP})
        for (PVirtualNode n = t->GetFirst(); n; n = t->GetNext(n)) {
            EXPECT_EQ(t->CheckType(n), CheckType::CheckBox);
            EXPECT_EQ(t->CheckState(n), CheckState::Unchecked);
        }
    // The popups list: titles sorted without regard to case, three columns.
    PVirtualNode p = trees.vtP->GetFirst();
    // The columns are title, HelpID and context string, in that order; joining them lets one
    // comparison cover the row.
    EXPECT_EQ(trees.vtP->Text(p, 0) + '|' + trees.vtP->Text(p, 1) + '|' + trees.vtP->Text(p, 2), QStringLiteral("Alpha|10|alpha"));
}

// "Intro" and its topics are all stored with image 1, so a difference between them can come only
// from the kind of page. The heading shows its stored image while closed and the next one while
// open: 1 becomes 2 and goes back to 1.
TEST_F(PagePickTest, HeadingImagesFollowExpansionTopicsKeepTheirs)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    PVirtualNode heading = trees.vtC->GetFirst();
    PVirtualNode topic = trees.vtC->GetFirstChild(heading);
    trees.vtC->SetExpanded(heading, true);
    EXPECT_EQ(trees.vtC->ImageIndex(heading), 2);
    EXPECT_EQ(trees.vtC->ImageIndex(topic), 1);
    trees.vtC->SetExpanded(heading, false);
    EXPECT_EQ(trees.vtC->ImageIndex(heading), 1);
    EXPECT_EQ(trees.vtC->ImageIndex(topic), 1);
    // "Last" is stored with image 5 and shows 5, so a topic's own number is used and not a fixed
    // one.
    EXPECT_EQ(trees.vtC->ImageIndex(trees.vtC->GetLast()), 5);
}

// The added popup with HelpID 100 tells the two ways of sorting apart: as text the order would be
// 10, 100, 9, as numbers it is 9, 10, 100.
TEST_F(PagePickTest, HelpIDHeaderSortsNumericallyThenDescending)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source(
        QStringLiteral("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (3, 'Gamma', 'gamma', 100);"))));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    // Before any click the rows stand by title: Alpha (10), beta (9), Gamma (100).
    EXPECT_EQ(PopupHelpIDs(*trees.vtP), (QStringList{"10", "9", "100"})); // by title
    trees.vtPHeaderClick(1);
    EXPECT_EQ(PopupHelpIDs(*trees.vtP), (QStringList{"9", "10", "100"}));
    EXPECT_EQ(trees.vtP->Header.ColumnColor(1), QColor(247, 247, 247));
    // A second click on the same column turns the direction round instead of sorting ascending
    // again.
    trees.vtPHeaderClick(1);
    EXPECT_EQ(PopupHelpIDs(*trees.vtP), (QStringList{"100", "10", "9"}));
    // Another column: ascending again, and the old column loses its tint.
    trees.vtPHeaderClick(2);
    EXPECT_EQ(trees.vtP->Header.SortDirection(), SortDirection::Ascending);
    EXPECT_FALSE(trees.vtP->Header.ColumnColor(1).isValid());
    // Only the left button sorts.
    trees.vtPHeaderClick(1, Qt::RightButton);
    // Column 2 was sorted last, so it must still be the sort column after the right click on
    // column 1.
    EXPECT_EQ(trees.vtP->Header.SortColumn(), 2);
}

TEST_F(PagePickTest, ChecksAreIndependentAndCheckAllTakesTheActiveTab)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    PVirtualNode heading = trees.vtC->GetFirst();
    // Checking the heading must not reach its two children, so the count is 1 and not 3.
    // CheckedCount agrees because no popup is checked yet.
    EXPECT_TRUE(trees.vtC->SetCheckState(heading, CheckState::Checked));
    EXPECT_EQ(Checked(*trees.vtC), 1);
    EXPECT_EQ(trees.CheckedCount(), 1);

    trees.pcPages->setCurrentWidget(trees.tsPopups);
    // With the popups tab in front both popups get checked, while the contents tree keeps its
    // single check and its heading stays closed.
    trees.btnCheckAllClick();
    EXPECT_EQ(Checked(*trees.vtP), 2);
    EXPECT_EQ(Checked(*trees.vtC), 1);
    EXPECT_FALSE(trees.vtC->Expanded(heading));

    trees.pcPages->setCurrentWidget(trees.tsContents);
    // On the contents tab, checking all pages also opens the heading, so the checked children can
    // be seen.
    trees.btnCheckAllClick();
    EXPECT_EQ(Checked(*trees.vtC), 4);
    EXPECT_TRUE(trees.vtC->Expanded(heading));
    // Unchecking takes the active tab too: the contents go to 0 and the two popups stay checked.
    trees.btnUnCheckAllClick();
    EXPECT_EQ(Checked(*trees.vtC), 0);
    EXPECT_EQ(Checked(*trees.vtP), 2);
    trees.btnCollapseAllClick();
    EXPECT_FALSE(trees.vtC->Expanded(heading));
    trees.btnExpandAllClick();
    EXPECT_TRUE(trees.vtC->Expanded(heading));
}

TEST_F(PagePickTest, LoadingAgainClearsEveryCheckAndDoubleClickRunsTheAction)
{
    ASSERT_TRUE(source->OpenImportProjectDatabase(Source()));
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    trees.btnCheckAllClick();
    trees.pcPages->setCurrentWidget(trees.tsPopups);
    trees.btnCheckAllClick();
    // The four topics and two popups make 6, so CheckedCount adds up both trees whichever tab is
    // in front.
    ASSERT_EQ(trees.CheckedCount(), 6);
    // A reload replaces the nodes instead of adding to them: TotalCount stays 4 and does not
    // become 8, and the checks go with the old nodes.
    ASSERT_TRUE(trees.LoadVContentsTree(*source));
    EXPECT_EQ(trees.CheckedCount(), 0);
    EXPECT_EQ(trees.vtC->TotalCount(), 4);

    int runs = 0;
    trees.OnDblClick = [&] { ++runs; };
    // The trees' own handlers are called directly, without mouse events; both lead to the one
    // OnDblClick of the picking trees, hence two runs.
    trees.vtC->OnDblClick(trees.vtC);
    trees.vtP->OnDblClick(trees.vtP);
    EXPECT_EQ(runs, 2);
}

// A translation file keeps its pages in tables of its own, with an original and a translated title
// in each row. The two differ here ("Intro" and "Introduction"), so the test sees which one the
// tree shows.
TEST_F(PagePickTest, TranslationSourceShowsTranslatedTitles)
{
    const QString file = Dir() + QStringLiteral("/[Source] French.mdb");
    {
        Connection c;
        c.Open(file, OpenMode::Create);
        c.ExecuteScript(SchemaScript("TranslationDatabase.sql"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, ParentID, Sequence, PageType, OriginalTitle, TranslatedTitle, "
                                 "ContextString, HelpID, ImageIndex) VALUES (7, 0, 1, 'H', 'Intro', 'Introduction', 'intro', 5, 3)"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, ParentID, Sequence, PageType, OriginalTitle, TranslatedTitle, "
                                 "ContextString, HelpID) VALUES (8, 7, 1, 'T', 'Start', 'Debut', 'start', 6)"));
        c.Execute(QStringLiteral("INSERT INTO TranslatedPopups (ID, OriginalTitle, TranslatedTitle, ContextString, HelpID) "
                                 "VALUES (3, 'Note', 'Remarque', 'note', 40)"));
        c.Close();
    }
    ASSERT_TRUE(source->OpenTrImportProjectDatabase(file));
    // A translation source takes its own path: it is opened with OpenTrImportProjectDatabase, this
    // flag is set by the caller, and the trees are then filled by LoadTrVContentsTree.
    trees.ImportSourceIsTranslation = true;
    ASSERT_TRUE(trees.LoadTrVContentsTree(*source));
    EXPECT_EQ(Titles(*trees.vtC), (QStringList{"Introduction@0", "Debut@1"}));
    EXPECT_EQ(trees.vtC->ImageIndex(trees.vtC->GetFirst()), 3);
    EXPECT_EQ(trees.vtP->Text(trees.vtP->GetFirst()), QStringLiteral("Remarque"));
    // The mode is left at the popups' value when the load ends, so code that reads LoadMode
    // afterwards does not find the one for topics.
    EXPECT_EQ(trees.LoadMode, lmTrPopups);
}

// A load without an open source must come back as false and not as an exception, because the
// caller decides on the message by the result.
TEST_F(PagePickTest, ALoaderFailureGivesFalse)
{
    // Nothing opened on the import connection.
    EXPECT_FALSE(trees.LoadVContentsTree(*source));
}


// ---- the import --------------------------------------------------------------------------

// Page text: styles 0 plain and 1 a link; items built by the caller.
QByteArray Blob(const std::function<void(RVDocument &)> &fill)
{
    // The order of the styles matters. The plain style is added first and gets index 0, the link
    // style gets index 1, and AddLink uses that 1 directly. With another style put between them,
    // AddLink's items would lose their Jump flag and Tags would no longer find them.
    auto st = std::make_shared<RVStyle>();
    st->TextStyles.Add();
    RVTextStyle link;
    link.Jump = true;
    st->TextStyles.Add(link);
    st->ParaStyles.Add();
    RVDocument doc(st);
    fill(doc);
    // Page text is stored as a compressed RVF stream; Load undoes the two steps in reverse order.
    return CompressStream(RVStream::SaveRVF(doc));
}
// A link in page text carries no target itself: its Tag holds the LinkID as decimal text, and the
// target stands in the Links row of that number.
void AddLink(RVDocument &doc, const QString &text, int linkId)
{
    RVItem item = RVItem::MakeText(text, 1, 0, false);
    item.Tag = QString::number(linkId);
    doc.AddItem(std::move(item));
}
// Builds the control from its class name through the registry. The property has to be set before
// the control is moved into the document, which owns it from then on.
void AddMarker(RVDocument &doc, const char *cls, const QString &property, const QString &value)
{
    auto c = RVControlRegistry::Instance().Create(QLatin1String(cls));
    c->SetProperty(property, value);
    doc.AddControl(QString(), std::move(c), -1);
}
RVDocument Load(const QByteArray &blob)
{
    RVDocument doc;
    RVStream::LoadRVF(UnCompressStream(blob), doc);
    return doc;
}
// Collects the LinkIDs in text order, so tags[0] belongs to the first link added by the caller.
// IsText is tested first, so StyleNo is used as a style index for text items only.
QStringList Tags(const RVDocument &doc)
{
    QStringList out;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText() && doc.Style().TextStyles[doc.GetItem(i).StyleNo].Jump)
            out << doc.GetItem(i).Tag;
    return out;
}
// Gives one string for each control of the class, in text order. A hot image is known by its
// ImageName, the other markers by their Caption, which holds a number from the source's tables.
// Items without a control are passed over before their class is asked for.
QStringList Controls(const RVDocument &doc, const char *cls)
{
    QStringList out;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (const RVItem &it = doc.GetItem(i); it.Control && it.Control->ClassName() == QLatin1String(cls))
            out << it.Control->StringProp(QString::fromLatin1(cls) == QLatin1String("TqvHotImage") ? QStringLiteral("ImageName")
                                                                                                  : QStringLiteral("Caption"));
    return out;
}

// Stands in for the main window: it supplies no page icons and counts the refreshes, so a test can
// tell a finished import (1) from one that stopped (0). The main host is held by reference and
// must outlive it.
class PagesHost : public TImportPagesHost {
public:
    explicit PagesHost(TMainHost &main) : m_main(main) {}
    TMainHost &Main() override { return m_main; }
    QList<QIcon> PageImages() override { return {}; }
    void RefreshAfterImport() override { ++refreshed; }
    int refreshed = 0;

private:
    TMainHost &m_main;
};

// Runs the whole import dialog against an open project whose identifiers partly clash with those
// of the source.
class ImportPagesTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The open project: a topic "Existing" (HelpID 101, "intro", Sequence 10000), a popup
        // (HelpID 7), a condition "Web" and a variable "Product".
        current = MakeProject(QStringLiteral("Manual"),
                              QStringLiteral("DELETE FROM Topics; DELETE FROM Popups; DELETE FROM Links; DELETE FROM Conditions;"
                                             "DELETE FROM Variables; DELETE FROM Keys; DELETE FROM KeysTopics;\n"
                                             "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                                             "VALUES (50, 0, 10000, 'Existing', 'intro', 101, 'T');\n"
                                             "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (60, 'Old', 'oldpop', 7);\n"
                                             "INSERT INTO Conditions (ID, Condition) VALUES (30, 'Web');\n"
                                             "INSERT INTO Variables (Variable, ReplaceWith) VALUES ('Product', 'Ours');\n"));
        ASSERT_TRUE(Open(current));
        // The shared images folder lies inside the open project's own folder and has to exist,
        // because tests put an image there before the import.
        host.ini.CurrentProjectDataPath = Dir();
        host.ini.DirSharedImages = Dir() + QStringLiteral("/Manual/Images");
        QDir().mkpath(host.ini.DirSharedImages);
        // kxIni is a global pointer; the old value is kept so that TearDown can put it back and
        // later tests do not use this fixture's settings.
        savedIni = kxIni;
        kxIni = &host.ini; // the program settings the dialog keeps its size in
    }
    void TearDown() override
    {
        // The form goes first, while kxIni still points at host.ini, where the dialog keeps its
        // size.
        form.reset();
        kxIni = savedIni;
        ImportTest::TearDown();
    }
    // The source project: "Intro" (heading, HelpID 101 and "intro" both taken) with the
    // children "Child" (HelpID 200) and "Other" (HelpID 201); "Loose" (HelpID 300) at the top;
    // popups "Pop" (HelpID 101, as the open topic) and "Tip" (HelpID 7, as the open popup).
    QString Source()
    {
        // Each row has a partner to test against. Condition 5 and variable "Product" exist in the
        // open project by name, while "Print" and "Version" are new. Link 11 leads to a page whose
        // context string is taken, link 12 to a page that is not in the source, and link 13 of
        // type "X" belongs to the expandable marker.
        const QString file = MakeProject(
            QStringLiteral("Source"),
            QStringLiteral("DELETE FROM Topics; DELETE FROM Popups; DELETE FROM Links; DELETE FROM Conditions;"
                           "DELETE FROM Variables; DELETE FROM Keys; DELETE FROM KeysTopics;\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex, Properties, "
                           "Version) VALUES (1, 0, 1, 'Intro', 'intro', 101, 'H', 1, 'P1', 'V1');\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType, ImageIndex) "
                           "VALUES (2, 1, 1, 'Child', 'child', 200, 'T', 5);\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                           "VALUES (3, 1, 2, 'Other', 'other', 201, 'T');\n"
                           "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) "
                           "VALUES (4, 0, 2, 'Loose', 'loose', 300, 'T');\n"
                           "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (1, 'Pop', 'pop', 101);\n"
                           "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (2, 'Tip', 'tip', 7);\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (11, 'child', 'intro', 'J');\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (12, 'child', 'elsewhere', 'J');\n"
                           "INSERT INTO Links (LinkID, LinkFromCS, LinkToCS, LinkType) VALUES (13, 'child', 'child', 'X');\n"
                           "INSERT INTO Conditions (ID, Condition, Notes) VALUES (5, 'Web', 'w');\n"
                           "INSERT INTO Conditions (ID, Condition, Notes) VALUES (6, 'Print', 'p');\n"
                           "INSERT INTO Variables (Variable, ReplaceWith, Description) VALUES ('Product', 'Theirs', 'd');\n"
                           "INSERT INTO Variables (Variable, ReplaceWith, Description) VALUES ('Version', '5.0', 'v');\n"
                           "INSERT INTO Variables (Variable, ReplaceWith) VALUES ('Absent', 'x');\n"
                           "INSERT INTO Keys (ID, Keyword) VALUES (1, 'kw');\n"
                           "INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('kw', 'child', 'Child');\n"));
        // Child's text: three links, a condition pair, an expandable marker, three images,
        // and the variables' names inside longer words.
        const QByteArray childText = Blob([](RVDocument &d) {
            // "PRODUCTS" contains "Product" and "subversions" contains "Version", each in other
            // letter case. "Absent" does not occur in the text, so that variable has no reason to
            // be brought over.
            d.AddNL(QStringLiteral("See the PRODUCTS and subversions "), 0, 0);
            AddLink(d, QStringLiteral("intro"), 11);
            AddLink(d, QStringLiteral("away"), 12);
            AddLink(d, QStringLiteral("more"), 13);
            // A condition marker's Caption is the ID of a row in the source's Conditions table, so
            // it has to be translated to the open project's ID.
            AddMarker(d, "TCondition", QStringLiteral("Caption"), QStringLiteral("5"));
            AddMarker(d, "TCondition", QStringLiteral("Caption"), QStringLiteral("6"));
            // This Caption repeats the LinkID of the third link, so both must receive the same new
            // number.
            AddMarker(d, "TExpandablePara", QStringLiteral("Caption"), QStringLiteral("13"));
            AddMarker(d, "TqvHotImage", QStringLiteral("ImageName"), QStringLiteral("new.png"));
            AddMarker(d, "TqvHotImage", QStringLiteral("ImageName"), QStringLiteral("same.png"));
            AddMarker(d, "TqvHotImage", QStringLiteral("ImageName"), QStringLiteral("../escape.png"));
        });
        // This text goes into the popup's RV column below. Its link uses number 12, whose Links
        // row names "child" as the page it starts from, although here it stands in "Pop".
        nonscroll = Blob([](RVDocument &d) {
            d.AddNL(QStringLiteral("Heading"), 0, 0);
            AddLink(d, QStringLiteral("x"), 12);
        });
        Connection c;
        c.Open(file);
        // The compressed text is binary, so it is bound as a parameter and not written into the
        // SQL.
        c.Execute(QStringLiteral("UPDATE Topics SET RV = :B WHERE ID = 2"), {{QStringLiteral("B"), childText}});
        c.Execute(QStringLiteral("UPDATE Popups SET RV = :B WHERE ID = 1"), {{QStringLiteral("B"), nonscroll}});
        c.Close();
        const QString images = Dir() + QStringLiteral("/Source/Images");
        QDir().mkpath(images);
        for (const char *n : {"new.png", "same.png"}) {
            QFile f(images + QLatin1Char('/') + QLatin1String(n));
            f.open(QIODevice::WriteOnly);
            f.write("source");
        }
        // Beside the source's images folder, where "../escape.png" of the text points.
        QFile outside(Dir() + QStringLiteral("/Source/escape.png"));
        outside.open(QIODevice::WriteOnly);
        outside.write("outside");
        // The open project's "same.png" holds "mine" and the source's holds "source", so the
        // content shows afterwards whether the file was overwritten. The file objects close when
        // the function returns, which puts their content on disk before the import reads it.
        QFile same(host.ini.DirSharedImages + QStringLiteral("/same.png"));
        same.open(QIODevice::WriteOnly);
        same.write("mine");
        return file;
    }
    // The form is made at the first call, so tests must go through Form() once before they use the
    // form pointer directly.
    TfrmImportPages &Form()
    {
        if (!form)
            form = std::make_unique<TfrmImportPages>(pagesHost);
        return *form;
    }
    // Checks nodes by title and never clears one. A title that is not in the tree is passed over
    // silently; the page count in the final box then shows the mistake.
    void Check(VirtualTree &tree, const QStringList &titles)
    {
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            if (titles.contains(tree.Text(n)))
                tree.SetCheckState(n, CheckState::Checked);
    }
    // The form with the source loaded and pages checked, OK pressed; the final box answered.
    void Import(const QString &file, const QStringList &topics, const QStringList &popups, const QString &finalBox)
    {
        // A failed ASSERT leaves this helper only, not the test that called it, so the test's own
        // checks still run.
        ASSERT_TRUE(Form().LoadSource(file));
        Check(*form->vtC, topics);
        Check(*form->vtP, popups);
        AnswererScope answers;
        answers->ExpectBox(finalBox, IDOK);
        form->btnOKClick();
    }
    // "columns" may be any SQL expression, such as "HelpID || ' ' || ContextString". The title is
    // placed between single quotes, so it must not contain one itself. All three placeholders are
    // filled in one pass.
    QString Row(const QString &table, const QString &title, const QString &columns)
    {
        return Value(QStringLiteral("select %1 from %2 where Title = '%3'").arg(columns, table, title));
    }

    QString current;
    TIniSettings *savedIni = nullptr;
    QByteArray nonscroll;
    PagesHost pagesHost{mainHost};
    // Declared after pagesHost, which the form is given at construction, so that even without
    // TearDown the form would be destroyed first.
    std::unique_ptr<TfrmImportPages> form;
};

TEST_F(ImportPagesTest, SourceChoiceRefusesWithItsMessages)
{
    // Sets up the answer to the file dialog. The inner lambda runs after this helper has returned,
    // so it takes file and cancel by value.
    auto choose = [](AnswererScope &answers, const QString &file, bool cancel = false) {
        answers->ExpectDialog(QStringLiteral("GetOpenFileName"), [file, cancel](QDialog &d) {
            // Both returns are cast to int, because a lambda without a stated result type needs
            // the same type in each of them.
            if (cancel)
                return int(mrCancel);
            static_cast<QFileDialog &>(d).selectFile(file);
            return int(mrOk);
        });
    };
    TfrmImportPages &f = Form();
    {
        AnswererScope answers;
        choose(answers, QString(), true);
        f.fldSelectProjectButtonClick();
        // Cancelling the file dialog is no error: no message appears and the field stays empty.
        EXPECT_TRUE(answers->Seen().empty());
        EXPECT_TRUE(f.fldSelectProject->text().isEmpty());
    }
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("Please select a valid Quorvane Project."), IDOK, QStringLiteral("Information"));
        // A path that ends in "/" names a folder and no project file.
        EXPECT_FALSE(f.LoadSource(Dir() + QStringLiteral("/")));
    }
    {
        AnswererScope answers;
        choose(answers, Dir() + QStringLiteral("/Missing.mdb"));
        answers->ExpectBox(QStringLiteral("This Project does not exist."), IDOK);
        f.fldSelectProjectButtonClick();
        // The chosen path stays in the field even though the project was refused.
        EXPECT_EQ(f.fldSelectProject->text(), Dir() + QStringLiteral("/Missing.mdb"));
    }
    {
        const QString junk = Dir() + QStringLiteral("/Junk.mdb");
        QFile j(junk);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("not a database at all, not even close to one");
        // Closed at once so that the text is on disk before LoadSource opens the file.
        j.close();
        AnswererScope answers;
        answers->ExpectBox(QString(), IDOK); // the open routine's own warning
        EXPECT_FALSE(f.LoadSource(junk));
        // Exactly one box: after the warning of the open routine, the form must not add a message
        // of its own.
        EXPECT_EQ(answers->Seen().size(), 1u);
    }
    {
        // Tables of the right names but no page columns: the loader fails.
        const QString odd = Dir() + QStringLiteral("/Odd.mdb");
        // The names of these tables are right, so the file gets as far as the page loader, and its
        // failure has to produce a different message from the one for a file that is no database.
        Connection c;
        c.Open(odd, OpenMode::Create);
        c.ExecuteScript(QStringLiteral("CREATE TABLE Topics (Title TEXT, ParentID INTEGER, Sequence INTEGER);"
                                       "CREATE TABLE Popups (Title TEXT); CREATE TABLE Links (LinkID INTEGER);"
                                       "CREATE TABLE Conditions (Condition TEXT); CREATE TABLE Variables (Variable TEXT);"
                                       "CREATE TABLE Keys (ID INTEGER); CREATE TABLE KeysTopics (KeyID INTEGER);"
                                       "INSERT INTO Topics (Title) VALUES ('x');"));
        c.Close();
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("The Project you have selected was not created with this program."), IDOK);
        EXPECT_FALSE(f.LoadSource(odd));
    }
}

TEST_F(ImportPagesTest, OkWithoutSourceClosesAndNothingCheckedStays)
{
    {
        AnswererScope answers;
        Form().btnOKClick();
        EXPECT_TRUE(answers->Seen().empty());
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
    }
    // The first form has already been closed by OK, so the second case starts with a new one.
    form.reset();
    ASSERT_TRUE(Form().LoadSource(Source()));
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("No Pages have been checked. Please check all the pages you wish to import."), IDOK,
                       QStringLiteral("Information"));
    form->btnOKClick();
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(pagesHost.refreshed, 0);
}

TEST_F(ImportPagesTest, TopicsGetFreeIdentifiersAndKeepTheirPlace)
{
    LogCapture log;
    Import(Source(), {"Intro", "Child", "Loose"}, {}, QStringLiteral("3 pages were imported."));
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(pagesHost.refreshed, 1);
    // Intro's HelpID and context string were both taken.
    const QString introHelp = Row("Topics", "Intro", "HelpID");
    // The open project's own topic holds 101, so "Intro" needs a free number. BrowseID must follow
    // it, and the count of 1 shows that no other topic has it.
    EXPECT_NE(introHelp, QStringLiteral("101"));
    EXPECT_EQ(Row("Topics", "Intro", "BrowseID"), introHelp);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where HelpID = ") + introHelp), QStringLiteral("1"));
    const QString introCs = Row("Topics", "Intro", "ContextString");
    // Compared in lower case, because "INTRO" would still clash with the "intro" that is taken.
    EXPECT_NE(introCs.toLower(), QStringLiteral("intro"));
    EXPECT_TRUE(log.Contains(introCs));
    EXPECT_EQ(Row("Topics", "Intro", "PageType || ImageIndex || Properties || Version"), QStringLiteral("H1P1V1"));
    // Child keeps its free identifiers and its parent; Loose goes to the top level.
    EXPECT_EQ(Row("Topics", "Child", "HelpID || ' ' || ContextString || ' ' || BrowseID"), QStringLiteral("200 child 200"));
    // The source's ParentID 1 means nothing in the open project; the child has to point at the ID
    // that "Intro" received on import.
    EXPECT_EQ(Row("Topics", "Child", "ParentID"), Row("Topics", "Intro", "ID"));
    EXPECT_EQ(Row("Topics", "Loose", "ParentID"), QStringLiteral("0"));
    // The highest Sequence in the open project is 10000, so numbering goes on from 10001. It runs
    // through all levels in tree order, although "Intro" and "Child" both had Sequence 1 in the
    // source.
    EXPECT_EQ(Column(QStringLiteral("select Sequence from Topics where ID <> 50 order by Sequence")),
              QStringLiteral("10001,10002,10003"));
    EXPECT_EQ(Column(QStringLiteral("select Title from Topics where ID <> 50 order by Sequence")),
              QStringLiteral("Intro,Child,Loose"));
    // The dialog's size went to the settings.
    for (const char *key : {"ImportPagesHeight", "ImportPagesWidth", "ImportPagesTop", "ImportPagesLeft"})
        EXPECT_NE(ReadIniInteger(host.ini.IniFile, QStringLiteral("Preferences"), QLatin1String(key), -12345), -12345) << key;
}

TEST_F(ImportPagesTest, IdentifiersGivenEarlierInTheRunAreTakenForTheLaterPages)
{
    // Loose comes with Child's HelpID and, in other letters, its context string.
    const QString file = Source();
    {
        Connection c;
        c.Open(file);
        // The source now has duplicates of its own. "Child" is imported first and keeps 200 and
        // "child"; "Loose" must then be tested against what the run has already given out, and
        // without regard to case.
        c.Execute(QStringLiteral("UPDATE Topics SET HelpID = 200, ContextString = 'CHILD' WHERE ID = 4"));
        c.Close();
    }
    Import(file, {"Child", "Loose"}, {}, QStringLiteral("2 pages were imported."));
    EXPECT_EQ(Row("Topics", "Child", "HelpID || ' ' || ContextString"), QStringLiteral("200 child"));
    EXPECT_NE(Row("Topics", "Loose", "HelpID"), QStringLiteral("200"));
    EXPECT_EQ(Row("Topics", "Loose", "BrowseID"), Row("Topics", "Loose", "HelpID"));
    EXPECT_NE(Row("Topics", "Loose", "ContextString").toLower(), QStringLiteral("child"));
}

TEST_F(ImportPagesTest, ACheckedChildOfAnUncheckedParentGoesToTheTop)
{
    Import(Source(), {"Other"}, {}, QStringLiteral("1 page was imported."));
    // The parent "Intro" is not imported, so the page cannot keep its place under it and gets
    // ParentID 0 with the next free Sequence.
    EXPECT_EQ(Row("Topics", "Other", "ParentID || '/' || Sequence"), QStringLiteral("0/10001"));
    EXPECT_EQ(Row("Topics", "Other", "ContextString"), QStringLiteral("other"));
}

TEST_F(ImportPagesTest, PopupsAreTestedAgainstPopupsOnlyAndKeepNoKeywords)
{
    // Counted before the import, so that the test does not depend on how many rows the open
    // project starts with.
    const int keys = Value(QStringLiteral("select count(*) from KeysTopics")).toInt();
    Import(Source(), {}, {"Pop", "Tip"}, QStringLiteral("2 pages were imported."));
    EXPECT_EQ(Row("Popups", "Pop", "HelpID"), QStringLiteral("101")); // a topic's, but free among popups
    // HelpID 7 belongs to the open project's popup "Old", so "Tip" must get another one.
    EXPECT_NE(Row("Popups", "Tip", "HelpID"), QStringLiteral("7"));
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select RV from Popups where Title = 'Pop'"));
    q.Open();
    // The scrolling region is processed: its link has a new row.
    const QStringList tags = Tags(Load(q.Fields(0).AsBytes()));
    // An ASSERT, because tags[0] is read in the next lines and must exist.
    ASSERT_EQ(tags.size(), 1);
    EXPECT_NE(tags[0], QStringLiteral("12"));
    // The source row said that link 12 starts from "child". The new row names "pop", the page
    // whose text holds the link, and keeps the target.
    EXPECT_EQ(Value(QStringLiteral("select LinkFromCS || '>' || LinkToCS from Links where LinkID = ") + tags[0]),
              QStringLiteral("pop>elsewhere"));
    q.Close();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from KeysTopics")).toInt(), keys);
    // "kw" is a keyword of the topic "Child", which is not imported here, so it must not appear.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Keys where Keyword = 'kw'")), QStringLiteral("0"));
}

TEST_F(ImportPagesTest, TextGetsNewLinksVariablesConditionsAndImages)
{
    LogCapture log;
    Import(Source(), {"Intro", "Child"}, {}, QStringLiteral("2 pages were imported."));
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select RV from Topics where Title = 'Child'"));
    q.Open();
    const RVDocument doc = Load(q.Fields(0).AsBytes());
    q.Close();
    // Every link has a new row of its own, and the text its new LinkID.
    const QStringList tags = Tags(doc);
    // The order of the tags is that of the links in the text: source links 11, 12 and 13. The
    // checks below rely on this.
    ASSERT_EQ(tags.size(), 3);
    for (const QString &t : tags)
        EXPECT_EQ(Value(QStringLiteral("select LinkFromCS from Links where LinkID = ") + t), QStringLiteral("child")) << t.toStdString();
    // The fixture emptied the Links table, so 3 means one row for each link in the text and none
    // left over.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Links")), QStringLiteral("3"));
    // The link to Intro follows its new context string; the other page's link keeps its own.
    EXPECT_EQ(Value(QStringLiteral("select LinkToCS from Links where LinkID = ") + tags[0]),
              Row("Topics", "Intro", "ContextString"));
    EXPECT_EQ(Value(QStringLiteral("select LinkToCS from Links where LinkID = ") + tags[1]), QStringLiteral("elsewhere"));
    // The expandable marker follows its "X" link.
    EXPECT_EQ(Controls(doc, "TExpandablePara"), QStringList{tags[2]});
    // Variables met inside longer words in any case; the open project's own stays.
    EXPECT_EQ(Column(QStringLiteral("select Variable || '=' || ReplaceWith from Variables order by Variable")),
              QStringLiteral("Product=Ours,Version=5.0"));
    // Conditions by name: "Web" is the open project's 30, "Print" is added.
    const QString print = Value(QStringLiteral("select ID from Conditions where Condition = 'Print'"));
    EXPECT_EQ(Controls(doc, "TCondition"), (QStringList{"30", print}));
    EXPECT_EQ(Value(QStringLiteral("select Notes from Conditions where Condition = 'Print'")), QStringLiteral("p"));
    // Images: the missing one copied, the existing one left, the escaping one refused.
    auto read = [](const QString &file) {
        // A missing file reads as "<missing>" and an empty one as nothing, so a failed check shows
        // which of the two it was.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    EXPECT_EQ(read(host.ini.DirSharedImages + QStringLiteral("/new.png")), QByteArray("source"));
    EXPECT_EQ(read(host.ini.DirSharedImages + QStringLiteral("/same.png")), QByteArray("mine"));
    // From the images folder "Manual/Images" the name "../escape.png" leads to
    // "Manual/escape.png". The source file does exist, so its absence here comes from the refusal
    // and not from a missing original.
    EXPECT_FALSE(QFile::exists(Dir() + QStringLiteral("/Manual/escape.png")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Image not copied, its name leaves the images folder: ../escape.png")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Copied across new image: new.png")));
}

TEST_F(ImportPagesTest, TranslationSourceCopiesTranslatedTextAndLeavesLinksAndConditions)
{
    const QString file = Dir() + QStringLiteral("/[Source] French.mdb");
    // The same text is used for the page and its non-scrolling region, so both columns can be
    // checked in one loop.
    const QByteArray text = Blob([](RVDocument &d) {
        d.AddNL(QStringLiteral("Texte"), 0, 0);
        AddLink(d, QStringLiteral("lien"), 11);
        AddMarker(d, "TCondition", QStringLiteral("Caption"), QStringLiteral("5"));
    });
    {
        Connection c;
        c.Open(file, OpenMode::Create);
        c.ExecuteScript(SchemaScript("TranslationDatabase.sql"));
        // RVOriginal gets bytes that are not page text; if the original were copied instead of the
        // translation, "Texte" would not be found below.
        c.Execute(QStringLiteral("INSERT INTO TranslatedTopics (ID, ParentID, Sequence, PageType, OriginalTitle, TranslatedTitle, "
                                 "ContextString, HelpID, RVOriginal, RVTranslation, RVNonscrollTranslation) "
                                 "VALUES (7, 0, 1, 'T', 'Start', 'Debut', 'start', 5, :O, :B, :B)"),
                  {{QStringLiteral("B"), text}, {QStringLiteral("O"), QByteArray("orig")}});
        c.Close();
    }
    Import(file, {"Debut"}, {}, QStringLiteral("1 page was imported."));
    EXPECT_EQ(Row("Topics", "Debut", "ContextString || ' ' || HelpID"), QStringLiteral("start 5"));
    // In SQL a NULL makes the whole joined string NULL, hence the coalesce. Topic 50 was inserted
    // without these three columns, so the imported page must show the same values as a topic for
    // which nothing was given.
    EXPECT_EQ(Row("Topics", "Debut", "coalesce(Properties, '') || '|' || coalesce(Version, '') || '|' || coalesce(Filter, '')"),
              Value(QStringLiteral("select coalesce(Properties, '') || '|' || coalesce(Version, '') || '|' || "
                                   "coalesce(Filter, '') from Topics where ID = 50")));
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select RV, RVNonscroll from Topics where Title = 'Debut'"));
    q.Open();
    for (int i = 0; i < 2; ++i) {
        const RVDocument doc = Load(q.Fields(i).AsBytes());
        EXPECT_TRUE(doc.GetPlainText().contains(QStringLiteral("Texte")));
        // Link 11 and condition 5 keep their source numbers, in contrast to an import from a
        // project, where both are renumbered.
        EXPECT_EQ(Tags(doc), QStringList{"11"});
        EXPECT_EQ(Controls(doc, "TCondition"), QStringList{"5"});
    }
    q.Close();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Links")), QStringLiteral("0"));
}

TEST_F(ImportPagesTest, AnErrorInTheMiddleKeepsTheRowsAndTheDialog)
{
    const QString file = Source();
    // The source is loaded and checked before the table is renamed, so the error falls into the
    // import itself and not into loading.
    ASSERT_TRUE(Form().LoadSource(file));
    Check(*form->vtC, {"Intro", "Child"});
    // The variables table goes away under the open project: Child's variables cannot be added.
    dm->db.Execute(QStringLiteral("ALTER TABLE Variables RENAME TO VariablesGone"));
    LogCapture log;
    {
        AnswererScope answers;
        form->btnOKClick();
        // The scope expects no box, and none may come: the error goes to the log alone.
        EXPECT_TRUE(answers->Seen().empty());
    }
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(pagesHost.refreshed, 0);
    // Both topics were already inserted when the variables failed, and nothing takes them back.
    // The host is not told to refresh, and the dialog has not been accepted.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where Title in ('Intro', 'Child')")), QStringLiteral("2"));
    EXPECT_TRUE(log.Contains(QStringLiteral("btnOKClick exception")));
    // The table gets its name back before the fixture tears down.
    dm->db.Execute(QStringLiteral("ALTER TABLE VariablesGone RENAME TO Variables"));
}


TEST_F(ImportPagesTest, EveryWelcomePageRoundTripsIntoAnEmptyProject)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    // The sample is installed beside the program and not made by the test, so without it the test
    // is skipped and does not fail.
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no Welcome sample beside the program";
    const QString file = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
    QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
    ASSERT_TRUE(QFile::copy(sample, file));
    // A copy takes over the permissions of its original, so a read-only sample would give a
    // read-only project file.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An empty open project.
    for (const char *t : {"Topics", "Popups", "Links", "Variables", "Conditions"})
        dm->db.Execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    // The rows were deleted by direct SQL, past the open datasets. Those are queried again, or
    // they would still hold the deleted pages and their identifiers.
    for (DataSet *ds : {&dm->dsT, &dm->dsP, &dm->dsLinks, &dm->dsV, &dm->dsConditions})
        if (ds->Active())
            ds->Requery();
    ASSERT_TRUE(Form().LoadSource(file));
    // Counted before the import from both trees, so the number in the final box is checked without
    // a fixed figure for the sample.
    const int pages = form->vtC->TotalCount() + form->vtP->TotalCount();
    for (QWidget *tab : {form->Trees->tsContents, form->Trees->tsPopups}) {
        // btnCheckAllClick works on the active tab, so each tab is brought to the front before the
        // click.
        form->Trees->pcPages->setCurrentWidget(tab);
        form->Trees->btnCheckAllClick();
    }
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("%1 pages were imported.").arg(pages), IDOK);
        form->btnOKClick();
    }
    Connection src;
    src.Open(file, OpenMode::ReadOnly);
    // Maps context strings to plain text. The stored bytes cannot be compared, since the imported
    // text carries new LinkIDs. A page without text is still entered with an empty string, so a
    // lost page and an empty page are told apart.
    auto texts = [](Connection &db, const char *table, const char *column) {
        QMap<QString, QString> out;
        DataSet q(&db);
        q.SetCommandText(QStringLiteral("select ContextString, %1 from %2").arg(QLatin1String(column), QLatin1String(table)));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            RVDocument doc;
            const QByteArray blob = q.Fields(1).AsBytes();
            if (!blob.isEmpty())
                RVStream::LoadRVF(UnCompressStream(blob), doc);
            out.insert(q.Fields(0).AsString(), doc.GetPlainText());
        }
        q.Close();
        return out;
    };
    // The maps are equal only if the context strings match too, so this also checks that pages
    // keep their identifiers when nothing in the open project clashes with them.
    for (auto [table, column] : {std::pair{"Topics", "RV"}, std::pair{"Topics", "RVNonscroll"}, std::pair{"Popups", "RV"}})
        EXPECT_EQ(texts(dm->db, table, column), texts(src, table, column)) << table << "." << column;
    // Every link of the imported pages to a page goes to an imported one (addresses stay).
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Links where LinkType not in ('X', 'I') and LinkToCS not in "
                                   "(select ContextString from Topics union select ContextString from Popups)")),
              QStringLiteral("0"));
    // An equal count shows that no link row was lost or doubled. The dataset lives inside the
    // lambda, so it is gone before src is closed.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Links")), [&] {
        DataSet q(&src);
        q.SetCommandText(QStringLiteral("select count(*) from Links"));
        q.Open();
        return q.Fields(0).AsString();
    }());
    src.Close();
}

} // namespace
} // namespace qv::test
