#pragma once
// The formatting toolbar of the variable and template editors: bold, italic, underline,
// the three alignments, numbering, bullets, text background and text colour. The buttons
// work on the editor the host names as current (the one the host made the target of the
// formatting actions), and follow the caret of that editor.

#include "platform/richtext/RVFormatActions.h"

#include <QString>
#include <functional>
#include <memory>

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
    ~TDialogFormatBar();

    QToolButton *btnBold, *btnItalic, *btnUnderline, *btnAlignLeft, *btnAlignCenter, *btnAlignRight, *btnNumbering,
        *btnBullets, *btnTextBackColor, *btnTextColor;
    QButtonGroup *grpAlign;
    // A colour dialog to share (its custom colours stay); nullptr: one of the bar's own.
    QColorDialog *ColorDialog = nullptr;
    // The formatting actions the buttons are bound to.
    RVActionSet &Actions() { return *m_actions; }

    // The hints, from the UI texts the main window's buttons of the same names show.
    void SetHints();
    // Shows the caret's bold/italic/underline, alignment and list.
    void CaretToButtons();

    // Button handlers, also driven by tests.
    void BoldClick() { Trigger("rvActionFontBold1"); }
    void ItalicClick() { Trigger("rvActionFontItalic1"); }
    void UnderlineClick() { Trigger("rvActionFontUnderline1"); }
    void AlignClick(int alignment);
    void TextColorClick() { Trigger("rvActionFontColor1"); }
    void TextBackColorClick() { Trigger("rvActionFontBackColor1"); }
    void NumberingClick() { Trigger("rvActionParaNumbering1"); }
    void BulletsClick() { Trigger("rvActionParaBullets1"); }

private:
    void Trigger(const char *action);
    QWidget *m_parent;
    // Owned by the parent widget, so that it goes with the dialog.
    RVActionSet *m_actions;
};

} // namespace qv
