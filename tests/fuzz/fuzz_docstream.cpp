#include "FuzzTarget.h"

#include "platform/richtext/RVStream.h"

QV_FUZZ_TARGET(docstream)
{
    // Whatever loads must save again: a document the model accepts is one it can store.
    qv::RVDocument doc;
    qv::RVStream::LoadRVF(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), doc);
    qv::RVDocument again;
    qv::RVStream::LoadRVF(qv::RVStream::SaveRVF(doc), again);
}
