#include "pages/qv_PageLinks.h"

namespace qv {

void TPageEditorLink::PreSaverControlAction(RVControlAction action, int, RVControl *control)
{
    if (action != rvcaBeforeRVFSave || !control || control->ClassName() != QLatin1String("TqvHotImage"))
        return;
    // The stored control keeps its image file name; the picture comes from the file again.
    if (control->HasProperty(QStringLiteral("Picture")))
        control->SetProperty(QStringLiteral("Picture"), QByteArray());
}

} // namespace qv
