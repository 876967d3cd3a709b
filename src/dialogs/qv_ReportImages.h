#pragma once
// "Images Report": the project's page trees, from which every page's Images rows are
// rebuilt by its refresh command. The report's own view of the rows comes later; the
// members are those the Images Report command fills.

#include <QDialog>
#include <functional>

class QPushButton;

namespace qv {

class VirtualTree;

class TfrmReportImages : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportImages(QWidget *parent = nullptr);

    VirtualTree *vtC = nullptr;
    VirtualTree *vtP = nullptr;
    QPushButton *btnRefreshReport = nullptr;
    QPushButton *btnClose = nullptr;
    // The page to start from: 0 popup, 1 topic; -1 when none was given.
    int StartPageKind = -1;
    int StartPageID = 0;
    // Loads one page ("T" or "P" with its ID) and rebuilds its Images rows.
    std::function<void(const QString &pageKey)> RefreshPage;

    // Every topic of vtC ("T" + ID) and every popup of vtP ("P" + ID), in tree order.
    void btnRefreshReportClick();
};

} // namespace qv
