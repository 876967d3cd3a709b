#pragma once
// "PocketPC Options": the font, size, colour, style and alignment of the four kinds of text
// of Pocket PC help (the contents title, contents items, index items and the optional links
// at the end of each page), kept in project properties 105-109 and 111-125 and saved with
// the next Save All. Creating the dialog loads them; OK stores them.
//
//   TfrmPPC d(host);
//   ShowModal(d);

#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qv {

class TDataHost;

class TfrmPPC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPPC(TDataHost &host, QWidget *owner = nullptr);

    // The controls of one group and the first of its five properties (font, size, colour,
    // style, alignment in that order).
    struct TGroup {
        int FirstProperty = 0;
        bool BoldByDefault = false;
        QLabel *labHeader = nullptr, *labFont = nullptr, *labSize = nullptr, *labColor = nullptr, *labStyle = nullptr;
        QComboBox *cmbFont = nullptr;
        QLineEdit *fldSize = nullptr, *fldColor = nullptr;
        QToolButton *btnColor = nullptr;
        QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr;
        QToolButton *btnAlignL = nullptr, *btnAlignC = nullptr, *btnAlignR = nullptr;
        QButtonGroup *alignment = nullptr;
    };
    // Contents title, contents items, index items, end-of-page links.
    TGroup Groups[4];

    QLabel *labInfo = nullptr;
    QScrollArea *sbxMain = nullptr;
    // The members under their form names.
    QComboBox *cmbTOCFont = nullptr, *cmbFont = nullptr, *cmbIFont = nullptr, *cmbLFont = nullptr;
    QLineEdit *fldTOCSize = nullptr, *fldSize = nullptr, *fldISize = nullptr, *fldLSize = nullptr;
    QLineEdit *fldCTOCColor = nullptr, *fldColor = nullptr, *fldIColor = nullptr, *fldLColor = nullptr;
    QToolButton *btnTitleBold = nullptr, *btnTitleItalic = nullptr, *btnTitleUnderline = nullptr;
    QToolButton *btnTitleAlignL = nullptr, *btnTitleAlignC = nullptr, *btnTitleAlignR = nullptr;
    QToolButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderline = nullptr;
    QToolButton *btnAlignL = nullptr, *btnAlignC = nullptr, *btnAlignR = nullptr;
    QToolButton *btnIBold = nullptr, *btnIItalic = nullptr, *btnIUnderline = nullptr;
    QToolButton *btnIAlignL = nullptr, *btnIAlignC = nullptr, *btnIAlignR = nullptr;
    QToolButton *btnLBold = nullptr, *btnLItalic = nullptr, *btnLUnderline = nullptr;
    QToolButton *btnLAlignL = nullptr, *btnLAlignC = nullptr, *btnLAlignR = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void fldCTOCColorButtonClick() { PickColor(Groups[0]); }
    void fldColorButtonClick() { PickColor(Groups[1]); }
    void fldIColorButtonClick() { PickColor(Groups[2]); }
    void fldLColorButtonClick() { PickColor(Groups[3]); }
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildGroup(TGroup &g, QWidget *parent);
    void LoadGroup(TGroup &g);
    void StoreGroup(const TGroup &g);
    void PickColor(TGroup &g);
    void ApplyTexts();

    TDataHost &m_host;
};

} // namespace qv
