#pragma once
// "Refresh All Pages" of the page-properties panel: the condition mark `Revised` of every
// topic and popup follows the build conditions again. A row is marked when one of the
// lines of its `BuildTags` names a condition whose `Use` is off (the lines compare exactly
// with the names); the compilers leave marked rows out. Only changed marks are written.

#include <functional>

namespace qv {

class Tdm;

// Told of every row with its mark, so that the page trees can update their node records
// (popup false for a topic).
using ConditionMarkChanged = std::function<void(bool popup, int id, bool revised)>;

// Returns the number of rows whose mark changed. Errors are logged and end the refresh.
int RefreshAllPagesConditionMarks(Tdm &dm, const ConditionMarkChanged &changed = {});

} // namespace qv
