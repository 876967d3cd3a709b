/*
 * Implements the image control of page documents and turns its stored hotspot lines into the
 * hotspot model and back. The properties are the only store: reading builds a fresh THotSpots each
 * time, so a change takes effect only when the list is written back. HotSpotsOfControl and
 * SetHotSpotsOfControl work on a plain RVControl, so they also serve controls that are not a
 * TqvHotImage, and the class's own methods just call them.
 */
#include "dialogs/qv_HotImage.h"

#include "common/qv_PageImages.h"

#include <QPainter>
#include <QUrl>

namespace qv {

namespace {
const QString kHotSpots = QStringLiteral("HotSpots");
const QString &kExtras = kHotSpotExtras;

// Percent encoding leaves plain ASCII without separators or line breaks: "a;b" becomes "a%3Bb" and
// fits into an extras line.
QString Enc(const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }
QString Dec(const QString &s) { return QUrl::fromPercentEncoding(s.toLatin1()); }
} // namespace

TqvHotImage::TqvHotImage() : RVControl(QStringLiteral("TqvHotImage"))
{
    // Inherited image properties first, then the control's own in their stored order.
    // Only defaults that read the same from a plain property bag are declared, so that a
    // page stored here reads alike where the class is not registered; the size is always
    // stored.
    DeclareProperty(QStringLiteral("AutoSize"), false);
    DeclareProperty(QStringLiteral("Proportional"), false);
    DeclareProperty(QStringLiteral("Stretch"), false);
    DeclareProperty(QStringLiteral("Transparent"), false);
    DeclareProperty(QStringLiteral("Hint"), QString());
    DeclareProperty(QStringLiteral("Cursor"), qlonglong(crDefault));
    DeclareProperty(QStringLiteral("HelpContext"), qlonglong(0));
    DeclareProperty(QStringLiteral("ImageName"), QString());
    DeclareProperty(QStringLiteral("ImageType"), QString());
    DeclareProperty(QStringLiteral("ActualWidth"), qlonglong(0));
    DeclareProperty(QStringLiteral("ActualHeight"), qlonglong(0));
    DeclareProperty(QStringLiteral("TotalHotspots"), qlonglong(0));
    DeclareProperty(QStringLiteral("HtmlAlignment"), qlonglong(0));
    DeclareProperty(QStringLiteral("BorderThickness"), qlonglong(0));
    DeclareProperty(QStringLiteral("HSpacing"), qlonglong(0));
    DeclareProperty(QStringLiteral("VSpacing"), qlonglong(0));
    DeclareProperty(QStringLiteral("HtmlAltRes"), QString());
    DeclareProperty(QStringLiteral("HtmlAltText"), QString());
    DeclareProperty(QStringLiteral("Url"), QString());
    DeclareProperty(QStringLiteral("Target"), QString());
    DeclareProperty(QStringLiteral("HtmlEvent"), QString());
    DeclareProperty(QStringLiteral("HtmlStyle"), QString());
    DeclareProperty(QStringLiteral("WinHelpAlignment"), qlonglong(0));
    // The default is an invalid value, from which ModifiedDateTime makes an invalid date; callers
    // have to test for it.
    DeclareProperty(QStringLiteral("ModifiedDateTime"), QVariant());
    DeclareProperty(QStringLiteral("HotSpotCursor"), qlonglong(crDefault));
    DeclareProperty(kHotSpots, QStringList());
    DeclareProperty(kExtras, QStringList());
}

void TqvHotImage::Paint(QPainter &painter, const QRectF &rect) const
{
    // Without a loaded picture a dotted frame marks the place. It is one pixel smaller each way
    // because the outline is drawn on its right and bottom edge: 100 x 50 is drawn as 99 x 49.
    if (Picture.isNull()) {
        painter.save();
        painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
        return;
    }
    // The picture is stretched to the rectangle given, whatever its own size.
    painter.drawImage(rect, Picture);
}

// Reads two parallel lists: the lines carry shape and target, the extras carry popup width and
// name. They belong together by index.
THotSpots HotSpotsOfControl(const RVControl &control)
{
    THotSpots out;
    const QList<ImageMapHotSpot> lines = HotSpotsFromLines(control.Property(kHotSpots).toStringList());
    const QStringList extras = control.Property(kExtras).toStringList();
    for (int i = 0; i < lines.size(); ++i) {
        const ImageMapHotSpot &l = lines[i];
        THotSpot &s = out.Add();
        // A polygon with fewer than three points encloses no area; it falls to the last branch and
        // is kept by its bounds.
        if (l.Shape == HotSpotShape::Polygon && l.Points.size() >= 3) {
            s.SetShapeType(stPolygon);
            TPoints pts;
            for (const QPoint &p : l.Points)
                pts << QPointF(p);
            s.SetPoints(pts);
        } else if (l.Shape == HotSpotShape::Ellipse) {
            s.SetShapeType(stEllipse);
            // The order is left, top, bottom, right: X 10, Y 20, width 30 and height 40 give (10,
            // 20, 60, 40).
            s.SetRect(l.X, l.Y, l.Y + l.Height, l.X + l.Width);
        } else {
            s.SetX(l.X);
            s.SetY(l.Y);
            s.SetWidth(l.Width);
            s.SetHeight(l.Height);
        }
        s.Hint = l.Hint;
        s.ContextString = l.ContextString;
        s.JumpType = l.JumpType;
        s.ID = l.ID;
        // The extras may be missing or shorter than the lines; the spot then keeps the width and
        // name of a new one.
        if (i < extras.size()) {
            // The part before the first semicolon is the width, all after it the name:
            // "250;Start%20page" gives 250 and "Start page".
            s.PopupWidth = extras[i].section(QLatin1Char(';'), 0, 0).toInt();
            s.Name = Dec(extras[i].section(QLatin1Char(';'), 1));
        }
    }
    return out;
}

void SetHotSpotsOfControl(RVControl &control, const THotSpots &spots)
{
    QList<ImageMapHotSpot> lines;
    QStringList extras;
    bool anyExtra = false;
    for (int i = 0; i < spots.Count(); ++i) {
        const THotSpot &s = spots.Items(i);
        ImageMapHotSpot l;
        // Every shape other than an ellipse or a polygon is stored as a rectangle.
        l.Shape = s.ShapeType() == stEllipse ? HotSpotShape::Ellipse
                  : s.ShapeType() == stPolygon ? HotSpotShape::Polygon
                                               : HotSpotShape::Rectangle;
        l.X = s.X();
        l.Y = s.Y();
        l.Width = s.Width();
        l.Height = s.Height();
        // Stored points are whole numbers, so fractions are rounded: 10.6 becomes 11.
        if (l.Shape == HotSpotShape::Polygon)
            for (const QPointF &p : s.Points())
                l.Points << p.toPoint();
        l.Hint = s.Hint;
        l.ContextString = s.ContextString;
        l.JumpType = s.JumpType;
        l.ID = s.ID;
        lines << l;
        // An entry is added even for a spot without extras, since a gap would shift the following
        // ones to the wrong hotspot.
        extras << QString::number(s.PopupWidth) + QLatin1Char(';') + Enc(s.Name);
        anyExtra = anyExtra || s.PopupWidth != 0 || !s.Name.isEmpty();
    }
    control.SetProperty(kHotSpots, HotSpotsToLines(lines));
    // If no spot has a width or a name the whole list is dropped, so that the property returns to
    // its empty default.
    control.SetProperty(kExtras, anyExtra ? extras : QStringList());
}

THotSpots TqvHotImage::HotSpots() const { return HotSpotsOfControl(*this); }
void TqvHotImage::SetHotSpots(const THotSpots &spots) { SetHotSpotsOfControl(*this, spots); }

int TqvHotImage::CursorAt(int x, int y) const
{
    // The right and bottom edges still count as inside.
    if (x < 0 || y < 0 || x > Width() || y > Height())
        return crArrow;
    const THotSpots spots = HotSpots();
    for (int i = 0; i < spots.Count(); ++i)
        if (spots.Items(i).HitTest(x, y) != 0)
            return int(IntProp(QStringLiteral("HotSpotCursor")));
    return crArrow;
}

void RegisterHotImageClass()
{
    RVControlRegistry::Instance().RegisterClass(QStringLiteral("TqvHotImage"), [] { return std::make_unique<TqvHotImage>(); });
}

} // namespace qv
