#include "FuzzTarget.h"

#include "platform/database/JetSql.h"

QV_FUZZ_TARGET(sql)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::jetsql::Tokenize(sql);
    qv::jetsql::ParameterNames(sql);
    qv::jetsql::Translate(sql);
}
