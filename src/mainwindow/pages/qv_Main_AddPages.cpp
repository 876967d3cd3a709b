// Adding pages from the main window: a topic or heading in the contents tree, a popup in the
// popups list, and the menu command that chooses between the two.

#include "mainwindow/qv_Main.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_CodePages.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "common/TntRwEdit.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "dialogs/qv_AddTopic.h"
#include "dialogs/qv_TemplateFiles.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageSequence.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/CodePages.h"
#include "platform/tree/VirtualTree.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {

// True when the text comes through the system's ANSI code page unchanged. On a Western European
// code page "Über" passes, while a Greek title does not. The add commands use the answer to decide
// whether the page's styles must become Unicode.
bool SurvivesCodePage(const QString &text)
{
    bool lossy = false;
    WideToCodePage(text, AnsiCodePage(), &lossy);
    return !lossy;
}

// Clears a flag on every way out of a command.
struct FlagGuard {
    // The guard keeps a reference, so the flag must outlive it. It ends by setting false and does
    // not restore an earlier value, so two guards on one flag must not be nested.
    bool &flag;
    explicit FlagGuard(bool &f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

// Qt stacks override cursors, so each one set needs its own restore; the destructor sees to that
// on early returns and exceptions too.
struct CursorGuard {
    CursorGuard() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QGuiApplication::restoreOverrideCursor(); }
};

// Writes the caption with its count, such as "Contents (12)". A missing tab control or page is
// passed over.
void SetTabCount(QTabWidget *tabs, QWidget *page, const char *key, const char *english, int count)
{
    if (tabs && page)
        tabs->setTabText(tabs->indexOf(page), LoadStrWDef(QString::fromLatin1(key), QString::fromLatin1(english)) +
                                                  QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'));
}

// Gives the stored Sequence of a topic row, or nothing when there is no such row. An id of 0 or
// less stands for no row, which is how a missing neighbour ends up without a value.
std::optional<int> SequenceOfRow(int id)
{
    if (id <= 0)
        return std::nullopt;
    DataSet &g = dm->dsTGeneric;
    if (!g.Active())
        g.Open();
    // The open data set may be older than the row, so a miss is followed by one requery and a
    // second search before giving up.
    if (!g.Locate(QStringLiteral("ID"), id)) {
        g.Requery();
        if (!g.Locate(QStringLiteral("ID"), id))
            return std::nullopt;
    }
    return g.FieldByName(u"Sequence").AsInteger();
}

// Replaces every hit of a placeholder by the title, from the start of the editor.
void ReplacePlaceholder(RichViewEdit &editor, const QString &placeholder, const QString &title)
{
    if (placeholder.isEmpty())
        return;
    MoveCursorToBOF(editor);
    // The limit ends the loop if hits keep coming, for instance when the inserted title itself
    // contains the placeholder. The tenth thousandth hit stops it, so at most 9999 replacements
    // are made.
    int guard = 0;
    while (editor.SearchText(placeholder, rvseoDown) && ++guard < 10000)
        editor.InsertText(title);
    editor.Format();
}

// Two passes: first the placeholder in the language of the user interface, then the literal
// "[Title]", so a template written with the English placeholder is filled under another language
// as well. Read-only is lifted first because the add command sets it on the scrolling editor.
void FillTitle(RichViewEdit &editor, const QString &title)
{
    editor.setReadOnly(false);
    ReplacePlaceholder(editor, LoadStrWDef(QStringLiteral("IDS_TITLE_VARIABLE"), QStringLiteral("[Title]")), title);
    ReplacePlaceholder(editor, QStringLiteral("[Title]"), title);
    editor.SetModified(true);
}

// With an empty name or a file that is missing or cannot be opened, the editor keeps its content
// and the result is false.
bool LoadTemplateFile(RichViewEdit &editor, const QString &file)
{
    QFile f(file);
    if (file.isEmpty() || !f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    editor.LoadRVF(f.readAll());
    editor.Format();
    return true;
}

// A template file ("Name.qvt" or "NameNonscroll.qvt") in the folder that holds it: the
// author's own templates are read before the shipped ones.
QString TemplatePathOf(const QString &templatesFolder, const QString &fileName)
{
    // The first folder in the list that has the file wins. If none has it, the path in the given
    // folder is returned all the same, and LoadTemplateFile then finds no file there.
    const QStringList folders = TemplatesReadFolders(templatesFolder);
    for (const QString &folder : folders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + fileName))
            return folder + QLatin1Char('/') + fileName;
    return templatesFolder + QLatin1Char('/') + fileName;
}

// Turns one chosen template path into the pair of files for the scrolling and the nonscrolling
// editor. The user may have picked either one, and the log tells which case applied.
TemplateFiles LogTemplateFiles(const QString &path)
{
    const TemplateFiles t = TemplateFilesOf(path);
    if (!t.ChoseNonscroll) {
        LogMessage(QStringLiteral("Adding reference to Nonscroll=") + t.Nonscroll);
    } else {
        LogMessage(QStringLiteral("User Selected Nonscroll Template, we adjusted accordingly: Nonscroll=") + t.Nonscroll);
        LogMessage(QStringLiteral("Scroll=") + t.Scroll);
    }
    return t;
}

// Marks every text style in the editor's table, whether or not the text uses it, so a style
// applied later takes Unicode text too.
void MakeStylesUnicode(RichViewEdit *editor)
{
    if (!editor)
        return;
    RVStyle &style = editor->Style();
    for (int i = 0; i < style.TextStyles.Count(); ++i)
        style.TextStyles[i].Unicode = true;
}

} // namespace

// Created on first use with the main window as its Qt parent, which deletes it. The same dialog
// serves later calls, so btnContentsAddClick presets it before each showing.
TfrmAddTopic &TfrmMain::AddTopicDialog()
{
    if (!m_frmAddTopic)
        m_frmAddTopic = new TfrmAddTopic(this);
    return *m_frmAddTopic;
}

// Saves the open page, asks for the new one, places its tree node, inserts the Topics row, fills
// the node from the same values, orders the siblings, and finally loads and saves the page text
// and adds the index entry. The node comes before the row because ParentID and Sequence are taken
// from its place in the tree.
void TfrmMain::btnContentsAddClick(QObject *)
{
    if (BO_SAVING)
        return;
    FlagGuard adding(BO_ADDING_TOPIC);
    try {
        LogMessage(QStringLiteral("ADD TOPIC CLICKED, saving first..."));
        // The editors are cleared further down, so unsaved text has to be stored first. If the
        // save does not succeed, the command ends with nothing changed in the tree.
        const bool saved = SaveAll(this);
        LogMessage(QStringLiteral("Saved. Step 001"));
        if (!saved)
            return;
        // Brings the topics data set to the focused entry, since PageType is read from its current
        // row below.
        if (vtC->FocusedNode())
            SynchTopicsWithCurrentContentsEntry();
        LogMessage(QStringLiteral("Step 002"));

        TfrmAddTopic &dlg = AddTopicDialog();
        LogMessage(QStringLiteral("Filling list of last used Templates"));
        VirtualNode *focused = vtC->FocusedNode();
        // 0 stands for a heading, 1 for another page, and -1 for no entry to go by: nothing
        // focused, or no topic rows.
        int currentKind = -1;
        if (focused && dm->dsT.Active() && !dm->dsT.IsEmpty())
            currentKind = dm->dsT.FieldByName(u"PageType").AsString() == QLatin1String("H") ? 0 : 1;
        if (!focused)
            currentKind = -1;
        dlg.PresetForAdd(currentKind);
        LogMessage(QStringLiteral("Step 004"));
        LogMessage(QStringLiteral("Waiting for users response..."));
        if (ShowModal(dlg) != mrOk)
            return;

        CursorGuard cursor;
        LogMessage(QStringLiteral("User said OK to add"));
        const QString title = dlg.fldTitle->text();
        const bool fitsCodePage = SurvivesCodePage(title);
        LogMessage(QStringLiteral("Clearing Help Text Areas..."));
        // Read-only is lifted before the clearing, and both editors are emptied so that text of
        // the previous page cannot end up in the new one.
        for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
            ed->setReadOnly(false);
            ed->Clear();
            ed->Format();
        }
        const QString templateName = dlg.btnTopic->isChecked() || dlg.btnHeading->isChecked() ? dlg.TemplateFile : QString();
        LogMessage(QStringLiteral("Using Template: ") + templateName);
        TfrmAddTopic::RememberTemplate(templateName);
        LogMessage(QStringLiteral("Adding new entry"));
        const bool heading = dlg.btnHeading->isChecked();

        // Place the node.
        vtC->BeginUpdate();
        VirtualNode *node = nullptr;
        focused = vtC->FocusedNode();
        // The order of the cases matters. An empty tree has no node to insert next to, so it is
        // handled first. With no focused node, anything but "bottom" goes to the top, even an
        // indent. The last two cases therefore have a focused node to attach to.
        if (vtC->RootNodeCount() == 0) {
            node = vtC->AddChild(nullptr);
        } else if (dlg.rbtIndent->isChecked() && focused) {
            node = vtC->AddChild(focused);
        } else if (dlg.rbtnTop->isChecked() || (!focused && !dlg.rbtnBottom->isChecked())) {
            node = vtC->InsertNode(vtC->GetFirst(), AttachMode::InsertBefore);
        } else if (dlg.rbtnBottom->isChecked() || !focused) {
            node = vtC->AddChild(nullptr);
        } else if (dlg.rbtnAbove->isChecked()) {
            node = vtC->InsertNode(focused, AttachMode::InsertBefore);
        } else {
            node = vtC->InsertNode(focused, AttachMode::InsertAfter);
        }
        // The siblings' values as they are now (other commands write the rows directly).
        if (dm->dsTGeneric.Active())
            dm->dsTGeneric.Requery();
        // Parent 0 marks the top level, both in the row and in the choice of renumbering below.
        VirtualNode *parentNode = vtC->NodeParent(node);
        const int parentId = parentNode ? TableIDOf(vtC, parentNode) : 0;
        // Either neighbour can be missing, at the start or the end of a level or for an only
        // child; its value is then empty.
        const std::optional<int> previous = SequenceOfRow(TableIDOf(vtC, vtC->GetPreviousSibling(node)));
        const std::optional<int> next = SequenceOfRow(TableIDOf(vtC, vtC->GetNextSibling(node)));
        const int sequence = NewEntrySequence(previous, next);

        LogMessage(QStringLiteral("Adding Topic/Heading: ") + title);
        // An edit still open on another row is posted while that row is current, before the
        // requery below reloads the data set.
        if (dm->dsT.State() == DataSetState::Edit || dm->dsT.State() == DataSetState::Insert)
            dm->dsT.Post();
        const qint64 helpId = dm->GetNextHelpID();
        const QString cs = dm->GetContextString(dlg.fldCS->text(), QString::number(helpId));
        LogMessage(QStringLiteral("Posting Record iParentID=") + QString::number(parentId));
        // Two values are used twice: the title also becomes SearchKeys, and the help ID also
        // becomes BrowseID.
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (Title, PageType, ImageIndex, ParentID, Sequence, SearchKeys, "
                                      "HelpID, ContextString, BrowseID, StatusIndex) VALUES (:T, :PT, :II, :P, :S, :T, "
                                      ":H, :CS, :H, 1)"),
                       {{QStringLiteral("T"), title},
                        {QStringLiteral("PT"), heading ? QStringLiteral("H") : QStringLiteral("T")},
                        {QStringLiteral("II"), heading ? 1 : 9},
                        {QStringLiteral("P"), parentId},
                        {QStringLiteral("S"), sequence},
                        {QStringLiteral("H"), helpId},
                        {QStringLiteral("CS"), cs}});
        // Must be read straight after the insert, as another insert on the same connection would
        // replace it.
        const int newId = int(dm->db.LastInsertRowId());
        LogMessage(QStringLiteral("iIDNew=") + QString::number(newId));
        // The row was inserted by SQL behind the data set's back. It is reloaded and moved to the
        // new row, where the saving and loading of properties below expect it.
        dm->dsT.Requery();
        dm->dsT.Locate(QStringLiteral("ID"), newId);

        TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node);
        // The node repeats what was written to the row, so both must change together: image 1 for
        // a heading and 9 for a topic, and "1" for StatusIndex 1.
        if (rec) {
            rec->Title = title;
            rec->TableID = newId;
            rec->ImageIndex = heading ? 1 : 9;
            rec->ContextString = cs;
            rec->HelpID = QString::number(helpId);
            rec->PageKind = heading ? 0 : 1;
            rec->SecondText = QStringLiteral("1");
        }
        LogMessage(QStringLiteral("dm.dsT.FieldByName(ID).AsInteger=") + QString::number(newId));
        vtC->EndUpdate();
        LogMessage(QStringLiteral("NewNode ID=") + QString::number(newId));
        // The flag is down only while selection and focus are moved by code; a topic made from a
        // template is loaded by an explicit call later.
        BO_VTC_READY = false;
        vtC->ClearSelection();
        for (int i = 0; i < 2; ++i) {
            vtC->SetSelected(node, true);
            vtC->SetFocusedNode(node);
        }
        vtC->ScrollIntoView(node);
        BO_VTC_READY = true;
        rvScroll->setReadOnly(true);
        // A new page gets a check box only while the tree shows them (deleting several
        // pages); otherwise it would show an empty box nothing reads.
        VirtualNode *other = vtC->GetFirst();
        // Any node other than the new one serves as the sample for the whole tree. If the new node
        // is alone, there is no sample and it gets no check box.
        if (other == node)
            other = vtC->GetNext(node);
        if (other && vtC->CheckType(other) != CheckType::None)
            vtC->SetCheckType(node, CheckType::CheckBox);

        // The navigation list, when it has been filled.
        try {
            // The topic row exists by now, so a failure in this list is logged and the rest of the
            // command goes on. The copy is appended at the end of the list, wherever the page sits
            // in the tree.
            if (vtNav && vtNav->TotalCount() > 0) {
                VirtualNode *nav = vtNav->AddChild(nullptr);
                if (TPageNodeData *n = vtNav->GetNodeData<TPageNodeData>(nav); n && rec)
                    *n = *rec;
                LogMessage(QStringLiteral("NavNode=") + QString::number(helpId) + QStringLiteral(" - ") + cs);
                vtNav->ClearSelection();
                vtNav->SetSelected(nav, true);
                vtNav->SetFocusedNode(nav);
                vtNav->ScrollIntoView(nav);
            }
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("add contents - adding Nav Node exception: ") + QString::fromUtf8(e.what()));
        }

        // Sibling order: the top level is always renumbered; a nested level when the new
        // value does not sit strictly between its neighbours (ties would leave the order open).
        LogMessage(QStringLiteral("IterateSubtree BEGIN"));
        BO_RESEQUENCING = false;
        // For example, between neighbours 10000 and 20000 a new value of 15000 leaves a nested
        // level alone. Between 10000 and 10001 no whole number is free, so the level has to be
        // renumbered.
        if (parentId == 0)
            SequenceContentsRootNodes();
        else if (LevelNeedsRenumbering(previous, next, sequence))
            ResequenceContentsCurrentLevel(node);
        BO_RESEQUENCING = false;
        LogMessage(QStringLiteral("IterateSubtree END"));
        SetTabCount(pcLeft, tsC, "IDS_CONTENTS", "Contents", vtC->TotalCount());
        // Renumbering requeries the data set and searches for its former row; this check makes
        // sure that the properties below go to the new page.
        if (dm->dsT.FieldByName(u"ID").AsInteger() != newId) {
            LogMessage(QStringLiteral("Oops 01, not pointing to the correct topic in the DB, correcting now!"));
            dm->dsT.Locate(QStringLiteral("ID"), newId);
        }

        // Stores the page for the first time. Both loaded-page numbers are set to the new row and
        // the text is marked as modified before the save, so the editors' content is stored under
        // this page. It must run after the editors have their final text.
        auto firstSave = [&] {
            if (dm->dsT.FieldByName(u"ID").AsInteger() != newId) {
                LogMessage(QStringLiteral("Oops, not pointing to the correct topic in the DB, correcting now!"));
                dm->dsT.Locate(QStringLiteral("ID"), newId);
            }
            BO_RV_MODIFIED = true;
            I_CURRENTLY_LOADED_TOPIC_ID = newId;
            I_V5_CURRENTLY_LOADED_TOPIC_ID = newId;
            SaveTopicHelpText(true);
            SaveTopicProperties();
            LoadPageProperties(dm->dsT);
        };

        // Three cases follow: a topic with a template, a heading with a template, and any page
        // without one. A heading with no template name therefore takes the last branch.
        if (!templateName.isEmpty() && !heading) {
            const QString path = TemplatePathOf(Settings.DirTemplates, templateName);
            LogMessage(QStringLiteral("Template = ") + path);
            const TemplateFiles files = LogTemplateFiles(path);
            LoadTemplateFile(*rvScroll, files.Scroll);
            LoadTemplateFile(*rvNonscroll, files.Nonscroll);
            if (!fitsCodePage) {
                // The conversion comes before the title is filled in, because the styles have to
                // take Unicode before characters outside the code page are inserted. Without a
                // converter, the styles of both editors are marked directly.
                if (ConvertPageToUnicode)
                    ConvertPageToUnicode();
                else {
                    MakeStylesUnicode(rvScroll);
                    MakeStylesUnicode(rvNonscroll);
                }
            }
            FillTitle(*rvScroll, title);
            BO_RV_MODIFIED = true;
            FillTitle(*rvNonscroll, title);
            if (pnlRvEdits)
                pnlRvEdits->show();
            ApplyProjectBackgroundColors();
            PageEditorLink().LoadMasterStylesForCurrentPage();
            // Master styles can change fonts and spacing, so the lines are laid out again.
            rvScroll->Format();
            QApplication::processEvents();
            try {
                rvScroll->setFocus();
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("AddTopic - tried to set rvScroll.SetFocus. ") + QString::fromUtf8(e.what()));
            }
            if (statusUnicode) {
                // The style number is checked against the table before it is used as an index.
                const int st = rvScroll->CurTextStyleNo();
                statusUnicode->setVisible(st >= 0 && st < rvScroll->Style().TextStyles.Count() &&
                                          rvScroll->Style().TextStyles[st].Unicode);
            }
            ActiveEditor = rvScroll;
            firstSave();
            LogMessage(QStringLiteral("  We are in btnContentsAddClick - calling frmMainProps.LoadTopicConTree"));
            // The value -1 matches no row, so the focus handler called next finds no page marked
            // as loaded and the new one is shown from what was just saved.
            I_CURRENTLY_LOADED_TOPIC_ID = -1;
            I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            vtCFocusChanged(vtC, vtC->FocusedNode(), 0);
        } else if (!templateName.isEmpty()) {
            // A heading gets no text here: no template file is read and firstSave is not run. The
            // notice panels are looked up by name, and one that is not found is skipped.
            for (const char *name : {"pnlNoticeExternal", "pnlNoticeHeading", "pnlNoticeMerge"})
                if (auto *w = qobject_cast<QWidget *>(Control(QString::fromLatin1(name))))
                    w->hide();
            if (pnlRvEdits)
                pnlRvEdits->hide();
            rvScroll->Clear();
            rvNonscroll->Clear();
            ShowNoTopicsYet();
            PagePropsPanel().ShowHeadingIsEditable(true);
            LoadPageProperties(dm->dsT);
            BO_LOADING_TOPIC = false;
        } else {
            if (pnlRvEdits)
                pnlRvEdits->show();
            rvScroll->Clear();
            rvNonscroll->Clear();
            ApplyProjectBackgroundColors();
            PageEditorLink().LoadMasterStylesForCurrentPage();
            ActiveEditor = rvScroll;
            QApplication::processEvents();
            // The blank page is saved at once, so it has stored text and properties before
            // anything is typed.
            firstSave();
            LogMessage(QStringLiteral("  frmMainProps.LoadTopicConTree A2"));
        }

        // A topic's first index entry.
        if (!heading) {
            const QString rowTitle = title;
            // Links the keyword to the page by its context string, and does so for each new topic.
            // Keys holds the keyword itself, so a second topic titled "Printing" adds a second
            // link but no second keyword.
            dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, Title, ContextString) VALUES (:K, :K, :C)"),
                           {{QStringLiteral("K"), rowTitle}, {QStringLiteral("C"), cs}});
            const bool known = LocateW(QStringLiteral("Keys"), QStringLiteral("Keyword"), rowTitle);
            if (!known) {
                LogMessage(QStringLiteral("Adding Index entry"));
                LogMessage(QStringLiteral("001"));
                dm->db.Execute(QStringLiteral("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 0, :K)"),
                               {{QStringLiteral("K"), rowTitle}});
                LogMessage(QStringLiteral("002"));
                const int keyId = int(dm->db.LastInsertRowId());
                // The index tree may not exist; the database row above is written either way.
                if (vtI) {
                    vtI->BeginUpdate();
                    VirtualNode *k = vtI->AddChild(nullptr);
                    if (TPageNodeData *kr = vtI->GetNodeData<TPageNodeData>(k)) {
                        kr->SecondText = rowTitle;
                        kr->Title = rowTitle;
                        kr->TableID = keyId;
                    }
                    vtI->EndUpdate();
                }
                // Set only when a keyword was really added; a new link to a known keyword does not
                // count.
                SetProjectProperty(pp::IndexChanged, QStringLiteral("Yes"));
            }
            // Only data sets at rest are reloaded, so an edit in progress is left alone.
            for (DataSet *ds : {&dm->dsK, &dm->dsKT})
                if (ds->Active() && ds->State() == DataSetState::Browse)
                    ds->Requery();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnContentsAddClick exception: ") + QString::fromUtf8(e.what()));
        // The exception may have come while the tree's updates were held back, and without this
        // call it would stay frozen.
        if (vtC)
            vtC->EndUpdate();
    }
    LogMessage(QStringLiteral("END Add Topic************************************"));
}

// Follows the same path as a new topic, but popups form a flat list: there is no position to ask
// for and no Sequence to work out. The text put into the editor is only marked as modified here,
// not saved.
void TfrmMain::btnAddPopupClick(QObject *)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("btnAddPopupClick"));
        if (!SaveAll(this))
            return;
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_NEW_POPUP_TITLE"), QStringLiteral("New Popup Title")));
        prompt.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_TITLE"), QStringLiteral("Title")) + QLatin1Char(':'));
        prompt.btnHelp->hide();
        if (ShowModal(prompt) != mrOk)
            return;
        const QString title = prompt.editText->text();
        // An empty title ends the command before a help ID is drawn or a row is written.
        if (title.isEmpty())
            return;
        LogMessage(QStringLiteral("Adding: ") + title);
        if (dm->dsP.State() == DataSetState::Edit || dm->dsP.State() == DataSetState::Insert)
            dm->dsP.Post();
        const qint64 helpId = dm->GetNextPopupHelpID();
        const QString cs = dm->GetContextString(title, QString::number(helpId));
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (HelpID, ContextString, Title, StatusIndex) VALUES (:H, :C, :T, 1)"),
                       {{QStringLiteral("H"), helpId}, {QStringLiteral("C"), cs}, {QStringLiteral("T"), title}});
        const int newId = int(dm->db.LastInsertRowId());
        LogMessage(QStringLiteral("Saved"));
        // As with topics, the row came in by SQL, so the data set is reloaded and moved to it
        // before the handler below runs.
        dm->dsP.Requery();
        dm->dsP.Locate(QStringLiteral("ID"), newId);

        vtP->BeginUpdate();
        VirtualNode *node = vtP->AddChild(nullptr);
        if (TPageNodeData *rec = vtP->GetNodeData<TPageNodeData>(node)) {
            rec->Title = title;
            rec->TableID = newId;
            rec->ContextString = cs;
            rec->HelpID = QString::number(helpId);
            rec->SecondText = QStringLiteral("1");
        }
        LogMessage(QStringLiteral("dm.dsPID.AsInteger=") + QString::number(newId));
        vtP->EndUpdate();
        LogMessage(QStringLiteral("NewNode ID=") + QString::number(newId));
        vtP->ClearSelection();
        for (int i = 0; i < 2; ++i) {
            vtP->SetSelected(node, true);
            vtP->SetFocusedNode(node);
        }
        vtP->ScrollIntoView(node);
        // The focus handler is called directly, and before any text goes into the editor, so that
        // the template and title below are put into the new popup and not the one shown before.
        vtPFocusChanged(vtP, node, 0);

        const QString ini = Settings.IniFile;
        // A missing setting counts as "1", so the title is added by default. With any other value
        // the editor just gets the focus.
        if (ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("AddTitleToPopupHelpText"), QStringLiteral("1")) !=
            QLatin1String("1")) {
            rvScroll->setFocus();
        } else {
            // Only the scrolling half of the template is loaded. With no remembered template the
            // popup starts with its title alone.
            const QString last = ReadIniString(ini, QStringLiteral("LastUsedTemplates"), QStringLiteral("0"), QString());
            if (!last.isEmpty()) {
                const TemplateFiles files = LogTemplateFiles(TemplatePathOf(Settings.DirTemplates, last));
                LoadTemplateFile(*rvScroll, files.Scroll);
            }
            rvScroll->setFocus();
            // Back to the start, so that the title lands above the template's text.
            MoveCursorToBOF(*rvScroll);
            // Bold for the title typed next, then back to the normal style.
            RVTextStyle bold = rvScroll->Style().TextStyles.Count() ? rvScroll->Style().TextStyles[0] : RVTextStyle();
            bold.Style |= fsBold;
            const int plain = 0;
            // A matching style already in the table is reused, so adding popups does not pile up
            // identical bold styles.
            rvScroll->SetCurTextStyleNo(rvScroll->Style().FindOrAddTextStyle(bold));
            rvScroll->InsertText(title);
            rvScroll->InsertParagraphBreak();
            // Set after the paragraph break, so that what the user types below the title is in
            // style 0 and not bold.
            rvScroll->SetCurTextStyleNo(plain);
            rvScroll->SetModified(true);
            BO_RV_MODIFIED = true;
        }
        if (statusUnicode) {
            const int st = rvScroll->CurTextStyleNo();
            statusUnicode->setVisible(st >= 0 && st < rvScroll->Style().TextStyles.Count() &&
                                      rvScroll->Style().TextStyles[st].Unicode);
        }
        ActiveEditor = rvScroll;
        if (!SurvivesCodePage(title)) {
            if (ConvertPageToUnicode)
                ConvertPageToUnicode();
            else
                MakeStylesUnicode(rvScroll);
        }
        QApplication::processEvents();
        SetTabCount(pcLeft, tsP, "IDS_POPUPS", "Popups", vtP->TotalCount());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddPopupClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// The left tab decides: the contents tree adds a topic or heading, the popups list adds a popup,
// and on any other tab nothing happens. The contents page must be in front.
void TfrmMain::mnuAddTopicHeadingClick(QObject *sender)
{
    if (BO_SAVING || !pcMain || pcMain->currentWidget() != tsContentsTopics)
        return;
    try {
        QTabWidget *pcTopics = qobject_cast<QTabWidget *>(Control(QStringLiteral("pcTopics")));
        QWidget *tsHT = qobject_cast<QWidget *>(Control(QStringLiteral("tsHT")));
        // The inner topics tab matters only if both controls are found; when either is missing,
        // the contents tree alone is enough.
        if (pcLeft->currentWidget() == tsC && (!pcTopics || !tsHT || pcTopics->currentWidget() == tsHT))
            btnContentsAddClick(sender);
        else if (pcLeft->currentWidget() == tsP)
            btnAddPopupClick(sender);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuAddTopicHeadingClick exception: ") + QString::fromUtf8(e.what()));
        LogMessage(QStringLiteral("* EXCEPT mnuAddTopicHeadingClick: ") + QString::fromUtf8(e.what()));
    }
}

// Renumbers one level 10000, 20000, ... in tree order, in one transaction.
static void RenumberLevel(TfrmMain &f, VirtualNode *first)
{
    // The numbers are collected before anything is written. Nodes without a table row are left out
    // and take up no number.
    QList<int> ids;
    for (VirtualNode *n = first; n; n = f.vtC->GetNextSibling(n))
        if (const int id = f.TableIDOf(f.vtC, n); id > 0)
            ids << id;
    if (ids.isEmpty())
        return;
    // Inside a transaction that is already running, the updates join it, and committing or rolling
    // back is left to whoever began it.
    const bool own = !dm->db.InTransaction();
    if (own)
        dm->db.BeginTrans();
    try {
        int seq = 0;
        // Rows 7, 3 and 12 in tree order get 10000, 20000 and 30000. The gaps let later pages be
        // inserted without touching their neighbours.
        for (int id : ids)
            dm->db.Execute(QStringLiteral("UPDATE Topics SET Sequence = :S WHERE ID = :I"),
                           {{QStringLiteral("S"), seq += 10000}, {QStringLiteral("I"), id}});
        if (own)
            dm->db.CommitTrans();
    } catch (...) {
        if (own)
            dm->db.RollbackTrans();
        // Passed on after the rollback, so the caller learns that the order was not stored;
        // btnContentsAddClick logs it.
        throw;
    }
    for (DataSet *ds : {&dm->dsT, &dm->dsTGeneric})
        if (ds->Active() && ds->State() == DataSetState::Browse) {
            // The requery loses the position, so the current row's ID is noted first and looked up
            // again. The add command counts on this, as its data set stands on the new page.
            const int at = ds->IsEmpty() ? 0 : ds->FieldByName(u"ID").AsInteger();
            ds->Requery();
            if (at)
                ds->Locate(QStringLiteral("ID"), at);
        }
}

// The first node of the tree is on the top level, and RenumberLevel follows siblings only, so
// nested pages keep their numbers.
void TfrmMain::SequenceContentsRootNodes()
{
    BO_RESEQUENCING = true;
    RenumberLevel(*this, vtC->GetFirst());
    BO_RESEQUENCING = false;
}

void TfrmMain::ResequenceContentsCurrentLevel(VirtualNode *node)
{
    if (!node)
        return;
    BO_RESEQUENCING = true;
    VirtualNode *parent = vtC->NodeParent(node);
    // Starts at the first sibling, not at the given node, so the whole level is numbered. A node
    // without a parent belongs to the top level.
    RenumberLevel(*this, parent ? vtC->GetFirstChild(parent) : vtC->GetFirst());
    BO_RESEQUENCING = false;
}

} // namespace qv
