#pragma once
// The colour and thickness of a horizontal line in a page. The caller sets SetSelectedColor
// and fldWidth's index (thickness 1 to 6 as 0 to 5; -1 for any other), shows the dialog
// through the modal runner and reads both back after OK.

#include "common/qv_Colors.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QRect;

namespace qv {

class TfrmHorizontalLine : public QDialog {
public:
    explicit TfrmHorizontalLine(QWidget *parent = nullptr);

    QComboBox *cob = nullptr;     // the line's colour, with a custom-colour entry at the end
    QComboBox *fldWidth = nullptr; // "1" .. "6", each drawn as a line of that thickness
    QLabel *labColor = nullptr, *labWidth = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    static constexpr int HelpContext = 10163;

    TColor SelectedColor() const;
    void SetSelectedColor(TColor color);
    // The thickness of the selected entry, 0 when none is selected.
    int LineWidth() const;
    // Selects a thickness; anything outside 1 .. 6 selects nothing.
    void SetLineWidth(int width);

    void FormCreate();
    void btnOKClick();
    // Draws entry index of fldWidth into rect.
    void fldWidthDrawItem(QPainter &painter, int index, bool selected, const QRect &rect) const;

private:
    void cobActivated(int index);
    int m_lastColorIndex = 0;
};

} // namespace qv
