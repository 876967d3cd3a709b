/*
 * Gives page objects a panel's stored properties and draws them. The constructor declares each
 * property with its default, and the accessors and PaintPanel read the same properties by name.
 * Paint maps the panel's own pixel size onto the target rectangle, then lets PaintPanel draw in
 * panel coordinates.
 */
#include "editor/qv_PanelControl.h"

#include "editor/qv_MarkerParts.h"

#include <QPainter>

namespace qv {

TPanelControl::TPanelControl(const QString &className) : RVControl(className)
{
    DeclareProperty(QStringLiteral("Caption"), QString());
    DeclareProperty(QStringLiteral("Hint"), QString());
    DeclareProperty(QStringLiteral("Color"), kClBtnFace);
    DeclareProperty(QStringLiteral("Width"), qlonglong(185));
    DeclareProperty(QStringLiteral("Height"), qlonglong(41));
    DeclareProperty(QStringLiteral("BevelInner"), QStringLiteral("bvNone"));
    DeclareProperty(QStringLiteral("BevelOuter"), QStringLiteral("bvRaised"));
}

void TPanelControl::PaintPanel(QPainter &p, bool withCaption) const
{
    const QRect r(0, 0, Width(), Height());
    p.fillRect(r, ColorOfNumber(Color()));
    auto bevel = [&](const QString &kind, int inset) {
        if (kind == QLatin1String("bvNone"))
            return;
        // Any kind other than "bvNone" and "bvRaised" is drawn sunken, with the light and dark
        // edges swapped.
        const bool raised = kind == QLatin1String("bvRaised");
        const QRect b = r.adjusted(inset, inset, -1 - inset, -1 - inset);
        p.setPen(raised ? Qt::white : Qt::gray);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(raised ? Qt::gray : Qt::white);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    };
    bevel(StringProp(QStringLiteral("BevelOuter")), 0);
    bevel(StringProp(QStringLiteral("BevelInner")), 1);
    if (withCaption && !Caption().isEmpty()) {
        // The constructor declares no font colour, so the property may be missing, and the caption
        // is then black.
        const QVariant fc = Property(QStringLiteral("Font.Color"));
        p.setPen(fc.isValid() ? ColorOfNumber(fc.toLongLong()) : QColor(Qt::black));
        p.setFont(TElLabelPart::MarkerFont());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, Caption());
    }
}

void TPanelControl::Paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    // The origin moves before scaling, so the offset itself is not scaled. A panel 185 wide in a
    // rectangle 370 wide is drawn at twice its width; a zero size skips the division.
    painter.translate(rect.topLeft());
    if (Width() > 0 && Height() > 0)
        painter.scale(rect.width() / Width(), rect.height() / Height());
    PaintPanel(painter, true);
    painter.restore();
}

} // namespace qv
