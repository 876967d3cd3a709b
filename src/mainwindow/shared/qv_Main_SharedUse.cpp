// Shared use of one project by several authors in the window: the shared state and the page
// lock in the status bar, read-only pages that another author holds, and the project's own
// row, which Save All writes only with what this author changed, merged with what others
// stored meanwhile.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/database/DatabaseError.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace qv {

void TfrmMain::SharedStatusChanged()
{
    if (statusShared) {
        statusShared->setText(statusSharedCaption);
        statusShared->setVisible(statusSharedVisible);
    }
    if (statusEditConflict) {
        statusEditConflict->setText(statusEditConflictCaption);
        statusEditConflict->setVisible(statusEditConflictVisible);
    }
    // The logon switches the timer on; every tick repeats it, so that a slot freed by
    // Clear All Locks is taken back and the count of authors stays current.
    if (timMultiUser && timMultiUserEnabled != timMultiUser->isActive()) {
        if (timMultiUserEnabled)
            timMultiUser->start();
        else
            timMultiUser->stop();
    }
}

bool TfrmMain::TakePageLock(bool isTopic)
{
    if (!dm)
        return true;
    const bool mayEdit = dm->MultiUserCanWeEditThisPage(isTopic);
    if (QAction *a = Action(QStringLiteral("mnuClearAllLocks")))
        a->setVisible(!mayEdit);
    if (!mayEdit)
        NoticeText = statusEditConflictCaption;
    return mayEdit;
}

namespace {

struct RowMerge {
    QList<int> Theirs;     // property items taken from another author
    QList<int> Conflicts;  // items both changed; this author's value was stored
    bool NameTaken = false;
};

// Writes the row's Properties (and, with `name`, its Project column) only where this author
// changed them since `stored` was read, over the row as it is now: another author's changes
// to other items are taken into `store`. When another author writes the row between the read
// and the write, the row check refuses it and the merge runs again on the newer row.
RowMerge SavePropertiesRow(DataSet &ds, TPropertyStore &store, QStringList &stored, QString *name = nullptr,
                           QString *storedName = nullptr)
{
    RowMerge result;
    if (!ds.Active() || ds.IsEmpty())
        return result;
    for (int attempt = 1;; ++attempt) {
        ds.Refresh();
        TPropertyStore theirs;
        theirs.LoadFromUtf16(ds.FieldByName(u"Properties").AsBytes());
        const TPropertyStore::Merge m = TPropertyStore::MergeItems(stored, store.Items(), theirs.Items());
        for (int n : m.Theirs)
            if (!result.Theirs.contains(n))
                result.Theirs << n;
        result.Conflicts = m.Conflicts;
        store.SetItems(m.Items);
        bool nameOurs = false;
        QString theirName;
        if (name) {
            theirName = ds.FieldByName(u"Project").AsString();
            nameOurs = *name != *storedName && *name != theirName;
            if (*name == *storedName && theirName != *storedName) {
                *name = theirName;
                result.NameTaken = true;
            }
        }
        if (m.Ours.isEmpty() && !nameOurs) {
            stored = theirs.Items();
            if (name)
                *storedName = theirName;
            store.SetModified(false);
            return result;
        }
        try {
            ds.Edit();
            if (!m.Ours.isEmpty())
                ds.FieldByName(u"Properties").SetAsBytes(store.ToUtf16(true));
            if (nameOurs)
                ds.FieldByName(u"Project").SetAsString(*name);
            ds.Post();
        } catch (const RowChangedError &) {
            if (ds.Active() && Editing(ds))
                ds.Cancel();
            if (attempt >= 5)
                throw;
            continue;
        } catch (...) {
            if (ds.Active() && Editing(ds))
                ds.Cancel();
            throw;
        }
        stored = store.Items();
        if (name)
            *storedName = *name;
        store.SetModified(false);
        return result;
    }
}

QString ItemNumbers(const QList<int> &numbers)
{
    QStringList out;
    for (int n : numbers)
        out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

} // namespace

bool TfrmMain::SaveProjectRows()
{
    if (!dm)
        return true;
    // An author without a slot may read the project but changes nothing of it (the logon
    // told them so).
    if (!dm->HasAuthorSlot()) {
        if (Props.rvProperties.Modified())
            LogMessage(QStringLiteral("Shared use: no slot, the project settings are not written"));
        return true;
    }
    bool ok = true;
    QString mergedText;
    try {
        QString name = fldProject;
        const RowMerge m = SavePropertiesRow(dm->ds, Props.rvProperties, Props.StoredProjectItems, &name,
                                             &Props.StoredProjectName);
        if (m.NameTaken) {
            fldProject = name;
            Caption = dm->OriginalCaption() + QStringLiteral(" [") + fldProject + QLatin1Char(']');
            setWindowTitle(Caption);
        }
        if (!m.Theirs.isEmpty() || m.NameTaken) {
            fldFilename = GetProjectProperty(pp::OutputFileName);
            fldHelpTitle = GetProjectProperty(pp::HelpTitle);
            ShowProjectFields();
            LogMessage(QStringLiteral("Shared use: project settings changed by another author were taken in (items %1)")
                           .arg(ItemNumbers(m.Theirs)));
            mergedText = LoadStrWDef(QStringLiteral("IDS_MULTI_USER_PROJECT_MERGED"),
                                     QStringLiteral("Another author's changes to the project settings were taken in; "
                                                    "yours were kept."));
        }
        if (!m.Conflicts.isEmpty())
            LogMessage(QStringLiteral("Shared use: project settings changed by both authors, this author's kept (items %1)")
                           .arg(ItemNumbers(m.Conflicts)));
    } catch (const std::exception &e) {
        ok = false;
        SiMain().LogError(QStringLiteral("Save Project row exception: ") + What(e));
        TellSaveFailure(LoadStrWExV(QStringLiteral("IDS_PROJECT_SETTINGS_NOT_SAVED"), ReasonOf(e),
                                    QStringLiteral("The project's settings could not be saved: %s. They are kept in this "
                                                   "window, and the next Save All tries again.")));
    }
    if (!fldTrLanguage.isEmpty()) {
        try {
            const RowMerge m = SavePropertiesRow(dm->dsTr, Props.rvTrProperties, Props.StoredTrProjectItems);
            if (!m.Theirs.isEmpty())
                LogMessage(QStringLiteral("Shared use: translation settings changed by another author were taken in (items %1)")
                               .arg(ItemNumbers(m.Theirs)));
        } catch (const std::exception &e) {
            ok = false;
            SiMain().LogError(QStringLiteral("Save TrProperties exception: ") + What(e));
            // No box of its own, but a command that copies the project must not drop them.
            if (LastSaveFailure.isEmpty())
                LastSaveFailure = LoadStrWExV(QStringLiteral("IDS_TR_SETTINGS_NOT_SAVED"), ReasonOf(e),
                                              QStringLiteral("The translation's settings could not be saved: %s. They are kept "
                                                             "in this window, and the next Save All tries again."));
        }
    }
    if (!mergedText.isEmpty() && labStatus)
        labStatus->setText(mergedText);
    return ok;
}

} // namespace qv
