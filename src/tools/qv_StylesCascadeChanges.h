#pragma once
// The question after the style gallery: carry the changed styles into every stored page,
// optionally after a backup of the project and with a restore point of each page. The
// caller sets the check boxes and the count before showing it and reads the boxes after OK.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class TfrmStylesCascadeChanges : public QDialog {
public:
    explicit TfrmStylesCascadeChanges(QWidget *parent = nullptr);

    QLabel *lblChanges = nullptr, *lblStyles2 = nullptr, *lblStyles3 = nullptr;
    QCheckBox *xbxBackup = nullptr, *xbxRestorePoints = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    // Shows the program's help topic.
    std::function<void(int context)> OnHelp;

    static constexpr int HelpContext = 10080;

    void FormCreate();
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace qv
