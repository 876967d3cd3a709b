#pragma once
// What the two version-2 runs share (the migration's own sources).

#include "common/qv_RV.h" // PlainTextToRVF
#include "data/migrate/qv_MigratePage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

class Connection;
class TDataHost;
struct TMigrationState;

// The lines of an old settings text (UTF-16 with a byte-order mark, else 8-bit).
QStringList OldLines(const QByteArray &blob);
// A page property document of the current form from old page settings.
QByteArray NewPageProperties(const QStringList &old, bool heading);
// One region converted in a fresh hidden editor and saved as RVF (compressed when asked).
QByteArray ConvertedRegion(Tdm &dm, TMigrationState &state, const QByteArray &rtf, TPageRegion region, bool compress);
// An old plain-text column's text (text or 8-bit bytes).
QString PlainTextOf(const QVariant &value);
QString MigrationWorkFileFor(TDataHost &host);
// The bytes of an old RTF column (text or blob).
QByteArray RtfOf(const class Field &field);
void RollBackQuietly(Connection &c);

} // namespace qv
