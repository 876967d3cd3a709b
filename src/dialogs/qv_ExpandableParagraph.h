#pragma once
// "Expandable Paragraph": whether the paragraph starts hidden or visible, and the two image
// file names shown beside its link. OK is modal result 1.

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace qv {

class TfrmExpandableParagraph : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpandableParagraph(QWidget *parent = nullptr);
    QRadioButton *rbtHidden = nullptr, *rbtVisible = nullptr;
    QLineEdit *fldHiddenImage = nullptr, *fldVisibleImage = nullptr;
};

} // namespace qv
