// The templates manager's context menu: the spelling items over the program's spell
// checker, the insert commands, and cut, copy and paste.

#include "dialogs/qv_Templates.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/spell/Spell.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QMenu>

namespace qv {

namespace {
// Builds one context menu for the template editors and adjusts it before each showing. A
// right-click makes the clicked editor the current one, popRVPopup selects the misspelled word at
// the caret and fills the suggestion items, and the menu then opens. The item handlers run later
// and work on that selection, so the current editor and its selection are the state that links the
// steps. Items are found again by object name, which makes the names below lookup keys that must
// match those given when the menu is built.
const char *const kSuggestions[] = {"mnuPopSpellSuggest1", "mnuPopSpellSuggest2", "mnuPopSpellSuggest3",
                                    "mnuPopSpellSuggest4", "mnuPopSpellSuggest5", "mnuPopSpellSuggest6",
                                    "mnuPopSpellSuggest7", "mnuPopSpellSuggest8", "mnuPopSpellSuggest9",
                                    "mnuPopSpellSuggest10"};

// The English text serves twice: as the default for the lookup, and again when the lookup yields
// an empty string, so that an item never appears without a caption.
QString SpellingCaptionOf(const char *key, const char *english)
{
    const QString text = LoadStrWDef(QLatin1String(key), QLatin1String(english));
    return text.isEmpty() ? QLatin1String(english) : text;
}

// Gives null for a name that is not in the menu, and popRVPopup uses the result without a test. An
// item renamed or dropped in BuildSpellingMenu must therefore be changed there as well.
QAction *Item(QMenu *menu, const char *name)
{
    return menu->findChild<QAction *>(QLatin1String(name));
}
} // namespace

// The three editors must exist before this runs, since it hooks into each of them. Call it once: a
// second call would build another menu and connect the right-click handlers again.
void TfrmTemplates::BuildSpellingMenu()
{
    popRV = new QMenu(this);
    popRV->setObjectName(QStringLiteral("popRV"));
    auto add = [this](const char *name, const QString &caption, std::function<void()> handler) {
        auto *a = new QAction(caption, popRV);
        a->setObjectName(QLatin1String(name));
        popRV->addAction(a);
        // An empty handler leaves the action unconnected. The suggestion items use this, because
        // their handler needs the action itself, which exists only after add returns.
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Separators get names too, so popRVPopup can hide N1 and N2 along with the spelling items
    // they set apart.
    auto separator = [this](const char *name) {
        QAction *a = popRV->addSeparator();
        a->setObjectName(QLatin1String(name));
    };
    for (const char *name : kSuggestions) {
        QAction *a = add(name, QString(), nullptr);
        connect(a, &QAction::triggered, this, [this, a] { mnuPopSpellSuggest1Click(a); });
    }
    separator("N1");
    add("mnuPopSpellAddtoDictionary", SpellingCaptionOf("IDS_ADD_TO_DICTIONARY", "Add to Dictionary"),
        [this] { mnuPopSpellAddtoDictionaryClick(); });
    add("mnuPopSpellIgnoreAll", SpellingCaptionOf("IDS_IGNORE_ALL", "Ignore All"),
        [this] { mnuPopSpellIgnoreAllClick(); });
    separator("N2");
    add("InsertTitleVariable1", QStringLiteral("Insert [Title] Variable"), [this] { InsertTitleVariable1Click(); });
    add("mnuPopInsertImage", QStringLiteral("Insert Image"), [this] { btnImageClick(); });
    add("mnuPopInsertVariable", QStringLiteral("Insert Variable"), [this] { mnuPopInsertVariableClick(); });
    add("ConverttoUnicode1", QStringLiteral("Convert to Unicode"), [this] { ConverttoUnicode1Click(); });
    separator("N3");
    add("mnuPopCut", QStringLiteral("Cut"), [this] { if (Current) Current->Cut(); });
    add("mnuPopCopy", QStringLiteral("Copy"), [this] { if (Current) Current->Copy(); });
    add("mnuPopPaste", QStringLiteral("Paste"), [this] { if (Current) Current->Paste(); });

    for (RichViewEdit *e : {rvNonscroll, rvScroll, rvNew}) {
        // The checker is fetched anew for each word instead of being captured. Without a checker
        // no word is marked as misspelled.
        e->OnSpellingCheck = [](const QString &word, int, bool &misspelled) {
            RVAddictSpell3 *spell = SharedSpellChecker();
            misspelled = spell && !spell->WordAcceptable(word);
        };
        // Decided once, from whether the checker is loaded at this moment.
        e->SetLiveSpelling(SharedSpellChecker() && SharedSpellChecker()->Loaded());
    }
    // rvNew has the spelling check from the loop above but does not get this menu.
    for (RichViewEdit *e : {rvNonscroll, rvScroll}) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint &pos) {
            RVEditorBase *scope = nullptr;
            int item = -1, offset = 0;
            const QPoint vp = e->viewport()->mapFrom(e, pos);
            // Moves the caret to the clicked spot, because the misspelled word is looked up at the
            // caret. An existing selection is left alone so that Cut and Copy still apply to it.
            if (!e->SelectionExists() && e->GetItemAt(vp, scope, item, offset) && scope)
                scope->SetCaret(item, offset);
            // Must be set before popRVPopup, which reads Current to choose the editor, and the
            // items must be settled before the menu is shown.
            Current = e;
            popRVPopup();
            popRV->popup(e->viewport()->mapToGlobal(vp));
        });
    }
}

void TfrmTemplates::popRVPopup()
{
    try {
        // Everything about spelling is hidden first, since the items keep their state from the
        // last showing. The early return below then leaves just the insert and clipboard commands.
        for (const char *name : kSuggestions)
            Item(popRV, name)->setVisible(false);
        for (const char *name : {"N1", "mnuPopSpellAddtoDictionary", "mnuPopSpellIgnoreAll", "N2"})
            Item(popRV, name)->setVisible(false);
        RichViewEdit *ed = Current ? Current : rvScroll;
        RVAddictSpell3 *spell = SharedSpellChecker();
        QString word;
        int start = 0;
        if (!spell || !ed->GetMisspelledWordAtCaret(word, start))
            return;
        // The misspelled word is selected, so a suggestion replaces it.
        ed->InnermostEditor().SetLinearSelection(start, int(word.size()));
        for (const char *name : {"N1", "mnuPopSpellAddtoDictionary", "mnuPopSpellIgnoreAll", "N2"})
            Item(popRV, name)->setVisible(true);
        const QStringList suggestions = spell->Suggestions(word);
        // The first slot doubles as the notice: with no suggestions it is shown disabled, reading
        // "(no suggestions)". The loop below enables it again and replaces that text when there
        // are some.
        QAction *first = Item(popRV, kSuggestions[0]);
        first->setVisible(true);
        first->setEnabled(!suggestions.isEmpty());
        if (suggestions.isEmpty())
            first->setText(QStringLiteral("(no suggestions)"));
        // Fills at most the ten slots: three suggestions use slots 0 to 2 and the rest stay
        // hidden, while of fourteen the last four are dropped.
        for (int k = 0; k < 10 && k < suggestions.size(); ++k) {
            QAction *a = Item(popRV, kSuggestions[k]);
            a->setText(suggestions[k]);
            a->setEnabled(true);
            a->setVisible(true);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("popRVPopup"), QString::fromUtf8(e.what()));
    }
}

void TfrmTemplates::mnuPopSpellSuggest1Click(QAction *item)
{
    try {
        RichViewEdit *ed = Current ? Current : rvScroll;
        if (!item)
            return;
        // popRVPopup normally leaves the word selected. If the selection is gone by now, the word
        // is looked up again at the caret, so that the suggestion replaces it rather than being
        // inserted beside it.
        if (ed->InnermostEditor().GetSelText().isEmpty()) {
            QString word;
            int start = 0;
            if (ed->GetMisspelledWordAtCaret(word, start))
                ed->InnermostEditor().SetLinearSelection(start, int(word.size()));
        }
        // In action text "&" marks a shortcut letter, so it is taken out before the text enters
        // the document: "re&ceive" goes in as "receive".
        ed->InsertText(QString(item->text()).remove(u'&'));
    } catch (const std::exception &e) {
        // A suggestion that cannot go in leaves the word as it was, in sight.
        LogErrorLine(QStringLiteral("TfrmTemplates.mnuPopSpellSuggest1Click"), What(e));
    }
}

// Takes the word from the selection that popRVPopup made, not from a stored copy. With no checker
// or an empty selection it does nothing.
void TfrmTemplates::mnuPopSpellAddtoDictionaryClick()
{
    try {
        RichViewEdit *ed = Current ? Current : rvScroll;
        const QString word = ed->InnermostEditor().GetSelText();
        if (RVAddictSpell3 *spell = SharedSpellChecker(); spell && !word.isEmpty()) {
            spell->AddToUserDictionary(word);
            // Has to follow the addition, so that the new check already knows the word. Only the
            // editor in use is checked again here.
            ed->RecheckSpelling();
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("mnuPopSpellAddtoDictionaryClick"), QString::fromUtf8(e.what()));
    }
}

// Works from the selection in the same way as adding to the dictionary, but puts the word on the
// checker's ignore list and leaves the user dictionary alone.
void TfrmTemplates::mnuPopSpellIgnoreAllClick()
{
    try {
        RichViewEdit *ed = Current ? Current : rvScroll;
        const QString word = ed->InnermostEditor().GetSelText();
        if (RVAddictSpell3 *spell = SharedSpellChecker(); spell && !word.isEmpty()) {
            spell->AddToIgnoreList(word);
            ed->RecheckSpelling();
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("mnuPopSpellIgnoreAllClick"), QString::fromUtf8(e.what()));
    }
}

} // namespace qv
