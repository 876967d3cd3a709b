#include "FuzzTarget.h"
#include "FuzzPaste.h"

#include "platform/richtext/formats/RVHtmlReader.h"

QV_FUZZ_TARGET(html)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::RVDocument doc;
    try {
        qv::RVHtmlReader::LoadHTML(doc, bytes);
    } catch (const std::exception &) {
    }
    // The same bytes on the clipboard as a browser offers them.
    qv::fuzz::PasteIntoPage(QStringLiteral("text/html"), bytes);
}
