#include "FuzzTarget.h"

#include "common/qv_UITexts.h"

QV_FUZZ_TARGET(uitexts)
{
    QStringList list;
    qv::ReadUITextTable(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), list);
}
