#pragma once
// The page picker that the options dialogs open for their first topic until the link
// dialog's picker mode is wired in (OptionsSeams().PickTopic): the contents of the open
// project as a tree, the chosen topic's context string in fldLinkTo.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace qv {

class Tdm;

class TfrmPickTopic : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPickTopic(Tdm &dm, QWidget *owner = nullptr);

    QTreeWidget *vtC = nullptr;
    QLineEdit *fldLinkTo = nullptr;
    QLineEdit *fldChosenTitle = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    // Fills vtC with the contents: each row's title, its context string as the item's data.
    void LoadContents(Tdm &dm);
    void vtCFocusChanged();
};

} // namespace qv
