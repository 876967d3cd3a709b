#pragma once
// "Change Title": the author retitles a page of the contents. The title-edit command may
// open it from a key typed in the tree, which then goes on typing into the title; that
// command does all the updating after OK.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TfrmChangeTitle : public QDialog {
public:
    explicit TfrmChangeTitle(QWidget *parent = nullptr);

    QLabel *labTitle;
    QLineEdit *fldTitle;
    QCheckBox *xbxUpdateNonscroll, *xbxUpdateIndex;
    QPushButton *btnOK, *btnCancel, *btnHelp;

    // Set by the caller before showing.
    int CaretPosition = 0;
    QString TypedText; // the key that started the edit (lower-cased), or empty

    // For pages that are neither topic nor heading (page-type code 2) neither update applies.
    void SetPageKind(int pageKind);

    void FormCreate();
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    // Escape and the window's close button answer Cancel.
    void reject() override;

private:
    bool m_shown = false;
};

} // namespace qv
