#include "editor/zelButtonPanel.h"

namespace qv {

TzelButtonPanel::TzelButtonPanel() : TPanelControl(QStringLiteral("TzelButtonPanel"))
{
    // Set, not declared: a value with no default is always written.
    for (const char *name : {"Macro", "HHType", "CommandValue", "ButtonValue"})
        SetProperty(QLatin1String(name), QString());
    SetProperty(QStringLiteral("Lines"), QStringList());
}

QStringList TzelButtonPanel::Lines() const
{
    const QVariant v = Property(QStringLiteral("Lines"));
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    const QString text = v.toString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace qv
