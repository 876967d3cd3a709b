#include "FuzzTarget.h"
#include "FuzzPaste.h"

#include "platform/richtext/formats/RVRtfReader.h"

QV_FUZZ_TARGET(rtf)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::RVDocument doc;
    std::vector<qv::RVRtfFootnote> notes;
    try {
        qv::RVRtfReader::LoadRTF(doc, bytes, {}, &notes);
    } catch (const std::exception &) {
    }
    // The same bytes on the clipboard as a word processor offers them.
    qv::fuzz::PasteIntoPage(QStringLiteral("text/rtf"), bytes);
}
