#include "pages/qv_PageCommandLinks.h"
#include "data/qv_dm.h"

namespace qv {

int TPageCommandLinks::DeleteAllLinks(const QString &contextString)
{
    if (!dm || contextString.isEmpty())
        return 0;
    return dm->db.Execute(QStringLiteral("DELETE FROM Links WHERE LinkToCS = :C"), {{QStringLiteral("C"), contextString}});
}

} // namespace qv
