/*
 * Turns the HTML pages of a help project, or of an unpacked compiled file, into rich text
 * documents and gathers their pictures in the images folder. ReadPage decodes a page, rewrites its
 * popup links and ids, splits off a nonscrolling region where the page has one, and passes each
 * region to ConvertHtml. The HTML reader calls back into ImageRequired for pictures, which relies
 * on the ImportSourceFile and m_basePath that ReadPage set, so pages are read one at a time.
 * LoadScrollRegion then puts the result into an editor. Pictures that fail to copy are collected
 * on the way and summed up by ProblemsToTell.
 */
#include "import/qv_ImportHtmlHelpPages.h"

#include "common/qv_generic.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVNormalize.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace qv {

namespace {

// Lower case with the dot, because CopyAllImagesNow looks for them in the lower-cased path.
const QStringList kPictureExtensions = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".gif"),
                                        QStringLiteral(".bmp"), QStringLiteral(".png")};

bool OwnPageOfHelpFile(const QByteArray &html)
{
    // The quote in the pattern means that the attribute value has to begin with the name; the test
    // is on the raw bytes and minds case.
    return html.contains("content=\"Quorvane") || html.contains("content=\"Wrenfold");
}

} // namespace

// Makes a plain link of a scripted popup: href="javascript:DisplayHtmlPopup('help.chm::/a.htm')"
// becomes href="a.htm". The part up to ::/ is optional and dropped, and the quotes around the
// attribute are kept.
QString PopupCallsAsPageLinks(const QString &html)
{
    static const QRegularExpression call(QStringLiteral("(href\\s*=\\s*[\"'])\\s*javascript:\\s*DisplayHtmlPopup\\(\\s*'(?:[^']*::/)?([^']+)'[^\"']*([\"'])"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.replace(call, QStringLiteral("\\1\\2\\3"));
    return out;
}

// Adds a named anchor for each wanted id found in the page. Ids are compared with their case, and
// an id that is not in the page is passed over silently.
QString NamedAnchorsForIds(const QString &html, const QStringList &anchors)
{
    if (anchors.isEmpty())
        return html;
    const QSet<QString> wanted(anchors.begin(), anchors.end());
    // Group 1 is the tag name; the id is in group 2, 3 or 4, depending on double quotes, single
    // quotes or none. White space is required before id, so an attribute such as data-id does not
    // match.
    static const QRegularExpression startTag(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)\\b[^>]*?\\sid\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A block that holds its text in blocks of its own gets the anchor in the first of them:
    // text of its own there would be a paragraph more.
    static const QRegularExpression textBlock(QStringLiteral("<(?:h[1-6]|p|dt|dd|li|td|th|pre|caption)\\b[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> containers{QStringLiteral("section"), QStringLiteral("div"), QStringLiteral("article"),
                                          QStringLiteral("body"), QStringLiteral("dl"), QStringLiteral("table"),
                                          QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("tbody"),
                                          QStringLiteral("tr"), QStringLiteral("main"), QStringLiteral("nav")};
    QList<QPair<qsizetype, QString>> inserts;
    QSet<QString> done;
    for (auto it = startTag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString id = m.captured(2);
        if (id.isEmpty())
            id = m.captured(3);
        if (id.isEmpty())
            id = m.captured(4);
        // Only the first element with a given id counts, so a duplicate id yields no second
        // anchor.
        if (!wanted.contains(id) || done.contains(id))
            continue;
        done.insert(id);
        qsizetype at = m.capturedEnd();
        // For a div followed by an h2, the anchor goes right behind the h2's start tag. With no
        // text block after it, the anchor stays behind the container's own tag.
        if (containers.contains(m.captured(1).toLower())) {
            const QRegularExpressionMatch inner = textBlock.match(html, at);
            if (inner.hasMatch())
                at = inner.capturedEnd();
        }
        inserts.append({at, QStringLiteral("<a name=\"") + id + QStringLiteral("\"></a>")});
    }
    if (inserts.isEmpty())
        return html;
    // Moving an anchor into an inner block can put it past one found later: a div's anchor may
    // land at 30 while a span inside it has 20. The copying below only moves forward, so it needs
    // rising positions; equal ones are fine.
    std::sort(inserts.begin(), inserts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString out;
    // An estimate: the anchor's fixed text is 15 characters, which leaves 17 for the id. Longer
    // ids only cost a reallocation.
    out.reserve(html.size() + inserts.size() * 32);
    qsizetype from = 0;
    for (const auto &[at, text] : std::as_const(inserts)) {
        out += QStringView(html).mid(from, at - from);
        out += text;
        from = at;
    }
    out += QStringView(html).mid(from);
    return out;
}

// Returns the path of the picture in the images folder, or an empty string when the copy fails. A
// file with the same content is reused; a different one under the same name gets a number:
// logo.png, then logo1.png, then logo2.png.
QString CopyPictureIntoImages(const QString &file, const QString &imagesFolder, QString *error)
{
    QDir().mkpath(imagesFolder);
    const QString name = QFileInfo(file).fileName().toLower();
    const QFileInfo info(name);
    const QString stem = info.completeBaseName(), ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 0;; ++n) {
        const QString candidate = n == 0 ? name : stem + QString::number(n) + ext;
        // Looked up without regard to case, so that names differing only in case count as the same
        // and cannot overwrite each other where the file system ignores case.
        const auto taken = FindFileNoCase(imagesFolder, candidate);
        if (!taken) {
            const QString target = QDir(imagesFolder).filePath(candidate);
            return CopyFileChecked(file, target, error) ? target : QString();
        }
        // The first test covers a source that already is the file in the images folder, and spares
        // comparing its bytes with themselves.
        if (QFileInfo(*taken).canonicalFilePath() == QFileInfo(file).canonicalFilePath() || SameFileBytes(file, *taken))
            return *taken;
    }
}

THtmlHelpPageImport::THtmlHelpPageImport(const THtmlHelpSource &source, QString imagesFolder, QStringList &importedImages)
    : m_source(source), m_images(std::move(imagesFolder)), m_imported(importedImages)
{
}

QString THtmlHelpPageImport::BaseFolder() const
{
    // Callers add their own slash, so trailing ones are cut; a lone "/" is kept because it is the
    // root.
    QString base = m_source.Compiled() ? m_source.Unpacked() : QFileInfo(m_source.HhpFile).absolutePath();
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Copies the listed pictures whether or not a page shows them. Unlike CopyPictureIntoImages, it
// leaves a name that is already taken alone and adds no numbered copy. A failed copy is noted and
// the loop goes on; an exception ends the loop but not the import.
void THtmlHelpPageImport::CopyAllImagesNow()
{
    LogMessage(QStringLiteral("CopyAllImagesNow"));
    try {
        for (const QString &line : m_source.DecompiledFiles) {
            const QString lower = line.toLower();
            if (Status)
                Status(QStringLiteral("Copying: ") + lower + QStringLiteral("..."));
            // The shortest extension looked for has four characters, so a shorter line cannot
            // match.
            if (lower.size() <= 3)
                continue;
            bool picture = false;
            for (const QString &ext : kPictureExtensions)
                picture = picture || lower.contains(ext);
            if (!picture || !QFileInfo(line).isFile())
                continue;
            const QString name = QFileInfo(line).fileName().toLower();
            if (!FindFileNoCase(m_images, name)) {
                QDir().mkpath(m_images);
                QString error;
                if (!CopyFileChecked(line, QDir(m_images).filePath(name), &error))
                    PictureNotCopied(name, error);
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("CopyAllImagesNow exception: ") + QString::fromUtf8(e.what()));
    }
}

void THtmlHelpPageImport::PictureNotCopied(const QString &name, const QString &error)
{
    LogMessage(QStringLiteral("A picture could not be copied into %1: %2").arg(m_images, error));
    // An empty list marks the first failure, so this has to come before the name is added.
    if (m_picturesNotCopied.isEmpty())
        m_firstPictureError = error;
    // Each name is listed once, so a picture missing on five pages counts as one in the message.
    if (!m_picturesNotCopied.contains(name))
        m_picturesNotCopied << name;
}

QStringList THtmlHelpPageImport::ProblemsToTell() const
{
    // Works on a copy: Problems stays as it is, and asking twice does not double the summary line.
    QStringList told = Problems;
    // One line for them all: a full disk refuses every picture after the first.
    if (!m_picturesNotCopied.isEmpty())
        told << QStringLiteral("%1 picture(s) could not be copied into %2, so the pages show them missing. The first: %3")
                    .arg(m_picturesNotCopied.size())
                    .arg(m_images, m_firstPictureError);
    return told;
}

// A given file name wins. Otherwise the first source file whose name without its last extension
// equals the context string is taken, ignoring case: "intro" finds Intro.htm. Empty when there is
// none.
QString THtmlHelpPageImport::PageFile(const QString &filename, const QString &contextString) const
{
    if (!filename.isEmpty())
        return filename;
    for (const QString &file : m_source.Files)
        if (!file.isEmpty() && QFileInfo(file).completeBaseName().compare(contextString, Qt::CaseInsensitive) == 0)
            return file;
    return QString();
}

// The result may name a file that does not exist, when no lookup succeeds; ReadPage then returns a
// page with Exists false.
QString THtmlHelpPageImport::ResolvePageFile(const QString &file) const
{
    const QString path = ForwardSlashes(file);
    if (QFileInfo(path).isFile())
        return path;
    // A bare name is looked for in the base folder, and the path is built there even without a
    // match.
    if (!path.contains(QLatin1Char('/'))) {
        if (const auto found = FindFileNoCase(BaseFolder(), path))
            return *found;
        return BaseFolder() + QLatin1Char('/') + path;
    }
    // Links written in another case than the file's.
    const QFileInfo info(path);
    if (const auto found = FindFileNoCase(info.absolutePath(), info.fileName()))
        return *found;
    return path;
}

RVPicture THtmlHelpPageImport::Placeholder(int width, int height)
{
    // An unknown size, zero or less, becomes 23 pixels, so the image is never empty.
    QImage image(width > 0 ? width : 23, height > 0 ? height : 23, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::red);
    // drawRect's outline covers one pixel more than the width and height given, so 22 fills a 23
    // pixel image to its edge.
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    p.drawText(QRect(2, 2, image.width() - 2, image.height() - 2), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("?!"));
    p.end();
    return RVPicture::FromImage(image, "bmp");
}

// The reader's request for one picture. Whatever goes wrong, it answers with a placeholder of the
// requested size and lets no exception out, so one bad picture does not stop the page.
RVPicture THtmlHelpPageImport::ImageRequired(const QString &src, int width, int height)
{
    try {
        QString path = ForwardSlashes(src);
        // A colon means a drive or a scheme; such paths and those from the root are not put under
        // the page's folder.
        const bool absolute = path.contains(QLatin1Char(':')) || path.startsWith(QLatin1Char('/'));
        if (!absolute) {
            if (path.startsWith(QStringLiteral("./")))
                path = path.mid(2);
            path = m_basePath + QLatin1Char('/') + path;
        }
        // Has to come before the folder test below: C:/u/../x.png begins with C:/u/ as text, but
        // cleaned it is C:/x.png and is refused.
        path = QDir::cleanPath(path);
        // A compiled file's pages name only what was unpacked from it: a drive, a path from the
        // root or ".." that leads out would copy a file of this machine into the project.
        if (m_source.Compiled()) {
            const QString unpack = QDir::cleanPath(m_source.Unpacked());
            // The slash belongs to the comparison: with C:/u as the unpack folder, C:/u2/a.png
            // must not pass as lying inside it.
            if (src.contains(QLatin1Char(':')) || !path.startsWith(unpack + QLatin1Char('/'))) {
                LogMessage(QStringLiteral("ImageRequired2 refused, outside the unpacked files: ") + src);
                return Placeholder(width, height);
            }
        }
        // Two more tries: the same folder with another case, then the bare file name beside the
        // page. The second finds img/a.png when the picture lies next to the page itself.
        if (!QFileInfo(path).isFile()) {
            const QFileInfo info(path);
            if (const auto found = FindFileNoCase(info.absolutePath(), info.fileName()))
                path = *found;
            else if (const auto beside = FindFileNoCase(QFileInfo(ImportSourceFile).absolutePath(), info.fileName()))
                path = *beside;
        }
        if (!QFileInfo(path).isFile())
            return Placeholder(width, height);
        QString error;
        const QString destination = CopyPictureIntoImages(path, m_images, &error);
        if (destination.isEmpty()) {
            if (!error.isEmpty())
                PictureNotCopied(QFileInfo(path).fileName().toLower(), error);
            return Placeholder(width, height);
        }
        // Listed on every request, even when an existing copy was reused, because ConvertHtml
        // takes the last entry for the background picture.
        m_imported << destination;
        LogMessage(QStringLiteral("ImageRequired2=") + destination);
        QFile f(destination);
        if (!f.open(QIODevice::ReadOnly))
            return Placeholder(width, height);
        RVPicture picture = RVPicture::FromData(f.readAll());
        // Data that cannot be decoded shows as a placeholder, though its copy stays in the folder
        // and in the list.
        if (picture.Image().isNull())
            return Placeholder(width, height);
        picture.Width = width;
        picture.Height = height;
        return picture;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ImageRequired2 exception: ") + QString::fromUtf8(e.what()));
        return Placeholder(width, height);
    }
}

// Converts one region and returns it as RVF bytes; the document itself goes to the caller too when
// converted is given. Up to two empty text items at the front are dropped, but the document's only
// item is kept.
QByteArray THtmlHelpPageImport::ConvertHtml(const QString &html, RVDocument *converted)
{
    RVDocument doc;
    RVHtmlReadOptions options;
    options.BasePath = m_basePath;
    options.DefaultFontName = QStringLiteral("Verdana");
    options.DefaultFontSize = 10;
    options.OnImageRequired = [this](const QString &src, int w, int h) { return ImageRequired(src, w, h); };
    // Cleared for each region, so a background found in an earlier one cannot carry over.
    m_background.clear();
    options.OnBackgroundPicture = [this](const QString &, const RVPicture &) {
        // The request just made resolved it: its copy is the last picture listed.
        if (!m_imported.isEmpty())
            m_background = m_imported.last();
    };
    // The text is re-encoded here, so a charset named in the page no longer describes the bytes;
    // the byte order mark in front marks them as UTF-8.
    RVHtmlReader::LoadHTML(doc, QByteArray("\xEF\xBB\xBF") + html.toUtf8(), options);
    RVNormalize(doc);
    // An empty first text item of the conversion is no part of the page.
    for (int i = 0; i < 2; ++i)
        if (doc.ItemCount() > 1 && doc.Items().front().IsText() && doc.Items().front().Text.isEmpty())
            doc.DeleteItems(0, 1);
    // Saved before the move below, which leaves doc without its content.
    QByteArray rvf = RVStream::SaveRVF(doc);
    if (converted)
        *converted = std::move(doc);
    return rvf;
}

// Returns true only if the RVF loaded directly. False covers both the detour through the temporary
// file and an editor left empty, and on those routes the two alignment markers are not adjusted.
bool THtmlHelpPageImport::LoadScrollRegion(RichViewEdit &editor, const THtmlHelpPage &page, const QString &file,
                                           const QString &tempFolder)
{
    try {
        editor.Clear(); // an empty page, whose format the load below makes anew
        // A page that could not be read has no RVF, and the editor then simply stays empty.
        if (!page.Scroll.isEmpty())
            editor.LoadRVF(page.Scroll);
        editor.Format();
        editor.SetModified(true);
        AdjustImportedAlignment(editor, QStringLiteral("[$#ALC]"));
        AdjustImportedAlignment(editor, QStringLiteral("[$#ALR]"));
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Exception formatting file: ") + file + QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
    // The conversion written out as a document file and read back from there.
    try {
        editor.Clear();
        QDir().mkpath(tempFolder);
        const QString temp = QDir(tempFolder).filePath(QStringLiteral("~temp.rv"));
        // A work file read back at once: checked (a full disk would give a cut page), not synced.
        WriteFileBytesOrThrow(temp, RVStream::SaveRVF(page.ScrollDocument), FileSync::Intermediate);
        QFile in(temp);
        if (!in.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read ") + temp);
        editor.LoadRVF(in.readAll());
        editor.Format();
        editor.SetModified(true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("~temp.rv exception: ") + QString::fromUtf8(e.what()));
        // The failed load may have left part of a page, so the editor is emptied again and
        // formatted.
        editor.Clear();
        editor.Format();
    }
    return false;
}

bool THtmlHelpPageImport::Contains(const QString &file) const { return FileLiesInside(BaseFolder(), file); }

// Reads one page file into its regions. A file that cannot be opened gives a page with Exists
// false and a log entry, not an exception.
THtmlHelpPage THtmlHelpPageImport::ReadPage(const QString &file, const QStringList &anchors)
{
    THtmlHelpPage page;
    // Set before the conversion because ImageRequired searches this file's folder as its last
    // resort.
    ImportSourceFile = file;
    if (Status)
        Status(QStringLiteral("Importing: ") + QFileInfo(file).fileName());
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        LogMessage(QStringLiteral("WARNING: File not found: ") + file);
        return page;
    }
    page.Exists = true;
    const QByteArray bytes = f.readAll();
    // The list starts anew here, so after the call it holds only this page's pictures.
    m_imported.clear();
    m_basePath = QFileInfo(file).absolutePath();
    Lists.Bookmarks.clear();
    // Decoding comes first, as both rewrites work on text. They run before the page is split, so
    // that links and ids in either region are covered.
    QString text = NamedAnchorsForIds(PopupCallsAsPageLinks(DecodeSitemapText(bytes)), anchors), nonscroll;
    BO_IMPORT_OWN_PAGE = OwnPageOfHelpFile(bytes);
    if (BO_IMPORT_OWN_PAGE) {
        // Starts as the whole page, so the text survives if the extraction leaves it untouched.
        QString scroll = text;
        ExtractQVNonscrollRegion(text, scroll, nonscroll);
        text = scroll;
        if (!nonscroll.isEmpty())
            nonscroll = ProcessImportedRawHtml(nonscroll, Lists);
    }
    text = ProcessImportedRawHtml(text, Lists);
    // Tested on the HTML of the scrolling region, so tags alone already count as text.
    page.HasText = !text.trimmed().isEmpty();
    page.Scroll = ConvertHtml(text, &page.ScrollDocument);
    page.Background = m_background;
    if (!nonscroll.isEmpty()) {
        page.HasNonscroll = true;
        // This run clears m_background first, so a region without a background picture leaves the
        // page with none.
        page.Nonscroll = ConvertHtml(nonscroll);
        // The region read last decides the page's background.
        page.Background = m_background;
    }
    return page;
}

} // namespace qv
