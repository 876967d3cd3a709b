#pragma once
// "Edit Keyword": a new text for an existing keyword. The dialog only checks; the index
// pane's Edit command renames the keyword in its Keys row and every KeysTopics row after OK.

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TfrmEditKeyword : public QDialog {
public:
    explicit TfrmEditKeyword(QWidget *parent = nullptr);

    QLabel *labCurrentCaption, *labCurrent; // the current keyword
    QLabel *labKeyword;
    QLineEdit *fldKeyword;                   // the updated keyword
    QLabel *labNote;
    QPushButton *btnOK, *btnCancel;

    void FormCreate();
    void btnOKClick();

protected:
    // Escape and the window's close button answer Cancel.
    void reject() override;
};

// Whether an updated keyword collides with the keywords of the Keys table. The exact text
// of any keyword collides (so the unchanged current keyword does); another keyword that
// differs only in letter case collides too, since pages join keywords without regard to
// case. The current keyword in another letter case is free.
bool UpdatedKeywordTaken(const QStringList &keywords, const QString &current, const QString &updated);

} // namespace qv
