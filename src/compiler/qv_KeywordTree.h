#pragma once
// The project's keyword tree as every index output walks it (HTML Help, the web site's
// keywords page, Pocket PC and the printed index): rows of Keys or TranslatedKeys shaped
// into a tree in display order.

#include <QString>
#include <vector>

namespace qv {

class Connection;

struct KeyRow {
    int Id = 0, ParentId = 0, Sequence = 0;
    QString Keyword, Translated, Frame, Window, Comment;
};

struct KeyNode {
    int Id = 0;
    int Level = 0;
    QString Text;
    std::vector<int> Children; // indexes into the node list
    bool Deleted = false;
};

// A keyword tree in display order: parents before children, siblings by Sequence (or, after
// SortByTextWithoutRepeats, by the compile dialog's compare of their texts).
struct KeyTree {
    std::vector<KeyNode> Nodes;
    std::vector<int> Roots;
    // The nodes that are not deleted, a parent before its children.
    std::vector<int> Order() const;
    bool HasChildren(int n) const;
};

// The tree of the rows; translated takes each row's translated text as its text. A parent
// chain that loops is cut where it comes back.
KeyTree BuildTree(const std::vector<KeyRow> &rows, bool translated);
// Every row of Keys, or of TranslatedKeys when translated, by ParentID and Sequence.
std::vector<KeyRow> ReadKeys(Connection *c, bool translated);
// Siblings sorted by text as the index list sorts them; a keyword met again in any letter
// case is deleted with its sub-keywords (translations can repeat a text).
void SortByTextWithoutRepeats(KeyTree &tree);
// Siblings sorted by keyword with the index tree's own rule, as the Index tab shows them
// while the index is sorted automatically (project property 40 "Yes").
void SortByKeyword(KeyTree &tree);

} // namespace qv
