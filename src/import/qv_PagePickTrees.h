#pragma once
// The pair of page-picking trees of the dialogs that take pages from another project or a
// translation database: a checkable contents tree and a checkable popups list with three
// sortable columns, on two tabs, with check-all, uncheck-all, expand-all and collapse-all.

#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTabWidget;

namespace qv {

class DataSet;
class Tdm2;

// Which table a load is reading.
enum TPagePickLoadMode : int {
    lmProjectContents = 1,
    lmProjectPopups = 2,
    lmTrContents = 3,
    lmTrPopups = 4,
};

class TPagePickingTrees : public QWidget {
public:
    explicit TPagePickingTrees(QWidget *parent = nullptr);

    QTabWidget *pcPages = nullptr;
    QWidget *tsContents = nullptr, *tsPopups = nullptr;
    VirtualTree *vtC = nullptr, *vtP = nullptr;
    QPushButton *btnCheckAll = nullptr, *btnUnCheckAll = nullptr, *btnExpandAll = nullptr, *btnCollapseAll = nullptr;

    bool ImportSourceIsTranslation = false;
    int LoadMode = 0;
    // Run by a double-click in either tree: the owning dialog's OK action.
    std::function<void()> OnDblClick;

    // The page icons of the main window (by number).
    void SetPageImages(const QList<QIcon> &images);

    // Both trees from the project opened on db3 (translation: db4). True once the contents
    // tree is loaded, also when the popups then fail.
    bool LoadVContentsTree(Tdm2 &source);
    bool LoadTrVContentsTree(Tdm2 &source);

    // The node record of the current row for a load mode.
    static void vtdbInitNode(TPageNodeData &rec, DataSet &ds, int loadMode);
    int vtCGetImageIndex(PVirtualNode node);
    int vtPCompareNodes(PVirtualNode a, PVirtualNode b, int column);
    void vtPHeaderClick(int column, Qt::MouseButton button = Qt::LeftButton);
    void btnExpandAllClick();
    void btnCollapseAllClick();
    void btnCheckAllClick();
    void btnUnCheckAllClick();

    // The checked nodes of a tree in tree order.
    std::vector<PVirtualNode> CheckedNodes(VirtualTree &tree) const;
    int CheckedCount() const;
    TPageNodeData *Record(VirtualTree &tree, PVirtualNode node) const;

private:
    bool Load(Tdm2 &source, bool translation);
    // Replaces the tree's nodes by the rows of the query, each with an unchecked box.
    int Fill(VirtualTree &tree, DataSet &ds, int loadMode);
    void SetAllChecks(bool checked);
};

// "Caption (n)" of a picking tab.
QString PagePickTabCaption(const QString &caption, int count);
// Case-blind comparison of two titles over ASCII letters only, as 8-bit text.
int ComparePickTitles(const QString &a, const QString &b);

} // namespace qv
