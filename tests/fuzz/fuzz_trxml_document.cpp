#include "FuzzTarget.h"

#include "platform/richtext/RVStream.h"
#include "translation/qv_TrXmlFiles.h"

// A translation XML document file (root "topic", one page document per child) as the import
// reads it; every document read must write and read back as the stream format.
QV_FUZZ_TARGET(trxml_document)
{
    const qv::TTrXmlDocumentFile file =
        qv::TTrXmlDocumentFile::Read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!file.IsOurs())
        return;
    file.Attribute(QStringLiteral("project"));
    file.Attribute(QStringLiteral("language"));
    for (const qv::TTrXmlChildIn &child : file.Children) {
        if (!child.HasDocument)
            continue;
        qv::RVDocument again;
        qv::RVStream::LoadRVF(qv::RVStream::SaveRVF(child.Doc), again);
    }
}
