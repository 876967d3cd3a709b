#pragma once
// "Translation Revisions": the revisions of the loaded language in dataset order, each with
// its dates, the change log its cascade wrote and the author's notes, which are kept in the
// revision's row when another revision is chosen and by OK.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qv {

class DataSet;
class RichViewEdit;

class TfrmTrRevisions : public QDialog {
    Q_OBJECT
public:
    // dsTrR: the language's rows of TranslatedRevisions.
    explicit TfrmTrRevisions(DataSet &dsTrR, QWidget *owner = nullptr);

    QLabel *labLanguage = nullptr, *labAdded = nullptr, *labModified = nullptr;
    QLineEdit *fldLanguage = nullptr, *fldAdded = nullptr, *fldModified = nullptr;
    QListWidget *vtR = nullptr;
    QTabWidget *pc = nullptr;
    QWidget *tsLog = nullptr, *tsNotes = nullptr;
    RichViewEdit *rvR = nullptr, *rvNotes = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnPrint = nullptr, *btnHelp = nullptr;

    // The revision to show first (set before the dialog is shown).
    QString Preselect;
    // The print preview of the log or the notes (tests replace it).
    std::function<void(RichViewEdit &document)> ShowPreview;
    std::function<void(int)> OnHelp;

    void FormShow();
    void LoadVRTree();
    void vtRFocusChanged(int row);
    // The focused revision is being left for another: its notes go into its row.
    void vtRChange(int leaving);
    void btnOKClick();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool LocateRevision(const QString &name);
    void SaveNotes(const QString &revision);
    DataSet &m_ds;
    bool m_loaded = false;      // the list holds at least one revision
    bool m_shown = false;
    QString m_lastShown;
    int m_focused = -1;
};

} // namespace qv
