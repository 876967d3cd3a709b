// Model-level find, delete and insert: the same results as the editor's search and insert,
// without an editor.
#include "Fixtures.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// "Hello [$Name] world" in style 1, a second paragraph "tail" in style 2 (para 1).
RVDocument TwoParagraphs(const std::shared_ptr<RVStyle> &style)
{
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("Hello [$Name] world"), 1, 0);
    doc.AddNL(QStringLiteral("tail"), 2, 1);
    return doc;
}

QString Texts(const RVDocument &doc)
{
    QStringList out;
    for (const auto &item : doc.Items())
        out << (item.ParaStart ? QStringLiteral("|") : QString()) + item.Text;
    return out.join(QLatin1Char(','));
}

} // namespace

TEST(RVDocumentEdit, FindIgnoresCaseStaysInsideOneItemAndSearchesCells)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("ab[$NA"), 0, 0);
    doc.AddNL(QStringLiteral("ME] x [$name]"), 1, -1); // same paragraph, other style
    auto t = std::make_unique<RVTable>(1, 2);
    t->Cell(0, 1)->Doc.AddNL(QStringLiteral("cell [$Name]"), 0, 0);
    doc.AddTable(std::move(t));

    auto m = doc.FindText(QStringLiteral("[$Name]"));
    ASSERT_TRUE(m) << "a match split over two items is no match; the whole one is";
    EXPECT_EQ(m.Doc, &doc);
    EXPECT_EQ(m.ItemNo, 1);
    EXPECT_EQ(m.Offset, 6);
    EXPECT_FALSE(doc.FindText(QStringLiteral("[$Name]"), 0, 0, true).ItemNo == 1) << "match case refuses [$name]";

    auto inCell = doc.FindText(QStringLiteral("[$NAME]"), 1, 7);
    ASSERT_TRUE(inCell);
    EXPECT_EQ(inCell.Doc, &doc.GetTable(2)->Cell(0, 1)->Doc);
    EXPECT_EQ(inCell.Offset, 5);
    EXPECT_FALSE(doc.FindText(QStringLiteral("nothing")));
    EXPECT_FALSE(doc.FindText(QString()));
}

TEST(RVDocumentEdit, InsertSplitsTheItemAndTheParagraphLikeTheEditor)
{
    struct Case {
        const char *name;
        int item, offset;
        QStringList content; // paragraphs of the inserted document
        const char *expected;
    };
    const Case cases[] = {
        {"one paragraph inside a text", 0, 6, {QStringLiteral("X")}, "|Hello ,X,[$Name] world,|tail"},
        {"two paragraphs inside a text", 0, 6, {QStringLiteral("A"), QStringLiteral("B")}, "|Hello ,A,|B,[$Name] world,|tail"},
        {"after the last character of a paragraph", 0, 19, {QStringLiteral("X")}, "|Hello [$Name] world,X,|tail"},
        {"at a paragraph start", 1, 0, {QStringLiteral("A")}, "|Hello [$Name] world,|A,tail"},
        {"at the end", 1, 4, {QStringLiteral("A"), QStringLiteral("B")}, "|Hello [$Name] world,|tail,A,|B"},
    };
    for (const Case &c : cases) {
        auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
        RVDocument doc = TwoParagraphs(style);
        RVDocument content(style);
        for (int i = 0; i < c.content.size(); ++i)
            content.AddNL(c.content[i], 3, 4 + i);
        const int after = doc.InsertDocument(c.item, c.offset, content, false);
        EXPECT_EQ(Texts(doc), QLatin1String(c.expected)) << c.name;
        EXPECT_EQ(doc.GetItem(after - 1).Text, c.content.back()) << c.name;
        // Items of one paragraph share its paragraph style.
        int para = -1;
        for (const auto &item : doc.Items()) {
            if (item.ParaStart)
                para = item.ParaNo;
            EXPECT_EQ(item.ParaNo, para) << c.name << ": " << item.Text.toStdString();
        }
    }
}

TEST(RVDocumentEdit, InsertMergesStylesAsTheEditorsInsertDoes)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVStyle otherSheet = RVStyle::MakeDefault();
    RVTextStyle red;
    red.FontName = QStringLiteral("Courier New");
    red.Color = kColorRed;
    const int redNo = otherSheet.TextStyles.Add(red);
    auto otherStyle = std::make_shared<RVStyle>(otherSheet);
    RVDocument content(otherStyle);
    content.AddNL(QStringLiteral("red"), redNo, 0);
    content.AddNL(QStringLiteral("plain"), 0, -1);

    RVDocument model = TwoParagraphs(style);
    model.InsertDocument(0, 6, content, true);

    RichViewEdit editor;
    editor.LoadDocument(TwoParagraphs(std::make_shared<RVStyle>(RVStyle::MakeScrollSheet())));
    editor.SetSelectionBounds(0, 6, 0, 6);
    ASSERT_TRUE(editor.InsertRVFFromStream(RVStream::SaveRVF(content)));
    const RVDocument viaEditor = editor.GetDocument();

    ASSERT_EQ(model.Style().TextStyles.Count(), viaEditor.Style().TextStyles.Count());
    EXPECT_EQ(model.GetItem(1).StyleNo, viaEditor.GetItem(1).StyleNo);
    EXPECT_TRUE(model.Style().TextStyles[model.GetItem(1).StyleNo] == viaEditor.Style().TextStyles[viaEditor.GetItem(1).StyleNo]);
    EXPECT_EQ(model.GetPlainText(), viaEditor.GetPlainText());
}

TEST(RVDocumentEdit, DeleteTextKeepsAnEmptyParagraphAndRefusesBadRanges)
{
    auto style = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("[$A]"), 0, 0);
    doc.AddNL(QStringLiteral("x[$B]"), 0, 0);
    doc.AddNL(QStringLiteral("[$C]"), 1, -1);
    doc.DeleteText(0, 0, 4);
    EXPECT_EQ(doc.ItemCount(), 3) << "the only item of its paragraph stays, empty";
    doc.DeleteText(2, 0, 4);
    EXPECT_EQ(Texts(doc), QStringLiteral("|,|x[$B]"));
    EXPECT_THROW(doc.DeleteText(1, 3, 5), Exception);

    RVDocument empty(style);
    RVDocument one(style);
    one.AddNL(QStringLiteral("v"), 0, 0);
    EXPECT_EQ(empty.InsertDocument(0, 0, one, false), 1);
    EXPECT_THROW(empty.InsertDocument(0, 5, one, false), Exception);
}
