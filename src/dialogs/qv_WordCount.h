#pragma once
// "Word Count": the stored word counts of the project (mode 0) or of the open translation
// (mode 1), with the date of the last count and its details.

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TfrmWordCount : public QDialog {
public:
    explicit TfrmWordCount(QWidget *parent = nullptr);

    int Mode = 0; // 0 project, 1 translation
    QGroupBox *grp = nullptr;
    QLineEdit *fldStatsTopicsBase = nullptr, *fldStatsPopupsBase = nullptr, *fldStatsIndexBase = nullptr,
              *fldStatsVariablesBase = nullptr, *fldStatsGeneralBase = nullptr, *fldStatsDocBase = nullptr,
              *fldStatsWebBase = nullptr, *fldStatsStringsBase = nullptr, *fldStatsTotalBase = nullptr;
    QLabel *labLastUpdated = nullptr;
    QString Details; // of the last count
    QPushButton *btnDetails = nullptr, *btnRefresh = nullptr, *btnClose = nullptr;

    // The recount of the word-count report (it stores the counts in the properties and
    // fills the fields again); nothing happens until the report is wired.
    std::function<void(TfrmWordCount &)> OnRefresh;
    void btnRefreshClick();
    void btnDetailsClick();
};

} // namespace qv
