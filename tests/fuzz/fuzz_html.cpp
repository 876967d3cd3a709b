#include "FuzzTarget.h"

#include "platform/richtext/formats/RVHtmlReader.h"

QV_FUZZ_TARGET(html)
{
    qv::RVDocument doc;
    qv::RVHtmlReader::LoadHTML(doc, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}
