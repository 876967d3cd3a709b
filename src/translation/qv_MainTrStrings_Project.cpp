// The project half of the strings page: the project's strings, their text and notes, and the
// commands that add, edit and delete them.

#include "translation/qv_MainTrStrings.h"

#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_AddString.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {
// Keeps three things in step: the entries of the tree vtS, the rows behind them and the edit
// fields. Focusing an entry loads its row into the fields, and the change handler writes the
// fields back. LoadedStringID names the row the fields show, which prevents needless loading and
// saving into the wrong row. Reloading and deleting lower the list's ready flag while they alter
// the tree, then load the newly focused entry themselves. The add and edit commands save pending
// work before they open their dialog, which a hook can answer in place of the modal one.
int Show(TfrmMainTrStrings &page, TfrmAddString &dialog)
{
    return page.ShowAddString ? page.ShowAddString(dialog) : ShowModal(dialog);
}
} // namespace

// Returns early when LoadedStringID already matches the entry, so a caller that wants the same row
// read again must set it to -1 first, as ReloadProjectStrings does. S.Synch() has to succeed
// before the fields are read from S.Data().
void TfrmMainTrStrings::vtSFocusChanged(VirtualNode *node)
{
    try {
        if (!S.Ready() || !node || !vtS->FocusedNode())
            return;
        const TPageNodeData *rec = S.Record(node);
        if (!rec || rec->TableID == LoadedStringID || !S.Synch())
            return;
        DataSet &ds = *S.Data();
        LogMessage(QStringLiteral("vtSFocusChanged: Loading \"") + ds.FieldByName(u"StringID").AsString());
        LoadedStringID = ds.FieldByName(u"ID").AsInteger();
        fldStringID->setText(ds.FieldByName(u"StringID").AsString());
        fldString->setText(ds.FieldByName(u"String").AsString());
        LoadNotes(*rvNotes, ds.FieldByName(u"Notes").AsBytes());
        // Cleared after loading, because vtSChange goes by this flag and would otherwise write
        // notes back that nobody edited.
        rvNotes->SetModified(false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtSFocusChanged exception: ") + What(e));
    }
}

// Writes the fields back only where something changed: the text when it differs from the stored
// one, the notes when the editor is marked modified. A call for the entry that still has the focus
// saves nothing unless ForceStringSave is set, and the first call to get past that test uses the
// flag up.
void TfrmMainTrStrings::vtSChange(VirtualNode *node)
{
    try {
        if (!S.MaySave(false) || (!ForceStringSave && node == vtS->FocusedNode()))
            return;
        ForceStringSave = false;
        // Only the string whose text and notes the fields show is written from them.
        if (const TPageNodeData *rec = S.FocusedRecord(); !rec || rec->TableID != LoadedStringID)
            return;
        if (!S.Synch())
            return;
        DataSet &ds = *S.Data();
        LogMessage(QStringLiteral("vtSChange: Saving \"%1\"").arg(ds.FieldByName(u"StringID").AsString()));
        if (fldString->text() != ds.FieldByName(u"String").AsString()) {
            TTrListPage::EditRow(ds);
            ds.FieldByName(u"String").SetAsString(fldString->text());
            // The tree keeps its own copy of the text, so it is changed along with the row and no
            // reload is needed.
            S.UpdateFocused([this](TPageNodeData &r) { r.OriginalText = fldString->text(); });
            ds.Post();
        }
        if (rvNotes->Modified()) {
            // The order matters: images are saved while the editor still holds them, and unused
            // styles go before the document is streamed. The pictures are then taken out of the
            // stream, so the database gets the compressed notes without them.
            S.Host.SaveUnknownImages(*rvNotes);
            rvNotes->DeleteUnusedStyles(true, true, true);
            QByteArray rvf = rvNotes->SaveRVF();
            LogMessage(QStringLiteral("Ensuring we dont save images in db"));
            rvf = S.Host.WithoutPictures(*rvNotes, rvf);
            LogMessage(QStringLiteral("End of Ensuring we dont save images in db"));
            const QByteArray blob = CompressStream(rvf);
            // If the text was changed, the Post above ended that edit, so the notes need an edit
            // and a Post of their own.
            TTrListPage::EditRow(ds);
            ds.FieldByName(u"Notes").SetAsBytes(blob);
            ds.Post();
            // Reached only after a successful Post; if it throws, the notes stay marked as
            // modified and a later save can still pick them up.
            rvNotes->SetModified(false);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtSChange exception: ") + What(e));
        LogMessage(QStringLiteral("WARNING: vtSChange exception: ") + What(e));
    }
}

void TfrmMainTrStrings::ReloadProjectStrings(int focusID)
{
    bool &ready = S.Host.ListReady(TTrList::ProjectStrings);
    LoadedStringID = -1;
    // While this is false vtSFocusChanged returns at once, so the focus changes made below load
    // nothing. The explicit call after the flag is raised does the loading once.
    ready = false;
    S.Host.LoadList(TTrList::ProjectStrings);
    PVirtualNode target = nullptr;
    // With a focusID of 0 the loop ends before its first pass, and the first entry is taken below.
    for (PVirtualNode n = vtS->GetFirst(); n && focusID; n = vtS->GetNext(n))
        if (const TPageNodeData *rec = S.Record(n); rec && rec->TableID == focusID)
            target = n;
    if (!focusID)
        target = vtS->GetFirst();
    if (target) {
        vtS->ClearSelection();
        vtS->SetSelected(target, true);
        vtS->SetFocusedNode(target);
        vtS->ScrollIntoView(target);
    }
    ready = true;
    // Without this, vtSFocusChanged would skip an entry whose ID was already loaded, and the
    // fields would keep their old contents.
    LoadedStringID = -1;
    if (vtS->FocusedNode())
        vtSFocusChanged(vtS->FocusedNode());
    ShowProjectStringsCount();
}

// Posts the new row first, then rebuilds the list and focuses the entry with the new ID.
// Cancelling the dialog or leaving the StringID empty changes nothing.
void TfrmMainTrStrings::btnAddStringClick()
{
    try {
        Tdm *d = S.Host.DataModule();
        if (!d || S.Host.Data().fldTrLanguage.isEmpty())
            return;
        LogMessage(QStringLiteral("btnAddStringClick"));
        S.Host.SaveAll();
        DataSet &ds = d->dsStrings;
        if (Editing(ds))
            ds.Post();
        TfrmAddString dialog(vtS, &ds, S.Host.DialogParent());
        dialog.setWindowTitle(LoadStrW(QStringLiteral("IDS_ADD_STRING")));
        dialog.EditMode = false;
        dialog.btnHelp->hide();
        if (Show(*this, dialog) != QDialog::Accepted || dialog.fldStringID->text().isEmpty())
            return;
        const QString id = dialog.fldStringID->text();
        LogMessage(QStringLiteral("Adding StringID: ") + id);
        LogMessage(QStringLiteral("Adding: ") + id);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        int newID = 0;
        try {
            d->boAllowStringsInsert = true;
            LogMessage(QStringLiteral("Step1"));
            ds.SetSort(QStringLiteral("StringID"));
            LogMessage(QStringLiteral("Step2"));
            ds.Last();
            ds.Insert();
            LogMessage(QStringLiteral("Step3"));
            ds.FieldByName(u"StringID").SetAsString(id);
            ds.FieldByName(u"String").SetAsString(dialog.fldString->text());
            ds.Post();
            LogMessage(QStringLiteral("Step4"));
            // Read after the Post, from the stored row, so that ReloadProjectStrings can find its
            // entry in the rebuilt list.
            newID = ds.FieldByName(u"ID").AsInteger();
            ReloadProjectStrings(newID);
        } catch (...) {
            // Catching everything resets the flag and the cursor whatever was thrown; the rethrow
            // leaves the logging to the outer handler.
            d->boAllowStringsInsert = false;
            QApplication::restoreOverrideCursor();
            throw;
        }
        d->boAllowStringsInsert = false;
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddStringClick exception: ") + What(e));
    }
}

// Unlike adding, this keeps the list as it is: the row is posted, then the title and text of the
// focused entry are changed in place.
void TfrmMainTrStrings::btnEditStringClick()
{
    try {
        Tdm *d = S.Host.DataModule();
        if (!d || S.Host.Data().fldTrLanguage.isEmpty())
            return;
        LogMessage(QStringLiteral("btnAddStringClick"));
        S.Host.SaveAll();
        PVirtualNode node = vtS->FocusedNode();
        const TPageNodeData *rec = S.Record(node);
        if (!rec)
            return;
        const int rowID = rec->TableID;
        DataSet &ds = d->dsStrings;
        if (Editing(ds))
            ds.Post();
        TfrmAddString dialog(vtS, &ds, S.Host.DialogParent());
        dialog.setWindowTitle(LoadStrW(QStringLiteral("IDS_EDIT_STRING")));
        dialog.btnHelp->hide();
        dialog.EditMode = true;
        dialog.OldStringID = fldStringID->text();
        dialog.OldString = fldString->text();
        dialog.fldStringID->setText(dialog.OldStringID);
        dialog.fldString->setText(dialog.OldString);
        const int result = Show(*this, dialog);
        // The dialog was handed this dataset, so the cursor may have moved; the row is found again
        // by the ID noted earlier. This comes before the result is checked, so it also happens
        // after a cancel.
        if (!ds.Locate(QStringLiteral("ID"), rowID))
            return;
        const QString id = dialog.fldStringID->text(), text = dialog.fldString->text();
        if (result != QDialog::Accepted || id.isEmpty())
            return;
        LogMessage(QStringLiteral("Updating: ") + id);
        TTrListPage::EditRow(ds);
        ds.FieldByName(u"StringID").SetAsString(id);
        ds.FieldByName(u"String").SetAsString(text);
        ds.Post();
        if (TPageNodeData *r = S.Record(node)) {
            vtS->BeginUpdate();
            r->Title = id;
            r->OriginalText = text;
            vtS->EndUpdate();
        }
        // The fields now match the posted row, so the next vtSChange finds no difference in the
        // text to save.
        fldStringID->setText(id);
        fldString->setText(text);
        ShowProjectStringsCount();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnEditStringClick exception: ") + What(e));
    }
}

void TfrmMainTrStrings::btnDeleteStringClick()
{
    try {
        Tdm *d = S.Host.DataModule();
        if (!d || !d->dsStrings.Active() || d->dsStrings.IsEmpty())
            return;
        LogMessage(QStringLiteral("btnDeleteStringClick"));
        PVirtualNode node = vtS->FocusedNode();
        if (!node || !S.Synch())
            return;
        if (CheckBoxQuestions(QStringLiteral("Please Confirm"),
                              QStringLiteral("Are you sure you want to permanently delete this String?"),
                              QStringLiteral("DeleteString")) != 0)
            return;
        // Chosen while the entry still exists. In a list of A, B, C, deleting B moves the focus to
        // C, deleting C moves it to B, and deleting a sole entry leaves none.
        PVirtualNode next = vtS->GetNext(node);
        if (!next)
            next = vtS->GetPrevious(node);
        DataSet &ds = d->dsStrings;
        // Synchronised again because the question was open in between, and Delete removes
        // whichever row is current.
        if (!S.Synch())
            return;
        LogMessage(QStringLiteral("Deleting: ") + ds.FieldByName(u"StringID").AsString());
        ds.Delete();
        // The entry goes without its row being saved again.
        bool &ready = S.Host.ListReady(TTrList::ProjectStrings);
        ready = false;
        vtS->DeleteNode(node);
        // Has to be true again before the neighbour is loaded below, or vtSFocusChanged would
        // return without filling the fields.
        ready = true;
        LogMessage(QStringLiteral("vtS entry deleted"));
        if (next) {
            vtS->ClearSelection();
            vtS->SetSelected(next, true);
            vtS->SetFocusedNode(next);
            // Does nothing if setting the focus has already loaded the entry, since LoadedStringID
            // then matches.
            vtSFocusChanged(next);
        } else {
            // No row is left to show, so the fields are emptied, and the cleared modified flag
            // keeps the empty notes from counting as an edit.
            LoadedStringID = -1;
            fldStringID->clear();
            fldString->clear();
            rvNotes->Clear();
            rvNotes->Format();
            rvNotes->SetModified(false);
        }
        ShowProjectStringsCount();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteStringClick exception: ") + What(e));
    }
}

} // namespace qv
