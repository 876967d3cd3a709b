#pragma once
// "Word Count": the stored word counts of the project or of the current translation, the
// date of the last count, and Refresh, which counts anew, stores the counts, saves the
// report in the "Reports" folder and previews it.

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class RVDocument;
class TMainHost;

class TfrmWordCount : public QDialog {
public:
    explicit TfrmWordCount(QWidget *parent = nullptr, TMainHost *host = nullptr);

    TMainHost *Host = nullptr;
    bool TranslationMode = false;
    QString ReportFileName; // the last report, from the stored counts
    // The translated index tree's keywords in tree order (translation mode).
    std::function<QStringList()> TranslatedKeywords;
    // Shows the finished report in the print preview.
    std::function<void(const RVDocument &report)> ShowReport;

    QGroupBox *grp = nullptr;
    QLineEdit *fldStatsTopicsBase = nullptr, *fldStatsPopupsBase = nullptr, *fldStatsIndexBase = nullptr,
              *fldStatsVariablesBase = nullptr, *fldStatsGeneralBase = nullptr, *fldStatsDocBase = nullptr,
              *fldStatsWebBase = nullptr, *fldStatsStringsBase = nullptr, *fldStatsTotalBase = nullptr;
    QLabel *labLastUpdated = nullptr;
    QPushButton *btnDetails = nullptr, *btnRefresh = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Puts the stored counts into the boxes: property(i) is item i of the stored-counts table
    // (0..7 the areas, 8 last updated, 9 the report's path, 10 the total).
    void LoadStoredCounts(const std::function<QString(int)> &property);
    void FormShow();
    void btnRefreshClick();
    void btnDetailsClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace qv
