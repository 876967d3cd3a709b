// Embedded objects and links of a printed page: markers, pictures and hyperlinks made
// printable.

#include "outputs/qv_DocStages.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/images/Resample.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv {

namespace {

void ClearProtection(RVItem &item)
{
    if (item.ExtraInt.value(rvepDeleteProtect, 0) != 0) {
        item.ExtraInt.remove(rvepDeleteProtect);
        LogMessage(QStringLiteral("Removed Protection"));
    }
}

// Replaces the object at itemNo by another item in its place of the paragraph.
void ReplaceItem(RVDocument &level, int itemNo, RVItem replacement)
{
    // The paragraph facts are copied before the deletion, because old refers to the item that
    // DeleteItems removes. One item goes and one comes, so the caller's item number stays valid.
    RVItem &old = level.GetItem(itemNo);
    replacement.ParaStart = old.ParaStart;
    replacement.LineBreak = old.LineBreak;
    replacement.ParaNo = old.ParaNo;
    level.DeleteItems(itemNo, 1);
    level.InsertItem(itemNo, std::move(replacement));
}

// Deletes the object; a paragraph it held alone keeps an empty text item.
void DeleteObject(RVDocument &level, int itemNo)
{
    // An object at the start of a shared paragraph hands the start to the next item, and one
    // further in is just removed. The item count drops by one in both cases; it stays the same
    // when the object stood alone and is swapped for text.
    RVItem &item = level.GetItem(itemNo);
    ClearProtection(item);
    const bool nextContinues = itemNo + 1 < level.ItemCount() && !level.GetItem(itemNo + 1).ParaStart;
    if (item.ParaStart && !nextContinues) {
        ReplaceItem(level, itemNo, RVItem::MakeText(QString(), 0));
        return;
    }
    // Without this the rest of the paragraph would join the paragraph above. LineBreak is cleared
    // so that the item opens a real paragraph and not just a new line.
    if (item.ParaStart && nextContinues) {
        RVItem &next = level.GetItem(itemNo + 1);
        next.ParaStart = true;
        next.LineBreak = false;
    }
    level.DeleteItems(itemNo, 1);
}

// The picture file of a hot image; empty when the name leaves its folder.
QString ImagePath(DocCompileState &st, const QString &imageName)
{
    // Starts from the shared image folder of the project or of its translation. If the page's
    // topic row names a referenced project and the register is open and knows it, that project's
    // folder is taken instead. Locate moves the register's current row.
    TIniSettings &kx = st.kxIni();
    QString folder = st.boTranslation ? kx.DirTrSharedImages : kx.DirSharedImages;
    Field *ref = st.TopicsRows && st.PageNode ? st.TopicsRows->FindField(u"ReferencedProject") : nullptr;
    const int referenced = ref && !ref->IsNull() ? ref->AsInteger() : 0;
    if (referenced > 0 && st.dm.dsRegister.Active() && st.dm.dsRegister.Locate(QStringLiteral("ID"), referenced)) {
        // The two fields are joined without a separator, and absolutePath then drops the last
        // part: "D:/Docs/Guide/" and "guide.x" give "D:/Docs/Guide".
        const QString base = QFileInfo(st.dm.dsRegister.FieldByName(u"FolderPath").AsString() +
                                       st.dm.dsRegister.FieldByName(u"FolderPath2").AsString())
                                 .absolutePath();
        folder = st.boTranslation ? base + QStringLiteral("/Translations/") + st.Dialog.CurrentTranslationLanguage() + QStringLiteral("/Images")
                                  : base + QStringLiteral("/Images");
    }
    return SafeJoin(folder, imageName).value_or(QString());
}

QByteArray Encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, format == QByteArray("jpeg") ? 90 : -1);
    return bytes;
}

RVItem PictureItem(const QString &path, const RVPicture &picture)
{
    RVItem item;
    item.StyleNo = rvsPicture;
    item.Text = path;
    item.Picture = picture;
    item.VAlign = rvvaBaseline;
    return item;
}

QString FileType(const QString &path) { return QFileInfo(path).suffix().toUpper(); }

// The PDF picture; false when the walk is to look at the same item number again.
void PdfPicture(DocCompileState &st, RVDocument &level, int &i, RVControl &control)
{
    // Reads the file, then picks the picture to insert: resampled to the control's size, fitted to
    // the page, converted to a bitmap, or the original bytes. The control's properties must be
    // read before ReplaceItem, which deletes the item that holds it. i is a reference so that the
    // caller's walk can be moved back.
    const QString name = control.StringProp(QStringLiteral("ImageName"));
    LogMessage(QStringLiteral("  Graphic"));
    LogMessage(QStringLiteral("  Image: ") + name);
    UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_2_PROCESSING_IMAGES"), QStringLiteral("Processing Images...")));
    const QString path = ImagePath(st, name);
    const QByteArray data = [&] {
        QFile f(path);
        return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
    // Covers a file of zero bytes and one that cannot be opened. Stepping i back makes the
    // caller's ++i look at the same number again.
    if (exists && data.isEmpty()) {
        LogMessage(QStringLiteral("FileSizeEx = 0 - dodgy graphic, deleting!"));
        DeleteObject(level, i);
        --i;
        return;
    }
    QImage image;
    if (exists)
        image.loadFromData(data);
    if (!exists || image.isNull()) {
        // An undecodable file counts as missing: no other picture takes its place.
        SiMain().LogWarning(QStringLiteral("    Image does not exist, skipping: ") + path);
        DeleteObject(level, i);
        return;
    }
    const QString type = FileType(path);
    const int shownW = int(control.IntProp(QStringLiteral("Width")));
    const int shownH = int(control.IntProp(QStringLiteral("Height")));
    const bool allowed = st.boInFrontCover ? !st.boPDFDoNotResizeImagesFrontCover : !st.boPDFDoNotResizeImages;
    RVPicture picture = RVPicture::FromData(data, type == QLatin1String("JPG") || type == QLatin1String("JPEG") ? QByteArray("jpeg")
                                                                                                    : type.toLower().toLatin1());
    bool done = false;
    // Only the width is compared, so a picture that differs in height alone is not resampled here.
    // An 800x600 file shown at 400x300 becomes a 400x300 bitmap, and done then keeps the steps
    // below from replacing it.
    if (shownW > 0 && shownH > 0 && image.width() != shownW) {
        const QImage resampled = images::MitchellResample(image, shownW, shownH);
        if (!resampled.isNull()) {
            picture = RVPicture::FromData(Encode(resampled, "bmp"), "bmp");
            done = true;
        } else {
            LogMessage(QStringLiteral("   PDF ProcessAllControls EXCEPTION: Probably a scan line error, allowing it to continue: resampling failed"));
        }
    }
    // Reached when the shown size is unset, its width equals the file's or resampling failed. With
    // a page width of 700 and a margin of 100 the limit is 600, so 1200x800 becomes 600x400. The
    // height is kept at 1 or more for very flat pictures.
    if (allowed && !done) {
        const int limit = st.PdfPageWidth() - st.iImageMargin;
        if (image.width() > limit && limit > 0) {
            LogMessage(QStringLiteral("    Making it fit page width. Image Width=%1. I_PDF_PAGE_WIDTH=%2").arg(image.width()).arg(st.PdfPageWidth()));
            const int h = int(std::lround(double(image.height()) * limit / image.width()));
            const QImage fitted = images::LanczosResample(image, limit, std::max(h, 1));
            if (!fitted.isNull())
                picture = RVPicture::FromData(Encode(fitted, "bmp"), "bmp");
        } else if (type == QLatin1String("GIF") || type == QLatin1String("JPG") || type == QLatin1String("PNG")) {
            // picture already holds the file's own bytes, so this branch only logs. A PNG, and a
            // GIF or JPG larger than its shown size, is instead written as a 24-bit bitmap, which
            // has no transparency.
            if (image.width() <= shownW && image.height() <= shownH && type != QLatin1String("PNG")) {
                LogMessage(QStringLiteral("    Using the original file, not the stretched version: ") + path);
            } else {
                LogMessage(QStringLiteral("    Using the stretched bitmap version: ") + path);
                picture = RVPicture::FromData(Encode(image.convertToFormat(QImage::Format_RGB888), "bmp"), "bmp");
            }
        }
    }
    ClearProtection(level.GetItem(i));
    ReplaceItem(level, i, PictureItem(path, picture));
    LogMessage(QStringLiteral("     Picture Inserted Fine"));
    LogMessage(QStringLiteral("    Picture Inserted"));
}

// The RTF and printable picture.
void RtfPicture(DocCompileState &st, RVDocument &level, int i, RVControl &control)
{
    // The file is decoded for its size, and its bytes are used unchanged unless a step below
    // scales it. Both scalings start from the decoded file, so the second does not add to the
    // losses of the first.
    const QString name = control.StringProp(QStringLiteral("ImageName"));
    LogMessage(QStringLiteral("  Image: ") + name);
    UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_2_PROCESSING_IMAGES"), QStringLiteral("Processing Images...")));
    QString path = ImagePath(st, name);
    LogMessage(QStringLiteral("  pic.LoadFromFile: ") + path);
    QImage image;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        image.load(path);
    if (image.isNull()) {
        // Missing or undecodable: the templates' stand-in picture.
        path = st.kxIni().DirTemplates + QStringLiteral("/Images/ImageNotFound.bmp");
        image = QImage(path);
    }
    if (image.isNull()) {
        DeleteObject(level, i);
        return;
    }
    QFile f(path);
    QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const QString type = FileType(path);
    RVPicture picture = RVPicture::FromData(data, type == QLatin1String("JPG") || type == QLatin1String("JPEG") ? QByteArray("jpeg")
                                                                                                          : type.toLower().toLatin1());
    const int shownW = int(control.IntProp(QStringLiteral("Width")));
    int width = image.width();
    // The height follows the file's proportions and not the control's Height: 800x600 with a Width
    // of 400 gives 400x300. A PNG comes through here even at its own size and leaves as JPEG. The
    // 64-bit product keeps width times height from overflowing an int.
    if (control.IntProp(QStringLiteral("HelpContext")) == 1 || type == QLatin1String("PNG")) {
        LogMessage(QStringLiteral("This image has been resized"));
        LogMessage(QStringLiteral("  ScaleBitmap"));
        const int w = shownW > 0 ? shownW : image.width();
        const QImage scaled = images::LanczosResample(image, w, std::max(1, int(qint64(w) * image.height() / image.width())));
        if (!scaled.isNull()) {
            picture = RVPicture::FromData(Encode(scaled, "jpeg"), "jpeg");
            width = scaled.width();
        }
    }
    const int pageWidth = st.PdfPageWidth();
    // width is the size after the step above. With a page width of 700, 1400x700 becomes 600x300,
    // while a picture 650 wide is left alone, since only one wider than the page is reduced. The
    // test for 100 keeps the new width above 0.
    if (pageWidth > 100 && width > pageWidth) {
        LogMessage(QStringLiteral("  Making it fit page width"));
        const int w = pageWidth - 100;
        const QImage scaled = images::LanczosResample(image, w, std::max(1, int(qint64(w) * image.height() / image.width())));
        if (!scaled.isNull())
            picture = RVPicture::FromData(Encode(scaled, "bmp"), "bmp");
    }
    LogMessage(QStringLiteral("  Inserting Picture: ") + path);
    ClearProtection(level.GetItem(i));
    ReplaceItem(level, i, PictureItem(path, picture));
    LogMessage(QStringLiteral("  Picture Inserted"));
}

QString ConditionText(const QString &id, bool begin)
{
    // Condition 7 gives "[$X$IF_CON7]" and "[$X$END_CON7]".
    return (begin ? QStringLiteral("[$X$IF_CON") : QStringLiteral("[$X$END_CON")) + id + QLatin1Char(']');
}

// Whether the unlinked item keeps a style of its own: black, not underlined, no jump.
void Unlink(RVDocument &level, int i)
{
    RVItem &item = level.GetItem(i);
    item.Tag.clear();
    if (!item.IsText())
        return;
    // The style is changed as a copy and looked up again, because other items may share the
    // number; changing it in place would restyle them too.
    RVTextStyle plain = level.Style().TextStyles[item.StyleNo];
    plain.Style &= ~fsUnderline;
    plain.Color = 0;
    plain.Jump = false;
    plain.Standard = false;
    item.StyleNo = level.Style().FindOrAddTextStyle(plain);
}

// The width the table takes when the pagination lays it out on the compile's paper and
// margins, in the pixels of I_PDF_PAGE_WIDTH (the screen's logical resolution).
double TableLaidOutWidth(const RVDocument &level, int itemNo, DocCompileState &st)
{
    // Lays the table out alone in a print object of its own, so that st.RVPrint keeps its state;
    // only paper, orientation and margins are taken from it. The table must start a paragraph,
    // being the only item. Without a screen, 96 dots per inch is assumed.
    RVDocument alone(level.StylePtr());
    alone.AddItem(level.GetItem(itemNo));
    alone.GetItem(0).ParaStart = true;
    qv::RVPrint print;
    print.SetPageSize(st.RVPrint.PageSize());
    print.SetOrientation(st.RVPrint.Orientation());
    print.LeftMarginMM = st.RVPrint.LeftMarginMM;
    print.RightMarginMM = st.RVPrint.RightMarginMM;
    print.TopMarginMM = st.RVPrint.TopMarginMM;
    print.BottomMarginMM = st.RVPrint.BottomMarginMM;
    print.AssignSource(alone);
    print.FormatPages();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return print.TableLaidOutWidth(0, screen ? screen->logicalDotsPerInch() : 96.0);
}

bool IsLink(const RVDocument &level, const RVItem &item)
{
    return item.IsText() && level.Style().TextStyles.IsValid(item.StyleNo) && level.Style().TextStyles[item.StyleNo].Jump;
}

} // namespace

// Walks the items of level and, through recursion, those of table cells; known objects become
// pictures or text or are removed. The result is not a plain success flag: it is also false after
// an external picture made the walk start over. Failure is reported by controlsFailed.
bool ProcessAllControls(RVDocument &level, bool &controlsFailed, DocCompileState &st)
{
    if (st.Pdf()) {
        LogMessage(QStringLiteral("ProcessAllControls"));
        LogMessage(QStringLiteral("PDF ProcessAllControls..."));
    }
    int loopCheck = 0;
    QString imageName;
    try {
        for (int i = 0; i < level.ItemCount(); ++i) {
            ProcessMessages();
            RVItem &item = level.GetItem(i);
            if (item.StyleNo == rvsTable && item.Table) {
                RVTable *table = item.Table.get();
                const int limit = st.PdfPageWidth() - 100;
                // A table already at the full width needs no layout in the later rounds, nor
                // one equal to a table that fitted.
                if (limit > 0 && table->BestWidth != -100) {
                    bool fits = false;
                    // FittingTables remembers, by table address, a copy of the item that fitted.
                    // The copy must still equal the item, so a changed table, or another one at
                    // the same address, is measured again.
                    if (st.FittingTables) {
                        const auto known = st.FittingTables->find(table);
                        fits = known != st.FittingTables->end() && known->second == item;
                    }
                    if (!fits) {
                        // With a page width of 800 the table may take 700 pixels. A table that
                        // fits is remembered; one that does not is forgotten and set to full
                        // width, which the test above then skips in later rounds.
                        fits = TableLaidOutWidth(level, i, st) <= limit;
                        if (st.FittingTables && fits)
                            st.FittingTables->insert_or_assign(table, item);
                    }
                    if (!fits) {
                        if (st.FittingTables)
                            st.FittingTables->erase(table);
                        table->BestWidth = -100;
                    }
                }
                // Each cell has a document of its own, so nested tables are reached as well. An
                // exception in a cell is handled by the inner call, and the walk goes on with the
                // next cell.
                for (int r = 0; r < table->RowCount(); ++r)
                    for (int c = 0; c < table->ColCount(); ++c)
                        if (RVTableCell *cell = table->Cell(r, c))
                            ProcessAllControls(cell->Doc, controlsFailed, st);
                continue;
            }
            if (item.StyleNo != rvsControl || !item.Control)
                continue;
            // Counts objects, not items, and each call has its own count. Past 3000 the rest of
            // the level is left as it is, and the result is still true.
            if (++loopCheck > 3000) {
                LogMessage(QStringLiteral("iLoopCheck in ProcessAllControls exceeded"));
                break;
            }
            RVControl &control = *item.Control;
            const QString cls = control.ClassName();
            if (cls == QLatin1String("TCondition")) {
                UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_PROGRESS_PROCESSING_CONDITIONALS")) + QStringLiteral("..."));
                st.boPageHasConditions = true;
                const QString id = control.StringProp(QStringLiteral("Caption"));
                LogMessage(QStringLiteral("  Condition: ") + id);
                DataSet &conditions = st.dm.dsConditions;
                bool ok = false;
                const int n = id.toInt(&ok);
                // Only a condition that is found and switched off leaves a marker, the opening one
                // for the hint "IF" and the closing one for any other hint. If it is on, unknown
                // or not a number, or the table is closed, the object goes without a trace.
                if (ok && conditions.Active() && conditions.Locate(QStringLiteral("ID"), n) && !conditions.FieldByName(u"Use").AsBoolean()) {
                    const bool begin = control.StringProp(QStringLiteral("Hint")) == QLatin1String("IF");
                    ClearProtection(item);
                    ReplaceItem(level, i, RVItem::MakeText(ConditionText(id, begin), 0));
                } else {
                    // DeleteObject gets the old i; the step back makes ++i look at the same number
                    // again. After a lone object that is the new empty text item, which the walk
                    // passes over.
                    DeleteObject(level, i--);
                }
            } else if (cls == QLatin1String("TRzToolButton")) {
                LogMessage(st.Pdf() ? QStringLiteral("  Bookmark") : QStringLiteral("  Bookmark: "));
                DeleteObject(level, i--);
            } else if (cls == QLatin1String("TzelButtonPanel")) {
                if (st.Pdf())
                    LogMessage(QStringLiteral("  TAG"));
                DeleteObject(level, i--);
            } else if (cls == QLatin1String("TExpandablePara")) {
                LogMessage(st.Pdf() ? QStringLiteral("  Expandable Paragraphs") : QStringLiteral("  Exclude Paragraphs: "));
                DeleteObject(level, i--);
            } else if (cls == QLatin1String("TqvHotImage")) {
                imageName = control.StringProp(QStringLiteral("ImageName"));
                if (st.Pdf()) {
                    PdfPicture(st, level, i, control);
                } else if (st.RtfFile() && st.Options.ExternalImages) {
                    LogMessage(QStringLiteral("  Image: ") + imageName);
                    UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_2_PROCESSING_IMAGES"), QStringLiteral("Processing Images...")));
                    QString path = ImagePath(st, imageName);
                    // Each backslash becomes four: RTF reads them as two, and the field code reads
                    // these as one.
                    path.replace(QLatin1String("\\"), QLatin1String("\\\\\\\\"));
                    const int codes = RtfCodeStyle(level.Style());
                    ClearProtection(item);
                    ReplaceItem(level, i,
                                RVItem::MakeText(QStringLiteral("\\plain{\\field{\\*\\fldinst{ INCLUDEPICTURE \"") + path +
                                                     QStringLiteral("\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {}}}"),
                                                 codes));
                    // The picture is now text, so the fresh walk over the level gets past it and
                    // each restart has one control fewer. That call has taken over the rest of the
                    // level, so this loop does not go on.
                    ProcessAllControls(level, controlsFailed, st);
                    return false;
                } else {
                    RtfPicture(st, level, i, control);
                }
            }
        }
        return true;
    } catch (const std::exception &e) {
        // Handled at the level where it arose, so a caller continues with its own items; what was
        // replaced before the error stays. imageName is declared outside the try block so that the
        // warning can name the last picture handled.
        const QString message = What(e);
        LogMessage(QStringLiteral("ProcessAllControls exception: ") + message);
        WriteLogLine(QStringLiteral("* ProcessAllControls Exception: ") + message, 0);
        controlsFailed = true;
        if (st.Dialog.pnlProgress)
            st.Dialog.pnlProgress->hide();
        WideMessageBox(QStringLiteral("IDS_WARNING"),
                       CompileFailedText(st.Pdf() ? message : message + QStringLiteral(" (") + imageName + QLatin1Char(')')), QString(),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
}

// Unlike ProcessAllControls, this leaves the objects where they are and only sets their delete
// protection to 0, in table cells too. Objects of a class not listed below keep theirs.
void RemoveControlProtection(RVDocument &level, DocCompileState &st)
{
    for (int i = 0; i < level.ItemCount(); ++i) {
        RVItem &item = level.GetItem(i);
        if (item.Table) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        RemoveControlProtection(cell->Doc, st);
            continue;
        }
        if (item.StyleNo != rvsControl || !item.Control)
            continue;
        const QString cls = item.Control->ClassName();
        const char *log = cls == QLatin1String("TRzToolButton")                                             ? "Bookmarks Removed Protection"
                          : cls == QLatin1String("TCondition") || cls == QLatin1String("TExpandablePara") ? "Condition - Removed Protection"
                          : cls == QLatin1String("TzelButton")                                               ? "Button - Removed Protection"
                          : cls == QLatin1String("TzelButtonPanel")                                          ? "TAG Panel - Removed Protection"
                          : cls == QLatin1String("TqvHotImage")                                              ? "HotImage - Removed Protection"
                                                                                                              : nullptr;
        if (log) {
            item.ExtraInt[rvepDeleteProtect] = 0;
            LogMessage(QLatin1String(log));
        }
    }
}

// Decides for each link whether it stays. The PDF keeps links of type "T" or "I" when PdfLinks is
// on. RTF with page references adds the target's title to the text and drops the link. Otherwise
// BO_RTF_BOOKMARK_LINKS keeps the links, and without it they go.
void DeleteLinks(RVDocument &level, DocCompileState &st)
{
    if (st.Pdf())
        UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_PROGRESS_TIDYING_LINKS")) + QStringLiteral("..."));
    DataSet &links = st.dm.dsLinks;
    const bool useLinks = st.Options.PdfLinks;
    try {
        for (int i = 0; i < level.ItemCount(); ++i) {
            RVItem &item = level.GetItem(i);
            if (item.Table) {
                for (int r = 0; r < item.Table->RowCount(); ++r)
                    for (int c = 0; c < item.Table->ColCount(); ++c)
                        if (RVTableCell *cell = item.Table->Cell(r, c))
                            DeleteLinks(cell->Doc, st);
                continue;
            }
            if (!IsLink(level, item))
                continue;
            // Finds the link's row and leaves dsLinks on it for the caller to read. A tag that is
            // no integer throws: in the page-reference branch this is caught on the spot,
            // elsewhere it ends the walk of this level.
            auto locate = [&]() -> bool {
                bool ok = false;
                const int id = item.Tag.toInt(&ok);
                if (!ok)
                    throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(item.Tag));
                return links.Active() && links.Locate(QStringLiteral("LinkID"), id);
            };
            if (st.Pdf()) {
                // With PdfLinks off locate is not called, type stays empty and the link is removed
                // whatever its tag holds.
                const QString type = useLinks && locate() ? links.FieldByName(u"LinkType").AsString() : QString();
                if (!(type == QLatin1String("T") || type == QLatin1String("I")))
                    Unlink(level, i);
                continue;
            }
            if (st.RtfFile() && st.boRtfLinksToPageReferences) {
                try {
                    if (locate()) {
                        const QString cs = links.FieldByName(u"LinkToCS").AsString();
                        LogMessage(QStringLiteral("Link=") + cs);
                        // The first node with the same context string, compared with case, gives
                        // the title; a translation without a title of its own uses the project's.
                        // The text "see" becomes "see ", RtfLinkStart, the title, RtfLinkEnd.
                        // Without a match the text is unchanged.
                        for (const TContentsEntry &node : st.Tree.Nodes)
                            if (node.ContextString == cs) {
                                const QString title = st.boTranslation && !node.TrTitle.isEmpty() ? node.TrTitle : node.Title;
                                item.Text += QLatin1Char(' ') + st.RtfLinkStart + title + st.RtfLinkEnd;
                                break;
                            }
                    }
                } catch (const std::exception &) {
                    // The text stays as it is; the link still goes.
                }
                Unlink(level, i);
            } else if (BO_RTF_BOOKMARK_LINKS) {
                if (locate())
                    LogMessage(QStringLiteral("Link=") + links.FieldByName(u"LinkToCS").AsString());
            } else {
                Unlink(level, i);
            }
        }
    } catch (const std::exception &e) {
        // Links handled before the error keep their new state. An error inside a cell is caught by
        // that cell's own call, so the outer walk goes on.
        LogMessage(QStringLiteral("DeleteLinks exception: ") + What(e));
        if (!st.Pdf())
            WriteLogLine(QStringLiteral("*DeleteLinks exception: ") + What(e), 0);
    }
}

} // namespace qv
