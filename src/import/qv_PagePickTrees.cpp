/*
 * Fills two checkable trees, contents pages and popups, from a project or translation database and
 * reports which nodes are checked. Load runs one query per tree through Fill, which copies the
 * rows into records before the tree builder makes the nodes; a node then carries its own copy and
 * the dataset can be closed and reused for the second tree. The check buttons act on the tab in
 * front, while expand and collapse act on the contents tree. The button and header handlers log or
 * swallow their failures, so none of these reaches the event loop as a standard exception.
 */
#include "import/qv_PagePickTrees.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm2.h"
#include "platform/database/DataSet.h"
#include "platform/tree/HeaderSort.h"
#include "platform/tree/TreeRowsBuilder.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

void LogPickFailure(const QString &routine, const std::exception &e) { SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e)); }

QString PickText(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

// The tint of the popups list's sort column.
const QColor kSortColumnColor(247, 247, 247);

// Str, Int and Bool share one rule: a column the query does not have leaves the output as it was,
// while a column that is there but null stores the empty value, zero or false. The defaults of the
// record therefore stand for columns a table lacks.
void Str(DataSet &ds, const char *column, QString &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = f->IsNull() ? QString() : f->AsString();
}
void Int(DataSet &ds, const char *column, int &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = f->IsNull() ? 0 : f->AsInteger();
}
void Bool(DataSet &ds, const char *column, bool &out)
{
    if (Field *f = ds.FindField(QLatin1String(column)))
        out = !f->IsNull() && f->AsBoolean();
}

QByteArray Latin(const QString &s) { return s.toLatin1(); }

} // namespace

QString PagePickTabCaption(const QString &caption, int count)
{
    return caption + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

// Returns -1, 0 or 1. Both titles become one byte per character first, and A to Z are lowered by
// hand, so the order does not depend on the locale: "PAGE" equals "page", while "É" and "é" stay
// different. Characters outside Latin-1 do not survive the conversion, so titles that differ only
// in those can compare equal.
int ComparePickTitles(const QString &a, const QString &b)
{
    const QByteArray x = Latin(a), y = Latin(b);
    const int n = int(std::min(x.size(), y.size()));
    for (int i = 0; i < n; ++i) {
        char c = x[i], d = y[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (d >= 'A' && d <= 'Z')
            d = char(d - 'A' + 'a');
        // Compared as unsigned bytes because char may be signed: "é" is 0xE9, which as a negative
        // number would sort before "a" instead of after "z".
        if (c != d)
            return quint8(c) < quint8(d) ? -1 : 1;
    }
    // Equal over the shared length, so the shorter title goes first: "Page" before "Pages".
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

TPagePickingTrees::TPagePickingTrees(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PagePickingTrees"));
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsContents = new QWidget;
    tsContents->setObjectName(QStringLiteral("tsContents"));
    tsPopups = new QWidget;
    tsPopups->setObjectName(QStringLiteral("tsPopups"));
    // The two pages were created without a parent; addTab hands them to the tab widget, which then
    // owns them. The order of these calls fixes the tab numbers, 0 for contents and 1 for popups,
    // that Load uses for the captions.
    pcPages->addTab(tsContents, PickText("IDS_CONTENTS", "Contents"));
    pcPages->addTab(tsPopups, PickText("IDS_POPUPS", "Popups"));

    vtC = new VirtualTree(tsContents);
    vtC->setObjectName(QStringLiteral("vtC"));
    vtC->SetNodeDataType<TPageNodeData>();
    vtC->Header.AddColumn(QString(), 600);
    vtC->Header.SetVisible(false);
    vtC->SetFullRowSelect(true);
    vtC->SetIncrementalSearch(IncrementalSearchMode::All);
    vtC->SetToggleOnDblClick(false);
    vtC->OnGetText = [](VirtualTree *t, PVirtualNode n, int, QString &text) {
        if (const auto *d = t->GetNodeData<TPageNodeData>(n))
            text = d->Title;
    };
    vtC->OnGetImageIndex = [this](VirtualTree *, PVirtualNode n, ImageKind, int, bool &, int &index) {
        try {
            // A negative result means the node has no record; index then keeps the value the tree
            // passed in.
            const int i = vtCGetImageIndex(n);
            if (i >= 0)
                index = i;
        } catch (const std::exception &e) {
            LogPickFailure(QStringLiteral("vtCGetImageIndex"), e);
        }
    };
    vtC->OnCompareNodes = [](VirtualTree *t, PVirtualNode a, PVirtualNode b, int, int &result) {
        const auto *x = t->GetNodeData<TPageNodeData>(a);
        const auto *y = t->GetNodeData<TPageNodeData>(b);
        result = x && y ? ComparePickTitles(x->Title, y->Title) : 0;
    };
    // Compares only the length both texts share. Typed "pag" against the title "Pages" compares
    // "Pag" with "pag" and gives 0, a match. A title that runs out before the typed text is no
    // match even when it agrees so far: "Pa" against "pag" gives -1. The contents tree needs this
    // handler because its titles are compared by ComparePickTitles, not by the current locale.
    vtC->OnIncrementalSearch = [](VirtualTree *t, PVirtualNode n, const QString &typed, int &result) {
        try {
            SiMain().LogMessage(QStringLiteral("IncrementalSearch=") + typed);
            const auto *d = t->GetNodeData<TPageNodeData>(n);
            const QString title = d ? d->Title : QString();
            const int len = int(std::min(title.size(), typed.size()));
            result = ComparePickTitles(title.left(len), typed.left(len));
            if (result == 0 && title.size() < typed.size())
                result = -1;
        } catch (const std::exception &e) {
            LogPickFailure(QStringLiteral("vtCIncrementalSearch"), e);
        }
    };
    // The callback is tested at the moment of the click, so the owning dialog may set it after
    // construction or leave it empty.
    vtC->OnDblClick = [this](VirtualTree *) {
        if (OnDblClick)
            OnDblClick();
    };

    vtP = new VirtualTree(tsPopups);
    vtP->setObjectName(QStringLiteral("vtP"));
    vtP->SetNodeDataType<TPageNodeData>();
    vtP->SetShowRoot(false);
    vtP->SetGridLines(true);
    vtP->SetFullRowSelect(true);
    vtP->SetToggleOnDblClick(false);
    vtP->Header.AddColumn(PickText("IDS_POPUP_TITLE", "Popup Title"), 266);
    vtP->Header.AddColumn(QStringLiteral("HelpID"), 78, Qt::AlignRight);
    vtP->Header.AddColumn(QStringLiteral("Context String"), 281);
    vtP->Header.SetVisible(true);
    vtP->Header.SetShowSortGlyphs(true);
    vtP->Header.SetSortColumn(0);
    vtP->Header.SetSortDirection(SortDirection::Ascending);
    vtP->SetAutoSort(true);
    vtP->SetIncrementalSearch(IncrementalSearchMode::All);
    vtP->SetIncrementalSearchTimeout(2000);
    vtP->OnGetText = [](VirtualTree *t, PVirtualNode n, int column, QString &text) {
        if (const auto *d = t->GetNodeData<TPageNodeData>(n))
            text = column == 1 ? d->HelpID : column == 2 ? d->ContextString : d->Title;
    };
    // The column comes from the tree, so one handler serves the sorts on title, HelpID and context
    // string.
    vtP->OnCompareNodes = [this](VirtualTree *, PVirtualNode a, PVirtualNode b, int column, int &result) {
        result = vtPCompareNodes(a, b, column);
    };
    vtP->OnHeaderClick = [this](VirtualTree *, const HeaderClickInfo &info) { vtPHeaderClick(info.Column, info.Button); };
    vtP->OnDblClick = [this](VirtualTree *) {
        if (OnDblClick)
            OnDblClick();
    };

    for (auto [page, tree] : {std::pair{tsContents, vtC}, std::pair{tsPopups, vtP}}) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(tree);
    }

    auto button = [this](const char *name, const QString &caption, void (TPagePickingTrees::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // A push button inside a dialog is auto-default unless told otherwise, and Enter could
        // then press one of these instead of the dialog's own default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    btnCheckAll = button("btnCheckAll", PickText("IDS_MULTI_DELETE_CHECK_ALL", "All Pages"), &TPagePickingTrees::btnCheckAllClick);
    btnUnCheckAll =
        button("btnUnCheckAll", PickText("IDS_MULTI_DELETE_UNCHECK", "Un-check All Pages"), &TPagePickingTrees::btnUnCheckAllClick);
    btnExpandAll = button("btnExpandAll", PickText("IDS_EXPAND_ALL", "Expand All"), &TPagePickingTrees::btnExpandAllClick);
    btnCollapseAll =
        button("btnCollapseAll", PickText("IDS_COLLAPSE_ALL", "Collapse All"), &TPagePickingTrees::btnCollapseAllClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCheckAll);
    buttons->addWidget(btnUnCheckAll);
    buttons->addStretch(1);
    buttons->addWidget(btnExpandAll);
    buttons->addWidget(btnCollapseAll);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(pcPages, 1);
    all->addLayout(buttons);
}

void TPagePickingTrees::SetPageImages(const QList<QIcon> &images) { vtC->SetImages(images); }

// Reads the row the dataset stands on and does not move it. An error part way is logged and the
// record keeps what was read before it, so Fill still adds a node for the row.
void TPagePickingTrees::vtdbInitNode(TPageNodeData &rec, DataSet &ds, int loadMode)
{
    try {
        Int(ds, "ID", rec.TableID);
        const bool translated = loadMode == lmTrContents || loadMode == lmTrPopups;
        Str(ds, translated ? "TranslatedTitle" : "Title", rec.Title);
        Str(ds, "ContextString", rec.ContextString);
        // Read as 64 bits and kept as text, with null becoming "0", so the popups list can show it
        // directly and vtPCompareNodes can parse it back into a number.
        if (Field *f = ds.FindField(u"HelpID"))
            rec.HelpID = QString::number(f->IsNull() ? 0 : f->AsInt64());
        // Popups end here; the page fields below keep the defaults of the record.
        if (loadMode == lmProjectPopups || loadMode == lmTrPopups)
            return;
        Int(ds, "ImageIndex", rec.ImageIndex);
        if (loadMode == lmProjectContents)
            Bool(ds, "Revised", rec.Revised);
        if (Field *f = ds.FindField(u"PageType"))
            rec.PageKind = PageKindOf(f->AsString());
        Bool(ds, "ExcludeHtmlHelp", rec.ExcludeHtmlHelp);
        Bool(ds, "ExcludeWinHelp", rec.ExcludeWinHelp);
        Bool(ds, "ExcludeWebsiteHelp", rec.ExcludeWebsiteHelp);
        Bool(ds, "ExcludePrintable", rec.ExcludePrintable);
        Bool(ds, "ExcludeRTF", rec.ExcludeRTF);
        Bool(ds, "ExcludePDF", rec.ExcludePDF);
        Bool(ds, "ExcludePocketPC", rec.ExcludePocketPC);
        Bool(ds, "ExcludeEBook", rec.ExcludeEBook);
        // The Completed column is what sets Locked in this tree.
        Bool(ds, "Completed", rec.Locked);
    } catch (const std::exception &e) {
        LogPickFailure(QStringLiteral("vtdbInitNode"), e);
    }
}

// The rows are read to the end before the tree is cleared, so an error while moving through the
// dataset leaves the earlier nodes in place. Such errors go on to Load. The result is the node
// count the builder reports.
int TPagePickingTrees::Fill(VirtualTree &tree, DataSet &ds, int loadMode)
{
    LoadMode = loadMode;
    std::vector<TreeRow> rows;
    std::vector<TPageNodeData> records;
    const bool hierarchy = loadMode == lmProjectContents || loadMode == lmTrContents;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TPageNodeData rec;
        vtdbInitNode(rec, ds, loadMode);
        TreeRow row;
        row.Key = ds.FieldByName(u"ID").AsInt64();
        // Only the contents queries give their rows a parent. A null ParentID is passed on as key
        // 0.
        if (hierarchy)
            if (Field *p = ds.FindField(u"ParentID"))
                row.ParentKey = p->IsNull() ? 0 : p->AsInt64();
        row.Text = rec.Title;
        rows.push_back(row);
        records.push_back(std::move(rec));
    }
    SiMain().LogInt(QStringLiteral("ds.RecordCount"), qint64(rows.size()));
    SiMain().LogMessage(QStringLiteral("vtDb now loaded"));
    tree.Clear();
    tree.BeginUpdate();
    TreeBuildResult built;
    try {
        // rows and records are filled in step, so the row index the builder hands back also finds
        // the record: the third row read is records[2] whichever place its node gets in the tree.
        built = TreeRowsBuilder::Build(tree, rows, [&records](VirtualTree &t, PVirtualNode node, std::size_t row) {
            if (TPageNodeData *d = t.GetNodeData<TPageNodeData>(node))
                *d = records[row];
            t.SetCheckType(node, CheckType::CheckBox);
            t.SetCheckStateDirect(node, CheckState::Unchecked);
        });
    } catch (...) {
        // BeginUpdate has to be paired on the failing path as well, or the tree would stay in its
        // update state after the error has been logged by Load.
        tree.EndUpdate();
        throw;
    }
    tree.EndUpdate();
    SiMain().LogMessage(QStringLiteral("Finished loading nodes"));
    return built.NodeCount;
}

bool TPagePickingTrees::Load(Tdm2 &source, bool translation)
{
    const QString routine =
        translation ? QStringLiteral("LoadTrVContentsTree") : QStringLiteral("TfrmImportPages.LoadVContentsTree");
    SiMain().LogMessage(routine);
    bool result = false;
    // The flag picks dataset and connection together here, and the table names and load modes
    // further down. They have to agree, since the two kinds of database name their title column
    // differently.
    DataSet &ds = translation ? source.dsTrVTDb : source.dsVTDb;
    Connection &db = translation ? source.db4 : source.db3;
    try {
        // An earlier load may have left the dataset open, so it is closed before connection and
        // command are changed.
        ds.Close();
        ds.SetConnection(&db);
        // Sorted by parent and then Sequence, so siblings reach the builder in their stored order.
        ds.SetCommandText(translation ? QStringLiteral("select * from TranslatedTopics order by ParentID, Sequence")
                                      : QStringLiteral("select * from Topics order by ParentID, Sequence"));
        ds.Open();
        Fill(*vtC, ds, translation ? lmTrContents : lmProjectContents);
        ds.Close();
        // From here on the load counts as done. An error in the popups part is logged, and a
        // popups tab that was not reached keeps its earlier caption.
        result = true;
        pcPages->setTabText(0, PagePickTabCaption(PickText("IDS_CONTENTS", "Contents"), vtC->TotalCount()));

        ds.SetCommandText(translation ? QStringLiteral("select * from TranslatedPopups order by TranslatedTitle")
                                      : QStringLiteral("select * from Popups order by Title"));
        ds.Open();
        Fill(*vtP, ds, translation ? lmTrPopups : lmProjectPopups);
        ds.Close();
        // The title order of the query gives way to the column and direction the header shows, so
        // a reload keeps the author's choice. A negative sort column means none is set, and column
        // 0 is used.
        vtP->SortTree(vtP->Header.SortColumn() < 0 ? 0 : vtP->Header.SortColumn(), vtP->Header.SortDirection());
        pcPages->setTabText(1, PagePickTabCaption(PickText("IDS_POPUPS", "Popups"), vtP->TotalCount()));
    } catch (const std::exception &e) {
        LogPickFailure(routine, e);
        ds.Close();
        QApplication::restoreOverrideCursor();
    }
    return result;
}

bool TPagePickingTrees::LoadVContentsTree(Tdm2 &source) { return Load(source, false); }
bool TPagePickingTrees::LoadTrVContentsTree(Tdm2 &source) { return Load(source, true); }

int TPagePickingTrees::vtCGetImageIndex(PVirtualNode node)
{
    const TPageNodeData *d = node ? vtC->GetNodeData<TPageNodeData>(node) : nullptr;
    if (!d)
        return -1;
    // Only nodes of PageKind 0 change their picture with expansion; the others show the stored
    // number.
    if (d->PageKind != 0)
        return d->ImageIndex;
    const bool open = vtC->Expanded(node);
    // The stored number may be either half of a pair, and the node's state decides which half is
    // shown: a stored 2 on a collapsed node gives 1, a stored 3 on an expanded one gives 4.
    // Numbers outside the two pairs pass through.
    switch (d->ImageIndex) {
    case 1:
    case 2: return open ? 2 : 1;
    case 3:
    case 4: return open ? 4 : 3;
    default: return d->ImageIndex;
    }
}

int TPagePickingTrees::vtPCompareNodes(PVirtualNode a, PVirtualNode b, int column)
{
    const auto *x = vtP->GetNodeData<TPageNodeData>(a);
    const auto *y = vtP->GetNodeData<TPageNodeData>(b);
    if (!x || !y)
        return 0;
    try {
        switch (column) {
        case 1: {
            // HelpIDs are compared as numbers, since as text "10" would sort before "9". Text that
            // does not parse throws, naming the first value that failed; the catch below logs it
            // and treats the two nodes as equal, so the sort goes on.
            bool okX = false, okY = false;
            const qint64 p = x->HelpID.toLongLong(&okX), q = y->HelpID.toLongLong(&okY);
            if (!okX || !okY)
                throw std::runtime_error("'" + (okX ? y : x)->HelpID.toStdString() + "' is not a valid integer value");
            return p < q ? -1 : p > q ? 1 : 0;
        }
        case 2: return x->ContextString.compare(y->ContextString, Qt::CaseInsensitive);
        default: return ComparePickTitles(x->Title, y->Title);
        }
    } catch (const std::exception &e) {
        LogPickFailure(QStringLiteral("vtPCompareNodes"), e);
        return 0;
    }
}

void TPagePickingTrees::vtPHeaderClick(int column, Qt::MouseButton button)
{
    try {
        if (button == Qt::LeftButton)
            SortByHeaderClick(*vtP, column, kSortColumnColor);
    } catch (const std::exception &e) {
        LogPickFailure(QStringLiteral("vtPHeaderClick"), e);
    }
}

void TPagePickingTrees::btnExpandAllClick()
{
    try {
        vtC->FullExpand();
    } catch (const std::exception &) {
        // nothing to expand is not worth a line
    }
}

void TPagePickingTrees::btnCollapseAllClick()
{
    try {
        vtC->FullCollapse();
    } catch (const std::exception &) {
    }
}

// Works on the tab in front and leaves the other tree's boxes alone. The tree is left fully
// expanded whichever way the boxes are set.
void TPagePickingTrees::SetAllChecks(bool checked)
{
    VirtualTree &tree = pcPages->currentWidget() == tsContents ? *vtC : *vtP;
    tree.BeginUpdate();
    try {
        tree.FullExpand();
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            tree.SetCheckStateDirect(n, checked ? CheckState::Checked : CheckState::Unchecked);
    } catch (...) {
        tree.EndUpdate();
        throw;
    }
    tree.EndUpdate();
    tree.Invalidate();
}

void TPagePickingTrees::btnCheckAllClick()
{
    try {
        SetAllChecks(true);
    } catch (const std::exception &e) {
        LogPickFailure(QStringLiteral("btnCheckAllClick"), e);
    }
}

void TPagePickingTrees::btnUnCheckAllClick()
{
    try {
        SetAllChecks(false);
    } catch (const std::exception &e) {
        LogPickFailure(QStringLiteral("btnUnCheckAllClick"), e);
    }
}

// The pointers belong to the tree, so the list has to be used before the next load, which clears
// the nodes.
std::vector<PVirtualNode> TPagePickingTrees::CheckedNodes(VirtualTree &tree) const
{
    std::vector<PVirtualNode> out;
    for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
        if (tree.CheckState(n) == CheckState::Checked)
            out.push_back(n);
    return out;
}

// Counts both tabs, whichever is in front: three pages and two popups give 5.
int TPagePickingTrees::CheckedCount() const { return int(CheckedNodes(*vtC).size() + CheckedNodes(*vtP).size()); }

// Hands out the node's own record and not a copy: a change made through the pointer stays in the
// tree, and the pointer lasts no longer than the node.
TPageNodeData *TPagePickingTrees::Record(VirtualTree &tree, PVirtualNode node) const
{
    return tree.GetNodeData<TPageNodeData>(node);
}

} // namespace qv
