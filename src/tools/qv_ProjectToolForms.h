#pragma once
// Two dialogs of the project-wide tools, in the form the main window's commands use until
// the tools themselves are built: the Reset HelpIDs dialog (its two start values) and the
// Status Images dialog. Both run through the modal runner, so tests answer them.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

class TfrmResetHelpIDs : public QDialog {
public:
    explicit TfrmResetHelpIDs(QWidget *owner = nullptr);
    QLineEdit *fldTID = nullptr; // first help ID of the topics
    QLineEdit *fldPID = nullptr; // first help ID of the popups
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TfrmStatusImages : public QDialog {
public:
    explicit TfrmStatusImages(QWidget *owner = nullptr);
    QPushButton *btnPreview = nullptr; // shows the chosen list in the main window
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace qv
