// The Conditions tab of the page-properties panel: the page's list (vtTCon), the project's
// conditions with their on/off boxes (vtCon), adding and removing for this page, the pages
// below it and all pages, and Refresh All Pages.

#include "mainwindow/settings/qv_MainProps.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"
#include "settings/qv_MainProps_Refresh.h"
#include "platform/system/Exception.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {

QString ConditionText(const char *key) { return LoadStrW(QLatin1String(key)); }
// Puts value in place of each "%s" in the translated text: "Add %s?" with "Draft" gives "Add
// Draft?". A text without the mark comes back unchanged.
QString With(const char *key, const QString &value) { return ConditionText(key).replace(QStringLiteral("%s"), value); }

// The page IDs the nodes of a page tree stand for, with their nodes.
QHash<int, QList<VirtualNode *>> NodesByPage(VirtualTree *tree)
{
    // One page may hang at several places in the tree, so an ID leads to a list of nodes. The
    // pointers stay usable only until nodes are deleted.
    QHash<int, QList<VirtualNode *>> map;
    if (!tree)
        return map;
    for (VirtualNode *n = tree->GetFirst(); n; n = tree->GetNext(n))
        if (auto *rec = tree->GetNodeData<TPageNodeData>(n))
            map[rec->TableID].append(n);
    return map;
}

// Stores a list as its bytes: the column is declared as text, and the field layer would
// pass the bytes through a text conversion (a byte-order mark or "Ä" would not survive).
void StoreBuildTags(Connection &db, bool popup, int id, const QStringList &lines, bool bom)
{
    // The UPDATE goes past the open datasets, so a caller holding the same page in a dataset has
    // to Refresh it to see the new list. An ID without a row changes nothing.
    db.Execute(popup ? QStringLiteral("UPDATE Popups SET BuildTags=:B WHERE ID=:I")
                     : QStringLiteral("UPDATE Topics SET BuildTags=:B WHERE ID=:I"),
               {{QStringLiteral("B"), WriteBuildTags(lines, bom)}, {QStringLiteral("I"), id}});
}

// One page's list changed through `change` and stored with its exclusion mark, in a row of
// its own; false when the page has no row or nothing was to change.
bool ChangePageList(Connection &db, bool popup, int id, const std::function<bool(QStringList &)> &change,
                    const QList<TConditionUse> &conditions, bool bom, bool repair, bool &excluded)
{
    // A dataset of its own leaves the shared rows in dm on their current page while many pages are
    // walked.
    DataSet d(&db);
    d.SetCommandText(popup ? QStringLiteral("select ID, BuildTags, Revised from Popups where ID=:I")
                           : QStringLiteral("select ID, BuildTags, Revised from Topics where ID=:I"));
    d.ParamByName(QStringLiteral("I")).SetValue(id);
    d.Open();
    if (d.IsEmpty())
        return false;
    QStringList lines = ReadBuildTagsField(d.FieldByName(u"BuildTags"));
    // Example: the single line "A♪◙B" loses U+266A and has U+25D9 turned into a line break, which
    // gives the two lines "A" and "B". A list without U+266A is left alone. The repaired list is
    // stored only if change then reports a change.
    if (repair) {
        QString text = lines.join(QLatin1Char('\n'));
        if (text.contains(QChar(0x266A))) {
            text.remove(QChar(0x266A));
            text.replace(QChar(0x25D9), QLatin1Char('\n'));
            lines = text.split(QLatin1Char('\n'));
        }
    }
    // Leaves before anything is written, and excluded keeps the caller's value; callers use it
    // only after a true result.
    if (!change(lines))
        return false;
    // Worked out from the changed list, so the mark stored below agrees with the list stored
    // beside it.
    excluded = IsExcludedByConditions(lines, conditions);
    StoreBuildTags(db, popup, id, lines, bom);
    // The row is edited only when the mark flips; otherwise storing the list is enough.
    if (d.FieldByName(u"Revised").AsBoolean() != excluded) {
        if (!popup)
            LogMessage(QStringLiteral("Updating Exclude/Include Status for this page"));
        d.Edit();
        d.FieldByName(u"Revised").SetAsBoolean(excluded);
        d.Post();
    }
    return true;
}

} // namespace

// Lays the tab out on a three-column grid: the status group across row 0, captions in row 1, the
// page's list and the project's conditions in row 2 with the buttons between them, and notes in
// row 3. Button, menu and label texts are left empty here.
void TfrmMainProps::BuildConditionsTab()
{
    auto *lay = new QGridLayout(tsConditions);
    grpCon = new QGroupBox(tsConditions);
    grpCon->setObjectName(QStringLiteral("grpCon"));
    auto *g = new QVBoxLayout(grpCon);
    labStatus1 = new QLabel(grpCon);
    labStatus1->setObjectName(QStringLiteral("labStatus1"));
    labStatus2 = new QLabel(grpCon);
    labStatus2->setObjectName(QStringLiteral("labStatus2"));
    g->addWidget(labStatus1);
    g->addWidget(labStatus2);
    btnRefresh = new QPushButton(grpCon);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    g->addWidget(btnRefresh, 0, Qt::AlignLeft);
    lay->addWidget(grpCon, 0, 0, 1, 3);
    labConThisPage = new QLabel(tsConditions);
    labConThisPage->setObjectName(QStringLiteral("labConThisPage"));
    labListProjectConditions = new QLabel(tsConditions);
    labListProjectConditions->setObjectName(QStringLiteral("labListProjectConditions"));
    lay->addWidget(labConThisPage, 1, 0);
    lay->addWidget(labListProjectConditions, 1, 2);
    vtTCon = new VirtualTree(tsConditions);
    vtTCon->setObjectName(QStringLiteral("vtTCon"));
    vtTCon->header()->hide();
    vtTCon->SetShowRoot(false);
    vtCon = new VirtualTree(tsConditions);
    vtCon->setObjectName(QStringLiteral("vtCon"));
    vtCon->header()->hide();
    vtCon->SetShowRoot(false);
    // Set before any node is added: LoadVConditionsTree writes through the node data without a
    // null check. vtTCon gets no such data; its entries are known by their text alone.
    vtCon->SetNodeDataType<TPageNodeData>();
    for (VirtualTree *t : {vtTCon, vtCon}) {
        t->Header.AddColumn(QString(), 200);
        // The tree's one column fills the whole width, and 200 is just its starting size.
        t->header()->setStretchLastSection(true);
    }
    lay->addWidget(vtTCon, 2, 0);
    lay->addWidget(vtCon, 2, 2);
    auto *mid = new QVBoxLayout;
    btnAdd = new QToolButton(tsConditions);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QToolButton(tsConditions);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    for (QToolButton *b : {btnAdd, btnDelete}) {
        // A click opens the menu straight away, so the buttons need no click handler of their own.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        mid->addWidget(b);
    }
    mid->addStretch(1);
    lay->addLayout(mid, 2, 1);
    labConNote1 = new QLabel(tsConditions);
    labConNote1->setObjectName(QStringLiteral("labConNote1"));
    labConNote2 = new QLabel(tsConditions);
    labConNote2->setObjectName(QStringLiteral("labConNote2"));
    for (QLabel *l : {labConNote1, labConNote2})
        l->setWordWrap(true);
    lay->addWidget(labConNote1, 3, 0);
    lay->addWidget(labConNote2, 3, 2);
    // Extra height goes to the row with the two trees.
    lay->setRowStretch(2, 1);

    // A tool button doesn't take ownership of its menu, so both menus belong to this panel.
    popAdd = new QMenu(this);
    popAdd->setObjectName(QStringLiteral("popAdd"));
    mnuPopAdd = popAdd->addAction(QString());
    mnuPopAddBelow = popAdd->addAction(QString());
    mnuPopAddtoAllPages = popAdd->addAction(QString());
    popRemove = new QMenu(this);
    popRemove->setObjectName(QStringLiteral("popRemove"));
    mnuPopRemove = popRemove->addAction(QString());
    mnuPopRemoveBelow = popRemove->addAction(QString());
    mnuPopRemoveAll = popRemove->addAction(QString());
    mnuPopAdd->setObjectName(QStringLiteral("mnuPopAdd"));
    mnuPopAddBelow->setObjectName(QStringLiteral("mnuPopAddBelow"));
    mnuPopAddtoAllPages->setObjectName(QStringLiteral("mnuPopAddtoAllPages"));
    mnuPopRemove->setObjectName(QStringLiteral("mnuPopRemove"));
    mnuPopRemoveBelow->setObjectName(QStringLiteral("mnuPopRemoveBelow"));
    mnuPopRemoveAll->setObjectName(QStringLiteral("mnuPopRemoveAll"));
    btnAdd->setMenu(popAdd);
    btnDelete->setMenu(popRemove);
    // aboutToShow comes before the menu is drawn, which is when the "below" entries must be shown
    // or hidden.
    connect(popAdd, &QMenu::aboutToShow, this, [this] { btnAddDropDown(); });
    connect(popRemove, &QMenu::aboutToShow, this, [this] { btnDeleteDropDown(); });
    connect(mnuPopAdd, &QAction::triggered, this, [this] { mnuPopAddClick(); });
    connect(mnuPopAddBelow, &QAction::triggered, this, [this] { mnuPopAddBelowClick(); });
    connect(mnuPopAddtoAllPages, &QAction::triggered, this, [this] { mnuPopAddtoAllPagesClick(); });
    connect(mnuPopRemove, &QAction::triggered, this, [this] { mnuPopRemoveClick(); });
    connect(mnuPopRemoveBelow, &QAction::triggered, this, [this] { mnuPopRemoveBelowClick(); });
    connect(mnuPopRemoveAll, &QAction::triggered, this, [this] { mnuPopRemoveAllClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshAllPages(); });

    // From here on the tree calls back into this object; the two handlers also check
    // ConditionsReady, because loading the tree may trigger them.
    vtCon->OnChecked = [this](VirtualTree *t, VirtualNode *n) { vtConChecked(t, n); };
    vtCon->OnFocusChanged = [this](VirtualTree *t, VirtualNode *n, int c) { vtConFocusChanged(t, n, c); };
    // In this tree PageKind carries the condition's background colour with red in the lowest byte:
    // 0x0000FF paints red, 0xFF0000 blue. Zero keeps the normal background, so black can't be
    // chosen this way.
    vtCon->OnBeforeItemErase = [](VirtualTree *t, VirtualNode *n, QColor &color) {
        if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->PageKind != 0)
            color = QColor::fromRgb(rec->PageKind & 0xFF, (rec->PageKind >> 8) & 0xFF, (rec->PageKind >> 16) & 0xFF);
    };
    vtCon->OnPaintText = [](VirtualTree *t, TreeTextStyle &style, VirtualNode *n, int) {
        try {
            auto *rec = t->GetNodeData<TPageNodeData>(n);
            bool ok = false;
            // SecondText holds the font colour as a decimal number, red again in the lowest byte:
            // "255" gives red text and "16711680" (0xFF0000) blue. Empty or non-numeric text
            // leaves ok false and the default colour in place; "0" does give black.
            const int c = rec ? rec->SecondText.toInt(&ok) : 0;
            if (ok)
                style.FontColor = QColor::fromRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Font color exception: ") + What(e));
        }
    };
}

// Returns an empty string when nothing is focused, so callers check the focus first. The lookup
// moves dm->dsConditions to the focused condition, although the method is const. Without a
// matching row the title kept in the node is used.
QString TfrmMainProps::FocusedConditionName() const
{
    VirtualNode *n = vtCon->FocusedNode();
    if (!n)
        return {};
    // The name as its Conditions row holds it.
    auto *rec = vtCon->GetNodeData<TPageNodeData>(n);
    DataSet &c = dm->dsConditions;
    if (rec && c.Active() && c.Locate(QStringLiteral("ID"), rec->TableID))
        return c.FieldByName(u"Condition").AsString();
    return rec ? rec->Title : QString();
}

// Rebuilds the list of project conditions from the Conditions table and ends by focusing its first
// entry. The nodes reuse the page record: PageKind is the background colour, SecondText the font
// colour and Revised the on/off state.
void TfrmMainProps::LoadVConditionsTree()
{
    try {
        // While this is false, the focus and check handlers ignore what happens to half-filled
        // nodes.
        ConditionsReady = false;
        vtCon->BeginUpdate();
        vtCon->Clear();
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from Conditions"));
        q.Open();
        LogMessage(QStringLiteral("vtDb now loaded"));
        for (q.First(); !q.Eof(); q.Next()) {
            VirtualNode *n = vtCon->AddChild();
            auto *rec = vtCon->GetNodeData<TPageNodeData>(n);
            rec->TableID = q.FieldByName(u"ID").AsInteger();
            rec->Title = q.FieldByName(u"Condition").AsString();
            rec->PageKind = q.FieldByName(u"Color").AsInteger();
            rec->SecondText = q.FieldByName(u"FontColor").AsString();
            rec->Revised = q.FieldByName(u"Use").AsBoolean();
            vtCon->SetText(n, rec->Title);
            vtCon->SetImageIndex(n, 0);
            vtCon->SetCheckType(n, CheckType::CheckBox);
            // Gives the box its stored state; the flag above keeps vtConChecked from treating this
            // as a click by the author.
            vtCon->SetCheckStateDirect(n, rec->Revised ? CheckState::Checked : CheckState::Unchecked);
        }
        LogMessage(QStringLiteral("Finished loading nodes"));
        q.Close();
        vtCon->EndUpdate();
        vtCon->Invalidate();
        // Forgotten and released before the first node is focused, so that vtConFocusChanged
        // accepts that node and brings dm->dsConditions to it, even if it was the last condition
        // seen before.
        LastConditionID = -1;
        ConditionsReady = true;
        if (VirtualNode *first = vtCon->GetFirst()) {
            vtCon->SetSelected(first, true);
            vtCon->SetFocusedNode(first);
        }
    } catch (const std::exception &e) {
        // The exception may come before or after the tree's own EndUpdate, so the pairing is
        // checked first. The flag is then raised again, or the tree would stay deaf to clicks.
        if (vtCon->IsUpdating())
            vtCon->EndUpdate();
        ConditionsReady = true;
        LogMessage(QStringLiteral("LoadVConditionsTree exception: ") + What(e));
    }
}

// Keeps dm->dsConditions on the focused condition. LastConditionID cuts off repeated events for
// the same condition, and Locate is skipped when the dataset already stands on it.
void TfrmMainProps::vtConFocusChanged(VirtualTree *, VirtualNode *node, int)
{
    try {
        if (!ConditionsReady || !node)
            return;
        auto *rec = vtCon->GetNodeData<TPageNodeData>(node);
        if (!rec || rec->TableID == LastConditionID)
            return;
        LastConditionID = rec->TableID;
        DataSet &c = dm->dsConditions;
        if (c.Active() && (c.IsEmpty() || c.FieldByName(u"ID").AsInteger() != rec->TableID))
            c.Locate(QStringLiteral("ID"), rec->TableID);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtConFocusChanged exception: ") + What(e));
    }
}

// Stores a ticked or cleared box in the condition's Use field, then brings the current page and
// afterwards the marks of the project's pages up to date.
void TfrmMainProps::vtConChecked(VirtualTree *, VirtualNode *node)
{
    try {
        if (!ConditionsReady || !node)
            return;
        // A box can be clicked on a node without focus; focusing it first keeps the tree and
        // dm->dsConditions on the same condition.
        if (vtCon->FocusedNode() != node) {
            vtCon->SetFocusedNode(node);
            vtCon->SetSelected(node, true);
            ProcessMessages();
        }
        auto *rec = vtCon->GetNodeData<TPageNodeData>(node);
        DataSet &c = dm->dsConditions;
        if (!c.Active())
            c.Open();
        // Without a row for this condition nothing is stored and no page is marked anew.
        if (!c.Locate(QStringLiteral("ID"), rec->TableID))
            return;
        const bool use = vtCon->CheckState(node) == CheckState::Checked;
        c.Edit();
        c.FieldByName(u"Use").SetAsBoolean(use);
        rec->Revised = use;
        // Posted before the status and the pages are recomputed, since both depend on the new Use
        // value.
        c.Post();
        ProcessMessages();
        UpdateConditionStatus();
        RefreshAllPages();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtConChecked exception: ") + What(e));
    }
}

// Takes lines as the page's list in rvC and shows it in vtTCon. Empty lines stay in rvC but get no
// node, so the two can differ in length. It ends in UpdateConditionStatus, so merely loading a
// page can correct its stored exclusion mark.
void TfrmMainProps::FillPageList(const QStringList &lines)
{
    vtTCon->Clear();
    rvC = lines;
    for (const QString &line : std::as_const(rvC)) {
        if (line.isEmpty())
            continue;
        CurrentConditionName = line;
        VirtualNode *n = vtTCon->AddChild();
        vtTCon->SetText(n, CurrentConditionName);
        LogMessage(QStringLiteral("Adding Topic Condition: ") + line);
    }
    // Selecting the first entry gives the Remove commands a target at once.
    if (VirtualNode *first = vtTCon->GetFirst()) {
        vtTCon->SetSelected(first, true);
        vtTCon->SetFocusedNode(first);
    }
    UpdateConditionStatus();
}

// Reads the list from dm->dsP, the row used here whenever the current page isn't a topic. A closed
// or empty dataset clears the list instead of leaving the previous page's conditions.
void TfrmMainProps::LoadTopicConTree()
{
    try {
        DataSet &p = dm->dsP;
        FillPageList(p.Active() && !p.IsEmpty() ? ReadBuildTagsField(p.FieldByName(u"BuildTags")) : QStringList());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadTopicConTree exception: ") + What(e));
    }
}

// The same for a row given by the caller; the calls in the commands below pass dm->qT for topics.
void TfrmMainProps::LoadV5TopicConTree(DataSet &row)
{
    try {
        FillPageList(row.Active() && !row.IsEmpty() ? ReadBuildTagsField(row.FieldByName(u"BuildTags")) : QStringList());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadV5TopicConTree exception: ") + What(e));
    }
}

// Writes the exclusion mark only if it differs, which spares the row an edit and a post at each
// page load. A closed or empty dataset is passed over.
void TfrmMainProps::SetRevised(DataSet &row, bool revised)
{
    if (!row.Active() || row.IsEmpty() || row.FieldByName(u"Revised").AsBoolean() == revised)
        return;
    if (row.State() != DataSetState::Edit)
        row.Edit();
    row.FieldByName(u"Revised").SetAsBoolean(revised);
    row.Post();
}

// Copies the exclusion mark to the nodes of one page. Topics and popups are numbered in separate
// tables, so topic 5 and popup 5 are different pages and the flag has to choose the trees.
void TfrmMainProps::SetPageNodeMark(bool topic, int pageId, bool revised)
{
    const auto mark = [&](VirtualTree *t) {
        if (!t)
            return;
        // The walk goes on after a match, because the same page may appear again further down.
        for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n))
            if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->TableID == pageId) {
                if (rec->Revised != revised) {
                    rec->Revised = revised;
                    t->InvalidateNode(n);
                }
            }
    };
    if (topic) {
        mark(m_main.vtC);
        mark(m_main.vtNav);
    } else {
        mark(m_main.vtP);
    }
}

// Compares rvC with the project's conditions and carries the outcome to the labels, the current
// row and the focused node. rvC must therefore belong to the current page before this is called.
void TfrmMainProps::UpdateConditionStatus()
{
    try {
        Status = ConditionStatusOf(rvC, ReadConditions(*dm));
        QString colour;
        // Included and Excluded share their first label; the second label and the colour tell them
        // apart.
        switch (Status) {
        case TConditionStatus::NoConditions:
            labStatus1->setText(ConditionText("IDS_CONDITIONS_STATUS_NONE1"));
            labStatus2->setText(ConditionText("IDS_CONDITIONS_STATUS_NONE2"));
            colour = QStringLiteral("navy");
            break;
        case TConditionStatus::Included:
            labStatus1->setText(ConditionText("IDS_CONDITIONS_STATUS_INCLUDE1"));
            labStatus2->setText(ConditionText("IDS_CONDITIONS_STATUS_NONE2"));
            colour = QStringLiteral("green");
            break;
        case TConditionStatus::Excluded:
            labStatus1->setText(ConditionText("IDS_CONDITIONS_STATUS_INCLUDE1"));
            labStatus2->setText(ConditionText("IDS_CONDITIONS_STATUS_EXCLUDE2"));
            colour = QStringLiteral("red");
            break;
        }
        // A style sheet set again, even the same, polishes the label anew: every page load
        // (an import's walk loads each page) paid for it.
        const QString sheet = QStringLiteral("color: %1;").arg(colour);
        for (QLabel *l : {labStatus1, labStatus2})
            if (l->styleSheet() != sheet)
                l->setStyleSheet(sheet);
        // A page without conditions counts as not excluded, the same as one whose conditions
        // include it.
        const bool excluded = Status == TConditionStatus::Excluded;
        const bool topic = CurrentIsTopic();
        DataSet &row = CurrentRow();
        if (row.Active() && !row.IsEmpty()) {
            SetRevised(row, excluded);
            VirtualTree *t = topic ? m_main.vtC : m_main.vtP;
            // No ID is compared here, so the tree's focus has to be on the page that CurrentRow()
            // holds.
            if (VirtualNode *n = t ? t->FocusedNode() : nullptr)
                if (auto *rec = t->GetNodeData<TPageNodeData>(n)) {
                    rec->Revised = excluded;
                    t->InvalidateNode(n);
                }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("UpdateConditionStatus exception: ") + What(e));
    }
}

// Adds the focused project condition to the current page. The new list is stored as bytes, the row
// refreshed, the mark set on row and nodes, and the list then read back, so the tab shows what was
// really stored.
void TfrmMainProps::mnuPopAddClick()
{
    try {
        if (vtCon->TotalCount() == 0)
            return;
        if (!vtCon->FocusedNode()) {
            MessageBox(ConditionText("IDS_SELECT_CONDITION_TO_ADD"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const QString name = FocusedConditionName();
        // Keeps a condition from standing twice in one page's list.
        if (ListHasCondition(rvC, name)) {
            MessageBox(ConditionText("IDS_CONDITION_ALREADY_APPLIED"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const bool topic = CurrentIsTopic();
        DataSet &row = CurrentRow();
        if (!row.Active() || row.IsEmpty())
            return;
        // Read before the list is stored, so that it can be compared with the new mark further
        // down.
        const bool before = row.FieldByName(u"Revised").AsBoolean();
        AddConditionName(rvC, name);
        const bool excluded = IsExcludedByConditions(rvC, ReadConditions(*dm));
        StoreBuildTags(dm->db, !topic, row.FieldByName(u"ID").AsInteger(), rvC, false);
        // The list was written past this dataset; the refresh brings it in before the row is
        // edited or read again.
        row.Refresh();
        if (before != excluded)
            SetRevised(row, excluded);
        SetPageNodeMark(topic, row.FieldByName(u"ID").AsInteger(), excluded);
        topic ? LoadV5TopicConTree(dm->qT) : LoadTopicConTree();
        // FillPageList has put the focus on the first entry; this moves it to the condition just
        // added.
        for (VirtualNode *n = vtTCon->GetFirst(); n; n = vtTCon->GetNext(n))
            if (vtTCon->Text(n) == name) {
                vtTCon->ClearSelection();
                vtTCon->SetSelected(n, true);
                vtTCon->SetFocusedNode(n);
                vtTCon->ScrollIntoView(n);
                break;
            }
        if (before != excluded)
            for (VirtualTree *t : {m_main.vtC, m_main.vtNav, m_main.vtP})
                if (t)
                    t->Invalidate();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddClick exception: ") + What(e));
    }
}

// Lists the nodes below the focused contents node at every depth. IterateSubtree visits the
// focused node as well, so it is left out by comparison; the list is empty when nothing is
// focused.
QList<VirtualNode *> TfrmMainProps::NodesBelowFocused() const
{
    QList<VirtualNode *> list;
    VirtualTree *t = m_main.vtC;
    VirtualNode *focused = t ? t->FocusedNode() : nullptr;
    if (!focused)
        return list;
    t->IterateSubtree(focused, [&](VirtualTree *, VirtualNode *n, bool &) {
        if (n != focused)
            list.append(n);
    });
    return list;
}

// Adds the focused condition to the current topic and then to the pages below it. Popups have no
// pages below them and are turned away without a message.
void TfrmMainProps::mnuPopAddBelowClick()
{
    try {
        if (vtCon->TotalCount() == 0 || !CurrentIsTopic())
            return;
        if (!vtCon->FocusedNode()) {
            MessageBox(ConditionText("IDS_SELECT_CONDITION_TO_ADD"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const QString name = FocusedConditionName();
        // Read once for the whole run, so all pages are judged by the same on/off states.
        const QList<TConditionUse> conditions = ReadConditions(*dm);
        DataSet &row = dm->qT;
        // If the current page already has the condition, this step is skipped without a message
        // and the pages below are still worked through.
        if (!ListHasCondition(rvC, name) && row.Active() && !row.IsEmpty()) {
            AddConditionName(rvC, name);
            const bool excluded = IsExcludedByConditions(rvC, conditions);
            StoreBuildTags(dm->db, false, row.FieldByName(u"ID").AsInteger(), rvC, false);
            row.Refresh();
            SetRevised(row, excluded);
            SetPageNodeMark(true, row.FieldByName(u"ID").AsInteger(), excluded);
            LoadV5TopicConTree(dm->qT);
        }
        const QList<VirtualNode *> below = NodesBelowFocused();
        {
            // The inner block ends the busy cursor before the message box appears.
            BusyCursor busy;
            for (VirtualNode *n : below) {
                const int id = m_main.TableIDOf(m_main.vtC, n);
                bool excluded = false;
                // Caught for each node, so a page that fails is logged and the next ones are still
                // changed.
                try {
                    // A node without a row changes no other page.
                    DataSet probe(&dm->db);
                    probe.SetCommandText(QStringLiteral("select ID from Topics where ID=:I"));
                    probe.ParamByName(QStringLiteral("I")).SetValue(id);
                    probe.Open();
                    if (probe.IsEmpty()) {
                        LogMessage(QStringLiteral("The topic could not be found in order to update the condition"));
                        continue;
                    }
                    probe.Close();
                    if (ChangePageList(dm->db, false, id,
                                       [&](QStringList &l) {
                                           // Returning false leaves the page unwritten. This also
                                           // covers a page that appears at two nodes below: the
                                           // second visit finds the condition already there.
                                           if (ListHasCondition(l, name))
                                               return false;
                                           AddConditionName(l, name);
                                           return true;
                                       },
                                       conditions, false, false, excluded))
                        SetPageNodeMark(true, id, excluded);
                } catch (const std::exception &e) {
                    LogMessage(QStringLiteral("mnuPopAddBelow post: ") + What(e));
                }
            }
        }
        // Works out the marks of the project's pages again and reloads the current page's list.
        RefreshAllPages();
        // The number counts the nodes below, including pages that already had the condition: five
        // nodes, two of them already carrying it, are reported as 5.
        if (!below.isEmpty())
            MessageBox(With("IDS_CONDITION_ADDED_PAGES_BELOW", QString::number(below.size())), ConditionText("IDS_INFORMATION"),
                       MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuPopAddBelow exception: ") + What(e));
    }
}

// Checks that there is a condition to add; the question to the author comes in
// AddConditionToAllPages.
void TfrmMainProps::mnuPopAddtoAllPagesClick()
{
    if (vtCon->TotalCount() == 0)
        return;
    if (!vtCon->FocusedNode()) {
        MessageBox(ConditionText("IDS_SELECT_CONDITION_TO_ADD"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    AddConditionToAllPages(FocusedConditionName());
}

// Adds name to the pages that have a node in vtC or vtP, after the author confirms. Pages are
// found through the trees, so a row without a node isn't touched.
void TfrmMainProps::AddConditionToAllPages(const QString &name)
{
    try {
        if (MessageBox(With("IDS_CONDITION_ADD_ALL_PAGES", name), ConditionText("IDS_CONFIRM"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        BusyCursor busy;
        const QList<TConditionUse> conditions = ReadConditions(*dm);
        // Shared by both passes: false for a list that already has the name, which keeps
        // ChangePageList from writing it.
        const auto add = [&](QStringList &l) {
            if (ListHasCondition(l, name))
                return false;
            AddConditionName(l, name);
            return true;
        };
        // Topics first, then popups; a tree that doesn't exist is passed over.
        for (bool popup : {false, true}) {
            VirtualTree *t = popup ? m_main.vtP : m_main.vtC;
            if (!t)
                continue;
            for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n)) {
                auto *rec = t->GetNodeData<TPageNodeData>(n);
                if (!rec)
                    continue;
                LogMessage((popup ? QStringLiteral("Checking Popup Title: ") : QStringLiteral("Checking Title: ")) +
                           rec->Title);
                bool excluded = false;
                // The two flags after conditions are the byte-order mark and the repair of damaged
                // line breaks: popups get (true, false), topics (false, true).
                try {
                    // Popups carry the byte-order mark as their text-file writer gives it.
                    if (ChangePageList(dm->db, popup, rec->TableID, add, conditions, popup, !popup, excluded))
                        SetPageNodeMark(!popup, rec->TableID, excluded);
                } catch (const std::exception &e) {
                    LogMessage(QStringLiteral("AddConditionToAllPages post: ") + What(e));
                }
            }
        }
        // The current page's rows see the new lists.
        for (DataSet *d : {&dm->qT, &dm->dsP, &dm->dsT})
            if (d->Active())
                d->Refresh();
        // Shows the refreshed list of the current page, which also brings its status labels up to
        // date.
        CurrentIsTopic() ? LoadV5TopicConTree(dm->qT) : LoadTopicConTree();
        MessageBox(ConditionText("IDS_CONDITON_GLOBALLY_ADDED"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmConditions.btnGloballyAdd exception: ") + What(e));
    }
}

// Removes the selected entry from the current page. The node, rvC and the stored list are changed
// in turn, without reloading the tree, so the selection can move to a neighbour.
void TfrmMainProps::mnuPopRemoveClick()
{
    try {
        if (vtTCon->TotalCount() == 0)
            return;
        VirtualNode *node = vtTCon->GetFirstSelected();
        if (!node) {
            MessageBox(ConditionText("IDS_SELECT_CONDITION_TO_REMOVE"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Copied before the node is deleted, because the name is still needed for rvC.
        const QString name = vtTCon->Text(node);
        // The neighbour is chosen while the node still exists. In the list A, B, C, removing B
        // selects C, and removing C selects B. After the last entry is gone, nothing is selected.
        VirtualNode *next = vtTCon->GetNext(node);
        if (!next)
            next = vtTCon->GetPrevious(node);
        vtTCon->DeleteNode(node);
        if (!next)
            next = vtTCon->GetFirst();
        RemoveConditionName(rvC, name);
        DataSet &row = CurrentRow();
        if (row.Active() && !row.IsEmpty()) {
            // Stored and refreshed before the status is recomputed, so the edit of the mark works
            // on a row that holds the new list.
            StoreBuildTags(dm->db, !CurrentIsTopic(), row.FieldByName(u"ID").AsInteger(), rvC, false);
            row.Refresh();
        }
        // Recomputes the status from the shortened rvC and writes the mark to the row and its
        // node.
        UpdateConditionStatus();
        if (next) {
            vtTCon->SetSelected(next, true);
            vtTCon->SetFocusedNode(next);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteClick exception: ") + What(e));
    }
}

// Takes the selected condition from the current topic and then from the pages below it.
void TfrmMainProps::mnuPopRemoveBelowClick()
{
    try {
        if (vtTCon->TotalCount() == 0 || !CurrentIsTopic())
            return;
        VirtualNode *node = vtTCon->GetFirstSelected();
        if (!node) {
            MessageBox(ConditionText("IDS_SELECT_CONDITION_TO_REMOVE"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Has to be read first: the next call deletes the node, and the selection moves to another
        // condition.
        const QString name = vtTCon->Text(node);
        mnuPopRemoveClick();
        const QList<TConditionUse> conditions = ReadConditions(*dm);
        const QList<VirtualNode *> below = NodesBelowFocused();
        {
            BusyCursor busy;
            for (VirtualNode *n : below) {
                const int id = m_main.TableIDOf(m_main.vtC, n);
                bool excluded = false;
                try {
                    // RemoveConditionName reports whether it removed something, so pages without
                    // the condition aren't written.
                    if (ChangePageList(dm->db, false, id, [&](QStringList &l) { return RemoveConditionName(l, name); },
                                       conditions, false, false, excluded))
                        SetPageNodeMark(true, id, excluded);
                } catch (const std::exception &e) {
                    LogMessage(QStringLiteral("mnuPopRemoveBelowClick post: ") + What(e));
                }
            }
        }
        RefreshAllPages();
        if (!below.isEmpty())
            MessageBox(With("IDS_CONDITION_REMOVED_PAGES_BELOW", QString::number(below.size())),
                       ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuPopRemoveBelowClick exception: ") + What(e));
    }
}

// Works from the selected entry of the page's own list, so a condition can be removed everywhere
// only from a page that has it.
void TfrmMainProps::mnuPopRemoveAllClick()
{
    if (vtTCon->TotalCount() == 0)
        return;
    VirtualNode *node = vtTCon->GetFirstSelected();
    if (!node) {
        MessageBox(ConditionText("IDS_SELECT_CONDITION_TO_REMOVE"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    RemoveConditionFromAllPages(vtTCon->Text(node));
}

// Counterpart of AddConditionToAllPages with the same two passes over vtC and vtP. It neither
// repairs line breaks nor writes a byte-order mark, for popups as well as topics.
void TfrmMainProps::RemoveConditionFromAllPages(const QString &name)
{
    try {
        if (MessageBox(With("IDS_CONDITION_GLOBALLY_REMOVE", name), ConditionText("IDS_CONFIRM"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        LogMessage(QStringLiteral("TfrmMainProps.RemoveFromAll - Conditions"));
        BusyCursor busy;
        const QList<TConditionUse> conditions = ReadConditions(*dm);
        for (bool popup : {false, true}) {
            VirtualTree *t = popup ? m_main.vtP : m_main.vtC;
            if (!t)
                continue;
            for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n)) {
                auto *rec = t->GetNodeData<TPageNodeData>(n);
                if (!rec)
                    continue;
                if (!popup)
                    LogMessage(QStringLiteral("Checking Title: ") + rec->Title);
                bool excluded = false;
                try {
                    const auto remove = [&](QStringList &l) {
                        // A list without the name is left unwritten, so the log entry below
                        // appears just for topics that change.
                        if (!RemoveConditionName(l, name))
                            return false;
                        if (!popup)
                            LogMessage(QStringLiteral("Found one, deleting: ") + name);
                        return true;
                    };
                    if (ChangePageList(dm->db, popup, rec->TableID, remove, conditions, false, false, excluded))
                        SetPageNodeMark(!popup, rec->TableID, excluded);
                } catch (const std::exception &e) {
                    LogMessage(QStringLiteral("RemoveConditionFromAllPages post: ") + What(e));
                }
            }
        }
        // The lists were changed behind these datasets, and the reload below reads from them.
        for (DataSet *d : {&dm->qT, &dm->dsP, &dm->dsT})
            if (d->Active())
                d->Refresh();
        CurrentIsTopic() ? LoadV5TopicConTree(dm->qT) : LoadTopicConTree();
        MessageBox(ConditionText("IDS_CONDITION_GLOBALLY_REMOVED"), ConditionText("IDS_INFORMATION"), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmConditions.btnGloballyRemove exception: ") + What(e));
    }
}

// Has the exclusion marks of the project's pages worked out anew and carries them into the three
// trees, then reloads the current page. The reload ends in UpdateConditionStatus, which doesn't
// call back here, so there is no loop.
void TfrmMainProps::RefreshAllPages()
{
    BusyCursor busy;
    try {
        // Built once up front, so that each reported page finds its nodes by ID. With 500 pages
        // and 500 nodes, walking the tree for each page would mean 250,000 visits.
        const QHash<int, QList<VirtualNode *>> contents = NodesByPage(m_main.vtC);
        const QHash<int, QList<VirtualNode *>> nav = NodesByPage(m_main.vtNav);
        const QHash<int, QList<VirtualNode *>> popups = NodesByPage(m_main.vtP);
        RefreshAllPagesConditionMarks(*dm, [&](bool popup, int id, bool revised) {
            const auto mark = [&](VirtualTree *t, const QHash<int, QList<VirtualNode *>> &map) {
                // An unknown ID gives an empty list. A missing tree has an empty map, so t isn't
                // used when it is null.
                for (VirtualNode *n : map.value(id))
                    if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->Revised != revised) {
                        rec->Revised = revised;
                        t->InvalidateNode(n);
                    }
            };
            if (popup) {
                mark(m_main.vtP, popups);
            } else {
                mark(m_main.vtC, contents);
                mark(m_main.vtNav, nav);
            }
        });
        // The marks may have been changed in the table, and the current topic has to show them
        // before its list is reloaded.
        if (dm->qT.Active())
            dm->qT.Refresh();
        CurrentIsTopic() ? LoadV5TopicConTree(dm->qT) : LoadTopicConTree();
        if (m_main.labStatus)
            m_main.labStatus->setText(LoadStrWDef(QStringLiteral("IDS_ALL_PAGES_REFRESHED"), QStringLiteral("All Pages Refreshed")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRefreshClick exception: ") + What(e));
    }
}

// Offers "add below" only where it can work: on a topic, with the contents tree in use and a
// focused node that has children. NodesBelowFocused walks vtC, so the entry is hidden while vtNav
// is showing.
void TfrmMainProps::btnAddDropDown()
{
    if (vtCon->TotalCount() == 0)
        return;
    VirtualTree *t = m_main.vtC;
    const bool navShowing = m_main.vtNav && !m_main.vtNav->isHidden();
    mnuPopAddBelow->setVisible(CurrentIsTopic() && !navShowing && t && t->FocusedNode() && t->HasChildren(t->FocusedNode()));
}

// Applies the same test to "remove below". When the project has no conditions it returns early and
// the entry keeps its last visibility.
void TfrmMainProps::btnDeleteDropDown()
{
    if (vtCon->TotalCount() == 0)
        return;
    VirtualTree *t = m_main.vtC;
    const bool navShowing = m_main.vtNav && !m_main.vtNav->isHidden();
    mnuPopRemoveBelow->setVisible(CurrentIsTopic() && !navShowing && t && t->FocusedNode() &&
                                  t->HasChildren(t->FocusedNode()));
}

} // namespace qv
