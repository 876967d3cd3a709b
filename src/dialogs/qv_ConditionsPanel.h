#pragma once
// What the conditions dialogs ask of the page-properties panel: applying or removing a
// condition on every page and recomputing which pages the conditions exclude. The panel
// registers itself; until it does (and in tests) a stand-in may be set.

#include <QString>

namespace qv {

class IConditionsPanel {
public:
    virtual ~IConditionsPanel() = default;
    virtual void AddConditionToAllPages(const QString &condition) = 0;
    virtual void RemoveConditionFromAllPages(const QString &condition) = 0;
    virtual void btnRefreshClick() = 0;
};

// nullptr: no panel; the actions then do nothing and log it.
void SetConditionsPanel(IConditionsPanel *panel);
IConditionsPanel *ConditionsPanel();

} // namespace qv
