#pragma once
// The rules the page views draw and sort by: icons, state images, text comparison, the
// incremental-search match and the navigation list's CSV lines.

#include <QString>

namespace qv {

struct TPageNodeData;
class VirtualTree;
struct VirtualNode;

// Windows' CompareText on ANSI text: only the ASCII letters fold their case.
int AnsiCompareText(const QString &a, const QString &b);
// Case-insensitive comparison over the length of the shorter text; 0 means a match.
int PrefixCompareText(const QString &typed, const QString &text);
// The text as a whole number; 0 when it is not one.
qint64 NumberOrZero(const QString &text);
// The icon of a contents node (expanded: the node is open).
int ContentsIcon(const TPageNodeData &rec, bool expanded);
// The navigation list shows every heading open.
int NavigationIcon(const TPageNodeData &rec);
int PopupIcon(const TPageNodeData &rec);
// The state image of a status number ("3" -> picture 2); -1 for none.
int StateImageOf(const QString &statusNumber);
// A page left out of any output gets the light red row.
bool ExcludedFromAnyOutput(const TPageNodeData &rec);
// One CSV field; quoted when it holds a comma, a quote or a line break.
QString CsvQuote(const QString &field);

// Branch walks of the delete-several-pages dialog over the contents tree or the popups
// list: tick or clear the node's check box, then open the node.
void CheckNodeCallBack(VirtualTree *sender, VirtualNode *node, void *data, bool &abort);
void UncheckNodeCallBack(VirtualTree *sender, VirtualNode *node, void *data, bool &abort);

inline constexpr int kSortColumnColor = 16250871;  // BGR, the column a view is sorted by
inline constexpr int kExcludedRowColor = 13421823; // BGR, light red

} // namespace qv
