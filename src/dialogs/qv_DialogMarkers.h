#pragma once
// The project's conditions as the markers of a loaded document are dressed with them.

#include "editor/qv_EditorCommands.h"

#include <optional>

namespace qv {

class DataSet;

// The row of the Conditions table with the ID (the dataset moves onto it), or nothing
// when the dataset is closed or no row has that ID.
std::optional<TConditionRow> ConditionRowWithID(DataSet &dsConditions, int id);

} // namespace qv
