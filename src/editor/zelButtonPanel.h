#pragma once
// The HTML Help control object: a panel that carries the object's kind (HHType) and its
// HTML text (Lines). Macro, HHType, CommandValue, ButtonValue and Lines are always stored,
// empty ones included.

#include "editor/qv_PanelControl.h"

namespace qv {

class TzelButtonPanel : public TPanelControl {
public:
    TzelButtonPanel();
    std::unique_ptr<RVControl> Clone() const override { return std::make_unique<TzelButtonPanel>(*this); }

    QString Macro() const { return StringProp(QStringLiteral("Macro")); }
    QString HHType() const { return StringProp(QStringLiteral("HHType")); }
    QString CommandValue() const { return StringProp(QStringLiteral("CommandValue")); }
    QString ButtonValue() const { return StringProp(QStringLiteral("ButtonValue")); }
    QStringList Lines() const;
    void SetLines(const QStringList &lines) { SetProperty(QStringLiteral("Lines"), lines); }
};

} // namespace qv
