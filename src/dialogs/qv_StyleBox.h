#pragma once
// The master-style box of the dialogs' editors: the project's styles from table Styles, and
// applying the chosen one to an editor as the page editor's style box does.

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace qv {

class DataSet;
class RichViewEdit;

// The entries in table order: the text-style heading (type 2), the text styles indented,
// the paragraph-style heading (type 3), the paragraph styles indented. Nothing selected.
void FillMasterStyleBox(QComboBox &box, DataSet &styles);
// The entry that shows the caret's text style (-1 when none does).
int StyleBoxIndexAtCaret(const RichViewEdit &editor, const QComboBox &box, const QStringList &styleNameMap,
                         const QString &defaultTextStyleName);
// Applies entry `index`. A text style over a selection that holds links is applied only when
// the author agrees; `pause` (a test's stand-in, given 100 ms) runs before the text-style heading
// is applied, and without one the pending events run (SettleAfterStyleBox).
void ApplyStyleBoxEntry(RichViewEdit &editor, const QComboBox &box, int index, const QStringList &styleNameMap,
                        const std::function<void(int ms)> &pause = {});
// Lets the closed drop-down list be repainted away before the style (or the question about
// links) reaches the editor: the events that are waiting run, and no fixed time is waited.
void SettleAfterStyleBox();

} // namespace qv
