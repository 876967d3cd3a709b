#pragma once
// The "Translation Project" dialog of Open Another Translation: a name and the folder to keep
// the translation in.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class TfrmTrAddAnotherProject : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrAddAnotherProject(QWidget *owner = nullptr);

    // Where the folder chooser starts when the typed folder does not exist.
    QString ProjectDataPath;

    QLabel *labProjectName = nullptr, *labProjectDir = nullptr, *labCopyFrom = nullptr;
    QLineEdit *fldProjectName = nullptr, *fldProjectDir = nullptr, *fldCopyFrom = nullptr;
    QToolButton *fldProjectDirButton = nullptr;
    QCheckBox *xbxUseDefaultSettings = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    void FormShow();
    void fldProjectDirButtonClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

} // namespace qv
