// Images in pages: the Insert Image command, pictures given a file in the shared images
// folder (pasted and imported ones), the links and bookmarks of an imported page, the
// Images table and report, and the image properties command.

#include "mainwindow/qv_Main.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_Pictures.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_HotSpotEditor.h"
#include "dialogs/qv_InsertImage.h"
#include "pages/qv_PageBlob.h"
#include "tools/qv_ReportImages.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QRandomGenerator>
#include "platform/system/CheckedFile.h"
#include <QTabWidget>
#include <algorithm>
#include <exception>
#include <sqlite3.h>
#include <filesystem>

namespace qv {

namespace {

// The file of an image name inside a folder, letter case aside; none for a name that
// would leave the folder.
std::optional<QString> ImageFileIn(const QString &folder, const QString &name)
{
    // An empty folder is what callers pass when kxIni is null, and it gives no file. The joined
    // path is used only as a test; the path returned has the spelling found on disk.
    if (folder.isEmpty() || name.isEmpty() || !SafeJoin(folder, name))
        return std::nullopt;
    return FindFileNoCase(folder, name);
}

// Copies through a temporary file in the target's folder renamed into place, so that a
// failed copy leaves an existing file as it was.
bool CopyIntoPlace(const QString &source, const QString &target, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    CheckedFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    // Reads 1 MiB at a time, so a large picture is not held in memory whole: a file of 2.5 MiB
    // takes three rounds.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk alone is no failure; it counts as one when the file also reports an
        // error.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            error = in.errorString();
            out.cancelWriting();
            return false;
        }
        // A short write, as on a full disk, must end the copy here, or a cut-off file would be
        // committed.
        if (out.write(chunk) != chunk.size()) {
            error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

// The control item the caret stands on or just after, in the innermost scope.
int ControlItemAtCaret(RVEditorBase &scope, RVControl *&control)
{
    control = nullptr;
    const int item = scope.GetCurrentItemNo();
    // Tries the caret's item, then the one before, then the one after: at item 5 the order is 5,
    // 4, 6. At item 0 the index -1 is skipped. When none of the three holds a control the result
    // is -1 and control stays null.
    for (int i : {item, item - 1, item + 1})
        if (i >= 0 && i < scope.ItemCount())
            if (RVControl *c = scope.GetItemControl(i)) {
                control = c;
                return i;
            }
    return -1;
}

// Puts the image file in before picture item i, shown at the picture's size, and only
// then deletes the picture, so that a failed insertion loses nothing.
bool ReplacePictureByImage(RVEditorBase &scope, RichViewEdit &editor, int i, const QString &file, int w, int h)
{
    // The count is the proof of success: an insertion that worked adds exactly one item. With any
    // other count, or no control at i, the old picture is left in place.
    const int before = scope.ItemCount();
    scope.SetCaret(i, 0);
    // InsertImageInRV has no size parameters, so the display size travels in these two globals, 0
    // standing for no size. They are cleared straight after the call so that a later insertion
    // does not inherit them; if the call throws, the callers' catch blocks clear them.
    I_IMPORT_IMAGE_WIDTH = w > 0 ? w : 0;
    I_IMPORT_IMAGE_HEIGHT = h > 0 ? h : 0;
    InsertImageInRV(file, QStringLiteral("bmc"), editor);
    I_IMPORT_IMAGE_WIDTH = 0;
    I_IMPORT_IMAGE_HEIGHT = 0;
    // The new control takes index i and pushes the old picture to i + 1.
    RVControl *control = scope.ItemCount() == before + 1 ? scope.GetItemControl(i) : nullptr;
    if (!control)
        return false;
    // Shown at another size than the file's own: it counts as resized, so that loads
    // resample it to that size.
    const QSize own = QImageReader(file).size();
    if (own.isValid() && control->Size() != own)
        control->SetProperty(QStringLiteral("HelpContext"), qlonglong(1));
    // Offsets 0 to 1 of item i + 1 span the old picture as a whole. Once it is deleted the scope
    // has its former item count again, which lets the callers' loops go on with the next index.
    scope.SetSelectionBounds(i + 1, 0, i + 1, 1);
    editor.DeleteSelection();
    return true;
}

// Turns a format name into a file extension: "JPEG" gives "jpg", "PNG" gives "png", an empty one
// "bmp". Both JPEG spellings must end as "jpg", because CopyImageToTheImagesDir stores the bytes
// unchanged for that extension alone and encodes other pictures anew.
QString ExtensionOfFormat(QByteArray format)
{
    format = format.toLower();
    if (format == "jpeg" || format == "jpg")
        return QStringLiteral("jpg");
    if (format.isEmpty())
        return QStringLiteral("bmp");
    return QString::fromLatin1(format);
}

} // namespace

// ---- Insert Image ------------------------------------------------------------------------

void TfrmMain::mnuInsertImageClick()
{
    // Leaves at once while a page save is running, so that the page is not changed under it.
    if (PageSaveInProgress)
        return;
    // The steps depend on their order: the dialog names a file, the file is copied into the images
    // folder, the image is inserted from there, and the new control is then found at the caret to
    // get its handlers. Until the copy has succeeded the page is not touched.
    try {
        const bool translations = pcMain->currentWidget() == tsTranslations;
        const bool stringsPage = translations && pcTranslations->currentWidget() == tsTrStrings;
        // Asked before the dialog opens and before a file is copied.
        if (RefusesReadOnlyPage(ActiveEditor))
            return;
        const QString ini = kxIni ? kxIni->IniFile : QString();
        const QString section = QStringLiteral("IDE");
        const QString shared = kxIni ? kxIni->DirSharedImages : QString();

        TfrmInsertImage dialog(this);
        {
            // The inner block ends the busy cursor before the modal dialog is shown.
            BusyCursor busy;
            // The last folder visited comes first, the shared images folder second. If the result
            // is no existing folder, the dialog keeps its own start.
            QString start = ReadIniString(ini, section, QStringLiteral("LastVisitedImageFolder"), QString());
            if (start.isEmpty())
                start = shared;
            if (QFileInfo(start).isDir())
                dialog.StartFolder = start;
            dialog.cbxFileType->setCurrentText(ReadIniString(ini, section, QStringLiteral("LastImageFileType"),
                                                             QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.shg)")));
            // Without a stored value the view is 1; a stored -1 is read as 0.
            int view = ReadIniInteger(ini, section, QStringLiteral("LastImageFileView"), 1);
            dialog.ViewStyle = view == -1 ? 0 : view;
        }
        if (ShowModal(dialog) != mrOk)
            return;
        // Remembered only after OK; a cancelled dialog leaves the earlier settings in place.
        WriteIniString(ini, section, QStringLiteral("LastVisitedImageFolder"), dialog.CurrentFolder());
        WriteIniString(ini, section, QStringLiteral("LastImageFileType"), dialog.cbxFileType->currentText());
        // A negative result writes nothing, so the stored view survives.
        if (const int checked = dialog.CheckedView(); checked >= 0)
            WriteIniInteger(ini, section, QStringLiteral("LastImageFileView"), checked);

        // The translated help text has an images folder of its own; the other translation tabs
        // share the one of the main pages.
        const QString folder = translations && pcTranslations->currentWidget() == tsTrHelpText
                                   ? (kxIni ? kxIni->DirTrSharedImages : QString())
                                   : shared;
        const QString chosen = dialog.ChosenFile();
        LogMessage(QStringLiteral("Inserting image: ") + chosen);
        if (chosen.isEmpty() || folder.isEmpty())
            return;
        // The bare file name alone is joined to the folder, wherever the chosen file lies.
        const QString name = QFileInfo(chosen).fileName();
        const std::optional<QString> joined = SafeJoin(folder, name);
        if (!joined)
            return;
        QDir().mkpath(folder);
        QString target = *joined;
        QString error;
        // The search ignores letter case, so choosing "logo.png" when the folder has "Logo.png"
        // replaces that file instead of adding a second one beside it. From here on target has the
        // spelling on disk.
        if (const std::optional<QString> existing = ImageFileIn(folder, name)) {
            target = *existing;
            // A file chosen from the images folder itself needs neither the question nor the copy.
            const bool same = QFileInfo(*existing).absoluteFilePath().compare(QFileInfo(chosen).absoluteFilePath(),
                                                                              Qt::CaseInsensitive) == 0;
            if (!same) {
                if (WideMessageBoxDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_FILE_EXISTS_OVERWRITE"),
                                      QStringLiteral("This file already exists. Do you want to overwrite it?"), QString(),
                                      MB_YESNO | MB_ICONQUESTION) != IDYES)
                    return;
                // A failed copy ends the command before the page is changed, and the file already
                // in the folder stays as it was.
                if (!CopyIntoPlace(chosen, target, error)) {
                    LogMessage(QStringLiteral("mnuInsertImageClick: cannot copy ") + chosen + QStringLiteral(": ") + error);
                    WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_IMAGE_COPY_FAILED"),
                                      QStringLiteral("The image could not be copied into the Images folder: %s"), target,
                                      MB_OK | MB_ICONWARNING);
                    return;
                }
            }
        } else {
            if (!CopyIntoPlace(chosen, target, error)) {
                LogMessage(QStringLiteral("mnuInsertImageClick: cannot copy ") + chosen + QStringLiteral(": ") + error);
                WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_IMAGE_COPY_FAILED"),
                                  QStringLiteral("The image could not be copied into the Images folder: %s"), target,
                                  MB_OK | MB_ICONWARNING);
                return;
            }
            CheckBoxQuestions(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_IMAGE_COPIED_TO_SHARED"),
                              QStringLiteral("InsertImageCopied"));
        }

        // The editor by the pages shown.
        RichViewEdit *ed = nullptr;
        // Decides at the end how the change is made known: the two page editors go through
        // rvScrollChange, the others just get their modified flag.
        bool pageEditor = false;
        if (stringsPage) {
            ed = qobject_cast<RichViewEdit *>(Control(QStringLiteral("rvNotes")));
        } else if (pcMain->currentWidget() == tsContentsTopics) {
            ed = ActiveEditor;
            pageEditor = true;
        } else if (translations) {
            QWidget *tab = pcTranslations->currentWidget();
            if (tab == tsTrHelpText) {
                ed = ActiveTrEditor;
                pageEditor = true;
            } else if (tab == Control(QStringLiteral("tsTrWebsite"))) {
                ed = qobject_cast<RichViewEdit *>(Control(QStringLiteral("rvTrWeb")));
            } else if (tab == Control(QStringLiteral("tsTrV"))) {
                ed = qobject_cast<RichViewEdit *>(Control(QStringLiteral("rvTrV")));
            } else if (tab == Control(QStringLiteral("tsTrDoc"))) {
                // Four editors share this tab, and the visible one is meant. If more than one were
                // visible, the last in the list would win.
                for (const char *n : {"rvTrFrontCover", "rvTrForeword", "rvTrAppendix", "rvTrBackCover"})
                    if (auto *cand = qobject_cast<RichViewEdit *>(Control(QLatin1String(n))); cand && cand->isVisible())
                        ed = cand;
            }
        }
        // A tab without a known editor ends the command here; the file copied above stays in the
        // folder.
        if (!ed)
            return;
        // UpdateImagesTable builds the page's rows from this list, so a newly inserted image has
        // to be entered in it.
        PageImageNames << name;

        // The common insertion builds the control (size, type, hint, transparency, the
        // dialog's hotspots); the file is in the folder already, so it copies nothing.
        if (!InsertHotImageFile(*ed, QDir(folder).filePath(name), folder, &dialog.HotSpots))
            return;
        for (int i = 0; i < dialog.HotSpots.Count(); ++i)
            LogMessage(QStringLiteral("frmMain saving HotSpot: JumpType=") + QString::number(dialog.HotSpots.Items(i).JumpType) +
                       QStringLiteral(", ID=") + QString::number(dialog.HotSpots.Items(i).JumpType));
        LogMessage(QStringLiteral("Checking extension: ") + name.right(3).toLower());
        // Looked up after the insertion, because the caret may stand in a table cell, and item
        // then counts within that cell.
        RVEditorBase &scope = ed->InnermostEditor();
        RVControl *control = nullptr;
        const int item = ControlItemAtCaret(scope, control);
        // Without a hot image at the caret the setup is skipped, but the page still counts as
        // changed below.
        if (auto *image = dynamic_cast<TqvHotImage *>(control)) {
            image->SetProperty(QStringLiteral("ImageType"), ImageTypeOf(name));
            // A failure in here is kept from the outer catch, so the handlers below are still
            // attached.
            try {
                image->Picture = QImage(target);
                image->SetProperty(QStringLiteral("ModifiedDateTime"), GetFileModifiedTime(target));
            } catch (const std::exception &e) {
                // The picture shows empty in the page, in sight, to be inserted again.
                LogErrorLine(QStringLiteral("TfrmMain.mnuInsertImageClick picture"), What(e));
            }
            // The handlers are set on the control itself and call back into this window, which
            // must therefore outlive the images in its editors.
            image->OnClick = [this](TqvHotImage *i) { hsTemplateClick(i); };
            image->OnEndDock = [this](TqvHotImage *i) { hsTemplateEndDock(i); };
            // The strings page gets no hint and no double-click handler, so its images do not open
            // the properties dialog.
            if (stringsPage) {
                image->SetProperty(QStringLiteral("Hint"), QString());
            } else {
                image->OnDblClick = [this](TqvHotImage *i) { hsTemplateDblClick(i); };
            }
            image->SetProperty(QStringLiteral("Cursor"), hsTemplate->Property(QStringLiteral("Cursor")));
            image->SetProperty(QStringLiteral("HotSpotCursor"), hsTemplate->Property(QStringLiteral("HotSpotCursor")));
            try {
                // Has a catch of its own so that a failure here does not skip marking the page as
                // changed.
                scope.SetItemExtraIntPropertyEd(item, rvepResizable, 1);
                scope.ControlChanged(item);
            } catch (const std::exception &e) {
                // Only the resize handles; the picture is in the page.
                LogErrorLine(QStringLiteral("TfrmMain.mnuInsertImageClick resizable"), What(e));
            }
        }
        if (pageEditor)
            rvScrollChange(ed);
        else
            ed->SetModified(true);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertImageClick exception: ") + What(e));
    }
}

// ---- pictures given a file in the shared folder --------------------------------------------

QString TfrmMain::CopyImageToTheImagesDir(const QString &fileName, const QByteArray &data, [[maybe_unused]] const QByteArray &format)
{
    // Stores picture data as a JPEG in the shared folder and returns the path, or an empty string
    // after a failure, which the caller must test. The given name supplies the stem and tells the
    // kind of data: "Image.png" becomes "image.jpg" and the data is converted.
    try {
        const QString folder = kxIni ? kxIni->DirSharedImages : QString();
        QString name = fileName.toLower();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        QString ext = dot >= 0 ? name.mid(dot) : QString();
        QString base = dot >= 0 ? name.left(dot) : name;
        LogMessage(QStringLiteral("Original image extension = ") + ext);
        // Data named .jpg is written byte for byte, which avoids a second lossy compression. Other
        // data is decoded and encoded again.
        const bool convert = ext != QLatin1String(".jpg");
        ext = QStringLiteral(".jpg");
        name = base + ext;
        LogMessage(QStringLiteral("Image we are checking is: ") + name);
        if (!folder.isEmpty() && name.startsWith(QDir(folder).absolutePath() + QLatin1Char('/')))
            return name;
        const QString part = QFileInfo(name).fileName();
        // Throws for a name that would leave the folder; the catch below turns that into the empty
        // result.
        QString candidate = SafeJoinOrThrow(folder, part);
        // The second test also finds a name that differs only in letter case, which exists()
        // misses on a file system that tells case apart.
        if (QFileInfo::exists(candidate) || FindFileNoCase(folder, part)) {
            const QString stem = QFileInfo(part).completeBaseName();
            // A random start makes a free number likely at the first try; the loop counts up from
            // there until the name is unused. From 1234567 the names are image1234567.jpg,
            // image1234568.jpg and so on. The bound leaves a quint32 ample room to count upwards.
            quint32 n = QRandomGenerator::global()->bounded(2147483647u);
            for (;; ++n) {
                const QString free = stem + QString::number(n) + ext;
                if (!FindFileNoCase(folder, free)) {
                    candidate = QDir(folder).filePath(free);
                    break;
                }
            }
        }
        QDir().mkpath(folder);
        // Leaving by a throw below skips the commit, so a picture that cannot be decoded leaves no
        // file under the new name.
        CheckedFile out(candidate);
        if (!out.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(candidate, out.errorString()));
        if (convert) {
            LogMessage(QStringLiteral("Saving as JPG"));
            const QImage picture = QImage::fromData(data);
            if (picture.isNull())
                throw Exception(QStringLiteral("The picture cannot be read"));
            // JPEG cannot hold transparency. The picture is painted on white, so that transparent
            // places come out white and not in whatever colour their hidden pixels have.
            QImage flat(picture.size(), QImage::Format_RGB888);
            flat.fill(Qt::white);
            // The painter is a temporary that ends with this statement, so drawing is finished
            // before the writer reads flat.
            QPainter(&flat).drawImage(0, 0, picture);
            QImageWriter writer(&out, "jpeg");
            writer.setQuality(90);
            writer.setProgressiveScanWrite(false);
            if (!writer.write(flat))
                throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(candidate, writer.errorString()));
        } else if (out.write(data) != data.size()) {
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(candidate, out.errorString()));
        }
        // The path is returned only once the file is in place.
        if (!out.commit())
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(candidate, out.errorString()));
        return candidate;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("CopyImageToTheImagesDir exception: ") + What(e));
        WriteLogLine(QStringLiteral("* CopyImageToTheImagesDir Exception: ") + What(e), 3);
        return QString();
    }
}

namespace {
// The cells of a table item that are not merged away, taken before any of them is changed.
std::vector<std::pair<int, int>> TableCellsOf(const RVEditorBase &scope, int itemNo)
{
    // A null cell is one merged into a neighbour. In a table of two by two whose top row is
    // merged, the list is (0,0), (1,0), (1,1). An item that is no table gives an empty list.
    std::vector<std::pair<int, int>> cells;
    if (const RVTable *table = scope.GetItem(itemNo).Table.get())
        for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColCount(); ++c)
                if (table->Cell(r, c))
                    cells.emplace_back(r, c);
    return cells;
}
} // namespace

// Walks one scope and, by calling itself, the cells of its tables, and turns pictures without a
// file in the shared folder into hot images that have one. The scope changes with the depth while
// editor stays the outer one, through which ReplacePictureByImage inserts and deletes.
void TfrmMain::SaveAllUnknownImages(RVEditorBase &scope, RichViewEdit &editor)
{
    LogMessage(QStringLiteral("SaveAllUnknownImages"));
    try {
        const QString shared = kxIni ? kxIni->DirSharedImages : QString();
        // A successful replacement puts one item in and takes one out, so i still names the place
        // just handled and the next round reaches the following item.
        for (int i = 0; i < scope.ItemCount(); ++i) {
            const int style = scope.GetItemStyle(i);
            if (style == rvsTable) {
                for (const auto &[r, c] : TableCellsOf(scope, i))
                    if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                        SaveAllUnknownImages(*cell, editor);
                continue;
            }
            if (style != rvsPicture && style != rvsHotPicture)
                continue;
            // Set for a picture of either kind met here, even if its file turns out to exist
            // already.
            PastedImagesSaved = true;
            const QString itemName = scope.GetItemText(i);
            // A picture whose item text names a file in the shared folder is known and stays as it
            // is.
            if (ImageFileIn(shared, QFileInfo(itemName).fileName()) && !itemName.isEmpty())
                continue;
            // A copy and not a reference, because the item is deleted during the replacement while
            // its size is still needed.
            const RVPicture picture = scope.GetItem(i).Picture;
            const QString file = CopyImageToTheImagesDir(QStringLiteral("Image.") + ExtensionOfFormat(picture.Format),
                                                         picture.Data, picture.Format);
            if (file.isEmpty())
                continue; // the picture stays as it is
            LogMessage(QStringLiteral("Saving pasted image: ") + file);
            // The size set on the item wins. A side that is missing or not positive falls back to
            // the picture's own, so an untouched picture keeps its natural size.
            int w = 0, h = 0;
            scope.GetItemExtraIntProperty(i, rvepImageWidth, w);
            scope.GetItemExtraIntProperty(i, rvepImageHeight, h);
            if (w <= 0)
                w = picture.Width;
            if (h <= 0)
                h = picture.Height;
            if (!ReplacePictureByImage(scope, editor, i, file, w, h))
                continue;
            // Index i now holds the new control. It goes through the same action as a control that
            // came with a loaded page. That action may set BO_PAGE_CHANGED_ON_LOAD, so the flag is
            // put back to what the real load left in it.
            if (RVControl *control = scope.GetItemControl(i)) {
                const bool changed = BO_PAGE_CHANGED_ON_LOAD;
                rvScrollControlAction(&editor, rvcaAfterRVFLoad, i, control); // picture, handlers, name
                BO_PAGE_CHANGED_ON_LOAD = changed;
            }
            // Images of the strings editor are wanted in the translations folder as well, so the
            // new file is copied there under the same name.
            if (editor.objectName() == QLatin1String("rvNotes") && kxIni)
                FileCopy(file, QDir(kxIni->DirTrSharedImages).filePath(QFileInfo(file).fileName()));
        }
    } catch (const std::exception &e) {
        // An exception out of ReplacePictureByImage skips its own clearing of the two sizes. Left
        // set, they would size the next inserted image.
        I_IMPORT_IMAGE_WIDTH = 0;
        I_IMPORT_IMAGE_HEIGHT = 0;
        SiMain().LogError(QStringLiteral("SaveAllUnknownImages exception: ") + What(e));
        WriteLogLine(QStringLiteral("* SaveAllUnknownImages Exception: ") + What(e), 3);
    }
}

// Runs the walk over the main editor for a freshly imported page. The page is formatted first,
// because the walk sets the caret and edits items in it.
void TfrmMain::SaveAllImportedImages2()
{
    try {
        ProcessMessages();
        rvScroll->Format();
        EnumerateImages(*rvScroll);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("frmMain.SaveAllImportedImages2 exception: ") + What(e));
    }
}

// Does for imported pictures what SaveAllUnknownImages does for pasted ones, but from the file an
// image names and not from the data in the item. Table cells are walked by calling itself. The
// edits go through rvScroll, so the scope passed in must belong to that editor.
void TfrmMain::EnumerateImages(RVEditorBase &scope)
{
    LogMessage(QStringLiteral("EnumerateImages"));
    try {
        const QString shared = kxIni ? kxIni->DirSharedImages : QString();
        for (int i = 0; i < scope.ItemCount(); ++i) {
            const int style = scope.GetItemStyle(i);
            if (style == rvsTable) {
                for (const auto &[r, c] : TableCellsOf(scope, i))
                    if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                        EnumerateImages(*cell);
                continue;
            }
            if (style != rvsPicture && style != rvsHotPicture)
                continue;
            QString name;
            // The item's own file name comes first. A picture without one takes the next unused
            // entry of ImportedImageNames, which is then blanked so that it serves once. With
            // "a.gif" and "b.gif" listed, the first nameless picture gets a.gif and the second
            // b.gif, which relies on the list being in the order of the walk.
            scope.GetItemExtraStrProperty(i, rvespImageFileName, name);
            if (name.isEmpty())
                for (QString &entry : ImportedImageNames)
                    if (!entry.isEmpty()) {
                        name = entry;
                        entry.clear();
                        break;
                    }
            if (name.isEmpty())
                continue;
            // No fallback to the picture's data here: sizes that are not set stay 0, and the image
            // is then inserted without a given size.
            int w = 0, h = 0;
            scope.GetItemExtraIntProperty(i, rvepImageWidth, w);
            scope.GetItemExtraIntProperty(i, rvepImageHeight, h);
            // Makes a Windows path splittable on other systems: "C:\pics\a.gif" becomes
            // "C:/pics/a.gif", from which the name a.gif is taken.
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            const QString part = QFileInfo(name).fileName();
            const std::optional<QString> joined = SafeJoin(shared, part);
            if (!joined)
                continue;
            // A file of that name already in the shared folder is used as it is; the imported one
            // is not copied over it.
            std::optional<QString> target = ImageFileIn(shared, part);
            if (!target && QFileInfo(name).isFile()) {
                QString error;
                QDir().mkpath(shared);
                if (CopyIntoPlace(name, *joined, error))
                    target = *joined;
                else
                    LogMessage(QStringLiteral("EnumerateImages: cannot copy ") + name + QStringLiteral(": ") + error);
            }
            ProcessMessages();
            // Without its file the picture stays where it is; the walk goes on.
            if (!target)
                continue;
            if (!ReplacePictureByImage(scope, *rvScroll, i, *target, w, h))
                continue;
            // As in SaveAllUnknownImages, the new control gets the treatment of a loaded one, and
            // the flag for changes made by a load is restored.
            if (RVControl *control = scope.GetItemControl(i)) {
                const bool changed = BO_PAGE_CHANGED_ON_LOAD;
                rvScrollControlAction(rvScroll, rvcaAfterRVFLoad, i, control);
                BO_PAGE_CHANGED_ON_LOAD = changed;
            }
        }
    } catch (const std::exception &e) {
        // Cleared here because an exception may come between setting and clearing them in
        // ReplacePictureByImage.
        I_IMPORT_IMAGE_WIDTH = 0;
        I_IMPORT_IMAGE_HEIGHT = 0;
        SiMain().LogError(QStringLiteral("EnumerateImages exception: ") + What(e));
        WriteLogLine(QStringLiteral("* EnumerateImages Exception: ") + What(e), 3);
    }
}

// ---- links and bookmarks of an imported page -------------------------------------------------

namespace {
// One link taken apart: the page or address, the part after "#", and the type, "T" for a page and
// "I" for an address.
struct ImportedLink {
    QString Target, Anchor, Type;
};

// Sorts an imported link into page or address and reduces a page link to the page's name. With the
// import folder "C:\site", the link "C:\site\intro.htm#top" becomes "C:/site/intro.htm" with the
// anchor "top"; it lies in the folder, so the file name is taken and its extension dropped,
// leaving Target "intro", Type "T".
ImportedLink RetargetImportedLink(QString target, const QString &importFolder, const QString &currentContext)
{
    ImportedLink link;
    const QString lower = target.toLower();
    // Paths of this system use "/"; a backslash of a Windows path becomes one too.
    if (!lower.contains(QLatin1String("http:")) && !lower.contains(QLatin1String("www.")))
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The anchor is split off before the extension is looked for, so a dot inside an anchor cannot
    // be taken for the start of one.
    if (const qsizetype hash = target.indexOf(QLatin1Char('#')); hash >= 0) {
        link.Anchor = target.mid(hash + 1);
        target = target.left(hash);
    }
    // The dot must come after the last slash: "docs/page.htm" becomes "docs/page", but "v1.2/page"
    // stays whole.
    auto dropExtension = [](QString &t) {
        const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && dot > t.lastIndexOf(QLatin1Char('/')))
            t = t.left(dot);
    };
    QString folder = importFolder;
    // The folder gets the same slashes as the target, or the comparison below would miss a Windows
    // path.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An address of another kind (mailto:, ftp:, news:, file: ...) is no file of the folder; a
    // drive letter ("C:/...") is no scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // Covers links that do not mention the import folder, relative ones among them: "page2.html"
    // has no scheme and no web address in it, so it becomes the page "page2".
    if (folder.isEmpty() || !target.contains(folder, Qt::CaseInsensitive)) {
        const QString upper = target.toUpper();
        // The pattern asks for two or more characters before the colon, which is what tells
        // "mailto:" from a drive letter.
        if (scheme.match(target).hasMatch()) {
            link.Type = QStringLiteral("I");
        } else if (!upper.contains(QLatin1String("HTTP")) && !upper.contains(QLatin1String("WWW."))) {
            dropExtension(target);
            // An empty target is what a bare "#top" leaves; its type is corrected further down.
            link.Type = target.isEmpty() ? QStringLiteral("I") : QStringLiteral("T");
        } else {
            link.Type = QStringLiteral("I");
        }
    } else {
        // Without a dot there is no file name to pick out, so what follows the folder and its
        // slash is kept: for "C:/site" and "C:/site/docs/intro" the text from position 8,
        // "docs/intro". With a dot the bare file name is kept, without its subfolders.
        if (!target.contains(QLatin1Char('.'))) {
            const qsizetype at = target.indexOf(folder, 0, Qt::CaseInsensitive);
            target = target.mid(at + folder.size() + 1);
        } else {
            target = QFileInfo(target).fileName();
        }
        link.Type = QStringLiteral("T");
        dropExtension(target);
    }
    // An anchor of the same page: a page link to the current page, not an address.
    if (!link.Anchor.isEmpty() && target.isEmpty()) {
        // "#top" on the page "Intro" gives Target "Intro", Anchor "top", Type "T".
        target = currentContext;
        link.Type = QStringLiteral("T");
    }
    link.Target = target;
    return link;
}
} // namespace

// Replaces the link text in the tags of an imported page by the numbers of link records. A tag
// holds the old address before the walk and a record ID after it, so running it twice over the
// same page would take the IDs for addresses.
void TfrmMain::ConvertLinkTags(RichViewEdit &editor, const QString &importFolder, const QString &current)
{
    if (!dm)
        return;
    const RVStyle &st = editor.Style();
    // Each scope is read once: its items as they were before any tag of this walk.
    std::function<void(RVEditorBase &)> walk = [&](RVEditorBase &scope) {
        const RVDocument doc = scope.GetDocument();
        for (int i = 0; i < doc.ItemCount(); ++i) {
            const int style = doc.GetItemStyle(i);
            if (style == rvsTable) {
                const RVTable *table = doc.Items()[size_t(i)].Table.get();
                for (int r = 0; table && r < table->RowCount(); ++r)
                    for (int c = 0; c < table->ColCount(); ++c)
                        if (table->Cell(r, c))
                            if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                                walk(*cell);
                continue;
            }
            // A hot picture is a link by its kind, a text by its style's Jump. The index is
            // checked before the style is looked up, since other items have negative style
            // numbers.
            const bool link = style == rvsHotPicture || (style >= 0 && st.TextStyles.IsValid(style) && st.TextStyles[style].Jump);
            if (!link)
                continue;
            const QString tag = doc.GetItemTag(i);
            if (tag.isEmpty()) {
                scope.SetItemTagEd(i, QString());
                continue;
            }
            const ImportedLink l = RetargetImportedLink(tag, importFolder, current);
            // Each link found gets a record made for it, from the page named by current to the
            // target worked out above.
            const int id = dm->GetNewLinkID(current, l.Target, l.Type, QString(), QString(), QString(), l.Anchor,
                                            QStringLiteral("250"));
            LogMessage(l.Target);
            // A row that could not be written leaves the text unlinked: a tag "0" would be a
            // link to nothing.
            scope.SetItemTagEd(i, id > 0 ? QString::number(id) : QString());
        }
    };
    // Starts with the top scope. The walk is kept in a std::function so that it can call itself
    // for the cells of a table.
    walk(editor);
}

// Finishes an imported page in three steps: link tags become link records, the bookmark names go
// into the topic's record, and the bookmark markers in the text become anchor buttons. It works on
// rvScroll and on the record where dsT stands, so both must already be on the imported page.
void TfrmMain::ConvertImportedLinks(const QString &importFolder)
{
    LogMessage(QStringLiteral("ConvertImportedLinks: ") + importFolder);
    try {
        if (!dm)
            return;
        // Empty when dsT has no current record. The links are converted all the same, while the
        // bookmarks are then not stored.
        const QString current = dm->dsT.Active() && !dm->dsT.Eof() ? dm->dsT.FieldByName(u"ContextString").AsString() : QString();
        ConvertLinkTags(*rvScroll, importFolder, current);

        // The names are stored as one text, a name to a line. A page without bookmarks leaves the
        // field untouched.
        if (!mBookmarks.isEmpty() && dm->dsT.Active() && !dm->dsT.Eof()) {
            dm->dsT.Edit();
            dm->dsT.FieldByName(u"Bookmarks").SetAsString(mBookmarks.join(QLatin1Char('\n')));
            dm->dsT.Post();
        }
        // The searches below run downwards from the caret, so it has to start at the top of the
        // page.
        rvScroll->SetLinearCaretPos(0);
        // The markers are replaced as one edit and formatted once: each edit of its own read
        // the whole page again to follow its controls, so a page's cost grew with its square.
        struct Group {
            // Ties the undo group to the block: the destructor closes it and formats the page on
            // the normal way out and after an exception alike. An open group left behind would
            // swallow the user's later edits.
            RichViewEdit &ed;
            bool any = false;
            explicit Group(RichViewEdit &e) : ed(e) { ed.BeginUndoGroup(); }
            ~Group()
            {
                // The group is closed before the page is formatted, and a page in which no marker
                // was found is not formatted at all.
                ed.EndUndoGroup();
                if (any)
                    ed.Format();
            }
        } group(*rvScroll);
        for (const QString &b : mBookmarks) {
            if (b.isEmpty())
                continue;
            // The marker for a bookmark "intro" reads "[$#BOOKintro]". The search leaves the match
            // selected, which is what the deletion below removes. A name without a marker is
            // passed over.
            if (!rvScroll->SearchText(QStringLiteral("[$#BOOK") + b + QStringLiteral("]"), rvseoDown))
                continue;
            // Set before the first change, so that the page is formatted even if a later step
            // throws.
            group.any = true;
            rvScroll->DeleteSelection();
            // If the registry does not know the class, a plain control carrying the same class
            // name takes its place, so the anchor is still put in.
            auto anchor = RVControlRegistry::Instance().Create(QStringLiteral("TRzToolButton"));
            if (!anchor)
                anchor = std::make_unique<RVControl>(QStringLiteral("TRzToolButton"));
            // The size comes from the template button where it has one; otherwise the new control
            // keeps its own.
            for (const char *p : {"Width", "Height"})
                if (btnBookmarkTemplate && btnBookmarkTemplate->Property(QLatin1String(p)).isValid())
                    anchor->SetProperty(QLatin1String(p), btnBookmarkTemplate->Property(QLatin1String(p)));
            anchor->SetProperty(QStringLiteral("Flat"), false);
            anchor->SetProperty(QStringLiteral("Transparent"), false);
            anchor->SetProperty(QStringLiteral("ShowHint"), true);
            anchor->SetProperty(QStringLiteral("Cursor"), qlonglong(crArrow));
            anchor->SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
            // The hint carries the bookmark's name and the caption the page's ContextString.
            anchor->SetProperty(QStringLiteral("Hint"), b);
            anchor->SetProperty(QStringLiteral("Caption"), current);
            // The editor takes over the control; anchor is empty afterwards and must not be used
            // again.
            rvScroll->InsertControl(QStringLiteral("Bookmark"), std::move(anchor), rvvaBaseline);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ConvertImportedLinks exception: ") + What(e));
    }
}

// ---- Images table and report ---------------------------------------------------------------

namespace {
// Writes a page's Images rows: one row per name, names that differ only in letter case
// counted together under the first spelling, as the folder's lookups ignore case. A long
// run keeps one writer, with its statements and what it learnt of the folder's files.
class TImagesRowsWriter {
public:
    // Keeps the bare database handle, so the connection must stay open for as long as the writer
    // lives; the destructor still finalizes statements on it.
    explicit TImagesRowsWriter(Connection &db) : m_db(db.Handle()) {}
    ~TImagesRowsWriter()
    {
        // Finalizing a null statement does nothing, so a writer that was not used can be destroyed
        // too.
        sqlite3_finalize(m_delete);
        sqlite3_finalize(m_insert);
    }
    // A copy would finalize the same two statements a second time.
    TImagesRowsWriter(const TImagesRowsWriter &) = delete;
    TImagesRowsWriter &operator=(const TImagesRowsWriter &) = delete;

    // Replaces a page's rows: the names are counted in memory, the old rows are deleted, the new
    // ones inserted. An empty list therefore clears the page.
    void Write(const QString &pageKey, const QStringList &names, const QString &folder)
    {
        struct Use {
            QString name;
            int used = 0;
        };
        // The vector keeps the names in the order they first appear, and the hash gives the place
        // of a folded name in it. "Logo.png", "logo.png", "a.gif" become Logo.png used 2 times and
        // a.gif used once.
        std::vector<Use> uses;
        QHash<QString, size_t> at;
        for (const QString &name : names) {
            const QString key = name.toCaseFolded();
            if (const auto it = at.constFind(key); it != at.constEnd()) {
                ++uses[*it].used;
            } else {
                at.insert(key, uses.size());
                uses.push_back({name, 1});
            }
        }
        // Compiled at the first call and kept for the later ones.
        Prepare(m_delete, "DELETE FROM Images WHERE PageID = ?1");
        Prepare(m_insert, "INSERT INTO Images (PageID, ImageName, Used, ISize, Missing) VALUES (?1, ?2, ?3, ?4, ?5)");
        const QByteArray key = pageKey.toUtf8();
        // The DELETE is left out only when the pages with rows have been learnt and this one is
        // not among them. Without that knowledge it runs for each page.
        if (!m_pagesWithRows || m_pagesWithRows->contains(pageKey.toCaseFolded())) {
            sqlite3_bind_text(m_delete, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            Run(m_delete);
        }
        // Keeps the learnt set true for this run, so that writing the same page again deletes the
        // rows added now. A page that becomes empty stays in the set, which costs no more than a
        // DELETE without effect.
        if (m_pagesWithRows && !uses.empty())
            m_pagesWithRows->insert(pageKey.toCaseFolded());
        for (const Use &u : uses) {
            // Below 0 means that no file was found: the size is then stored as null and Missing as
            // 1. An empty file has size 0 and is not missing.
            const qint64 size = FileSize(folder, u.name);
            const QByteArray name = u.name.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text while binding. The key is bound for each
            // row anew because Run clears the bindings.
            sqlite3_bind_text(m_insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(m_insert, 3, u.used);
            if (size >= 0)
                sqlite3_bind_int64(m_insert, 4, size);
            else
                sqlite3_bind_null(m_insert, 4);
            sqlite3_bind_int(m_insert, 5, size < 0 ? 1 : 0);
            Run(m_insert);
        }
    }

    // For a run over many pages: learns once which pages have rows, so that a page without
    // any (every page, the first time) is spared its DELETE.
    void LearnPagesWithRows()
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT DISTINCT PageID FROM Images", -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return; // every page then deletes its rows as ever
        }
        // From here on the optional has a value, and an empty set then means that no page has
        // rows, whereas an unset one means that nothing is known. Hence it is set only after the
        // query has compiled.
        m_pagesWithRows.emplace();
        while (sqlite3_step(st) == SQLITE_ROW)
            m_pagesWithRows->insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                                      sqlite3_column_bytes(st, 0))
                                        .toCaseFolded());
        sqlite3_finalize(st);
    }

private:
    // Does nothing for a statement that exists already, so it can be called before each use.
    void Prepare(sqlite3_stmt *&st, const char *sql)
    {
        if (!st && sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    void Run(sqlite3_stmt *st)
    {
        // The result is kept aside while the statement is reset and its bindings cleared. This
        // comes before the throw, so that a failed row does not spoil the statement for the next
        // page.
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    // The size of the named file in the folder; -1 when it is missing.
    qint64 FileSize(const QString &folder, const QString &name)
    {
        // Sizes are remembered by name alone, missing files included. One writer must therefore
        // serve one folder, and it does not notice files that change during its life.
        const QString key = name.toCaseFolded();
        if (const auto it = m_sizes.constFind(key); it != m_sizes.constEnd())
            return *it;
        qint64 size = -1;
        if (const std::optional<QString> file = ImageFileIn(folder, name)) {
            const QFileInfo fi(*file);
            if (fi.isFile())
                size = fi.size();
        }
        m_sizes.insert(key, size);
        return size;
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_delete = nullptr, *m_insert = nullptr;
    QHash<QString, qint64> m_sizes;
    std::optional<QSet<QString>> m_pagesWithRows; // case-folded keys
};
} // namespace

// Writes the rows of one page from PageImageNames, which must hold that page's names at the time
// of the call. The writer lives for this one call, so the file sizes are read afresh.
void TfrmMain::UpdateImagesTable(const QString &pageKey)
{
    LogMessage(QStringLiteral("UpdateImagesTable"));
    try {
        if (!dm)
            return;
        TImagesRowsWriter(dm->db).Write(pageKey, PageImageNames, kxIni ? kxIni->DirSharedImages : QString());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("UpdateImagesTable exception: ") + What(e));
    }
}

namespace {
// The Images Report's view of the main window.
class TMainImagesReportHost : public TImagesReportHost {
public:
    // Holds a reference to the window, which must outlive the host; mnuImagesReportClick creates
    // the host on its stack for the time of the dialog.
    explicit TMainImagesReportHost(TfrmMain &main) : m_main(main) {}
    QString ImagesFolder() override { return m_main.kxIni ? m_main.kxIni->DirSharedImages : QString(); }
    QList<QIcon> PageImages() override { return m_main.imgCustom; }
    // The save command returns nothing, so success is read from the flag: if it is still set
    // afterwards, the save has not finished.
    bool SaveAllPages() override
    {
        m_main.btnSaveProjectClick();
        return !m_main.PageSaveInProgress;
    }
    // The names a page load lists (both regions, images in table cells too), then the
    // rows UpdateImagesTable makes of them.
    void RefreshPageImages(const QString &pageKey) override
    {
        if (!dm)
            return;
        // A page that is not in the database leaves its Images rows alone. That differs from a
        // page without images, whose rows are deleted by the write below.
        const std::optional<std::vector<QByteArray>> regions = StoredRegions(pageKey);
        if (!regions)
            return;
        QStringList names;
        for (const QByteArray &blob : *regions)
            AppendPageBlobImageNames(blob, m_main.rvScroll->Style(), names);
        WriteRows(pageKey, names);
    }
    // The same for many pages: their texts are read side by side while the rows of the
    // pages read are written in order. A page the side-by-side reading leaves is read as a
    // single page is.
    void RefreshPagesImages(const QStringList &pageKeys,
                            const std::function<void(const QString &, const std::exception &)> &failed) override
    {
        if (!dm)
            return;
        // What is kept for a page between reading and writing: its regions, or the error met while
        // reading them, and the place of its first blob in the common list.
        struct Page {
            std::optional<std::vector<QByteArray>> regions;
            std::exception_ptr error;
            size_t first = 0; // of its blobs
        };
        std::vector<Page> pages(size_t(pageKeys.size()));
        std::vector<QByteArray> blobs;
        for (qsizetype i = 0; i < pageKeys.size(); ++i) {
            Page &p = pages[size_t(i)];
            // The database is read here one page after another. An error is kept and raised again
            // at the page's turn below, so failures are reported in the order of the pages.
            try {
                p.regions = StoredRegions(pageKeys[i]);
            } catch (...) {
                p.error = std::current_exception();
            }
            // Pages with 2, 1 and 2 regions start at 0, 2 and 3. Region r of a page is then blob
            // first + r, the number under which its names are fetched below.
            p.first = blobs.size();
            if (p.regions)
                blobs.insert(blobs.end(), p.regions->begin(), p.regions->end());
        }
        const RVStyle &style = m_main.rvScroll->Style();
        // The list is moved in, but the byte arrays share their data with the copies in pages,
        // which stay usable for the second reading below.
        TPageBlobsImageNames read(std::move(blobs), style);
        for (qsizetype i = 0; i < pageKeys.size(); ++i) {
            const Page &p = pages[size_t(i)];
            try {
                if (p.error)
                    std::rethrow_exception(p.error);
                if (!p.regions)
                    continue;
                QStringList names;
                // One region without a result is enough to have the whole page read again.
                bool all = true;
                for (size_t r = 0; r < p.regions->size(); ++r)
                    if (std::optional<QStringList> some = read.Take(p.first + r); some && all)
                        names += *some;
                    else
                        all = false;
                if (!all) {
                    // The names gathered so far are dropped first, or the regions that did succeed
                    // would be counted twice.
                    names.clear();
                    for (const QByteArray &blob : *p.regions)
                        AppendPageBlobImageNames(blob, style, names);
                }
                // Errors in writing are logged inside WriteRows and do not reach failed, which
                // hears of errors in reading.
                WriteRows(pageKeys[i], names);
            } catch (const std::exception &e) {
                // The error ends this page and not the run.
                failed(pageKeys[i], e);
            }
        }
    }
    ~TMainImagesReportHost() override
    {
        // Finalizes the two read statements. The writer is a member and finalizes its own.
        sqlite3_finalize(m_topicRead);
        sqlite3_finalize(m_popupRead);
    }
    void ShowFirstContentsPage() override
    {
        m_rows.reset(); // a later refresh looks at the folder afresh
        ShowContents();
        if (!m_main.vtC)
            return;
        // Starts from a fully collapsed tree and then brings its first node into view.
        m_main.vtC->FullCollapse();
        if (PVirtualNode first = m_main.vtC->GetFirst()) {
            m_main.vtC->MakeCurrent(first);
            m_main.vtC->ScrollIntoView(first);
        }
    }
    // Shows the page whose table ID matches by going through the tree from the top. An ID that is
    // not there changes the tab but leaves the current node as it was.
    void OpenPage(bool topic, int id) override
    {
        VirtualTree *tree = topic ? m_main.vtC : m_main.vtP;
        if (!tree)
            return;
        if (topic)
            ShowContents();
        else if (m_main.pcLeft && m_main.tsP)
            m_main.pcLeft->setCurrentWidget(m_main.tsP);
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (m_main.TableIDOf(tree, n) == id) {
                tree->MakeCurrent(n);
                tree->ScrollIntoView(n);
                return;
            }
    }
    void ShowHelp(int context) override { m_main.ShowProgramHelp(context); }

private:
    // The stored regions of a page (the popups have one), none when the page is not there.
    std::optional<std::vector<QByteArray>> StoredRegions(const QString &pageKey)
    {
        // A page key is a letter and a number: "P12" is popup 12, and another first letter means a
        // topic. The number starts at the second character.
        const bool popup = pageKey.startsWith(QLatin1Char('P'));
        // A reference to the member, so the statement compiled below is kept for the next page of
        // the same kind.
        sqlite3_stmt *&st = popup ? m_popupRead : m_topicRead;
        if (!st && sqlite3_prepare_v2(dm->db.Handle(),
                                      popup ? "select RV from Popups where ID = ?1" : "select RV, RVNonscroll from Topics where ID = ?1",
                                      -1, &st, nullptr) != SQLITE_OK)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(dm->db.Handle())));
        // SQLite refuses to bind to a statement that is in the middle of a run, so it is reset
        // first.
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, pageKey.mid(1).toLongLong());
        if (sqlite3_step(st) != SQLITE_ROW) {
            sqlite3_reset(st);
            return std::nullopt;
        }
        // The bytes are copied out, because the column pointers are no longer valid after the
        // reset. A topic gives two regions and a popup one; a null column gives an empty region.
        std::vector<QByteArray> regions;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            regions.emplace_back(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
        // Ends the read at once, so that the statement does not stay open while rows are written
        // on the same connection.
        sqlite3_reset(st);
        return regions;
    }
    // The rows UpdateImagesTable writes, through one writer for the whole refresh (the
    // folder does not change meanwhile).
    void WriteRows(const QString &pageKey, const QStringList &names)
    {
        LogMessage(QStringLiteral("UpdateImagesTable"));
        try {
            // Made for the first page written and kept for the following ones, so the pages with
            // rows are looked up once. ShowFirstContentsPage drops it.
            if (!m_rows) {
                m_rows = std::make_unique<TImagesRowsWriter>(dm->db);
                m_rows->LearnPagesWithRows();
            }
            m_rows->Write(pageKey, names, ImagesFolder());
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("UpdateImagesTable exception: ") + What(e));
        }
    }
    // Brings the topics side into view from the outside in: main tab, left tab, then the page
    // inside pcTopics. A part that does not exist is passed over.
    void ShowContents()
    {
        if (m_main.pcMain && m_main.tsContentsTopics)
            m_main.pcMain->setCurrentWidget(m_main.tsContentsTopics);
        if (m_main.pcLeft && m_main.tsC)
            m_main.pcLeft->setCurrentWidget(m_main.tsC);
        if (auto *topics = qobject_cast<QTabWidget *>(m_main.Control(QStringLiteral("pcTopics"))))
            if (auto *ht = qobject_cast<QWidget *>(m_main.Control(QStringLiteral("tsHT"))))
                topics->setCurrentWidget(ht);
    }
    // The window is not owned. The two statements are compiled at first use and finalized in the
    // destructor.
    TfrmMain &m_main;
    sqlite3_stmt *m_topicRead = nullptr, *m_popupRead = nullptr;
    std::unique_ptr<TImagesRowsWriter> m_rows;
};
} // namespace

// Fills the report's two trees with copies of the window's own, tells it on which page to start,
// and shows it modally through a host that works on this window.
void TfrmMain::mnuImagesReportClick()
{
    try {
        LogMessage(QStringLiteral("mnuImagesReportClick"));
        TMainImagesReportHost host(*this);
        TfrmReportImages report(host, dm, this);
        for (auto [from, to] : {std::pair{vtC, report.vtC}, std::pair{vtP, report.vtP}}) {
            to->Clear();
            to->BeginUpdate(); // one layout for the whole copy
            // Goes through the top-level nodes and appends each one last, which keeps their order.
            if (from)
                for (PVirtualNode n = from->GetFirstChild(nullptr); n; n = from->GetNextSibling(n))
                    from->CopyTo(n, *to, nullptr, AttachMode::AddChildLast);
            to->EndUpdate();
            LogMessage(from == vtC ? QStringLiteral("Topic Tree Loaded") : QStringLiteral("Popup Tree Loaded"));
        }
        // Popups are listed by name here, while the topics keep the order of their outline.
        report.vtP->SortTree(0, SortDirection::Ascending);
        // The popup in focus is the start when the left side shows something other than the
        // topics; otherwise it is the focused topic. With neither, the report keeps its own start
        // values.
        if (pcLeft->currentWidget() != tsC && vtP->FocusedNode()) {
            report.StartPageIsTopic = false;
            report.StartPageID = TableIDOf(vtP, vtP->FocusedNode());
        } else if (vtC->FocusedNode()) {
            report.StartPageIsTopic = true;
            report.StartPageID = TableIDOf(vtC, vtC->FocusedNode());
        }
        LogMessage(QStringLiteral("Showing the form"));
        ShowModal(report);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuImagesReportClick exception: ") + What(e));
    }
}

// ---- image properties ----------------------------------------------------------------------

namespace {
// The key of a translated text and the English one used when there is no translation.
struct AlignmentText {
    const char *Key;
    const char *Default;
};
// The position in this table is the number stored as HtmlAlignment: Left is 1, Middle 5, Center
// 10. Moving an entry would change the meaning of images already saved; a new one belongs at the
// end, and the dialog's list has to keep the same order.
constexpr AlignmentText kAlignments[] = {
    {"IDS_DEFAULT", "Default"}, {"IDS_LEFT", "Left"}, {"IDS_RIGHT", "Right"}, {"IDS_TOP", "Top"},
    {"IDS_TEXTTOP", "Top of Text"}, {"IDS_MIDDLE", "Middle"}, {"IDS_ABSMIDDLE", "Absolute middle"},
    {"IDS_BASELINE", "Baseline"}, {"IDS_BOTTOM", "Bottom"}, {"IDS_ABSBOTTOM", "Absolute Bottom"},
    {"IDS_CENTER", "Center"},
};

// Accepts spaces around the number: " 12 " gives 12. For an empty text, "1.5" or a number too
// large for an int the result is false and value is 0.
bool WholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}
} // namespace

// Shows the image's settings in a dialog and writes them back after OK. The control is not changed
// until the dialog is accepted and its numbers are checked, so a cancel leaves the image alone.
void TfrmMain::hsTemplateDblClick(RVControl *image)
{
    LogMessage(QStringLiteral("hsTemplateDblClick"));
    try {
        if (!image)
            return;
        TfrmHotSpotEditor dialog(this);
        const bool translations = pcMain->currentWidget() == tsTranslations;
        QString folder = kxIni ? (translations ? kxIni->DirTrSharedImages : kxIni->DirSharedImages) : QString();
        if (!translations) {
            // On the main pages the project is saved before the dialog opens, and a read-only page
            // is then turned away with the message that fits its reason. Translated pages skip
            // both steps.
            btnSaveProjectClick();
            if (ActiveEditor && ActiveEditor->isReadOnly()) {
                if (BO_PAGE_REFERENCED)
                    WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_REFERENCED_MSG"),
                                      QStringLiteral("This page is Referenced (Read Only)"), QString(), MB_OK | MB_ICONWARNING);
                else
                    WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PAGE_LOCKED"),
                                      QStringLiteral("This page is currently locked to prevent further editing. You can "
                                                     "un-lock it from the Properties tab below the editor."),
                                      QString(), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        const QString name = image->StringProp(QStringLiteral("ImageName"));
        // Without its file the dialog still opens, with an empty picture and its width and height
        // shown as 0.
        if (const std::optional<QString> file = ImageFileIn(folder, name); file && QFileInfo(*file).isFile()) {
            // A resized image is shown at the size it has in the page, another one at the file's
            // size. LoadResizedImage hands its result over in Image1, which is emptied once the
            // dialog has it.
            if (image->IntProp(QStringLiteral("HelpContext")) != 0) {
                LoadResizedImage(*file, image);
                dialog.Picture = Image1;
                Image1 = QImage();
                dialog.UseResizedImage = true;
            } else {
                dialog.Picture = QImage(*file);
            }
            dialog.btZoomRSTClick();
            // A file that vanishes or cannot be queried costs the dialog these two labels and
            // nothing else.
            try {
                dialog.labFileSize->setText(QString::number(GetFileSizeBytes(*file)));
                dialog.labModified->setText(QLocale().toString(GetFileModifiedTime(*file), QLocale::ShortFormat));
            } catch (const std::exception &e) {
                // Only the size and date shown in the dialog.
                LogErrorLine(QStringLiteral("TfrmMain.hsTemplateDblClick file facts"), What(e));
            }
        }
        // The SHG file the dialog writes goes beside the image.
        dialog.ImageFileName = folder.isEmpty() ? name : QDir(folder).filePath(name);
        dialog.labFileName->setText(name);
        LogMessage(QStringLiteral("ImageName=") + name);
        dialog.labWidth->setText(QString::number(dialog.Picture.width()));
        dialog.labHeight->setText(QString::number(dialog.Picture.height()));
        const THotSpots spots = HotSpotsOfControl(*image);
        dialog.labHotSpots->setText(QString::number(spots.Count()));

        // 0 is left, 1 centred, 2 right. With another stored value no button is set here.
        const int winHelp = int(image->IntProp(QStringLiteral("WinHelpAlignment")));
        dialog.rbLeft->setChecked(winHelp == 0);
        dialog.rbCentered->setChecked(winHelp == 1);
        dialog.rbRight->setChecked(winHelp == 2);
        // Forced into the range of the list: -1 becomes 0, and a number beyond the end becomes the
        // last entry.
        const int html = std::max(0, int(image->IntProp(QStringLiteral("HtmlAlignment"))));
        dialog.cbxAlignment->setCurrentIndex(std::min(html, dialog.cbxAlignment->count() - 1));
        // A thickness that is not in the list gives index -1, which selects nothing.
        dialog.cbxBorderThickness->setCurrentIndex(
            dialog.cbxBorderThickness->findText(QString::number(image->IntProp(QStringLiteral("BorderThickness")))));
        dialog.fldHSpacing->setText(QString::number(image->IntProp(QStringLiteral("HSpacing"))));
        dialog.fldVSpacing->setText(QString::number(image->IntProp(QStringLiteral("VSpacing"))));
        dialog.fldLowRes->setText(image->StringProp(QStringLiteral("HtmlAltRes")));
        dialog.fldAltText->setText(image->StringProp(QStringLiteral("HtmlAltText")));
        dialog.fldUrl->setText(image->StringProp(QStringLiteral("Url")));
        dialog.fldFrame->setText(image->StringProp(QStringLiteral("Target")));
        dialog.fldEvent->setText(image->StringProp(QStringLiteral("HtmlEvent")));
        dialog.fldStyle->setText(image->StringProp(QStringLiteral("HtmlStyle")));

        dialog.HotSpots.Assign(spots);
        // Assign does not bring these fields over as the dialog needs them, so they are set one by
        // one from the list read off the control.
        for (int i = 0; i < spots.Count(); ++i) {
            THotSpot &d = dialog.HotSpots.Items(i);
            d.PopupWidth = spots.Items(i).PopupWidth;
            d.ContextString = spots.Items(i).ContextString;
            d.JumpType = spots.Items(i).ID; // a copy carries ID only
            LogMessage(QStringLiteral("Template code Loading HotSpot: JumpType=") + QString::number(spots.Items(i).JumpType) +
                       QStringLiteral(", ID=") + QString::number(spots.Items(i).ID));
            LogMessage(QStringLiteral("Loading PopupWidth=") + QString::number(d.PopupWidth));
        }
        LogMessage(QStringLiteral("Waiting for user to make changes"));
        // Puts dsT on the record of the focused topic before the dialog runs. It is moved only if
        // it stands elsewhere, because a needless Locate would be a search for nothing.
        if (dm && vtC && vtC->FocusedNode()) {
            const int id = TableIDOf(vtC, vtC->FocusedNode());
            if (id > 0 && dm->dsT.Active() && (dm->dsT.Eof() || dm->dsT.FieldByName(u"ID").AsInteger() != id))
                dm->dsT.Locate(QStringLiteral("ID"), id);
        }
        if (ShowModal(dialog) != mrOk)
            return;

        // Every number first: a wrong one leaves the image as it was.
        int border = 0, hSpacing = 0, vSpacing = 0;
        // An empty thickness counts as 0, whereas an empty spacing is refused as no number.
        const QString borderText = dialog.cbxBorderThickness->currentText();
        // Each text is paired with the variable it fills. The first one that is no whole number is
        // shown in the message, and the return then comes before the first change to the control.
        for (auto [text, value] : {std::pair{borderText.isEmpty() ? QStringLiteral("0") : borderText, &border},
                                   std::pair{dialog.fldHSpacing->text(), &hSpacing},
                                   std::pair{dialog.fldVSpacing->text(), &vSpacing}})
            if (!WholeNumber(text, *value)) {
                WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMAGE_VALUE_NOT_WHOLE_NUMBER"),
                                  QStringLiteral("The border thickness and the spacings must be whole numbers: %s"), text,
                                  MB_OK | MB_ICONWARNING);
                return;
            }

        LogMessage(QStringLiteral("Saving changes"));
        // The control's hotspots are built anew from the dialog's list, so one deleted there is
        // gone here as well.
        THotSpots saved;
        for (int i = 0; i < dialog.HotSpots.Count(); ++i) {
            const THotSpot &d = dialog.HotSpots.Items(i);
            // A reference into the list, used only until the next Add.
            THotSpot &s = saved.Add();
            s.Name = d.Name;
            LogMessage(QStringLiteral("  hotspot=") + d.Name);
            s.SetX(d.X());
            s.SetY(d.Y());
            s.SetRight(d.Right());
            s.SetBottom(d.Bottom());
            s.Hint = d.Hint;
            s.ContextString = d.ContextString;
            // The dialog keeps the type in ID, as set up when the list was loaded. Both fields are
            // filled from it, so they agree when the image is opened again.
            s.JumpType = d.ID;
            s.ID = d.ID;
            LogMessage(QStringLiteral("frmMain Template code saving HotSpot: JumpType=") + QString::number(s.JumpType) +
                       QStringLiteral(", ID=") + QString::number(s.ID));
            s.PopupWidth = d.PopupWidth;
        }
        SetHotSpotsOfControl(*image, saved);
        const QString alignText = dialog.cbxAlignment->currentText();
        // The chosen text is compared with the translated texts, and the position of the match is
        // stored. A text that matches none leaves the old alignment in place.
        for (int v = 0; v < int(std::size(kAlignments)); ++v)
            if (LoadStrWDef(QLatin1String(kAlignments[v].Key), QLatin1String(kAlignments[v].Default)) == alignText) {
                image->SetProperty(QStringLiteral("HtmlAlignment"), qlonglong(v));
                break;
            }
        image->SetProperty(QStringLiteral("BorderThickness"), qlonglong(border));
        image->SetProperty(QStringLiteral("HSpacing"), qlonglong(hSpacing));
        image->SetProperty(QStringLiteral("VSpacing"), qlonglong(vSpacing));
        image->SetProperty(QStringLiteral("HtmlAltRes"), dialog.fldLowRes->text());
        image->SetProperty(QStringLiteral("HtmlAltText"), dialog.fldAltText->text());
        image->SetProperty(QStringLiteral("Url"), dialog.fldUrl->text());
        image->SetProperty(QStringLiteral("Target"), dialog.fldFrame->text());
        image->SetProperty(QStringLiteral("HtmlEvent"), dialog.fldEvent->text());
        image->SetProperty(QStringLiteral("HtmlStyle"), dialog.fldStyle->text());
        // When no button is checked the stored value stays, so a value the dialog could not show
        // is not overwritten.
        if (dialog.rbLeft->isChecked())
            image->SetProperty(QStringLiteral("WinHelpAlignment"), qlonglong(0));
        else if (dialog.rbCentered->isChecked())
            image->SetProperty(QStringLiteral("WinHelpAlignment"), qlonglong(1));
        else if (dialog.rbRight->isChecked())
            image->SetProperty(QStringLiteral("WinHelpAlignment"), qlonglong(2));
        // Entered so that the image is among the names from which the page's Images rows are made.
        PageImageNames << name;
        LogMessage(QStringLiteral("Finished"));
        // Both the editor's modified flag and the program's own are set, for the side the image
        // belongs to.
        if (translations) {
            if (rvTrScroll)
                rvTrScroll->SetModified(true);
            BO_TR_RV_MODIFIED = true;
        } else {
            rvScroll->SetModified(true);
            BO_RV_MODIFIED = true;
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("hsTemplateDblClick exception: ") + What(e));
    }
}

} // namespace qv
