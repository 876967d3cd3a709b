#pragma once
// The dialogs that change a page's HelpID and its context string.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Tdm;

class TfrmChangeHelpID : public QDialog {
public:
    explicit TfrmChangeHelpID(Tdm &dm, QWidget *owner = nullptr);
    QLabel *labCurrent = nullptr, *labNew = nullptr;
    QLineEdit *fldOldHelpID = nullptr, *fldNewHelpID = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    void FormCreate();
    void btnOKClick();

private:
    Tdm &m_dm;
};

class TfrmChangeCS : public QDialog {
public:
    explicit TfrmChangeCS(Tdm &dm, QWidget *owner = nullptr);
    QLabel *lblCurrent = nullptr, *labNewCS = nullptr;
    QLineEdit *fldOldCS = nullptr, *fldNewCS = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    int InitialCaret = 0;
    QString InitialText;
    void FormCreate();
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Tdm &m_dm;
};

// A context string may hold ASCII digits, codes 65 to 122, blanks and hyphens.
bool IsValidContextString(const QString &value);

} // namespace qv
