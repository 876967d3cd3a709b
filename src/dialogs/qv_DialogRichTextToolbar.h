#pragma once
// The formatting toolbar of the variable and template editors: bold, italic, underline,
// the three alignments, numbering, bullets, text background and text colour. The buttons
// work on the editor the host names as current (the one the host made the target of the
// formatting actions), and follow the caret of that editor.

#include <QString>
#include <functional>

class QBoxLayout;
class QButtonGroup;
class QColorDialog;
class QToolButton;
class QWidget;

namespace qv {

class RichViewEdit;

class TDialogFormatBar {
public:
    // Builds the ten buttons as children of parent and appends them to the layout.
    TDialogFormatBar(QWidget *parent, QBoxLayout &into, std::function<RichViewEdit *()> target);

    QToolButton *btnBold, *btnItalic, *btnUnderline, *btnAlignLeft, *btnAlignCenter, *btnAlignRight, *btnNumbering,
        *btnBullets, *btnTextBackColor, *btnTextColor;
    QButtonGroup *grpAlign;
    // A colour dialog to share (its custom colours stay); nullptr: one of the bar's own.
    QColorDialog *ColorDialog = nullptr;

    // The hints, from the UI texts the main window's buttons of the same names show.
    void SetHints();
    // Shows the caret's bold/italic/underline and alignment.
    void CaretToButtons();

    // Button handlers, also driven by tests.
    void BoldClick() { ToggleFontStyle(1); }
    void ItalicClick() { ToggleFontStyle(2); }
    void UnderlineClick() { ToggleFontStyle(4); }
    void AlignClick(int alignment);
    void TextColorClick();
    void TextBackColorClick();

private:
    void ToggleFontStyle(int flag);
    // Asks for a colour; false when the author cancels.
    bool ChooseColor(int current, int &chosen);
    std::function<RichViewEdit *()> m_target;
    QWidget *m_parent;
    bool m_updating = false;
};

// Sets (on) or clears (off) font style bits on every text style of the selection, or on
// the caret's style when nothing is selected. One undo step.
void SetFontStyleOfSelection(RichViewEdit &editor, int flags, bool on);
// Text colour (back false) or background colour (back true) of the selection.
void SetColorOfSelection(RichViewEdit &editor, int color, bool back);
// The alignment of every paragraph of the selection, keeping the rest of the caret
// paragraph's style.
void SetAlignmentOfSelection(RichViewEdit &editor, int alignment);

} // namespace qv
