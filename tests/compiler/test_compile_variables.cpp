// Compile-time variables in pages (documents) and in titles (plain text).
#include "CompileFixture.h"

#include "platform/richtext/RichViewEdit.h"

#include <QListWidget>

using namespace qv;
using namespace qv::test;

namespace {

// Each test stores variables in an open project and lets the compile dialog replace their markers.
// Page tests build a document with Page, have it changed in place and compare its paragraphs;
// title tests hand in a string and compare the one returned.
class VariablesTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        OpenProject();
    }
    // Each call makes a style sheet of its own, so a test that changes a text style, such as its
    // protection, leaves the pages of other tests as they were.
    static RVDocument Page(const QStringList &paragraphs, int styleNo = 0)
    {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()));
        for (const QString &p : paragraphs)
            doc.AddNL(p, styleNo, 0);
        return doc;
    }
    // Splits at the CR LF between paragraphs. The text of a table cell comes out as a paragraph of
    // its own, which the expected lists of the table cases below count on.
    static QStringList Paragraphs(const RVDocument &doc) { return doc.GetPlainText().split("\r\n"); }
};

} // namespace

TEST_F(VariablesTest, PageMarkersAreReplacedIgnoringCaseWithTheirFormatting)
{
    AddVariable("[$Name]", {"Quill"});
    // Three markers in two spellings that differ from or equal the stored one; the last fills its
    // paragraph alone. The log names the variable as stored when it searches and as the page
    // spells it when it deletes.
    RVDocument page = Page({"Use [$NAME] and [$name].", "[$Name]"}, 3);
    LogCapture log;
    dialog->ReplaceVariables(page);
    EXPECT_EQ(Paragraphs(page), (QStringList{"Use Quill and Quill.", "Quill"}));
    EXPECT_TRUE(log.Contains("Searching for: [$Name]"));
    EXPECT_TRUE(log.Contains("About to delete: \"[$NAME]\""));
    EXPECT_TRUE(log.Contains("Overall=3"));
    for (const auto &item : page.Items())
        EXPECT_FALSE(item.Text.isEmpty()) << "no empty item is left where a marker was";
}

TEST_F(VariablesTest, TwoLineContentGivesTwoParagraphsInAPageAndOneLineInATitle)
{
    // In a page the first line joins the text before the marker and the last line the text after
    // it, so "x [$Two] y" becomes "x A" and "B y". A title has one line, so a blank joins the two.
    AddVariable("[$Two]", {"A", "B"});
    RVDocument page = Page({"x [$Two] y"});
    dialog->ReplaceVariables(page);
    EXPECT_EQ(Paragraphs(page), (QStringList{"x A", "B y"}));
    EXPECT_EQ(dialog->ReplaceAllDmVariables("T: [$Two]!"), "T: A B!");
}

TEST_F(VariablesTest, PlainTextVariableTakesTheStyleOfTheMarkersPlace)
{
    AddVariable("[$Plain]", {"p1", "p2"}, true);
    // Style 5 is not the default of Page, so finding it on every item shows that both inserted
    // lines took it from the marker's place.
    RVDocument page = Page({"[$Plain] tail"}, 5);
    dialog->ReplaceVariables(page);
    EXPECT_EQ(Paragraphs(page), (QStringList{"p1", "p2 tail"}));
    for (const auto &item : page.Items())
        EXPECT_EQ(item.StyleNo, 5) << item.Text.toStdString();
}

TEST_F(VariablesTest, SelfContainingContentIsBounded)
{
    // Every replacement puts the marker back behind one more x, so without a limit the loop would
    // not end. The count of x is the number of replacements made: 401 in a page, 20 in a title,
    // with one marker left over.
    AddVariable("[$Loop]", {"x[$Loop]"});
    RVDocument page = Page({"[$Loop]"});
    dialog->ReplaceVariables(page);
    const QString text = page.GetPlainText();
    EXPECT_EQ(text.count('x'), 401);
    EXPECT_EQ(text.count("[$Loop]"), 1);
    // A marker begun in the page and completed by the content is none: matches never span items.
    AddVariable("[$A]", {"A]"});
    RVDocument half = Page({"[$[$A]"});
    dialog->ReplaceVariables(half);
    // The marker "[$A]" inside "[$[$A]" gives way to "A]", and with the "[$" before it the text
    // now reads like a marker again. It stays, because the two halves are separate items.
    EXPECT_EQ(half.GetPlainText(), "[$A]");
    EXPECT_EQ(half.ItemCount(), 2);
    const QString title = dialog->ReplaceAllDmVariables("[$Loop]");
    EXPECT_EQ(title.count('x'), 20);
    EXPECT_TRUE(title.endsWith("[$Loop]"));
}

TEST_F(VariablesTest, TitleMarkersLeftToRightAtMostTwenty)
{
    AddVariable("[$Product]", {"Quill"});
    AddVariable("[$Empty]", {});
    QString many;
    // 25 markers are five more than one title gets replaced, so 20 become text and 5 stay.
    for (int i = 0; i < 25; ++i)
        many += "[$Product] ";
    const QString out = dialog->ReplaceAllDmVariables(many);
    EXPECT_EQ(out.count("Quill"), 20);
    EXPECT_EQ(out.count("[$Product]"), 5);
    // A marker that cannot be replaced ends the work on the title: the known [$Product] behind an
    // unknown variable, or behind one without content, stays too.
    EXPECT_EQ(dialog->ReplaceAllDmVariables("[$Missing] [$Product]"), "[$Missing] [$Product]");
    EXPECT_EQ(dialog->ReplaceAllDmVariables("[$Empty] [$Product]"), "[$Empty] [$Product]");
    EXPECT_EQ(dialog->ReplaceAllDmVariables("open [$Product"), "open [$Product");
    EXPECT_EQ(dialog->ReplaceDmVariables("[$Product] [$Product]"), "Quill [$Product]") << "one step replaces one marker";
}

TEST_F(VariablesTest, AContentThatIsNoDocumentStreamIsUsedAsTextAndNamedInAWarning)
{
    // As older sample builders and other tools stored it: the text's bytes.
    dmod->db.Execute("INSERT INTO Variables (Variable, ReplaceWith, PlainText) VALUES "
                     "('[$Bad]', CAST('Qu\xc3\xafll' AS BLOB), 0), ('[$BadPlain]', CAST('plain' AS BLOB), 1)");
    // The rows were inserted past the dataset, so it has to read the table again before the dialog
    // can find them.
    dmod->dsV.Requery();
    AddVariable("[$Good]", {"fine"});
    RVDocument page = Page({"a [$Bad] b [$Good] [$BadPlain]", "second"});
    // The second argument names the page in the warnings. The title further down has no such name,
    // so its warning begins with the variable.
    dialog->ReplaceVariables(page, "welcome");
    EXPECT_EQ(Paragraphs(page), (QStringList{QString::fromUtf8("a Qu\xc3\xafll b fine plain"), "second"}));
    EXPECT_EQ(dialog->ReplaceAllDmVariables("[$Bad]!"), QString::fromUtf8("Qu\xc3\xafll!"));
    // One line for each variable and page, in the dialog's warning list and for the unattended run.
    ASSERT_EQ(dialog->Warnings.size(), 3) << dialog->Warnings.join("\n").toStdString();
    EXPECT_TRUE(dialog->Warnings[0].startsWith("Page welcome: the variable [$Bad] holds no document stream"))
        << dialog->Warnings[0].toStdString();
    EXPECT_TRUE(dialog->Warnings[1].startsWith("Page welcome: the variable [$BadPlain]")) << dialog->Warnings[1].toStdString();
    EXPECT_TRUE(dialog->Warnings[2].startsWith("the variable [$Bad] holds no document stream")) << dialog->Warnings[2].toStdString();
    EXPECT_EQ(dialog->lstWarnings->count(), 3);
    EXPECT_FALSE(dialog->lstWarnings->isHidden());
}

TEST_F(VariablesTest, MarkersInTableCellsAndProtectedTextAreReplaced)
{
    AddVariable("[$Name]", {"Quill"});
    RVDocument page = Page({"top"});
    // The cell's text is written in style 2, so its marker stands in text protected against
    // changes. The replacement has to get past that, and the style's protection is expected to be
    // 0 afterwards.
    page.Style().TextStyles[2].Protection = rvprModifyProtect;
    auto table = std::make_unique<RVTable>(1, 1);
    table->Cell(0, 0)->Doc.AddNL("in [$Name]", 2, 0);
    page.AddTable(std::move(table));
    dialog->ReplaceVariables(page);
    // The paragraph "top" is item 0 and the table item 1.
    EXPECT_EQ(page.GetTable(1)->Cell(0, 0)->Doc.GetPlainText(), "in Quill");
    EXPECT_EQ(page.Style().TextStyles[2].Protection, 0);

    RichViewEdit editor;
    editor.LoadDocument(Page({"ed [$name]"}));
    dialog->ReplaceVariables(editor);
    EXPECT_EQ(editor.GetPlainText(), "ed Quill");
}

// Wherever a marker stands (after text with other brackets, in a cell after the text, again
// after a table, in other letters) it is found, and brackets that are no marker stay.
TEST_F(VariablesTest, MarkersAreFoundWhereverTheyStandOnThePage)
{
    AddVariable("[$Name]", {"Quill"}, true);
    // A name without brackets: a search that looked for "[$" alone would pass over it.
    AddVariable("Ver#", {"9"}, true);
    struct Case {
        QStringList paragraphs;
        QString cell; // a table after the paragraphs, then "after [$NAME]"
        QStringList expected;
    };
    const Case cases[] = {
        {{"no bracket", "a [ b", "end [$NAME]"}, {}, {"no bracket", "a [ b", "end Quill"}},
        {{"[$name] first", "nothing", "[$Name] last"}, {}, {"Quill first", "nothing", "Quill last"}},
        {{"[$Name] x [", "[ [$ y"}, {}, {"Quill x [", "[ [$ y"}},
        {{"top"}, "in [$Name]", {"top", "in Quill", "after Quill"}},
        {{"top [$Name]"}, "plain cell", {"top Quill", "plain cell", "after Quill"}},
        {{"see ver# now", "and VER#"}, {}, {"see 9 now", "and 9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paragraphs.join(" | ").toStdString());
        RVDocument page = Page(c.paragraphs);
        // An empty cell text means no table, and then the closing paragraph "after [$NAME]" is
        // left out as well.
        if (!c.cell.isEmpty()) {
            auto table = std::make_unique<RVTable>(1, 1);
            table->Cell(0, 0)->Doc.AddNL(c.cell, 0, 0);
            page.AddTable(std::move(table));
            page.AddNL("after [$NAME]", 0, 0);
        }
        dialog->ReplaceVariables(page);
        EXPECT_EQ(Paragraphs(page), c.expected);
    }
}
