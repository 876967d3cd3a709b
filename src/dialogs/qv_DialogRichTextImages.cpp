// Hot images in the rich-text dialogs: inserting a chosen file and dressing after load.

#include "dialogs/qv_DialogRichTextImages.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "dialogs/HotSpots.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/images/Resample.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <exception>

namespace qv {

namespace {

// Used both to create the control and to recognise it after a load, so the two stay in step.
const QString kHotImage = QStringLiteral("TqvHotImage");

QImage ReadPicture(const QString &file)
{
    QImageReader reader(file);
    // Goes by the file's content and not its extension, so a JPEG named .png still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // DressHotImageAfterLoad turns this exception into the placeholder; InsertHotImageFile lets it
    // through to its caller, and RunInsertImageCommand logs it.
    if (image.isNull())
        throw Exception(QStringLiteral("Cannot read the picture \"%1\": %2").arg(file, reader.errorString()));
    return image;
}

// The file of a stored image name: inside the folder only, letter case aside.
std::optional<QString> ImageFileOf(const QString &folder, const QString &name)
{
    // SafeJoin serves only as a check here. The path returned is the one FindFileNoCase finds,
    // which carries the spelling used on disk.
    if (name.isEmpty() || !SafeJoin(folder, name))
        return std::nullopt;
    return FindFileNoCase(folder, name);
}

} // namespace

QImage MissingImagePlaceholder()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(1, 1, 29, 29);
    p.drawLine(6, 6, 25, 25);
    p.drawLine(25, 6, 6, 25);
    return image;
}

QImage LoadAndAssignImage(RVControl &control, const QString &fileName)
{
    QImage own = ReadPicture(fileName);
    // Stored before the size test and the resampling, so these are always the file's own measures.
    // A 400 x 300 file in a 200 x 150 control records 400 and 300 and returns a 200 x 150 picture.
    control.SetProperty(QStringLiteral("ActualWidth"), qlonglong(own.width()));
    control.SetProperty(QStringLiteral("ActualHeight"), qlonglong(own.height()));
    const QSize size = control.Size();
    // A control without a positive size gives nothing to scale to, so the picture goes back as
    // read, alpha channel included.
    if (size.width() <= 0 || size.height() <= 0)
        return own;
    // Made opaque before resampling, as the page editor does.
    if (own.hasAlphaChannel())
        own = own.convertToFormat(QImage::Format_RGB32);
    return images::MitchellResample(own, size.width(), size.height());
}

// Looks the picture up by ImageName, reads it and records its own size. A missing file and a
// failed read both end in the placeholder, so one bad picture does not stop the caller's load with
// a standard exception.
DressedImage DressHotImageAfterLoad(RVControl &control, const HotImageDressing &how)
{
    DressedImage result;
    if (control.ClassName() != kHotImage)
        return result;
    try {
        const std::optional<QString> file = ImageFileOf(how.ImagesFolder, control.StringProp(QStringLiteral("ImageName")));
        if (file && QFileInfo(*file).isFile()) {
            // Recorded before reading: a file that is found but can't be read gives the
            // placeholder together with its path, while a missing one leaves File empty.
            result.File = *file;
            if (control.IntProp(QStringLiteral("HelpContext")) != 0) {
                result.Picture = LoadAndAssignImage(control, *file);
            } else {
                result.Picture = ReadPicture(*file);
                control.SetProperty(QStringLiteral("ActualWidth"), qlonglong(result.Picture.width()));
                control.SetProperty(QStringLiteral("ActualHeight"), qlonglong(result.Picture.height()));
            }
            if (how.FollowFileDate) {
                const QDateTime fileTime = GetFileModifiedTime(*file);
                // Any difference counts, not just a newer date, so a file replaced by an older one
                // is followed too. An invalid file time changes nothing.
                if (fileTime.isValid() && fileTime != control.Property(QStringLiteral("ModifiedDateTime")).toDateTime()) {
                    // A picture the author resized keeps the author's size.
                    if (control.IntProp(QStringLiteral("HelpContext")) == 0) {
                        control.SetProperty(QStringLiteral("Width"), qlonglong(result.Picture.width()));
                        control.SetProperty(QStringLiteral("Height"), qlonglong(result.Picture.height()));
                    }
                    // Taken over for resized pictures as well, so the same file date does not
                    // count as a change the next time.
                    control.SetProperty(QStringLiteral("ModifiedDateTime"), fileTime);
                }
            }
        } else {
            result.Picture = MissingImagePlaceholder();
            result.Placeholder = true;
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Reload Image exception: ") + QString::fromUtf8(e.what()));
        result.Picture = MissingImagePlaceholder();
        result.Placeholder = true;
    }
    // Set for the placeholder too. Stretch makes the picture fill the control's rectangle, so the
    // size kept in the document decides the space it takes.
    control.SetProperty(QStringLiteral("AutoSize"), false);
    control.SetProperty(QStringLiteral("Proportional"), false);
    control.SetProperty(QStringLiteral("Stretch"), true);
    return result;
}

std::unique_ptr<RVControl> InsertHotImageFile(RichViewEdit &editor, const QString &sourceFile, const QString &imagesFolder,
                              const THotSpots *hotSpots, const InsertImageOptions &options)
{
    // The stored name keeps the spelling of the chosen file. If "logo.png" is chosen and the
    // folder holds "Logo.PNG", ImageName becomes "logo.png"; the lookup after a load still finds
    // the file because it ignores letter case.
    const QString name = QFileInfo(sourceFile).fileName();
    QString target;
    if (const std::optional<QString> existing = ImageFileOf(imagesFolder, name)) {
        target = *existing; // used as it is, never overwritten
    } else {
        // ImageFileOf gives nothing both for a file that isn't there and for a name it refuses.
        // Joining again tells the two apart: only a name that stays inside the folder may be
        // copied.
        const std::optional<QString> joined = SafeJoin(imagesFolder, name);
        if (!joined) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("File does not exist: ") + sourceFile, QString(),
                           MB_OK | MB_ICONWARNING);
            return nullptr;
        }
        target = *joined;
        // The result is not tested here; if the folder can't be made, the copy below fails and is
        // reported.
        QDir().mkpath(imagesFolder);
        // Success needs both a good result from the copy and a real file at the target, since the
        // picture is read from there next.
        if (!FileCopy(sourceFile, target) || !QFileInfo(target).isFile()) {
            LogMessage(QStringLiteral("mnuInsertImageClick: cannot copy ") + sourceFile + QStringLiteral(" to ") + target);
            WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_IMAGE_COPY_FAILED"),
                              QStringLiteral("The image could not be copied into the Images folder: %s"), target,
                              MB_OK | MB_ICONWARNING);
            return nullptr;
        }
        if (options.AnnounceCopy)
            CheckBoxQuestions(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_IMAGE_COPIED_TO_SHARED"),
                              QStringLiteral("InsertImageCopied"));
    }
    // Read from the images folder and not from the source, so the sizes below belong to the file
    // that later loads will show. A read error leaves by exception, with a copied file still in
    // the folder.
    const QImage picture = ReadPicture(target);
    auto control = RVControlRegistry::Instance().Create(kHotImage);
    // Without an object from the registry, a plain control with the same class name is used, which
    // DressHotImageAfterLoad recognises by that name.
    if (!control)
        control = std::make_unique<RVControl>(kHotImage);
    // A new image starts at the file's own size, so the shown and the actual measures are equal
    // until someone resizes it.
    control->SetProperty(QStringLiteral("Width"), qlonglong(picture.width()));
    control->SetProperty(QStringLiteral("Height"), qlonglong(picture.height()));
    control->SetProperty(QStringLiteral("ActualWidth"), qlonglong(picture.width()));
    control->SetProperty(QStringLiteral("ActualHeight"), qlonglong(picture.height()));
    control->SetProperty(QStringLiteral("ImageType"), ImageTypeOf(name));
    control->SetProperty(QStringLiteral("ImageName"), name);
    control->SetProperty(QStringLiteral("Hint"), LoadStrWV(QStringLiteral("IDS_DBLCLICK_IMAGE_TO_CHANGE_PROPERTIES"), name));
    control->SetProperty(QStringLiteral("Transparent"), ImageTypeOf(name) != QLatin1String("bmp"));
    control->SetProperty(QStringLiteral("AutoSize"), false);
    // Without hotspots the HotSpots property is not set here at all.
    if (hotSpots && hotSpots->Count() > 0) {
        QList<ImageMapHotSpot> spots;
        for (int i = 0; i < hotSpots->Count(); ++i) {
            // Only the new ImageMapHotSpot gets real widths; the source list keeps its edges. A
            // spot with X 10 and Width 110 comes out 100 wide.
            const THotSpot &s = hotSpots->Items(i);
            ImageMapHotSpot spot;
            spot.X = s.X();
            spot.Y = s.Y();
            // The SHG reader leaves the right and bottom edges in Width and Height.
            spot.Width = s.Width() - s.X();
            spot.Height = s.Height() - s.Y();
            spot.Hint = s.Hint;
            spot.ContextString = s.ContextString;
            spot.JumpType = s.JumpType;
            // ID carries the jump kind as well: copies of a hotspot keep ID but not JumpType.
            spot.ID = s.JumpType;
            spots << spot;
            LogMessage(QStringLiteral("frmMain saving HotSpot: JumpType=") + QString::number(s.JumpType) +
                       QStringLiteral(", ID=") + QString::number(s.JumpType));
        }
        control->SetProperty(QStringLiteral("HotSpots"), HotSpotsToLines(spots));
    }
    // Runs before the copy is made, so changes the caller makes to the control reach both the
    // inserted control and the returned copy.
    if (options.Prepare)
        options.Prepare(*control, picture);
    // The editor keeps the control it is given; the caller gets a copy to look at.
    std::unique_ptr<RVControl> copy = control->Clone();
    LogMessage(QStringLiteral("Checking extension: ") + name.right(3).toLower());
    // The move gives up this function's control, which is why the copy had to be made first. A
    // refused insertion returns nullptr, and the copy is dropped.
    if (!editor.InsertControl(name, std::move(control)))
        return nullptr;
    if (options.Resizable) {
        try {
            editor.SetCurrentItemExtraIntProperty(rvepResizable, 1);
        } catch (const std::exception &e) {
            // the picture stays, only not resizable yet
            LogErrorLine(QStringLiteral("InsertHotImageFile resizable"), What(e));
        }
    }
    return copy;
}

// Opens the dialog with the remembered settings, stores them again after OK, then hands the chosen
// file and its hotspots to InsertHotImageFile. Cancel leaves before anything is written.
void RunInsertImageCommand(RichViewEdit &editor, QWidget *owner, const InsertImageOptions &options)
{
    try {
        const QString ini = kxIni ? kxIni->IniFile : QString();
        const QString section = QStringLiteral("IDE");
        const QString shared = kxIni ? kxIni->DirSharedImages : QString();
        TfrmInsertImage dialog(owner);
        QString start = ReadIniString(ini, section, QStringLiteral("LastVisitedImageFolder"), QString());
        if (start.isEmpty())
            start = shared;
        // A remembered folder that is gone is not passed on, so the dialog keeps its own starting
        // folder.
        if (QFileInfo(start).isDir())
            dialog.StartFolder = start;
        const QString fileType = ReadIniString(ini, section, QStringLiteral("LastImageFileType"),
                                               QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.shg)"));
        dialog.cbxFileType->setCurrentText(fileType);
        int view = ReadIniInteger(ini, section, QStringLiteral("LastImageFileView"), 1);
        // A stored -1 opens the dialog with view 0.
        if (view == -1)
            view = 0;
        dialog.ViewStyle = view;
        if (ShowModal(dialog) != mrOk)
            return;
        // Saved before the file is looked at, so folder, type and view are remembered even if OK
        // was pressed with no file chosen.
        WriteIniString(ini, section, QStringLiteral("LastVisitedImageFolder"), dialog.CurrentFolder());
        WriteIniString(ini, section, QStringLiteral("LastImageFileType"), dialog.cbxFileType->currentText());
        const int checked = dialog.CheckedView();
        // With no view checked, the result is negative and the view the dialog opened with is
        // written back.
        WriteIniInteger(ini, section, QStringLiteral("LastImageFileView"), checked >= 0 ? checked : view);
        const QString source = dialog.ChosenFile();
        if (source.isEmpty())
            return;
        LogMessage(QStringLiteral("Inserting image: ") + source);
        InsertHotImageFile(editor, source, shared, &dialog.HotSpots, options);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("mnuInsertImageClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
