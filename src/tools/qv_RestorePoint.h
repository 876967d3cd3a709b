#pragma once
// The restore-point dialog: the restore points of one page, newest first, each previewed
// beside the page as it is now. "&Restore" asks once more and closes with OK; the caller
// then takes the preview's text.

#include "editor/qv_EditorCommands.h"

#include <QDialog>
#include <QFileInfoList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;

namespace qv {

class RichViewEdit;
class RVControl;

class TfrmRestorePoint : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRestorePoint(QWidget *owner = nullptr);

    QListWidget *listRP = nullptr;
    QLabel *labRP = nullptr, *labPreview = nullptr, *labCurrent = nullptr;
    QSplitter *splitCurrent = nullptr, *splitPreview = nullptr;
    RichViewEdit *rvNonscroll = nullptr;
    RichViewEdit *rvScroll = nullptr;
    RichViewEdit *rvPreviewNonScroll = nullptr;
    RichViewEdit *rvPreviewScroll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    // Opens the program's help at a context (the window's help).
    std::function<void(int)> OnHelp;
    // The folder of the restore points and the listing the list entries stand for (the
    // scrolling-region files, newest first): entry n is file n.
    QString Folder;
    QFileInfoList Files;
    // Pictures and markers of every loaded document are dressed as in the page editor: the
    // pictures from this folder, the markers from these conditions (the project's by default).
    QString ImagesFolder;
    std::function<std::optional<TConditionRow>(int id)> FindCondition;
    bool IsPopup() const;

    // Loads the restore point of the selected entry into the preview editors.
    void listRPClick();
    // Asks whether the current text may be overwritten; OK closes the dialog.
    void btnOKClick();
    // A popup has no header: both header panes are collapsed (on showing and every resize).
    void FormShow();

private:
    void DressAfterLoad(RichViewEdit &editor, RVControl &control);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
};

} // namespace qv
