// Revisions and Cascade Changes: the revisions dialog, the command that carries the
// original's changes into the loaded language as a revision (its options, the zip backup
// of the translation first, the translation project's properties), and the cascade lock of
// a translated topic or popup, which keeps its original text through a cascade.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/cascade/qv_Cascade.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_BackupName.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrCascadeVamo.h"
#include "translation/qv_TrPages.h"
#include "translation/qv_TrRevisions.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>

namespace qv {

namespace {

// Wires the revision and cascade commands and the two lock images to their handlers, and takes a
// cascade from its options dialog through backup, stored properties and revision row to the run
// and the reload of the language. The revisions dialog opens last, on the revision just used.
// Translation project properties and the ini section Translations carry the choices from one run
// to the next. The lock images take a path of their own: a click finds the row of the page shown,
// stores CascadeLock in it and redraws the images and the original's editors from that row.
QString TrCascadeIniFile() { return kxIni ? kxIni->IniFile : QString(); }
// A click on a lock image runs its handler.
class TClickFilter : public QObject {
public:
    // The watched widget is also the parent, so Qt deletes the filter together with it.
    TClickFilter(QObject *parent, std::function<void()> click) : QObject(parent), m_click(std::move(click)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the release of the left button counts as a click. It is consumed by returning true,
        // while presses and other buttons go on to the image as usual.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_click();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_click;
};

// All three channels hold the same value, so the number reads alike in red-first and blue-first
// order and can go straight into a style sheet.
constexpr int kReadOnlyTitleColor = 14540253; // $DDDDDD

} // namespace

void TfrmMain::ConnectTrCascade()
{
    if (QAction *a = Action(QStringLiteral("mnuRevisions")))
        connect(a, &QAction::triggered, this, [this] { mnuRevisionsClick(); });
    if (QAction *a = Action(QStringLiteral("mnuTrCascadeChanges")))
        connect(a, &QAction::triggered, this, [this] { mnuTrCascadeChangesClick(); });
    // The images are handled as plain widgets, which have no clicked signal, so an event filter
    // supplies one. Each image shows the present state and its click reverses it: the closed lock
    // unlocks, the open one locks.
    if (auto *w = qobject_cast<QWidget *>(Control(QStringLiteral("imgLocked"))))
        w->installEventFilter(new TClickFilter(w, [this] { imgLockedClick(); }));
    if (auto *w = qobject_cast<QWidget *>(Control(QStringLiteral("imgUnlocked"))))
        w->installEventFilter(new TClickFilter(w, [this] { imgUnlockedClick(); }));
}

void TfrmMain::mnuRevisionsClick()
{
    // While a page is being saved the command does nothing.
    if (BO_SAVING_PAGE)
        return;
    ShowTrRevisions(QString());
}

// Serves the menu command and the end of a cascade, which passes the revision it has just used. An
// exception is logged under mnuRevisionsClick for both callers.
void TfrmMain::ShowTrRevisions(const QString &preselect)
{
    try {
        if (!dm)
            return;
        TfrmTrRevisions dlg(dm->dsTrR, this);
        dlg.Preselect = preselect;
        dlg.ShowPreview = ShowTrRevisionsPreview;
        dlg.OnHelp = [this](int topic) { ShowProgramHelp(topic); };
        ShowModal(dlg);
        // Whatever the dialog's result, the control panel is pointed at the active editor again
        // once it has closed.
        RVAControlPanel1.SetDefaultControl(ActiveEditor);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuRevisionsClick exception: ") + What(e));
    }
}

// Writes the translation project's properties from memory into the current row of dsTr. With the
// dataset closed or at its end nothing is written, and a failure is only logged, so the caller
// gets no sign of either.
void TfrmMain::SaveTrPropjectProperties()
{
    try {
        DataSet &tr = dm->dsTr;
        if (!tr.Active() || tr.Eof())
            return;
        // The row may already be in edit mode. Edit is then skipped, and the Post below also
        // stores whatever else was pending in that row.
        if (!Editing(tr))
            tr.Edit();
        tr.FieldByName(u"Properties").SetAsBytes(Props.rvTrProperties.ToUtf16(true));
        tr.Post();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveTrPropjectProperties exception: ") + What(e));
    }
}

// Returns true only when the archive was made. Otherwise the reason is left in TrBackupError,
// which is cleared first so that the caller's question cannot quote an earlier failure.
bool TfrmMain::BackupTranslationNow()
{
    TrBackupError.clear();
    bool ok = false;
    BusyCursor cursor;
    ShowMessagePanel(LoadStrWDef(QStringLiteral("IDS_BACKING_UP"), QStringLiteral("Backing up...")));
    try {
        // Raised as an exception so that a missing project takes the same way out as a failed zip:
        // reason kept, both logs written, message panel hidden.
        if (!kxIni || kxIni->CurrentProjectDataPath.isEmpty() || !dm)
            throw Exception(QStringLiteral("No project is open"));
        TBackupZip zip(TBackupKind::QuickTranslation, kxIni->CurrentProjectDataPath);
        zip.Step = TrBackupStep;
        // A clock set in TrBackupClock replaces the system time, which makes the archive's name
        // predictable.
        const QDateTime when = TrBackupClock ? TrBackupClock() : QDateTime::currentDateTime();
        const QString archive =
            zip.QuickBackup(dm->dbTr.FileName(), TranslationBackupName(fldTrLanguage, BackupMomentText(when)), kxIni->DirTrSharedImages);
        LogMessage(QStringLiteral("Backup made: ") + archive);
        ok = true;
    } catch (const std::exception &e) {
        TrBackupError = What(e);
        LogMessage(QStringLiteral("BackupTranslationNow exception: ") + TrBackupError);
        WriteLogLine(QStringLiteral("EXCEPTION: BackupTranslationNow: ") + TrBackupError, 3);
    }
    HideMessagePanel();
    return ok;
}

// Apart from the project save at the start, nothing is stored until the dialog is accepted and the
// backup question is past. Properties, ini values and the revision row are then written before the
// run, so they are already in place if the run is refused.
void TfrmMain::mnuTrCascadeChangesClick()
{
    if (BO_SAVING_PAGE || fldTrLanguage.isEmpty() || !dm)
        return;
    // Copied once, so that the whole command works on one language although saving, dialogs and
    // message processing come in between.
    const QString language = fldTrLanguage;
    try {
        LogMessage(QStringLiteral("mnuTrCascadeChangesClick"));
        // Saving comes first, so that pending edits are in the database before it is backed up and
        // cascaded.
        btnSaveProjectClick(Action(QStringLiteral("mnuTrCascadeChanges")));

        TfrmTrCascadeVamo dlg(this);
        dlg.fldLanguage->setText(language);
        // Item 0 of cmbRevision is the entry for all revisions, which is no target for a cascade.
        // From All, R1, R2 the dialog gets R1 and R2.
        for (int i = 1; i < cmbRevision->count(); ++i)
            dlg.fldRevision->addItem(cmbRevision->itemText(i));
        QString last = ReadIniString(TrCascadeIniFile(), QStringLiteral("Translations"), QStringLiteral("LastRevision"),
                                     fldRevisionTEdit->count() > 0 ? fldRevisionTEdit->itemText(0) : QString());
        // The remembered revision may not exist in this language. The scan notes whether it does
        // and ends with the last row's name as the substitute: with R5 remembered and rows R1, R2,
        // R3, the dialog starts on R3.
        bool known = false;
        QString lastRow;
        if (dm->dsTrR.Active())
            for (dm->dsTrR.First(); !dm->dsTrR.Eof(); dm->dsTrR.Next()) {
                lastRow = dm->dsTrR.FieldByName(u"TrRevision").AsString();
                known = known || lastRow == last;
            }
        if (!known)
            last = lastRow;
        // An exact match keeps R1 from selecting R10. A name that is not in the list gives -1,
        // which selects nothing.
        dlg.fldRevision->setCurrentIndex(dlg.fldRevision->findText(last, Qt::MatchExactly));
        // Both update options default to 1, so they start ticked when the ini file has no entry; a
        // number other than 1 unticks them.
        dlg.xbxUpdateIcons->setChecked(ReadIniInteger(TrCascadeIniFile(), QStringLiteral("Translations"), QStringLiteral("UpdateIcons"), 1) == 1);
        dlg.xbxUpdateImages->setChecked(ReadIniInteger(TrCascadeIniFile(), QStringLiteral("Translations"), QStringLiteral("UpdateImages"), 1) == 1);
        // Only the word No unticks the backup; a property that was never set leaves it ticked.
        dlg.xbxBackup->setChecked(GetTrProjectProperty(24).trimmed() != QLatin1String("No"));
        DataSet languages(&dm->db);
        languages.SetCommandText(QStringLiteral("select TrLanguage from TranslatedProject"));
        languages.Open();
        for (languages.First(); !languages.Eof(); languages.Next())
            dlg.Translations << languages.FieldByName(u"TrLanguage").AsString();
        dlg.UseBaseProperty = GetTrProjectProperty(22);
        dlg.OtherTranslationProperty = GetTrProjectProperty(23);
        // Kept until the backup question is past, so that a No changes nothing.
        QString useBase, other;
        // The lambda writes into the two locals by reference, so the dialog may call it only while
        // they exist. If it is not called, both stay empty and are stored that way below.
        dlg.StoreProperties = [&](const QString &yes, const QString &translation) {
            useBase = yes;
            other = translation;
        };
        dlg.OnHelp = [this](int topic) { ShowProgramHelp(topic); };
        if (ShowModal(dlg) != mrOk)
            return;

        // The backup runs only when ticked, and the question appears only when it failed.
        // Answering anything but Yes ends the command with properties, ini file and revisions
        // untouched.
        if (dlg.xbxBackup->isChecked() && !BackupTranslationNow()) {
            const QString question = QStringLiteral("The backup of the translation could not be made:\n") + TrBackupError +
                                     QStringLiteral("\n\nDo you want to cascade the changes without a backup?");
            if (MessageBox(question, LoadStrW(QStringLiteral("IDS_WARNING")), MB_YESNO | MB_ICONWARNING) != IDYES)
                return;
        }
        // The setters come before the save, which writes all the properties to the row in one go.
        SetTrProjectProperty(22, useBase);
        SetTrProjectProperty(23, other);
        SaveTrPropjectProperties();

        // The two choices go to the ini file for the next dialog and into the members for this
        // session.
        const bool icons = dlg.xbxUpdateIcons->isChecked(), images = dlg.xbxUpdateImages->isChecked();
        WriteIniString(TrCascadeIniFile(), QStringLiteral("Translations"), QStringLiteral("UpdateIcons"), icons ? QStringLiteral("1") : QStringLiteral("0"));
        WriteIniString(TrCascadeIniFile(), QStringLiteral("Translations"), QStringLiteral("UpdateImages"), images ? QStringLiteral("1") : QStringLiteral("0"));
        UpdateIcons = icons;
        UpdateImages = images;
        LogMessage(QStringLiteral("BO_CASCADE_UPDATE_ICONS=") + (icons ? QStringLiteral("True") : QStringLiteral("False")));

        const QString revision = dlg.Revision();
        WriteIniString(TrCascadeIniFile(), QStringLiteral("Translations"), QStringLiteral("LastRevision"), revision);
        DataSet &revs = dm->dsTrR;
        // A revision used before keeps its row and only gets a new ModifiedDateTime. No name is
        // added, so the revision lists need no refresh in this branch.
        if (revs.Active() && revs.Locate(QStringLiteral("TrRevision"), revision)) {
            revs.Edit();
            revs.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
            revs.Post();
        } else {
            revs.Append();
            revs.FieldByName(u"TrLanguage").SetAsString(language);
            revs.FieldByName(u"Added").SetAsDateTime(QDateTime::currentDateTime());
            revs.FieldByName(u"TrRevision").SetAsString(revision);
            revs.Post();
            // A new name has to reach every revision list, so the names are read back from the
            // dataset and each box is refilled. In cmbRevision the entry for all goes in first,
            // which is what lets the dialog's loop above start at 1.
            QStringList names;
            for (revs.First(); !revs.Eof(); revs.Next())
                names << revs.FieldByName(u"TrRevision").AsString();
            cmbRevision->clear();
            cmbRevision->addItem(LoadStrWDef(QStringLiteral("IDS_ALL"), QStringLiteral("All")));
            cmbRevision->addItems(names);
            // Refilling the box would lose the revision shown for the current page, so its text is
            // put back afterwards.
            const QString shown = fldRevisionT;
            fldRevisionTEdit->clear();
            fldRevisionTEdit->addItems(names);
            fldRevisionTEdit->setEditText(shown);
            // The index page or its box may not exist; the refill is then skipped.
            if (TTrPage *index = TrPages().Find(QStringLiteral("TfrmMainTrIndex")))
                if (auto *box = qobject_cast<QComboBox *>(index->Control(QStringLiteral("fldRevisionK")))) {
                    box->clear();
                    box->addItems(names);
                }
            TrPages().AssignRevisionComboItems(names);
        }
        LogMessage(QStringLiteral("Updated Revision database: ") + revision);

        // Read back from the stored properties. Anything but No, an empty value included, means
        // yes.
        const bool base = GetTrProjectProperty(22).trimmed() != QLatin1String("No");
        const QString otherLanguage = GetTrProjectProperty(23).trimmed();
        if (BO_SPLIT_TR) {
            TCascade cascade(*dm);
            // A refused or rolled-back run has told the author why; the language stays as it was.
            if (!cascade.CascadeTrChangesSPLIT(language, revision, otherLanguage, base, QString()))
                return;
        }
        ProcessMessages();
        {
            // The block ends the busy cursor before the revisions dialog opens and waits for the
            // user.
            BusyCursor cursor;
            dm->LoadTranslationLanguage(language);
        }
        ShowTrRevisions(revision);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrCascadeChangesClick exception: ") + What(e));
    }
}

// Shows a row's lock without changing the row. An own page that is locked gets the closed image
// and an editable original; an own page that is not locked gets the open image and a read-only
// original. A page with ReferencedProject 3 gets neither image and stays read-only, even if its
// CascadeLock is set.
void TfrmMain::ShowCascadeLock(DataSet &row)
{
    try {
        auto *locked = qobject_cast<QWidget *>(Control(QStringLiteral("imgLocked")));
        auto *unlocked = qobject_cast<QWidget *>(Control(QStringLiteral("imgUnlocked")));
        // FindField allows for a row without these fields: no ReferencedProject counts as an own
        // page, no CascadeLock as unlocked.
        const Field *ref = row.FindField(u"ReferencedProject");
        const Field *lock = row.FindField(u"CascadeLock");
        // Pages taken from another project are that project's to cascade.
        const bool own = !ref || ref->AsInteger() <= 0;
        const bool isLocked = own && lock && lock->AsBoolean();
        if (locked)
            locked->setVisible(own && isLocked);
        if (unlocked)
            unlocked->setVisible(own && !isLocked);
        // The original can be edited only under the lock, because without it a cascade may replace
        // the text.
        fldTrTitleOriginal->setReadOnly(!isLocked);
        // The hex text is not padded with zeros. The constant gives the six digits dddddd, but a
        // colour below 0x100000 would come out too short for the style sheet.
        fldTrTitleOriginal->setStyleSheet(isLocked ? QStringLiteral("QLineEdit { background: white; }")
                                                   : QStringLiteral("QLineEdit { background: #%1; }")
                                                         .arg(QString::number(kReadOnlyTitleColor & 0xFFFFFF, 16)));
        fldTrTitleOriginal->setProperty("Color", isLocked ? 0xFFFFFF : kReadOnlyTitleColor);
        rvTrOriginalNonscroll->setReadOnly(!isLocked);
        rvTrOriginal->setReadOnly(!isLocked);
        for (const char *name : {"popTrOrigPasteNS", "popTrOrigPaste"})
            if (QAction *a = Action(QLatin1String(name)))
                a->setVisible(isLocked);
    } catch (const std::exception &e) {
        // Only the lock's look; the stored lock is as it was.
        LogErrorLine(QStringLiteral("TfrmMain.ShowCascadeLock"), What(e));
    }
}

namespace {

// The row of the translated page shown: a topic of the visible topic list, else a popup.
DataSet *ShownTrPageRow(TfrmMain &f, VirtualTree *list)
{
    // Null means that no stored page can be tied to the focused node; the caller then leaves
    // everything as it is.
    if (!dm || !list || !list->FocusedNode())
        return nullptr;
    const TPageNodeData *rec = list->GetNodeData<TPageNodeData>(list->FocusedNode());
    // Popups and topics are kept in separate datasets, so the node's TableID has to be looked up
    // in the one that belongs to its list.
    DataSet &ds = list == f.vtTrP ? dm->dsTrP : dm->dsTrT;
    if (!rec || !ds.Active())
        return nullptr;
    // When the dataset already stands on the page there is no Locate, which leaves its position
    // and any open edit alone.
    if (ds.FieldByName(u"ID").AsInteger() != rec->TableID && !ds.Locate(QStringLiteral("ID"), rec->TableID))
        return nullptr;
    return &ds;
}

} // namespace

// Stores the lock and then redraws from the row itself, so that the images show what was posted
// and not merely what was asked for.
static void SetCascadeLock(TfrmMain &f, bool lock)
{
    if (f.fldTrLanguage.isEmpty())
        return;
    // Declared outside the try so that the handler below can still cancel the edit and redraw.
    DataSet *row = nullptr;
    try {
        // The visible tabs decide which list is meant: on the contents tab vtTrT or vtTrC, on any
        // other tab the popup list vtTrP.
        VirtualTree *list = f.pcTrContents->currentWidget() == f.tsTrContents
                                ? (f.pcTrC->currentWidget() == f.tsTrNav ? f.vtTrT : f.vtTrC)
                                : f.vtTrP;
        row = ShownTrPageRow(f, list);
        if (!row)
            return;
        if (!Editing(*row))
            row->Edit();
        row->FieldByName(u"CascadeLock").SetAsBoolean(lock);
        row->Post();
        f.ShowCascadeLock(*row);
    } catch (const std::exception &e) {
        // A lock that was not stored must not look taken.
        LogErrorLine(QStringLiteral("SetCascadeLock"), What(e));
        // Cancelling drops the unsaved value before the redraw reads the row. This has its own try
        // because the dataset may fail again, and the user must still get the message below.
        try {
            if (row && Editing(*row))
                row->Cancel();
            if (row)
                f.ShowCascadeLock(*row);
        } catch (const std::exception &cleanup) {
            LogErrorLine(QStringLiteral("SetCascadeLock cleanup"), What(cleanup));
        }
        MessageBox(LoadStrWExV(QStringLiteral("IDS_CASCADE_LOCK_NOT_SAVED"), QStringLiteral("\"%1\"").arg(f.fldTrTitleOriginal->text()),
                               QStringLiteral("The cascade lock of the page %s could not be saved. The page keeps its lock as it was; try again.")) +
                       QStringLiteral("\n\n") + What(e),
                   LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
    }
}

void TfrmMain::imgUnlockedClick() { SetCascadeLock(*this, true); }

void TfrmMain::imgLockedClick() { SetCascadeLock(*this, false); }

} // namespace qv
