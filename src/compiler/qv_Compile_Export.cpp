// The page writer's save-component event: what each embedded object of a page becomes in
// the exported HTML (and, for OLE snapshots, in RTF), with the image files it copies,
// resamples or converts on the way.
#include "compiler/qv_Compile.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "common/qv_PageImages.h"
#include "common/qv_Pictures.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile_ExportPaths.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/system/CheckedImageFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTabWidget>
#include <algorithm>

namespace qv {

// ---------------------------------------------------------------- shared path helpers

std::optional<QString> ExportJoin(const QString &folder, const QString &name)
{
    // An empty folder counts as missing too, so a caller whose folder was never worked out, for
    // example because there are no settings, gets nullopt here rather than a path relative to the
    // current directory.
    if (folder.isEmpty() || name.isEmpty())
        return std::nullopt;
    const std::optional<QString> joined = SafeJoin(folder, name);
    if (!joined) {
        LogMessage(QStringLiteral("A name from page data leaves its folder and is taken as missing: ") + name);
        return std::nullopt;
    }
    return joined;
}

// Tries the name exactly as given first and lists the folder only when that fails. The returned
// path carries the spelling found on disk. The case-blind match covers the last part of the name;
// a subfolder inside the name still has to match as the file system demands.
std::optional<QString> ExistingFileNoCase(const QString &folder, const QString &name)
{
    const std::optional<QString> path = ExportJoin(folder, name);
    if (!path)
        return std::nullopt;
    if (QFileInfo(*path).isFile())
        return path;
    // Authors' image names come from Windows, where case does not matter.
    const QFileInfo fi(*path);
    const QDir dir(fi.absolutePath());
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return std::nullopt;
}

// Returns the markup between the body tags of an exported page, or an empty string when the file
// cannot be opened or has no body tag. FlyoverFor takes the empty string to mean that there is no
// popup text to embed.
QString ReadFlyoverBody(const QString &pageFile)
{
    QFile f(pageFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype body = text.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return {};
    // The search for the bracket starts at the tag itself so that attributes are skipped: from
    // <body class="x">Hi</body> the result is Hi. Without a closing tag the rest of the file is
    // taken.
    const qsizetype open = text.indexOf(QLatin1Char('>'), body);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(QLatin1String("</body>"), open, Qt::CaseInsensitive);
    return close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
}

// ---------------------------------------------------------------- run state

void TfrmCompile::AddHtmlHelpImageFile(const QString &relativePath)
{
    // The list is kept sorted and free of duplicates, which is what lets lower_bound find both an
    // existing entry and the place for a new one. Code that appends to it directly would break the
    // search.
    const auto pos = std::lower_bound(HtmlHelpImageFiles.begin(), HtmlHelpImageFiles.end(), relativePath);
    if (pos == HtmlHelpImageFiles.end() || *pos != relativePath)
        HtmlHelpImageFiles.insert(pos, relativePath);
}

QString TfrmCompile::CurrentTranslationLanguage() const { return MainWindow().fldTrLanguage; }

// Has to run before the first page of a run. It restarts the OLE picture numbers, forgets which
// images were written, so that pictures changed since the last run are copied again, and reads the
// image preferences once for the whole run.
void TfrmCompile::StartPageWriterRun()
{
    OleImageCount = 0;
    WrittenImages.clear();
    const QString ini = Settings();
    ResizeImages = ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("ResizeImagesDuringCompile"),
                                 QStringLiteral("True"))
                       .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    // The stored setting says to ignore dimensions while the field says to write them, hence the
    // reversed test: anything but True, including a missing entry, puts width and height into the
    // image tags.
    WriteImageDimensions = ReadIniString(ini, QStringLiteral("Preferences"),
                                         QStringLiteral("WhenSavingImagesIgnoreDimensions"), QStringLiteral("False"))
                               .compare(QLatin1String("True"), Qt::CaseInsensitive) != 0;
    // Popup numbers start above the highest LinkID. With a highest LinkID of 120 the counter is
    // set to 4420, and since HotImageHtml increments before use, the first popup object is number
    // 4421. With the links table closed the base is 4300. The loop leaves the table's cursor at
    // the end, so later readers must locate their own record.
    if (P(53) == QLatin1String("WinHelp")) {
        int largest = 0;
        DataSet &links = m_dm.dsLinks;
        if (links.Active())
            for (links.First(); !links.Eof(); links.Next())
                largest = std::max(largest, links.FieldByName(u"LinkID").AsInteger());
        WinHelpPopupCount = largest + 4300;
    }
}

// Flyover numbers need to be unique within one page only, because the div elements and the mouse
// handlers that name them belong together. Call this before a page is written, or it inherits the
// divs of the page before.
void TfrmCompile::StartPage()
{
    FlyoverCount = 0;
    rvFlyover.clear();
    rvAllFlyovers.clear();
}

// The handlers capture this form by pointer, so the options must not be used after the form is
// gone. The format travels as an int, which RvScrollSaveComponentToFile compares with its rvsf
// constants.
void TfrmCompile::ConnectExportEvents(RVHtmlSaveOptions &options)
{
    options.OnSaveComponentToFile = [this](const RVDocument &doc, int itemNo, RVControl *c, RVSaveFormat f, QString &out) {
        RvScrollSaveComponentToFile(doc, itemNo, c, int(f), out);
    };
    options.OnWriteHyperlink = [this](const RVDocument &doc, int itemNo, RVSaveFormat, QString &target, QString &) {
        RvScrollURLNeeded(doc, itemNo, target);
    };
}

void TfrmCompile::ConnectExportEvents(RVRtfSaveOptions &options)
{
    options.OnSaveComponentToFile = [this](const RVDocument &doc, int itemNo, RVControl *c, RVSaveFormat f, QString &out) {
        RvScrollSaveComponentToFile(doc, itemNo, c, int(f), out);
    };
}

// The number becomes part of the object's id, and the link that triggers it calls Click on that
// same id, so the caller must use one number for both. Lines are separated by a bare carriage
// return.
QString TfrmCompile::WinHelpPopupObject(const QString &target, int number) const
{
    const QChar br(13);
    return QStringLiteral("<object id=\"QVWHPop%1\" type=\"application/x-oleobject\"").arg(number) + br +
           QStringLiteral("    classid=\"clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11\">") + br +
           QStringLiteral("    <param name=\"Command\" value=\"WinHelp, Popup\">") + br +
           QStringLiteral("    <param name=\"Item1\" value=\"%1Popups.hlp\">").arg(P(7)) + br +
           QStringLiteral("    <param name=\"Item2\" value=\"%1\">").arg(target) + br + QStringLiteral("</object>");
}

// ---------------------------------------------------------------- image files

bool TfrmCompile::LoadResizeThenSaveImage(const QString &source, const QString &destination, int width, int height)
{
    try {
        LogMessage(QStringLiteral("  Loading Image: ") + source);
        LogMessage(QStringLiteral("  Converting"));
        QImageReader reader(source);
        QImage image = reader.read();
        if (image.isNull())
            throw std::runtime_error(("cannot read the image: " + reader.errorString()).toStdString());
        // The size comes from the control's properties and may be zero. Scaling to an empty size
        // would give a null image, so it is refused here with a clear message.
        if (width <= 0 || height <= 0)
            throw std::runtime_error("the shown size is empty");
        // A smooth resample in place of the Mitchell filter; transparency is kept only
        // where the format can hold it.
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The output format follows the extension of the source, not of the destination; the two
        // agree because HotImageHtml keeps the picture's name. A source without an extension is
        // written as PNG.
        const QString ext = QFileInfo(source).suffix().toLower();
        QDir().mkpath(QFileInfo(destination).absolutePath());
        // Qt's image writer has no GIF support, so this format goes through its own writer.
        if (ext == QLatin1String("gif")) {
            WriteGifFile(image, destination);
        } else {
            const QByteArray format = ext == QLatin1String("jpeg") ? QByteArray("jpg") : ext.toLatin1();
            QImage out = image;
            if (format == "jpg" || format == "bmp")
                out = image.convertToFormat(QImage::Format_RGB32);
            QImageWriter writer(destination, format.isEmpty() ? QByteArray("png") : format);
            if (!writer.write(out)) {
                // A half-written file must not stay behind, since a later existence test would
                // take it for a finished picture.
                QFile::remove(destination);
                throw std::runtime_error(("cannot write the image: " + writer.errorString()).toStdString());
            }
        }
        LogMessage(QStringLiteral("  Image loaded"));
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadResizeThenSaveImage exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TfrmCompile::ConvertBmpToJpeg(const QString &sourceBmp, const QString &destinationJpg)
{
    try {
        if (!QFileInfo::exists(sourceBmp))
            return false;
        // The size test catches a conversion that reports success but leaves an empty file. The
        // caller deletes the BMP on a true result, so true must mean that a usable JPEG exists.
        return qv::ConvertBmpToJpg(sourceBmp, destinationJpg) && QFileInfo(destinationJpg).size() > 0;
    } catch (const std::exception &e) {
        // The caller is told by the false.
        LogErrorLine(QStringLiteral("TfrmCompile.ConvertBmpToJpeg"), What(e));
        return false;
    }
}

// ---------------------------------------------------------------- the event

namespace {

// Indexed by the control's HtmlAlignment, 0 to 10, so the order of the entries is fixed by stored
// data: 2 gives right, 5 gives middle. The trailing space separates the attribute from the next
// one in the tag.
const char *const kAlignments[] = {"",         "align=\"left\" ",   "align=\"right\" ",    "align=\"top\" ",
                                   "align=\"texttop\" ", "align=\"middle\" ", "align=\"absmiddle\" ",
                                   "align=\"baseline\" ", "align=\"bottom\" ", "align=\"absbottom\" ",
                                   "align=\"center\" "};

} // namespace

// Without settings the folder is empty, which ExportJoin turns into a missing path. A translated
// compile has its own output folder for both targets.
QString TfrmCompile::ExportBaseFolder(bool website) const
{
    const TIniSettings *kx = MainWindow().kxIni;
    if (!kx)
        return {};
    if (website)
        return TranslationCompiled() ? kx->DirTrWeb : kx->DirWeb;
    return TranslationCompiled() ? kx->DirTrHtmlHelp : kx->DirHtmlHelp;
}

bool TfrmCompile::WebsitePageActive() const { return pcNav->currentWidget() == tsWebsite; }
bool TfrmCompile::BookPageActive() const { return pcNav->currentWidget() == tsWxWidgets; }

// Adds the popup's text to rvAllFlyovers as a hidden-by-style div and returns the link value that
// shows it. The text is read from the export folder, so the popup's page has to be written there
// before the page that refers to it.
QString TfrmCompile::FlyoverFor(const QString &popupContextString, const QString &width, bool websiteFolders)
{
    ++FlyoverCount;
    const int n = FlyoverCount;
    rvFlyover.clear();
    const QString ext = MainWindow().kxIni ? MainWindow().kxIni->DefaultHtmlExtension : QStringLiteral(".htm");
    if (const std::optional<QString> file = ExportJoin(ExportBaseFolder(websiteFolders), popupContextString + ext)) {
        rvFlyover = ReadFlyoverBody(*file);
        // The body is joined on after the arg calls, so a percent sign in the page's own text is
        // not mistaken for a placeholder.
        if (!rvFlyover.isEmpty())
            rvAllFlyovers += QStringLiteral("<div id=\"QVFlyoverPopup%1\" class=\"QVFlyoverPopupStyle\" style=\"width: %2px\">")
                                 .arg(n)
                                 .arg(width) +
                             rvFlyover + QStringLiteral("</div>");
    }
    // The caller wraps this in HREF="...", so the text closes that quote itself after void(0); and
    // leaves its last attribute open for the caller's closing quote. For popup 3 and width 240 the
    // handler becomes QVDisplayFlyoverPopup('QVFlyoverPopup3',240). Keep the quotes unbalanced
    // when changing either side.
    return QStringLiteral("JavaScript:void(0);\" onMouseover=\"QVDisplayFlyoverPopup('QVFlyoverPopup%1',%2)\" "
                          "onMouseout=\"QVHideFlyoverPopup()")
        .arg(n)
        .arg(width);
}

// Paints the control into the next numbered JPEG and returns its path. The HTML branch builds its
// src from OleImageCount after this call, so the counter must not move between the two. A failed
// save is logged and the path is returned all the same.
QString TfrmCompile::OleSnapshot(RVControl &ole, const QString &base)
{
    ++OleImageCount;
    const QString file = base + QStringLiteral("/Images/QVOle%1.jpg").arg(OleImageCount);
    QSize size = ole.Size();
    // A control without a size would give a null image that cannot be painted on, so a small
    // placeholder size stands in.
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(24, 18);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved; a painter has to be finished
        // with its image before the image is used elsewhere.
        QPainter painter(&image);
        ole.Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!SaveImageFile(image, file, "JPG", -1, &error))
        LogMessage(QStringLiteral("The OLE snapshot could not be written: ") + error);
    return file;
}

// Chooses the output by the control's class name. An unknown class, a null control or another
// format leaves outStr as it came in. Exceptions are logged and stop here, so one bad object does
// not end the export of the page.
void TfrmCompile::RvScrollSaveComponentToFile(const RVDocument & /*doc*/, int /*itemNo*/, RVControl *saveMe, int saveFormat,
                                              QString &outStr)
{
    try {
        if (!saveMe)
            return;
        const QString cls = saveMe->ClassName();
        // An OLE container holds an object when the editor stored one in it.
        const bool oleWithObject = cls == QLatin1String("TOleContainer") &&
                                   (saveMe->HasProperty(QStringLiteral("OleClassName")) ||
                                    saveMe->HasProperty(QStringLiteral("Data")) || saveMe->IsOpaque());
        if (saveFormat == rvsfRTF) {
            if (oleWithObject) {
                QString path = OleSnapshot(*saveMe, ExportBaseFolder(false));
                // One backslash becomes four: RTF reads a doubled backslash as one, and the field
                // code inside the RTF needs its backslashes doubled once more.
                path.replace(QLatin1Char('\\'), QLatin1String("\\\\\\\\"));
                outStr = QStringLiteral("\\plain{\\field{\\*\\fldinst{ INCLUDEPICTURE \"%1\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {}}}")
                             .arg(path);
            }
            return;
        }
        if (saveFormat != rvsfHTML)
            return;
        LogMessage(QStringLiteral("rvScroll Save Html Image"));
        if (oleWithObject) {
            OleSnapshot(*saveMe, ExportBaseFolder(WebsitePageActive()));
            outStr = QStringLiteral("<img src=\"Images/QVOle%1.jpg\">").arg(OleImageCount);
        } else if (cls == QLatin1String("TRzToolButton")) {
            QString name = saveMe->StringProp(QStringLiteral("Hint"));
            // The anchor name is the part of the hint before the first space and bracket: "Intro
            // [12]" gives Intro. A hint without them is used whole.
            const qsizetype cut = name.indexOf(QLatin1String(" ["));
            if (cut >= 0)
                name.truncate(cut);
            outStr = QStringLiteral("<a name=\"%1\">").arg(name);
        } else if (cls == QLatin1String("TzelButtonPanel")) {
            // In a web site run only panels of the type TAG are written; other runs write the
            // lines of any panel.
            if (WebsiteRun && saveMe->StringProp(QStringLiteral("HHType")) != QLatin1String("TAG"))
                return;
            // The property may arrive as a string list or as one text with line breaks; both end
            // up as a list, and a marker follows each line to hold the place of its line break.
            QVariant lines = saveMe->Property(QStringLiteral("Lines"));
            const QStringList list = lines.typeId() == QMetaType::QStringList ? lines.toStringList()
                                                                             : lines.toString().split(QLatin1Char('\n'));
            for (const QString &line : list)
                outStr += line + QStringLiteral("[$#VK_RETURN_HERE]");
        } else if (cls == QLatin1String("TqvHotImage")) {
            outStr = HotImageHtml(*saveMe);
        } else if (cls == QLatin1String("TExpandablePara")) {
            // The caption holds the LinkID and the hint tells the opening marker from the closing
            // one. The record is looked up for the closing one too, so a link missing from the
            // table drops both and the div tags stay paired.
            const QString linkId = saveMe->StringProp(QStringLiteral("Caption"));
            DataSet &links = m_dm.dsLinks;
            if (!links.Active() || !links.Locate(QStringLiteral("LinkID"), linkId.toInt()))
                return;
            if (IsBeginCaption(saveMe->StringProp(QStringLiteral("Hint"))))
                outStr = QStringLiteral("<[$BEGIN_DIV] ID=\"ExpPara%1\" style=\"display:%2\">")
                             .arg(links.FieldByName(u"LinkID").AsString(), links.FieldByName(u"Bookmark").AsString());
            else
                outStr = QStringLiteral("<[$END_DIV]/DIV>");
        } else if (cls == QLatin1String("TCondition")) {
            const QString id = saveMe->StringProp(QStringLiteral("Caption"));
            DataSet &conditions = m_dm.dsConditions;
            if (!conditions.Active() || !conditions.Locate(QStringLiteral("ID"), id.toInt()))
                return;
            // A condition in use needs no markers, because its content stays in the page. Markers
            // are written for the ones not in use, as a pair carrying the same id, such as
            // [$X$IF_CON7] and [$X$END_CON7].
            if (conditions.FieldByName(u"Use").AsBoolean())
                return;
            outStr = saveMe->StringProp(QStringLiteral("Hint")) == QLatin1String("IF")
                         ? QStringLiteral("[$X$IF_CON%1]").arg(id)
                         : QStringLiteral("[$X$END_CON%1]").arg(id);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("RvScrollSaveComponentToFile exception: ") + QString::fromUtf8(e.what()));
    }
}

// Builds the whole tag for a picture, with its link and image map, and puts the picture file into
// the export folder on the way. It changes run state as it goes: the written images, the HTML Help
// file list, and the map, flyover and WinHelp counters.
QString TfrmCompile::HotImageHtml(RVControl &img)
{
    const TIniSettings *kx = MainWindow().kxIni;
    const QString ext = kx ? kx->DefaultHtmlExtension : QStringLiteral(".htm");
    const QString imageName = img.StringProp(QStringLiteral("ImageName"));
    const QString EXT = imageName.size() <= 4 ? QStringLiteral("BMP") : QFileInfo(imageName).suffix().toUpper();
    LogMessage(QStringLiteral("ImageName=") + imageName + QStringLiteral(", stExt=") + EXT);

    // Folders of the current page or popup.
    QString out, src, rel;
    // The pages pass wins if both flags are set. Without a current record the folders stay empty,
    // so the source lookup below finds nothing and no file is copied.
    DataSet *row = WritingPagesPass ? &m_dm.dsTGeneric : WritingPopupsPass ? &m_dm.dsP : nullptr;
    if (row && row->Active() && !row->IsEmpty()) {
        const QString base = ExportBaseFolder(WebsiteRun);
        const int referenced = row->FindField(u"ReferencedProject") ? row->FieldByName(u"ReferencedProject").AsInteger() : 0;
        if (referenced < 1) {
            out = base + QStringLiteral("/Images");
            src = kx ? (TranslationCompiled() ? kx->DirTrSharedImages : kx->DirSharedImages) : QString();
            rel = QStringLiteral("Images");
        } else {
            // Pictures of a referenced project get a folder of their own, so that equal names from
            // two projects do not overwrite each other. The 0 is literal text: project 2 gives
            // Images/Referenced02Images.
            out = base + QStringLiteral("/Images/Referenced0%1Images").arg(referenced);
            rel = QStringLiteral("Images/Referenced0%1Images").arg(referenced);
            DataSet &reg = m_dm.dsRegister;
            if (reg.Active() && reg.Locate(QStringLiteral("ID"), referenced)) {
                // The stored path is split over two fields and joined before use. absolutePath
                // then drops the last part, the project file, and leaves its folder.
                const QString folder = QFileInfo(reg.FieldByName(u"FolderPath").AsString() +
                                                 reg.FieldByName(u"FolderPath2").AsString())
                                           .absolutePath();
                src = WritingPagesPass && TranslationCompiled()
                          ? folder + QStringLiteral("/Translations/") + CurrentTranslationLanguage() + QStringLiteral("/Images")
                          : folder + QStringLiteral("/Images");
            }
        }
        QDir().mkpath(out);
    }

    // Copy, resample or convert.
    QString tagName = imageName;
    const int width = int(img.IntProp(QStringLiteral("Width"))), height = int(img.IntProp(QStringLiteral("Height")));
    if (const std::optional<QString> source = ExistingFileNoCase(src, imageName)) {
        // A book's pictures follow the book tab's own "Convert BMPs to JPGs" (its OK stores the
        // same property); the web site has none and follows the HTML Help tab's.
        const bool toJpeg = EXT == QLatin1String("BMP") &&
                            HtmlOptions(BookPageActive() ? THtmlTab::WxWidgets : THtmlTab::HtmlHelp).BmpsToJpegs;
        // A picture shown on many pages at one size is written once a run; one last written
        // from another picture or at another size is written again.
        const QString made = *source + QStringLiteral("\n%1x%2").arg(width).arg(height);
        // Pictures headed for JPEG come in here every time, whatever the record says: the BMP is
        // deleted after conversion and the new name for the tag is set inside this block. Skipping
        // it would leave the page pointing at a BMP that is gone.
        if (const std::optional<QString> dest = ExportJoin(out, imageName);
            dest && (toJpeg || WrittenImages.value(*dest) != made || !QFileInfo::exists(*dest))) {
            QDir().mkpath(QFileInfo(*dest).absolutePath());
            // At its natural size the picture is copied byte for byte, which saves a needless
            // recompression.
            const bool natural = img.IntProp(QStringLiteral("ActualWidth")) == width &&
                                 img.IntProp(QStringLiteral("ActualHeight")) == height;
            bool written = false;
            if (!natural && ResizeImages)
                written = LoadResizeThenSaveImage(*source, *dest, width, height);
            if (!written) {
                // A failed resample still leaves the picture the page names; the checked copy
                // replaces it whole, and a copy the disk could not take fails the compile.
                if (!CopyFileOverwrite(*source, *dest))
                    LogMessage(QStringLiteral("The picture %1 could not be copied to %2").arg(*source, *dest));
            }
            WrittenImages.insert(*dest, made);
            if (toJpeg) {
                // Conversion works on the exported copy, after any resample, so the JPEG has the
                // shown size and the source stays untouched. The BMP goes only once the JPEG
                // exists; then logo.bmp becomes logo.jpg in the tag. On failure both the file and
                // the tag keep the BMP.
                const QString jpg = ChangeFileExt3(*dest, QStringLiteral("jpg"));
                if (ConvertBmpToJpeg(*dest, jpg)) {
                    QFile::remove(*dest);
                    tagName = tagName.left(tagName.size() - 3) + QStringLiteral("jpg");
                } else {
                    LogMessage(QStringLiteral("The BMP could not be converted to JPEG and stays: ") + *dest);
                }
            }
        }
    }
    const QString srcAttr = rel + QLatin1Char('/') + tagName;
    if (!WebsiteRun)
        AddHtmlHelpImageFile(srcAttr);

    // Link around the picture.
    if (!img.StringProp(QStringLiteral("Url")).isEmpty() && WebsitePageActive() &&
        img.StringProp(QStringLiteral("Url")).toUpper().contains(QLatin1String("CHM")))
        img.SetProperty(QStringLiteral("Url"), QString());
    QString linkOpen, linkClose;
    const QString url = img.StringProp(QStringLiteral("Url"));
    if (!url.isEmpty()) {
        linkOpen = QStringLiteral("<a href=\"%1\"").arg(url);
        const QString target = img.StringProp(QStringLiteral("Target")), event = img.StringProp(QStringLiteral("HtmlEvent"));
        if (!target.isEmpty())
            linkOpen += QStringLiteral(" target=\"%1\"").arg(target);
        if (!event.isEmpty())
            linkOpen += QLatin1Char(' ') + event;
        linkOpen += QLatin1Char('>');
        linkClose = QStringLiteral("</a>");
    }

    // Attributes.
    auto textAttr = [&](const char *prop, const char *attr) {
        // An unset property yields no attribute at all. A set one ends in a space, so the pieces
        // can be strung together without separators.
        const QString v = img.StringProp(QLatin1String(prop));
        return v.isEmpty() ? QString() : QStringLiteral("%1=\"%2\" ").arg(QLatin1String(attr), v);
    };
    const QString lowsrc = textAttr("HtmlAltRes", "lowsrc"), alt = textAttr("HtmlAltText", "alt");
    const qlonglong a = img.IntProp(QStringLiteral("HtmlAlignment"));
    // The range test guards the table index; a value outside 0 to 10 simply gives no alignment.
    const QString align = a >= 0 && a <= 10 ? QLatin1String(kAlignments[a]) : QString();
    const qlonglong hs = img.IntProp(QStringLiteral("HSpacing")), vs = img.IntProp(QStringLiteral("VSpacing"));
    const QString hspace = hs > 0 ? QStringLiteral("hspace=\"%1\" ").arg(hs) : QString();
    const QString vspace = vs > 0 ? QStringLiteral("vspace=\"%1\" ").arg(vs) : QString();
    const QString styleText = img.StringProp(QStringLiteral("HtmlStyle"));
    const QString style = styleText.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(styleText);

    // Image map.
    QString usemap, map;
    const QList<ImageMapHotSpot> spots = HotSpotsOfImage(img);
    if (!spots.isEmpty()) {
        LogMessage(QStringLiteral("Adding Image Map"));
        // The map's name and the usemap attribute must carry the same number, so the counter moves
        // once per picture, before both are built.
        ++ImageMapCount;
        usemap = QStringLiteral("usemap=\"#map%1\" ").arg(ImageMapCount);
        map = QStringLiteral("<map name=\"map%1\">").arg(ImageMapCount);
        QString popups;
        const QString style53 = P(53);
        for (int i = 0; i < spots.size(); ++i) {
            const ImageMapHotSpot &h = spots.at(i);
            LogMessage(QStringLiteral("HotSpots[%1].JumpType=%2").arg(i).arg(h.JumpType));
            LogMessage(QStringLiteral("HotSpots[%1].ID=%2").arg(i).arg(h.ID));
            // HTML wants left, top, right and bottom, while the hotspot stores a size: X 10, Y 20,
            // Width 30, Height 40 gives 10,20,40,60 and a trailing comma.
            const QString coords =
                QStringLiteral("%1,%2,%3,%4,").arg(h.X).arg(h.Y).arg(h.X + h.Width).arg(h.Y + h.Height);
            const QString area = QStringLiteral("<area shape=\"RECT\" coords=\"%1\" ").arg(coords);
            // This jump type takes the hint as a finished address, so the ID is not looked at.
            if (h.JumpType == 2) {
                map += area + QStringLiteral("HREF=\"%1\">").arg(h.Hint);
                continue;
            }
            QString t;
            bool link = true;
            // The ID decides how the hint turns into a target. For 0, a hint with a dot is used as
            // is, intro becomes intro.htm, and intro#top becomes intro.htm#top, with .htm standing
            // for the configured extension.
            switch (h.ID) {
            case 0:
                if (h.Hint.contains(QLatin1Char('.')))
                    t = h.Hint;
                else if (!h.Hint.contains(QLatin1Char('#')))
                    t = h.Hint + ext;
                else
                    t = h.Hint.section(QLatin1Char('#'), 0, 0) + ext + QLatin1Char('#') + h.Hint.section(QLatin1Char('#'), 1);
                break;
            case 3:
                t = h.Hint;
                break;
            case 1: {
                // A popup with no width of its own gets 240. The order of the tests below matters:
                // the web site tab comes before the popup style, and a book with the Html style
                // links straight to the page instead of opening a window through the CHM.
                const QString w = h.PopupWidth == 0 ? QStringLiteral("240") : QString::number(h.PopupWidth);
                if (WebsitePageActive()) {
                    t = xbxFlyoverPopups->isChecked() ? FlyoverFor(h.Hint, w, true) : h.Hint + ext;
                } else if (style53 == QLatin1String("Html") && BookPageActive()) {
                    t = h.Hint + ext;
                } else if (style53 == QLatin1String("Html")) {
                    t = QStringLiteral("JavaScript:DisplayHtmlPopup('%1.chm::/%2%3',-1,-1,%4)").arg(P(7), h.Hint, ext, w);
                } else if (style53 == QLatin1String("Text")) {
                    // The name is used as a JavaScript variable, where a hyphen would be read as a
                    // minus sign: popup_my-term becomes popup_my_term.
                    t = QStringLiteral("JavaScript:TxtPopup.TextPopup(popup_%1,popFont,7,7,-1,-1)")
                            .arg(QString(h.Hint).replace(QLatin1Char('-'), QLatin1Char('_')));
                } else if (style53 == QLatin1String("WinHelp")) {
                    // The object tags are collected apart and appended after the closing map tag,
                    // so that the map itself holds nothing but areas. The area's script calls
                    // Click on the object of the same number.
                    ++WinHelpPopupCount;
                    popups += WinHelpPopupObject(h.Hint, WinHelpPopupCount);
                    t = QStringLiteral("JavaScript:QVWHPop%1.Click()").arg(WinHelpPopupCount);
                } else if (style53 == QLatin1String("Flyover")) {
                    t = FlyoverFor(h.Hint, w, false);
                }
                break;
            }
            case 4:
                // An area that shows its hint as text and leads nowhere. It is written here and
                // link is cleared, so the common line after the switch does not add a second area.
                map += area + QStringLiteral("nohref alt=\"%1\">").arg(h.Hint);
                link = false;
                break;
            default:
                link = false;
                break;
            }
            if (link)
                map += area + QStringLiteral("HREF=\"%1\">").arg(t);
        }
        map += QStringLiteral("</map>") + popups;
    }

    QString result;
    const QString border = QString::number(img.IntProp(QStringLiteral("BorderThickness")));
    if (WriteImageDimensions) {
        result = linkOpen + QStringLiteral("<img border=\"%1\" src=\"%2\" ").arg(border, srcAttr) + usemap + lowsrc + alt +
                 align + hspace + vspace + QStringLiteral("width=\"%1\" height=\"%2\"").arg(width).arg(height) + style +
                 QLatin1Char('>') + linkClose + map;
    } else {
        // Without width and height the last attribute may end in a space; trimming removes it
        // before the closing bracket.
        result = (QStringLiteral("<img border=\"%1\" src=\"%2\" ").arg(border, srcAttr) + usemap + lowsrc + alt + align +
                  hspace + vspace + style)
                     .trimmed();
        result = linkOpen + result + QLatin1Char('>') + linkClose + map;
    }
    LogMessage(QStringLiteral("OutStr=") + result);
    return result;
}

} // namespace qv
