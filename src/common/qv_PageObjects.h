#pragma once
// The HTML Help control objects of old pages, rebuilt as the panels ("TzelButtonPanel")
// that page documents hold, and push buttons ("TzelButton").

#include <QString>
#include <QStringList>
#include <memory>

namespace qv {

class RVControl;
class RichViewEdit;

// A panel for the object kind ("ShortCut", "Related Topics", "TAG", ...; compared with
// case) with the look of its kind: caption, size and colours; a kind not known keeps the
// panel's defaults. HHType holds the kind and Lines the object's OBJECT tag text. Colours
// are colour numbers (0x00BBGGRR).
std::unique_ptr<RVControl> MakeObjectPanel(const QString &kind, const QStringList &lines);

// A push button with the caption and macro, 20 pixels high and 20 pixels wider than the
// caption in the application font.
std::unique_ptr<RVControl> MakeButtonControl(const QString &caption, const QString &macro);

// The work file's lines (one entry per line, in the ANSI code page) for Lines. Raises
// qv::Exception when the file cannot be read.
QStringList ReadObjectLines(const QString &workFile);

// Replaces the editor's selection by the control of an old page's object: a push button
// for "Button" (caption and macro), otherwise a panel of the kind whose Lines come from
// the migration's work file. Errors are logged ("InsertObjectInCode exception: ...") and
// leave the selection as it was.
void InsertObjectInCode(const QString &kind, const QString &caption, const QString &macro, RichViewEdit &editor,
                        const QString &migrationWorkFile);

} // namespace qv
