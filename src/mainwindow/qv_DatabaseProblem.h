#pragma once
// The dialog shown when the first project cannot be opened, and the notice that the
// database engine is missing.

#include <QDialog>

class QLabel;
class QPushButton;

namespace qv {

class TfrmDatabaseProblem : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDatabaseProblem(QWidget *parent = nullptr);
    QLabel *labWhat = nullptr;
    QPushButton *btnOpen = nullptr, *btnNew = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    bool CreateNew = false; // the choice: open (false) or new (true)
    void btnOpenClick();
    void btnNewClick();
};

class TfrmMDAC : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMDAC(QWidget *parent = nullptr);
    QPushButton *btnClose = nullptr;
    // The download page of the database engine (a setting).
    static QString DownloadAddress;
};

} // namespace qv
