#pragma once
// Dressing of the condition and expandable-paragraph markers of a document just loaded:
// their labels, arrows and include pictures are rebuilt from the project's conditions.
// Shared by the page editor and the template editor; what differs comes in as arguments.

#include "editor/qv_EditorCommands.h"
#include "editor/qv_PanelControl.h"

#include <QImage>
#include <functional>
#include <optional>

namespace qv {

class RVControl;

struct TMarkerDressing {
    // The condition with the ID, or nothing when it no longer exists.
    std::function<std::optional<TConditionRow>(int id)> FindCondition;
    QImage Include, Exclude;
    // The editor's background colour, which the marker's panel takes.
    qlonglong EditorColor = kClWhite;
    // The translation's scrolling original: an opening condition's label sits at 4 without
    // the include picture, and every condition arrow is its label's width + 14.
    bool ScrollingOriginal = false;
};

// Dresses a TCondition or TExpandablePara; false (nothing changed) for other controls. A
// condition that no longer exists is logged as "Could not find Condition: " with its ID and
// shown by its ID in neutral colours, never with another condition's name.
bool DressMarkerAfterLoad(RVControl &control, const TMarkerDressing &how);

} // namespace qv
