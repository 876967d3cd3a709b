// Links in the page editors: creating and editing them through the link dialog, linking to
// an anchor of the page, removing the link at the caret, and the Links row helpers.

#include "mainwindow/qv_Main.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_ExpandableParagraph.h"
#include "editor/qv_LinkModel.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"
#include "pages/qv_PageNodeData.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace qv {

namespace {
// A link is held in two places: the text carries a jump style and a tag with the decimal LinkID,
// and the Links row with that ID says where it leads. The insert commands install a callback on
// the shared hyperlink action, and that callback creates or edits the row and hands the ID back as
// the tag. Editing goes the other way, from the tag at the caret to the row. Before a row is
// written, the page datasets are synchronised with the trees, because the page's context string
// becomes the link's source. BuildLinkCommands has to run before the other commands, since it
// creates the action, menus and hidden editors they use.
constexpr int kLinkPureBlue = 0xFF0000; // 0x00BBGGRR
// The size to which the anchor submenu is filled; its actions are created once and then reused.
constexpr int kAnchorEntries = 31;

// The Jump flag alone makes a style a link, not its colour or underline. The range check comes
// first because a style number may lie outside the table.
bool IsLinkStyle(const RichViewEdit &ed, int styleNo)
{
    return ed.Style().TextStyles.IsValid(styleNo) && ed.Style().TextStyles[styleNo].Jump;
}

// Asks the innermost editor, since inside a table cell the caret belongs to the nested editor and
// not to the outer one.
bool CaretOnLink(RichViewEdit &ed)
{
    return IsLinkStyle(ed, ed.InnermostEditor().GetCurrentTextStyle());
}

// A new link style for the selection in the colour (a copy of the caret's style).
void RestyleSelectionAsLink(RichViewEdit &ed, int color)
{
    RVStyle &st = ed.Style();
    const int caret = ed.InnermostEditor().GetCurrentTextStyle();
    // Works on a copy, so other text that uses the caret's style keeps its look, and font and size
    // carry over to the link. An invalid style number falls back to a default style.
    RVTextStyle link = st.TextStyles.IsValid(caret) ? st.TextStyles[caret] : RVTextStyle();
    link.Color = color;
    link.HoverColor = color;
    link.Style |= fsUnderline;
    link.JumpCursor = crJump;
    link.Jump = true;
    link.Standard = false;
    ed.ApplyTextStyle(st.TextStyles.Add(link));
}

QString IniOf(const TIniSettings &s)
{
    return s.IniFile.isEmpty() ? ProjectsFolder + QStringLiteral("HelpSettings.ini") : s.IniFile;
}

// Returns -1 when there is no tree or no focused node, a value LocateId refuses.
int FocusedPageId(TfrmMain &f, VirtualTree *tree)
{
    if (!tree)
        return -1;
    VirtualNode *node = tree->FocusedNode();
    return node ? f.TableIDOf(tree, node) : -1;
}

// Moves the dataset to the record with this ID and returns false when there is none. A negative ID
// leaves the dataset as it is, not even opening it.
bool LocateId(DataSet &ds, int id)
{
    if (id < 0)
        return false;
    if (!ds.Active())
        ds.Open();
    // Already standing on the record saves the search. The Eof, Bof and count checks come first so
    // that ID is only read from a real record.
    if (!ds.Eof() && !ds.Bof() && ds.RecordCount() > 0 && ds.FieldByName(u"ID").AsInteger() == id)
        return true;
    // The comma expression requeries only after a first miss and then yields the second search's
    // result, so a record added since the last query is still found.
    return ds.Locate(QStringLiteral("ID"), id) || (ds.Requery(), ds.Locate(QStringLiteral("ID"), id));
}

// Takes a copy of the current record, which stays valid when the dataset later moves to another
// link. A null popup width becomes 0.
TLinkRow RowOf(DataSet &links)
{
    TLinkRow r;
    r.LinkType = links.FieldByName(u"LinkType").AsString();
    r.LinkFromCS = links.FieldByName(u"LinkFromCS").AsString();
    r.LinkToCS = links.FieldByName(u"LinkToCS").AsString();
    r.HelpFile = links.FieldByName(u"HelpFile").AsString();
    r.Window = links.FieldByName(u"Window").AsString();
    r.Frame = links.FieldByName(u"Frame").AsString();
    r.Bookmark = links.FieldByName(u"Bookmark").AsString();
    r.HtmlPopupWidth = links.FieldByName(u"HtmlPopupWidth").IsNull() ? 0 : links.FieldByName(u"HtmlPopupWidth").AsInteger();
    return r;
}

// Overwrites whichever record the dataset stands on, so the caller must have located the link just
// before. LinkID is not written, and tags in the text that carry it keep working.
void WriteRow(DataSet &links, const TLinkRow &r)
{
    links.Edit();
    links.FieldByName(u"LinkFromCS").SetAsString(r.LinkFromCS);
    links.FieldByName(u"LinkToCS").SetAsString(r.LinkToCS);
    links.FieldByName(u"LinkType").SetAsString(r.LinkType);
    links.FieldByName(u"HelpFile").SetAsString(r.HelpFile);
    links.FieldByName(u"Window").SetAsString(r.Window);
    links.FieldByName(u"Frame").SetAsString(r.Frame);
    links.FieldByName(u"Bookmark").SetAsString(r.Bookmark);
    links.FieldByName(u"HtmlPopupWidth").SetAsInteger(r.HtmlPopupWidth);
    links.Post();
}

// Leaves dsLinks on the row when it returns true, which RowOf and WriteRow rely on. After a miss
// it requeries once, so a row just created is found as well.
bool LocateLink(int linkId)
{
    DataSet &links = dm->dsLinks;
    if (!links.Active())
        links.Open();
    return links.Locate(QStringLiteral("LinkID"), linkId) || (links.Requery(), links.Locate(QStringLiteral("LinkID"), linkId));
}

void TellLinkNotCreated()
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_LINK_NOT_CREATED"), QString(),
                   MB_OK | MB_ICONWARNING);
}
} // namespace

// Read from the settings at each call, so a changed preference counts for the next link; without
// an entry the colour is pure blue.
int TfrmMain::LinkFontColor() const
{
    return ReadIniInteger(IniOf(Settings), QStringLiteral("Preferences"), QStringLiteral("LinkFontColor"), kLinkPureBlue);
}

void TfrmMain::ShowReadOnlyPageWarning()
{
    WideMessageBox(QStringLiteral("IDS_WARNING"),
                   BO_PAGE_REFERENCED ? QStringLiteral("IDS_REFERENCED_MSG") : QStringLiteral("IDS_PAGE_LOCKED"), QString(),
                   MB_OK | MB_ICONWARNING);
}

// True means the caller has to stop, and the user has already been told why. It applies to the
// topics tab only; a read-only editor on another tab gives false.
bool TfrmMain::RefusesReadOnlyPage(RichViewEdit *editor)
{
    if (!editor || !editor->isReadOnly() || pcMain->currentWidget() != tsContentsTopics)
        return false;
    ShowReadOnlyPageWarning();
    return true;
}

// Does nothing unless the contents tab is the left one, because otherwise the focused node does
// not say which topic is meant. The navigation tree counts instead of the contents tree while it
// is shown.
void TfrmMain::SyncTopicDatasetToTree()
{
    if (!pcLeft || pcLeft->currentWidget() != tsC || !dm)
        return;
    VirtualTree *tree = NavigationViewShown() ? vtNav : vtC;
    LocateId(dm->dsT, FocusedPageId(*this, tree));
}

// Has a side effect: it first moves the dataset behind the visible tab to the focused tree entry
// and then reads that record. The result is empty when the dataset is closed or has no records, so
// callers must expect an empty string.
QString TfrmMain::CurrentPageContextString()
{
    if (!dm)
        return QString();
    if (pcMain->currentWidget() == tsTranslations) {
        if (pcTranslations && pcTranslations->currentWidget() == tsTrPopups) {
            SynchTrPopupsWithCurrentTrPopupsEntry();
            return dm->dsTrP.Active() && !dm->dsTrP.IsEmpty() ? dm->dsTrP.FieldByName(u"ContextString").AsString() : QString();
        }
        SynchTrTopicsWithCurrentTrContentsEntry();
        return dm->dsTrT.Active() && !dm->dsTrT.IsEmpty() ? dm->dsTrT.FieldByName(u"ContextString").AsString() : QString();
    }
    if (pcLeft->currentWidget() == tsP) {
        SynchPopupsWithCurrentPopupEntry();
        return dm->dsP.Active() && !dm->dsP.IsEmpty() ? dm->dsP.FieldByName(u"ContextString").AsString() : QString();
    }
    SyncTopicDatasetToTree();
    return dm->dsT.Active() && !dm->dsT.IsEmpty() ? dm->dsT.FieldByName(u"ContextString").AsString() : QString();
}

// Picks the editor by tab, makes sure there is a selection or a link at the caret, and lets the
// hyperlink action call EditLink. The styling follows only when the action reports success.
void TfrmMain::mnuInsertLinkClick()
{
    LogMessage(QStringLiteral("mnuInsertLinkClick"));
    RichViewEdit *ed = nullptr;
    try {
        btnSaveProjectClick();
        if (dm && dm->dsT.Active())
            dm->dsT.Requery();
        if (pcMain->currentWidget() == tsContentsTopics) {
            if (ActiveEditor && ActiveEditor->isReadOnly()) {
                ShowReadOnlyPageWarning();
                return;
            }
            // On a tab that is neither topics nor translations, ed stays null and the command ends
            // quietly below.
            ed = ActiveEditor;
        } else if (pcMain->currentWidget() == tsTranslations) {
            QAction *unprotect = Action(QStringLiteral("mnuTrUnprotect"));
            if (!unprotect || !unprotect->isChecked()) {
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_LINKS_CANNOT_BE_EDITED_IN_PROTECTED_EDITOR"),
                               QString(), MB_OK | MB_ICONWARNING);
                return;
            }
            ed = ActiveTrEditor;
        }
        if (!ed || PageSaveInProgress)
            return;
        if (pcMain->currentWidget() == tsContentsTopics && pcLeft->currentWidget() == tsP &&
            CheckBoxQuestions(LoadStrW(QStringLiteral("IDS_WARNING")), LoadStrW(QStringLiteral("IDS_POPUPS_DO_NOT_SUPPORT_LINKS")),
                              QStringLiteral("PopupLinks")) != 0)
            return;
        // The link dialog sets this flag through the pointer in LinkDialogHost, so it is cleared
        // here to keep an earlier confirmation from counting for this run.
        LinkDialogConfirmed = false;
        BusyCursor cursor;
        QApplication::processEvents();
        if (!ed->SelectionExists() && !CaretOnLink(*ed)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_TEXT_FOR_LINK"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        LogMessage(QStringLiteral("Selected Text=") + ed->GetSelText());
        const int color = LinkFontColor();
        // Set anew on each run, because the anchor command installs CreateAnchorLink on the same
        // action.
        rvActionInsertHyperlink1->OnHyperlinkForm = [this](bool n, QString &t, QString &tg, bool &p) { EditLink(n, t, tg, p); };
        rvActionInsertHyperlink1->Color = color;
        rvActionInsertHyperlink1->HoverColor = color;
        rvActionInsertHyperlink1->PropertiesToApply = rvhpUnderline | rvhpCursor | rvhpJump;
        // EditLink runs as the action's callback, with the dialog open inside this call.
        if (!rvActionInsertHyperlink1->Execute(*ed))
            return;
        QApplication::processEvents();
        ed->viewport()->update();
        if (CaretOnLink(*ed) && ed->SelectionExists())
            RestyleSelectionAsLink(*ed, color);
        else
            LogMessage(QStringLiteral("There is no link here"));
        if (LinkDialogConfirmed && ed->SelectionExists()) {
            const int caretStyle = ed->InnermostEditor().GetCurrentTextStyle();
            if (ed->Style().TextStyles.IsValid(caretStyle) && ed->Style().TextStyles[caretStyle].Color != kLinkPureBlue)
                RestyleSelectionAsLink(*ed, kLinkPureBlue);
        }
        rvScrollChange(ed);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertLinkClick exception: ") + What(e));
    }
}

// Callback of the hyperlink action: target returns the LinkID to use as tag, and proceed tells the
// action to apply it. For a link that keeps its row proceed stays false, since only the row
// changes and the tag in the text remains right.
void TfrmMain::EditLink(bool /*insertNew*/, QString &text, QString &target, bool &proceed)
{
    LogMessage(QStringLiteral("EditLink: ") + text + QStringLiteral(" - ") + target);
    proceed = false;
    try {
        const bool onTranslations = pcMain->currentWidget() == tsTranslations;
        RichViewEdit *ed = onTranslations ? ActiveTrEditor : ActiveEditor;
        if (!ed || !dm)
            return;
        TfrmEditLink dlg(this);
        QString contextString;
        bool repointed = false;
        TLinkRow row;
        // Null means a new link is being made; otherwise it points to the local copy in row, which
        // must outlive the dialog.
        const TLinkRow *existing = nullptr;
        int linkId = 0;
        if (CaretOnLink(*ed)) {
            const QString linkText = SelectCurrentLink(*ed);
            const QString tag = ed->InnermostEditor().GetCurrentTag();
            LogMessage(QStringLiteral("pc=") + tag);
            bool ok = false;
            // The tag must be a plain number: "128" leads to row 128, while an empty tag or "abc"
            // fails the conversion and is reported as a bad link.
            linkId = tag.trimmed().toInt(&ok);
            if (!ok) {
                LogMessage(QStringLiteral("Failed to convert pc to an integer. Using Target:") + target);
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_BAD_LINK"), QString(), MB_OK | MB_ICONWARNING);
                return;
            }
            LogMessage(QStringLiteral("Locating LinkID"));
            if (!LocateLink(linkId)) {
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_BAD_LINK"), QString(), MB_OK | MB_ICONWARNING);
                return;
            }
            text = linkText;
            contextString = CurrentPageContextString();
            // Copied before GetNewLinkID and the second LocateLink, which can move the dataset
            // away from this row.
            row = RowOf(dm->dsLinks);
            // Say the text with tag 57 was copied from page A to page B. Row 57 names A as its
            // source, so B gets a new row, for example 91, and the tag becomes "91". Editing row
            // 57 instead would change the link on A too. The comparison ignores case, and on the
            // translations tab a new row is made even when the sources match.
            if (linkId != 0 && (row.LinkFromCS.compare(contextString, Qt::CaseInsensitive) != 0 || onTranslations)) {
                // A copied link, or a translation's: its own row, so the other page's stays.
                const int newId = dm->GetNewLinkID(contextString, row.LinkToCS, row.LinkType, row.HelpFile, row.Window,
                                                   row.Frame, row.Bookmark, QString::number(row.HtmlPopupWidth));
                if (newId <= 0) {
                    TellLinkNotCreated();
                    return;
                }
                LogMessage(QStringLiteral("This link, ") + QString::number(linkId) + QStringLiteral(" is from another CS: ") +
                           row.LinkFromCS + QStringLiteral(". Pointing it now to: ") + contextString);
                linkId = newId;
                // Handed back before the dialog opens, so the text takes the new tag even if the
                // dialog is then cancelled; the new row already holds the same destination as the
                // old one.
                target = QString::number(newId);
                proceed = true;
                repointed = true;
                row.LinkFromCS = contextString;
                // Moves dsLinks from the old row to the new one, so that later writes do not land
                // in the other page's link.
                LocateLink(linkId);
            }
            // Type X reuses the link columns: LinkToCS holds the image for the hidden state,
            // HelpFile the one for the visible state, and Bookmark is "none" when the paragraph
            // starts hidden. It has its own dialog and never reaches the normal one below.
            if (row.LinkType.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) {
                LogMessage(QStringLiteral("This is an ExpnadableParagraph"));
                TfrmExpandableParagraph xp(this);
                xp.ImagesFolder = Settings.DirTemplates + QStringLiteral("/Images");
                xp.SetProjectProperty = [this](int n, const QString &v) { SetProjectProperty(n, v); };
                PresetFromLinkRow(xp, row.LinkToCS, row.HelpFile, row.Bookmark, [this](int n) { return GetProjectProperty(n); });
                if (ShowModal(xp) == mrCancel)
                    return;
                row.Bookmark = xp.rbtHidden->isChecked() ? QStringLiteral("none") : QString();
                row.LinkToCS = xp.fldHiddenImage->text();
                row.HelpFile = xp.fldVisibleImage->text();
                // Located again because the dialog ran in between and the dataset may have moved;
                // if the row is gone, nothing is written.
                if (LocateLink(linkId))
                    WriteRow(dm->dsLinks, row);
                const QString ini = IniOf(Settings);
                // The two images are remembered for the next expandable paragraph, under key names
                // that must stay spelled as they are to match stored settings.
                WriteIniString(ini, QStringLiteral("LastUsed"), QStringLiteral("ExpandabeParagraphHidden"), row.LinkToCS);
                WriteIniString(ini, QStringLiteral("LastUsed"), QStringLiteral("ExpandabeParagraphVisible"), row.HelpFile);
                // The change went into the Links row and not into the text, so the editor cannot
                // notice it and has to be marked by hand.
                ed->SetModified(true);
                return;
            }
            existing = &row;
        }
        PresetLinkDialog(dlg, ed->GetSelText(), existing);
        if (!existing)
            dlg.labOriginalCS->clear();
        // A popup width that is empty or 0 is shown as 250, and the same default is applied after
        // the dialog in case the field was cleared.
        const QString width = dlg.fldHtmlPopupWidth->text().trimmed();
        if (width.isEmpty() || width == QLatin1String("0"))
            dlg.fldHtmlPopupWidth->setText(QStringLiteral("250"));
        LogMessage(QStringLiteral("Opening Link screen"));
        // The dialog fills a contents tree of its own, so choosing a target there does not move
        // the focus in the main window.
        if (vtC)
            FillContentsView(*dlg.vtC, *vtC);
        if (ShowModal(dlg) != mrOk)
            return;
        LogMessage(QStringLiteral("pcLeft.ActivePage=") + (pcLeft->currentWidget() ? pcLeft->currentWidget()->objectName() : QString()));
        // For an existing link on the translations tab the context string found before the dialog
        // is kept; in the other cases it is read now.
        if (!onTranslations || contextString.isEmpty())
            contextString = CurrentPageContextString();
        TLinkRow made = LinkRowFromDialog(dlg, contextString);
        if (made.HtmlPopupWidth == 0)
            made.HtmlPopupWidth = 250;
        LogMessage(QStringLiteral("wsWindow=") + made.Window);
        // An existing link keeps its LinkID, and only its row is rewritten. No new row is made
        // here, since a copied link received its own above.
        if (existing) {
            if (repointed)
                LogMessage(QStringLiteral("Locating the new LinkID"));
            // The exception ends in the handler below, which logs it, so WriteRow cannot overwrite
            // whichever record happened to be current.
            if (!LocateLink(linkId))
                throw Exception(QStringLiteral("The link's row is gone."));
            if (repointed)
                LogMessage(QStringLiteral("Located the new LinkID"));
            WriteRow(dm->dsLinks, made);
            dm->dsLinks.Requery();
            return;
        }
        const int newId = dm->GetNewLinkID(made.LinkFromCS, made.LinkToCS, made.LinkType, made.HelpFile, made.Window,
                                           made.Frame, made.Bookmark, QString::number(made.HtmlPopupWidth));
        if (newId <= 0) {
            // The text stays unlinked: a tag "0" would be a link to nothing.
            TellLinkNotCreated();
            return;
        }
        // Only now does the row exist, so the text is never tagged with an ID that has no row
        // behind it.
        target = QString::number(newId);
        proceed = true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EditLink exception: ") + What(e));
    }
}

// Runs each time the editor's context menu is about to show, so the submenu lists the anchors the
// document has at that moment.
void TfrmMain::mnuPopCreateLinkSubClick()
{
    try {
        QAction *sub = Action(QStringLiteral("mnuPopLinkAnchor"));
        QStringList names;
        CollectAnchorMenuNames(rvScroll->GetDocument(), names);
        if (!sub)
            return;
        QMenu *menu = sub->menu();
        if (!menu) {
            menu = new QMenu(this);
            sub->setMenu(menu);
        }
        // Normally true only on the first opening. Numbering continues from the present count, so
        // registered names stay unique if some actions already exist.
        if (menu->actions().size() < kAnchorEntries)
            for (int i = menu->actions().size(); i < kAnchorEntries; ++i) {
                auto *a = new QAction(menu);
                Register(a, QStringLiteral("mnuPopLinkAnchor%1").arg(i));
                menu->addAction(a);
                // The action passes itself along, because its text at the time of the click is
                // what identifies the anchor.
                connect(a, &QAction::triggered, this, [this, a] { mnuPopLinkAnchor0Click(a); });
            }
        if (names.isEmpty()) {
            // Without anchors the whole submenu disappears; its old entries keep their texts but
            // cannot be reached.
            sub->setVisible(false);
            return;
        }
        sub->setVisible(true);
        const QStringList shown = AnchorMenuEntries(names);
        const QList<QAction *> entries = menu->actions();
        for (int i = 0; i < entries.size(); ++i) {
            // Surplus actions are hidden and not deleted: with 3 texts to show, entries 0 to 2 are
            // visible and 3 to 30 are not.
            entries[i]->setVisible(i < shown.size());
            if (i < shown.size())
                entries[i]->setText(shown[i]);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EditAnchorError2: ") + What(e));
    }
}

void TfrmMain::mnuPopLinkAnchor0Click(QAction *sender)
{
    try {
        if (!sender)
            return;
        QString name = sender->text();
        // Only the first ampersand goes, as it marks the menu's shortcut letter: "&Intro" becomes
        // "Intro", and "&R&D" becomes "R&D".
        const qsizetype amp = name.indexOf(QLatin1Char('&'));
        if (amp >= 0)
            name.remove(amp, 1);
        // Kept in a member because the action's callback has no parameter for it; CreateAnchorLink
        // reads it during Execute below.
        ChosenAnchorName = name;
        RichViewEdit *ed = pcMain->currentWidget() == tsTranslations ? ActiveTrEditor : ActiveEditor;
        if (!ed)
            return;
        const int color = LinkFontColor();
        // Replaces the EditLink callback a previous insert may have left, so no dialog opens for
        // an anchor link.
        rvActionInsertHyperlink1->OnHyperlinkForm = [this](bool n, QString &t, QString &tg, bool &p) {
            CreateAnchorLink(n, t, tg, p);
        };
        rvActionInsertHyperlink1->Color = color;
        rvActionInsertHyperlink1->HoverColor = color;
        rvActionInsertHyperlink1->Execute(*ed);
        rvScrollChange(ed);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopLinkAnchor0Click exception: ") + What(e));
    }
}

// The counterpart of EditLink for a known destination: it creates the row without asking and
// returns its ID as the tag. Every early exit leaves proceed false, so the text stays unlinked.
void TfrmMain::CreateAnchorLink(bool, QString &, QString &target, bool &proceed)
{
    proceed = false;
    RichViewEdit *ed = pcMain->currentWidget() == tsTranslations ? ActiveTrEditor : ActiveEditor;
    if (!ed || !dm)
        return;
    const QString cs = CurrentPageContextString();
    // The same page's anchor: a topic link from the page to itself.
    const int id = dm->GetNewLinkID(cs, cs, QStringLiteral("T"), QString(), QString(), QString(), ChosenAnchorName,
                                    QStringLiteral("400"));
    // An ID of 0 or below means no row was made, and a tag with it would lead nowhere.
    if (id <= 0) {
        TellLinkNotCreated();
        return;
    }
    target = QString::number(id);
    proceed = true;
    if (ed->SelectionExists()) {
        const int caretStyle = ed->InnermostEditor().GetCurrentTextStyle();
        if (!ed->Style().TextStyles.IsValid(caretStyle) || ed->Style().TextStyles[caretStyle].Color != kLinkPureBlue)
            rvActionInsertHyperlink1->Color = rvActionInsertHyperlink1->HoverColor = kLinkPureBlue;
    }
}

// Widens the selection to the whole link item and returns true, or returns false and leaves the
// selection alone. Callers can then change the style or tag of the complete link.
bool TfrmMain::SelectLinkUnderCaret(RichViewEdit &editor)
{
    RVEditorBase &inner = editor.InnermostEditor();
    int item = inner.GetCurrentItemNo();
    if (inner.SelectionExists()) {
        int si, so, ei, eo;
        inner.GetSelectionBounds(si, so, ei, eo, true);
        // A selection from item 4 to item 6 is refused, since it is unclear which link is meant.
        // One that lies inside item 4 counts as item 4, wherever the caret is.
        if (si != ei)
            return false;
        item = si;
    }
    if (item < 0)
        return false;
    if (!IsLinkStyle(editor, inner.GetItemStyle(item)))
        return false;
    // Covers the item from its first to its last offset; with the caret in the middle of a link, a
    // style would otherwise not reach all of its text.
    inner.SetSelectionBounds(item, inner.GetOffsBeforeItem(item), item, inner.GetOffsAfterItem(item));
    editor.viewport()->update();
    return true;
}

// Turns the link in ActiveEditor back into ordinary text by clearing its tag and giving it a style
// without jump. The Links row is not touched here.
void TfrmMain::DeleteCurrentLink()
{
    RichViewEdit *ed = ActiveEditor;
    try {
        if (!ed)
            return;
        if (!SelectLinkUnderCaret(*ed)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_NO_LINK_HERE"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The tag goes first, while the whole link is still selected, so the plain text keeps no
        // LinkID.
        ed->SetCurrentTag(QString());
        RVStyle &st = ed->Style();
        // Starting from the link's own style keeps font, size and bold; only the underline, the
        // jump and the colours are taken back.
        RVTextStyle plain = st.TextStyles[ed->InnermostEditor().GetCurrentTextStyle()];
        plain.Style &= ~fsUnderline;
        plain.Jump = false;
        // The colours come from style 0, the first of the table, and from fixed defaults when the
        // table is empty.
        plain.Color = st.TextStyles.IsValid(0) ? st.TextStyles[0].Color : kColorBlack;
        plain.HoverColor = st.TextStyles.IsValid(0) ? st.TextStyles[0].HoverColor : kColorNone;
        plain.Standard = false;
        ed->ApplyTextStyle(st.TextStyles.Add(plain));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("DeleteCurrentLink exception: ") + What(e));
    }
}

void TfrmMain::mnuEditUnlinkClick()
{
    try {
        // Checked before anything changes, since removing a link edits both the tag and the style
        // of the text.
        if (ActiveEditor && ActiveEditor->isReadOnly()) {
            ShowReadOnlyPageWarning();
            return;
        }
        if (PageSaveInProgress)
            return;
        DeleteCurrentLink();
        rvScrollChange(ActiveEditor);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("mnuEditUnlinkClick"), What(e));
    }
}

void TfrmMain::mnuPopTrDeleteLinkClick()
{
    RichViewEdit *saved = ActiveEditor;
    try {
        // DeleteCurrentLink works on ActiveEditor only, so the translation editor takes that place
        // for the duration of the call.
        ActiveEditor = ActiveTrEditor;
        DeleteCurrentLink();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopTrDeleteLinkClick exception: ") + What(e));
    }
    // Stands after the handler so that the previous editor comes back after a failure too.
    ActiveEditor = saved;
}

// Changes only rows in which the page is both source and target, the form CreateAnchorLink writes.
// The comparison is exact, including case, so "Intro" does not match "intro".
void TfrmMain::RenameAnchorInLinks(const QString &oldText, const QString &newText)
{
    if (!dm)
        return;
    SyncTopicDatasetToTree();
    if (!dm->dsT.Active() || dm->dsT.IsEmpty())
        return;
    const QString cs = dm->dsT.FieldByName(u"ContextString").AsString();
    DataSet &links = dm->dsLinks;
    if (!links.Active())
        links.Open();
    // Fetches rows added since the last query, which the loop would otherwise miss.
    links.Requery();
    for (links.First(); !links.Eof(); links.Next()) {
        if (links.FieldByName(u"LinkFromCS").AsString() != cs || links.FieldByName(u"LinkToCS").AsString() != cs ||
            links.FieldByName(u"Bookmark").AsString() != oldText)
            continue;
        links.Edit();
        links.FieldByName(u"Bookmark").SetAsString(newText);
        links.Post();
    }
}

// Defined with the link removal code; BuildLinkCommands calls it as its last step.
void InstallEditorPageLinks(TfrmMain &main);

// Creates what the link commands share and then connects menus, buttons and editor events to them.
// The order matters: the lists and actions are created before the handlers that use them are
// connected.
void TfrmMain::BuildLinkCommands()
{
    rvActionInsertHyperlink1 = std::make_unique<RVActionInsertHyperlink>();

    // The window-name list other lists copy (the index panel's window box).
    if (!fldIndexWindow) {
        // A box already present in the window is used; only without one is a new box made, under
        // the hidden panel or else the window, which then owns it.
        fldIndexWindow = findChild<QComboBox *>(QStringLiteral("fldIndexWindow"));
        if (!fldIndexWindow) {
            fldIndexWindow = new QComboBox(pnlHidden ? pnlHidden : static_cast<QWidget *>(this));
            fldIndexWindow->setObjectName(QStringLiteral("fldIndexWindow"));
            Register(fldIndexWindow, QStringLiteral("fldIndexWindow"));
        }
    }
    // The host gives the link dialog access to this window's trees, flag and lists. It holds plain
    // pointers and callbacks to this window, so they are usable only while the window exists.
    TLinkDialogHost &host = LinkDialogHost();
    host.Contents = vtC;
    host.Popups = vtP;
    host.Navigation = vtNav;
    host.LoadVNavTree = [this] { LoadVNavTree(); };
    host.LinkConfirmed = &LinkDialogConfirmed;
    // Reads the box when asked, so window names added later are included.
    host.WindowNames = [this] {
        QStringList names;
        for (int i = 0; fldIndexWindow && i < fldIndexWindow->count(); ++i)
            names << fldIndexWindow->itemText(i);
        return names;
    };

    // The hidden editors of the link analyzer.
    for (RichViewEdit **ed : {&rvGeneric, &rvLog}) {
        *ed = new RichViewEdit(pnlHidden ? pnlHidden : static_cast<QWidget *>(this));
        (*ed)->hide();
    }
    rvGeneric->setObjectName(QStringLiteral("rvGeneric"));
    rvLog->setObjectName(QStringLiteral("rvLog"));

    // The navigation history behind the back arrow, and live-link mode.
    popLinkNavBack = new QMenu(this);
    Register(popLinkNavBack, QStringLiteral("popLinkNavBack"));
    popLinkNavForward = new QMenu(this);
    Register(popLinkNavForward, QStringLiteral("popLinkNavForward"));
    // The entries are created hidden, and the index in the registered name equals the index in
    // mnuPopNavBack.
    for (int i = 0; i < 20; ++i) {
        QAction *a = popLinkNavBack->addAction(QString());
        Register(a, QStringLiteral("mnuPopNavBack%1").arg(i));
        a->setVisible(false);
        mnuPopNavBack[i] = a;
        connect(a, &QAction::triggered, this, [this, a] { mnuPopNavBack0Click(a); });
    }
    auto button = [this](const char *name, const QString &text, const QString &hint) {
        // A button already registered under this name is returned unchanged, so its text, hint and
        // place are set only when it is created here.
        auto *b = qobject_cast<QToolButton *>(Control(QLatin1String(name)));
        if (!b) {
            b = new QToolButton(barMain ? static_cast<QWidget *>(barMain) : this);
            b->setObjectName(QLatin1String(name));
            b->setAutoRaise(true);
            b->setIcon(ButtonIcon(QLatin1String(name)));
            // The arrow or symbol is shown only when no icon is found, so the button is never
            // blank.
            if (b->icon().isNull())
                b->setText(text);
            b->setToolTip(hint);
            if (barMain)
                barMain->addWidget(b);
            Register(b, QLatin1String(name));
        }
        return b;
    };
    QToolButton *back = button("btnNavBack", QStringLiteral("\u2190"), QString());
    QToolButton *forward = button("btnNavForward", QStringLiteral("\u2192"), QString());
    for (QToolButton *b : {back, forward}) {
        b->setMenu(popLinkNavBack);
        b->setPopupMode(QToolButton::InstantPopup);
    }
    QToolButton *live = button("btnLiveLinks", QStringLiteral("\u26a1"), QString());
    // Shown pressed while live-link mode is on.
    live->setCheckable(true);
    connect(live, &QToolButton::clicked, this, [this] { btnLiveLinksClick(); });
    ResetNavigationHistory();

    // Commands.
    auto on = [this](const char *name, const std::function<void()> &handler) {
        // Accepts a menu action or a button under the name. A name that is unknown or belongs to
        // another kind of control is skipped without a message.
        QObject *c = Control(QLatin1String(name));
        if (auto *a = qobject_cast<QAction *>(c))
            connect(a, &QAction::triggered, this, handler);
        else if (auto *b = qobject_cast<QAbstractButton *>(c))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    // Toolbar, main menu and context menu share one handler, so their checks cannot drift apart.
    for (const char *name : {"btnCreateLink", "mnuInsertLink", "mnuPopCreateLink"})
        on(name, [this] { mnuInsertLinkClick(); });
    for (const char *name : {"mnuEditUnlink", "mnuPopDeleteLink"})
        on(name, [this] { mnuEditUnlinkClick(); });
    on("mnuPopTrDeleteLink", [this] { mnuPopTrDeleteLinkClick(); });
    for (const char *name : {"mnuInsertBookmark", "mnuPopupInsertBookmark"})
        on(name, [this] { mnuInsertBookmarkClick(); });
    on("mnuLinkAnalyzer", [this] { mnuLinkAnalyzerClick(); });
    on("mnuTrLinkAnalyzer", [this] { mnuTrLinkAnalyzerClick(); });
    on("mnuAutoLinkSettings", [this] { mnuAutoLinkSettingsClick(); });
    if (popRV)
        connect(popRV, &QMenu::aboutToShow, this, [this] { mnuPopCreateLinkSubClick(); });

    // The page editors' link events, in front of whatever handled them before.
    for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
        // Copied before the member is replaced, so the new handler can pass on double clicks that
        // are not on a link.
        auto previousDbl = ed->OnRVDblClick;
        ed->OnRVDblClick = [this, ed, previousDbl](RVEditorBase &e, int itemNo, const QString &word, int style) {
            if (CaretOnLink(*ed)) {
                // The clicked editor becomes the active one first, since the link commands work on
                // ActiveEditor and the page has two editors.
                ActiveEditor = ed;
                rvScrollRVDblClick(ed);
            } else if (previousDbl) {
                previousDbl(e, itemNo, word, style);
            }
        };
        // Unlike the other events here, this one replaces the earlier handler and does not call
        // it.
        ed->OnJump = [this](RVEditorBase &e, int itemNo) { rvScrollJump(e, itemNo); };
        auto previousMove = ed->OnRVMouseMove;
        // Both handlers run on each move, the link handling first.
        ed->OnRVMouseMove = [this, previousMove](RVEditorBase *e, int itemNo) {
            rvScrollMouseMove(e, itemNo);
            if (previousMove)
                previousMove(e, itemNo);
        };
        auto previousClick = ed->OnControlClick;
        ed->OnControlClick = [this, previousClick](RVEditorBase &e, int itemNo, RVControl *c) {
            // Only controls of the anchor class are handled here; a click on another control, or
            // on none, goes to the earlier handler.
            if (c && c->ClassName() == AnchorControlClass)
                btnBookmarkTemplateDblClick(e, itemNo, c);
            else if (previousClick)
                previousClick(e, itemNo, c);
        };
    }
    // Wraps the page command object present at this moment and passes ShowDeleteAll on to it. A
    // second call changes nothing while the wrapper is still installed.
    InstallEditorPageLinks(*this);
}

} // namespace qv
