/*
 * Turns colour numbers into Qt colours and draws a marker's arrow, label and picture at the
 * positions their fields hold. The label also measures itself, and the code that dresses a marker
 * sizes the arrow from that width. Each Paint that changes the painter saves and restores it, so
 * the parts can be drawn one after another in any order without passing on pens or fonts.
 */
#include "editor/qv_MarkerParts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace qv {

QColor ColorOfNumber(qlonglong color)
{
    // Any bit in the top byte counts as a system colour, so 0x8000000F ends here and its low bytes
    // are not read as a colour.
    if (color & 0xFF000000)
        return QColor(240, 240, 240); // a system colour (the button face)
    // Red sits in the lowest byte: 0x800000 gives red 0, green 0, blue 128.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void TjvXShape::Paint(QPainter &p) const
{
    const QRectF r(Left, Top, Width, Height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(ColorOfNumber(BrushColor));
    if (Shape == stRectangle) {
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.restore();
        return;
    }
    // A fat arrow: a shaft of half the height and a head of the full height.
    const double head = qMin(r.height() * 0.6, r.width() / 2), top = r.top() + r.height() / 4,
                 bottom = r.bottom() - r.height() / 4;
    // An arrow of 100 by 18 has a head 10.8 long and a shaft from 4.5 to 13.5 below its top. In a
    // narrow shape the head is held to half the width.
    QPainterPath path;
    if (Shape == stFatArrowRight) {
        const double x = r.right() - head;
        path.moveTo(r.left() + 0.5, top);
        path.lineTo(x, top);
        path.lineTo(x, r.top() + 0.5);
        path.lineTo(r.right() - 0.5, r.center().y());
        path.lineTo(x, r.bottom() - 0.5);
        path.lineTo(x, bottom);
        path.lineTo(r.left() + 0.5, bottom);
    } else {
        const double x = r.left() + head;
        path.moveTo(r.right() - 0.5, top);
        path.lineTo(x, top);
        path.lineTo(x, r.top() + 0.5);
        path.lineTo(r.left() + 0.5, r.center().y());
        path.lineTo(x, r.bottom() - 0.5);
        path.lineTo(x, bottom);
        path.lineTo(r.right() - 0.5, bottom);
    }
    path.closeSubpath();
    p.drawPath(path);
    p.restore();
}

QFont TElLabelPart::MarkerFont()
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    return f;
}

// Measured anew on each call with the font Paint uses, so Caption must be set before the width is
// read.
int TElLabelPart::Width() const { return QFontMetrics(MarkerFont()).horizontalAdvance(Caption); }
int TElLabelPart::Height() const { return QFontMetrics(MarkerFont()).height(); }

void TElLabelPart::Paint(QPainter &p) const
{
    p.save();
    p.setFont(MarkerFont());
    const QRect r(Left, Top, Width(), Height());
    if (!Transparent)
        p.fillRect(r, Qt::white);
    p.setPen(ColorOfNumber(FontColor));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, Caption);
    p.restore();
}

void TImagePart::Paint(QPainter &p) const
{
    if (Picture.isNull())
        return;
    // The picture is stretched to Width by Height, whatever its own proportions.
    p.drawImage(QRect(Left, Top, Width, Height), Picture);
}

} // namespace qv
