#pragma once
// "Reset HelpIDs": renumbers the topics in contents order and the popups in title order from
// the two start values. The main window's command fills the fields and reloads its trees
// after OK.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TMainHost;

class TfrmResetHelpIDs : public QDialog {
public:
    explicit TfrmResetHelpIDs(QWidget *owner = nullptr);
    QLabel *labInfo = nullptr, *labStart = nullptr, *labPop = nullptr;
    QLineEdit *fldTID = nullptr; // first help ID of the topics
    QLineEdit *fldPID = nullptr; // first help ID of the popups
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    // The open project and its contents tree.
    TMainHost *Host = nullptr;

    void btnOKClick();
};

} // namespace qv
