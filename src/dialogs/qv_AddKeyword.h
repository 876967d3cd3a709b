#pragma once
// "Add Keyword": a new index keyword and the topic it leads to, picked in the link dialog's
// page-picker mode. The dialog only checks; the index pane's Add command writes the Keys and
// KeysTopics rows after OK.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class TfrmAddKeyword : public QDialog {
public:
    explicit TfrmAddKeyword(QWidget *parent = nullptr);

    QLabel *labKeyword, *labTopicTitle;
    QLineEdit *fldKeyword;    // the new keyword
    QLineEdit *fldTopicTitle; // the chosen topic's title
    QToolButton *btnTopicTitle;
    QLabel *labCS;            // hidden: the chosen topic's context string
    QPushButton *btnOK, *btnCancel;

    void FormCreate();
    void btnOKClick();
    void fldTopicTitleButtonClick();

protected:
    // Escape and the window's close button answer Cancel.
    void reject() override;
};

} // namespace qv
