#include "dialogs/HotSpots.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kBezierHalf = 0.2761423749154;

int Round(double v) { return static_cast<int>(std::nearbyint(v)); } // halves to even

double Rad(double degrees) { return degrees * M_PI / 180.0; }

int Side(QPoint p, QPoint q, QPoint r)
{
    return qint64(r.x() - p.x()) * (q.y() - p.y()) < qint64(q.x() - p.x()) * (r.y() - p.y()) ? 1 : -1;
}

bool Cross(QPoint p, QPoint q, QPoint a, QPoint b)
{
    return Side(p, q, a) * Side(p, q, b) < 1 && Side(a, b, p) * Side(a, b, q) < 1;
}

bool OnSegment(QPoint a, QPoint b, int x, int y)
{
    const int dx = b.x() - a.x();
    const int dy = b.y() - a.y();
    if (dx == 0 && dy == 0)
        return false;
    if (std::abs(dx) >= std::abs(dy)) {
        const double m = double(dy) / dx;
        const double k = a.y() - a.x() * m;
        return x >= std::min(a.x(), b.x()) && x <= std::max(a.x(), b.x()) && std::abs(Round(m * x + k) - y) < 5;
    }
    const double m = double(dx) / dy;
    const double k = a.x() - a.y() * m;
    return y >= std::min(a.y(), b.y()) && y <= std::max(a.y(), b.y()) && std::abs(Round(m * y + k) - x) < 5;
}

} // namespace

void THotSpotShape::UpdateBounds()
{
    if (Points.size() <= 2)
        return;
    double minX = Points[0].x(), maxX = minX, minY = Points[0].y(), maxY = minY;
    MinX = MaxX = minX;
    MinY = MaxY = minY;
    for (int i = 0; i < Points.size(); ++i) {
        const QPointF &p = Points[i];
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        if (i % 3 == 0) {
            MinX = std::min(MinX, p.x());
            MaxX = std::max(MaxX, p.x());
            MinY = std::min(MinY, p.y());
            MaxY = std::max(MaxY, p.y());
        }
    }
    Left = Round(minX);
    Top = Round(minY);
    Width = Round(maxX) - Left;
    Height = Round(maxY) - Top;
}

void THotSpotShape::BuildEllipse()
{
    const double cx = Left + Width / 2.0, cy = Top + Height / 2.0;
    const double kx = kBezierHalf * Width, ky = kBezierHalf * Height;
    const double r = Left + Width, b = Top + Height;
    Points = {{double(Left), cy}, {double(Left), cy - ky}, {cx - kx, double(Top)}, {cx, double(Top)},
              {cx + kx, double(Top)}, {r, cy - ky}, {r, cy}, {r, cy + ky}, {cx + kx, b}, {cx, b},
              {cx - kx, b}, {double(Left), cy + ky}, {double(Left), cy}};
    if (Angle != 0) {
        const int old = Angle;
        Angle = 0;
        Rotate(old);
    } else {
        UpdateBounds();
    }
}

void THotSpotShape::Rotate(int newAngle)
{
    if (newAngle == Angle)
        return;
    const double t = Rad(Angle - newAngle);
    const double cx = Left + Width / 2.0, cy = Top + Height / 2.0;
    for (QPointF &p : Points) {
        const double x = p.x() - cx, y = p.y() - cy;
        p = QPointF(cx + std::cos(t) * x - std::sin(t) * y, cy + std::sin(t) * x + std::cos(t) * y);
    }
    Angle = newAngle;
    UpdateBounds();
}

void THotSpot::SetX(int value)
{
    if (value == X())
        return;
    const int d = value - X();
    for (QPointF &p : Shape.Points)
        p.rx() += d;
    if (ShapeType() == stEllipse || ShapeType() == stBox)
        Shape.UpdateBounds();
    Shape.Left = value;
}

void THotSpot::SetY(int value)
{
    if (value == Y())
        return;
    const int d = value - Y();
    for (QPointF &p : Shape.Points)
        p.ry() += d;
    if (ShapeType() == stEllipse || ShapeType() == stBox)
        Shape.UpdateBounds();
    Shape.Top = value;
}

void THotSpot::SetWidth(int value)
{
    if (value == Width())
        return;
    if (Shape.Points.isEmpty() || Width() == 0) {
        SetRect(X(), Y(), Bottom(), X() + value);
        return;
    }
    const bool turns = ShapeType() == stEllipse || ShapeType() == stBox;
    const int old = Angle();
    double a = X();
    if (turns) {
        Shape.Rotate(0);
        a = Shape.MinX + (Shape.MaxX - Shape.MinX) / 2;
    }
    if (Width() == 0)
        return;
    const double f = double(value) / Width();
    for (QPointF &p : Shape.Points)
        p.rx() = f * p.x() + (a - a * f);
    Shape.Width = value;
    if (turns) {
        if (old != 0)
            Shape.Rotate(old);
        else
            Shape.UpdateBounds();
    }
}

void THotSpot::SetHeight(int value)
{
    if (value == Height())
        return;
    if (Shape.Points.isEmpty() || Height() == 0) {
        SetRect(X(), Y(), Y() + value, Right());
        return;
    }
    const bool turns = ShapeType() == stEllipse || ShapeType() == stBox;
    const int old = Angle();
    double a = Y();
    if (turns) {
        Shape.Rotate(0);
        a = Shape.MinY + (Shape.MaxY - Shape.MinY) / 2;
    }
    if (Height() == 0)
        return;
    const double f = double(value) / Height();
    for (QPointF &p : Shape.Points)
        p.ry() = f * p.y() + (a - a * f);
    Shape.Height = value;
    if (turns) {
        if (old != 0)
            Shape.Rotate(old);
        else
            Shape.UpdateBounds();
    }
}

void THotSpot::SetShapeType(TSpotShapeType type)
{
    Shape.ShapeType = type;
    if (type == stEllipse)
        Shape.BuildEllipse();
}

void THotSpot::SetRect(int left, int top, int bottom, int right)
{
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), b = std::max(top, bottom);
    switch (ShapeType()) {
    case stRectangle:
    case stBox:
        Shape.Points = {QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b)};
        Shape.UpdateBounds();
        break;
    case stEllipse:
        Shape.Left = l;
        Shape.Top = t;
        Shape.Width = r - l;
        Shape.Height = b - t;
        Shape.BuildEllipse();
        break;
    case stPolygon:
        break;
    }
}

void THotSpot::SetPoints(const TPoints &points)
{
    if (points.size() < 3)
        return;
    Shape.Points = points;
    Shape.UpdateBounds();
}

static int EvenOdd(const THotSpot &s, int x, int y)
{
    const TPoints &pts = s.Points();
    if (pts.size() < 3 || x < s.X() || x > s.Right() || y < s.Y() || y > s.Bottom())
        return 0;
    const QPoint p(x, y), q(1000, y);
    int crossings = 0;
    for (int i = 0; i < pts.size(); ++i) {
        const QPoint a = pts[i].toPoint();
        const QPoint b = pts[(i + 1) % pts.size()].toPoint();
        if (Cross(p, q, a, b))
            ++crossings;
    }
    return crossings % 2;
}

int THotSpot::HitTest(int x, int y) const
{
    switch (ShapeType()) {
    case stRectangle:
        return x >= X() && x <= Right() && y >= Y() && y <= Bottom() ? 1 : 0;
    case stEllipse: {
        if (Width() == 0 || Height() == 0 || Points().size() < 13)
            return 0;
        if (x < X() - 5 || x > Right() + 5 || y < Y() - 5 || y > Bottom() + 5)
            return 0;
        const double dx = x - (Shape.MinX + Shape.MaxX) / 2, dy = y - (Shape.MinY + Shape.MaxY) / 2;
        const double phi = Rad(Angle());
        const double u = dx * std::cos(phi) - dy * std::sin(phi);
        const double v = dx * std::sin(phi) + dy * std::cos(phi);
        const auto &P = Points();
        const double a = std::hypot(P[0].x() - P[6].x(), P[0].y() - P[6].y()) / 2;
        const double b = std::hypot(P[9].x() - P[3].x(), P[9].y() - P[3].y()) / 2;
        if (a == 0 || b == 0)
            return 0;
        const double r = u * u / (a * a) + v * v / (b * b);
        if (std::abs(r - 1) < 0.15)
            return 2;
        return r < 1 ? 1 : 0;
    }
    default:
        return EvenOdd(*this, x, y);
    }
}

int THotSpot::HitTestEx(int x, int y, int &first, int &second) const
{
    const TPoints &pts = Points();
    if (pts.isEmpty() || x < X() || x > Right() || y < Y() || y > Bottom())
        return 0;
    auto onVertex = [&](int i) { return std::abs(pts[i].x() - x) <= 5 && std::abs(pts[i].y() - y) <= 5; };
    if (onVertex(0)) {
        first = 0;
        return 2;
    }
    for (int i = 0; i + 1 < pts.size(); ++i) {
        if (onVertex(i + 1)) {
            first = i + 1;
            return 2;
        }
        if (OnSegment(pts[i].toPoint(), pts[i + 1].toPoint(), x, y)) {
            first = i;
            second = i + 1;
            return 3;
        }
    }
    if (OnSegment(pts.last().toPoint(), pts[0].toPoint(), x, y)) {
        first = 0;
        second = int(pts.size()) - 1;
        return 3;
    }
    return EvenOdd(*this, x, y);
}

void THotSpot::Draw(QPainter &painter) const
{
    const TPoints &pts = Points();
    if (pts.isEmpty())
        return;
    QPolygon poly;
    for (const QPointF &p : pts)
        poly << QPoint(Round(p.x()), Round(p.y()));
    if (ShapeType() == stEllipse && poly.size() >= 13) {
        QPainterPath path(poly[0]);
        for (int i = 1; i + 2 < poly.size(); i += 3)
            path.cubicTo(poly[i], poly[i + 1], poly[i + 2]);
        painter.drawPath(path);
    } else if (ShapeType() == stBox && poly.size() >= 3) {
        painter.drawRect(QRect(poly[0], poly[2]).normalized());
    } else {
        painter.drawPolygon(poly);
    }
}

void THotSpot::ResizeEllipse(QPointF current, QPointF last, QPointF start)
{
    TPoints &pts = Shape.Points;
    if (ShapeType() != stEllipse || pts.size() < 12)
        return;
    const QPointF c((Shape.MinX + Shape.MaxX) / 2, (Shape.MinY + Shape.MaxY) / 2);
    const double phi = Rad(Angle());
    const double cs = std::cos(phi), sn = std::sin(phi);
    auto own = [&](QPointF d) { return QPointF(d.x() * cs - d.y() * sn, d.x() * sn + d.y() * cs); };
    auto screen = [&](QPointF d) { return QPointF(d.x() * cs + d.y() * sn, -d.x() * sn + d.y() * cs); };
    const double m = std::hypot(pts[6].x() - pts[0].x(), pts[6].y() - pts[0].y());
    const double n = std::hypot(pts[9].x() - pts[3].x(), pts[9].y() - pts[3].y());
    if (m == 0 || n == 0)
        return;
    const QPointF s = own(start - c);
    const QPointF step = own(current - c) - own(last - c);
    const double sx = s.x() >= 0 ? 1 : -1, sy = s.y() >= 0 ? 1 : -1;
    double fx = (m + sx * step.x()) / m, fy = (n + sy * step.y()) / n;
    if (fx < 1 && m * fx < 10)
        fx = 1;
    if (fy < 1 && n * fy < 10)
        fy = 1;
    for (QPointF &p : pts) {
        const QPointF o = own(p - c);
        p = c + screen(QPointF(o.x() * fx, o.y() * fy));
    }
    Shape.UpdateBounds();
}

void THotSpot::Assign(const THotSpot &source)
{
    Hint = source.Hint;
    SetRect(source.X(), source.Y(), source.Bottom(), source.Right());
    Clipped = source.Clipped;
    Name = source.Name;
    ID = source.ID;
    SetShapeType(source.ShapeType());
    SetPoints(source.Points());
    Shape.Angle = source.Angle();
}

THotSpot &THotSpots::Add()
{
    m_items.append(std::make_shared<THotSpot>());
    return *m_items.last();
}

void THotSpots::Assign(const THotSpots &source)
{
    RefHeight = source.RefHeight;
    RefWidth = source.RefWidth;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        Add().Assign(source.Items(i));
}

void THotSpots::Scale(int newWidth, int newHeight)
{
    if (RefWidth == 0 || newWidth == 0 || RefHeight == 0 || newHeight == 0)
        return;
    const double fx = double(newWidth) / RefWidth, fy = double(newHeight) / RefHeight;
    RefWidth = newWidth;
    RefHeight = newHeight;
    for (auto &s : m_items) {
        const int x = s->X(), y = s->Y(), r = s->Right(), b = s->Bottom();
        s->SetX(Round(fx * x));
        s->SetY(Round(fy * y));
        s->SetRight(Round(fx * r));
        s->SetBottom(Round(fy * b));
    }
}

} // namespace qv
