#pragma once
// "Save Image to a New File Name" and "Replace Image": one image of the page being edited,
// written into the images folder under a new name and file type (converting between BMP,
// GIF, JPG and PNG), or replaced by another image file, which is copied into the images
// folder when it is not there yet. The opener points the page's image at the result.

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStackedWidget;

namespace qv {

class TfrmSaveImage : public QDialog {
public:
    // The file types in the order of the buttons and of the remembered choice.
    enum TImageType { itBmp, itGif, itJpg, itPng };

    explicit TfrmSaveImage(QWidget *parent = nullptr);

    // Set by the opener before showing.
    bool ReplaceMode = false;
    QString CurrentFolder;   // where the current image lies
    QString TargetFolder;    // where new files go: the same images folder
    QString CurrentImageName;
    // The page shows the image at a size of its own: CurrentPicture holds it at that size,
    // and a save writes that picture.
    bool CurrentPictureResampled = false;
    QImage CurrentPicture;
    // The translations tab is showing: the chooser starts in the current folder and
    // remembers no folder.
    bool TranslationsShown = false;
    QString IniFile;         // the program settings
    QString TempFolder;      // where "~tempImage.bmp" is made (the projects folder)
    std::function<void(int context)> OnHelp;

    // Set in save mode: the type of the current name ("BMP" for a name of 4 characters or fewer).
    QString CurrentImageType;
    // Read by the opener after OK: the name of the file the image now shows.
    QString NewImageName;

    QLabel *labCurrent = nullptr, *labNew = nullptr; // the two panes' captions
    QLabel *labCurrentImageName = nullptr, *labNewFileName = nullptr;
    QLabel *imgCurrent = nullptr, *imgNew = nullptr;
    QSplitter *splitter = nullptr;
    QWidget *panSave = nullptr, *panOK = nullptr, *panReplace = nullptr;
    QLabel *labFilename = nullptr, *labSavedToImages = nullptr;
    QLineEdit *fldFilename = nullptr;
    QGroupBox *grpFileType = nullptr;
    std::array<QRadioButton *, 4> xbxType{}; // Bitmap, GIF, JPG, PNG
    QStackedWidget *pcOptions = nullptr;     // one page per type; only the Bitmap page has options
    std::array<QRadioButton *, 6> xbxBmpDepth{};
    QCheckBox *xbxDeleteOriginal = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnSelectNewImage = nullptr, *btnReplace = nullptr,
                *btnHelp = nullptr;

    void FormShow();
    // xbxBmpClick, xbxGifClick, xbxJpgClick and xbxPngClick.
    void xbxTypeClick(int type);
    void btnOKClick();
    void btnSelectNewImageClick();
    void btnReplaceClick();
    // The picked file as the chooser gives it: copied into the target folder unless a file
    // of its name is there, then shown as the new image.
    void UseNewImage(const QString &chosen);
    int CheckedType() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool WriteNewFile(const QString &source, const QString &sourceType, const QString &target, int targetType);
    void SaveLayout(bool saveMode);
    bool m_shown = false;
};

// The extension of a type ("bmp", "gif", "jpg", "png").
QString ImageTypeExtension(int type);

} // namespace qv
