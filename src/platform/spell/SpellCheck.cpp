// The interactive check of an editor: each misspelled word is selected and put to the
// author; the answer is carried out before the check goes on.

#include "platform/spell/Spell.h"
#include "platform/spell/SpellDialogs.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QRegularExpression>

namespace qv {

namespace {
TSpellAnswer AskWithDialog(TSpellQuestion &question, QWidget *parent)
{
    TSpellCheckDialog dialog(parent);
    dialog.SetQuestion(question);
    ShowModal(dialog);
    question.Replacement = dialog.Replacement();
    return dialog.Answer();
}
} // namespace

bool RVAddictSpell3::CheckScope(RichViewEdit &editor, RVEditorBase &scope, QHash<QString, QString> &changeAll)
{
    for (int i = 0; i < scope.ItemCount(); ++i) {
        if (scope.GetItemStyle(i) == rvsTable) {
            const RVDocument doc = scope.GetDocument();
            const RVTable *table = doc.Items()[size_t(i)].Table.get();
            if (!table)
                continue;
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                        if (!CheckScope(editor, *cell, changeAll))
                            return false;
            continue;
        }
        if (scope.GetItemStyle(i) < 0)
            continue;
        int from = 0;
        for (;;) {
            const QString text = scope.GetItemText(i);
            // The same words the live spelling underlines; variable markers are none.
            const QRegularExpressionMatch m = RichViewEdit::SpellWordPattern().match(text, from);
            if (!m.hasMatch())
                break;
            const QString word = m.captured(1);
            const int start = int(m.capturedStart(1));
            from = int(m.capturedEnd());
            if (word.isEmpty() || WordAcceptable(word))
                continue;
            scope.SetSelectionBounds(i, start, i, start + int(word.size()));
            editor.ensureCursorVisible();
            QString replacement;
            TSpellAnswer answer;
            if (changeAll.contains(word)) {
                answer = TSpellAnswer::Change;
                replacement = changeAll.value(word);
            } else {
                TSpellQuestion q{word, text, Suggestions(word), QString()};
                answer = OnQuestion ? OnQuestion(q) : AskWithDialog(q, &editor);
                replacement = q.Replacement;
            }
            switch (answer) {
            case TSpellAnswer::Cancel:
                m_cancelled = true;
                return false;
            case TSpellAnswer::Ignore:
                break;
            case TSpellAnswer::IgnoreAll:
                AddToIgnoreList(word);
                break;
            case TSpellAnswer::Add:
                AddToUserDictionary(word);
                break;
            case TSpellAnswer::ChangeAll:
                changeAll.insert(word, replacement);
                [[fallthrough]];
            case TSpellAnswer::Change:
                if (!replacement.isEmpty() && replacement != word && editor.InsertText(replacement))
                    from = start + int(replacement.size());
                break;
            }
        }
    }
    return true;
}

void RVAddictSpell3::CheckRichViewEdit(RichViewEdit &editor, int checkMode)
{
    m_cancelled = false;
    QHash<QString, QString> changeAll;
    RVEditorBase &scope = checkMode == 2 ? editor.InnermostEditor() : static_cast<RVEditorBase &>(editor);
    const bool done = CheckScope(editor, scope, changeAll);
    editor.RecheckSpelling();
    if (EndMessage == emAlways || (EndMessage == emExceptCancel && done))
        MessageBox(EndText, EndCaption, MB_OK | MB_ICONINFORMATION);
}

} // namespace qv
