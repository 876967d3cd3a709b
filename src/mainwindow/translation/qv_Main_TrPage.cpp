// Loading and leaving a translated topic or popup: the documents into the translation and
// original editors, the page's titles, revision, status and exclusions, the read-only
// referenced page, the save of the page being left and the refusal of a move, and what the
// title, revision and change handlers store.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

namespace qv {

namespace {


// Puts the row into edit mode and assigns the title its own value: the row is due for saving.
void TouchRow(DataSet &row)
{
    if (!Editing(row))
        row.Edit();
    row.FieldByName(u"TranslatedTitle").SetAsString(row.FieldByName(u"TranslatedTitle").AsString());
}

// Selects the old entry again after a refused move.
void KeepOldEntry(VirtualTree *list, PVirtualNode oldNode, PVirtualNode newNode)
{
    // The new entry is deselected before the old one is selected, so the old one ends up as the
    // selection. Either node may be null, and its step is then skipped.
    if (newNode)
        list->SetSelected(newNode, false);
    if (oldNode)
        list->SetSelected(oldNode, true);
}

} // namespace

// The handlers depend on the order in which a move runs through them: OnChange saves the page
// being left and records whether it may be left, OnFocusChanging reads that answer and allows or
// refuses the move, and OnFocusChanged loads the new page. The two topic lists share one set of
// handlers and are told apart by the sender.
void TfrmMain::ConnectTranslatedPage()
{
    for (VirtualTree *list : {vtTrC, vtTrT}) {
        list->OnChange = [this](VirtualTree *t, PVirtualNode n) { vtTrTChange(t, n); };
        list->OnFocusChanging = [this](VirtualTree *t, PVirtualNode o, PVirtualNode n, int oc, int nc, bool &allowed) {
            vtTrTFocusChanging(t, o, n, oc, nc, allowed);
        };
        list->OnFocusChanged = [this](VirtualTree *t, PVirtualNode n, int c) { vtTrTFocusChanged(t, n, c); };
    }
    vtTrP->OnChange = [this](VirtualTree *t, PVirtualNode n) { vtTrPChange(t, n); };
    vtTrP->OnFocusChanging = [this](VirtualTree *t, PVirtualNode o, PVirtualNode n, int oc, int nc, bool &allowed) {
        vtTrPFocusChanging(t, o, n, oc, nc, allowed);
    };
    vtTrP->OnFocusChanged = [this](VirtualTree *t, PVirtualNode n, int c) { vtTrPFocusChanged(t, n, c); };
}

// Reads the field's bytes, unpacks them and loads the result as RVF. The return value comes from
// TrUnreadableDocuments, so the caller must empty that list before the first document of a page.
// emptyResult is only ever set to true here; the caller has to start it as false.
bool TfrmMain::LoadTrDocument(RichViewEdit *editor, DataSet &row, const char16_t *field, const QString &logBefore,
                              int unzippedNo, int plainNo, int fallbackNo, const QString &emptyLog,
                              bool scrollingTranslation, bool &emptyResult)
{
    Q_UNUSED(fallbackNo); // the unzip never raises: its failures come back as a damaged state
    const QString fieldName = QString::fromUtf16(field);
    LogMessage(logBefore);
    // Goes into the log to tell which path failed. For a topic's translation it is 45 while the
    // unpacked form is in use and 44 once the bytes are loaded as plain RVF.
    int number = unzippedNo;
    // Besides logging, this notes the field in TrUnreadableDocuments. ApplyTrReferenced reads that
    // list later and keeps the editor read-only, so that nobody types into an editor that is empty
    // only because its document could not be read.
    const auto failed = [&](const QString &message) {
        editor->Clear();
        LogMessage(QStringLiteral("LoadRVFFromStream ABC%1 exception: ").arg(number) + message);
        WriteLogLine(QStringLiteral("* EXCEPT LoadRVFFromStream ABC%1: ").arg(number) + message, 3);
        if (!TrUnreadableDocuments.contains(fieldName))
            TrUnreadableDocuments << fieldName;
    };
    try {
        const QByteArray stored = row.FieldByName(field).AsBytes();
        editor->Clear();
        editor->verticalScrollBar()->setValue(0);
        QByteArray unzipped;
        PageBlobState state = PageBlobState::Unpacked;
        qv::UnCompressStreamVar(stored, unzipped, &state);
        // A blob that starts as an archive but cannot be opened (cut short, say) is damaged too.
        if (state == PageBlobState::Legacy && stored.startsWith(QByteArrayLiteral("PK\x03\x04")))
            state = PageBlobState::Damaged;
        if (state == PageBlobState::Damaged) {
            // A damaged archive stays as it is stored: its editor is left empty and read-only.
            failed(QStringLiteral("the stored page archive is damaged and cannot be read"));
        } else if (state == PageBlobState::Legacy || unzipped.isEmpty()) {
            // Plain RVF of an older row, or nothing at all: stored zipped at the next save.
            if (!emptyLog.isEmpty())
                LogMessage(emptyLog);
            number = plainNo;
            // An empty field loads nothing; the editor simply stays as Clear left it.
            if (!stored.isEmpty())
                editor->LoadRVF(stored);
            // Despite its name, emptyResult also becomes true for an older row with plain text in
            // it. The callers mark the editor as modified from it, so the page is due for a save
            // when it is left, even if the user changes nothing.
            if (scrollingTranslation) {
                TouchRow(row);
                emptyResult = true;
            }
        } else {
            editor->LoadRVF(unzipped);
        }
    } catch (const std::exception &e) {
        failed(What(e));
    }
    // Kept apart from the loading: a failure while formatting is only logged and does not mark the
    // document as unreadable. It also runs after a failed load, on the cleared editor.
    try {
        editor->Format();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Format exception: ") + What(e));
    }
    return !TrUnreadableDocuments.contains(fieldName);
}

// Boxes and fields are paired by name in a table. A box the window does not have, or a field the
// table does not have, is skipped, so the function serves topic and popup rows alike.
void TfrmMain::FillTrExclusionBoxes(DataSet &row)
{
    static const struct {
        const char *box;
        const char16_t *field;
    } map[] = {{"xbxTrHtmlHelp", u"ExcludeHtmlHelp"},   {"xbxTrWinHelp", u"ExcludeWinHelp"},
               {"xbxTrWebsiteHelp", u"ExcludeWebsiteHelp"}, {"xbxTrPrintableDoc", u"ExcludePrintable"},
               {"xbxTrRtf", u"ExcludeRTF"},             {"xbxTrPDF", u"ExcludePDF"},
               {"xbxTrPocketPC", u"ExcludePocketPC"},   {"xbxWxWidgets", u"ExcludeWxWidgets"}};
    // setChecked can send the same signal as a click by the user. The flag is up during the loop
    // so that the two can be told apart.
    BO_LOADING_TR_EXCLUDES = true;
    for (const auto &m : map)
        if (auto *box = qobject_cast<QCheckBox *>(Control(QLatin1String(m.box))))
            if (Field *f = row.FindField(QStringView(m.field)))
                box->setChecked(f->AsBoolean());
    BO_LOADING_TR_EXCLUDES = false;
}

// Call this after the page's documents are loaded, because it reads TrUnreadableDocuments. Pass
// topic as false for a popup, and the nonscrolling editor is left alone.
void TfrmMain::ApplyTrReferenced(DataSet &row, bool topic)
{
    // Asking for an editable editor is not enough: one whose document could not be read stays
    // read-only even when on is true.
    const auto editable = [this](RichViewEdit *ed, const QString &field, bool on) {
        ed->setReadOnly(!on || TrUnreadableDocuments.contains(field));
    };
    // A row without this field counts as 0, which is a page of the project itself. Values from 1
    // up are looked up as an ID in the register of referenced projects.
    const int reg = row.FindField(u"ReferencedProject") ? row.FieldByName(u"ReferencedProject").AsInteger() : 0;
    QWidget *btnRefresh = qobject_cast<QWidget *>(Control(QStringLiteral("btnRefresh")));
    QWidget *btnEditOriginal = qobject_cast<QWidget *>(Control(QStringLiteral("btnEditOriginal")));
    // A referenced page is locked as a whole, texts and title. If the register has no such ID, the
    // name stays empty and the page is locked all the same.
    if (reg >= 1) {
        QString name;
        if (dm && dm->dsRegister.Active() && dm->dsRegister.Locate(QStringLiteral("ID"), reg))
            name = dm->dsRegister.FieldByName(u"ReferencedProject").AsString();
        const QString text = LoadStrWExV(QStringLiteral("IDS_PAGE_REFERENCED_FROM_FOLLOWING_PROJECT"), name,
                                         QStringLiteral("This Topic is Referenced from the following Project: \"%s\""));
        labStatus->setText(text);
        rvTrScroll->setToolTip(text);
        labReferenced->setText(text);
        editable(rvTrScroll, QStringLiteral("RVTranslation"), false);
        if (topic)
            editable(rvTrNonscroll, QStringLiteral("RVNonscrollTranslation"), false);
        fldTrTitleEdit->setReadOnly(true);
        labReferenced->show();
        for (QWidget *w : {btnRefresh, btnEditOriginal})
            if (w)
                w->show();
    } else {
        editable(rvTrScroll, QStringLiteral("RVTranslation"), true);
        if (topic)
            editable(rvTrNonscroll, QStringLiteral("RVNonscrollTranslation"), true);
        fldTrTitleEdit->setReadOnly(false);
        rvTrScroll->setToolTip(QString());
        labReferenced->setText(QStringLiteral("HIDE"));
        labReferenced->hide();
        for (QWidget *w : {btnRefresh, btnEditOriginal})
            if (w)
                w->hide();
    }
}

// Looks at the leading items only, 12 for a topic and 1 for a popup, which keeps stepping through
// the list quick.
void TfrmMain::ShowTrUnicodeIndicator(int itemsToLook)
{
    try {
        statusUnicode->hide();
        const RVStyle &sheet = rvTrScroll->Style();
        for (int i = 0; i < rvTrScroll->ItemCount() && i < itemsToLook; ++i) {
            const int style = rvTrScroll->GetItemStyle(i);
            // An item without a valid text style ends the search instead of being passed over.
            // With a non-Unicode text first and a Unicode text second the panel is shown at i = 1;
            // with an item of negative style first it stays hidden.
            if (style < 0 || !sheet.TextStyles.IsValid(style))
                break;
            if (sheet.TextStyles[style].Unicode) {
                statusUnicode->show();
                break;
            }
        }
    } catch (const std::exception &e) {
        // Only the status panel.
        LogErrorLine(QStringLiteral("TfrmMain.ShowTrUnicodeIndicator"), What(e));
    }
}

// Finds the page's rows, loads its properties, then its documents, and sets the modified flags and
// the read-only state last, because the loading itself would disturb them.
void TfrmMain::vtTrTFocusChanged(VirtualTree *sender, PVirtualNode node, int)
{
    if (!BO_VTC_READY || !BO_TR_TREES_READY)
        return;
    // While this is up, vtTrTFocusChanging refuses further moves, vtTrTChange does not save, and
    // rvTrScrollChange does not take the loading for typing.
    BO_LOADING_TR_TOPIC = true;
    try {
        const TPageNodeData *rec = sender ? sender->GetNodeData<TPageNodeData>(node) : nullptr;
        // The same topic can be focused in both topic lists. Comparing with the current ID keeps a
        // switch between them from loading the page again over text not yet saved.
        if (!dm || !dm->db.Connected() || !rec || rec->TableID == I_TR_CURRENT_TOPIC_ID) {
            BO_LOADING_TR_TOPIC = false;
            return;
        }
        const int id = rec->TableID;
        DataSet &row = dm->dsTrT;
        SynchTrTopicsWithCurrentTrContentsEntry();
        statusUnicode->hide();
        LogMessage(QStringLiteral("vtTrTFocusChanged: Loading \"") + rec->Title + QLatin1Char('"'));
        if (dm->dsTGeneric.Active() && dm->dsTGeneric.FieldByName(u"ID").AsInteger() != id)
            dm->dsTGeneric.Locate(QStringLiteral("ID"), id);
        I_TR_CURRENT_TOPIC_ID = id;
        // Moves the row only if the synchronisation above has not already brought it to this page.
        if (row.FieldByName(u"ID").AsInteger() != id)
            row.Locate(QStringLiteral("ID"), id);
        // Emptied for each page, otherwise a damaged document on the previous page would lock the
        // editor on this one too.
        TrUnreadableDocuments.clear();
        // The project topic's page properties and the translation's own.
        Props.rvPageProperties2.Clear();
        // The ID is compared again because Locate may have found nothing. The properties then stay
        // empty rather than describe another topic.
        if (dm->dsTGeneric.Active() && dm->dsTGeneric.FieldByName(u"ID").AsInteger() == id)
            LoadPageProperties2(dm->dsTGeneric);
        // The events waiting are handled here, before the page's documents load, but the
        // window is not painted half loaded (a whole repaint per entry stepped): it paints
        // once the page is complete.
        {
            // The earlier state is put back rather than plain true, so a caller that had switched
            // painting off keeps it off.
            const bool painting = updatesEnabled();
            setUpdatesEnabled(false);
            ProcessMessages();
            setUpdatesEnabled(painting);
        }
        LogMessage(QStringLiteral("rvPageProperties2.GetItemTextW(22)=") + Props.rvPageProperties2.Get(22));
        LoadTranslationPageProperties(row);
        // A "Yes" in either place is enough. If only the project's topic has it, it is copied into
        // the translation's properties, so that later reads of those give the same answer.
        bool headingEditable = Props.GetTranslationPageProperty(22) == QLatin1String("Yes");
        if (!headingEditable && Props.rvPageProperties2.Get(22) == QLatin1String("Yes")) {
            Props.SetTranslationPageProperty(22, QStringLiteral("Yes"));
            headingEditable = true;
        }
        LogMessage(QStringLiteral("GetTranslationPageProperty(22)=") + Props.GetTranslationPageProperty(22));
        LogMessage(QStringLiteral("Loading saved TR date=") + Props.GetTranslationPageProperty(26));
        // Done before the page type is known, since a heading without editable text loads no
        // documents and would otherwise keep the previous page's translation in the editors.
        for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll}) {
            ed->SetModified(false);
            ed->Clear();
        }
        fldTrTitle = row.FieldByName(u"TranslatedTitle").AsString();
        fldTrTitleOriginal->setText(row.FieldByName(u"OriginalTitle").AsString());
        // Shows a long title from its beginning instead of its end.
        fldTrTitleOriginal->setCursorPosition(0);
        fldRevisionT = row.FieldByName(u"TrRevision").AsString();
        const int status = row.FieldByName(u"StatusIndex").AsInteger();
        // Two stored values share each button: 0 and 9 give button 0, 1 and 10 give 1, 2 and 11
        // give 2. A row with 10 therefore presses button 1, and any other value passes -1.
        PressTrStatusButton(status == 0 || status == 9 ? 0 : status == 1 || status == 10 ? 1 : status == 2 || status == 11 ? 2 : -1);
        // Only the stored value 0 counts as not started. A row with 9 presses the same button but
        // is already started, so typing in its title does not change its status.
        BO_TR_PAGE_STARTED = status != 0;
        const QString type = row.FieldByName(u"PageType").AsString();
        bool emptyScroll = false;
        auto *noText = qobject_cast<QWidget *>(Control(QStringLiteral("labNoTextToTranslateThisPage")));
        if (type == QLatin1String("T") || headingEditable) {
            splitTrScrollNonscroll->show();
            splitTrScrollNonscrollOriginal->show();
            if (noText)
                noText->hide();
            // Keeps vtTrTChange from saving while the editors hold a mix of two pages. It is
            // raised again after the last document, and at the end of the method if an exception
            // comes first.
            BO_TR_READY = false;
            bool unused = false;
            // Of the four documents only the scrolling translation is passed true, so it alone can
            // touch the row and set emptyScroll. The results of the other three go into a variable
            // that nobody reads.
            LoadTrDocument(rvTrNonscroll, row, u"RVNonscrollTranslation", QStringLiteral("Loading Tr Nonscroll"), 39, 38,
                           40, QStringLiteral("TR Nonscroll data is not compressed"), false, unused);
            LoadTrDocument(rvTrOriginalNonscroll, row, u"RVNonscrollOriginal", QStringLiteral("Loading Tr Nonscroll Original"),
                           42, 41, 43, QStringLiteral("TR Original Nonscroll data is not compressed"), false, unused);
            LoadTrDocument(rvTrScroll, row, u"RVTranslation", QStringLiteral("Loading Tr Scroll"), 45, 44, 46,
                           QStringLiteral("This data is not compressed"), true, emptyScroll);
            LoadTrDocument(rvTrOriginal, row, u"RVOriginal", QStringLiteral("Loading Tr Scroll Original"), 48, 47, 49,
                           QString(), false, unused);
            ProtectEditor(rvTrScroll);
            ProtectEditor(rvTrNonscroll);
            // The direction belongs to the translated language, so it is applied to the
            // translation's editors and title and not to the originals.
            const Qt::LayoutDirection dir = BO_TR_RIGHT_TO_LEFT ? Qt::RightToLeft : Qt::LeftToRight;
            for (QWidget *w : std::initializer_list<QWidget *>{rvTrScroll, rvTrNonscroll, fldTrTitleEdit})
                w->setLayoutDirection(dir);
            ApplyProjectBackgroundColors();
            LoadTrMasterStylesForCurrentPage();
        } else if (type == QLatin1String("H")) {
            splitTrScrollNonscroll->hide();
            splitTrScrollNonscrollOriginal->hide();
            if (noText)
                noText->show();
        }
        // The project's background picture, tiled behind both scrolling editors.
        try {
            // Removed first, so that a project without a picture, or with a file that cannot be
            // read, does not keep showing an earlier one.
            rvTrScroll->SetBackgroundPicture(QImage());
            rvTrOriginal->SetBackgroundPicture(QImage());
            const QString picture = GetProjectProperty(10);
            if (!picture.isEmpty() && kxIni) {
                const QImage img(QDir(kxIni->DirSharedImages).filePath(picture));
                if (!img.isNull()) {
                    rvTrOriginal->SetBackgroundPicture(img);
                    rvTrScroll->SetBackgroundPicture(img);
                }
            }
        } catch (const std::exception &e) {
            // Only the editors' background picture.
            LogErrorLine(QStringLiteral("TfrmMain.vtTrTFocusChanged background"), What(e));
        }
        ForceMemoryFreedom();
        // Set after all the loading, so that this value stands whatever the loading did to the
        // flag. With emptyScroll true both editors are due for saving, which stores an older plain
        // page zipped.
        rvTrNonscroll->SetModified(emptyScroll);
        rvTrScroll->SetModified(emptyScroll);
        BO_TR_READY = true;
        BO_LOADING_TR_TOPIC = false;
        BO_TR_RV_MODIFIED = false;
        ShowTrUnicodeIndicator(12);
        // A request for one page only: it is taken back as it is used, so the next page loads
        // unmodified again.
        if (BO_TR_MODIFY_ON_LOAD) {
            BO_TR_MODIFY_ON_LOAD = false;
            rvTrScroll->SetModified(true);
            BO_TR_RV_MODIFIED = true;
        }
        FillTrExclusionBoxes(row);
        FillDoNotSendBox();
        ApplyTrReferenced(row, true);
        ShowCascadeLock(row);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrTFocusChanged exception: ") + What(e));
    }
    // After an error as after a load: the list never stays refusing every move.
    BO_LOADING_TR_TOPIC = false;
    // Needed for an exception between the two places above that lower and raise it; otherwise
    // vtTrTChange would stop saving pages.
    BO_TR_READY = true;
}

// The popup counterpart of vtTrTFocusChanged. Popups have a single scrolling document, so the
// nonscrolling editors are not loaded, and they use loading and leave flags of their own.
void TfrmMain::vtTrPFocusChanged(VirtualTree *sender, PVirtualNode node, int)
{
    const TPageNodeData *rec = sender ? sender->GetNodeData<TPageNodeData>(node) : nullptr;
    if (!BO_TR_TREES_READY || !dm || !dm->db.Connected() || !rec || rec->TableID == I_TR_CURRENT_POPUP_ID)
        return;
    try {
        LogMessage(QStringLiteral("vtTrPFocusChanged"));
        BO_LOADING_TR_POPUP = true;
        // A fresh popup starts with leave granted; a refusal left over from the previous one must
        // not hold it.
        BO_TR_POPUP_LEAVE_OK = true;
        const int id = rec->TableID;
        DataSet &row = dm->dsTrP;
        SynchTrPopupsWithCurrentTrPopupsEntry();
        if (row.FieldByName(u"ID").AsInteger() != id)
            row.Locate(QStringLiteral("ID"), id);
        statusUnicode->hide();
        TrUnreadableDocuments.clear();
        fldTrTitle = row.FieldByName(u"TranslatedTitle").AsString();
        fldTrTitleOriginal->setText(row.FieldByName(u"OriginalTitle").AsString());
        fldTrTitleOriginal->setCursorPosition(0);
        fldRevisionT = row.FieldByName(u"TrRevision").AsString();
        const int status = row.FieldByName(u"StatusIndex").AsInteger();
        PressTrStatusButton(status == 0 || status == 9 ? 0 : status == 1 || status == 10 ? 1 : status == 2 || status == 11 ? 2 : -1);
        BO_TR_PAGE_STARTED = status != 0;
        splitTrScrollNonscroll->show();
        splitTrScrollNonscrollOriginal->show();
        pnlTrRvEdits->show();
        if (auto *noText = qobject_cast<QWidget *>(Control(QStringLiteral("labNoTextToTranslateThisPage"))))
            noText->hide();
        // The editors are shared with the topics, so a topic's background picture has to be taken
        // away here. The original's editor is treated the same way below.
        rvTrScroll->SetBackgroundPicture(QImage());
        LogMessage(QStringLiteral("About to uncompress data. UncompressedSize=") +
                   QString::number(row.FieldByName(u"RVTranslation").AsBytes().size()));
        bool emptyScroll = false, unused = false;
        const bool readable = LoadTrDocument(rvTrScroll, row, u"RVTranslation", QStringLiteral("Loading TrScroll"), 51, 50,
                                             52, QStringLiteral("TR Popups - This data is not compressed"), true, emptyScroll);
        if (readable && !emptyScroll)
            LogMessage(QStringLiteral("LoadRVFFromStream(sZip)"));
        rvTrScroll->SetModified(emptyScroll);
        BO_TR_RV_MODIFIED = false;
        // Set only once the translation is in its editor. If a step before this throws, the old ID
        // stays, and focusing the popup again tries the load once more.
        I_TR_CURRENT_POPUP_ID = id;
        ProtectEditor(rvTrScroll);
        rvTrScroll->setLayoutDirection(BO_TR_RIGHT_TO_LEFT ? Qt::RightToLeft : Qt::LeftToRight);
        rvTrOriginal->SetBackgroundPicture(QImage());
        LoadTrDocument(rvTrOriginal, row, u"RVOriginal", QStringLiteral("Loading TrOriginal"), 54, 53, 55,
                       QStringLiteral("TR Original Popups - This data is not compressed"), false, unused);
        ApplyProjectBackgroundColors();
        BO_LOADING_TR_POPUP = false;
        LoadTrMasterStylesForCurrentPage();
        FillTrExclusionBoxes(row);
        FillDoNotSendBox();
        ShowTrUnicodeIndicator(1);
        ApplyTrReferenced(row, false);
        ShowCascadeLock(row);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrPFocusChanged exception: ") + What(e));
    }
    BO_LOADING_TR_POPUP = false;
    BO_TR_READY = true;
}

// Runs when the selection moves, while the focus is still on the page being left. It saves that
// page and leaves the answer in BO_TR_TOPIC_LEAVE_OK for vtTrTFocusChanging.
void TfrmMain::vtTrTChange(VirtualTree *sender, PVirtualNode node)
{
    try {
        if (pcTrContents->currentWidget() != tsTrContents || !dm || !dm->db.Connected() || !dm->dsTrT.Active() ||
            !BO_FormLoaded || !BO_TR_READY || !BO_TR_TREES_READY || BO_LOADING_TR_TOPIC)
            return;
        // When the changed node is the focused one, no page is being left. This is the case when
        // KeepOldEntry selects the old entry again, and without the test a refused move would
        // start another save.
        if (node != sender->FocusedNode() && sender->TotalCount() > 0) {
            BO_TR_TOPIC_LEAVE_OK = true;
            if (!SaveTrTopicHelpText(false))
                BO_TR_TOPIC_LEAVE_OK = false;
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrTChange exception: ") + What(e));
    }
}

void TfrmMain::vtTrPChange(VirtualTree *sender, PVirtualNode node)
{
    try {
        if (pcTrContents->currentWidget() != tsTrPopups || !dm || !dm->db.Connected() || !dm->dsTrP.Active() ||
            !BO_TR_READY || BO_LOADING_TR_POPUP)
            return;
        if (node != sender->FocusedNode() && sender->TotalCount() > 0) {
            // Granted first and withdrawn only if the save returns false, so an earlier refusal
            // does not outlast a successful save.
            BO_TR_POPUP_LEAVE_OK = true;
            if (!SaveTrPopupHelpText(false))
                BO_TR_POPUP_LEAVE_OK = false;
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrPChange exception: ") + What(e));
    }
}

// The translated lists refuse a move while a page loads, and once when the page left asked
// to stay (its leave flag then set again for the next try).
static void TrFocusChanging(bool loading, bool &leaveOk, VirtualTree *sender, PVirtualNode oldNode, PVirtualNode newNode,
                            bool &allowed, const QString &name)
{
    try {
        // A move during loading is refused without touching leaveOk, so an answer already recorded
        // there still holds for the next attempt.
        if (loading) {
            KeepOldEntry(sender, oldNode, newNode);
            ProcessMessages();
            allowed = false;
        } else if (!leaveOk) {
            // For a save that returned false the sequence is: vtTrTChange sets the flag to false,
            // this call refuses the move and sets it to true, and the next move is judged by the
            // save it triggers itself.
            leaveOk = true;
            KeepOldEntry(sender, oldNode, newNode);
            allowed = false;
        } else {
            allowed = true;
        }
    } catch (const std::exception &e) {
        LogMessage(name + QStringLiteral(" exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EXCEPT ") + name + QStringLiteral(": ") + What(e), 3);
        // An error allows the move, so that it cannot leave the user stuck on one entry.
        allowed = true;
    }
}

void TfrmMain::vtTrTFocusChanging(VirtualTree *sender, PVirtualNode oldNode, PVirtualNode newNode, int, int, bool &allowed)
{
    // The leave flag is passed by reference, because TrFocusChanging resets the member itself.
    TrFocusChanging(BO_LOADING_TR_TOPIC, BO_TR_TOPIC_LEAVE_OK, sender, oldNode, newNode, allowed,
                    QStringLiteral("vtTrTFocusChanging"));
}

void TfrmMain::vtTrPFocusChanging(VirtualTree *sender, PVirtualNode oldNode, PVirtualNode newNode, int, int, bool &allowed)
{
    TrFocusChanging(BO_LOADING_TR_POPUP, BO_TR_POPUP_LEAVE_OK, sender, oldNode, newNode, allowed,
                    QStringLiteral("vtTrPFocusChanging"));
}

namespace {

// The field's new text on the page's row and its entries: the focused entry of the list given,
// and the first entry of the other list with the same page.
void PostTitle(TfrmMain &f, DataSet &row, VirtualTree *list, VirtualTree *other, const char16_t *field,
               const std::function<QString &(TPageNodeData &)> &text, const QString &value)
{
    // The focused entry decides which page is written, not the row the table happens to be on.
    TPageNodeData *rec = list->GetNodeData<TPageNodeData>(list->FocusedNode());
    if (!rec)
        return;
    if (row.FieldByName(u"ID").AsInteger() != rec->TableID)
        row.Locate(QStringLiteral("ID"), rec->TableID);
    // Checked again after Locate: if the page's row was not found, nothing is written, so the text
    // cannot land on another page.
    if (row.FieldByName(u"ID").AsInteger() != rec->TableID)
        return;
    if (!Editing(row))
        row.Edit();
    row.FieldByName(field).SetAsString(value);
    // Posted at once, so the table holds the new text after each change and not only when the page
    // is left.
    row.Post();
    // The entry is written and repainted only if its text differs.
    if (text(*rec) != value) {
        list->BeginUpdate();
        text(*rec) = value;
        list->EndUpdate();
        list->InvalidateNode(list->FocusedNode());
    }
    // other is null where there is no second list to update, as for popups. The page may also be
    // absent from the second list, and then nothing more happens.
    if (other)
        if (PVirtualNode n = f.GetNodeWithID(other, rec->TableID))
            if (TPageNodeData *o = other->GetNodeData<TPageNodeData>(n)) {
                text(*o) = value;
                other->InvalidateNode(n);
            }
}

} // namespace

// Connected to the title field's changes, which come from loading a page as well as from typing.
// Only a field with the focus is taken as typing, so showing a page does not write its title back.
void TfrmMain::fldTrTitleChange(const QString &text)
{
    if (!fldTrTitleEdit->hasFocus() || !dm)
        return;
    try {
        // Tells PostTitle which member of the entry belongs to the table field it writes; the
        // other handlers below pass a different member the same way.
        const auto title = [](TPageNodeData &r) -> QString & { return r.Title; };
        if (pcTrContents->currentWidget() == tsTrContents) {
            VirtualTree *list = VisibleTrTopicList();
            PostTitle(*this, dm->dsTrT, list, list == vtTrT ? vtTrC : vtTrT, u"TranslatedTitle", title, text);
        } else {
            PostTitle(*this, dm->dsTrP, vtTrP, nullptr, u"TranslatedTitle", title, text);
        }
        // The first edit of a page with stored status 0 moves it to the amber status. The flag is
        // raised before the call, so the following keystrokes do not repeat it.
        if (!BO_TR_PAGE_STARTED) {
            BO_TR_PAGE_STARTED = true;
            btnTrStatusAmberClick();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldTrTitleChange exception: ") + What(e));
        WriteLogLine(QStringLiteral("* Exception: ") + What(e), 3);
    }
}

// Takes the same path as fldTrTitleChange but writes OriginalTitle and the entry's OriginalText.
// The field can be read-only, and it is then ignored even with the focus.
void TfrmMain::fldTrTitleOriginalChange(const QString &text)
{
    if (!fldTrTitleOriginal->hasFocus() || fldTrTitleOriginal->isReadOnly() || !dm)
        return;
    try {
        const auto original = [](TPageNodeData &r) -> QString & { return r.OriginalText; };
        if (pcTrContents->currentWidget() == tsTrContents) {
            VirtualTree *list = VisibleTrTopicList();
            PostTitle(*this, dm->dsTrT, list, list == vtTrT ? vtTrC : vtTrT, u"OriginalTitle", original, text);
        } else {
            PostTitle(*this, dm->dsTrP, vtTrP, nullptr, u"OriginalTitle", original, text);
        }
        if (!BO_TR_PAGE_STARTED) {
            BO_TR_PAGE_STARTED = true;
            btnTrStatusAmberClick();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldTrTitleOriginalChange exception: ") + What(e));
    }
}

// Unlike the two title handlers, this leaves the page's status as it is: choosing a revision does
// not count as starting the translation.
void TfrmMain::fldRevisionTSelect(const QString &text)
{
    if (!fldRevisionTEdit->hasFocus() || !dm)
        return;
    try {
        const auto revision = [](TPageNodeData &r) -> QString & { return r.TrRevision; };
        if (pcTrContents->currentWidget() == tsTrContents) {
            VirtualTree *list = VisibleTrTopicList();
            // The navigation list shows the revision; the contents tree does not.
            PostTitle(*this, dm->dsTrT, list, list == vtTrT ? nullptr : vtTrT, u"TrRevision", revision, text);
        } else {
            PostTitle(*this, dm->dsTrP, vtTrP, nullptr, u"TrRevision", revision, text);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldRevisionTSelect exception: ") + What(e));
    }
}

// Only the first change after a load does any work; BO_TR_RV_MODIFIED then lets the later ones
// pass straight through until the next page resets it. Changes made while a topic or popup loads
// are not the user's and are ignored.
void TfrmMain::rvTrScrollChange()
{
    try {
        if (!BO_TR_RV_MODIFIED && !BO_LOADING_TR_TOPIC && !BO_LOADING_TR_POPUP) {
            BO_TR_RV_MODIFIED = true;
            rvTrScroll->SetModified(true);
        }
    } catch (const std::exception &e) {
        // BO_TR_RV_MODIFIED is set first, so the save still takes the change.
        LogErrorLine(QStringLiteral("TfrmMain.rvTrScrollChange"), What(e));
    }
}

} // namespace qv
