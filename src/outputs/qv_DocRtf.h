#pragma once
// Routines of the RTF output that stand on their own (the stage itself is
// FinishRtfOrPrintable in qv_DocStages.h).

#include <QStringList>

namespace qv {

class RVStyle;
class Tdm;

// The StyleName of every row of the project's Styles table.
QStringList ProjectStyleNames(Tdm &dm);
// A text style whose name, blanks at either end taken off, is a project style's name
// (exact, letter case included) takes that name and becomes a standard style; a paragraph
// style of such a name becomes standard too.
void MatchProjectStyleNames(RVStyle &sheet, const QStringList &projectStyles);

} // namespace qv
