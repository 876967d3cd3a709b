// Condition rows for marker dressing.

#include "dialogs/qv_DialogMarkers.h"

#include "platform/database/DataSet.h"

namespace qv {

std::optional<TConditionRow> ConditionRowWithID(DataSet &ds, int id)
{
    // The Active test comes first, so a closed dataset is never asked to locate.
    if (!ds.Active() || !ds.Locate(QStringLiteral("ID"), id))
        return std::nullopt;
    TConditionRow row;
    row.ID = ds.FieldByName(u"ID").AsInteger();
    row.Condition = ds.FieldByName(u"Condition").AsString();
    row.Use = ds.FieldByName(u"Use").AsBoolean();
    // A null colour is not converted: row.Color, like FontColor below, keeps the value a new
    // TConditionRow starts with, so callers can meet that default.
    if (!ds.FieldByName(u"Color").IsNull())
        row.Color = ds.FieldByName(u"Color").AsInteger();
    if (!ds.FieldByName(u"FontColor").IsNull())
        row.FontColor = ds.FieldByName(u"FontColor").AsInteger();
    return row;
}

} // namespace qv
