#pragma once
// Choosing the condition a Begin IF marker opens. On OK (modal result 1) the chosen
// condition is the current row of the conditions dataset; the list itself comes with the
// dialog's own change.

#include <QDialog>

namespace qv {

class TfrmInsertCondition : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInsertCondition(QWidget *parent = nullptr);
};

} // namespace qv
