#pragma once
// The push button of older pages that runs a WinHelp macro.

#include "platform/richtext/RVControl.h"

namespace qv {

class TzelButton : public RVControl {
public:
    TzelButton();
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TzelButton>(*this); }
    void Paint(QPainter &painter, const QRectF &rect) const override;
    QString Macro() const { return StringProp(QStringLiteral("Macro")); }
};

} // namespace qv
