/*
 * Centres a form on its owner, or on the main window without one; when that window is missing or
 * hidden, the primary screen serves instead.
 */
#include "common/qv_FormParts.h"

#include "platform/forms/Dialogs.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv {

void CentreOnMainWindow(QWidget *form, QWidget *owner)
{
    QWidget *ref = owner ? owner : MainWindow();
    QRect area;
    if (ref && ref->isVisible())
        area = ref->frameGeometry();
    else if (const QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    else
        return;
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
}

} // namespace qv
