#pragma once
// Choosing the condition a Begin IF marker opens. On OK (modal result 1) the chosen
// condition is the current row of the conditions dataset; the check boxes only show Use.

#include <QDialog>

class QPushButton;
class QToolButton;
class QTreeWidget;

namespace qv {

class DataSet;

class TfrmInsertCondition : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertCondition(DataSet &conditions, QWidget *parent = nullptr);

    QTreeWidget *vtCon = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;

    void FormShow();
    void btnOKClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void LoadVConditionsTree();
    DataSet &m_ds;
    bool m_loaded = false;
    bool m_shown = false;
};

} // namespace qv
