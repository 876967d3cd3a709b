// Links and anchors in documents without an editor: listing and renaming anchors (cells
// included), unlinking every item of a row, the shell's address rule and export URLs.

#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_LinkModel.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds small documents in memory and checks the link and anchor functions on them directly, with
// no window or editor. Anchor asks the control registry for an anchor and stores the hint on it;
// it installs the editor adaptations first, so a test needs no setup of its own. DocWithTable
// combines such anchors with a tagged link, partly at top level and partly in table cells, so the
// tests can tell whether a function descends into cells. The remaining tests feed strings to the
// naming, address and URL functions and compare the results.
std::unique_ptr<RVControl> Anchor(const QString &hint)
{
    InstallEditorAdaptations();
    auto c = RVControlRegistry::Instance().Create(QString(AnchorControlClass));
    c->SetProperty(QStringLiteral("Hint"), hint);
    return c;
}

int AddLinkStyle(RVDocument &doc);

// "top" [a cell with anchor "inCell [7]" and a link] "last"; linkStyle receives the link's style.
RVDocument DocWithTable(int *linkStyle = nullptr)
{
    RVDocument doc;
    // The link style goes into the document's style table before the table is built. The cells
    // share that style object through StylePtr, so the same index is valid inside them.
    const int link = AddLinkStyle(doc);
    if (linkStyle)
        *linkStyle = link;
    doc.AddControl(QString(AnchorItemName), Anchor(QStringLiteral("top")), 0);
    auto table = std::make_unique<RVTable>(1, 2, doc.StylePtr());
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell "), 0, 0);
    table->Cell(0, 0)->Doc.AddControl(QString(AnchorItemName), Anchor(QStringLiteral("inCell [7]")), -1);
    table->Cell(0, 1)->Doc.AddNL(QStringLiteral("go"), link, 0);
    // The tag holds the link's row ID as text; UnlinkInDocument(d, 12) matches it by number.
    table->Cell(0, 1)->Doc.GetItem(0).Tag = QStringLiteral("12");
    // The table becomes item 1, behind the "top" anchor at item 0. The path check and GetTable(1)
    // below depend on this position.
    doc.AddTable(std::move(table), 0);
    doc.AddControl(QString(AnchorItemName), Anchor(QStringLiteral("last")), 0);
    return doc;
}

// Copies text style 0 and turns it into a link style. The Jump flag is what makes an item a link;
// colour and underline are looks that unlinking has to take away again.
int AddLinkStyle(RVDocument &doc)
{
    RVTextStyle link = doc.Style().TextStyles[0];
    link.Jump = true;
    link.Color = 0xFF0000;
    link.Style |= fsUnderline;
    return doc.Style().TextStyles.Add(link);
}

TEST(LinkModel, AnchorsAreListedAndRenamedInCellsToo)
{
    RVDocument d = DocWithTable();
    QStringList full, menu;
    CollectAnchorNames(d, full);
    // The menu list drops the bracketed part of a hint, so "inCell [7]" is offered as "inCell",
    // while the full list keeps it.
    CollectAnchorMenuNames(d, menu);
    EXPECT_EQ(full, (QStringList{QStringLiteral("top"), QStringLiteral("inCell [7]"), QStringLiteral("last")}));
    EXPECT_EQ(menu, (QStringList{QStringLiteral("top"), QStringLiteral("inCell"), QStringLiteral("last")}));

    // Old and new names are paired by position in the two lists. "top" is in neither list and
    // stays, so the count is 2.
    EXPECT_EQ(RenameAnchorsInDocument(d, {QStringLiteral("inCell [7]"), QStringLiteral("last")},
                                      {QStringLiteral("renamed [7]"), QStringLiteral("end")}),
              2);
    full.clear();
    CollectAnchorNames(d, full);
    EXPECT_EQ(full, (QStringList{QStringLiteral("top"), QStringLiteral("renamed [7]"), QStringLiteral("end")}));
    const TItemRef ref = FindAnchor(d, QStringLiteral("renamed [7]"));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.Path, (QList<int>{1, 0, 0})) << "the table item, row 0, column 0";
    EXPECT_FALSE(FindAnchor(d, QStringLiteral("renamed"))) << "a bare name is not the whole hint";
}

TEST(LinkModel, SubmenuOffersTheFirst31NamesSorted)
{
    QStringList names;
    // The names arrive as a40 down to a01. Cutting before sorting would keep a40 to a10 and give
    // "a10" first, so the check for "a01" proves that sorting comes first.
    for (int i = 40; i > 0; --i)
        names << QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList shown = AnchorMenuEntries(names);
    ASSERT_EQ(shown.size(), 31);
    EXPECT_EQ(shown.first(), QStringLiteral("a01"));
    EXPECT_EQ(shown.last(), QStringLiteral("a31"));
}

TEST(LinkModel, AnchorHintSplitsAtTheBracket)
{
    struct Case {
        const char *hint, *name, *help;
    } cases[] = {{"intro", "intro", "0"}, {"intro [5]", "intro", "5"}, {"two words [12]", "two words", "12"}};
    for (const Case &c : cases) {
        QString name, help;
        SplitAnchorHint(QLatin1String(c.hint), name, help);
        EXPECT_EQ(name, QLatin1String(c.name)) << c.hint;
        EXPECT_EQ(help, QLatin1String(c.help)) << c.hint;
    }
    // In the other direction a help ID of "0" or an empty one adds no bracket, so "intro" survives
    // a split and a join unchanged.
    EXPECT_EQ(AnchorHint(QStringLiteral("x"), QStringLiteral("0")), QStringLiteral("x"));
    EXPECT_EQ(AnchorHint(QStringLiteral("x"), QString()), QStringLiteral("x"));
    EXPECT_EQ(AnchorHint(QStringLiteral("two words"), QStringLiteral("5")), QStringLiteral("two words [5]"));
}

TEST(LinkModel, UnlinkTakesEveryItemOfTheRowAndLeavesOthers)
{
    int link = -1;
    RVDocument d = DocWithTable(&link);
    d.AddNL(QStringLiteral("pasted"), link, 0);
    d.GetItem(d.ItemCount() - 1).Tag = QStringLiteral("12");
    d.AddNL(QStringLiteral("other"), link, 0);
    d.GetItem(d.ItemCount() - 1).Tag = QStringLiteral("13");
    // Carries the tag 12 but has plain style 0, so it must not be counted or cleared.
    d.AddNL(QStringLiteral("plain tagged"), 0, 0);
    d.GetItem(d.ItemCount() - 1).Tag = QStringLiteral("12");

    EXPECT_EQ(UnlinkInDocument(d, 12), 2) << "the cell's link and its pasted copy";
    const RVItem &cellItem = d.GetTable(1)->Cell(0, 1)->Doc.GetItem(0);
    EXPECT_TRUE(cellItem.Tag.isEmpty());
    const RVTextStyle &plain = d.Style().TextStyles[cellItem.StyleNo];
    EXPECT_FALSE(plain.Jump);
    EXPECT_FALSE(plain.Style & fsUnderline);
    EXPECT_EQ(plain.Color, kColorBlack);
    // Unlinking keeps the items in place, so the three appended ones are still the last three: n -
    // 3 "pasted", n - 2 "other", n - 1 "plain tagged".
    const int n = d.ItemCount();
    EXPECT_TRUE(d.GetItem(n - 3).Tag.isEmpty());
    EXPECT_EQ(d.GetItem(n - 2).Tag, QStringLiteral("13"));
    EXPECT_EQ(d.GetItem(n - 2).StyleNo, link);
    EXPECT_EQ(d.GetItem(n - 1).Tag, QStringLiteral("12")) << "plain text is no link";
    EXPECT_EQ(UnlinkInDocument(d, 12), 0);
}

TEST(LinkModel, OnlyWebAndMailAddressesMayBeOpened)
{
    struct Case {
        const char *target, *opened;
    } cases[] = {
        {"http://example.com/a", "http://example.com/a"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"ftp://files.example.com", "ftp://files.example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"www.example.com", "http://www.example.com"},
        {"  www.example.com ", "http://www.example.com"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenableAddress(QLatin1String(c.target)), QLatin1String(c.opened)) << c.target;
}

// The arguments are the tag, the link's row, the current page "A" and the extension. A popup or a
// row that was not found gives back the tag itself, and a target equal to the current page shrinks
// to "#sec".
TEST(LinkModel, ExportUrls)
{
    const QString ext = QStringLiteral(".htm");
    struct Case {
        const char *name;
        TLinkUrlRow row;
        const char *url;
    } cases[] = {
        {"topic", {true, "T", "intro", ""}, "intro.htm"},
        {"anchor in another page", {true, "T", "B", "sec"}, "B.htm#sec"},
        {"anchor in this page", {true, "T", "A", "sec"}, "#sec"},
        {"internet", {true, "I", "http://example.com", ""}, "http://example.com"},
        {"popup", {true, "P", "pop", ""}, "12"},
        {"no row", {false, "", "", ""}, "12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkExportUrl(QStringLiteral("12"), c.row, QStringLiteral("A"), ext), QLatin1String(c.url)) << c.name;
}

} // namespace
