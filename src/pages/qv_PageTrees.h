#pragma once
// Filling the page trees from the project database: one record per row, the tree's shape
// from the rows' parent IDs (top level for 0 or the row's own ID; rows whose parent never
// comes are left out with everything below them).

#include "pages/qv_PageNodeData.h"

#include <QList>
#include <QString>

namespace qv {

class Connection;
class DataSet;
class VirtualTree;

// Which tree a fill is for (the main window keeps the last one).
enum TreeKind : int {
    tkContents = 10,
    tkIndex = 20,
    tkPopups = 30,
    tkNavigation = 40,
    tkTrContents = 50,
    tkTrPopups = 60,
    tkTrIndex = 70,
    tkStrings = 80,
    tkTrVariables = 90,
    tkTrWindows = 100,
};

struct PageTreeShape {
    int Kind = tkContents;
    QString Sql;               // with the parameter :X for the language when it has one
    bool Hierarchy = true;     // false: a flat list
    QString ImageField;        // "ImageIndex", "StatusIndex" or empty
    QString ViewField;         // selects what the record takes from the row
    bool PopupRecord = false;  // the popups list's own record rule
};

// The shapes of the main window's trees.
PageTreeShape ContentsTreeShape();
PageTreeShape PopupsTreeShape();
PageTreeShape IndexTreeShape();
PageTreeShape NavigationTreeShape();
PageTreeShape TrContentsListShape();
PageTreeShape TrContentsTreeShape();
PageTreeShape TrPopupsTreeShape();
// The translation pages' lists.
PageTreeShape TrIndexTreeShape();
PageTreeShape TrStringsTreeShape();
PageTreeShape StringsTreeShape();
PageTreeShape TrVariablesTreeShape();
PageTreeShape TrWindowsTreeShape();

// Fills the record from the current row of ds as the view field says. Missing columns
// leave their fields as they are.
void FillPageNodeRecord(TPageNodeData &rec, DataSet &ds, const PageTreeShape &shape);

struct PageTreeFill {
    int NodeCount = 0;
    QList<qint64> DroppedKeys;
};

// Replaces the tree's nodes by the query's rows (inside one update bracket); language is
// bound to :X when the query names it. Throws what the database throws.
PageTreeFill FillPageTree(VirtualTree &tree, Connection &db, const PageTreeShape &shape,
                          const QString &language = QString());

} // namespace qv
