#pragma once
// What other programs put on the clipboard, read for the editor's paste: RTF (word
// processors, under "text/rtf", "application/rtf" or "text/richtext") before HTML (browsers,
// "text/html"). The editor takes its own format before these and a picture or plain text
// after them. Pictures of HTML come from data: URLs, from file: URLs naming a picture file
// of this machine, or, for any other address, from the picture the clipboard carries beside
// the HTML (a browser copying a picture offers both); one without any keeps its place empty.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RichViewEdit.h"

#include <QStringList>

class QMimeData;

namespace qv {

class RVClipboardReader {
public:
    // A picture file named by a file: URL larger than this is not read.
    static constexpr qsizetype kMaxPictureFile = 64 * 1024 * 1024;
    static const QStringList &RtfFormats();
    static QString HtmlFormat();
    // Fills doc (its sheet gets the styles) from the first of the RTF and HTML formats that
    // gives any item; None when neither is offered or readable.
    static RVPasteFormat Read(const QMimeData &source, RVDocument &doc);
    // Makes every editor's paste take RTF and HTML.
    static void Install();
};

} // namespace qv
