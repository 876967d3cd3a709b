#pragma once
// The project's conditions dialog, for now only the form the Conditions command opens
// modally; its editing of the Conditions table comes with its own change.

#include <QDialog>

namespace qv {

class TfrmConditions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConditions(QWidget *parent = nullptr);
};

} // namespace qv
