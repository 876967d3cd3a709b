#pragma once
// The image control of page documents: names its picture file, carries the image's output
// options and its hotspots. The picture itself lives only while the page is open; the
// stored control holds the properties (hotspots as the lines HotSpotsToLines writes).

#include "dialogs/HotSpots.h"
#include "platform/richtext/RVControl.h"

#include <QDateTime>
#include <QImage>
#include <functional>

class QMenu;

namespace qv {

constexpr int crDefault = 0;
constexpr int crArrow = -2;

class TqvHotImage : public RVControl {
public:
    TqvHotImage();
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TqvHotImage>(*this); }
    void Paint(QPainter &painter, const QRectF &rect) const override;

    // Run time only: never stored.
    QImage Picture;
    std::function<void(TqvHotImage *)> OnClick, OnDblClick, OnEndDock;
    QMenu *PopupMenu = nullptr;

    QString ImageName() const { return StringProp(QStringLiteral("ImageName")); }
    int Width() const { return int(IntProp(QStringLiteral("Width"))); }
    int Height() const { return int(IntProp(QStringLiteral("Height"))); }
    int HelpContext() const { return int(IntProp(QStringLiteral("HelpContext"))); }
    QDateTime ModifiedDateTime() const { return Property(QStringLiteral("ModifiedDateTime")).toDateTime(); }

    // The hotspots as the model; writing stores them as property lines (with the names
    // and popup widths the lines do not carry in "HotSpotExtras").
    THotSpots HotSpots() const;
    void SetHotSpots(const THotSpots &spots);

    // The cursor over a point of the control: HotSpotCursor over a hotspot (first hit in
    // list order), else the arrow; outside the control always the arrow.
    int CursorAt(int x, int y) const;
};

// Registers the class for page documents in place of the plain property bag.
void RegisterHotImageClass();

// Reads a hot image's hotspots from any control of that class (also the property bag).
THotSpots HotSpotsOfControl(const RVControl &control);
void SetHotSpotsOfControl(RVControl &control, const THotSpots &spots);

} // namespace qv
