#include "platform/richtext/formats/RVClipboardReader.h"

#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/richtext/formats/RVNormalize.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/richtext/RVTable.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace qv {

namespace {

// Pictures of a pasted document carry no name: a name the other program gave (its address)
// is no file of the project, and one that happens to match a project file is another picture.
void ForgetPictureNames(std::vector<RVItem> &items)
{
    for (RVItem &item : items) {
        if (item.StyleNo == rvsPicture || item.StyleNo == rvsHotPicture)
            item.Text.clear();
        else if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        ForgetPictureNames(cell->Doc.Items());
    }
}

bool ReadRtf(const QMimeData &source, RVDocument &doc)
{
    for (const QString &format : RVClipboardReader::RtfFormats()) {
        if (!source.hasFormat(format))
            continue;
        const QByteArray rtf = source.data(format);
        // "text/richtext" is also the name of an older mail format; only RTF is read.
        if (!rtf.trimmed().startsWith("{\\rtf"))
            continue;
        try {
            RVRtfReader::LoadRTF(doc, rtf);
        } catch (const std::exception &) {
            continue; // beyond what the reader takes: the next format
        }
        if (!doc.IsEmpty())
            return true;
    }
    return false;
}

// The HTML of a clipboard: some programs put the Windows clipboard's header lines
// ("Version:0.9", "StartHTML:...") before it.
QString ClipboardHtml(const QMimeData &source)
{
    QString html = source.html();
    if (html.startsWith(QLatin1String("Version:")) && html.contains(QLatin1String("StartHTML:"))) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'));
        html = lt < 0 ? QString() : html.mid(lt);
    }
    return html;
}

RVPicture PictureOfSource(const QString &src, const QMimeData &source, bool &clipboardPictureTaken)
{
    const QUrl url(src.trimmed());
    if (url.isLocalFile()) {
        const QFileInfo info(url.toLocalFile());
        // A regular file only: a device or pipe would never end.
        if (info.isFile() && info.size() <= RVClipboardReader::kMaxPictureFile) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly)) {
                RVPicture pic = RVPicture::FromData(file.readAll());
                if (!pic.Image().isNull())
                    return pic;
            }
        }
        return {};
    }
    if (!clipboardPictureTaken && source.hasImage()) {
        const QImage img = qvariant_cast<QImage>(source.imageData());
        if (!img.isNull()) {
            clipboardPictureTaken = true;
            return RVPicture::FromImage(img, "png");
        }
    }
    return {};
}

bool ReadHtml(const QMimeData &source, RVDocument &doc)
{
    if (!source.hasHtml())
        return false;
    const QString html = ClipboardHtml(source);
    if (html.trimmed().isEmpty())
        return false;
    RVHtmlReadOptions options;
    // Text the HTML gives no font of its own looks like the page's normal text.
    if (!doc.Style().TextStyles.IsEmpty()) {
        const RVTextStyle &normal = doc.Style().TextStyles[0];
        options.DefaultFontName = normal.FontName;
        options.DefaultFontSize = normal.Size;
        options.DefaultColor = normal.Color;
    }
    bool clipboardPictureTaken = false;
    options.OnImageRequired = [&](const QString &src, int, int) { return PictureOfSource(src, source, clipboardPictureTaken); };
    try {
        // Qt has decoded the clipboard's bytes already; the mark tells the reader so.
        RVHtmlReader::LoadHTML(doc, QByteArray("\xEF\xBB\xBF") + html.toUtf8(), options);
    } catch (const std::exception &) {
        return false;
    }
    RVNormalize(doc);
    return !doc.IsEmpty();
}

} // namespace

const QStringList &RVClipboardReader::RtfFormats()
{
    static const QStringList formats{QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                     QStringLiteral("text/richtext")};
    return formats;
}

QString RVClipboardReader::HtmlFormat() { return QStringLiteral("text/html"); }

RVPasteFormat RVClipboardReader::Read(const QMimeData &source, RVDocument &doc)
{
    RVPasteFormat read = RVPasteFormat::None;
    if (ReadRtf(source, doc)) {
        read = RVPasteFormat::Rtf;
    } else {
        doc.Clear(); // what a damaged RTF left
        if (ReadHtml(source, doc))
            read = RVPasteFormat::Html;
        else
            doc.Clear();
    }
    ForgetPictureNames(doc.Items());
    return read;
}

void RVClipboardReader::Install()
{
    RVForeignPasteReader reader;
    reader.Formats = RtfFormats();
    reader.Formats << HtmlFormat();
    reader.Read = &RVClipboardReader::Read;
    RichViewEdit::SetForeignPasteReader(std::move(reader));
}

} // namespace qv
