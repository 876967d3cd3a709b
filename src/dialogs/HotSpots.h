#pragma once
// The hotspot model shared by the hot image control, the hotspot editor and the
// insert-image dialog: a list of hotspots, each with its link data and one shape
// (rectangle, ellipse, polygon or box) in picture pixels.

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

namespace qv {

enum TSpotShapeType : uint8_t { stRectangle = 0, stEllipse = 1, stPolygon = 2, stBox = 3 };
using TPoints = QList<QPointF>;

class THotSpotShape {
public:
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    int Angle = 0;
    TSpotShapeType ShapeType = stRectangle;
    TPoints Points;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;

    void UpdateBounds();
    void BuildEllipse();
    void Rotate(int newAngle);
};

class THotSpot {
public:
    QString Hint;
    QString Name;
    QString ContextString;
    int ID = 0;
    int PopupWidth = 0;
    int JumpType = 0;
    bool Clipped = false;
    bool Down = false;
    bool ShowClick = false;
    THotSpotShape Shape;

    int X() const { return Shape.Left; }
    int Y() const { return Shape.Top; }
    int Width() const { return Shape.Width; }
    int Height() const { return Shape.Height; }
    int Right() const { return X() + Width(); }
    int Bottom() const { return Y() + Height(); }
    int Angle() const { return Shape.Angle; }
    TSpotShapeType ShapeType() const { return Shape.ShapeType; }
    QRect BoundsRect() const { return QRect(QPoint(X(), Y()), QPoint(Right() - 1, Bottom() - 1)); }
    const TPoints &Points() const { return Shape.Points; }

    void SetX(int value);
    void SetY(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    void SetRight(int r) { SetWidth(r - X()); }
    void SetBottom(int b) { SetHeight(b - Y()); }
    void SetAngle(int value) { Shape.Rotate(value); }
    void SetShapeType(TSpotShapeType type);
    // Arguments in this order, as the callers pass them.
    void SetRect(int left, int top, int bottom, int right);
    void SetPoints(const TPoints &points);

    // 0 outside, 1 inside, 2 on the border of an ellipse.
    int HitTest(int x, int y) const;
    // 0 outside, 1 inside, 2 on vertex `first`, 3 on the edge first -> second.
    int HitTestEx(int x, int y, int &first, int &second) const;
    void Draw(QPainter &painter) const;
    // The editor's ellipse handle drag: scales the axes by the mouse step, in the
    // ellipse's own axes; an axis never shrinks below 10 pixels.
    void ResizeEllipse(QPointF current, QPointF last, QPointF start);

    // Copies what the model's copy carries: not ContextString, JumpType, PopupWidth,
    // Down or ShowClick.
    void Assign(const THotSpot &source);
};

class THotSpots {
public:
    int RefWidth = 0;
    int RefHeight = 0;

    THotSpot &Add();
    THotSpot &Items(int i) { return *m_items[i]; }
    const THotSpot &Items(int i) const { return *m_items[i]; }
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Delete(int i) { m_items.removeAt(i); }
    void Assign(const THotSpots &source);
    void Scale(int newWidth, int newHeight);
    void Grow(int delta) { Scale(RefWidth + delta, RefHeight + delta); }

private:
    QList<std::shared_ptr<THotSpot>> m_items;
};

} // namespace qv
