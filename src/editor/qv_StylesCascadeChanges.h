#pragma once
// The question after the style gallery: carry the changed styles into every stored page,
// optionally after a backup of the project and with a restore point of each page.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class TfrmStylesCascadeChanges : public QDialog {
public:
    explicit TfrmStylesCascadeChanges(QWidget *parent = nullptr);
    QLabel *lblChanges = nullptr;
    QCheckBox *xbxBackup = nullptr, *xbxRestorePoints = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};

} // namespace qv
