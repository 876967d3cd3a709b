#pragma once
// The restore-point dialog: the restore points of one page, newest first, each previewed
// beside the page as it is now. "&Restore" asks once more and closes with OK; the caller
// then takes the preview's text.

#include <QDialog>
#include <QFileInfoList>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;

namespace qv {

class RichViewEdit;

class TfrmRestorePoint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRestorePoint(QWidget *owner = nullptr);

    QListWidget *listRP = nullptr;
    QLabel *labCurrent = nullptr;
    QSplitter *splitCurrent = nullptr;
    RichViewEdit *rvNonscroll = nullptr;
    RichViewEdit *rvScroll = nullptr;
    RichViewEdit *rvPreviewNonScroll = nullptr;
    RichViewEdit *rvPreviewScroll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    // The folder of the restore points and the listing the list entries stand for (the
    // scrolling-region files, newest first): entry n is file n.
    QString Folder;
    QFileInfoList Files;
    bool IsPopup() const;

    // Loads the restore point of the selected entry into the preview editors.
    void listRPClick();
    // Asks whether the current text may be overwritten; OK closes the dialog.
    void btnOKClick();
};

} // namespace qv
