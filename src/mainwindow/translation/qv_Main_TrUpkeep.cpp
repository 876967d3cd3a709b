// The languages of a translation and the upkeep of a language's database: the Language
// Manager behind the language button, Unload this Language, the four Enable Options boxes,
// Compact and Repair of the loaded language's database, Size of Pages, and Open Another
// Translation.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_CompactDatabase.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrAddAnotherProject.h"
#include "translation/qv_TrLanguageManager.h"
#include "translation/qv_TrPages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace qv {

namespace {


// The four Enable Options boxes: the section's tab, its status button and its switch.
struct TEnableOption {
    // Looked up by name through Control, so a box the window does not have is skipped rather than
    // treated as an error.
    const char *box;
    // A pointer to a member, not to a widget: the table is shared and constant, and the tab is
    // resolved against the window at the moment of use, when it may still be null.
    QWidget *TfrmMain::*tab;
    const char *button;
    // The number SetProjectProperty stores the switch under, with the text Yes or No as its value.
    int property;
};
// The position in this table is the number the rest of the code uses: the switch in
// ConnectTrUpkeep and the four xbxTrEnable handlers refer to the rows as 0 to 3. Reordering or
// inserting a row means changing those places with it.
const TEnableOption kEnableOptions[] = {{"xbxTrEnableV", &TfrmMain::tsTrV, "btnTrStatusV", 0},
                                        {"xbxTrEnableS", &TfrmMain::tsTrStrings, "btnTrStatusStrings", 1},
                                        {"xbxTrEnableW", &TfrmMain::tsTrWebsite, "btnTrStatusWeb", 2},
                                        {"xbxTrEnableD", &TfrmMain::tsTrDoc, "btnTrStatusDoc", 3}};

} // namespace

// Needs the actions, the controls and mnuFile to exist already. An action or box that is not found
// is passed over, but mnuFile is used unchecked. Run it once per window: a second run would
// connect the handlers again, and one click would then run each of them twice.
void TfrmMain::ConnectTrUpkeep()
{
    // The Language Manager is reached through this callback, which preselects the current language
    // and answers true only when the dialog closes with mrOk, so closing it any other way counts
    // as no choice.
    SetLanguageManager([this](const QString &current) {
        TfrmLanguageManager manager(Host(), this);
        manager.Preselection = current;
        return ShowModal(manager) == mrOk;
    });
    if (QAction *a = Action(QStringLiteral("mnuTrLanguageManager")))
        connect(a, &QAction::triggered, this, [this] { fldTrLanguageButtonClick(); });
    if (QAction *a = Action(QStringLiteral("mnuPopTrUnloadthisLanguage")))
        connect(a, &QAction::triggered, this, [this] { mnuPopTrUnloadthisLanguageClick(); });
    if (QAction *a = Action(QStringLiteral("mnuTrCompactandRepair")))
        connect(a, &QAction::triggered, this, [this] { mnuTrCompactandRepairClick(); });

    // Size of Pages (under the translation's Reports) stays hidden unless FormShow finds the
    // program's own project file beside it.
    if (QAction *a = Action(QStringLiteral("mnuTranslationSizeOfPages")))
        connect(a, &QAction::triggered, this, [this] { mnuTranslationSizeOfPagesClick(); });
    // Open Another Translation sits in the File menu before the exit.
    if (!Action(QStringLiteral("mnuOpenAnotherTranslation"))) {
        // Registering the action under its name is what makes the test above find it, so the menu
        // never gets a second copy.
        auto *a = new QAction(QStringLiteral("Open Another Translation"), mnuFile);
        Register(a, QStringLiteral("mnuOpenAnotherTranslation"));
        // Stays null when there is no exit command, and insertAction then appends the new item at
        // the end of the menu.
        QAction *before = nullptr;
        if (QAction *exit = Action(QStringLiteral("mnuFileExit"))) {
            const QList<QAction *> items = mnuFile->actions();
            const qsizetype at = items.indexOf(exit);
            // The new item goes above the separator that sets the exit apart. With Open,
            // separator, Exit, the exit is at 2 and the item before it is a separator, so the
            // result is Open, the new item, separator, Exit. The test for at > 0 also keeps
            // items.at from being asked for a negative index.
            before = at > 0 && items.at(at - 1)->isSeparator() ? items.at(at - 1) : exit;
        }
        mnuFile->insertAction(before, a);
        connect(a, &QAction::triggered, this, [this] { mnuOpenAnotherTranslationClick(); });
    }

    // The boxes start ticked, as every section's tab shows; a language load then sets them
    // from the switches, and only a change moves the tabs.
    for (const TEnableOption &o : kEnableOptions) {
        auto *box = qobject_cast<QCheckBox *>(Control(QLatin1String(o.box)));
        if (!box)
            continue;
        {
            // Ticking the box here is only its starting state, so it must not reach a listener as
            // a change.
            const QSignalBlocker quiet(box);
            box->setChecked(true);
        }
        // A press (mouse or key) before the change is the author's click; a change without
        // one is the load's.
        connect(box, &QAbstractButton::pressed, this, [this] { m_trEnableClick = true; });
        connect(box, &QAbstractButton::released, this, [this] { m_trEnableClick = false; });
        // The row's position in the table, captured by value because the loop variable is gone
        // when the signal comes. The third row gives 2, which leads to xbxTrEnableWClick and from
        // there to TrEnableOption(2).
        const int n = int(&o - kEnableOptions);
        connect(box, &QAbstractButton::toggled, this, [this, n] {
            switch (n) {
            case 0: xbxTrEnableVClick(); break;
            case 1: xbxTrEnableSClick(); break;
            case 2: xbxTrEnableWClick(); break;
            default: xbxTrEnableDClick(); break;
            }
        });
    }
}

// ---- Unload this Language -------------------------------------------------------------------

void TfrmMain::mnuPopTrUnloadthisLanguageClick()
{
    try {
        TranslationsEnabled = false;
        pcTranslations->setCurrentWidget(tsTrHelpText);
        pcTrContents->setCurrentWidget(tsTrContents);
        // Lowered only around the Clear, so that code testing the flag can tell a list being
        // emptied from one that is ready.
        BO_TR_TREES_READY = false;
        vtTrT->Clear();
        BO_TR_TREES_READY = true;
        // -1 stands for no current topic and no current popup, since the rows these numbers
        // pointed to are no longer shown.
        I_TR_CURRENT_TOPIC_ID = I_TR_CURRENT_POPUP_ID = -1;
        // An empty language is what the other commands test for: Compact and Repair and the XML
        // export from a menu both return at once on it.
        fldTrLanguage.clear();
        ClearTranslationEditors();
        fldTrTitle.clear();
        TrPages().ClearFields({QStringLiteral("TfrmMainTrIndex"), QStringLiteral("TfrmMainTrV")});
        for (QWidget *tab : {tsTrHelpText, tsTrIndex, tsTrV, tsTrGeneral, tsTrDoc, tsTrWebsite, tsTrStrings, tsTrStatus})
            if (tab)
                pcTranslations->setTabIcon(pcTranslations->indexOf(tab), imgTr.value(0));
        // The tabs go back to the icon at 0 first, and the whole tab control is then disabled, as
        // there is nothing left to edit.
        pcTranslations->setEnabled(false);
        // Must come before the save below, so that the save finds the last language already empty.
        SetProjectProperty(pp::LastTranslationLanguage, QString());
        btnSaveProjectClick();
        if (QAction *a = Action(QStringLiteral("mnuPopTrUnloadthisLanguage")))
            a->setVisible(false);
        // Comes last because the counts have to reflect the emptied topics list.
        RefreshPageCountCaptions();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuPopTrUnloadthisLanguageClick exception: ") + What(e));
        SiMain().LogError(QStringLiteral("* EXCEPT mnuPopTrUnloadthisLanguageClick: ") + What(e));
    }
}

// ---- Enable Options -------------------------------------------------------------------------

void TfrmMain::TrEnableOption(int n)
{
    // The number is not checked, so callers must pass 0 to 3.
    const TEnableOption &o = kEnableOptions[n];
    const QString name = QLatin1String(o.box);
    try {
        auto *box = qobject_cast<QCheckBox *>(Control(name));
        if (!box)
            return;
        // The toggled signal comes after the change, so this is the new state and not the one
        // before the click.
        const bool on = box->isChecked();
        LogMessage(name + QStringLiteral("=") + (on ? QStringLiteral("True") : QStringLiteral("False")));
        // Hiding a tab keeps it in the tab control, so indexOf still finds it when the box is
        // ticked again.
        if (QWidget *tab = this->*o.tab)
            pcTranslations->setTabVisible(pcTranslations->indexOf(tab), on);
        if (auto *button = qobject_cast<QWidget *>(Control(QLatin1String(o.button))))
            button->setVisible(on);
        SetProjectProperty(o.property, on ? QStringLiteral("Yes") : QStringLiteral("No"));
        // During a language load the boxes are set from code, the flag is false and the icons are
        // not worked out again for each box. Only a click by the author refreshes them here.
        if (m_trEnableClick)
            UpdateTrStatusIcons();
    } catch (const std::exception &e) {
        // The box name plus "Click" gives the handler's name, for example xbxTrEnableVClick.
        LogMessage(name + QStringLiteral("Click exception: ") + What(e));
    }
}

void TfrmMain::xbxTrEnableVClick()
{
    // Waiting events are handled first; TrEnableOption reads the box only afterwards and so uses
    // the state it has by then.
    ProcessMessages();
    TrEnableOption(0);
}
void TfrmMain::xbxTrEnableSClick() { TrEnableOption(1); }
void TfrmMain::xbxTrEnableWClick() { TrEnableOption(2); }
void TfrmMain::xbxTrEnableDClick() { TrEnableOption(3); }

// ---- Compact and Repair ---------------------------------------------------------------------

void TfrmMain::mnuTrCompactandRepairClick()
{
    // Nothing may be compacted while a page is being saved, without a loaded language or without
    // the data module.
    if (BO_SAVING_PAGE || fldTrLanguage.isEmpty() || !dm)
        return;
    LogMessage(QStringLiteral("mnuTrCompactandRepairClick"));
    // This copy and the flag below stand outside the try block because the exception handler needs
    // both to bring the language back.
    const QString language = fldTrLanguage;
    // True from the closing of the connection until the language is loaded again.
    bool disconnected = false;
    try {
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_COMPACT_REPAIR"), QStringLiteral("IDS_TRANSLATION"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        BusyCursor busy;
        // Saved while the sets are still open, so that pending edits are in the file before it is
        // compacted.
        btnSaveProjectClick();
        const QString file = dm->TranslationDatabaseFile(language);
        LogMessage(QStringLiteral("TranslationDatabase = ") + file);
        // Tested before anything is closed, so this return leaves the language loaded as it was.
        if (!QFileInfo::exists(file)) {
            MessageBox(QStringLiteral("The Translation database was not found: ") + file, QString());
            return;
        }
        LogMessage(QStringLiteral("dm.dsTrPre.DeleteRecords(arAll)"));
        // The set is closed while the SQL statement empties its table behind it, and reopened so
        // that it no longer shows the deleted rows. Doing this before the compaction means the new
        // file does not carry them.
        dm->dsTrPre.Close();
        dm->dbTr.Execute(QStringLiteral("DELETE * FROM TranslatedPreCompile"));
        dm->dsTrPre.Open();
        LogMessage(QStringLiteral("dsTrPre emptied"));

        // The sets are closed before the connection they read through, and the connection before
        // the file is replaced, since an open database cannot be swapped underneath its users.
        for (DataSet *d : {&dm->dsTrT, &dm->dsTrK, &dm->dsTrR, &dm->dsTrP, &dm->dsTrWeb, &dm->dsTrDoc, &dm->dsTrVar, &dm->dsTrStatus,
                           &dm->dsTrKT, &dm->dsTrSt, &dm->dsTrW, &dm->dsTrPre})
            d->Close();
        dm->dbTr.Close();
        disconnected = true;
        for (RichViewEdit *e : {rvTrScroll, rvTrNonscroll, rvTrOriginal, rvTrOriginalNonscroll})
            if (e)
                e->Clear();
        fldTrTitle.clear();
        fldRevisionT.clear();

        // Another author's copy of the rows would be overwritten by the old file's.
        if (dm->AnotherAuthorHasProjectOpen()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_IS_LOCKED"), QString(), MB_OK | MB_ICONWARNING);
            // The connection is already closed here, so even this early way out has to load the
            // language again. Should that throw, the flag is still true and the handler below
            // tries once more.
            dm->LoadTranslationLanguage(language);
            return;
        }
        TCompactHooks hooks;
        hooks.check = TrCompactCheck;
        hooks.replace = CompactReplace;
        hooks.log = [](const QString &line) { LogMessage(line); };
        const TCompactOutcome outcome = CompactDatabaseFile(file, CompactStem(file) + QStringLiteral(".Backup"), hooks);
        ProcessMessages();
        // The language comes back whatever happened: the original is still under its name.
        dm->LoadTranslationLanguage(language);
        // Lowered only after the load has returned, so an exception from the load itself still
        // counts as disconnected.
        disconnected = false;
        // A failed check has its own message with the reason. Any other failure is thrown below
        // and shown by the handler, which leaves the language alone because it has already been
        // reloaded.
        if (outcome.checkFailed) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_COMPACT_CHECK_FAILED"), outcome.why, MB_OK | MB_ICONWARNING);
            return;
        }
        if (!outcome.compacted)
            throw Exception(outcome.why);
        const QString what = LoadStrW(QStringLiteral("IDS_TRANSLATION"));
        // The last line is the space gained: 5000000 before and 3200000 after gives 1800000.
        const QStringList lines = {LoadStrWV(QStringLiteral("IDS_COMPACTED1"), what),
                                   LoadStrWV(QStringLiteral("IDS_COMPACTED2"), QString::number(outcome.oldSize)),
                                   LoadStrWV(QStringLiteral("IDS_COMPACTED3"), QString::number(outcome.newSize)),
                                   LoadStrWV(QStringLiteral("IDS_COMPACTED4"), QString::number(outcome.oldSize - outcome.newSize))};
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), lines.join(QChar(13)), QString(), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogMessage(QStringLiteral("mnuTrCompactandRepairClick exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), What(e), QString(), MB_OK | MB_ICONWARNING);
        // An exception during the compaction arrives with the flag set and the connection closed,
        // so the language is loaded here. One thrown before the closing or after the reload only
        // shows its message.
        if (disconnected && dm && !dm->dbTr.Connected())
            dm->LoadTranslationLanguage(language);
    }
}

// ---- Size of Pages --------------------------------------------------------------------------

void TfrmMain::mnuTranslationSizeOfPagesClick()
{
    try {
        if (!dm || !dm->dsTrT.Active())
            return;
        // Locate moves the current row of this set, and the field reads and the Edit and Post
        // below all work on that row. A node without a row in the table is passed over.
        DataSet &row = dm->dsTrT;
        TPropertyStore &doc = Props.rvTranslationPageProperties;
        for (PVirtualNode n = vtTrC->GetFirst(); n; n = vtTrC->GetNext(n)) {
            const TPageNodeData *rec = vtTrC->GetNodeData<TPageNodeData>(n);
            if (!rec || !row.Locate(QStringLiteral("ID"), rec->TableID))
                continue;
            LogMessage(QStringLiteral("Saving ") + row.FieldByName(u"TranslatedTitle").AsString());
            const QString memo = row.FieldByName(u"TranslationProperties").AsString();
            QString text = memo;
            // One trailing line break is removed before counting, so that it cannot pass for a
            // further item.
            if (text.endsWith(u"\r\n"))
                text.chop(2);
            else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
                text.chop(1);
            // Only an over-long list is rebuilt (101 lines, keeping 24 to 26).
            if (memo.isEmpty() || TPropertyStore::SplitItems(text).size() <= 102)
                continue;
            // Reached from 103 items upwards; 102 or fewer leave the row untouched. The text is
            // read into the property store and written out again from it, so the row receives the
            // store's own list in place of the long one.
            LoadTranslationPropertyText(doc, memo);
            row.Edit();
            row.FieldByName(u"TranslationProperties").SetAsString(TranslationPropertyText(doc));
            row.Post();
            // The store is the window's shared one, borrowed for the conversion, so its changes
            // must not be taken for an edit by the author.
            doc.SetModified(false);
        }
        // Appears after the whole list has been walked, also when no row needed rebuilding.
        MessageBox(QStringLiteral("Done"), QString());
    } catch (const std::exception &e) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), What(e), QString(), MB_OK | MB_ICONWARNING);
        LogMessage(QStringLiteral("mnuTranslationSizeOfPagesClick exception: ") + What(e));
    }
}

// ---- Open Another Translation ---------------------------------------------------------------

void TfrmMain::mnuOpenAnotherTranslationClick()
{
    try {
        FileDialogOptions options;
        // Labels and patterns alternate: the first choice shows both *.mdb and TrData.zip, the
        // second TrData.zip alone.
        options.filter = QStringLiteral("Translation Projects / TrData.zip|*.mdb;TrData.zip|TrData.zip");
        options.initialDir = Settings.CurrentProjectDataPath;
        QString chosen;
        if (!GetOpenFileName(options, chosen))
            return;
        // Cancelling has already returned silently above; this answers a dialog that was accepted
        // without a name.
        if (chosen.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Please select an existing Translation .mdb file or a TrData.zip file."),
                           QString(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const QFileInfo info(chosen);
        TfrmTrAddAnotherProject dialog(this);
        dialog.ProjectDataPath = Settings.CurrentProjectDataPath;
        // A TrData.zip carries a fixed name that says nothing about the project, so the field is
        // left empty for it in any letter case. A file such as French.mdb puts its own name there.
        dialog.fldProjectName->setText(info.fileName().compare(QStringLiteral("trdata.zip"), Qt::CaseInsensitive) == 0 ? QString()
                                                                                                                 : info.fileName());
        dialog.fldProjectDir->setText(QDir::toNativeSeparators(info.absolutePath()));
        // What becomes of the chosen file is not settled: the command only collects the choice.
        ShowModal(dialog);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuOpenAnotherTranslationClick exception: ") + What(e));
    }
}

} // namespace qv
