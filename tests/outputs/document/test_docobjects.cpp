// Embedded objects, links, covers and the RTF header and footer groups.

#include "DocFixture.h"

#include "platform/richtext/RVControl.h"

using namespace qv;
using namespace qv::test;

// Each test starts from a project with a single topic, page 2. Tests that need other content
// replace it with SetPageBlob before compiling, and the assembled result is read back from body.
class DocObjectsTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        OpenDocProject({{2, 0, "T", "Setup", "x"}});
    }
    // Looks the class up by name in the registry and sets the properties one at a time.
    // QVariantHash has no fixed order, so the properties passed here must not rely on being set in
    // a given sequence. The caller owns the control until it hands it to a document.
    static std::unique_ptr<RVControl> Control(const QString &cls, const QVariantHash &props)
    {
        auto c = RVControlRegistry::Instance().Create(cls);
        for (auto it = props.begin(); it != props.end(); ++it)
            c->SetProperty(it.key(), it.value());
        return c;
    }
    // A conditional stretch is bounded by two separate controls that carry the same ID in Caption;
    // Hint tells the begin (IF) from the end (END).
    void Condition(RVDocument &doc, int id, bool begin)
    {
        doc.AddControl(QStringLiteral("c"), Control(QStringLiteral("TCondition"), {{"Caption", QString::number(id)}, {"Hint", begin ? "IF" : "END"}}), -1);
    }
};

// Three states of a condition are compared: 7 is stored with Use 0, 8 with Use 1, and 9 has no row
// at all. Only the text between the markers of 7 may disappear, and it spans two paragraphs.
// Conditions 8 and 9 are begun and never ended, and their text must stay.
TEST_F(DocObjectsTest, ConditionMarkersAndTheTextOfExcludedConditions)
{
    dmod->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Use) VALUES (7, 0)"));
    dmod->db.Execute(QStringLiteral("INSERT INTO Conditions (ID, Use) VALUES (8, 1)"));
    // The rows went in by direct SQL, so the dataset is read again for the compile to see them.
    dmod->dsConditions.Requery();
    RVDocument page;
    page.AddNL(QStringLiteral("Before "), 0, 0);
    Condition(page, 7, true);
    page.AddNL(QStringLiteral("hidden one"), 0, -1);
    page.AddNL(QStringLiteral("hidden two"), 0, 0);
    Condition(page, 7, false);
    page.AddNL(QStringLiteral(" after"), 0, -1);
    Condition(page, 8, true);
    page.AddNL(QStringLiteral("kept"), 0, -1);
    Condition(page, 9, true);
    page.AddNL(QStringLiteral("unknown kept"), 0, -1);
    SetPageBlob(2, PageBlob(page));
    LogCapture log;
    CompilePdf();
    // Both excluded items begin with this word, so one search without a hit covers the two of
    // them.
    EXPECT_EQ(ItemWithText(QStringLiteral("hidden")), -1);
    EXPECT_NE(ItemWithText(QStringLiteral("Before")), -1);
    EXPECT_NE(ItemWithText(QStringLiteral("after")), -1);
    EXPECT_NE(ItemWithText(QStringLiteral("kept")), -1);
    EXPECT_NE(ItemWithText(QStringLiteral("unknown kept")), -1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Deleted Conditional Text for ID: 7")));
    for (int i = 0; i < body.ItemCount(); ++i)
        EXPECT_NE(body.GetItem(i).StyleNo, rvsControl) << "no marker reaches the output";

    // A begin marker without its end stays visible.
    RVDocument open;
    open.AddNL(QStringLiteral("a"), 0, 0);
    Condition(open, 7, true);
    open.AddNL(QStringLiteral("b"), 0, -1);
    SetPageBlob(2, PageBlob(open));
    CompilePdf();
    // The unmatched marker comes out as text naming its condition, and the text behind it is kept
    // although condition 7 has Use 0.
    EXPECT_NE(ItemWithText(QStringLiteral("[$X$IF_CON7]")), -1);
    EXPECT_NE(ItemWithText(QStringLiteral("b")), -1);
}

// A text item refers to its link by holding the LinkID in its Tag. Link 1, of type T, must stay a
// jump, while link 2, of type P, must end as plain text without colour, underline or tag.
TEST_F(DocObjectsTest, LinksInThePdf)
{
    dmod->db.Execute(QStringLiteral("INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (1, 'T', 'cs2'), (2, 'P', 'pop')"));
    dmod->dsLinks.Requery();
    RVDocument page;
    RVTextStyle jump;
    jump.Jump = true;
    jump.Style = fsUnderline;
    jump.Color = kColorBlue;
    const int js = page.Style().TextStyles.Add(jump);
    page.AddNL(QStringLiteral("to page"), js, 0);
    page.GetItem(0).Tag = QStringLiteral("1");
    page.AddNL(QStringLiteral("to popup"), js, 0);
    page.GetItem(1).Tag = QStringLiteral("2");
    SetPageBlob(2, PageBlob(page));
    dialog->xbxPDFLinks->setChecked(true);
    CompilePdf();
    // The index js belongs to the style sheet of the page. The compiled body is asked for the
    // style of the item it really holds, since its numbering may differ.
    const RVTextStyle &kept = body.Style().TextStyles[body.GetItemStyle(ItemWithText(QStringLiteral("to page")))];
    const RVTextStyle &plain = body.Style().TextStyles[body.GetItemStyle(ItemWithText(QStringLiteral("to popup")))];
    EXPECT_TRUE(kept.Jump);
    EXPECT_TRUE(kept.Style & fsUnderline) << "the kept link keeps its look";
    EXPECT_EQ(plain.Color, 0);
    EXPECT_FALSE(plain.Style & fsUnderline);
    EXPECT_TRUE(body.GetItemTag(ItemWithText(QStringLiteral("to popup"))).isEmpty());
    // With the box cleared the type T link loses its jump as well, which shows that the setting
    // kept it before.
    dialog->xbxPDFLinks->setChecked(false);
    CompilePdf();
    EXPECT_FALSE(body.Style().TextStyles[body.GetItemStyle(ItemWithText(QStringLiteral("to page")))].Jump);
}

TEST_F(DocObjectsTest, CoversForewordAndBlankPages)
{
    RVDocument cover;
    cover.AddNL(QStringLiteral("Cover of [$TODAY]"), 0, 0);
    RVDocument foreword;
    foreword.AddNL(QStringLiteral("Foreword text"), 0, 0);
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 1, AddBlankAfterFP = 1, IncludeForewordPage = 1, "
                                    "FrontCover = :F, Foreword = :W"),
                     {{QStringLiteral("F"), RVStream::SaveRVF(cover)}, {QStringLiteral("W"), RVStream::SaveRVF(foreword)}});
    dmod->dsDoc.Requery();
    CompileRtf();
    const int c = ItemWithText(QStringLiteral("Cover of"));
    ASSERT_EQ(c, 0);
    // The expected date is computed with the short format of the system locale, because both the
    // day and the format differ between runs and machines.
    EXPECT_EQ(body.GetItemText(c), QStringLiteral("Cover of ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    // With the cover at item 0, the breaks are expected at items 1 and 4 and the blank paragraph
    // between them at item 3.
    EXPECT_EQ(body.GetItem(c + 1).StyleNo, rvsPageBreak);
    EXPECT_EQ(body.GetItemText(c + 3), QStringLiteral(" ")) << "one page holding a single blank paragraph";
    EXPECT_EQ(body.GetItem(c + 4).StyleNo, rvsPageBreak);
    const int f = ItemWithText(QStringLiteral("Foreword text"));
    ASSERT_GT(f, c);
    EXPECT_EQ(body.GetItem(f + 1).StyleNo, rvsPageBreak) << "the RTF foreword ends with a page break";
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 0"));
    dmod->dsDoc.Requery();
    CompilePdf();
    EXPECT_EQ(body.GetItem(0).StyleNo, rvsPageBreak) << "the PDF foreword starts with a page break, also without a cover";
}

// The stored bytes are no RVF stream, so loading the cover fails. One failure must leave both log
// lines, and the item tagged for page 2 must still be reached.
TEST_F(DocObjectsTest, ADamagedFrontCoverIsLoggedAndTheCompileGoesOn)
{
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET IncludeFrontPage = 1, FrontCover = :F"),
                     {{QStringLiteral("F"), QByteArray("damaged")}});
    dmod->dsDoc.Requery();
    LogCapture log;
    CompilePdf();
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN40 exception: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN40: ")));
    EXPECT_NE(ItemWithTag(QStringLiteral("$T2")), -1) << "the pages follow";
}

TEST_F(DocObjectsTest, RtfHeaderAndFooterGroups)
{
    RVDocument header;
    header.AddNL(QStringLiteral("C:\\{x}"), 0, 0);
    QByteArray zipped;
    // Unlike the covers, which the other tests store as plain RVF, the header is compressed before
    // it is stored, so this also exercises the unzipping.
    CompressStreamVar(RVStream::SaveRVF(header), zipped);
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET LeftM = 20, RightM = 15, TopM = 25, BottomM = 20, IncludePageNumbers = 1, "
                                    "PNShowInHeader = 0, PNSize = 9, PageNumberFormat = 'Page [PAGE_NO] of [PAGE_TOTAL]', Header = :H"),
                     {{QStringLiteral("H"), zipped}});
    DocumentationRowChanged();
    QString headerGroup, footerGroup;
    DocumentsOf(*dialog).OnAssembled = [&](DocCompileState &st) {
        headerGroup = st.RtfHeaderGroup;
        footerGroup = st.RtfFooterGroup;
    };
    CompileRtf();
    // The backslash is doubled and each brace gets one in front, so C:\{x} turns into C:\\\{x\}.
    // Font size 9 becomes fs18 because RTF counts half points. The margins fit 56.7 twips a
    // millimetre with halves going to the even number: 20 gives 1134, 15 gives 850.5 and so 850,
    // 25 gives 1417.5 and so 1418.
    EXPECT_EQ(headerGroup, QStringLiteral("{\\header\\pard\\plain\\fs18\\posxc C:\\\\\\{x\\} \\par}\\margl1134\\margr850\\margt1418\\margb1134"))
        << "the zipped header is unzipped and escaped";
    EXPECT_EQ(footerGroup, QStringLiteral("{\\footer\\pard\\plain\\fs18\\posxc  Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
                                          "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}"));
    // Without a header only the margin words remain, since they stand behind the closing brace of
    // the header group. Without a size the footer falls back to fs20, which is 10 points.
    dmod->db.Execute(QStringLiteral("UPDATE Documentation SET Header = NULL, PNSize = NULL"));
    dmod->dsDoc.Requery();
    CompileRtf();
    EXPECT_EQ(headerGroup, QStringLiteral("\\margl1134\\margr850\\margt1418\\margb1134")) << "the margin words alone";
    EXPECT_TRUE(footerGroup.startsWith(QStringLiteral("{\\footer\\pard\\plain\\fs20"))) << footerGroup.toStdString();
}
