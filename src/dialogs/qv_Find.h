#pragma once
// The shared find window, for now the members the find and replace commands set before
// showing it without being modal; the searching comes with the window's own change.

#include <QDialog>
#include <QPointer>

class QGroupBox;
class QPushButton;

namespace qv {

class RichViewEdit;
class VirtualTree;

class TfrmFind : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget *parent = nullptr);
    QWidget *pnlReplace = nullptr;
    QPushButton *btnReplace = nullptr, *btnReplaceAll = nullptr, *btnCancel = nullptr;
    QGroupBox *grpDirection = nullptr;
    // Set by the caller before showing.
    QPointer<RichViewEdit> rvScroll, rvNonscroll;
    VirtualTree *PageTree = nullptr;
    int CurrentPageID = -1;
    bool Cancelled = false;
};

} // namespace qv
