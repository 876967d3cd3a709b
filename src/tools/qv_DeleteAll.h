#pragma once
// Delete Multiple Pages: the small window that carries the commands while the check boxes
// show in the main window's contents tree or popups list. It is made once with the main
// window; the work is the window's, reached through the commands it is given.

#include <QDialog>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;

namespace qv {

struct TDeleteAllCommands {
    std::function<void()> Delete;                // the ticked pages go
    std::function<void(bool checked)> All;       // every page ticked or unticked
    std::function<void(bool checked)> Branch;    // the focused page and those below it
    std::function<void()> Close;                 // the check boxes go
};

class TfrmDeleteAll : public QDialog {
    Q_OBJECT
public:
    TfrmDeleteAll(TDeleteAllCommands commands, QWidget *owner = nullptr);

    QLabel *labInfo = nullptr;
    QPushButton *btnDelete = nullptr, *btnCheckAll = nullptr, *btnUnCheckAll = nullptr, *btnCancel = nullptr;
    QMenu *popCheck = nullptr, *popUncheck = nullptr;

    void LoadInternationalStrings();
    void btnDeleteClick();
    void btnCancelClick();

protected:
    void hideEvent(QHideEvent *e) override;
    // The window is made with the main window, before the UI language is read: its texts
    // are loaded again whenever it is shown.
    void showEvent(QShowEvent *e) override;

private:
    TDeleteAllCommands m_do;
};

} // namespace qv
