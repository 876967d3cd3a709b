#pragma once
// The question with a don't-ask-again box, shown through CheckBoxQuestions only.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace qv {

class TfrmCheckBoxQuestion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckBoxQuestion(QWidget *owner = nullptr);

    QWidget *pnlInner = nullptr;
    QWidget *pnlStrip = nullptr;
    QLabel *lab = nullptr;
    QCheckBox *xbxDontAskAgain = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormCreate();
    // Fits the form's height to the (word-wrapped) question.
    void FormShow();
    void btnOKClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void layOut();
};

} // namespace qv
