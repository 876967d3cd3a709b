// Browse sequences through the contents tree.
#include "CompileFixture.h"

#include "data/qv_PropertyStore.h"

using namespace qv;
using namespace qv::test;

namespace {

class BrowseTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        // Heading 1 holds a, b(excluded), c(ghost); heading 2 holds d(condition mark),
        // e(external file), f. Page g stands at the top level after the headings.
        OpenProject(R"(
            INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, PageType, ImageIndex, ExcludeHtmlHelp, Revised) VALUES
              (1, 0, 1, 'H1', 'h1', 'H', 0, 0, 0),
                (3, 1, 1, 'a', 'a', 'T', 0, 0, 0),
                (4, 1, 2, 'b', 'b', 'T', 0, 1, 0),
                (5, 1, 3, 'c', 'c', 'T', 46, 0, 0),
              (2, 0, 2, 'H2', 'h2', 'H', 0, 0, 0),
                (6, 2, 1, 'd', 'd', 'T', 0, 0, 1),
                (7, 2, 2, 'e', 'e', 'T', 0, 0, 0),
                (8, 2, 3, 'f', 'f', 'T', 0, 0, 0),
              (9, 0, 3, 'g', 'g', 'T', 0, 0, 0);
        )");
        TPropertyStore external;
        external.Set(20, "Yes");
        dmod->db.Execute("UPDATE Topics SET Properties = :P WHERE ID = 7", {{"P", external.ToUtf16(true)}});
    }
    std::pair<QString, QString> Of(int id)
    {
        QString before, after;
        dialog->GetAutoBrowseBeforeAndAfter(id, before, after);
        return {before, after};
    }
};

} // namespace

TEST_F(BrowseTest, SequenceRunsAcrossHeadingsAndSkipsPagesNotCompiled)
{
    dialog->PrepareBrowseSequences(false);
    using P = std::pair<QString, QString>;
    EXPECT_EQ(Of(3), (P{"", "f.htm"})) << "the first topic has no previous page; excluded, ghost, marked and external are skipped";
    EXPECT_EQ(Of(7), (P{"a.htm", "f.htm"})) << "an external page keeps its own lines";
    EXPECT_EQ(Of(8), (P{"a.htm", "g.htm"}));
    EXPECT_EQ(Of(9), (P{"f.htm", ""})) << "the last topic has no next page";
    for (int id : {1, 2, 4, 5, 6})
        EXPECT_EQ(Of(id), (P{"", ""})) << "no lines for page " << id;
    EXPECT_EQ(dialog->BrowseBeforeList, (QStringList{"3=", "7=a.htm", "8=a.htm", "9=f.htm"}));
}

TEST_F(BrowseTest, TheTargetsExclusionFieldCounts)
{
    dmod->db.Execute("UPDATE Topics SET ExcludeWebsiteHelp = 1 WHERE ID = 8");
    dialog->PrepareBrowseSequences(true);
    using P = std::pair<QString, QString>;
    EXPECT_EQ(Of(3), (P{"", "b.htm"})) << "b is only excluded from HTML Help";
    EXPECT_EQ(Of(8), (P{"", ""}));
    EXPECT_EQ(Of(9), (P{"b.htm", ""}));
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    dmod->db.Execute("UPDATE Topics SET ExcludeWxWidgets = 1 WHERE ID = 3");
    dialog->PrepareBrowseSequences(false);
    EXPECT_EQ(Of(4), (P{"", "f.htm"}));
}

TEST_F(BrowseTest, TheDefaultTreeOrderIsParentsBeforeChildrenSiblingsBySequence)
{
    std::vector<int> ids;
    for (const auto &n : compileHost->ContentsTreeOrder())
        ids.push_back(n.TableID);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4, 5, 2, 6, 7, 8, 9}));
}
