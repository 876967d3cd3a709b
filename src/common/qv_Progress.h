#pragma once
// The borderless progress box of long operations: the caller sets labTitle and
// labTitleShadow, shows it without waiting, sets labStatus per step, keeps the message
// loop turning and tests CancelPressed between steps.

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace qv {

class TfrmProgress : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit TfrmProgress(QWidget *owner = nullptr);

    QLabel *labTitleShadow = nullptr;
    QLabel *labTitle = nullptr;
    QGroupBox *grpStatus = nullptr;
    QLabel *labStatus = nullptr;
    QPushButton *btnCancelCompile = nullptr;

    bool CancelPressed = false;
    int Tag = 99;

    void FormShow();
    void btnCancelCompileClick();
    void FormActivate();
    void FormDeactivate();

    // Sets both title labels, as every caller does.
    void SetTitle(const QString &title);

protected:
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;
};

// The running instance of a long operation, when one is up.
extern TfrmProgress *frmProgress;

} // namespace qv
