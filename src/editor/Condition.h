#pragma once
// The conditional-text marker: a panel in the text flow that opens ("IF" as Hint) or closes
// the text of the condition whose ID is its Caption. Its arrow, label and include picture
// are children the constructor builds; they are not stored and are dressed again after a
// page loads.

#include "editor/qv_MarkerParts.h"
#include "editor/qv_PanelControl.h"

namespace qv {

class TCondition : public TPanelControl {
public:
    TCondition();
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TCondition>(*this); }
    void Paint(QPainter &painter, const QRectF &rect) const override;

    // Every reader takes a marker whose Hint is exactly "IF" as opening, any other as closing.
    bool IsOpening() const { return Hint() == QLatin1String("IF"); }

    TjvXShape Arrow;
    TElLabelPart ElLabel;
    TImagePart imgInclude;
};

} // namespace qv
