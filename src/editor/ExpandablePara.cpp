/*
 * Builds the marker of an expandable paragraph and draws it as a panel, then an arrow, then the
 * label over both. The begin or end role is not stored separately but read from the hint.
 */
#include "editor/ExpandablePara.h"

#include "common/qv_UITexts.h"

#include <QPainter>

namespace qv {

TExpandablePara::TExpandablePara() : TPanelControl(QStringLiteral("TExpandablePara"))
{
    Arrow.Shape = TjvXShape::stFatArrowRight;
    Arrow.Height = 18;
    Arrow.byUser = true;
    ElLabel.Left = 2;
    ElLabel.Top = 2;
    ElLabel.Caption = QStringLiteral("Test");
    // Depends on the caption set just above; the label starts at 2, leaving 8 of arrow after it.
    Arrow.Width = ElLabel.Width() + 10;
    SetCaption(QString());
    SetColor(kClWhite);
    SetBevelOuter(QStringLiteral("bvNone"));
    SetHeight(18);
    SetWidth(Arrow.Width);
}

bool TExpandablePara::IsStart() const { return IsBeginCaption(Hint()); }

void TExpandablePara::Paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.translate(rect.topLeft());
    // Maps the control's own size onto the target rectangle, and skips the division when either
    // side is 0.
    if (Width() > 0 && Height() > 0)
        painter.scale(rect.width() / Width(), rect.height() / Height());
    PaintPanel(painter, false);
    Arrow.Paint(painter);
    ElLabel.Paint(painter);
    painter.restore();
}

} // namespace qv
