#pragma once
// The image part of the rich-text dialogs' helpers, shared with the page editor: putting a
// chosen image file into a document as a hot image, and dressing a loaded hot image with
// its picture from the project's images folder. What differs between the editors comes in
// as arguments; the picture itself goes back to the caller, which holds it for display
// (it is never stored in the document).

#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

class RVControl;
class RichViewEdit;
class THotSpots;

// The picture a hot image shows when its file is missing or its name leaves the folder.
QImage MissingImagePlaceholder();

struct HotImageDressing {
    QString ImagesFolder;
    // The template editor follows a file replaced since the document was saved: the
    // control takes the new picture's size and the file's date.
    bool FollowFileDate = false;
};

struct DressedImage {
    QImage Picture;
    QString File;          // the picture's file, empty when none was found
    bool Placeholder = false;
};

// Dresses a "TqvHotImage" after a document load: picture, ActualWidth/ActualHeight,
// AutoSize/Proportional/Stretch; a resized image (HelpContext not 0) is resampled to the
// control's size. Other classes are left alone and give an empty result.
DressedImage DressHotImageAfterLoad(RVControl &control, const HotImageDressing &how);

// A resized image's picture at the control's current size; ActualWidth and ActualHeight
// become the file's own size. Raises qv::Exception when the file cannot be read.
QImage LoadAndAssignImage(RVControl &control, const QString &fileName);

// What differs between the editors that insert pictures.
struct InsertImageOptions {
    // The don't-show-again notice that the file was copied into the images folder; not
    // every editor shows it.
    bool AnnounceCopy = true;
    // Given the new control and its picture before the control goes into the editor: the
    // caller's handlers, cursors and the picture it shows.
    std::function<void(RVControl &control, const QImage &picture)> Prepare;
    // The inserted picture can be resized with the mouse at once (one undo step).
    bool Resizable = false;
};

// Puts the chosen file at the caret as a hot image named by its file name. The file is
// copied into the images folder unless a file of that name (letter case aside) is already
// there, which is used unchanged; the copy is announced once with a don't-show-again box
// (unless options.AnnounceCopy is off).
// hotSpots are those read from an SHG file (Width and Height hold the right and bottom
// edges). A failed copy is reported and nothing is inserted. Returns a copy of the
// inserted control, or nullptr when nothing was inserted.
std::unique_ptr<RVControl> InsertHotImageFile(RichViewEdit &editor, const QString &sourceFile, const QString &imagesFolder,
                              const THotSpots *hotSpots, const InsertImageOptions &options = {});

// The whole insert-image command of the dialogs: the insert-image dialog with the
// remembered folder, file type and view (section IDE of the program settings), then
// InsertHotImageFile. Errors are logged as "mnuInsertImageClick exception: ".
void RunInsertImageCommand(RichViewEdit &editor, QWidget *owner, const InsertImageOptions &options = {});

} // namespace qv
