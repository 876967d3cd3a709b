#include "FuzzTarget.h"

#include "platform/richtext/formats/RVRtfReader.h"

QV_FUZZ_TARGET(rtf)
{
    qv::RVDocument doc;
    std::vector<qv::RVRtfFootnote> notes;
    qv::RVRtfReader::LoadRTF(doc, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), {}, &notes);
}
