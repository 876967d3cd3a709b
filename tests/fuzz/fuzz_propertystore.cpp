#include "FuzzTarget.h"

#include "data/qv_PropertyStore.h"

QV_FUZZ_TARGET(propertystore)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::TPropertyStore utf16;
    utf16.LoadFromUtf16(bytes);
    qv::TPropertyStore ansi;
    ansi.LoadFromCodePage(bytes, 1252);
}
