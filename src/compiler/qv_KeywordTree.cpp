/*
 * Shapes the rows of a keyword table into a tree and puts it in the order an index shows. Rows
 * read by ReadKeys go to BuildTree, which stores each as a node and links nodes by their position
 * in the node list, not by ID. The two sort routines reorder only the root and child lists, so
 * those positions stay valid. Dropped keywords are just flagged, and Order and HasChildren pass
 * over them.
 */
#include "compiler/qv_KeywordTree.h"

#include "compiler/qv_Compile.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/database/DataSet.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv {

std::vector<int> KeyTree::Order() const
{
    // A stack replaces recursion, and lists go on it backwards so that the first sibling comes off
    // first. With roots 0 and 1, and 2 and 3 under 0, the result is 0, 2, 3, 1.
    std::vector<int> out;
    std::vector<int> todo(Roots.rbegin(), Roots.rend());
    while (!todo.empty()) {
        const int n = todo.back();
        todo.pop_back();
        if (Nodes[size_t(n)].Deleted)
            continue;
        out.push_back(n);
        const auto &c = Nodes[size_t(n)].Children;
        todo.insert(todo.end(), c.rbegin(), c.rend());
    }
    return out;
}

bool KeyTree::HasChildren(int n) const
{
    // A list that is not empty proves nothing here, as its nodes may all be flagged as deleted.
    for (int c : Nodes[size_t(n)].Children)
        if (!Nodes[size_t(c)].Deleted)
            return true;
    return false;
}

KeyTree BuildTree(const std::vector<KeyRow> &rows, bool translated)
{
    std::vector<const KeyRow *> sorted;
    for (const KeyRow &r : rows)
        sorted.push_back(&r);
    // Nodes are linked in this order, which is what puts siblings by Sequence; rows with equal
    // numbers keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const KeyRow *a, const KeyRow *b) {
        return a->ParentId != b->ParentId ? a->ParentId < b->ParentId : a->Sequence < b->Sequence;
    });
    KeyTree t;
    QHash<int, int> index;
    for (const KeyRow *r : sorted) {
        // Every position is recorded before any linking, because a child's row can sort before its
        // parent's.
        index.insert(r->Id, int(t.Nodes.size()));
        t.Nodes.push_back({r->Id, 0, translated ? r->Translated : r->Keyword, {}, false});
    }
    for (const KeyRow *r : sorted) {
        const int me = index.value(r->Id);
        const auto p = index.constFind(r->ParentId);
        // A row with parent 0, an unknown parent or itself as parent becomes a root, so it still
        // shows in the index.
        if (r->ParentId != 0 && p != index.constEnd() && *p != me)
            t.Nodes[size_t(*p)].Children.push_back(me);
        else
            t.Roots.push_back(me);
    }
    // Levels from the shape; a parent chain that loops is cut where it comes back.
    QSet<int> seen;
    std::vector<std::pair<int, int>> todo;
    for (auto it = t.Roots.rbegin(); it != t.Roots.rend(); ++it)
        todo.push_back({*it, 0});
    while (!todo.empty()) {
        const auto [n, level] = todo.back();
        todo.pop_back();
        if (seen.contains(n))
            continue;
        seen.insert(n);
        t.Nodes[size_t(n)].Level = level;
        for (int c : t.Nodes[size_t(n)].Children)
            todo.push_back({c, level + 1});
    }
    return t;
}

std::vector<KeyRow> ReadKeys(Connection *c, bool translated)
{
    std::vector<KeyRow> rows;
    DataSet q(c);
    q.SetCommandText(translated ? QStringLiteral("select * from TranslatedKeys order by ParentID, Sequence")
                                : QStringLiteral("select * from Keys order by ParentID, Sequence"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        KeyRow r;
        r.Id = q.FieldByName(u"ID").AsInteger();
        r.ParentId = q.FieldByName(u"ParentID").AsInteger();
        r.Sequence = q.FieldByName(u"Sequence").AsInteger();
        // Only one of the two texts is filled, so BuildTree needs the same translated value or the
        // nodes get empty texts.
        if (translated)
            r.Translated = q.FieldByName(u"KeywordTranslated").AsString();
        else
            r.Keyword = q.FieldByName(u"Keyword").AsString();
        r.Frame = q.FieldByName(u"Frame").AsString();
        r.Window = q.FieldByName(u"Window").AsString();
        r.Comment = q.FieldByName(u"Comment").AsString();
        rows.push_back(r);
    }
    return rows;
}

void SortByTextWithoutRepeats(KeyTree &tree)
{
    auto byText = [&tree](int a, int b) {
        return TfrmCompile::vtICompareNodes(tree.Nodes[size_t(a)].Text, tree.Nodes[size_t(b)].Text) < 0;
    };
    std::stable_sort(tree.Roots.begin(), tree.Roots.end(), byText);
    for (KeyNode &n : tree.Nodes)
        std::stable_sort(n.Children.begin(), n.Children.end(), byText);
    QSet<QString> met;
    for (const int n : tree.Order()) {
        // Composed and decomposed accents count as the same text. The comparison spans all levels,
        // so the first one in display order stays, even under another parent.
        const QString key = tree.Nodes[size_t(n)].Text.normalized(QString::NormalizationForm_C).toCaseFolded();
        if (met.contains(key))
            tree.Nodes[size_t(n)].Deleted = true; // with its sub-keywords: Order() no longer reaches them
        else
            met.insert(key);
    }
}

void SortByKeyword(KeyTree &tree)
{
    // Text holds the translation when the tree was built translated, so that is then what gets
    // sorted.
    auto byKeyword = [&tree](int a, int b) { return AnsiCompareText(tree.Nodes[size_t(a)].Text, tree.Nodes[size_t(b)].Text) < 0; };
    std::stable_sort(tree.Roots.begin(), tree.Roots.end(), byKeyword);
    for (KeyNode &n : tree.Nodes)
        std::stable_sort(n.Children.begin(), n.Children.end(), byKeyword);
}

} // namespace qv
