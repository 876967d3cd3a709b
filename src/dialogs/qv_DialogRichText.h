#pragma once
// The formatting helpers the variable and template editors share: the font and size boxes
// beside their rich-text editors. The boxes follow the caret's text style and apply a
// chosen font or size to the selection (or the caret's text) of the editor that is current.

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace qv {

class RichViewEdit;
struct RVTextStyle;

// The sizes the size box offers; a size may also be typed.
QStringList DialogFontSizes();

// Fills the boxes: the installed font families (each shown in its own face) and the sizes.
void FillFontBox(QComboBox &cmbFont);
void FillSizesBox(QComboBox &cmbSizes);

// Shows the font name and size of the editor's text style at the caret. `updating` is set
// for the time the boxes are changed, so that their selection handlers stay quiet.
void CaretToBoxes(RichViewEdit &editor, QComboBox &cmbFont, QComboBox &cmbSizes, bool &updating);

// Applies the font named in the box. A name that is not one of the box's items changes
// nothing; one that cannot be selected beeps. True when the font was applied.
bool ApplyFontBox(RichViewEdit &editor, QComboBox &cmbFont);
// Applies the size typed or chosen in the box; a size that is not a whole number (or not
// above zero) beeps and changes nothing. True when the size was applied.
bool ApplySizeBox(RichViewEdit &editor, QComboBox &cmbSizes);

// Sets the font name and/or the size of every text style in the selection (of the caret's
// style when nothing is selected), keeping the rest of each style. One undo step.
void ApplyFontToSelection(RichViewEdit &editor, const QString *fontName, const int *size);

// A hook so that tests hear the system beep.
using BeepHook = void (*)();
void SetDialogBeepHook(BeepHook hook);
void DialogBeep();

} // namespace qv
