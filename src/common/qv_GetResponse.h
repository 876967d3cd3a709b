#pragma once
// The one-line text prompt: callers set the caption, lblTitle and editText, show it
// modally and read editText on OK.

#include "common/TntRwEdit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qv {

class TfrmGetResponse : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetResponse(QWidget *owner = nullptr);

    QWidget *pnlInner = nullptr;
    QWidget *pnlBottom = nullptr;
    QLabel *lblTitle = nullptr;
    QWidget *shpShadow = nullptr;
    TTntRwEdit *editText = nullptr;
    QToolButton *btnHelp = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormCreate();
    void FormShow();
    void btnOKClick();

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace qv
