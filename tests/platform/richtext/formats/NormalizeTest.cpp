// The normalising pass over documents read from other formats.

#include "Fixtures.h"

#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVNormalize.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// A document from a compact text: items separated by blanks; "/" starts a paragraph, "^" a
// line break; "text:N" is text in style N ("_" for empty text), "#tag" after it a tag, "@cp"
// a checkpoint; "[page]", "[pic]" and "[table]" are those items.
RVDocument Build(const QString &items)
{
    auto sheet = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    while (sheet->TextStyles.Count() < 3)
        sheet->TextStyles.Add();
    RVDocument doc(sheet);
    for (QString tok : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        RVItem item;
        item.ParaStart = tok.startsWith(QLatin1Char('/'));
        item.LineBreak = tok.startsWith(QLatin1Char('^'));
        if (item.ParaStart || item.LineBreak)
            tok.remove(0, 1);
        QString cp = tok.section(QLatin1Char('@'), 1);
        tok = tok.section(QLatin1Char('@'), 0, 0);
        if (tok == QLatin1String("[page]")) {
            item.StyleNo = rvsPageBreak;
        } else if (tok == QLatin1String("[pic]")) {
            item.StyleNo = rvsPicture;
        } else if (tok == QLatin1String("[table]")) {
            auto t = std::make_unique<RVTable>(1, 1, sheet);
            t->Cell(0, 0)->Doc.AddNL(QStringLiteral("x"), 1, 0);
            t->Cell(0, 0)->Doc.AddNL(QStringLiteral("y"), 1, -1);
            t->Cell(0, 0)->Doc.AddNL(QString(), 1, -1);
            item.StyleNo = rvsTable;
            item.Table = std::move(t);
        } else {
            item.Tag = tok.section(QLatin1Char('#'), 1);
            tok = tok.section(QLatin1Char('#'), 0, 0);
            item.Text = tok.section(QLatin1Char(':'), 0, 0);
            if (item.Text == QLatin1String("_"))
                item.Text.clear();
            item.StyleNo = tok.section(QLatin1Char(':'), 1).toInt();
        }
        if (!cp.isEmpty())
            item.Checkpoint = RVCheckpoint{cp, QString(), false};
        item.ParaNo = item.ParaStart ? 1 : 2; // items inside a paragraph take its style
        doc.AddItem(std::move(item));
    }
    return doc;
}

QString Describe(const RVDocument &doc)
{
    QStringList out;
    for (const RVItem &item : doc.Items()) {
        QString s = item.ParaStart ? QStringLiteral("/") : item.LineBreak ? QStringLiteral("^") : QString();
        if (item.StyleNo == rvsPageBreak)
            s += QStringLiteral("[page]");
        else if (item.StyleNo == rvsPicture)
            s += QStringLiteral("[pic]");
        else if (item.StyleNo == rvsTable)
            s += QStringLiteral("[table]");
        else
            s += (item.Text.isEmpty() ? QStringLiteral("_") : item.Text) + QLatin1Char(':') + QString::number(item.StyleNo) +
                 (item.Tag.isEmpty() ? QString() : QLatin1Char('#') + item.Tag);
        if (item.Checkpoint)
            s += QLatin1Char('@') + item.Checkpoint->Name;
        if (item.ParaNo != 1)
            s += QStringLiteral("!para");
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(RVNormalize, JoinsRunsDropsEmptyItemsAndKeepsEverythingElse)
{
    struct Row {
        const char *In;
        const char *Out;
        RVNormalizeResult Counts;
    };
    const Row rows[] = {
        // Runs of one style join; another style, tag, line or paragraph keeps them apart.
        {"/a:0 b:0 c:1 d:1#t e:1#t", "/ab:0 c:1 de:1#t", {2, 0}},
        {"/a:0 ^b:0 /c:0", "/a:0 ^b:0 /c:0", {0, 0}},
        // A checkpoint marks a position: its item is not joined.
        {"/a:0 b:0@here", "/a:0 b:0@here", {0, 0}},
        // Empty items go, and the runs around them join.
        {"/a:0 _:1 b:0", "/ab:0", {1, 1}},
        {"/_:0 a:1", "/a:1", {0, 1}},
        {"/a:0 _:0", "/a:0", {0, 1}},
        // An empty paragraph and an empty last line stay.
        {"/a:0 /_:0 /b:0", "/a:0 /_:0 /b:0", {0, 0}},
        {"/a:0 ^_:0", "/a:0 ^_:0", {0, 0}},
        // An empty line start hands its break to the next item.
        {"/a:0 ^_:0 b:1", "/a:0 ^b:1", {0, 1}},
        // An empty item's checkpoint goes to the next item, unless that has its own.
        {"/_:0@cp a:0", "/a:0@cp", {0, 1}},
        {"/_:0@cp a:0@own", "/_:0@cp a:0@own", {0, 0}},
        {"/a:0 _:0@end", "/a:0 _:0@end", {0, 0}},
        // Paragraph marks: the first item, page breaks and the items after them start one.
        // (Items made paragraph starts keep their own paragraph style: "!para".)
        {"a:0 [page] b:0", "/a:0!para /[page]!para /b:0!para", {0, 0}},
        {"/a:0 [pic] b:0", "/a:0 [pic] b:0", {0, 0}},
        // Table cells are normalised too; an empty item before a table is a paragraph.
        {"/_:0 [table] c:0", "/_:0 /[table]!para /c:0!para", {1, 1}},
    };
    for (const Row &r : rows) {
        RVDocument doc = Build(QString::fromUtf8(r.In));
        const RVNormalizeResult counts = RVNormalize(doc);
        EXPECT_EQ(Describe(doc), QString::fromUtf8(r.Out)) << r.In;
        EXPECT_EQ(counts.MergedItems, r.Counts.MergedItems) << r.In;
        EXPECT_EQ(counts.DroppedItems, r.Counts.DroppedItems) << r.In;
        if (r.Counts.MergedItems + r.Counts.DroppedItems == 1 && QString::fromUtf8(r.In).contains(QStringLiteral("[table]"))) {
            const RVTable *t = doc.Items()[1].Table.get();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(Describe(t->Cell(0, 0)->Doc), QStringLiteral("/xy:1"));
        }
        // Normalising twice changes nothing more.
        EXPECT_EQ(RVNormalize(doc), RVNormalizeResult()) << r.In;
    }
}

TEST(RVNormalize, FullDocumentKeepsItsTextAndItems)
{
    RVDocument doc = test::MakeFullDocument();
    const QString text = doc.GetPlainText();
    int nonText = 0;
    for (const RVItem &item : doc.Items())
        nonText += item.IsText() ? 0 : 1;
    RVNormalize(doc);
    EXPECT_EQ(doc.GetPlainText(), text);
    int after = 0;
    for (const RVItem &item : doc.Items())
        after += item.IsText() ? 0 : 1;
    EXPECT_EQ(after, nonText);
}
