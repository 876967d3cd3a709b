// Renaming contents entries. The index follows the rename only where the page itself uses
// the old title: its own KeysTopics rows, and the keyword when no other page still uses it.

#include "mainwindow/qv_Main.h"
#include "common/qv_Log.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_ChangeTitle.h"
#include "pages/qv_PageCommandRows.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "mainwindow/settings/qv_MainProps.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

namespace qv {

int RenameEntryKeywords(const QString &cs, const QString &oldTitle, const QString &newTitle, int *newKeyId)
{
    // The page's own index rows named after its old title.
    const int own = dm->db.Execute(
        QStringLiteral("UPDATE KeysTopics SET Title = :N, Keyword = :N WHERE ContextString = :C AND Keyword = :O"),
        {{QStringLiteral("N"), newTitle}, {QStringLiteral("C"), cs}, {QStringLiteral("O"), oldTitle}});
    // The page's rows under its other keywords keep their keyword but name the page by its new
    // title, which the index tab lists under each keyword.
    dm->db.Execute(QStringLiteral("UPDATE KeysTopics SET Title = :N WHERE ContextString = :C AND Title = :O"),
                   {{QStringLiteral("N"), newTitle}, {QStringLiteral("C"), cs}, {QStringLiteral("O"), oldTitle}});
    // No index row of the page carried the old title: the index has nothing to follow.
    if (own == 0)
        return 0;
    const bool stillUsed =
        !PageCommandColumn(QStringLiteral("SELECT ContextString FROM KeysTopics WHERE Keyword = ?"), oldTitle).isEmpty();
    const QList<QVariant> oldKey = PageCommandColumn(QStringLiteral("SELECT ID FROM Keys WHERE Keyword = ?"), oldTitle);
    const QList<QVariant> newKey = PageCommandColumn(QStringLiteral("SELECT ID FROM Keys WHERE Keyword = ?"), newTitle);
    int renamed = 0;
    if (!oldKey.isEmpty() && !stillUsed && newKey.isEmpty()) {
        renamed = oldKey.first().toInt();
        dm->db.Execute(QStringLiteral("UPDATE Keys SET Keyword = :N WHERE ID = :I"),
                       {{QStringLiteral("N"), newTitle}, {QStringLiteral("I"), renamed}});
    } else if (newKey.isEmpty()) {
        dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, :N)"),
                       {{QStringLiteral("N"), newTitle}});
        if (newKeyId)
            *newKeyId = int(dm->db.LastInsertRowId());
    }
    return renamed;
}

void TfrmMain::EditContentsTitle(QChar typed, int caret)
{
    try {
        VirtualNode *node = vtC->FocusedNode();
        if (!node) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_CONTENTS_ENTRY"), QString(), MB_OK);
            return;
        }
        TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node);
        if (!rec)
            return;
        if (rec->ImageIndex == 55 || rec->ImageIndex == 57) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_REFERENCED_MSG"), QString(), MB_OK);
            return;
        }
        const int id = rec->TableID;
        // The row's title is the old one even when the node's record was not refreshed.
        QString oldTitle = PageCommandColumn(QStringLiteral("SELECT IFNULL(Title, '') FROM Topics WHERE ID = ") +
                                                 QString::number(id), QString()).value(0).toString();
        if (oldTitle.isEmpty())
            oldTitle = rec->Title;
        const int pageKind = rec->PageKind;
        TfrmChangeTitle dlg(this);
        if (!SaveAll(this))
            return;
        rec = nullptr; // saving may refill the tree; the node is found again by its ID
        dlg.CaretPosition = caret < 0 ? int(oldTitle.size()) : caret;
        dlg.labTitle->setText(LoadStrWDef(QStringLiteral("IDS_TITLE"), QStringLiteral("Edit Title")) + QLatin1Char(':'));
        dlg.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_EDIT_TITLE"), QStringLiteral("Edit Title")));
        dlg.fldTitle->setText(oldTitle);
        dlg.SetPageKind(pageKind);
        if (!typed.isNull())
            dlg.TypedText = QString(typed).toLower();
        if (ShowModal(dlg) != mrOk)
            return;
        const QString newTitle = dlg.fldTitle->text();
        if (newTitle.isEmpty() || newTitle == oldTitle)
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore { ~Restore() { QGuiApplication::restoreOverrideCursor(); } } restore;
        if (dlg.xbxUpdateNonscroll->isChecked() && id == I_V5_CURRENTLY_LOADED_TOPIC_ID) {
            MoveCursorToBOF(*rvNonscroll);
            if (rvNonscroll->SearchText(oldTitle, rvseoDown)) {
                rvNonscroll->InsertText(newTitle);
                rvNonscroll->SetModified(true);
                BO_RV_MODIFIED = true;
                // The author asked for this change with the new title: it is stored now,
                // not put to the author later as an edit of the page.
                SaveAll(Control(QStringLiteral("btnSaveProject")));
            }
        }
        const QString cs = PageCommandColumn(QStringLiteral("SELECT IFNULL(ContextString, '') FROM Topics WHERE ID = ") +
                                                 QString::number(id), QString()).value(0).toString();
        LogMessage(QStringLiteral("Updating Keywords tables"));
        int renamedKey = 0, addedKey = 0;
        dm->db.BeginTrans();
        try {
            if (dlg.xbxUpdateIndex->isChecked() && !cs.isEmpty())
                renamedKey = RenameEntryKeywords(cs, oldTitle, newTitle, &addedKey);
            dm->db.Execute(QStringLiteral("UPDATE Topics SET Title = :T WHERE ID = :I"),
                           {{QStringLiteral("T"), newTitle}, {QStringLiteral("I"), id}});
            dm->db.CommitTrans();
        } catch (...) {
            if (dm->db.InTransaction())
                dm->db.RollbackTrans();
            throw;
        }
        LogMessage(QStringLiteral("Keywords tables updated"));
        for (DataSet *ds : {&dm->dsT, &dm->dsK, &dm->dsKT, &dm->qT})
            if (ds->Active() && ds->State() == DataSetState::Browse) {
                // Not every one of these has an ID column (the page rows of a keyword have none).
                Field *key = ds->IsEmpty() ? nullptr : ds->FindField(u"ID");
                const int at = key ? key->AsInteger() : 0;
                ds->Requery();
                if (at)
                    ds->Locate(QStringLiteral("ID"), at);
            }
        if (VirtualNode *n = GetNodeWithID(vtC, id))
            if (TPageNodeData *r = vtC->GetNodeData<TPageNodeData>(n)) {
                vtC->BeginUpdate();
                r->Title = newTitle;
                vtC->EndUpdate();
                vtC->ClearSelection();
                vtC->SetSelected(n, true);
                vtC->SetFocusedNode(n);
            }
        if (frmMainPropsGeneral && frmMainPropsGeneral->fldPPTitle)
            frmMainPropsGeneral->fldPPTitle->setText(newTitle);
        if (renamedKey)
            if (VirtualNode *k = GetNodeWithID(vtI, renamedKey))
                if (TPageNodeData *kr = vtI->GetNodeData<TPageNodeData>(k))
                    kr->SecondText = kr->Title = newTitle;
        if (addedKey && vtI)
            if (TPageNodeData *kr = vtI->GetNodeData<TPageNodeData>(vtI->AddChild(nullptr))) {
                kr->SecondText = kr->Title = newTitle;
                kr->TableID = addedKey;
            }
        if (vtNav && vtNav->TotalCount() > 0)
            if (VirtualNode *nav = GetNodeWithID(vtNav, id))
                if (TPageNodeData *nr = vtNav->GetNodeData<TPageNodeData>(nav))
                    nr->Title = newTitle;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("EditContentsTitle exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
