#pragma once
// The add and edit dialog of a project string: the StringID and the string, with the checks
// its OK makes before the dialog closes.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class DataSet;
class VirtualTree;

class TfrmAddString : public QDialog {
    Q_OBJECT
public:
    // list: the page's project strings (their entries are checked while adding); strings: the
    // Strings rows (checked while editing).
    TfrmAddString(VirtualTree *list, DataSet *strings, QWidget *parent = nullptr);

    QLineEdit *fldStringID = nullptr, *fldString = nullptr, *fldCopy = nullptr;
    QLabel *labStringID = nullptr, *labString = nullptr, *labStringSize = nullptr;
    QToolButton *btnPaste = nullptr, *btnPaste2 = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    bool EditMode = false;
    QString OldStringID, OldString;

    void FormCreate();
    void FormShow();
    void fldStringChange();
    void btnPasteClick();
    void btnPaste2Click();
    // Closes the dialog with OK only when every check passes.
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowSize(bool colour);
    VirtualTree *m_list;
    DataSet *m_strings;
};

} // namespace qv
