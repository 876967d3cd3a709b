#pragma once
// "Insert Variable": the author picks one of the project's variables or one of the
// reserved ones the compiler fills in; the opener inserts ChosenVariable after OK.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace qv {

class DataSet;

// The reserved placeholders, in the order the dialog lists them.
QStringList ReservedVariables();

class TfrmInsertVariable : public QDialog {
public:
    // dsV: the project's Variables table (the data module's dsV).
    explicit TfrmInsertVariable(DataSet &dsV, QWidget *parent = nullptr);

    QLabel *labProjectVariables, *labReservedVariables;
    QListWidget *vtV, *vtRV;
    QPushButton *btnOK, *btnCancel;
    QToolButton *btnHelp;

    QString ChosenVariable;
    bool ListReady = false;
    qint64 CurrentID = -1;

    void FormShow();
    void LoadVTree();
    // The entry that received the focus, in either list.
    void vtVFocusChanged(QListWidget *list);
    void btnOKClick();
    void vtVDblClick() { btnOKClick(); }
    void btnHelpClick();
    // Moves the focus to an entry of a list as a click does.
    void FocusEntry(QListWidget *list, int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataSet &m_dsV;
    bool m_shown = false;
};

} // namespace qv
