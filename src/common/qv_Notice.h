#pragma once
// The borderless notice shown, without waiting, while the navigation view is built.

#include <QLabel>
#include <QWidget>

namespace qv {

class TfrmNotice : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNotice(QWidget *owner = nullptr);

    QWidget *pnlRed = nullptr;
    QLabel *labTitle = nullptr;
    QLabel *labNotice = nullptr;

    void FormShow();

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace qv
