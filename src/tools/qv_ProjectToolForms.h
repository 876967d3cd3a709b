#pragma once
// The Status Images dialog in the form the main window's command uses until the tool itself
// is built. It runs through the modal runner, so tests answer it.

#include <QDialog>

class QPushButton;

namespace qv {

class TfrmStatusImages : public QDialog {
public:
    explicit TfrmStatusImages(QWidget *owner = nullptr);
    QPushButton *btnPreview = nullptr; // shows the chosen list in the main window
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace qv
