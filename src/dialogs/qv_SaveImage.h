#pragma once
// "Save Image": saves the image under the caret to a new file name (mode 0) or replaces it
// by another file (mode 1). The dialog writes the new file into its folder itself; the
// caller only reads back the folder and the name.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TfrmSaveImage : public QDialog {
public:
    explicit TfrmSaveImage(QWidget *parent = nullptr);

    int Mode = 0;              // 0 save under a new name, 1 replace
    QString Folder1, Folder2;  // the images folder; Folder1 is read back as the new file's folder
    int NaturalWidth = 0, NaturalHeight = 0;
    bool Resized = false;      // imgCurrent shows the picture at the control's size
    QString CurrentFile;       // the image's file (source of a save)

    QLabel *labCurrentImageName = nullptr;
    QLabel *imgCurrent = nullptr;
    QLineEdit *fldFilename = nullptr;   // new name (save mode)
    QLabel *labNewFileName = nullptr;   // new name (replace mode)
    QPushButton *btnBrowse = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    // Replace mode: the chosen file (copied into the folder on OK unless it lies there).
    QString ReplacementSource;
    void SetReplacementSource(const QString &file);

    // Writes the new file; stays open with a message when it cannot.
    void btnOKClick();
    void btnBrowseClick();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace qv
