#pragma once
// "Insert Image": the author picks an image file from a folder view with a type filter,
// a preview and favourite folders. A chosen SHG file is read with its hotspots and
// replaced by a PNG copy of its picture.

#include "dialogs/HotSpots.h"
#include "dialogs/qv_ShgFiles.h"
#include "platform/forms/FolderBox.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace qv {

class TfrmInsertImage : public QDialog {
public:
    explicit TfrmInsertImage(QWidget *parent = nullptr);
    ~TfrmInsertImage() override;

    // Set by the caller before showing.
    QString StartFolder;
    int ViewStyle = 1; // 0 icons, 1 list, 2 details
    bool SelectNewImage = false;

    // Read by the caller after OK.
    THotSpots HotSpots;         // Width and Height hold the right and bottom edges
    THotSpotTable HotSpotTable; // the hidden 8-column table
    QString ChosenFile() const;
    QString CurrentFolder() const;
    int CheckedView() const;

    // Handlers, also driven by tests.
    void FormShow();
    void SelectFile(const QString &path);  // a click in the file list
    void btnOKClick();
    void cbxFileTypeChange();
    void SetCurrentFolder(const QString &folder);
    void btnUpClick();
    void btnImagesClick();
    void SetView(int style);
    void btnAddFavoriteClick();
    void btnRemoveFavoriteClick();
    void fldFavoritesChange(int index);
    void xbxStretchClick();
    void PreviewShgFile();
    // Replaces a chosen ".shg" by its PNG copy; false (dialog stays open) when the PNG
    // cannot be written or the author keeps an existing file of that name.
    bool SaveShgFile();
    // The names the file list shows in the current folder, once the model has read it.
    QStringList ListedFileNames();

    QLabel *labFilename;
    TFolderBox *shDrives;
    QFileSystemModel *shModel;
    QStackedWidget *shViews;
    QListView *shList;
    QTreeView *shDetails;
    QLineEdit *fldFilename;
    QComboBox *cbxFileType;
    QLabel *imgPreview;
    QCheckBox *xbxStretch;
    TFolderList *fldFavorites;
    QToolButton *btnUp, *btnImages, *btnIcons, *btnListView, *btnDetailsView;
    QPushButton *btnAddFavorite, *btnRemoveFavorite;
    QPushButton *btnOK, *btnCancel, *btnHelp;
    QSplitter *splitter;
    QLabel *labFileType, *labFileName, *labFavorites, *labPreview;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowPicture();
    QImage m_picture;
    ShgPreview m_shg; // the DIB of the last SHG preview, kept until the next one
    bool m_shown = false;
};

// The file-type entry's masks: "All (...)" gives the six image kinds.
QString FileTypeMasks(const QString &entry);

// Opens the program's help at a context number; a message names what is missing.
bool ShowProgramHelp(int helpContext, QWidget *owner = nullptr);
// The same for a given help file (the main window's, beside its program folder).
bool ShowProgramHelpFile(const QString &helpFile, int helpContext);
// The help file ShowProgramHelp opens; empty restores the one beside the program.
void SetProgramHelpFile(const QString &path);

} // namespace qv
