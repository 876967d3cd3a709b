/*
 * Builds a condition marker and draws it as a panel with an arrow, a label and a small picture on
 * top. The constructor only gives starting geometry and a placeholder label.
 */
#include "editor/Condition.h"

#include <QPainter>

namespace qv {

TCondition::TCondition() : TPanelControl(QStringLiteral("TCondition"))
{
    Arrow.Shape = TjvXShape::stFatArrowRight;
    Arrow.Height = 18;
    Arrow.byUser = true;
    ElLabel.Left = 18;
    ElLabel.Top = 2;
    ElLabel.Caption = QStringLiteral("Test");
    // Taken after the label's caption and left edge are set, so the arrow ends 10 past the label.
    Arrow.Width = ElLabel.Width() + ElLabel.Left + 10;
    SetCaption(QString());
    SetColor(kClWhite);
    SetBevelOuter(QStringLiteral("bvNone"));
    SetHeight(18);
    SetWidth(Arrow.Width);
    imgInclude.Left = 3;
    imgInclude.Top = 3;
    imgInclude.AutoSize = false;
    imgInclude.Transparent = true;
    imgInclude.Width = 13;
    imgInclude.Height = 13;
}

void TCondition::Paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.translate(rect.topLeft());
    // An unsized control would divide by zero, so it is drawn unscaled.
    if (Width() > 0 && Height() > 0)
        painter.scale(rect.width() / Width(), rect.height() / Height());
    PaintPanel(painter, false);
    Arrow.Paint(painter);
    ElLabel.Paint(painter);
    imgInclude.Paint(painter);
    painter.restore();
}

} // namespace qv
