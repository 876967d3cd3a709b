// The commands beside a translated page: copying the original into the translation, copy
// and paste in the original views, refreshing a page taken from a registered project and
// editing its original in a second program instance, restore points of the translated
// page, the page's output exclusions and its "do not send" mark, the translation's compiled
// outputs and error logs, Export to Translator and the regional settings command.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "mainwindow/qv_CommandForms.h"
#include "mainwindow/qv_OutputFiles.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "pages/qv_RestorePoints.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>

namespace qv {

namespace {

// Gives an empty path while kxIni is null, so the ini reads and writes below need no null check of
// their own.
QString TrPageCommandsIniFile() { return kxIni ? kxIni->IniFile : QString(); }
// True in both states that accept field writes. The handlers call Edit() only when this is false,
// so a row already being edited or inserted is not put into edit a second time.
bool TrPageCommandsEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

// Ties one check box to the two places its state is kept: the field of the page's row and the flag
// in the tree node's record. The member pointer lets the single handler TrExclusionClick write
// whichever flag the entry names.
struct TExclusion {
    const char *box;
    const char16_t *field;
    bool TPageNodeData::*flag;
};
// The click connections hold references to these entries, so the table must live as long as the
// form; as a namespace constant it does. A box is found by its exact object name, and xbxWxWidgets
// is the one without "Tr". A new row here is enough to have its box connected and stored.
const TExclusion kExclusions[] = {
    {"xbxTrHtmlHelp", u"ExcludeHtmlHelp", &TPageNodeData::ExcludeHtmlHelp},
    {"xbxTrWinHelp", u"ExcludeWinHelp", &TPageNodeData::ExcludeWinHelp},
    {"xbxTrWebsiteHelp", u"ExcludeWebsiteHelp", &TPageNodeData::ExcludeWebsiteHelp},
    {"xbxTrPrintableDoc", u"ExcludePrintable", &TPageNodeData::ExcludePrintable},
    {"xbxTrRtf", u"ExcludeRTF", &TPageNodeData::ExcludeRTF},
    {"xbxTrPDF", u"ExcludePDF", &TPageNodeData::ExcludePDF},
    {"xbxTrPocketPC", u"ExcludePocketPC", &TPageNodeData::ExcludePocketPC},
    {"xbxWxWidgets", u"ExcludeWxWidgets", &TPageNodeData::ExcludeWxWidgets},
};

// The Display submenu's items and the outputs they open.
struct TDisplayItem {
    const char *item;
    TOutputFile output;
};
// Used only to show or hide the items in mnuTrDisplayClick. What an item does when chosen is
// connected separately in ConnectTrPageCommands, so a new output needs an entry in both places.
const TDisplayItem kDisplayItems[] = {
    {"mnuTrDisplayHLP", TOutputFile::TrWinHelp},      {"mnuTrDisplayCHM", TOutputFile::TrHtmlHelp},
    {"mnuTrDisplayWebHelp", TOutputFile::TrWebsite},  {"mnuTrDisplayPrintableDoc", TOutputFile::TrPrintableDoc},
    {"mnuTrDisplayRTF", TOutputFile::TrRtf},          {"mnuTrDisplayPDF", TOutputFile::TrPdf},
    {"mnuTrDisplayPocketPCHelp", TOutputFile::TrPocketPC}, {"mnuTrDisplaywxWidgetsHelp", TOutputFile::TrWxWidgets},
};

} // namespace

// Finds the widgets, actions and menus by name and skips any that is absent, without a message.
// Must run once per form: each call adds new connections, so a second run would make every click
// act twice.
void TfrmMain::ConnectTrPageCommands()
{
    // Tries the name as a button first and as an action after that, so buttons and menu items can
    // share one list of names. Passing this as the context ends the connections when the form is
    // destroyed.
    const auto on = [this](const char *name, const std::function<void()> &handler) {
        QObject *c = Control(QLatin1String(name));
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            connect(b, &QAbstractButton::clicked, this, handler);
        else if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    on("btnCopyOriginalToTr", [this] { btnCopyOriginalToTrClick(); });
    // The two original views have a context menu each but share the handlers. The view is passed
    // as the argument and read from the form at the moment of the click.
    on("popTrOrigCopy", [this] { popTrOrigCopyClick(rvTrOriginal); });
    on("popTrOrigPaste", [this] { popTrOrigPasteClick(rvTrOriginal); });
    on("popTrOrigCopyNS", [this] { popTrOrigCopyClick(rvTrOriginalNonscroll); });
    on("popTrOrigPasteNS", [this] { popTrOrigPasteClick(rvTrOriginalNonscroll); });
    on("btnRefresh", [this] { btnRefreshClick(); });
    on("btnEditOriginal", [this] { btnEditOriginalClick(); });
    on("mnuTrPopRestoretoanearlierPoint", [this] { mnuTrPopRestoretoanearlierPointClick(); });
    on("mnuTrDisplayCHM", [this] { mnuTrDisplayOutputClick(TOutputFile::TrHtmlHelp); });
    on("mnuTrDisplayHLP", [this] { mnuTrDisplayOutputClick(TOutputFile::TrWinHelp); });
    on("mnuTrDisplayWebHelp", [this] { mnuTrDisplayOutputClick(TOutputFile::TrWebsite); });
    on("mnuTrDisplayRTF", [this] { mnuTrDisplayOutputClick(TOutputFile::TrRtf); });
    on("mnuTrDisplayPDF", [this] { mnuTrDisplayOutputClick(TOutputFile::TrPdf); });
    // The printable document goes through ShowPrintableDocument with the translated header and
    // footer fields, not through mnuTrDisplayOutputClick. dm is tested at the click, since it may
    // be null when the connection is made.
    on("mnuTrDisplayPrintableDoc", [this] {
        if (dm)
            ShowPrintableDocument(TOutputFile::TrPrintableDoc, dm->dsTrDoc, u"HeaderTranslated", u"FooterTranslated", "F8AN8",
                                  "F8AN9", QStringLiteral("mnuTrDisplayPrintableDocClick"));
    });
    on("mnuTrViewHtmlHelpErrorLog", [this] { mnuTrViewErrorLogItemClick(TOutputFile::TrHtmlHelpErrorLog); });
    on("mnuTrViewWinHelpErrorLog", [this] { mnuTrViewErrorLogItemClick(TOutputFile::TrWinHelpErrorLog); });
    on("mnuTrExport", [this] { mnuTrExportClick(); });
    on("mnuTrWindowsRegionalandLanguageOptions", [this] { mnuTrWindowsRegionalandLanguageOptionsClick(); });
    // The visibility of the items is worked out each time the submenu opens, so an output compiled
    // or deleted since the last time is taken into account.
    if (auto *display = qobject_cast<QMenu *>(Control(QStringLiteral("mnuTrDisplay"))))
        connect(display, &QMenu::aboutToShow, this, [this] { mnuTrDisplayClick(); });
    if (auto *logs = qobject_cast<QMenu *>(Control(QStringLiteral("mnuTrViewErrorLog"))))
        connect(logs, &QMenu::aboutToShow, this, [this] { mnuTrViewErrorLogClick(); });
    // Only a click of the author's writes: filling the boxes during a load emits no click.
    for (const TExclusion &x : kExclusions)
        if (auto *box = qobject_cast<QCheckBox *>(Control(QLatin1String(x.box))))
            connect(box, &QCheckBox::clicked, this, [this, &x] { TrExclusionClick(x.box); });
    if (auto *box = qobject_cast<QCheckBox *>(Control(QStringLiteral("xbxTrDoNotSend"))))
        connect(box, &QCheckBox::clicked, this, [this] { xbxDoNotSendToTranslatorClick(); });
    // Without the custom policy the view would not emit customContextMenuRequested. The signal
    // gives a position relative to the widget, while popup() needs a screen position, hence the
    // mapping. When the menu is null the view keeps its default policy.
    if (popTrOrig) {
        rvTrOriginal->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(rvTrOriginal, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { popTrOrig->popup(rvTrOriginal->mapToGlobal(p)); });
    }
    if (popTrOrigNS) {
        rvTrOriginalNonscroll->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(rvTrOriginalNonscroll, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { popTrOrigNS->popup(rvTrOriginalNonscroll->mapToGlobal(p)); });
    }
}

// Replaces the translation in the editors only. Nothing is written to the row here; the modified
// marks set below record that the text has changed.
void TfrmMain::btnCopyOriginalToTrClick()
{
    try {
        if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_MSG_CONFIRM_ORIGINAL_TO_TRANSLATION"), QString(),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // Any tab other than tsTrPopups is handled as a topic.
        const bool popup = pcTrContents->currentWidget() == tsTrPopups;
        struct Pair {
            RichViewEdit *from, *to;
            const char *code;
        };
        // A popup has a single text, so it gives one pair. A topic gives two, the scrolling and
        // the nonscrolling part. The code serves only to tell the pairs apart in the log.
        QList<Pair> pairs;
        if (popup)
            pairs << Pair{rvTrOriginal, rvTrScroll, "F8AN5"};
        else
            pairs << Pair{rvTrOriginal, rvTrScroll, "F8AN6"} << Pair{rvTrOriginalNonscroll, rvTrNonscroll, "F8AN7"};
        for (const Pair &p : pairs) {
            const QByteArray rvf = p.from->SaveRVF();
            // The translation is emptied first so that the original replaces it and is not added
            // to it.
            p.to->Clear();
            p.to->verticalScrollBar()->setValue(0);
            bool inserted = false;
            // Each pair has its own handler, so a failure with the first text does not keep the
            // second from being copied. The editor is cleared again on failure so that no partly
            // inserted text stays behind.
            try {
                // An empty original counts as success without calling the insert, which leaves the
                // translation empty too. A false result is turned into an exception so that both
                // kinds of failure take the same way out.
                inserted = rvf.isEmpty() || p.to->InsertRVFFromStream(rvf);
                if (!inserted)
                    throw Exception(QStringLiteral("the translation editor refused the text"));
            } catch (const std::exception &e) {
                p.to->Clear();
                LogMessage(QStringLiteral("Compile InsertRVFFromStreamEd %1 exception: ").arg(QLatin1String(p.code)) + What(e));
                WriteLogLine(QStringLiteral("* EXCEPT Compile InsertRVFFromStreamEd %1: ").arg(QLatin1String(p.code)) + What(e), 3);
            }
            // The layout is rebuilt after the content has changed, and also after a failed insert,
            // when the editor is empty.
            p.to->Format();
            // The original's links and controls are the translation's now: protected alike.
            ProtectEditor(p.to);
            p.to->verticalScrollBar()->setValue(0);
            // Marks this editor; BO_TR_RV_MODIFIED after the loop marks the translated page as a
            // whole. Both are set, whether one or two editors were filled.
            p.to->SetModified(true);
        }
        BO_TR_RV_MODIFIED = true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnCopyOriginalToTrClick exception: ") + What(e));
    }
}

// Serves both original views. An exception is caught for either, but logged only for rvTrOriginal.
void TfrmMain::popTrOrigCopyClick(RichViewEdit *original)
{
    try {
        original->Copy();
    } catch (const std::exception &e) {
        if (original == rvTrOriginal)
            LogMessage(QStringLiteral("popTrOrigCopyClick exception: ") + What(e));
    }
}

// Pastes only when the view is not read-only; otherwise the command does nothing and shows no
// message.
void TfrmMain::popTrOrigPasteClick(RichViewEdit *original)
{
    try {
        if (!original->isReadOnly())
            original->Paste();
    } catch (const std::exception &e) {
        if (original == rvTrOriginal)
            LogMessage(QStringLiteral("popTrOrigPasteClick exception: ") + What(e));
    }
}

// Works in two stages. The first copies the page's fields from the project it was taken from into
// the current row; the second closes the referenced projects and reloads the page. Its early
// returns all come before those projects are opened, so they leave nothing to close, while an
// exception is logged and still goes on to the second stage.
void TfrmMain::btnRefreshClick()
{
    if (!dm || !dm2)
        return;
    const bool topic = pcTrContents->currentWidget() == tsTrContents;
    VirtualTree *list = topic ? VisibleTrTopicList() : vtTrP;
    try {
        DataSet &row = topic ? dm->dsTrT : dm->dsTrP;
        const TPageNodeData *rec = list->FocusedNode() ? list->GetNodeData<TPageNodeData>(list->FocusedNode()) : nullptr;
        // The dataset's cursor need not stand on the focused page. With the row at ID 7 and the
        // node at TableID 12, Locate moves to 12; if the cursor is there already, no search is
        // made. When the row cannot be found the command stops, because writing would change
        // another page. The other handlers use the same test.
        if (!rec || (row.FieldByName(u"ID").AsInteger() != rec->TableID && !row.Locate(QStringLiteral("ID"), rec->TableID)))
            return;
        // Only a value of 1 or more refers to a registered project. A page without such a
        // reference has no source to refresh from.
        const int project = row.FieldByName(u"ReferencedProject").AsInteger();
        if (project < 1)
            return;
        // Paired with CloseReferencedTrProjects in the second stage, which runs after an exception
        // as well.
        dm2->OpenReferencedTrProjects(fldTrLanguage);
        DataSet *source = dm2->GetTrReferencedDataSet(project, topic);
        const int sourceId = row.FieldByName(u"ReferencedID").AsInteger();
        // If the source is absent, closed or no longer has the page, the row stays as it is. The
        // page is still reloaded below.
        if (source && source->Active() && source->Locate(QStringLiteral("ID"), sourceId)) {
            // Topics and popups have different columns: a popup has no nonscrolling texts, search
            // keys or bookmarks, and its properties are in Properties instead of
            // TranslationProperties.
            static const char16_t *const topicFields[] = {
                u"RVOriginal", u"RVNonscrollOriginal", u"RVTranslation", u"RVNonscrollTranslation", u"BuildTags",
                u"ModifiedDateTime", u"StatusIndex", u"OriginalTitle", u"TranslatedTitle", u"OriginalSearchKeys",
                u"TranslatedSearchKeys", u"TranslationProperties", u"Bookmarks"};
            static const char16_t *const popupFields[] = {u"RVOriginal",  u"RVTranslation",  u"Properties",
                                                          u"BuildTags",   u"ModifiedDateTime", u"StatusIndex",
                                                          u"OriginalTitle", u"TranslatedTitle"};
            if (!TrPageCommandsEditing(row))
                row.Edit();
            // A field missing on either side is skipped, so the copy also works between tables
            // whose columns differ.
            const auto copy = [&](const char16_t *name) {
                const Field *from = source->FindField(QStringView(name));
                Field *to = row.FindField(QStringView(name));
                if (from && to)
                    to->SetValue(from->Value());
            };
            if (topic)
                for (const char16_t *f : topicFields)
                    copy(f);
            else
                for (const char16_t *f : popupFields)
                    copy(f);
            // The red, amber and green of a page taken from another project.
            const int status = source->FieldByName(u"StatusIndex").AsInteger();
            // Must follow the copy, which has just written the source's own StatusIndex. A status
            // of 0, 1 or 2 becomes 9, 10 or 11 here; any other value, such as 9, stays as copied.
            if (status >= 0 && status <= 2)
                row.FieldByName(u"StatusIndex").SetAsInteger(status + 9);
            row.Post();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRefreshClick exception: ") + What(e));
    }
    // A separate try, so that an error in the copy does not prevent the projects from being closed
    // and the page from being shown again.
    try {
        dm2->CloseReferencedTrProjects();
        if (list->FocusedNode()) {
            if (topic) {
                // The focus has not moved, so the focus handler is called by hand. The current id
                // is set to -1 first, so that it no longer names the page about to be loaded.
                I_TR_CURRENT_TOPIC_ID = -1;
                vtTrTFocusChanged(list, list->FocusedNode());
            } else {
                // The same forced reload as for topics, with the popup's own id and handler.
                I_TR_CURRENT_POPUP_ID = -1;
                vtTrPFocusChanged(list, list->FocusedNode());
            }
        }
        if (auto *edit = qobject_cast<QWidget *>(Control(QStringLiteral("tsTrPropEdit"))))
            pcTrEdit->setCurrentWidget(edit);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRefreshClick exception: ") + What(e));
    }
}

// Starts a second program instance on the project the page was taken from, passing the page to
// open as a switch. It then puts this instance's LastProject entry back, as both share the ini
// file.
void TfrmMain::btnEditOriginalClick()
{
    if (BO_LOADING_TR_EXCLUDES || !dm)
        return;
    try {
        // Read before the second instance starts, because that instance overwrites the entry.
        const QString lastProject = ReadIniString(TrPageCommandsIniFile(), QStringLiteral("IDE"), QStringLiteral("LastProject"), QString());
        const bool topic = pcTrContents->currentWidget() == tsTrContents;
        VirtualTree *list = topic ? VisibleTrTopicList() : vtTrP;
        DataSet &row = topic ? dm->dsTrT : dm->dsTrP;
        const TPageNodeData *rec = list->FocusedNode() ? list->GetNodeData<TPageNodeData>(list->FocusedNode()) : nullptr;
        if (!rec || (row.FieldByName(u"ID").AsInteger() != rec->TableID && !row.Locate(QStringLiteral("ID"), rec->TableID)))
            return;
        // The register is opened on demand and left open afterwards.
        DataSet &reg = dm->dsRegister;
        if (!reg.Active())
            reg.Open();
        // A page whose project is not in the register cannot be opened, and the command ends
        // without a message.
        if (!reg.Locate(QStringLiteral("ID"), row.FieldByName(u"ReferencedProject").AsInteger()))
            return;
        // The path is stored in two fields and joined without a separator. Backslashes become
        // forward slashes before it is passed on.
        QString database = reg.FieldByName(u"FolderPath").AsString() + reg.FieldByName(u"FolderPath2").AsString();
        database.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The switch carries the page's id in the source project, not its id here, followed by the
        // language. A topic with ReferencedID 42 in "Brazilian Portuguese" gives
        // -opentrtopic=42:Brazilian_Portuguese once the spaces are replaced.
        QString sw = (topic ? QStringLiteral("-opentrtopic=") : QStringLiteral("-opentrpopup=")) +
                     row.FieldByName(u"ReferencedID").AsString() + QLatin1Char(':') + QString(fldTrLanguage);
        sw.replace(QLatin1Char(' '), QLatin1Char('_'));
        // An argument list, never a command line: no path or language can change what runs.
        const QString program = EditOriginalProgram.isEmpty() ? QCoreApplication::applicationFilePath() : EditOriginalProgram;
        // EditOriginalProgram takes precedence; when it is empty, this program's own executable is
        // started. A failed start is raised as an exception, which also skips the wait and the ini
        // write, since no second instance will change the entry.
        if (!QProcess::startDetached(program, {database, sw}))
            throw Exception(QStringLiteral("\"%1\" could not be started").arg(program));
        LogMessage(QStringLiteral("closing"));
        // The second instance records its project as the last one; this one's is put back then.
        WaitForIniValueChange(TrPageCommandsIniFile(), QStringLiteral("IDE"), QStringLiteral("LastProject"), lastProject, 10000);
        // Written once the wait has returned, whether or not the entry changed in the meantime.
        WriteIniString(TrPageCommandsIniFile(), QStringLiteral("IDE"), QStringLiteral("LastProject"), lastProject);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnEditOriginalClick exception: ") + What(e));
    }
}

// Lets the author choose an earlier state of the focused translated page and has it loaded into
// the editors. The row itself is not written here.
void TfrmMain::mnuTrPopRestoretoanearlierPointClick()
{
    try {
        if (!dm || !kxIni)
            return;
        // An empty or non-numeric property converts to 0, so it ends in the same message as a
        // count of zero.
        const int count = GetProjectProperty(pp::RestorePointsKept).trimmed().toInt();
        if (count <= 0) {
            MessageBox(QStringLiteral("You do not have any Restore Points set. Please select \"Project | Project Settings\" "
                                      "and set the number of Restore Points to track."),
                       QStringLiteral("Quorvane"));
            return;
        }
        const bool popup = pcTrContents->currentWidget() == tsTrPopups;
        VirtualTree *list = popup ? vtTrP : VisibleTrTopicList();
        const TPageNodeData *rec = list->FocusedNode() ? list->GetNodeData<TPageNodeData>(list->FocusedNode()) : nullptr;
        if (!rec) {
            SiMain().LogWarning(QStringLiteral("Node data is nil, exiting..."));
            return;
        }
        DataSet &row = popup ? dm->dsTrP : dm->dsTrT;
        if (row.FieldByName(u"ID").AsInteger() != rec->TableID)
            row.Locate(QStringLiteral("ID"), rec->TableID);
        // The ID is compared again instead of using the result of Locate, so a failed search is
        // caught here and no other page's title or restore points are used.
        if (row.FieldByName(u"ID").AsInteger() != rec->TableID) {
            SiMain().LogWarning(QStringLiteral("Danger"));
            return;
        }
        // The kind goes along with the id because TableID alone does not say whether the page is a
        // topic or a popup.
        const QString folder = RestorePointFolder(kxIni->CurrentTrProjectDataPath,
                                                  popup ? RestorePointKind::Popup : RestorePointKind::Topic, rec->TableID);
        // Both editors are handed to the dialog, and true means that the translation now has to be
        // treated as changed. On false no modified mark is touched.
        if (RunRestorePointDialog(folder, popup, row.FieldByName(u"TranslatedTitle").AsString(), count, rvTrNonscroll,
                                  rvTrScroll)) {
            rvTrScroll->SetModified(true);
            BO_TR_RV_MODIFIED = true;
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("munPopRestoretoanearlierPointClick exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT munPopRestoretoanearlierPointClick: ") + What(e), 3);
    }
}

// Stores the box's state in the page's row first and in the tree records afterwards. If posting
// fails, the exception skips the tree update, so the trees do not show a state that was not saved.
void TfrmMain::TrExclusionClick(const char *boxName)
{
    const TExclusion *x = nullptr;
    // A name that is not in kExclusions leaves x null, and the next test returns.
    for (const TExclusion &e : kExclusions)
        if (qstrcmp(e.box, boxName) == 0)
            x = &e;
    auto *box = qobject_cast<QCheckBox *>(Control(QLatin1String(boxName)));
    if (!x || !box || BO_LOADING_TR_EXCLUDES || !dm)
        return;
    try {
        const bool topic = pcTrContents->currentWidget() == tsTrContents;
        VirtualTree *first = topic ? VisibleTrTopicList() : vtTrP;
        // Topics are held in two lists, vtTrT and vtTrC. The visible one is updated first, and
        // second is the other one. Popups have one list, so there is no second.
        VirtualTree *second = topic ? (first == vtTrT ? vtTrC : vtTrT) : nullptr;
        DataSet &row = topic ? dm->dsTrT : dm->dsTrP;
        TPageNodeData *rec = first->FocusedNode() ? first->GetNodeData<TPageNodeData>(first->FocusedNode()) : nullptr;
        if (!rec || (row.FieldByName(u"ID").AsInteger() != rec->TableID && !row.Locate(QStringLiteral("ID"), rec->TableID)))
            return;
        if (!TrPageCommandsEditing(row))
            row.Edit();
        // A ticked box means excluded: the state goes into the Exclude field and the node's flag
        // unchanged, without being inverted.
        row.FieldByName(x->field).SetAsBoolean(box->isChecked());
        row.Post();
        first->BeginUpdate();
        rec->*(x->flag) = box->isChecked();
        first->EndUpdate();
        first->InvalidateNode(first->FocusedNode());
        // The other list has its own record for the same page. It is found by TableID, as its
        // focus may be elsewhere; a page not present there is passed over.
        if (second)
            if (PVirtualNode n = GetNodeWithID(second, rec->TableID))
                if (TPageNodeData *o = second->GetNodeData<TPageNodeData>(n)) {
                    o->*(x->flag) = box->isChecked();
                    second->InvalidateNode(n);
                }
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(boxName) + QStringLiteral("Click exception: ") + What(e));
    }
}

// Applies to topics only, as FillDoNotSendBox disables the box for anything else. Like the
// exclusions, it does nothing while BO_LOADING_TR_EXCLUDES is set.
void TfrmMain::xbxDoNotSendToTranslatorClick()
{
    auto *box = qobject_cast<QCheckBox *>(Control(QStringLiteral("xbxTrDoNotSend")));
    if (!box || BO_LOADING_TR_EXCLUDES || !dm || pcTrContents->currentWidget() != tsTrContents)
        return;
    try {
        VirtualTree *list = VisibleTrTopicList();
        const TPageNodeData *rec = list->FocusedNode() ? list->GetNodeData<TPageNodeData>(list->FocusedNode()) : nullptr;
        DataSet &row = dm->dsTrT;
        if (!rec || (row.FieldByName(u"ID").AsInteger() != rec->TableID && !row.Locate(QStringLiteral("ID"), rec->TableID)))
            return;
        // The mark lives in the page's translation properties, which the package export reads.
        Props.SetTranslationPageProperty(tg::DoNotSendToTranslator, box->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (!TrPageCommandsEditing(row))
            row.Edit();
        // The whole property list is written as one text, not just this mark. Props must therefore
        // hold the properties of the focused page, or those of another page would be stored in its
        // row.
        row.FieldByName(u"TranslationProperties").SetAsString(TranslationPropertyText(Props.rvTranslationPageProperties));
        row.Post();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("xbxDoNotSendToTranslatorClick exception: ") + What(e));
    }
}

// Shows the mark of the current page, read from Props, so the page's properties must be loaded
// there first. Only "Yes" ticks the box, with spaces around it ignored but case respected; an
// empty value, "No" or "yes" leaves it clear.
void TfrmMain::FillDoNotSendBox()
{
    auto *box = qobject_cast<QCheckBox *>(Control(QStringLiteral("xbxTrDoNotSend")));
    if (!box)
        return;
    const bool topic = pcTrContents->currentWidget() == tsTrContents;
    // The earlier value is restored at the end instead of false, so a call made during a longer
    // load does not end the loading state too soon.
    const bool wasLoading = BO_LOADING_TR_EXCLUDES;
    BO_LOADING_TR_EXCLUDES = true;
    box->setEnabled(topic);
    box->setChecked(topic && Props.GetTranslationPageProperty(tg::DoNotSendToTranslator).trimmed() == QLatin1String("Yes"));
    BO_LOADING_TR_EXCLUDES = wasLoading;
}

// Hides the items whose output does not exist, so the submenu offers just what has been compiled.
// The prop function gives the file lookup access to the project's properties.
void TfrmMain::mnuTrDisplayClick()
{
    try {
        if (!kxIni)
            return;
        const auto prop = [this](int n) { return GetProjectProperty(n); };
        for (const TDisplayItem &d : kDisplayItems)
            if (QAction *a = Action(QLatin1String(d.item)))
                a->setVisible(OutputFileExists(d.output, *kxIni, prop));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrDisplayClick exception: ") + What(e));
    }
}

// Opens one compiled output with the program the system has for it, after checking that it can be
// shown. Printable documents do not come this way. The routine name is used only in the log, and
// its last branch takes every output not named before it.
void TfrmMain::mnuTrDisplayOutputClick(TOutputFile output)
{
    const char *routine = output == TOutputFile::TrHtmlHelp ? "mnuTrDisplayCHMClick"
                          : output == TOutputFile::TrWinHelp ? "mnuTrDisplayHLPClick"
                          : output == TOutputFile::TrWebsite ? "mnuTrDisplayWebHelpClick"
                          : output == TOutputFile::TrRtf     ? "mnuTrDisplayRTFClick"
                                                              : "mnuTrDisplayPDFClick";
    try {
        if (!kxIni)
            return;
        const QString file = OutputFilePath(output, *kxIni, [this](int n) { return GetProjectProperty(n); });
        // Checked again although the menu hides missing outputs, since the file may have gone
        // after the menu was opened. An empty path and a folder are turned down as well.
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            // RTF and PDF share a message whose %s takes the document type, as in "Your RTF
            // Document was not found". The other outputs get a general one.
            if (output == TOutputFile::TrRtf || output == TOutputFile::TrPdf)
                WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"),
                                  QStringLiteral("Your %s Document was not found. Please Compile it first. Thank you"),
                                  output == TOutputFile::TrRtf ? QStringLiteral("RTF") : QStringLiteral("PDF"),
                                  MB_OK | MB_ICONINFORMATION);
            else
                WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_COMPILED_FILE_NOT_FOUND"), QString(),
                               MB_OK | MB_ICONINFORMATION);
            return;
        }
        // On this system the author gets an explanation instead of an attempt to open the file,
        // because Windows Vista does not include the WinHelp viewer.
        if (output == TOutputFile::TrWinHelp && CheckWindowsVersion() == QLatin1String("Vista")) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_WINHELP_VISTA"), QString(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // WinHelp popups beside the compiled file are found from its folder.
        if (output == TOutputFile::TrHtmlHelp && GetProjectProperty(53) == QLatin1String("WinHelp"))
            QDir::setCurrent(kxIni->DirTrHtmlHelp);
        // A local object, so it lasts until the block is left, including when ShellOpen throws.
        BusyCursor cursor;
        ShellOpen(file, this);
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
    }
}

// Does for the two error logs what mnuTrDisplayClick does for the outputs: each item is visible
// only while its log file exists.
void TfrmMain::mnuTrViewErrorLogClick()
{
    try {
        if (!kxIni)
            return;
        const auto prop = [this](int n) { return GetProjectProperty(n); };
        if (QAction *a = Action(QStringLiteral("mnuTrViewHtmlHelpErrorLog")))
            a->setVisible(OutputFileExists(TOutputFile::TrHtmlHelpErrorLog, *kxIni, prop));
        if (QAction *a = Action(QStringLiteral("mnuTrViewWinHelpErrorLog")))
            a->setVisible(OutputFileExists(TOutputFile::TrWinHelpErrorLog, *kxIni, prop));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrViewErrorLogClick exception: ") + What(e));
    }
}

// Looks for the file once more before opening it, because the log can disappear between the
// opening of the menu and the click.
void TfrmMain::mnuTrViewErrorLogItemClick(TOutputFile log)
{
    try {
        if (!kxIni)
            return;
        const QString file = OutputFilePath(log, *kxIni, [this](int n) { return GetProjectProperty(n); });
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_ERROR_LOG_NOT_FOUND"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        ShellOpen(file, this);
    } catch (const std::exception &e) {
        LogMessage((log == TOutputFile::TrHtmlHelpErrorLog ? QStringLiteral("mnuTrViewHtmlHelpErrorLogClick")
                                                            : QStringLiteral("mnuTrViewWinHelpErrorLogClick")) +
                   QStringLiteral(" exception: ") + What(e));
    }
}

void TfrmMain::mnuTrExportClick()
{
    // No export starts while a page is being saved, or without a translation language, which the
    // form is given below.
    if (BO_SAVING_PAGE || fldTrLanguage.isEmpty())
        return;
    try {
        LogMessage(QStringLiteral("mnuTrExportClick"));
        auto form = CreateCommandForm(QStringLiteral("TfrmTrExport"), this);
        // The form gets its own copy of the revision names, in the order of the combo box.
        QStringList revisions;
        for (int i = 0; i < cmbRevision->count(); ++i)
            revisions << cmbRevision->itemText(i);
        // The form is created by its class name and known here only through its general type, so
        // the values are handed over as named properties. They have to be set before ShowModal,
        // which does not return until the form is closed.
        form->setProperty("fldLanguage", QString(fldTrLanguage));
        form->setProperty("fldRevision", revisions);
        ShowModal(*form);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrExportClick exception: ") + What(e));
    }
}

// The command comes from the author's settings, as there is none built in. If it is not set, a
// message says where to enter it.
void TfrmMain::mnuTrWindowsRegionalandLanguageOptionsClick()
{
    try {
        const QString command =
            ReadIniString(TrPageCommandsIniFile(), QStringLiteral("IDE"), QStringLiteral("RegionalSettingsCommand"), QString()).trimmed();
        if (command.isEmpty()) {
            MessageBox(QStringLiteral("No command for the regional and language settings is set. Enter the program and its "
                                      "arguments as RegionalSettingsCommand in the [IDE] section of \"HelpSettings.ini\"."),
                       QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Split as a shell would, but started without one.
        QStringList args = QProcess::splitCommand(command);
        // The first part is the program and the rest its arguments. Quoted parts stay together:
        // "/opt/my tools/region" -a gives the program /opt/my tools/region and the one argument
        // -a.
        const QString program = args.takeFirst();
        // A failed start is shown to the author and not just logged, because the command is one
        // they entered and can correct.
        if (!QProcess::startDetached(program, args))
            MessageBox(QStringLiteral("\"") + program + QStringLiteral("\" could not be started."), QStringLiteral("Quorvane"),
                       MB_OK | MB_ICONWARNING);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuTrWindowsRegionalandLanguageOptionsClick exception: ") + What(e));
    }
}

} // namespace qv
