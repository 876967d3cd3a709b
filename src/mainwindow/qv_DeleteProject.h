#pragma once
// The Delete Project dialog: which parts of the open project go, and which project opens
// afterwards. It lists what the chosen boxes delete and the folders it keeps because the
// program did not make them.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

// The folders (inside the project's data folder) one box of the dialog deletes, in the
// order they are deleted; the database box also deletes the project file first.
struct TDeletePart {
    const char *box;
    QStringList folders;
};
const std::vector<TDeletePart> &DeleteProjectParts();

// What deleting the checked boxes' folders would do: the existing folders that carry the
// program's marker, and those that do not (kept).
struct TDeletePlan {
    QStringList deleted, kept;
};
TDeletePlan PlanProjectDeletion(const QString &dataPath, const QStringList &checkedBoxes);

class TfrmDeleteProject : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDeleteProject(QWidget *owner = nullptr);

    QLabel *labWarning = nullptr, *labAction = nullptr, *labCheck = nullptr;
    QCheckBox *xbxDeleteDatabase = nullptr, *xbxImages = nullptr, *xbxWinHelp = nullptr, *xbxHtmlHelp = nullptr,
              *xbxDoc = nullptr, *xbxWeb = nullptr, *xbxDeletePDF = nullptr, *xbxDeleteTranslations = nullptr;
    QGroupBox *grpAfter = nullptr;
    QRadioButton *cbxNew = nullptr, *cbx1 = nullptr, *cbx2 = nullptr, *cbx3 = nullptr, *cbx4 = nullptr;
    QLabel *labPlan = nullptr; // what the boxes delete and keep
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // The open project's data folder and file, for the list of what goes.
    QString DataPath, ProjectFile;

    QCheckBox *Box(const QString &name) const;
    QStringList CheckedBoxes() const;
    void UpdatePlan();

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace qv
