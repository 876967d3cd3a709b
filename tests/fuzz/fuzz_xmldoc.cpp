#include "FuzzTarget.h"

#include "platform/richtext/RVXml.h"

QV_FUZZ_TARGET(xmldoc)
{
    // Whatever reads must write and read again to the same stream: the XML form is exact.
    qv::RVDocument doc;
    qv::RVXml::ReadXml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), doc);
    const QByteArray rvf = qv::RVStream::SaveRVF(doc);
    qv::RVDocument again;
    qv::RVXml::ReadXml(qv::RVXml::WriteXml(doc), again);
    if (qv::RVStream::SaveRVF(again) != rvf)
        __builtin_trap();
}
