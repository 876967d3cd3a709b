#pragma once
// The paragraph dialog: layout, border and background of the selected paragraphs with a
// live sample. It stores nothing itself; LoadFromStyle and ApplyToStyle are the opener's
// two halves, filling the controls from a paragraph style and taking them back after OK.

#include "platform/richtext/RVStyle.h"

#include <QDialog>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QAbstractButton;
class QButtonGroup;

namespace qv {

class RichViewEdit;

// The small builders of the paragraph dialog and the style gallery.
namespace styledialog {
// A UI text; the English one stands in when no table is loaded, so no control goes out empty.
QString Key(const char *k, const char *def);
QSpinBox *Spin(QWidget *parent, int lo, int hi);
QToolButton *Toggle(QWidget *parent, const QString &text); // checkable
// A colour cell: the colour as its background, or the none text for kColorNone.
void SetSwatch(QAbstractButton *b, int color, const QString &noneText);
} // namespace styledialog

// The Border page of the paragraph dialog and of the style gallery: colour, thickness, the
// space between borders, the four sides, the four offsets and the six border types.
struct TBorderPage {
    QWidget *Page = nullptr;
    QPushButton *Color = nullptr;
    QSpinBox *Width = nullptr, *InternalWidth = nullptr;
    QSpinBox *OffsetTop = nullptr, *OffsetLeft = nullptr, *OffsetRight = nullptr, *OffsetBottom = nullptr;
    QToolButton *VisibleTop = nullptr, *VisibleLeft = nullptr, *VisibleRight = nullptr, *VisibleBottom = nullptr;
    QButtonGroup *Types = nullptr;        // ids 0..5
    QToolButton *Type[6] = {};            // None, Single, Double, Triple, Thick Inside, Thick Outside
};
// Builds the page as a tab of `tabs` ("None" checked); the type group belongs to `owner`.
TBorderPage BuildBorderPage(QTabWidget *tabs, QObject *owner);
// The Background page of both: the colour grid (cell 0 "Transparent" over the whole first row,
// then eight a row), "More Colors" and the four paddings from padMinimum to 100.
struct TBackgroundPage {
    QWidget *Page = nullptr;
    QList<QToolButton *> Cells;
    QPushButton *MoreColors = nullptr;
    QSpinBox *PadTop = nullptr, *PadLeft = nullptr, *PadRight = nullptr, *PadBottom = nullptr;
};
TBackgroundPage BuildBackgroundPage(QTabWidget *tabs, int cellCount, int padMinimum);

class TfrmParagraphProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParagraphProperties(QWidget *parent = nullptr);
    ~TfrmParagraphProperties() override;

    // The background colour the grid shows; set before showing, read after OK.
    int ChosenBackColor = kColorNone;
    // The main window's colour dialog for "More Colors"; the dialog makes its own when none.
    QColorDialog *ColorDialog = nullptr;

    void LoadFromStyle(const RVParaStyle &style);
    void ApplyToStyle(RVParaStyle &style) const;
    void UpdatePreview();
    // The sample's driven paragraph style, for the tests.
    const RVParaStyle &SampleStyle() const;
    RichViewEdit *SampleEditor() const { return rv; }

    // Controls, named as the form names them.
    QTabWidget *pcMain = nullptr;
    QToolButton *btnAlignLeft = nullptr, *btnAlignCenter = nullptr, *btnAlignRight = nullptr, *btnAlignJustify = nullptr;
    QSpinBox *fldSpacingBefore = nullptr, *fldSpaceAfter = nullptr;
    QComboBox *cmbLineSpacing = nullptr;
    QSpinBox *btnIndentLeft = nullptr, *btnIndentRight = nullptr, *btnFirstIndent = nullptr;
    QToolButton *btnIndented = nullptr, *btnHanging = nullptr;
    QCheckBox *xbxR2L = nullptr, *xbxNoWrap = nullptr;
    QPushButton *cobBorderColor = nullptr;
    QSpinBox *fldBorderWidth = nullptr, *fldBorderInternalWidth = nullptr;
    QSpinBox *fldBorderOffsetTop = nullptr, *fldBorderOffsetLeft = nullptr, *fldBorderOffsetRight = nullptr,
             *fldBorderOffsetBottom = nullptr;
    QToolButton *btnBorderVisibleTop = nullptr, *btnBorderVisibleLeft = nullptr, *btnBorderVisibleRight = nullptr,
                *btnBorderVisibleBottom = nullptr;
    QToolButton *btnBorderTypeNone = nullptr, *btnBorderTypeSingle = nullptr, *btnBorderTypeDouble = nullptr,
                *btnBorderTypeTriple = nullptr, *btnBorderTypeThickInside = nullptr, *btnBorderTypeThickOutside = nullptr;
    QList<QToolButton *> gridColor;   // cell 0 is "Transparent"
    QPushButton *btnMoreColors = nullptr;
    QSpinBox *fldPadTop = nullptr, *fldPadLeft = nullptr, *fldPadRight = nullptr, *fldPadBottom = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    RichViewEdit *rv = nullptr;

    // Handlers.
    void btnAlignLeftClick() { UpdatePreview(); }
    void btnIndentedClick();
    void btnHangingClick();
    void gridColorColorChange(int cell);
    void btnMoreColorsClick();
    void btnOKClick() { done(QDialog::Accepted); }

    // The grid's colours, cell 0 being "no colour".
    static QList<int> GridColors();
    int BorderColor = kColorBlack;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void ShowChosenColor();
    int AlignmentValue() const;
    int BorderStyleValue() const;
    int LineSpacingValue(int fallback) const;
    QButtonGroup *m_align = nullptr, *m_border = nullptr;
};

} // namespace qv

namespace qv {
// The page editor's "Paragraph" command: fills the dialog from the caret paragraph's style,
// and after OK adds the changed copy as a paragraph style and applies it to the selected
// paragraphs. Returns true after OK; Cancel changes neither the text nor the style sheet.
bool RunParagraphProperties(RichViewEdit &editor, QColorDialog *colorDialog, QWidget *parent = nullptr);
} // namespace qv
