#include "FuzzTarget.h"

#include "platform/richtext/RVXml.h"

QV_FUZZ_TARGET(xmldoc)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    // The plain reader answers as Qt's reader does: the same document or the same error.
    qv::RVXmlReadOptions qtOnly;
    qtOnly.PlainReader = false;
    QByteArray qtRvf;
    QByteArray qtError;
    try {
        qv::RVDocument viaQt;
        qv::RVXml::ReadXml(xml, viaQt, qtOnly);
        qtRvf = qv::RVStream::SaveRVF(viaQt);
    } catch (const std::exception &e) {
        qtError = e.what();
    }
    qv::RVDocument doc;
    try {
        qv::RVXml::ReadXml(xml, doc);
    } catch (const std::exception &e) {
        if (qtError.isNull() || qtError != e.what())
            __builtin_trap();
        throw;
    }
    // Whatever reads must write and read again to the same stream: the XML form is exact.
    const QByteArray rvf = qv::RVStream::SaveRVF(doc);
    if (!qtError.isNull() || rvf != qtRvf)
        __builtin_trap();
    qv::RVDocument again;
    qv::RVXml::ReadXml(qv::RVXml::WriteXml(doc), again);
    if (qv::RVStream::SaveRVF(again) != rvf)
        __builtin_trap();
}
