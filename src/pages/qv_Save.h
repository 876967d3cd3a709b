#pragma once
// The question a page save asks before it writes: Yes, No or Cancel, and whether every later
// change is saved without asking. The caller sets the caption and the prompt and shows it
// through the modal runner.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace qv {

class TfrmSave : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSave(QWidget *owner = nullptr);

    QLabel *labPrompt = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnNo = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *xbxAutoSave = nullptr;

    void FormCreate();
    // Fits the dialog to the prompt and centres it on the main window.
    void FormShow();

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace qv
