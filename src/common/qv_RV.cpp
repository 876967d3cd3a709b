/*
 * Lends out a rich-text editor that is not meant to be seen. TfrmRV ties the editor to a scroll
 * style sheet and routes its control actions to the free RvScrollControlAction, so hidden
 * documents get the same treatment before saving as visible ones. PlainTextToRVF builds such a
 * form for a single conversion.
 */
#include "common/qv_RV.h"

#include "common/qv_Log.h"

#include <exception>

namespace qv {

void RvScrollControlAction(RVControlAction action, int itemNo, RVControl *control)
{
    (void)itemNo;
    try {
        if (action != rvcaBeforeRVFSave || !BO_IMAGES_OUTSIDE_DATABASE || !control)
            return;
        if (control->ClassName() != QLatin1String("TqvHotImage"))
            return;
        const QVariant picture = control->Property(QStringLiteral("Picture"));
        if (control->HasProperty(QStringLiteral("Picture")) && picture.toByteArray().isEmpty())
            control->SetProperty(QStringLiteral("Picture"), picture);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("rvGenericControlAction"), QString::fromUtf8(e.what()));
    }
}

QByteArray PlainTextToRVF(const QString &text)
{
    // The form is a real widget, so a QApplication must exist. It is destroyed on return, and only
    // the saved bytes outlive it.
    TfrmRV form;
    RichViewEdit &e = *form.RvScroll;
    e.Clear();
    e.LoadText(text, 0, 0);
    e.Format();
    return e.SaveRVF();
}

TfrmRV::TfrmRV(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmRV"));
    // Keeps the form off the screen even if show() is called.
    setAttribute(Qt::WA_DontShowOnScreen);
    RvSScroll = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RvScroll = new RichViewEdit(this);
    RvScroll->setObjectName(QStringLiteral("RvScroll"));
    RvScroll->SetStyle(RvSScroll);
    RvScroll->setReadOnly(false);
    RvScroll->OnControlAction = [this](RVControlAction action, int itemNo, RVControl *control) {
        RvScrollControlAction(action, itemNo, control);
    };
}

void TfrmRV::RvScrollControlAction(RVControlAction action, int itemNo, RVControl *control)
{
    // The qv:: prefix is needed: without it the name finds this member again and the call recurses
    // without end.
    qv::RvScrollControlAction(action, itemNo, control);
}

} // namespace qv
