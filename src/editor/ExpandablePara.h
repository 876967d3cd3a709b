#pragma once
// The start and end marker of an expandable paragraph: Caption is the LinkID of the
// paragraph's Links row, Hint the begin or end word. Arrow and label are children the
// constructor builds; they are not stored.

#include "editor/qv_MarkerParts.h"
#include "editor/qv_PanelControl.h"

namespace qv {

class TExpandablePara : public TPanelControl {
public:
    TExpandablePara();
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TExpandablePara>(*this); }
    void Paint(QPainter &painter, const QRectF &rect) const override;
    // A start marker: its Hint is a begin word of any UI language.
    bool IsStart() const;

    TjvXShape Arrow;
    TElLabelPart ElLabel;
};

} // namespace qv
