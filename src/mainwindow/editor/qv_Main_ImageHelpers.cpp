// The picture conversions of the page editor, all through the hidden picture Image1, and
// the events every hot image in a page carries.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_Pictures.h"
#include "dialogs/qv_HotImage.h"
#include "platform/images/Resample.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include "platform/system/CheckedFile.h"
#include <QTabWidget>
#include <exception>

namespace qv {

namespace {

// Reads a picture or throws with the reader's own error text, so a caller that gets a result back
// holds a non-null image. The callers in this file that catch the exception log it, apart from the
// JPEG converter, which swallows it.
QImage ReadImageFile(const QString &fileName)
{
    QImageReader reader(fileName);
    // The bytes choose the decoder, so a PNG stored under a .jpg name is still read.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw Exception(QStringLiteral("Cannot read the picture \"%1\": %2").arg(fileName, reader.errorString()));
    return image;
}

// Through a temporary file in the same folder, so a failed write leaves no partial file.
void WriteImageFile(const QImage &image, const QString &fileName, const char *format, int quality = -1)
{
    // Checked before the file is opened, so an empty Image1 does not touch the disk.
    if (image.isNull())
        throw Exception(QStringLiteral("There is no picture to write to \"%1\"").arg(fileName));
    CheckedFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
    QImageWriter writer(&file, format);
    // The default -1 leaves the format's own quality in force; the JPEG caller passes 90.
    if (quality >= 0)
        writer.setQuality(quality);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, writer.errorString()));
    // The new content takes the target's place here. The throws above leave without reaching this
    // line.
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()));
}

// Red sits in the lowest byte and blue in the third, the reverse of QRgb: 0xFF8000 gives red 0x00,
// green 0x80, blue 0xFF, so qRgb(0, 128, 255). Higher bits are masked off.
QRgb RgbOfColorNumber(int color)
{
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The page's own colour comes first, then the style's, then white. White is 0xFFFFFF in either
// byte order, so the result can go on to RgbOfColorNumber.
int BackgroundColorOf(const RichViewEdit *ed)
{
    if (!ed)
        return 0xFFFFFF;
    const int c = ed->Layout.Color != kColorDefault && ed->Layout.Color != kColorNone ? ed->Layout.Color : ed->Style().Color;
    // The style may itself hold one of the two "no colour" markers, which must not reach the
    // colour arithmetic as a number.
    return c == kColorDefault || c == kColorNone ? 0xFFFFFF : c;
}

} // namespace

// Writes Image1 as a PNG next to the given name, "pic.bmp" giving "pic.png". A failure is logged
// and not passed on, so the caller gets no sign of it. The qMax keeps the length passed to left()
// from going negative for a name shorter than three characters.
void TfrmMain::ConvertImage1BitmapToPNG(const QString &fileName)
{
    try {
        // The last three characters give way to "png", whatever the extension was.
        const QString target = fileName.left(qMax<qsizetype>(0, fileName.size() - 3)) + QStringLiteral("png");
        // The conversion below works on this copy, so Image1 keeps its pixel format.
        QImage png = Image1;
        if (Image1Transparent && !png.hasAlphaChannel())
            png = png.convertToFormat(QImage::Format_ARGB32);
        WriteImageFile(png, target, "png");
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ConvertImage1BitmapToPNG exception: ") + What(e));
    }
}

// The flag and the picture change together, and only after the read has succeeded; after a failure
// both are what they were before the call.
void TfrmMain::ConvertPNGToImage1Bitmap(const QString &fileName)
{
    try {
        const QImage png = ReadImageFile(fileName);
        const bool transparent = png.hasAlphaChannel();
        LogMessage(QStringLiteral("PNG.Transparent = ") + (transparent ? QStringLiteral("True") : QStringLiteral("False")));
        Image1Transparent = transparent;
        Image1 = png;
        LogMessage(QStringLiteral("Converted PngToBmp: ") + fileName);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ConvertPNGToImage1Bitmap exception: PNGFileName = ") + fileName +
                          QStringLiteral(" : ") + What(e));
    }
}

// JPEG has no alpha channel, hence the 24-bit conversion. A null Image1 stays null through it and
// is then refused by WriteImageFile, which ends in the log.
void TfrmMain::ConvertImage1BitmapToJpg(const QString &fileName)
{
    try {
        WriteImageFile(Image1.convertToFormat(QImage::Format_RGB888), fileName, "jpeg", 90);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ConvertImage1BitmapToJpg exception: ") + What(e));
    }
}

// Does not touch Image1Transparent; the loaders below set it to false before they come here.
void TfrmMain::ConvertJpgToImage1Bitmap(const QString &fileName)
{
    try {
        // Full size and 24 bits, a greyscale JPEG too.
        Image1 = ReadImageFile(fileName).convertToFormat(QImage::Format_RGB888);
        LogMessage(QStringLiteral("Converted JpgToBmp: ") + fileName);
    } catch (const std::exception &) {
        // A JPEG that cannot be read leaves Image1 as it was; the callers go on with it.
    }
}

void TfrmMain::ConvertImage1BitmapToGif(const QString &fileName)
{
    try {
        WriteGifFile(Image1, fileName);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ConvertImage1BitmapToGif exception: ") + What(e));
    }
}

// One read takes one image, so an animated GIF gives its first frame. ARGB32 keeps the transparent
// pixels in the alpha channel, while Image1Transparent is left alone.
void TfrmMain::ConvertGifToImage1Bitmap(const QString &fileName)
{
    try {
        Image1 = ReadImageFile(fileName).convertToFormat(QImage::Format_ARGB32);
        LogMessage(QStringLiteral("Converted GifToBmp: ") + fileName);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ConvertGifToImage1Bitmap exception: ") + What(e));
    }
}

// Picks the converter by extension. The three converters catch their own errors, whereas the last
// branch lets ReadImageFile throw to the caller. A normal return therefore does not prove that
// Image1 is new: a caller that needs to know must clear Image1 first and test it afterwards.
void TfrmMain::LoadFileIntoImage1(const QString &fileName)
{
    LogMessage(QStringLiteral("  Converting"));
    const QString ext = GetFileExtUpper(fileName);
    if (ext == QLatin1String("PNG"))
        ConvertPNGToImage1Bitmap(fileName);
    else if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        ConvertJpgToImage1Bitmap(fileName);
    else if (ext == QLatin1String("GIF"))
        ConvertGifToImage1Bitmap(fileName);
    else
        Image1 = ReadImageFile(fileName);
}

// Works on local pictures and leaves Image1 alone, unlike the other loaders here.
void TfrmMain::LoadResizeAndSave(const QString &source, const QString &target, int width, int height)
{
    try {
        const QImage picture = ReadImageFile(source);
        const QImage stretched = images::MitchellStretch(picture, width, height, RgbOfColorNumber(BackgroundColorOf(rvScroll)));
        // BMP content whatever the target's extension.
        WriteImageFile(stretched.convertToFormat(QImage::Format_RGB888), target, "bmp");
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadResizeAndSave exception: ") + What(e));
    }
}

// Leaves the result in Image1 for the caller to take and clear, as hsTemplateDblClick does.
// Without a control the picture keeps the file's size.
void TfrmMain::LoadResizedImage(const QString &fileName, RVControl *image)
{
    try {
        Image1Transparent = false;
        LoadFileIntoImage1(fileName);
        if (image)
            images::MitchellResampleInPlace(Image1, int(image->IntProp(QStringLiteral("Width"))),
                                            int(image->IntProp(QStringLiteral("Height"))));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadResizedImage exception: ") + What(e));
    }
}

// The short form, with the usual log line and the active editor as the source of the background
// colour.
void TfrmMain::LoadAndAssignImage(const QString &fileName, RVControl *control)
{
    LoadAndAssignImage(fileName, control, QStringLiteral("  Loading Image: "), ActiveEditor);
}

// Loads a file into a control at the control's size. Image1 is the workspace on the way and is
// emptied on both ways out, so no picture stays behind for the next user.
void TfrmMain::LoadAndAssignImage(const QString &fileName, RVControl *control, const QString &logLine,
                                  RichViewEdit *colorSource)
{
    try {
        LogMessage(logLine + fileName);
        pnlImageBackColor = BackgroundColorOf(colorSource);
        control->SetProperty(QStringLiteral("Transparent"), false);
        Image1Transparent = false;
        // A converter that fails quietly leaves Image1 as it was. Emptying it first turns such a
        // failure into the null picture tested below, instead of showing the previous image in
        // this control.
        Image1 = QImage();
        LoadFileIntoImage1(fileName);
        if (Image1.isNull())
            throw Exception(QStringLiteral("The picture could not be loaded"));
        // Recorded before the resampling, after which Image1 has the display size and the file's
        // own size is gone.
        control->SetProperty(QStringLiteral("ActualWidth"), qlonglong(Image1.width()));
        control->SetProperty(QStringLiteral("ActualHeight"), qlonglong(Image1.height()));
        const int w = int(control->IntProp(QStringLiteral("Width"))), h = int(control->IntProp(QStringLiteral("Height")));
        // A control without a size yet takes the picture at the file's size.
        if (w > 0 && h > 0)
            images::MitchellResampleInPlace(Image1, w, h);
        // The control keeps it in the form the screen draws without converting.
        if (auto *image = dynamic_cast<TqvHotImage *>(control))
            image->Picture = Image1.convertToFormat(QImage::Format_RGB32);
        Image1 = QImage();
        LogMessage(QStringLiteral("  Image loaded"));
    } catch (const std::exception &e) {
        Image1 = QImage();
        SiMain().LogError(QStringLiteral("LoadAndAssignImage exception: ") + What(e));
    }
}

// Selects the clicked image in the editor that the visible tabs point to and makes it resizable.
// On the translation tabs not named here ed stays null and the click does nothing.
void TfrmMain::hsTemplateClick(RVControl *image)
{
    try {
        LogMessage(QStringLiteral("hsTemplateClick"));
        RichViewEdit *ed = nullptr;
        if (pcMain->currentWidget() == tsTranslations) {
            if (pcTranslations->currentWidget() == tsTrHelpText)
                ed = ActiveTrEditor;
            else if (pcTranslations->currentWidget() == tsTrStrings)
                ed = qobject_cast<RichViewEdit *>(Control(QStringLiteral("rvNotes")));
        } else {
            ed = ActiveEditor;
        }
        if (!ed || !ed->SelectControl(image))
            return;
        // After the selection the innermost scope is the one holding the image, a cell's own
        // editor inside a table. Item numbers count within that scope, so the property must be set
        // there and not on ed.
        RVEditorBase &scope = ed->InnermostEditor();
        const int item = scope.GetCurrentItemNo();
        if (item >= 0 && scope.GetItemControl(item) == image)
            scope.SetItemExtraIntPropertyEd(item, rvepResizable, 1);
        // Inside a table cell the image brings the editor's context menu with it.
        if (&scope != static_cast<RVEditorBase *>(ed))
            if (auto *hot = dynamic_cast<TqvHotImage *>(image))
                hot->PopupMenu = pcMain->currentWidget() == tsTranslations ? popTrRv : popRV;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("hsTemplateClick exception: ") + What(e));
    }
}

// The counterpart of hsTemplateClick for the pane rvTrOriginal; it gives the image no context
// menu.
void TfrmMain::hsTemplateOrigClick(RVControl *image)
{
    try {
        LogMessage(QStringLiteral("hsTemplateOrigClick"));
        if (!rvTrOriginal || !rvTrOriginal->SelectControl(image)) {
            LogMessage(QStringLiteral("Control could not be selected"));
            return;
        }
        RVEditorBase &scope = rvTrOriginal->InnermostEditor();
        const int item = scope.GetCurrentItemNo();
        if (item >= 0 && scope.GetItemControl(item) == image)
            scope.SetItemExtraIntPropertyEd(item, rvepResizable, 1);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("hsTemplateOrigClick exception: ") + What(e));
    }
}

// Redraws an image after the user has changed its size. The picture is resampled from the file and
// not from what is shown, so repeated resizing does not blur it step by step.
void TfrmMain::hsTemplateEndDock(RVControl *image)
{
    try {
        if (!image)
            return;
        // The folder and the editor change together: a translated page has its own images folder
        // and its own background colour.
        QString folder = kxIni ? kxIni->DirSharedImages : QString();
        RichViewEdit *ed = ActiveEditor;
        if (pcMain->currentWidget() == tsTranslations) {
            folder = kxIni ? kxIni->DirTrSharedImages : QString();
            ed = pcTranslations->currentWidget() == tsTrStrings ? qobject_cast<RichViewEdit *>(Control(QStringLiteral("rvNotes")))
                                                                 : ActiveTrEditor;
        }
        pnlImageBackColor = BackgroundColorOf(ed);
        const QString name = image->StringProp(QStringLiteral("ImageName"));
        // SafeJoin serves as a test that the name stays inside the folder; the path used is the
        // one FindFileNoCase finds, with the spelling on disk.
        const std::optional<QString> file = name.isEmpty() || !SafeJoin(folder, name) ? std::nullopt : FindFileNoCase(folder, name);
        if (!file)
            throw Exception(QStringLiteral("The image file \"%1\" is not in the images folder").arg(name));
        LogMessage(QStringLiteral("  Loading Image: ") + *file);
        image->SetProperty(QStringLiteral("Transparent"), false);
        Image1Transparent = false;
        LoadFileIntoImage1(*file);
        images::MitchellResampleInPlace(Image1, int(image->IntProp(QStringLiteral("Width"))),
                                        int(image->IntProp(QStringLiteral("Height"))));
        // A value other than 0 marks the image as resized. hsTemplateDblClick reads it and then
        // loads the picture at the control's size instead of the file's.
        image->SetProperty(QStringLiteral("HelpContext"), qlonglong(1));
        if (auto *hot = dynamic_cast<TqvHotImage *>(image))
            hot->Picture = Image1;
        Image1 = QImage();
        LogMessage(QStringLiteral("  Image resized"));
    } catch (const std::exception &e) {
        Image1 = QImage();
        SiMain().LogError(QStringLiteral("Resized control exception: ") + What(e));
    }
}

} // namespace qv
