// Moving contents entries (the four buttons and drag and drop) and Check Data Integrity. A
// move changes the tree first, then the moved row's ParentID and the Sequence of its level.

#include "mainwindow/qv_Main.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <sqlite3.h>

namespace qv {

namespace {

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the restore
// to the destructor keeps the pair matched on early returns and when a tree or database call
// throws.
struct MovePagesCursorGuard {
    MovePagesCursorGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~MovePagesCursorGuard() { QGuiApplication::restoreOverrideCursor(); }
};

void Info(const char *key)
{
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QString::fromLatin1(key), QString(), MB_OK | MB_ICONINFORMATION);
}

// The question of one broken row; the table's text is used when it has the title's place.
bool AskToRecover(const char *key, const char *english, const QString &title)
{
    // The text comes from the string table first and falls back to the built-in English below.
    QString text = LoadStrW(QString::fromLatin1(key));
    // A table text without %s would ask about a topic without naming it, so the English text,
    // which has the placeholder, is used instead.
    if (!text.contains(QLatin1String("%s")))
        text = QString::fromUtf8(english);
    // The title fills %s before the box is shown. Every result but IDNO counts as yes and makes
    // the caller move the row to the root.
    return WideMessageBox(QStringLiteral("IDS_WARNING"), FillPlaceholders(text, title), QString(),
                          MB_YESNO | MB_ICONWARNING) != IDNO;
}

} // namespace

// Connects controls to handlers by name. It belongs to start-up and must run once: the connections
// are made to lambdas, which Qt does not recognise as duplicates, so a second run would make each
// click act twice.
void TfrmMain::ConnectPageCommands()
{
    // The tool buttons and menu items of the contents and popups tabs.
    using Handler = void (TfrmMain::*)(QObject *);
    // Several names may share a handler, as a button and its menu items do. A new command needs
    // only a row here, provided its handler takes the sender as a QObject pointer.
    const std::pair<const char *, Handler> commands[] = {
        {"btnContentsAdd", &TfrmMain::btnContentsAddClick},
        {"Image11", &TfrmMain::btnContentsAddClick},
        {"mnuAddTopicHeading", &TfrmMain::mnuAddTopicHeadingClick},
        {"mnuPopAddTopicHeading", &TfrmMain::btnContentsAddClick},
        {"btnAddPopup", &TfrmMain::btnAddPopupClick},
        {"mnuPopAddaPopup", &TfrmMain::btnAddPopupClick},
        {"btnContentsDelete", &TfrmMain::mnuEditDeleteTopicClick},
        {"mnuEditDeleteTopic", &TfrmMain::mnuEditDeleteTopicClick},
        {"mnuPopDeletethisContentsentry", &TfrmMain::mnuEditDeleteTopicClick},
        {"btnDeletePopup", &TfrmMain::btnDeletePopupClick},
        {"popPopupDeletePopup", &TfrmMain::btnDeletePopupClick},
        {"mnuDeleteMultiplePages", &TfrmMain::mnuDeleteMultiplePagesClick},
        {"btnContentsMoveUp", &TfrmMain::btnContentsMoveUpClick},
        {"btnContentsMoveDown", &TfrmMain::btnContentsMoveDownClick},
        {"btnContentsMoveLeft", &TfrmMain::btnContentsMoveLeftClick},
        {"btnContentsMoveRight", &TfrmMain::btnContentsMoveRightClick},
        {"mnuCheckforCircularReferences", &TfrmMain::mnuCheckforCircularReferencesClick},
        {"btnPopupToTopic", &TfrmMain::btnPopupToTopicClick},
        {"mnuConverttoaTopic", &TfrmMain::btnPopupToTopicClick},
        {"mnuPopConverttoaTopic", &TfrmMain::btnPopupToTopicClick},
        {"mnuContentsConvertTopicToPopup", &TfrmMain::btnTopicToPopupClick},
        {"popPConvertAllPopupsToTopics", &TfrmMain::popPConvertAllPopupsToTopicsClick},
        {"popConvertAllPopupsToTopics", &TfrmMain::popPConvertAllPopupsToTopicsClick},
        {"popPopupEditTitle", &TfrmMain::popPopupEditTitleClick},
        {"mnuInsertMerge", &TfrmMain::mnuInsertMergeClick},
        {"btnMakeHeadingEditable", &TfrmMain::btnMakeHeadingEditableClick},
        {"mnuResetHelpIDs", &TfrmMain::mnuResetHelpIDsClick},
    };
    for (const auto &command : commands) {
        // A plain copy: clang does not let a lambda capture a structured binding.
        const Handler handler = command.second;
        // A name that yields neither an action nor a button fails both casts below and is skipped
        // without a message, so a misspelt name shows up only as a control that does nothing.
        QObject *control = Control(QLatin1String(command.first));
        if (auto *action = qobject_cast<QAction *>(control))
            connect(action, &QAction::triggered, this, [this, handler, action] { (this->*handler)(action); });
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            connect(button, &QAbstractButton::clicked, this, [this, handler, button] { (this->*handler)(button); });
    }
    ConnectNoTopicsYetPanel();
    // The handler is installed only when none is set, so one assigned earlier stays in force.
    if (vtC && !vtC->OnDragDrop)
        vtC->OnDragDrop = [this](VirtualTree *tree, VirtualTree *source, const QMimeData *, const QPoint &point,
                                 DragEffect &, DropMode mode) {
            // Drops that come from another tree are ignored. A null source passes and is treated
            // as a move within this tree.
            if (source && source != tree)
                return;
            // The point is turned into an entry here. A drop on empty space that gives no entry
            // ends in vtCDragDrop, which returns on a null target.
            vtCDragDrop(tree, tree->GetNodeAt(point), mode);
        };
}

// Common last step of the four buttons and of drag and drop. It must run after MoveTo, because the
// new parent is read from the tree and then written to the database; called earlier it would store
// the old place.
void TfrmMain::FinishContentsMove(VirtualNode *node)
{
    vtC->ScrollIntoView(node);
    VirtualNode *parent = vtC->NodeParent(node);
    // A root entry is stored with ParentID 0, the value the integrity check also takes as the top
    // of a chain. An entry moved under the topic with ID 12 gets 12.
    const int parentId = parent ? TableIDOf(vtC, parent) : 0;
    if (parent)
        if (const TPageNodeData *p = vtC->GetNodeData<TPageNodeData>(parent))
            LogMessage(QStringLiteral("ID of Parent=") + QString::number(parentId) + QStringLiteral(", ParentTitle=") + p->Title);
    const int id = TableIDOf(vtC, node);
    // The condition leaves the row alone when the parent is unchanged, as in a move among
    // siblings. The NULL test is needed because in SQL a comparison of NULL with <> is never true,
    // so a row without a parent value would otherwise be missed.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET ParentID = :P WHERE ID = :I AND (ParentID IS NULL OR ParentID <> :P)"),
                   {{QStringLiteral("P"), parentId}, {QStringLiteral("I"), id}});
    LogMessage(QStringLiteral("ParentID Updated"));
    // The entry's new position decides which numbering runs: its level under a parent, or the root
    // entries when it has none.
    if (parent)
        ResequenceContentsCurrentLevel(node);
    else
        SequenceContentsRootNodes();
}

// Moves the focused entry one step up in display order, which may take it into or out of a
// heading. In the list A, A1 (child of A), B, moving B up puts it after A1 inside A, then before
// A1, then before A at the root.
void TfrmMain::btnContentsMoveUpClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("btnContentsMoveUpClick"));
        VirtualNode *node = vtC->FocusedNode();
        // The entry above in display order can be the previous sibling, the parent, or the last
        // entry deep inside the previous sibling. The first entry of the tree has none and stays
        // where it is.
        VirtualNode *target = node ? vtC->GetPrevious(node) : nullptr;
        if (!target)
            return;
        MovePagesCursorGuard cursor;
        // True when the entry above closes a deeper level. Going in after it makes the moved entry
        // the last child there; inserting before it would jump over that last place.
        const bool lastDeeper = vtC->GetNextSibling(target) == nullptr && vtC->GetNodeLevel(target) > vtC->GetNodeLevel(node);
        if (lastDeeper)
            vtC->MoveTo(node, target, AttachMode::InsertAfter);
        else
            vtC->MoveTo(node, target, AttachMode::InsertBefore);
        FinishContentsMove(node);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnContentsMoveUpClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Moves the focused entry one step down in display order, the counterpart of Move Up. With A
// followed by B, which holds B1, A becomes the first child of B, and on the next click goes after
// B1.
void TfrmMain::btnContentsMoveDownClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("btnContentsMoveDownClick"));
        MovePagesCursorGuard cursor;
        VirtualNode *node = vtC->FocusedNode();
        if (!node)
            return;
        // An entry with children moves past its own subtree: the entry after it in display
        // order would be its own first child, a target the tree refuses.
        VirtualNode *target = nullptr;
        // Takes the next sibling, or else that of the nearest ancestor that has one, which is the
        // first entry below the whole subtree.
        for (VirtualNode *n = node; n && !target; n = vtC->NodeParent(n))
            target = vtC->GetNextSibling(n);
        if (!vtC->HasChildren(node))
            target = vtC->GetNext(node);
        // Nothing lies below the entry or its subtree, so it keeps its place and its parent.
        if (!target)
            return;
        // A target with children is entered at the top, so the moved entry lands directly under
        // the heading's own line and not below all its children.
        if (vtC->HasChildren(target))
            vtC->MoveTo(node, target, AttachMode::AddChildFirst);
        else
            vtC->MoveTo(node, target, AttachMode::InsertAfter);
        FinishContentsMove(node);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnContentsMoveDownClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::btnContentsMoveLeftClick(QObject *)
{
    if (BO_SAVING || !vtC->FocusedNode())
        return;
    try {
        VirtualNode *node = vtC->FocusedNode();
        MovePagesCursorGuard cursor;
        const int level = vtC->GetNodeLevel(node);
        // Level 0 is the root, so there is no parent to leave. Past this point the parent exists.
        if (level == 0) {
            Info("IDS_MSG_CNT_ENTRY_CANNOT_MOVE_MORE_LEFT");
            return;
        }
        VirtualNode *parent = vtC->NodeParent(node);
        if (level == 1) {
            if (const TPageNodeData *p = vtC->GetNodeData<TPageNodeData>(parent))
                LogMessage(QStringLiteral("Root Node above us is: ") + p->Title);
            // From level 1 the entry comes to the root directly below its former parent.
            vtC->MoveTo(node, parent, AttachMode::InsertAfter);
        } else {
            // At level 2 or deeper the parent has a parent of its own, so this is not null.
            VirtualNode *grand = vtC->NodeParent(parent);
            // When the parent is the last child, the entry goes after it: G(P(X)) becomes G(P, X).
            // Otherwise it goes above the parent: G(P(X), Q) becomes G(X, P, Q).
            if (vtC->GetLastVisibleChild(grand) == parent || vtC->GetLastChild(grand) == parent)
                vtC->MoveTo(node, grand, AttachMode::AddChildLast);
            else
                vtC->MoveTo(node, parent, AttachMode::InsertBefore);
        }
        FinishContentsMove(node);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnContentsMoveLeftClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::btnContentsMoveRightClick(QObject *)
{
    if (BO_SAVING || !vtC->FocusedNode())
        return;
    try {
        VirtualNode *node = vtC->FocusedNode();
        // Moving right means becoming the last child of the sibling above: A, B becomes A(B). The
        // first entry of a level has no such sibling, so it can't go deeper.
        VirtualNode *previous = vtC->GetPreviousSibling(node);
        if (!previous) {
            Info("IDS_MSG_CNT_ENTRY_CANNOT_MOVE_MORE_RIGHT");
            return;
        }
        MovePagesCursorGuard cursor;
        vtC->MoveTo(node, previous, AttachMode::AddChildLast);
        FinishContentsMove(node);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnContentsMoveRightClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// The entry that moves is the focused one, not one taken from the drag data. Target and mode say
// only where it goes.
void TfrmMain::vtCDragDrop(VirtualTree *, VirtualNode *target, DropMode mode)
{
    try {
        VirtualNode *node = vtC->FocusedNode();
        if (!target || !node || target == node || mode == DropMode::Nowhere)
            return;
        // A drop into the entry's own subtree is refused before anything changes.
        for (VirtualNode *p = target; p; p = vtC->NodeParent(p))
            if (p == node)
                return;
        // Above and Below make the entry a sibling of the target, and OnNode makes it the target's
        // last child. Nowhere has already returned above and is listed so that the switch covers
        // each mode.
        switch (mode) {
        case DropMode::Above: vtC->MoveTo(node, target, AttachMode::InsertBefore); break;
        case DropMode::OnNode: vtC->MoveTo(node, target, AttachMode::AddChildLast); break;
        case DropMode::Below: vtC->MoveTo(node, target, AttachMode::InsertAfter); break;
        case DropMode::Nowhere: return;
        }
        if (const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node))
            LogMessage(QStringLiteral("FocusedNode ID: ") + QString::number(rec->TableID) + QStringLiteral(", Title: ") +
                       rec->Title);
        FinishContentsMove(node);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtCDragDrop exception: ") + QString::fromUtf8(e.what()));
    }
}

// Looks for rows whose parent is missing or whose chain of parents leads back to themselves, and
// offers to put each one in the root. The check works on the Topics table, not on the tree.
void TfrmMain::mnuCheckforCircularReferencesClick(QObject *)
{
    try {
        // Saving comes before the query, because the check reads the stored rows.
        SaveAll(this);
        MovePagesCursorGuard cursor;
        // Every row's parent, read once.
        QList<QPair<int, int>> rows;
        QHash<int, int> parentOf;
        QHash<int, QString> titleOf;
        {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(dm->db.Handle(), "SELECT ID, ParentID, Title FROM Topics ORDER BY ID", -1, &st, nullptr) !=
                SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(dm->db.Handle()));
            // SQLite returns 0 for a NULL integer column, so a row without a ParentID counts as a
            // root entry here. A NULL title becomes an empty string.
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int id = sqlite3_column_int(st, 0), parent = sqlite3_column_int(st, 1);
                rows << qMakePair(id, parent);
                parentOf.insert(id, parent);
                titleOf.insert(id, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))));
            }
            sqlite3_finalize(st);
        }
        int changes = 0;
        // The list gives the ID order in which questions are asked, which a hash would not keep.
        // The parent is taken from the map instead, since the map carries the repairs made during
        // this run.
        for (const auto &[id, ignored] : rows) {
            const int parent = parentOf.value(id);
            if (parent == 0)
                continue;
            bool offer = false;
            // The parent ID belongs to no row, so the entry has no place under any heading.
            if (!parentOf.contains(parent)) {
                LogMessage(QStringLiteral("Topic with ID:") + QString::number(parent) + QStringLiteral(" was not found"));
                offer = AskToRecover("IDS_MSG_ORPHANED_TOPIC",
                                     "An Orphaned Topic has been found, if you recover it, it will appear in the root of "
                                     "your Contents tree. Do you wish to recover [%s]?",
                                     titleOf.value(id));
            } else {
                // Follow the chain of parents; a row met twice before the top closes a cycle of
                // any length that this row is part of.
                QSet<int> seen{id};
                int at = parent;
                bool cycle = false;
                // The walk ends at the root or at an ID without a row. In the second case the
                // orphan further up is offered on its own turn, not here.
                while (at != 0 && parentOf.contains(at)) {
                    // This test must come before the one on seen, which holds id from the start;
                    // in the other order a cycle would end the walk unreported. A row that is its
                    // own parent is caught on the first pass.
                    if (at == id) {
                        cycle = true;
                        break;
                    }
                    // With 9 under 5, 5 under 7 and 7 under 5, the walk from 9 meets 5, 7 and 5
                    // again. Row 9 only hangs from the cycle, so it isn't offered, and without
                    // this test the loop would never end.
                    if (seen.contains(at))
                        break; // a cycle further up; its own rows are offered when reached
                    seen.insert(at);
                    at = parentOf.value(at);
                }
                if (cycle)
                    offer = AskToRecover("IDS_MSG_CIRCULAR_REF",
                                         "The following Topic is in a circular reference. [%s]. When recovered it will "
                                         "appear in the root of your Contents tree. Do you wish to recover it?",
                                         titleOf.value(id));
            }
            if (offer) {
                dm->db.Execute(QStringLiteral("UPDATE Topics SET ParentID = 0 WHERE ID = :I"), {{QStringLiteral("I"), id}});
                // The map must follow the database, or later rows would be judged by the old
                // parent. If 5 and 7 point at each other and 5 is recovered, the chain from 7 now
                // ends at the root and no second question comes; if 5 is declined, 7 is offered
                // too.
                parentOf[id] = 0;
                ++changes;
            }
        }
        // The updates went past this data set, so it is read again, but only while it is browsing
        // and not in the middle of an edit.
        if (dm->dsT.Active() && dm->dsT.State() == DataSetState::Browse)
            dm->dsT.Requery();
        WideMessageBox(QStringLiteral("IDS_INFORMATION"),
                       changes ? QStringLiteral("IDS_MSG_CIRCULAR_CHECKS_COMPLETED_CHANGES_MADE")
                               : QStringLiteral("IDS_MSG_CIRCULAR_CHECKS_COMPLETED"),
                       QString(), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuCheckforCircularReferencesClick exception: ") + QString::fromUtf8(e.what()));
        LogMessage(QStringLiteral("* Exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
