// Spelling in the page editors: the dictionary of the UI language, live spelling, the
// spell check of the page and of all topics, the context menu's spelling items and the
// thesaurus.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/spell/Spell.h"
#include "platform/spell/Thesaurus.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QFileInfo>
#include <QTabWidget>

namespace qv {

namespace {

// The closing message of a check, in the UI language of the moment: the component is made
// before the language's texts are read, and the language can change while the program runs.
void UseUITexts(RVAddictSpell3 &spell)
{
    // The texts are asked for with an empty default so that a missing entry and a blank one look
    // alike here. Both then fall back to the English wording below, and a check never closes with
    // an empty caption or message.
    const QString caption = LoadStrWDef(QStringLiteral("IDS_SPELL_CHECK"), QString());
    const QString text = LoadStrWDef(QStringLiteral("IDS_SPELL_CHECK_COMPLETE"), QString());
    spell.EndCaption = caption.isEmpty() ? QStringLiteral("Spell Check") : caption;
    spell.EndText = text.isEmpty() ? QStringLiteral("The spelling check is complete.") : text;
}

// The all-pages runs drive the spelling component through the checker interface.
class TMainSpellChecker : public TSpellCheckerHook {
public:
    // Only a reference is kept, so the spelling component has to outlive this checker.
    // StartSpelling makes a new checker whenever it makes a new component.
    explicit TMainSpellChecker(RVAddictSpell3 &spell) : m_spell(spell) {}
    // The all-pages runs ask once, after a page's check; the answer is used up then, so
    // the next run does not stop before its first page.
    bool UserCancelled() const override
    {
        const bool cancelled = m_spell.UserCancelled();
        if (cancelled)
            m_spell.ClearCancelled();
        return cancelled;
    }
    void CheckRichViewEdit(RichViewEdit &editor, int checkMode) override
    {
        // The component has its own enumeration, so the checker's setting is translated before
        // each run. Whatever is neither emNever nor emAlways ends as emExceptCancel.
        m_spell.EndMessage = EndMessage == emNever ? RVAddictSpell3::emNever
                             : EndMessage == emAlways ? RVAddictSpell3::emAlways
                                                      : RVAddictSpell3::emExceptCancel;
        UseUITexts(m_spell);
        m_spell.CheckRichViewEdit(editor, checkMode);
    }

private:
    RVAddictSpell3 &m_spell;
};
} // namespace

// Builds the spelling component, hands it to its users and switches live spelling on or off in
// both page editors. A dictionary that fails to load does not stop this: the component still goes
// into place, and the reason is kept for the moment the author asks for a check.
void TfrmMain::StartSpelling(const QString &uiLanguage)
{
    auto spell = std::make_shared<RVAddictSpell3>();
    UseUITexts(*spell);
    QString error;
    if (!spell->LoadDictionary(SpellLanguageOf(uiLanguage), error)) {
        SpellingUnavailableMessage = error;
        LogMessage(error);
    } else {
        // Forgets the failure of an earlier start, otherwise mnuSpellClick could still have an
        // outdated reason to show.
        SpellingUnavailableMessage.clear();
    }
    // The author's own words live beside the program settings.
    const QString ini = Settings.IniFile;
    // With settings in /home/a/app.ini the words go to /home/a/UserDictionary.txt. Without a
    // settings file the projects folder takes its place.
    spell->SetUserDictionaryFile(
        (ini.isEmpty() ? ProjectsFolder : QFileInfo(ini).absolutePath()) + QStringLiteral("/UserDictionary.txt"));
    // RVAddictSpell31 owns the component, while the shared checker gets a bare pointer and
    // m_popupChecker a reference. When the component is replaced, the following lines must
    // therefore renew all of them together, before any of them is used again.
    RVAddictSpell31 = spell;
    SetSharedSpellChecker(spell.get());
    m_popupChecker = std::make_unique<TMainSpellChecker>(*spell);
    PopupSpellChecker = m_popupChecker.get();
    RVThesaurus31 = std::make_shared<TRVThesaurus3>();
    for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
        // Live spelling follows the dictionary: without one it is switched off. The recheck makes
        // the text already in the editors follow the new state.
        ed->SetLiveSpelling(spell->Loaded());
        ed->RecheckSpelling();
    }
    // Whether Tools offers the thesaurus was settled with the other spelling controls, by the
    // Roget.adt beside the program, not by which word lists happen to be installed.
}

// Answers the editor's question about one word. Without a spelling component every word counts as
// correct.
void TfrmMain::rvScrollSpellingCheck(const QString &word, bool &misspelled, int)
{
    misspelled = RVAddictSpell31 && !RVAddictSpell31->WordAcceptable(word);
}

void TfrmMain::rvNonscrollSpellingCheck(const QString &word, bool &misspelled, int)
{
    misspelled = RVAddictSpell31 && !RVAddictSpell31->WordAcceptable(word);
}

// Checks only the editor in use, on the topics page or on the help text page of the translations.
// On other pages, or with no active editor, the command ends silently. It does nothing while a
// page is being saved.
void TfrmMain::mnuSpellClick()
{
    try {
        if (PageSaveInProgress || !RVAddictSpell31)
            return;
        // Shows the reason StartSpelling kept. Both conditions are needed: without a stored reason
        // there would be nothing to tell, and the check goes on.
        if (!RVAddictSpell31->Loaded() && !SpellingUnavailableMessage.isEmpty()) {
            MessageBox(SpellingUnavailableMessage, LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")),
                       MB_OK | MB_ICONINFORMATION);
            return;
        }
        // Set afresh for each check, because the all-topics run shares this component and works
        // with emNever for most of its pages.
        RVAddictSpell31->EndMessage = RVAddictSpell3::emExceptCancel;
        UseUITexts(*RVAddictSpell31);
        if (pcMain->currentWidget() == tsContentsTopics && ActiveEditor)
            RVAddictSpell31->CheckRichViewEdit(*ActiveEditor, 3);
        else if (pcMain->currentWidget() == tsTranslations && pcTranslations->currentWidget() == tsTrHelpText &&
                 ActiveTrEditor)
            RVAddictSpell31->CheckRichViewEdit(*ActiveTrEditor, 3);
    } catch (const std::exception &e) {
        // A check cut short must not pass for a page without misspellings.
        LogErrorLine(QStringLiteral("TfrmMain.mnuSpellClick"), What(e));
        MessageBox(LoadStrWExV(QStringLiteral("IDS_SPELL_CHECK_STOPPED"), What(e),
                               QStringLiteral("The spelling check stopped before the end of the page: %s. Check the page again.")),
                   LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
    }
}

// Walks the tree of the visible page from first node to last, loads each page into its editor as
// if the author had focused it, and checks it there. The project is saved first, because the walk
// replaces the page that is open in the editor.
void TfrmMain::mnuSpellAllTopicsClick()
{
    // Fetched outside the try block so that the handler below can also reach it and put EndMessage
    // back.
    RVAddictSpell3 *spell = RVAddictSpell31.get();
    try {
        btnSaveProjectClick();
        if (!spell)
            throw Exception(QStringLiteral("The spell checker is not available."));
        // No closing message between pages, or the author would have to dismiss one per topic.
        // Clearing the cancel flag keeps a check cancelled earlier from ending this run before its
        // first page.
        spell->EndMessage = RVAddictSpell3::emNever;
        spell->ClearCancelled();
        UseUITexts(*spell);
        // Stays null when neither the topics nor the translations are showing, and the loop below
        // then has nothing to walk.
        VirtualTree *tree = nullptr;
        bool translation = false;
        if (pcMain->currentWidget() == tsContentsTopics) {
            ShowPageListLayout(tsC);
            if (auto *topics = qobject_cast<QTabWidget *>(Control(QStringLiteral("pcTopics"))))
                if (QWidget *ht = qobject_cast<QWidget *>(Control(QStringLiteral("tsHT"))))
                    topics->setCurrentWidget(ht);
            tree = vtC;
        } else if (pcMain->currentWidget() == tsTranslations) {
            translation = true;
            pcTranslations->setCurrentWidget(tsTrHelpText);
            pcTrContents->setCurrentWidget(tsTrContents);
            if (auto *trC = qobject_cast<QTabWidget *>(Control(QStringLiteral("pcTrC"))))
                if (QWidget *nav = qobject_cast<QWidget *>(Control(QStringLiteral("tsTrNav"))))
                    trC->setCurrentWidget(nav);
            tree = vtTrT;
        }
        for (PVirtualNode node = tree ? tree->GetFirst() : nullptr; node; node = tree->GetNext(node)) {
            // Asked before the next page is loaded, so after a cancel the tree and the editor stay
            // on the page where the author stopped.
            if (spell->UserCancelled())
                break;
            tree->ClearSelection();
            tree->SetSelected(node, true);
            tree->SetFocusedNode(node);
            tree->ScrollIntoView(node);
            RichViewEdit *editor = nullptr;
            if (!translation) {
                I_CURRENTLY_LOADED_TOPIC_ID = -1; // loads the page afresh
                I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
                vtCFocusChanged(vtC, node, 0);
                editor = ActiveEditor;
            } else {
                // Counterpart of the two resets above: with no current topic recorded, the handler
                // takes the node as a new page even if it was already open.
                CurrentTrTopicID = -1;
                if (tree->OnFocusChanged)
                    tree->OnFocusChanged(tree, node, 0);
                editor = ActiveTrEditor;
            }
            // Must come before the check of the last page. With three nodes the first two are
            // checked under emNever and the third under emExceptCancel, so the closing message
            // comes once, at the end.
            if (!tree->GetNext(node))
                spell->EndMessage = RVAddictSpell3::emExceptCancel;
            if (editor)
                spell->CheckRichViewEdit(*editor, 2);
        }
        // Also reached after a cancel, when the loop may have stopped with emNever still set.
        spell->EndMessage = RVAddictSpell3::emExceptCancel;
    } catch (const std::exception &e) {
        if (spell)
            spell->EndMessage = RVAddictSpell3::emExceptCancel;
        SiMain().LogError(QStringLiteral("mnuSpellAllTopicsClick exception: ") + What(e));
    }
}

// A selection wins and is returned as it is, whether misspelled or not. Without one, the
// misspelled word at the caret is returned, and selected if asked. The result is empty when there
// is no active editor or no such word.
QString TfrmMain::SpellWordAtCaret(bool select)
{
    if (!ActiveEditor)
        return {};
    RVEditorBase &inner = ActiveEditor->InnermostEditor();
    const QString sel = inner.GetSelText();
    if (!sel.isEmpty())
        return sel;
    QString word;
    int start = 0;
    if (!ActiveEditor->GetMisspelledWordAtCaret(word, start))
        return {};
    if (select)
        inner.SetLinearSelection(start, int(word.size()));
    return word;
}

void TfrmMain::mnuPopSpellAddtoDictionaryClick()
{
    try {
        const QString word = SpellWordAtCaret(false);
        if (word.isEmpty() || !RVAddictSpell31)
            return;
        if (!RVAddictSpell31->AddToUserDictionary(word))
            LogMessage(QStringLiteral("The user dictionary could not be written: ") + RVAddictSpell31->UserDictionaryFile());
        // Both regions are rechecked, not just the active one, since the same word may be marked
        // in the other. This happens even if the dictionary file could not be written.
        for (RichViewEdit *ed : {rvScroll, rvNonscroll})
            ed->RecheckSpelling();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopSpellAddtoDictionaryClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopSpellIgnoreAllClick()
{
    try {
        const QString word = SpellWordAtCaret(false);
        if (word.isEmpty() || !RVAddictSpell31)
            return;
        RVAddictSpell31->AddToIgnoreList(word);
        // As with the user dictionary, the ignored word can stand in either region.
        for (RichViewEdit *ed : {rvScroll, rvNonscroll})
            ed->RecheckSpelling();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopSpellIgnoreAllClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopSpellSuggest1Click(QAction *item)
{
    try {
        if (!item || !ActiveEditor)
            return;
        // The menu shows "&" as an accelerator mark; the word itself has none.
        QString text = item->text();
        text.remove(u'&');
        // Selects the misspelled word so that the insertion takes its place instead of landing at
        // the caret inside it. Text the author has already selected is left as the target.
        if (ActiveEditor->InnermostEditor().GetSelText().isEmpty())
            SpellWordAtCaret(true);
        ActiveEditor->InsertText(text);
    } catch (const std::exception &e) {
        // A suggestion that cannot go in leaves the word as it was.
        LogErrorLine(QStringLiteral("TfrmMain.mnuPopSpellSuggest1Click"), What(e));
    }
}

void TfrmMain::mnuThesaurusClick()
{
    try {
        if (PageSaveInProgress || !ActiveEditor)
            return;
        if (!RVThesaurus31)
            RVThesaurus31 = std::make_shared<TRVThesaurus3>();
        const TThesaurusLanguage language = ThesaurusLanguageOf(Settings.Language);
        // Looked up at each click, so a changed language or newly installed data counts without a
        // restart.
        const QString file = TRVThesaurus3::FindData(language, ProgramDir);
        if (!file.isEmpty()) {
            RVThesaurus31->SetFilename(file);
        } else {
            // Drops the file of a language used earlier, so its words are not offered for the
            // present one.
            RVThesaurus31->SetFilename(QString());
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_THESAURUS_NOT_FOUND"),
                           language.Package, MB_OK | MB_ICONINFORMATION);
        }
        RVThesaurus31->ShowThesaurus(*ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuThesaurusClick exception: ") + What(e));
        LogErrorLine(QStringLiteral("* mnuThesaurusClick"), QStringLiteral("Exception: ") + What(e));
    }
}

} // namespace qv
