// The page stage: titles, anchors, RTF bookmarks, headings, page breaks and the page regions.

#include "DocFixture.h"

using namespace qv;
using namespace qv::test;

// Builds small projects row by row, compiles them to PDF or RTF and inspects the assembled
// document held in body, not the output files. Items are found by page tag, which is $T and the
// page ID, or by their text, and the index found leads on to the item's style. Several tests
// change a setting and compile again, so an index taken from body counts only until the next
// compile, while settings made earlier in a test stay in force.
class DocPagesTest : public DocTest {};

TEST_F(DocPagesTest, TitlesCarryThePageTagAndRtfPagesTheirBookmarks)
{
    OpenDocProject({{3, 0, "T", "Setup", "Setup text"}});
    CompilePdf();
    const int title = ItemWithTag(QStringLiteral("$T3"));
    ASSERT_GE(title, 0);
    EXPECT_EQ(body.GetItemText(title), QStringLiteral("Setup")) << "form B's title paragraph";
    EXPECT_NE(ItemWithText(QStringLiteral("Setup text")), -1);

    CompileRtf();
    // The number is the node's place in the walk, counted from 0, and not the page ID: page 3 is
    // the project's sole node and so gets p0.
    const int mark = ItemWithText(QStringLiteral("{\\*\\bkmkstart p0}{\\*\\bkmkend p0}"));
    ASSERT_GE(mark, 0);
    const RVTextStyle &style = body.Style().TextStyles[body.GetItemStyle(mark)];
    EXPECT_EQ(style.Options, rvteoRTFCode);
    EXPECT_EQ(style.StyleName, QStringLiteral("RTFCodes"));
    EXPECT_EQ(ItemWithTag(QStringLiteral("$T3")) >= 0, true) << "form B titles keep their tag";
}

TEST_F(DocPagesTest, BookmarksCountEveryNodeOfTheWalk)
{
    OpenDocProject({{1, 0, "T", "One", "a"}, {2, 0, "T", "Two", "b"}, {3, 0, "T", "Three", "c"}});
    // Page 2 gets no bookmark but uses up number 1, so Three keeps p2 instead of moving up to p1.
    // The closing brace in the searches stops p1 from matching p10.
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ExcludeRTF = 1 WHERE ID = 2"));
    CompileRtf();
    EXPECT_GE(ItemWithText(QStringLiteral("bkmkstart p0}")), 0);
    EXPECT_EQ(ItemWithText(QStringLiteral("bkmkstart p1}")), -1);
    EXPECT_GE(ItemWithText(QStringLiteral("bkmkstart p2}")), 0) << "an excluded node still counts";
}

TEST_F(DocPagesTest, DoNotAddHeadingsLeavesAnEmptyParagraphWithItsAnchor)
{
    OpenDocProject({{1, 0, "H", "Chapter", ""}, {2, 1, "T", "Setup", "x"}});
    host.SetProjectProperty(191, QStringLiteral("Yes"));
    CompilePdf();
    const int heading = ItemWithTag(QStringLiteral("$T1"));
    ASSERT_GE(heading, 0);
    EXPECT_TRUE(body.GetItemText(heading).isEmpty());
    EXPECT_TRUE(body.IsParaStart(heading));
    // The second compile shows that property 191 alone blanked the text: the same page now prints
    // Chapter.
    host.SetProjectProperty(191, QStringLiteral("No"));
    CompilePdf();
    EXPECT_EQ(body.GetItemText(ItemWithTag(QStringLiteral("$T1"))), QStringLiteral("Chapter"));
}

TEST_F(DocPagesTest, TheNonscrollingRegionAsTitle)
{
    OpenDocProject({{2, 0, "T", "Setup", "x"}});
    SetDoc(QStringLiteral("UseExistingNonscroll = 1, HTTColor = 255"));
    RVDocument region;
    RVTextStyle white;
    white.Color = kColorWhite;
    white.FontName = QStringLiteral("Arial");
    region.Style().TextStyles.Add(white);
    RVTextStyle tiny;
    tiny.Size = 4;
    tiny.FontName = QStringLiteral("Arial");
    region.Style().TextStyles.Add(tiny);
    RVTextStyle dings;
    dings.FontName = QStringLiteral("Wingdings");
    dings.Unicode = true;
    region.Style().TextStyles.Add(dings);
    // The added styles follow the new document's own style 0, so they are numbers 1, 2 and 3.
    region.AddNL(QStringLiteral("White [$TITLE]"), 1, 0);
    region.AddNL(QStringLiteral("Tiny [$HELPID]"), 2, 0);
    region.AddNL(QStringLiteral("Symbols"), 3, 0);
    SetPageBlob(2, PageBlob(region), "RVNonscroll");
    CompilePdf();
    const int w = ItemWithText(QStringLiteral("White Setup"));
    ASSERT_GE(w, 0);
    EXPECT_EQ(body.Style().TextStyles[body.GetItemStyle(w)].Color, 255);
    // [$HELPID] gives 1002 for page 2, and the PDF lifts the size of this text from 4 to 6.
    const int t = ItemWithText(QStringLiteral("Tiny 1002"));
    ASSERT_GE(t, 0);
    EXPECT_EQ(body.Style().TextStyles[body.GetItemStyle(t)].Size, 6);
    EXPECT_FALSE(body.Style().TextStyles[body.GetItemStyle(ItemWithText(QStringLiteral("Symbols")))].Unicode);
    CompileRtf();
    EXPECT_EQ(body.Style().TextStyles[body.GetItemStyle(ItemWithText(QStringLiteral("Tiny")))].Size, 4) << "RTF keeps the size";
}

TEST_F(DocPagesTest, AReferencedPageWithoutItsSourcePrintsItsOwnText)
{
    OpenDocProject({{2, 0, "T", "Setup", "own text"}});
    // No project 3 with a page 99 is set up here, so the page has to fall back to the text stored
    // under its own ID.
    dmod->db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 3, ReferencedID = 99 WHERE ID = 2"));
    CompilePdf();
    EXPECT_NE(ItemWithText(QStringLiteral("own text")), -1);
}

TEST_F(DocPagesTest, PageBreaksFollowHeadingsAndTopicsRules)
{
    OpenDocProject({{1, 0, "T", "Intro", "intro"}, {2, 0, "H", "Chapter", ""}, {3, 2, "T", "First", "first"}, {4, 2, "T", "Second", "second"}});
    host.SetProjectProperty(41, QStringLiteral("Yes"));
    host.SetProjectProperty(42, QStringLiteral("Yes"));
    // Breaks added before the heading, the first and the second topic, after the intro.
    auto breaks = [&] {
        // BreaksBefore counts from the start of the document, and the + 1 takes in the item
        // itself. Subtracting neighbouring counts leaves the breaks between two places: counts of
        // 1, 2, 2 and 3 for intro, heading, first and second topic give {1, 0, 1}.
        const int intro = BreaksBefore(ItemWithText(QStringLiteral("intro")) + 1);
        return QList<int>{BreaksBefore(ItemWithTag(QStringLiteral("$T2")) + 1) - intro,
                          BreaksBefore(ItemWithTag(QStringLiteral("$T3")) + 1) - BreaksBefore(ItemWithTag(QStringLiteral("$T2")) + 1),
                          BreaksBefore(ItemWithTag(QStringLiteral("$T4")) + 1) - BreaksBefore(ItemWithTag(QStringLiteral("$T3")) + 1)};
    };
    dialog->xbxFirstTopicAfterHeadingStartsNewPage->setChecked(false);
    CompilePdf();
    EXPECT_EQ(BreaksBefore(ItemWithTag(QStringLiteral("$T1"))), 1) << "the PDF's first node gets its break";
    EXPECT_EQ(breaks(), (QList<int>{1, 0, 1})) << "heading and second topic only";
    dialog->xbxFirstTopicAfterHeadingStartsNewPage->setChecked(true);
    CompilePdf();
    EXPECT_EQ(breaks(), (QList<int>{1, 1, 1}));
    CompileRtf();
    EXPECT_EQ(BreaksBefore(ItemWithText(QStringLiteral("intro"))), 0) << "the RTF's first node never gets a break";
    // Property 31 suppresses its own page's break only.
    QStringList props(40, QString());
    props[0] = QStringLiteral("Y");
    props[31] = QStringLiteral("Y");
    // The box is still checked from the compile above, so without property 31 page 3 would give
    // {1, 1, 1} again.
    SetPageProperties(3, props);
    CompilePdf();
    EXPECT_EQ(breaks(), (QList<int>{1, 0, 1}));
}

TEST_F(DocPagesTest, AnErrorInsideAPageIsLoggedAndTheNextPageFollows)
{
    OpenDocProject({{1, 0, "T", "Broken", "x"}, {2, 0, "T", "Fine", "fine text"}});
    SetPageBlob(1, QByteArray("not a page at all"));
    LogCapture log;
    CompilePdf();
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN46 exception: ")));
    // Exactly one warning is wanted: a page reported twice fails here just as one passed over in
    // silence does.
    EXPECT_EQ(dialog->Warnings.filter(QStringLiteral("Page Broken: its text could not be read")).size(), 1)
        << dialog->Warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(ItemWithText(QStringLiteral("fine text")), -1);
}
