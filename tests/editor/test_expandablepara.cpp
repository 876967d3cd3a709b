// Inserting an expandable paragraph: the guards, the Links row, the link text and the two
// markers around the placeholder paragraph.

#include "editor/ExpandablePara.h"
#include "dialogs/qv_ExpandableParagraph.h"
#include "EditorCommandsFixture.h"
#include "ScriptedAnswerer.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Loads one text item per string, each in text style 0 and paragraph style 0, so string i becomes
// item i. The document shares the editor's style table, which keeps the style numbers valid after
// loading.
void LoadText(RichViewEdit &ed, const QStringList &paragraphs)
{
    RVDocument doc(ed.StylePtr());
    for (const QString &p : paragraphs)
        doc.AddNL(p, 0, 0);
    ed.LoadDocument(doc);
}

TEST_F(EditorCommandsTest, ExpandableParagraphNeedsTextOfOneParagraph)
{
    TfrmMain &f = Ready();
    LoadText(*f.rvScroll, {QStringLiteral("First line"), QStringLiteral("Second line")});
    // Taken before both refusals and compared byte for byte at the end, so that even a change not
    // visible in the text would be found.
    const QByteArray before = f.rvScroll->SaveRVF();
    AnswererScope answerer;
    // Nothing is selected yet, so the first guard must answer with this message before a dialog
    // opens.
    answerer->ExpectBox(QStringLiteral("Please highlight the text that will be used to show/hide this Paragraph. Thank you"), IDOK);
    f.mnuExpandableParagraphClick();
    f.rvScroll->SetLinearSelection(6, 8); // "line" + the break + "Seco"
    answerer->ExpectBox(QStringLiteral("Your selected text extends over more than one paragraph. Please select a maximum of "
                                       "one paragraph. Thank you."),
                        IDOK);
    f.mnuExpandableParagraphClick();
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
}

TEST_F(EditorCommandsTest, HiddenExpandableParagraphAtTheEndOfThePage)
{
    TfrmMain &f = Ready();
    // The name last used is stored before the command runs, because the dialog is expected to come
    // up with it already filled in.
    SetIni("LastUsed", "ExpandabeParagraphHidden", QStringLiteral("plus.gif"));
    LoadText(*f.rvScroll, {QStringLiteral("Show more")});
    const int stylesBefore = f.rvScroll->Style().TextStyles.Count();
    // "Show " takes offsets 0 to 4, so a selection of 4 characters from offset 5 is "more". The
    // command splits the text there: item 0 keeps "Show " and the link becomes item 1.
    f.rvScroll->SetLinearSelection(5, 4); // "more", at the end of the document
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("frmExpandableParagraph"), [](QDialog &d) {
        auto &e = static_cast<TfrmExpandableParagraph &>(d);
        EXPECT_EQ(e.fldHiddenImage->text(), QStringLiteral("plus.gif"));
        e.fldVisibleImage->setText(QStringLiteral("minus.gif"));
        e.rbtHidden->setChecked(true);
        return int(mrOk);
    });
    f.mnuExpandableParagraphClick();

    RichViewEdit &ed = *f.rvScroll;
    EXPECT_EQ(ed.Style().TextStyles.Count(), stylesBefore + 1) << "each use adds one link style";
    // The six are the text before, the link, the blank, the start marker, the placeholder and the
    // end marker. An assertion, as the lines below read items up to number 5.
    ASSERT_GE(ed.ItemCount(), 6);
    EXPECT_EQ(ed.GetItemText(1), QStringLiteral("more"));
    const RVTextStyle &link = ed.Style().TextStyles[ed.GetItemStyle(1)];
    EXPECT_TRUE(link.Jump);
    EXPECT_EQ(link.Color, 0xFF0000);
    EXPECT_TRUE(link.Style & fsUnderline);
    // The link's tag holds the LinkID as text. toInt gives 0 for an empty or non-numeric tag, so
    // the check for more than 0 rejects those as well.
    const QString linkId = ed.GetItemTag(1);
    ASSERT_GT(linkId.toInt(), 0);
    EXPECT_EQ(ed.GetItemText(2), QStringLiteral(" ")) << "a blank after link text at the end of the page";
    // The blank must be plain, in style 0 and without a tag; otherwise it would belong to the
    // link.
    EXPECT_EQ(ed.GetItemStyle(2), 0);
    EXPECT_TRUE(ed.GetItemTag(2).isEmpty());

    auto *start = dynamic_cast<TExpandablePara *>(ed.GetItemControl(3));
    ASSERT_TRUE(start);
    EXPECT_TRUE(ed.IsParaStart(3));
    EXPECT_EQ(ed.GetItemText(3), QStringLiteral("ExpandablePara"));
    EXPECT_EQ(start->Hint(), QStringLiteral("BEGIN"));
    // Both markers carry the link's ID as their caption. That number ties the start, the end, the
    // link text and the Links row together.
    EXPECT_EQ(start->Caption(), linkId);
    EXPECT_EQ(start->ElLabel.Caption, QStringLiteral("BEGIN ExpandableParagraph#") + linkId);
    EXPECT_EQ(ed.GetItemText(4), QStringLiteral("Hidden Paragraph text goes here"));
    auto *end = dynamic_cast<TExpandablePara *>(ed.GetItemControl(5));
    ASSERT_TRUE(end);
    EXPECT_TRUE(ed.IsParaStart(5));
    EXPECT_EQ(end->Hint(), QStringLiteral("END"));
    EXPECT_EQ(end->Caption(), linkId);

    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select * from Links where LinkID=:ID"));
    q.ParamByName(QStringLiteral("ID")).SetValue(linkId.toInt());
    q.Open();
    ASSERT_FALSE(q.Eof());
    // For this link type LinkToCS holds the image of the hidden state and HelpFile that of the
    // visible state. Bookmark carries the starting state: "none" for hidden, empty for visible.
    EXPECT_EQ(q.FieldByName(u"LinkType").AsString(), QStringLiteral("X"));
    EXPECT_EQ(q.FieldByName(u"Bookmark").AsString(), QStringLiteral("none"));
    EXPECT_EQ(q.FieldByName(u"LinkToCS").AsString(), QStringLiteral("plus.gif"));
    EXPECT_EQ(q.FieldByName(u"HelpFile").AsString(), QStringLiteral("minus.gif"));
    EXPECT_EQ(f.Props.GetPageProperty(28), QStringLiteral("Yes"));
    EXPECT_EQ(f.GetProjectProperty(20), QStringLiteral("Yes"));
    EXPECT_EQ(Ini("LastUsed", "ExpandabeParagraphVisible"), QStringLiteral("minus.gif"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

TEST_F(EditorCommandsTest, VisibleExpandableParagraphInsideAPageLeavesNoBlankAndAnEmptyBookmark)
{
    TfrmMain &f = Ready();
    LoadText(*f.rvScroll, {QStringLiteral("Details"), QStringLiteral("Next paragraph")});
    // "Details" is 7 characters long, so the whole item is selected and the link becomes item 0.
    // Another paragraph follows the link, so no blank is added and the start marker is item 1.
    f.rvScroll->SetLinearSelection(0, 7);
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("frmExpandableParagraph"), [](QDialog &d) {
        static_cast<TfrmExpandableParagraph &>(d).rbtVisible->setChecked(true);
        return int(mrOk);
    });
    f.mnuExpandableParagraphClick();
    RichViewEdit &ed = *f.rvScroll;
    const QString linkId = ed.GetItemTag(0);
    ASSERT_GT(linkId.toInt(), 0);
    EXPECT_TRUE(dynamic_cast<TExpandablePara *>(ed.GetItemControl(1))) << "the start marker follows the link";
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select Bookmark from Links where LinkID=:ID"));
    q.ParamByName(QStringLiteral("ID")).SetValue(linkId.toInt());
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(u"Bookmark").AsString(), QString());
    EXPECT_TRUE(ed.GetDocument().GetPlainText().contains(QStringLiteral("Next paragraph")));
}

TEST_F(EditorCommandsTest, NoLinksRowMeansNoChangeToThePage)
{
    TfrmMain &f = Ready();
    LoadText(*f.rvScroll, {QStringLiteral("Show more")});
    f.rvScroll->SetLinearSelection(5, 4);
    const QByteArray before = f.rvScroll->SaveRVF();
    // Counted apart from the saved page, so that a link style added before the row was made would
    // be noticed even if no text used it.
    const int styles = f.rvScroll->Style().TextStyles.Count();
    // The Links table is gone: the new row cannot be made.
    dm->db.Execute(QStringLiteral("DROP TABLE Links"));
    AnswererScope answerer;
    // The dialog is confirmed, so the failure comes after OK, when the row is to be made. The
    // command must then report it and stop before it touches the page, the styles or the page
    // property.
    answerer->ExpectDialog(QStringLiteral("frmExpandableParagraph"), [](QDialog &) { return int(mrOk); });
    answerer->ExpectBox(QStringLiteral("could not be created"), IDOK);
    f.mnuExpandableParagraphClick();
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);
    EXPECT_EQ(f.rvScroll->Style().TextStyles.Count(), styles);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_NE(f.Props.GetPageProperty(28), QStringLiteral("Yes"));
}

} // namespace
