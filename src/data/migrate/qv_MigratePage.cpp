/*
 * Rebuilds one region of an old page inside an editor. MigratePageRegion drives the steps: links
 * are rewritten in the RTF before it is loaded, and buttons, images, objects and variables are
 * then handled by searching the editor for their placeholder text. Searches run downwards from the
 * caret, so the caret goes back to the start before a step that must see the whole text. Objects
 * and Variables take turns with dm.dsX, and the work file serves first the links of translated
 * pages and later the object contents.
 */
#include "data/migrate/qv_MigratePage.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageObjects.h"
#include "data/migrate/qv_MigrateLinks.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QFileInfo>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {

void CaretToStart(RichViewEdit &e)
{
    e.Format();
    e.SetLinearCaretPos(0);
}

// A range that ends before it starts becomes an empty selection instead of one with a negative
// length.
void SelectRange(RichViewEdit &e, int from, int to)
{
    e.SetLinearSelection(from, qMax(0, to - from));
}

void WriteWorkFile(const QString &file, const QByteArray &bytes)
{
    CheckedFile f(file);
    // A short write counts as a failure just like a failed open or commit, so the caller never
    // goes on with a truncated file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Exception(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + f.errorString());
}

QByteArray ReadWorkFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + file + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

// The "{\rtf" test ignores surrounding whitespace, though the loader gets the bytes unchanged.
// Blank input loads an empty document, which replaces whatever the editor held before.
void LoadRtfInto(RichViewEdit &e, const QByteArray &rtf)
{
    RVDocument doc(e.StylePtr());
    const QByteArray head = rtf.trimmed();
    if (head.startsWith("{\\rtf"))
        RVRtfReader::LoadRTF(doc, rtf);
    else if (!head.isEmpty())
        // Some old pages hold plain text; it stays text rather than failing the run.
        doc.LoadText(QString::fromLatin1(rtf), 0, 0);
    e.LoadDocument(doc);
    e.Format();
}

QString Unquote(QString s)
{
    s = s.trimmed();
    // One matching outer pair is removed, either backquote with apostrophe or two double quotes:
    // "`Open'" gives "Open".
    if (s.size() >= 2
        && ((s.startsWith(QLatin1Char('`')) && s.endsWith(QLatin1Char('\'')))
            || (s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))))
        s = s.mid(1, s.size() - 2);
    if (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    if (s.size() >= 2 && s.at(s.size() - 2) == QLatin1Char('`'))
        s.chop(1);
    return s.trimmed();
}

// A picture named by page text is looked for inside the shared images folder only.
QString SharedImage(const QString &folder, const QString &name)
{
    // Without a folder the name is used as it stands. A name that SafeJoin turns down gives an
    // empty path, which fails the isFile checks of the callers, so no picture is inserted.
    return folder.isEmpty() ? name : SafeJoin(folder, name).value_or(QString());
}

// Deletes both delimiters first and then reads what lies between them: "{button Open,`Jump'}"
// gives caption "Open" and macro "Jump". Text without a comma is removed and no button takes its
// place.
void Buttons(RichViewEdit &e)
{
    while (e.SearchText(QStringLiteral("{button"), rvseoDown)) {
        e.DeleteSelection();
        const int b = e.GetLinearCaretPos();
        if (!e.SearchText(QStringLiteral("}"), rvseoDown))
            return;
        e.DeleteSelection();
        const int end = e.GetLinearCaretPos();
        SelectRange(e, b, end);
        const QString text = e.GetSelText();
        e.DeleteSelection();
        QString caption, macro;
        if (SplitButtonText(text, caption, macro))
            InsertButtonInCode(caption, macro, e);
    }
}

// Handles placeholders such as "[$QVIMAGE12]": the delimiters are deleted, the number left between
// them is looked up in dsMigImages, and the picture replaces it. The search starts at the caret,
// so the caller has to rewind first.
void ImageReferences(Tdm &dm, TMigrationState &state, RichViewEdit &e, const QString &shared)
{
    DataSet &img = dm.dsMigImages;
    while (e.SearchText(QStringLiteral("[$QVIMAGE"), rvseoDown)) {
        e.DeleteSelection();
        const int c = e.GetLinearCaretPos();
        if (!e.SearchText(QStringLiteral("]"), rvseoDown))
            continue;
        e.DeleteSelection();
        SelectRange(e, c, e.GetLinearCaretPos());
        const QString idText = e.GetSelText();
        if (!img.Active()) {
            e.DeleteSelection();
            continue;
        }
        bool ok = false;
        const int id = idText.trimmed().toInt(&ok);
        if (!ok) {
            SiMain().LogMessage(QStringLiteral("Could not cope with ID"));
            continue;
        }
        if (!img.Locate(QStringLiteral("ID"), id))
            continue;
        const QString name = img.FieldByName(u"ImageName").AsString();
        QString file;
        // A colon marks a full path. It is used when the file exists; otherwise its bare file name
        // is tried in the shared folder, so a missing "C:\pics\a.bmp" is looked for there as
        // "a.bmp". Backslashes are turned first because QFileInfo works with "/" on every
        // platform.
        if (!name.contains(QLatin1Char(':')))
            file = SharedImage(shared, name);
        else if (QFileInfo::exists(name))
            file = name;
        else
            file = SharedImage(shared, QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
        state.Status(QStringLiteral("Migrating Image: ") + file);
        // A bitmap may since have been replaced by a JPEG of the same name: if "logo.bmp" is
        // missing, "logo.jpg" is tried. When that is missing too, file stays as it was and the
        // check below skips the insertion.
        if (!QFileInfo::exists(file) && file.right(3).compare(QLatin1String("BMP"), Qt::CaseInsensitive) == 0) {
            const QString jpg = file.left(file.size() - 4) + QStringLiteral(".jpg");
            if (QFileInfo::exists(jpg))
                file = jpg;
        }
        e.DeleteSelection();
        if (QFileInfo(file).isFile())
            InsertImageInRV(file, img.FieldByName(u"Alignment").AsString(), e);
        // The row is used up by its reference, whether or not the picture file was there.
        img.Delete();
    }
}

// Handles references such as "{bmc logo.bmp}": the word up to the first blank, "bmc", is passed on
// as the alignment and the rest is the file name.
void BitmapReferences(TMigrationState &state, RichViewEdit &e, const QString &shared, TPageRegion region)
{
    CaretToStart(e);
    // The end position of the last reference handled. A closing brace at or before it means the
    // search made no progress, and the loop ends instead of spinning.
    int m = 0;
    while (e.SearchText(QStringLiteral("{bm"), rvseoDown)) {
        const int b = e.GetLinearCaretPos();
        if (!e.SearchText(QStringLiteral("}"), rvseoDown))
            return;
        const int c = e.GetLinearCaretPos();
        if (c <= m)
            return;
        m = c;
        // The caret stands behind the three characters of "{bm", so b - 3 brings the opening brace
        // into the selection.
        SelectRange(e, b - 3, c);
        const QString r = e.GetSelText().mid(1);
        const qsizetype blank = r.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        const QString align = r.left(blank);
        QString name = r.mid(blank + 1);
        name.chop(1);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString file = SharedImage(shared, name.trimmed());
        state.Status(QStringLiteral("Migrating Image: ") + file);
        // A reference whose file is missing stays in the text as it is; the two topic regions log
        // that as well.
        if (QFileInfo(file).isFile()) {
            SiMain().LogMessage((region == TPageRegion::TopicScroll ? QStringLiteral("  About to insert image in Scroll: ")
                                                                    : QStringLiteral("  About to InsertImageInRV: "))
                                + file);
            e.DeleteSelection();
            InsertImageInRV(file, align, e);
            // The text got shorter: the loop guard follows the caret.
            m = e.GetLinearCaretPos();
        } else if (region == TPageRegion::TopicScroll) {
            SiMain().LogMessage(QStringLiteral("  Couldnot find image to insert: ") + file);
        } else if (region == TPageRegion::TopicNonscroll) {
            SiMain().LogMessage(QStringLiteral("  Image will not be inserted as it was not found: ") + file);
        }
    }
}

// Goes through the table rather than the text: for each MigrateObjects row the page is searched
// from the top for that row's placeholder, and rows without one on this page are passed over.
void Objects(Tdm &dm, TMigrationState &state, RichViewEdit &e)
{
    DataSet &x = dm.dsX;
    x.Close();
    x.SetConnection(&dm.db);
    x.SetCommandText(QStringLiteral("select * from MigrateObjects"));
    x.Open();
    for (x.First(); !x.Eof(); x.Next()) {
        CaretToStart(e);
        if (!e.SearchText(QStringLiteral("[$QVOBJECT") + x.FieldByName(u"ID").AsString() + QLatin1Char(']'), rvseoDown))
            continue;
        // Overwrites what the link step left in the work file, which the editor has loaded by now.
        WriteWorkFile(state.MigrationWorkFile, x.FieldByName(u"Lines").AsString().toUtf8());
        InsertObjectInCode(x.FieldByName(u"ObjectType").AsString(), x.FieldByName(u"Caption").AsString(),
                           x.FieldByName(u"Macro").AsString(), e, state.MigrationWorkFile);
    }
}

// The same values on each call, so FindOrAddTextStyle can find the style again for the next
// variable.
RVTextStyle VariableStyle()
{
    RVTextStyle s;
    s.StyleName = QStringLiteral("Variable");
    s.Standard = false;
    s.FontName = QStringLiteral("Arial");
    s.Size = 10;
    s.Color = kColorBlue;
    s.BackColor = 0x00FFFF; // yellow
    s.Style = 0;
    s.Protection = rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking;
    return s;
}

// Looks for each name in the Variables table and styles its first occurrence on the page.
void Variables(Tdm &dm, TMigrationState &state, RichViewEdit &e, TPageRegion region)
{
    DataSet &x = dm.dsX;
    x.Close();
    x.SetConnection(&dm.db);
    x.SetCommandText(QStringLiteral("select * from Variables"));
    x.Open();
    for (x.First(); !x.Eof(); x.Next()) {
        const QString name = x.FieldByName(u"Variable").AsString();
        if (region == TPageRegion::TopicScroll || region == TPageRegion::Popup) {
            ProcessMessages();
            if (region == TPageRegion::TopicScroll)
                state.Status(QStringLiteral("Migrating Variable: ") + name);
        }
        if (name.isEmpty())
            continue;
        CaretToStart(e);
        if (!e.SearchText(name, rvseoDown))
            continue;
        // Deleting the match and typing the name again gives a known start position: a
        // three-letter name inserted at 10 is selected from 10 to 13 and then styled.
        e.DeleteSelection();
        const int a = e.GetLinearCaretPos();
        e.InsertText(name);
        SelectRange(e, a, a + int(name.size()));
        e.ApplyTextStyle(e.Style().FindOrAddTextStyle(VariableStyle()));
        e.SetLinearCaretPos(a + int(name.size()));
    }
}

} // namespace

bool SplitButtonText(const QString &text, QString &caption, QString &macro)
{
    // The first comma separates the two, so commas inside the macro survive: "Open,Jump(a,b)"
    // gives "Open" and "Jump(a,b)". Without a comma the outputs are left untouched.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    caption = Unquote(text.left(comma));
    macro = Unquote(text.mid(comma + 1));
    return true;
}

QByteArray CompressMigratedStream(const QByteArray &rvf)
{
    // Empty input gives empty output, not an archive holding an empty entry.
    if (rvf.isEmpty())
        return {};
    return ZipPackEntry(rvf, QStringLiteral("DummyFileName"));
}

// The order matters: links must be marked before loading, and turned into hyperlinks before the
// leftover end markers are deleted. What the editor held before is replaced.
void MigratePageRegion(Tdm &dm, TMigrationState &state, const QByteArray &rtf, RichViewEdit &e, TPageRegion region)
{
    const bool translated = region == TPageRegion::TranslatedTopic || region == TPageRegion::TranslatedPopup;
    const bool popup = region == TPageRegion::Popup || region == TPageRegion::TranslatedPopup;
    const QString shared = dm.Host().kxIni ? dm.Host().kxIni->DirSharedImages : QString();

    // Links.
    if (!translated) {
        // The link step rewrites its argument in place, so it gets a copy. If it fails, the copy
        // is unchanged and the page still loads, with its old hotspots unconverted.
        QByteArray bytes = rtf;
        MigrateLinksApril05(dm, state, bytes, popup);
        LoadRtfInto(e, bytes);
    } else {
        WriteWorkFile(state.MigrationWorkFile, rtf);
        MigrateLinks(dm, state, popup);
        // Read back even after a failed conversion, because MigrateLinks logs its own errors and
        // does not report them here.
        LoadRtfInto(e, ReadWorkFile(state.MigrationWorkFile));
    }
    MigrateLinksWeJustAdded(dm, state, e);
    CaretToStart(e);

    if (region == TPageRegion::TopicScroll)
        Buttons(e);
    // Buttons leaves the caret wherever its last search ended, and ImageReferences does not rewind
    // by itself.
    CaretToStart(e);

    if (region == TPageRegion::TopicScroll)
        SiMain().LogMessage(QStringLiteral("  Looking for images in Sroll..."));
    ImageReferences(dm, state, e, shared);
    if (!translated)
        BitmapReferences(state, e, shared, region);

    if (region == TPageRegion::TopicScroll)
        SiMain().LogMessage(QStringLiteral("  Scroll ABC - Inserting objects..."));
    else if (region == TPageRegion::TopicNonscroll)
        SiMain().LogMessage(QStringLiteral("  Searching for other obhects..."));
    // In a translated popup an error from Objects goes up to the caller. In the other regions it
    // is caught, so the variables and the final clean-up still run.
    if (region == TPageRegion::TranslatedPopup) {
        Objects(dm, state, e);
    } else {
        try {
            Objects(dm, state, e);
        } catch (const std::exception &ex) {
            if (region == TPageRegion::TopicScroll)
                SiMain().LogMessage(QStringLiteral("  Scroll Insert Objects exception: ") + QString::fromUtf8(ex.what()));
        }
    }

    if (region == TPageRegion::TopicScroll)
        SiMain().LogMessage(QStringLiteral("  Scroll Removing protection for variables..."));
    else if (region == TPageRegion::TopicNonscroll)
        SiMain().LogMessage(QStringLiteral("  Searching for Variables..."));
    Variables(dm, state, e, region);

    if (region == TPageRegion::TopicScroll)
        SiMain().LogMessage(QStringLiteral("  Removing first set of [$END] tags..."));
    else if (region == TPageRegion::TopicNonscroll)
        SiMain().LogMessage(QStringLiteral("  Removing [$END] tags..."));
    CaretToStart(e);
    // End markers remain where MigrateLinks found no underlined text for a hotspot or where stage
    // 2 gave up on a link; they must not show on the finished page.
    while (e.SearchText(QStringLiteral("[$END]"), rvseoDown))
        e.DeleteSelection();
    e.Format();
}

} // namespace qv
